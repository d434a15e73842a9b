#pragma once
// The director's playables as script code holds them: a handle record naming one
// node of the engine's playable graph (valid while the node lives and its version
// matches), and the creatable mixer over one. Every operation is an internal call.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace OrvanEngine
{
class AnimationClip;
}

namespace OrvanEngine::Experimental::Director
{
enum class PlayState : int32_t
{
    Paused = 0,
    Playing = 1,
};

struct Playable
{
    intptr_t m_Ptr = 0;
    int32_t m_Version = 0;

    bool IsValid() const;
    void Destroy() const;
    // Port -1 asks for the next free port.
    static bool Connect(Playable source, Playable target, int32_t sourceOutputPort = -1, int32_t targetInputPort = -1);
    static void Disconnect(Playable target, int32_t inputPort);

    int32_t GetInputCount() const;
    int32_t GetOutputCount() const;
    PlayState GetPlayState() const;
    void SetPlayState(PlayState state) const;
    double GetTime() const;
    void SetTime(double time) const;
    double GetDuration() const;
    void SetDuration(double duration) const;
    Playable GetInput(int32_t inputPort) const;
    Playable GetOutput(int32_t outputPort) const;
    Ref<Array<Playable>> GetInputs() const;
    bool SetInputWeight(int32_t inputIndex, float weight) const;
    float GetInputWeight(int32_t inputIndex) const;
    // Raises the index error for a port outside the inputs (-1 passes when appending).
    void CheckInputBounds(int32_t inputIndex, bool acceptAny = false) const;

    int32_t GetHashCode() const { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uintptr_t>(m_Ptr))) ^ m_Version; }
    // False for null or another type; otherwise the same node and version (two
    // handles whose hashes collide are still different).
    bool Equals(const ScriptObject* other) const;
};

// The handle's operations in static form, the handle first.
struct Playables
{
    static bool Connect(Playable source, Playable target, int32_t sourceOutputPort = -1, int32_t targetInputPort = -1)
    {
        return Playable::Connect(source, target, sourceOutputPort, targetInputPort);
    }
    static void Disconnect(Playable target, int32_t inputPort) { Playable::Disconnect(target, inputPort); }
    static void Destroy(Playable target) { target.Destroy(); }
    static bool IsValid(Playable target) { return target.IsValid(); }
    static int32_t GetInputCount(Playable target) { return target.GetInputCount(); }
    static int32_t GetOutputCount(Playable target) { return target.GetOutputCount(); }
    static PlayState GetPlayState(Playable target) { return target.GetPlayState(); }
    static void SetPlayState(Playable target, PlayState state) { target.SetPlayState(state); }
    static double GetTime(Playable target) { return target.GetTime(); }
    static void SetTime(Playable target, double time) { target.SetTime(time); }
    static double GetDuration(Playable target) { return target.GetDuration(); }
    static void SetDuration(Playable target, double duration) { target.SetDuration(duration); }
    static Playable GetInput(Playable target, int32_t inputPort) { return target.GetInput(inputPort); }
    static Playable GetOutput(Playable target, int32_t outputPort) { return target.GetOutput(outputPort); }
    // Raises the index error for a port outside the inputs, as the handle's own form does.
    static void SetInputWeight(Playable target, int32_t inputIndex, float weight) { target.SetInputWeight(inputIndex, weight); }
    static float GetInputWeight(Playable target, int32_t inputIndex) { return target.GetInputWeight(inputIndex); }
    // False for null.
    static bool Equals(Playable target, const ScriptObject* other) { return target.Equals(other); }
    // True once the port passed the check (which raises otherwise).
    static bool CheckInputBounds(Playable target, int32_t inputIndex)
    {
        target.CheckInputBounds(inputIndex);
        return true;
    }
};

struct GenericMixerPlayable
{
    Playable handle;

    static GenericMixerPlayable Create();
    void Destroy() const { handle.Destroy(); }
    Playable GetHandle() const { return handle; }
    operator Playable() const { return handle; }
};

// The input editing the animation wrappers share, on any handle.
struct PlayableInputs
{
    // The new input's port; raises when the connection is refused.
    static int32_t AddInput(Playable self, Playable input);
    static bool SetInput(Playable self, Playable source, int32_t inputIndex);
    // Ports past the sources stay, empty and of weight 0.
    static bool SetInputs(Playable self, const Ref<Array<Playable>>& sources);
    static bool RemoveInput(Playable self, int32_t inputIndex);
    static bool RemoveAllInputs(Playable self);
};

struct AnimationPlayable
{
    Playable handle;

    Playable GetHandle() const { return handle; }
    operator Playable() const { return handle; }
    bool IsValid() const { return handle.IsValid(); }
    int32_t GetInputCount() const { return handle.GetInputCount(); }
    Playable GetInput(int32_t inputPort) const { return handle.GetInput(inputPort); }
    int32_t GetHashCode() const { return handle.GetHashCode(); }
    int32_t AddInput(Playable input) const { return PlayableInputs::AddInput(handle, input); }
    bool SetInput(Playable source, int32_t inputIndex) const { return PlayableInputs::SetInput(handle, source, inputIndex); }
    bool SetInputs(const Ref<Array<Playable>>& sources) const { return PlayableInputs::SetInputs(handle, sources); }
    bool RemoveInput(int32_t inputIndex) const { return PlayableInputs::RemoveInput(handle, inputIndex); }
    bool RemoveAllInputs() const { return PlayableInputs::RemoveAllInputs(handle); }
};

// A clip playing by itself in a script's graph: its time (seconds) moves on with the frames
// while it plays and its port is weighted; the default handle when no graph can make one.
struct AnimationClipPlayable
{
    Playable handle;

    static AnimationClipPlayable Create(const Ref<AnimationClip>& clip);
    Playable GetHandle() const { return handle; }
    operator Playable() const { return handle; }
    bool IsValid() const { return handle.IsValid(); }
    double GetTime() const { return handle.GetTime(); }
    void SetTime(double time) const { handle.SetTime(time); }
    int32_t GetHashCode() const { return handle.GetHashCode(); }
};

// Blends its inputs by their weights (a sum below 1 leans towards the rig's own pose), with
// this many empty ports of weight 1 to start.
struct AnimationMixerPlayable
{
    Playable handle;

    static AnimationMixerPlayable Create(int32_t inputCount = 0);
    Playable GetHandle() const { return handle; }
    operator Playable() const { return handle; }
    bool IsValid() const { return handle.IsValid(); }
    int32_t GetInputCount() const { return handle.GetInputCount(); }
    bool SetInput(Playable source, int32_t inputIndex) const { return PlayableInputs::SetInput(handle, source, inputIndex); }
    int32_t AddInput(Playable input) const { return PlayableInputs::AddInput(handle, input); }
    bool SetInputWeight(int32_t inputIndex, float weight) const { return handle.SetInputWeight(inputIndex, weight); }
    float GetInputWeight(int32_t inputIndex) const { return handle.GetInputWeight(inputIndex); }
    int32_t GetHashCode() const { return handle.GetHashCode(); }
};

// Stacks its inputs as layers, the first lowest, each laid over the ones below by its weight:
// overriding, or additive (adding its difference from the rig's own pose); one input alone is
// that input. This many empty ports of weight 1 to start.
struct AnimationLayerMixerPlayable
{
    Playable handle;

    static AnimationLayerMixerPlayable Create(int32_t inputCount = 0);
    Playable GetHandle() const { return handle; }
    operator Playable() const { return handle; }
    bool IsValid() const { return handle.IsValid(); }
    int32_t GetInputCount() const { return handle.GetInputCount(); }
    bool SetInput(Playable source, int32_t inputIndex) const { return PlayableInputs::SetInput(handle, source, inputIndex); }
    int32_t AddInput(Playable input) const { return PlayableInputs::AddInput(handle, input); }
    bool SetInputWeight(int32_t inputIndex, float weight) const { return handle.SetInputWeight(inputIndex, weight); }
    float GetInputWeight(int32_t inputIndex) const { return handle.GetInputWeight(inputIndex); }
    void SetLayerAdditive(uint32_t layerIndex, bool value) const;
    bool IsLayerAdditive(uint32_t layerIndex) const;
    int32_t GetHashCode() const { return handle.GetHashCode(); }
};

// Plays back a pose it stored: CapturePose keeps the graph's result of the update before the
// next one (every value of it); before any capture it writes nothing.
struct AnimationPosePlayable
{
    Playable handle;

    static AnimationPosePlayable Create();
    Playable GetHandle() const { return handle; }
    operator Playable() const { return handle; }
    bool IsValid() const { return handle.IsValid(); }
    void CapturePose() const;
    bool HasPose() const;
    int32_t GetHashCode() const { return handle.GetHashCode(); }
};

struct AnimatorControllerPlayable
{
    Playable handle;

    Playable GetHandle() const { return handle; }
    operator Playable() const { return handle; }
    int32_t GetHashCode() const { return handle.GetHashCode(); }
};

// A playable defined by script code. Only the engine makes one (it sets the handle
// first); constructed by script code it raises.
class CustomAnimationPlayable : public ScriptObject
{
public:
    CustomAnimationPlayable();
    // The engine's way: the handle is there before the constructor runs.
    template <class T>
    static Ref<T> CreateWithHandle(Playable h)
    {
        HandedHandle() = h;
        Ref<T> made = New<T>();
        HandedHandle() = Playable{};
        return made;
    }
    Playable handle;

    Playable GetHandle() const { return handle; }
    void SetHandle(Playable h) { handle = h; }
    void Destroy() const { handle.Destroy(); }
    virtual void PrepareFrame(Playable /*owner*/) {}
    virtual void OnSetTime(float /*localTime*/) {}
    virtual void OnSetPlayState(PlayState /*newState*/) {}

    int32_t GetInputCount() const { return handle.GetInputCount(); }
    Playable GetInput(int32_t port) const { return handle.GetInput(port); }
    int32_t GetOutputCount() const { return handle.GetOutputCount(); }
    Playable GetOutput(int32_t port) const { return handle.GetOutput(port); }
    float GetInputWeight(int32_t port) const { return handle.GetInputWeight(port); }
    void SetInputWeight(int32_t port, float weight) const { handle.SetInputWeight(port, weight); }
    int32_t AddInput(Playable input) const { return PlayableInputs::AddInput(handle, input); }
    bool SetInputs(const Ref<Array<Playable>>& sources) const { return PlayableInputs::SetInputs(handle, sources); }
    bool RemoveAllInputs() const { return PlayableInputs::RemoveAllInputs(handle); }

private:
    static Playable& HandedHandle();
};

void RegisterDirectorClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine::Experimental::Director
