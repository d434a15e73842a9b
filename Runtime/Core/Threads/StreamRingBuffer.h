#pragma once
// A byte stream from one writer thread to one reader thread through a fixed ring
// (mode 0), a growable single-thread write buffer (mode 2), or a read-only view
// over a recorded buffer (mode 1). Both sides reserve the same sizes in the same
// order, write or read in place, and commit; a side that must wait spins first
// and then blocks on its semaphore.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Threads/Semaphore.h"

class StreamRingBuffer
{
public:
    enum Mode : int32_t
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };

    static constexpr uint32_t kDefaultSpinCount = 10000;
    static constexpr uint32_t kMinimumGrowth = 8192;
    static constexpr uint32_t kChunkMarker = 1234;

    // Called with true just before a side blocks and with false when it wakes.
    typedef void (*WaitNotification)(bool blocking, void* userData);
    // Called on each spin of a waiting reader; true starts the spin count over.
    typedef bool (*ReaderPoll)(void* userData);

    StreamRingBuffer();
    ~StreamRingBuffer();
    StreamRingBuffer(const StreamRingBuffer&) = delete;
    StreamRingBuffer& operator=(const StreamRingBuffer&) = delete;

    void Create(Mode mode, uint32_t size);
    void CreateFromBuffer(const void* buffer, uint32_t size);
    void RewindReadOnly();
    void Destroy();

    // Writer side. The common case (a 4-aligned field that fits before the end) is
    // placed here; the recording thread reserves several fields per command.
    void* ReserveWrite(uint32_t size, uint32_t alignment = 4)
    {
        const uint32_t end = m_WritePosition + ((size + 3) & ~3u);
        if (alignment <= 4 && end >= m_WritePosition && end <= m_WriteEnd && end <= m_Size)
        {
            void* p = m_Buffer + m_WritePosition;
            m_WritePosition = end;
            return p;
        }
        return ReserveWriteSlow(size, alignment);
    }
    template <class T>
    void WriteValue(const T& value)
    {
        std::memcpy(ReserveWrite(sizeof(T), alignof(T) > 4 ? alignof(T) : 4), &value, sizeof(T));
    }
    void CommitWrite();
    void WriteChunked(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);
    // Ends the stream: a reader waiting for more than was written gets what is
    // there instead of waiting for ever.
    void EndWrite();
    // Wakes a reader blocked waiting for data; publishes nothing. Any thread may call it.
    void WakeReader();

    // Reader side. ReserveRead returns null when the stream ended short of the request.
    const void* ReserveRead(uint32_t size, uint32_t alignment = 4);
    template <class T>
    T ReadValue()
    {
        T value{};
        if (const void* p = ReserveRead(sizeof(T), alignof(T) > 4 ? alignof(T) : 4))
            std::memcpy(&value, p, sizeof(T));
        return value;
    }
    void CommitRead();
    // Receives a block streamed by WriteChunked whose size the caller has read.
    // A null destination skips it. Returns the bytes received (short only when the
    // stream ended early).
    uint32_t ReadChunked(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    Mode GetMode() const { return m_Mode; }
    uint32_t GetDataSize() const;
    void* GetBuffer() const { return m_Buffer; }
    uint32_t GetBufferSize() const { return m_Size; }
    uint32_t GetChunkSize() const { return m_Size / 2; }

    void SetSpinCount(uint32_t count) { m_SpinCount = count; }
    void SetReaderNotification(WaitNotification fn, void* userData) { m_ReaderNotify = fn; m_ReaderNotifyData = userData; }
    void SetWriterNotification(WaitNotification fn, void* userData) { m_WriterNotify = fn; m_WriterNotifyData = userData; }
    void SetReaderPoll(ReaderPoll fn, void* userData) { m_ReaderPoll = fn; m_ReaderPollData = userData; }
    double GetReaderBlockedSeconds() const { return m_ReaderBlockedSeconds; }
    double GetWriterBlockedSeconds() const { return m_WriterBlockedSeconds; }

private:
    struct Reservation
    {
        uint32_t position;
        uint32_t end;
        bool newLap;
    };
    Reservation Place(uint32_t position, uint32_t size, uint32_t alignment, uint32_t& lapBase) const;
    uint32_t ComputeWriterEnd(uint32_t committedRead) const;
    uint32_t ComputeReaderEnd(uint32_t committedWrite) const;
    void WaitForWriteSpace(uint32_t end);
    void* ReserveWriteSlow(uint32_t size, uint32_t alignment);
    bool WaitForReadData(uint32_t end);
    void Grow(uint32_t needed);
    void Reset();

    Mode m_Mode;
    uint8_t* m_Buffer;
    uint32_t m_Size;
    uint32_t m_MinimumGrowth;
    uint32_t m_SpinCount;
    Semaphore* m_WriterSemaphore;
    Semaphore* m_ReaderSemaphore;
    // Each side's fields on cache lines of their own: a side writes its position at
    // every reservation, and sharing a line with the other side's would make every
    // field of the stream a cache miss on both threads.
    alignas(64) std::atomic<int32_t> m_WriterWaiting;
    std::atomic<int32_t> m_ReaderWaiting;
    double m_ReaderBlockedSeconds;
    double m_WriterBlockedSeconds;

    // Reader's own.
    alignas(64) uint32_t m_ReadPosition;
    uint32_t m_ReadLapBase;
    uint32_t m_ReadEnd;
    alignas(64) std::atomic<uint32_t> m_CommittedRead;
    // Writer's own.
    alignas(64) uint32_t m_WritePosition;
    uint32_t m_WriteLapBase;
    uint32_t m_WriteEnd;
    alignas(64) std::atomic<uint32_t> m_CommittedWrite;
    std::atomic<bool> m_WriteEnded;

    alignas(64) WaitNotification m_ReaderNotify;
    void* m_ReaderNotifyData;
    WaitNotification m_WriterNotify;
    void* m_WriterNotifyData;
    ReaderPoll m_ReaderPoll;
    void* m_ReaderPollData;
};
