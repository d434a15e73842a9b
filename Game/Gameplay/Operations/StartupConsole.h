#pragma once
// Debug-console lines the program was started with: run through the console's
// command table once the game is ready, in the order given and as typed. A line
// that flips a debug switch runs as soon as the console is set up instead: the
// game's parts read the switches as they are built. The player hands the lines
// over through its native call; a build without it has none.
#include <string>
#include <vector>

namespace Game
{
class IGameEvents;
class ICoroutineService;

struct StartupConsole
{
    static constexpr const char* kDebugSwitchWord = "debug";
    // Whether the line's command is the debug switches' (any case).
    static bool FlipsADebugSwitch(const std::string& line);
    // Whether the program was given lines other than the debug switches': they drive the run
    // themselves, so neither the main screen nor a new player's intro chooses a floor.
    static bool LinesDriveTheRun();
    // The same, leaving out the lines that only report ("menu state", "later 900 tutorial state").
    static bool LinesDoMoreThanReport();
    static bool OnlyReports(const std::string& line);
    // The lines the program was given (none when the native call is missing).
    static std::vector<std::string> NativeLines();
    // Registers the operations' commands, runs the lines that flip a debug switch
    // (once a process) and, until the others have run, subscribes the hub's
    // GameReady: its first raise in the process runs them.
    static void RunAfterGameReady(IGameEvents& events, ICoroutineService* coroutines = nullptr);
    // Runs each line through the command table, logging it and any refusal.
    static void RunLines(const std::vector<std::string>& lines, ICoroutineService& coroutines);
};
} // namespace Game
