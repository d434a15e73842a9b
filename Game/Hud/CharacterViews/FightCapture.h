#pragma once
// The console word `capture EVENT SECONDS FILE [PROTOTYPE]`: the screen saved as a PNG
// that many seconds of game time after the active hero's next event of that number (13:
// the hero defeats someone, 16: the hero hits someone, 17: the hero starts an attack),
// optionally only one whose other party is of that prototype. So a frame is taken at a
// known time into the clip or sequence the event starts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Game::Hud
{
struct FightCaptureRequest
{
    int32_t event = 0;
    float seconds = 0;
    std::string file;
    std::string prototype;
};

struct FightCapture
{
    static constexpr const char* kLogPrefix = "Capture: ";
    static constexpr float kLongestWait = 60.0f;
    // Why a batch-mode player takes no capture: it draws nothing, so the screen holds no frame.
    static constexpr const char* kBatchModeRefusal = "nothing is drawn in batch mode, so no frame is captured";
    // The request the words make, or why they make none.
    static std::optional<FightCaptureRequest> Parse(const std::vector<std::string>& words, std::string& reason);
    // The console word; in batch mode the console refuses it (the invalid-operation error).
    static void RegisterConsoleWord();
};
} // namespace Game::Hud
