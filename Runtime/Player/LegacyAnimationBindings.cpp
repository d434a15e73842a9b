/*
 * Connects script calls on animations, their states and clips to the native objects, through free
 * functions registered under the script methods' names. A typical call resolves its script object
 * to a native one, raises a script exception if that fails, converts its text arguments and
 * forwards the rest. Components and clips are reached through their script object's native link,
 * while a state is reached by a raw address kept in its wrapper. WrapState makes that pairing and
 * ReleaseStateWrapper cuts it, so a wrapper that outlives its state raises instead of reading
 * freed memory. Registration installs the releaser along with the calls.
 */
#include "Runtime/Player/LegacyAnimationBindings.h"

#include <cmath>
#include <limits>

#include "Platform/ScriptRuntime/EngineObject.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptHandles.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "ScriptApi/Animation.h"
#include "ScriptApi/AnimationCurve.h"

namespace
{
namespace legacybindings
{
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;
using OrvanEngine::String;

// Turns script text into native UTF-8. A null string becomes empty text, so the callers below
// cannot tell null from empty.
core::string NativeText(const String* s)
{
    if (!s)
        return core::string();
    const std::string utf8 = OrvanEngine::UTF16ToUTF8(s->Units());
    // The length is passed explicitly, so a zero character inside the text does not cut it short.
    return core::string(utf8.c_str(), utf8.size());
}

::Animation& AnimationOf(const ScriptObject* self)
{
    // Two separate failures: GetNativeOrRaise deals with an object that has no native side, and
    // the cast catches a native object of another class.
    auto* a = dynamic_cast<::Animation*>(OrvanEngine::GetNativeOrRaise(self));
    if (!a) [[unlikely]]
        OrvanEngine::RaiseInvalidCastException("The object is not a %s.", "Animation");
    return *a;
}

::AnimationClip* ClipOf(const ScriptObject* clip)
{
    // Gives null for a null argument, for an object without a native side and for a native object
    // that is not a clip. Callers choose whether that is an error: AddClip and ClipOrRaise raise,
    // RemoveClip passes the null on.
    return clip ? dynamic_cast<::AnimationClip*>(clip->GetCachedNative()) : nullptr;
}

// The one script object of a state while the state lives.
Ref<ScriptObject> WrapState(::AnimationState* state)
{
    // A failed lookup by name thus reaches script as null, not as an exception.
    if (!state)
        return Ref<ScriptObject>();
    // Taken by reference, because the handle lives in the native state: the writes below must land
    // there for the next call to find the same wrapper.
    uint32_t& handle = state->WrapperHandle();
    if (handle)
    {
        // Reusing the held object keeps identity: two lookups of one state compare equal in
        // script.
        if (Ref<ScriptObject> held = OrvanEngine::ScriptHandleGetTarget(handle); !held.IsNullReference())
            return held;
        // The handle's target is gone, so the stale handle is freed before a new one overwrites
        // it; otherwise it would leak.
        OrvanEngine::ScriptHandleFree(handle);
        handle = 0;
    }
    Ref<OrvanEngine::AnimationState> wrapper = OrvanEngine::New<OrvanEngine::AnimationState>();
    // The address is stored without ownership. StateOf trusts it until ReleaseStateWrapper sets it
    // back to 0.
    wrapper->m_NativeAddress = reinterpret_cast<intptr_t>(state);
    handle = OrvanEngine::ScriptHandleNew(wrapper.Get(), false);
    return Ref<ScriptObject>(wrapper.Get());
}

// Given to AnimationState as its wrapper releaser. It takes the handle, not the state, and clears
// the wrapper's address so that later script calls on it raise in StateOf.
void ReleaseStateWrapper(uint32_t handle)
{
    // The target has to be read before the handle is freed, since the handle is the way to the
    // wrapper. It can be null when the wrapper is already gone, and then just the handle is left
    // to free.
    if (ScriptObject* held = OrvanEngine::ScriptHandleGetTargetRaw(handle))
        static_cast<OrvanEngine::AnimationState*>(held)->m_NativeAddress = 0;
    OrvanEngine::ScriptHandleFree(handle);
}

::AnimationState& StateOf(const ScriptObject* self)
{
    // The cast is unchecked: the registered method names must guarantee that self really is an
    // AnimationState wrapper.
    const auto* wrapper = static_cast<const OrvanEngine::AnimationState*>(self);
    // Covers both a null self and a wrapper whose state has been released, so the dereference
    // below never sees address 0.
    if (!wrapper || wrapper->m_NativeAddress == 0) [[unlikely]]
        OrvanEngine::RaiseNullException("GetRef");
    return *reinterpret_cast<::AnimationState*>(wrapper->m_NativeAddress);
}

// Play modes cross as plain integers and are not range checked on this side; the same holds for
// the wrap and blend modes below.
bool Animation_PlayDefaultAnimation(ScriptObject* self, int32_t mode) { return AnimationOf(self).PlayDefaultAnimation(mode); }
bool Animation_Play(ScriptObject* self, const String* name, int32_t mode) { return AnimationOf(self).Play(NativeText(name), mode); }
void Animation_Blend(ScriptObject* self, const String* name, float weight, float fade) { AnimationOf(self).Blend(NativeText(name), weight, fade); }
void Animation_RewindByName(ScriptObject* self, const String* name) { AnimationOf(self).Rewind(NativeText(name)); }
void Animation_Sample(ScriptObject* self) { AnimationOf(self).Sample(); }
Ref<ScriptObject> Animation_GetState(const ScriptObject* self, const String* name) { return WrapState(AnimationOf(self).GetState(NativeText(name))); }
int32_t Animation_GetStateCount(const ScriptObject* self) { return AnimationOf(self).GetStateCount(); }
Ref<ScriptObject> Animation_GetStateAtIndex(const ScriptObject* self, int32_t index)
{
    ::Animation& a = AnimationOf(self);
    // With three states, indices 0 to 2 pass, while -1 and 3 raise before the native list is
    // touched.
    if (index < 0 || index >= a.GetStateCount())
        OrvanEngine::RaiseOrvanException("Animation State out of bounds!");
    return WrapState(a.GetStateAtIndex(index));
}
void Animation_AddClip(ScriptObject* self, const ScriptObject* clip, const String* name, int32_t first, int32_t last, bool loopFrame)
{
    ::AnimationClip* c = ClipOf(clip);
    // Checked before self is resolved, so when both the clip and the component are dead, the
    // clip's error is the one script sees.
    if (!c)
        OrvanEngine::RaiseNullExceptionForDeadObject(clip);
    AnimationOf(self).AddClip(c, NativeText(name), first, last, loopFrame);
}
// Unlike AddClip, a dead or null clip does not raise here; the component receives a null pointer.
void Animation_RemoveClip(ScriptObject* self, const ScriptObject* clip) { AnimationOf(self).RemoveClip(ClipOf(clip)); }

bool State_get_enabled(const ScriptObject* self) { return StateOf(self).IsEnabled(); }
void State_set_enabled(ScriptObject* self, bool v) { StateOf(self).SetEnabled(v); }
float State_get_weight(const ScriptObject* self) { return StateOf(self).GetWeight(); }
void State_set_weight(ScriptObject* self, float v) { StateOf(self).SetWeight(v); }
int32_t State_get_wrapMode(const ScriptObject* self) { return StateOf(self).GetWrapMode(); }
void State_set_wrapMode(ScriptObject* self, int32_t v) { StateOf(self).SetWrapMode(v); }
// Narrowed to float for script, so a long running time can lose precision that the native state
// still has.
float State_get_time(const ScriptObject* self) { return static_cast<float>(StateOf(self).GetTime()); }
void State_set_time(ScriptObject* self, float v) { StateOf(self).SetTime(v); }
float State_get_normalizedTime(const ScriptObject* self)
{
    ::AnimationState& s = StateOf(self);
    // Time measured in clip lengths and not wrapped into 0 to 1: time 3 on a clip that stops at 2
    // gives 1.5.
    return static_cast<float>(s.GetTime() / s.GetClipStop());
}
void State_set_normalizedTime(ScriptObject* self, float v)
{
    ::AnimationState& s = StateOf(self);
    // Inverse of the getter: 0.25 on a clip that stops at 4 sets the time to 1.
    s.SetTime(s.GetClipStop() * v);
}
float State_get_speed(const ScriptObject* self) { return StateOf(self).GetSpeed(); }
void State_set_speed(ScriptObject* self, float v) { StateOf(self).SetSpeed(v); }
float State_get_normalizedSpeed(const ScriptObject* self)
{
    ::AnimationState& s = StateOf(self);
    // Speed in clip lengths: speed 1 on a clip that stops at 2 gives 0.5.
    return s.GetSpeed() / s.GetClipStop();
}
void State_set_normalizedSpeed(ScriptObject* self, float v)
{
    ::AnimationState& s = StateOf(self);
    // Scales back by the clip's stop, so 0.5 on a clip that stops at 2 gives speed 1. It goes
    // through SetSpeedOnly, whereas the plain speed setter calls SetSpeed.
    s.SetSpeedOnly(s.GetClipStop() * v);
}
// The same value that scales the normalized time and speed, so normalized time multiplied by
// length gives back the time.
float State_get_length(const ScriptObject* self) { return StateOf(self).GetClipStop(); }
int32_t State_get_layer(const ScriptObject* self) { return StateOf(self).GetLayer(); }
void State_set_layer(ScriptObject* self, int32_t v) { StateOf(self).SetLayer(v); }
Ref<ScriptObject> State_get_clip(const ScriptObject* self) { return GetScriptingObjectFor(StateOf(self).GetClip()); }
Ref<ScriptObject> State_get_name(const ScriptObject* self)
{
    // A reference into the state, used at once: the script string is built from it before anything
    // can change the name.
    const core::string& n = StateOf(self).GetName();
    return Ref<ScriptObject>(OrvanEngine::MakeString(std::string_view(n.c_str(), n.size())).Get());
}
int32_t State_get_blendMode(const ScriptObject* self) { return StateOf(self).GetBlendMode(); }
void State_set_blendMode(ScriptObject* self, int32_t v) { StateOf(self).SetBlendMode(v); }

// A clip made by script code: reset, bound to its wrapper, then awoken as made by code.
void Clip_Internal_CreateAnimationClip(ScriptObject* self)
{
    ::Object* native = ProduceObject(::AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    // Nothing is attached on failure, so the script object stays without a clip from this call.
    if (!native)
        return;
    native->Reset();
    // Attached before the clip awakes, so the wrapper is already in place for whatever runs during
    // awakening.
    AttachScriptingWrapper(self, native);
    native->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

::AnimationClip& ClipOrRaise(const ScriptObject* self)
{
    ::AnimationClip* c = ClipOf(self);
    // Null, destroyed and wrong-class objects all end here, with the script object passed along
    // for the error.
    if (!c)
        OrvanEngine::RaiseNullExceptionForDeadObject(self);
    return *c;
}
float Clip_get_length(const ScriptObject* self) { return ClipOrRaise(self).GetLength(); }
void Clip_set_wrapMode(ScriptObject* self, int32_t mode)
{
    ::AnimationClip& c = ClipOrRaise(self);
    c.SetWrapMode(mode);
    // Comes after the new mode is stored, so whatever responds to the change reads the new value.
    c.ClipWasModified();
}
void Clip_set_legacy(ScriptObject* self, bool legacy) { ClipOrRaise(self).SetLegacy(legacy); }
void Clip_SetCurve(ScriptObject* self, const String* path, const ScriptObject* type, const String* property, const ScriptObject* curve)
{
    ::AnimationClip& c = ClipOrRaise(self);
    // Needed before the class lookup below, which works from the type object.
    if (!type)
        OrvanEngine::RaiseArgumentNullException("type");
    const int32_t classID = ScriptingClassToClassID(OrvanEngine::ClassFromTypeObject(type));
    // This case logs and returns without an exception, so script continues and the clip is left as
    // it was.
    if (classID == 114)
    {
        // Script component curves need the script asset, which this build does not look up.
        ErrorString("The script class couldn't be found");
        return;
    }
    // Keeps two cases apart: a null curve argument stays null and is forwarded, while a curve
    // object with no native data raises below.
    const auto* native = curve ? static_cast<const ::AnimationCurve*>(static_cast<const OrvanEngine::AnimationCurve*>(curve)->m_Ptr) : nullptr;
    // A curve whose native data is gone removes nothing and adds nothing.
    if (curve && !native)
        OrvanEngine::RaiseNullException("GetRef");
    // A type that maps to class ID 0 is passed as -1; other IDs go through unchanged.
    c.SetCurve(NativeText(path), classID == 0 ? -1 : classID, 0, NativeText(property), native, true);
}
} // namespace legacybindings
} // namespace

// Shares the handle used by the script calls, so native callers and script receive the same object
// for a state.
OrvanEngine::Ref<OrvanEngine::ScriptObject> GetLegacyStateScriptObject(AnimationState* state) { return legacybindings::WrapState(state); }

// Must run before script makes these calls. Each name has to match the script declaration exactly,
// and each function's parameters must match that method's, self first for these instance methods.
void RegisterLegacyAnimationBindings()
{
    using namespace legacybindings;
    using OrvanEngine::RegisterInternalCall;
    ::AnimationState::SetWrapperReleaser(&ReleaseStateWrapper);
    RegisterInternalCall("OrvanEngine.Animation::PlayDefaultAnimation", &Animation_PlayDefaultAnimation);
    RegisterInternalCall("OrvanEngine.Animation::Play", &Animation_Play);
    RegisterInternalCall("OrvanEngine.Animation::Blend", &Animation_Blend);
    // Some registered names differ from the function names here, as in this and the next entry;
    // the string is what counts.
    RegisterInternalCall("OrvanEngine.Animation::Internal_RewindByName", &Animation_RewindByName);
    RegisterInternalCall("OrvanEngine.Animation::INTERNAL_CALL_Sample", &Animation_Sample);
    RegisterInternalCall("OrvanEngine.Animation::GetState", &Animation_GetState);
    RegisterInternalCall("OrvanEngine.Animation::GetStateCount", &Animation_GetStateCount);
    RegisterInternalCall("OrvanEngine.Animation::GetStateAtIndex", &Animation_GetStateAtIndex);
    RegisterInternalCall("OrvanEngine.Animation::AddClip", &Animation_AddClip);
    RegisterInternalCall("OrvanEngine.Animation::RemoveClip", &Animation_RemoveClip);
    RegisterInternalCall("OrvanEngine.AnimationState::get_enabled", &State_get_enabled);
    RegisterInternalCall("OrvanEngine.AnimationState::set_enabled", &State_set_enabled);
    RegisterInternalCall("OrvanEngine.AnimationState::get_weight", &State_get_weight);
    RegisterInternalCall("OrvanEngine.AnimationState::set_weight", &State_set_weight);
    RegisterInternalCall("OrvanEngine.AnimationState::get_wrapMode", &State_get_wrapMode);
    RegisterInternalCall("OrvanEngine.AnimationState::set_wrapMode", &State_set_wrapMode);
    RegisterInternalCall("OrvanEngine.AnimationState::get_time", &State_get_time);
    RegisterInternalCall("OrvanEngine.AnimationState::set_time", &State_set_time);
    RegisterInternalCall("OrvanEngine.AnimationState::get_normalizedTime", &State_get_normalizedTime);
    RegisterInternalCall("OrvanEngine.AnimationState::set_normalizedTime", &State_set_normalizedTime);
    RegisterInternalCall("OrvanEngine.AnimationState::get_speed", &State_get_speed);
    RegisterInternalCall("OrvanEngine.AnimationState::set_speed", &State_set_speed);
    RegisterInternalCall("OrvanEngine.AnimationState::get_normalizedSpeed", &State_get_normalizedSpeed);
    RegisterInternalCall("OrvanEngine.AnimationState::set_normalizedSpeed", &State_set_normalizedSpeed);
    RegisterInternalCall("OrvanEngine.AnimationState::get_length", &State_get_length);
    RegisterInternalCall("OrvanEngine.AnimationState::get_layer", &State_get_layer);
    RegisterInternalCall("OrvanEngine.AnimationState::set_layer", &State_set_layer);
    RegisterInternalCall("OrvanEngine.AnimationState::get_clip", &State_get_clip);
    RegisterInternalCall("OrvanEngine.AnimationState::get_name", &State_get_name);
    RegisterInternalCall("OrvanEngine.AnimationState::get_blendMode", &State_get_blendMode);
    RegisterInternalCall("OrvanEngine.AnimationState::set_blendMode", &State_set_blendMode);
    RegisterInternalCall("OrvanEngine.AnimationClip::Internal_CreateAnimationClip", &Clip_Internal_CreateAnimationClip);
    RegisterInternalCall("OrvanEngine.AnimationClip::get_length", &Clip_get_length);
    RegisterInternalCall("OrvanEngine.AnimationClip::set_wrapMode", &Clip_set_wrapMode);
    RegisterInternalCall("OrvanEngine.AnimationClip::set_legacy", &Clip_set_legacy);
    RegisterInternalCall("OrvanEngine.AnimationClip::SetCurve", &Clip_SetCurve);
}
