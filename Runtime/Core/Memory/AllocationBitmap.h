#pragma once
// One bit per 16-byte granule of address space, set for the start of every
// live block an allocator owns, so ownership questions are answered exactly.
// Organised per 4-GB region: a region entry holds the upper 32 address bits
// and a four-level tree (bits 25-31, 18-24, 13-17, then a 16-word leaf indexed
// by bits 9-12 with the bit from bits 4-8). Nodes come zeroed from the system
// and go back when empty. The region table grows as the process touches more
// regions. Not thread safe: the owning allocator serialises access.
#include <cstddef>
#include <cstdint>

class AllocationBitmap
{
public:
    AllocationBitmap() = default;
    ~AllocationBitmap();
    AllocationBitmap(const AllocationBitmap&) = delete;
    AllocationBitmap& operator=(const AllocationBitmap&) = delete;

    // False when the bookkeeping memory could not be had.
    bool Set(const void* p);
    // Clears the bit; false when it was not set.
    bool Clear(const void* p);
    bool Test(const void* p) const;

    size_t GetBookKeepingBytes() const { return m_BookKeepingBytes; }
    int GetRegionCount() const { return m_RegionCount; }

private:
    struct Leaf;
    struct Level3;
    struct Level2;
    struct Level1;
    struct Region
    {
        uint32_t upper;
        Level1* root;
    };

    Region* FindRegion(uint32_t upper) const;
    Region* ClaimRegion(uint32_t upper);
    void* NewNode(size_t bytes);
    void FreeNode(void* node, size_t bytes);

    static constexpr int kInlineRegions = 5;
    Region m_InlineRegions[kInlineRegions] = {};
    Region* m_Regions = m_InlineRegions;
    int m_RegionCount = 0;
    int m_RegionCapacity = kInlineRegions;
    size_t m_BookKeepingBytes = 0;
};
