#include "Game/Gameplay/Floors/FloorFight.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorSpawner.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
Character* FloorFight::ActiveHero()
{
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    return player ? player->get_ActiveCharacter() : nullptr;
}

bool FloorFight::IsFightOver(const FloorState& floor)
{
    if (floor.closed || floor.phase != 4)
        return false;
    if (Character* hero = FloorFight::ActiveHero(); hero && hero->IsDead)
        return true;
    if (floor.furtherFlag)
        return false;
    const Battlefield& field = Deref(floor.battlefield.get());
    if (floor.get_HasName())
        return field.finished && floor.remaining > 0 && field.CountActiveCharacters() == 0;
    return Deref(IFloorPlayFacts::Current().get()).HasClearedFloor(Deref(Deref(ServiceRegistry::get_Game()).get_Player()), floor);
}
bool FloorFight::HasContent(const FloorState& floor)
{
    const IFloorDefinition& d = Deref(floor.definition.get());
    if (floor.modeRun)
        return d.HasEntries();
    IFloorStateFacts* facts = IFloorStateFacts::Current().get();
    return (!facts || facts->get_ContentSwitch()) && d.get_HasContent();
}
} // namespace Game
