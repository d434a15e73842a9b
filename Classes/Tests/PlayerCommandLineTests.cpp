/*
 * Checks the player's command line and its choice of which refreshes to draw.
 * CheckPlayerCommandLine returns an empty string for a line it accepts and otherwise the exact
 * reason for refusal, so the texts here are part of its contract. It also reads the local services
 * address from the environment, which therefore has to hold a valid address or none while the
 * other cases run. RefreshDraws is checked separately, from plain numbers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/PlayerMain.h"

namespace
{
    std::string Check(std::vector<const char*> args)
    {
        // The program name takes index 0, as in main. The array holds exactly argc entries with no
        // null pointer after them, so the checker has to stop at the count.
        args.insert(args.begin(), "orvan-player");
        return CheckPlayerCommandLine(static_cast<int>(args.size()), args.data());
    }
}

TEST(PlayerCommandLine, TakesTheOptionsThePlayerAndTheEngineRead)
{
    // Bounds are inclusive: 0 and 1000000000 frames, 8192 pixels and port 65535 pass. An option
    // may be repeated, and a value may start with a dash, as in "-console" "-5".
    const std::vector<std::vector<const char*>> accepted = {
        {},
        {"-bundle", "b", "-frames", "0", "-frames", "1000000000", "-window", "-fixed-step", "-screenshot", "f.png"},
        {"-frames", "4200", "-draw-last", "1", "-draw-last", "1000000000", "-paced"},
        {"-first-scene", "Assets/Scenes/Boot.scene", "-bundle", "b"},
        {"-scene-list", "scenes.txt", "-frames", "4", "-scenario", "s.json", "-batchmode"},
        {"-screen-width", "640", "-screen-height", "1136", "-Screen-Width", "1", "-screen-height", "8192"},
        {"-console", "enter 1", "-console", "-5", "-scenario", "s.json", "-launch", "l.json", "-verbose"},
        {"-local-services", "127.0.0.1:4100", "-local-services", "[::1]:65535"},
        // Engine switches ignore case and take the values up to the next option.
        {"-BatchMode", "-stackTraceLogType", "None", "-vrmode", "None", "stereo", "-no-extensions", "-debugallocator"},
    };
    // The empty command line has no args[0] to print, hence the placeholder.
    for (const std::vector<const char*>& args : accepted)
        EXPECT_EQ(Check(args), "") << (args.empty() ? "(none)" : args[0]);
}

TEST(PlayerCommandLine, RefusesAnUnknownOptionAMissingValueAndABadFrameCount)
{
    // Builds the refusal for a local services address. The source is whatever supplied the value,
    // here the option's name.
    const auto notLoopback = [](const std::string& source, const std::string& value) {
        return source + " takes a loopback address and a port (127.0.0.1:PORT, localhost:PORT or [::1]:PORT), not \"" + value + "\"";
    };
    struct Case
    {
        std::vector<const char*> args;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {{"-bogus"}, "unknown option \"-bogus\""},
        {{"--frames", "3"}, "unknown option \"--frames\""},
        {{"stray"}, "unexpected argument \"stray\""},
        {{"-bundle"}, "-bundle needs a value"},
        {{"-first-scene"}, "-first-scene needs a value"},
        {{"-first-scene", ""}, "-first-scene needs a value"},
        {{"-console", ""}, "-console needs a value"},
        {{"-frames", "abc"}, "-frames takes a whole number from 0 to 1000000000, not \"abc\""},
        {{"-frames", "-1"}, "-frames takes a whole number from 0 to 1000000000, not \"-1\""},
        {{"-frames", "12x"}, "-frames takes a whole number from 0 to 1000000000, not \"12x\""},
        {{"-frames", "1000000001"}, "-frames takes a whole number from 0 to 1000000000, not \"1000000001\""},
        {{"-frames", "99999999999999999999"}, "-frames takes a whole number from 0 to 1000000000, not \"99999999999999999999\""},
        {{"-frames", ""}, "-frames takes a whole number from 0 to 1000000000, not \"\""},
        {{"-frames"}, "-frames needs a value"},
        {{"-draw-last", "0"}, "-draw-last takes a whole number from 1 to 1000000000, not \"0\""},
        {{"-draw-last", "ten"}, "-draw-last takes a whole number from 1 to 1000000000, not \"ten\""},
        {{"-draw-last", "1000000001"}, "-draw-last takes a whole number from 1 to 1000000000, not \"1000000001\""},
        {{"-draw-last"}, "-draw-last needs a value"},
        // A screen side is a whole, positive number of pixels the surface can have.
        {{"-screen-width", "0"}, "-screen-width takes a number of pixels from 1 to 8192, not \"0\""},
        {{"-screen-width", "-640"}, "-screen-width takes a number of pixels from 1 to 8192, not \"-640\""},
        {{"-screen-height", "8193"}, "-screen-height takes a number of pixels from 1 to 8192, not \"8193\""},
        {{"-screen-height", "nan"}, "-screen-height takes a number of pixels from 1 to 8192, not \"nan\""},
        {{"-screen-height", "inf"}, "-screen-height takes a number of pixels from 1 to 8192, not \"inf\""},
        {{"-screen-width", "640.5"}, "-screen-width takes a number of pixels from 1 to 8192, not \"640.5\""},
        {{"-screen-width", "1e3"}, "-screen-width takes a number of pixels from 1 to 8192, not \"1e3\""},
        {{"-screen-width", "18446744073709551617"}, "-screen-width takes a number of pixels from 1 to 8192, not \"18446744073709551617\""},
        {{"-screen-height", ""}, "-screen-height takes a number of pixels from 1 to 8192, not \"\""},
        {{"-screen-width"}, "-screen-width needs a value"},
        // A scene series names its scenes and frame files itself, draws every refresh, headless.
        {{"-scene-list", "l.txt", "-first-scene", "Assets/Scenes/A.scene"}, "-scene-list cannot be used with -first-scene"},
        {{"-screenshot", "f.png", "-scene-list", "l.txt"}, "-scene-list cannot be used with -screenshot"},
        {{"-scene-list", "l.txt", "-draw-last", "1"}, "-scene-list cannot be used with -draw-last"},
        {{"-window", "-scene-list", "l.txt"}, "-scene-list cannot be used with -window"},
        {{"-scene-list", "l.txt", "-frames", "0"}, "-scene-list needs -frames of 1 or more (each scene's refreshes)"},
        {{"-scene-list"}, "-scene-list needs a value"},
        // The online services go only to a stand-in server on this machine.
        {{"-local-services", "203.0.113.7:80"}, notLoopback("-local-services", "203.0.113.7:80")},
        {{"-local-services", "127.0.0.1"}, notLoopback("-local-services", "127.0.0.1")},
        {{"-local-services", "localhost:0"}, notLoopback("-local-services", "localhost:0")},
        {{"-local-services", "127.0.0.1:80@example.org"}, notLoopback("-local-services", "127.0.0.1:80@example.org")},
        {{"-local-services"}, "-local-services needs a value"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check(c.args), c.reason) << c.args[0];
}

// The environment's address is checked as the option's is; a case's own environment is put back.
TEST(PlayerCommandLine, RefusesANonLoopbackLocalServicesAddressFromTheEnvironment)
{
    const char* before = std::getenv("ORVAN_LOCAL_SERVICES");
    // Copied before the first setenv, which may invalidate the pointer from getenv. After that the
    // pointer serves only to tell whether the variable was set.
    const std::string kept = before ? before : "";
    setenv("ORVAN_LOCAL_SERVICES", "192.0.2.1:8080", 1);
    // The command line is empty, so the refusal comes from the environment alone, and the message
    // names the variable in place of an option.
    EXPECT_EQ(Check({}), "ORVAN_LOCAL_SERVICES takes a loopback address and a port (127.0.0.1:PORT, localhost:PORT or [::1]:PORT), not \"192.0.2.1:8080\"");
    setenv("ORVAN_LOCAL_SERVICES", "localhost:8080", 1);
    EXPECT_EQ(Check({}), "");
    // Unset and empty are different states, so a variable that did not exist is removed rather
    // than set to an empty text. The EXPECT checks above do not return on failure, so this is
    // reached even then.
    if (before)
        setenv("ORVAN_LOCAL_SERVICES", kept.c_str(), 1);
    else
        unsetenv("ORVAN_LOCAL_SERVICES");
}

TEST(PlayerCommandLine, DrawLastDrawsOnlyTheLastRefreshesOfAHeadlessRunOfKnownLengthAndThoseBeforeAScreenshot)
{
    struct Case
    {
        int drawLast;
        // Refreshes count from 0, so a run of 4200 ends with refresh 4199. Zero for refreshes
        // means the length is unknown, and zero for nextShot that no screenshot is due.
        unsigned long long refresh, refreshes, nextShot;
        bool virtualClock, draws;
    };
    // On the virtual clock with a known length, a refresh draws if it is among the last drawLast
    // before the end or before a coming screenshot. With 10 of 4200 the first is 4190, as 4190 +
    // 10 reaches 4200 and 4189 + 10 does not. With 4 before a shot at 1000 it is 996. In the run
    // of 6, the unsigned difference 6 - 10 would wrap to a huge number and leave nothing drawn, so
    // that case guards the short run.
    const std::vector<Case> cases = {
        {0, 0, 4200, 0, true, true},            // no -draw-last: every refresh draws
        {10, 0, 4200, 0, true, false},
        {10, 4189, 4200, 0, true, false},
        {10, 4190, 4200, 0, true, true},        // the first of the last 10
        {10, 4199, 4200, 0, true, true},
        {10, 0, 6, 0, true, true},              // a run shorter than the window draws throughout
        {10, 5, 0, 0, true, true},              // until the game quits: the end is not known
        {10, 0, 4200, 0, false, true},          // a window on the wall clock shows every frame
        // A screenshot at refresh 1000 writes refresh 999's frame: 990 to 999 draw.
        {10, 989, 4200, 1000, true, false},
        {10, 990, 4200, 1000, true, true},
        {10, 999, 4200, 1000, true, true},
        {10, 1000, 4200, 1000, true, false},    // the shot's own refresh is past it
        {4, 996, 4200, 1000, true, true},
        {4, 995, 4200, 1000, true, false},
        {10, 995, 0, 1000, true, true},         // an unknown end still draws every refresh
        {10, 5, 4200, 3, true, false},          // a shot behind the refresh draws nothing more
    };
    // The numbers of the case go into the failure text, since the rows have no names to tell them
    // apart.
    for (const Case& c : cases)
        EXPECT_EQ(RefreshDraws(c.drawLast, c.refresh, c.refreshes, c.nextShot, c.virtualClock), c.draws)
            << c.drawLast << " " << c.refresh << " of " << c.refreshes << ", shot at " << c.nextShot << (c.virtualClock ? " on the virtual clock" : " on the wall clock");
}
