/*
 * Carries out script calls on playables by turning a {node pointer, version} handle into a native
 * playable and passing the work to the installed graph's function table. Nearly every call first
 * resolves its handle through Playable_Checked or Playable_CheckedArgument, which raise a script
 * exception for a stale handle and give null while no graph is installed. Calls that edit the
 * graph then ask Playable_Refused about the playable's permission bits. Results travel back
 * through Playable_HandleOf. SetPlayableGraphServices has to install a table before any of this
 * reaches a real playable.
 */
#include "Runtime/Scripting/Bindings/PlayableBindings.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "ScriptApi/DirectorPlayables.h"

using OrvanEngine::RegisterInternalCall;
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;
using ScriptPlayable = OrvanEngine::Experimental::Director::Playable;
using OrvanEngine::Experimental::Director::PlayState;

namespace
{
// Null while no graph is installed. The checking functions return null in that state, so a caller
// holding a non-null playable may use the table without testing it again.
const PlayableGraphServices* s_PlayableGraph = nullptr;

// The handle keeps the node's address as an integer. Nothing is verified here, so callers must
// test for null and compare versions before they use node->playable.
PlayableHandleNode* Playable_NodeOf(const ScriptPlayable& handle)
{
    return reinterpret_cast<PlayableHandleNode*>(handle.m_Ptr);
}

// Answers without raising. It reads the node even when the playable is gone, which works only
// because nodes outlive their playables. A handle holding version 10 on a node that has moved to
// 11 gives false.
bool Playable_IsValidHandle(const ScriptPlayable& handle)
{
    const PlayableHandleNode* node = Playable_NodeOf(handle);
    return node && node->version == handle.m_Version;
}

// The handle a call is made on; the playable behind it, or null when there is
// no graph to have made one.
Playable* Playable_Checked(const ScriptPlayable* handle)
{
    // Version 0 marks a handle that was never filled in. It is tested before the pointer, since a
    // zeroed handle has a null pointer too and would otherwise get the message meant for the null
    // handle.
    if (handle->m_Version == 0)
        OrvanEngine::RaiseInvalidOperationException("%s", "This playable is invalid. To create a valid playable, please use the Create method for your playable type");
    PlayableHandleNode* node = Playable_NodeOf(*handle);
    // The null handle carries version 10, so it passes the test above and is recognised by its
    // pointer.
    if (!node)
        OrvanEngine::RaiseNullException("%s", "This playable is null. Call IsValid() on playables to verify that they are valid before calling methods on them.");
    if (node->version != handle->m_Version)
        OrvanEngine::RaiseInvalidOperationException("%s", "This playable is invalid. It may have been deleted.");
    // A node can still match after the graph is uninstalled. Returning null then makes the caller
    // fall back to its default result instead of calling through a missing table.
    return s_PlayableGraph ? node->playable : nullptr;
}

// A handle passed as an argument; a null one is accepted (none).
Playable* Playable_CheckedArgument(const ScriptPlayable* handle)
{
    // Same order of tests as Playable_Checked, but an unfilled handle raises an argument
    // exception, as the fault lies with a parameter and not with the object called on.
    if (handle->m_Version == 0)
        OrvanEngine::RaiseArgumentException("%s", "The playable passed as an argument is invalid. To create a valid playable, please use the appropriate Create method");
    PlayableHandleNode* node = Playable_NodeOf(*handle);
    if (!node)
        return nullptr;
    if (node->version != handle->m_Version)
        OrvanEngine::RaiseInvalidOperationException("%s", "The playable passed as an argument is invalid. It may have been deleted.");
    return s_PlayableGraph ? node->playable : nullptr;
}

// Builds the handle script code receives. The version is copied and not advanced, so all handles
// to one playable are equal and go stale together. Without a playable or a graph the result keeps
// version 10, which tells it apart from a never-filled handle.
ScriptPlayable Playable_HandleOf(Playable* p)
{
    ScriptPlayable handle;
    handle.m_Version = 10;
    if (p && s_PlayableGraph)
    {
        PlayableHandleNode& node = s_PlayableGraph->handleNode(*p);
        // Set again on each call, so the node points at this playable before a handle to it
        // leaves.
        node.playable = p;
        handle.m_Ptr = reinterpret_cast<intptr_t>(&node);
        handle.m_Version = node.version;
    }
    return handle;
}

// The bits are prohibitions: a set bit refuses. Permissions of 5 (1 + 4) block input changes and
// destruction but still allow weights. A refusal is reported with ErrorString and not raised, so
// the caller has to return by itself. Needs an installed graph, which a playable from
// Playable_Checked guarantees.
bool Playable_Refused(Playable& p, uint32_t permission, const char* message)
{
    if (!(s_PlayableGraph->permissions(p) & permission))
        return false;
    ErrorString(message);
    return true;
}

// Lets scripts test a handle without risking the exceptions the other calls raise.
bool Playable_IsValidInternal(const ScriptPlayable* handle) { return Playable_IsValidHandle(*handle); }

PlayState Playable_GetPlayState(const ScriptPlayable* handle)
{
    Playable* p = Playable_Checked(handle);
    // Without a graph the state is the enum value 0.
    return PlayState(p ? s_PlayableGraph->getPlayState(*p) : 0);
}
void Playable_SetPlayState(const ScriptPlayable* handle, PlayState state)
{
    if (Playable* p = Playable_Checked(handle))
        s_PlayableGraph->setPlayState(*p, int32_t(state));
}
double Playable_GetTime(const ScriptPlayable* handle)
{
    Playable* p = Playable_Checked(handle);
    return p ? s_PlayableGraph->getTime(*p) : 0.0;
}
void Playable_SetTime(const ScriptPlayable* handle, double time)
{
    if (Playable* p = Playable_Checked(handle))
        s_PlayableGraph->setTime(*p, time);
}
double Playable_GetDuration(const ScriptPlayable* handle)
{
    Playable* p = Playable_Checked(handle);
    return p ? s_PlayableGraph->getDuration(*p) : 0.0;
}
void Playable_SetDuration(const ScriptPlayable* handle, double duration)
{
    if (Playable* p = Playable_Checked(handle))
        s_PlayableGraph->setDuration(*p, duration);
}
int32_t Playable_GetInputCount(const ScriptPlayable* handle)
{
    Playable* p = Playable_Checked(handle);
    return p ? s_PlayableGraph->inputCount(*p) : 0;
}
int32_t Playable_GetOutputCount(const ScriptPlayable* handle)
{
    Playable* p = Playable_Checked(handle);
    return p ? s_PlayableGraph->outputCount(*p) : 0;
}
void Playable_GetInput(const ScriptPlayable* handle, int32_t port, ScriptPlayable* out)
{
    // A port outside the range and an empty port both give the null handle, so scripts can't tell
    // them apart. With two inputs, ports 0 and 1 are looked up, while -1 and 2 are not.
    Playable* p = Playable_Checked(handle);
    *out = Playable_HandleOf(p && port >= 0 && port < s_PlayableGraph->inputCount(*p) ? s_PlayableGraph->input(*p, port) : nullptr);
}
void Playable_GetOutput(const ScriptPlayable* handle, int32_t port, ScriptPlayable* out)
{
    Playable* p = Playable_Checked(handle);
    *out = Playable_HandleOf(p && port >= 0 && port < s_PlayableGraph->outputCount(*p) ? s_PlayableGraph->output(*p, port) : nullptr);
}
void Playable_SetInputWeight(const ScriptPlayable* handle, int32_t port, float weight)
{
    Playable* p = Playable_Checked(handle);
    // Permission comes first, so a locked playable reports the error even when the port or weight
    // would be ignored anyway.
    if (!p || Playable_Refused(*p, kPlayableCannotSetWeights, "Cannot change weights on playables where canSetWeights is false."))
        return;
    // Negative weights, NaN (which fails the comparison) and ports out of range are dropped
    // silently. There is no upper limit on the weight.
    if (weight >= 0.0f && port >= 0 && port < s_PlayableGraph->inputCount(*p))
        s_PlayableGraph->setInputWeight(*p, port, weight);
}
float Playable_GetInputWeight(const ScriptPlayable* handle, int32_t port)
{
    Playable* p = Playable_Checked(handle);
    return p && port >= 0 && port < s_PlayableGraph->inputCount(*p) ? s_PlayableGraph->getInputWeight(*p, port) : 0.0f;
}

void Playable_CreateGenericMixer(OrvanEngine::Experimental::Director::GenericMixerPlayable* out)
{
    // Without a graph the script gets a null handle here and no exception; the error appears when
    // it first uses the mixer.
    out->handle = Playable_HandleOf(s_PlayableGraph ? s_PlayableGraph->createGenericMixer() : nullptr);
}

// Gets the handle as two loose values, so it repeats the checks itself. A stale version answers
// null, while a missing node, playable or graph raises.
Ref<ScriptObject> Playable_CastTo(const ScriptObject* type, intptr_t nodePointer, int32_t version)
{
    auto* node = reinterpret_cast<PlayableHandleNode*>(nodePointer);
    if (!node)
        OrvanEngine::RaiseNullException("%s", "(null)");
    if (node->version != version)
        return nullptr;
    if (!node->playable || !s_PlayableGraph)
        OrvanEngine::RaiseNullException("%s", "(null)");
    // A type object with no class behind it counts as a failed cast, and the test also keeps null
    // from reaching isOfScriptClass.
    const OrvanEngine::ScriptClass* klass = OrvanEngine::ClassFromTypeObject(type);
    if (!klass || !s_PlayableGraph->isOfScriptClass(*node->playable, klass))
        OrvanEngine::RaiseInvalidCastException("%s", "Invalid cast between unrelated Playable types");
    // For a value type this is a boxed instance, whose leading fields are then overwritten with
    // the handle. The size test keeps that write inside the box.
    Ref<ScriptObject> instance(ScriptingObjectNew(klass));
    // Playable value types begin with the handle's two fields.
    if (instance && klass->IsValueType() && klass->valueSize >= sizeof(ScriptPlayable))
        if (auto* fields = static_cast<ScriptPlayable*>(OrvanEngine::Unbox(instance.Get())))
            *fields = Playable_HandleOf(node->playable);
    return instance;
}

void Playable_Destroy(const ScriptPlayable* handle)
{
    Playable* p = Playable_Checked(handle);
    if (!p || Playable_Refused(*p, kPlayableCannotBeDestroyed, "Cannot destroy playables where canDestroy is false."))
        return;
    // The node is taken from the handle and stays usable after destroy, whereas p must not be
    // touched once destroy has run.
    PlayableHandleNode* node = Playable_NodeOf(*handle);
    s_PlayableGraph->destroy(*p);
    // Going from 10 to 11 makes each copy of the old handle fail its version check. node->playable
    // is not cleared, so that check is what keeps the destroyed playable out of reach.
    ++node->version;
}

bool Playable_Connect(const ScriptPlayable* source, const ScriptPlayable* target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    // The source may be the null handle, the target may not. The source is checked first, so its
    // exception wins when both are bad. Only the target's permission matters, because it is the
    // target's inputs that change.
    Playable* from = Playable_CheckedArgument(source);
    Playable* to = Playable_Checked(target);
    if (!to || Playable_Refused(*to, kPlayableCannotChangeInputs, "Cannot change inputs on playables where canChangeInputs is false."))
        return false;
    return s_PlayableGraph->connect(from, *to, sourceOutputPort, targetInputPort);
}

void Playable_Disconnect(const ScriptPlayable* handle, int32_t port)
{
    Playable* p = Playable_Checked(handle);
    if (!p || Playable_Refused(*p, kPlayableCannotChangeInputs, "Cannot change inputs on playables where canChangeInputs is false."))
        return;
    s_PlayableGraph->disconnectInput(*p, port);
}
} // namespace

// Keeps the pointer and copies nothing, so the table must stay alive until another one or null is
// set.
void SetPlayableGraphServices(const PlayableGraphServices* services)
{
    s_PlayableGraph = services;
}

void RegisterPlayableBindings()
{
// Adjacent string literals are joined at compile time, so the argument must be a literal and not a
// variable.
#define PLAYABLE_CALL(name) "OrvanEngine.Experimental.Director.Playable::" name
#define PLAYABLES_CALL(name) "OrvanEngine.Experimental.Director.Playables::" name
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_IsValidInternal"), &Playable_IsValidInternal);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetPlayStateInternal"), &Playable_GetPlayState);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_SetPlayStateInternal"), &Playable_SetPlayState);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetTimeInternal"), &Playable_GetTime);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_SetTimeInternal"), &Playable_SetTime);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetDurationInternal"), &Playable_GetDuration);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_SetDurationInternal"), &Playable_SetDuration);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetInputCountInternal"), &Playable_GetInputCount);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetOutputCountInternal"), &Playable_GetOutputCount);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetInputInternal"), &Playable_GetInput);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetOutputInternal"), &Playable_GetOutput);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_SetInputWeightFromIndexInternal"), &Playable_SetInputWeight);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetInputWeightInternal"), &Playable_GetInputWeight);
    RegisterInternalCall("OrvanEngine.Experimental.Director.GenericMixerPlayable::InternalCreate", &Playable_CreateGenericMixer);
    RegisterInternalCall(PLAYABLES_CALL("CastToInternal"), &Playable_CastTo);
    RegisterInternalCall(PLAYABLES_CALL("INTERNAL_CALL_InternalDestroy"), &Playable_Destroy);
    RegisterInternalCall(PLAYABLES_CALL("INTERNAL_CALL_ConnectInternal"), &Playable_Connect);
    RegisterInternalCall(PLAYABLES_CALL("INTERNAL_CALL_DisconnectInternal"), &Playable_Disconnect);
#undef PLAYABLE_CALL
#undef PLAYABLES_CALL
}

ScriptPlayable ScriptPlayableHandleOf(Playable* playable) { return Playable_HandleOf(playable); }

bool ScriptPlayableGraphInstalled() { return s_PlayableGraph != nullptr; }

// Gives other native code the same checks and exceptions as the calls above.
Playable* ScriptPlayableArgument(const ScriptPlayable& handle) { return Playable_CheckedArgument(&handle); }
