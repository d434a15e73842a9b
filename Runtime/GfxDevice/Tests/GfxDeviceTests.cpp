// The base device against the logging device: projection, ids, creation and
// threading mode, capabilities, statistics, immediate mode, dynamic batches.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
    // Each test gets a fresh LoggingGfxDevice published as the current device, with capabilities
    // at their defaults. The fixture owns whatever `device` points to at the end, so a test may
    // delete the device and put another in its place.
    class GfxDeviceFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Reset before the device is built, so that flags changed by an earlier test can't
            // reach it.
            GetGfxDeviceCaps() = GfxDeviceCaps();
            device = new LoggingGfxDevice;
            SetGfxDevice(device);
        }
        void TearDown() override
        {
            // Unpublish first: otherwise the global pointer would refer to a deleted device until
            // the next test sets it.
            SetGfxDevice(nullptr);
            delete device;
            GetGfxDeviceCaps() = GfxDeviceCaps();
        }
        LoggingGfxDevice* device = nullptr;
    };

    // Field of view 60 degrees, aspect 1.5, near plane 0.5, far plane 100. The depth test
    // evaluates view depths -0.5 and -100 and must change along with these planes.
    Matrix4x4f Perspective()
    {
        Matrix4x4f m;
        m.SetPerspective(60.0f, 1.5f, 0.5f, 100.0f);
        return m;
    }

    // Clip depth z/w of a view-space depth (the camera looks down -z).
    float ClipDepth(const Matrix4x4f& m, float viewZ)
    {
        // Matrices are stored by columns, so elements 10 and 14 are the third row and 11 and 15
        // the fourth. View x and y are taken as zero, which drops the other elements.
        const float z = m[10] * viewZ + m[14];
        const float w = m[11] * viewZ + m[15];
        return z / w;
    }
}

using GfxDeviceProjection = GfxDeviceFixture;

TEST_F(GfxDeviceProjection, DepthRangeIsKeptForMinusOneToOneAndMappedToZeroOneOtherwise)
{
    const Matrix4x4f p = Perspective();
    Matrix4x4f same = p;
    // With the first flag set the matrix must come back bit for bit, although the last flag asks
    // for inverted Y. The flip further down is requested with the first flag false.
    device->CalculateDeviceProjectionMatrix(same, true, true);
    EXPECT_EQ(std::memcmp(same.m_Data, p.m_Data, sizeof(p.m_Data)), 0);

    Matrix4x4f zeroOne = p;
    device->CalculateDeviceProjectionMatrix(zeroOne, false, false);
    // View depth -0.5 is the near plane and -100 the far plane, so they must land on the two ends
    // of the 0..1 range. The tolerance allows for rounding in the remapping and the division.
    EXPECT_NEAR(ClipDepth(zeroOne, -0.5f), 0.0f, 1e-5f);
    EXPECT_NEAR(ClipDepth(zeroOne, -100.0f), 1.0f, 1e-5f);

    // Invert Y negates the second row only (elements 1, 5, 9, 13).
    Matrix4x4f flipped = p;
    // Compared with zeroOne rather than p: the depth remapping applies here too, and only the sign
    // of the second row may differ.
    device->CalculateDeviceProjectionMatrix(flipped, false, true);
    for (int i = 0; i < 16; ++i)
    {
        // In column storage the index modulo 4 is the row, so 1, 5, 9 and 13 give remainder 1.
        const bool secondRow = i % 4 == 1;
        EXPECT_EQ(flipped[i], secondRow ? -zeroOne[i] : zeroOne[i]) << "element " << i;
    }
}

TEST_F(GfxDeviceProjection, InvertingTwiceFlipsOnceAndRestoringIsBitExact)
{
    device->SetProjectionMatrix(Perspective());
    device->SetViewMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()).SetTranslate(Vector3f(1, 2, 3)));
    // Both saved matrices are copies on purpose. The device changes its own in place, and a
    // reference would end up comparing the new value with itself.
    const Matrix4x4f before = device->GetDeviceProjectionMatrix();
    const Matrix4x4f vpBefore = device->GetBuiltinValues().matrices[kMatViewProj];

    // The second identical call must change nothing. If the setter toggled instead of storing a
    // state, element 5 would have its old sign again below.
    device->SetInvertProjectionMatrix(true);
    device->SetInvertProjectionMatrix(true);
    const Matrix4x4f& inverted = device->GetDeviceProjectionMatrix();
    // Elements 5 and 13 belong to the Y row and change sign; element 0 belongs to the X row and
    // must not.
    EXPECT_EQ(inverted[5], -before[5]);
    EXPECT_EQ(inverted[13], -before[13]);
    EXPECT_EQ(inverted[0], before[0]);
    EXPECT_EQ(device->GetBuiltinValues().vectors[kVecProjectionParams].x, -1.0f);
    // The view is a pure translation, so element 5 of view-projection equals the projection's
    // nonzero Y scale. It therefore differs as soon as the flip reaches the combined matrix.
    EXPECT_NE(device->GetBuiltinValues().matrices[kMatViewProj][5], vpBefore[5]);

    device->SetInvertProjectionMatrix(false);
    // memcmp is stricter than comparing floats: it tells 0.0 from -0.0, so a sign left behind on a
    // zero element would show.
    EXPECT_EQ(std::memcmp(device->GetDeviceProjectionMatrix().m_Data, before.m_Data, sizeof(before.m_Data)), 0);
    EXPECT_EQ(std::memcmp(device->GetBuiltinValues().matrices[kMatViewProj].m_Data, vpBefore.m_Data, sizeof(vpBefore.m_Data)), 0);
    EXPECT_EQ(device->GetBuiltinValues().vectors[kVecProjectionParams].x, 1.0f);
}

TEST_F(GfxDeviceProjection, ViewMatrixResetsWorldSoWorldViewIsTheView)
{
    // Set before the view on purpose. If SetViewMatrix left this world matrix in place, world-view
    // would carry an extra x translation of 5.
    device->SetWorldMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()).SetTranslate(Vector3f(5, 0, 0)));
    const Matrix4x4f view = Matrix4x4f(Matrix4x4f::IdentityTag()).SetTranslate(Vector3f(0, -2, 7));
    device->SetViewMatrix(view);
    EXPECT_EQ(std::memcmp(device->GetWorldViewMatrix().m_Data, view.m_Data, sizeof(view.m_Data)), 0);
    // Checked after the world-view matrix has been read: the two lowest dirty bits must be clear
    // by then.
    EXPECT_EQ(device->GetMatrixDirtyFlags() & 3u, 0u);
    // Element 13 is the y translation. Inverting a move by (0, -2, 7) gives (0, 2, -7), hence 2.
    EXPECT_FLOAT_EQ(device->GetBuiltinValues().matrices[kMatInvView][13], 2.0f);
}

TEST(GfxDeviceTextureIDs, StartAtElevenAndStayUniqueAcrossThreads)
{
    // This binary asks for no id before this case's first run; the counter is process-wide.
    static bool first = true;
    // When the tests are repeated in one process the counter goes on from where it was, so only
    // the first run can expect exactly 11.
    const TextureID start = CreateNewTextureID();
    if (first)
        EXPECT_EQ(start, 11);
    else
        EXPECT_GT(start, 11);
    first = false;
    // One vector per thread, so the threads share nothing but the id counter and push_back needs
    // no lock. The outer vector keeps its size while the threads hold references into it.
    std::vector<std::vector<TextureID>> perThread(4);
    std::vector<std::thread> threads;
    for (auto& ids : perThread)
        threads.emplace_back([&ids] {
            for (int i = 0; i < 2000; ++i)
                ids.push_back(CreateNewTextureID());
        });
    // Join before reading: the vectors are still being filled until their threads end.
    for (std::thread& t : threads)
        t.join();
    std::set<TextureID> all;
    for (const auto& ids : perThread)
        for (size_t i = 0; i < ids.size(); ++i)
        {
            EXPECT_GT(ids[i], 11);
            if (i)
            {
                // Within one thread ids must strictly rise, even though other threads take ids in
                // between.
                EXPECT_GT(ids[i], ids[i - 1]);
            }
            all.insert(ids[i]);
        }
    // 4 threads times 2000 ids. A set drops duplicates, so a single id given out twice would make
    // the size smaller than 8000.
    EXPECT_EQ(all.size(), 8000u);
}

TEST(GfxDeviceThreadingMode, OptionsProcessorsAndRendererPickTheCreationFlags)
{
    const char* argv0[] = {"player"};
    // One command line and machine, with the creation flags they must give. Flags of 0 mean
    // neither direct nor threaded.
    struct Case
    {
        std::vector<const char*> args;
        int renderer;
        int processors;
        bool batch;
        uint32_t flags;
    };
    const uint32_t kDirect = kGfxCreateDirect, kThreaded = kGfxCreateThreaded;
    // The two bits are decided separately. Direct comes from an OpenGL ES renderer or
    // -force-gfx-direct. Threaded needs more than one processor and no batch mode, unless
    // -force-gfx-mt asks for it; -force-gfx-st clears it. So ES 2 on one processor is direct only,
    // and the same kind of renderer on four is both. The upper-case row shows that option names
    // ignore case.
    const Case cases[] = {
        {{}, kGfxRendererMetal, 4, false, kThreaded},
        {{}, kGfxRendererOpenGLES3x, 4, false, kDirect | kThreaded},   // GLES never records
        {{"-force-gfx-mt"}, kGfxRendererMetal, 1, false, kThreaded},
        {{"-force-gfx-mt"}, kGfxRendererMetal, 4, true, kThreaded},   // mt beats batch mode
        {{"-force-gfx-st"}, kGfxRendererMetal, 4, false, 0},
        {{"-force-gfx-direct"}, kGfxRendererMetal, 4, false, kDirect | kThreaded},
        {{"-FORCE-GFX-DIRECT", "-force-gfx-mt"}, kGfxRendererMetal, 4, false, kDirect | kThreaded},
        {{}, kGfxRendererMetal, 4, true, 0},   // batch mode: no worker
        {{}, kGfxRendererMetal, 1, false, 0},
        {{}, kGfxRendererOpenGLES20, 1, false, kDirect},
    };
    for (const Case& c : cases)
    {
        // The program name goes first, as in a real argument list, and the options of the case
        // follow it.
        std::vector<const char*> argv(argv0, argv0 + 1);
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ParseBootOptions(static_cast<int>(argv.size()), argv.data());
        // Back to 3 before each parse, so that a case without options gets the automatic choice
        // and not the one forced by the case before it.
        SetGfxThreadingOption(3);
        ParseGfxThreadingOptions();
        EXPECT_EQ(GetGfxDeviceCreationFlags(c.renderer, c.processors, c.batch), c.flags)
            << (c.args.empty() ? "" : c.args[0]) << " renderer " << c.renderer << " processors " << c.processors;
    }
    // Leaves an option list without switches and threading option 3 behind, since both are
    // process-wide and later tests create devices.
    ParseBootOptions(1, argv0);
    SetGfxThreadingOption(3);
}

TEST(GfxDeviceCreation, ModesFollowTheFlagsAndTheDeviceIsPublished)
{
    // Static because the hooks are plain function pointers: a lambda that captured a local could
    // not be converted to one.
    static LoggingGfxDevice* made = nullptr;
    // `saved` is a copy and `hooks` a reference to the live table. Assigning the copy back at the
    // end undoes every replacement made here.
    GfxDeviceHooks saved = GetGfxDeviceHooks();
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    // A fixed count makes the threaded choice independent of the machine that runs the test.
    hooks.processorCount = [] { return 4; };
    hooks.createMetalDevice = [] () -> GfxDevice* { return made = new LoggingGfxDevice; };
    hooks.createGLESDevice = [](int) -> GfxDevice* { return made = new LoggingGfxDevice; };
    // With no hook for the recording device, the first creation below has to fail.
    hooks.createClientDevice = nullptr;

    const char* argv[] = {"player"};
    ParseBootOptions(1, argv);
    SetGfxThreadingOption(3);
    EXPECT_EQ(GetUncheckedRealGfxDevice(), nullptr);

    // Metal with four processors asks for the recording device; without one there is no device and mode 0.
    hooks.selectedRenderingAPI = [] { return 4; };
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(CreateGfxDevice(0), nullptr);
    // The message is printed before the device is asked for, so it appears even though creation
    // gave null. Reading the output also ends the capture, which must happen before the next one
    // starts, as gtest allows one at a time.
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("GfxDevice: creating device client; threaded=1\n"), std::string::npos);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);

    // A recording device that exists: mode 1 with a worker, 2 without.
    hooks.createClientDevice = [](int, bool) -> GfxDevice* { return made = new LoggingGfxDevice; };
    ::testing::internal::CaptureStdout();
    ASSERT_NE(CreateGfxDevice(0), nullptr);
    ::testing::internal::GetCapturedStdout();
    // Option 3 with four processors chooses the worker thread.
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeClientWorkerThread);
    // Each created device is destroyed before the next creation, so every case starts without a
    // current device.
    DestroyGfxDevice();
    // Option 2 still goes through the recording device but without a worker, which gives the
    // single-thread mode.
    SetGfxThreadingOption(2);
    ::testing::internal::CaptureStdout();
    ASSERT_NE(CreateGfxDevice(0), nullptr);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeClientSingleThread);
    DestroyGfxDevice();
    SetGfxThreadingOption(3);
    // Option and mode go back to their starting values before the direct case.
    SetGfxThreadingMode(kGfxThreadingModeDirect);

    // OpenGL ES 3 renders directly; the device is the main one, the texture-id map exists.
    hooks.selectedRenderingAPI = [] { return 3; };
    GfxDevice* d = CreateGfxDevice(0);
    // Pointer equality with `made` shows that the device published is the very one the hook
    // returned, with no wrapper around it.
    ASSERT_EQ(d, made);
    EXPECT_EQ(GetUncheckedGfxDevice(), d);
    EXPECT_EQ(GetUncheckedRealGfxDevice(), d);
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
    ASSERT_NE(GetTextureIdMap(), nullptr);
    // Registering through the device must write to the shared texture-id map, and unregistering
    // must remove the entry, not just clear its value.
    d->RegisterNativeTexture(42, 0x1234, kTexDim2D);
    EXPECT_EQ(GetTextureIdMap()->Find(42), 0x1234);
    d->UnregisterNativeTexture(42);
    EXPECT_FALSE(GetTextureIdMap()->Contains(42));
    // Destroying the device also takes away the map, so a pointer from GetTextureIdMap must not be
    // kept across this call.
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(GetTextureIdMap(), nullptr);

    // An API without a device: none.
    hooks.selectedRenderingAPI = [] { return 7; };
    EXPECT_EQ(CreateGfxDevice(0), nullptr);
    // Hooks and capabilities are process-wide; both go back to what later tests expect.
    hooks = saved;
    GetGfxDeviceCaps() = GfxDeviceCaps();
}

TEST(GfxDeviceTextureIdMap, GrowsShrinksAndReusesDeletedSlots)
{
    TextureIdMap map;
    EXPECT_EQ(map.BucketCount(), 32u);
    for (int i = 0; i < 200; ++i)
        map.Set(100 + i, i + 1);
    EXPECT_EQ(map.Size(), 200u);
    // 200 entries would fill 256 buckets to 78 percent; the map must have grown to at least 512 by
    // then.
    EXPECT_GE(map.BucketCount(), 512u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(map.Find(100 + i), i + 1);
    // Setting an existing key replaces its value. Were a second entry added instead, the size
    // after the 195 erasures would be 6, not 5.
    map.Set(150, 7);
    EXPECT_EQ(map.Find(150), 7);
    for (int i = 0; i < 195; ++i)
        EXPECT_TRUE(map.Erase(100 + i));
    // Key 100 is already gone, so erasing it again reports false and must leave the size alone.
    EXPECT_FALSE(map.Erase(100));
    EXPECT_EQ(map.Size(), 5u);
    // Erasing must give buckets back as well. The loop after this shows that the surviving keys
    // 295 to 299 are still found in the smaller table.
    EXPECT_LT(map.BucketCount(), 512u);
    for (int i = 195; i < 200; ++i)
        EXPECT_EQ(map.Find(100 + i), i + 1);
}

TEST(GfxDeviceCapsTest, GpuRequirementMessagesForLevelAndVersion)
{
    // An empty message means the GPU meets the requirement.
    struct Case
    {
        int renderer, level, major, minor;
        const char* message;
    };
    // For ES 3, level 2 needs version 3.0, level 3 needs 3.1, and level 4 passes with 3.1. Level 7
    // sets no requirement there, so even 1.0 passes, while on desktop OpenGL it needs 3.2. Version
    // 0.0 gets its own text without a version number, and Metal ignores both values.
    const Case cases[] = {
        {kGfxRendererOpenGLES3x, 2, 3, 0, ""},
        {kGfxRendererOpenGLES3x, 3, 3, 0, "OpenGL ES 3.1 is required. Your GPU (Tiny GPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {kGfxRendererOpenGLES3x, 4, 3, 1, ""},
        {kGfxRendererOpenGLES3x, 2, 0, 0, "Your GPU (Tiny GPU) or driver doesn't support OpenGL ES 3"},
        {kGfxRendererOpenGLES3x, 2, 2, 0, "OpenGL ES 3.0 is required. Your GPU (Tiny GPU) or OpenGL ES drivers only supports OpenGL 2.0"},
        {kGfxRendererOpenGLES20, 1, 2, 0, ""},
        {kGfxRendererOpenGLES20, 1, 1, 9, "OpenGL ES 2.0 is required. Your GPU (Tiny GPU) or OpenGL ES drivers only supports OpenGL 1.9"},
        {kGfxRendererOpenGLES3x, 7, 1, 0, ""},
        {kGfxRendererOpenGLCore, 7, 3, 1, "OpenGL 3.2 is required. Your GPU (Tiny GPU) or OpenGL drivers only supports OpenGL 3.1"},
        {kGfxRendererOpenGLCore, 7, 3, 2, ""},
        {kGfxRendererMetal, 0, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        // Fresh capabilities per row, so nothing but the fields set here can influence the
        // message.
        GfxDeviceCaps caps;
        caps.rendererString = "Tiny GPU";
        caps.contextLevel = c.level;
        caps.glMajorVersion = c.major;
        caps.glMinorVersion = c.minor;
        EXPECT_EQ(CheckGpuRequirements(caps, c.renderer), c.message) << c.renderer << " level " << c.level << " " << c.major << "." << c.minor;
    }
}

TEST(GfxDeviceCapsTest, DefaultsAndTheDeferredLightingRule)
{
    const GfxDeviceCaps defaults;
    EXPECT_EQ(defaults.shaderLevel, 20);
    EXPECT_EQ(defaults.maxTextureSize, 256);
    EXPECT_EQ(defaults.activeTier, 2);
    EXPECT_TRUE(defaults.supportsTextureFormat[21]);
    EXPECT_FALSE(defaults.supportsTextureFormat[22]);

    // Has everything deferred lighting asks for. The cases below work on copies and each take one
    // thing away, so a false result has a single cause.
    GfxDeviceCaps capable;
    capable.shaderLevel = 30;
    capable.supportsRenderTextureFormat[kRTFormatDepth] = true;
    capable.hasDepthCubeTextures = true;
    // Starts out true so that the false expected below proves FinishGfxDeviceCaps cleared it.
    capable.supportsDeferredShading = true;
    struct Case
    {
        int memoryMB;
        bool expected;
    };
    // 450 and 400 MB lie on either side of the memory limit. Zero passes, so it is not treated as
    // too little memory.
    for (Case c : {Case{0, true}, Case{450, true}, Case{400, false}})
    {
        GfxDeviceCaps caps = capable;
        FinishGfxDeviceCaps(caps, c.memoryMB);
        EXPECT_EQ(caps.supportsDeferredLighting, c.expected) << c.memoryMB << " MB";
        EXPECT_FALSE(caps.supportsDeferredShading);
    }
    GfxDeviceCaps noCube = capable;
    noCube.hasDepthCubeTextures = false;
    // Memory 0 passed above, so only the lack of depth cube textures can turn the feature off
    // here.
    FinishGfxDeviceCaps(noCube, 0);
    EXPECT_FALSE(noCube.supportsDeferredLighting);
}

TEST(GfxDeviceStatsTest, ScreenBytesAndResets)
{
    GfxDeviceStats s;
    EXPECT_EQ(s.screenBytes, 49152);
    // With the last four arguments at -1 a pixel counts 12 bytes: 1024 * 768 * 12 = 9437184.
    s.SetScreenParams(1024, 768, -1, -1, -1, -1);
    EXPECT_EQ(s.screenBytes, 1024 * 768 * 12);
    s.SetScreenParams(100, 100, 4, 4, 4, 4);
    // With all four at 4 a pixel counts 4 + 4 * 8 = 36 bytes, so 100 by 100 pixels give 360000.
    EXPECT_EQ(s.screenBytes, 100 * 100 * (4 + 4 * 8));
    s.drawCalls = 3;
    // A frame reset clears the counters but keeps the screen size, which describes the display and
    // not the frame.
    s.ResetFrame();
    EXPECT_EQ(s.drawCalls, 0);
    EXPECT_EQ(s.screenBytes, 100 * 100 * 36);

    double now = 10.0;
    // The clock is a plain function pointer, so its lambda reaches the local time through this
    // static pointer.
    static double* clock = nullptr;
    clock = &now;
    double (*saved)() = g_GfxStatsClock;
    g_GfxStatsClock = [] { return *clock; };
    s.BeginTiming();
    now = 10.5;
    // Begin at 10.0 and end at 10.5 add 0.5 seconds. The second end measures from the same start
    // and adds 0.5 again, which makes 1.0.
    s.EndTiming();
    s.EndTiming();   // not re-armed: the time counts twice
    EXPECT_FLOAT_EQ(s.frameTime, 1.0f);
    // Must happen before the test returns: the replacement clock reads `now`, which lives on this
    // stack frame.
    g_GfxStatsClock = saved;
}

using GfxDeviceDrawing = GfxDeviceFixture;

TEST_F(GfxDeviceDrawing, ImmediateQuadsGoThroughTheQuadIndexBufferWithoutNativeQuads)
{
    // The flag is set before a new device is built, so the whole life of that device is spent
    // without the dynamic buffer for immediate mode. TearDown deletes the replacement.
    GetGfxDeviceCaps().immediateUsesDynamicVBO = false;
    SetGfxDevice(nullptr);
    delete device;
    device = new LoggingGfxDevice;
    SetGfxDevice(device);

    // Six vertices are one whole quad and two left over. All six are uploaded, but only 6 / 4 = 1
    // quad is drawn: 6 indices, 2 triangles.
    device->ImmediateBegin(kPrimitiveQuads, nullptr);
    for (int i = 0; i < 6; ++i)
        device->ImmediateVertex(static_cast<float>(i), 0, 0);
    device->ImmediateEnd();
    const auto draws = device->Calls("DrawBuffers");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], "DrawBuffers range=0 topology=0 indexed=1 indices=6 vertices=6 streams=1 stride=88 inputs=0xf7");
    // The index buffer holds 192 quads as two triangles each: b+1, b+2, b, b+2, b+3, b.
    const auto* quads = static_cast<const LoggingIndexBuffer*>(device->GetBufferListHead(1));
    ASSERT_NE(quads, nullptr);
    // 192 quads * 6 indices * 2 bytes = 2304.
    ASSERT_EQ(quads->bytes.size(), 2304u);
    uint16_t first[12];
    std::memcpy(first, quads->bytes.data(), sizeof(first));
    // The second quad repeats the pattern of the first with 4 added to each index.
    const uint16_t expected[12] = {1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4};
    EXPECT_EQ(std::memcmp(first, expected, sizeof(first)), 0);
    EXPECT_EQ(device->GetFrameStats().drawCalls, 1);
    EXPECT_EQ(device->GetFrameStats().triangles, 2);

    // Two triangle vertices draw nothing but close the primitive.
    device->ImmediateBegin(kPrimitiveTriangles, nullptr);
    device->ImmediateVertex(0, 0, 0);
    device->ImmediateVertex(1, 0, 0);
    device->ImmediateEnd();
    // The primitive was closed by ImmediateEnd even though nothing was drawn, so this vertex must
    // not start or extend a draw.
    device->ImmediateVertex(2, 0, 0);
    EXPECT_EQ(device->Calls("DrawBuffers").size(), 1u);
}

TEST_F(GfxDeviceDrawing, LongTriangleStripsContinueAcrossBatches)
{
    // A batch holds 768 vertices. The first one takes vertices 0 to 767; the second repeats two
    // and adds the remaining 232, hence 234. Together they draw 766 + 232 = 998 triangles, exactly
    // what one strip of 1000 vertices has. As 768 is even, the winding order carries on unchanged.
    device->ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
    device->ImmediateTexCoord(5, 9, 9, 9);   // ignored
    for (int i = 0; i < 1000; ++i)
        device->ImmediateVertex(static_cast<float>(i), 0, 0);
    device->ImmediateEnd();
    const auto draws = device->Calls("DynamicVBO.DrawChunk");
    ASSERT_EQ(draws.size(), 2u);
    // Only the start of the log line is compared. The space at the end of the 44 characters makes
    // sure that the index count is 0 and not a longer number.
    EXPECT_EQ(draws[0].substr(0, 44), "DynamicVBO.DrawChunk vertices=768 indices=0 ");
    EXPECT_EQ(draws[1].substr(0, 44), "DynamicVBO.DrawChunk vertices=234 indices=0 ");
    // The second batch starts with the strip's last two vertices (766, 767).
    const auto& vbo = *device->GetLoggingDynamicVBO();
    float x0, x1;
    // The buffer still holds the last chunk written, so byte 0 is the second batch's first vertex
    // and byte 88, one stride on, its second.
    std::memcpy(&x0, vbo.vertices.data(), 4);
    std::memcpy(&x1, vbo.vertices.data() + 88, 4);
    EXPECT_EQ(x0, 766.0f);
    EXPECT_EQ(x1, 767.0f);
    float texCoords[12];
    // The texture coordinates fill the end of the vertex, bytes 40 to 87. They are all zero
    // because the unit 5 given above does not exist and must not spill into another one.
    std::memcpy(texCoords, vbo.vertices.data() + 40, sizeof(texCoords));
    for (float t : texCoords)
        EXPECT_EQ(t, 0.0f);
}

TEST_F(GfxDeviceDrawing, ImmediateShapesAndTheUnknownShapeMessage)
{
    device->ImmediateShape(0, 0, 0, 0, 1);
    // Six faces drawn as quads without indices: two triangles each.
    EXPECT_EQ(device->GetFrameStats().triangles, 12);
    device->ImmediateShape(1, 0, 0, 0, 1);
    // 108 vertices are 36 triangles: twelve pentagons of three triangles each.
    EXPECT_EQ(device->GetFrameStats().triangles, 12 + 36);
    const auto draws = device->Calls("DynamicVBO.DrawChunk");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].substr(0, 43), "DynamicVBO.DrawChunk vertices=24 indices=0 ");
    EXPECT_EQ(draws[1].substr(0, 44), "DynamicVBO.DrawChunk vertices=108 indices=0 ");
    // Every dodecahedron corner lies on the sphere of the given circumradius.
    const auto& vbo = *device->GetLoggingDynamicVBO();
    for (int v = 0; v < 108; ++v)
    {
        float p[3];
        // The position is the first 12 bytes of each 88-byte vertex.
        std::memcpy(p, vbo.vertices.data() + 88 * v, sizeof(p));
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.258408f, 0.01f) << v;
    }
    // Captures from here on, so the expected error is checked and the earlier shapes don't count.
    LogCapture log;
    device->ImmediateShape(2, 0, 0, 0, 1);
    EXPECT_TRUE(log.ExpectMessages({"Unknown ImmediateShape"}));
}

TEST_F(GfxDeviceDrawing, DynamicBatchesJoinStripsConvertQuadsAndCountStatistics)
{
    // Vertices of 12 bytes (a position); the second mesh starts at vertex 2 of its data.
    const float verts[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}};
    const uint16_t strip4[4] = {0, 1, 2, 3};
    const uint16_t strip3[3] = {2, 3, 4};
    ChannelAssignments a;
    AssignChannel(a, kShaderChannelVertex, 0);
    Matrix4x4f moved = Matrix4x4f(Matrix4x4f::IdentityTag{});
    moved.SetTranslate(Vector3f(10, 0, 0));

    device->BeginDynamicBatch(a, 1, 12, nullptr, 100, 100, kPrimitiveTriangleStrip);
    device->AddToDynamicBatch(moved, verts, 12, 0, 4, strip4, 4, 0);
    // Indices are moved from the mesh's own first vertex to its place in the batch: 2, 3, 4 minus
    // 2 plus the 4 vertices already written give 4, 5, 6.
    device->AddToDynamicBatch(moved, verts, 12, 2, 3, strip3, 3, 0);
    device->EndDynamicBatch(0);
    const auto& vbo = *device->GetLoggingDynamicVBO();
    // Joining repeats the last index of the first strip and the first of the second (3, 4), which
    // makes only triangles without area. Six indices then precede the second strip, so its winding
    // is kept. Its odd length of 3 is padded with a repeated 6 so that the total is even for
    // whatever strip comes next.
    ASSERT_EQ(vbo.indexCount, 10u);   // 4 + 2 + 3 + 1
    const uint16_t expected[10] = {0, 1, 2, 3, 3, 4, 4, 5, 6, 6};
    EXPECT_EQ(std::memcmp(vbo.indices.data(), expected, sizeof(expected)), 0);
    float x;
    std::memcpy(&x, vbo.vertices.data() + 12 * 4, 4);   // the second mesh's first vertex, moved
    // Batch vertex 4 is source vertex 2, (0, 1, 0), moved by 10 in x.
    EXPECT_EQ(x, 10.0f);

    // Two quads become four triangles.
    const uint16_t quads[8] = {0, 1, 2, 3, 1, 2, 3, 4};
    // The index limit of 8 counts the quad indices passed in, not the 12 triangle indices they
    // turn into.
    device->BeginDynamicBatch(a, 1, 12, nullptr, 100, 8, kPrimitiveQuads);
    device->AddToDynamicBatch(moved, verts, 12, 0, 5, quads, 8, 0);
    device->EndDynamicBatch(0);

    const GfxDeviceStats& s = device->GetFrameStats();
    EXPECT_EQ(s.dynamicBatches, 2);
    EXPECT_EQ(s.dynamicBatchedDrawCalls, 3);
    // The strip counts its joining triangles too: 10 indices - 2 = 8. The two quads add 4.
    EXPECT_EQ(s.dynamicBatchedTriangles, 8 + 4);
    EXPECT_EQ(s.dynamicBatchedVertices, 7 + 5);
    EXPECT_EQ(s.drawCalls, 2);
    EXPECT_EQ(vbo.indexCount, 12u);
}

// Mesh layouts as the batcher hands them over: position, normal, the channels
// between (copied as they are), tangent last.
TEST_F(GfxDeviceDrawing, DynamicBatchTransformsPositionNormalAndTangentAndCopiesTheRest)
{
    struct Vertex
    {
        float p[3], n[3];
        uint8_t color[4];
        float uv[2], t[4];
    };
    // The source is read with sizeof(Vertex) as stride and the channels packed one after another,
    // so padding in this struct would shift every channel behind it.
    static_assert(sizeof(Vertex) == 52);
    const Vertex source[2] = {{{1, 2, 3}, {0, 0, 1}, {1, 2, 3, 4}, {0.25f, 0.75f}, {1, 0, 0, -1}},
                              {{-1, 0, 0}, {0, 1, 0}, {5, 6, 7, 8}, {0.5f, 0.5f}, {0, 1, 0, 1}}};
    const uint16_t tri[3] = {0, 1, 1};
    // Scale x by 2, turn 90 degrees about z (x to y), move by (10, 20, 30).
    Matrix4x4f m = Matrix4x4f(Matrix4x4f::IdentityTag{});
    // Get takes row, then column. Column 0 becomes (0, 2, 0) and column 1 (-1, 0, 0), so x ends up
    // in y at double length and y in negative x.
    m.Get(0, 0) = 0;
    m.Get(1, 0) = 2;
    m.Get(0, 1) = -1;
    m.Get(1, 1) = 0;
    m.Get(0, 3) = 10;
    m.Get(1, 3) = 20;
    m.Get(2, 3) = 30;
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                              (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTangent);
    struct Case
    {
        uint32_t mask;
        // Whether the normal and tangent are expected to be transformed. The second mask leaves
        // both out although the vertex has them, so their bytes must come through as plain data.
        bool normal, tangent;
    } cases[] = {{channels, true, true}, {(1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), false, false}};
    for (const Case& c : cases)
    {
        device->BeginDynamicBatch(ChannelAssignments(), c.mask, sizeof(Vertex), nullptr, 8, 8, kPrimitiveTriangles);
        device->AddToDynamicBatch(m, source, sizeof(Vertex), 0, 2, tri, 3, c.mask);
        device->EndDynamicBatch(0);
        const auto& vbo = *device->GetLoggingDynamicVBO();
        // At least, not exactly: the chunk was asked for with room for 8 vertices and only 2 are
        // used.
        ASSERT_GE(vbo.vertices.size(), 2 * sizeof(Vertex));
        Vertex out[2];
        std::memcpy(out, vbo.vertices.data(), sizeof(out));
        // (1, 2, 3) -> (-2 + 10, 2 + 20, 3 + 30); (-1, 0, 0) -> (10, 18, 30).
        EXPECT_EQ(out[0].p[0], 8.0f);
        EXPECT_EQ(out[0].p[1], 22.0f);
        EXPECT_EQ(out[0].p[2], 33.0f);
        EXPECT_EQ(out[1].p[0], 10.0f);
        EXPECT_EQ(out[1].p[1], 18.0f);
        EXPECT_EQ(out[1].p[2], 30.0f);
        // Directions by the upper 3 x 3, not renormalised: (0, 1, 0) -> (-1, 0, 0), (1, 0, 0) -> (0, 2, 0).
        const float n1x = c.normal ? -1.0f : 0.0f, n1y = c.normal ? 0.0f : 1.0f;
        EXPECT_EQ(out[1].n[0], n1x);
        EXPECT_EQ(out[1].n[1], n1y);
        EXPECT_EQ(out[0].n[2], 1.0f);
        // The tangent (1, 0, 0) becomes (0, 2, 0) when its channel is in the mask. The length of 2
        // shows that the scale is kept; otherwise it stays as it was.
        EXPECT_EQ(out[0].t[0], 0.0f + (c.tangent ? 0.0f : 1.0f));
        EXPECT_EQ(out[0].t[1], c.tangent ? 2.0f : 0.0f);
        // The fourth tangent component is a sign and not part of the direction, so the matrix must
        // leave it alone, -1 as well as 1.
        EXPECT_EQ(out[0].t[3], -1.0f);
        EXPECT_EQ(out[1].t[3], 1.0f);
        EXPECT_EQ(std::memcmp(out[1].color, source[1].color, 4), 0);
        EXPECT_EQ(out[0].uv[0], 0.25f);
        EXPECT_EQ(out[1].uv[1], 0.5f);
    }
}

TEST_F(GfxDeviceDrawing, DynamicBatchRefusesWhatItHasNoRoomFor)
{
    const float verts[4][3] = {};
    const uint16_t tri[3] = {0, 1, 2};
    ChannelAssignments a;
    // Room for 4 vertices and 3 indices. The first mesh takes all the indices and 3 vertices, so
    // the second fits neither way.
    device->BeginDynamicBatch(a, 1, 12, nullptr, 4, 3, kPrimitiveTriangles);
    device->AddToDynamicBatch(Matrix4x4f(Matrix4x4f::IdentityTag()), verts, 12, 0, 3, tri, 3, 0);
    LogCapture log;
    device->AddToDynamicBatch(Matrix4x4f(Matrix4x4f::IdentityTag()), verts, 12, 0, 3, tri, 3, 0);
    // The refused mesh logs exactly one message, and the batch stays usable: it is still drawn
    // below with the first mesh, as one batched draw call.
    EXPECT_EQ(log.Count(), 1u);
    device->EndDynamicBatch(0);
    EXPECT_EQ(device->GetFrameStats().dynamicBatchedDrawCalls, 1);

    // A batch whose chunk was refused stays closed: adding writes nothing.
    device->GetLoggingDynamicVBO()->maxChunkBytes = 16;
    // The batch asks for up to 100 * 12 = 1200 bytes, more than the 16 allowed, so it gets no
    // chunk.
    device->BeginDynamicBatch(a, 1, 12, nullptr, 100, 3, kPrimitiveTriangles);
    device->AddToDynamicBatch(Matrix4x4f(Matrix4x4f::IdentityTag()), verts, 12, 0, 3, tri, 3, 0);
    device->EndDynamicBatch(0);
    // Still 1 from the first batch: one that never got a chunk is not counted when it ends.
    EXPECT_EQ(device->GetFrameStats().dynamicBatches, 1);
}

TEST_F(GfxDeviceDrawing, StatisticsCountWhatTheDeviceDrewAndSaveRestoreCopiesThem)
{
    VertexBuffer* vb = device->CreateVertexBuffer();
    IndexBuffer* ib = device->CreateIndexBuffer();
    VertexStreamSource stream{vb, 12};
    DrawBuffersRange ranges[2];
    ranges[0].topology = kPrimitiveTriangles;
    ranges[0].indexCount = 12;
    ranges[0].vertexCount = 8;
    ranges[1].topology = kPrimitiveTriangleStrip;
    ranges[1].indexCount = 6;
    ranges[1].vertexCount = 6;
    ranges[1].instanceCount = 3;
    // One call with two ranges counts as one draw call but two batches, and the device logs one
    // draw for each range.
    device->DrawBuffers(ib, &stream, 1, ranges, 2, nullptr, ChannelAssignments());
    device->AddSetPassCall();
    // A reference to the live statistics, so the same variable shows the effect of the reset and
    // the restore below.
    GfxDeviceStats& s = device->GetFrameStats();
    EXPECT_EQ(s.drawCalls, 1);
    EXPECT_EQ(s.batches, 2);
    // 12 indices as a list make 4 triangles. 6 as a strip make 4 as well, drawn for 3 instances,
    // so 16 in all. Vertices follow the same rule: 8 + 18 = 26.
    EXPECT_EQ(s.triangles, 4 + 4 * 3);
    EXPECT_EQ(s.vertices, 8 + 6 * 3);
    EXPECT_EQ(s.setPassCalls, 1);
    EXPECT_EQ(device->Calls("DrawBuffers").size(), 2u);
    device->SaveStats();
    device->ResetFrameStats();
    EXPECT_EQ(s.drawCalls, 0);
    device->RestoreStats();
    EXPECT_EQ(s.batches, 2);
    device->DeleteBuffer(vb);
    device->DeleteBuffer(ib);
    // The device links its buffers in two lists, 0 for vertex and 1 for index buffers. Both must
    // be empty, or a deleted buffer would still be linked.
    EXPECT_EQ(device->GetBufferListHead(0), nullptr);
    EXPECT_EQ(device->GetBufferListHead(1), nullptr);
}

TEST_F(GfxDeviceDrawing, DefaultVertexBuffersGrowByPowersOfTwo)
{
    VertexBuffer* b = device->GetDefaultVertexBuffer(0, 5);
    ASSERT_NE(b, nullptr);
    // 5 vertices round up to 8, at 8 bytes each. Byte 56 checked below is the last of these
    // elements, so the spare ones are filled too.
    EXPECT_EQ(b->size, 64u);
    const auto& bytes = static_cast<LoggingVertexBuffer*>(b)->bytes;
    const uint8_t element[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data() + 56, element, 8), 0);
    // The log is cleared so that the next request can be shown to upload nothing: 7 vertices still
    // fit into the 8 already there.
    device->ClearLog();
    EXPECT_EQ(device->GetDefaultVertexBuffer(0, 7), b);
    EXPECT_TRUE(device->Calls("UpdateBuffer").empty());
    const uint8_t tangent[8] = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    // A request for 0 vertices still gives a buffer with at least one element in it.
    EXPECT_EQ(std::memcmp(static_cast<LoggingVertexBuffer*>(device->GetDefaultVertexBuffer(1, 0))->bytes.data(), tangent, 8), 0);
}

TEST_F(GfxDeviceDrawing, SurfacesWithoutPlatformObjectsAndBackBufferAliases)
{
    GfxRenderSurface* s = device->CreateRenderColorSurface(20, 64, 32, 1, 1, kTexDim2D, -1, 0);
    EXPECT_EQ(s->flags & kSurfaceNoPlatformObject, kSurfaceNoPlatformObject);
    device->DestroyRenderSurface(s);
    // Destroying takes the pointer by reference and clears it, so the caller isn't left with a
    // dangling one.
    EXPECT_EQ(s, nullptr);
    GfxRenderSurface* back = device->GetBackBufferColorSurface();
    GfxRenderSurface* alias = back;
    // The back buffer belongs to the device, so a destroy request for it must neither free it nor
    // clear the caller's pointer.
    device->DestroyRenderSurface(alias);
    EXPECT_EQ(alias, back);
    // The new y is the height minus the old y and the rectangle's height: 100 - 10 - 20 = 70.
    EXPECT_EQ(GfxDevice::FlipRectY(RectInt{0, 10, 100, 20}, 100), (RectInt{0, 70, 100, 20}));
    // Flags 4, 2, 1 in that order; 1 makes the back buffer active before render textures let go.
    static std::vector<std::string> steps;
    steps.clear();
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    const GfxDeviceHooks savedHooks = hooks;
    hooks.reloadAllTextures = [] { steps.push_back("textures"); };
    hooks.setBackBufferActive = [] { steps.push_back("back buffer"); };
    hooks.releaseAllRenderTextures = [] { steps.push_back("render textures"); };
    LogCapture log;
    // 7 is all three flags. Flag 2 leaves no step in the list but the logged error about shaders.
    device->ReloadResources(7);
    hooks = savedHooks;
    EXPECT_EQ(steps, (std::vector<std::string>{"textures", "back buffer", "render textures"}));
    EXPECT_TRUE(log.ExpectMessages({"Cannot reload shaders on this platform"}));
    device->SetShadersMainThread(nullptr, nullptr, nullptr);
    EXPECT_EQ(log.Messages().back(), "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

TEST_F(GfxDeviceDrawing, ExecuteAsyncTellsEachArgumentTheDeviceAndReleasesIt)
{
    // The destructor writes to the log, which makes the moment of release visible next to the
    // callback's own entry.
    struct Argument : GfxAsyncArgument
    {
        std::vector<std::string>* log;
        ~Argument() override { log->push_back("released"); }
    };
    std::vector<std::string> log;
    GfxAsyncArgument* arguments[2];
    // The arguments are made with new and never deleted here: ExecuteAsync takes them over, so the
    // array must not be used after the call.
    for (GfxAsyncArgument*& a : arguments)
    {
        Argument* arg = new Argument;
        arg->log = &log;
        a = arg;
    }
    static GfxDevice* expected = nullptr;
    expected = device;
    device->ExecuteAsync(2, [](GfxAsyncArgument* a, void* user) {
        EXPECT_EQ(a->device, expected);
        static_cast<std::vector<std::string>*>(user)->push_back("ran");
    }, arguments, &log, nullptr);
    // The alternating order shows that each argument is released right after its own callback, not
    // all of them at the end.
    EXPECT_EQ(log, (std::vector<std::string>{"ran", "released", "ran", "released"}));
}

namespace
{
    // Writes its index into every vertex byte and index it was given.
    void FillJob(void* data, GeometryJobOutput* out)
    {
        // The data pointer is not an address but a small number cast to one, so each job can be
        // recognised by the value it writes.
        const uint8_t value = static_cast<uint8_t>(reinterpret_cast<uintptr_t>(data));
        if (out->vertexPointer)
            std::memset(out->vertexPointer, value, out->vertexSize < 1000 ? out->vertexSize * 16 : 0);
        if (out->indexPointer)
            for (uint32_t i = 0; i < out->indexSize; ++i)
                static_cast<uint16_t*>(out->indexPointer)[i] = value;
    }

    // Takes vertexSize as a number of bytes, unlike FillJob, which multiplies it by 16; the two
    // are not interchangeable.
    void FillDirect(void* data, GeometryJobOutput* out)
    {
        if (out->vertexPointer)
            std::memset(out->vertexPointer, static_cast<int>(reinterpret_cast<uintptr_t>(data)), out->vertexSize);
    }
}

TEST_F(GfxDeviceDrawing, DynamicVBOGeometryJobsShareOneChunkAtTheCommonStride)
{
    GeometryJobOutput outputs[2];
    GeometryJobDescription jobs[2];
    const uint32_t fence = device->AllocateGeometryJobFence();
    jobs[0].fenceId = fence;
    jobs[0].output = &outputs[0];
    jobs[0].jobData = reinterpret_cast<void*>(1);
    jobs[0].vertexStride = 12;
    jobs[0].vertexCount = 3;
    jobs[0].indexCount = 3;
    // Copies the fence id as well, so a single sync covers both jobs.
    jobs[1] = jobs[0];
    jobs[1].output = &outputs[1];
    jobs[1].jobData = reinterpret_cast<void*>(2);
    jobs[1].vertexStride = 16;
    jobs[1].vertexCount = 5;
    jobs[1].indexCount = 2;
    DynamicVBOChunkHandle chunk;
    device->ScheduleDynamicVBOGeometryJobs(&FillJob, jobs, 2, kPrimitiveTriangles, &chunk);
    ASSERT_TRUE(chunk.IsOpen());
    // 48 is the least common multiple of strides 12 and 16. The first job's 36 bytes round up to
    // one such unit and the second's 80 to two, which makes 3 vertices. The indices are simply
    // added: 3 + 2.
    EXPECT_EQ(device->Calls("DynamicVBO.GetChunk"), (std::vector<std::string>{"DynamicVBO.GetChunk stride=48 vertices=3 indices=5 topology=0"}));
    // The second job starts at byte 48, a multiple of its own stride, so its data begins at a
    // whole vertex (number 3). Its indices follow the first job's three without a gap.
    EXPECT_EQ(static_cast<uint8_t*>(outputs[1].vertexPointer) - static_cast<uint8_t*>(chunk.vertexData), 48);
    EXPECT_EQ(static_cast<uint16_t*>(outputs[1].indexPointer) - static_cast<uint16_t*>(chunk.indexData), 3);

    device->SyncGeometryJobFence(fence);
    device->SyncGeometryJobFence(fence);   // the second time finds nothing outstanding
    // The chunk is released once, with the full counts, when the fence is synced; until then the
    // jobs may still be writing into it.
    EXPECT_EQ(device->Calls("DynamicVBO.ReleaseChunk"), (std::vector<std::string>{"DynamicVBO.ReleaseChunk vertices=3 indices=5"}));
    const auto& vbo = *device->GetLoggingDynamicVBO();
    // The last index and byte 48 both belong to the second job, whose number is 2, so neither job
    // wrote over the other's part.
    EXPECT_EQ(vbo.indices[4], 2);
    EXPECT_EQ(vbo.vertices[48], 2);
}

TEST_F(GfxDeviceDrawing, DirectGeometryJobsWriteMappedBuffersAndAreUnmappedOnce)
{
    VertexBuffer* vb = device->CreateVertexBuffer();
    // Gives the buffer its 64 bytes without data; mapping a range needs the storage to exist
    // first.
    device->UpdateBuffer(vb, GfxBuffer::kDynamic, 1, 64, nullptr, 0);
    GeometryJobOutput out;
    GeometryJobDescription job;
    job.fenceId = device->AllocateGeometryJobFence();
    job.output = &out;
    job.jobData = reinterpret_cast<void*>(7);
    job.vertexBuffer = vb;
    job.vertexOffset = 16;
    job.vertexSize = 32;
    device->ClearLog();
    device->ScheduleGeometryJobs(&FillDirect, &job, 1);
    device->WaitOnAllGeometryJobs();
    device->WaitOnAllGeometryJobs();
    // Mapping happens on scheduling and unmapping on the first wait. The second wait finds nothing
    // left and must not unmap again.
    EXPECT_EQ(device->log, (std::vector<std::string>{"BeginBufferWrite offset=16 size=32", "EndBufferWrite 32"}));
    const auto& bytes = static_cast<LoggingVertexBuffer*>(vb)->bytes;
    // The job owns bytes 16 to 47, so the neighbours 15 and 48 must keep their zeros.
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(bytes[16], 7);
    EXPECT_EQ(bytes[47], 7);
    EXPECT_EQ(bytes[48], 0);

    // Two jobs given one fence id: the first mapping is ended before the second takes the slot.
    GeometryJobDescription twice[2] = {job, job};
    twice[1].vertexOffset = 0;
    twice[1].vertexSize = 16;
    twice[0].fenceId = twice[1].fenceId = device->AllocateGeometryJobFence();
    device->ClearLog();
    device->ScheduleGeometryJobs(&FillDirect, twice, 2);
    device->SyncGeometryJobFence(twice[0].fenceId);
    // The second mapping begins only after the first has ended. If it took over the slot directly,
    // the first range would never be unmapped.
    EXPECT_EQ(device->log, (std::vector<std::string>{"BeginBufferWrite offset=16 size=32", "EndBufferWrite 32", "BeginBufferWrite offset=0 size=16",
                                                     "EndBufferWrite 16"}));
    device->DeleteBuffer(vb);
}

TEST_F(GfxDeviceDrawing, GeometryJobsRunOnTheJobSystemAndAreWaitedForBeforeUnmapping)
{
    CreateJobSystem(2);   // workers on any machine
    VertexBuffer* vb = device->CreateVertexBuffer();
    device->UpdateBuffer(vb, GfxBuffer::kDynamic, 1, 4096, nullptr, 0);
    // Sized in advance: the jobs keep pointers to these outputs until their fences are synced, so
    // the vector must not grow meanwhile.
    std::vector<GeometryJobOutput> outputs(8);
    std::vector<GeometryJobDescription> jobs(8);
    for (int i = 0; i < 8; ++i)
    {
        jobs[i].fenceId = device->AllocateGeometryJobFence();
        jobs[i].output = &outputs[i];
        // Numbers start at 1, so a byte that no job wrote, still 0, can't pass for a result.
        jobs[i].jobData = reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1));
        jobs[i].vertexBuffer = vb;
        // Eight ranges of 512 bytes fill the 4096 without overlapping, so workers can write at the
        // same time without a lock.
        jobs[i].vertexOffset = 512 * i;
        jobs[i].vertexSize = 512;
    }
    device->ScheduleGeometryJobs(&FillDirect, jobs.data(), 8);
    for (const GeometryJobDescription& j : jobs)
        device->SyncGeometryJobFence(j.fenceId);
    EXPECT_EQ(device->Calls("EndBufferWrite").size(), 8u);
    const auto& bytes = static_cast<LoggingVertexBuffer*>(vb)->bytes;
    // The last byte of each range is checked: it would be the one lacking if a range were unmapped
    // before its job had finished.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bytes[512 * i + 511], i + 1);
    device->DeleteBuffer(vb);
    DestroyJobSystem();
}

TEST(GfxDeviceLifetime, WaitingForJobsAfterTheDynamicBufferIsReleasedDoesNotMakeANewOne)
{
    // The order back ends destroy in: their buffers first, then the jobs are waited for (in
    // the base destructor, where making a buffer again would be a pure virtual call).
    static bool recreated = true;
    // Does its cleanup in the derived destructor, where the device's virtual functions still work,
    // so the outcome can be seen without the crash it guards against.
    struct ReleasingFirst : LoggingGfxDevice
    {
        ~ReleasingFirst() override
        {
            ReleaseDynamicVBO();
            WaitOnAllGeometryJobs();
            // This getter only looks and does not create, so asking can't itself bring the buffer
            // back. The result goes into a static since the device is gone when it is checked; it
            // starts as true, so a destructor that never ran would fail the test.
            recreated = GetDynamicVBOIfExists() != nullptr;
        }
    };
    auto* device = new ReleasingFirst;
    GeometryJobOutput out;
    GeometryJobDescription job;
    job.fenceId = device->AllocateGeometryJobFence();
    job.output = &out;
    job.vertexStride = 16;
    job.vertexCount = 4;
    DynamicVBOChunkHandle chunk;
    device->ScheduleDynamicVBOGeometryJobs(&FillJob, &job, 1, kPrimitiveTriangles, &chunk);
    // An open chunk with an unsynced fence is what the test depends on. Without it the wait in the
    // destructor would have nothing to release and no reason to touch the buffer.
    ASSERT_TRUE(chunk.IsOpen());
    delete device;
    EXPECT_FALSE(recreated);
}
