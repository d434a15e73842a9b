// The VR module in the player: its plugin interface and the built-in "None"
// definition once the graphics device exists, the device chosen again before
// the first scene loads, the frame-start hook (slot 2), and a device's own loop
// hooks while one is initialised: fixed steps (13), after the input update (31),
// after the late updates (45), after rendering (46) and at the end of the frame (47).
// The graphics back end hands eye-texture surfaces to the current device.
// A single-mode scene load hands the driven cameras their own poses back; a change of the
// audio configuration chooses the headset's audio drivers again.
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/VR/VRDevice.h"

namespace
{
bool s_GraphicsSeen = false;

void FixedUpdateHook()
{
    if (IVRDevice* d = GetIVRDevice())
        d->FixedUpdate();
}
void UpdateHook()
{
    if (IVRDevice* d = GetIVRDevice())
        d->Update();
}
void BeforeRenderHook()
{
    if (IVRDevice* d = GetIVRDevice())
        d->BeforeRender();
}
void AfterRenderHook()
{
    if (IVRDevice* d = GetIVRDevice())
        d->AfterRender();
}
void EndOfFrameHook()
{
    if (IVRDevice* d = GetIVRDevice())
        d->EndOfFrame();
}

void InstallDeviceHooks()
{
    PlayerLoopHooks& loop = GetPlayerLoopHooks();
    loop.Set(13, &FixedUpdateHook);
    loop.Set(31, &UpdateHook);
    loop.Set(45, &BeforeRenderHook);
    loop.Set(46, &AfterRenderHook);
    loop.Set(47, &EndOfFrameHook);
}
void ClearDeviceHooks()
{
    PlayerLoopHooks& loop = GetPlayerLoopHooks();
    for (int slot : {13, 31, 45, 46, 47})
        loop.Set(slot, nullptr);
}

// The engine's and then the player's graphics both report; the module starts once.
void GraphicsInitialized()
{
    if (s_GraphicsSeen)
        return;
    s_GraphicsSeen = true;
    VRModuleGraphicsInitialized();
}

void InitializeVRModule()
{
    SetVRLoopHookInstaller({&InstallDeviceHooks, &ClearDeviceHooks});
    GetPlayerLoopHooks().Set(2, &VRModuleFrameStart);
    SetVREyeSurfaceHooks(VRModuleEyeSurfaceHooks());
    SetFramePacingQuery([] {
        IVRDevice* d = GetIVRDevice();
        return d && d->PacesFrames();
    });
}

void CleanupVRModule()
{
    VRModuleShutdown();
    GetPlayerLoopHooks().Set(2, nullptr);
    SetFramePacingQuery(nullptr);
    SetVREyeSurfaceHooks({});
    s_GraphicsSeen = false;
}
} // namespace

void InstallVREngineServices()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    RegisterOnce(callbacks.initializeModules, &InitializeVRModule);
    RegisterOnce(callbacks.initializedEngineGraphics, &GraphicsInitialized);
    RegisterOnce(callbacks.beforeLoadFirstScene, &VRModuleReconcile);
    RegisterOnce(callbacks.sceneLoadedBeforeAwake, &VRModuleSceneLoaded);
    RegisterOnce(callbacks.audioConfigurationChanged, &VRModuleAudioConfigurationChanged);
    RegisterOnce(callbacks.cleanupModules, &CleanupVRModule);
}
