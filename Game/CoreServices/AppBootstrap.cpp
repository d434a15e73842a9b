#include "Game/CoreServices/AppBootstrap.h"

#include <memory>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameBootstrap.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/DebugHelpers.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PromotionEvents.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/StatDescriptors.h"
#include "Game/Config/UiStyle.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Generic/MenuSeams.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"

namespace Game::Core
{
using namespace OrvanEngine;

void AppBootstrap::Start()
{
    if (AppSettings::IsLive && !CheckLiveBuild())
        return;
    // The static tables first: the kinds, then the skills.
    BalanceConfig::Initialize();
    UiStyle::RefreshRuntimeIcons();
    TuningConfig::Initialize();
    TuningConfig::LoadSettings();
    RegisterServices();
    StartCoroutine(StartupRoutine(true));
}

bool AppBootstrap::CheckLiveBuild()
{
    if (!AppSettings::RequiredFlag1 || !AppSettings::EnableOptionalService || !AppSettings::EncryptLocalFiles || !AppSettings::RequiredFlag2 ||
        AppSettings::UseAssetBundles)
    {
        LogError("Game start-up: a live build needs its services, encrypted local files and no asset bundles");
        return false;
    }
    if (!ResourceUtil::Load<TextAsset>(GameConfig::BuiltInPath(), false))
    {
        LogError("Game start-up: the built-in game configuration of version " + std::to_string(AppSettings::ConfigVersion) + " is missing");
        return false;
    }
    if (PromotionEventDefaults::InjectTestEvent)
    {
        LogError("Game start-up: a live build does not inject the test event");
        return false;
    }
    return true;
}

void AppBootstrap::RegisterServices()
{
    // The perks first: the runestones give them their names and unlocks.
    PerkCatalog::Initialize();
    ServiceRegistry::set_AppBootstrap(Ref<AppBootstrap>(this));
    // Until the app services hold it, the configuration provider chooses the current configuration here.
    ConfigProvider::Current().LoadStartupConfig();
    if (!GameplaySeams::Perks())
        GameplaySeams::Perks() = std::make_shared<PerkCatalogSeam>();
    // The goals measure their progress through the descriptor table.
    if (!GameplaySeams::StatDescriptors())
        GameplaySeams::StatDescriptors() = std::make_shared<StatDescriptorSeam>();
    if (!ServiceRegistry::get_Events())
        ServiceRegistry::set_Events(std::make_shared<CoreEventHub>());
    // After the hub, which hears the first language; its construction loads the texts.
    if (!ServiceRegistry::get_Localizer())
        ServiceRegistry::set_Localizer(std::make_shared<TextLocalizer>());
}

Enumerator AppBootstrap::StartupRoutine(bool firstStart)
{
    DebugTiming::RestartWatch();
    if (firstStart)
    {
        // Each bootstrap at the scene root, named after its class.
        Ref<GameBootstrap> gameplay = GameObjectUtil::CreateChild<GameBootstrap>(nullptr);
        co_yield gameplay->SetupServices();
        m_CreatedHosts.push_back(Ref<MonoBehaviour>(gameplay.Get()));
        co_yield nullptr;
        Ref<Ui::UiBootstrap> menus = GameObjectUtil::CreateChild<Ui::UiBootstrap>(nullptr);
        co_yield menus->SetupServices();
        m_CreatedHosts.push_back(Ref<MonoBehaviour>(menus.Get()));
        co_yield nullptr;
    }
    OnStartupComplete();
    DebugTiming::LogElapsed("the bootstraps' set-up");
    const bool ready = Game::ServiceRegistry::get_Events() && Ui::ServiceRegistry::get_Events() && ServiceRegistry::get_Events();
    Log(ready ? "Game start-up: gameplay, menu-side and core event hubs registered, " + std::to_string(m_CreatedHosts.size()) + " bootstraps set up"
              : std::string("Game start-up: an event hub is missing"));
}

void AppBootstrap::OnStartupComplete()
{
    ICoreEvents& core = Deref(ServiceRegistry::get_Events());
    core.remove_BackRequested(CoreEvent6Handler::Bind<&AppBootstrap::ForwardBackRequest>(Ref<AppBootstrap>(this)));
    core.add_BackRequested(CoreEvent6Handler::Bind<&AppBootstrap::ForwardBackRequest>(Ref<AppBootstrap>(this)));
    IUiEvents& menus = Deref(Ui::ServiceRegistry::get_Events());
    menus.remove_BackPressed(UiEvent017Handler::Bind<&AppBootstrap::HandleBackRequest>(Ref<AppBootstrap>(this)));
    menus.add_BackPressed(UiEvent017Handler::Bind<&AppBootstrap::HandleBackRequest>(Ref<AppBootstrap>(this)));
}

void AppBootstrap::HandleBackRequest()
{
    IMenuNavigation& menus = Deref(MenuServices::Navigation());
    if (menus.IsBusy())
        return;
    if (menus.GetTopMenuId() != 0 && menus.InputEnabled())
        menus.CloseMenu(true);
    else
        menus.ShowQuitConfirmation();
}

void AppBootstrap::ForwardBackRequest() { Deref(Ui::ServiceRegistry::get_Events()).RaiseBackPressed(); }
} // namespace Game::Core
