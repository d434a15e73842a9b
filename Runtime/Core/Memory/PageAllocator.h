#pragma once
// Pages for per-thread bump allocation (renderer per-frame data). Pages are
// taken lock free and released all together.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"

class PageAllocator
{
public:
    static constexpr uint32_t kMaxPages = 8192;
    static constexpr size_t kPageAlignment = 128;

    PageAllocator(const char* name, MemoryLabel label);
    ~PageAllocator();
    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // A page of size bytes, or null once kMaxPages pages were taken.
    void* AllocatePage(size_t size);
    // Frees every page and resets the count.
    void Release();
    uint32_t GetPageCount() const;

private:
    MemoryLabel m_Label;
    const char* m_Name;
    void* m_Pages[kMaxPages];
    std::atomic<uint32_t> m_PageCount{0};
};

struct PerThreadPageAllocator
{
    static constexpr uint32_t kFirstPageSize = 32768;

    void Init(PageAllocator& pageAllocator);
    void AcquireNewPage(uint32_t size);

    PageAllocator* pageAllocator = nullptr;
    uint8_t* currentPage = nullptr;
    uint32_t currentPageUsed = 0;
    uint32_t currentPageCapacity = 0;
};
