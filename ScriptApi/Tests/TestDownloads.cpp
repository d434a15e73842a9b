/*
 * Readies the engine's downloads for tests and hides a loopback server behind standard types. Each
 * request is converted, passed to the test's responder and answered on the same connection with
 * the status and body it returns. EnsureTestDownloads must run before script code starts a
 * download.
 */
#include "ScriptApi/Tests/TestDownloads.h"

#include <cstdlib>
#include <mutex>
#include <strings.h>

#include "Platform/URLConnection/Tests/LoopbackServer.h"
#include "Runtime/Scripting/Bindings/WWWBindings.h"
#include "Runtime/Scripting/Bindings/WebRequestBindings.h"
#include "Runtime/WebRequest/OrvanWebRequest.h"

namespace OrvanEngine::scripttest
{
void EnsureTestDownloads()
{
    // Outside the once-only block, so proxies set since the last call are dropped too.
    for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(v);
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterWWWBindings();
        RegisterWebRequestBindings();
        InitializeWebRequestModule();
        CreateWebRequestJobQueue();
    });
}

// The first of several equal names wins. The pointer leads into this request's own headers and
// ends with them.
const std::string* TestHttpRequest::Header(const char* name) const
{
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name) == 0)
            return &h.second;
    return nullptr;
}

struct TestHttpServer::Impl
{
    Impl(Responder responder, int maxRequests)
        : server(
              [responder = std::move(responder)](const LoopbackRequest& r, LoopbackConnection& c) {
                  // The reason text depends on the status alone: 302 gives "OK", 404 gives
                  // "Error".
                  const auto [status, body] = responder(Convert(r));
                  c.Send(HttpResponse(status, status < 400 ? "OK" : "Error", body));
              },
              maxRequests)
    {
    }
    static TestHttpRequest Convert(const LoopbackRequest& r) { return TestHttpRequest{r.method, r.target, r.body, r.headers}; }
    LoopbackServer server;
};

TestHttpServer::TestHttpServer(Responder responder, int maxRequests) : m_Impl(std::make_unique<Impl>(std::move(responder), maxRequests)) {}
TestHttpServer::~TestHttpServer() = default;
std::string TestHttpServer::URL(const std::string& path) const { return m_Impl->server.URL(path); }

std::vector<TestHttpRequest> TestHttpServer::Requests() const
{
    std::vector<TestHttpRequest> out;
    for (const LoopbackRequest& r : m_Impl->server.Requests())
        out.push_back(Impl::Convert(r));
    return out;
}

bool TestHttpServer::WaitForRequests(size_t n) { return m_Impl->server.WaitForRequests(n); }
} // namespace OrvanEngine::scripttest
