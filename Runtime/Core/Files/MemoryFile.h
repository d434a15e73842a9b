#pragma once
// One open memory file: its own mode and position over shared contents.
#include "Runtime/Core/Files/IFile.h"
#include "Runtime/Core/Files/MemoryFileData.h"

class MemoryFile final : public IFile
{
public:
    // With no data a new block file (8 KB blocks) is made under the label.
    MemoryFile(MemoryLabel label, MemoryFileData* data, FileOpenMode mode);
    ~MemoryFile() override;

    bool IsValid() const override { return m_Data != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Seek(int64_t offset, FileOrigin origin) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetFileLength(uint64_t size) override;
    uint64_t GetFileLength() const override;
    bool Flush() override { return true; }

    MemoryFileData* GetData() const { return m_Data; }

private:
    MemoryFileData* m_Data;
    FileOpenMode m_Mode;
    uint64_t m_Position = 0;
};

// An entry over a buffer: single-block data, a memory file with the mode, and
// an adapter that owns the file. Without ownership the buffer must outlive it.
FileEntry CreateMemoryFileEntry(MemoryLabel label, FileOpenMode mode, void* buffer, uint64_t length, bool takeOwnership);
