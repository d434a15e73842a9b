#include "Game/Gameplay/Operations/StartupConsole.h"

#include <memory>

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

void OnGameReady()
{
    // Once a process: a restart's GameReady finds the lines already run.
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_GameReady(GameEvent000Handler::From<&OnGameReady>());
    if (LinesRan())
        return;
    LinesRan() = true;
    const std::vector<std::string> lines = StartupConsole::NativeLines();
    if (lines.empty())
        return;
    StartupConsole::RunLines(lines, Deref(ServiceRegistry::get_Coroutines()));
}
} // namespace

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

void StartupConsole::RunAfterGameReady(IGameEvents& events)
{
    OperationCommands::RegisterAll();
    if (LinesRan())
        return;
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
