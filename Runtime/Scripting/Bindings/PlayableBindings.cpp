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
const PlayableGraphServices* s_Graph = nullptr;

PlayableHandleNode* NodeOf(const ScriptPlayable& handle)
{
    return reinterpret_cast<PlayableHandleNode*>(handle.m_Ptr);
}

bool IsValidHandle(const ScriptPlayable& handle)
{
    const PlayableHandleNode* node = NodeOf(handle);
    return node && node->version == handle.m_Version;
}

// The handle a call is made on; the playable behind it, or null when there is
// no graph to have made one.
Playable* Checked(const ScriptPlayable* handle)
{
    if (handle->m_Version == 0)
        OrvanEngine::RaiseInvalidOperationException("%s", "This playable is invalid. To create a valid playable, please use the Create method for your playable type");
    PlayableHandleNode* node = NodeOf(*handle);
    if (!node)
        OrvanEngine::RaiseNullException("%s", "This playable is null. Call IsValid() on playables to verify that they are valid before calling methods on them.");
    if (node->version != handle->m_Version)
        OrvanEngine::RaiseInvalidOperationException("%s", "This playable is invalid. It may have been deleted.");
    return s_Graph ? node->playable : nullptr;
}

// A handle passed as an argument; a null one is accepted (none).
Playable* CheckedArgument(const ScriptPlayable* handle)
{
    if (handle->m_Version == 0)
        OrvanEngine::RaiseArgumentException("%s", "The playable passed as an argument is invalid. To create a valid playable, please use the appropriate Create method");
    PlayableHandleNode* node = NodeOf(*handle);
    if (!node)
        return nullptr;
    if (node->version != handle->m_Version)
        OrvanEngine::RaiseInvalidOperationException("%s", "The playable passed as an argument is invalid. It may have been deleted.");
    return s_Graph ? node->playable : nullptr;
}

ScriptPlayable HandleOf(Playable* p)
{
    ScriptPlayable handle;
    handle.m_Version = 10;
    if (p && s_Graph)
    {
        PlayableHandleNode& node = s_Graph->handleNode(*p);
        node.playable = p;
        handle.m_Ptr = reinterpret_cast<intptr_t>(&node);
        handle.m_Version = node.version;
    }
    return handle;
}

bool Refused(Playable& p, uint32_t permission, const char* message)
{
    if (!(s_Graph->permissions(p) & permission))
        return false;
    ErrorString(message);
    return true;
}

bool IsValidInternal(const ScriptPlayable* handle) { return IsValidHandle(*handle); }

PlayState GetPlayState(const ScriptPlayable* handle)
{
    Playable* p = Checked(handle);
    return PlayState(p ? s_Graph->getPlayState(*p) : 0);
}
void SetPlayState(const ScriptPlayable* handle, PlayState state)
{
    if (Playable* p = Checked(handle))
        s_Graph->setPlayState(*p, int32_t(state));
}
double GetTime(const ScriptPlayable* handle)
{
    Playable* p = Checked(handle);
    return p ? s_Graph->getTime(*p) : 0.0;
}
void SetTime(const ScriptPlayable* handle, double time)
{
    if (Playable* p = Checked(handle))
        s_Graph->setTime(*p, time);
}
double GetDuration(const ScriptPlayable* handle)
{
    Playable* p = Checked(handle);
    return p ? s_Graph->getDuration(*p) : 0.0;
}
void SetDuration(const ScriptPlayable* handle, double duration)
{
    if (Playable* p = Checked(handle))
        s_Graph->setDuration(*p, duration);
}
int32_t GetInputCount(const ScriptPlayable* handle)
{
    Playable* p = Checked(handle);
    return p ? s_Graph->inputCount(*p) : 0;
}
int32_t GetOutputCount(const ScriptPlayable* handle)
{
    Playable* p = Checked(handle);
    return p ? s_Graph->outputCount(*p) : 0;
}
void GetInput(const ScriptPlayable* handle, int32_t port, ScriptPlayable* out)
{
    Playable* p = Checked(handle);
    *out = HandleOf(p && port >= 0 && port < s_Graph->inputCount(*p) ? s_Graph->input(*p, port) : nullptr);
}
void GetOutput(const ScriptPlayable* handle, int32_t port, ScriptPlayable* out)
{
    Playable* p = Checked(handle);
    *out = HandleOf(p && port >= 0 && port < s_Graph->outputCount(*p) ? s_Graph->output(*p, port) : nullptr);
}
void SetInputWeight(const ScriptPlayable* handle, int32_t port, float weight)
{
    Playable* p = Checked(handle);
    if (!p || Refused(*p, kPlayableCannotSetWeights, "Cannot change weights on playables where canSetWeights is false."))
        return;
    if (weight >= 0.0f && port >= 0 && port < s_Graph->inputCount(*p))
        s_Graph->setInputWeight(*p, port, weight);
}
float GetInputWeight(const ScriptPlayable* handle, int32_t port)
{
    Playable* p = Checked(handle);
    return p && port >= 0 && port < s_Graph->inputCount(*p) ? s_Graph->getInputWeight(*p, port) : 0.0f;
}

void CreateGenericMixer(OrvanEngine::Experimental::Director::GenericMixerPlayable* out)
{
    out->handle = HandleOf(s_Graph ? s_Graph->createGenericMixer() : nullptr);
}

Ref<ScriptObject> CastTo(const ScriptObject* type, intptr_t nodePointer, int32_t version)
{
    auto* node = reinterpret_cast<PlayableHandleNode*>(nodePointer);
    if (!node)
        OrvanEngine::RaiseNullException("%s", "(null)");
    if (node->version != version)
        return nullptr;
    if (!node->playable || !s_Graph)
        OrvanEngine::RaiseNullException("%s", "(null)");
    const OrvanEngine::ScriptClass* klass = OrvanEngine::ClassFromTypeObject(type);
    if (!klass || !s_Graph->isOfScriptClass(*node->playable, klass))
        OrvanEngine::RaiseInvalidCastException("%s", "Invalid cast between unrelated Playable types");
    Ref<ScriptObject> instance(ScriptingObjectNew(klass));
    // Playable value types begin with the handle's two fields.
    if (instance && klass->IsValueType())
        if (auto* fields = static_cast<ScriptPlayable*>(OrvanEngine::Unbox(instance.Get())))
            *fields = HandleOf(node->playable);
    return instance;
}

void Destroy(const ScriptPlayable* handle)
{
    Playable* p = Checked(handle);
    if (!p || Refused(*p, kPlayableCannotBeDestroyed, "Cannot destroy playables where canDestroy is false."))
        return;
    PlayableHandleNode* node = NodeOf(*handle);
    s_Graph->destroy(*p);
    ++node->version;
}

bool Connect(const ScriptPlayable* source, const ScriptPlayable* target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    Playable* from = CheckedArgument(source);
    Playable* to = Checked(target);
    if (!to || Refused(*to, kPlayableCannotChangeInputs, "Cannot change inputs on playables where canChangeInputs is false."))
        return false;
    return s_Graph->connect(from, *to, sourceOutputPort, targetInputPort);
}

void Disconnect(const ScriptPlayable* handle, int32_t port)
{
    Playable* p = Checked(handle);
    if (!p || Refused(*p, kPlayableCannotChangeInputs, "Cannot change inputs on playables where canChangeInputs is false."))
        return;
    s_Graph->disconnectInput(*p, port);
}
} // namespace

void SetPlayableGraphServices(const PlayableGraphServices* services)
{
    s_Graph = services;
}

void RegisterPlayableBindings()
{
#define PLAYABLE_CALL(name) "OrvanEngine.Experimental.Director.Playable::" name
#define PLAYABLES_CALL(name) "OrvanEngine.Experimental.Director.Playables::" name
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_IsValidInternal"), &IsValidInternal);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetPlayStateInternal"), &GetPlayState);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_SetPlayStateInternal"), &SetPlayState);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetTimeInternal"), &GetTime);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_SetTimeInternal"), &SetTime);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetDurationInternal"), &GetDuration);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_SetDurationInternal"), &SetDuration);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetInputCountInternal"), &GetInputCount);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetOutputCountInternal"), &GetOutputCount);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetInputInternal"), &GetInput);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetOutputInternal"), &GetOutput);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_SetInputWeightFromIndexInternal"), &SetInputWeight);
    RegisterInternalCall(PLAYABLE_CALL("INTERNAL_CALL_GetInputWeightInternal"), &GetInputWeight);
    RegisterInternalCall("OrvanEngine.Experimental.Director.GenericMixerPlayable::InternalCreate", &CreateGenericMixer);
    RegisterInternalCall(PLAYABLES_CALL("CastToInternal"), &CastTo);
    RegisterInternalCall(PLAYABLES_CALL("INTERNAL_CALL_InternalDestroy"), &Destroy);
    RegisterInternalCall(PLAYABLES_CALL("INTERNAL_CALL_ConnectInternal"), &Connect);
    RegisterInternalCall(PLAYABLES_CALL("INTERNAL_CALL_DisconnectInternal"), &Disconnect);
#undef PLAYABLE_CALL
#undef PLAYABLES_CALL
}
