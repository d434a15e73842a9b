#pragma once
// When the player is asked to rate the game in the store. A policy decides and
// records the answer, a presenter shows the prompt. On a device whose system has
// its own review request the native pair always agrees and asks the system;
// the other pair (the game's own rating window and the answer kept in the
// player record) is not part of this build, so there nothing is shown.
#include <cstdint>
#include <memory>
#include <string>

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
    // "rate REASON" on the console asks as that reason would.
    static void RegisterConsoleWord();

private:
    int32_t m_Reason = -1;
    bool m_Native = false;
    std::unique_ptr<IRatingPolicy> m_Policy;
    std::unique_ptr<IRatingPresenter> m_Presenter;
};
} // namespace Game::Ui
