#pragma once
// A hero's kill thrown at the player: the body flies to a point just past the scene
// camera's near plane, is glued to the camera facing it for an impact clip and a scale
// punch with its sounds, then goes back under its old parent, hidden. A dive cut short
// (its view disabled or recycled) ends the same way, so no model stays on the camera.
#include <cstdint>
#include <functional>
#include <memory>

#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class CharacterView;
}

namespace Game::Hud
{
class CameraDiveSettings : public OrvanEngine::ScriptObject
{
public:
    int32_t diveClipKind = 12;
    int32_t impactClipKind = 2;
    float diveDuration = 0.4f;
    // Beyond the camera's near plane.
    float cameraDistance = 1.0f;
    // Its last key's time is the punch's length; no keys, no punch.
    OrvanEngine::Ref<OrvanEngine::AnimationCurve> impactScaleCurve;
    int32_t impactSoundGroup = 0;
    int32_t secondSoundGroup = 0;
    float secondSoundDelay = 0.0f;
};

// The punch's length: the curve's last key time, 0 for none or no keys (or a time that is no number).
float DivePunchLength(const OrvanEngine::Ref<OrvanEngine::AnimationCurve>& curve);

// Where the body stops: d = near + distance along the camera's forward, moved by
// (offsetX, 0, offsetZ) with each offset a share in [-0.5, 0.5] of the view's width and
// height at that depth.
OrvanEngine::Vector3 DiveTarget(const OrvanEngine::Camera& camera, float distance, float shareX, float shareZ);

class CameraDiveSequence
{
public:
    // What the sequence asks of the one who runs it: a one-shot and its length, and a sound.
    struct Player
    {
        std::function<void(int32_t kind, float timeValue)> playOneShot;
        std::function<float(int32_t kind)> clipLength;
        std::function<void(int32_t group, float delay)> playGroup;
        // A share in [-0.5, 0.5], from the runner's own stream.
        std::function<float()> drawShare;
        // The body is glued to the camera, at this place and turn in the camera's space.
        std::function<void(OrvanEngine::Vector3 local, OrvanEngine::Quaternion turn)> landed;
        // The body is back and hidden: at the routine's end, or cut short (false).
        std::function<void(bool whole)> ended;
    };

    CameraDiveSequence(OrvanEngine::Ref<CharacterView> view, OrvanEngine::Ref<OrvanEngine::Transform> model, OrvanEngine::Ref<CameraDiveSettings> settings,
                       Player player);
    ~CameraDiveSequence();
    CameraDiveSequence(const CameraDiveSequence&) = delete;
    CameraDiveSequence& operator=(const CameraDiveSequence&) = delete;

    // The routine, for the runner to start on itself. Without a camera the body is hidden at once.
    OrvanEngine::Enumerator Run(OrvanEngine::Ref<OrvanEngine::Camera> camera);
    // Ends a routine under way as its last step does: the model back under its parent, the view
    // hidden. While its object is being switched off the model cannot move: reparentNow false
    // leaves that to the caller (get_PendingParent).
    void Stop(bool reparentNow = true);
    // The parent a model stopped off the camera still has to go back under, if any.
    bool get_HasPendingParent() const { return m_Pending; }
    OrvanEngine::Ref<OrvanEngine::Transform> get_PendingParent() const { return m_SavedParent; }
    bool get_IsRunning() const { return m_Running; }
    // 0 before the flight, 1 after it, 2 after the impact.
    int32_t get_State() const { return m_State; }
    OrvanEngine::Vector3 get_Target() const { return m_Target; }

private:
    void DiveToCamera(const OrvanEngine::Vector3& target);
    OrvanEngine::Ref<OrvanEngine::Transform> AttachToCamera(const OrvanEngine::Ref<OrvanEngine::Camera>& camera);
    void PunchScale(float duration);
    void PlaySounds();
    void Finish(bool whole, bool reparentNow);

    OrvanEngine::Ref<CharacterView> m_View;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Model;
    OrvanEngine::Ref<CameraDiveSettings> m_Settings;
    Player m_Player;
    OrvanEngine::Ref<OrvanEngine::Transform> m_SavedParent;
    OrvanEngine::Vector3 m_Target{};
    bool m_Attached = false;
    bool m_Pending = false;
    bool m_Running = false;
    int32_t m_State = 0;
};
} // namespace Game::Hud
