// The OpenGL ES device on the headless driver: creation at the driver's level,
// the state cache seen through a counting wrapper, clears read back.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>

#include "Runtime/Testing/LogCapture.h"

using namespace glestest;

namespace
{
    // The text includes the closing newline and a fixed context handle of 7, so it matches only
    // while the fixture's context reports that handle. levelName brings its own leading space,
    // which leaves two spaces after "Context level".
    std::string ExpectedLine(int major, int minor, const char* levelName)
    {
        char line[256];
        std::snprintf(line, sizeof(line), "OPENGL LOG: Creating OpenGL ES %d.%d graphics device ; Context level %s ; Context handle 7\n", major, minor,
                      levelName);
        return line;
    }
}

// Run again under MESA_GLES_VERSION_OVERRIDE=3.0 and 2.0 (see CMakeLists).
TEST_F(GLESDeviceTest, ComesUpAtTheLevelOfItsDriverAndPrintsItsCreationLine)
{
    const std::string printed = CreateDevice();
    ASSERT_NE(device, nullptr);
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // A major version other than 2 takes the level 2 branch. A 3.1 driver is therefore expected to
    // print "OpenGL ES 3.1" while the level name beside it still says "<OpenGL ES 3.0>".
    const bool es2 = caps.glMajorVersion == 2;
    EXPECT_EQ(device->GetContextLevel(), es2 ? 1 : 2);
    EXPECT_EQ(device->GetRenderer(), es2 ? kGfxRendererOpenGLES20 : kGfxRendererOpenGLES3x);
    EXPECT_NE(printed.find(ExpectedLine(caps.glMajorVersion, caps.glMinorVersion, es2 ? " <OpenGL ES 2.0>" : " <OpenGL ES 3.0>")), std::string::npos)
        << printed;
    // Checked only when the override is set. The comparison is on text, so "3.0" needs major 3 and
    // minor 0, and this proves that the run really got the version it asked for.
    if (const char* v = std::getenv("MESA_GLES_VERSION_OVERRIDE"))
    {
        EXPECT_EQ(std::to_string(caps.glMajorVersion) + "." + std::to_string(caps.glMinorVersion), v);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, ForceClampedNamesTheLevelWithoutExtensionsAndDropsTheFreeOnes)
{
    // The first device only records what the driver offers. The two flags are copied out because
    // the global caps are overwritten before the second device is created.
    CreateDevice();
    const bool s3tc = GetGfxDeviceCaps().hasS3TC;
    const bool aniso = GetGfxDeviceCaps().hasAnisoFilter;
    device.reset();
    // The caps are global and outlive the device, so they go back to their defaults here; nothing
    // detected for the first device can then pass for a result of the second.
    GetGfxDeviceCaps() = GfxDeviceCaps();
    const char* argv[] = {"player", "-force-clamped"};
    ParseBootOptions(2, argv);
    const std::string printed = CreateDevice();
    const bool es2 = GetGfxDeviceCaps().glMajorVersion == 2;
    EXPECT_NE(printed.find(es2 ? " <OpenGL ES 2.0 (no extensions)>" : " <OpenGL ES 3.0 (no extensions)>"), std::string::npos) << printed;
    EXPECT_FALSE(GetGfxDeviceCaps().hasS3TC);
    EXPECT_FALSE(GetGfxDeviceCaps().hasAnisoFilter);
    // Without this, the two false flags above could simply mean that the driver lacks the
    // features. On ES 2.0 the recorded flags are not checked.
    if (!es2)
    {
        // What the driver offers without the switch.
        EXPECT_TRUE(s3tc);
        EXPECT_TRUE(aniso);
    }
}

TEST_F(GLESDeviceTest, NoExtensionsHidesEveryExtensionFromDetection)
{
    const char* argv[] = {"player", "-no-extensions"};
    // The switch has to be parsed before CreateDevice, because detection runs during creation. The
    // checks cover both ends: the extension query itself and the caps flags.
    ParseBootOptions(2, argv);
    CreateDevice();
    for (const char* e : {"GL_EXT_texture_compression_s3tc", "GL_KHR_debug", "GL_EXT_texture_filter_anisotropic"})
        EXPECT_FALSE(device->GL().HasExtension(e)) << e;
    EXPECT_FALSE(GetGfxDeviceCaps().hasS3TC);
    EXPECT_FALSE(GetGfxDeviceCaps().hasKHRDebug);
    EXPECT_FALSE(GetGfxDeviceCaps().hasAnisoFilter);
    // The device still renders.
    device->BeginFrame();
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    EXPECT_EQ(Pixel(1, 1)[2], 255);
}

TEST_F(GLESDeviceTest, UnchangedStateReachesNoGL)
{
    CreateDevice();
    // Wrapped after creation, so the calls made while the device comes up are not counted.
    WrapStateEntries(device->GL());
    GfxDeviceGLES& d = *device;

    // Each description has to differ from what the device already holds. If one matched the
    // current state, its first set would send nothing and the "first set reaches GL" check would
    // fail.
    GfxBlendState alpha;
    alpha.srcBlend = 5;   // source alpha
    alpha.dstBlend = 10;  // one minus source alpha
    GfxDepthState depth;
    depth.depthFunc = 2;  // less
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    GfxRasterState raster;
    raster.cullMode = 1;
    uint8_t white[4] = {255, 255, 255, 255};
    // The upload happens before the counts are reset, so the texture case counts only what
    // SetTextures sends.
    const TextureID tex = CreateNewTextureID();
    d.UploadTexture2D(tex, kTexDim2D, white, 4, 1, 1, 4 /* RGBA32 */, 1, 0, 0);
    GfxTextureParam param;
    param.unit = 3;
    param.textureID = tex;
    GLuint program = LinkProgram("attribute vec4 _glesVertex; void main() { gl_Position = _glesVertex; }",
                                 "precision mediump float; void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_NE(program, 0u);

    struct Case
    {
        const char* what;
        std::function<void()> set;
    };
    // The lambdas capture by reference and build their state object on each call, so the second
    // call goes through interning as well as through the cache. The texture and program cases
    // repeat the same id instead.
    const Case cases[] = {
        {"blend", [&] { d.SetBlendState(d.CreateBlendState(alpha)); }},
        {"depth", [&] { d.SetDepthState(d.CreateDepthState(depth)); }},
        {"stencil", [&] { d.SetStencilState(d.CreateStencilState(stencil), 3); }},
        {"raster", [&] { d.SetRasterState(d.CreateRasterState(raster)); }},
        {"texture", [&] { d.SetTextures(kShaderStageFragment, 1, &param); }},
        {"program", [&] { d.State().UseProgram(program); }},
    };
    for (const Case& c : cases)
    {
        ResetCounts();
        c.set();
        EXPECT_GT(TotalCalls(), 0) << c.what << ": the first set reaches GL";
        ResetCounts();
        c.set();
        EXPECT_EQ(TotalCalls(), 0) << c.what << ": the same state again";
    }
    // A state interned twice is one object, so a rebuilt description costs nothing either.
    ResetCounts();
    GfxBlendState again = alpha;
    d.SetBlendState(d.CreateBlendState(again));
    EXPECT_EQ(TotalCalls(), 0);
    // Changing only the depth function calls only glDepthFunc.
    ResetCounts();
    // The depth case left function 2 current, and the other depth fields are unchanged. Going from
    // 2 to 4 must therefore give a total of exactly one call.
    depth.depthFunc = 4;
    d.SetDepthState(d.CreateDepthState(depth));
    EXPECT_EQ(g_Calls[kGL_glDepthFunc], 1);
    EXPECT_EQ(TotalCalls(), 1);
    d.State().DeleteProgram(program);
    // GL may hand out a deleted program name again. If the cache still held it, using a new
    // program with that name would be skipped as unchanged.
    EXPECT_EQ(d.State().CurrentProgram(), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Descriptions are built on the stack with whatever padding bytes were there; equal fields
// must intern to one object whatever those bytes hold.
TEST_F(GLESDeviceTest, EqualDescriptionsInternToOneStateWhateverTheirPaddingHolds)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    // Fills 64 bytes with a pattern and lets make construct the state on top, so the padding keeps
    // the pattern. The placement new has no parentheses, since value initialisation could zero the
    // padding. A state type must fit in the 64 bytes.
    auto build = [](unsigned char* storage, unsigned char fill, auto make) {
        std::memset(storage, fill, 64);
        return make(storage);
    };
    alignas(16) unsigned char a[64], b[64];
    const GfxDepthState* da = build(a, 0x00, [](unsigned char* m) { auto* s = new (m) GfxDepthState; s->depthFunc = 2; return s; });
    const GfxDepthState* db = build(b, 0xA5, [](unsigned char* m) { auto* s = new (m) GfxDepthState; s->depthFunc = 2; return s; });
    // Guards the test itself: if the bytes were equal, the interning check below would pass even
    // for a plain byte comparison.
    ASSERT_NE(std::memcmp(da, db, sizeof(GfxDepthState)), 0) << "the padding differs, as it does on the stack";
    // Interning is checked by address: both calls must return the same pointer.
    EXPECT_EQ(d.CreateDepthState(*da), d.CreateDepthState(*db));
    const GfxStencilState* sa = build(a, 0x00, [](unsigned char* m) { auto* s = new (m) GfxStencilState; s->stencilEnable = true; return s; });
    const GfxStencilState* sb = build(b, 0xA5, [](unsigned char* m) { auto* s = new (m) GfxStencilState; s->stencilEnable = true; return s; });
    EXPECT_EQ(d.CreateStencilState(*sa), d.CreateStencilState(*sb));
    const GfxRasterState* ra = build(a, 0x00, [](unsigned char* m) { auto* s = new (m) GfxRasterState; s->cullMode = 0; return s; });
    const GfxRasterState* rb = build(b, 0xA5, [](unsigned char* m) { auto* s = new (m) GfxRasterState; s->cullMode = 0; return s; });
    EXPECT_EQ(d.CreateRasterState(*ra), d.CreateRasterState(*rb));
    // Different fields still make different states.
    GfxDepthState other;
    other.depthWrite = false;
    EXPECT_NE(d.CreateDepthState(other), d.CreateDepthState(*da));
}

TEST_F(GLESDeviceTest, HandlingAnInvalidStateForgetsTheCacheAndRebuildsOnlyALostContext)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    WrapStateEntries(d.GL());
    GfxBlendState alpha;
    alpha.srcBlend = 5;
    alpha.dstBlend = 10;
    auto* blend = d.CreateBlendState(alpha);
    d.SetBlendState(blend);
    LogCapture log;
    // Static, so that a lambda without captures can read it while the loop changes it.
    static bool lost = false;
    GetGfxDeviceGLESHooks().contextMustBeRecreated = [] { return lost; };
    for (bool contextLost : {false, true})
    {
        lost = contextLost;
        EXPECT_TRUE(d.HandleInvalidState());
        ResetCounts();
        // This is the same pointer that was set before. With the cache intact it would send
        // nothing, so calls here show that the cache was dropped, with or without a lost context.
        d.SetBlendState(blend);
        EXPECT_GT(TotalCalls(), 0) << "the cached blend state was forgotten";
        // Only a lost context reloads the resources (which says it cannot reload shaders here).
        if (contextLost)
            EXPECT_TRUE(log.ExpectMessages({"Cannot reload shaders on this platform"}));
        else
            EXPECT_TRUE(log.ExpectNothing());
        // Emptied so that the next round judges only its own messages.
        log.Clear();
    }
    // The hooks are global, so the lambda is removed before it can affect later tests.
    GetGfxDeviceGLESHooks().contextMustBeRecreated = nullptr;

    // Smoothed lines exist on desktop core contexts only: an ES device leaves GL alone.
    ResetCounts();
    d.SetLineSmoothing(true);
    EXPECT_EQ(TotalCalls(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, ResetLeavesTexturesUnboundAndUnitZeroActive)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    uint8_t white[4] = {255, 255, 255, 255};
    const TextureID tex = CreateNewTextureID();
    d.UploadTexture2D(tex, kTexDim2D, white, 4, 1, 1, 4, 1, 0, 0);
    GfxTextureParam param;
    param.unit = 2;
    param.textureID = tex;
    d.SetTextures(kShaderStageFragment, 1, &param);
    d.InvalidateState();
    // Both start at values the checks below reject, so a query that writes nothing cannot pass.
    GLint active = 0, bound = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    // Unit 2 is selected directly in GL, behind the cache's back. Unit 0 is made active again
    // afterwards so that GL and the cache agree before the device is used further.
    glActiveTexture(GL_TEXTURE2);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(d.State().BoundTexture(2), 0u);
    // Deleting a bound texture unbinds it from the cache as well.
    d.SetTextures(kShaderStageFragment, 1, &param);
    // The texture is bound again first because the reset emptied the unit; otherwise the check
    // would pass without the deletion doing anything.
    d.DeleteTexture(tex);
    EXPECT_EQ(d.State().BoundTexture(2), 0u);
}

TEST_F(GLESDeviceTest, ClearsReadBackAsTheClearedColour)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    d.BeginFrame();
    struct Case
    {
        ColorRGBAf color;
        std::array<int, 4> expected;
    };
    // Expected bytes are the channel times 255: 0.5 gives 127.5, so 128, and 0.25 gives 63.75, so
    // 64. The tolerance of 1 absorbs the driver's rounding.
    for (const Case& c : {Case{ColorRGBAf(1, 0, 0, 1), {255, 0, 0, 255}}, Case{ColorRGBAf(0, 0.5f, 1, 0.25f), {0, 128, 255, 64}},
                          Case{ColorRGBAf(0, 0, 0, 0), {0, 0, 0, 0}}})
    {
        d.Clear(kGfxClearAll, c.color, 1.0f, 0);
        // Two opposite corners and an inner point, so a clear confined to part of the target is
        // noticed.
        for (auto xy : {std::pair{0, 0}, std::pair{kWidth - 1, kHeight - 1}, std::pair{kWidth / 2, kHeight / 3}})
        {
            const std::array<int, 4> p = Pixel(xy.first, xy.second);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(p[i], c.expected[i], 1) << "channel " << i << " at " << xy.first << "," << xy.second;
        }
    }
    // A colour mask of 0 from the caller does not stop the clear.
    GfxBlendState none;
    // The last clear left every channel at 0, so a green of 255 can come only from the clear made
    // under this mask.
    none.renderTargetWriteMask = 0;
    d.SetBlendState(d.CreateBlendState(none));
    d.Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    EXPECT_EQ(Pixel(5, 5)[1], 255);
    d.EndFrame();
    d.PresentBackBuffer();
    // Exactly one: ending the frame must not present by itself.
    EXPECT_EQ(g_Presents, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
