/*
 * Gives script code its way into the native animator: each binding turns a script wrapper into the
 * native object, converts the arguments, and hands the work to a method of `Animator` or a free
 * function of the animator runtime. No state is kept here; what a call changes lives in the
 * animator. Parameter access runs through two templates that pass the value as an untyped pointer
 * next to its kind, and IK and look-at setters pass a pointer for what they change and null for
 * the rest. The bindings have internal linkage, so scripts reach them through the table that
 * RegisterAnimatorBindings fills at the end.
 */
#include "Runtime/Animation/AnimatorBindings.h"

#include <cmath>
#include <string>

#include "Platform/ScriptRuntime/EngineObject.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorHash.h"
#include "Runtime/Animation/AnimatorRuntime.h"
#include "ScriptApi/Animator.h"

namespace
{
using OrvanEngine::ScriptObject;
using OrvanEngine::String;

// Hashes the string's UTF-16 units by pointer and length, so no terminator is needed. A null
// string gives 0 instead of raising. The trigger-by-name variants call this too, so a name and its
// id from script lead to the same parameter.
int32_t Animator_StringToHash(const String* name)
{
    return name ? AnimatorStringToHashUnits(name->Units().data(), name->Units().size()) : 0;
}

::Animator& AnimatorOfWrapper(const ScriptObject* self)
{
    ::Object* native = OrvanEngine::GetNativeOrRaise(self);
    // GetNativeOrRaise deals with a wrapper that has no native object; the cast then catches one
    // whose native object is of another class. The dereference at the end relies on the raise not
    // returning.
    auto* animator = dynamic_cast<::Animator*>(native);
    if (!animator) [[unlikely]]
        OrvanEngine::RaiseInvalidCastException("The object is not a %s.", "Animator");
    return *animator;
}

// T must be the type the native side uses for this kind, since the pointer carries no type: float
// for the float kind, int32_t for the int kind, bool for the bool kind. A wrong pairing would
// compile and misread memory.
template <class T>
T AnimatorGetParameterValue(const ScriptObject* self, AnimatorParameterKind kind, int32_t id)
{
    // Value-initialized, so a read that fails without writing anything gives the script 0 or false
    // instead of an indeterminate value. The returned status is dropped because GetParameter
    // itself warns about it.
    T value{};
    AnimatorOfWrapper(self).GetParameter(kind, id, &value);
    return value;
}
// The value is this function's own copy, so its address holds for the length of the call. No name
// is passed on, so a warning can only speak of the hash. The pairing of T and kind matters here as
// it does for reading.
template <class T>
void AnimatorSetParameterValue(const ScriptObject* self, AnimatorParameterKind kind, int32_t id, T value)
{
    AnimatorOfWrapper(self).SetParameter(kind, id, &value);
}

float Animator_GetFloatID(const ScriptObject* self, int32_t id) { return AnimatorGetParameterValue<float>(self, kAnimatorParameterFloat, id); }
void Animator_SetFloatID(ScriptObject* self, int32_t id, float v) { AnimatorSetParameterValue<float>(self, kAnimatorParameterFloat, id, v); }
bool Animator_GetBoolID(const ScriptObject* self, int32_t id) { return AnimatorGetParameterValue<bool>(self, kAnimatorParameterBool, id); }
void Animator_SetBoolID(ScriptObject* self, int32_t id, bool v) { AnimatorSetParameterValue<bool>(self, kAnimatorParameterBool, id, v); }
int32_t Animator_GetIntegerID(const ScriptObject* self, int32_t id) { return AnimatorGetParameterValue<int32_t>(self, kAnimatorParameterInt, id); }
void Animator_SetIntegerID(ScriptObject* self, int32_t id, int32_t v) { AnimatorSetParameterValue<int32_t>(self, kAnimatorParameterInt, id, v); }
// Setting and resetting a trigger are two separate kinds, not one kind with two values. The bool
// still goes along with each: true to set, false to reset.
void Animator_SetTriggerID(ScriptObject* self, int32_t id) { AnimatorSetParameterValue<bool>(self, kAnimatorParameterTrigger, id, true); }
void Animator_ResetTriggerID(ScriptObject* self, int32_t id) { AnimatorSetParameterValue<bool>(self, kAnimatorParameterResetTrigger, id, false); }
// The name variants: an error names the parameter by its text, not its hash.
void AnimatorSetTriggerByName(ScriptObject* self, AnimatorParameterKind kind, const String* name)
{
    ::Animator& animator = AnimatorOfWrapper(self);
    // The text is only for the warning; the hash below comes from the original UTF-16 string. It
    // needs a named local because SetParameter receives a bare pointer into it. A null name
    // becomes an empty text with hash 0.
    const std::string text = name ? OrvanEngine::UTF16ToUTF8(name->Units()) : std::string();
    // True for the trigger kind and false for the reset kind, the same values the id variants
    // send.
    bool value = kind == kAnimatorParameterTrigger;
    animator.SetParameter(kind, Animator_StringToHash(name), &value, text.c_str());
}
void Animator_SetTriggerString(ScriptObject* self, const String* name) { AnimatorSetTriggerByName(self, kAnimatorParameterTrigger, name); }
void Animator_ResetTriggerString(ScriptObject* self, const String* name) { AnimatorSetTriggerByName(self, kAnimatorParameterResetTrigger, name); }
// Only an animator playing its own controller starts states (a graph a script binds has none).
bool AnimatorOwnsItsController(::Animator& animator) { return animator.GetRuntimeAnimatorController() && animator.GetOwnedControllerPlayable(); }
// A cross-fade with a duration of 0. The wrapper is resolved before the ownership test, so a bad
// wrapper raises, while an animator without its own controller playable ignores the call without
// an error.
void Animator_Play(ScriptObject* self, int32_t state, int32_t layer, float normalizedTime)
{
    ::Animator& animator = AnimatorOfWrapper(self);
    if (AnimatorOwnsItsController(animator))
        AnimatorCrossFade(animator, state, layer, normalizedTime, 0.0f, false);
}
// Scripts give the duration before the layer, but AnimatorCrossFade takes layer, start time, then
// duration. Both are plain numbers that convert silently, so keep the reordering when touching
// this.
void Animator_CrossFade(ScriptObject* self, int32_t state, float duration, int32_t layer, float normalizedTime)
{
    ::Animator& animator = AnimatorOfWrapper(self);
    if (AnimatorOwnsItsController(animator))
        AnimatorCrossFade(animator, state, layer, normalizedTime, duration, false);
}
float Animator_GetLayerWeight(const ScriptObject* self, int32_t layer) { return GetAnimatorLayerWeight(AnimatorOfWrapper(self), layer); }
void Animator_SetLayerWeight(ScriptObject* self, int32_t layer, float weight) { SetAnimatorLayerWeight(AnimatorOfWrapper(self), layer, weight); }
void Animator_Rebind(ScriptObject* self) { RebindAnimator(AnimatorOfWrapper(self)); }
void Animator_SetIKPosition(ScriptObject* self, OrvanEngine::AvatarIKGoal goal, const OrvanEngine::Vector3* p)
{
    // The script vector and the engine vector are different types, so the fields are copied over.
    // The zero fallback only gives the local a value: with a null argument the call below gets a
    // null pointer, not zero.
    const Vector3f v = p ? Vector3f(p->x, p->y, p->z) : Vector3f::zero;
    // The four pointers are position, rotation, position weight and rotation weight, in that
    // order. Each of the four IK setters fills one slot and leaves the others null, so that a
    // script can set them one at a time.
    SetAnimatorIKGoal(AnimatorOfWrapper(self), static_cast<int32_t>(goal), p ? &v : nullptr, nullptr, nullptr, nullptr);
}
void Animator_SetIKRotation(ScriptObject* self, OrvanEngine::AvatarIKGoal goal, const OrvanEngine::Quaternion* q)
{
    // As with the position, the identity rotation is never handed on; a null argument passes null.
    const Quaternionf v = q ? Quaternionf(q->x, q->y, q->z, q->w) : Quaternionf(0, 0, 0, 1);
    SetAnimatorIKGoal(AnimatorOfWrapper(self), static_cast<int32_t>(goal), nullptr, q ? &v : nullptr, nullptr, nullptr);
}
void Animator_SetIKPositionWeight(ScriptObject* self, OrvanEngine::AvatarIKGoal goal, float w)
{
    // The third slot is the position weight; the rotation weight setter below uses the fourth.
    // Both are float pointers, so swapping them would still compile.
    SetAnimatorIKGoal(AnimatorOfWrapper(self), static_cast<int32_t>(goal), nullptr, nullptr, &w, nullptr);
}
void Animator_SetIKRotationWeight(ScriptObject* self, OrvanEngine::AvatarIKGoal goal, float w)
{
    SetAnimatorIKGoal(AnimatorOfWrapper(self), static_cast<int32_t>(goal), nullptr, nullptr, nullptr, &w);
}
void Animator_GetIKPosition(const ScriptObject* self, OrvanEngine::AvatarIKGoal goal, OrvanEngine::Vector3* out)
{
    // Starts at zero so there is a defined result if the goal is not filled in. The rotation is
    // fetched only because the call returns both, and is then dropped.
    Vector3f p = Vector3f::zero;
    Quaternionf q;
    GetAnimatorIKGoal(AnimatorOfWrapper(self), static_cast<int32_t>(goal), p, q);
    if (out)
        *out = OrvanEngine::Vector3(p.x, p.y, p.z);
}
void Animator_SetLookAtPosition(ScriptObject* self, const OrvanEngine::Vector3* p)
{
    // The look-at call has two optional parts, target and weights. This binding sends the target
    // alone and Animator_SetLookAtWeight the weights alone, so either can be set without the
    // other.
    const Vector3f v = p ? Vector3f(p->x, p->y, p->z) : Vector3f::zero;
    SetAnimatorLookAt(AnimatorOfWrapper(self), p ? &v : nullptr, nullptr);
}
void Animator_SetLookAtWeight(ScriptObject* self, float weight, float body, float head, float eyes, float clamp)
{
    // The solver's order: clamp, then body, head and eyes, each scaled by the overall weight.
    const float weights[4] = {clamp, weight * body, weight * head, weight * eyes};
    SetAnimatorLookAt(AnimatorOfWrapper(self), nullptr, weights);
}
float Animator_get_speed(const ScriptObject* self) { return AnimatorOfWrapper(self).GetSpeed(); }
void Animator_set_speed(ScriptObject* self, float v) { AnimatorOfWrapper(self).SetSpeed(v); }
void Animator_set_applyRootMotion(ScriptObject* self, bool v) { AnimatorOfWrapper(self).SetApplyRootMotion(v); }
bool Animator_get_feetCorrection(const ScriptObject* self) { return AnimatorOfWrapper(self).GetFeetCorrection(); }
void Animator_set_feetCorrection(ScriptObject* self, bool v) { AnimatorOfWrapper(self).SetFeetCorrection(v); }
bool Animator_SetRecorderMode(ScriptObject* self, int32_t mode, int32_t frames) { return AnimatorOfWrapper(self).SetRecorderMode(mode, frames); }
int32_t Animator_get_recorderMode(const ScriptObject* self) { return AnimatorOfWrapper(self).GetRecorderMode(); }
float Animator_get_playbackTime(const ScriptObject* self) { return AnimatorOfWrapper(self).GetPlaybackTime(); }
// A script property setter returns nothing, so the false for a refused time is dropped here.
// SetRecorderMode above does pass its result on to the script.
void Animator_set_playbackTime(ScriptObject* self, float v) { AnimatorOfWrapper(self).SetPlaybackTime(v); }
void Animator_get_deltaPosition(const ScriptObject* self, OrvanEngine::Vector3* out)
{
    // The new position and rotation come with the move and are not used. The bool result can be
    // ignored because the move is zero when there is no root motion.
    Vector3f d, unused;
    Quaternionf turn;
    AnimatorOfWrapper(self).GetWorldRootMotion(d, unused, turn);
    *out = OrvanEngine::Vector3(d.x, d.y, d.z);
}
// The third argument picks the state: 0 for the current one, 1 for the next one in the binding
// below. The wrapper is resolved first, so a bad one raises even when info is null.
void Animator_GetCurrentAnimatorStateInfo(const ScriptObject* self, int32_t layer, OrvanEngine::AnimatorStateInfo* info)
{
    ::Animator& animator = AnimatorOfWrapper(self);
    if (info)
        GetAnimatorStateInfo(animator, layer, 0, *info);
}
void Animator_GetNextAnimatorStateInfo(const ScriptObject* self, int32_t layer, OrvanEngine::AnimatorStateInfo* info)
{
    ::Animator& animator = AnimatorOfWrapper(self);
    if (info)
        GetAnimatorStateInfo(animator, layer, 1, *info);
}
// The query's fields are read only after it succeeds; a failed query counts as not in transition.
bool Animator_IsInTransition(const ScriptObject* self, int32_t layer)
{
    AnimatorStateQuery q;
    return GetAnimatorStateQuery(AnimatorOfWrapper(self), layer, q) && q.inTransition;
}
int32_t Animator_get_layerCount(const ScriptObject* self) { return GetAnimatorLayerCount(AnimatorOfWrapper(self)); }
bool Animator_HasState(const ScriptObject* self, int32_t layer, int32_t state) { return AnimatorHasState(AnimatorOfWrapper(self), layer, state); }
// Script and native code each have their own enum, and the cast carries the bare number across, so
// the values of the two must stay equal.
OrvanEngine::AnimatorUpdateMode Animator_get_updateMode(const ScriptObject* self)
{
    return static_cast<OrvanEngine::AnimatorUpdateMode>(AnimatorOfWrapper(self).GetUpdateMode());
}
void Animator_set_updateMode(ScriptObject* self, OrvanEngine::AnimatorUpdateMode mode) { AnimatorOfWrapper(self).SetUpdateMode(static_cast<int32_t>(mode)); }
void Animator_set_cullingMode(ScriptObject* self, OrvanEngine::AnimatorCullingMode mode) { AnimatorOfWrapper(self).SetCullingMode(static_cast<int32_t>(mode)); }
} // namespace

// Ties each binding to the full name of its script method. The names are plain strings that the
// compiler can't check against the script class, and a binding added above stays out of reach
// until it has a line here. Those that pass a vector or quaternion by pointer are registered with
// an INTERNAL_ or INTERNAL_CALL_ prefix that the C++ function names lack.
void RegisterAnimatorBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.Animator::StringToHash", &Animator_StringToHash);
    RegisterInternalCall("OrvanEngine.Animator::GetFloatID", &Animator_GetFloatID);
    RegisterInternalCall("OrvanEngine.Animator::SetFloatID", &Animator_SetFloatID);
    RegisterInternalCall("OrvanEngine.Animator::GetBoolID", &Animator_GetBoolID);
    RegisterInternalCall("OrvanEngine.Animator::SetBoolID", &Animator_SetBoolID);
    RegisterInternalCall("OrvanEngine.Animator::GetIntegerID", &Animator_GetIntegerID);
    RegisterInternalCall("OrvanEngine.Animator::SetIntegerID", &Animator_SetIntegerID);
    RegisterInternalCall("OrvanEngine.Animator::SetTriggerID", &Animator_SetTriggerID);
    RegisterInternalCall("OrvanEngine.Animator::ResetTriggerID", &Animator_ResetTriggerID);
    RegisterInternalCall("OrvanEngine.Animator::SetTriggerString", &Animator_SetTriggerString);
    RegisterInternalCall("OrvanEngine.Animator::ResetTriggerString", &Animator_ResetTriggerString);
    RegisterInternalCall("OrvanEngine.Animator::Play", &Animator_Play);
    RegisterInternalCall("OrvanEngine.Animator::CrossFade", &Animator_CrossFade);
    RegisterInternalCall("OrvanEngine.Animator::get_speed", &Animator_get_speed);
    RegisterInternalCall("OrvanEngine.Animator::set_speed", &Animator_set_speed);
    RegisterInternalCall("OrvanEngine.Animator::set_applyRootMotion", &Animator_set_applyRootMotion);
    RegisterInternalCall("OrvanEngine.Animator::get_feetCorrection", &Animator_get_feetCorrection);
    RegisterInternalCall("OrvanEngine.Animator::set_feetCorrection", &Animator_set_feetCorrection);
    RegisterInternalCall("OrvanEngine.Animator::SetRecorderMode", &Animator_SetRecorderMode);
    RegisterInternalCall("OrvanEngine.Animator::get_recorderMode", &Animator_get_recorderMode);
    RegisterInternalCall("OrvanEngine.Animator::get_playbackTime", &Animator_get_playbackTime);
    RegisterInternalCall("OrvanEngine.Animator::set_playbackTime", &Animator_set_playbackTime);
    RegisterInternalCall("OrvanEngine.Animator::INTERNAL_get_deltaPosition", &Animator_get_deltaPosition);
    RegisterInternalCall("OrvanEngine.Animator::GetCurrentAnimatorStateInfo", &Animator_GetCurrentAnimatorStateInfo);
    RegisterInternalCall("OrvanEngine.Animator::IsInTransition", &Animator_IsInTransition);
    RegisterInternalCall("OrvanEngine.Animator::GetNextAnimatorStateInfo", &Animator_GetNextAnimatorStateInfo);
    RegisterInternalCall("OrvanEngine.Animator::get_layerCount", &Animator_get_layerCount);
    RegisterInternalCall("OrvanEngine.Animator::GetLayerWeight", &Animator_GetLayerWeight);
    RegisterInternalCall("OrvanEngine.Animator::SetLayerWeight", &Animator_SetLayerWeight);
    RegisterInternalCall("OrvanEngine.Animator::Rebind", &Animator_Rebind);
    RegisterInternalCall("OrvanEngine.Animator::INTERNAL_CALL_SetIKPosition", &Animator_SetIKPosition);
    RegisterInternalCall("OrvanEngine.Animator::INTERNAL_CALL_SetIKRotation", &Animator_SetIKRotation);
    RegisterInternalCall("OrvanEngine.Animator::SetIKPositionWeight", &Animator_SetIKPositionWeight);
    RegisterInternalCall("OrvanEngine.Animator::SetIKRotationWeight", &Animator_SetIKRotationWeight);
    RegisterInternalCall("OrvanEngine.Animator::INTERNAL_CALL_GetIKPosition", &Animator_GetIKPosition);
    RegisterInternalCall("OrvanEngine.Animator::INTERNAL_CALL_SetLookAtPosition", &Animator_SetLookAtPosition);
    RegisterInternalCall("OrvanEngine.Animator::SetLookAtWeight", &Animator_SetLookAtWeight);
    RegisterInternalCall("OrvanEngine.Animator::HasState", &Animator_HasState);
    RegisterInternalCall("OrvanEngine.Animator::get_updateMode", &Animator_get_updateMode);
    RegisterInternalCall("OrvanEngine.Animator::set_updateMode", &Animator_set_updateMode);
    RegisterInternalCall("OrvanEngine.Animator::set_cullingMode", &Animator_set_cullingMode);
}
