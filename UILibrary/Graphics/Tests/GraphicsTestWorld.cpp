#include "UILibrary/Graphics/Tests/GraphicsTestWorld.h"

#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypeOf.h"

// The engine's texture calls, compiled into this test program from the player's bindings.
void RegisterTextureBindings();

namespace OrvanEngine::UI::test
{
namespace
{
int32_t TestScreenWidth() { return TestScreen::Get().width; }
int32_t TestScreenHeight() { return TestScreen::Get().height; }
float TestScreenDpi() { return TestScreen::Get().dpi; }
} // namespace

TestScreen& TestScreen::Get()
{
    static TestScreen screen;
    return screen;
}

void GraphicsWorld::SetUp()
{
    ScriptWorld::SetUp();
    static bool once = false;
    if (!once)
    {
        once = true;
        scripttest::EnsureUIFacingBindings();
        ::RegisterTextureBindings();
        scripttest::StandInForInternalCall("OrvanEngine.Screen::get_width", &TestScreenWidth);
        scripttest::StandInForInternalCall("OrvanEngine.Screen::get_height", &TestScreenHeight);
        scripttest::StandInForInternalCall("OrvanEngine.Screen::get_dpi", &TestScreenDpi);
    }
    TestScreen::Get() = TestScreen();
    scripttest::InstallTestFrameClock();
}

void GraphicsWorld::TearDown()
{
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        Object::DestroyImmediate(*it);
    made.clear();
    scripttest::RemoveTestFrameClock();
    ScriptWorld::TearDown();
}

Ref<GameObject> GraphicsWorld::Root(const char* name)
{
    Ref<GameObject> go = New<GameObject>(name);
    EXPECT_TRUE(go->AddComponent(TypeOf<RectTransform>()));
    made.push_back(go);
    return go;
}

Ref<GameObject> GraphicsWorld::Child(const char* name, const Ref<GameObject>& parent)
{
    Ref<GameObject> go = New<GameObject>(name);
    EXPECT_TRUE(go->AddComponent(TypeOf<RectTransform>()));
    go->get_transform()->SetParent(parent->get_transform(), false);
    return go;
}

std::vector<std::string> MessagesWith(const ScriptLogCapture& log, const std::string& part)
{
    std::vector<std::string> out;
    for (const std::string& m : log.Messages())
        if (m.find(part) != std::string::npos)
            out.push_back(m);
    return out;
}
} // namespace OrvanEngine::UI::test
