// The two operations the floor's removal runs: a character's death and its
// leaving the floor.
#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Generic/ObjectPool.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"

namespace Game
{
void CharacterOps::Kill(Character* victim, Character* killer, bool flag, int32_t abilityKind)
{
    Character& c = Deref(victim);
    c.IsDead = true;
    c.Health = std::min(c.Health, 0.0);
    if (c.Mover)
    {
        c.DefeatPosition = c.GetPosition();
        c.FurtherVector = c.DefeatPosition;
        if (OrvanEngine::Ref<OrvanEngine::CharacterController> controller = c.Mover->get_gameObject()->GetComponent<OrvanEngine::CharacterController>())
            controller->set_enabled(false);
    }
    StopAction(victim);
    c.IsMoving = false;
    Deref(ServiceRegistry::get_Events()).RaiseCharacterDied(victim, killer, flag, static_cast<SkillKind>(abilityKind));
}

void CharacterOps::Despawn(Character* character)
{
    Character& c = Deref(character);
    Deref(ServiceRegistry::get_Events()).RaiseCharacterDespawning(character);
    CharacterRef held;
    GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    if (model && model->currentFloor && model->currentFloor->battlefield)
    {
        std::vector<CharacterRef>& list = model->currentFloor->battlefield->characters;
        auto it = std::find_if(list.begin(), list.end(), [character](const CharacterRef& r) { return r.get() == character; });
        if (it != list.end())
        {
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
    if (held)
        if (auto* pool = ServiceRegistry::get_CharacterPool())
            pool->Release(held);
}
} // namespace Game
