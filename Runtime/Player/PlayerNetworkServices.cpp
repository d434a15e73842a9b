// Legacy networking in the player: the engine options -netserver PORT (0: one the system picks) and
// -netconnect ADDRESS:PORT start the manager's peer before the first scene
// loads (-netconnect A:P,B:P,... pings a NAT host's internal addresses and joins the first to answer;
// -masterserver and -connectiontester ADDRESS:PORT set where the master server and the connection tester are,
// -netproxy ADDRESS:PORT relays through a proxy, -facilitator ADDRESS:PORT makes a server reachable by NAT
// punch-through and -natconnect GUID connects through it); the loop's network step receives and dispatches every frame; the peer
// shuts down with the modules.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkClasses.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
double NetworkClockMs() { return NetworkManager::ClockMs(); }

// The network manager's slot, then the master server's; a manager the data did
// not load is the network manager's own.
void NetworkUpdateHook()
{
    for (int slot : {int(kNetworkManager), int(kMasterServerInterface)})
    {
        Object* manager = GetManagerIfExists(slot);
        if (manager && manager->IsDerivedFrom(ClassID(GameManager)))
            static_cast<GameManager*>(manager)->NetworkUpdate();
        else if (slot == kNetworkManager)
            NetworkManager::Get().NetworkUpdate(NetworkClockMs());
    }
}

void StartNetworkFromOptions()
{
    NetworkManager& manager = NetworkManager::Get();
    const dynamic_array<core::string> server = GetCommandLineValues("netserver");
    const dynamic_array<core::string> connect = GetCommandLineValues("netconnect");
    const dynamic_array<core::string> master = GetCommandLineValues("masterserver");
    const dynamic_array<core::string> tester = GetCommandLineValues("connectiontester");
    const dynamic_array<core::string> proxy = GetCommandLineValues("netproxy");
    const dynamic_array<core::string> facilitator = GetCommandLineValues("facilitator");
    const dynamic_array<core::string> natConnect = GetCommandLineValues("natconnect");
    if (!facilitator.empty())
    {
        netkit::SystemAddress at;
        if (!NetworkManager::ParseAddressAndPort(facilitator[0].c_str(), at))
            ErrorString("-facilitator takes an IPv4 address and a port, as 127.0.0.1:50005");
        else
        {
            manager.SetFacilitatorAddress(at);
            manager.SetUseNat(true);
        }
    }
    if (!proxy.empty())
    {
        netkit::SystemAddress at;
        if (!NetworkManager::ParseAddressAndPort(proxy[0].c_str(), at))
            ErrorString("-netproxy takes an IPv4 address and a port, as 127.0.0.1:10746");
        else
        {
            manager.SetProxyAddress(at);
            manager.SetUseProxy(true);
        }
    }
    if (!tester.empty())
    {
        netkit::SystemAddress at;
        if (!NetworkManager::ParseAddressAndPort(tester[0].c_str(), at))
            ErrorString("-connectiontester takes an IPv4 address and a port, as 127.0.0.1:10737");
        else
            manager.SetConnectionTesterAddress(at);
    }
    if (!master.empty())
    {
        netkit::SystemAddress at;
        MasterServerInterface* masterServer = MasterServerInterface::GetIfExists();
        if (!NetworkManager::ParseAddressAndPort(master[0].c_str(), at))
            ErrorString("-masterserver takes an IPv4 address and a port, as 127.0.0.1:23466");
        else if (!masterServer)
            ErrorString("-masterserver: the global managers have no MasterServerInterface");
        else
            masterServer->SetMasterServerAddress(at);
    }
    if (!server.empty() || !connect.empty() || !natConnect.empty())
        manager.SetDebugLevel(1);
    manager.NetworkUpdate(NetworkClockMs());
    if (!server.empty())
    {
        const std::string value(server[0].c_str());
        char* end = nullptr;
        const long port = std::strtol(value.c_str(), &end, 10);
        // 0 takes a port the system picks, which the start line names: a run that picked a free
        // port beforehand and let it go could lose it to another process.
        if (value.empty() || *end != 0 || port < 0 || port > 65535)
            ErrorString("-netserver takes a port from 0 (one the system picks) to 65535");
        else
            manager.InitializeServer(uint16_t(port), 32);
    }
    else if (!natConnect.empty())
        manager.ConnectToGuid(natConnect[0].c_str());
    else if (!connect.empty())
    {
        // Several addresses are one NAT host's internal ones: the first to answer a ping is joined.
        const std::string text(connect[0].c_str());
        std::vector<netkit::SystemAddress> targets;
        bool parsed = true;
        for (size_t begin = 0; parsed && begin <= text.size();)
        {
            const size_t end = std::min(text.find(',', begin), text.size());
            netkit::SystemAddress to;
            parsed = NetworkManager::ParseAddressAndPort(text.substr(begin, end - begin), to);
            targets.push_back(to);
            begin = end + 1;
        }
        if (!parsed)
            ErrorString("-netconnect takes an IPv4 address and a port, as 127.0.0.1:5000, or several separated by commas");
        else if (targets.size() > 1)
            manager.ConnectInternally(targets);
        else
        {
            const size_t colon = text.rfind(':');
            manager.Connect(text.substr(0, colon), targets[0].port);
        }
    }
}

void CleanupNetworkModule() { NetworkManager::Get().Disconnect(); }
} // namespace

void InstallNetworkEngineServices()
{
    AddNetworkModuleClasses();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    RegisterOnce(callbacks.beforeLoadFirstScene, &StartNetworkFromOptions);
    RegisterOnce(callbacks.cleanupModules, &CleanupNetworkModule);
    PlayerLoopServices& loop = GetPlayerLoopServices();
    if (!loop.networkUpdate)
        loop.networkUpdate = &NetworkUpdateHook;
}
