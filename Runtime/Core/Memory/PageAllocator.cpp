/*
 * Hands out page slots through an atomic counter, so threads can take pages concurrently without a
 * lock. Release walks and resets the same table, so it must not overlap AllocatePage.
 */
#include "Runtime/Core/Memory/PageAllocator.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryDiagnostics.h"
#include "Runtime/Core/Strings/LabeledString.h"

PageAllocator::PageAllocator(const char* name, MemoryLabel label)
    : m_Label(label), m_Name(name)
{
    std::memset(m_Pages, 0, sizeof(m_Pages));
}

PageAllocator::~PageAllocator()
{
    Release();
}

void* PageAllocator::AllocatePage(size_t size)
{
    uint32_t index = m_PageCount.fetch_add(1, std::memory_order_relaxed);
    if (index >= kMaxPages)
    {
        // 8192 pages of 32768 bytes make the 256 MB; the limit itself counts pages, not bytes.
        LabeledString total = FormatBytes(256ll * 1024 * 1024);
        char text[256];
        std::snprintf(text, sizeof(text), "%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name, total.c_str());
        MemoryLogMessage(text, kLogModeError);
        return nullptr;
    }
    void* page = AllocateMemory(size, kPageAlignment, m_Label, kAllocateOptionNone, "", __LINE__);
    m_Pages[index] = page;
    return page;
}

void PageAllocator::Release()
{
    // Refused requests also raise the counter: after 8193 calls it reads 8193, yet the table ends
    // at index 8191, hence the clamp.
    uint32_t count = m_PageCount.load();
    if (count > kMaxPages)
        count = kMaxPages;
    for (uint32_t i = 0; i < count; ++i)
    {
        FreeMemory(m_Pages[i], m_Label);
        m_Pages[i] = nullptr;
    }
    m_PageCount.store(0);
}

uint32_t PageAllocator::GetPageCount() const
{
    uint32_t count = m_PageCount.load();
    return count > kMaxPages ? kMaxPages : count;
}

void PerThreadPageAllocator::Init(PageAllocator& allocator)
{
    pageAllocator = &allocator;
    AcquireNewPage(kFirstPageSize);
}

void PerThreadPageAllocator::AcquireNewPage(uint32_t size)
{
    // The previous page is not freed here; the PageAllocator keeps it until Release.
    currentPage = static_cast<uint8_t*>(pageAllocator->AllocatePage(size));
    currentPageUsed = 0;
    // Capacity 0 goes with a null page, so no room is promised.
    currentPageCapacity = currentPage ? size : 0;
}
