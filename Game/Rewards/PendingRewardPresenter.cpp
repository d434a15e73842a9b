#include "Game/Rewards/PendingRewardPresenter.h"
#include "Game/Rewards/LevelMilestone.h"

#include <algorithm>
#include <random>
#include <utility>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/DebugHelpers.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/CollectionCatalogue.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerRewards.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Rewards/RewardClaimPopup.h"
#include "Game/Rewards/RewardIconList.h"
#include "Game/Rewards/RewardPopup.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
PendingRewardPresenter*& BoardSlot()
{
    static PendingRewardPresenter* board = nullptr;
    return board;
}

Player* BoardPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

MenuManager* BoardMenus() { return Ui::ServiceRegistry::get_MenuManager().Get(); }

bool BoardMenusBusy()
{
    const MenuManager* menus = BoardMenus();
    return menus && menus->get_IsBusy();
}

// A random countdown in [0, 2): the kinds drift apart. The board draws from a stream of its
// own, so that its polls leave the fight's rolls (the engine's random state) untouched.
float BoardSpread()
{
    static std::mt19937 stream{20u};
    return static_cast<float>(stream() >> 8) * (BadgeEntry::kInterval / 16777216.0f);
}

std::string BoardAbilityName(int32_t ability)
{
    const std::shared_ptr<SkillTable>& table = TuningConfig::Definitions();
    if (!table || !table->ContainsKey(static_cast<SkillKind>(ability)))
        return std::to_string(ability);
    return LocalizedText::Get(table->Get(static_cast<SkillKind>(ability)).Text1);
}

// The icon of a chest's display type: the chest sprite of the reward sheet for every type.
RewardSpriteRef BoardChestIcon(const Reward&) { return {RewardIcons::kSheet, RewardIcons::kNested}; }
} // namespace

bool ListedRewardFilter::CanClaim(Player& player, const Reward& reward) const
{
    return PlayerRewards::IsRewardForCurrentContext(player, reward) && RewardQueue::IsListedType(reward.type);
}

bool RewardType29Filter::CanClaim(Player&, const Reward& reward) const { return reward.type == kType; }

PendingRewardPresenter* PendingRewardPresenter::Current() { return BoardSlot(); }

void PendingRewardPresenter::Awake()
{
    BuildEntries();
    BoardSlot() = this;
}

void PendingRewardPresenter::OnDestroy()
{
    Subscribe(false);
    ReleaseParked();
    if (BoardSlot() == this)
        BoardSlot() = nullptr;
}

void PendingRewardPresenter::BuildEntries()
{
    m_Entries.clear();
    m_Polled.clear();
    const auto entry = [this](int32_t kind, std::function<void()> tap, std::function<void()> poll) {
        BadgeEntry e;
        e.TapAction = std::move(tap);
        e.PollAction = std::move(poll);
        e.Countdown = BoardSpread();
        m_Entries.emplace(kind, std::move(e));
    };
    const auto unkept = [this](int32_t kind) { return [this, kind] { RefreshUnkeptBadge(kind); }; };
    // In the order the board builds them; a poll is the kind's rule.
    entry(5, nullptr, unkept(5));
    entry(7, [this] { OpenBundleOffers(); }, unkept(7));
    entry(6, nullptr, unkept(6));
    entry(kSecondChestKind, [this] { ClaimChest(); }, nullptr);
    entry(kChestKind, [this] { ClaimChests(); }, nullptr);
    entry(kUnlockKind, [this] { ClaimPendingUnlock(); }, nullptr);
    entry(3, nullptr, unkept(3));
    entry(8, nullptr, nullptr);
    entry(10, nullptr, nullptr);
    entry(11, nullptr, nullptr);
    entry(12, nullptr, unkept(12));
    entry(13, nullptr, unkept(13));
    entry(kCollectionKind, [this] { ClaimCollectionReward(); }, [this] { RefreshCollectionBadge(); });
    entry(15, nullptr, unkept(15));
    entry(16, nullptr, unkept(16));
    entry(17, nullptr, nullptr);
    entry(kMilestoneKind, [this] { ClaimMilestone(); }, [this] { RefreshMilestoneBadge(); });
    entry(19, nullptr, unkept(19));
    entry(27, nullptr, nullptr);
    entry(20, nullptr, unkept(20));
    entry(21, nullptr, unkept(21));
    entry(28, [this] { OpenModePanel(); }, nullptr);
    entry(29, [this] { ClaimAllPending(); }, nullptr);
    entry(30, nullptr, nullptr);
}

void PendingRewardPresenter::OnEnable()
{
    Subscribe(true);
    RefreshAll();
}

void PendingRewardPresenter::OnDisable() { Subscribe(false); }

void PendingRewardPresenter::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    const OrvanEngine::Ref<PendingRewardPresenter> self = OrvanEngine::RefTo(this);
    const auto dropped = GameEvent046Handler::Bind<&PendingRewardPresenter::OnRewardDropped>(self);
    const auto granted = GameEvent047Handler::Bind<&PendingRewardPresenter::OnRewardGranted>(self);
    if (on)
    {
        events->add_RewardDropped(dropped);
        events->add_RewardGranted(granted);
    }
    else
    {
        events->remove_RewardDropped(dropped);
        events->remove_RewardGranted(granted);
    }
    m_Subscribed = on;
}

void PendingRewardPresenter::OnRewardDropped(WeightedTable*, OrvanEngine::Vector3, Reward*) { RefreshChestBadges(); }

void PendingRewardPresenter::OnRewardGranted(Player*, Reward*) { RefreshChestBadges(); }

void PendingRewardPresenter::RefreshAll()
{
    RefreshPendingUnlockBadge();
    RefreshModeRunRewardBadge();
    RefreshFilteredRewardBadge();
    RefreshChestBadges();
    RefreshMilestoneBadge();
    // Shown on entering a floor, not only at its first poll.
    RefreshCollectionBadge();
}

void PendingRewardPresenter::Update()
{
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    // A floor entered: the HUD shows the board again, counted anew.
    if (floor != m_SeenFloor)
    {
        m_SeenFloor = floor;
        if (floor)
            RefreshAll();
    }
    if (!floor || !floor->definition)
        return;
    const float step = OrvanEngine::Time::get_unscaledDeltaTime();
    if (m_Polled.empty())
        for (auto& [kind, entry] : m_Entries)
            m_Polled.push_back(&entry);
    for (BadgeEntry* polled : m_Polled)
    {
        BadgeEntry& entry = *polled;
        if (!entry.PollAction)
            continue;
        entry.Countdown -= step;
        if (entry.Countdown > 0)
            continue;
        // Copied: a poll may rebuild the table's actions.
        const std::function<void()> poll = entry.PollAction;
        entry.Countdown = entry.Interval + BoardSpread();
        poll();
    }
}

BadgeEntry& PendingRewardPresenter::GetEntry(int32_t kind)
{
    const auto it = m_Entries.find(kind);
    if (it == m_Entries.end())
        ThrowKeyNotFound("The badge kind " + std::to_string(kind) + " has no entry.");
    return it->second;
}

OrvanEngine::Ref<HudBadge> PendingRewardPresenter::FindBadge(int32_t kind) const
{
    // By the kinds kept beside the badges: a poll asks every frame, and each badge's look-up costs.
    for (size_t i = 0; i < m_BadgeKinds.size(); ++i)
        if (m_BadgeKinds[i] == kind)
            return m_Badges[i];
    return nullptr;
}

bool PendingRewardPresenter::HasBadge(int32_t kind) const { return bool(FindBadge(kind)); }

OrvanEngine::Vector3 PendingRewardPresenter::GetBadgePosition(int32_t kind) const
{
    const OrvanEngine::Ref<HudBadge> badge = FindBadge(kind);
    return badge ? badge->get_transform()->get_position() : OrvanEngine::Vector3(0, 0, 0);
}

OrvanEngine::Ref<HudBadge> PendingRewardPresenter::SetBadge(int32_t kind, int32_t count, const RewardSpriteRef* icon)
{
    OrvanEngine::Ref<HudBadge> badge = FindBadge(kind);
    const std::shared_ptr<Ui::CellPool> pool = HudBadgePool::Current();
    if (count <= 0)
    {
        if (!badge)
            return nullptr;
        const size_t at = static_cast<size_t>(std::find(m_BadgeKinds.begin(), m_BadgeKinds.end(), kind) - m_BadgeKinds.begin());
        m_Badges.erase(m_Badges.begin() + static_cast<std::ptrdiff_t>(at));
        m_BadgeKinds.erase(m_BadgeKinds.begin() + static_cast<std::ptrdiff_t>(at));
        // Parked in the column with its picture off, so a kind that comes back (polls bring
        // most back within seconds) costs no pool round trip, reparenting or activation walk.
        badge->SetVisible(false);
        m_Parked.emplace_back(kind, badge);
        Layout();
        return nullptr;
    }
    BadgeEntry& entry = GetEntry(kind);
    if (!badge)
        badge = Unpark(kind);
    if (!badge)
    {
        const BadgeContent& content = BadgeContents::Get(kind);
        if (!pool)
        {
            LogError(kNoPoolError);
            return nullptr;
        }
        const OrvanEngine::Ref<OrvanEngine::GameObject> go = pool->Get();
        badge = go ? go->GetComponent<HudBadge>() : nullptr;
        if (!badge)
        {
            LogError("Badges: the badge pool's object has no badge");
            return nullptr;
        }
        badge->Init(kind, content);
        if (BadgeContainer && go->get_transform()->get_parent().Get() != static_cast<OrvanEngine::Transform*>(BadgeContainer.Get()))
            go->get_transform()->SetParent(OrvanEngine::Ref<OrvanEngine::Transform>(BadgeContainer.Get()), false);
        go->SetActive(true);
        go->get_transform()->SetAsLastSibling();
        m_Badges.push_back(badge);
        m_BadgeKinds.push_back(kind);
        Layout();
    }
    badge->Set(entry.TapAction, entry.PollAction, count, icon);
    return badge;
}

OrvanEngine::Ref<HudBadge> PendingRewardPresenter::Unpark(int32_t kind)
{
    const auto it = std::find_if(m_Parked.begin(), m_Parked.end(), [kind](const auto& parked) { return parked.first == kind; });
    if (it == m_Parked.end())
        return nullptr;
    OrvanEngine::Ref<HudBadge> badge = it->second;
    m_Parked.erase(it);
    if (!badge)
        return nullptr;
    badge->get_transform()->SetAsLastSibling();
    m_Badges.push_back(badge);
    m_BadgeKinds.push_back(kind);
    Layout();
    return badge;
}

void PendingRewardPresenter::ReleaseParked()
{
    const std::shared_ptr<Ui::CellPool> pool = HudBadgePool::Current();
    for (const auto& [kind, badge] : m_Parked)
        if (badge && pool)
            pool->Release(badge->get_gameObject());
    m_Parked.clear();
}

void PendingRewardPresenter::Layout()
{
    // A column from the container's top; later badges wait hidden in their place.
    for (size_t i = 0; i < m_Badges.size(); ++i)
    {
        const OrvanEngine::Ref<HudBadge>& badge = m_Badges[i];
        if (!badge)
            continue;
        const bool visible = static_cast<int32_t>(i) < kMaxVisible;
        badge->SetVisible(visible);
        // A badge that kept its place keeps its rectangle (each write moves the canvas); a
        // hidden one is placed when it comes into view.
        if (!visible || badge->get_Place() == static_cast<int32_t>(i))
            continue;
        badge->set_Place(static_cast<int32_t>(i));
        if (const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect = badge->get_RectTransform())
        {
            rect->set_anchorMin(OrvanEngine::Vector2(0.5f, 1));
            rect->set_anchorMax(OrvanEngine::Vector2(0.5f, 1));
            rect->set_pivot(OrvanEngine::Vector2(0.5f, 1));
            rect->set_anchoredPosition(OrvanEngine::Vector2(0, -kSpacing * static_cast<float>(i)));
        }
    }
}

std::string PendingRewardPresenter::Describe() const
{
    std::string line = kLogPrefix;
    if (m_Badges.empty())
        return line + "none";
    for (size_t i = 0; i < m_Badges.size(); ++i)
    {
        const HudBadge& b = *m_Badges[i];
        line += (i ? ", " : "") + std::string("kind ") + std::to_string(b.get_Kind()) + " count " + std::to_string(b.get_Count()) +
                (b.get_IsVisible() ? "" : " hidden");
    }
    return line;
}

// ---- the refresh rules -------------------------------------------------------------

void PendingRewardPresenter::RefreshChestBadges()
{
    Player* player = BoardPlayer();
    if (!player)
        return;
    SetBadge(kSecondChestKind, PlayerRewards::CountIntervalRewards(*player));
    const Reward* newest = PlayerRewards::FindLastContextReward(*player);
    const int32_t listed = PlayerRewards::CountListedRewards(*player);
    if (listed <= 0)
    {
        SetBadge(kChestKind, 0);
        return;
    }
    RewardSpriteRef icon = BoardChestIcon(*newest);
    SetBadge(kChestKind, listed, &icon);
}

void PendingRewardPresenter::RefreshPendingUnlockBadge()
{
    if (const Player* player = BoardPlayer())
        SetBadge(kUnlockKind, static_cast<int32_t>(player->pendingUnlockIds.size() + player->pendingKeys.size()) + player->pendingLevelGrants);
}

void PendingRewardPresenter::RefreshModeRunRewardBadge()
{
    const Player* player = BoardPlayer();
    if (!player)
        return;
    SetBadge(28, player->modeState.get_IsRunActive() ? RewardQueue::CountRewardsOfType(player->rewards, 27) : 0);
}

void PendingRewardPresenter::RefreshFilteredRewardBadge()
{
    const Player* player = BoardPlayer();
    if (!player)
        return;
    // The pending reward of the main game (type 2), outside a run.
    const int32_t count = PlayerRewards::CanClaimPendingReward(*player) ? RewardQueue::CountRewardsOfType(player->rewards, Reward::kPendingType) : 0;
    if (count <= 0)
    {
        SetBadge(29, 0);
        return;
    }
    RewardSpriteRef icon{RewardIcons::kSheet, RewardIcons::kNested};
    SetBadge(29, count, &icon);
}

void PendingRewardPresenter::RefreshUnkeptBadge(int32_t kind) { SetBadge(kind, 0); }

void PendingRewardPresenter::RefreshCollectionBadge()
{
    if (BoardPlayer())
        SetBadge(kCollectionKind, CollectionCatalogue::CountUnseen());
}

// ---- the claims --------------------------------------------------------------------

void PendingRewardPresenter::OpenCeremony(std::shared_ptr<CeremonyInputParameters> parameters)
{
    MenuManager* menus = BoardMenus();
    if (!menus || !parameters)
        return;
    OrvanEngine::Ref<CeremonyInput> box = OrvanEngine::New<CeremonyInput>();
    box->value = std::move(*parameters);
    menus->OpenMenu(CeremonyMenu::kMenuId, 0, box, false, true, 0.0f);
}

void PendingRewardPresenter::ClaimChests()
{
    Player* player = BoardPlayer();
    if (!player || BoardMenusBusy() || m_ClaimRoutine)
        return;
    m_ClaimAllFirst.Claim(*player);
    RefreshChestBadges();
}

void PendingRewardPresenter::ClaimAllPending()
{
    Player* player = BoardPlayer();
    if (!player || BoardMenusBusy() || m_ClaimRoutine)
        return;
    m_ClaimAllSecond.Claim(*player);
    RefreshChestBadges();
    RefreshFilteredRewardBadge();
}

void PendingRewardPresenter::ClaimChest()
{
    Player* player = BoardPlayer();
    if (!player || BoardMenusBusy() || m_ClaimRoutine)
        return;
    const RewardContext context = PlayerRewards::ContextOf(*player);
    Reward* chest = RewardQueue::FindReward(player->rewards, kLockedChestType, context.origin, context.runId);
    if (chest && RewardPopup::GateReady())
    {
        // A video could open it with a bonus: the claim popup offers it; declining opens it plain.
        OpenChestClaimPopup(FindShared(*player, chest));
        return;
    }
    if (chest)
        // The locked chest opens as a ready one holding the floor's chest amount.
        RewardOps::Convert(player, chest, kReadyChestType);
    else
        chest = RewardQueue::FindReward(player->rewards, kReadyChestType, context.origin, context.runId);
    if (!chest)
    {
        LogWarning(kNoChestWarning);
        return;
    }
    m_ClaimRoutine = StartCoroutine(ChestFlightRoutine(FindShared(*player, chest)));
}

std::shared_ptr<Reward> PendingRewardPresenter::FindShared(Player& player, const Reward* reward)
{
    const auto it = std::find_if(player.rewards.begin(), player.rewards.end(), [reward](const RewardRef& r) { return r.get() == reward; });
    return it == player.rewards.end() ? nullptr : *it;
}

void PendingRewardPresenter::OpenChestClaimPopup(std::shared_ptr<Reward> chest)
{
    MenuManager* menus = BoardMenus();
    if (!menus || !chest)
        return;
    OrvanEngine::Ref<RewardClaimPopup::InputParams> box = OrvanEngine::New<RewardClaimPopup::InputParams>();
    box->OfferedReward = chest;
    const OrvanEngine::Ref<PendingRewardPresenter> self = OrvanEngine::RefTo(this);
    box->OnDeclined = [self, chest] {
        if (!self)
            return;
        if (MenuManager* m = BoardMenus())
            m->CloseMenu(true);
        Player* player = BoardPlayer();
        // Still pending and still locked: a bonus taken meanwhile has paid it already.
        if (!player || !FindShared(*player, chest.get()) || chest->type != kLockedChestType || self->m_ClaimRoutine)
            return;
        RewardOps::Convert(player, chest.get(), kReadyChestType);
        self->m_ClaimRoutine = self->StartCoroutine(self->ChestFlightRoutine(chest));
    };
    Log(std::string(kLogPrefix) + "the locked chest is offered with a bonus");
    // The window takes its own parameters and hands the content's on.
    OrvanEngine::Ref<ContentPopupMenu::InputParameters> window = OrvanEngine::New<ContentPopupMenu::InputParameters>();
    window->MenuContentParams = box;
    menus->OpenMenu(RewardClaimPopup::kWindowId, RewardClaimPopup::kMenuId, window, false, true, 0.0f);
}

OrvanEngine::Enumerator PendingRewardPresenter::ChestFlightRoutine(std::shared_ptr<Reward> chest)
{
    const int32_t target = RewardQueue::IsIntervalType(chest->type) ? kSecondChestKind : kChestKind;
    const OrvanEngine::Vector3 at = GetBadgePosition(target);
    if (Player* player = BoardPlayer())
    {
        RewardOps::Grant(player, chest.get(), true, kChestSource, nullptr);
        SaveOps::Save(player);
    }
    co_yield nullptr;
    RewardIconList list;
    const std::vector<RewardIcon> icons = list.Build(*chest);
    std::string shown;
    for (const RewardIcon& icon : icons)
        shown += (shown.empty() ? "" : ", ") + ToText(icon.Amount) + " to element " + std::to_string(icon.HudElement);
    Log(std::string(kLogPrefix) + "the chest flies from badge " + std::to_string(target) + " as " + std::to_string(icons.size()) + " icons" +
        (shown.empty() ? "" : ": " + shown));
    if (const std::shared_ptr<ICeremonyHud> hud = CeremonyMenu::Hud())
        GAME_RUN_TO_END(hud->FlyRewardsRoutine({chest}, false, true, at.x, at.y));
    else
        for (const RewardIcon& icon : icons)
            if (icon.IsCurrency)
                GAME_RUN_TO_END(WaitSeconds::Create(0.15f));
    m_ClaimRoutine = nullptr;
    RefreshChestBadges();
}

void PendingRewardPresenter::ClaimPendingUnlock()
{
    Player* player = BoardPlayer();
    if (!player || BoardMenusBusy())
        return;
    if (const TutorialRunner* tutorial = TutorialRunner::Current(); tutorial && tutorial->get_IsRunning())
        return;
    auto shown = std::make_shared<Reward>();
    auto p = std::make_shared<CeremonyInputParameters>();
    p->SingleReward = shown;
    p->SkipChest = true;
    if (!player->pendingUnlockIds.empty())
    {
        const int32_t ability = player->pendingUnlockIds.front();
        shown->presentedKind = ability;
        AbilityOps::UnlockSlot(player, ability, false);
        p->Title = TextUtils::ToUpper(LocalizedText::Get(kUnlockTitleKey));
        p->Subtitle = LocalizedText::Get(kUnlockTextKey);
        p->SubjectName = TextUtils::ToUpper(BoardAbilityName(ability));
        Log(std::string(kLogPrefix) + "the ability " + std::to_string(ability) + " (" + BoardAbilityName(ability) + ") is unlocked");
    }
    else if (!player->pendingKeys.empty())
    {
        const std::string key = player->pendingKeys.front();
        shown->runestoneIds.push_back(key);
        RunestoneOps::Add(player, key, 0);
        player->pendingKeys.erase(std::remove(player->pendingKeys.begin(), player->pendingKeys.end(), key), player->pendingKeys.end());
        p->Title = TextUtils::ToUpper(LocalizedText::Get(kRunestoneTitleKey));
        p->Subtitle = LocalizedText::Get(kRunestoneTextKey);
        p->SubjectName = TextUtils::ToUpper(key);
    }
    else if (player->pendingLevelGrants >= 1)
    {
        const double amount = FloorOps::LevelGrantAmount();
        CurrencyOps::Add(player, CurrencyKind::Gems, 1, std::string(), CurrencyContext{}, amount);
        shown->kind2Shares.push_back(amount);
        --player->pendingLevelGrants;
        LevelOps::LevelUpWhileAffordable(*player);
        p->Title = TextUtils::ToUpper(LocalizedText::Get(PlayerRules::IsAtLevelCap(*player) ? kMaxLevelTitleKey : kLevelUpTitleKey));
        p->Subtitle = LocalizedText::Get(kLevelUpTextKey);
    }
    else
        return;
    SaveOps::Save(player);
    RefreshPendingUnlockBadge();
    OpenCeremony(p);
}

void PendingRewardPresenter::ClaimCollectionReward()
{
    // Not held back by busy menus: the ceremony queues behind them, and the entries are only marked.
    Player* player = BoardPlayer();
    if (!player)
        return;
    const int32_t fresh = CollectionCatalogue::CountUnseen();
    if (fresh <= 0)
        return;
    CollectionCatalogue::MarkAllSeen();
    SaveOps::Save(player);
    Log(std::string(kLogPrefix) + std::to_string(fresh) + " new collection entries seen");
    auto shown = std::make_shared<Reward>();
    shown->type = kCollectionRewardType;
    shown->extraRewards = fresh;
    auto p = std::make_shared<CeremonyInputParameters>();
    p->SingleReward = shown;
    p->SkipChest = CeremonyPresets::Get(kCollectionPreset).Flag;
    RefreshCollectionBadge();
    OpenCeremony(p);
}

void PendingRewardPresenter::OpenBundleOffers()
{
    if (MenuManager* menus = BoardMenus(); menus && !menus->get_IsBusy())
        menus->OpenMenu(kContentWindow, kBundleOffersContent, nullptr, false, true, 0.0f);
}

void PendingRewardPresenter::RefreshMilestoneBadge()
{
    const LevelMilestone* milestone = LevelMilestone::Current();
    SetBadge(kMilestoneKind, milestone && milestone->IsReady() ? 1 : 0);
}

void PendingRewardPresenter::ClaimMilestone()
{
    LevelMilestone* milestone = LevelMilestone::Current();
    if (!milestone || BoardMenusBusy())
        return;
    milestone->Claim();
    RefreshMilestoneBadge();
}

void PendingRewardPresenter::OpenModePanel()
{
    if (MenuManager* menus = BoardMenus(); menus && !menus->get_IsBusy())
        menus->OpenMenu(kContentWindow, kModePanelContent, nullptr, false, true, 0.0f);
}

// ---- the console word ----------------------------------------------------------------

namespace
{
class BadgeBoardCommand final : public IGameOperation
{
public:
    explicit BadgeBoardCommand(const std::vector<std::string>& words) : m_Words(words) {}
    OrvanEngine::Enumerator Run() override
    {
        return [](std::vector<std::string> words) -> OrvanEngine::Enumerator {
            PendingRewardPresenter* board = PendingRewardPresenter::Current();
            if (!board)
            {
                LogWarning("Badges: no badge board");
                co_return;
            }
            // "badges tap KIND": the badge's tap as a finger's would run it.
            if (words.size() == 2 && words[0] == "tap")
            {
                const OrvanEngine::Ref<HudBadge> badge = board->FindBadge(ParseInt32(words[1]));
                if (!badge)
                {
                    LogWarning("Badges: no badge of kind " + words[1]);
                    co_return;
                }
                badge->OnClick();
                co_return;
            }
            Log(board->Describe());
        }(m_Words);
    }

private:
    std::vector<std::string> m_Words;
};
} // namespace

void RegisterBadgeCommands()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("badges"), "BadgeBoardCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<BadgeBoardCommand>(words); });
}
} // namespace Game
