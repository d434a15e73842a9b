/*
 * Replaces the scheduled local notifications with a fresh set worked out from the player's current
 * state. ScheduleAll goes ahead only once the set-up trigger is done; ScheduleSteps then cancels
 * the old set and adds the notices one by one, so an early return there leaves out just the
 * notices that would follow. Each notice ends in Schedule, which derives the identifier from the
 * text and turns the delay into a fire time on the device clock. The delays are scaled before they
 * get there, so the debug switch shortens them all alike.
 */
#include "Game/CoreServices/NotificationSchedule.h"

#include <algorithm>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/PresentationTables.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/System.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/StaticTables.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/NotificationManager.h"
#include "Game/CoreServices/NotificationSetupTrigger.h"
#include "Game/CoreServices/TamperProofClock.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game::Core
{
namespace
{
bool SetupDone()
{
    // A missing trigger counts as set-up not done, so early calls do nothing instead of failing.
    const NotificationSetupTrigger* trigger = ServiceRegistry::get_NotificationSetup();
    return trigger && trigger->Done;
}
} // namespace

int32_t NotificationSchedule::IdentifierOf(const std::string& text)
{
    // One pass over the text's UTF-16 units.
    uint32_t h = 0;
    // The hash runs over the engine string's units, not the bytes of the std::string, so text
    // outside ASCII hashes by its UTF-16 values. "ab" gives 97 * 31 + 98 = 3105; longer texts wrap
    // around, which is defined for unsigned arithmetic but not for signed.
    const OrvanEngine::Ref<OrvanEngine::String> units = OrvanEngine::String::New(text);
    for (char16_t c : units->Units())
        h = h * 31u + static_cast<uint32_t>(c);
    return static_cast<int32_t>(h);
}

std::chrono::seconds NotificationSchedule::ScaleDelay(std::chrono::seconds delay)
{
    if (!AppSettings::DebugSwitch13)
        return delay;
    // Integer division drops the remainder: 7200 s becomes 2 s, and anything under an hour becomes
    // 0.
    return std::chrono::seconds(delay.count() / 3600);
}

int32_t NotificationSchedule::ScaleSeconds(int32_t seconds) { return AppSettings::DebugSwitch13 ? seconds / 3600 : seconds; }

bool NotificationSchedule::ScheduleIfAllowed(bool flag)
{
    IAppBootstrap* bootstrap = ServiceRegistry::get_AppBootstrap();
    const bool allowed = bootstrap && bootstrap->IsRestartable();
    // Groups as (allowed && flag) ? ScheduleAll() : allowed. With the flag off the answer is only
    // whether the bootstrap is restartable, and nothing is cancelled or scheduled.
    return allowed && flag ? ScheduleAll() : allowed;
}

void NotificationSchedule::CancelAll()
{
    if (!SetupDone())
        return;
    NotificationManager::Instance().CancelAll();
    NotificationManager::Instance().ResetCount();
}

void NotificationSchedule::Schedule(const std::string& idText, const std::string& title, const std::string& body, std::chrono::seconds delay,
                                    int32_t notifyValue)
{
    if (!SetupDone())
        return;
    const int32_t identifier = IdentifierOf(idText);
    NotificationManager::Instance().ScheduleNotification(TamperProofClock::DeviceUnixTime() + delay.count(), title, body, identifier, 0, kCategory,
                                                         notifyValue, idText);
    Log("Local notifications: " + idText + " (" + std::to_string(identifier) + ") in " + std::to_string(delay.count()) + " s, value " +
        std::to_string(notifyValue));
}

void NotificationSchedule::ScheduleTemplate(const NotificationTemplate& t, std::chrono::seconds delay)
{
    Schedule(t.Id, LocalizedText::Get(t.TitleKey), LocalizedText::Get(t.BodyKey), delay, t.NotifyValue);
}

bool NotificationSchedule::ScheduleAll()
{
    if (!SetupDone())
        return false;
    ScheduleSteps();
    NotificationManager& manager = NotificationManager::Instance();
    Log("Local notifications: " + std::to_string(manager.Count) + " scheduled, " + std::to_string(manager.CountScheduledWithPlatform()) +
        " held by the platform");
    return true;
}

void NotificationSchedule::ScheduleSteps()
{
    // Clearing comes first, so a return further down cannot leave notices from an earlier state
    // behind.
    CancelAll();
    // Templates 3 and 4: the fixed delays.
    for (int32_t number : {3, 4})
    {
        const NotificationTemplate& t = NotificationTemplates::Get(number);
        ScheduleTemplate(t, ScaleDelay(t.Delay));
    }
    IGameModel* model = Game::ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    // Without a game or a player the fixed pair above still stands; only the notices that depend
    // on progress are left out.
    if (!player)
        return;
    // What the player's progress would do by itself from the next floor on, unbounded.
    const ProgressResult r = PlayerRules::ComputeProgressResult(*player, player->GetFloorIndex(false) + 1, std::numeric_limits<int64_t>::max(), true);
    const int32_t b = r.floorsPassed, c = r.uses, d = r.allowanceUses;
    const BalanceConfig& balance = ServiceRegistry::get_Balance();
    const float useSeconds = static_cast<float>(balance.GetSetting027());
    // Setting220 is a lower bound, applied before the scaling. With d = 2, useSeconds = 300, b = 3
    // and Setting030 = 10 the sum is 630 s, which a Setting220 of 900 raises to 900.
    const int32_t progressA =
        ScaleSeconds(std::max(balance.Setting220, OrvanEngine::Mathf::RoundToInt(static_cast<float>(d) * useSeconds + static_cast<float>(b) * balance.Setting030)));
    if (progressA > 0)
        ScheduleTemplate(NotificationTemplates::Get(1), std::chrono::seconds(progressA));
    // The same sum over c, but with no lower bound: when b and c are both 0 the result is 0 and
    // the check below drops the notice.
    const int32_t progressB = ScaleSeconds(OrvanEngine::Mathf::RoundToInt(static_cast<float>(c) * useSeconds + static_cast<float>(b) * balance.Setting030));
    if (progressB > 0)
        ScheduleTemplate(NotificationTemplates::Get(2), std::chrono::seconds(progressB));
    if (balance.Setting221 && player->goals.AnyClaimable())
    {
        const int32_t wait = ScaleSeconds(OrvanEngine::Mathf::RoundToInt(static_cast<float>(player->goals.GetShortestWait())));
        if (wait > 0)
            ScheduleTemplate(NotificationTemplates::Get(5), std::chrono::seconds(wait));
    }
    // A random timed content entry, unless a mode run is under way.
    const std::shared_ptr<App::ContentEntry> entry = Deref(App::ServiceRegistry::Catalog().get()).GetRandom();
    // The catalogue is dereferenced before this test, so a missing one raises the error even
    // during a mode run.
    if (!entry || player->modeState.get_IsRunActive())
        return;
    const int64_t remaining = entry->GetSecondsRemaining();
    // Capped before the narrowing cast: 3000000000 s left becomes 2147483647 instead of wrapping
    // to a negative number.
    const int32_t seconds = ScaleSeconds(static_cast<int32_t>(std::min<int64_t>(remaining, std::numeric_limits<int32_t>::max())));
    if (seconds <= 0)
        return;
    const KindGroup& kind = Deref(KindGroupTable::FindByName(entry->KindName));
    const TextContext context = TextContext().Set(kContentPlaceholder, LocalizedText::Get(kind.TitleKey));
    const NotificationTemplate& notice = NotificationTemplates::Get(6);
    Schedule(notice.Id, LocalizedText::Get(notice.TitleKey), LocalizedText::Get(notice.BodyKey, context), std::chrono::seconds(seconds), notice.NotifyValue);
    return;
}
} // namespace Game::Core
