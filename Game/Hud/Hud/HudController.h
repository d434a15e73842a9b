#pragma once
// The in-game HUD: shown while a floor is fought, it holds the ability bar (three
// buttons for the active hero's abilities and the special button), the coin
// counter and the floor's progress, and the side buttons. A tap on an ability
// button makes the hero use that ability through the ability service.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Events/GameEvents.h"
#include "Game/Hud/Hud/BuffIconCell.h"
#include "Game/Hud/Hud/CountBanner.h"
#include "Game/Hud/Hud/FlyingIcons.h"
#include "Game/Hud/Hud/HudAlertRules.h"
#include "Game/Hud/Hud/HudAbilityButton.h"
#include "Game/Hud/Hud/HudPopupText.h"
#include "Game/Hud/Hud/HudProgressPanel.h"
#include "Game/Hud/Hud/HudSideButtons.h"
#include "Game/Hud/Hud/PanelSlider.h"
#include "Game/Hud/Hud/PlayerLevelBar.h"
#include "Game/Screens/ScreenRecords.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class BannerOverlay;
class Buff;
class ItemStack;
enum class FloorPhase : int32_t;
enum class MenuId : int32_t;
class Character;
class FloorState;
class Player;
class Reward;
} // namespace Game

namespace Game::Hud
{
// Whole coins as the counter shows them; beyond what a counter can show (or not a number): the unlimited text.
std::string FormatCounter(double amount);

// Why a tap on an ability button does nothing (None: the ability is used).
enum class HudTapRefusal : int32_t
{
    None = 0,
    NotFighting = 1,
    NoAbility = 2,
    NoHero = 3,
    HeroUnable = 4,
    Busy = 5,
    EffectActive = 6,
    UseRunning = 7,
    // The hero's animation holds the player's input (an attack's short lock).
    InputLocked = 8,
};

struct HudTapFacts
{
    bool fighting = false;
    bool hasAbility = false;
    bool hasHero = false;
    bool heroDeadOrHeld = false;
    bool heroBusy = false;
    bool effectActive = false;
    bool useRunning = false;
    bool inputLocked = false;
};

// The checks of a tap, in their order.
HudTapRefusal CheckAbilityTap(const HudTapFacts& facts);

class HudController : public OrvanEngine::MonoBehaviour, public Ui::IHudView
{
public:
    static constexpr int32_t kButtonCount = 4;
    // The level that opens the shop where the alert settings say none.
    static constexpr int32_t kShopUnlockLevel = 5;
    static constexpr int32_t kSpecialSlot = 3;
    static constexpr int32_t kSpecialMenu = 23;
    static constexpr int32_t kBaseScreenMenu = 33;
    static constexpr int32_t kShopMenu = 34;
    static constexpr const char* kButtonPrefabPath = "Ui/HudAbilityButton";
    static constexpr const char* kCombatTextPrefabPath = "Ui/CombatText";
    // Texts on screen at once; a further one takes the oldest.
    static constexpr int32_t kCombatTextLimit = 12;
    static constexpr float kCombatTextInterval = 0.5f;
    static constexpr float kCanvasHeight = 2208.0f;
    // In the canvas's units: about 33 and 46 pixels on the player's 640-row screen.
    static constexpr int32_t kCombatTextSize = 112, kCriticalTextSize = 156;
    static constexpr float kCombatTextHold = 0.35f, kCombatTextFade = 1.0f, kCombatTextRise = 160.0f;
    static inline const OrvanEngine::Vector3 kCombatTextOffset{0.0f, 2.0f, 0.0f};
    static constexpr const char* kUseRunningWarning = "HUD: an ability is still waiting for its aim; the tap is dropped";
    static constexpr const char* kInputLockedLine = "HUD: the hero's animation holds the input; the tap is dropped";
    static constexpr const char* kLogPrefix = "HUD: ";
    static constexpr const char* kUnlimitedKey = "hud.unlimited";
    static constexpr const char* kFloorKey = "hud.floor";
    static constexpr const char* kDefeatsKey = "hud.defeats";

    // Set in the prefab.
    OrvanEngine::Ref<OrvanEngine::RectTransform> Content;
    OrvanEngine::Ref<OrvanEngine::RectTransform> AbilityBar;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CoinCounter;
    OrvanEngine::Ref<OrvanEngine::UI::Text> FloorCounter;
    OrvanEngine::Ref<OrvanEngine::RectTransform> SideButtons;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ShopButton;
    OrvanEngine::Ref<OrvanEngine::UI::Button> MenuButton;
    // The shop button's look: its group's alpha, its two graphics' material, the icon's sprite (the
    // alert sprite while something in the shop is new) and the badge.
    OrvanEngine::Ref<OrvanEngine::CanvasGroup> ShopGroup;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ShopIcon;
    OrvanEngine::Ref<OrvanEngine::UI::Image> ShopBackground;
    OrvanEngine::Ref<OrvanEngine::GameObject> ShopBadge;
    OrvanEngine::Ref<OrvanEngine::Sprite> ShopAlertSprite;
    static constexpr int32_t kShopInputSlot = 6;
    // The gains' icons fly on these (the second: the rewards' layer) to the directory's counters.
    // Unless set, they are the two layers of the icons' prefab, on a canvas of their own beside the
    // HUD's: icons move every frame, and only their small canvas is batched again for it. It is
    // drawn below the HUD's, so the kill's combat text stays readable over the coins leaving it.
    OrvanEngine::Ref<FlyingIconLayer> IconLayer;
    OrvanEngine::Ref<FlyingIconLayer> SecondIconLayer;
    static constexpr const char* kIconsPrefabPath = "Ui/HudIcons";
    OrvanEngine::Ref<HudElementDirectory> Counters;
    // Where the player stands on the floor: the kills left before its named character.
    OrvanEngine::Ref<HudProgressPanel> Progress;
    // The banner of a count reached in the fight (the prefab's "CountBanner").
    OrvanEngine::Ref<CountBanner> Counts;
    static constexpr const char* kCoinSprite = "coin";
    // Slid in when the HUD shows (the main panel first, then the two top bars) and out when it hides.
    OrvanEngine::Ref<PanelSlider> MainPanel;
    OrvanEngine::Ref<PanelSlider> TopBarA;
    OrvanEngine::Ref<PanelSlider> TopBarB;
    static constexpr float kShowDuration = 0.21f;
    static constexpr int32_t kSlideInEasing = 14, kSlideOutEasing = 16;
    // The active hero's shown buffs, a cell each in the row's slots, left to right.
    OrvanEngine::Ref<OrvanEngine::RectTransform> BuffRow;
    static constexpr int32_t kBuffSlots = 8;

    // The HUD of the run (none before the set-up made it).
    static OrvanEngine::Ref<HudController> Current();
    // The HUD's announcement banner, made from its prefab on first use (none without the prefab).
    OrvanEngine::Ref<BannerOverlay> get_Banner();

    // Ui::IHudView
    void Initialize(const OrvanEngine::Ref<OrvanEngine::Camera>& uiCamera) override;
    void OnFloorEntered(FloorState* floor) override;
    void RefreshProgress() override;
    // A reward's icon from the scene lands on the reward panel's chest badge (chests of the lists)
    // or on the shop button (other types); the panel refreshes, or the shop button's lock is drawn
    // again and it punches.
    OrvanEngine::Vector2 GetRewardTargetPoint(int32_t rewardType) override;
    std::string GetRewardTargetName(int32_t rewardType) override;
    void PlayRewardArrival(int32_t rewardType, bool currency) override;
    // An amount handed over in the scene (UI event 7): kinds 1 to 4 fly from its screen point.
    void OnRewardCollectedInWorld(CurrencyKind kind, double amount, OrvanEngine::Vector3 world);
    int32_t get_RewardArrivals() const { return m_RewardArrivals; }

    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();
    void LateUpdate();
    // The panels slide in or out (UI events 6 and 5 first); a second call while one runs stops it and runs at once.
    void Show(bool show, bool instant);
    bool get_IsAnimating() const { return m_ShowRunning; }
    // What the last show asked for: in (true) or out.
    bool get_IsShowingIn() const { return m_ShowingIn; }
    // The side buttons in or out (a floor's intro takes them out), and the ability buttons slid
    // in or out of the bar one after another (SlideDelay).
    void AnimateSideButtons(bool shown, float duration = kShowDuration);
    // The game's one full-screen overlay, the tutorial runner's (above the HUD, below the windows): shown in the colour
    // given, else DefaultOverlayColour, or hidden, over the seconds. The fade's handle; none when it ended at once or
    // there is no overlay.
    OrvanEngine::Ref<OrvanEngine::Coroutine> SetScreenOverlay(bool show, const OrvanEngine::Color* colour, float duration);
    OrvanEngine::Color DefaultOverlayColour{0.0f, 0.0f, 0.0f, 0.5f};
    static constexpr float kStaggerDelay = 0.04f;
    // When button `index` starts its slide: in, the outer two last; out, the inner two.
    static float SlideDelay(bool show, int32_t index);
    // Every active ability button slid in (true for an empty bar); one still sliding.
    bool AllAbilityButtonsShown() const;
    bool AnyAbilityButtonAnimating() const;
    bool get_SideButtonsShown() const { return m_SideButtonsShown; }

    // The bar: four buttons from the button prefab, one under each slot of the bar.
    void CreateAbilityButtons();
    void ClearAbilityBar();
    // Buttons 0 to 2 get the character's first three abilities that have a row in the skill table.
    void AssignAbilities(Character* character);
    void RefreshAbilityButtons();
    void OnAbilityButtonTapped(int32_t index);
    void OnSpecialButtonTapped();
    void OnShopButtonTapped();
    void OnMenuButtonTapped();
    // The shop button greyed below the unlock level, else open, with its alert look when something is new.
    void UpdateUnlockState();
    // The side buttons' looks from the player (the currency panel's counters shown with the HUD's flag),
    // then the shop button's.
    void RefreshButtons();
    void RefreshMarkA();
    void RefreshMarkB();
    void RefreshMarkC();
    void RefreshMarkD();
    // Button C opened by game code (it stays open).
    void UnlockButtonC();
    void OnSideButtonTapped(int32_t slot);
    // A to D (none where the prefab has no such button).
    OrvanEngine::Ref<HudSideButton> get_SideButton(SideSlot slot) const;
    // A side button (A = 0 to E = 4) held locked by game code, or let go: a lesson holds the others while it
    // guides a tap. The holds last for the floor. Another index is the key-not-found error.
    void SetButtonFlag(int32_t button, bool locked);
    bool IsButtonHeld(int32_t button) const;
    // The special button's mark: an item was marked.
    void MarkWindowButton();
    // Handlers: a flag added to the player, a card's points, level or seen mark changed.
    void OnPlayerFlagAdded(Player* player, const std::string& key);
    void OnCardChanged(Player* player, const std::string& key, bool flag);
    void OnCardSeen(Player* player, const std::string& key, bool flag);
    void OnItemMarked(ItemStack* stack);
    const ShopLook& get_ShopLook() const { return m_ShopLook; }
    // The aim of an ability that waits for one (none is authored yet).
    void SetAimDirection(float x, float y, float z);

    // A combat text over a world position (nothing while the HUD is hidden or without a scene camera).
    void ShowCombatText(const std::string& text, OrvanEngine::Color colour, int32_t fontSize, OrvanEngine::Vector3 world);
    const std::vector<OrvanEngine::Ref<WorldPopupText>>& get_CombatTexts() const { return m_Popups; }

    // A gain's label, the prefix and the amount, rising from a screen point (pixels) in the kind's colour.
    // Kinds 0, 3, 5 and 6 have none; nor has an amount that is not a positive number.
    static constexpr int32_t kGainLabelLimit = 6;
    static constexpr int32_t kGainLabelSize = 120;
    // It rises while it holds, then goes at once: a fade's colour steps rebuild its text, which a crowd's kills pay
    // every frame (the steady frames' allocation bound).
    static constexpr float kGainLabelHold = 0.9f, kGainLabelFade = 0.0f, kGainLabelRise = 200.0f;
    static constexpr const char* kGainPrefix = "+";
    static bool HasNoGainLabel(int32_t kind) { return kind >= 0 && kind <= 6 && ((105 >> kind) & 1) != 0; }
    // The kind's colour; others keep the label's own.
    static OrvanEngine::Color GainLabelColour(int32_t kind, OrvanEngine::Color own);
    void ShowGainLabel(int32_t kind, float screenX, float screenY, double amount);
    const std::vector<OrvanEngine::Ref<WorldPopupText>>& get_GainLabels() const { return m_GainLabels; }
    // The combat texts' and gain labels' prefab (loaded on first use unless given).
    void set_PopupPrefab(const OrvanEngine::Ref<OrvanEngine::GameObject>& prefab) { m_PopupPrefab = prefab; }
    // A gain flown to its counter with its label.
    void FlyReward(int32_t currencyKind, double amount, OrvanEngine::Vector2 screenStart);
    OrvanEngine::Ref<WorldPopupText> MakeGainLabel();

    // Which abilities wait for an aim before their use; none by default.
    std::function<bool(int32_t kind)> IsAimed;

    const std::vector<OrvanEngine::Ref<HudAbilityButton>>& get_Buttons() const { return m_Buttons; }
    bool get_IsShown() const { return m_Shown; }
    int32_t get_PendingAbility() const { return m_Pending; }
    const std::string& get_CoinText() const { return m_CoinText; }
    const std::string& get_FloorText() const { return m_FloorText; }

    // A gain flown from a screen point to its counter (added at once when it cannot fly).
    void FlyGain(int32_t currencyKind, double amount, OrvanEngine::Vector2 screenStart);
    // The flight a ceremony or a claim shows its granted rewards with, from a screen point (pixels): each
    // reward's icons in order, a currency icon by the currency flight and a pause of kRewardStepDelay,
    // any other into its element. The counters already hold what was granted; they count up as it lands.
    static constexpr float kRewardStepDelay = 0.15f;
    OrvanEngine::Enumerator FlyRewardsRoutine(std::vector<std::shared_ptr<Reward>> rewards, bool fromCeremony, bool allowed, float x, float y);
    // One sprite flown into the HUD element of the kind: kinds 4 to 7 (items, cards) land on the shop
    // button; the HUD has no element of another kind, and nothing flies then.
    void FlyIcon(int32_t hudKind, int32_t count, const OrvanEngine::Ref<OrvanEngine::Sprite>& sprite, double amount, float x, float y, float travel);
    int32_t get_IconArrivals() const { return m_IconArrivals; }
    // The counters, the buttons and the reward panel read the model again.
    void Refresh();
    bool get_IsInitialised() const { return m_Initialised; }
    // The debug object (the frame counter) shown exactly while the HUD's debug switch is on; the frame's check re-applies a change.
    void ApplyDebugSwitch();
    void OnCoinsArrived(int32_t arrivedNow, int32_t iconCount, bool alternateLayer, double amount);
    FlyingIconPresets& get_Presets() { return m_Presets; }
    // Coins still flying or waiting for their flight.
    double get_CoinsInFlight() const;

    // Handlers of the game's events.
    void OnCurrencyChanged(Player* player, CurrencyKind kind, double requested, bool flies, const std::string&, CurrencyContext, double applied);
    void OnCharacterDied(Character* victim, Character*, bool, SkillKind);
    void OnGameFloorEntered(FloorState* floor);
    void OnGameFloorExited(FloorState* floor);
    void OnHit(Character* attacker, Character* target, OrvanEngine::Vector3 position, double amount, bool critical, bool, bool, HitKind, SkillKind,
               HitSource);
    void OnCharacterHealed(Character* character, double amount, bool quiet);
    void OnAbilitiesChanged(Character* character);
    // The player's level checked (a level-up when the flag is set), a reward granted: the shop button may open.
    void OnPlayerLevelChecked(Player* player, bool levelledUp);
    void OnRewardGranted(Player* player, Reward* reward);
    // A floor's phase begins to change: the buff row shows only while the next phase fights (4, 5 and 6).
    void OnFloorPhaseChanging(FloorPhase current, FloorPhase next, float duration);
    // The phase has changed: the canvas's sorting order goes back to its own, and the start of a floor
    // refreshes button D's mark.
    void OnFloorPhaseChanged(FloorPhase previous, FloorPhase next);
    int32_t get_BaseSortingOrder() const { return m_BaseSortingOrder; }
    // An ability of the active hero is ready again: its button's icon echoes once.
    void OnAbilityReady(Character* character, SkillKind kind);
    // The timed boost ended: a moment to ask for a rating.
    void OnBoostEnded();
    // An item bought up (not free): the counters are set again from the model once no icon is in the air.
    void OnItemUpgraded(Character* character, ItemStack* stack, int32_t levels, bool free);
    // Both layers' icons in the air carry nothing more, and every counter reads the model again.
    void ResetFlyingIcons();
    bool get_CurrencyFeedbackPending() const { return m_CurrencyFeedbackPending; }
    // A count's reward was paid: the banner shows the count and the reward's coins leave from it.
    void OnCountRewarded(Player* player, int32_t count, double amount);
    // An item was sold: the coins its sale paid, waiting for their flight, leave from the object that
    // sold it (its point through the menu camera), when it has a transform.
    void OnItemSold(Character* character, ItemStack* stack, double paid, OrvanEngine::ScriptObject* source);
    // The panel's level bar, when the prefab has one.
    const OrvanEngine::Ref<PlayerLevelBar>& get_LevelBar() const { return m_LevelBar; }
    // The banner shows a count with its amount (nothing while the HUD is hidden). `payFromBanner`: the
    // amount's coins, paid just before and waiting for their flight, leave from the banner, not the kill.
    void ShowCountBanner(int32_t count, double amount, bool payFromBanner);
    // What a count pays on the current floor (0 without a player or a floor).
    double CountReward(int32_t count) const;
    // A buff came or is going: the active hero's shown buffs have a cell each (a stacking one, one for its stacks).
    void OnBuffAdded(Character* character, Buff* buff);
    void OnBuffRemoving(Character* character, Buff* buff);
    const std::vector<OrvanEngine::Ref<BuffIconCell>>& get_BuffIcons() const { return m_BuffIcons; }
    // A reward popup closed: the bar is emptied and built again for the active hero.
    void OnRewardPopupFinished();
    // Menus over the HUD: window 23 on top (opened, or back after a menu over it closed) hides the ability bar;
    // a base screen, or no menu, coming while it is open brings the bar back.
    void OnMenuOpening(MenuId previous, MenuId next);
    void OnMenuClosed(AnyObject closed, AnyObject next);

private:
    void SetShown(bool shown);
    void RefreshCoins();
    // The currency panel's counters other than the coins' (one kind, or 0: all), each logged when it changes.
    void RefreshPanel(int32_t onlyKind, bool punch);
    void LaunchKillCoins();
    // An experience change: a gain is queued on the level bar; the price a level-up pays is the bar's own roll-over.
    void OnExperienceChanged(bool flies, double applied);
    void RefreshLevelBar();
    void PlaceBuffIcons();
    OrvanEngine::Enumerator ShowRoutine(bool show, float duration);
    bool PanelsAnimating();
    void SlideAbilityButtons(bool show, float duration);
    void ReleaseBuffIcon(size_t index);
    void ClearBuffIcons();
    void WatchFirstFlight();
    std::string CoinCounterReading() const;
    void UseAbility(int32_t kind);
    ShopLookFacts ShopFacts() const;
    OrvanEngine::Ref<HudAbilityButton> ButtonAt(int32_t index) const;

    std::vector<OrvanEngine::Ref<HudAbilityButton>> m_Buttons;
    OrvanEngine::Ref<BannerOverlay> m_Banner;
    std::vector<OrvanEngine::Ref<WorldPopupText>> m_Popups;
    size_t m_NextPopup = 0;
    std::vector<OrvanEngine::Ref<WorldPopupText>> m_GainLabels;
    size_t m_NextGainLabel = 0;
    bool m_GainLabelLogged = false;
    OrvanEngine::Ref<OrvanEngine::GameObject> m_PopupPrefab;
    int32_t m_Pending = 0;
    OrvanEngine::Vector3 m_Aim{};
    bool m_Shown = false;
    bool m_Initialised = false;
    bool m_DebugShown = false;
    bool m_CanvasSizeLogged = false;
    int32_t m_IconArrivals = 0;
    bool m_Subscribed = false;
    bool m_SubscribedUi = false;
    bool m_SideButtonsShown = true;
    int32_t m_LastPhase = 0;
    bool m_TextShownThisFloor = false;
    float m_LastTextTime = 0;
    Character* m_AssignedHero = nullptr;
    std::string m_CoinText, m_FloorText;
    FlyingIconPresets m_Presets;
    IconRandom m_FlightRandom{28u};
    // Kill coins wait for the frame's end: the kill's position may come after its coins.
    double m_CoinsToLaunch = 0;
    // The part of them a sale's credit queued: only those leave from the selling object.
    double m_SaleCoinsToLaunch = 0;
    double m_LoggedCoins = 0;
    std::string m_LoggedCoinText;
    std::array<std::string, 8> m_PanelLogged;
    OrvanEngine::Vector3 m_LastKill{};
    bool m_HasKill = false;
    // The floor's first coin flight, watched until it lands.
    std::weak_ptr<FlyingIconBatch> m_Watched;
    uint32_t m_WatchedSerial = 0;
    bool m_FlewThisFloor = false;
    ServiceAbilityQueries m_Queries;
    OrvanEngine::Ref<PlayerLevelBar> m_LevelBar;
    std::vector<OrvanEngine::Ref<BuffIconCell>> m_BuffIcons;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_ShowRoutine;
    bool m_ShowRunning = false;
    bool m_ShowingIn = false;
    OrvanEngine::Ref<OrvanEngine::Camera> m_CanvasCamera;
    ShopLook m_ShopLook;
    bool m_ShopLookDrawn = false;
    OrvanEngine::Ref<OrvanEngine::Sprite> m_ShopSprite;
    bool m_ShopSpriteTaken = false;
    bool m_CurrencyFeedbackPending = false;
    int32_t m_RewardArrivals = 0;
    std::array<OrvanEngine::Ref<HudSideButton>, 4> m_SideButtons{};
    bool m_SideButtonsFound = false;
    bool m_ButtonCUnlocked = false;
    std::map<int32_t, Game::HudButtonState> m_SideStates;
    void ResetSideStates();
    bool m_BarHiddenForMenu = false;
    static constexpr int32_t kNoSortingOrder = INT32_MIN;
    int32_t m_BaseSortingOrder = kNoSortingOrder;
    void FindSideButtons();
    SideButtonFacts SideFacts() const;
    void ApplySideLook(SideSlot slot, const SideButtonLook& look);
};

// The set-up's HUD entry: the HUD prefab, or a bare HUD where the data has none.
void InstallHudFactories();
void RegisterHudClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
