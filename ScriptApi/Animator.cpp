/*
 * Forwards script calls on an animator to the engine and keeps no animation state itself.
 * Engine-bound methods each hold a function-local static InternalCall, built on first use, whose
 * text names the engine function and its parameter types; the template signature beside it has to
 * describe the same parameters in the same order. Numbers and enums cross by value, structs by
 * pointer. State and transition names are matched as hashes from StringToHash, which the info
 * records share with Animator. RegisterAnimatorClasses describes the types to the script runtime.
 */
#include "ScriptApi/Animator.h"

#include <limits>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/DirectorPlayables.h"
#include "ScriptApi/StateMachineBehaviour.h"

namespace OrvanEngine
{
// Hashes the name once and accepts any of the three stored hashes, so a state can be asked for by
// short name or full path. Text is never compared: a zeroed record, as GetNextAnimatorStateInfo
// gives outside a transition, matches whichever name hashes to 0.
bool AnimatorStateInfo::IsName(const Ref<String>& name) const
{
    const int32_t h = Animator::StringToHash(name);
    return h == m_FullPath || h == m_Name || h == m_Path;
}

bool AnimatorStateInfo::IsTag(const Ref<String>& tag) const { return Animator::StringToHash(tag) == m_Tag; }

// Tries the short name first and asks for the hash again only when that fails. m_UserName takes no
// part; IsUserName tests it.
bool AnimatorTransitionInfo::IsName(const Ref<String>& name) const
{
    return Animator::StringToHash(name) == m_Name || Animator::StringToHash(name) == m_FullPath;
}

bool AnimatorTransitionInfo::IsUserName(const Ref<String>& name) const { return Animator::StringToHash(name) == m_UserName; }

// Asked of the engine on each call and not cached, so it follows m_Name when that changes.
int32_t AnimatorControllerParameter::get_nameHash() const { return Animator::StringToHash(m_Name); }

bool AnimatorControllerParameter::Equals(const Ref<ScriptObject>& other) const
{
    // Exactly this class: a derived record never matches.
    if (!other || other->GetScriptClass() != GetScriptClass())
        return false;
    const auto* o = static_cast<const AnimatorControllerParameter*>(other.Get());
    // Two missing names count as equal, one missing name does not, and two present ones are
    // compared by their UTF-16 units, so separate String objects with the same text match.
    const bool sameName = (!m_Name && !o->m_Name) || (m_Name && o->m_Name && m_Name->Units() == o->m_Name->Units());
    return sameName && m_Type == o->m_Type && m_DefaultFloat == o->m_DefaultFloat && m_DefaultInt == o->m_DefaultInt &&
           m_DefaultBool == o->m_DefaultBool;
}

// Built from the name alone, which agrees with Equals: equal parameters get equal codes, while two
// that differ only in type or default share one. It is computed separately from the engine hash
// behind get_nameHash.
int32_t AnimatorControllerParameter::GetHashCode() const
{
    // Equals accepts a missing name but this raises, so a parameter needs its name before it can
    // serve as a hash key.
    if (!m_Name)
        RaiseNullException("Object reference not set to an instance of an object");
    // Unsigned, so long names wrap modulo 2^32 where a signed sum would be undefined on overflow.
    // For "ab" the steps are 31 * 0 + 97 = 97, then 31 * 97 + 98 = 3105; an empty name gives 0.
    uint32_t h = 0;
    for (char16_t c : m_Name->Units())
        h = 31u * h + static_cast<uint32_t>(c);
    return static_cast<int32_t>(h);
}

// The id is the hash StringToHash gives for the parameter's name; callers can keep it and skip
// hashing. It is passed on unchecked, as in the other calls by id.
float Animator::GetFloat(int32_t id) const
{
    static InternalCall<float(const ScriptObject*, int32_t)> ic{"OrvanEngine.Animator::GetFloatID(System.Int32)"};
    return ic(this, id);
}

void Animator::SetFloat(int32_t id, float value)
{
    static InternalCall<void(ScriptObject*, int32_t, float)> ic{"OrvanEngine.Animator::SetFloatID(System.Int32,System.Single)"};
    ic(this, id, value);
}

bool Animator::GetBool(int32_t id) const
{
    static InternalCall<bool(const ScriptObject*, int32_t)> ic{"OrvanEngine.Animator::GetBoolID(System.Int32)"};
    return ic(this, id);
}

void Animator::SetBool(int32_t id, bool value)
{
    static InternalCall<void(ScriptObject*, int32_t, bool)> ic{"OrvanEngine.Animator::SetBoolID(System.Int32,System.Boolean)"};
    ic(this, id, value);
}

int32_t Animator::GetInteger(int32_t id) const
{
    static InternalCall<int32_t(const ScriptObject*, int32_t)> ic{"OrvanEngine.Animator::GetIntegerID(System.Int32)"};
    return ic(this, id);
}

void Animator::SetInteger(int32_t id, int32_t value)
{
    static InternalCall<void(ScriptObject*, int32_t, int32_t)> ic{"OrvanEngine.Animator::SetIntegerID(System.Int32,System.Int32)"};
    ic(this, id, value);
}

// Sends the string itself to an engine entry of its own, whereas Play and CrossFade by name hash
// first and then reuse their hash overloads.
void Animator::SetTrigger(const Ref<String>& name)
{
    static InternalCall<void(ScriptObject*, const String*)> ic{"OrvanEngine.Animator::SetTriggerString(System.String)"};
    ic(this, name.Get());
}

void Animator::SetTrigger(int32_t id)
{
    static InternalCall<void(ScriptObject*, int32_t)> ic{"OrvanEngine.Animator::SetTriggerID(System.Int32)"};
    ic(this, id);
}

void Animator::ResetTrigger(const Ref<String>& name)
{
    static InternalCall<void(ScriptObject*, const String*)> ic{"OrvanEngine.Animator::ResetTriggerString(System.String)"};
    ic(this, name.Get());
}

void Animator::ResetTrigger(int32_t id)
{
    static InternalCall<void(ScriptObject*, int32_t)> ic{"OrvanEngine.Animator::ResetTriggerID(System.Int32)"};
    ic(this, id);
}

// State first, then layer. HasState takes them the other way round, and both are int32_t, so
// swapped arguments still compile.
void Animator::Play(int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    static InternalCall<void(ScriptObject*, int32_t, int32_t, float)> ic{"OrvanEngine.Animator::Play(System.Int32,System.Int32,System.Single)"};
    ic(this, stateNameHash, layer, normalizedTime);
}

void Animator::Play(Experimental::Director::Playable graph)
{
    static InternalCall<void(ScriptObject*, const Experimental::Director::Playable*)> ic{
        "OrvanEngine.Animator::InternalPlayGraph(OrvanEngine.Experimental.Director.Playable&)"};
    // The handle came in by value, so the engine gets the address of this method's own copy: it is
    // valid only until the method returns, and nothing written through it reaches the caller.
    ic(this, &graph);
}

void Animator::CrossFade(int32_t stateNameHash, float transitionDuration, int32_t layer, float normalizedTime)
{
    static InternalCall<void(ScriptObject*, int32_t, float, int32_t, float)> ic{
        "OrvanEngine.Animator::CrossFade(System.Int32,System.Single,System.Int32,System.Single)"};
    ic(this, stateNameHash, transitionDuration, layer, normalizedTime);
}

void Animator::CrossFade(int32_t stateNameHash, float transitionDuration)
{
    // The same values the by-name overload declares as defaults, so both short forms agree:
    // CrossFade(h, 0.25f) becomes CrossFade(h, 0.25f, -1, -infinity). Four arguments select the
    // full overload, so this does not call itself.
    CrossFade(stateNameHash, transitionDuration, -1, -std::numeric_limits<float>::infinity());
}

float Animator::get_speed() const
{
    static InternalCall<float(const ScriptObject*)> ic{"OrvanEngine.Animator::get_speed()"};
    return ic(this);
}

void Animator::set_speed(float value)
{
    static InternalCall<void(ScriptObject*, float)> ic{"OrvanEngine.Animator::set_speed(System.Single)"};
    ic(this, value);
}

bool Animator::SetRecorderMode(int32_t mode, int32_t frameCount)
{
    static InternalCall<bool(ScriptObject*, int32_t, int32_t)> ic{"OrvanEngine.Animator::SetRecorderMode(System.Int32,System.Int32)"};
    return ic(this, mode, frameCount);
}

int32_t Animator::get_recorderMode() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Animator::get_recorderMode()"};
    return ic(this);
}

float Animator::get_playbackTime() const
{
    static InternalCall<float(const ScriptObject*)> ic{"OrvanEngine.Animator::get_playbackTime()"};
    return ic(this);
}

// Returns nothing, so a time the engine did not take shows only when get_playbackTime is read
// back.
void Animator::set_playbackTime(float value)
{
    static InternalCall<void(ScriptObject*, float)> ic{"OrvanEngine.Animator::set_playbackTime(System.Single)"};
    ic(this, value);
}

void Animator::set_applyRootMotion(bool value)
{
    static InternalCall<void(ScriptObject*, bool)> ic{"OrvanEngine.Animator::set_applyRootMotion(System.Boolean)"};
    ic(this, value);
}

bool Animator::get_feetCorrection() const
{
    static InternalCall<bool(const ScriptObject*)> ic{"OrvanEngine.Animator::get_feetCorrection()"};
    return ic(this);
}

void Animator::set_feetCorrection(bool value)
{
    static InternalCall<void(ScriptObject*, bool)> ic{"OrvanEngine.Animator::set_feetCorrection(System.Boolean)"};
    ic(this, value);
}

// The bound function returns void and fills the local through a pointer, which is then returned by
// value. GetIKPosition works the same way.
Vector3 Animator::get_deltaPosition() const
{
    static InternalCall<void(const ScriptObject*, Vector3*)> ic{"OrvanEngine.Animator::INTERNAL_get_deltaPosition(OrvanEngine.Vector3&)"};
    Vector3 out;
    ic(this, &out);
    return out;
}

AnimatorUpdateMode Animator::get_updateMode() const
{
    static InternalCall<AnimatorUpdateMode(const ScriptObject*)> ic{"OrvanEngine.Animator::get_updateMode()"};
    return ic(this);
}

// The enum crosses as its underlying int32_t, so the numbers given to its members in the header
// are part of the agreement with the engine and cannot be changed on one side alone.
void Animator::set_updateMode(AnimatorUpdateMode value)
{
    static InternalCall<void(ScriptObject*, AnimatorUpdateMode)> ic{"OrvanEngine.Animator::set_updateMode(OrvanEngine.AnimatorUpdateMode)"};
    ic(this, value);
}

void Animator::set_cullingMode(AnimatorCullingMode value)
{
    static InternalCall<void(ScriptObject*, AnimatorCullingMode)> ic{"OrvanEngine.Animator::set_cullingMode(OrvanEngine.AnimatorCullingMode)"};
    ic(this, value);
}

// The engine hands back a plain ScriptObject, narrowed here. The template form in the header then
// applies a static_cast to T, so it depends on the engine honouring the type asked for.
Ref<StateMachineBehaviour> Animator::GetBehaviour(const Ref<Type>& type) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.Animator::GetBehaviour(System.Type)"};
    return detail::WrapperAs<StateMachineBehaviour>(ic(this, type.Get()));
}

// The result is taken as an ArrayBase and given its element type by ObjectArray; the template form
// takes that array out with GetArray and wraps it again for T.
ObjectArray<StateMachineBehaviour> Animator::GetBehaviours(const Ref<Type>& type) const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const ScriptObject*)> ic{"OrvanEngine.Animator::GetBehaviours(System.Type)"};
    return ObjectArray<StateMachineBehaviour>(detail::WrapperAs<ArrayBase>(ic(this, type.Get())));
}

float Animator::GetLayerWeight(int32_t layerIndex) const
{
    static InternalCall<float(const ScriptObject*, int32_t)> ic{"OrvanEngine.Animator::GetLayerWeight(System.Int32)"};
    return ic(this, layerIndex);
}

void Animator::SetLayerWeight(int32_t layerIndex, float weight)
{
    static InternalCall<void(ScriptObject*, int32_t, float)> ic{"OrvanEngine.Animator::SetLayerWeight(System.Int32,System.Single)"};
    ic(this, layerIndex, weight);
}

void Animator::Rebind()
{
    static InternalCall<void(ScriptObject*)> ic{"OrvanEngine.Animator::Rebind()"};
    ic(this);
}

// The INTERNAL_CALL_ entries spell out the animator as their first parameter while the plain ones
// leave it out; the C++ call passes this first in both cases.
void Animator::SetIKPosition(AvatarIKGoal goal, const Vector3& goalPosition)
{
    static InternalCall<void(ScriptObject*, AvatarIKGoal, const Vector3*)> ic{
        "OrvanEngine.Animator::INTERNAL_CALL_SetIKPosition(OrvanEngine.Animator,OrvanEngine.AvatarIKGoal,OrvanEngine.Vector3&)"};
    ic(this, goal, &goalPosition);
}

void Animator::SetIKRotation(AvatarIKGoal goal, const Quaternion& goalRotation)
{
    static InternalCall<void(ScriptObject*, AvatarIKGoal, const Quaternion*)> ic{
        "OrvanEngine.Animator::INTERNAL_CALL_SetIKRotation(OrvanEngine.Animator,OrvanEngine.AvatarIKGoal,OrvanEngine.Quaternion&)"};
    ic(this, goal, &goalRotation);
}

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float value)
{
    static InternalCall<void(ScriptObject*, AvatarIKGoal, float)> ic{"OrvanEngine.Animator::SetIKPositionWeight(OrvanEngine.AvatarIKGoal,System.Single)"};
    ic(this, goal, value);
}

void Animator::SetIKRotationWeight(AvatarIKGoal goal, float value)
{
    static InternalCall<void(ScriptObject*, AvatarIKGoal, float)> ic{"OrvanEngine.Animator::SetIKRotationWeight(OrvanEngine.AvatarIKGoal,System.Single)"};
    ic(this, goal, value);
}

Vector3 Animator::GetIKPosition(AvatarIKGoal goal) const
{
    static InternalCall<void(const ScriptObject*, AvatarIKGoal, Vector3*)> ic{
        "OrvanEngine.Animator::INTERNAL_CALL_GetIKPosition(OrvanEngine.Animator,OrvanEngine.AvatarIKGoal,OrvanEngine.Vector3&)"};
    Vector3 out;
    ic(this, goal, &out);
    return out;
}

void Animator::SetLookAtPosition(const Vector3& lookAtPosition)
{
    static InternalCall<void(ScriptObject*, const Vector3*)> ic{"OrvanEngine.Animator::INTERNAL_CALL_SetLookAtPosition(OrvanEngine.Animator,OrvanEngine.Vector3&)"};
    ic(this, &lookAtPosition);
}

// Five floats in a row: the compiler cannot notice a swapped pair, so keep this order the same in
// the declaration, the signature and the call.
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight)
{
    static InternalCall<void(ScriptObject*, float, float, float, float, float)> ic{
        "OrvanEngine.Animator::SetLookAtWeight(System.Single,System.Single,System.Single,System.Single,System.Single)"};
    ic(this, weight, bodyWeight, headWeight, eyesWeight, clampWeight);
}

// The int32_t from StringToHash picks the hash overload, so this does not recurse. With the
// header's defaults, Play(name) means layer -1 and time -infinity; the hash overload has no
// defaults, so callers who keep a hash must pass all three arguments.
void Animator::Play(const Ref<String>& stateName, int32_t layer, float normalizedTime) { Play(StringToHash(stateName), layer, normalizedTime); }

void Animator::CrossFade(const Ref<String>& stateName, float transitionDuration, int32_t layer, float normalizedTime)
{
    CrossFade(StringToHash(stateName), transitionDuration, layer, normalizedTime);
}

int32_t Animator::get_layerCount() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.Animator::get_layerCount()"};
    return ic(this);
}

Ref<Array<Ref<AnimatorControllerParameter>>> Animator::get_parameters() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Animator::get_parameters()"};
    return detail::WrapperAs<Array<Ref<AnimatorControllerParameter>>>(ic(this));
}

Ref<RuntimeAnimatorController> Animator::get_runtimeAnimatorController() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Animator::get_runtimeAnimatorController()"};
    return detail::WrapperAs<RuntimeAnimatorController>(ic(this));
}

void Animator::set_runtimeAnimatorController(const Ref<RuntimeAnimatorController>& value)
{
    static InternalCall<void(ScriptObject*, const ScriptObject*)> ic{
        "OrvanEngine.Animator::set_runtimeAnimatorController(OrvanEngine.RuntimeAnimatorController)"};
    ic(this, value.Get());
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int32_t layerIndex) const
{
    static InternalCall<void(const ScriptObject*, int32_t, AnimatorStateInfo*)> ic{
        "OrvanEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32,OrvanEngine.AnimatorStateInfo&)"};
    // Zeroed first, so a call that writes nothing yields hashes of 0 and a false get_loop(), not
    // leftover stack contents. The engine writes straight into this struct, which is why the
    // header pins its size at 36 bytes along with three field offsets.
    AnimatorStateInfo info{};
    ic(this, layerIndex, &info);
    return info;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int32_t layerIndex) const
{
    static InternalCall<void(const ScriptObject*, int32_t, AnimatorStateInfo*)> ic{
        "OrvanEngine.Animator::GetNextAnimatorStateInfo(System.Int32,OrvanEngine.AnimatorStateInfo&)"};
    AnimatorStateInfo info{};
    ic(this, layerIndex, &info);
    return info;
}

bool Animator::IsInTransition(int32_t layerIndex) const
{
    static InternalCall<bool(const ScriptObject*, int32_t)> ic{"OrvanEngine.Animator::IsInTransition(System.Int32)"};
    return ic(this, layerIndex);
}

bool Animator::HasState(int32_t layerIndex, int32_t stateID) const
{
    static InternalCall<bool(const ScriptObject*, int32_t, int32_t)> ic{"OrvanEngine.Animator::HasState(System.Int32,System.Int32)"};
    return ic(this, layerIndex, stateID);
}

// Static, so the bound call has no leading object pointer. The name and tag tests above all go
// through this one function, which keeps their hashes comparable with those in the engine's
// records.
int32_t Animator::StringToHash(const Ref<String>& name)
{
    static InternalCall<int32_t(const String*)> ic{"OrvanEngine.Animator::StringToHash(System.String)"};
    return ic(name.Get());
}

void RegisterAnimatorClasses(ScriptImageBuilder& img)
{
    img.Class<RuntimeAnimatorController>("OrvanEngine", "RuntimeAnimatorController").Base<Object>();
    img.Class<Animator>("OrvanEngine", "Animator", kScriptClassSealed).Base<Behaviour>();
    // Value types are registered by name alone; the layouts of the three records are held by the
    // static_asserts beside their declarations.
    img.ValueType<AnimatorStateInfo>("OrvanEngine", "AnimatorStateInfo");
    img.ValueType<AnimatorTransitionInfo>("OrvanEngine", "AnimatorTransitionInfo");
    img.ValueType<AnimatorClipInfo>("OrvanEngine", "AnimatorClipInfo");
    img.ValueType<AnimatorUpdateMode>("OrvanEngine", "AnimatorUpdateMode");
    img.ValueType<AnimatorCullingMode>("OrvanEngine", "AnimatorCullingMode");
    // Each field is bound by a text name to its member, the same five that Equals compares;
    // renaming a member leaves the text unchanged.
    img.Class<AnimatorControllerParameter>("OrvanEngine", "AnimatorControllerParameter")
        .Field("m_Name", &AnimatorControllerParameter::m_Name)
        .Field("m_Type", &AnimatorControllerParameter::m_Type)
        .Field("m_DefaultFloat", &AnimatorControllerParameter::m_DefaultFloat)
        .Field("m_DefaultInt", &AnimatorControllerParameter::m_DefaultInt)
        .Field("m_DefaultBool", &AnimatorControllerParameter::m_DefaultBool);
}
} // namespace OrvanEngine
