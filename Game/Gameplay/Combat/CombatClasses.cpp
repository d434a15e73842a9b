/*
 * Registers the script classes of the combat behaviours by handing one image builder to seven
 * registration functions in turn, from area effects to attacks, so a new group of combat script
 * classes gets its call in this list.
 */
#include "Game/Gameplay/Combat/CombatClasses.h"

#include "Game/Gameplay/Combat/AreaEffect.h"
#include "Game/Gameplay/Combat/AreaTrigger.h"
#include "Game/Gameplay/Combat/AttackOps.h"
#include "Game/Gameplay/Combat/BoostControllers.h"
#include "Game/Gameplay/Combat/FarMoveQueue.h"
#include "Game/Gameplay/Combat/Projectile.h"
#include "Game/Gameplay/Combat/StrikeTicking.h"
#include "ScriptApi/System.h"

namespace Game
{
void RegisterCombatClasses(OrvanEngine::ScriptImageBuilder& img)
{
    RegisterAreaEffectClasses(img);
    RegisterAreaTriggerClasses(img);
    RegisterStrikeTickerClass(img);
    RegisterBoostControllerClasses(img);
    RegisterFarMoveQueueClasses(img);
    RegisterProjectileClasses(img);
    RegisterAttackClasses(img);
}
} // namespace Game
