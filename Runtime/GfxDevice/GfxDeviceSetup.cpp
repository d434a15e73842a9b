/*
 * Starts and tears down the process's graphics device and holds the global pointers through which
 * it is reached. CreateGfxDevice combines the caller's flags with those derived from the threading
 * option, has a hook build a direct or a client device, and then publishes it. The main pointer is
 * what callers draw through; the real pointer names the device behind a client and falls back to
 * the main one when unset. Only the real pointer and its owning thread are atomic. The texture-id
 * map at the end is created and deleted along with the main device.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <atomic>
#include <thread>

#include "Platform/Foundation/ProcessInfo.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceGeneration.h"

namespace
{
    GfxDeviceHooks s_Hooks;
    GfxDevice* s_MainDevice = nullptr;
    uint32_t s_DeviceGeneration = 0;
    // Loader threads ask who owns the real device while the worker and the main thread hand it over.
    std::atomic<GfxDevice*> s_RealDevice{nullptr};
    std::atomic<std::thread::id> s_RealDeviceOwner;
    int s_ThreadingOption = 3;
    GfxThreadingMode s_ThreadingMode = kGfxThreadingModeDirect;
    TextureIdMap* s_TextureIdMap = nullptr;

    int ProcessorCount() { return s_Hooks.processorCount ? s_Hooks.processorCount() : pal::GetProcessorCount(); }
}

GfxDeviceHooks& GetGfxDeviceHooks() { return s_Hooks; }

void ParseGfxThreadingOptions()
{
    // The first match wins, so direct beats single-threaded, which beats multi-threaded, when
    // several options are given.
    if (HasCommandLineOption("force-gfx-direct"))
        s_ThreadingOption = 0;
    else if (HasCommandLineOption("force-gfx-st"))
        s_ThreadingOption = 2;
    else if (HasCommandLineOption("force-gfx-mt"))
        s_ThreadingOption = 1;
    else
        s_ThreadingOption = 3;   // this command line's: a -force-gfx option of an earlier start does not stay
}

int GetGfxThreadingOption() { return s_ThreadingOption; }
void SetGfxThreadingOption(int option) { s_ThreadingOption = option; }

// Option 1 forces threading even on one processor or in batch mode; otherwise it takes more than
// one processor, no batch mode and an option other than 2. With option 3 and 8 processors, Metal
// (16) has its bit in the client mask and gets 1, while OpenGL ES 3 (11) has not and gets 1 | 4 =
// 5. The direct bit then decides, since CreateClientGfxDevice tests it first.
uint32_t GetGfxDeviceCreationFlags(int renderer, int processorCount, bool batchOrAutomated)
{
    bool threaded;
    if (s_ThreadingOption == 1)
        threaded = true;
    else
        threaded = processorCount > 1 && !batchOrAutomated && s_ThreadingOption != 2;
    uint32_t clientFlags = threaded ? static_cast<uint32_t>(kGfxCreateThreaded) : 0u;
    const uint32_t directFlags = clientFlags | kGfxCreateDirect;
    if (s_ThreadingOption == 0)
        clientFlags = directFlags;
    // The range check comes before the shift, because shifting a 32-bit value by a negative count
    // or by 32 and more is undefined.
    const bool clientAllowed = renderer >= 0 && renderer < 32 && ((kGfxClientRendererMask >> renderer) & 1) != 0;
    return clientAllowed ? clientFlags : directFlags;
}

// An unknown code, including the 0 used when no hook is installed, becomes the null renderer.
// CreateRealGfxDevice has no case for that one, so CreateGfxDevice ends up returning null.
int RendererFromRenderingAPI(int api)
{
    switch (api)
    {
        case 2: return kGfxRendererOpenGLES20;
        case 3: return kGfxRendererOpenGLES3x;
        case 4: return kGfxRendererMetal;
        default: return kGfxRendererNull;
    }
}

GfxDevice* CreateRealGfxDevice(int renderer)
{
    switch (renderer)
    {
        case kGfxRendererOpenGLES20:
        case kGfxRendererOpenGLES3x:
        case kGfxRendererOpenGLCore:
            return s_Hooks.createGLESDevice ? s_Hooks.createGLESDevice(renderer) : nullptr;
        case kGfxRendererMetal:
            return s_Hooks.createMetalDevice ? s_Hooks.createMetalDevice() : nullptr;
        default:
            return nullptr;
    }
}

GfxDevice* CreateClientGfxDevice(int renderer, uint32_t flags)
{
    if (flags & kGfxCreateDirect)
    {
        // Said for this device: a client device of an earlier start left its own mode.
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        return CreateRealGfxDevice(renderer);
    }
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    PrintConsole("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    // Set before the hook runs, so that code creating the client device already reads the new
    // mode; a failed creation puts it back to direct.
    SetGfxThreadingMode(threaded ? kGfxThreadingModeClientWorkerThread : kGfxThreadingModeClientSingleThread);
    GfxDevice* device = s_Hooks.createClientDevice ? s_Hooks.createClientDevice(renderer, threaded) : nullptr;
    if (!device)
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    return device;
}

// The flags are ORed together, so a caller can add to the derived ones but not take any away. On
// failure nothing is published, though the beforeGfxDeviceCreated callbacks have already run.
GfxDevice* CreateGfxDevice(uint32_t flags)
{
    if (HasCommandLineOption("force-gfx-jobs") && s_Hooks.setGraphicsJobs)
        s_Hooks.setGraphicsJobs(true);
    GetEngineCallbacks().beforeGfxDeviceCreated.Invoke();
    const bool batch = HasCommandLineOption("batchmode") || HasCommandLineOption("automated");
    const int renderer = RendererFromRenderingAPI(s_Hooks.selectedRenderingAPI ? s_Hooks.selectedRenderingAPI() : 0);
    GfxDevice* device = CreateClientGfxDevice(renderer, flags | GetGfxDeviceCreationFlags(renderer, ProcessorCount(), batch));
    if (!device)
        return nullptr;
    SetGfxDevice(device);
    FinishGfxDeviceCaps(GetGfxDeviceCaps(), s_Hooks.physicalMemoryMB ? s_Hooks.physicalMemoryMB() : 0);
    if (!s_TextureIdMap)
        s_TextureIdMap = new TextureIdMap(32);
    if (s_Hooks.setBackBufferActive)
        s_Hooks.setBackBufferActive();
    return device;
}

bool IsGfxDevice() { return s_MainDevice != nullptr; }
GfxDevice& GetGfxDevice() { return *s_MainDevice; }
GfxDevice* GetUncheckedGfxDevice() { return s_MainDevice; }
// Does not delete the device it replaces; ownership of that one stays with the caller. Setting the
// same pointer again keeps the generation.
void SetGfxDevice(GfxDevice* device)
{
    if (device != s_MainDevice)
        ++s_DeviceGeneration;
    s_MainDevice = device;
}

uint32_t GetGfxDeviceGeneration() { return s_DeviceGeneration; }

CallbackArray<>& GetGraphicsCallbackList()
{
    static CallbackArray<> s_List;
    return s_List;
}

void DestroyGfxDevice()
{
    if (!s_MainDevice)
        return;
    // The callbacks run while the device is still alive and reachable through GetGfxDevice.
    GetGraphicsCallbackList().Invoke();
    GfxDevice* device = s_MainDevice;
    // A direct device is also the real one; it must not outlive its own pointer.
    if (s_RealDevice == device)
        s_RealDevice = nullptr;
    // The main pointer and the texture-id map outlive the delete, so the device's destructor can
    // still use both.
    delete device;
    s_MainDevice = nullptr;
    // Counted by hand because SetGfxDevice is bypassed. A first create, destroy and create give 1,
    // 2 and 3, so a new device is told apart even if it lands at the old address.
    ++s_DeviceGeneration;
    ResetGfxDeviceCapsStrings();
    delete s_TextureIdMap;
    s_TextureIdMap = nullptr;
}

GfxDevice& GetRealGfxDevice() { return *GetUncheckedRealGfxDevice(); }
GfxDevice* GetUncheckedRealGfxDevice()
{
    GfxDevice* real = s_RealDevice.load();
    return real ? real : s_MainDevice;
}

// With no real device set, every thread counts as the owner.
bool IsRealGfxDeviceThreadOwner() { return !s_RealDevice.load() || s_RealDeviceOwner.load() == std::this_thread::get_id(); }

void SetRealGfxDevice(GfxDevice* device)
{
    // The owner is stored first, so a thread that sees the new device also sees who owns it.
    s_RealDeviceOwner = std::this_thread::get_id();
    s_RealDevice = device;
}

void SetRealGfxDeviceThreadOwnership() { s_RealDeviceOwner = std::this_thread::get_id(); }

// When the real device is also the main one, only the pointer is cleared; DestroyGfxDevice does
// the delete.
void DestroyRealGfxDevice()
{
    if (!s_RealDevice)
        return;
    GfxDevice* device = s_RealDevice.exchange(nullptr);
    if (device != s_MainDevice)
        delete device;
}

void SetGfxThreadingMode(GfxThreadingMode mode) { s_ThreadingMode = mode; }
GfxThreadingMode GetGfxThreadingMode() { return s_ThreadingMode; }

void CompleteMainDevicePendingFences()
{
    if (s_MainDevice)
        s_MainDevice->CompletePendingFences();
}

// ---------------------------------------------------------------- texture-id map

TextureIdMap* GetTextureIdMap() { return s_TextureIdMap; }

TextureIdMap::TextureIdMap(size_t requested)
{
    // The bucket count stays a power of two, which Probe's mask depends on: a request for 33 gives
    // 64.
    size_t buckets = 32;
    while (buckets < requested)
        buckets *= 2;
    m_Keys.assign(buckets, kEmpty);
    m_Values.assign(buckets, 0);
}

size_t TextureIdMap::Probe(TextureID id) const
{
    // The slot holding id, or the first free slot of its chain.
    const size_t mask = m_Keys.size() - 1;
    // The steps grow by one each time, and in a power-of-two table that visits every bucket once.
    // In 32 buckets id 1 starts at 17, then tries 18, 20 and 23.
    size_t i = (static_cast<uint32_t>(id) * 2654435761u) & mask;
    size_t firstDeleted = SIZE_MAX;
    for (size_t step = 0; step < m_Keys.size(); ++step)
    {
        const TextureID k = m_Keys[i];
        if (k == id)
            return i;
        // An empty slot ends the chain, but an earlier deleted one is preferred for reuse.
        // SIZE_MAX comes back only when the table has no match, no empty and no deleted slot.
        if (k == kEmpty)
            return firstDeleted != SIZE_MAX ? firstDeleted : i;
        if (k == kDeleted && firstDeleted == SIZE_MAX)
            firstDeleted = i;
        i = (i + step + 1) & mask;
    }
    return firstDeleted;
}

// A stored 0 looks the same as an absent id here; Contains tells them apart.
intptr_t TextureIdMap::Find(TextureID id) const
{
    if (id == kEmpty || id == kDeleted)
        return 0;
    const size_t i = Probe(id);
    return i != SIZE_MAX && m_Keys[i] == id ? m_Values[i] : 0;
}

bool TextureIdMap::Contains(TextureID id) const
{
    if (id == kEmpty || id == kDeleted)
        return false;
    const size_t i = Probe(id);
    return i != SIZE_MAX && m_Keys[i] == id;
}

void TextureIdMap::Set(TextureID id, intptr_t value)
{
    if (id == kEmpty || id == kDeleted)
        return;
    // Deleted slots count towards the half-full limit, so an empty slot always remains to end a
    // probe. With 32 buckets, 16 live ids grow the table to 64, while 10 live and 6 deleted rehash
    // at 32 just to drop the deleted ones. This must come before Probe, as a rehash moves the
    // slots.
    if (static_cast<double>(m_Count + m_Deleted + 1) > m_Keys.size() * 0.5)
        Rehash(static_cast<double>(m_Count + 1) > m_Keys.size() * 0.5 ? m_Keys.size() * 2 : m_Keys.size());
    const size_t i = Probe(id);
    if (m_Keys[i] != id)
    {
        if (m_Keys[i] == kDeleted)
            --m_Deleted;
        m_Keys[i] = id;
        ++m_Count;
    }
    m_Values[i] = value;
}

bool TextureIdMap::Erase(TextureID id)
{
    if (id == kEmpty || id == kDeleted)
        return false;
    const size_t i = Probe(id);
    if (i == SIZE_MAX || m_Keys[i] != id)
        return false;
    // Marked deleted rather than empty, or lookups of ids further along the chain would stop here.
    m_Keys[i] = kDeleted;
    m_Values[i] = 0;
    --m_Count;
    ++m_Deleted;
    // Shrinking starts below a fifth: 64 buckets with 12 live ids drop to 32, still under the
    // half-full limit.
    if (m_Keys.size() > 32 && static_cast<double>(m_Count) < m_Keys.size() * 0.2)
        Rehash(m_Keys.size() / 2);
    return true;
}

void TextureIdMap::Rehash(size_t buckets)
{
    std::vector<TextureID> keys(buckets, kEmpty);
    std::vector<intptr_t> values(buckets, 0);
    keys.swap(m_Keys);
    values.swap(m_Values);
    m_Count = m_Deleted = 0;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] != kEmpty && keys[i] != kDeleted)
        {
            // Placed directly instead of through Set, which could start another rehash.
            const size_t j = Probe(keys[i]);
            m_Keys[j] = keys[i];
            m_Values[j] = values[i];
            ++m_Count;
        }
}

namespace
{
bool (*s_FramePacingQuery)() = nullptr;
}

void SetFramePacingQuery(bool (*query)()) { s_FramePacingQuery = query; }
bool IsFramePacedExternally() { return s_FramePacingQuery && s_FramePacingQuery(); }

namespace
{
VREyeSurfaceHooks s_VREyeSurfaceHooks;
}
// Copies the table, so the caller's may go away; passing a default one removes the hooks.
void SetVREyeSurfaceHooks(const VREyeSurfaceHooks& hooks) { s_VREyeSurfaceHooks = hooks; }
const VREyeSurfaceHooks& GetVREyeSurfaceHooks() { return s_VREyeSurfaceHooks; }
