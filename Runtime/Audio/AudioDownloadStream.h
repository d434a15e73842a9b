#pragma once
// A download an audio clip reads from, possibly while its bytes still arrive, and
// the kit's file callbacks over it. The clip holds one reference, every open of the
// kit another: a sound still closing after its clip went keeps the download alive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"

class DownloadHandlerAudioClip;

class IWWWStream
{
public:
    void Retain() { ++m_References; }
    void Release()
    {
        if (--m_References == 0)
            delete this;
    }
    virtual const std::string& GetUrl() const = 0;
    virtual bool IsDone() const = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    // The size the download expects in all (0 while unknown).
    virtual uint64_t GetEstimatedSize() const = 0;
    virtual uint64_t GetReceived() const = 0;
    // Copies up to `size` bytes of what arrived from `position`; the count copied.
    virtual size_t Read(uint64_t position, void* out, size_t size) = 0;

protected:
    virtual ~IWWWStream() = default;

private:
    int m_References = 1;
};

// Over the web request's audio-clip handler (one reference of the handler).
class WebRequestAudioStream final : public IWWWStream
{
public:
    explicit WebRequestAudioStream(DownloadHandlerAudioClip& handler);
    const std::string& GetUrl() const override;
    bool IsDone() const override;
    void LockPartialData() override;
    void UnlockPartialData() override;
    uint64_t GetEstimatedSize() const override;
    uint64_t GetReceived() const override;
    size_t Read(uint64_t position, void* out, size_t size) override;

private:
    ~WebRequestAudioStream() override;
    DownloadHandlerAudioClip& m_Handler;
};

class WWW;

// Over the legacy download object (one reference of it): each read takes the range it asks for.
class WWWAudioStream final : public IWWWStream
{
public:
    explicit WWWAudioStream(WWW& download);
    const std::string& GetUrl() const override;
    bool IsDone() const override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    // The announced Content-Length while the download runs (0 when none), then what arrived.
    uint64_t GetEstimatedSize() const override;
    uint64_t GetReceived() const override;
    size_t Read(uint64_t position, void* out, size_t size) override;

private:
    ~WWWAudioStream() override;
    WWW& m_Download;
};

// The kit opens a download-backed sound with the stream's address as its name.
const audiokit::FileSystem& GetDownloadStreamFileSystem();
