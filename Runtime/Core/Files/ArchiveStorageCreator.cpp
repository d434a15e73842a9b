/*
 * Writes an archive from uncompressed bytes. The calls go Open, BeginBlock, AddData, AddNode and
 * Finish: data is compressed and written as it comes, each piece leaves a StorageBlock record, and
 * nodes name ranges of the uncompressed data. Finish then adds the blocks info and directory, and
 * the header last, because only then are its sizes known. Normally the info follows the data in
 * one working file. In temporary file mode the data goes to a ".tmp" file first, so that the info
 * can be placed ahead of it.
 */
#include "Runtime/Core/Files/ArchiveStorageCreator.h"

#include <algorithm>

#include "Runtime/Core/Files/Compression.h"
#include "Runtime/Core/Files/FilesInternal.h"
#include "Runtime/Core/Utilities/CRC32.h"

using namespace files_detail;

namespace
{
const char kBeginBlockMessage[] = "BeginBlock must be called before adding any data to the archive '%s'!";
const char kReserveMessage[] = "Unable to reserve header in the archive file: '%s'";
const uint32_t kStreamOutputSize = 131072;
const uint64_t kTempCopyPiece = 32768;
} // namespace

ArchiveStorageCreator::ArchiveStorageCreator() = default;

ArchiveStorageCreator::~ArchiveStorageCreator()
{
    DestroyCompressor();
}

// Does nothing without a compressor. The stream state goes first, since only the compressor that
// made it can destroy it.
void ArchiveStorageCreator::DestroyCompressor()
{
    if (!m_Compressor)
        return;
    if (m_StreamState)
        m_Compressor->DestroyStreamState(m_StreamState);
    m_StreamState = nullptr;
    ::DestroyCompressor(m_Compressor, kMemFile);
    m_Compressor = nullptr;
}

// Treats a short write as a failure. An empty write succeeds without touching the file, so callers
// may pass the data pointer of an empty vector.
bool ArchiveStorageCreator::WriteAll(FileAccessor& file, const void* data, uint64_t size)
{
    if (size == 0)
        return true;
    uint64_t written = 0;
    return file.Write(size, data, &written) && written == size;
}

// Resets the records, counters and header, so one creator can write several archives in turn. A
// compressor from before is kept, and BeginBlockImpl decides whether it still fits.
bool ArchiveStorageCreator::Open(const char* path, bool temporaryFileMode)
{
    m_Path = path ? path : "";
    m_TemporaryFileMode = temporaryFileMode;
    m_NodeNames.clear();
    m_Blocks.clear();
    m_Nodes.clear();
    std::fill(m_Hash, m_Hash + 16, 0);
    m_UncompressedBytes = m_DataSize = m_HeaderAndInfoSize = 0;
    m_Header = ArchiveStorageHeader();
    if (temporaryFileMode)
        m_Header.flags &= ~uint32_t(kArchiveBlocksInfoAtEnd);
    else
        m_Header.flags |= kArchiveBlocksInfoAtEnd;
    m_Crc = temporaryFileMode ? CRC32Begin() : 0;
    m_BlockOpen = false;
    m_Input.clear();

    std::string writePath = temporaryFileMode ? m_Path + ".tmp" : GetWorkingPath();
    if (!m_Output.OpenPath(writePath.c_str(), kFileOpenWrite))
    {
        LogFileError("Unable to open archive file for writing: '%s'", temporaryFileMode ? writePath.c_str() : m_Path.c_str());
        return false;
    }
    if (!temporaryFileMode)
    {
        // Makes room for the header and moves behind it, so the data starts right after the
        // reserved bytes. The temporary file gets no such gap, because it holds nothing but block
        // data.
        if (!m_Output.SetFileLength(GetHeaderSize(m_Header)) || !m_Output.Seek(0, kFileOriginEnd))
        {
            LogFileError(kReserveMessage, m_Path.c_str());
            return false;
        }
    }
    return true;
}

// Giving a chunk size selects separate chunks, each compressed on its own; the overload without
// one makes a single continuous stream.
bool ArchiveStorageCreator::BeginBlock(uint32_t type, uint32_t level, uint32_t chunkSize)
{
    return BeginBlockImpl(false, type, level, chunkSize);
}

bool ArchiveStorageCreator::BeginBlock(uint32_t type, uint32_t level)
{
    return BeginBlockImpl(true, type, level, 0);
}

bool ArchiveStorageCreator::BeginBlockImpl(bool streamed, uint32_t type, uint32_t level, uint32_t chunkSize)
{
    // An open block is closed first, so callers can go from one block to the next without ending
    // it themselves.
    if (m_BlockOpen && !EndBlock())
        return false;
    // A compressor of the same type is reused. A new stream still needs a fresh state, so the old
    // one is destroyed even when the type stays the same.
    if (m_Compressor && (m_Compressor->GetCompressionType() != type || streamed))
    {
        if (m_StreamState)
        {
            m_Compressor->DestroyStreamState(m_StreamState);
            m_StreamState = nullptr;
        }
        if (m_Compressor->GetCompressionType() != type)
            DestroyCompressor();
    }
    m_ChunkSize = chunkSize;
    m_Level = level;
    if (type != kCompressionNone && !m_Compressor)
    {
        m_Compressor = CreateCompressor(type, kMemFile);
        if (!m_Compressor)
            return false;
    }
    if (streamed && m_Compressor && !m_Compressor->CreateStreamState(m_StreamState))
        return false;
    // A chunk size of 0 would make the loop in AddData take 0 bytes each round and never end.
    if (!streamed && chunkSize == 0)
        return false;
    m_Streamed = streamed;
    m_Current = StorageBlock();
    m_Current.flags = uint16_t((type & kStorageBlockCompressionTypeMask) | (streamed ? kStorageBlockStreamed : 0));
    m_BlockOpen = true;
    return true;
}

bool ArchiveStorageCreator::AddData(const void* bytes, uint64_t count)
{
    if (!m_BlockOpen)
    {
        LogFileError(kBeginBlockMessage, m_Path.c_str());
        return false;
    }
    const uint8_t* src = static_cast<const uint8_t*>(bytes);
    if (m_Streamed)
    {
        // The streamed path empties m_Input on success, so leftover bytes here mean that an
        // earlier write failed, and going on would lose them.
        if (!m_Input.empty())
        {
            LogFileError("Compression buffer must not be used for the streamed block!");
            return false;
        }
        m_Input.assign(src, src + count);
        return WriteStream(false);
    }
    uint64_t taken = 0;
    while (taken < count)
    {
        // Fills the current chunk first. With a chunk size of 100, 30 bytes waiting and 250 new
        // ones, it takes 70, 100 and 80; two chunks are written and 80 bytes wait for the next
        // call or EndBlock.
        uint64_t n = std::min<uint64_t>(count - taken, m_ChunkSize - m_Input.size());
        m_Input.insert(m_Input.end(), src + taken, src + taken + n);
        taken += n;
        if (m_Input.size() == m_ChunkSize && !WriteChunk())
            return false;
    }
    return true;
}

bool ArchiveStorageCreator::WriteChunk()
{
    if (m_Input.empty())
        return true;
    // The checksum covers the uncompressed bytes, so it does not depend on the compression type or
    // level.
    if (m_TemporaryFileMode)
        m_Crc = CRC32Update(m_Crc, m_Input.data(), m_Input.size());
    const void* out = m_Input.data();
    uint64_t outSize = m_Input.size();
    uint16_t type = m_Current.flags & kStorageBlockCompressionTypeMask;
    if (m_Compressor)
    {
        m_OutputBuffer.resize(m_Compressor->GetMaxCompressedSize(uint32_t(m_Input.size())));
        // Goes in as the room available and comes back as the size produced.
        size_t produced = m_OutputBuffer.size();
        if (!m_OutputBuffer.empty() && m_Compressor->CompressMemory(m_Input.data(), m_Input.size(), m_OutputBuffer.data(), produced) &&
            produced < m_Input.size())
        {
            out = m_OutputBuffer.data();
            outSize = produced;
        }
        else
            type = kCompressionNone;
    }
    if (!WriteAll(m_Output, out, outSize))
    {
        LogFileError("Failed to write compressed chunk to the archive '%s'!", m_Path.c_str());
        return false;
    }
    m_UncompressedBytes += m_Input.size();
    m_DataSize += outSize;
    StorageBlock record;
    record.uncompressedSize = uint32_t(m_Input.size());
    record.compressedSize = uint32_t(outSize);
    // The record gets the type really used for this chunk, while m_Current keeps the requested
    // one, so the next chunk is tried with compression again.
    record.flags = uint16_t((m_Current.flags & ~kStorageBlockCompressionTypeMask) | type);
    m_Blocks.push_back(record);
    uint16_t flags = m_Current.flags;
    m_Current = StorageBlock();
    m_Current.flags = flags;
    m_Input.clear();
    return true;
}

// Compresses what is in m_Input and, if final, flushes the compressor. Sizes add up in m_Current
// over all calls, so a whole stream ends as one block record however many AddData calls fed it.
bool ArchiveStorageCreator::WriteStream(bool final)
{
    if (m_TemporaryFileMode && !m_Input.empty())
        m_Crc = CRC32Update(m_Crc, m_Input.data(), m_Input.size());
    uint64_t written = 0;
    if (m_Compressor)
    {
        m_OutputBuffer.resize(kStreamOutputSize);
        size_t offset = 0;
        for (;;)
        {
            // Both sizes go in as limits and come back as what was really consumed and produced,
            // which is why offset moves by in only after the call.
            size_t in = m_Input.size() - offset;
            size_t out = m_OutputBuffer.size();
            // The end is signalled only once no input is left. EndBlock calls with an empty
            // m_Input, so its first round already asks for the end.
            bool end = final && in == 0;
            if (!m_Compressor->CompressStream(m_StreamState, m_Input.data() + offset, in, m_OutputBuffer.data(), out, end))
            {
                LogFileError("Failed to compress stream when creating archive '%s'!", m_Path.c_str());
                return false;
            }
            offset += in;
            if (out && !WriteAll(m_Output, m_OutputBuffer.data(), out))
            {
                LogFileError("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
                return false;
            }
            written += out;
            // A round that neither takes nor gives anything means the compressor is done for now.
            // Until then it is called again, as its output can exceed one buffer of 131072 bytes.
            if (in == 0 && out == 0)
                break;
        }
    }
    else
    {
        if (!WriteAll(m_Output, m_Input.data(), m_Input.size()))
        {
            LogFileError("Failed to write compressed stream to the archive '%s'!", m_Path.c_str());
            return false;
        }
        written = m_Input.size();
    }
    m_UncompressedBytes += m_Input.size();
    m_DataSize += written;
    m_Current.uncompressedSize += uint32_t(m_Input.size());
    m_Current.compressedSize += uint32_t(written);
    m_Input.clear();
    if (final)
    {
        // A stream that never received or produced a byte leaves no record.
        if (m_Current.uncompressedSize || m_Current.compressedSize)
            m_Blocks.push_back(m_Current);
        uint16_t flags = m_Current.flags;
        m_Current = StorageBlock();
        m_Current.flags = flags;
    }
    return true;
}

bool ArchiveStorageCreator::EndBlock()
{
    if (!m_BlockOpen)
    {
        LogFileError(kBeginBlockMessage, m_Path.c_str());
        return false;
    }
    // Cleared before the last write, so the block counts as closed even if that write fails.
    m_BlockOpen = false;
    return m_Streamed ? WriteStream(true) : WriteChunk();
}

bool ArchiveStorageCreator::AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size)
{
    // Paths are unique within an archive; the set insert refuses a second node of the same name.
    if (!m_NodeNames.emplace(path, m_Nodes.size()).second)
    {
        LogFileError("Node '%s' already exists in the archive", path);
        return false;
    }
    for (const StorageNode& n : m_Nodes)
    {
        // Ranges are half-open. Beside a node at 0 with size 100, one at offset 100 is accepted,
        // while one at 99 with size 10 is refused.
        bool overlaps = offset < n.offset + n.size && n.offset < offset + size;
        if (overlaps)
        {
            LogFileError("Node '%s' overlaps with existing node '%s' in the archive", path, n.path.c_str());
            return false;
        }
    }
    StorageNode node;
    node.offset = offset;
    node.size = size;
    node.flags = flags;
    node.path = path;
    m_Nodes.push_back(node);
    return true;
}

// Closes the files before deleting, since some platforms do not delete a file that is still open.
// What already stood at the final path is not touched.
void ArchiveStorageCreator::Abandon()
{
    m_Output.Close();
    m_Final.Close();
    DeleteFileAtPath(GetWorkingPath().c_str(), false);
}

bool ArchiveStorageCreator::Finish(uint32_t* crcOut)
{
    const char* path = m_Path.c_str();
    // Writes the last partial chunk or the end of the stream, so a block must still be open when
    // Finish is called.
    if (!EndBlock())
    {
        LogFileError("Unable to process final block of to archive file: '%s'", path);
        Abandon();
        return false;
    }
    FileAccessor* out = &m_Output;
    uint64_t headerSize = GetHeaderSize(m_Header);
    std::string working = GetWorkingPath();
    if (m_TemporaryFileMode)
    {
        // The temporary file has to be complete on disk before it is opened again for reading
        // below.
        if (!m_Output.Close())
        {
            LogFileError("Failed to close temporary archive file: '%s'", path);
            return false;
        }
        if (!m_Final.OpenPath(working.c_str(), kFileOpenWrite))
        {
            LogFileError("Unable to open final archive file for writing: %s", path);
            return false;
        }
        out = &m_Final;
        if (!out->SetFileLength(headerSize) || !out->Seek(0, kFileOriginEnd))
        {
            LogFileError(kReserveMessage, path);
            Abandon();
            return false;
        }
        // Done only now, because EndBlock may still have added the last chunk to the checksum.
        m_Crc = CRC32Finish(m_Crc);
    }

    std::vector<uint8_t> info;
    info.reserve(size_t(GetBlocksInfoSize(m_Blocks.size()) + GetDirectorySize(m_Nodes)));
    WriteArchiveBlocksInfo(info, m_Hash, m_Blocks);
    WriteArchiveDirectory(info, m_Nodes);
    uint32_t infoType = kCompressionNone;
    std::vector<uint8_t> packed;
    if (ICompressor* c = CreateCompressor(kCompressionLZ4HC, kMemFile))
    {
        packed.resize(c->GetMaxCompressedSize(uint32_t(info.size())));
        size_t produced = packed.size();
        // The packed form is taken only if it is smaller. Without a compressor, or if it fails,
        // the section is written plain and infoType says so.
        if (c->CompressMemory(info.data(), info.size(), packed.data(), produced) && produced < info.size())
        {
            packed.resize(produced);
            infoType = kCompressionLZ4HC;
        }
        ::DestroyCompressor(c, kMemFile);
    }
    const std::vector<uint8_t>& section = infoType == kCompressionNone ? info : packed;
    // The low seven bits are cleared first, so no earlier compression type mixes with the one
    // chosen here.
    m_Header.flags = (m_Header.flags & ~0x7Fu) | kArchiveDirectoryInBlocksInfo | infoType;
    m_Header.compressedBlocksInfoSize = uint32_t(section.size());
    m_Header.uncompressedBlocksInfoSize = uint32_t(info.size());
    // With a header of 50 bytes, a section of 200 and 1000 bytes of block data, the file size is
    // 1250.
    m_Header.fileSize = section.size() + headerSize + m_DataSize;
    if (!WriteAll(*out, section.data(), section.size()))
    {
        LogFileError("Unable to write directory to archive file: '%s'", path);
        Abandon();
        return false;
    }

    if (m_TemporaryFileMode)
    {
        std::string tmp = m_Path + ".tmp";
        FileAccessor data;
        if (!data.OpenPath(tmp.c_str(), kFileOpenRead))
        {
            LogFileError("Unable to open temporary archive file for reading: '%s'", tmp.c_str());
            Abandon();
            return false;
        }
        std::vector<uint8_t> piece(kTempCopyPiece);
        uint64_t copied = 0;
        // Copies in pieces: 70000 bytes go as 32768, 32768 and 4464. End of file, a read error and
        // a write error all just leave the loop, and the comparison of copied with m_DataSize
        // tells them apart from success.
        for (;;)
        {
            uint64_t got = 0;
            if (!data.Read(piece.size(), piece.data(), &got) || got == 0)
                break;
            if (!WriteAll(*out, piece.data(), got))
                break;
            copied += got;
        }
        if (copied != m_DataSize)
        {
            LogFileError("Copying data failed when creating archive file: '%s'", path);
            data.Close();
            Abandon();
            return false;
        }
        data.Close();
        DeleteFileAtPath(tmp.c_str(), false);
    }

    std::vector<uint8_t> header;
    WriteArchiveHeader(header, m_Header);
    // Goes back to the bytes reserved at the start and fills them with the finished header.
    if (!out->Seek(0, kFileOriginBegin))
    {
        LogFileError("Unable to seek archive file: '%s'", path);
        Abandon();
        return false;
    }
    if (!WriteAll(*out, header.data(), header.size()))
    {
        LogFileError("Unable to write header to archive file: '%s'", path);
        Abandon();
        return false;
    }
    // Compares the real file length with the sum of the parts, so a file with missing or extra
    // bytes is not moved into place.
    uint64_t expected = m_DataSize + headerSize + m_Header.compressedBlocksInfoSize;
    uint64_t actual = out->GetFileLength();
    if (actual != expected)
    {
        LogFileError("Mismatching archive size: '%s'. Expected %llu, got %llu", path, (unsigned long long)expected,
                     (unsigned long long)actual);
        Abandon();
        return false;
    }
    // Closing comes before the move, so that a write error reported only on close still keeps the
    // archive from replacing the old one.
    if (!out->Close())
    {
        LogFileError("Failed to close archive file: '%s'", path);
        Abandon();
        return false;
    }
    // Only a complete archive replaces what was at the path.
    if (!MoveFileOrDirectory(working.c_str(), path, 0))
    {
        LogFileError("Failed to close archive file: '%s'", path);
        Abandon();
        return false;
    }
    m_HeaderAndInfoSize = headerSize + m_Header.compressedBlocksInfoSize;
    // Only temporary file mode gathers a checksum; otherwise the caller gets 0.
    if (crcOut)
        *crcOut = m_TemporaryFileMode ? m_Crc : 0;
    return true;
}
