#pragma once
// The component that owns one check, aims it at its own game object and runs it
// on the events of its mask: once at start, after a delay and then at an
// interval, after a number of frames and then every so many frames, and on the
// engine messages of EngineMessages.h. It works in debug builds only: elsewhere
// it removes itself when it wakes and runs nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Generic/MemberChecks.h"
#include "Game/Utilities/Testing/EngineMessages.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
// The bits of a check component's event mask; engine message n is bit n + 2.
struct CheckEvents
{
    static constexpr int32_t AfterDelay = 1;
    static constexpr int32_t OnStart = 2;
    static constexpr int32_t AfterFrames = 4;
};
constexpr int32_t EngineMessageBit(int32_t n) { return 1 << (n + 2); }

class CheckComponent : public OrvanEngine::MonoBehaviour
{
public:
    float delaySeconds = 1.0f;
    bool repeatTimed = true;
    float repeatIntervalSeconds = 1.0f;
    int32_t delayFrames = 1;
    bool repeatFramed = true;
    int32_t repeatIntervalFrames = 1;
    bool failed = false;
    int32_t events = CheckEvents::OnStart;
    OrvanEngine::Ref<MemberCheck> check;
    int32_t runCount = 0;
    int32_t nextFrame = 0;
    std::string creationFile;
    int32_t creationLine = -1;

    OrvanEngine::Ref<MemberCheck> GetCheck() const { return check; }
    void SetCheck(const OrvanEngine::Ref<MemberCheck>& value);
    OrvanEngine::Ref<OrvanEngine::Object> GetContext() { return OrvanEngine::RefTo<OrvanEngine::Object>(this); }
    std::string GetCreationSiteText() const;
    bool HasEvents(int32_t mask) const { return (events & mask) == mask; }
    void RunIfEvents(int32_t mask);
    void SetDelayFrames(int32_t v) { delayFrames = v; }
    void SetRepeatIntervalFrames(int32_t v) { repeatIntervalFrames = v; }
    void SetRepeatFramed(bool v) { repeatFramed = v; }
    void SetDelaySeconds(float v) { delaySeconds = v; }
    void SetRepeatIntervalSeconds(float v) { repeatIntervalSeconds = v; }
    void SetRepeatTimed(bool v) { repeatTimed = v; }
    bool IsFrameDue();
    // Gives a component whose check object another component holds a copy of its own.
    void FixSharedCheck();

    void Awake();
    void OnValidate();
    void Start();
    void Update();
    OrvanEngine::Enumerator DelayedRun();
#define GAME_CHECK_MESSAGE_HANDLER(n, name) \
    void name()                             \
    {                                       \
        RunIfEvents(EngineMessageBit(n));   \
        if (n == kOnDestroyMessage)         \
            ReleaseBoundPath();             \
    }
    GAME_TEST_ENGINE_MESSAGES(GAME_CHECK_MESSAGE_HANDLER)
#undef GAME_CHECK_MESSAGE_HANDLER

    // A check of this component's own fields binds a path that holds the component, and the
    // component holds the check: once destroyed, the component lets go of the bound path so
    // the two do not keep each other alive.
    static constexpr int32_t kOnDestroyMessage = 5;
    void ReleaseBoundPath();

    static constexpr const char* kSharedWarning = "More than one check component shares this check; the first keeps it";
    static constexpr const char* kDirectorySeparator = "/";
};

// A failed check, logged with the component as its context.
class CheckFailedError : public OrvanEngine::ScriptException
{
public:
    using ScriptException::ScriptException;
};
class CheckFailedException : public OrvanEngine::ExceptionObject
{
public:
    OrvanEngine::Ref<CheckComponent> component;
    static constexpr const char* kStackTracePrefix = "Check created at ";
    static OrvanEngine::Ref<CheckFailedException> Create(const OrvanEngine::Ref<CheckComponent>& component, const MemberCheck& check);
};

struct CheckRunner
{
    static void RunChecks(const std::vector<OrvanEngine::Ref<CheckComponent>>& components);
    static void Run(const OrvanEngine::Ref<CheckComponent>& component) { RunChecks({component}); }
    static void RunOn(const OrvanEngine::Ref<OrvanEngine::GameObject>& gameObject);
    static void RunAll();
};

void RegisterCheckComponentClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
