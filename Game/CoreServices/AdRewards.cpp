/*
 * Connects the game to the advertisement plugin and keeps the player's counts of watched
 * advertisements. While enabled, AdRewards listens to three event hubs: application events lead to
 * InitializeAds, which hands the key and the account to the AdReachability singleton, while
 * finished operations and a game event lead to the counting and the daily reset. The plugin's
 * callbacks write the singleton's two readiness flags, and the static queries read them. The
 * counters sit on the player or on the active mode run, so the handlers look up the current player
 * at each call instead of keeping one.
 */
#include "Game/CoreServices/AdRewards.h"

#include "Game/AppServices/BackendSettings.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "ScriptApi/Application.h"

namespace Game::Core
{
AdReachability& AdReachability::Instance()
{
    // The instance is never deleted, so the pointer that Listen captures in its callbacks stays
    // valid until the process ends.
    static AdReachability* instance = new AdReachability();
    return *instance;
}

void AdReachability::Listen()
{
    // The plugin keeps one subscription per token: no flag of our own, which
    // would outlive a reset of the plugin's subscriptions.
    admediation::Mediation& plugin = admediation::Mediation::Shared();
    plugin.Subscribe(admediation::Callback::RewardedAvailabilityChanged, this, [this](const admediation::Values&) {
        // The values passed along are ignored: the flag is set from the plugin's own state at the
        // time of the call.
        RewardedReady = admediation::Mediation::Shared().IsRewardedReady();
    });
    plugin.Subscribe(admediation::Callback::SecondAvailabilityChanged, this, [this](const admediation::Values&) {
        SecondReady = admediation::Mediation::Shared().IsSecondReady();
    });
}

void AdReachability::Initialize(const std::string& appKey, const std::string& userId)
{
    Log("Advertisements: initialising for " + userId);
    if (userId.empty())
        return;
    // Subscribing comes before the plugin's initialisation, so an availability change reported
    // during it already reaches the flags.
    Listen();
    admediation::Mediation::Shared().SetUserId(userId);
    // A later call, for example at another session start, still passes on the user id but must not
    // initialise the plugin twice.
    if (m_Initialized)
        return;
    admediation::Mediation::Shared().Initialize(appKey);
    m_Initialized = true;
}

namespace
{
// The player the counters belong to; none without a game model or player.
Player* CurrentPlayer()
{
    IGameModel* model = Game::ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}
} // namespace

bool AdRewards::IsMobilePlatform()
{
    const int32_t platform = static_cast<int32_t>(OrvanEngine::Application::get_platform());
    return platform == kPhone || platform == kAndroid;
}

bool AdRewards::IsInitialized() { return OrvanEngine::Application::get_isEditor() || AdReachability::Instance().get_IsInitialized(); }

bool AdRewards::IsRewardedReady()
{
    // The editor answers before the other checks, so no phone, session or plugin is needed there.
    if (OrvanEngine::Application::get_isEditor())
        return true;
    if (!IsMobilePlatform())
        return false;
    const std::shared_ptr<App::ServerSession> session = App::ServiceRegistry::Session();
    if (!session || !session->IsSynchronised())
        return false;
    if (static_cast<int32_t>(OrvanEngine::Application::get_internetReachability()) == 0)
        return false;
    return AdReachability::Instance().RewardedReady;
}

// Reads the flag alone: the editor, platform, session and connection checks of IsRewardedReady do
// not apply here.
bool AdRewards::IsSecondReady() { return AdReachability::Instance().SecondReady; }

std::string AdRewards::GetAppKey()
{
    // The build's service settings name the keys; the placeholders stand in for a build that names none.
    const App::ServiceSettingsData& settings = App::BackendSettings::Data();
    const std::string& named = AppSettings::IsLive ? settings.VideoLiveKey : settings.VideoTestKey;
    if (!named.empty())
        return named;
    return AppSettings::IsLive ? LiveAppKey : TestAppKey;
}

void AdRewards::SetDayStart(Player& player)
{
    // Integer division truncates towards zero, so negative times need their own branch. A time of
    // 100000 gives day 1 and a start of 86400; -1 gives -((1 + 86399) / 86400) = -1 and a start of
    // -86400, where plain division would give day 0.
    const int64_t now = App::ServiceRegistry::Clock().GetUnixTime();
    // Midnight of the day the time falls in (floored, also before 1970).
    const int64_t day = now >= 0 ? now / kDaySeconds : -((-now + kDaySeconds - 1) / kDaySeconds);
    player.adDayStart = day * kDaySeconds;
}

void AdRewards::ResetDayStart()
{
    if (Player* player = CurrentPlayer())
        SetDayStart(*player);
}

void AdRewards::OnEnable()
{
    // OnDisable finds these handlers by building the same bindings again, so a change to one list
    // must be made in the other. A hub that does not exist at this moment is skipped and not tried
    // again until the next enable.
    const OrvanEngine::Ref<AdRewards> self(this);
    if (IUiEvents* menus = Ui::ServiceRegistry::get_Events())
        menus->add_OperationCompleted(UiEvent015Handler::Bind<&AdRewards::CountRewardedView>(self));
    if (const std::shared_ptr<App::AppEventHub> app = App::ServiceRegistry::Events())
    {
        app->PlayerIdentified += Delegate<void()>::Bind<&AdRewards::InitializeAds>(self);
        app->SessionStarted += Delegate<void()>::Bind<&AdRewards::InitializeAds>(self);
    }
    if (IGameEvents* events = Game::ServiceRegistry::get_Events())
        events->add_ClockRewound(GameEvent102Handler::Bind<&AdRewards::CheckDailyReset>(self));
}

void AdRewards::OnDisable()
{
    const OrvanEngine::Ref<AdRewards> self(this);
    if (IUiEvents* menus = Ui::ServiceRegistry::get_Events())
        menus->remove_OperationCompleted(UiEvent015Handler::Bind<&AdRewards::CountRewardedView>(self));
    if (const std::shared_ptr<App::AppEventHub> app = App::ServiceRegistry::Events())
    {
        app->PlayerIdentified -= Delegate<void()>::Bind<&AdRewards::InitializeAds>(self);
        app->SessionStarted -= Delegate<void()>::Bind<&AdRewards::InitializeAds>(self);
    }
    if (IGameEvents* events = Game::ServiceRegistry::get_Events())
        events->remove_ClockRewound(GameEvent102Handler::Bind<&AdRewards::CheckDailyReset>(self));
}

void AdRewards::InitializeAds()
{
    const Player* player = CurrentPlayer();
    // Without a player or an account id the user id is empty and Initialize returns at once, so an
    // event that comes too early changes nothing and a later one completes the set-up.
    AdReachability::Instance().Initialize(GetAppKey(), player && player->accountId ? *player->accountId : std::string());
}

void AdRewards::CountRewardedView(OperationResult* result)
{
    const OperationResult& r = Deref(result);
    // This check must come before the extra data is read: a result built from an error code has
    // Code 0 and carries no request.
    if (r.Code == 0)
        return;
    const OrvanEngine::Ref<AdViewRequest> request = CastTo<AdViewRequest>(r.ExtraData, "Game.AdViewRequest");
    Player& player = Deref(CurrentPlayer());
    switch (Deref(request).Kind)
    {
    case 1:
        ++player.adViewsKind1;
        break;
    case 2:
        ++player.adViewsKind2;
        break;
    case 3:
    case 4:
        if (ModeRunRecord* run = player.modeState.get_ActiveRun())
            ++(request->Kind == 3 ? run->adViewsKind3 : run->adViewsKind4);
        break;
    default:
        break;
    }
}

void AdRewards::CheckDailyReset(int64_t)
{
    Player* player = CurrentPlayer();
    if (!player)
        return;
    const int64_t now = App::ServiceRegistry::Clock().GetUnixTime();
    // With a day start of 86400, a time of 172800 is exactly 86400 seconds on and changes nothing;
    // 172801 resets the counts and moves the start to 172800.
    if (now - player->adDayStart < kDaySeconds + 1)
        return;
    player->adViewsKind1 = 0;
    if (ModeRunRecord* run = player->modeState.get_ActiveRun())
        run->adViewsKind3 = run->adViewsKind4 = 0;
    // The new start comes from the current time, not from adding a day to the old one, so a gap of
    // several days needs a single reset.
    SetDayStart(*player);
    Log("Advertisements: the daily counts start again on " + std::to_string(player->adDayStart));
}

AdPluginListener::AdPluginListener()
{
    admediation::Mediation& plugin = admediation::Mediation::Shared();
    // The cast relies on the callback values running from 0 to kCallbackCount - 1. The object's
    // address is the token, so the destructor has to walk the same range with it.
    for (int32_t c = 0; c < admediation::kCallbackCount; ++c)
        plugin.Subscribe(static_cast<admediation::Callback>(c), this, [](const admediation::Values&) {});
}

AdPluginListener::~AdPluginListener()
{
    admediation::Mediation& plugin = admediation::Mediation::Shared();
    for (int32_t c = 0; c < admediation::kCallbackCount; ++c)
        plugin.Unsubscribe(static_cast<admediation::Callback>(c), this);
}

bool AdPluginListener::TryGetInt(const admediation::Values& values, const std::string& key, int32_t& value)
{
    value = 0;
    // The first entry with the key decides. If its text does not parse, the comma expression sets
    // the value back to 0 and yields false, so a caller sees 0 after a failure whatever the parser
    // left there.
    for (const auto& [k, v] : values)
        if (k == key)
            return TryParseInt32(v, value) || (value = 0, false);
    return false;
}

bool AdPluginListener::HasPositiveAmount(const admediation::Values& values)
{
    int32_t amount = 0;
    return TryGetInt(values, kAmountKey, amount) && amount > 0;
}

int32_t AdPluginListener::GetAmount() const
{
    int32_t amount = 0;
    // The returned flag can be ignored because a missing or unreadable amount leaves 0; a caller
    // cannot tell that from a real 0.
    TryGetInt(Values, kAmountKey, amount);
    return amount;
}
} // namespace Game::Core
