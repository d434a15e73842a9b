/*
 * Turns typed console words into operations on the survival mode. RegisterAll ties each word to a
 * factory; the operation's constructor takes or checks the words, and Run returns the coroutine
 * that acts. The jump takes a longer way: its operation only raises the words on
 * ConsoleCommandHook, and a ModeJumpCommand listening there moves the run. That listener exists
 * only while a mode system built with the debug switch is alive.
 */
#include "Game/Gameplay/Mode/ModeCommands.h"

#include <algorithm>
#include <iterator>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Combat/ShotAbilities.h"
#include "Game/Gameplay/Floors/FloorCommands.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Mode/ModeScreens.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Gameplay/Services/EffectClearing.h"
#include "Game/Gameplay/Services/GameplayServices.h"

namespace Game
{
namespace
{
// Knows nothing of the run: it passes the words to the hook, so the line has an effect only while
// a ModeJumpCommand is listening.
class JumpWordsOperation final : public IGameOperation
{
public:
    explicit JumpWordsOperation(std::vector<std::string> words) : m_Words(std::move(words)) {}
    OrvanEngine::Enumerator Run() override
    {
        // The words are a parameter and not a capture: the coroutine frame keeps its own copy,
        // while captures would die with the temporary lambda as soon as Run returns. The other
        // coroutines here follow the same rule.
        return [](std::vector<std::string> words) -> OrvanEngine::Enumerator {
            ConsoleCommandHook::Current()->Raise(words);
            co_return;
        }(m_Words);
    }

private:
    std::vector<std::string> m_Words;
};

class DefeatAllOperation final : public IGameOperation
{
public:
    // Refused in the hub, before anything runs: there are no opponents to find.
    explicit DefeatAllOperation(const std::vector<std::string>&) { FloorCommands::InPlay(); }
    OrvanEngine::Enumerator Run() override
    {
        // The hero is looked up when the operation runs, not when the line is typed, so a switch
        // in between is respected. Without an active hero, Deref raises its error before DefeatAll
        // is created.
        Player& player = Deref(Deref(ServiceRegistry::get_Game()).get_Player());
        Character* hero = player.get_ActiveCharacter();
        Log(std::string("Mode: ") + Deref(hero).Name + " defeats every opponent on the floor");
        return DefeatAll::Create(hero);
    }
};
// "announce STAGE": the banner between stages, as the mode's operations run it. The banner
// counts stages from 1, so the word stays well inside the integer's range.
constexpr int32_t kLargestAnnouncedStage = 100000;
std::shared_ptr<IGameOperation> MakeAnnouncement(const std::vector<std::string>& words)
{
    int32_t stage = 0;
    // The count is tested first, which makes reading words[0] valid. Both ends are allowed: 0 and
    // 100000 pass, while -1 and 100001 give the usage error.
    if (words.size() != 1 || !TryParseInt32(words[0], stage) || stage < 0 || stage > kLargestAnnouncedStage)
        ThrowArgument("usage: announce STAGE with a stage from 0 to " + std::to_string(kLargestAnnouncedStage));
    return std::make_shared<StageAnnouncement>(stage);
}

class OpenResultsOperation final : public IGameOperation
{
public:
    explicit OpenResultsOperation(const std::vector<std::string>&) {}
    OrvanEngine::Enumerator Run() override
    {
        return []() -> OrvanEngine::Enumerator {
            // The opener is in the registry only if the system was built with menus; otherwise
            // this raises the null-reference error.
            Deref(Mode::ServiceRegistry::get_ResultsScreen().get()).Open();
            co_return;
        }();
    }
};
} // namespace

// The word is checked at construction, so a wrong one fails before the operation can be run. The
// match is exact: "On" is refused.
SetModeOperation::SetModeOperation(const std::vector<std::string>& words)
{
    const std::string& word = ConsoleWords::At(words, 0);
    if (word != "on" && word != "off")
        ThrowArgument("mode: 'on' or 'off' expected, not '" + word + "'");
    m_Value = word == "on";
}

OrvanEngine::Enumerator SetModeOperation::Run()
{
    return [](bool value) -> OrvanEngine::Enumerator {
        ModeOps::SetModeActive(nullptr, value);
        co_return;
    }(m_Value);
}

// The hook is never freed, so the raw pointer a ModeJumpCommand keeps cannot outlive it, and it
// stays the same across mode systems.
const std::shared_ptr<ConsoleCommandHook>& ConsoleCommandHook::Current()
{
    static auto* hook = new std::shared_ptr<ConsoleCommandHook>(std::make_shared<ConsoleCommandHook>());
    return *hook;
}

// BindRaw stores a bare this, so the handler must be off the hook before the object dies; the
// destructor sees to that through Dispose.
ModeJumpCommand::ModeJumpCommand(std::shared_ptr<ModeRun> run, IModeCommandHook* hook) : m_Run(std::move(run)), m_Hook(hook)
{
    Deref(m_Hook).Add(IModeCommandHook::Handler::BindRaw<&ModeJumpCommand::Execute>(this));
}

ModeJumpCommand::~ModeJumpCommand() { Dispose(); }

// A null m_Hook marks the command as disposed, so the call from Teardown and the later one from
// the destructor remove the handler once.
void ModeJumpCommand::Dispose()
{
    if (!m_Hook)
        return;
    m_Hook->Remove(IModeCommandHook::Handler::BindRaw<&ModeJumpCommand::Execute>(this));
    m_Hook = nullptr;
}

bool ModeJumpCommand::CanJump()
{
    // Read from the live ports and not from a system's copy. A port that is not set does not block
    // the jump.
    const ModePorts& ports = ModePorts::Current();
    if (ports.menus && ports.menus->IsBusy())
        return false;
    if (ports.messages && ports.messages->IsTutorialRunning())
        return false;
    return Deref(Mode::ServiceRegistry::get_Controller().get()).get_IsActive();
}

// Once CanJump agrees, the menu is closed, effects ended, the hero healed and cooldowns reset;
// then the words are read and the run moved.
void ModeJumpCommand::Execute(const std::vector<std::string>& args)
{
    if (!CanJump())
        return;
    if (const std::shared_ptr<IModeMenus>& menus = ModePorts::Current().menus)
        menus->CloseMenu(true);
    // The field is cleared before the words are read: a bad line still clears it.
    if (auto* effects = dynamic_cast<IEffectEnding*>(ServiceRegistry::get_EffectService()))
        effects->EndEffects(nullptr, true);
    IGameModel& model = Deref(ServiceRegistry::get_Game());
    // The healing needs a current floor; in the hub it is skipped and the jump still goes on.
    if (model.get_CurrentFloor())
    {
        Character& hero = Deref(Deref(model.get_Player()).get_ActiveCharacter());
        CharacterOps::Heal(&hero, 1, hero.GetMaxHealth(true));
    }
    if (const OrvanEngine::Ref<CombatService> combat = ServiceRegistry::get_CombatService())
        combat->ResetCooldowns();
    int32_t values[4] = {};
    // Typed words count from 1 and the run from 0: "1 2 1 3" becomes 0, 1, 0, 2.
    for (int32_t i = 0; i < 4; ++i)
        values[i] = ParseInt32(At(args, i)) - 1;
    // The words count from 1: a 0 or less would move the run before its first cycle.
    if (std::any_of(std::begin(values), std::end(values), [](int32_t v) { return v < 0; }))
    {
        LogWarning(std::string(kLogPrefix) + "the cycle, chapter, section and entry count from 1; the run stays where it is");
        return;
    }
    // The log shows the values counted from 0, so they are one less than the words typed.
    Log(std::string(kLogPrefix) + "to cycle " + std::to_string(values[0]) + ", chapter " + std::to_string(values[1]) + ", section " +
        std::to_string(values[2]) + ", entry " + std::to_string(values[3]));
    // The run moves before the UI event is raised, so listeners read the new position.
    Deref(m_Run.get()).JumpTo(values[0], values[1], values[2], values[3]);
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
        events->RaiseModeTrigger();
}

// Needs no built system: the factories run when a line is typed, and the operations look up what
// they need then.
void ModeCommands::RegisterAll()
{
    ConsoleCommands::Register(ConsoleCommandAttribute("mode"), "SetModeOperation",
                              [](const std::vector<std::string>& words) { return std::make_shared<SetModeOperation>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("modejump"), "ModeJumpCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<JumpWordsOperation>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("announce"), "StageAnnouncement", &MakeAnnouncement);
    ConsoleCommands::Register(ConsoleCommandAttribute("moderesults"), "OpenResultsOperation",
                              [](const std::vector<std::string>& words) { return std::make_shared<OpenResultsOperation>(words); });
    ConsoleCommands::Register(ConsoleCommandAttribute("defeatall"), "DefeatAllOperation",
                              [](const std::vector<std::string>& words) { return std::make_shared<DefeatAllOperation>(words); });
}
} // namespace Game
