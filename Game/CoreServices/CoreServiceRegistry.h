#pragma once
// The core services' registry: the app bootstrap, the core event hub and the
// localisation manager, set
// by the app bootstrap's service registration and kept for the whole run.
#include <memory>

#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class ICoreEvents;
class TextLocalizer;
class BalanceConfig;
struct AreaLayouts;
}

namespace Game::Core
{
// What the registry's readers ask of the app bootstrap.
class IAppBootstrap
{
public:
    virtual ~IAppBootstrap() = default;
    // Whether calls to the game's services are skipped (never, in this game).
    virtual bool get_SkipServiceCalls() const = 0;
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

private:
    static void SetAppBootstrap(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& object, IAppBootstrap* bootstrap);
};
} // namespace Game::Core
