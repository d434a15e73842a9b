/*
 * Runs a shop screen that slides in from the side and shows one of three main pages: an overview
 * with sub tabs for milestones, augments and a shop, an event page, and a mode page. OnAwake wires
 * the controls and builds row and cell pools once; OpenRoutine then subscribes to game events,
 * settles which tabs take taps and selects one. Selecting a tab refreshes its page and afterwards
 * the header, because the header reads the sub tab, event tab and wait state the page has just
 * settled. Event handlers mostly set flags that OnUpdate turns into refreshes, and the event page
 * waits there for the server or ticks its countdown.
 */
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Shop/ContentCountdownLabel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/BossHuntTables.h"
#include "Game/Hud/MainScreen/BossHuntMenu.h"
#include "Game/Config/RankingTables.h"
#include "Game/Config/UiStyle.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/ModeRunOps.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/AttentionBadges.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Shop/EventBadgeState.h"
#include "Game/Shop/EventCatalog.h"
#include "Game/Shop/EventCatalogRules.h"
#include "Game/Shop/EventPageRules.h"
#include "Game/Shop/ShopRules.h"
#include "Game/Shop/ShopSettings.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// Read with m_SubTab as the index, so the order has to stay milestones, augments, shop:
// RefreshSubTab branches on the same numbers 0, 1 and 2.
constexpr const char* kShopSubCaptionKeys[AugmentTabMenu::kSubTabs] = {"shop.caption.milestones", "shop.caption.augments", "shop.caption.shop"};
constexpr const char* kShopMainTabKeys[ShopRules::kMainTabs] = {"shop.tab.overview", "shop.tab.event", "shop.tab.mode"};
constexpr const char* kShopSubTabKeys[AugmentTabMenu::kSubTabs] = {"shop.tab.milestones", "shop.tab.augments", "shop.tab.shop"};
// The currency of the exchange claim: RefreshEventClaim shows its balance and OnClaimClicked pays
// into it, so both have to keep using this one constant.
constexpr CurrencyKind kExchangeGems = static_cast<CurrencyKind>(2);
const OrvanEngine::Color kShopEvenRow(34.0f / 255.0f, 36.0f / 255.0f, 64.0f / 255.0f, 0.2f);
const OrvanEngine::Color kShopOddRow(90.0f / 255.0f, 96.0f / 255.0f, 150.0f / 255.0f, 0.2f);

// Null while there is no game model. Callers test the result, as the screen's handlers can run
// without a player.
Player* ShopPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

MenuManager* ShopManager() { return Ui::ServiceRegistry::get_MenuManager().Get(); }


// Tells whether the player has a run under way, which is a different question from ShopModeActive:
// that one asks the mode controller. UpdateTabAvailability needs both answers.
bool ShopRunActive()
{
    const Player* player = ShopPlayer();
    return player && player->modeState.get_IsRunActive();
}

bool ShopModeActive()
{
    const std::shared_ptr<ModeController>& controller = Mode::ServiceRegistry::get_Controller();
    return controller && controller->get_IsActive();
}

// Looks in the shop's own sheet, which OnAwake asks the cache to load. Null without a sprite
// cache, so callers have to cope with a missing sprite.
OrvanEngine::Ref<OrvanEngine::Sprite> ShopSprite(const std::string& name)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    return cache ? cache->GetLoadedSprite(AugmentTabMenu::kSheet, name) : nullptr;
}

void ShopSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const std::string& value)
{
    if (text)
        text->set_text(OrvanEngine::String::New(value));
}

// A tab's sprite: the attention look while it has something new, else selected or not.
void SetTabLook(const OrvanEngine::Ref<OrvanEngine::UI::Button>& button, bool attention, bool selected)
{
    // Attention wins over selection. A button that is null, or whose target graphic is no Image,
    // is left as it is.
    if (auto* image = button ? dynamic_cast<OrvanEngine::UI::Image*>(button->get_targetGraphic().Get()) : nullptr)
        image->set_sprite(ShopSprite(attention ? "tab_attention" : selected ? "tab_selected" : "tab_unselected"));
}

// Makes one pooled cell or row from a prefab. A missing prefab or component throws here, at
// set-up, so the callers can use the result without testing it. With a null parent the instance
// stays unparented.
template <class T>
OrvanEngine::Ref<T> ShopInstantiate(const char* path, const OrvanEngine::Ref<OrvanEngine::RectTransform>& parent)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(path);
    if (!prefab)
        ThrowNullReference(std::string("The shop's prefab ") + path + " is missing");
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::Object::Instantiate(prefab).As<OrvanEngine::GameObject>();
    const OrvanEngine::Ref<T> component = go ? go->GetComponent<T>() : nullptr;
    if (!component)
        ThrowNullReference(std::string("The shop's prefab ") + path + " lacks its component");
    if (parent)
        go->get_transform()->SetParent(OrvanEngine::Ref<OrvanEngine::Transform>(parent.Get()), false);
    // Handed back inactive: a pooled object shows once a fill method has written its content and
    // activated it.
    go->SetActive(false);
    return component;
}

// A cell's rectangle inside its page: a grid of columns, rows counted from the top.
void ShopPlace(const OrvanEngine::Ref<OrvanEngine::Transform>& transform, int32_t index, int32_t columns, int32_t rows)
{
    // A transform that is no RectTransform has no anchors to set and is left where it is.
    auto rect = SoftCast<OrvanEngine::RectTransform>(transform);
    if (!rect)
        return;
    // Example with 3 columns and 2 rows: index 4 is column 1, row 1, so the width is 1/3, the
    // height 1/2 and the gap 0.01. Its anchors run from about (0.343, 0.005) to (0.657, 0.495),
    // the middle cell of the lower row. Anchors count from the bottom, hence the subtraction from
    // 1.
    const float col = static_cast<float>(index % columns), row = static_cast<float>(index / columns);
    const float w = 1.0f / static_cast<float>(columns), h = 1.0f / static_cast<float>(rows);
    // A single column gets no gap, so list rows touch and their alternating tints form one band.
    const float gap = columns > 1 ? 0.01f : 0.0f;
    rect->set_anchorMin(OrvanEngine::Vector2(col * w + gap, 1.0f - (row + 1) * h + gap * 0.5f));
    rect->set_anchorMax(OrvanEngine::Vector2((col + 1) * w - gap, 1.0f - row * h - gap * 0.5f));
    // With size and offset at zero the anchors alone decide the rectangle, whatever the prefab was
    // saved with.
    rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
    rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
}

// A product without a bonus display gives an empty name rather than an error.
std::string ShopEffectName(const ProductEntry& product)
{
    const std::optional<BonusDisplay> display = product.GetBonusDisplay();
    return display ? LocalizedText::Get(display->nameKey) : std::string();
}
} // namespace

void ModeVisibilityToggle::Refresh()
{
    // Read once, so the two objects get opposite states from the same answer.
    const bool mode = ShopModeActive();
    if (ModeObject)
        ModeObject->SetActive(mode);
    if (OtherObject)
        OtherObject->SetActive(!mode);
}

bool AugmentTabMenu::CanOpen()
{
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    MenuManager* manager = ShopManager();
    auto* hud = dynamic_cast<Hud::HudController*>(Ui::ServiceRegistry::GetObject(Ui::UiService::Hud).Get());
    // The shop opens with a floor loaded, the HUD shown, the player at the unlock level, no other
    // menu on top and neither a slide nor the menu manager under way. A HUD without a shop button
    // does not block it; one whose button is held does. The null tests come before the reads that
    // need them, so their order matters.
    return floor && hud && hud->get_IsShown() && ShopPlayer() && ShopPlayer()->level >= Hud::HudController::kShopUnlockLevel &&
           (!hud->ShopButton || hud->ShopButton->get_interactable()) && floor->phase != 10 && manager && manager->GetTopMenuId() == 0 && !s_Moving &&
           !manager->get_IsBusy();
}

void AugmentTabMenu::OnAwake()
{
    using OrvanEngine::ScriptAction;
    const OrvanEngine::Ref<AugmentTabMenu> self = OrvanEngine::RefTo(this);
    if (Backdrop)
        Backdrop->get_onClick()->AddListener(ScriptAction<>(self, &AugmentTabMenu::OnBackdropTapped));
    // Set up once: each set-up adds its action to the button again.
    if (HeaderAction)
        HeaderAction->Setup(TextUtils::ToUpper(LocalizedText::Get("shop.header.restart")), ScriptAction<>(self, &AugmentTabMenu::OnRestartOptionsClicked));
    if (QuickStart)
        QuickStart->Setup(TextUtils::ToUpper(LocalizedText::Get("shop.quickstart")), ScriptAction<>(self, &AugmentTabMenu::OnQuickStartClicked));
    if (Bonuses)
        Bonuses->get_onClick()->AddListener(ScriptAction<>(self, &AugmentTabMenu::OnBonusesClicked));
    if (ModeLevelButton)
        ModeLevelButton->get_onClick()->AddListener(ScriptAction<>(self, &AugmentTabMenu::OnBossHuntClicked));
    const std::string continueLabel = TextUtils::ToUpper(LocalizedText::Get("shop.event.continue"));
    if (ActionStart)
        ActionStart->Setup(TextUtils::ToUpper(LocalizedText::Get("shop.event.start")), ScriptAction<>(self, &AugmentTabMenu::OnStartClicked));
    if (ActionContinue)
        ActionContinue->Setup(continueLabel, ScriptAction<>(self, &AugmentTabMenu::OnContinueClicked));
    if (ActionResume)
        ActionResume->Setup(continueLabel, ScriptAction<>(self, &AugmentTabMenu::OnResumeClicked));
    // Hidden from the start. RefreshOverviewPage shows the resume button and RefreshEventPage the
    // other two, once they know the state of the run.
    for (const auto& button : {ActionStart, ActionContinue, ActionResume})
        if (button)
            button->get_gameObject()->SetActive(false);
    if (InfoButton)
        InfoButton->get_onClick()->AddListener(ScriptAction<>(self, &AugmentTabMenu::OnInfoClicked));
    if (EventOffers)
        EventOffers->get_onClick()->AddListener(ScriptAction<>(self, &AugmentTabMenu::OnEventOffersClicked));
    if (EventClaim)
        EventClaim->get_onClick()->AddListener(ScriptAction<>(self, &AugmentTabMenu::OnClaimClicked));
    // The tab's own colour is remembered here because RefreshEventClaimTab paints over it while
    // the tab is marked and has to put it back afterwards.
    if (auto* image = EventTab2 ? dynamic_cast<OrvanEngine::UI::Image*>(EventTab2->get_targetGraphic().Get()) : nullptr)
        m_ClaimTabColour = image->get_color();
    // The claim helper gets its widgets here, before the event page first shows or hides it.
    m_Claim.Gems = EventGems;
    m_Claim.GemsLabel = EventGemsLabel;
    m_Claim.Claim = EventClaim;
    m_Claim.ClaimLabel = EventClaimLabel;
    ShopSetText(EventOffersLabel, TextUtils::ToUpper(LocalizedText::Get("shop.event.offers")));
    ShopSetText(BonusesLabel, TextUtils::ToUpper(LocalizedText::Get("shop.bonuses.open")));
    // This table and eventTabKeys are read with the same index. A new tab needs an entry at the
    // same position in both, since the loop takes its length from this one and would read past the
    // end of a shorter key list.
    const std::pair<OrvanEngine::Ref<OrvanEngine::UI::Button>, void (AugmentTabMenu::*)()> eventTabs[] = {
        {EventTab0, &AugmentTabMenu::OnEventTab0}, {EventTab1, &AugmentTabMenu::OnEventTab1}, {EventTab2, &AugmentTabMenu::OnEventTab2},
        {EventTab3, &AugmentTabMenu::OnEventTab3}, {EventTab4, &AugmentTabMenu::OnEventTab4}, {EventTab5, &AugmentTabMenu::OnEventTab5}};
    const char* eventTabKeys[] = {"shop.event.tab.rewards", "shop.event.tab.ranking", "shop.event.tab.exchange",
                                  "shop.event.tab.history", "shop.event.tab.standings", "shop.event.tab.records"};
    for (size_t t = 0; t < std::size(eventTabs); ++t)
        if (eventTabs[t].first)
        {
            eventTabs[t].first->get_onClick()->AddListener(ScriptAction<>(self, eventTabs[t].second));
            if (auto label = eventTabs[t].first->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true))
                ShopSetText(label, TextUtils::ToUpper(LocalizedText::Get(eventTabKeys[t])));
        }
    // Position is the tab number: entry 0 handles main tab 0 and so on, matching MainTabs, SubTabs
    // and the key arrays read in the loop below.
    void (AugmentTabMenu::*mainHandlers[])() = {&AugmentTabMenu::OnMainTab0, &AugmentTabMenu::OnMainTab1, &AugmentTabMenu::OnMainTab2};
    void (AugmentTabMenu::*subHandlers[])() = {&AugmentTabMenu::OnSubTab0, &AugmentTabMenu::OnSubTab1, &AugmentTabMenu::OnSubTab2};
    const auto mains = MainTabs();
    const auto subs = SubTabs();
    // One loop serves both groups because each has three tabs. Should one group grow, the loops
    // have to be split.
    for (size_t t = 0; t < 3; ++t)
    {
        if (mains[t])
        {
            mains[t]->get_onClick()->AddListener(ScriptAction<>(self, mainHandlers[t]));
            if (auto label = mains[t]->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true))
                ShopSetText(label, TextUtils::ToUpper(LocalizedText::Get(kShopMainTabKeys[t])));
        }
        if (subs[t])
        {
            subs[t]->get_onClick()->AddListener(ScriptAction<>(self, subHandlers[t]));
            if (auto label = subs[t]->get_gameObject()->GetComponentInChildren<OrvanEngine::UI::Text>(true))
                ShopSetText(label, TextUtils::ToUpper(LocalizedText::Get(kShopSubTabKeys[t])));
        }
    }
    // An already loaded sheet is not loaded again. Without the sheet the tab, icon and currency
    // sprites have nowhere to come from.
    if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
        if (!cache->IsSheetLoaded(kSheet))
            cache->LoadSheet(kSheet);
    MakeCells();
}

// Builds the pools the fill methods write into. It appends, so a second call would add a second
// set of cells on top of the first; OnAwake is its one caller here.
void AugmentTabMenu::MakeCells()
{
    for (size_t j = 0; j < ShopRules::kShopCells; ++j)
    {
        m_ShopCells.push_back(ShopInstantiate<ShopCell>(kCellPrefab, SubPage2));
        // The cell's own set-up is called directly, before FillShop binds data to it for the first
        // time.
        m_ShopCells.back()->Awake();
        // The grid has room for six cells. A seventh, index 6, would get row 2 and land below the
        // page, so raising kShopCells past six needs more rows here too.
        ShopPlace(m_ShopCells.back()->get_transform(), static_cast<int32_t>(j), 3, 2);
    }
    for (size_t j = 0; j < kMilestoneRows; ++j)
    {
        m_MilestoneRows.push_back(ShopInstantiate<MilestoneRowView>(kMilestonePrefab, SubPage0));
        ShopPlace(m_MilestoneRows.back()->get_transform(), static_cast<int32_t>(j), 1, static_cast<int32_t>(kMilestoneRows));
    }
    const Products* products = Products::Current();
    // One augment cell per bonus kind known now. Without products there are none, and FillAugments
    // then shows nothing, as it stops at the size of this pool.
    const size_t kinds = products ? products->get_BonusKinds().size() : 0;
    for (size_t j = 0; j < kinds; ++j)
    {
        m_AugmentCells.push_back(ShopInstantiate<AugmentCellView>(kAugmentPrefab, SubPage1));
        // At least eight slots, so a short list keeps a steady row height: 5 kinds give rows of
        // 1/8 with three slots empty below, 12 kinds give rows of 1/12.
        ShopPlace(m_AugmentCells.back()->get_transform(), static_cast<int32_t>(j), 1, static_cast<int32_t>(std::max<size_t>(kinds, 8)));
    }
    if (EventList)
    {
        // One row for an event's item reward, kept hidden until FillEventRewards has an item;
        // HideEventRowsFrom then puts it in the list's first slot.
        m_EventItemRow = ShopInstantiate<AugmentCell>(kEventItemRowPrefab, EventList);
        if (m_EventItemRow)
            m_EventItemRow->get_gameObject()->SetActive(false);
    }
    // Both lists' rows go into one pool, those of SpareList0 first. The index j restarts for each
    // list, so each fills its own parent from the top.
    for (const auto& list : {SpareList0, SpareList1})
        if (list)
            for (size_t j = 0; j < kSpareListRows; ++j)
            {
                m_SpareRows.push_back(ShopInstantiate<EventRowView>(kEventRowPrefab, list));
                ShopPlace(m_SpareRows.back()->get_transform(), static_cast<int32_t>(j), 1, static_cast<int32_t>(kSpareListRows));
            }
    const std::pair<OrvanEngine::Ref<OrvanEngine::UI::Text>, const char*> spareHeaders[] = {
        {SpareHeader0, "shop.event.standings.header"}, {SpareHeader1, "shop.event.records.header"}, {SpareHeader2, "shop.event.records.footer"}};
    for (const auto& [header, key] : spareHeaders)
        ShopSetText(header, TextUtils::ToUpper(LocalizedText::Get(key)));
    HideSpareLists();
}

void AugmentTabMenu::HideSpareLists()
{
    for (const auto& list : {SpareList0, SpareList1})
        if (list)
            list->get_gameObject()->SetActive(false);
    for (const auto& header : {SpareHeader0, SpareHeader1, SpareHeader2})
        if (header)
            header->get_gameObject()->SetActive(false);
}

FloorMilestones& AugmentTabMenu::Milestones()
{
    // Built from the settings on first use and kept until OpenRoutine resets it, so changed
    // settings take effect at the next opening. The returned reference must not be held across
    // that reset.
    if (!m_Milestones)
        m_Milestones.emplace(MilestoneRules::FromSettings(ShopSettings::Current()));
    return *m_Milestones;
}

OrvanEngine::Enumerator AugmentTabMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // Starts from defaults, so tab choices asked for at an earlier opening do not leak into this
    // one.
    m_Parameters = InputParameters();
    if (parameters)
    {
        auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
        // Parameters of another type throw instead of being ignored, which brings a wrong caller
        // to light at once.
        if (!boxed)
            ThrowInvalidCast("Specified cast is not valid.");
        // Values are copied out of the caller's object: later refreshes change or clear some of
        // them, and that must not reach back to the caller.
        m_Parameters.OverrideOpenTabIndex = boxed->OverrideOpenTabIndex;
        m_Parameters.OverrideSubTabIndex = boxed->OverrideSubTabIndex;
        m_Parameters.OverrideEventTabIndex = boxed->OverrideEventTabIndex;
    }
    Subscribe(true);
    // Drops the milestones of the last opening; the next call of Milestones builds them from the
    // current settings.
    m_Milestones.reset();
    // The panel moves one width aside before a page is filled, so the filling is not seen in
    // place. A panel without a usable width gives 0 and the slide covers no distance.
    SetPanelOffset(PanelWidth());
    // Has to come before the interactable flags are read below. It may itself select another tab
    // when the remembered one is now held; the selection after it has the last word.
    UpdateTabAvailability();
    std::array<bool, ShopRules::kMainTabs> interactable{};
    const auto mains = MainTabs();
    for (size_t t = 0; t < mains.size(); ++t)
        interactable[t] = mains[t] && mains[t]->get_interactable();
    SelectMainTab(ShopRules::OpeningMainTab(m_Parameters.OverrideOpenTabIndex, m_MainTab, ShopRunActive(), interactable));
    // A second slide is not started over a running one: both would write the panel's offset and
    // s_Moving.
    if (s_Moving)
        co_return;
    GAME_RUN_TO_END(SlideRoutine(PanelWidth(), 0.0f, kSlideSeconds));
}

OrvanEngine::Enumerator AugmentTabMenu::CloseRoutine(bool immediate)
{
    // The page gives up its place as the shown event page and unsubscribes before the slide, so
    // game events arriving while it moves out no longer refill lists that are already hidden.
    s_EventPage = OrvanEngine::WeakRef<AugmentTabMenu>();
    HideOverviewLists();
    Subscribe(false);
    if (s_Moving)
        co_return;
    // An immediate close passes 0 seconds: SlideRoutine then skips its loop and puts the panel at
    // its end position in one step.
    GAME_RUN_TO_END(SlideRoutine(0.0f, PanelWidth(), immediate ? 0.0f : kSlideSeconds));
}

// Moves the panel at an even speed, one step a frame. From 600 to 0 over 0.5 s, the offset after
// 0.25 s is 600 - 600 * 0.5 = 300. s_Moving is set for the whole slide and holds off CanOpen,
// backdrop taps and further slides.
OrvanEngine::Enumerator AugmentTabMenu::SlideRoutine(float from, float to, float seconds)
{
    s_Moving = true;
    float t = 0;
    while (seconds > 0 && t < seconds)
    {
        SetPanelOffset(from + (to - from) * (t / seconds));
        co_yield nullptr;
        // Unscaled time: the slide keeps its pace when the game's time is slowed or stopped.
        t += OrvanEngine::Time::get_unscaledDeltaTime();
    }
    // The loop last drew a fraction below 1, so the exact end position is written here. It also
    // does the whole move when seconds is 0.
    SetPanelOffset(to);
    s_Moving = false;
}

float AugmentTabMenu::PanelWidth() const
{
    if (!Panel)
        return 0;
    const float w = Panel->get_rect().get_width();
    // A width that is infinite, not a number or not positive counts as 0, so a bad layout value
    // never reaches the panel's position.
    return std::isfinite(w) && w > 0 ? w : 0.0f;
}

void AugmentTabMenu::SetPanelOffset(float x)
{
    if (Panel)
        Panel->set_anchoredPosition(OrvanEngine::Vector2(x, Panel->get_anchoredPosition().y));
}

void AugmentTabMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    // Calling it twice with the same value does nothing, so no handler is added or removed twice.
    // Without the events service m_Subscribed stays as it was and a later call can still do the
    // work.
    if (!events || on == m_Subscribed)
        return;
    const OrvanEngine::Ref<AugmentTabMenu> self = OrvanEngine::RefTo(this);
    // The handlers are bound afresh on both paths. Removal relies on one bound to the same object
    // and method matching the one that was added, so the two branches have to use the same three.
    const auto currency = GameEvent037Handler::Bind<&AugmentTabMenu::OnCurrencyChanged>(self);
    const auto added = GameEvent095Handler::Bind<&AugmentTabMenu::OnAugmentAdded>(self);
    const auto runReward = GameEvent128Handler::Bind<&AugmentTabMenu::OnRunRewardAdded>(self);
    if (on)
    {
        events->add_CurrencyChanged(currency);
        events->add_AugmentAdded(added);
        events->add_ModeModifierAdded(runReward);
    }
    else
    {
        events->remove_CurrencyChanged(currency);
        events->remove_AugmentAdded(added);
        events->remove_ModeModifierAdded(runReward);
    }
    m_Subscribed = on;
}

// Just a flag: several currency changes in one frame cost a single RefreshHeader in the next
// OnUpdate.
void AugmentTabMenu::OnCurrencyChanged(Player*, CurrencyKind, double, bool, const std::string&, CurrencyContext, double) { m_HeaderRequested = true; }

void AugmentTabMenu::OnAugmentAdded(Player*, const std::string& productId)
{
    Log("Shop: event 95, " + productId + " added to the player's augments");
    // Sub tab 1 shows totals of what is owned and sub tab 2 leaves out owned products, so both are
    // refilled at once. The milestones do not depend on augments.
    if (m_MainTab == 0 && (m_SubTab == 1 || m_SubTab == 2))
        RefreshSubTab();
}

void AugmentTabMenu::OnRunRewardAdded(Player*, const std::string&, bool, int32_t)
{
    // The event page shows the grant at once: listed on the exchange, else as its tab's mark.
    if (m_MainTab == 1 && !m_EventWaitKey)
    {
        // The exchange rows are redrawn first, while the new flags are still set, so a fresh
        // reward appears with its marker.
        if (m_EventTab == EventPageRules::kExchangeTab)
            RefreshEventTab();
        // Has to follow the redraw above: on the exchange tab this call clears the new flags and
        // saves.
        RefreshEventClaimTab();
    }
    m_HeaderRequested = true;
}

void AugmentTabMenu::OnUpdate(float dt)
{
    // The open featured event ended: the page offers the next one.
    if (m_EventRefill)
    {
        // Cleared before the refresh, since RefreshEventPage runs UpdateEventTimer, which may ask
        // for another refill; clearing it afterwards would lose that request. On another main tab
        // the request is dropped, as opening the event page refreshes it anyway.
        m_EventRefill = false;
        if (m_MainTab == 1)
            RefreshEventPage();
    }
    // Asked every frame, because the floor's phase, the menu manager and the tutorial runner can
    // change without an event reaching this screen.
    RefreshStartButtons();
    if (m_HeaderRequested)
    {
        m_HeaderRequested = false;
        RefreshHeader();
    }
    // Waiting, the page asks every frame whether the server has answered and is set up again only
    // when its status moves; filled, the countdown changes once a second at most.
    if (m_MainTab == 1 && m_EventWaitKey)
    {
        const char* status = EventWaitStatusKey();
        // Compared as text, not as pointers. A null status means the wait is over, which also
        // leads to the full refresh.
        if (!status || std::string_view(status) != m_EventWaitKey)
            RefreshEventPage();
    }
    else if (m_MainTab == 1 && (m_EventTimerWait -= dt) <= 0)
    {
        // The countdown is redone about once a second. The wait runs down only while the event
        // page is shown and filled, as the subtraction sits behind that test.
        m_EventTimerWait = 1;
        UpdateEventTimer();
    }
}

void AugmentTabMenu::UpdateTabAvailability()
{
    const bool mode = ShopModeActive();
    const bool run = ShopRunActive();
    const auto mains = MainTabs();
    for (size_t t = 0; t < mains.size(); ++t)
    {
        if (!mains[t])
            continue;
        // The mode tab is open while no run is active, the other two while the mode is not active.
        // With both active no tab takes taps and the code below ends with no page.
        const bool on = t == 2 ? !run : !mode;
        mains[t]->set_interactable(on);
        if (auto* image = dynamic_cast<OrvanEngine::UI::Image*>(mains[t]->get_targetGraphic().Get()))
            image->set_material(on ? nullptr : Ui::ServiceRegistry::get_DisabledMaterial());
    }
    // When the shown tab is now held, the first open one from the left takes its place. If tab 2
    // is shown and a run becomes active, tab 2 closes and tab 0 is selected, provided the mode is
    // not active. Without an open tab, first stays -1 and SelectMainTab hides the pages.
    if (m_MainTab >= 0 && mains[static_cast<size_t>(m_MainTab)] && !mains[static_cast<size_t>(m_MainTab)]->get_interactable())
    {
        int32_t first = -1;
        for (int32_t t = 0; t < ShopRules::kMainTabs && first < 0; ++t)
            if (mains[static_cast<size_t>(t)] && mains[static_cast<size_t>(t)]->get_interactable())
                first = t;
        SelectMainTab(first);
    }
}

void AugmentTabMenu::OnMainTabClicked(int32_t tab)
{
    MenuManager* manager = ShopManager();
    // A tap on the tab already shown does nothing, unlike a direct SelectMainTab call, which would
    // refill its page.
    if ((manager && manager->get_IsBusy()) || tab == m_MainTab)
        return;
    SelectMainTab(tab);
}

void AugmentTabMenu::OnSubTabClicked(int32_t tab)
{
    MenuManager* manager = ShopManager();
    if ((manager && manager->get_IsBusy()) || tab == m_SubTab)
        return;
    SelectSubTab(tab);
}

// Changes the main tab and refreshes its page. -1 is a valid request for no page; another number
// out of range ends the same way but logs a warning.
void AugmentTabMenu::SelectMainTab(int32_t tab)
{
    const auto mains = MainTabs();
    // No interactable tab: nothing is selected and every page is hidden.
    if (tab < 0 || tab >= ShopRules::kMainTabs)
    {
        if (tab != -1)
            LogWarning("Shop: there is no main tab " + std::to_string(tab) + "; no page is shown");
        m_MainTab = -1;
        s_EventPage = OrvanEngine::WeakRef<AugmentTabMenu>();
        for (const auto& page : MainPages())
            if (page)
                page->SetActive(false);
        Log("Shop: window 34 shows no page");
        return;
    }
    // The sprites are swapped on a real change only, whereas the refresh below runs for the same
    // tab too. OpenRoutine relies on that to refill a remembered page.
    if (tab != m_MainTab)
    {
        if (m_MainTab >= 0)
            if (auto* image = mains[static_cast<size_t>(m_MainTab)] ? dynamic_cast<OrvanEngine::UI::Image*>(mains[static_cast<size_t>(m_MainTab)]->get_targetGraphic().Get()) : nullptr)
                image->set_sprite(ShopSprite("tab_unselected"));
        m_MainTab = tab;
        if (auto* image = mains[static_cast<size_t>(tab)] ? dynamic_cast<OrvanEngine::UI::Image*>(mains[static_cast<size_t>(tab)]->get_targetGraphic().Get()) : nullptr)
            image->set_sprite(ShopSprite("tab_selected"));
    }
    RefreshMainTab();
}

void AugmentTabMenu::RefreshMainTab()
{
    const auto pages = MainPages();
    for (size_t t = 0; t < pages.size(); ++t)
        if (pages[t])
            pages[t]->SetActive(static_cast<int32_t>(t) == m_MainTab);
    Log("Shop: window 34 shows main tab " + std::to_string(m_MainTab));
    // Held weakly, and only while main tab 1 is selected, so the reference does not keep a closed
    // screen alive.
    s_EventPage = m_MainTab == 1 ? OrvanEngine::WeakRef<AugmentTabMenu>(OrvanEngine::RefTo(this)) : OrvanEngine::WeakRef<AugmentTabMenu>();
    if (m_MainTab == 2)
    {
        if (ModeToggle)
            ModeToggle->Refresh();
    }
    else if (m_MainTab == 1)
        RefreshEventPage();
    else if (m_MainTab == 0)
        RefreshOverviewPage();
    // Comes last: the header reads m_EventTab, m_EventWaitKey and m_SubTab, which the page refresh
    // above may have changed.
    RefreshHeader();
}

void AugmentTabMenu::SetCounter(const OrvanEngine::Ref<OrvanEngine::UI::Text>& cell, double count)
{
    if (!cell)
        return;
    // A count of 0 or less shows the empty mark, faint; 3 shows the count prefix and 3 at full
    // strength. The alpha is written both ways because the same label can change back.
    const bool some = count > 0;
    ShopSetText(cell, some ? kCountPrefix + MenuHelper::FormatNumber(count) : std::string(kEmptyCounter));
    OrvanEngine::Color c = cell->get_color();
    c.a = some ? 1.0f : kEmptyCounterAlpha;
    cell->set_color(c);
}

void AugmentTabMenu::RefreshOverviewPage()
{
    Player* player = ShopPlayer();
    if (ActionResume)
        ActionResume->get_gameObject()->SetActive(ShopRunActive());
    SetCounter(Counter0, 0);
    SetCounter(Counter1, player ? static_cast<double>(player->rewards.size()) : 0);
    SetCounter(Counter2, 0);
    SetCounter(Counter3, 0);
    // With the shop switched off its sub tab is hidden, and a remembered or requested sub tab 2
    // becomes 0, so the page does not open on a list without a tab.
    const bool shop = ShopSettings::Current().shopEnabled;
    if (SubTab2)
        SubTab2->get_gameObject()->SetActive(shop);
    if (!shop)
    {
        if (m_SubTab == 2)
            m_SubTab = 0;
        if (m_Parameters.OverrideSubTabIndex == 2)
            m_Parameters.OverrideSubTabIndex = 0;
    }
    // A sub tab asked for at opening wins, then the one last shown, then the milestones. An asked
    // number out of range is logged and becomes 0.
    int32_t sub = m_Parameters.OverrideSubTabIndex ? *m_Parameters.OverrideSubTabIndex : m_SubTab >= 0 ? m_SubTab : 0;
    if (sub < 0 || sub >= kSubTabs)
    {
        LogWarning("Shop: there is no sub tab " + std::to_string(sub) + "; the milestones show");
        sub = 0;
    }
    SelectSubTab(sub);
}

void AugmentTabMenu::SelectSubTab(int32_t tab)
{
    if (tab < 0 || tab >= kSubTabs)
        return;
    const auto subs = SubTabs();
    // As with the main tabs, sprites change only with the tab, but the refresh below runs
    // regardless. That is how returning to the overview refills its list.
    if (tab != m_SubTab)
    {
        if (m_SubTab >= 0 && subs[static_cast<size_t>(m_SubTab)])
            if (auto* image = dynamic_cast<OrvanEngine::UI::Image*>(subs[static_cast<size_t>(m_SubTab)]->get_targetGraphic().Get()))
                image->set_sprite(ShopSprite("tab_unselected"));
        m_SubTab = tab;
        if (subs[static_cast<size_t>(tab)])
            if (auto* image = dynamic_cast<OrvanEngine::UI::Image*>(subs[static_cast<size_t>(tab)]->get_targetGraphic().Get()))
                image->set_sprite(ShopSprite("tab_selected"));
    }
    RefreshSubTab();
}

// Clears the overview before one list is filled. The fill methods activate just the rows they
// write, so without this, rows of a longer earlier list would stay visible below a shorter one.
void AugmentTabMenu::HideOverviewLists()
{
    for (const auto& page : SubPages())
        if (page)
            page->get_gameObject()->SetActive(false);
    for (auto it = m_AugmentCells.rbegin(); it != m_AugmentCells.rend(); ++it)
        (*it)->get_gameObject()->SetActive(false);
    for (auto it = m_ShopCells.rbegin(); it != m_ShopCells.rend(); ++it)
        (*it)->get_gameObject()->SetActive(false);
    for (const auto& row : m_MilestoneRows)
        row->get_gameObject()->SetActive(false);
    if (ShopBalance)
        ShopBalance->SetActive(false);
    if (Bonuses)
        Bonuses->get_gameObject()->SetActive(false);
}

void AugmentTabMenu::RefreshSubTab()
{
    HideOverviewLists();
    if (m_SubTab < 0 || m_SubTab >= kSubTabs)
        return;
    if (const auto page = SubPages()[static_cast<size_t>(m_SubTab)])
        page->get_gameObject()->SetActive(true);
    ShopSetText(Caption, TextUtils::ToUpper(LocalizedText::Get(kShopSubCaptionKeys[m_SubTab])));
    if (m_SubTab == 0)
        FillMilestones();
    else if (m_SubTab == 1)
    {
        if (Bonuses)
            Bonuses->get_gameObject()->SetActive(true);
        FillAugments();
    }
    else
        FillShop();
    // Needed after FillShop in particular: it binds its cells greyed out, and RefreshHeader goes
    // on to RefreshAffordability, which turns on those the player can buy.
    RefreshHeader();
}

void AugmentTabMenu::FillMilestones()
{
    Player& player = Deref(ShopPlayer());
    const int32_t current = player.GetFloorNumber(true);
    const int32_t capped = PlayerRules::GetCappedLevel(player);
    FloorMilestones& milestones = Milestones();
    // The walk is given the pool's size as its limit, as the loop below takes the view for row j
    // from the pool without a further check.
    const std::vector<MilestoneRow> rows = WalkMilestoneRows(milestones, current, m_MilestoneRows.size());
    std::string line = "Shop: milestones from floor " + std::to_string(current) + ":";
    for (size_t j = 0; j < rows.size(); ++j)
    {
        const MilestoneRowView& row = *m_MilestoneRows[j];
        const MilestoneRow& r = rows[j];
        ShopSetText(row.FloorText, std::to_string(r.Floor));
        const std::vector<MilestoneIcon> icons = milestones.IconsAt(r.QueryFloor, r.Floor);
        const OrvanEngine::Ref<OrvanEngine::UI::Image> images[] = {row.Icon0, row.Icon1, row.Icon2};
        const OrvanEngine::Ref<OrvanEngine::UI::Text> texts[] = {row.IconText0, row.IconText1, row.IconText2};
        // A row has three icon slots. Missing icons switch their slot off and empty its text, as
        // the row may still hold those of an earlier fill; icons past the third are not shown.
        for (size_t k = 0; k < 3; ++k)
        {
            const bool on = k < icons.size();
            if (images[k])
            {
                images[k]->get_gameObject()->SetActive(on);
                if (on)
                {
                    // The sprite's name is made from the key: key 7 asks for milestone_7. When the
                    // sheet lacks it, the slot stays on without a sprite and the warning names the
                    // key.
                    const OrvanEngine::Ref<OrvanEngine::Sprite> sprite = ShopSprite("milestone_" + std::to_string(icons[k].IconKey));
                    if (!sprite)
                        LogWarning("Shop: milestone icon key " + std::to_string(icons[k].IconKey) + " has no sprite");
                    images[k]->set_sprite(sprite);
                }
            }
            if (texts[k])
                ShopSetText(texts[k], on ? icons[k].Text : std::string());
        }
        if (row.Background)
            row.Background->set_color(j % 2 == 0 ? kShopEvenRow : kShopOddRow);
        const bool coming = r.Floor > current;
        if (row.Group)
            row.Group->set_alpha(coming ? kComingAlpha : 1.0f);
        if (row.Marker)
        {
            // The marker shows on reached floors, and on coming ones up to the player's capped
            // level. With the player on floor 10 and a capped level of 15, floor 10 has a plain
            // marker, floor 15 one in the disabled material and floor 20 none.
            row.Marker->set_enabled(!coming || capped >= r.Floor);
            row.Marker->set_material(coming ? Ui::ServiceRegistry::get_DisabledMaterial() : nullptr);
        }
        row.get_gameObject()->SetActive(true);
        line += " " + std::to_string(r.Floor) + (coming ? "" : "*");
    }
    if (rows.size() < m_MilestoneRows.size())
        line += " (" + std::to_string(m_MilestoneRows.size() - rows.size()) + " rows hidden)";
    Log(line);
}

void AugmentTabMenu::FillAugments()
{
    const Player* player = ShopPlayer();
    const Products* products = Products::Current();
    if (!player || !products)
        return;
    const std::vector<ShopRules::AugEntry> entries = ShopRules::CollectAugEntries(products->get_BonusKinds(), player->purchases.get_KindTotals());
    std::string line = "Shop: augments:";
    // Stops at whichever is shorter: the pool was sized by the bonus kinds known in OnAwake, and
    // the products may have changed since.
    for (size_t j = 0; j < entries.size() && j < m_AugmentCells.size(); ++j)
    {
        const AugmentCellView& cell = *m_AugmentCells[j];
        const ShopRules::AugEntry& e = entries[j];
        const std::string name = TextUtils::ToLower(LocalizedText::Get(BonusDisplays::Get(e.EffectKind).nameKey));
        const std::string value = ShopRules::EffectValueText(e.EffectKind, e.Sum);
        ShopSetText(cell.NameText, name);
        ShopSetText(cell.ValueText, value);
        ShopSetText(cell.CountText, kCountPrefix + std::to_string(e.Count));
        // The sprite's name is built from the effect kind, so kind 3 asks the shop's sheet for
        // effect_3.
        if (cell.Icon)
            cell.Icon->set_sprite(ShopSprite("effect_" + std::to_string(e.EffectKind)));
        if (cell.Background)
            cell.Background->set_color(j % 2 == 0 ? kShopEvenRow : kShopOddRow);
        cell.get_gameObject()->SetActive(true);
        line += " " + name + " " + value;
    }
    Log(entries.empty() ? line + " none" : line);
}

void AugmentTabMenu::FillShop()
{
    Player* player = ShopPlayer();
    const Products* products = Products::Current();
    if (!player || !products)
        return;
    if (ShopBalance)
        ShopBalance->SetActive(true);
    ShopSetText(ShopBalanceLabel, MenuHelper::FormatNumber(player->GetCurrency(ProductOps::kPriceKind)));
    // Products the player already owns are filtered out here, which is why a purchase has to
    // refill this list and not just reprice it.
    const std::vector<ProductEntryRef> shown =
        ShopRules::ShopProducts(products->get_All(), [player](const std::string& id) { return player->purchases.IsOwned(id); });
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    const OrvanEngine::Ref<AugmentTabMenu> self = OrvanEngine::RefTo(this);
    std::string line = "Shop: augment shop:";
    // Products past the number of pooled cells are not shown; the list moves up as owned ones drop
    // out.
    for (size_t j = 0; j < shown.size() && j < m_ShopCells.size(); ++j)
    {
        const ProductEntry& product = *shown[j];
        auto data = OrvanEngine::New<ShopCellData>();
        auto payload = OrvanEngine::New<ShopProductPayload>();
        // The entry travels with the cell: RefreshAffordability and OnShopCellClicked read it back
        // from the payload, and the purchase dialog is handed the same object.
        payload->Entry = shown[j];
        data->Payload = payload;
        if (product.bonus)
        {
            data->Icon = SpriteRef{kSheet, "effect_" + std::to_string(product.bonus->id)};
            // PriceText carries the effect's value and name here, not the price, which goes into
            // AmountText below. A product without a bonus gets neither this text nor an icon.
            data->PriceText = ShopRules::EffectValueText(product.bonus->id, product.bonus->value) + ShopRules::kSeparator + TextUtils::ToUpper(ShopEffectName(product));
        }
        // Bound as not for sale at first. Whether the player can buy it is decided in one place,
        // RefreshAffordability, which RefreshSubTab reaches through RefreshHeader after this fill.
        data->Interactable = false;
        data->Greyed = true;
        data->AmountText = MenuHelper::FormatNumber(balance.GetScaledPrice(product.id));
        data->CurrencyIcon = SpriteRef{kSheet, "currency_4"};
        m_ShopCells[j]->Bind(data, [self](ShopCell* cell) { self->OnShopCellClicked(cell); });
        m_ShopCells[j]->get_gameObject()->SetActive(true);
        line += " " + product.id + " " + data->AmountText;
    }
    Log(shown.empty() ? line + " everything owned" : line);
}

void AugmentTabMenu::RefreshAffordability()
{
    const Player* player = ShopPlayer();
    const bool run = ShopRunActive();
    std::string line = "Shop: affordable:";
    for (const OrvanEngine::Ref<ShopCell>& cell : m_ShopCells)
    {
        // Hidden cells are passed over because they may still hold data from an earlier, longer
        // list.
        if (!cell->get_gameObject()->get_activeSelf() || !cell->get_Data())
            continue;
        const OrvanEngine::Ref<ShopCellData> data = cell->get_Data();
        auto* payload = dynamic_cast<ShopProductPayload*>(data->Payload.Get());
        if (!payload || !payload->Entry)
            ThrowInvalidCast("Specified cast is not valid.");
        // During an active run nothing in the shop is offered as affordable, whatever the balance.
        const bool affordable = !run && player && player->purchases.CanAfford(payload->Entry->id);
        cell->SetPrice(data->PriceText, data->AmountText, data->CurrencyIcon, affordable, !affordable);
        line += " " + payload->Entry->id + (affordable ? " yes" : " no");
    }
    Log(line);
}

// Brings the parts around the lists up to date. The event tab's mark is refreshed for each main
// tab, the event parts only on tab 1 and the rest only on tab 0. It runs after page refreshes and,
// through m_HeaderRequested, after currency changes.
void AugmentTabMenu::RefreshHeader()
{
    RefreshEventHighlight();
    if (m_MainTab == 1)
        RefreshEventHeader();
    // While the page waits for the server the claim has to stay hidden, so it is refreshed only on
    // the filled exchange tab.
    if (m_MainTab == 1 && m_EventTab == EventPageRules::kExchangeTab && !m_EventWaitKey)
        RefreshEventClaim();
    if (m_MainTab != 0)
        return;
    if (Player* player = ShopPlayer())
    {
        const int32_t unlock = ShopSettings::Current().restartUnlockFloor;
        // The floor index counts from 0, the unlock floor from 1. With an unlock floor of 10,
        // index 8 is floor 9 and locked, index 9 is floor 10 and open.
        const bool locked = player->GetFloorIndex(!ShopRunActive()) + 1 < unlock;
        if (HeaderAction)
        {
            HeaderAction->SetInteractable(!locked, locked ? Ui::ServiceRegistry::get_DisabledMaterial() : nullptr);
            HeaderAction->SetLabel(locked ? TextUtils::ToUpper(LocalizedText::Get("shop.header.locked", TextContext().Set("floor", unlock)))
                                          : TextUtils::ToUpper(LocalizedText::Get("shop.header.restart")));
        }
        // Marking the offers as seen has to come before RefreshShopHighlight below; the other way
        // round the tab would still be drawn with its attention look while its list is open.
        if (m_SubTab == 2)
        {
            // The shop shown: what it offers that is affordable now counts as seen.
            if (player->badges)
                player->badges->MarkAffordableSeen();
            ShopSetText(ShopBalanceLabel, MenuHelper::FormatNumber(player->GetCurrency(ProductOps::kPriceKind)));
            RefreshAffordability();
        }
    }
    RefreshShopHighlight();
}

bool AugmentTabMenu::HasUnseenShopOffers()
{
    Player* player = ShopPlayer();
    if (!ShopSettings::Current().shopEnabled || !player || !player->badges)
        return false;
    // The badge is brought up to date before its flag is read. The flag works in reverse: false
    // means there is an offer not seen yet.
    player->badges->UpdateShopBadge();
    return !player->badges->shopFlag;
}

// The event tab is not marked while its page is open, even if there is news, as the player is
// looking at it.
bool AugmentTabMenu::HasEventNews() const { return m_MainTab != 1 && EventBadgeState::HasNews(); }

void AugmentTabMenu::RefreshShopHighlight()
{
    const bool marked = HasUnseenShopOffers();
    SetTabLook(SubTab2, marked, m_SubTab == 2);
    // This runs with each header refresh, so the log speaks only when the mark changes;
    // m_ShopMarked keeps the last state for that.
    if (marked != m_ShopMarked)
        Log(marked ? "Shop: the shop tab is marked: an affordable augment not seen yet" : "Shop: the shop tab's mark is cleared");
    m_ShopMarked = marked;
}

void AugmentTabMenu::RefreshEventHighlight()
{
    const bool marked = HasEventNews();
    SetTabLook(MainTab1, marked, m_MainTab == 1);
    if (marked != m_EventMarked)
        Log(marked ? "Shop: the event tab is marked: an event not looked at yet" : "Shop: the event tab's mark is cleared");
    m_EventMarked = marked;
}

void AugmentTabMenu::OnShopCellClicked(ShopCell* cell)
{
    MenuManager* manager = ShopManager();
    if (!cell || !manager || manager->get_IsBusy() || !cell->get_Data())
        return;
    auto* payload = dynamic_cast<ShopProductPayload*>(cell->get_Data()->Payload.Get());
    Player* player = ShopPlayer();
    if (!payload || !payload->Entry || !player)
        return;
    // Asked again at the tap: the balance may have changed since the cell was drawn.
    if (!player->purchases.CanAfford(payload->Entry->id))
    {
        Log("Shop: " + payload->Entry->id + " is not affordable; the tap does nothing");
        return;
    }
    auto parameters = OrvanEngine::New<ContentPopupMenu::InputParameters>();
    parameters->MenuContentParams = OrvanEngine::RefTo(payload);
    Log("Shop: " + payload->Entry->id + " tapped; the purchase dialog opens");
    manager->OpenMenu(kPurchaseWindow, kPurchaseContent, parameters);
}

void AugmentTabMenu::OnBackdropTapped()
{
    MenuManager* manager = ShopManager();
    // The top menu has to be this one. With a dialog open above, a tap on the backdrop must not
    // close the shop beneath it.
    if (s_Moving || !manager || manager->get_IsBusy() || manager->GetTopMenuId() != kMenuId)
        return;
    Log("Shop: a tap outside the screen's elements closes it");
    manager->CloseMenu(true);
}

void AugmentTabMenu::OnRestartOptionsClicked()
{
    MenuManager* manager = ShopManager();
    if (!manager || manager->get_IsBusy())
        return;
    Log("Shop: the restart options open");
    manager->OpenMenu(kRestartWindow, kRestartContent);
}

void AugmentTabMenu::OnBonusesClicked()
{
    MenuManager* manager = ShopManager();
    if (!manager || manager->get_IsBusy())
        return;
    Log("Shop: the bonus totals open");
    manager->OpenMenu(kBonusWindow, kBonusContent);
}

void AugmentTabMenu::OnInfoClicked()
{
    MenuManager* manager = ShopManager();
    if (!manager || manager->get_IsBusy())
        return;
    Log("Shop: the info page opens");
    manager->OpenMenu(kInfoWindow, kInfoContent, nullptr, false, true);
}

// Made afresh from the current settings on each call, so an offer shows the prices in force when
// it opens. Its value kind 4 is the one OnQuickStartClicked reads from the active character.
OrvanEngine::Ref<CharacterValuePack> AugmentTabMenu::MakeQuickStartPack()
{
    const QuickStartPack& values = ShopSettings::Current().quickStart;
    auto pack = OrvanEngine::New<CharacterValuePack>();
    pack->CurrencyKind = 2;
    pack->ValueKind = 4;
    pack->PriceOne = values.priceOne;
    pack->PriceAll = values.priceAll;
    pack->Units = values.units;
    return pack;
}

void AugmentTabMenu::OnQuickStartClicked()
{
    MenuManager* manager = ShopManager();
    if (!manager || manager->get_IsBusy())
        return;
    // The run a unit would start has no routine in the tutorial runner yet: the unit is kept and the pack offered.
    Player* player = ShopPlayer();
    // The index is checked against the list before the active character is asked for. Out of range
    // there is no hero and the log reports 0.
    const Character* hero = player && player->activeCharacterIndex >= 0 && static_cast<size_t>(player->activeCharacterIndex) < player->characters.size()
                                ? player->get_ActiveCharacter()
                                : nullptr;
    Log("Shop: quick start: " + std::to_string(hero ? CharacterOps::GetValue(*hero, 4) : 0) + " of character value kind 4 held, no run started");
    OpenQuickStartOffer();
}

void AugmentTabMenu::OnEventOffersClicked()
{
    MenuManager* manager = ShopManager();
    const Player* player = ShopPlayer();
    if (!manager || manager->get_IsBusy() || !player)
        return;
    const EventCatalogEntry* entry = EventCatalog::Current().CurrentEntry(*player);
    if (!entry)
        return;
    auto payload = OrvanEngine::New<EventEntryPayload>();
    // The dialog gets the event's key instead of a pointer into the catalogue, so it holds nothing
    // that depends on the catalogue's entries staying in place.
    payload->Key = entry->key;
    auto parameters = OrvanEngine::New<ContentPopupMenu::InputParameters>();
    parameters->MenuContentParams = payload;
    manager->OpenMenu(kPurchaseWindow, kPurchaseContent, parameters, false, true);
}

void AugmentTabMenu::OpenQuickStartOffer()
{
    MenuManager* manager = ShopManager();
    // Tests for the manager but not for a busy one: OnQuickStartClicked has done that before
    // calling.
    if (!manager)
        return;
    auto parameters = OrvanEngine::New<ContentPopupMenu::InputParameters>();
    parameters->MenuContentParams = MakeQuickStartPack();
    manager->OpenMenu(kPurchaseWindow, kPurchaseContent, parameters, false, true);
}

void AugmentTabMenu::HideEventClaim()
{
    m_Claim.Hide();
    // -2 is neither a count of claims nor the -1 that RefreshEventClaim uses for none left, so the
    // next showing differs from it and is logged again.
    m_ClaimsShown = -2;
}

void AugmentTabMenu::RefreshEventClaim()
{
    Player* player = ShopPlayer();
    // A claim needs both an event from the catalogue and an active run, because the number of
    // claims made is kept on the run.
    const ModeRunRecord* run = player && EventCatalog::Current().CurrentEntry(*player) ? player->modeState.get_ActiveRun() : nullptr;
    if (!run)
        return;
    const ExchangeClaim& claim = ShopSettings::Current().exchange;
    const int32_t left = EventPageRules::ClaimsLeft(claim.claims, run->exchangeClaims);
    if (!m_Claim.Show(player->GetCurrency(kExchangeGems), left, claim.value))
        return;
    // 2 claims left gives 2, none gives -1. The value only decides whether the line below is
    // logged; m_Claim.Show has already drawn the widgets.
    const int32_t shown = left >= 1 ? left : -1;
    if (shown != m_ClaimsShown)
        Log(left >= 1 ? "Shop: the exchange's claim pays " + MenuHelper::FormatNumber(claim.value) + " gems, " + std::to_string(left) + " of " +
                            std::to_string(claim.claims) + " claims left"
                      : std::string("Shop: the exchange's claims are used up"));
    m_ClaimsShown = shown;
}

void AugmentTabMenu::OnClaimClicked()
{
    MenuManager* manager = ShopManager();
    Player* player = ShopPlayer();
    if (!manager || manager->get_IsBusy() || !player || m_EventTab != EventPageRules::kExchangeTab)
        return;
    ModeRunRecord* run = EventCatalog::Current().CurrentEntry(*player) ? player->modeState.get_ActiveRun() : nullptr;
    const ExchangeClaim& claim = ShopSettings::Current().exchange;
    const int32_t left = run ? EventPageRules::ClaimsLeft(claim.claims, run->exchangeClaims) : 0;
    // This test comes before the count is changed: a tap without a run or with no claim left
    // changes nothing.
    if (left < 1)
        return;
    // Counted before it is paid and saved with the payment: a claim is never paid twice.
    run->exchangeClaims = claim.claims - left + 1;
    // The used count above is rebuilt from what is left, not simply raised by one: 3 claims with 2
    // left gives 3 - 2 + 1 = 2 used. The log reports what Add returned, which need not be the
    // configured value.
    const double paid = CurrencyOps::Add(player, kExchangeGems, 0, "exchange claim", CurrencyContext{}, claim.value);
    // Saved after both the count and the currency have changed, so one save holds the two
    // together.
    SaveOps::Save(player);
    Log("Shop: the exchange claim paid " + MenuHelper::FormatNumber(paid) + " gems; " + std::to_string(left - 1) + " claims left");
    RefreshEventClaim();
}

bool AugmentTabMenu::EntryRefused()
{
    MenuManager* manager = ShopManager();
    const TutorialRunner* runner = TutorialRunner::Current();
    // A missing tutorial runner refuses too. The start methods pass this test before they
    // dereference the runner.
    return !manager || manager->get_IsBusy() || !runner || runner->get_IsRunning();
}

void AugmentTabMenu::RefreshStartButtons()
{
    // Asked every frame: nothing is looked up unless the event page shows one of the buttons.
    if (m_MainTab != 1 || !m_StartButtonsShown)
        return;
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    MenuManager* manager = ShopManager();
    const TutorialRunner* runner = TutorialRunner::Current();
    // Without a floor the definition counts as absent and the phase as 0; a missing manager counts
    // as busy.
    const bool allowed = EventPageRules::StartAllowed(floor && floor->definition, floor ? floor->phase : 0, !manager || manager->get_IsBusy(),
                                                      runner && runner->get_IsRunning());
    // RefreshEventPage empties m_StartAllowed. An empty value equals neither true nor false, so
    // the first check after a page refresh always writes the buttons; later ones do so only on a
    // change.
    if (m_StartAllowed == allowed)
        return;
    m_StartAllowed = allowed;
    for (const auto& button : {ActionStart, ActionContinue})
        if (button)
            button->SetInteractable(allowed, allowed ? nullptr : Ui::ServiceRegistry::get_DisabledMaterial());
    Log(allowed ? "Shop: the event page's start buttons take taps" : "Shop: the event page's start buttons are held");
}

void AugmentTabMenu::OnStartClicked()
{
    Player* player = ShopPlayer();
    if (EntryRefused() || !player || player->modeState.get_IsRunActive())
        return;
    // An event already started belongs to OnContinueClicked. The two handlers test opposite
    // answers to IsStarted, so one tap cannot both start and continue it.
    const EventCatalogEntry* current = EventCatalog::Current().CurrentEntry(*player);
    if (current && EventCatalog::IsStarted(*player, *current))
        return;
    // An open event is under way without the player: only an upcoming one is started.
    const EventCatalogEntry* featured = EventCatalog::Current().Featured(*player, EventCatalog::Now());
    if (featured && featured->kind == EventCatalogRules::kUpcoming)
        StartEntryRoutine(*featured);
}

void AugmentTabMenu::OnContinueClicked()
{
    Player* player = ShopPlayer();
    if (EntryRefused() || !player || player->modeState.get_IsRunActive())
        return;
    // Continues the player's current event only once it has been started and while no run is
    // active; an active run is returned to through OnResumeClicked.
    const EventCatalogEntry* current = EventCatalog::Current().CurrentEntry(*player);
    if (current && EventCatalog::IsStarted(*player, *current))
        StartEntryRoutine(*current);
}

void AugmentTabMenu::OnResumeClicked()
{
    if (!EntryRefused() && ShopRunActive())
        StartRunRoutine();
}

void AugmentTabMenu::StartEntryRoutine(const EventCatalogEntry& entry)
{
    Player* player = ShopPlayer();
    if (EntryRefused() || !player)
        return;
    // A run is added only if the player has none under this key, so continuing an event enters the
    // existing one. If the run cannot be added, nothing is announced or started.
    if (!player->modeState.HasEntry(entry.key))
    {
        if (!ModeOps::AddRun(player, EventCatalog::Definition(entry)))
            return;
        Log("Shop: a run of the event " + entry.key + " is added");
    }
    Log("Shop: the event " + entry.key + " is entered");
    // The player chose this event's mode: the online operations report it.
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->RaiseModeSelected(player, entry.key);
    Deref(TutorialRunner::Current()).StartEntry(entry.key, TextUtils::ToUpper(LocalizedText::Get("shop.event.start.title")));
}

void AugmentTabMenu::StartRunRoutine()
{
    if (EntryRefused())
        return;
    Log("Shop: the active run is gone back to");
    // No key is passed, in contrast to StartEntryRoutine: this goes back to the run already active
    // and adds none.
    Deref(TutorialRunner::Current()).StartEntry(std::nullopt, TextUtils::ToUpper(LocalizedText::Get("shop.event.run.title")));
}

OrvanEngine::Ref<OrvanEngine::Component> AugmentTabMenu::GetTutorialElement(int32_t id) const
{
    // Ids 4 to 7 are also the kinds GetButton accepts, so renumbering them here changes that
    // method too. Results can be null, for a control that is not assigned, an empty shop pool or
    // an unknown id.
    switch (id)
    {
    case 1: return MainTab0;
    case 2: return MainTab1;
    case 3: return MainTab2;
    case 4: return HeaderAction ? HeaderAction->FirstButton : nullptr;
    case 5: return ActionStart ? ActionStart->FirstButton : nullptr;
    case 6: return SubTab2;
    case 7: return m_ShopCells.empty() ? nullptr : OrvanEngine::Ref<OrvanEngine::Component>(m_ShopCells.front()->Button);
    default: return nullptr;
    }
}

OrvanEngine::Ref<OrvanEngine::UI::Button> AugmentTabMenu::GetButton(int32_t kind) const
{
    // Uses the numbering of GetTutorialElement but takes only 4 to 7; the main tabs, 1 to 3, are
    // turned down here although they are buttons as well.
    if (kind < 4 || kind > 7)
        return nullptr;
    return GetTutorialElement(kind).As<OrvanEngine::UI::Button>();
}
namespace
{
int32_t EventRunAugments(const ModeRunRecord& run)
{
    // Summed in 64 bits and cut to the 32-bit range at the end: two entries of 2,000,000,000 add
    // up to 4,000,000,000 and are returned as 2,147,483,647. Negative counts add 0, so they cannot
    // take away from the others.
    int64_t total = 0;
    for (const AugmentTable* table : {&run.augments.OwnFirstKind, &run.augments.OwnSecondKind})
        for (const auto& [key, entry] : *table)
            if (entry)
                total += std::max<int64_t>(entry->Count, 0);
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// A statistic: its caption and count, faint while the count is 0.
void SetEventStat(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const char* key, double value, bool shown)
{
    if (!text)
        return;
    // The caption and count are written even when the statistic is hidden, so it is already up to
    // date when it shows again.
    text->get_gameObject()->SetActive(shown);
    ShopSetText(text, TextUtils::ToUpper(LocalizedText::Get(key)) + " " + AugmentTabMenu::kCountPrefix + MenuHelper::FormatNumber(value));
    OrvanEngine::Color c = text->get_color();
    c.a = value > 0 ? 1.0f : AugmentTabMenu::kEmptyCounterAlpha;
    text->set_color(c);
}

// The active run's server competition, which the shop's catalogue does not list.
std::optional<ContentInfo> RunCompetition(const Player* player)
{
    const ModeRunRecord* run = player ? player->modeState.get_ActiveRun() : nullptr;
    const std::shared_ptr<App::CompetitionCatalog>& competitions = App::CompetitionCatalog::Current();
    // Empty without an active run, without a competition catalogue, or when the catalogue has
    // nothing under the run's id.
    if (!run || !competitions)
        return std::nullopt;
    if (const ModeContentEntry* competition = competitions->Find(run->id))
        return App::CompetitionCatalog::Definition(*competition);
    return std::nullopt;
}

// The two-state look for event tabs that are never marked. EventTab2 can be marked and goes
// through SetTabLook in RefreshEventClaimTab.
void SetTabSprite(const OrvanEngine::Ref<OrvanEngine::UI::Button>& button, bool selected)
{
    if (auto* image = button ? dynamic_cast<OrvanEngine::UI::Image*>(button->get_targetGraphic().Get()) : nullptr)
        image->set_sprite(ShopSprite(selected ? "tab_selected" : "tab_unselected"));
}
} // namespace

const char* AugmentTabMenu::EventWaitStatusKey()
{
    const std::shared_ptr<App::CompetitionCatalog>& catalogue = App::CompetitionCatalog::Current();
    const OrvanEngine::Ref<App::BackendSession>& session = App::Registry::Session();
    // Null means there is nothing to wait for. A missing catalogue counts as initialised and does
    // not hold the page up, while a missing session counts as not synced.
    return EventPageRules::WaitStatusKey(!App::BackendSettings::get_UseServerTime(), !catalogue || catalogue->Initialised,
                                         session != nullptr && session->IsSynced());
}

void AugmentTabMenu::ShowEventWait(const char* statusKey)
{
    // Nothing of an event shows until the server has answered; the page never stops waiting.
    HideEventParts();
    // The status text is not among the parts HideEventParts hides, so it can be shown here after
    // that call.
    if (EventStatus)
    {
        EventStatus->get_gameObject()->SetActive(true);
        ShopSetText(EventStatus, TextUtils::ToUpper(LocalizedText::Get(statusKey)));
    }
    if (!m_EventWaitKey || std::string_view(statusKey) != m_EventWaitKey)
        Log(std::string("Shop: the event page waits for the server: ") + EventPageRules::WaitStatusName(statusKey));
    // The pointer is kept, not a copy of the text, so a status key has to live as long as the page
    // waits. Being set, it also tells OnUpdate and RefreshHeader that the page is not filled.
    m_EventWaitKey = statusKey;
}

void AugmentTabMenu::HideEventParts()
{
    for (const auto& text : {EventDescription, EventCountdown})
        if (text)
            text->get_gameObject()->SetActive(false);
    if (EventRunDetails)
        EventRunDetails->SetActive(false);
    for (const auto& button : {ActionStart, ActionContinue})
        if (button)
            button->get_gameObject()->SetActive(false);
    // Stops the per-frame check in RefreshStartButtons while both buttons are hidden.
    m_StartButtonsShown = false;
    for (const auto& image : {EventIcon, EventPicture})
        if (image)
            image->get_gameObject()->SetActive(false);
    if (EventOffers)
        EventOffers->get_gameObject()->SetActive(false);
    for (const auto& tab : EventTabs())
        if (tab)
            tab->get_gameObject()->SetActive(false);
    HideEventRowsFrom(0);
    HideRunRewardRowsFrom(0);
    HideEventClaim();
    HideSpareLists();
    // The title is emptied but stays active, so ShowEventLocked and RefreshEventPage only have to
    // write it.
    ShopSetText(EventTitle, std::string());
}

void AugmentTabMenu::ShowEventLocked()
{
    HideEventParts();
    // The locked page waits for no answer. With the key cleared, OnUpdate stops comparing the
    // server status.
    m_EventWaitKey = nullptr;
    if (EventStatus)
        EventStatus->get_gameObject()->SetActive(false);
    ShopSetText(EventTitle, TextUtils::ToUpper(LocalizedText::Get("shop.event.locked")));
    if (EventDescription)
    {
        EventDescription->get_gameObject()->SetActive(true);
        ShopSetText(EventDescription, LocalizedText::Get("shop.event.locked.text"));
    }
    Log("Shop: the event page is locked: the hunts are not open to the player yet");
}

void AugmentTabMenu::EndEventWait()
{
    if (EventStatus)
        EventStatus->get_gameObject()->SetActive(false);
    // HideEventParts switched the countdown off for the wait, and RefreshEventPage only writes its
    // text, so it has to be switched on again here.
    if (EventCountdown)
        EventCountdown->get_gameObject()->SetActive(true);
    if (m_EventWaitKey)
        Log("Shop: the event page's wait for the server is over");
    m_EventWaitKey = nullptr;
}

void AugmentTabMenu::OnBossHuntClicked()
{
    const Player* player = ShopPlayer();
    // Opens nothing unless the level display is visible, because the boss hunt menu is given that
    // object's transform.
    if (!player || !ModeLevel || !ModeLevel->get_activeInHierarchy())
        return;
    BossHuntMenu::OpenStage(ModeLevel->get_transform(), OrvanEngine::RefTo<OrvanEngine::Component>(this), player->modeState.points);
}

void AugmentTabMenu::RefreshEventPage()
{
    // Emptied before the early returns: on a locked or waiting page UpdateEventTimer must not find
    // the featured event of an earlier refresh.
    m_FeaturedKey.clear();
    const Player* locked = ShopPlayer();
    // Asked before the server wait, so a player the hunts are not open to sees the locked page and
    // not a wait that would end there.
    if (locked && EventPageRules::ShowsLocked(!App::BackendSettings::get_UseServerTime(), locked->modeState.get_IsAvailable()))
    {
        ShowEventLocked();
        return;
    }
    if (const char* status = EventWaitStatusKey())
    {
        ShowEventWait(status);
        return;
    }
    EndEventWait();
    // The event of the active run (else of the last run) when the catalogue has it.
    Player* player = ShopPlayer();
    // Without a run: the last run goes on while it is not over, else the featured event shows: an
    // upcoming one to start, an open one with the time it ends.
    const EventPageChoice choice = player ? EventCatalog::Current().Choose(*player, EventCatalog::Now()) : EventPageChoice();
    const EventCatalogEntry* current = choice.current;
    const ModeRunRecord* run = player ? player->modeState.get_ActiveRun() : nullptr;
    const bool running = choice.running;
    const bool started = choice.started;
    const EventCatalogEntry* featured = choice.featured;
    const bool open = featured && featured->kind == EventCatalogRules::kOpen;
    const EventCatalogEntry* entry = choice.Shown();
    m_FeaturedKey = featured ? featured->key : std::string();
    // Without a catalogue event the page still names the competition whose run it counts down.
    const std::optional<ContentInfo> competition = entry ? std::nullopt : RunCompetition(player);
    ShopSetText(EventTitle, TextUtils::ToUpper(LocalizedText::Get(entry        ? entry->name
                                                                  : competition ? competition->get_NameKey()
                                                                                : std::string("shop.event.none"))));
    const std::pair<OrvanEngine::Ref<OrvanEngine::UI::Image>, std::string> images[] = {{EventIcon, entry ? entry->icon : std::string()},
                                                                                       {EventPicture, entry ? entry->picture : std::string()}};
    for (const auto& [image, name] : images)
    {
        // An event that names no picture is normal and stays quiet; a name the sheet lacks is
        // logged. Either way the image is hidden below, so the picture of an earlier event does
        // not remain.
        const OrvanEngine::Ref<OrvanEngine::Sprite> sprite = name.empty() ? nullptr : ShopSprite(name);
        if (!sprite && !name.empty())
            LogWarning("Shop: the event " + entry->key + " names the sprite " + name + ", which the shop's sheet lacks; shown without");
        if (image)
        {
            if (sprite)
                image->set_sprite(sprite);
            // During a run the picture is written but left out: the run's details take its place.
            image->get_gameObject()->SetActive(sprite != nullptr && !(running && image == EventPicture));
        }
    }
    // Offers show when the player has a current event and no other is featured in its place.
    if (EventOffers)
        EventOffers->get_gameObject()->SetActive(current != nullptr && !featured);
    if (ActionStart)
        ActionStart->get_gameObject()->SetActive(featured != nullptr && !open);
    if (ActionContinue)
        ActionContinue->get_gameObject()->SetActive(started);
    // Repeats the conditions of the two SetActive calls above, and has to change with them, or the
    // per-frame check would skip a visible button.
    m_StartButtonsShown = (featured != nullptr && !open) || started;
    // Emptying it makes the next call write both buttons, whatever they looked like before.
    m_StartAllowed.reset();
    RefreshStartButtons();
    if (EventDescription)
    {
        EventDescription->get_gameObject()->SetActive(!running);
        ShopSetText(EventDescription, competition ? std::string()
                                      : !entry    ? LocalizedText::Get("shop.event.none.text")
                                             : entry->description.empty() ? std::string() : LocalizedText::Get(entry->description));
    }
    if (EventRunDetails)
        EventRunDetails->SetActive(running);
    // The page shown: its event is no longer news.
    if (entry)
        player->modeState.MarkSeen(entry->key);
    EventBadgeState::SetNews(false, "the event page is looked at");
    std::string line = "Shop: the event page shows " + (entry ? "the event " + entry->key : std::string("no event")) +
                       (open ? ", open until it ends" : featured ? ", to start" : started ? ", to continue" : "");
    // The run's details read run and entry without testing them, so this block depends on Choose
    // reporting a running event only when both exist.
    if (running)
    {
        // Counts below 0 come only from a tampered save; they show as 0.
        const int32_t points = std::max(run->points, 0);
        const EventPageRules::TierProgress tiers = EventPageRules::Tiers(entry->tiers, points);
        // A next tier of 0 means none is left to reach. The count is tested as well, since an
        // event without tiers has no next one either and must not read as complete.
        const bool all = tiers.count > 0 && tiers.next == 0;
        if (tiers.count == 0)
            ShopSetText(EventTiers, std::string());
        else if (all)
            ShopSetText(EventTiers, TextUtils::ToUpper(LocalizedText::Get("shop.event.tiers.all", TextContext().Set("count", tiers.count))));
        else
            ShopSetText(EventTiers, TextUtils::ToUpper(LocalizedText::Get("shop.event.tier", TextContext().Set("tier", tiers.next).Set("count", tiers.count))));
        if (EventProgressFill)
            EventProgressFill->set_fillAmount(tiers.progress);
        ShopSetText(EventProgressText, tiers.count == 0 ? std::string() : MenuHelper::FormatNumber(points) + " / " + MenuHelper::FormatNumber(tiers.threshold));
        // Once every tier is reached the statistics give way to the full bar.
        SetEventStat(EventStat0, "shop.event.stat.kills", std::max(run->killCount, 0), !all);
        SetEventStat(EventStat1, "shop.event.stat.units", std::max(run->purchasedUnits, 0), !all);
        const int32_t augments = EventRunAugments(*run);
        SetEventStat(EventStat2, "shop.event.stat.augments", augments, !all);
        line += ", a run at " + std::to_string(points) + " points, " +
                (tiers.count == 0 ? std::string("no tiers")
                 : all            ? "all " + std::to_string(tiers.count) + " tiers reached"
                                  : "tier " + std::to_string(tiers.next) + " of " + std::to_string(tiers.count) + " at " + std::to_string(tiers.threshold)) +
                (all ? std::string() : ", statistics " + std::to_string(std::max(run->killCount, 0)) + " " + std::to_string(std::max(run->purchasedUnits, 0)) + " " +
                                           std::to_string(augments));
    }
    Log(line);
    // The countdown is written on the next line, so the one-second wait starts over and OnUpdate
    // does not repeat it at once.
    m_EventTimerWait = 1;
    UpdateEventTimer();
    const auto tabs = EventTabs();
    // The run's tabs show during a run. The tabs on past events show without one, and only if the
    // player has completed something to list.
    for (const int32_t t : EventPageRules::kRunTabs)
        if (tabs[static_cast<size_t>(t)])
            tabs[static_cast<size_t>(t)]->get_gameObject()->SetActive(running);
    for (const int32_t t : EventPageRules::kPastTabs)
        if (tabs[static_cast<size_t>(t)])
            tabs[static_cast<size_t>(t)]->get_gameObject()->SetActive(!running && !player->modeState.completedIds.empty());
    const bool overridden = m_Parameters.OverrideEventTabIndex.has_value();
    const int32_t asked = m_Parameters.OverrideEventTabIndex.value_or(m_EventTab);
    // Used up here: the tab asked for at opening counts for one showing, and later refreshes keep
    // the tab the player has moved to.
    m_Parameters.OverrideEventTabIndex.reset();
    // A run's page shown the first time opens on its rewards; the run keeps that it was shown.
    ModeRunRecord* shown = running ? player->modeState.get_ActiveRun() : nullptr;
    const bool firstShowing = shown && shown->eventTabShown == -1;
    // Skipped when a tab was asked for at opening. The run then keeps its -1, and its next
    // ordinary showing still counts as the first.
    if (shown && !overridden && firstShowing)
        shown->eventTabShown = 0;
    SelectEventTab(EventPageRules::OpeningEventTab(asked, overridden, running, firstShowing));
}

void AugmentTabMenu::SelectEventTab(int32_t tab)
{
    m_EventTab = tab;
    // EventTab2 is left out on purpose of this list: it has a third look, which
    // RefreshEventClaimTab sets at the end.
    SetTabSprite(EventTab0, tab == EventPageRules::kRewardsTab);
    SetTabSprite(EventTab1, tab == EventPageRules::kRankingTab);
    SetTabSprite(EventTab3, tab == EventPageRules::kHistoryTab);
    SetTabSprite(EventTab4, tab == EventPageRules::kPastTabA);
    SetTabSprite(EventTab5, tab == EventPageRules::kPastTabB);
    // Order matters: the list is drawn with its new markers first, then RefreshEventClaimTab
    // clears the flags behind them. Swapped, new rewards would never appear as new.
    RefreshEventTab();
    RefreshEventClaimTab();
}

void AugmentTabMenu::RefreshEventClaimTab()
{
    Player* player = ShopPlayer();
    ModeRunRecord* run = player && EventCatalog::Current().CurrentEntry(*player) ? player->modeState.get_ActiveRun() : nullptr;
    if (run && m_EventTab == EventPageRules::kExchangeTab && run->augments.HasNew())
    {
        // Listed with their markers: from now on they are looked at.
        run->augments.ClearNewFlags();
        SaveOps::Save(player);
        Log("Shop: the run's new rewards are looked at");
    }
    // Worked out after the clearing above, so the open exchange tab is not marked, while on
    // another tab the run's new rewards still mark it.
    const bool marked = run && m_EventTab != EventPageRules::kExchangeTab && run->augments.HasNew();
    SetTabLook(EventTab2, marked, m_EventTab == EventPageRules::kExchangeTab);
    if (EventTab2Badge)
        EventTab2Badge->SetActive(marked);
    // White leaves the attention sprite untinted; the colour remembered in OnAwake comes back with
    // the normal look.
    if (auto* image = EventTab2 ? dynamic_cast<OrvanEngine::UI::Image*>(EventTab2->get_targetGraphic().Get()) : nullptr)
        image->set_color(marked ? UiStyle::White : m_ClaimTabColour);
    if (marked != m_ClaimMarked)
        Log(marked ? "Shop: the exchange tab is marked: new run rewards" : "Shop: the exchange tab's mark is cleared");
    m_ClaimMarked = marked;
}

void AugmentTabMenu::RefreshEventHeader()
{
    const Player* player = ShopPlayer();
    std::vector<std::pair<int32_t, int32_t>> rows;
    // The table is reduced to pairs of tier and threshold, the form ModeLevel takes to work out
    // the bar.
    for (const ModeTierRow& row : ModeTierRow::Table())
        rows.emplace_back(row.Tier, row.Threshold);
    const int32_t level = player ? player->modeState.tier : 0;
    const EventPageRules::ModeLevelLook look = player ? EventPageRules::ModeLevel(level, player->modeState.points, rows, player->modeState.pointsHidden) : EventPageRules::ModeLevelLook();
    if (ModeLevel)
        ModeLevel->SetActive(look.shown);
    std::string line = "Shop: the mode level header is hidden";
    if (look.shown)
    {
        const auto& icons = UiStyle::LevelIcons();
        const auto icon = icons.find(level);
        Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
        OrvanEngine::Ref<OrvanEngine::Sprite> sprite;
        if (icon != icons.end() && icon->second && cache)
        {
            // A level's icon names its own sheet, which need not be the shop's, so it is loaded on
            // demand.
            if (!cache->IsSheetLoaded(icon->second->Sheet()))
                cache->LoadSheet(icon->second->Sheet());
            sprite = cache->GetLoadedSprite(icon->second->Sheet(), icon->second->Sprite());
        }
        if (ModeLevelIcon)
        {
            if (sprite)
                ModeLevelIcon->set_sprite(sprite);
            // A level without a sprite hides the icon instead of leaving that of the level before.
            ModeLevelIcon->get_gameObject()->SetActive(sprite != nullptr);
        }
        if (ModeLevelPoints)
            ModeLevelPoints->SetActive(look.pointsShown);
        ShopSetText(ModeLevelPointsText, MenuHelper::FormatNumber(look.points));
        if (ModeLevelFill)
            ModeLevelFill->set_fillAmount(look.fill);
        line = "Shop: the mode level header shows level " + std::to_string(level) + (sprite ? " with its icon" : " without an icon") + ", " +
               std::to_string(look.points) + (look.pointsShown ? " points" : " points (hidden)") +
               (look.threshold < 0 ? std::string(", the bar full") : ", the bar to " + std::to_string(look.threshold));
    }
    // The log line doubles as the memory of what is shown. It holds the level, points and
    // threshold, so a change in one of them is logged and a refresh that changes nothing stays
    // silent.
    if (line != m_ModeLevelShown)
        Log(line);
    m_ModeLevelShown = line;
}

void AugmentTabMenu::RefreshEventTab()
{
    Player* player = ShopPlayer();
    const EventCatalogEntry* entry = player ? EventCatalog::Current().CurrentEntry(*player) : nullptr;
    // The parts that belong to single tabs are hidden first; each branch below then brings back
    // its own. The plain event rows are left to the branches, which reuse them.
    HideRunRewardRowsFrom(0);
    HideEventClaim();
    HideSpareLists();
    if (!entry)
    {
        HideEventRowsFrom(0);
        Log("Shop: event tab " + std::to_string(m_EventTab) + " lists nothing without an event");
        return;
    }
    switch (m_EventTab)
    {
    case EventPageRules::kRewardsTab: FillEventRewards(*entry); break;
    case EventPageRules::kRankingTab: FillEventRanking(*entry, *player); break;
    case EventPageRules::kHistoryTab: FillEventHistory(*player); break;
    case EventPageRules::kExchangeTab:
        // The exchange has row objects of its own in the same list, so the plain event rows have
        // to make way even when there is no run to list.
        HideEventRowsFrom(0);
        if (const ModeRunRecord* run = player->modeState.get_ActiveRun())
        {
            FillEventExchange(*run);
            RefreshEventClaim();
        }
        break;
    default:
        HideEventRowsFrom(0);
        Log("Shop: event tab " + std::to_string(m_EventTab) + " shows no list");
        break;
    }
}

EventRowView& AugmentTabMenu::EventRow(size_t j)
{
    // Adds rows until index j exists; earlier ones are reused. The reference returned is to the
    // row object, not to the pool's slot, so it survives a later growth of the pool.
    while (m_EventRows.size() <= j)
    {
        m_EventRows.push_back(ShopInstantiate<EventRowView>(kEventRowPrefab, EventList));
    }
    EventRowView& row = *m_EventRows[j].Get();
    row.get_gameObject()->SetActive(true);
    if (row.Background)
        row.Background->set_color(j % 2 == 0 ? kShopEvenRow : kShopOddRow);
    // Rewards, ranking and history share these rows. Marker, icon, ranking parts and value are
    // reset so that nothing of the last list shows through; the name is left for the caller to
    // write. The row's place is set later by HideEventRowsFrom.
    if (row.Marker)
        row.Marker->get_gameObject()->SetActive(false);
    if (row.Icon)
        row.Icon->get_gameObject()->SetActive(false);
    if (row.Ranking)
        row.Ranking->HideRankingParts();
    ShopSetText(row.ValueText, std::string());
    return row;
}

void AugmentTabMenu::HideEventRowsFrom(size_t shown, size_t first)
{
    // Rows are kept for the next fill; the shown ones share the list's height.
    const int32_t slots = std::max<int32_t>(kEventListRows, static_cast<int32_t>(first + shown));
    if (m_EventItemRow)
    {
        m_EventItemRow->get_gameObject()->SetActive(first > 0);
        if (first > 0)
            ShopPlace(m_EventItemRow->get_transform(), 0, 1, slots);
    }
    // Shown rows are placed here, once the final count is known. The rest go inactive and stay in
    // the pool, so passing 0 clears the list.
    for (size_t j = 0; j < m_EventRows.size(); ++j)
        if (j < shown)
            ShopPlace(m_EventRows[j]->get_transform(), static_cast<int32_t>(first + j), 1, slots);
        else
            m_EventRows[j]->get_gameObject()->SetActive(false);
}

void AugmentTabMenu::FillEventRewards(const EventCatalogEntry& entry)
{
    size_t shown = 0;
    ItemRef item;
    const Inventory* inventory = ServiceRegistry::get_Inventory();
    for (const EventRewardLine& reward : entry.rewards)
    {
        if (!reward.item.empty())
        {
            // The item row shows one item: the last the list names.
            ItemRef found = inventory ? inventory->GetItem(reward.item) : nullptr;
            if (found)
                item = std::move(found);
            else
                LogWarning("Shop: the event reward item " + reward.item + " is in no item table; not shown");
            // A line that names an item takes no text row, whether or not the item was found.
            continue;
        }
        if (reward.text.empty())
            continue;
        EventRowView& row = EventRow(shown++);
        bool found = true;
        // A row with its own name-and-icon part fills itself and reports whether the icon was
        // found; otherwise text and icon are written directly. A reward that names no icon counts
        // as found, so it causes no warning.
        if (row.Named)
            found = row.Named->Bind({reward.text, reward.icon});
        else
        {
            ShopSetText(row.NameText, LocalizedText::Get(reward.text));
            const OrvanEngine::Ref<OrvanEngine::Sprite> icon = reward.icon.empty() ? nullptr : ShopSprite(reward.icon);
            found = icon || reward.icon.empty();
            if (row.Icon && icon)
            {
                row.Icon->set_sprite(icon);
                row.Icon->get_gameObject()->SetActive(true);
            }
        }
        if (!found)
            LogWarning("Shop: the event reward " + reward.text + " names the icon " + reward.icon + ", which the shop's sheet lacks; shown without");
    }
    const bool itemShown = item && m_EventItemRow;
    if (itemShown && !m_EventItemRow->Bind(*item))
        LogWarning("Shop: the event reward item " + item->Id + " names the sprite " + item->get_SpriteName() + ", which the items' sheet lacks; shown without");
    // Placed after both kinds are counted: the item's row pushes the text rows down by one slot.
    HideEventRowsFrom(shown, itemShown ? 1 : 0);
    Log("Shop: event tab 0 lists " + std::to_string(shown) + " rewards of " + entry.key +
        (itemShown ? " below the item " + item->Id + " (" + m_EventItemRow->get_Description() + ")" : std::string()));
}

void AugmentTabMenu::FillEventRanking(const EventCatalogEntry& entry, const Player& player)
{
    const ModeRunRecord* run = player.modeState.get_ActiveRun();
    const NullableText& own = player.get_Name();
    // A player without a name, or with an empty one, is listed under the localized default name.
    const std::string name = own && !(*own).empty() ? std::string(*own) : LocalizedText::Get(RankingDefaults::kDefaultNameKey);
    // The player is ranked among the event's rivals with the run's points, negative ones counting
    // as 0, and with 0 when there is no run.
    const std::vector<EventPageRules::RankingLine> lines = EventPageRules::Ranking(entry.rivals, name, run ? std::max(run->points, 0) : 0);
    size_t ownRow = 0, online = 0;
    const int64_t now = EventCatalog::Now();
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EventRowView& row = EventRow(i);
        // Places count from 1, so index 0 reads "1. " and the name. A line whose name is a
        // localization key is translated, another name is shown as it stands.
        const std::string shown = std::to_string(i + 1) + ". " + (lines[i].nameIsKey ? LocalizedText::Get(lines[i].name) : lines[i].name);
        if (row.Ranking)
        {
            // The catalogue says how long ago each rival was seen; -1 (or nonsense) is never.
            const bool seen = lines[i].seenAgo >= 0 && lines[i].seenAgo <= EventCatalogRules::kMaxSeenAgo;
            // The age is turned into a point in time: seen 60 seconds ago at 1000 gives 940. An
            // age out of range gives INT64_MIN instead, so the subtraction works only on checked
            // values.
            row.Ranking->Bind({shown, lines[i].score, lines[i].avatar, seen ? now - lines[i].seenAgo : INT64_MIN}, lines[i].own, now);
            online += row.Ranking->get_ShowsOnline() ? 1 : 0;
        }
        else
        {
            ShopSetText(row.NameText, shown);
            ShopSetText(row.ValueText, std::to_string(lines[i].score));
        }
        if (row.Marker)
            row.Marker->get_gameObject()->SetActive(lines[i].own);
        if (lines[i].own)
            ownRow = i + 1;
    }
    HideEventRowsFrom(lines.size());
    Log("Shop: event tab 1 lists " + std::to_string(lines.size()) + " ranking rows, the player's on row " + std::to_string(ownRow) + ", " +
        std::to_string(online) + " online");
}

void AugmentTabMenu::FillEventHistory(const Player& player)
{
    const std::vector<std::string>& records = player.modeState.completedIds;
    const std::vector<size_t> order = EventPageRules::HistoryOrder(records.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        const std::string& id = records[order[i]];
        const EventCatalogEntry* done = EventCatalog::Current().Find(id);
        EventRowView& row = EventRow(i);
        // A past event the catalogue does not have is listed by its id, so the entry is not lost.
        ShopSetText(row.NameText, done ? LocalizedText::Get(done->name) : id);
        const ModeRunRecord* run = player.modeState.TryGetEntry(id);
        // Without a run record under that id the value shows the empty mark, which tells it apart
        // from a run that ended with 0 points.
        ShopSetText(row.ValueText, run ? MenuHelper::FormatNumber(std::max(run->points, 0)) : std::string(kEmptyCounter));
    }
    HideEventRowsFrom(order.size());
    Log("Shop: event tab 3 lists " + std::to_string(order.size()) + " of " + std::to_string(records.size()) + " past runs, newest first");
}

void AugmentTabMenu::FillEventExchange(const ModeRunRecord& run)
{
    const std::vector<EventPageRules::ExchangeLine> lines = EventPageRules::ExchangeOrder(run.augments);
    // The same minimum as in HideEventRowsFrom, so rows keep their height when the player changes
    // tabs.
    const int32_t slots = std::max<int32_t>(kEventListRows, static_cast<int32_t>(lines.size()));
    std::string line = "Shop: event tab 2 lists " + std::to_string(lines.size()) + " run rewards:";
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // One new row is enough: i rises by one from 0, so the pool is at most one short here.
        if (m_RunRewardRows.size() <= i)
            m_RunRewardRows.push_back(ShopInstantiate<RunRewardRow>(kRunRewardRowPrefab, EventList));
        RunRewardRow& row = *m_RunRewardRows[i].Get();
        row.get_gameObject()->SetActive(true);
        ShopPlace(row.get_transform(), static_cast<int32_t>(i), 1, slots);
        if (row.Background)
            row.Background->set_color(i % 2 == 0 ? kShopEvenRow : kShopOddRow);
        if (!row.Bind(run.augments, lines[i].key))
            LogWarning("Shop: the run reward " + lines[i].key + " has no icon; shown without");
        line += " " + lines[i].key + " " + row.get_Percent() + " x" + std::to_string(lines[i].first) + " x" + std::to_string(lines[i].second) +
                (run.augments.IsNew(lines[i].key) ? " new" : "") + (i + 1 < lines.size() ? "," : "");
    }
    // Rows left from a longer earlier list are hidden, not destroyed, and serve the next fill.
    HideRunRewardRowsFrom(lines.size());
    Log(lines.empty() ? line + " none" : line);
}

void AugmentTabMenu::HideRunRewardRowsFrom(size_t shown)
{
    for (size_t j = shown; j < m_RunRewardRows.size(); ++j)
        m_RunRewardRows[j]->get_gameObject()->SetActive(false);
}

void AugmentTabMenu::UpdateEventTimer()
{
    const Player* player = ShopPlayer();
    const EventCatalogEntry* current = player ? EventCatalog::Current().CurrentEntry(*player) : nullptr;
    // Looked up by key at each update instead of keeping a pointer from RefreshEventPage; if the
    // event is no longer found, this is null and the countdown goes on without it.
    const EventCatalogEntry* featured = m_FeaturedKey.empty() ? nullptr : EventCatalog::Current().Find(m_FeaturedKey);
    const int64_t now = EventCatalog::Now();
    std::string text;
    int64_t left = -1;
    // The run's own clock has priority while a run is active. Without one, a started event keeps
    // the countdown only if no other event is featured.
    const bool ofRun = current && (player->modeState.get_IsRunActive() || (!featured && EventCatalog::IsStarted(*player, *current)));
    // The entry the countdown is of: the run's, else the featured one.
    const EventCatalogEntry* shown = ofRun ? current : featured;
    if (ofRun)
    {
        left = EventPageRules::SecondsLeft(current->startsAt, current->runMinutes, now);
        // A negative rest stands for no end to count down to and shows the placeholder, while 0 is
        // still formatted as a time.
        text = LocalizedText::Get("shop.event.countdown", TextContext().Set("time", left < 0 ? std::string(kNoCountdown) : MenuHelper::FormatHoursMinutes(left)));
    }
    else if (featured && featured->kind == EventCatalogRules::kOpen)
    {
        left = EventCatalog::FeaturedSecondsLeft(*featured, now);
        // The refill is only asked for and done in the next OnUpdate. RefreshEventPage itself
        // calls this method, so refreshing directly from here would call back into it.
        if (left < 1 && m_MainTab == 1 && !m_EventRefill)
        {
            Log("Shop: the open event " + featured->key + " is over; the page offers the next event");
            m_EventRefill = true;
        }
        text = LocalizedText::Get("shop.event.countdown.open", TextContext().Set("time", MenuHelper::FormatDuration(left, true)));
    }
    else if (featured)
    {
        left = EventCatalog::FeaturedSecondsLeft(*featured, now);
        text = LocalizedText::Get("shop.event.countdown.upcoming",
                                  TextContext().Set("time", left < 0 ? std::string(kNoCountdown) : MenuHelper::FormatHoursMinutes(left)));
    }
    text = TextUtils::ToUpper(text);
    ShopSetText(EventCountdown, text);
    // Logged when the text changes, not at each tick; the hours-and-minutes forms stay the same
    // for many ticks.
    if (text != m_CountdownShown && !text.empty())
        Log("Shop: the event page's countdown reads \"" + text + "\", " + (left < 0 ? std::string("no end") : std::to_string(left) + " s left"));
    m_CountdownShown = text;
    // When that entry ends in the catalogue; a run of a server competition, which the catalogue
    // does not list, ends where the competition does.
    std::optional<ContentInfo> ending;
    if (shown)
        ending = EventCatalog::Definition(*shown);
    else
        ending = RunCompetition(player);
    // Without an entry and without a competition nothing has an end to show, and the label's panel
    // is hidden instead.
    if (EventEnds && ending)
    {
        EventEnds->Show(*ending, now);
        // Done after Show and only for a competition, whose name then comes from its own name key
        // because no catalogue entry stands behind it.
        if (!shown && EventEnds->NameLabel)
            ShopSetText(EventEnds->NameLabel, LocalizedText::Get(ending->get_NameKey()));
        // 0 or less counts as no end ahead, which changes just the log line: the label has already
        // been given the definition and the time above.
        const int64_t ends = ending->get_RemainingSeconds(now);
        const std::string& key = ending->get_Data();
        // Logged as the label's text changes (once a minute at most).
        const std::string line = ends > 0 ? key + " ends in " + MenuHelper::FormatDuration(ends, false) : key + " has no end ahead";
        if (line != m_EndsShown)
            Log("Shop: the event " + line);
        m_EndsShown = line;
    }
    else if (EventEnds && EventEnds->Panel)
        EventEnds->Panel->get_gameObject()->SetActive(false);
}
} // namespace Game
