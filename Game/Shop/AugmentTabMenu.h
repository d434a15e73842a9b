#pragma once
// Window 34, the augment tab screen the right edge's drag brings in during play:
// three main pages (the overview, the event page, the mode panel), the overview's
// three sub tabs (floor milestones, the player's augments, the augment shop) and
// the shop's six cells, which open the purchase dialog (window 10 with content 66).
// A tap on the screen outside its elements closes it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Game/Config/ConfigEnums.h"
#include "Game/Events/GameEventList.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Shop/FloorMilestones.h"
#include "Game/Shop/OfferPurchaseMenu.h"
#include "Game/Shop/ShopCell.h"
#include "Game/Shop/ShopPanelWidgets.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Player;
struct EventCatalogEntry;

// The product a shop cell or the purchase dialog stands for.
class ShopProductPayload : public OrvanEngine::ScriptObject
{
public:
    ProductEntryRef Entry;
};

// An event of the event catalogue, sold by units in the purchase dialog.
class EventEntryPayload : public OrvanEngine::ScriptObject
{
public:
    std::string Key;
};

// One row of the milestone list: the floor, a marker and up to three icons.
class MilestoneRowView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::CanvasGroup> Group;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FloorText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Marker;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon0, Icon1, Icon2;
    OrvanEngine::Ref<OrvanEngine::UI::Text> IconText0, IconText1, IconText2;
};

// One row of the player's augments.
class AugmentCellView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ValueText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CountText;
};

// One row of the event page's lists: a reward, a ranking line or a past run.
class EventRowView : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Image> Background;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ValueText;
    // The player's own ranking line.
    OrvanEngine::Ref<OrvanEngine::UI::Image> Marker;
    // The ranking's look of the row (name, score, avatar, online state).
    OrvanEngine::Ref<RankingRow> Ranking;
    // The rewards' look: a name and its icon.
    OrvanEngine::Ref<NamedIconCell> Named;
};

// Main page 2: one object while the mode controller is active, the other otherwise.
class ModeVisibilityToggle : public OrvanEngine::MonoBehaviour
{
public:
    OrvanEngine::Ref<OrvanEngine::GameObject> ModeObject;
    OrvanEngine::Ref<OrvanEngine::GameObject> OtherObject;
    void Refresh();
};

class ContentCountdownLabel;

class AugmentTabMenu : public CanvasMenuBase
{
public:
    static constexpr int32_t kMenuId = 34;
    static constexpr int32_t kSubTabs = 3;
    static constexpr size_t kMilestoneRows = 14;
    static constexpr float kSlideSeconds = 0.15f;
    static constexpr float kComingAlpha = 0.33f;
    static constexpr float kEmptyCounterAlpha = 0.333f;
    static constexpr const char* kSheet = "Shop";
    static constexpr const char* kCellPrefab = "Menus/Shop/ShopCell";
    static constexpr const char* kMilestonePrefab = "Menus/Shop/MilestoneRow";
    static constexpr const char* kAugmentPrefab = "Menus/Shop/AugmentCell";
    static constexpr const char* kEventRowPrefab = "Menus/Shop/EventRow";
    static constexpr const char* kEventItemRowPrefab = "Menus/Shop/EventItemRow";
    static constexpr const char* kRunRewardRowPrefab = "Menus/Shop/RunRewardRow";
    // The event page's lists show at least this many rows' height each.
    static constexpr int32_t kEventListRows = 8;
    static constexpr size_t kSpareListRows = 10;
    static constexpr const char* kNoCountdown = "--";
    static constexpr const char* kCountPrefix = "x";
    static constexpr const char* kEmptyCounter = "-";
    static constexpr int32_t kPurchaseWindow = 10;
    static constexpr int32_t kPurchaseContent = 66;
    static constexpr int32_t kRestartWindow = 27;
    static constexpr int32_t kRestartContent = 13;
    static constexpr int32_t kBonusWindow = 27, kBonusContent = 48;
    static constexpr int32_t kInfoWindow = 9, kInfoContent = 72;

    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        std::optional<int32_t> OverrideOpenTabIndex;
        std::optional<int32_t> OverrideSubTabIndex;
        std::optional<int32_t> OverrideEventTabIndex;
    };

    OrvanEngine::Ref<OrvanEngine::UI::Button> Backdrop;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Panel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> MainTab0, MainTab1, MainTab2;
    OrvanEngine::Ref<OrvanEngine::GameObject> MainPage0, MainPage1, MainPage2;
    OrvanEngine::Ref<OrvanEngine::UI::Button> SubTab0, SubTab1, SubTab2;
    OrvanEngine::Ref<OrvanEngine::RectTransform> SubPage0, SubPage1, SubPage2;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Caption;
    OrvanEngine::Ref<OrvanEngine::GameObject> ShopBalance;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ShopBalanceLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Counter0, Counter1, Counter2, Counter3;
    // The header's restart options and the quick start.
    OrvanEngine::Ref<MenuActionButton> HeaderAction;
    OrvanEngine::Ref<MenuActionButton> QuickStart;
    // Without a run the event page starts the featured event or continues the last run (one of the
    // two shows); during a run the overview goes back to it.
    OrvanEngine::Ref<MenuActionButton> ActionStart, ActionContinue, ActionResume;
    // On the augments sub tab: the owned products' bonus totals (window 27, content 48).
    OrvanEngine::Ref<OrvanEngine::UI::Button> Bonuses;
    OrvanEngine::Ref<OrvanEngine::UI::Text> BonusesLabel;
    // Beside the caption: the shop's info page (window 9, content 72).
    OrvanEngine::Ref<OrvanEngine::UI::Button> InfoButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> EventTitle;
    // The shown event's icon beside its title and its picture beside its description.
    OrvanEngine::Ref<OrvanEngine::UI::Image> EventIcon, EventPicture;
    OrvanEngine::Ref<OrvanEngine::UI::Text> EventCountdown;
    // How long the shown event's catalogue entry still runs, and its name.
    OrvanEngine::Ref<ContentCountdownLabel> EventEnds;
    OrvanEngine::Ref<OrvanEngine::UI::Button> EventOffers;
    OrvanEngine::Ref<OrvanEngine::UI::Text> EventOffersLabel;
    // The exchange tab's gems held and its claim, which pays gems while the run has claims left.
    OrvanEngine::Ref<OrvanEngine::GameObject> EventGems;
    OrvanEngine::Ref<OrvanEngine::UI::Text> EventGemsLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Button> EventClaim;
    OrvanEngine::Ref<OrvanEngine::UI::Text> EventClaimLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> EventDescription;
    // What the page says while it waits for the server.
    OrvanEngine::Ref<OrvanEngine::UI::Text> EventStatus;
    OrvanEngine::Ref<OrvanEngine::GameObject> EventRunDetails;
    OrvanEngine::Ref<OrvanEngine::UI::Text> EventTiers;
    OrvanEngine::Ref<OrvanEngine::UI::Text> EventProgressText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> EventProgressFill;
    OrvanEngine::Ref<OrvanEngine::UI::Text> EventStat0, EventStat1, EventStat2;
    OrvanEngine::Ref<OrvanEngine::UI::Button> EventTab0, EventTab1, EventTab2, EventTab3, EventTab4, EventTab5;
    // Two lists of ten rows and their three headers, which no tab fills: made and labelled once,
    // hidden before every tab's fill.
    OrvanEngine::Ref<OrvanEngine::RectTransform> SpareList0, SpareList1;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SpareHeader0, SpareHeader1, SpareHeader2;
    // The exchange tab's badge while the run has rewards not looked at.
    OrvanEngine::Ref<OrvanEngine::GameObject> EventTab2Badge;
    // The event page's header of the mode's level: its icon, its points (in their object) and the
    // bar to the next tier's threshold.
    OrvanEngine::Ref<OrvanEngine::GameObject> ModeLevel;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ModeLevelIcon;
    OrvanEngine::Ref<OrvanEngine::GameObject> ModeLevelPoints;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ModeLevelPointsText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ModeLevelFill;
    // A tap on the header opens the boss hunt's stage above the mode's points beside it (content 73 in window 20).
    OrvanEngine::Ref<OrvanEngine::UI::Button> ModeLevelButton;
    OrvanEngine::Ref<OrvanEngine::RectTransform> EventList;
    OrvanEngine::Ref<ModeVisibilityToggle> ModeToggle;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;
    void OnUpdate(float) override;
    // Nothing while the manager is busy or the header is not shown.
    void OnBossHuntClicked();

    // Whether the screen may be brought in now (the edge drag asks).
    static bool CanOpen();
    int32_t get_MainTab() const { return m_MainTab; }
    int32_t get_SubTab() const { return m_SubTab; }
    int32_t get_EventTab() const { return m_EventTab; }
    const std::vector<OrvanEngine::Ref<EventRowView>>& get_EventRows() const { return m_EventRows; }
    const std::vector<OrvanEngine::Ref<RunRewardRow>>& get_RunRewardRows() const { return m_RunRewardRows; }
    const std::vector<OrvanEngine::Ref<ShopCell>>& get_ShopCells() const { return m_ShopCells; }
    const ExchangeClaimBlock& get_ClaimBlock() const { return m_Claim; }
    // The element a tutorial step highlights (1-3 main tabs, 4 the header action, 5 the start
    // button, 6 the shop tab, 7 the first shop cell's button; none otherwise).
    OrvanEngine::Ref<OrvanEngine::Component> GetTutorialElement(int32_t id) const;
    // The buttons the tutorial's finder asks for by kind: 4 the header's action, 5 the start button,
    // 6 the shop tab, 7 the first shop cell's; none for any other kind or a button not made.
    OrvanEngine::Ref<OrvanEngine::UI::Button> GetButton(int32_t kind) const;

    void OnMainTabClicked(int32_t tab);
    void OnSubTabClicked(int32_t tab);
    void SelectMainTab(int32_t tab);
    void SelectSubTab(int32_t tab);
    void RefreshMainTab();
    void RefreshSubTab();
    void RefreshHeader();
    void OnShopCellClicked(ShopCell* cell);
    void OnBackdropTapped();
    // The header action: the restart options (window 27 with content 13).
    void OnRestartOptionsClicked();
    // The quick-start button: a run needs a unit of character value kind 4 and the
    // run routine; without them it offers the quick-start pack (window 10, content 66).
    void OnQuickStartClicked();
    // The current event's units in the purchase dialog; nothing without a current event.
    void OnEventOffersClicked();
    void OnBonusesClicked();
    // The info page in window 9 over the shop.
    void OnInfoClicked();
    void OpenQuickStartOffer();
    // The featured event's run started, the last run continued, the active run gone back to: each
    // through the tutorial runner, and none while the menus are busy or a tutorial runs.
    // The exchange's claim: the shop settings' gems paid and counted on the run (saved), while it has claims left.
    void OnClaimClicked();
    void OnStartClicked();
    void OnContinueClicked();
    void OnResumeClicked();
    void StartEntryRoutine(const EventCatalogEntry& entry);
    void StartRunRoutine();
    // The pack the quick-start button offers, from the shop settings.
    static OrvanEngine::Ref<CharacterValuePack> MakeQuickStartPack();
    void OnMainTab0() { OnMainTabClicked(0); }
    void OnMainTab1() { OnMainTabClicked(1); }
    void OnMainTab2() { OnMainTabClicked(2); }
    void OnSubTab0() { OnSubTabClicked(0); }
    void OnSubTab1() { OnSubTabClicked(1); }
    void OnSubTab2() { OnSubTabClicked(2); }
    void SelectEventTab(int32_t tab);
    void OnEventTab0() { SelectEventTab(0); }
    void OnEventTab1() { SelectEventTab(1); }
    void OnEventTab2() { SelectEventTab(2); }
    void OnEventTab3() { SelectEventTab(3); }
    void OnEventTab4() { SelectEventTab(4); }
    void OnEventTab5() { SelectEventTab(5); }
    const std::vector<OrvanEngine::Ref<EventRowView>>& get_SpareRows() const { return m_SpareRows; }

    // The slide panel's moving state: a drag and the routines never move the panel together.
    static bool get_IsMoving() { return s_Moving; }
    // The event page is in sight: the screen is open on main tab 1.
    // Held weakly: a screen destroyed without its close no longer counts.
    static bool get_ShowsEventPage() { return s_EventPage.Lock() != nullptr; }

private:
    std::array<OrvanEngine::Ref<OrvanEngine::UI::Button>, 3> MainTabs() const { return {MainTab0, MainTab1, MainTab2}; }
    std::array<OrvanEngine::Ref<OrvanEngine::GameObject>, 3> MainPages() const { return {MainPage0, MainPage1, MainPage2}; }
    std::array<OrvanEngine::Ref<OrvanEngine::UI::Button>, 3> SubTabs() const { return {SubTab0, SubTab1, SubTab2}; }
    std::array<OrvanEngine::Ref<OrvanEngine::RectTransform>, 3> SubPages() const { return {SubPage0, SubPage1, SubPage2}; }
    std::array<OrvanEngine::Ref<OrvanEngine::UI::Button>, 6> EventTabs() const { return {EventTab0, EventTab1, EventTab2, EventTab3, EventTab4, EventTab5}; }
    void HideSpareLists();
    void MakeCells();
    void UpdateTabAvailability();
    void RefreshOverviewPage();
    void HideOverviewLists();
    void RefreshEventPage();
    // The page's wait for the server: its status key, or none once the page may fill.
    static const char* EventWaitStatusKey();
    void ShowEventWait(const char* statusKey);
    // Every part of the event hidden, its title emptied.
    void HideEventParts();
    // Nothing of an event, only the locked title and text.
    void ShowEventLocked();
    void EndEventWait();
    void RefreshEventTab();
    void FillEventRewards(const EventCatalogEntry& entry);
    void FillEventRanking(const EventCatalogEntry& entry, const Player& player);
    void FillEventHistory(const Player& player);
    // The run's rewards by score, one row each; the rows are made as needed and kept.
    void FillEventExchange(const ModeRunRecord& run);
    void HideRunRewardRowsFrom(size_t shown);
    // The exchange's gems and claim block, followed while the tab stays selected.
    void RefreshEventClaim();
    void HideEventClaim();
    // The exchange tab wears the attention look while the run has rewards not looked at;
    // shown, they count as looked at (and are saved so).
    void RefreshEventClaimTab();
    // The mode's level header, from the mode state and the balance's tier rows.
    void RefreshEventHeader();
    // The list's row j, made when the list has fewer; every row after `shown` is hidden.
    EventRowView& EventRow(size_t j);
    // Rows from `first` on share the list; with first 1 the item row takes the top slot.
    void HideEventRowsFrom(size_t shown, size_t first = 0);
    void UpdateEventTimer();
    // The start and continue buttons take taps only while the floor is in its fight and nothing else runs.
    void RefreshStartButtons();
    static bool EntryRefused();
    // The attention look of sub tab 2 (new affordable augments) and main tab 1 (an event not looked at yet).
    static bool HasUnseenShopOffers();
    bool HasEventNews() const;
    void RefreshShopHighlight();
    void RefreshEventHighlight();
    void FillMilestones();
    void FillAugments();
    void FillShop();
    void RefreshAffordability();
    void SetCounter(const OrvanEngine::Ref<OrvanEngine::UI::Text>& cell, double count);
    void Subscribe(bool on);
    void OnCurrencyChanged(Player*, CurrencyKind, double, bool, const std::string&, CurrencyContext, double);
    void OnAugmentAdded(Player*, const std::string& productId);
    void OnRunRewardAdded(Player*, const std::string& key, bool second, int32_t level);
    OrvanEngine::Enumerator SlideRoutine(float from, float to, float seconds);
    float PanelWidth() const;
    void SetPanelOffset(float x);
    FloorMilestones& Milestones();

    std::vector<OrvanEngine::Ref<ShopCell>> m_ShopCells;
    std::vector<OrvanEngine::Ref<MilestoneRowView>> m_MilestoneRows;
    std::vector<OrvanEngine::Ref<AugmentCellView>> m_AugmentCells;
    // The event's item reward, above the reward rows of the rewards tab.
    OrvanEngine::Ref<AugmentCell> m_EventItemRow;
    std::vector<OrvanEngine::Ref<EventRowView>> m_EventRows;
    std::vector<OrvanEngine::Ref<RunRewardRow>> m_RunRewardRows;
    std::vector<OrvanEngine::Ref<EventRowView>> m_SpareRows;
    ExchangeClaimBlock m_Claim;
    bool m_ClaimMarked = false;
    // Event tab 2's colour as authored, given back when its mark goes.
    OrvanEngine::Color m_ClaimTabColour = OrvanEngine::Color(1, 1, 1, 1);
    // What the mode's level header last showed, so each change is logged once.
    std::string m_ModeLevelShown;
    std::optional<bool> m_StartAllowed;
    bool m_StartButtonsShown = false;
    // What the claim block last showed (claims left; -1 hidden), so each change is logged once.
    int32_t m_ClaimsShown = -2;
    // The status the page waits with (none: not waiting).
    const char* m_EventWaitKey = nullptr;
    int32_t m_EventTab = -1;
    bool m_ShopMarked = false, m_EventMarked = false;
    float m_EventTimerWait = 0;
    std::optional<FloorMilestones> m_Milestones;
    InputParameters m_Parameters;
    int32_t m_MainTab = -1;
    int32_t m_SubTab = -1;
    bool m_Subscribed = false;
    bool m_HeaderRequested = false;
    static inline bool s_Moving = false;
    static inline OrvanEngine::WeakRef<AugmentTabMenu> s_EventPage;
    // The featured event the page shows (empty: none), its countdown's text, and whether the open
    // one ended and the page is to be filled again.
    std::string m_FeaturedKey;
    std::string m_CountdownShown;
    std::string m_EndsShown;
    bool m_EventRefill = false;
};
} // namespace Game
