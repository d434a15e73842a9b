/*
 * Places the player's characters on the current floor and passes level choices and camera targets
 * to the scene component that implements the matching interface. The spawn takes its list from the
 * game model, swaps each stored character for the one spawned from it, and then tells the gameplay
 * controller, the camera rig and the HUD. A component that is not in the scene is skipped, while a
 * missing mover, model or floor ends in an error.
 */
#include "Game/CoreServices/GameplayShortcuts.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "Game/Gameplay/Player/Player.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
namespace
{
// The scene's first active behaviour that implements I.
template <class I>
I* FindShortcutTarget()
{
    // The search goes through the scene's behaviours anew on each call, so it suits a single
    // action better than a per-frame loop.
    for (const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& behaviour : OrvanEngine::Object::FindObjectsOfType<OrvanEngine::MonoBehaviour>())
        if (I* found = dynamic_cast<I*>(behaviour.Get()))
            return found;
    return nullptr;
}

bool ShortcutCharacterIsPlaced(const Character& character)
{
    const OrvanEngine::Ref<CharacterMover>& mover = character.Mover;
    return mover && mover->get_gameObject()->get_activeInHierarchy();
}
} // namespace

CharacterRef GameplayShortcuts::SpawnPlayerCharacters()
{
    auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    if (!model || !model->player)
        return nullptr;
    // Held for the whole walk: the spawn's listeners may replace the model's player.
    const std::shared_ptr<Player> player = model->player;
    const int32_t active = player->activeCharacterIndex;
    // An index of -1 or one past the end, an empty slot, or a character without an active object
    // falls through to spawning the whole list.
    if (active >= 0 && static_cast<size_t>(active) < player->characters.size())
        if (const CharacterRef& current = player->characters[static_cast<size_t>(active)]; current && ShortcutCharacterIsPlaced(*current))
            return current;
    CharacterRef last;
    // By index, the size read again each time: listeners may change the list.
    for (size_t i = 0; i < player->characters.size(); ++i)
    {
        // A copy of the pointer, not a reference into the list: a listener that changes the list
        // during the spawn cannot free the character being read.
        const CharacterRef source = player->characters[i];
        CharacterRef spawned = CharacterSpawner::Spawn(CharacterSpawner::CreateSpawningDataFor(Deref(source.get())));
        // The spawn may have shortened the list; the new character is then not stored back, yet it
        // is still set up below.
        if (i < player->characters.size())
            player->characters[i] = spawned;
        Character& c = *spawned;
        Deref(c.Mover.Get()).set_enabled(true);
        c.Mover->get_gameObject()->SetActive(true);
        if (IGameplayController* controller = FindShortcutTarget<IGameplayController>())
            controller->RegisterCharacter(&c);
        if (ICameraRig* rig = FindShortcutTarget<ICameraRig>(); rig && !rig->IsBusy())
            rig->Follow(&c);
        // Read again after the spawn, so that the character joins the floor that is current now.
        auto* current = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
        FloorState& floor = Deref(Deref(current).get_CurrentFloor());
        Deref(floor.battlefield.get()).characters.push_back(spawned);
        if (IHudController* hud = FindShortcutTarget<IHudController>())
            hud->Refresh(&floor);
        last = std::move(spawned);
    }
    return last;
}

bool GameplayShortcuts::SelectAuto()
{
    ILevelSelector* selector = FindShortcutTarget<ILevelSelector>();
    return selector && selector->SelectAuto();
}

bool GameplayShortcuts::Select(const std::shared_ptr<void>& record, int32_t index)
{
    ILevelSelector* selector = FindShortcutTarget<ILevelSelector>();
    return selector && selector->Select(record, index);
}

void GameplayShortcuts::FollowCharacter(Character* character)
{
    if (!character)
        return;
    if (ICameraRig* rig = FindShortcutTarget<ICameraRig>())
        rig->Follow(character);
}
} // namespace Game
