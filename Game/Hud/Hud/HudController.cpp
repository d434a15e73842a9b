/*
 * Runs the in-fight HUD: it turns game and UI events into what the counters, ability bar, side and
 * shop buttons, buff row, flying icons and combat texts show. Initialize wires the parts and hides
 * the HUD. OnEnable subscribes the handlers. Update then polls the floor, shows the HUD at its
 * first fight and hides it once the floor is gone. Coin gains are held in m_CoinsToLaunch, which
 * the coin counter treats as still in the air, until a sale, a count banner or LateUpdate sends
 * them flying, and landing icons pay them into the counter. Leaving a floor drops everything
 * pending and reads the counters from the player again.
 */
#include "Game/Hud/Hud/HudController.h"

#include "Game/Gameplay/Player/RewardQueue.h"
#include "Game/Hud/Hud/HudSpeedButton.h"
#include "Game/Hud/Hud/HudStatsPanel.h"
#include "Game/Presentation/Effects/RewardIndicator.h"
#include "Game/Rewards/PendingRewardPresenter.h"
#include "Game/Rewards/RewardIconList.h"

#include "Game/AppServices/Achievements/AchievementReporter.h"

#include "Game/Config/AppSettings.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Screens/Cheats/CheatMenuButton.h"
#include "Game/Screens/Debug/DebugConsole.h"
#include "Game/Screens/Widgets/FrameCounter.h"

#include "Game/Events/UiEvents.h"
#include "Game/Hud/Hud/DebugKeyShortcuts.h"
#include "Game/Hud/Hud/HudAlertState.h"
#include "Game/Hud/Hud/LabelledIconView.h"
#include "Game/Hud/Hud/HudPorts.h"
#include "Game/Hud/Hud/ItemButton.h"
#include "Game/Hud/Hud/UpgradeLevelCell.h"
#include "Game/Tutorials/TutorialScreenOverlay.h"
#include "Game/Hud/MainScreen/BannerOverlay.h"
#include "Game/Generic/GameObjectUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Base/Enum.h"
#include "Game/Bootstrap/RatingPrompt.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/DeviceTier.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Abilities/AbilityService.h"
#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Floors/KillRewards.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Shop/EventBadgeState.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuIds.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game::Hud
{
// Rounds down to a whole number, so 1234.9 reads "1234" and an amount is not shown before it is
// complete. The test is written as a negated "less than" so that NaN fails it too: NaN, both
// infinities and anything from 1e15 up give the unlimited text.
std::string FormatCounter(double amount)
{
    // Beyond 1e15 whole coins no longer read as a count (nor fit the counter).
    if (!(std::fabs(amount) < 1.0e15))
        return LocalizedText::Get(HudController::kUnlimitedKey);
    // The guard above keeps the number to at most 16 digits and a sign, so 32 characters hold it
    // with room to spare.
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", std::floor(amount));
    return text;
}

// The first failing fact decides the answer, so the order is part of the behaviour.
// OnAbilityButtonTapped logs just UseRunning and InputLocked; a tap during an active effect while
// another use is waiting answers EffectActive and is dropped silently.
HudTapRefusal CheckAbilityTap(const HudTapFacts& facts)
{
    if (!facts.fighting)
        return HudTapRefusal::NotFighting;
    if (!facts.hasAbility)
        return HudTapRefusal::NoAbility;
    if (!facts.hasHero)
        return HudTapRefusal::NoHero;
    if (facts.heroDeadOrHeld)
        return HudTapRefusal::HeroUnable;
    if (facts.heroBusy)
        return HudTapRefusal::Busy;
    if (facts.effectActive)
        return HudTapRefusal::EffectActive;
    if (facts.useRunning)
        return HudTapRefusal::UseRunning;
    if (facts.inputLocked)
        return HudTapRefusal::InputLocked;
    return HudTapRefusal::None;
}

namespace
{
// Null while there is no game model or the model has no current floor. Callers test the result
// every time, and it is read afresh on each call because the floor can change between frames.
FloorState* HudCurrentFloor()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_CurrentFloor() : nullptr;
}

Player* HudPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

// Goes through the player, so it is null without a model, without a player or without an active
// character. The result is used at once; m_AssignedHero is the one copy kept, and it is compared
// with this answer to notice a change of hero.
Character* HudActiveHero()
{
    Player* player = HudPlayer();
    return player ? player->get_ActiveCharacter() : nullptr;
}

bool HudFighting(const FloorState* floor) { return floor && floor->phase == static_cast<int32_t>(FloorPhase::Fight); }

// An effect of an exclusive ability holds the other abilities back; an effect without a definition holds nothing.
bool HudHeroHeldBack(const Character& hero)
{
    // One effect whose definition has Blocks set is enough. An effect kind that FindAbility does
    // not know is passed over, as the definition test comes first in the condition.
    for (const auto& [kind, value] : hero.ActiveEffects)
        if (const AbilityDefinition* definition = CharacterSeams::FindAbility(kind); definition && definition->Blocks)
            return true;
    return false;
}

// With the texts "Floor" and "Defeats", floor 12 with 3 defeats gives "FLOOR 12  DEFEATS 3". The
// words are put in upper case after the lookup, so the language texts may be in any case.
std::string HudFloorLine(const FloorState& floor)
{
    return TextUtils::ToUpper(LocalizedText::Get(HudController::kFloorKey)) + " " + std::to_string(floor.floorNumber) + "  " +
           TextUtils::ToUpper(LocalizedText::Get(HudController::kDefeatsKey)) + " " + std::to_string(floor.defeatCount);
}

void HudSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace

OrvanEngine::Ref<HudController> HudController::Current()
{
    return Ui::ServiceRegistry::GetObject(Ui::UiService::Hud).As<HudController>();
}

// Made at the first request and kept, so later callers get the same banner as long as it lives. A
// HUD without a parent takes the banner as its own child.
OrvanEngine::Ref<BannerOverlay> HudController::get_Banner()
{
    if (!m_Banner)
    {
        // A canvas of its own beside the HUD's, so it shows whether the HUD's content does or not.
        const OrvanEngine::Ref<OrvanEngine::Transform> parent = get_transform()->get_parent();
        m_Banner = BannerOverlay::Create(parent ? parent : get_transform());
    }
    return m_Banner;
}

// To be run once for a HUD. The ability buttons, the icon layers and the shop's sprite are guarded
// against a second making, but the click listeners are added on every run. The order counts: the
// canvas camera must be known before the layers and the coin preset take it, and hiding comes
// after the counters and gain labels exist.
void HudController::Initialize(const OrvanEngine::Ref<OrvanEngine::Camera>& uiCamera)
{
    ResetSideStates();
    if (m_Buttons.empty())
        CreateAbilityButtons();
    // An overlay canvas places its elements at screen points: its layers take no camera.
    const OrvanEngine::Ref<OrvanEngine::Canvas> canvas = GetComponent<OrvanEngine::Canvas>();
    // Stays null for an overlay canvas and also when there is no canvas at all. The same choice is
    // kept in m_CanvasCamera, because the later conversions from HUD positions to screen points
    // must agree with what the layers were given.
    const OrvanEngine::Ref<OrvanEngine::Camera> canvasCamera =
        canvas && canvas->get_renderMode() != OrvanEngine::RenderMode::ScreenSpaceOverlay ? uiCamera : OrvanEngine::Ref<OrvanEngine::Camera>();
    m_CanvasCamera = canvasCamera;
    // Remembered so that OnFloorPhaseChanged can put the canvas back to its authored order after
    // something has raised or lowered it.
    if (canvas)
        m_BaseSortingOrder = canvas->get_sortingOrder();
    Core::IAssetLoader* loader = Core::ServiceRegistry::get_AssetLoader();
    // A layer already wired in the prefab wins and nothing is loaded. Otherwise the icons go under
    // the HUD's parent, beside the HUD: switching Content off does not switch them off. The first
    // layer found becomes IconLayer and a second one, if there is any, SecondIconLayer; inactive
    // ones are searched too.
    if (!IconLayer && loader && ResourceUtil::Exists(kIconsPrefabPath))
        if (const OrvanEngine::Ref<OrvanEngine::GameObject> icons = loader->Instantiate(kIconsPrefabPath))
        {
            const OrvanEngine::Ref<OrvanEngine::Transform> parent = get_transform()->get_parent();
            icons->get_transform()->SetParent(parent ? parent : get_transform(), false);
            const OrvanEngine::ObjectArray<FlyingIconLayer> layers = icons->GetComponentsInChildren<FlyingIconLayer>(true);
            if (layers && layers.Length() > 0)
                IconLayer = layers[0];
            if (layers && layers.Length() > 1)
                SecondIconLayer = layers[1];
        }
    for (const OrvanEngine::Ref<FlyingIconLayer>& layer : {IconLayer, SecondIconLayer})
        if (layer)
            layer->Initialize(canvasCamera);
    // The counters, the level bar and the presets belong to this controller, so a strong reference
    // in their callbacks would form a cycle and keep the HUD alive. Each callback locks the weak
    // one and does nothing once the HUD is gone.
    const OrvanEngine::WeakRef<HudController> weakSelf(OrvanEngine::RefTo(this));
    if (Counters)
    {
        Counters->Collect();
        // A save's largest amount reads as the unlimited text on every counter of the panel.
        for (const OrvanEngine::Ref<CurrencyCounter>& counter : Counters->Counters)
            if (counter)
                counter->EnableUnlimitedDisplay(std::numeric_limits<double>::max());
        // Gives the coin counter a way to ask how much of the player's balance has not landed yet.
        // With 100 coins in the model and 30 flying, this answers 30. After the HUD's end it
        // answers 0, so nothing is held back any more.
        if (const OrvanEngine::Ref<CurrencyCounter> coins = Counters->Find(static_cast<int32_t>(CurrencyKind::Coins)))
            coins->InFlight = [weakSelf] {
                const OrvanEngine::Ref<HudController> self = weakSelf.Lock();
                return self ? self->get_CoinsInFlight() : 0.0;
            };
        // The level bar is looked for on the same object as the experience counter. RefreshPanel
        // relies on this when it compares a counter with m_LevelBar to send it down its own path.
        if (const OrvanEngine::Ref<CurrencyCounter> level = Counters->Find(PlayerLevelBar::kExperienceKind))
            m_LevelBar = level->get_gameObject()->GetComponent<PlayerLevelBar>();
        if (m_LevelBar)
            m_LevelBar->LevelledUp = [weakSelf](int32_t) {
                if (const OrvanEngine::Ref<HudController> self = weakSelf.Lock())
                    self->RefreshAbilityButtons();
            };
        // Fills in the parts of the coin preset that exist at run time only: where the icons land,
        // the camera for it and the sprite. OnCurrencyChanged checks the preset's target before it
        // lets coins wait for a flight, so without a counter panel gains go straight to the
        // counter.
        FlyingIconPreset& coins = m_Presets.At(FlyingIconPresets::KeyForCurrency(static_cast<int32_t>(CurrencyKind::Coins)));
        coins.target = Counters->GetTarget(static_cast<int32_t>(CurrencyKind::Coins));
        coins.targetCamera = canvasCamera;
        coins.sprites.clear();
        // Takes the sprite only if its sheet is loaded by now. The list was cleared just before,
        // so a missing sprite leaves it empty and does not keep an old one.
        if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
            if (const OrvanEngine::Ref<OrvanEngine::Sprite> sprite = cache->GetLoadedSprite(HudAbilityButton::kSheet, kCoinSprite))
                coins.sprites.push_back(sprite);
        m_Presets.SetCallback(0, [weakSelf](int32_t now, int32_t count, bool alternate, double amount) {
            if (const OrvanEngine::Ref<HudController> self = weakSelf.Lock())
                self->OnCoinsArrived(now, count, alternate, amount);
        });
    }
    // UpdateUnlockState has the same guard, and whichever runs first takes the sprite. The flag is
    // separate from the sprite, so an icon authored with no sprite counts as taken as well and the
    // alert icon can't be mistaken for the authored one later.
    if (ShopIcon && !m_ShopSpriteTaken)
    {
        m_ShopSprite = ShopIcon->get_sprite();
        m_ShopSpriteTaken = true;
    }
    // The gain labels are made here: made at a kill, in the fight, each would cost that frame its making.
    while (static_cast<int32_t>(m_GainLabels.size()) < kGainLabelLimit && MakeGainLabel())
    {
    }
    // Both listeners go through handlers that check the menu manager again at the tap, so a tap
    // during a window change is dropped there and not here.
    if (ShopButton)
        ShopButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &HudController::OnShopButtonTapped));
    if (MenuButton)
        MenuButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &HudController::OnMenuButtonTapped));
    // Hidden until the first fight, also when the prefab's wake has already subscribed (SetShown would skip it).
    m_Shown = true;
    // Passes SetShown's early return because m_Shown was just set to true. The hide is instant, so
    // its routine ends within this call and the buttons are refreshed on a settled HUD.
    SetShown(false);
    RefreshButtons();
    m_Initialised = true;
    PublishHudPorts(OrvanEngine::RefTo(this), ModePorts::Current());
    if (AppSettings::DebugConsoleEnabled)
        DebugConsole::Create(get_transform());
    if (AppSettings::CheatMenuEnabled)
        CheatMenuButton::Create(get_transform());
    ApplyDebugSwitch();
}

// Follows AppSettings::HudDebugEnabled. Switching on creates the counter; switching off merely
// looks for an existing one, inactive ones included, so a HUD that never showed it does not get
// one. m_DebugShown is stored before the search, otherwise Update would call this again every
// frame when no counter is found.
void HudController::ApplyDebugSwitch()
{
    m_DebugShown = AppSettings::HudDebugEnabled;
    const OrvanEngine::Ref<FpsCounter> counter = m_DebugShown ? FpsCounter::Create(get_transform()) : get_gameObject()->GetComponentInChildren<FpsCounter>(true);
    if (!counter)
        return;
    counter->get_gameObject()->SetActive(m_DebugShown);
    Log(std::string("HUD: the frame counter ") + (m_DebugShown ? "shows" : "hides"));
}

// Returns the fade's coroutine for a caller to wait on, or null when there is no overlay or
// nothing to hide, so callers must accept null. A null colour means DefaultOverlayColour. The
// colour is set for a show only, which leaves a fade-out in the colour it was shown with.
OrvanEngine::Ref<OrvanEngine::Coroutine> HudController::SetScreenOverlay(bool show, const OrvanEngine::Color* colour, float duration)
{
    TutorialScreenOverlay* overlay = TutorialScreenOverlay::Current();
    // Hiding what is not shown starts no fade.
    if (!overlay || (!show && !overlay->get_OverlayShown()))
        return nullptr;
    if (show)
        overlay->SetOverlayColour(colour ? *colour : DefaultOverlayColour);
    return overlay->SetOverlay(show, duration);
}

// The side button group switches at once while the ability buttons slide over the duration. The
// bar is activated before the slide in, since a button under an inactive bar would not be seen
// moving; on the way out the bar is left active so that the slide can be seen.
void HudController::AnimateSideButtons(bool shown, float duration)
{
    m_SideButtonsShown = shown;
    if (SideButtons)
        SideButtons->get_gameObject()->SetActive(shown);
    if (shown && AbilityBar)
        AbilityBar->get_gameObject()->SetActive(true);
    SlideAbilityButtons(shown, duration);
}

// The two ends of the bar move at another time than the middle. With d for kStaggerDelay, showing
// gives the middle buttons d and the ends 3d, so the bar fills from the middle outwards. Hiding
// gives the ends d and the middle 2d, so it empties from the ends inwards.
float HudController::SlideDelay(bool show, int32_t index)
{
    const bool outer = index == 0 || index == kButtonCount - 1;
    if (show)
        return kStaggerDelay + (outer ? 2.0f * kStaggerDelay : 0.0f);
    return kStaggerDelay + (outer ? 0.0f : kStaggerDelay);
}

// Starts one slide for each button that has a slider and returns at once; ShowRoutine waits for
// the end by polling AnyAbilityButtonAnimating. A duration of 0 places the buttons without a
// visible slide and writes no log line.
void HudController::SlideAbilityButtons(bool show, float duration)
{
    bool any = false;
    for (size_t i = 0; i < m_Buttons.size(); ++i)
    {
        const OrvanEngine::Ref<PanelSlider> slider = m_Buttons[i] ? m_Buttons[i]->Slider : nullptr;
        if (!slider)
            continue;
        const float delay = SlideDelay(show, static_cast<int32_t>(i));
        if (show)
        {
            // A button never slid yet stands where it was laid out: it comes from out of sight like the others.
            if (!slider->get_IsSetUp() && duration > 0.0f)
                slider->SlideOut(kSlideOutEasing, 0.0f, 0.0f);
            slider->SlideIn(kSlideInEasing, duration, delay);
        }
        // Only a laid-out bar gives the places: a hidden HUD's buttons are left until its first show.
        else if (slider->get_IsSetUp() || m_Shown)
            slider->SlideOut(kSlideOutEasing, duration, delay);
        any = true;
    }
    if (!any || duration <= 0.0f)
        return;
    char line[160];
    std::snprintf(line, sizeof line, "the ability buttons slide %s over %.2f s after %.2f, %.2f, %.2f and %.2f s, from frame %d", show ? "in" : "out",
                  static_cast<double>(duration), static_cast<double>(SlideDelay(show, 0)), static_cast<double>(SlideDelay(show, 1)),
                  static_cast<double>(SlideDelay(show, 2)), static_cast<double>(SlideDelay(show, 3)), OrvanEngine::Time::get_frameCount());
    Log(std::string(kLogPrefix) + line);
}

// Buttons that are inactive or have no slider do not count against the answer, so an empty bar
// counts as fully shown.
bool HudController::AllAbilityButtonsShown() const
{
    for (const OrvanEngine::Ref<HudAbilityButton>& button : m_Buttons)
        if (button && button->get_gameObject()->get_activeSelf() && button->Slider && !button->Slider->get_IsIn())
            return false;
    return true;
}

// Looks at the same buttons as AllAbilityButtonsShown, but an empty bar answers false here.
// ShowRoutine depends on that: with no sliding button its wait ends at once.
bool HudController::AnyAbilityButtonAnimating() const
{
    for (const OrvanEngine::Ref<HudAbilityButton>& button : m_Buttons)
        if (button && button->get_gameObject()->get_activeSelf() && button->Slider && button->Slider->get_IsAnimating())
            return true;
    return false;
}

void HudController::OnRewardPopupFinished()
{
    // Emptied alone the bar would stay empty for the rest of the run.
    ClearAbilityBar();
    CreateAbilityButtons();
    AssignAbilities(HudActiveHero());
}

// Brings back the bar that OnMenuClosed hid. With window 23 open, the base screen, the shop or no
// window coming restores it. With 23 already gone, only "no window coming" does, and only if
// m_BarHiddenForMenu says that window was the reason. A shop coming after 23 has closed therefore
// leaves the bar hidden.
void HudController::OnMenuOpening(MenuId, MenuId next)
{
    const int32_t id = static_cast<int32_t>(next);
    if (id != 0 && id != kBaseScreenMenu && id != kShopMenu)
        return;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!AbilityBar || AbilityBar->get_gameObject()->get_activeSelf())
        return;
    // No menu coming after window 23 was taken down by another window: the bar it hid comes back all the same.
    const bool specialOpen = manager && manager->IsMenuOpen(kSpecialMenu);
    if (!specialOpen && !(id == 0 && m_BarHiddenForMenu))
        return;
    m_BarHiddenForMenu = false;
    AbilityBar->get_gameObject()->SetActive(true);
    Log(std::string(kLogPrefix) + "ability bar shown again over window 23, window " + std::to_string(id) + " coming, at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()));
}

// Works on the second argument, the menu that is on top after the change. The cast gives null for
// a null object or one that is no canvas menu, and both are ignored. The flag is set so that
// OnMenuOpening can tell this hiding from one made elsewhere.
void HudController::OnMenuClosed(AnyObject, AnyObject next)
{
    const auto* menu = dynamic_cast<const CanvasMenuBase*>(next);
    if (!menu || menu->MenuId() != kSpecialMenu || !AbilityBar || !AbilityBar->get_gameObject()->get_activeSelf())
        return;
    AbilityBar->get_gameObject()->SetActive(false);
    m_BarHiddenForMenu = true;
    Log(std::string(kLogPrefix) + "ability bar hidden, window 23 on top, at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}

// Appends kButtonCount buttons and does not clear older ones, so callers make sure the list is
// empty first. A button's place in m_Buttons is its slot number, and ButtonAt, the tap callback
// and kSpecialSlot all count on that order.
void HudController::CreateAbilityButtons()
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(kButtonPrefabPath);
    for (int32_t i = 0; i < kButtonCount; ++i)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go;
        if (prefab)
            go = OrvanEngine::Object::Instantiate(prefab).As<OrvanEngine::GameObject>();
        if (!go)
        {
            // A bare button fills its slot.
            go = OrvanEngine::New<OrvanEngine::GameObject>("HudAbilityButton");
            const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
            rect->set_anchorMin(OrvanEngine::Vector2(0, 0));
            rect->set_anchorMax(OrvanEngine::Vector2(1, 1));
            rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
        }
        OrvanEngine::Ref<HudAbilityButton> button = go->GetComponent<HudAbilityButton>();
        if (!button)
            button = go->AddComponent<HudAbilityButton>();
        // Each button fills its slot of the bar (the slots' anchors place them).
        OrvanEngine::Ref<OrvanEngine::Transform> slot = AbilityBar && i < AbilityBar->get_childCount() ? AbilityBar->GetChild(i) : OrvanEngine::Ref<OrvanEngine::Transform>();
        // The slot's own anchors place the button. A bar with fewer children than buttons takes
        // the remaining ones directly, and without a bar they stay unparented but are still set up
        // and listed.
        if (slot)
            go->get_transform()->SetParent(slot, false);
        else if (AbilityBar)
            go->get_transform()->SetParent(AbilityBar, false);
        go->get_transform()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        // A prefab that brings its own slider keeps its direction. The one added here slides
        // downwards, and it must exist before the first SlideAbilityButtons, which skips buttons
        // without one.
        if (!button->Slider)
        {
            button->Slider = go->AddComponent<PanelSlider>();
            button->Slider->Direction = PanelSlider::kDown;
        }
        // Starts with ability 0, meaning none, until AssignAbilities fills the ordinary slots.
        // Whether a slot is the special one is settled here, as AssignAbilities leaves that slot
        // alone.
        button->Setup(0, i == kSpecialSlot);
        // Weakly: the controller keeps its buttons, a strong capture would keep both for ever.
        const OrvanEngine::WeakRef<HudController> weakSelf(OrvanEngine::RefTo(this));
        button->Bind(i, [weakSelf](int32_t slotIndex) {
            const OrvanEngine::Ref<HudController> self = weakSelf.Lock();
            if (!self)
                return;
            if (slotIndex == kSpecialSlot)
                self->OnSpecialButtonTapped();
            else
                self->OnAbilityButtonTapped(slotIndex);
        });
        go->SetActive(true);
        m_Buttons.push_back(button);
    }
}

// Takes the buttons from the back and destroys each object before its reference leaves the list.
// m_AssignedHero is cleared as well: the next buttons carry no abilities, and Update must see a
// difference from the active hero to assign them again.
void HudController::ClearAbilityBar()
{
    while (!m_Buttons.empty())
    {
        if (const OrvanEngine::Ref<HudAbilityButton>& last = m_Buttons.back())
            OrvanEngine::Object::Destroy(last->get_gameObject());
        m_Buttons.pop_back();
    }
    m_AssignedHero = nullptr;
}

// Fills the ordinary slots in the order of the hero's ids, without gaps. With three ordinary slots
// and ids 5, 0, 7, the first two buttons get 5 and 7 and the third is cleared with 0. Ids beyond
// the last ordinary slot are dropped, and a null character clears them all.
void HudController::AssignAbilities(Character* character)
{
    if (m_Buttons.empty())
        CreateAbilityButtons();
    // Stored even when it is null. Update compares it with the active hero each frame, so without
    // this the bar would be set up again every frame.
    m_AssignedHero = character;
    std::vector<int32_t> kinds;
    if (character)
        for (int32_t id : character->AbilityIds)
            if (id != 0 && static_cast<int32_t>(kinds.size()) < kSpecialSlot)
                kinds.push_back(id);
    for (int32_t i = 0; i < kSpecialSlot; ++i)
        if (const OrvanEngine::Ref<HudAbilityButton> button = ButtonAt(i))
            button->Setup(i < static_cast<int32_t>(kinds.size()) ? kinds[static_cast<size_t>(i)] : 0, false);
    std::string line = std::string(kLogPrefix) + "ability bar";
    for (int32_t i = 0; i < kSpecialSlot; ++i)
    {
        const OrvanEngine::Ref<HudAbilityButton> button = ButtonAt(i);
        line += std::string(i == 0 ? ": " : ", ") + (button && button->get_IsKnown() ? button->get_Name() : "-");
    }
    Log(line);
    RefreshAbilityButtons();
}

// Answers null for an index outside the list, so callers can ask for kSpecialSlot before the
// buttons exist.
OrvanEngine::Ref<HudAbilityButton> HudController::ButtonAt(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(m_Buttons.size()))
        return nullptr;
    return m_Buttons[static_cast<size_t>(index)];
}

// Without a hero the buttons keep their last look. A held hero disables every button, the special
// one included; an effect that holds abilities back disables the ordinary ones and leaves the
// special one usable, since it opens a window and uses no ability.
void HudController::RefreshAbilityButtons()
{
    Character* hero = HudActiveHero();
    if (!hero)
        return;
    const bool held = hero->IsHeld;
    const bool heldBack = HudHeroHeldBack(*hero);
    for (int32_t i = 0; i < static_cast<int32_t>(m_Buttons.size()); ++i)
    {
        const OrvanEngine::Ref<HudAbilityButton>& button = m_Buttons[static_cast<size_t>(i)];
        if (!button)
            continue;
        if (held)
            button->Refresh(true, false, m_Queries);
        else if (i == kSpecialSlot)
            button->Refresh(true, true, m_Queries);
        else
            button->Refresh(true, !heldBack, m_Queries);
    }
}

// Gathers the facts of this moment and lets CheckAbilityTap judge them, so the look of the button
// does not decide whether a tap counts. An accepted tap either uses the ability at once or, for an
// aimed one, parks its kind in m_Pending until Update sees a direction.
void HudController::OnAbilityButtonTapped(int32_t index)
{
    const OrvanEngine::Ref<HudAbilityButton> button = ButtonAt(index);
    Character* hero = HudActiveHero();
    const int32_t kind = button ? button->get_Ability() : 0;
    HudTapFacts facts;
    facts.fighting = HudFighting(HudCurrentFloor());
    // A kind other than 0 can only have come from an existing button, so the button is not null
    // where it is asked here.
    facts.hasAbility = kind != 0 && button->get_IsKnown();
    facts.hasHero = hero != nullptr;
    if (hero)
    {
        facts.heroDeadOrHeld = hero->IsDead || hero->IsHeld;
        facts.heroBusy = hero->get_IsBusy();
        // An effect of this very ability refuses the tap, whether it is listed among the skill
        // effects or the active effects. Effects of other abilities do not count here.
        facts.effectActive = hero->SkillEffects.ContainsKey(kind) || hero->ActiveEffects.ContainsKey(kind);
    }
    // One aimed use can wait at a time. Update clears m_Pending when the use goes out or the fight
    // stops, and OnGameFloorExited clears it too.
    facts.useRunning = m_Pending != 0;
    const OrvanEngine::Ref<GameplayInput> input = ServiceRegistry::get_Input();
    facts.inputLocked = input && input->get_AnimationLock() > 0.0f;
    const HudTapRefusal refusal = CheckAbilityTap(facts);
    if (refusal == HudTapRefusal::UseRunning)
        LogWarning(kUseRunningWarning);
    else if (refusal == HudTapRefusal::InputLocked)
        Log(kInputLockedLine);
    if (refusal != HudTapRefusal::None)
        return;
    if (IsAimed && IsAimed(kind))
    {
        // The use waits for a new direction: an older one does not count.
        m_Pending = kind;
        m_Aim = OrvanEngine::Vector3(0, 0, 0);
        return;
    }
    UseAbility(kind);
}

// The hero is read again and not passed in, because an aimed use can come frames after its tap and
// the active hero may have changed by then. Without a hero or a service the use is dropped
// quietly.
void HudController::UseAbility(int32_t kind)
{
    Character* hero = HudActiveHero();
    AbilityService* service = AbilityService::Current();
    if (!hero || !service)
        return;
    // The button is looked up for the log line alone. If the bar has changed since the tap and no
    // button carries this kind, the number is written in place of the name.
    const OrvanEngine::Ref<HudAbilityButton> named = [&] {
        for (const OrvanEngine::Ref<HudAbilityButton>& b : m_Buttons)
            if (b && b->get_Ability() == kind)
                return b;
        return OrvanEngine::Ref<HudAbilityButton>();
    }();
    Log(std::string(kLogPrefix) + "ability button tapped: " + (named ? named->get_Name() : std::to_string(kind)));
    service->UseAbility(*hero, kind, nullptr, -1.0f);
}

// Just stored: Update uses it while a use is waiting. A tap on an aimed ability sets it back to
// zero, so a direction sent before the tap has no effect.
void HudController::SetAimDirection(float x, float y, float z) { m_Aim = OrvanEngine::Vector3(x, y, z); }

// Opens the window in phases 1 to 6 of a floor, which is wider than the fight that ability taps
// need. A manager that is busy changing windows swallows the tap, and nothing is queued for later.
void HudController::OnSpecialButtonTapped()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    const FloorState* floor = HudCurrentFloor();
    if (floor && floor->phase >= 1 && floor->phase <= 6)
        manager->OpenMenu(kSpecialMenu);
}

// Collects what the shop button's look depends on, read anew at each call. Drawing and tapping
// both go through it, so a tap is judged by the present facts even if the button was drawn
// earlier. Without a player the level is 0 and the player's flags keep their defaults.
ShopLookFacts HudController::ShopFacts() const
{
    ShopLookFacts facts;
    const HudAlertSettings& settings = HudAlertSettings::Current();
    facts.unlockLevel = settings.shopUnlockLevel;
    facts.firstSwitch = settings.firstAlertSwitch;
    facts.offerSwitch = settings.offerAlertSwitch;
    if (const Player* player = HudPlayer())
    {
        facts.level = player->level;
        facts.runActive = player->modeState.get_IsRunActive();
        facts.firstFlag = PlayerAlerts::Get(*player, PlayerAlerts::kFirstKey);
        facts.offerFlag = PlayerAlerts::Get(*player, PlayerAlerts::kOfferKey);
    }
    else
        facts.level = 0;
    if (const Ui::InputController* input = Ui::ServiceRegistry::get_Input())
        facts.inputOverride = input->GetInputOverride(kShopInputSlot);
    if (const OrvanEngine::Ref<HudAlertState> alerts = HudAlertState::Current())
        facts.shopAlert = alerts->get_ShopAlert();
    facts.eventNews = EventBadgeState::HasNews();
    return facts;
}

// Writes the whole look to the widgets on every call, so it also repairs one that something else
// changed. The log line alone depends on a change. It is cheap enough to call after any event that
// may affect the shop.
void HudController::UpdateUnlockState()
{
    const ShopLook look = DecideShopLook(ShopFacts());
    // The authored icon, taken before the alert icon first replaces it (the alert state may ask before the set-up).
    if (ShopIcon && !m_ShopSpriteTaken)
    {
        m_ShopSprite = ShopIcon->get_sprite();
        m_ShopSpriteTaken = true;
    }
    // An unlocked button gets a null material, which returns its images to their default one; a
    // locked button takes the shared disabled material.
    const OrvanEngine::Ref<OrvanEngine::Material> material = look.unlocked ? OrvanEngine::Ref<OrvanEngine::Material>() : Ui::ServiceRegistry::get_DisabledMaterial();
    if (ShopButton)
        ShopButton->set_interactable(look.unlocked);
    if (ShopGroup)
        ShopGroup->set_alpha(look.unlocked ? 1.0f : 0.5f);
    for (const OrvanEngine::Ref<OrvanEngine::UI::Image>& graphic : {ShopIcon, ShopBackground})
        if (graphic)
            graphic->set_material(material);
    // Both conditions are needed for the alert icon: without an alert sprite the authored one
    // stays and the badge alone carries the alert.
    if (ShopIcon)
        ShopIcon->set_sprite(look.alert && ShopAlertSprite ? ShopAlertSprite : m_ShopSprite);
    if (ShopBadge)
        ShopBadge->SetActive(look.alert);
    // The separate flag makes the first look count as a change even if it equals the default value
    // of m_ShopLook.
    if (m_ShopLookDrawn && look == m_ShopLook)
        return;
    m_ShopLook = look;
    m_ShopLookDrawn = true;
    Log(std::string(kLogPrefix) + "shop button " + (!look.unlocked ? "locked" : look.alert ? "open, with its alert" : "open") + ", at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()));
}

void HudController::OnPlayerLevelChecked(Player*, bool levelledUp)
{
    // The level bar counts the experience itself: only the buttons follow the new level here.
    if (!levelledUp)
        return;
    // The level bar (the panel's third kind) rolls its own level over: refreshed here it would count the gain twice.
    RefreshButtons();
}

// Searches once. The flag is set before the group is checked, so a HUD without side buttons is not
// searched again by the mark refreshes that run every frame. The prefab must therefore have its
// side buttons in place before the first call.
void HudController::FindSideButtons()
{
    if (m_SideButtonsFound)
        return;
    m_SideButtonsFound = true;
    if (!SideButtons)
        return;
    const OrvanEngine::ObjectArray<HudSideButton> found = SideButtons->GetComponentsInChildren<HudSideButton>(true);
    for (int32_t i = 0; found && i < found.Length(); ++i)
    {
        const OrvanEngine::Ref<HudSideButton>& button = found[i];
        // The first of a slot counts (the data builder refuses a second).
        if (!button || button->Slot < 0 || button->Slot >= static_cast<int32_t>(m_SideButtons.size()) || m_SideButtons[static_cast<size_t>(button->Slot)])
            continue;
        m_SideButtons[static_cast<size_t>(button->Slot)] = button;
        // Button C's tap is the menu button's.
        if (button->Slot != static_cast<int32_t>(SideSlot::C))
            button->Listen();
    }
}

// A negative slot turns into a very large unsigned number and fails the same range test, so it
// answers null like one beyond the end.
OrvanEngine::Ref<HudSideButton> HudController::get_SideButton(SideSlot slot) const
{
    const auto i = static_cast<size_t>(slot);
    return i < m_SideButtons.size() ? m_SideButtons[i] : nullptr;
}

// Starts from the player's facts, or from default ones without a player, and adds what the HUD
// itself knows. The floor is asked for its kind only when it has a definition; otherwise
// standardFloor keeps its default.
SideButtonFacts HudController::SideFacts() const
{
    const Player* player = HudPlayer();
    SideButtonFacts facts = player ? SideFactsOf(*player) : SideButtonFacts();
    facts.buttonCUnlocked = m_ButtonCUnlocked;
    facts.statusMarkA = HudAlertSettings::Current().offerAlertSwitch;
    if (const FloorState* floor = HudCurrentFloor(); floor && floor->definition)
        facts.standardFloor = FloorState::IsStandardFloor(*floor);
    if (const Ui::InputController* input = Ui::ServiceRegistry::get_Input())
        facts.inputOverride = input->GetInputOverride(kShopInputSlot);
    return facts;
}

// Writes a log line just when Apply answers true, which keeps the mark refreshes of every frame
// out of the log. Slot C passes false as the second argument, in line with its tap being handled
// by the menu button.
void HudController::ApplySideLook(SideSlot slot, const SideButtonLook& look)
{
    const OrvanEngine::Ref<HudSideButton> button = get_SideButton(slot);
    if (!button || !button->Apply(look, slot != SideSlot::C))
        return;
    Log(std::string(kLogPrefix) + "side button " + SideSlotName(slot) + " " + (!look.shown ? "hidden" : !look.unlocked ? "locked" : "open") +
        (look.shown && look.mark ? ", marked" : "") + ", at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}

// Decides all side buttons from one snapshot of the facts, so they can't disagree within a pass.
// The shop button's look is drawn at the end in either case, with or without the HUD flag.
void HudController::RefreshButtons()
{
    // The achievements follow what the buttons do: a new floor, a new level, the start.
    App::AchievementReporter::CheckAll();
    FindSideButtons();
    const SideButtonFacts facts = SideFacts();
    const SideButtonLooks looks = DecideSideButtons(facts);
    if (facts.hudFlag)
    {
        if (Counters)
            for (const CurrencyKind kind : {CurrencyKind::Coins, CurrencyKind::Gems, CurrencyKind::Keys, CurrencyKind::Energy})
                Counters->SetActive(static_cast<int32_t>(kind), true);
        for (int32_t slot = 0; slot < static_cast<int32_t>(looks.size()); ++slot)
        {
            SideButtonLook look = looks[static_cast<size_t>(slot)];
            // Button C stays usable: nothing in the game opens the intro feature yet, and the base screen is every save's.
            if (slot == static_cast<int32_t>(SideSlot::C))
                look.unlocked = true;
            // Must come after the line that opens button C: a lock held through SetButtonFlag then
            // wins over it, and C can be locked like the others.
            if (IsButtonHeld(slot))
                look.unlocked = false;
            ApplySideLook(static_cast<SideSlot>(slot), look);
        }
        // The shop button's visibility belongs to this method, and its lock and alert to
        // UpdateUnlockState. On a standard floor it is hidden whatever its look says.
        if (ShopButton)
            ShopButton->get_gameObject()->SetActive(!facts.standardFloor);
    }
    else
    {
        // Without the HUD's flag the new buttons stay hidden; the menu and shop buttons and the counters, which
        // every save had before the flag meant anything, are left as they are.
        for (const SideSlot slot : {SideSlot::A, SideSlot::B, SideSlot::D})
            ApplySideLook(slot, SideButtonLook{});
    }
    UpdateUnlockState();
}

// Changes the mark in a copy of the look last applied, so the lock and visibility that
// RefreshButtons decided stay as they are. A hidden button is skipped and gets its mark with the
// next full refresh. This makes it light enough for Update to call every frame.
void HudController::RefreshMarkA()
{
    FindSideButtons();
    if (const OrvanEngine::Ref<HudSideButton> button = get_SideButton(SideSlot::A); button && button->get_Look().shown)
    {
        SideButtonLook look = button->get_Look();
        look.mark = DecideMarkA(SideFacts());
        ApplySideLook(SideSlot::A, look);
    }
}

// Same way as RefreshMarkA, with B's own rule for the mark. The facts are gathered again for each
// button, so a change between two calls is seen.
void HudController::RefreshMarkB()
{
    FindSideButtons();
    if (const OrvanEngine::Ref<HudSideButton> button = get_SideButton(SideSlot::B); button && button->get_Look().shown)
    {
        SideButtonLook look = button->get_Look();
        look.mark = DecideMarkB(SideFacts());
        ApplySideLook(SideSlot::B, look);
    }
}

// Button C goes through ApplySideLook like the rest here; only its tap is treated differently.
void HudController::RefreshMarkC()
{
    FindSideButtons();
    if (const OrvanEngine::Ref<HudSideButton> button = get_SideButton(SideSlot::C); button && button->get_Look().shown)
    {
        SideButtonLook look = button->get_Look();
        look.mark = DecideMarkC(SideFacts());
        ApplySideLook(SideSlot::C, look);
    }
}

// Unlike the marks of A, B and C this one is not refreshed by Update. It follows the companion
// events and the Start phase, so a new cause for this mark needs its own call.
void HudController::RefreshMarkD()
{
    FindSideButtons();
    if (const OrvanEngine::Ref<HudSideButton> button = get_SideButton(SideSlot::D); button && button->get_Look().shown)
    {
        SideButtonLook look = button->get_Look();
        look.mark = DecideMarkD(SideFacts());
        ApplySideLook(SideSlot::D, look);
    }
}

// The flag stays set for the HUD's life, as ResetSideStates does not touch it. It reaches the
// decision through SideFacts.
void HudController::UnlockButtonC()
{
    m_ButtonCUnlocked = true;
    RefreshButtons();
}

// Goes by the look that was last applied, so what the player sees is what counts. Slot C is
// refused because its tap arrives at OnMenuButtonTapped, and answering here too would handle it
// twice.
void HudController::OnSideButtonTapped(int32_t slot)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    const OrvanEngine::Ref<HudSideButton> button = get_SideButton(static_cast<SideSlot>(slot));
    if (!manager || manager->get_IsBusy() || !button || slot == static_cast<int32_t>(SideSlot::C))
        return;
    const SideButtonLook& look = button->get_Look();
    if (!look.shown || !look.unlocked)
        return;
    Log(std::string(kLogPrefix) + "side button " + SideSlotName(static_cast<SideSlot>(slot)) + " tapped: window " + std::to_string(button->Menu) + ", option " +
        std::to_string(button->Option));
    manager->OpenMenu(button->Menu, button->Option, nullptr, false, true, 0.0f);
}

// Gives every slot from 0 to E a fresh, unlocked state. SetButtonFlag throws for a slot without an
// entry, so this has to run before the first lock. Entering a floor runs it again, which lets go
// of any lock still held.
void HudController::ResetSideStates()
{
    m_SideStates.clear();
    for (int32_t slot = 0; slot <= static_cast<int32_t>(SideSlot::E); ++slot)
        m_SideStates[slot] = Game::HudButtonState{};
}

// Holds a side button locked or lets it go. An unknown slot throws, as that is a mistake in the
// caller. Setting the value it already has returns early and so avoids a full refresh and a log
// line.
void HudController::SetButtonFlag(int32_t button, bool locked)
{
    const auto it = m_SideStates.find(button);
    if (it == m_SideStates.end())
        ThrowKeyNotFound("HUD: no side button " + std::to_string(button));
    if (it->second.locked == locked)
        return;
    it->second.locked = locked;
    Log(std::string(kLogPrefix) + "side button " + SideSlotName(static_cast<SideSlot>(button)) + (locked ? " held locked" : " let go"));
    RefreshButtons();
}

// The lenient counterpart of SetButtonFlag: an unknown slot counts as not held and does not throw,
// since RefreshButtons asks for every look it has.
bool HudController::IsButtonHeld(int32_t button) const
{
    const auto it = m_SideStates.find(button);
    return it != m_SideStates.end() && it->second.locked;
}

// Lights the mark on the special button, which opens window 23. Entering the next floor clears it
// in OnFloorEntered.
void HudController::MarkWindowButton()
{
    if (const OrvanEngine::Ref<HudAbilityButton> button = ButtonAt(kSpecialSlot))
        button->SetMark(true);
}

void HudController::OnItemMarked(ItemStack*) { MarkWindowButton(); }

void HudController::OnPlayerFlagAdded(Player*, const std::string&) { RefreshButtons(); }

void HudController::OnCardChanged(Player*, const std::string&, bool)
{
    RefreshMarkD();
    RefreshButtons();
}

void HudController::OnCardSeen(Player*, const std::string&, bool) { RefreshMarkD(); }

void HudController::OnRewardGranted(Player*, Reward* reward)
{
    if (reward && reward->get_HasType())
        UpdateUnlockState();
}

// The buff row shows from Fight up to and including Reward, by the numeric order of the phases. It
// is switched here, before the phase changes, and only when its state differs, so a step from one
// fighting phase to the next does nothing. A player without characters leaves the row as it was.
void HudController::OnFloorPhaseChanging(FloorPhase, FloorPhase next, float)
{
    const Player* player = HudPlayer();
    if (!player || player->characters.empty() || !BuffRow)
        return;
    const int32_t phase = static_cast<int32_t>(next);
    const bool fighting = phase >= static_cast<int32_t>(FloorPhase::Fight) && phase <= static_cast<int32_t>(FloorPhase::Reward);
    const OrvanEngine::Ref<OrvanEngine::GameObject> row = BuffRow->get_gameObject();
    if (row->get_activeSelf() == fighting)
        return;
    row->SetActive(fighting);
    Log(std::string(kLogPrefix) + "buff row " + (fighting ? "shown" : "hidden") + " for phase " + EnumText(next) + ", at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()));
}

// Restores the canvas order at every phase change. Before Initialize has read the authored order,
// kNoSortingOrder marks it as unknown and the canvas is left alone.
void HudController::OnFloorPhaseChanged(FloorPhase, FloorPhase next)
{
    if (const OrvanEngine::Ref<OrvanEngine::Canvas> canvas = GetComponent<OrvanEngine::Canvas>(); canvas && m_BaseSortingOrder != kNoSortingOrder)
        canvas->set_sortingOrder(m_BaseSortingOrder);
    if (next == FloorPhase::Start)
        RefreshMarkD();
}

// Pulses the button of an ability that has come off its cooldown, for the active hero only. The
// search stops at the first ordinary button with this ability even when it is off screen, so a
// second button with the same ability does not pulse in its place.
void HudController::OnAbilityReady(Character* character, SkillKind kind)
{
    if (!character || character != HudActiveHero())
        return;
    const int32_t ability = static_cast<int32_t>(kind);
    for (size_t i = 0; i < m_Buttons.size(); ++i)
    {
        const OrvanEngine::Ref<HudAbilityButton>& button = m_Buttons[i];
        if (!button || button->get_IsSpecial() || button->get_Ability() != ability)
            continue;
        // The first button of the ability, and only while it is on screen.
        if (button->Pulse && button->get_gameObject()->get_activeInHierarchy())
        {
            button->Pulse->PulseOnce();
            Log(std::string(kLogPrefix) + "ability button " + std::to_string(i) + " pulses, " + button->get_Name() + " ready, at frame " +
                std::to_string(OrvanEngine::Time::get_frameCount()));
        }
        return;
    }
}

void HudController::OnBoostEnded()
{
    if (Ui::RatingPrompt* prompt = Ui::ServiceRegistry::get_RatingPrompt())
        prompt->TryShow(Ui::RatingPrompt::kReasonHud);
}

// Just notes that money was spent. The counters are brought up to date by Update once no icons are
// flying, because a reset now would drop the amounts still on their way. A free upgrade changes no
// balance and needs none of this.
void HudController::OnItemUpgraded(Character*, ItemStack*, int32_t, bool free)
{
    if (!free)
        m_CurrencyFeedbackPending = true;
}

// The pending amounts must go first: the coin counter asks for what is in the air, and refreshed
// before that it would still hold those coins back.
void HudController::ResetFlyingIcons()
{
    for (const OrvanEngine::Ref<FlyingIconLayer>& layer : {IconLayer, SecondIconLayer})
        if (layer)
            layer->ClearPendingAmounts();
    if (Counters)
        Counters->RefreshAll();
    RefreshCoins();
}

namespace
{
// Opens the window when neither base screen is on top, else closes the top one.
void HudToggleBaseScreen(int32_t menuId)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    // Both buttons share this rule. With the shop on top, a tap on the menu button closes the shop
    // and does not open the base screen over it; a second tap is needed for that. With any other
    // window or none on top, the button's own window opens.
    const int32_t top = manager->GetTopMenuId();
    if (top == HudController::kBaseScreenMenu || top == HudController::kShopMenu)
        manager->CloseMenu(true);
    else
        manager->OpenMenu(menuId);
}
} // namespace

// The lock is decided anew at the tap, so a button drawn as open before the facts changed does not
// open the shop.
void HudController::OnShopButtonTapped()
{
    if (DecideShopLook(ShopFacts()).unlocked)
        HudToggleBaseScreen(kShopMenu);
}

void HudController::OnMenuButtonTapped() { HudToggleBaseScreen(kBaseScreenMenu); }

// Sets the HUD up for a new floor. Held locks are dropped and the alert record updated before
// RefreshButtons, which reads both. A null floor still resets the buttons and leaves the floor
// text and the progress as they were.
void HudController::OnFloorEntered(FloorState* floor)
{
    ResetSideStates();
    AssignAbilities(HudActiveHero());
    RefreshCoins();
    // The mode enters the floor before its event 1: the alert record is brought up to date here first (the
    // event's pass repeats it to no effect), else the button would show a stale alert for a frame.
    if (const OrvanEngine::Ref<HudAlertState> alerts = HudAlertState::Current())
        alerts->OnFloorEntered(floor);
    if (const OrvanEngine::Ref<HudAbilityButton> special = ButtonAt(kSpecialSlot))
        special->SetMark(false);
    RefreshButtons();
    if (floor)
    {
        m_FloorText = HudFloorLine(*floor);
        HudSetText(FloorCounter, m_FloorText);
        if (Progress)
            Progress->SetFloor(floor->floorNumber);
    }
}

// Writes the floor line again, since its defeat count grows during the fight. Between floors the
// last text stays. m_FloorText is kept beside the label so that the log can name it even if the
// HUD has no such label.
void HudController::RefreshProgress()
{
    if (const FloorState* floor = HudCurrentFloor())
    {
        m_FloorText = HudFloorLine(*floor);
        HudSetText(FloorCounter, m_FloorText);
    }
}

// Coins the player already owns but the counter does not show yet: those waiting for a launch plus
// those on both layers. With 30 waiting and 12.5 on the first layer this gives 42.5. A launch
// moves coins from the first part to the second, so the sum must not count them in both.
double HudController::get_CoinsInFlight() const
{
    double pending = m_CoinsToLaunch;
    for (const OrvanEngine::Ref<FlyingIconLayer>& layer : {IconLayer, SecondIconLayer})
        if (layer)
            pending += layer->get_PendingAmount();
    return pending;
}

std::string HudController::CoinCounterReading() const
{
    Player* player = HudPlayer();
    // Amounts a save can make huge are written short.
    const auto amount = [](double value) {
        char text[40];
        std::snprintf(text, sizeof text, std::fabs(value) < 1.0e15 ? "%.4f" : "%g", value);
        return std::string(text);
    };
    // Puts the three numbers side by side so that a log reader can check them: what the counter
    // shows and what is in the air should make up the player's balance.
    return "coin counter reads " + m_CoinText + ", " + amount(get_CoinsInFlight()) + " in the air, " +
           amount(player ? player->GetCurrency(CurrencyKind::Coins) : 0.0) + " in all";
}

// With a coin counter on the panel, the counter works out its own reading and this method keeps a
// copy of the text for the log. Without one the plain label gets the full balance, written only
// when its text changes.
void HudController::RefreshCoins()
{
    Player* player = HudPlayer();
    if (!player)
        return;
    if (const OrvanEngine::Ref<CurrencyCounter> counter = Counters ? Counters->Find(static_cast<int32_t>(CurrencyKind::Coins)) : nullptr)
    {
        counter->Refresh();
        m_CoinText = counter->get_Text();
        // Written once a batch of coins has landed (nothing left in the air), not at each icon's landing;
        // a change with nothing flying is written at once.
        const double model = player->GetCurrency(CurrencyKind::Coins);
        // The balance is compared as well as the text, because a change too small to alter the
        // rounded text still deserves a line. The line waits while anything is in the air, so a
        // flight of ten icons gives one line and not ten.
        if ((m_CoinText != m_LoggedCoinText || !(model == m_LoggedCoins)) && !(get_CoinsInFlight() > 0.0))
        {
            m_LoggedCoinText = m_CoinText;
            m_LoggedCoins = model;
            Log(std::string(kLogPrefix) + CoinCounterReading() + ", at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
        }
        return;
    }
    const std::string text = FormatCounter(player->GetCurrency(CurrencyKind::Coins));
    if (text == m_CoinText)
        return;
    m_CoinText = text;
    HudSetText(CoinCounter, text);
}

// Refreshes the panel's counters except the coins. An onlyKind of 0 means all of them, another
// value just the counter of that kind. The punch is for a gain; refreshes at a show or a floor's
// end pass false.
void HudController::RefreshPanel(int32_t onlyKind, bool punch)
{
    if (!Counters || !HudPlayer())
        return;
    for (const OrvanEngine::Ref<CurrencyCounter>& counter : Counters->Counters)
    {
        // The coins have their own path: what is in the air is not on the counter yet.
        if (!counter || counter->Kind == static_cast<int32_t>(CurrencyKind::Coins) || (onlyKind != 0 && counter->Kind != onlyKind))
            continue;
        // The level bar is itself one of the panel's counters. It is recognised by identity and
        // sent to its own refresh, so it is neither punched nor logged here.
        if (m_LevelBar && counter == m_LevelBar)
        {
            RefreshLevelBar();
            continue;
        }
        counter->Refresh();
        if (punch)
            counter->Punch();
        // A kind outside the array shares the first or last entry, which keeps the index in range.
        // At worst two such counters take turns in one entry and write a few more log lines.
        const size_t slot = static_cast<size_t>(std::clamp(counter->Kind, 0, static_cast<int32_t>(m_PanelLogged.size()) - 1));
        if (counter->get_Text() == m_PanelLogged[slot])
            continue;
        m_PanelLogged[slot] = counter->get_Text();
        Log(std::string(kLogPrefix) + "currency panel: " + EnumText(static_cast<CurrencyKind>(counter->Kind)) + " reads " + counter->get_Text() + ", at frame " +
            std::to_string(OrvanEngine::Time::get_frameCount()));
    }
}

// Covers the three panels and not the ability buttons, for which ShowRoutine waits separately.
bool HudController::PanelsAnimating()
{
    for (const OrvanEngine::Ref<PanelSlider>& panel : {MainPanel, TopBarA, TopBarB})
        if (panel && panel->get_IsAnimating())
            return true;
    return false;
}

// Starts a slide in or out and replaces one that is still running. The replacement is made
// instant, so panels stopped halfway go straight to their new places and do not slide from the
// middle. The bar is activated first for a show, as a menu may have hidden it.
void HudController::Show(bool show, bool instant)
{
    if (show && AbilityBar)
        AbilityBar->get_gameObject()->SetActive(true);
    // A new show always wins: the running one stops and this one runs at once.
    if (m_ShowRunning && m_ShowRoutine)
    {
        StopCoroutine(m_ShowRoutine);
        instant = true;
    }
    // All three fields are set before the coroutine starts, because its first part runs inside
    // StartCoroutine. An instant routine ends there and clears m_ShowRunning; setting the flag
    // afterwards would leave the HUD marked as sliding with nothing to finish it.
    m_ShowRoutine = nullptr;
    m_ShowRunning = true;
    m_ShowingIn = show;
    const OrvanEngine::Ref<OrvanEngine::Coroutine> routine = StartCoroutine(ShowRoutine(show, instant ? 0.0f : kShowDuration));
    // An instant routine has ended already.
    if (m_ShowRunning)
        m_ShowRoutine = routine;
}

// In, the main panel slides first, the side and ability buttons follow once it stands, and the top
// bars start with them. Out, the ability buttons leave first, then the main panel and the top bars
// go together. The finish is reached when no panel is animating.
OrvanEngine::Enumerator HudController::ShowRoutine(bool show, float duration)
{
    if (auto* ui = Ui::ServiceRegistry::get_Events())
    {
        if (show)
            ui->RaiseHudPanelShowing();
        else
            ui->RaiseHudPanelHiding();
    }
    const int32_t started = OrvanEngine::Time::get_frameCount();
    const float startedAt = OrvanEngine::Time::get_unscaledTime();
    // Panels never slid yet are set up by their first slide in, from the laid-out canvas; an instant hide before it leaves them.
    const auto slide = [&](const OrvanEngine::Ref<PanelSlider>& panel, int32_t easing) {
        if (panel && (show || panel->get_IsSetUp() || duration > 0.0f))
            show ? panel->SlideIn(easing, duration, 0.0f) : panel->SlideOut(easing, duration, 0.0f);
    };
    // Top bars never slid yet stand where they were laid out: they wait out of sight, not in place, for the main panel.
    if (show && duration > 0.0f)
    {
        for (const OrvanEngine::Ref<PanelSlider>& bar : {TopBarA, TopBarB})
            if (bar && !bar->get_IsSetUp())
                bar->SlideOut(kSlideOutEasing, 0.0f, 0.0f);
        // So do the ability buttons: the main panel brings the bar in, then they slide into it.
        for (const OrvanEngine::Ref<HudAbilityButton>& button : m_Buttons)
            if (button && button->Slider && !button->Slider->get_IsSetUp())
                button->Slider->SlideOut(kSlideOutEasing, 0.0f, 0.0f);
    }
    if (!show)
    {
        // The buttons leave the bar before it goes.
        SlideAbilityButtons(false, duration);
        // The test of the duration keeps an instant hide from giving up a frame here, so its
        // caller finds it finished on return.
        while (duration > 0.0f && AnyAbilityButtonAnimating())
            co_yield nullptr;
    }
    slide(MainPanel, show ? kSlideInEasing : kSlideOutEasing);
    if (show)
    {
        while (MainPanel && MainPanel->get_IsAnimating())
            co_yield nullptr;
        // Also records that the side buttons are out, which tells Update that it need not bring
        // them in at the fight.
        AnimateSideButtons(true);
    }
    slide(TopBarA, show ? kSlideInEasing : kSlideOutEasing);
    slide(TopBarB, show ? kSlideInEasing : kSlideOutEasing);
    while (PanelsAnimating())
        co_yield nullptr;
    // Cleared before the log line and as soon as the panels rest, so the next Show finds nothing
    // to stop and keeps its slide. Ability buttons may still be moving at this point.
    m_ShowRunning = false;
    m_ShowRoutine = nullptr;
    if (duration > 0.0f)
    {
        // The unscaled time the slides took: a window's frames follow the clock, so its frame count alone says little.
        char line[160];
        std::snprintf(line, sizeof line, "the panels slid %s from frame %d to frame %d, %.3f s", show ? "in" : "out", started, OrvanEngine::Time::get_frameCount(),
                      static_cast<double>(OrvanEngine::Time::get_unscaledTime() - startedAt));
        Log(std::string(kLogPrefix) + line);
    }
}

// Switches the content and starts the matching slide. The early return needs both an unchanged
// state and a live subscription; before OnEnable has subscribed, every call goes through.
void HudController::SetShown(bool shown)
{
    if (shown == m_Shown && m_Subscribed)
        return;
    // Must be set before Show: SlideAbilityButtons reads it on the way out and leaves buttons that
    // were never laid out alone.
    m_Shown = shown;
    if (Content)
        Content->get_gameObject()->SetActive(shown);
    // In, sliding; out at once (the floor it showed is gone).
    Show(shown, !shown);
    if (!shown)
        return;
    // The scaler fits the canvas to 2208 units of height, whatever the screen: every anchor is a share of this.
    if (!m_CanvasSizeLogged)
        if (const OrvanEngine::Ref<OrvanEngine::RectTransform> root = get_gameObject()->GetComponent<OrvanEngine::RectTransform>())
        {
            const OrvanEngine::Rect r = root->get_rect();
            char line[96];
            std::snprintf(line, sizeof line, "canvas of %.1f x %.1f units", r.width, r.height);
            Log(std::string(kLogPrefix) + line);
            m_CanvasSizeLogged = true;
        }
    Log(std::string(kLogPrefix) + "shown at frame " + std::to_string(OrvanEngine::Time::get_frameCount()) + ", coins " + m_CoinText + ", " + m_FloorText);
}

// Polls the floor and not an event to decide whether the HUD shows, so it needs no particular
// order of the game's events. After that it handles what waits for a later frame: an aimed use,
// the reset after a paid upgrade and the refresh of the buttons.
void HudController::Update()
{
    if (m_Initialised && m_DebugShown != AppSettings::HudDebugEnabled)
        ApplyDebugSwitch();
    FloorState* floor = HudCurrentFloor();
    // Shown from the first fight of a floor until the floor is left.
    if (!m_Shown && HudFighting(floor))
    {
        // The bar and the counters are brought up to date while still hidden, so the first visible
        // frame has no old values. SetShown also writes the coin and floor texts to the log, which
        // is why they are refreshed before it.
        if (HudActiveHero() != m_AssignedHero)
            AssignAbilities(HudActiveHero());
        RefreshCoins();
        RefreshPanel(0, false);
        RefreshProgress();
        SetShown(true);
    }
    else if (m_Shown && !floor)
        SetShown(false);
    // An intro takes the side buttons out; its fight brings them back (a show under way does, after its main panel).
    const int32_t phase = floor ? floor->phase : 0;
    // Looks for the step into the fight and not for the fight itself, so side buttons hidden on
    // purpose during a fight stay hidden. A slide in that is under way is left to finish, as it
    // brings the buttons in on its own.
    if (phase != m_LastPhase && HudFighting(floor) && !m_SideButtonsShown && !(m_ShowRunning && m_ShowingIn))
        AnimateSideButtons(true);
    m_LastPhase = phase;
    if (m_Pending != 0)
    {
        Character* hero = HudActiveHero();
        // A use left waiting when the fight pauses or the hero falls would refuse every later tap.
        if (!HudFighting(floor) || !hero || hero->IsDead)
            m_Pending = 0;
        else if (m_Aim.x * m_Aim.x + m_Aim.y * m_Aim.y + m_Aim.z * m_Aim.z >= 9.9999994e-11f)
        {
            // The pending kind is cleared before the use, so a tap or callback coming out of
            // UseAbility does not meet a use that has already gone out. The limit above asks for a
            // direction of about 0.00001 in length, which the zero vector set at the tap fails.
            const int32_t kind = m_Pending;
            m_Pending = 0;
            UseAbility(kind);
        }
    }
    // A paid upgrade spent what the counters show: once nothing is in the air they read the model again.
    if (m_CurrencyFeedbackPending && !(IconLayer && IconLayer->IsBusy()) && !(SecondIconLayer && SecondIconLayer->IsBusy()))
    {
        m_CurrencyFeedbackPending = false;
        ResetFlyingIcons();
    }
    // These refreshes run every frame because cooldowns and effects change without an event for
    // each step. A floor without a battlefield has nothing to use abilities on and is skipped.
    if (m_Shown && floor && floor->battlefield)
    {
        if (HudActiveHero() != m_AssignedHero)
            AssignAbilities(HudActiveHero());
        RefreshAbilityButtons();
        RefreshMarkA();
        RefreshMarkB();
        RefreshMarkC();
    }
}

// A gain that flies is added to the bar as a growing amount, with a punch. Anything else, such as
// a loss or a gain credited at once, reads the bar from the model, except during a level-up. A
// non-finite amount is not added and takes the second way.
void HudController::OnExperienceChanged(bool flies, double applied)
{
    if (!m_LevelBar)
        return;
    if (flies && applied > 0.0 && std::isfinite(applied))
    {
        m_LevelBar->AddAmount(applied);
        m_LevelBar->Punch();
        return;
    }
    // The experience a level-up pays is the bar's own roll-over: a refresh now would count the gain twice.
    if (LevelOps::IsLevellingUp())
        return;
    RefreshLevelBar();
}

// Sets the bar at once from the player, without the rolling that AddAmount gives. Use it where the
// bar may have lost step with the model, not for a gain in play.
void HudController::RefreshLevelBar()
{
    if (!m_LevelBar || !HudPlayer())
        return;
    m_LevelBar->Refresh();
    char line[160];
    std::snprintf(line, sizeof line, "level bar reads \"%s\", %.3f full, at once, at frame %d", m_LevelBar->get_LevelTextShown().c_str(),
                  static_cast<double>(m_LevelBar->get_FractionShown()), OrvanEngine::Time::get_frameCount());
    Log(std::string(kLogPrefix) + line);
}

// Sorts a change by currency: experience goes to the level bar if there is one, coins to the
// flight bookkeeping, the rest straight to the panel. Without a level bar, experience is treated
// like any other counter.
void HudController::OnCurrencyChanged(Player*, CurrencyKind kind, double, bool flies, const std::string& source, CurrencyContext, double applied)
{
    if (static_cast<int32_t>(kind) == PlayerLevelBar::kExperienceKind && m_LevelBar)
    {
        OnExperienceChanged(flies, applied);
        return;
    }
    if (kind != CurrencyKind::Coins)
    {
        // The panel's other counters show the new amount at once, with a punch for a gain.
        RefreshPanel(static_cast<int32_t>(kind), applied > 0.0 && std::isfinite(applied));
        return;
    }
    // A gain meant to fly waits for the kill's position; the counter shows it once it lands.
    if (flies && applied > 0.0 && std::isfinite(applied) && m_Shown && IconLayer && m_Presets.At(0).target)
    {
        // Sale coins are counted in both sums: the second says how much of the first came from a
        // sale. A kill's 10 and a sale's 25 in one frame give 35 and 25. If the HUD is hidden or
        // lacks a layer or target, nothing is added here and the refresh below shows the gain at
        // once.
        m_CoinsToLaunch += applied;
        if (source == ItemOps::kSaleSource)
            m_SaleCoinsToLaunch += applied;
    }
    RefreshCoins();
}

// Sends off whatever coins no sale or banner has claimed this frame, in one flight. Several kills
// in a frame share it and leave from the last one's place.
void HudController::LaunchKillCoins()
{
    const double amount = m_CoinsToLaunch;
    // Cleared before the launch. FlyReward puts the amount on a layer, and while it stood here as
    // well get_CoinsInFlight would count it twice. If no flight comes about, the refresh in
    // FlyGain then finds nothing pending and shows the full balance.
    m_CoinsToLaunch = 0;
    m_SaleCoinsToLaunch = 0;
    const bool known = m_HasKill;
    m_HasKill = false;
    if (!(amount > 0.0))
        return;
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = OrvanEngine::Camera::get_main();
    // The point with a depth of -1 stands for "no place known" and fails the test below just like
    // a kill behind the camera, so one fallback serves both.
    OrvanEngine::Vector3 screen = known && camera ? camera->WorldToScreenPoint(m_LastKill) : OrvanEngine::Vector3(0, 0, -1);
    // No kill seen, or one behind the camera: the coins leave from the screen's centre.
    if (!(screen.z > 0.0f) || !std::isfinite(screen.x) || !std::isfinite(screen.y))
        screen = OrvanEngine::Vector3(OrvanEngine::Screen::get_width() * 0.5f, OrvanEngine::Screen::get_height() * 0.5f, 1.0f);
    FlyReward(static_cast<int32_t>(CurrencyKind::Coins), amount, OrvanEngine::Vector2(screen.x, screen.y));
}

// Turns an amount into a flight of icons on the layer its preset names. Without a preset or a
// layer the coins are simply refreshed, so the amount is not left hidden. The preset is a copy
// made for this launch; the stored one stays unchanged.
void HudController::FlyGain(int32_t currencyKind, double amount, OrvanEngine::Vector2 start)
{
    const int32_t key = FlyingIconPresets::KeyForCurrency(currencyKind);
    const std::unique_ptr<FlyingIconPreset> preset = m_Presets.Create(key, false, nullptr, amount, start.x, start.y, -1.0f);
    // A preset may ask for the second layer, but a HUD without one uses the first, so the gain
    // still flies.
    const OrvanEngine::Ref<FlyingIconLayer> layer = preset && preset->alternateLayer && SecondIconLayer ? SecondIconLayer : IconLayer;
    if (!preset || !layer)
    {
        RefreshCoins();
        return;
    }
    IconCountRules rules;
    rules.deviceTier = DeviceTier::Get();
    // The device tier goes into the number of icons. The count then feeds the durations and the
    // spread, so it has to be settled before them. The whole amount is handed to the launch
    // whatever the count is.
    const int32_t count = FlightIconCount(*preset, rules, m_FlightRandom);
    const OrvanEngine::Vector2 durations = FlightDurations(preset->duration, count);
    const float spread = FlightSpread(preset->spread, count, m_FlightRandom);
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& container = layer->get_Container();
    // Two less than the number of children, and at least 0: a container of five gives 3, one of a
    // single child gives 0. Without a container -1 is passed on.
    const int32_t sibling = container ? std::max(0, container->get_childCount() - 2) : -1;
    const OrvanEngine::Vector2 target(preset->targetX, preset->targetY);
    layer->Launch(preset->sprites, preset->overlaySprite, preset->grey, count, preset->alternateLayer, preset->onArrived, sibling, preset->colour, start, target,
                  amount, durations, OrvanEngine::Vector2(preset->scaleMin, preset->scaleMax), spread);
    // Just the first flight of a floor is logged and watched. Its serial is kept beside the weak
    // reference, since the record alone does not show whether it has been reused for another
    // flight.
    if (!m_FlewThisFloor && !layer->get_Flights().empty())
    {
        m_FlewThisFloor = true;
        m_Watched = layer->get_Flights().back();
        m_WatchedSerial = layer->get_Flights().back()->serial;
        char line[200];
        std::snprintf(line, sizeof line, "coins fly from screen point %.1f %.1f to %.1f %.1f, %d icons carrying %.4f, at frame %d", static_cast<double>(start.x),
                      static_cast<double>(start.y), static_cast<double>(target.x), static_cast<double>(target.y), count, amount, OrvanEngine::Time::get_frameCount());
        Log(std::string(kLogPrefix) + line);
    }
    if (auto* ui = Ui::ServiceRegistry::get_Events())
        ui->RaiseFloatingLabelShown(start);
}

// Called as coin icons land, with the part of the amount they carried. The counter takes that part
// as a growing amount, and RefreshCoins then updates the kept text and writes the log line if this
// was the last of the batch.
void HudController::OnCoinsArrived(int32_t, int32_t, bool, double amount)
{
    if (!Counters)
        return;
    Counters->Punch(static_cast<int32_t>(CurrencyKind::Coins));
    Counters->AddAmount(static_cast<int32_t>(CurrencyKind::Coins), amount);
    RefreshCoins();
}

// Coins credited during the frame wait until here, which gives OnItemSold and ShowCountBanner the
// chance to take their shares and fly them from their own places. The watch comes first, so a kill
// flight launched below is first reported in the next frame.
void HudController::LateUpdate()
{
    WatchFirstFlight();
    if (m_CoinsToLaunch > 0.0)
        LaunchKillCoins();
}

void HudController::WatchFirstFlight()
{
    // Where the floor's first coin flight is, frame by frame (what a frame's picture shows). Its
    // record goes back to the pool when it ends and may carry a later flight: that one is not it.
    const std::shared_ptr<FlyingIconBatch> watched = m_Watched.lock();
    if (!watched || watched->serial != m_WatchedSerial)
    {
        m_Watched.reset();
        return;
    }
    // Every icon in order, "landed" once it has left the picture; the watch ends with the flight.
    std::string points;
    // Goes true if at least one icon is still under way. The scale written is that of the last
    // such icon in the list.
    bool flying = false;
    float scale = 0;
    for (int32_t i = 0; i < watched->count; ++i)
    {
        const FlyingIconSlot& entry = watched->Slot(i);
        char point[48] = "landed";
        if (!entry.arrived && entry.transform)
        {
            const OrvanEngine::Vector2 at = FlyingIconLayer::PointAt(entry, watched->easing);
            std::snprintf(point, sizeof point, "%.1f %.1f", static_cast<double>(at.x), static_cast<double>(at.y));
            scale = entry.transform->get_localScale().x;
            flying = true;
        }
        points += (i == 0 ? "" : ", ") + std::string(point);
    }
    if (!flying)
    {
        m_Watched.reset();
        return;
    }
    char line[96];
    std::snprintf(line, sizeof line, "the first coin flight at frame %d, scale %.3f, icons at screen points ", OrvanEngine::Time::get_frameCount(),
                  static_cast<double>(scale));
    // The counter while coins land: its own line waits until the batch is down.
    Log(std::string(kLogPrefix) + line + points + "; " + CoinCounterReading());
}

// Shows a text over a point of the scene, or drops it; nothing is queued. Texts are taken from a
// pool that grows to kCombatTextLimit, after which the one whose turn it is gives way even while
// it plays.
void HudController::ShowCombatText(const std::string& text, OrvanEngine::Color colour, int32_t fontSize, OrvanEngine::Vector3 world)
{
    if (!m_Shown || !Content)
        return;
    // A text's mesh is made anew each time: a crowd's blows are shown a few a second, not all.
    const float now = OrvanEngine::Time::get_unscaledTime();
    // The first text of a floor passes whatever the clock says. The middle test lets a text
    // through if the clock reads less than at the last one, so a clock that starts again can't
    // silence the texts.
    if (m_TextShownThisFloor && now >= m_LastTextTime && now - m_LastTextTime < kCombatTextInterval)
        return;
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = OrvanEngine::Camera::get_main();
    const int32_t height = OrvanEngine::Screen::get_height();
    if (!camera || height <= 0)
        return;
    const OrvanEngine::Vector3 screen = camera->WorldToScreenPoint(world);
    // Behind the camera, or a position that projects to nothing: no text.
    if (!(screen.z > 0.0f) || !std::isfinite(screen.x) || !std::isfinite(screen.y))
        return;
    // The canvas is fitted to 2208 units of height; its texts are placed from its lower left corner.
    const float scale = kCanvasHeight / static_cast<float>(height);
    OrvanEngine::Ref<WorldPopupText> popup;
    for (const OrvanEngine::Ref<WorldPopupText>& p : m_Popups)
        if (p && !p->get_IsPlaying())
        {
            popup = p;
            break;
        }
    if (!popup && static_cast<int32_t>(m_Popups.size()) < kCombatTextLimit)
    {
        // The prefab is loaded at first use and shared with the gain labels. If it can't be
        // loaded, or has no WorldPopupText, the text is dropped and the pool does not grow.
        if (!m_PopupPrefab)
            m_PopupPrefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(kCombatTextPrefabPath);
        OrvanEngine::Ref<OrvanEngine::GameObject> go = m_PopupPrefab ? OrvanEngine::Object::Instantiate(m_PopupPrefab).As<OrvanEngine::GameObject>() : nullptr;
        if (!go)
            return;
        go->get_transform()->SetParent(Content, false);
        // Under the bar and the counters.
        go->get_transform()->SetAsFirstSibling();
        popup = go->GetComponent<WorldPopupText>();
        if (!popup)
            return;
        m_Popups.push_back(popup);
    }
    if (!popup)
    {
        // Reached with a full pool of playing texts. The counter walks round the pool, so texts
        // are replaced in turn and not the same one each time.
        popup = m_Popups[m_NextPopup % m_Popups.size()];
        m_NextPopup = (m_NextPopup + 1) % m_Popups.size();
    }
    if (!popup)
        return;
    const OrvanEngine::Vector2 at(screen.x * scale, screen.y * scale);
    if (!m_TextShownThisFloor)
    {
        char where[160];
        std::snprintf(where, sizeof where, " at frame %d, canvas point %.1f %.1f, colour %.3f %.3f %.3f, size %d", OrvanEngine::Time::get_frameCount(),
                      static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(colour.r), static_cast<double>(colour.g),
                      static_cast<double>(colour.b), fontSize);
        Log(std::string(kLogPrefix) + "combat texts over the fight, the first \"" + text + "\"" + where);
    }
    // Set as late as this so that a text dropped further up neither uses up the floor's first line
    // nor holds back the next one.
    m_TextShownThisFloor = true;
    m_LastTextTime = now;
    popup->Play(text, colour, fontSize, at, kCombatTextHold, kCombatTextFade, kCombatTextRise);
}

OrvanEngine::Color HudController::GainLabelColour(int32_t kind, OrvanEngine::Color own)
{
    switch (kind)
    {
    case 1: return OrvanEngine::Color(1.0f, 0.7608f, 0.1020f, 1.0f);
    case 2: return OrvanEngine::Color(0.7098f, 0.2314f, 1.0f, 1.0f);
    // The keys' counter colour.
    case 4: return OrvanEngine::Color(0.85f, 0.45f, 0.9f, 1.0f);
    default: return own;
    }
}

// Shows "+amount" at a screen point, with the prefix and number format of the menus. It takes
// screen points where ShowCombatText takes scene positions, because flights start from windows and
// banners as well. There is no limit on how often it may be called.
void HudController::ShowGainLabel(int32_t kind, float screenX, float screenY, double amount)
{
    // "+nan" or "+-5" over the fight would be no gain at all.
    if (HasNoGainLabel(kind) || !(amount > 0.0) || !std::isfinite(amount) || !std::isfinite(screenX) || !std::isfinite(screenY) || !Content)
        return;
    const int32_t height = OrvanEngine::Screen::get_height();
    if (height <= 0)
        return;
    OrvanEngine::Ref<WorldPopupText> label;
    for (const OrvanEngine::Ref<WorldPopupText>& l : m_GainLabels)
        if (l && !l->get_IsPlaying())
        {
            label = l;
            break;
        }
    // Initialize has normally filled the pool already, so this is for a pool that was left short.
    // A label made here is added to the pool by MakeGainLabel itself.
    if (!label && static_cast<int32_t>(m_GainLabels.size()) < kGainLabelLimit)
        label = MakeGainLabel();
    // All playing: the oldest gives way.
    if (!label && !m_GainLabels.empty())
    {
        label = m_GainLabels[m_NextGainLabel % m_GainLabels.size()];
        m_NextGainLabel = (m_NextGainLabel + 1) % m_GainLabels.size();
    }
    if (!label)
        return;
    // Over the counters' neighbours, under the last two children (the side buttons and the bar).
    const int32_t children = Content->get_childCount();
    label->get_transform()->SetSiblingIndex(std::max(0, children - 2));
    const OrvanEngine::Color own = label->Label ? label->Label->get_color() : OrvanEngine::Color(1, 1, 1, 1);
    const OrvanEngine::Color colour = GainLabelColour(kind, own);
    const float scale = kCanvasHeight / static_cast<float>(height);
    const OrvanEngine::Vector2 at(screenX * scale, screenY * scale);
    const std::string text = std::string(kGainPrefix) + MenuHelper::FormatNumber(amount);
    // One line for each floor, as OnGameFloorExited clears the flag. The opening quote is in the
    // text added below and the closing one at the start of this line.
    if (!m_GainLabelLogged)
    {
        char line[200];
        std::snprintf(line, sizeof line, "\" for %s at canvas point %.1f %.1f, colour %.3f %.3f %.3f, at frame %d", EnumText(static_cast<CurrencyKind>(kind)).c_str(),
                      static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(colour.r), static_cast<double>(colour.g),
                      static_cast<double>(colour.b), OrvanEngine::Time::get_frameCount());
        Log(std::string(kLogPrefix) + "gain labels over the fight, the first \"" + text + line);
        m_GainLabelLogged = true;
    }
    label->Play(text, colour, kGainLabelSize, at, kGainLabelHold, kGainLabelFade, kGainLabelRise);
}

// Makes one label, adds it to the pool and returns it, or returns null. Initialize calls it in a
// loop that ends at the first null, so a failure must not be reported in any other way or that
// loop would not end.
OrvanEngine::Ref<WorldPopupText> HudController::MakeGainLabel()
{
    if (!Content)
        return nullptr;
    if (!m_PopupPrefab)
        m_PopupPrefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>(kCombatTextPrefabPath);
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = m_PopupPrefab ? OrvanEngine::Object::Instantiate(m_PopupPrefab).As<OrvanEngine::GameObject>() : nullptr;
    if (!go)
        return nullptr;
    go->set_name(OrvanEngine::String::New("GainLabel"));
    go->get_transform()->SetParent(Content, false);
    // Kept inactive so that the labels made in advance are not seen before they are first played.
    go->SetActive(false);
    const OrvanEngine::Ref<WorldPopupText> label = go->GetComponent<WorldPopupText>();
    if (label)
        m_GainLabels.push_back(label);
    return label;
}

namespace
{
// The reward panel's badge a chest of the type counts in (0: none).
int32_t ChestBadgeKind(int32_t rewardType)
{
    // The listed types are asked first, so a type that belongs to both groups counts in the first
    // badge.
    if (RewardQueue::IsListedType(rewardType))
        return PendingRewardPresenter::kChestKind;
    if (RewardQueue::IsIntervalType(rewardType))
        return PendingRewardPresenter::kSecondChestKind;
    return 0;
}
} // namespace

// Finds where an icon for this reward should land. A currency type tries its chest badge, then the
// panel's badge container, then the panel itself. Other types, and currency types while there is
// no panel, go to the shop button, and without that the base class answers.
OrvanEngine::Vector2 HudController::GetRewardTargetPoint(int32_t rewardType)
{
    OrvanEngine::Ref<OrvanEngine::Transform> at;
    if (RewardIndicator::IsCurrencyType(rewardType))
        if (PendingRewardPresenter* panel = PendingRewardPresenter::Current())
        {
            const int32_t badge = ChestBadgeKind(rewardType);
            const OrvanEngine::Ref<HudBadge> cell = badge != 0 ? panel->FindBadge(badge) : OrvanEngine::Ref<HudBadge>();
            at = cell ? cell->get_transform() : panel->BadgeContainer ? panel->BadgeContainer.As<OrvanEngine::Transform>() : panel->get_transform();
        }
    if (!at && ShopButton)
        at = ShopButton->get_transform();
    if (!at)
        return IHudView::GetRewardTargetPoint(rewardType);
    return OrvanEngine::RectTransformUtility::WorldToScreenPoint(m_CanvasCamera, at->get_position());
}

// Names the place that GetRewardTargetPoint picks, for the log. The two follow the same order of
// choices, so a change in one needs the same change in the other.
std::string HudController::GetRewardTargetName(int32_t rewardType)
{
    if (RewardIndicator::IsCurrencyType(rewardType) && PendingRewardPresenter::Current())
        return "the reward panel";
    return ShopButton ? "the shop button" : "the HUD";
}

// Brings the target up to date when the icon arrives and not when the reward is granted: the
// reward panel for a currency, the shop button with a punch for anything else. The count of
// arrivals serves the log line.
void HudController::PlayRewardArrival(int32_t rewardType, bool currency)
{
    ++m_RewardArrivals;
    if (currency)
    {
        if (PendingRewardPresenter* panel = PendingRewardPresenter::Current())
            panel->RefreshAll();
    }
    else
    {
        UpdateUnlockState();
        if (ShopButton)
            if (const OrvanEngine::Ref<ScalePunch> punch = ShopButton->GetComponent<ScalePunch>())
                punch->Play();
    }
    Log(std::string(kLogPrefix) + "a reward of type " + std::to_string(rewardType) + " arrived at " + GetRewardTargetName(rewardType) + ", arrival " +
        std::to_string(m_RewardArrivals));
}

// Takes currency kinds 1 to 4 and positive, finite amounts; the rest is ignored. A place behind
// the camera or without a usable projection starts the flight from the middle of the screen, as in
// LaunchKillCoins.
void HudController::OnRewardCollectedInWorld(CurrencyKind kind, double amount, OrvanEngine::Vector3 world)
{
    const int32_t k = static_cast<int32_t>(kind);
    if (k < 1 || k > 4 || !(amount > 0.0) || !std::isfinite(amount))
        return;
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = OrvanEngine::Camera::get_main();
    OrvanEngine::Vector3 screen = camera ? camera->WorldToScreenPoint(world) : OrvanEngine::Vector3(0, 0, -1);
    if (!(screen.z > 0.0f) || !std::isfinite(screen.x) || !std::isfinite(screen.y))
        screen = OrvanEngine::Vector3(OrvanEngine::Screen::get_width() * 0.5f, OrvanEngine::Screen::get_height() * 0.5f, 1.0f);
    char line[160];
    std::snprintf(line, sizeof line, "%s of %s fly from the scene at %.1f %.1f", EnumText(kind).c_str(), ToText(amount).c_str(), static_cast<double>(screen.x),
                  static_cast<double>(screen.y));
    Log(std::string(kLogPrefix) + line);
    FlyReward(k, amount, OrvanEngine::Vector2(screen.x, screen.y));
}

namespace
{
// Held weakly: the window steps the flight, and the HUD may go while it waits between icons.
OrvanEngine::Enumerator RewardFlight(OrvanEngine::WeakRef<HudController> hud, std::vector<std::shared_ptr<Reward>> rewards, bool fromCeremony, bool allowed,
                                     float x, float y)
{
    // The rewards and the start are held by value, because this routine goes on over many frames
    // after its caller has returned.
    const OrvanEngine::Vector2 start(x, y);
    for (const std::shared_ptr<Reward>& reward : rewards)
    {
        if (!reward)
            continue;
        RewardIconList list;
        const std::vector<RewardIcon> icons = list.Build(*reward);
        char line[200];
        std::snprintf(line, sizeof line, "%s reward flies as %zu icons from %.1f %.1f%s", fromCeremony ? "the ceremony's" : "a claimed", icons.size(),
                      static_cast<double>(x), static_cast<double>(y), allowed ? "" : " (not its grant's)");
        Log(std::string(HudController::kLogPrefix) + line);
        for (const RewardIcon& icon : icons)
        {
            {
                // The strong reference lives in this inner block and is released before the wait
                // below. Held across the wait it would keep a HUD alive that everything else has
                // let go of. Once the HUD is gone the remaining icons are given up.
                const OrvanEngine::Ref<HudController> self = hud.Lock();
                if (!self)
                    co_return;
                if (!icon.IsCurrency)
                {
                    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
                    const OrvanEngine::Ref<OrvanEngine::Sprite> sprite =
                        cache && !icon.Sprite.IsEmpty() ? cache->GetLoadedSprite(icon.Sprite.sheet, icon.Sprite.sprite) : OrvanEngine::Ref<OrvanEngine::Sprite>();
                    self->FlyIcon(icon.HudElement, 1, sprite, icon.Amount, x, y, 0.0f);
                    // Icons that are no currency skip the wait, so the next icon leaves in the
                    // same frame. Only a currency flight is followed by the pause.
                    continue;
                }
                self->FlyGain(icon.CurrencyKind, icon.Amount, start);
            }
            // Counts unscaled time, so the icons keep their rhythm while the game's time is slowed
            // or stopped behind a window. At least one frame passes if the delay is above zero.
            for (float waited = 0; waited < HudController::kRewardStepDelay; waited += OrvanEngine::Time::get_unscaledDeltaTime())
                co_yield nullptr;
        }
    }
}
} // namespace

// Returns the routine without starting it; the caller has to step it. The work is in a free
// function so that the routine holds the HUD weakly and keeps no bare pointer to this object.
OrvanEngine::Enumerator HudController::FlyRewardsRoutine(std::vector<std::shared_ptr<Reward>> rewards, bool fromCeremony, bool allowed, float x, float y)
{
    return RewardFlight(OrvanEngine::WeakRef<HudController>(OrvanEngine::RefTo(this)), std::move(rewards), fromCeremony, allowed, x, y);
}

// Flies plain icons to the shop button for the elements 4 to 7, and logs the reason when nothing
// can fly. No counter changes when they land; the button answers with a punch.
void HudController::FlyIcon(int32_t hudKind, int32_t count, const OrvanEngine::Ref<OrvanEngine::Sprite>& sprite, double amount, float x, float y, float)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> target = hudKind >= 4 && hudKind <= 7 && ShopButton ? ShopButton->get_transform() : nullptr;
    char line[200];
    if (!target || !IconLayer || !sprite)
    {
        std::snprintf(line, sizeof line, "nothing flies to element %d from %.1f %.1f (%s)", hudKind, static_cast<double>(x), static_cast<double>(y),
                      !target ? "no element of that kind" : !IconLayer ? "no icon layer" : "no sprite");
        Log(std::string(kLogPrefix) + line);
        return;
    }
    const OrvanEngine::Vector2 start(x, y);
    const OrvanEngine::Vector2 to = OrvanEngine::RectTransformUtility::WorldToScreenPoint(m_CanvasCamera, target->get_position());
    // Keeps the flight between 1 and 48 icons, so a count of 0 or less still sends one.
    const int32_t n = std::clamp(count, 1, 48);
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& container = IconLayer->get_Container();
    const int32_t sibling = container ? std::max(0, container->get_childCount() - 2) : -1;
    const OrvanEngine::WeakRef<HudController> weakSelf(OrvanEngine::RefTo(this));
    // The first number is how many icons landed in this call, so a call with none changes nothing.
    // The button is looked up again at the landing, since it may be gone by then.
    const FlyingIconArrived arrived = [weakSelf, hudKind](int32_t now, int32_t total, bool, double) {
        const OrvanEngine::Ref<HudController> self = weakSelf.Lock();
        if (!self || now <= 0)
            return;
        self->m_IconArrivals += now;
        if (self->ShopButton)
            if (const OrvanEngine::Ref<ScalePunch> punch = self->ShopButton->GetComponent<ScalePunch>())
                punch->Play();
        Log(std::string(kLogPrefix) + "an icon of element " + std::to_string(hudKind) + " landed on the shop button (" + std::to_string(now) + " of " +
            std::to_string(total) + ")");
    };
    IconLayer->Launch({sprite}, nullptr, false, n, false, arrived, sibling, OrvanEngine::Color(1, 1, 1, 1), start, to, amount, FlightDurations(0.9f, n),
                      OrvanEngine::Vector2(0.6f, 0.6f), 0.0f);
    std::snprintf(line, sizeof line, "%d icon%s of element %d fl%s from %.1f %.1f to the shop button at %.1f %.1f", n, n == 1 ? "" : "s", hudKind, n == 1 ? "ies" : "y",
                  static_cast<double>(x), static_cast<double>(y), static_cast<double>(to.x), static_cast<double>(to.y));
    Log(std::string(kLogPrefix) + line);
}

// Reads everything anew at once: buttons, coins, the other counters and the reward panel. Coins in
// the air stay in the air, unlike with ResetFlyingIcons.
void HudController::Refresh()
{
    RefreshButtons();
    RefreshCoins();
    RefreshPanel(0, false);
    if (PendingRewardPresenter* panel = PendingRewardPresenter::Current())
        panel->RefreshAll();
}

// The flight and its label start from the same point. Code that wants the icons without the
// "+amount" text, like the reward routine, calls FlyGain directly.
void HudController::FlyReward(int32_t currencyKind, double amount, OrvanEngine::Vector2 screenStart)
{
    FlyGain(currencyKind, amount, screenStart);
    ShowGainLabel(currencyKind, screenStart.x, screenStart.y, amount);
}

// Being the target outweighs a critical blow in the colour, but the larger size still applies. The
// amount is rounded up before it is written, so a blow of 0.3 reads "1" and not "0". The test for
// a positive amount also drops NaN.
void HudController::OnHit(Character* attacker, Character* target, OrvanEngine::Vector3 position, double amount, bool critical, bool, bool, HitKind, SkillKind, HitSource)
{
    if (!target || !(amount > 0.0))
        return;
    // The hero's own fight: its blows and the blows it takes (a crowd's every hit would bury the screen).
    Character* hero = HudActiveHero();
    const bool onHero = target == hero;
    if (!onHero && attacker != hero)
        return;
    const OrvanEngine::Color colour = onHero ? OrvanEngine::Color(1.0f, 0.35f, 0.3f, 1.0f) : critical ? OrvanEngine::Color(1.0f, 0.85f, 0.2f, 1.0f)
                                                                                                     : OrvanEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    ShowCombatText(FormatCounter(std::ceil(amount)), colour, critical ? kCriticalTextSize : kCombatTextSize, position + kCombatTextOffset);
}

// Covers healing of any character, not just the active hero. A quiet healing shows nothing, and
// 2.1 reads "+3".
void HudController::OnCharacterHealed(Character* character, double amount, bool quiet)
{
    if (quiet || !character || !(amount > 0.0))
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> at = character->get_Transform();
    if (at)
        ShowCombatText("+" + FormatCounter(std::ceil(amount)), OrvanEngine::Color(0.35f, 0.9f, 0.4f, 1.0f), kCriticalTextSize, at->get_position() + kCombatTextOffset);
}

void HudController::OnCountRewarded(Player*, int32_t count, double amount) { ShowCountBanner(count, amount, true); }

// Works out what a count would pay on this floor, without paying it. It is 0 when the player, the
// floor or the facts are missing, or when the result is not finite, so callers can use it as it
// is.
double HudController::CountReward(int32_t count) const
{
    Player* player = HudPlayer();
    const FloorState* floor = HudCurrentFloor();
    const std::shared_ptr<IKillRewardFacts>& facts = IKillRewardFacts::Current();
    if (!player || !floor || !facts)
        return 0.0;
    const double amount = facts->GetPayment(*player, count, floor->floorNumber);
    return std::isfinite(amount) ? amount : 0.0;
}

// Shows the count and, if asked, lets its bonus fly from the banner and not from the kill. The
// bonus has to be among the waiting coins already: this method moves coins and does not create
// any.
void HudController::ShowCountBanner(int32_t count, double amount, bool payFromBanner)
{
    if (!Counts || !m_Shown)
        return;
    Counts->ShowCount(count, amount);
    if (!payFromBanner || !(amount > 0.0) || !std::isfinite(amount) || !(m_CoinsToLaunch > 0.0))
        return;
    // With 50 coins waiting and a bonus of 20, 20 leave from the banner and 30 stay for
    // LateUpdate. A bonus larger than what waits is cut down to it, so the sum can't fall below
    // zero.
    const double taken = std::min(amount, m_CoinsToLaunch);
    m_CoinsToLaunch -= taken;
    const OrvanEngine::Vector2 from = OrvanEngine::RectTransformUtility::WorldToScreenPoint(m_CanvasCamera, Counts->get_transform()->get_position());
    FlyReward(static_cast<int32_t>(CurrencyKind::Coins), taken, from);
}

// Lets a sale's coins fly from the item's place in its window. The source may be a component or a
// game object. When no transform can be found the coins keep waiting and leave with LateUpdate's
// flight.
void HudController::OnItemSold(Character*, ItemStack*, double paid, OrvanEngine::ScriptObject* source)
{
    // A destroyed source answers no transform (its engine object is gone, the script object stays).
    OrvanEngine::Ref<OrvanEngine::Transform> from;
    if (const OrvanEngine::Ref<OrvanEngine::Component> component(dynamic_cast<OrvanEngine::Component*>(source)); component != nullptr)
        from = component->get_transform();
    else if (const OrvanEngine::Ref<OrvanEngine::GameObject> object(dynamic_cast<OrvanEngine::GameObject*>(source)); object != nullptr)
        from = object->get_transform();
    // Only coins the sale's own credit left waiting fly: a sale paid in another currency, or one made
    // while the HUD is hidden, has its counter already set and nothing in the air, and a kill's coins
    // waiting in the same frame still leave from the kill.
    const double waiting = std::min(m_SaleCoinsToLaunch, m_CoinsToLaunch);
    // Cleared before any early return, so one sale's share can't be claimed by the next. The coins
    // themselves stay in m_CoinsToLaunch until they are taken below.
    m_SaleCoinsToLaunch = 0;
    if (from == nullptr || !(paid > 0.0) || !std::isfinite(paid) || !(waiting > 0.0))
        return;
    // Take a sale that paid 40 with 25 of it waiting, beside 10 from a kill: 25 fly from the item
    // and the 10 still leave from the kill.
    const double taken = std::min(paid, waiting);
    m_CoinsToLaunch -= taken;
    // The menu camera draws the windows, unless their canvas lays them out on the screen itself.
    OrvanEngine::Ref<OrvanEngine::Camera> camera;
    // The root canvas decides, since a nested canvas is drawn the way its root is. For an overlay
    // the camera stays null; the HUD's own camera would not do, because the item lies in a window.
    const OrvanEngine::Ref<OrvanEngine::Canvas> canvas = from->GetComponentInParent<OrvanEngine::Canvas>();
    const OrvanEngine::Ref<OrvanEngine::Canvas> root = canvas ? canvas->get_rootCanvas() : nullptr;
    if (!root || root->get_renderMode() != OrvanEngine::RenderMode::ScreenSpaceOverlay)
        if (const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager())
            camera = menus->get_UiCamera();
    const OrvanEngine::Vector2 start = OrvanEngine::RectTransformUtility::WorldToScreenPoint(camera, from->get_position());
    char line[160];
    std::snprintf(line, sizeof line, "a sale's %.4f coins fly from screen point %.1f %.1f, at frame %d", taken, static_cast<double>(start.x),
                  static_cast<double>(start.y), OrvanEngine::Time::get_frameCount());
    Log(std::string(kLogPrefix) + line);
    FlyReward(static_cast<int32_t>(CurrencyKind::Coins), taken, start);
}

// Other characters' changes are ignored, as the bar shows the active hero. Here the hero is the
// same as before, so Update's comparison would not notice that the abilities differ.
void HudController::OnAbilitiesChanged(Character* character)
{
    if (character && character == HudActiveHero())
        AssignAbilities(character);
}

// The position is copied at once because the body may be gone by LateUpdate. A later kill in the
// same frame replaces it. A hero's fall sets no place, but the floor line is refreshed for any
// death.
void HudController::OnCharacterDied(Character* victim, Character*, bool, SkillKind)
{
    // Its coins fly from where it fell.
    if (victim && !victim->IsHero)
        if (const OrvanEngine::Ref<OrvanEngine::Transform> at = victim->get_Transform())
        {
            m_LastKill = at->get_position();
            m_HasKill = true;
        }
    RefreshProgress();
}

void HudController::OnGameFloorEntered(FloorState*) { RefreshProgress(); }

namespace
{
// The registry hands out an interface, and the list of buffs is needed from the class itself. The
// answer is null when there is no service or one of another class, and the buff handlers then do
// without it.
BuffService* HudBuffService() { return dynamic_cast<BuffService*>(ServiceRegistry::get_BuffService()); }

// The service's own reference to a buff an event passes by address (none once it dropped it).
std::shared_ptr<Buff> HudHeldBuff(const BuffService& service, Character* character, const Buff* buff)
{
    // An event passes a bare pointer, while a cell needs shared ownership to keep its buff.
    // Matching by address finds the service's own reference; making a new shared pointer from the
    // bare one would delete the buff twice.
    if (const std::vector<BuffRef>* list = service.GetBuffList(character))
        for (const BuffRef& b : *list)
            if (b.get() == buff)
                return b;
    return nullptr;
}

std::string BuffLine(const std::string& icon, const std::string& what)
{
    return std::string(HudController::kLogPrefix) + "buff icon \"" + icon + "\" " + what + ", at frame " + std::to_string(OrvanEngine::Time::get_frameCount());
}
} // namespace

// Shows an icon for a buff on the active hero that names one. Buffs without an icon name and those
// of other characters are left out, and so are further stacks of a source already shown.
void HudController::OnBuffAdded(Character* character, Buff* buff)
{
    if (!character || !buff || buff->IconName.empty() || character != HudActiveHero() || !BuffRow)
        return;
    BuffService* service = HudBuffService();
    if (!service)
        return;
    // A stacking buff's stacks (one source) share the icon of the first.
    if (buff->ShowStacks && buff->Source.Key)
        for (const OrvanEngine::Ref<BuffIconCell>& cell : m_BuffIcons)
            if (const std::shared_ptr<Buff> shown = cell->get_Buff(); shown && shown->ShowStacks && shown->Source == buff->Source && shown->Target == character)
                return;
    // Null if the service has already let go of the buff, and then no icon is made. A full row
    // shows no further icon either, and such a buff is not brought in later when a slot becomes
    // free.
    const std::shared_ptr<Buff> held = HudHeldBuff(*service, character, buff);
    if (!held || static_cast<int32_t>(m_BuffIcons.size()) >= kBuffSlots)
        return;
    // A name the loaded sheet lacks (a console line's typo) would be a blank square in the row.
    if (Ui::ISpriteCache* sprites = Ui::ServiceRegistry::get_SpriteCache();
        sprites && sprites->IsSheetLoaded(BuffIconCell::kSheet) && !sprites->GetLoadedSprite(BuffIconCell::kSheet, buff->IconName))
    {
        LogWarning(BuffLine(buff->IconName, std::string("is no sprite of ") + BuffIconCell::kSheet + ", not shown"));
        return;
    }
    // Taken by reference, so the pool made here becomes the current one and is used by later buffs
    // too.
    std::shared_ptr<BuffIconPool>& pool = BuffIconPools::Current();
    if (!pool)
        pool = BuffIconPools::Make(Core::Layers::Layer00);
    const OrvanEngine::Ref<BuffIconCell> cell = pool->Get();
    cell->get_transform()->SetParent(BuffRow, false);
    cell->get_gameObject()->SetActive(true);
    // Bound after it is parented and active. The cell joins the list before PlaceBuffIcons, which
    // works out positions from the list alone.
    cell->Bind(held);
    m_BuffIcons.push_back(cell);
    PlaceBuffIcons();
    Log(BuffLine(buff->IconName, "shown in slot " + std::to_string(m_BuffIcons.size() - 1)));
}

void HudController::OnBuffRemoving(Character* character, Buff* buff)
{
    // Finds the icon by the address of its buff. For a stack that shares another's icon nothing is
    // found, and its removal changes nothing in the row.
    const auto found = std::find_if(m_BuffIcons.begin(), m_BuffIcons.end(), [&](const OrvanEngine::Ref<BuffIconCell>& cell) { return cell->get_Buff().get() == buff; });
    if (!buff || found == m_BuffIcons.end())
        return;
    // A stack going while others of its source stay: the icon stays with one of them.
    if (BuffService* service = HudBuffService(); service && buff->ShowStacks && buff->Source.Key)
        if (const std::vector<BuffRef>* list = service->GetBuffList(character))
            for (const BuffRef& other : *list)
                if (other.get() != buff && !other->Removed && other->ShowStacks && other->Source == buff->Source)
                {
                    (*found)->Bind(other);
                    Log(BuffLine(buff->IconName, "kept for its other stacks"));
                    return;
                }
    Log(BuffLine(buff->IconName, "gone"));
    ReleaseBuffIcon(static_cast<size_t>(found - m_BuffIcons.begin()));
    PlaceBuffIcons();
}

// Expects a valid index. The cell is copied out before the erase, which would otherwise drop the
// list's reference to it while it is still needed. The icons behind it move up one place in the
// list, so a caller that keeps the row has to call PlaceBuffIcons.
void HudController::ReleaseBuffIcon(size_t index)
{
    const OrvanEngine::Ref<BuffIconCell> cell = m_BuffIcons[index];
    m_BuffIcons.erase(m_BuffIcons.begin() + static_cast<std::ptrdiff_t>(index));
    cell->Unbind();
    if (const std::shared_ptr<BuffIconPool>& pool = BuffIconPools::Current())
        pool->Release(cell);
    else
        cell->get_gameObject()->SetActive(false);
}

// Works from the back so that no erase has to move other entries. The row is empty afterwards, so
// nothing needs placing.
void HudController::ClearBuffIcons()
{
    while (!m_BuffIcons.empty())
        ReleaseBuffIcon(m_BuffIcons.size() - 1);
}

// Gives each icon an equal share of the row's width through its anchors, in list order. With eight
// slots, the icon at index 2 spans 2/8 to 3/8, that is 0.25 to 0.375. The sizes and offsets are
// set to zero because a pooled cell may come with old ones.
void HudController::PlaceBuffIcons()
{
    for (size_t i = 0; i < m_BuffIcons.size(); ++i)
        if (const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = m_BuffIcons[i]->get_transform().As<OrvanEngine::RectTransform>())
        {
            const float slot = 1.0f / static_cast<float>(kBuffSlots);
            rect->set_anchorMin(OrvanEngine::Vector2(slot * static_cast<float>(i), 0.0f));
            rect->set_anchorMax(OrvanEngine::Vector2(slot * static_cast<float>(i + 1), 1.0f));
            rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
            rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
        }
}

// Drops whatever belongs to the floor. The pending sums and the layers are emptied before
// RefreshCoins, so the counter shows the full balance and not the balance less what was flying.
// Hiding comes last, when the values are settled.
void HudController::OnGameFloorExited(FloorState*)
{
    m_Pending = 0;
    m_TextShownThisFloor = false;
    m_GainLabelLogged = false;
    // The counters go back to the model: what is still in the air brings nothing.
    for (const OrvanEngine::Ref<FlyingIconLayer>& layer : {IconLayer, SecondIconLayer})
        if (layer)
            layer->ClearPendingAmounts();
    m_CoinsToLaunch = 0;
    m_SaleCoinsToLaunch = 0;
    m_HasKill = false;
    m_FlewThisFloor = false;
    m_Watched.reset();
    ClearBuffIcons();
    RefreshCoins();
    RefreshPanel(0, false);
    SetShown(false);
}

// Subscribes to the UI events and the game events independently, each with its own flag. A source
// missing at this moment does not stop the other, and a second call adds nothing twice.
void HudController::OnEnable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    const OrvanEngine::Ref<HudController> self = OrvanEngine::RefTo(this);
    if (auto* ui = Ui::ServiceRegistry::get_Events(); ui && !m_SubscribedUi)
    {
        ui->add_MenuChanging(MenuChangedHandler::Bind<&HudController::OnMenuOpening>(self));
        ui->add_MenuChanged(UiEventHandler::Bind<&HudController::OnMenuClosed>(self));
        ui->add_RewardPopupFinished(UiEvent023Handler::Bind<&HudController::OnRewardPopupFinished>(self));
        ui->add_RewardCollectedInWorld(UiEvent007Handler::Bind<&HudController::OnRewardCollectedInWorld>(self));
        m_SubscribedUi = true;
    }
    if (!events || m_Subscribed)
        return;
    // Every handler added here has its counterpart in OnDisable with the same event, type and
    // method. A new line in one list needs its partner in the other, or the HUD would still be
    // called while disabled.
    events->add_CurrencyChanged(GameEvent037Handler::Bind<&HudController::OnCurrencyChanged>(self));
    events->add_CharacterDied(GameEvent013Handler::Bind<&HudController::OnCharacterDied>(self));
    events->add_FloorEntered(GameEvent001Handler::Bind<&HudController::OnGameFloorEntered>(self));
    events->add_FloorExited(GameEvent004Handler::Bind<&HudController::OnGameFloorExited>(self));
    events->add_DamageDealt(GameEvent016Handler::Bind<&HudController::OnHit>(self));
    events->add_CharacterHealed(GameEvent023Handler::Bind<&HudController::OnCharacterHealed>(self));
    events->add_CharacterAbilitiesChanged(GameEvent033Handler::Bind<&HudController::OnAbilitiesChanged>(self));
    events->add_MultiHitBonusGranted(GameEvent058Handler::Bind<&HudController::OnCountRewarded>(self));
    events->add_BuffAdded(GameEvent076Handler::Bind<&HudController::OnBuffAdded>(self));
    events->add_BuffRemoving(GameEvent077Handler::Bind<&HudController::OnBuffRemoving>(self));
    events->add_RewardGranted(GameEvent047Handler::Bind<&HudController::OnRewardGranted>(self));
    events->add_PlayerLevelledUp(GameEvent061Handler::Bind<&HudController::OnPlayerLevelChecked>(self));
    events->add_FloorPhaseChanging(GameEvent007Handler::Bind<&HudController::OnFloorPhaseChanging>(self));
    events->add_BoostEnded(GameEvent092Handler::Bind<&HudController::OnBoostEnded>(self));
    events->add_ItemUpgraded(GameEvent040Handler::Bind<&HudController::OnItemUpgraded>(self));
    events->add_EffectCooldownCleared(GameEvent059Handler::Bind<&HudController::OnAbilityReady>(self));
    events->add_TutorialCompleted(GameEvent066Handler::Bind<&HudController::OnPlayerFlagAdded>(self));
    events->add_CompanionGranted(GameEvent104Handler::Bind<&HudController::OnCardChanged>(self));
    events->add_CompanionLevelled(GameEvent106Handler::Bind<&HudController::OnCardChanged>(self));
    events->add_CompanionUnlocked(GameEvent107Handler::Bind<&HudController::OnCardSeen>(self));
    events->add_ItemMarked(GameEvent043Handler::Bind<&HudController::OnItemMarked>(self));
    events->add_FloorPhaseChanged(GameEvent008Handler::Bind<&HudController::OnFloorPhaseChanged>(self));
    events->add_ItemSold(GameEvent039Handler::Bind<&HudController::OnItemSold>(self));
    m_Subscribed = true;
}

// Each handler is bound again from the same object and method for the removal. A flag is cleared
// only after its source was reached, so it keeps telling whether the handlers are still attached.
void HudController::OnDisable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    const OrvanEngine::Ref<HudController> self = OrvanEngine::RefTo(this);
    if (auto* ui = Ui::ServiceRegistry::get_Events(); ui && m_SubscribedUi)
    {
        ui->remove_MenuChanging(MenuChangedHandler::Bind<&HudController::OnMenuOpening>(self));
        ui->remove_MenuChanged(UiEventHandler::Bind<&HudController::OnMenuClosed>(self));
        ui->remove_RewardPopupFinished(UiEvent023Handler::Bind<&HudController::OnRewardPopupFinished>(self));
        ui->remove_RewardCollectedInWorld(UiEvent007Handler::Bind<&HudController::OnRewardCollectedInWorld>(self));
        m_SubscribedUi = false;
    }
    if (!events || !m_Subscribed)
        return;
    events->remove_CurrencyChanged(GameEvent037Handler::Bind<&HudController::OnCurrencyChanged>(self));
    events->remove_CharacterDied(GameEvent013Handler::Bind<&HudController::OnCharacterDied>(self));
    events->remove_FloorEntered(GameEvent001Handler::Bind<&HudController::OnGameFloorEntered>(self));
    events->remove_FloorExited(GameEvent004Handler::Bind<&HudController::OnGameFloorExited>(self));
    events->remove_DamageDealt(GameEvent016Handler::Bind<&HudController::OnHit>(self));
    events->remove_CharacterHealed(GameEvent023Handler::Bind<&HudController::OnCharacterHealed>(self));
    events->remove_CharacterAbilitiesChanged(GameEvent033Handler::Bind<&HudController::OnAbilitiesChanged>(self));
    events->remove_MultiHitBonusGranted(GameEvent058Handler::Bind<&HudController::OnCountRewarded>(self));
    events->remove_BuffAdded(GameEvent076Handler::Bind<&HudController::OnBuffAdded>(self));
    events->remove_BuffRemoving(GameEvent077Handler::Bind<&HudController::OnBuffRemoving>(self));
    events->remove_RewardGranted(GameEvent047Handler::Bind<&HudController::OnRewardGranted>(self));
    events->remove_PlayerLevelledUp(GameEvent061Handler::Bind<&HudController::OnPlayerLevelChecked>(self));
    events->remove_FloorPhaseChanging(GameEvent007Handler::Bind<&HudController::OnFloorPhaseChanging>(self));
    events->remove_BoostEnded(GameEvent092Handler::Bind<&HudController::OnBoostEnded>(self));
    events->remove_ItemUpgraded(GameEvent040Handler::Bind<&HudController::OnItemUpgraded>(self));
    events->remove_EffectCooldownCleared(GameEvent059Handler::Bind<&HudController::OnAbilityReady>(self));
    events->remove_TutorialCompleted(GameEvent066Handler::Bind<&HudController::OnPlayerFlagAdded>(self));
    events->remove_CompanionGranted(GameEvent104Handler::Bind<&HudController::OnCardChanged>(self));
    events->remove_CompanionLevelled(GameEvent106Handler::Bind<&HudController::OnCardChanged>(self));
    events->remove_CompanionUnlocked(GameEvent107Handler::Bind<&HudController::OnCardSeen>(self));
    events->remove_ItemMarked(GameEvent043Handler::Bind<&HudController::OnItemMarked>(self));
    events->remove_FloorPhaseChanged(GameEvent008Handler::Bind<&HudController::OnFloorPhaseChanged>(self));
    events->remove_ItemSold(GameEvent039Handler::Bind<&HudController::OnItemSold>(self));
    m_Subscribed = false;
}

void HudController::OnDestroy()
{
    // The ports hold the HUD: a destroyed HUD is no longer reached through them.
    if (auto view = std::dynamic_pointer_cast<HudAbilityViewPort>(HudAbilityReset::Hud()); view && view->Holds(this))
        HudAbilityReset::Hud() = nullptr;
    // The port is cleared just when it is of the HUD's own type and holds this very HUD. One that
    // a newer HUD has published in the meantime stays in place.
    if (auto link = std::dynamic_pointer_cast<HudCeremonyPort>(CeremonyMenu::Hud()); link && link->Holds(this))
        CeremonyMenu::Hud() = nullptr;
}

namespace
{
OrvanEngine::Ref<OrvanEngine::MonoBehaviour> MakeHudFromPrefab(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    // The shop button's alert flag lives beside the HUD for the run. Made first, so that on a floor's entry it has
    // brought the player's alert record up to date before the HUD draws its shop button.
    HudAlertState::Make(parent);
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    Core::IAssetLoader* loader = Core::ServiceRegistry::get_AssetLoader();
    if (loader && ResourceUtil::Exists(Ui::UiBootstrap::kHudPath))
        go = loader->Instantiate(Ui::UiBootstrap::kHudPath);
    // Without a prefab the HUD is a bare object with no wired fields. This is why the controller's
    // methods check its fields before using them.
    if (!go)
        go = OrvanEngine::New<OrvanEngine::GameObject>("Hud");
    OrvanEngine::Ref<HudController> hud = go->GetComponent<HudController>();
    if (!hud)
        hud = go->AddComponent<HudController>();
    go->get_transform()->SetParent(parent, false);
    return hud;
}
} // namespace

// Stores the makers and creates nothing yet; the HUD comes into being when its maker is called. It
// has to run before the UI services are made.
void InstallHudFactories()
{
    Ui::UiServiceFactories::Component(Ui::UiService::Hud) = &MakeHudFromPrefab;
    Ui::UiServiceFactories::Component(Ui::UiService::DebugShortcuts) = [](const OrvanEngine::Ref<OrvanEngine::Transform>& parent) {
        return OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(GameObjectUtil::CreatePersistentChild<DebugKeyShortcuts>(parent).Get());
    };
}

// Tells the script image which fields and methods these classes have, under the names given as
// text. Those names are separate from the C++ ones, so renaming a member in the code does not
// rename it there.
void RegisterHudClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<HudAbilityButton>("Game", "HudAbilityButton")
        .Base<MonoBehaviour>()
        .Field("Label", &HudAbilityButton::Label)
        .Field("Icon", &HudAbilityButton::Icon)
        .Field("Frame", &HudAbilityButton::Frame)
        .Field("Touch", &HudAbilityButton::Touch)
        .Field("CountdownLabel", &HudAbilityButton::CountdownLabel)
        .Field("CooldownFill", &HudAbilityButton::CooldownFill)
        .Field("Pulse", &HudAbilityButton::Pulse)
        .Field("Mark", &HudAbilityButton::Mark)
        .Field("Slider", &HudAbilityButton::Slider)
        .Method("OnDisable", &HudAbilityButton::OnDisable)
        .Method("OnClicked", &HudAbilityButton::OnClicked);
    RegisterFlyingIconClasses(img);
    RegisterLevelBarClasses(img);
    RegisterBuffIconClasses(img);
    RegisterPanelSliderClasses(img);
    RegisterUiPulseClasses(img);
    RegisterProgressPanelClasses(img);
    RegisterCountBannerClasses(img);
    RegisterLabelledIconViewClass(img);
    RegisterHudAlertClasses(img);
    RegisterItemButtonClasses(img);
    RegisterUpgradeLevelCellClasses(img);
    RegisterSideButtonClasses(img);
    RegisterHudSpeedButtonClass(img);
    RegisterHudStatsPanelClass(img);
    img.Class<DebugKeyShortcuts>("Game", "DebugKeyShortcuts").Base<MonoBehaviour>().Method("Update", &DebugKeyShortcuts::Update);
    img.Class<WorldPopupText>("Game", "WorldPopupText")
        .Base<MonoBehaviour>()
        .Field("Label", &WorldPopupText::Label)
        .Field("Shadow", &WorldPopupText::Shadow)
        .Method("Update", &WorldPopupText::Update);
    // One name differs from its member: "CountBanner" is the field Counts. A new field or engine
    // callback of the controller has to be added to this chain to be known to the script image.
    img.Class<HudController>("Game", "HudController")
        .Base<MonoBehaviour>()
        .Field("Content", &HudController::Content)
        .Field("AbilityBar", &HudController::AbilityBar)
        .Field("CoinCounter", &HudController::CoinCounter)
        .Field("FloorCounter", &HudController::FloorCounter)
        .Field("SideButtons", &HudController::SideButtons)
        .Field("ShopButton", &HudController::ShopButton)
        .Field("MenuButton", &HudController::MenuButton)
        .Field("ShopGroup", &HudController::ShopGroup)
        .Field("ShopIcon", &HudController::ShopIcon)
        .Field("ShopBackground", &HudController::ShopBackground)
        .Field("ShopBadge", &HudController::ShopBadge)
        .Field("ShopAlertSprite", &HudController::ShopAlertSprite)
        .Field("IconLayer", &HudController::IconLayer)
        .Field("SecondIconLayer", &HudController::SecondIconLayer)
        .Field("Counters", &HudController::Counters)
        .Field("BuffRow", &HudController::BuffRow)
        .Field("MainPanel", &HudController::MainPanel)
        .Field("TopBarA", &HudController::TopBarA)
        .Field("TopBarB", &HudController::TopBarB)
        .Field("Progress", &HudController::Progress)
        .Field("CountBanner", &HudController::Counts)
        .Method("OnEnable", &HudController::OnEnable)
        .Method("OnDisable", &HudController::OnDisable)
        .Method("OnDestroy", &HudController::OnDestroy)
        .Method("Update", &HudController::Update)
        .Method("LateUpdate", &HudController::LateUpdate)
        .Method("OnShopButtonTapped", &HudController::OnShopButtonTapped)
        .Method("OnMenuButtonTapped", &HudController::OnMenuButtonTapped);
}
} // namespace Game::Hud
