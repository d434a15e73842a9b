/*
 * Holds the process-wide slots through which the core services find each other, all kept in one
 * CoreEntries object behind static accessors. Plain services are owned here by shared pointer,
 * while engine objects are held weakly, so the registry never keeps a destroyed scene object in
 * use. Balance and area layouts are not slots: they are read from the current game configuration
 * on each call. Getters may return null or an empty reference before registration and after
 * ClearAll.
 */
#include "Game/CoreServices/CoreServiceRegistry.h"

#include "Game/Base/Errors.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/PromotionEvents.h"
#include "Game/CoreServices/BuildInfo.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/NotificationSetupTrigger.h"
#include "Game/CoreServices/TamperProofClock.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "ScriptApi/Application.h"

namespace Game::Core
{
namespace
{
struct CoreEntries
{
    std::shared_ptr<ICoreEvents> events;
    std::shared_ptr<TextLocalizer> localizer;
    // The weak reference tracks the object's life, which the raw interface pointer beside it
    // cannot do. The two are set together and must refer to the same object.
    OrvanEngine::WeakRef<OrvanEngine::MonoBehaviour> bootstrapObject;
    IAppBootstrap* bootstrap = nullptr;
    std::shared_ptr<BuildInfo> buildInfo;
    OrvanEngine::WeakRef<OrvanEngine::Transform> persistentRoot;
    OrvanEngine::WeakRef<OrvanEngine::Transform> transientRoot;
    ComponentEntry<IAssetLoader> assetLoader;
    OrvanEngine::WeakRef<OrvanEngine::Component> optionalService;
    ComponentEntry<IGameCenterService> gameCenter;
    std::shared_ptr<NotificationSetupTrigger> notificationSetup;
    OrvanEngine::WeakRef<TamperProofClock> deviceClock;
    std::shared_ptr<IMissionProvider> missionProvider;
};
CoreEntries& Entries()
{
    // Never destroyed: readers may run while the process exits.
    static CoreEntries* entries = new CoreEntries();
    return *entries;
}

// Picks the configuration by play mode at each call, so a reference obtained outside play mode
// does not follow the switch into it. In play mode the provider must already hold a configuration.
GameConfig& CurrentGameConfig()
{
    if (OrvanEngine::Application::get_isPlaying())
        return Deref(ConfigProvider::Current().get_Config().get());
    // Outside play mode: the built-in copy, loaded once.
    static std::shared_ptr<GameConfig> s_OutsidePlay;
    // This copy is separate from the slots, so ClearAll does not drop it; changes made to it last
    // for later calls outside play mode.
    if (!s_OutsidePlay)
        s_OutsidePlay = std::make_shared<GameConfig>(GameConfig::Load());
    return *s_OutsidePlay;
}
} // namespace

BalanceConfig& ServiceRegistry::get_Balance() { return CurrentGameConfig().Balance; }
AreaLayouts& ServiceRegistry::get_AreaLayouts() { return CurrentGameConfig().Layouts; }

// The raw pointer is borrowed: it stays valid only while the slot, or another shared owner, keeps
// the hub alive. The other getters over shared pointers work the same way.
ICoreEvents* ServiceRegistry::get_Events() { return Entries().events.get(); }
void ServiceRegistry::set_Events(std::shared_ptr<ICoreEvents> hub) { Entries().events = std::move(hub); }
TextLocalizer* ServiceRegistry::get_Localizer() { return Entries().localizer.get(); }
void ServiceRegistry::set_Localizer(std::shared_ptr<TextLocalizer> localizer) { Entries().localizer = std::move(localizer); }

IAppBootstrap* ServiceRegistry::get_AppBootstrap()
{
    CoreEntries& e = Entries();
    // The stored pointer is handed out only while its object still locks. Once the object is gone
    // the result is null, even though the pointer field still holds the old address.
    return e.bootstrapObject.Lock() ? e.bootstrap : nullptr;
}

void ServiceRegistry::SetAppBootstrap(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& object, IAppBootstrap* bootstrap)
{
    CoreEntries& e = Entries();
    e.bootstrapObject = OrvanEngine::WeakRef<OrvanEngine::MonoBehaviour>(object.Get());
    // A null object clears the interface pointer too, whatever the caller passed for it.
    e.bootstrap = object ? bootstrap : nullptr;
}

BuildInfo* ServiceRegistry::get_BuildInfo() { return Entries().buildInfo.get(); }
void ServiceRegistry::set_BuildInfo(std::shared_ptr<BuildInfo> info) { Entries().buildInfo = std::move(info); }
OrvanEngine::Ref<OrvanEngine::Transform> ServiceRegistry::get_PersistentRoot() { return Entries().persistentRoot.Lock(); }
void ServiceRegistry::set_PersistentRoot(const OrvanEngine::Ref<OrvanEngine::Transform>& root)
{
    // Storing the root does not extend its life; someone else has to own it.
    Entries().persistentRoot = OrvanEngine::WeakRef<OrvanEngine::Transform>(root.Get());
}
OrvanEngine::Ref<OrvanEngine::Transform> ServiceRegistry::get_TransientRoot() { return Entries().transientRoot.Lock(); }
void ServiceRegistry::set_TransientRoot(const OrvanEngine::Ref<OrvanEngine::Transform>& root)
{
    Entries().transientRoot = OrvanEngine::WeakRef<OrvanEngine::Transform>(root.Get());
}
IAssetLoader* ServiceRegistry::get_AssetLoader() { return Entries().assetLoader.Get(); }
// Gives access to the slot itself, so that a caller can fill it, whereas the getter above returns
// the current loader.
ComponentEntry<IAssetLoader>& ServiceRegistry::AssetLoaderEntry() { return Entries().assetLoader; }
OrvanEngine::Ref<OrvanEngine::Component> ServiceRegistry::get_OptionalService() { return Entries().optionalService.Lock(); }
void ServiceRegistry::set_OptionalService(const OrvanEngine::Ref<OrvanEngine::Component>& service)
{
    Entries().optionalService = OrvanEngine::WeakRef<OrvanEngine::Component>(service.Get());
}
IGameCenterService* ServiceRegistry::get_GameCenter() { return Entries().gameCenter.Get(); }
ComponentEntry<IGameCenterService>& ServiceRegistry::GameCenterEntry() { return Entries().gameCenter; }
NotificationSetupTrigger* ServiceRegistry::get_NotificationSetup() { return Entries().notificationSetup.get(); }
void ServiceRegistry::set_NotificationSetup(std::shared_ptr<NotificationSetupTrigger> trigger) { Entries().notificationSetup = std::move(trigger); }
OrvanEngine::Ref<TamperProofClock> ServiceRegistry::get_DeviceClock() { return Entries().deviceClock.Lock(); }
void ServiceRegistry::set_DeviceClock(const OrvanEngine::Ref<TamperProofClock>& clock)
{
    Entries().deviceClock = OrvanEngine::WeakRef<TamperProofClock>(clock.Get());
}

IMissionProvider* ServiceRegistry::get_MissionProvider() { return Entries().missionProvider.get(); }
void ServiceRegistry::set_MissionProvider(std::shared_ptr<IMissionProvider> provider) { Entries().missionProvider = std::move(provider); }

void ServiceRegistry::ClearAll()
{
    CoreEntries& e = Entries();
    // Assigns fresh entries into the existing object rather than replacing it, so references to
    // slots, such as those from AssetLoaderEntry, remain valid. Shared services are released here
    // and destroyed if no one else holds them; engine objects are merely forgotten.
    e = CoreEntries();
}
} // namespace Game::Core
