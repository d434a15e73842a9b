#pragma once
// Whether the fight on the floor is over, as the floor's watch routine asks.
namespace Game
{
class FloorState;

class Character;

struct FloorFight
{
    // The game model's player's active character; none without a model, player or hero.
    static Character* ActiveHero();
    // False while the battlefield is closed or the phase is not 4; true when the
    // active hero is dead; false while the further flag is set; a named floor is
    // over when its battlefield is finished with time left and nobody active;
    // otherwise the player has cleared the floor.
    static bool IsFightOver(const FloorState& floor);
    // The floor's content flag: a mode run's entries, else the definition's
    // content while the content switch is on (on until its owner publishes it).
    static bool HasContent(const FloorState& floor);
};
} // namespace Game
