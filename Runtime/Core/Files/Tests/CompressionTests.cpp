#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Files/Compression.h"
#include "Runtime/Core/Files/Tests/FilesTestUtil.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"

TEST(Compression, FactoriesMakeOnlyTheImplementedTypes)
{
    ICompressor* lz4 = CreateCompressor(kCompressionLZ4, kMemFile);
    ASSERT_NE(lz4, nullptr);
    EXPECT_EQ(lz4->GetCompressionType(), kCompressionLZ4);
    DestroyCompressor(lz4, kMemFile);
    for (uint32_t t : {0u, 1u, 3u, 4u})
        EXPECT_EQ(CreateCompressor(t, kMemFile), nullptr) << t;

    IDecompressor* hc = CreateDecompressor(kCompressionLZ4HC, kMemFile);
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(hc->GetCompressionType(), kCompressionLZ4);
    DestroyDecompressor(hc, kMemFile);
    IDecompressor* lzma = CreateDecompressor(kCompressionLZMA, kMemFile);
    ASSERT_NE(lzma, nullptr);
    EXPECT_EQ(lzma->GetCompressionType(), kCompressionLZMA);
    DestroyDecompressor(lzma, kMemFile);
    EXPECT_EQ(CreateDecompressor(kCompressionNone, kMemFile), nullptr);
    EXPECT_EQ(CreateDecompressor(5, kMemFile), nullptr);
}

TEST(Compression, Lz4MaxCompressedSizeFollowsTheLibraryBound)
{
    ICompressor* c = CreateCompressor(kCompressionLZ4, kMemFile);
    EXPECT_EQ(c->GetMaxCompressedSize(0), 16u);
    EXPECT_EQ(c->GetMaxCompressedSize(255), 272u);
    EXPECT_EQ(c->GetMaxCompressedSize(0x7E000000u), 0x7E000000u + 0x7E000000u / 255 + 16);
    EXPECT_EQ(c->GetMaxCompressedSize(0x7E000001u), 0u);
    DestroyCompressor(c, kMemFile);
}

TEST(Compression, Lz4RoundTripAndOversizeRefusal)
{
    ICompressor* c = CreateCompressor(kCompressionLZ4, kMemFile);
    IDecompressor* d = CreateDecompressor(kCompressionLZ4, kMemFile);
    std::vector<uint8_t> src = PatternBytes(100000);
    std::vector<uint8_t> packed(c->GetMaxCompressedSize(uint32_t(src.size())));
    size_t packedSize = packed.size();
    ASSERT_TRUE(c->CompressMemory(src.data(), src.size(), packed.data(), packedSize));
    EXPECT_LT(packedSize, src.size());

    std::vector<uint8_t> out(src.size());
    size_t inSize = packedSize, outSize = out.size();
    ASSERT_TRUE(d->DecompressMemory(packed.data(), inSize, out.data(), outSize));
    EXPECT_EQ(outSize, src.size());
    EXPECT_EQ(inSize, packedSize);
    EXPECT_EQ(out, src);

    // A destination one byte short is refused by the bounds-checked decoder.
    size_t shortSize = src.size() - 1;
    inSize = packedSize;
    EXPECT_FALSE(d->DecompressMemory(packed.data(), inSize, out.data(), shortSize));

    size_t untouched = 1234;
    EXPECT_FALSE(c->CompressMemory(src.data(), 0x7FFFFFFF, packed.data(), untouched));
    EXPECT_EQ(untouched, 1234u);
    size_t huge = 0x7FFFFFFF;
    EXPECT_FALSE(d->DecompressMemory(packed.data(), huge, out.data(), untouched));
    EXPECT_EQ(untouched, 1234u);

    void* state = nullptr;
    EXPECT_FALSE(c->CreateStreamState(state));
    EXPECT_FALSE(d->CreateStreamState(state));
    DestroyCompressor(c, kMemFile);
    DestroyDecompressor(d, kMemFile);
}

TEST(Compression, LzmaRefusesInputShorterThanItsProperties)
{
    IDecompressor* d = CreateDecompressor(kCompressionLZMA, kMemFile);
    uint8_t in[4] = {0x5d, 0, 0, 1};
    uint8_t out[16];
    size_t inSize = 4, outSize = sizeof(out);
    EXPECT_FALSE(d->DecompressMemory(in, inSize, out, outSize));
    void* state = nullptr;
    ASSERT_TRUE(d->CreateStreamState(state));
    inSize = 4;
    outSize = sizeof(out);
    EXPECT_FALSE(d->DecompressStream(state, in, inSize, out, outSize, false));
    d->DestroyStreamState(state);
    DestroyDecompressor(d, kMemFile);
}

TEST(Compression, LzmaStreamCountsThePropertyBytesOnlyOnce)
{
    std::vector<uint8_t> src = PatternBytes(300000, 7);
    std::vector<uint8_t> packed(src.size() + 1024);
    size_t packedSize = packed.size();
    ASSERT_TRUE(LzmaCompressBuffer(src.data(), src.size(), packed.data(), packedSize, 5));

    IDecompressor* d = CreateDecompressor(kCompressionLZMA, kMemFile);
    // Whole.
    std::vector<uint8_t> whole(src.size());
    size_t inSize = packedSize, outSize = whole.size();
    ASSERT_TRUE(d->DecompressMemory(packed.data(), inSize, whole.data(), outSize));
    EXPECT_EQ(outSize, src.size());
    EXPECT_EQ(whole, src);

    // Streamed in uneven pieces.
    void* state = nullptr;
    ASSERT_TRUE(d->CreateStreamState(state));
    std::vector<uint8_t> out;
    size_t consumed = 0;
    bool first = true;
    while (out.size() < src.size())
    {
        size_t piece = std::min<size_t>(packedSize - consumed, 1000);
        uint8_t buf[4096];
        size_t in = piece, produced = sizeof(buf);
        bool end = consumed + piece == packedSize;
        ASSERT_TRUE(d->DecompressStream(state, packed.data() + consumed, in, buf, produced, end));
        if (first)
        {
            EXPECT_GE(in, 5u);
        }
        first = false;
        consumed += in;
        out.insert(out.end(), buf, buf + produced);
        if (in == 0 && produced == 0)
            break;
    }
    EXPECT_EQ(out, src);
    // Re-creating the state on an initialised one restarts the stream.
    ASSERT_TRUE(d->CreateStreamState(state));
    d->DestroyStreamState(state);
    d->DestroyStreamState(nullptr);
    DestroyDecompressor(d, kMemFile);
}

TEST(Compression, LzmaTakesEmptyBuffersAsNullPointers)
{
    std::vector<uint8_t> src = PatternBytes(1000, 5);
    std::vector<uint8_t> packed(src.size() + 1024);
    size_t packedSize = packed.size();
    ASSERT_TRUE(LzmaCompressBuffer(src.data(), src.size(), packed.data(), packedSize, 5));
    IDecompressor* d = CreateDecompressor(kCompressionLZMA, kMemFile);
    // Whole, into no room at all.
    size_t in = packedSize, produced = 0;
    EXPECT_TRUE(d->DecompressMemory(packed.data(), in, nullptr, produced));
    EXPECT_EQ(produced, 0u);
    // A stream that has taken the properties, then is asked with no input at all.
    void* state = nullptr;
    ASSERT_TRUE(d->CreateStreamState(state));
    uint8_t out[64];
    in = 5;
    produced = sizeof(out);
    ASSERT_TRUE(d->DecompressStream(state, packed.data(), in, out, produced, false));
    EXPECT_EQ(in, 5u);
    for (bool finish : {false, true})
    {
        in = 0;
        produced = sizeof(out);
        d->DecompressStream(state, nullptr, in, out, produced, finish);
        EXPECT_EQ(in, 0u);
        EXPECT_EQ(produced, 0u);
    }
    d->DestroyStreamState(state);
    // Before the properties, no input is refused.
    state = nullptr;
    ASSERT_TRUE(d->CreateStreamState(state));
    in = 0;
    produced = sizeof(out);
    EXPECT_FALSE(d->DecompressStream(state, nullptr, in, out, produced, true));
    d->DestroyStreamState(state);
    DestroyDecompressor(d, kMemFile);
}

TEST(Compression, LzmaStreamRefusesAHugeDictionaryFromTheData)
{
    // Properties: lc/lp/pb byte, then a dictionary of 0xEF000000 bytes.
    const uint8_t props[] = {0x5d, 0x00, 0x00, 0x00, 0xEF, 0x00, 0x00};
    IDecompressor* d = CreateDecompressor(kCompressionLZMA, kMemFile);
    void* state = nullptr;
    ASSERT_TRUE(d->CreateStreamState(state));
    uint8_t out[64];
    size_t in = sizeof(props), produced = sizeof(out);
    EXPECT_FALSE(d->DecompressStream(state, props, in, out, produced, false));
    d->DestroyStreamState(state);
    DestroyDecompressor(d, kMemFile);
}

TEST(Compression, LzmaStreamOfAKnownSizeKeepsNoLongerHistoryThanItsOutput)
{
    // Far matches: the same 100000 bytes three times, so the decoder needs 200000 bytes of history.
    std::vector<uint8_t> block = PatternBytes(100000, 9);
    std::vector<uint8_t> src;
    for (int i = 0; i < 3; ++i)
        src.insert(src.end(), block.begin(), block.end());
    std::vector<uint8_t> packed(src.size() + 4096);
    size_t packedSize = packed.size();
    ASSERT_TRUE(LzmaCompressBuffer(src.data(), src.size(), packed.data(), packedSize, 5));
    // Properties that ask for a 149 MB dictionary, as a damaged block may.
    const uint32_t asked = 0x08E00000;
    for (int i = 0; i < 4; ++i)
        packed[1 + i] = uint8_t(asked >> (8 * i));

    IDecompressor* d = CreateDecompressor(kCompressionLZMA, kMemFile);
    BaseAllocator* files = GetMemoryManager().GetAllocator(kMemFile);
    ASSERT_NE(files, nullptr);
    for (size_t total : {src.size(), size_t(700)})
    {
        const size_t before = files->GetAllocatedMemorySize();
        void* state = nullptr;
        ASSERT_TRUE(d->CreateStreamState(state, total));
        std::vector<uint8_t> out(total);
        size_t in = packedSize, produced = total;
        ASSERT_TRUE(d->DecompressStream(state, packed.data(), in, out.data(), produced, total == src.size())) << total;
        EXPECT_LT(files->GetAllocatedMemorySize() - before, total + (1u << 20)) << total;
        EXPECT_EQ(produced, total);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), src.begin())) << total;
        d->DestroyStreamState(state);
    }
    DestroyDecompressor(d, kMemFile);
}
