#pragma once
// One cloud service's folder and background pipeline: the event queue, its archive and
// dispatcher on one worker, one file download at a time, and small files of the folder.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>
#include <string>

#include "Runtime/Analytics/CloudJobScheduler.h"
#include "Runtime/Analytics/DataDispatcher.h"
#include "Runtime/Analytics/DataProducer.h"
#include "Runtime/Analytics/RestClient.h"

namespace OrvanEngine::CloudWebService
{
enum CloudServiceType : int32_t
{
    kCloudServiceUnknownType = 0,
    kCloudServiceAnalytics = 1,
    kCloudServiceEditorAnalytics = 2,
};
const char* CloudServiceTypeName(int32_t type);

class ICloudServiceHandlerListener
{
public:
    // Main thread: the first queued download ended.
    virtual void OnDownloadFinished(const std::string& name, const std::string& entityTag, bool changed, int32_t responseCode) = 0;
    // Worker thread: a ReadFileAsync ended.
    virtual void OnFileRead(const std::string& name, const std::string& content, bool success) = 0;
    virtual ~ICloudServiceHandlerListener() = default;
};

class CloudServiceHandler
{
public:
    static constexpr size_t kReadBufferSize = 2048;

    explicit CloudServiceHandler(int32_t type);
    ~CloudServiceHandler();
    CloudServiceHandler(const CloudServiceHandler&) = delete;
    CloudServiceHandler& operator=(const CloudServiceHandler&) = delete;

    bool Initialize(const std::string& projectId);
    void SetListener(ICloudServiceHandlerListener* listener) { m_Listener.store(listener); }
    bool StartEventQueue(const std::string& header, uint32_t maxEventsPerBlock, uint32_t flushSeconds);
    bool PauseEventQueue(bool flush) { return m_Producer.Pause(flush); }
    bool StopEventQueue() { return m_Producer.Stop(); }
    // Any thread.
    bool QueueEvent(EventEntry* entry) { return m_Producer.AddEvent(entry); }
    bool StartEventDispatch(const DispatchConfig& config, const WWWRestHeaderMap& headers);
    bool StopEventDispatch() { return m_Dispatcher.Stop(); }
    void ResetDispatchRetry() { m_Dispatcher.ResetRetry(); }
    bool FlushEvents();
    bool DownloadFile(const std::string& name, const std::string& url, const WWWRestHeaderMap* headers);
    bool WriteFile(const std::string& name, const void* data, size_t length);
    bool WriteFile(const std::string& name, const std::string& text) { return WriteFile(name, text.data(), text.size()); }
    bool ReadFile(const std::string& name, std::string& out) const;
    bool ReadFileAsync(const std::string& name);
    // Any thread: runs the function on the main thread at the start of the next Update.
    void PostMainThreadJob(CloudJobFunction function, void* data);
    void ClearMainThreadJobs();
    // Main thread, every frame: true when the handler leaves the update list.
    bool Update();
    bool Shutdown();
    void Release();

    int32_t GetType() const { return m_Type; }
    bool IsInitialized() const { return m_Initialized.load() != 0; }
    const std::string& GetServiceFolder() const { return m_ServiceFolder; }
    const std::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    DataProducer& Producer() { return m_Producer; }
    DataDispatcher& Dispatcher() { return m_Dispatcher; }
    CloudJobScheduler& Scheduler() { return m_Scheduler; }
    size_t GetDownloadCount() const { return m_Downloads.size(); }

    // The base folder of every service: the persistent data path, else the temporary cache path.
    static std::string BaseFolder();
    // Tests put a base folder of their own in (empty: the platform's).
    static void SetBaseFolderOverride(const std::string& folder);

private:
    struct ReadJob;
    static void ReadFileJob(void* data);
    void UpdateDownloads();

    int32_t m_Type;
    std::string m_ProjectId;
    std::string m_ServiceName;
    std::string m_ServiceFolder;
    std::string m_ArchiveFolder;
    DispatchConfig m_DispatchConfig;
    CloudJobScheduler m_Scheduler;
    DataProducer m_Producer;
    WWWRestClient m_RestClient;
    DataDispatcher m_Dispatcher;
    char* m_ReadBuffer = nullptr;
    std::atomic<int32_t> m_Initialized{0};
    std::atomic<int32_t> m_ReferenceCount{1};
    std::deque<WebFileDownloader*> m_Downloads;
    std::atomic<ICloudServiceHandlerListener*> m_Listener{nullptr};
    struct MainThreadJob
    {
        CloudJobFunction function;
        void* data;
    };
    std::mutex m_MainThreadMutex;
    std::vector<MainThreadJob> m_MainThreadJobs;
};
}
