#include "Game/Gameplay/Operations/StartupConsole.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Operations/OperationCommands.h"
#include "Game/Gameplay/Operations/RestartCommand.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace Game
{
namespace
{
constexpr const char* kNativeLines = "Game.StartupConsole::NativeGetLines";

// The parts run so far, and the restarts the word began: part N runs at the first
// GameReady after restart N (part 0 at the process's first).
int32_t& PartsRun()
{
    static int32_t run = 0;
    return run;
}

int32_t& RestartsNoted()
{
    static int32_t noted = 0;
    return noted;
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

std::vector<std::string> SpacedWords(const std::string& line)
{
    std::vector<std::string> words;
    for (std::string& word : Split(line, ' '))
        if (!word.empty())
            words.push_back(ToLowerInvariant(word));
    return words;
}

bool AllPartsRan() { return PartsRun() >= static_cast<int32_t>(StartupConsole::Parts(StartupConsole::NativeLines()).size()); }

void OnGameReady()
{
    // Once a part: a restart not begun by the word finds its part already run.
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_GameReady(GameEvent000Handler::From<&OnGameReady>());
    if (PartsRun() > RestartsNoted())
        return;
    const std::vector<std::vector<std::string>> parts = StartupConsole::Parts(StartupConsole::NativeLines());
    const int32_t part = PartsRun()++;
    // The switches' lines ran as the console was set up, when it had its coroutines.
    std::vector<std::string> lines = part < static_cast<int32_t>(parts.size()) ? parts[static_cast<size_t>(part)] : std::vector<std::string>{};
    if (part == 0 && !SwitchLinesRan())
    {
        // With the switches' lines, in the order given.
        lines.clear();
        for (const std::string& line : StartupConsole::NativeLines())
        {
            lines.push_back(line);
            if (StartupConsole::Restarts(line))
                break;
        }
    }
    // Marked only where there are parts: a run without the restart word logs as it always has.
    if (parts.size() > 1)
        Log(StartupConsole::PartLine(part));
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
        if (!FlipsADebugSwitch(line) && !OnlySetsTheClock(line))
            return true;
    return false;
}

bool StartupConsole::OnlySetsTheClock(const std::string& line)
{
    std::vector<std::string> words;
    for (std::string& word : Split(line, ' '))
        if (!word.empty())
            words.push_back(ToLowerInvariant(word));
    return words.size() == 3 && words[0] == "shop" && words[1] == "clock";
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
        if (!FlipsADebugSwitch(line) && !OnlySetsTheClock(line) && !OnlyReports(line))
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

bool StartupConsole::Restarts(const std::string& line)
{
    const std::vector<std::string> words = SpacedWords(line);
    // The word behind any number of "later N" and "when TEXT... then" leads.
    size_t first = 0;
    while (first < words.size())
        if (words[first] == "later" && first + 1 < words.size())
            first += 2;
        else if (words[first] == "when")
        {
            const auto then = std::find(words.begin() + static_cast<std::ptrdiff_t>(first), words.end(), "then");
            if (then == words.end())
                return false;
            first = static_cast<size_t>(then - words.begin()) + 1;
        }
        else
            break;
    // A quality tier switch starts the app again too.
    return first < words.size() && (words[first] == RestartCommand::kWord || words[first] == "quality");
}

std::vector<std::vector<std::string>> StartupConsole::Parts(const std::vector<std::string>& lines)
{
    std::vector<std::vector<std::string>> parts(1);
    for (const std::string& line : lines)
    {
        if (FlipsADebugSwitch(line))
            continue;
        parts.back().push_back(line);
        if (Restarts(line))
            parts.emplace_back();
    }
    // A last restart line leaves an empty part: its marker line still says the restarted game is ready.
    if (parts.size() == 1 && parts[0].empty())
        parts.clear();
    return parts;
}

std::string StartupConsole::PartLine(int32_t part) { return "Console: part " + std::to_string(part) + " of the lines runs"; }

int32_t StartupConsole::NoteRestart() { return ++RestartsNoted(); }

void StartupConsole::RunAfterGameReady(IGameEvents& events, ICoroutineService* coroutines)
{
    OperationCommands::RegisterAll();
    if (PartsRun() > 0 && AllPartsRan())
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
