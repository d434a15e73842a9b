#pragma once
// Stand-ins for the game server in tests: a download whose answer the test writes, and server
// services that keep each request and body and answer through the test's own Respond, with the
// quiet defaults of a plain server at "/" (no encryption, no log, no clock).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Generic/ServerRequest.h"

namespace Game::test
{
struct ServerTestDownload : IWebDownload
{
    NullableText error;
    std::string body;
    std::optional<OrderedDict<std::string, std::string>> headers;
    bool disposed = false;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> GetYield() override { return nullptr; }
    NullableText GetError() const override { return error; }
    std::vector<uint8_t> GetBytes() const override { return std::vector<uint8_t>(body.begin(), body.end()); }
    const OrderedDict<std::string, std::string>* GetHeaders() const override { return headers ? &*headers : nullptr; }
    std::string Describe() const override { return "scripted"; }
    void Dispose() override { disposed = true; }
};

struct ServerTestServices : IServerServices
{
    // "GET url" or "POST url", and the body sent (empty for a GET), a pair per request.
    std::vector<std::string> requests;
    std::vector<std::string> bodies;
    TrafficCounters traffic;

    virtual std::shared_ptr<IWebDownload> Respond(const std::string& url) = 0;

    std::shared_ptr<IWebDownload> StartGet(const std::string& url) override
    {
        requests.push_back("GET " + url);
        bodies.emplace_back();
        return Respond(url);
    }
    std::shared_ptr<IWebDownload> StartPost(const std::string& url, const std::vector<uint8_t>& body) override
    {
        requests.push_back("POST " + url);
        bodies.emplace_back(body.begin(), body.end());
        return Respond(url);
    }
    std::string GetBaseUrl() override { return "/"; }
    std::string GetUserPlaceholderValue() override { return ""; }
    bool EncryptRequests() override { return false; }
    std::string EncryptText(const std::string& plain) override { return plain; }
    void Log(const std::string&) override {}
    void RaiseServerReachable(bool) override {}
    void RaiseServerTimeSynced() override {}
    void SyncServerClock(int64_t) override {}
    TrafficCounters& Traffic() override { return traffic; }
};
} // namespace Game::test
