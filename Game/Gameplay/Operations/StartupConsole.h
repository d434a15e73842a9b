#pragma once
// Debug-console lines the program was started with: run through the console's
// command table once the game is ready, in the order given and as typed. The
// player hands them over through its native call; a build without it has none.
#include <string>
#include <vector>

namespace Game
{
class IGameEvents;
class ICoroutineService;

struct StartupConsole
{
    // The lines the program was given (none when the native call is missing).
    static std::vector<std::string> NativeLines();
    // Registers the operations' commands and, until the lines have run, subscribes
    // the hub's GameReady: its first raise in the process runs them.
    static void RunAfterGameReady(IGameEvents& events);
    // Runs each line through the command table, logging it and any refusal.
    static void RunLines(const std::vector<std::string>& lines, ICoroutineService& coroutines);
};
} // namespace Game
