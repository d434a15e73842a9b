/*
 * Keeps behaviour nodes in per-key lists that tolerate additions and removals from inside the
 * calls of a pass. AddBehaviour puts a node on its key's pending list, and the outermost
 * CommonUpdate moves pending nodes to the active list before walking it. A node and its slot point
 * at each other, so both must change together; removal blanks a slot, and Compact closes the gaps
 * after the walk.
 */
#include "Runtime/Objects/Behaviour/BehaviourManager.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Objects/GameObject/GameObject.h"

namespace
{
ArmedBehaviourRun gArmedRun = nullptr;
}

void SetArmedBehaviourRun(ArmedBehaviourRun run)
{
    gArmedRun = run;
}

void BehaviourListNode::RemoveFromList()
{
    if (!list)
        return;
    // Blanking the slot instead of erasing it keeps the other nodes' indices valid, as well as the
    // slot pointer of a pass under way.
    list->slots[index] = BehaviourListEntry();
    --list->live;
    list = nullptr;
}

void BehaviourListNode::Arm(void* target, const void* method, int32_t ownerID, uint64_t epoch)
{
    // CommonUpdate calls gArmedRun without a null check, so nothing is armed until a runner is
    // installed.
    if (!list || !gArmedRun)
        return;
    BehaviourListEntry& e = list->slots[index];
    e.target = target;
    e.method = method;
    e.ownerID = ownerID;
    e.armedEpoch = epoch;
}

void BehaviourListNode::Disarm()
{
    if (list)
        list->slots[index].target = nullptr;
}

// Nodes can outlive the list; clearing their pointer makes a later RemoveFromList do nothing.
BehaviourList::~BehaviourList()
{
    for (const BehaviourListEntry& e : slots)
        if (e.node)
            e.node->list = nullptr;
}

void BehaviourList::push_back(BehaviourListNode& node)
{
    node.RemoveFromList();
    node.list = this;
    node.index = static_cast<uint32_t>(slots.size());
    // The entry starts unarmed, so a node that changes lists loses what Arm stored.
    BehaviourListEntry e;
    e.node = &node;
    slots.push_back(e);
    ++live;
}

void BehaviourList::splice_back(BehaviourList& other)
{
    if (other.slots.empty())
        return;
    std::vector<BehaviourListEntry> moving;
    moving.swap(other.slots);
    other.live = 0;
    slots.reserve(slots.size() + moving.size());
    for (const BehaviourListEntry& e : moving)
        if (e.node)
        {
            // push_back would otherwise blank a slot in other, whose array was just swapped out
            // and is empty.
            e.node->list = nullptr;
            push_back(*e.node);
        }
}

void BehaviourList::Compact()
{
    if (live == slots.size())
        return;
    // Slides live entries down in order: with a, hole, c, node c goes from slot 2 to 1 and its
    // index follows, since removal and arming find the slot by it.
    size_t to = 0;
    for (size_t from = 0; from < slots.size(); ++from)
        if (BehaviourListNode* n = slots[from].node)
        {
            n->index = static_cast<uint32_t>(to);
            slots[to++] = slots[from];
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
    const bool outermost = m_PassDepth == 0;
    if (outermost)
        for (auto& entry : m_Lists)
            entry.second.active->splice_back(*entry.second.pending);
    ++m_PassDepth;
    // Keys added during the pass are visited too; their nodes are all pending.
    // Additions go to the pending lists, so an active list does not grow (or move)
    // while it is walked; removals only leave holes.
    for (auto it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourList* active = it->second.active;
        const size_t count = active->slots.size();
        BehaviourListEntry* const slots = active->slots.data();
        for (size_t i = 0; i < count;)
        {
            // A call may remove entries (they become holes) or disarm them.
            const BehaviourListEntry& e = slots[i];
            if (!e.node)
                ++i;
            else if (IsArmedNow(e, GetActivationEpoch()))
                i = gArmedRun(slots, i, count);
            else
                call(*slots[i++].node);
        }
        // A nested pass must not compact: the outer loop still holds an index and a count for this
        // array.
        if (outermost)
            active->Compact();
    }
    --m_PassDepth;
}
