// Master-server answers as the master-server manager takes them: the input is one
// packet (a host-table reply, a row identifier, a redirect, a text...), and a reply
// that deserializes is turned into hosts again straight from the table reader.
#include <cstddef>
#include <cstdint>

#include "Platform/NetKit/BitStream.h"
#include "Runtime/Network/MasterServerInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    MasterServerInterface master;
    master.ProcessPacket(data, size, master.GetMasterServerAddress());
    netkit::BitStream in(data, size);
    mastertable::Table table;
    if (mastertable::ReadQueryReply(in, table))
        MasterServerInterface::HostsOf(table, "fuzz");
    return 0;
}
