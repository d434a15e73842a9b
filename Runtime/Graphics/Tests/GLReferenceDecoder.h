/*
 * Turns compressed texture data into RGBA8 bytes by letting the driver upload, draw and read it
 * back. Get lazily builds one shared context with its program and makes that context current on
 * each call, and Decode depends on this, since it issues GL calls without selecting a context. A
 * failure to create either gives a null decoder, while refused data gives an empty vector.
 */
#pragma once
// An independent decoder for the tests: the GL driver (Mesa's llvmpipe here) samples a
// compressed texture with texelFetch into an RGBA8 framebuffer, which is read back.
#include "Platform/GL/GLContext.h"

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GLReferenceDecoder
{
public:
    // Null without a GL ES 3 driver.
    static GLReferenceDecoder* Get()
    {
        static std::unique_ptr<GLReferenceDecoder> instance;
        // Set before the attempt, so a missing driver or failed shader is not probed again by
        // later calls.
        static bool tried = false;
        if (!tried)
        {
            tried = true;
            if (pal::IsGLAvailable())
            {
                auto context = pal::GLContext::Create(pal::kGLApiES3);
                if (context && pal::GLContext::SetCurrent(context.get()))
                {
                    instance.reset(new GLReferenceDecoder(context));
                    // The constructor cannot return an error; a program of 0 is how it reports a
                    // failed compile or link.
                    if (!instance->m_Program)
                        instance.reset();
                }
            }
        }
        // Other code may have switched contexts since the last call, so the decoder's own is
        // selected again.
        if (instance)
            pal::GLContext::SetCurrent(instance->m_Context.get());
        return instance.get();
    }

    bool HasExtension(const char* name) { return m_Context->HasExtension(name); }

    // RGBA8 texels, row 0 = the first stored row; empty when the driver refused the data.
    std::vector<uint8_t> Decode(GLenum internalFormat, int width, int height, const void* data, size_t size)
    {
        GLuint tex = 0, fb = 0, rb = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Drains errors left by earlier calls, so the check after the upload speaks only for this
        // texture.
        while (glGetError() != GL_NO_ERROR) {}
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, (GLsizei)size, data);
        std::vector<uint8_t> out;
        if (glGetError() == GL_NO_ERROR)
        {
            glGenRenderbuffers(1, &rb);
            glBindRenderbuffer(GL_RENDERBUFFER, rb);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
            glGenFramebuffers(1, &fb);
            glBindFramebuffer(GL_FRAMEBUFFER, fb);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            {
                glViewport(0, 0, width, height);
                glUseProgram(m_Program);
                glUniform1i(glGetUniformLocation(m_Program, "tex"), 0);
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, tex);
                glDrawArrays(GL_TRIANGLES, 0, 3);
                out.resize((size_t)width * height * 4);
                // Rows are packed without padding, matching the width * height * 4 bytes reserved
                // above.
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
                if (glGetError() != GL_NO_ERROR)
                    out.clear();
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &fb);
            glDeleteRenderbuffers(1, &rb);
        }
        glDeleteTextures(1, &tex);
        return out;
    }

private:
    explicit GLReferenceDecoder(std::shared_ptr<pal::GLContext> context) : m_Context(std::move(context))
    {
        // Vertex ids 0, 1 and 2 give p = (0,0), (2,0) and (0,2), so clip corners (-1,-1), (3,-1)
        // and (-1,3): one triangle that covers the whole viewport without a vertex buffer.
        const char* vs = "#version 300 es\n"
                         "void main() { vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
                         "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";
        // Fragment centres lie at .5, so truncation maps pixel (0.5, 0.5) to texel (0, 0), with no
        // filtering or scaling.
        const char* fs = "#version 300 es\n"
                         "precision highp float; uniform highp sampler2D tex; out vec4 color;\n"
                         "void main() { color = texelFetch(tex, ivec2(gl_FragCoord.xy), 0); }\n";
        GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
        if (!v || !f)
            return;
        GLuint p = glCreateProgram();
        glAttachShader(p, v);
        glAttachShader(p, f);
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (ok)
            m_Program = p;
        // Stays bound in this context, so the draw in Decode needs no vertex setup of its own.
        GLuint vao = 0;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
    }

    static GLuint Compile(GLenum type, const char* source)
    {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &source, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        return ok ? s : 0;
    }

    std::shared_ptr<pal::GLContext> m_Context;
    GLuint m_Program = 0;
};
