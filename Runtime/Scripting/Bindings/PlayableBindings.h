#pragma once
// The engine side of OrvanEngine.Experimental.Director's internal calls. Script
// code holds a playable as {handle node, version}: a handle node stands for one
// native playable for the rest of the run, and destroying that playable through
// script code moves its version on, so older handles stop being valid. Every call
// checks its handles first; the work on a valid one goes to the playable graph.
#include <cstdint>

namespace OrvanEngine
{
struct ScriptClass;
}

// A node of the director's playable graph (the graph defines it).
class Playable;

struct PlayableHandleNode
{
    int32_t version = 10;
    Playable* playable = nullptr;
};

enum PlayablePermission : uint32_t
{
    kPlayableCannotChangeInputs = 1,
    kPlayableCannotSetWeights = 2,
    kPlayableCannotBeDestroyed = 4,
};

// What the calls need of the graph, installed by it when it starts. Ports are
// checked against the counts before a port operation is called.
struct PlayableGraphServices
{
    uint32_t (*permissions)(Playable& p) = nullptr;
    int32_t (*getPlayState)(Playable& p) = nullptr;
    void (*setPlayState)(Playable& p, int32_t state) = nullptr;
    double (*getTime)(Playable& p) = nullptr;
    void (*setTime)(Playable& p, double time) = nullptr;
    double (*getDuration)(Playable& p) = nullptr;
    void (*setDuration)(Playable& p, double duration) = nullptr;
    int32_t (*inputCount)(Playable& p) = nullptr;
    int32_t (*outputCount)(Playable& p) = nullptr;
    // The port's playable; null for an empty port.
    Playable* (*input)(Playable& p, int32_t port) = nullptr;
    Playable* (*output)(Playable& p, int32_t port) = nullptr;
    float (*getInputWeight)(Playable& p, int32_t port) = nullptr;
    void (*setInputWeight)(Playable& p, int32_t port, float weight) = nullptr;
    // A null source fills or appends an empty input.
    bool (*connect)(Playable* source, Playable& target, int32_t sourceOutputPort, int32_t targetInputPort) = nullptr;
    void (*disconnectInput)(Playable& p, int32_t port) = nullptr;
    void (*destroy)(Playable& p) = nullptr;
    // Made on first use and kept with the playable.
    PlayableHandleNode& (*handleNode)(Playable& p) = nullptr;
    bool (*isOfScriptClass)(Playable& p, const OrvanEngine::ScriptClass* klass) = nullptr;
    // A new generic mixer (kind 3, memory label "Director").
    Playable* (*createGenericMixer)() = nullptr;
};
// Null uninstalls: with no graph no playable can be made, and every handle script
// code can hold is the null handle or a default one.
void SetPlayableGraphServices(const PlayableGraphServices* services);

void RegisterPlayableBindings();

namespace OrvanEngine::Experimental::Director
{
struct Playable;
}
// The script handle of a native playable (the default handle without a graph).
OrvanEngine::Experimental::Director::Playable ScriptPlayableHandleOf(Playable* playable);
// Whether a graph is installed, so that a playable made for script code gets a handle.
bool ScriptPlayableGraphInstalled();
// The playable behind a handle passed as an argument: null for the null handle; raises for a
// default or a stale one, as every call taking a playable does.
Playable* ScriptPlayableArgument(const OrvanEngine::Experimental::Director::Playable& handle);
