/*
 * Lets the kit read a sound from a download as if it were a file, even while the bytes are still
 * arriving. Two adapters give a web request's audio handler and a WWW the same stream interface,
 * and four file callbacks serve the kit through it. The kit's file name carries the stream
 * pointer, and each open handle keeps its own read position. An adapter holds a reference to its
 * download and an open handle holds one to its stream, so neither goes away during playback.
 */
#include "Runtime/Audio/AudioDownloadStream.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "Runtime/Network/WWW.h"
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

WWWAudioStream::WWWAudioStream(WWW& download) : m_Download(download)
{
    m_Download.Retain();
}

WWWAudioStream::~WWWAudioStream()
{
    m_Download.Release(false);
}

const std::string& WWWAudioStream::GetUrl() const
{
    return m_Download.GetUrl();
}

bool WWWAudioStream::IsDone() const
{
    return m_Download.IsDone();
}

// Returns 0 when the size is unknown, which OpenStream turns into kUnknownSize. For a header line
// "Content-Length: 1234" the name is lowercased, the spaces are skipped and the digits give 1234.
// The first such line decides.
uint64_t WWWAudioStream::GetEstimatedSize() const
{
    if (m_Download.IsDone())
        return m_Download.GetSize();
    // The header's own figure, digits only: a float progress would land bytes short.
    const std::string headers = m_Download.GetResponseHeaders();
    size_t at = 0;
    while (at < headers.size())
    {
        size_t end = headers.find('\n', at);
        if (end == std::string::npos)
            end = headers.size();
        const std::string line = headers.substr(at, end - at);
        at = end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name != "content-length")
            continue;
        uint64_t value = 0;
        size_t i = colon + 1;
        while (i < line.size() && line[i] == ' ')
            ++i;
        const size_t first = i;
        for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        {
            // Checked before the multiplication so that value * 10 + 9 still fits in 64 bits; a
            // longer number counts as unknown.
            if (value > (UINT64_MAX - 9) / 10)
                return 0;
            value = value * 10 + uint64_t(line[i] - '0');
        }
        // The digits end at the first other character, so a carriage return left at the end of the
        // line does no harm.
        return i > first ? value : 0;
    }
    return 0;
}

uint64_t WWWAudioStream::GetReceived() const
{
    return m_Download.GetSize();
}

size_t WWWAudioStream::Read(uint64_t position, void* out, size_t size)
{
    return m_Download.ReadData(position, out, size);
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
    // The name is not text but the address of the stream, so it must have been made from an
    // IWWWStream pointer, not from one to a derived class.
    IWWWStream* stream = reinterpret_cast<IWWWStream*>(const_cast<char*>(name));
    if (!stream || !size || !handle)
        return audiokit::kErrInvalidParam;
    // An estimate of 0, or one that does not fit below kUnknownSize, is reported as unknown.
    const uint64_t expected = stream->GetEstimatedSize();
    *size = expected && expected < kUnknownSize ? unsigned(expected) : kUnknownSize;
    // Released in CloseStream, so the stream outlives its opener's own reference while the handle
    // is open.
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
    // The done flag is read before the byte count. In the other order, the last bytes could arrive
    // between the two reads and the kit would be told the file had ended too early.
    const bool done = cursor->stream->IsDone();
    const uint64_t arrived = cursor->stream->GetReceived();
    // With 4096 bytes arrived and the position at 4096, a running download answers "not ready" and
    // a finished one ends the file.
    if (arrived <= cursor->position)
        return done ? audiokit::kErrFileEOF : audiokit::kErrNotReady;
    const size_t n = cursor->stream->Read(cursor->position, buffer, size);
    // Moves by what was delivered, not by what was asked, so a short read continues at the right
    // byte.
    cursor->position += n;
    *read = unsigned(n);
    return audiokit::kOk;
}

int SeekStream(void* handle, unsigned position, void*)
{
    Cursor* cursor = static_cast<Cursor*>(handle);
    if (!cursor)
        return audiokit::kErrInvalidParam;
    // Seeking exactly to the end of the arrived data is allowed; the next read then decides
    // between waiting and the end. A refused seek leaves the position as it was.
    if (position > cursor->stream->GetReceived())
        return audiokit::kErrNotReady;
    cursor->position = position;
    return audiokit::kOk;
}
} // namespace

const audiokit::FileSystem& GetDownloadStreamFileSystem()
{
    // One table serves all downloads, since the stream itself travels in the name.
    static const audiokit::FileSystem files{&OpenStream, &CloseStream, &ReadStream, &SeekStream, nullptr};
    return files;
}
