#pragma once
// A mode run made from its catalog definition: the run stored under the
// definition's payload, its equipment slots given the starting items its name
// lists, the tier at its start kept, and the challenge board's finished
// challenges drawn again.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Inventory;
class ModeRunRecord;
class Player;

// A catalog definition of a mode run: its name key and its payload, the run id, and
// when its catalogue entry ends (Unix seconds, 0 for an entry without an end; the
// catalogue bounds it where it is read).
struct ContentInfo
{
    std::string NameKey;
    std::string Data;
    int64_t EndTime = 0;
    const std::string& get_NameKey() const { return NameKey; }
    const std::string& get_Data() const { return Data; }
    // The end less the clock, at least 0 (0 without an end); no overflow for any pair of times.
    int64_t get_RemainingSeconds(int64_t now) const
    {
        if (EndTime <= 0 || now >= EndTime)
            return 0;
        return now < 0 ? EndTime : EndTime - now;
    }
};

// The items a run starts with: kinds 30 to 35, each an item key, the slot kind it
// goes into and a count; and per run name the kinds it starts with.
struct StartingItems
{
    static constexpr int32_t kFirstKind = 30, kLastKind = 35;
    static constexpr const char* kItemsPath = "Config/StartingItems";
    static constexpr const char* kRunsPath = "Config/RunStarts";
    struct Entry
    {
        std::string ItemKey;
        EquipmentSlotKind SlotKind = EquipmentSlotKind::Weapon;
        int32_t Count = 1;
    };
    // None for a kind without an entry.
    static const Entry* Find(int32_t kind);
    // The kinds listed for a run name (none for a name without a line).
    static const std::vector<int32_t>* KindsOf(const std::string& nameKey);
    static void Clear();
    // Lines of kind, item key, slot kind, count; and of run name, kinds (';'-separated).
    // Each read whole first: a bad cell raises its error naming the line.
    static void LoadText(std::string_view items, std::string_view runs, const std::string& source);
    // Both tables from the resources; a missing one is logged and leaves none.
    static void Initialize();
    // Every kind 30 to 35 with an item of the inventory and a count of 1 or more;
    // every run's kind one of them.
    static std::vector<std::string> Check(const Inventory& inventory);
};

// ModeOps::AddRun (FloorRunOps.h) makes the run.
void AddModeRunNow(std::shared_ptr<Player> player, ContentInfo definition);
using AddModeRunOperation = ImmediateOperation<&AddModeRunNow, std::shared_ptr<Player>, ContentInfo>;
} // namespace Game
