/*
 * Declares a file handler that serves paths out of archives, and the file object that stands for
 * one opened node. ArchiveFileSystem keeps a map from path to NodeRef, which ties a node to the
 * reader that holds its data, and m_Mutex guards the lookup. ArchiveReadFile carries what belongs
 * to a single open file, including its read position. Requests to create, delete, copy or lock are
 * answered with false right here.
 */
#pragma once
// Makes the nodes of archives look like read-only files under one root path.
#include <map>
#include <mutex>

#include "Runtime/Core/Threads/Mutex.h"
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Files/ArchiveStorageReader.h"
#include "Runtime/Core/Files/IFile.h"

class ArchiveReadFile final : public IFile
{
public:
    ArchiveReadFile(ArchiveStorageReader* reader, const StorageNode* node);
    ~ArchiveReadFile() override;

    // A null reader is the only mark of an invalid file; size and position play no part in the
    // answer.
    bool IsValid() const override { return m_Reader != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    bool Seek(int64_t offset, FileOrigin origin) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetFileLength(uint64_t) override { return false; }
    uint64_t GetFileLength() const override { return m_Size; }
    // Succeeds because both write calls above refuse, so there are never pending bytes to push
    // out.
    bool Flush() override { return true; }

private:
    ArchiveStorageReader* m_Reader;
    uint64_t m_Offset;
    uint64_t m_Size;
    // Starts at the beginning of the node and counts from there, not from the start of the
    // archive.
    uint64_t m_Position = 0;
};

class ArchiveFileSystem : public FileSystemHandler
{
public:
    explicit ArchiveFileSystem(const char* root);
    ~ArchiveFileSystem() override;

    bool MountArchive(const char* archivePath, const char* mountPrefix);
    bool AddArchive(ArchiveStorageReader* reader);
    bool RemoveArchive(ArchiveStorageReader* reader);
    bool HasArchives();
    const std::string& GetRoot() const { return m_Root; }

    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetFileLength(FileEntry&, uint64_t) override { return false; }
    uint64_t GetFileLength(FileEntry& entry) override;

    bool HandlesPath(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    const char* GetName() const override { return "Archive"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    const char* GetFileName(const char* path) override { return path; }
    bool IsDirectory(FileEntry& entry) override;
    bool IsReadOnly(FileEntry&) override { return false; }
    bool IsSymbolicLink(FileEntry&) override { return false; }
    // Gives a default DateTime for every entry, so callers cannot use it to tell which of two
    // archive files is newer.
    DateTime GetLastModified(FileEntry&) override { return DateTime(); }
    bool IsLocked(FileEntry&) override { return false; }
    bool SetReadOnly(const char*, bool) override { return false; }
    bool SetFileFlags(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileEntry&) override { return false; }
    bool CreateAsDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool DeleteRecursive(FileEntry&) override { return false; }
    bool ResolveSymbolicLink(FileEntry&, FileEntry&) override { return false; }
    bool Lock(FileEntry&, FileLockMode) override { return false; }
    bool Copy(FileEntry&, FileEntry&) override { return false; }
    bool ExistsUnless(FileEntry&, uint32_t) override { return false; }
    bool Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, void* userData, uint32_t filterFlags) override;
    bool Touch(FileEntry&) override { return false; }
    bool Exists(FileEntry& entry) override;

private:
    // Both pointers are plain, so a NodeRef keeps neither the reader nor the node alive. Entries
    // that name a reader have to leave m_NodeMap before that reader goes away.
    struct NodeRef
    {
        ArchiveStorageReader* reader;
        const StorageNode* node;
    };
    // Callers hold the mutex.
    const NodeRef* FindNode(const char* path);
    std::string RelativePath(const char* path, bool* absolute) const;
    void Publish(ArchiveStorageReader* reader);
    // The cast is unchecked: e.file must be null or an ArchiveReadFile. A null pointer stays null,
    // but another kind of IFile would be used as the wrong type.
    static ArchiveReadFile* FileOf(FileEntry& e) { return static_cast<ArchiveReadFile*>(e.file); }

    std::string m_Root;
    std::vector<ArchiveStorageReader*> m_Readers;
    std::unordered_map<std::string, ArchiveStorageReader*> m_Mounted;
    // Being ordered, the map keeps paths with a common prefix next to each other, which an
    // unordered map would not.
    std::map<std::string, NodeRef> m_NodeMap;
    // FindNode hands out a pointer, not a copy, so the lock has to cover the use of its result as
    // well as the lookup.
    Mutex m_Mutex;
};
