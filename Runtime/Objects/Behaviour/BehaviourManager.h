#pragma once
// Update lists: per key (script execution order) an active and a pending list of
// behaviour nodes. A pass first moves every pending node to the end of its key's
// active list, then calls each key's nodes in ascending key order; nodes that are
// added during a pass wait on the pending list for the next one, and nodes that
// are removed during a pass are simply gone from whatever list held them.
#include <cstdint>
#include <map>

class Behaviour;

struct BehaviourListNode
{
    BehaviourListNode* prev = nullptr;
    BehaviourListNode* next = nullptr;
    Behaviour* owner = nullptr;

    bool IsInList() const { return next != nullptr; }
    void RemoveFromList();
    void InsertBefore(BehaviourListNode& position);
};

// The circular list head; an empty list points at itself.
struct BehaviourList
{
    BehaviourListNode head;
    BehaviourList() { head.prev = head.next = &head; }
    ~BehaviourList();
    BehaviourList(const BehaviourList&) = delete;
    BehaviourList& operator=(const BehaviourList&) = delete;
    bool empty() const { return head.next == &head; }
    void push_back(BehaviourListNode& node) { node.InsertBefore(head); }
    // Moves every node of other to the end of this list.
    void splice_back(BehaviourList& other);
};

class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    virtual ~BaseBehaviourManager();
    virtual void Update() = 0;

    void AddBehaviour(BehaviourListNode& node, int32_t key);
    void RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }
    bool IsEmpty() const;

protected:
    typedef void (*CallFunction)(BehaviourListNode& node);
    void CommonUpdate(CallFunction call);

private:
    struct Lists
    {
        BehaviourList* active;
        BehaviourList* pending;
    };
    std::map<int32_t, Lists> m_Lists;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Created by the Behaviour class's initialize callback, deleted by its cleanup.
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
