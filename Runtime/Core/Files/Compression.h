#pragma once
// Block compressors and decompressors behind two small interfaces, made by
// factories from a compression type. LZ4 and the LZMA SDK do the work.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"

enum CompressionType : uint32_t
{
    kCompressionNone = 0,
    kCompressionLZMA = 1,
    kCompressionLZ4 = 2,
    kCompressionLZ4HC = 3,
    kCompressionCount = 4,
};

class ICompressor
{
public:
    virtual ~ICompressor() = default;
    virtual CompressionType GetCompressionType() const = 0;
    virtual uint32_t GetMaxCompressedSize(uint32_t sourceSize) const = 0;
    // dstSize: in the destination capacity, out the produced size.
    virtual bool CompressMemory(const void* src, size_t srcSize, void* dst, size_t& dstSize) = 0;
    virtual bool CreateStreamState(void*& state) = 0;
    virtual void DestroyStreamState(void* state) = 0;
    // srcSize/dstSize: in what is offered, out what was consumed/produced.
    virtual bool CompressStream(void* state, const void* src, size_t& srcSize, void* dst, size_t& dstSize, bool finish) = 0;
};

class IDecompressor
{
public:
    virtual ~IDecompressor() = default;
    virtual CompressionType GetCompressionType() const = 0;
    virtual bool DecompressMemory(const void* src, size_t& srcSize, void* dst, size_t& dstSize) = 0;
    static constexpr uint64_t kUnknownStreamSize = ~0ull;
    // outputSize: what the whole stream decodes to, when known; no history longer than that is kept.
    virtual bool CreateStreamState(void*& state, uint64_t outputSize = kUnknownStreamSize) = 0;
    virtual void DestroyStreamState(void* state) = 0;
    virtual bool DecompressStream(void* state, const void* src, size_t& srcSize, void* dst, size_t& dstSize, bool finish) = 0;
};

// None for types without an implementation. Destroy with DestroyCompressor /
// DestroyDecompressor and the label given here.
ICompressor* CreateCompressor(uint32_t type, MemoryLabel label);
IDecompressor* CreateDecompressor(uint32_t type, MemoryLabel label);
void DestroyCompressor(ICompressor* compressor, MemoryLabel label);
void DestroyDecompressor(IDecompressor* decompressor, MemoryLabel label);

// LZMA SDK encoder, used by tools and tests to make LZMA data in the stored
// layout (5 property bytes, raw stream, no size field).
bool LzmaCompressBuffer(const void* src, size_t srcSize, void* dst, size_t& dstSize, int level);
