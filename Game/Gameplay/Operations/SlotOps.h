#pragma once
// The operations on the player's slot table: add an entry for a configured
// key, open, use, complete and reset an entry. Each raises its gameplay event
// last, after the entry has changed.
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Player;
class PlayerSlot;
class PlayerSlots;

struct SlotOps
{
    // A key already there only warns; a key the configuration lacks logs an error; neither adds.
    static void Add(PlayerSlots& slots, const std::string& key);
    // Clears the flags, the use count and the start time.
    static void Reset(PlayerSlot& slot);
    // Opens the entry now; a key the configuration lacks is warned about first.
    static void Activate(PlayerSlot& slot);
    static void Use(PlayerSlot& slot);
    // A completed entry stays as it is, without an event.
    static void Complete(PlayerSlot& slot);
    // Fills the slot table's operation hooks and the console's slot words (only
    // those nothing else took).
    static void Publish();
};

void AddOfferNow(std::shared_ptr<Player> player, std::string key);
void ActivateOfferNow(std::shared_ptr<PlayerSlot> slot);
// The player's slot table gets an entry for the key.
using AddOfferOperation = ImmediateOperation<&AddOfferNow, std::shared_ptr<Player>, std::string>;
using ActivateOfferOperation = ImmediateOperation<&ActivateOfferNow, std::shared_ptr<PlayerSlot>>;
void ResetSlotEntryNow(std::shared_ptr<PlayerSlot> slot);
void UseSlotNow(std::shared_ptr<PlayerSlot> slot);
void CompleteSlotNow(std::shared_ptr<PlayerSlot> slot);
using ResetSlotEntryOperation = ImmediateOperation<&ResetSlotEntryNow, std::shared_ptr<PlayerSlot>>;
// The model's player's first usable slot; none (the null-reference error when
// run) while no slot is usable.
std::shared_ptr<PlayerSlot> FirstUsableSlotOfModelPlayer();
// The same for a console word: without a player or a usable slot, the word is refused with a message.
std::shared_ptr<PlayerSlot> UsableSlotOrUsage(const char* word);
// Console forms: the first usable slot.
class UseSlotOp final : public ImmediateOperation<&UseSlotNow, std::shared_ptr<PlayerSlot>>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit UseSlotOp(const std::vector<std::string>&) : ImmediateOperation(UsableSlotOrUsage("endbundleoffer")) {}
};
class CompleteSlotOp final : public ImmediateOperation<&CompleteSlotNow, std::shared_ptr<PlayerSlot>>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit CompleteSlotOp(const std::vector<std::string>&) : ImmediateOperation(UsableSlotOrUsage("consumebundleoffer")) {}
};
} // namespace Game
