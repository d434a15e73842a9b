#include "Runtime/Analytics/CloudServiceHandler.h"

#include <cstdio>
#include <mutex>

#include <sys/stat.h>

#include "Runtime/Analytics/CloudWebServicesManager.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Memory/Memory.h"

namespace OrvanEngine::CloudWebService
{
namespace handler_detail
{
std::mutex g_BaseFolderMutex;
std::string g_BaseFolderOverride;
}

const char* CloudServiceTypeName(int32_t type)
{
    switch (type)
    {
    case kCloudServiceAnalytics: return "Analytics";
    case kCloudServiceEditorAnalytics: return "EditorAnalytics";
    default: return "UnknownType";
    }
}

void CloudServiceHandler::SetBaseFolderOverride(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(handler_detail::g_BaseFolderMutex);
    handler_detail::g_BaseFolderOverride = folder;
}

std::string CloudServiceHandler::BaseFolder()
{
    {
        std::lock_guard<std::mutex> lock(handler_detail::g_BaseFolderMutex);
        if (!handler_detail::g_BaseFolderOverride.empty())
            return handler_detail::g_BaseFolderOverride;
    }
    std::string base = GetPersistentDataPath();
    if (base.empty())
        base = GetTemporaryCachePath();
    return base;
}

CloudServiceHandler::CloudServiceHandler(int32_t type) : m_Type(type), m_ServiceName(CloudServiceTypeName(type)), m_Dispatcher(&m_RestClient)
{
}

CloudServiceHandler::~CloudServiceHandler()
{
    Shutdown();
}

bool CloudServiceHandler::Initialize(const std::string& projectId)
{
    if (IsInitialized())
        return false;
    m_ProjectId = projectId;
    m_ServiceFolder = BaseFolder() + "/Orvan/" + projectId + "/" + m_ServiceName;
    m_ArchiveFolder = JoinCloudPath(m_ServiceFolder, "ArchivedEvents");
    CreateCloudFolders(m_ArchiveFolder);   // a failure makes each save fail softly
    m_Scheduler.Start();
    m_ReadBuffer = static_cast<char*>(ORVAN_MALLOC(kMemCloudService, kReadBufferSize));
    m_Producer.Init(m_ArchiveFolder, &m_Scheduler);
    m_Dispatcher.Init(m_ArchiveFolder, m_ReadBuffer, kReadBufferSize, &m_Scheduler);
    m_Producer.SetListener(&m_Dispatcher);
    if (CloudWebServicesManager* manager = GetCloudWebServicesManagerIfExists())
        manager->AddToUpdateList(this);
    m_Initialized.store(1);
    return true;
}

bool CloudServiceHandler::StartEventQueue(const std::string& header, uint32_t maxEventsPerBlock, uint32_t flushSeconds)
{
    return m_Producer.Start(header, int32_t(maxEventsPerBlock), int32_t(flushSeconds));
}

bool CloudServiceHandler::StartEventDispatch(const DispatchConfig& config, const WWWRestHeaderMap& headers)
{
    // A running dispatcher keeps what it has: its worker reads the configuration and sets
    // the body headers in the same map.
    if (m_Dispatcher.GetState() == DataDispatcher::kStateRunning)
        return true;
    m_DispatchConfig = config;
    m_RestClient.GetRequestHeaders() = headers;
    return m_Dispatcher.Start(&m_DispatchConfig);
}

bool CloudServiceHandler::FlushEvents()
{
    m_Dispatcher.ScheduleDispatch();
    return m_Producer.ScheduleFlush();
}

bool CloudServiceHandler::DownloadFile(const std::string& name, const std::string& url, const WWWRestHeaderMap* headers)
{
    if (!IsInitialized())
        return false;
    WebFileDownloader* d = ORVAN_NEW(WebFileDownloader, kMemCloudService)();
    if (!d->Prepare(m_ServiceFolder, name, url))
    {
        ORVAN_DELETE(d, kMemCloudService);
        return false;
    }
    if (headers)
        d->Client().GetRequestHeaders() = *headers;
    m_Downloads.push_back(d);
    if (m_Downloads.size() == 1)
        d->Client().Get();
    return true;
}

void CloudServiceHandler::UpdateDownloads()
{
    if (m_Downloads.empty())
        return;
    WebFileDownloader* d = m_Downloads.front();
    d->Client().Update();
    if (!d->IsDone())
        return;
    d->CheckEntityTag();
    if (ICloudServiceHandlerListener* listener = m_Listener.load())
        listener->OnDownloadFinished(d->GetName(), d->GetEntityTag(), d->IsChanged(), d->Client().GetResponseCode());
    // The listener may have queued another download behind this one.
    m_Downloads.pop_front();
    ORVAN_DELETE(d, kMemCloudService);
    if (!m_Downloads.empty())
        m_Downloads.front()->Client().Get();
}

bool CloudServiceHandler::WriteFile(const std::string& name, const void* data, size_t length)
{
    if (!IsInitialized())
        return false;
    RestFileDownloader file;
    if (!file.SetFilePath(JoinCloudPath(m_ServiceFolder, name)))
        return false;
    if (length == 0)
    {
        // An empty text still replaces what the file held.
        FILE* f = std::fopen(file.GetPath().c_str(), "wb");
        return f && std::fclose(f) == 0;
    }
    return file.OnData(data, length) == length;
}

bool CloudServiceHandler::ReadFile(const std::string& name, std::string& out) const
{
    if (!IsInitialized())
        return false;
    FILE* f = std::fopen(JoinCloudPath(m_ServiceFolder, name).c_str(), "rb");
    if (!f)
        return false;
    struct stat st;
    const bool sized = ::fstat(::fileno(f), &st) == 0 && st.st_size > 0;
    bool ok = false;
    if (sized)
    {
        out.resize(static_cast<size_t>(st.st_size));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

struct CloudServiceHandler::ReadJob
{
    std::string name;
    CloudServiceHandler* handler;
};

bool CloudServiceHandler::ReadFileAsync(const std::string& name)
{
    if (!IsInitialized())
        return false;
    ReadJob* job = ORVAN_NEW(ReadJob, kMemCloudService){name, this};
    if (!m_Scheduler.ScheduleJob(&CloudServiceHandler::ReadFileJob, job))
    {
        ORVAN_DELETE(job, kMemCloudService);
        return false;
    }
    return true;
}

void CloudServiceHandler::ReadFileJob(void* data)
{
    ReadJob* job = static_cast<ReadJob*>(data);
    CloudServiceHandler* h = job->handler;
    if (h->IsInitialized())
    {
        std::string content;
        const bool ok = h->ReadFile(job->name, content);
        if (ICloudServiceHandlerListener* listener = h->m_Listener.load())
            listener->OnFileRead(job->name, ok ? content : std::string(), ok);
    }
    ORVAN_DELETE(job, kMemCloudService);
}

void CloudServiceHandler::PostMainThreadJob(CloudJobFunction function, void* data)
{
    std::lock_guard<std::mutex> lock(m_MainThreadMutex);
    m_MainThreadJobs.push_back(MainThreadJob{function, data});
}

void CloudServiceHandler::ClearMainThreadJobs()
{
    std::lock_guard<std::mutex> lock(m_MainThreadMutex);
    m_MainThreadJobs.clear();
}

bool CloudServiceHandler::Update()
{
    if (!IsInitialized() || m_Type == kCloudServiceEditorAnalytics)
        return true;
    std::vector<MainThreadJob> jobs;
    {
        std::lock_guard<std::mutex> lock(m_MainThreadMutex);
        jobs.swap(m_MainThreadJobs);
    }
    for (const MainThreadJob& j : jobs)
        j.function(j.data);
    UpdateDownloads();
    m_Producer.CheckTimer();
    m_Dispatcher.Update();
    return false;
}

bool CloudServiceHandler::Shutdown()
{
    if (!IsInitialized())
        return false;
    m_Initialized.store(0);
    if (CloudWebServicesManager* manager = GetCloudWebServicesManagerIfExists())
        manager->RemoveFromUpdateList(this);
    m_Producer.Shutdown();
    m_Dispatcher.Shutdown();
    m_Scheduler.Stop();
    ORVAN_FREE(kMemCloudService, m_ReadBuffer);
    m_ReadBuffer = nullptr;
    for (WebFileDownloader* d : m_Downloads)
        ORVAN_DELETE(d, kMemCloudService);
    m_Downloads.clear();
    return true;
}

void CloudServiceHandler::Release()
{
    if (m_ReferenceCount.fetch_sub(1) != 1)
        return;
    Shutdown();
    if (CloudWebServicesManager* manager = GetCloudWebServicesManagerIfExists())
        manager->ForgetHandler(this);
    ORVAN_DELETE(this, kMemCloudService);
}
}
