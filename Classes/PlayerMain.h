#pragma once
// The player program's body: main() only forwards to it.
int PlayerMain(int argc, const char* const* argv);
// Everything the program does before it hands over to the application object
// (the command line, the log routing, the stand-in parts, the delegate class);
// end-to-end tests make the same program this way and then drive it.
void PlayerProgramSetUp(int argc, const char* const* argv);
#include <string>
// The player's command line checked before anything starts: empty when every
// argument is an option the player or the engine reads with the values it takes,
// else the one-line reason (an unknown option, a missing or bad value).
std::string CheckPlayerCommandLine(int argc, const char* const* argv);
// Whether display refresh REFRESH (from 0) of REFRESHES (0: until the game quits) draws:
// with -draw-last N (0: none) a run on the virtual clock (headless, or a window with -fixed-step)
// draws only its last N refreshes, and the N before NEXTSHOT, the refresh of the next screenshot
// step known (0: none), whose frame is the refresh before's. A window on the wall clock draws all.
bool RefreshDraws(int drawLast, unsigned long long refresh, unsigned long long refreshes, unsigned long long nextShot, bool virtualClock);
// The same for this run's -draw-last, counted for the run's summary.
bool PlayerRefreshDraws(unsigned long long refresh, unsigned long long refreshes, unsigned long long nextShot, bool virtualClock);
