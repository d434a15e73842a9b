// The GL interface: entry-point loading, the extension query and the error
// report against a small fake driver (exact control of names and errors),
// then against the real driver on a headless context.
#include <gtest/gtest.h>

#include <GLES3/gl32.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/GL/GLContext.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/opengles/GLInterfaceGLES.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
    // The fake driver: which names it exports, its extension list, its pending errors.
    struct FakeDriver
    {
        // Maps a name to the address the lookup returns. A name that isn't here counts as missing
        // from the driver.
        std::map<std::string, void*> exported;
        std::string extensionString;   // level 1
        // Read one by one through glGetStringi at the levels above 1.
        std::vector<std::string> extensions;
        // Pending errors, oldest first. What is left after a check shows how many the interface
        // read.
        std::vector<GLenum> errors;
        std::vector<std::string> calls;
    };
    FakeDriver* g_Driver = nullptr;

    void* FakeLookup(const char* name)
    {
        auto it = g_Driver->exported.find(name);
        return it == g_Driver->exported.end() ? nullptr : it->second;
    }
    const GLubyte* GL_APIENTRY FakeGetString(GLenum name)
    {
        // Only the extension list is answered. Version and renderer come back null, so these tests
        // load entry points but don't run Init, which would also detect caps.
        return name == GL_EXTENSIONS ? reinterpret_cast<const GLubyte*>(g_Driver->extensionString.c_str()) : nullptr;
    }
    const GLubyte* GL_APIENTRY FakeGetStringi(GLenum, GLuint i)
    {
        return i < g_Driver->extensions.size() ? reinterpret_cast<const GLubyte*>(g_Driver->extensions[i].c_str()) : nullptr;
    }
    void GL_APIENTRY FakeGetIntegerv(GLenum pname, GLint* v) { *v = pname == GL_NUM_EXTENSIONS ? static_cast<GLint>(g_Driver->extensions.size()) : 0; }
    // Hands out one error per call and then GL_NO_ERROR, as a driver does with queued errors, so a
    // loop that reads until GL_NO_ERROR comes to an end.
    GLenum GL_APIENTRY FakeGetError()
    {
        if (g_Driver->errors.empty())
            return GL_NO_ERROR;
        const GLenum e = g_Driver->errors.front();
        g_Driver->errors.erase(g_Driver->errors.begin());
        return e;
    }
    void GL_APIENTRY FakeFlush() { g_Driver->calls.push_back("flush"); }
    void GL_APIENTRY FakeFinish() { g_Driver->calls.push_back("finish"); }
    // Distinct addresses standing for driver functions that are never called.
    char g_Functions[8];

    class GLInterfaceFake : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            g_Driver = &driver;
            // The functions the interface may really call. A test adds placeholder addresses for
            // the others, which it only compares.
            driver.exported = {{"glGetString", reinterpret_cast<void*>(&FakeGetString)},
                               {"glGetStringi", reinterpret_cast<void*>(&FakeGetStringi)},
                               {"glGetIntegerv", reinterpret_cast<void*>(&FakeGetIntegerv)},
                               {"glGetError", reinterpret_cast<void*>(&FakeGetError)},
                               {"glFlush", reinterpret_cast<void*>(&FakeFlush)},
                               {"glFinish", reinterpret_cast<void*>(&FakeFinish)}};
            // The map is searched at each load, so a test can change the exports and call
            // LoadEntryPoints again.
            gl.SetSymbolLookup(&FakeLookup);
        }
        void TearDown() override
        {
            const char* argv[] = {"test"};
            ParseBootOptions(1, argv);
            // `gl` dies with the fixture, so the global pointer must not keep its address.
            SetCurrentGLInterface(nullptr);
            GetGfxDeviceCaps() = GfxDeviceCaps();
        }
        FakeDriver driver;
        GLInterfaceGLES gl;
    };
}

TEST_F(GLInterfaceFake, LevelOneExtensionsNeedTheWholeNameAndEXTBeatsNV)
{
    // The first name contains GL_EXT_draw_buffers as its beginning. A plain substring search would
    // take that extension as present and pick the EXT function.
    driver.extensionString = "GL_EXT_draw_buffers_indexed GL_NV_draw_buffers GL_OES_texture_3D";
    // Both suffixed functions are exported throughout the test, so the choice between them rests
    // on the extension string alone.
    driver.exported["glDrawBuffersNV"] = &g_Functions[0];
    driver.exported["glDrawBuffersEXT"] = &g_Functions[1];
    driver.exported["glTexImage3DOES"] = &g_Functions[2];
    gl.LoadEntryPoints(1);
    EXPECT_FALSE(gl.HasExtension("GL_EXT_draw_buffers"));   // only the start of a longer name
    EXPECT_TRUE(gl.HasExtension("GL_NV_draw_buffers"));
    EXPECT_TRUE(gl.HasExtension("GL_OES_texture_3D"));     // the last name of the list
    EXPECT_EQ(gl.Entry(kGL_glDrawBuffers), &g_Functions[0]);
    // The core name glTexImage3D isn't exported; its slot is filled from the OES function because
    // the extension is listed.
    EXPECT_EQ(gl.Entry(kGL_glTexImage3D), &g_Functions[2]);
    // Level 1 returns the driver's string unchanged; the later levels build their own.
    EXPECT_EQ(gl.GetExtensionsString(), driver.extensionString);

    driver.extensionString = "GL_EXT_draw_buffers GL_NV_draw_buffers";
    gl.LoadEntryPoints(1);
    // Both extensions are listed now and EXT wins. The second load also replaced the NV address
    // the first one had put in this slot.
    EXPECT_EQ(gl.Entry(kGL_glDrawBuffers), &g_Functions[1]);
}

TEST_F(GLInterfaceFake, LaterLevelsCompareWholeNamesAndSuffixedNamesFillOnlyEmptyEntries)
{
    driver.extensions = {"GL_EXT_discard_framebuffer", "GL_KHR_blend_equation_advanced"};
    // The core and the EXT function are both available here, so the test can tell filling an empty
    // slot from overwriting one.
    driver.exported["glInvalidateFramebuffer"] = &g_Functions[0];
    driver.exported["glDiscardFramebufferEXT"] = &g_Functions[1];
    driver.exported["glBlendBarrierKHR"] = &g_Functions[2];
    driver.exported["glRenderbufferStorageMultisample"] = &g_Functions[3];
    driver.exported["glRenderbufferStorageMultisampleEXT"] = &g_Functions[4];
    driver.exported["glLabelObjectEXT"] = &g_Functions[5];
    gl.LoadEntryPoints(2);
    EXPECT_TRUE(gl.HasExtension("GL_EXT_discard_framebuffer"));
    EXPECT_FALSE(gl.HasExtension("GL_EXT_discard"));
    EXPECT_EQ(gl.Entry(kGL_glInvalidateFramebuffer), &g_Functions[0]);          // the core entry stays
    // The core glBlendBarrier isn't exported, so its slot was empty and the KHR function could
    // fill it.
    EXPECT_EQ(gl.Entry(kGL_glBlendBarrier), &g_Functions[2]);
    EXPECT_EQ(gl.Entry(kGL_glRenderbufferStorageMultisample), &g_Functions[4]);  // EXT replaces the core one
    EXPECT_EQ(gl.Entry(kGL_glLabelObjectEXT), &g_Functions[5]);
    EXPECT_EQ(gl.Entry(kGL_glDispatchCompute), nullptr);                          // not exported
    // Built from the indexed names with a space before each one, hence the leading space.
    EXPECT_EQ(gl.GetExtensionsString(), " GL_EXT_discard_framebuffer GL_KHR_blend_equation_advanced");

    // With "no-extensions" stage 3 leaves every entry as stage 1 did.
    const char* argv[] = {"player", "-no-extensions"};
    ParseBootOptions(2, argv);
    // With the core function gone the slot is empty, and glDiscardFramebufferEXT, still exported
    // and still listed, could fill it. A null entry below therefore shows that the suffixed names
    // weren't tried.
    driver.exported.erase("glInvalidateFramebuffer");
    gl.LoadEntryPoints(2);
    // The driver still lists the extension; the switch makes the query deny it as well.
    EXPECT_FALSE(gl.HasExtension("GL_EXT_discard_framebuffer"));
    EXPECT_EQ(gl.Entry(kGL_glInvalidateFramebuffer), nullptr);
    EXPECT_EQ(gl.Entry(kGL_glBlendBarrier), nullptr);
}

TEST_F(GLInterfaceFake, ThirteenErrorsGiveElevenMessagesThenTheNoteAndTwoStayPending)
{
    gl.LoadEntryPoints(2);
    // Thirteen errors with two special ones in front: a known code other than the rest, and a code
    // no GL error has.
    driver.errors.assign(13, GL_INVALID_ENUM);
    driver.errors[0] = GL_OUT_OF_MEMORY;
    driver.errors[1] = 0x1234;
    LogCapture log;
    // Each error read gives one message, and reading stops after the eleventh, so 13 - 11 = 2 stay
    // in the queue.
    gl.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", "file.cpp", 7);
    const auto messages = log.Messages();
    ASSERT_EQ(messages.size(), 11u);
    // The caller's text, the error's name and its explanation, joined by colons. A code outside
    // the known ones gets "Unknown error" and no name.
    EXPECT_EQ(messages[0], "OPENGL NATIVE PLUG-IN ERROR: GL_OUT_OF_MEMORY: Not enough memory left to execute command");
    EXPECT_EQ(messages[1], "OPENGL NATIVE PLUG-IN ERROR: Unknown error");
    EXPECT_EQ(messages[2], "OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_ENUM: enum argument out of range");
    // The note is looked for in the console text; it isn't one of the eleven messages.
    EXPECT_NE(log.ConsoleText().find("GLES: error count exceeds 10, stop reporting errors\n"), std::string::npos);
    EXPECT_EQ(driver.errors.size(), 2u);
    // The caller's line travels with the message, so the log points at the GL call and not at the
    // checker.
    EXPECT_EQ(log.Records()[0].line, 7);

    log.Clear();
    // Without a caller's text the message starts at the error's name. The two errors left over are
    // read now, too few to bring the note again.
    gl.CheckErrors(nullptr, "file.cpp", 8);
    EXPECT_TRUE(log.ExpectMessages({"GL_INVALID_ENUM: enum argument out of range", "GL_INVALID_ENUM: enum argument out of range"}));
}

TEST_F(GLInterfaceFake, SubmitAndLabelsCallOnlyWhatTheyShould)
{
    gl.LoadEntryPoints(2);
    gl.Submit(0);
    gl.Submit(1);
    gl.Submit(2);
    // Three submits give two calls: 0 does nothing, 1 flushes and 2 finishes.
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"flush", "finish"}));
    // Labels detected but without the driver's function: nothing is called through a null pointer.
    GetGfxDeviceCaps().hasDebugLabel = true;
    // The caps promise labels but glLabelObjectEXT was never exported, so the entry is null and
    // the call has to return without using it.
    gl.SetObjectLabel(kGLObjectTexture, 1, 4, "name");
    char text[8] = {};
    // No real length is negative, so a -1 that survives shows that nothing was written.
    int length = -1;
    gl.GetObjectLabel(kGLObjectTexture, 1, 8, &length, text);
    EXPECT_EQ(length, -1);
}

TEST(GLInterfaceDriver, LoadsCoreAndSuffixedEntryPointsAndReportsRealErrors)
{
    if (!pal::IsGLAvailable())
        GTEST_SKIP() << "no OpenGL ES driver";
    std::shared_ptr<pal::GLContext> context = pal::GLContext::Create(pal::kGLApiES3);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(pal::GLContext::SetCurrent(context.get()));
    GLInterfaceGLES gl;
    // Unlike the fake tests, this runs the whole start: it loads the entries, makes `gl` current
    // and puts the level into the global caps.
    gl.Init(2);
    EXPECT_EQ(GetCurrentGLInterface(), &gl);
    EXPECT_EQ(GetGfxDeviceCaps().contextLevel, 2);
    // Includes functions that came with ES 3.0, such as glMapBufferRange, next to ones ES 2
    // already has.
    for (GLEntry e : {kGL_glActiveTexture, kGL_glDrawElements, kGL_glGetStringi, kGL_glMapBufferRange, kGL_glBlitFramebuffer})
        EXPECT_NE(gl.Entry(e), nullptr) << e;
    // The argument is the interface's own index, not a GL enum.
    EXPECT_NE(gl.GetString(2).find("OpenGL ES"), std::string::npos);
    // The space in front of the name shows the list was built from the indexed names.
    EXPECT_NE(gl.GetExtensionsString().find(" GL_"), std::string::npos);
    // The label function only the extension lookup finds.
    if (gl.HasExtension("GL_EXT_debug_label"))
    {
        EXPECT_NE(gl.Entry(kGL_glLabelObjectEXT), nullptr);
    }
    EXPECT_GT(gl.GetInteger(GL_MAX_TEXTURE_SIZE), 0);

    LogCapture log;
    // Not a texture target, so the driver itself raises GL_INVALID_ENUM. Exactly one message is
    // expected, so an error still pending from Init would fail the test too.
    gl.Fn<PFNGLBINDTEXTUREPROC>(kGL_glBindTexture)(0x1234, 0);
    gl.CheckErrors(nullptr, __FILE__, __LINE__);
    EXPECT_TRUE(log.ExpectMessages({"GL_INVALID_ENUM: enum argument out of range"}));
    pal::GLContext::SetCurrent(nullptr);
    // No fixture cleans up here; the interface is a local and has to be withdrawn before it is
    // destroyed.
    SetCurrentGLInterface(nullptr);
    GetGfxDeviceCaps() = GfxDeviceCaps();
}
