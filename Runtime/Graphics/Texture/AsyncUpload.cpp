/*
 * Streams texture data from files through a ring buffer to the graphics device, spread over
 * frames. Queued commands wait in a list under a mutex; each Pump collects finished reads in slot
 * order, uploads within its time slice, resizes or frees the ring, then issues new reads. A
 * command that needs conversion has its converted copies in the same ring span as its file data,
 * filled before the upload. Slots, ring positions and the ready list are changed without the
 * mutex, so Update and Sync have to run on one thread.
 */
#include "Runtime/Graphics/Texture/AsyncUpload.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>
#include <chrono>
#include <new>

namespace
{
    AsyncUploadManager* g_AsyncUploads = nullptr;

    // A steady clock keeps the time slice right when the system time is changed.
    double NowMS() { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

    // Spare room of one pixel behind an uncompressed image, none behind a compressed one.
    // CommandSize and IssueReads both add it, and they have to agree or the converted images would
    // run out of their span.
    uint32_t ExtraPixel(int format) { return IsAnyCompressedTextureFormat(format) ? 0 : (uint32_t)GetBytesFromTextureFormat(format); }

    // Gives 8 for 5 and 1 for 0. The loop stops at 0x80000000 because another shift would turn p
    // into 0 and the loop would not end.
    uint32_t RoundUpPowerOfTwo(uint32_t v)
    {
        uint32_t p = 1;
        while (p < v && p < 0x80000000u)
            p <<= 1;
        return p;
    }

    // The test for v > 0 is needed because 0 would pass the bit test.
    bool IsPowerOfTwoUploadSide(int v) { return v > 0 && (v & (v - 1)) == 0; }
}

// Bits 0-7 hold the mip count, 8-13 aniso, 14-17 dimension, 18-21 usage, 22-24 filter, 25-26 wrap
// and 27-28 colour space; bits 29-31 stay zero. Values too wide are cut, so an aniso of 64 becomes
// 0. UploadCommand repeats these shifts, so both must change together.
uint32_t AsyncUploadCommand::Pack(int mipCount, int aniso, int dimension, int usage, int filter, int wrap, int colorSpace)
{
    return (uint32_t)(mipCount & 0xFF) | (uint32_t)(aniso & 0x3F) << 8 | (uint32_t)(dimension & 0xF) << 14 | (uint32_t)(usage & 0xF) << 18 |
           (uint32_t)(filter & 0x7) << 22 | (uint32_t)(wrap & 0x3) << 25 | (uint32_t)(colorSpace & 0x3) << 27;
}

AsyncUploadManager::AsyncUploadManager()
{
    // m_AllCommands owns the commands until the destructor; m_Pool just lists the ones free for
    // use.
    for (int i = 0; i < kReadSlots; ++i)
    {
        AsyncUploadCommand* c = new AsyncUploadCommand();
        m_AllCommands.push_back(c);
        m_Pool.push_back(c);
    }
}

AsyncUploadManager::~AsyncUploadManager()
{
    // Reads and conversions in flight write into the ring: wait for them before it goes.
    for (Slot& slot : m_Slots)
        if (slot.command && slot.read.status.load() == kAsyncReadQueued)
            SyncAsyncReadCommand(slot.read);
    // The flag stays set until AcquireCommand resets it, so this loop also visits commands whose
    // job has already ended.
    for (AsyncUploadCommand* c : m_AllCommands)
        if (c->conversionScheduled)
            SyncFence(c->conversionFence);
    for (AsyncUploadCommand* c : m_AllCommands)
        delete c;
}

// Takes a command from the pool, or grows the set when more are queued than the pool holds. The
// caller fills it in and passes it to QueueCommand; Finish brings it back to the pool.
AsyncUploadCommand* AsyncUploadManager::AcquireCommand()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    AsyncUploadCommand* c = nullptr;
    if (!m_Pool.empty())
    {
        c = m_Pool.back();
        m_Pool.pop_back();
    }
    else
    {
        c = new AsyncUploadCommand();
        m_AllCommands.push_back(c);
    }
    // Fresh fields; the done counter keeps counting so old handles stay answered.
    const uint32_t done = c->done.load();
    c->textureID = c->secondTextureID = 0;
    c->imageSize = 0;
    c->imageCount = 1;
    c->dataWidth = c->dataHeight = c->glWidth = c->glHeight = 0;
    c->uploadFlags = 0;
    c->mipBias = 0;
    c->format = 0;
    c->description = 0;
    c->readBuffer = nullptr;
    c->padded = c->scaled = AsyncUploadImage();
    c->textureInstanceID = 0;
    c->fileOffset = 0;
    c->path.clear();
    c->name.clear();
    c->ringAllocation = 0;
    c->ringSequence = 0;
    c->conversionFence.Clear();
    c->conversionScheduled = false;
    c->done.store(done);
    return c;
}

AsyncUploadHandle AsyncUploadManager::QueueCommand(AsyncUploadCommand* command)
{
    // The counter is read before the command becomes visible in the request list. Read later, it
    // could already include this command's own Finish, and the handle would wait for an increment
    // that belongs to the next use.
    AsyncUploadHandle handle{command, command->done.load()};
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Requests.push_back(command);
    m_Queued.fetch_add(1);
    return handle;
}

// Testing for a difference keeps old handles answered after the command is reused: a handle
// holding 4 is done at 5 and still done at 6. A null command counts as done.
bool AsyncUploadManager::IsDone(const AsyncUploadHandle& handle) { return !handle.command || handle.command->done.load() != handle.doneValue; }

int AsyncUploadManager::GetPendingCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return (int)m_Requests.size() + (int)m_Ready.size() + (m_HeldOver ? 1 : 0) + (int)(m_Issued - m_Completed);
}

// Adds up the file data, the converted copies if wanted and a spare pixel behind each. The sum is
// 64-bit and clamped, so a huge request cannot wrap round to a small size that would then be
// accepted.
uint32_t AsyncUploadManager::CommandSize(const AsyncUploadCommand& c)
{
    uint64_t size = c.imageSize * (uint64_t)c.imageCount + ExtraPixel(c.format);
    if (c.description & AsyncUploadCommand::kNeedsConversion)
        size += (uint64_t)c.scaled.size + ExtraPixel(c.scaled.format) + (uint64_t)c.padded.size + ExtraPixel(c.padded.format);
    // Rounding to 4 (301 becomes 304) keeps the start of each span a multiple of 4 from the ring's
    // start.
    size = (size + 3) & ~3ull;
    return size > 0xFFFFFFF0ull ? 0xFFFFFFF0u : (uint32_t)size;
}

// Hands out one contiguous piece, or null when there is no room. Before a wrap it tries the tail
// behind the write position, then the start of the buffer; after a wrap the free space is the gap
// between write and read.
uint8_t* AsyncUploadManager::RingAllocate(uint32_t size)
{
    const uint32_t capacity = m_RingCapacity;
    if (capacity == 0 || size == 0)
        return nullptr;
    if (m_Wraps > 0)
    {
        // The spare byte keeps the write position below the read position, so equal positions
        // cannot mean a full ring. With read at 100 and write at 40, at most 59 bytes fit.
        if (m_RingRead > m_RingWrite && m_RingRead - m_RingWrite - 1 >= size)
        {
            uint8_t* p = m_Ring.get() + m_RingWrite;
            m_RingWrite += size;
            return p;
        }
        return nullptr;
    }
    if (capacity - m_RingWrite >= size)
    {
        uint8_t* p = m_Ring.get() + m_RingWrite;
        m_RingWrite += size;
        return p;
    }
    // Example: capacity 1024, write at 900, read at 300, size 200. The tail has 124 bytes, too
    // few, but 200 fits below 300, so the end mark becomes 900 and the write position 200.
    const uint32_t before = m_RingRead == m_RingWrite ? capacity : m_RingRead;
    if (before > size)
    {
        m_RingEnd = m_RingWrite;
        m_RingWrite = size;
        ++m_Wraps;
        if (m_RingRead == m_RingEnd)
        {
            // Everything before was released: the read position follows the wrap.
            m_RingRead = 0;
            --m_Wraps;
        }
        return m_Ring.get();
    }
    return nullptr;
}

void AsyncUploadManager::RingRelease(uint32_t size)
{
    // Releases come in allocation order; reaching the end mark jumps back to the start.
    if (!m_Ring || size == 0)
        return;
    m_RingRead += size;
    // Whole spans are released, so the read position meets the mark exactly: 700 + 200 reaches an
    // end mark of 900 and restarts at 0.
    if (m_Wraps > 0 && m_RingRead >= m_RingEnd)
    {
        m_RingRead = 0;
        --m_Wraps;
    }
}

// Commands can finish out of order, for instance when a read fails while earlier commands still
// wait for upload. The span is therefore just marked, and memory goes back once all the spans
// before it are marked too.
void AsyncUploadManager::ReleaseRingSpan(AsyncUploadCommand& c)
{
    // A command refused for its size got no ring memory and has nothing to give back.
    if (c.ringAllocation == 0)
        return;
    // With 7 as the first sequence, command 9 is at index 2. A sequence below the first wraps to a
    // huge index and fails the range test.
    const uint64_t index = c.ringSequence - m_FirstSpanSequence;
    if (index < m_RingSpans.size())
        m_RingSpans[(size_t)index].released = true;
    while (!m_RingSpans.empty() && m_RingSpans.front().released)
    {
        RingRelease(m_RingSpans.front().size);
        m_RingSpans.pop_front();
        ++m_FirstSpanSequence;
    }
    c.ringAllocation = 0;
}

// Ends a command whether it was uploaded, failed or was refused. The counter has to rise before
// the command enters the pool: AcquireCommand loads and stores that counter, and on another thread
// it could otherwise overwrite the increment and leave a waiter stuck.
void AsyncUploadManager::Finish(AsyncUploadCommand* c)
{
    ++m_Completed;
    ReleaseRingSpan(*c);
    c->done.fetch_add(1);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pool.push_back(c);
}

// Runs on a worker or inside PollSlots and writes into the command's own ring span, which stays
// reserved until Finish. Usage mode 6 passes no scaled destination, matching UploadCommand, which
// takes the padded image as the main one in that mode.
void AsyncUploadManager::ConvertJob(void* userData)
{
    AsyncUploadCommand* c = static_cast<AsyncUploadCommand*>(userData);
    const int levels = c->MipCount();
    const int sourceLevels = (c->description & AsyncUploadCommand::kSourceHasMips) ? CalculateMipMapCount(c->dataWidth, c->dataHeight, 1) : 1;
    BuildDeviceCopies(c->readBuffer, c->dataWidth, c->dataHeight, c->format, sourceLevels, c->imageCount, (uint32_t)c->imageSize, c->glWidth,
                      c->glHeight, levels, c->UsageMode() == 6 ? nullptr : c->scaled.data, c->scaled.format, c->padded.data);
}

// The larger of the configured size and the largest need seen, up to the cap. Negative settings
// count as 0, and the 64-bit shift keeps 4096 MB from overflowing to 0.
uint32_t AsyncUploadManager::WantedRingBytes(int bufferSizeMB, uint32_t requiredSize)
{
    const uint64_t asked = (uint64_t)std::max(bufferSizeMB, 0) << 20;
    return (uint32_t)std::min<uint64_t>(std::max<uint64_t>(asked, requiredSize), kMaxRingBytes);
}

// Starts at the oldest slot and stops at the first one that is empty or unfinished, which keeps
// uploads in the order the reads were issued.
void AsyncUploadManager::PollSlots()
{
    for (int n = 0; n < kReadSlots; ++n)
    {
        Slot& slot = m_Slots[m_ReadIndex];
        if (!slot.command)
            break;
        const int status = slot.read.status.load();
        if (status == kAsyncReadQueued || status == kAsyncReadNotQueued)
            break;
        AsyncUploadCommand* c = slot.command;
        if (status == kAsyncReadDone)
        {
            if (c->description & AsyncUploadCommand::kNeedsConversion)
            {
                // A poll that stops at an unfinished conversion comes back to this slot next time;
                // the flag keeps the job from being scheduled twice.
                if (!c->conversionScheduled)
                {
                    c->conversionScheduled = true;
                    // Without worker threads the conversion runs right here, and the fence stays
                    // as AcquireCommand cleared it.
                    if (JobSystemExists() && GetJobQueueThreadCount() > 0)
                        ScheduleJob(c->conversionFence, &ConvertJob, c);
                    else
                        ConvertJob(c);
                }
                // Commands are uploaded in order: the ones behind wait for this conversion.
                if (!IsFenceDone(c->conversionFence))
                    break;
                SyncFence(c->conversionFence);
            }
            m_Ready.push_back(c);
        }
        else
        {
            PrintConsole("async texture load: failed to load %s from %s\n", c->name.c_str(), c->path.c_str());
            // Finishing a failed command still raises its counter, so a Sync on it returns; its
            // texture gets no upload.
            Finish(c);
        }
        // The slot is free for another read now, but the ring memory stays with the command until
        // Finish.
        slot.command = nullptr;
        slot.read.status.store(kAsyncReadNotQueued);
        m_ReadIndex = (m_ReadIndex + 1) % kReadSlots;
    }
}

// Unpacks the settings and uploads from ring memory, so it has to run before Finish releases the
// span. Without a device, or for a dimension other than 2D and cube, it returns false.
bool AsyncUploadManager::UploadCommand(AsyncUploadCommand& c)
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    GLTextureSettings settings;
    settings.m_FilterMode = (int)((c.description >> 22) & 0x7);
    settings.m_Aniso = (int)((c.description >> 8) & 0x3F);
    settings.m_MipBias = c.mipBias;
    settings.m_WrapMode = (int)((c.description >> 25) & 0x3);
    settings.FallBackToPointFilterForFormat(c.format);
    const int colorSpace = (int)((c.description >> 27) & 0x3);
    const int mips = c.MipCount();
    if (c.Dimension() == kTexDim2D)
    {
        // One side is enough: 256 x 100 sets this.
        const bool npot = !IsPowerOfTwoUploadSide(c.dataWidth) || !IsPowerOfTwoUploadSide(c.dataHeight);
        if (c.description & AsyncUploadCommand::kNeedsConversion)
        {
            const AsyncUploadImage& main = c.UsageMode() == 6 ? c.padded : c.scaled;
            UploadTexture2DSkippingMips(c.textureID, main.data, main.size, main.width, main.height, mips, main.format, c.uploadFlags, colorSpace,
                                        Texture::GetMasterTextureLimit());
            if (c.UsageMode() != 6 && (c.description & AsyncUploadCommand::kUploadPadded))
            {
                // The second texture gets the upload flags with the 16 bit cleared, here and in
                // the unconverted case below.
                UploadTexture2DSkippingMips(c.secondTextureID, c.padded.data, c.padded.size, c.padded.width, c.padded.height, mips, c.padded.format,
                                            c.uploadFlags & ~16u, colorSpace, Texture::GetMasterTextureLimit());
                settings.ApplyToDevice(c.secondTextureID, kTexDim2D, mips > 1, colorSpace, 2, false);
            }
        }
        else
        {
            const size_t bytes = (size_t)(c.imageSize * (uint64_t)c.imageCount);
            UploadTexture2DSkippingMips(c.textureID, c.readBuffer, bytes, c.dataWidth, c.dataHeight, mips, c.format, c.uploadFlags, colorSpace,
                                        Texture::GetMasterTextureLimit());
            if (c.description & AsyncUploadCommand::kUploadPadded)
            {
                UploadTexture2DSkippingMips(c.secondTextureID, c.readBuffer, bytes, c.dataWidth, c.dataHeight, mips, c.format, c.uploadFlags & ~16u,
                                            colorSpace, Texture::GetMasterTextureLimit());
                settings.ApplyToDevice(c.secondTextureID, kTexDim2D, mips > 1, colorSpace, 2, npot);
            }
        }
        settings.ApplyToDevice(c.textureID, kTexDim2D, mips > 1, colorSpace, 2, npot);
        return true;
    }
    if (c.Dimension() == kTexDimCUBE)
    {
        // Six faces are read, imageSize bytes apart, whatever imageCount says. The read and its
        // ring span cover imageCount images, so a cube command needs a count of 6.
        device.UploadTextureCube(c.textureID, c.readBuffer, (size_t)(c.imageSize * 6), (size_t)c.imageSize, c.glWidth, c.format, mips, c.uploadFlags,
                                 colorSpace);
        settings.ApplyToDevice(c.textureID, kTexDimCUBE, mips > 1, colorSpace, 2, false);
        return true;
    }
    return false;
}

// Issues reads until the requests, the slots or the ring space run out. A command that found no
// room goes first next time, so later, smaller ones cannot overtake it.
void AsyncUploadManager::IssueReads()
{
    if (!m_Ring)
        return;
    for (;;)
    {
        AsyncUploadCommand* c = m_HeldOver;
        m_HeldOver = nullptr;
        if (!c)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Requests.empty())
                return;
            c = m_Requests.front();
            m_Requests.pop_front();
        }
        Slot& slot = m_Slots[m_WriteIndex];
        const uint32_t size = CommandSize(*c);
        if (size >= kMaxRingBytes)
        {
            // No ring grows that far: the command fails instead of waiting for room for ever.
            PrintConsole("async texture load: failed to load %s from %s\n", c->name.c_str(), c->path.c_str());
            // Finish adds to m_Completed, so the refusal has to count as issued too; otherwise the
            // two would stay unequal and AdjustRing would stop working.
            ++m_Issued;
            Finish(c);
            continue;
        }
        // The ring cannot grow while reads use it. The need is noted here, and AdjustRing acts on
        // it once everything issued has completed.
        if (size >= m_RingSize)
            m_RequiredSize = std::max(m_RequiredSize, size);
        // An occupied slot means all slots are in use, and then no ring space may be taken, as no
        // span would be recorded for it.
        uint8_t* memory = slot.command ? nullptr : RingAllocate(size);
        if (!memory)
        {
            m_HeldOver = c;
            return;
        }
        c->ringAllocation = size;
        // Computed before the push, this is the sequence of the span about to be added: first
        // sequence 7 with two spans gives 9.
        c->ringSequence = m_FirstSpanSequence + m_RingSpans.size();
        m_RingSpans.push_back(RingSpan{size, false});
        c->readBuffer = memory;
        const uint64_t fileBytes = c->imageSize * (uint64_t)c->imageCount;
        if (c->description & AsyncUploadCommand::kNeedsConversion)
        {
            // The order is file data, scaled, padded, each followed by its spare pixel, as
            // CommandSize counted it. A 24000-byte file in a 4-byte format puts the scaled image
            // at offset 24004.
            c->scaled.data = memory + fileBytes + ExtraPixel(c->format);
            c->padded.data = c->scaled.data + c->scaled.size + ExtraPixel(c->scaled.format);
        }
        slot.command = c;
        slot.read.path = c->path;
        slot.read.buffer = memory;
        slot.read.size = fileBytes;
        slot.read.offset = c->fileOffset;
        slot.read.userData = reinterpret_cast<uint64_t>(c);
        // Reset before the request, since a later store could overwrite a status the read has
        // already set.
        slot.read.status.store(kAsyncReadNotQueued);
        AsyncReadRequest(slot.read);
        ++m_Issued;
        m_WriteIndex = (m_WriteIndex + 1) % kReadSlots;
    }
}

void AsyncUploadManager::AdjustRing(int bufferSizeMB)
{
    // Reads, conversions and waiting uploads hold pointers into the ring, so it may be replaced or
    // freed just when none is left.
    if (m_Completed != m_Issued)
        return;
    bool idle;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        idle = m_Requests.empty() && !m_HeldOver && m_Ready.empty();
    }
    // With no work left the memory is given back and the counters restart; the next queued command
    // gets a new ring through the code below.
    if (idle)
    {
        m_Queued.store(0);
        m_Ring.reset();
        m_RingCapacity = 0;
        m_RingSize = m_RequiredSize = 0;
        m_Issued = m_Completed = 0;
        m_RingRead = m_RingWrite = m_RingEnd = 0;
        m_Wraps = 0;
        m_RingSpans.clear();
        return;
    }
    const uint32_t wanted = WantedRingBytes(bufferSizeMB, m_RequiredSize);
    m_RequiredSize = wanted;
    // While work is waiting the ring grows but does not shrink. A wanted size of 5 MB allocates 8
    // MB, and m_RingSize keeps the 5 MB for this comparison.
    if (m_RingSize < wanted || !m_Ring)
    {
        const uint32_t capacity = RoundUpPowerOfTwo(std::max(wanted, 16u));
        // The old buffer goes first, so that both do not take up memory at the same time.
        m_Ring.reset();
        m_Ring.reset(new (std::nothrow) uint8_t[capacity]);
        m_RingCapacity = m_Ring ? capacity : 0;
        m_RingRead = m_RingWrite = m_RingEnd = 0;
        m_Wraps = 0;
        m_RingSpans.clear();
        // Without memory no read is issued; the next frame asks again.
        m_RingSize = m_Ring ? wanted : 0;
        m_LargestRing = std::max(m_LargestRing, m_RingSize);
    }
}

void AsyncUploadManager::Update(int timeSliceMS, int bufferSizeMB) { Pump(timeSliceMS, bufferSizeMB, nullptr); }

// Uploads come before AdjustRing because finishing them can bring the issued and completed counts
// level, and IssueReads comes last because it needs the ring.
void AsyncUploadManager::Pump(int timeSliceMS, int bufferSizeMB, const AsyncUploadHandle* until)
{
    const double start = NowMS();
    PollSlots();
    // The time is checked between uploads, so a single long one can overrun the slice, and a slice
    // of 0 uploads nothing.
    while (NowMS() - start < timeSliceMS && !m_Ready.empty() && !(until && IsDone(*until)))
    {
        AsyncUploadCommand* c = m_Ready.front();
        m_Ready.pop_front();
        const bool ok = UploadCommand(*c);
        // A failed upload is logged and still finished below, which releases its ring span and
        // anyone waiting on it.
        if (!ok)
            ErrorString("AsyncResourceUpload failed.");
        if (!c->name.empty() && IsGfxDevice())
            GetGfxDevice().SetTextureName(c->textureID, c->name.c_str());
        Finish(c);
    }
    AdjustRing(bufferSizeMB);
    IssueReads();
}

// Pumps in 2 ms slices and blocks in between on the oldest slot, since nothing behind that slot
// can become ready before it. The handle's command must have been queued, or the loop would not
// end.
void AsyncUploadManager::Sync(const AsyncUploadHandle& handle, int bufferSizeMB)
{
    // Uploads stop with the waited-for command: the ones behind it keep their frames' slices.
    while (!IsDone(handle))
    {
        Pump(2, bufferSizeMB, &handle);
        if (IsDone(handle))
            break;
        Slot& slot = m_Slots[m_ReadIndex];
        if (slot.command && slot.read.status.load() == kAsyncReadQueued)
            SyncAsyncReadCommand(slot.read);
        else if (slot.command && slot.command->conversionScheduled)
            WaitForFence(slot.command->conversionFence);
    }
}

void CreateAsyncUploadManager()
{
    if (g_AsyncUploads)
        return;
    g_AsyncUploads = new AsyncUploadManager();
    // The device's upload calls reach the queue.
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    // The hooks look up the global on each call and do nothing when it is null.
    hooks.asyncUploadTimeSlice = [](int timeSliceMS, int bufferSizeMB) {
        if (g_AsyncUploads)
            g_AsyncUploads->Update(timeSliceMS, bufferSizeMB);
    };
    hooks.asyncUploadSync = [](const AsyncUploadHandle& handle, int bufferSizeMB) {
        if (g_AsyncUploads)
            g_AsyncUploads->Sync(handle, bufferSizeMB);
    };
}

// The hooks go first, so the device cannot call into a manager being deleted. The destructor then
// waits for reads and conversions. Without a manager the delete does nothing.
void DestroyAsyncUploadManager()
{
    GetGfxDeviceHooks().asyncUploadTimeSlice = nullptr;
    GetGfxDeviceHooks().asyncUploadSync = nullptr;
    delete g_AsyncUploads;
    g_AsyncUploads = nullptr;
}

// Asks without creating one, unlike GetAsyncUploadManager, which creates the manager and installs
// the hooks on first use.
bool HasAsyncUploadManager() { return g_AsyncUploads != nullptr; }

AsyncUploadManager& GetAsyncUploadManager()
{
    CreateAsyncUploadManager();
    return *g_AsyncUploads;
}
