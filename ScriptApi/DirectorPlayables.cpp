#include "ScriptApi/DirectorPlayables.h"

#include <string>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace OrvanEngine::Experimental::Director
{
namespace
{
#define PLAYABLE_CALL(name) "OrvanEngine.Experimental.Director.Playable::" name
#define PLAYABLES_CALL(name) "OrvanEngine.Experimental.Director.Playables::" name
#define HANDLE "OrvanEngine.Experimental.Director.Playable&"
} // namespace

bool Playable::IsValid() const
{
    static InternalCall<bool(const Playable*)> ic{PLAYABLE_CALL("INTERNAL_CALL_IsValidInternal(" HANDLE ")")};
    const Playable copy = *this;
    return ic(&copy);
}

void Playable::Destroy() const
{
    static InternalCall<void(const Playable*)> ic{PLAYABLES_CALL("INTERNAL_CALL_InternalDestroy(" HANDLE ")")};
    const Playable copy = *this;
    ic(&copy);
}

bool Playable::Connect(Playable source, Playable target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    static InternalCall<bool(const Playable*, const Playable*, int32_t, int32_t)> ic{
        PLAYABLES_CALL("INTERNAL_CALL_ConnectInternal(" HANDLE "," HANDLE ",System.Int32,System.Int32)")};
    return ic(&source, &target, sourceOutputPort, targetInputPort);
}

void Playable::Disconnect(Playable target, int32_t inputPort)
{
    target.CheckInputBounds(inputPort);
    static InternalCall<void(const Playable*, int32_t)> ic{PLAYABLES_CALL("INTERNAL_CALL_DisconnectInternal(" HANDLE ",System.Int32)")};
    ic(&target, inputPort);
}

#define ORVAN_PLAYABLE_GETTER(Type, Name, Call)                                               \
    Type Playable::Name() const                                                               \
    {                                                                                         \
        static InternalCall<Type(const Playable*)> ic{PLAYABLE_CALL(Call "(" HANDLE ")")};    \
        const Playable copy = *this;                                                          \
        return ic(&copy);                                                                     \
    }
#define ORVAN_PLAYABLE_SETTER(Type, Name, Call, TypeName)                                                \
    void Playable::Name(Type value) const                                                                \
    {                                                                                                    \
        static InternalCall<void(const Playable*, Type)> ic{PLAYABLE_CALL(Call "(" HANDLE "," TypeName ")")}; \
        const Playable copy = *this;                                                                     \
        ic(&copy, value);                                                                                \
    }
ORVAN_PLAYABLE_GETTER(int32_t, GetInputCount, "INTERNAL_CALL_GetInputCountInternal")
ORVAN_PLAYABLE_GETTER(int32_t, GetOutputCount, "INTERNAL_CALL_GetOutputCountInternal")
ORVAN_PLAYABLE_GETTER(PlayState, GetPlayState, "INTERNAL_CALL_GetPlayStateInternal")
ORVAN_PLAYABLE_SETTER(PlayState, SetPlayState, "INTERNAL_CALL_SetPlayStateInternal", "OrvanEngine.Experimental.Director.PlayState")
ORVAN_PLAYABLE_GETTER(double, GetTime, "INTERNAL_CALL_GetTimeInternal")
ORVAN_PLAYABLE_SETTER(double, SetTime, "INTERNAL_CALL_SetTimeInternal", "System.Double")
ORVAN_PLAYABLE_GETTER(double, GetDuration, "INTERNAL_CALL_GetDurationInternal")
ORVAN_PLAYABLE_SETTER(double, SetDuration, "INTERNAL_CALL_SetDurationInternal", "System.Double")
#undef ORVAN_PLAYABLE_GETTER
#undef ORVAN_PLAYABLE_SETTER

Playable Playable::GetInput(int32_t inputPort) const
{
    static InternalCall<void(const Playable*, int32_t, Playable*)> ic{PLAYABLE_CALL("INTERNAL_CALL_GetInputInternal(" HANDLE ",System.Int32," HANDLE ")")};
    const Playable copy = *this;
    Playable input;
    ic(&copy, inputPort, &input);
    return input;
}

Playable Playable::GetOutput(int32_t outputPort) const
{
    static InternalCall<void(const Playable*, int32_t, Playable*)> ic{PLAYABLE_CALL("INTERNAL_CALL_GetOutputInternal(" HANDLE ",System.Int32," HANDLE ")")};
    const Playable copy = *this;
    Playable output;
    ic(&copy, outputPort, &output);
    return output;
}

Ref<Array<Playable>> Playable::GetInputs() const
{
    const int32_t count = GetInputCount();
    Ref<Array<Playable>> inputs = New<Array<Playable>>(count > 0 ? count : 0);
    for (int32_t port = 0; port < count; ++port)
        (*inputs)[port] = GetInput(port);
    return inputs;
}

bool Playable::SetInputWeight(int32_t inputIndex, float weight) const
{
    CheckInputBounds(inputIndex);
    static InternalCall<void(const Playable*, int32_t, float)> ic{
        PLAYABLE_CALL("INTERNAL_CALL_SetInputWeightFromIndexInternal(" HANDLE ",System.Int32,System.Single)")};
    const Playable copy = *this;
    ic(&copy, inputIndex, weight);
    return true;
}

float Playable::GetInputWeight(int32_t inputIndex) const
{
    static InternalCall<float(const Playable*, int32_t)> ic{PLAYABLE_CALL("INTERNAL_CALL_GetInputWeightInternal(" HANDLE ",System.Int32)")};
    const Playable copy = *this;
    return ic(&copy, inputIndex);
}

void Playable::CheckInputBounds(int32_t inputIndex, bool acceptAny) const
{
    if (inputIndex == -1 && acceptAny)
        return;
    if (inputIndex < 0)
        RaiseOutOfRangeException("%s", "Index must be greater than 0");
    const int32_t count = GetInputs()->Length();
    if (inputIndex >= count)
        RaiseOutOfRangeException("Index %d is greater than the number of items in the list (%d)", inputIndex, count);
}

bool Playable::Equals(const ScriptObject* other) const
{
    if (!other || other->GetScriptClass() != ScriptClassOf<Playable>())
        return false;
    const Playable* p = static_cast<const Playable*>(Unbox(const_cast<ScriptObject*>(other)));
    return p && p->GetHashCode() == GetHashCode();
}

GenericMixerPlayable GenericMixerPlayable::Create()
{
    static InternalCall<void(GenericMixerPlayable*)> ic{
        "OrvanEngine.Experimental.Director.GenericMixerPlayable::InternalCreate(OrvanEngine.Experimental.Director.GenericMixerPlayable&)"};
    GenericMixerPlayable mixer;
    ic(&mixer);
    return mixer;
}

void RegisterDirectorClasses(ScriptImageBuilder& img)
{
    constexpr const char* ns = "OrvanEngine.Experimental.Director";
    img.ValueType<PlayState>(ns, "PlayState");
    img.ValueType<Playable>(ns, "Playable")
        .Field("m_Ptr", &Playable::m_Ptr, kScriptFieldPrivate)
        .Field("m_Version", &Playable::m_Version, kScriptFieldPrivate);
    img.ValueType<GenericMixerPlayable>(ns, "GenericMixerPlayable").Field("handle", &GenericMixerPlayable::handle, kScriptFieldPrivate);
}
} // namespace OrvanEngine::Experimental::Director
