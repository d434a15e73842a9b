#pragma once
// The core services' registry: the app bootstrap, the build information, the
// two persistent roots, the core event hub, the asset loader, the localisation
// manager, the platform game service, the notification set-up, the device clock
// guard, the mission provider and the current configuration's sections. The app
// bootstrap fills it while it starts (the gameplay set-up, the mission provider);
// nothing clears it, so a restart keeps every entry.
#include <memory>

#include "ScriptApi/Component.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class ICoreEvents;
class TextLocalizer;
class BalanceConfig;
class IMissionProvider;
struct AreaLayouts;
}

namespace Game::Core
{
class BuildInfo;
class IAssetLoader;
class IGameCenterService;
class NotificationSetupTrigger;
class TamperProofClock;

// What the registry's readers ask of the app bootstrap.
class IAppBootstrap
{
public:
    virtual ~IAppBootstrap() = default;
    // Whether calls to the game's services are skipped (never, in this game).
    virtual bool get_SkipServiceCalls() const = 0;
    // Whether the game side is settled enough to restart (see the app bootstrap).
    virtual bool IsRestartable() { return false; }
    // Whether a start-up (first or after a restart) is running.
    virtual bool IsStartingUp() const { return false; }
    // Fades the loading view out (at once when it is not shown).
    virtual void HideLoadingView() {}
};

// A component seen through one of its interfaces, held weakly: it lives with its
// game object, and a destroyed one reads as none.
template <class I>
class ComponentEntry
{
public:
    template <class T>
    void Set(const OrvanEngine::Ref<T>& component)
    {
        m_Object = OrvanEngine::WeakRef<OrvanEngine::MonoBehaviour>(component.Get());
        m_Interface = component ? static_cast<I*>(component.Get()) : nullptr;
    }
    void Clear()
    {
        m_Object = {};
        m_Interface = nullptr;
    }
    I* Get() const { return m_Object.Lock() ? m_Interface : nullptr; }
    OrvanEngine::Ref<OrvanEngine::MonoBehaviour> Object() const { return m_Object.Lock(); }

private:
    OrvanEngine::WeakRef<OrvanEngine::MonoBehaviour> m_Object;
    I* m_Interface = nullptr;
};

struct ServiceRegistry
{
    // Null before the app bootstrap registered its services.
    static ICoreEvents* get_Events();
    static void set_Events(std::shared_ptr<ICoreEvents> hub);
    // The localisation manager; null before the app bootstrap registered its services.
    static TextLocalizer* get_Localizer();
    static void set_Localizer(std::shared_ptr<TextLocalizer> localizer);
    // The current configuration's sections: while playing, the configuration
    // provider's (none current: the null-reference error); otherwise one built-in
    // copy loaded on first use and kept.
    static BalanceConfig& get_Balance();
    static AreaLayouts& get_AreaLayouts();
    // Held weakly: the bootstrap lives with its game object.
    static IAppBootstrap* get_AppBootstrap();
    template <class T>
    static void set_AppBootstrap(const OrvanEngine::Ref<T>& bootstrap)
    {
        SetAppBootstrap(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(bootstrap.Get()), bootstrap.Get());
    }
    static void ClearAppBootstrap() { SetAppBootstrap(nullptr, nullptr); }

    static BuildInfo* get_BuildInfo();
    static void set_BuildInfo(std::shared_ptr<BuildInfo> info);
    // The parent of pooled objects, kept across scene loads.
    static OrvanEngine::Ref<OrvanEngine::Transform> get_PersistentRoot();
    static void set_PersistentRoot(const OrvanEngine::Ref<OrvanEngine::Transform>& root);
    // Kept across scene loads too; its children go on every restart.
    static OrvanEngine::Ref<OrvanEngine::Transform> get_TransientRoot();
    static void set_TransientRoot(const OrvanEngine::Ref<OrvanEngine::Transform>& root);
    static IAssetLoader* get_AssetLoader();
    static ComponentEntry<IAssetLoader>& AssetLoaderEntry();
    template <class T>
    static void set_AssetLoader(const OrvanEngine::Ref<T>& loader) { AssetLoaderEntry().Set(loader); }
    // Nothing reads it back; it is kept while the optional service runs.
    static OrvanEngine::Ref<OrvanEngine::Component> get_OptionalService();
    static void set_OptionalService(const OrvanEngine::Ref<OrvanEngine::Component>& service);
    static IGameCenterService* get_GameCenter();
    static ComponentEntry<IGameCenterService>& GameCenterEntry();
    template <class T>
    static void set_GameCenter(const OrvanEngine::Ref<T>& service) { GameCenterEntry().Set(service); }
    // None until the first start-up ends.
    static NotificationSetupTrigger* get_NotificationSetup();
    static void set_NotificationSetup(std::shared_ptr<NotificationSetupTrigger> trigger);
    static OrvanEngine::Ref<TamperProofClock> get_DeviceClock();
    static void set_DeviceClock(const OrvanEngine::Ref<TamperProofClock>& clock);
    // Mission key -> definition; none until the gameplay set-up read the mission table.
    static IMissionProvider* get_MissionProvider();
    static void set_MissionProvider(std::shared_ptr<IMissionProvider> provider);

    // Back to empty (tests; nothing in the game clears the registry).
    static void ClearAll();

private:
    static void SetAppBootstrap(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& object, IAppBootstrap* bootstrap);
};
} // namespace Game::Core
