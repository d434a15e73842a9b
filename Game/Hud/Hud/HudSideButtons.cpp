/*
 * Turns player and level state into the looks of the side buttons and draws them. SideFactsOf
 * fills the player's part of the facts, the caller adds the rest, and DecideSideButtons maps them
 * to looks without touching the scene. HudSideButton::Apply then draws one look and remembers it,
 * so that an unchanged look costs nothing. Taps go the other way: Listen hooks the button once,
 * and OnClicked passes the slot to the HUD that is current at that moment.
 */
#include "Game/Hud/Hud/HudSideButtons.h"

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Player/UpgradeCards.h"
#include "Game/Hud/Hud/HudAlertState.h"
#include "Game/Hud/Hud/HudController.h"
#include "ScriptApi/Events/ScriptEvent.h"

namespace Game::Hud
{
bool DecideMarkC(const SideButtonFacts& f)
{
    if (!f.introOpen || f.inputOverride == 2)
        return false;
    // The switch that lights the shop's offer alert keeps this mark off.
    const bool base = !f.statusMarkA && !f.runActive && !f.stateByteIsOne;
    // At the default plainStatusMark the base condition alone decides. The second status flag
    // counts only with that switch off and availability on: during a run base is then false, yet a
    // clear secondStatusFlag still gives the mark.
    if (f.plainStatusMark || !f.availability)
        return base;
    return base || !f.secondStatusFlag;
}

bool DecideMarkA(const SideButtonFacts& f)
{
    // hideProgressMark starts out true, so this mark stays off until the caller clears it,
    // whatever the progress flags say.
    return f.advanced && f.inputOverride != 2 && !f.hideProgressMark && f.progressFlag && f.progressToClaim;
}

bool DecideMarkB(const SideButtonFacts& f) { return (f.readyEntries || f.claimableCount >= 1) && f.advanced && f.inputOverride != 2; }

bool DecideMarkD(const SideButtonFacts& f) { return f.inputOverride != 2 && f.claimableEntry; }

SideButtonLooks DecideSideButtons(const SideButtonFacts& f)
{
    SideButtonLooks looks{};
    // Without the HUD flag the looks keep their defaults: hidden, locked and unmarked.
    if (!f.hudFlag)
        return looks;
    const bool shown = !f.standardFloor;
    auto& a = looks[static_cast<size_t>(SideSlot::A)];
    auto& b = looks[static_cast<size_t>(SideSlot::B)];
    auto& c = looks[static_cast<size_t>(SideSlot::C)];
    auto& d = looks[static_cast<size_t>(SideSlot::D)];
    a = {shown, f.advanced, DecideMarkA(f)};
    b = {shown, f.advanced, DecideMarkB(f)};
    c = {shown, f.introOpen || f.buttonCUnlocked, DecideMarkC(f)};
    // D unlocks on any held card, while its mark needs an unseen one with points; a player whose
    // cards are all seen gets a usable button without a mark.
    d = {shown, f.pendingEntries, DecideMarkD(f)};
    return looks;
}

SideButtonFacts SideFactsOf(const Player& player)
{
    SideButtonFacts f;
    f.hudFlag = PlayerRules::HasHudFlag(player);
    f.runActive = player.modeState.get_IsRunActive();
    f.introOpen = player.flagOverride || PlayerRules::IsIntroFeatureOpen(player);
    // Both limits are exclusive: a use count of 1 or a floor index of 8 is not enough, 2 or 9 is.
    f.advanced = player.flagOverride || player.GetUseCount(true) > 1 || player.GetFloorIndex(false) > 8;
    f.pendingEntries = !player.upgradeCards.cards.empty();
    for (const UpgradeCardRef& card : player.upgradeCards.cards)
        if (card && !card->seen && card->points > 0 && card->prototype)
            f.claimableEntry = true;
    f.claimableCount = player.goalProgress.CountClaimable();
    f.stateByteIsOne = PlayerAlerts::Get(player, PlayerAlerts::kOfferKey);
    f.secondStatusFlag = PlayerAlerts::Get(player, PlayerAlerts::kSecondKey);
    return f;
}

const char* SideSlotName(SideSlot slot)
{
    static constexpr const char* kNames[] = {"A", "B", "C", "D", "E"};
    const auto i = static_cast<size_t>(slot);
    // A negative slot becomes a huge size_t, so this one comparison covers both ends of the range.
    return i < std::size(kNames) ? kNames[i] : "?";
}

bool HudSideButton::Apply(const SideButtonLook& look, bool lockable)
{
    // m_Applied lets the first look through even when it equals the default one; otherwise a
    // button that starts out hidden would keep the prefab's state.
    if (m_Applied && look == m_Look)
        return false;
    m_Look = look;
    m_Applied = true;
    get_gameObject()->SetActive(look.shown);
    const bool usable = look.unlocked || !lockable;
    if (Touch)
        Touch->set_interactable(usable);
    if (Group)
        Group->set_alpha(usable ? 1.0f : 0.5f);
    // The empty reference takes the disabled material off again once a greyed button becomes
    // usable.
    const OrvanEngine::Ref<OrvanEngine::Material> material = usable ? OrvanEngine::Ref<OrvanEngine::Material>() : Ui::ServiceRegistry::get_DisabledMaterial();
    for (const OrvanEngine::Ref<OrvanEngine::UI::Image>& graphic : {Background, Icon})
        if (graphic)
            graphic->set_material(material);
    // With no cache or no loaded sprite the background keeps what it had; the badge below still
    // shows the mark.
    if (Background)
        if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
            if (const OrvanEngine::Ref<OrvanEngine::Sprite> sprite = cache->GetLoadedSprite(kSheet, look.mark ? kMarkedSprite : kNormalSprite))
                Background->set_sprite(sprite);
    if (Badge)
        Badge->SetActive(look.mark);
    return true;
}

void HudSideButton::Listen()
{
    // A button without Touch is not recorded as listening, so a later call can still hook it. The
    // flag keeps repeated calls from adding a second listener, which would report one tap twice.
    if (!Touch || m_Listening)
        return;
    Touch->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &HudSideButton::OnClicked));
    m_Listening = true;
}

void HudSideButton::OnClicked()
{
    if (const OrvanEngine::Ref<HudController> hud = HudController::Current())
        hud->OnSideButtonTapped(Slot);
}

void RegisterSideButtonClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<HudSideButton>("Game", "HudSideButton")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Slot", &HudSideButton::Slot)
        .Field("Menu", &HudSideButton::Menu)
        .Field("Option", &HudSideButton::Option)
        .Field("Group", &HudSideButton::Group)
        .Field("Background", &HudSideButton::Background)
        .Field("Icon", &HudSideButton::Icon)
        .Field("Badge", &HudSideButton::Badge)
        .Field("Touch", &HudSideButton::Touch)
        .Method("OnClicked", &HudSideButton::OnClicked);
}
} // namespace Game::Hud
