// Script playables against the engine's internal calls: the handle checks with no
// graph in the build, then a small stand-in graph for what the calls do with a
// valid handle (ports, weights, permissions, destroying and stale handles).
#include <memory>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Runtime/Scripting/Bindings/PlayableBindings.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/DirectorPlayables.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
using namespace Experimental::Director;

// A node of the stand-in graph, handed to the calls as the graph's playable.
struct StandInNode
{
    // A mask of kPlayableCannot... bits: each set bit forbids one kind of change, so 0 allows
    // everything.
    uint32_t permissions = 0;
    int32_t state = 1;
    double time = 0, duration = 0;
    // One entry per port, holding the source and its weight. A null source is an empty port, which
    // still counts as an input and keeps its weight.
    std::vector<std::pair<StandInNode*, float>> inputs;
    // The target of the latest connect that had this node as its source. Emptying the port does
    // not reset it.
    StandInNode* output = nullptr;
    PlayableHandleNode handle;
    // Set instead of freeing the node, so a test can still read the node behind a stale handle.
    bool destroyed = false;
};
// Owns the nodes until TearDown. The unique_ptr keeps each address fixed while the vector grows,
// since handles carry that address. Nodes sit in creation order, so a test's first Create is index
// 0.
std::vector<std::unique_ptr<StandInNode>> g_StandInNodes;
// The reference never names a real ::Playable, it is a StandInNode in disguise. Each service has
// to come back through here before touching a member.
StandInNode& AsNode(::Playable& p) { return reinterpret_cast<StandInNode&>(p); }
::Playable* AsPlayable(StandInNode* n) { return reinterpret_cast<::Playable*>(n); }

// Builds the table of calls the bindings use to reach the graph. The lambdas capture nothing and
// find their node through the argument. A test keeps the returned table in a local for its whole
// body, because SetPlayableGraphServices is given its address.
PlayableGraphServices StandIn()
{
    PlayableGraphServices s;
    s.permissions = [](::Playable& p) { return AsNode(p).permissions; };
    s.getPlayState = [](::Playable& p) { return AsNode(p).state; };
    s.setPlayState = [](::Playable& p, int32_t v) { AsNode(p).state = v; };
    s.getTime = [](::Playable& p) { return AsNode(p).time; };
    s.setTime = [](::Playable& p, double v) { AsNode(p).time = v; };
    s.getDuration = [](::Playable& p) { return AsNode(p).duration; };
    s.setDuration = [](::Playable& p, double v) { AsNode(p).duration = v; };
    s.inputCount = [](::Playable& p) { return int32_t(AsNode(p).inputs.size()); };
    // One output is reported even while the output pointer is null, so the count says nothing
    // about being connected.
    s.outputCount = [](::Playable&) { return int32_t(1); };
    // Indexes without a check, so the port has to be proved in range before this service is
    // called. The same holds for the two weight services and disconnectInput.
    s.input = [](::Playable& p, int32_t i) { return AsPlayable(AsNode(p).inputs[size_t(i)].first); };
    s.output = [](::Playable& p, int32_t) { return AsPlayable(AsNode(p).output); };
    s.getInputWeight = [](::Playable& p, int32_t i) { return AsNode(p).inputs[size_t(i)].second; };
    s.setInputWeight = [](::Playable& p, int32_t i, float w) { AsNode(p).inputs[size_t(i)].second = w; };
    // Port -1 appends a port at weight 1, an existing port gets a new source but keeps its weight,
    // and any other port is refused. With two ports, -1 makes port 2, 1 replaces the second
    // source, and 2 or -2 returns false.
    s.connect = [](::Playable* source, ::Playable& target, int32_t, int32_t port) {
        StandInNode* from = source ? &AsNode(*source) : nullptr;
        if (port == -1)
            AsNode(target).inputs.push_back({from, 1.0f});
        else if (port >= 0 && size_t(port) < AsNode(target).inputs.size())
            AsNode(target).inputs[size_t(port)].first = from;
        else
            return false;
        // A null source is allowed and makes an empty port, so there may be no node to link back.
        if (from)
            from->output = &AsNode(target);
        return true;
    };
    // Empties the port without erasing it: later ports keep their index and the input count stays
    // the same.
    s.disconnectInput = [](::Playable& p, int32_t i) { AsNode(p).inputs[size_t(i)].first = nullptr; };
    s.destroy = [](::Playable& p) { AsNode(p).destroyed = true; };
    // Handed out by reference because the version lives in the node. The destroy service above
    // leaves it alone, so it is the calling side that moves the version on through this reference.
    s.handleNode = [](::Playable& p) -> PlayableHandleNode& { return AsNode(p).handle; };
    // Every stand-in node is a generic mixer.
    s.isOfScriptClass = [](::Playable&, const ScriptClass* k) { return k == ScriptClassOf<Playable>() || k == ScriptClassOf<GenericMixerPlayable>(); };
    // The new node goes to the back of the list, which keeps ownership; the caller gets a plain
    // pointer.
    s.createGenericMixer = []() {
        g_StandInNodes.push_back(std::make_unique<StandInNode>());
        return AsPlayable(g_StandInNodes.back().get());
    };
    return s;
}

// The cast no script operation reaches: called the way script code would call it.
Ref<ScriptObject> CastTo(const ScriptClass* type, const Playable& handle)
{
    // Bound by its full script signature, so the handle travels as its two parts, pointer and
    // version, not as a Playable.
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, intptr_t, int32_t)> ic{
        "OrvanEngine.Experimental.Director.Playables::CastToInternal(System.Type,System.IntPtr,System.Int32)"};
    return ic(GetTypeObject(type), handle.m_Ptr, handle.m_Version);
}

// Gives each test the script world and the playable bindings but no graph. A test that needs one
// installs StandIn() itself, and TearDown takes it out again whether or not it did.
struct DirectorPlayables : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterPlayableBindings();
    }
    void TearDown() override
    {
        // The graph is detached before its nodes are freed, so no call made during the rest of the
        // teardown can reach a freed node.
        SetPlayableGraphServices(nullptr);
        g_StandInNodes.clear();
        ScriptWorld::TearDown();
    }
};
} // namespace

TEST_F(DirectorPlayables, HandlesAreCheckedBeforeAnyWorkAndNothingIsMadeWithoutAGraph)
{
    // A default handle is not the null handle: it raises InvalidOperationException, while pointer
    // 0 with version 10 raises NullReferenceException further down.
    const Playable unset;
    EXPECT_FALSE(unset.IsValid());
    const std::string invalid = "This playable is invalid. To create a valid playable, please use the Create method for your playable type";
    EXPECT_EQ(RaisedMessage<InvalidOperationException>([&] { unset.GetPlayState(); }), invalid);
    EXPECT_EQ(RaisedMessage<InvalidOperationException>([&] { unset.SetTime(1.0); }), invalid);
    EXPECT_EQ(RaisedMessage<InvalidOperationException>([&] { unset.GetInputWeight(0); }), invalid);
    EXPECT_EQ(RaisedMessage<InvalidOperationException>([&] { unset.Destroy(); }), invalid);

    // No graph: the mixer is the null handle, which every call refuses as null.
    const GenericMixerPlayable mixer = GenericMixerPlayable::Create();
    EXPECT_EQ(mixer.handle.m_Ptr, 0);
    EXPECT_EQ(mixer.handle.m_Version, 10);
    EXPECT_FALSE(mixer.handle.IsValid());
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { mixer.handle.GetDuration(); }),
              "This playable is null. Call IsValid() on playables to verify that they are valid before calling methods on them.");
    // Here the bad handle is an argument and not the object called on, so the exception type
    // changes to ArgumentException.
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { Playable::Connect(unset, mixer); }),
              "The playable passed as an argument is invalid. To create a valid playable, please use the appropriate Create method");
}

TEST_F(DirectorPlayables, AValidHandleReachesItsPlayableUntilADestroyMovesTheVersionOn)
{
    // From here on Create makes real nodes: mixer is g_StandInNodes[0] and source is
    // g_StandInNodes[1]. The index uses below depend on this order.
    const PlayableGraphServices graph = StandIn();
    SetPlayableGraphServices(&graph);
    const Playable mixer = GenericMixerPlayable::Create();
    const Playable source = GenericMixerPlayable::Create();
    ASSERT_TRUE(mixer.IsValid() && source.IsValid());
    // A fresh node starts at the same version the null handle carries, so the pointer is what
    // tells the two apart.
    EXPECT_EQ(mixer.m_Version, 10);

    mixer.SetDuration(2.5);
    mixer.SetPlayState(PlayState::Paused);
    EXPECT_EQ(mixer.GetDuration(), 2.5);
    EXPECT_EQ(mixer.GetPlayState(), PlayState::Paused);
    EXPECT_TRUE(Playable::Connect(source, mixer));
    EXPECT_TRUE(Playable::Connect(Playable{0, 10}, mixer));   // a null source takes an empty port
    ASSERT_EQ(mixer.GetInputCount(), 2);
    EXPECT_EQ(mixer.GetInput(0).m_Ptr, source.m_Ptr);
    EXPECT_EQ(source.GetOutput(0).m_Ptr, mixer.m_Ptr);
    // An empty port and one past the end answer the null handle.
    for (int32_t port : {1, 2, -1})
    {
        const Playable none = mixer.GetInput(port);
        EXPECT_EQ(none.m_Ptr, 0) << port;
        EXPECT_EQ(none.m_Version, 10) << port;
    }
    // The negative weight is not stored, so the read gives back 0.25. Reading port 7, past the two
    // that exist, answers 0 and does not raise.
    mixer.SetInputWeight(0, 0.25f);
    mixer.SetInputWeight(0, -1.0f);
    EXPECT_FLOAT_EQ(mixer.GetInputWeight(0), 0.25f);
    EXPECT_FLOAT_EQ(mixer.GetInputWeight(7), 0.0f);

    // Refusals are logged and leave the graph as it was.
    g_StandInNodes[0]->permissions = kPlayableCannotChangeInputs | kPlayableCannotSetWeights | kPlayableCannotBeDestroyed;
    {
        // Connect and Disconnect both count as changing inputs, hence the same message twice,
        // followed by one for the weight and one for the destroy.
        LogCapture log;
        EXPECT_FALSE(Playable::Connect(source, mixer));
        Playable::Disconnect(mixer, 0);
        mixer.SetInputWeight(0, 0.5f);
        mixer.Destroy();
        EXPECT_TRUE(log.ExpectMessages({"Cannot change inputs on playables where canChangeInputs is false.",
                                        "Cannot change inputs on playables where canChangeInputs is false.",
                                        "Cannot change weights on playables where canSetWeights is false.",
                                        "Cannot destroy playables where canDestroy is false."}));
    }
    EXPECT_EQ(mixer.GetInputCount(), 2);
    EXPECT_EQ(mixer.GetInput(0).m_Ptr, source.m_Ptr);
    EXPECT_FLOAT_EQ(mixer.GetInputWeight(0), 0.25f);
    // The refused destroy must not move the version either, or this handle would have gone stale.
    EXPECT_TRUE(mixer.IsValid());

    // A destroy makes every earlier handle stale; the node hands out the new version.
    source.Destroy();
    // The node was flagged but not freed, so its version can still be compared with the one in the
    // old handle.
    EXPECT_TRUE(g_StandInNodes[1]->destroyed);
    EXPECT_FALSE(source.IsValid());
    EXPECT_EQ(RaisedMessage<InvalidOperationException>([&] { source.GetTime(); }), "This playable is invalid. It may have been deleted.");
    // Lifts the refusals on the mixer, leaving the stale source as the one reason for Connect to
    // raise.
    g_StandInNodes[0]->permissions = 0;
    EXPECT_EQ(RaisedMessage<InvalidOperationException>([&] { Playable::Connect(source, mixer); }),
              "The playable passed as an argument is invalid. It may have been deleted.");
    // The destroy did not unlink the node from port 0. GetInput builds a new handle from the
    // node's version, now 11, while source still holds 10.
    const Playable again = mixer.GetInput(0);
    EXPECT_EQ(again.m_Ptr, source.m_Ptr);
    EXPECT_EQ(again.m_Version, source.m_Version + 1);
}
TEST_F(DirectorPlayables, ACastAnswersAValueHoldingTheHandleAndNullForAStaleOne)
{
    const PlayableGraphServices graph = StandIn();
    SetPlayableGraphServices(&graph);
    const Playable mixer = GenericMixerPlayable::Create();
    ASSERT_TRUE(mixer.IsValid());

    for (const ScriptClass* type : {ScriptClassOf<GenericMixerPlayable>(), ScriptClassOf<Playable>()})
    {
        const Ref<ScriptObject> cast = CastTo(type, mixer);
        ASSERT_TRUE(cast.Get()) << type->name;
        EXPECT_EQ(cast->GetScriptClass(), type);
        // The only count is the caller's: the value goes when the caller lets it go.
        EXPECT_EQ(cast->GetRefCount(), 1) << type->name;
        const auto* held = static_cast<const Playable*>(Unbox(cast.Get()));
        ASSERT_TRUE(held);
        EXPECT_EQ(held->m_Ptr, mixer.m_Ptr);
        EXPECT_EQ(held->m_Version, mixer.m_Version);
        EXPECT_TRUE(held->IsValid());
    }
    EXPECT_EQ(RaisedMessage<InvalidCastException>([&] { CastTo(ScriptClassOf<PlayState>(), mixer); }),
              "Invalid cast between unrelated Playable types");
    // A null handle raises, unlike a stale one, which answers a null reference below.
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { CastTo(ScriptClassOf<Playable>(), Playable{0, 10}); }), "(null)");

    mixer.Destroy();
    EXPECT_TRUE(CastTo(ScriptClassOf<GenericMixerPlayable>(), mixer).IsNullReference());
    // The node's current version still casts.
    const Playable current{mixer.m_Ptr, mixer.m_Version + 1};
    // The node is still flagged as destroyed here; the matching version, 11, is enough for the
    // cast to succeed.
    const Ref<ScriptObject> again = CastTo(ScriptClassOf<GenericMixerPlayable>(), current);
    ASSERT_TRUE(again.Get());
    EXPECT_EQ(static_cast<const Playable*>(Unbox(again.Get()))->m_Version, current.m_Version);
}
} // namespace OrvanEngine::scripttest

namespace OrvanEngine::scripttest
{
TEST_F(DirectorPlayables, EqualsComparesNodeAndVersionNotTheirHash)
{
    // Made-up pointers with no graph installed: comparing and hashing may use the numbers but must
    // not follow them.
    const Playable a{0x10, 3};
    // 0x10 ^ 3 == 0x13 ^ 0: the same hash, another node and version.
    const Playable b{0x13, 0};
    ASSERT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_FALSE(a.Equals(BoxValue(b).Get()));
    EXPECT_TRUE(a.Equals(BoxValue(Playable{0x10, 3}).Get()));
    EXPECT_FALSE(a.Equals(BoxValue(Playable{0x10, 4}).Get()));
    EXPECT_FALSE(a.Equals(nullptr));
    // A boxed value of another type compares unequal and does not raise.
    EXPECT_FALSE(a.Equals(BoxValue(PlayState::Playing).Get()));
}
} // namespace OrvanEngine::scripttest

namespace OrvanEngine::scripttest
{
TEST_F(DirectorPlayables, SetInputsLeavesPortsPastTheSourcesEmptyAtWeightZero)
{
    const PlayableGraphServices graph = StandIn();
    SetPlayableGraphServices(&graph);
    // The mixer is node 0 and the sources are nodes 1 to 3. AnimationPlayable wraps the handle, so
    // weights are read through its handle member.
    const AnimationPlayable mixer{GenericMixerPlayable::Create()};
    Playable sources[3] = {GenericMixerPlayable::Create(), GenericMixerPlayable::Create(), GenericMixerPlayable::Create()};
    // AddInput answers the port it took. The loop is by reference so that the pointer difference
    // gives the position in the array: 0, 1, 2.
    for (const Playable& s : sources)
        EXPECT_EQ(mixer.AddInput(s), &s - sources);
    ASSERT_EQ(mixer.GetInputCount(), 3);

    // One source for three ports: port 0 changes from sources[0] to sources[2], and ports 1 and 2
    // lose theirs but are not removed.
    Ref<Array<Playable>> one = New<Array<Playable>>(1);
    (*one)[0] = sources[2];
    EXPECT_TRUE(mixer.SetInputs(one));
    ASSERT_EQ(mixer.GetInputCount(), 3);
    EXPECT_EQ(mixer.GetInput(0).m_Ptr, sources[2].m_Ptr);
    EXPECT_FLOAT_EQ(mixer.handle.GetInputWeight(0), 1.0f);
    for (int32_t port : {1, 2})
    {
        EXPECT_EQ(mixer.GetInput(port).m_Ptr, 0) << port;
        EXPECT_FLOAT_EQ(mixer.handle.GetInputWeight(port), 0.0f) << port;
    }
    // More sources than ports: the extra one is appended at weight 1.
    Ref<Array<Playable>> four = New<Array<Playable>>(4);
    for (int32_t i = 0; i < 3; ++i)
        (*four)[i] = sources[i];
    (*four)[3] = GenericMixerPlayable::Create();
    // Ports 0 to 2 are reused and the fourth source becomes port 3.
    EXPECT_TRUE(mixer.SetInputs(four));
    EXPECT_EQ(mixer.GetInputCount(), 4);
    EXPECT_FLOAT_EQ(mixer.handle.GetInputWeight(3), 1.0f);

    // Four ports make 0 to 3 valid. Writing weight 4 raises, while reading it answers 0.
    EXPECT_EQ(RaisedMessage<IndexOutOfRangeException>([&] { mixer.handle.SetInputWeight(4, 0.5f); }),
              "Index 4 is greater than the number of items in the list (4)");
    EXPECT_FLOAT_EQ(mixer.handle.GetInputWeight(4), 0.0f);
    EXPECT_FALSE(RaisedMessage<IndexOutOfRangeException>([&] { mixer.handle.CheckInputBounds(-2, true); }).empty());
    // With the flag set -1 is accepted, though -2 is not. A raise here would fail the test, so the
    // bare call is the check.
    mixer.handle.CheckInputBounds(-1, true);
    EXPECT_TRUE(mixer.RemoveAllInputs());
    EXPECT_EQ(mixer.GetInput(3).m_Ptr, 0);
    const AnimationPlayable bare{GenericMixerPlayable::Create()};
    // With no ports there is nothing to empty, and that still counts as success.
    EXPECT_TRUE(bare.RemoveAllInputs());
}

TEST_F(DirectorPlayables, ACustomPlayableMadeByScriptCodeRaisesAndOneMadeWithAHandleDoesNot)
{
    // Runs before any graph is installed: the plain constructor raises without needing one.
    EXPECT_EQ(RaisedMessage<InvalidOperationException>([] { New<CustomAnimationPlayable>(); }),
              "CustomAnimationPlayable must be instantiated using the Playable.Create method. Derive from CustomAnimationPlayable and use "
              "CustomAnimationPlayable.Create instead.");
    const PlayableGraphServices graph = StandIn();
    SetPlayableGraphServices(&graph);
    const Playable h = GenericMixerPlayable::Create();
    const Ref<CustomAnimationPlayable> made = CustomAnimationPlayable::CreateWithHandle<CustomAnimationPlayable>(h);
    ASSERT_TRUE(made.Get());
    EXPECT_EQ(made->GetHandle().m_Ptr, h.m_Ptr);
    EXPECT_EQ(made->GetOutputCount(), 1);
}
} // namespace OrvanEngine::scripttest

namespace OrvanEngine::scripttest
{
// Values are written through the static form and read back through the member form as well, so
// both must reach the same node.
TEST_F(DirectorPlayables, TheStaticFormsAnswerForTheHandleTheyAreGiven)
{
    const PlayableGraphServices graph = StandIn();
    SetPlayableGraphServices(&graph);
    const Playable mixer = GenericMixerPlayable::Create();
    // Connected in this order, a takes port 0 and b takes port 1, as the index checks below
    // expect.
    const Playable a = GenericMixerPlayable::Create(), b = GenericMixerPlayable::Create();
    EXPECT_TRUE(Experimental::Director::Playables::Connect(a, mixer));
    EXPECT_TRUE(Experimental::Director::Playables::Connect(b, mixer));
    using P = Experimental::Director::Playables;
    EXPECT_TRUE(P::IsValid(mixer));
    EXPECT_FALSE(P::IsValid(Playable{}));
    EXPECT_EQ(P::GetInputCount(mixer), 2);
    EXPECT_EQ(P::GetOutputCount(a), mixer.GetOutputCount());
    EXPECT_EQ(P::GetInput(mixer, 1).m_Ptr, b.m_Ptr);
    EXPECT_EQ(P::GetOutput(a, 0).m_Ptr, mixer.m_Ptr);
    P::SetTime(mixer, 0.25);
    EXPECT_DOUBLE_EQ(P::GetTime(mixer), mixer.GetTime());
    P::SetDuration(mixer, 2.0);
    EXPECT_DOUBLE_EQ(P::GetDuration(mixer), mixer.GetDuration());
    P::SetPlayState(mixer, PlayState::Paused);
    EXPECT_EQ(P::GetPlayState(mixer), mixer.GetPlayState());
    P::SetInputWeight(mixer, 1, 0.25f);
    EXPECT_FLOAT_EQ(P::GetInputWeight(mixer, 1), 0.25f);
    EXPECT_FLOAT_EQ(mixer.GetInputWeight(1), 0.25f);
    // Two ports are connected, so index 2 is the first one past the end.
    EXPECT_EQ(RaisedMessage<IndexOutOfRangeException>([&] { P::SetInputWeight(mixer, 2, 1.0f); }),
              "Index 2 is greater than the number of items in the list (2)");
    EXPECT_TRUE(P::CheckInputBounds(mixer, 1));
    // Without the flag that lets -1 through, it is out of bounds like any other negative index.
    EXPECT_FALSE(RaisedMessage<IndexOutOfRangeException>([&] { P::CheckInputBounds(mixer, -1); }).empty());
    EXPECT_TRUE(P::Equals(mixer, BoxValue(mixer).Get()));
    EXPECT_FALSE(P::Equals(mixer, BoxValue(a).Get()));
    EXPECT_FALSE(P::Equals(mixer, nullptr));
    // The port is emptied, not removed, so GetInput answers the null handle, which is not valid.
    P::Disconnect(mixer, 0);
    EXPECT_FALSE(P::GetInput(mixer, 0).IsValid());
    // Kept for last, since the checks above still need a as a live handle.
    P::Destroy(a);
    EXPECT_FALSE(P::IsValid(a));
}
} // namespace OrvanEngine::scripttest
