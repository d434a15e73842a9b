#pragma once
// A tree of memory files and directories under one root prefix ("mem:/").
#include <map>
#include <mutex>

#include "Runtime/Core/Threads/Mutex.h"
#include <string>

#include "Runtime/Core/Files/FileSystemHandler.h"
#include "Runtime/Core/Files/MemoryFile.h"

class MemoryFileSystem final : public FileSystemHandler
{
public:
    explicit MemoryFileSystem(const char* root);
    ~MemoryFileSystem() override;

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

    bool HandlesPath(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    const char* GetName() const override { return "Memory"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    const char* GetFileName(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool IsReadOnly(FileEntry&) override { return false; }
    bool IsSymbolicLink(FileEntry&) override { return false; }
    DateTime GetLastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetFileFlags(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry&) override { return false; }
    bool ResolveSymbolicLink(FileEntry&, FileEntry&) override { return false; }
    bool Lock(FileEntry&, FileLockMode) override { return false; }
    bool Copy(FileEntry&, FileEntry&) override { return false; }
    bool Move(FileEntry& from, FileEntry& to) override;
    bool ExistsUnless(FileEntry&, uint32_t) override { return false; }
    bool Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, void* userData, uint32_t filterFlags) override;
    bool Touch(FileEntry&) override { return false; }
    bool Exists(FileEntry& entry) override;

    bool HasOnlyRootNode();
    const std::string& GetRoot() const { return m_Root; }
    std::string KeyOf(const char* path) const;

private:
    enum NodeState { kClosed, kOpenForReading, kOpenForWriting };
    struct Node
    {
        MemoryFileData* data = nullptr;  // none marks a directory
        DateTime modified;
        NodeState state = kClosed;
    };
    typedef std::map<std::string, Node> NodeMap;

    static MemoryFile* FileOf(FileEntry& entry) { return static_cast<MemoryFile*>(entry.file); }
    static bool IsBelow(const std::string& key, const std::string& dir);

    std::string m_Root;
    NodeMap m_Nodes;
    Mutex m_Mutex;
};
