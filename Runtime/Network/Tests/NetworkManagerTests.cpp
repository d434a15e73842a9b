/*
 * Runs NetworkManager in one process, on a clock the tests advance themselves. A server and a
 * client meet over loopback by being updated in turn until the expected state appears. Stored
 * settings go through a write, a patch of the bytes and a read, and are checked after
 * AwakeAfterLoad has run on the copy. The shutdown test depends on the registered input manager,
 * which is process-wide and so is taken out again at the end.
 */
#include "Runtime/Network/NetworkManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Settings/InputManager.h"
#include "Runtime/Network/NetworkClasses.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"

TEST(NetworkManagers, AClientJoinsAServerAndGetsItsPlayerIndex)
{
    LogCapture log;
    NetworkManager server, client;
    server.SetDebugLevel(1);
    client.SetDebugLevel(1);
    ASSERT_TRUE(server.InitializeServer(0, 4));
    const std::string address = "127.0.0.1";
    // The port the server's socket took: the one its start message names.
    uint16_t port = 0;
    // The prefix is 23 characters long, so substr(23) starts at the first digit. With no such line
    // the port stays 0, and the assertion below ends the test before a connect to port 0.
    for (const std::string& m : log.Messages())
        if (m.rfind("Server started on port ", 0) == 0)
            port = uint16_t(std::stoi(m.substr(23)));
    ASSERT_NE(port, 0);
    ASSERT_TRUE(client.Connect(address, port));
    double now = 0.0;
    // Each round is 10 ms, so 3000 rounds are 30 simulated seconds, and a join that fails ends in
    // a failed expectation, not a hang. The yield gives the system a chance to move datagrams
    // between the sockets.
    for (int i = 0; i < 3000 && client.GetPlayerID() != 1; ++i)
    {
        now += 10.0;
        server.NetworkUpdate(now);
        client.NetworkUpdate(now);
        std::this_thread::yield();
    }
    EXPECT_EQ(client.GetPlayerID(), 1);
    EXPECT_EQ(client.GetPeerType(), NetworkManager::kClient);
    EXPECT_EQ(server.GetConnectionCount(), 1);
    client.Disconnect();
    for (int i = 0; i < 3000 && server.GetConnectionCount() != 0; ++i)
    {
        now += 10.0;
        server.NetworkUpdate(now);
        std::this_thread::yield();
    }
    EXPECT_EQ(server.GetConnectionCount(), 0);
    bool left = false;
    for (const std::string& m : log.Messages())
        left = left || m == "Player 1 disconnected";
    EXPECT_TRUE(left);
}

TEST(NetworkManagers, ConnectAddressesAreIPv4AndAPort)
{
    // 65535 is the last port that fits in 16 bits, 65536 would wrap to 0, and 0 is no port to
    // connect to. "50a" must not be read as port 50.
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1:5000", true}, {"127.0.0.1:65535", true}, {"127.0.0.1:0", false},  {"127.0.0.1:65536", false},
        {"127.0.0.1", false},     {"localhost:5000", false}, {"127.0.0.1:50a", false}, {":5000", false},
    };
    for (const auto& k : cases)
    {
        netkit::SystemAddress a;
        EXPECT_EQ(NetworkManager::ParseAddressAndPort(k.first, a), k.second) << k.first;
    }
    netkit::SystemAddress a;
    ASSERT_TRUE(NetworkManager::ParseAddressAndPort("127.0.0.1:5000", a));
    EXPECT_EQ(a.ip, 0x7F000001u);
    EXPECT_EQ(a.port, 5000);
    LogCapture log;
    NetworkManager m;
    EXPECT_FALSE(m.Connect("example.org", 5000));
    EXPECT_EQ(m.GetPeerType(), NetworkManager::kDisconnected);
}

namespace
{
// Overwrites the first run of n bytes equal to `from`. The length stays the same, so the rest of
// the stream still lines up. A failed assertion leaves only this helper; the caller goes on.
void Patch(dynamic_array<uint8_t>& data, const void* from, const void* to, size_t n)
{
    const uint8_t* f = static_cast<const uint8_t*>(from);
    auto at = std::search(data.begin(), data.end(), f, f + n);
    ASSERT_NE(at, data.end());
    std::memcpy(&*at, to, n);
}
} // namespace

// The stored settings: debug level, send rate and the prefab list read back; a GUID
// stored twice keeps its first prefab, a prefab listed twice its first GUID, and a
// stored rate that is not a positive number is refused at load.
TEST(NetworkManagers, StoredSettingsReadBackWithTheFirstOfEachGUIDAndPrefab)
{
    AddNetworkModuleClasses();
    InitializeLoadingModuleClasses();
    LogCapture log;
    const char* const components[] = {"Transform", nullptr};
    GameObject* crate = CreateGameObjectWithComponents("Crate", components);
    GameObject* barrel = CreateGameObjectWithComponents("Barrel", components);
    SettingsGUID low, high, other;
    low.data[0] = 1;
    high.data[0] = 0x80000000u;   // past low as an unsigned word
    other.data[3] = 9;
    NetworkManager stored;
    stored.Reset();
    stored.SetDebugLevel(2);
    ASSERT_TRUE(stored.SetSendRate(30.0f));
    // The crate goes in under `high` first, yet the lookup below must give `low`: the order of the
    // GUIDs counts, not that of this list. A signed comparison of the first words, 1 and
    // 0x80000000, would put `high` first.
    stored.SetAssetToPrefab({{high, PPtr<GameObject>(crate)}, {low, PPtr<GameObject>(crate)}, {other, PPtr<GameObject>(barrel)}});
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(stored, data);

    NetworkManager loaded;
    ASSERT_TRUE(ReadObjectFromVector(loaded, data));
    loaded.AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(loaded.GetDebugLevel(), 2);
    EXPECT_EQ(loaded.GetSendRate(), 30.0f);
    EXPECT_EQ(loaded.GetAssetToPrefab().size(), 3u);
    SettingsGUID found;
    ASSERT_TRUE(loaded.FindPrefabAsset(crate->GetInstanceID(), found));
    EXPECT_EQ(found, low);
    ASSERT_TRUE(loaded.FindPrefabAsset(barrel->GetInstanceID(), found));
    EXPECT_EQ(found, other);
    EXPECT_FALSE(loaded.FindPrefabAsset(0, found));

    // Stored in GUID order (other, low, high): `low` turned into `other` is dropped, the barrel stays.
    dynamic_array<uint8_t> twice = data;
    Patch(twice, low.data, other.data, sizeof low.data);
    const float rate = 30.0f, nan = std::nanf("");
    Patch(twice, &rate, &nan, sizeof rate);
    NetworkManager again;
    ASSERT_TRUE(ReadObjectFromVector(again, twice));
    again.AwakeAfterLoad(kDidLoadFromDisk);
    // The patched stream holds `other` for the barrel, `other` again for the crate, and `high` for
    // the crate. The second `other` falls away, which leaves two entries and `high` as the crate's
    // only GUID.
    ASSERT_EQ(again.GetAssetToPrefab().size(), 2u);
    EXPECT_EQ(again.GetAssetToPrefab().at(other).GetInstanceID(), barrel->GetInstanceID());
    ASSERT_TRUE(again.FindPrefabAsset(crate->GetInstanceID(), found));
    EXPECT_EQ(found, high);
    EXPECT_EQ(again.GetSendRate(), 15.0f);
    const std::vector<std::string> lines = log.Messages();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& m) { return m.rfind("The stored send rate nan is not a positive number", 0) == 0; }),
              1);
    DestroyGameObjectHierarchy(*crate);
    DestroyGameObjectHierarchy(*barrel);
}

// The quit sequence shuts a running server down only while the quit stands.
TEST(NetworkManagers, QuitShutsThePeerDownOnlyWhileTheQuitFlagIsSet)
{
    InitializeLoadingModuleClasses();
    LogCapture log;
    NetworkManager server;
    ASSERT_TRUE(server.InitializeServer(0, 4));
    // Differs from the 100 expected after a shutdown, so the checks can tell one that ran from one
    // that was skipped.
    server.SetMinimumAllocatableViewIDs(300);
    server.NetworkShutdown();   // no input manager: no quit to stand
    InputManager* input = CreateObjectFromCode<InputManager>();
    SetManager(kInputManager, input);
    server.NetworkShutdown();
    EXPECT_EQ(server.GetPeerType(), NetworkManager::kServer) << "a cancelled or unasked quit keeps the peer";
    EXPECT_EQ(server.GetMinimumAllocatableViewIDs(), 300);
    input->QuitApplication();
    server.NetworkShutdown();
    EXPECT_EQ(server.GetPeerType(), NetworkManager::kDisconnected);
    EXPECT_FALSE(server.IsActive());
    EXPECT_EQ(server.GetMinimumAllocatableViewIDs(), 100);
    // Unregistered before it is destroyed, or the manager table would be left pointing at a dead
    // object.
    SetManager(kInputManager, nullptr);
    DestroyObject(input);
}
