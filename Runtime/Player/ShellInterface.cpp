/*
 * Gives the platform shell a flat set of functions to drive the player: frame steps, input, pause
 * and focus, frame rate, displays, and the GL surfaces that end up on screen. Calls go to engine
 * managers when those exist, or to the optional function pointers in s_Entries, which are tested
 * before use so that a shell may leave them unset. Pause state, target frame rate and the back
 * buffer handles are shared file state without a lock. In the surface path, a record is created,
 * tied to its framebuffer, set as back buffer, blitted, and finally destroyed here.
 */
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Camera/IVRDevice.h"
#include "Runtime/Loading/Settings/InputManager.h"
#include "Runtime/Player/SensorInput.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLES.h"
#include "Platform/Helpers/PlayerPrefs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/PlatformEvents.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/LowerResBlitTexture.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Player/TouchInput.h"

namespace gl = pal::gles;

namespace
{
    ShellEngineEntries s_Entries;
    // 0 is running and 2 is what PlayerIsPaused reports. 1 lies between: input updates stop and
    // audio is paused, but neither the headset nor the pause callbacks hear of it.
    int s_PauseState = 0;
    // Set by PlayerWillPause and PlayerWillResume, used up by the next PlayerSetPaused, which then
    // does not send the pause message itself.
    bool s_PauseAnnounced = false;
    int s_TargetFrameRate = -1;
    RenderSurfaceHandle s_BackColor = nullptr;
    RenderSurfaceHandle s_BackDepth = nullptr;
}

ShellEngineEntries& GetShellEngineEntries() { return s_Entries; }

void PlayerSetCommandLine(int argc, const char* const* argv)
{
    RuntimeInitialize(argc, argv);
    s_Entries.noExtensions = HasCommandLineOption("no-extensions");
    // The threading option is known before any device exists.
    ParseGfxThreadingOptions();
}

// A value outside the three known ones becomes 0, and PlayerGetRenderingAPIs leaves that 0 in the
// list, so positions and count stay as the build gave them.
int RenderingAPIFromBuildValue(int buildValue)
{
    return buildValue == 16 ? apiMetal : buildValue == 11 ? apiOpenGLES3 : buildValue == 8 ? apiOpenGLES2 : 0;
}

// Converts the list in place in the caller's buffer. Without a graphicsAPIs entry, or with a
// capacity of 0 or less, the result is 0 and out is not touched.
int PlayerGetRenderingAPIs(int capacity, int* out)
{
    PlayerEngineServices& e = GetPlayerEngineServices();
    const int count = e.graphicsAPIs && capacity > 0 ? e.graphicsAPIs(capacity, out) : 0;
    for (int i = 0; i < count; ++i)
        out[i] = RenderingAPIFromBuildValue(out[i]);
    return count;
}

// The quit request is looked at after the frame, so the frame that raised it runs to its end.
// Cleanup comes before quitPath, which therefore finds the player already shut down.
void PlayerLoopStep(bool batch)
{
    PlayerLoop(!batch, nullptr);
    if (s_Entries.isQuitRequested && s_Entries.isQuitRequested())
    {
        PlayerCleanup();
        if (s_Entries.quitPath)
            s_Entries.quitPath();
    }
}

void PlayerRunLoop() { PlayerLoopStep(false); }

// Any pause state other than 0 skips the update, so state 1 stops input as well.
void PlayerUpdateInputBeforeFrame()
{
    if (s_PauseState != 0)
        return;
    if (s_Entries.updateMotionSensors)
        s_Entries.updateMotionSensors();
    UpdateTouchStates();
}

int GetPlayerPause() { return s_PauseState; }
bool PlayerIsPaused() { return s_PauseState == 2; }
void SetPlayerPauseState(int state) { s_PauseState = state; }
bool PlayerPauseAnnounced() { return s_PauseAnnounced; }

void ResetPlayerRunState()
{
    s_PauseState = 0;
    s_PauseAnnounced = false;
    s_TargetFrameRate = -1;
}

namespace
{
    // The switches wait for the build settings; a build that cannot make that
    // class has only the loaded global managers to go by.
    bool BuildSettingsExist()
    {
        if (ManagerExists(kBuildSettings))
            return true;
        const ClassInfo* info = FindClassInfo(GetGameManagerTable().classIDs[kBuildSettings]);
        // Counts as existing when the class is unknown or has no factory, since waiting for the
        // manager would then never end.
        return PlayerGlobalManagersLoaded() && (!info || !info->factory);
    }

    void SendBoolToEveryone(const char* message, bool value)
    {
        // The message carries the address of the local parameter, so a receiver may read it only
        // during the call.
        if (PlayerEngineServices& e = GetPlayerEngineServices(); e.sendMessageToEveryone)
            e.sendMessageToEveryone(message, &value);
    }
}

// Ignores a repeated state, a step from 2 down to 1, and any change before the build settings
// exist. Going from 1 up to 2 is allowed; leaving 2 takes a 0.
void SetPlayerPause(int state, bool invokeCallbacks)
{
    if (state == s_PauseState || (state == 1 && s_PauseState == 2) || !BuildSettingsExist())
        return;
    // A headset that lost its focus holds the pause until the focus returns.
    IVRDevice* vr = GetIVRDevice();
    if (vr && !vr->CanChangePauseState(state))
        return;
    PlayerEngineServices& e = GetPlayerEngineServices();
    if (e.audioSetPause)
        e.audioSetPause(state != 0);
    // Runs for every accepted change, pausing as well as resuming.
    if (e.timeSetFirstFrameAfterPause)
        e.timeSetFirstFrameAfterPause();
    if (state == 2)
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetCursorInsideWindow(false);
            screen->SetAllowCursorLock(false);
        }
    // Stored before the headset and the callbacks are told, so that code asking for the pause
    // state from inside them gets the new one.
    s_PauseState = state;
    if (vr && (state == 0 || state == 2))
        vr->OnPauseStateChanged(state == 2);
    // State 1 is silent, but leaving it is not: 0 to 1 invokes nothing, while 1 back to 0 invokes
    // the callbacks with false.
    if ((state == 0 || state == 2) && invokeCallbacks)
        GetEngineCallbacks().playerPause.Invoke(state == 2);
}

// The message goes out before the state changes. The announcement flag is cleared and the
// preferences are saved in both directions, even when SetPlayerPause refuses the change.
void PlayerSetPaused(bool paused)
{
    if (!s_PauseAnnounced)
        SendBoolToEveryone("OnApplicationPause", paused);
    s_PauseAnnounced = false;
    SetPlayerPause(paused ? 2 : 0, true);
    PlayerPrefsSave();
}

void PlayerWillPause()
{
    s_PauseAnnounced = true;
    NotifyApplicationPause(true);
}

void PlayerWillResume()
{
    s_PauseAnnounced = true;
    NotifyApplicationPause(false);
}

void PlayerSetFocus(bool focused) { SetPlayerFocus(focused); }

void SetPlayerFocus(bool focused)
{
    if (!BuildSettingsExist())
        return;
    SendBoolToEveryone("OnApplicationFocus", focused);
}

namespace
{
    int s_NativeRendererType = -1;
}

// Only event 0 records the renderer type, and it does so before the plugins are notified, so a
// plugin callback can already query it. Later events leave the recorded type as it is.
void NotifyGraphicsDeviceEvent(int rendererType, int event)
{
    if (event == 0)
        s_NativeRendererType = rendererType;
    // The device-event callbacks, then each loaded native plugin.
    NotifyPluginsGraphicsDeviceEvent(nullptr, rendererType, event);
}

int GetNativeRendererType() { return s_NativeRendererType; }

// The result says only whether the code is in range; it is true even when no setKeyState entry is
// installed.
bool PlayerSetKeyState(int keyCode, bool pressed)
{
    if (keyCode < 0 || keyCode >= kKeyCodeCount)
        return false;
    if (s_Entries.setKeyState)
        s_Entries.setKeyState(keyCode, pressed);
    return true;
}

bool PlayerSetJoystickButton(int keyCode, bool pressed) { return PlayerSetKeyState(keyCode, pressed); }

void PlayerSetJoystickAxis(int joystick, int axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickAxis(joystick, axis, value);
}

int PlayerKeyNameToCode(const char* name) { return KeyNameToCode(name); }

void PlayerSetGyroRotationRate(float x, float y, float z) { SetGyroRotationRate(Vector3f(x, y, z)); }
void PlayerSetGyroRotationRateUnbiased(float x, float y, float z) { SetGyroRotationRateUnbiased(Vector3f(x, y, z)); }
void PlayerSetGravity(float x, float y, float z) { SetGravity(Vector3f(x, y, z)); }
void PlayerSetUserAcceleration(float x, float y, float z) { SetUserAcceleration(Vector3f(x, y, z)); }
void PlayerSetAttitude(float x, float y, float z, float w) { SetAttitude(Quaternionf(x, y, z, w)); }
void PlayerQueueAccelerationEvent(float x, float y, float z, double timestamp) { AddAccelerationSample(x, y, z, timestamp); }
bool PlayerIsGyroAvailable() { return s_Entries.isGyroAvailable && s_Entries.isGyroAvailable(); }

// False until the global managers are loaded, whatever the entry would answer.
bool PlayerRunsInBackground()
{
    PlayerEngineServices& e = GetPlayerEngineServices();
    return PlayerGlobalManagersLoaded() && e.runInBackground && e.runInBackground();
}

// No display-relative position is computed: the outputs become 0 and so does the result. Either
// pointer may be null.
int PlayerDisplayRelativeMouseAt(float, float, float* relativeX, float* relativeY)
{
    if (relativeX)
        *relativeX = 0.0f;
    if (relativeY)
        *relativeY = 0.0f;
    return 0;
}

// The returned pointer refers to static storage: it stays valid, but the next call for the same
// index overwrites its contents. With ten displays reported, indices 8 and 9 still return null
// because there are eight slots.
const PlayerDisplayRecord* PlayerGetDisplayRecord(int index)
{
    enum { kMaxDisplays = 8 };
    static PlayerDisplayRecord s_Records[kMaxDisplays];
    const int count = s_Entries.displayCount ? s_Entries.displayCount() : 0;
    if (index < 0 || index >= kMaxDisplays || index >= count || !s_Entries.fillDisplayRecord)
        return nullptr;
    PlayerDisplayRecord& r = s_Records[index];
    if (!s_Entries.fillDisplayRecord(index, r))
        return nullptr;
    return &r;
}

// The rate is stored and passed on unclamped; limits apply only when PlayerGetTargetFrameRate
// reads it.
void SetTargetFrameRate(int rate)
{
    s_TargetFrameRate = rate;
    if (s_Entries.notifyFramerateChange)
        s_Entries.notifyFramerateChange(rate);
}

int GetTargetFrameRate() { return s_TargetFrameRate; }

// Unset or non-positive rates give 30 and the ceiling is 60: -1 gives 30, 45 stays 45, 120 gives
// 60.
int PlayerGetTargetFrameRate()
{
    if (s_TargetFrameRate <= 0)
        return 30;
    return s_TargetFrameRate > 60 ? 60 : s_TargetFrameRate;
}

// The quality settings win over the shell's entry once they exist. The result is held to 0..4, so
// 8 becomes 4 and -1 becomes 0.
int PlayerGetMSAASampleCount()
{
    const QualitySettings* quality = GetQualitySettingsIfExists();
    int n = quality ? quality->GetAntiAliasing() : s_Entries.msaaSampleCount;
    return n < 0 ? 0 : (n > 4 ? 4 : n);
}

bool PlayerIsLinearColorSpace() { return s_Entries.linearColorSpace; }
bool PlayerDisableDepthAndStencil() { return s_Entries.disableDepthAndStencilBuffers; }
bool PlayerUseAnimatedAutorotation() { return s_Entries.useOSAutorotation; }

// Width and height are chosen separately: a requested size not yet applied wins, otherwise the
// current rendering size is used. Both pointers must be valid.
void PlayerGetRenderingResolution(int* width, int* height)
{
    const IPhoneScreenState& st = GetIPhoneScreenState();
    *width = st.requestedWidth > 0 ? st.requestedWidth : st.renderingWidth;
    *height = st.requestedHeight > 0 ? st.requestedHeight : st.renderingHeight;
}

bool PlayerHasGLESExtension(const char* name)
{
    if (s_Entries.noExtensions)
        return false;
    pal::GLContext* c = pal::GLContext::Current();
    return c && c->HasExtension(name);
}

// GL calls need a current context, so without one this does nothing.
void PlayerFinishGPUCommands()
{
    if (pal::GLContext::Current())
        gl::Finish();
}

bool PlayerIsDisplayActive(int index) { return index == 0; }

// Passing an existing record refills it in place, so handles to it remain valid. Its textureID and
// framebuffer are not touched here. A new record belongs to the caller until
// PlayerDestroyRenderSurface.
RenderSurfaceHandle PlayerCreateRenderSurfaceGLES(RenderSurfaceHandle existing, bool isColor, uint32_t glName, bool isTexture,
                                                  uint32_t format, const RenderSurfaceDesc& desc)
{
    RenderSurfaceHandle s = existing ? existing : new RenderSurfaceBase();
    s->glName = glName;
    s->isTexture = isTexture;
    s->isColor = isColor;
    s->isDummy = false;
    s->format = format;
    s->width = desc.width;
    s->height = desc.height;
    s->depth = desc.depth;
    s->samples = desc.samples;
    s->flags = desc.flags;
    return s;
}

RenderSurfaceHandle PlayerCreateDummyRenderSurface(RenderSurfaceHandle existing, bool isColor, const RenderSurfaceDesc& desc)
{
    RenderSurfaceHandle s = PlayerCreateRenderSurfaceGLES(existing, isColor, 0, false, 0, desc);
    // Must follow the call above, which resets isDummy to false.
    s->isDummy = true;
    return s;
}

// Clears what still points at the record before deleting it: the back buffer handles, the device's
// texture registration and the blit target. The GL texture named by glName is not deleted here.
void PlayerDestroyRenderSurface(RenderSurfaceHandle surface)
{
    if (!surface)
        return;
    if (surface == s_BackColor) s_BackColor = nullptr;
    if (surface == s_BackDepth) s_BackDepth = nullptr;
    if (surface->textureID != 0)
    {
        if (IsGfxDevice())
            GetGfxDevice().UnregisterNativeTexture(surface->textureID);
        // The blit texture is shared, so its target is reset only if it still names this surface
        // and not one blitted later.
        if (ScreenManagerIPhone* screen = GetScreenManagerPtr())
            if (LowerResBlitTexture* blit = screen->FindLowerResBlitTexture(); blit && blit->GetTextureID() == surface->textureID)
                blit->SetTarget(0, 0, 0);
    }
    delete surface;
}

void PlayerRegisterFramebufferGLES(uint32_t framebuffer, RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (color) color->framebuffer = framebuffer;
    if (depth) depth->framebuffer = framebuffer;
}

void PlayerBindFramebufferGLES(int target, uint32_t framebuffer)
{
    pal::GLContext* c = pal::GLContext::Current();
    // GLES 2 has no separate read and draw targets. From 3 on, target 1 binds for reading and any
    // other value for drawing.
    if (c && c->API() < 3)
        gl::BindFramebuffer(gl::FRAMEBUFFER, framebuffer);   // one binding for both
    else
        gl::BindFramebuffer(target == 1 ? gl::READ_FRAMEBUFFER : gl::DRAW_FRAMEBUFFER, framebuffer);
}

// Tries the engine's blitter first, then a framebuffer blit on GLES 3, then a fullscreen draw of
// the source texture. If the blitter is unavailable or returns false, the GL paths take over.
void PlayerBlitToBackBuffer(RenderSurfaceHandle source, RenderSurfaceHandle screenColor, RenderSurfaceHandle screenDepth)
{
    (void)screenDepth;
    if (!source || !screenColor)
        return;
    // With the engine's device up, its blitter draws the source through the screen manager's
    // blit texture, which names the source's texture under a device ID of its own.
    LowerResBlitTexture* blit = source->isTexture && source->glName && IsGfxDevice() && GetScreenManagerPtr()
                                    ? GetScreenManager().GetLowerResBlitTexture()
                                    : nullptr;
    if (blit)
    {
        GfxDevice& device = GetGfxDevice();
        // The ID is made once and kept in the record, so later frames reuse it until the surface
        // is destroyed.
        if (source->textureID == 0)
            source->textureID = device.CreateTextureID();
        // Again each time: a recreated surface keeps its record but names a new texture.
        device.RegisterNativeTexture(source->textureID, source->glName, kTexDim2D);
        blit->SetTarget(source->textureID, source->width, source->height);
        if (device.BlitToNativeFramebuffer(blit->GetTextureID(), screenColor->framebuffer, screenColor->width, screenColor->height))
            return;
    }
    pal::GLContext* c = pal::GLContext::Current();
    // Binds the destination for both remaining paths, and it stays bound on return.
    PlayerBindFramebufferGLES(0, screenColor->framebuffer);
    if (c && c->API() >= 3 && source->framebuffer)
    {
        // A draw, as far as the caller can see: the read binding is kept.
        int oldRead = 0;
        gl::GetIntegerv(gl::READ_FRAMEBUFFER_BINDING, &oldRead);
        gl::BindFramebuffer(gl::READ_FRAMEBUFFER, source->framebuffer);
        // Source and screen may differ in size; the linear filter scales the picture to fill the
        // whole screen surface.
        gl::BlitFramebuffer(0, 0, source->width, source->height, 0, 0, screenColor->width, screenColor->height,
                            gl::COLOR_BUFFER_BIT, gl::LINEAR);
        gl::BindFramebuffer(gl::READ_FRAMEBUFFER, static_cast<gl::Uint>(oldRead));
    }
    else if (source->isTexture)
        gl::DrawTextureFullscreen(source->glName, screenColor->width, screenColor->height);
}

// The device gets the first chance to delete the texture; raw GL is used only when there is no
// device or it returns false. 0 names no texture in GL.
void PlayerDeleteTextureGLES(uint32_t texture)
{
    if (texture == 0)
        return;
    if (IsGfxDevice() && GetGfxDevice().DeleteNativeTexture(texture))
        return;
    gl::DeleteTextures(1, &texture);
}

// Keeps the handles without taking ownership. A null color, or a missing screen manager, leaves
// the rendering size unchanged.
void PlayerSetBackBuffer(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    s_BackColor = color;
    s_BackDepth = depth;
    if (color && GetScreenManagerPtr())
        GetScreenManager().SetRenderingSize(color->width, color->height);
}

RenderSurfaceHandle PlayerGetBackBufferColor() { return s_BackColor; }
RenderSurfaceHandle PlayerGetBackBufferDepth() { return s_BackDepth; }

// Waits for the GPU first, so that pending commands using these surfaces are finished before the
// cameras let go of them.
void PlayerDetachCamerasFromSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    PlayerFinishGPUCommands();
    if (s_Entries.detachCamerasFromSurfaces)
        s_Entries.detachCamerasFromSurfaces(color, depth);
}

bool PlayerIsScreenshotRequested() { return s_Entries.isScreenshotRequested && s_Entries.isScreenshotRequested(); }

void PlayerCaptureScreenshot()
{
    if (s_Entries.captureScreenshot)
        s_Entries.captureScreenshot();
}

// The change notification is sent even when the shell has no updateDisplayList entry, and before
// that entry runs.
void PlayerUpdateDisplayList()
{
    NotifyDisplayListChanged();
    if (s_Entries.updateDisplayList)
        s_Entries.updateDisplayList();
}

bool PlayerIsOrientationEnabled(int o) { return GetScreenManagerPtr() && GetScreenManager().IsOrientationEnabled(o); }
int PlayerRequestedOrientation() { return GetIPhoneScreenState().requestedOrientation; }
bool PlayerAutorotationRequested() { return GetIPhoneScreenState().requestedOrientation == kAutoRotation; }

// Creates the screen manager on demand, so the shell may report its view before anything else has
// set one up.
int PlayerReportViewSizeAndOrientation(int width, int height, int orientation)
{
    if (!GetScreenManagerPtr())
        InitScreenManager();
    return GetScreenManager().ReportViewSizeAndOrientation(width, height, orientation);
}
