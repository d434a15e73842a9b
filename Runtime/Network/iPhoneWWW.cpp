#include "Runtime/Network/iPhoneWWW.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "Platform/URLConnection/WWWConnection.h"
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

iPhoneWWW::iPhoneWWW(const std::string& url, const void* postData, int64_t postLength, const WWWHeaderMap& headers, WWWBundleStream* stream)
    : WWW(url), m_RequestHeaders(OneHeaderPerName(headers)), m_Stream(stream), m_FeedsStream(stream != nullptr)
{
    WebTransportClient::InstallCallbacks();
    if (m_Stream)
        m_Stream->Retain();
    if (StartsWithLowerCaseHttp(url))
        m_RequestHeaders["X-Orvan-Version"] = ORVAN_ENGINE_VERSION;
    const bool post = postLength >= 0;
    m_Uploads = post && postLength > 0;
    if (post && !HasHeader(m_RequestHeaders, "Content-Type"))
        m_RequestHeaders["Content-Type"] = "application/octet-stream";
    pal::WWWHeaders sent(m_RequestHeaders.begin(), m_RequestHeaders.end());
    m_Connection = pal::CreateWWWConnection(AsUserData(), post ? "POST" : "GET", sent, url.c_str());
    // The buffer holds the whole body in memory: the request's limit (sized to the
    // machine) bounds it. Bytes fed to a bundle stream go on to the cache on disk,
    // so a cached download may be as large as the transport allows at all.
    if (m_FeedsStream && m_Connection && m_Connection->request())
        m_Connection->request()->maximumBodyLength = kStreamedBodyLimit;
    // The body is copied into the request before the call returns.
    pal::StartWWWConnection(m_Connection, post ? postData : nullptr, post ? uint64_t(postLength) : 0, false);
}

iPhoneWWW::~iPhoneWWW()
{
    // No callback runs once the connection is gone.
    pal::DestroyWWWConnection(m_Connection);
    EndStream();
    if (m_Stream)
        m_Stream->Release();
}

void iPhoneWWW::EndStream()
{
    bool end = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        end = m_FeedsStream && !m_StreamEnded;
        m_StreamEnded = true;
    }
    if (end)
        m_Stream->Feed(nullptr, 0, true);
}

void iPhoneWWW::SetErrorLocked(const std::string& text)
{
    // The first failure is the one reported.
    if (!m_HasError)
    {
        m_HasError = true;
        m_Error = text;
    }
}

void iPhoneWWW::OnResponse(int64_t status, uint64_t expectedLength, const char* headerText)
{
    iPhoneWWW* self = this;
    std::lock_guard<std::mutex> lock(self->m_Mutex);
    self->m_Status = status;
    self->m_Expected = expectedLength;
    // In name order, one "Name: value\r\n" line each, the status line among them.
    HeaderHelper parsed;
    parsed.ParseHeaders(headerText);
    self->m_ResponseHeaders = parsed.ToString();
}

void iPhoneWWW::OnError(int64_t code, const char* message)
{
    iPhoneWWW* self = this;
    std::lock_guard<std::mutex> lock(self->m_Mutex);
    const std::string text = message ? message : "";
    // An HTTP status reads as "404 not found"; the transport's own failures as their message.
    self->SetErrorLocked(code > 0 ? std::to_string(code) + " " + text : (text.empty() ? "Unknown Error" : text));
}

void iPhoneWWW::OnData(const void* bytes, size_t length, uint64_t expectedLength)
{
    iPhoneWWW* self = this;
    bool feed = false;
    {
        std::lock_guard<std::mutex> lock(self->m_Mutex);
        self->m_Expected = expectedLength;
        if (self->m_Received == 0)
            self->m_FirstDelivery = length;
        self->m_Received += length;
        feed = self->m_FeedsStream && !self->m_StreamEnded;
        if (!self->m_FeedsStream)
        {
            const uint8_t* p = static_cast<const uint8_t*>(bytes);
            self->m_Data.insert(self->m_Data.end(), p, p + length);
        }
    }
    // Only this thread feeds the stream while the transfer runs.
    if (feed)
        self->m_Stream->Feed(bytes, length, false);
}

void iPhoneWWW::OnFinished()
{
    iPhoneWWW* self = this;
    self->EndStream();
    self->m_Done.store(true, std::memory_order_release);
}

void iPhoneWWW::OnBodySent(uint64_t written, uint64_t total)
{
    iPhoneWWW* self = this;
    std::lock_guard<std::mutex> lock(self->m_Mutex);
    self->m_UploadWritten = written;
    self->m_UploadTotal = total;
}

bool iPhoneWWW::GetError(std::string* text) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_HasError && text)
        *text = m_Error;
    return m_HasError;
}

std::vector<uint8_t> iPhoneWWW::CopyData() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Data;
}

size_t iPhoneWWW::ReadData(uint64_t at, void* out, size_t size) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (at >= m_Data.size())
        return 0;
    const size_t n = size_t(std::min<uint64_t>(size, m_Data.size() - at));
    std::memcpy(out, m_Data.data() + at, n);
    return n;
}

size_t iPhoneWWW::GetSize() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Data.size();
}

std::string iPhoneWWW::GetResponseHeaders() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ResponseHeaders;
}

int64_t iPhoneWWW::GetStatusCode() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Status;
}

float iPhoneWWW::GetProgress()
{
    if (IsDone())
        return 1.0f;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Expected == 0)
        return 0.0f;
    const double p = double(m_Received) / double(m_Expected);
    return p >= 1.0 ? 1.0f : float(p);
}

float iPhoneWWW::GetUploadProgress() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Uploads)
        return 1.0f;
    if (m_UploadTotal == 0)
        return 0.0f;
    return m_UploadWritten >= m_UploadTotal ? 1.0f : float(double(m_UploadWritten) / double(m_UploadTotal));
}

void iPhoneWWW::Cancel()
{
    if (IsDone())
        return;
    // After the abort no callback runs, so the rest is this thread's.
    pal::AbortWWWConnection(m_Connection);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        SetErrorLocked("cancelled");
    }
    EndStream();
    m_Done.store(true, std::memory_order_release);
}

void iPhoneWWW::WaitUntilDone()
{
    if (IsDone())
        return;
    // The finished callback returns before the connection is marked done; a
    // transfer that ended without one was stopped.
    pal::WaitForWWWConnection(m_Connection);
    if (!IsDone())
    {
        EndStream();
        m_Done.store(true, std::memory_order_release);
    }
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
    size_t firstDelivery = 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        firstDelivery = size_t(m_FirstDelivery);
    }
    data.resize(std::min(data.size(), firstDelivery));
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
