#pragma once
// The engine's side of a head-mounted display. Device implementations are
// native plugins: each registers a 304-byte definition through the VR plugin
// interface, and the module wraps the chosen one in a VRDevice, published as
// GetIVRDevice(). The engine's own definition "None" chooses no device.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Camera/IVRDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginInterface.h"

struct VRDeviceState;

// Eye-texture stereo modes (a bit set).
enum VRStereoMode : uint32_t
{
    kVRStereoTwoTextures = 1,
    kVRStereoDoubleWide = 2,
    kVRStereoTextureArray = 4,
};

struct VREyeTextureDesc
{
    uint32_t supportedModes;
    uint8_t deviceTextures;
    uint8_t pad0[3];
    uint32_t eyeWidth, eyeHeight;
    int32_t setCount;   // 0 or less: the engine makes no eye textures
    uint8_t flag;
    uint8_t pad1[3];
    uint32_t value;
};
static_assert(sizeof(VREyeTextureDesc) == 28, "the eye-texture description is 28 bytes");

struct VRDeviceDefinition
{
    char name[64];
    char secondName[64];
    uint8_t pad0[133];
    uint8_t flag;                    // 261
    uint8_t nativeStereoTargets;     // 262
    uint8_t pad1;
    bool (*initialise)(VRDeviceState* state);
    bool (*presence)();
    void* (*auxiliary)();
    const uint8_t* (*audioOutput)();   // a 16-byte identifier or null
    const uint8_t* (*audioInput)();
};
static_assert(sizeof(VRDeviceDefinition) == 304, "a device definition is 304 bytes");
static_assert(offsetof(VRDeviceDefinition, flag) == 261 && offsetof(VRDeviceDefinition, initialise) == 264 &&
                  offsetof(VRDeviceDefinition, audioInput) == 296,
              "the definition's fields sit where devices write them");

struct VRDeviceState
{
    char modelName[64];
    float fieldOfView;   // degrees
    float aspect;
    uint8_t pad0[16];
    float mirrorViewport[4];   // 88
    uint8_t pad1[4];
    VREyeTextureDesc eyeTextures;   // 108
    uint32_t mirrorMode;            // 136
    uint8_t pacesFrames;            // 140
    uint8_t pad2[3];
    uint32_t fenceMode;   // 144: 1 wait after each submit, 2 one fence across frames
    uint8_t pad3[4];
    uint8_t farPlaneSky;            // 152
    uint8_t flipEyeOffset;          // 153
    uint8_t tracksNodes;            // 154
    uint8_t hasFieldOfView, hasAspect, hasEyeSeparation;   // 155..157
    uint8_t pad4;
    uint8_t mirrorViewportValid;    // 159
    uint8_t pad5[16];
    void (*mainEvent)(int event, uint32_t data);     // 176
    void (*renderEvent)(int event, uint32_t data);   // 184
    bool (*enumerateNode)(int index, void* record);  // 192
    void (*becamePresent)(VRDeviceState* state);     // 200
    // 208: (eye, set, layout of the first set, native handle, width, height, colour format, sRGB, 0, the back end's value)
    int (*createEyeSurface)(int eye, int set, uint32_t layout, void* nativeHandle, int width, int height, int format, bool srgb, int reserved,
                            int value);
    void (*destroyEyeSurface)(int eye, int set);     // 216
    bool (*eyeProjection)(int eye, float* matrix, float nearPlane, float farPlane);   // 224: eye 2 is the culling view
    bool (*unfocused)();                             // 232
    bool (*quit)();                                  // 240
    void (*waitWhileUnfocused)();                    // 248
    // 256: the eye's occlusion mesh, two-float positions in the eye's [0, 1] square and a triangle list.
    bool (*occlusionMesh)(int eye, const float** positions, const uint16_t** indices, int* indexCount);
    void (*viewportScaleChanged)(float scale);       // 264
    void (*occlusionBegin)(int eye);                 // 272
    bool (*showSplashOverlay)(int32_t texture, const float* position, const float* scale);   // 280
    bool (*hideSplashOverlay)();                     // 288
    bool (*restart)();                               // 296
};
static_assert(sizeof(VRDeviceState) == 304, "the device state record is 304 bytes");
static_assert(offsetof(VRDeviceState, eyeTextures) == 108 && offsetof(VRDeviceState, mirrorMode) == 136 &&
                  offsetof(VRDeviceState, fenceMode) == 144 && offsetof(VRDeviceState, mirrorViewportValid) == 159 &&
                  offsetof(VRDeviceState, mainEvent) == 176 && offsetof(VRDeviceState, restart) == 296,
              "the state's fields sit where devices write them");

// Main-thread events to the device.
enum VRMainEvent
{
    kVRMainUpdate = 0,
    kVRMainFixedUpdate = 1,
    kVRMainBeforeRender = 2,
    kVRMainBeginStereoCamera = 3,
    kVRMainAfterRender = 4,
    kVRMainEndOfFrame = 5,
    kVRMainStarted = 6,
    kVRMainStopped = 7,
    kVRMainRenderScale = 8,
    kVRMainDestroyed = 11,
};
// Rendering-thread events.
enum VRRenderEvent
{
    kVRRenderBeforeRender = 0,
    kVRRenderEyeFinished = 1,
    kVRRenderSubmit = 2,
    kVRRenderEndOfFrame = 3,
    kVRRenderStart = 4,
    kVRRenderStop = 5,
    kVRRenderPauseState = 6,
    kVRRenderShutdown = 7,
};

// The plugin interface devices register through (first word, then second).
constexpr InterfaceGUID kVRPluginInterfaceGUID = {0x3C1FEEFF22F14E65ull, 0x80CCBA4F19682DF3ull};
struct VRPluginInterface
{
    void (*RegisterDefinition)(const VRDeviceDefinition* definition);
    void (*RequestEyeTextureRecreation)();
};

// The size one eye texture gets (both eyes side by side for the double-wide mode).
struct VREyeTexturePlan
{
    uint32_t layout = 0;   // 0 none, or the mode bit that decided
    int width = 0, height = 0;
    int textureCount = 0;
    std::string names[2];
};
// The lowest mode bit decides; sizes round eye × scale to whole pixels.
VREyeTexturePlan PlanEyeTextures(uint32_t modes, int eyeWidth, int eyeHeight, float renderScale, int setIndex);
// The device's eye size, or half the screen's width by its height for a 0 report.
void EffectiveEyeSize(const VREyeTextureDesc& desc, int screenWidth, int screenHeight, int& width, int& height);
float ClampRenderScale(float scale);


// The module: the registry of definitions, the device list and the current device.
void RegisterVRDeviceDefinition(const VRDeviceDefinition* definition);
size_t GetVRDeviceDefinitionCount();
// The build's enabled devices, "vrmode" names first when the build enables any; ["None"] when empty.
std::vector<std::string> BuildVRDeviceList(const std::vector<std::string>& enabled, const std::vector<std::string>& vrmode);
// Destroys the current device, then the first listed definition that exists (and,
// with initialise, initialises); "None" ends the search with no device.
void CreateVRDeviceFromList(const std::vector<std::string>& list, bool initialise);
const std::string& GetCurrentVRDeviceName();
void DestroyCurrentVRDevice();

// The player's steps: at graphics start-up, before the first scene, at each frame start, at shutdown.
void VRModuleGraphicsInitialized();
void VRModuleReconcile();
void VRModuleFrameStart();
void VRModuleShutdown();
// The audio module's configuration changed (or it started): the device's audio drivers are chosen again.
void VRModuleAudioConfigurationChanged();
// The current device clears the back buffer (colour, depth and stencil) before its next frame renders.
void RequestVRBackBufferClear();
// What the graphics back end calls for eye-texture surfaces: the current device's two operations.
VREyeSurfaceHooks VRModuleEyeSurfaceHooks();
// A scene load (handle, load mode): a single-mode load gives the cameras the headset drove their own poses back.
void VRModuleSceneLoaded(int scene, int loadMode);
void ClearVRModuleForTesting();

// Installs and clears the device's five loop hooks (the player sets them).
struct VRLoopHookInstaller
{
    void (*install)() = nullptr;
    void (*clear)() = nullptr;
};
void SetVRLoopHookInstaller(const VRLoopHookInstaller& installer);

class VRSplashScreen;
// The current device's splash screen, while it has one.
VRSplashScreen* GetVRSplashScreen();
class VRNodeTracker;
// The current device's tracked nodes, when it reports any.
const VRNodeTracker* GetVRNodeTracker();
