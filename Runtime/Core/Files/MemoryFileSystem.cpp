#include "Runtime/Core/Files/MemoryFileSystem.h"

#include <cstring>

#include "Runtime/Core/Files/FilesInternal.h"
#include "Runtime/Core/Memory/Memory.h"

using namespace files_detail;

MemoryFileSystem::MemoryFileSystem(const char* root) : m_Root(root ? root : "")
{
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.pop_back();
    m_Nodes[std::string()] = Node();
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& kv : m_Nodes)
        if (kv.second.data)
            kv.second.data->Release();
}

std::string MemoryFileSystem::KeyOf(const char* path) const
{
    const char* p = path ? path : "";
    if (!m_Root.empty())
        if (const char* found = std::strstr(p, m_Root.c_str()))
            p = found + m_Root.size();
    while (*p == '/')
        ++p;
    std::string key = p;
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

bool MemoryFileSystem::IsBelow(const std::string& key, const std::string& dir)
{
    if (dir.empty())
        return !key.empty();
    return key.size() > dir.size() && key.compare(0, dir.size(), dir) == 0 && key[dir.size()] == '/';
}

bool MemoryFileSystem::Open(FileEntry& entry, FileOpenMode mode, uint32_t)
{
    MemoryFile* file = nullptr;
    std::string key = KeyOf(entry.path);
    {
        MutexLock lock(m_Mutex);
        if (mode == kFileOpenRead)
        {
            auto it = m_Nodes.find(key);
            if (it == m_Nodes.end() || !it->second.data || it->second.state == kOpenForWriting)
                return false;
            it->second.state = kOpenForReading;
            file = ORVAN_NEW(MemoryFile, kMemFile)(kMemFile, it->second.data, kFileOpenRead);
        }
        else if (mode == kFileOpenWrite || mode == kFileOpenReadWrite || mode == kFileOpenAppend)
        {
            auto it = m_Nodes.find(key);
            if (it == m_Nodes.end())
            {
                Node n;
                n.data = ORVAN_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 8192);
                it = m_Nodes.emplace(key, n).first;
            }
            Node& node = it->second;
            if (!node.data || node.state == kOpenForWriting)
                return false;
            node.state = kOpenForWriting;
            file = ORVAN_NEW(MemoryFile, kMemFile)(kMemFile, node.data, mode);
            bool ok = true;
            if (mode == kFileOpenWrite)
                ok = file->SetFileLength(0);
            else if (mode == kFileOpenAppend)
                ok = file->Seek(0, kFileOriginEnd);
            if (!ok)
                file->Close();
        }
        else
            return false;
    }
    if (file && file->IsValid())
    {
        entry.handler = this;
        entry.accessorHandler = this;
        entry.file = file;
        return true;
    }
    ORVAN_DELETE(file, kMemFile);
    entry.lastError = kFileFailure;
    return false;
}

bool MemoryFileSystem::ReadAt(FileEntry& e, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFile* f = FileOf(e);
    return f && f->ReadAt(position, size, buffer, bytesRead);
}
bool MemoryFileSystem::Read(FileEntry& e, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFile* f = FileOf(e);
    return f && f->Read(size, buffer, bytesRead);
}
bool MemoryFileSystem::WriteAt(FileEntry& e, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    MemoryFile* f = FileOf(e);
    return f && f->WriteAt(position, size, data, bytesWritten);
}
bool MemoryFileSystem::Write(FileEntry& e, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    MemoryFile* f = FileOf(e);
    return f && f->Write(size, data, bytesWritten);
}
bool MemoryFileSystem::Seek(FileEntry& e, int64_t offset, FileOrigin origin)
{
    MemoryFile* f = FileOf(e);
    return f && f->Seek(offset, origin);
}
uint64_t MemoryFileSystem::GetPosition(FileEntry& e)
{
    MemoryFile* f = FileOf(e);
    return f ? f->GetPosition() : 0;
}
bool MemoryFileSystem::SetFileLength(FileEntry& e, uint64_t size)
{
    MemoryFile* f = FileOf(e);
    return f && f->SetFileLength(size);
}

uint64_t MemoryFileSystem::GetFileLength(FileEntry& e)
{
    if (MemoryFile* f = FileOf(e))
        return f->GetFileLength();
    MutexLock lock(m_Mutex);
    auto it = m_Nodes.find(KeyOf(e.path));
    if (it == m_Nodes.end() || !it->second.data)
        return 0;
    return it->second.data->GetSize();
}

bool MemoryFileSystem::Close(FileEntry& e)
{
    MemoryFile* f = FileOf(e);
    if (!f)
        return false;
    ORVAN_DELETE(f, kMemFile);
    e.lastError = kFileOk;
    e.file = nullptr;
    MutexLock lock(m_Mutex);
    auto it = m_Nodes.find(KeyOf(e.path));
    if (it != m_Nodes.end() && (!it->second.data || it->second.data->GetRefCount() == 1))
        it->second.state = kClosed;
    return true;
}

bool MemoryFileSystem::HandlesPath(const char* path)
{
    return path && !m_Root.empty() && std::strstr(path, m_Root.c_str()) != nullptr;
}

std::string MemoryFileSystem::ToAbsolutePath(const char* path)
{
    return files_detail::JoinPath(m_Root, path ? path : "");
}

bool MemoryFileSystem::IsAbsolutePath(const char* path)
{
    return path && StartsWith(path, m_Root.c_str());
}

bool MemoryFileSystem::GetParentDirectory(const char* path, std::string& parent)
{
    parent = files_detail::DeleteLastPathNameComponent(path);
    MutexLock lock(m_Mutex);
    return m_Nodes.count(KeyOf(parent.c_str())) != 0;
}

const char* MemoryFileSystem::GetFileName(const char* path)
{
    return LastPathComponent(path);
}

bool MemoryFileSystem::IsDirectory(FileEntry& e)
{
    MutexLock lock(m_Mutex);
    auto it = m_Nodes.find(KeyOf(e.path));
    return it != m_Nodes.end() && !it->second.data;
}

DateTime MemoryFileSystem::GetLastModified(FileEntry& e)
{
    MutexLock lock(m_Mutex);
    auto it = m_Nodes.find(KeyOf(e.path));
    return it == m_Nodes.end() ? DateTime() : it->second.modified;
}

bool MemoryFileSystem::IsLocked(FileEntry& e)
{
    MutexLock lock(m_Mutex);
    auto it = m_Nodes.find(KeyOf(e.path));
    return it != m_Nodes.end() && it->second.data && it->second.state == kOpenForWriting;
}

bool MemoryFileSystem::CreateAsFile(FileEntry& e)
{
    MutexLock lock(m_Mutex);
    std::string key = KeyOf(e.path);
    if (m_Nodes.count(key))
        return false;
    Node n;
    n.data = ORVAN_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 8192);
    m_Nodes.emplace(key, n);
    return true;
}

bool MemoryFileSystem::CreateAsDirectory(FileEntry& e)
{
    MutexLock lock(m_Mutex);
    std::string key = KeyOf(e.path);
    if (m_Nodes.count(key))
        return false;
    m_Nodes.emplace(key, Node());
    return true;
}

bool MemoryFileSystem::Delete(FileEntry& e, bool recursive)
{
    std::string key = KeyOf(e.path);
    if (key.empty())
        return false;
    MutexLock lock(m_Mutex);
    auto it = m_Nodes.find(key);
    if (it == m_Nodes.end())
        return false;
    if (it->second.data)
    {
        it->second.data->Release();
        m_Nodes.erase(it);
        return true;
    }
    auto next = std::next(it);
    auto end = next;
    bool hasChildren = false;
    while (end != m_Nodes.end() && end->first.compare(0, key.size(), key) == 0)
    {
        if (IsBelow(end->first, key))
            hasChildren = true;
        ++end;
    }
    if (hasChildren && !recursive)
        return false;
    for (auto c = next; c != end;)
    {
        if (IsBelow(c->first, key))
        {
            if (c->second.data)
                c->second.data->Release();
            c = m_Nodes.erase(c);
        }
        else
            ++c;
    }
    m_Nodes.erase(key);
    return true;
}

bool MemoryFileSystem::Move(FileEntry& from, FileEntry& to)
{
    std::string fromKey = KeyOf(from.path);
    if (fromKey.empty())
        return false;
    std::string toKey = KeyOf(to.path);
    MutexLock lock(m_Mutex);
    auto src = m_Nodes.find(fromKey);
    if (src == m_Nodes.end() || !src->second.data)
        return false;
    auto dst = m_Nodes.find(toKey);
    if (dst != m_Nodes.end())
    {
        if (!dst->second.data || dst->second.state == kOpenForWriting || dst == src)
            return false;
        dst->second.data->Release();
        dst->second.data = nullptr;
    }
    else
        dst = m_Nodes.emplace(toKey, Node()).first;
    dst->second.data = src->second.data;
    m_Nodes.erase(src);
    return true;
}

bool MemoryFileSystem::Enumerate(FileEntry& e, FileEntryInfoList& list, bool recursive, void*, uint32_t flags)
{
    bool absolute = IsAbsolutePath(e.path);
    std::string key = KeyOf(e.path);
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    MutexLock lock(m_Mutex);
    auto it = m_Nodes.find(key);
    if (it == m_Nodes.end())
        return false;
    for (++it; it != m_Nodes.end() && it->first.compare(0, key.size(), key) == 0; ++it)
    {
        const std::string& k = it->first;
        if (!IsBelow(k, key))
            continue;
        size_t start = key.empty() ? 0 : key.size() + 1;
        if (!recursive && k.find('/', start) != std::string::npos)
            continue;
        std::string p = absolute ? m_Root + "/" + k : k;
        FileEntryInfo info;
        info.SetPath(p.c_str());
        info.isDirectory = it->second.data == nullptr;
        info.lastModified = it->second.modified;
        if (IsFilteredFileEntry(LastPathComponent(info.path), info.isDirectory, false, flags))
            continue;
        list.push_back(info);
    }
    return true;
}

bool MemoryFileSystem::Exists(FileEntry& e)
{
    MutexLock lock(m_Mutex);
    return m_Nodes.count(KeyOf(e.path)) != 0;
}

bool MemoryFileSystem::HasOnlyRootNode()
{
    MutexLock lock(m_Mutex);
    return m_Nodes.size() == 1;
}
