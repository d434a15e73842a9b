/*
 * Keeps the companions on the field in step with the player's selected upgrade card.
 * OnCompanionChanged removes those that no longer match and then asks FloorSpawner for the
 * selected one, while SpawnAt builds its own SpawningData to add one more near a point. Both find
 * the field through CompanionField, and the shared test IsCardCompanionOf decides which characters
 * count as brought by a card.
 */
#include "Game/Gameplay/Floors/CompanionService.h"
#include "Game/Gameplay/Operations/FloorOps.h"

#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorSpawner.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "Game/Gameplay/Player/Player.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
Battlefield* CompanionField()
{
    IGameModel* model = ServiceRegistry::get_Game();
    // Any missing link, be it model, floor or battlefield, gives null, which callers take as "no
    // field".
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    return floor ? floor->battlefield.get() : nullptr;
}

// A card's companion, not a creature a perk or an ability summoned.
bool IsCardCompanionOf(const Character& c, const Player& player)
{
    // Owner is compared by address, so another player's companion fails. So does a dead one, which
    // OnCompanionChanged therefore does not pull off the field.
    return c.IsCompanion && !c.IsDead && c.Owner == &player && c.Prototype && c.Prototype->Category == CharacterCategory::Companion;
}
} // namespace

Character* CompanionService::FindBrought(const Player& player, const CharacterPrototype& prototype)
{
    Battlefield* field = CompanionField();
    if (!field)
        return nullptr;
    for (const CharacterRef& c : field->characters)
        if (c && IsCardCompanionOf(*c, player) && c->Prototype->Id == prototype.Id)
            return c.get();
    return nullptr;
}

CompanionService* CompanionService::Current() { return ServiceRegistry::GetComponentAs<CompanionService>(GameService::FloorService).Get(); }

void CompanionService::OnCompanionChanged(Player* playerIn)
{
    Player& player = Deref(playerIn);
    const UpgradeCard* card = player.upgradeCards.get_Current();
    if (Battlefield* field = CompanionField())
    {
        // Despawning changes the list: take the leavers first.
        std::vector<CharacterRef> leaving;
        // With no card selected every card companion of this player leaves. Otherwise the
        // prototype's Id is compared with the card's key: with key X, a companion with Id Y leaves
        // and one with Id X stays.
        for (const CharacterRef& c : field->characters)
            if (c && IsCardCompanionOf(*c, player) && (!card || c->Prototype->Id != card->key))
                leaving.push_back(c);
        for (const CharacterRef& c : leaving)
        {
            Log("Companion: " + c->Prototype->Id + " leaves the field");
            FloorOps::RemoveCharacter(c.get());
        }
    }
    // Comes after the removals, so the spawner meets a field already free of companions from other
    // cards. It is called even when there is no field or no card.
    FloorSpawner::SpawnSelectedCompanion(player);
}

void CompanionService::SpawnAt(Character& hero, const OrvanEngine::Vector3& point)
{
    Player& player = Deref(hero.Owner);
    UpgradeCard* card = player.upgradeCards.get_Current();
    Battlefield* field = CompanionField();
    if (!card || !field)
        return;
    // The card's prototype is filled in on demand, so resolve it before it is checked and copied
    // into the spawn data.
    if (!card->prototype)
        card->Resolve();
    Deref(card->prototype.get());
    OrvanEngine::Transform& t = Deref(hero.get_Transform());
    // The direction runs from the point towards the hero: hero at x = 5 and point at x = 2 give +3
    // along x.
    const OrvanEngine::Vector3 position = field->FindFreeSpot(std::nullopt, point, t.get_position() - point, 1.0f, 1.0f, 6.0f);
    SpawningData data;
    data.Prototype = card->prototype;
    data.Level = card->level;
    data.PositionX = position.x;
    data.PositionY = position.y;
    data.PositionZ = position.z;
    // The newcomer takes over the hero's rotation, so both face the same way.
    const OrvanEngine::Quaternion rotation = t.get_rotation();
    data.RotationX = rotation.x;
    data.RotationY = rotation.y;
    data.RotationZ = rotation.z;
    data.RotationW = rotation.w;
    data.Hero = 1;
    data.Companion = 1;
    data.SecondCompanion = 1;
    CharacterSpawner::Spawn(data);
}

void RegisterCompanionServiceClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<CompanionService>("Game", "CompanionService").Base<FloorService>();
}
} // namespace Game
