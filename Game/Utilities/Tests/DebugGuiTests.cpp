// The canvas immediate-mode GUI of the debug tools: button clicks under a
// pointer, scroll views turned by the wheel, pooled elements shown and hidden
// pass by pass, and the host that opens each frame's pass for the web action
// panel and the log overlay's OnGUI, in a debug build only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <tuple>

#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Debug/CanvasGui.h"
#include "Game/Utilities/Debug/DebugTools.h"
#include "Game/Utilities/Web/WebActionClient.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Rect;
using OrvanEngine::Ref;
using OrvanEngine::Vector2;

struct DebugGuiWorld : GameWorld
{
    void TearDown() override
    {
        gui.reset();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            OrvanEngine::Object::DestroyImmediate(*it);
        DebugGuiHost::inputSource = nullptr;
        DebugGuiHost::isDebugBuild = &OrvanEngine::Debug::get_isDebugBuild;
        GameWorld::TearDown();
    }
    Ref<OrvanEngine::GameObject> Object(const char* name)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        objects.push_back(Ref<OrvanEngine::Object>(go.Get()));
        return go;
    }
    CanvasGui& Gui()
    {
        if (!gui)
            gui = std::make_unique<CanvasGui>(Object("Parent")->get_transform(), 1136, 640);
        return *gui;
    }
    std::vector<Ref<OrvanEngine::Object>> objects;
    std::unique_ptr<CanvasGui> gui;
};

GuiInput GuiRelease(Vector2 press, Vector2 at)
{
    GuiInput in;
    in.pressPoint = press;
    in.pointer = at;
    in.released = true;
    return in;
}

TEST_F(DebugGuiWorld, AButtonIsClickedByAPressAndAReleaseBothInsideIt)
{
    const Rect button(20, 20, 140, 25);
    struct Case
    {
        const char* what;
        GuiInput input;
        bool clicked;
    };
    GuiInput held = GuiRelease({30, 30}, {30, 30});
    held.released = false;
    const Case cases[] = {
        {"press and release inside", GuiRelease({30, 30}, {150, 40}), true},
        {"pressed outside", GuiRelease({10, 30}, {30, 30}), false},
        {"released outside", GuiRelease({30, 30}, {30, 45}), false},
        {"on the right edge, which is outside", GuiRelease({30, 30}, {160, 30}), false},
        {"on the top-left corner, which is inside", GuiRelease({20, 20}, {20, 20}), true},
        {"still held", held, false},
    };
    for (const Case& c : cases)
    {
        Gui().BeginPass(c.input, 1136, 640);
        EXPECT_EQ(Gui().Button(button, "Ping"), c.clicked) << c.what;
        Gui().EndPass();
    }

    // In a view scrolled by 30 a button moves up by 30, and a part scrolled out of
    // the view takes no click.
    const Rect view(0, 100, 300, 50), content(0, 0, 300, 200);
    for (const auto& [at, inner, clicked] : {std::tuple{Vector2(30, 112), Rect(20, 40, 140, 25), true},
                                             std::tuple{Vector2(30, 80), Rect(20, 0, 140, 25), false},
                                             std::tuple{Vector2(30, 101), Rect(20, 0, 140, 40), true}})
    {
        Gui().BeginPass(GuiRelease(at, at), 1136, 640);
        EXPECT_EQ(Gui().BeginScrollView(view, Vector2(0, 30), content), Vector2(0, 30));
        EXPECT_EQ(Gui().Button(inner, "In view"), clicked) << at.y;
        Gui().EndScrollView();
        Gui().EndPass();
    }
}

TEST_F(DebugGuiWorld, TheWheelScrollsTheViewUnderThePointerWithinItsContent)
{
    // 160 high content in a 100 high view: 60 to scroll, 20 a notch.
    const Rect view(10, 100, 200, 100), content(0, 0, 75000, 160);
    struct Case
    {
        Vector2 pointer;
        float wheel;
        Vector2 from, to;
    };
    const Case cases[] = {
        {{50, 150}, -1.0f, {0, 0}, {0, 20}},     // towards the user: down the content
        {{50, 150}, -5.0f, {0, 0}, {0, 60}},     // no further than its end
        {{50, 150}, 1.0f, {0, 60}, {0, 40}},
        {{50, 150}, 1.0f, {0, 10}, {0, 0}},      // nor above its start
        {{50, 250}, -1.0f, {0, 0}, {0, 0}},      // the pointer is below the view
        {{50, 150}, 0.0f, {74900, 0}, {74800, 0}},   // sideways up to 75000 - 200
    };
    for (const Case& c : cases)
    {
        GuiInput in;
        in.pointer = c.pointer;
        in.wheel = c.wheel;
        Gui().BeginPass(in, 1136, 640);
        EXPECT_EQ(Gui().BeginScrollView(view, c.from, content), c.to) << c.wheel << " from " << c.from.y;
        Gui().EndScrollView();
        Gui().EndPass();
    }
    // Content smaller than its view does not scroll at all.
    Gui().BeginPass(GuiInput{}, 1136, 640);
    EXPECT_EQ(Gui().BeginScrollView(view, Vector2(5, 50), Rect(0, 0, 100, 40)), Vector2(0, 0));
    Gui().EndScrollView();
    Gui().EndPass();
}

TEST_F(DebugGuiWorld, APassShowsWhatItDrewAndHidesTheRest)
{
    // The test world makes no canvases: the elements are there without their renderers.
    Ref<OrvanEngine::GameObject> canvas = Gui().CanvasObject();
    ASSERT_TRUE(canvas != nullptr);
    EXPECT_EQ(canvas->get_transform()->get_parent()->get_gameObject()->get_name()->ToUTF8(), "Parent");

    GuiStyle style;
    Gui().BeginPass(GuiInput{}, 1136, 640);
    Gui().Label(Rect(0, 0, 100, 20), "one", style);
    Gui().Button(Rect(0, 30, 100, 20), "two");
    Gui().EndPass();
    EXPECT_EQ(Gui().ShownElements(), 3) << "a label, and a button's face and text";
    ASSERT_EQ(canvas->get_transform()->get_childCount(), 3);
    EXPECT_EQ(canvas->get_transform()->GetChild(1)->get_gameObject()->get_name()->ToUTF8(), "Button");

    Gui().BeginPass(GuiInput{}, 1136, 640);
    Gui().Label(Rect(0, 0, 100, 20), "one", style);
    Gui().EndPass();
    EXPECT_EQ(Gui().ShownElements(), 1);
    EXPECT_EQ(canvas->get_transform()->get_childCount(), 3) << "kept for later passes";

    Gui().BeginPass(GuiInput{}, 1136, 640);
    Gui().EndPass();
    EXPECT_EQ(Gui().ShownElements(), 0);

    // An element destroyed behind the GUI's back is made again.
    OrvanEngine::Object::DestroyImmediate(canvas->get_transform()->GetChild(0)->get_gameObject());
    Gui().BeginPass(GuiInput{}, 1136, 640);
    Gui().Label(Rect(0, 0, 100, 20), "one", style);
    Gui().Button(Rect(0, 30, 100, 20), "two");
    Gui().EndPass();
    EXPECT_EQ(Gui().ShownElements(), 3);
}

GuiInput GuiClickOnPing(DebugGuiHost&) { return GuiRelease({30, 230}, {30, 230}); }
GuiInput GuiNoInput(DebugGuiHost&) { return GuiInput(); }
bool GuiNotADebugBuild() { return false; }

TEST_F(DebugGuiWorld, TheHostDrawsItsOverlaysAndThePanelInADebugBuildOnly)
{
    std::vector<std::string> urls;
    WebActionTransport::Current() = [&urls](const std::string& url, const WebForm*) {
        urls.push_back(url);
        struct Pending : IWebActionRequest
        {
            void Send() override {}
            bool IsDone() const override { return false; }
            bool IsError() const override { return false; }
            std::string ErrorText() const override { return ""; }
            std::string Text() const override { return ""; }
        };
        return std::make_shared<Pending>();
    };
    WebActionClient::instance() = nullptr;
    struct EndpointScope
    {
        EndpointScope() { ::setenv(WebActionSettings::kEndpointVariable, "http://127.0.0.1:9/act", 1); }
        ~EndpointScope()
        {
            ::unsetenv(WebActionSettings::kEndpointVariable);
            WebActionTransport::Current() = nullptr;
            if (WebActionClient::instance() != nullptr)
                OrvanEngine::Object::DestroyImmediate(WebActionClient::instance()->get_gameObject());
            WebActionClient::instance() = nullptr;
        }
    } endpoint;

    CoreTestDevice::Reset();
    Ref<OrvanEngine::GameObject> tools = Object("DebugTools");
    Ref<DebugGuiHost> host = tools->AddComponent<DebugGuiHost>();
    Ref<DebugLogOverlay> overlay = tools->AddComponent<DebugLogOverlay>();
    host->Start();
    EXPECT_TRUE(host->webActionPanel);
    OrvanEngine::Application::CallLogCallback(OrvanEngine::String::New("careful"), OrvanEngine::String::New(""), OrvanEngine::LogType::Warning,
                                              true);
    DebugGuiHost::inputSource = &GuiClickOnPing;
    host->LateUpdate();
    ASSERT_NE(host->Gui(), nullptr);
    ASSERT_FALSE(overlay->warnings.empty());
    // The pass stays open for the frame's OnGUI calls, made here in the repaint's order.
    EXPECT_TRUE(IImmediateGui::Current() == host->Gui());
    const int32_t lines = static_cast<int32_t>(overlay->errors.size() + overlay->warnings.size());
    overlay->OnGUI();
    host->OnGUI();
    EXPECT_EQ(host->Gui()->ShownElements(), lines + 6 * 2) << "the overlay's lines and the panel's six buttons";
    ASSERT_EQ(urls, std::vector<std::string>{"http://127.0.0.1:9/act"}) << "the click on Ping sent one action to the endpoint";
    // The next frame's pass takes the same elements again, in the same order.
    DebugGuiHost::inputSource = &GuiNoInput;
    host->LateUpdate();
    overlay->OnGUI();
    host->OnGUI();
    EXPECT_EQ(host->Gui()->ShownElements(), lines + 6 * 2);
    EXPECT_EQ(urls.size(), 1u);

    OrvanEngine::Object::DestroyImmediate(host);
    EXPECT_TRUE(IImmediateGui::Current() == nullptr) << "the host's GUI goes with it";

    // Outside a debug build there is no GUI, and the overlay stops collecting.
    DebugGuiHost::isDebugBuild = &GuiNotADebugBuild;
    Ref<OrvanEngine::GameObject> release = Object("ReleaseTools");
    Ref<DebugGuiHost> quiet = release->AddComponent<DebugGuiHost>();
    Ref<DebugLogOverlay> idle = release->AddComponent<DebugLogOverlay>();
    quiet->Start();
    quiet->LateUpdate();
    EXPECT_EQ(quiet->Gui(), nullptr);
    EXPECT_FALSE(quiet->get_enabled());
    EXPECT_FALSE(idle->get_enabled());
    EXPECT_EQ(urls.size(), 1u);
    CoreTestDevice::Reset();
}
} // namespace
} // namespace Game::test
