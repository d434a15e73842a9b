/*
 * Turns paths into open serialized files and persistent references into instance IDs, and back. A
 * path becomes an index through InsertPathName, which also makes its stream entry and two
 * numbering tables; OpenStream turns the index into an open file and numbers that file's
 * externals; the remapper links (index, local identifier) to an ID. When a file is read,
 * LocalToInstanceID translates its references through the file at m_LoadingFileIndex. When one is
 * written, BeginWritingFile comes first, InstanceIDToLocal then numbers each reference, and
 * EndWritingFile hands back the externals collected on the way. m_MainLock guards the streams,
 * tables and mappings, and helpers such as OpenStream leave taking it to their callers.
 */
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

#include <algorithm>

#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Strings/PathNameUtility.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/SerializedFile/ReadConversions.h"

namespace
{
PersistentManager* s_PersistentManager = nullptr;

// Compares the path as it was numbered, before any remap, and by exact spelling. OpenStream
// therefore passes the original path here and not the absolute one.
bool IsBuiltinResourcesPath(const std::string& path)
{
    return path == "library/orvan default resources" || path == "library/orvan editor resources";
}

bool FileExists(const std::string& path)
{
    FileEntry entry(path.c_str());
    return entry.Exists() && !entry.IsDirectory();
}
} // namespace

// Identifier mapping.

InstanceID InstanceIDRemapper::Next()
{
    // Tested before the addition, so the sum cannot overflow. From 0x7FFFFFFC one more step gives
    // 0x7FFFFFFE, the last ID; after that each call answers 0 and leaves m_Highest as it is.
    if (m_Highest > kHighestInstanceID - 2)
        return 0;
    m_Highest += 2;
    return m_Highest;
}

InstanceID InstanceIDRemapper::GetOrCreate(const SerializedObjectIdentifier& id)
{
    if (id.serializedFileIndex == -1)
        return 0;
    // The reservation is asked before the ordinary maps, because reserved IDs are not stored in
    // those. With a range of 10 to 30, local identifiers 0 to 10 fit, and local identifier 3 gives
    // 10 + 2 * 3 = 16.
    if (m_RangeFile != -1 && id.serializedFileIndex == m_RangeFile)
    {
        if (m_RangeByObject)
        {
            auto it = m_RangeObjects.find(id.localIdentifierInFile);
            if (it != m_RangeObjects.end())
                return it->second;
        }
        else if (id.localIdentifierInFile >= 0 && id.localIdentifierInFile <= (int64_t(m_RangeLast) - m_RangeFirst) / 2)
            return static_cast<InstanceID>(int64_t(m_RangeFirst) + 2 * id.localIdentifierInFile);
        // Outside the reserved IDs: an ordinary mapping, never another file's ID.
    }
    auto it = m_Forward.find(id);
    if (it != m_Forward.end())
        return it->second;
    const InstanceID next = Next();
    // Nothing is stored when the IDs have run out, so 0 never becomes a key of the reverse map.
    if (next == 0)
        return 0;
    // The two maps mirror each other: Find and Remove start from the ID, GetOrCreate and
    // RemoveFile from the identifier. A change to one needs the same change to the other.
    m_Forward.emplace(id, next);
    m_Reverse.emplace(next, id);
    return next;
}

bool InstanceIDRemapper::Find(InstanceID id, SerializedObjectIdentifier& out) const
{
    // Undoes the arithmetic of GetOrCreate: in a range that starts at 10, ID 16 gives local
    // identifier (16 - 10) / 2 = 3. In range mode this answers for IDs between the ends even if no
    // listed object has that identifier.
    if (m_RangeFile != -1)
    {
        if (m_RangeByObject)
        {
            auto it = m_RangeObjectsReverse.find(id);
            if (it != m_RangeObjectsReverse.end())
            {
                out = {m_RangeFile, it->second};
                return true;
            }
        }
        else if (id >= m_RangeFirst && id <= m_RangeLast)
        {
            out.serializedFileIndex = m_RangeFile;
            out.localIdentifierInFile = (int64_t(id) - m_RangeFirst) / 2;
            return true;
        }
    }
    auto it = m_Reverse.find(id);
    if (it == m_Reverse.end())
    {
        out = SerializedObjectIdentifier{-1, 0};
        return false;
    }
    out = it->second;
    return true;
}

SerializedObjectIdentifier InstanceIDRemapper::Lookup(InstanceID id) const
{
    SerializedObjectIdentifier out;
    // The result can be ignored, since Find fills the output on failure too.
    Find(id, out);
    return out;
}

void InstanceIDRemapper::Remove(InstanceID id)
{
    // Looks only at the ordinary mappings. An ID that exists just in a reservation is not found
    // here and stays until ClearRange.
    auto it = m_Reverse.find(id);
    if (it == m_Reverse.end())
        return;
    m_Forward.erase(it->second);
    m_Reverse.erase(it);
}

void InstanceIDRemapper::RemoveFile(int32_t fileIndex, std::vector<InstanceID>* removed)
{
    // Keys sort by file index first, so the mappings of one file lie next to each other. The
    // smallest local identifier is the starting point because negative ones are allowed.
    auto it = m_Forward.lower_bound({fileIndex, INT64_MIN});
    while (it != m_Forward.end() && it->first.serializedFileIndex == fileIndex)
    {
        // The reverse entry goes first, while the iterator still gives its ID. IDs of a
        // reservation are dropped with it below and are not appended to the list.
        m_Reverse.erase(it->second);
        if (removed)
            removed->push_back(it->second);
        it = m_Forward.erase(it);
    }
    if (m_RangeFile == fileIndex)
        ClearRange();
}

void InstanceIDRemapper::SetRange(InstanceID first, InstanceID last, int32_t fileIndex)
{
    // One file at a time can hold a reservation. Clearing first also drops the per-object maps of
    // an earlier one, which would otherwise be consulted in place of the new range.
    ClearRange();
    m_RangeFirst = first;
    m_RangeLast = last;
    m_RangeFile = fileIndex;
}

void InstanceIDRemapper::ClearRange()
{
    m_RangeFirst = 0;
    m_RangeLast = 0;
    m_RangeFile = -1;
    m_RangeByObject = false;
    m_RangeObjects.clear();
    m_RangeObjectsReverse.clear();
}

void InstanceIDRemapper::ReserveFile(int32_t fileIndex, const int64_t* localIdentifiers, int count, InstanceID* instanceIDs)
{
    // Both bounds start at 0, so the range always includes local identifier 0. An empty list
    // passes the test below as well and takes a range of a single ID.
    int64_t lowest = 0;
    int64_t highest = 0;
    for (int i = 0; i < count; ++i)
    {
        lowest = std::min(lowest, localIdentifiers[i]);
        highest = std::max(highest, localIdentifiers[i]);
    }
    const int64_t first = int64_t(m_Highest) + 2;
    // The limit is divided instead of the identifier doubled, so a huge local identifier cannot
    // overflow. With m_Highest at 8 and identifiers 1 and 4, first is 10, last is 18, and the
    // objects get 12 and 18.
    if (lowest >= 0 && first <= kHighestInstanceID && highest <= (kHighestInstanceID - first) / 2)
    {
        const int64_t last = first + 2 * highest;
        SetRange(InstanceID(first), InstanceID(last), fileIndex);
        // Moves past the whole range, gaps included, so that Next cannot hand out an ID inside it.
        // Identifiers 1 and 1000 thus use up 1001 IDs.
        m_Highest = InstanceID(last);
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = InstanceID(first + 2 * localIdentifiers[i]);
        return;
    }
    // Identifiers too far apart (or negative) for one range: one ID for each object.
    ClearRange();
    m_RangeFile = fileIndex;
    m_RangeByObject = true;
    for (int i = 0; i < count; ++i)
    {
        // An identifier listed twice gets the same ID both times.
        auto it = m_RangeObjects.find(localIdentifiers[i]);
        if (it == m_RangeObjects.end())
        {
            const InstanceID next = Next();
            // An object left without an ID gets 0 and no entry, and the loop still fills the rest
            // of the output.
            if (next == 0)
            {
                instanceIDs[i] = 0;
                continue;
            }
            it = m_RangeObjects.emplace(localIdentifiers[i], next).first;
            m_RangeObjectsReverse.emplace(next, localIdentifiers[i]);
        }
        instanceIDs[i] = it->second;
    }
}

// The manager.

PersistentManager::PersistentManager(int cacheBlockCount) : m_CacheBlockCount(cacheBlockCount)
{
    RegisterReadConversions();
}

PersistentManager::~PersistentManager()
{
    MutexLock lock(m_MainLock);
    // The derived path table is already destroyed at this point, so ReleaseStream must not call
    // the virtual path functions. It needs only the index.
    for (size_t i = 0; i < m_Streams.size(); ++i)
        ReleaseStream(int32_t(i), true);
    UnregisterReadConversions();
}

// A path index is a position in all three containers, so they have to grow together.
// InsertPathName calls this once for each new path.
void PersistentManager::AddStream()
{
    m_Streams.emplace_back();
    m_LocalToGlobal.emplace_back();
    m_GlobalToLocal.emplace_back();
}

void PersistentManager::ReleaseStream(int32_t index, bool dropDestroyedList)
{
    // The entry itself stays, since indexes are permanent, and it keeps its load error, error
    // count and flags. The numbering tables belong to the open file and are filled again by
    // NumberExternals at the next open.
    StreamEntry& stream = m_Streams[index];
    if (stream.file)
    {
        stream.file->Release();
        stream.file = nullptr;
    }
    if (dropDestroyedList)
        stream.destroyed.reset();
    m_LocalToGlobal[index].clear();
    m_GlobalToLocal[index].clear();
}

void PersistentManager::SetPathRemap(const std::string& path, const std::string& replacement)
{
    // The remap is consulted only when a path is resolved, so a file that is already open is not
    // affected. An empty replacement removes the entry.
    MutexLock lock(m_MainLock);
    if (replacement.empty())
        m_PathRemaps.erase(path);
    else
        m_PathRemaps[path] = replacement;
}

std::string PersistentManager::RemapToAbsolutePath(const std::string& path)
{
    auto it = m_PathRemaps.find(path);
    return GetFileSystem().ToAbsolutePath(it != m_PathRemaps.end() ? it->second.c_str() : path.c_str());
}

PersistentManager::StreamEntry* PersistentManager::OpenStream(int32_t index)
{
    // Null means a bad index only. A file that cannot be opened gives an entry whose file is null,
    // so callers have to test both.
    if (index < 0 || size_t(index) >= m_Streams.size())
        return nullptr;
    StreamEntry& stream = m_Streams[index];
    if (stream.file)
        return &stream;
    const std::string path = PathIDToPathName(index);
    if (path.empty())
        return &stream;
    const std::string absolute = RemapToAbsolutePath(path);
    // Leaves loadError untouched, which is why IsUnloadableFile checks for a missing file itself.
    // No failure is remembered as final: the next call tries to open the file again.
    if (!FileExists(absolute))
        return &stream;
    const uint32_t options = IsBuiltinResourcesPath(path) ? uint32_t(kSerializedFileOptionBuiltinResources) : 0u;
    SerializedFile* file = CreateSerializedFile();
    // Companion images: "resG" and "res" are held in memory; "resS" streams and is never loaded here.
    const char* const kImageExtensions[2] = {"resG", "res"};
    for (int slot = 0; slot < 2; ++slot)
    {
        const core::string imagePath = PathWithExtension(absolute, kImageExtensions[slot]);
        if (!FileExists(imagePath.c_str()))
            continue;
        ResourceImage* image = ORVAN_NEW(ResourceImage, kMemFile)();
        // An image that is absent or fails to load leaves its slot unset and does not stop the
        // file from opening.
        if (image->Load(imagePath.c_str()))
            file->SetResourceImage(slot, image);
        else
            ORVAN_DELETE(image, kMemFile);
    }
    stream.loadError = file->InitializeRead(absolute, kSerializedFileCacheBlockSize, m_CacheBlockCount, options, 0, -1);
    // The error stays on the entry after the file is released, for GetStreamLoadError and
    // IsUnloadableFile to read.
    if (stream.loadError != kSerializedFileLoadSuccess)
    {
        file->Release();
        return &stream;
    }
    // Has to be set before NumberExternals, which reads the externals through this entry.
    stream.file = file;
    stream.unloaded = false;
    NumberExternals(index);
    return &stream;
}

void PersistentManager::NumberExternals(int32_t index)
{
    const std::vector<SerializedExternalEntry>& externals = m_Streams[index].file->GetExternals();
    for (size_t k = 1; k <= externals.size(); ++k)
    {
        // InsertPathName may add a stream and so move the elements of both table vectors. The
        // global index is therefore worked out first, and the tables are indexed anew on each pass
        // instead of through a kept reference. The externals are only numbered here, not opened.
        const int32_t global = InsertPathName(externals[k - 1].path, true);
        m_LocalToGlobal[index][int32_t(k)] = global;
        m_GlobalToLocal[index][global] = int32_t(k);
    }
    // Written last, so that a file which lists itself as an external still maps to 0. For
    // externals { a, b } the local numbers are 0 for the file, 1 for a and 2 for b.
    m_LocalToGlobal[index][0] = index;
    m_GlobalToLocal[index][index] = 0;
}

SerializedFile* PersistentManager::GetSerializedFile(const std::string& path)
{
    // m_MainLock is not taken here for the open. A caller should hold it for as long as it uses
    // the file, because an unload on another thread can release it.
    StreamEntry* stream = OpenStream(InsertPathName(path, true));
    return stream ? stream->file : nullptr;
}

bool PersistentManager::IsFileOpen(const std::string& path)
{
    MutexLock lock(m_MainLock);
    // Asks without creating, so a mere query gives an unknown path no index and no stream entry.
    const int32_t index = InsertPathName(path, false);
    return index >= 0 && m_Streams[index].file != nullptr;
}

std::string PersistentManager::GetStreamLoadError(const std::string& path)
{
    MutexLock lock(m_MainLock);
    // Tries to open the file, so the answer reflects the present attempt. A file that does not
    // exist sets no error, and for one that never failed before the result is empty.
    StreamEntry* stream = OpenStream(InsertPathName(path, true));
    if (!stream)
        return std::string();
    if (stream->loadError == kSerializedFileLoadVersionTooNew)
        return FormatString("Failed to load '%s' because its serialized file version is higher than what this version of Orvan supports.", path.c_str()).c_str();
    if (stream->loadError == kSerializedFileLoadFailed)
        return FormatString("Unknown error occurred while loading '%s'.", path.c_str()).c_str();
    return std::string();
}

uint32_t PersistentManager::GetReadErrorCount(const std::string& path)
{
    MutexLock lock(m_MainLock);
    const int32_t index = InsertPathName(path, false);
    return index >= 0 ? m_Streams[index].readErrors : 0;
}

std::vector<std::string> PersistentManager::GetUnloadableExternalFiles(const std::string& path)
{
    MutexLock lock(m_MainLock);
    std::vector<std::string> unloadable;
    const int32_t index = InsertPathName(path, true);
    StreamEntry* stream = OpenStream(index);
    if (!stream || !stream->file)
        return unloadable;
    // Works on a copy while IsUnloadableFile opens the external files in turn.
    const std::vector<SerializedExternalEntry> externals = stream->file->GetExternals();
    for (size_t k = 1; k <= externals.size(); ++k)
    {
        auto it = m_LocalToGlobal[index].find(int32_t(k));
        // Asked without reporting, so the query does not use up the one log message that a real
        // reference into the file would cause.
        if (it != m_LocalToGlobal[index].end() && IsUnloadableFile(it->second, false))
            unloadable.push_back(externals[k - 1].path);
    }
    return unloadable;
}

bool PersistentManager::IsUnloadableFile(int32_t index, bool report)
{
    // The attempt to open comes first because it brings loadError up to date for the test below.
    StreamEntry* stream = OpenStream(index);
    if (!stream || stream->file)
        return false;
    // A stream loaded from memory or an archive has no file of its own to look for.
    const std::string path = PathIDToPathName(index);
    if (path.empty())
        return false;
    const bool missing = !FileExists(RemapToAbsolutePath(path));
    // The file is there and no load has failed, so there is nothing to hold against it.
    if (!missing && stream->loadError == kSerializedFileLoadSuccess)
        return false;
    if (report && !stream->unloadableReported)
    {
        stream->unloadableReported = true;
        ErrorString(missing ? FormatString("The file '%s' cannot be loaded: it does not exist.", path.c_str()).c_str()
                            : FormatString("The file '%s' cannot be loaded: it could not be read.", path.c_str()).c_str());
    }
    return true;
}

bool PersistentManager::ReferencesUnloadableFile(InstanceID id)
{
    SerializedObjectIdentifier identifier;
    // Tries to open the file the ID belongs to. An unknown ID answers false.
    return m_Remapper.Find(id, identifier) && IsUnloadableFile(identifier.serializedFileIndex, true);
}

bool PersistentManager::LoadExternalStream(const std::string& path, const std::string& absolutePath, uint32_t options,
                                           uint64_t baseOffset, int64_t length)
{
    MutexLock lock(m_MainLock);
    const int32_t index = InsertPathName(path, true);
    StreamEntry& stream = m_Streams[index];
    // A file that OpenStream opened on demand counts as loaded too, and has to be closed before a
    // stream can take over its path.
    if (stream.file)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!FileExists(absolutePath))
        return false;
    SerializedFile* file = CreateSerializedFile();
    stream.loadError = file->InitializeRead(absolutePath, kSerializedFileCacheBlockSize, m_CacheBlockCount, options, baseOffset, length);
    if (stream.loadError != kSerializedFileLoadSuccess)
    {
        file->Release();
        return false;
    }
    // This mark keeps the file open in UnloadUnusedStreams and CloseFileUnlessExplicitStream;
    // UnloadStream closes it regardless.
    file->SetExternalStream(true);
    stream.file = file;
    stream.unloaded = false;
    NumberExternals(index);
    MutexLock setLock(m_StreamSetLock);
    m_LoadedExternalStreams.insert(path);
    return true;
}

void PersistentManager::UnloadStream(const std::string& path, bool dropDestroyedList)
{
    MutexLock lock(m_MainLock);
    const int32_t index = InsertPathName(path, false);
    if (index < 0)
        return;
    // A file the unused-stream sweep closed keeps its destroyed list: an unload
    // that forgets it must still do so, or a file written anew under this path
    // would refuse to produce those objects.
    if (dropDestroyedList)
        m_Streams[index].unloaded = true;
    if (!m_Streams[index].file)
    {
        if (dropDestroyedList)
            m_Streams[index].destroyed.reset();
        return;
    }
    ReleaseStream(index, dropDestroyedList);
    MutexLock setLock(m_StreamSetLock);
    m_LoadedExternalStreams.erase(path);
}

void PersistentManager::UnloadUnusedStreams(std::string* report)
{
    MutexLock lock(m_MainLock);
    int released = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        StreamEntry& stream = m_Streams[i];
        if (!stream.file)
            continue;
        // Kept because OpenStream could not bring it back: the absolute path, offset and length
        // given to LoadExternalStream are not stored in the entry.
        if (stream.file->IsExternalStream())
        {
            ++kept;
            continue;
        }
        // The list of objects destroyed at run time outlives the file, which
        // must not produce them again when it reopens.
        ReleaseStream(int32_t(i), false);
        ++released;
    }
    const std::string line = "Unloading " + std::to_string(released) + " Unused Serialized files (Serialized files now loaded: " + std::to_string(kept) + ")\n";
    if (report)
        *report = line;
    else
        PrintConsole("%s", line.c_str());
}

void PersistentManager::CloseFileUnlessExplicitStream(const std::string& path)
{
    MutexLock lock(m_MainLock);
    const int32_t index = InsertPathName(path, false);
    if (index < 0 || !m_Streams[index].file || m_Streams[index].file->IsExternalStream())
        return;
    ReleaseStream(index, false);
}

int PersistentManager::GetOpenFileCount()
{
    MutexLock lock(m_MainLock);
    int open = 0;
    for (const StreamEntry& stream : m_Streams)
        open += stream.file != nullptr;
    return open;
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    // Takes only the set lock, so it can answer while another thread holds the main lock for a
    // long load.
    MutexLock setLock(m_StreamSetLock);
    return m_LoadedExternalStreams.count(path) != 0;
}

InstanceID PersistentManager::GetInstanceIDFromPathAndLocalID(const std::string& path, int64_t localIdentifier)
{
    MutexLock lock(m_MainLock);
    // Neither opens the file nor checks that the object exists. An ID may therefore stand for
    // something that later fails to load.
    const int32_t index = InsertPathName(path, true);
    return m_Remapper.GetOrCreate({index, localIdentifier});
}

int32_t PersistentManager::GetClassIDFromPathAndLocalID(const std::string& path, int64_t localIdentifier)
{
    MutexLock lock(m_MainLock);
    StreamEntry* stream = OpenStream(InsertPathName(path, true));
    if (!stream || !stream->file || !stream->file->HasObject(localIdentifier))
        return -1;
    return stream->file->GetClassID(localIdentifier);
}

int32_t PersistentManager::GetSerializedClassID(InstanceID id)
{
    MutexLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.Find(id, identifier))
        return -1;
    StreamEntry* stream = OpenStream(identifier.serializedFileIndex);
    if (!stream || !stream->file || !stream->file->HasObject(identifier.localIdentifierInFile))
        return -1;
    return stream->file->GetClassID(identifier.localIdentifierInFile);
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(InstanceID id, SerializedObjectIdentifier& out)
{
    MutexLock lock(m_MainLock);
    return m_Remapper.Find(id, out);
}

InstanceID PersistentManager::LocalToInstanceID(const LocalSerializedObjectIdentifier& local)
{
    // Local identifier 0 is the null reference, whatever file it names.
    if (local.localIdentifierInFile == 0)
        return 0;
    MutexLock lock(m_MainLock);
    // File number 0 means the file being read. Outside a read the index is -1, for which
    // GetOrCreate answers 0.
    int32_t fileIndex = m_LoadingFileIndex;
    if (local.localSerializedFileIndex != 0)
    {
        if (m_LoadingFileIndex < 0 || size_t(m_LoadingFileIndex) >= m_LocalToGlobal.size())
            return 0;
        // Translates the file's own numbering: if external 2 of the file being read has global
        // index 7, the reference { 2, 100 } becomes the ID of { 7, 100 }. A number that is not in
        // the table gives 0.
        const auto& map = m_LocalToGlobal[m_LoadingFileIndex];
        auto it = map.find(local.localSerializedFileIndex);
        if (it == map.end())
            return 0;
        fileIndex = it->second;
    }
    return m_Remapper.GetOrCreate({fileIndex, local.localIdentifierInFile});
}

LocalSerializedObjectIdentifier PersistentManager::InstanceIDToLocal(InstanceID id)
{
    LocalSerializedObjectIdentifier local;
    if (id == 0)
        return local;
    MutexLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.Find(id, identifier))
        return local;
    // References are numbered in the active file; without one they cannot be written.
    if (m_ActiveFileIndex < 0 || size_t(m_ActiveFileIndex) >= m_Streams.size())
        return local;
    // This reference stays valid to the end because nothing below numbers a new path, which could
    // move the vector's elements.
    auto& globalToLocal = m_GlobalToLocal[m_ActiveFileIndex];
    auto it = globalToLocal.find(identifier.serializedFileIndex);
    int32_t localFile;
    if (it != globalToLocal.end())
        localFile = it->second;
    else
    {
        StreamEntry& active = m_Streams[m_ActiveFileIndex];
        // A file met for the first time becomes the next external. Its number is the list size
        // after the append, since 0 is the file itself: with two externals present, the new one is
        // 3.
        if (m_ActiveFileIndex == m_WritingFileIndex)
        {
            m_WritingExternals.push_back(PathIDToFileIdentifier(identifier.serializedFileIndex));
            localFile = int32_t(m_WritingExternals.size());
        }
        else if (!active.file)
            return local;
        else
        {
            active.file->AddExternal(PathIDToFileIdentifier(identifier.serializedFileIndex));
            localFile = int32_t(active.file->GetExternals().size());
        }
        // Recorded in both directions, so that further references to the same file reuse the
        // number and add no second external.
        globalToLocal[identifier.serializedFileIndex] = localFile;
        m_LocalToGlobal[m_ActiveFileIndex][localFile] = identifier.serializedFileIndex;
    }
    local.localSerializedFileIndex = localFile;
    local.localIdentifierInFile = identifier.localIdentifierInFile;
    return local;
}

void PersistentManager::BeginWritingFile(int32_t index)
{
    MutexLock lock(m_MainLock);
    m_WritingFileIndex = index;
    m_ActiveFileIndex = index;
    m_WritingExternals.clear();
    // Numbering starts afresh with only the file itself, as 0. Externals then get 1, 2 and so on
    // in the order InstanceIDToLocal meets them. The index must already be numbered by
    // InsertPathName.
    m_GlobalToLocal[index].clear();
    m_LocalToGlobal[index].clear();
    m_GlobalToLocal[index][index] = 0;
    m_LocalToGlobal[index][0] = index;
}

std::vector<SerializedExternalEntry> PersistentManager::EndWritingFile()
{
    MutexLock lock(m_MainLock);
    std::vector<SerializedExternalEntry> externals;
    // The swap hands the list over without a copy and leaves the member empty for the next write.
    externals.swap(m_WritingExternals);
    if (m_WritingFileIndex >= 0)
    {
        // The numbers belong to the write that just ended. Opening the file fills the tables again
        // from its stored externals.
        m_GlobalToLocal[m_WritingFileIndex].clear();
        m_LocalToGlobal[m_WritingFileIndex].clear();
    }
    m_WritingFileIndex = -1;
    m_ActiveFileIndex = -1;
    return externals;
}

bool PersistentManager::IsObjectProducible(InstanceID id)
{
    MutexLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    SerializedFile* file;
    // May open the file. Beyond being present and not destroyed, the object needs a known class
    // that has a factory and is not abstract.
    if (!FindFileObject(id, identifier, file))
        return false;
    const ClassInfo* info = FindClassInfo(file->GetClassID(identifier.localIdentifierInFile));
    return info && info->factory && !info->isAbstract;
}

// Expects the caller to hold m_MainLock. The file is set only on success, while the identifier is
// filled in even when the object turns out to be absent or destroyed.
bool PersistentManager::FindFileObject(InstanceID id, SerializedObjectIdentifier& identifier, SerializedFile*& file)
{
    if (!m_Remapper.Find(id, identifier))
        return false;
    StreamEntry* stream = OpenStream(identifier.serializedFileIndex);
    if (!stream || !stream->file || !stream->file->HasObject(identifier.localIdentifierInFile))
        return false;
    if (stream->destroyed)
        for (int64_t destroyed : *stream->destroyed)
            if (destroyed == identifier.localIdentifierInFile)
                return false;
    file = stream->file;
    return true;
}

void PersistentManager::GetLocalIdentifiersInFile(const std::string& path, std::vector<int64_t>& out)
{
    std::vector<int32_t> classIDs;
    GetLocalIdentifiersAndClassIDsInFile(path, out, classIDs);
}

void PersistentManager::GetLocalIdentifiersAndClassIDsInFile(const std::string& path, std::vector<int64_t>& ids, std::vector<int32_t>& classIDs)
{
    MutexLock lock(m_MainLock);
    StreamEntry* stream = OpenStream(InsertPathName(path, true));
    if (!stream || !stream->file)
        return;
    std::vector<int64_t> producible;
    stream->file->GetProducibleLocalIdentifiers(producible);
    for (int64_t id : producible)
    {
        bool destroyed = false;
        if (stream->destroyed)
            for (int64_t d : *stream->destroyed)
                destroyed = destroyed || d == id;
        if (destroyed)
            continue;
        // Both outputs are appended to, not cleared. Entry i of one matches entry i of the other
        // only if they had equal sizes on entry.
        ids.push_back(id);
        classIDs.push_back(stream->file->GetClassID(id));
    }
}

bool PersistentManager::ForgetFileInstanceIDs(const std::string& path)
{
    MutexLock lock(m_MainLock);
    const int32_t index = InsertPathName(path, false);
    if (index < 0)
        return false;
    // Objects already loaded are not touched. Asking for one of the file's identifiers again
    // yields a new ID, since removal does not lower m_Highest.
    m_Remapper.RemoveFile(index);
    return true;
}

void PersistentManager::GetLoadedInstanceIDsOfFile(const std::string& path, std::set<InstanceID>& out)
{
    MutexLock lock(m_MainLock);
    const int32_t index = InsertPathName(path, false);
    if (index < 0)
        return;
    // Visits the ordinary mappings only, not IDs that exist just in a reservation, and leaves out
    // those with no live object.
    m_Remapper.ForEachOfFile(index, [&](const SerializedObjectIdentifier&, InstanceID id) {
        if (FindObjectByInstanceID(id))
            out.insert(id);
    });
}

void PersistentManager::MakeObjectUnpersistent(InstanceID id, bool destroyed)
{
    // A live object that is not persistent has nothing to undo. A missing one goes on, because its
    // mapping may still have to be removed.
    Object* object = FindObjectByInstanceID(id);
    if (object && !object->IsPersistent())
        return;
    MutexLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.Find(id, identifier))
        return;
    // Recorded on the file's entry whether or not the file is open: a closed
    // file is not opened again only to note this. A file unloaded on purpose
    // no longer owns what it left.
    if (destroyed && identifier.serializedFileIndex >= 0 && size_t(identifier.serializedFileIndex) < m_Streams.size() &&
        !m_Streams[identifier.serializedFileIndex].unloaded)
    {
        // FindFileObject and GetLocalIdentifiersAndClassIDsInFile skip what is listed here, so the
        // file does not produce the object again. The list is allocated on first use.
        StreamEntry& stream = m_Streams[identifier.serializedFileIndex];
        if (!stream.destroyed)
            stream.destroyed = std::make_unique<std::vector<int64_t>>();
        stream.destroyed->push_back(identifier.localIdentifierInFile);
    }
    // From here on the ID no longer leads to the file. If the object was not destroyed, it can
    // still be loaded from there, under a new ID.
    m_Remapper.Remove(id);
    if (object)
        object->SetPersistent(false);
}

// Path table.

int32_t PathNamePersistentManager::InsertPathName(const std::string& path, bool create)
{
    MutexLock lock(m_MainLock);
    // Paths match by exact spelling, so two spellings of one file get two indexes and two streams.
    auto it = m_PathToIndex.find(path);
    if (it != m_PathToIndex.end())
        return it->second;
    if (!create)
        return -1;
    // The index is the position in m_Paths. AddStream must run under the same lock, so that no
    // thread sees an index without its stream entry.
    const int32_t index = int32_t(m_Paths.size());
    m_PathToIndex.emplace(path, index);
    m_Paths.push_back(path);
    AddStream();
    return index;
}

std::string PathNamePersistentManager::PathIDToPathName(int32_t index)
{
    MutexLock lock(m_MainLock);
    // Answers an empty string for an index out of range, which OpenStream and IsUnloadableFile
    // take as having no file to look for.
    return index >= 0 && size_t(index) < m_Paths.size() ? m_Paths[index] : std::string();
}

SerializedExternalEntry PathNamePersistentManager::PathIDToFileIdentifier(int32_t index)
{
    SerializedExternalEntry entry;
    entry.path = PathIDToPathName(index);
    return entry;
}

// The process-wide instance.

void CreatePersistentManager()
{
    if (s_PersistentManager)
        return;
    s_PersistentManager = ORVAN_NEW(PathNamePersistentManager, kMemManager)(int(kSerializedFileCacheBlockCount));
    SetPersistentObjectProvider(s_PersistentManager);
}

void DestroyPersistentManager()
{
    if (!s_PersistentManager)
        return;
    // The provider is uninstalled before the manager goes, so the object table is not left with a
    // dangling pointer. The global is cleared before the delete, so GetPersistentManagerPtr
    // already answers null while the destructor runs.
    SetPersistentObjectProvider(nullptr);
    PersistentManager* manager = s_PersistentManager;
    s_PersistentManager = nullptr;
    ORVAN_DELETE(manager, kMemManager);
}

PersistentManager& GetPersistentManager()
{
    // Valid only between CreatePersistentManager and DestroyPersistentManager. Code that may run
    // outside that span should test GetPersistentManagerPtr instead.
    return *s_PersistentManager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}

void RegisterResourceFile(const std::string& name, const std::string& path)
{
    // Without a manager the call does nothing and nothing is kept for later, so registration has
    // to follow CreatePersistentManager.
    if (s_PersistentManager)
        s_PersistentManager->SetPathRemap(name, path);
}
