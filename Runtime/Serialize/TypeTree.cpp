#include "Runtime/Serialize/TypeTree.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Core/Strings/String.h"

namespace
{
TypeTreeNode MakeNode(uint8_t depth)
{
    TypeTreeNode n;
    n.version = 1;
    n.depth = depth;
    n.isArray = 0;
    n.typeStrOffset = 0;
    n.nameStrOffset = 0;
    n.byteSize = -1;
    n.index = -1;
    n.metaFlags = 0;
    return n;
}

uint32_t OwnStringHash(const char* s, size_t len)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < len; ++i)
        h = (h ^ static_cast<unsigned char>(s[i])) * 16777619u;
    return h;
}
} // namespace

TypeTree::TypeTree(MemoryLabel label) : m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label), m_StringSlots(label)
{
    Clear();
}

void TypeTree::Clear()
{
    m_Nodes.clear();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    m_StringSlots.clear();
    m_IndexedSize = 0;
    m_IndexedCount = 0;
    m_Nodes.push_back(MakeNode(0));
}

void TypeTree::Reserve(size_t nodes, size_t stringBytes)
{
    m_Nodes.reserve(nodes);
    m_ByteOffsets.reserve(nodes);
    m_StringBuffer.reserve(stringBytes);
}

const char* TypeTree::GetName(uint32_t offset) const
{
    if (offset & kCommonStringReferenceBit)
    {
        const uint32_t o = offset & ~kCommonStringReferenceBit;
        return o < kCommonTypeTreeStringsSize ? kCommonTypeTreeStrings + o : "";
    }
    return offset < m_StringBuffer.size() ? m_StringBuffer.data() + offset : "";
}

size_t TypeTree::FindStringSlot(const char* s, size_t len, uint32_t hash) const
{
    const size_t mask = m_StringSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask)
    {
        const uint32_t slot = m_StringSlots[i];
        if (slot == 0)
            return i;
        const char* existing = m_StringBuffer.data() + (slot - 1);
        const size_t room = m_StringBuffer.size() - (slot - 1);
        if (strnlen(existing, room) == len && std::memcmp(existing, s, len) == 0)
            return i;
    }
}

void TypeTree::IndexString(uint32_t offset, size_t len)
{
    if ((m_IndexedCount + 1) * 2 > m_StringSlots.size())
    {
        // Grown and filled again from the buffer, first occurrences first.
        const size_t slots = m_StringSlots.empty() ? 64 : m_StringSlots.size() * 2;
        const size_t indexed = m_IndexedSize;
        m_StringSlots.clear();
        m_StringSlots.resize(slots, 0u);
        m_IndexedSize = 0;
        m_IndexedCount = 0;
        for (size_t pos = 0; pos < indexed;)
        {
            const size_t l = strnlen(m_StringBuffer.data() + pos, m_StringBuffer.size() - pos);
            const size_t i = FindStringSlot(m_StringBuffer.data() + pos, l, OwnStringHash(m_StringBuffer.data() + pos, l));
            if (m_StringSlots[i] == 0)
            {
                m_StringSlots[i] = static_cast<uint32_t>(pos) + 1;
                ++m_IndexedCount;
            }
            pos += l + 1;
        }
        m_IndexedSize = indexed;
    }
    const char* s = m_StringBuffer.data() + offset;
    const size_t i = FindStringSlot(s, len, OwnStringHash(s, len));
    if (m_StringSlots[i] == 0)
    {
        m_StringSlots[i] = offset + 1;
        ++m_IndexedCount;
    }
}

void TypeTree::CatchUpStringIndex()
{
    // The buffer was cut or replaced through StringBuffer(): index it again from the start.
    if (m_IndexedSize > m_StringBuffer.size())
    {
        m_StringSlots.clear();
        m_IndexedSize = 0;
        m_IndexedCount = 0;
    }
    while (m_IndexedSize < m_StringBuffer.size())
    {
        const size_t pos = m_IndexedSize;
        const size_t len = strnlen(m_StringBuffer.data() + pos, m_StringBuffer.size() - pos);
        IndexString(static_cast<uint32_t>(pos), len);
        m_IndexedSize = pos + len + 1;
    }
}

uint32_t TypeTree::InternString(const char* s)
{
    const size_t len = std::strlen(s);
    if (const char* common = FindCommonTypeTreeString(s, len))
        return static_cast<uint32_t>(common - kCommonTypeTreeStrings) | kCommonStringReferenceBit;
    // A buffer given from outside may end inside a name; the plain scan keeps its reading of that.
    if (!m_StringBuffer.empty() && m_StringBuffer.back() != '\0')
    {
        for (size_t pos = 0; pos < m_StringBuffer.size();)
        {
            const char* existing = m_StringBuffer.data() + pos;
            const size_t existingLen = strnlen(existing, m_StringBuffer.size() - pos);
            if (existingLen == len && std::memcmp(existing, s, len) == 0)
                return static_cast<uint32_t>(pos);
            pos += existingLen + 1;
        }
        const uint32_t offset = static_cast<uint32_t>(m_StringBuffer.size());
        m_StringBuffer.insert(m_StringBuffer.end(), s, s + len + 1);
        m_StringSlots.clear();
        m_IndexedSize = 0;
        m_IndexedCount = 0;
        return offset;
    }
    // The first string of the buffer equal to s, as a scan from the start would find it.
    CatchUpStringIndex();
    if (!m_StringSlots.empty())
        if (const uint32_t slot = m_StringSlots[FindStringSlot(s, len, OwnStringHash(s, len))])
            return slot - 1;
    const uint32_t offset = static_cast<uint32_t>(m_StringBuffer.size());
    m_StringBuffer.insert(m_StringBuffer.end(), s, s + len + 1);
    IndexString(offset, len);
    m_IndexedSize = m_StringBuffer.size();
    return offset;
}

size_t TypeTree::AddChild(size_t father)
{
    m_Nodes.push_back(MakeNode(static_cast<uint8_t>(m_Nodes[father].depth + 1)));
    return m_Nodes.size() - 1;
}

void TypeTree::SetByteOffset(size_t i, uint32_t offset)
{
    if (m_ByteOffsets.size() < i + 1)
    {
        // Offsets come node by node as a tree is built: room for twice as many, not one more each time.
        if (m_ByteOffsets.capacity() < i + 1)
            m_ByteOffsets.reserve(i + 1 > m_ByteOffsets.capacity() * 2 ? i + 1 : m_ByteOffsets.capacity() * 2);
        m_ByteOffsets.resize(i + 1, 0xFFFFFFFFu);
    }
    m_ByteOffsets[i] = offset;
}

TypeTreeIterator TypeTree::Root() const
{
    return TypeTreeIterator(this, 0);
}

TypeTreeIterator TypeTreeIterator::FirstChild() const
{
    if (!m_Tree)
        return {};
    const size_t next = m_Index + 1;
    if (next < m_Tree->GetNodeCount() && m_Tree->GetNode(next).depth == GetNode().depth + 1)
        return TypeTreeIterator(m_Tree, next);
    return {};
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    if (!m_Tree)
        return {};
    const uint8_t depth = GetNode().depth;
    for (size_t i = m_Index + 1; i < m_Tree->GetNodeCount(); ++i)
    {
        const uint8_t d = m_Tree->GetNode(i).depth;
        if (d == depth)
            return TypeTreeIterator(m_Tree, i);
        if (d < depth)
            break;
    }
    return {};
}

TypeTreeIterator TypeTreeIterator::Father() const
{
    if (!m_Tree || GetNode().depth == 0)
        return {};
    const uint8_t depth = GetNode().depth;
    for (size_t i = m_Index; i-- > 0;)
        if (m_Tree->GetNode(i).depth + 1 == depth)
            return TypeTreeIterator(m_Tree, i);
    return {};
}

TypeTreeIterator TypeTreeIterator::LastChild() const
{
    TypeTreeIterator child = FirstChild();
    if (child.IsNull())
        return child;
    for (TypeTreeIterator next = child.Next(); !next.IsNull(); next = next.Next())
        child = next;
    return child;
}

TypeTreeIterator TypeTreeIterator::FindChild(const char* name) const
{
    for (TypeTreeIterator c = FirstChild(); !c.IsNull(); c = c.Next())
        if (std::strcmp(c.Name(), name) == 0)
            return c;
    return {};
}

uint32_t MinStoredByteSize(TypeTreeIterator node)
{
    if (!node)
        return 0;
    const TypeTreeNode& n = node.GetNode();
    if (n.byteSize >= 0)
        return static_cast<uint32_t>(n.byteSize);
    if (n.isArray)
        return 4;
    // One pass over the descendants: a node of fixed size or an array counts whole and
    // hides its own descendants; any other node is the sum of its children.
    const TypeTree& tree = *node.GetTree();
    uint64_t total = 0;
    int hiddenBelow = 256;
    for (size_t i = node.GetIndex() + 1; i < tree.GetNodeCount() && tree.GetNode(i).depth > n.depth; ++i)
    {
        const TypeTreeNode& c = tree.GetNode(i);
        if (c.depth > hiddenBelow)
            continue;
        hiddenBelow = 256;
        if (c.byteSize >= 0 || c.isArray)
        {
            total += c.byteSize >= 0 ? static_cast<uint64_t>(c.byteSize) : 4u;
            hiddenBelow = c.depth;
        }
    }
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
}

bool TypeTreeNamesEqual(const TypeTree& a, uint32_t aOffset, const TypeTree& b, uint32_t bOffset)
{
    const bool aCommon = (aOffset & kCommonStringReferenceBit) != 0;
    const bool bCommon = (bOffset & kCommonStringReferenceBit) != 0;
    if (aCommon && bCommon)
        return aOffset == bOffset;
    return std::strcmp(a.GetName(aOffset), b.GetName(bOffset)) == 0;
}

bool TypeTreeEquals(const TypeTree& a, const TypeTree& b)
{
    if (a.GetNodeCount() != b.GetNodeCount())
        return false;
    for (size_t i = 0; i < a.GetNodeCount(); ++i)
    {
        const TypeTreeNode& x = a.GetNode(i);
        const TypeTreeNode& y = b.GetNode(i);
        if (x.byteSize != y.byteSize || x.version != y.version || x.depth != y.depth || x.isArray != y.isArray)
            return false;
        if ((x.metaFlags & 0x4000u) != (y.metaFlags & 0x4000u))
            return false;
        if (!TypeTreeNamesEqual(a, x.nameStrOffset, b, y.nameStrOffset) || !TypeTreeNamesEqual(a, x.typeStrOffset, b, y.typeStrOffset))
            return false;
    }
    return true;
}

void DumpTypeTree(const TypeTree& tree, core::string& out)
{
    char line[512];
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeNode& n = tree.GetNode(i);
        std::snprintf(line, sizeof(line), "%*s%s %s %d %d 0x%x%s\n", n.depth * 2, "", tree.GetTypeName(i), tree.GetFieldName(i),
                      n.byteSize, n.index, n.metaFlags, n.isArray ? " array" : "");
        out += line;
    }
}
