#pragma once
// A GPU buffer of fixed-size elements that script code creates and binds to
// shaders: one buffer of the graphics device, linked into the list of all
// compute buffers.
#include <cstddef>
#include <cstdint>

class ComputeBuffer
{
public:
    // Buffer type bits that carry an append or counter value.
    enum : uint32_t { kCounterBits = 2u | 4u };

    ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    void Release();
    // Uploads whole elements only, at most count of them.
    void SetData(const void* data, size_t byteCount);
    void SetCounterValue(uint32_t value);
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset);

    uint64_t GetCount() const { return m_Count; }
    uint64_t GetStride() const { return m_Stride; }
    uint32_t GetType() const { return m_Type; }
    int GetDeviceID() const { return m_DeviceID; }
    bool IsLive() const { return m_DeviceID != 0; }

    // The list of all compute buffers, newest first.
    static ComputeBuffer* First();
    ComputeBuffer* Next() const;
    static size_t LiveCount();

private:
    struct Link
    {
        Link* prev = this;
        Link* next = this;
        ComputeBuffer* owner = nullptr;
    };
    void Unlink();

    uint64_t m_Count = 0;
    uint64_t m_Stride = 0;
    uint32_t m_Type = 0;
    int m_DeviceID = 0;
    Link m_Link;
    static Link s_Head;
};
