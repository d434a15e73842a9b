#pragma once
// A tiny HTTP server on 127.0.0.1 for the transfer tests. It serves at most a
// given number of connections, one request each (or, kept open, as many as the
// client sends on it until it opens another), with bounded waits on every socket
// operation, and stops by itself (or when destroyed).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <strings.h>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LoopbackRequest
{
    std::string method, target, body;
    int connection = 0;   // which connection it came on, from 1
    std::vector<std::pair<std::string, std::string>> headers;
    const std::string* Header(const char* name) const
    {
        for (const auto& h : headers)
            if (strcasecmp(h.first.c_str(), name) == 0)
                return &h.second;
        return nullptr;
    }
};

class LoopbackConnection
{
public:
    explicit LoopbackConnection(int fd) : m_Fd(fd) {}
    // false once the peer has gone.
    bool Send(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size())
        {
            pollfd p{m_Fd, POLLOUT, 0};
            if (poll(&p, 1, 5000) <= 0)
                return false;
            const ssize_t n = ::send(m_Fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Waits (at most ten seconds) for the peer to close the connection.
    void WaitForClose()
    {
        char buf[512];
        for (int i = 0; i < 100; ++i)
        {
            pollfd p{m_Fd, POLLIN, 0};
            if (poll(&p, 1, 100) > 0 && ::recv(m_Fd, buf, sizeof buf, 0) <= 0)
                return;
        }
    }
    void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // True once the peer has closed its end (it sends nothing in these tests).
    bool PeerClosed()
    {
        char c;
        pollfd p{m_Fd, POLLIN, 0};
        return poll(&p, 1, 0) > 0 && ::recv(m_Fd, &c, 1, MSG_PEEK) <= 0;
    }
    // Sends one byte at a time, intervalMs apart, until all are sent or the peer
    // goes; false when the peer went first.
    bool Trickle(const std::string& bytes, int intervalMs)
    {
        for (char c : bytes)
        {
            if (PeerClosed() || !Send(std::string(1, c)))
                return false;
            Pause(intervalMs);
        }
        return true;
    }

private:
    int m_Fd;
};

class LoopbackServer
{
public:
    using Handler = std::function<void(const LoopbackRequest&, LoopbackConnection&)>;

    explicit LoopbackServer(Handler handler, int maxConnections = 8, bool keepOpen = false)
        : m_Handler(std::move(handler)), m_Left(maxConnections), m_KeepOpen(keepOpen)
    {
        m_Listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_Listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_Listen, 16);
        socklen_t len = sizeof a;
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_Port = ntohs(a.sin_port);
        m_Thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer()
    {
        m_Stop = true;
        m_Thread.join();
        ::close(m_Listen);
    }

    int Port() const { return m_Port; }
    std::string URL(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }
    std::vector<LoopbackRequest> Requests() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }
    // Waits (at most ten seconds) until n requests have been read.
    bool WaitForRequests(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Requests.size() >= n; });
    }
    // Waits (at most ten seconds) until n connections have been served to the end.
    bool WaitForServed(int n)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Served >= n; });
    }

private:
    void Serve()
    {
        // Ends after its connections, or after 30 idle seconds.
        for (int idle = 0; !m_Stop && m_Left > 0 && idle < 300;)
        {
            pollfd p{m_Listen, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
            {
                ++idle;
                continue;
            }
            idle = 0;
            const int fd = ::accept(m_Listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            --m_Left;
            const int connection = ++m_Connections;
            for (;;)
            {
                LoopbackRequest r;
                r.connection = connection;
                if (!ReadRequest(fd, r))
                    break;
                {
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    m_Requests.push_back(r);
                }
                m_Changed.notify_all();
                LoopbackConnection c(fd);
                m_Handler(r, c);
                if (!m_KeepOpen || !NextRequestOnSameConnection(fd))
                    break;
            }
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                ++m_Served;
            }
            m_Changed.notify_all();
        }
    }

    // Kept open: true when the client writes on this connection (or closes it) before
    // it opens another one, within five seconds.
    bool NextRequestOnSameConnection(int fd)
    {
        for (int i = 0; i < 50 && !m_Stop; ++i)
        {
            pollfd p[2] = {{fd, POLLIN, 0}, {m_Listen, POLLIN, 0}};
            if (poll(p, 2, 100) <= 0)
                continue;
            return (p[0].revents & (POLLIN | POLLHUP)) != 0;
        }
        return false;
    }

    static bool ReadRequest(int fd, LoopbackRequest& r)
    {
        std::string in;
        size_t headerEnd = std::string::npos;
        char buf[4096];
        while (headerEnd == std::string::npos && in.size() < 65536)
        {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0)
                return false;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return false;
            in.append(buf, static_cast<size_t>(n));
            headerEnd = in.find("\r\n\r\n");
        }
        if (headerEnd == std::string::npos)
            return false;
        size_t pos = in.find("\r\n");
        const std::string line = in.substr(0, pos);
        const size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
        r.method = line.substr(0, sp1);
        r.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
        while (pos < headerEnd)
        {
            const size_t next = in.find("\r\n", pos + 2);
            const std::string h = in.substr(pos + 2, next - pos - 2);
            const size_t colon = h.find(':');
            if (colon != std::string::npos)
                r.headers.emplace_back(h.substr(0, colon), h.substr(h.find_first_not_of(' ', colon + 1)));
            pos = next;
        }
        r.body = in.substr(headerEnd + 4);
        const std::string* length = r.Header("Content-Length");
        const size_t want = length ? std::stoul(*length) : 0;
        while (r.body.size() < want && r.body.size() < (64u << 20))
        {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0)
                return false;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return false;
            r.body.append(buf, static_cast<size_t>(n));
        }
        return true;
    }

    Handler m_Handler;
    std::atomic<int> m_Left;
    bool m_KeepOpen;
    int m_Connections = 0;
    std::atomic<bool> m_Stop{false};
    int m_Listen = -1;
    int m_Port = 0;
    std::thread m_Thread;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<LoopbackRequest> m_Requests;
    int m_Served = 0;
};

// Misbehaving answers. The head of a response cut off before the blank line
// that ends its headers (the server then closes the connection).
inline std::string CutOffHead(int status, const char* reason, const std::string& fields = "Content-Length: 5\r\n")
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" + fields;
}

// A header line whose name, colon and value hold `length` bytes, then its line end.
inline std::string LongHeaderLine(size_t length)
{
    const std::string name = "X-Long: ";
    return name + std::string(length > name.size() ? length - name.size() : 0, 'l') + "\r\n";
}

// An HTTP/1.1 answer that closes the connection afterwards.
inline std::string HttpResponse(int status, const char* reason, const std::string& body, const std::string& extraHeaders = std::string())
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

// An HTTP/1.1 answer that leaves the connection open for the next request.
inline std::string KeepOpenResponse(int status, const char* reason, const std::string& body, const std::string& extraHeaders = std::string())
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders +
           "\r\n" + body;
}

// A 401 with the given WWW-Authenticate value (one or more challenges).
inline std::string ChallengeResponse(const std::string& challenge, const std::string& body)
{
    return HttpResponse(401, "Unauthorized", body, "WWW-Authenticate: " + challenge + "\r\n");
}
