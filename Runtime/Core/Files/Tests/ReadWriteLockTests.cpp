/*
 * Checks ReadWriteLock under contention and in one fixed arrival order. The first test has six
 * threads mix reads and writes and counts overlaps with atomics; the second holds a read lock and
 * polls the packed state until a writer, then a reader, has queued. Both require a final state of
 * zero, so a count left behind by an unlock fails them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Core/Files/ReadWriteLock.h"

TEST(ReadWriteLock, ReadersShareAndWritersExcludeEveryone)
{
    ReadWriteLock lock;
    std::atomic<int> readers{0}, writers{0}, violations{0};
    long long value = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i)
            {
                if ((t + i) % 5 == 0)
                {
                    lock.WriteLock();
                    // fetch_add returns the old count, so anything but 0 means another writer is
                    // inside.
                    if (writers.fetch_add(1) != 0 || readers.load() != 0)
                        ++violations;
                    // A plain variable guarded by the write lock alone; a lost update would leave
                    // the total short.
                    ++value;
                    writers.fetch_sub(1);
                    lock.WriteUnlock();
                }
                else
                {
                    lock.ReadLock();
                    readers.fetch_add(1);
                    if (writers.load() != 0)
                        ++violations;
                    readers.fetch_sub(1);
                    lock.ReadUnlock();
                }
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(violations.load(), 0);
    // 2000 is a multiple of 5, so each thread writes 400 times whatever its t, and six threads
    // give 2400.
    EXPECT_EQ(value, 6 * 2000 / 5);
    EXPECT_EQ(lock.GetState(), 0u);
}

TEST(ReadWriteLock, AWaitingWriterHoldsBackNewReaders)
{
    ReadWriteLock lock;
    lock.ReadLock();
    std::atomic<bool> writerIn{false};
    std::thread writer([&] {
        lock.WriteLock();
        writerIn = true;
        lock.WriteUnlock();
    });
    // The main thread still holds its read lock, so a nonzero writer field means a writer that is
    // waiting, and the reader below must arrive after it.
    while (((lock.GetState() >> ReadWriteLock::kWriterShift) & ReadWriteLock::kCountMask) == 0)
        std::this_thread::yield();
    std::atomic<bool> readerIn{false};
    std::thread reader([&] {
        lock.ReadLock();
        readerIn = true;
        lock.ReadUnlock();
    });
    while (((lock.GetState() >> ReadWriteLock::kWaitingShift) & ReadWriteLock::kCountMask) == 0)
        std::this_thread::yield();
    EXPECT_FALSE(writerIn.load());
    EXPECT_FALSE(readerIn.load());  // queued behind the writer
    lock.ReadUnlock();
    writer.join();
    reader.join();
    EXPECT_TRUE(writerIn.load());
    EXPECT_TRUE(readerIn.load());
    EXPECT_EQ(lock.GetState(), 0u);
}
