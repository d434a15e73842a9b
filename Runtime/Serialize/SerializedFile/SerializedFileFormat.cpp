/*
 * Parses the binary form of a serialized file into tables, and writes such files.
 * ParseSerializedFile reads the header, loads the metadata block into memory and walks it from
 * front to back with MetadataReader, the layout of each table depending on the format version. A
 * failed read sticks, so code may read several fields and test ok() once before relying on them.
 * Object data stays in the source, apart from the script references taken out of files before
 * version 11. SerializedFileWriter builds the metadata first, because the place of the data
 * depends on its size, and writes the current format version only.
 */
#include "Runtime/Serialize/SerializedFile/SerializedFileFormat.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Serialize/CommonTypeTreeStrings.h"

const char kSerializedFileEngineVersion[] = "5.4.2f2";

namespace
{
// The common names, at the offsets type trees refer to.
const char* const kCommonStrings = kCommonTypeTreeStrings;
constexpr uint32_t kCommonStringsSize = kCommonTypeTreeStringsSize;

const char* const kHeaderInvalid = "Fatal error while reading file. Header is invalid!";

// Reverses the bytes of a value through a byte array, so 0x11223344 becomes 0x44332211. Single
// bytes pass through unchanged.
template <class T>
T ByteSwap(T v)
{
    if constexpr (sizeof(T) == 1)
        return v;
    else
    {
        uint8_t b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        std::reverse(b, b + sizeof(T));
        std::memcpy(&v, b, sizeof(T));
        return v;
    }
}

// Puts the value together from single bytes, so neither the host's byte order nor the alignment of
// p matters: 00 00 01 02 gives 258.
uint32_t ReadBigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Bounds-checked reads over the metadata block, in the file's byte order.
class MetadataReader
{
public:
    MetadataReader(const uint8_t* data, size_t size, bool swap) : m_Data(data), m_Size(size), m_Swap(swap) {}

    bool ok() const { return m_Ok; }
    void Fail() { m_Ok = false; }
    size_t Position() const { return m_Pos; }
    // Zero after a failure, so a size checked against it is refused unless it is zero too.
    size_t Remaining() const { return m_Ok ? m_Size - m_Pos : 0; }

    template <class T>
    T Read()
    {
        T v{};
        // m_Pos never passes m_Size, so the subtraction cannot wrap. After the first failure each
        // read answers zero without moving, which also makes a count read then come out as 0.
        if (!m_Ok || m_Size - m_Pos < sizeof(T))
        {
            m_Ok = false;
            return v;
        }
        std::memcpy(&v, m_Data + m_Pos, sizeof(T));
        m_Pos += sizeof(T);
        return m_Swap ? ByteSwap(v) : v;
    }
    // Copies the bytes as stored, without swapping; the caller swaps any fields wider than a byte.
    bool ReadBytes(void* dst, size_t n)
    {
        if (!m_Ok || m_Size - m_Pos < n)
            return m_Ok = false;
        if (n == 0)
            return true;   // dst may be the null data of an empty array
        std::memcpy(dst, m_Data + m_Pos, n);
        m_Pos += n;
        return true;
    }
    void Skip(size_t n)
    {
        if (!m_Ok || m_Size - m_Pos < n)
            m_Ok = false;
        else
            m_Pos += n;
    }
    // Rounds the position up to a multiple of 4 from the metadata start.
    void Align4()
    {
        // Position 5 moves to 8, and 8 stays. Padding that would run past the end counts as
        // damage.
        size_t aligned = (m_Pos + 3) & ~size_t(3);
        if (aligned > m_Size)
            m_Ok = false;
        else
            m_Pos = aligned;
    }
    // A NUL-terminated text; the end of the metadata also ends it. One text may
    // start there (it is empty); a second one would be a count of texts that the
    // metadata does not hold.
    std::string ReadText()
    {
        if (!m_Ok)
            return std::string();
        if (m_Pos >= m_Size)
        {
            if (m_EmptyTextAtEnd)
                m_Ok = false;
            m_EmptyTextAtEnd = true;
            return std::string();
        }
        const uint8_t* start = m_Data + m_Pos;
        const void* nul = std::memchr(start, 0, m_Size - m_Pos);
        size_t len = nul ? static_cast<const uint8_t*>(nul) - start : m_Size - m_Pos;
        m_Pos += nul ? len + 1 : len;
        return std::string(reinterpret_cast<const char*>(start), len);
    }
    void ReadGUID(uint32_t out[4])
    {
        // Read as four words and not as 16 bytes, so that each word is swapped on its own.
        for (int i = 0; i < 4; ++i)
            out[i] = Read<uint32_t>();
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
    bool m_Swap;
    bool m_Ok = true;
    bool m_EmptyTextAtEnd = false;
};

// Interns the names of a tree as it is read, each found by hash: a stored tree
// may hold tens of thousands of names.
class SerializedTypeTreeInterner
{
public:
    explicit SerializedTypeTreeInterner(SerializedTypeTree& tree) : m_Tree(tree) {}
    // A set high bit marks an offset into the common strings; otherwise the offset counts from the
    // start of the tree's own buffer. Two names that are not common, "abc" and then "de", get 0
    // and 4 in an empty buffer, as each is stored with its NUL. A repeated name gets its first
    // offset again.
    uint32_t Intern(const std::string& name)
    {
        const int32_t common = FindSerializedCommonString(name.c_str());
        if (common >= 0)
            return 0x80000000u | static_cast<uint32_t>(common);
        auto found = m_Offsets.find(name);
        if (found != m_Offsets.end())
            return found->second;
        const uint32_t offset = static_cast<uint32_t>(m_Tree.strings.size());
        m_Tree.strings.insert(m_Tree.strings.end(), name.c_str(), name.c_str() + name.size() + 1);
        m_Offsets.emplace(name, offset);
        return offset;
    }

private:
    SerializedTypeTree& m_Tree;
    std::unordered_map<std::string, uint32_t> m_Offsets;
};

// Checks a stored tree before anyone walks it: depth-first shape and names inside their buffers.
bool ValidateTree(const SerializedTypeTree& tree)
{
    if (tree.nodes.empty())
        return true;
    // With a NUL as the last byte, a text starting anywhere inside the buffer ends inside it, so a
    // range check is enough for each name.
    const bool terminated = !tree.strings.empty() && tree.strings.back() == 0;
    for (size_t i = 0; i < tree.nodes.size(); ++i)
    {
        const SerializedTypeTreeNode& n = tree.nodes[i];
        // Only the first node may have depth 0, and a node may lie at most one level below the one
        // before it. Depths 0, 1, 2, 1 pass; 0, 2 and 0, 1, 0 do not.
        if (i == 0 ? n.depth != 0 : (n.depth == 0 || n.depth > tree.nodes[i - 1].depth + 1))
            return false;
        for (uint32_t ref : {n.typeStrOffset, n.nameStrOffset})
        {
            if (ref & 0x80000000u)
            {
                if ((ref & 0x7fffffffu) >= kCommonStringsSize)
                    return false;
            }
            else if (!terminated || ref >= tree.strings.size())
                return false;
        }
    }
    return true;
}

bool ReadBlobTree(MetadataReader& r, bool swap, SerializedTypeTree& tree)
{
    const uint32_t nodeCount = r.Read<uint32_t>();
    const uint32_t stringSize = r.Read<uint32_t>();
    // Worked out in 64 bits before anything is allocated, so large counts can neither wrap the sum
    // nor ask for more memory than the metadata holds.
    if (!r.ok() || uint64_t(nodeCount) * sizeof(SerializedTypeTreeNode) + stringSize > r.Remaining())
        return false;
    tree.nodes.resize(nodeCount);
    r.ReadBytes(tree.nodes.data(), size_t(nodeCount) * sizeof(SerializedTypeTreeNode));
    tree.strings.resize(stringSize);
    r.ReadBytes(tree.strings.data(), stringSize);
    // The nodes were read straight into the structs, so their layout must match the file. Depth
    // and array flag are single bytes and need no swap.
    if (swap)
    {
        for (SerializedTypeTreeNode& n : tree.nodes)
        {
            n.version = ByteSwap(n.version);
            n.typeStrOffset = ByteSwap(n.typeStrOffset);
            n.nameStrOffset = ByteSwap(n.nameStrOffset);
            n.byteSize = ByteSwap(n.byteSize);
            n.index = ByteSwap(n.index);
            n.metaFlags = ByteSwap(n.metaFlags);
        }
    }
    // Must come after the swap, since the name offsets have their real values only then.
    if (!ValidateTree(tree))
    {
        ErrorString(kHeaderInvalid);
        return false;
    }
    return r.ok();
}

// Reads one node and then its children by recursion. A parent is appended before its children,
// which gives the same depth-first order as the blob form.
bool ReadNestedNode(MetadataReader& r, uint32_t formatVersion, int depth, SerializedTypeTree& tree, SerializedTypeTreeInterner& names)
{
    // Depths 0 to 49 are accepted. The limit bounds the recursion on damaged input and keeps the
    // depth within its single byte.
    if (depth >= 50)
    {
        ErrorString(kHeaderInvalid);
        return false;
    }
    std::string type = r.ReadText();
    std::string name = r.ReadText();
    SerializedTypeTreeNode n{};
    n.depth = static_cast<uint8_t>(depth);
    n.byteSize = r.Read<int32_t>();
    // Version 2 has one more integer here, which is read only to stay in step with the layout.
    if (formatVersion == 2)
        r.Read<int32_t>();
    int32_t arrayFlag, typeVersion;
    if (formatVersion != 3)
    {
        n.index = r.Read<int32_t>();
        arrayFlag = r.Read<int32_t>();
        typeVersion = r.Read<int32_t>();
        n.metaFlags = r.Read<uint32_t>();
    }
    else
    {
        // Version 3 stores neither index nor flags, so both get fixed values. With flags of 0,
        // ScriptFieldOffset adds no padding after such a node.
        n.index = -1;
        arrayFlag = r.Read<int32_t>();
        typeVersion = r.Read<int32_t>();
        n.metaFlags = 0;
    }
    n.isArray = static_cast<uint8_t>(arrayFlag & 0xff);
    // Only the low 16 bits are kept, so a stored 0x10002 becomes version 2.
    n.version = static_cast<int16_t>(static_cast<uint16_t>(typeVersion & 0xffff));
    const uint32_t childCount = r.Read<uint32_t>();
    // One test covers all the reads above, before any of their values enters the tree.
    if (!r.ok())
        return false;
    // These two type names are replaced before they are interned, so trees from this form name the
    // types "int" and "unsigned int". Field names and blob trees are kept as stored.
    if (type == "SInt32")
        type = "int";
    else if (type == "UInt32")
        type = "unsigned int";
    n.typeStrOffset = names.Intern(type);
    n.nameStrOffset = names.Intern(name);
    tree.nodes.push_back(n);
    // At most 5000 children are accepted for a node; a larger count is taken as damage before the
    // loop starts.
    if (childCount >= 5001)
    {
        ErrorString(kHeaderInvalid);
        return false;
    }
    for (uint32_t c = 0; c < childCount; ++c)
        if (!ReadNestedNode(r, formatVersion, depth + 1, tree, names))
            return false;
    return true;
}

bool ReadTree(MetadataReader& r, uint32_t formatVersion, bool swap, SerializedTypeTree& tree)
{
    // Version 10 and versions from 12 on store the tree as one block of nodes and strings. Version
    // 11 uses the nested form again, like those before 10.
    if (formatVersion == 10 || formatVersion >= 12)
        return ReadBlobTree(r, swap, tree);
    SerializedTypeTreeInterner names(tree);
    return ReadNestedNode(r, formatVersion, 0, tree, names);
}

int64_t ReadLocalIdentifier(MetadataReader& r, uint32_t formatVersion)
{
    // Before version 14 the identifier has 32 bits, is widened with its sign and is not aligned.
    if (formatVersion < 14)
        return r.Read<int32_t>();
    // The padding matters where entries end on odd positions: a version 15 object entry takes 25
    // bytes, so one starting at 100 ends at 125 and the next identifier is read at 128.
    r.Align4();
    return r.Read<int64_t>();
}

bool IsEngineVersionAccepted(const std::string& version)
{
    // When the text has a second line, only that line decides and it must be exactly "2"; whatever
    // precedes the newline is ignored. A text without a newline must equal the engine version in
    // full.
    const size_t newline = version.find('\n');
    if (newline != std::string::npos)
        return version.compare(newline + 1, std::string::npos, "2") == 0;
    return version == kSerializedFileEngineVersion;
}

// Where m_Script lies in an object of the type, or -1 when it cannot be found.
int64_t ScriptFieldOffset(const SerializedTypeTree& tree)
{
    // Adds up the sizes of the root's direct fields until m_Script is met. Deeper nodes are
    // skipped because their bytes are already counted in their parent. A field of 12 bytes and
    // then one of 1 byte with flag 0x4000 put the next field at 16, as 13 is rounded up.
    uint64_t offset = 0;
    for (size_t i = 1; i < tree.nodes.size(); ++i)
    {
        if (tree.nodes[i].depth != 1)
            continue;
        // Tested before the size, so the size of m_Script itself does not matter.
        if (std::strcmp(tree.GetFieldName(i), "m_Script") == 0)
            return int64_t(offset);
        // A negative size gives no fixed length to add, so the offset of anything after this field
        // is unknown.
        if (tree.nodes[i].byteSize < 0)
            return -1;
        offset += uint32_t(tree.nodes[i].byteSize);
        if (tree.nodes[i].metaFlags & 0x4000)
            offset = (offset + 3) & ~uint64_t(3);
    }
    return -1;
}

// Files before version 11 keep the script reference only inside the object data.
// The field's offset is worked out once per type and the table searched by key:
// a file may hold many behaviours and many scripts.
bool ExtractScriptReferences(SerializedFileSource& source, uint64_t base, SerializedFileContents& out)
{
    const bool swap = out.byteOrder == 1;
    std::map<int32_t, int64_t> offsets;                     // by type key
    std::map<std::pair<int32_t, int64_t>, size_t> indices;  // script-type entries by reference
    for (size_t i = 0; i < out.scriptTypes.size(); ++i)
        indices.emplace(std::make_pair(out.scriptTypes[i].fileIndex, out.scriptTypes[i].localIdentifier), i);
    for (SerializedObjectEntryData& object : out.objects)
    {
        if (object.classID != 114)
            continue;
        auto known = offsets.find(object.typeKey);
        if (known == offsets.end())
        {
            auto type = out.types.find(object.typeKey);
            const bool hasTree = type != out.types.end() && type->second.hasTree && !type->second.tree.nodes.empty();
            // A failed search is remembered as -1 too, and so is a type without a tree; both are
            // refused by the range check below.
            known = offsets.emplace(object.typeKey, hasTree ? ScriptFieldOffset(type->second.tree) : -1).first;
        }
        const int64_t offset = known->second;
        // The reference takes 8 bytes, a 32-bit file index and a 32-bit local identifier, and must
        // lie wholly inside the object: offset 12 needs at least 20 bytes.
        if (offset < 0 || uint64_t(offset) + 8 > object.byteSize)
        {
            ErrorString("Script extraction failure");
            return false;
        }
        int32_t ref[2];
        // byteStart already counts from the start of the file, so only the base and the field's
        // offset are added.
        if (!source.ReadAt(base + object.byteStart + uint64_t(offset), ref, sizeof(ref)))
        {
            ErrorString("Script extraction failure");
            return false;
        }
        if (swap)
        {
            ref[0] = ByteSwap(ref[0]);
            ref[1] = ByteSwap(ref[1]);
        }
        auto entry = indices.find({ref[0], int64_t(ref[1])});
        if (entry == indices.end())
        {
            // The index is kept in 16 signed bits. Stopping at 0x7fff entries makes 0x7ffe the
            // highest index, which still fits.
            if (out.scriptTypes.size() >= 0x7fff)
            {
                ErrorString("Script extraction failure");
                return false;
            }
            // The new entry's index is the table size before the push, so the two lines must stay
            // in this order.
            entry = indices.emplace(std::make_pair(ref[0], int64_t(ref[1])), out.scriptTypes.size()).first;
            out.scriptTypes.push_back({ref[0], ref[1]});
        }
        object.scriptTypeIndex = static_cast<int16_t>(entry->second);
    }
    return true;
}

// Renames some stored class IDs, then turns class 114 objects that use one certain built-in script
// into class 218. It needs the externals and the script type indices, so it runs after both are
// known. typeKey is left alone and still leads to the type entry the object was stored with.
void CorrectClassIDs(SerializedFileContents& out)
{
    for (SerializedObjectEntryData& object : out.objects)
    {
        switch (object.classID)
        {
            case 241: object.classID = 240; break;
            case 243: object.classID = 273; break;
            case 245: object.classID = 272; break;
            case 1012: object.classID = 1011; break;
            default: break;
        }
        if (object.classID != 114 || object.scriptTypeIndex < 0 || size_t(object.scriptTypeIndex) >= out.scriptTypes.size())
            continue;
        const SerializedScriptTypeEntry& script = out.scriptTypes[object.scriptTypeIndex];
        // File indices above 0 count the externals from 1, so index 1 means externals[0]; 0 and
        // negative values name no external and are passed over.
        if (script.fileIndex <= 0 || size_t(script.fileIndex) > out.externals.size() || script.localIdentifier != 12000)
            continue;
        const SerializedExternalEntry& ext = out.externals[script.fileIndex - 1];
        // The external is recognised either by these four GUID words or by its path.
        const bool builtinGUID = ext.guid[0] == 0 && ext.guid[1] == 0 && ext.guid[2] == 14 && ext.guid[3] == 0;
        if (builtinGUID || ext.path == "library/orvan default resources")
        {
            object.classID = 218;
            // The object no longer counts as a script behaviour, so its script index is cleared as
            // well.
            object.scriptTypeIndex = -1;
        }
    }
}

} // namespace

const char* SerializedCommonStrings() { return kCommonStrings; }
uint32_t SerializedCommonStringsSize() { return kCommonStringsSize; }

int32_t FindSerializedCommonString(const char* name)
{
    const char* common = FindCommonTypeTreeString(name);
    // The difference is an offset only because the found pointer lies inside kCommonStrings
    // itself.
    return common ? static_cast<int32_t>(common - kCommonStrings) : -1;
}

const char* SerializedTypeTree::GetName(uint32_t reference) const
{
    if (reference & 0x80000000u)
    {
        const uint32_t offset = reference & 0x7fffffffu;
        return offset < kCommonStringsSize ? kCommonStrings + offset : "";
    }
    // The size test comes first, so back() is never called on an empty buffer. A reference outside
    // the buffer, or a buffer without a closing NUL, gives an empty name.
    if (reference >= strings.size() || strings.back() != 0)
        return "";
    return strings.data() + reference;
}

// Gives references of the same form as the interner used for nested trees, but looks for the name
// by walking the buffer, so its cost grows with the names already held.
uint32_t SerializedTypeTree::Intern(const char* name)
{
    const int32_t common = FindSerializedCommonString(name);
    if (common >= 0)
        return 0x80000000u | static_cast<uint32_t>(common);
    const size_t len = std::strlen(name);
    for (size_t offset = 0; offset < strings.size();)
    {
        const char* s = strings.data() + offset;
        // The length is bounded by the rest of the buffer, so a last text without a NUL cannot
        // lead the walk past the end.
        const size_t slen = strnlen(s, strings.size() - offset);
        if (slen == len && std::memcmp(s, name, len) == 0)
            return static_cast<uint32_t>(offset);
        offset += slen + 1;
    }
    const uint32_t offset = static_cast<uint32_t>(strings.size());
    strings.insert(strings.end(), name, name + len + 1);
    return offset;
}

bool MemorySerializedFileSource::ReadAt(uint64_t position, void* buffer, size_t size)
{
    if (position > m_Size || m_Size - position < size)
        return false;
    std::memcpy(buffer, m_Data + position, size);
    return true;
}

int32_t ParseSerializedFile(SerializedFileSource& source, uint64_t base, uint64_t length, const char* path,
                            uint32_t options, SerializedFileContents& out)
{
    // Starts from empty tables, so a second parse into the same contents does not mix with the
    // first. A failure later on leaves what was read until then.
    out = SerializedFileContents();
    const uint64_t sourceLength = source.GetLength();
    if (base > sourceLength)
        return kSerializedFileLoadFailed;
    // The caller's length can only shorten the file; UINT64_MAX leaves everything after base.
    const uint64_t available = std::min(sourceLength - base, length);

    // Header.
    if (available < kSerializedFileHeaderSize)
        return kSerializedFileLoadFailed;
    uint8_t header[kSerializedFileHeaderSize];
    if (!source.ReadAt(base, header, sizeof(header)))
        return kSerializedFileLoadFailed;
    // These four fields are big-endian in every file; the byte order flag governs only what
    // follows the header.
    out.metadataSize = ReadBigEndian32(header);
    out.fileSize = ReadBigEndian32(header + 4);
    out.formatVersion = ReadBigEndian32(header + 8);
    out.dataOffset = ReadBigEndian32(header + 12);
    const uint32_t version = out.formatVersion;
    if (out.metadataSize == 0xFFFFFFFFu || version == 1)
        return kSerializedFileLoadFailed;
    // Has its own answer, so that a caller can tell a newer format from a damaged file.
    if (version > kSerializedFileCurrentVersion)
        return kSerializedFileLoadVersionTooNew;

    uint64_t metadataStart;
    uint64_t metadataLength;
    uint64_t dataEnd;
    if (version < 9)
    {
        // Before version 9 the metadata ends the file and its first byte is the byte order. With a
        // file size of 1000 and a metadata size of 200, the order byte is at 800, the metadata at
        // 801 to 999, and object data must end by 800. Object positions count from the start of
        // the file, hence the data offset of 0.
        out.dataOffset = 0;
        // A metadata size of 0 must be refused here, because the byte order is taken off it below
        // and the length would wrap.
        if (out.metadataSize == 0 || out.metadataSize > out.fileSize || available < out.fileSize)
            return kSerializedFileLoadFailed;
        const uint64_t orderPos = base + out.fileSize - out.metadataSize;
        if (!source.ReadAt(orderPos, &out.byteOrder, 1))
            return kSerializedFileLoadFailed;
        metadataStart = orderPos + 1;
        metadataLength = out.metadataSize - 1;
        dataEnd = out.fileSize - out.metadataSize;
    }
    else
    {
        if (out.fileSize < out.dataOffset || available < out.fileSize || out.fileSize == 0 || out.fileSize == 0xFFFFFFFFu)
            return kSerializedFileLoadFailed;
        // The metadata must lie inside the file.
        if (uint64_t(kSerializedFileHeaderSize) + out.metadataSize > out.fileSize)
            return kSerializedFileLoadFailed;
        // From version 9 on the metadata follows the header directly, and the byte order is part
        // of the header.
        out.byteOrder = header[16];
        metadataStart = base + kSerializedFileHeaderSize;
        metadataLength = out.metadataSize;
        dataEnd = out.fileSize;
    }
    if (out.byteOrder >= 2)
        return kSerializedFileLoadFailed;
    const bool swap = out.byteOrder == 1;

    // The length was checked against the bytes available, so a damaged header cannot ask for more
    // memory than the source has data.
    std::vector<uint8_t> metadata(metadataLength);
    if (metadataLength && !source.ReadAt(metadataStart, metadata.data(), metadataLength))
        return kSerializedFileLoadFailed;
    MetadataReader r(metadata.data(), metadata.size(), swap);

    if (version >= 7)
        out.engineVersion = r.ReadText();
    if (version >= 8)
    {
        out.targetPlatform = r.Read<int32_t>();
        if (!r.ok())
            return kSerializedFileLoadFailed;
        // Files from version 8 on carry their build target and are refused on a mismatch, before
        // any table is read.
        if (out.targetPlatform != int32_t(kSerializedFileTargetPlatform))
        {
            ErrorString(FormatString("The file can not be loaded because it was created for another build target that is not compatible with this platform.\n"
                                     "Please make sure to build AssetBundles using the build target platform that it is used by.\n"
                                     "File's Build target is: %d\n", out.targetPlatform).c_str());
            return kSerializedFileLoadFailed;
        }
    }

    // Types.
    if (version < 13)
    {
        const int32_t count = r.Read<int32_t>();
        // These versions have no flag for type trees: a tree follows each type, so having types
        // means having trees.
        out.hasTypeTrees = count > 0;
        // A count that could not be read is 0 and a negative one runs no turn, so the loop ends at
        // once in both cases.
        for (int32_t i = 0; i < count && r.ok(); ++i)
        {
            SerializedTypeEntry type;
            type.classID = r.Read<int32_t>();
            if (!r.ok() || !ReadTree(r, version, swap, type.tree))
                return kSerializedFileLoadFailed;
            type.hasTree = !type.tree.nodes.empty();
            const int32_t key = type.classID;
            out.types[key] = std::move(type);
        }
    }
    else
    {
        out.hasTypeTrees = r.Read<uint8_t>() != 0;
        const int32_t count = r.Read<int32_t>();
        for (int32_t i = 0; i < count && r.ok(); ++i)
        {
            SerializedTypeEntry type;
            type.classID = r.Read<int32_t>();
            bool script;
            int32_t key;
            // From version 17 on types are keyed by their place in the table, so several can share
            // class 114; before that the class ID is the key. The objects' typeKey follows the
            // same rule.
            if (version >= 17)
            {
                type.flag = r.Read<uint8_t>();
                type.scriptTypeIndex = r.Read<int16_t>();
                if (r.ok() && type.classID > 65535)
                {
                    ErrorString(FormatString("Invalid serialized file version. File: \"%s\" uses new 32-bit ClassIDs and cannot be loaded with this version anymore.", path).c_str());
                    return kSerializedFileLoadFailed;
                }
                script = type.classID == 114;
                key = i;
            }
            else
            {
                // In versions 13 to 16 a negative class ID marks a script type. The mark matters
                // for the layout, since only script types store a script ID ahead of the type
                // hash.
                script = type.classID < 0;
                key = type.classID;
            }
            if (script)
                r.ReadGUID(type.scriptID);
            r.ReadGUID(type.typeHash);
            if (!r.ok())
                return kSerializedFileLoadFailed;
            if (out.hasTypeTrees)
            {
                if (!ReadTree(r, version, swap, type.tree))
                    return kSerializedFileLoadFailed;
                // A type may store a tree without nodes, and it then counts as having none even
                // though the file has type trees.
                type.hasTree = !type.tree.nodes.empty();
            }
            out.types[key] = std::move(type);
        }
    }
    if (!r.ok())
        return kSerializedFileLoadFailed;

    // These versions hold four more bytes here, which are passed over to reach the object count.
    if (version >= 7 && version <= 13)
        r.Skip(4);

    // Objects.
    const int32_t objectCount = r.Read<int32_t>();
    for (int32_t i = 0; i < objectCount && r.ok(); ++i)
    {
        SerializedObjectEntryData o;
        o.localIdentifier = ReadLocalIdentifier(r, version);
        const uint32_t byteStart = r.Read<uint32_t>();
        o.byteSize = r.Read<uint32_t>();
        o.typeKey = r.Read<int32_t>();
        if (version < 17)
        {
            o.classID = r.Read<int16_t>();
            const int16_t scriptIndex = r.Read<int16_t>();
            // The field is present before version 11 but not used; ExtractScriptReferences sets
            // the index from the object data later.
            o.scriptTypeIndex = version >= 11 ? scriptIndex : int16_t(-1);
            if (version == 15 || version == 16)
                o.flag = r.Read<uint8_t>();
        }
        if (!r.ok())
            return kSerializedFileLoadFailed;
        if (version >= 17)
        {
            // These entries carry only the type's position, so class, script index and flag come
            // from the type table, and a position without a type is refused.
            auto type = out.types.find(o.typeKey);
            if (type == out.types.end())
                return kSerializedFileLoadFailed;
            o.classID = type->second.classID;
            o.scriptTypeIndex = type->second.scriptTypeIndex;
            o.flag = type->second.flag;
        }
        // Added in 64 bits so that the sum cannot wrap before it is checked. With a data offset of
        // 4096, a stored start of 16 becomes 4112. The limits keep the whole range within 32 bits
        // and before dataEnd.
        const uint64_t start = uint64_t(byteStart) + out.dataOffset;
        if (start > 0xFFFFFFFFu || start + o.byteSize > 0xFFFFFFFFu || start + o.byteSize > dataEnd)
            return kSerializedFileLoadFailed;
        o.byteStart = static_cast<uint32_t>(start);
        // Identifiers must rise strictly, so duplicates are refused along with wrong order.
        if (!out.objects.empty() && out.objects.back().localIdentifier >= o.localIdentifier)
            return kSerializedFileLoadFailed;   // the table is searched by halves
        out.objects.push_back(o);
    }
    // A negative count has skipped the loop without a read error, so it is refused here.
    if (!r.ok() || objectCount < 0)
        return kSerializedFileLoadFailed;

    // Without stored trees nothing in the file describes the data's layout, so the engine version
    // has to match. Files with trees, without objects, or opened as built-in resources skip the
    // test.
    if (!out.objects.empty() && !out.hasTypeTrees && !(options & kSerializedFileOptionBuiltinResources) &&
        !IsEngineVersionAccepted(out.engineVersion))
    {
        ErrorString(FormatString("Invalid serialized file version. File: \"%s\". Expected version: 5.4.2f2. Actual version: %s.",
                                 path, out.engineVersion.c_str()).c_str());
        return kSerializedFileLoadFailed;
    }

    if (version >= 11)
    {
        const int32_t count = r.Read<int32_t>();
        for (int32_t i = 0; i < count && r.ok(); ++i)
        {
            SerializedScriptTypeEntry s;
            s.fileIndex = r.Read<int32_t>();
            // Goes through the same helper as the object table, so it has the same width and
            // padding for each version.
            s.localIdentifier = ReadLocalIdentifier(r, version);
            out.scriptTypes.push_back(s);
        }
    }

    const int32_t externalCount = r.Read<int32_t>();
    for (int32_t i = 0; i < externalCount && r.ok(); ++i)
    {
        SerializedExternalEntry e;
        if (version >= 5)
        {
            if (version >= 6)
                r.ReadText();
            r.ReadGUID(e.guid);
            e.type = r.Read<int32_t>();
        }
        e.path = r.ReadText();
        out.externals.push_back(std::move(e));
    }
    if (version >= 5)
        r.ReadText();
    if (!r.ok())
        return kSerializedFileLoadFailed;

    // Must run before the class IDs are corrected: it picks objects by class 114, and the
    // correction needs the script indices set here.
    if (version < 11 && !ExtractScriptReferences(source, base, out))
        return kSerializedFileLoadFailed;
    CorrectClassIDs(out);

    // A script type index must name an entry of the table.
    for (const SerializedObjectEntryData& o : out.objects)
        if (o.scriptTypeIndex != -1 && (o.scriptTypeIndex < 0 || size_t(o.scriptTypeIndex) >= out.scriptTypes.size()))
            return kSerializedFileLoadFailed;
    return kSerializedFileLoadSuccess;
}

// Writing.

namespace
{
// Appends values to a byte vector it does not own, swapping them when the file's byte order
// differs from the host's. Texts are written with a closing NUL, as ReadText expects them.
class ByteWriter
{
public:
    ByteWriter(std::vector<uint8_t>& out, bool swap) : m_Out(out), m_Swap(swap) {}
    template <class T>
    void Write(T v)
    {
        if (m_Swap)
            v = ByteSwap(v);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        m_Out.insert(m_Out.end(), p, p + sizeof(T));
    }
    void Text(const std::string& s)
    {
        m_Out.insert(m_Out.end(), s.begin(), s.end());
        m_Out.push_back(0);
    }
    void Align(size_t from, size_t n)
    {
        // Pads with zeros until the length counted from from is a multiple of n: 13 bytes grow to
        // 16 for n = 4.
        while ((m_Out.size() - from) % n)
            m_Out.push_back(0);
    }
    std::vector<uint8_t>& Bytes() { return m_Out; }

private:
    std::vector<uint8_t>& m_Out;
    bool m_Swap;
};
} // namespace

int32_t SerializedFileWriter::FindType(int32_t classID) const
{
    // Class 114 is never reported as known, so AddType makes a new type for each script behaviour.
    if (classID == 114)
        return -1;
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].classID == classID)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t SerializedFileWriter::AddType(int32_t classID, const SerializedTypeTree& tree)
{
    // For a class that is already known the tree passed in is ignored and the first one stays.
    if (const int32_t known = FindType(classID); known >= 0)
        return known;
    Type t;
    t.classID = classID;
    t.tree = tree;
    types.push_back(std::move(t));
    return static_cast<int32_t>(types.size() - 1);
}

// Builds the metadata in the layout the parser reads from version 17 on, then the header and the
// data. The checks that can fail come before out is cleared, so after a false the caller's bytes
// are unchanged.
bool SerializedFileWriter::Write(std::vector<uint8_t>& out, std::string* error) const
{
    auto fail = [&](const std::string& message) {
        if (error)
            *error = message;
        return false;
    };
    std::vector<const Object*> sorted;
    // Only pointers are sorted, so the objects' data is not copied and the caller's order is kept.
    for (const Object& o : objects)
        sorted.push_back(&o);
    std::sort(sorted.begin(), sorted.end(), [](const Object* a, const Object* b) { return a->localIdentifier < b->localIdentifier; });
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        // After sorting, equal identifiers are neighbours, so comparing each object with the one
        // before finds any duplicate. The parser would refuse such a file.
        if (i && sorted[i - 1]->localIdentifier == sorted[i]->localIdentifier)
            return fail(FormatString("two objects share the local identifier %lld", (long long)sorted[i]->localIdentifier).c_str());
        if (sorted[i]->typeIndex < 0 || size_t(sorted[i]->typeIndex) >= types.size())
            return fail(FormatString("object %lld names no type", (long long)sorted[i]->localIdentifier).c_str());
    }

    std::vector<uint8_t> md;
    ByteWriter w(md, bigEndian);
    w.Text(engineVersion);
    w.Write<int32_t>(targetPlatform);
    w.Write<uint8_t>(typeTrees ? 1 : 0);
    w.Write<int32_t>(static_cast<int32_t>(types.size()));
    for (const Type& t : types)
    {
        w.Write<int32_t>(t.classID);
        w.Write<uint8_t>(0);
        w.Write<int16_t>(t.scriptTypeIndex);
        // The parser expects a script ID for class 114 and for no other class, so the two
        // conditions have to agree.
        if (t.classID == 114)
            for (uint32_t v : t.scriptID)
                w.Write<uint32_t>(v);
        for (uint32_t v : t.typeHash)
            w.Write<uint32_t>(v);
        if (typeTrees)
        {
            // Both counts come before the nodes and strings, as ReadBlobTree reads them. The nodes
            // are written field by field, 24 bytes each, so that every field gets the right byte
            // order.
            w.Write<uint32_t>(static_cast<uint32_t>(t.tree.nodes.size()));
            w.Write<uint32_t>(static_cast<uint32_t>(t.tree.strings.size()));
            for (const SerializedTypeTreeNode& n : t.tree.nodes)
            {
                w.Write<int16_t>(n.version);
                w.Write<uint8_t>(n.depth);
                w.Write<uint8_t>(n.isArray);
                w.Write<uint32_t>(n.typeStrOffset);
                w.Write<uint32_t>(n.nameStrOffset);
                w.Write<int32_t>(n.byteSize);
                w.Write<int32_t>(n.index);
                w.Write<uint32_t>(n.metaFlags);
            }
            md.insert(md.end(), t.tree.strings.begin(), t.tree.strings.end());
        }
    }
    w.Write<int32_t>(static_cast<int32_t>(sorted.size()));
    uint64_t dataSize = 0;
    for (const Object* o : sorted)
    {
        // Each object starts at a multiple of 8 from the data offset: objects of 5 and 10 bytes
        // start at 0 and 8, and the total is 18. The offsets are cast to 32 bits here, which holds
        // because a file too large for that is refused below.
        dataSize = (dataSize + 7) & ~uint64_t(7);
        // Counted from the start of the metadata, like Align4 in the reader, and not from the
        // start of the file.
        w.Align(0, 4);
        w.Write<int64_t>(o->localIdentifier);
        w.Write<uint32_t>(static_cast<uint32_t>(dataSize));
        w.Write<uint32_t>(static_cast<uint32_t>(o->data.size()));
        w.Write<int32_t>(o->typeIndex);
        dataSize += o->data.size();
    }
    w.Write<int32_t>(static_cast<int32_t>(scriptTypes.size()));
    for (const SerializedScriptTypeEntry& s : scriptTypes)
    {
        w.Write<int32_t>(s.fileIndex);
        w.Align(0, 4);
        w.Write<int64_t>(s.localIdentifier);
    }
    w.Write<int32_t>(static_cast<int32_t>(externals.size()));
    for (const SerializedExternalEntry& e : externals)
    {
        // Stands for the text that the parser reads and drops ahead of the GUID; without it all
        // later fields would shift.
        w.Text("");
        for (uint32_t v : e.guid)
            w.Write<uint32_t>(v);
        w.Write<int32_t>(e.type);
        w.Text(e.path);
    }
    w.Text("");

    // Rounded up to a multiple of 16, so 120 bytes of header and metadata put the data at 128.
    const uint64_t dataOffset = (kSerializedFileHeaderSize + md.size() + 15) & ~uint64_t(15);
    const uint64_t fileSize = dataOffset + dataSize;
    // The limit is one below the largest 32-bit value, because the parser refuses 0xFFFFFFFF as a
    // file size.
    if (fileSize > 0xFFFFFFFEu)
        return fail("the serialized file would be larger than 4 GB");

    out.clear();
    out.reserve(fileSize);
    // Writes the high byte first whatever bigEndian says, to match ReadBigEndian32.
    auto be32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<uint8_t>(v >> s));
    };
    be32(static_cast<uint32_t>(md.size()));
    be32(static_cast<uint32_t>(fileSize));
    be32(kSerializedFileCurrentVersion);
    be32(static_cast<uint32_t>(dataOffset));
    // The byte order flag sits at offset 16, where the parser looks for it, followed by three
    // bytes of padding.
    out.push_back(bigEndian ? 1 : 0);
    out.insert(out.end(), 3, 0);
    out.insert(out.end(), md.begin(), md.end());
    out.resize(dataOffset, 0);
    for (const Object* o : sorted)
    {
        // Repeats the rounding used for the stored offsets, counted from dataOffset. The two must
        // stay in step, or the object table would point at the wrong bytes.
        out.resize(dataOffset + ((out.size() - dataOffset + 7) & ~size_t(7)), 0);
        out.insert(out.end(), o->data.begin(), o->data.end());
    }
    return true;
}
