/*
 * Carries out the operations on playable handles by passing each handle's address to an engine
 * call chosen by its full script signature. Playable holds the basic operations, and the typed
 * wrappers create a node and keep its handle. PlayableInputs builds input editing out of Connect,
 * Disconnect and the weight setter, so wrappers and script-defined playables follow the same
 * rules. A CustomAnimationPlayable takes its handle from a per-thread slot that must be filled
 * before its constructor runs. RegisterDirectorClasses describes these types and their fields to
 * the script runtime.
 */
#include "ScriptApi/DirectorPlayables.h"

#include <string>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Animation.h"

namespace OrvanEngine::Experimental::Director
{
namespace
{
// These macros rely on the compiler joining adjacent string literals, so their arguments must be
// literals, not variables. The surrounding namespace does not limit them; they stay defined to the
// end of the file.
#define PLAYABLE_CALL(name) "OrvanEngine.Experimental.Director.Playable::" name
#define PLAYABLES_CALL(name) "OrvanEngine.Experimental.Director.Playables::" name
#define HANDLE "OrvanEngine.Experimental.Director.Playable&"
} // namespace

bool Playable::IsValid() const
{
    // The call object is made on the first use and kept, so later calls reuse it.
    static InternalCall<bool(const Playable*)> ic{PLAYABLE_CALL("INTERNAL_CALL_IsValidInternal(" HANDLE ")")};
    // The engine gets the address of a local copy, so the handle this method was called on is
    // never exposed to it.
    const Playable copy = *this;
    return ic(&copy);
}

void Playable::Destroy() const
{
    static InternalCall<void(const Playable*)> ic{PLAYABLES_CALL("INTERNAL_CALL_InternalDestroy(" HANDLE ")")};
    const Playable copy = *this;
    ic(&copy);
}

// Both handles arrive by value, so their addresses already point at copies and no further one is
// made. The result tells whether the engine accepted the link; a refusal does not raise here.
bool Playable::Connect(Playable source, Playable target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    static InternalCall<bool(const Playable*, const Playable*, int32_t, int32_t)> ic{
        PLAYABLES_CALL("INTERNAL_CALL_ConnectInternal(" HANDLE "," HANDLE ",System.Int32,System.Int32)")};
    return ic(&source, &target, sourceOutputPort, targetInputPort);
}

void Playable::Disconnect(Playable target, int32_t inputPort)
{
    // Raises for a port outside the inputs before the engine is asked. Port -1 is refused as well,
    // since acceptAny is left false.
    target.CheckInputBounds(inputPort);
    static InternalCall<void(const Playable*, int32_t)> ic{PLAYABLES_CALL("INTERNAL_CALL_DisconnectInternal(" HANDLE ",System.Int32)")};
    ic(&target, inputPort);
}

// Each expansion defines one method with its own static call object. Type is both the method's
// result and the call's result, so it must match what the named call returns.
#define ORVAN_PLAYABLE_GETTER(Type, Name, Call)                                               \
    Type Playable::Name() const                                                               \
    {                                                                                         \
        static InternalCall<Type(const Playable*)> ic{PLAYABLE_CALL(Call "(" HANDLE ")")};    \
        const Playable copy = *this;                                                          \
        return ic(&copy);                                                                     \
    }
// Type gives the C++ parameter and TypeName the same parameter in the signature text, so the two
// must be changed together: double goes with System.Double.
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
    // Starts as the zero handle and is filled through the last argument, as the call itself
    // returns nothing. The port is not checked on this side.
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
    // A count below zero gives an empty array instead of a negative length, and the loop then does
    // not run.
    Ref<Array<Playable>> inputs = New<Array<Playable>>(count > 0 ? count : 0);
    for (int32_t port = 0; port < count; ++port)
        (*inputs)[port] = GetInput(port);
    return inputs;
}

bool Playable::SetInputWeight(int32_t inputIndex, float weight) const
{
    // Without this check the index would reach the engine unchecked, as it does in GetInputWeight.
    CheckInputBounds(inputIndex);
    static InternalCall<void(const Playable*, int32_t, float)> ic{
        PLAYABLE_CALL("INTERNAL_CALL_SetInputWeightFromIndexInternal(" HANDLE ",System.Int32,System.Single)")};
    const Playable copy = *this;
    ic(&copy, inputIndex, weight);
    // Reached only when the index was valid, so the result is never false; a bad index raises
    // instead.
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
    // Only a caller that passes acceptAny may use -1 for "any port"; otherwise -1 falls through to
    // the negative index error.
    if (inputIndex == -1 && acceptAny)
        return;
    if (inputIndex < 0)
        RaiseOutOfRangeException("%s", "Index must be greater than 0");
    // The length is GetInputCount with negative values raised to 0. With two inputs, indices 0 and
    // 1 pass and 2 raises; with none, every index raises.
    const int32_t count = GetInputs()->Length();
    if (inputIndex >= count)
        RaiseOutOfRangeException("Index %d is greater than the number of items in the list (%d)", inputIndex, count);
}

bool Playable::Equals(const ScriptObject* other) const
{
    // The class must match exactly before unboxing, because the cast below reads the boxed data as
    // a Playable.
    if (!other || other->GetScriptClass() != ScriptClassOf<Playable>())
        return false;
    const Playable* p = static_cast<const Playable*>(Unbox(const_cast<ScriptObject*>(other)));
    // Both parts have to agree: the same m_Ptr with versions 3 and 4 names two different handles.
    return p && p->m_Ptr == m_Ptr && p->m_Version == m_Version;
}

GenericMixerPlayable GenericMixerPlayable::Create()
{
    static InternalCall<void(GenericMixerPlayable*)> ic{
        "OrvanEngine.Experimental.Director.GenericMixerPlayable::InternalCreate(OrvanEngine.Experimental.Director.GenericMixerPlayable&)"};
    // The engine fills this record through the pointer; until then it holds the zero handle from
    // the member defaults.
    GenericMixerPlayable mixer;
    ic(&mixer);
    return mixer;
}

AnimationClipPlayable AnimationClipPlayable::Create(const Ref<AnimationClip>& clip)
{
    static InternalCall<void(const ScriptObject*, AnimationClipPlayable*)> ic{
        "OrvanEngine.Experimental.Director.AnimationClipPlayable::InternalCreate(OrvanEngine.AnimationClip,OrvanEngine.Experimental.Director.AnimationClipPlayable&)"};
    AnimationClipPlayable playable;
    // Only the raw object pointer is passed, so an empty clip reference reaches the engine as
    // null.
    ic(clip.Get(), &playable);
    return playable;
}

AnimationMixerPlayable AnimationMixerPlayable::Create(int32_t inputCount)
{
    static InternalCall<void(int32_t, AnimationMixerPlayable*)> ic{
        "OrvanEngine.Experimental.Director.AnimationMixerPlayable::InternalCreate(System.Int32,OrvanEngine.Experimental.Director.AnimationMixerPlayable&)"};
    AnimationMixerPlayable mixer;
    // inputCount is handed over as given, with no range check on this side.
    ic(inputCount, &mixer);
    return mixer;
}

AnimationLayerMixerPlayable AnimationLayerMixerPlayable::Create(int32_t inputCount)
{
    static InternalCall<void(int32_t, AnimationLayerMixerPlayable*)> ic{
        "OrvanEngine.Experimental.Director.AnimationLayerMixerPlayable::InternalCreate(System.Int32,OrvanEngine.Experimental.Director.AnimationLayerMixerPlayable&)"};
    AnimationLayerMixerPlayable mixer;
    ic(inputCount, &mixer);
    return mixer;
}

void AnimationLayerMixerPlayable::SetLayerAdditive(uint32_t layerIndex, bool value) const
{
    static InternalCall<void(const Playable*, uint32_t, bool)> ic{
        "OrvanEngine.Experimental.Director.AnimationLayerMixerPlayable::SetLayerAdditiveInternal(OrvanEngine.Experimental.Director.Playable&,System.UInt32,System.Boolean)"};
    // Passes the wrapped handle itself rather than the wrapper, since this signature expects a
    // Playable. The layer index is unsigned and is not checked here.
    ic(&handle, layerIndex, value);
}

bool AnimationLayerMixerPlayable::IsLayerAdditive(uint32_t layerIndex) const
{
    static InternalCall<bool(const Playable*, uint32_t)> ic{
        "OrvanEngine.Experimental.Director.AnimationLayerMixerPlayable::IsLayerAdditiveInternal(OrvanEngine.Experimental.Director.Playable&,System.UInt32)"};
    return ic(&handle, layerIndex);
}

AnimationPosePlayable AnimationPosePlayable::Create()
{
    static InternalCall<void(AnimationPosePlayable*)> ic{
        "OrvanEngine.Experimental.Director.AnimationPosePlayable::InternalCreate(OrvanEngine.Experimental.Director.AnimationPosePlayable&)"};
    // Create takes no inputs or pose; storing one is left to CapturePose, and HasPose asks the
    // engine about it.
    AnimationPosePlayable pose;
    ic(&pose);
    return pose;
}

void AnimationPosePlayable::CapturePose() const
{
    static InternalCall<void(const Playable*)> ic{
        "OrvanEngine.Experimental.Director.AnimationPosePlayable::CapturePoseInternal(OrvanEngine.Experimental.Director.Playable&)"};
    ic(&handle);
}

bool AnimationPosePlayable::HasPose() const
{
    static InternalCall<bool(const Playable*)> ic{
        "OrvanEngine.Experimental.Director.AnimationPosePlayable::HasPoseInternal(OrvanEngine.Experimental.Director.Playable&)"};
    return ic(&handle);
}

int32_t PlayableInputs::AddInput(Playable self, Playable input)
{
    // The handle being edited is the target, and both ports are left for the engine to choose. A
    // refusal raises here, so the caller never receives a port for a link that was not made.
    if (!Playable::Connect(input, self, -1, -1))
        RaiseInvalidOperationException("%s", "AddInput Failed. Either the connected playable is incompatible or this playable type doesn't support adding inputs");
    // Read after connecting: if the count went from 2 to 3, the new port is 2.
    return self.GetInputCount() - 1;
}

bool PlayableInputs::SetInput(Playable self, Playable source, int32_t inputIndex)
{
    self.CheckInputBounds(inputIndex);
    // An empty port is connected directly; an occupied one is freed first. The old input is
    // therefore already gone if the new connection is refused and the result is false.
    if (self.GetInput(inputIndex).IsValid())
        Playable::Disconnect(self, inputIndex);
    return Playable::Connect(source, self, -1, inputIndex);
}

bool PlayableInputs::SetInputs(Playable self, const Ref<Array<Playable>>& sources)
{
    // Clears the existing links but keeps the ports, so the sources below can reuse them from port
    // 0 up.
    for (int32_t port = 0; port < self.GetInputCount(); ++port)
        Playable::Disconnect(self, port);
    if (!sources)
        RaiseNullException("%s", "sources");
    bool connected = false;
    const int32_t count = sources->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        const Playable source = (*sources)[i];
        // Existing ports are used first, then -1 asks for a new one. With two ports and three
        // sources, the sources go to 0, 1 and -1. The count is read again each time because
        // connecting may add a port.
        connected |= Playable::Connect(source, self, -1, i < self.GetInputCount() ? i : -1);
        // Goes through the bounds check, so it raises if a source past the old ports was refused
        // and no port i came into being.
        self.SetInputWeight(i, 1.0f);
    }
    // Silences the ports left over: with four ports and two sources, ports 2 and 3 get weight 0.
    for (int32_t port = count; port < self.GetInputCount(); ++port)
        self.SetInputWeight(port, 0.0f);
    // True if at least one source was connected, not necessarily all; an empty array gives false.
    return connected;
}

// Never returns false: a port outside the inputs raises in Disconnect.
bool PlayableInputs::RemoveInput(Playable self, int32_t inputIndex)
{
    Playable::Disconnect(self, inputIndex);
    return true;
}

bool PlayableInputs::RemoveAllInputs(Playable self)
{
    // Read once, which relies on a disconnect leaving the number of ports unchanged. If it shrank,
    // the bounds check would raise for the later ports.
    const int32_t count = self.GetInputCount();
    for (int32_t port = 0; port < count; ++port)
        RemoveInput(self, port);
    return true;
}

Playable& CustomAnimationPlayable::HandedHandle()
{
    // One slot per thread, so objects created on different threads at once cannot take each
    // other's handle. It starts as the zero handle, and CreateWithHandle resets it to that after
    // construction.
    static thread_local Playable handed;
    return handed;
}

// Copies the slot before any derived constructor body runs, so derived code can already use the
// handle there.
CustomAnimationPlayable::CustomAnimationPlayable() : handle(HandedHandle())
{
    // The engine hands the handle before it runs the constructor.
    if (!handle.IsValid())
    {
        // Passed three times below, once for each %s in the message.
        const char* name = "CustomAnimationPlayable";
        RaiseInvalidOperationException("%s must be instantiated using the Playable.Create method. Derive from %s and use %s.Create instead.", name,
                                       name, name);
    }
}

// The field names given here are the ones the script side sees, so renaming a C++ member leaves
// them as they are, while changing a string does not.
void RegisterDirectorClasses(ScriptImageBuilder& img)
{
    constexpr const char* ns = "OrvanEngine.Experimental.Director";
    img.ValueType<PlayState>(ns, "PlayState");
    // Both parts of the handle are registered as private fields, while the wrappers below each
    // register their single handle.
    img.ValueType<Playable>(ns, "Playable")
        .Field("m_Ptr", &Playable::m_Ptr, kScriptFieldPrivate)
        .Field("m_Version", &Playable::m_Version, kScriptFieldPrivate);
    img.ValueType<GenericMixerPlayable>(ns, "GenericMixerPlayable").Field("handle", &GenericMixerPlayable::handle, kScriptFieldPrivate);
    img.ValueType<AnimationPlayable>(ns, "AnimationPlayable").Field("handle", &AnimationPlayable::handle, kScriptFieldPrivate);
    img.ValueType<AnimationClipPlayable>(ns, "AnimationClipPlayable").Field("handle", &AnimationClipPlayable::handle, kScriptFieldPrivate);
    img.ValueType<AnimationMixerPlayable>(ns, "AnimationMixerPlayable").Field("handle", &AnimationMixerPlayable::handle, kScriptFieldPrivate);
    img.ValueType<AnimationLayerMixerPlayable>(ns, "AnimationLayerMixerPlayable").Field("handle", &AnimationLayerMixerPlayable::handle, kScriptFieldPrivate);
    img.ValueType<AnimationPosePlayable>(ns, "AnimationPosePlayable").Field("handle", &AnimationPosePlayable::handle, kScriptFieldPrivate);
    img.ValueType<AnimatorControllerPlayable>(ns, "AnimatorControllerPlayable").Field("handle", &AnimatorControllerPlayable::handle, kScriptFieldPrivate);
    // Registered as a class, not a value type, because it derives from ScriptObject. A pointer to
    // a virtual member still dispatches to a derived override when called, so the three callbacks
    // can be named through the base class.
    img.Class<CustomAnimationPlayable>(ns, "CustomAnimationPlayable")
        .Field("handle", &CustomAnimationPlayable::handle, kScriptFieldPrivate)
        .Method("SetHandle", &CustomAnimationPlayable::SetHandle)
        .Method("PrepareFrame", &CustomAnimationPlayable::PrepareFrame)
        .Method("OnSetTime", &CustomAnimationPlayable::OnSetTime)
        .Method("OnSetPlayState", &CustomAnimationPlayable::OnSetPlayState);
}
} // namespace OrvanEngine::Experimental::Director
