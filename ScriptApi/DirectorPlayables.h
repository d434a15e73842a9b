#pragma once
// The director's playables as script code holds them: a handle record naming one
// node of the engine's playable graph (valid while the node lives and its version
// matches), and the creatable mixer over one. Every operation is an internal call.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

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
    // False for null; otherwise the other value's hash against this one.
    bool Equals(const ScriptObject* other) const;
};

struct GenericMixerPlayable
{
    Playable handle;

    static GenericMixerPlayable Create();
    void Destroy() const { handle.Destroy(); }
    Playable GetHandle() const { return handle; }
    operator Playable() const { return handle; }
};

void RegisterDirectorClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine::Experimental::Director
