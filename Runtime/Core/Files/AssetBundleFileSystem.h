#pragma once
// Claims "archive:/" paths and hands every entry on to an archive file system
// in which the storage readers of loaded asset bundles are mounted.
#include <string>

#include "Runtime/Core/Files/FileSystemHandler.h"
#include "Runtime/Core/Threads/Mutex.h"

class ArchiveFileSystem;
class ArchiveStorageReader;

class AssetBundleFileSystem final : public FileSystemHandler
{
public:
    AssetBundleFileSystem();
    ~AssetBundleFileSystem() override;

    bool MountArchive(ArchiveStorageReader* reader);
    void UnmountArchive(ArchiveStorageReader* reader);
    ArchiveFileSystem* GetArchiveFileSystem() const { return m_Archives; }
    bool IsInChain();

    // Entries are never served by this handler itself.
    bool Open(FileEntry&, FileOpenMode, uint32_t) override { return false; }
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry&) override { return false; }
    bool Seek(FileEntry&, int64_t, FileOrigin) override { return false; }
    uint64_t GetPosition(FileEntry&) override { return 0; }
    bool SetFileLength(FileEntry&, uint64_t) override { return false; }
    uint64_t GetFileLength(FileEntry&) override { return 0; }

    bool HandlesPath(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return HandlesPath(path); }
    void AttachEntry(FileEntry& entry) override;
    const char* GetName() const override { return "ArchiveRedirect"; }
    bool IsDirectory(FileEntry&) override { return false; }
    bool SetReadOnly(const char*, bool) override { return false; }
    bool SetFileFlags(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileEntry&) override { return false; }
    bool CreateAsDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    // Nothing is deleted here, so nothing is reported as deleted.
    bool DeleteRecursive(FileEntry&) override { return false; }
    bool Lock(FileEntry& entry, FileLockMode) override { return NotSupported(entry); }
    bool Enumerate(FileEntry&, FileEntryInfoList&, bool, void*, uint32_t) override { return false; }
    bool Exists(FileEntry&) override { return false; }

private:
    void RemoveIfEmpty();

    std::string m_Prefix;
    ArchiveFileSystem* m_Archives = nullptr;
    Mutex m_Mutex;
};

// The single instance, made on first use; a static clean-up entry destroys it.
AssetBundleFileSystem* GetArchiveRedirectFileSystem();
