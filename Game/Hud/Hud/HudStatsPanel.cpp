/*
 * Polls once a frame whether the panel is wanted, and toggles Root when the answer changes. While
 * shown, Update calls Refresh whenever the scheduled time is reached; Refresh takes the rates from
 * the level record tracker's damage sampler, formats them through TextsFor and writes the labels
 * if a text differs. m_Texts holds the last written texts, and m_NextRefresh is shared by both
 * methods: Refresh moves it forward, Update resets it when visibility changes.
 */
#include "Game/Hud/Hud/HudStatsPanel.h"

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Statistics/LevelRecordTracker.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game::Hud
{
namespace
{
void StatsSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace

StatsTexts HudStatsPanel::TextsFor(const SampleRates& rates)
{
    StatsTexts texts;
    // The raw rates are added before formatting, so the total does not depend on how the parts are
    // shortened. Hits 10, abilities 5 and companions 1 pass 16 to the formatter.
    texts.total = MenuHelper::FormatNumber(rates.hits + rates.abilities + rates.companions);
    texts.parts = MenuHelper::FormatNumber(rates.hits) + kSeparator + MenuHelper::FormatNumber(rates.abilities) + kSeparator +
                  MenuHelper::FormatNumber(rates.companions);
    texts.coins = MenuHelper::FormatNumber(rates.coins);
    return texts;
}

bool HudStatsPanel::IsWanted()
{
    IGameModel* model = ServiceRegistry::get_Game();
    const Player* player = model ? model->get_Player() : nullptr;
    if (!player || !player->ShowHudPanel)
        return false;
    // Before a configuration is in place the balance's default (offered) holds.
    if (!ConfigProvider::Current().get_Config() && OrvanEngine::Application::get_isPlaying())
        return true;
    // Also reached without a configuration when the application is not playing; the balance's
    // switch then decides.
    return Core::ServiceRegistry::get_Balance().HudPanelFeature;
}

void HudStatsPanel::Awake()
{
    StatsSetText(TotalTitle, LocalizedText::Get(kTotalTitleKey));
    StatsSetText(PartsTitle, LocalizedText::Get(kHitsKey) + kSeparator + LocalizedText::Get(kAbilitiesKey) + kSeparator + LocalizedText::Get(kCompanionsKey));
    StatsSetText(CoinsTitle, LocalizedText::Get(kCoinsTitleKey));
    // Matches m_Shown, which starts false. Update touches Root only on a change, so a Root left
    // active in the prefab would otherwise stay visible while unwanted. Update has to keep running
    // while Root is off, or nothing would bring it back.
    if (Root)
        Root->SetActive(false);
}

void HudStatsPanel::Update()
{
    const bool wanted = IsWanted();
    if (wanted != m_Shown)
    {
        m_Shown = wanted;
        if (Root)
            Root->SetActive(wanted);
        Log(std::string(kLogPrefix) + (wanted ? "shown" : "hidden") + " at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
        // A panel coming back reads the meter at once, not with the texts of its last showing.
        m_NextRefresh = 0;
    }
    // Unscaled time keeps the pace through pauses and speed changes. A panel shown at 10.0 s reads
    // in that same frame and next in the first frame at or after 12.0 s.
    if (m_Shown && OrvanEngine::Time::get_unscaledTime() >= m_NextRefresh)
        Refresh();
}

void HudStatsPanel::Refresh()
{
    // Scheduled before the early return below; otherwise unchanged texts would leave the time
    // expired and the meter would be read every frame.
    m_NextRefresh = OrvanEngine::Time::get_unscaledTime() + kRefreshSeconds;
    const OrvanEngine::Ref<LevelRecordTracker> tracker = ServiceRegistry::get_LevelRecordTracker();
    // Without a tracker a default SampleRates is formatted, so the labels still get texts.
    const StatsTexts texts = TextsFor(tracker ? tracker->get_DamageSampler().Rates() : SampleRates{});
    // Equal texts skip both the labels and the log line. The first read still gets through: parts
    // contains the separators, so it cannot equal the initial empty text.
    if (texts == m_Texts)
        return;
    m_Texts = texts;
    StatsSetText(Total, texts.total);
    StatsSetText(Parts, texts.parts);
    StatsSetText(Coins, texts.coins);
    Log(std::string(kLogPrefix) + "reads \"" + texts.total + "\", \"" + texts.parts + "\" and \"" + texts.coins + "\" at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()));
}

void RegisterHudStatsPanelClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<HudStatsPanel>("Game", "HudStatsPanel")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("Root", &HudStatsPanel::Root)
        .Field("TotalTitle", &HudStatsPanel::TotalTitle)
        .Field("PartsTitle", &HudStatsPanel::PartsTitle)
        .Field("CoinsTitle", &HudStatsPanel::CoinsTitle)
        .Field("Total", &HudStatsPanel::Total)
        .Field("Parts", &HudStatsPanel::Parts)
        .Field("Coins", &HudStatsPanel::Coins)
        .Method("Awake", &HudStatsPanel::Awake)
        .Method("Update", &HudStatsPanel::Update);
}
} // namespace Game::Hud
