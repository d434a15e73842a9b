#pragma once
// The local stand-in server the player was started with for the game's online services
// (-local-services or ORVAN_LOCAL_SERVICES, checked by the player: "127.0.0.1:PORT",
// "localhost:PORT" or "[::1]:PORT"). Apart from Application.h, which most of the game includes.
#include <string>

namespace OrvanEngine::LocalServices
{
// The address, or "" when the player was given none (the bundle's addresses hold).
std::string Address();
} // namespace OrvanEngine::LocalServices
