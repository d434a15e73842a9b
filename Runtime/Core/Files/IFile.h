#pragma once
// An open file inside a handler that keeps its own file objects (archive read
// files, memory files), and the adapter that lets a FileEntry reach one.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Files/FileSystemHandler.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

class IFile
{
public:
    IFile() = default;
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;
    virtual ~IFile() = default;
    virtual bool IsValid() const = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Seek(int64_t offset, FileOrigin origin) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual bool SetFileLength(uint64_t size) = 0;
    virtual uint64_t GetFileLength() const = 0;
    virtual bool Flush() = 0;
};

// Serves the open-file operations of entries made over one IFile, which it owns.
// Entries keep it alive by reference; the last one frees it and the file.
class IFileAdapter final : public FileAccessorHandler
{
public:
    IFileAdapter(IFile* file, MemoryLabel label);
    ~IFileAdapter() override;

    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetFileLength(FileEntry& entry, uint64_t size) override;
    uint64_t GetFileLength(FileEntry& entry) override;

    IFile* GetFile() const { return m_File; }
    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

private:
    IFile* m_File;
    MemoryLabel m_Label;
    std::atomic<int> m_RefCount{0};
};

// An entry bound to an adapter that owns the file (label: the file's and the adapter's).
FileEntry MakeFileEntryForFile(IFile* file, MemoryLabel label);
