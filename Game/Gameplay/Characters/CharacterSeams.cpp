/*
 * Holds one process-wide record of the replaceable interfaces, tuning and ability list that
 * character code reads, and fills in defaults for the floor facts, the level curve and the
 * balance. The accessors hand back references into that record, so assigning through one publishes
 * a replacement to later readers. The owner interface has no default and stays null until it is
 * assigned.
 */
#include "Game/Gameplay/Characters/CharacterSeams.h"

#include <cmath>

#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"

namespace Game
{
namespace
{
// The balance values until the configuration provides its own: an item's value
// grows geometrically with its level, and the growth formula the same way,
// bounded.
class BuiltInCharacterBalance final : public ICharacterBalance
{
public:
    static constexpr double kItemBase = 1.15, kItemDivisor = 1.0, kItemFactor = 10.0;
    static constexpr double kGrowthBase = 1.1, kGrowthCap = 1.0e9;
    double GetItemStatValue(int32_t itemKind, int32_t level, int32_t bonusLevels) override
    {
        const double factor = itemKind >= 1 && itemKind <= 3 ? kItemFactor : 1.0;
        // A geometric sum in closed form: kind 1 at level 2 without bonus levels gives (1.3225 -
        // 1) / 0.15 * 10 = 21.5, floored to 21. Level 0 gives 0.
        return std::floor((std::pow(kItemBase, (static_cast<double>(level) + bonusLevels) / kItemDivisor) - 1.0) / (kItemBase - 1.0) * factor);
    }
    double GetFloorFactor(int32_t, double) override { return 1.0; }
    double GetGrowthValue(int32_t key, int32_t level, int32_t extraLevels) override
    {
        const double n = static_cast<double>(level) + extraLevels;
        // The cap applies before the floor. Key 5 at ten levels in total gives 2.59 * 1.5 = 3.89,
        // so 3.
        return std::floor(std::min(std::pow(kGrowthBase, n) * (1.0 + 0.1 * key), kGrowthCap));
    }
    int32_t GetRankCap() override { return 50; }
};

// Until the balance publishes its level curve a non-hero has its prototype's stats.
class FlatLevelCurve final : public ILevelCurve
{
public:
    double GetHealth(Character&) override { return 0.0; }
    double GetAttack(Character&) override { return 0.0; }
};

// The floor's own record answers what the stats ask of it.
class FloorStateFacts final : public IFloorFacts
{
public:
    bool HasModifier(FloorState& floor, int32_t kind) override { return FloorState::HasModifier(floor, kind); }
    int32_t GetFloorNumber(FloorState& floor) override { return floor.floorNumber; }
    int32_t CountActiveCharacters(FloorState& floor) override { return floor.battlefield ? floor.battlefield->CountActiveCharacters() : 0; }
    bool IsStandardFloor(FloorState& floor) override { return FloorState::IsStandardFloor(floor); }
};

struct SeamState
{
    std::shared_ptr<IOwnerFacts> owners;
    std::shared_ptr<IFloorFacts> floors = std::make_shared<FloorStateFacts>();
    std::shared_ptr<ILevelCurve> curve = std::make_shared<FlatLevelCurve>();
    std::shared_ptr<ICharacterBalance> balance = std::make_shared<BuiltInCharacterBalance>();
    CharacterTuning tuning;
    std::vector<AbilityDefinition> abilities;
};
SeamState& State()
{
    // Allocated on first use and never freed, so the references stay usable even while other
    // statics are destroyed at exit.
    static auto* s = new SeamState();
    return *s;
}
} // namespace

std::shared_ptr<IOwnerFacts>& CharacterSeams::Owners() { return State().owners; }
std::shared_ptr<IFloorFacts>& CharacterSeams::Floors() { return State().floors; }
std::shared_ptr<ILevelCurve>& CharacterSeams::LevelCurve() { return State().curve; }
std::shared_ptr<ICharacterBalance>& CharacterSeams::Balance() { return State().balance; }
CharacterTuning& CharacterSeams::Tuning() { return State().tuning; }
std::vector<AbilityDefinition>& CharacterSeams::Abilities() { return State().abilities; }
const AbilityDefinition* CharacterSeams::FindAbility(int32_t kind)
{
    // With duplicate kinds the first entry wins. The pointer leads into the vector and lasts only
    // until the list changes.
    for (const AbilityDefinition& d : State().abilities)
        if (d.Kind == kind)
            return &d;
    return nullptr;
}
// Overwrites the record in place: references from the accessors stay valid, while pointers from
// FindAbility do not. The default floor facts and level curve come back too.
void CharacterSeams::Reset() { State() = SeamState(); }
} // namespace Game
