#pragma once
// Device creation, the threading mode, and the accessors the whole engine
// uses to reach the device.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Utilities/CallbackArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
struct AsyncUploadHandle;

// What device creation asks of the shell and of modules that are not part of
// this layer; an empty entry is skipped or gives the answer shown.
struct GfxDeviceHooks
{
    int (*selectedRenderingAPI)() = nullptr;            // 2 ES 2, 3 ES 3, 4 Metal; absent: 0
    int (*processorCount)() = nullptr;                  // absent: the platform's count
    int (*physicalMemoryMB)() = nullptr;                // absent: 0 (unknown)
    GfxDevice* (*createGLESDevice)(int renderer) = nullptr;
    GfxDevice* (*createMetalDevice)() = nullptr;
    // The recording device over a real one (threaded: with its worker).
    GfxDevice* (*createClientDevice)(int renderer, bool threaded) = nullptr;
    void (*setGraphicsJobs)(bool enabled) = nullptr;    // the player settings' flag
    void (*setBackBufferActive)() = nullptr;            // no render texture active
    void (*reloadAllTextures)() = nullptr;
    void (*releaseAllRenderTextures)() = nullptr;
    // The texture upload queue, while there is one (it installs these).
    void (*asyncUploadTimeSlice)(int timeSliceMS, int bufferSizeMB) = nullptr;
    void (*asyncUploadSync)(const AsyncUploadHandle& handle, int bufferSizeMB) = nullptr;
};
GfxDeviceHooks& GetGfxDeviceHooks();

// What the camera manager and the canvas register to let go of their transient
// draws before the device goes; DestroyGfxDevice runs it first.
CallbackArray<>& GetGraphicsCallbackList();

enum GfxDeviceCreationFlags : uint32_t
{
    kGfxCreateThreaded = 1,
    kGfxCreateDirect = 4,
};

// Renderers that may go through the recording device (bit per renderer code).
constexpr uint32_t kGfxClientRendererMask = 0x117047;

// The command line's choice: 0 direct, 1 multi-threaded, 2 single-threaded, 3 not forced.
void ParseGfxThreadingOptions();
int GetGfxThreadingOption();
void SetGfxThreadingOption(int option);

// The creation flags CreateGfxDevice passes for a renderer, from the threading
// option, the processor count and the batch-mode options.
uint32_t GetGfxDeviceCreationFlags(int renderer, int processorCount, bool batchOrAutomated);
int RendererFromRenderingAPI(int api);

GfxDevice* CreateGfxDevice(uint32_t flags);
GfxDevice* CreateClientGfxDevice(int renderer, uint32_t flags);
GfxDevice* CreateRealGfxDevice(int renderer);
bool IsGfxDevice();
GfxDevice& GetGfxDevice();
GfxDevice* GetUncheckedGfxDevice();
void SetGfxDevice(GfxDevice* device);
void DestroyGfxDevice();
GfxDevice& GetRealGfxDevice();
GfxDevice* GetUncheckedRealGfxDevice();
bool IsRealGfxDeviceThreadOwner();
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwnership();
void DestroyRealGfxDevice();
void SetGfxThreadingMode(GfxThreadingMode mode);
GfxThreadingMode GetGfxThreadingMode();
void CompleteMainDevicePendingFences();
// A headset that paces the frames itself: the recording device then starts a frame without
// waiting for the previous present (the outstanding signal is waited for once pacing stops).
void SetFramePacingQuery(bool (*query)());
bool IsFramePacedExternally();

struct GfxRenderSurface;
// A headset's eye textures: a back end hands each colour surface made for VR usage to the
// headset, which either supplies the native texture itself (written through the handle; it
// stays the headset's to delete) or leaves the back end to make it (engineCreates stays true).
struct VREyeSurfaceHooks
{
    // (native handle, surface, colour format, out: the back end makes the texture, caller's value)
    int (*create)(void* nativeHandle, const GfxRenderSurface* surface, int colorFormat, bool* engineCreates, int value) = nullptr;
    int (*destroy)(const GfxRenderSurface* surface) = nullptr;
};
void SetVREyeSurfaceHooks(const VREyeSurfaceHooks& hooks);
const VREyeSurfaceHooks& GetVREyeSurfaceHooks();

// Open-addressing map from texture id to the back end's per-texture record.
class TextureIdMap
{
public:
    explicit TextureIdMap(size_t requested = 32);
    // The stored value, or 0 when the id is absent.
    intptr_t Find(TextureID id) const;
    bool Contains(TextureID id) const;
    // Inserts, or replaces the stored value.
    void Set(TextureID id, intptr_t value);
    bool Erase(TextureID id);
    size_t Size() const { return m_Count; }
    size_t BucketCount() const { return m_Keys.size(); }

    enum : int32_t { kEmpty = -1, kDeleted = -2 };

private:
    size_t Probe(TextureID id) const;
    void Rehash(size_t buckets);

    std::vector<TextureID> m_Keys;
    std::vector<intptr_t> m_Values;
    size_t m_Count = 0;
    size_t m_Deleted = 0;
};
// The process-wide map; exists while a device does.
TextureIdMap* GetTextureIdMap();
