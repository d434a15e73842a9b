// The slot operations and the component that keeps the player's slots in step
// with gameplay: each slot operation changes the entry and then raises its
// event; the slot watcher opens the best slot on floor entry, closes a used-up
// one and opens the next after its pause.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/SlotOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Gameplay/Services/GameplayCommands.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// The fixture runs the real slot operations on a model with one player and writes each slot event
// into one list as a word and a key. A single comparison of that list then checks which events
// came, for which slot and in what order.
struct SlotComponentWorld : GameWorld
{
    // It is static so that the clock lambda can read it without a capture. The value therefore
    // outlives a test, and SetUp puts it back to 1000.
    static inline int64_t now = 1000;
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::vector<std::string> events;
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> objects;

    void SetUp() override
    {
        GameWorld::SetUp();
        SlotSettings::Reset();
        now = 1000;
        SlotSettings::Now() = [] { return now; };
        // Every condition passes, so only priority, uses, time and the pause decide which slot
        // opens.
        SlotSettings::ConditionCheck() = [](Player&, const JsonValue&, const JsonValue*) { return true; };
        SlotOps::Publish();
        model->player = std::make_shared<Player>();
        model->player->slots.set_Owner(model->player.get());
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        IGameEvents& hub = Hub();
        // The handlers capture this fixture, so the hub must be dropped in TearDown before the
        // fixture goes. An added slot is reported by its key, the other events by the entry
        // itself.
        hub.add_OfferAdded(GameEvent118Handler::Lambda([this](PlayerSlots*, const std::string& key) { events.push_back("added " + key); }));
        hub.add_OfferReset(GameEvent119Handler::Lambda([this](PlayerSlot* s) { events.push_back("reset " + s->key); }));
        hub.add_OfferStarted(GameEvent120Handler::Lambda([this](PlayerSlot* s) { events.push_back("opened " + s->key); }));
        hub.add_OfferCounted(GameEvent122Handler::Lambda([this](PlayerSlot* s) { events.push_back("used " + s->key); }));
        hub.add_OfferCompleted(GameEvent123Handler::Lambda([this](PlayerSlot* s) { events.push_back("completed " + s->key); }));
    }
    void TearDown() override
    {
        // The objects go first, while the event hub and the model are still registered, so a
        // component being destroyed can still reach them.
        for (const auto& o : objects)
            OrvanEngine::Object::DestroyImmediate(o);
        objects.clear();
        SlotSettings::Reset();
        ConsoleOperations::Reset();
        GameplaySeams::Clear();
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    IGameEvents& Hub() { return *ServiceRegistry::get_Events(); }
    Player& player() { return *model->player; }
    template <class T>
    OrvanEngine::Ref<T> Enable(const char* name)
    {
        objects.push_back(OrvanEngine::New<OrvanEngine::GameObject>(name));
        return objects.back()->AddComponent<T>();
    }
    static void Define(const std::string& key, int32_t priority, int32_t maxUses, int64_t pause)
    {
        // One reward item and no product make a usable slot. The duration of 1000 is long enough
        // that no slot here ends by time: one opened at 1000 would last until 2000, and the clock
        // stops at 1080.
        SlotDefinition d;
        d.enabled = true;
        d.priority = priority;
        d.rewardItems = {"coins.small"};
        d.maxUses = maxUses;
        d.pauseAfter = pause;
        d.duration = 1000;
        SlotSettings::Definitions().Set(key, d);
    }
};

} // namespace

TEST_F(SlotComponentWorld, SlotOperationsChangeTheEntryThenRaiseTheirEvent)
{
    Define("a", 1, 0, 0);
    ScriptLogCapture log;
    // An unknown key and a key already present each log one message, add no entry and raise no
    // event.
    SlotOps::Add(player().slots, "missing");
    SlotOps::Add(player().slots, "a");
    SlotOps::Add(player().slots, "a");
    ASSERT_EQ(player().slots.entries.size(), 1u);
    PlayerSlot& slot = *player().slots.entries[0];
    EXPECT_EQ(slot.get_Owner(), &player().slots);
    EXPECT_EQ(MessagesWith(log, "missing").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "already").size(), 1u);

    // The clock is moved off its starting value, so a start of 1234 can only come from Activate
    // reading it.
    now = 1234;
    SlotOps::Activate(slot);
    EXPECT_TRUE(slot.IsActive());
    EXPECT_EQ(slot.start, 1234);
    SlotOps::Use(slot);
    SlotOps::Use(slot);
    EXPECT_EQ(slot.uses, 2);
    // The flag is set by hand so that Reset has something to clear.
    slot.seen = true;
    SlotOps::Complete(slot);
    SlotOps::Complete(slot);
    EXPECT_TRUE(slot.completed);
    SlotOps::Reset(slot);
    EXPECT_FALSE(slot.active || slot.completed || slot.seen);
    EXPECT_EQ(slot.uses, 0);
    EXPECT_EQ(slot.start, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"added a", "opened a", "used a", "used a", "completed a", "reset a"})) << "a second completion raises nothing";

    // The console's words act on the first usable slot, which is the open one;
    // with none open the word is refused with a message.
    events.clear();
    const std::vector<std::string> noWords;
    // The constructor looks for the slot and throws, so Run is never reached. The braces matter:
    // with round brackets the statement would declare a new variable called noWords.
    EXPECT_THROW(UseSlotOp{noWords}, OrvanEngine::ArgumentException) << "none open";
    EXPECT_THROW(CompleteSlotOp{noWords}, OrvanEngine::ArgumentException) << "none open";
    SlotOps::Activate(slot);
    UseSlotOp use(noWords);
    // MoveNext returns false at once because the whole operation is done in its first step.
    EXPECT_FALSE(use.Run()->MoveNext());
    EXPECT_FALSE(use.Run()->MoveNext());
    // The two uses have not closed the slot, since a maximum of 0 sets no limit, so this
    // constructor still finds it open. The reset below is handed its entry directly and needs no
    // open slot.
    EXPECT_FALSE(CompleteSlotOp(noWords).Run()->MoveNext());
    EXPECT_FALSE(ResetSlotEntryOperation(player().slots.entries[0]).Run()->MoveNext());
    EXPECT_EQ(events, (std::vector<std::string>{"opened a", "used a", "used a", "completed a", "reset a"})) << "the same object acts on every run";
    EXPECT_EQ(slot.uses, 0);
}

TEST_F(SlotComponentWorld, TheSlotWatcherOpensTheBestSlotAndTheNextAfterThePause)
{
    Define("low", 1, 0, 0);
    Define("high", 2, 1, 50);
    OrvanEngine::Ref<PlayerSlotsWatcher> watcher = Enable<PlayerSlotsWatcher>("Slots");

    // Floor entry first adds an entry for both definitions, as the player starts with none, and
    // then opens only the one of higher priority.
    Hub().RaiseFloorEntered(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"added low", "added high", "opened high"}));
    events.clear();

    // Its one use ends it; its pause keeps the next one closed.
    SlotOps::Use(*player().slots.FindByKey("high"));
    EXPECT_EQ(events, (std::vector<std::string>{"used high", "completed high"}));
    // Completing the slot starts the window at the current time with that slot's own pause, so it
    // covers 1000 up to 1050.
    EXPECT_EQ(player().slots.windowStart, 1000);
    EXPECT_EQ(player().slots.windowLength, 50);
    EXPECT_EQ(player().slots.FindFirstUsable(), nullptr);
    events.clear();

    now = 1030;
    // The amount of the rewind is not applied to the window: it starts at the current 1030, not at
    // 1020, and now ends at 1080 instead of 1050.
    Hub().RaiseClockRewound(-10);
    EXPECT_EQ(player().slots.windowStart, 1030) << "restarted from now";
    EXPECT_EQ(player().slots.windowLength, 50) << "its length kept";
    // 1080 is the first moment outside the window (1030 + 50). The modifier event makes the
    // watcher choose again, and "high" is completed, so "low" opens.
    now = 1080;
    Hub().RaiseModeModifierAdded(&player(), "haste", true, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"opened low"}));
    events.clear();

    watcher->set_enabled(false);
    // With "low" closed again and the window over, a watcher that still listened would have a slot
    // to open, so the missing "opened low" proves something.
    SlotOps::Reset(*player().slots.FindByKey("low"));
    Hub().RaiseFloorEntered(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"reset low"})) << "a disabled watcher no longer listens";
}
} // namespace Game::test
