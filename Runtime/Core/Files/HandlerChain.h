/*
 * Keeps a list of handlers behind the one FileSystemHandler interface, so a caller can treat the
 * group as a single handler. Operations on paths and entries, such as Open and Delete, have their
 * own bodies out of line, while calls that move data through an open file are refused on the spot.
 * Push fills the list that the chain works from. That list has no lock, so pushing while another
 * thread uses the chain is a data race.
 */
#pragma once
// A handler that answers for several handlers in turn, last pushed first.
#include <vector>

#include "Runtime/Core/Files/FileSystemHandler.h"

class HandlerChain final : public FileSystemHandler
{
public:
    // The chain stores the bare pointer and deletes nothing, so a handler must outlive it. Null
    // and repeats are not turned away: pushing one handler twice gives a count of 2.
    void Push(FileSystemHandler* handler) { m_Handlers.push_back(handler); }
    size_t GetHandlerCount() const { return m_Handlers.size(); }

    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) override;
    // The refused calls leave the entry and the byte count untouched, so a caller must not read
    // the count after a false result.
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    // Succeeds because the chain holds no stream of its own that would need closing.
    bool Close(FileEntry&) override { return true; }
    bool Seek(FileEntry&, int64_t, FileOrigin) override { return false; }
    uint64_t GetPosition(FileEntry&) override { return 0; }
    bool SetFileLength(FileEntry&, uint64_t) override { return false; }
    uint64_t GetFileLength(FileEntry& entry) override;

    bool HandlesPath(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void DetachEntry(FileEntry&) override {}
    const char* GetName() const override { return "Chain"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    const char* GetFileName(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool IsReadOnly(FileEntry& entry) override;
    bool IsSymbolicLink(FileEntry& entry) override;
    DateTime GetLastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetReadOnly(const char* path, bool value) override;
    bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry& entry) override { return Delete(entry, true); }
    bool ResolveSymbolicLink(FileEntry& entry, FileEntry& target) override;
    bool Lock(FileEntry& entry, FileLockMode mode) override;
    bool Copy(FileEntry& from, FileEntry& to) override;
    bool Move(FileEntry& from, FileEntry& to) override;
    std::pair<uint64_t, uint64_t> GetSpaceInfo(const char* path) override;
    bool ExistsUnless(FileEntry& entry, uint32_t value) override;
    bool Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, void* userData, uint32_t filterFlags) override;
    bool Touch(FileEntry&) override { return false; }
    bool Exists(FileEntry& entry) override;

private:
    FileSystemHandler* FindExisting(FileEntry& entry);
    std::vector<FileSystemHandler*> m_Handlers;
};
