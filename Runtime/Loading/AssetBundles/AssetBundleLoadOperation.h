#pragma once
// Asset-bundle loads. The first half (any thread) opens an archive reader over
// the bundle, either in place or over a copy converted into a folder of its own
// (a cache folder, or one of the in-memory file system), and checks the CRC;
// the second half (main thread) opens the serialized files, finds or makes the
// bundle object, runs the compatibility checks and registers the bundle.
#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Core/Files/ArchiveStorageConverter.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Loading/Preload/AsyncOperation.h"
#include "Runtime/Objects/BaseObject.h"

class ArchiveStorageReader;
class AssetBundle;

enum AssetBundleLoadError : int32_t
{
    kAssetBundleLoadNone = 0,
    kAssetBundleLoadCancelled = 1,
    kAssetBundleLoadInvalidCrc = 2,
    kAssetBundleLoadCacheInitFailed = 3,
    kAssetBundleLoadNotAnAssetBundle = 4,
    kAssetBundleLoadNoSerializedData = 5,
    kAssetBundleLoadIncompatibleBuild = 6,
    kAssetBundleLoadDuplicateFiles = 7,
    kAssetBundleLoadReadFailed = 8,
    kAssetBundleLoadDecompressFailed = 9,
};

enum AssetBundleCompatibilityChecks : uint32_t
{
    kCheckTypeHashes = 1,
    kCheckRuntimeVersion = 2,
    kCheckClassVersions = 4,
};

// "CAB…"/"CustomAssetBundle…": name + "/"; "BuildPlayer…": last component without extension + "/"; else "".
std::string GetArchivePrefix(const std::string& fileName);
std::string GetArchivePath(const std::string& fileName);
// The default text of an error code, quoting the source name.
std::string GetAssetBundleLoadErrorText(int32_t code, const std::string& sourceName);

class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    explicit AssetBundleLoadFromAsyncOperation(const std::string& name);

    bool IsDone() const override;
    void Perform() override {}
    void IntegrateMainThread() override;

    void SetError(int32_t code, const char* message = nullptr);
    int32_t GetErrorCode() const { return m_ErrorCode.load(std::memory_order_seq_cst); }
    std::string GetErrorMessage() const;
    // 0 ready and kept; 1 must be converted first; anything else failed.
    int OpenStorageReader(const std::string& path, uint64_t offset);
    bool VerifyCrc();
    void ReleaseStorageReader();
    void IntegrateNow();
    void QueueForIntegration();
    void LogError();
    void UnloadSerializedFiles(const std::vector<std::string>& paths);

    InstanceID GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID.load(std::memory_order_seq_cst); }
    AssetBundle* GetAssetBundle() const;
    uint32_t GetCompatibilityChecks() const { return m_CompatibilityChecks; }
    void SetCompatibilityChecks(uint32_t checks) { m_CompatibilityChecks = checks; }
    void SetExpectedCrc(uint32_t crc) { m_ExpectedCrc = crc; }
    uint32_t GetExpectedCrc() const { return m_ExpectedCrc; }
    const std::string& GetSourceName() const { return m_SourceName; }
    const std::string& GetDataFolder() const { return m_DataFolder; }
    bool IsDataFolderCache() const { return m_DataFolderIsCache; }
    ArchiveStorageReader* GetStorageReader() const { return m_StorageReader; }

protected:
    ~AssetBundleLoadFromAsyncOperation() override;
    bool OpenSerializedFiles(std::vector<std::string>& paths);
    void CreateBundle(const std::vector<std::string>& paths);

    std::string m_DataFolder;
    bool m_DataFolderIsCache = false;
    ArchiveStorageReader* m_StorageReader = nullptr;
    std::atomic<InstanceID> m_AssetBundleInstanceID{0};
    uint32_t m_ExpectedCrc = 0;
    std::atomic<int32_t> m_ErrorCode{0};
    std::string m_ErrorMessage;
    mutable Mutex m_ErrorMutex;
    std::string m_SourceName;
    uint32_t m_CompatibilityChecks = kCheckTypeHashes | kCheckRuntimeVersion;
};

class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation, public IArchiveStorageConverterListener
{
public:
    explicit AssetBundleLoadFromStreamAsyncOperation(const std::string& name);

    float GetProgress() const override;
    void SetPriority(int priority) override;

    bool FeedData(const void* data, size_t size);
    bool FinishData();
    bool TryLoadFromCache();
    uint64_t GetExpectedSize() const;

    bool OnArchiveHeaderRead(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) override;
    bool OnArchiveDirectoryRead(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) override;

    void SetCacheFolderName(const std::string& name) { m_CacheFolderName = name; }
    const std::string& GetCacheFolderName() const { return m_CacheFolderName; }
    void SetConvertOnThread(bool threaded) { m_ConvertOnThread = threaded; }

protected:
    ~AssetBundleLoadFromStreamAsyncOperation() override;
    bool PrepareCacheOutput();
    bool PrepareMemoryOutput(ArchiveStorageReader* reader);
    bool Finalize();
    bool CommitToCache();
    void CloseLockFile();

    ArchiveStorageConverter* m_Converter = nullptr;
    std::atomic<float> m_ConversionProgress{0.0f};
    File m_LockFile;
    std::string m_CacheFolderName;
    bool m_ConvertOnThread = false;
};

class AssetBundleLoadFromFileAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    explicit AssetBundleLoadFromFileAsyncOperation(const std::string& path)
        : AssetBundleLoadFromStreamAsyncOperation(path), m_Path(path) {}
    void LoadNow();

    std::string m_Path;
    uint64_t m_Offset = 0;

protected:
    ~AssetBundleLoadFromFileAsyncOperation() override {}
};

class AssetBundleLoadFromCacheAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    AssetBundleLoadFromCacheAsyncOperation(const std::string& url, const Hash128& hash)
        : AssetBundleLoadFromStreamAsyncOperation(url), m_Hash(hash), m_Url(url)
    {
        m_ConvertOnThread = true;
    }
    void Start();

    Hash128 m_Hash;
    std::string m_Url;

protected:
    ~AssetBundleLoadFromCacheAsyncOperation() override {}
};

// The bundle of a loaded file (null on failure; the error is logged). Synchronous.
AssetBundle* LoadAssetBundleFromFile(const std::string& path, uint32_t crc, uint64_t offset);
// A bundle from bytes in memory, converted into a memory folder. Synchronous.
AssetBundle* LoadAssetBundleFromMemory(const void* data, size_t size, uint32_t crc);
// Asynchronous forms: the operation (the caller's reference) completes through the preload queue.
AssetBundleLoadFromAsyncOperation* LoadAssetBundleFromFileAsync(const std::string& path, uint32_t crc, uint64_t offset);
AssetBundleLoadFromAsyncOperation* LoadAssetBundleFromMemoryAsync(const void* data, size_t size, uint32_t crc);

// Plugs the bundle loader into the download streams.
void InstallAssetBundleStreamLoader();
