#pragma once
// The one scheduler of playable graphs: it owns every playback in progress, the
// per-stage work lists, the connection pool, the script-callback table and the
// queues through which registering, unregistering and destroying wait for the
// start of the next stage run. The player loop calls its nine hooks.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/Director/Playable.h"

namespace OrvanEngine
{
struct ScriptMethod;
}

enum { kDirectorStageCount = 7 };

struct GraphPlayback
{
    int32_t timeMode = 1;   // 0, 1 scaled delta; 2 unscaled; 3 manual (never registered)
    std::vector<DirectorPlayer*> players;
    std::vector<Playable*> roots;
    std::vector<uint64_t> hashes;
    std::vector<int32_t> outputIndices;
    PlayableFrameData frame;
    OrvanEngine::ScriptObject* playerData = nullptr;
    int32_t updateStage = 2;
    uint8_t started = 0;
    uint8_t destructionRequested = 0;
    uint32_t playerDataHandle = 0;
    // Which time list holds it: -1 none, 0 frame time, 1 fixed time.
    int8_t timeList = -1;
};

struct DirectorStageEntry
{
    GraphPlayback* playback = nullptr;
    DirectorPlayer* player = nullptr;   // null once the player went while a stage ran
    int32_t outputIndex = 0;
    Playable* root = nullptr;
};
struct DirectorEvaluationEntry : DirectorStageEntry
{
    uint64_t topologyHash = 0;
};

using DirectorStageCallback = void (*)(std::vector<DirectorStageEntry>& entries);
struct DirectorStageCallbackPair
{
    DirectorStageCallback callback;
    int32_t stage;
};

// The cached script callbacks of one class.
enum PlayableScriptCallback
{
    kPlayablePrepareFrame,
    kPlayableProcessFrame,
    kPlayableOnSetTime,
    kPlayableOnSetPlayState,
    kPlayableOnDestroy,
    kPlayableScriptCallbackCount
};
struct PlayableScriptMethods
{
    const OrvanEngine::ScriptMethod* methods[kPlayableScriptCallbackCount] = {};
};

class DirectorScheduler
{
public:
    DirectorScheduler();
    ~DirectorScheduler();
    DirectorScheduler(const DirectorScheduler&) = delete;
    DirectorScheduler& operator=(const DirectorScheduler&) = delete;

    void Register(GraphPlayback* playback);
    // Stop and destruction: taken off the lists at the next stage run, freed when marked.
    void Unregister(GraphPlayback* playback);
    // At once: every registered playback played only by this player.
    void RemovePlayer(DirectorPlayer* player);
    void QueueDestroy(Playable* node);

    PlayableConnectionPool& GetConnectionPool() { return m_Pool; }
    PlayableHandleNode* TakeHandleNode();

    // The callback entry of a class: n > 0 counted from 1, -1 for a class with none.
    int16_t LookUpScriptCallbacks(const OrvanEngine::ScriptClass* klass);
    const PlayableScriptMethods& GetScriptCallbacks(int16_t index) const { return m_Callbacks[static_cast<size_t>(index - 1)]; }
    void ClearScriptCallbacks();

    // The frame-time hook (the pool is replenished first) and the fixed-time hook.
    void AdvanceFrameTime(double delta, double unscaledDelta, float timeScale);
    void AdvanceFixedTime(double fixedDelta, float timeScale);
    // One stage hook.
    void RunStage(int stage);
    // The queued requests (what a stage run does first; also at leaving play).
    void DrainQueues();

    bool IsInUpdate() const { return m_InUpdate != 0; }
    size_t GetFrameTimeCount() const { return m_FrameTime.size(); }
    size_t GetFixedTimeCount() const { return m_FixedTime.size(); }
    size_t GetEntryCount(int stage, bool worker) const { return (worker ? m_Worker : m_Main)[stage].size(); }

private:
    struct Group
    {
        DirectorStageCallback callback;
        std::vector<DirectorStageEntry> entries;
    };
    void RegisterNow(GraphPlayback* playback);
    void RemovePlayback(GraphPlayback* playback);
    void DrainDestroyQueue();
    void DrainUnregisterQueue();
    static void AdvanceList(std::vector<GraphPlayback*>& list, double scaled, double unscaled, float timeScale, bool fixed);

    std::vector<DirectorEvaluationEntry> m_Worker[kDirectorStageCount];
    std::vector<DirectorEvaluationEntry> m_Main[kDirectorStageCount];
    std::vector<Group> m_Groups[kDirectorStageCount];
    std::vector<GraphPlayback*> m_FrameTime;
    std::vector<GraphPlayback*> m_FixedTime;
    std::unordered_map<const OrvanEngine::ScriptClass*, int16_t> m_CallbackMap;
    std::vector<PlayableScriptMethods> m_Callbacks;
    uint8_t m_InUpdate = 0;
    PlayableConnectionPool m_Pool;
    LockFreeStack* m_RegisterStack = nullptr;
    LockFreeStack* m_UnregisterStack = nullptr;
    LockFreeStack* m_DestroyStack = nullptr;
    LockFreeStack* m_HandleStack = nullptr;
    // Every handle node made: they stay with their playables until shutdown.
    std::vector<PlayableHandleNode*> m_HandleNodes;
};

// Null before start-up and after shutdown.
DirectorScheduler* GetDirectorScheduler();
void CreateDirectorScheduler();
void DestroyDirectorScheduler();

// Advancing one playback by d: counter, previous time, time, scale.
void AdvancePlaybackTime(GraphPlayback& playback, double delta, float timeScale);
// The bind-time and stage-time pass: PrepareFrame over playing inputs, the hash out.
uint64_t PreparePlaybackGraph(GraphPlayback& playback, Playable* root, DirectorPlayer* player, int32_t outputIndex, uint8_t* workerThread);
