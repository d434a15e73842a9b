#include "ScriptApi/Animation.h"

#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Debug.h"

namespace OrvanEngine
{
// ---------------------------------------------------------------- AnimationClip

AnimationClip::AnimationClip()
{
    SetScriptClassInternal(ScriptClassOf<AnimationClip>());
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.AnimationClip::Internal_CreateAnimationClip(OrvanEngine.AnimationClip)"};
    ic(this);
}

float AnimationClip::get_length() const
{
    static InternalCall<float(const ScriptObject*)> ic{"OrvanEngine.AnimationClip::get_length()"};
    return ic(this);
}

void AnimationClip::set_wrapMode(int32_t mode)
{
    static InternalCall<void(ScriptObject*, int32_t)> ic{"OrvanEngine.AnimationClip::set_wrapMode(OrvanEngine.WrapMode)"};
    ic(this, mode);
}

void AnimationClip::set_legacy(bool legacy)
{
    static InternalCall<void(ScriptObject*, bool)> ic{"OrvanEngine.AnimationClip::set_legacy(System.Boolean)"};
    ic(this, legacy);
}

void AnimationClip::SetCurve(const Ref<String>& relativePath, const Ref<ScriptObject>& type, const Ref<String>& propertyName, const Ref<AnimationCurve>& curve)
{
    static InternalCall<void(ScriptObject*, const String*, const ScriptObject*, const String*, const ScriptObject*)> ic{
        "OrvanEngine.AnimationClip::SetCurve(System.String,System.Type,System.String,OrvanEngine.AnimationCurve)"};
    ic(this, relativePath.Get(), type.Get(), propertyName.Get(), curve.Get());
}

// ---------------------------------------------------------------- AnimationState

#define ORVAN_STATE_GET(T, name, signature)                                                                        \
    T AnimationState::get_##name() const                                                                           \
    {                                                                                                              \
        static InternalCall<T(const ScriptObject*)> ic{"OrvanEngine.AnimationState::get_" #name "()"};             \
        return ic(this);                                                                                           \
    }
#define ORVAN_STATE_SET(T, name, signature)                                                                        \
    void AnimationState::set_##name(T value)                                                                       \
    {                                                                                                              \
        static InternalCall<void(ScriptObject*, T)> ic{"OrvanEngine.AnimationState::set_" #name "(" signature ")"}; \
        ic(this, value);                                                                                           \
    }
ORVAN_STATE_GET(bool, enabled, "")
ORVAN_STATE_SET(bool, enabled, "System.Boolean")
ORVAN_STATE_GET(float, weight, "")
ORVAN_STATE_SET(float, weight, "System.Single")
ORVAN_STATE_GET(int32_t, wrapMode, "")
ORVAN_STATE_SET(int32_t, wrapMode, "OrvanEngine.WrapMode")
ORVAN_STATE_GET(float, time, "")
ORVAN_STATE_SET(float, time, "System.Single")
ORVAN_STATE_GET(float, normalizedTime, "")
ORVAN_STATE_SET(float, normalizedTime, "System.Single")
ORVAN_STATE_GET(float, speed, "")
ORVAN_STATE_SET(float, speed, "System.Single")
ORVAN_STATE_GET(float, normalizedSpeed, "")
ORVAN_STATE_SET(float, normalizedSpeed, "System.Single")
ORVAN_STATE_GET(float, length, "")
ORVAN_STATE_GET(int32_t, layer, "")
ORVAN_STATE_SET(int32_t, layer, "System.Int32")
ORVAN_STATE_GET(int32_t, blendMode, "")
ORVAN_STATE_SET(int32_t, blendMode, "OrvanEngine.AnimationBlendMode")
#undef ORVAN_STATE_GET
#undef ORVAN_STATE_SET

Ref<AnimationClip> AnimationState::get_clip() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.AnimationState::get_clip()"};
    return detail::WrapperAs<AnimationClip>(ic(this));
}

Ref<String> AnimationState::get_name() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.AnimationState::get_name()"};
    return detail::WrapperAs<String>(ic(this));
}

// ---------------------------------------------------------------- Animation

bool Animation::Play() { return Play(StopSameLayer); }

bool Animation::Play(int32_t mode)
{
    static InternalCall<bool(ScriptObject*, int32_t)> ic{"OrvanEngine.Animation::PlayDefaultAnimation(OrvanEngine.PlayMode)"};
    return ic(this, mode);
}

bool Animation::Play(const Ref<String>& animation) { return Play(animation, StopSameLayer); }

bool Animation::Play(const Ref<String>& animation, int32_t mode)
{
    static InternalCall<bool(ScriptObject*, const String*, int32_t)> ic{"OrvanEngine.Animation::Play(System.String,OrvanEngine.PlayMode)"};
    return ic(this, animation.Get(), mode);
}

void Animation::Blend(const Ref<String>& animation, float targetWeight, float fadeLength)
{
    static InternalCall<void(ScriptObject*, const String*, float, float)> ic{"OrvanEngine.Animation::Blend(System.String,System.Single,System.Single)"};
    ic(this, animation.Get(), targetWeight, fadeLength);
}

void Animation::Rewind(const Ref<String>& name)
{
    static InternalCall<void(ScriptObject*, const String*)> ic{"OrvanEngine.Animation::Internal_RewindByName(System.String)"};
    ic(this, name.Get());
}

void Animation::Sample()
{
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.Animation::INTERNAL_CALL_Sample(OrvanEngine.Animation)"};
    ic(this);
}

Ref<AnimationState> Animation::get_Item(const Ref<String>& name) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const String*)> ic{"OrvanEngine.Animation::GetState(System.String)"};
    return detail::WrapperAs<AnimationState>(ic(this, name.Get()));
}

Ref<AnimationClip> Animation::GetClip(const Ref<String>& name) const
{
    const Ref<AnimationState> s = get_Item(name);
    return s != nullptr ? s->get_clip() : Ref<AnimationClip>();
}

void Animation::AddClip(const Ref<AnimationClip>& clip, const Ref<String>& newName) { AddClip(clip, newName, -2147483647 - 1, 2147483647, false); }

void Animation::AddClip(const Ref<AnimationClip>& clip, const Ref<String>& newName, int32_t firstFrame, int32_t lastFrame)
{
    AddClip(clip, newName, firstFrame, lastFrame, false);
}

void Animation::AddClip(const Ref<AnimationClip>& clip, const Ref<String>& newName, int32_t firstFrame, int32_t lastFrame, bool addLoopFrame)
{
    static InternalCall<void(ScriptObject*, const ScriptObject*, const String*, int32_t, int32_t, bool)> ic{
        "OrvanEngine.Animation::AddClip(OrvanEngine.AnimationClip,System.String,System.Int32,System.Int32,System.Boolean)"};
    ic(this, clip.Get(), newName.Get(), firstFrame, lastFrame, addLoopFrame);
}

void Animation::RemoveClip(const Ref<AnimationClip>& clip)
{
    static InternalCall<void(ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.Animation::RemoveClip(OrvanEngine.AnimationClip)"};
    ic(this, clip.Get());
}

int32_t Animation::GetStateCount() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Animation::GetStateCount()"};
    return ic(this);
}

Ref<AnimationState> Animation::GetStateAtIndex(int32_t index) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, int32_t)> ic{"OrvanEngine.Animation::GetStateAtIndex(System.Int32)"};
    return detail::WrapperAs<AnimationState>(ic(this, index));
}

Ref<Animation::Enumerator> Animation::GetEnumerator()
{
    Ref<Enumerator> e = New<Enumerator>();
    e->m_Outer = RefTo(this);
    e->m_CurrentIndex = -1;
    return e;
}

Ref<AnimationState> Animation::Enumerator::get_Current() const
{
    if (m_Outer.IsNullReference())
        RaiseNullException("Object reference not set to an instance of an object");
    return m_Outer->GetStateAtIndex(m_CurrentIndex);
}

bool Animation::Enumerator::MoveNext()
{
    if (m_Outer.IsNullReference())
        RaiseNullException("Object reference not set to an instance of an object");
    const int32_t n = m_Outer->GetStateCount();
    ++m_CurrentIndex;
    return m_CurrentIndex < n;
}

// ---------------------------------------------------------------- AnimationEvent

AnimationEvent::AnimationEvent() : m_FunctionName(MakeString("")), m_StringParameter(MakeString("")) {}

Ref<AnimationState> AnimationEvent::get_animationState() const
{
    if (m_Source != 1)
        Debug::LogError("AnimationEvent was not fired by Animation component, you shouldn't use AnimationEvent.animationState");
    return m_StateSender;
}

AnimatorStateInfo AnimationEvent::get_animatorStateInfo() const
{
    if (m_Source != 2)
        Debug::LogError("AnimationEvent was not fired by Animator component, you shouldn't use AnimationEvent.animatorStateInfo");
    return m_AnimatorStateInfo;
}

AnimatorClipInfo AnimationEvent::get_animatorClipInfo() const
{
    if (m_Source != 2)
        Debug::LogError("AnimationEvent was not fired by Animator component, you shouldn't use AnimationEvent.animatorClipInfo");
    return m_AnimatorClipInfo;
}

int32_t AnimationEvent::GetHash() const
{
    if (!m_FunctionName)
        RaiseNullException("Object reference not set to an instance of an object");
    uint32_t h = 0;
    for (char16_t c : m_FunctionName->Units())
        h = 31u * h + static_cast<uint32_t>(c);
    uint32_t timeBits = 0;
    std::memcpy(&timeBits, &m_Time, sizeof(timeBits));
    return static_cast<int32_t>(33u * h + timeBits);
}

namespace
{
// The engine makes wrappers for its own clips: no new native one.
ScriptObject* CreateAnimationClipWrapper() { return new AnimationClip(AnimationClip::ForNative{}); }
} // namespace

void RegisterLegacyAnimationClasses(ScriptImageBuilder& img)
{
    img.Class<Motion>("OrvanEngine", "Motion").Base<Object>();
    img.Class<AnimationClip>("OrvanEngine", "AnimationClip", kScriptClassSealed).Base<Motion>().Get().create = &CreateAnimationClipWrapper;
    img.Class<AnimationState>("OrvanEngine", "AnimationState", kScriptClassSealed);
    img.Class<Animation>("OrvanEngine", "Animation", kScriptClassSealed).Base<Behaviour>();
    img.NestedClass<Animation::Enumerator, Animation>("Enumerator");
    img.Class<AnimationEvent>("OrvanEngine", "AnimationEvent", kScriptClassSealed);
    img.Class<HumanBone>("OrvanEngine", "HumanBone", kScriptClassSealed);
    img.Class<SkeletonBone>("OrvanEngine", "SkeletonBone", kScriptClassSealed);
}
} // namespace OrvanEngine
