/*
 * Checks how the engine's memory manager picks an allocator for a label, finds the owner of a
 * block again, reports failure and counts heap traffic. The cases share one process-wide manager
 * that is already set up when they run, so they free their blocks and remove their custom
 * allocators to leave it as the next case expects. Cases that shut the manager down or set it up
 * differently run their bodies in a child process. Log output is checked through a capture object
 * whose scope decides which messages are seen. Counters are compared as differences between two
 * readings, because they keep growing over the run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <csignal>
#include <sys/wait.h>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/Tests/MemoryTestSupport.h"

// Defined elsewhere and allocated before the manager's set-up, so its owner is the fallback heap.
// One case here frees it and sets it to null, after which it must not be used.
extern void* g_BlockFromBeforeSetUp;

namespace
{
    // An allocator over a fixed budget: requests beyond it fail.
    class CappedAllocator : public BaseAllocator
    {
    public:
        // The cap counts requested bytes, not the padded size taken from the C library.
        explicit CappedAllocator(size_t cap) : BaseAllocator("CAPPED"), m_Cap(cap) {}
        // Records each block with its requested size, which is what Deallocate later gives back to
        // the budget. The vector's own storage comes from operator new, which is routed to another
        // allocator, so recording a block does not re-enter this one.
        void* Allocate(size_t size, int alignment) override
        {
            // Written as a subtraction so that a huge size cannot wrap a sum; it cannot underflow
            // because m_Used stays at or below m_Cap. With a cap of 1024 and nothing used, 4096 >
            // 1024 gives null.
            if (size > m_Cap - m_Used)
                return nullptr;
            // The C library wants a size that is a multiple of the alignment, so it is rounded up:
            // 100 bytes at 16 become (100 + 15) / 16 * 16 = 112.
            void* p = std::aligned_alloc((size_t)alignment, (size + alignment - 1) / alignment * alignment);
            m_Used += size;
            m_Blocks.push_back({p, size});
            return p;
        }
        // Growing a block is not supported; no case here reallocates under a custom label.
        void* Reallocate(void*, size_t, int) override { return nullptr; }
        // Finds the block by linear search and ignores a pointer it does not know. It returns
        // straight after the erase, which has shifted the later entries down.
        void Deallocate(void* p) override
        {
            for (size_t i = 0; i < m_Blocks.size(); ++i)
                if (m_Blocks[i].first == p)
                {
                    // Must come before the erase, which drops the recorded size.
                    m_Used -= m_Blocks[i].second;
                    m_Blocks.erase(m_Blocks.begin() + i);
                    std::free(p);
                    return;
                }
        }
        // Matches only the exact address that Allocate returned; a pointer into the middle of a
        // block is not recognised.
        bool Contains(const void* p) const override
        {
            for (auto& b : m_Blocks)
                if (b.first == p)
                    return true;
            return false;
        }
        // Gives the requested size without rounding, or 0 for an unknown pointer.
        size_t GetPtrSize(const void* p) const override
        {
            for (auto& b : m_Blocks)
                if (b.first == p)
                    return b.second;
            return 0;
        }

    private:
        size_t m_Cap;
        // Equals the sum of the sizes in m_Blocks.
        size_t m_Used = 0;
        std::vector<std::pair<void*, size_t>> m_Blocks;
    };

    // Short name for the one shared manager, fetched on each call.
    MemoryManager& MM() { return GetMemoryManager(); }
}

TEST(MemoryLabels, AllNamesByNumber)
{
    // Built-in labels have names of their own up to 125; 126 and the far higher 637 both read
    // "Custom", so custom labels are not told apart by name.
    const struct { MemoryLabel label; const char* name; } cases[] = {
        {kMemTempLabels, "TempLabels"}, {kMemTempAlloc, "TempAlloc"}, {kMemTempJobAlloc, "TempJobAlloc"},
        {kMemTempOverflow, "TempOverflow"}, {kMemDefault, "Default"}, {kMemNewDelete, "NewDelete"},
        {(MemoryLabel)50, "BaseObject"}, {(MemoryLabel)66, "String"}, {(MemoryLabel)104, "Yaml"},
        {(MemoryLabel)106, "CADImporter"}, {(MemoryLabel)107, "OrvanConnect"}, {(MemoryLabel)125, "SpatialMapping"},
        {(MemoryLabel)126, "Custom"}, {(MemoryLabel)637, "Custom"},
    };
    // The label is streamed into the failure text, since the table loop would otherwise not show
    // which row failed.
    for (const auto& c : cases)
        EXPECT_STREQ(GetMemoryLabelName(c.label), c.name) << c.label;
}

TEST(MemoryManager, RegistersAllocatorsInOrder)
{
    ASSERT_TRUE(MM().IsReady());
    // The same order appears in the overview printed when memory runs out, so a change here also
    // changes that report.
    const char* expected[] = {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER", "ALLOC_TEMP_THREAD"};
    // Asserted rather than expected because the loop below dereferences the entries 0 to 6.
    ASSERT_EQ(MM().GetAllocatorCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(MM().GetRegisteredAllocator(i)->GetName(), expected[i]);
}

TEST(MemoryManager, RoutesLabelsToTheirAllocators)
{
    // Labels are given as plain numbers, which pins the numeric values as well as the routing.
    // Neighbours can differ: 17 and 19 go to the graphics allocator while 18 goes to the default
    // one.
    const struct { int label; const char* allocator; } cases[] = {
        {0, "ALLOC_DEFAULT"}, {1, "ALLOC_TEMP_THREAD"}, {2, "ALLOC_TEMP_JOB"}, {3, "ALLOC_DEFAULT"},
        {4, "ALLOC_DEFAULT"}, {5, "ALLOC_DEFAULT"}, {8, "IOS new_delete"}, {9, "ALLOC_DEFAULT"},
        {12, "ALLOC_DEFAULT"}, {13, "ALLOC_GFX"}, {14, "ALLOC_GFX"}, {15, "ALLOC_GFX"}, {16, "ALLOC_GFX"},
        {17, "ALLOC_GFX"}, {18, "ALLOC_DEFAULT"}, {19, "ALLOC_GFX"}, {20, "ALLOC_DEFAULT"},
        {50, "ALLOC_GAMEOBJECT"}, {56, "ALLOC_DEFAULT"}, {57, "ALLOC_PROFILER"}, {58, "ALLOC_PROFILER"},
        {59, "ALLOC_PROFILER"}, {60, "ALLOC_DEFAULT"}, {66, "ALLOC_DEFAULT"}, {125, "ALLOC_DEFAULT"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(MM().GetAllocator((MemoryLabel)c.label)->GetName(), c.allocator) << c.label;
    // A custom label has no allocator until one is added, so this also relies on other cases
    // having removed theirs. A negative label must give null rather than index a table.
    EXPECT_EQ(MM().GetAllocator((MemoryLabel)126), nullptr);
    EXPECT_EQ(MM().GetAllocator((MemoryLabel)-1), nullptr);
}

TEST(MemoryManager, BlocksAreOwnedByTheLabelsAllocator)
{
    // One label for each of the seven registered allocators.
    const struct { MemoryLabel label; const char* allocator; } cases[] = {
        {kMemDefault, "ALLOC_DEFAULT"}, {kMemTexture, "ALLOC_GFX"}, {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemProfiler, "ALLOC_PROFILER"}, {kMemNewDelete, "IOS new_delete"}, {kMemTempJobAlloc, "ALLOC_TEMP_JOB"},
        {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
    };
    for (const auto& c : cases)
    {
        void* p = AllocateMemory(100, 16, c.label, 0, "", __LINE__);
        ASSERT_NE(p, nullptr);
        // The owner is found from the address alone, without the label, and must be looked up
        // while the block is still live.
        BaseAllocator* owner = MM().FindAllocatorForPointer(p);
        ASSERT_NE(owner, nullptr) << c.allocator;
        EXPECT_STREQ(owner->GetName(), c.allocator);
        FreeMemory(p, c.label);
    }
}

TEST(MemoryManager, ZeroSizeGivesDistinctSixteenByteAlignedBlocks)
{
    // Size 0 is served as a real one-byte block, so both calls give usable, different addresses
    // that must be freed. The requested alignment of 4 is raised to 16.
    void* a = AllocateMemory(0, 4, kMemDefault, 0, "", __LINE__);
    void* b = AllocateMemory(0, 4, kMemDefault, 0, "", __LINE__);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    // The recorded size is 1, showing that the zero was raised before the allocator saw it.
    EXPECT_EQ(MM().GetAllocator(kMemDefault)->GetPtrSize(a), 1u);
    FreeMemory(a, kMemDefault);
    FreeMemory(b, kMemDefault);
}

TEST(MemoryManager, AlignmentIsRoundedToAPowerOfTwoOfAtLeastSixteen)
{
    // Anything below 16 becomes 16 and other values go up to the next power of two: 17 gives 32,
    // 48 gives 64, 200 gives 256. Exact powers such as 64 and 4096 stay as they are.
    const struct { size_t requested, rounded; } cases[] = {{0, 16}, {1, 16}, {4, 16}, {16, 16}, {17, 32}, {32, 32}, {48, 64}, {64, 64}, {200, 256}, {4096, 4096}};
    for (const auto& c : cases)
    {
        // Covers the default heap, the thread's stack, the job blocks and the operator new heap,
        // since each places its blocks in its own way. Freeing at once keeps the temporary
        // allocators from filling up.
        for (MemoryLabel label : {kMemDefault, kMemTempAlloc, kMemTempJobAlloc, kMemNewDelete})
        {
            void* p = AllocateMemory(10, c.requested, label, 0, "", __LINE__);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.rounded, 0u) << c.requested << " label " << label;
            FreeMemory(p, label);
        }
    }
}

TEST(MemoryManager, OversizedRequestsAreRefusedWithOverflowMessage)
{
    // Sizes this close to SIZE_MAX leave no room for bookkeeping and padding to be added without
    // wrapping. The may-fail option lowers the message from fatal to a warning but does not
    // silence it.
    const struct { size_t size; uint32_t options; uint32_t mode; } cases[] = {
        {SIZE_MAX - 65536 + 1, 0, kLogModeFatal},
        {SIZE_MAX, 0, kLogModeFatal},
        {SIZE_MAX - 65536 + 1, kAllocateOptionMayFail, kLogModeWarning},
    };
    for (const auto& c : cases)
    {
        // A new capture for each row, so exactly one message can be expected.
        MemoryMessageCapture capture;
        EXPECT_EQ(AllocateMemory(c.size, 16, kMemDefault, c.options, "", __LINE__), nullptr);
        auto logged = capture.Logged();
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].text, "Overflow in memory allocator.");
        EXPECT_EQ(logged[0].mode, c.mode);
    }
    MemoryMessageCapture capture;
    void* p = AllocateMemory(16, 16, kMemDefault, 0, "", __LINE__);
    // A refused reallocation leaves the old block alive, which is why p is still freed at the end.
    EXPECT_EQ(ReallocateMemory(p, SIZE_MAX - 10, 16, kMemDefault, kAllocateOptionMayFail, "", __LINE__), nullptr);
    EXPECT_EQ(capture.CountLogged("Overflow in memory allocator."), 1);
    // On 64 bits the product wraps to 2^63 - 3, which is below the sizes refused above, so the
    // overflow has to be detected in the multiplication itself and not from its result.
    EXPECT_EQ(AllocateZeroedMemory(SIZE_MAX / 2, 3, 16, kMemDefault, 0, "", __LINE__), nullptr);
    EXPECT_EQ(capture.CountLogged("Overflow in memory allocator."), 2);
    FreeMemory(p, kMemDefault);
}

TEST(MemoryManager, OutOfMemoryReportListsEveryAllocator)
{
    CappedAllocator capped(1024);
    // The allocator is a local object, so its label has to be removed before the case ends or the
    // manager would keep a dangling pointer.
    MemoryLabel label = MM().AddCustomAllocator(&capped);
    ASSERT_GE(label, kMemFirstCustomLabel);
    {
        MemoryMessageCapture capture;
        EXPECT_EQ(AllocateMemory(4096, 20, label, 0, "Overloaded New", 77), nullptr);
        auto logged = capture.Logged();
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].mode, kLogModeFatalMemory);
        std::string expected =
            "Could not allocate memory: System out of memory!\n"
            "Trying to allocate: 4096B with 32 alignment. MemoryLabel: Custom\n"
            "Allocation happend at: Line:77 in Overloaded New\n"
            "Memory overview\n\n";
        const std::string& text = logged[0].text;
        // Asserted because the parsing below starts right after this header.
        ASSERT_EQ(text.substr(0, expected.size()), expected);
        std::vector<std::string> names;
        size_t pos = expected.size();
        // Walks the overview one line at a time; each line has the form "[ NAME ] used: ...B " and
        // ends in a newline.
        while (pos < text.size())
        {
            size_t end = text.find('\n', pos);
            std::string line = text.substr(pos, end - pos);
            EXPECT_EQ(line.substr(0, 2), "[ ");
            EXPECT_NE(line.find(" ] used: "), std::string::npos);
            EXPECT_EQ(line.substr(line.size() - 2), "B ");
            // The name starts at index 2 and runs to " ]". For "[ ALLOC_GFX ]" that is found at
            // 11, giving 11 - 2 = 9 characters. Searching for both characters keeps names with a
            // space, such as "IOS new_delete", whole.
            names.push_back(line.substr(2, line.find(" ]") - 2));
            pos = end + 1;
        }
        // The seven built-in allocators in registration order. The custom allocator is not listed,
        // although it is the one that failed.
        std::vector<std::string> order = {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER", "ALLOC_TEMP_THREAD"};
        EXPECT_EQ(names, order);
        // The same text is also printed once, apart from the log.
        auto printed = capture.Printed();
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].text, text);
    }
    {
        // May-fail requests fail quietly.
        MemoryMessageCapture capture;
        // Unlike an oversized request, which still logs a warning, running out of memory under the
        // may-fail option leaves no message at all.
        EXPECT_EQ(AllocateMemory(4096, 16, label, kAllocateOptionMayFail, "", __LINE__), nullptr);
        EXPECT_TRUE(capture.Logged().empty());
        EXPECT_TRUE(capture.Printed().empty());
    }
    // The failed requests took nothing from the budget, so 100 bytes still fit.
    void* p = AllocateMemory(100, 16, label, 0, "", __LINE__);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MM().FindAllocatorForPointer(p), &capped);
    FreeMemory(p, label);
    MM().RemoveCustomAllocator(label);
    EXPECT_EQ(MM().GetAllocator(label), nullptr);
}

TEST(MemoryManager, OverviewFiguresFollowAllocations)
{
    BaseAllocator* gfx = MM().GetAllocator(kMemTexture);
    // Other graphics blocks may be alive, so the expected figure is built from this reading.
    size_t before = gfx->GetAllocatedMemorySize();
    void* p = AllocateMemory(12345, 16, kMemTexture, 0, "", __LINE__);
    char text[4096];
    size_t length = 0;
    MM().PrintMemoryOverview(text, sizeof(text), length);
    std::string overview(text, length);
    // The used figure grows by exactly the 12345 requested bytes; headers and padding do not show
    // in it.
    std::string line = "[ ALLOC_GFX ] used: " + std::to_string(before + 12345) + "B | peak: ";
    EXPECT_NE(overview.find(line), std::string::npos) << overview;
    FreeMemory(p, kMemTexture);
    EXPECT_EQ(gfx->GetAllocatedMemorySize(), before);
}

TEST(MemoryManager, CustomLabelSlotsAreReused)
{
    CappedAllocator a(1024), b(1024);
    MemoryLabel la = MM().AddCustomAllocator(&a);
    MemoryLabel lb = MM().AddCustomAllocator(&b);
    EXPECT_NE(la, lb);
    EXPECT_EQ(MM().GetAllocator(la), &a);
    EXPECT_EQ(MM().GetAllocator(lb), &b);
    MM().RemoveCustomAllocator(la);
    EXPECT_EQ(MM().GetAllocator(la), nullptr);
    // Removing la freed its slot, and the next registration takes that slot again. A stale label
    // can therefore come to mean a different allocator.
    MemoryLabel lc = MM().AddCustomAllocator(&a);
    EXPECT_EQ(lc, la);
    // lc has the same value as la, so these two calls clear both slots.
    MM().RemoveCustomAllocator(lb);
    MM().RemoveCustomAllocator(lc);
}

TEST(MemoryManager, BlockFreedUnderAnotherLabelReachesItsOwner)
{
    void* p = AllocateMemory(64, 16, kMemTexture, 0, "", __LINE__);
    BaseAllocator* gfx = MM().GetAllocator(kMemTexture);
    ASSERT_TRUE(gfx->Contains(p));
    MemoryMessageCapture capture;
    // The string label routes to the default allocator, which does not own this block. The free
    // has to find the graphics allocator by address, and does so without logging.
    FreeMemory(p, kMemString);
    EXPECT_FALSE(gfx->Contains(p));
    EXPECT_TRUE(capture.Logged().empty());
}

TEST(MemoryManager, BlockFromBeforeSetUpIsFreedThroughItsOwner)
{
    // The block is made once per process, before the tests start.
    static bool freed = false;
    // Under a repeated run in one process the pointer is already null, so later rounds skip.
    if (freed)
        GTEST_SKIP() << "freed by an earlier run of this case in this process";
    ASSERT_NE(g_BlockFromBeforeSetUp, nullptr);
    BaseAllocator* owner = MM().FindAllocatorForPointer(g_BlockFromBeforeSetUp);
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(owner->GetName(), "ALLOC_FALLBACK");
    uint32_t before = owner->GetNumberOfAllocations();
    MemoryMessageCapture capture;
    // Freed under a label that now routes to the default allocator, so the block can only reach
    // the fallback heap through the owner lookup. The drop of one in the owner's count proves that
    // it did.
    FreeMemory(g_BlockFromBeforeSetUp, kMemString);
    EXPECT_EQ(owner->GetNumberOfAllocations(), before - 1);
    EXPECT_TRUE(capture.Logged().empty());
    g_BlockFromBeforeSetUp = nullptr;
    freed = true;
}

TEST(MemoryManager, UnknownBlockIsLoggedAndNotFreed)
{
    // Memory no allocator handed out: giving it to the C library would corrupt
    // its heap, so it is reported and left alone.
    alignas(16) static char notOurs[64];
    MemoryMessageCapture capture;
    FreeMemory(notOurs, kMemDefault);
    FreeMemory(notOurs + 16, kMemNewDelete);
    // Read before the reallocation below, so the count of two covers just the two frees.
    auto logged = capture.Logged();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].mode, (uint32_t)kLogModeError);
    EXPECT_NE(logged[0].text.find("no allocator owns"), std::string::npos);
    // An unknown block cannot be moved, since its size is not known; the call gives null and
    // leaves it alone.
    EXPECT_EQ(ReallocateMemory(notOurs, 100, 16, kMemDefault, 0, "", __LINE__), nullptr);
}

TEST(MemoryManager, ReallocateNullAllocatesAndZeroFrees)
{
    // With a null pointer the call acts as a plain allocation.
    char* p = static_cast<char*>(ReallocateMemory(nullptr, 40, 16, kMemDefault, 0, "", __LINE__));
    ASSERT_NE(p, nullptr);
    std::memset(p, 7, 40);
    // Both size and alignment grow, so the block must satisfy the new alignment as well as keep
    // its contents.
    p = static_cast<char*>(ReallocateMemory(p, 100000, 64, kMemDefault, 0, "", __LINE__));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    // The last of the 40 old bytes, showing that the whole old block was copied.
    EXPECT_EQ(p[39], 7);
    // A new size of 0 frees the block and returns null. p keeps the old address, used below only
    // to ask whether the allocator still knows it.
    EXPECT_EQ(ReallocateMemory(p, 0, 16, kMemDefault, 0, "", __LINE__), nullptr);
    EXPECT_FALSE(MM().GetAllocator(kMemDefault)->Contains(p));
}

TEST(MemoryManager, ReallocateMovesABlockToTheLabelsAllocator)
{
    char* p = static_cast<char*>(AllocateMemory(32, 16, kMemTexture, 0, "", __LINE__));
    // 13 characters and the terminating zero, so the string comparison below is valid only if all
    // 14 bytes move.
    std::memcpy(p, "texture bytes", 14);
    // The new label differs from the one the block was made with. The data is copied to the
    // allocator of the new label and the old block is released by its own, so q must be freed as
    // default memory.
    char* q = static_cast<char*>(ReallocateMemory(p, 64, 16, kMemDefault, 0, "", __LINE__));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "texture bytes");
    EXPECT_FALSE(MM().GetAllocator(kMemTexture)->Contains(p));
    EXPECT_STREQ(MM().FindAllocatorForPointer(q)->GetName(), "ALLOC_DEFAULT");
    FreeMemory(q, kMemDefault);
}

TEST(MemoryManager, LargeTempRequestSpillsAndIsFreedAsTemp)
{
    StackAllocator* stack = nullptr;
    // Too big for the temporary stack, so it is served from elsewhere, yet the caller frees it
    // with the same temporary label.
    void* p = AllocateMemory(2 * 1024 * 1024, 16, kMemTempAlloc, 0, "", __LINE__);
    ASSERT_NE(p, nullptr);
    // Touches the full length to show that all of it is usable.
    std::memset(p, 1, 2 * 1024 * 1024);
    BaseAllocator* owner = MM().FindAllocatorForPointer(p);
    ASSERT_NE(owner, nullptr);
    (void)stack;
    FreeMemory(p, kMemTempAlloc);
    EXPECT_EQ(MM().FindAllocatorForPointer(p), nullptr);

    char* q = static_cast<char*>(AllocateMemory(100, 16, kMemTempAlloc, 0, "", __LINE__));
    std::memcpy(q, "temp", 5);
    // Starts on the stack and outgrows it, so the contents must survive the move from stack to
    // heap.
    q = static_cast<char*>(ReallocateMemory(q, 3 * 1024 * 1024, 16, kMemTempAlloc, 0, "", __LINE__));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "temp");
    FreeMemory(q, kMemTempAlloc);
}

TEST(MemoryManager, TempRequestOnThreadWithoutStackUsesOverflow)
{
    void* p = nullptr;
    const char* owner = nullptr;
    std::thread t([&] {
        // This thread never calls ThreadInitialize and so has no stack of its own; the temporary
        // label still works and falls through to the default heap.
        p = AllocateMemory(500, 16, kMemTempAlloc, 0, "", __LINE__);
        // Looked up on the thread, before the free; the name stays valid because the default
        // allocator outlives the thread.
        owner = MM().FindAllocatorForPointer(p)->GetName();
        FreeMemory(p, kMemTempAlloc);
    });
    t.join();
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(owner, "ALLOC_DEFAULT");
}

TEST(MemoryManager, EngineThreadsGetTheirOwnStack)
{
    bool inOwnStack = false;
    bool spillsToOverflow = false;
    std::thread t([&] {
        // Gives this thread a 65536-byte stack. The 100-byte block fits, while 100 * 1024 = 102400
        // bytes can never fit and must spill.
        MM().ThreadInitialize(64 * 1024);
        void* p = AllocateMemory(100, 16, kMemTempAlloc, 0, "", __LINE__);
        BaseAllocator* tls = MM().GetAllocator(kMemTempAlloc);
        // Evaluated on this thread because the assignment is per thread; the main thread would be
        // asking about its own stack.
        inOwnStack = tls->IsAssigned() && tls->Contains(p);
        void* big = AllocateMemory(100 * 1024, 16, kMemTempAlloc, 0, "", __LINE__);
        spillsToOverflow = MM().GetAllocator(kMemTempOverflow)->Contains(big);
        // Freed in reverse order of allocation, as suits a stack, and before ThreadCleanup takes
        // the stack away.
        FreeMemory(big, kMemTempAlloc);
        FreeMemory(p, kMemTempAlloc);
        MM().ThreadCleanup();
        EXPECT_FALSE(tls->IsAssigned());
    });
    t.join();
    EXPECT_TRUE(inOwnStack);
    EXPECT_TRUE(spillsToOverflow);
    // Clean-up on a worker gives up only that worker's stack; on the main thread it shuts the
    // whole manager down.
    EXPECT_TRUE(MM().IsReady());
}

// The per-thread heap counters count what reaches a heap, by label, and not what
// the thread's temporary stack serves; the main thread's frame count is the
// difference between two frame maintenances.
// Job temporary memory comes from the job allocator's blocks: only a request too big
// for them reaches a heap, and counts once, as temporary overflow.
TEST(MemoryManager, JobTemporaryMemoryCountsOnlyWhatSpillsToAHeap)
{
    // Readings go into locals and are checked at the end. Operator new is counted too, so a check
    // that allocated between two readings would spoil the difference.
    const uint64_t before = MemoryManager::GetThreadHeapAllocationCount();
    const uint64_t overflowBefore = MemoryManager::GetThreadHeapAllocationCount(kMemTempOverflow);
    void* small[8];
    for (void*& p : small)
        p = AllocateMemory(64, 16, kMemTempJobAlloc, 0, "", __LINE__);
    const uint64_t fromBlocks = MemoryManager::GetThreadHeapAllocationCount() - before;
    // One mebibyte is too large for the job blocks. It adds one to the total and the same one to
    // the overflow label, not two.
    void* big = AllocateMemory(1024 * 1024, 16, kMemTempJobAlloc, 0, "", __LINE__);
    const uint64_t withSpill = MemoryManager::GetThreadHeapAllocationCount() - before;
    const uint64_t overflow = MemoryManager::GetThreadHeapAllocationCount(kMemTempOverflow) - overflowBefore;
    FreeMemory(big, kMemTempJobAlloc);
    for (void* p : small)
        FreeMemory(p, kMemTempJobAlloc);
    EXPECT_EQ(fromBlocks, 0u);
    EXPECT_EQ(withSpill, 1u);
    EXPECT_EQ(overflow, 1u);
}

TEST(MemoryManager, HeapAllocationCountersCountWhatReachesAHeap)
{
    // Filled in on the thread and checked after the join, because the counters belong to the
    // thread that allocates.
    uint64_t counted[4] = {}, overflow = 0, newDelete = 0;
    std::thread t([&] {
        MM().ThreadInitialize(64 * 1024);
        uint64_t before = MemoryManager::GetThreadHeapAllocationCount();
        uint64_t overflowBefore = MemoryManager::GetThreadHeapAllocationCount(kMemTempOverflow);
        uint64_t newDeleteBefore = MemoryManager::GetThreadHeapAllocationCount(kMemNewDelete);
        void* small[2] = {AllocateMemory(100, 16, kMemTempAlloc, 0, "", __LINE__), AllocateMemory(200, 16, kMemTempAlloc, 0, "", __LINE__)};
        counted[0] = MemoryManager::GetThreadHeapAllocationCount() - before;   // the stack's: none
        void* big = AllocateMemory(100 * 1024, 16, kMemTempAlloc, 0, "", __LINE__);
        counted[1] = MemoryManager::GetThreadHeapAllocationCount() - before;   // spilled: one
        void* d[3];
        for (void*& p : d)
            p = AllocateMemory(64, 16, kMemDefault, 0, "", __LINE__);
        void* n = ::operator new(8);   // a new-expression may be elided
        // One spilled block, three default blocks and one from operator new make 1 + 3 + 1 = 5.
        counted[2] = MemoryManager::GetThreadHeapAllocationCount() - before;
        overflow = MemoryManager::GetThreadHeapAllocationCount(kMemTempOverflow) - overflowBefore;
        newDelete = MemoryManager::GetThreadHeapAllocationCount(kMemNewDelete) - newDeleteBefore;
        ::operator delete(n);
        for (void* p : d)
            FreeMemory(p, kMemDefault);
        FreeMemory(big, kMemTempAlloc);
        FreeMemory(small[1], kMemTempAlloc);
        FreeMemory(small[0], kMemTempAlloc);
        counted[3] = MemoryManager::GetThreadHeapAllocationCount() - before;   // frees count nothing
        MM().ThreadCleanup();
    });
    t.join();
    EXPECT_EQ(counted[0], 0u);
    EXPECT_EQ(counted[1], 1u);
    EXPECT_EQ(counted[2], 5u);
    EXPECT_EQ(counted[3], 5u);
    EXPECT_EQ(overflow, 1u);
    EXPECT_EQ(newDelete, 1u);

    // On the main thread: a frame of four heap blocks, then an empty frame.
    ASSERT_TRUE(MM().IsMainThread());
    // Closes whatever was counted so far, so the next frame starts from zero.
    MM().EndFrameHeapAllocationCount();
    void* f[4];
    for (void*& p : f)
        p = AllocateMemory(32, 16, kMemDefault, 0, "", __LINE__);
    for (void* p : f)
        FreeMemory(p, kMemDefault);
    MM().EndFrameHeapAllocationCount();
    // Must be read before the next EndFrameHeapAllocationCount, which replaces it. The four frees
    // do not add to the four allocations.
    uint64_t busy = MM().GetLastFrameHeapAllocationCount();
    MM().EndFrameHeapAllocationCount();
    uint64_t idle = MM().GetLastFrameHeapAllocationCount();
    EXPECT_EQ(busy, 4u);
    EXPECT_EQ(idle, 0u);
}

TEST(OperatorNew, RoutesThroughNewDeleteLabel)
{
    // A zero-byte request must still give a real block with an owner.
    void* p = ::operator new(0);
    BaseAllocator* owner = MM().FindAllocatorForPointer(p);
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(owner->GetName(), "IOS new_delete");
    EXPECT_GE(owner->GetPtrSize(p), 4u);
    ::operator delete(p);
    EXPECT_FALSE(owner->Contains(p));

    auto* v = new std::vector<int>(1000, 3);
    // The vector's elements come through the standard allocator, so library containers land in the
    // same heap.
    EXPECT_STREQ(MM().FindAllocatorForPointer(v->data())->GetName(), "IOS new_delete");
    delete v;

    struct alignas(256) Wide { char c[300]; };
    // The alignment pads each 300-byte element to 512 bytes and makes the compiler choose the
    // aligned array form of operator new.
    Wide* w = new Wide[3];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 256, 0u);
    delete[] w;
    void* n = ::operator new(32, std::nothrow);
    EXPECT_NE(n, nullptr);
    ::operator delete(n, std::nothrow);
    void* a = ::operator new(48, std::align_val_t(128));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 128, 0u);
#if defined(__cpp_sized_deallocation)
    // The sized forms are called only where the compiler announces them, since they may not be
    // declared otherwise.
    void* s = ::operator new(48);
    ::operator delete(s, 48);
    ::operator delete(a, 48, std::align_val_t(128));
#else
    ::operator delete(a, std::align_val_t(128));
#endif
}

TEST(OperatorNew, ThrowingFormsThrowAndNothrowFormsReturnNull)
{
    MemoryMessageCapture capture;
    // Volatile makes the compiler read the size at run time instead of reasoning about a constant
    // it knows to be impossible.
    volatile size_t huge = SIZE_MAX - 8;
    EXPECT_THROW((void)::operator new(huge), std::bad_alloc);
    EXPECT_THROW((void)::operator new[](huge), std::bad_alloc);
    EXPECT_THROW((void)::operator new(huge, std::align_val_t(64)), std::bad_alloc);
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](huge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new(huge, std::align_val_t(64), std::nothrow), nullptr);
    // All six calls log once each: the nothrow forms change how failure is returned, not whether
    // it is reported.
    EXPECT_EQ(capture.CountLogged("Overflow in memory allocator."), 6);
}

TEST(OperatorNew, RequestTheSystemCannotServeIsReportedThenThrown)
{
#if defined(ORVAN_SANITIZER_BUILD)
    GTEST_SKIP() << "sanitizer heaps end the process on such a request";
#endif
    MemoryMessageCapture capture;
    volatile size_t huge = size_t(1) << 62;   // no overflow, just more than any machine has
    EXPECT_THROW((void)::operator new[](huge), std::bad_alloc);
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    auto logged = capture.Logged();
    ASSERT_EQ(logged.size(), 2u);
    // 2^62 is the number printed. The shared head stops just before the point where the array and
    // plain forms differ.
    const std::string head = "Could not allocate memory: System out of memory!\n"
                             "Trying to allocate: 4611686018427387904B with 16 alignment. MemoryLabel: NewDelete\n"
                             "Allocation happend at: Line:0 in Overloaded New";
    // Three more characters cover "[]" and the newline, and one more covers the newline alone, so
    // each message is tied to its form of the operator.
    EXPECT_EQ(logged[0].text.substr(0, head.size() + 3), head + "[]\n");
    EXPECT_EQ(logged[1].text.substr(0, head.size() + 1), head + "\n");
}

TEST(MemoryManagerDeathTest, ShutdownKeepsLateFreesWorking)
{
    // After the main thread's clean-up every label uses the fallback heap
    // again; blocks handed out before still find their owner.
    EXPECT_EXIT(
        {
            void* a = AllocateMemory(100, 16, kMemDefault, 0, "", __LINE__);
            void* b = ::operator new(64);
            MemoryMessageCapture capture;
            MM().ThreadCleanup();
            if (MM().IsReady() || MM().GetAllocatorCount() != 0)
                std::_Exit(2);
            if (MM().GetAllocator(kMemDefault) != MM().GetAllocator(kMemTexture))
                std::_Exit(3);
            void* c = AllocateMemory(100, 16, kMemDefault, 0, "", __LINE__);
            FreeMemory(a, kMemDefault);
            ::operator delete(b);
            FreeMemory(c, kMemDefault);
            std::_Exit(capture.Logged().empty() ? 0 : 4);
        },
        testing::ExitedWithCode(0), "");
}

TEST(MemoryManagerDeathTest, DebugAllocatorServesEveryLabel)
{
    // A fresh process, so the set-up runs again with the debug allocator.
    std::string style = testing::FLAGS_gtest_death_test_style;
    // This style starts the test program again instead of only forking it, which gives the child a
    // manager that has not been set up yet.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // Set before the child starts, because the child inherits the environment.
    setenv("ORVAN_TEST_MEMORY_SETUP_IN_TEST", "1", 1);
    // The debug allocator is requested before ThreadInitialize, and then only it and the thread
    // allocator are registered. Codes 2 to 4 mark set-up or ownership failures; 5 means that the
    // write past the block went through.
    EXPECT_EXIT(
        {
            MM().RequestDebugAllocator("1");
            MM().ThreadInitialize(1024 * 1024);
            if (!MM().IsDebugAllocatorActive() || MM().GetAllocatorCount() != 2)
                std::_Exit(2);
            if (std::strcmp(MM().GetRegisteredAllocator(0)->GetName(), "ALLOC_DEBUG") != 0 ||
                std::strcmp(MM().GetRegisteredAllocator(1)->GetName(), "ALLOC_TEMP_THREAD") != 0)
                std::_Exit(3);
            for (MemoryLabel label : {kMemDefault, kMemNewDelete, kMemTexture, kMemTempJobAlloc, kMemTempAlloc})
            {
                void* p = AllocateMemory(64, 16, label, 0, "", __LINE__);
                // Even temporary and job memory must belong to the debug allocator here, not to a
                // stack or a job block.
                BaseAllocator* owner = MM().FindAllocatorForPointer(p);
                if (!owner || std::strcmp(owner->GetName(), "ALLOC_DEBUG") != 0)
                    std::_Exit(4);
                FreeMemory(p, label);
            }
            // Guard mode 1: the page behind a block reads but does not write.
            volatile char* p = static_cast<char*>(AllocateMemory(64, 16, kMemDefault, 0, "", __LINE__));
            volatile char c = p[64];
            (void)c;
            p[64] = 1;
            std::_Exit(5);
        },
        // A sanitizer runtime turns the fault into an exit status of its own
        // (1 or 66); 2 to 5 are this test's failures.
        [](int status) {
            // p[64] is the first byte past the 64-byte block. The read must succeed and the write
            // must fault, so the expected end is a segmentation fault; the signal number has a
            // meaning only once WIFSIGNALED holds.
            if (WIFSIGNALED(status))
                return WTERMSIG(status) == SIGSEGV;
            return WIFEXITED(status) && (WEXITSTATUS(status) == 1 || WEXITSTATUS(status) == 66);
        },
        "");
    // Undone in the parent, together with the style below, so that later death tests start their
    // children in the usual way.
    unsetenv("ORVAN_TEST_MEMORY_SETUP_IN_TEST");
    testing::FLAGS_gtest_death_test_style = style;
}

// GCC says so with __SANITIZE_ADDRESS__, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ORVAN_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test for the feature is nested instead of joined with &&, because a preprocessor without
// __has_feature cannot parse the call even when the first half is false.
#define ORVAN_TEST_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(ORVAN_TEST_ADDRESS_SANITIZER)
// The pointers are volatile so that the compiler cannot see the bad index and drop the write. The
// first write goes one byte past a 16-byte block.
TEST(MemoryManagerDeathTest, AddressSanitizerSeesOverrunsThroughTheOperators)
{
    // The global operators end in the sanitizer's heap, so it still checks them.
    EXPECT_DEATH(
        {
            char* volatile p = new char[16];
            p[16] = 1;
        },
        "heap-buffer-overflow");
    // Checks the manager's own path under an ordinary label, this time with a write before the
    // block.
    EXPECT_DEATH(
        {
            char* volatile p = static_cast<char*>(AllocateMemory(16, 16, kMemString, 0, "", __LINE__));
            p[-17] = 1;  // in front of the header and its gap
        },
        "heap-buffer-overflow");
}
#endif
