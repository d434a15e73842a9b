/*
 * Runs connections and message delivery over one datagram socket. Receive calls Update, which
 * drains the socket into HandleDatagram and then walks the connections for connect retries,
 * timeouts, resends and keep-alives; messages and events meet in the m_Received queue, from which
 * Receive takes one per call. A connection is made by request, challenge, proof and then accept or
 * refusal. SendMessage splits and numbers messages, and Deliver puts ordered ones back in
 * sequence. The code reads no clock: the caller passes the time in milliseconds, and all calls
 * must share one time base.
 */
#include "Platform/NetKit/Peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Platform/Crypto/Hmac.h"

namespace netkit
{
namespace
{
// The first byte of a datagram, on which HandleDatagram switches. Both ends must agree on these
// numbers. They are separate from the ID_ values, which are the first byte of a Packet handed to
// the caller.
enum DatagramKind : uint8_t
{
    kKindConnectRequest = 1,
    kKindConnectAccept = 2,
    kKindConnectRefused = 3,
    kKindData = 4,
    kKindAck = 5,
    kKindDisconnect = 6,
    kKindPing = 7,
    kKindPong = 8,
    kKindConnectChallenge = 9,
    kKindConnectProof = 10,
};

// The proof of a password for a challenge: HMAC-SHA-256 keyed by the password.
pal::Sha256Mac PasswordProof(const std::string& password, const uint8_t (&nonce)[16])
{
    // Both ends compute this, the connecting one from the password given to Connect and the
    // answering one from m_Password, so the password itself does not travel.
    return pal::ComputeHmacSha256(password.data(), password.size(), nonce, sizeof nonce);
}

// Channels index the order counters and the held messages, so a number at or above this must not
// get through: SendMessage turns it into channel 0, and HandleDatagram rejects the datagram.
constexpr uint8_t kMaxChannels = 32;
// Counted per channel of a connection, while the split bound below is counted per connection.
constexpr size_t kMaxHeldInOrder = 1024;
constexpr size_t kMaxOpenSplits = 64;
constexpr double kKeepAliveMs = 1000.0;

// Owns the descriptor and closes it when destroyed. SystemAddress holds host byte order and
// sockaddr_in network order, so addresses are converted on the way in and out.
class LoopbackUdpSocket final : public DatagramSocket
{
public:
    explicit LoopbackUdpSocket(int fd) : m_Fd(fd)
    {
        // The address is read back from the system because a bind to port 0 lets the system choose
        // the port.
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_Bound.ip = ntohl(a.sin_addr.s_addr);
        m_Bound.port = ntohs(a.sin_port);
    }
    ~LoopbackUdpSocket() override { ::close(m_Fd); }
    bool SendTo(const uint8_t* data, size_t length, const SystemAddress& to) override
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(to.ip);
        a.sin_port = htons(to.port);
        return ::sendto(m_Fd, data, length, 0, reinterpret_cast<sockaddr*>(&a), sizeof a) == ssize_t(length);
    }
    bool ReceiveFrom(std::vector<uint8_t>& data, SystemAddress& from) override
    {
        // recvfrom cuts a datagram that is longer than the buffer. SendMessage puts 19 header
        // bytes before the payload, so kMaxDatagramPayload has to stay at or below 2029.
        uint8_t buffer[2048];
        sockaddr_in a{};
        socklen_t len = sizeof a;
        const ssize_t n = ::recvfrom(m_Fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &len);
        // With MSG_DONTWAIT an empty queue also gives -1, which ends the drain loop in Update. A
        // datagram of zero bytes is still a success, and HandleDatagram then rejects it.
        if (n < 0)
            return false;
        data.assign(buffer, buffer + n);
        from.ip = ntohl(a.sin_addr.s_addr);
        from.port = ntohs(a.sin_port);
        return true;
    }
    SystemAddress GetBoundAddress() const override { return m_Bound; }

private:
    int m_Fd;
    SystemAddress m_Bound;
};
} // namespace

std::string SystemAddress::ToString() const
{
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255, unsigned(port));
    return text;
}

std::unique_ptr<DatagramSocket> OpenLoopbackSocket(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return nullptr;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    // No object owns the descriptor yet, so a failed bind has to close it by hand.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<LoopbackUdpSocket>(fd);
}

LossySocket::LossySocket(std::unique_ptr<DatagramSocket> inner, uint32_t seed, double drop, double duplicate, double reorder)
    : m_Inner(std::move(inner)), m_Random(seed), m_Drop(drop), m_Duplicate(duplicate), m_Reorder(reorder)
{
}

// Imitates a poor network for the sender. A dropped datagram still reports true, as a real loss
// would. A held one is copied, since the bytes belong to the caller, and goes out behind the next
// datagram that passes both the drop and the reorder roll.
bool LossySocket::SendTo(const uint8_t* data, size_t length, const SystemAddress& to)
{
    std::uniform_real_distribution<double> roll(0.0, 1.0);
    if (roll(m_Random) < m_Drop)
        return true;
    if (roll(m_Random) < m_Reorder)
    {
        // Held back until a later datagram has gone.
        m_Held.emplace_back(std::vector<uint8_t>(data, data + length), to);
        return true;
    }
    m_Inner->SendTo(data, length, to);
    if (roll(m_Random) < m_Duplicate)
        m_Inner->SendTo(data, length, to);
    for (const auto& h : m_Held)
        m_Inner->SendTo(h.first.data(), h.first.size(), h.second);
    m_Held.clear();
    return true;
}

Peer::Peer(uint64_t guid) : m_Guid(guid) {}

Peer::~Peer() { Shutdown(); }

bool Peer::Startup(std::unique_ptr<DatagramSocket> socket, int maxIncomingConnections)
{
    if (!socket)
        return false;
    m_Socket = std::move(socket);
    m_MaxIncoming = maxIncomingConnections;
    return true;
}

// Sends no disconnect datagrams, so the other sides notice by their timeout. Messages and events
// not yet taken by Receive are lost.
void Peer::Shutdown()
{
    m_Connections.clear();
    m_Received.clear();
    m_Socket.reset();
}

SystemAddress Peer::GetBoundAddress() const { return m_Socket ? m_Socket->GetBoundAddress() : SystemAddress(); }

int Peer::GetConnectionCount() const
{
    int n = 0;
    for (const auto& c : m_Connections)
        n += c.second.connected ? 1 : 0;
    return n;
}

// Connections opened by this side's own Connect are left out, so they do not use up the room that
// m_MaxIncoming gives.
int Peer::GetIncomingConnectionCount() const
{
    int n = 0;
    for (const auto& c : m_Connections)
        n += c.second.connected && !c.second.outgoing ? 1 : 0;
    return n;
}

bool Peer::IsConnectedTo(const SystemAddress& to) const
{
    auto it = m_Connections.find(to);
    return it != m_Connections.end() && it->second.connected;
}

int Peer::GetLastPing(const SystemAddress& to) const
{
    auto it = m_Connections.find(to);
    // -1 means that the address has no entry at all, not even a pending attempt.
    return it == m_Connections.end() ? -1 : it->second.lastPing;
}

void Peer::SendRaw(const BitStream& s, const SystemAddress& to)
{
    // Without a socket the datagram is dropped silently, which lets HandleDatagram run on a peer
    // that was not started. The send result is ignored too: reliable data is repeated by Update
    // until it is acknowledged.
    if (m_Socket)
        m_Socket->SendTo(s.GetData(), s.GetNumberOfBytesUsed(), to);
}

// An event is a packet of one byte, its id. It shares the queue with messages, so the caller sees
// a connection's events and data in the order they took effect.
void Peer::Event(uint8_t id, const SystemAddress& from, uint64_t guid)
{
    auto p = std::make_unique<Packet>();
    p->data.push_back(id);
    p->address = from;
    p->guid = guid;
    m_Received.push_back(std::move(p));
}

void Peer::SendChallenge(const SystemAddress& to, double nowMs)
{
    // A repeated request gets the challenge it already has, so a proof in flight still counts.
    auto it = m_Challenges.find(to);
    if (it != m_Challenges.end() && nowMs - it->second.madeAt > kChallengeLifeMs)
    {
        m_Challenges.erase(it);
        it = m_Challenges.end();
    }
    if (it == m_Challenges.end())
    {
        // Bounded: the oldest open challenge makes room.
        if (m_Challenges.size() >= kMaxOpenChallenges)
            m_Challenges.erase(std::min_element(m_Challenges.begin(), m_Challenges.end(),
                                                [](const auto& a, const auto& b) { return a.second.madeAt < b.second.madeAt; }));
        Challenge made;
        made.madeAt = nowMs;
        // Without random bytes no challenge is stored or sent; the other side's next request tries
        // again.
        if (!pal::FillRandomBytes(made.nonce, sizeof made.nonce))
            return;
        it = m_Challenges.emplace(to, made).first;
    }
    BitStream s;
    s.WriteUInt8(kKindConnectChallenge);
    s.WriteBytes(it->second.nonce, sizeof it->second.nonce);
    SendRaw(s, to);
}

void Peer::SendConnectRequest(const SystemAddress& to, Connection& c, double nowMs)
{
    BitStream s;
    s.WriteUInt8(kKindConnectRequest);
    s.WriteUInt64(m_Guid);
    SendRaw(s, to);
    // Update reads these two fields to time the next request and to give up after
    // kConnectAttempts.
    ++c.attempts;
    c.lastAttempt = nowMs;
}

bool Peer::Connect(const SystemAddress& to, const std::string& password, double nowMs)
{
    if (!m_Socket)
        return false;
    auto it = m_Connections.find(to);
    // An existing entry gives false either way. A finished connection also queues an event, while
    // a pending attempt goes on with the password it was started with.
    if (it != m_Connections.end())
    {
        if (it->second.connected)
            Event(ID_ALREADY_CONNECTED, to, it->second.guid);
        return false;
    }
    // The entry must exist before an answer comes, because challenges and accepts are ignored
    // unless their address has a pending outgoing entry. True means that the request was tried;
    // the outcome arrives later as an event.
    Connection& c = m_Connections[to];
    c.outgoing = true;
    c.password = password;
    c.lastHeard = nowMs;
    SendConnectRequest(to, c, nowMs);
    return true;
}

void Peer::SendMessage(Connection& c, const SystemAddress& to, const uint8_t* data, size_t length, PacketReliability reliability, uint8_t channel,
                       double nowMs)
{
    if (channel >= kMaxChannels)
        channel = 0;
    // One order number covers the whole message, while each reliable part takes its own sequence
    // number below. A message in three parts uses one order and three sequences, so parts are
    // acknowledged singly but delivered as one.
    const uint32_t order = reliability == RELIABLE_ORDERED ? c.nextOrderOut[channel]++ : 0;
    // Rounds up: two full payloads and one more byte make 3 parts. An empty message still makes 1
    // part, so it reaches the other side.
    const uint32_t parts = length <= kMaxDatagramPayload ? 1 : uint32_t((length + kMaxDatagramPayload - 1) / kMaxDatagramPayload);
    const uint16_t splitId = parts > 1 ? c.nextSplitId++ : 0;
    for (uint32_t part = 0; part < parts; ++part)
    {
        const size_t at = size_t(part) * kMaxDatagramPayload;
        const size_t n = std::min(kMaxDatagramPayload, length - at);
        // Unreliable parts share sequence 0, because the receiver neither acknowledges them nor
        // looks for duplicates among them.
        const uint32_t sequence = reliability == UNRELIABLE ? 0 : c.nextSequence++;
        BitStream s;
        s.WriteUInt8(kKindData);
        s.WriteUInt8(reliability);
        s.WriteUInt8(channel);
        s.WriteUInt32(sequence);
        s.WriteUInt32(order);
        s.WriteUInt16(splitId);
        s.WriteUInt16(uint16_t(part));
        s.WriteUInt16(uint16_t(parts));
        s.WriteUInt16(uint16_t(n));
        s.WriteBytes(data + at, n);
        SendRaw(s, to);
        if (reliability != UNRELIABLE)
        {
            // The finished datagram is kept whole, so that a resend carries the same sequence
            // number and the receiver can tell it from a new part. An acknowledgement removes it.
            Outgoing& o = c.unacked[sequence];
            o.datagram.assign(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
            o.lastSent = nowMs;
        }
    }
}

// Connections still being made are skipped, and an address without a connection gets nothing and
// no error. The stream goes out as whole bytes: 9 bits are sent as 2 bytes, the unused bits being
// zero.
void Peer::Send(const BitStream& data, PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& to, bool broadcast, double nowMs)
{
    for (auto& [address, c] : m_Connections)
    {
        if (!c.connected)
            continue;
        // A broadcast goes to everyone but the given address.
        if (broadcast ? address == to : !(address == to))
            continue;
        SendMessage(c, address, data.GetData(), data.GetNumberOfBytesUsed(), reliability, orderingChannel, nowMs);
    }
}

void Peer::CloseConnection(const SystemAddress& to, bool sendNotification, double)
{
    auto it = m_Connections.find(to);
    if (it == m_Connections.end())
        return;
    // The notice is sent once and not acknowledged; if it is lost, the other side finds out by its
    // timeout. No event is queued on this side.
    if (sendNotification && it->second.connected)
    {
        BitStream s;
        s.WriteUInt8(kKindDisconnect);
        SendRaw(s, to);
    }
    m_Connections.erase(it);
}

// Needs no connection, which is what NAT probing relies on.
void Peer::Ping(const SystemAddress& to, double nowMs)
{
    BitStream s;
    s.WriteUInt8(kKindPing);
    s.WriteUInt8(1);   // answered with an event
    // The stamp is in microseconds, so 12.5 ms goes out as 12500, and the pong handler divides by
    // 1000 again.
    s.WriteUInt64(uint64_t(nowMs * 1000.0));
    SendRaw(s, to);
}

// Unordered messages go straight to the queue. An ordered one goes there only when its number is
// the next expected on its channel; a later one is held and an earlier one is dropped as already
// delivered.
void Peer::Deliver(Connection& c, const SystemAddress& from, std::vector<uint8_t> payload, PacketReliability reliability, uint8_t channel,
                   uint32_t order)
{
    auto emit = [&](std::vector<uint8_t> bytes) {
        auto p = std::make_unique<Packet>();
        p->data = std::move(bytes);
        p->address = from;
        p->guid = c.guid;
        m_Received.push_back(std::move(p));
    };
    if (reliability != RELIABLE_ORDERED)
    {
        emit(std::move(payload));
        return;
    }
    if (order != c.nextOrderIn[channel])
    {
        // The signed difference keeps working when the counter wraps. With 5 expected, 7 gives 2
        // and is held, while 4 gives -1 and is dropped; with FFFFFFFE (hex) expected, 1 gives 3
        // and is held.
        if (int32_t(order - c.nextOrderIn[channel]) > 0)
            c.heldInOrder[channel].emplace(order, std::move(payload));
        return;
    }
    emit(std::move(payload));
    ++c.nextOrderIn[channel];
    // The arrival may have closed a gap. If 6 and 7 were held while 5 was missing, 5 releases
    // both, and the loop stops at 8, the next number not held.
    for (auto it = c.heldInOrder[channel].find(c.nextOrderIn[channel]); it != c.heldInOrder[channel].end();
         it = c.heldInOrder[channel].find(c.nextOrderIn[channel]))
    {
        emit(std::move(it->second));
        c.heldInOrder[channel].erase(it);
        ++c.nextOrderIn[channel];
    }
}

// False means that the datagram is too short, holds a bad value or has an unknown kind. True means
// that it was well formed, even if it was then ignored, for example because it came late or twice.
bool Peer::HandleDatagram(const uint8_t* data, size_t length, const SystemAddress& from, double nowMs)
{
    BitStream s(data, length);
    uint8_t kind = 0;
    if (!s.ReadUInt8(kind))
        return false;
    // Shared by all the cases, and equal to end() for a sender without an entry, so each use tests
    // it first.
    auto it = m_Connections.find(from);
    switch (kind)
    {
        case kKindConnectRequest:
        {
            uint64_t guid = 0;
            // The request's guid is read only to check the form. The one that the connection keeps
            // comes with the proof.
            if (!s.ReadUInt64(guid))
                return false;
            BitStream answer;
            if (it != m_Connections.end() && it->second.connected)
            {
                answer.WriteUInt8(kKindConnectAccept);   // our accept was lost
                answer.WriteUInt64(m_Guid);
            }
            else
            {
                // The password is looked at before the room, as the proof comes back.
                SendChallenge(from, nowMs);
                return true;
            }
            SendRaw(answer, from);
            return true;
        }
        case kKindConnectChallenge:
        {
            uint8_t nonce[16];
            if (!s.ReadBytes(nonce, sizeof nonce))
                return false;
            // Only a Connect still waiting for this address answers, since the proof needs the
            // password stored in its entry.
            if (it == m_Connections.end() || !it->second.outgoing || it->second.connected)
                return true;
            const pal::Sha256Mac proof = PasswordProof(it->second.password, nonce);
            BitStream answer;
            answer.WriteUInt8(kKindConnectProof);
            answer.WriteUInt64(m_Guid);
            // The nonce goes back with the proof, so the other side can match it with the
            // challenge it holds.
            answer.WriteBytes(nonce, sizeof nonce);
            answer.WriteBytes(proof.data(), proof.size());
            SendRaw(answer, from);
            return true;
        }
        case kKindConnectProof:
        {
            uint64_t guid = 0;
            uint8_t nonce[16];
            pal::Sha256Mac proof{};
            if (!s.ReadUInt64(guid) || !s.ReadBytes(nonce, sizeof nonce) || !s.ReadBytes(proof.data(), proof.size()))
                return false;
            // Only the answer to the challenge this system holds counts, once.
            auto challenge = m_Challenges.find(from);
            if (challenge == m_Challenges.end() || !pal::EqualInConstantTime(challenge->second.nonce, nonce, sizeof nonce))
                return true;
            // Used up before the password is judged, so a second copy of the proof finds no
            // challenge and is ignored. If the accept is lost, the other side's repeated request
            // is answered with a new accept above.
            m_Challenges.erase(challenge);
            BitStream answer;
            if (it != m_Connections.end() && it->second.connected)
            {
                answer.WriteUInt8(kKindConnectAccept);
                answer.WriteUInt64(m_Guid);
            }
            else if (const bool right = pal::EqualInConstantTime(PasswordProof(m_Password, nonce).data(), proof.data(), proof.size());
                     !right || GetIncomingConnectionCount() >= m_MaxIncoming)
            {
                // A wrong password is named first, even when there is no room either.
                answer.WriteUInt8(kKindConnectRefused);
                answer.WriteUInt8(!right ? ID_INVALID_PASSWORD : ID_NO_FREE_INCOMING_CONNECTIONS);
            }
            else
            {
                Connection& c = m_Connections[from];
                c.guid = guid;
                c.connected = true;
                c.lastHeard = nowMs;
                answer.WriteUInt8(kKindConnectAccept);
                answer.WriteUInt64(m_Guid);
                Event(ID_NEW_INCOMING_CONNECTION, from, guid);
            }
            SendRaw(answer, from);
            return true;
        }
        case kKindConnectAccept:
        {
            uint64_t guid = 0;
            if (!s.ReadUInt64(guid))
                return false;
            // A repeated accept stops here, so the caller gets the event once per connection.
            if (it == m_Connections.end() || !it->second.outgoing || it->second.connected)
                return true;
            it->second.connected = true;
            it->second.guid = guid;
            it->second.lastHeard = nowMs;
            Event(ID_CONNECTION_REQUEST_ACCEPTED, from, guid);
            return true;
        }
        case kKindConnectRefused:
        {
            uint8_t reason = 0;
            // The reason byte becomes the event id, so only the two refusal ids may pass; another
            // value would reach the caller as some unrelated event.
            if (!s.ReadUInt8(reason) || (reason != ID_INVALID_PASSWORD && reason != ID_NO_FREE_INCOMING_CONNECTIONS))
                return false;
            // A refusal ends a pending attempt but cannot close a finished connection. Removing
            // the entry lets the caller try Connect again, and the guid is 0 because no accept has
            // named one.
            if (it == m_Connections.end() || it->second.connected)
                return true;
            m_Connections.erase(it);
            Event(reason, from, 0);
            return true;
        }
        case kKindDisconnect:
            if (it != m_Connections.end() && it->second.connected)
            {
                // Copied first, because the erase destroys the connection that holds it.
                const uint64_t guid = it->second.guid;
                m_Connections.erase(it);
                Event(ID_DISCONNECTION_NOTIFICATION, from, guid);
            }
            return true;
        case kKindPing:
        case kKindPong:
        {
            // Ping and pong share one layout. The answer returns both fields unchanged, so the
            // round trip is measured on the asking side's clock alone and the two clocks need not
            // agree.
            uint8_t loud = 0;
            uint64_t stamp = 0;
            if (!s.ReadUInt8(loud) || !s.ReadUInt64(stamp))
                return false;
            if (it != m_Connections.end())
                it->second.lastHeard = nowMs;
            if (kind == kKindPing)
            {
                BitStream answer;
                answer.WriteUInt8(kKindPong);
                answer.WriteUInt8(loud);
                answer.WriteUInt64(stamp);
                SendRaw(answer, from);
                return true;
            }
            // The stamp is the sender's: a forged one must not overflow the conversion.
            const double elapsed = nowMs - double(stamp) / 1000.0;
            // A ping sent at 1000 ms carries 1000000; its pong at 1045.5 ms gives 45.5, stored as
            // 45. A stamp from the future gives 0.
            const int rtt = !(elapsed > 0.0) ? 0 : elapsed >= 2147483647.0 ? INT32_MAX : int(elapsed);
            if (it != m_Connections.end())
                it->second.lastPing = rtt;
            // Keep-alive pings carry 0 here, so their pongs refresh lastPing without an event. A
            // pong from an address without a connection entry is reported with guid 0.
            if (loud)
                Event(ID_PONG, from, it != m_Connections.end() ? it->second.guid : 0);
            return true;
        }
        case kKindAck:
        {
            uint32_t sequence = 0;
            if (!s.ReadUInt32(sequence))
                return false;
            if (it != m_Connections.end())
            {
                // This stops the resending in Update. A second acknowledgement for the same
                // sequence finds nothing to erase.
                it->second.unacked.erase(sequence);
                it->second.lastHeard = nowMs;
            }
            return true;
        }
        case kKindData:
        {
            uint8_t reliability = 0, channel = 0;
            uint32_t sequence = 0, order = 0;
            uint16_t splitId = 0, part = 0, parts = 0, n = 0;
            if (!s.ReadUInt8(reliability) || !s.ReadUInt8(channel) || !s.ReadUInt32(sequence) || !s.ReadUInt32(order) || !s.ReadUInt16(splitId) ||
                !s.ReadUInt16(part) || !s.ReadUInt16(parts) || !s.ReadUInt16(n))
                return false;
            // Everything is checked before an acknowledgement is sent or any state changes. The
            // bound on parts also limits the slots that a split reserves, and part < parts keeps
            // the slot index in range.
            if ((reliability != UNRELIABLE && reliability != RELIABLE && reliability != RELIABLE_ORDERED) || channel >= kMaxChannels || parts == 0 ||
                part >= parts || parts > kMaxSplitParts || n > kMaxDatagramPayload || size_t(n) * 8 > s.GetNumberOfUnreadBits())
                return false;
            if (it == m_Connections.end() || !it->second.connected)
                return true;
            Connection& c = it->second;
            c.lastHeard = nowMs;
            const PacketReliability r = PacketReliability(reliability);
            if (r != UNRELIABLE)
            {
                // Held messages wait for the gap; beyond the bound the part goes unacknowledged and comes again.
                if (r == RELIABLE_ORDERED && c.heldInOrder[channel].size() >= kMaxHeldInOrder)
                    return true;
                // Duplicates are acknowledged too. A repeat often means that the first
                // acknowledgement was lost, and without a new one the sender would go on
                // resending.
                BitStream ack;
                ack.WriteUInt8(kKindAck);
                ack.WriteUInt32(sequence);
                SendRaw(ack, from);
                if (!c.seen.emplace(sequence, true).second)
                    return true;   // a duplicate
            }
            std::vector<uint8_t> bytes(n);
            s.ReadBytes(bytes.data(), n);
            if (parts == 1)
            {
                Deliver(c, from, std::move(bytes), r, channel, order);
                return true;
            }
            auto found = c.splits.find(splitId);
            if (found == c.splits.end())
            {
                if (c.splits.size() >= kMaxOpenSplits)
                    return true;
                // Whichever part arrives first opens the split, not necessarily part 0, and its
                // reliability, channel and order are used for the whole message.
                Split& fresh = c.splits[splitId];
                fresh.count = parts;
                fresh.parts.resize(parts);
                fresh.reliability = r;
                fresh.channel = channel;
                fresh.order = order;
                found = c.splits.find(splitId);
            }
            Split& sp = found->second;
            if (sp.count != parts || !sp.parts[part].empty() || sp.bytes + n > kMaxMessageBytes)
                return true;
            sp.bytes += n;
            sp.parts[part] = std::move(bytes);
            if (++sp.received < sp.count)
                return true;
            // Joined by part number, not by arrival: parts that came as 2, 0, 1 are put together
            // as 0, 1, 2.
            std::vector<uint8_t> whole;
            whole.reserve(sp.bytes);
            for (const auto& p : sp.parts)
                whole.insert(whole.end(), p.begin(), p.end());
            // Copied out because the erase below destroys the split that sp refers to.
            const PacketReliability sr = sp.reliability;
            const uint8_t sc = sp.channel;
            const uint32_t so = sp.order;
            c.splits.erase(found);
            Deliver(c, from, std::move(whole), sr, sc, so);
            return true;
        }
        default:
            return false;
    }
}

void Peer::Update(double nowMs)
{
    if (!m_Socket)
        return;
    std::vector<uint8_t> datagram;
    SystemAddress from;
    // The cap lets a steady stream of datagrams not hold up the connection work below; what
    // remains is read on the next call.
    for (int i = 0; i < 4096 && m_Socket->ReceiveFrom(datagram, from); ++i)
        HandleDatagram(datagram.data(), datagram.size(), from, nowMs);
    // The loop has no step of its own, because erase already returns the next entry. The address
    // is copied, as its key goes with the entry.
    for (auto it = m_Connections.begin(); it != m_Connections.end();)
    {
        Connection& c = it->second;
        const SystemAddress address = it->first;
        if (!c.connected)
        {
            if (c.outgoing && nowMs - c.lastAttempt >= kConnectIntervalMs)
            {
                // Connect made the first attempt. After the last one a further interval passes
                // before the failure is reported, so a late answer still has time to arrive.
                if (c.attempts >= kConnectAttempts)
                {
                    it = m_Connections.erase(it);
                    Event(ID_CONNECTION_ATTEMPT_FAILED, address, 0);
                    continue;
                }
                SendConnectRequest(address, c, nowMs);
            }
            ++it;
            continue;
        }
        // Pings, pongs, acknowledgements and accepted data refresh lastHeard, so an idle
        // connection stays alive through the keep-alive pings and their answers.
        if (nowMs - c.lastHeard > kTimeoutMs)
        {
            const uint64_t guid = c.guid;
            it = m_Connections.erase(it);
            Event(ID_CONNECTION_LOST, address, guid);
            continue;
        }
        // There is no limit on repeats: a datagram is sent again at kResendMs steps until it is
        // acknowledged or the connection ends.
        for (auto& [sequence, o] : c.unacked)
            if (nowMs - o.lastSent >= kResendMs)
            {
                m_Socket->SendTo(o.datagram.data(), o.datagram.size(), address);
                o.lastSent = nowMs;
            }
        // Once connected, lastAttempt holds the time of the last keep-alive ping instead of the
        // last connect request.
        if (nowMs - c.lastAttempt >= kKeepAliveMs)
        {
            BitStream s;
            s.WriteUInt8(kKindPing);
            s.WriteUInt8(0);
            s.WriteUInt64(uint64_t(nowMs * 1000.0));
            SendRaw(s, address);
            c.lastAttempt = nowMs;
        }
        ++it;
    }
}

std::unique_ptr<Packet> Peer::Receive(double nowMs)
{
    // Runs on each call, so a caller that loops until null also handles datagrams arriving
    // meanwhile, and timers advance only when Receive or Update is called.
    Update(nowMs);
    if (m_Received.empty())
        return nullptr;
    std::unique_ptr<Packet> p = std::move(m_Received.front());
    m_Received.pop_front();
    return p;
}
} // namespace netkit
