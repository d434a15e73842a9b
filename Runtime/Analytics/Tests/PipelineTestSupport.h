/*
 * Time comes from one process-wide atomic counter that a scoped clock installs as the pipeline's
 * time source. A post takes two steps: Post copies the body and headers into a record and leaves
 * the request pending, and a later Update picks the status and tells the downloader how it ended.
 * Tests read the copies afterwards. One mutex covers the script, the records and the pending flag
 * while jobs post on the worker and the test thread polls and inspects.
 */
#pragma once
// Test faces of the event pipeline: a scripted REST client, a settable clock and a way to
// wait until the worker has run everything scheduled so far.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Analytics/CloudJobScheduler.h"
#include "Runtime/Analytics/DataBlock.h"
#include "Runtime/Analytics/RestClient.h"

namespace analytics_test
{
// Atomic because the worker may read it while the test advances it. It is not set back between
// tests, so expectations are computed from TestNow(), not from the starting value.
inline std::atomic<uint32_t> g_TestNow{1700000000u};
inline uint32_t TestNow() { return g_TestNow.load(); }

// The time source is global and the destructor clears it, so keep one clock alive at a time and
// let it outlive the code that reads it.
struct TestClock
{
    TestClock() { OrvanEngine::CloudWebService::SetCloudTimeSource(&TestNow); }
    ~TestClock() { OrvanEngine::CloudWebService::SetCloudTimeSource(nullptr); }
    void Advance(uint32_t seconds) { g_TestNow += seconds; }
};

// Blocks until every job scheduled before the call has run.
inline void WaitForWorker(OrvanEngine::CloudWebService::ICloudJobScheduler& scheduler)
{
    struct Marker
    {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    } marker;
    // Needs a running scheduler: if the job is refused, nothing sets done and the wait never ends.
    // Jobs that earlier jobs schedule may queue behind the marker and are not waited for.
    scheduler.ScheduleJob(
        [](void* p) {
            Marker* mk = static_cast<Marker*>(p);
            std::lock_guard<std::mutex> lock(mk->m);
            mk->done = true;
            // Notified under the lock, because the marker lives on the waiter's stack: once the
            // mutex is free the waiter may return and destroy the condition variable.
            mk->cv.notify_all();
        },
        &marker);
    std::unique_lock<std::mutex> lock(marker.m);
    marker.cv.wait(lock, [&] { return marker.done; });
}

struct RecordedPost
{
    std::string body;
    OrvanEngine::CloudWebService::WWWRestHeaderMap headers;
    std::string Header(const char* name) const
    {
        auto it = headers.find(name);
        return it == headers.end() ? std::string("<none>") : it->second;
    }
};

// Answers each post with the next scripted status (200 when the script is empty) on the
// next Update; records what was posted.
class ScriptedRestClient : public OrvanEngine::CloudWebService::IRestClient
{
public:
    void SetUrl(const std::string& url) override { url_ = url; }
    // Keeps only the pointer, so the caller's buffer must stay valid until Post copies it.
    void SetPostData(const void* data, size_t length) override
    {
        data_ = data;
        length_ = length;
    }
    void Reset() override {}
    bool Get() override { return Post(); }
    bool Post() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        RecordedPost p;
        p.body.assign(static_cast<const char*>(data_), length_);
        p.headers = requestHeaders_;
        posts_.push_back(p);
        pending_ = true;
        if (downloader_)
            downloader_->Reset();
        return true;
    }
    bool IsDone() const override { return !pending_; }
    void Cancel() override {}
    bool NeedsUpdate() const override { return true; }
    // Example: after Script({404, 500}) three posts are answered 404, 500 and 200. The lock is
    // released before the downloader is called, so a callback may use the locking methods without
    // deadlock.
    void Update() override
    {
        int code = 200;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!pending_)
                return;
            pending_ = false;
            if (!script_.empty())
            {
                code = script_.front();
                script_.pop_front();
            }
            code_ = code;
        }
        if (code >= 200 && code <= 204)
            downloader_->OnComplete();
        else
            downloader_->OnFailed();
    }
    int32_t GetResponseCode() override { return code_; }
    void SetDownloader(OrvanEngine::CloudWebService::RestDownloader* d) override { downloader_ = d; }
    void SetRequestHeader(const std::string& name, const std::string& value) override { requestHeaders_[name] = value; }
    const std::string* GetRequestHeader(const std::string& name) const override
    {
        auto it = requestHeaders_.find(name);
        return it == requestHeaders_.end() ? nullptr : &it->second;
    }
    const std::string* GetResponseHeader(const std::string&) override { return nullptr; }
    OrvanEngine::CloudWebService::WWWRestHeaderMap& GetRequestHeaders() override { return requestHeaders_; }
    const OrvanEngine::CloudWebService::WWWRestHeaderMap& GetResponseHeaders() override { return responseHeaders_; }

    // Appends, so statuses from several calls are used in the order given.
    void Script(std::initializer_list<int> codes)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        script_.insert(script_.end(), codes.begin(), codes.end());
    }
    // Returns a copy, which stays stable while the worker goes on posting.
    std::vector<RecordedPost> Posts() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return posts_;
    }
    bool HasPending() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return pending_;
    }
    const std::string& Url() const { return url_; }

private:
    mutable std::mutex mutex_;
    std::string url_;
    const void* data_ = nullptr;
    size_t length_ = 0;
    bool pending_ = false;
    std::deque<int> script_;
    std::vector<RecordedPost> posts_;
    int32_t code_ = 0;
    OrvanEngine::CloudWebService::RestDownloader* downloader_ = nullptr;
    OrvanEngine::CloudWebService::WWWRestHeaderMap requestHeaders_, responseHeaders_;
};
}
