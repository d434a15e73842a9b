/*
 * Ties each compute buffer to a device buffer and to a circular list headed by s_Head.
 * Construction links the object and creates the device buffer; Release undoes both, and a device
 * ID of zero then turns later uploads and counter calls into no-ops. The list has no lock here.
 */
#include "Runtime/Graphics/ComputeBuffer.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

ComputeBuffer::Link ComputeBuffer::s_Head;

ComputeBuffer::ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type) : m_Count(count), m_Stride(stride), m_Type(type)
{
    m_Link.owner = this;
    m_Link.next = s_Head.next;
    m_Link.prev = &s_Head;
    s_Head.next->prev = &m_Link;
    s_Head.next = &m_Link;
    GfxDevice& device = GetGfxDevice();
    m_DeviceID = device.CreateComputeBufferID();
    device.CreateComputeBuffer(m_DeviceID, count, stride, type);
}

// Unlink runs again after Release, which is harmless because an unlinked node points to itself.
ComputeBuffer::~ComputeBuffer()
{
    Release();
    Unlink();
}

void ComputeBuffer::Unlink()
{
    m_Link.prev->next = m_Link.next;
    m_Link.next->prev = m_Link.prev;
    m_Link.prev = m_Link.next = &m_Link;
}

void ComputeBuffer::Release()
{
    if (m_DeviceID == 0)
        return;
    // The buffer is destroyed before its ID is freed, so the ID cannot be handed out while it
    // still names this buffer.
    GfxDevice& device = GetGfxDevice();
    device.DestroyComputeBuffer(m_DeviceID);
    device.FreeComputeBufferID(m_DeviceID);
    m_DeviceID = 0;
    Unlink();
}

void ComputeBuffer::SetData(const void* data, size_t byteCount)
{
    if (!data || byteCount == 0 || m_DeviceID == 0 || m_Stride == 0)
        return;
    // count x stride may exceed what a size holds on a damaged request: whole elements of what was given.
    const uint64_t limit = m_Count > UINT64_MAX / m_Stride ? UINT64_MAX : m_Count * m_Stride;
    // With stride 16, count 10 and 50 bytes given, the limit is 160 and 48 bytes are uploaded.
    const uint64_t bytes = m_Stride * (std::min<uint64_t>(limit, byteCount) / m_Stride);
    if (bytes == 0)
        return;
    GetGfxDevice().SetComputeBufferData(m_DeviceID, data, static_cast<size_t>(bytes));
}

void ComputeBuffer::SetCounterValue(uint32_t value)
{
    if (m_DeviceID == 0 || !(m_Type & kCounterBits))
        return;
    GetGfxDevice().SetComputeBufferCounterValue(m_DeviceID, value);
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset)
{
    if (!source || !destination || !source->IsLive() || !destination->IsLive() || !(source->m_Type & kCounterBits))
        return;
    GetGfxDevice().CopyComputeBufferCount(source->m_DeviceID, destination->m_DeviceID, destinationOffset);
}

ComputeBuffer* ComputeBuffer::First() { return s_Head.next == &s_Head ? nullptr : s_Head.next->owner; }
// Null at the end of the list and also for a released buffer, so a loop that releases must fetch
// the next one first.
ComputeBuffer* ComputeBuffer::Next() const { return m_Link.next == &s_Head || m_Link.next == &m_Link ? nullptr : m_Link.next->owner; }

size_t ComputeBuffer::LiveCount()
{
    size_t n = 0;
    for (const Link* l = s_Head.next; l != &s_Head; l = l->next)
        ++n;
    return n;
}
