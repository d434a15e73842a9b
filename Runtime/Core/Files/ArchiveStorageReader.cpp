/*
 * Opens an archive in one of several header layouts, reduces it to a list of blocks and a list of
 * named nodes, and serves reads at uncompressed offsets. Initialize picks the layout from the
 * signature; BuildOffsets then turns the block sizes into running totals that Read searches.
 * Stored blocks are copied from the file, compressed ones are decoded into cache slots, whole or
 * window by window. Nested locks are taken in the order file, cache, decompressor, and no decoding
 * runs under the cache lock. In the web layout the directory is inside the compressed data, so it
 * is parsed from bytes that Read has produced.
 */
#include "Runtime/Core/Files/ArchiveStorageReader.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "Runtime/Core/Files/FilesInternal.h"
#include "Runtime/Core/Files/MemoryFile.h"
#include "Runtime/Core/Memory/Memory.h"

using namespace files_detail;

namespace
{
// Uncompressed bytes decoded per step of a streamed block, and also the most compressed bytes
// fetched at a time; 0x20000 is 131072. DecodeNextWindow gives both slot buffers at least this
// size.
const uint32_t kWindowSize = 0x20000;

// Sequential big-endian reads from a file or from memory. Every string is
// capped; a read past the available bytes fails.
} // namespace

// Decodes big-endian fields on top of ReadBytes, so the same parsers work on a file and on a
// decompressed buffer. A failed field read leaves its output unassigned, so callers must stop at
// the first false.
class ArchiveByteSource
{
public:
    virtual ~ArchiveByteSource() = default;
    virtual bool ReadBytes(void* dst, size_t n) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual void SetPosition(uint64_t p) = 0;
    // Bytes known to exist from the current position (an upper bound for counts).
    virtual uint64_t GetRemaining() const = 0;

    bool U16(uint16_t& v)
    {
        uint8_t b[2];
        if (!ReadBytes(b, 2))
            return false;
        v = uint16_t((b[0] << 8) | b[1]);
        return true;
    }
    bool U32(uint32_t& v)
    {
        uint8_t b[4];
        if (!ReadBytes(b, 4))
            return false;
        v = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
        return true;
    }
    bool U64(uint64_t& v)
    {
        uint32_t hi, lo;
        if (!U32(hi) || !U32(lo))
            return false;
        v = (uint64_t(hi) << 32) | lo;
        return true;
    }
    // 0 ok, 1 short read, -1 longer than the cap.
    int String(std::string& s, size_t maxLength)
    {
        s.clear();
        for (;;)
        {
            char c;
            if (!ReadBytes(&c, 1))
                return 1;
            if (c == 0)
                return 0;
            // The terminator is tested before the cap, so a string of exactly maxLength characters
            // passes; with a cap of 16, the seventeenth character returns -1.
            if (s.size() >= maxLength)
                return -1;
            s.push_back(c);
        }
    }
    bool Skip(uint64_t n)
    {
        // Testing against the remaining bytes first keeps the new position from passing the end or
        // wrapping.
        if (n > GetRemaining())
            return false;
        SetPosition(GetPosition() + n);
        return true;
    }
};

namespace
{
// Reads at absolute file positions through ReadAt and keeps a position of its own. It borrows the
// accessor, which must outlive it, and takes the file length once at construction.
class FileByteSource final : public ArchiveByteSource
{
public:
    FileByteSource(FileAccessor& a, uint64_t position) : m_Accessor(a), m_Position(position), m_Length(a.GetFileLength()) {}
    bool ReadBytes(void* dst, size_t n) override
    {
        if (n == 0)
            return true;
        // Small reads go through a look-ahead buffer. The position comes from the
        // file: compared by differences, never by sums that could wrap.
        if (n <= sizeof(m_Buffer))
        {
            if (m_Position < m_BufferStart || m_Position - m_BufferStart > m_BufferLength ||
                n > m_BufferLength - (m_Position - m_BufferStart))
            {
                // A refill starts at the wanted position and may come back short near the end of
                // the file. The bytes that did arrive are kept and the position does not move, so
                // with 3 bytes left a U32 fails but a U16 after it still succeeds.
                uint64_t got = 0;
                if (!m_Accessor.ReadAt(m_Position, sizeof(m_Buffer), m_Buffer, &got))
                    got = 0;
                m_BufferStart = m_Position;
                m_BufferLength = got;
                if (got < n)
                    return false;
            }
            std::memcpy(dst, m_Buffer + (m_Position - m_BufferStart), n);
            m_Position += n;
            return true;
        }
        uint64_t got = 0;
        if (!m_Accessor.ReadAt(m_Position, n, dst, &got) || got != n)
            return false;
        m_Position += n;
        return true;
    }
    uint64_t GetPosition() const override { return m_Position; }
    void SetPosition(uint64_t p) override { m_Position = p; }
    uint64_t GetRemaining() const override { return m_Length > m_Position ? m_Length - m_Position : 0; }

private:
    FileAccessor& m_Accessor;
    uint64_t m_Position;
    uint64_t m_Length;
    uint8_t m_Buffer[512];
    uint64_t m_BufferStart = 0;
    uint64_t m_BufferLength = 0;
};

// Reads from a buffer it does not own. SetPosition clamps to the size, which keeps m_Position <=
// m_Size; the unsigned subtractions in ReadBytes and GetRemaining would wrap without that.
class MemoryByteSource final : public ArchiveByteSource
{
public:
    MemoryByteSource(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool ReadBytes(void* dst, size_t n) override
    {
        if (n > m_Size - m_Position)
            return false;
        std::memcpy(dst, m_Data + m_Position, n);
        m_Position += n;
        return true;
    }
    uint64_t GetPosition() const override { return m_Position; }
    void SetPosition(uint64_t p) override { m_Position = p > m_Size ? m_Size : size_t(p); }
    uint64_t GetRemaining() const override { return m_Size - m_Position; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

// A name with no extension counts as a serialized file, and a dot in a folder name is not an
// extension: "a.b/level0" has its last dot before the slash and returns true. "data.assets" and
// "data." also return true, "data.bin" does not.
bool HasSerializedFileExtension(const std::string& path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return true;
    std::string ext = path.substr(dot + 1);
    return ext.empty() || ext == "assets" || ext == "sharedAssets";
}

// Asks for at least one byte, so a null result means that the allocation failed and not that the
// size was zero.
inline uint8_t* AllocateBuffer(size_t size)
{
    return static_cast<uint8_t*>(AllocateMemory(size ? size : 1, 16, kMemFile, kAllocateOptionMayFail, "", __LINE__));
}
} // namespace

// One decode buffer, used in two ways. A whole block fills it from position 0 and can then be
// shared by several readers. A streamed block shows one window of its output, and moving on
// overwrites the previous window, so a single reader keeps the slot for its whole read. useCount
// keeps the slot from being given to another block; busy marks a slot whose contents may be
// changing.
struct ArchiveStorageReader::CachedBlock
{
    // -1 marks a slot that holds no block, either because it is new or because its decode failed.
    int32_t blockIndex = -1;
    // Position within the uncompressed block of the first byte in decoded; the valid bytes run
    // from here up to windowStart + decodedLength.
    uint32_t windowStart = 0;
    uint8_t* decoded = nullptr;
    uint32_t decodedCapacity = 0;
    uint32_t decodedLength = 0;
    std::atomic<int> useCount{0};
    std::atomic<int> busy{0};
    int lastUse = 0;
    void* streamState = nullptr;
    uint32_t streamType = 0;
    uint8_t* input = nullptr;
    uint32_t inputCapacity = 0;
    // inputLength bytes are in the input buffer and inputConsumed of them are used up.
    // compressedFetched counts from the start of the block, so it is also the offset of the next
    // fetch.
    uint32_t inputLength = 0;
    uint32_t inputConsumed = 0;
    uint32_t compressedFetched = 0;

    // The acquire here pairs with the release in ClearBusy, so the thread that takes the flag also
    // sees the slot contents written before it was cleared.
    bool TakeBusy()
    {
        int expected = 0;
        return busy.compare_exchange_strong(expected, 1, std::memory_order_acquire);
    }
    void ClearBusy() { busy.store(0, std::memory_order_release); }
    // Growing throws the old contents away, so this may be called only when the decoded bytes are
    // no longer needed. The buffer is not shrunk, and a failed allocation leaves a capacity of 0,
    // so the next call tries again.
    bool EnsureDecoded(uint32_t size)
    {
        if (decodedCapacity >= size && decoded)
            return true;
        if (decoded)
            FreeMemory(decoded, kMemFile);
        decoded = AllocateBuffer(size);
        decodedCapacity = decoded ? size : 0;
        return decoded != nullptr;
    }
    bool EnsureInput(uint32_t size)
    {
        if (inputCapacity >= size && input)
            return true;
        if (input)
            FreeMemory(input, kMemFile);
        input = AllocateBuffer(size);
        inputCapacity = input ? size : 0;
        return input != nullptr;
    }
};

ArchiveStorageReader::ArchiveStorageReader() : ThreadSharedObject(kMemFile) {}

ArchiveStorageReader::~ArchiveStorageReader()
{
    if (m_DirectoryAccumulation)
        m_DirectoryAccumulation->Release();
    // The cache goes before the decompressors: ending a slot's stream needs the decompressor for
    // its type, and GetDecompressor would create a new one if the old one were already gone.
    FreeCache();
    for (IDecompressor*& d : m_Decompressors)
    {
        DestroyDecompressor(d, kMemFile);
        d = nullptr;
    }
    if (m_Accessor.IsOpened())
        m_Accessor.Close();
}

IDecompressor* ArchiveStorageReader::GetDecompressor(uint32_t type)
{
    if (type >= 5)
        return nullptr;
    // A decompressor is created on first use and then shared by the slots, while the progress of a
    // stream lives in its slot's streamState. The lock keeps two threads from creating the same
    // type twice.
    MutexLock lock(m_DecompressorMutex);
    if (!m_Decompressors[type])
        m_Decompressors[type] = CreateDecompressor(type, kMemFile);
    return m_Decompressors[type];
}

// Opens are counted, and only the first one touches the file. A failed open sets the count back to
// 0, so a later call tries again and no CloseArchiveFile is owed for it.
bool ArchiveStorageReader::OpenArchiveFile()
{
    MutexLock lock(m_FileMutex);
    if (m_OpenCount++ > 0)
        return true;
    if (!m_Accessor.Open(m_Entry, kFileOpenRead))
    {
        m_Accessor.Close();
        m_OpenCount = 0;
        LogFileError("Unable to open archive file: %s", m_Entry.path);
        return false;
    }
    return true;
}

void ArchiveStorageReader::CloseArchiveFile()
{
    MutexLock lock(m_FileMutex);
    if (m_OpenCount <= 0)
        return;
    if (--m_OpenCount == 0)
    {
        m_Accessor.Close();
        FreeCache();
    }
}

// Frees the slots without looking at useCount or busy, so no read may be running, whether this is
// reached from the destructor or from the last CloseArchiveFile.
void ArchiveStorageReader::FreeCache()
{
    MutexLock lock(m_CacheMutex);
    for (CachedBlock* slot : m_Cache)
    {
        EndStream(slot);
        if (slot->decoded)
            FreeMemory(slot->decoded, kMemFile);
        if (slot->input)
            FreeMemory(slot->input, kMemFile);
        ORVAN_DELETE(slot, kMemFile);
    }
    m_Cache.clear();
}

int ArchiveStorageReader::Initialize(const char* path, uint64_t archiveOffset)
{
    FileEntry entry(path);
    return Initialize(entry, archiveOffset);
}

// On success the file stays open with one count held, which a CloseArchiveFile call gives back;
// when the header is rejected the count is given back here. A file that can't be opened is
// reported as kInitNotArchive.
int ArchiveStorageReader::Initialize(const FileEntry& entry, uint64_t archiveOffset)
{
    m_Entry = entry;
    if (!OpenArchiveFile())
        return kInitNotArchive;

    int result;
    {
        FileByteSource src(m_Accessor, archiveOffset);
        std::string signature;
        int s = src.String(signature, kArchiveMaxSignatureLength);
        if (s != 0)
            result = s > 0 ? kInitReadFailure : kInitNotArchive;
        else if (signature == kArchiveSignatureFS)
        {
            m_Header.signature = signature;
            result = ReadHeaderFS(src, archiveOffset);
        }
        else if (signature == kArchiveSignatureWeb || signature == kArchiveSignatureRaw)
        {
            m_Header.signature = signature;
            result = ReadHeaderWebRaw(src, signature == kArchiveSignatureRaw, archiveOffset);
        }
        else if (signature == kArchiveSignatureArchive)
        {
            // This signature covers two layouts, told apart by the version. The version is read
            // ahead and the position put back, because both header readers begin with a field of
            // their own at that place.
            uint64_t after = src.GetPosition();
            uint32_t version;
            if (!src.U32(version))
                result = kInitReadFailure;
            else if (version == 6)
            {
                // The current layout under the old signature.
                src.SetPosition(after);
                m_Header.signature = kArchiveSignatureFS;
                result = ReadHeaderFS(src, archiveOffset);
            }
            else
            {
                src.SetPosition(after);
                m_Header.signature = signature;
                result = ReadHeaderArchive(src, archiveOffset);
            }
        }
        else
            result = kInitNotArchive;
    }

    if (result == kInitSuccess)
    {
        // The .lzma header is 5 property bytes followed by an 8-byte size, and RawRead leaves
        // those 8 bytes out of what it returns. The compressed size is cut to match. This must
        // come before BuildOffsets, so that the compressed totals agree with what RawRead can
        // deliver.
        if (m_Header.signature == kArchiveSignatureWeb && !m_Blocks.empty() && m_Blocks[0].compressedSize > 8)
        {
            m_Blocks[0].compressedSize -= 8;
            m_LzmaSkip = true;
        }
        BuildOffsets();
        // A directory that still has to come out of the compressed data is checked later, in
        // FeedDirectory.
        if (IsDirectoryComplete() && !ValidateNodes())
            result = kInitNotArchive;
    }
    if (result != kInitSuccess)
    {
        if (result == kInitNotArchive)
            LogFileError("Unable to read header from archive file: %s", m_Entry.path);
        CloseArchiveFile();
        return result;
    }
    m_FilePosition = m_DataStart;
    return kInitSuccess;
}

// Finds how many leading bytes hold the header and the blocks info, working only on locals and the
// output arguments. With the blocks info at the end that is the whole archive: offset 940 plus 60
// bytes of info gives 1000. If the info can't be located, the call still succeeds and bytesNeeded
// stays 0.
int ArchiveStorageReader::PeekHeader(const FileEntry& entry, ArchiveStorageHeader& h, uint64_t& bytesNeeded)
{
    bytesNeeded = 0;
    FileAccessor accessor;
    if (!accessor.Open(entry, kFileOpenRead))
        return kInitReadFailure;
    FileByteSource src(accessor, 0);
    int s = src.String(h.signature, kArchiveMaxSignatureLength);
    if (s != 0)
        return s > 0 ? kInitReadFailure : kInitNotArchive;
    bool web = h.signature == kArchiveSignatureWeb, raw = h.signature == kArchiveSignatureRaw;
    if (h.signature == kArchiveSignatureArchive)
    {
        uint32_t version;
        if (!src.U32(version))
            return kInitReadFailure;
        if (version != 6)
            return kInitNotArchive;
        // Steps back over the version so that the shared code below reads it into the header.
        src.SetPosition(src.GetPosition() - 4);
        h.signature = kArchiveSignatureFS;
    }
    else if (!web && !raw && h.signature != kArchiveSignatureFS)
        return kInitNotArchive;
    if (!src.U32(h.version))
        return kInitReadFailure;
    if ((s = src.String(h.versionFamily, 64)) != 0 || (s = src.String(h.engineVersion, 64)) != 0)
        return s > 0 ? kInitReadFailure : kInitNotArchive;
    if (web || raw)
    {
        uint32_t skipped, headerSize;
        if ((h.version >= 4 && !src.Skip(20)) || !src.U32(skipped) || !src.U32(headerSize))
            return kInitReadFailure;
        h.compressedBlocksInfoSize = h.uncompressedBlocksInfoSize = headerSize;
        h.flags = 0;
        bytesNeeded = headerSize;
        return kInitSuccess;
    }
    if (h.version > kArchiveMaxVersion)
        return kInitNotArchive;
    if (!src.U64(h.fileSize) || !src.U32(h.compressedBlocksInfoSize) || !src.U32(h.uncompressedBlocksInfoSize) || !src.U32(h.flags))
        return kInitReadFailure;
    if (h.compressedBlocksInfoSize > h.uncompressedBlocksInfoSize)
        return kInitNotArchive;
    uint64_t offset;
    if (GetBlocksInfoOffset(h, offset))
        bytesNeeded = offset + h.compressedBlocksInfoSize;
    return kInitSuccess;
}

int ArchiveStorageReader::ReadHeaderFS(ArchiveByteSource& src, uint64_t archiveOffset)
{
    ArchiveStorageHeader& h = m_Header;
    int s;
    if (!src.U32(h.version))
        return kInitReadFailure;
    if (h.version > kArchiveMaxVersion)
        return kInitNotArchive;
    if ((s = src.String(h.versionFamily, 64)) != 0 || (s = src.String(h.engineVersion, 64)) != 0)
        return s > 0 ? kInitReadFailure : kInitNotArchive;
    if (!src.U64(h.fileSize) || !src.U32(h.compressedBlocksInfoSize) || !src.U32(h.uncompressedBlocksInfoSize) || !src.U32(h.flags))
        return kInitReadFailure;
    if (h.compressedBlocksInfoSize > h.uncompressedBlocksInfoSize)
        return kInitNotArchive;
    // Both sizes are limited before a buffer is allocated for them. The compressed size can't
    // exceed the uncompressed one at this point, so one cap covers both.
    if (h.uncompressedBlocksInfoSize > kArchiveMaxBlocksInfoSize || h.uncompressedBlocksInfoSize < kBlocksInfoFixedSize)
        return kInitNotArchive;

    uint64_t infoOffset;
    if (!GetBlocksInfoOffset(h, infoOffset))
        return kInitNotArchive;
    uint64_t infoPosition = archiveOffset + infoOffset;
    uint64_t fileLength = m_Accessor.GetFileLength();
    if (infoPosition > fileLength || fileLength - infoPosition < h.compressedBlocksInfoSize)
        return kInitReadFailure;

    uint32_t type = h.flags & kArchiveCompressionTypeMask;
    IDecompressor* decompressor = nullptr;
    if (type != kCompressionNone && !(decompressor = GetDecompressor(type)))
        return kInitNotArchive;

    uint8_t* stored = AllocateBuffer(h.compressedBlocksInfoSize);
    if (!stored)
        return kInitReadFailure;
    uint64_t got = 0;
    if (!m_Accessor.ReadAt(infoPosition, h.compressedBlocksInfoSize, stored, &got) || got != h.compressedBlocksInfoSize)
    {
        FreeMemory(stored, kMemFile);
        return kInitReadFailure;
    }
    uint8_t* info = stored;
    size_t infoSize = h.compressedBlocksInfoSize;
    // Without compression, info is the stored buffer itself; otherwise stored is freed here and
    // info is a new buffer that must be filled to exactly the stated size. Either way one buffer
    // is left to free after parsing, as ReadBlocksInfo copies what it keeps into the members.
    if (decompressor)
    {
        info = AllocateBuffer(h.uncompressedBlocksInfoSize);
        size_t srcSize = h.compressedBlocksInfoSize;
        size_t dstSize = h.uncompressedBlocksInfoSize;
        bool ok = info && decompressor->DecompressMemory(stored, srcSize, info, dstSize) && dstSize == h.uncompressedBlocksInfoSize;
        FreeMemory(stored, kMemFile);
        if (!ok)
        {
            if (info)
                FreeMemory(info, kMemFile);
            return kInitReadFailure;
        }
        infoSize = dstSize;
    }
    MemoryByteSource mem(info, infoSize);
    int result = ReadBlocksInfo(mem, (h.flags & kArchiveDirectoryInBlocksInfo) != 0);
    FreeMemory(info, kMemFile);
    if (result != kInitSuccess)
        return result;

    // The blocks must fit the archive the header describes.
    uint64_t data = GetDataOffset(h);
    uint64_t stored64 = 0;
    for (const StorageBlock& b : m_Blocks)
        stored64 += b.compressedSize;
    if (h.fileSize != 0)
    {
        // The data must stop at the blocks info if that comes last, else at the end of the
        // archive. With a fileSize of 1000, 60 bytes of info at the end and data starting at 46,
        // the blocks may take up to 940 - 46 = 894 bytes. A fileSize of 0 skips this check.
        uint64_t end = h.flags & kArchiveBlocksInfoAtEnd ? h.fileSize - h.compressedBlocksInfoSize : h.fileSize;
        if (data > end || stored64 > end - data)
            return kInitNotArchive;
    }
    m_DataStart = archiveOffset + data;
    return kInitSuccess;
}

int ArchiveStorageReader::ReadBlocksInfo(ArchiveByteSource& src, bool withDirectory)
{
    uint32_t count;
    if (!src.ReadBytes(m_Hash, 16) || !src.U32(count))
        return kInitReadFailure;
    // The count must fit the bytes at hand before the list is resized: with 500 bytes left, more
    // than 50 records fail without an allocation. The node count below is tested the same way.
    if (uint64_t(count) * kStorageBlockRecordSize > src.GetRemaining())
        return kInitNotArchive;
    m_Blocks.resize(count);
    for (StorageBlock& b : m_Blocks)
    {
        if (!src.U32(b.uncompressedSize) || !src.U32(b.compressedSize) || !src.U16(b.flags))
            return kInitReadFailure;
        // Only whole compressed blocks are capped, because they are decoded with buffers of the
        // full block size. Streamed ones need one window at a time, and stored ones are read
        // straight into the caller's buffer.
        bool whole = (b.flags & kStorageBlockCompressionTypeMask) != kCompressionNone && !(b.flags & kStorageBlockStreamed);
        if (whole && (b.uncompressedSize > kArchiveMaxWholeBlockSize || b.compressedSize > kArchiveMaxWholeBlockSize))
            return kInitNotArchive;
    }
    m_Nodes.clear();
    if (withDirectory)
    {
        uint32_t nodeCount;
        if (!src.U32(nodeCount))
            return kInitReadFailure;
        if (uint64_t(nodeCount) * kDirectoryNodeFixedSize > src.GetRemaining())
            return kInitNotArchive;
        m_Nodes.resize(nodeCount);
        for (StorageNode& n : m_Nodes)
        {
            if (!src.U64(n.offset) || !src.U64(n.size) || !src.U32(n.flags))
                return kInitReadFailure;
            int s = src.String(n.path, kArchiveMaxStringLength);
            if (s != 0)
                return s > 0 ? kInitReadFailure : kInitNotArchive;
        }
    }
    // Set even when the blocks info carries no directory; the node list is then empty and Read has
    // nothing to collect.
    m_DirectoryComplete.store(true, std::memory_order_release);
    return kInitSuccess;
}

// Describes the data as a single streamed block, LZMA for web and stored for raw. Of the 8-byte
// level entries only the last is used, as the compressed and uncompressed size of that block. For
// web the directory stays incomplete here and is filled in by later reads.
int ArchiveStorageReader::ReadHeaderWebRaw(ArchiveByteSource& src, bool raw, uint64_t archiveOffset)
{
    ArchiveStorageHeader& h = m_Header;
    int s;
    if (!src.U32(h.version))
        return kInitReadFailure;
    if ((s = src.String(h.versionFamily, 64)) != 0 || (s = src.String(h.engineVersion, 64)) != 0)
        return s > 0 ? kInitReadFailure : kInitNotArchive;
    uint32_t skipped, headerSize, levelLimit, levelCount;
    if (h.version >= 4 && !src.Skip(20))
        return kInitReadFailure;
    if (!src.U32(skipped) || !src.U32(headerSize) || !src.U32(levelLimit) || !src.U32(levelCount))
        return kInitReadFailure;
    if (levelLimit > levelCount)
        return kInitReadFailure;
    if (levelCount == 0 || uint64_t(levelCount) * 8 > src.GetRemaining())
        return kInitReadFailure;
    if (!src.Skip(uint64_t(levelCount - 1) * 8))
        return kInitReadFailure;
    StorageBlock block;
    if (!src.U32(block.compressedSize) || !src.U32(block.uncompressedSize))
        return kInitReadFailure;
    uint32_t fileSize = 0;
    if (h.version >= 2 && !src.U32(fileSize))
        return kInitReadFailure;
    if (h.version >= 3 && !src.U32(skipped))
        return kInitReadFailure;
    h.fileSize = fileSize;
    h.compressedBlocksInfoSize = h.uncompressedBlocksInfoSize = headerSize;
    h.flags = 0;
    block.flags = uint16_t(uint32_t(raw ? kCompressionNone : kCompressionLZMA) | uint32_t(kStorageBlockStreamed));
    m_Blocks.assign(1, block);
    m_Nodes.clear();
    m_DataStart = archiveOffset + headerSize;

    if (raw)
    {
        // The directory sits at the start of the stored stream.
        FileByteSource dir(m_Accessor, headerSize);
        // The total size must be known before the directory is parsed, since ParseLegacyDirectory
        // limits its count by it. Initialize builds the tables once more afterwards.
        BuildOffsets();
        if (!ParseLegacyDirectory(dir))
            return kInitReadFailure;
        m_DirectoryComplete.store(true, std::memory_order_release);
    }
    return kInitSuccess;
}

bool ArchiveStorageReader::ParseLegacyDirectory(ArchiveByteSource& src)
{
    uint32_t count;
    if (!src.U32(count))
        return false;
    // Each node takes at least 9 bytes, which must be there already.
    if (uint64_t(count) * 9 > GetUncompressedSize() || uint64_t(count) * 9 > src.GetRemaining())
        return false;
    // The nodes go into a local list that is swapped in only after the last one was read, so a
    // failed parse leaves m_Nodes unchanged and FeedDirectory can try again with more bytes. This
    // layout stores no flags, so they are derived from the name.
    std::vector<StorageNode> nodes(count);
    for (StorageNode& n : nodes)
    {
        uint32_t offset, size;
        if (src.String(n.path, kArchiveMaxStringLength) != 0 || !src.U32(offset) || !src.U32(size))
            return false;
        n.offset = offset;
        n.size = size;
        n.flags = HasSerializedFileExtension(n.path) ? uint32_t(kArchiveNodeSerializedFile) : 0u;
    }
    m_Nodes.swap(nodes);
    return true;
}

int ArchiveStorageReader::ReadHeaderArchive(ArchiveByteSource& src, uint64_t archiveOffset)
{
    ArchiveStorageHeader& h = m_Header;
    // The header is reached through a stored position, and a second jump of distance bytes from
    // there leads to the data offset and the directory.
    uint64_t headerPosition;
    if (!src.U64(headerPosition))
        return kInitReadFailure;
    src.SetPosition(headerPosition);
    int s;
    if (!src.U32(h.version))
        return kInitReadFailure;
    if (h.version != 5)
        return kInitNotArchive;
    if ((s = src.String(h.versionFamily, 64)) != 0 || (s = src.String(h.engineVersion, 64)) != 0)
        return s > 0 ? kInitReadFailure : kInitNotArchive;
    uint32_t distance, dataOffset;
    if (!src.Skip(16 + 8) || !src.U32(distance))
        return kInitReadFailure;
    src.SetPosition(headerPosition + distance);
    if (!src.U32(dataOffset))
        return kInitReadFailure;
    h.compressedBlocksInfoSize = h.uncompressedBlocksInfoSize = dataOffset;
    h.flags = kArchiveDirectoryInBlocksInfo;

    uint32_t nodeCount;
    if (!src.U32(nodeCount))
        return kInitReadFailure;
    if (uint64_t(nodeCount) * kDirectoryNodeFixedSize > src.GetRemaining())
        return kInitReadFailure;
    m_Nodes.resize(nodeCount);
    for (StorageNode& n : m_Nodes)
    {
        if (!src.U64(n.offset) || !src.U64(n.size) || !src.U32(n.flags))
            return kInitReadFailure;
        if ((s = src.String(n.path, kArchiveMaxStringLength)) != 0)
            return s > 0 ? kInitReadFailure : kInitNotArchive;
    }
    uint32_t blockCount;
    if (!src.U32(blockCount))
        return kInitReadFailure;
    m_Blocks.clear();
    if (blockCount > 0)
    {
        // Both tables hold one entry more than there are blocks, and neighbouring entries are
        // subtracted to get sizes: ends of 0, 100 and 250 give blocks of 100 and 150 bytes. An
        // entry takes 8 bytes in the first table and 16 in the second.
        uint64_t n = uint64_t(blockCount) + 1;
        if (n * 8 + n * 16 > src.GetRemaining())
            return kInitReadFailure;
        std::vector<uint64_t> ends(n);
        for (uint64_t& e : ends)
            if (!src.U64(e))
                return kInitReadFailure;
        std::vector<uint64_t> offsets(n);
        std::vector<uint32_t> types(n), streamed(n);
        for (uint64_t i = 0; i < n; ++i)
            if (!src.U64(offsets[i]) || !src.U32(types[i]) || !src.U32(streamed[i]))
                return kInitReadFailure;
        m_Blocks.resize(blockCount);
        for (uint32_t i = 0; i < blockCount; ++i)
        {
            // Entries that run backwards would wrap when subtracted, and a difference above 32
            // bits would be cut off in the size fields of StorageBlock.
            if (ends[i + 1] < ends[i] || offsets[i + 1] < offsets[i] || ends[i + 1] - ends[i] > 0xFFFFFFFFu ||
                offsets[i + 1] - offsets[i] > 0xFFFFFFFFu)
                return kInitReadFailure;
            StorageBlock& b = m_Blocks[i];
            b.uncompressedSize = uint32_t(ends[i + 1] - ends[i]);
            b.compressedSize = uint32_t(offsets[i + 1] - offsets[i]);
            b.flags = uint16_t((types[i] & kStorageBlockCompressionTypeMask) | ((streamed[i] & 1) ? kStorageBlockStreamed : 0));
            bool whole = (b.flags & kStorageBlockCompressionTypeMask) != kCompressionNone && !(b.flags & kStorageBlockStreamed);
            if (whole && (b.uncompressedSize > kArchiveMaxWholeBlockSize || b.compressedSize > kArchiveMaxWholeBlockSize))
                return kInitReadFailure;
        }
    }
    m_DataStart = archiveOffset + dataOffset;
    m_DirectoryComplete.store(true, std::memory_order_release);
    return kInitSuccess;
}

// Entry i is the sum of the sizes before block i, and the extra last entry is the total: sizes 100
// and 50 give 0, 100, 150. m_LargestCompressedBlock starts at the window size and leaves out
// streamed blocks, because those that are compressed are fetched in pieces no larger than that.
void ArchiveStorageReader::BuildOffsets()
{
    m_UncompressedOffsets.assign(m_Blocks.size() + 1, 0);
    m_CompressedOffsets.assign(m_Blocks.size() + 1, 0);
    m_LargestCompressedBlock = 0x20000;
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        m_UncompressedOffsets[i + 1] = m_UncompressedOffsets[i] + m_Blocks[i].uncompressedSize;
        m_CompressedOffsets[i + 1] = m_CompressedOffsets[i] + m_Blocks[i].compressedSize;
        if (!(m_Blocks[i].flags & kStorageBlockStreamed) && m_Blocks[i].compressedSize > m_LargestCompressedBlock)
            m_LargestCompressedBlock = m_Blocks[i].compressedSize;
    }
}

// The size is compared with the space left after the offset, so a sum that would wrap can't pass.
// An empty node at the very end of the data is accepted.
bool ArchiveStorageReader::ValidateNodes() const
{
    uint64_t total = GetUncompressedSize();
    for (const StorageNode& n : m_Nodes)
        if (n.offset > total || n.size > total - n.offset)
            return false;
    return true;
}

bool ArchiveStorageReader::HasStreamedCompressedBlocks() const
{
    for (const StorageBlock& b : m_Blocks)
        if ((b.flags & kStorageBlockCompressionTypeMask) != kCompressionNone && (b.flags & kStorageBlockStreamed))
            return true;
    return false;
}

// Gives the file position where the block holding this offset begins, because a single byte has no
// position of its own inside compressed data. Stored and streamed blocks return false.
bool ArchiveStorageReader::GetWholeBlockFilePosition(uint64_t uncompressedOffset, uint64_t& filePosition) const
{
    if (m_Blocks.empty() || uncompressedOffset >= GetUncompressedSize())
        return false;
    const size_t block =
        size_t(std::upper_bound(m_UncompressedOffsets.begin(), m_UncompressedOffsets.end(), uncompressedOffset) - m_UncompressedOffsets.begin()) - 1;
    const uint16_t flags = m_Blocks[block].flags;
    if ((flags & kStorageBlockCompressionTypeMask) == kCompressionNone || (flags & kStorageBlockStreamed))
        return false;
    filePosition = m_DataStart + m_CompressedOffsets[block];
    return true;
}

// The position counts from the start of the block data. A short read is a success with a smaller
// count, which lets the callers tell bytes that are not there from a read error.
bool ArchiveStorageReader::RawRead(uint64_t position, uint64_t count, void* destination, uint64_t* bytesRead)
{
    MutexLock lock(m_FileMutex);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    uint64_t total = 0;
    // With m_LzmaSkip, positions from 5 on lie 8 bytes further along in the file. A read of 10
    // bytes at position 3 takes 2 from there and the other 8 from position 13. If the first part
    // comes up short, count becomes 0, as the second part would otherwise follow a gap.
    if (m_LzmaSkip && position < 5)
    {
        uint64_t n = std::min<uint64_t>(count, 5 - position);
        uint64_t got = 0;
        if (!m_Accessor.ReadAt(m_DataStart + position, n, dst, &got))
            return false;
        total += got;
        position += got;
        count -= got;
        dst += got;
        if (got < n)
            count = 0;
    }
    if (count > 0)
    {
        uint64_t skip = m_LzmaSkip ? 8 : 0;
        uint64_t got = 0;
        if (!m_Accessor.ReadAt(m_DataStart + position + skip, count, dst, &got))
            return false;
        total += got;
    }
    m_FilePosition += total;
    *bytesRead = total;
    return true;
}

// May succeed with fewer bytes than asked for, at the end of the data or when a block can't
// deliver all of its bytes; bytesRead tells how many. An error in a later block returns false with
// bytesRead at 0, even though earlier blocks were already copied to the buffer.
bool ArchiveStorageReader::Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (m_Blocks.empty())
        return false;
    if (size == 0)
        return true;
    uint64_t total = GetUncompressedSize();
    if (offset >= total)
        return false;
    // Finds the last block that starts at or before the offset, which passes over empty blocks:
    // sizes 100, 0 and 50 give 0, 100, 100, 150, so offset 100 selects block 2. The test against
    // the total above keeps the result a valid index.
    size_t block = size_t(std::upper_bound(m_UncompressedOffsets.begin(), m_UncompressedOffsets.end(), offset) - m_UncompressedOffsets.begin()) - 1;
    uint8_t* dst = static_cast<uint8_t*>(buffer);
    uint64_t gathered = 0;
    uint64_t position = offset - m_UncompressedOffsets[block];
    while (gathered < size && block < m_Blocks.size())
    {
        uint64_t left = m_Blocks[block].uncompressedSize - position;
        uint64_t want = std::min(size - gathered, left);
        int64_t got = want ? ReadFromBlock(uint32_t(block), position, want, dst + gathered) : 0;
        if (got < 0)
            return false;
        gathered += uint64_t(got);
        if (got == 0 && want != 0)
            break;
        // Going on to the next block after a short one would leave a gap in the output. An empty
        // block has want 0 and is simply passed over.
        if (uint64_t(got) < want)
            break;
        ++block;
        position = 0;
    }
    if (gathered > 0 && !IsDirectoryComplete())
        FeedDirectory(offset, buffer, gathered);
    if (bytesRead)
        *bytesRead = gathered;
    return true;
}

// Collects the start of the uncompressed data until the directory parses. A first read from offset
// 0 is tried in place without a copy; if that fails, its bytes begin the buffer. The nodes are
// filled in before the flag is stored with release order, so other threads must see
// IsDirectoryComplete return true before they use them.
void ArchiveStorageReader::FeedDirectory(uint64_t offset, const void* data, uint64_t size)
{
    MutexLock lock(m_DirectoryMutex);
    if (IsDirectoryComplete())
        return;
    if (offset == 0 && !m_DirectoryAccumulation)
    {
        MemoryByteSource src(static_cast<const uint8_t*>(data), size_t(size));
        if (ParseLegacyDirectory(src) && ValidateNodes())
        {
            m_DirectoryComplete.store(true, std::memory_order_release);
            return;
        }
        // A directory that parsed but failed ValidateNodes has already been swapped in, so it is
        // removed again.
        m_Nodes.clear();
    }
    if (!m_DirectoryAccumulation)
        m_DirectoryAccumulation = ORVAN_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 8192);
    uint64_t length = m_DirectoryAccumulation->GetSize();
    // The buffer must run from 0 without gaps, so a read that starts beyond its end is ignored, as
    // is one that adds nothing new. Of an overlapping read only the tail is kept: with 4096 bytes
    // held, offset 4000 and size 200 skip 96 bytes and append 104.
    if (offset > length || offset + size <= length)
        return;
    uint64_t skip = length - offset;
    m_DirectoryAccumulation->Write(length, size - skip, static_cast<const uint8_t*>(data) + skip);
    void* buffer = nullptr;
    bool parsed = false;
    if (m_DirectoryAccumulation->LockBuffer(buffer) && buffer)
    {
        MemoryByteSource src(static_cast<const uint8_t*>(buffer), size_t(m_DirectoryAccumulation->GetSize()));
        parsed = ParseLegacyDirectory(src) && ValidateNodes();
    }
    m_DirectoryAccumulation->UnlockBuffer(buffer);
    if (parsed)
    {
        m_DirectoryComplete.store(true, std::memory_order_release);
        m_DirectoryAccumulation->Release();
        m_DirectoryAccumulation = nullptr;
    }
    else
        m_Nodes.clear();
}

// Returns the number of bytes copied, which may be less than count or 0, or -1 on failure. The
// slot from FindCachedBlock or AcquireCachedBlock is held until ReleaseCachedBlock, so its bytes
// stay in place during the copy.
int64_t ArchiveStorageReader::ReadFromBlock(uint32_t blockIndex, uint64_t position, uint64_t count, uint8_t* destination)
{
    const StorageBlock& block = m_Blocks[blockIndex];
    uint32_t type = block.flags & kStorageBlockCompressionTypeMask;
    if (type == kCompressionNone)
    {
        uint64_t got = 0;
        if (!RawRead(m_CompressedOffsets[blockIndex] + position, count, destination, &got))
            return -1;
        return int64_t(got);
    }
    bool streamed = (block.flags & kStorageBlockStreamed) != 0;
    CachedBlock* slot = FindCachedBlock(blockIndex, position);
    if (!slot)
    {
        int result = 0;
        slot = AcquireCachedBlock(blockIndex, result);
        // A block whose bytes have not all arrived yet yields nothing for now.
        if (!slot)
            return result == 1 ? 0 : -1;
    }
    uint64_t copied = 0;
    bool failed = false;
    while (copied < count)
    {
        uint64_t p = position + copied;
        uint64_t windowEnd = uint64_t(slot->windowStart) + slot->decodedLength;
        if (p >= slot->windowStart && p < windowEnd)
        {
            uint64_t n = std::min(count - copied, windowEnd - p);
            std::memcpy(destination + copied, slot->decoded + (p - slot->windowStart), size_t(n));
            copied += n;
            continue;
        }
        // A whole block has nothing outside its window, and a stream can't be decoded backwards.
        // Otherwise windows are decoded and dropped until one covers p, so starting deep inside a
        // streamed block costs the decoding of all the output before it.
        if (!streamed || p < slot->windowStart)
            break;
        int r = DecodeNextWindow(slot);
        if (r < 0)
        {
            failed = true;
            break;
        }
        // The input ran dry. The part decoded before that is still used if it reaches beyond p.
        if (r == 1 && uint64_t(slot->windowStart) + slot->decodedLength <= p)
            break;
        // An empty window means the block has ended, and without this test the loop would not
        // stop.
        if (slot->decodedLength == 0)
            break;
    }
    ReleaseCachedBlock(slot, streamed);
    return failed ? -1 : int64_t(copied);
}

ArchiveStorageReader::CachedBlock* ArchiveStorageReader::FindCachedBlock(uint32_t blockIndex, uint64_t position)
{
    bool streamed = (m_Blocks[blockIndex].flags & kStorageBlockStreamed) != 0;
    MutexLock lock(m_CacheMutex);
    for (CachedBlock* slot : m_Cache)
    {
        if (slot->blockIndex != int32_t(blockIndex))
            continue;
        if (!streamed)
        {
            // Another thread may still be decoding it: wait for its busy flag.
            slot->useCount.fetch_add(1);
            // useCount is raised before the lock is given up, so the slot can't be assigned to
            // another block during the wait. The wait must happen outside the lock, because a
            // decoding thread needs the lock to record a failure.
            m_CacheMutex.Unlock();
            while (slot->busy.load(std::memory_order_acquire) != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            m_CacheMutex.Lock();
            // The other thread's decode failed, so the caller is sent on to decode the block
            // itself.
            if (slot->blockIndex == -1)
            {
                slot->useCount.fetch_sub(1);
                return nullptr;
            }
            slot->lastUse = ++m_UseStamp;
            return slot;
        }
        if (!slot->TakeBusy())
            continue;
        // A position equal to the window's end also matches, because the next window begins there;
        // this lets sequential reads continue a stream. With no matching slot, the block is
        // decoded again from its start. On a match busy stays set until ReleaseCachedBlock.
        if (slot->windowStart <= position && position <= uint64_t(slot->windowStart) + slot->decodedLength)
        {
            slot->useCount.fetch_add(1);
            slot->lastUse = ++m_UseStamp;
            return slot;
        }
        slot->ClearBusy();
    }
    return nullptr;
}

// Takes the idle slot that was used longest ago, or makes a new one if none is idle, so the cache
// grows with the number of slots in use at once. The busy flag is taken on each candidate during
// the search and given back on those not chosen. A null return leaves the decoder's code in
// result, where 1 means that bytes are missing and a negative value is a failure.
ArchiveStorageReader::CachedBlock* ArchiveStorageReader::AcquireCachedBlock(uint32_t blockIndex, int& result)
{
    bool streamed = (m_Blocks[blockIndex].flags & kStorageBlockStreamed) != 0;
    CachedBlock* chosen = nullptr;
    {
        MutexLock lock(m_CacheMutex);
        std::vector<CachedBlock*> taken;
        for (CachedBlock* slot : m_Cache)
        {
            if (slot->useCount.load() != 0 || !slot->TakeBusy())
                continue;
            taken.push_back(slot);
            if (!chosen || slot->lastUse < chosen->lastUse)
                chosen = slot;
        }
        for (CachedBlock* slot : taken)
            if (slot != chosen)
                slot->ClearBusy();
        if (!chosen)
        {
            chosen = ORVAN_NEW(CachedBlock, kMemFile)();
            chosen->busy.store(1);
            chosen->lastUse = ++m_UseStamp;
            m_Cache.push_back(chosen);
        }
        // The block is assigned while the cache lock is held, so another thread that wants the
        // same whole block finds this slot and waits for it. Decoding then runs without the lock,
        // with busy and useCount guarding the slot.
        ResetSlot(chosen, int32_t(blockIndex));
        chosen->useCount.store(1);
    }
    result = streamed ? DecodeNextWindow(chosen) : DecodeWhole(chosen);
    if (!streamed && result == 0)
    {
        chosen->ClearBusy();
        return chosen;
    }
    // A streamed slot is returned with busy still set, and also when the input ran out, since a
    // partly filled window can be used.
    if (streamed && result >= 0)
        return chosen;
    MutexLock lock(m_CacheMutex);
    // The index is cleared before busy drops, so a thread waiting in FindCachedBlock sees -1 and
    // does not read the failed contents.
    chosen->blockIndex = -1;
    chosen->useCount.fetch_sub(1);
    chosen->ClearBusy();
    return nullptr;
}

// For a whole block busy was cleared right after decoding and other readers may still share the
// slot, so only the count drops here.
void ArchiveStorageReader::ReleaseCachedBlock(CachedBlock* slot, bool streamed)
{
    slot->useCount.fetch_sub(1);
    if (streamed)
        slot->ClearBusy();
}

void ArchiveStorageReader::EndStream(CachedBlock* slot)
{
    if (!slot->streamState)
        return;
    if (IDecompressor* d = GetDecompressor(slot->streamType))
        d->DestroyStreamState(slot->streamState);
    slot->streamState = nullptr;
}

void ArchiveStorageReader::ResetSlot(CachedBlock* slot, int32_t blockIndex)
{
    const StorageBlock& b = m_Blocks[size_t(blockIndex)];
    uint32_t type = b.flags & kStorageBlockCompressionTypeMask;
    bool streamed = (b.flags & kStorageBlockStreamed) != 0;
    // An unsuitable state must be ended while streamType still names the decompressor it belongs
    // to. A state of the same type is kept and handed to CreateStreamState below.
    if (slot->streamState && (!streamed || slot->streamType != type))
        EndStream(slot);
    slot->blockIndex = blockIndex;
    slot->windowStart = 0;
    slot->decodedLength = 0;
    if (streamed && type != kCompressionNone)
    {
        if (IDecompressor* d = GetDecompressor(type))
        {
            // If no state can be made the pointer stays null, and DecodeNextWindow turns that into
            // a failure.
            if (!d->CreateStreamState(slot->streamState, b.uncompressedSize))
                slot->streamState = nullptr;
            slot->streamType = type;
        }
    }
    slot->inputLength = 0;
    slot->inputConsumed = 0;
    slot->compressedFetched = 0;
    slot->lastUse = ++m_UseStamp;
}

// Returns 0 when the block is decoded, 1 when not all of its compressed bytes could be read, and a
// negative value on failure. decodedLength is set only on success, so an unfinished decode offers
// no bytes.
int ArchiveStorageReader::DecodeWhole(CachedBlock* slot)
{
    const StorageBlock& b = m_Blocks[size_t(slot->blockIndex)];
    uint32_t type = b.flags & kStorageBlockCompressionTypeMask;
    IDecompressor* d = GetDecompressor(type);
    if (!d)
        return -1;
    if (!slot->EnsureDecoded(b.uncompressedSize))
        return -1;
    uint64_t base = m_CompressedOffsets[size_t(slot->blockIndex)];
    uint64_t got = 0;
    // Equal sizes are taken to mean that the data was stored as it is although the type names a
    // compressor, so it is read straight into the output buffer.
    if (b.compressedSize == b.uncompressedSize)
    {
        if (!RawRead(base, b.compressedSize, slot->decoded, &got))
            return -2;
        if (got != b.compressedSize)
            return 1;
    }
    else
    {
        if (!slot->EnsureInput(b.compressedSize))
            return -1;
        if (!RawRead(base, b.compressedSize, slot->input, &got))
            return -2;
        if (got != b.compressedSize)
            return 1;
        size_t srcSize = b.compressedSize;
        size_t dstSize = b.uncompressedSize;
        if (!d->DecompressMemory(slot->input, srcSize, slot->decoded, dstSize) || dstSize != b.uncompressedSize)
            return -1;
    }
    slot->windowStart = 0;
    slot->decodedLength = b.uncompressedSize;
    return 0;
}

// Replaces the window with the one after it; a 300000-byte block gives windows of 131072, 131072
// and 37856 bytes. Returns 0 for a full window or at the end of the block, 1 when the input ran
// out, and a negative value on failure. After a 1 the window may be partly filled, and the next
// call goes on right behind those bytes.
int ArchiveStorageReader::DecodeNextWindow(CachedBlock* slot)
{
    const StorageBlock& b = m_Blocks[size_t(slot->blockIndex)];
    uint32_t type = b.flags & kStorageBlockCompressionTypeMask;
    IDecompressor* d = GetDecompressor(type);
    if (!d || !slot->streamState)
        return -1;
    slot->windowStart += slot->decodedLength;
    slot->decodedLength = 0;
    uint32_t window = std::min<uint32_t>(b.uncompressedSize - slot->windowStart, kWindowSize);
    if (window == 0)
        return 0;
    if (!slot->EnsureDecoded(kWindowSize) || !slot->EnsureInput(kWindowSize))
        return -1;
    uint64_t base = m_CompressedOffsets[size_t(slot->blockIndex)];
    while (slot->decodedLength < window)
    {
        // New input is fetched only when the last piece is used up, since one piece may serve
        // several windows. compressedFetched grows by what really arrived, so after a short read
        // the next fetch continues at the right byte.
        if (slot->inputConsumed >= slot->inputLength && slot->compressedFetched < b.compressedSize)
        {
            uint32_t n = std::min<uint32_t>(b.compressedSize - slot->compressedFetched, kWindowSize);
            uint64_t got = 0;
            if (!RawRead(base + slot->compressedFetched, n, slot->input, &got))
                return -2;
            slot->inputLength = uint32_t(got);
            slot->inputConsumed = 0;
            slot->compressedFetched += uint32_t(got);
        }
        uint32_t unconsumed = slot->inputLength - slot->inputConsumed;
        // True once all compressed bytes are fetched and this window is the last of the block. The
        // decompressor is then called even with no input left, so that it can give out what it
        // still holds.
        bool end = slot->compressedFetched == b.compressedSize &&
                   uint64_t(slot->windowStart) + window == b.uncompressedSize;
        if (unconsumed == 0 && !end)
            return 1;
        size_t srcSize = unconsumed;
        size_t dstSize = window - slot->decodedLength;
        if (!d->DecompressStream(slot->streamState, slot->input + slot->inputConsumed, srcSize,
                                 slot->decoded + slot->decodedLength, dstSize, end))
            return -1;
        // With nothing consumed and nothing produced, another pass would change nothing, so the
        // loop gives up here.
        if (srcSize == 0 && dstSize == 0)
            return 1;
        slot->inputConsumed += uint32_t(srcSize);
        slot->decodedLength += uint32_t(dstSize);
    }
    return 0;
}

// Consumes bytes from the accessor's current position, one at a time, up to the terminator. A
// signature of exactly 16 characters still fits, because the text array has one more place for the
// closing zero. A short read or a longer string returns false.
bool IsArchiveFileSignature(FileAccessor& accessor)
{
    char text[kArchiveMaxSignatureLength + 1];
    size_t n = 0;
    for (;;)
    {
        char c;
        uint64_t got = 0;
        if (!accessor.Read(1, &c, &got) || got != 1)
            return false;
        if (c == 0)
            break;
        if (n >= kArchiveMaxSignatureLength)
            return false;
        text[n++] = c;
    }
    text[n] = 0;
    return IsArchiveSignature(text);
}
