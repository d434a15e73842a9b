/*
 * Feeds incoming bytes into a ring buffer and lets an archive reader consume them from the other
 * end through an ordinary file entry. Feed appends data; ProcessStep parses the header, reports to
 * the listener and then moves as much as it can to the output, either raw or through a creator.
 * With a thread, ThreadEntry repeats ProcessStep while Feed only writes, and the two sides share
 * atomic counters and the ring. The output has to be opened from a listener callback, because
 * ProcessStep goes straight on to it. Finish joins the thread, drains the rest and completes the
 * file.
 */
#include "Runtime/Core/Files/ArchiveStorageConverter.h"

#include <algorithm>

#include "Runtime/Core/Files/ArchiveStorageCreator.h"
#include "Runtime/Core/Files/ArchiveStorageReader.h"
#include "Runtime/Core/Files/FilesInternal.h"
#include "Runtime/Core/Files/MemoryFile.h"
#include "Runtime/Core/Memory/Memory.h"

using namespace files_detail;

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener), m_Threaded(threaded)
{
    m_Ring = ORVAN_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
    // The ring may grow freely until the header is parsed, since the size of the largest block is
    // not known before that.
    m_Ring->SetGrowWithoutLimit(true);
    // Waiting makes sense only with a second thread. Unthreaded, the same caller writes and reads,
    // so a wait for more data would never end.
    m_Ring->SetBlocking(threaded);
    m_IncomingFile = ORVAN_NEW(MemoryFile, kMemFile)(kMemFile, m_Ring, kFileOpenRead);
    m_IncomingEntry = MakeFileEntryForFile(m_IncomingFile, kMemFile);
    m_Incoming.Open(m_IncomingEntry, kFileOpenRead);
    m_Thread.SetName("ArchiveConverter");
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    // Blocking goes off before the join, so that the thread is not left waiting in the ring for
    // bytes that will not come.
    m_Ring->SetBlocking(false);
    StopThread();
    // Finish clears m_CopyOutput, so a pointer left here means the copy was not completed and its
    // partial file is removed.
    if (m_CopyOutput)
    {
        m_CopyOutput->Close();
        ORVAN_DELETE(m_CopyOutput, kMemFile);
        DeleteFileAtPath((m_OutputPath + ".part").c_str(), false);
    }
    ORVAN_DELETE(m_Creator, kMemFile);
    if (m_Reader)
    {
        m_Reader->CloseArchiveFile();
        m_Reader->Release();
    }
    m_Incoming.Close();
    m_IncomingEntry = FileEntry();
    // Drops the converter's own reference last, after the file entry that reads from the ring is
    // gone.
    m_Ring->Release();
}

void ArchiveStorageConverter::StopThread()
{
    if (m_ThreadStarted.load())
    {
        m_Thread.WaitForExit(true);
        m_ThreadStarted = false;
    }
}

void* ArchiveStorageConverter::ThreadEntry(void* self)
{
    ArchiveStorageConverter* c = static_cast<ArchiveStorageConverter*>(self);
    while (!c->m_Thread.IsQuitSignaled())
    {
        // Results 0 and 1 both keep the loop going, so the thread runs until it is told to quit or
        // a step fails. A failure is only recorded here; the next Feed or Finish passes it on.
        int r = c->ProcessStep();
        if (r < 0)
        {
            c->m_ThreadFailed = true;
            break;
        }
        // Nothing new to work on: give the writer a moment.
        Thread::Sleep(0.001);
    }
    return nullptr;
}

int ArchiveStorageConverter::Feed(const void* bytes, uint64_t count)
{
    if (m_Ring->Write(0, count, bytes) != count)
        return -1;
    // Counted after the write, so ParseHeader never sees a total that includes bytes not yet in
    // the ring.
    m_Received += count;
    if (!m_Threaded)
        return ProcessStep();
    if (m_ThreadFailed.load())
        return -1;
    // The thread starts with the first successful Feed, so a converter that gets no data never
    // starts one.
    if (!m_ThreadStarted.load())
    {
        m_ThreadStarted = true;
        m_Thread.Run(&ThreadEntry, this);
    }
    return 0;
}

int ArchiveStorageConverter::ParseHeader()
{
    // Once more than 12 bytes are in, PeekHeader works out how many bytes the reader needs. A
    // non-zero result resets m_BytesNeeded, so the next step peeks again.
    if (m_BytesNeeded == 0 && m_Received > 12)
    {
        ArchiveStorageHeader header;
        int r = ArchiveStorageReader::PeekHeader(m_IncomingEntry, header, m_BytesNeeded);
        if (r != 0)
        {
            m_BytesNeeded = 0;
            return r;
        }
    }
    // With 4096 bytes needed and 1000 received, this returns 1 and the reader is not created until
    // a later step.
    if (m_BytesNeeded == 0 || m_Received < m_BytesNeeded)
        return 1;
    ArchiveStorageReader* reader = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
    int r = reader->Initialize(m_IncomingEntry, 0);
    if (r != 0)
    {
        reader->Release();
        return r;
    }
    m_Reader = reader;
    // The release store pairs with the acquire loads in the getters: a thread that sees the
    // pointer also sees the initialized reader behind it.
    m_PublishedReader.store(reader, std::memory_order_release);
    m_Converted = 0;
    m_Total = reader->GetUncompressedSize();
    m_HeaderParsed = true;
    if (m_Threaded)
    {
        // The new limit first, so a writer never waits under the small default.
        if (uint32_t largest = reader->GetLargestCompressedBlockSize())
            m_Ring->SetMaxBlocks(uint32_t(2ull * largest / m_Ring->GetBlockSize()));
        m_Ring->SetGrowWithoutLimit(false);
    }
    return 0;
}

// Returns 0 when all is converted, 1 when more input is needed and -1 on error. The stages run in
// order within one call, so after the header callback the step falls through to the output
// branches. If no callback has opened an output by then, it ends at the final -1.
int ArchiveStorageConverter::ProcessStep()
{
    if (!m_HeaderParsed)
    {
        int r = ParseHeader();
        if (r != 0)
            return r;
        if (m_Listener && !m_Listener->OnArchiveHeaderRead(this, m_Reader))
            return -1;
    }
    // Checked on each step until it succeeds, since the directory can become complete long after
    // the header.
    if (!m_DirectoryReported && m_Reader->IsDirectoryComplete())
    {
        m_DirectoryReported = true;
        if (m_Listener && !m_Listener->OnArchiveDirectoryRead(this, m_Reader))
            return -1;
    }
    if (m_CopyOutput)
    {
        m_WorkBuffer.resize(65536);
        // Copies the file's raw bytes. A total of 150000 goes in pieces of 65536, 65536 and 18928,
        // and each piece is released from the ring once written.
        while (m_Converted < m_Total)
        {
            uint64_t position = m_Converted;
            uint64_t want = std::min<uint64_t>(m_Total - position, 65536);
            uint64_t got = 0;
            if (!m_Incoming.ReadAt(position, want, m_WorkBuffer.data(), &got))
                return -1;
            if (got == 0)
                return 1;
            uint64_t written = 0;
            if (!m_CopyOutput->Write(got, m_WorkBuffer.data(), &written) || written != got)
                return -1;
            m_Converted = position + got;
            m_Ring->ReleaseConsumed(m_Converted);
        }
        return 0;
    }
    if (m_Creator)
    {
        m_WorkBuffer.resize(m_ChunkSize);
        // Here positions count uncompressed bytes, while the ring is released by file position, so
        // the two cannot share one counter.
        while (m_Converted < m_Total)
        {
            uint64_t position = m_Converted;
            uint64_t want = std::min<uint64_t>(m_Total - position, m_ChunkSize);
            uint64_t got = 0;
            if (!m_Reader->Read(position, want, m_WorkBuffer.data(), &got))
                return -1;
            if (got == 0)
                return 1;
            if (!m_Creator->AddData(m_WorkBuffer.data(), got))
                return -1;
            m_Converted = position + got;
            // The reader's short reads move the file position too: what a whole
            // block that is not decoded yet has stored stays until it is.
            uint64_t consumed = m_Incoming.GetPosition();
            uint64_t blockStart = 0;
            if (m_Reader->GetWholeBlockFilePosition(m_Converted, blockStart))
                consumed = std::min(consumed, blockStart);
            m_Ring->ReleaseConsumed(consumed);
        }
        return 0;
    }
    return -1;
}

bool ArchiveStorageConverter::OpenOutput(const char* path, uint32_t type, uint32_t chunkSize)
{
    if (m_CopyOutput || m_Creator || !m_Reader)
        return false;
    bool repack = false;
    // One unsuitable block is enough to re-pack everything. Compressed streamed blocks always
    // force it. For an LZ4 target, blocks that are uncompressed, LZ4 or LZ4HC can stay; for other
    // targets the type has to match exactly.
    for (const StorageBlock& b : m_Reader->GetBlocks())
    {
        uint32_t t = b.flags & kStorageBlockCompressionTypeMask;
        if ((t != kCompressionNone && (b.flags & kStorageBlockStreamed)) ||
            (type == kCompressionLZ4 ? (t == kCompressionLZMA || t > kCompressionLZ4HC) : t != type))
            repack = true;
    }
    m_OutputPath = path ? path : "";
    if (repack)
    {
        m_ChunkSize = chunkSize ? chunkSize : 131072;
        ArchiveStorageCreator* c = ORVAN_NEW(ArchiveStorageCreator, kMemFile)();
        // Without compression a single streamed block takes all data; otherwise the data is cut
        // into chunks of m_ChunkSize, 131072 if the caller gave 0.
        bool ok = c->Open(path, false) && (type == kCompressionNone ? c->BeginBlock(kCompressionNone, 0) : c->BeginBlock(type, 1, m_ChunkSize));
        if (!ok)
        {
            ORVAN_DELETE(c, kMemFile);
            return false;
        }
        m_Total = m_Reader->GetUncompressedSize();
        m_Creator = c;
        return true;
    }
    FileAccessor* a = ORVAN_NEW(FileAccessor, kMemFile)();
    // Written under a temporary name; Finish renames it into place.
    if (!a->OpenPath((m_OutputPath + ".part").c_str(), kFileOpenWrite))
    {
        ORVAN_DELETE(a, kMemFile);
        LogFileError("Unable to open archive file for writing: '%s'", path);
        return false;
    }
    // A plain copy is measured in file bytes, a re-pack in uncompressed bytes, so m_Total is set
    // anew for the chosen way.
    m_Total = m_Reader->GetHeader().fileSize;
    m_Converted = 0;
    m_CopyOutput = a;
    return true;
}

bool ArchiveStorageConverter::Finish(uint32_t* crcOut)
{
    if (crcOut)
        *crcOut = 0;
    m_Ring->EndWrite();
    m_Ring->SetBlocking(false);
    StopThread();
    // The thread may have quit with data still in the ring. It has been joined, so this last step
    // can run on the caller's thread, and anything but 0 means the archive is incomplete.
    if (m_ThreadFailed.load() || ProcessStep() != 0)
        return false;
    if (m_CopyOutput)
    {
        bool closed = m_CopyOutput->Close();
        ORVAN_DELETE(m_CopyOutput, kMemFile);
        m_CopyOutput = nullptr;
        std::string part = m_OutputPath + ".part";
        if (!closed || !MoveFileOrDirectory(part.c_str(), m_OutputPath.c_str(), 0))
        {
            LogFileError("Failed to close archive file after conversion");
            DeleteFileAtPath(part.c_str(), false);
            return false;
        }
        return true;
    }
    if (!m_Creator)
        return true;
    if (!m_Reader->IsDirectoryComplete())
        return false;
    // Node offsets refer to the uncompressed data, which re-packing leaves in place, so they are
    // passed on unchanged.
    for (const StorageNode& n : m_Reader->GetNodes())
        m_Creator->AddNode(n.path.c_str(), n.flags, n.offset, n.size);
    return m_Creator->Finish(crcOut);
}

float ArchiveStorageConverter::GetProgress() const
{
    ArchiveStorageReader* reader = m_PublishedReader.load(std::memory_order_acquire);
    uint64_t total = m_Total.load();
    if (!reader || total == 0)
        return 0.0f;
    return float(double(m_Converted.load()) / double(total));
}

uint64_t ArchiveStorageConverter::GetArchiveFileSize() const
{
    ArchiveStorageReader* reader = m_PublishedReader.load(std::memory_order_acquire);
    return reader ? reader->GetHeader().fileSize : 0;
}

uint64_t ArchiveStorageConverter::GetUncompressedArchiveSize() const
{
    ArchiveStorageReader* reader = m_PublishedReader.load(std::memory_order_acquire);
    if (!reader)
        return 0;
    // Adds up the archive's size with data, blocks info and directory all uncompressed, taking the
    // header size from a default header.
    ArchiveStorageHeader h;
    return reader->GetUncompressedSize() + GetHeaderSize(h) + GetBlocksInfoSize(reader->GetBlocks().size()) +
           GetDirectorySize(reader->GetNodes());
}

const std::vector<StorageNode>* ArchiveStorageConverter::GetDirectory() const
{
    ArchiveStorageReader* reader = m_PublishedReader.load(std::memory_order_acquire);
    return reader && reader->IsDirectoryComplete() ? &reader->GetNodes() : nullptr;
}
