#pragma once
// The player's unlockables are its runestones: an owned one counts by its level,
// and the names still to be granted wait in the record's pending keys. The
// unlockable table names the player level that opens each of them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Player;
class Runestone;
class RunestoneTable;

struct UnlockableDefinition
{
    int32_t Level = 0;
    std::string Name;
};

struct UnlockableDefinitions
{
    static constexpr const char* kTablePath = "Config/Unlockables";
    // In table order.
    static const std::vector<UnlockableDefinition>& All();
    static void Clear();
    // Lines of level, name. Read whole first: a bad cell raises its error naming
    // the line and keeps the definitions as they were.
    static void LoadText(std::string_view text, const std::string& source);
    // The table from the resources; a missing table is logged and leaves none.
    static void Initialize();
    // Every name a runestone of the table, listed once.
    static std::vector<std::string> Check(const RunestoneTable& runestones);
};

struct UnlockableOps
{
    // An owned one counts one more; a new one is owned at count 1 (event 80).
    // Either way the name leaves the pending keys.
    static void Grant(Player* player, const std::string& name, int32_t count);
    // One more up to the runestones' highest level (event 82); at it a warning only.
    static void AddCount(Player* player, Runestone* entry);
    // The names a level-up to the level opens that the player neither owns nor
    // waits for join the pending keys.
    static void ListNewForLevel(Player& player, int32_t level);
    // Every name the player's level has reached and the player does not own is granted.
    static void GrantReached(Player& player);
};

void GrantUnlockableNow(std::shared_ptr<Player> player, std::string name, int32_t count);
void AddUnlockableCountNow(std::shared_ptr<Player> player, std::shared_ptr<Runestone> entry);

// Console form: the name from word 0, capitalised; count 1.
class GrantUnlockableOperation final : public ImmediateOperation<&GrantUnlockableNow, std::shared_ptr<Player>, std::string, int32_t>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit GrantUnlockableOperation(const std::vector<std::string>& words);
};
using AddUnlockableCountOperation = ImmediateOperation<&AddUnlockableCountNow, std::shared_ptr<Player>, std::shared_ptr<Runestone>>;
} // namespace Game
