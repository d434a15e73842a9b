/*
 * Adds the ability script classes to one script image: the use context is registered directly,
 * while the time scale, perk trigger and projectile pattern classes come from their own functions.
 */
#include "Game/Gameplay/Abilities/AbilityClasses.h"

#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Gameplay/Abilities/PerkTriggerService.h"
#include "Game/Gameplay/Abilities/ProjectilePatterns.h"
#include "Game/Gameplay/Abilities/TimeScaleController.h"
#include "ScriptApi/System.h"

namespace Game
{
void RegisterAbilityClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<AbilityUseContext>("Game", "AbilityUseContext");
    RegisterTimeScaleControllerClass(img);
    RegisterPerkTriggerServiceClass(img);
    RegisterProjectilePatternClasses(img);
}
} // namespace Game
