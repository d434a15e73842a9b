/*
 * Keeps the lists of running playbacks, moves their time forward and evaluates their graphs stage
 * by stage. RunStage first applies queued changes, then prepares the stage's graphs on a job and
 * on the calling thread, and last hands grouped entries to the stage callbacks. While m_InUpdate
 * is set, Register puts playbacks on a stack and RemovePlayer only blanks entries, so the lists
 * being walked keep their shape. Unregistered playbacks and destroyed nodes always go through
 * stacks and are freed when these are drained.
 */
#include "Runtime/Director/DirectorScheduler.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptHandles.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Threads/LockFreeStack.h"
#include "Runtime/Director/DirectorPlayer.h"

namespace
{
DirectorScheduler* s_DirectorScheduler = nullptr;

constexpr int kDirectorHandleNodesAtStart = 128;

// A queue element of the register, unregister and destroy stacks.
struct DirectorQueueItem
{
    void* link;
    void* item;
};
// Wraps a free handle node on m_HandleStack. Popping it deletes only the wrapper; the node itself
// belongs to m_HandleNodes.
struct DirectorHandleItem
{
    void* link;
    PlayableHandleNode* node;
};

void DirectorPushItem(LockFreeStack* stack, void* item)
{
    auto* element = new DirectorQueueItem{nullptr, item};
    Push(stack, element);
}

// The whole stack, oldest first.
template <class Fn>
void DirectorDrain(LockFreeStack* stack, Fn&& fn)
{
    void* chain = PopAll(stack);
    std::vector<DirectorQueueItem*> items;
    for (void* n = chain; n; n = GetNodeNext(n))
        items.push_back(static_cast<DirectorQueueItem*>(n));
    // The chain runs from newest to oldest: pushes of A, B, C arrive as C, B, A and are walked
    // backwards to restore their order.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
    {
        void* item = (*it)->item;
        // The element is gone before fn runs, and the stack was emptied above, so anything fn
        // pushes waits for the next drain.
        delete *it;
        fn(item);
    }
}

// Prepares one entry's graph and compares its topology hash with that of the previous run. On a
// difference the player is told before its stage callbacks run. The new hash is stored in the
// entry, so the same change is reported once. An entry blanked by RemovePlayer is skipped.
void DirectorHandleEntry(DirectorEvaluationEntry& entry)
{
    if (!entry.player)
        return;
    GraphPlayback& playback = *entry.playback;
    const uint64_t hash = PreparePlaybackGraph(playback, entry.root, entry.player, entry.outputIndex, nullptr);
    if (hash != entry.topologyHash)
    {
        playback.frame.flags |= kPlayableFrameTopologyChanged;
        entry.player->OnGraphChanged(playback.frame, entry.root, entry.outputIndex);
        entry.topologyHash = hash;
    }
}

struct DirectorWorkerJob
{
    std::vector<DirectorEvaluationEntry>* entries;
};
void DirectorWorkerJobRun(void* userData)
{
    for (DirectorEvaluationEntry& entry : *static_cast<DirectorWorkerJob*>(userData)->entries)
        DirectorHandleEntry(entry);
}

struct DirectorAdvanceJob
{
    std::vector<GraphPlayback*>* list;
    double scaled;
    double unscaled;
    float timeScale;
    bool fixed;
};
// Advances one playback of the list. Each index touches only its own playback, so the calls can
// run in parallel. In a fixed step the time mode is ignored; otherwise modes 0 and 1 take the
// scaled delta, mode 2 the unscaled one, and other modes get 0, which holds the time still while
// the update count goes on.
void DirectorAdvanceOne(void* userData, unsigned index)
{
    auto& job = *static_cast<DirectorAdvanceJob*>(userData);
    GraphPlayback& playback = *(*job.list)[index];
    double delta = 0.0;
    if (job.fixed)
        delta = job.scaled;
    else if (playback.timeMode == 0 || playback.timeMode == 1)
        delta = job.scaled;
    else if (playback.timeMode == 2)
        delta = job.unscaled;
    AdvancePlaybackTime(playback, delta, job.timeScale);
}

// Removes matches by moving the last element into the gap, so the order is not kept. The index
// stays put after a removal because the moved element must be tested too: removing A from A, B, C
// leaves C, B.
template <class T, class Pred>
void DirectorSwapRemove(std::vector<T>& list, Pred&& pred)
{
    for (size_t i = 0; i < list.size();)
    {
        if (pred(list[i]))
        {
            list[i] = list.back();
            list.pop_back();
        }
        else
            ++i;
    }
}
} // namespace

DirectorScheduler* GetDirectorScheduler() { return s_DirectorScheduler; }

void CreateDirectorScheduler()
{
    if (!s_DirectorScheduler)
        s_DirectorScheduler = new DirectorScheduler;
}

void DestroyDirectorScheduler()
{
    // The pointer is cleared only after the destructor has run. From then on DirectorPlayer::Stop
    // finds no scheduler and frees its playback itself.
    delete s_DirectorScheduler;
    s_DirectorScheduler = nullptr;
}

void AdvancePlaybackTime(GraphPlayback& playback, double delta, float timeScale)
{
    PlayableFrameData& frame = playback.frame;
    // Drops the topology flag of the previous step, so a change is visible only until the next
    // advance.
    frame.flags = 0;
    frame.timeScale = timeScale;
    ++frame.updateCount;
    // Saved before the step: a time of 2.0 with a delta of 0.5 leaves 2.0 here and 2.5 as the new
    // time.
    frame.previousTime = frame.time;
    frame.time = frame.time + delta;
}

// Walks the graph in its prepare pass and returns the topology hash collected on the way. The
// worker flag is written only on request: Play asks for it, stage runs pass null, so the choice
// between worker and main list stays as it was made at Play.
uint64_t PreparePlaybackGraph(GraphPlayback& playback, Playable* root, DirectorPlayer* player, int32_t outputIndex, uint8_t* workerThread)
{
    PlayableTraverseContext context;
    context.prepareFrame = &playback.frame;
    context.visitPlaying = 1;
    TraverseGraph(context, nullptr, root, nullptr, player, outputIndex, nullptr, 1.0f);
    if (workerThread)
        *workerThread = context.workerThread;
    return context.topologyHash;
}

DirectorScheduler::DirectorScheduler()
{
    m_Pool.Initialize();
    m_RegisterStack = CreateLockFreeStack();
    m_UnregisterStack = CreateLockFreeStack();
    m_DestroyStack = CreateLockFreeStack();
    m_HandleStack = CreateLockFreeStack();
    for (int i = 0; i < kDirectorHandleNodesAtStart; ++i)
    {
        auto* node = new PlayableHandleNode;
        node->version = 11;
        m_HandleNodes.push_back(node);
        Push(m_HandleStack, new DirectorHandleItem{nullptr, node});
    }
}

DirectorScheduler::~DirectorScheduler()
{
    // The queues are drained while the lists and stacks still exist, since draining uses both.
    DrainUnregisterQueue();
    DrainDestroyQueue();
    // Playbacks still waiting to be registered are only dropped from the queue. Their pointers are
    // not followed, because the drain above may already have freed them.
    DirectorDrain(m_RegisterStack, [](void*) {});
    while (void* item = Pop(m_HandleStack))
        delete static_cast<DirectorHandleItem*>(item);
    for (PlayableHandleNode* node : m_HandleNodes)
        delete node;
    m_HandleNodes.clear();
    m_Pool.Shutdown();
    DestroyLockFreeStack(m_RegisterStack);
    DestroyLockFreeStack(m_UnregisterStack);
    DestroyLockFreeStack(m_DestroyStack);
    DestroyLockFreeStack(m_HandleStack);
}

// Takes a prebuilt node, or makes one when the stack is empty. Either way the node stays in
// m_HandleNodes, through which the destructor frees it.
PlayableHandleNode* DirectorScheduler::TakeHandleNode()
{
    if (void* item = Pop(m_HandleStack))
    {
        PlayableHandleNode* node = static_cast<DirectorHandleItem*>(item)->node;
        delete static_cast<DirectorHandleItem*>(item);
        return node;
    }
    auto* node = new PlayableHandleNode;
    node->version = 10;
    m_HandleNodes.push_back(node);
    return node;
}

void DirectorScheduler::QueueDestroy(Playable* node) { DirectorPushItem(m_DestroyStack, node); }

// Finds which playable callbacks a script class implements and returns a number for that set, or
// -1 if there are none. Results, including -1, are cached by class.
int16_t DirectorScheduler::LookUpScriptCallbacks(const OrvanEngine::ScriptClass* klass)
{
    if (!klass)
        return -1;
    if (auto it = m_CallbackMap.find(klass); it != m_CallbackMap.end())
        return it->second;
    const OrvanEngine::ScriptClass* root = klass;
    while (root->parent)
        root = root->parent;
    // Classes flagged as generic definitions are skipped upwards, so they share the entry of the
    // first ancestor without that flag.
    const OrvanEngine::ScriptClass* key = klass;
    while (key != root && key->Is(OrvanEngine::kScriptClassGenericDefinition) && key->parent)
        key = key->parent;
    if (auto it = m_CallbackMap.find(key); it != m_CallbackMap.end())
        return it->second;
    static const char* const kNames[kPlayableScriptCallbackCount] = {"PrepareFrame", "ProcessFrame", "OnSetTime", "OnSetPlayState", "OnDestroy"};
    PlayableScriptMethods entry;
    bool any = false;
    for (int i = 0; i < kPlayableScriptCallbackCount; ++i)
    {
        // The walk goes from the class to its ancestors, so the nearest implementation wins and
        // each callback may come from a different level. The topmost class is left out.
        for (const OrvanEngine::ScriptClass* c = key; c && c != root; c = c->parent)
        {
            OrvanEngine::ScriptMethodEntry found = OrvanEngine::FindScriptMethod(c, kNames[i], -1, OrvanEngine::kMethodOwnClassOnly);
            if (found)
            {
                entry.methods[i] = found.method;
                any = true;
                break;
            }
        }
    }
    // The limit keeps the number within int16_t: with 32766 sets stored, one more gets 32767, the
    // largest value, and after that the answer is -1.
    if (!any || m_Callbacks.size() >= 0x7fff)
    {
        m_CallbackMap[key] = -1;
        return -1;
    }
    m_Callbacks.push_back(entry);
    // Read after the push, so numbers start at 1 and set n sits at position n - 1.
    const auto index = static_cast<int16_t>(m_Callbacks.size());
    m_CallbackMap[key] = index;
    return index;
}

void DirectorScheduler::ClearScriptCallbacks()
{
    m_Callbacks.clear();
    m_CallbackMap.clear();
}

void DirectorScheduler::Register(GraphPlayback* playback)
{
    if (m_InUpdate)
        DirectorPushItem(m_RegisterStack, playback);
    else
        RegisterNow(playback);
}

void DirectorScheduler::RegisterNow(GraphPlayback* playback)
{
    // timeList is negative while the playback is on no list, which makes a second registration
    // harmless. One stopped while still queued must not enter the lists, as it is about to be
    // freed.
    if (playback->timeList >= 0 || playback->destructionRequested)
        return;
    // Stage 0 runs on fixed time and the others on frame time; a value out of range is moved to
    // the nearest stage.
    const int stage = std::clamp(playback->updateStage, 0, kDirectorStageCount - 1);
    if (stage == 0)
    {
        m_FixedTime.push_back(playback);
        playback->timeList = 1;
    }
    else
    {
        m_FrameTime.push_back(playback);
        playback->timeList = 0;
    }
    std::vector<DirectorStageCallbackPair> callbacks;
    // The four arrays run in parallel, one element per player. A playback started with a null root
    // has none, so its time advances but nothing is evaluated.
    for (size_t j = 0; j < playback->players.size(); ++j)
    {
        DirectorEvaluationEntry entry;
        entry.playback = playback;
        entry.player = playback->players[j];
        entry.outputIndex = playback->outputIndices[j];
        entry.root = playback->roots[j];
        entry.topologyHash = playback->hashes[j];
        (playback->frame.onWorkerThread ? m_Worker : m_Main)[stage].push_back(entry);
        callbacks.clear();
        entry.player->CollectStageCallbacks(callbacks);
        for (const DirectorStageCallbackPair& pair : callbacks)
        {
            if (pair.stage < 0 || pair.stage >= kDirectorStageCount || !pair.callback)
                continue;
            std::vector<Group>& groups = m_Groups[pair.stage];
            auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.callback == pair.callback; });
            if (group == groups.end())
            {
                groups.push_back(Group{pair.callback, {}});
                // Found again from the end, since push_back may have moved the vector and
                // invalidated the iterator.
                group = groups.end() - 1;
            }
            group->entries.push_back(static_cast<const DirectorStageEntry&>(entry));
        }
    }
}

// Only queues the playback, even between stage runs; lists and memory are dealt with in
// DrainUnregisterQueue. A playback can be queued twice, first as started and later with
// destruction requested.
void DirectorScheduler::Unregister(GraphPlayback* playback)
{
    if (!playback)
        return;
    if (playback->started || playback->destructionRequested)
    {
        playback->started = 0;
        DirectorPushItem(m_UnregisterStack, playback);
    }
}

void DirectorScheduler::RemovePlayback(GraphPlayback* playback)
{
    if (playback->timeList < 0)
        return;
    DirectorSwapRemove(playback->timeList == 1 ? m_FixedTime : m_FrameTime, [&](GraphPlayback* p) { return p == playback; });
    playback->timeList = -1;
    // Must give the same stage as RegisterNow did, or the entries would not be found.
    const int stage = std::clamp(playback->updateStage, 0, kDirectorStageCount - 1);
    auto refers = [&](const DirectorStageEntry& e) { return e.playback == playback; };
    DirectorSwapRemove(m_Worker[stage], refers);
    DirectorSwapRemove(m_Main[stage], refers);
    // A player's callbacks may name stages other than the playback's own, so the groups of all
    // stages are searched.
    for (std::vector<Group>& groups : m_Groups)
        for (Group& group : groups)
            DirectorSwapRemove(group.entries, refers);
}

void DirectorScheduler::RemovePlayer(DirectorPlayer* player)
{
    auto onlyThis = [&](const GraphPlayback* p) {
        // The test for empty is needed because all_of is true for an empty range, which would
        // remove playbacks that have no players.
        return !p->players.empty() && std::all_of(p->players.begin(), p->players.end(), [&](DirectorPlayer* q) { return q == player; });
    };
    if (m_InUpdate)
    {
        // The lists are being walked: the entries stay until the next stage run, without their player.
        auto forget = [&](DirectorStageEntry& e) {
            if (e.player == player)
                e.player = nullptr;
        };
        for (int s = 0; s < kDirectorStageCount; ++s)
        {
            std::for_each(m_Worker[s].begin(), m_Worker[s].end(), forget);
            std::for_each(m_Main[s].begin(), m_Main[s].end(), forget);
            for (Group& group : m_Groups[s])
                std::for_each(group.entries.begin(), group.entries.end(), forget);
        }
        return;
    }
    // Collected first, because RemovePlayback reorders and shortens the very lists walked here.
    std::vector<GraphPlayback*> gone;
    for (GraphPlayback* p : m_FrameTime)
        if (onlyThis(p))
            gone.push_back(p);
    for (GraphPlayback* p : m_FixedTime)
        if (onlyThis(p))
            gone.push_back(p);
    for (GraphPlayback* p : gone)
        RemovePlayback(p);
}

void DirectorScheduler::DrainDestroyQueue()
{
    DirectorDrain(m_DestroyStack, [](void* item) {
        auto* node = static_cast<Playable*>(item);
        node->ReleaseScriptObject();
        Playable::Delete(node);
    });
}

// Takes queued playbacks off the lists and frees those whose destruction was requested. Deletion
// waits until the whole queue has been read, and each pointer is noted once, because a later
// element may name the same playback again.
void DirectorScheduler::DrainUnregisterQueue()
{
    std::vector<GraphPlayback*> freed;
    DirectorDrain(m_UnregisterStack, [&](void* item) {
        auto* playback = static_cast<GraphPlayback*>(item);
        RemovePlayback(playback);
        if (playback->destructionRequested && std::find(freed.begin(), freed.end(), playback) == freed.end())
            freed.push_back(playback);
    });
    for (GraphPlayback* playback : freed)
    {
        if (playback->playerDataHandle)
            OrvanEngine::ScriptHandleFree(playback->playerDataHandle);
        delete playback;
    }
}

void DirectorScheduler::DrainQueues()
{
    // Registrations come first: a playback both started and stopped since the last drain sits on
    // both stacks, and the unregister pass would free it before this one looked at it.
    DirectorDrain(m_RegisterStack, [&](void* item) { RegisterNow(static_cast<GraphPlayback*>(item)); });
    DrainUnregisterQueue();
    DrainDestroyQueue();
}

void DirectorScheduler::AdvanceList(std::vector<GraphPlayback*>& list, double scaled, double unscaled, float timeScale, bool fixed)
{
    if (list.empty())
        return;
    DirectorAdvanceJob job{&list, scaled, unscaled, timeScale, fixed};
    if (JobSystemExists())
    {
        JobFence fence;
        ScheduleJobForEach(fence, &DirectorAdvanceOne, &job, static_cast<uint32_t>(list.size()));
        // The job data lives on this stack frame, so the function must not return before the work
        // is done.
        SyncFence(fence);
    }
    else
        for (unsigned i = 0; i < list.size(); ++i)
            DirectorAdvanceOne(&job, i);
}

void DirectorScheduler::AdvanceFrameTime(double delta, double unscaledDelta, float timeScale)
{
    m_Pool.Replenish();
    AdvanceList(m_FrameTime, delta, unscaledDelta, timeScale, false);
}

// The fixed delta fills both the scaled and the unscaled slot.
void DirectorScheduler::AdvanceFixedTime(double fixedDelta, float timeScale) { AdvanceList(m_FixedTime, fixedDelta, fixedDelta, timeScale, true); }

void DirectorScheduler::RunStage(int stage)
{
    if (stage < 0 || stage >= kDirectorStageCount)
        return;
    // Has to happen before the flag is set, since draining adds to and removes from the lists
    // walked below.
    DrainQueues();
    // Cleared however the run ends (a callback that throws included).
    struct InUpdateScope
    {
        uint8_t& flag;
        ~InUpdateScope() { flag = 0; }
    } inUpdate{m_InUpdate};
    m_InUpdate = 1;
    JobFence fence;
    DirectorWorkerJob workerJob{&m_Worker[stage]};
    const bool parallel = !m_Worker[stage].empty() && JobSystemExists();
    // Worker entries run beside the main ones. All entries of a playback go to the same list, so
    // its frame data is not prepared from both sides at once.
    if (parallel)
        ScheduleJob(fence, &DirectorWorkerJobRun, &workerJob, kJobScheduleReleaseAtOnce);
    else if (!m_Worker[stage].empty())
        DirectorWorkerJobRun(&workerJob);
    for (DirectorEvaluationEntry& entry : m_Main[stage])
        DirectorHandleEntry(entry);
    // The callbacks below read the frames that the job prepares, so it must have finished by now.
    if (parallel)
        SyncFence(fence);
    // A group stays after its last entry is removed, so a callback must cope with an empty list.
    for (size_t g = 0; g < m_Groups[stage].size(); ++g)
    {
        Group& group = m_Groups[stage][g];
        group.callback(group.entries);
    }
}
