#include "Game/Gameplay/Operations/StartupConsole.h"

#include <memory>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Operations/OperationCommands.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace Game
{
namespace
{
constexpr const char* kNativeLines = "Game.StartupConsole::NativeGetLines";

bool& LinesRan()
{
    static bool ran = false;
    return ran;
}

bool& SwitchLinesRan()
{
    static bool ran = false;
    return ran;
}

std::vector<std::string> LinesWhere(bool flipsASwitch)
{
    std::vector<std::string> lines;
    for (std::string& line : StartupConsole::NativeLines())
        if (StartupConsole::FlipsADebugSwitch(line) == flipsASwitch)
            lines.push_back(std::move(line));
    return lines;
}

void OnGameReady()
{
    // Once a process: a restart's GameReady finds the lines already run.
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_GameReady(GameEvent000Handler::From<&OnGameReady>());
    if (LinesRan())
        return;
    LinesRan() = true;
    // The switches' lines ran as the console was set up, when it had its coroutines.
    const std::vector<std::string> lines = SwitchLinesRan() ? LinesWhere(false) : StartupConsole::NativeLines();
    if (lines.empty())
        return;
    StartupConsole::RunLines(lines, Deref(ServiceRegistry::get_Coroutines()));
}
} // namespace

bool StartupConsole::FlipsADebugSwitch(const std::string& line)
{
    const std::string first = Split(line, ' ').front();
    return ToLowerInvariant(first) == kDebugSwitchWord;
}

bool StartupConsole::LinesDriveTheRun()
{
    for (const std::string& line : NativeLines())
        if (!FlipsADebugSwitch(line))
            return true;
    return false;
}

bool StartupConsole::OnlyReports(const std::string& line)
{
    std::vector<std::string> words;
    for (std::string& word : Split(line, ' '))
        if (!word.empty())
            words.push_back(std::move(word));
    size_t first = 0;
    if (words.size() >= 2 && ToLowerInvariant(words[0]) == "later")
        first = 2;
    return words.size() == first + 2 && ToLowerInvariant(words[first + 1]) == "state";
}

bool StartupConsole::LinesDoMoreThanReport()
{
    for (const std::string& line : NativeLines())
        if (!FlipsADebugSwitch(line) && !OnlyReports(line))
            return true;
    return false;
}

std::vector<std::string> StartupConsole::NativeLines()
{
    const OrvanEngine::InternalCallEntry* entry = OrvanEngine::ResolveInternalCall(kNativeLines);
    using Fn = OrvanEngine::Ref<OrvanEngine::String> (*)();
    if (!entry || entry->type != OrvanEngine::GetInternalCallTypeTag<OrvanEngine::Ref<OrvanEngine::String>()>())
        return {};
    const OrvanEngine::Ref<OrvanEngine::String> text = reinterpret_cast<Fn>(entry->function)();
    if (text.IsNullReference() || text->ToUTF8().empty())
        return {};
    // One line per argument, joined by line feeds.
    return Split(text->ToUTF8(), '\n');
}

void StartupConsole::RunAfterGameReady(IGameEvents& events, ICoroutineService* coroutines)
{
    OperationCommands::RegisterAll();
    if (LinesRan())
        return;
    if (coroutines && !SwitchLinesRan())
    {
        SwitchLinesRan() = true;
        if (const std::vector<std::string> lines = LinesWhere(true); !lines.empty())
            RunLines(lines, *coroutines);
    }
    // A set-up may run again on the same hub: one subscription at most.
    events.remove_GameReady(GameEvent000Handler::From<&OnGameReady>());
    events.add_GameReady(GameEvent000Handler::From<&OnGameReady>());
}

void StartupConsole::RunLines(const std::vector<std::string>& lines, ICoroutineService& coroutines)
{
    for (const std::string& line : lines)
    {
        Log("Console: " + line);
        std::optional<ConsoleCommands::Selection> selected = ConsoleCommands::Select(line);
        if (!selected)
        {
            LogWarning("Console: no command is named " + Split(line, ' ').front());
            continue;
        }
        try
        {
            GameOperationRef op = selected->Command->Create(selected->Words);
            Deref(op.get());
            coroutines.RunDelayed(op, 0.0f);
        }
        catch (const OrvanEngine::ScriptException& e)
        {
            LogWarning("Console: " + line + " was refused: " + ErrorMessage(e));
        }
    }
}
} // namespace Game
