#pragma once
// The engine operations the shell calls (and the few it is called back
// through), for the parts of the shell that exist so far. Subsystems that are
// not here yet are reached through the settable entries at the end; each
// starts with the answer of a player without that subsystem.
#include "Runtime/Player/RenderingTypes.h"

#include <cstdint>

// Frames
void PlayerRunLoop();
void PlayerLoopStep(bool batch);
// Unless paused: motion sensors, then the touch states.
void PlayerUpdateInputBeforeFrame();

// Pause state: 0 playing, 1 pausing, 2 paused.
int GetPlayerPause();
bool PlayerIsPaused();
void SetPlayerPauseState(int state);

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
    int msaaSampleCount = 0;             // quality level's anti-aliasing
    bool linearColorSpace = false;
    bool disableDepthAndStencilBuffers = false;
    bool useOSAutorotation = true;
    bool noExtensions = false;           // the "no-extensions" option
    bool (*isQuitRequested)() = nullptr;
    void (*quitPath)() = nullptr;        // cleanup, then the shell's quit
    bool (*isScreenshotRequested)() = nullptr;
    void (*captureScreenshot)() = nullptr;
    void (*detachCamerasFromSurfaces)(RenderSurfaceHandle color, RenderSurfaceHandle depth) = nullptr;
    void (*updateDisplayList)() = nullptr;
    void (*notifyFramerateChange)(int rate) = nullptr;   // the shell's display link
    void (*updateMotionSensors)() = nullptr;
};
ShellEngineEntries& GetShellEngineEntries();
