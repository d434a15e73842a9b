#include "UILibrary/Graphics/Tests/GraphicsTestWorld.h"

#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypeOf.h"
#include "ScriptApi/System.h"
#include "UILibrary/Core/UIScriptClasses.h"

// The engine's texture calls, compiled into this test program from the player's bindings.
void RegisterTextureBindings();

namespace OrvanEngine::UI::test
{
namespace
{
int32_t TestScreenWidth() { return TestScreen::Get().width; }
int32_t TestScreenHeight() { return TestScreen::Get().height; }
float TestScreenDpi() { return TestScreen::Get().dpi; }
// As the player on this platform: every position on display 0 at (0, 0), unless a test says otherwise.
int32_t TestRelativeMouseAt(int32_t, int32_t, int32_t* rx, int32_t* ry)
{
    *rx = 0;
    *ry = 0;
    return TestScreen::Get().pointerDisplay;
}
bool TestIsEditor() { return false; }
bool TestIsPlaying() { return true; }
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
        scripttest::StandInForInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &scripttest::TestWhiteTexture);
        scripttest::StandInForInternalCall("OrvanEngine.Screen::get_width", &TestScreenWidth);
        scripttest::StandInForInternalCall("OrvanEngine.Screen::get_height", &TestScreenHeight);
        scripttest::StandInForInternalCall("OrvanEngine.Screen::get_dpi", &TestScreenDpi);
        scripttest::StandInForInternalCall("OrvanEngine.Display::RelativeMouseAtImpl", &TestRelativeMouseAt);
        // As in the player.
        scripttest::StandInForInternalCall("OrvanEngine.Application::get_isEditor", &TestIsEditor);
        scripttest::StandInForInternalCall("OrvanEngine.Application::get_isPlaying", &TestIsPlaying);
    }
    // Outside the once block: a size or display changed by the previous test would otherwise carry
    // over.
    TestScreen::Get() = TestScreen();
    RegisterUIScriptClasses();
    RegisterGraphicsTestClasses();
    scripttest::InstallTestFrameClock();
}

void GraphicsWorld::TearDown()
{
    // Newest first, so later roots go before the ones they were added after.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        Object::DestroyImmediate(*it);
    made.clear();
    scripttest::RemoveTestFrameClock();
    ScriptWorld::TearDown();
}

Ref<Canvas> GraphicsWorld::OverlayCanvas(const char* name)
{
    const Ref<GameObject> go = Root(name);
    const Ref<Canvas> canvas = go->AddComponent<Canvas>();
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(canvas);
    canvas->set_renderMode(RenderMode::ScreenSpaceOverlay);
    return canvas;
}

void GraphicsWorld::Place(const Ref<GameObject>& go, float x, float y, float w, float h)
{
    // Anchored at the parent's centre, pivot at the lower left: the local rectangle is (0, 0, w, h).
    const Ref<RectTransform> rt = go->get_transform().As<RectTransform>();
    // With both anchors on one point, sizeDelta is the size itself, not a difference from the
    // parent's. Place(go, 0, 0, 250, 100) puts the lower left corner on the parent's centre and
    // reaches 250 to the right. Placing again also resets a pivot the test has set.
    rt->set_anchorMin(Vector2(0.5f, 0.5f));
    rt->set_anchorMax(Vector2(0.5f, 0.5f));
    rt->set_pivot(Vector2(0.0f, 0.0f));
    rt->set_sizeDelta(Vector2(w, h));
    rt->set_anchoredPosition(Vector2(x, y));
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
    // False keeps the local values instead of the world position. The child is not in `made`: it
    // is destroyed along with its parent.
    go->get_transform()->SetParent(parent->get_transform(), false);
    return go;
}

std::vector<std::string> MessagesWith(const ScriptLogCapture& log, const std::string& part)
{
    // Matches are case-sensitive and stay in log order with repeats kept, so tests can count
    // warnings. An empty `part` matches every message.
    std::vector<std::string> out;
    for (const std::string& m : log.Messages())
        if (m.find(part) != std::string::npos)
            out.push_back(m);
    return out;
}
} // namespace OrvanEngine::UI::test
