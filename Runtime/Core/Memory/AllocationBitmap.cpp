/*
 * Records block addresses in a sparse tree for each 4-GB region, creating nodes on the way down in
 * Set and removing emptied ones on the way up in Clear. FindRegion picks the tree from the upper
 * address bits through a small hash index, which ClaimRegion has rebuilt whenever an entry changes
 * its upper bits. The count in each node tells when it can go. Emptied small nodes pass through
 * the spare lists, which rely on them being all zero.
 */
#include "Runtime/Core/Memory/AllocationBitmap.h"

#include <cstring>

#include "Runtime/Core/Memory/LowLevelAllocator.h"

namespace
{
    // These split an address into its path through the tree. For low bits 0x12345670 the path is
    // child 9, child 13, child 2, word 11, bit 7; a leaf covers 8 KB.
    inline uint32_t I1(uintptr_t a) { return (a >> 25) & 127; }
    inline uint32_t I2(uintptr_t a) { return (a >> 18) & 127; }
    inline uint32_t I3(uintptr_t a) { return (a >> 13) & 31; }
    inline uint32_t IW(uintptr_t a) { return (a >> 9) & 15; }
    inline uint32_t IB(uintptr_t a) { return (a >> 4) & 31; }
    inline uint32_t Upper(uintptr_t a) { return (uint32_t)((uint64_t)a >> 32); }
}

AllocationBitmap::~AllocationBitmap()
{
    for (int r = 0; r < m_RegionCount; ++r)
    {
        Level1* l1 = m_Regions[r].root;
        if (!l1)
            continue;
        for (Level2* l2 : l1->child)
        {
            if (!l2)
                continue;
            for (Level3* l3 : l2->child)
            {
                if (!l3)
                    continue;
                for (Leaf* leaf : l3->child)
                    if (leaf)
                        FreeNode(leaf, sizeof(Leaf));
                FreeNode(l3, sizeof(Level3));
            }
            FreeNode(l2, sizeof(Level2));
        }
        FreeNode(l1, sizeof(Level1));
    }
    if (m_Regions != m_InlineRegions)
        LowLevelAllocator::Free(m_Regions, sizeof(Region) * m_RegionCapacity);
    // Must come last, since the FreeNode calls above may have put nodes on the spare lists instead
    // of freeing them.
    ReleaseSpares();
}

// Told apart by size alone, so the leaf and the third-level node must keep sizes that differ from
// each other and from the upper nodes.
int AllocationBitmap::SpareKind(size_t bytes)
{
    return bytes == sizeof(Leaf) ? 0 : bytes == sizeof(Level3) ? 1 : -1;
}

void* AllocationBitmap::NewNode(size_t bytes)
{
    // A spare node was emptied before it was put aside: every count, bit and
    // child pointer in it is zero, as calloc would give it.
    int kind = SpareKind(bytes);
    // Spares stay counted in m_BookKeepingBytes while they wait, so taking one does not change the
    // total.
    if (kind >= 0 && m_SpareCount[kind] > 0)
        return m_Spare[kind][--m_SpareCount[kind]];
    void* p = LowLevelAllocator::Calloc(1, bytes);
    if (p)
        m_BookKeepingBytes += bytes;
    return p;
}

// The node must be all zero unless the spares are released before the next NewNode, which hands
// them out uncleared. Clear meets this by emptying nodes first, the destructor by releasing the
// spares.
void AllocationBitmap::FreeNode(void* node, size_t bytes)
{
    int kind = SpareKind(bytes);
    if (kind >= 0 && m_SpareCount[kind] < kMaxSpareNodes)
    {
        m_Spare[kind][m_SpareCount[kind]++] = node;
        return;
    }
    m_BookKeepingBytes -= bytes;
    LowLevelAllocator::Free(node, bytes);
}

namespace
{
    // Multiplicative hash that keeps the top bits: with 1024 slots the shift is 22, so upper 1
    // lands in slot 632. The slot count must be a power of two above 1, as a shift by 32 is
    // undefined.
    inline uint32_t RegionSlot(uint32_t upper, uint32_t slots) { return (upper * 0x9E3779B1u) >> (32 - __builtin_ctz(slots)); }
}

AllocationBitmap::Region* AllocationBitmap::FindRegion(uint32_t upper) const
{
    if (m_RegionCount > kMaxIndexedRegions)
    {
        for (int r = 0; r < m_RegionCount; ++r)
            if (m_Regions[r].upper == upper)
                return &m_Regions[r];
        return nullptr;
    }
    // The probe ends because at most half of the slots are filled, so an empty one is always
    // found.
    for (uint32_t i = RegionSlot(upper, kRegionSlots);; i = (i + 1) & (kRegionSlots - 1))
    {
        const uint16_t slot = m_RegionSlot[i];
        if (slot == 0)
            return nullptr;
        if (m_Regions[slot - 1].upper == upper)
            return &m_Regions[slot - 1];
    }
}

// Rebuilds from nothing rather than moving one entry, because emptying a single slot could cut the
// probe chain of another. It must run after each change to an upper value or to the region count.
void AllocationBitmap::IndexRegions()
{
    std::memset(m_RegionSlot, 0, sizeof(m_RegionSlot));
    if (m_RegionCount > kMaxIndexedRegions)
        return;
    for (int r = 0; r < m_RegionCount; ++r)
    {
        uint32_t i = RegionSlot(m_Regions[r].upper, kRegionSlots);
        while (m_RegionSlot[i] != 0)
            i = (i + 1) & (kRegionSlots - 1);
        m_RegionSlot[i] = static_cast<uint16_t>(r + 1);
    }
}

// Call only after FindRegion returned null for these bits, or two entries would share them. Growth
// moves the array, so Region pointers obtained earlier become invalid.
AllocationBitmap::Region* AllocationBitmap::ClaimRegion(uint32_t upper)
{
    // An emptied entry takes the new upper bits; the index is made again (claims are rare:
    // a region's first block since it emptied, or a region never seen).
    for (int r = 0; r < m_RegionCount; ++r)
    {
        if (!m_Regions[r].root)
        {
            m_Regions[r].upper = upper;
            IndexRegions();
            return &m_Regions[r];
        }
    }
    if (m_RegionCount == m_RegionCapacity)
    {
        int capacity = m_RegionCapacity * 2;
        Region* grown = static_cast<Region*>(LowLevelAllocator::Malloc(sizeof(Region) * capacity));
        if (!grown)
            return nullptr;
        std::memcpy(grown, m_Regions, sizeof(Region) * m_RegionCount);
        // The old array is freed after the copy and before m_RegionCapacity changes, because Free
        // is given the old size. The inline array is part of the object and is never freed.
        if (m_Regions != m_InlineRegions)
            LowLevelAllocator::Free(m_Regions, sizeof(Region) * m_RegionCapacity);
        m_BookKeepingBytes += sizeof(Region) * (capacity - m_RegionCapacity);
        m_Regions = grown;
        m_RegionCapacity = capacity;
    }
    Region* region = &m_Regions[m_RegionCount++];
    region->upper = upper;
    region->root = nullptr;
    IndexRegions();
    return region;
}

// Also returns false for an address that is not a multiple of 16. A failure part way leaves the
// nodes already linked in the tree, where a later Set or the destructor finds them.
bool AllocationBitmap::Set(const void* p)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (a & 15)
        return false;
    Region* region = FindRegion(Upper(a));
    if (!region)
        region = ClaimRegion(Upper(a));
    if (!region)
        return false;
    // If this allocation fails the entry keeps a null root, so ClaimRegion can hand it out again.
    if (!region->root && !(region->root = static_cast<Level1*>(NewNode(sizeof(Level1)))))
        return false;
    Level1* l1 = region->root;
    Level2*& l2 = l1->child[I1(a)];
    if (!l2)
    {
        if (!(l2 = static_cast<Level2*>(NewNode(sizeof(Level2)))))
            return false;
        l1->count++;
    }
    Level3*& l3 = l2->child[I2(a)];
    if (!l3)
    {
        if (!(l3 = static_cast<Level3*>(NewNode(sizeof(Level3)))))
            return false;
        l2->count++;
    }
    Leaf*& leaf = l3->child[I3(a)];
    if (!leaf)
    {
        if (!(leaf = static_cast<Leaf*>(NewNode(sizeof(Leaf)))))
            return false;
        l3->count++;
    }
    uint32_t& word = leaf->bits[IW(a)];
    uint32_t bit = 1u << IB(a);
    // Setting a bit twice succeeds but counts once, which keeps count equal to the number of set
    // bits; Clear relies on that to see a leaf empty.
    if (!(word & bit))
    {
        word |= bit;
        leaf->count++;
    }
    return true;
}

bool AllocationBitmap::Clear(const void* p)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (a & 15)
        return false;
    Region* region = FindRegion(Upper(a));
    if (!region || !region->root)
        return false;
    Level1* l1 = region->root;
    Level2* l2 = l1->child[I1(a)];
    if (!l2)
        return false;
    Level3* l3 = l2->child[I2(a)];
    if (!l3)
        return false;
    Leaf* leaf = l3->child[I3(a)];
    if (!leaf)
        return false;
    uint32_t& word = leaf->bits[IW(a)];
    uint32_t bit = 1u << IB(a);
    // A second Clear of the same address ends here and leaves the counts untouched.
    if (!(word & bit))
        return false;
    word &= ~bit;
    // Each level is removed only when its last child goes, so the walk up stops at the first node
    // still in use.
    if (--leaf->count)
        return true;
    FreeNode(leaf, sizeof(Leaf));
    // Nulling the parent's slot also keeps the rule for spares: a third-level node whose count
    // reaches zero holds only null children.
    l3->child[I3(a)] = nullptr;
    if (--l3->count)
        return true;
    FreeNode(l3, sizeof(Level3));
    l2->child[I2(a)] = nullptr;
    if (--l2->count)
        return true;
    FreeNode(l2, sizeof(Level2));
    l1->child[I1(a)] = nullptr;
    if (--l1->count)
        return true;
    FreeNode(l1, sizeof(Level1));
    region->root = nullptr;
    // A whole region emptied: the spares go back too, as the nodes would have.
    ReleaseSpares();
    return true;
}

void AllocationBitmap::ReleaseSpares()
{
    for (int kind = 0; kind < 2; ++kind)
    {
        size_t bytes = kind == 0 ? sizeof(Leaf) : sizeof(Level3);
        for (int i = 0; i < m_SpareCount[kind]; ++i)
        {
            m_BookKeepingBytes -= bytes;
            LowLevelAllocator::Free(m_Spare[kind][i], bytes);
        }
        m_SpareCount[kind] = 0;
    }
}

// Creates nothing: a null at any level means that no bit is set in the range below it.
bool AllocationBitmap::Test(const void* p) const
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (a & 15)
        return false;
    const Region* region = FindRegion(Upper(a));
    if (!region || !region->root)
        return false;
    const Level2* l2 = region->root->child[I1(a)];
    if (!l2)
        return false;
    const Level3* l3 = l2->child[I2(a)];
    if (!l3)
        return false;
    const Leaf* leaf = l3->child[I3(a)];
    if (!leaf)
        return false;
    return (leaf->bits[IW(a)] >> IB(a)) & 1;
}
