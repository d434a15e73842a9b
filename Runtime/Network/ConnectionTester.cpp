/*
 * Runs one connection test from its own peer and turns the outcome into a status. The constructor
 * connects, Update receives packets once a frame, and Process sends the request when the tester
 * accepts or reports an existing connection. Each ending goes through Finish, which stores the
 * status, clears the mode and drops the peer; after that Update only returns the stored status.
 */
#include "Runtime/Network/ConnectionTester.h"

#include "Platform/NetKit/NatTypeDetection.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Network/NetworkManager.h"

// A mode of kNoTest is replaced, since it would mean that the test is already over. If the peer
// cannot start or connect, the object still exists, but it is finished with kError from the
// beginning.
ConnectionTester::ConnectionTester(NetworkManager& manager, const netkit::SystemAddress& tester, int32_t mode, double nowMs)
    : m_Mode(mode == kNoTest ? kPublicAddressTest : mode), m_Address(tester), m_StartMs(nowMs), m_Manager(manager)
{
    m_Peer = std::make_unique<netkit::Peer>(0x7E57000000000000ull ^ uint64_t(nowMs));
    if (!m_Peer->Startup(netkit::OpenLoopbackSocket(0), 0) || !m_Peer->Connect(tester, "", nowMs))
    {
        m_Manager.Error("Failed to initialize network connection before connection test.");
        Finish(kError);
    }
}

ConnectionTester::~ConnectionTester()
{
    if (m_Peer)
        m_Peer->Shutdown();
}

// The peer is closed before it is shut down and released. Callers must not use m_Peer afterwards;
// the loop in Update checks it again for that reason.
void ConnectionTester::Finish(int32_t status)
{
    m_Status = status;
    m_Mode = kNoTest;
    if (m_Peer)
    {
        m_Peer->CloseConnection(m_Address, true, m_Manager.GetTimeMs());
        m_Peer->Shutdown();
        m_Peer.reset();
    }
}

// An arrival after the test has ended is ignored, so a late connection cannot replace a timeout or
// another result.
void ConnectionTester::TesterConnected()
{
    if (IsRunning())
        Finish(kPublicIPIsConnectable);
}

void ConnectionTester::RequestTest(double nowMs)
{
    if (!m_Peer)
        return;
    netkit::BitStream s;
    if (m_Mode == kNatTypeTest)
    {
        m_Manager.Info("Starting NAT connection test.");
        netkit::WriteNatTypeRequest(s, m_Peer->GetBoundAddress());
        m_Peer->Send(s, netkit::RELIABLE, 0, m_Address, false, nowMs);
        return;
    }
    // The port is the network manager's own, not that of the test peer, because the tester has to
    // reach the game's port. The message is five bytes: the identifier and a 32-bit port.
    const uint16_t port = m_Manager.GetOwnAddress().port;
    s.WriteUInt8(kTestRequest);
    s.WriteInt32(int32_t(port));
    m_Peer->Send(s, netkit::RELIABLE, 0, m_Address, false, nowMs);
    m_Manager.Info("Connection Tester requesting test on external IP and port " + std::to_string(port));
}

int32_t ConnectionTester::StatusOfNatType(uint8_t type) const
{
    switch (type)
    {
        case netkit::NAT_TYPE_NONE:
            return kPublicIPIsConnectable;
        case netkit::NAT_TYPE_FULL_CONE:
            return kNATpunchthroughFullCone;
        case netkit::NAT_TYPE_ADDRESS_RESTRICTED:
            return kNATpunchthroughAddressRestrictedCone;
        case netkit::NAT_TYPE_PORT_RESTRICTED:
            return kLimitedNATPunchthroughPortRestricted;
        case netkit::NAT_TYPE_SYMMETRIC:
            return kLimitedNATPunchthroughSymmetric;
        default:
            m_Manager.Error("Connection Tester returned invalid NAT type.");
            return kError;
    }
}

int32_t ConnectionTester::Update(double nowMs)
{
    // The limit is checked before packets are read, so an answer waiting at that moment no longer
    // counts. A test started at 1000 ms still runs at 61000 ms and ends on the first update after
    // it.
    if (IsRunning() && nowMs - m_StartMs > kTimeoutSeconds * 1000.0)
    {
        LogString("Timeout during connection test");
        Finish(kError);
        return m_Status;
    }
    // Bounded: a flood waits for the next frame.
    for (int i = 0; i < 64 && m_Peer && IsRunning(); ++i)
    {
        std::unique_ptr<netkit::Packet> p = m_Peer->Receive(nowMs);
        if (!p)
            break;
        if (!p->data.empty())
            Process(*p, nowMs);
    }
    return m_Status;
}

void ConnectionTester::Process(const netkit::Packet& packet, double nowMs)
{
    const std::string from = packet.address.ToString();
    // Reading the first byte relies on Update, which passes on only packets that hold data.
    switch (packet.data[0])
    {
        case netkit::ID_ALREADY_CONNECTED:
            m_Manager.Info("Already connected to connection tester, attempting to trigger new test.");
            RequestTest(nowMs);
            break;
        case netkit::ID_CONNECTION_REQUEST_ACCEPTED:
            RequestTest(nowMs);
            break;
        case netkit::ID_CONNECTION_ATTEMPT_FAILED:
            m_Manager.Info("Failed to connect to connection tester at " + from);
            Finish(kError);
            break;
        case netkit::ID_NO_FREE_INCOMING_CONNECTIONS:
            m_Manager.Error("The connection tester is not accepting new connections, test finished.");
            Finish(kError);
            break;
        case netkit::ID_DISCONNECTION_NOTIFICATION:
            m_Manager.Info("Disconnected from connection tester.");
            Finish(kError);
            break;
        case netkit::ID_CONNECTION_LOST:
            m_Manager.Error("Lost connection to connection tester.");
            Finish(kError);
            break;
        case netkit::ID_CONNECTION_BANNED:
            m_Manager.Info("The connection tester has banned this connection.");
            Finish(kError);
            break;
        case netkit::ID_NAT_TYPE_DETECTION_RESULT:
            // The type byte must be there: a bare identifier is no answer.
            if (packet.data.size() < 2)
            {
                // The test goes on after this, so a complete answer can still arrive before the
                // timeout.
                m_Manager.Error("A NAT type answer without its type from " + from + " was dropped");
                break;
            }
            Finish(StatusOfNatType(packet.data[1]));
            break;
        case kPublicAddressFailed:
            Finish(kPublicIPPortBlocked);
            break;
        default:
            m_Manager.Info("Received invalid message type " + std::to_string(int(packet.data[0])) + " from connection tester at " + from);
            break;
    }
}
