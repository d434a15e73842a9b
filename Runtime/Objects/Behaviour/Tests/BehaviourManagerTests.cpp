/*
 * Checks the order in which passes call nodes and what happens when a call changes the lists or
 * starts another pass. TestManager exposes CommonUpdate through Update and records each called
 * item's name in a vector the tests compare. An item's onCall hook makes the changes from inside
 * the pass.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/Behaviour/BehaviourManager.h"

namespace
{
struct TestManager;

struct Item
{
    // Has to stay the first member: TestManager::Call casts the node's address straight to Item.
    BehaviourListNode node;
    std::string name;
    std::vector<std::string>* calls;
    void (*onCall)(Item& self) = nullptr;
    TestManager* manager = nullptr;
    // Items live on the stack beside the manager: leave its lists before going away.
    ~Item() { node.RemoveFromList(); }
};

struct TestManager : BaseBehaviourManager
{
    static void Call(BehaviourListNode& node)
    {
        Item& item = *reinterpret_cast<Item*>(&node);
        item.calls->push_back(item.name);
        if (item.onCall)
            item.onCall(item);
    }
    void Update() override { CommonUpdate(&Call); }
};
}

TEST(BehaviourManager, KeysRunInAscendingOrderAndAdditionOrderWithinAKey)
{
    std::vector<std::string> calls;
    TestManager m;
    Item a{{}, "a0", &calls}, b{{}, "b-100", &calls}, c{{}, "c0", &calls};
    m.AddBehaviour(a.node, 0);
    m.AddBehaviour(b.node, -100);
    m.AddBehaviour(c.node, 0);
    m.Update();
    m.Update();
    // Key -100 runs before 0 although b was added second, and nodes stay listed for the second
    // pass.
    EXPECT_EQ(calls, (std::vector<std::string>{"b-100", "a0", "c0", "b-100", "a0", "c0"}));
}

TEST(BehaviourManager, RemovalDuringThePassSkipsAndAdditionWaitsForTheNextPass)
{
    std::vector<std::string> calls;
    TestManager m;
    Item a{{}, "a", &calls}, b{{}, "b", &calls}, c{{}, "c", &calls}, late{{}, "late", &calls};
    // onCall is a plain function pointer, so its lambda cannot capture and reaches the items
    // through statics.
    static Item* sB;
    static Item* sLate;
    sB = &b;
    sLate = &late;
    a.manager = &m;
    // a removes b (not yet called) and adds late; late waits for the next pass.
    a.onCall = [](Item& self) {
        self.manager->RemoveBehaviour(sB->node);
        self.manager->AddBehaviour(sLate->node, -5);
    };
    m.AddBehaviour(a.node, 0);
    m.AddBehaviour(b.node, 0);
    m.AddBehaviour(c.node, 0);
    m.Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
    calls.clear();
    a.onCall = nullptr;
    m.Update();
    // late leads now because its key -5 sorts before 0.
    EXPECT_EQ(calls, (std::vector<std::string>{"late", "a", "c"}));
}

TEST(BehaviourManager, APassStartedFromACallLeavesTheOuterWalkIntact)
{
    std::vector<std::string> calls;
    TestManager m;
    Item a{{}, "a", &calls}, b{{}, "b", &calls};
    std::vector<Item> waiting;
    // The lists store node addresses, so the vector must not reallocate while the 64 items are
    // pushed.
    waiting.reserve(64);
    static std::vector<Item>* sWaiting;
    static bool sNested;
    sWaiting = &waiting;
    sNested = false;
    a.manager = &m;
    // a queues many nodes, then runs a pass itself: moving them in would grow
    // the list the outer pass is walking.
    a.onCall = [](Item& self) {
        if (sNested)
            return;
        sNested = true;
        for (int i = 0; i < 64; ++i)
        {
            sWaiting->push_back(Item{{}, "w", self.calls});
            self.manager->AddBehaviour(sWaiting->back().node, 0);
        }
        self.manager->Update();
    };
    m.AddBehaviour(a.node, 0);
    m.AddBehaviour(b.node, 0);
    m.Update();
    // The outer pass calls a, the nested pass calls a and b, then the outer pass goes on to b; the
    // 64 queued nodes stay pending.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "b", "b"}));
    calls.clear();
    a.onCall = nullptr;
    m.Update();
    // a and b plus the 64 queued nodes, which were moved in behind them.
    ASSERT_EQ(calls.size(), 66u);
    EXPECT_EQ(calls[0], "a");
    EXPECT_EQ(calls[1], "b");
}

TEST(BehaviourManager, NodeThatRemovesAndReaddsItselfRunsAgainOnlyNextPass)
{
    std::vector<std::string> calls;
    TestManager m;
    Item a{{}, "a", &calls};
    a.manager = &m;
    a.onCall = [](Item& self) {
        self.manager->RemoveBehaviour(self.node);
        self.manager->AddBehaviour(self.node, 0);
        self.onCall = nullptr;
    };
    m.AddBehaviour(a.node, 0);
    m.Update();
    // The old slot is a hole and the new entry is pending, so this pass calls a once.
    EXPECT_EQ(calls.size(), 1u);
    m.Update();
    EXPECT_EQ(calls.size(), 2u);
    m.RemoveBehaviour(a.node);
    EXPECT_TRUE(m.IsEmpty());
}
