#pragma once
// When the player is asked to rate the game in the store. A policy decides and
// records the answer, a presenter shows the prompt. On a device whose system has
// its own review request the native pair always agrees and asks the system;
// elsewhere the fallback pair keeps the answer, a "later" count and the next
// allowed time in the player record and opens the game's own rating window
// (window 35, content 57).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Game::Ui
{
class IRatingPolicy
{
public:
    virtual ~IRatingPolicy() = default;
    virtual void Initialize() = 0;
    virtual void Shutdown() = 0;
    virtual bool ShouldShow(int32_t reason) = 0;
    virtual void OnResult(int32_t result) = 0;
};

class IRatingPresenter
{
public:
    virtual ~IRatingPresenter() = default;
    virtual void Show() = 0;
};

// Agrees every time and keeps nothing: the system limits how often its dialog shows.
class RatingPromptNative final : public IRatingPolicy
{
public:
    void Initialize() override {}
    void Shutdown() override {}
    bool ShouldShow(int32_t) override { return true; }
    void OnResult(int32_t) override {}
};

class NativeReviewPresenter final : public IRatingPresenter
{
public:
    void Show() override;
};

} // namespace Game::Ui

namespace Game
{
class Player;
}

namespace Game::Ui
{
// The player record's answer, by app version: fresh (answer 0, next time minimal) prompts at
// once for an enabled reason; "later" waits the first delay, then the repeat delay; never and
// rate stop all prompts until a newer version of the app.
class RatingPromptFallback final : public IRatingPolicy
{
public:
    static constexpr const char* kLogPrefix = "Rating: ";
    void Initialize() override;
    void Shutdown() override;
    bool ShouldShow(int32_t reason) override;
    void OnResult(int32_t result) override;
    // On every game-ready event: the record is taken and, for an app newer than the stored
    // version (or none stored), its rating state is started again.
    void CheckAppVersion();
    // A dotted version of two to four numbers, missing ones 0; none for another text.
    static std::optional<std::array<int64_t, 4>> ParseVersion(std::string_view text);
    // The clock (the app services' server-adjusted time) and the app's version; tests replace them.
    static std::function<int64_t()>& Now();
    static std::function<std::string()>& AppVersion();
    Player* get_Player() const { return m_Player; }

private:
    // None before the first game-ready event: no prompt and no record then.
    Player* m_Player = nullptr;
};

// Opens window 35 with content 57 once the menus are free.
class RatingWindowPresenter final : public IRatingPresenter
{
public:
    static constexpr int32_t kWindow = 35, kContent = 57;
    void Show() override;
};

class RatingPrompt
{
public:
    // Reasons: the pending-reward presenter, a HUD moment, the offer contents.
    static constexpr int32_t kReasonReward = 0, kReasonHud = 1, kReasonOffer = 2;
    // Results: later, never, rate.
    static constexpr int32_t kResultLater = 0, kResultNever = 1, kResultRate = 2;
    static constexpr const char* kLogPrefix = "Rating: ";

    void Initialize();
    void Shutdown();
    // True when the prompt was shown.
    bool TryShow(int32_t reason);
    void OnResult(int32_t result);
    void TrackResult(int32_t reason, int32_t result);

    int32_t get_Reason() const { return m_Reason; }
    bool IsNative() const { return m_Native; }
    IRatingPolicy* get_Policy() const { return m_Policy.get(); }
    // "rate REASON" on the console asks as that reason would.
    static void RegisterConsoleWord();

private:
    int32_t m_Reason = -1;
    bool m_Native = false;
    std::unique_ptr<IRatingPolicy> m_Policy;
    std::unique_ptr<IRatingPresenter> m_Presenter;
};
} // namespace Game::Ui
