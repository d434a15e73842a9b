#pragma once
// The game server's requests over the engine's legacy download: JSON bodies
// with the build's version header, the base address from the request context,
// the server's time into the server clock, and whether the server answered
// into the hub's sync state. Diagnostic lines go to the app log only: they
// may hold what the server sent, the account token among it.
#include <memory>
#include <string>

#include "Game/Generic/ServerRequest.h"

namespace Game::App
{
class AppServerServices final : public IServerServices
{
public:
    static constexpr const char* kVersionHeader = "X-Orvan-Version";
    static constexpr const char* kContentType = "application/json";

    std::shared_ptr<IWebDownload> StartGet(const std::string& url) override;
    std::shared_ptr<IWebDownload> StartPost(const std::string& url, const std::vector<uint8_t>& body) override;
    std::string GetBaseUrl() override;
    std::string GetUserPlaceholderValue() override;
    bool EncryptRequests() override { return false; }
    std::string EncryptText(const std::string& plain) override { return plain; }
    void Log(const std::string& line) override;
    bool Logs() const override;
    void RaiseServerReachable(bool reachable) override;
    void RaiseServerTimeSynced() override;
    void SyncServerClock(int64_t unixSeconds) override;
    TrafficCounters& Traffic() override { return m_Traffic; }

private:
    TrafficCounters m_Traffic;
};
} // namespace Game::App
