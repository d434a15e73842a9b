// The window back end: SDL2 window and OpenGL ES contexts, the mouse as one
// finger, focus as active state.
#include "Platform/Foundation/Clock.h"
#include "Platform/GL/GLBackend.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/Backend.h"
#include "Platform/Shell/GameControllers.h"
#include "Platform/Shell/HardwareKeys.h"
#include "Platform/Shell/TextInput.h"
#include "Platform/Shell/Screen.h"
#include "Platform/Shell/WindowKeys.h"

#include <SDL2/SDL.h>
#include <GLES3/gl3.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#if defined(ORVAN_SANITIZER_BUILD)
#include <dlfcn.h>
#include <link.h>
#include <cstring>

// SDL leaves the D-Bus library's process-wide state for the process to end with
// (libdbus only frees it on an explicit dbus_shutdown, which a library must not call).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// LeakSanitizer scans each thread's dynamic TLS blocks as it learns them from the __tls_get_addr calls
// it intercepts. With glibc 2.36 and the GL libraries the window loads at run time, one block of the main
// thread is recorded with a bogus range (from about 0x5000 up), and the leak check at exit dies scanning
// it ("Tracer caught signal 11"), more often the longer the process's paths. Without the interception those
// blocks are no roots: that can only add reports, never hide a leak.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

namespace
{
// Mesa's DRI driver (swrast_dri.so under Xvfb) and the EGL libraries SDL loads for the window
// (libEGL, libEGL_mesa, libGLdispatch, libGLESv2, libglapi) keep state for the process in
// their own globals and are unloaded as the display closes: LeakSanitizer then finds those
// blocks unreachable, in modules it can no longer name. Kept loaded, their globals stay
// roots, and a leak of ours still shows with its stack.
int PinDriModule(dl_phdr_info* info, size_t, void*)
{
    const char* name = info->dlpi_name;
    if (!name)
        return 0;
    const size_t n = std::strlen(name);
    const bool mesa = (n > 7 && std::strcmp(name + n - 7, "_dri.so") == 0) || std::strstr(name, "/libEGL") ||
                      std::strstr(name, "/libGLdispatch") || std::strstr(name, "/libGLESv2") || std::strstr(name, "/libglapi");
    if (mesa)
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
void KeepMesaDriverLoaded() { dl_iterate_phdr(&PinDriModule, nullptr); }
} // namespace
#else
namespace
{
void KeepMesaDriverLoaded() {}
} // namespace
#endif

namespace pal
{
    namespace
    {
        // Set once the process is ending through exit(): an X connection that broke calls
        // exit from inside SDL, and talking to the dead server again from a destructor
        // never returns. What is left goes with the process.
        std::atomic<bool> s_ProcessExiting{false};
        void NoteProcessExiting() { s_ProcessExiting.store(true); }
        double WindowRealNow() { return static_cast<double>(AbsoluteTicks()) * SecondsPerTick(); }

        class WindowBackend : public Backend, public GLContextBackend
        {
        public:
            ~WindowBackend() override
            {
                if (!s_ProcessExiting.load())
                    Shutdown();
            }

            bool Start(Application&) override
            {
                if (m_Window)
                    return true;
                if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
                {
                    std::fprintf(stderr, "orvan: SDL_Init failed: %s\n", SDL_GetError());
                    return false;
                }
                m_SdlUp = true;
                // Registered after the application object exists, so it runs before that
                // object's destructor (which owns this back end).
                static const bool registered = std::atexit(&NoteProcessExiting) == 0;
                (void)registered;
                // Game pads, when the system has the subsystem; none is not an error.
                m_Controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
                GameControllers::SetBackendSupport(m_Controllers);
                // Typing goes to the keyboard's first responder while one edits.
                SDL_StopTextInput();
                SystemKeyboard::SetTextInputHook([](bool active) { active ? SDL_StartTextInput() : SDL_StopTextInput(); });
                SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
                SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
                SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
                SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
                SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
                SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
                std::shared_ptr<Screen> s = Screen::Main();
                m_Scale = s->Scale();
                int w = static_cast<int>(std::lround(s->Bounds().size.width * m_Scale));
                int h = static_cast<int>(std::lround(s->Bounds().size.height * m_Scale));
                // Large profiles are shown at half size; touches are scaled back.
                m_WindowScale = (w > 1600 || h > 1000) ? 0.5 : 1.0;
                m_Window = SDL_CreateWindow("Orvan", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                            static_cast<int>(w * m_WindowScale), static_cast<int>(h * m_WindowScale), SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
                if (!m_Window)
                {
                    std::fprintf(stderr, "orvan: cannot open a window: %s\n", SDL_GetError());
                    return false;
                }
                SetGLContextBackend(this);
                m_NextRefresh = WindowRealNow();
                return true;
            }

            bool IsHeadless() const override { return false; }

            void Shutdown() override
            {
                // Entered again when a call below ends the process: the first call owns the work.
                if (m_ShuttingDown)
                    return;
                m_ShuttingDown = true;
                if (SDL_Window* window = m_Window)
                {
                    SetGLContextBackend(nullptr);
                    m_Window = nullptr;
                    SDL_DestroyWindow(window);
                }
                SystemKeyboard::SetTextInputHook(nullptr);
                if (m_Controllers)
                {
                    GameControllers::ForEachDevice([](void* device) {
                        GameControllers::RemoveDevice(device);
                        SDL_GameControllerClose(static_cast<SDL_GameController*>(device));
                    });
                    GameControllers::SetBackendSupport(false);
                    m_Controllers = false;
                }
                if (m_SdlUp)
                {
                    m_SdlUp = false;
                    SDL_Quit();
                }
                m_ShuttingDown = false;
            }

            void WaitForRefresh() override
            {
                // Paced on real time; a -fixed-step run does not wait here (its clock is the virtual one).
                const double period = 1.0 / 60.0;
                double now = WindowRealNow();
                if (m_NextRefresh > now)
                    SDL_Delay(static_cast<Uint32>((m_NextRefresh - now) * 1000.0));
                m_NextRefresh += period;
                if (m_NextRefresh < now)
                    m_NextRefresh = now + period;   // fell behind: do not try to catch up
            }

            void PumpEvents(Application& app) override
            {
                SDL_Event e;
                while (SDL_PollEvent(&e))
                {
                    double pts = 1.0 / (m_Scale * m_WindowScale);
                    switch (e.type)
                    {
                        case SDL_QUIT:
                            app.Terminate();
                            break;
                        case SDL_APP_LOWMEMORY:
                            app.MemoryWarning();
                            break;
                        case SDL_WINDOWEVENT:
                            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) app.ResignActive();
                            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) app.BecomeActive();
                            else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) app.EnterBackground();
                            else if (e.window.event == SDL_WINDOWEVENT_RESTORED) { app.EnterForeground(); app.BecomeActive(); }
                            else if (e.window.event == SDL_WINDOWEVENT_CLOSE) app.Terminate();
                            break;
                        case SDL_MOUSEBUTTONDOWN:
                            if (e.button.button == SDL_BUTTON_LEFT) { m_Down = true; app.TouchBegan(0, e.button.x * pts, e.button.y * pts); }
                            break;
                        case SDL_MOUSEMOTION:
                            if (m_Down) app.TouchMoved(0, e.motion.x * pts, e.motion.y * pts);
                            break;
                        case SDL_MOUSEBUTTONUP:
                            if (e.button.button == SDL_BUTTON_LEFT && m_Down) { m_Down = false; app.TouchEnded(0, e.button.x * pts, e.button.y * pts); }
                            break;
                        case SDL_TEXTINPUT:
                            SystemKeyboard::Type(e.text.text);
                            break;
                        case SDL_KEYDOWN:
                            if (SystemKeyboard::FirstResponder())
                            {
                                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) SystemKeyboard::PressReturn();
                                else if (e.key.keysym.sym == SDLK_BACKSPACE) SystemKeyboard::Backspace();
                                else if (e.key.keysym.sym == SDLK_ESCAPE) SystemKeyboard::Dismiss();
                            }
                            // Otherwise the window's keyboard is the device's hardware one (Escape the back key); a held key's repeats are no new presses.
                            else if (e.key.repeat == 0)
                                PressHardwareKey(e.key.keysym.sym, true);
                            break;
                        case SDL_KEYUP:
                            // Only a press it passed on is released.
                            PressHardwareKey(e.key.keysym.sym, false);
                            break;
                        case SDL_CONTROLLERDEVICEADDED:
                            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                                GameControllers::AddDevice(pad);
                            break;
                        case SDL_CONTROLLERDEVICEREMOVED:
                            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which))
                            {
                                GameControllers::RemoveDevice(pad);
                                SDL_GameControllerClose(pad);
                            }
                            break;
                        case SDL_CONTROLLERBUTTONDOWN:
                            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START)
                                GameControllers::PressPauseOfDevice(SDL_GameControllerFromInstanceID(e.cbutton.which));
                            break;
                        default:
                            break;
                    }
                }
                if (m_Controllers)
                    GameControllers::ForEachDevice([](void* device) { GameControllers::SetDeviceState(device, ReadPad(static_cast<SDL_GameController*>(device))); });
            }

            void PressHardwareKey(SDL_Keycode key, bool pressed)
            {
                const int code = WindowKeys::EngineKeyCode(static_cast<int>(key));
                if (code == 0)
                    return;
                if (pressed)
                    m_KeysDown.insert(code);
                else if (m_KeysDown.erase(code) == 0)
                    return;
                HardwareKeys::Set(code, pressed);
            }

            static ControllerState ReadPad(SDL_GameController* pad)
            {
                auto axis = [pad](SDL_GameControllerAxis a) {
                    const float v = static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
                    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
                };
                auto button = [pad](SDL_GameControllerButton b) {
                    ControllerButton r;
                    r.pressed = SDL_GameControllerGetButton(pad, b) != 0;
                    r.value = r.pressed ? 1.0f : 0.0f;
                    return r;
                };
                auto trigger = [&axis](SDL_GameControllerAxis a) {
                    ControllerButton r;
                    r.value = axis(a);
                    r.pressed = r.value > 0.5f;
                    return r;
                };
                ControllerState s;
                s.profile = ControllerState::kExtendedProfile;
                s.leftThumbX = axis(SDL_CONTROLLER_AXIS_LEFTX);
                s.leftThumbY = -axis(SDL_CONTROLLER_AXIS_LEFTY);
                s.rightThumbX = axis(SDL_CONTROLLER_AXIS_RIGHTX);
                s.rightThumbY = -axis(SDL_CONTROLLER_AXIS_RIGHTY);
                s.dpadUp = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
                s.dpadRight = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
                s.dpadDown = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
                s.dpadLeft = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
                s.dpadX = (s.dpadRight.pressed ? 1.0f : 0.0f) - (s.dpadLeft.pressed ? 1.0f : 0.0f);
                s.dpadY = (s.dpadUp.pressed ? 1.0f : 0.0f) - (s.dpadDown.pressed ? 1.0f : 0.0f);
                s.a = button(SDL_CONTROLLER_BUTTON_A);
                s.b = button(SDL_CONTROLLER_BUTTON_B);
                s.x = button(SDL_CONTROLLER_BUTTON_X);
                s.y = button(SDL_CONTROLLER_BUTTON_Y);
                s.leftShoulder = button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
                s.rightShoulder = button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
                s.leftTrigger = trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
                s.rightTrigger = trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
                return s;
            }

            // --- GL contexts on the window
            void* CreateContext(int api, void* share, uintptr_t* shareGroup) override
            {
                if (!m_Window)
                    return nullptr;
                SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, api >= 3 ? 3 : 2);
                SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, share ? 1 : 0);
                SDL_GLContext prev = SDL_GL_GetCurrentContext();
                if (share)
                    SDL_GL_MakeCurrent(m_Window, share);
                SDL_GLContext ctx = SDL_GL_CreateContext(m_Window);
                SDL_GL_MakeCurrent(m_Window, prev);
                if (ctx)
                    KeepMesaDriverLoaded();
                if (ctx && shareGroup && !*shareGroup)
                    *shareGroup = reinterpret_cast<uintptr_t>(ctx);
                return ctx;
            }

            void DestroyContext(void* ctx) override
            {
                if (ctx)
                    SDL_GL_DeleteContext(ctx);
            }

            bool MakeCurrent(void* ctx) override { return m_Window && SDL_GL_MakeCurrent(m_Window, ctx) == 0; }

            bool Present(uint32_t renderbuffer, int width, int height) override
            {
                if (!m_Window || width <= 0 || height <= 0)
                    return false;
                int ww = 0, wh = 0;
                SDL_GL_GetDrawableSize(m_Window, &ww, &wh);
                GLint oldRead = 0, oldDraw = 0;
                glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &oldRead);
                glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &oldDraw);
                GLuint fb = 0;
                glGenFramebuffers(1, &fb);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, fb);
                glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                glBlitFramebuffer(0, 0, width, height, 0, 0, ww, wh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(oldRead));
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(oldDraw));
                glDeleteFramebuffers(1, &fb);
                SDL_GL_SwapWindow(m_Window);
                return true;
            }

        private:
            SDL_Window* m_Window = nullptr;
            bool m_SdlUp = false;
            bool m_ShuttingDown = false;
            bool m_Controllers = false;
            bool m_Down = false;
            // The engine's codes of the keys the window has pressed and not yet released.
            std::set<int> m_KeysDown;
            double m_Scale = 1;
            double m_WindowScale = 1;
            double m_NextRefresh = 0;
        };
    }

    std::unique_ptr<Backend> CreateWindowBackend()
    {
        const char* display = SDL_getenv("DISPLAY");
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland))
            return nullptr;
        auto b = std::make_unique<WindowBackend>();
        Application* app = &Application::Shared();
        if (!b->Start(*app))
            return nullptr;
        return b;
    }
}
