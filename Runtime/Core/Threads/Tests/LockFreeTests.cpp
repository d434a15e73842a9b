/*
 * Checks the lock-free stack and queue first on one thread, where the exact order can be stated,
 * then under contention. The threaded tests hand plain function pointers one shared struct, let
 * the threads work through atomics or vectors of their own, and join them before reading any
 * result. Stack tests recycle a fixed set of items owned by the test. Queue tests allocate their
 * nodes, and since a dequeued node is not the one that carried the payload in, they track returned
 * nodes separately to free each one once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "Runtime/Core/Threads/LockFreeQueue.h"
#include "Runtime/Core/Threads/LockFreeStack.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
    // The tests never set next after the zero fill, yet they follow it after PopAll, so the stack
    // keeps its link in that first word. Keep next first and value behind it, or a push would
    // overwrite the payload.
    struct LockFreeItem
    {
        LockFreeItem* next;
        int value;
    };
}

TEST(LockFreeStack, EmptyPopsNullAndPopAllReturnsLastPushedFirst)
{
    LockFreeStack* stack = CreateLockFreeStack();
    EXPECT_EQ(Pop(stack), nullptr);
    EXPECT_EQ(PopAll(stack), nullptr);
    EXPECT_TRUE(IsEmpty(stack));

    LockFreeItem items[4] = {};
    for (int i = 0; i < 3; ++i)
    {
        items[i].value = i;
        Push(stack, &items[i]);
    }
    // A pre-linked range goes on top in one step.
    items[3].value = 3;
    // First and last are the same node here, the smallest range there is.
    PushRange(stack, &items[3], &items[3]);

    std::vector<int> order;
    // PopAll detaches the whole list at once, so the items are walked through their own links. The
    // walk ends at item 0, the first one pushed, whose link is null.
    for (LockFreeItem* it = static_cast<LockFreeItem*>(PopAll(stack)); it; it = it->next)
        order.push_back(it->value);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_TRUE(IsEmpty(stack));
    DestroyLockFreeStack(stack);
}

// Stresses the case where a node leaves the stack and returns while another thread still holds the
// old top. A compare that looked only at the address would then succeed with an outdated next and
// lose or duplicate nodes.
TEST(LockFreeStack, NodesRecycledBetweenThreadsStayIntact)
{
    // Every thread pops a node and pushes it straight back, so the same nodes
    // are popped and pushed again between other threads' loads and compares.
    constexpr int kNodes = 64;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    LockFreeStack* stack = CreateLockFreeStack();
    std::vector<LockFreeItem> items(kNodes);
    for (int i = 0; i < kNodes; ++i)
    {
        items[i].value = i;
        Push(stack, &items[i]);
    }
    struct Shared { LockFreeStack* stack; std::atomic<int> misses{0}; } shared{stack};
    Thread threads[kThreads];
    // The lambda captures nothing so that it converts to a plain function pointer; its state comes
    // in through the void pointer.
    for (Thread& t : threads)
        t.Run([](void* p) -> void* {
            Shared* s = static_cast<Shared*>(p);
            for (int i = 0; i < kRounds; ++i)
            {
                // Each thread holds at most one node, so at least 64 - 3 = 61 are on the stack
                // whenever a thread pops.
                void* node = Pop(s->stack);
                if (!node)
                {
                    s->misses.fetch_add(1);
                    continue;
                }
                Push(s->stack, node);
            }
            return nullptr;
        }, &shared);
    for (Thread& t : threads)
        t.WaitForExit();

    // With all threads joined, every node must be back. Sorting removes the arbitrary stack order,
    // so a lost or doubled node shows up as a wrong count or a wrong value.
    std::vector<int> seen;
    while (LockFreeItem* it = static_cast<LockFreeItem*>(Pop(stack)))
        seen.push_back(it->value);
    std::sort(seen.begin(), seen.end());
    // Must be an ASSERT: the loop below indexes seen up to kNodes - 1.
    ASSERT_EQ(seen.size(), size_t(kNodes));
    for (int i = 0; i < kNodes; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_EQ(shared.misses.load(), 0);   // more nodes than threads: never empty
    DestroyLockFreeStack(stack);
}

// The queue always keeps one dummy node. Dequeue hands out the old dummy with the payload of the
// next node, and that next node becomes the dummy, so nodes come back one step behind their
// payloads.
TEST(LockFreeQueue, DequeueHandsBackFormerDummyWithPayloadInOrder)
{
    LockFreeQueue* queue = CreateLockFreeQueue();
    EXPECT_EQ(Dequeue(queue), nullptr);
    EXPECT_TRUE(IsEmpty(queue));

    LockFreeQueueNode* nodes[3];
    for (intptr_t i = 0; i < 3; ++i)
    {
        nodes[i] = CreateLockFreeQueueNode();
        // Payloads start at 1 and 100, so none of them is null and the two slots cannot be
        // confused.
        SetPayload(nodes[i], 0, reinterpret_cast<void*>(i + 1));
        SetPayload(nodes[i], 2, reinterpret_cast<void*>(i + 100));
    }
    Enqueue(queue, nodes[0]);
    // The caller links the inside of a range itself; EnqueueRange gets only its two ends.
    nodes[1]->next = nodes[2];
    EnqueueRange(queue, nodes[1], nodes[2]);

    std::vector<LockFreeQueueNode*> returned;
    for (intptr_t i = 0; i < 3; ++i)
    {
        LockFreeQueueNode* node = Dequeue(queue);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(GetPayload(node, 0), reinterpret_cast<void*>(i + 1));
        EXPECT_EQ(GetPayload(node, 2), reinterpret_cast<void*>(i + 100));
        returned.push_back(node);
    }
    EXPECT_NE(returned[0], nodes[0]);   // the first one back is the queue's original dummy
    EXPECT_EQ(returned[1], nodes[0]);
    EXPECT_EQ(Dequeue(queue), nullptr);
    EXPECT_TRUE(IsEmpty(queue));
    // Exactly one node remains inside: the last enqueued, now the dummy.
    for (LockFreeQueueNode* node : returned)
        DestroyLockFreeQueueNode(node);
    DestroyLockFreeQueue(queue);   // frees nodes[2]
}

// Three producers enqueue the numbers 0 to 59999, each from its own block of 20000. Afterwards the
// hit counts prove that nothing was lost or delivered twice, and the per-consumer lists prove the
// order.
TEST(LockFreeQueue, ManyProducersAndConsumersDeliverEveryPayloadOnce)
{
    constexpr int kProducers = 3;
    constexpr int kConsumers = 3;
    constexpr int kPerProducer = 20000;
    struct Shared
    {
        LockFreeQueue* queue;
        std::atomic<int> producerIndex{0};
        std::atomic<int> consumed{0};
        std::vector<std::atomic<int>> hits;
        std::vector<std::vector<intptr_t>> perConsumer;
        std::vector<std::vector<LockFreeQueueNode*>> returnedNodes;
        std::atomic<int> consumerIndex{0};
    } shared;
    shared.queue = CreateLockFreeQueue();
    // Atomics cannot be moved, so resize would not compile; assigning a whole new vector only
    // takes over its storage.
    shared.hits = std::vector<std::atomic<int>>(kProducers * kPerProducer);
    shared.perConsumer.resize(kConsumers);
    shared.returnedNodes.resize(kConsumers);

    Thread producers[kProducers];
    Thread consumers[kConsumers];
    for (Thread& t : consumers)
        t.Run([](void* p) -> void* {
            Shared* s = static_cast<Shared*>(p);
            // The counter gives each consumer its own index, so its two vectors need no lock. They
            // were sized before any thread started.
            int index = s->consumerIndex.fetch_add(1);
            std::vector<intptr_t>& mine = s->perConsumer[index];
            // An empty queue may only mean that the producers are behind, so the loop ends on the
            // total consumed instead.
            while (s->consumed.load() < kProducers * kPerProducer)
            {
                LockFreeQueueNode* node = Dequeue(s->queue);
                if (!node)
                {
                    SpinWait();
                    continue;
                }
                // Value 0 is a valid payload and reads back as a null pointer, which is why
                // emptiness is judged by the node above.
                intptr_t v = reinterpret_cast<intptr_t>(GetPayload(node, 0));
                mine.push_back(v);
                s->hits[v].fetch_add(1);
                s->consumed.fetch_add(1);
                // Other consumers may still read a returned node: free them afterwards.
                s->returnedNodes[index].push_back(node);
            }
            return nullptr;
        }, &shared);
    for (Thread& t : producers)
        t.Run([](void* p) -> void* {
            Shared* s = static_cast<Shared*>(p);
            int base = s->producerIndex.fetch_add(1) * kPerProducer;
            for (int i = 0; i < kPerProducer; ++i)
            {
                LockFreeQueueNode* node = CreateLockFreeQueueNode();
                SetPayload(node, 0, reinterpret_cast<void*>(intptr_t(base + i)));
                Enqueue(s->queue, node);
            }
            return nullptr;
        }, &shared);
    for (Thread& t : producers)
        t.WaitForExit();
    for (Thread& t : consumers)
        t.WaitForExit();

    for (int i = 0; i < kProducers * kPerProducer; ++i)
        ASSERT_EQ(shared.hits[i].load(), 1) << i;
    // Each consumer sees every producer's items in the order they were enqueued.
    for (const std::vector<intptr_t>& mine : shared.perConsumer)
    {
        // Starting at -1 lets value 0 pass the strict comparison. Gaps are fine, since other
        // consumers took those items: 45000 belongs to producer 45000 / 20000 = 2 and need only
        // exceed the last value seen from it.
        intptr_t last[kProducers] = {-1, -1, -1};
        for (intptr_t v : mine)
        {
            int producer = int(v / kPerProducer);
            EXPECT_GT(v, last[producer]);
            last[producer] = v;
        }
    }
    EXPECT_TRUE(IsEmpty(shared.queue));
    DestroyLockFreeQueue(shared.queue);
    for (auto& nodes : shared.returnedNodes)
        for (LockFreeQueueNode* node : nodes)
            DestroyLockFreeQueueNode(node);
}
