#pragma once
// Texture objects over a real OpenGL ES device: the graphics classes registered, the device made
// current for the engine, every object a test made destroyed at its end; plus reading a device
// texture's level back through a framebuffer of the test's own.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"

#include <string>
#include <vector>

#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Testing/LogCapture.h"

namespace glestest
{
    // Level `mip` of a 2D texture as RGBA bytes.
    inline std::vector<uint8_t> ReadTextureLevel(GLuint name, int mip, int w, int h)
    {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint fb = 0;
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, mip);
        std::vector<uint8_t> texels(static_cast<size_t>(w) * h * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &fb);
        return texels;
    }

    // Whether a message containing the text was logged; the capture starts afresh.
    inline bool LoggedAndCleared(LogCapture& log, const std::string& text)
    {
        bool found = false;
        for (const std::string& m : log.Messages())
            found = found || m.find(text) != std::string::npos;
        log.Clear();
        return found;
    }

    class GLESTextureObjectTest : public GLESDeviceTest
    {
    protected:
        void SetUp() override
        {
            GLESDeviceTest::SetUp();
            if (IsSkipped())
                return;
            InitializeGraphicsModuleClasses();
            RenderTexture::CreateSurfaceMap();
            CreateDevice();
            ASSERT_TRUE(device);
            SetGfxDevice(device.get());
            SetRealGfxDevice(device.get());
        }
        void TearDown() override
        {
            if (HasTempBufferManager())
                GetTempBufferManager().ReleaseAll();
            for (Object* o : m_Objects)
                DestroyObject(o);
            m_Objects.clear();
            Texture::SetMasterTextureLimit(0, false);
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
            GLESDeviceTest::TearDown();
        }
        // An object made from code, destroyed at the end of the test.
        template <class T>
        T* Make()
        {
            T* t = CreateObjectFromCode<T>();
            m_Objects.push_back(t);
            return t;
        }
        const GLTextureGLES* DeviceTexture(TextureID id) { return device->FindTexture(id); }

        std::vector<Object*> m_Objects;
    };
}
