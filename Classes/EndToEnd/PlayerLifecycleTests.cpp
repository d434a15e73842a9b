// The player started, run, paused and ended as the platform drives it: launch,
// activation, frames, the device, touches, resigning, quitting, the first scene.
#include "Classes/EndToEnd/PlayerEndToEnd.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Camera/LightAnimationBinding.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Player/AnimationModuleHooks.h"
#include "Runtime/Player/PlayerLoopHooks.h"

// Drives a simulated application through the fixture's app() and checks what the engine makes of
// launch, activation, display refreshes, touches, resigning and termination. The launch is over
// before a test body runs; Start() then brings the engine up, and AdvanceDisplayFrames pushes
// display refreshes through the player loop. Results are read from shared state: the messages in
// g_Messages, the script calls in frametest::g_Calls, the loop's pass counter and the engine's
// global managers. Counters run on between steps, so tests compare differences or clear the lists
// first. Derived fixtures override hooks that add classes, data files, bundle options or
// arguments, which have to be in place before the launch.
TEST_F(PlayerEndToEnd, LaunchBuildsTheShellAndTheFirstActivationStartsTheEngine)
{
    EXPECT_NE(launchOutput.find("-> applicationDidFinishLaunching()\n"), std::string::npos);
    ASSERT_NE(controller(), nullptr);
    EXPECT_TRUE(controller()->GetWindow()->IsKeyWindow());
    // The first global managers are in their slots.
    EXPECT_TRUE(ManagerExists(kPlayerSettings));
    EXPECT_TRUE(ManagerExists(kBuildSettings));
    EXPECT_FALSE(GetShellFlags().applicationReady);
    EXPECT_FALSE(IsEngineGraphicsInitialized());

    ::testing::internal::CaptureStdout();
    app().BecomeActive();
    // A second activation before the start runs does not schedule it again.
    app().ResignActive();
    app().BecomeActive();
    // Activation merely queues the start. The flag stays false through both activations and turns
    // true once the main queue is pumped below.
    EXPECT_FALSE(GetShellFlags().applicationReady);
    app().PumpMainQueue();
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The three lines are searched as one string, so their order and adjacency are checked too;
    // any output between them would fail the test.
    EXPECT_NE(out.find("-> applicationDidBecomeActive()\n-> applicationWillResignActive()\n-> applicationDidBecomeActive()\n"),
              std::string::npos);
    EXPECT_TRUE(GetShellFlags().applicationReady);
    EXPECT_TRUE(IsEngineGraphicsInitialized());
    ASSERT_NE(controller()->GetDisplayLink(), nullptr);
    // The start ends by giving the engine focus, once.
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationFocus true"}));
    EXPECT_EQ(PlayerFirstSceneLoaded(), "level0");
}

// The display refreshes 60 times a second, and a target rate becomes a whole number of refreshes
// per loop pass. The pass count is therefore the number of refreshes divided by that interval.
TEST_F(PlayerEndToEnd, FramesFollowTheIntervalOfTheTargetFrameRate)
{
    Start();
    struct Case { int target; int displayFrames; unsigned long long passes; };
    // Target 30 gives interval 2, so 20 refreshes make 10 passes; target 20 gives interval 3, so
    // 21 refreshes make 7. Target 0 runs a pass at every refresh. Target 40 does not divide 60: 60
    // / 40 = 1.5 comes out as interval 1, hence 5 passes for 5 refreshes.
    for (Case c : {Case{60, 20, 20}, Case{30, 20, 10}, Case{20, 21, 7}, Case{0, 12, 12}, Case{40, 5, 5}})
    {
        SetTargetFrameRate(c.target);
        // The counter is not reset between cases, so each case measures from its own starting
        // value.
        const unsigned long long before = PlayerLoopPassCount();
        app().AdvanceDisplayFrames(c.displayFrames);
        EXPECT_EQ(PlayerLoopPassCount() - before, c.passes) << "target " << c.target;
    }
}

TEST_F(PlayerEndToEnd, EveryFrameIsClearedAndPresentedAtTheScreensPixelSize)
{
    Start();
    SetDisplayClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    // Capture goes on before the frames that are inspected and off again at the end, because the
    // switch is global and would otherwise carry over into later tests.
    pal::SetPresentCapture(true);
    const uint64_t before = pal::LastPresentedFrame().count;
    app().AdvanceDisplayFrames(3);
    const pal::PresentedFrame& f = pal::LastPresentedFrame();
    EXPECT_EQ(f.count, before + 3);
    ASSERT_EQ(f.width, 1136);
    ASSERT_EQ(f.height, 640);
    // Byte offset of the centre pixel at four bytes a pixel: (320 * 1136 + 568) * 4 = 1456352. The
    // bounds check that follows uses i + 3, the pixel's last byte, so an empty or short capture
    // fails instead of being read past its end.
    const size_t i = (static_cast<size_t>(320) * f.width + 568) * 4;
    ASSERT_LT(i + 3, f.rgba.size());
    EXPECT_EQ(static_cast<uint8_t>(f.rgba[i]), 255);
    // A green of 0.5 is 127.5 in eight bits, which may round to 127 or 128, so one step of
    // tolerance is allowed. Red and blue sit at the ends of the range and are compared exactly.
    EXPECT_NEAR(static_cast<uint8_t>(f.rgba[i + 1]), 128, 1);
    EXPECT_EQ(static_cast<uint8_t>(f.rgba[i + 2]), 0);
    pal::SetPresentCapture(false);
}

// Below the screen's resolution the device's blitter draws the offscreen target onto the screen
// through the screen manager's hidden blit texture, which graphics start made.
TEST_F(PlayerEndToEnd, ALowerRenderingResolutionIsBlitToTheScreenThroughTheHiddenBlitTexture)
{
    Start();
    ScreenManagerIPhone& screen = GetScreenManager();
    LowerResBlitTexture* blit = screen.FindLowerResBlitTexture();
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(blit->GetHideFlags(), 61u);
    // The request is half the screen on both axes, 568 x 320 against 1136 x 640. The surface and
    // the blit texture are looked at after the frames below have run with the new size.
    screen.RequestResolution(568, 320, true, 60);
    SetDisplayClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    pal::SetPresentCapture(true);
    app().AdvanceDisplayFrames(3);
    const OrvanDisplaySurfaceGLES* surface = controller()->MainDisplay()->SurfaceGLES();
    ASSERT_NE(surface->targetColorRT, 0u);
    EXPECT_EQ(surface->targetW, 568u);
    // The blit texture names the target, under an ID the device samples it by.
    EXPECT_EQ(screen.FindLowerResBlitTexture(), blit);
    // The pointer is the one found before the request, so the existing texture was resized and not
    // replaced. Its data size and texel size follow the offscreen target, not the screen.
    EXPECT_EQ(blit->GetDataWidth(), 568);
    EXPECT_EQ(blit->GetDataHeight(), 320);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeX(), 1.0f / 568);
    GfxDeviceGLES* gles = dynamic_cast<GfxDeviceGLES*>(&GetGfxDevice());
    ASSERT_NE(gles, nullptr);
    // Looks up the GL texture the device would sample for this ID. Its name equals the surface's
    // own colour target, so the blit reads the target itself and not a copy.
    const GLTextureGLES* sampled = gles->FindTexture(blit->GetTextureID());
    ASSERT_NE(sampled, nullptr);
    EXPECT_EQ(sampled->name, surface->targetColorRT);
    // The device's record merely borrows the GL name, which belongs to the display surface.
    EXPECT_FALSE(sampled->owned);
    const pal::PresentedFrame& f = pal::LastPresentedFrame();
    ASSERT_EQ(f.width, 1136);
    ASSERT_EQ(f.height, 640);
    // Two points lie near opposite corners and one at the centre. A target drawn at its own 568 x
    // 320 size in a corner of the 1136 x 640 screen could cover at most one of the corner points,
    // so all three being green shows the blit was stretched over the whole screen.
    const std::pair<int, int> points[] = {{5, 5}, {1130, 635}, {568, 320}};
    for (const auto& [x, y] : points)
    {
        const size_t i = (static_cast<size_t>(y) * f.width + x) * 4;
        ASSERT_LT(i + 3, f.rgba.size());
        EXPECT_EQ(static_cast<uint8_t>(f.rgba[i]), 0) << x << "," << y;
        EXPECT_EQ(static_cast<uint8_t>(f.rgba[i + 1]), 255) << x << "," << y;
    }
    pal::SetPresentCapture(false);
}

TEST_F(PlayerEndToEnd, TheStartCreatesTheGraphicsDeviceThroughDeviceCreationAndQuittingDestroysIt)
{
    // A native plugin hears the device's life through the graphics interface.
    static std::vector<int> events;
    // The list is static because the callbacks capture nothing and can reach no local variable.
    // Static storage outlives one run of the test, so it is emptied here.
    events.clear();
    static PluginGraphicsInterface* graphics = nullptr;
    NativePlugin plugin;
    plugin.load = [](PluginInterfaces* interfaces) {
        graphics = static_cast<PluginGraphicsInterface*>(interfaces->GetInterface(kPluginGraphicsInterfaceGUID));
        // The callback is registered while the plugin loads, before a device exists, so the
        // creation event below is heard as well as the destruction.
        graphics->RegisterDeviceEventCallback([](int e) { events.push_back(e); });
    };
    LoadNativePlugin(plugin);
    // Loading calls the plugin's load function before it returns, so the interface pointer is
    // already set here.
    ASSERT_NE(graphics, nullptr);
    EXPECT_FALSE(IsGfxDevice());

    Start();
    ASSERT_TRUE(IsGfxDevice());
    // This reference is good until the quit further down destroys the device; nothing may use it
    // after that.
    GfxDevice& device = GetGfxDevice();
    EXPECT_EQ(device.GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_EQ(GetUncheckedRealGfxDevice(), &device);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);   // OpenGL ES renders on the main thread
    EXPECT_EQ(GetGfxDeviceCaps().contextLevel, kGfxLevelES3);
    EXPECT_EQ(GetGfxDeviceCaps().glMajorVersion, 3);
    // The device renders with its master context's record, made when it came up.
    GfxDeviceGLES* gles = dynamic_cast<GfxDeviceGLES*>(&device);
    ASSERT_NE(gles, nullptr);
    EXPECT_EQ(gles->ContextCount(), 1u);
    EXPECT_EQ(gles->CurrentContextKey(), 1u);
    EXPECT_TRUE(CheckGpuRequirements(GetGfxDeviceCaps()).empty());
    EXPECT_NE(GetTextureIdMap(), nullptr);
    EXPECT_EQ(graphics->GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_EQ(GetNativeRendererType(), kGfxRendererOpenGLES3x);
    // Exactly one event has arrived by the end of the start, 0 for the creation. Quitting appends
    // 1 for the destruction, and comparing the whole list also catches an event sent twice.
    EXPECT_EQ(events, std::vector<int>({0}));

    // The loop asks this device whether it can render.
    ASSERT_NE(GetPlayerLoopServices().gfxIsValidState, nullptr);
    ASSERT_NE(GetPlayerLoopServices().gfxHandleInvalidState, nullptr);
    EXPECT_TRUE(GetPlayerLoopServices().gfxIsValidState());

    // Frames are framed by the device: inside a frame while rendering, out of it after presenting.
    app().AdvanceDisplayFrames(2);
    EXPECT_FALSE(device.IsInsideFrame());

    // An empty handler keeps the test process alive: with no handler set, quitting ends the
    // process with status zero.
    controller()->SetQuitHandler([] {});
    // Setting the flag does nothing by itself. The next display frame picks it up and runs the
    // shutdown, which is why one refresh follows.
    g_QuitRequested = true;
    app().AdvanceDisplayFrames(1);
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(events, std::vector<int>({0, 1}));
    UnloadNativePlugins();
    // The callback lists are shared by the whole process, so the device-event hooks are cleared
    // here and do not reach later tests.
    GetEngineCallbacks().graphicsDeviceEvent.Clear();
}

// A video frame's texture is bound through the device's state cache. Releasing it for the next
// frame leaves no unit the cache believes holds it (GL may hand the name to the next frame's
// texture, whose binding the cache would then skip), and the next one reaches GL.
TEST_F(PlayerEndToEnd, AReleasedVideoFrameTextureLeavesNoUnitBelievingItBound)
{
    Start();
    auto* device = dynamic_cast<GfxDeviceGLES*>(&GetGfxDevice());
    ASSERT_NE(device, nullptr);
    CMVideoSampling sampling;
    InitVideoSampling(&sampling);
    auto frame = std::make_shared<pal::VideoFrame>();
    frame->width = frame->height = 1;
    frame->bgra = {1, 2, 3, 255};
    intptr_t previous = 0;
    // Two rounds are needed: the first has no earlier texture to check, and sampling in the second
    // releases the texture of the first.
    for (int i = 0; i < 2; ++i)
    {
        const intptr_t native = SampleVideoFrame(&sampling, frame, nullptr, nullptr);
        ASSERT_NE(native, 0) << "frame " << i;
        // GL may hand the released name straight back. Then the old and new textures have the same
        // number and a stale binding cannot be told from a fresh one, so the check is left out for
        // that case.
        if (previous != 0 && previous != native)
        {
            EXPECT_NE(static_cast<intptr_t>(device->State().BoundTexture(0)), previous) << "frame " << i;
        }
        const TextureID id = CreateNewTextureID();
        // SetTextures takes engine texture IDs, so the native GL name is first registered under a
        // new one. The ID is dropped at the end of the round, before the texture behind it is
        // released.
        device->RegisterNativeTexture(id, native, kTexDim2D);
        const GfxTextureParam onUnit0{0, id, -1};
        device->SetTextures(kShaderStageFragment, 1, &onUnit0);
        // The cache's belief is compared first, then GL itself. If the cache wrongly thought the
        // texture was bound already, it would skip the GL call: this line would pass and the query
        // below would show the difference.
        EXPECT_EQ(static_cast<intptr_t>(device->State().BoundTexture(0)), native) << "frame " << i;
        int bound = 0;   // unit 0 is the active one after binding on it
        pal::gles::GetIntegerv(pal::gles::TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<intptr_t>(bound), native) << "frame " << i;
        device->UnregisterNativeTexture(id);
        previous = native;
    }
    ReleaseVideoSampling(&sampling);
    // After the last release, previous still holds the name of the second round's texture, so this
    // covers the release that no further frame follows.
    EXPECT_NE(static_cast<intptr_t>(device->State().BoundTexture(0)), previous);
}

// The texture classes come with the player's start: a PNG loads into a Texture2D made by code.
TEST_F(PlayerEndToEnd, TheStartRegistersTheTextureClassesAndImagesLoadIntoTextures)
{
    Start();
    const ClassInfo* info = FindClassInfo(ClassID(Texture2D));
    ASSERT_NE(info, nullptr);
    // A class can be known and still have no factory. Without one, code could not create the
    // object as the test does below.
    ASSERT_NE(info->factory, nullptr);
    // Three by two pixels make six, which is the loop's count. The fill steps four bytes a pixel
    // and so treats the rows as tightly packed, 12 bytes each.
    ImageBuffer image(3, 2, kTexFormatRGBA32);
    for (int i = 0; i < 6; ++i)
        memcpy(image.GetPixels() + i * 4, "\x10\x20\x30\xFF", 4);
    ImageByteSink png;
    ASSERT_TRUE(EncodeImageToPNG(image, png));
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(LoadImage(*texture, png.data(), png.size(), false, false));
    ColorRGBA32 pixel[1];
    // Reads one pixel at column 2, row 1 of mip 0, the far corner of the 3 x 2 image, so both
    // dimensions must have survived the round trip.
    ASSERT_TRUE(texture->GetPixels32Rect(2, 1, 1, 1, 0, pixel, 0));
    // PNG is lossless, so the second byte written, 0x20, comes back exactly as green.
    EXPECT_EQ(pixel[0].g, 0x20);
    DestroyObject(texture);
}

// The mesh classes come with the player's start: a mesh made by code uploads through the device,
// and a mesh filter added to a game object holds it.
TEST_F(PlayerEndToEnd, TheStartRegistersTheMeshClassesAndAMeshUploadsThroughTheDevice)
{
    Start();
    for (int classID : {ClassID(Mesh), ClassID(MeshFilter)})
    {
        const ClassInfo* info = FindClassInfo(classID);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->factory, nullptr);
    }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f v[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh->SetVertices(v, 4);
    const uint32_t quad[4] = {0, 1, 2, 3};
    // One quad of four indices. The device draws it as two triangles, so the submesh later reports
    // 2 * 3 = 6 device indices.
    ASSERT_TRUE(mesh->SetIndices(quad, 4, 0, kPrimitiveQuads, 0));
    // The upload is asked for directly, so the index and vertex buffers can be checked without
    // drawing a frame.
    mesh->UploadMeshData(true);
    EXPECT_NE(mesh->GetRenderingData()->indexBuffer, nullptr);
    EXPECT_NE(mesh->GetRenderingData()->vertexStreams[0].buffer, nullptr);
    EXPECT_EQ(mesh->GetSubMesh(0).deviceIndexCount, 6u);
    // The component list ends with a null pointer; the creation call takes no count.
    const char* const components[] = {"Transform", "MeshFilter", nullptr};
    GameObject* go = CreateGameObjectWithComponents("meshed", components);
    ASSERT_NE(go, nullptr);
    MeshFilter* filter = go->QueryComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    // The filter refers to the mesh through a PPtr, so what is compared is the instance ID and not
    // an address.
    EXPECT_EQ(filter->GetSharedMesh().GetInstanceID(), mesh->GetInstanceID());
    // The game object goes first, so no filter is left referring to a mesh that has been
    // destroyed.
    DestroyGameObjectHierarchy(*go);
    DestroyObject(mesh);
}

// Declared at static initialisation, as drawing code declares its fixed layouts.
static StaticVertexFormat g_PositionColorFormat((1u << kShaderChannelVertex) | (1u << kShaderChannelColor));

TEST_F(PlayerEndToEnd, TheStartResolvesTheVertexFormatsDeclaredAtStaticInitialisation)
{
    Start();
    // Static initialisation runs before main, long before an engine exists, so the declaration can
    // state no more than a channel mask. The full format object has to be there once the start has
    // finished, and it must carry the same two channels.
    MeshVertexFormat* format = g_PositionColorFormat.GetVertexFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetChannelMask(), g_PositionColorFormat.GetChannelMask());
}

TEST_F(PlayerEndToEnd, EachFrameStartsANewDynamicGeometryFrameOnTheDevice)
{
    Start();
    GfxDevice& device = GetGfxDevice();
    auto* vbo = dynamic_cast<GenericDynamicVBO*>(&device.GetDynamicVBO());
    ASSERT_NE(vbo, nullptr) << "the device's chunks come from its own buffers";
    DynamicVBOChunkHandle chunk;
    // Asks for three vertices of 12 bytes and no indices, hence the 36 bytes cleared on the next
    // line.
    ASSERT_TRUE(vbo->GetChunk(12, 3, 0, kPrimitiveTriangles, chunk));
    std::memset(chunk.vertexData, 0, 36);
    vbo->ReleaseChunk(chunk, 3, 0);
    // Within the frame that made it, a released chunk still has its record. This is the baseline
    // for the checks after the frames.
    ASSERT_NE(vbo->GetChunkRecord(chunk), nullptr);
    const uint32_t frame = DynamicVBO::GetCurrentFrame();
    const unsigned long long passes = PlayerLoopPassCount();
    app().AdvanceDisplayFrames(2);
    // Two refreshes must make exactly two passes, or the frame number checked next would say
    // nothing about one advance per pass.
    ASSERT_EQ(PlayerLoopPassCount() - passes, 2u);
    EXPECT_EQ(DynamicVBO::GetCurrentFrame(), frame + 2);
    // The handle remembers the frame it was made in and stops being valid once the current frame
    // has moved on.
    EXPECT_FALSE(DynamicVBO::IsHandleValid(chunk));
    // The frame of the chunk had its records dropped by the device's reset.
    chunk.frame = DynamicVBO::GetCurrentFrame();
    // With the handle's frame set to the current one, its age can no longer explain a null result.
    // The lookup must fail because the record itself is gone.
    EXPECT_EQ(vbo->GetChunkRecord(chunk), nullptr);
}

TEST_F(PlayerEndToEnd, ResigningTakesFocusAnnouncesThePauseDrawsOneFrameAndPauses)
{
    Start();
    app().AdvanceDisplayFrames(3);
    // The start has already sent messages. Clearing the list here makes the positions 0 and 1 used
    // below exact.
    g_Messages.clear();
    const unsigned long long before = PlayerLoopPassCount();

    app().ResignActive();
    // Focus goes at once; the pause message arrives inside the one extra frame.
    ASSERT_EQ(g_Messages.size(), 2u);
    EXPECT_EQ(g_Messages[0].text, "OnApplicationFocus false");
    // Every message is stamped with the pass count at its arrival. If the count was 10 before
    // resigning, the focus message carries 10 and the pause message 11, so the first came before
    // the extra frame and the second inside it.
    EXPECT_EQ(g_Messages[0].pass, before);
    EXPECT_EQ(g_Messages[1].text, "OnApplicationPause true");
    EXPECT_EQ(g_Messages[1].pass, before + 1);
    EXPECT_EQ(PlayerLoopPassCount(), before + 1);
    // 2 is the state of a paused engine and 0 that of a running one. A pause set by a script reads
    // as 2 as well.
    EXPECT_EQ(GetPlayerPause(), 2);

    // The snapshot covers the game once the queued work runs; nothing runs while inactive.
    app().AdvanceDisplayFrames(10);
    // The refreshes also run the queued work that puts the snapshot in place, while the pass count
    // stays where it was.
    ASSERT_NE(controller()->GetSnapshotView(), nullptr);
    EXPECT_EQ(controller()->GetSnapshotView()->Superview(), controller()->GetRootView().get());
    EXPECT_EQ(PlayerLoopPassCount(), before + 1);

    // Becoming active resumes (its message waits for the next frame) and gives the focus back.
    g_Messages.clear();
    app().BecomeActive();
    EXPECT_EQ(GetPlayerPause(), 0);
    // Right after activation just the focus message is there, although the pause state is already
    // 0. The resume message needs a pass of the loop and therefore follows the focus message.
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationFocus true"}));
    app().AdvanceDisplayFrames(1);
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationFocus true", "OnApplicationPause false"}));
    EXPECT_EQ(PlayerLoopPassCount(), before + 2);
    EXPECT_EQ(controller()->GetSnapshotView(), nullptr);
}

TEST_F(PlayerEndToEnd, AnEnginePausedBeforeResigningStaysPausedAndDrawsNoExtraFrame)
{
    Start();
    PlayerSetPaused(true);   // as a script would
    g_Messages.clear();
    const unsigned long long before = PlayerLoopPassCount();
    app().ResignActive();
    // Runs whatever resigning may have queued, so the missing snapshot below is a real result and
    // not just work still waiting.
    app().PumpMainQueue();
    EXPECT_EQ(PlayerLoopPassCount(), before);
    EXPECT_EQ(controller()->GetSnapshotView(), nullptr);
    app().BecomeActive();
    // Activation does not undo a pause that was there before the application resigned. The engine
    // stays at 2 until something resumes it explicitly.
    EXPECT_EQ(GetPlayerPause(), 2);
    // Focus messages are sent in both directions, pause or no pause. No pause message appears,
    // because the pause state did not change.
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationFocus false", "OnApplicationFocus true"}));
}

TEST_F(PlayerEndToEnd, ABackgroundBehaviourOtherThanPauseKeepsTheEngineRunning)
{
    Start();
    g_BackgroundBehavior = 2;
    g_Messages.clear();
    app().ResignActive();
    // Focus is still lost, but no pause message is sent and no extra frame is needed for one.
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationFocus false"}));
    EXPECT_EQ(GetPlayerPause(), 0);
    // The display link still draws nothing while resigned.
    const unsigned long long before = PlayerLoopPassCount();
    // Two conditions are separate here: the engine itself is not paused, yet the display link
    // makes no pass while the application is inactive.
    app().AdvanceDisplayFrames(4);
    EXPECT_EQ(PlayerLoopPassCount(), before);
}

TEST_F(PlayerEndToEnd, TouchesArriveWithTheirPhasesAndPositionsAndAreFreed)
{
    Start();
    app().AdvanceDisplayFrames(1);
    // The platform reports touches in a view of 568 x 320 with y pointing down; the engine reports
    // pixels of 1136 x 640 with y pointing up. The point (142, 80) becomes x = 142 * 2 = 284 and y
    // = 640 * (1 - 80 / 320) = 480.
    app().TouchBegan(7, 142, 80);
    app().AdvanceDisplayFrames(1);
    ASSERT_EQ(GetTouchCount(), 1u);
    Touch t{};
    ASSERT_TRUE(GetTouch(0, t));
    // The platform's identifier 7 is not passed on. The engine numbers fingers itself, and the
    // only finger down is 0.
    EXPECT_EQ(t.fingerId, 0);
    // The phases seen in this test are 0 for began, 1 for moved and 3 for ended.
    EXPECT_EQ(t.phase, 0);
    EXPECT_FLOAT_EQ(t.position.x, 1136.0f * 142 / 568);
    EXPECT_FLOAT_EQ(t.position.y, 640.0f * (1 - 80.0f / 320));

    app().TouchMoved(7, 284, 160);
    app().AdvanceDisplayFrames(1);
    ASSERT_TRUE(GetTouch(0, t));
    EXPECT_EQ(t.phase, 1);
    EXPECT_FLOAT_EQ(t.position.x, 568.0f);
    EXPECT_FLOAT_EQ(t.position.y, 320.0f);
    // The delta is the distance since the last frame: 568 now less 284 before, again in screen
    // pixels.
    EXPECT_FLOAT_EQ(t.deltaPosition.x, 568.0f - 284.0f);

    app().TouchEnded(7, 284, 160);
    app().AdvanceDisplayFrames(1);
    ASSERT_TRUE(GetTouch(0, t));
    EXPECT_EQ(t.phase, 3);
    // An ended touch is reported for one frame and freed on the next, so a script gets one frame
    // in which to see the end.
    app().AdvanceDisplayFrames(1);
    EXPECT_EQ(GetTouchCount(), 0u);

    // Began and ended inside one frame: began, then ended, on consecutive frames.
    app().TouchBegan(8, 10, 10);
    app().TouchEnded(8, 10, 10);
    app().AdvanceDisplayFrames(1);
    ASSERT_TRUE(GetTouch(0, t));
    EXPECT_EQ(t.phase, 0);
    // The end was held back, because one touch can report just one phase a frame. Delivering it at
    // once would have hidden the beginning from scripts.
    app().AdvanceDisplayFrames(1);
    ASSERT_TRUE(GetTouch(0, t));
    EXPECT_EQ(t.phase, 3);
    app().AdvanceDisplayFrames(1);
    EXPECT_EQ(GetTouchCount(), 0u);
}

TEST_F(PlayerEndToEnd, QuittingRunsTheCleanupThenTheQuitHandler)
{
    Start();
    bool handled = false;
    // The handler captures locals by reference. That works because it is called during the
    // AdvanceDisplayFrames call below, while they are still in scope.
    controller()->SetQuitHandler([&] {
        handled = true;
        // The cleanup has run by now.
        EXPECT_FALSE(IsRuntimeInitialized());
        EXPECT_FALSE(IsEngineGraphicsInitialized());
        EXPECT_EQ(GetPlayerPause(), 2);
    });
    g_Messages.clear();
    g_QuitRequested = true;
    app().AdvanceDisplayFrames(1);
    EXPECT_TRUE(handled);
    // Quitting also marks the application as resigned, although no resign event came from the
    // platform.
    EXPECT_TRUE(GetShellFlags().didResignActive);
    // Calling back() on an empty list is undefined, so an empty list ends the test here. The last
    // entry alone is compared, which leaves room for other messages before the quit message.
    ASSERT_FALSE(g_Messages.empty());
    EXPECT_EQ(g_Messages.back().text, "OnApplicationQuit");
}

TEST_F(PlayerEndToEnd, QuittingWithoutAHandlerEndsTheProcessWithStatusZero)
{
    // In this style the child process runs the test program anew instead of continuing from a
    // fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The frame is expected not to return in the child. If it did, the lines after it would end
    // the child with status 3 and the expected status 0 would not match. The second pattern is
    // looked for in the child's error output.
    EXPECT_EXIT(
        {
            Start();
            g_QuitRequested = true;
            app().AdvanceDisplayFrames(1);
            std::fprintf(stderr, "still running\n");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "sent OnApplicationQuit\n");
}

TEST_F(PlayerEndToEnd, TerminationRunsTheSameCleanup)
{
    Start();
    g_Messages.clear();
    ::testing::internal::CaptureStdout();
    app().Terminate();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("-> applicationWillTerminate()\n"), std::string::npos);
    // Comparing the whole list shows that this path sends the quit message once and nothing else
    // with it.
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationQuit"}));
    EXPECT_FALSE(IsRuntimeInitialized());
}

// A test program starts the engine many times in one process: every start lists each
// module's hooks once, so a later start runs each module's start-up once, not once per start.
TEST_F(PlayerEndToEnd, EveryStartInOneProcessListsEachModulesHooksOnce)
{
    Start();
    // Bound once and used across all the restarts below, so the lists must stay the same object
    // while their contents are torn down and filled again.
    const EngineCallbacks& c = GetEngineCallbacks();
    // Every list, by name, with its length.
    const auto counts = [&c] {
        // Returned by value with names, so the reference counts stay fixed while the lists change,
        // and a failed comparison prints which list grew.
        return std::vector<std::pair<std::string, int>>{
            {"logMessage", c.logMessage.GetNumRegistered()},
            {"registerModules", c.registerModules.GetNumRegistered()},
            {"initializeModules", c.initializeModules.GetNumRegistered()},
            {"globalGameManagersLoaded", c.globalGameManagersLoaded.GetNumRegistered()},
            {"initializedEngineGraphics", c.initializedEngineGraphics.GetNumRegistered()},
            {"graphicsInitialized", c.graphicsInitialized.GetNumRegistered()},
            {"beforeLoadFirstScene", c.beforeLoadFirstScene.GetNumRegistered()},
            {"afterSceneLoad", c.afterSceneLoad.GetNumRegistered()},
            {"unloadedUnusedAssets", c.unloadedUnusedAssets.GetNumRegistered()},
            {"playerShutdown", c.playerShutdown.GetNumRegistered()},
            {"beforeCleanupAllObjects", c.beforeCleanupAllObjects.GetNumRegistered()},
            {"afterCleanupFirstObjectPasses", c.afterCleanupFirstObjectPasses.GetNumRegistered()},
            {"cleanupModules", c.cleanupModules.GetNumRegistered()},
            {"playerPause", c.playerPause.GetNumRegistered()},
            {"graphicsDeviceEvent", c.graphicsDeviceEvent.GetNumRegistered()},
            {"beforeGfxDeviceCreated", c.beforeGfxDeviceCreated.GetNumRegistered()},
            {"gfxDeviceCapsReady", c.gfxDeviceCapsReady.GetNumRegistered()},
            {"preloadThreadStep", c.preloadThreadStep.GetNumRegistered()},
            {"sceneLoadedBeforeAwake", c.sceneLoadedBeforeAwake.GetNumRegistered()},
            {"sceneLoaded", c.sceneLoaded.GetNumRegistered()},
            {"sceneUnloaded", c.sceneUnloaded.GetNumRegistered()},
            {"activeSceneChanged", c.activeSceneChanged.GetNumRegistered()},
            {"singleSceneLoadCompleted", c.singleSceneLoadCompleted.GetNumRegistered()},
            {"unloadUnusedAssetsMarkRoots", c.unloadUnusedAssetsMarkRoots.GetNumRegistered()},
            {"oldScenesUnloaded", c.oldScenesUnloaded.GetNumRegistered()},
            {"initializedEngineWithoutGraphics", c.initializedEngineWithoutGraphics.GetNumRegistered()},
            {"audioConfigurationChanged", c.audioConfigurationChanged.GetNumRegistered()},
            {"playerRunStateChanged", c.playerRunStateChanged.GetNumRegistered()},
            {"lightProbesChanged", c.lightProbesChanged.GetNumRegistered()},
            {"analyticsSessionStateChanged", c.analyticsSessionStateChanged.GetNumRegistered()},
            {"cameraRenderBegin", c.cameraRenderBegin.GetNumRegistered()},
            {"cameraBeforeCullAndRender", c.cameraBeforeCullAndRender.GetNumRegistered()},
            {"rendererSceneCulling", c.rendererSceneCulling.GetNumRegistered()},
        };
    };
    // The first start differs from later ones (the fixture's bundle writing starts the classes
    // before the physics modules join them), so the second start is the reference.
    std::vector<std::pair<std::string, int>> second;
    for (int start = 2; start <= 4; ++start)
    {
        // The fixture's own steps are called by hand to get a complete shutdown and launch inside
        // one test. The test framework performs the last TearDown after the body.
        TearDown();
        SetUp();
        // A fatal assertion inside SetUp returns from SetUp alone, so the test has to ask for it
        // here before starting an engine that may not have been set up.
        ASSERT_FALSE(HasFatalFailure());
        Start();
        if (start == 2)
            second = counts();
        else
            EXPECT_EQ(counts(), second) << "start " << start;
    }
}

// The animation module's objects are there from the start to the end, and gone after it.
TEST_F(PlayerEndToEnd, TheAnimationModuleAndItsStateProviderLiveFromStartToCleanup)
{
    Start();
    EXPECT_NE(dynamic_cast<RozezazAnimation*>(GetIAnimation()), nullptr);
    EXPECT_EQ(GetAnimatorSkinningJob(), &ComputeSkinMatricesFromPose);
    EXPECT_NE(dynamic_cast<AnimationStateNetworkProvider*>(GetIAnimationStateNetworkProvider()), nullptr);
    // One registry: the modules' bindings register into the binding cache.
    EXPECT_EQ(GetAnimationBindingRegistry(), &GetGenericAnimationBindingCache());
    ::testing::internal::CaptureStdout();
    app().Terminate();
    ::testing::internal::GetCapturedStdout();
    // The cleanup sets the published pointers back to null, so code that asks afterwards finds
    // nothing instead of a destroyed object.
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(GetAnimatorSkinningJob(), nullptr);
    EXPECT_EQ(GetIAnimationStateNetworkProvider(), nullptr);
}

TEST_F(PlayerEndToEnd, LifeCycleListenersHearOnlyWhatTheyAnswer)
{
    Start();
    int resigned = 0;
    LifeCycleListener listener;
    // Just one of the listener's callbacks is set. Registration observes the notifications that
    // have a callback, which is why the counts below are 1 for resigning and 0 for becoming
    // active.
    listener.willResignActive = [&](const pal::Notification&) { ++resigned; };
    RegisterLifeCycleListener(&listener);
    EXPECT_EQ(pal::NotificationCenter::Default().ObserverCount(pal::kUIApplicationWillResignActiveNotification), 1u);
    EXPECT_EQ(pal::NotificationCenter::Default().ObserverCount(pal::kUIApplicationDidBecomeActiveNotification), 0u);
    app().ResignActive();
    app().BecomeActive();
    EXPECT_EQ(resigned, 1);
    // The notification centre keeps the address of a local variable, so the listener must be
    // removed before the test returns.
    pal::NotificationCenter::Default().RemoveObserver(&listener);
}

TEST_F(PlayerEndToEnd, ASecondEngineStartIsReportedAsAnUncaughtException)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Start();
            []() noexcept { controller()->StartOrvan(); }();
        },
        "Uncaught exception: .*: \\[OrvanAppController startOrvan:\\] called after Orvan has been initialized\n");
}

TEST_F(PlayerEndToEnd, SceneScriptsRunInExecutionOrderAtTheFrameRateAndFixedStepsOfTheTimeManager)
{
    Start();
    ASSERT_NE(GetTimeManagerIfExists(), nullptr);   // from the bundle's global managers
    const char* const transformOnly[] = {"Transform", nullptr};
    GameObject* hero = CreateGameObjectWithComponents("Hero", transformOnly);
    GameObject* slime = CreateGameObjectWithComponents("Slime", transformOnly);
    frametest::AddRecordingScript(*hero, "Hero", 0);
    // Slime is created second but has the lower order, -50 against 0. Its calls coming first
    // therefore shows sorting by execution order and not by creation.
    frametest::AddRecordingScript(*slime, "Slime", -50);
    SetTargetFrameRate(30);
    // Ten refreshes at the new rate make five passes, which leaves the start-up frames behind
    // before anything is measured.
    app().AdvanceDisplayFrames(10);

    frametest::g_Calls.clear();
    const TimeManager& time = GetTimeManager();
    const double fixedBefore = time.GetFixedTime();
    const int32_t framesBefore = time.GetFrameCount();
    // The counter names the last finished pass, so the first measured one is the next. With 30
    // passes the range from first to last includes both ends, hence the + 1 in the check below.
    const unsigned long long first = PlayerLoopPassCount() + 1;
    app().AdvanceDisplayFrames(60);   // one second of display refreshes: 30 frames
    const unsigned long long last = PlayerLoopPassCount();
    ASSERT_EQ(last - first + 1, 30u);
    EXPECT_EQ(time.GetFrameCount() - framesBefore, 30);

    int fixedSteps = 0;
    for (unsigned long long pass = first; pass <= last; ++pass)
    {
        std::vector<std::string> names = frametest::Names(pass);
        // k counts the names at the front of the pass that form complete Slime and Hero pairs of
        // FixedUpdate. Two names are one fixed step, so k = 4 means two steps; what follows k must
        // be the updates and late updates.
        size_t k = 0;
        while (k + 1 < names.size() && names[k] == "Slime.FixedUpdate" && names[k + 1] == "Hero.FixedUpdate")
            k += 2;
        fixedSteps += static_cast<int>(k / 2);
        // A frame of 1/30 s holds 1.67 fixed steps of 0.02 s. The remainder is carried over, so a
        // pass runs one step or two, and never none.
        EXPECT_TRUE(k == 2 || k == 4) << "pass " << pass;
        EXPECT_EQ(std::vector<std::string>(names.begin() + k, names.end()),
                  (std::vector<std::string>{"Slime.Update", "Hero.Update", "Slime.LateUpdate", "Hero.LateUpdate"}))
            << "pass " << pass;
        for (const frametest::Call& c : frametest::g_Calls)
        {
            if (c.pass == pass && c.what == "Hero.Update")
            {
                EXPECT_NEAR(c.deltaTime, 1.0 / 30, 1e-5) << "pass " << pass;
            }
        }
    }
    // 1 s of frames at a fixed step of 0.02.
    EXPECT_EQ(fixedSteps, static_cast<int>(std::lround((time.GetFixedTime() - fixedBefore) / time.GetFixedDeltaTime())));
    // One second at 0.02 s a step is 50 steps; the remainder carried into and out of the measured
    // range can move that by one.
    EXPECT_NEAR(fixedSteps, 50, 1);
    DestroyObjectChecked(hero, true);
    DestroyObjectChecked(slime, true);
}

// The start publishes the 2D physics manager and hooks it into the loop: each
// fixed step steps the Box2D world (a body dropped into it falls as the fixed
// steps say), the pointer-message step is installed, and the 2D internal calls
// and both camera ray tests resolve by their full signatures.
TEST_F(PlayerEndToEnd, TheStartInstallsThe2DWorldAndEveryFixedStepStepsIt)
{
    Start();
    ASSERT_NE(GetIPhysics2D(), nullptr);
    // The published interface must be the manager itself, so the loop's steps and the step counter
    // read below belong to one object.
    ASSERT_EQ(GetIPhysics2D(), static_cast<IPhysics2D*>(GetPhysics2DManager()));
    ASSERT_NE(Physics2DWorld::GetWorld(), nullptr);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0, 100);
    // The body is added between frames, so every step counted below also moves it. Nothing else is
    // put in its way, which the free-fall formula relies on.
    b2Body* stone = Physics2DWorld::GetWorld()->CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = 0.5f;
    stone->CreateFixture(&shape, 1.0f);
    SetTargetFrameRate(30);
    const TimeManager& time = GetTimeManager();
    const double fixedBefore = time.GetFixedTime();
    const uint64_t stepsBefore = GetPhysics2DManager()->GetStepCount();
    // The loop's pointer-message step is installed (the sample run checks that it
    // runs without a missing engine call).
    ASSERT_NE(GetPlayerLoopServices().dispatchMouseEvents, nullptr);
    app().AdvanceDisplayFrames(60);
    const int steps = static_cast<int>(GetPhysics2DManager()->GetStepCount() - stepsBefore);
    EXPECT_EQ(steps, static_cast<int>(std::lround((time.GetFixedTime() - fixedBefore) / time.GetFixedDeltaTime())));
    EXPECT_NEAR(steps, 50, 1);
    // Semi-implicit Euler over n steps of dt: a drop of g dt^2 n (n + 1) / 2.
    const double dt = time.GetFixedDeltaTime();
    // Each step adds to the speed first and then moves the body, so step k moves it by k * g *
    // dt^2. With 50 steps of 0.02 the drop is 9.81 * 0.0004 * 50 * 51 / 2, about 5.0.
    EXPECT_NEAR(100.0 - stone->GetPosition().y, 9.81 * dt * dt * steps * (steps + 1) / 2.0, 1e-2);
    Physics2DWorld::GetWorld()->DestroyBody(stone);
    // Resolution goes by the full text, parameter types included, so a changed parameter in a
    // signature shows up here as a null entry. The message names the one that failed.
    for (const char* signature :
         {"OrvanEngine.Physics2D::INTERNAL_CALL_Internal_Linecast(OrvanEngine.Vector2&,OrvanEngine.Vector2&,System.Int32,System.Single,System.Single,OrvanEngine.RaycastHit2D&)",
          "OrvanEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(OrvanEngine.Vector2&,OrvanEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single,OrvanEngine.RaycastHit2D&)",
          "OrvanEngine.Physics2D::INTERNAL_CALL_Internal_CircleCast(OrvanEngine.Vector2&,System.Single,OrvanEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single,OrvanEngine.RaycastHit2D&)",
          "OrvanEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll(OrvanEngine.Ray&,System.Single,System.Int32)",
          "OrvanEngine.Physics2D::INTERNAL_CALL_OverlapPoint(OrvanEngine.Vector2&,System.Int32,System.Single,System.Single)",
          "OrvanEngine.Physics2D::INTERNAL_CALL_OverlapCircle(OrvanEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single)",
          "OrvanEngine.Collider2D::get_attachedRigidbody()",
          "OrvanEngine.Camera::INTERNAL_CALL_RaycastTry2D(OrvanEngine.Camera,OrvanEngine.Ray&,System.Single,System.Int32)",
          "OrvanEngine.Camera::INTERNAL_CALL_RaycastTry(OrvanEngine.Camera,OrvanEngine.Ray&,System.Single,System.Int32,OrvanEngine.QueryTriggerInteraction)"})
    {
        EXPECT_NE(OrvanEngine::ResolveInternalCall(signature), nullptr) << signature;
    }
}

// Without a device plugin the VR module chooses no device: its frame-start hook runs, no
// device hook is set, and scripts read VR as disabled.
TEST_F(PlayerEndToEnd, TheStartChoosesNoVRDeviceWithoutAPluginAndScriptsSeeVRDisabled)
{
    Start();
    EXPECT_EQ(GetIVRDevice(), nullptr);
    EXPECT_EQ(GetCurrentVRDeviceName(), "None");
    EXPECT_TRUE(GetPlayerLoopHooks().IsSet(2));
    // These hook slots belong to a VR device. With no device chosen they have to stay empty, and
    // the frames below must run without them.
    for (int slot : {13, 31, 45, 46, 47})
        EXPECT_FALSE(GetPlayerLoopHooks().IsSet(slot)) << slot;
    EXPECT_NE(GetPluginInterface(kVRPluginInterfaceGUID), nullptr);
    app().AdvanceDisplayFrames(2);
    const OrvanEngine::InternalCallEntry* entry = OrvanEngine::ResolveInternalCall("OrvanEngine.VR.VRSettings::get_enabled()");
    ASSERT_NE(entry, nullptr);
    // The entry stores an untyped function pointer, so the cast must match the getter exactly: no
    // arguments and a bool result.
    EXPECT_FALSE(reinterpret_cast<bool (*)()>(entry->function)());
}

// The start makes the wind manager and installs its hook: a tree used by a frame has its
// shared wind advanced by the next frame's hook, and a tree without any wind gets none.
TEST_F(PlayerEndToEnd, TheStartInstallsTreeWindAndTheFramesAdvanceAUsedTreesWind)
{
    Start();
    SpeedTreeWindManager* manager = GetSpeedTreeWindManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(GetPlayerLoopHooks().IsSet(21));
    SpeedTreeWind tree;
    SpeedTreeLocalWindInstance* local = nullptr;
    TreeWindCache cache;
    const AABB bounds(Vector3f(0, 1, 0), Vector3f(1, 1, 1));
    // No wind zone is registered yet, so there is nothing to blow on the tree and the lookup
    // returns null.
    EXPECT_EQ(manager->UpdateTreeWind(cache, local, bounds, tree), nullptr);

    const char* const transformOnly[] = {"Transform", nullptr};
    GameObject* zoneObject = CreateGameObjectWithComponents("Wind", transformOnly);
    WindZoneRecord zone;
    // The zone names its game object by instance ID. The object has to exist while the zone is
    // registered, so at the end the zone is removed before the object is destroyed.
    zone.gameObject = zoneObject->GetInstanceID();
    zone.windMain = 0.75f;
    AddWindZone(zone);
    uint8_t dirty = 0;
    // The manager keeps the addresses of two locals, the wind and its dirty flag. They must be
    // taken out again before the test returns.
    manager->AddSharedWind(&tree, &dirty);
    app().AdvanceDisplayFrames(1);
    // With a zone present the same call returns the shared wind and leaves the flag at 1. That
    // marks the tree as used, and the following frames then advance its wind and bring the flag
    // back to 0.
    EXPECT_EQ(manager->UpdateTreeWind(cache, local, bounds, tree), &tree);
    EXPECT_EQ(dirty, 1);
    const float before = manager->GetLastUpdateTime();
    app().AdvanceDisplayFrames(3);
    EXPECT_EQ(dirty, 0);
    EXPECT_GT(manager->GetLastUpdateTime(), before);
    EXPECT_NEAR(tree.targetStrength, 0.75f, 1e-6f);
    // The zone's object was created without any rotation, so its wind blows along the positive z
    // axis.
    EXPECT_NEAR(tree.targetDirection.z, 1.0f, 1e-6f);
    EXPECT_GT(tree.currentTime, double(before));
    manager->RemoveSharedWind(&tree);
    RemoveWindZone(zone);
    DestroyGameObjectHierarchy(*zoneObject);
}

TEST_F(PlayerEndToEnd, DelayedCallsPluginMessagesAndMemoryMaintenanceRunInThePlayersFrames)
{
    Start();
    ASSERT_NE(GetDelayedCallManagerPtr(), nullptr);
    const char* const transformOnly[] = {"Transform", nullptr};
    GameObject* hero = CreateGameObjectWithComponents("Hero", transformOnly);
    frametest::RecordingScript* script = frametest::AddRecordingScript(*hero, "Hero", 0);
    app().AdvanceDisplayFrames(4);
    frametest::g_Calls.clear();

    // Half a second of game time later, in the frame pass after the updates.
    const double due = GetTimeManager().GetCurTime() + 0.5;
    CallDelayed([](Object*, void*) { frametest::Record("delayed"); return 0; }, script->GetInstanceID(), nullptr, nullptr,
                kRunDynamicFrameRate, 0.5f, 0.0f);

    // The sender captures nothing and can report back only through static storage.
    static bool s_OnMainThread = false;
    // The return value says whether the object had a receiver. Returning false for OnNothing is
    // what produces the missing-receiver line expected in the log below.
    SetNativeScriptMessageSender([](GameObject& go, const char* method, const NativeMessageArgument&) {
        if (std::string(method) != "OnReward")
            return false;
        s_OnMainThread = CurrentThreadIsMainThread();
        frametest::Record(std::string(go.GetName()) + "." + method);
        return true;
    });
    std::thread plugin([] {
        SendNativeMessage("Hero", "OnReward", "gold");
        SendNativeMessage("Hero", "OnNothing", "");
    });
    // Joining before the frame ensures that both messages are queued by then. They are sent from
    // the plugin's thread but must be delivered on the main thread.
    plugin.join();

    // A temporary block beyond the main thread's stack spills; the stack grows at the frame's end.
    auto* temp = static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().GetAllocator(kMemTempAlloc));
    ASSERT_NE(temp, nullptr);
    ASSERT_NE(temp->GetCurrentAllocator(), nullptr);
    const size_t stackBefore = temp->GetCurrentAllocator()->GetBlockSize();
    // The block is 1 MiB larger than the whole stack, so it cannot fit however empty the stack is.
    void* big = AllocateMemory(stackBefore + 0x100000, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(big, nullptr);
    FreeMemory(big, kMemTempAlloc);
    // Neither the spill nor the free changes the size, because growing waits for the end of the
    // frame.
    EXPECT_EQ(temp->GetCurrentAllocator()->GetBlockSize(), stackBefore);

    LogCapture log;
    const unsigned long long next = PlayerLoopPassCount() + 1;
    app().AdvanceDisplayFrames(1);
    // A frame lasts 1/60 s and a fixed step 0.02 s, so some frames contain no fixed step. This
    // exact list depends on the number of frames run before it; changing the lead-in above can
    // remove or move the FixedUpdate.
    EXPECT_EQ(frametest::Names(next), (std::vector<std::string>{"Hero.FixedUpdate", "Hero.Update", "Hero.LateUpdate", "Hero.OnReward"}));
    EXPECT_TRUE(s_OnMainThread);
    EXPECT_NE(log.ConsoleText().find("SendMessage: object Hero does not have receiver for function OnNothing!\n"), std::string::npos);
    // The new size covers the old stack plus what spilled: stackBefore + (stackBefore + 0x100000).
    EXPECT_GE(temp->GetCurrentAllocator()->GetBlockSize(), 2 * stackBefore + 0x100000);

    // Sixty refreshes are one second, well past the half-second delay, and long enough to show
    // that the call does not repeat.
    app().AdvanceDisplayFrames(60);
    int delayed = 0;
    for (const frametest::Call& c : frametest::g_Calls)
        if (c.what == "delayed")
        {
            ++delayed;
            EXPECT_GE(c.time, due);
            // The call waits for the first suitable pass after it is due. 0.04 s is a little over
            // two frames of 1/60 s.
            EXPECT_LT(c.time, due + 0.04);
            const std::vector<std::string> names = frametest::Names(c.pass);
            const auto at = std::find(names.begin(), names.end(), "delayed");
            // Guards the step back to the previous entry: nothing precedes the first name of a
            // pass.
            ASSERT_NE(at, names.begin());
            EXPECT_EQ(*(at - 1), "Hero.Update");
        }
    EXPECT_EQ(delayed, 1);
    // The sender is global, so it is taken out before other tests send messages.
    SetNativeScriptMessageSender(nullptr);
    DestroyObjectChecked(hero, true);
}

// ---------------------------------------------------------------- start-up steps

// A scene object that refers to an asset of another data file, as scene
// components refer to the assets of their shared-assets file.
constexpr int32_t kClassID_AssetUser = 326;   // an identifier the class list leaves free
// The identifier has to lie inside the range that the class list covers.
static_assert(kClassID_AssetUser < kClassIDCount);
class AssetUser : public NamedObject
{
    ORVAN_DECLARE_OBJECT(AssetUser, NamedObject)
    ORVAN_DECLARE_SERIALIZE(AssetUser)
public:
    // Stored as a reference and not as a pointer, so it can name an object in another file.
    // Converting it to a pointer gives the object it refers to.
    PPtr<TextAsset> m_Text;

    // Counts of the class's two life-cycle callbacks. Register sets both to zero, so they describe
    // the current launch alone.
    static int s_PostInitialized;
    static int s_CleanedUp;
    // Fills in the class record when the class start-up calls it. It looks up the record of
    // NamedObject as the base, so that class must be registered by then.
    static void RegisterDescriptor()
    {
        RegisterClassInfo(kClassID, GetClassInfoStorage(kClassID), FindClassInfo(ClassID(NamedObject)), "AssetUser",
                          static_cast<int32_t>(sizeof(AssetUser)), &ProduceHelper<AssetUser>, false);
    }
    // Hands the engine the callbacks and does not create the class itself. It has to run before
    // the launch, which is why the fixtures call it from RegisterTestClasses.
    static void Register()
    {
        EXPECT_FALSE(IsClassInClassList(kClassID)) << "the test class needs an identifier of its own";
        s_PostInitialized = s_CleanedUp = 0;
        RegisterClassCallbacks(kClassID, &RegisterDescriptor, nullptr, [] { ++s_PostInitialized; }, [] { ++s_CleanedUp; });
    }

protected:
    AssetUser(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~AssetUser() override {}
};
int AssetUser::s_PostInitialized = 0;
int AssetUser::s_CleanedUp = 0;

// The base class transfers its fields first, then m_Text follows. Writing and reading a file both
// go through this function, so changing the order or the name changes the stored layout for both.
template <class TransferFunction>
void AssetUser::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text");
}
ORVAN_IMPLEMENT_SERIALIZE(AssetUser)

namespace
{
    // One text asset at local identifier 1 of a file the engine knows by name.
    void WriteTextAssetFile(const std::string& name, const std::string& output, const char* text)
    {
        // The builder's name is the one other files and the engine use to refer to this file,
        // while output is where the bytes go. The two may differ: library/orvan default resources
        // is written into the data folder without the prefix.
        SerializedFileBuilder b(name);
        auto* asset = static_cast<TextAsset*>(b.Produce(ClassID(TextAsset), 1));
        ASSERT_NE(asset, nullptr);
        asset->SetName(name.c_str());
        asset->SetScript(text);
        std::string error;
        ASSERT_TRUE(b.WriteToFile(output, true, &error)) << error;
    }

    std::vector<TextAsset*> LoadedTextAssets()
    {
        // The search result lives in temporary memory, so the pointers are copied into an ordinary
        // vector before the function returns.
        dynamic_array<Object*> found(kMemTempAlloc);
        FindLoadedObjectsOfClass(ClassID(TextAsset), found);
        std::vector<TextAsset*> r;
        for (Object* o : found)
            r.push_back(static_cast<TextAsset*>(o));
        return r;
    }

    // Where the program is started from: elsewhere, or from inside the data folder.
    enum class StartFolder { Elsewhere, DataFolder };

    class SceneWithSharedAssets : public PlayerEndToEnd, public ::testing::WithParamInterface<StartFolder>
    {
    protected:
        void RegisterTestClasses() override { AssetUser::Register(); }
        TestBundleOptions BundleOptions() override
        {
            TestBundleOptions o;
            // The fixture's own first scene is left out, because WriteMoreData writes a level0 of
            // its own.
            o.writeFirstScene = false;
            return o;
        }
        void WriteMoreData(const std::string& data) override
        {
            // Written as the data builder names them: each file by its plain name.
            WriteTextAssetFile("sharedassets0.assets", data + "/sharedassets0.assets", "Credits: the Orvan team");
            SerializedFileBuilder level("level0");
            auto* user = static_cast<AssetUser*>(level.Produce(kClassID_AssetUser, 1));
            ASSERT_NE(user, nullptr);
            user->SetName("CreditsRoll");
            // The reference is made of a file name and a local identifier. Both must match what
            // WriteTextAssetFile wrote: sharedassets0.assets and object 1.
            user->m_Text = PPtr<TextAsset>::FromInstanceID(SerializedFileBuilder::ReferenceTo("sharedassets0.assets", 1));
            std::string error;
            ASSERT_TRUE(level.WriteToFile(data + "/level0", true, &error)) << error;
            // From inside the data folder a plain name such as level0 also opens as a relative
            // path. The same file could then be reached under two names, and running from both
            // folders covers that.
            ASSERT_EQ(chdir(GetParam() == StartFolder::DataFolder ? data.c_str() : home.Path().c_str()), 0);
        }
    };
}

TEST_P(SceneWithSharedAssets, TheFirstScenesReferenceIntoItsSharedAssetsFindsTheOneLoadedCopy)
{
    Start();
    ASSERT_EQ(PlayerFirstSceneLoaded(), "level0") << PlayerFirstSceneError();
    // Both files were closed once the loading thread had read them.
    EXPECT_FALSE(GetPersistentManager().IsFileOpen("level0"));
    EXPECT_FALSE(GetPersistentManager().IsFileOpen("sharedassets0.assets"));
    dynamic_array<Object*> users(kMemTempAlloc);
    FindLoadedObjectsOfClass(kClassID_AssetUser, users);
    ASSERT_EQ(users.size(), 1u);
    // The conversion resolves the reference across files. A null here would mean that the scene
    // loaded but its link into the shared assets did not.
    TextAsset* text = static_cast<AssetUser*>(users[0])->m_Text;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->GetText().c_str()), "Credits: the Orvan team");
    // The shared assets were loaded once, and the reference lands on that copy.
    const std::vector<TextAsset*> all = LoadedTextAssets();
    // Had the file been loaded once for the scene and again for the reference, two text assets
    // would be found. One asset and an equal pointer rule that out.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], text);
}
INSTANTIATE_TEST_SUITE_P(StartedFrom, SceneWithSharedAssets, ::testing::Values(StartFolder::Elsewhere, StartFolder::DataFolder),
                         [](const ::testing::TestParamInfo<StartFolder>& info) {
                             return info.param == StartFolder::DataFolder ? std::string("TheDataFolder") : std::string("Elsewhere");
                         });

namespace
{
    // Adds the two built-in resource files to the bundle, one beside the data files and one in a
    // Resources folder. Their stored names differ from their paths, so the launch has to map one
    // to the other.
    class PlayerStartupSteps : public PlayerEndToEnd
    {
    protected:
        void RegisterTestClasses() override { AssetUser::Register(); }
        void WriteMoreData(const std::string& data) override
        {
            WriteTextAssetFile("library/orvan default resources", data + "/orvan default resources", "default");
            // mkdir fails if the folder exists already, so this also requires that nothing has
            // created it earlier.
            ASSERT_EQ(mkdir((data + "/Resources").c_str(), 0755), 0);
            WriteTextAssetFile("resources/orvan_builtin_extra", data + "/Resources/orvan_builtin_extra", "extra");
        }
    };
}

TEST_F(PlayerStartupSteps, LaunchRegistersTheBuiltinResourcesStartsTheReadManagerAndPostInitialisesTheClasses)
{
    // Start() has not been called, so the launch alone has run the class's post-initialisation,
    // and exactly once.
    EXPECT_EQ(AssetUser::s_PostInitialized, 1);
    EXPECT_EQ(AssetUser::s_CleanedUp, 0);
    // Both built-in resource files load under the names the engine asks for.
    for (auto [name, text] : {std::pair{"library/orvan default resources", "default"}, std::pair{"resources/orvan_builtin_extra", "extra"}})
    {
        // Turns the engine's name for the file and local identifier 1 into an instance ID, then
        // loads the object if it is not yet in memory.
        Object* o = FindObjectOrLoad(GetPersistentManager().GetInstanceIDFromPathAndLocalID(name, 1));
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->Is<TextAsset>()) << name;
        EXPECT_EQ(std::string(static_cast<TextAsset*>(o)->GetText().c_str()), text) << name;
    }
    // Block-cached reads go to the read manager's thread, which keeps the file open.
    ASSERT_NE(GetAsyncReadManager(), nullptr);
    FileCacherRead cacher(kGlobalGameManagersFile);
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    cacher.LockCacheBlock(0, &start, &end);
    EXPECT_GT(end - start, 20);
    bool cached = false;
    // The slot that receives the file is not fixed, so all are searched for its full path.
    for (int slot = 0; slot < kAsyncReadCacheSlots; ++slot)
        cached |= GetAsyncReadCachedPath(slot) == GetPlayerDataFolder() + "/globalgamemanagers";
    EXPECT_TRUE(cached);
}

TEST_F(PlayerStartupSteps, ShutdownRunsTheClassCleanupAndStopsTheReadManager)
{
    Start();
    ASSERT_NE(GetAsyncReadManager(), nullptr);
    app().Terminate();
    // One cleanup answers the one post-initialisation; a count of 2 would mean the classes were
    // shut down twice.
    EXPECT_EQ(AssetUser::s_CleanedUp, 1);
    EXPECT_EQ(GetAsyncReadManager(), nullptr);
}

namespace
{
    // The order in which the callbacks ran. A callback that finds a wrong argument or state
    // records a different text, so the final comparison fails and also says why.
    std::vector<std::string> g_Lifecycle;
    void NoteModulesStarted(void* argument)
    {
        // The lists pass themselves as the argument of this callback when no data was registered
        // with it.
        g_Lifecycle.push_back(argument == &GetStaticLifecycleCallbacks() ? "modules started" : "modules started: wrong argument");
    }
    void NoteEngineInitialized(void*) { g_Lifecycle.push_back(IsRuntimeInitialized() ? "engine initialized" : "engine initialized: no runtime"); }
    // Registered together with the address of the list, which must come back unchanged as data.
    void NoteEngineCleanup(void* data) { g_Lifecycle.push_back(data == &g_Lifecycle ? "engine cleanup" : "engine cleanup: wrong data"); }

    // Modules register into the lifecycle lists before the engine starts.
    class PlayerLifecycleLists : public PlayerEndToEnd
    {
    protected:
        void RegisterTestClasses() override
        {
            // The log outlives a single test, so it is emptied before the launch can add to it.
            g_Lifecycle.clear();
            StaticLifecycleCallbacks& lists = GetStaticLifecycleCallbacks();
            lists.Register(StaticLifecycleCallbacks::kModulesStarted, &NoteModulesStarted);
            lists.Register(StaticLifecycleCallbacks::kEngineInitialized, &NoteEngineInitialized);
            lists.Register(StaticLifecycleCallbacks::kEngineCleanup, &NoteEngineCleanup, &g_Lifecycle);
        }
    };
}

TEST_F(PlayerLifecycleLists, TheEnginesStartAndShutdownRunTheModulesLists)
{
    // Both entries are there before Start(), so these two lists run during the launch and do not
    // wait for an activation.
    EXPECT_EQ(g_Lifecycle, (std::vector<std::string>{"modules started", "engine initialized"}));
    EXPECT_TRUE(GetStaticLifecycleCallbacks().AreModulesStarted());
    Start();
    app().Terminate();
    EXPECT_EQ(g_Lifecycle, (std::vector<std::string>{"modules started", "engine initialized", "engine cleanup"}))
        << "the shutdown starts no module again";
}

TEST_F(PlayerEndToEnd, TheControllersPauseGoesThroughTheEnginesPause)
{
    Start();
    app().AdvanceDisplayFrames(3);
    static std::vector<bool> s_PauseCallbacks;
    s_PauseCallbacks.clear();
    // Kept in a variable because the same function pointer is needed again to unregister at the
    // end.
    static void (*const record)(bool) = [](bool paused) { s_PauseCallbacks.push_back(paused); };
    GetEngineCallbacks().playerPause.Register(record);
    PlayerPrefsSetInt("lastFloor", 7);
    const std::string prefs = pal::PreferencesFolder() + "/com.example.playertest.json";
    // With the file removed, finding the key in it later proves that the pause wrote the
    // preferences out. A file that did not exist is fine, so the result is ignored.
    std::remove(prefs.c_str());
    g_Messages.clear();

    controller()->SetPaused(true);
    EXPECT_TRUE(controller()->Paused());
    // No frame has been advanced, so the message and the callback come directly from the pause
    // call. When the application resigns, the message arrives inside the extra frame instead.
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationPause true"}));
    EXPECT_EQ(s_PauseCallbacks, std::vector<bool>({true}));
    std::ifstream saved(prefs);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("lastFloor"), std::string::npos) << prefs;

    controller()->SetPaused(false);
    EXPECT_EQ(s_PauseCallbacks, std::vector<bool>({true, false}));
    // The first frame after a pause steps the time by the fixed first-frame step.
    app().AdvanceDisplayFrames(1);
    // The time spent paused must not show up as one long step. The first frame counts as 0.02 s,
    // and the one after it is back at the display's 1/60 s.
    EXPECT_FLOAT_EQ(GetTimeManager().GetDeltaTime(), 0.02f);
    app().AdvanceDisplayFrames(1);
    EXPECT_NEAR(GetTimeManager().GetDeltaTime(), 1.0f / 60, 1e-4);
    // The callback list is shared by the process; a hook left here would be called by the pauses
    // of later tests.
    GetEngineCallbacks().playerPause.Unregister(record);
}

namespace
{
    struct ApiCase
    {
        const char* name;
        // The graphics interfaces in order of preference, as the numbers stored in the build
        // settings.
        std::vector<int> build;
        int selected;
    };

    class RenderingApiChoice : public PlayerEndToEnd, public ::testing::WithParamInterface<ApiCase>
    {
    protected:
        TestBundleOptions BundleOptions() override
        {
            TestBundleOptions o;
            o.graphicsAPIs = GetParam().build;
            return o;
        }
    };
}

TEST_P(RenderingApiChoice, FollowsTheBuildSettingsList)
{
    // The choice is made during the launch, so no engine start is needed to read it.
    EXPECT_EQ(OrvanSelectedRenderingAPI(), GetParam().selected);
}
// The first usable entry wins: {11, 8} selects ES 3, while {16, 8} passes over 16 and selects ES
// 2. Three entries at most are looked at, so the 11 in fourth place of {1, 2, 3, 11} is not
// reached. When nothing matches, as with an empty list, the result is ES 2.
INSTANTIATE_TEST_SUITE_P(BuildSettings, RenderingApiChoice,
                         ::testing::Values(ApiCase{"ES3ThenES2", {11, 8}, apiOpenGLES3}, ApiCase{"ES2Only", {8}, apiOpenGLES2},
                                           ApiCase{"Empty", {}, apiOpenGLES2}, ApiCase{"MetalFallsThrough", {16, 8}, apiOpenGLES2},
                                           ApiCase{"OnlyTheFirstThreeCount", {1, 2, 3, 11}, apiOpenGLES2}),
                         [](const ::testing::TestParamInfo<ApiCase>& info) { return std::string(info.param.name); });

namespace
{
    class NoExtensionsOption : public PlayerEndToEnd, public ::testing::WithParamInterface<bool>
    {
    protected:
        // On OpenGL ES 2 the surfaces learn their capabilities from the extensions.
        TestBundleOptions BundleOptions() override
        {
            TestBundleOptions o;
            o.graphicsAPIs = {8};
            return o;
        }
        std::vector<std::string> ExtraArguments() override
        {
            if (GetParam())
                return {"-no-extensions"};
            return {};
        }
    };
}

TEST_P(NoExtensionsOption, HidesEveryExtensionFromTheSurfaces)
{
    Start();
    pal::GLContext* context = GetSelectedGLESContext();
    ASSERT_NE(context, nullptr);
    // GL answers queries for the current context, so the context is made current before the
    // extension is asked for.
    pal::GLContext::SetCurrent(context);
    const char* const name = "GL_OES_packed_depth_stencil";
    // Asks the context directly, past the command-line option, to learn what the driver really
    // offers.
    const bool reported = context->HasExtension(name);
    // Without the option and without the extension the answer would be no in any case, which would
    // prove nothing. With the option given the test still runs, since no is then the required
    // answer.
    if (!GetParam() && !reported)
        GTEST_SKIP() << "the driver has no " << name;
    EXPECT_EQ(PlayerHasGLESExtension(name), !GetParam() && reported);
    // The global flag that the surfaces use must agree with the filtered answer, not with what the
    // driver reports.
    EXPECT_EQ(gGLESPackedDepthStencil, PlayerHasGLESExtension(name) ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(CommandLine, NoExtensionsOption, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Given" : "Absent"); });

TEST_F(FirstScene, LoadsLevel0UnderTheFirstPathOfTheBuildSettings)
{
    Start();
    EXPECT_EQ(PlayerFirstSceneLoaded(), "level0");
    // The level file's number is the scene's place in the build list: the first path belongs to
    // level0.
    EXPECT_EQ(PlayerFirstScenePath(), "Assets/Scenes/Tower.scene");
    EXPECT_EQ(PlayerFirstSceneError(), "");
}

namespace
{
    struct ChosenFirstSceneCase
    {
        const char* scene;
        const char* loaded;
        const char* error;
    };

    // Tower (level0) and Boot (level1, not written) in the build list.
    class ChosenFirstScene : public FirstScene, public ::testing::WithParamInterface<ChosenFirstSceneCase>
    {
    protected:
        // Puts the scene path of the case on the command line, where it takes the place of the
        // default first scene.
        std::vector<std::string> ExtraArguments() override { return {"-first-scene", GetParam().scene}; }
    };
}

TEST_P(ChosenFirstScene, LoadsTheLevelFileOfItsPlaceInTheBuildList)
{
    Start();
    // The chosen path is kept even when loading fails, so the error can be matched to the scene
    // that was asked for.
    EXPECT_EQ(PlayerFirstScenePath(), GetParam().scene);
    EXPECT_EQ(PlayerFirstSceneLoaded(), GetParam().loaded);
    EXPECT_EQ(PlayerFirstSceneError(), GetParam().error);
}
// The cases cover the three outcomes. Tower is first in the list and loads level0; Boot is second,
// so level1 is looked for and not found; Nowhere has no place in the list, so no file name can be
// worked out for it.
INSTANTIATE_TEST_SUITE_P(CommandLine, ChosenFirstScene,
                         ::testing::Values(ChosenFirstSceneCase{"Assets/Scenes/Tower.scene", "level0", ""},
                                           ChosenFirstSceneCase{"Assets/Scenes/Boot.scene", "", "the level file 'level1' does not exist"},
                                           ChosenFirstSceneCase{"Assets/Scenes/Nowhere.scene", "",
                                                                "the build settings list no scene Assets/Scenes/Nowhere.scene"}),
                         [](const ::testing::TestParamInfo<ChosenFirstSceneCase>& info) {
                             // The names go by the position of the case, so adding or reordering
                             // cases above means changing this line as well.
                             return std::string(info.index == 0 ? "First" : info.index == 1 ? "SecondUnwritten" : "Unlisted");
                         });

TEST_F(MissingFirstScene, IsReportedNotLoaded)
{
    // The start returns even though there is no scene to load; the failure is reported through the
    // error text and does not end the process.
    Start();
    EXPECT_EQ(PlayerFirstSceneLoaded(), "");
    EXPECT_EQ(PlayerFirstSceneError(), "the level file 'level0' does not exist");
}
