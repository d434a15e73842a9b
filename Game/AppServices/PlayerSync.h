#pragma once
// Keeps the player's record and the game server in step: once the backend
// session is synchronised it logs the account in when needed, refreshes the
// configuration after a log-in, and uploads the record at the balance's
// interval, brought forward when the game asks for a sync soon.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/AppServices/AccountLogin.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreRecords.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game::App
{
// The answer to an upload of the player record.
struct UploadAnswer
{
    int32_t status = 0;
    std::string data;
    std::vector<ServerCommand> commands;
    static void Describe(JsonFields<UploadAnswer>& f) { f("status", &UploadAnswer::status)("data", &UploadAnswer::data)("commands", &UploadAnswer::commands); }
};

// The game server's record of a social network's user who plays: the network's id and the server's.
struct PlayerRecord
{
    std::string SocialId;
    std::string Id;
};

class PlayerSync : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kSyncPath = "player";
    static constexpr const char* kRecordsPath = "records";
    // A record's ids: 1 to 64 characters without control characters; an answer holds at most one record per asked id.
    static constexpr size_t kMaxRecordIdLength = 64;
    using RecordsCallback = std::function<void(bool success, const std::vector<PlayerRecord>& records)>;
    static constexpr float kInactivityLimit = 600.0f;
    static constexpr float kSoonSeconds = 3.0f;

    bool Active = false;
    std::shared_ptr<App::AccountLogin> Login;
    float LastSyncRealtime = 0;
    float NextSyncTime = 0;
    // A sync asked for while a round runs: that round's end keeps the sooner time.
    bool SoonAsked = false;
    bool Held = false;
    std::shared_ptr<PendingAccountLink> PendingLink;
    std::string StatusText;
    bool LastLoginFailed = false;
    // Uploads that went through, for the state line.
    int32_t Uploads = 0;

    static void StartLoop(const OrvanEngine::Ref<PlayerSync>& sync);
    bool get_IsActive() const { return Active; }
    void set_Held(bool held) { Held = held; }
    void OnLoggedIn();
    bool CheckAnswer(bool succeeded, const std::optional<ServerErrorInfo>& failure);
    void StartTransfer(std::shared_ptr<PendingAccountLink> link);
    void SyncSoon();
    bool IsAwaitingAnswer() const { return Login && Login->AwaitingAnswer; }
    int32_t GetAnswerNumber() const { return Login ? Login->GetAnswerNumber() : -1; }
    int32_t GetQuestion() const { return Login ? Login->Question : 0; }
    void SetLoginAnswer(bool answer)
    {
        if (Login)
            Login->SetAnswer(answer);
    }
    static void Log(const std::string& text);

    // Asks the server which of the profiles play, once the account is active and the session synced:
    // the callback gets true and the records read from the answer, or false and none when the call failed
    // or its answer is no list. A quiet fetch (a retry of a failing one) logs nothing of its own.
    static OrvanEngine::Enumerator FetchPlayerRecords(std::vector<OrvanEngine::Ref<Core::SocialProfile>> profiles, RecordsCallback callback, bool quiet = false);
    // The records answer as it enters: a list whose usable records name an asked social id once each and
    // carry a server id as text (a number, of any size, is no id). None when the answer is no list.
    static std::optional<std::vector<PlayerRecord>> ReadRecords(const JsonValue& answer, const std::vector<std::string>& asked);

    OrvanEngine::Enumerator SyncRoutine();

    // The clocks the loop reads; tests give their own.
    std::function<float()> GameTime;
    std::function<float()> RealTime;

private:
    float NowGame() const;
    float NowReal() const;
};
} // namespace Game::App
