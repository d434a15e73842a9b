/*
 * Turns debug console words into game operations that enter, finish or save. RegisterAll ties each
 * word to a factory; the command's constructor checks the words and throws on bad ones, and Run
 * then returns a coroutine that does the work. The enter and boss commands attach log handlers to
 * the event hub, start the real operation through the coroutine service, wait for it, detach the
 * handlers and report from the model's state. InPlay is the shared check for commands that need a
 * floor, and a counter tells how many console entries are still running.
 */
#include "Game/Gameplay/Floors/FloorCommands.h"

#include <memory>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorEntry.h"
#include "Game/Gameplay/Floors/FloorResults.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"

namespace Game
{
namespace
{
void LogFloorLine(const std::string& text) { Log(std::string(EnterFloorCommand::kLogPrefix) + text); }
} // namespace

// Works out the floor number, the level key and the reuse flag while the command is being built,
// so that Run has nothing left to refuse. A bare "enter" matches neither special word and ends in
// the usage error. The number form insists on exactly one word.
EnterFloorCommand::EnterFloorCommand(const std::vector<std::string>& words)
{
    m_Reuse = !words.empty() && words[0] == kAgainWord;
    if (m_Reuse)
        m_FloorNumber = FloorCommands::InPlay().floorNumber;
    else if (!words.empty() && words[0] == kSpecialWord)
    {
        // The special floor is not in the numbered list, so its key comes from its own definition.
        // The early return matters: the lookup by number at the end would put the key of the first
        // numbered floor in its place.
        m_FloorNumber = 1;
        const FloorDefinition* special = Deref(ServiceRegistry::get_DungeonLevels()).get_SpecialFloor().get();
        if (!special)
            ThrowInvalidOperation("this dungeon has no special floor");
        m_LevelKey = special->levelKey;
        return;
    }
    else
    {
        const DungeonLevelRegistry& levels = Deref(ServiceRegistry::get_DungeonLevels());
        const int32_t floors = static_cast<int32_t>(levels.get_Floors().size());
        int32_t number = 0;
        // The range test relies on the parse before it having filled the number. With 40 floors,
        // 0, 41 and "x" all get the usage message.
        if (words.size() != 1 || !TryParseInt32(words[0], number) || number < 1 || number > floors)
            ThrowArgument("usage: enter N with a floor from 1 to " + std::to_string(floors) + ", enter " + kAgainWord + ", or enter " + kSpecialWord);
        m_FloorNumber = number;
    }
    m_LevelKey = Deref(ServiceRegistry::get_DungeonLevels()).KeyOfFloor(m_FloorNumber);
}

namespace
{
// A plain int without a lock, so entries have to start and end on one thread.
int32_t& EntriesCounter()
{
    static int32_t entries = 0;
    return entries;
}

// Ends the count of an entry however its routine ends, also when it is dropped unfinished.
struct EntryUnderWay
{
    EntryUnderWay() { ++EntriesCounter(); }
    ~EntryUnderWay() { --EntriesCounter(); }
    // A copy would count down a second time for the same entry when destroyed, so copying is ruled
    // out.
    EntryUnderWay(const EntryUnderWay&) = delete;
    EntryUnderWay& operator=(const EntryUnderWay&) = delete;
};
} // namespace

// A floor counts as in play only once it has a battlefield. The reference belongs to the model, so
// it should not be kept across a yield, during which the model may move to another floor.
FloorState& FloorCommands::InPlay()
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor || !floor->battlefield)
        ThrowInvalidOperation("no floor is in play");
    return *floor;
}

int32_t FloorCommands::EntriesUnderWay()
{
    return EntriesCounter();
}

OrvanEngine::Enumerator EnterFloorCommand::Run()
{
    // The values go in as parameters, not captures. A coroutine copies its parameters into its
    // frame, while captures live in the lambda object, which is gone as soon as this return
    // statement ends.
    return [](int32_t number, std::string key, bool reuse) -> OrvanEngine::Enumerator {
        const EntryUnderWay underWay;
        // The handlers are named locals because the same ones have to be handed to the remove
        // calls after the wait.
        const GameEvent002Handler prepared = GameEvent002Handler::Lambda([](FloorState* floor) {
            LogFloorLine("event 2, floor " + std::to_string(Deref(floor).floorNumber) + " prepared");
        });
        const GameEvent005Handler loaded = GameEvent005Handler::Lambda([](Battlefield* field) {
            LogFloorLine("event 5, scene " + Deref(field).sceneName + " loaded with " + std::to_string(field->anchors.size()) + " anchors and " +
                         std::to_string(field->spawnPoints.size()) + " spawn points");
        });
        const GameEvent001Handler entered = GameEvent001Handler::Lambda([](FloorState* floor) {
            const Battlefield& field = Deref(Deref(floor).battlefield.get());
            LogFloorLine("event 1, floor " + std::to_string(floor->floorNumber) + " entered with " + std::to_string(field.characters.size()) +
                         " characters at anchor " + std::to_string(field.startIndex));
        });
        const GameEvent008Handler phased = GameEvent008Handler::Lambda([](FloorPhase from, FloorPhase to) {
            LogFloorLine("event 8, phase " + EnumText(from) + " to " + EnumText(to));
        });
        // This reference is used only before the yield. The set-up may be replaced while the scene
        // loads, so the hub is looked up anew afterwards. The handlers are attached before the
        // entry starts so that its first events are logged too.
        IGameEvents& events = Deref(ServiceRegistry::get_Events());
        events.add_FloorPrepared(prepared);
        events.add_FloorSceneLoaded(loaded);
        events.add_FloorEntered(entered);
        events.add_FloorPhaseChanged(phased);
        LogFloorLine((reuse ? "entering floor " + std::to_string(number) + " again (" : "entering floor " + std::to_string(number) + " (") + key + ")");
        auto entry = std::make_shared<EnterFloorOperation>(key, number, reuse, [](float progress) { LogFloorLine("loading progress " + ToText(progress)); });
        // The routine rests here until the entry is over; the handlers and the entry counter stay
        // alive in its frame meanwhile.
        co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(entry, 0.0f);
        // The hub of the set-up that ran the entry, if it is still there.
        if (IGameEvents* hub = ServiceRegistry::get_Events())
        {
            hub->remove_FloorPrepared(prepared);
            hub->remove_FloorSceneLoaded(loaded);
            hub->remove_FloorEntered(entered);
            hub->remove_FloorPhaseChanged(phased);
        }
        // Success is read from the model, not from the operation: a fresh entry must have left the
        // floor in phase Start, a repeated one must have set the reentered flag. A missing model
        // or floor gives null here and is logged as an unfinished entry.
        const GameModel* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
        const FloorState* floor = model ? model->currentFloor.get() : nullptr;
        // Entered again, the floor keeps its phase.
        if (reuse)
            LogFloorLine(floor && floor->reentered ? "floor " + std::to_string(floor->floorNumber) + " is entered again in phase " +
                                                         EnumText(static_cast<FloorPhase>(floor->phase))
                                                   : "the entry did not finish");
        else
            LogFloorLine(floor && floor->phase == static_cast<int32_t>(FloorPhase::Start) ? "floor " + std::to_string(floor->floorNumber) + " is in play"
                                                                                           : "the entry did not finish");
    }(m_FloorNumber, m_LevelKey, m_Reuse);
}

FinishFloorCommand::FinishFloorCommand(const std::vector<std::string>& words) : m_Outcome(ConsoleWords::Int(words, 0))
{
    // Called for its error alone: without a floor in play the command is refused before its
    // operation exists.
    FloorCommands::InPlay();
}

OrvanEngine::Enumerator FinishFloorCommand::Run()
{
    return [](int32_t outcome) -> OrvanEngine::Enumerator {
        auto line = [](const std::string& text) { Log(FinishFloorCommand::kLogPrefix + text); };
        // The handlers take a copy of line, so they do not depend on this frame's local.
        const GameEvent008Handler phased = GameEvent008Handler::Lambda(
            [line](FloorPhase from, FloorPhase to) { line("event 8, phase " + EnumText(from) + " to " + EnumText(to)); });
        // Event 125 reaches the log through the hub's FloorRestarted slot.
        const GameEvent125Handler ended = GameEvent125Handler::Lambda([line] { line("event 125"); });
        IGameEvents& events = Deref(ServiceRegistry::get_Events());
        events.add_FloorPhaseChanged(phased);
        events.add_FloorRestarted(ended);
        co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<FinishFloorOperation>(outcome), 0.0f);
        if (IGameEvents* hub = ServiceRegistry::get_Events())
        {
            hub->remove_FloorPhaseChanged(phased);
            hub->remove_FloorRestarted(ended);
        }
        IGameModel* model = ServiceRegistry::get_Game();
        // Floor and battlefield are fetched after the wait, since the operation may have changed
        // them.
        FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
        const Battlefield* field = floor ? floor->battlefield.get() : nullptr;
        // A stored fight result is the sign that the fight was ended. A field is only found
        // through a floor, so the floor is not null inside this branch either.
        if (field && field->fightResult)
        {
            const FloorFightResult& r = *field->fightResult;
            line("the fight on floor " + std::to_string(r.floorNumber) + " against " + r.bossKey + " is weighed with reward factor " +
                 ToText(r.rewardFactor) + (r.hasContent ? ", content" : ", no content") + "; outcome " + std::to_string(field->outcome) +
                 ", phase " + EnumText(static_cast<FloorPhase>(floor->phase)));
        }
        else
            line("the fight was not ended");
    }(m_Outcome);
}

// The words are ignored; the parameter is there because the console factory passes them on.
SaveCommand::SaveCommand(const std::vector<std::string>&) {}

OrvanEngine::Enumerator SaveCommand::Run()
{
    return []() -> OrvanEngine::Enumerator {
        // Without a game model or a player Deref raises the null-reference error, and nothing is
        // saved.
        GameModel& model = Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game()));
        SaveOps::Save(&Deref(model.player.get()));
        // There is nothing to wait for, but the co_return is what makes this lambda a coroutine
        // that yields an Enumerator.
        co_return;
    }();
}

FloorResultCommand::FloorResultCommand(const std::vector<std::string>& words) : m_Outcome(ConsoleWords::Int(words, 0))
{
    // The range is tested before the floor, so "finish 4" reports the bad outcome even when no
    // floor is in play.
    if (m_Outcome < 0 || m_Outcome > kHighestOutcome)
        ThrowArgument("Floor result: the outcome is 0 to " + std::to_string(kHighestOutcome) + ", not " + std::to_string(m_Outcome));
    FloorCommands::InPlay();
}

OrvanEngine::Enumerator FloorResultCommand::Run()
{
    return [](int32_t outcome) -> OrvanEngine::Enumerator {
        Log("Floor result: the console ends the floor with outcome " + std::to_string(outcome));
        co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<FloorResultOp>(outcome), 0.0f);
    }(m_Outcome);
}

// Each factory builds a new command for the words it is given, so no state passes from one console
// line to the next. A new word needs an entry here to be found.
void FloorCommands::RegisterAll()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("enter"), "EnterFloorCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<EnterFloorCommand>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("phase"), "KindValueArgs",
                              [](const std::vector<std::string>& words) { return std::make_shared<KindValueArgs>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("leave"), "ObjectKindArgs",
                              [](const std::vector<std::string>& words) { return std::make_shared<ObjectKindArgs>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("bossend"), "FinishFloorCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<FinishFloorCommand>(words); });
    // The words and class names are easy to mix up: "finish" builds FloorResultCommand, while
    // "bossend" above builds FinishFloorCommand.
    ConsoleCommands::Register(ConsoleCommandAttribute("finish"), "FloorResultCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<FloorResultCommand>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("save"), "SaveCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<SaveCommand>(words); });
}
} // namespace Game
