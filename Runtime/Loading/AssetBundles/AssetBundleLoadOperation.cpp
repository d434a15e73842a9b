/*
 * Turns a bundle file, a block of memory, a download or a cached copy into a registered
 * AssetBundle. A load first gets an ArchiveStorageReader on its data, either by opening the
 * archive directly or by feeding the bytes through a converter that writes a __data file to the
 * cache's temporary area or to mem:/. Integration then mounts that reader, opens the serialized
 * files in it and creates the bundle, which takes over the reader and the data folder. The first
 * error recorded on the operation is kept and stops the later stages. Whoever completes a load
 * gives back one of its two references, through IntegrateNow or QueueForIntegration.
 */
#include "Runtime/Loading/AssetBundles/AssetBundleLoadOperation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/Foundation/FileAttributes.h"
#include "Runtime/Core/Files/ArchiveStorageReader.h"
#include "Runtime/Core/Files/AssetBundleFileSystem.h"
#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Core/Files/WWWBundleStream.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/PathNameUtility.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Loading/BackgroundJobQueue.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

namespace
{
constexpr uint32_t kSerializedFileOpenOption = 256;
constexpr uint32_t kConvertedBlockSize = 131072;
constexpr size_t kCrcBufferSize = 32768;
// Negative results of OpenStorageReader. Besides these it returns 0 for a reader that is ready and
// 1 for an archive that must go through the converter first.
constexpr int kOpenNotArchive = -1;
constexpr int kOpenReadFailed = -2;
constexpr int kOpenCrcFailed = -3;

std::string JoinBundlePath(const std::string& a, const std::string& b)
{
    return std::string(std::string_view(JoinPath(a, b)));
}

bool BundleNameStartsWith(const std::string& s, const char* prefix)
{
    // A name shorter than the prefix compares unequal, so "CA" does not start with "CAB" and needs
    // no length test of its own.
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Entry names become parts of paths: refuse names that could leave the archive's folder.
bool IsSafeEntryName(const std::string& name)
{
    // The two dots are refused anywhere in the name, so "a..b" fails just as "../a" does.
    if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool HasOnlySafeEntryNames(const ArchiveStorageReader& reader)
{
    for (const StorageNode& n : reader.GetNodes())
        if (!IsSafeEntryName(n.path))
            return false;
    return true;
}

std::string SafeFolderName(const std::string& name)
{
    std::string out;
    // Every other character becomes an underscore, so "a/b c" gives "a_b_c" and the result is a
    // single path component. The cast matters because isalnum is undefined for negative char
    // values.
    for (char c : name)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-') ? c : '_';
    return out.empty() ? std::string("OrvanAssetBundle") : out;
}

std::string FormatCrcMismatch(uint32_t expected, uint32_t computed, const std::string& source)
{
    return FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", expected, computed, source.c_str()).c_str();
}

bool IsBundleDirectory(const std::string& path)
{
    return !path.empty() && IsDirectoryCreated(path.c_str());
}
} // namespace

// Picks the folder under archive:/ in which a bundle's entries appear, from the name of its first
// entry. "CAB-12" gives "CAB-12/", and a name with none of the three prefixes gives an empty
// string, which puts the entries directly under archive:/.
std::string GetArchivePrefix(const std::string& fileName)
{
    if (BundleNameStartsWith(fileName, "CustomAssetBundle") || BundleNameStartsWith(fileName, "CAB"))
        return fileName + "/";
    if (BundleNameStartsWith(fileName, "BuildPlayer"))
    {
        // Only the last path component counts, without its extension:
        // "BuildPlayer-Main/level.assets" gives "level/", and "BuildPlayer-Main.assets" gives
        // "BuildPlayer-Main/".
        const size_t slash = fileName.rfind('/');
        std::string last = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
        const size_t dot = last.rfind('.');
        if (dot != std::string::npos)
            last.resize(dot);
        return last + "/";
    }
    return std::string();
}

std::string GetArchivePath(const std::string& fileName)
{
    return "archive:/" + GetArchivePrefix(fileName);
}

// Gives the text SetError stores when its caller passes no message. Codes without a case of their
// own get the internal error text, and no error gives an empty string.
std::string GetAssetBundleLoadErrorText(int32_t code, const std::string& source)
{
    const char* s = source.c_str();
    switch (code)
    {
    case kAssetBundleLoadNone: return std::string();
    case kAssetBundleLoadCancelled: return FormatString("Cancelled loading AssetBundle '%s'.", s).c_str();
    case kAssetBundleLoadInvalidCrc: return FormatString("AssetBundle '%s' has invalid crc!", s).c_str();
    case kAssetBundleLoadCacheInitFailed: return FormatString("Failed to initialize cache for the AssetBundle '%s'.", s).c_str();
    case kAssetBundleLoadNotAnAssetBundle: return FormatString("The '%s' file is not a valid AssetBundle.", s).c_str();
    case kAssetBundleLoadNoSerializedData:
        return FormatString("The AssetBundle '%s' can't be loaded because it doesn't have serialized data.", s).c_str();
    case kAssetBundleLoadIncompatibleBuild:
        return FormatString("The AssetBundle '%s' can't be loaded because it was not built with the right version or build target.", s).c_str();
    case kAssetBundleLoadDuplicateFiles:
        return FormatString("The AssetBundle '%s' can't be loaded because another AssetBundle with the same files is already loaded.", s).c_str();
    case kAssetBundleLoadReadFailed: return FormatString("Failed to read data for the AssetBundle '%s'.", s).c_str();
    case kAssetBundleLoadDecompressFailed: return FormatString("Failed to decompress data for the AssetBundle '%s'.", s).c_str();
    default: return FormatString("The AssetBundle '%s' can't be loaded because of internal error.", s).c_str();
    }
}

// ---------------------------------------------------------------------------------------------

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const std::string& name) : m_SourceName(name)
{
    // One reference for the creator, one for whoever completes the load.
    Retain();
}

// The reader goes before the folder that holds its __data file. After a successful load both
// members are already empty, because CreateBundle has handed them to the bundle.
AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    ReleaseStorageReader();
    if (!m_DataFolder.empty())
        ReleaseAssetBundleDataFolder(m_DataFolder.c_str(), m_DataFolderIsCache);
}

bool AssetBundleLoadFromAsyncOperation::IsDone() const
{
    // An error counts as done at once, even before the operation has been integrated.
    return GetErrorCode() != 0 || PreloadManagerOperation::IsDone();
}

void AssetBundleLoadFromAsyncOperation::SetError(int32_t code, const char* message)
{
    int32_t expected = 0;
    // Only the change from 0 to a code succeeds, so the first error wins. Callers rely on this:
    // Finalize may record a CRC error, and the general decompression error FinishData sets
    // afterwards is then ignored.
    if (code == 0 || !m_ErrorCode.compare_exchange_strong(expected, code, std::memory_order_seq_cst))
        return;
    MutexLock lock(m_ErrorMutex);
    m_ErrorMessage = message ? std::string(message) : GetAssetBundleLoadErrorText(code, m_SourceName);
}

std::string AssetBundleLoadFromAsyncOperation::GetErrorMessage() const
{
    MutexLock lock(m_ErrorMutex);
    return m_ErrorMessage;
}

void AssetBundleLoadFromAsyncOperation::ReleaseStorageReader()
{
    if (!m_StorageReader)
        return;
    m_StorageReader->Release();
    m_StorageReader = nullptr;
}

// Replaces the current reader with one on the archive at path and checks its CRC. m_StorageReader
// is kept only when the result is 0; with any other result it is null again, so a non-null reader
// tells FeedData, FinishData and IntegrateMainThread that the data is ready.
int AssetBundleLoadFromAsyncOperation::OpenStorageReader(const std::string& path, uint64_t offset)
{
    ReleaseStorageReader();
    m_StorageReader = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
    const int init = m_StorageReader->Initialize(path.c_str(), offset);
    int result = 0;
    if (init != ArchiveStorageReader::kInitSuccess)
        result = init == ArchiveStorageReader::kInitNotArchive ? kOpenNotArchive : kOpenReadFailed;
    else if (!m_StorageReader->IsDirectoryComplete() || m_StorageReader->HasStreamedCompressedBlocks())
    {
        // A result of 1 is no error and sets none: the archive is valid, but it has to be
        // rewritten by the converter before it can be read in place. LoadNow does that.
        m_StorageReader->CloseArchiveFile();
        result = 1;
    }
    else if (!VerifyCrc())
    {
        m_StorageReader->CloseArchiveFile();
        result = kOpenCrcFailed;
    }
    else
    {
        // Closed until the next read, so many loaded bundles do not hold many files open.
        m_StorageReader->CloseArchiveFile();
        return 0;
    }
    ReleaseStorageReader();
    return result;
}

// Computes the CRC over the uncompressed contents of all blocks, so the expected value does not
// depend on how the archive is compressed. An expected value of 0 means no check was asked for. A
// mismatch records its error here, which is why callers need not set one for kOpenCrcFailed.
bool AssetBundleLoadFromAsyncOperation::VerifyCrc()
{
    if (!m_StorageReader)
        return false;
    if (m_ExpectedCrc == 0)
        return true;
    uint64_t total = 0;
    for (const StorageBlock& b : m_StorageReader->GetBlocks())
        total += b.uncompressedSize;
    std::vector<uint8_t> buffer(kCrcBufferSize);
    uint32_t crc = CRC32Begin();
    for (uint64_t position = 0; position < total;)
    {
        // The last piece is cut to what remains: with full reads, 70000 bytes are taken as 32768,
        // 32768 and 4464.
        const uint64_t want = std::min<uint64_t>(kCrcBufferSize, total - position);
        uint64_t got = 0;
        // A read that returns nothing ends the loop, which would otherwise never advance. The CRC
        // of the bytes read so far is then compared as usual.
        if (!m_StorageReader->Read(position, want, buffer.data(), &got) || got == 0)
            break;
        crc = CRC32Update(crc, buffer.data(), size_t(got));
        position += got;
    }
    crc = CRC32Finish(crc);
    if (crc == m_ExpectedCrc)
        return true;
    SetError(kAssetBundleLoadInvalidCrc, FormatCrcMismatch(m_ExpectedCrc, crc, m_SourceName).c_str());
    return false;
}

void AssetBundleLoadFromAsyncOperation::LogError()
{
    const int32_t code = GetErrorCode();
    // Cancelling is a result the caller asked for or a stopped queue caused, so it is not written
    // to the log.
    if (code == 0 || code == kAssetBundleLoadCancelled)
        return;
    MutexLock lock(m_ErrorMutex);
    ErrorString(m_ErrorMessage.c_str());
}

// Destroys the objects loaded from each file before closing its stream, so none of them is left
// without the file it came from. The IDs are gathered in a set of their own first, and an ID whose
// object no longer exists is skipped.
void AssetBundleLoadFromAsyncOperation::UnloadSerializedFiles(const std::vector<std::string>& paths)
{
    PersistentManager& pm = GetPersistentManager();
    for (const std::string& path : paths)
    {
        std::set<InstanceID> loaded;
        pm.GetLoadedInstanceIDsOfFile(path, loaded);
        for (InstanceID id : loaded)
            if (Object* o = FindObjectByInstanceID(id))
                DestroyObject(o);
        pm.UnloadStream(path, true);
    }
}

// Mounts the reader and opens every serialized file in it, or none: a failure after the mount
// closes the files, unmounts the archive and empties paths. The caller must hold a non-null
// m_StorageReader. On success paths is not empty, which CreateBundle needs for paths.front().
bool AssetBundleLoadFromAsyncOperation::OpenSerializedFiles(std::vector<std::string>& paths)
{
    ArchiveStorageReader* reader = m_StorageReader;
    const std::vector<StorageNode>& nodes = reader->GetNodes();
    if (!HasOnlySafeEntryNames(*reader))
    {
        SetError(kAssetBundleLoadNotAnAssetBundle);
        return false;
    }
    // The first entry names the folder for the whole archive. The mount prefix and the paths
    // opened below must come from the same name, or the files would not be found under archive:/.
    const std::string first = nodes.empty() ? std::string() : nodes.front().path;
    const std::string archivePath = GetArchivePath(first);
    reader->SetMountPrefix(GetArchivePrefix(first));
    for (const StorageNode& node : nodes)
        if (node.flags & kArchiveNodeSerializedFile)
            paths.push_back(JoinBundlePath(archivePath, node.path));
    if (paths.empty())
    {
        SetError(kAssetBundleLoadNoSerializedData);
        return false;
    }
    PersistentManager& pm = GetPersistentManager();
    // Held from the duplicate test to the last check: two bundles with the same files cannot both open them.
    struct ManagerLock
    {
        PersistentManager& pm;
        explicit ManagerLock(PersistentManager& m) : pm(m) { pm.Lock(); }
        ~ManagerLock() { pm.Unlock(); }
    } lock(pm);
    // All paths are tested before anything is mounted, so a duplicate leaves nothing to undo.
    for (const std::string& path : paths)
        if (pm.IsFileOpen(path))
        {
            SetError(kAssetBundleLoadDuplicateFiles);
            // Cleared so that the caller cannot take the other bundle's open files for its own.
            paths.clear();
            return false;
        }
    AssetBundleFileSystem* redirect = GetArchiveRedirectFileSystem();
    if (!redirect->MountArchive(reader))
    {
        SetError(kAssetBundleLoadIncompatibleBuild);
        paths.clear();
        return false;
    }
    // Undoes the work in reverse order: the files are closed while the archive they are read from
    // is still mounted. A null message selects the standard text for the code.
    auto fail = [&](const char* message) {
        SetError(kAssetBundleLoadIncompatibleBuild, message);
        UnloadSerializedFiles(paths);
        redirect->UnmountArchive(reader);
        paths.clear();
        return false;
    };
    // Comes after the mount, since these paths lead into the mounted archive.
    for (const std::string& path : paths)
        if (!pm.LoadExternalStream(path, path, kSerializedFileOpenOption, 0, -1))
            return fail(nullptr);
    if (m_CompatibilityChecks & kCheckTypeHashes)
    {
        std::string message;
        for (const std::string& path : paths)
            if (!CheckTypeHashes(path, m_SourceName, message))
                return fail(message.c_str());
    }
    return true;
}

// Finds or makes the AssetBundle object, gives it the reader and the data folder, and registers it
// if the compatibility checks pass. Needs the non-empty paths that OpenSerializedFiles leaves on
// success.
void AssetBundleLoadFromAsyncOperation::CreateBundle(const std::vector<std::string>& paths)
{
    PersistentManager& pm = GetPersistentManager();
    const std::string& first = paths.front();
    int64_t localIdentifier = 0;
    // The bundle object is looked for in the first serialized file under local identifier 1, then
    // under 2. The class is tested before loading, so another kind of object with that identifier
    // is not cast to AssetBundle.
    if (pm.GetClassIDFromPathAndLocalID(first, 1) == ClassID(AssetBundle))
        localIdentifier = 1;
    else if (pm.GetClassIDFromPathAndLocalID(first, 2) == ClassID(AssetBundle))
        localIdentifier = 2;
    AssetBundle* bundle = nullptr;
    if (localIdentifier)
        bundle = static_cast<AssetBundle*>(PPtrToObject(pm.GetInstanceIDFromPathAndLocalID(first, localIdentifier), ClassID(AssetBundle)));
    if (!bundle)
    {
        // An archive without a bundle object still loads, with an empty one created here to own
        // the reader and the folder.
        bundle = CreateObjectFromCode<AssetBundle>();
        bundle->m_RuntimeCompatibility = 0;
    }
    // Ownership moves from here on. The operation's own members are emptied so that its destructor
    // does not release the reader or the folder a second time, and a bundle that fails the checks
    // below is unloaded with both already in its hands.
    bundle->m_StorageReader = m_StorageReader;
    m_StorageReader = nullptr;
    bundle->m_DataFolder = m_DataFolder.c_str();
    bundle->m_DataFolderIsCache = m_DataFolderIsCache;
    m_DataFolder.clear();

    std::string message;
    bool ok = true;
    if (m_CompatibilityChecks & kCheckRuntimeVersion)
        ok = CheckRuntimeCompatibility(*bundle, m_SourceName, message);
    if (ok && (m_CompatibilityChecks & kCheckClassVersions) && pm.IsFileOpen(first))
        if (SerializedFile* file = pm.GetSerializedFile(first))
            ok = CheckClassVersions(*bundle, file->GetClassIDsUsed(), m_SourceName, message);
    if (!ok)
    {
        SetError(kAssetBundleLoadIncompatibleBuild, message.c_str());
        UnloadAssetBundle(bundle, true);
        return;
    }
    // Registered before the instance ID is stored, so a thread that sees a non-zero ID finds a
    // bundle that is already registered.
    GetAssetBundleManager().RegisterAssetBundle(bundle);
    m_AssetBundleInstanceID.store(bundle->GetInstanceID(), std::memory_order_seq_cst);
}

// The last stage of a load, run once the data is ready or has failed. An instance ID still at 0
// afterwards means no bundle was made, and the recorded error is then logged.
void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    if (GetErrorCode() != 0)
    {
        ReleaseStorageReader();
        LogError();
        return;
    }
    // No reader and no error is a cache miss: TryLoadFromCache returns false without setting a
    // code. The operation then completes with instance ID 0 and logs nothing.
    if (!m_StorageReader)
        return;
    std::vector<std::string> paths;
    if (OpenSerializedFiles(paths))
        CreateBundle(paths);
    if (GetAssetBundleInstanceID() == 0)
        LogError();
}

// Completes the load on the calling thread and gives back the completer's reference. Call it once,
// and keep another reference if the operation is used afterwards.
void AssetBundleLoadFromAsyncOperation::IntegrateNow()
{
    IntegrateMainThread();
    SetProgress(1.0f);
    SetStatus(kComplete);
    Release();
}

// The other way to complete a load: the preload manager integrates it later. Background jobs must
// not touch the operation after this call, since the reference released here may be the last one.
void AssetBundleLoadFromAsyncOperation::QueueForIntegration()
{
    GetPreloadManager().AddToQueue(this);
    Release();
}

AssetBundle* AssetBundleLoadFromAsyncOperation::GetAssetBundle() const
{
    return static_cast<AssetBundle*>(PPtrToObject(GetAssetBundleInstanceID(), ClassID(AssetBundle)));
}

// ---------------------------------------------------------------------------------------------

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(const std::string& name)
    : AssetBundleLoadFromAsyncOperation(name)
{
}

// Runs before the base destructor, so the converter is gone and the lock file closed before the
// data folder is given back.
AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    if (m_Converter)
        ORVAN_DELETE(m_Converter, kMemFile);
    m_Converter = nullptr;
    CloseLockFile();
}

void AssetBundleLoadFromStreamAsyncOperation::CloseLockFile()
{
    if (m_LockFile.IsOpen())
    {
        m_LockFile.Lock(kFileLockUnlock);
        m_LockFile.Close();
    }
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress() const
{
    if (GetAssetBundleInstanceID() != 0)
        return 1.0f;
    // Conversion makes up nine tenths of the progress and the base operation the rest: a
    // conversion at 0.5 with the base still at 0 reports 0.45. The value is atomic because the
    // feeding thread writes it while others may read it.
    return 0.1f * PreloadManagerOperation::GetProgress() + 0.9f * m_ConversionProgress.load(std::memory_order_relaxed);
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int priority)
{
    PreloadManagerOperation::SetPriority(priority);
    if (m_Converter)
        m_Converter->SetThreadPriority(priority);
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetExpectedSize() const
{
    // Known only while a converter exists, so the size is 0 before the first chunk and again once
    // Finalize has deleted the converter.
    return m_Converter ? m_Converter->GetArchiveFileSize() : 0;
}

// Passes the next bytes of the archive to the converter, which is created on the first call. The
// converter calls back into OnArchiveHeaderRead and OnArchiveDirectoryRead, which choose the
// output and may record an error. False means feeding should stop, either because of an error or
// because a reader already exists.
bool AssetBundleLoadFromStreamAsyncOperation::FeedData(const void* data, size_t size)
{
    if (GetErrorCode() != 0 || m_StorageReader)
        return false;
    if (!m_Converter)
    {
        m_Converter = ORVAN_NEW(ArchiveStorageConverter, kMemFile)(this, m_ConvertOnThread);
        // A priority set before the converter existed is applied here; later changes reach it
        // through SetPriority.
        m_Converter->SetThreadPriority(GetPriority());
    }
    if (data && size)
        if (m_Converter->Feed(data, size) < 0)
        {
            SetError(kAssetBundleLoadDecompressFailed);
            return false;
        }
    m_ConversionProgress.store(m_Converter->GetProgress(), std::memory_order_relaxed);
    return GetErrorCode() == 0;
}

// Chooses where the converted archive goes and opens the output there. The cache is tried first;
// if it cannot be used the bundle goes into memory, so a full cache does not fail the load.
bool AssetBundleLoadFromStreamAsyncOperation::OnArchiveHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader* reader)
{
    if (!PrepareCacheOutput() && !PrepareMemoryOutput(reader))
    {
        SetError(kAssetBundleLoadCacheInitFailed);
        return false;
    }
    // The lock keeps the clean-up of the temporary area and eviction (of any process) away while the folder is written.
    if (m_DataFolderIsCache)
    {
        const std::string lock = JoinBundlePath(m_DataFolder, "__lock");
        if (!m_LockFile.Open(lock.c_str(), kFileOpenWrite) || !m_LockFile.Lock(kFileLockExclusive))
        {
            SetError(kAssetBundleLoadCacheInitFailed);
            return false;
        }
    }
    const bool compress = GetCachingManager()->GetCompression();
    if (!converter->OpenOutput(JoinBundlePath(m_DataFolder, "__data").c_str(), compress ? kCompressionLZ4 : kCompressionNone, kConvertedBlockSize))
    {
        SetError(kAssetBundleLoadDecompressFailed);
        return false;
    }
    return true;
}

// Makes room in the cache and takes a temporary folder as the output. The data folder members are
// set only at the very end, so a false result leaves them untouched for PrepareMemoryOutput.
bool AssetBundleLoadFromStreamAsyncOperation::PrepareCacheOutput()
{
    if (m_CacheFolderName.empty())
        return false;
    Cache* cache = GetCachingManager()->GetCurrentCache();
    if (!cache)
        return false;
    const std::string destination = cache->GetCachePath(m_CacheFolderName, false);
    if (destination.empty())
        return false;
    // The old copy is removed before the space is measured and before the new one is moved to the
    // same path in CommitToCache.
    if (IsBundleDirectory(destination) && !DeleteFileOrDirectory(destination.c_str()))
    {
        WarningString(FormatString("Couldn't remove existing cached file '%s'.", destination.c_str()).c_str());
        return false;
    }
    const int64_t needed = m_Converter ? int64_t(m_Converter->GetUncompressedArchiveSize()) : 0;
    // Never below 0, even if the maximum has been lowered under what is already used. With a
    // maximum of 100, 90 used and 20 needed, the room is 10 and FreeSpace is asked for 20.
    const int64_t room = std::max<int64_t>(0, cache->GetMaximumBytes() - cache->GetUsedBytes());
    if (room < needed && !cache->FreeSpace(needed))
    {
        WarningString("Not enough space in cache to write file.");
        return false;
    }
    const std::string temp = GetTempFolder();
    if (temp.empty() || !IsBundleDirectory(temp))
    {
        WarningString(FormatString("Couldn't create temporary cache directory '%s'!", temp.c_str()).c_str());
        return false;
    }
    m_DataFolder = temp;
    m_DataFolderIsCache = true;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::PrepareMemoryOutput(ArchiveStorageReader* reader)
{
    // Without a folder name CommitToCache has nothing to do and simply succeeds, which is what a
    // bundle kept in memory needs.
    m_CacheFolderName.clear();
    GetFileSystem().GetMemoryFileSystem();
    std::string name = "OrvanAssetBundle";
    if (reader && reader->IsDirectoryComplete() && !reader->GetNodes().empty())
        name = SafeFolderName(reader->GetNodes().front().path);
    const std::string folder = CreateUniqueTemporaryDirectory(JoinBundlePath("mem:/", name).c_str(), 100);
    if (folder.empty())
        return false;
    m_DataFolder = folder;
    m_DataFolderIsCache = false;
    return true;
}

// Refuses an archive as soon as its directory is known, before the rest of it is converted: one
// without a serialized file could not become a bundle anyway. OpenSerializedFiles tests the names
// again for archives that never pass through the converter.
bool AssetBundleLoadFromStreamAsyncOperation::OnArchiveDirectoryRead(ArchiveStorageConverter*, ArchiveStorageReader* reader)
{
    bool serialized = false;
    for (const StorageNode& n : reader->GetNodes())
        serialized |= (n.flags & kArchiveNodeSerializedFile) != 0;
    if (!serialized || !HasOnlySafeEntryNames(*reader))
    {
        SetError(kAssetBundleLoadNotAnAssetBundle);
        return false;
    }
    return true;
}

// Call once, after the last chunk. The general error set here takes effect only if Finalize did
// not record a more exact one.
bool AssetBundleLoadFromStreamAsyncOperation::FinishData()
{
    if (GetErrorCode() != 0 || m_StorageReader)
        return false;
    if (!Finalize())
    {
        SetError(kAssetBundleLoadDecompressFailed);
        return false;
    }
    m_ConversionProgress.store(1.0f, std::memory_order_relaxed);
    return true;
}

// Ends the conversion, checks the CRC, moves the folder into the cache if it belongs there, and
// opens the result. The check comes before the move, so data with a wrong CRC never reaches its
// final cache folder.
bool AssetBundleLoadFromStreamAsyncOperation::Finalize()
{
    if (!m_Converter)
        return false;
    uint32_t crc = 0;
    const bool finished = m_Converter->Finish(&crc);
    // Deleted whether or not it finished, so that nothing still works on __data when the file is
    // opened or moved. An empty data folder below means no output was ever prepared.
    ORVAN_DELETE(m_Converter, kMemFile);
    m_Converter = nullptr;
    if (!finished || GetErrorCode() != 0 || m_DataFolder.empty())
        return false;
    const std::string data = JoinBundlePath(m_DataFolder, "__data");
    if (m_ExpectedCrc != 0)
    {
        // A checksum of 0 is taken as not computed by the converter. The finished file is then
        // read back through OpenStorageReader, which makes the check itself, and the reader is
        // released again before the folder moves.
        if (crc == 0)
        {
            if (OpenStorageReader(data, 0) != 0)
                return false;
            ReleaseStorageReader();
        }
        else if (crc != m_ExpectedCrc)
        {
            SetError(kAssetBundleLoadInvalidCrc, FormatCrcMismatch(m_ExpectedCrc, crc, m_SourceName).c_str());
            return false;
        }
        // The data has been checked, so the open at the end must not read it all a second time.
        m_ExpectedCrc = 0;
    }
    if (!CommitToCache())
        return false;
    // The path is built anew because CommitToCache may have changed m_DataFolder to the final
    // cache folder.
    return OpenStorageReader(JoinBundlePath(m_DataFolder, "__data"), 0) == 0;
}

// Moves the finished temporary folder to its place in the cache and enters it in the index.
// Bundles kept in memory return true at once. On failure m_DataFolder still names the temporary
// folder.
bool AssetBundleLoadFromStreamAsyncOperation::CommitToCache()
{
    if (m_CacheFolderName.empty() || !m_DataFolderIsCache)
        return true;
    Cache* cache = GetCachingManager()->GetCurrentCache();
    // The info file is written before the move, so the folder arrives complete: TryLoadFromCache
    // accepts only a folder whose info can be read.
    const size_t infoBytes = WriteFolderInfo(m_DataFolder, {"__data"});
    if (infoBytes == 0)
    {
        SetError(kAssetBundleLoadCacheInitFailed,
                 FormatString("Couldn't write cache header file when caching AssetBundle '%s'.", m_SourceName.c_str()).c_str());
        return false;
    }
    const int64_t dataSize = int64_t(GetFileLength(JoinBundlePath(m_DataFolder, "__data").c_str()));
    // Creates the cache's own folder if needed. The bundle's folder is not created here; its path
    // is asked for with create set to false and it comes into being through the move.
    if (!cache || cache->GetCachePath("", true).empty())
    {
        SetError(kAssetBundleLoadCacheInitFailed, FormatString("Couldn't create cache folder '%s' when caching AssetBundle '%s'.",
                                                               m_DataFolder.c_str(), m_SourceName.c_str())
                                                      .c_str());
        return false;
    }
    const std::string destination = cache->GetCachePath(m_CacheFolderName, false);
    // Moved while the lock is held (it stays with the open file), so no clean-up takes the folder mid-way.
    if (!MoveCacheFolder(m_DataFolder, destination))
    {
        SetError(kAssetBundleLoadCacheInitFailed, FormatString("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                                                               m_DataFolder.c_str(), destination.c_str(), m_SourceName.c_str())
                                                      .c_str());
        return false;
    }
    // Marked in use before the lock is given up, so there is no moment in which neither protects
    // the folder. The mark is taken back when the data folder is released.
    cache->MarkFolderInUse(destination);
    m_DataFolder = destination;
    CloseLockFile();
    DeleteIfExists(JoinBundlePath(destination, "__lock").c_str(), false);
    pal::SetExcludedFromBackup(JoinBundlePath(destination, "__data"), true);
    cache->AddFolder(destination, int64_t(infoBytes) + dataSize);
    return true;
}

// Opens the cached copy and keeps its reader if the archive is complete, matches the expected CRC
// and has acceptable entry names. Otherwise the folder is deleted and false returned with no error
// set, so the same operation can still be fed from a download.
bool AssetBundleLoadFromStreamAsyncOperation::TryLoadFromCache()
{
    if (m_CacheFolderName.empty())
        return false;
    Cache* cache = GetCachingManager()->GetCurrentCache();
    const std::string folder = cache ? cache->GetCachePath(m_CacheFolderName, false) : std::string();
    std::vector<std::string> files;
    if (!folder.empty() && ReadFolderInfo(folder, nullptr, &files))
    {
        const int64_t now = CurrentCacheTime();
        // Stores the new time both on disk and in the index, so that a copy just used moves away
        // from the eviction end.
        WriteFolderInfo(folder, files, now);
        cache->TouchFolder(folder, now);
        // A damaged copy is dropped without failing the operation: the download that follows may be fine.
        const uint32_t expected = m_ExpectedCrc;
        bool crcOk = true;
        // Meanings as in OpenStorageReader: 0 is usable, 1 would need conversion, -1 could not be
        // opened. That method is not called here because its CRC check would record an error on
        // the operation.
        int r = 0;
        {
            ReleaseStorageReader();
            m_StorageReader = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
            const std::string data = JoinBundlePath(folder, "__data");
            if (m_StorageReader->Initialize(data.c_str(), 0) != ArchiveStorageReader::kInitSuccess)
                r = -1;
            else if (!m_StorageReader->IsDirectoryComplete() || m_StorageReader->HasStreamedCompressedBlocks())
                r = 1;
            else if (expected != 0)
            {
                std::vector<uint8_t> buffer(kCrcBufferSize);
                uint64_t total = 0;
                for (const StorageBlock& b : m_StorageReader->GetBlocks())
                    total += b.uncompressedSize;
                uint32_t crc = CRC32Begin();
                for (uint64_t p = 0; p < total;)
                {
                    uint64_t got = 0;
                    if (!m_StorageReader->Read(p, std::min<uint64_t>(kCrcBufferSize, total - p), buffer.data(), &got) || got == 0)
                        break;
                    crc = CRC32Update(crc, buffer.data(), size_t(got));
                    p += got;
                }
                crcOk = CRC32Finish(crc) == expected;
            }
            if (m_StorageReader && r != -1)
                m_StorageReader->CloseArchiveFile();
        }
        if (r == 0 && crcOk && HasOnlySafeEntryNames(*m_StorageReader))
        {
            // Paired with the release of the data folder, by the bundle or by the operation's
            // destructor if no bundle is made.
            cache->MarkFolderInUse(folder);
            m_DataFolder = folder;
            m_DataFolderIsCache = true;
            return true;
        }
        ReleaseStorageReader();
    }
    // Also reached when the folder exists but its info could not be read, so an incomplete copy
    // does not stay behind.
    if (!folder.empty() && FileOrDirectoryExists(folder.c_str()))
        DeleteFileOrDirectory(folder.c_str());
    return false;
}

// Opens the file in place when its layout allows, which needs no second copy of the data;
// otherwise it streams the file through the converter. Integration is left to the caller.
void AssetBundleLoadFromFileAsyncOperation::LoadNow()
{
    if (!FileExists(m_Path.c_str()))
    {
        SetError(kAssetBundleLoadReadFailed);
        return;
    }
    const int r = OpenStorageReader(m_Path, m_Offset);
    if (r == 1)
    {
        File file;
        if (file.Open(m_Path.c_str(), kFileOpenRead))
        {
            const uint64_t length = file.GetFileLength();
            // At least 1 byte and at most 131072: a 5000-byte file gets a 5000-byte buffer. An
            // empty buffer would make every read return 0 and look like the end of the file.
            std::vector<uint8_t> buffer(size_t(std::min<uint64_t>(std::max<uint64_t>(length, 1), 131072)));
            uint64_t position = m_Offset;
            for (;;)
            {
                const uint64_t got = file.ReadAt(position, buffer.data(), buffer.size());
                if (got == 0)
                {
                    // Reading nothing marks the end of the data. If FeedData fails instead, the
                    // loop stops without finishing, because the error is already recorded.
                    FinishData();
                    break;
                }
                position += got;
                if (!FeedData(buffer.data(), size_t(got)))
                    break;
            }
        }
        else
            SetError(kAssetBundleLoadReadFailed);
    }
    else if (r == kOpenNotArchive)
        SetError(kAssetBundleLoadNotAnAssetBundle);
    else if (r == kOpenReadFailed)
        SetError(kAssetBundleLoadReadFailed);
}

// Looks the bundle up in the cache on the background queue. Both the scheduled and the refused
// path end in QueueForIntegration, which gives back the completer's reference exactly once.
void AssetBundleLoadFromCacheAsyncOperation::Start()
{
    m_CacheFolderName = Cache::GetFolderNameForUrl(m_Url, m_Hash);
    auto job = [](void* self) {
        auto* op = static_cast<AssetBundleLoadFromCacheAsyncOperation*>(self);
        // A load cancelled while it waited skips the disk work but is still queued, or it would
        // never complete and its reference would remain.
        if (op->GetErrorCode() != kAssetBundleLoadCancelled)
            op->TryLoadFromCache();
        op->QueueForIntegration();
    };
    // A stopped queue runs nothing: the load ends as cancelled instead of never.
    if (!GetBackgroundJobQueue()->ScheduleJob(job, this))
    {
        SetError(kAssetBundleLoadCancelled);
        QueueForIntegration();
    }
}

// ---------------------------------------------------------------------------------------------

namespace
{
void ReadFileInBackground(void* self)
{
    auto* op = static_cast<AssetBundleLoadFromFileAsyncOperation*>(self);
    op->LoadNow();
    op->QueueForIntegration();
}

struct MemoryFeed
{
    AssetBundleLoadFromStreamAsyncOperation* operation;
    std::vector<uint8_t> bytes;
};

// Owns the feed and deletes it at the end. The operation is not touched after QueueForIntegration;
// only the feed's own memory is.
void FeedMemoryInBackground(void* data)
{
    MemoryFeed* feed = static_cast<MemoryFeed*>(data);
    if (feed->operation->FeedData(feed->bytes.data(), feed->bytes.size()))
        feed->operation->FinishData();
    feed->operation->QueueForIntegration();
    delete feed;
}
} // namespace

// Loads on the calling thread and plays both roles: IntegrateNow gives back the completer's
// reference and Release the creator's. The bundle is fetched before the second one, since the
// operation may be destroyed by it.
AssetBundle* LoadAssetBundleFromFile(const std::string& path, uint32_t crc, uint64_t offset)
{
    auto* op = new AssetBundleLoadFromFileAsyncOperation(path);
    op->SetExpectedCrc(crc);
    op->m_Offset = offset;
    op->LoadNow();
    op->IntegrateNow();
    AssetBundle* bundle = op->GetAssetBundle();
    op->Release();
    return bundle;
}

AssetBundle* LoadAssetBundleFromMemory(const void* data, size_t size, uint32_t crc)
{
    auto* op = new AssetBundleLoadFromStreamAsyncOperation("memory");
    op->SetExpectedCrc(crc);
    if (op->FeedData(data, size))
        op->FinishData();
    op->IntegrateNow();
    AssetBundle* bundle = op->GetAssetBundle();
    op->Release();
    return bundle;
}

// The returned operation carries the creator's reference, which the caller must release. If the
// queue takes no job, the error is set before queueing so that integration takes the error path.
AssetBundleLoadFromAsyncOperation* LoadAssetBundleFromFileAsync(const std::string& path, uint32_t crc, uint64_t offset)
{
    auto* op = new AssetBundleLoadFromFileAsyncOperation(path);
    op->SetExpectedCrc(crc);
    op->m_Offset = offset;
    if (!GetBackgroundJobQueue()->ScheduleJob(&ReadFileInBackground, op))
    {
        op->SetError(kAssetBundleLoadCancelled);
        op->QueueForIntegration();
    }
    return op;
}

AssetBundleLoadFromAsyncOperation* LoadAssetBundleFromMemoryAsync(const void* data, size_t size, uint32_t crc)
{
    auto* op = new AssetBundleLoadFromStreamAsyncOperation("memory");
    op->SetExpectedCrc(crc);
    // The bytes are copied because the job runs after this function has returned, when the caller
    // may already have freed its buffer.
    auto* feed = new MemoryFeed{op, std::vector<uint8_t>(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)};
    if (!GetBackgroundJobQueue()->ScheduleJob(&FeedMemoryInBackground, feed))
    {
        // The job that would have deleted the feed will not run, so it is deleted here.
        delete feed;
        op->SetError(kAssetBundleLoadCancelled);
        op->QueueForIntegration();
    }
    return op;
}

// ---------------------------------------------------------------------------------------------

namespace
{
// A download stream's view of a stream load: it feeds the bytes as they arrive
// and, when the bundle is asked for, finishes the load on the calling thread.
class StreamLoader final : public IAssetBundleStreamLoader
{
public:
    explicit StreamLoader(const char* url) : m_Operation(new AssetBundleLoadFromStreamAsyncOperation(url ? url : ""))
    {
        m_Operation->SetConvertOnThread(true);
    }
    // The loader holds both references until the load is integrated. IntegrateNow gives one back,
    // so only a loader dropped before that point has two to release.
    ~StreamLoader() override
    {
        if (!m_Integrated)
            m_Operation->Release();   // the completer's reference
        m_Operation->Release();
    }
    void SetCachePath(const std::string& path) override
    {
        m_CachePath = path;
        m_Operation->SetCacheFolderName(path);
    }
    const std::string& GetCachePath() const override { return m_CachePath; }
    void SetExpectedChecksum(uint32_t crc) override { m_Operation->SetExpectedCrc(crc); }
    bool FeedChunk(const void* bytes, size_t count) override { return Keep(m_Operation->FeedData(bytes, count)); }
    bool FinishData() override
    {
        const bool ok = Keep(m_Operation->FinishData());
        // A bundle that could not be cached went into memory instead.
        if (ok && !m_Operation->IsDataFolderCache())
            m_CachePath.clear();
        return ok;
    }
    const std::string& GetError() const override { return m_Error; }
    uint64_t GetProcessedBytes() const override
    {
        // An estimate from the archive size and the overall progress: 1000 bytes at 0.45 gives
        // 450.
        return uint64_t(double(m_Operation->GetExpectedSize()) * double(m_Operation->GetProgress()));
    }
    void SetPriority(int32_t priority) override { m_Operation->SetPriority(priority); }
    int32_t FinishAndTakeAssetBundle() override
    {
        // Integration runs on the first call only, because it gives back a reference. Further
        // calls return the same instance ID, which is 0 if the load failed.
        if (!m_Integrated)
        {
            m_Integrated = true;
            m_Operation->IntegrateNow();
        }
        Keep(m_Operation->GetAssetBundleInstanceID() != 0);
        return m_Operation->GetAssetBundleInstanceID();
    }
    void Release() override { delete this; }

private:
    // Copies the operation's message when a step fails and passes the result through. A later
    // success does not clear an earlier message, so GetError keeps the last failure.
    bool Keep(bool ok)
    {
        if (!ok)
            m_Error = m_Operation->GetErrorMessage();
        return ok;
    }

    AssetBundleLoadFromStreamAsyncOperation* m_Operation;
    std::string m_CachePath;
    std::string m_Error;
    bool m_Integrated = false;
};

IAssetBundleStreamLoader* CreateStreamLoader(const char* url)
{
    return new StreamLoader(url);
}

// Uses the same naming function as AssetBundleLoadFromCacheAsyncOperation::Start, so a download
// stored under this name is found by a later cache load with the same URL and hash.
std::string CachedFolderName(const char* url, uint64_t versionHigh, uint64_t versionLow)
{
    return Cache::GetFolderNameForUrl(url ? url : "", Hash128(versionHigh, versionLow));
}
} // namespace

// Connects download streams to the loader above. Call it before a stream needs a loader or a cache
// folder name, as both are reached through these hooks.
void InstallAssetBundleStreamLoader()
{
    WWWBundleStreamHooks hooks;
    hooks.createLoader = &CreateStreamLoader;
    hooks.cachedFilePath = &CachedFolderName;
    SetWWWBundleStreamHooks(hooks);
}
