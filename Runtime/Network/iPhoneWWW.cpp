#include "Runtime/Network/iPhoneWWW.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "Runtime/Core/Files/ArchiveStorageFormat.h"
#include "Runtime/Core/Files/WWWBundleStream.h"
#include "Runtime/Core/Utilities/EngineVersion.h"

namespace
{
// Only the scheme in lower case counts: "HTTP://" and file URLs get no version header.
bool StartsWithLowerCaseHttp(const std::string& url)
{
    return url.compare(0, 4, "http") == 0;
}

// Names that differ only in letter case go out once: the first in byte order stays.
WWWHeaderMap OneHeaderPerName(const WWWHeaderMap& headers)
{
    HeaderHelper merged;
    for (const auto& h : headers)
        if (!merged.Get(h.first))
            merged.SetUnvalidated(h.first, h.second, true);
    return WWWHeaderMap(merged.GetMap().begin(), merged.GetMap().end());
}

bool HasHeader(const WWWHeaderMap& headers, const char* name)
{
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name) == 0)
            return true;
    return false;
}

// The largest body a download fed to a bundle stream takes (2 GB - 1).
constexpr uint64_t kStreamedBodyLimit = 0x7FFFFFFFu;

bool BeginsWithSignature(const std::vector<uint8_t>& data, const char* signature)
{
    const size_t n = std::strlen(signature) + 1;   // the signature's terminating zero is part of the header
    return data.size() >= n && std::memcmp(data.data(), signature, n) == 0;
}
} // namespace

iPhoneWWWUploadHandler::iPhoneWWWUploadHandler(iPhoneWWW& owner, const void* data, size_t length)
    : UploadHandlerRaw(data, length), m_Owner(owner), m_Length(length)
{
}

void iPhoneWWWUploadHandler::OnBytesSent(uint64_t total)
{
    m_Owner.m_UploadProgress.store(m_Length == 0 ? 1.0 : std::min(1.0, double(total) / double(m_Length)), std::memory_order_relaxed);
}

size_t iPhoneWWWDownloadBuffer::OnDataReceived(const void* bytes, size_t length)
{
    m_Owner.m_DataReceived.store(true, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (GetReceivedBytes() == 0)
            m_FirstDelivery = length;
        if (!m_Owner.m_FeedsStream)
            return DownloadHandlerBuffer::OnDataReceived(bytes, length);
        AddReceived(length);
    }
    // Only this thread feeds the stream while the transfer runs.
    m_Owner.FeedStream(bytes, length);
    return length;
}

void iPhoneWWWDownloadBuffer::OnContentLengthKnown(uint64_t expectedLength)
{
    if (expectedLength == 0)
        return;
    m_Expected.store(expectedLength, std::memory_order_relaxed);
    if (m_Owner.m_FeedsStream)
        return;
    std::lock_guard<std::mutex> hold(m_Lock);
    DownloadHandlerBuffer::OnContentLengthKnown(expectedLength);
}

void iPhoneWWWDownloadBuffer::OnTransferComplete()
{
    m_Owner.EndStream();
    MarkDone();
}

void iPhoneWWWDownloadBuffer::OnTransferAborted() { Finish(); }

void iPhoneWWWDownloadBuffer::Finish()
{
    m_Owner.EndStream();
    MarkDone();
}

std::vector<uint8_t> iPhoneWWWDownloadBuffer::Copy() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Data;
}

size_t iPhoneWWWDownloadBuffer::Read(uint64_t at, void* out, size_t size) const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    if (at >= m_Data.size())
        return 0;
    const size_t n = size_t(std::min<uint64_t>(size, m_Data.size() - at));
    std::memcpy(out, m_Data.data() + at, n);
    return n;
}

size_t iPhoneWWWDownloadBuffer::Size() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Data.size();
}

uint64_t iPhoneWWWDownloadBuffer::GetFirstDelivery() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_FirstDelivery;
}

iPhoneWWW::iPhoneWWW(const std::string& url, const void* postData, int64_t postLength, const WWWHeaderMap& headers, WWWBundleStream* stream)
    : WWW(url), m_RequestHeaders(OneHeaderPerName(headers)), m_Stream(stream), m_FeedsStream(stream != nullptr)
{
    if (m_Stream)
        m_Stream->Retain();
    if (StartsWithLowerCaseHttp(url))
        m_RequestHeaders["X-Orvan-Version"] = ORVAN_ENGINE_VERSION;
    // Post data of no bytes asks for a GET, as no post data does.
    const bool post = postLength > 0;
    m_Uploads = post;
    if (post && !HasHeader(m_RequestHeaders, "Content-Type"))
        m_RequestHeaders["Content-Type"] = "application/octet-stream";
    for (const auto& h : m_RequestHeaders)
        m_Headers.SetUnvalidated(h.first, h.second, true);
    m_Response.url = url;
    if (m_Uploads && postData)
        m_Upload = new iPhoneWWWUploadHandler(*this, postData, size_t(postLength));
    m_Download = new iPhoneWWWDownloadBuffer(*this);
    // The buffer holds the whole body in memory: the connection's limit (sized to the
    // machine) bounds it. Bytes fed to a bundle stream go on to the cache on disk,
    // so a cached download may be as large as the transport allows at all.
    if (m_FeedsStream)
        m_Transport.SetStreamedBodyLimit(kStreamedBodyLimit);
    // Returns at once: the body is copied before, and the platform follows redirects.
    m_Transport.Send(url, -1, post ? 1 : 0, std::string(), false, true, &m_Headers, m_Upload, m_Download, &m_Response, false);
}

iPhoneWWW::~iPhoneWWW()
{
    // No callback runs once the connection is gone.
    m_Transport.Cancel();
    m_Transport.ReleaseConnection();
    EndStream();
    if (m_Upload)
        m_Upload->Release();
    m_Download->Release();
    if (m_Stream)
        m_Stream->Release();
}

void iPhoneWWW::FeedStream(const void* bytes, size_t length)
{
    {
        std::lock_guard<std::mutex> lock(m_StreamMutex);
        if (m_StreamEnded)
            return;
    }
    m_Stream->Feed(bytes, length, false);
}

void iPhoneWWW::EndStream()
{
    bool end = false;
    {
        std::lock_guard<std::mutex> lock(m_StreamMutex);
        end = m_FeedsStream && !m_StreamEnded;
        m_StreamEnded = true;
    }
    if (end)
        m_Stream->Feed(nullptr, 0, true);
}

bool iPhoneWWW::GetError(std::string* text) const
{
    std::string error;
    if (m_Transport.IsAborted())
        error = "cancelled";
    else if (m_Transport.GetErrorCode() == 0)
        return false;
    else
    {
        // An HTTP status reads as "404 not found"; the transport's own failures as their message.
        const int64_t status = m_Transport.GetStatusCode();
        const std::string message = m_Transport.GetErrorText();
        error = status > 0 ? std::to_string(status) + " " + message : (message.empty() ? "Unknown Error" : message);
    }
    if (text)
        *text = error;
    return true;
}

std::string iPhoneWWW::GetResponseHeaders() const
{
    // In name order, one "Name: value\r\n" line each, the status line among them.
    std::lock_guard<std::mutex> lock(m_Transport.GetLock());
    return m_Response.headers.ToString();
}

float iPhoneWWW::GetProgress()
{
    if (IsDone())
        return 1.0f;
    const uint64_t expected = m_Download->GetExpectedLength();
    if (expected == 0)
        return 0.0f;
    const double p = double(m_Download->GetReceivedBytes()) / double(expected);
    return p >= 1.0 ? 1.0f : float(p);
}

float iPhoneWWW::GetUploadProgress() const
{
    if (!m_Uploads || m_DataReceived.load(std::memory_order_relaxed))
        return 1.0f;
    return float(m_UploadProgress.load(std::memory_order_relaxed));
}

void iPhoneWWW::Cancel()
{
    if (IsDone())
        return;
    // After the abort no callback runs, so the rest is this thread's.
    m_Transport.Abort();
    m_Download->Finish();
}

void iPhoneWWW::WaitUntilDone()
{
    if (IsDone())
        return;
    // A transfer that ended without completing its buffer was stopped.
    m_Transport.Wait();
    if (!IsDone())
        m_Download->Finish();
}

WWWBundleStream* iPhoneWWW::GetBundleStream()
{
    if (m_FeedsStream)
        return m_Stream;
    if (!IsDone() || m_StreamChecked)
        return m_Stream;
    m_StreamChecked = true;
    std::vector<uint8_t> data = CopyData();
    // The signature is looked for in the first delivery only: one shorter than
    // the signature is no archive, whatever followed.
    data.resize(std::min(data.size(), size_t(m_Download->GetFirstDelivery())));
    if (!BeginsWithSignature(data, kArchiveSignatureFS) && !BeginsWithSignature(data, kArchiveSignatureWeb) &&
        !BeginsWithSignature(data, kArchiveSignatureRaw))
        return nullptr;
    // The bytes are all here: the bundle is read from them in one go.
    m_Stream = WWWBundleStream::Create(m_Url.c_str(), 0, 0, 0, false);
    m_Stream->Retain();
    data = CopyData();
    m_Stream->Feed(data.data(), data.size(), true);
    return m_Stream;
}
