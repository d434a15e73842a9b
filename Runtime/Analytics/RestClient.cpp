#include "Runtime/Analytics/RestClient.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "Runtime/Network/WWW.h"

namespace OrvanEngine::CloudWebService
{
std::string JoinCloudPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool CreateCloudFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

size_t RestDownloader::OnData(const void*, size_t length)
{
    return length;
}

void RestDownloader::OnComplete()
{
    m_Failed.store(0, std::memory_order_release);
    m_Done.store(1, std::memory_order_release);
    if (m_Listener)
        m_Listener->OnDownloaderDone(*this);
}

void RestDownloader::OnFailed()
{
    m_Failed.store(1, std::memory_order_release);
    m_Done.store(1, std::memory_order_release);
    if (m_Listener)
        m_Listener->OnDownloaderDone(*this);
}

void RestDownloader::Reset()
{
    m_Done.store(0, std::memory_order_release);
    m_Failed.store(0, std::memory_order_release);
}

void RestFileDownloader::Close()
{
    if (m_File)
    {
        std::fclose(m_File);
        m_File = nullptr;
    }
    m_Opened = false;
}

bool RestFileDownloader::SetFilePath(const std::string& path)
{
    if (m_Prepared)
        Close();
    m_Prepared = false;
    m_OpenFailed = false;
    m_Written = 0;
    m_Path = path;
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !CreateCloudFolders(path.substr(0, slash)))
        return false;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
    {
        FILE* f = std::fopen(path.c_str(), "ab");
        if (!f)
            return false;
        std::fclose(f);
    }
    m_Prepared = true;
    return true;
}

size_t RestFileDownloader::OnData(const void* bytes, size_t length)
{
    if (m_OpenFailed || !m_Prepared)
        return 0;
    if (!m_Opened)
    {
        m_File = std::fopen(m_Path.c_str(), "wb");
        m_Opened = m_File != nullptr;
        if (!m_Opened)
        {
            m_OpenFailed = true;
            return 0;
        }
    }
    const size_t n = length ? std::fwrite(bytes, 1, length, m_File) : 0;
    m_Written += n;
    return n;
}

void RestFileDownloader::OnComplete()
{
    if (m_Prepared)
        Close();
    RestDownloader::OnComplete();
}

void RestFileDownloader::OnFailed()
{
    if (m_Prepared)
        Close();
    RestDownloader::OnFailed();
}

void WWWRestClient::ReleaseRequest()
{
    if (WWW* r = m_Request.exchange(nullptr, std::memory_order_acq_rel))
        r->Release();
}

void WWWRestClient::Reset()
{
    m_ResponseCode = 0;
    m_ResponseState = kResponseNotParsed;
    m_ResponseHeaders.clear();
    ReleaseRequest();
    if (m_Downloader)
        m_Downloader->Reset();
}

bool WWWRestClient::StartRequest()
{
    Reset();
    // A null body is a GET.
    const int64_t length = m_PostData ? int64_t(uint32_t(m_PostLength)) : -1;
    WWW* r = WWW::Create(m_Url, m_PostData, length, m_RequestHeaders);
    if (!r)
        return false;
    m_Request.store(r, std::memory_order_release);
    return true;
}

bool WWWRestClient::IsDone() const
{
    WWW* r = m_Request.load(std::memory_order_acquire);
    return r && r->IsDone();
}

void WWWRestClient::ParseResponse()
{
    WWW* r = m_Request.load(std::memory_order_acquire);
    if (!r || m_ResponseState != kResponseNotParsed)
        return;
    std::string error;
    const bool failed = r->GetError(&error);
    if (!r->IsDone() && !failed)
        return;
    ParseResponseHeaders(r->GetResponseHeaders(), failed ? &error : nullptr);
    m_ResponseState = m_ResponseCode >= 200 && m_ResponseCode <= 204 ? kResponseSuccess : kResponseFailure;
}

namespace rest_detail
{
std::string UpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

void DropTrailingCR(std::string& s)
{
    while (!s.empty() && s.back() == '\r')
        s.pop_back();
}

// The decimal number at the start of text (after the status line's protocol), 0 without one.
int32_t LeadingCode(const char* text)
{
    int64_t v = 0;
    int digits = 0;
    while (*text >= '0' && *text <= '9' && digits < 9)
    {
        v = v * 10 + (*text++ - '0');
        ++digits;
    }
    return int32_t(v);
}

// "HTTP/1.1 304 Not Modified" → 304.
int32_t StatusLineCode(const std::string& line)
{
    const size_t space = line.find(' ');
    if (space == std::string::npos)
        return 0;
    return LeadingCode(line.c_str() + space + 1);
}
}

void WWWRestClient::ParseResponseHeaders(const std::string& text, const std::string* errorText)
{
    m_ResponseCode = 0;
    bool headerSeen = false;
    size_t pos = 0;
    while (pos <= text.size())
    {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        rest_detail::DropTrailingCR(line);
        if (!headerSeen && line.compare(0, 4, "HTTP") == 0)
        {
            m_ResponseCode = rest_detail::StatusLineCode(line);
            continue;
        }
        if (line.size() < 2)
            continue;
        const size_t p = line.find(": ");
        if (p == std::string::npos)
            continue;
        std::string name = rest_detail::UpperAscii(line.substr(0, p));
        rest_detail::DropTrailingCR(name);
        m_ResponseHeaders[name] = line.substr(p + 2);
        headerSeen = true;
    }
    if (errorText)
    {
        m_ResponseCode = rest_detail::LeadingCode(errorText->c_str());
        return;
    }
    // The legacy download has no status line: its code is in the "Status" entry.
    if (m_ResponseCode == 0)
    {
        auto status = m_ResponseHeaders.find("STATUS");
        if (status != m_ResponseHeaders.end())
            m_ResponseCode = rest_detail::StatusLineCode(status->second);
    }
    if (m_ResponseCode == 0)
        m_ResponseCode = 200;
}

void WWWRestClient::Update()
{
    WWW* r = m_Request.load(std::memory_order_acquire);
    if (!m_Downloader || !r)
        return;
    if (!r->IsDone() && !r->GetError(nullptr))
        return;
    ParseResponse();
    RestDownloader* d = m_Downloader;
    if (m_ResponseState == kResponseSuccess)
    {
        const std::vector<uint8_t> bytes = r->CopyData();
        d->SetExpectedSize(bytes.size());
        d->OnData(bytes.data(), bytes.size());
        ReleaseRequest();
        d->OnComplete();
    }
    else
    {
        ReleaseRequest();
        d->OnFailed();
    }
}

int32_t WWWRestClient::GetResponseCode()
{
    ParseResponse();
    return m_ResponseCode;
}

const std::string* WWWRestClient::GetRequestHeader(const std::string& name) const
{
    auto it = m_RequestHeaders.find(name);
    return it == m_RequestHeaders.end() ? nullptr : &it->second;
}

const std::string* WWWRestClient::GetResponseHeader(const std::string& name)
{
    ParseResponse();
    auto it = m_ResponseHeaders.find(name);
    if (it == m_ResponseHeaders.end())
        it = m_ResponseHeaders.find(rest_detail::UpperAscii(name));
    return it == m_ResponseHeaders.end() ? nullptr : &it->second;
}

const WWWRestHeaderMap& WWWRestClient::GetResponseHeaders()
{
    ParseResponse();
    return m_ResponseHeaders;
}

bool WebFileDownloader::Prepare(const std::string& folder, const std::string& name, const std::string& url)
{
    m_Client.SetUrl(url);
    m_Client.SetDownloader(this);
    m_Name = name;
    return RestFileDownloader::SetFilePath(JoinCloudPath(folder, name));
}

bool WebFileDownloader::SetFilePath(const std::string& path)
{
    m_Name = path;
    return RestFileDownloader::SetFilePath(path);
}

void WebFileDownloader::CheckEntityTag()
{
    m_Changed = true;
    const std::string* etag = m_Client.GetResponseHeader("ETag");
    if (!etag)
        return;
    m_EntityTag = *etag;
    if (const std::string* requested = m_Client.GetRequestHeader("If-None-Match"))
        m_Changed = *requested != *etag;
}
}
