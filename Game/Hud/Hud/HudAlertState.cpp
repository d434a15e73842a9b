/*
 * Holds the HUD's alert settings and keeps the player's alert flags in step with game events. The
 * settings are read once, checked as a whole and shared through a static slot. HudAlertState is a
 * single persistent object that subscribes to the game's events; its handlers change keys in the
 * player's flag list, and several then ask the HUD to redraw. The flags work in reverse: the offer
 * key is present while nothing is affordable, and taking a key out is what lets its alert show.
 */
#include "Game/Hud/Hud/HudAlertState.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Hud/Hud/HudAlertRules.h"
#include "Game/Hud/Hud/HudController.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"

namespace Game::Hud
{
namespace
{
// An empty optional means the settings have not been read yet, which differs from settings that
// were read and refused.
std::optional<HudAlertSettings>& SettingsSlot()
{
    static std::optional<HudAlertSettings> s_Settings;
    return s_Settings;
}

// A weak reference: the slot does not keep the object alive, and Lock gives null once it is gone.
OrvanEngine::WeakRef<HudAlertState>& CurrentSlot()
{
    static OrvanEngine::WeakRef<HudAlertState> s_Current;
    return s_Current;
}

Player* AlertPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}
} // namespace

// Copies the floors into plain numbers for the shared rule. The order is kept, so the index in a
// message is the entry's index in alertFloors.
std::string HudAlertSettings::Problem() const
{
    std::vector<int64_t> floors;
    for (const HudAlertFloor& entry : alertFloors)
        floors.push_back(entry.floor);
    return HudAlertRules::Problem(shopUnlockLevel, floors, alertRuns);
}

bool HudAlertSettings::IsAlertRun(const std::string& id) const { return std::find(alertRuns.begin(), alertRuns.end(), id) != alertRuns.end(); }

// Settings are taken whole or not at all: one bad field, such as an unlock level of 0, gives up
// the good ones too and returns the defaults. The log names the source and the first problem
// found.
HudAlertSettings HudAlertSettings::FromText(std::string_view text, const std::string& source)
{
    HudAlertSettings settings;
    try
    {
        settings = JsonRead<HudAlertSettings>(text);
    }
    catch (const std::exception& e)
    {
        LogError("HUD alert settings " + source + " refused: " + e.what());
        return HudAlertSettings();
    }
    const std::string problem = settings.Problem();
    if (!problem.empty())
    {
        LogError("HUD alert settings " + source + " refused: " + problem);
        return HudAlertSettings();
    }
    return settings;
}

// The first call loads and every later one reuses the result, so a refused file is logged once,
// not at each event. Reset empties the slot and the next call loads again; don't hold the returned
// reference across a Reset, which destroys the object it points to.
const HudAlertSettings& HudAlertSettings::Current()
{
    std::optional<HudAlertSettings>& slot = SettingsSlot();
    if (!slot)
    {
        // Without the file (a test world) the defaults: the shop opens at level 5 and no alert is switched on.
        const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(kResourcePath);
        slot = asset ? FromText(asset->get_text()->ToUTF8(), kResourcePath) : HudAlertSettings();
    }
    return *slot;
}

void HudAlertSettings::SetCurrent(HudAlertSettings settings) { SettingsSlot() = std::move(settings); }
void HudAlertSettings::Reset() { SettingsSlot().reset(); }

bool PlayerAlerts::Get(const Player& player, std::string_view key) { return std::find(player.flags.begin(), player.flags.end(), key) != player.flags.end(); }

// Adds the key only when it is absent, so repeated calls leave one entry and a single erase is
// enough to clear it.
void PlayerAlerts::Set(Player& player, std::string_view key, bool on)
{
    const auto found = std::find(player.flags.begin(), player.flags.end(), key);
    if (on && found == player.flags.end())
        player.flags.emplace_back(key);
    else if (!on && found != player.flags.end())
        player.flags.erase(found);
}

// Looks for one product the player can pay for now and sets the offer key when there is none.
// Without a product catalogue nothing counts as affordable, so the key is set then as well.
void PlayerAlerts::RefreshOfferAlert(Player& player)
{
    bool affordable = false;
    if (const Products* products = Products::Current())
    {
        const double keys = player.GetCurrency(static_cast<CurrencyKind>(HudAlertState::kOfferCurrency));
        const double factor = Core::ServiceRegistry::get_Balance().PriceFactor;
        size_t looked = 0;
        for (const ProductEntryRef& product : products->get_All())
        {
            // Empty and owned entries are passed over before the count, so they use up none of the
            // kOfferProducts places.
            if (!product || player.purchases.IsOwned(product->id))
                continue;
            // The shop's price: the catalogue's, scaled, at least 1.
            const double price = std::max(std::floor(product->price * factor), 1.0);
            if (price <= keys)
                affordable = true;
            // The walk ends at the first affordable product, or after kOfferProducts unowned ones
            // that cost too much; cheaper products further down are not seen.
            if (affordable || ++looked >= kOfferProducts)
                break;
        }
    }
    Set(player, kOfferKey, !affordable);
}

OrvanEngine::Ref<HudAlertState> HudAlertState::Current() { return CurrentSlot().Lock(); }

// Keeps to one object: while one lives, it is returned and the parent passed in is ignored.
OrvanEngine::Ref<HudAlertState> HudAlertState::Make(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    if (const OrvanEngine::Ref<HudAlertState> existing = Current())
        return existing;
    const OrvanEngine::Ref<HudAlertState> state = GameObjectUtil::CreatePersistentChild<HudAlertState>(parent);
    CurrentSlot() = OrvanEngine::WeakRef<HudAlertState>(state);
    // Made after its object woke: its subscriptions are made here.
    state->OnEnable();
    return state;
}

void HudAlertState::set_ShopAlert(bool value)
{
    m_ShopAlert = value;
    Redraw();
}

// Without a HUD nothing is drawn, but nothing is lost either: the flags are in the player's record
// and m_ShopAlert stays here.
void HudAlertState::Redraw()
{
    if (const OrvanEngine::Ref<HudController> hud = HudController::Current())
        hud->UpdateUnlockState();
}

void HudAlertState::OnGameReady()
{
    // Refreshed before the redraw: the record's offer flag is not current until then.
    if (Player* player = AlertPlayer())
        PlayerAlerts::RefreshOfferAlert(*player);
    Redraw();
}

// Entering a floor listed in alertFloors takes out the first key, on every entry and not just the
// first one. One match is enough, so duplicate entries do no more.
void HudAlertState::OnFloorEntered(FloorState* floor)
{
    Player* player = AlertPlayer();
    if (!floor || !player)
        return;
    const HudAlertSettings& settings = HudAlertSettings::Current();
    for (const HudAlertFloor& entry : settings.alertFloors)
        if (entry.floor == floor->floorNumber)
        {
            PlayerAlerts::Set(*player, PlayerAlerts::kFirstKey, false);
            break;
        }
    // The record follows the keys from each floor on, not only from their next change.
    PlayerAlerts::RefreshOfferAlert(*player);
    Redraw();
}

void HudAlertState::OnEvent74(Player* player)
{
    if (player)
        PlayerAlerts::Set(*player, PlayerAlerts::kSecondKey, false);
}

void HudAlertState::OnCurrencyChanged(Player* player, CurrencyKind kind, double, bool, const std::string&, CurrencyContext, double applied)
{
    // Other currencies can't change what is affordable, so they return before the catalogue is
    // walked.
    if (static_cast<int32_t>(kind) != kOfferCurrency || !player)
        return;
    // A spend (applied is -5, say) takes its own refresh; a gain, or a change of exactly 0, takes
    // the plain one.
    if (applied < 0.0)
        PlayerAlerts::RefreshOfferAlertAfterSpend(*player);
    else
        PlayerAlerts::RefreshOfferAlert(*player);
    Redraw();
}

void HudAlertState::OnEvent126(Player*, ModeRunRecord* second, ModeRunRecord*)
{
    Player* player = AlertPlayer();
    // Only the second record counts: without one nothing changes, and otherwise its id must be
    // among alertRuns. The null tests stand first because the id is read through the pointer.
    if (second && player && HudAlertSettings::Current().IsAlertRun(second->id))
        PlayerAlerts::Set(*player, PlayerAlerts::kFirstKey, false);
}

// Without an events service it returns with m_Subscribed still false, so a later call can try
// again.
void HudAlertState::OnEnable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || m_Subscribed)
        return;
    const OrvanEngine::Ref<HudAlertState> self = OrvanEngine::RefTo(this);
    events->add_GameReady(GameEvent000Handler::Bind<&HudAlertState::OnGameReady>(self));
    events->add_FloorEntered(GameEvent001Handler::Bind<&HudAlertState::OnFloorEntered>(self));
    events->add_RewardDropped(GameEvent046Handler::Bind<&HudAlertState::OnEvent46>(self));
    events->add_RotatingSlotsRefreshed(GameEvent074Handler::Bind<&HudAlertState::OnEvent74>(self));
    events->add_CurrencyChanged(GameEvent037Handler::Bind<&HudAlertState::OnCurrencyChanged>(self));
    events->add_ModeRunChanged(GameEvent126Handler::Bind<&HudAlertState::OnEvent126>(self));
    m_Subscribed = true;
}

// Binds each handler from the same method and object as OnEnable does, so the two lists must
// change together: a handler added only there would stay subscribed after the object is disabled.
void HudAlertState::OnDisable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || !m_Subscribed)
        return;
    const OrvanEngine::Ref<HudAlertState> self = OrvanEngine::RefTo(this);
    events->remove_GameReady(GameEvent000Handler::Bind<&HudAlertState::OnGameReady>(self));
    events->remove_FloorEntered(GameEvent001Handler::Bind<&HudAlertState::OnFloorEntered>(self));
    events->remove_RewardDropped(GameEvent046Handler::Bind<&HudAlertState::OnEvent46>(self));
    events->remove_RotatingSlotsRefreshed(GameEvent074Handler::Bind<&HudAlertState::OnEvent74>(self));
    events->remove_CurrencyChanged(GameEvent037Handler::Bind<&HudAlertState::OnCurrencyChanged>(self));
    events->remove_ModeRunChanged(GameEvent126Handler::Bind<&HudAlertState::OnEvent126>(self));
    m_Subscribed = false;
}

// Calling OnDisable here is harmless if the engine has already done so, since m_Subscribed is
// false by then. The slot is emptied only when it still names this object, so another one
// registered since is left in place.
void HudAlertState::OnDestroy()
{
    OnDisable();
    if (CurrentSlot().Lock().Get() == this)
        CurrentSlot() = OrvanEngine::WeakRef<HudAlertState>();
}

// Registers just the lifecycle methods by name; the game events reach the object through the
// handlers bound in OnEnable.
void RegisterHudAlertClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<HudAlertState>("Game", "HudAlertState")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("OnEnable", &HudAlertState::OnEnable)
        .Method("OnDisable", &HudAlertState::OnDisable)
        .Method("OnDestroy", &HudAlertState::OnDestroy);
}
} // namespace Game::Hud
