/*
 * Connects script calls on animators and animation playables to the native objects and, in the
 * other direction, runs state machine messages on script behaviours. Calls coming in turn a script
 * object or playable handle into a checked native pointer through small argument helpers, which
 * raise a script exception on a bad argument, then wrap the native result for the script. Calls
 * going out check a script method's declared parameters before an argument array is built in that
 * same order. The registration function at the end ties the incoming functions to their script
 * names.
 */
#include "Runtime/Player/AnimatorScriptBindings.h"

#include <vector>

#include "Platform/ScriptRuntime/EngineObject.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachineBehaviours.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Scripting/Bindings/PlayableBindings.h"
#include "Runtime/Scripting/Bindings/ScriptMessages.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/DirectorPlayables.h"
#include "ScriptApi/StateMachineBehaviour.h"

namespace
{
namespace animatorscript
{
using OrvanEngine::Ref;
using OrvanEngine::ScriptClass;
using OrvanEngine::ScriptObject;
using OrvanEngine::ScriptType;

::Animator& AnimatorOf(const ScriptObject* self)
{
    auto* animator = dynamic_cast<::Animator*>(OrvanEngine::GetNativeOrRaise(self));
    if (!animator) [[unlikely]]
        OrvanEngine::RaiseInvalidCastException("The object is not a %s.", "Animator");
    return *animator;
}

const ScriptClass* TypeArgument(const ScriptObject* type)
{
    const ScriptClass* klass = type ? OrvanEngine::ClassFromTypeObject(type) : nullptr;
    if (!klass)
        OrvanEngine::RaiseNullException("%s", "(null)");
    return klass;
}

Ref<ScriptObject> Animator_GetBehaviour(const ScriptObject* self, const ScriptObject* type)
{
    const ScriptClass* klass = TypeArgument(type);
    std::vector<MonoBehaviour*> found;
    GetAnimatorBehaviours(AnimatorOf(self), klass, true, found);
    // Only the first match is handed back, and no match gives a null reference, not an exception.
    return found.empty() ? Ref<ScriptObject>() : Ref<ScriptObject>(static_cast<ScriptObject*>(found[0]->GetCachedScriptingObject()));
}

Ref<ScriptObject> Animator_GetBehaviours(const ScriptObject* self, const ScriptObject* type)
{
    const ScriptClass* klass = TypeArgument(type);
    std::vector<MonoBehaviour*> found;
    GetAnimatorBehaviours(AnimatorOf(self), klass, false, found);
    // The array is sized from the matches, so none gives an empty array, not null. Its element
    // class is the requested type, not the type of each match.
    Ref<OrvanEngine::ArrayBase> array = OrvanEngine::NewArray(klass, static_cast<int32_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
    {
        auto* instance = static_cast<ScriptObject*>(found[i]->GetCachedScriptingObject());
        if (!instance)
            OrvanEngine::RaiseNullException("%s", "(null)");
        array->SetObject(static_cast<int32_t>(i), instance);
    }
    return Ref<ScriptObject>(array.Get());
}

Ref<ScriptObject> Animator_get_runtimeAnimatorController(const ScriptObject* self)
{
    return GetScriptingObjectFor(AnimatorOf(self).GetRuntimeAnimatorController());
}

void Animator_set_runtimeAnimatorController(ScriptObject* self, const ScriptObject* controller)
{
    ::Animator& animator = AnimatorOf(self);
    // A null controller and a native object of another type both reach the animator as null, with
    // no exception.
    animator.SetRuntimeAnimatorController(controller ? dynamic_cast<::RuntimeAnimatorController*>(controller->GetCachedNative()) : nullptr);
}

Ref<ScriptObject> Animator_get_parameters(const ScriptObject* self)
{
    std::vector<AnimatorParameterRecord> records;
    GetAnimatorParameters(AnimatorOf(self), records);
    using Parameter = OrvanEngine::AnimatorControllerParameter;
    // Array and parameter objects are new on each call and filled from a local snapshot, so a
    // script that edits them changes only its own copy.
    Ref<OrvanEngine::Array<Ref<Parameter>>> array = OrvanEngine::New<OrvanEngine::Array<Ref<Parameter>>>(static_cast<int32_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
    {
        Ref<Parameter> p = OrvanEngine::New<Parameter>();
        p->m_Name = ScriptingStringNewLength(records[i].name.data(), records[i].name.size());
        p->m_Type = records[i].type;
        p->m_DefaultFloat = records[i].defaultFloat;
        p->m_DefaultInt = records[i].defaultInt;
        p->m_DefaultBool = records[i].defaultBool;
        (*array)[static_cast<int32_t>(i)] = p;
    }
    return Ref<ScriptObject>(array.Get());
}

// A script's graph: clip and mixer playables it connects, played on an animator.
void AnimationClipPlayable_Create(const ScriptObject* clip, OrvanEngine::Experimental::Director::AnimationClipPlayable* out)
{
    // Cleared first, so a return without a graph leaves the script a default handle rather than
    // whatever the memory held.
    out->handle = OrvanEngine::Experimental::Director::Playable{};
    if (!ScriptPlayableGraphInstalled())
        return;
    auto* node = new ::AnimationClipPlayable(false);
    // A missing clip, or an object that is not a clip, still makes a node, with a null clip.
    node->SetClip(clip ? dynamic_cast<::AnimationClip*>(clip->GetCachedNative()) : nullptr);
    out->handle = ScriptPlayableHandleOf(node);
}

void AnimationMixerPlayable_Create(int32_t inputCount, OrvanEngine::Experimental::Director::AnimationMixerPlayable* out)
{
    out->handle = OrvanEngine::Experimental::Director::Playable{};
    // Checked before the graph test, so a bad count raises even with no graph installed, and
    // before the node is allocated with that many inputs: 0 and 1024 pass, -1 and 1025 raise.
    if (inputCount < 0 || inputCount > 1024)
        OrvanEngine::RaiseArgumentException("%s", "The input count of a mixer must lie between 0 and 1024.");
    if (!ScriptPlayableGraphInstalled())
        return;
    out->handle = ScriptPlayableHandleOf(new ::AnimationMixerPlayable(inputCount));
}

void AnimationLayerMixerPlayable_Create(int32_t inputCount, OrvanEngine::Experimental::Director::AnimationLayerMixerPlayable* out)
{
    out->handle = OrvanEngine::Experimental::Director::Playable{};
    if (inputCount < 0 || inputCount > 1024)
        OrvanEngine::RaiseArgumentException("%s", "The input count of a mixer must lie between 0 and 1024.");
    if (!ScriptPlayableGraphInstalled())
        return;
    out->handle = ScriptPlayableHandleOf(new ::AnimationLayerMixerPlayable(inputCount));
}

::AnimationLayerMixerPlayable* LayerMixerArgument(const OrvanEngine::Experimental::Director::Playable* handle)
{
    // A null pointer, a handle that resolves to no playable and a playable of another kind all end
    // as null here, so one exception covers the three.
    auto* mixer = handle ? dynamic_cast<::AnimationLayerMixerPlayable*>(ScriptPlayableArgument(*handle)) : nullptr;
    if (!mixer)
        OrvanEngine::RaiseNullException("%s", "The layer mixer is not valid.");
    return mixer;
}

// A layer index is a port: one past the ports is refused, so a script cannot size the records.
void AnimationLayerMixerPlayable_SetLayerAdditive(const OrvanEngine::Experimental::Director::Playable* handle, uint32_t layer, bool additive)
{
    ::AnimationLayerMixerPlayable* mixer = LayerMixerArgument(handle);
    // With 3 inputs, layers 0 to 2 pass and 3 raises; with none, every layer raises. As layer is
    // unsigned, -1 converted to it is 4294967295 and is refused by the same test.
    if (layer >= static_cast<uint32_t>(mixer->GetInputCount()))
        OrvanEngine::RaiseOutOfRangeException("%s", "layerIndex must be less than the input count.");
    mixer->SetLayerAdditive(layer, additive);
}

bool AnimationLayerMixerPlayable_IsLayerAdditive(const OrvanEngine::Experimental::Director::Playable* handle, uint32_t layer)
{
    ::AnimationLayerMixerPlayable* mixer = LayerMixerArgument(handle);
    if (layer >= static_cast<uint32_t>(mixer->GetInputCount()))
        OrvanEngine::RaiseOutOfRangeException("%s", "layerIndex must be less than the input count.");
    return mixer->IsLayerAdditive(layer);
}

void AnimationPosePlayable_Create(OrvanEngine::Experimental::Director::AnimationPosePlayable* out)
{
    out->handle = OrvanEngine::Experimental::Director::Playable{};
    if (ScriptPlayableGraphInstalled())
        out->handle = ScriptPlayableHandleOf(new ::AnimationPosePlayable);
}

::AnimationPosePlayable* PoseArgument(const OrvanEngine::Experimental::Director::Playable* handle)
{
    auto* pose = handle ? dynamic_cast<::AnimationPosePlayable*>(ScriptPlayableArgument(*handle)) : nullptr;
    if (!pose)
        OrvanEngine::RaiseNullException("%s", "The pose playable is not valid.");
    return pose;
}

void AnimationPosePlayable_CapturePose(const OrvanEngine::Experimental::Director::Playable* handle) { PoseArgument(handle)->RequestCapture(); }
bool AnimationPosePlayable_HasPose(const OrvanEngine::Experimental::Director::Playable* handle) { return PoseArgument(handle)->HasPose(); }

void Animator_InternalPlayGraph(ScriptObject* self, const OrvanEngine::Experimental::Director::Playable* graph)
{
    ::Animator& animator = AnimatorOf(self);
    animator.PlayGraph(ScriptPlayableArgument(*graph));
}

// With orBase, the parameter may also be declared as a parent of klass, since an object reference
// suits a base type. Structs are passed by address and read in place, so theirs must match
// exactly. A type or class missing on either side gives false.
bool IsClassParameter(ScriptType type, const ScriptClass* klass, bool orBase)
{
    const ScriptClass* declared = type ? type->GetClass() : nullptr;
    return declared && klass && (declared == klass || (orBase && OrvanEngine::ScriptClassHasParent(klass, declared)));
}

// The parameters a message's method may declare: (animator, state, layer) or
// (animator, machine hash), each with the controller playable after them or not.
bool AcceptsMessage(const OrvanEngine::ScriptMethod& method, bool stateMessage, bool& withPlayable)
{
    // The count of parameters before the optional playable: a state message takes 3 or 4 in all, a
    // machine message 2 or 3.
    const size_t base = stateMessage ? 3 : 2;
    const size_t n = method.params.size();
    if (n != base && n != base + 1)
        return false;
    // Set before the types are checked, so the value means something only when the result is true.
    withPlayable = n == base + 1;
    const auto& p = method.params;
    if (!IsClassParameter(p[0], OrvanEngine::ScriptClassOf<OrvanEngine::Animator>(), true))
        return false;
    if (stateMessage && !IsClassParameter(p[1], OrvanEngine::ScriptClassOf<OrvanEngine::AnimatorStateInfo>(), false))
        return false;
    // The integer is the last fixed parameter: p[2], the layer, in a state message, or p[1], the
    // hash, in a machine message. It must be a 32-bit integer by value, as the caller passes a
    // plain int32_t.
    const ScriptType index = p[base - 1];
    if (!index || index->code != OrvanEngine::kScriptTypeI4 || index->byRef)
        return false;
    return !withPlayable || IsClassParameter(p[base], OrvanEngine::ScriptClassOf<OrvanEngine::Experimental::Director::AnimatorControllerPlayable>(), false);
}
} // namespace animatorscript
} // namespace

// Tells three outcomes apart: no suitable method, or a missing animator or state, gives
// kBehaviourHasNoMethod before anything is invoked; a script exception is logged and gives
// kBehaviourThrew; otherwise the result is kBehaviourInvoked.
BehaviourInvokeResult InvokeStateMachineBehaviour(const StateMachineBehaviourCall& call)
{
    using namespace animatorscript;
    auto* instance = call.behaviour ? static_cast<ScriptObject*>(call.behaviour->GetCachedScriptingObject()) : nullptr;
    const OrvanEngine::ScriptMethod* method = instance ? FindMessageMethod(instance->GetScriptClass(), call.method) : nullptr;
    // A method of the base class is none: it does nothing.
    const ScriptClass* base = OrvanEngine::ScriptClassOf<OrvanEngine::StateMachineBehaviour>();
    // The test below runs left to right: the null check on method has to come before its members
    // are read and before AcceptsMessage, which sets withPlayable.
    bool withPlayable = false;
    // A method of other parameters is never called: the arguments would not be what it reads.
    if (!method || method->klass == base || method->isStatic || !AcceptsMessage(*method, call.stateMessage, withPlayable) || !call.animator ||
        (call.stateMessage && !call.state))
        return kBehaviourHasNoMethod;
    // Held in a local through the call, since args keeps only the raw pointer.
    Ref<ScriptObject> animator = GetScriptingObjectFor(call.animator);
    // A copy, so a script method that writes to its parameter cannot change the caller's state. A
    // machine message leaves it out of args.
    OrvanEngine::AnimatorStateInfo info = call.state ? *call.state : OrvanEngine::AnimatorStateInfo{};
    int32_t index = call.stateMessage ? call.layer : call.stateMachinePathHash;
    OrvanEngine::Experimental::Director::AnimatorControllerPlayable playable;
    playable.handle = ScriptPlayableHandleOf(call.playable);
    // An object goes in as its own pointer, a value as the address of a local. A state message
    // with the playable gives {animator, &info, &index, &playable}; a machine message without it
    // gives {animator, &index} and two nulls. The order must stay that of AcceptsMessage, since
    // the method reads the slots by position.
    void* args[4] = {animator.Get(), nullptr, nullptr, nullptr};
    size_t n = 1;
    if (call.stateMessage)
        args[n++] = &info;
    args[n++] = &index;
    if (withPlayable)
        args[n++] = &playable;
    // Read before the call, so logging does not have to touch the behaviour after script code,
    // which may have destroyed it, has run.
    const InstanceID behaviourID = call.behaviour->GetInstanceID();
    Ref<OrvanEngine::ExceptionObject> exception;
    OrvanEngine::InvokeScriptMethod(method, instance, args, &exception, false);
    if (!exception.IsNullReference())
    {
        LogScriptException(exception.Get(), behaviourID);
        return kBehaviourThrew;
    }
    return kBehaviourInvoked;
}

void RegisterAnimatorScriptBindings()
{
    using namespace animatorscript;
    using OrvanEngine::RegisterInternalCall;
    // Each name must match the script side's declaration exactly, and each function its signature:
    // the animator's functions receive the script object first, while the playables' functions
    // receive a pointer to the handle or to the struct to fill.
    RegisterInternalCall("OrvanEngine.Animator::GetBehaviour", &Animator_GetBehaviour);
    RegisterInternalCall("OrvanEngine.Animator::GetBehaviours", &Animator_GetBehaviours);
    RegisterInternalCall("OrvanEngine.Animator::get_runtimeAnimatorController", &Animator_get_runtimeAnimatorController);
    RegisterInternalCall("OrvanEngine.Animator::set_runtimeAnimatorController", &Animator_set_runtimeAnimatorController);
    RegisterInternalCall("OrvanEngine.Animator::get_parameters", &Animator_get_parameters);
    RegisterInternalCall("OrvanEngine.Animator::InternalPlayGraph", &Animator_InternalPlayGraph);
    RegisterInternalCall("OrvanEngine.Experimental.Director.AnimationClipPlayable::InternalCreate", &AnimationClipPlayable_Create);
    RegisterInternalCall("OrvanEngine.Experimental.Director.AnimationMixerPlayable::InternalCreate", &AnimationMixerPlayable_Create);
    RegisterInternalCall("OrvanEngine.Experimental.Director.AnimationLayerMixerPlayable::InternalCreate", &AnimationLayerMixerPlayable_Create);
    RegisterInternalCall("OrvanEngine.Experimental.Director.AnimationLayerMixerPlayable::SetLayerAdditiveInternal", &AnimationLayerMixerPlayable_SetLayerAdditive);
    RegisterInternalCall("OrvanEngine.Experimental.Director.AnimationLayerMixerPlayable::IsLayerAdditiveInternal", &AnimationLayerMixerPlayable_IsLayerAdditive);
    RegisterInternalCall("OrvanEngine.Experimental.Director.AnimationPosePlayable::InternalCreate", &AnimationPosePlayable_Create);
    RegisterInternalCall("OrvanEngine.Experimental.Director.AnimationPosePlayable::CapturePoseInternal", &AnimationPosePlayable_CapturePose);
    RegisterInternalCall("OrvanEngine.Experimental.Director.AnimationPosePlayable::HasPoseInternal", &AnimationPosePlayable_HasPose);
}
