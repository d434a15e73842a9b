// The engine side of script-owned animation curves: the script object's pointer is the native
// curve, made by Init and freed by Cleanup; every other call on a released curve raises "GetRef".
#include <algorithm>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/AnimationCurve.h"

namespace
{
using ScriptCurve = OrvanEngine::AnimationCurve;
using ScriptKey = OrvanEngine::Keyframe;
using NativeCurve = ::AnimationCurve;
using OrvanEngine::Array;
using OrvanEngine::Ref;

static_assert(sizeof(ScriptKey) == sizeof(::Keyframe), "script and engine keys share their layout");

// Turns both a null script object and a released curve into the same script exception. The
// reference stays valid only until Curve_Cleanup frees the curve.
NativeCurve& CurveOf(const ScriptCurve* self)
{
    NativeCurve* curve = self ? static_cast<NativeCurve*>(self->m_Ptr) : nullptr;
    if (!curve)
        OrvanEngine::RaiseNullException("GetRef");
    return *curve;
}

::Keyframe ToNative(const ScriptKey& k) { return ::Keyframe(k.m_Time, k.m_Value, k.m_InTangent, k.m_OutTangent); }
ScriptKey ToScript(const ::Keyframe& k) { return ScriptKey(k.time, k.value, k.inSlope, k.outSlope); }

// Replaces the keys, drops those with a non-finite time or value, sorts by time.
void ReplaceKeys(NativeCurve& curve, const Array<ScriptKey>* keys)
{
    // Cleared before the null test, so setting a null array empties the curve.
    curve.m_Curve.clear();
    if (keys)
    {
        curve.m_Curve.reserve(static_cast<size_t>(keys->Length()));
        for (const ScriptKey& k : *keys)
            curve.m_Curve.push_back(ToNative(k));
    }
    // Must come before the sort: a NaN time compares false with everything, which breaks the
    // ordering std::sort relies on. Times 2, NaN, 1 end up as 1, 2.
    curve.RemoveInvalidKeys();
    // Keys with equal times all stay, in no guaranteed order among themselves.
    std::sort(curve.m_Curve.begin(), curve.m_Curve.end(), [](const ::Keyframe& a, const ::Keyframe& b) { return a.time < b.time; });
    // The keys were written straight into m_Curve, so anything cached from the old ones has to be
    // dropped here.
    curve.InvalidateCache();
}

void Curve_Init(ScriptCurve* self, const Array<ScriptKey>* keys)
{
    if (!self)
        OrvanEngine::RaiseNullException("GetRef");
    NativeCurve* curve = ORVAN_NEW(NativeCurve, kMemAnimation)();
    // Stored before the keys are copied, so that if the copying throws, the script object already
    // holds the curve and Curve_Cleanup can free it.
    self->m_Ptr = curve;
    if (keys)
        ReplaceKeys(*curve, keys);
}

void Curve_Cleanup(ScriptCurve* self)
{
    if (!self || !self->m_Ptr)
        return;
    ORVAN_DELETE(static_cast<NativeCurve*>(self->m_Ptr), kMemAnimation);
    // Makes a second Cleanup do nothing and lets CurveOf raise on later calls instead of reaching
    // freed memory.
    self->m_Ptr = nullptr;
}

float Curve_Evaluate(const ScriptCurve* self, float time) { return CurveOf(self).Evaluate(time); }

int32_t Curve_AddKey(ScriptCurve* self, const ScriptKey* key) { return CurveOf(self).AddKey(ToNative(*key)); }

// A negative index is refused before the handle is looked at.
void Curve_RemoveKey(ScriptCurve* self, int32_t index)
{
    if (index < 0)
        OrvanEngine::RaiseOutOfRangeException("RemoveKey");
    NativeCurve& curve = CurveOf(self);
    if (index >= curve.GetKeyCount())
        OrvanEngine::RaiseOutOfRangeException("RemoveKey");
    // The end index is exclusive: index 2 of 5 keys removes the range 2 to 3, one key, and leaves
    // 4. The check above also refuses every index on an empty curve.
    curve.RemoveKeys(index, index + 1);
}

int32_t Curve_GetLength(const ScriptCurve* self) { return CurveOf(self).GetKeyCount(); }

void Curve_SetKeys(ScriptCurve* self, const Array<ScriptKey>* keys) { ReplaceKeys(CurveOf(self), keys); }

// Checks in the same order as Curve_RemoveKey, so a negative index on a released curve raises the
// range error. The out key is written only once both checks have passed.
void Curve_GetKey(const ScriptCurve* self, int32_t index, ScriptKey* out)
{
    if (index < 0)
        OrvanEngine::RaiseOutOfRangeException("GetKey");
    const NativeCurve& curve = CurveOf(self);
    if (index >= curve.GetKeyCount())
        OrvanEngine::RaiseOutOfRangeException("GetKey");
    *out = ToScript(curve.GetKey(index));
}

// Returns a fresh copy: script changes to the array reach the curve only through SetKeys. An empty
// curve gives an array of length zero, not null.
Ref<Array<ScriptKey>> Curve_GetKeys(const ScriptCurve* self)
{
    const NativeCurve& curve = CurveOf(self);
    Ref<Array<ScriptKey>> keys = OrvanEngine::New<Array<ScriptKey>>(curve.GetKeyCount());
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        (*keys)[i] = ToScript(curve.GetKey(i));
    return keys;
}
}

void RegisterCurveBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.AnimationCurve::Init", &Curve_Init);
    RegisterInternalCall("OrvanEngine.AnimationCurve::Cleanup", &Curve_Cleanup);
    RegisterInternalCall("OrvanEngine.AnimationCurve::Evaluate", &Curve_Evaluate);
    // The two INTERNAL_CALL_ entries are those whose functions pass a single key through a
    // pointer: read here, written in GetKey.
    RegisterInternalCall("OrvanEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal", &Curve_AddKey);
    RegisterInternalCall("OrvanEngine.AnimationCurve::RemoveKey", &Curve_RemoveKey);
    RegisterInternalCall("OrvanEngine.AnimationCurve::get_length", &Curve_GetLength);
    RegisterInternalCall("OrvanEngine.AnimationCurve::SetKeys", &Curve_SetKeys);
    RegisterInternalCall("OrvanEngine.AnimationCurve::INTERNAL_CALL_GetKey_Internal", &Curve_GetKey);
    RegisterInternalCall("OrvanEngine.AnimationCurve::GetKeys", &Curve_GetKeys);
}
