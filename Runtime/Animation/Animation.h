#pragma once
// The legacy `Animation` component: plays its default clip on its own hierarchy,
// advanced by the player loop's animation hooks (once a frame, or in each fixed
// step when it animates physics). Events of the playing clip are sent to the
// game object's script components when the play time passes them.
#include <cstdint>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Serialize/PPtr.h"

class Animation : public Behaviour
{
    ORVAN_DECLARE_OBJECT(Animation, Behaviour)
    ORVAN_DECLARE_SERIALIZE(Animation)
public:
    Animation(MemoryLabel label, ObjectCreationMode mode);

    AnimationClip* GetClip() const { return m_Animation; }
    void SetClip(AnimationClip* clip) { m_Animation = clip; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    int32_t GetWrapMode() const { return m_WrapMode; }

    // Starts the default clip from time 0, finding the transforms its curves name; false without a clip.
    bool Play();
    void Stop();
    bool IsPlaying() const { return m_Playing; }
    // The play time since Play, before wrapping.
    double GetTime() const { return m_Time; }

    // Sets the play time to `time` less the time Play started at (the time manager's),
    // samples the clip at the wrapped time and fires the events passed (from the
    // previous play time, excluded, to the new one, included).
    void UpdateAnimation(double time);

    void AwakeAfterLoad(int awakeMode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void CheckConsistency() override;

protected:
    ~Animation() override;

private:
    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = 0;

    bool m_Playing = false;
    bool m_InManager = false;
    double m_Time = 0;
    double m_StartTime = 0;
    // The clip's transforms, found when it starts (not on every sample).
    std::vector<InstanceID> m_BoundTransforms;
    InstanceID m_BoundClip = 0;
};

// The clip time for a play time under a wrap mode (script numbering: 0 and 1 once,
// 2 loop, 4 ping-pong, 8 clamp forever); a clip of length 0 plays at 0.
float WrapAnimationTime(double time, float length, int32_t wrapMode);

// The two loop hooks: every component on the frame list, or on the fixed-step list,
// at the time manager's current time.
void UpdateLegacyAnimations(bool fixedStep, double time);
size_t GetLegacyAnimationCount();

// Where clip events go: the player sends them to the game object's script
// components; without a sender they are dropped. Called with the event's function name.
class GameObject;
using AnimationEventSender = void (*)(GameObject& target, const AnimationEvent& event);
void SetAnimationEventSender(AnimationEventSender sender);
AnimationEventSender GetAnimationEventSender();
