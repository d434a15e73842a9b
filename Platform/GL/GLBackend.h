#pragma once
// How GLContext gets its contexts: EGL surfaceless by default; the window
// back end installs its own. Private to Platform/.
#include <cstdint>

namespace pal
{
    class GLContextBackend
    {
    public:
        virtual ~GLContextBackend() = default;
        virtual void* CreateContext(int api, void* share, uintptr_t* shareGroup) = 0;
        virtual void DestroyContext(void* ctx) = 0;
        virtual bool MakeCurrent(void* ctx) = 0;
        // Shows the renderbuffer; false when this back end has no screen.
        virtual bool Present(uint32_t renderbuffer, int width, int height) = 0;
    };

    void SetGLContextBackend(GLContextBackend* backend);   // null: back to EGL surfaceless
}
