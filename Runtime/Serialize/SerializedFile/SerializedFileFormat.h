#pragma once
// The byte layout of a serialized file: a 20-byte big-endian header, a metadata
// block (engine version, target platform, types with optional type trees, the
// object table, script types, external files) and the objects' data.
//
// ParseSerializedFile reads and checks everything but the objects' data, for
// format versions up to 17; SerializedFileWriter writes format version 17 in
// either byte order. Everything read from a file is checked against the file:
// a damaged file gives an error result, never a read outside the data.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum : uint32_t
{
    kSerializedFileHeaderSize = 20,
    kSerializedFileCurrentVersion = 17,
    kSerializedFileTargetPlatform = 9,
    // Opener option bits.
    kSerializedFileOptionReading = 0x100,
    kSerializedFileOptionBuiltinResources = 0x1000000,
};

// Result of opening a file: 0 success, 1 format version too new, -1 any other failure.
enum SerializedFileLoadError : int32_t
{
    kSerializedFileLoadSuccess = 0,
    kSerializedFileLoadVersionTooNew = 1,
    kSerializedFileLoadFailed = -1,
};

extern const char kSerializedFileEngineVersion[];   // "5.4.2f2"

// One type-tree node as stored (blob form), identical to the in-memory node.
struct SerializedTypeTreeNode
{
    int16_t version;
    uint8_t depth;
    uint8_t isArray;
    uint32_t typeStrOffset;
    uint32_t nameStrOffset;
    int32_t byteSize;
    int32_t index;
    uint32_t metaFlags;
};
static_assert(sizeof(SerializedTypeTreeNode) == 24, "blob nodes are stored as they lie in memory");

// A stored type tree: depth-first nodes and the tree's own string buffer. A name
// reference with the top bit set is an offset into the common string block.
struct SerializedTypeTree
{
    std::vector<SerializedTypeTreeNode> nodes;
    std::vector<char> strings;

    // The name of a reference; "" for a reference outside both buffers.
    const char* GetName(uint32_t reference) const;
    const char* GetTypeName(size_t i) const { return GetName(nodes[i].typeStrOffset); }
    const char* GetFieldName(size_t i) const { return GetName(nodes[i].nameStrOffset); }
    // Interns a name: common names by reference (top bit set), others once here.
    // Looks through the whole buffer: for a few names (the reader hashes them).
    uint32_t Intern(const char* name);
};

// The common string block shared by every type tree (99 names, 1,042 bytes).
const char* SerializedCommonStrings();
uint32_t SerializedCommonStringsSize();
// The offset of a common name, or -1.
int32_t FindSerializedCommonString(const char* name);

struct SerializedTypeEntry
{
    int32_t classID = 0;
    uint8_t flag = 0;              // version 17: stored with the type
    int16_t scriptTypeIndex = -1;  // version 17: stored with the type
    uint32_t scriptID[4] = {0, 0, 0, 0};
    uint32_t typeHash[4] = {0, 0, 0, 0};
    bool hasTree = false;
    SerializedTypeTree tree;
};

struct SerializedObjectEntryData
{
    int64_t localIdentifier = 0;
    uint32_t byteStart = 0;   // from the serialized file's base: the data offset is already added
    uint32_t byteSize = 0;
    int32_t typeKey = 0;
    int32_t classID = 0;
    int16_t scriptTypeIndex = -1;
    uint8_t flag = 0;
};

struct SerializedScriptTypeEntry
{
    int32_t fileIndex = 0;   // 0 this file, k the k-th external
    int64_t localIdentifier = 0;
};

struct SerializedExternalEntry
{
    std::string path;
    int32_t type = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
};

// What the header and metadata say.
struct SerializedFileContents
{
    uint32_t metadataSize = 0;
    uint32_t fileSize = 0;
    uint32_t formatVersion = 0;
    uint32_t dataOffset = 0;
    uint8_t byteOrder = 0;   // 0 little-endian, 1 big-endian
    std::string engineVersion;
    int32_t targetPlatform = -2;
    bool hasTypeTrees = false;
    std::map<int32_t, SerializedTypeEntry> types;      // by type key
    std::vector<SerializedObjectEntryData> objects;    // ascending local identifier
    std::vector<SerializedScriptTypeEntry> scriptTypes;
    std::vector<SerializedExternalEntry> externals;
};

// Random-access bytes of the underlying file.
class SerializedFileSource
{
public:
    virtual ~SerializedFileSource() {}
    virtual uint64_t GetLength() = 0;
    // Reads exactly size bytes at position; false when they are not all there.
    virtual bool ReadAt(uint64_t position, void* buffer, size_t size) = 0;
};

// A source over bytes in memory (not copied).
class MemorySerializedFileSource : public SerializedFileSource
{
public:
    MemorySerializedFileSource(const void* data, size_t size) : m_Data(static_cast<const uint8_t*>(data)), m_Size(size) {}
    uint64_t GetLength() override { return m_Size; }
    bool ReadAt(uint64_t position, void* buffer, size_t size) override;

private:
    const uint8_t* m_Data;
    size_t m_Size;
};

// Reads the header and the metadata of the serialized file that starts at base
// (length: bytes available from base; UINT64_MAX for "to the end of the source").
// Errors are logged as they are met, naming path. The objects' data is not read
// except for the script references of files older than version 11.
int32_t ParseSerializedFile(SerializedFileSource& source, uint64_t base, uint64_t length, const char* path,
                            uint32_t options, SerializedFileContents& out);

// Writes format version 17.
class SerializedFileWriter
{
public:
    struct Type
    {
        int32_t classID = 0;
        int16_t scriptTypeIndex = -1;
        uint32_t scriptID[4] = {0, 0, 0, 0};
        uint32_t typeHash[4] = {0, 0, 0, 0};
        SerializedTypeTree tree;   // written when the file has type trees
    };
    struct Object
    {
        int64_t localIdentifier = 0;
        int32_t typeIndex = 0;
        std::vector<uint8_t> data;   // in the file's byte order
    };

    bool bigEndian = false;
    bool typeTrees = true;
    std::string engineVersion = kSerializedFileEngineVersion;
    int32_t targetPlatform = kSerializedFileTargetPlatform;
    std::vector<Type> types;
    std::vector<Object> objects;   // sorted by local identifier when written
    std::vector<SerializedScriptTypeEntry> scriptTypes;
    std::vector<SerializedExternalEntry> externals;

    // The type index of a class, adding a type with the given tree when it is new.
    int32_t AddType(int32_t classID, const SerializedTypeTree& tree);
    // The type index a class already has, or -1; always -1 for a script behaviour (114), whose
    // objects each get a type of their own.
    int32_t FindType(int32_t classID) const;
    // Serializes everything. False (with a message) when a value does not fit the format.
    bool Write(std::vector<uint8_t>& out, std::string* error = nullptr) const;
};
