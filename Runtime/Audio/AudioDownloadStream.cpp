#include "Runtime/Audio/AudioDownloadStream.h"

#include <algorithm>

#include "Runtime/WebRequest/WebRequestHandlers.h"

WebRequestAudioStream::WebRequestAudioStream(DownloadHandlerAudioClip& handler) : m_Handler(handler)
{
    m_Handler.Retain();
}

WebRequestAudioStream::~WebRequestAudioStream()
{
    m_Handler.Release();
}

const std::string& WebRequestAudioStream::GetUrl() const
{
    return m_Handler.GetUrl();
}

bool WebRequestAudioStream::IsDone() const
{
    return m_Handler.IsDone();
}

void WebRequestAudioStream::LockPartialData()
{
    m_Handler.LockPartialData();
}

void WebRequestAudioStream::UnlockPartialData()
{
    m_Handler.UnlockPartialData();
}

uint64_t WebRequestAudioStream::GetEstimatedSize() const
{
    // The announced length as it is: bytes over a float progress can land a byte short.
    // A finished download is exactly what arrived.
    if (m_Handler.IsDone())
        return m_Handler.GetDataLength();
    return m_Handler.GetExpectedLength();
}

uint64_t WebRequestAudioStream::GetReceived() const
{
    return m_Handler.GetDataLength();
}

size_t WebRequestAudioStream::Read(uint64_t position, void* out, size_t size)
{
    return m_Handler.ReadArrived(position, out, size);
}

namespace
{
struct Cursor
{
    IWWWStream* stream = nullptr;
    uint64_t position = 0;
};

// While the size is unknown the stream ends where the finished download does.
constexpr unsigned kUnknownSize = 0xffffffffu;

int OpenStream(const char* name, unsigned* size, void** handle, void*)
{
    IWWWStream* stream = reinterpret_cast<IWWWStream*>(const_cast<char*>(name));
    if (!stream || !size || !handle)
        return audiokit::kErrInvalidParam;
    const uint64_t expected = stream->GetEstimatedSize();
    *size = expected && expected < kUnknownSize ? unsigned(expected) : kUnknownSize;
    stream->Retain();
    *handle = new Cursor{stream, 0};
    return audiokit::kOk;
}

int CloseStream(void* handle, void*)
{
    Cursor* cursor = static_cast<Cursor*>(handle);
    if (!cursor)
        return audiokit::kErrInvalidParam;
    cursor->stream->Release();
    delete cursor;
    return audiokit::kOk;
}

int ReadStream(void* handle, void* buffer, unsigned size, unsigned* read, void*)
{
    Cursor* cursor = static_cast<Cursor*>(handle);
    if (!cursor || !read)
        return audiokit::kErrInvalidParam;
    *read = 0;
    const bool done = cursor->stream->IsDone();
    const uint64_t arrived = cursor->stream->GetReceived();
    if (arrived <= cursor->position)
        return done ? audiokit::kErrFileEOF : audiokit::kErrNotReady;
    const size_t n = cursor->stream->Read(cursor->position, buffer, size);
    cursor->position += n;
    *read = unsigned(n);
    return audiokit::kOk;
}

int SeekStream(void* handle, unsigned position, void*)
{
    Cursor* cursor = static_cast<Cursor*>(handle);
    if (!cursor)
        return audiokit::kErrInvalidParam;
    if (position > cursor->stream->GetReceived())
        return audiokit::kErrNotReady;
    cursor->position = position;
    return audiokit::kOk;
}
} // namespace

const audiokit::FileSystem& GetDownloadStreamFileSystem()
{
    static const audiokit::FileSystem files{&OpenStream, &CloseStream, &ReadStream, &SeekStream, nullptr};
    return files;
}
