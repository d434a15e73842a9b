// bench-deps: OrvanWebRequest OrvanCore
// 2,000 small GETs and 200 downloads of 1 MiB through OrvanWebRequest (16 workers) to an epoll
// server on loopback, against the curl command line (`curl --parallel --parallel-max 16`) fetching
// the same URLs from the same server in the same run; wall time of each whole batch.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/WebRequest/OrvanWebRequest.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"
#include "bench/BenchPair.h"
#include "bench/BenchSmoke.h"

namespace
{
// Answers every request on its connection with a body chosen by the path ("/big": 1 MiB,
// anything else: 2 bytes), then closes it. One thread, non-blocking sockets, bounded in time
// by its owner (it stops when the benchmark ends).
class EpollServer
{
public:
    EpollServer()
    {
        // The large body is built once, 1,048,576 bytes, and copied into each response that needs
        // it.
        m_Big.assign(1 << 20, 'b');
        m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        int one = 1;
        ::setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Zero-initialising leaves the port at 0, which asks the kernel for a free one, so runs
        // side by side don't collide on a fixed number.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_Listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_Listen, 1024);
        // Only after the bind is the chosen port known; it is read back here in network byte
        // order.
        socklen_t len = sizeof a;
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_Port = ntohs(a.sin_port);
        m_Epoll = ::epoll_create1(0);
        epoll_event e{};
        // The listener is level-triggered: while connections are waiting to be accepted, epoll
        // keeps reporting it.
        e.events = EPOLLIN;
        e.data.fd = m_Listen;
        ::epoll_ctl(m_Epoll, EPOLL_CTL_ADD, m_Listen, &e);
        // Started last, because the loop uses both descriptors set up above.
        m_Thread = std::thread([this] { Run(); });
    }
    ~EpollServer()
    {
        // The order matters: the loop must have ended before the connections are touched, since
        // they are not locked. Joining takes up to one epoll timeout, 50 ms, when the server is
        // idle.
        m_Stop = true;
        m_Thread.join();
        for (auto& c : m_Connections)
            ::close(c.first);
        ::close(m_Epoll);
        ::close(m_Listen);
    }
    std::string URL(const char* path) const { return "http://127.0.0.1:" + std::to_string(m_Port) + path; }

private:
    // A connection first collects the request in `in`; once answered is set it only sends `out`,
    // with sent marking how far it got across partial writes.
    struct Connection
    {
        std::string in, out;
        size_t sent = 0;
        bool answered = false;
    };

    // Erasing the entry invalidates any reference to the Connection, so a caller must not touch it
    // afterwards.
    void Close(int fd)
    {
        ::epoll_ctl(m_Epoll, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        m_Connections.erase(fd);
    }

    void Run()
    {
        epoll_event events[256];
        while (!m_Stop)
        {
            // The 50 ms timeout bounds how long a stop request goes unnoticed. An error returns
            // -1, and the event loop below then does nothing.
            const int n = ::epoll_wait(m_Epoll, events, 256, 50);
            for (int i = 0; i < n; ++i)
            {
                const int fd = events[i].data.fd;
                if (fd == m_Listen)
                {
                    for (int c; (c = ::accept4(m_Listen, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;)
                    {
                        epoll_event e{};
                        // Edge-triggered, with both directions registered once, so going from
                        // reading to writing needs no further epoll_ctl. In exchange, the code
                        // below must read and write until the socket would block, or no new event
                        // would arrive.
                        e.events = EPOLLIN | EPOLLOUT | EPOLLET;
                        e.data.fd = c;
                        ::epoll_ctl(m_Epoll, EPOLL_CTL_ADD, c, &e);
                        m_Connections[c];
                    }
                    continue;
                }
                auto it = m_Connections.find(fd);
                if (it == m_Connections.end())
                    continue;
                Connection& c = it->second;
                char buf[4096];
                ssize_t got;
                while (!c.answered && (got = ::recv(fd, buf, sizeof buf, 0)) > 0)
                    c.in.append(buf, size_t(got));
                if (!c.answered && c.in.find("\r\n\r\n") != std::string::npos)
                {
                    c.answered = true;
                    // The trailing space is part of the nine characters compared, so a path such
                    // as "/bigger" gets the small body.
                    const bool big = c.in.compare(0, 9, "GET /big ") == 0;
                    const std::string body = big ? m_Big : std::string("ok");
                    c.out = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                }
                if (c.answered)
                {
                    while (c.sent < c.out.size())
                    {
                        // MSG_NOSIGNAL turns a send to a closed peer into an error return instead
                        // of a SIGPIPE that would end the process. A full socket buffer also
                        // leaves the loop, and the next writable event resumes from sent.
                        const ssize_t s = ::send(fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
                        if (s <= 0)
                            break;
                        c.sent += size_t(s);
                    }
                    if (c.sent == c.out.size())
                        Close(fd);
                }
            }
        }
    }

    std::string m_Big;
    int m_Listen = -1, m_Epoll = -1, m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::map<int, Connection> m_Connections;
    std::thread m_Thread;
};

// Every request begun, then every one waited for; false when one failed.
bool FetchAll(const std::string& url, int count)
{
    std::vector<OrvanWebRequest*> requests;
    requests.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        OrvanWebRequest* r = OrvanWebRequest::Create();
        r->SetUrl(url);
        DownloadHandlerBuffer* buffer = new DownloadHandlerBuffer();
        r->SetDownloadHandler(buffer);
        // Drops the creating reference as soon as the request has the handler, so only the request
        // has to be released later.
        buffer->Release();
        r->Begin();
        requests.push_back(r);
    }
    bool ok = true;
    for (OrvanWebRequest* r : requests)
    {
        // Waiting in order of creation costs nothing extra, as the batch ends with its slowest
        // request. The 200 µs sleep is the granularity of the measured end.
        while (!r->IsDone())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // A failure is only recorded; the remaining requests are still waited for and released.
        ok = ok && r->GetState() == OrvanWebRequest::kStateDone;
        r->Release();
    }
    return ok;
}

// The same URLs through the curl command line, 16 at a time.
bool CurlAll(const std::string& configPath)
{
    const std::string command = "curl --parallel --parallel-max 16 -s -K " + configPath + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string WriteCurlConfig(const std::string& url, int count, const char* name)
{
    // mkstemp replaces the X's in this array with a unique name and creates the file, so path
    // holds the real name when it is reopened below.
    char path[] = "/tmp/webreqbench-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd >= 0)
        ::close(fd);
    std::ofstream out(path);
    // curl matches outputs to URLs one by one, so every URL gets its own output line.
    for (int i = 0; i < count; ++i)
        out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    (void)name;
    return path;
}

void RunWebPair(benchmark::State& state, const char* path, int count)
{
    if (std::system("curl --version > /dev/null 2>&1") != 0)
    {
        state.SkipWithError("no curl command");
        return;
    }
    InitializeWebRequestModule();
    CreateWebRequestJobQueue();
    EpollServer server;
    const std::string url = server.URL(path);
    const std::string config = WriteCurlConfig(url, count, path);
    // An untimed trial of both sides, so a broken transfer is reported before anything is
    // measured.
    bool ok = FetchAll(url, count) && CurlAll(config);
    if (!ok)
    {
        state.SkipWithError("a transfer failed");
        std::remove(config.c_str());
        return;
    }
    // The fetch stands before `&& ok` so that it still runs after an earlier failure; the other
    // way round it would be skipped and the time would be far too short. Wall time is needed
    // because the work happens on worker threads and in a child process.
    benchpair::RunPair(state, 1, [&] { ok = FetchAll(url, count) && ok; }, [&] { ok = CurlAll(config) && ok; }, benchpair::Timing::Wall);
    std::remove(config.c_str());
    if (!ok)
        state.SkipWithError("a transfer failed");
}

void WebRequestSmallGetsPairVsCurl(benchmark::State& state) { RunWebPair(state, "/small", benchsmoke::SmokeOr(2000, 50)); }
void WebRequestMegabyteDownloadsPairVsCurl(benchmark::State& state) { RunWebPair(state, "/big", benchsmoke::SmokeOr(200, 5)); }
} // namespace

BENCHMARK(WebRequestSmallGetsPairVsCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(WebRequestMegabyteDownloadsPairVsCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK_MAIN();
