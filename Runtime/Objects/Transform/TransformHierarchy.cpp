// The father and children links of transforms and the moves of their slots.
#include "Runtime/Objects/Transform/TransformTree.h"

#include "Runtime/Objects/GameObject/HierarchyStateSerial.h"

TransformNode::TransformNode()
    : m_Tree(nullptr),
      m_Slot(0xFFFFFFFFu),
      m_LocalRotation(0.0f, 0.0f, 0.0f, 1.0f),
      m_LocalPosition(0.0f, 0.0f, 0.0f),
      m_LocalScale(1.0f, 1.0f, 1.0f),
      m_Children(kMemBaseObject),
      m_Father(nullptr)
{
}

TransformNode::~TransformNode()
{
    // Only the owner of slot 0 frees the tree; a transform detached for
    // destruction never owns slot 0, and its stale tree is not touched.
    if (m_Tree && m_Slot == 0)
        TransformTree::Destroy(m_Tree);
    m_Tree = nullptr;
}

namespace
{
void RemoveFirst(dynamic_array<TransformNode*>& children, TransformNode* node)
{
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (children[i] == node)
        {
            AdvanceHierarchyStateSerial();
            children.erase(children.begin() + i);
            return;
        }
    }
}
}

void TransformNode::MoveToFather(TransformNode* P)
{
    TransformNode* O = m_Father;
    if (O)
        RemoveFirst(O->m_Children, this);
    TransformTree* oldTree = m_Tree;
    int32_t L = -1;
    if (P)
    {
        if (oldTree && P->m_Tree && !(O && O->m_Tree == P->m_Tree))
            EnsureCapacity(*P, oldTree->subtreeSize[m_Slot]);
        if (P->m_Tree)
            L = GetLastDescendantSlot(*P);
        P->m_Children.push_back(this);
        AdvanceHierarchyStateSerial();
    }
    m_Father = P;
    if (!oldTree)
    {
        // Not in a tree yet. Under a father that has one it joins that tree now, so
        // every child of a tree's transform owns a slot of it.
        if (P && P->m_Tree)
            BuildTree(*this);
        return;
    }

    int32_t T = int32_t(m_Slot);
    int32_t k = int32_t(oldTree->subtreeSize[T]);
    int32_t E = GetLastDescendantSlot(*this);
    TransformTree* target = P ? P->m_Tree : nullptr;

    if (target == nullptr)
    {
        // Becomes the root of a tree of its own.
        if (T == 0)
        {
            RebindSubtree(*oldTree, 0);
            return;
        }
        TransformTree* fresh = TransformTree::Create(uint32_t(k));
        CopySubtreeToNewTree(*oldTree, T, *fresh);
        UnlinkChain(*oldTree, T, E);
        FreeChain(*oldTree, T, E);
        AddToSubtreeSizes(*oldTree, oldTree->parent[T], -k);
        RebindSubtree(*fresh, 0);
    }
    else if (target == oldTree)
    {
        UnlinkChain(*oldTree, T, E);
        AddToSubtreeSizes(*oldTree, oldTree->parent[T], -k);
        LinkChainAfter(*oldTree, L, T, E);
        AddToSubtreeSizes(*oldTree, int32_t(P->m_Slot), k);
        RebindSubtree(*oldTree, T);
    }
    else
    {
        std::pair<int32_t, int32_t> run = CopySubtreeToFreeSlots(*oldTree, T, *target);
        if (T == 0)
            TransformTree::Destroy(oldTree);
        else
        {
            UnlinkChain(*oldTree, T, E);
            AddToSubtreeSizes(*oldTree, oldTree->parent[T], -k);
            FreeChain(*oldTree, T, E);
        }
        LinkChainAfter(*target, L, run.first, run.second);
        AddToSubtreeSizes(*target, int32_t(P->m_Slot), k);
        RebindSubtree(*target, run.first);
    }
}

bool TransformNode::MoveToSiblingIndex(int32_t index)
{
    TransformNode* F = m_Father;
    if (!F)
        return false;
    uint32_t c = uint32_t(F->m_Children.size());
    if (uint32_t(index) < c && F->m_Children[uint32_t(index)] == this)
        return false;
    uint32_t target = uint32_t(index) <= c - 1 ? uint32_t(index) : c - 1;
    RemoveFirst(F->m_Children, this);
    F->m_Children.insert(F->m_Children.begin() + target, this);
    // Under a father without a tree (not awoken yet) each child with a tree is the
    // root of its own, and the order of the children is all there is to change.
    if (m_Tree && F->m_Tree == m_Tree)
    {
        int32_t E = GetLastDescendantSlot(*this);
        int32_t after = target >= 1 ? GetLastDescendantSlot(*F->m_Children[target - 1]) : int32_t(F->m_Slot);
        UnlinkChain(*m_Tree, int32_t(m_Slot), E);
        LinkChainAfter(*m_Tree, after, int32_t(m_Slot), E);
    }
    return true;
}

int32_t TransformNode::GetSiblingIndex() const
{
    if (!m_Father)
        return 0;
    const dynamic_array<TransformNode*>& c = m_Father->m_Children;
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i] == this)
            return int32_t(i);
    return int32_t(c.size());
}

void TransformNode::DetachFromFatherForDestroy()
{
    TransformNode* F = m_Father;
    if (!F)
        return;
    if (!F->m_Children.empty() && F->m_Children.back() == this)
    {
        F->m_Children.pop_back();
        AdvanceHierarchyStateSerial();
    }
    else
        RemoveFirst(F->m_Children, this);
    if (m_Tree && F->m_Tree == m_Tree)
    {
        int32_t T = int32_t(m_Slot);
        int32_t E = GetLastDescendantSlot(*this);
        int32_t k = int32_t(m_Tree->subtreeSize[T]);
        UnlinkChain(*m_Tree, T, E);
        FreeChain(*m_Tree, T, E);
        AddToSubtreeSizes(*m_Tree, int32_t(F->m_Slot), -k);
    }
    m_Father = nullptr;
}

bool TransformNode::IsChildOfNode(const TransformNode* other) const
{
    for (const TransformNode* t = this; t; t = t->m_Father)
        if (t == other)
            return true;
    return false;
}

TransformNode* TransformNode::GetRootNode()
{
    TransformNode* t = this;
    while (t->m_Father)
        t = t->m_Father;
    return t;
}

int32_t TransformNode::GetDepth() const
{
    int32_t d = 0;
    for (const TransformNode* t = m_Father; t; t = t->m_Father)
        ++d;
    return d;
}
