// The debug tools' host on the engine's immediate-mode GUI: in a debug build the
// log overlay and the web action panel draw in their OnGUI and a tap on a panel
// button sends its action; outside one the host and the overlay switch off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Debug/DebugGuiHost.h"
#include "Game/Utilities/Debug/DebugTools.h"
#include "Game/Utilities/Web/WebActionClient.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Tests/GUIFacingWorld.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::Vector2;
using OrvanEngine::scripttest::GUIFacingDraw;

// Destroys a test's objects newest first and puts back the build check, which is a static hook:
// left replaced, it would make later tests run as a release build.
struct DebugGuiWorld : GameWorld
{
    void TearDown() override
    {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            OrvanEngine::Object::DestroyImmediate(*it);
        DebugGuiHost::isDebugBuild = &OrvanEngine::Debug::get_isDebugBuild;
        GameWorld::TearDown();
    }
    Ref<OrvanEngine::GameObject> Object(const char* name)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        objects.push_back(Ref<OrvanEngine::Object>(go.Get()));
        return go;
    }
    std::vector<Ref<OrvanEngine::Object>> objects;
};

// Put in place of the engine's check to play a release build.
bool GuiNotADebugBuild() { return false; }

// Joins style and text, as in "button:Ping", so that one comparison covers the kind of control and
// its caption.
std::vector<std::string> DrawnTexts(const std::vector<GUIFacingDraw>& draws)
{
    std::vector<std::string> texts;
    for (const GUIFacingDraw& d : draws)
        texts.push_back(d.style + ":" + d.text);
    return texts;
}

TEST_F(DebugGuiWorld, TheHostDrawsTheOverlayAndThePanelThroughTheEngineGUIInADebugBuildOnly)
{
    // The transport below captures this list by reference. It is declared before the endpoint
    // scope, so the scope's destructor drops the transport while the list still exists.
    std::vector<std::string> urls;
    WebActionTransport::Current() = [&urls](const std::string& url, const WebForm*) {
        urls.push_back(url);
        // A request that never finishes: no answer arrives, so the test sees just the sending.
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
    // The environment variable, the transport and the client instance outlive the test, so a
    // destructor resets them, even when an assertion leaves the test early.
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
    OrvanEngine::scripttest::InstallGUIFacingWorld();
    Ref<OrvanEngine::GameObject> tools = Object("DebugTools");
    Ref<DebugGuiHost> host = tools->AddComponent<DebugGuiHost>();
    Ref<DebugLogOverlay> overlay = tools->AddComponent<DebugLogOverlay>();
    // Called by hand; the panel checked next exists only once the host has started.
    host->Start();
    EXPECT_TRUE(host->webActionPanel);
    // Gives the overlay one warning to show. The empty second text leaves nothing after the "@" in
    // the label expected below.
    OrvanEngine::Application::CallLogCallback(OrvanEngine::String::New("careful"), OrvanEngine::String::New(""), OrvanEngine::LogType::Warning, true);
    // The overlay draws first, the panel (in front, depth 0) last.
    const std::vector<std::string> drawn = DrawnTexts(OrvanEngine::scripttest::GUIFacingRepaint());
    // One label from the overlay and six buttons from the panel; the first and last button fix the
    // panel's order.
    ASSERT_EQ(drawn.size(), 7u);
    EXPECT_EQ(drawn[0], "label:careful @ ");
    EXPECT_EQ(drawn[1], "button:Send list");
    EXPECT_EQ(drawn[6], "button:Ping");
    // A tap on Ping: the press and the release both belong to the button.
    OrvanEngine::scripttest::GUIFacingPointer(OrvanEngine::EventType::MouseDown, Vector2(30, 230));
    EXPECT_TRUE(OrvanEngine::scripttest::GUIFacingLastUsed());
    OrvanEngine::scripttest::GUIFacingPointer(OrvanEngine::EventType::MouseUp, Vector2(30, 230));
    // Comparing the whole list also shows that nothing was sent before the tap.
    ASSERT_EQ(urls, std::vector<std::string>{"http://127.0.0.1:9/act"}) << "the tap on Ping sent one action to the endpoint";
    // A press outside every button is nobody's.
    OrvanEngine::scripttest::GUIFacingPointer(OrvanEngine::EventType::MouseDown, Vector2(600, 600));
    EXPECT_FALSE(OrvanEngine::scripttest::GUIFacingLastUsed());
    // Only the host component goes. The panel's buttons vanish with it, while the overlay on the
    // same object keeps drawing.
    OrvanEngine::Object::DestroyImmediate(host);
    EXPECT_EQ(DrawnTexts(OrvanEngine::scripttest::GUIFacingRepaint()), std::vector<std::string>{"label:careful @ "});

    // Outside a debug build the host and the overlay switch off: nothing is drawn.
    OrvanEngine::Object::DestroyImmediate(overlay);
    // Has to be replaced before the new host starts. The old overlay is already gone, so its label
    // cannot appear in the repaint that must be empty.
    DebugGuiHost::isDebugBuild = &GuiNotADebugBuild;
    Ref<OrvanEngine::GameObject> release = Object("ReleaseTools");
    Ref<DebugGuiHost> quiet = release->AddComponent<DebugGuiHost>();
    Ref<DebugLogOverlay> idle = release->AddComponent<DebugLogOverlay>();
    quiet->Start();
    EXPECT_FALSE(quiet->get_enabled());
    // The overlay's own Start is not called here, yet it must be off as well.
    EXPECT_FALSE(idle->get_enabled());
    EXPECT_TRUE(OrvanEngine::scripttest::GUIFacingRepaint().empty());
    // Still the one request from the tap: neither the press outside nor the release tools sent
    // another.
    EXPECT_EQ(urls.size(), 1u);
    CoreTestDevice::Reset();
}
} // namespace
} // namespace Game::test
