#pragma once
// A node of a playable graph: weighted input ports, one output port, a play state
// and a duration. Ports live in pooled blocks of 4 << c entries; script code
// reaches a node only through its versioned handle node. Nodes are destroyed
// through the scheduler's destroy queue, so a traversal of the current stage
// never meets freed memory.
#include <atomic>
#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Scripting/Bindings/PlayableBindings.h"

struct LockFreeStack;
class DirectorPlayer;
namespace OrvanEngine
{
struct ScriptClass;
}

// What the frame callbacks get; script callbacks receive the first four fields.
struct PlayableFrameData
{
    int32_t updateCount = 0;
    double time = 0;
    double previousTime = 0;
    float timeScale = 1.0f;
    uint8_t onWorkerThread = 1;
    int32_t flags = 0;   // bit 0: a graph of this playback changed topology this update
};
enum { kPlayableFrameTopologyChanged = 1 };

// The value script callbacks receive.
struct PlayableScriptFrameData
{
    int32_t updateCount;
    double time;
    double previousTime;
    float timeScale;
};

struct PlayableInputPort
{
    float weight = 1.0f;
    Playable* source = nullptr;
};
struct PlayableOutputPort
{
    int32_t reserved = 0;
    Playable* destination = nullptr;
};

// One block of ports; the first word links it on its pool's free stack.
struct PlayableConnections
{
    void* stackLink = nullptr;
    int32_t sizeClass = 0;
    std::vector<PlayableInputPort> inputs;
    std::vector<PlayableOutputPort> outputs;
};

constexpr int kPlayableConnectionClasses = 5;

class PlayableConnectionPool
{
public:
    void Initialize();
    // Frees every block on the free stacks.
    void Shutdown();

    PlayableConnections* Acquire(int sizeClass);
    void Release(PlayableConnections* block);
    // A block with room for more inputs, the ports copied (the old one released).
    PlayableConnections* Grow(PlayableConnections* block);
    // Once a frame on the main thread: a class that ran dry doubles its stock.
    void Replenish();

    int32_t MadeCount(int sizeClass) const { return m_Made[sizeClass].load(); }
    int32_t InUseCount(int sizeClass) const { return m_InUse[sizeClass].load(); }
    bool Grew() const { return m_Grew.load() != 0; }

private:
    static PlayableConnections* MakeBlock(int sizeClass);
    float m_GrowthFactor = 1.0f;
    std::atomic<int32_t> m_Grew{0};
    std::atomic<int32_t> m_Made[kPlayableConnectionClasses] = {};
    std::atomic<int32_t> m_InUse[kPlayableConnectionClasses] = {};
    LockFreeStack* m_Free[kPlayableConnectionClasses] = {};
};

enum PlayableTraversalFlag : uint16_t
{
    kPlayableDestroying = 1,
    // The walks stop at the node: its inputs are its own business (a subgraph it keeps and
    // times itself, with no script callbacks and no inputs scripts may change).
    kPlayableInputsHidden = 2,
};

enum PlayableKind : int32_t
{
    kPlayableKindAnimation = 0,
    kPlayableKindGenericMixer = 3,
};

class alignas(16) Playable
{
public:
    // A script object, when given, is bound; else an instance of the class, when given, is made.
    explicit Playable(int32_t kind, const OrvanEngine::ScriptClass* scriptClass = nullptr, OrvanEngine::ScriptObject* scriptObject = nullptr);
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    virtual bool CanRunOnWorkerThread() const;
    virtual void PrepareFrame(const PlayableFrameData& frame);
    virtual void SetDuration(double duration) { m_Duration = duration; }
    virtual double GetDuration() const { return m_Duration; }
    virtual void SetTime(double time);
    virtual double GetTime() const { return 0.0; }
    virtual void SetPlayState(int32_t state);
    virtual int32_t GetPlayState() const { return m_PlayState; }
    virtual void ForwardToInputs(intptr_t a, intptr_t b);
    virtual void ProcessFrame(int32_t outputIndex, const PlayableFrameData& frame, DirectorPlayer* player, void* extra);
    virtual const OrvanEngine::ScriptClass* GetScriptClass() const;
    virtual bool IsOfScriptClass(const OrvanEngine::ScriptClass* klass) const;
    virtual void ReleaseScriptObject();
    virtual bool ConnectInput(Playable* source, int32_t index);
    virtual bool ConnectOutput(Playable* destination, int32_t index);

    int32_t GetKind() const { return m_Kind; }
    // The stored play state, without the virtual call.
    int32_t GetPlayStateValue() const { return m_PlayState; }
    uint32_t GetPermissions() const { return m_Permissions; }
    void SetPermissions(uint32_t bits) { m_Permissions = bits; }
    uint16_t GetTraversalFlags() const { return m_TraversalFlags; }
    int16_t GetScriptCallbackIndex() const { return m_CallbackIndex; }
    OrvanEngine::ScriptObject* GetScriptObject() const { return m_ScriptObject; }
    uint32_t GetScriptObjectHandle() const { return m_ScriptObjectHandle; }

    int32_t GetInputCount() const { return static_cast<int32_t>(m_Connections->inputs.size()); }
    int32_t GetOutputCount() const { return static_cast<int32_t>(m_Connections->outputs.size()); }
    // The port's source or destination; null for an empty port or one out of range.
    Playable* GetInput(int32_t index) const;
    Playable* GetOutput(int32_t index) const;
    const PlayableInputPort& GetInputPort(int32_t index) const { return m_Connections->inputs[static_cast<size_t>(index)]; }
    int32_t GetConnectionClass() const { return m_Connections->sizeClass; }
    size_t GetInputCapacity() const { return m_Connections->inputs.capacity(); }

    PlayableHandleNode& GetHandleNode();
    bool HasHandleNode() const { return m_HandleNode != nullptr; }

    // Frees the node (destructor and memory); the destroy queue's end.
    static void Delete(Playable* node);

protected:
    // Invokes one of the cached script callbacks; false when the entry lacks it.
    bool CallScriptCallback(int which, void** args);
    void LookUpCallbacks();
    // The play state alone: no script callback, nothing passed to the inputs.
    void StorePlayState(int32_t state) { m_PlayState = state; }
    void HideInputsFromTraversal() { m_TraversalFlags = static_cast<uint16_t>(m_TraversalFlags | kPlayableInputsHidden); }

private:
    friend void DestroyPlayable(Playable* node);
    friend struct PlayableTraversal;
    friend void DisconnectPlayableInput(Playable* node, int32_t index);
    OrvanEngine::ScriptObject* m_ScriptObject = nullptr;
    PlayableConnections* m_Connections = nullptr;
    int32_t m_PlayState = 1;
    int32_t m_Kind = 0;
    PlayableHandleNode* m_HandleNode = nullptr;
    int16_t m_CallbackIndex = 0;
    uint32_t m_ScriptObjectHandle = 0;
    double m_Duration = 0;
    uint32_t m_Permissions = 0;
    uint16_t m_TraversalFlags = 0;
};

// The graph operations of the script API and the engine.
bool ConnectPlayables(Playable* source, Playable* destination, int32_t sourceOutputIndex, int32_t destinationInputIndex);
void DisconnectPlayableInput(Playable* node, int32_t index);
// Removes the node and its whole input tree; freed at the next stage run.
void DestroyPlayable(Playable* node);
void SetPlayableInputWeight(Playable* node, int32_t index, float weight);
// -1 when the index is not a port.
float GetPlayableInputWeight(const Playable* node, int32_t index);
// A new script object handed the node's handle, or null when the class does not fit.
OrvanEngine::Ref<OrvanEngine::ScriptObject> CreatePlayableScriptObject(Playable& node, const OrvanEngine::ScriptClass* klass);

// Graph traversal from a root: the callback sees every node reached with a
// positive weight; the hash covers the input sources of every node reached.
using PlayableVisit = void (*)(void* userData, Playable* node, Playable* parent, DirectorPlayer* player, int32_t outputIndex, void* extra);
struct PlayableTraverseContext
{
    PlayableVisit callback = nullptr;
    uint8_t workerThread = 1;
    uint64_t topologyHash = 0;
    uint8_t visitPlaying = 0;
    // The prepare pass: PrepareFrame with this frame on every node reached, in place of the callback.
    const PlayableFrameData* prepareFrame = nullptr;
};
void TraverseGraph(PlayableTraverseContext& context, void* userData, Playable* node, Playable* parent, DirectorPlayer* player,
                   int32_t outputIndex, void* extra, float weight);
// One port's share of the topology hash.
inline uint64_t PlayableTopologyHashStep(uint64_t hash, const void* source, uint32_t port)
{
    const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(source)) * 0x106689D45497FDB5ull;
    const uint32_t r = (port + 1) & 63;
    return hash ^ (r ? (h << r) | (h >> (64 - r)) : h);
}

// The playable graph's table for the script API's internal calls.
const PlayableGraphServices& GetPlayableGraphServicesTable();
