#include "ScriptApi/AnimationCurve.h"

#include <cstdio>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace OrvanEngine
{
namespace
{
void Init(AnimationCurve* self, const Array<Keyframe>* keys)
{
    static InternalCall<void(AnimationCurve*, const Array<Keyframe>*)> ic{"OrvanEngine.AnimationCurve::Init(OrvanEngine.Keyframe[])"};
    ic(self, keys);
}
}

AnimationCurve::AnimationCurve() { Init(this, nullptr); }

AnimationCurve::AnimationCurve(const Ref<Array<Keyframe>>& keys) { Init(this, keys.Get()); }

// The finaliser: a destructor cannot raise, so a failed release is reported and dropped.
AnimationCurve::~AnimationCurve()
{
    static InternalCall<void(AnimationCurve*)> ic{"OrvanEngine.AnimationCurve::Cleanup()"};
    try
    {
        ic(this);
    }
    catch (const ScriptException& e)
    {
        std::fprintf(stderr, "AnimationCurve release failed: %s\n", e.what());
    }
}

float AnimationCurve::Evaluate(float time) const
{
    static InternalCall<float(const AnimationCurve*, float)> ic{"OrvanEngine.AnimationCurve::Evaluate(System.Single)"};
    return ic(this, time);
}

Ref<Array<Keyframe>> AnimationCurve::get_keys() const
{
    static InternalCall<Ref<Array<Keyframe>>(const AnimationCurve*)> ic{"OrvanEngine.AnimationCurve::GetKeys()"};
    return ic(this);
}

void AnimationCurve::set_keys(const Ref<Array<Keyframe>>& keys)
{
    static InternalCall<void(AnimationCurve*, const Array<Keyframe>*)> ic{"OrvanEngine.AnimationCurve::SetKeys(OrvanEngine.Keyframe[])"};
    ic(this, keys.Get());
}

int32_t AnimationCurve::AddKey(Keyframe key)
{
    static InternalCall<int32_t(AnimationCurve*, const Keyframe*)> ic{
        "OrvanEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal(OrvanEngine.AnimationCurve,OrvanEngine.Keyframe&)"};
    return ic(this, &key);
}

Keyframe AnimationCurve::get_Item(int32_t index) const
{
    static InternalCall<void(const AnimationCurve*, int32_t, Keyframe*)> ic{
        "OrvanEngine.AnimationCurve::INTERNAL_CALL_GetKey_Internal(OrvanEngine.AnimationCurve,System.Int32,OrvanEngine.Keyframe&)"};
    Keyframe key(0.0f, 0.0f);
    ic(this, index, &key);
    return key;
}

int32_t AnimationCurve::get_length() const
{
    static InternalCall<int32_t(const AnimationCurve*)> ic{"OrvanEngine.AnimationCurve::get_length()"};
    return ic(this);
}

void AnimationCurve::RemoveKey(int32_t index)
{
    static InternalCall<void(AnimationCurve*, int32_t)> ic{"OrvanEngine.AnimationCurve::RemoveKey(System.Int32)"};
    ic(this, index);
}

Ref<AnimationCurve> AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    Ref<Array<Keyframe>> keys = Array<Keyframe>::From({Keyframe(timeStart, valueStart, 0.0f, slope), Keyframe(timeEnd, valueEnd, slope, 0.0f)});
    return New<AnimationCurve>(keys);
}
}
