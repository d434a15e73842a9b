// Capability detection against a fake driver whose version, strings, limits
// and extensions each case sets, then against the real driver.
#include <gtest/gtest.h>

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/GL/GLContext.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLCapsGLES.h"
#include "Runtime/GfxDevice/opengles/GLInterfaceGLES.h"

namespace
{
    // What one test makes the driver say. The GL entry points below are plain functions with the
    // driver's signatures and have no object argument, so they reach this through g_Driver.
    struct Driver
    {
        std::string renderer = "Test GPU";
        std::string version = "OpenGL ES 3.0 TestDriver";
        std::vector<std::string> extensions;
        // The space-separated list that glGetString(GL_EXTENSIONS) returns; glGetStringi walks the
        // vector above instead. The two are independent, so a case has to fill the one its level
        // reads.
        std::string extensionString;
        std::map<GLenum, GLint> integers;
    };
    // Set by SetUp to the running fixture's member. The fake entry points dereference it without a
    // check, so they can only be called while a fixture is alive.
    Driver* g_Driver = nullptr;

    const GLubyte* GL_APIENTRY GetString(GLenum name)
    {
        // Any name other than these three, GL_VENDOR included, falls through to the fixed vendor
        // text, so the result is never null. The pointers belong to the driver's strings and stay
        // valid only until a test assigns new ones.
        const std::string* s = name == GL_RENDERER ? &g_Driver->renderer : name == GL_VERSION ? &g_Driver->version : name == GL_EXTENSIONS ? &g_Driver->extensionString : nullptr;
        static const char* vendor = "Test Vendor";
        return s ? reinterpret_cast<const GLubyte*>(s->c_str()) : reinterpret_cast<const GLubyte*>(vendor);
    }
    const GLubyte* GL_APIENTRY GetStringi(GLenum, GLuint i)
    {
        return i < g_Driver->extensions.size() ? reinterpret_cast<const GLubyte*>(g_Driver->extensions[i].c_str()) : nullptr;
    }
    void GL_APIENTRY GetIntegerv(GLenum pname, GLint* v)
    {
        // The count comes from the vector itself, so it always agrees with the indexes GetStringi
        // accepts.
        if (pname == GL_NUM_EXTENSIONS)
            *v = static_cast<GLint>(g_Driver->extensions.size());
        else
        {
            // A limit the case didn't set reads as 0 instead of leaving the caller's variable
            // untouched.
            auto it = g_Driver->integers.find(pname);
            *v = it == g_Driver->integers.end() ? 0 : it->second;
        }
    }
    // Resolves just the three query functions. Any other name gives null, so detection runs here
    // with the rest of its entry table empty.
    void* Lookup(const char* name)
    {
        const std::string n = name;
        if (n == "glGetString") return reinterpret_cast<void*>(&GetString);
        if (n == "glGetStringi") return reinterpret_cast<void*>(&GetStringi);
        if (n == "glGetIntegerv") return reinterpret_cast<void*>(&GetIntegerv);
        return nullptr;
    }

    class GLCapsDetection : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            g_Driver = &driver;
            // The caps are one global record. Detection writes into it, so a field left by an
            // earlier test could otherwise pass for a detected one.
            GetGfxDeviceCaps() = GfxDeviceCaps();
            // Several limits lie above what the caps accept, so that the clamping shows: 16
            // attributes, 12 color attachments and 96 texture units are expected back as 11, 8 and
            // 32.
            driver.integers = {{GL_MAJOR_VERSION, 3},         {GL_MINOR_VERSION, 0},          {GL_MAX_TEXTURE_SIZE, 4096},
                               {GL_MAX_SAMPLES, 4},           {GL_MAX_VERTEX_ATTRIBS, 16},    {GL_MAX_COLOR_ATTACHMENTS, 12},
                               {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 96}, {GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 16}, {GL_MAX_RENDERBUFFER_SIZE, 8192}};
            // The lookup has to be in place before Detect, since LoadEntryPoints resolves names
            // through it.
            gl.SetSymbolLookup(&Lookup);
        }
        void TearDown() override
        {
            const char* argv[] = {"test"};
            // Boot options are global too. Parsing a command line with only the program name keeps
            // a switch such as -force-clamped from reaching the next test.
            ParseBootOptions(1, argv);
            GetGfxDeviceCaps() = GfxDeviceCaps();
        }
        // Runs entry-point loading and detection as a device start would, and returns the level
        // detection settled on. The level goes in by reference and may come back changed; the
        // printed lines end up in `console`. Loading comes first because detection queries the
        // driver through the loaded entries.
        int Detect(int requested)
        {
            ::testing::internal::CaptureStdout();
            gl.LoadEntryPoints(requested);
            int level = requested;
            DetectCapsGLES(gl, level);
            console = ::testing::internal::GetCapturedStdout();
            return level;
        }
        Driver driver;
        GLInterfaceGLES gl;
        std::string console;
    };
}

TEST_F(GLCapsDetection, AnES30DriverUnderALevelFourRequestEndsAtLevelTwo)
{
    driver.extensions = {"GL_EXT_debug_label", "GL_KHR_texture_compression_astc_ldr"};
    // Level 4 is kept on a 3.1 driver (see the table in LevelRulesAndTheVersionTable); this one
    // reports 3.0, so the level falls to 2.
    EXPECT_EQ(Detect(4), 2);
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    EXPECT_EQ(caps.contextLevel, 2);
    EXPECT_EQ(caps.shaderLevel, 40);
    EXPECT_FALSE(caps.hasCompute);
    EXPECT_TRUE(caps.isES);
    EXPECT_FALSE(caps.isNotES);
    EXPECT_TRUE(caps.isPowerVR);   // whatever the renderer says
    EXPECT_FALSE(caps.isOldGLES2Gpu);
    EXPECT_TRUE(caps.hasDebugLabel);
    // Format 48 is expected with the ASTC extension listed above; format 30 gets nothing from this
    // driver's list.
    EXPECT_TRUE(caps.supportsTextureFormat[48]);
    EXPECT_FALSE(caps.supportsTextureFormat[30]);
    // The caps' limits.
    EXPECT_EQ(caps.maxVertexAttribs, 11);
    EXPECT_EQ(caps.maxMRTs, 8);
    EXPECT_EQ(caps.maxTexUnits, 32);
    // Follows the renderbuffer limit of 8192, not the 4096 given for GL_MAX_TEXTURE_SIZE.
    EXPECT_EQ(caps.maxRenderTextureSize, 8192);
    // Strings and the console lines.
    EXPECT_EQ(caps.driverVersionString, "TestDriver");
    // The API version keeps the whole string, while the driver version is only what follows
    // "OpenGL ES 3.0 ".
    EXPECT_EQ(caps.apiVersionString, "OpenGL ES 3.0 TestDriver");
    // Searched as a substring, so other console lines may come before or after, but these four
    // must be adjacent and in this order.
    EXPECT_NE(console.find("Renderer: Test GPU\nVendor:   Test Vendor\nVersion:  OpenGL ES 3.0 TestDriver\nGLES:     3\n"), std::string::npos);
    // An empty answer means the requirements are met; otherwise the string carries the complaint.
    EXPECT_EQ(CheckGpuRequirements(caps, kGfxRendererOpenGLES3x), "");
}

// A Metal device earlier in the process left its immediate-mode and clear settings in the caps.
TEST_F(GLCapsDetection, AnotherAPIsDeviceSettingsDoNotOutliveIt)
{
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // Each field gets the opposite of the value expected after detection. Detect doesn't reset the
    // record itself, so the checks pass only if detection writes all three.
    caps.immediateUsesDynamicVBO = false;
    caps.immediateUsesGenericAttributes = true;
    caps.clearResolvedOnTargetSwitch = true;
    Detect(2);
    EXPECT_TRUE(caps.immediateUsesDynamicVBO);
    EXPECT_FALSE(caps.immediateUsesGenericAttributes);
    EXPECT_FALSE(caps.clearResolvedOnTargetSwitch);
}

TEST_F(GLCapsDetection, LevelRulesAndTheVersionTable)
{
    struct Case
    {
        int requested, major, minor, level, shaderLevel;
    };
    // A newer driver doesn't raise a request: 2 on 3.2 stays 2. Too old a driver lowers it: 3 on
    // 3.0 becomes 2. Request 13 takes its level from the version: 4.3 gives 11, 3.3 gives 7 and
    // 3.1 gives 6.
    for (Case c : {Case{2, 3, 2, 2, 40}, Case{4, 3, 1, 4, 50}, Case{3, 3, 0, 2, 40}, Case{8, 4, 1, 8, 40}, Case{13, 4, 3, 11, 50}, Case{13, 3, 3, 7, 40},
                   Case{13, 3, 1, 6, 40}})
    {
        // Only the version changes between cases. The caps aren't reset, so each run has to
        // overwrite the level and shader level of the one before.
        driver.integers[GL_MAJOR_VERSION] = c.major;
        driver.integers[GL_MINOR_VERSION] = c.minor;
        EXPECT_EQ(Detect(c.requested), c.level) << c.requested << " on " << c.major << "." << c.minor;
        EXPECT_EQ(GetGfxDeviceCaps().shaderLevel, c.shaderLevel) << c.requested << " on " << c.major << "." << c.minor;
    }
    // Level 1 takes the version as 2.0 and reads no limit from the driver.
    driver.renderer = "Mali-400 MP";
    driver.version = "OpenGL ES 2.0";
    driver.extensionString = "GL_OES_depth_texture GL_OES_texture_3D";
    EXPECT_EQ(Detect(1), 1);
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // The fake still answers 3 for GL_MAJOR_VERSION, left there by the last case of the loop, so
    // this 2 can't have come from the driver's integers.
    EXPECT_EQ(caps.glMajorVersion, 2);
    EXPECT_TRUE(caps.isOldGLES2Gpu);
    EXPECT_TRUE(caps.isMali);
    EXPECT_TRUE(caps.isGLES2);
    EXPECT_TRUE(caps.hasDepthTextures);
    EXPECT_TRUE(caps.has3DTextures);
    EXPECT_FALSE(caps.has2DArrayTextures);
    EXPECT_EQ(caps.npotSupport, 1);
}

TEST_F(GLCapsDetection, ForceClampedKeepsLevelRulesButDropsFreeExtensions)
{
    driver.extensions = {"GL_EXT_texture_filter_anisotropic", "GL_KHR_blend_equation_advanced", "GL_IMG_texture_compression_pvrtc",
                         "GL_KHR_texture_compression_astc_ldr", "GL_EXT_texture_compression_s3tc"};
    // A run without the switch first shows that these extensions do turn the features on, so the
    // false values further down are the switch's doing.
    Detect(2);
    EXPECT_EQ(GetGfxDeviceCaps().maxAnisoLevel, 16);
    EXPECT_TRUE(GetGfxDeviceCaps().hasAdvancedBlend);
    EXPECT_TRUE(GetGfxDeviceCaps().hasS3TC);

    const char* argv[] = {"player", "-force-clamped"};
    ParseBootOptions(2, argv);
    // Without this reset the second run could inherit the first run's features.
    GetGfxDeviceCaps() = GfxDeviceCaps();
    Detect(2);
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    EXPECT_TRUE(caps.forceClamped);
    // MSAA targets and instancing come with level 2 itself, not with a listed extension, so the
    // clamp leaves them on.
    EXPECT_TRUE(caps.hasMSAARenderTargets);
    EXPECT_TRUE(caps.hasInstancing);
    // The driver still reports 16; clamped, the level drops to 1, which is no anisotropy.
    EXPECT_EQ(caps.maxAnisoLevel, 1);
    EXPECT_FALSE(caps.hasAnisoFilter);
    EXPECT_FALSE(caps.hasAdvancedBlend);
    EXPECT_FALSE(caps.hasS3TC);
    EXPECT_FALSE(caps.supportsTextureFormat[30]);
    EXPECT_FALSE(caps.supportsTextureFormat[48]);
    EXPECT_FALSE(caps.supportsTextureFormat[10]);
}

TEST(GLCapsDriver, TheHeadlessDriverAtLevelTwo)
{
    if (!pal::IsGLAvailable())
        GTEST_SKIP() << "no OpenGL ES driver";
    std::shared_ptr<pal::GLContext> context = pal::GLContext::Create(pal::kGLApiES3);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(pal::GLContext::SetCurrent(context.get()));
    GetGfxDeviceCaps() = GfxDeviceCaps();
    GLInterfaceGLES gl;
    ::testing::internal::CaptureStdout();
    // Loads the real entries, detects the caps and probes the formats; the console lines are
    // captured and dropped.
    gl.Init(2);
    ::testing::internal::GetCapturedStdout();
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    EXPECT_EQ(caps.contextLevel, 2);
    EXPECT_EQ(gl.GetContextLevel(), 2);
    // Major and minor become one comparable number: 3.0 gives 30 and 3.2 gives 32.
    EXPECT_GE(10 * caps.glMajorVersion + caps.glMinorVersion, 30);
    EXPECT_FALSE(caps.rendererString.empty());
    EXPECT_TRUE(caps.hasDepthTextures);
    EXPECT_TRUE(caps.hasDepthCubeTextures);
    EXPECT_GE(caps.maxTextureSize, 2048);
    EXPECT_LE(caps.maxVertexAttribs, 11);
    EXPECT_TRUE(CheckGpuRequirements(caps, kGfxRendererOpenGLES3x).empty());
    // The probe: formats every ES 3.0 driver renders to, the ones never probed, and no error left behind.
    for (int f : {0, 4, 5, 6, 8, 17, 18, 19})
        EXPECT_TRUE(caps.supportsRenderTextureFormat[f]) << "render texture format " << f;
    for (int f : {10, 20, 21})
        EXPECT_FALSE(caps.supportsRenderTextureFormat[f]) << "render texture format " << f;
    // GL keeps an error until it is read, so a failed probe that nobody cleared would show up
    // here.
    EXPECT_EQ(gl.Fn<PFNGLGETERRORPROC>(kGL_glGetError)(), static_cast<GLenum>(GL_NO_ERROR));
    // `caps` refers to the same global record passed here, so the next check sees what this call
    // writes.
    FinishGfxDeviceCaps(GetGfxDeviceCaps(), 0);
    EXPECT_TRUE(caps.supportsDeferredLighting);   // depth textures, depth cubes, unknown memory
    pal::GLContext::SetCurrent(nullptr);
    // `gl` is a local that Init made the current interface; the global pointer has to be cleared
    // before it goes out of scope.
    SetCurrentGLInterface(nullptr);
    GetGfxDeviceCaps() = GfxDeviceCaps();
}
