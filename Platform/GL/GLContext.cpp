/*
 * Creates, binds and destroys OpenGL ES contexts through a replaceable back end, and presents
 * their renderbuffers. Create picks the back end in force at that moment and stores it in the
 * context, so later calls on that context go to the same one. A thread-local pointer follows what
 * SetCurrent last bound, and the queries bind their own context and then put the former one back.
 * Both ways of presenting feed one process-wide frame record, which takes pixels while capture is
 * on. Storage and present calls need their context current beforehand.
 */
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLBackend.h"
#include "Platform/Shell/View.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cmath>
#include <cstring>
#include <mutex>

#if defined(ORVAN_SANITIZER_BUILD)
// The software GL driver's worker threads synchronise through code the race
// detector cannot see; what it reports there is inside the driver.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:_dri.so\n"
           "race:libgallium\n";
}
#endif

namespace pal
{
    namespace
    {
        class EGLSurfacelessBackend : public GLContextBackend
        {
        public:
            // Sets up the display once. The first outcome is kept: after a failure m_Display stays
            // EGL_NO_DISPLAY and later calls return false without trying again. CreateContext
            // calls it under m_Mutex.
            bool Init()
            {
                if (m_Tried)
                    return m_Display != EGL_NO_DISPLAY;
                m_Tried = true;
                // This is an extension entry point, so it is fetched by name at run time instead
                // of being linked.
                auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
                if (!getPlatformDisplay)
                    return false;
                EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
                if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, nullptr, nullptr))
                    return false;
                if (!eglBindAPI(EGL_OPENGL_ES_API))
                    return false;
                const EGLint attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
                EGLint n = 0;
                if (!eglChooseConfig(dpy, attrs, &m_Config, 1, &n) || n < 1)
                    return false;
                // Stored last, so a valid m_Display means that initialising, binding the API and
                // choosing a config have all succeeded. The other methods rely on that.
                m_Display = dpy;
                return true;
            }

            void* CreateContext(int api, void* share, uintptr_t* shareGroup) override
            {
                // The lock covers Init as well, so two threads making their first contexts cannot
                // both set up the display.
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (!Init())
                    return nullptr;
                const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, api >= 3 ? 3 : 2, EGL_NONE};
                EGLContext ctx = eglCreateContext(m_Display, m_Config, share ? static_cast<EGLContext>(share) : EGL_NO_CONTEXT, attrs);
                if (ctx == EGL_NO_CONTEXT)
                    return nullptr;
                // The first context of a group lends its handle as the group's id, and a non-zero
                // id passed in is kept. If A gets handle 0x10, its group is 0x10; B, made to share
                // with A, arrives with 0x10 and keeps it.
                if (shareGroup && !*shareGroup)
                    *shareGroup = reinterpret_cast<uintptr_t>(ctx);
                return ctx;
            }

            void DestroyContext(void* ctx) override
            {
                // A null ctx is normal here: a GLContext whose creation failed is destroyed with a
                // null handle.
                if (m_Display != EGL_NO_DISPLAY && ctx)
                {
                    // EGL puts off destroying a context that is still current, so it is unbound
                    // first.
                    if (eglGetCurrentContext() == ctx)
                        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
                    eglDestroyContext(m_Display, static_cast<EGLContext>(ctx));
                }
            }

            bool MakeCurrent(void* ctx) override
            {
                // Without a display nothing can be bound, but asking for no context is already
                // satisfied and counts as success.
                if (m_Display == EGL_NO_DISPLAY)
                    return ctx == nullptr;
                return eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx ? static_cast<EGLContext>(ctx) : EGL_NO_CONTEXT);
            }

            // There is no screen; the false tells PresentRenderbuffer to flush by itself when it
            // does not capture.
            bool Present(uint32_t, int, int) override { return false; }

        private:
            std::mutex m_Mutex;
            bool m_Tried = false;
            EGLDisplay m_Display = EGL_NO_DISPLAY;
            EGLConfig m_Config = nullptr;
        };

        EGLSurfacelessBackend& Surfaceless()
        {
            static EGLSurfacelessBackend s_Backend;
            return s_Backend;
        }

        // Held without ownership, so an installed back end has to outlive the contexts made from
        // it. Null selects the surfaceless one.
        GLContextBackend* s_Backend = nullptr;
        GLContextBackend* ActiveBackend() { return s_Backend ? s_Backend : &Surfaceless(); }

        // Per thread, because EGL's current context is per thread too.
        thread_local GLContext* t_Current = nullptr;
        bool s_Capture = false;
        PresentedFrame s_LastFrame;
    }

    struct GLContext::Impl
    {
        void* handle = nullptr;
        // Set once in Create and kept, so changing the active back end does not affect contexts
        // that already exist.
        GLContextBackend* backend = nullptr;
    };

    void SetGLContextBackend(GLContextBackend* backend) { s_Backend = backend; }

    GLContext::GLContext() : m_Impl(std::make_unique<Impl>()) {}

    // Unbinds first when this context is current on the calling thread, so t_Current is not left
    // pointing at a dead object.
    GLContext::~GLContext()
    {
        if (t_Current == this)
        {
            m_Impl->backend->MakeCurrent(nullptr);
            t_Current = nullptr;
        }
        m_Impl->backend->DestroyContext(m_Impl->handle);
    }

    std::shared_ptr<GLContext> GLContext::Create(int api, GLContext* share)
    {
        // Sharing overrides the requested API: asking for ES 2 with an ES 3 share gives ES 3.
        if (share)
            api = share->API();
        if (api != kGLApiES2 && api != kGLApiES3)
            return nullptr;
        std::shared_ptr<GLContext> c(new GLContext());
        // Stored before the handle is made, because the destructor calls the back end even when
        // creation fails.
        c->m_Impl->backend = ActiveBackend();
        uintptr_t group = share ? share->ShareGroup() : 0;
        c->m_Impl->handle = c->m_Impl->backend->CreateContext(api, share ? share->m_Impl->handle : nullptr, &group);
        if (!c->m_Impl->handle)
            return nullptr;
        c->m_Api = api;
        c->m_ShareGroup = group;
        return c;
    }

    bool GLContext::SetCurrent(GLContext* context)
    {
        if (t_Current == context)
            return true;
        // The context to be bound decides the back end. For a null context it is the one holding
        // the current context, or the active one when nothing is current.
        GLContextBackend* b = context ? context->m_Impl->backend : (t_Current ? t_Current->m_Impl->backend : ActiveBackend());
        if (!b->MakeCurrent(context ? context->m_Impl->handle : nullptr))
            return false;
        // Changed only after the back end succeeds, so on failure Current() still reports the
        // earlier context.
        t_Current = context;
        return true;
    }

    GLContext* GLContext::Current() { return t_Current; }

    bool GLContext::HasExtension(const char* name)
    {
        GLContext* prev = t_Current;
        SetCurrent(this);
        bool found = false;
        const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        size_t n = std::strlen(name);
        for (const char* p = ext; p && *p;)
        {
            while (*p == ' ') ++p;
            const char* e = p;
            while (*e && *e != ' ') ++e;
            // Whole names are compared, length first. Looking for "abc" in "abcd abc" skips the
            // first word, four characters against three, and matches the second; a plain substring
            // search would wrongly accept "abcd".
            if (static_cast<size_t>(e - p) == n && std::strncmp(p, name, n) == 0) { found = true; break; }
            p = e;
        }
        SetCurrent(prev);
        return found;
    }

    std::string GLContext::VersionString()
    {
        GLContext* prev = t_Current;
        SetCurrent(this);
        const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        // A null answer becomes an empty string, since a std::string cannot be built from null.
        std::string s = v ? v : "";
        SetCurrent(prev);
        return s;
    }

    bool GLContext::RenderbufferStorageFromDrawable(uint32_t renderbuffer, const View* drawable)
    {
        (void)renderbuffer;   // the bound renderbuffer gets the storage, as the layer call does
        int w = 0, h = 0;
        if (drawable)
        {
            // Rounds to the nearest pixel, halves upward: 375 points at scale 1.5 are 562.5 and
            // give 563.
            w = static_cast<int>(std::lround(drawable->Bounds().size.width * drawable->ContentScaleFactor()));
            h = static_cast<int>(std::lround(drawable->Bounds().size.height * drawable->ContentScaleFactor()));
        }
        if (w <= 0 || h <= 0)
        {
            // No drawable, or an empty one: the renderbuffer keeps no storage.
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 0, 0);
            // An empty view counts as success with no storage, a missing view as failure.
            return drawable != nullptr;
        }
        glRenderbufferStorage(GL_RENDERBUFFER, 0x8058 /* RGBA8 */, w, h);
        return glGetError() == GL_NO_ERROR;
    }

    bool GLContext::PresentRenderbuffer(uint32_t renderbuffer)
    {
        GLint w = 0, h = 0, oldRb = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRb);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
        glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRb));
        // Counted before anything is shown or read, so frames are counted with capture off as
        // well.
        ++s_LastFrame.count;
        bool shown = m_Impl->backend->Present(renderbuffer, w, h);
        if (s_Capture && w > 0 && h > 0)
        {
            // OpenGL ES 2 has a single framebuffer binding.
            const GLenum target = m_Api >= 3 ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
            GLint oldRead = 0;
            glGetIntegerv(m_Api >= 3 ? GL_READ_FRAMEBUFFER_BINDING : GL_FRAMEBUFFER_BINDING, &oldRead);
            GLuint fb = 0;
            glGenFramebuffers(1, &fb);
            glBindFramebuffer(target, fb);
            glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
            s_LastFrame.width = w;
            s_LastFrame.height = h;
            s_LastFrame.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
            // A row is w * 4 bytes, a multiple of GL's default pack alignment of 4, so rows carry
            // no padding and the buffer size is exact: 3 x 2 pixels need 24 bytes.
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, s_LastFrame.rgba.data());
            // The caller's binding is restored before the temporary framebuffer goes. Deleting
            // that framebuffer leaves the renderbuffer and its contents alone.
            glBindFramebuffer(target, static_cast<GLuint>(oldRead));
            glDeleteFramebuffers(1, &fb);
        }
        else if (!shown)
            glFlush();
        return true;
    }

    void SetPresentCapture(bool enabled) { s_Capture = enabled; }
    bool IsPresentCaptureOn() { return s_Capture; }
    void RecordPresentedFrame(int width, int height, std::string rgba)
    {
        // The count goes up even when the pixels are turned down, in which case the previous
        // picture stays. A 2 x 2 frame must bring exactly 16 bytes to be kept.
        ++s_LastFrame.count;
        if (!s_Capture || width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
            return;
        s_LastFrame.width = width;
        s_LastFrame.height = height;
        s_LastFrame.rgba = std::move(rgba);
    }
    const PresentedFrame& LastPresentedFrame() { return s_LastFrame; }
    void ResetPresentedFrames() { s_LastFrame = PresentedFrame(); }

    bool IsGLAvailable()
    {
        // -1 means not probed yet, 0 unavailable, 1 available. The probe's context is released at
        // the end of the block and only the answer stays.
        static int s_Available = -1;
        if (s_Available < 0)
        {
            auto c = GLContext::Create(kGLApiES2);
            s_Available = c ? 1 : 0;
        }
        return s_Available == 1;
    }
}
