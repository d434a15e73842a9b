/*
 * Changes entries of a player's slot table and raises an event after each change. The free
 * functions adapt shared pointers to the references SlotOps takes, and two finders pick the model
 * player's first usable slot for the console. Publish installs these operations, along with
 * lookups of products and reward items, into the hooks of SlotSettings. The same settings supply
 * the definitions that keys are checked against and an optional clock.
 */
#include "Game/Gameplay/Operations/SlotOps.h"

#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Rewards/RewardLines.h"

namespace Game
{
namespace
{
// Uses the clock hook when one is set, otherwise the app's Unix time, so a replaced clock decides
// every start time written here.
int64_t SlotNow()
{
    if (const auto& now = SlotSettings::Now())
        return now();
    return App::ServiceRegistry::Clock().GetUnixTime();
}

// True when the configuration has the slot's key; else warns naming it.
bool WarnUnlessConfigured(const PlayerSlot& slot, const char* what)
{
    // The callers ignore the answer: an entry whose key has left the configuration can still be
    // activated, used or completed, with a warning.
    if (SlotSettings::Definitions().ContainsKey(slot.key))
        return true;
    LogWarning(std::string("Slot ") + what + ": the configuration has no slot \"" + slot.key + "\"");
    return false;
}
} // namespace

void SlotOps::Add(PlayerSlots& slots, const std::string& key)
{
    if (slots.FindByKey(key))
    {
        LogWarning("Slot add: the player already has the slot \"" + key + "\"");
        return;
    }
    if (!SlotSettings::Definitions().ContainsKey(key))
    {
        LogError("Slot add: the configuration has no slot \"" + key + "\"");
        return;
    }
    auto slot = std::make_shared<PlayerSlot>();
    slot->key = key;
    // The entry keeps a pointer to its table, set before it is added, so listeners of the event
    // below find it both listed and owned.
    slot->set_Owner(&slots);
    slots.entries.push_back(slot);
    Deref(ServiceRegistry::get_Events()).RaiseOfferAdded(&slots, key);
}

void SlotOps::Reset(PlayerSlot& slot)
{
    // The key and owner stay, so the entry remains in the table and can be activated again.
    slot.active = false;
    slot.completed = false;
    slot.seen = false;
    slot.uses = 0;
    slot.start = 0;
    Deref(ServiceRegistry::get_Events()).RaiseOfferReset(&slot);
}

void SlotOps::Activate(PlayerSlot& slot)
{
    WarnUnlessConfigured(slot, "activate");
    slot.active = true;
    // Activating an entry that is already active starts its time anew; its use count and completed
    // flag are kept.
    slot.start = SlotNow();
    Deref(ServiceRegistry::get_Events()).RaiseOfferStarted(&slot);
}

void SlotOps::Use(PlayerSlot& slot)
{
    WarnUnlessConfigured(slot, "use");
    // Stops at the largest int32 instead of overflowing. The event is raised even when the count
    // no longer moves.
    slot.uses = slot.uses == INT32_MAX ? slot.uses : slot.uses + 1;
    Deref(ServiceRegistry::get_Events()).RaiseOfferCounted(&slot);
}

void SlotOps::Complete(PlayerSlot& slot)
{
    WarnUnlessConfigured(slot, "complete");
    // Tested after the configuration check, so completing an entry twice can warn twice but raises
    // the event once.
    if (slot.completed)
        return;
    slot.completed = true;
    Deref(ServiceRegistry::get_Events()).RaiseOfferCompleted(&slot);
}

void AddOfferNow(std::shared_ptr<Player> player, std::string key) { SlotOps::Add(Deref(player.get()).slots, key); }
void ActivateOfferNow(std::shared_ptr<PlayerSlot> slot) { SlotOps::Activate(Deref(slot.get())); }
void ResetSlotEntryNow(std::shared_ptr<PlayerSlot> slot) { SlotOps::Reset(Deref(slot.get())); }
void UseSlotNow(std::shared_ptr<PlayerSlot> slot) { SlotOps::Use(Deref(slot.get())); }
void CompleteSlotNow(std::shared_ptr<PlayerSlot> slot) { SlotOps::Complete(Deref(slot.get())); }

std::shared_ptr<PlayerSlot> FirstUsableSlotOfModelPlayer()
{
    const PlayerSlots& slots = Deref(Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game())).player.get()).slots;
    const PlayerSlot* usable = slots.FindFirstUsable();
    // The table hands out a plain pointer, while an operation needs shared ownership; the loop
    // finds the entry holding that same object.
    for (const PlayerSlotRef& entry : slots.entries)
        if (usable && entry.get() == usable)
            return entry;
    return nullptr;
}

std::shared_ptr<PlayerSlot> UsableSlotOrUsage(const char* word)
{
    const GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    // Model and player are tested first, because FirstUsableSlotOfModelPlayer dereferences both;
    // either one missing ends in the same refusal as no usable slot.
    std::shared_ptr<PlayerSlot> slot = model && model->player ? FirstUsableSlotOfModelPlayer() : nullptr;
    if (!slot)
        ThrowArgument(std::string(word) + ": the player has no usable slot");
    return slot;
}

void SlotOps::Publish()
{
    // Each hook is filled only while empty, so one set earlier wins and a second call changes
    // nothing.
    if (!SlotSettings::AddOperation())
        SlotSettings::AddOperation() = [](Player& player, const std::string& key) { Add(player.slots, key); };
    if (!SlotSettings::ResetOperation())
        SlotSettings::ResetOperation() = &Reset;
    if (!SlotSettings::ActivateOperation())
        SlotSettings::ActivateOperation() = &Activate;
    if (!SlotSettings::CompleteOperation())
        SlotSettings::CompleteOperation() = &Complete;
    // What a slot holds, by the content definitions: a store product's lines, named
    // by their currency kinds, or reward items of the general definitions.
    if (!SlotSettings::ProductItems())
        SlotSettings::ProductItems() = [](const std::string& productId) -> std::optional<std::vector<std::string>> {
            const ContentDefinition* product = RewardBuilder::FindProduct(productId);
            // An unknown product gives no list at all, which differs from a known product whose
            // list is empty.
            if (!product)
                return std::nullopt;
            std::vector<std::string> names;
            for (const RewardLine& line : RewardBuilder::GetDefinitionLines(*product))
                names.push_back(line.Name);
            return names;
        };
    if (!SlotSettings::RewardItemKind())
        SlotSettings::RewardItemKind() = [](const std::string& item) {
            const ContentDefinition* definition = RewardBuilder::FindGeneralDefinition(item);
            // An item without a general definition is returned under its own name instead of a
            // kind.
            return definition ? EnumText(static_cast<ContentKind>(definition->Type)) : item;
        };
    if (!SlotSettings::ItemReward())
        SlotSettings::ItemReward() = [](const std::string& productId, const std::string& item) -> std::shared_ptr<Reward> {
            // Without a product the item itself becomes a line with the value 1; with one, the
            // product's own line of that name is used, the first if several match. An unknown
            // product fails in Deref, while a known product lacking the item gives null.
            if (productId.empty())
                return RewardBuilder::Create(RewardLine(item, 1), nullptr);
            for (const RewardLine& line : RewardBuilder::GetDefinitionLines(Deref(RewardBuilder::FindProduct(productId))))
                if (line.Name == item)
                    return RewardBuilder::Create(line, nullptr);
            return nullptr;
        };
}
} // namespace Game
