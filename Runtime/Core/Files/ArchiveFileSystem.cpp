#include "Runtime/Core/Files/ArchiveFileSystem.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Files/FilesInternal.h"
#include "Runtime/Core/Memory/Memory.h"

using namespace files_detail;

// ---------------------------------------------------------- ArchiveReadFile

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const StorageNode* node)
    : m_Reader(reader), m_Offset(node->offset), m_Size(node->size)
{
    m_Reader->Retain();
    m_Reader->OpenArchiveFile();
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

bool ArchiveReadFile::Close()
{
    if (m_Reader)
    {
        ArchiveStorageReader* r = m_Reader;
        m_Reader = nullptr;
        r->CloseArchiveFile();
        r->Release();
    }
    return true;
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!m_Reader || position > m_Size)
        return false;
    uint64_t n = std::min(size, m_Size - position);
    uint64_t got = 0;
    bool ok = m_Reader->Read(m_Offset + position, n, buffer, &got);
    m_Position = ok ? position + got : position;
    if (bytesRead)
        *bytesRead = got;
    return ok;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool ArchiveReadFile::Seek(int64_t offset, FileOrigin origin)
{
    uint64_t target;
    if (origin == kFileOriginEnd)
        target = m_Size - uint64_t(offset);
    else if (origin == kFileOriginCurrent)
        target = m_Position + uint64_t(offset);
    else
        target = uint64_t(offset);
    if (target >= m_Size)
        return false;
    m_Position = target;
    return true;
}

// -------------------------------------------------------- ArchiveFileSystem

ArchiveFileSystem::ArchiveFileSystem(const char* root) : m_Root(root ? root : "")
{
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.pop_back();
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    for (auto& kv : m_Mounted)
        kv.second->Release();
}

std::string ArchiveFileSystem::RelativePath(const char* path, bool* absolute) const
{
    const char* p = path ? path : "";
    bool abs = !m_Root.empty() && StartsWith(p, m_Root.c_str());
    if (abs)
        p += m_Root.size();
    if (*p == '/')
        ++p;
    if (absolute)
        *absolute = abs;
    return p;
}

const ArchiveFileSystem::NodeRef* ArchiveFileSystem::FindNode(const char* path)
{
    auto it = m_NodeMap.find(RelativePath(path, nullptr));
    return it == m_NodeMap.end() ? nullptr : &it->second;
}

void ArchiveFileSystem::Publish(ArchiveStorageReader* reader)
{
    m_Readers.push_back(reader);
    for (const StorageNode& node : reader->GetNodes())
        m_NodeMap[reader->GetMountPrefix() + node.path] = NodeRef{reader, &node};
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* mountPrefix)
{
    ArchiveStorageReader* reader = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
    if (reader->Initialize(archivePath, 0) != ArchiveStorageReader::kInitSuccess)
    {
        reader->Release();
        return false;
    }
    reader->SetMountPrefix(mountPrefix ? mountPrefix : "");
    {
        MutexLock lock(m_Mutex);
        if (!m_Mounted.emplace(archivePath, reader).second)
        {
            reader->CloseArchiveFile();
            reader->Release();
            return false;
        }
        Publish(reader);
    }
    reader->CloseArchiveFile();
    return true;
}

bool ArchiveFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    MutexLock lock(m_Mutex);
    Publish(reader);
    return true;
}

bool ArchiveFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    MutexLock lock(m_Mutex);
    auto it = std::find(m_Readers.begin(), m_Readers.end(), reader);
    if (it == m_Readers.end())
        return true;
    for (const StorageNode& node : reader->GetNodes())
        m_NodeMap.erase(reader->GetMountPrefix() + node.path);
    m_Readers.erase(it);
    return true;
}

bool ArchiveFileSystem::HasArchives()
{
    MutexLock lock(m_Mutex);
    return !m_Readers.empty();
}

bool ArchiveFileSystem::Open(FileEntry& entry, FileOpenMode mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    ArchiveReadFile* file;
    {
        MutexLock lock(m_Mutex);
        const NodeRef* ref = FindNode(entry.path);
        if (!ref)
            return false;
        file = ORVAN_NEW(ArchiveReadFile, kMemFile)(ref->reader, ref->node);
    }
    if (!file->IsValid())
    {
        ORVAN_DELETE(file, kMemFile);
        entry.lastError = kFileFailure;
        return false;
    }
    entry.handler = this;
    entry.accessorHandler = this;
    entry.file = file;
    return true;
}

bool ArchiveFileSystem::ReadAt(FileEntry& e, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    ArchiveReadFile* f = FileOf(e);
    return f && f->ReadAt(position, size, buffer, bytesRead);
}
bool ArchiveFileSystem::Read(FileEntry& e, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    ArchiveReadFile* f = FileOf(e);
    return f && f->Read(size, buffer, bytesRead);
}
bool ArchiveFileSystem::WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) { return false; }
bool ArchiveFileSystem::Write(FileEntry&, uint64_t, const void*, uint64_t*) { return false; }
bool ArchiveFileSystem::Seek(FileEntry& e, int64_t offset, FileOrigin origin)
{
    ArchiveReadFile* f = FileOf(e);
    return f && f->Seek(offset, origin);
}
uint64_t ArchiveFileSystem::GetPosition(FileEntry& e)
{
    ArchiveReadFile* f = FileOf(e);
    return f ? f->GetPosition() : 0;
}

bool ArchiveFileSystem::Close(FileEntry& e)
{
    ArchiveReadFile* f = FileOf(e);
    if (!f)
        return false;
    ORVAN_DELETE(f, kMemFile);
    e.file = nullptr;
    e.lastError = kFileOk;
    return true;
}

uint64_t ArchiveFileSystem::GetFileLength(FileEntry& e)
{
    if (ArchiveReadFile* f = FileOf(e))
        return f->GetFileLength();
    MutexLock lock(m_Mutex);
    const NodeRef* ref = FindNode(e.path);
    return ref ? ref->node->size : 0;
}

bool ArchiveFileSystem::HandlesPath(const char* path)
{
    return path && !m_Root.empty() && std::strstr(path, m_Root.c_str()) != nullptr;
}

std::string ArchiveFileSystem::ToAbsolutePath(const char* path)
{
    return files_detail::JoinPath(m_Root, path ? path : "");
}

bool ArchiveFileSystem::IsAbsolutePath(const char* path)
{
    return path && !m_Root.empty() && StartsWith(path, m_Root.c_str());
}

bool ArchiveFileSystem::GetParentDirectory(const char* path, std::string& parent)
{
    parent = files_detail::DeleteLastPathNameComponent(path);
    MutexLock lock(m_Mutex);
    return FindNode(parent.c_str()) != nullptr;
}

bool ArchiveFileSystem::IsDirectory(FileEntry& e)
{
    MutexLock lock(m_Mutex);
    const NodeRef* ref = FindNode(e.path);
    return ref && (ref->node->flags & kArchiveNodeDirectory);
}

bool ArchiveFileSystem::Exists(FileEntry& e)
{
    MutexLock lock(m_Mutex);
    return FindNode(e.path) != nullptr;
}

bool ArchiveFileSystem::Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, void*, uint32_t flags)
{
    bool absolute = false;
    std::string rel = RelativePath(entry.path, &absolute);
    if (!rel.empty() && rel.back() == '/')
        rel.pop_back();
    MutexLock lock(m_Mutex);
    std::map<std::string, NodeRef>::iterator it;
    size_t prefixLength;
    if (rel.empty())
    {
        it = m_NodeMap.begin();
        prefixLength = 0;
    }
    else
    {
        it = m_NodeMap.find(rel);
        if (it == m_NodeMap.end())
            return false;
        ++it;
        prefixLength = rel.size() + 1;
    }
    for (; it != m_NodeMap.end() && it->first.compare(0, rel.size(), rel) == 0; ++it)
    {
        const std::string& key = it->first;
        if (!recursive && key.find('/', prefixLength) != std::string::npos)
            continue;
        std::string p = absolute ? m_Root + "/" + key : key;
        FileEntryInfo info;
        info.SetPath(p.c_str());
        info.isDirectory = (it->second.node->flags & kArchiveNodeDirectory) != 0;
        if (IsFilteredFileEntry(LastPathComponent(info.path), info.isDirectory, false, flags))
            continue;
        list.push_back(info);
    }
    return true;
}
