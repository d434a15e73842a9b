#pragma once
// The floor operations' static entries: the loot of a floor (LootOps.cpp), the
// road into a floor (FloorEntry.cpp) and the floor advance (FloorRunOps.cpp).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Text.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Character;
class FloorState;
class Player;
class Reward;
class WeightedTable;
struct PopulateContext;

using FloorLoadProgressHandler = std::function<void(float)>;

struct FloorOps
{
    static constexpr int32_t kBoostModifier = 66;
    static void Populate(int32_t kind, Player* player, bool strict, Reward* reward, const std::vector<int32_t>* excluded,
                         const PopulateContext* context = nullptr);
    // The passes that fit one table of the kind to the player (the caller restores it).
    static void AdjustForPopulate(WeightedTable& table, int32_t kind, Player& player, bool strict, const std::vector<int32_t>* excluded);

    // Makes the floor of the level key the floor in play (EnterFloorOperation's routine).
    static OrvanEngine::Enumerator EnterFloorRoutine(std::string levelKey, int32_t floorNumber, bool reuse, FloorLoadProgressHandler progress);

    // From the hub: the player is paid for every floor with entries between the
    // next one and the target (kills, experience, drops, queued rewards), given
    // the pending level grants, slots and runestones, moved to the floor before
    // the target, saved, and the app reloads there (FloorJumpOps.cpp).
    static void JumpTo(int32_t target);
    // The gems a pending level grant pays on a jump (the balance's level grant).
    static double& LevelGrantAmount();

    // Starts the player's run of `count` floors in a row unless one is under way; event 108.
    static void BeginAdvance(FloorState* floor, Player* player, int32_t count);

    // Content dropped at a point: the named content kind (none: a pick of the
    // layout set's table) rolled into a reward, booked and announced as a drop
    // (event 46). Nothing without a name or a table: an error logged.
    static std::shared_ptr<Reward> SpawnStep(int32_t layoutSet, Player* player, const NullableText& content, int32_t level,
                                             OrvanEngine::Vector3 position);
    // The named content (none: drawn from layout set 2) at the active character.
    static void SpawnContent(const NullableText& name);
    // The argument error when the name is a listed kind the item catalogue holds no group of:
    // its table would be drawn from a group that is not there.
    static void RefuseUndrawableContent(const NullableText& name);
    // The bonus content, Ticket, from layout set 3 at the active character.
    static void SpawnBonusContent();

    // Event 12, then off the battlefield and the field list and back to the
    // pool, inactive (CharacterDefeat.cpp).
    static void RemoveCharacter(Character* character);
};

void RemoveCharacterNow(std::shared_ptr<Character> character);
using RemoveCharacterOp = ImmediateOperation<&RemoveCharacterNow, std::shared_ptr<Character>>;
class SpawnBonusContentOp final : public ImmediateOperation<&FloorOps::SpawnBonusContent>
{
public:
    SpawnBonusContentOp() = default;
    explicit SpawnBonusContentOp(const std::vector<std::string>&) {}
};
// Console form: the name from word 1, its first letter upper-cased; none without a word.
class SpawnContentOp final : public ImmediateOperation<&FloorOps::SpawnContent, NullableText>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit SpawnContentOp(const std::vector<std::string>& words)
        : ImmediateOperation(words.empty() ? NullableText() : NullableText(ConsoleWords::Capitalised(words, 0)))
    {
        FloorOps::RefuseUndrawableContent(std::get<0>(get_Fields()));
    }
};
} // namespace Game
