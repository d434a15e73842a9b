#pragma once
// Posts the events of closed and archived data blocks to the events endpoint, one body at
// a time: limited events per body, retries after the configured delays, a pause after a
// run of back-to-back bodies, expiry of old blocks, and a report for folders that resist
// deletion. Its work runs on the handler's worker; the main thread polls the request.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Analytics/DataBlock.h"
#include "Runtime/Analytics/DataProducer.h"
#include "Runtime/Analytics/RestClient.h"

namespace OrvanEngine::CloudWebService
{
class ICloudJobScheduler;

struct DispatchConfig
{
    bool objectFraming = true;
    uint32_t maxEventsPerPost = 1;
    uint32_t sessionExpirySeconds = 2592000;
    uint32_t maxContinuousRequests = 20;
    uint32_t continuousWaitSeconds = 60;
    std::string headerKey = "header";
    std::string eventsKey = "events";
    std::string url;
    std::vector<int32_t> retryDelays;
};

class DataDispatcher : public IDataProducerListener, public IRestDownloaderListener
{
public:
    enum State : uint32_t
    {
        kStateNone = 0,
        kStateRunning = 1,
        kStateReady = 3,
    };
    // A wait is never shorter: a delay of 0 would stall the block, a negative one post every frame.
    static constexpr uint32_t kMinimumWaitSeconds = 1;
    static constexpr uint32_t kDefaultRetrySeconds = 60;

    explicit DataDispatcher(IRestClient* client) : m_Client(client) {}
    ~DataDispatcher() override = default;
    DataDispatcher(const DataDispatcher&) = delete;
    DataDispatcher& operator=(const DataDispatcher&) = delete;

    bool Init(const std::string& archiveFolder, char* readBuffer, size_t readBufferSize, ICloudJobScheduler* scheduler);
    bool Start(DispatchConfig* config);
    bool Stop();
    bool Shutdown();
    void ScheduleDispatch();
    void ResetRetry();
    // Main thread, every frame. It also logs what the posts came to, told on any thread:
    // "Analytics: events post (try N) delivered (CODE)", "... refused (CODE)" (dropped),
    // "... not delivered (CODE), next try in S s", and "Analytics: no closed block left to post"
    // when the dispatch goes idle after a post.
    void Update();

    void OnBlockSaved(DataBlock& block) override;
    void OnBlockReady(DataBlock& block) override;
    void OnDownloaderDone(RestDownloader& downloader) override;

    uint32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    uint32_t GetWaitSeconds() const { return m_WaitSeconds.load(std::memory_order_acquire); }
    const std::string& GetBody() const { return m_Body; }

private:
    static void DispatchNextJob(void* self);
    static void OnPostDoneJob(void* self);
    static void OnWaitElapsedJob(void* self);

    bool IsRunning() const { return GetState() == kStateRunning; }
    void DispatchNext();
    bool BeginBlock(DataBlock& block);
    uint64_t PreparePost(DataBlock& block);
    void SetBodyHeaders();
    void Post();
    void OnPostDone();
    void OnWaitElapsed();
    bool IsExpired(uint32_t firstEventTime, uint32_t now) const;
    bool FinishBlock(DataBlock& block, bool report);
    void AbandonBlock(DataBlock& block);
    void PostDeleteFailed(DataBlock& block);
    DataBlock* LoadNextArchivedBlock();
    void StartWait(uint32_t seconds);
    void TellAnswer(std::string line);
    void LogAnswers();

    std::atomic<uint32_t> m_State{kStateNone};
    DispatchConfig* m_Config = nullptr;
    std::string m_ArchiveFolder;
    ICloudJobScheduler* m_Scheduler = nullptr;
    std::string m_FillingBlockName;
    uint8_t m_Idle = 1;
    char* m_ReadBuffer = nullptr;
    uint64_t m_ReadBufferSize = 0;
    uint64_t m_PostCount = 0;
    uint64_t m_RetryCount = 0;
    std::atomic<uint64_t> m_RetryIndex{0};
    std::atomic<uint32_t> m_WaitStart{0};
    std::atomic<uint32_t> m_WaitSeconds{0};
    uint32_t m_ContinuousRequests = 0;
    uint32_t m_ExpiredDropped = 0;
    IRestClient* m_Client;
    RestDownloader m_Downloader;
    std::string m_Body;
    DataBlock* m_CurrentBlock = nullptr;
    DataBlock m_LoadBlock;
    std::set<std::string> m_FailedFolders;
    std::atomic<bool> m_PostedSinceIdle{false};
    std::mutex m_AnswersMutex;
    std::vector<std::string> m_Answers;   // for the main thread's log
};

// 32 lower-case hex digits of the body's 128-bit hash, both seeds 0.
std::string DataBlockIdOf(const std::string& body);
}
