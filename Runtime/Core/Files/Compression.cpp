/*
 * Puts LZ4 blocks and LZMA data behind the two interfaces, with the factories at the end choosing
 * the class. LZ4 handles whole blocks and its stream calls return false; LZMA can be decoded in
 * one call or piece by piece. For a stream, call CreateStreamState, then DecompressStream
 * repeatedly, advancing by the consumed and produced sizes, and finish with DestroyStreamState.
 * The codec objects hold no data: progress lives in the state that the caller keeps.
 */
#include "Runtime/Core/Files/Compression.h"

#include <lz4.h>
#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>

#include <cstring>
#include <new>

#include "Runtime/Core/Memory/Memory.h"

namespace
{
// LZ4 takes its sizes as int, so larger values are refused before the casts.
const size_t kLz4MaxSize = 0x7FFFFFFE;
const uint32_t kMaxLzmaDictionarySize = 256u << 20;
const uint32_t kMinLzmaDictionarySize = 1u << 12;   // the decoder never uses less

void* SzAllocFile(void*, size_t size)
{
    // A request for 0 bytes still gets an address, since the LZMA SDK takes null to mean out of
    // memory.
    return AllocateMemory(size ? size : 1, 16, kMemFile, kAllocateOptionMayFail, "", __LINE__);
}
void SzFreeFile(void*, void* address)
{
    if (address)
        FreeMemory(address, kMemFile);
}
ISzAlloc g_FileAlloc = {SzAllocFile, SzFreeFile};

// The decoder moves its pointers by the lengths even when they are 0, which is
// undefined for a null pointer: empty buffers are passed as this byte instead.
Byte g_EmptyBuffer[1];
inline Byte* OrEmpty(void* p) { return p ? static_cast<Byte*>(p) : g_EmptyBuffer; }
inline const Byte* OrEmpty(const void* p) { return p ? static_cast<const Byte*>(p) : g_EmptyBuffer; }

class Lz4Compressor final : public ICompressor
{
public:
    CompressionType GetCompressionType() const override { return kCompressionLZ4; }
    // The worst case, for data that does not compress: 65536 bytes give 65536 + 257 + 16 = 65809.
    // Above LZ4's input limit the result is 0, which stands for no valid size.
    uint32_t GetMaxCompressedSize(uint32_t n) const override
    {
        if (n > 0x7E000000u)
            return 0;
        return n + n / 255 + 16;
    }
    bool CompressMemory(const void* src, size_t srcSize, void* dst, size_t& dstSize) override
    {
        if (srcSize > kLz4MaxSize || dstSize > kLz4MaxSize)
            return false;
        int produced = LZ4_compress_default(static_cast<const char*>(src), static_cast<char*>(dst), int(srcSize), int(dstSize));
        dstSize = produced > 0 ? size_t(produced) : 0;
        return produced > 0;
    }
    bool CreateStreamState(void*&) override { return false; }
    void DestroyStreamState(void*) override {}
    bool CompressStream(void*, const void*, size_t&, void*, size_t&, bool) override { return false; }
};

class Lz4Decompressor final : public IDecompressor
{
public:
    CompressionType GetCompressionType() const override { return kCompressionLZ4; }
    bool DecompressMemory(const void* src, size_t& srcSize, void* dst, size_t& dstSize) override
    {
        if (srcSize > kLz4MaxSize || dstSize > kLz4MaxSize)
            return false;
        // srcSize must be the exact length of the block and is left as it is. Malformed data gives
        // a negative result; a block that decodes to nothing gives 0 and is treated as a failure
        // too.
        int produced = LZ4_decompress_safe(static_cast<const char*>(src), static_cast<char*>(dst), int(srcSize), int(dstSize));
        if (produced <= 0)
        {
            dstSize = 0;
            return false;
        }
        dstSize = size_t(produced);
        return true;
    }
    bool CreateStreamState(void*&, uint64_t) override { return false; }
    void DestroyStreamState(void*) override {}
    bool DecompressStream(void*, const void*, size_t&, void*, size_t&, bool) override { return false; }
};

struct LzmaStreamState
{
    CLzmaDec decoder;
    uint64_t outputSize;
    bool initialised;
};

class LzmaDecompressor final : public IDecompressor
{
public:
    CompressionType GetCompressionType() const override { return kCompressionLZMA; }

    // src holds the property bytes and then the raw stream. Decoding may stop when dst is full
    // although the stream goes on, but input that ends before that is an error. The sizes are
    // updated on success alone, and srcSize then includes the property bytes.
    bool DecompressMemory(const void* src, size_t& srcSize, void* dst, size_t& dstSize) override
    {
        if (srcSize < LZMA_PROPS_SIZE || !src)
            return false;
        const Byte* in = static_cast<const Byte*>(src);
        SizeT inLen = srcSize - LZMA_PROPS_SIZE;
        SizeT outLen = dstSize;
        ELzmaStatus status;
        SRes res = LzmaDecode(OrEmpty(dst), &outLen, in + LZMA_PROPS_SIZE, &inLen, in, LZMA_PROPS_SIZE,
                              LZMA_FINISH_ANY, &status, &g_FileAlloc);
        if (res != SZ_OK)
            return false;
        srcSize = inLen + LZMA_PROPS_SIZE;
        dstSize = outLen;
        return true;
    }

    // state must be null or come from an earlier call, in which case it is reused for a new
    // stream. The old decoder is freed before LzmaDec_Construct, which clears its buffer pointers
    // and would otherwise leak the memory.
    bool CreateStreamState(void*& state, uint64_t outputSize) override
    {
        LzmaStreamState* s = static_cast<LzmaStreamState*>(state);
        if (!s)
        {
            s = static_cast<LzmaStreamState*>(AllocateMemory(sizeof(LzmaStreamState), 16, kMemFile, kAllocateOptionMayFail, "", __LINE__));
            if (!s)
                return false;
        }
        else if (s->initialised)
            LzmaDec_Free(&s->decoder, &g_FileAlloc);
        s->initialised = false;
        s->outputSize = outputSize;
        LzmaDec_Construct(&s->decoder);
        state = s;
        return true;
    }

    void DestroyStreamState(void* state) override
    {
        LzmaStreamState* s = static_cast<LzmaStreamState*>(state);
        if (!s)
            return;
        if (s->initialised)
            LzmaDec_Free(&s->decoder, &g_FileAlloc);
        FreeMemory(s, kMemFile);
    }

    // The first call must offer all 5 property bytes together, and they count as consumed. On
    // failure the sizes stay as passed in although the decoder may have moved on, so the stream
    // cannot be resumed from there.
    bool DecompressStream(void* state, const void* src, size_t& srcSize, void* dst, size_t& dstSize, bool finish) override
    {
        LzmaStreamState* s = static_cast<LzmaStreamState*>(state);
        if (!s)
            return false;
        const Byte* in = OrEmpty(src);
        size_t consumed = 0;
        if (!s->initialised)
        {
            if (srcSize < LZMA_PROPS_SIZE || !src)
                return false;
            // The properties come from the data: refuse a dictionary no writer of ours uses
            // rather than allocating gigabytes for it.
            CLzmaProps props;
            if (LzmaProps_Decode(&props, in, LZMA_PROPS_SIZE) != SZ_OK || props.dicSize > kMaxLzmaDictionarySize)
                return false;
            // No match reaches further back than the stream's own output, so a dictionary the
            // size of that output decodes every valid stream.
            Byte bounded[LZMA_PROPS_SIZE];
            memcpy(bounded, in, LZMA_PROPS_SIZE);
            // Bytes 1 to 4 of the properties hold the dictionary size, lowest byte first. With an
            // 8 MiB dictionary and an output of 100000 bytes, size is 100000, stored as A0 86 01
            // 00; an output of 1000 bytes is raised to 4096. The unknown size is the largest
            // 64-bit value, so it never shrinks the dictionary.
            if (s->outputSize < props.dicSize)
            {
                const uint32_t size = uint32_t(s->outputSize < kMinLzmaDictionarySize ? kMinLzmaDictionarySize : s->outputSize);
                for (int i = 0; i < 4; ++i)
                    bounded[1 + i] = Byte(size >> (8 * i));
            }
            if (LzmaDec_Allocate(&s->decoder, bounded, LZMA_PROPS_SIZE, &g_FileAlloc) != SZ_OK)
                return false;
            LzmaDec_Init(&s->decoder);
            s->initialised = true;
            consumed = LZMA_PROPS_SIZE;
        }
        size_t produced = 0;
        Byte* out = OrEmpty(dst);
        while (produced < dstSize)
        {
            SizeT inLen = srcSize - consumed;
            SizeT outLen = dstSize - produced;
            ELzmaStatus status;
            // With finish set, the stream has to end where dst ends; without it the decoder may
            // stop in mid-stream and go on in the next call.
            SRes res = LzmaDec_DecodeToBuf(&s->decoder, out + produced, &outLen, in + consumed, &inLen,
                                           finish ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
            if (res != SZ_OK)
                return false;
            consumed += inLen;
            produced += outLen;
            if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
                break;
            // Without progress on either side the loop would never end.
            if (inLen == 0 && outLen == 0)
                break;
        }
        srcSize = consumed;
        dstSize = produced;
        return true;
    }
};
} // namespace

ICompressor* CreateCompressor(uint32_t type, MemoryLabel label)
{
    if (type == kCompressionLZ4)
        return ORVAN_NEW(Lz4Compressor, label)();
    return nullptr;
}

IDecompressor* CreateDecompressor(uint32_t type, MemoryLabel label)
{
    switch (type)
    {
        case kCompressionLZMA:
            return ORVAN_NEW(LzmaDecompressor, label)();
        case kCompressionLZ4:
        // LZ4HC differs in how it compresses, not in its block format, so the same decoder reads
        // it. That object reports kCompressionLZ4.
        case kCompressionLZ4HC:
            return ORVAN_NEW(Lz4Decompressor, label)();
        default:
            return nullptr;
    }
}

void DestroyCompressor(ICompressor* compressor, MemoryLabel label)
{
    ORVAN_DELETE(compressor, label);
}

void DestroyDecompressor(IDecompressor* decompressor, MemoryLabel label)
{
    ORVAN_DELETE(decompressor, label);
}

// dstSize covers the property bytes and the stream: a capacity of 1005 leaves 1000 for the stream,
// and a stream of 300 bytes returns 305.
bool LzmaCompressBuffer(const void* src, size_t srcSize, void* dst, size_t& dstSize, int level)
{
    if (dstSize < LZMA_PROPS_SIZE)
        return false;
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = level;
    // Without an end mark the data does not say where it stops, so the reader must know the
    // decoded size.
    props.writeEndMark = 0;
    SizeT propsSize = LZMA_PROPS_SIZE;
    SizeT outLen = dstSize - LZMA_PROPS_SIZE;
    Byte* out = static_cast<Byte*>(dst);
    SRes res = LzmaEncode(out + LZMA_PROPS_SIZE, &outLen, static_cast<const Byte*>(src), srcSize, &props, out, &propsSize,
                          0, nullptr, &g_FileAlloc, &g_FileAlloc);
    if (res != SZ_OK || propsSize != LZMA_PROPS_SIZE)
        return false;
    dstSize = outLen + LZMA_PROPS_SIZE;
    return true;
}
