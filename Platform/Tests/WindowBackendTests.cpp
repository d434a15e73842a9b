#include <gtest/gtest.h>

#include "Platform/Foundation/Folders.h"
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLES.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/Screen.h"
#include "Platform/Shell/View.h"
#include "Platform/Tests/TempFolder.h"

#include <SDL2/SDL.h>
#include <cstdlib>

using namespace pal;
namespace gl = pal::gles;

namespace
{
    int g_Terminated = 0;

    class WindowDelegate : public ApplicationDelegate
    {
    public:
        void WillTerminate() override { ++g_Terminated; }
    };
}

// Needs a display (or Xvfb): skipped without one.
TEST(WindowBackend, OpensAWindowShowsFramesAndStopsOnClose)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no display; run under xvfb-run to exercise the window back end";
    TempFolder home;
    setenv("ORVAN_HOME", home.Path().c_str(), 1);
    ResetFolderCache();
    RegisterDelegateClass("WindowDelegate", [] { return std::make_unique<WindowDelegate>(); });
    Application& app = Application::Shared();
    app.Reset();
    ShellOptions o;
    o.bundle = home.Path();
    o.window = true;
    ASSERT_TRUE(app.Launch("WindowDelegate", o));
    if (app.IsHeadless())
    {
        app.Reset();
        GTEST_SKIP() << "the display refused a window";
    }

    auto context = GLContext::Create(kGLApiES3);
    ASSERT_TRUE(context);
    ASSERT_TRUE(GLContext::SetCurrent(context.get()));
    auto view = std::make_shared<View>(Screen::Main()->Bounds());
    view->SetContentScaleFactor(Screen::Main()->Scale());
    gl::Uint rb = 0, fb = 0;
    gl::GenRenderbuffers(1, &rb);
    gl::BindRenderbuffer(gl::RENDERBUFFER, rb);
    ASSERT_TRUE(context->RenderbufferStorageFromDrawable(rb, view.get()));
    gl::GenFramebuffers(1, &fb);
    gl::BindFramebuffer(gl::FRAMEBUFFER, fb);
    gl::FramebufferRenderbuffer(gl::FRAMEBUFFER, gl::COLOR_ATTACHMENT0, gl::RENDERBUFFER, rb);
    gl::ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    gl::Clear(gl::COLOR_BUFFER_BIT);

    // The frame reaches the window: blit to the window and swap.
    uint64_t before = LastPresentedFrame().count;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(context->PresentRenderbuffer(rb));
        app.AdvanceDisplayFrames(1);
    }
    EXPECT_EQ(LastPresentedFrame().count, before + 3);
    // Closing the window terminates the application.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    g_Terminated = 0;
    app.AdvanceDisplayFrames(1);
    EXPECT_EQ(g_Terminated, 1);
    EXPECT_TRUE(app.IsStopping());

    gl::DeleteFramebuffers(1, &fb);
    gl::DeleteRenderbuffers(1, &rb);
    GLContext::SetCurrent(nullptr);
    context.reset();
    app.Reset();
    unsetenv("ORVAN_HOME");
    ResetFolderCache();
}
