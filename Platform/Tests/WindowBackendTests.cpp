/*
 * Drives the window back end from launch to shutdown, then checks the key code mapping on its own.
 * The first test launches the shared application, presents a cleared renderbuffer and pushes
 * synthetic SDL events, which are handled as display frames advance. It changes process-wide
 * state, namely the application, the current GL context, the environment and the hardware key
 * changes, so the order of setup and teardown matters.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Folders.h"
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLES.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/HardwareKeys.h"
#include "Platform/Shell/Screen.h"
#include "Platform/Shell/View.h"
#include "Platform/Shell/WindowKeys.h"
#include "Platform/Tests/TempFolder.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace pal;
namespace gl = pal::gles;

namespace
{
    // A global, because the delegate is built by a registered factory and the test holds no
    // pointer to it.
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
    // Launch can succeed without a window, so this is asked separately; the reset comes first
    // because GTEST_SKIP leaves the test at once.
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
    // Escape pressed, repeated while held, released: the back key goes down once and comes up once.
    HardwareKeys::Reset();
    // Four events give two changes: the first press yields {27, true}, the repeat adds nothing,
    // the first release yields {27, false}, and the second finds the key already up.
    for (const auto& [type, repeat] : {std::pair{SDL_KEYDOWN, 0}, {SDL_KEYDOWN, 1}, {SDL_KEYUP, 0}, {SDL_KEYUP, 0}})
    {
        SDL_Event key{};
        key.type = type;
        key.key.repeat = static_cast<Uint8>(repeat);
        key.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&key);
    }
    app.AdvanceDisplayFrames(1);
    EXPECT_EQ(HardwareKeys::TakeChanges(), (std::vector<std::pair<int, bool>>{{27, true}, {27, false}}));
    // Closing the window terminates the application.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Zeroed before the frame that handles the quit event, so the check below counts that
    // termination alone.
    g_Terminated = 0;
    app.AdvanceDisplayFrames(1);
    EXPECT_EQ(g_Terminated, 1);
    EXPECT_TRUE(app.IsStopping());

    // Deleting GL objects needs their context current, so they go before it is detached and
    // destroyed.
    gl::DeleteFramebuffers(1, &fb);
    gl::DeleteRenderbuffers(1, &rb);
    GLContext::SetCurrent(nullptr);
    context.reset();
    app.Reset();
    // The folder is removed only when the test body ends, so the variable stops naming it before
    // it disappears.
    unsetenv("ORVAN_HOME");
    ResetFolderCache();
}

// The window's keys reach the game as the hardware keyboard's, by the engine's codes; no display needed.
TEST(WindowKeys, TakeTheEngineCodeOfEachKeyTheGameKnowsAndNoneForTheRest)
{
    struct Case
    {
        int windowKey, engineCode;
    };
    // Codes below 128 equal the key's ASCII value, the other mapped keys lie above 255, and 0
    // means no code. 'A' expects 0 because SDL identifies a letter key by its lower-case
    // character, 97 for A.
    const Case cases[] = {
        {SDLK_ESCAPE, 27},  // the back key
        {SDLK_RETURN, 13},   {SDLK_KP_ENTER, 271}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},     {SDLK_SPACE, 32},   {SDLK_DELETE, 127},
        {SDLK_a, 97},        {SDLK_z, 122},       {SDLK_0, 48},        {SDLK_9, 57},      {SDLK_BACKSLASH, 92},
        {SDLK_UP, 273},      {SDLK_DOWN, 274},    {SDLK_RIGHT, 275},   {SDLK_LEFT, 276},  {SDLK_HOME, 278},   {SDLK_PAGEDOWN, 281},
        {SDLK_F1, 282},      {SDLK_F3, 284},      {SDLK_F12, 293},
        {SDLK_LSHIFT, 0},    {SDLK_CAPSLOCK, 0},  {SDLK_F13, 0},       {SDLK_UNKNOWN, 0}, {'A', 0},           {-5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pal::WindowKeys::EngineKeyCode(c.windowKey), c.engineCode) << c.windowKey;
}
