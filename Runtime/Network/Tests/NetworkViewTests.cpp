// Network views, state synchronisation, view-ID batches and remote calls between
// managers over loopback UDP (the lossy shim where ordering and resends matter).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Network/NetworkClasses.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Testing/LogCapture.h"
#include "Tools/masterserver-double/FacilitatorDouble.h"
#include "Tools/masterserver-double/ProxyDouble.h"

namespace
{
// One run of a remote call. All peers of a test share this process and one invoker, so `manager`,
// read from the view the call ran on, is what tells them apart. `sender` is the player index that
// peer was given for the caller, 0 being the server.
struct ReceivedCall
{
    const NetworkManager* manager;
    std::string name;
    int32_t value;
    int32_t sender;
};
std::vector<ReceivedCall> s_Calls;

// The scripts' half in these tests: every call carries one int.
bool RecordCall(GameObject&, const std::string& name, netkit::BitStream& arguments, const NetworkMessageInfo& info, NetworkView& view)
{
    // A payload too short for the int is reported as a failure and leaves no record, so an entry
    // in s_Calls stands for an argument that was read whole.
    int32_t value = -1;
    if (!arguments.ReadInt32(value))
        return false;
    s_Calls.push_back({&view.GetManager(), name, value, info.sender});
    return true;
}

// The game objects a networked destroy handed over, in order (none destroyed here).
std::vector<GameObject*> s_Destroyed;
// Because the object stays alive, its pointer can still be compared after the destroy, and
// TearDown can destroy it through `objects` without doing so twice.
void RecordDestroy(GameObject& go) { s_Destroyed.push_back(&go); }

// Matches the start of a line, so a test can leave out what varies at the end, such as an address.
// The capture holds the lines of all peers in the test, so a count of 1 means one line among all
// of them.
size_t CountStarting(const std::vector<std::string>& lines, const std::string& prefix)
{
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Runs several managers on one simulated clock, in milliseconds. A test makes a server, which sets
// `port`, then clients that connect to it, and Pump calls Frame until a condition holds. Managers
// are updated by frames, so a test can move a view or send a call and then decide how much time
// the peers get to react.
struct LegacyNetwork : ::testing::Test
{
    LogCapture log;
    // Held by pointer, so the NetworkManager references that Server and Join return stay good
    // while the vector grows.
    std::vector<std::unique_ptr<NetworkManager>> managers;
    std::vector<GameObject*> objects;
    double now = 1000.0;
    uint16_t port = 0;
    // A double the frames also run (the proxy's).
    std::function<void(double)> onFrame;

    void SetUp() override
    {
        AddNetworkModuleClasses();
        InitializeLoadingModuleClasses();
        s_Calls.clear();
        s_Destroyed.clear();
        NetworkManager::SetRPCInvoker(&RecordCall);
        NetworkManager::SetObjectDestroyer(&RecordDestroy);
    }
    void TearDown() override
    {
        // Game objects go before the managers because their views hold on to the manager they were
        // given. The two hooks cleared last are static and would otherwise stay set for later
        // tests.
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        objects.clear();
        managers.clear();
        NetworkManager::SetRPCInvoker(nullptr);
        NetworkManager::SetObjectDestroyer(nullptr);
    }
    static void Lossy(NetworkManager& m, uint32_t seed)
    {
        // Has to be set before InitializeServer or Connect, because the wrapper is applied to the
        // socket those calls open. The seed is fixed for each peer: a run starts from the same
        // random state as the one before, and peers with different seeds do not draw the same
        // sequence.
        m.SetSocketWrapperForTesting([seed](std::unique_ptr<netkit::DatagramSocket> s) {
            return std::unique_ptr<netkit::DatagramSocket>(new netkit::LossySocket(std::move(s), seed, 0.2, 0.1, 0.2));
        });
    }
    NetworkManager& Server(bool lossy = true, int32_t debugLevel = 2)
    {
        managers.push_back(std::make_unique<NetworkManager>());
        NetworkManager& m = *managers.back();
        m.SetDebugLevel(debugLevel);
        if (lossy)
            Lossy(m, 7);
        EXPECT_TRUE(m.InitializeServer(0, 8));
        // Port 0 lets the system choose a free port, and the one it took is read back here for
        // Join. With more than one server in a test, Join goes to the one made last.
        port = m.GetOwnAddress().port;
        return m;
    }
    // A client; its scene (views made by `before`) is loaded before it connects.
    template <class Before>
    NetworkManager& Join(bool lossy, Before before)
    {
        managers.push_back(std::make_unique<NetworkManager>());
        NetworkManager& m = *managers.back();
        m.SetDebugLevel(2);
        // The count includes the manager just added: the first client after a server gets the seed
        // 2 * 31 = 62, the next one 93.
        if (lossy)
            Lossy(m, uint32_t(managers.size()) * 31u);
        // Has to run before Connect: state and buffered calls can arrive as soon as the join is
        // done, and without the view or the function name they would find nothing to act on.
        before(m);
        EXPECT_TRUE(m.Connect("127.0.0.1", port));
        Pump([&] { return m.GetPeerType() == NetworkManager::kClient; });
        EXPECT_EQ(m.GetPeerType(), NetworkManager::kClient);
        return m;
    }
    NetworkManager& Join(bool lossy = true)
    {
        return Join(lossy, [](NetworkManager&) {});
    }
    // Checks the condition before each frame, so one that already holds costs no time, and once
    // more after the last. The default of 4000 frames at 10 ms is 40 simulated seconds. A
    // condition that stays false gives false, and the verdict is left to the caller.
    template <class Done>
    bool Pump(Done done, int frames = 4000)
    {
        for (int i = 0; i < frames; ++i)
        {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    void Frame(double step = 10.0)
    {
        // The clock moves first, then the double, then the managers in the order they were made. A
        // manager made later can therefore read in the same frame what an earlier one has just
        // sent; a test that must avoid this updates its managers by hand.
        now += step;
        if (onFrame)
            onFrame(now);
        for (auto& m : managers)
            m->NetworkUpdate(now);
        std::this_thread::yield();
    }
    // A cube with a view observing its transform, known to `m`.
    NetworkView& Cube(NetworkManager& m, const NetworkViewID& id, int32_t sync = NetworkView::kReliableDeltaCompressed)
    {
        const char* const components[] = {"Transform", nullptr};
        GameObject* go = CreateGameObjectWithComponents("Cube", components);
        objects.push_back(go);
        auto* view = static_cast<NetworkView*>(AddComponent(*go, ClassID(NetworkView)));
        EXPECT_NE(view, nullptr);
        // With several managers in the process, the view has to be told which one is its own. The
        // ID is set last, when the manager, the observed transform and the mode are in place.
        view->SetManager(&m);
        view->SetObserved(go->QueryComponent<Transform>());
        view->SetStateSynchronization(sync);
        view->SetViewID(id);
        return *view;
    }
    static Transform& TransformOf(NetworkView& v) { return *v.QueryComponent<Transform>(); }
};
} // namespace

TEST(ViewIDBatches, OwnersFollowTheBatchesOfTheirIDs)
{
    struct Case
    {
        const char* why;
        std::vector<int32_t> serverOwners;   // batches handed out, by player
        std::vector<uint32_t> ownBatches;    // a client's
        NetworkViewID id;
        int32_t owner;
    };
    // An ID belongs to batch id / 50. For the server, 49 / 50 = 0 and 120 / 50 = 2 pick an entry
    // of the owner list, here players 0 and 3, while 150 / 50 = 3 lies past a list of three and
    // gives -1. For a client, 110 / 50 = 2 is among its batches {2, 5}, so the ID is its own,
    // player 7; 60 / 50 = 1 is not, so it counts as the server's.
    const Case cases[] = {
        {"49 is the last ID of batch 0", {0, 0, 3}, {}, NetworkViewID::Allocated(49), 0},
        {"50 opens batch 1", {0, 4, 3}, {}, NetworkViewID::Allocated(50), 4},
        {"120 is in batch 2", {0, 0, 3}, {}, NetworkViewID::Allocated(120), 3},
        {"150 is beyond every batch: nobody", {0, 0, 3}, {}, NetworkViewID::Allocated(150), -1},
        {"a client's own batch", {}, {2, 5}, NetworkViewID::Allocated(110), 7},
        {"a client's other IDs are the server's", {}, {2, 5}, NetworkViewID::Allocated(60), 0},
        {"scene IDs are the server's", {0, 4}, {}, NetworkViewID::Scene(60), 0},
    };
    for (const Case& c : cases)
    {
        ViewIDBatchAllocator a;
        // The last argument is the allocator's own player index. With 0 it acts for the server and
        // looks IDs up among the owners it handed batches to; with 7 it acts for a client, which
        // knows its own batches and gives the rest to the server.
        a.Clear(50, 100, 0, c.ownBatches.empty() ? 0 : 7);
        for (int32_t p : c.serverOwners)
            a.AllocateBatch(p);
        for (uint32_t b : c.ownBatches)
            a.AddBatch(b);
        EXPECT_EQ(a.FindOwner(c.id), c.owner) << c.why;
    }
    // The count is rounded up: 100 IDs in batches of 50 need 2, 101 need 3, and a single ID still
    // needs a whole batch. A size of 0 must be caught before the division.
    struct Count
    {
        int32_t minimum, size;
        uint32_t batches;
    };
    // 0 is the batch size of no IDs at all: one batch number still goes out.
    for (const Count& c : {Count{100, 50, 2}, Count{100, 100, 1}, Count{100, 0, 1}, Count{101, 50, 3}, Count{1, 50, 1}})
        EXPECT_EQ(ViewIDBatchAllocator::BatchCountFor(c.minimum, c.size), c.batches) << c.minimum << " in " << c.size;

    // The IDs of a client's batches: batch 0 never hands out ID 0 (the unassigned ID).
    ViewIDBatchAllocator a;
    // With two IDs to a batch, batch 0 covers 0 and 1 and batch 3 covers 6 and 7, so leaving out 0
    // gives 1, 6, 7. The call that finds nothing left also sets `id` to unassigned, so a caller
    // that overlooks the result does not go on using the last ID.
    a.Clear(2, 2, 0, 1);
    a.AddBatch(0);
    a.AddBatch(3);
    NetworkViewID id;
    std::vector<uint32_t> got;
    while (a.AllocateViewID(id))
        got.push_back(id.id);
    EXPECT_EQ(got, (std::vector<uint32_t>{1, 6, 7}));
    EXPECT_EQ(id, NetworkViewID::Unassigned());
}

TEST_F(LegacyNetwork, ANewPlayerGetsTheBatchesItsMinimumNeeds)
{
    struct Case
    {
        int32_t batchSize;
        size_t batches;
    };
    for (const Case c : {Case{50, 2}, Case{100, 1}, Case{0, 1}})
    {
        // Batches are handed out when a player joins, so each size needs a new server and has to
        // be set before the client connects. The client learns the size from the server. For the
        // 100 IDs a player must have, size 50 gives two batches, both owned by player 1, and size
        // 100 gives one.
        managers.clear();
        NetworkManager& server = Server(false);
        server.SetBatchSizeForTesting(c.batchSize);
        NetworkManager& client = Join(false);
        EXPECT_EQ(client.GetViewIDAllocator().GetOwnBatches().size(), c.batches) << c.batchSize;
        EXPECT_EQ(server.GetViewIDAllocator().GetBatchOwners(), std::vector<int32_t>(c.batches, 1)) << c.batchSize;
        EXPECT_EQ(client.GetViewIDAllocator().GetBatchSize(), c.batchSize);
    }
}

TEST_F(LegacyNetwork, AMovedCubeReachesTheClientAsAnInitialStateThenAsDeltas)
{
    NetworkManager& server = Server();
    NetworkView& serverCube = Cube(server, NetworkViewID::Scene(1));
    // Set before the client joins, so the initial state alone has to bring this position over,
    // with no later change to set off a send.
    TransformOf(serverCube).SetLocalPosition(Vector3f(1, 2, 3));
    NetworkView* joined = nullptr;
    Join(true, [&](NetworkManager& m) { joined = &Cube(m, NetworkViewID::Scene(1)); });
    NetworkView& clientCube = *joined;
    EXPECT_EQ(serverCube.GetOwnerAddress(), server.GetOwnAddress());
    EXPECT_EQ(clientCube.GetOwnerAddress().ip, 0u) << "a client owns no scene view";

    EXPECT_TRUE(Pump([&] { return TransformOf(clientCube).GetLocalPosition() == Vector3f(1, 2, 3); }));
    EXPECT_TRUE(clientCube.HasReceivedInitialState());
    // A moved position goes out once as a delta; passes without a change send nothing.
    TransformOf(serverCube).SetLocalPosition(Vector3f(4, 5, 6));
    EXPECT_TRUE(Pump([&] { return TransformOf(clientCube).GetLocalPosition() == Vector3f(4, 5, 6); }));
    // A hundred frames are one simulated second, long enough for several send passes. The counts
    // below must still be 1 each: one initial state and one delta, however many passes ran.
    for (int i = 0; i < 100; ++i)
        Frame();
    const std::vector<std::string> lines = log.Messages();
    EXPECT_EQ(CountStarting(lines, "Sending generic initial state update, broadcast on, view ID 'SceneID: 1 Level Prefix: 0'"), 1u);
    EXPECT_EQ(CountStarting(lines, "Sending generic state update, broadcast on"), 1u);
    // A movement below the smallest counted difference is no change.
    TransformOf(serverCube).SetLocalPosition(Vector3f(4.000001f, 5, 6));
    // 4.000001f really is a different float from 4, as neighbouring floats just above 4 lie about
    // 0.0000005 apart. The quiet second therefore shows the threshold at work, not a value that
    // was rounded back to the old one.
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_EQ(CountStarting(log.Messages(), "Sending generic state update, broadcast on"), 1u);
    EXPECT_EQ(TransformOf(clientCube).GetLocalPosition(), Vector3f(4, 5, 6));
}

TEST_F(LegacyNetwork, SynchronisationRunsAtMostOncePerIntervalAndStrictlyLater)
{
    NetworkManager& server = Server(false);
    NetworkView& cube = Cube(server, NetworkViewID::Scene(1), NetworkView::kUnreliable);
    Join(false);
    // Four passes a second put 250 ms between two passes. The rates tried next are refused with
    // false and leave the 4 in place, since none of them gives a usable interval.
    ASSERT_TRUE(server.SetSendRate(4.0f));
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(server.SetSendRate(bad)) << bad;
    EXPECT_EQ(server.GetSendRate(), 4.0f);
    // A pass now, then none until strictly more than a quarter second later.
    server.NetworkUpdate(now = 100000.0);
    log.Clear();
    struct Step
    {
        double at;
        size_t passes;
    };
    // Traced from the pass at 100000: at 100100 only 100 ms are gone, and at 100250 exactly 250,
    // which is not yet more than the interval. At 100251 a pass runs and the wait starts again
    // from there. 100400 is 149 ms later, too early, and 100502 is 251 ms later, which gives the
    // second pass. The log is not cleared between steps, so the expected counts add up.
    for (const Step s : {Step{100100.0, 0}, Step{100250.0, 0}, Step{100251.0, 1}, Step{100400.0, 1}, Step{100502.0, 2}})
    {
        server.NetworkUpdate(s.at);
        // Unreliable views send every pass, changed or not.
        EXPECT_EQ(CountStarting(log.Messages(), "Sending generic state update"), s.passes) << s.at;
    }
    (void)cube;
}

TEST_F(LegacyNetwork, ALateJoinerGetsTheBufferedCallsUntilTheyAreRemoved)
{
    NetworkManager& server = Server();
    NetworkView& serverView = Cube(server, NetworkViewID::Scene(3), NetworkView::kNoStateSynch);
    netkit::BitStream args;
    args.WriteInt32(42);
    // Nobody is connected yet, so this call can reach a player only through the buffer. The next
    // one, sent without kRPCBuffered, is kept nowhere, which is why one entry remains and a later
    // joiner sees 42 and not 43.
    ASSERT_TRUE(server.SendRPC(serverView, "Greet", NetworkManager::kRPCOthers | NetworkManager::kRPCBuffered, 0, args));
    args.Reset();
    args.WriteInt32(43);
    ASSERT_TRUE(server.SendRPC(serverView, "Greet", NetworkManager::kRPCOthers, 0, args));
    ASSERT_EQ(server.GetRPCBuffer().size(), 1u);

    // A player that does not know the name refuses the buffered call on arrival.
    Join();
    // A call that must not run cannot be waited for, so the test goes on for 50 frames after the
    // join and then looks. The log line proves that the call did arrive and was turned away by its
    // name.
    for (int i = 0; i < 50; ++i)
        Frame();
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_EQ(CountStarting(log.Messages(), "A remote call to the unknown function 'Greet'"), 1u);

    // Unlike Join, this returns while the connection is still being made, and the caller waits for
    // what it needs. The function name and the view are set up first, because the buffered call
    // can come right after the join and needs both.
    auto joinWithView = [&](uint32_t seed) -> NetworkManager& {
        managers.push_back(std::make_unique<NetworkManager>());
        NetworkManager& m = *managers.back();
        m.RegisterRPC("Greet");
        Lossy(m, seed);
        Cube(m, NetworkViewID::Scene(3), NetworkView::kNoStateSynch);
        EXPECT_TRUE(m.Connect("127.0.0.1", port));
        return m;
    };
    NetworkManager& joiner = joinWithView(99);
    ASSERT_TRUE(Pump([&] { return s_Calls.size() == 1; }));
    // The pump stopped at the first call. These frames would bring out a second one, such as a
    // repeat or the unbuffered 43.
    for (int i = 0; i < 50; ++i)
        Frame();
    ASSERT_EQ(s_Calls.size(), 1u) << "only the buffered call";
    EXPECT_EQ(s_Calls[0].manager, &joiner);
    EXPECT_EQ(s_Calls[0].value, 42);
    EXPECT_EQ(s_Calls[0].sender, 0);

    // Every player, every view, every group: the buffer empties.
    server.RemoveRPCs(-1, NetworkViewID::Unassigned(), 0xFFFFFFFFu);
    EXPECT_TRUE(server.GetRPCBuffer().empty());
    EXPECT_EQ(CountStarting(log.Messages(), "1 RPC function were removed with RemoveRPC"), 1u);
    s_Calls.clear();
    NetworkManager& after = joinWithView(101);
    // Waits for the join before counting frames: an empty list from a client that is not connected
    // yet would prove nothing about the emptied buffer.
    ASSERT_TRUE(Pump([&] { return after.GetPeerType() == NetworkManager::kClient; }));
    for (int i = 0; i < 100; ++i)
        Frame();
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(LegacyNetwork, CallsRunWhereTheirModeSendsThemAndStayInOrder)
{
    NetworkManager& server = Server();
    Cube(server, NetworkViewID::Scene(5), NetworkView::kNoStateSynch);
    server.RegisterRPC("Hit");
    // The clients join one at a time, so clients[i] is player i + 1. The table below relies on it:
    // target 3 means clients[2], and a sender of 1 means clients[0].
    std::vector<NetworkManager*> clients;
    for (int i = 0; i < 3; ++i)
    {
        NetworkManager& c = Join(true, [&](NetworkManager& m) {
            m.RegisterRPC("Hit");
            Cube(m, NetworkViewID::Scene(5), NetworkView::kNoStateSynch);
        });
        clients.push_back(&c);
    }
    NetworkView* from = clients[0]->FindView(NetworkViewID::Scene(5));
    ASSERT_NE(from, nullptr);
    struct Case
    {
        const char* why;
        int32_t mode;
        int32_t target;
        std::vector<const NetworkManager*> runOn;
    };
    // Each call starts at clients[0] and reaches the other clients by way of the server. The
    // server must therefore pass a call on without running it when the mode leaves it out: it is
    // missing from the lists for kRPCOthers and for target 3. The target column matters for
    // kRPCTarget.
    const Case cases[] = {
        {"to the server only", NetworkManager::kRPCServer, 0, {&server}},
        {"to the others: not the sender, not the server", NetworkManager::kRPCOthers, 0, {clients[1], clients[2]}},
        {"to all: the sender too", NetworkManager::kRPCAll, 0, {&server, clients[0], clients[1], clients[2]}},
        {"to one player through the server", NetworkManager::kRPCTarget, 3, {clients[2]}},
        {"to the server by its index", NetworkManager::kRPCTarget, 0, {&server}},
    };
    int32_t value = 0;
    for (const Case& c : cases)
    {
        s_Calls.clear();
        netkit::BitStream args;
        // Each case gets a new value, so a straggler from the case before is caught by its number
        // and not taken for a correct run.
        args.WriteInt32(++value);
        ASSERT_TRUE(clients[0]->SendRPC(*from, "Hit", c.mode, c.target, args)) << c.why;
        Pump([&] { return s_Calls.size() >= c.runOn.size(); });
        // The pump ends as soon as the expected number of calls is there. The extra frames let a
        // call that also runs on a wrong peer, or twice on a right one, show itself.
        for (int i = 0; i < 50; ++i)
            Frame();
        std::vector<const NetworkManager*> ran;
        for (const ReceivedCall& r : s_Calls)
        {
            ran.push_back(r.manager);
            EXPECT_EQ(r.value, value) << c.why;
            // A client knows only the server: a call relayed by it comes from player 0.
            EXPECT_EQ(r.sender, r.manager == &server || r.manager == clients[0] ? 1 : 0) << c.why;
        }
        // Calls reach the clients in no fixed order, so both lists are sorted by address. Sorting
        // keeps duplicates: a call that ran twice on one peer still makes the lists differ.
        std::sort(ran.begin(), ran.end());
        std::vector<const NetworkManager*> expected = c.runOn;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ran, expected) << c.why;
    }
    // Reliable-ordered over the lossy shim: twenty calls arrive in the order sent.
    s_Calls.clear();
    // All twenty are sent before any frame runs, so many can be under way together and the shim
    // has the chance to bring them out of order.
    for (int32_t i = 0; i < 20; ++i)
    {
        netkit::BitStream args;
        args.WriteInt32(i);
        clients[1]->SendRPC(*clients[1]->FindView(NetworkViewID::Scene(5)), "Hit", NetworkManager::kRPCServer, 0, args);
    }
    ASSERT_TRUE(Pump([&] { return s_Calls.size() == 20; }));
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(s_Calls[size_t(i)].value, i);
}

TEST_F(LegacyNetwork, HostileMessagesAreRefusedWithALogLine)
{
    NetworkManager& server = Server(false);
    Cube(server, NetworkViewID::Scene(1));
    NetworkManager& client = Join(false);
    const netkit::SystemAddress from = client.GetOwnAddress();
    auto bytes = [](const netkit::BitStream& s) { return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed()); };
    // The claimed length is written as given and not taken from the payload, which lets a case lie
    // about it: 4000 bits are claimed with two bytes, 16 bits, behind them. For an honest call the
    // caller passes the payload's own bit count.
    auto call = [](const std::string& name, uint32_t claimedBits, const std::vector<uint8_t>& payload) {
        netkit::BitStream s;
        s.WriteUInt8(NetworkManager::kRemoteCall);
        netkit::StringCompressor::EncodeString(name, 256, s);
        s.WriteUInt64(5);
        s.WriteUInt32(claimedBits);
        for (uint8_t b : payload)
            s.WriteBitsMSB(b, 8);
        return s;
    };
    netkit::BitStream unknownView;
    unknownView.WriteUInt8(NetworkManager::kStateUpdate);
    NetworkViewID::Allocated(77).Write(unknownView);
    netkit::BitStream stolenView;
    stolenView.WriteUInt8(NetworkManager::kStateUpdate);
    NetworkViewID::Scene(1).Write(stolenView);
    // Breaks off after a single byte of its fields, so reading the rest has to fail, and the
    // command must be dropped whole instead of acting on the part that was read.
    netkit::BitStream shortRemove;
    shortRemove.WriteUInt8(NetworkManager::kRemoveRPCs);
    shortRemove.WriteUInt8(1);
    netkit::BitStream callPayload;
    NetworkViewID::Allocated(99).Write(callPayload);
    callPayload.WriteBitsMSB(0, 3);
    struct Case
    {
        const char* why;
        std::vector<uint8_t> packet;
        std::string logged;
    };
    const Case cases[] = {
        {"a state update for a view nobody has", bytes(unknownView), "View ID AllocatedID: 77 not found during lookup"},
        {"a client's update of the server's own view", bytes(stolenView), "State update for a view of the server from"},
        {"a remote call claiming more bits than it holds", bytes(call("Hit", 4000, {1, 2})), "A damaged remote call from"},
        {"a remote call past the payload limit", bytes(call("Hit", 0xFFFFFFFFu, {})), "A damaged remote call from"},
        {"a remote call to a name nobody registered", bytes(call("Nope", 0, {})), "A remote call to the unknown function 'Nope'"},
        {"a call for an unknown view", bytes(call("Hit", uint32_t(callPayload.GetNumberOfBitsUsed()), bytes(callPayload))),
         "Could't invoke RPC function 'Hit' because the networkView 'AllocatedID: 99' doesn't exist"},
        {"a remove command without its fields", bytes(shortRemove), "A damaged remove RPCs command was dropped"},
        {"a time stamp shorter than its time", {27, 1, 2}, "Unhandled message 27 from"},
        {"an identifier nobody handles", {200}, "Unhandled message 200 from"},
        {"a server init sent to a server", {129, 0, 0, 0, 1}, "A server init from"},
    };
    // Has to be registered before the loop: the cases that name Hit are meant to fail on their
    // length or their view. Failing on the name is what the Nope case is for.
    server.RegisterRPC("Hit");
    for (const Case& c : cases)
    {
        log.Clear();
        // The packet skips the socket and is handed in as if the joined client had sent it. Each
        // case must log its own line exactly once, so a refusal for a different reason fails the
        // test too.
        server.ProcessPacketForTesting(c.packet.data(), c.packet.size(), from);
        EXPECT_EQ(CountStarting(log.Messages(), c.logged), 1u) << c.why;
    }
    // A client's init claiming a billion batches is dropped before anything is read.
    netkit::BitStream init;
    // After the message ID come five 32-bit words, the last of them the number of batches that
    // should follow, though none do. The count has to be checked before it is used, or a packet of
    // 21 bytes would set off work for a billion entries. The client must keep player index 1
    // afterwards.
    init.WriteUInt8(NetworkManager::kServerInit);
    for (uint32_t v : {1u, 0u, 5u, 50u, 1000000000u})
        init.WriteUInt32(v);
    log.Clear();
    client.ProcessPacketForTesting(init.GetData(), init.GetNumberOfBytesUsed(), server.GetOwnAddress());
    EXPECT_EQ(CountStarting(log.Messages(), "A damaged server init from"), 1u);
    EXPECT_EQ(client.GetPlayerID(), 1);
}

TEST_F(LegacyNetwork, ALoadedViewWhoseSceneIDIsTakenGetsTheNextFreeOne)
{
    NetworkManager& m = Server(false);
    NetworkView& first = Cube(m, NetworkViewID::Scene(1));
    NetworkView& other = Cube(m, NetworkViewID::Scene(4));
    log.Clear();
    // Views check their stored ID as they load: the first with scene ID 1 keeps it.
    EXPECT_EQ(m.ValidateSceneViewID(first, NetworkViewID::Scene(1)), NetworkViewID::Scene(1));
    EXPECT_EQ(m.ValidateSceneViewID(other, NetworkViewID::Scene(4)), NetworkViewID::Scene(4));
    EXPECT_TRUE(log.Messages().empty());
    struct Case
    {
        const char* why;
        NetworkViewID stored;
    };
    // Each gets the highest scene number plus one, with the message naming the stored ID.
    const Case cases[] = {
        {"scene ID 1 is taken by the first view", NetworkViewID::Scene(1)},
        {"scene number 0 is no valid ID", NetworkViewID::Scene(0)},
        {"an allocated ID stored in a scene is no scene ID", NetworkViewID::Allocated(3)},
    };
    NetworkView& second = Cube(m, NetworkViewID::Scene(1));
    for (const Case& c : cases)
    {
        log.Clear();
        // The highest scene number in use is 4, so the next free one is 5. Asking does not use the
        // number up, which is why three cases in a row all get 5. The view takes it on further
        // down, when AwakeAfterLoad runs the same check.
        EXPECT_EQ(m.ValidateSceneViewID(second, c.stored), NetworkViewID::Scene(5)) << c.why;
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Fixing invalid scene view ID " + c.stored.ToString()}) << c.why;
    }
    // Loading runs the same check: the loaded view that repeats scene ID 1 moves on.
    second.AwakeAfterLoad(1);
    EXPECT_EQ(second.GetViewID(), NetworkViewID::Scene(5));
    EXPECT_EQ(first.GetViewID(), NetworkViewID::Scene(1));
}

TEST_F(LegacyNetwork, ANetworkedDestroyReachesEveryPeerOnlyFromTheViewsOwner)
{
    NetworkManager& server = Server();
    NetworkView& serverMarker = Cube(server, NetworkViewID::Scene(2));
    NetworkView* markers[2] = {};
    NetworkManager* clients[2] = {};
    // Join runs the lambda before it returns, so `i` and `markers` may be captured by reference.
    // Each client needs its own copy of the marker, because a networked destroy finds the object
    // on each peer by its view ID.
    for (int i = 0; i < 2; ++i)
        clients[i] = &Join(true, [&](NetworkManager& m) { markers[i] = &Cube(m, NetworkViewID::Scene(2)); });
    NetworkManager& a = *clients[0];
    NetworkManager& b = *clients[1];
    Pump([&] { return server.GetPlayers().size() == 2; });

    // A client may not destroy the server's view: refused before anything is sent.
    log.Clear();
    EXPECT_FALSE(a.DestroyNetworked(NetworkViewID::Scene(2)));
    EXPECT_EQ(CountStarting(log.Messages(), "Couldn't perform Network.Destroy on the network view 'SceneID: 2 Level Prefix: 0': it belongs to player 0"), 1u);
    EXPECT_TRUE(s_Destroyed.empty());

    // Nor by a message of its own making: the server refuses it and keeps the view.
    netkit::BitStream forged;
    // Written by hand to get round the check that DestroyNetworked makes on the sending side: the
    // built-in destroy call by name, with the server's view ID as its payload. The claimed length
    // is the ID's real bit count; the two whole bytes after it hold those bits, with padding
    // behind them.
    forged.WriteUInt8(NetworkManager::kRemoteCall);
    netkit::StringCompressor::EncodeString("__RPCNetworkDestroy", 256, forged);
    forged.WriteUInt64(5);
    netkit::BitStream id;
    NetworkViewID::Scene(2).Write(id);
    forged.WriteUInt32(uint32_t(id.GetNumberOfBitsUsed()));
    forged.WriteBitsMSB(id.GetData()[0], 8);
    forged.WriteBitsMSB(id.GetData()[1], 8);
    netkit::BitStream empty;
    // The same call with a payload of zero bits. There is no ID to read and so no owner to
    // compare, and this has a log line of its own, apart from the ownership refusal.
    empty.WriteUInt8(NetworkManager::kRemoteCall);
    netkit::StringCompressor::EncodeString("__RPCNetworkDestroy", 256, empty);
    empty.WriteUInt64(5);
    empty.WriteUInt32(0);
    struct Hostile
    {
        const netkit::BitStream* packet;
        const char* logged;
    } hostile[] = {{&forged, "A Network.Destroy of the network view 'SceneID: 2 Level Prefix: 0' from "}, {&empty, "A damaged Network.Destroy from "}};
    for (const Hostile& h : hostile)
    {
        log.Clear();
        server.ProcessPacketForTesting(h.packet->GetData(), h.packet->GetNumberOfBytesUsed(), a.GetOwnAddress());
        EXPECT_EQ(CountStarting(log.Messages(), h.logged), 1u) << h.logged;
    }
    EXPECT_TRUE(s_Destroyed.empty());
    EXPECT_EQ(server.FindView(NetworkViewID::Scene(2)), &serverMarker);

    // The owner's destroy: gone here at once, then on both clients.
    EXPECT_TRUE(server.DestroyNetworked(NetworkViewID::Scene(2)));
    // No frame has run since DestroyNetworked, so this entry is the server's own copy, handed over
    // within the call. The clients' copies follow once the message has reached them.
    ASSERT_EQ(s_Destroyed.size(), 1u);
    EXPECT_EQ(s_Destroyed[0], serverMarker.GetGameObjectPtr());
    log.Clear();
    // The hook merely records the object, which still exists. A null here therefore means that the
    // manager itself has taken the view out of its lookup.
    EXPECT_EQ(server.FindView(NetworkViewID::Scene(2)), nullptr);
    EXPECT_TRUE(Pump([&] { return s_Destroyed.size() == 3; }));
    std::vector<GameObject*> want = {serverMarker.GetGameObjectPtr(), markers[0]->GetGameObjectPtr(), markers[1]->GetGameObjectPtr()};
    std::vector<GameObject*> got = s_Destroyed;
    // The first place is fixed: the server's own copy. Which client comes next depends on the
    // lossy links, so everything after the first place is sorted before the comparison.
    std::sort(want.begin() + 1, want.end());
    std::sort(got.begin() + 1, got.end());
    EXPECT_EQ(got, want);

    // A client's own view: the server destroys its copy and passes the call to the other client.
    s_Destroyed.clear();
    NetworkViewID own;
    ASSERT_TRUE(a.GetViewIDAllocator().GetFreeCount() > 0);
    own = a.AllocateViewID();
    // The views are made by hand on all three peers under the one ID that `a` allocated. It comes
    // from a batch of `a`, so the server sees `a` as the owner and accepts its destroy.
    NetworkView& onServer = Cube(server, own);
    NetworkView& onA = Cube(a, own);
    NetworkView& onB = Cube(b, own);
    EXPECT_TRUE(a.DestroyNetworked(own));
    EXPECT_TRUE(Pump([&] { return s_Destroyed.size() == 3; }));
    // Without these frames, a call sent back to `a` could still be on its way when the count is
    // taken.
    for (int i = 0; i < 20; ++i)
        Frame();
    ASSERT_EQ(s_Destroyed.size(), 3u);   // once each: the server did not send it back to its sender
    // The order follows the path of the call: `a` gives up its own copy at once, the server is
    // next, and `b` comes last because it hears of the destroy through the server.
    EXPECT_EQ(s_Destroyed[0], onA.GetGameObjectPtr());
    EXPECT_EQ(s_Destroyed[1], onServer.GetGameObjectPtr());
    EXPECT_EQ(s_Destroyed[2], onB.GetGameObjectPtr());
}

namespace
{
// A prefab of two views (the crate and its lid, a child), listed under one GUID by every manager.
struct CratePrefab
{
    GameObject* root = nullptr;
    SettingsGUID guid;

    // Lists the prefab with the managers that exist now. One made later has to be given to List
    // before it connects, or an instantiation that arrives on joining names a GUID it cannot look
    // up.
    explicit CratePrefab(std::vector<std::unique_ptr<NetworkManager>>& managers)
    {
        const char* const components[] = {"Transform", "NetworkView", nullptr};
        root = CreateGameObjectWithComponents("Crate", components);
        GameObject* lid = CreateGameObjectWithComponents("Lid", components);
        lid->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
        guid.data[0] = 0x5c1e7a0d;
        guid.data[3] = 7;
        for (auto& m : managers)
            List(*m);
    }
    void List(NetworkManager& m) const { m.SetAssetToPrefab({{guid, PPtr<GameObject>(root)}}); }
    ~CratePrefab()
    {
        // Every clone goes first: its views know a manager of the test.
        dynamic_array<Object*> all(kMemTempAlloc);
        FindLoadedObjectsOfClass(ClassID(GameObject), all);
        // IDs are gathered first and looked up again before each destroy, because destroying a
        // hierarchy removes objects that `all` still points to. The prefab is a local of the test
        // body, so this runs before the fixture's TearDown, while the managers that the clones'
        // views refer to are still there.
        std::vector<InstanceID> clones;
        for (Object* o : all)
            if (std::string(o->GetName()) == "Crate(Clone)")
                clones.push_back(o->GetInstanceID());
        for (InstanceID id : clones)
            if (auto* go = dynamic_cast<GameObject*>(FindObjectByInstanceID(id)))
                DestroyGameObjectHierarchy(*go);
        DestroyGameObjectHierarchy(*root);
    }
};

// The view IDs of a clone's views, in hierarchy order, and where the clone stands.
std::vector<NetworkViewID> IDsOf(GameObject& go)
{
    // Index 0 is the root's ID; the direct children follow, so for the crate index 1 is the lid's.
    // The root and each direct child must have a NetworkView, as neither lookup is checked for
    // null. Deeper levels are not visited.
    std::vector<NetworkViewID> ids{go.QueryComponent<NetworkView>()->GetViewID()};
    Transform& t = *go.QueryComponent<Transform>();
    for (size_t i = 0; i < t.GetChildCount(); ++i)
        ids.push_back(t.GetChild(int(i))->QueryComponent<NetworkView>()->GetViewID());
    return ids;
}
} // namespace

TEST_F(LegacyNetwork, ANetworkInstantiateMakesTheSameViewsOnEveryPeerALateJoinerToo)
{
    NetworkManager& server = Server();
    NetworkManager& first = Join();
    CratePrefab prefab(managers);
    // The game object of the view with this ID on a peer.
    auto cloneOf = [](NetworkManager& m, const NetworkViewID& id) -> GameObject* {
        NetworkView* v = m.FindView(id);
        return v ? &v->GetGameObject() : nullptr;
    };

    auto* made = dynamic_cast<GameObject*>(server.NetworkInstantiate(*prefab.root, Vector3f(1, 2, 3), Quaternionf::identity(), 0));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "Crate(Clone)");
    const std::vector<NetworkViewID> serverIDs = IDsOf(*made);
    ASSERT_EQ(serverIDs.size(), 2u);
    for (const NetworkViewID& id : serverIDs)
    {
        EXPECT_FALSE(id.IsSceneID());
        EXPECT_EQ(server.GetViewIDOwner(id), 0) << id.ToString();
    }
    EXPECT_EQ(cloneOf(server, serverIDs[0]), made);
    EXPECT_EQ(server.GetRPCBuffer().size(), 1u) << "kept for later joiners";
    // Waits for the lid's view and then looks for the crate's, so both IDs must be in place on the
    // client. Equal ID lists mean that each view has the same ID on both peers, which is how state
    // and calls find their counterpart.
    ASSERT_TRUE(Pump([&] { return cloneOf(first, serverIDs[1]) != nullptr; }));
    GameObject* there = cloneOf(first, serverIDs[0]);
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(IDsOf(*there), serverIDs);
    EXPECT_EQ(there->QueryComponent<Transform>()->GetPosition(), Vector3f(1, 2, 3));

    // A later player gets the buffered instantiation; then a client's own reaches everyone, with its IDs.
    NetworkManager& later = Join(true, [&](NetworkManager& m) { prefab.List(m); });
    ASSERT_TRUE(Pump([&] { return cloneOf(later, serverIDs[1]) != nullptr; }));
    auto* own = dynamic_cast<GameObject*>(first.NetworkInstantiate(*prefab.root, Vector3f(-4, 0, 0), Quaternionf::identity(), 0));
    ASSERT_NE(own, nullptr);
    const std::vector<NetworkViewID> firstIDs = IDsOf(*own);
    // A client takes the IDs for its clone from its own batches, so the server can tell the owner
    // from the ID alone. The same lookup is what a message naming someone else's IDs fails on in
    // the next test.
    for (const NetworkViewID& id : firstIDs)
        EXPECT_EQ(server.GetViewIDOwner(id), first.GetPlayerID()) << id.ToString();
    ASSERT_TRUE(Pump([&] { return cloneOf(server, firstIDs[1]) && cloneOf(later, firstIDs[1]); }));
    EXPECT_EQ(IDsOf(*cloneOf(later, firstIDs[0])), firstIDs);
    EXPECT_EQ(cloneOf(later, firstIDs[0])->QueryComponent<Transform>()->GetPosition(), Vector3f(-4, 0, 0));
    // Both instantiations are kept in the order they came, the server's first. The second entry
    // still names the client as its sender, although it is the server that holds the buffer.
    EXPECT_EQ(server.GetRPCBuffer().size(), 2u);
    EXPECT_EQ(server.GetRPCBuffer()[1].sender, first.GetPlayerID());

    // Refused here: an object no manager lists, and a peer without a connection.
    log.Clear();
    // `made` is a clone, while the lists hold the prefab itself, so there is no GUID to send for
    // it. The manager tried next does list the prefab but has no connection: it returns null
    // instead of making a copy no other peer would have.
    EXPECT_EQ(server.NetworkInstantiate(*made, Vector3f(0, 0, 0), Quaternionf::identity(), 0), nullptr);
    EXPECT_EQ(CountStarting(log.Messages(), "Network.Instantiate of 'Crate(Clone)' failed: it is not one of the prefabs"), 1u);
    NetworkManager alone;
    prefab.List(alone);
    EXPECT_EQ(alone.NetworkInstantiate(*prefab.root, Vector3f(0, 0, 0), Quaternionf::identity(), 0), nullptr);
    EXPECT_EQ(CountStarting(log.Messages(), "Failed Network.Instantiate because we are not connected."), 1u);
}

TEST_F(LegacyNetwork, AnInstantiateMessageIsBoundedAndCheckedBeforeAnythingIsMade)
{
    NetworkManager& server = Server(false);
    NetworkManager& client = Join(false);
    CratePrefab prefab(managers);
    std::vector<NetworkViewID> own(5);
    // Drawn from the client's allocator, so the server finds player 1 as their owner and a case
    // that uses them fails on its own defect. The ID allocated next belongs to the server and
    // serves the case that claims a foreign one.
    for (NetworkViewID& id : own)
        id = client.AllocateViewID();
    const NetworkViewID serversOwn = server.AllocateViewID();
    // Writes the group, the four GUID words, the component, the position, the rotation, the
    // claimed count and then the IDs. The count is a parameter of its own, so a case can claim
    // 1000000000 IDs and send one. `x` is there to put a NaN into the position.
    auto message = [](const SettingsGUID& guid, char component, int32_t claimed, std::vector<NetworkViewID> ids, float x = 5.0f) {
        netkit::BitStream s;
        StatePacker out(s, false);
        int32_t group = 0;
        out.SerializeInt(group);
        for (uint32_t w : guid.data)
        {
            int32_t v = int32_t(w);
            out.SerializeInt(v);
        }
        out.SerializeChar(component);
        Vector3f p(x, 0, 0);
        Quaternionf r = Quaternionf::identity();
        out.SerializeVector3(p);
        out.SerializeQuaternion(r);
        out.SerializeInt(claimed);
        for (NetworkViewID& id : ids)
            out.SerializeViewID(id);
        return s;
    };
    auto call = [](const netkit::BitStream& payload) {
        netkit::BitStream s;
        s.WriteUInt8(NetworkManager::kRemoteCall);
        netkit::StringCompressor::EncodeString("__RPCNetworkInstantiate", 256, s);
        s.WriteUInt64(5);
        s.WriteUInt32(uint32_t(payload.GetNumberOfBitsUsed()));
        for (size_t i = 0; i < payload.GetNumberOfBytesUsed(); ++i)
            s.WriteBitsMSB(payload.GetData()[i], 8);
        return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
    };
    SettingsGUID unknown = prefab.guid;
    unknown.data[1] = 1;
    const char kWhole = char(0xFF);
    struct Case
    {
        const char* why;
        std::vector<uint8_t> packet;
        std::string logged;
        bool cloned;   // made anyway (the mismatch is only logged) and passed on
    };
    const Case cases[] = {
        {"a billion view IDs in a few bits", call(message(prefab.guid, kWhole, 1000000000, {own[0]})),
         "A damaged Network.Instantiate (claiming 1000000000 view IDs) was dropped", false},
        {"a negative count", call(message(prefab.guid, kWhole, -1, {})), "A damaged Network.Instantiate (claiming -1 view IDs) was dropped", false},
        {"fewer IDs than it claims", call(message(prefab.guid, kWhole, 3, {own[0], own[1]})),
         "A damaged Network.Instantiate (claiming 3 view IDs) was dropped", false},
        {"a place that is not a number", call(message(prefab.guid, kWhole, 2, {own[0], own[1]}, std::nanf(""))), "A damaged Network.Instantiate was dropped",
         false},
        {"an ID of the server's", call(message(prefab.guid, kWhole, 2, {own[0], serversOwn})), "A Network.Instantiate from player 1 claiming the view ID '",
         false},
        {"a scene ID", call(message(prefab.guid, kWhole, 1, {NetworkViewID::Scene(4)})), "A Network.Instantiate from player 1 claiming the view ID '",
         false},
        {"an asset nobody lists", call(message(unknown, kWhole, 2, {own[0], own[1]})),
         "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project", false},
        {"a component past the prefab's", call(message(prefab.guid, char(2), 2, {own[0], own[1]})), "Network.Instantiate component index is out of bounds.",
         false},
        {"one ID for two views", call(message(prefab.guid, kWhole, 1, {own[3]})),
         "Network.Instantiate received non-matching number of view id's as contained in prefab", true},
        {"three IDs for two views", call(message(prefab.guid, kWhole, 3, {own[0], own[1], own[2]})),
         "Network.Instantiate received non-matching number of view id's as contained in prefab", true},
        {"an ID a view already has", call(message(prefab.guid, kWhole, 2, {own[4], own[3]})),
         "A Network.Instantiate from player 1 reusing the view ID '", false},
    };
    // Clones from earlier cases stay until the prefab is destroyed, so the loop compares the
    // numbers before and after a packet. Looking for the root's name alone counts a clone once,
    // whatever children it has.
    auto clones = [] {
        dynamic_array<Object*> all(kMemTempAlloc);
        FindLoadedObjectsOfClass(ClassID(GameObject), all);
        return std::count_if(all.begin(), all.end(), [](Object* o) { return std::string(o->GetName()) == "Crate(Clone)"; });
    };
    // The order of the cases matters. The case with one ID gives own[3] to a clone that stays, and
    // the last case sends own[3] again behind the unused own[4]; moved ahead of the other, it
    // would find nothing reused. The refused cases give their IDs to no view, which leaves own[0]
    // and own[1] free for the case with three IDs.
    for (const Case& c : cases)
    {
        log.Clear();
        const auto before = clones();
        const size_t buffered = server.GetRPCBuffer().size();
        server.ProcessPacketForTesting(c.packet.data(), c.packet.size(), client.GetOwnAddress());
        EXPECT_EQ(CountStarting(log.Messages(), c.logged), 1u) << c.why;
        EXPECT_EQ(clones() - before, c.cloned ? 1 : 0) << c.why;
        // A refused message is kept for nobody; one only the prefab lookup failed is still passed on.
        const bool refused = c.logged.rfind("A ", 0) == 0;
        // The expectation is taken from the wording of the log line: one that begins with "A "
        // belongs to a message the server threw away, one that begins with "Network.Instantiate"
        // to a message it still buffers. A new case has to fit this pattern or the expected count
        // will be wrong.
        EXPECT_EQ(server.GetRPCBuffer().size(), buffered + (refused ? 0u : 1u)) << c.why;
    }
    // A client takes instantiations only from the server.
    log.Clear();
    // Handed in below with the client's own address as its source, which is not the server's. That
    // alone must stop the message, whatever the payload holds.
    const std::vector<uint8_t> fromPeer = call(message(prefab.guid, kWhole, 2, {own[0], own[1]}));
    client.ProcessPacketForTesting(fromPeer.data(), fromPeer.size(), client.GetOwnAddress());
    EXPECT_GE(CountStarting(log.Messages(), "A remote call '__RPCNetworkInstantiate' from"), 1u);
}

namespace
{
// The server's scripts of a player's clone: a call to the others as soon as it exists.
void CallTheOthersFromTheServersClone(GameObject& root, const NetworkMessageInfo& info)
{
    NetworkView* view = root.QueryComponent<NetworkView>();
    // The notifier is shared by all managers of the process, so this picks out the one situation
    // wanted: the clone that the server makes for a player. Without the check of the peer type, a
    // client could send the call for its clone as well.
    if (!view || view->GetManager().GetPeerType() != NetworkManager::kServer || info.sender == 0)
        return;
    netkit::BitStream args;
    args.WriteInt32(41);
    view->GetManager().SendRPC(*view, "Opened", NetworkManager::kRPCOthers, 0, args);
}
} // namespace

TEST_F(LegacyNetwork, ACallTheServersCloneSendsAtOnceReachesTheOthersAfterTheInstantiate)
{
    NetworkManager& server = Server();
    NetworkManager& a = Join();
    NetworkManager& b = Join();
    CratePrefab prefab(managers);
    for (auto& m : managers)
        m->RegisterRPC("Opened");
    NetworkManager::SetInstantiateNotifier(&CallTheOthersFromTheServersClone);
    // The notifier is static. A destructor resets it even when a failed ASSERT returns early,
    // which would otherwise leave it set for later tests.
    struct Reset
    {
        ~Reset() { NetworkManager::SetInstantiateNotifier(nullptr); }
    } reset;

    // One call sets off the whole chain: `a` makes its clone and tells the server, the server
    // makes its own, and the notifier sends Opened from that clone at once. `b` learns of the
    // object from the server too, so the instantiate has to go out to `b` ahead of Opened; the
    // other way round, `b` would have no view to run the call on.
    auto* own = dynamic_cast<GameObject*>(a.NetworkInstantiate(*prefab.root, Vector3f(0, 1, 0), Quaternionf::identity(), 0));
    ASSERT_NE(own, nullptr);
    const NetworkViewID id = own->QueryComponent<NetworkView>()->GetViewID();
    const auto calledOn = [&](const NetworkManager& m) {
        return std::count_if(s_Calls.begin(), s_Calls.end(), [&](const ReceivedCall& c) { return c.manager == &m && c.name == "Opened"; });
    };
    // kRPCOthers sent by the server means both clients, `a` included, even though `a` made the
    // object. Each must run the call exactly once.
    ASSERT_TRUE(Pump([&] { return calledOn(a) == 1 && calledOn(b) == 1; })) << "the other client ran the call on its clone";
    EXPECT_NE(b.FindView(id), nullptr);
    EXPECT_NE(server.FindView(id), nullptr);
    EXPECT_EQ(CountStarting(log.Messages(), "Could't invoke RPC function 'Opened'"), 0u);
    for (const ReceivedCall& c : s_Calls)
        EXPECT_EQ(c.value, 41);
}

namespace
{
// Finds the text anywhere in a line, for messages with an address or another changing part in
// front of it. It tells nothing about how often the line was logged; CountStarting does that.
bool Logs(const LogCapture& log, const std::string& text)
{
    const std::vector<std::string> lines = log.Messages();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

NetworkManager& UseProxy(NetworkManager& m, const ProxyDouble& proxy)
{
    // Both settings have to be in place before InitializeServer or Connect: a server asks the
    // proxy for a port once it is started, and a connect without a proxy address fails at once.
    m.SetUseProxy(true);
    m.SetProxyAddress(proxy.GetAddress());
    return m;
}
} // namespace

// A client reaching the server only through the proxy joins, gets the server's state,
// sends its own view's state and calls both ways, and its leaving reaches the server:
// every message crosses the proxy with the far end's address, over lossy links.
TEST_F(LegacyNetwork, AClientThroughTheProxyJoinsSyncsAndCallsAsADirectOneDoes)
{
    ProxyDouble proxy;
    ASSERT_TRUE(proxy.Start());
    // The proxy is captured by reference, which is good as long as no frame runs after the test
    // body has ended; TearDown runs none.
    onFrame = [&](double t) { proxy.Update(t); };
    managers.push_back(std::make_unique<NetworkManager>());
    NetworkManager& server = UseProxy(*managers.back(), proxy);
    server.SetDebugLevel(2);
    Lossy(server, 7);
    ASSERT_TRUE(server.InitializeServer(0, 8));
    port = server.GetOwnAddress().port;
    // The relay port is 0 until the proxy has answered. The client may connect only after that,
    // because a proxy turns away joins to a server it does not relay for.
    ASSERT_TRUE(Pump([&] { return server.GetRelayPort() != 0; }));
    EXPECT_EQ(server.GetRelayPort(), proxy.GetAddress().port);
    EXPECT_EQ(CountStarting(log.Messages(), "Successfully initialized relay service from proxy server. Using port " +
                                                std::to_string(proxy.GetAddress().port) + "."),
              1u);
    NetworkView& serverCube = Cube(server, NetworkViewID::Scene(1));
    TransformOf(serverCube).SetLocalPosition(Vector3f(1, 2, 3));
    server.RegisterRPC("Hit");

    managers.push_back(std::make_unique<NetworkManager>());
    NetworkManager& client = UseProxy(*managers.back(), proxy);
    client.SetDebugLevel(2);
    Lossy(client, 31);
    client.RegisterRPC("Hit");
    NetworkView& clientCube = Cube(client, NetworkViewID::Scene(1));
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(Pump([&] { return client.GetPeerType() == NetworkManager::kClient; }));
    ASSERT_EQ(server.GetPlayers().size(), 1u);
    const NetworkManager::PlayerEntry& player = server.GetPlayers()[0];
    EXPECT_TRUE(player.relayed);
    EXPECT_EQ(player.address, client.GetOwnAddress()) << "the client's own address, not the proxy's";
    EXPECT_EQ(CountStarting(log.Messages(), "Registering new proxied client " + client.GetOwnAddress().ToString()), 1u);
    EXPECT_EQ(CountStarting(log.Messages(), "Sending init req. to 127.0.0.1:" + std::to_string(port) + ", relayed through proxy"), 1u);

    // The server's state reaches the client through the proxy.
    EXPECT_TRUE(Pump([&] { return TransformOf(clientCube).GetLocalPosition() == Vector3f(1, 2, 3); }));
    // The client's own view: its state goes to the proxy marked, and the server hears it as the client's.
    const NetworkViewID own = client.AllocateViewID();
    ASSERT_NE(own, NetworkViewID::Unassigned());
    NetworkView& onServer = Cube(server, own);
    NetworkView& onClient = Cube(client, own);
    TransformOf(onClient).SetLocalPosition(Vector3f(-4, 0.5f, 2));
    EXPECT_TRUE(Pump([&] { return TransformOf(onServer).GetLocalPosition() == Vector3f(-4, 0.5f, 2); }));
    EXPECT_GE(CountStarting(log.Messages(), "State update from client " + client.GetOwnAddress().ToString() + ", through proxy"), 1u);

    // Calls both ways: the server runs the client's with the client as sender.
    netkit::BitStream args;
    args.WriteInt32(7);
    ASSERT_TRUE(client.SendRPC(onClient, "Hit", NetworkManager::kRPCServer, 0, args));
    netkit::BitStream back;
    back.WriteInt32(9);
    ASSERT_TRUE(server.SendRPC(serverCube, "Hit", NetworkManager::kRPCOthers, 0, back));
    ASSERT_TRUE(Pump([&] { return s_Calls.size() == 2; }));
    for (int i = 0; i < 50; ++i)
        Frame();
    ASSERT_EQ(s_Calls.size(), 2u);
    // The two calls travel in opposite directions and may finish in either order. Sorted by value,
    // entry 0 is the client's 7, run on the server, and entry 1 the server's 9, run on the client.
    std::sort(s_Calls.begin(), s_Calls.end(), [](const ReceivedCall& a, const ReceivedCall& b) { return a.value < b.value; });
    EXPECT_EQ(s_Calls[0].manager, &server);
    EXPECT_EQ(s_Calls[0].value, 7);
    EXPECT_EQ(s_Calls[0].sender, player.playerIndex);
    EXPECT_EQ(s_Calls[1].manager, &client);
    EXPECT_EQ(s_Calls[1].value, 9);
    EXPECT_EQ(s_Calls[1].sender, 0);
    EXPECT_GT(proxy.GetRelayedToServers(), 0u);
    EXPECT_GT(proxy.GetRelayedToClients(), 0u);
    EXPECT_EQ(proxy.GetRefused(), 0u);

    // Leaving: the proxy passes the notice on, and the server lets the player go.
    const int32_t index = player.playerIndex;
    // `player` refers into the server's list, which loses its entry once this disconnect arrives.
    // The index was copied for that reason, and `player` must not be read from here on.
    client.Disconnect();
    ASSERT_TRUE(Pump([&] { return server.GetPlayers().empty(); }));
    EXPECT_EQ(CountStarting(log.Messages(), "A proxied client has disconnected from this server. Player ID " + std::to_string(index)), 1u);
    // The log has not been cleared since the test began, so this covers the whole session: repeats
    // and late packets on the lossy links must not end in a refusal or a drop either.
    for (const char* bad : {"was dropped", "was refused", "Unhandled", "was ignored"})
        for (const std::string& line : log.Messages())
            EXPECT_EQ(line.find(bad), std::string::npos) << line;
}

// What the proxy says and what comes as relayed is checked where it enters: a proxy out of
// ports, a relayed message from anyone but the proxy, shorter than its header, for a
// player the proxy did not bring, or a proxied join to a server with a password.
TEST_F(LegacyNetwork, TheProxysAnswersAndRelayedMessagesAreCheckedWhereTheyEnter)
{
    ProxyDouble proxy;
    ASSERT_TRUE(proxy.Start());
    // Makes the proxy answer that it has no port to give. The server runs on without a relay: its
    // relay port stays 0 and the direct client below still gets in as the first player.
    proxy.AnswerRelayPort(0);
    onFrame = [&](double t) { proxy.Update(t); };
    managers.push_back(std::make_unique<NetworkManager>());
    NetworkManager& server = UseProxy(*managers.back(), proxy);
    server.SetDebugLevel(2);
    ASSERT_TRUE(server.InitializeServer(0, 8));
    port = server.GetOwnAddress().port;
    ASSERT_TRUE(Pump([&] { return CountStarting(log.Messages(), "Failed to initialize relay service from proxy server. No available ports reported.") == 1; }));
    EXPECT_EQ(server.GetRelayPort(), 0);
    NetworkManager& direct = Join(false);
    ASSERT_EQ(server.GetPlayers().size(), 1u);
    server.RegisterRPC("Hit");

    // Builds what a proxy sends: the relay header with the client's address, then the client's
    // message from the next whole byte on. An empty body leaves a header with nothing to relay,
    // which one of the cases needs.
    auto relayed = [](uint8_t id, const netkit::SystemAddress& client, std::vector<uint8_t> body) {
        netkit::BitStream s;
        NetworkManager::WriteRelayHeader(s, id, client);
        std::vector<uint8_t> p(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
        p.insert(p.end(), body.begin(), body.end());
        return p;
    };
    netkit::SystemAddress stranger;
    stranger.ip = 0x7F000001u;
    stranger.port = 40001;
    netkit::BitStream init;
    init.WriteUInt8(NetworkManager::kClientInitRequest);
    init.WriteInt32(2);
    init.WriteInt32(NetworkManager::kProtocolVersion);
    const std::vector<uint8_t> join = relayed(NetworkManager::kProxyFromClient, stranger,
                                              std::vector<uint8_t>(init.GetData(), init.GetData() + init.GetNumberOfBytesUsed()));
    struct Case
    {
        const char* why;
        std::vector<uint8_t> packet;
        netkit::SystemAddress from;
        const char* logged;
    };
    const Case cases[] = {
        {"a relayed join from someone else", join, stranger, "which is not this server's proxy, was dropped"},
        {"a proxy answer from someone else", {136, 0, 0, 0, 2, 0x27, 0x10}, stranger, "which is not this server's proxy, was dropped"},
        {"shorter than the relay header", {135, 1, 2, 3}, proxy.GetAddress(), "shorter than its relay header was dropped"},
        {"a header and no message", relayed(135, stranger, {}), proxy.GetAddress(), "shorter than its relay header was dropped"},
        {"a timestamp without its time", relayed(135, stranger, {27, 0, 0, 0}), proxy.GetAddress(), "shorter than its relay header was dropped"},
        {"a damaged answer", {136, 0, 0}, proxy.GetAddress(), "A damaged answer from the proxy server was dropped"},
        {"a call for the direct player", relayed(135, direct.GetOwnAddress(), {11, 0, 0}), proxy.GetAddress(), "which is no proxied player, was dropped"},
    };
    // The same bytes can be right or wrong depending on their source, so each case names one:
    // `join` is dropped here, coming from the stranger, and is let in further down, coming from
    // the proxy. The player count has to stay at 1, the direct client.
    for (const Case& c : cases)
    {
        log.Clear();
        server.ProcessPacketForTesting(c.packet.data(), c.packet.size(), c.from);
        const std::vector<std::string> lines = log.Messages();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(c.logged) != std::string::npos; })) << c.why;
        EXPECT_EQ(server.GetPlayers().size(), 1u) << c.why;
    }
    // The relay carries no proof of a password: a proxied join to a server with one is refused.
    server.GetPeer()->SetIncomingPassword("sesame");
    log.Clear();
    server.ProcessPacketForTesting(join.data(), join.size(), proxy.GetAddress());
    EXPECT_EQ(server.GetPlayers().size(), 1u);
    EXPECT_EQ(CountStarting(log.Messages(), "A proxied client 127.0.0.1:40001 was refused"), 1u);
    server.GetPeer()->SetIncomingPassword("");
    // The very packet that was refused above is let in now, so nothing in the packet itself was
    // the reason for the refusal.
    server.ProcessPacketForTesting(join.data(), join.size(), proxy.GetAddress());
    EXPECT_EQ(server.GetPlayers().size(), 2u);
    EXPECT_TRUE(server.GetPlayers()[1].relayed);
    // Relayed joins count against the player limit as direct ones do: 8 in all, whatever the proxy sends.
    for (uint16_t p = 40002; p < 40020; ++p)
    {
        // Ports 40002 to 40019 make 18 different clients. Two players are in already, so six of
        // these fit and the other twelve must be refused.
        netkit::SystemAddress more = stranger;
        more.port = p;
        const std::vector<uint8_t> another = relayed(NetworkManager::kProxyFromClient, more,
                                                     std::vector<uint8_t>(init.GetData(), init.GetData() + init.GetNumberOfBytesUsed()));
        server.ProcessPacketForTesting(another.data(), another.size(), proxy.GetAddress());
    }
    EXPECT_EQ(server.GetPlayers().size(), 8u);
    EXPECT_TRUE(Logs(log, "was refused: the server has its 8 players"));

    // A client naming a server a proxy does not relay for hears so at once instead of waiting.
    ProxyDouble other;
    ASSERT_TRUE(other.Start());
    // Replaces the earlier hook, so it has to go on running the first proxy as well.
    onFrame = [&](double t) {
        proxy.Update(t);
        other.Update(t);
    };
    managers.push_back(std::make_unique<NetworkManager>());
    NetworkManager& astray = UseProxy(*managers.back(), other);
    astray.SetDebugLevel(2);
    // Connect gives true because it merely starts the attempt; the answer comes with later frames.
    // `other` was not asked to relay for this server, so it counts one refusal and keeps no
    // client.
    ASSERT_TRUE(astray.Connect("127.0.0.1", port));
    ASSERT_TRUE(Pump([&] { return Logs(log, "The server closed the connection"); }));
    EXPECT_NE(astray.GetPeerType(), NetworkManager::kClient);
    EXPECT_EQ(other.GetRefused(), 1u);
    EXPECT_TRUE(other.GetClients().empty());

    // No proxy address: nothing is sent to an outside default.
    NetworkManager lost;
    lost.SetUseProxy(true);
    log.Clear();
    // Fails before a peer is made, so the caller learns of the missing address from the return
    // value and does not have to wait for a timeout.
    EXPECT_FALSE(lost.Connect("127.0.0.1", port));
    EXPECT_EQ(CountStarting(log.Messages(), "Cannot resolve proxy address"), 1u);
    EXPECT_EQ(lost.GetPeer(), nullptr);
}

// A join the server refuses, through the proxy or direct, is told so: the proxied client's
// link to the proxy stays up and would never time out, and relayed players fill the limit
// a direct join is held to.
TEST_F(LegacyNetwork, ARefusedJoinHearsWhyThroughTheProxyOrDirect)
{
    ProxyDouble proxy;
    ASSERT_TRUE(proxy.Start());
    onFrame = [&](double t) { proxy.Update(t); };
    managers.push_back(std::make_unique<NetworkManager>());
    NetworkManager& server = UseProxy(*managers.back(), proxy);
    server.SetDebugLevel(2);
    // The limit of one is filled by the first proxied client, so the proxied and the direct join
    // of the first two cases both meet a full server.
    ASSERT_TRUE(server.InitializeServer(0, 1));
    port = server.GetOwnAddress().port;
    ASSERT_TRUE(Pump([&] { return server.GetRelayPort() != 0; }));
    const auto proxied = [&] {
        managers.push_back(std::make_unique<NetworkManager>());
        NetworkManager& m = UseProxy(*managers.back(), proxy);
        m.SetDebugLevel(2);
        EXPECT_TRUE(m.Connect("127.0.0.1", port));
        return &m;
    };
    NetworkManager& first = *proxied();
    ASSERT_TRUE(Pump([&] { return first.GetPeerType() == NetworkManager::kClient; }));

    struct Case
    {
        const char* why;
        bool viaProxy;
        const char* password;
        const char* heard;
    };
    const Case cases[] = {
        {"a proxied join past the limit", true, "", "The system we attempted to connect to is not accepting new connections."},
        {"a direct join past the relayed players", false, "", "The system we attempted to connect to is not accepting new connections."},
        {"a proxied join to a server with a password", true, "sesame", "has refused our connection"},
    };
    for (const Case& c : cases)
    {
        server.GetPeer()->SetIncomingPassword(c.password);
        if (*c.password && !server.GetPlayers().empty())
        {
            first.Disconnect();   // room, so only the password refuses
            ASSERT_TRUE(Pump([&] { return server.GetPlayers().empty(); }));
        }
        // Cleared after the first client has left, not before: the checks below read the log for
        // this one join, and the lines of that leave must not be among them.
        log.Clear();
        NetworkManager* late = nullptr;
        if (c.viaProxy)
            late = proxied();
        else
        {
            managers.push_back(std::make_unique<NetworkManager>());
            late = managers.back().get();
            late->SetDebugLevel(2);
            ASSERT_TRUE(late->Connect("127.0.0.1", port));
        }
        // 1000 frames give the join ten simulated seconds to hear the reason, a quarter of the
        // usual wait. The frames after it give a second report for the same failure time to turn
        // up.
        EXPECT_TRUE(Pump([&] { return Logs(log, c.heard); }, 1000)) << c.why;
        for (int i = 0; i < 50; ++i)
            Frame();
        EXPECT_NE(late->GetPeerType(), NetworkManager::kClient) << c.why;
        EXPECT_TRUE(Logs(log, "was refused")) << c.why;
        EXPECT_FALSE(Logs(log, "The server closed the connection")) << c.why << ": one failure, not a leave as well";
        EXPECT_LE(server.GetPlayers().size(), 1u) << c.why;
    }
}

// A client that knows the server only by its GUID: the facilitator tells both where the
// other is, each side's probes open the path, and the client then joins as a direct one.
TEST_F(LegacyNetwork, AClientReachesAServerByItsGuidThroughTheFacilitator)
{
    FacilitatorDouble facilitator;
    ASSERT_TRUE(facilitator.Start());
    onFrame = [&](double t) { facilitator.Update(t); };
    managers.push_back(std::make_unique<NetworkManager>());
    NetworkManager& server = *managers.back();
    server.SetDebugLevel(2);
    // The server asks for NAT help itself. The client below does not have to, since ConnectToGuid
    // turns it on for its session.
    server.SetUseNat(true);
    server.SetFacilitatorAddress(facilitator.GetAddress());
    Lossy(server, 7);
    ASSERT_TRUE(server.InitializeServer(0, 8));
    port = server.GetOwnAddress().port;
    // The server must be registered before the client asks for it, or the facilitator would answer
    // that the target is not connected.
    ASSERT_TRUE(Pump([&] { return facilitator.GetPeers().size() == 1; }));
    EXPECT_TRUE(Logs(log, "Connected to facilitator at " + facilitator.GetAddress().ToString()));
    NetworkView& serverCube = Cube(server, NetworkViewID::Scene(1));
    TransformOf(serverCube).SetLocalPosition(Vector3f(1, 2, 3));

    managers.push_back(std::make_unique<NetworkManager>());
    NetworkManager& client = *managers.back();
    client.SetDebugLevel(2);
    client.SetFacilitatorAddress(facilitator.GetAddress());
    Lossy(client, 31);
    NetworkView& clientCube = Cube(client, NetworkViewID::Scene(1));
    const std::string guid = server.GetGuidText();
    // The GUID is written as 16 hexadecimal digits with its leading zeros, so 5 would be
    // 0000000000000005.
    ASSERT_EQ(guid.size(), 16u);
    ASSERT_TRUE(client.ConnectToGuid(guid));
    ASSERT_TRUE(Pump([&] { return client.GetPeerType() == NetworkManager::kClient; }));
    EXPECT_TRUE(Logs(log, "Doing NAT punch through to " + guid + " using " + facilitator.GetAddress().ToString()));
    EXPECT_TRUE(Logs(log, "Successfully performed NAT punchthrough to 127.0.0.1:" + std::to_string(port)));
    EXPECT_TRUE(Logs(log, "Successfully accepted NAT punchthrough connection from " + client.GetOwnAddress().ToString()));
    ASSERT_EQ(server.GetPlayers().size(), 1u);
    EXPECT_EQ(server.GetPlayers()[0].address, client.GetOwnAddress());
    EXPECT_FALSE(server.GetPlayers()[0].relayed);
    EXPECT_TRUE(Pump([&] { return TransformOf(clientCube).GetLocalPosition() == Vector3f(1, 2, 3); }));
    ASSERT_EQ(facilitator.GetRequests().size(), 1u);
    EXPECT_TRUE(facilitator.GetRequests()[0].known);
    // The client leaves the facilitator once the path is open; the server stays for the next join.
    EXPECT_FALSE(client.GetPeer()->IsConnectedTo(facilitator.GetAddress()));
    EXPECT_TRUE(Pump([&] { return facilitator.GetPeers().size() == 1; }));
    EXPECT_TRUE(server.GetPeer()->IsConnectedTo(facilitator.GetAddress()));
    EXPECT_EQ(client.GetPeerType(), NetworkManager::kClient);
    for (const char* bad : {"was dropped", "was refused", "Unhandled", "failed"})
        EXPECT_FALSE(Logs(log, bad)) << bad;
}

// A GUID the facilitator does not know, a target that never answers the probes, the
// results' own edge cases, and the client's refusals before anything is sent.
TEST_F(LegacyNetwork, APunchThroughThatCannotReachItsTargetFailsWithItsLine)
{
    FacilitatorDouble facilitator;
    ASSERT_TRUE(facilitator.Start());
    onFrame = [&](double t) { facilitator.Update(t); };
    managers.push_back(std::make_unique<NetworkManager>());
    NetworkManager& client = *managers.back();
    client.SetDebugLevel(2);
    client.SetFacilitatorAddress(facilitator.GetAddress());
    // Well formed but known to nobody: it passes the client's own check and is turned down by the
    // facilitator.
    ASSERT_TRUE(client.ConnectToGuid("00000000000000ab"));
    ASSERT_TRUE(Pump([&] { return Logs(log, "NAT target 00000000000000ab not connected to NAT facilitator " + facilitator.GetAddress().ToString()); }));
    EXPECT_NE(client.GetPeerType(), NetworkManager::kClient);

    // A server that vanished without a word: the facilitator still lists it, its address never answers.
    {
        // Not in `managers`, so Frame does not update it and the pump's condition does so itself.
        // Two peers at the facilitator are this server and the client, which is still connected
        // from the attempt before.
        NetworkManager gone;
        gone.SetUseNat(true);
        gone.SetFacilitatorAddress(facilitator.GetAddress());
        ASSERT_TRUE(gone.InitializeServer(0, 8));
        ASSERT_TRUE(Pump([&] {
            gone.NetworkUpdate(now);
            return facilitator.GetPeers().size() == 2;
        }));
        const std::string guid = gone.GetGuidText();
        gone.GetPeer()->Shutdown();
        log.Clear();
        ASSERT_TRUE(client.ConnectToGuid(guid));
        ASSERT_TRUE(Pump([&] { return Logs(log, "Initiating NAT punchthrough attempt to target " + guid + " failed"); }, 1000));
        EXPECT_NE(client.GetPeerType(), NetworkManager::kClient);
    }

    // Results as they arrive, each with its line: the facilitator's answers only from it, the
    // punch-through's verdicts only from its own queue (a forged success would redirect the join).
    NetworkManager& server = Server(false);
    // Set after the server has started, so it did not start with NAT on. The address is needed
    // here because the checks below compare the sender of an answer with it.
    server.SetUseNat(true);
    server.SetFacilitatorAddress(facilitator.GetAddress());
    netkit::SystemAddress stranger;
    stranger.ip = 0x7F000001u;
    stranger.port = 40001;
    struct Case
    {
        std::vector<uint8_t> packet;
        bool queued;   // the punch-through client's own result, not the wire's
        netkit::SystemAddress from;
        const char* logged;
    };
    const netkit::SystemAddress from = facilitator.GetAddress();
    // Queued results carry GUID 5 and the complete answers from the wire end in 9, which is where
    // the two numbers in the expected lines come from. A 73 without its byte is treated like a 73
    // with byte 0, as a failure, while a 74 without its byte is dropped. The same two off the wire
    // are dropped even when they bear the facilitator's address.
    const Case cases[] = {
        {{74}, true, from, "without its byte was dropped"},
        {{73}, true, from, "Receiving NAT punchthrough attempt from target 0000000000000005 failed"},
        {{73, 0x00}, true, from, "Receiving NAT punchthrough attempt from target 0000000000000005 failed"},
        {{69, 1, 2}, false, from, "A damaged NAT punch-through answer 69"},
        {{71, 0, 0, 0, 0, 0, 0, 0, 9}, false, from, "Connection to target 0000000000000009 lost"},
        {{74, 1}, false, stranger, "off the wire was dropped"},
        {{74, 1}, false, from, "off the wire was dropped"},
        {{73, 0x80}, false, stranger, "off the wire was dropped"},
        {{69, 0, 0, 0, 0, 0, 0, 0, 9}, false, stranger, "which is not the facilitator, was dropped"},
        {{71, 0, 0, 0, 0, 0, 0, 0, 9}, false, stranger, "which is not the facilitator, was dropped"},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        // There are two ways in. NatResultForTesting stands for the manager's own punch-through
        // client, the other call for a datagram from outside. The source of a verdict decides its
        // fate, so the two must not share a path.
        if (c.queued)
        {
            netkit::Packet result;
            result.data = c.packet;
            result.address = c.from;
            result.guid = 5;
            server.NatResultForTesting(result);
        }
        else
            server.ProcessPacketForTesting(c.packet.data(), c.packet.size(), c.from, 5);
        EXPECT_TRUE(Logs(log, c.logged)) << c.logged << "; got " << (log.Messages().empty() ? "" : log.Messages().back());
        EXPECT_FALSE(Logs(log, "Successfully performed")) << c.logged;
    }
    // NAT was the GUID session's alone: hosting afterwards does not reach for the facilitator.
    ASSERT_TRUE(client.GetUseNat());
    log.Clear();
    ASSERT_TRUE(client.InitializeServer(0, 8));
    EXPECT_FALSE(client.GetUseNat());
    EXPECT_FALSE(Logs(log, "reachable through the NAT facilitator"));
    NetworkManager idle;
    // One text is not hexadecimal, one is empty and one is longer than 16 digits. The well-formed
    // GUID tried after them fails as well, since this manager has no facilitator address, and it
    // leaves no peer behind.
    for (const char* bad : {"xyz", "", "00000000000000000"})
        EXPECT_FALSE(idle.ConnectToGuid(bad)) << bad;
    log.Clear();
    EXPECT_FALSE(idle.ConnectToGuid("00000000000000ab"));
    EXPECT_TRUE(Logs(log, "Cannot resolve facilitator address"));
    EXPECT_EQ(idle.GetPeer(), nullptr);
}

namespace
{
std::vector<int64_t> s_FailedToConnect;
// The failure code arrives as the message's int. Keeping each one in a list lets the test check
// both the code and that it came once.
void RecordFailedToConnect(Object*, int, MessageData& data) { s_FailedToConnect.push_back(data.intValue); }

// Drops its first `drops` outgoing datagrams and counts those that came in.
class PingTapSocket final : public netkit::DatagramSocket
{
public:
    PingTapSocket(std::unique_ptr<netkit::DatagramSocket> inner, int drops, int* received) : m_Inner(std::move(inner)), m_Drops(drops), m_Received(received) {}
    bool SendTo(const uint8_t* data, size_t length, const netkit::SystemAddress& to) override
    {
        // A dropped datagram is reported as sent, just as with UDP: the sender can notice the loss
        // only by the missing answer.
        if (m_Drops > 0)
        {
            --m_Drops;
            return true;
        }
        return m_Inner->SendTo(data, length, to);
    }
    bool ReceiveFrom(std::vector<uint8_t>& data, netkit::SystemAddress& from) override
    {
        const bool got = m_Inner->ReceiveFrom(data, from);
        // The counter belongs to the test and may be null, for a socket where the drops are all
        // that matters. An empty read does not count.
        if (got && m_Received)
            ++*m_Received;
        return got;
    }
    netkit::SystemAddress GetBoundAddress() const override { return m_Inner->GetBoundAddress(); }

private:
    std::unique_ptr<netkit::DatagramSocket> m_Inner;
    int m_Drops;
    int* m_Received;
};
} // namespace

// A host's internal addresses: each is pinged, the one that answers is joined; a pong from
// anyone else is no server; silence for more than 5 s gives up with -5, once.
TEST_F(LegacyNetwork, AClientJoinsTheFirstInternalAddressToAnswerItsPing)
{
    // The callback is registered for Transform, so the Listener object made below, which has one,
    // receives the message. The tables are built after the registration so that they take it in.
    RegisterMessageCallback(ClassID(Transform), kMessageOnFailedToConnect, &RecordFailedToConnect, MessageIdentifier::kInt);
    BuildMessageTables();
    s_FailedToConnect.clear();
    const char* const components[] = {"Transform", nullptr};
    objects.push_back(CreateGameObjectWithComponents("Listener", components));
    // Bound and never read: an address that stays silent.
    const std::unique_ptr<netkit::DatagramSocket> silent = netkit::OpenLoopbackSocket(0);
    ASSERT_NE(silent, nullptr);
    NetworkManager& server = Server();
    managers.push_back(std::make_unique<NetworkManager>());
    NetworkManager& client = *managers.back();
    client.SetDebugLevel(2);
    Lossy(client, 5);
    const netkit::SystemAddress serverAt = server.GetOwnAddress();
    // The silent address stands first in the list, yet the server must be the one joined: the
    // answer decides, not the position.
    ASSERT_TRUE(client.ConnectInternally({silent->GetBoundAddress(), serverAt}));
    EXPECT_TRUE(client.IsPingingNatTarget());
    EXPECT_TRUE(Logs(log, "Pinging NAT target(s) internally: " + silent->GetBoundAddress().ToString() + ", " + serverAt.ToString()));
    ASSERT_TRUE(Pump([&] { return client.GetPeerType() == NetworkManager::kClient; }));
    EXPECT_TRUE(Logs(log, "Received pong from " + serverAt.ToString()));
    EXPECT_FALSE(client.IsPingingNatTarget());
    ASSERT_EQ(server.GetPlayers().size(), 1u);
    EXPECT_EQ(server.GetPlayers()[0].address, client.GetOwnAddress());
    // Long past the give-up time: a joined client has nothing to give up.
    Frame(6000.0);
    EXPECT_FALSE(Logs(log, "Unable to connect internally"));
    EXPECT_TRUE(s_FailedToConnect.empty());

    // Only silence: still waiting at 5 s, given up just after, and not again.
    log.Clear();
    ASSERT_TRUE(client.ConnectInternally({silent->GetBoundAddress()}));
    const uint8_t pong[] = {netkit::ID_PONG};
    netkit::SystemAddress stranger = silent->GetBoundAddress();
    // Same IP as the pinged address but the next port; after 65535 it takes 1, as adding one would
    // wrap to 0. A pong has to match in the port too.
    stranger.port = uint16_t(stranger.port == 65535 ? 1 : stranger.port + 1);
    client.ProcessPacketForTesting(pong, 1, stranger);
    EXPECT_TRUE(Logs(log, "A pong from " + stranger.ToString() + ", which was not pinged, was ignored"));
    EXPECT_TRUE(client.IsPingingNatTarget());
    // Exactly 5000 ms into the wait: the limit has to be passed, not merely reached. One more
    // millisecond ends the wait, and the 6000 ms after that show that the failure is reported
    // once.
    Frame(5000.0);
    EXPECT_TRUE(client.IsPingingNatTarget());
    EXPECT_TRUE(s_FailedToConnect.empty());
    Frame(1.0);
    EXPECT_FALSE(client.IsPingingNatTarget());
    EXPECT_TRUE(Logs(log, "Unable to connect internally to NAT target(s), no response."));
    Frame(6000.0);
    EXPECT_EQ(s_FailedToConnect, std::vector<int64_t>{-5});
    EXPECT_NE(client.GetPeerType(), NetworkManager::kClient);
    EXPECT_EQ(client.GetServerAddressForTesting(), netkit::SystemAddress());

    // A disconnect ends the wait; a list of none or of too many is refused before any peer starts.
    ASSERT_TRUE(client.ConnectInternally({silent->GetBoundAddress()}));
    client.Disconnect();
    EXPECT_FALSE(client.IsPingingNatTarget());
    NetworkManager idle;
    EXPECT_FALSE(idle.ConnectInternally({}));
    EXPECT_FALSE(idle.ConnectInternally(std::vector<netkit::SystemAddress>(NetworkManager::kMaxNatPingTargets + 1, serverAt)));
    EXPECT_EQ(idle.GetPeer(), nullptr);

    // Exact sockets from here on: the first ping is lost, and the answer to the next one
    // waits in the socket through a frame longer than the give-up time.
    int serverHeard = 0;
    managers.push_back(std::make_unique<NetworkManager>());
    NetworkManager& direct = *managers.back();
    direct.SetSocketWrapperForTesting([&serverHeard](std::unique_ptr<netkit::DatagramSocket> s) {
        return std::unique_ptr<netkit::DatagramSocket>(new PingTapSocket(std::move(s), 0, &serverHeard));
    });
    ASSERT_TRUE(direct.InitializeServer(0, 8));
    managers.push_back(std::make_unique<NetworkManager>());
    NetworkManager& late = *managers.back();
    // Loses one datagram, the first ping, so the join depends on the manager sending another.
    late.SetSocketWrapperForTesting([](std::unique_ptr<netkit::DatagramSocket> s) {
        return std::unique_ptr<netkit::DatagramSocket>(new PingTapSocket(std::move(s), 1, nullptr));
    });
    // An update before the connect, so that this new manager has seen the test's clock when its
    // wait begins.
    late.NetworkUpdate(now);
    s_FailedToConnect.clear();
    log.Clear();
    ASSERT_TRUE(late.ConnectInternally({direct.GetOwnAddress()}));
    // Each second unanswered brings another ping, until one reaches the server.
    const double pinged = now;
    // Updated by hand, `late` before `direct`, and the loop ends in the round in which the server
    // hears the ping. The pong is then still unread in the socket of `late`. Frame would update
    // `direct` first, as the older of the two, and `late` could read the pong in the same round.
    // The bound of 4000 ms stays under the 5000 ms limit, so a ping that is not repeated fails
    // here and not as a timeout.
    for (int i = 0; i < 4000 && serverHeard == 0 && now - pinged < 4000.0; ++i)
    {
        now += 10.0;
        late.NetworkUpdate(now);
        direct.NetworkUpdate(now);
        std::this_thread::yield();
    }
    ASSERT_GT(serverHeard, 0) << "the lost ping was never sent again";
    EXPECT_TRUE(late.IsPingingNatTarget());
    now += 6000.0;
    // This single update finds both a pong in the socket and a wait of more than 6000 ms. It has
    // to read the socket before it judges the time, or a server that did answer would be given up.
    late.NetworkUpdate(now);
    EXPECT_TRUE(Logs(log, "Received pong from " + direct.GetOwnAddress().ToString()));
    EXPECT_FALSE(Logs(log, "Unable to connect internally"));
    EXPECT_FALSE(late.IsPingingNatTarget());
    ASSERT_TRUE(Pump([&] { return late.GetPeerType() == NetworkManager::kClient; }));
    EXPECT_TRUE(s_FailedToConnect.empty());
}

// A pong is anyone's to send: a burst of them, while nothing is pinged or from an address that
// was not pinged, leaves the log as it was below the full debug level, and the wait goes on.
TEST_F(LegacyNetwork, StrayPongsLeaveTheLogQuietBelowTheFullDebugLevel)
{
    // At level 2 a client logs a pong from an address it did not ping, as the test above shows, so
    // both peers are set to level 1 here.
    NetworkManager& server = Server(false, 1);
    const std::unique_ptr<netkit::DatagramSocket> silent = netkit::OpenLoopbackSocket(0);
    ASSERT_NE(silent, nullptr);
    managers.push_back(std::make_unique<NetworkManager>());
    NetworkManager& client = *managers.back();
    client.SetDebugLevel(1);
    ASSERT_TRUE(client.ConnectInternally({silent->GetBoundAddress()}));
    const uint8_t pong[] = {netkit::ID_PONG};
    netkit::SystemAddress stranger = silent->GetBoundAddress();
    stranger.port = uint16_t(stranger.port == 65535 ? 1 : stranger.port + 1);
    log.Clear();
    // Two situations in one loop: the server has pinged nobody, and the client is waiting for the
    // silent address while the pong comes from the port next to it. Neither may log a line or end
    // the wait.
    for (int i = 0; i < 100; ++i)
    {
        server.ProcessPacketForTesting(pong, 1, stranger);
        client.ProcessPacketForTesting(pong, 1, stranger);
    }
    EXPECT_TRUE(log.ExpectNothing());
    EXPECT_TRUE(client.IsPingingNatTarget());
    EXPECT_EQ(server.GetPeerType(), NetworkManager::kServer);
}

// A server keeps its facilitator: a lost connection is made again, and a move to another
// facilitator (the master server's redirect) leaves the old one, whose notice is ignored.
TEST_F(LegacyNetwork, AServerKeepsItsFacilitatorAcrossALossAndAMove)
{
    FacilitatorDouble first, second;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    onFrame = [&](double t) {
        first.Update(t);
        second.Update(t);
    };
    managers.push_back(std::make_unique<NetworkManager>());
    NetworkManager& server = *managers.back();
    server.SetDebugLevel(2);
    server.SetUseNat(true);
    server.SetFacilitatorAddress(first.GetAddress());
    ASSERT_TRUE(server.InitializeServer(0, 8));
    ASSERT_TRUE(Pump([&] { return first.GetPeers().size() == 1; }));
    // The facilitator ends the link from its side. The line about the loss is waited for first,
    // because a peer count of 1 alone could still be the old connection.
    first.Drop(server.GetOwnAddress(), now);
    ASSERT_TRUE(Pump([&] { return Logs(log, "Connection lost to NAT facilitator, reconnecting."); }));
    ASSERT_TRUE(Pump([&] { return first.GetPeers().size() == 1; })) << "connected again";
    EXPECT_EQ(server.GetPeerType(), NetworkManager::kServer);
    // A redirect naming the same facilitator changes nothing: a later loss is still made good.
    server.ChangeFacilitator(first.GetAddress());
    // Cleared so that the line from the first loss does not satisfy the wait for the second one.
    log.Clear();
    first.Drop(server.GetOwnAddress(), now);
    ASSERT_TRUE(Pump([&] { return Logs(log, "Connection lost to NAT facilitator, reconnecting."); }));
    ASSERT_TRUE(Pump([&] { return first.GetPeers().size() == 1; })) << "connected again";

    server.ChangeFacilitator(second.GetAddress());
    // Both halves are needed: the server must have joined the new facilitator and also have left
    // the old one, or it would be registered with two.
    ASSERT_TRUE(Pump([&] { return second.GetPeers().size() == 1 && first.GetPeers().empty(); }));
    EXPECT_EQ(server.GetFacilitatorAddress(), second.GetAddress());
    log.Clear();
    const uint8_t notice[] = {netkit::ID_DISCONNECTION_NOTIFICATION};
    // A late notice from the facilitator the server has already left. Taken for one from the
    // current facilitator, it would set off a needless reconnect; here it must not even leave a
    // log line.
    server.ProcessPacketForTesting(notice, 1, first.GetAddress());
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
    // A failed connection out leaves the server running.
    const uint8_t failed[] = {netkit::ID_CONNECTION_ATTEMPT_FAILED};
    // This one comes from the current facilitator's address, so it is not set aside as a
    // stranger's. It concerns the server's link outwards and must not touch the session it hosts.
    server.ProcessPacketForTesting(failed, 1, second.GetAddress());
    EXPECT_EQ(server.GetPeerType(), NetworkManager::kServer);
}
