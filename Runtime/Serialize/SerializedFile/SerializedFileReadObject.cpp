// Reading one object's data through the transfer back ends.
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileTypeState.h"

#include <cstring>
#include <vector>

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeReadTransfer.h"

namespace
{
// Blocks of a serialized file's bytes for the cached readers, a few kept at once.
class SourceBlockReader : public CacheReaderBase
{
public:
    SourceBlockReader(SerializedFileSource& source, const std::string& path, int64_t blockSize)
        : m_Source(source), m_Path(path), m_BlockSize(blockSize), m_Buffer(size_t(blockSize)) {}

    // A read that fails fills the destination with zeros and reports nothing, so the transfer
    // carries on with zero values.
    void DirectRead(uint8_t* destination, int64_t position, int64_t size) override
    {
        if (!m_Source.ReadAt(uint64_t(position), destination, size_t(size)))
            std::memset(destination, 0, size_t(size));
    }
    // One buffer holds one block, so locking another block overwrites the bytes that pointers from
    // an earlier lock refer to.
    void LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end) override
    {
        const int64_t begin = int64_t(block) * m_BlockSize;
        const int64_t length = GetFileLength();
        // The last block may be short: with 100-byte blocks and a 250-byte source, block 2 starts
        // at 200 and gives 50 bytes, while block 3 starts past the end and gives none, with start
        // equal to end.
        const int64_t n = begin < length ? std::min(m_BlockSize, length - begin) : 0;
        if (m_Block != block)
        {
            if (n > 0 && !m_Source.ReadAt(uint64_t(begin), m_Buffer.data(), size_t(n)))
                std::memset(m_Buffer.data(), 0, size_t(n));
            // Set after a failed read too, so the zeros are served without a retry until another
            // block takes the buffer.
            m_Block = block;
        }
        *start = m_Buffer.data();
        *end = m_Buffer.data() + n;
    }
    void UnlockCacheBlock(int32_t) override {}
    int64_t GetCacheSize() const override { return m_BlockSize; }
    core::string GetPathName() const override { return m_Path.c_str(); }
    int64_t GetFileLength() const override { return int64_t(m_Source.GetLength()); }

private:
    SerializedFileSource& m_Source;
    std::string m_Path;
    int64_t m_BlockSize;
    std::vector<uint8_t> m_Buffer;
    int32_t m_Block = -1;
};

// Only logs; the callers mark the read as not clean themselves. The class ID check is what makes
// the cast to MonoBehaviour valid.
void ReportSizeMismatch(Object& object, int64_t read, uint32_t expected)
{
    if (object.GetClassID() == ClassID(MonoBehaviour))
    {
        ErrorString(FormatString("A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes but expected %d bytes)\n"
                                 "Did you #ifdef ORVAN_EDITOR a section of your serialized properties in any of your scripts?",
                                 static_cast<MonoBehaviour&>(object).GetScriptNameForLayoutErrors().c_str(), int(read), int(expected)).c_str());
        return;
    }
    ErrorString(FormatString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                             ClassIDToName(object.GetClassID()), int(read), int(expected)).c_str());
}
} // namespace

SerializedFile::TypeState::TypeState() = default;
SerializedFile::TypeState::~TypeState()
{
    delete storedTree;
}

// Replaces an earlier tree with a copy. The nodes are copied as raw bytes, so TypeTreeNode must
// keep the exact layout of SerializedTypeTreeNode.
void SerializedFile::TypeState::SetStoredTree(const SerializedTypeTree& tree)
{
    delete storedTree;
    storedTree = new TypeTree(kMemTypeTree);
    dynamic_array<TypeTreeNode>& nodes = storedTree->Nodes();
    nodes.resize_uninitialized(tree.nodes.size());
    std::memcpy(nodes.data(), tree.nodes.data(), tree.nodes.size() * sizeof(TypeTreeNode));
    dynamic_array<char>& strings = storedTree->StringBuffer();
    strings.resize_uninitialized(tree.strings.size());
    if (!tree.strings.empty())
        std::memcpy(strings.data(), tree.strings.data(), tree.strings.size());
}

// Returns whether the read was clean. An unknown identifier or a missing source also gives true,
// with the object untouched and both outputs at false and null, so true alone does not prove that
// data was read.
bool SerializedFile::ReadObject(int64_t localIdentifier, int readMode, bool makePersistent, const TypeTree** storedTypeTree,
                                bool* didReadByTypeTree, Object& object)
{
    if (didReadByTypeTree)
        *didReadByTypeTree = false;
    if (storedTypeTree)
        *storedTypeTree = nullptr;
    const SerializedObjectEntryData* entry = Find(localIdentifier);
    if (!entry || !m_Source)
        return true;
    bool clean = true;
    TypeState& type = GetTypeState(entry->typeKey);

    // Compared once per type, on the first object read, because the result stays in the type
    // state. A type whose key differs from its class ID is never compared and stays at -1.
    if (m_Contents.hasTypeTrees && entry->classID == entry->typeKey && type.comparison == -1)
    {
        TypeTree running(kMemTypeTree);
        GenerateTypeTree(object, running, m_Options | 0x2000);
        type.comparison = type.storedTree && TypeTreeEquals(*type.storedTree, running) ? 0 : 1;
    }

    uint32_t flags = m_Options | (m_Contents.byteOrder == 1 ? 0x201u : 0x1u);
    if (readMode == 1)
        flags |= 0x800000u;
    object.SetPersistent(makePersistent);

    // byteStart already includes the data offset, so only the file's place in the source is added:
    // base 64 and byteStart 4096 give 4160.
    const int64_t position = int64_t(m_BaseOffset) + entry->byteStart;
    SourceBlockReader blocks(*m_Source, m_Path, kSerializedFileCacheBlockSizeForReads);
    // Both 1 (different) and -1 (not compared) take the stored tree; the faster assumption that
    // the layouts agree needs a proven 0, or no stored tree at all.
    if (type.storedTree && type.comparison != 0)
    {
        object.Reset();
        TypeTreeReadTransfer transfer;
        CachedReader& reader = transfer.SetupReadTypeTree(type.storedTree->Root(), uint32_t(position), entry->byteSize, flags, object.GetMemoryLabel());
        reader.InitRead(blocks, position, entry->byteSize);
        object.TransferReadByTypeTree(transfer);
        const int64_t read = reader.End() - position;
        clean = !reader.HasError();
        // Only an overrun counts here: with 40 bytes expected, ending after 36 is accepted and
        // ending after 44 is reported. The two binary paths below demand exactly 40.
        if (read > int64_t(entry->byteSize))
        {
            ReportSizeMismatch(object, read, entry->byteSize);
            clean = false;
        }
        if (didReadByTypeTree)
            *didReadByTypeTree = true;
    }
    else if (m_Contents.byteOrder == 1)
    {
        SwappedBinaryReadTransfer transfer(flags, object.GetMemoryLabel());
        transfer.GetCachedReader().InitRead(blocks, position, entry->byteSize);
        object.TransferReadSwapped(transfer);
        const int64_t read = transfer.GetCachedReader().End() - position;
        clean = !transfer.GetCachedReader().HasError();
        if (read != int64_t(entry->byteSize))
        {
            ReportSizeMismatch(object, read, entry->byteSize);
            clean = false;
        }
    }
    else
    {
        BinaryReadTransfer transfer(flags, object.GetMemoryLabel());
        // Of the three paths, only this one hands the file's resource images to the reader, and it
        // does so before the transfer that may use them.
        for (int i = 0; i < 3; ++i)
            transfer.GetCachedReader().m_ResourceImages[i] = m_ResourceImages[i];
        transfer.GetCachedReader().InitRead(blocks, position, entry->byteSize);
        object.TransferRead(transfer);
        const int64_t read = transfer.GetCachedReader().End() - position;
        clean = !transfer.GetCachedReader().HasError();
        if (read != int64_t(entry->byteSize))
        {
            ReportSizeMismatch(object, read, entry->byteSize);
            clean = false;
        }
    }
    // The tree stays owned by the type state; the caller must not delete it, and a later
    // SetStoredTree invalidates it.
    if (storedTypeTree)
        *storedTypeTree = type.storedTree;
    if (IsBuiltinResourcesFile())
        object.SetHideFlags(0x3f);
    return clean;
}


// Resolves one name per call and recurses for the rest: "a.b" looks for a child "a", then for "b"
// below it. The length test keeps "a" from matching "ab". The first child with the name decides;
// if the rest is not found below it, later siblings of the same name are not tried. A null node or
// path gives a null iterator.
TypeTreeIterator FindTypeTreeNodeByPath(const TypeTreeIterator& node, const char* path)
{
    if (node.IsNull() || !path)
        return TypeTreeIterator();
    const char* dot = std::strchr(path, '.');
    const size_t length = dot ? size_t(dot - path) : std::strlen(path);
    for (TypeTreeIterator c = node.FirstChild(); !c.IsNull(); c = c.Next())
    {
        const char* name = c.Name();
        if (std::strlen(name) == length && std::strncmp(name, path, length) == 0)
            return dot ? FindTypeTreeNodeByPath(c, dot + 1) : c;
    }
    return TypeTreeIterator();
}
