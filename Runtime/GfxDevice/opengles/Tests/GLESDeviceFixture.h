/*
 * Runs device tests on a real OpenGL ES context that draws into an offscreen framebuffer instead
 * of a window. SetUp makes the context current, builds the framebuffer and installs hooks that
 * hand it to the device; the device itself appears only when the test calls CreateDevice, so caps
 * and boot options can still be changed in between. WrapStateEntries then swaps entries of the
 * device's GL table for counters that forward to the originals. Hooks and counters are plain
 * functions without an object, which is why their state sits in inline globals. TearDown undoes
 * this in reverse: device, GL objects, context, then the global settings.
 */
#pragma once
// A real OpenGL ES device on the headless driver, over a back buffer of the
// test's own (RGBA8 + depth-stencil framebuffer), plus a counting wrapper
// over entries of the device's GL table.
#include <gtest/gtest.h>

#include <GLES3/gl32.h>

#include <array>
#include <memory>
#include <string>

#include "Platform/GL/GLContext.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace glestest
{
    // GL names and size of the framebuffer that stands in for the window. `depth` is one packed
    // renderbuffer that serves both depth and stencil.
    struct BackBuffer
    {
        GLuint framebuffer = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    // Inline, so every source file that includes this header shares one instance with the hooks.
    inline BackBuffer g_Back;
    inline int g_Presents = 0;

    // Calls per entry since the last reset, for the entries wrapped.
    inline int g_Calls[kGLEntryCount];
    // The driver functions behind the wrappers, null for an entry that was never wrapped.
    // Counting::Call jumps through this table without a check.
    inline void* g_Originals[kGLEntryCount];
    // Clears the counts only. The wrappers stay installed, so a test can reset just before the
    // calls it wants to measure.
    inline void ResetCounts()
    {
        for (int& c : g_Calls)
            c = 0;
    }
    // Sums the wrapped entries. GL calls a test or this fixture makes directly, such as
    // glBindFramebuffer in MakeBackBuffer, don't go through the device's table and aren't counted.
    inline int TotalCalls()
    {
        int n = 0;
        for (int c : g_Calls)
            n += c;
        return n;
    }

    // Declared but not defined, so a type that isn't a function pointer fails to compile; the
    // specialization below splits the pointer type into result and arguments.
    template <GLEntry E, class F>
    struct Counting;
    template <GLEntry E, class R, class... A>
    struct Counting<E, R (*)(A...)>
    {
        // A static function with the same parameters as the GL entry, so its address can sit in
        // the table. E is part of the type, so glEnable and glDisable get separate functions and
        // counters although their signatures match.
        static R Call(A... a)
        {
            ++g_Calls[E];
            return reinterpret_cast<R (*)(A...)>(g_Originals[E])(a...);
        }
    };
    template <GLEntry E, class F>
    void Wrap(GLInterfaceGLES& gl)
    {
        // An entry the driver lacks stays null, so code that tests for it still sees it missing.
        // An entry already wrapped is left alone: saving the wrapper as its own original would
        // make Call recurse without end.
        if (!gl.Entry(E) || gl.Entry(E) == reinterpret_cast<void*>(&Counting<E, F>::Call))
            return;
        // The original has to be saved before the wrapper goes in, because the wrapper forwards
        // through this slot.
        g_Originals[E] = gl.Entry(E);
        gl.SetEntry(E, reinterpret_cast<void*>(&Counting<E, F>::Call));
    }

    // Wraps the state-changing, binding, uniform and draw entries.
    inline void WrapStateEntries(GLInterfaceGLES& gl)
    {
// W(glEnable, PFNGLENABLEPROC) becomes Wrap<kGL_glEnable, PFNGLENABLEPROC>(gl). The type must be
// the entry's true signature, since the call is made through a cast that nothing checks.
#define W(name, type) Wrap<kGL_##name, type>(gl)
        W(glEnable, PFNGLENABLEPROC);
        W(glDisable, PFNGLDISABLEPROC);
        W(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC);
        W(glBlendEquationSeparate, PFNGLBLENDEQUATIONSEPARATEPROC);
        W(glBlendEquation, PFNGLBLENDEQUATIONPROC);
        W(glColorMask, PFNGLCOLORMASKPROC);
        W(glDepthFunc, PFNGLDEPTHFUNCPROC);
        W(glDepthMask, PFNGLDEPTHMASKPROC);
        W(glStencilFuncSeparate, PFNGLSTENCILFUNCSEPARATEPROC);
        W(glStencilOpSeparate, PFNGLSTENCILOPSEPARATEPROC);
        W(glStencilMask, PFNGLSTENCILMASKPROC);
        W(glCullFace, PFNGLCULLFACEPROC);
        W(glFrontFace, PFNGLFRONTFACEPROC);
        W(glPolygonOffset, PFNGLPOLYGONOFFSETPROC);
        W(glActiveTexture, PFNGLACTIVETEXTUREPROC);
        W(glBindTexture, PFNGLBINDTEXTUREPROC);
        W(glBindSampler, PFNGLBINDSAMPLERPROC);
        W(glUseProgram, PFNGLUSEPROGRAMPROC);
        W(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC);
        W(glBindBuffer, PFNGLBINDBUFFERPROC);
        W(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC);
        W(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC);
        W(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC);
        W(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC);
        W(glUniform1fv, PFNGLUNIFORM1FVPROC);
        W(glUniform4fv, PFNGLUNIFORM4FVPROC);
        W(glUniform1iv, PFNGLUNIFORM1IVPROC);
        W(glUniform1i, PFNGLUNIFORM1IPROC);
        W(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC);
        W(glViewport, PFNGLVIEWPORTPROC);
        W(glScissor, PFNGLSCISSORPROC);
        // Of the draw calls only these two are counted; an instanced draw goes through another
        // entry and leaves the total unchanged.
        W(glDrawArrays, PFNGLDRAWARRAYSPROC);
        W(glDrawElements, PFNGLDRAWELEMENTSPROC);
        W(glClear, PFNGLCLEARPROC);
#undef W
    }

    class GLESDeviceTest : public ::testing::Test
    {
    protected:
        // The sides differ, so a mix-up of width and height changes the result.
        static constexpr int kWidth = 64, kHeight = 48;

        void SetUp() override
        {
            // Skipping returns from this function only. A derived SetUp has to ask IsSkipped()
            // before it goes on, and TearDown still runs, with no context.
            if (!pal::IsGLAvailable())
                GTEST_SKIP() << "no OpenGL ES driver";
            // The default order is ES 3, then ES 2. With preferES2 the context is still null here,
            // so the next block tries ES 2 first.
            if (!preferES2)
                context = pal::GLContext::Create(pal::kGLApiES3);
            renderer = kGfxRendererOpenGLES3x;
            if (!context)
            {
                context = pal::GLContext::Create(pal::kGLApiES2);
                renderer = kGfxRendererOpenGLES20;
            }
            // A driver without ES 2 contexts: the test sees an ES 3 renderer and skips itself.
            if (!context && preferES2)
            {
                context = pal::GLContext::Create(pal::kGLApiES3);
                renderer = kGfxRendererOpenGLES3x;
            }
            ASSERT_NE(context, nullptr);
            ASSERT_TRUE(pal::GLContext::SetCurrent(context.get()));
            MakeBackBuffer(kWidth, kHeight);
            // A reference to the global hooks, cleared first so that nothing an earlier test
            // installed survives.
            GfxDeviceGLESHooks& hooks = GetGfxDeviceGLESHooks();
            hooks = GfxDeviceGLESHooks();
            // Reads g_Back at each call rather than copying it, so a back buffer rebuilt at
            // another size is seen the next time the device asks.
            hooks.backBuffer = [](uint32_t* fb, int* w, int* h) {
                *fb = g_Back.framebuffer;
                *w = g_Back.width;
                *h = g_Back.height;
                return true;
            };
            g_Presents = 0;
            // There is no window to swap; a test sees how often the device presented from the
            // count.
            hooks.present = [] { ++g_Presents; };
            hooks.contextHandle = [] { return intptr_t(7); };
            // The shell's answer: the API of the context it made.
            GetGfxDeviceHooks().selectedRenderingAPI = renderer == kGfxRendererOpenGLES20 ? [] { return 2; } : [] { return 3; };
            GetGfxDeviceCaps() = GfxDeviceCaps();
            ResetCounts();
        }

        void TearDown() override
        {
            // The device goes while its context is still current, since releasing GL objects needs
            // one.
            device.reset();
            // Null when SetUp skipped, and then there is no GL to call.
            if (context)
            {
                glDeleteFramebuffers(1, &g_Back.framebuffer);
                glDeleteRenderbuffers(1, &g_Back.color);
                glDeleteRenderbuffers(1, &g_Back.depth);
                pal::GLContext::SetCurrent(nullptr);
            }
            GetGfxDeviceGLESHooks() = GfxDeviceGLESHooks();
            GetGfxDeviceHooks().selectedRenderingAPI = nullptr;
            GetGfxDeviceCaps() = GfxDeviceCaps();
            const char* argv[] = {"test"};
            ParseBootOptions(1, argv);
        }

        // Creates the device; returns what it printed.
        std::string CreateDevice()
        {
            ::testing::internal::CaptureStdout();
            // The cast relies on this factory returning a GfxDeviceGLES. On a second call the new
            // device is built before reset destroys the old one.
            device.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(renderer)));
            return ::testing::internal::GetCapturedStdout();
        }

        static void MakeBackBuffer(int w, int h)
        {
            g_Back.width = w;
            g_Back.height = h;
            glGenRenderbuffers(1, &g_Back.color);
            glBindRenderbuffer(GL_RENDERBUFFER, g_Back.color);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glGenRenderbuffers(1, &g_Back.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, g_Back.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
            glGenFramebuffers(1, &g_Back.framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, g_Back.framebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g_Back.color);
            // The same packed renderbuffer goes to the depth and the stencil point. Attaching them
            // one by one also works on ES 2, which has no combined attachment point.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g_Back.depth);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g_Back.depth);
        }

        // RGBA of one back-buffer pixel (bottom-left origin).
        std::array<int, 4> Pixel(int x, int y)
        {
            // Zeroed, so a capture that writes nothing reads as 0, 0, 0, 0 and not as stack
            // contents.
            uint8_t p[4] = {};
            device->CaptureScreenshot(x, y, 1, 1, p);
            return {p[0], p[1], p[2], p[3]};
        }

        // A linked program from GLSL ES 1.00 texts (0 on failure, with the log in the test output).
        static GLuint LinkProgram(const char* vertex, const char* fragment)
        {
            GLuint p = glCreateProgram();
            for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}})
            {
                GLuint s = glCreateShader(type);
                glShaderSource(s, 1, &text, nullptr);
                // The compile status isn't read: a shader that fails to compile makes the link
                // fail, and the test reports it there.
                glCompileShader(s);
                glAttachShader(p, s);
                // Only marks the shader for deletion. It lives as long as it is attached and goes
                // away with the program.
                glDeleteShader(s);
            }
            // An attribute binding takes effect at the next link, so this has to come before
            // glLinkProgram.
            glBindAttribLocation(p, 0, "_glesVertex");
            glLinkProgram(p);
            GLint ok = 0;
            glGetProgramiv(p, GL_LINK_STATUS, &ok);
            if (!ok)
            {
                char log[1024] = {};
                glGetProgramInfoLog(p, sizeof(log), nullptr, log);
                // Fails the test without stopping it, so the caller still has to handle the 0.
                ADD_FAILURE() << log;
                glDeleteProgram(p);
                return 0;
            }
            return p;
        }

        // Set by a test's constructor for an OpenGL ES 2 context and device.
        bool preferES2 = false;
        std::shared_ptr<pal::GLContext> context;
        int renderer = kGfxRendererOpenGLES3x;
        // Declared after `context`, so it is also destroyed before it.
        std::unique_ptr<GfxDeviceGLES> device;
    };
}
