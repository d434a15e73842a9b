#pragma once
// The start-up's mode host: its set-up subscribes Build to GameReady (event 0);
// Build makes the survival mode's objects over the installed player, wires them
// and fills the mode's registry; the teardown takes them down in a fixed order
// and empties the registry again.
#include <memory>

#include "Game/CoreServices/CoroutineHost.h"

namespace Game
{
struct ModeSystem;
}

namespace Game::Mode
{
class ModeBootstrap : public Core::CoroutineHost
{
public:
    ModeBootstrap();
    ~ModeBootstrap() override;

    OrvanEngine::Enumerator SetupRoutine(bool firstStart) override;
    void OnTeardown() override;
    void OnDestroy();
    // Event 0: the player record is installed.
    void Build();
    bool get_IsBuilt() const { return static_cast<bool>(m_System); }
    ModeSystem* get_System() const { return m_System.get(); }

private:
    void Subscribe(bool on);
    void DisposeSystem();
    std::unique_ptr<ModeSystem> m_System;
    bool m_Subscribed = false;
};
} // namespace Game::Mode
