#pragma once
// A connection test against a connection tester (an outside service; a double of
// our own on loopback in tests and player runs), over a kit peer of its own. Mode 1
// asks the kit's NAT type detection; any other mode asks the tester to connect back
// to the network manager's port (the manager reports that arrival with
// TesterConnected). The test ends with one status: the tester's answer, -2 for any
// failure, or -2 once it has run 60 seconds.
#include <cstdint>
#include <memory>

#include "Platform/NetKit/Peer.h"

class NetworkManager;

class ConnectionTester
{
public:
    enum Status : int32_t
    {
        kError = -2,
        kUndetermined = -1,
        kPublicIPIsConnectable = 2,
        kPublicIPPortBlocked = 3,
        kLimitedNATPunchthroughPortRestricted = 5,
        kLimitedNATPunchthroughSymmetric = 6,
        kNATpunchthroughFullCone = 7,
        kNATpunchthroughAddressRestrictedCone = 8,
    };
    enum Mode : int32_t
    {
        kNoTest = 0,
        kNatTypeTest = 1,
        kPublicAddressTest = 2,
    };
    // [253, int port]: connect back to this port. [254]: the public-address test failed.
    static constexpr uint8_t kTestRequest = 253;
    static constexpr uint8_t kPublicAddressFailed = 254;
    static constexpr double kTimeoutSeconds = 60.0;
    static constexpr uint16_t kDefaultPort = 10737;

    // Starts its peer and connects to the tester; the request goes once connected.
    ConnectionTester(NetworkManager& manager, const netkit::SystemAddress& tester, int32_t mode, double nowMs);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    // Once a frame: the time-out, then the tester's packets; the status.
    int32_t Update(double nowMs);
    void RequestTest(double nowMs);
    // The tester reached the network manager's own port.
    void TesterConnected();
    // The kit's NAT type as a status: 0 -> 2, 1 -> 7, 2 -> 8, 3 -> 5, 4 -> 6, anything else -2 (logged).
    int32_t StatusOfNatType(uint8_t type) const;

    int32_t GetStatus() const { return m_Status; }
    int32_t GetMode() const { return m_Mode; }
    bool IsRunning() const { return m_Mode != kNoTest; }
    const netkit::SystemAddress& GetAddress() const { return m_Address; }

private:
    void Finish(int32_t status);
    void Process(const netkit::Packet& packet, double nowMs);

    int32_t m_Status = kUndetermined;
    int32_t m_Mode = kNoTest;
    std::unique_ptr<netkit::Peer> m_Peer;
    netkit::SystemAddress m_Address;
    double m_StartMs = 0.0;
    NetworkManager& m_Manager;
};
