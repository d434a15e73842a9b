#pragma once
// The menu-side bootstrap: its set-up creates the menu-side event hub and
// stores it in the menu-side registry, where it lives for the rest of the run.
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game::Ui
{
class UiBootstrap : public OrvanEngine::MonoBehaviour
{
public:
    void Awake();
    OrvanEngine::Enumerator SetupServices();
};
} // namespace Game::Ui
