/*
 * Turns closed data blocks into posts, one body at a time. A block comes from the archive through
 * DispatchNext, or straight from the producer through OnBlockReady while idle; BeginBlock makes it
 * the current one and PreparePost builds its next body. The answer reaches OnDownloaderDone, which
 * either starts a wait that Update watches or schedules OnPostDone to remove the sent events and
 * go on. Init must come before Start, which supplies the config that the posting steps read.
 */
#include "Runtime/Analytics/DataDispatcher.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include <dirent.h>
#include <sys/stat.h>

#include "Runtime/Analytics/CloudJobScheduler.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/SpookyHash.h"

namespace OrvanEngine::CloudWebService
{
namespace dispatch_detail
{
std::string DecimalText(uint64_t v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64, v);
    return text;
}

// Update compares waits as int32_t, hence the upper bound. Inputs of -5 and 0 give 1, 30 stays 30,
// and 3000000000 becomes 2147483647.
uint32_t AtLeastOneSecond(int64_t seconds)
{
    if (seconds < DataDispatcher::kMinimumWaitSeconds)
        return DataDispatcher::kMinimumWaitSeconds;
    return seconds > INT32_MAX ? uint32_t(INT32_MAX) : uint32_t(seconds);
}

// The archive's block folders (hidden ones too), in the file system's order.
bool ListBlockFolders(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return false;
    while (dirent* e = ::readdir(d))
    {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (::stat(JoinCloudPath(folder, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            names.push_back(name);
    }
    ::closedir(d);
    return true;
}
}

std::string DataBlockIdOf(const std::string& body)
{
    uint64_t h[2] = {0, 0};
    SpookyHash128(body.data(), body.size(), h[0], h[1]);
    std::string out;
    char digits[3];
    for (uint64_t half : h)
    {
        for (int i = 0; i < 8; ++i)
        {
            std::snprintf(digits, sizeof digits, "%02x", unsigned((half >> (8 * i)) & 0xFF));
            out += digits;
        }
    }
    return out;
}

bool DataDispatcher::Init(const std::string& archiveFolder, char* readBuffer, size_t readBufferSize, ICloudJobScheduler* scheduler)
{
    if (GetState() != kStateNone)
        return false;
    m_ReadBuffer = readBuffer;
    m_ReadBufferSize = readBufferSize;
    m_Scheduler = scheduler;
    m_CurrentBlock = nullptr;
    m_LoadBlock.Reset();
    m_LoadBlock.folder = archiveFolder;
    m_FillingBlockName.clear();
    m_ArchiveFolder = archiveFolder;
    m_Downloader.SetListener(this);
    m_Client->SetDownloader(&m_Downloader);
    m_State.store(kStateReady, std::memory_order_release);
    return true;
}

bool DataDispatcher::Start(DispatchConfig* config)
{
    const uint32_t s = GetState();
    if (s == kStateNone || !config)
        return false;
    if (s == kStateRunning)
        return true;
    // Only the pointer is kept, and later posts read limits, keys and delays through it, so the
    // config must outlive them.
    m_Config = config;
    m_Client->SetUrl(config->url);
    m_Client->SetRequestHeader("Accept", "*/*");
    m_Client->SetRequestHeader("Content-Type", "application/json");
    m_State.store(kStateRunning, std::memory_order_release);
    if (!m_CurrentBlock)
        ScheduleDispatch();
    return true;
}

bool DataDispatcher::Stop()
{
    uint32_t running = kStateRunning;
    return m_State.compare_exchange_strong(running, kStateReady);
}

bool DataDispatcher::Shutdown()
{
    if (GetState() == kStateNone)
        return false;
    m_State.store(kStateNone, std::memory_order_release);
    return true;
}

void DataDispatcher::ScheduleDispatch()
{
    if (m_Scheduler)
        m_Scheduler->ScheduleJob(&DataDispatcher::DispatchNextJob, this);
}

void DataDispatcher::ResetRetry()
{
    m_RetryIndex.store(0);
    // A running wait changes to the first delay but keeps its start: a 60 s wait that is 20 s old
    // ends at the next Update if the first delay is 10. Zero must stay zero, as any other value
    // would start a wait.
    if (m_WaitSeconds.load() != 0)
    {
        const std::vector<int32_t>* delays = m_Config ? &m_Config->retryDelays : nullptr;
        m_WaitSeconds.store(delays && !delays->empty() ? dispatch_detail::AtLeastOneSecond((*delays)[0]) : kDefaultRetrySeconds);
    }
}

void DataDispatcher::StartWait(uint32_t seconds)
{
    // The start goes first. Update takes a nonzero m_WaitSeconds as a running wait and could
    // otherwise measure the new wait from the old start.
    m_WaitStart.store(CloudTimeSeconds());
    m_WaitSeconds.store(seconds);
}

void DataDispatcher::TellAnswer(std::string line)
{
    std::lock_guard<std::mutex> lock(m_AnswersMutex);
    m_Answers.push_back(std::move(line));
}

void DataDispatcher::LogAnswers()
{
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_AnswersMutex);
        lines.swap(m_Answers);
    }
    for (const std::string& line : lines)
        LogString(line.c_str());
}

void DataDispatcher::Update()
{
    // Answers are told where they arrive (a client may answer on its own thread); only the
    // main thread logs, so a run can wait for the line.
    LogAnswers();
    if (!IsRunning())
        return;
    if (m_Client->NeedsUpdate())
        m_Client->Update();
    LogAnswers();
    const uint32_t wait = m_WaitSeconds.load();
    // The unsigned subtraction survives a wrap of the seconds: start 4294967290 and now 4 make 10.
    // A clock set back gives a negative age, which does not end the wait.
    if (wait != 0 && int32_t(CloudTimeSeconds() - m_WaitStart.load()) >= int32_t(wait))
    {
        m_WaitSeconds.store(0);
        m_Scheduler->ScheduleJob(&DataDispatcher::OnWaitElapsedJob, this);
    }
}

void DataDispatcher::OnBlockSaved(DataBlock& block)
{
    m_FillingBlockName = block.name;
}

void DataDispatcher::OnBlockReady(DataBlock& block)
{
    m_FillingBlockName.clear();
    // While another block is in work this one is not taken. The producer saves a dirty block
    // before this call, so DispatchNext can find it in the archive later.
    if (m_Idle)
        BeginBlock(block);
}

void DataDispatcher::DispatchNextJob(void* self)
{
    static_cast<DataDispatcher*>(self)->DispatchNext();
}

void DataDispatcher::DispatchNext()
{
    // BeginBlock leaves m_CurrentBlock null when a block had nothing to post, so the loop moves on
    // to the next folder. It ends once a block is held for a post or a wait.
    while (!m_CurrentBlock)
    {
        DataBlock* found = IsRunning() ? LoadNextArchivedBlock() : nullptr;
        if (!found)
        {
            if (m_PostedSinceIdle.exchange(false))
                TellAnswer("Analytics: no closed block left to post");
            m_Idle = 1;
            m_ContinuousRequests = 0;
            return;
        }
        BeginBlock(*found);
    }
}

bool DataDispatcher::BeginBlock(DataBlock& block)
{
    if (!IsRunning())
        return false;
    m_Idle = 0;
    // inUse keeps the producer's AcquireBlock from handing out the slot, and dispatching keeps its
    // FlushBlock from resetting the block while events are still to be posted.
    block.inUse = 1;
    block.dispatching = 1;
    m_CurrentBlock = &block;
    if (PreparePost(block) != 0)
        return true;
    block.Delete(block.name);
    block.Reset();
    m_CurrentBlock = nullptr;
    m_Idle = 1;
    return false;
}

// Returns the number of events in the body; 0 tells the callers that the block is used up. With a
// limit of 10, 25 events go out as 10, 10 and 5, while a limit of 0 puts them all in one body. A
// nonzero result can also mean that the body is ready but held back by a wait.
uint64_t DataDispatcher::PreparePost(DataBlock& block)
{
    uint64_t n = block.events.size();
    if (m_Config->maxEventsPerPost != 0 && n > m_Config->maxEventsPerPost)
        n = m_Config->maxEventsPerPost;
    m_PostCount = n;
    if (n == 0)
        return 0;
    m_Body.clear();
    if (m_Config->objectFraming)
        block.WriteObjectFramed(m_Body, size_t(n), m_Config->headerKey.c_str(), m_Config->eventsKey.c_str());
    else
        block.WriteLineFramed(m_Body, size_t(n), m_Config->headerKey.c_str());
    SetBodyHeaders();
    m_ContinuousRequests += 1;
    // With a limit of 20, bodies 1 to 20 go out at once. The 21st waits and sets the count to 1,
    // as the first of the next run. Its data and headers are already set, so OnWaitElapsed only
    // has to call Post.
    if (m_Config->maxContinuousRequests != 0 && m_ContinuousRequests > m_Config->maxContinuousRequests && m_Config->continuousWaitSeconds != 0)
    {
        m_ContinuousRequests = 1;
        StartWait(dispatch_detail::AtLeastOneSecond(m_Config->continuousWaitSeconds));
    }
    else
        Post();
    return m_PostCount;
}

void DataDispatcher::SetBodyHeaders()
{
    // This runs once per body, so retries keep the same data_block_id while data_retry_count grows
    // from 1. The number of expired blocks is put on one body and then starts over.
    m_RetryCount = 0;
    m_Client->SetRequestHeader("event_count", dispatch_detail::DecimalText(m_PostCount));
    m_Client->SetPostData(m_Body.data(), m_Body.size());
    m_Client->SetRequestHeader("data_block_id", DataBlockIdOf(m_Body));
    m_Client->SetRequestHeader("expired_session_dropped", dispatch_detail::DecimalText(m_ExpiredDropped));
    m_ExpiredDropped = 0;
}

void DataDispatcher::Post()
{
    m_PostedSinceIdle.store(true);
    m_RetryCount += 1;
    m_Client->SetRequestHeader("data_retry_count", dispatch_detail::DecimalText(m_RetryCount));
    m_Client->SetRequestHeader("continuous_request", dispatch_detail::DecimalText(m_ContinuousRequests));
    m_Client->Post();
}

void DataDispatcher::OnDownloaderDone(RestDownloader& downloader)
{
    if (!IsRunning())
        return;
    const int32_t code = m_Client->GetResponseCode();
    const std::string told = "Analytics: events post (try " + dispatch_detail::DecimalText(m_RetryCount) + ") ";
    // A 4xx answer is final: it takes the same path as a delivery, so OnPostDone drops those
    // events. Other failures keep the block and start a wait.
    if (downloader.HasFailed() && !(code >= 400 && code <= 499))
    {
        uint32_t wait = kDefaultRetrySeconds;
        if (m_Config)
        {
            const std::vector<int32_t>& delays = m_Config->retryDelays;
            const uint64_t index = m_RetryIndex.load();
            if (index + 1 < delays.size())
                m_RetryIndex.store(index + 1);
            if (!delays.empty())
                wait = dispatch_detail::AtLeastOneSecond(delays[std::min<uint64_t>(m_RetryIndex.load(), delays.size() - 1)]);
        }
        StartWait(wait);
        TellAnswer(told + "not delivered (" + std::to_string(code) + "), next try in " + std::to_string(wait) + " s");
        return;
    }
    TellAnswer(told + (downloader.HasFailed() ? "refused (" : "delivered (") + std::to_string(code) + ")");
    m_WaitSeconds.store(0);
    m_RetryIndex.store(0);
    m_Scheduler->ScheduleJob(&DataDispatcher::OnPostDoneJob, this);
}

void DataDispatcher::OnPostDoneJob(void* self)
{
    static_cast<DataDispatcher*>(self)->OnPostDone();
}

void DataDispatcher::OnPostDone()
{
    DataBlock* block = m_CurrentBlock;
    if (!block)
    {
        DispatchNext();
        return;
    }
    // Done before the state check, so that events already answered are not saved again by
    // AbandonBlock after a stop.
    block->RemoveFirst(size_t(m_PostCount));
    if (!IsRunning())
    {
        AbandonBlock(*block);
        return;
    }
    if (PreparePost(*block) != 0)
        return;
    // On false FinishBlock has already posted a report, and its answer leads back to OnPostDone
    // with no current block. Calling DispatchNext here could start a second post meanwhile.
    if (FinishBlock(*block, true))
        DispatchNext();
}

void DataDispatcher::OnWaitElapsedJob(void* self)
{
    static_cast<DataDispatcher*>(self)->OnWaitElapsed();
}

void DataDispatcher::OnWaitElapsed()
{
    DataBlock* block = m_CurrentBlock;
    if (!block || !IsRunning())
        return;
    if (IsExpired(block->time, CloudTimeSeconds()))
    {
        m_ExpiredDropped += 1;
        if (FinishBlock(*block, true))
            DispatchNext();
        return;
    }
    Post();
}

bool DataDispatcher::IsExpired(uint32_t t, uint32_t now) const
{
    const uint32_t expiry = m_Config ? m_Config->sessionExpirySeconds : 0;
    // Testing t <= now first keeps now - t from wrapping after the clock was set back. A time of 0
    // does not expire, and an expiry of 0 turns the check off. With an expiry of 3600, time 1000
    // expires at 4600.
    return t != 0 && t <= now && expiry != 0 && now - t >= expiry;
}

bool DataDispatcher::FinishBlock(DataBlock& block, bool report)
{
    const std::string name = block.name;
    // A block without a name has no folder of its own. An empty name would make Delete join to the
    // archive folder itself.
    const bool deleted = name.empty() || block.Delete(name);
    if (!deleted && report)
    {
        block.WriteDeleteMarker(name);
        PostDeleteFailed(block);
        return false;
    }
    block.Reset();
    m_CurrentBlock = nullptr;
    m_Idle = 1;
    return true;
}

// Unsent events replace the archived ones, so a later dispatch posts just these. With none left
// the folder is deleted.
void DataDispatcher::AbandonBlock(DataBlock& block)
{
    if (!block.events.empty())
        block.Save();
    else if (!block.name.empty())
        block.Delete(block.name);
    block.Reset();
    m_CurrentBlock = nullptr;
    m_Idle = 1;
}

void DataDispatcher::PostDeleteFailed(DataBlock& block)
{
    // The name and the report must be taken from the block before Reset. The report bypasses
    // PreparePost, so it does not add to the run of back-to-back bodies and is not held back by
    // its pause.
    m_FailedFolders.insert(block.name);
    m_Body.clear();
    m_PostCount = block.WriteDeleteFailedEvent(m_Body, m_Config->headerKey.c_str(), m_Config->eventsKey.c_str());
    block.Reset();
    m_CurrentBlock = nullptr;
    m_Idle = 1;
    SetBodyHeaders();
    Post();
}

DataBlock* DataDispatcher::LoadNextArchivedBlock()
{
    const uint32_t now = CloudTimeSeconds();
    std::vector<std::string> names;
    // The second pass lists the archive afresh, which gives folders that resisted deletion another
    // try and picks up those added meanwhile.
    for (int pass = 0; pass < 2; ++pass)
    {
        if (!dispatch_detail::ListBlockFolders(m_ArchiveFolder, names))
            return nullptr;
        for (const std::string& name : names)
        {
            if (!IsRunning())
                return nullptr;
            if (name == m_FillingBlockName)
                return nullptr;
            // A folder that resisted deletion may hold events already posted. It is not loaded
            // again, only tried for deletion.
            bool drop = m_FailedFolders.count(name) != 0;
            if (!drop)
            {
                uint64_t id = 0;
                for (const char c : name)
                {
                    if (c < '0' || c > '9')
                        break;
                    id = id * 10u + uint64_t(c - '0');
                }
                // The name alone gives the time: 170000000000042 before the dot yields 1700000000.
                // An expired folder is therefore dropped without reading its files.
                if (IsExpired(uint32_t(id / 100000u), now))
                {
                    m_ExpiredDropped += 1;
                    drop = true;
                }
                else if (m_LoadBlock.HasDeleteMarker(name))
                    drop = true;
                else if (m_LoadBlock.Load(name, m_ReadBuffer, size_t(m_ReadBufferSize)))
                    return &m_LoadBlock;
                else
                    drop = true;
            }
            if (m_LoadBlock.Delete(name))
                m_FailedFolders.erase(name);
            else
                m_FailedFolders.insert(name);
            m_LoadBlock.Reset();
        }
    }
    return nullptr;
}
}
