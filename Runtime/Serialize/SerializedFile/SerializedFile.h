#pragma once
// The open form of one serialized file: its parsed tables, the reader of its
// bytes, and the reading of one object's data into an engine object. Owned by
// the persistent manager, which opens one per serialized file index.
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileFormat.h"

class Object;
class TypeTree;
struct ResourceImage;

// A script reference of an object: {file index in this file's numbering, local identifier}.
struct SerializedScriptReference
{
    int32_t fileIndex = -1;
    int64_t localIdentifier = 0;
};

enum { kSerializedFileClassIDBits = 327, kSerializedFileCacheBlockSizeForReads = 7168 };

class SerializedFile
{
public:
    SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens the file at path (a serialized file beginning at base, length bytes
    // long or to the end of the file for -1) and reads its header and metadata.
    // Answers 0, 1 (format version too new) or -1.
    int32_t InitializeRead(const std::string& path, uint32_t cacheBlockSize, int32_t cacheBlockCount, uint32_t options,
                           uint64_t baseOffset = 0, int64_t length = -1);
    // The same over a source the caller keeps alive (tests, archives in memory).
    int32_t InitializeRead(const std::string& path, SerializedFileSource& source, uint32_t options, uint64_t baseOffset = 0,
                           int64_t length = -1);

    const std::string& GetPath() const { return m_Path; }
    uint32_t GetOptions() const { return m_Options; }
    bool IsBuiltinResourcesFile() const { return (m_Options & kSerializedFileOptionBuiltinResources) != 0; }
    const SerializedFileContents& GetContents() const { return m_Contents; }

    bool HasObject(int64_t localIdentifier) const { return Find(localIdentifier) != nullptr; }
    int32_t GetClassID(int64_t localIdentifier) const;
    bool GetProduceData(int64_t localIdentifier, int32_t& classID, SerializedScriptReference& script, MemoryLabel& label) const;
    int64_t GetHighestLocalIdentifier() const;
    // Objects whose class has a factory, in table order.
    void GetProducibleLocalIdentifiers(std::vector<int64_t>& out) const;
    std::bitset<kSerializedFileClassIDBits> GetClassIDsUsed() const;
    const SerializedObjectEntryData* Find(int64_t localIdentifier) const;

    const std::vector<SerializedExternalEntry>& GetExternals() const { return m_Contents.externals; }
    void AddExternal(const SerializedExternalEntry& entry) { m_Contents.externals.push_back(entry); }

    // Copies an object's stored bytes (no interpretation).
    bool ReadObjectBytes(int64_t localIdentifier, std::vector<uint8_t>& out);

    // Reads one object's data into the object through the plain, byte-swapped
    // or stored-type-tree back end. An unknown identifier reads nothing. False when the
    // data was damaged: read past its range, or of another size than stored.
    bool ReadObject(int64_t localIdentifier, int readMode, bool makePersistent, const TypeTree** storedTypeTree,
                    bool* didReadByTypeTree, Object& object);

    // Whole-file images beside the file ("resG" in slot 0, "res" in slot 1), handed
    // to plain reads; the file owns them from here on.
    void SetResourceImage(int slot, ResourceImage* image);
    const ResourceImage* GetResourceImage(int slot) const { return slot >= 0 && slot < 3 ? m_ResourceImages[slot] : nullptr; }

    void SetExternalStream(bool external) { m_IsExternalStream = external; }
    bool IsExternalStream() const { return m_IsExternalStream; }

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the file when the last holder lets go.
    void Release();

    // Only Release destroys a file.
    ~SerializedFile();

private:
    struct TypeState;
    TypeState& GetTypeState(int32_t typeKey);

    std::string m_Path;
    uint64_t m_BaseOffset = 0;
    uint32_t m_Options = 0;
    SerializedFileContents m_Contents;
    SerializedFileSource* m_Source = nullptr;
    std::unique_ptr<SerializedFileSource> m_OwnedSource;
    std::vector<std::unique_ptr<TypeState>> m_TypeStates;
    std::vector<int32_t> m_TypeStateKeys;
    ResourceImage* m_ResourceImages[3] = {nullptr, nullptr, nullptr};
    bool m_IsExternalStream = false;
    std::atomic<int32_t> m_RefCount{1};
};

// A descendant by field names joined with "." ("m_Shape.m_Radius"); null when absent.
class TypeTreeIterator;
TypeTreeIterator FindTypeTreeNodeByPath(const TypeTreeIterator& node, const char* path);

// Creates a file object (label "Serialization"); give it back with Release.
SerializedFile* CreateSerializedFile();

// A source over a file of the virtual file system.
std::unique_ptr<SerializedFileSource> OpenSerializedFileSource(const std::string& path);
