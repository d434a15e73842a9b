// Datagrams as a peer receives them: the first input byte splits the rest into up
// to four datagrams from one sender, handled in turn (a connect request may open a
// connection the later ones then use). No socket: answers go nowhere.
#include <cstddef>
#include <cstdint>

#include "Platform/NetKit/Peer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    netkit::Peer peer(1);
    const netkit::SystemAddress from{0x7F000001, 5000};
    const size_t cut = size > 1 ? 1 + data[0] % (size - 1) : 1;
    double now = 0.0;
    size_t at = 1;
    for (int i = 0; i < 4 && at < size; ++i)
    {
        const size_t n = i == 3 ? size - at : (cut < size - at ? cut : size - at);
        peer.HandleDatagram(data + at, n, from, now);
        at += n;
        now += 100.0;
    }
    while (peer.Receive(now))
    {
    }
    return 0;
}
