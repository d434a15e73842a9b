#include "Runtime/Objects/Behaviour/BehaviourManager.h"

#include "Runtime/Core/Memory/Memory.h"

void BehaviourListNode::RemoveFromList()
{
    if (!list)
        return;
    list->slots[index] = nullptr;
    --list->live;
    list = nullptr;
}

BehaviourList::~BehaviourList()
{
    for (BehaviourListNode* n : slots)
        if (n)
            n->list = nullptr;
}

void BehaviourList::push_back(BehaviourListNode& node)
{
    node.RemoveFromList();
    node.list = this;
    node.index = static_cast<uint32_t>(slots.size());
    slots.push_back(&node);
    ++live;
}

void BehaviourList::splice_back(BehaviourList& other)
{
    if (other.slots.empty())
        return;
    std::vector<BehaviourListNode*> moving;
    moving.swap(other.slots);
    other.live = 0;
    for (BehaviourListNode* n : moving)
        if (n)
        {
            n->list = nullptr;
            push_back(*n);
        }
}

void BehaviourList::Compact()
{
    if (live == slots.size())
        return;
    size_t to = 0;
    for (BehaviourListNode* n : slots)
        if (n)
        {
            n->index = static_cast<uint32_t>(to);
            slots[to++] = n;
        }
    slots.resize(to);
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists)
    {
        ORVAN_DELETE(entry.second.active, kMemBaseObject);
        ORVAN_DELETE(entry.second.pending, kMemBaseObject);
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t key)
{
    auto it = m_Lists.find(key);
    if (it == m_Lists.end())
    {
        Lists lists{ORVAN_NEW(BehaviourList, kMemBaseObject)(), ORVAN_NEW(BehaviourList, kMemBaseObject)()};
        it = m_Lists.emplace(key, lists).first;
    }
    node.RemoveFromList();
    it->second.pending->push_back(node);
}

bool BaseBehaviourManager::IsEmpty() const
{
    for (const auto& entry : m_Lists)
        if (!entry.second.active->empty() || !entry.second.pending->empty())
            return false;
    return true;
}

void BaseBehaviourManager::CommonUpdate(CallFunction call)
{
    for (auto& entry : m_Lists)
        entry.second.active->splice_back(*entry.second.pending);
    // Keys added during the pass are visited too; their nodes are all pending.
    // Additions go to the pending lists, so an active list does not grow (or move)
    // while it is walked; removals only leave holes.
    for (auto it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourList* active = it->second.active;
        const size_t count = active->slots.size();
        BehaviourListNode* const* slots = active->slots.data();
        for (size_t i = 0; i < count; ++i)
        {
            if (i + 8 < count && slots[i + 8])
                __builtin_prefetch(slots[i + 8]);
            if (BehaviourListNode* node = slots[i])
                call(*node);
        }
        active->Compact();
    }
}
