/*
 * Gathers events into data blocks and passes each block on when it is full, flagged, timed out or
 * flushed. AddEvent only queues an entry; its job appends it to the current block, taking a free
 * one from a fixed set if there is none. FlushBlock ends a block: it saves it, offers it to the
 * listener and resets it unless it is being dispatched. Atomics carry the state, the timer and the
 * number of pending adds between callers and jobs. Init must come before Start.
 */
#include "Runtime/Analytics/DataProducer.h"

#include "Runtime/Analytics/CloudJobScheduler.h"
#include "Runtime/Analytics/CloudServiceEvent.h"
#include "Runtime/Core/Memory/Memory.h"

namespace OrvanEngine::CloudWebService
{
// A job takes a single pointer, so this pairs the producer with a slot. CheckTimer allocates it
// and FlushExpiredJob frees it, or CheckTimer itself when scheduling fails.
struct DataProducer::BlockJobData
{
    DataProducer* producer;
    uint32_t slot;
};

bool DataProducer::Init(const std::string& archiveFolder, ICloudJobScheduler* scheduler)
{
    if (GetState() != kStateNone)
        return false;
    m_Scheduler = scheduler;
    m_Current.store(kNoBlock);
    for (uint32_t i = 0; i < kBlockCount; ++i)
    {
        DataBlock& b = m_Blocks[i];
        b.Reset();
        b.slot = static_cast<uint16_t>(i);
        b.producer = this;
        b.folder = archiveFolder;
    }
    m_State.store(kStateReady, std::memory_order_release);
    return true;
}

// A call while already started returns true and ignores its arguments. Blocks copy the header in
// AcquireBlock, so one already being filled keeps the old header.
bool DataProducer::Start(const std::string& header, int32_t maxEventsPerBlock, int32_t flushSeconds)
{
    const uint32_t s = GetState();
    if (s == kStateNone)
        return false;
    if (s == kStateStarted)
        return true;
    m_MaxEventsPerBlock.store(maxEventsPerBlock);
    m_FlushSeconds.store(flushSeconds);
    {
        std::lock_guard<std::mutex> lock(m_HeaderMutex);
        m_Header = header;
    }
    m_TimerActive.store(0);
    m_TimerTag.store(0);
    m_LastTag = 0;
    m_State.store(kStateStarted, std::memory_order_release);
    return true;
}

bool DataProducer::Pause(bool flush)
{
    if (GetState() != kStateStarted)
        return false;
    m_State.store(kStatePaused, std::memory_order_release);
    if (flush)
        m_Scheduler->ScheduleJob(&DataProducer::FlushCurrentJob, this);
    return true;
}

bool DataProducer::ScheduleFlush()
{
    if (GetState() == kStateNone)
        return false;
    m_Scheduler->ScheduleJob(&DataProducer::FlushCurrentJob, this);
    return true;
}

bool DataProducer::Stop()
{
    if (!IsRunning())
        return false;
    m_State.store(kStateReady, std::memory_order_release);
    m_TimerActive.store(0);
    // The block is flushed on the worker, behind any add still pending (the last of which
    // flushes it itself): a flush here could meet a pause's flush job on the same block.
    if (m_PendingAdds.load() == 0 && m_Current.load() != kNoBlock)
        m_Scheduler->ScheduleJob(&DataProducer::FlushCurrentJob, this);
    return true;
}

bool DataProducer::Shutdown()
{
    if (GetState() == kStateNone)
        return false;
    m_State.store(kStateNone, std::memory_order_release);
    return true;
}

bool DataProducer::AddEvent(EventEntry* entry)
{
    if (!entry || !IsRunning())
        return false;
    // Raised before scheduling, because the job may run at once and reads this count to learn
    // whether it is the last add.
    m_PendingAdds.fetch_add(1);
    entry->producer = this;
    entry->AddRef();   // the job's reference; the job finds the producer in the entry
    if (!m_Scheduler->ScheduleJob(&DataProducer::AddEventJob, entry))
    {
        entry->Release();
        m_PendingAdds.fetch_sub(1);
        return false;
    }
    return true;
}

void DataProducer::AddEventJob(void* data)
{
    EventEntry* entry = static_cast<EventEntry*>(data);
    // Read before Release, which may end the entry's life. The pending count drops last, so
    // AddEventOnWorker still finds this add included.
    DataProducer* self = entry->producer;
    self->AddEventOnWorker(entry);
    entry->Release();
    self->m_PendingAdds.fetch_sub(1);
}

void DataProducer::AddEventOnWorker(EventEntry* entry)
{
    if (m_Current.load() == kNoBlock && !AcquireBlock())
        return;   // every block is taken: the event is dropped
    DataBlock& block = m_Blocks[m_Current.load()];
    block.Append(entry);
    if (block.id == 0)
        block.StampId();
    block.dirty = 1;
    const int32_t maxEvents = m_MaxEventsPerBlock.load();
    // The casts turn a negative limit into a huge number, so -1 does not fill a block by count,
    // while 0 makes it full at its first event.
    bool full = uint64_t(block.events.size()) >= uint64_t(int64_t(maxEvents));
    if (IsRunning())
    {
        if (entry->flags & kEventCloseBlockFlag)
            full = true;
        else if (entry->flags & kEventSaveBlockFlag)
        {
            block.Save();
            if (block.events.size() == 1 && m_Listener)
                m_Listener->OnBlockSaved(block);
        }
        if (!block.timerArmed.load() && !full)
        {
            // The slot in the low 16 bits and the block's time in the upper 32 form a tag by which
            // CheckTimer notices another block and restarts its count. It is stored before
            // m_TimerActive is set, so the timer starts with this block's tag.
            m_TimerTag.store(uint64_t(block.slot) | (uint64_t(block.time) << 32));
            block.timerArmed.store(1);
            block.timerExpired.store(0);
            m_TimerActive.store(1);
        }
        if (full)
        {
            m_TimerActive.store(0);
            FlushBlock(block);
        }
        return;
    }
    // This add still counts itself, so 1 means that no other is pending. Stop schedules no flush
    // while adds are pending, which leaves it to the last one.
    if (full || m_PendingAdds.load() == 1)
    {
        m_TimerActive.store(0);
        FlushBlock(block);
    }
}

void DataProducer::FlushCurrentJob(void* data)
{
    DataProducer* self = static_cast<DataProducer*>(data);
    const uint32_t current = self->m_Current.load();
    if (current != kNoBlock)
    {
        self->m_TimerActive.store(0);
        self->FlushBlock(self->m_Blocks[current]);
    }
}

void DataProducer::FlushExpiredJob(void* data)
{
    BlockJobData* job = static_cast<BlockJobData*>(data);
    DataProducer* self = job->producer;
    DataBlock& block = self->m_Blocks[job->slot];
    ORVAN_DELETE(job, kMemCloudService);
    // The block may have been flushed since its timer ran out. FlushBlock clears both flags, so a
    // late job then leaves the slot alone.
    if (block.timerArmed.load() && block.timerExpired.load() && self->IsRunning())
        self->FlushBlock(block);
}

// Saving comes before the listener is told, because a busy dispatcher leaves the block to be found
// in the archive. A block it took has dispatching set, and the dispatcher resets it when done.
void DataProducer::FlushBlock(DataBlock& block)
{
    uint32_t expected = block.slot;
    m_Current.compare_exchange_strong(expected, kNoBlock);
    block.timerArmed.store(0);
    block.timerExpired.store(0);
    if (block.dirty)
        block.Save();
    if (m_Listener && IsRunning())
        m_Listener->OnBlockReady(block);
    if (!block.dispatching)
        block.Reset();
}

bool DataProducer::AcquireBlock()
{
    for (uint32_t i = 0; i < kBlockCount; ++i)
    {
        DataBlock& b = m_Blocks[i];
        if (b.inUse)
            continue;
        b.inUse = 1;
        {
            std::lock_guard<std::mutex> lock(m_HeaderMutex);
            b.header = m_Header;
        }
        m_Current.store(i);
        return true;
    }
    m_Current.store(kNoBlock);
    return false;
}

void DataProducer::CheckTimer()
{
    if (GetState() != kStateStarted || !m_TimerActive.load())
        return;
    const uint32_t now = CloudTimeSeconds();
    const uint64_t tag = m_TimerTag.load();
    uint32_t t0 = now;
    if (tag == m_LastTag)
        t0 = m_TagSeenAt;
    else
    {
        m_LastTag = tag;
        m_TagSeenAt = now;
    }
    // The time counts from when the tag was first seen here, not from the block's own time: with
    // 30 seconds, a tag first seen at 1000 is due at 1030. A limit of 0 or less is due at first
    // sight.
    if (int32_t(now - t0) < m_FlushSeconds.load())
        return;
    m_TimerActive.store(0);
    const uint32_t slot = uint32_t(tag & 0xFFFF) % kBlockCount;
    m_Blocks[slot].timerExpired.store(1);
    BlockJobData* job = ORVAN_NEW(BlockJobData, kMemCloudService){this, slot};
    if (!m_Scheduler->ScheduleJob(&DataProducer::FlushExpiredJob, job))
        ORVAN_DELETE(job, kMemCloudService);
}
}
