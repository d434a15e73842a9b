#pragma once
// The engine operations the shell calls (and the few it is called back
// through), for the parts of the shell that exist so far. Subsystems that are
// not here yet are reached through the settable entries at the end; each
// starts with the answer of a player without that subsystem.
#include "Runtime/Loading/Settings/KeyCodes.h"
#include "Runtime/Player/RenderingTypes.h"

#include <cstdint>

// Start-up: the runtime, then the boot options (stored for the run).
void PlayerSetCommandLine(int argc, const char* const* argv);

// Frames
void PlayerRunLoop();
// One player-loop pass; when a quit was asked for, the engine cleanup and the
// shell's quit path follow.
void PlayerLoopStep(bool batch);
// Unless paused: motion sensors, then the touch states.
void PlayerUpdateInputBeforeFrame();

// Pause state: 0 playing, 1 pausing, 2 paused. The switches do nothing until
// the global managers are loaded.
int GetPlayerPause();
bool PlayerIsPaused();
// Engine side: moves the state (audio, time, cursor, pause callbacks).
void SetPlayerPause(int state, bool invokeCallbacks);
// Shell side: "OnApplicationPause" now unless announced, the state, the preferences saved.
void PlayerSetPaused(bool paused);
// Announce the pause (resume): the message reaches scripts in the next frame.
void PlayerWillPause();
void PlayerWillResume();
bool PlayerPauseAnnounced();
// "OnApplicationFocus" to every active game object.
void PlayerSetFocus(bool focused);
void SetPlayerFocus(bool focused);
// Stores the state without any of the switch's work (tests and stand-ins).
void SetPlayerPauseState(int state);
// A new start: running, nothing announced, no target frame rate. The shut-down pauses the
// engine so that a late refresh runs no frame over it; the next start begins unpaused.
void ResetPlayerRunState();

// The build's graphics-API list as rendering APIs (build settings values 8, 11
// and 16 are OpenGL ES 2, OpenGL ES 3 and Metal; any other value is 0, kept in
// its place), at most capacity entries; the count, 0 without a list.
int PlayerGetRenderingAPIs(int capacity, int* out);
int RenderingAPIFromBuildValue(int buildValue);

// Graphics device events for native code (0 initialise): the renderer type of
// the initialise event is kept; every event goes to the device-event callbacks.
void NotifyGraphicsDeviceEvent(int rendererType, int event);
int GetNativeRendererType();   // -1 before the first initialise event

// Input the shell hands over: key and button codes outside 0..569 are dropped.
bool PlayerSetKeyState(int keyCode, bool pressed);
bool PlayerSetJoystickButton(int keyCode, bool pressed);
// Joystick 0..11, axis 0..27; others are dropped.
void PlayerSetJoystickAxis(int joystick, int axis, float value);
int PlayerKeyNameToCode(const char* name);   // 0 for unknown names

// Motion sensors: the per-frame values and the acceleration samples (any thread).
void PlayerSetGyroRotationRate(float x, float y, float z);
void PlayerSetGyroRotationRateUnbiased(float x, float y, float z);
void PlayerSetGravity(float x, float y, float z);
void PlayerSetUserAcceleration(float x, float y, float z);
void PlayerSetAttitude(float x, float y, float z, float w);
void PlayerQueueAccelerationEvent(float x, float y, float z, double timestamp);
bool PlayerIsGyroAvailable();

// The player settings' run-in-background flag; false before the global managers load.
bool PlayerRunsInBackground();
// There is no mouse here: the outputs are 0 and so is the answer.
int PlayerDisplayRelativeMouseAt(float x, float y, float* relativeX, float* relativeY);

// A connected display as the engine sees it.
struct PlayerDisplayRecord
{
    const void* screen = nullptr;   // the platform screen
    int systemWidth = 0, systemHeight = 0;
    int renderingWidth = 0, renderingHeight = 0;
};
// Indices below 8 and below the display count: the refreshed record; otherwise null.
const PlayerDisplayRecord* PlayerGetDisplayRecord(int index);

// Frame rate (the display link follows it).
void SetTargetFrameRate(int rate);
int PlayerGetTargetFrameRate();          // 30 for 0 or less, 60 above 60
int GetTargetFrameRate();                // as stored

// Rendering settings the surfaces read.
int PlayerGetMSAASampleCount();          // 0..4
bool PlayerIsLinearColorSpace();
bool PlayerDisableDepthAndStencil();
bool PlayerUseAnimatedAutorotation();
void PlayerGetRenderingResolution(int* width, int* height);
bool PlayerHasGLESExtension(const char* name);
void PlayerFinishGPUCommands();
bool PlayerIsDisplayActive(int index);

// Engine render surfaces over shell GL objects.
RenderSurfaceHandle PlayerCreateRenderSurfaceGLES(RenderSurfaceHandle existing, bool isColor, uint32_t glName, bool isTexture,
                                                  uint32_t format, const RenderSurfaceDesc& desc);
RenderSurfaceHandle PlayerCreateDummyRenderSurface(RenderSurfaceHandle existing, bool isColor, const RenderSurfaceDesc& desc);
void PlayerDestroyRenderSurface(RenderSurfaceHandle surface);
void PlayerRegisterFramebufferGLES(uint32_t framebuffer, RenderSurfaceHandle color, RenderSurfaceHandle depth);
void PlayerBindFramebufferGLES(int target, uint32_t framebuffer);   // 0 draw, 1 read
void PlayerBlitToBackBuffer(RenderSurfaceHandle source, RenderSurfaceHandle screenColor, RenderSurfaceHandle screenDepth);
// A shell texture the device may have bound (the blit source) goes through the device's state cache.
void PlayerDeleteTextureGLES(uint32_t texture);
void PlayerSetBackBuffer(RenderSurfaceHandle color, RenderSurfaceHandle depth);
RenderSurfaceHandle PlayerGetBackBufferColor();
RenderSurfaceHandle PlayerGetBackBufferDepth();
void PlayerDetachCamerasFromSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth);
bool PlayerIsScreenshotRequested();
void PlayerCaptureScreenshot();
void PlayerUpdateDisplayList();

// Orientation and screen
bool PlayerIsOrientationEnabled(int orientation);
int PlayerRequestedOrientation();
bool PlayerAutorotationRequested();
int PlayerReportViewSizeAndOrientation(int width, int height, int orientation);

// Settable entries for the subsystems that fill them when they arrive.
struct ShellEngineEntries
{
    int msaaSampleCount = 0;             // without quality settings
    bool linearColorSpace = false;
    bool disableDepthAndStencilBuffers = false;
    bool useOSAutorotation = true;
    bool noExtensions = false;           // the "no-extensions" option
    bool (*isQuitRequested)() = nullptr; // the input manager's quit-requested flag
    void (*quitPath)() = nullptr;        // the shell's quit, after the engine cleanup
    void (*notifyGfxInited)() = nullptr; // the shell learns that graphics exist
    void (*startMotionSensors)() = nullptr;
    void (*destroyDisplayRenderBuffers)() = nullptr;
    void (*stopDeviceOrientationNotifications)() = nullptr;
    void (*waitForScreenshotWriter)() = nullptr;
    void (*setKeyState)(int keyCode, bool pressed) = nullptr;   // the input manager
    bool (*isScreenshotRequested)() = nullptr;
    void (*captureScreenshot)() = nullptr;
    void (*detachCamerasFromSurfaces)(RenderSurfaceHandle color, RenderSurfaceHandle depth) = nullptr;
    void (*updateDisplayList)() = nullptr;
    void (*notifyFramerateChange)(int rate) = nullptr;   // the shell's display link
    void (*updateMotionSensors)() = nullptr;
    bool (*isGyroAvailable)() = nullptr;                 // the shell's motion manager
    int (*displayCount)() = nullptr;                     // the display manager's connections
    // Fills the record of display `index` (activating it for rendering).
    bool (*fillDisplayRecord)(int index, PlayerDisplayRecord& out) = nullptr;
    // The shell's own internal calls (advertisement views), registered after the player's.
    void (*registerShellInternalCalls)() = nullptr;
};
ShellEngineEntries& GetShellEngineEntries();
