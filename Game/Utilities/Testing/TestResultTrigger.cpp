/*
 * Reports the enclosing test as passed or failed when the configured event arrives. Start, Update
 * and the engine message handlers pass their event numbers to Fire, which ignores all but
 * triggerEvent. Start has to run before Update, because the two timed events are measured from the
 * time and frame it stores.
 */
#include "Game/Utilities/Testing/TestResultTrigger.h"

#include <climits>
#include <limits>

#include "Game/Utilities/Testing/TestClock.h"
#include "Game/Utilities/Testing/TestReport.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

namespace Game
{
void TestResultTrigger::Fire(int32_t event)
{
    if (event != triggerEvent)
        return;
    if (reportsFailure)
        TestReport::MarkFailed(get_gameObject());
    else
        TestReport::MarkPassed(get_gameObject());
    // The timed triggers report once.
    delayFrames = 0;
    delaySeconds = 0.0f;
    startFrame = INT32_MIN;
    // Infinity plus a finite delay stays infinite, so the time comparison in Update fails from
    // here on.
    startTime = std::numeric_limits<float>::infinity();
}

void TestResultTrigger::Start()
{
    startTime = TestClock::time();
    startFrame = TestClock::frameCount();
    Fire(TriggerEvent::OnStart);
}

void TestResultTrigger::Update()
{
    Fire(TriggerEvent::OnUpdate);
    // A start at 4.0 with a delay of 2.5 is due from 6.5 on.
    const float due = startTime + delaySeconds;
    if (due <= TestClock::time())
        Fire(TriggerEvent::AfterDelay);
    // In 64 bits: a disarmed start frame must not wrap into a due one.
    if (delayFrames >= 1 && static_cast<int64_t>(startFrame) + delayFrames <= TestClock::frameCount())
        Fire(TriggerEvent::AfterFrames);
}

void RegisterTestResultTriggerClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using namespace OrvanEngine;
    auto b = img.Class<TestResultTrigger>("Game", "TestResultTrigger").Base<MonoBehaviour>();
    b.Field("delayFrames", &TestResultTrigger::delayFrames)
        .Field("delaySeconds", &TestResultTrigger::delaySeconds)
        .Field("triggerEvent", &TestResultTrigger::triggerEvent)
        .Field("reportsFailure", &TestResultTrigger::reportsFailure)
        .Field("startFrame", &TestResultTrigger::startFrame)
        .Field("startTime", &TestResultTrigger::startTime)
        .Method("Start", &TestResultTrigger::Start)
        .Method("Update", &TestResultTrigger::Update);
// Expands once per entry of the list that also generates the handlers, so a new message is
// declared and registered together.
#define GAME_TRIGGER_MESSAGE_REGISTRATION(n, name) b.Method(#name, &TestResultTrigger::name);
    GAME_TEST_ENGINE_MESSAGES(GAME_TRIGGER_MESSAGE_REGISTRATION)
#undef GAME_TRIGGER_MESSAGE_REGISTRATION
}
} // namespace Game
