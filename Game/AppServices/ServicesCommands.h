#pragma once
// The console's word for the app services: "services state" prints one line
// of where they stand.
#include <string>

namespace Game::App
{
struct ServicesCommands
{
    static constexpr const char* kWord = "services";
    static void RegisterAll();
    // "Services: synced S active A env E offset N config V notice P start T log L"
    static std::string StateLine();
    // "services notice": the pending notice opened as the main screen opens it.
    static bool OpenNotice();
};
} // namespace Game::App
