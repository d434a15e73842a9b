/*
 * Drives the stream ring through its three modes and compares what arrives with what was sent. In
 * the threaded tests a helper thread writes blocks described by a shared struct while the test
 * thread reads, first the 4-byte size and then the chunks. Both sides must use the same sizes,
 * alignment and chunk size in the same order, because each computes its positions by itself. The
 * remaining tests run on one thread and check placement, growth and replay.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Core/Threads/StreamRingBuffer.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
    // Repeatable pseudo-random bytes: the same seed gives the same block. The top byte is taken
    // because the low bits of such a generator repeat after short periods, which could hide a
    // chunk landing at the wrong offset.
    std::vector<uint8_t> RingPattern(size_t n, uint32_t seed)
    {
        std::vector<uint8_t> bytes(n);
        uint32_t x = seed;
        for (uint8_t& b : bytes)
        {
            x = x * 1664525u + 1013904223u;
            b = uint8_t(x >> 24);
        }
        return bytes;
    }

    // Everything the writer thread needs. Fill it in before Run, as the fields other than the ring
    // have no synchronization.
    struct RingStream
    {
        StreamRingBuffer ring;
        std::vector<uint8_t> sent;
        uint32_t alignment = 4;
        int blocks = 1;
        bool endEarly = false;
    };

    // Thread body. Each block goes out in chunks of half the ring, so one chunk can be filled
    // while the other is read.
    void* WriteRingBlocks(void* data)
    {
        RingStream* s = static_cast<RingStream*>(data);
        for (int i = 0; i < s->blocks; ++i)
            s->ring.WriteChunked(s->sent.data(), uint32_t(s->sent.size()), s->alignment, s->ring.GetChunkSize());
        if (s->endEarly)
            s->ring.EndWrite();
        return nullptr;
    }
}

TEST(StreamRingBuffer, ChunkedBlockThreeTimesTheRingArrivesIntact)
{
    // The sizes cover whole multiples and remainders: 769 bytes through a ring of 256 make six
    // chunks of 128 and one single byte.
    struct Case { uint32_t ringSize; size_t bytes; uint32_t alignment; uint32_t spinCount; };
    const Case cases[] = {
        {4096, 3 * 4096, 4, StreamRingBuffer::kDefaultSpinCount},
        {4096, 3 * 4096 + 7, 16, StreamRingBuffer::kDefaultSpinCount},
        {256, 3 * 256 + 1, 4, 1},   // barely spins: both sides block over and over
        {1024, 3 * 1024, 64, 1},
    };
    for (const Case& c : cases)
    {
        RingStream s;
        s.ring.Create(StreamRingBuffer::kModeThreaded, c.ringSize);
        s.ring.SetSpinCount(c.spinCount);
        s.sent = RingPattern(c.bytes, c.ringSize);
        s.alignment = c.alignment;
        // Must match the reader's loop below: the stream is not ended here, so a reader expecting
        // a fourth block would wait for ever.
        s.blocks = 3;
        Thread writer;
        writer.Run(&WriteRingBlocks, &s);
        for (int block = 0; block < 3; ++block)
        {
            uint32_t size = s.ring.ReadValue<uint32_t>();
            ASSERT_EQ(size, c.bytes);
            std::vector<uint8_t> received(size);
            EXPECT_EQ(s.ring.ReadChunked(received.data(), size, c.alignment, s.ring.GetChunkSize()), size);
            EXPECT_EQ(received, s.sent) << "ring " << c.ringSize << " block " << block;
        }
        writer.WaitForExit();
    }
}

TEST(StreamRingBuffer, ReservationPastTheEndStartsNextLapAtOffsetZeroOnBothSides)
{
    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeThreaded, 64);
    uint8_t* base = static_cast<uint8_t*>(ring.GetBuffer());

    EXPECT_EQ(ring.ReserveWrite(40), base);
    ring.CommitWrite();
    EXPECT_EQ(ring.ReserveRead(40), base);
    // The read above had to be committed first. With one thread, a writer waiting for bytes 0 to
    // 39 to be released would never wake.
    ring.CommitRead();
    // 40 + 40 passes 64: both sides skip the rest of the lap.
    void* w = ring.ReserveWrite(40);
    EXPECT_EQ(w, base);
    static_cast<uint8_t*>(w)[0] = 0x5A;
    ring.CommitWrite();
    const void* r = ring.ReserveRead(40);
    EXPECT_EQ(r, base);
    EXPECT_EQ(static_cast<const uint8_t*>(r)[0], 0x5A);
    ring.CommitRead();
}

TEST(StreamRingBuffer, GrowableBufferGrowsByAtLeast8192)
{
    StreamRingBuffer ring;
    ring.Create(StreamRingBuffer::kModeGrowable, 64);
    ring.ReserveWrite(64);
    EXPECT_EQ(ring.GetBufferSize(), 64u);
    // The size is rounded up to 12, so the end is 76, past 64. The shortage is far below the
    // minimum growth, so that minimum applies.
    ring.ReserveWrite(10);   // 10 bytes past the end
    EXPECT_EQ(ring.GetBufferSize(), 64u + 8192u);
    // Fills the buffer exactly, so the next request lies wholly past the end and its 20000 bytes,
    // more than 8192, set the growth.
    ring.ReserveWrite(ring.GetBufferSize() - ring.GetDataSize());
    ring.ReserveWrite(20000);
    EXPECT_EQ(ring.GetBufferSize(), 64u + 8192u + 20000u);
    EXPECT_EQ(ring.GetDataSize(), ring.GetBufferSize());
}

TEST(StreamRingBuffer, RecordedBufferReplaysThroughRewoundView)
{
    StreamRingBuffer recorder;
    recorder.Create(StreamRingBuffer::kModeGrowable, 0);
    for (uint32_t i = 0; i < 5000; ++i)
        recorder.WriteValue<uint32_t>(i * 3);
    recorder.WriteValue<double>(2.5);
    std::vector<uint8_t> blob = RingPattern(100, 9);
    recorder.WriteChunked(blob.data(), 100, 16, 32);

    StreamRingBuffer view;
    // Take the pointer only after the last write, as growth can move the buffer. The recorder must
    // also outlive the view, which reads its memory.
    view.CreateFromBuffer(recorder.GetBuffer(), recorder.GetDataSize());
    for (int pass = 0; pass < 2; ++pass)
    {
        bool same = true;
        for (uint32_t i = 0; i < 5000; ++i)
            same &= view.ReadValue<uint32_t>() == i * 3;
        EXPECT_TRUE(same);
        EXPECT_EQ(view.ReadValue<double>(), 2.5);
        ASSERT_EQ(view.ReadValue<uint32_t>(), 100u);
        std::vector<uint8_t> back(100);
        EXPECT_EQ(view.ReadChunked(back.data(), 100, 16, 32), 100u);
        EXPECT_EQ(back, blob);
        EXPECT_EQ(view.ReserveRead(4), nullptr);   // past the recording
        view.RewindReadOnly();
    }
}

TEST(StreamRingBuffer, ReaderAtEndOfEndedStreamGetsWhatIsThere)
{
    // The writer sends ten chunks and ends the stream; the reader expects more.
    RingStream s;
    // The ring holds 64 bytes and the block has 320, so the writer cannot finish until the reader
    // has consumed most of it.
    s.ring.Create(StreamRingBuffer::kModeThreaded, 64);
    s.sent = RingPattern(10 * 32, 3);
    s.endEarly = true;
    Thread writer;
    writer.Run(&WriteRingBlocks, &s);
    ASSERT_EQ(s.ring.ReadValue<uint32_t>(), 320u);
    std::vector<uint8_t> received(1000);
    // Asks for 1000 bytes although the size just read was 320. The ten chunks of 32 arrive, and
    // the end of the stream stops the wait for an eleventh.
    EXPECT_EQ(s.ring.ReadChunked(received.data(), 1000, 4, 32), 320u);
    received.resize(320);
    EXPECT_EQ(received, s.sent);
    EXPECT_EQ(s.ring.ReserveRead(4), nullptr);
    writer.WaitForExit();
}

TEST(StreamRingBuffer, WaitNotificationsBracketEveryBlock)
{
    // Plain ints are enough: the reader's callback runs on the reading side, which is the test
    // thread.
    struct Counts { int blocking = 0; int woken = 0; } reader;
    RingStream s;
    s.ring.Create(StreamRingBuffer::kModeThreaded, 128);
    s.ring.SetSpinCount(1);
    s.ring.SetReaderNotification([](bool blocking, void* p) {
        Counts* c = static_cast<Counts*>(p);
        (blocking ? c->blocking : c->woken)++;
    }, &reader);
    s.sent = RingPattern(4000, 5);
    Thread writer;
    writer.Run(&WriteRingBlocks, &s);
    uint32_t size = s.ring.ReadValue<uint32_t>();
    std::vector<uint8_t> received(size);
    s.ring.ReadChunked(received.data(), size, 4, s.ring.GetChunkSize());
    writer.WaitForExit();
    EXPECT_EQ(received, s.sent);
    // Only the balance is checked, since scheduling decides how often the reader blocks.
    EXPECT_EQ(reader.blocking, reader.woken);
}
