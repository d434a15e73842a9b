#pragma once
// The HUD's statistics panel: the damage meter's rates of the last half minute,
// read every 2 s of real time. It stands with the side buttons, and only while
// the balance offers it and the player switched it on in the settings: the
// heroes' damage a second, its three sources (hits, abilities, companions), and
// the coins a second.
#include <string>

#include "Game/Gameplay/Statistics/RollingSampleWindow.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Graphics/Text.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game::Hud
{
struct StatsTexts
{
    std::string total, parts, coins;
    bool operator==(const StatsTexts&) const = default;
};

class HudStatsPanel : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kLogPrefix = "HUD: statistics panel ";
    static constexpr const char* kTotalTitleKey = "hud.stats.total";
    static constexpr const char* kHitsKey = "hud.stats.hits";
    static constexpr const char* kAbilitiesKey = "hud.stats.abilities";
    static constexpr const char* kCompanionsKey = "hud.stats.companions";
    static constexpr const char* kCoinsTitleKey = "hud.stats.coins";
    static constexpr const char* kSeparator = " / ";
    static constexpr float kRefreshSeconds = 2.0f;

    // The three texts of the rates: the sum of the damage's sources, the sources, the coins.
    static StatsTexts TextsFor(const SampleRates& rates);
    // The balance offers the panel and the player's settings switched it on.
    static bool IsWanted();

    // Set in the prefab: Root holds what is drawn; the titles are set from the localisation.
    OrvanEngine::Ref<OrvanEngine::GameObject> Root;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TotalTitle;
    OrvanEngine::Ref<OrvanEngine::UI::Text> PartsTitle;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CoinsTitle;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Total;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Parts;
    OrvanEngine::Ref<OrvanEngine::UI::Text> Coins;

    void Awake();
    void Update();
    // Reads the meter now and schedules the next read.
    void Refresh();
    const StatsTexts& get_Texts() const { return m_Texts; }

private:
    float m_NextRefresh = 0;
    bool m_Shown = false;
    StatsTexts m_Texts;
};

void RegisterHudStatsPanelClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
