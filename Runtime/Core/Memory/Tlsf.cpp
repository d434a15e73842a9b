/*
 * Manages variable-sized blocks inside one caller-supplied memory range, using free lists sorted
 * by size in two levels and bitmaps that find a non-empty list without a search loop. Allocation
 * takes a block from a list whose members are all large enough, splits off what is not needed and
 * marks the rest used. Release merges the block with free neighbours and puts the result into the
 * list for its new size. All state lives in the control structure at the start of the range and in
 * the block headers. Nothing here locks, so calls on one pool must not overlap.
 */
#include "Runtime/Core/Memory/Tlsf.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
    constexpr int kAlignSizeLog2 = 3;
    constexpr size_t kAlignSize = size_t(1) << kAlignSizeLog2;
    constexpr int kSlIndexCountLog2 = 5;
    constexpr int kSlIndexCount = 1 << kSlIndexCountLog2;
    constexpr int kFlIndexMax = 32;
    constexpr int kFlIndexShift = kSlIndexCountLog2 + kAlignSizeLog2;
    constexpr int kFlIndexCount = kFlIndexMax - kFlIndexShift + 1;
    constexpr size_t kSmallBlockSize = size_t(1) << kFlIndexShift;

    // Block sizes are multiples of 8, so the low bits of the size field are free to hold these two
    // flags.
    constexpr size_t kBlockFreeBit = 1;
    constexpr size_t kBlockPrevFreeBit = 2;

    // Only the size field is present for the whole life of a block. The two list links lie in the
    // payload and are valid while the block is free. The first field lies in the last 8 payload
    // bytes of the block before, so it may be read only if that block is free.
    struct BlockHeader
    {
        BlockHeader* prevPhysBlock;
        size_t size;
        BlockHeader* nextFree;
        BlockHeader* prevFree;
    };

    constexpr size_t kBlockHeaderOverhead = sizeof(size_t);
    constexpr size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
    // A free block must hold its two list links and the next header's back pointer in its payload:
    // 3 * 8 = 24 bytes.
    constexpr size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
    constexpr size_t kBlockSizeMax = size_t(1) << kFlIndexMax;

    // A bit in slBitmap is set while its list has members, and a bit in flBitmap while that row of
    // slBitmap is not 0. Empty lists point to nullBlock, which lets blocks be linked and unlinked
    // without null tests.
    struct Control
    {
        BlockHeader nullBlock;
        uint32_t flBitmap;
        uint32_t slBitmap[kFlIndexCount];
        BlockHeader* blocks[kFlIndexCount][kSlIndexCount];
    };

    static_assert(kFlIndexCount == 25);
    static_assert(sizeof(Control) == 6536);
    static_assert(kBlockSizeMin == 24);
    // The two extra words are the size fields of the first block and of the sentinel at the end.
    static_assert(sizeof(Control) + 2 * kBlockHeaderOverhead == kTlsfPoolOverhead);

    inline int Ffs(uint32_t word) { return word ? __builtin_ctz(word) : -1; }
    inline int Fls(size_t size) { return size ? 63 - __builtin_clzll(size) : -1; }

    inline size_t BlockSize(const BlockHeader* b) { return b->size & ~(kBlockFreeBit | kBlockPrevFreeBit); }
    inline void BlockSetSize(BlockHeader* b, size_t size) { b->size = size | (b->size & (kBlockFreeBit | kBlockPrevFreeBit)); }
    inline bool BlockIsLast(const BlockHeader* b) { return BlockSize(b) == 0; }
    inline bool BlockIsFree(const BlockHeader* b) { return b->size & kBlockFreeBit; }
    inline void BlockSetFree(BlockHeader* b) { b->size |= kBlockFreeBit; }
    inline void BlockSetUsed(BlockHeader* b) { b->size &= ~kBlockFreeBit; }
    inline bool BlockIsPrevFree(const BlockHeader* b) { return b->size & kBlockPrevFreeBit; }
    inline void BlockSetPrevFree(BlockHeader* b) { b->size |= kBlockPrevFreeBit; }
    inline void BlockSetPrevUsed(BlockHeader* b) { b->size &= ~kBlockPrevFreeBit; }

    inline BlockHeader* BlockFromPtr(const void* ptr) { return (BlockHeader*)((char*)ptr - kBlockStartOffset); }
    inline void* BlockToPtr(const BlockHeader* b) { return (void*)((char*)b + kBlockStartOffset); }
    inline BlockHeader* OffsetToBlock(const void* ptr, ptrdiff_t off) { return (BlockHeader*)((char*)ptr + off); }
    inline BlockHeader* BlockPrev(const BlockHeader* b) { return b->prevPhysBlock; }
    // The next header starts 8 bytes before the payload ends. A block at 0x1000 of size 24 has its
    // payload at 0x1010 and the next header at 0x1020, whose size field follows at 0x1028.
    inline BlockHeader* BlockNext(const BlockHeader* b)
    {
        return OffsetToBlock(BlockToPtr(b), (ptrdiff_t)BlockSize(b) - (ptrdiff_t)kBlockHeaderOverhead);
    }
    inline BlockHeader* BlockLinkNext(BlockHeader* b)
    {
        BlockHeader* next = BlockNext(b);
        next->prevPhysBlock = b;
        return next;
    }
    // The free state is kept in two places, the block's own flag and the next block's
    // previous-free flag. Both must change together, and the back pointer must be set for a later
    // merge.
    inline void BlockMarkAsFree(BlockHeader* b)
    {
        BlockHeader* next = BlockLinkNext(b);
        BlockSetPrevFree(next);
        BlockSetFree(b);
    }
    inline void BlockMarkAsUsed(BlockHeader* b)
    {
        BlockHeader* next = BlockNext(b);
        BlockSetPrevUsed(next);
        BlockSetUsed(b);
    }

    inline size_t TlsfAlignUp(size_t x, size_t align) { return (x + (align - 1)) & ~(align - 1); }
    inline size_t AlignDown(size_t x, size_t align) { return x - (x & (align - 1)); }
    inline uintptr_t AlignPtr(uintptr_t p, size_t align) { return (p + (align - 1)) & ~(uintptr_t)(align - 1); }

    // 0 for sizes the pool cannot hold.
    inline size_t AdjustRequestSize(size_t size, size_t align)
    {
        // Sizes of 0 and of 4 GiB or more are refused, before and again after rounding. Small
        // requests are raised to the minimum, so 1 byte becomes 24.
        if (size == 0 || size >= kBlockSizeMax)
            return 0;
        size_t aligned = TlsfAlignUp(size, align);
        if (aligned >= kBlockSizeMax)
            return 0;
        return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
    }

    inline void MappingInsert(size_t size, int* fli, int* sli)
    {
        // Below 256 the lists are 8 bytes apart, so 24 goes to (0, 3). Above, each power of two is
        // divided into 32 lists: for 300, f is 8, 300 >> 3 is 37, and removing the top bit leaves
        // 5, giving (1, 5) for sizes 296 to 303.
        if (size < kSmallBlockSize)
        {
            *fli = 0;
            *sli = (int)(size / (kSmallBlockSize / kSlIndexCount));
        }
        else
        {
            int f = Fls(size);
            *sli = (int)(size >> (f - kSlIndexCountLog2)) ^ (1 << kSlIndexCountLog2);
            *fli = f - (kFlIndexShift - 1);
        }
    }

    // Rounds up to the next list boundary so any block of the list found fits.
    inline void MappingSearch(size_t size, int* fli, int* sli)
    {
        // A block of 992 shares a list with 1000 and would be too small for it. Adding 15 gives
        // 1015, whose list starts at 1008. Below 32 the shift would be negative, and the lists
        // there are exact anyway.
        if (size >= 32)
            size += (size_t(1) << (Fls(size) - kSlIndexCountLog2)) - 1;
        MappingInsert(size, fli, sli);
    }

    // Looks in the same row at this list and larger ones, then takes the smallest list of the next
    // non-empty row. The indices are updated so that the caller unlinks the block from the list it
    // was found in.
    BlockHeader* SearchSuitableBlock(Control* c, int* fli, int* sli)
    {
        int fl = *fli;
        int sl = *sli;
        // Rounding up a size just under 4 GiB can lead to row 25, one past the last.
        if (fl >= kFlIndexCount)
            return nullptr;
        uint32_t slMap = c->slBitmap[fl] & (~0u << sl);
        if (!slMap)
        {
            uint32_t flMap = fl + 1 < 32 ? c->flBitmap & (~0u << (fl + 1)) : 0;
            if (!flMap)
                return nullptr;
            fl = Ffs(flMap);
            *fli = fl;
            slMap = c->slBitmap[fl];
        }
        sl = Ffs(slMap);
        *sli = sl;
        return c->blocks[fl][sl];
    }

    // The indices must belong to the block's current list. If the head is removed and the list
    // becomes empty, its bit is cleared, and the row's bit too once no list of that row has
    // members.
    void RemoveFreeBlock(Control* c, BlockHeader* b, int fl, int sl)
    {
        BlockHeader* prev = b->prevFree;
        BlockHeader* next = b->nextFree;
        next->prevFree = prev;
        prev->nextFree = next;
        if (c->blocks[fl][sl] == b)
        {
            c->blocks[fl][sl] = next;
            if (next == &c->nullBlock)
            {
                c->slBitmap[fl] &= ~(1u << sl);
                if (!c->slBitmap[fl])
                    c->flBitmap &= ~(1u << fl);
            }
        }
    }

    void InsertFreeBlock(Control* c, BlockHeader* b, int fl, int sl)
    {
        BlockHeader* current = c->blocks[fl][sl];
        b->nextFree = current;
        b->prevFree = &c->nullBlock;
        current->prevFree = b;
        c->blocks[fl][sl] = b;
        c->flBitmap |= (1u << fl);
        c->slBitmap[fl] |= (1u << sl);
    }

    // The list is computed from the size, so a block must be removed before its size changes.
    void BlockRemove(Control* c, BlockHeader* b)
    {
        int fl, sl;
        MappingInsert(BlockSize(b), &fl, &sl);
        RemoveFreeBlock(c, b, fl, sl);
    }

    void BlockInsert(Control* c, BlockHeader* b)
    {
        int fl, sl;
        MappingInsert(BlockSize(b), &fl, &sl);
        InsertFreeBlock(c, b, fl, sl);
    }

    // The 32 bytes cover the 8-byte size field of the new block and its minimum payload of 24.
    inline bool BlockCanSplit(const BlockHeader* b, size_t size) { return BlockSize(b) >= sizeof(BlockHeader) + size; }

    // Cuts a block in two, paying 8 bytes for the new size field: 200 split at 64 leaves 128. The
    // second part is marked free but not listed, and its previous-free flag is left to the caller.
    BlockHeader* BlockSplit(BlockHeader* b, size_t size)
    {
        BlockHeader* remaining = OffsetToBlock(BlockToPtr(b), (ptrdiff_t)size - (ptrdiff_t)kBlockHeaderOverhead);
        size_t remainSize = BlockSize(b) - (size + kBlockHeaderOverhead);
        // This was payload until now, and BlockSetSize keeps the low bits it finds, so old data
        // must not pass for flags.
        remaining->size = 0;
        BlockSetSize(remaining, remainSize);
        BlockSetSize(b, size);
        BlockMarkAsFree(remaining);
        return remaining;
    }

    BlockHeader* BlockAbsorb(BlockHeader* prev, BlockHeader* b)
    {
        // The size field of the absorbed block becomes payload: 24 and 40 give 72. The sum is a
        // multiple of 8, so the flags of the first block stay as they are.
        prev->size += BlockSize(b) + kBlockHeaderOverhead;
        BlockLinkNext(prev);
        return prev;
    }

    BlockHeader* BlockMergePrev(Control* c, BlockHeader* b)
    {
        // With the flag clear, the back pointer is user data of the previous block and must not be
        // followed.
        if (BlockIsPrevFree(b))
        {
            BlockHeader* prev = BlockPrev(b);
            BlockRemove(c, prev);
            b = BlockAbsorb(prev, b);
        }
        return b;
    }

    // The sentinel is marked used, so merging stops at the end of the pool.
    BlockHeader* BlockMergeNext(Control* c, BlockHeader* b)
    {
        BlockHeader* next = BlockNext(b);
        if (BlockIsFree(next))
        {
            BlockRemove(c, next);
            b = BlockAbsorb(b, next);
        }
        return b;
    }

    // The first part is still marked free here, hence the previous-free flag on the rest.
    // BlockPrepareUsed clears it afterwards through BlockMarkAsUsed.
    void BlockTrimFree(Control* c, BlockHeader* b, size_t size)
    {
        if (BlockCanSplit(b, size))
        {
            BlockHeader* remaining = BlockSplit(b, size);
            BlockLinkNext(b);
            BlockSetPrevFree(remaining);
            BlockInsert(c, remaining);
        }
    }

    // The block after a used one may be free, so the rest is merged with it before it is listed.
    // Otherwise two free blocks would lie side by side.
    void BlockTrimUsed(Control* c, BlockHeader* b, size_t size)
    {
        if (BlockCanSplit(b, size))
        {
            BlockHeader* remaining = BlockSplit(b, size);
            BlockSetPrevUsed(remaining);
            remaining = BlockMergeNext(c, remaining);
            BlockInsert(c, remaining);
        }
    }

    BlockHeader* BlockTrimFreeLeading(Control* c, BlockHeader* b, size_t size)
    {
        BlockHeader* remaining = b;
        if (BlockCanSplit(b, size))
        {
            // The shorter split puts the payload of the second part exactly the given number of
            // bytes further on. For a gap of 64, the leading block keeps 56 and the size field
            // takes 8. The leading block returns to the lists.
            remaining = BlockSplit(b, size - kBlockHeaderOverhead);
            BlockSetPrevFree(remaining);
            BlockLinkNext(b);
            BlockInsert(c, b);
        }
        return remaining;
    }

    BlockHeader* BlockLocateFree(Control* c, size_t size)
    {
        int fl = 0, sl = 0;
        if (!size)
            return nullptr;
        MappingSearch(size, &fl, &sl);
        BlockHeader* b = SearchSuitableBlock(c, &fl, &sl);
        if (!b || b == &c->nullBlock)
            return nullptr;
        RemoveFreeBlock(c, b, fl, sl);
        return b;
    }

    void* BlockPrepareUsed(Control* c, BlockHeader* b, size_t size)
    {
        if (!b)
            return nullptr;
        BlockTrimFree(c, b, size);
        BlockMarkAsUsed(b);
        return BlockToPtr(b);
    }

    BlockHeader* FirstBlock(Control* c) { return OffsetToBlock((char*)c + sizeof(Control), -(ptrdiff_t)kBlockHeaderOverhead); }
}

tlsf_t tlsf_create(void* mem, size_t bytes)
{
    // Rounds what is left after the overhead down to 8 bytes: 10000 bytes give a pool of 3448.
    size_t poolBytes = bytes >= kTlsfPoolOverhead ? AlignDown(bytes - kTlsfPoolOverhead, kAlignSize) : 0;
    if (poolBytes < kBlockSizeMin || poolBytes >= kBlockSizeMax)
    {
        std::printf("tlsf_create: Pool size must be at least %d bytes.\n", (int)(kTlsfPoolOverhead + kBlockSizeMin));
        return nullptr;
    }
    Control* c = static_cast<Control*>(mem);
    c->nullBlock.nextFree = &c->nullBlock;
    c->nullBlock.prevFree = &c->nullBlock;
    c->nullBlock.prevPhysBlock = nullptr;
    c->nullBlock.size = 0;
    c->flBitmap = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        c->slBitmap[i] = 0;
        for (int j = 0; j < kSlIndexCount; ++j)
            c->blocks[i][j] = &c->nullBlock;
    }

    // The first block's previous-block field lies inside the control structure.
    BlockHeader* b = FirstBlock(c);
    b->size = 0;
    BlockSetSize(b, poolBytes);
    BlockSetFree(b);
    // There is no block in front, so this flag must stay clear to keep BlockMergePrev from reading
    // the control structure as a block.
    BlockSetPrevUsed(b);
    BlockInsert(c, b);

    // A used block of size 0 closes the pool. Walks end at it, and it carries the previous-free
    // flag for the last real block.
    BlockHeader* sentinel = BlockLinkNext(b);
    sentinel->size = 0;
    BlockSetUsed(sentinel);
    BlockSetPrevFree(sentinel);
    return c;
}

// The pool owns no memory besides the range given to tlsf_create, so there is nothing to release.
void tlsf_teardown(tlsf_t) {}

void* tlsf_alloc_aligned(tlsf_t tlsf, size_t align, size_t size)
{
    Control* c = static_cast<Control*>(tlsf);
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (!adjust)
        return nullptr;
    constexpr size_t kGapMinimum = sizeof(BlockHeader);
    size_t searchSize = adjust;
    if (align > kAlignSize)
    {
        // The extra room allows for moving the payload to an aligned address and for turning the
        // skipped bytes into a block of their own. The alignment must be a power of two.
        searchSize = TlsfAlignUp(adjust + align + kGapMinimum, align);
        if (searchSize < kBlockSizeMin)
            searchSize = kBlockSizeMin;
        if (searchSize >= kBlockSizeMax)
            return nullptr;
    }

    BlockHeader* b = BlockLocateFree(c, searchSize);
    if (!b)
        return nullptr;

    if (align > kAlignSize)
    {
        uintptr_t ptr = (uintptr_t)BlockToPtr(b);
        uintptr_t aligned = AlignPtr(ptr, align);
        size_t gap = aligned - ptr;
        // A gap under 32 bytes cannot hold a free block, so a later aligned address is used. With
        // align 16 and ptr 0x1008, the gap to 0x1010 is 8; the offset of 24 leads to 0x1030 and a
        // gap of 40.
        if (gap && gap < kGapMinimum)
        {
            size_t gapRemain = kGapMinimum - gap;
            size_t offset = gapRemain > align ? gapRemain : align;
            aligned = AlignPtr(aligned + offset, align);
            gap = aligned - ptr;
        }
        if (gap)
            b = BlockTrimFreeLeading(c, b, gap);
    }
    return BlockPrepareUsed(c, b, adjust);
}

void tlsf_release(tlsf_t tlsf, void* ptr)
{
    if (!ptr)
        return;
    Control* c = static_cast<Control*>(tlsf);
    BlockHeader* b = BlockFromPtr(ptr);
    // Marking comes first, because it sets the next block's flag and back pointer. The block is
    // listed last, when merging has settled its final size.
    BlockMarkAsFree(b);
    b = BlockMergePrev(c, b);
    b = BlockMergeNext(c, b);
    BlockInsert(c, b);
}

// A null pointer allocates and a size of 0 releases. The block stays in place if it, alone or with
// a free next block, is large enough and aligned. On failure the old block remains valid.
void* tlsf_realloc_aligned(tlsf_t tlsf, void* ptr, size_t align, size_t size)
{
    Control* c = static_cast<Control*>(tlsf);
    if (ptr && size == 0)
    {
        tlsf_release(tlsf, ptr);
        return nullptr;
    }
    if (!ptr)
        return tlsf_alloc_aligned(tlsf, align, size);

    size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (!adjust)
        return nullptr;
    BlockHeader* b = BlockFromPtr(ptr);
    BlockHeader* next = BlockNext(b);
    size_t curSize = BlockSize(b);
    // Absorbing the neighbour also gains its size field: 64 and a free 40 can hold up to 112.
    size_t combined = curSize + BlockSize(next) + kBlockHeaderOverhead;
    bool canStay = adjust <= curSize || (BlockIsFree(next) && adjust <= combined);
    bool aligned = align <= kAlignSize || ((uintptr_t)ptr & (align - 1)) == 0;
    if (canStay && aligned)
    {
        if (adjust > curSize)
        {
            BlockMergeNext(c, b);
            // The block after the absorbed one still says that its predecessor is free; this
            // clears that flag.
            BlockMarkAsUsed(b);
        }
        BlockTrimUsed(c, b, adjust);
        return ptr;
    }
    void* p = tlsf_alloc_aligned(tlsf, align, size);
    if (p)
    {
        std::memcpy(p, ptr, curSize < size ? curSize : size);
        tlsf_release(tlsf, ptr);
    }
    return p;
}

// Returns the block's payload size, which can exceed the request, since sizes are rounded and
// remainders too small to split stay with the block.
size_t tlsf_usable_size(const void* ptr)
{
    return ptr ? BlockSize(BlockFromPtr(ptr)) : 0;
}

static void DefaultWalker(void* ptr, size_t size, int used, void*)
{
    std::printf("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", (unsigned int)size, (void*)BlockFromPtr(ptr));
}

// Visits blocks in address order. The walker must not change the pool, because the step to the
// next block reads this block's size after the call.
void tlsf_walk_pool(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    Control* c = static_cast<Control*>(tlsf);
    if (!walker)
        walker = DefaultWalker;
    BlockHeader* b = FirstBlock(c);
    while (b && !BlockIsLast(b))
    {
        walker(BlockToPtr(b), BlockSize(b), !BlockIsFree(b), user);
        b = BlockNext(b);
    }
}

// Returns 0 for a consistent pool, otherwise minus the number of failed checks. After the physical
// walk, it compares the bitmaps with the lists.
int tlsf_check_pool(tlsf_t tlsf)
{
    Control* c = static_cast<Control*>(tlsf);
    int status = 0;
    auto check = [&status](bool ok) { if (!ok) --status; };

    // Physical walk: each block's previous-free bit matches its neighbour, and
    // each block links back to the one before it.
    BlockHeader* b = FirstBlock(c);
    bool prevFree = false;
    BlockHeader* prev = nullptr;
    for (;;)
    {
        check(BlockIsPrevFree(b) == prevFree);
        // The back pointer is compared only behind a free block, as it is otherwise payload.
        if (prev && prevFree)
            check(b->prevPhysBlock == prev);
        if (BlockIsLast(b))
            break;
        check(BlockSize(b) >= kBlockSizeMin && (BlockSize(b) & (kAlignSize - 1)) == 0);
        prevFree = BlockIsFree(b);
        prev = b;
        b = BlockNext(b);
    }

    for (int i = 0; i < kFlIndexCount; ++i)
    {
        for (int j = 0; j < kSlIndexCount; ++j)
        {
            bool flMap = c->flBitmap & (1u << i);
            uint32_t slList = c->slBitmap[i];
            bool slMap = slList & (1u << j);
            BlockHeader* block = c->blocks[i][j];
            if (!flMap)
                check(!slMap && slList == 0);
            if (!slMap)
            {
                check(block == &c->nullBlock);
                continue;
            }
            check(slList != 0 && flMap);
            check(block != &c->nullBlock);
            // A listed block must be free, lie between used neighbours, and be in the list its
            // size maps to. A free neighbour would mean that a merge was missed.
            while (block != &c->nullBlock)
            {
                check(BlockIsFree(block));
                check(!BlockIsPrevFree(block));
                check(!BlockIsFree(BlockNext(block)));
                check(BlockIsPrevFree(BlockNext(block)));
                check(BlockSize(block) >= kBlockSizeMin);
                int fli, sli;
                MappingInsert(BlockSize(block), &fli, &sli);
                check(fli == i && sli == j);
                block = block->nextFree;
            }
        }
    }
    return status;
}
