#pragma once
// OpenGL ES contexts. Headless: EGL on Mesa's surfaceless platform (no
// default framebuffer; everything renders into framebuffer objects). Window:
// the context comes from the SDL window. A context made with a share context
// takes that context's API and object group.
#include <cstdint>
#include <memory>
#include <string>

namespace pal
{
    class View;

    enum GLApi { kGLApiES2 = 2, kGLApiES3 = 3 };

    class GLContext
    {
    public:
        // null when the API cannot be had (no driver, no display).
        static std::shared_ptr<GLContext> Create(int api, GLContext* share = nullptr);
        ~GLContext();

        int API() const { return m_Api; }               // the API asked for, not the driver's version
        uintptr_t ShareGroup() const { return m_ShareGroup; }

        static bool SetCurrent(GLContext* context);     // null: none current
        static GLContext* Current();

        // Extension query on this context (it is made current for the query).
        bool HasExtension(const char* name);
        std::string VersionString();

        // The layer's storage: gives the bound renderbuffer RGBA8 storage of the
        // view's size in pixels (bounds x content scale). With no view the
        // storage is dropped.
        bool RenderbufferStorageFromDrawable(uint32_t renderbuffer, const View* drawable);
        // Shows the renderbuffer: the window back end blits it to the window and
        // swaps; headless counts the frame and, when capture is on, keeps its pixels.
        bool PresentRenderbuffer(uint32_t renderbuffer);

        struct Impl;
        Impl* GetImpl() const { return m_Impl.get(); }

    private:
        GLContext();
        int m_Api = 0;
        uintptr_t m_ShareGroup = 0;
        std::unique_ptr<Impl> m_Impl;
    };

    // Headless present records: how many frames were presented, and (when
    // capture is on) the last frame's pixels, RGBA8, bottom row first.
    struct PresentedFrame
    {
        uint64_t count = 0;
        int width = 0, height = 0;
        std::string rgba;
    };
    void SetPresentCapture(bool enabled);
    bool IsPresentCaptureOn();
    // A frame presented by other means than a GL renderbuffer (the Metal stand-in's
    // drawables), RGBA8 rows bottom first; kept only while capture is on.
    void RecordPresentedFrame(int width, int height, std::string rgbaBottomRowFirst);
    const PresentedFrame& LastPresentedFrame();
    void ResetPresentedFrames();

    // Whether GL can be had at all in this process (probes once).
    bool IsGLAvailable();
}
