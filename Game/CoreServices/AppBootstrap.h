#pragma once
// The one game component of the first scene: it registers the core services
// and runs the start-up that creates the other bootstraps one after another,
// each set-up run to its end before the next bootstrap is made.
#include <vector>

#include "Game/CoreServices/CoreServiceRegistry.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game::Core
{
class AppBootstrap : public OrvanEngine::MonoBehaviour, public IAppBootstrap
{
public:
    // A live build is checked first (an error logged, nothing started on a
    // failure); then the kind and skill tables are read and the services registered.
    void Start();
    bool CheckLiveBuild();
    bool get_SkipServiceCalls() const override { return false; }
    // Reads the perk and runestone tables, then fills the core registry: this
    // bootstrap, the current configuration (the
    // stored or the built-in copy), the core event hub and the localisation
    // manager (each made once).
    void RegisterServices();
    OrvanEngine::Enumerator StartupRoutine(bool firstStart);
    // Subscribes the back request and the back key, each removing an earlier
    // subscription first, so that repeated calls leave one.
    void OnStartupComplete();
    // The core hub's back request becomes the menu side's back key.
    void ForwardBackRequest();
    // The back key: nothing while the menu manager is busy; closes the top menu
    // when one is open and input is enabled; else the quit confirmation.
    void HandleBackRequest();

    // The bootstraps the start-up created, in creation order.
    const std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>>& CreatedHosts() const { return m_CreatedHosts; }

private:
    std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>> m_CreatedHosts;
};
} // namespace Game::Core
