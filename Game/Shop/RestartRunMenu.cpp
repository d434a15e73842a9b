/*
 * Fills a window offering two ways to begin the run again, a free one from floor 1 and a paid one
 * from a computed floor, beside the player's statistics and reward counters. OnRefresh writes the
 * texts and then calls RefreshRows, which also runs alone whenever a floor is entered while the
 * window is subscribed. Each row's state comes from the pure DecideRow and is applied by SetupRow.
 * The taps end in the tutorial runner's StartRebirth; the paid one checks its conditions again and
 * takes the currency first, or opens a top-up window if too little is held.
 */
#include "Game/Shop/RestartRunMenu.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/AscensionOps.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Screens/Windows/WindowFrame.h"
#include "Game/Shop/FloorMilestones.h"
#include "Game/Screens/Widgets/ScrollTextContent.h"
#include "Game/Shop/ShopSettings.h"
#include "Game/Shop/TopUpSuggestionMenu.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
// The one kind used both for the balance check and for the payment in RestartPaid, so the two
// can't drift apart.
constexpr CurrencyKind kRestartGems = static_cast<CurrencyKind>(2);

void RestartSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const std::string& value)
{
    if (text)
        text->set_text(OrvanEngine::String::New(value));
}

void RestartSetActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& go, bool on)
{
    if (go)
        go->SetActive(on);
}

// Null without a game model; callers test it before reading the player.
Player* RestartPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

// Without a floor the answer is -1, which matches none of the phases DecideRow accepts, so both
// rows stay untappable.
int32_t RestartFloorPhase()
{
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    return floor ? floor->phase : -1;
}
} // namespace

// Scales the floor and rounds down to a multiple of the step. Floor 137 with factor 0.8 and step
// 10 gives 109.6, then 10 whole steps, so floor 100.
int32_t RestartRunMenu::PaidTargetFloor(int32_t floorNumber, float factor, int32_t step)
{
    // A step of 0 would divide by zero below, and a factor that is not finite can't be converted
    // to an integer.
    if (step < 1 || !std::isfinite(factor))
        return 1;
    const float s = static_cast<float>(step);
    const float scaled = static_cast<float>(floorNumber) * factor;
    const float multiples = std::floor(scaled / s);
    // Less than one whole step gives 0, which is no floor: floor 9 at factor 0.5 and step 10
    // scales to 4.5 and ends at 1.
    return std::max(1, step * static_cast<int32_t>(multiples));
}

// With a configured minimum of 50 and a paid restart that began at floor 80, the next one needs
// floor 80; without the targeted mark it needs 50.
int32_t RestartRunMenu::PaidMinFloor(const Player& player, const RestartBalance& balance)
{
    // A paid restart leaves its start floor on the record: the next one needs at least that.
    return player.targetedAscension ? std::max(balance.paidMinFloor, player.ascensionStartFloor) : balance.paidMinFloor;
}

int32_t RestartRunMenu::PaidTargetFloor(const Player& player, const RestartBalance& balance)
{
    const int32_t target = PaidTargetFloor(player.GetFloorNumber(true), balance.paidFactor, balance.paidStep);
    // Never past the floor table: the rebirth enters the floor it names.
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    // A missing or empty registry gives 0, which means no upper bound is known and the target
    // stays as computed. With 100 floors a target of 120 becomes 100.
    const int32_t last = levels ? static_cast<int32_t>(levels->get_Floors().size()) : 0;
    return last > 0 ? std::min(target, last) : target;
}

bool RestartRunMenu::HasRestartedBefore(const Player& player) { return player.levelRecord.CompletedCount > 0; }

// Pure decision, so it needs no widgets. Example at floor 20 with 30 required: the free row is
// shown locked and can't be tapped, the paid row is hidden.
RestartRowLook RestartRunMenu::DecideRow(bool available, bool paid, int32_t floorNumber, int32_t requiredFloor, bool introduced, bool tutorialRunning,
                                         int32_t floorPhase)
{
    RestartRowLook look;
    // Standing exactly on the required floor is enough.
    const bool below = floorNumber < requiredFloor;
    // A paid row below its floor is not offered at all; a free one shows its lock.
    const bool hidden = available && paid ? below : !available;
    if (hidden)
        return look;
    look.Shown = true;
    look.Locked = below;
    // Needs the floor reached and the intro flag set. The phase that permits a tap then depends on
    // the tutorial: 1 or 2 while one runs, 4 otherwise.
    if (!below && introduced)
        look.Interactable = tutorialRunning ? floorPhase == 1 || floorPhase == 2 : floorPhase == 4;
    return look;
}

void RestartRunMenu::OnAwake()
{
    // A second awake would add the listeners again, and one tap would then run its handler twice.
    if (m_Wired)
        return;
    m_Wired = true;
    const OrvanEngine::Ref<RestartRunMenu> self = OrvanEngine::RefTo(this);
    if (FreeRow && FreeRow->Button)
        FreeRow->Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &RestartRunMenu::RestartFree));
    if (PaidRow && PaidRow->Button)
        PaidRow->Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &RestartRunMenu::RestartPaid));
    if (InfoButton)
        InfoButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &RestartRunMenu::ShowInfo));
}

// Turns the milestone rules into two rough gaps, each a third of the floors between milestones.
// Table floors 10 and 25 give 15 / 3 = 5; intervals 10 and 15 give a combined rate of 1/6, so one
// every 6 floors, and 6 / 3 = 2.
RestartRunMenu::InfoNumbers RestartRunMenu::InfoNumbersOf(const std::vector<int32_t>& tableFloors, int32_t interval1, int32_t interval2)
{
    InfoNumbers out;
    // Only the first two table floors count. The subtraction is done in 64 bits so that extreme
    // values can't overflow.
    if (tableFloors.size() >= 2)
        out.TableGap = static_cast<int32_t>(std::nearbyint(static_cast<float>(static_cast<int64_t>(tableFloors[1]) - tableFloors[0]) / 3.0f));
    float rate = 0;
    // Rates add up where intervals don't. An interval of 0 or less is switched off and contributes
    // nothing; if both are off, RepeatGap keeps its initial value.
    for (const int32_t interval : {interval1, interval2})
        if (interval > 0)
            rate += 1.0f / static_cast<float>(interval);
    if (rate > 0)
        out.RepeatGap = static_cast<int32_t>(std::nearbyint(1.0f / rate / 3.0f));
    return out;
}

// Counts the rewards of type 3 and reads the milestone numbers from the pending reward. If the
// list holds several pending ones, the last is used.
RestartRunMenu::Counters RestartRunMenu::CountersOf(const Player& player)
{
    Counters out;
    const Reward* pending = nullptr;
    for (const RewardRef& r : player.rewards)
    {
        if (!r)
            continue;
        if (r->type == 3)
            ++out.Waiting;
        else if (r->type == Reward::kPendingType)
            pending = r.get();
    }
    if (pending)
    {
        // Kept apart from the numbers because a pending reward with 0 milestones is shown as a
        // count, while no pending reward shows kNoCount.
        out.HasPending = true;
        out.GemMilestones = static_cast<int32_t>(std::min<size_t>(pending->kind2Shares.size(), INT32_MAX));
        out.BonusMilestones = std::max(pending->kind3Grants, 0);
    }
    return out;
}

void RestartRunMenu::ShowInfo()
{
    const MilestoneRules rules = MilestoneRules::FromSettings(ShopSettings::Current());
    std::vector<int32_t> floors;
    for (const auto& row : rules.Table)
        floors.push_back(row.first);
    const InfoNumbers numbers = InfoNumbersOf(floors, rules.Interval[0], rules.Interval[1]);
    const std::string text = LocalizedText::Get(kInfoKey, TextContext().Set("table", numbers.TableGap).Set("repeat", numbers.RepeatGap));
    if (ScrollTextContent::OpenBeside(InfoButton ? InfoButton->get_transform() : nullptr, text))
        Log("Restart: the info popup shows milestones every " + std::to_string(numbers.TableGap) + " and " + std::to_string(numbers.RepeatGap) + " floors");
}

void RestartRunMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    Subscribe(true);
    OnRefresh();
}

void RestartRunMenu::OnClosed() { Subscribe(false); }

void RestartRunMenu::OnDestroy()
{
    // Covers a window destroyed without being closed, which would otherwise stay registered for
    // the event. After OnClosed this call does nothing.
    Subscribe(false);
    MenuBase::OnDestroy();
}

void RestartRunMenu::OnRefresh()
{
    // The title belongs to the surrounding frame, so it is set only if the opener is one, and even
    // when there is no player yet.
    if (auto* host = dynamic_cast<WindowFrame*>(Opener.Get()))
        host->SetTitle(TextUtils::ToUpper(LocalizedText::Get(kTitleKey)), std::string(), std::string());
    const Player* player = RestartPlayer();
    if (!player)
        return;
    const double multiplier = AscensionRules::Multiplier(*player);
    const double payout = AscensionRules::Payout(*player);
    RestartSetText(MultiplierText, LocalizedText::Get(kMultiplierKey, TextContext().Set("value", MenuHelper::FormatPlain(multiplier))));
    RestartSetText(PayoutText, LocalizedText::Get(kPayoutKey, TextContext().Set("amount", MenuHelper::FormatNumber(payout))));
    const int32_t index = player->activeCharacterIndex;
    // An index outside the list gives no hero; the hero's figures then show as 0 and the best
    // floor falls back to the player's own.
    const Character* hero = index >= 0 && static_cast<size_t>(index) < player->characters.size() ? player->characters[static_cast<size_t>(index)].get() : nullptr;
    // A saved count that is not finite or below 0 shows as 0.
    const auto shown = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    // The hero's record only follows floors entered since it was made, so a save placed at a later floor would
    // read lower than the main floor it stands on: the best floor is the higher of the two.
    const double bestFloor = std::max(hero ? shown(hero->Stats.HighestFloor) : 0.0, shown(player->GetFloorNumber(true)));
    // The order must match kStatKeys and the three text fields, which are walked by the same
    // index.
    const double stats[3] = {hero ? shown(hero->Stats.DefeatCount) : 0.0, hero ? shown(hero->Stats.CurrencyKind1Gained) : 0.0, bestFloor};
    const OrvanEngine::Ref<OrvanEngine::UI::Text> statTexts[3] = {Stat0, Stat1, Stat2};
    for (size_t k = 0; k < 3; ++k)
        RestartSetText(statTexts[k], TextUtils::ToUpper(LocalizedText::Get(kStatKeys[k], TextContext().Set("count", MenuHelper::FormatNumber(stats[k])))));
    const Counters counters = CountersOf(*player);
    const std::string counts[3] = {kCountPrefix + std::to_string(counters.Waiting),
                                   counters.HasPending ? kCountPrefix + std::to_string(counters.GemMilestones) : std::string(kNoCount),
                                   counters.HasPending ? kCountPrefix + std::to_string(counters.BonusMilestones) : std::string(kNoCount)};
    const OrvanEngine::Ref<OrvanEngine::UI::Text> counterTexts[3] = {Counter0, Counter1, Counter2};
    for (size_t k = 0; k < 3; ++k)
        RestartSetText(counterTexts[k], LocalizedText::Get(kCounterKeys[k], TextContext().Set("count", counts[k])));
    Log("Restart: statistics " + MenuHelper::FormatNumber(stats[0]) + " " + MenuHelper::FormatNumber(stats[1]) + " " + MenuHelper::FormatNumber(stats[2]) +
        "; counters " + counts[0] + " " + counts[1] + " " + counts[2]);
    RefreshRows();
}

void RestartRunMenu::RefreshRows()
{
    const Player* player = RestartPlayer();
    if (!player)
        return;
    const ShopSettings& settings = ShopSettings::Current();
    const bool before = HasRestartedBefore(*player);
    const int32_t paidFloor = PaidTargetFloor(*player, settings.restart);
    // The paid row comes first because the free row's label and the description depend on whether
    // it is shown.
    const bool paidShown = SetupRow(PaidRow.Get(), before, PaidMinFloor(*player, settings.restart), paidFloor, std::to_string(settings.restart.cost), true);
    const std::string freeLabel = TextUtils::ToUpper(LocalizedText::Get(before && paidShown ? kFreeAgainLabelKey : kFreeLabelKey));
    // The free row is passed as available, so it is at most locked, not hidden.
    SetupRow(FreeRow.Get(), true, settings.restartUnlockFloor, 1, freeLabel, false);
    RestartSetText(Description, LocalizedText::Get(paidShown ? kPaidDescriptionKey : kDescriptionKey));
    // Must follow SetupRow, which switches the target text on for an unlocked row. Before the
    // first restart the row shows no target floor.
    if (FreeRow && FreeRow->TargetText && !before)
        FreeRow->TargetText->get_gameObject()->SetActive(false);
    Log("Restart: free row " + std::string(FreeRow && FreeRow->Button && FreeRow->Button->get_interactable() ? "open" : "closed") + ", paid row " +
        (paidShown ? "to floor " + std::to_string(paidFloor) + " for " + std::to_string(settings.restart.cost) + " of currency kind 2" : std::string("hidden")));
}

// Applies DecideRow's answer to one row and returns whether it is shown. RefreshRows has already
// made sure there is a player.
bool RestartRunMenu::SetupRow(const RestartRowView* row, bool available, int32_t requiredFloor, int32_t targetFloor, const std::string& label, bool paid)
{
    const Player& player = Deref(RestartPlayer());
    const TutorialRunner* runner = TutorialRunner::Current();
    const RestartRowLook look = DecideRow(available, paid, player.GetFloorNumber(true), requiredFloor, PlayerRules::HasRestartIntroFlag(player),
                                          runner && runner->get_IsRunning(), RestartFloorPhase());
    // The decision is returned even without a view, so the texts that depend on it stay right.
    if (!row)
        return look.Shown;
    RestartSetActive(row->Root, look.Shown);
    if (!look.Shown)
        return false;
    // Label and target text swap places with the lock marker and lock text. Both sides are set
    // each time because the same row can change from locked to open between refreshes.
    if (row->Label)
        row->Label->get_gameObject()->SetActive(!look.Locked);
    if (row->TargetText)
        row->TargetText->get_gameObject()->SetActive(!look.Locked);
    RestartSetActive(row->LockMarker, look.Locked);
    if (row->LockText)
        row->LockText->get_gameObject()->SetActive(look.Locked);
    RestartSetText(row->Label, label);
    RestartSetText(row->TargetText, TextUtils::ToUpper(LocalizedText::Get(kTargetKey, TextContext().Set("floor", targetFloor))));
    if (look.Locked)
        RestartSetText(row->LockText, TextUtils::ToUpper(LocalizedText::Get(kLockKey, TextContext().Set("floor", requiredFloor))));
    if (row->Button)
        row->Button->set_interactable(look.Interactable);
    // The material is cleared as well as set; otherwise a row that became usable would keep its
    // disabled look.
    if (row->ButtonImage)
        row->ButtonImage->set_material(look.Interactable ? nullptr : Ui::ServiceRegistry::get_DisabledMaterial());
    return true;
}

void RestartRunMenu::RestartFree()
{
    TutorialRunner* runner = TutorialRunner::Current();
    if (!runner)
        return;
    Log("Restart: the free restart starts again from floor 1");
    runner->StartRebirth(std::nullopt);
}

void RestartRunMenu::RestartPaid()
{
    Player* player = RestartPlayer();
    TutorialRunner* runner = TutorialRunner::Current();
    // Both are checked before anything is paid, so currency is not taken when no runner could
    // start the rebirth.
    if (!player || !runner)
        return;
    const RestartBalance& balance = ShopSettings::Current().restart;
    // The button is only interactable when the row may be used; a stale tap is checked again.
    if (!HasRestartedBefore(*player) || player->GetFloorNumber(true) < PaidMinFloor(*player, balance))
        return;
    const double held = player->GetCurrency(kRestartGems);
    const double cost = static_cast<double>(balance.cost);
    // Written as a negation so that a balance that is not a number counts as too little; held <
    // cost would let it through.
    if (!(held >= cost))
    {
        // Rounded up so that the top-up covers the whole gap: cost 50 with 12.4 held leaves 37.6,
        // so 38. A negative or non-finite balance counts as 0 and the full cost is missing.
        const double missing = std::ceil(cost - (std::isfinite(held) ? std::max(held, 0.0) : 0.0));
        Log("Restart: " + std::to_string(static_cast<int64_t>(missing)) + " of currency kind 2 missing for the paid restart; the top-up opens and nothing is paid");
        const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
        if (!manager)
            return;
        auto content = OrvanEngine::New<TopUpSuggestionMenu::InputParameters>();
        // The amount goes to the inner content, whose parameters travel inside those of the popup
        // window around it.
        content->RequiredAmount = missing;
        auto window = OrvanEngine::New<ContentPopupMenu::InputParameters>();
        window->MenuContentParams = content;
        manager->OpenMenu(kTopUpWindow, kTopUpContent, window, true, true);
        return;
    }
    // Computed from the current floor, so it has to be read before StartRebirth begins the new
    // run.
    const int32_t target = PaidTargetFloor(*player, balance);
    CurrencyOps::Add(player, kRestartGems, 0, std::string(), CurrencyContext{}, -cost);
    Log("Restart: the paid restart takes " + std::to_string(balance.cost) + " of currency kind 2 and starts again from floor " + std::to_string(target));
    runner->StartRebirth(target);
}

// Safe to repeat: a call that asks for the present state returns early, so the handler is added at
// most once and OnClosed followed by OnDestroy removes it once. Without an event service the flag
// stays unchanged.
void RestartRunMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    const auto entered = GameEvent001Handler::Bind<&RestartRunMenu::OnFloorEntered>(OrvanEngine::RefTo(this));
    if (on)
        events->add_FloorEntered(entered);
    else
        events->remove_FloorEntered(entered);
    m_Subscribed = on;
}

// A new floor can unlock a row or move the paid target, so the rows are decided again; the
// statistics wait for the next OnRefresh.
void RestartRunMenu::OnFloorEntered(FloorState*) { RefreshRows(); }
} // namespace Game
