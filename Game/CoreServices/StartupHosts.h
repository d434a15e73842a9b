#pragma once
// The bootstraps of subsystems that come later, as the start-up creates them:
// the development bootstrap (builds that are not live), the app-services, AI and
// mode bootstraps. Each is a coroutine host whose set-up does what the start-up
// needs of it so far; their subsystems give them their full set-ups. Also the
// optional service component of the app bootstrap's own set-up.
#include <memory>

#include "Game/CoreServices/CoroutineHost.h"

namespace Game::Core
{
class IStartupPlayer;

// Kept in the core registry; nothing reads it back.
class OptionalServiceComponent : public OrvanEngine::MonoBehaviour
{
};
} // namespace Game::Core

namespace Game
{
class DevBootstrap : public Core::CoroutineHost
{
public:
    OrvanEngine::Enumerator SetupRoutine(bool firstStart) override;
};
} // namespace Game

namespace Game
{
class EventSinkService;
}

namespace Game::App
{
struct LinkTracker;

// Makes the app services (published to the gameplay: their clock and whether a
// configuration is current) and the current configuration; its post-start routine
// watches the start-up and, the frame after it ended, raises event 10, which
// completes the launch, and walks the delivered promotion events with the
// installed player. An event sink under it listens to the gameplay hub from
// each set-up until the next restart's teardown.
class ServicesBootstrap : public Core::CoroutineHost
{
public:
    OrvanEngine::Enumerator SetupRoutine(bool firstStart) override;
    OrvanEngine::Enumerator PostStartRoutine(std::shared_ptr<Core::IStartupPlayer> player);
    OrvanEngine::Ref<EventSinkService> get_EventSink() const;
    // When the bootstrap goes away: the routines stop and the listeners leave
    // their hubs, in the registry's teardown order; once.
    void OnDestroy();
    void TearDownServices();

private:
    OrvanEngine::Enumerator RaiseConfigLoaded();
    // The environment, the request context, the routine host and the backend
    // session, made once per run.
    void MakeBackendServices();
    // Each start: the environment for its player; the first also starts the loops.
    void SetupBackend(const std::shared_ptr<Core::IStartupPlayer>& player);
    // The sink is a coroutine host of its own.
    OrvanEngine::Ref<Core::CoroutineHost> m_EventSink;
    // Its access is the registry's SessionInfo; released at the teardown.
    std::shared_ptr<LinkTracker> m_LinkTracker;
    // How much of the registry's record the set-ups have logged.
    size_t m_MadeLogged = 0;
    bool m_TornDown = false;
};
} // namespace Game::App

namespace Game::Ai
{
class AiBootstrap : public Core::CoroutineHost
{
public:
    OrvanEngine::Enumerator SetupRoutine(bool firstStart) override;
};
} // namespace Game::Ai

// The mode bootstrap is the survival mode's (Gameplay/Mode/ModeBootstrap.h).
#include "Game/Gameplay/Mode/ModeBootstrap.h"
