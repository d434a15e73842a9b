#pragma once
// The player's named integers: counters of the statistics record that saturate
// at 0 and 2147483647, and named values that are set outright.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Player;

struct NamedCounterOps
{
    // Absent: added with 0 first; the sum clamped to 0 .. 2147483647.
    static void Add(Player* player, const std::string& name, int32_t amount);
};

struct PlayerValueOps
{
    // Overwrites a present value, adds an absent one.
    static void Set(Player* player, const std::string& name, int32_t value);
};

void AddNamedCounterNow(std::shared_ptr<Player> player, std::string name, int32_t amount);
void SetNamedValueNow(std::shared_ptr<Player> player, std::string name, int32_t value);
using AddNamedCounterOperation = ImmediateOperation<&AddNamedCounterNow, std::shared_ptr<Player>, std::string, int32_t>;
using SetNamedValueOperation = ImmediateOperation<&SetNamedValueNow, std::shared_ptr<Player>, std::string, int32_t>;

// Another platform's box: nothing happens here.
void NoActionNow(std::shared_ptr<Player> player, std::string name, bool flag, int32_t count);
// Console form: the model's player, the name from word 0 capitalised, the flag
// drawn (a draw in [0, 1] at most 0.5), count 1.
class NoActionOperation final : public ImmediateOperation<&NoActionNow, std::shared_ptr<Player>, std::string, bool, int32_t>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit NoActionOperation(const std::vector<std::string>& words);
};
} // namespace Game
