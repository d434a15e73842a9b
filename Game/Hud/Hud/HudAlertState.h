#pragma once
// The shop button's alert: a flag that screens and tutorial steps set, and the
// player's alert record kept current on the game's events (the hunts' news is
// the shop's own fact, read beside them). After a change the HUD draws its shop
// button again: greyed below the unlock level, open, or open with its alert icon
// and badge.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Json.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace OrvanEngine
{
struct Vector3;
class ScriptImageBuilder;
}

namespace Game
{
class FloorState;
class ModeRunRecord;
class Player;
class Reward;
class WeightedTable;
enum class CurrencyKind : int32_t;
struct CurrencyContext;
} // namespace Game

namespace Game::Hud
{
struct HudAlertFloor
{
    int32_t floor = 0;
    static void Describe(JsonFields<HudAlertFloor>& f) { f("floor", &HudAlertFloor::floor); }
};

// Config/HudAlerts: the level that opens the shop and what lights its alert.
struct HudAlertSettings
{
    static constexpr const char* kResourcePath = "Config/HudAlerts";

    int32_t shopUnlockLevel = 5;
    // Entering one of these floors clears the record's first flag.
    std::vector<HudAlertFloor> alertFloors;
    // A change of one of these mode runs clears it too.
    std::vector<std::string> alertRuns;
    bool firstAlertSwitch = false;
    bool offerAlertSwitch = false;

    static void Describe(JsonFields<HudAlertSettings>& f)
    {
        f("shopUnlockLevel", &HudAlertSettings::shopUnlockLevel)("alertFloors", &HudAlertSettings::alertFloors)("alertRuns", &HudAlertSettings::alertRuns)(
            "firstAlertSwitch", &HudAlertSettings::firstAlertSwitch)("offerAlertSwitch", &HudAlertSettings::offerAlertSwitch);
    }

    std::string Problem() const;
    bool IsAlertRun(const std::string& id) const;
    // The text's settings; a refused text logs its problem and gives the defaults.
    static HudAlertSettings FromText(std::string_view text, const std::string& source);
    // The resources' settings, read once.
    static const HudAlertSettings& Current();
    // Tests: replaces the read settings (Reset: read them again on next use).
    static void SetCurrent(HudAlertSettings settings);
    static void Reset();
};

// The player's alert record, kept in its saved flags (a flag listed is set).
struct PlayerAlerts
{
    static constexpr const char* kFirstKey = "alerts.first";
    static constexpr const char* kSecondKey = "alerts.second";
    static constexpr const char* kOfferKey = "alerts.offer";
    // The products the offer alert looks at: the first of the catalogue not owned.
    static constexpr size_t kOfferProducts = 7;

    static bool Get(const Player& player, std::string_view key);
    static void Set(Player& player, std::string_view key, bool on);
    // The offer flag is clear while one of the first seven products not owned costs no more than the player's keys.
    static void RefreshOfferAlert(Player& player);
    static void RefreshOfferAlertAfterSpend(Player& player) { RefreshOfferAlert(player); }
};

class HudAlertState : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kOfferCurrency = 4;

    // The run's (none before the HUD's set-up made it).
    static OrvanEngine::Ref<HudAlertState> Current();
    // Made beside the HUD by the set-up's HUD entry, once.
    static OrvanEngine::Ref<HudAlertState> Make(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);

    bool get_ShopAlert() const { return m_ShopAlert; }
    // Stored, then the HUD (when there is one) draws its shop button again.
    void set_ShopAlert(bool value);
    // The HUD (when there is one) draws its shop button again from the current facts.
    static void Redraw();

    void OnEnable();
    void OnDisable();
    void OnDestroy();

    // A player record installed (start-up or a restart): its alert record and its news, not the last one's.
    void OnGameReady();
    void OnFloorEntered(FloorState* floor);
    void OnEvent46(WeightedTable*, OrvanEngine::Vector3, Reward*) {}
    void OnEvent74(Player* player);
    void OnCurrencyChanged(Player* player, CurrencyKind kind, double requested, bool flies, const std::string& reason, CurrencyContext context, double applied);
    void OnEvent126(Player* player, ModeRunRecord* previous, ModeRunRecord* current);

private:
    bool m_ShopAlert = false;
    bool m_Subscribed = false;
};

void RegisterHudAlertClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
