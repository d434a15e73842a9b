/*
 * Turns a walk over fields into tree nodes: BeginField opens a node below the cursor, and EndField
 * closes it and folds its size and alignment into its father. Both move the shared cursor, so the
 * calls must nest. Nodes come out depth-first because a child is appended while its father is
 * still open. The array and typeless calls are built from this pair.
 */
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

TypeTreeBuildTransfer::TypeTreeBuildTransfer(TypeTree& tree, uint32_t flags, const void* objectBase, size_t objectSize)
    : TransferBase(flags), m_Tree(tree), m_ObjectBase(static_cast<const char*>(objectBase)), m_ObjectSize(objectSize)
{
}

void TypeTreeBuildTransfer::BeginField(const char* name, const char* typeName, const void* address, uint32_t metaFlags)
{
    size_t node;
    if (m_Cursor < 0)
    {
        node = 0;
        m_OpenCount = 0;
        m_Tree.GetNode(0).metaFlags = metaFlags;
    }
    else
    {
        node = m_Tree.AddChild(static_cast<size_t>(m_Cursor));
        // A child inherits its father's flags except the one about aligned children, which it must
        // earn from its own children.
        m_Tree.GetNode(node).metaFlags = (metaFlags | m_Tree.GetNode(static_cast<size_t>(m_Cursor)).metaFlags) & ~static_cast<uint32_t>(kAnyChildAlignedFlag);
    }
    m_Tree.SetTypeName(node, typeName);
    m_Tree.SetFieldName(node, name);
    TypeTreeNode& n = m_Tree.GetNode(node);
    n.byteSize = 0;
    // A skipped field uses up no number, so the fields after it count on without a gap.
    if ((n.metaFlags & kNoTypeTreeIndexFlag) && (m_Flags & kSkipFlaggedFieldIndices))
        n.index = -1;
    else
        n.index = m_Index++;

    if (address)
    {
        const char* a = static_cast<const char*>(address);
        if (m_ObjectBase)
        {
            // With the object at 1000 and a size of 64, address 1016 gives offset 16, while 1064
            // is already outside. Offset 16 in the second range is stored as 0x80000010.
            const int32_t d = static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(a) - reinterpret_cast<uintptr_t>(m_ObjectBase)));
            if (d >= 0 && static_cast<size_t>(d) < m_ObjectSize)
                m_Tree.SetByteOffset(node, static_cast<uint32_t>(d));
            else if (m_SecondBase && a >= m_SecondBase && static_cast<size_t>(a - m_SecondBase) < m_SecondSize)
                m_Tree.SetByteOffset(node, static_cast<uint32_t>(a - m_SecondBase) | 0x80000000u);
        }
    }
    if (m_OpenCount < kOpenKept)
        m_Open[m_OpenCount] = static_cast<uint32_t>(node);
    ++m_OpenCount;
    m_Cursor = static_cast<ptrdiff_t>(node);
}

void TypeTreeBuildTransfer::EndField()
{
    if (m_Cursor < 0)
        return;
    const TypeTreeIterator closing(&m_Tree, static_cast<size_t>(m_Cursor));
    const size_t open = m_OpenCount--;
    // With 3 nodes open, slot 2 holds the closing one and slot 1 its father.
    const TypeTreeIterator father = closing.GetNode().depth == 0 ? TypeTreeIterator()
                                    : open >= 2 && open <= kOpenKept ? TypeTreeIterator(&m_Tree, m_Open[open - 2])
                                                                     : closing.Father();
    if (father.IsNull())
    {
        m_Cursor = -1;
        m_OpenCount = 0;
        return;
    }
    const TypeTreeNode child = closing.GetNode();
    TypeTreeNode& f = m_Tree.GetNode(father.GetIndex());
    // Fixed sizes add up, 4 and 8 to 12, but one child of -1 makes the father variable too.
    if (f.byteSize != -1 && child.byteSize != -1)
        f.byteSize += child.byteSize;
    else
        f.byteSize = -1;
    if (child.metaFlags & kAnyChildAlignedFlag)
        f.metaFlags |= kAnyChildAlignedFlag;
    m_Cursor = static_cast<ptrdiff_t>(father.GetIndex());
}

void TypeTreeBuildTransfer::BeginArrayField(const char* name, const char* typeName, const void* countAddress, uint32_t metaFlags)
{
    BeginField(name, typeName, nullptr, metaFlags);
    m_Tree.GetNode(static_cast<size_t>(m_Cursor)).isArray = 1;
    // The count has to be the first child, since readers take the node after it as the element.
    BeginField("size", "int", countAddress, 0);
    SetByteSize(4);
    EndField();
}

void TypeTreeBuildTransfer::EndArrayField()
{
    // Replaces the sum of the count and a single element, which says nothing about the real
    // length.
    SetByteSize(-1);
    EndField();
}

void TypeTreeBuildTransfer::SetVersion(int version)
{
    if (m_Cursor >= 0)
        m_Tree.GetNode(static_cast<size_t>(m_Cursor)).version = static_cast<int16_t>(version);
}

void TypeTreeBuildTransfer::Align()
{
    if (m_Cursor < 0)
        return;
    // Marks the child closed last, so this must be called after that field's EndField and while
    // its father is still open.
    const TypeTreeIterator node(&m_Tree, static_cast<size_t>(m_Cursor));
    const TypeTreeIterator last = node.LastChild();
    if (last.IsNull())
        return;
    m_Tree.GetNode(last.GetIndex()).metaFlags |= kAlignBytesFlag;
    m_Tree.GetNode(node.GetIndex()).metaFlags |= kAnyChildAlignedFlag;
}

void TypeTreeBuildTransfer::SetByteSize(int32_t size)
{
    if (m_Cursor >= 0)
        m_Tree.GetNode(static_cast<size_t>(m_Cursor)).byteSize = size;
}

void TypeTreeBuildTransfer::TransferTypelessDataHeader(int32_t& count, const char* name, uint32_t metaFlags)
{
    BeginArrayField(name, "TypelessData", &count, metaFlags);
    BeginField("data", "UInt8", nullptr, metaFlags);
    SetByteSize(1);
    EndField();
    SetByteSize(-1);
    EndField();
    // The typeless node is closed by now, so the padding flag lands on it and not on its bytes.
    Align();
}
