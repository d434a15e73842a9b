#pragma once
// The persistent manager: the one process-wide service that connects engine
// objects to serialized files. It numbers every file path it meets (the
// serialized file index), maps (file index, local identifier) to positive
// instance IDs and back, opens files on demand, produces and reads persisted
// objects, keeps read objects in the activation queue, and awakes them in
// class order.
//
// Locks, always in this order: the main lock, the integration lock, the
// object-table lock; the stream-set lock last. All are recursive.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"

class TypeTree;

struct SerializedObjectIdentifier
{
    int32_t serializedFileIndex = -1;
    int64_t localIdentifierInFile = 0;
    bool operator<(const SerializedObjectIdentifier& o) const
    {
        return serializedFileIndex != o.serializedFileIndex ? serializedFileIndex < o.serializedFileIndex
                                                            : localIdentifierInFile < o.localIdentifierInFile;
    }
    bool operator==(const SerializedObjectIdentifier& o) const
    {
        return serializedFileIndex == o.serializedFileIndex && localIdentifierInFile == o.localIdentifierInFile;
    }
};

// (file index, local identifier) <-> instance ID. File objects get positive
// even IDs from 2 upward, or first + 2 * local identifier inside a range
// reserved for a whole file.
class InstanceIDRemapper
{
public:
    // The highest ID a file object may get: the object table keeps -1 and -2,
    // and every ID is worked out in 64 bits and checked against this.
    enum : InstanceID { kHighestInstanceID = 0x7FFFFFFE };

    // 0 for file index -1, and once every ID has been handed out.
    InstanceID GetOrCreate(const SerializedObjectIdentifier& id);
    // {-1, 0} for an unknown ID.
    SerializedObjectIdentifier Lookup(InstanceID id) const;
    bool Find(InstanceID id, SerializedObjectIdentifier& out) const;
    void Remove(InstanceID id);
    // Removes every mapping of the file and its range; the removed IDs are appended.
    void RemoveFile(int32_t fileIndex, std::vector<InstanceID>* removed = nullptr);
    // Reserves the IDs of the listed objects of a file while it loads and
    // writes them to instanceIDs: one range first + 2 * local identifier when
    // all fit in it, else (a negative identifier, or a range past the highest
    // ID) a new ID for each object. Either way ClearRange forgets them.
    void ReserveFile(int32_t fileIndex, const int64_t* localIdentifiers, int count, InstanceID* instanceIDs);
    // A range of IDs for a file; local identifiers outside it are mapped one by one.
    void SetRange(InstanceID first, InstanceID last, int32_t fileIndex);
    void ClearRange();
    InstanceID GetHighest() const { return m_Highest; }
    void SetHighest(InstanceID highest) { m_Highest = highest; }
    template <class F>
    void ForEachOfFile(int32_t fileIndex, F f) const
    {
        for (auto it = m_Forward.lower_bound({fileIndex, INT64_MIN}); it != m_Forward.end() && it->first.serializedFileIndex == fileIndex; ++it)
            f(it->first, it->second);
    }

private:
    InstanceID Next();

    std::map<SerializedObjectIdentifier, InstanceID> m_Forward;
    std::map<InstanceID, SerializedObjectIdentifier> m_Reverse;
    InstanceID m_Highest = 0;
    InstanceID m_RangeFirst = 0;
    InstanceID m_RangeLast = 0;
    int32_t m_RangeFile = -1;
    // The reserved file's IDs when they did not fit one range.
    bool m_RangeByObject = false;
    std::map<int64_t, InstanceID> m_RangeObjects;
    std::map<InstanceID, int64_t> m_RangeObjectsReverse;
};

// Objects awoken together, in a fixed class order (14 buckets).
class AwakeOrderBuckets
{
public:
    enum { kBucketCount = 14 };
    struct Item
    {
        Object* object;
        InstanceID instanceID;
        int32_t classID;
    };

    static int BucketOfClass(int32_t classID);
    void Init(MemoryLabel label) { m_Label = label; }
    void Add(Object* object);
    void RegisterAll();
    // Every bucket by ascending instance ID, then AwakeAfterLoad(3).
    void SortAndAwake();
    // Bucket 13 by script execution order (then descending ID); optional consistency checks.
    void Awake(int awakeMode, bool checkConsistency);
    void Free();
    const std::vector<Item>& Bucket(int i) const { return m_Buckets[i]; }

private:
    std::vector<Item> m_Buckets[kBucketCount];
    MemoryLabel m_Label = kMemTempAlloc;
};

// The execution order of a behaviour's script (0 when the object has none);
// installed by the scripting runtime.
typedef int (*ScriptExecutionOrderFunction)(Object* behaviour);
void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function);

struct LoadProgress
{
    typedef void (*Callback)(Object* object, void* userData);
    float* progress = nullptr;
    float scale = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
    std::vector<std::pair<Callback, void*>> callbacks;
    void Advance();
    void Invoke(Object* object) const;
};

class PersistentManager : public PersistentObjectProvider
{
public:
    struct StreamEntry
    {
        SerializedFile* file = nullptr;
        std::unique_ptr<std::vector<int64_t>> destroyed;
        int32_t loadError = 0;
        // Objects of this file whose read reported an error (kept across closing and opening again).
        uint32_t readErrors = 0;
        // A reference into this file was met while it could not be opened, and that was logged.
        bool unloadableReported = false;
        // Unloaded with its destroyed list dropped (a bundle's file): what was read from it and
        // kept is no longer its own, so destroying that later must not stop the file, loaded
        // again, from making those objects.
        bool unloaded = false;
    };

    explicit PersistentManager(int cacheBlockCount);
    ~PersistentManager() override;

    // Paths and files (slots 2 to 5 of the path-name manager).
    virtual int32_t InsertPathName(const std::string& path, bool create) = 0;
    virtual std::string PathIDToPathName(int32_t index) = 0;
    virtual SerializedExternalEntry PathIDToFileIdentifier(int32_t index) = 0;

    void SetPathRemap(const std::string& path, const std::string& replacement);
    std::string RemapToAbsolutePath(const std::string& path);
    StreamEntry* OpenStream(int32_t index);
    SerializedFile* GetSerializedFile(const std::string& path);
    bool IsFileOpen(const std::string& path);
    std::string GetStreamLoadError(const std::string& path);
    // How many objects of the file were read with errors (damaged data) so far.
    uint32_t GetReadErrorCount(const std::string& path);
    // The files the file refers to that cannot be opened (missing, or refused), in its external order.
    std::vector<std::string> GetUnloadableExternalFiles(const std::string& path);
    bool LoadExternalStream(const std::string& path, const std::string& absolutePath, uint32_t options, uint64_t baseOffset,
                            int64_t length);
    void UnloadStream(const std::string& path, bool dropDestroyedList);
    // Prints how many files closed, or returns that line in `report` for the main
    // thread to print (a loading thread's print lands anywhere in the log).
    void UnloadUnusedStreams(std::string* report = nullptr);
    bool IsStreamLoaded(const std::string& path);
    // Closes the file unless it was loaded as an explicit stream (a bundle's);
    // what was read from it stays loaded and it opens again when needed.
    void CloseFileUnlessExplicitStream(const std::string& path);
    // Serialized files open now.
    int GetOpenFileCount();

    // Identifiers.
    InstanceID GetInstanceIDFromPathAndLocalID(const std::string& path, int64_t localIdentifier);
    int32_t GetClassIDFromPathAndLocalID(const std::string& path, int64_t localIdentifier);
    int32_t GetSerializedClassID(InstanceID id);
    bool InstanceIDToSerializedObjectIdentifier(InstanceID id, SerializedObjectIdentifier& out);
    InstanceID LocalToInstanceID(const LocalSerializedObjectIdentifier& local) override;
    LocalSerializedObjectIdentifier InstanceIDToLocal(InstanceID id) override;
    bool IsObjectProducible(InstanceID id) override;
    void GetLocalIdentifiersInFile(const std::string& path, std::vector<int64_t>& out);
    void GetLocalIdentifiersAndClassIDsInFile(const std::string& path, std::vector<int64_t>& ids, std::vector<int32_t>& classIDs);
    bool ForgetFileInstanceIDs(const std::string& path);
    void GetLoadedInstanceIDsOfFile(const std::string& path, std::set<InstanceID>& out);
    void MakeObjectUnpersistent(InstanceID id, bool destroyed) override;
    void Lock() override { m_MainLock.Lock(); }
    void Unlock() override { m_MainLock.Unlock(); }

    // Loading and activation.
    Object* LoadObject(InstanceID id) override;
    Object* GetObjectOnLoadingThread(InstanceID id) override;
    // On the loading thread: a referenced object read now if it is not yet (a
    // script object has its instance only once its data is read). One of another
    // file is loaded; a later one of the file being read is read ahead of that
    // file's own pass, which then skips it. Reads ahead nest while they have used
    // less than kReadAheadStackBudget bytes of stack; past that the object is
    // only produced (and an error logged).
    Object* ReadObjectOnLoadingThread(InstanceID id);
    static constexpr uintptr_t kReadAheadStackBudget = 32 * 1024;
    Object* FindInActivationQueue(InstanceID id);
    Object* FindCompletedInActivationQueue(InstanceID id) override;
    void LoadObjectsByInstanceID(const InstanceID* ids, int count, LoadProgress& progress);
    // True when the file could not be opened. Where holdForActivation[i] is set, the
    // object stays queued until its owner extracts it (or releases the hold): a
    // synchronous load on the main thread meanwhile does not awaken it.
    bool LoadFileObjects(const std::string& path, const int64_t* localIdentifiers, InstanceID* instanceIDs, int count,
                         bool preallocate, LoadProgress& progress, const uint8_t* holdForActivation = nullptr);
    void ReleaseActivationHold(const InstanceID* ids, int count);
    bool LoadFileCompletely(const std::string& path);
    // The caller holds the integration lock; it is released in every case.
    Object* IntegrateQueuedObject(InstanceID id);
    // Awakens every queued object but the held ones.
    void AwakeQueuedObjects();
    void FinishPendingLoads();
    void ExtractFromActivationQueue(const InstanceID* ids, int count, AwakeOrderBuckets& buckets);
    void CopyActivationQueueOrder(std::vector<InstanceID>& queue);
    bool ReloadFromDisk(Object* object);
    size_t GetActivationQueueSize();
    Mutex& GetIntegrationLock() { return m_IntegrationLock; }

    // Writing a file: references are numbered in it (0 itself, k its k-th
    // external, appended as new files are met); EndWriting answers the externals.
    void BeginWritingFile(int32_t index);
    std::vector<SerializedExternalEntry> EndWritingFile();

    int32_t GetLoadingFileIndex() const { return m_LoadingFileIndex; }
    void SetActiveFileIndex(int32_t index) { m_ActiveFileIndex = index; }
    InstanceIDRemapper& GetRemapper() { return m_Remapper; }

protected:
    struct ActivationEntry
    {
        InstanceID instanceID = 0;
        Object* object = nullptr;
        const TypeTree* storedTypeTree = nullptr;
        bool readByTypeTree = false;
        bool loadCompleted = false;
        bool loadStarted = false;
        bool heldForActivation = false;
    };

    void AddStream();
    void ReleaseStream(int32_t index, bool dropDestroyedList);
    void NumberExternals(int32_t index);
    bool FindFileObject(InstanceID id, SerializedObjectIdentifier& identifier, SerializedFile*& file);
    // Whether the file of the index cannot be opened; the first time it is asked, says why in the log.
    bool IsUnloadableFile(int32_t index, bool report);
    // The ID belongs to a file that cannot be opened (logged once per file).
    bool ReferencesUnloadableFile(InstanceID id);
    Object* LoadObjectFromFile(InstanceID id);
    // The queued object (produced when it is new), or null; wasStarted tells
    // whether its read had begun before this call.
    Object* ProduceQueued(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier, InstanceID id, bool startLoad,
                          bool* wasStarted = nullptr, bool hold = false);
    size_t CountUnheldInActivationQueue();
    Object* ProduceFileObject(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier, InstanceID id);
    void ReadQueued(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier, InstanceID id, Object& object, bool makePersistent);
    void LoadPendingQueuedObjects();

    std::deque<StreamEntry> m_Streams;   // stable addresses while new paths are numbered
    std::vector<std::map<int32_t, int32_t>> m_LocalToGlobal;
    std::vector<std::map<int32_t, int32_t>> m_GlobalToLocal;
    InstanceIDRemapper m_Remapper;
    std::map<std::string, std::string> m_PathRemaps;
    int m_CacheBlockCount;
    int32_t m_LoadingFileIndex = -1;
    bool m_LoadingPersistent = true; // the read in progress makes its objects persistent
    int m_ReadsAhead = 0;
    uintptr_t m_ReadAheadBase = 0; // the stack where the outermost read ahead began
    int32_t m_ActiveFileIndex = -1;
    int32_t m_WritingFileIndex = -1;
    std::vector<SerializedExternalEntry> m_WritingExternals;
    std::set<std::string> m_LoadedExternalStreams;
    Mutex m_MainLock;
    Mutex m_IntegrationLock;
    Mutex m_StreamSetLock;
    std::unordered_map<InstanceID, ActivationEntry> m_ActivationQueue;
};

class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int cacheBlockCount) : PersistentManager(cacheBlockCount) {}
    int32_t InsertPathName(const std::string& path, bool create) override;
    std::string PathIDToPathName(int32_t index) override;
    SerializedExternalEntry PathIDToFileIdentifier(int32_t index) override;

private:
    std::map<std::string, int32_t> m_PathToIndex;
    std::vector<std::string> m_Paths;
};

// The process-wide manager: created once at start-up, installed as the object
// table's provider of persistent objects.
void CreatePersistentManager();
void DestroyPersistentManager();
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();
// Makes the file at path known under name (the built-in resource files); a
// relative path resolves against the current folder when the file is opened.
void RegisterResourceFile(const std::string& name, const std::string& path);

enum : uint32_t
{
    kSerializedFileCacheBlockSize = 7168,
    kSerializedFileCacheBlockCount = 2,
};
