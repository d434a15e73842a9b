#pragma once
// OrvanEngine.Animation, AnimationState, AnimationClip and AnimationEvent: the legacy
// animation component as scripts see it. Every member is a thin call into the engine;
// a state is a native reference that reads zero once the engine destroyed the state.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Object.h"

namespace OrvanEngine
{
class AnimationCurve;

class Motion : public Object
{
};

class AnimationClip : public Motion
{
public:
    // A new, empty native clip bound to this wrapper.
    AnimationClip();
    // The engine's wrappers of its own clips.
    struct ForNative
    {
    };
    explicit AnimationClip(ForNative) noexcept {}

    float get_length() const;
    void set_wrapMode(int32_t mode);
    void set_legacy(bool legacy);
    // type: a script type object (null is refused); curve null removes.
    void SetCurve(const Ref<String>& relativePath, const Ref<ScriptObject>& type, const Ref<String>& propertyName, const Ref<AnimationCurve>& curve);
};

class AnimationState : public NativeReference
{
public:
    bool get_enabled() const;
    void set_enabled(bool value);
    float get_weight() const;
    void set_weight(float value);
    int32_t get_wrapMode() const;
    void set_wrapMode(int32_t value);
    float get_time() const;
    void set_time(float value);
    float get_normalizedTime() const;
    void set_normalizedTime(float value);
    float get_speed() const;
    void set_speed(float value);
    float get_normalizedSpeed() const;
    void set_normalizedSpeed(float value);
    float get_length() const;
    int32_t get_layer() const;
    void set_layer(int32_t value);
    Ref<AnimationClip> get_clip() const;
    Ref<String> get_name() const;
    int32_t get_blendMode() const;
    void set_blendMode(int32_t value);
};

class Animation : public Behaviour
{
public:
    enum PlayMode : int32_t
    {
        StopSameLayer = 0,
        StopAll = 4,
    };
    bool Play();
    bool Play(int32_t mode);
    bool Play(const Ref<String>& animation);
    bool Play(const Ref<String>& animation, int32_t mode);
    void Blend(const Ref<String>& animation, float targetWeight, float fadeLength);
    void Rewind(const Ref<String>& name);
    void Sample();
    // The state of that name, null when there is none.
    Ref<AnimationState> get_Item(const Ref<String>& name) const;
    Ref<AnimationClip> GetClip(const Ref<String>& name) const;
    void AddClip(const Ref<AnimationClip>& clip, const Ref<String>& newName);
    void AddClip(const Ref<AnimationClip>& clip, const Ref<String>& newName, int32_t firstFrame, int32_t lastFrame);
    void AddClip(const Ref<AnimationClip>& clip, const Ref<String>& newName, int32_t firstFrame, int32_t lastFrame, bool addLoopFrame);
    void RemoveClip(const Ref<AnimationClip>& clip);
    int32_t GetStateCount() const;
    // Raises "Animation State out of bounds!" outside 0 .. count - 1.
    Ref<AnimationState> GetStateAtIndex(int32_t index) const;

    // OrvanEngine.Animation/Enumerator over the states.
    class Enumerator : public ScriptObject
    {
    public:
        Ref<Animation> m_Outer;
        int32_t m_CurrentIndex = -1;
        Ref<AnimationState> get_Current() const;
        bool MoveNext();
        void Reset() { m_CurrentIndex = -1; }
    };
    Ref<Enumerator> GetEnumerator();
};

// What a clip's event carries when the engine fires it (layout fixed: the engine fills it).
class AnimationEvent : public ScriptObject
{
public:
    AnimationEvent();
    float m_Time = 0;
    Ref<String> m_FunctionName;
    Ref<String> m_StringParameter;
    Ref<Object> m_ObjectReferenceParameter;
    float m_FloatParameter = 0;
    int32_t m_IntParameter = 0;
    int32_t m_MessageOptions = 0;
    int32_t m_Source = 0;
    Ref<AnimationState> m_StateSender;
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;

    bool get_isFiredByLegacy() const { return m_Source == 1; }
    bool get_isFiredByAnimator() const { return m_Source == 2; }
    Ref<AnimationState> get_animationState() const;
    AnimatorStateInfo get_animatorStateInfo() const;
    AnimatorClipInfo get_animatorClipInfo() const;
    int32_t GetHash() const;
};

// The script classes the animation module looks up and later parts fill: made empty now.
class HumanBone : public ScriptObject
{
};
class SkeletonBone : public ScriptObject
{
};

void RegisterLegacyAnimationClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
