#include "Game/Gameplay/Operations/SettingsOps.h"

#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/DeviceTier.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Utilities/Localization/TextLocalizer.h"

namespace Game
{
namespace
{
constexpr int32_t kHubPhase = 4;

void RestartTheApp()
{
    auto* bootstrap = dynamic_cast<Core::AppBootstrap*>(Core::ServiceRegistry::get_AppBootstrap());
    Deref(bootstrap).Restart(nullptr);
}

void ReloadTheApp()
{
    const std::function<void()>& reload = SettingsOps::Reload();
    if (!reload)
        ThrowNullReference("Nothing reloads the app.");
    reload();
}

// Saturating, so a huge absence cannot wrap a time around.
int64_t LessSeconds(int64_t value, int64_t seconds)
{
    if (seconds > 0 && value < std::numeric_limits<int64_t>::min() + seconds)
        return std::numeric_limits<int64_t>::min();
    if (seconds < 0 && value > std::numeric_limits<int64_t>::max() + seconds)
        return std::numeric_limits<int64_t>::max();
    return value - seconds;
}
} // namespace

std::function<void()>& SettingsOps::Reload()
{
    static auto* reload = new std::function<void()>(&RestartTheApp);
    return *reload;
}

Player* SettingsOps::HubPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    if (!model)
        return nullptr;
    FloorState* floor = model->get_CurrentFloor();
    Player* player = model->get_Player();
    if (!floor || !player || !floor->battlefield || floor->phase != kHubPhase)
        return nullptr;
    return player;
}

void SettingsOps::SetQualityTier(int32_t tier)
{
    Player* player = HubPlayer();
    if (!player || tier == 0 || tier == DeviceTier::Get())
        return;
    AppSettings::TierOverride = tier;
    SaveOps::Save(player);
    ReloadTheApp();
}

void SettingsOps::SetLanguage(OrvanEngine::SystemLanguage language)
{
    Player* player = HubPlayer();
    if (!player || language == OrvanEngine::SystemLanguage::Unknown)
        return;
    TextLocalizer& localizer = Deref(Core::ServiceRegistry::get_Localizer());
    if (language == localizer.get_Language())
        return;
    player->storedLanguage = TextLocalizer::LanguageName(language);
    SaveOps::Save(player);
    localizer.SetLanguage(language);
    ReloadTheApp();
}

void ProgressOps::SimulateAbsence(int32_t minutes)
{
    Player* player = SettingsOps::HubPlayer();
    if (!player)
        return;
    const int64_t seconds = static_cast<int64_t>(minutes) * 60;
    player->progressBudget = LessSeconds(player->progressBudget, -seconds);
    for (auto& [kind, start] : player->timers)
    {
        (void)kind;
        start = LessSeconds(start, seconds);
    }
    SaveOps::Save(player);
    ReloadTheApp();
}

void SetQualityTierNow(int32_t tier) { SettingsOps::SetQualityTier(tier); }
void SetLanguageNow(OrvanEngine::SystemLanguage language) { SettingsOps::SetLanguage(language); }
void SimulateAbsenceNow(int32_t minutes) { ProgressOps::SimulateAbsence(minutes); }
} // namespace Game
