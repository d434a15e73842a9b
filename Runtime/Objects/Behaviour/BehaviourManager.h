#pragma once
// Update lists: per key (script execution order) an active and a pending list of
// behaviour nodes. A pass first moves every pending node to the end of its key's
// active list, then calls each key's nodes in ascending key order; nodes that are
// added during a pass wait on the pending list for the next one, and nodes that
// are removed during a pass are simply gone from whatever list held them.
//
// A list is a dense array of entries (a removed node leaves a hole that the end
// of a pass closes), so a pass reads its nodes independently of each other
// instead of through a chain of dependent loads. An owner may arm its entry with
// the call its callback would make (target, method, its instance ID); the pass
// makes an armed call straight from the array, without touching the owner, while
// the game objects' activation epoch is the one the entry was armed at. Anything
// else that decides the callback's outcome disarms the entry when it changes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class Behaviour;
struct BehaviourList;

struct BehaviourListNode
{
    Behaviour* owner = nullptr;
    BehaviourList* list = nullptr;
    uint32_t index = 0;

    bool IsInList() const { return list != nullptr; }
    void RemoveFromList();
    // Arms this node's entry (when it is in a list); it holds until disarmed, the
    // node leaves its list or the activation epoch moves on from epoch.
    void Arm(void* target, const void* method, int32_t ownerID, uint64_t epoch);
    void Disarm();
};

struct BehaviourListEntry
{
    BehaviourListNode* node = nullptr; // null: a hole a removed node left
    void* target = nullptr;            // null: not armed
    const void* method = nullptr;
    uint64_t armedEpoch = 0;
    int32_t ownerID = 0;
};

// Makes the calls of the armed entries from first on, in order (skipping holes),
// and returns where it stopped: count, or the first entry that is neither a hole
// nor armed at the current epoch. first is armed. Installed by the scripting
// layer, which arms.
typedef size_t (*ArmedBehaviourRun)(BehaviourListEntry* slots, size_t first, size_t count);
void SetArmedBehaviourRun(ArmedBehaviourRun run);
inline bool IsArmedNow(const BehaviourListEntry& e, uint64_t epoch) { return e.target && e.armedEpoch == epoch; }

struct BehaviourList
{
    std::vector<BehaviourListEntry> slots;
    size_t live = 0;

    BehaviourList() = default;
    ~BehaviourList();
    BehaviourList(const BehaviourList&) = delete;
    BehaviourList& operator=(const BehaviourList&) = delete;
    bool empty() const { return live == 0; }
    void push_back(BehaviourListNode& node);
    // Moves every node of other to the end of this list.
    void splice_back(BehaviourList& other);
    // Closes the holes removed nodes left.
    void Compact();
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
    // Passes under way: a pass started from inside another's call neither moves
    // pending nodes in nor compacts, so the outer walk's slots stay where they are.
    int m_PassDepth = 0;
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
