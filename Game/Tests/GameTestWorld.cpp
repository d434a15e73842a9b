#include "Game/Tests/GameTestWorld.h"

#include "Game/Bootstrap/GameScriptClasses.h"
#include "Game/Tests/TestTypes.h"

#include "Runtime/Objects/Behaviour/BehaviourManager.h"
#include "Runtime/Objects/DelayedCall/DelayedCalls.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"

namespace Game::test
{
namespace
{
DelayedCallClock g_Clock;
DelayedCallClock Clock() { return g_Clock; }
} // namespace

void EnsureGameTestWorld()
{
    OrvanEngine::scripttest::EnsureScriptWorld();
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTransformBindings();
    RegisterRandomBindings();
    RegisterDebugBindings();
}

void GameWorld::SetUp()
{
    ScriptWorld::SetUp();
    EnsureGameTestWorld();
    RegisterGameTestClasses();
    RegisterGameScriptClasses();
    Listener::Heard().clear();
    g_Clock = DelayedCallClock();
    SetDelayedCallClockSource(&Clock);
}

void GameWorld::TearDown()
{
    ScriptWorld::TearDown();
    SetDelayedCallClockSource(nullptr);
}

void GameWorld::Frame()
{
    ++g_Clock.frameCount;
    g_Clock.frameTime += 0.02;
    g_Clock.currentTime = g_Clock.frameTime;
    GetDelayedCallManager().Update(4);
    g_Clock.fixedTime += 0.02;
    GetFixedBehaviourManager().Update();
    GetDelayedCallManager().Update(1);
    GetBehaviourManager().Update();
    GetDelayedCallManager().Update(2);
    GetLateBehaviourManager().Update();
    GetDelayedCallManager().Update(2);
    GetDelayedCallManager().Update(32);
}

std::vector<std::string> MessagesWith(const LogCapture& log, const std::string& part)
{
    std::vector<std::string> out;
    for (const std::string& m : log.Messages())
        if (m.find(part) != std::string::npos)
            out.push_back(m);
    return out;
}
} // namespace Game::test
