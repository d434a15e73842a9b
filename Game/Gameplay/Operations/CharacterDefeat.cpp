// The two operations the floor's removal runs: a character's death and its
// leaving the floor.
#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Combat/AreaEffect.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Generic/ObjectPool.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"

namespace Game
{
namespace
{
// Looked up anew at each call, because event handlers that run during a defeat may change the
// current floor. Null when there is no game model.
FloorState* DefeatFloor()
{
    GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    return model ? model->get_CurrentFloor() : nullptr;
}
} // namespace

void CombatOps::Defeat(Character* victim, Character* killer, bool flag, int32_t value)
{
    Character& v = Deref(victim);
    // The run option the player chose belongs to the hero that fell with it.
    if (v.Owner)
        PlayerRules::ClearOptionFor(*v.Owner, victim);
    // Set before the reset and the events below, so their handlers already see the character as
    // dead.
    v.IsDead = true;
    if (v.Mover)
        if (OrvanEngine::Ref<OrvanEngine::CharacterController> controller = v.Mover->get_gameObject()->GetComponent<OrvanEngine::CharacterController>())
            controller->set_enabled(false);
    // Ends the running action and every skill effect, so no coroutine goes on acting for the dead
    // character.
    CharacterOps::Reset(victim, true);

    FloorState* floor = DefeatFloor();
    // The spawner marks the floor's boss with the second variant flag.
    const bool special = v.EnemyVariant2;
    // The boss is left out of this count, while a mode run is told of it through the argument of
    // CountDefeat.
    if (floor && v.IsEnemy && !special)
        ++floor->defeatCount;
    if (killer)
    {
        // An enemy defeated during a mode run counts for that run. Otherwise the victim, unless it
        // is a hero, adds one to the kill count of the killing hero's owner. Without a killer
        // neither count moves.
        if (v.IsEnemy && floor && floor->modeRun)
            floor->modeRun->CountDefeat(special);
        else if (!v.IsHero && killer->IsHero && killer->Owner)
            killer->Owner->SetKillCount(killer->Owner->GetKillCount(false) + 1, false);
    }
    if (v.Mover)
    {
        // CharacterOps::Revive puts the character back at this position, so it must be stored
        // while the mover still stands where the character fell.
        v.DefeatPosition = v.GetPosition();
        v.FurtherVector = v.DefeatPosition;
    }

    // Nothing may keep aiming at or acting for a character that is gone: the
    // pool hands it out again. The list is copied, a target change raises an event.
    if (floor && floor->battlefield)
    {
        const std::vector<CharacterRef> field = floor->battlefield->characters;
        for (const CharacterRef& c : field)
            if (c && c->Target == victim)
                CharacterOps::SetTarget(c.get(), nullptr, OrvanEngine::Vector3());
    }
    // The target changes above raised events, so the floor is fetched again rather than reused.
    if ((floor = DefeatFloor()))
        for (const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& e : floor->areaEffects)
            if (auto* effect = dynamic_cast<AreaEffect*>(e.Get()); effect && effect->get_Owner() == victim)
                effect->set_Owner(nullptr);

    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    events.RaiseCharacterDied(victim, killer, flag, static_cast<SkillKind>(value));
    if (!killer || !v.IsEnemy)
        return;
    floor = DefeatFloor();
    const std::shared_ptr<ModeController>& mode = Mode::ServiceRegistry::get_Controller();
    // Runs after the death event and only for an enemy with a killer. An active mode controller
    // suppresses the cleared event.
    if (floor && floor->battlefield && floor->battlefield->CountActiveCharacters() == 0 && !(mode && mode->get_IsActive()))
        events.RaiseBattlefieldCleared(killer);
}

void CharacterOps::Kill(Character* victim, Character* killer, bool flag, int32_t abilityKind)
{
    Character& c = Deref(victim);
    // Positive health drops to 0, while a value already below zero is kept: 120 becomes 0, but -15
    // stays -15.
    c.Health = std::min(c.Health, 0.0);
    c.IsMoving = false;
    CombatOps::Defeat(victim, killer, flag, abilityKind);
}

void DefeatCharacterNow(CharacterRef victim, CharacterRef killer, bool flag, int32_t value) { CombatOps::Defeat(victim.get(), killer.get(), flag, value); }

void RemoveCharacterNow(std::shared_ptr<Character> character) { FloorOps::RemoveCharacter(character.get()); }

// Takes the character out of the floor's and the model's lists, hides its object and returns it to
// the pool.
void FloorOps::RemoveCharacter(Character* character)
{
    Character& c = Deref(character);
    // Raised first, while both lists still contain the character.
    Deref(ServiceRegistry::get_Events()).RaiseCharacterDespawning(character);
    CharacterRef held;
    GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    if (model && model->currentFloor && model->currentFloor->battlefield)
    {
        std::vector<CharacterRef>& list = model->currentFloor->battlefield->characters;
        auto it = std::find_if(list.begin(), list.end(), [character](const CharacterRef& r) { return r.get() == character; });
        if (it != list.end())
        {
            // This reference keeps the character alive once the lists let go of it; c is still
            // used below.
            held = *it;
            list.erase(it);
        }
    }
    if (model)
    {
        auto it = std::find_if(model->characters.begin(), model->characters.end(), [character](const CharacterRef& r) { return r.get() == character; });
        if (it != model->characters.end())
        {
            if (!held)
                held = *it;
            model->characters.erase(it);
        }
    }
    if (c.Mover)
        c.Mover->get_gameObject()->SetActive(false);
    // Only a character found in one of the lists is released, so a repeated call after it has left
    // both gives the pool nothing.
    if (held)
        if (auto* pool = ServiceRegistry::get_CharacterPool())
            pool->Release(held);
}
} // namespace Game
