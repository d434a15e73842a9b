#pragma once
// The device's own IPv4 address and the ping of one address (ICMP echo over a
// datagram ICMP socket, which needs no administrator rights), for legacy networking.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct ifaddrs;

// The address GetLocalIP connects a UDP socket to (no packet is sent: the connect only
// makes the system choose the route's local address). A setting; tests point it at loopback.
void SetLocalIPDiscoveryAddress(const std::string& ipv4);
const std::string& GetLocalIPDiscoveryAddress();

// The local address of the route to the discovery address; else the first interface
// address; else "0.0.0.0".
std::string GetLocalIP();
// At most 10 addresses of the interfaces that are up (IPv4, loopback not counted), in system order.
std::vector<std::string> GetLocalIPs();
std::vector<std::string> CollectInterfaceAddresses(const ifaddrs* list);
// What GetLocalIP answers from what it found: the route's address when there is one,
// else the first interface address, else "0.0.0.0".
std::string PickLocalIP(const std::string* routeAddress, const std::vector<std::string>& interfaces);

// One ping, shared by the requester and the worker (counted; the last release frees it).
class PingTime
{
public:
    explicit PingTime(const std::string& ip) : m_IP(ip) {}
    PingTime(const PingTime&) = delete;
    PingTime& operator=(const PingTime&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t GetTime() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Time;
    }
    bool IsDone() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Done;
    }
    std::string GetIP() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_IP;
    }
    void SetResult(int32_t time, bool done)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Time = time;
        m_Done = done;
    }

private:
    ~PingTime() = default;
    mutable std::mutex m_Mutex;
    int32_t m_Time = -1;
    bool m_Done = false;
    std::string m_IP;
    std::atomic<int32_t> m_RefCount{1};
};

// The 64-byte echo request: type 8 with its Internet checksum for IPv4, type 128 with
// checksum 0 (the system's) for IPv6.
std::vector<uint8_t> BuildEchoRequest(bool ipv6);
uint16_t InternetChecksum(const uint8_t* data, size_t length);
// Sends one echo request and waits at most a second for the reply; stores the round trip
// in milliseconds (-1 for no reply) and releases the worker's reference.
void RunPingWorker(PingTime* ping);
