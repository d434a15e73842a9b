#include "Game/Bootstrap/GameScriptClasses.h"

#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Patrol.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game
{
void RegisterGameScriptClasses()
{
    using namespace OrvanEngine;
    ScriptImageBuilder img = RegisterScriptImage("Assembly-Game.dll");
    img.Class<Patrol>("Game", "Patrol")
        .Base<MonoBehaviour>()
        .Field("step", &Patrol::step)
        .Field("reportEvery", &Patrol::reportEvery)
        .Field("reports", &Patrol::reports)
        .Method("Update", &Patrol::Update)
        .Method("Start", &Patrol::Start);
    img.Class<GameEventHub>("Game", "GameEventHub").Base<MonoBehaviour>();
}
} // namespace Game
