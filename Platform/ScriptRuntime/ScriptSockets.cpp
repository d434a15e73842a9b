/*
 * Non-blocking connects and bounded waits let a caller give up on a silent peer. A client goes
 * through BeginConnect, WaitForConnect and EndConnect in that order, and Write works only once
 * m_Connected is set. A listener goes from Start to the accept calls; in both classes a negative
 * m_Socket means no socket. The functions at the end list the machine's interfaces, with addresses
 * held in host order.
 */
#include "Platform/ScriptRuntime/ScriptSockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace OrvanEngine
{
namespace
{
// The code comes in by value, so errno is read at the call, before the string building here can
// change it.
[[noreturn]] void Fail(int code, const char* what) { throw SocketException(code, std::string(what) + ": " + std::strerror(code)); }

bool WaitFor(int socket, short events, int32_t milliseconds)
{
    pollfd p{socket, events, 0};
    for (;;)
    {
        const int r = ::poll(&p, 1, milliseconds);
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0;
    }
}
} // namespace

bool ParseIPv4Address(const std::string& text, uint32_t& hostOrder)
{
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    hostOrder = ntohl(a.s_addr);
    return true;
}

TcpClient::~TcpClient() { Close(); }

void TcpClient::BeginConnect(const std::string& host, int32_t port)
{
    Close();
    uint32_t address = 0;
    if (!ParseIPv4Address(host, address) || port < 0 || port > 65535)
        throw SocketException(EINVAL, "Not an IPv4 endpoint: " + host + ":" + std::to_string(port));
    m_Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_Socket < 0)
        Fail(errno, "socket");
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(address);
    // EINPROGRESS is the usual answer on a non-blocking socket and leaves the result to
    // EndConnect. After another error the descriptor stays in m_Socket until Close.
    if (::connect(m_Socket, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0)
        m_Connected = true;
    else if (errno != EINPROGRESS)
        Fail(errno, "connect");
}

bool TcpClient::WaitForConnect(int32_t milliseconds)
{
    if (m_Socket < 0)
        return false;
    // A failed attempt makes the socket ready too, so only EndConnect tells success from failure.
    return m_Connected || WaitFor(m_Socket, POLLOUT, milliseconds);
}

void TcpClient::EndConnect()
{
    if (m_Connected)
        return;
    // SO_ERROR also reads as 0 while the attempt is still running, so call this only after
    // WaitForConnect has returned true.
    int error = 0;
    socklen_t len = sizeof error;
    if (m_Socket < 0 || ::getsockopt(m_Socket, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        Fail(m_Socket < 0 ? ENOTCONN : errno, "connect");
    if (error != 0)
        Fail(error, "connect");
    m_Connected = true;
}

void TcpClient::Write(const void* data, size_t size)
{
    if (!m_Connected)
        Fail(ENOTCONN, "write");
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0)
    {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE, which by
        // default ends the process.
        const ssize_t n = ::send(m_Socket, p, size, MSG_NOSIGNAL);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
            {
                // Bounded: a peer that reads nothing for 5 s ends the write.
                if (!WaitFor(m_Socket, POLLOUT, 5000))
                    Fail(ETIMEDOUT, "write");
                continue;
            }
            Fail(errno, "write");
        }
        // send may take only part: of 10000 bytes with 4096 taken, the next round offers the other
        // 5904. The 5 s limit starts afresh at each wait.
        p += n;
        size -= static_cast<size_t>(n);
    }
}

void TcpClient::Close()
{
    if (m_Socket >= 0)
    {
        if (m_Connected)
            ::shutdown(m_Socket, SHUT_WR);
        ::close(m_Socket);
    }
    m_Socket = -1;
    m_Connected = false;
}

TcpListener::~TcpListener() { Stop(); }

void TcpListener::Start(int32_t port)
{
    Stop();
    m_Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_Socket < 0)
        Fail(errno, "socket");
    const int one = 1;
    ::setsockopt(m_Socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_Socket, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ::listen(m_Socket, 16) != 0)
        Fail(errno, "listen");
    // With port 0 the kernel picks the port, so it is read back from the socket for GetPort.
    socklen_t len = sizeof sa;
    ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&sa), &len);
    m_Port = ntohs(sa.sin_port);
}

bool TcpListener::AcceptAndReadAll(int32_t milliseconds, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (m_Socket < 0 || !WaitFor(m_Socket, POLLIN, milliseconds))
        return false;
    const int c = ::accept4(m_Socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0)
        return false;
    unsigned char buffer[4096];
    // Bounded: a sender that stalls for 5 s, or sends more than 16 MB, ends the read.
    while (bytes.size() < (16u << 20) && WaitFor(c, POLLIN, 5000))
    {
        const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the sender's orderly end. An error, a stall or the size limit also ends the
        // loop, and the caller still gets true with the bytes read so far.
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(c);
    return true;
}

bool TcpListener::AcceptAndClose(int32_t milliseconds)
{
    if (m_Socket < 0 || !WaitFor(m_Socket, POLLIN, milliseconds))
        return false;
    const int c = ::accept4(m_Socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (c >= 0)
        ::close(c);
    return c >= 0;
}

void TcpListener::Stop()
{
    if (m_Socket >= 0)
        ::close(m_Socket);
    m_Socket = -1;
    m_Port = 0;
}
} // namespace OrvanEngine

#include <ifaddrs.h>
#include <net/if.h>

namespace OrvanEngine
{
std::vector<NetworkInterfaceInfo> GetAllNetworkInterfaces()
{
    std::vector<NetworkInterfaceInfo> list;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0)
        return list;
    for (ifaddrs* a = all; a; a = a->ifa_next)
    {
        if (!a->ifa_name)
            continue;
        NetworkInterfaceInfo* info = nullptr;
        // getifaddrs gives an entry per address, so one interface can come up several times;
        // entries are merged by name.
        for (NetworkInterfaceInfo& i : list)
            if (i.name == a->ifa_name)
                info = &i;
        if (!info)
        {
            NetworkInterfaceInfo i;
            i.name = a->ifa_name;
            const bool loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
            // rfind with position 0 tests only the start of the name: wlan0 gives 71, while eth0
            // and tun0 both give 6.
            i.type = loopback ? 24 : (i.name.rfind("wl", 0) == 0 ? 71 : 6);
            i.operationalStatus = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) ? 1 : 2;
            list.push_back(i);
            // Taken after push_back, which may move the elements; the search above finds the
            // pointer anew for each entry.
            info = &list.back();
        }
        if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET)
            info->ipv4Addresses.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr));
    }
    ::freeifaddrs(all);
    return list;
}

bool GetIsNetworkAvailable()
{
    // A failed listing is empty and so counts as no network.
    for (const NetworkInterfaceInfo& i : GetAllNetworkInterfaces())
        if (i.type != 24 && i.operationalStatus == 1)
            return true;
    return false;
}

std::string IPv4AddressText(uint32_t hostOrder)
{
    // The top byte comes first: 0x01020304 gives 1.2.3.4.
    return std::to_string(hostOrder >> 24) + "." + std::to_string((hostOrder >> 16) & 255) + "." + std::to_string((hostOrder >> 8) & 255) + "." +
           std::to_string(hostOrder & 255);
}
} // namespace OrvanEngine
