#pragma once
// Content 19 in window 10: a reward offered with a bonus. The window's button
// opens the bonus popup (window 24); when it reports the reward earned, the
// reward is granted and saved, then the ceremony window shows it. Closing the
// window declines: the caller's handler decides what the player gets then.
#include <functional>
#include <memory>
#include <vector>

#include "Game/Menus/MenuBase.h"

namespace Game
{
class ContentPopupMenu;
class Reward;

class RewardClaimPopup : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 19;
    static constexpr int32_t kWindowId = 10;
    static constexpr size_t kPopupPreset = 3;
    static constexpr int32_t kCeremonyPreset = 11;
    static constexpr const char* kClaimContext = "reward-claim";
    static constexpr const char* kGrantSource = "reward-claim-bonus";
    static constexpr const char* kLogPrefix = "Reward claim: ";

    class InputParams : public OrvanEngine::ScriptObject
    {
    public:
        std::shared_ptr<Reward> OfferedReward;
        std::function<void()> OnDeclined;
    };

    int32_t MenuId() const override { return kMenuId; }
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnClosed() override;
    bool OnClosePressed() override { return OnDeclineClicked(); }
    bool OnBackPressed() override { return OnDeclineClicked(); }

    void OnClaimClicked();
    // True: the press is handled (with or without a handler).
    bool OnDeclineClicked();
    // The bonus popup's answer: the first reward earned is granted, saved, then celebrated.
    static void OnBonusFinished(const std::vector<std::shared_ptr<Reward>>& rewards, bool success, bool);

    const std::shared_ptr<Reward>& get_OfferedReward() const { return m_Reward; }

private:
    ContentPopupMenu* Host() const;
    void Bind(bool on);
    std::shared_ptr<Reward> m_Reward;
    std::function<void()> m_OnDeclined;
    bool m_Bound = false;
};
} // namespace Game
