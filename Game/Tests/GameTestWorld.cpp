#include "Game/Tests/GameTestWorld.h"

#include "Game/Bootstrap/GameScriptClasses.h"
#include "Game/Tests/TestTypes.h"

#include "ScriptApi/Tests/TestFrameDriver.h"

namespace Game::test
{
void EnsureGameTestWorld()
{
    OrvanEngine::scripttest::EnsureScriptWorld();
    static bool done = false;
    if (done)
        return;
    done = true;
    OrvanEngine::scripttest::EnsureGameFacingBindings();
}

void GameWorld::SetUp()
{
    ScriptWorld::SetUp();
    EnsureGameTestWorld();
    RegisterGameTestClasses();
    RegisterGameScriptClasses();
    Listener::Heard().clear();
    OrvanEngine::scripttest::InstallTestFrameClock();
}

void GameWorld::TearDown()
{
    ScriptWorld::TearDown();
    OrvanEngine::scripttest::RemoveTestFrameClock();
}

void GameWorld::Frame() { OrvanEngine::scripttest::RunTestFrame(); }

std::vector<std::string> MessagesWith(const ScriptLogCapture& log, const std::string& part)
{
    std::vector<std::string> out;
    for (const std::string& m : log.Messages())
        if (m.find(part) != std::string::npos)
            out.push_back(m);
    return out;
}
} // namespace Game::test
