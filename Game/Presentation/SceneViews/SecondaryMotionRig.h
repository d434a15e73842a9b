#pragma once
// Loose parts of a model that trail and sway: bones named with one of three prefixes and a
// number ("Tail1", "Ear2", "Plume1") each get a rigid body pulled through a joint by a
// kinematic anchor of the rig. At its first late update the rig leaves its place under the
// model for the model's parent and follows the model with a lag; the anchors rise, sway and
// shift with that lag (at most 0.22) and with how much the model turns.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class AnimationPlayer;
class Character;

// A mark the rig puts on its anchors and its direction marker; it draws nothing itself.
class DebugMarker : public OrvanEngine::MonoBehaviour
{
public:
    int32_t shape = 0;
    bool visible = false;
    float size = 0;
    OrvanEngine::Color colour = OrvanEngine::Color(1, 1, 1, 1);
};

class SecondaryMotionRig : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kGroups = 3;
    // The bone prefixes of groups 0, 1 and 2.
    static constexpr const char* kPrefixes[kGroups] = {"Tail", "Ear", "Plume"};
    static constexpr const char* kMarkerName = "Direction";
    static constexpr float kMaxLag = 0.22f;

    float backOffset = 0.3f;
    float group2Lift = 1.5f;
    float group2Push = 1.0f;
    float group1Wave = 0.5f;
    float group1Lift = 4.0f;
    float group0Wave = 0.5f;
    float group0Lift = 8.0f;
    float waveSpeed = 1.0f;
    bool pushBack = false;
    OrvanEngine::Ref<OrvanEngine::Transform> modelRoot;
    bool aimTails = false;

    void Awake();
    // Awake builds the anchors when the model root is already set; one set later builds them
    // here. They are built once.
    void BuildAnchors();
    void OnEnable();
    void OnDisable();
    void LateUpdate();
    float get_TurnRate() const { return m_TurnRate; }
    void set_TurnRate(float rate) { m_TurnRate = rate; }
    float get_SmoothedTurn() const { return m_SmoothedTurn; }
    // The last frame's lag (after its clamp) and the follow target.
    OrvanEngine::Vector3 get_Lag() const { return m_Lag; }
    const std::vector<OrvanEngine::Ref<OrvanEngine::ConfigurableJoint>>& GetGroup(int32_t group) const { return m_Groups[static_cast<size_t>(group)]; }
    OrvanEngine::Vector3 GetRestPosition(const OrvanEngine::Ref<OrvanEngine::ConfigurableJoint>& joint) const;
    bool get_IsDetached() const { return m_Detached; }

    // The lag clamped to kMaxLag (only a longer one is cut).
    static OrvanEngine::Vector3 ClampLag(OrvanEngine::Vector3 d);
    // The anchors for a frame: dot is the quaternion dot of the model's and the rig's turns,
    // d the lag, t the time in seconds.
    void MoveAnchors(float dot, OrvanEngine::Vector3 d, float t);
    void AimTails();
    // A hero's strike turns the rig around (event 20).
    void OnTurnAround(Character* character, OrvanEngine::Vector3 position, bool flag);
    // The views' line: the rig's place, its lag and each group's first anchor.
    std::string Describe() const;
    static const std::vector<SecondaryMotionRig*>& Live();

private:
    void HookPlayer();
    OrvanEngine::Ref<OrvanEngine::Transform> m_Own, m_HomeParent;
    OrvanEngine::Vector3 m_FollowOffset{};
    float m_SmoothedTurn = 0;
    std::vector<OrvanEngine::Ref<OrvanEngine::ConfigurableJoint>> m_Groups[kGroups];
    std::unordered_map<const OrvanEngine::ConfigurableJoint*, OrvanEngine::Vector3> m_Rest;
    OrvanEngine::Ref<OrvanEngine::GameObject> m_Marker;
    OrvanEngine::Ref<AnimationPlayer> m_Player;
    int32_t m_LoopHook = 0, m_ActionHook = 0;
    float m_TurnRate = 35;
    bool m_Subscribed = false;
    bool m_Detached = false;
    bool m_AnchorsBuilt = false;
    OrvanEngine::Vector3 m_Lag{};
};

void RegisterSecondaryMotionRigClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
