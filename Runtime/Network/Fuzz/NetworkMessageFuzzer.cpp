// Messages as a legacy-network server's manager dispatches them: a client joins
// from one address, then the first input byte splits the rest into up to four
// messages (state updates, remote calls, remove commands, inits, kit events), the
// second and fourth from the server's proxy (relayed messages and its answers).
// No peer: answers go nowhere.
#include <cstddef>
#include <cstdint>

#include "Runtime/Network/NetworkManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    NetworkManager manager;
    manager.SetDebugLevel(-1);
    manager.BecomeServerForTesting();
    manager.RegisterRPC("Hit");
    const netkit::SystemAddress from{0x7F000001, 5000};
    const netkit::SystemAddress proxy{0x7F000001, 10746};
    manager.SetUseProxy(true);
    manager.SetProxyAddress(proxy);
    const uint8_t join[] = {NetworkManager::kClientInitRequest, 0, 0, 0, 1};
    manager.ProcessPacketForTesting(join, sizeof join, from);
    const size_t cut = 1 + data[0] % (size - 1);
    size_t at = 1;
    for (int i = 0; i < 4 && at < size; ++i)
    {
        const size_t n = i == 3 ? size - at : (cut < size - at ? cut : size - at);
        manager.ProcessPacketForTesting(data + at, n, i % 2 ? proxy : from);
        at += n;
    }
    return 0;
}
