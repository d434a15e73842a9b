// Remote calls into script methods marked RPC, and a script's state as a view's
// observed component, through the engine's dispatch (the script half of legacy networking).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Network/NetworkClasses.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Scripting/Bindings/NetworkBindings.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviour.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Network.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
// The engine creates the script objects, so they have no link to the fixture and report here
// instead. The list is cleared in SetUp and again for each table case.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Takes a position: an int's 32 bits are too short for it.
class RpcTakesVector : public MonoBehaviour
{
public:
    // Three floats need 96 bits. An entry starting with "vector" would mean that the call ran in
    // spite of the mismatch.
    void Hit(Vector3 at) { Calls().push_back("vector " + at.ToString()); }
};
class RpcTakesInt : public MonoBehaviour
{
public:
    // The trailing message information is filled in by the dispatch and is not read from the
    // arguments, so a call that carries one int matches this signature.
    void Hit(int32_t value, NetworkMessageInfo info)
    {
        Calls().push_back("int " + std::to_string(value) + " at " + std::to_string(info.get_timestamp()) + " from " + std::to_string(info.get_sender().index));
    }
};
class RpcUnmarked : public MonoBehaviour
{
public:
    void Hit(int32_t value) { Calls().push_back("unmarked " + std::to_string(value)); }
};
class RpcTakesTexts : public MonoBehaviour
{
public:
    void Hit(Ref<Array<Ref<String>>>) { Calls().push_back("texts"); }
};
class RpcTakesArrays : public MonoBehaviour
{
public:
    void Hit(Ref<Array<int32_t>> ints, Ref<Array<bool>> flags, Ref<Array<Vector3>> points, Ref<Array<NetworkViewID>> ids)
    {
        std::string text = "ints";
        for (int32_t i = 0; i < ints->Length(); ++i)
            text += " " + std::to_string((*ints)[i]);
        text += " flags";
        // Reads the byte behind each bool instead of the bool itself. Printing a bool would hide a
        // stored 7, and the test has to see that it arrived as 1.
        for (int32_t i = 0; i < flags->Length(); ++i)
            text += " " + std::to_string(int(*reinterpret_cast<const uint8_t*>(&(*flags)[i])));
        text += " points";
        for (int32_t i = 0; i < points->Length(); ++i)
            text += " " + (*points)[i].ToString();
        text += " ids";
        for (int32_t i = 0; i < ids->Length(); ++i)
            text += " " + (*ids)[i].ToString();
        Calls().push_back(text);
    }
};
class RpcState : public MonoBehaviour
{
public:
    int32_t health = 0;
    Ref<BitStream> kept;
    // The same method writes and reads: Serialize copies health into the stream while packing and
    // out of it while unpacking. The stream is kept past the call so that a test can try it
    // afterwards.
    void OnSerializeNetworkView(Ref<BitStream> stream, NetworkMessageInfo)
    {
        stream->Serialize(health);
        kept = stream;
    }
};

// Destroys `victim` at once while it packs (or, with `onRead`, reads) its state.
class StateDestroyer : public MonoBehaviour
{
public:
    int32_t health = 0;
    bool onRead = false;
    Ref<GameObject> victim;
    void OnSerializeNetworkView(Ref<BitStream> stream, NetworkMessageInfo)
    {
        // The state goes into the stream before anything is destroyed, so a test can tell whether
        // a state packed by a view that is now gone still gets sent.
        stream->Serialize(health);
        // Fires in one direction only: with onRead false it waits for a packing call, with onRead
        // true for a reading one.
        if (victim && stream->get_isReading() == onRead)
        {
            // The victim may be this script's own object, so the reference moves to a local and
            // the member is cleared while the script is still whole. Clearing it also keeps a
            // later call from destroying a second time.
            Ref<GameObject> go = victim;
            victim = nullptr;
            Object::DestroyImmediate(go);
        }
    }
};
// Destroys its own object, then raises: the dispatch must not try the next script.
class RpcDestroysItsObject : public MonoBehaviour
{
public:
    void Hit(int32_t value)
    {
        // Recorded first, because after the next line the component's object is gone and nothing
        // of it may be used.
        Calls().push_back("destroyer " + std::to_string(value));
        Object::DestroyImmediate(get_gameObject());
        RaiseArgumentException("gone");
    }
};

// Registers script classes that the engine's dispatch finds by method name, and builds game
// objects that carry them. The tests then call the RPC invoker or the views directly, or run whole
// network managers.
struct ScriptRemoteCalls : ScriptWorld
{
    void SetUp() override
    {
        // Stands outside the flag and ahead of the base SetUp, while the bindings and the script
        // image follow it and are registered once per process.
        AddNetworkModuleClasses();
        ScriptWorld::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterNetworkBindings();
            ScriptImageBuilder img = RegisterScriptImage("NetTest.dll");
            img.Class<RpcTakesVector>("NetTest", "RpcTakesVector").Base<MonoBehaviour>().Method("Hit", &RpcTakesVector::Hit, {Attr<RPC>()});
            img.Class<RpcTakesInt>("NetTest", "RpcTakesInt").Base<MonoBehaviour>().Method("Hit", &RpcTakesInt::Hit, {Attr<RPC>()});
            // The only Hit registered without the RPC attribute, which is what the case about an
            // unmarked method relies on.
            img.Class<RpcUnmarked>("NetTest", "RpcUnmarked").Base<MonoBehaviour>().Method("Hit", &RpcUnmarked::Hit);
            img.Class<RpcTakesTexts>("NetTest", "RpcTakesTexts").Base<MonoBehaviour>().Method("Hit", &RpcTakesTexts::Hit, {Attr<RPC>()});
            img.Class<RpcTakesArrays>("NetTest", "RpcTakesArrays").Base<MonoBehaviour>().Method("Hit", &RpcTakesArrays::Hit, {Attr<RPC>()});
            img.Class<RpcState>("NetTest", "RpcState")
                .Base<MonoBehaviour>()
                .Field("health", &RpcState::health)
                .Method("OnSerializeNetworkView", &RpcState::OnSerializeNetworkView);
            img.Class<StateDestroyer>("NetTest", "StateDestroyer")
                .Base<MonoBehaviour>()
                .Field("health", &StateDestroyer::health)
                .Method("OnSerializeNetworkView", &StateDestroyer::OnSerializeNetworkView);
            img.Class<RpcDestroysItsObject>("NetTest", "RpcDestroysItsObject").Base<MonoBehaviour>().Method("Hit", &RpcDestroysItsObject::Hit, {Attr<RPC>()});
        }
        Calls().clear();
    }
    // A game object "Target" with a network view and script components of these classes.
    ::NetworkView& Target(std::initializer_list<const ScriptClass*> scripts, std::vector<::MonoBehaviour*>* added = nullptr)
    {
        // The list of component names ends at the null pointer.
        const char* const components[] = {"Transform", "NetworkView", nullptr};
        ::GameObject* go = CreateGameObjectWithComponents("Target", components);
        // Scripts are attached in list order, and the dispatch tries them in that order, so the
        // order of the list is part of a test case.
        for (const ScriptClass* k : scripts)
        {
            auto* b = static_cast<::MonoBehaviour*>(AddComponent(*go, ClassID(MonoBehaviour), const_cast<ScriptClass*>(k)));
            EXPECT_NE(b, nullptr);
            // The pointers handed out are borrowed and end with the game object.
            if (added)
                added->push_back(b);
        }
        return *go->QueryComponent<::NetworkView>();
    }
};
} // namespace

TEST_F(ScriptRemoteCalls, ACallRunsOnTheFirstScriptWhoseParametersMatch)
{
    struct Case
    {
        const char* why;
        std::vector<const ScriptClass*> scripts;
        std::vector<std::string> calls;
        std::string error;   // the start of the one error logged, "" for none
    };
    // The call carries a single int, 7. In the first case the vector script fails on it, and the
    // int script can only see 7 because reading starts over from the first bit.
    const Case cases[] = {
        {"the first script's parameters do not fit: the second reads the arguments again from their start",
         {ScriptClassOf<RpcTakesVector>(), ScriptClassOf<RpcTakesInt>()},
         {"int 7 at 2.500000 from 3"},
         "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. 'Hit' of 'RpcTakesVector'."},
        {"only the first of two matching scripts runs", {ScriptClassOf<RpcTakesInt>(), ScriptClassOf<RpcTakesInt>()}, {"int 7 at 2.500000 from 3"}, ""},
        {"a method without the RPC attribute stops the call, even with a proper one after it",
         {ScriptClassOf<RpcUnmarked>(), ScriptClassOf<RpcTakesInt>()},
         {},
         "RPC call failed because the function 'Hit' in 'RpcUnmarked' does not have the RPC attribute."},
        {"an array of strings is no parameter a call carries", {ScriptClassOf<RpcTakesTexts>()}, {},
         "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. 'Hit' of 'RpcTakesTexts'."},
        {"no script has the method", {ScriptClassOf<RpcState>()}, {}, "RPC call failed because the function 'Hit' does not exist in any script attached to'Target'"},
    };
    for (const Case& c : cases)
    {
        Calls().clear();
        LogCapture log;
        ::NetworkView& view = Target({});
        // The classes come as a vector, which Target's initializer list parameter can't take, so
        // they are attached here one by one.
        for (const ScriptClass* k : c.scripts)
            AddComponent(view.GetGameObject(), ClassID(MonoBehaviour), const_cast<ScriptClass*>(k));
        netkit::BitStream args;
        args.WriteInt32(7);
        ::NetworkMessageInfo info;
        // These two values come back in the recorded text: std::to_string prints 2.5 with six
        // decimals, hence "int 7 at 2.500000 from 3".
        info.timestamp = 2.5;
        info.sender = 3;
        // The message information takes no bits: the int is all the call carries.
        ASSERT_NE(NetworkManager::GetRPCInvoker(), nullptr);
        NetworkManager::GetRPCInvoker()(view.GetGameObject(), "Hit", args, info, view);
        EXPECT_EQ(Calls(), c.calls) << c.why;
        std::vector<std::string> errors;
        // Only records that mention RPC count, so unrelated log lines can't upset the comparison.
        for (const CapturedLogRecord& r : log.Records())
            if (r.message.find("RPC") != std::string::npos)
                errors.push_back(r.message);
        if (c.error.empty())
            EXPECT_TRUE(errors.empty()) << c.why << ": " << (errors.empty() ? "" : errors[0]);
        else
        {
            ASSERT_EQ(errors.size(), 1u) << c.why;
            // rfind from position 0 matches only at the start, so the logged message may go on
            // after the expected text.
            EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << c.why << ": " << errors[0];
        }
        // The next case builds another object of the same name, so this one goes first.
        DestroyGameObjectHierarchy(view.GetGameObject());
    }
}

// Arrays travel as an element count and the elements' bytes; the count is bounded by
// what the call holds, and a bool arrives as 0 or 1 whatever byte was sent.
TEST_F(ScriptRemoteCalls, ArrayArgumentsTravelAsACountAndTheirElementsBytes)
{
    // The values are chosen to show a lost sign or a cut width: -2 needs its sign and 300000 does
    // not fit 16 bits.
    Ref<Array<int32_t>> ints = New<Array<int32_t>>(3);
    (*ints)[0] = 1;
    (*ints)[1] = -2;
    (*ints)[2] = 300000;
    Ref<Array<bool>> flags = New<Array<bool>>(2);
    (*flags)[0] = true;
    Ref<Array<Vector3>> points = New<Array<Vector3>>(1);
    (*points)[0] = Vector3(1, 2, 3);
    Ref<Array<NetworkViewID>> ids = New<Array<NetworkViewID>>(1);
    (*ids)[0] = NetworkViewID{0, 5, 0};
    // All four arrays go into one stream in the order of Hit's parameters. Nothing in it names the
    // arguments, so the order alone decides which is which.
    netkit::BitStream sent;
    for (ScriptObject* a : std::initializer_list<ScriptObject*>{ints.Get(), flags.Get(), points.Get(), ids.Get()})
        ASSERT_TRUE(netviewbinding::EncodeArgument(a, sent));
    Ref<Array<Ref<String>>> texts = New<Array<Ref<String>>>(1);
    netkit::BitStream refused;
    EXPECT_FALSE(netviewbinding::EncodeArgument(texts.Get(), refused)) << "strings are not carried in arrays";

    // By hand: a count, then raw bytes.
    auto raw = [](std::initializer_list<std::pair<int32_t, std::vector<uint8_t>>> arrays) {
        netkit::BitStream s;
        // Built with false, the packer writes. It stores the count and bytes exactly as given,
        // even when they contradict each other, which an encoded script array could not do.
        StatePacker out(s, false);
        for (auto [count, bytes] : arrays)
        {
            out.SerializeInt(count);
            out.SerializeData(bytes.data(), bytes.size());
        }
        return s;
    };
    // Twelve zero bytes are three floats, the vector (0.0, 0.0, 0.0).
    const std::vector<uint8_t> point(12, 0);
    struct Case
    {
        const char* why;
        netkit::BitStream args;
        std::string call;   // "" for none, with the parameters error
    };
    // The first three cases decode, the others must not run the method. A count of 1000000000 ints
    // would need 4000000000 bytes and only 4 follow; two points need 24 bytes and only 12 follow.
    // The bytes 7 and 0 arrive as the flags 1 and 0.
    const Case cases[] = {
        {"what a script sent", sent, "ints 1 -2 300000 flags 1 0 points (1.0, 2.0, 3.0) ids AllocatedID: 5"},
        {"empty arrays", raw({{0, {}}, {0, {}}, {0, {}}, {0, {}}}), "ints flags points ids"},
        {"a bool byte of 7", raw({{0, {}}, {2, {7, 0}}, {1, point}, {0, {}}}), "ints flags 1 0 points (0.0, 0.0, 0.0) ids"},
        {"a count past the bytes that follow", raw({{1000000000, {1, 2, 3, 4}}}), ""},
        {"a negative count", raw({{-1, {}}}), ""},
        {"a short last array", raw({{0, {}}, {0, {}}, {2, point}}), ""},
    };
    for (const Case& c : cases)
    {
        Calls().clear();
        LogCapture log;
        ::NetworkView& view = Target({ScriptClassOf<RpcTakesArrays>()});
        // Reading moves a stream's position, so each call works on its own copy, set back to the
        // first bit.
        netkit::BitStream args = c.args;
        args.SetReadOffset(0);
        NetworkManager::GetRPCInvoker()(view.GetGameObject(), "Hit", args, ::NetworkMessageInfo(), view);
        EXPECT_EQ(Calls(), c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call}) << c.why;
        // Each comparison adds 0 or 1. A refused call must log the parameters error exactly once,
        // and a call that ran must not log it.
        size_t mismatches = 0;
        for (const CapturedLogRecord& r : log.Records())
            mismatches += r.message.rfind("Failed to invoke arriving RPC method because the parameters didn't match", 0) == 0;
        EXPECT_EQ(mismatches, c.call.empty() ? 1u : 0u) << c.why;
        DestroyGameObjectHierarchy(view.GetGameObject());
    }
}

TEST_F(ScriptRemoteCalls, AScriptSerializesItsStateOnlyWhileItsCallRuns)
{
    std::vector<::MonoBehaviour*> sent, received;
    ::NetworkView& from = Target({ScriptClassOf<RpcState>()}, &sent);
    ::NetworkView& to = Target({ScriptClassOf<RpcState>()}, &received);
    // Goes from the engine component to the script object behind it. The cast gives null for
    // another class, which the assertion below catches before the pointers are used.
    auto* fromState = dynamic_cast<RpcState*>(GetBehaviourInstance(*sent[0]));
    auto* toState = dynamic_cast<RpcState*>(GetBehaviourInstance(*received[0]));
    ASSERT_TRUE(fromState && toState);
    // A view packs what it observes, so pointing it at the script is what makes Pack and Unpack
    // call OnSerializeNetworkView.
    from.SetObserved(sent[0]);
    to.SetObserved(received[0]);
    fromState->health = 17;
    netkit::BitStream wire;
    StateBytes state;
    // No earlier state is passed, so there is nothing to compare with and the state is written.
    // Its bytes are also kept in `state` for the comparison at the end.
    EXPECT_TRUE(from.Pack(wire, &state, nullptr, 0, ::NetworkView::kInitialState));
    // The header: the time-stamp marker and its time, the message number, the view ID.
    uint8_t marker = 0, message = 0;
    uint64_t time = 0;
    // These reads do more than check: they move the stream past the header, and with the view ID
    // read below, Unpack starts right at the state.
    ASSERT_TRUE(wire.ReadUInt8(marker) && wire.ReadUInt64(time) && wire.ReadUInt8(message));
    EXPECT_EQ(marker, netkit::ID_TIMESTAMP);
    EXPECT_EQ(message, ::NetworkView::kInitialState);
    ::NetworkViewID id;
    ASSERT_TRUE(id.Read(wire));
    ::NetworkMessageInfo info;
    to.Unpack(wire, info, ::NetworkView::kInitialState);
    EXPECT_EQ(toState->health, 17);
    // A script that kept its stream cannot reach the packer afterwards.
    ASSERT_TRUE(fromState->kept);
    // The script object of the stream is still alive, but its link to the packer ended with the
    // call, so using it raises instead of reaching a packer that is gone.
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { fromState->kept->get_isReading(); }), "CHECK_PTR");
    // An unchanged state is no update.
    netkit::BitStream again;
    StateBytes next;
    // Health is still 17, so the new bytes equal the ones passed in and Pack answers false.
    EXPECT_FALSE(from.Pack(again, &next, state.data(), state.size(), ::NetworkView::kStateUpdate));
    DestroyGameObjectHierarchy(from.GetGameObject());
    DestroyGameObjectHierarchy(to.GetGameObject());
}
} // namespace OrvanEngine::scripttest

namespace OrvanEngine::scripttest
{
namespace
{
// A server and a joined client over loopback, each with a scene of its own.
struct TwoPeers
{
    std::vector<std::unique_ptr<NetworkManager>> managers;
    // IDs are kept instead of pointers because scripts destroy some of these objects during the
    // test; looking up a destroyed one just finds nothing.
    std::vector<InstanceID> objects;
    // The managers' clock is simulated: Pump moves it 10 ahead each frame, however long the frame
    // really takes.
    double now = 1000.0;

    NetworkManager& Add()
    {
        // Held by pointer so that the reference returned for the first manager stays good when the
        // vector grows for the second.
        managers.push_back(std::make_unique<NetworkManager>());
        managers.back()->SetDebugLevel(2);
        return *managers.back();
    }
    template <class Done>
    bool Pump(Done done, int frames = 2000)
    {
        // The condition is tested before each frame, so one that already holds pumps nothing, and
        // once more on return, so the last frame counts too. It is called many times and should
        // have no side effects.
        for (int i = 0; i < frames && !done(); ++i)
        {
            now += 10.0;
            for (auto& m : managers)
                m->NetworkUpdate(now);
            // Gives other threads a turn, since simulated time alone doesn't let them run.
            std::this_thread::yield();
        }
        return done();
    }
    // A game object whose view (scene ID `id`) observes its transform, or a script of `script` when given.
    ::NetworkView& View(NetworkManager& m, const char* name, uint32_t id, const ScriptClass* script = nullptr)
    {
        const char* const components[] = {"Transform", "NetworkView", nullptr};
        ::GameObject* go = CreateGameObjectWithComponents(name, components);
        objects.push_back(go->GetInstanceID());
        auto* view = go->QueryComponent<::NetworkView>();
        // Both peers live in one process, so each view must be told which manager it belongs to.
        // The views on the two sides pair up through equal scene IDs, not through their names.
        view->SetManager(&m);
        if (script)
            view->SetObserved(static_cast<::Orvan::Component*>(AddComponent(*go, ClassID(MonoBehaviour), const_cast<ScriptClass*>(script))));
        else
            view->SetObserved(go->QueryComponent<::Transform>());
        view->SetStateSynchronization(::NetworkView::kReliableDeltaCompressed);
        view->SetViewID(::NetworkViewID::Scene(id));
        return *view;
    }
    ~TwoPeers()
    {
        // The objects go before the managers because their views were given pointers to them.
        for (InstanceID id : objects)
            if (auto* go = dynamic_cast<::GameObject*>(FindObjectByInstanceID(id)))
                DestroyGameObjectHierarchy(*go);
        managers.clear();
    }
};

// Reaches the script through the view's observed component without checks, so the view must still
// exist and observe a StateDestroyer.
StateDestroyer& DestroyerOf(::NetworkView& view)
{
    return *dynamic_cast<StateDestroyer*>(GetBehaviourInstance(static_cast<::MonoBehaviour&>(*view.GetObserved())));
}
} // namespace

// The sync pass calls into script code for each script-observed view; what that code destroys
// at once is neither used nor sent afterwards.
TEST_F(ScriptRemoteCalls, AViewDestroyedByAScriptDuringTheSyncPassIsNotSynced)
{
    enum Destroys { kTheOtherViewWhilePacking, ItsOwnViewWhilePacking, ItsOwnViewWhileReading };
    struct Case
    {
        const char* why;
        Destroys what;
        bool clientHasDestroyerState;
        bool clientHasVictimState;
    };
    // The two flags say what the client should end up with. A state whose view is destroyed while
    // packing must not arrive, though the script had already written it; the view that stays must
    // still be synced.
    const Case cases[] = {
        {"the server's script destroys the next view of the pass", kTheOtherViewWhilePacking, true, false},
        {"the server's script destroys its own view: the pass goes on with the next", ItsOwnViewWhilePacking, false, true},
        {"the client's script destroys its own view as it reads the state", ItsOwnViewWhileReading, false, true},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        TwoPeers peers;
        NetworkManager& server = peers.Add();
        // Port 0 leaves the choice of a free port to the system. The client asks the server for
        // the real one when it connects.
        ASSERT_TRUE(server.InitializeServer(0, 4));
        ::NetworkView& serverDestroyer = peers.View(server, "Destroyer", 1, ScriptClassOf<StateDestroyer>());
        ::NetworkView& serverVictim = peers.View(server, "Victim", 2);
        // The values 17 and (1, 2, 3) are set on the server only, so finding them on the client
        // proves that a state arrived.
        DestroyerOf(serverDestroyer).health = 17;
        serverVictim.QueryComponent<::Transform>()->SetLocalPosition(Vector3f(1, 2, 3));
        if (c.what == kTheOtherViewWhilePacking)
            DestroyerOf(serverDestroyer).victim = GetScriptingObjectFor(&serverVictim.GetGameObject()).As<GameObject>();
        else if (c.what == ItsOwnViewWhilePacking)
            DestroyerOf(serverDestroyer).victim = GetScriptingObjectFor(&serverDestroyer.GetGameObject()).As<GameObject>();
        // Taken while the view still exists. Once the script has run, the reference may point at a
        // destroyed object, and only the ID can be used to ask about it.
        const InstanceID destroyedID = c.what == kTheOtherViewWhilePacking ? serverVictim.GetInstanceID() : serverDestroyer.GetInstanceID();

        NetworkManager& client = peers.Add();
        ::NetworkView& clientDestroyer = peers.View(client, "Destroyer", 1, ScriptClassOf<StateDestroyer>());
        ::NetworkView& clientVictim = peers.View(client, "Victim", 2);
        const InstanceID clientDestroyerID = clientDestroyer.GetInstanceID();
        if (c.what == ItsOwnViewWhileReading)
        {
            // Only the client's script is armed in this case: the server packs undisturbed, and
            // the destruction happens while the client unpacks.
            DestroyerOf(clientDestroyer).onRead = true;
            DestroyerOf(clientDestroyer).victim = GetScriptingObjectFor(&clientDestroyer.GetGameObject()).As<GameObject>();
        }
        ASSERT_TRUE(client.Connect("127.0.0.1", server.GetOwnAddress().port));
        ASSERT_TRUE(peers.Pump([&] { return client.GetPeerType() == NetworkManager::kClient; })) << c.why;

        // The view that stays reaches the client; then a while longer for anything that should not.
        const bool victimArrives = peers.Pump([&] { return clientVictim.HasReceivedInitialState(); }, c.clientHasVictimState ? 2000 : 200);
        EXPECT_EQ(victimArrives, c.clientHasVictimState) << c.why;
        // A condition that never holds makes this run all 100 frames, which gives late or repeated
        // updates time to show.
        peers.Pump([] { return false; }, 100);
        EXPECT_EQ(clientVictim.QueryComponent<::Transform>()->GetLocalPosition() == Vector3f(1, 2, 3), c.clientHasVictimState) << c.why;
        // In the reading case the client's destroyer view is gone, so its reference must not be
        // touched; the other branch goes by the ID alone.
        if (c.what != ItsOwnViewWhileReading)
        {
            EXPECT_EQ(FindObjectByInstanceID(destroyedID), nullptr) << c.why;
            EXPECT_EQ(clientDestroyer.HasReceivedInitialState(), c.clientHasDestroyerState) << c.why;
            EXPECT_EQ(DestroyerOf(clientDestroyer).health, c.clientHasDestroyerState ? 17 : 0) << c.why;
        }
        else
            EXPECT_EQ(FindObjectByInstanceID(clientDestroyerID), nullptr) << c.why;
        // An update sent for a view that was already destroyed would show up as this complaint
        // about an unknown one.
        for (const std::string& line : log.Messages())
            EXPECT_EQ(line.find("doesn't exist"), std::string::npos) << c.why << ": " << line;
    }
}

TEST_F(ScriptRemoteCalls, ACallWhoseMethodDestroysItsObjectAndRaisesTriesNoFurtherScript)
{
    LogCapture log;
    ::NetworkView& view = Target({ScriptClassOf<RpcDestroysItsObject>(), ScriptClassOf<RpcTakesInt>()});
    // Read before the call, which destroys the object and leaves `view` dangling.
    const InstanceID id = view.GetGameObject().GetInstanceID();
    netkit::BitStream args;
    args.WriteInt32(7);
    ::NetworkMessageInfo info;
    // The raise does not leave the invoker: it comes back as false.
    EXPECT_FALSE(NetworkManager::GetRPCInvoker()(view.GetGameObject(), "Hit", args, info, view));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"destroyer 7"}));
    // The script's own DestroyImmediate has removed the object, so this test does no clean-up of
    // its own.
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
}
} // namespace OrvanEngine::scripttest
