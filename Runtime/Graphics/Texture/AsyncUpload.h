#pragma once
// Streamed textures: the loading thread queues upload commands, the asynchronous reader reads
// their bytes into one ring buffer, a scaled or padded copy is made where the device needs its
// own size, and the main thread uploads them within a time slice of each frame.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Graphics/Texture/Texture.h"

struct AsyncUploadImage
{
    uint8_t* data = nullptr;
    size_t size = 0;
    int width = 0, height = 0, format = 0;
};

struct AsyncUploadCommand
{
    enum DescriptionBits : uint32_t
    {
        kNeedsConversion = 1u << 29,
        kUploadPadded = 1u << 30,
        kSourceHasMips = 1u << 31,
    };
    TextureID textureID = 0, secondTextureID = 0;
    uint64_t imageSize = 0;
    int32_t imageCount = 1;
    int32_t dataWidth = 0, dataHeight = 0, glWidth = 0, glHeight = 0;
    uint32_t uploadFlags = 0;
    float mipBias = 0;
    int32_t format = 0;
    // Bits 0-7 mip count, 8-13 aniso, 14-17 dimension, 18-21 usage mode, 22-24 filter,
    // 25-26 wrap, 27-28 colour space, then the three flags above.
    uint32_t description = 0;
    uint8_t* readBuffer = nullptr;
    AsyncUploadImage padded, scaled;
    int32_t textureInstanceID = 0;
    uint64_t fileOffset = 0;
    std::string path, name;
    std::atomic<uint32_t> done{0};
    uint32_t ringAllocation = 0;
    uint64_t ringSequence = 0;   // place among the ring allocations in flight
    // The job that makes the scaled and padded copies; it writes only this command's copies.
    JobFence conversionFence;
    bool conversionScheduled = false;

    int MipCount() const { return description & 0xFF; }
    int Dimension() const { return (description >> 14) & 0xF; }
    int UsageMode() const { return (description >> 18) & 0xF; }
    static uint32_t Pack(int mipCount, int aniso, int dimension, int usage, int filter, int wrap, int colorSpace);
};

struct AsyncUploadHandle
{
    AsyncUploadCommand* command = nullptr;
    uint32_t doneValue = 0;
    bool IsEmpty() const { return command == nullptr; }
};

class AsyncUploadManager
{
public:
    static constexpr int kReadSlots = 32;
    // The largest ring there can be: a command that needs more can never be read.
    static constexpr uint32_t kMaxRingBytes = 0x80000000u;
    // The ring size the quality level's buffer size (MB) and the largest command waiting ask for,
    // within what a ring can be.
    static uint32_t WantedRingBytes(int bufferSizeMB, uint32_t requiredSize);

    AsyncUploadManager();
    ~AsyncUploadManager();

    AsyncUploadCommand* AcquireCommand();
    AsyncUploadHandle QueueCommand(AsyncUploadCommand* command);
    // Polls finished reads, uploads ready commands while the slice (ms) lasts, then resizes the
    // ring (bufferSizeMB) and issues further reads.
    void Update(int timeSliceMS, int bufferSizeMB);
    // Pumps the queue until the command of the handle has finished, and no further.
    void Sync(const AsyncUploadHandle& handle, int bufferSizeMB);
    static bool IsDone(const AsyncUploadHandle& handle);

    bool HasRingBuffer() const { return m_Ring != nullptr; }
    uint32_t GetRingSize() const { return m_RingSize; }
    int GetPendingCount();

private:
    struct Slot
    {
        AsyncReadCommand read;
        AsyncUploadCommand* command = nullptr;
    };
    // Update's work; with a handle the uploads stop once its command has finished.
    void Pump(int timeSliceMS, int bufferSizeMB, const AsyncUploadHandle* until);
    void PollSlots();
    void IssueReads();
    void AdjustRing(int bufferSizeMB);
    bool UploadCommand(AsyncUploadCommand& command);
    void Finish(AsyncUploadCommand* command);
    static void ConvertJob(void* command);
    uint8_t* RingAllocate(uint32_t size);
    void RingRelease(uint32_t size);
    // Gives a command's ring space back; the read position only moves over spans that are all
    // given back, so a command finishing early (a failed read) leaves the space of the ones
    // before it alone.
    void ReleaseRingSpan(AsyncUploadCommand& command);
    static uint32_t CommandSize(const AsyncUploadCommand& command);

    std::mutex m_Mutex;   // the request queue and the command pool: the loading thread queues
    std::deque<AsyncUploadCommand*> m_Requests;
    std::deque<AsyncUploadCommand*> m_Ready;
    std::vector<AsyncUploadCommand*> m_Pool;
    AsyncUploadCommand* m_HeldOver = nullptr;
    Slot m_Slots[kReadSlots];
    uint32_t m_ReadIndex = 0, m_WriteIndex = 0;
    uint32_t m_Issued = 0, m_Completed = 0;
    std::atomic<uint32_t> m_Queued{0};
    uint32_t m_RingSize = 0, m_RequiredSize = 0, m_LargestRing = 0;
    // Not cleared: every byte handed out is read into before it is used.
    std::unique_ptr<uint8_t[]> m_Ring;
    uint32_t m_RingCapacity = 0;
    uint32_t m_RingRead = 0, m_RingWrite = 0, m_RingEnd = 0;
    int m_Wraps = 0;
    struct RingSpan
    {
        uint32_t size;
        bool released;
    };
    std::deque<RingSpan> m_RingSpans;   // allocations in order, oldest first
    uint64_t m_FirstSpanSequence = 0;
    std::vector<AsyncUploadCommand*> m_AllCommands;
};

void CreateAsyncUploadManager();
void DestroyAsyncUploadManager();
bool HasAsyncUploadManager();
AsyncUploadManager& GetAsyncUploadManager();
