#pragma once
// The console's word for the app services: "services state" prints one line
// of where they stand, "services native" what the phone code holds.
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
    // "services native": "Services: native badge B divisor D tier T review R", from the phone code.
    static std::string NativeLine();
    // The sync loop's tries and the waits it took after each failed one, oldest first.
    static std::string SyncLine();
    // "services analytics": "Services: analytics trackers NAMES attribution started|idle calls N social calls M".
    static std::string AnalyticsLine();
    static constexpr const char* kGcDivisorCall = "Game.NativeRuntime::NativeGetGcFreeSpaceDivisor";
};
} // namespace Game::App
