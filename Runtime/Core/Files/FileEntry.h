#pragma once
// FileEntry: a path bound to the handler that serves it; FileAccessor: an
// open file for engine code. Both live by value; paths sit in fixed buffers.
#include <string>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Files/FileTypes.h"

class FileSystemHandler;
class FileAccessorHandler;

class FileEntry
{
public:
    FileEntry();
    explicit FileEntry(const char* path);
    FileEntry(const FileEntry& other);
    FileEntry& operator=(const FileEntry& other);
    ~FileEntry();

    // Releases the handler, stores the path (backslashes become '/') and binds
    // the handler that serves it. A path longer than the buffer keeps its first
    // 1,039 characters but gets no handler, so every operation on it fails.
    void SetPath(const char* path);
    const char* GetPath() const { return path; }
    bool IsPathTooLong() const { return pathTooLong; }

    bool Exists();
    bool IsDirectory();
    bool DirectoryExists();
    bool IsLocked();
    bool SetFileFlags(uint32_t mask, uint32_t value);
    bool CreateAsFile();
    bool CreateAsDirectory();
    bool Delete(bool recursive);
    uint64_t GetFileLength();
    bool Lock(FileLockMode mode, class FileAccessor* accessor);
    const char* GetFileName() const;

    char path[kFilePathBufferSize];
    FileSystemHandler* handler = nullptr;
    FileAccessorHandler* accessorHandler = nullptr;
    void* file = nullptr;
    FileError lastError = kFileOk;
    bool pathTooLong = false;
    // Set for entries made over an in-memory file: keeps the adapter alive.
    class IFileAdapter* adapter = nullptr;

private:
    void Release();
};

struct FileEntryInfo
{
    char path[kFilePathBufferSize];
    DateTime lastModified;
    bool isDirectory = false;
    bool isSymbolicLink = false;
    bool isHidden = false;

    FileEntryInfo() { path[0] = 0; }
    void SetPath(const char* p);
};

// Listings are engine arrays under the label DynamicArray.
typedef dynamic_array<FileEntryInfo> FileEntryInfoList;

class FileAccessor
{
public:
    FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;
    virtual ~FileAccessor();

    bool Open(const FileEntry& entry, FileOpenMode mode, uint32_t flags = 0);
    bool OpenPath(const char* path, FileOpenMode mode, uint32_t flags = 0);
    bool Close();

    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten);
    bool Seek(int64_t offset, FileOrigin origin);
    uint64_t GetPosition();
    bool SetFileLength(uint64_t size);
    uint64_t GetFileLength();

    bool IsOpened() const { return opened; }
    FileEntry& GetEntry() { return entry; }
    const FileEntry& GetEntry() const { return entry; }

private:
    friend class FileEntry;
    FileEntry entry;
    bool opened = false;
};

// Path-level helpers of the file system object.
bool DeleteFileAtPath(const char* path, bool recursive);
bool EnumerateDirectory(const char* path, FileEntryInfoList& list, bool recursive, uint32_t filterFlags);
enum CopyFlags : uint32_t { kCopyDeleteDestinationFirst = 0x1 };
enum MoveFlags : uint32_t { kMoveBackupDestination = 0x2 };
bool CopyFileOrDirectory(const char* from, const char* to, uint32_t flags = 0);
bool MoveFileOrDirectory(const char* from, const char* to, uint32_t flags = 0);
bool CopyFileOrDirectory(FileEntry& from, FileEntry& to, uint32_t flags);
bool MoveFileOrDirectory(FileEntry& from, FileEntry& to, uint32_t flags);
