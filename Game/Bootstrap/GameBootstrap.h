#pragma once
// The gameplay bootstrap: created first by the app bootstrap's start-up. Its
// set-up fills the gameplay registry; the first step creates the event hub, so
// every service made in a later step can subscribe while it initialises.
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class GoalKeeper;

class GameBootstrap : public OrvanEngine::MonoBehaviour
{
public:
    // Kept across scene loads, as every bootstrap is.
    void Awake();
    OrvanEngine::Enumerator SetupServices();
    // Clears every registry entry but the event hub, which stays with its chains,
    // and destroys the component services with their game objects.
    void TeardownServices();

private:
    OrvanEngine::Ref<GoalKeeper> m_GoalKeeper;
};
} // namespace Game
