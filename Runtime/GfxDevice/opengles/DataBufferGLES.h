#pragma once
// GL buffer objects of the OpenGL ES back end (compute, constant, skinning and
// counter buffers), a process-wide pool that hands them out again once the GPU
// has finished the frames that used them, and the CPU copies of the shader
// constant buffers uploaded before each draw.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class GLStateCacheGLES;
class BufferManagerGLES;

// Engine buffer usages.
enum DataBufferUsageGLES : int
{
    kBufferUsageStaticVertex = 0,
    kBufferUsageDynamicVertex = 1,
    kBufferUsageStreamVertex = 2,
    kBufferUsageStaticCopy = 3,
    kBufferUsageStaticIndex = 4,
    kBufferUsageDynamicIndex = 5,
    kBufferUsageStreamIndex = 6,
    kBufferUsageStaticCompute = 7,
    kBufferUsageConstant = 8,
    kBufferUsageCompute = 9,
    kBufferUsageCounter = 10,
    kBufferUsageCount = 11
};

class DataBufferGLES
{
public:
    DataBufferGLES(BufferManagerGLES& manager, size_t size, int usage, bool clear);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void Allocate(size_t size, const void* data);
    void EnsureSize(size_t size);
    void Upload(size_t offset, size_t size, const void* data);
    void* Map(size_t offset, size_t length, uint32_t access);
    void FlushMapped(size_t offset, size_t length);
    void Unmap();
    void CopyFrom(DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset, size_t size);
    // Zeroes every whole 32-bit word of the range.
    void ClearRange(size_t offset, size_t size);
    void MarkUpdated();
    void MarkUsed();
    bool IsInUseByGPU() const;

    uint32_t GetBuffer() const { return m_Buffer; }
    size_t GetSize() const { return m_Size; }
    int GetUsage() const { return m_Usage; }
    uint32_t GetGLUsage() const { return m_GLUsage; }
    bool IsStorageDefined() const { return m_StorageDefined; }
    uint32_t LastUpdateFrame() const { return m_UpdateFrame; }
    uint32_t LastUseFrame() const { return m_UseFrame; }
    // Engine buffer target updates go through (array, element array or copy write).
    int UpdateTarget() const;

private:
    BufferManagerGLES& m_Manager;
    uint32_t m_Buffer = 0;
    size_t m_Size = 0;
    int m_Usage = 0;
    uint32_t m_GLUsage = 0;
    bool m_StorageDefined = false;
    bool m_MappedReadOnly = false;
    uint32_t m_AllocationFrame = 0, m_UpdateFrame = 0, m_UseFrame = 0;
};

class BufferManagerGLES
{
public:
    // Created on first use; needs the state cache of the device the buffers belong to.
    static BufferManagerGLES& Get();
    static void Destroy();
    static bool Exists();

    void SetStateCache(GLStateCacheGLES* state) { m_State = state; }
    GLStateCacheGLES& State() const { return *m_State; }

    DataBufferGLES* AcquireBuffer(size_t size, int usage, bool clear);
    void ReleaseBuffer(DataBufferGLES* buffer);
    void AdvanceFrame();
    void DestroyAll();

    uint32_t CurrentFrame() const { return m_CurrentFrame; }
    uint32_t CompletedFrame() const { return m_CompletedFrame; }
    size_t PooledCount(int usage) const { return usage >= 0 && usage < kBufferUsageCount ? m_Pools[usage].size() : 0; }
    size_t PendingCount() const { return m_Pending.size(); }

private:
    BufferManagerGLES() = default;
    ~BufferManagerGLES();
    void TrimPools();

    GLStateCacheGLES* m_State = nullptr;
    uint32_t m_CurrentFrame = 4;
    std::vector<DataBufferGLES*> m_Pending;
    std::multimap<size_t, DataBufferGLES*> m_Pools[kBufferUsageCount];
    struct Fence
    {
        void* sync;
        uint32_t frame;
    };
    std::vector<Fence> m_Fences;
    uint32_t m_CompletedFrame = 0;
};

// The CPU copies of the shader constant buffers, keyed by name and size.
class ConstantBuffersGLES
{
public:
    ~ConstantBuffersGLES() { Clear(); }

    void CreateOrUpdate(int nameID, size_t size, const void* data);
    int FindAndBind(int nameID, int binding, size_t size);
    void ResetBindings();
    void SetValue(int index, size_t offset, const void* data, size_t size);
    void UploadDirty();
    void MarkBoundUsed();
    void Clear();

    size_t Count() const { return m_Records.size(); }
    const uint8_t* Contents(int index) const { return m_Records[index].data.data(); }
    DataBufferGLES* Buffer(int index) const { return m_Records[index].buffer; }
    bool IsDirty(int index) const { return m_Records[index].dirty; }

private:
    struct Record
    {
        std::vector<uint8_t> data;
        DataBufferGLES* buffer = nullptr;
        int16_t binding = -1;
        bool dirty = true;
    };
    static uint64_t Key(int nameID, size_t size) { return (static_cast<uint64_t>(nameID) & 0xFFFF) | (static_cast<uint64_t>(size) << 16); }
    std::vector<Record> m_Records;
    std::vector<uint64_t> m_Keys;
};
