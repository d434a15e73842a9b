/*
 * Binds a playable graph to a player and manages the life of its playback. Play builds a
 * GraphPlayback, prepares the graph once and registers it with the scheduler; ProcessStage is the
 * callback through which the scheduler later processes the nodes. Stop detaches the playback at
 * once but leaves freeing it to the scheduler's queue, or frees it directly when there is no
 * scheduler.
 */
#include "Runtime/Director/DirectorPlayer.h"

#include "Platform/ScriptRuntime/ScriptHandles.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions.h"

DirectorPlayer::DirectorPlayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

DirectorPlayer::~DirectorPlayer()
{
    // A player destroyed without its clean-up still must not leave its playback on the lists.
    if (DirectorScheduler* scheduler = GetDirectorScheduler(); scheduler && m_Playback)
        scheduler->RemovePlayer(this);
    // In a destructor this call binds to DirectorPlayer's own Stop, never to an override.
    Stop();
}

template <class TransferFunction>
void DirectorPlayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
}

ORVAN_IMPLEMENT_SERIALIZE(DirectorPlayer)

void DirectorPlayer::CleanupBeforeDestroy()
{
    // Stop only queues the playback, so its entries would go on naming this player until the next
    // drain. RemovePlayer has to deal with them first.
    if (DirectorScheduler* scheduler = GetDirectorScheduler())
        scheduler->RemovePlayer(this);
    Stop();
    Super::CleanupBeforeDestroy();
}

void DirectorPlayer::CollectStageCallbacks(std::vector<DirectorStageCallbackPair>& callbacks)
{
    callbacks.push_back(DirectorStageCallbackPair{&DirectorPlayer::ProcessStage, 2});
}

void DirectorPlayer::OnGraphChanged(PlayableFrameData&, Playable*, int32_t) {}

void DirectorPlayer::SetTime(double time)
{
    if (m_Playback)
        m_Playback->frame.time = time;
}

double DirectorPlayer::GetTime() const { return m_Playback ? m_Playback->frame.time : 0.0; }

void DirectorPlayer::ApplyUpdateStage()
{
    // The scheduler finds a playback's entries again through updateStage, so the stage is set only
    // before the playback has started.
    if (m_Playback && !m_Playback->started)
        m_Playback->updateStage = 2;
}

void DirectorPlayer::Stop()
{
    GraphPlayback* playback = m_Playback;
    if (!playback)
        return;
    // Cleared first, so the player counts as stopped and GetTime gives 0.0 although the playback
    // may live on until the queue is drained.
    m_Playback = nullptr;
    playback->destructionRequested = 1;
    DirectorScheduler* scheduler = GetDirectorScheduler();
    if (scheduler)
        scheduler->Unregister(playback);
    else
    {
        if (playback->playerDataHandle)
            OrvanEngine::ScriptHandleFree(playback->playerDataHandle);
        delete playback;
    }
}

void DirectorPlayer::Play(Playable* root, OrvanEngine::ScriptObject* playerData)
{
    Stop();
    auto* playback = new GraphPlayback;
    m_Playback = playback;
    playback->timeMode = GetTimeMode();
    ApplyUpdateStage();
    if (!root)
        ErrorString("The playable you are trying to bind is null.");
    else
    {
        playback->players.push_back(this);
        // The last output is used: a root with 3 outputs gets index 2, one with none gets 0.
        playback->outputIndices.push_back(root->GetOutputCount() > 0 ? root->GetOutputCount() - 1 : 0);
        playback->roots.push_back(root);
        playback->frame.updateCount = 0;
        if (playerData)
            playback->playerDataHandle = OrvanEngine::ScriptHandleNew(playerData);
        uint8_t worker = 1;
        const uint64_t hash = PreparePlaybackGraph(*playback, root, this, playback->outputIndices.back(), &worker);
        playback->frame.onWorkerThread = worker;
        // Kept as the baseline, so the first stage run reports a topology change only if the graph
        // differs from this preparation.
        playback->hashes.push_back(hash);
    }
    if (!playback->started)
    {
        playback->playerData = playback->playerDataHandle ? OrvanEngine::ScriptHandleGetTargetRaw(playback->playerDataHandle) : nullptr;
        // Time mode 3 stays off the scheduler: the playback counts as started, but the scheduler
        // neither advances nor evaluates it.
        if (playback->timeMode != 3)
            if (DirectorScheduler* scheduler = GetDirectorScheduler())
                scheduler->Register(playback);
        playback->started = 1;
    }
}

namespace
{
void DirectorProcessVisit(void* userData, Playable* node, Playable*, DirectorPlayer* player, int32_t outputIndex, void* extra)
{
    node->ProcessFrame(outputIndex, *static_cast<const PlayableFrameData*>(userData), player, extra);
}
} // namespace

void DirectorPlayer::ProcessStage(std::vector<DirectorStageEntry>& entries)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // A copy, because ProcessFrame may lead to RemovePlayer, which blanks the player in the
        // list while this entry is still in use.
        const DirectorStageEntry entry = entries[i];
        if (!entry.player)
            continue;
        PlayableTraverseContext context;
        context.callback = &DirectorProcessVisit;
        context.visitPlaying = 0;
        TraverseGraph(context, &entry.playback->frame, entry.root, nullptr, entry.player, entry.outputIndex, entry.playback->playerData, 1.0f);
    }
}

namespace
{
const ClassImplementation kDirectorImplementations[] = {
    {ClassID(DirectorPlayer), &RegisterClassDescriptor<DirectorPlayer>, nullptr, nullptr, nullptr},
};
} // namespace

void AddDirectorClasses()
{
    static bool added = false;
    if (added)
        return;
    added = true;
    // The count must match the length of the table above.
    AddClassImplementations(kDirectorImplementations, 1);
}
