#pragma once
// Path-level file operations, the engine's plain File object, the application
// folders and uniquely named temporary folders.
#include <cstdint>
#include <set>
#include <string>

#include "Runtime/Core/Files/FileTypes.h"

class FileEntry;
class FileAccessor;

bool IsDirectoryCreated(const char* path);
bool FileExists(const char* path);                 // exists and is not a directory
bool IsAbsoluteFilePath(const char* path);
std::string ToAbsoluteFilePath(const char* path);
bool FileOrDirectoryExists(const char* path);
bool IsFileLocked(const char* path);
uint64_t GetFileLength(const char* path);
bool SetFileFlags(const char* path, uint32_t mask, uint32_t values);
bool DeleteFileOrDirectory(const char* path);     // recursive
bool DeleteIfExists(const char* path, bool recursive);
bool CreateFileIfMissing(const char* path);
bool CreateDirectory(const char* path);
bool CreateDirectory(const char* path, bool recursive);
bool CreateDirectoryRecursive(const char* path);
// Lists without recursion; paths ordered by byte comparison. Always true.
bool GetFolderContentsAtPath(const char* path, uint32_t filterFlags, std::set<std::string>& out);
bool ReadTextFile(std::string& out, const char* path);
bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t size);
bool WriteBytesToFile(const void* data, uint64_t size, const char* path);
void SetCurrentDirectory(const char* path);

enum FileBehaviourFlags : uint32_t
{
    kFileBehaviourNone = 0,
    kFileBehaviourRetryOpen = 0x2,  // 5 attempts, 0.2 s apart
};

class File
{
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const char* path, FileOpenMode permission, uint32_t behaviourFlags = 0);
    bool Close();
    uint64_t ReadAt(uint64_t position, void* buffer, uint64_t size);
    uint64_t Read(void* buffer, uint64_t size);
    bool Write(const void* buffer, uint64_t size);
    uint64_t GetFileLength();
    bool Lock(FileLockMode operation);
    bool IsOpen() const { return m_Entry && m_Accessor; }
    uint64_t GetPosition() const { return m_Position; }

private:
    void Release();
    FileEntry* m_Entry = nullptr;
    FileAccessor* m_Accessor = nullptr;
    uint64_t m_Position = 0;
};

std::string GetApplicationContentsPath();
std::string GetDataPath();
std::string GetStreamingAssetsPath();
std::string GetPersistentDataPath();
std::string GetTemporaryCachePath();
std::string GetSharedFolderPath();

// base followed directly by 32 lowercase hexadecimal digits; empty after the last failed attempt.
std::string CreateUniqueTemporaryDirectory(const char* base, int attempts);
