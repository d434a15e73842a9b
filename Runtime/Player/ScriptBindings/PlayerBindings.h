#pragma once
#include <cstdint>
// The internal calls over the player's own state (application, screen, cursor,
// displays, system information, quality), registered by the player's start after
// the build's list, since they reach the shell and the screen manager.
void RegisterApplicationBindings();    // OrvanEngine.Application
void RegisterScreenshotBindings();     // OrvanEngine.Application.CaptureScreenshot
void RegisterInputBindings();          // OrvanEngine.Input
void RegisterKeyboardBindings();       // OrvanEngine.TouchScreenKeyboard
void RegisterScreenBindings();         // OrvanEngine.Cursor, Display, Screen
void RegisterSystemInfoBindings();     // OrvanEngine.Profiler, QualitySettings, SystemInfo
void RegisterTextureBindings();        // OrvanEngine.Texture, Texture2D, RenderTexture, ImageConversion, Graphics
struct GfxRenderSurface;
// Script render targets: the render texture of each colour surface by instance ID; none, or a
// colour surface of the screen, makes the back buffer the target. The second form takes each
// surface's pending load and store actions (used once).
void SetScriptRenderTargets(int count, const int32_t* textureIDs, GfxRenderSurface* const* colors, GfxRenderSurface* depth, int mip, int face,
                            int slice, const uint8_t* colorLoad, const uint8_t* colorStore, const uint8_t* depthLoad, const uint8_t* depthStore);
void SetScriptRenderTargetsWithActions(int count, const int32_t* textureIDs, GfxRenderSurface* const* colors, GfxRenderSurface* depth, int mip, int face,
                                       int slice);
void RegisterGameCenterBindings();     // OrvanEngine.SocialPlatforms.GameCenter
void RegisterGameNativeBindings();     // the game's native functions (console lines, the native clock store)
void RegisterPlayerInternalCalls();    // all of the above

// What the player's start fills for script code: the static script method calls of
// the deferred platform events, and the script display list kept in step with the
// shell's displays (when nothing filled that entry first).
void InstallPlayerBindingServices();
