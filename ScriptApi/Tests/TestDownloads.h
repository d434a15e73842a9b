#pragma once
// The engine's own download (OrvanEngine.WWW over the URL transfers) for tests of
// script-side code, and a loopback HTTP server for it to talk to. Reads no engine
// header, so the game's tests may use it.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OrvanEngine::scripttest
{
// The download's internal calls, registered once per process; proxies from the
// environment are dropped so that loopback stays loopback.
void EnsureTestDownloads();

struct TestHttpRequest
{
    std::string method, target, body;
    std::vector<std::pair<std::string, std::string>> headers;
    // By name, ignoring case; null when absent.
    const std::string* Header(const char* name) const;
};

// Serves at most maxRequests requests on 127.0.0.1, each answered with the
// responder's status and body, then stops (or when destroyed).
class TestHttpServer
{
public:
    using Responder = std::function<std::pair<int, std::string>(const TestHttpRequest&)>;
    explicit TestHttpServer(Responder responder, int maxRequests = 8);
    ~TestHttpServer();
    std::string URL(const std::string& path) const;
    std::vector<TestHttpRequest> Requests() const;
    // At most ten seconds.
    bool WaitForRequests(size_t n);

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};
} // namespace OrvanEngine::scripttest
