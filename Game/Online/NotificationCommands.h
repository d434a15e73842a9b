#pragma once
// The console's word for local notifications: "notifications on", "off" and
// "state" ("Notifications: enabled E push P parked N badge B"), and in a
// debug build "panel [ADDRESS]", the test panel.
#include <string>

namespace Game::Online
{
struct NotificationCommands
{
    static void RegisterAll();
    static std::string StateLine();
};
} // namespace Game::Online
