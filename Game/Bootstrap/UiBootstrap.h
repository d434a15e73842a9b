#pragma once
// The menu-side bootstrap: its set-up creates the menu-side event hub and
// stores it in the menu-side registry, where it lives for the rest of the run.
#include "Game/CoreServices/CoroutineHost.h"

namespace Game::Ui
{
class UiBootstrap : public Core::CoroutineHost
{
public:
    OrvanEngine::Enumerator SetupRoutine(bool firstStart) override;
};
} // namespace Game::Ui
