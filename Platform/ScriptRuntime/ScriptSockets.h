#pragma once
// The runtime system library's TCP sockets over POSIX: a client that connects
// to an IPv4 endpoint within a time limit and writes a stream, and a listener
// that accepts connections and reads each to its end (receivers in tests and
// tools). Failures of the socket calls raise SocketException.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace OrvanEngine
{
class SocketException : public std::runtime_error
{
public:
    SocketException(int code, const std::string& what) : std::runtime_error(what), m_Code(code) {}
    int ErrorCode() const noexcept { return m_Code; }

private:
    int m_Code;
};

// An IPv4 address in dotted form: false for anything else.
bool ParseIPv4Address(const std::string& text, uint32_t& hostOrder);

class TcpClient
{
public:
    TcpClient() = default;
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Starts connecting to host:port (host an IPv4 address); raises on a bad address or socket.
    void BeginConnect(const std::string& host, int32_t port);
    // Whether the attempt completed (connected or failed) within the time.
    bool WaitForConnect(int32_t milliseconds);
    // Raises the attempt's error, if it had one.
    void EndConnect();
    // Writes every byte (raises on an error).
    void Write(const void* data, size_t size);
    void Close();
    bool IsConnected() const { return m_Connected; }

private:
    int m_Socket = -1;
    bool m_Connected = false;
};

class TcpListener
{
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on the loopback address; port 0 picks a free one.
    void Start(int32_t port = 0);
    int32_t GetPort() const { return m_Port; }
    // Accepts one connection within the time and reads it to its end; false when none came.
    bool AcceptAndReadAll(int32_t milliseconds, std::vector<uint8_t>& bytes);
    // Accepts one connection and closes it unread (a refusing peer's close).
    bool AcceptAndClose(int32_t milliseconds);
    void Stop();

private:
    int m_Socket = -1;
    int32_t m_Port = 0;
};
} // namespace OrvanEngine

namespace OrvanEngine
{
// A network interface's IPv4 unicast addresses as the platform reports them:
// type 6 Ethernet, 71 Wi-Fi, 24 loopback; status 1 up, 2 down.
struct NetworkInterfaceInfo
{
    std::string name;
    int32_t type = 0;
    int32_t operationalStatus = 2;
    std::vector<uint32_t> ipv4Addresses; // host order
};
// Whether the platform reports a network, and its interfaces.
bool GetIsNetworkAvailable();
std::vector<NetworkInterfaceInfo> GetAllNetworkInterfaces();
std::string IPv4AddressText(uint32_t hostOrder);
} // namespace OrvanEngine
