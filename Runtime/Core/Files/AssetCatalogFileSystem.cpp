/*
 * Serves read-only files from a catalog folder by loading each one whole into memory. Open maps
 * the prefixed path to an asset name, has LoadAsset read the file, and stores the resulting buffer
 * in the entry. Reads and seeks then work on that buffer and its position without touching the
 * disk, until Close frees it. Exists, and length queries on an unopened entry, use LoadAsset
 * without a buffer, so they check the file but don't read it.
 */
#include "Runtime/Core/Files/AssetCatalogFileSystem.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "Platform/Helpers/DeviceInfo.h"
#include "Runtime/Core/Files/FilesInternal.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"

using namespace files_detail;

struct AssetCatalogFileSystemHandler::OpenAsset
{
    std::string data;
    uint64_t length = 0;
    uint64_t position = 0;
};

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix, const char* catalogFolder, bool hasDataAssets)
    : m_Prefix(prefix ? prefix : ""), m_HasDataAssets(hasDataAssets)
{
    m_Folder = catalogFolder ? catalogFolder : files_detail::JoinPath(BundlePath(), "AssetCatalog");
}

std::string AssetCatalogFileSystemHandler::GetAssetName(const char* path) const
{
    const char* p = path ? path : "";
    size_t i = 0;
    while (i < m_Prefix.size() && p[i] && p[i] == m_Prefix[i])
        ++i;
    p += i;
    // Slashes after the prefix are dropped too, so the name is relative when joined to the folder.
    while (*p == '/')
        ++p;
    return p;
}

// Both outputs are optional. Without data, only the file's presence and size are checked. Empty
// files count as missing, as do directories and other non-regular files.
bool AssetCatalogFileSystemHandler::LoadAsset(const char* path, std::string* data, uint64_t* length)
{
    std::string name = GetAssetName(path);
    if (!m_HasDataAssets)
    {
        ::PrintConsole("Asset catalog file system is since iOS9 (path: \"%s\")", name.c_str());
        return false;
    }
    // Asset names may have folder parts, but never climb out of the catalog.
    if (name.empty() || name == ".." || name.rfind("../", 0) == 0 || name.find("/../") != std::string::npos ||
        (name.size() >= 3 && name.compare(name.size() - 3, 3, "/..") == 0))
        return false;
    std::string file = files_detail::JoinPath(m_Folder, name);
    struct stat st;
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return false;
    if (length)
        *length = uint64_t(st.st_size);
    if (!data)
        return true;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return false;
    data->resize(size_t(st.st_size));
    size_t got = std::fread(data->data(), 1, data->size(), f);
    std::fclose(f);
    // Buffer and length are cut to the bytes actually read, because ReadAt relies on length as the
    // bound of the buffer.
    data->resize(got);
    if (length)
        *length = got;
    return got > 0;
}

bool AssetCatalogFileSystemHandler::Open(FileEntry& entry, FileOpenMode mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    OpenAsset* asset = ORVAN_NEW(OpenAsset, kMemFile)();
    if (!LoadAsset(entry.path, &asset->data, &asset->length))
    {
        ORVAN_DELETE(asset, kMemFile);
        return false;
    }
    // The entry is filled in only after a successful load, so a failed open leaves these fields as
    // they were.
    entry.handler = this;
    entry.accessorHandler = this;
    entry.file = asset;
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    OpenAsset* a = static_cast<OpenAsset*>(entry.file);
    if (!a)
        return false;
    uint64_t n = 0;
    // Testing the position first keeps the subtraction below from wrapping. With length 100, a
    // read of 20 at 90 copies 10 bytes and leaves the position at 100; a read at or past the end
    // succeeds with 0 bytes.
    if (position <= a->length)
    {
        n = std::min(size, a->length - position);
        if (n)
            std::memcpy(buffer, a->data.data() + position, size_t(n));
    }
    if (bytesRead)
        *bytesRead = n;
    a->position = position + n;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    OpenAsset* a = static_cast<OpenAsset*>(entry.file);
    return a && ReadAt(entry, a->position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::Close(FileEntry& entry)
{
    OpenAsset* a = static_cast<OpenAsset*>(entry.file);
    if (!a)
        return false;
    ORVAN_DELETE(a, kMemFile);
    // With the pointer cleared, a second Close or a later read returns false instead of using the
    // freed asset.
    entry.file = nullptr;
    entry.lastError = kFileOk;
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileEntry& entry, int64_t offset, FileOrigin origin)
{
    OpenAsset* a = static_cast<OpenAsset*>(entry.file);
    if (!a)
        return false;
    // Unsigned wraparound handles negative offsets: from position 10, an offset of -4 gives 6,
    // while -20 wraps to a huge value that the length check rejects. From the end, the offset
    // counts backwards, so 10 with length 100 gives 90. Seeking exactly to the length is allowed,
    // and a rejected seek keeps the old position.
    uint64_t target;
    switch (origin)
    {
        case kFileOriginBegin: target = uint64_t(offset); break;
        case kFileOriginCurrent: target = a->position + uint64_t(offset); break;
        case kFileOriginEnd: target = a->length - uint64_t(offset); break;
        default:
            a->position = 0;
            return true;
    }
    if (target > a->length)
        return false;
    a->position = target;
    return true;
}

uint64_t AssetCatalogFileSystemHandler::GetPosition(FileEntry& entry)
{
    OpenAsset* a = static_cast<OpenAsset*>(entry.file);
    return a ? a->position : 0;
}

uint64_t AssetCatalogFileSystemHandler::GetFileLength(FileEntry& entry)
{
    if (OpenAsset* a = static_cast<OpenAsset*>(entry.file))
        return a->length;
    uint64_t length = 0;
    return LoadAsset(entry.path, nullptr, &length) ? length : 0;
}

bool AssetCatalogFileSystemHandler::HandlesPath(const char* path)
{
    // An empty prefix would match every path, since comparing zero characters yields equality, so
    // it claims none.
    return path && !m_Prefix.empty() && std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

std::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path)
{
    return files_detail::JoinPath(m_Prefix, path ? path : "");
}

bool AssetCatalogFileSystemHandler::Exists(FileEntry& entry)
{
    return LoadAsset(entry.path, nullptr, nullptr);
}
