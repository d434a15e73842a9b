/*
 * Builds, edits, walks and destroys the trees of nodes that make up a playable graph, along with
 * the pooled blocks that hold their ports. Each link is stored at both ends, and ConnectPlayables,
 * DisconnectPlayableInput and DestroyPlayable keep the two in step. TraverseGraph goes from a root
 * down through the inputs, multiplying weights and gathering a topology hash and a worker-thread
 * flag. Script callbacks go through an index into the scheduler's table: above 0 an entry, -1
 * none, 0 not looked up yet. Destruction detaches a node first and leaves the freeing to the
 * scheduler when there is one.
 */
#include "Runtime/Director/Playable.h"

#include <cstring>
#include <new>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptHandles.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Core/Threads/LockFreeStack.h"
#include "Runtime/Director/DirectorScheduler.h"

// ---- Connection pool ------------------------------------------------------------

PlayableConnections* PlayableConnectionPool::MakeBlock(int sizeClass)
{
    // Both lists get 4, 8, 16, 32 or 64 slots for classes 0 to 4. The block is not counted here,
    // so each caller adds to m_Made itself.
    auto* block = new PlayableConnections;
    block->sizeClass = sizeClass;
    block->inputs.reserve(size_t(4) << sizeClass);
    block->outputs.reserve(size_t(4) << sizeClass);
    return block;
}

void PlayableConnectionPool::Initialize()
{
    m_GrowthFactor = 1.0f;
    for (int c = 0; c < kPlayableConnectionClasses; ++c)
        if (!m_Free[c])
            m_Free[c] = CreateLockFreeStack();
}

// Blocks still held by nodes are not on these stacks and survive. When such a node goes later,
// Release finds no stack and deletes the block.
void PlayableConnectionPool::Shutdown()
{
    for (int c = 0; c < kPlayableConnectionClasses; ++c)
    {
        if (!m_Free[c])
            continue;
        while (void* node = Pop(m_Free[c]))
        {
            delete static_cast<PlayableConnections*>(node);
            m_Made[c].fetch_sub(1);
        }
        DestroyLockFreeStack(m_Free[c]);
        m_Free[c] = nullptr;
    }
}

// The lists are cleared here and not in Release. Clearing keeps their capacity, so a reused block
// still has the room of its class.
PlayableConnections* PlayableConnectionPool::Acquire(int sizeClass)
{
    PlayableConnections* block = m_Free[sizeClass] ? static_cast<PlayableConnections*>(Pop(m_Free[sizeClass])) : nullptr;
    if (!block)
    {
        block = MakeBlock(sizeClass);
        m_Made[sizeClass].fetch_add(1);
        int32_t expected = 0;
        // Only a newly made block raises the flag, which lets the next Replenish do its scan. A
        // failed exchange means it is already 1.
        m_Grew.compare_exchange_strong(expected, 1);
    }
    m_InUse[sizeClass].fetch_add(1);
    block->inputs.clear();
    block->outputs.clear();
    return block;
}

// The size class picks both the counter and the stack, so it must not change while the block
// lives.
void PlayableConnectionPool::Release(PlayableConnections* block)
{
    if (!block)
        return;
    m_InUse[block->sizeClass].fetch_sub(1);
    if (m_Free[block->sizeClass])
        Push(m_Free[block->sizeClass], block);
    else
    {
        m_Made[block->sizeClass].fetch_sub(1);
        delete block;
    }
}

// The ports are copied before the old block is released, because from then on another Acquire may
// take and clear it. The caller must store the returned pointer.
PlayableConnections* PlayableConnectionPool::Grow(PlayableConnections* block)
{
    if (block->sizeClass >= kPlayableConnectionClasses - 1)
    {
        // The largest class has no bigger one to move to, so the block grows in place, for example
        // from 64 to 128 slots, and keeps its class.
        block->inputs.reserve(block->inputs.capacity() * 2);
        block->outputs.reserve(block->outputs.capacity() * 2);
        return block;
    }
    PlayableConnections* bigger = Acquire(block->sizeClass + 1);
    bigger->inputs = block->inputs;
    bigger->outputs = block->outputs;
    Release(block);
    return bigger;
}

void PlayableConnectionPool::Replenish()
{
    // The flag is lowered before the scan, so a block made by another thread meanwhile raises it
    // again for the next call.
    int32_t grew = 1;
    if (!m_Grew.compare_exchange_strong(grew, 0))
        return;
    for (int c = 0; c < kPlayableConnectionClasses; ++c)
    {
        const int32_t made = m_Made[c].load();
        // The flag does not tell which class grew; an empty stack is the sign that a class needs
        // more.
        if (made < 1 || !m_Free[c] || !IsEmpty(m_Free[c]))
            continue;
        // With a factor of 1, a class with 3 blocks, all in use, gets 3 more, and m_Made becomes
        // 6.
        const int32_t more = static_cast<int32_t>(static_cast<float>(made) * m_GrowthFactor);
        for (int32_t i = 0; i < more; ++i)
        {
            Push(m_Free[c], MakeBlock(c));
            m_Made[c].fetch_add(1);
        }
    }
}

// ---- Node -----------------------------------------------------------------------

namespace
{
PlayableConnectionPool* PlayablePool()
{
    DirectorScheduler* scheduler = GetDirectorScheduler();
    return scheduler ? &scheduler->GetConnectionPool() : nullptr;
}

// Without a scheduler (tools, tests of single nodes) blocks are plain allocations.
PlayableConnections* PlayableAcquireBlock(int sizeClass)
{
    if (PlayableConnectionPool* pool = PlayablePool())
        return pool->Acquire(sizeClass);
    auto* block = new PlayableConnections;
    block->sizeClass = sizeClass;
    block->inputs.reserve(size_t(4) << sizeClass);
    block->outputs.reserve(size_t(4) << sizeClass);
    return block;
}

// A failed lookup is not kept: while the pointer is null, each call searches again.
const OrvanEngine::ScriptClass* PlayableEngineScriptClass()
{
    static const OrvanEngine::ScriptClass* klass = nullptr;
    if (!klass)
        klass = OrvanEngine::FindClassInImage(OrvanEngine::FindScriptImage(OrvanEngine::kEngineImageName), "OrvanEngine.Experimental.Director",
                                              "Playable");
    return klass;
}
} // namespace

// A node starts with one empty output port and no inputs. Without a script object its callback
// index stays 0 until ProcessFrame looks it up.
Playable::Playable(int32_t kind, const OrvanEngine::ScriptClass* scriptClass, OrvanEngine::ScriptObject* scriptObject) : m_Kind(kind)
{
    m_Connections = PlayableAcquireBlock(0);
    m_Connections->outputs.push_back(PlayableOutputPort{});
    // New objects carry no count: the Ref holds one until the handle has its own.
    OrvanEngine::Ref<OrvanEngine::ScriptObject> object(scriptObject);
    if (!object && scriptClass)
    {
        object = OrvanEngine::Ref<OrvanEngine::ScriptObject>(ScriptingObjectNew(scriptClass));
        if (object)
            ScriptingObjectRunDefaultConstructor(object.Get());
    }
    if (object)
    {
        m_ScriptObject = object.Get();
        m_ScriptObjectHandle = OrvanEngine::ScriptHandleNew(m_ScriptObject);
        LookUpCallbacks();
    }
}

// The script's OnDestroy is not called here; ReleaseScriptObject does that and has to run before.
// It also zeroes the handle, so the handle is not freed twice.
Playable::~Playable()
{
    if (m_ScriptObjectHandle)
        OrvanEngine::ScriptHandleFree(m_ScriptObjectHandle);
    if (PlayableConnectionPool* pool = PlayablePool())
        pool->Release(m_Connections);
    else
        delete m_Connections;
    // Handles kept by script code turn stale with the node, however it went.
    if (m_HandleNode && m_HandleNode->playable == this)
    {
        m_HandleNode->playable = nullptr;
        // Script objects hold a copy of the version from when they were made, so after this step
        // the two no longer match.
        ++m_HandleNode->version;
    }
}

void Playable::Delete(Playable* node) { delete node; }

// A missing object or scheduler gives -1, the same as a class without callbacks, and ProcessFrame
// does not look that up again.
void Playable::LookUpCallbacks()
{
    DirectorScheduler* scheduler = GetDirectorScheduler();
    m_CallbackIndex = m_ScriptObject && scheduler ? scheduler->LookUpScriptCallbacks(m_ScriptObject->GetScriptClass()) : int16_t(-1);
}

// True means the method was invoked, not that it succeeded: a script exception is logged and goes
// no further, so SetTime and SetPlayState still carry on to the inputs.
bool Playable::CallScriptCallback(int which, void** args)
{
    if (m_CallbackIndex <= 0 || !m_ScriptObject)
        return false;
    DirectorScheduler* scheduler = GetDirectorScheduler();
    if (!scheduler)
        return false;
    const OrvanEngine::ScriptMethod* method = scheduler->GetScriptCallbacks(m_CallbackIndex).methods[which];
    if (!method)
        return false;
    OrvanEngine::Ref<OrvanEngine::ExceptionObject> exception;
    OrvanEngine::InvokeScriptMethod(method, m_ScriptObject, args, &exception);
    if (exception)
        LogScriptException(exception.Get(), 0);
    return true;
}

// Index 0 gives false too: until a lookup has shown that there are no callbacks, the node counts
// as one that may call script code.
bool Playable::CanRunOnWorkerThread() const { return m_CallbackIndex == -1; }

void Playable::PrepareFrame(const PlayableFrameData& frame)
{
    if (m_CallbackIndex <= 0)
        return;
    PlayableScriptFrameData data{frame.updateCount, frame.time, frame.previousTime, frame.timeScale};
    void* args[] = {&data};
    CallScriptCallback(kPlayablePrepareFrame, args);
}

// The base node stores no time. Without a callback entry it passes the time straight on; with one,
// only when the entry has this callback. The script gets a float, the inputs the full double.
void Playable::SetTime(double time)
{
    if (m_CallbackIndex > 0)
    {
        float t = static_cast<float>(time);
        void* args[] = {&t};
        if (!CallScriptCallback(kPlayableOnSetTime, args))
            return;
    }
    for (const PlayableInputPort& port : m_Connections->inputs)
        if (port.source)
            port.source->SetTime(time);
}

void Playable::SetPlayState(int32_t state)
{
    // Stored before the callback, so script code that asks for the state during it already gets
    // the new one.
    m_PlayState = state;
    if (m_CallbackIndex > 0)
    {
        void* args[] = {&state};
        if (!CallScriptCallback(kPlayableOnSetPlayState, args))
            return;
    }
    for (const PlayableInputPort& port : m_Connections->inputs)
        if (port.source)
            port.source->SetPlayState(state);
}

// Neither value is read here; the base node hands both on unchanged, and only an override can act
// on them.
void Playable::ForwardToInputs(intptr_t a, intptr_t b)
{
    for (const PlayableInputPort& port : m_Connections->inputs)
        if (port.source)
            port.source->ForwardToInputs(a, b);
}

void Playable::ProcessFrame(int32_t, const PlayableFrameData& frame, DirectorPlayer*, void* extra)
{
    // A node built without a script object arrives here with 0. The lookup turns that into -1,
    // after which CanRunOnWorkerThread returns true.
    if (m_CallbackIndex == 0)
        LookUpCallbacks();
    if (m_CallbackIndex <= 0)
        return;
    PlayableScriptFrameData data{frame.updateCount, frame.time, frame.previousTime, frame.timeScale};
    void* args[] = {&data, extra};
    CallScriptCallback(kPlayableProcessFrame, args);
}

const OrvanEngine::ScriptClass* Playable::GetScriptClass() const
{
    return m_ScriptObject ? m_ScriptObject->GetScriptClass() : PlayableEngineScriptClass();
}

// The match is exact: a base class of the node's class is refused, and so is null.
bool Playable::IsOfScriptClass(const OrvanEngine::ScriptClass* klass) const { return klass && klass == GetScriptClass(); }

// The callback comes first because it needs the object that the handle keeps alive. Once
// m_ScriptObject is null, CallScriptCallback refuses further calls, although the index stays.
void Playable::ReleaseScriptObject()
{
    if (m_CallbackIndex > 0)
        CallScriptCallback(kPlayableOnDestroy, nullptr);
    if (m_ScriptObjectHandle)
        OrvanEngine::ScriptHandleFree(m_ScriptObjectHandle);
    m_ScriptObjectHandle = 0;
    m_ScriptObject = nullptr;
}

// Index -1 appends a port with weight 1; an existing index gets a new source and keeps its weight.
// Only this end of the link is written; ConnectPlayables sets both.
bool Playable::ConnectInput(Playable* source, int32_t index)
{
    std::vector<PlayableInputPort>& inputs = m_Connections->inputs;
    if (index == -1)
    {
        // Growth comes one slot early: with 4 slots and 3 inputs, 3 + 1 >= 4 holds, so the fourth
        // input already goes into an 8-slot block.
        if (inputs.size() + 1 >= inputs.capacity())
        {
            if (PlayableConnectionPool* pool = PlayablePool())
                m_Connections = pool->Grow(m_Connections);
            else
                m_Connections->inputs.reserve(inputs.capacity() * 2);
        }
        // Grow may have returned another block, so the push goes through m_Connections and not
        // through the reference taken above.
        m_Connections->inputs.push_back(PlayableInputPort{1.0f, source});
        return true;
    }
    if (index >= 0 && static_cast<size_t>(index) < inputs.size())
    {
        inputs[static_cast<size_t>(index)].source = source;
        return true;
    }
    return false;
}

// A null destination clears the port, which is how a link is undone. A port in use is refused,
// since its old destination would still name this node as a source.
bool Playable::ConnectOutput(Playable* destination, int32_t index)
{
    if (index == -1)
        index = 0;
    std::vector<PlayableOutputPort>& outputs = m_Connections->outputs;
    if (index < 0 || static_cast<size_t>(index) >= outputs.size())
    {
        ErrorString("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    PlayableOutputPort& port = outputs[static_cast<size_t>(index)];
    if (!destination)
    {
        port.destination = nullptr;
        return true;
    }
    if (port.destination)
    {
        ErrorString(FormatString("Cannot connect output %d, it is already connected, the tree topology will be invalid. Disconnect it first", index).c_str());
        return false;
    }
    port.destination = destination;
    return true;
}

Playable* Playable::GetInput(int32_t index) const
{
    if (index < 0 || index >= GetInputCount())
        return nullptr;
    return m_Connections->inputs[static_cast<size_t>(index)].source;
}

Playable* Playable::GetOutput(int32_t index) const
{
    if (index < 0 || index >= GetOutputCount())
        return nullptr;
    return m_Connections->outputs[static_cast<size_t>(index)].destination;
}

// The handle node is taken on first use and then kept, so script objects made for the same node
// share it.
PlayableHandleNode& Playable::GetHandleNode()
{
    if (!m_HandleNode)
    {
        DirectorScheduler* scheduler = GetDirectorScheduler();
        m_HandleNode = scheduler ? scheduler->TakeHandleNode() : nullptr;
        if (!m_HandleNode)
        {
            // Only without a scheduler (never in the player): kept until the node goes.
            static PlayableHandleNode s_Spare;
            m_HandleNode = &s_Spare;
        }
    }
    m_HandleNode->playable = this;
    return *m_HandleNode;
}

// ---- Graph operations -------------------------------------------------------------

namespace
{
// True when `node` is `ancestor` or lies below it: following output port 0 from
// `node` upwards reaches `ancestor`.
bool PlayableFeedsInto(const Playable* node, const Playable* ancestor)
{
    for (const Playable* p = node; p; p = p->GetOutput(0))
        if (p == ancestor)
            return true;
    return false;
}
} // namespace

// Links both ends or neither. A null destination counts as success and changes nothing; a null
// source empties the given input port, or appends an empty one for -1.
bool ConnectPlayables(Playable* source, Playable* destination, int32_t sourceOutputIndex, int32_t destinationInputIndex)
{
    if (!destination)
        return true;
    // A loop would make every traversal endless.
    if (source && PlayableFeedsInto(destination, source))
    {
        // With A feeding B and B feeding C, connecting C into A walks A, B, C and meets the
        // source. A node connected to itself is caught at the first step.
        ErrorString("Cannot connect a playable to one of its own outputs, the tree topology would contain a cycle");
        return false;
    }
    if (source && !source->ConnectOutput(destination, sourceOutputIndex))
        return false;
    // The output side goes first because it can refuse a port in use. If the input side then
    // fails, clearing the output restores the empty port it had.
    const bool connected = destination->ConnectInput(source, destinationInputIndex);
    if (!connected && source)
        source->ConnectOutput(nullptr, sourceOutputIndex);
    return connected;
}

void DisconnectPlayableInput(Playable* node, int32_t index)
{
    if (!node)
        return;
    // The unsigned comparison catches negative indices as well: -1 becomes 4294967295, far above
    // the input count.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(node->GetInputCount()))
    {
        ErrorString(FormatString("Attempt to disconnect invalid input (%d)", index).c_str());
        return;
    }
    PlayableInputPort& port = node->m_Connections->inputs[static_cast<size_t>(index)];
    if (port.source && port.source->GetOutputCount() > 0)
        port.source->m_Connections->outputs[0].destination = nullptr;
    // The port stays, empty and with its weight, so the other inputs keep their indices. The loop
    // in DestroyPlayable relies on this.
    port.source = nullptr;
}

void DestroyPlayable(Playable* node)
{
    if (!node || (node->m_TraversalFlags & kPlayableDestroying))
        return;
    // Set before anything else, so a second request for the same node returns above and the node
    // is queued just once.
    node->m_TraversalFlags |= kPlayableDestroying;
    // The node its output feeds must not reach it any more.
    if (Playable* parent = node->GetOutput(0))
    {
        // The node knows its parent but not the port it sits at, so all ports are searched.
        std::vector<PlayableInputPort>& inputs = parent->m_Connections->inputs;
        for (PlayableInputPort& port : inputs)
            if (port.source == node)
                port.source = nullptr;
        node->m_Connections->outputs[0].destination = nullptr;
    }
    for (int32_t k = 0; k < node->GetInputCount(); ++k)
    {
        Playable* source = node->m_Connections->inputs[static_cast<size_t>(k)].source;
        if (!source)
            continue;
        // The link is cut first, so the recursive call finds no parent to search.
        DisconnectPlayableInput(node, k);
        DestroyPlayable(source);
    }
    if (DirectorScheduler* scheduler = GetDirectorScheduler())
        scheduler->QueueDestroy(node);
    else
    {
        // Nothing waits for a stage run here; the node goes at once. OnDestroy is not invoked,
        // because CallScriptCallback needs the scheduler's table.
        node->ReleaseScriptObject();
        Playable::Delete(node);
    }
}

// Bad arguments are ignored without a message. Written as !(weight >= 0), the test also turns away
// NaN, which weight < 0 would let through.
void SetPlayableInputWeight(Playable* node, int32_t index, float weight)
{
    if (!node || !(weight >= 0.0f) || static_cast<uint32_t>(index) >= static_cast<uint32_t>(node->GetInputCount()))
        return;
    const_cast<PlayableInputPort&>(node->GetInputPort(index)).weight = weight;
}

// Ports start at weight 1 and the setter refuses negatives, so -1 cannot be mistaken for a stored
// weight.
float GetPlayableInputWeight(const Playable* node, int32_t index)
{
    if (!node || static_cast<uint32_t>(index) >= static_cast<uint32_t>(node->GetInputCount()))
        return -1.0f;
    return node->GetInputPort(index).weight;
}

// The node does not keep the new object; the returned Ref holds it. Exceptions from SetHandle and
// the constructor are dropped, and the object is returned all the same.
OrvanEngine::Ref<OrvanEngine::ScriptObject> CreatePlayableScriptObject(Playable& node, const OrvanEngine::ScriptClass* klass)
{
    if (!klass || !node.IsOfScriptClass(klass))
        return nullptr;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> holder(ScriptingObjectNew(klass));
    OrvanEngine::ScriptObject* instance = holder.Get();
    if (!instance)
        return nullptr;
    PlayableHandleNode& handle = node.GetHandleNode();
    if (klass->IsValueType())
    {
        // The value must have room for a pointer followed by a 32-bit version, 12 bytes on a
        // 64-bit platform. A smaller one gets no handle.
        if (klass->valueSize >= sizeof(intptr_t) + sizeof(int32_t))
            if (auto* fields = static_cast<unsigned char*>(OrvanEngine::Unbox(instance)))
            {
                const intptr_t ptr = reinterpret_cast<intptr_t>(&handle);
                std::memcpy(fields, &ptr, sizeof(ptr));
                std::memcpy(fields + sizeof(ptr), &handle.version, sizeof(int32_t));
            }
    }
    else if (OrvanEngine::ScriptMethodEntry setHandle = OrvanEngine::FindScriptMethod(klass, "SetHandle", 1, OrvanEngine::kMethodInstanceOnly))
    {
        struct
        {
            intptr_t ptr;
            int32_t version;
        } value{reinterpret_cast<intptr_t>(&handle), handle.version};
        void* args[] = {&value};
        OrvanEngine::Ref<OrvanEngine::ExceptionObject> exception;
        OrvanEngine::InvokeScriptMethod(setHandle.method, instance, args, &exception);
    }
    // Runs after the handle step, so constructor code can already use a handle that was set.
    if (OrvanEngine::ScriptMethodEntry ctor = OrvanEngine::FindScriptMethod(klass, ".ctor", 0, OrvanEngine::kMethodInstanceOnly))
    {
        OrvanEngine::Ref<OrvanEngine::ExceptionObject> dropped;
        OrvanEngine::InvokeScriptMethod(ctor.method, instance, nullptr, &dropped);
    }
    return holder;
}

// ---- Traversal --------------------------------------------------------------------

// The walk with the per-call arguments held once; ports read straight from the block.
struct PlayableTraversal
{
    PlayableTraverseContext& context;
    void* userData;
    DirectorPlayer* player;
    int32_t outputIndex;
    void* extra;

    // Depth first, each node before its inputs. The weight is the product of the port weights on
    // the way down: 0.5 below 0.5 arrives as 0.25.
    void Visit(Playable* node, Playable* parent, float weight)
    {
        // Tested before the weight, so a node reached with weight 0 still counts. Once cleared,
        // the flag stays 0 for the rest of the walk.
        if (context.workerThread && !node->CanRunOnWorkerThread())
            context.workerThread = 0;
        if (weight > 0.0f)
        {
            if (context.prepareFrame)
                node->PrepareFrame(*context.prepareFrame);
            else if (context.callback)
                context.callback(userData, node, parent, player, outputIndex, extra);
        }
        // The node itself has been handled by now, but its inputs add nothing to the hash or the
        // worker flag.
        if (node->m_TraversalFlags & kPlayableInputsHidden)
            return;
        const PlayableConnections& block = *node->m_Connections;
        const PlayableInputPort* ports = block.inputs.data();
        const size_t count = block.inputs.size();
        uint64_t hash = context.topologyHash;
        for (size_t k = 0; k < count; ++k)
        {
            Playable* source = ports[k].source;
            const float w = ports[k].weight;
            // Ports that are not entered below are hashed too. The port number sets the rotation,
            // 1 bit for port 0 and 2 for port 1, so the order of sources matters. An empty port
            // leaves the hash as it was, and weights play no part.
            hash = PlayableTopologyHashStep(hash, source, static_cast<uint32_t>(k));
            if (!source)
                continue;
            // With visitPlaying, a playing source is entered even at weight 0. The product is then
            // 0, so no callback runs in that branch, but its hash and worker flag still count.
            if ((context.visitPlaying && source->m_PlayState == 1) || w > 0.0f)
            {
                // The running hash is lent to the recursive call and taken back after it;
                // otherwise the ports further down would drop out of the result.
                context.topologyHash = hash;
                Visit(source, node, w * weight);
                hash = context.topologyHash;
            }
        }
        context.topologyHash = hash;
    }
};

void TraverseGraph(PlayableTraverseContext& context, void* userData, Playable* node, Playable* parent, DirectorPlayer* player,
                   int32_t outputIndex, void* extra, float weight)
{
    if (!node)
        return;
    // A null parent marks a root and starts a fresh hash and worker flag. With a parent given, the
    // walk adds to what the context already holds.
    if (!parent)
    {
        context.topologyHash = 0;
        context.workerThread = 1;
    }
    PlayableTraversal walk{context, userData, player, outputIndex, extra};
    walk.Visit(node, parent, weight);
}

// ---- The script API's table --------------------------------------------------------

namespace
{
// These wrappers give the table plain function pointers. Calls to virtual methods still reach the
// override of the node's real class.
uint32_t GraphPermissions(Playable& p) { return p.GetPermissions(); }
int32_t GraphGetPlayState(Playable& p) { return p.GetPlayState(); }
void GraphSetPlayState(Playable& p, int32_t state) { p.SetPlayState(state); }
double GraphGetTime(Playable& p) { return p.GetTime(); }
void GraphSetTime(Playable& p, double time) { p.SetTime(time); }
double GraphGetDuration(Playable& p) { return p.GetDuration(); }
void GraphSetDuration(Playable& p, double duration) { p.SetDuration(duration); }
int32_t GraphInputCount(Playable& p) { return p.GetInputCount(); }
int32_t GraphOutputCount(Playable& p) { return p.GetOutputCount(); }
Playable* GraphInput(Playable& p, int32_t port) { return p.GetInput(port); }
Playable* GraphOutput(Playable& p, int32_t port) { return p.GetOutput(port); }
float GraphGetInputWeight(Playable& p, int32_t port) { return GetPlayableInputWeight(&p, port); }
void GraphSetInputWeight(Playable& p, int32_t port, float weight) { SetPlayableInputWeight(&p, port, weight); }
// The source is a pointer because null is a valid argument, while the target has to exist.
bool GraphConnect(Playable* source, Playable& target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    return ConnectPlayables(source, &target, sourceOutputPort, targetInputPort);
}
void GraphDisconnectInput(Playable& p, int32_t port) { DisconnectPlayableInput(&p, port); }
void GraphDestroy(Playable& p) { DestroyPlayable(&p); }
PlayableHandleNode& GraphHandleNode(Playable& p) { return p.GetHandleNode(); }
bool GraphIsOfScriptClass(Playable& p, const OrvanEngine::ScriptClass* klass) { return p.IsOfScriptClass(klass); }
// Nothing here keeps the new node; it lives until DestroyPlayable is called on it.
Playable* GraphCreateGenericMixer() { return new Playable(kPlayableKindGenericMixer); }
} // namespace

const PlayableGraphServices& GetPlayableGraphServicesTable()
{
    // Built once, on the first call, and shared from then on; C++ makes this initialisation
    // thread-safe. An operation added to the table needs its assignment here.
    static const PlayableGraphServices table = [] {
        PlayableGraphServices s;
        s.permissions = &GraphPermissions;
        s.getPlayState = &GraphGetPlayState;
        s.setPlayState = &GraphSetPlayState;
        s.getTime = &GraphGetTime;
        s.setTime = &GraphSetTime;
        s.getDuration = &GraphGetDuration;
        s.setDuration = &GraphSetDuration;
        s.inputCount = &GraphInputCount;
        s.outputCount = &GraphOutputCount;
        s.input = &GraphInput;
        s.output = &GraphOutput;
        s.getInputWeight = &GraphGetInputWeight;
        s.setInputWeight = &GraphSetInputWeight;
        s.connect = &GraphConnect;
        s.disconnectInput = &GraphDisconnectInput;
        s.destroy = &GraphDestroy;
        s.handleNode = &GraphHandleNode;
        s.isOfScriptClass = &GraphIsOfScriptClass;
        s.createGenericMixer = &GraphCreateGenericMixer;
        return s;
    }();
    return table;
}
