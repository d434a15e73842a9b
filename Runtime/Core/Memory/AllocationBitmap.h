#pragma once
// One bit per 16-byte granule of address space, set for the start of every
// live block an allocator owns, so ownership questions are answered exactly.
// Organised per 4-GB region: a region entry holds the upper 32 address bits
// and a four-level tree (bits 25-31, 18-24, 13-17, then a 16-word leaf indexed
// by bits 9-12 with the bit from bits 4-8). Nodes come zeroed from the system
// and go back when empty; a few emptied leaves and third-level nodes are kept
// for reuse (an emptied node is all zero already) until their region empties,
// so a block freed and made again in the same range does not cost two trips
// to the system. The region
// table grows as the process touches more regions. Not thread safe: the owning
// allocator serialises access.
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

    // Calls f(address) for every set bit.
    template <class F> void ForEach(F f) const;

    // Includes the spare nodes kept for reuse.
    size_t GetBookKeepingBytes() const { return m_BookKeepingBytes; }
    int GetSpareNodeCount() const { return m_SpareCount[0] + m_SpareCount[1]; }
    static constexpr int kMaxSpareNodes = 16;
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

    // The region entry of those upper bits (its root may be null), or null.
    Region* FindRegion(uint32_t upper) const;
    Region* ClaimRegion(uint32_t upper);
    void IndexRegions();
    void* NewNode(size_t bytes);
    void FreeNode(void* node, size_t bytes);
    // Spare lists: 0 for leaves, 1 for third-level nodes; -1 for other sizes.
    static int SpareKind(size_t bytes);
    void ReleaseSpares();

    static constexpr int kInlineRegions = 5;
    // Region entries by their upper bits (entry index + 1, 0: none; open addressing), so a look-up
    // is one probe or two: under AddressSanitizer every size class has regions of its own, 64 GB
    // apart, dozens in all. Past kMaxIndexedRegions the table is left and the entries are scanned.
    static constexpr uint32_t kRegionSlots = 1024;
    static constexpr int kMaxIndexedRegions = kRegionSlots / 2;
    uint16_t m_RegionSlot[kRegionSlots] = {};
    Region m_InlineRegions[kInlineRegions] = {};
    Region* m_Regions = m_InlineRegions;
    int m_RegionCount = 0;
    int m_RegionCapacity = kInlineRegions;
    size_t m_BookKeepingBytes = 0;
    void* m_Spare[2][kMaxSpareNodes] = {};
    int m_SpareCount[2] = {};

    struct Leaf
    {
        uint32_t count;
        uint32_t bits[16];
    };
    struct Level3
    {
        size_t count;
        Leaf* child[32];
    };
    struct Level2
    {
        size_t count;
        Level3* child[128];
    };
    struct Level1
    {
        size_t count;
        Level2* child[128];
    };
};

template <class F>
void AllocationBitmap::ForEach(F f) const
{
    for (int r = 0; r < m_RegionCount; ++r)
    {
        const Level1* l1 = m_Regions[r].root;
        if (!l1)
            continue;
        uint64_t upper = (uint64_t)m_Regions[r].upper << 32;
        for (int i1 = 0; i1 < 128; ++i1)
        {
            const Level2* l2 = l1->child[i1];
            for (int i2 = 0; l2 && i2 < 128; ++i2)
            {
                const Level3* l3 = l2->child[i2];
                for (int i3 = 0; l3 && i3 < 32; ++i3)
                {
                    const Leaf* leaf = l3->child[i3];
                    for (int w = 0; leaf && w < 16; ++w)
                        for (uint32_t bits = leaf->bits[w]; bits; bits &= bits - 1)
                            f(reinterpret_cast<void*>(upper | ((uint64_t)i1 << 25) | ((uint64_t)i2 << 18) | ((uint64_t)i3 << 13) |
                                                      ((uint64_t)w << 9) | ((uint64_t)__builtin_ctz(bits) << 4)));
                }
            }
        }
    }
}
