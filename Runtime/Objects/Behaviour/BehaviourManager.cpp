#include "Runtime/Objects/Behaviour/BehaviourManager.h"

#include "Runtime/Core/Memory/Memory.h"

void BehaviourListNode::RemoveFromList()
{
    if (!next)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

void BehaviourListNode::InsertBefore(BehaviourListNode& position)
{
    RemoveFromList();
    prev = position.prev;
    next = &position;
    prev->next = this;
    position.prev = this;
}

BehaviourList::~BehaviourList()
{
    while (!empty())
        head.next->RemoveFromList();
}

void BehaviourList::splice_back(BehaviourList& other)
{
    if (other.empty())
        return;
    BehaviourListNode* first = other.head.next;
    BehaviourListNode* last = other.head.prev;
    other.head.prev = other.head.next = &other.head;
    first->prev = head.prev;
    head.prev->next = first;
    last->next = &head;
    head.prev = last;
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
    for (auto it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourList* active = it->second.active;
        BehaviourList running;
        running.splice_back(*active);
        while (!running.empty())
        {
            BehaviourListNode& node = *running.head.next;
            active->push_back(node);
            call(node);
        }
    }
}
