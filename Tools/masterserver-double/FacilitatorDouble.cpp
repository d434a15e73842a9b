/*
 * m_ByGuid follows the connections: an incoming connection adds an entry, and a disconnect, a lost
 * connection or Drop removes it. A punch-through request is looked up there, recorded, and then
 * ignored, answered as not connected, or turned into one message for each side. Packets arrive
 * through Update, which does nothing until Start has succeeded.
 */
#include "Tools/masterserver-double/FacilitatorDouble.h"

#include "Platform/NetKit/NatPunchthrough.h"

FacilitatorDouble::FacilitatorDouble() = default;

FacilitatorDouble::~FacilitatorDouble()
{
    if (m_Peer)
        m_Peer->Shutdown();
}

bool FacilitatorDouble::Start(uint16_t port)
{
    m_Peer = std::make_unique<netkit::Peer>(0xFAC1717A70000001ull);
    if (!m_Peer->Startup(netkit::OpenLoopbackSocket(port), 64))
    {
        m_Peer.reset();
        return false;
    }
    return true;
}

netkit::SystemAddress FacilitatorDouble::GetAddress() const { return m_Peer ? m_Peer->GetBoundAddress() : netkit::SystemAddress(); }

void FacilitatorDouble::Update(double nowMs)
{
    if (!m_Peer)
        return;
    for (int i = 0; i < 1000; ++i)
    {
        std::unique_ptr<netkit::Packet> p = m_Peer->Receive(nowMs);
        if (!p)
            break;
        if (!p->data.empty())
            Handle(*p, nowMs);
    }
}

void FacilitatorDouble::Drop(const netkit::SystemAddress& peer, double nowMs)
{
    if (!m_Peer)
        return;
    m_Peer->CloseConnection(peer, true, nowMs);
    // The map is keyed by GUID, so the address has to be searched for. Erasing here makes the GUID
    // unknown to requests handled from now on, until the peer connects again.
    for (auto it = m_ByGuid.begin(); it != m_ByGuid.end(); ++it)
        if (it->second == peer)
        {
            m_ByGuid.erase(it);
            break;
        }
}

void FacilitatorDouble::Handle(const netkit::Packet& packet, double nowMs)
{
    const uint8_t id = packet.data[0];
    if (id == netkit::ID_NEW_INCOMING_CONNECTION)
    {
        // Assignment lets a GUID that connects again from another address replace its old entry.
        m_ByGuid[packet.guid] = packet.address;
        return;
    }
    if (id == netkit::ID_DISCONNECTION_NOTIFICATION || id == netkit::ID_CONNECTION_LOST)
    {
        for (auto it = m_ByGuid.begin(); it != m_ByGuid.end(); ++it)
            if (it->second == packet.address)
            {
                m_ByGuid.erase(it);
                break;
            }
        return;
    }
    if (id != netkit::ID_NAT_PUNCHTHROUGH_REQUEST)
        return;
    netkit::BitStream in(packet.data.data(), packet.data.size());
    in.IgnoreBits(8);
    Request r;
    r.from = packet.address;
    if (!in.ReadUInt64(r.target))
        return;
    const auto target = m_ByGuid.find(r.target);
    // A peer that asks for its own GUID is treated as asking for an unknown one.
    r.known = target != m_ByGuid.end() && !(target->second == packet.address);
    m_Requests.push_back(r);
    if (m_Ignore)
        return;
    if (!r.known)
    {
        netkit::BitStream answer;
        answer.WriteUInt8(netkit::ID_NAT_TARGET_NOT_CONNECTED);
        answer.WriteUInt64(r.target);
        m_Peer->Send(answer, netkit::RELIABLE_ORDERED, 0, packet.address, false, nowMs);
        return;
    }
    netkit::BitStream toTarget, toAsker;
    // Each side gets the other's GUID and address: the target hears of the asker with the flag
    // false, the asker hears of the target with it true.
    netkit::WriteNatConnectAt(toTarget, packet.guid, packet.address, false);
    netkit::WriteNatConnectAt(toAsker, r.target, target->second, true);
    m_Peer->Send(toTarget, netkit::RELIABLE_ORDERED, 0, target->second, false, nowMs);
    m_Peer->Send(toAsker, netkit::RELIABLE_ORDERED, 0, packet.address, false, nowMs);
}
