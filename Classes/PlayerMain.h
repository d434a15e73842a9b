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
