#pragma once
// The HUD's badge board: one badge for every kind of thing the player can
// collect now (ready chests, queued unlocks and level-up grants, mode-run
// rewards...). Each kind has a rule that counts it from the player's record, an
// optional poll that re-runs the rule every 2 to 4 seconds while a floor runs,
// and a tap that claims it: the claim grants and saves first, then opens the
// ceremony window (26) that shows what was granted, so closing that window can
// never lose a reward. At most four badges show; later ones wait hidden.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Rewards/ClaimAllStrategy.h"
#include "Game/Rewards/HudBadge.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Player;
class Reward;
class WeightedTable;
class FloorState;

struct BadgeEntry
{
    static constexpr float kInterval = 2.0f;
    std::function<void()> TapAction;
    std::function<void()> PollAction;
    float Interval = kInterval;
    float Countdown = 0;
};

class PendingRewardPresenter;

// The board's claim filters: a claim-all whose predicate picks the rewards, made by and for one board.
class RewardClaimFilter : public ClaimAllStrategy
{
public:
    explicit RewardClaimFilter(PendingRewardPresenter* presenter) : m_Presenter(presenter) {}
    PendingRewardPresenter* get_Presenter() const { return m_Presenter; }

private:
    PendingRewardPresenter* m_Presenter;
};

// The rewards of a listed type the player may claim here, in the current context (the badge of kind 1).
class ListedRewardFilter final : public RewardClaimFilter
{
public:
    using RewardClaimFilter::RewardClaimFilter;
    bool CanClaim(Player& player, const Reward& reward) const override;
};

// The rewards of type 29, whoever the player.
class RewardType29Filter final : public RewardClaimFilter
{
public:
    static constexpr int32_t kType = 29;
    using RewardClaimFilter::RewardClaimFilter;
    bool CanClaim(Player& player, const Reward& reward) const override;
};

class PendingRewardPresenter : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kMaxVisible = 4;
    // Canvas units from one badge's top to the next one's.
    static constexpr float kSpacing = 280.0f;
    static constexpr int32_t kChestKind = 1, kSecondChestKind = 2, kUnlockKind = 4, kCollectionKind = 14, kMilestoneKind = 18;
    // The collection's ceremony takes only this preset's flag (whether it skips the chest).
    static constexpr int32_t kCollectionPreset = 22;
    // A collection reward's type; its count of nested rewards is how many entries were new.
    static constexpr int32_t kCollectionRewardType = 20;
    static constexpr int32_t kLockedChestType = 7, kReadyChestType = 6;
    static constexpr const char* kChestSource = "Chest";
    static constexpr const char* kLogPrefix = "Badges: ";
    static constexpr const char* kNoChestWarning = "Badges: no chest to claim";
    static constexpr const char* kNoPoolError = "Badges: the set-up made no badge pool; no badge is shown";
    static constexpr const char* kUnlockTitleKey = "ceremony.unlock.title";
    static constexpr const char* kUnlockTextKey = "ceremony.unlock.text";
    static constexpr const char* kRunestoneTitleKey = "ceremony.runestone.title";
    static constexpr const char* kRunestoneTextKey = "ceremony.runestone.text";
    static constexpr const char* kLevelUpTitleKey = "ceremony.levelup.title";
    static constexpr const char* kMaxLevelTitleKey = "ceremony.maxlevel.title";
    static constexpr const char* kLevelUpTextKey = "ceremony.levelup.text";
    static constexpr const char* kChestTitleKey = "ceremony.chest.title";
    static constexpr const char* kChestTextKey = "ceremony.chest.text";
    // Menus the taps of kinds 7 and 28 open (window 9's contents).
    static constexpr int32_t kContentWindow = 9, kBundleOffersContent = 30, kModePanelContent = 65;

    OrvanEngine::Ref<OrvanEngine::RectTransform> BadgeContainer;

    // The board the HUD shows; none while no HUD board is awake.
    static PendingRewardPresenter* Current();

    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();

    // The one way a badge changes: none for a count of 0 (the badge waits hidden for its kind to return).
    OrvanEngine::Ref<HudBadge> SetBadge(int32_t kind, int32_t count, const RewardSpriteRef* icon = nullptr);
    bool HasBadge(int32_t kind) const;
    OrvanEngine::Ref<HudBadge> FindBadge(int32_t kind) const;
    // The world position of the kind's first badge; zero without one.
    OrvanEngine::Vector3 GetBadgePosition(int32_t kind) const;
    // A kind without an entry is the key-not-found error.
    BadgeEntry& GetEntry(int32_t kind);
    const std::map<int32_t, BadgeEntry>& get_Entries() const { return m_Entries; }
    const std::vector<OrvanEngine::Ref<HudBadge>>& get_Badges() const { return m_Badges; }
    // What the HUD refreshes when it is shown, in its order.
    void RefreshAll();
    // A line of the log: every badge in order, its count and whether it shows.
    std::string Describe() const;

    // The refresh rules.
    void RefreshChestBadges();
    void RefreshPendingUnlockBadge();
    void RefreshModeRunRewardBadge();
    void RefreshFilteredRewardBadge();
    // Kind 14: the collection's entries owned and not yet seen.
    void RefreshCollectionBadge();
    // Kinds whose part of the record this game does not keep: their count is 0.
    void RefreshUnkeptBadge(int32_t kind);

    // The claims (tap actions).
    void ClaimChests();
    void ClaimChest();
    void ClaimPendingUnlock();
    void ClaimAllPending();
    // Marks every collection entry seen and shows how many were new.
    void ClaimCollectionReward();
    void OpenBundleOffers();
    void OpenModePanel();
    void RefreshMilestoneBadge();
    void ClaimMilestone();
    bool get_IsClaimRunning() const { return bool(m_ClaimRoutine); }

    // Events that change what the board counts.
    void OnRewardDropped(WeightedTable*, OrvanEngine::Vector3, Reward*);
    void OnRewardGranted(Player*, Reward*);

private:
    void BuildEntries();
    void Layout();
    // A badge of the kind that left the column, back at its end; none without one.
    OrvanEngine::Ref<HudBadge> Unpark(int32_t kind);
    void ReleaseParked();
    void Subscribe(bool on);
    OrvanEngine::Enumerator ChestFlightRoutine(std::shared_ptr<Reward> chest);
    void OpenChestClaimPopup(std::shared_ptr<Reward> chest);
    static std::shared_ptr<Reward> FindShared(Player& player, const Reward* reward);
    void OpenCeremony(std::shared_ptr<CeremonyInputParameters> parameters);

    std::map<int32_t, BadgeEntry> m_Entries;
    // Every entry in the table's order, gathered at the first poll (a map's walk costs more than the polls).
    std::vector<BadgeEntry*> m_Polled;
    std::vector<OrvanEngine::Ref<HudBadge>> m_Badges;
    // Badges whose count went to 0, kept hidden for their kind's return; the pool takes them at destruction.
    std::vector<std::pair<int32_t, OrvanEngine::Ref<HudBadge>>> m_Parked;
    // The kind of each of m_Badges, in its order.
    std::vector<int32_t> m_BadgeKinds;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_ClaimRoutine;
    ListedRewardFilter m_ClaimAllFirst{this};
    ClaimAllStrategy m_ClaimAllSecond;
    const FloorState* m_SeenFloor = nullptr;
    bool m_Subscribed = false;
};

// The console word "badges": the board's line of the log.
void RegisterBadgeCommands();
} // namespace Game
