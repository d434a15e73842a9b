#pragma once
// The cloud services' small REST layer over the engine's legacy download: a client with its
// URL, body and headers, and downloaders that take the answer (discarded, or into a file).
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

class WWW;

namespace OrvanEngine::CloudWebService
{
typedef std::map<std::string, std::string> WWWRestHeaderMap;

class RestDownloader;

class IRestDownloaderListener
{
public:
    virtual void OnDownloaderDone(RestDownloader& downloader) = 0;
    virtual ~IRestDownloaderListener() = default;
};

// Accepts and discards the body.
class RestDownloader
{
public:
    virtual ~RestDownloader() = default;
    virtual size_t OnData(const void* bytes, size_t length);
    virtual void SetExpectedSize(uint64_t) {}
    virtual void OnComplete();
    virtual void OnFailed();
    bool IsDone() const { return m_Done.load(std::memory_order_acquire) != 0; }
    bool HasFailed() const { return m_Failed.load(std::memory_order_acquire) != 0; }
    void Reset();
    void SetListener(IRestDownloaderListener* listener) { m_Listener = listener; }

protected:
    std::atomic<uint8_t> m_Done{0};
    std::atomic<uint8_t> m_Failed{0};
    IRestDownloaderListener* m_Listener = nullptr;
};

// Writes the body into a file; the file's earlier content stays unless data arrives.
class RestFileDownloader : public RestDownloader
{
public:
    ~RestFileDownloader() override { Close(); }
    size_t OnData(const void* bytes, size_t length) override;
    void SetExpectedSize(uint64_t size) override { m_ExpectedSize = size; }
    void OnComplete() override;
    void OnFailed() override;
    // Creates the folder chain and an empty file when none is there.
    virtual bool SetFilePath(const std::string& path);
    const std::string& GetPath() const { return m_Path; }
    uint64_t GetWritten() const { return m_Written; }

protected:
    void Close();

    bool m_Prepared = false;
    bool m_Opened = false;
    bool m_OpenFailed = false;
    std::string m_Path;
    FILE* m_File = nullptr;
    uint64_t m_ExpectedSize = 0;
    uint64_t m_Written = 0;
};

class IRestClient
{
public:
    virtual void SetUrl(const std::string& url) = 0;
    // The caller keeps the bytes alive until the request ends.
    virtual void SetPostData(const void* data, size_t length) = 0;
    virtual void Reset() = 0;
    virtual bool Get() = 0;
    virtual bool Post() = 0;
    virtual bool IsDone() const = 0;
    virtual void Cancel() = 0;
    virtual bool NeedsUpdate() const = 0;
    virtual void Update() = 0;
    virtual int32_t GetResponseCode() = 0;
    virtual void SetDownloader(RestDownloader* downloader) = 0;
    virtual void SetRequestHeader(const std::string& name, const std::string& value) = 0;
    virtual const std::string* GetRequestHeader(const std::string& name) const = 0;
    virtual const std::string* GetResponseHeader(const std::string& name) = 0;
    virtual ~IRestClient() = default;
    virtual WWWRestHeaderMap& GetRequestHeaders() = 0;
    virtual const WWWRestHeaderMap& GetResponseHeaders() = 0;
};

// Response header names are kept upper case; requests look names up exactly.
class WWWRestClient : public IRestClient
{
public:
    enum ResponseState : int32_t
    {
        kResponseNotParsed = 0,
        kResponseSuccess = 1,
        kResponseFailure = 2,
    };

    WWWRestClient() = default;
    // The downloader is not ours and may be gone already: only the request is released.
    ~WWWRestClient() override { ReleaseRequest(); }
    WWWRestClient(const WWWRestClient&) = delete;
    WWWRestClient& operator=(const WWWRestClient&) = delete;

    void SetUrl(const std::string& url) override { m_Url = url; }
    const std::string& GetUrl() const { return m_Url; }
    void SetPostData(const void* data, size_t length) override
    {
        m_PostData = data;
        m_PostLength = length;
    }
    void Reset() override;
    bool Get() override { return StartRequest(); }
    bool Post() override { return StartRequest(); }
    bool IsDone() const override;
    void Cancel() override {}
    bool NeedsUpdate() const override { return true; }
    // Main thread: delivers a finished answer to the downloader.
    void Update() override;
    int32_t GetResponseCode() override;
    void SetDownloader(RestDownloader* downloader) override { m_Downloader = downloader; }
    void SetRequestHeader(const std::string& name, const std::string& value) override { m_RequestHeaders[name] = value; }
    const std::string* GetRequestHeader(const std::string& name) const override;
    const std::string* GetResponseHeader(const std::string& name) override;
    WWWRestHeaderMap& GetRequestHeaders() override { return m_RequestHeaders; }
    const WWWRestHeaderMap& GetResponseHeaders() override;

    // The status line or, without one, the "Status" header gives the code; names are
    // upper-cased and a trailing CR is dropped from names and values. An error text's
    // leading number wins.
    void ParseResponseHeaders(const std::string& text, const std::string* errorText);
    int32_t GetResponseState() const { return m_ResponseState; }

private:
    bool StartRequest();
    void ParseResponse();
    void ReleaseRequest();

    std::string m_Url;
    const void* m_PostData = nullptr;
    size_t m_PostLength = 0;
    RestDownloader* m_Downloader = nullptr;
    // Started on the dispatcher's worker, polled on the main thread.
    std::atomic<WWW*> m_Request{nullptr};
    int32_t m_ResponseCode = 0;
    int32_t m_ResponseState = kResponseNotParsed;
    WWWRestHeaderMap m_RequestHeaders;
    WWWRestHeaderMap m_ResponseHeaders;
};

// A file download of its own with a name and the entity tag of its answer.
class WebFileDownloader : public RestFileDownloader
{
public:
    WebFileDownloader() = default;
    bool Prepare(const std::string& folder, const std::string& name, const std::string& url);
    bool SetFilePath(const std::string& path) override;
    // changed: the answer's ETag differs from the If-None-Match sent (or either is missing).
    void CheckEntityTag();

    WWWRestClient& Client() { return m_Client; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetEntityTag() const { return m_EntityTag; }
    bool IsChanged() const { return m_Changed; }

private:
    WWWRestClient m_Client;
    std::string m_EntityTag;
    bool m_Changed = false;
    std::string m_Name;
};

std::string JoinCloudPath(const std::string& folder, const std::string& name);
// Creates the folder and its missing parents; true when it is a folder afterwards.
bool CreateCloudFolders(const std::string& folder);
}
