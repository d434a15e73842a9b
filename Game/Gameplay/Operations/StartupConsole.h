#pragma once
// Debug-console lines the program was started with: run through the console's
// command table once the game is ready, in the order given and as typed. A line
// that flips a debug switch runs as soon as the console is set up instead: the
// game's parts read the switches as they are built. A line of the restart word
// (also behind "later N" or "when ... then") ends a part: the lines after it run
// once the game that restart starts is ready, as a fresh start's would. The
// player hands the lines over through its native call; a build without it has none.
#include <cstdint>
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
    // Whether the program was given lines other than the debug switches' and the clock's: they drive
    // the run themselves, so neither the main screen nor a new player's intro chooses a floor.
    static bool LinesDriveTheRun();
    // "shop clock N" at once: it fixes the day a run sees and leaves the run to the game.
    static bool OnlySetsTheClock(const std::string& line);
    // The same, leaving out the lines that only report ("menu state", "later 900 tutorial state").
    static bool LinesDoMoreThanReport();
    static bool OnlyReports(const std::string& line);
    // The lines the program was given (none when the native call is missing).
    static std::vector<std::string> NativeLines();
    // Registers the operations' commands, runs the lines that flip a debug switch
    // (once a process) and, until the others have run, subscribes the hub's
    // GameReady: its first raise in the process runs them.
    static void RunAfterGameReady(IGameEvents& events, ICoroutineService* coroutines = nullptr);
    // The lines in the parts the restart word's lines end (each part ends with its
    // restart line; the debug switches' lines left out).
    static std::vector<std::vector<std::string>> Parts(const std::vector<std::string>& lines);
    // Whether the line runs the restart word, at once or behind "later N" or "when ... then".
    static bool Restarts(const std::string& line);
    // Counts a restart the word begins, its number (1 for the first) handed back: the
    // part after it runs at the next GameReady.
    static int32_t NoteRestart();
    // "Console: part N of the lines runs", logged as part N begins where the lines have
    // several parts (a scenario's steps of a part count their frames from it).
    static std::string PartLine(int32_t part);
    // Runs each line through the command table, logging it and any refusal.
    static void RunLines(const std::vector<std::string>& lines, ICoroutineService& coroutines);
};
} // namespace Game
