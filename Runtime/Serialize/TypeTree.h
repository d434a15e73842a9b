#pragma once
// A type tree: the saved layout of one class as its walk visits it. Nodes are
// kept depth-first (a node, then its whole subtree, then its next sibling).
// Names are offsets: top bit set into the common block, clear into the tree's
// own string buffer.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Serialize/CommonTypeTreeStrings.h"

struct TypeTreeNode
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
static_assert(sizeof(TypeTreeNode) == 24, "the node is stored as it lies in memory");

class TypeTreeIterator;

class TypeTree
{
public:
    explicit TypeTree(MemoryLabel label = kMemTypeTree);

    // Back to one root node (version 1, depth 0, byte size -1, index -1).
    void Clear();
    // Room for a tree of this many nodes and own-name bytes, so building it grows nothing on the way.
    void Reserve(size_t nodes, size_t stringBytes);

    size_t GetNodeCount() const { return m_Nodes.size(); }
    const TypeTreeNode& GetNode(size_t i) const { return m_Nodes[i]; }
    TypeTreeNode& GetNode(size_t i) { return m_Nodes[i]; }
    const char* GetName(uint32_t offset) const;
    const char* GetFieldName(size_t i) const { return GetName(m_Nodes[i].nameStrOffset); }
    const char* GetTypeName(size_t i) const { return GetName(m_Nodes[i].typeStrOffset); }
    const dynamic_array<char>& GetStringBuffer() const { return m_StringBuffer; }
    dynamic_array<TypeTreeNode>& Nodes() { return m_Nodes; }
    dynamic_array<char>& StringBuffer() { return m_StringBuffer; }

    // Interns a name: common names by their block offset (top bit set), others
    // once in the tree's buffer.
    uint32_t InternString(const char* s);
    void SetTypeName(size_t i, const char* s) { m_Nodes[i].typeStrOffset = InternString(s); }
    void SetFieldName(size_t i, const char* s) { m_Nodes[i].nameStrOffset = InternString(s); }

    // Appends a child of node `father` after all nodes; answers its index.
    size_t AddChild(size_t father);

    uint32_t GetByteOffset(size_t i) const { return i < m_ByteOffsets.size() ? m_ByteOffsets[i] : 0xFFFFFFFFu; }
    void SetByteOffset(size_t i, uint32_t offset);

    TypeTreeIterator Root() const;

private:
    // Where the own string at `offset` would sit in m_StringSlots (open addressing).
    size_t FindStringSlot(const char* s, size_t len, uint32_t hash) const;
    void IndexString(uint32_t offset, size_t len);
    void CatchUpStringIndex();

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<uint32_t> m_ByteOffsets;
    // A hash index of the buffer's strings (offset + 1 per used slot), so interning is not a scan of
    // every name before it: a big class's tree has hundreds. It covers the buffer up to m_IndexedSize;
    // bytes appended through StringBuffer() are indexed at the next intern.
    dynamic_array<uint32_t> m_StringSlots;
    size_t m_IndexedSize = 0;
    size_t m_IndexedCount = 0;
};

class TypeTreeIterator
{
public:
    TypeTreeIterator() = default;
    TypeTreeIterator(const TypeTree* tree, size_t index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    explicit operator bool() const { return m_Tree != nullptr; }
    const TypeTree* GetTree() const { return m_Tree; }
    size_t GetIndex() const { return m_Index; }
    const TypeTreeNode& GetNode() const { return m_Tree->GetNode(m_Index); }
    const char* Name() const { return m_Tree->GetFieldName(m_Index); }
    const char* Type() const { return m_Tree->GetTypeName(m_Index); }
    uint32_t GetByteOffset() const { return m_Tree->GetByteOffset(m_Index); }

    TypeTreeIterator FirstChild() const;
    TypeTreeIterator Next() const;     // next sibling
    TypeTreeIterator Father() const;
    TypeTreeIterator LastChild() const;
    // A child by field name, or null.
    TypeTreeIterator FindChild(const char* name) const;

    bool operator==(const TypeTreeIterator& o) const { return m_Tree == o.m_Tree && (m_Tree == nullptr || m_Index == o.m_Index); }
    bool operator!=(const TypeTreeIterator& o) const { return !(*this == o); }

private:
    const TypeTree* m_Tree = nullptr;
    size_t m_Index = 0;
};

// The fewest stream bytes a node's data takes, padding left out: its fixed size, 4 for an
// array (its count), else the sum over its children. Bounds counts of stored elements.
uint32_t MinStoredByteSize(TypeTreeIterator node);

// Names are equal when both are the same common entry, or by content otherwise.
bool TypeTreeNamesEqual(const TypeTree& a, uint32_t aOffset, const TypeTree& b, uint32_t bOffset);

// Whether two trees describe the same layout: byte size, version, names, types
// and the alignment flag of every node.
bool TypeTreeEquals(const TypeTree& a, const TypeTree& b);

// A readable dump, one node a line (depth-indented "type name size flags").
void DumpTypeTree(const TypeTree& tree, core::string& out);
