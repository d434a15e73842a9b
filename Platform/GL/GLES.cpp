/*
 * Forwards plain functions to the OpenGL ES entry points, with the arguments passed on unchanged.
 * Enum and Uint have the same width as GL's own types, so id and attachment arrays go through
 * without copying. Extension calls are looked up by name and answer false when there is nothing to
 * call. DrawTextureFullscreen is the exception to plain forwarding: it keeps a small program of
 * its own and saves and restores bindings around its draw. A context has to be current on the
 * calling thread throughout.
 */
#include "Platform/GL/GLES.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <string>

namespace pal::gles
{
    Enum GetError() { return glGetError(); }
    // GL returns unsigned characters, hence the cast. The string belongs to GL and must not be
    // freed.
    const char* GetString(Enum name) { return reinterpret_cast<const char*>(glGetString(name)); }
    void GetIntegerv(Enum name, int* out) { glGetIntegerv(name, out); }
    void Finish() { glFinish(); }
    void Flush() { glFlush(); }

    void GenRenderbuffers(int n, Uint* out) { glGenRenderbuffers(n, out); }
    void DeleteRenderbuffers(int n, const Uint* ids) { glDeleteRenderbuffers(n, ids); }
    void BindRenderbuffer(Enum target, Uint id) { glBindRenderbuffer(target, id); }
    void RenderbufferStorage(Enum target, Enum format, int w, int h) { glRenderbufferStorage(target, format, w, h); }
    // Part of ES 3; the APPLE variant further down serves ES 2 contexts that have the extension.
    void RenderbufferStorageMultisample(Enum target, int samples, Enum format, int w, int h) { glRenderbufferStorageMultisample(target, samples, format, w, h); }
    void GetRenderbufferParameteriv(Enum target, Enum name, int* out) { glGetRenderbufferParameteriv(target, name, out); }

    void GenFramebuffers(int n, Uint* out) { glGenFramebuffers(n, out); }
    void DeleteFramebuffers(int n, const Uint* ids) { glDeleteFramebuffers(n, ids); }
    void BindFramebuffer(Enum target, Uint id) { glBindFramebuffer(target, id); }
    void FramebufferRenderbuffer(Enum target, Enum attachment, Enum rbTarget, Uint rb) { glFramebufferRenderbuffer(target, attachment, rbTarget, rb); }
    void FramebufferTexture2D(Enum target, Enum attachment, Enum texTarget, Uint tex, int level) { glFramebufferTexture2D(target, attachment, texTarget, tex, level); }
    Enum CheckFramebufferStatus(Enum target) { return glCheckFramebufferStatus(target); }
    void InvalidateFramebuffer(Enum target, int count, const Enum* attachments) { glInvalidateFramebuffer(target, count, attachments); }
    // Takes two corners per rectangle, not a corner and a size, so swapping dy0 and dy1 flips the
    // picture.
    void BlitFramebuffer(int sx0, int sy0, int sx1, int sy1, int dx0, int dy0, int dx1, int dy1, uint32_t mask, Enum filter)
    {
        glBlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
    }

    void GenTextures(int n, Uint* out) { glGenTextures(n, out); }
    void DeleteTextures(int n, const Uint* ids) { glDeleteTextures(n, ids); }
    void BindTexture(Enum target, Uint id) { glBindTexture(target, id); }
    void TexParameteri(Enum target, Enum name, int value) { glTexParameteri(target, name, value); }
    void TexImage2D(Enum target, int level, int internalFormat, int w, int h, int border, Enum format, Enum type, const void* data)
    {
        glTexImage2D(target, level, internalFormat, w, h, border, format, type, data);
    }

    void Viewport(int x, int y, int w, int h) { glViewport(x, y, w, h); }
    void ClearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
    void Clear(uint32_t mask) { glClear(mask); }
    void ReadPixels(int x, int y, int w, int h, Enum format, Enum type, void* out) { glReadPixels(x, y, w, h, format, type, out); }

    namespace
    {
        // Entry points are per driver, not per context; look them up once.
        template <class F>
        F Lookup(const char* name)
        {
            return reinterpret_cast<F>(eglGetProcAddress(name));
        }

        // Walks the space-separated extension list of the current context and compares whole
        // words, so a name that is merely the start of a longer one does not match.
        bool ContextHasExtension(const char* name)
        {
            const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
            // GL gives null when it cannot answer, for instance with no context current; that
            // counts as not having the extension.
            if (!ext)
                return false;
            size_t n = std::char_traits<char>::length(name);
            for (const char* p = ext; *p;)
            {
                while (*p == ' ') ++p;
                const char* e = p;
                while (*e && *e != ' ') ++e;
                if (static_cast<size_t>(e - p) == n && std::char_traits<char>::compare(p, name, n) == 0)
                    return true;
                // Continues at the space after the word, or at the terminator, which ends the
                // loop.
                p = e;
            }
            return false;
        }
    }

    // Reads the list anew on each call, so the answer follows the context that is current now.
    bool HasDiscardFramebufferEXT() { return ContextHasExtension("GL_EXT_discard_framebuffer"); }

    bool DiscardFramebufferEXT(Enum target, int count, const Enum* attachments)
    {
        // Looked up on the first call and kept for the rest of the process, null included.
        static auto fn = Lookup<PFNGLDISCARDFRAMEBUFFEREXTPROC>("glDiscardFramebufferEXT");
        if (!fn)
            return false;
        fn(target, count, attachments);
        return true;
    }

    bool RenderbufferStorageMultisampleAPPLE(Enum target, int samples, Enum format, int w, int h)
    {
        using Fn = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
        // EGL may return an address for a function the driver does not support, so a non-null
        // pointer alone proves nothing and the extension list is asked first. The first call
        // settles the answer for the process and therefore needs a current context.
        static auto fn = ContextHasExtension("GL_APPLE_framebuffer_multisample") ? Lookup<Fn>("glRenderbufferStorageMultisampleAPPLE") : nullptr;
        if (!fn)
            return false;
        fn(target, samples, format, w, h);
        return true;
    }

    bool ResolveMultisampleFramebufferAPPLE()
    {
        using Fn = void (*)();
        // Decided once, under the same conditions as the storage call above, so the pair is used
        // together.
        static auto fn = ContextHasExtension("GL_APPLE_framebuffer_multisample") ? Lookup<Fn>("glResolveMultisampleFramebufferAPPLE") : nullptr;
        if (!fn)
            return false;
        // Takes no arguments: it resolves from the framebuffer bound for reading to the one bound
        // for drawing, which the caller binds beforehand.
        fn();
        return true;
    }

    void DrawTextureFullscreen(Uint texture, int viewportW, int viewportH)
    {
        // Kept between calls so that the shaders are compiled once per program, not once per draw.
        static GLuint s_Program = 0;
        static GLint s_TexLoc = -1;
        // Programs belong to a share group; a new group needs its own.
        if (!s_Program || !glIsProgram(s_Program))
        {
            // Maps clip space to texture space: -1 becomes 0 and 1 becomes 1, so the texture's
            // first row lands at the bottom of the viewport.
            const char* vs = "attribute vec2 p; varying vec2 uv; void main(){ uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }";
            const char* fs = "precision mediump float; varying vec2 uv; uniform sampler2D t; void main(){ gl_FragColor = texture2D(t, uv); }";
            auto compile = [](GLenum type, const char* src) {
                GLuint s = glCreateShader(type);
                glShaderSource(s, 1, &src, nullptr);
                glCompileShader(s);
                return s;
            };
            GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
            s_Program = glCreateProgram();
            glAttachShader(s_Program, v);
            glAttachShader(s_Program, f);
            // An attribute binding takes effect at the next link, so it has to come before
            // glLinkProgram. It fixes p at index 0, the index used for the draw below.
            glBindAttribLocation(s_Program, 0, "p");
            glLinkProgram(s_Program);
            // While attached, a shader is only marked for deletion; it goes away together with the
            // program.
            glDeleteShader(v);
            glDeleteShader(f);
            // A location belongs to one linked program, so it is fetched again whenever the
            // program is rebuilt.
            s_TexLoc = glGetUniformLocation(s_Program, "t");
        }
        GLint oldProgram = 0, oldTex = 0, oldArray = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTex);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &oldArray);
        // Corners in strip order: lower left, lower right, upper left, upper right. Two triangles
        // then cover the viewport.
        static const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        // With a buffer bound, the pointer given to glVertexAttribPointer would be read as an
        // offset into it. Binding 0 makes GL read quad from memory.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glViewport(0, 0, viewportW, viewportH);
        glUseProgram(s_Program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The sampler takes the number of the texture unit, 0, not the texture's id.
        glUniform1i(s_TexLoc, 0);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // Left enabled, attribute 0 would still be fetched by the caller's next draw.
        glDisableVertexAttribArray(0);
        glUseProgram(static_cast<GLuint>(oldProgram));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTex));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(oldArray));
    }
}
