/*
 * Carries a byte stream from one writer to one reader through a threaded ring, a growable buffer
 * or a read-only view. Each side reserves a range, uses the bytes and then commits, which
 * publishes its lap base plus position as a running 32-bit count. From the other side's count each
 * works out how far it may go in its own lap, and in the ring it spins and then sleeps on a
 * semaphore when that is not enough. No lap change is written to the stream: the reader finds it
 * by repeating the writer's placing, so both must use the same sizes and alignments in the same
 * order.
 */
#include "Runtime/Core/Threads/StreamRingBuffer.h"

#include <algorithm>
#include <chrono>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Threads/AtomicOps.h"

namespace
{
    // Every field passes here on both sides of the graphics stream: powers of two take a mask, not a division.
    uint32_t RingAlignUp(uint32_t value, uint32_t alignment)
    {
        // With alignment 8, 13 becomes 20 & ~7 = 16; with 12 the division gives 24 / 12 * 12 = 24.
        // The alignment must not be 0.
        if ((alignment & (alignment - 1)) == 0)
            return (value + alignment - 1) & ~(alignment - 1);
        return (value + alignment - 1) / alignment * alignment;
    }

    double RingSecondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Clears the flag the other side raised and wakes it; true when it was waiting.
    bool WakeRingSide(std::atomic<int32_t>& flag, Semaphore* semaphore)
    {
        // Only the thread that changes 1 to 0 signals, so one raised flag yields one signal,
        // however many threads try to wake that side.
        int32_t expected = 1;
        if (flag.compare_exchange_strong(expected, 0, std::memory_order_seq_cst))
        {
            semaphore->Signal();
            return true;
        }
        return false;
    }
}

StreamRingBuffer::StreamRingBuffer()
    : m_Mode(kModeReadOnly)
    , m_Buffer(nullptr)
    , m_Size(0)
    , m_MinimumGrowth(kMinimumGrowth)
    , m_SpinCount(kDefaultSpinCount)
    , m_WriterSemaphore(nullptr)
    , m_ReaderSemaphore(nullptr)
    , m_WriterWaiting(0)
    , m_ReaderWaiting(0)
    , m_ReaderNotify(nullptr)
    , m_ReaderNotifyData(nullptr)
    , m_WriterNotify(nullptr)
    , m_WriterNotifyData(nullptr)
    , m_ReaderPoll(nullptr)
    , m_ReaderPollData(nullptr)
{
    Reset();
}

StreamRingBuffer::~StreamRingBuffer()
{
    Destroy();
}

// Makes the whole buffer writable and nothing readable. The relaxed stores order nothing between
// threads, so neither side may be using the stream during the call.
void StreamRingBuffer::Reset()
{
    m_ReaderBlockedSeconds = m_WriterBlockedSeconds = 0.0;
    m_ReadPosition = m_ReadLapBase = m_ReadEnd = 0;
    m_WritePosition = m_WriteLapBase = 0;
    m_WriteEnd = m_Size;
    m_CommittedRead.store(0, std::memory_order_relaxed);
    m_CommittedWrite.store(0, std::memory_order_relaxed);
    m_WriterWaiting.store(0, std::memory_order_relaxed);
    m_ReaderWaiting.store(0, std::memory_order_relaxed);
    m_WriteEnded.store(false, std::memory_order_relaxed);
}

void StreamRingBuffer::Create(Mode mode, uint32_t size)
{
    Destroy();
    m_Mode = mode;
    m_Size = size;
    // A growable stream may start at size 0 and get its first memory in Grow.
    if (size > 0)
        m_Buffer = static_cast<uint8_t*>(AllocateMemory(size, 64, kMemUtility, 0, "", __LINE__));
    // Must follow the m_Size assignment, from which Reset takes the writer's end.
    Reset();
    if (mode == kModeThreaded)
    {
        m_WriterSemaphore = ORVAN_NEW(Semaphore, kMemUtility)();
        m_ReaderSemaphore = ORVAN_NEW(Semaphore, kMemUtility)();
    }
}

void StreamRingBuffer::CreateFromBuffer(const void* buffer, uint32_t size)
{
    // Runs before the members change, because Destroy uses the old mode to decide whether the old
    // buffer is freed.
    Destroy();
    m_Mode = kModeReadOnly;
    m_Buffer = static_cast<uint8_t*>(const_cast<void*>(buffer));
    m_Size = size;
    Reset();
    // The view looks like a finished stream: everything is committed, the writer stands at the
    // end, and reads past it fail instead of waiting. The caller keeps ownership of the memory.
    m_CommittedWrite.store(size, std::memory_order_relaxed);
    m_WritePosition = size;
    m_ReadEnd = size;
    m_WriteEnded.store(true, std::memory_order_relaxed);
}

void StreamRingBuffer::RewindReadOnly()
{
    m_ReadPosition = 0;
    m_ReadLapBase = 0;
    m_ReadEnd = m_Size;
    m_CommittedRead.store(0, std::memory_order_relaxed);
}

void StreamRingBuffer::Destroy()
{
    // A view's memory belongs to the caller. This test needs the old mode, which is reset further
    // down.
    if (m_Mode != kModeReadOnly && m_Buffer)
        FreeMemory(m_Buffer, kMemUtility);
    ORVAN_DELETE(m_WriterSemaphore, kMemUtility);
    ORVAN_DELETE(m_ReaderSemaphore, kMemUtility);
    m_WriterSemaphore = m_ReaderSemaphore = nullptr;
    m_Buffer = nullptr;
    m_Size = 0;
    m_Mode = kModeReadOnly;
    Reset();
    m_WriteEnd = 0;
}

uint32_t StreamRingBuffer::GetDataSize() const
{
    // A growable stream reports the bytes reserved so far, padding included; the other modes
    // report their capacity.
    return m_Mode == kModeGrowable ? m_WritePosition : m_Size;
}

// Chunk and value layout: positions stay multiples of 4; an alignment of 5 or more
// also aligns the position; the size is rounded up to max(4, alignment). In the
// threaded ring a reservation that would pass the end starts the next lap.
// Inlined: both sides call it for every field, and a returned record costs more than the placing.
__attribute__((always_inline)) inline StreamRingBuffer::Reservation StreamRingBuffer::Place(uint32_t position, uint32_t size, uint32_t alignment,
                                                                                           uint32_t& lapBase) const
{
    // Position 20, size 6 and alignment 16 give p = 32 and e = 48; with alignment 4 they give 20
    // and 28.
    uint32_t p = alignment >= 5 ? RingAlignUp(position, alignment) : position;
    uint32_t e = p + RingAlignUp(size, std::max<uint32_t>(4, alignment));
    // In a 64-byte ring, 12 bytes at position 56 would end at 68, so they go to 0..12 and the lap
    // base grows by 64. The skipped 8 bytes count as used, which keeps the running counts of both
    // sides comparable.
    if (m_Mode == kModeThreaded && e > m_Size)
    {
        e -= p;
        p = 0;
        lapBase += m_Size;
        return Reservation{p, e, true};
    }
    return Reservation{p, e, false};
}

uint32_t StreamRingBuffer::ComputeWriterEnd(uint32_t committedRead) const
{
    // Offset in the writer's lap up to which the reader has freed space. With size 64 and lap base
    // 64, a reader at 20 gives 20; in lap base 0 the same reader gives 84, clamped to 64. A writer
    // that has just skipped to lap base 128 while the reader is at 40 gets -24, hence 0. The
    // signed difference stays right when the 32-bit counts wrap.
    int64_t end = int64_t(int32_t(committedRead + m_Size - m_WriteLapBase));
    return uint32_t(std::clamp<int64_t>(end, 0, m_Size));
}

uint32_t StreamRingBuffer::ComputeReaderEnd(uint32_t committedWrite) const
{
    // With size 64 and 76 bytes committed, a reader in lap 0 may read to 64, and after moving to
    // lap base 64 it may read to 12. A reader that changes lap before the writer gets a negative
    // value, clamped to 0.
    int64_t end = int64_t(int32_t(committedWrite - m_ReadLapBase));
    return uint32_t(std::clamp<int64_t>(end, 0, m_Size));
}

// ---------------------------------------------------------------------------
// Writer

void* StreamRingBuffer::ReserveWriteSlow(uint32_t size, uint32_t alignment)
{
    Reservation r = Place(m_WritePosition, size, alignment, m_WriteLapBase);
    if (r.newLap)
        m_WriteEnd = ComputeWriterEnd(m_CommittedRead.load(std::memory_order_acquire));   // the cached end was the old lap's
    if (r.end > m_WriteEnd)
    {
        if (m_Mode == kModeGrowable)
            Grow(r.end - r.position);
        else if (m_Mode == kModeThreaded)
        {
            // Place has already advanced the lap base, so the position must follow even if the
            // reservation then fails; otherwise a later commit would publish the new lap with an
            // old offset.
            m_WritePosition = r.position;
            WaitForWriteSpace(r.end);
        }
        // Also catches a failed Grow, which leaves m_WriteEnd as it was.
        if (r.end > m_WriteEnd)
        {
            // A view cannot be written; a ring cannot hold more than itself.
            ErrorString("StreamRingBuffer: write does not fit");
            return nullptr;
        }
    }
    m_WritePosition = r.end;
    return m_Buffer + r.position;
}

void StreamRingBuffer::Grow(uint32_t needed)
{
    // The minimum keeps a run of small writes from reallocating each time: at size 100 with a
    // minimum of 64, a need of 16 gives 164. Growing may move the buffer, so pointers from earlier
    // reservations must not be used afterwards.
    uint32_t newSize = m_Size + std::max(needed, m_MinimumGrowth);
    void* grown = ReallocateMemory(m_Buffer, newSize, 16, kMemUtility, 0, "", __LINE__);
    if (!grown)
        return;
    m_Buffer = static_cast<uint8_t*>(grown);
    m_Size = newSize;
    m_WriteEnd = newSize;
}

void StreamRingBuffer::WaitForWriteSpace(uint32_t end)
{
    uint32_t committedRead = m_CommittedRead.load(std::memory_order_acquire);
    m_WriteEnd = ComputeWriterEnd(committedRead);
    if (end > m_Size)
        return;   // never fits: the caller reports it
    while (m_WriteEnd < end)
    {
        // Spinning first avoids the cost of sleeping when the reader is about to commit; a spin
        // count of 0 goes straight to the semaphore.
        for (uint32_t spin = 0; spin < m_SpinCount && m_WriteEnd < end; ++spin)
        {
            SpinWait();
            committedRead = m_CommittedRead.load(std::memory_order_acquire);
            m_WriteEnd = ComputeWriterEnd(committedRead);
        }
        if (m_WriteEnd >= end)
            break;

        // The flag goes up before the position is read again. A reader that committed before
        // seeing the flag is caught by that read, and one that commits later sees the flag and
        // signals.
        m_WriterWaiting.fetch_add(1, std::memory_order_seq_cst);
        if (m_CommittedRead.load(std::memory_order_seq_cst) != committedRead)
            WakeRingSide(m_WriterWaiting, m_WriterSemaphore);   // cancels our own wait
        // Lets a sleeping reader check the committed position again before this side sleeps too.
        WakeRingSide(m_ReaderWaiting, m_ReaderSemaphore);
        if (m_WriterNotify)
            m_WriterNotify(true, m_WriterNotifyData);
        auto start = std::chrono::steady_clock::now();
        m_WriterSemaphore->WaitForSignal();
        m_WriterBlockedSeconds += RingSecondsSince(start);
        if (m_WriterNotify)
            m_WriterNotify(false, m_WriterNotifyData);
        // A wake-up does not promise enough space, since it may be a cancelled wait or a small
        // commit, so the loop tests again.
        committedRead = m_CommittedRead.load(std::memory_order_acquire);
        m_WriteEnd = ComputeWriterEnd(committedRead);
    }
}

// The commit is a seq_cst store (a release for the bytes before it) and the waiting flag's read a
// seq_cst load: with the other side's seq_cst raise of its flag and re-read of the position, one
// of the two always sees the other, so no wake-up is lost. The order sits on the atomics
// themselves, not on fences, which ThreadSanitizer does not model.
void StreamRingBuffer::CommitWrite()
{
    // A running count tells a full ring from an empty one: offset 0 of the second lap in a 64-byte
    // ring is published as 64, not 0.
    m_CommittedWrite.store(m_WriteLapBase + m_WritePosition, std::memory_order_seq_cst);
    if (m_Mode == kModeThreaded && m_ReaderWaiting.load(std::memory_order_seq_cst) != 0)
        WakeRingSide(m_ReaderWaiting, m_ReaderSemaphore);
}

void StreamRingBuffer::EndWrite()
{
    m_WriteEnded.store(true, std::memory_order_seq_cst);
    CommitWrite();
    if (m_Mode == kModeThreaded)
        WakeRingSide(m_ReaderWaiting, m_ReaderSemaphore);
}

void StreamRingBuffer::WakeReader()
{
    // Sends a sleeping reader through another round of polling and spinning without new data. If
    // it is not waiting, no signal is stored.
    if (m_Mode == kModeThreaded)
        WakeRingSide(m_ReaderWaiting, m_ReaderSemaphore);
}

void StreamRingBuffer::WriteChunked(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    if (m_Mode == kModeThreaded && (chunkSize == 0 || chunkSize > GetChunkSize()))
        chunkSize = GetChunkSize();   // a larger chunk could never fit the ring
    if (chunkSize == 0)
        chunkSize = size;
    // The total size comes first, then each chunk followed by a marker: 10 bytes in chunks of 4 go
    // out as 4, 4 and 2.
    WriteValue<uint32_t>(size);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    for (uint32_t done = 0; done < size;)
    {
        uint32_t n = std::min(chunkSize, size - done);
        void* p = ReserveWrite(n, alignment);
        if (!p)
            return;
        std::memcpy(p, source + done, n);
        WriteValue<uint32_t>(kChunkMarker);
        // Committing each chunk lets the reader free space while the writer goes on, so data
        // larger than the ring can pass through.
        CommitWrite();
        done += n;
    }
    // For size 0 the loop never runs, and this is the commit that publishes the size.
    CommitWrite();
}

// ---------------------------------------------------------------------------
// Reader

const void* StreamRingBuffer::ReserveRead(uint32_t size, uint32_t alignment)
{
    Reservation r = Place(m_ReadPosition, size, alignment, m_ReadLapBase);
    if (r.newLap)
        m_ReadEnd = ComputeReaderEnd(m_CommittedWrite.load(std::memory_order_acquire));
    if (r.end > m_ReadEnd)
    {
        // Keeps the position in step with the lap base Place may have advanced, even when the wait
        // fails.
        m_ReadPosition = r.position;
        if (!WaitForReadData(r.end))
            return nullptr;
    }
    m_ReadPosition = r.end;
    return m_Buffer + r.position;
}

bool StreamRingBuffer::WaitForReadData(uint32_t end)
{
    uint32_t committedWrite = m_CommittedWrite.load(std::memory_order_acquire);
    m_ReadEnd = ComputeReaderEnd(committedWrite);
    if (m_ReadEnd >= end)
        return true;
    // Without a concurrent writer, missing data will not arrive, and a range larger than the
    // buffer can never be complete.
    if (m_Mode != kModeThreaded || end > m_Size)
        return false;
    while (m_ReadEnd < end)
    {
        // Nothing more will come once the writer has ended the stream.
        if (m_WriteEnded.load(std::memory_order_acquire))
        {
            m_ReadEnd = ComputeReaderEnd(m_CommittedWrite.load(std::memory_order_acquire));
            return m_ReadEnd >= end;
        }
        for (uint32_t spin = 0; spin < m_SpinCount && m_ReadEnd < end; ++spin)
        {
            // While the poll callback returns true the spin count is put back, so the reader does
            // not go to sleep as long as polling finds work.
            if (m_ReaderPoll && m_ReaderPoll(m_ReaderPollData))
                spin = 0;
            else
                SpinWait();
            committedWrite = m_CommittedWrite.load(std::memory_order_acquire);
            m_ReadEnd = ComputeReaderEnd(committedWrite);
        }
        if (m_ReadEnd >= end)
            break;
        if (m_WriteEnded.load(std::memory_order_acquire))
            continue;

        m_ReaderWaiting.fetch_add(1, std::memory_order_seq_cst);
        // The ended flag is checked as well because EndWrite may commit no new bytes, which the
        // position alone would not show.
        if (m_CommittedWrite.load(std::memory_order_seq_cst) != committedWrite || m_WriteEnded.load(std::memory_order_seq_cst))
            WakeRingSide(m_ReaderWaiting, m_ReaderSemaphore);   // cancels our own wait
        WakeRingSide(m_WriterWaiting, m_WriterSemaphore);
        if (m_ReaderNotify)
            m_ReaderNotify(true, m_ReaderNotifyData);
        auto start = std::chrono::steady_clock::now();
        m_ReaderSemaphore->WaitForSignal();
        m_ReaderBlockedSeconds += RingSecondsSince(start);
        if (m_ReaderNotify)
            m_ReaderNotify(false, m_ReaderNotifyData);
        committedWrite = m_CommittedWrite.load(std::memory_order_acquire);
        m_ReadEnd = ComputeReaderEnd(committedWrite);
    }
    return true;
}

// As CommitWrite, the other way round.
void StreamRingBuffer::CommitRead()
{
    // From here the writer may overwrite these bytes, so pointers from earlier ReserveRead calls
    // must no longer be used.
    m_CommittedRead.store(m_ReadLapBase + m_ReadPosition, std::memory_order_seq_cst);
    if (m_Mode == kModeThreaded && m_WriterWaiting.load(std::memory_order_seq_cst) != 0)
        WakeRingSide(m_WriterWaiting, m_WriterSemaphore);
}

uint32_t StreamRingBuffer::ReadChunked(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    // Chunk size and alignment must match those given to WriteChunked, and this adjustment mirrors
    // the one there. The size it wrote first is not read here; the caller passes it in.
    if (m_Mode == kModeThreaded && (chunkSize == 0 || chunkSize > GetChunkSize()))
        chunkSize = GetChunkSize();
    if (chunkSize == 0)
        chunkSize = size;
    uint8_t* target = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    while (done < size)
    {
        uint32_t n = std::min(chunkSize, size - done);
        // Saved because ReserveRead moves both even when it fails, and the partial read below has
        // to place the same chunk again.
        uint32_t start = m_ReadPosition;
        uint32_t lapBase = m_ReadLapBase;
        const void* p = ReserveRead(n, alignment);
        if (!p)
        {
            // The stream ended inside this chunk: hand over what did arrive.
            Reservation r = Place(start, n, alignment, lapBase);
            // With the chunk at 16, m_ReadEnd at 26 and n = 20, the 10 bytes that arrived are
            // copied. The result is then smaller than size, which tells the caller that the data
            // was cut short.
            uint32_t available = m_ReadEnd > r.position ? std::min(m_ReadEnd - r.position, n) : 0;
            if (target && available)
                std::memcpy(target + done, m_Buffer + r.position, available);
            m_ReadLapBase = lapBase;
            m_ReadPosition = r.position + available;
            CommitRead();
            return done + available;
        }
        // A null destination skips the data but still consumes and commits it.
        if (target)
            std::memcpy(target + done, p, n);
        // Read only to step over it; the value is dropped.
        ReadValue<uint32_t>();   // chunk marker
        CommitRead();
        done += n;
    }
    return done;
}
