/*
 * Checks that two GL contexts in one share group really share a renderbuffer, and that a frame
 * drawn in one can be presented from the other. Each pass allocates storage from a view through
 * the first context, clears it through the second, then presents it from the first and inspects
 * the captured pixels. GL calls act on the current context, so the SetCurrent calls between these
 * stages decide which context owns each framebuffer.
 */
#include <gtest/gtest.h>

#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLES.h"
#include "Platform/Shell/View.h"

using namespace pal;
namespace gl = pal::gles;

// GTEST_SKIP returns from the enclosing function, so this has to stand in the test body itself.
#define REQUIRE_GL() \
    if (!IsGLAvailable()) GTEST_SKIP() << "no OpenGL ES driver"

TEST(GLContext, HeadlessContextsShareObjectsAndClearToAReadableColour)
{
    REQUIRE_GL();
    for (int api : {kGLApiES3, kGLApiES2})
    {
        auto main = GLContext::Create(api);
        ASSERT_TRUE(main) << api;
        // The sum minus api is the other of the two constants, so each pass asks for an API that
        // differs from main's.
        auto shared = GLContext::Create(kGLApiES3 + kGLApiES2 - api, main.get());   // the share's API wins
        ASSERT_TRUE(shared);
        EXPECT_EQ(shared->API(), api);
        EXPECT_EQ(shared->ShareGroup(), main->ShareGroup());

        ASSERT_TRUE(GLContext::SetCurrent(main.get()));
        EXPECT_EQ(GLContext::Current(), main.get());
        auto view = std::make_shared<View>(Rect{{0, 0}, {8, 4}});
        // 8x4 points at scale 2 make 16x8 pixels, the size the viewport and the captured frame use
        // below.
        view->SetContentScaleFactor(2);
        gl::Uint rb = 0, fb = 0;
        gl::GenRenderbuffers(1, &rb);
        gl::BindRenderbuffer(gl::RENDERBUFFER, rb);
        ASSERT_TRUE(main->RenderbufferStorageFromDrawable(rb, view.get()));
        gl::GenFramebuffers(1, &fb);
        gl::BindFramebuffer(gl::FRAMEBUFFER, fb);
        gl::FramebufferRenderbuffer(gl::FRAMEBUFFER, gl::COLOR_ATTACHMENT0, gl::RENDERBUFFER, rb);
        ASSERT_EQ(gl::CheckFramebufferStatus(gl::FRAMEBUFFER), gl::FRAMEBUFFER_COMPLETE);

        // The renderbuffer made in one context is visible in the shared one.
        ASSERT_TRUE(GLContext::SetCurrent(shared.get()));
        gl::Uint fb2 = 0;
        // Framebuffer objects are not shared between contexts, only the renderbuffer is, so this
        // context needs its own.
        gl::GenFramebuffers(1, &fb2);
        gl::BindFramebuffer(gl::FRAMEBUFFER, fb2);
        gl::FramebufferRenderbuffer(gl::FRAMEBUFFER, gl::COLOR_ATTACHMENT0, gl::RENDERBUFFER, rb);
        gl::Viewport(0, 0, 16, 8);
        gl::ClearColor(1.0f, 0.5f, 0.0f, 1.0f);
        gl::Clear(gl::COLOR_BUFFER_BIT);
        // The clear must be complete before the other context reads the renderbuffer.
        gl::Finish();

        ASSERT_TRUE(GLContext::SetCurrent(main.get()));
        SetPresentCapture(true);
        uint64_t before = LastPresentedFrame().count;
        EXPECT_TRUE(main->PresentRenderbuffer(rb));
        SetPresentCapture(false);
        const PresentedFrame& f = LastPresentedFrame();
        EXPECT_EQ(f.count, before + 1);
        ASSERT_EQ(f.width, 16);
        ASSERT_EQ(f.height, 8);
        EXPECT_EQ(static_cast<uint8_t>(f.rgba[0]), 255);
        // 0.5 * 255 is 127.5, which may be stored as 127 or 128.
        EXPECT_NEAR(static_cast<uint8_t>(f.rgba[1]), 128, 1);
        EXPECT_EQ(static_cast<uint8_t>(f.rgba[2]), 0);
        EXPECT_EQ(gl::GetError(), gl::NO_ERROR_);
        gl::DeleteFramebuffers(1, &fb);
        gl::DeleteRenderbuffers(1, &rb);
        GLContext::SetCurrent(nullptr);
    }
}

TEST(GLContext, UnknownApiGivesNoContext)
{
    EXPECT_EQ(GLContext::Create(4), nullptr);
    EXPECT_EQ(GLContext::Create(0), nullptr);
}
