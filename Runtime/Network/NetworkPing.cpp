#include "Runtime/Network/NetworkPing.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"

namespace
{
std::string& DiscoveryAddress()
{
    static std::string address = "8.8.8.8";
    return address;
}

constexpr size_t kMaxInterfaceAddresses = 10;

int64_t PingClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

void SetLocalIPDiscoveryAddress(const std::string& ipv4) { DiscoveryAddress() = ipv4; }
const std::string& GetLocalIPDiscoveryAddress() { return DiscoveryAddress(); }

std::vector<std::string> CollectInterfaceAddresses(const ifaddrs* list)
{
    std::vector<std::string> out;
    for (const ifaddrs* a = list; a && out.size() < kMaxInterfaceAddresses; a = a->ifa_next)
    {
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || a->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN];
        const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
        {
            PrintConsole("%s: inet_ntop failed!\n", a->ifa_name ? a->ifa_name : "");
            continue;
        }
        if (std::strcmp(text, "127.0.0.1") != 0)
            out.push_back(text);
    }
    return out;
}

std::vector<std::string> GetLocalIPs()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        std::perror("Error getting interface addresses");
        return {};
    }
    std::vector<std::string> out = CollectInterfaceAddresses(list);
    freeifaddrs(list);
    return out;
}

std::string PickLocalIP(const std::string* routeAddress, const std::vector<std::string>& interfaces)
{
    if (routeAddress)
        return *routeAddress;
    return interfaces.empty() ? std::string("0.0.0.0") : interfaces.front();
}

std::string GetLocalIP()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0)
    {
        std::perror("GetLocalIP: Error setting socket");
        return "0.0.0.0";
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(80);
    if (inet_pton(AF_INET, DiscoveryAddress().c_str(), &to.sin_addr) != 1 || ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
    {
        std::perror("GetLocalIP: Error during connect");
        ::close(fd);
        return PickLocalIP(nullptr, GetLocalIPs());
    }
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
    {
        std::perror("GetLocalIP: Error using getsockname");
        ::close(fd);
        return PickLocalIP(nullptr, GetLocalIPs());
    }
    ::close(fd);
    char text[INET_ADDRSTRLEN] = "0.0.0.0";
    inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    const std::string route = text;
    return PickLocalIP(&route, {});
}

uint16_t InternetChecksum(const uint8_t* data, size_t length)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < length; i += 2)
        sum += uint32_t(data[i]) | (uint32_t(data[i + 1]) << 8);
    if (i < length)
        sum += data[i];
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return uint16_t(~sum & 0xFFFF);
}

std::vector<uint8_t> BuildEchoRequest(bool ipv6)
{
    std::vector<uint8_t> packet(64, 0);
    packet[0] = ipv6 ? 128 : 8;
    for (size_t i = 8; i < 63; ++i)
        packet[i] = 'X';
    if (!ipv6)
    {
        const uint16_t c = InternetChecksum(packet.data(), packet.size());
        packet[2] = uint8_t(c & 0xFF);
        packet[3] = uint8_t(c >> 8);
    }
    return packet;
}

void RunPingWorker(PingTime* ping)
{
    ping->SetResult(-1, false);
    const std::string ip = ping->GetIP();
    if (ip.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        ping->Release();
        return;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(ip.c_str(), nullptr, &hints, &found) != 0 || !found)
    {
        ErrorString("Incorrectly formatted IP address.");
        ping->Release();
        return;
    }
    const bool ipv6 = found->ai_family == AF_INET6;
    if (ipv6)
    {
        const uint8_t* b = reinterpret_cast<const sockaddr_in6*>(found->ai_addr)->sin6_addr.s6_addr;
        static const uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        if (std::memcmp(b, kMapped, 12) == 0)
        {
            ErrorString("Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses.");
            freeaddrinfo(found);
            ping->Release();
            return;
        }
    }
    const int fd = ::socket(found->ai_family, SOCK_DGRAM, ipv6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP));
    if (fd < 0)
    {
        ErrorString("Cannot open socket");
        freeaddrinfo(found);
        ping->Release();
        return;
    }
    const int buffer = 61440;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    timeval timeout{1, 0};
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
    {
        ErrorString("Ping: Error setting socket options");
        ::close(fd);
        freeaddrinfo(found);
        ping->Release();
        return;
    }
    if (::connect(fd, found->ai_addr, found->ai_addrlen) != 0)
    {
        std::perror("Ping: Error during connect");
        ::close(fd);
        freeaddrinfo(found);
        ping->Release();
        return;
    }
    const std::vector<uint8_t> request = BuildEchoRequest(ipv6);
    freeaddrinfo(found);
    const int64_t start = PingClockMs();
    if (::send(fd, request.data(), request.size(), 0) != ssize_t(request.size()))
    {
        std::perror("Ping: Error sending ICMP packet");
        ::close(fd);
        ping->Release();
        return;
    }
    uint8_t reply[64];
    const ssize_t got = ::recv(fd, reply, sizeof reply, 0);
    int32_t result = -1;
    if (got < 0)
        std::perror("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    else if (got == 0)
    {
        PrintConsole("Ping: Nothing to receive");
        ::close(fd);
        ping->Release();
        return;
    }
    else
        result = int32_t(PingClockMs() - start);
    if (::close(fd) != 0)
        std::perror("Ping: Error closing socket");
    ping->SetResult(result, true);
    ping->Release();
}
