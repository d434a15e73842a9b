/*
 * Checks how display connections follow the screens, and when their surfaces are made, rebuilt or
 * left alone. The tests build the UI first, which sets up the display manager with the main
 * screen, then connect a screen, resize the window or ask for an orientation. Results are read
 * from the connections and from the count and size of presented frames, after advancing refreshes
 * where a frame has to do the work.
 */
#include "Classes/Tests/ShellFixture.h"
#include "Platform/Foundation/Assert.h"

using namespace shelltest;

namespace
{
    // These outlive a single test, so the test that uses them zeroes them once its hooks are
    // installed.
    int g_DisplayListUpdates = 0;
    int g_Detached = 0;
}

TEST_F(ShellTest, MainScreenAloneGivesOneConnection)
{
    app->BuildUI();
    DisplayManager& m = DisplayManager::Instance();
    EXPECT_EQ(m.DisplayCount(), 1);
    EXPECT_EQ(GetDisplayCount(), 1);
    EXPECT_EQ(m.MainDisplay(), m.Display(pal::Screen::Main().get()));
    EXPECT_EQ(m.MainDisplay()->GetView(), app->GetOrvanView().get());
    EXPECT_EQ(pal::Screen::Main()->OverscanCompensation(), 2);
    EXPECT_EQ(m.MainDisplay()->ScreenSize().width, 1136);
    EXPECT_THROW(DisplayManager::Initialize(), pal::AssertionFailure);
    EXPECT_EQ(&DisplayManager::Instance(), &m);   // the first instance stays
    // BuildUI has already given the main display its view, and asking for a second one raises.
    EXPECT_THROW(m.MainDisplay()->CreateView(true), pal::AssertionFailure);
}

TEST_F(ShellTest, ExternalScreenIsListedAtOnceAndGetsASurfaceWhenActivated)
{
    app->BuildUI();
    app->StartEngine();
    GetShellEngineEntries().updateDisplayList = [] { ++g_DisplayListUpdates; };
    GetShellEngineEntries().detachCamerasFromSurfaces = [](RenderSurfaceHandle, RenderSurfaceHandle) { ++g_Detached; };
    g_DisplayListUpdates = g_Detached = 0;
    auto tv = std::make_shared<pal::Screen>(pal::Size{960, 540}, 2, 2);
    pal::Screen::Connect(tv);
    DisplayManager& m = DisplayManager::Instance();
    EXPECT_EQ(m.DisplayCount(), 2);
    EXPECT_EQ(g_DisplayListUpdates, 1);
    DisplayConnection* c = m.Display(tv.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Surface(), nullptr);
    EXPECT_EQ(c->GetView(), nullptr);
    // Presents are counted from here: one refresh with the main screen alone adds 1, the next with
    // both screens adds 2 for a total of 3, and one after the disconnect brings it to 4.
    int presentsBefore = static_cast<int>(pal::LastPresentedFrame().count);
    pal::Application::Shared().AdvanceDisplayFrames(1);   // a connection without a surface takes no part
    EXPECT_EQ(static_cast<int>(pal::LastPresentedFrame().count), presentsBefore + 1);

    int w = 0, h = 0;
    // Asking for the rendering size is what activates the connection. View and surface were null
    // before this call; afterwards there is a view, a visible window and a framebuffer. The 960 by
    // 540 screen reports 1920 by 1080.
    GetDisplayRenderingSize(tv.get(), &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    ASSERT_NE(c->GetView(), nullptr);
    EXPECT_FALSE(c->GetWindow()->hidden);
    EXPECT_NE(c->SurfaceGLES()->systemFB, 0u);
    EXPECT_EQ(pal::GLContext::Current(), GetMainContextGLES());   // the main display's context is current again
    GetDisplaySystemSize(tv.get(), &w, &h);
    EXPECT_EQ(w, 1920);
    pal::Application::Shared().AdvanceDisplayFrames(1);
    EXPECT_EQ(static_cast<int>(pal::LastPresentedFrame().count), presentsBefore + 3);   // both screens presented

    pal::Screen::Disconnect(tv);
    EXPECT_EQ(m.DisplayCount(), 1);
    // The screen had a surface by now, so disconnecting it detaches the cameras once, and the list
    // update count goes from 1 to 2.
    EXPECT_EQ(g_Detached, 1);
    EXPECT_EQ(g_DisplayListUpdates, 2);
    EXPECT_FALSE(IsDisplayAvailable(tv.get()));
    pal::Application::Shared().AdvanceDisplayFrames(1);
    EXPECT_EQ(static_cast<int>(pal::LastPresentedFrame().count), presentsBefore + 4);
}

TEST_F(ShellTest, ResizingTheViewWithoutRotationRecreatesTheSurfaceNextFrame)
{
    app->BuildUI();
    app->StartEngine();
    pal::Application::Shared().AdvanceDisplayFrames(1);
    // A split screen: the window gets narrower.
    app->GetWindow()->SetBoundsSize(pal::Size{400, 320});
    // Layout just marks the view. The surface is rebuilt by the next frame, which also clears the
    // mark.
    app->GetWindow()->LayoutIfNeeded();
    EXPECT_TRUE(app->GetOrvanView()->NeedsRecreate());
    pal::Application::Shared().AdvanceDisplayFrames(1);
    EXPECT_FALSE(app->GetOrvanView()->NeedsRecreate());
    // 400 points at two pixels each give 800, and the surface, the screen manager and the
    // presented frame have to agree on it.
    EXPECT_EQ(app->MainDisplay()->Surface()->systemW, 800u);
    EXPECT_EQ(GetScreenManager().GetWidth(), 800);
    EXPECT_EQ(pal::LastPresentedFrame().width, 800);
}

TEST_F(ShellTest, OrientingToTheOrientationInForceChangesNothing)
{
    app->BuildUI();
    app->StartEngine();
    pal::Application::Shared().AdvanceDisplayFrames(1);
    pal::ViewController* before = app->GetRootViewController().get();
    // The controller and the framebuffer name are noted beforehand, as a rebuilt interface or
    // surface would show up as a change in them.
    uint32_t fb = app->MainDisplay()->SurfaceGLES()->systemFB;
    app->OrientInterface(app->InterfaceOrientation());
    EXPECT_EQ(app->GetRootViewController().get(), before);
    EXPECT_EQ(app->MainDisplay()->SurfaceGLES()->systemFB, fb);
}
