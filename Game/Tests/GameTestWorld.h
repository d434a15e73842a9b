#pragma once
// The headless world game tests run in: the script API's world, the transform,
// random and debug bindings, and a frame
// driver (start pass, fixed step, Update, delayed-call passes, end of frame).
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Base/GameLog.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace Game::test
{
using OrvanEngine::scripttest::ScriptLogCapture;
using OrvanEngine::scripttest::ScriptLogRecord;

void EnsureGameTestWorld();

struct GameWorld : OrvanEngine::scripttest::ScriptWorld
{
    void SetUp() override;
    void TearDown() override;
    // One player-loop frame through the behaviour managers and delayed calls.
    static void Frame();
};

// The device the test world stands in for: its first preferred language (what the
// game's native code gives) and the engine's reading of its language. Each
// GameWorld test starts with none and English.
struct TestDevice
{
    static std::string& PreferredLanguage();
    static OrvanEngine::SystemLanguage& Language();
    // Whether the engine reports play mode (the player always does); true at each start.
    static bool& Playing();
    // The status of the last quit the game asked for with one; -1 at each start.
    static int32_t& QuitStatus();
    // The engine's unscaled frame time; 0 at each start (the test clock moves no time manager).
    static float& UnscaledDeltaTime();
    // The screen's pixel size; 1024 x 768 at each start.
    static int32_t& ScreenWidth();
    static int32_t& ScreenHeight();
};

// The messages of the captured records that contain `part`.
std::vector<std::string> MessagesWith(const ScriptLogCapture& log, const std::string& part);
} // namespace Game::test
