/*
 * Serves requests by adding to one atomic word of the current block, which moves the offset and
 * raises the live count together, and writes a 16-byte header in front of the returned pointer.
 * Freeing reads that header to find the block and lowers its count; space comes back only when a
 * whole block is reset. When a block runs full, SwitchBlock resets an idle one, makes a new one or
 * sets the current index to -1, and requests then go to the memory manager. Threads share the
 * state words, the block count and the current index, so a block's memory must be stored before
 * the block is published.
 */
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"

#include <cstring>
#include <new>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryDiagnostics.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    // Sits directly in front of the returned pointer. From the low end, the tag holds the block
    // index (8 bits), the spill bit, the distance back to the start of the range (23 bits), the
    // magic (28 bits) and the frame index (4 bits).
    struct AllocationHeader
    {
        uint64_t size;
        uint64_t tag;
    };
    static_assert(sizeof(AllocationHeader) == 16);

    constexpr uint64_t kBlockIndexMask = 0xFF;
    constexpr uint64_t kSpilledBit = 1ull << 8;
    constexpr int kDistanceShift = 9;
    constexpr uint64_t kDistanceMask = (1ull << 23) - 1;
    constexpr int kMagicShift = 32;
    constexpr uint64_t kMagicMask = (1ull << 28) - 1;
    constexpr int kFrameShift = 60;

    inline AllocationHeader* HeaderOf(const void* p)
    {
        return reinterpret_cast<AllocationHeader*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(AllocationHeader));
    }
    inline uint64_t MagicOf(uint64_t tag) { return (tag >> kMagicShift) & kMagicMask; }
    // The alignment must be a power of two. With a = 16, 147 becomes 160.
    inline uintptr_t AlignUp(uintptr_t x, size_t a) { return (x + a - 1) & ~(uintptr_t)(a - 1); }
}

// The cap of 256 keeps a block index within the tag's 8 bits. If the table or the first block
// cannot be allocated, the count stays 0 and the current index stays -1, so requests spill.
ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(uint32_t blockSize, uint32_t maxBlocks, const char* name)
    : BaseAllocator(name), m_BlockSize(blockSize), m_MaxBlocks(maxBlocks > 256 ? 256 : maxBlocks)
{
    m_Blocks = static_cast<Block*>(LowLevelAllocator::Calloc(m_MaxBlocks, sizeof(Block)));
    if (!m_Blocks)
        return;
    for (uint32_t i = 0; i < m_MaxBlocks; ++i)
        new (&m_Blocks[i]) Block{nullptr, {0}};
    m_Blocks[0].memory = static_cast<char*>(LowLevelAllocator::Malloc(m_BlockSize));
    if (m_Blocks[0].memory)
    {
        m_NumBlocks.store(1);
        m_CurrentBlock.store(0);
    }
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    if (!m_Blocks)
        return;
    // Slots are filled from the front, so the block count covers exactly those that own memory.
    for (uint32_t i = 0; i < m_NumBlocks.load(); ++i)
        LowLevelAllocator::Free(m_Blocks[i].memory, m_BlockSize);
    LowLevelAllocator::Free(m_Blocks, sizeof(Block) * m_MaxBlocks);
}

void* ThreadsafeLinearAllocator::AllocateSpill(size_t size, size_t alignment, size_t need)
{
    char* start = static_cast<char*>(GetMemoryManager().Allocate(need, 16, kMemTempOverflow, kAllocateOptionMayFail, "", __LINE__));
    if (!start)
        return nullptr;
    // Leaves room for the header, then aligns. A start of 0x1000 with alignment 64 gives 0x1040,
    // so the distance is 64 and the header lies at 0x1030. Deallocate subtracts the distance to
    // get back the start it must release.
    char* block = reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(start) + sizeof(AllocationHeader), alignment));
    uint64_t distance = (uint64_t)(block - start);
    AllocationHeader* h = HeaderOf(block);
    h->size = size;
    uint32_t frame = m_FrameIndex.load(std::memory_order_relaxed);
    h->tag = kSpilledBit | ((distance & kDistanceMask) << kDistanceShift) | (kMagic << kMagicShift) | ((uint64_t)frame << kFrameShift);
    {
        MemoryMutexLock lock(m_SpillMutex);
        // A spill that is not recorded would be rejected by Contains and could never be freed, so
        // a failed Set undoes the allocation.
        if (!m_Spilled.Set(block))
        {
            FreeMemory(start, kMemTempOverflow);
            return nullptr;
        }
    }
    m_NumSpilled.fetch_add(1, std::memory_order_relaxed);
    return block;
}

bool ThreadsafeLinearAllocator::TryReset(Block& b)
{
    // The exchange compares the whole word, offset included. A request that comes and goes after
    // this load leaves the live count at 0 but the offset larger, so the reset still fails.
    uint64_t state = b.state.load();
    return LiveCountOf(state) == 0 && b.state.compare_exchange_strong(state, 0);
}

void ThreadsafeLinearAllocator::SwitchBlock(int32_t full)
{
    MemoryMutexLock lock(m_SwitchMutex);
    // A caller's failed request leaves the offset past the end. Unless that is
    // still so, the block was reset and made current again meanwhile: switching
    // away would leave a block behind that is neither current nor full.
    if (m_CurrentBlock.load() != full || UsedOffsetOf(m_Blocks[full].state.load()) <= m_BlockSize)
        return;
    // Idle blocks are preferred to new memory. The mutex makes this thread the only one that adds
    // blocks or changes the current index.
    uint32_t made = m_NumBlocks.load();
    for (uint32_t i = 0; i < made; ++i)
    {
        if ((int32_t)i != full && TryReset(m_Blocks[i]))
        {
            m_CurrentBlock.store((int32_t)i);
            return;
        }
    }
    if (made < m_MaxBlocks)
    {
        char* memory = static_cast<char*>(LowLevelAllocator::Malloc(m_BlockSize));
        if (memory)
        {
            // Memory and state are stored before the count, and the count before the current
            // index, so a thread that sees the new count or index also finds a usable block.
            m_Blocks[made].memory = memory;
            m_Blocks[made].state.store(0);
            m_NumBlocks.store(made + 1);
            m_CurrentBlock.store((int32_t)made);
            return;
        }
    }
    // Each block is in use and no more can be made. Requests now skip the blocks and spill until
    // Deallocate makes an emptied block current again.
    m_CurrentBlock.store(-1);
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, int alignment)
{
    size_t align = (size_t)alignment;
    // Header (16), worst-case padding (align - 1) and payload. For size 100 and alignment 16 this
    // is 131, which is enough wherever the range starts.
    size_t need = size + align + 15;
    // The first test catches a sum that wrapped around. The second also keeps the amount within
    // the 32-bit offset half of the state word.
    if (need < size || need >= m_BlockSize)
        return AllocateSpill(size, align, need < size ? size : need);
    for (;;)
    {
        int32_t index = m_CurrentBlock.load(std::memory_order_acquire);
        if (index < 0)
            return AllocateSpill(size, align, need);
        Block& b = m_Blocks[index];
        // The range and its count in one add. A block is only reset while it is not
        // current and holds nothing live, by a compare-exchange that fails once this
        // add has landed; the block must still (or again, after a reset) be current
        // after it, or the range may lie in a block about to be reset: it is given
        // up (the offset it took is wasted until the reset).
        uint32_t start = UsedOffsetOf(b.state.fetch_add(kOneLive | (uint64_t)need, std::memory_order_acq_rel));
        if (m_CurrentBlock.load() != index)
        {
            b.state.fetch_sub(kOneLive);
            continue;
        }
        uint32_t end = start + (uint32_t)need;
        // The start is tested too, because failed requests keep pushing the offset on and a sum
        // from beyond the end could wrap to a small value.
        if (start <= m_BlockSize && end <= m_BlockSize)
        {
            char* range = b.memory + end - need;
            char* block = reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(range) + sizeof(AllocationHeader), align));
            AllocationHeader* h = HeaderOf(block);
            uint32_t frame = m_FrameIndex.load(std::memory_order_relaxed);
            h->size = size;
            h->tag = (uint64_t)index | ((uint64_t)(block - range) << kDistanceShift) | (kMagic << kMagicShift) | ((uint64_t)frame << kFrameShift);
            return block;
        }
        // Only the live count is taken back. The offset stays past the end, which is how
        // SwitchBlock recognises a full block.
        b.state.fetch_sub(kOneLive);
        if (m_BeforeSwitchForTest)
            m_BeforeSwitchForTest(m_BeforeSwitchForTestUser, index);
        SwitchBlock(index);
    }
}

bool ThreadsafeLinearAllocator::InBlocks(const void* p) const
{
    const char* c = static_cast<const char*>(p);
    uint32_t made = m_NumBlocks.load(std::memory_order_acquire);
    // The lower bound skips one header, so reading the header of an accepted pointer stays inside
    // the block. Acceptance does not prove that an allocation starts there; Deallocate checks the
    // magic for that.
    for (uint32_t i = 0; i < made; ++i)
        if (c >= m_Blocks[i].memory + sizeof(AllocationHeader) && c < m_Blocks[i].memory + m_BlockSize)
            return true;
    return false;
}

void ThreadsafeLinearAllocator::Deallocate(void* p)
{
    if (!p)
        return;
    // Only memory inside a block or a live spill has a header to read.
    if (!Contains(p))
    {
        MemoryLogMessage("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", kLogModeError);
        return;
    }
    AllocationHeader* h = HeaderOf(p);
    uint64_t tag = h->tag;
    if (MagicOf(tag) != kMagic || (!(tag & kSpilledBit) && (tag & kBlockIndexMask) >= m_NumBlocks.load()))
    {
        MemoryLogMessage("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", kLogModeError);
        return;
    }
    // Marks the header as freed, so that freeing the same pointer again fails the magic check
    // while the header is not overwritten. This must come before the live count drops, since the
    // block may then be reset and its memory handed out.
    h->tag = (tag & ~(kMagicMask << kMagicShift)) | (kFreedMagic << kMagicShift);

    if (tag & kSpilledBit)
    {
        char* start = static_cast<char*>(p) - ((tag >> kDistanceShift) & kDistanceMask);
        {
            MemoryMutexLock lock(m_SpillMutex);
            // The record goes before the memory is released. Afterwards another spill could get
            // the same address, and a late Clear would erase its record.
            m_Spilled.Clear(p);
        }
        m_NumSpilled.fetch_sub(1, std::memory_order_relaxed);
        GetMemoryManager().Deallocate(start, kMemTempOverflow);
        return;
    }

    uint32_t index = (uint32_t)(tag & kBlockIndexMask);
    // An emptied block normally waits for SwitchBlock to reset it. While there is no current
    // block, requests do not get that far, so the thread freeing the last range revives the block.
    // The index is tested again under the mutex because another thread may have been first.
    if (LiveCountOf(m_Blocks[index].state.fetch_sub(kOneLive, std::memory_order_acq_rel)) == 1 && m_CurrentBlock.load() < 0)
    {
        MemoryMutexLock lock(m_SwitchMutex);
        if (m_CurrentBlock.load() < 0 && TryReset(m_Blocks[index]))
            m_CurrentBlock.store((int32_t)index);
    }
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* p)
{
    Deallocate(p);
    return true;
}

// Shrinking keeps the pointer and the recorded size, so GetPtrSize goes on reporting the old one.
// Growing moves the data, even if the range is the last in its block. When the new allocation
// fails, the old one stays valid.
void* ThreadsafeLinearAllocator::Reallocate(void* p, size_t size, int alignment)
{
    if (!p)
        return Allocate(size, alignment);
    AllocationHeader* h = HeaderOf(p);
    size_t old = (size_t)h->size;
    if (old >= size && (reinterpret_cast<uintptr_t>(p) & ((size_t)alignment - 1)) == 0)
        return p;
    void* q = Allocate(size, alignment);
    if (!q)
        return nullptr;
    std::memcpy(q, p, old < size ? old : size);
    Deallocate(p);
    return q;
}

bool ThreadsafeLinearAllocator::Contains(const void* p) const
{
    if (!p)
        return false;
    if (InBlocks(p))
        return true;
    // Avoids the mutex in the common case without spills. The count is raised before AllocateSpill
    // returns, so the owner of a spilled pointer does not see 0 here.
    if (m_NumSpilled.load(std::memory_order_relaxed) == 0)
        return false;
    MemoryMutexLock lock(m_SpillMutex);
    return m_Spilled.Test(p);
}

// Returns the requested size without header and padding. The pointer is not checked and must come
// from this allocator.
size_t ThreadsafeLinearAllocator::GetPtrSize(const void* p) const
{
    return (size_t)HeaderOf(p)->size;
}

bool ThreadsafeLinearAllocator::HasLiveAllocations() const
{
    uint32_t made = m_NumBlocks.load();
    for (uint32_t i = 0; i < made; ++i)
        if (LiveCountOf(m_Blocks[i].state.load()) != 0)
            return true;
    return m_NumSpilled.load() != 0;
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool final)
{
    // The frame index only tags blocks (bits 60-63 of the header) for debugging.
    m_FrameIndex.store((m_FrameIndex.load() + 1) % 3);
    if (final && HasLiveAllocations())
        MemoryLogMessage("There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance", kLogModeError);
}

// Counts the used part of blocks that hold something live, including headers, padding and ranges
// already freed but not yet reset. Spills are left out.
size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    size_t sum = 0;
    uint32_t made = m_NumBlocks.load();
    for (uint32_t i = 0; i < made; ++i)
    {
        uint64_t state = m_Blocks[i].state.load();
        if (LiveCountOf(state) == 0)
            continue;
        uint32_t used = UsedOffsetOf(state);
        // Failed requests can leave the offset past the end: with a block size of 1000 and an
        // offset of 1100, 1000 is added.
        sum += used < m_BlockSize ? used : m_BlockSize;
    }
    return sum;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return (size_t)m_NumBlocks.load() * m_BlockSize;
}

// The counters are read one after another, so the sum is only a snapshot while other threads
// allocate, and may include requests about to back out.
uint32_t ThreadsafeLinearAllocator::GetNumberOfAllocations() const
{
    uint32_t n = m_NumSpilled.load();
    uint32_t made = m_NumBlocks.load();
    for (uint32_t i = 0; i < made; ++i)
        n += LiveCountOf(m_Blocks[i].state.load());
    return n;
}
