#pragma once
// Takes an archive that arrives piece by piece, parses it as soon as enough is
// there, and copies it unchanged to a file or re-packs it with another
// compression, on the caller's thread or on a thread of its own.
#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Core/Files/ArchiveStorageFormat.h"
#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Threads/Thread.h"

class ArchiveStorageConverter;
class ArchiveStorageCreator;
class ArchiveStorageReader;
class RingBufferMemoryFileData;
class MemoryFile;

class IArchiveStorageConverterListener
{
public:
    virtual ~IArchiveStorageConverterListener() = default;
    // The reader exists; blocks and (for "OrvanFS") the directory are known. False stops the conversion.
    virtual bool OnArchiveHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) = 0;
    // The directory is complete. False stops the conversion.
    virtual bool OnArchiveDirectoryRead(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) = 0;
};

class ArchiveStorageConverter
{
public:
    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // Unthreaded: 0 everything converted, 1 more data needed, -1 error. Threaded: 0 or -1.
    int Feed(const void* bytes, uint64_t count);
    // Once, after the header has been parsed.
    bool OpenOutput(const char* path, uint32_t compressionType, uint32_t chunkSize);
    bool Finish(uint32_t* crcOut);

    float GetProgress() const;
    uint64_t GetArchiveFileSize() const;
    uint64_t GetUncompressedArchiveSize() const;
    const std::vector<StorageNode>* GetDirectory() const;
    void SetThreadPriority(int32_t priority) { m_Thread.SetPriority(priority); }
    ArchiveStorageReader* GetReader() const { return m_Reader; }
    bool IsRepacking() const { return m_Creator != nullptr; }

private:
    static void* ThreadEntry(void* self);
    int ProcessStep();
    int ParseHeader();
    void StopThread();

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_Ring;
    MemoryFile* m_IncomingFile;  // owned by the entry's adapter
    FileEntry m_IncomingEntry;
    FileAccessor m_Incoming;
    std::atomic<uint64_t> m_Received{0};
    ArchiveStorageReader* m_Reader = nullptr;  // the conversion's own
    std::atomic<ArchiveStorageReader*> m_PublishedReader{nullptr};  // for the getters on other threads
    uint64_t m_BytesNeeded = 0;
    std::atomic<uint64_t> m_Converted{0};
    std::atomic<uint64_t> m_Total{0};
    bool m_HeaderParsed = false;
    bool m_DirectoryReported = false;
    bool m_Threaded;
    std::atomic<bool> m_ThreadFailed{false};
    std::atomic<bool> m_ThreadStarted{false};
    FileAccessor* m_CopyOutput = nullptr;
    std::string m_OutputPath;
    ArchiveStorageCreator* m_Creator = nullptr;
    uint32_t m_ChunkSize = 0;
    std::vector<uint8_t> m_WorkBuffer;
    Thread m_Thread;
};
