/*
 * Presents a stack of file-system handlers as a single handler. Yes-or-no operations stop at the
 * first handler that returns true, property queries go only to the first handler in which the
 * entry exists, and enumeration asks them all and merges the results. For the same path, a handler
 * pushed later hides one pushed earlier. The order of m_Handlers therefore decides the answers.
 */
#include "Runtime/Core/Files/HandlerChain.h"

#include <cstring>

// Every slot walks the handlers from the last pushed to the first. The entry
// is handed to each handler as it is; a handler that succeeds leaves itself
// in the entry (an opened file then talks to that handler directly).
#define CHAIN_ANY_TRUE(call)                                              \
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)    \
    {                                                                     \
        FileSystemHandler* h = *it;                                       \
        if (call)                                                         \
            return true;                                                  \
    }                                                                     \
    return false;

// The h in each argument is the macro's loop variable, and the call is evaluated anew for each
// handler. The loop never resets lastError, so after a failure it holds whatever the handlers left
// there.
bool HandlerChain::Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) { CHAIN_ANY_TRUE(h->Open(entry, mode, flags)) }
bool HandlerChain::HandlesPath(const char* path) { CHAIN_ANY_TRUE(h->HandlesPath(path)) }
bool HandlerChain::IsAbsolutePath(const char* path) { CHAIN_ANY_TRUE(h->IsAbsolutePath(path)) }
bool HandlerChain::GetParentDirectory(const char* path, std::string& parent) { CHAIN_ANY_TRUE(h->GetParentDirectory(path, parent)) }
bool HandlerChain::IsLocked(FileEntry& entry) { CHAIN_ANY_TRUE(h->IsLocked(entry)) }
bool HandlerChain::SetReadOnly(const char* path, bool value) { CHAIN_ANY_TRUE(h->SetReadOnly(path, value)) }
bool HandlerChain::SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value) { CHAIN_ANY_TRUE(h->SetFileFlags(entry, mask, value)) }
bool HandlerChain::CreateAsFile(FileEntry& entry) { CHAIN_ANY_TRUE(h->CreateAsFile(entry)) }
bool HandlerChain::CreateAsDirectory(FileEntry& entry) { CHAIN_ANY_TRUE(h->CreateAsDirectory(entry)) }
// Stops at the first success, so a copy of the same path in a lower handler remains and Exists can
// still be true afterwards.
bool HandlerChain::Delete(FileEntry& entry, bool recursive) { CHAIN_ANY_TRUE(h->Delete(entry, recursive)) }
bool HandlerChain::ResolveSymbolicLink(FileEntry& entry, FileEntry& target) { CHAIN_ANY_TRUE(h->ResolveSymbolicLink(entry, target)) }
bool HandlerChain::Lock(FileEntry& entry, FileLockMode mode) { CHAIN_ANY_TRUE(h->Lock(entry, mode)) }
// Both entries go to the same handler; the chain itself does not carry data from one handler to
// another.
bool HandlerChain::Copy(FileEntry& from, FileEntry& to) { CHAIN_ANY_TRUE(h->Copy(from, to)) }
bool HandlerChain::Move(FileEntry& from, FileEntry& to) { CHAIN_ANY_TRUE(h->Move(from, to)) }
bool HandlerChain::ExistsUnless(FileEntry& entry, uint32_t value) { CHAIN_ANY_TRUE(h->ExistsUnless(entry, value)) }
bool HandlerChain::Exists(FileEntry& entry) { CHAIN_ANY_TRUE(h->Exists(entry)) }

#undef CHAIN_ANY_TRUE

std::string HandlerChain::ToAbsolutePath(const char* path)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        std::string r = (*it)->ToAbsolutePath(path);
        // Compares text, not pointers. The path must not be null, since it is compared with and
        // converted to a std::string.
        if (r != path)
            return r;
    }
    return path;
}

const char* HandlerChain::GetFileName(const char* path)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        if (const char* r = (*it)->GetFileName(path))
            return r;
    return nullptr;
}

// Needed where false or 0 is a valid answer. With a file in the top handler and a directory of the
// same name below it, an any-true walk would pass over the file and report a directory.
FileSystemHandler* HandlerChain::FindExisting(FileEntry& entry)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        if ((*it)->Exists(entry))
            return *it;
    return nullptr;
}

bool HandlerChain::IsDirectory(FileEntry& entry)
{
    FileSystemHandler* h = FindExisting(entry);
    return h && h->IsDirectory(entry);
}

bool HandlerChain::IsReadOnly(FileEntry& entry)
{
    FileSystemHandler* h = FindExisting(entry);
    return h && h->IsReadOnly(entry);
}

bool HandlerChain::IsSymbolicLink(FileEntry& entry)
{
    FileSystemHandler* h = FindExisting(entry);
    return h && h->IsSymbolicLink(entry);
}

DateTime HandlerChain::GetLastModified(FileEntry& entry)
{
    FileSystemHandler* h = FindExisting(entry);
    return h ? h->GetLastModified(entry) : DateTime();
}

uint64_t HandlerChain::GetFileLength(FileEntry& entry)
{
    FileSystemHandler* h = FindExisting(entry);
    // An empty file on top gives 0 even if a lower handler has 500 bytes under that path. A path
    // that no handler knows also gives 0.
    return h ? h->GetFileLength(entry) : 0;
}

std::pair<uint64_t, uint64_t> HandlerChain::GetSpaceInfo(const char* path)
{
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        auto r = (*it)->GetSpaceInfo(path);
        // One nonzero half is enough, so a full volume such as {0, 100} counts as an answer.
        if (r.first != 0 || r.second != 0)
            return r;
    }
    return {0, 0};
}

bool HandlerChain::Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, void* userData, uint32_t filterFlags)
{
    bool any = false;
    // The |= operator does not short-circuit, so later handlers still run after a success. A path
    // present in two handlers can appear twice in the list.
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        any |= (*it)->Enumerate(entry, list, recursive, userData, filterFlags);
    return any;
}

// Binds the entry to the chain and not to a member, so calls through these pointers search the
// handlers again each time.
void HandlerChain::AttachEntry(FileEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}
