#pragma once
// Small blocks (up to 512 bytes, 16-byte aligned) carved from 64-KB slabs taken
// from the system heap, one size class per 16 bytes. Each slab keeps a live bit
// and the requested size of every slot, so ownership stays exact (a freed block
// or an address inside one is no block) without a trip to the system heap or an
// address-bitmap update per block. A slab is found from an address through a
// small hash table of the 64-KB address ranges the slabs overlap. Emptied slabs
// are kept for reuse up to a bound.
// Not thread safe: the owning allocator serialises access.
#include <cstddef>
#include <cstdint>
#include <cstring>

template <class LLAlloc>
class SmallBlockHeap
{
public:
    static constexpr size_t kGranule = 16;
    static constexpr size_t kLargestBlock = 512;
    static constexpr int kClassCount = int(kLargestBlock / kGranule);
    static constexpr size_t kSlabBytes = 64 * 1024;
    static constexpr int kMaxSpareSlabs = 64;

    SmallBlockHeap() = default;
    ~SmallBlockHeap();
    SmallBlockHeap(const SmallBlockHeap&) = delete;
    SmallBlockHeap& operator=(const SmallBlockHeap&) = delete;

    static bool Serves(size_t size, size_t alignment) { return size != 0 && size <= kLargestBlock && alignment <= kGranule; }
    static size_t SlotSizeFor(size_t size) { return (size + kGranule - 1) & ~(kGranule - 1); }

    // A block for 1 to kLargestBlock bytes; null when no slab could be had.
    void* Allocate(size_t size);
    // Frees p, giving its requested and slot sizes; false when p is no live block here.
    bool Free(void* p, size_t& size, size_t& slotSize);
    bool Contains(const void* p) const { return FindLive(p, nullptr) >= 0; }
    // The requested size of a live block, 0 for anything else.
    size_t Size(const void* p) const;
    // A live block's slot size, 0 for anything else.
    size_t SlotSize(const void* p) const;
    // Records a new requested size that stays within the block's slot.
    void Resize(void* p, size_t size);

    size_t GetReservedBytes() const { return (size_t)m_SlabCount * kSlabBytes; }
    size_t GetBookKeepingBytes() const { return m_IndexCapacity * sizeof(Slab*) + (m_RangeMask ? (m_RangeMask + 1) * sizeof(Range) : 0); }
    int GetSlabCount() const { return m_SlabCount; }
    int GetSpareSlabCount() const { return m_SpareCount; }

private:
    struct FreeSlot
    {
        FreeSlot* next;
    };
    struct Slab
    {
        Slab* prev;
        Slab* next;
        FreeSlot* freeList;
        uint64_t reciprocal;  // 2^32 / slotSize rounded up: exact slot index for any offset in a slab
        uint32_t slotSize;
        uint32_t slotCount;
        uint32_t liveCount;
        uint32_t bumpIndex;   // slots from here on were never handed out
        uint32_t slotOffset;
        int32_t classIndex;   // -1 for a spare slab
        uint64_t* LiveBits() { return reinterpret_cast<uint64_t*>(this + 1); }
        const uint64_t* LiveBits() const { return reinterpret_cast<const uint64_t*>(this + 1); }
        uint16_t* Sizes() { return reinterpret_cast<uint16_t*>(LiveBits() + (slotCount + 63) / 64); }
        const uint16_t* Sizes() const { return reinterpret_cast<const uint16_t*>(LiveBits() + (slotCount + 63) / 64); }
        char* Slots() { return reinterpret_cast<char*>(this) + slotOffset; }
        const char* Slots() const { return reinterpret_cast<const char*>(this) + slotOffset; }
    };
    static_assert(sizeof(Slab) % 8 == 0, "live bits follow the header");
    // A 64-KB address range and the (at most two) slabs that overlap it.
    struct Range
    {
        uintptr_t key;  // address >> 16, kNoRange when the entry is free
        Slab* slab[2];
    };
    static constexpr uintptr_t kNoRange = ~uintptr_t(0);
    static constexpr int kRangeShift = 16;
    static_assert(kSlabBytes <= (size_t(1) << kRangeShift), "a slab overlaps at most two ranges");
    static size_t RangeHash(uintptr_t key) { return size_t((key * 0x9E3779B97F4A7C15ull) >> 32); }
    bool RangesAdd(Slab* s);
    bool RangesRebuild(size_t capacity);
    void RangesRemove(Slab* s);

    const Slab* FindSlab(const void* p) const;
    // The slot index of the live block p, -1 when p is none.
    long FindLive(const void* p, const Slab** slab) const;
    Slab* TakeSlab(int classIndex);
    static void Format(Slab* s, int classIndex);
    void Link(Slab*& head, Slab* s);
    void Unlink(Slab*& head, Slab* s);
    bool IndexInsert(Slab* s);
    void IndexErase(Slab* s);
    void Retire(Slab* s);

    Slab* m_Classes[kClassCount] = {};  // slabs of each class with a free slot
    Slab* m_Spare = nullptr;
    int m_SpareCount = 0;
    Slab** m_Index = nullptr;           // every slab
    size_t m_IndexCount = 0;
    size_t m_IndexCapacity = 0;
    int m_SlabCount = 0;
    Range* m_Ranges = nullptr;          // open addressing, linear probing
    size_t m_RangeMask = 0;             // capacity - 1; 0 before the first slab
    size_t m_RangeCount = 0;
};

template <class LLAlloc>
SmallBlockHeap<LLAlloc>::~SmallBlockHeap()
{
    for (size_t i = 0; i < m_IndexCount; ++i)
        LLAlloc::Free(m_Index[i], kSlabBytes);
    if (m_Index)
        LLAlloc::Free(m_Index, m_IndexCapacity * sizeof(Slab*));
    if (m_Ranges)
        LLAlloc::Free(m_Ranges, (m_RangeMask + 1) * sizeof(Range));
}

template <class LLAlloc>
bool SmallBlockHeap<LLAlloc>::RangesAdd(Slab* s)
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(s) >> kRangeShift;
    const uintptr_t last = (reinterpret_cast<uintptr_t>(s) + kSlabBytes - 1) >> kRangeShift;
    for (uintptr_t key = first; key <= last; ++key)
    {
        size_t i = RangeHash(key) & m_RangeMask;
        while (m_Ranges[i].key != kNoRange && m_Ranges[i].key != key)
            i = (i + 1) & m_RangeMask;
        Range& r = m_Ranges[i];
        if (r.key == kNoRange)
        {
            r.key = key;
            r.slab[0] = r.slab[1] = nullptr;
            ++m_RangeCount;
        }
        if (r.slab[0] == nullptr)
            r.slab[0] = s;
        else if (r.slab[1] == nullptr)
            r.slab[1] = s;
        else
            return false;
    }
    return true;
}

// The table made again for every slab of the index; ranges no slab overlaps any more go.
template <class LLAlloc>
bool SmallBlockHeap<LLAlloc>::RangesRebuild(size_t capacity)
{
    Range* ranges = static_cast<Range*>(LLAlloc::Malloc(capacity * sizeof(Range)));
    if (!ranges)
        return false;
    for (size_t i = 0; i < capacity; ++i)
        ranges[i].key = kNoRange;
    if (m_Ranges)
        LLAlloc::Free(m_Ranges, (m_RangeMask + 1) * sizeof(Range));
    m_Ranges = ranges;
    m_RangeMask = capacity - 1;
    m_RangeCount = 0;
    for (size_t i = 0; i < m_IndexCount; ++i)
        if (!RangesAdd(m_Index[i]))
            return false;
    return true;
}

template <class LLAlloc>
void SmallBlockHeap<LLAlloc>::Format(Slab* s, int classIndex)
{
    const uint32_t slotSize = uint32_t(classIndex + 1) * uint32_t(kGranule);
    // Slots take the room left after the header, the live bits and the sizes.
    uint32_t n = uint32_t((kSlabBytes - sizeof(Slab) - kGranule) * 8 / (size_t(slotSize) * 8 + 17));
    uint32_t offset = 0;
    for (;; --n)
    {
        size_t head = sizeof(Slab) + size_t((n + 63) / 64) * 8 + size_t(n) * 2;
        offset = uint32_t((head + kGranule - 1) & ~(kGranule - 1));
        if (offset + size_t(n) * slotSize <= kSlabBytes)
            break;
    }
    s->prev = s->next = nullptr;
    s->freeList = nullptr;
    s->slotSize = slotSize;
    s->reciprocal = ((uint64_t(1) << 32) + slotSize - 1) / slotSize;
    s->slotCount = n;
    s->liveCount = 0;
    s->bumpIndex = 0;
    s->slotOffset = offset;
    s->classIndex = classIndex;
    std::memset(s->LiveBits(), 0, size_t((n + 63) / 64) * 8);
}

template <class LLAlloc>
void SmallBlockHeap<LLAlloc>::Link(Slab*& head, Slab* s)
{
    s->prev = nullptr;
    s->next = head;
    if (head)
        head->prev = s;
    head = s;
}

template <class LLAlloc>
void SmallBlockHeap<LLAlloc>::Unlink(Slab*& head, Slab* s)
{
    if (s->prev)
        s->prev->next = s->next;
    else
        head = s->next;
    if (s->next)
        s->next->prev = s->prev;
    s->prev = s->next = nullptr;
}

template <class LLAlloc>
bool SmallBlockHeap<LLAlloc>::IndexInsert(Slab* s)
{
    if (m_IndexCount == m_IndexCapacity)
    {
        size_t capacity = m_IndexCapacity ? m_IndexCapacity * 2 : 16;
        Slab** grown = static_cast<Slab**>(LLAlloc::Malloc(capacity * sizeof(Slab*)));
        if (!grown)
            return false;
        if (m_Index)
        {
            std::memcpy(grown, m_Index, m_IndexCount * sizeof(Slab*));
            LLAlloc::Free(m_Index, m_IndexCapacity * sizeof(Slab*));
        }
        m_Index = grown;
        m_IndexCapacity = capacity;
    }
    m_Index[m_IndexCount++] = s;
    // Each slab adds at most two ranges; the table stays at most half full.
    if ((m_RangeCount + 2) * 2 > m_RangeMask + 1)
    {
        // On failure the old table stands, without the new slab.
        size_t capacity = 64;
        while (capacity < (m_IndexCount * 2 + 2) * 2)
            capacity *= 2;
        if (!RangesRebuild(capacity))
        {
            --m_IndexCount;
            return false;
        }
        return true;
    }
    // Slabs do not overlap, so no range is overlapped by more than two.
    RangesAdd(s);
    return true;
}

template <class LLAlloc>
void SmallBlockHeap<LLAlloc>::RangesRemove(Slab* s)
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(s) >> kRangeShift;
    const uintptr_t last = (reinterpret_cast<uintptr_t>(s) + kSlabBytes - 1) >> kRangeShift;
    for (uintptr_t key = first; key <= last; ++key)
        for (size_t i = RangeHash(key) & m_RangeMask; m_Ranges[i].key != kNoRange; i = (i + 1) & m_RangeMask)
            if (m_Ranges[i].key == key)
            {
                // The entry stays (a probe may pass it) until the next rebuild.
                for (Slab*& slot : m_Ranges[i].slab)
                    if (slot == s)
                        slot = nullptr;
                break;
            }
}

template <class LLAlloc>
void SmallBlockHeap<LLAlloc>::IndexErase(Slab* s)
{
    size_t at = 0;
    while (at < m_IndexCount && m_Index[at] != s)
        ++at;
    if (at == m_IndexCount)
        return;
    m_Index[at] = m_Index[--m_IndexCount];
    RangesRemove(s);
}

template <class LLAlloc>
typename SmallBlockHeap<LLAlloc>::Slab* SmallBlockHeap<LLAlloc>::TakeSlab(int classIndex)
{
    Slab* s = m_Spare;
    if (s)
    {
        Unlink(m_Spare, s);
        --m_SpareCount;
    }
    else
    {
        s = static_cast<Slab*>(LLAlloc::Malloc(kSlabBytes));
        if (!s)
            return nullptr;
        // The system heap hands out 16-byte aligned memory; anything else cannot hold our slots.
        if ((reinterpret_cast<uintptr_t>(s) & (kGranule - 1)) != 0 || !IndexInsert(s))
        {
            LLAlloc::Free(s, kSlabBytes);
            return nullptr;
        }
        ++m_SlabCount;
    }
    Format(s, classIndex);
    Link(m_Classes[classIndex], s);
    return s;
}

template <class LLAlloc>
void SmallBlockHeap<LLAlloc>::Retire(Slab* s)
{
    Unlink(m_Classes[s->classIndex], s);
    s->classIndex = -1;
    s->slotCount = 0;
    s->bumpIndex = 0;
    if (m_SpareCount < kMaxSpareSlabs)
    {
        Link(m_Spare, s);
        ++m_SpareCount;
        return;
    }
    IndexErase(s);
    --m_SlabCount;
    LLAlloc::Free(s, kSlabBytes);
}

template <class LLAlloc>
void* SmallBlockHeap<LLAlloc>::Allocate(size_t size)
{
    const int c = int((size - 1) / kGranule);
    Slab* s = m_Classes[c];
    if (!s && !(s = TakeSlab(c)))
        return nullptr;
    char* p;
    uint32_t i;
    if (FreeSlot* f = s->freeList)
    {
        s->freeList = f->next;
        p = reinterpret_cast<char*>(f);
        i = uint32_t((uint64_t(p - s->Slots()) * s->reciprocal) >> 32);
    }
    else
    {
        i = s->bumpIndex++;
        p = s->Slots() + size_t(i) * s->slotSize;
    }
    s->LiveBits()[i >> 6] |= uint64_t(1) << (i & 63);
    s->Sizes()[i] = uint16_t(size);
    // A full slab leaves its class's list until a block of it is freed.
    if (++s->liveCount == s->slotCount)
        Unlink(m_Classes[c], s);
    return p;
}

template <class LLAlloc>
const typename SmallBlockHeap<LLAlloc>::Slab* SmallBlockHeap<LLAlloc>::FindSlab(const void* p) const
{
    if (!m_Ranges)
        return nullptr;
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t key = a >> kRangeShift;
    for (size_t i = RangeHash(key) & m_RangeMask;; i = (i + 1) & m_RangeMask)
    {
        const Range& r = m_Ranges[i];
        if (r.key == kNoRange)
            return nullptr;
        if (r.key != key)
            continue;
        for (const Slab* s : r.slab)
            if (s && a >= reinterpret_cast<uintptr_t>(s) && a - reinterpret_cast<uintptr_t>(s) < kSlabBytes)
                return s;
        return nullptr;
    }
}

template <class LLAlloc>
long SmallBlockHeap<LLAlloc>::FindLive(const void* p, const Slab** slab) const
{
    const Slab* s = FindSlab(p);
    if (!s || s->classIndex < 0)
        return -1;
    const char* c = static_cast<const char*>(p);
    if (c < s->Slots())
        return -1;
    const uint64_t offset = uint64_t(c - s->Slots());
    const uint32_t i = uint32_t((offset * s->reciprocal) >> 32);
    if (uint64_t(i) * s->slotSize != offset || i >= s->bumpIndex)
        return -1;
    if (!(s->LiveBits()[i >> 6] & (uint64_t(1) << (i & 63))))
        return -1;
    if (slab)
        *slab = s;
    return long(i);
}

template <class LLAlloc>
bool SmallBlockHeap<LLAlloc>::Free(void* p, size_t& size, size_t& slotSize)
{
    const Slab* found = nullptr;
    const long at = FindLive(p, &found);
    if (at < 0)
        return false;
    Slab* s = const_cast<Slab*>(found);
    const uint32_t i = uint32_t(at);
    s->LiveBits()[i >> 6] &= ~(uint64_t(1) << (i & 63));
    size = s->Sizes()[i];
    slotSize = s->slotSize;
    FreeSlot* f = static_cast<FreeSlot*>(p);
    f->next = s->freeList;
    s->freeList = f;
    if (s->liveCount-- == s->slotCount)
        Link(m_Classes[s->classIndex], s);
    // An emptied slab goes to the spares, unless it is the only one its class has left.
    if (s->liveCount == 0 && (s->prev || s->next))
        Retire(s);
    return true;
}

template <class LLAlloc>
size_t SmallBlockHeap<LLAlloc>::Size(const void* p) const
{
    const Slab* s = nullptr;
    const long i = FindLive(p, &s);
    return i < 0 ? 0 : s->Sizes()[i];
}

template <class LLAlloc>
size_t SmallBlockHeap<LLAlloc>::SlotSize(const void* p) const
{
    const Slab* s = nullptr;
    return FindLive(p, &s) < 0 ? 0 : s->slotSize;
}

template <class LLAlloc>
void SmallBlockHeap<LLAlloc>::Resize(void* p, size_t size)
{
    const Slab* s = nullptr;
    const long i = FindLive(p, &s);
    if (i >= 0 && size != 0 && size <= s->slotSize)
        const_cast<Slab*>(s)->Sizes()[i] = uint16_t(size);
}
