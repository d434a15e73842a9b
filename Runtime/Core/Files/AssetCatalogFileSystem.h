#pragma once
// Read-only access to the data assets of the application's asset catalog under
// a path prefix ("res:"). Here the catalog is a folder of the app bundle: a data
// asset is the file of that name inside it.
#include <string>

#include "Runtime/Core/Files/FileSystemHandler.h"

class AssetCatalogFileSystemHandler final : public FileSystemHandler
{
public:
    // catalogFolder: where the data assets live (default: <bundle>/AssetCatalog).
    // Without a data-asset service every lookup fails with a console message.
    explicit AssetCatalogFileSystemHandler(const char* prefix, const char* catalogFolder = nullptr, bool hasDataAssets = true);

    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetFileLength(FileEntry&, uint64_t) override { return false; }
    uint64_t GetFileLength(FileEntry& entry) override;

    bool HandlesPath(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override { return HandlesPath(path); }
    const char* GetName() const override { return "AssetCatalog"; }
    bool IsDirectory(FileEntry&) override { return false; }
    bool SetFileFlags(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileEntry&) override { return false; }
    bool CreateAsDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool Lock(FileEntry&, FileLockMode) override { return true; }
    bool Enumerate(FileEntry&, FileEntryInfoList&, bool, void*, uint32_t) override { return false; }
    bool Exists(FileEntry& entry) override;

    std::string GetAssetName(const char* path) const;

private:
    struct OpenAsset;
    // The asset's bytes, or false when there is no such asset with data.
    bool LoadAsset(const char* path, std::string* data, uint64_t* length);

    std::string m_Prefix;
    std::string m_Folder;
    bool m_HasDataAssets;
};
