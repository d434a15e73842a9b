// The playable graph: ports and their pooled blocks, connecting, disconnecting,
// destroying through the deferred queue, weights and the traversal's hash.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Director/DirectorScheduler.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Counts its deletions and the times it was asked to go.
int g_GraphNodesFreed = 0;
class CountedNode : public Playable
{
public:
    CountedNode() : Playable(kPlayableKindGenericMixer) {}
    ~CountedNode() override { ++g_GraphNodesFreed; }
    void SetTime(double time) override
    {
        lastTime = time;
        Playable::SetTime(time);
    }
    void PrepareFrame(const PlayableFrameData& frame) override
    {
        ++prepares;
        Playable::PrepareFrame(frame);
    }
    void HideInputs() { HideInputsFromTraversal(); }
    double lastTime = -1;
    int prepares = 0;
};

struct PlayableGraph : ::testing::Test
{
    void SetUp() override
    {
        CreateDirectorScheduler();
        g_GraphNodesFreed = 0;
    }
    void TearDown() override { DestroyDirectorScheduler(); }
    // What the next stage run does first.
    static void NextStageRun() { GetDirectorScheduler()->RunStage(2); }
};

// Script classes a node can be made for, each with some of the five callbacks.
struct ScriptCalls
{
    int prepares = 0, destroys = 0;
    int32_t playState = -1;
    float time = -1;
};
ScriptCalls g_ScriptCalls;
class PreparingScript : public OrvanEngine::ScriptObject
{
public:
    void PrepareFrame() { ++g_ScriptCalls.prepares; }
    void OnSetPlayState(int32_t state) { g_ScriptCalls.playState = state; }
    void OnDestroy() { ++g_ScriptCalls.destroys; }
};
class TimedScript : public OrvanEngine::ScriptObject
{
public:
    void OnSetTime(float time) { g_ScriptCalls.time = time; }
};
class QuietScript : public OrvanEngine::ScriptObject
{
public:
    void Update() {}
};
const OrvanEngine::ScriptClass* PlayableScriptClass(const char* name)
{
    using namespace OrvanEngine;
    static const bool s_Registered = [] {
        ScriptImageBuilder img = RegisterScriptImage("OrvanDirectorTests.dll");
        img.Class<PreparingScript>("DirectorTest", "PreparingScript")
            .Method("PrepareFrame", &PreparingScript::PrepareFrame)
            .Method("OnSetPlayState", &PreparingScript::OnSetPlayState)
            .Method("OnDestroy", &PreparingScript::OnDestroy);
        img.Class<TimedScript>("DirectorTest", "TimedScript").Method("OnSetTime", &TimedScript::OnSetTime);
        img.Class<QuietScript>("DirectorTest", "QuietScript").Method("Update", &QuietScript::Update);
        return true;
    }();
    (void)s_Registered;
    return FindClassInImage(FindScriptImage("OrvanDirectorTests.dll"), "DirectorTest", name);
}

uint64_t HashOfInputs(const Playable& node)
{
    uint64_t hash = 0;
    for (int32_t k = 0; k < node.GetInputCount(); ++k)
        hash = PlayableTopologyHashStep(hash, node.GetInputPort(k).source, static_cast<uint32_t>(k));
    return hash;
}

uint64_t TraverseHash(Playable* root)
{
    PlayableTraverseContext context;
    context.visitPlaying = 1;
    TraverseGraph(context, nullptr, root, nullptr, nullptr, 0, nullptr, 1.0f);
    return context.topologyHash;
}
} // namespace

TEST_F(PlayableGraph, AppendsGrowTheBlockAtTheFourthInputAndBadIndicesChangeNothing)
{
    auto* mixer = new CountedNode;
    CountedNode* sources[5];
    for (CountedNode*& s : sources)
        s = new CountedNode;
    EXPECT_EQ(mixer->GetOutputCount(), 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ConnectPlayables(sources[i], mixer, -1, -1));
    EXPECT_EQ(mixer->GetConnectionClass(), 0);
    EXPECT_FLOAT_EQ(GetPlayableInputWeight(mixer, 2), 1.0f);
    ASSERT_TRUE(ConnectPlayables(sources[3], mixer, -1, -1));
    EXPECT_EQ(mixer->GetConnectionClass(), 1);
    EXPECT_EQ(mixer->GetInputCount(), 4);
    EXPECT_EQ(mixer->GetInput(3), sources[3]);
    EXPECT_EQ(mixer->GetInput(0), sources[0]);
    EXPECT_EQ(sources[0]->GetOutput(0), mixer);

    // Index 7 is no port: the source's output is taken back.
    EXPECT_FALSE(ConnectPlayables(sources[4], mixer, -1, 7));
    EXPECT_EQ(sources[4]->GetOutput(0), nullptr);
    EXPECT_EQ(mixer->GetInputCount(), 4);

    // A second destination for one output is refused with the port, both nodes unchanged.
    {
        LogCapture log;
        EXPECT_FALSE(ConnectPlayables(sources[0], sources[4], 0, -1));
        EXPECT_TRUE(log.ExpectMessages({"Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first"}));
        EXPECT_FALSE(ConnectPlayables(sources[4], mixer, 3, -1));
        EXPECT_FALSE(log.Messages().empty());
    }
    EXPECT_EQ(sources[4]->GetInputCount(), 0);
    EXPECT_EQ(sources[0]->GetOutput(0), mixer);

    // Weights: negative or past the ports does nothing; reading past them is -1.
    SetPlayableInputWeight(mixer, 1, 0.25f);
    SetPlayableInputWeight(mixer, 1, -0.5f);
    SetPlayableInputWeight(mixer, 9, 0.5f);
    EXPECT_FLOAT_EQ(GetPlayableInputWeight(mixer, 1), 0.25f);
    EXPECT_FLOAT_EQ(GetPlayableInputWeight(mixer, 4), -1.0f);
    EXPECT_FLOAT_EQ(GetPlayableInputWeight(mixer, -1), -1.0f);

    DestroyPlayable(mixer);
    DestroyPlayable(sources[4]);
    NextStageRun();
    EXPECT_EQ(g_GraphNodesFreed, 6);
}

TEST_F(PlayableGraph, DisconnectKeepsThePortAndRefusesAnIndexPastTheInputs)
{
    auto* mixer = new CountedNode;
    auto* a = new CountedNode;
    auto* b = new CountedNode;
    ConnectPlayables(a, mixer, -1, -1);
    ConnectPlayables(b, mixer, -1, -1);
    DisconnectPlayableInput(mixer, 0);
    EXPECT_EQ(mixer->GetInputCount(), 2);
    EXPECT_EQ(mixer->GetInput(0), nullptr);
    EXPECT_EQ(a->GetOutput(0), nullptr);
    {
        LogCapture log;
        DisconnectPlayableInput(mixer, 5);
        DisconnectPlayableInput(mixer, -1);
        EXPECT_TRUE(log.ExpectMessages({"Attempt to disconnect invalid input (5)", "Attempt to disconnect invalid input (-1)"}));
    }
    // The freed port takes a new source; a loop back into the tree is refused.
    EXPECT_TRUE(ConnectPlayables(a, mixer, -1, 0));
    {
        LogCapture log;
        EXPECT_FALSE(ConnectPlayables(mixer, b, -1, -1));
        EXPECT_EQ(log.Count(), 1u);
    }
    EXPECT_EQ(b->GetInputCount(), 0);
    EXPECT_EQ(mixer->GetOutput(0), nullptr);
    DestroyPlayable(mixer);
    NextStageRun();
    EXPECT_EQ(g_GraphNodesFreed, 3);
}

TEST_F(PlayableGraph, DestroyTakesTheTreeAtTheNextStageRunAndLeavesNoPathToIt)
{
    auto* root = new CountedNode;
    auto* mixer = new CountedNode;
    auto* leaf = new CountedNode;
    ConnectPlayables(mixer, root, -1, -1);
    ConnectPlayables(leaf, mixer, -1, -1);
    DestroyPlayable(mixer);
    // Still in memory, flagged; no longer reachable from the root's port.
    EXPECT_EQ(g_GraphNodesFreed, 0);
    EXPECT_TRUE(mixer->GetTraversalFlags() & kPlayableDestroying);
    EXPECT_TRUE(leaf->GetTraversalFlags() & kPlayableDestroying);
    EXPECT_EQ(root->GetInputCount(), 1);
    EXPECT_EQ(root->GetInput(0), nullptr);
    NextStageRun();
    EXPECT_EQ(g_GraphNodesFreed, 2);
    // A traversal after the free meets no freed node.
    EXPECT_EQ(TraverseHash(root), PlayableTopologyHashStep(0, nullptr, 0));
    DestroyPlayable(root);
    NextStageRun();
    EXPECT_EQ(g_GraphNodesFreed, 3);
}

TEST_F(PlayableGraph, TheHashFollowsEveryPortOfTheNodesReachedAndSetTimeReachesTheInputs)
{
    auto* root = new CountedNode;
    auto* a = new CountedNode;
    auto* b = new CountedNode;
    auto* c = new CountedNode;
    ConnectPlayables(a, root, -1, -1);
    ConnectPlayables(b, root, -1, -1);
    ConnectPlayables(c, a, -1, -1);
    const uint64_t first = TraverseHash(root);
    EXPECT_EQ(first, HashOfInputs(*root) ^ HashOfInputs(*a));

    // Swapping the two ports changes it; swapping back restores it.
    DisconnectPlayableInput(root, 0);
    DisconnectPlayableInput(root, 1);
    ConnectPlayables(b, root, -1, 0);
    ConnectPlayables(a, root, -1, 1);
    EXPECT_NE(TraverseHash(root), first);
    DisconnectPlayableInput(root, 0);
    DisconnectPlayableInput(root, 1);
    ConnectPlayables(a, root, -1, 0);
    ConnectPlayables(b, root, -1, 1);
    EXPECT_EQ(TraverseHash(root), first);

    // A paused input of zero weight is passed over: its own ports leave the hash.
    a->SetPlayState(0);
    SetPlayableInputWeight(root, 0, 0.0f);
    EXPECT_EQ(TraverseHash(root), HashOfInputs(*root));
    EXPECT_EQ(c->GetPlayState(), 0);

    // Without script class a node hands the time to every input below it.
    root->SetTime(2.5);
    EXPECT_EQ(a->lastTime, 2.5);
    EXPECT_EQ(c->lastTime, 2.5);
    EXPECT_EQ(b->lastTime, 2.5);
    DestroyPlayable(root);
    NextStageRun();
}

// A node that hides its inputs (a subgraph it times itself) ends the walks there: its ports and
// what lies below leave the hash, nothing below is prepared or visited; the node itself is.
TEST_F(PlayableGraph, ANodeHidingItsInputsEndsTheWalksThere)
{
    auto* root = new CountedNode;
    auto* a = new CountedNode;
    auto* b = new CountedNode;
    auto* c = new CountedNode;
    ConnectPlayables(a, root, -1, -1);
    ConnectPlayables(b, root, -1, -1);
    ConnectPlayables(c, a, -1, -1);
    ASSERT_NE(TraverseHash(root), HashOfInputs(*root));
    a->HideInputs();
    EXPECT_EQ(TraverseHash(root), HashOfInputs(*root));
    PlayableFrameData frame;
    PlayableTraverseContext prepare;
    prepare.prepareFrame = &frame;
    prepare.visitPlaying = 1;
    TraverseGraph(prepare, nullptr, root, nullptr, nullptr, 0, nullptr, 1.0f);
    EXPECT_EQ(root->prepares, 1);
    EXPECT_EQ(a->prepares, 1);
    EXPECT_EQ(b->prepares, 1);
    EXPECT_EQ(c->prepares, 0);
    std::vector<Playable*> visited;
    PlayableTraverseContext process;
    process.callback = [](void* seen, Playable* node, Playable*, DirectorPlayer*, int32_t, void*) { static_cast<std::vector<Playable*>*>(seen)->push_back(node); };
    TraverseGraph(process, &visited, root, nullptr, nullptr, 0, nullptr, 1.0f);
    EXPECT_EQ(visited, (std::vector<Playable*>{root, a, b}));
    DestroyPlayable(root);
    NextStageRun();
}

TEST_F(PlayableGraph, ANodeNotYetLookedUpStaysOffTheWorkersAndHandleNodesComeFromTheStock)
{
    auto* node = new CountedNode;
    EXPECT_EQ(node->GetScriptCallbackIndex(), 0);
    EXPECT_FALSE(node->CanRunOnWorkerThread());
    // The process pass looks the class up: a node without script object has none.
    node->ProcessFrame(0, PlayableFrameData{}, nullptr, nullptr);
    EXPECT_EQ(node->GetScriptCallbackIndex(), -1);
    EXPECT_TRUE(node->CanRunOnWorkerThread());

    PlayableHandleNode& handle = node->GetHandleNode();
    EXPECT_EQ(handle.version, 11);
    EXPECT_EQ(handle.playable, node);
    EXPECT_EQ(&node->GetHandleNode(), &handle);
    DestroyPlayable(node);
    NextStageRun();
    // The handle node outlives its playable, no longer points at it, and older handles are stale.
    EXPECT_EQ(handle.playable, nullptr);
    EXPECT_EQ(handle.version, 12);

    std::vector<Playable*> many;
    for (int i = 0; i < 129; ++i)
    {
        many.push_back(new CountedNode);
        many.back()->GetHandleNode();
    }
    EXPECT_EQ(many[126]->GetHandleNode().version, 11);
    EXPECT_EQ(many[127]->GetHandleNode().version, 10);
    for (Playable* p : many)
        DestroyPlayable(p);
    NextStageRun();
}

TEST_F(PlayableGraph, AClassThatRanDryDoublesItsStockAtTheNextFrame)
{
    PlayableConnectionPool& pool = GetDirectorScheduler()->GetConnectionPool();
    std::vector<Playable*> nodes;
    for (int i = 0; i < 3; ++i)
        nodes.push_back(new CountedNode);
    EXPECT_EQ(pool.MadeCount(0), 3);
    EXPECT_EQ(pool.InUseCount(0), 3);
    EXPECT_TRUE(pool.Grew());
    GetDirectorScheduler()->AdvanceFrameTime(0.0, 0.0, 1.0f);
    EXPECT_EQ(pool.MadeCount(0), 6);
    EXPECT_FALSE(pool.Grew());
    // Taken from the stock now: nothing more is made.
    for (int i = 0; i < 3; ++i)
        nodes.push_back(new CountedNode);
    EXPECT_EQ(pool.MadeCount(0), 6);
    EXPECT_EQ(pool.InUseCount(0), 6);
    for (Playable* p : nodes)
        DestroyPlayable(p);
    NextStageRun();
    EXPECT_EQ(pool.InUseCount(0), 0);
}

TEST_F(PlayableGraph, AScriptClassesCallbacksAreLookedUpOnceAndOnlyTheOnesItHasPassTheCallsOn)
{
    g_ScriptCalls = ScriptCalls{};
    auto* preparing = new Playable(kPlayableKindGenericMixer, PlayableScriptClass("PreparingScript"), nullptr);
    auto* again = new Playable(kPlayableKindGenericMixer, PlayableScriptClass("PreparingScript"), nullptr);
    auto* timed = new Playable(kPlayableKindGenericMixer, PlayableScriptClass("TimedScript"), nullptr);
    auto* quiet = new Playable(kPlayableKindGenericMixer, PlayableScriptClass("QuietScript"), nullptr);
    ASSERT_NE(preparing->GetScriptObject(), nullptr);
    EXPECT_GT(preparing->GetScriptCallbackIndex(), 0);
    EXPECT_EQ(again->GetScriptCallbackIndex(), preparing->GetScriptCallbackIndex()) << "one entry per class";
    EXPECT_GT(timed->GetScriptCallbackIndex(), 0);
    EXPECT_NE(timed->GetScriptCallbackIndex(), preparing->GetScriptCallbackIndex());
    EXPECT_EQ(quiet->GetScriptCallbackIndex(), -1) << "none of the five";
    EXPECT_FALSE(preparing->CanRunOnWorkerThread());
    EXPECT_FALSE(timed->CanRunOnWorkerThread());
    EXPECT_TRUE(quiet->CanRunOnWorkerThread());

    auto* below = new CountedNode;
    auto* belowTimed = new CountedNode;
    auto* belowQuiet = new CountedNode;
    ConnectPlayables(below, preparing, -1, -1);
    ConnectPlayables(belowTimed, timed, -1, -1);
    ConnectPlayables(belowQuiet, quiet, -1, -1);

    // No "OnSetTime": the time stops at the node; with it, the callback and then the inputs.
    preparing->SetTime(3.0);
    EXPECT_EQ(below->lastTime, -1);
    timed->SetTime(2.5);
    EXPECT_EQ(g_ScriptCalls.time, 2.5f);
    EXPECT_EQ(belowTimed->lastTime, 2.5);
    quiet->SetTime(1.5);
    EXPECT_EQ(belowQuiet->lastTime, 1.5);
    EXPECT_EQ(g_ScriptCalls.time, 2.5f);

    // "OnSetPlayState" hears the state and the inputs follow; without it they keep theirs.
    preparing->SetPlayState(0);
    EXPECT_EQ(g_ScriptCalls.playState, 0);
    EXPECT_EQ(below->GetPlayState(), 0);
    timed->SetPlayState(0);
    EXPECT_EQ(timed->GetPlayState(), 0);
    EXPECT_EQ(belowTimed->GetPlayState(), 1);

    PlayableFrameData frame{};
    preparing->PrepareFrame(frame);
    timed->PrepareFrame(frame);
    EXPECT_EQ(g_ScriptCalls.prepares, 1);

    // "OnDestroy" runs when the queue frees the node, not before.
    DestroyPlayable(preparing);
    EXPECT_EQ(g_ScriptCalls.destroys, 0);
    NextStageRun();
    EXPECT_EQ(g_ScriptCalls.destroys, 1);
    for (Playable* p : {again, timed, quiet})
        DestroyPlayable(p);
    NextStageRun();
    EXPECT_EQ(g_ScriptCalls.destroys, 2);
}
