#pragma once
// The event queue of one cloud service handler: events go into one of four data blocks on
// the handler's worker; a block closes when full, on its timer, when an event asks for it,
// or when the queue pauses or stops, and is then saved and handed to the dispatcher.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "Runtime/Analytics/DataBlock.h"

namespace OrvanEngine::CloudWebService
{
class ICloudJobScheduler;

class IDataProducerListener
{
public:
    // A block saved because of a save-at-once event while it holds exactly one event.
    virtual void OnBlockSaved(DataBlock& block) = 0;
    // A block closed while the producer is started or paused.
    virtual void OnBlockReady(DataBlock& block) = 0;
    virtual ~IDataProducerListener() = default;
};

class DataProducer
{
public:
    enum State : uint32_t
    {
        kStateNone = 0,
        kStateStarted = 1,
        kStatePaused = 2,
        kStateReady = 3,
    };
    static constexpr uint32_t kBlockCount = 4;
    static constexpr uint32_t kNoBlock = 4;

    DataProducer() = default;
    DataProducer(const DataProducer&) = delete;
    DataProducer& operator=(const DataProducer&) = delete;

    bool Init(const std::string& archiveFolder, ICloudJobScheduler* scheduler);
    bool Start(const std::string& header, int32_t maxEventsPerBlock, int32_t flushSeconds);
    bool Pause(bool flush);
    bool ScheduleFlush();
    bool Stop();
    bool Shutdown();
    // Any thread. Takes a reference of its own to the entry.
    bool AddEvent(EventEntry* entry);
    // Every frame on the main thread.
    void CheckTimer();

    void SetListener(IDataProducerListener* listener) { m_Listener = listener; }
    uint32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    DataBlock& GetBlock(uint32_t slot) { return m_Blocks[slot]; }
    uint32_t GetCurrentSlot() const { return m_Current.load(std::memory_order_acquire); }
    uint32_t GetPendingAdds() const { return m_PendingAdds.load(std::memory_order_acquire); }

private:
    struct BlockJobData;
    static void AddEventJob(void* data);
    static void FlushCurrentJob(void* data);
    static void FlushExpiredJob(void* data);

    void AddEventOnWorker(EventEntry* entry);
    void FlushBlock(DataBlock& block);
    bool AcquireBlock();
    bool IsRunning() const
    {
        const uint32_t s = GetState();
        return s == kStateStarted || s == kStatePaused;
    }

    std::atomic<uint32_t> m_State{kStateNone};
    std::atomic<int32_t> m_MaxEventsPerBlock{0};
    std::atomic<int32_t> m_FlushSeconds{0};
    // Set by Start on the main thread, copied into each block the worker opens.
    std::mutex m_HeaderMutex;
    std::string m_Header;
    ICloudJobScheduler* m_Scheduler = nullptr;
    IDataProducerListener* m_Listener = nullptr;
    std::array<DataBlock, kBlockCount> m_Blocks;
    std::atomic<uint32_t> m_Current{kNoBlock};
    std::atomic<uint32_t> m_PendingAdds{0};
    std::atomic<uint32_t> m_TimerActive{0};
    std::atomic<uint64_t> m_TimerTag{0};
    uint64_t m_LastTag = 0;
    uint32_t m_TagSeenAt = 0;
};
}
