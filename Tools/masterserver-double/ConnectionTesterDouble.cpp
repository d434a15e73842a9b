/*
 * Update drains the peer's waiting packets into Handle, which records each valid request and works
 * out its answer. A port test spans several updates: Handle starts a connection towards the named
 * port, keeps the asker in m_ConnectingBack under that target address, and finishes when the
 * outcome arrives as a packet from the same address. A NAT type request is dealt with within the
 * one call. Start has to succeed first, because Update returns at once without a peer.
 */
#include "Tools/masterserver-double/ConnectionTesterDouble.h"

#include "Platform/NetKit/NatTypeDetection.h"
#include "Runtime/Network/ConnectionTester.h"

ConnectionTesterDouble::ConnectionTesterDouble() = default;

ConnectionTesterDouble::~ConnectionTesterDouble()
{
    if (m_Peer)
        m_Peer->Shutdown();
}

bool ConnectionTesterDouble::Start(uint16_t port)
{
    m_Peer = std::make_unique<netkit::Peer>(0x7E57E20000000001ull);
    if (!m_Peer->Startup(netkit::OpenLoopbackSocket(port), 32))
    {
        m_Peer.reset();
        return false;
    }
    return true;
}

netkit::SystemAddress ConnectionTesterDouble::GetAddress() const { return m_Peer ? m_Peer->GetBoundAddress() : netkit::SystemAddress(); }

void ConnectionTesterDouble::Update(double nowMs)
{
    if (!m_Peer)
        return;
    // The bound keeps one call finite while packets keep arriving; what is left over waits for the
    // next call.
    for (int i = 0; i < 1000; ++i)
    {
        std::unique_ptr<netkit::Packet> p = m_Peer->Receive(nowMs);
        if (!p)
            break;
        if (!p->data.empty())
            Handle(*p, nowMs);
    }
}

void ConnectionTesterDouble::Handle(const netkit::Packet& packet, double nowMs)
{
    const uint8_t id = packet.data[0];
    // This lookup comes before the id is read as a request, so a packet from an address being
    // connected to counts as news of that attempt. One that reports neither success nor failure is
    // dropped and the entry stays.
    auto back = m_ConnectingBack.find(packet.address);
    if (back != m_ConnectingBack.end())
    {
        // The answer of a connection back: reached (then closed again) or not.
        const netkit::SystemAddress asker = back->second;
        if (id == netkit::ID_CONNECTION_REQUEST_ACCEPTED)
        {
            m_Peer->CloseConnection(packet.address, true, nowMs);
            m_ConnectingBack.erase(back);
        }
        else if (id == netkit::ID_CONNECTION_ATTEMPT_FAILED || id == netkit::ID_NO_FREE_INCOMING_CONNECTIONS || id == netkit::ID_INVALID_PASSWORD)
        {
            netkit::BitStream s;
            s.WriteUInt8(ConnectionTester::kPublicAddressFailed);
            m_Peer->Send(s, netkit::RELIABLE, 0, asker, false, nowMs);
            m_ConnectingBack.erase(back);
        }
        return;
    }
    netkit::BitStream in(packet.data.data(), packet.data.size());
    if (id == ConnectionTester::kTestRequest)
    {
        in.IgnoreBits(8);
        Request r{id, packet.address, 0};
        // The range is checked before the cast to 16 bits below, where 65536 would turn into port
        // 0. A request that fails here is not recorded.
        if (!in.ReadInt32(r.port) || r.port < 1 || r.port > 65535)
            return;
        m_Requests.push_back(r);
        netkit::SystemAddress target = packet.address;
        target.port = uint16_t(r.port);
        if (m_Peer->Connect(target, "", nowMs))
            m_ConnectingBack[target] = packet.address;
    }
    else if (id == netkit::ID_NAT_TYPE_DETECTION_REQUEST)
    {
        netkit::SystemAddress stated;
        if (!netkit::ReadNatTypeRequest(in, stated))
            return;
        // Recorded ahead of the -2 check, so a test can see a request that gets no answer.
        m_Requests.push_back(Request{id, packet.address, 0});
        if (m_NatType == -2)
            return;
        netkit::BitStream s;
        s.WriteUInt8(netkit::ID_NAT_TYPE_DETECTION_RESULT);
        // With -1 the type comes from comparing the address the host stated with the one its
        // packet came from.
        s.WriteUInt8(m_NatType >= 0 ? uint8_t(m_NatType) : uint8_t(netkit::DetectNatType(stated, packet.address)));
        m_Peer->Send(s, netkit::RELIABLE, 0, packet.address, false, nowMs);
    }
}
