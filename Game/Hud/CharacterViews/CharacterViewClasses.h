#pragma once
// The combat views' script classes, and their entries in the menu-side set-up's
// factory table: the audio controller and the sound mapper made with it.
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Hud
{
void RegisterCharacterViewClasses(OrvanEngine::ScriptImageBuilder& img);
void InstallCharacterViewFactories();
// After the legacy animation player, their base.
void RegisterLegacyCombatViewClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
