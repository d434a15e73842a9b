/*
 * Drives the asking and the probing side of a punch-through over a Peer owned by the caller.
 * OpenNat sends the request; the facilitator's instruction comes back through OnPacket, which
 * opens an attempt and pings the other address at once. Update repeats the pings, and a pong seen
 * by OnPacket or the end of the probes turns the attempt into a queued result for TakeResult. The
 * caller therefore has to pass received packets to OnPacket and keep calling Update.
 */
#include "Platform/NetKit/NatPunchthrough.h"

#include <algorithm>

namespace netkit
{
void WriteNatConnectAt(BitStream& out, uint64_t guid, const SystemAddress& at, bool initiator)
{
    out.WriteUInt8(ID_NAT_CONNECT_AT);
    out.WriteUInt64(guid);
    out.WriteUInt32(at.ip);
    out.WriteUInt16(at.port);
    out.WriteUInt8(initiator ? 1 : 0);
}

bool NatPunchthroughClient::OpenNat(Peer& peer, uint64_t target, const SystemAddress& facilitator, double nowMs)
{
    if (!peer.IsConnectedTo(facilitator))
        return false;
    BitStream s;
    s.WriteUInt8(ID_NAT_PUNCHTHROUGH_REQUEST);
    s.WriteUInt64(target);
    peer.Send(s, RELIABLE_ORDERED, 0, facilitator, false, nowMs);
    return true;
}

bool NatPunchthroughClient::OnPacket(Peer& peer, const Packet& packet, const SystemAddress& facilitator, double nowMs)
{
    if (packet.data.empty())
        return false;
    const uint8_t id = packet.data[0];
    if (id == ID_NAT_CONNECT_AT && packet.address == facilitator)
    {
        BitStream in(packet.data.data(), packet.data.size());
        in.IgnoreBits(8);
        Attempt a;
        uint8_t initiator = 0;
        // A damaged instruction is the facilitator's fault: it is dropped, and the asking side times out.
        if (!in.ReadUInt64(a.guid) || !in.ReadUInt32(a.address.ip) || !in.ReadUInt16(a.address.port) || !in.ReadUInt8(initiator) ||
            a.address.port == 0 || m_Attempts.size() >= kMaxAttempts)
            return true;
        a.initiator = initiator != 0;
        // A new instruction for the same address replaces the older attempt, so a pong matches one
        // entry and gives one result.
        m_Attempts.erase(std::remove_if(m_Attempts.begin(), m_Attempts.end(), [&](const Attempt& o) { return o.address == a.address; }),
                         m_Attempts.end());
        // This ping counts as the first probe. Update sends nine more at 200 ms steps and fails
        // the attempt one interval after the tenth, 2000 ms from here at the earliest.
        a.probes = 1;
        a.lastProbe = nowMs;
        peer.Ping(a.address, nowMs);
        m_Attempts.push_back(a);
        return true;
    }
    if (id == ID_PONG)
    {
        const auto it = std::find_if(m_Attempts.begin(), m_Attempts.end(), [&](const Attempt& a) { return a.address == packet.address; });
        // A pong from an address without an attempt is left to the caller, who may have pinged it.
        if (it == m_Attempts.end())
            return false;
        Result(ID_NAT_PUNCHTHROUGH_SUCCEEDED, *it);
        m_Attempts.erase(it);
        return true;
    }
    return false;
}

void NatPunchthroughClient::Update(Peer& peer, double nowMs)
{
    // The index moves on only when the entry stays; after an erase the next attempt has slid into
    // place i.
    for (size_t i = 0; i < m_Attempts.size();)
    {
        Attempt& a = m_Attempts[i];
        if (nowMs - a.lastProbe < kProbeIntervalMs)
        {
            ++i;
            continue;
        }
        if (a.probes >= kProbes)
        {
            // The result is built before the erase because a refers into the vector.
            Result(ID_NAT_PUNCHTHROUGH_FAILED, a);
            m_Attempts.erase(m_Attempts.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++a.probes;
        a.lastProbe = nowMs;
        peer.Ping(a.address, nowMs);
        ++i;
    }
}

void NatPunchthroughClient::Result(uint8_t id, const Attempt& a)
{
    auto p = std::make_unique<Packet>();
    BitStream s;
    s.WriteUInt8(id);
    // The flag's place differs: an asking side gets the bytes 73, 128 on failure, the single bit
    // being the top one, but 74, 1 on success.
    if (id == ID_NAT_PUNCHTHROUGH_FAILED)
        s.WriteBit(a.initiator);
    else
        s.WriteUInt8(a.initiator ? 1 : 0);
    p->data.assign(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
    p->address = a.address;
    p->guid = a.guid;
    m_Results.push_back(std::move(p));
}

std::unique_ptr<Packet> NatPunchthroughClient::TakeResult()
{
    if (m_Results.empty())
        return nullptr;
    std::unique_ptr<Packet> p = std::move(m_Results.front());
    m_Results.pop_front();
    return p;
}

void NatPunchthroughClient::Clear()
{
    m_Attempts.clear();
    m_Results.clear();
}
} // namespace netkit
