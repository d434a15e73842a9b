#pragma once
// Declares the enclosing test's outcome when one chosen event happens: writes
// its pass line, or its fail line, through TestReport.
#include <cstdint>

#include "Game/Utilities/Testing/EngineMessages.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
// AfterDelay 0, AfterFrames 1, OnStart 2, OnUpdate 3; engine message n is n + 3.
struct TriggerEvent
{
    static constexpr int32_t AfterDelay = 0;
    static constexpr int32_t AfterFrames = 1;
    static constexpr int32_t OnStart = 2;
    static constexpr int32_t OnUpdate = 3;
    static constexpr int32_t EngineMessage(int32_t n) { return n + 3; }
};

class TestResultTrigger : public OrvanEngine::MonoBehaviour
{
public:
    int32_t delayFrames = 0;
    float delaySeconds = 0.0f;
    int32_t triggerEvent = TriggerEvent::OnStart;
    bool reportsFailure = false;
    int32_t startFrame = 0;
    float startTime = 0.0f;

    void Fire(int32_t event);
    void Start();
    void Update();
#define GAME_TRIGGER_MESSAGE_HANDLER(n, name) \
    void name() { Fire(TriggerEvent::EngineMessage(n)); }
    GAME_TEST_ENGINE_MESSAGES(GAME_TRIGGER_MESSAGE_HANDLER)
#undef GAME_TRIGGER_MESSAGE_HANDLER
};

void RegisterTestResultTriggerClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
