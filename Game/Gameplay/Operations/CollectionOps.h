#pragma once
// Additions to the player's collections: upgrade-card points, runestones and
// their levels, mode-run modifiers, feature flags and stored integers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Goal;
class Player;
class Runestone;
struct PassedEntry;
enum class TimedEffectKind : int32_t;

struct CardOps
{
    // Points below 1 add nothing. A card the player lacks is made at level 0.
    static void Add(Player* player, const std::string& key, int32_t points, bool isNew);
};

struct RunestoneOps
{
    // Experience a copy of an owned runestone adds.
    static constexpr int32_t kCopyExperience = 1;
    // A runestone the player owns gains a copy's experience and levels while it
    // can; one only waiting to be granted (pending or queued) is made at level 1.
    static void Add(Player* player, const std::string& id, int32_t context);
    static void LevelUp(OrvanEngine::ScriptObject* owner, Runestone* runestone);
    // Switches an owned runestone on once: one already on is warned about and
    // nothing is raised; otherwise event 81 with the collection's holder.
    static void Activate(OrvanEngine::ScriptObject* owner, Runestone* runestone);
};

// The upgrade entries the upgrade screens show are the player's runestones.
struct UpgradeOps
{
    // The entry's seen flag set; event 85 (the game model's player) every time.
    static void MarkSeen(Runestone* entry);
};

struct RunModifierOps
{
    // The balance's weighted-entry value of the key at the level (for a card of
    // the card table, the card's value) goes into the active run's first table
    // (table 0, regular) or second (any other, special): a new key counts
    // once, a key already there takes the new value and keeps its count. Event
    // 128. Nothing without an active run.
    static void Grant(Player* player, const std::string& key, int32_t table, int32_t level);
};

struct AugmentOps
{
    // The balance's augment value of the key at the level goes into the active
    // run's own table of the kind (0, or 1 for any other): a key granted again
    // counts once more and adds the value. Event 128. Nothing without an active run.
    static void Add(Player* player, const std::string& key, int32_t kind, int32_t level);
};

struct PlayerOps
{
    static constexpr int32_t kStoredIntCap = 999999;
    static void AddFlag(Player* player, const std::string& key);
    // Clamped to 0 .. 999999.
    static void AddStoredInt(Player* player, const std::string& key, int32_t amount);
    // The profile's shown name (not the account name the online services keep):
    // a new name counts one rename, and the name is custom from then on; whether
    // it differs from the localised default is kept. Event 99 when the hub exists.
    static void Rename(Player* player, const std::string& name);
    // An entry of one of the player's goal lists shown: its seen flag set and event 111, once.
    static void MarkListEntrySeen(Player* player, Goal* entry);
    // Marks the player's unlock entry of the key, once: event 115 (player, key).
    // A key without an entry is logged and changes nothing.
    static void Unlock(Player* player, const std::string& key);
    // The entry's value stored under its key in the entry table (a key recorded
    // again warns when the entry says so) and the entry appended to the entry list.
    static void RecordEntry(Player* player, const PassedEntry& entry);
    // Removes the flag's name from the player's flags; event 63 only when it was there
    // (PlayerRecordOps.cpp).
    static void ClearFlag(Player* player, TimedEffectKind flag);
    // The daily counter back to 0 and the day's start at 00:00 (UTC) of the
    // server clock's day (PlayerStartupOps.cpp).
    static void StartNewDay(Player* player);
};

void AddCardNow(std::shared_ptr<Player> player, std::string key, int32_t points, bool isNew);
void AddPlayerFlagNow(std::shared_ptr<Player> player, std::string key);
void AddStoredIntNow(std::shared_ptr<Player> player, std::string key, int32_t amount);
void AddRunestoneNow(std::shared_ptr<Player> player, std::string id, int32_t context);
void GrantRunModifierNow(std::shared_ptr<Player> player, std::string key, int32_t table, int32_t level);
using GrantRunModifierOp = ImmediateOperation<&GrantRunModifierNow, std::shared_ptr<Player>, std::string, int32_t, int32_t>;

// Console form: the game model's player, the key capitalised, 5 points, not new.
class AddCardOp final : public ImmediateOperation<&AddCardNow, std::shared_ptr<Player>, std::string, int32_t, bool>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit AddCardOp(const std::vector<std::string>& words);
};

// Console form: the game model's player, the runestone id as typed.
class AddRunestoneOp final : public ImmediateOperation<&AddRunestoneNow, std::shared_ptr<Player>, std::string, int32_t>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit AddRunestoneOp(const std::vector<std::string>& words);
};

void MarkUpgradeSeenNow(std::shared_ptr<Runestone> runestone);
void ActivateRunestoneNow(OrvanEngine::ScriptObject* owner, std::shared_ptr<Runestone> runestone);
void LevelUpRunestoneNow(OrvanEngine::ScriptObject* owner, std::shared_ptr<Runestone> runestone);
using LevelUpRunestoneOp = ImmediateOperation<&LevelUpRunestoneNow, OrvanEngine::ScriptObject*, std::shared_ptr<Runestone>>;
using ActivateRunestoneOperation = ImmediateOperation<&ActivateRunestoneNow, OrvanEngine::ScriptObject*, std::shared_ptr<Runestone>>;
using MarkUpgradeSeenOperation = ImmediateOperation<&MarkUpgradeSeenNow, std::shared_ptr<Runestone>>;
void MarkListEntrySeenNow(std::shared_ptr<Player> player, std::shared_ptr<Goal> entry);
using MarkListEntrySeenOperation = ImmediateOperation<&MarkListEntrySeenNow, std::shared_ptr<Player>, std::shared_ptr<Goal>>;
void UnlockEntryNow(std::shared_ptr<Player> player, std::string key);
using UnlockEntryOp = ImmediateOperation<&UnlockEntryNow, std::shared_ptr<Player>, std::string>;
void RecordEntryNow(std::shared_ptr<Player> player, std::shared_ptr<const PassedEntry> entry);
using RecordEntryOp = ImmediateOperation<&RecordEntryNow, std::shared_ptr<Player>, std::shared_ptr<const PassedEntry>>;
using AddPlayerFlagOp = ImmediateOperation<&AddPlayerFlagNow, std::shared_ptr<Player>, std::string>;
using AddStoredIntOp = ImmediateOperation<&AddStoredIntNow, std::shared_ptr<Player>, std::string, int32_t>;
} // namespace Game
