// The engine side of OrvanEngine.SystemInfo, Profiler, QualitySettings and
// VR.VRSettings: device values from the platform layer (each kept by it for the
// run), graphics values from the device's capability record.
#include "Platform/Helpers/DeviceInfo.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Player/PlatformEvents.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/VR/VRDevice.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
using OrvanEngine::Ref;
using OrvanEngine::String;

// A null C string becomes a null script string. Without this overload a const char* would convert
// to std::string, and building that from null is undefined.
Ref<String> InfoText(const char* s) { return s ? ScriptingStringNew(s) : Ref<String>(); }
// c_str() is never null, so an empty engine string reaches script code as an empty string, not as
// null. Text after an embedded zero byte would be cut off.
Ref<String> InfoText(const std::string& s) { return ScriptingStringNew(s.c_str()); }
// The record is fetched again at each call and nothing is cached here, so the getters below follow
// whatever the device's record holds at that moment.
const GfxDeviceCaps& Caps() { return GetGfxDeviceCaps(); }

Ref<String> SystemInfo_OperatingSystem() { return InfoText(GetOperatingSystemName()); }
Ref<String> SystemInfo_ProcessorType() { return InfoText(GetProcessorTypeName()); }
int32_t SystemInfo_ProcessorCount() { return DeviceProcessorCount(); }
int32_t SystemInfo_SystemMemorySize() { return GetPhysicalMemoryMB(); }
int32_t SystemInfo_GraphicsMemorySize() { return static_cast<int32_t>(Caps().videoMemoryMB); }
Ref<String> SystemInfo_GraphicsDeviceName() { return InfoText(Caps().rendererString); }
Ref<String> SystemInfo_GraphicsDeviceVendor() { return InfoText(Caps().vendorString); }
int32_t SystemInfo_GraphicsDeviceID() { return Caps().deviceID; }
int32_t SystemInfo_GraphicsDeviceVendorID() { return Caps().vendorID; }
// The device is tested before it is fetched, so a run without one reports the null renderer.
int32_t SystemInfo_GraphicsDeviceType() { return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull; }
Ref<String> SystemInfo_GraphicsDeviceVersion() { return InfoText(Caps().versionString); }
int32_t SystemInfo_GraphicsShaderLevel() { return Caps().shaderLevel; }
// True for the client and worker thread mode alone; every other threading mode answers false.
bool SystemInfo_GraphicsMultiThreaded() { return GetGfxThreadingMode() == kGfxThreadingModeClientWorkerThread; }
bool SystemInfo_SupportsRenderTextures() { return Caps().hasRenderToTexture; }
// Both conditions are needed: a device that renders to textures but has npotRenderSupport 0
// answers false.
bool SystemInfo_SupportsImageEffects() { return Caps().hasRenderToTexture && Caps().npotRenderSupport > 0; }
bool SystemInfo_Supports3DTextures() { return Caps().has3DTextures; }
bool SystemInfo_SupportsComputeShaders() { return Caps().hasCompute; }
// The device's own maximum counts for nothing without render textures: maxMRTs of 4 with
// hasRenderToTexture false answers 0.
int32_t SystemInfo_SupportedRenderTargetCount() { return Caps().hasRenderToTexture ? Caps().maxMRTs : 0; }
bool SystemInfo_SupportsStencil() { return Caps().hasStencil; }

bool SystemInfo_SupportsRenderTextureFormat(int32_t format)
{
    // The unsigned cast lets one comparison refuse both ends: -1 becomes 4294967295, which is past
    // the count. The array read below relies on the raise leaving the function.
    if (static_cast<uint32_t>(format) >= kRenderTextureFormatCount)
        OrvanEngine::RaiseArgumentException("Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat");
    // A format the table marks as supported still answers false when the device cannot render to
    // textures at all.
    return Caps().hasRenderToTexture && Caps().supportsRenderTextureFormat[format];
}

Ref<String> SystemInfo_DeviceUniqueIdentifier() { return InfoText(DeviceVendorIdentifier()); }
Ref<String> SystemInfo_DeviceName() { return InfoText(DeviceName()); }
Ref<String> SystemInfo_DeviceModel() { return InfoText(DeviceModel()); }
// A constant, not a query: the platform layer is not asked.
int32_t SystemInfo_DeviceType() { return 1; }   // handheld
int32_t SystemInfo_MaxTextureSize() { return Caps().maxTextureSize; }

// One function stands behind all three Profiler names registered below, so script code reads 0 for
// the heap's size and its use alike.
uint32_t Profiler_Zero() { return 0; }

// The sample count is passed on unchanged. Before the quality settings exist the call does
// nothing, and the value is not kept for later.
void QualitySettings_SetAntiAliasing(int32_t samples)
{
    if (QualitySettings* quality = GetQualitySettingsIfExists())
        quality->SetAntiAliasing(samples);
}

// The player settings' space where the device renders it, else gamma.
int32_t QualitySettings_ActiveColorSpace()
{
    // A negative answer means no space is set, and it is folded into 0 so that script code never
    // sees it: -1 gives 0, while 0 and 1 pass through.
    const int32_t space = GetActiveColorSpace();
    return space < 0 ? 0 : space;
}

// A device exists and runs.
bool VRSettings_Enabled()
{
    // The device pointer may be null, so it is tested before IsRunning. A device that exists but
    // is stopped also answers false.
    const IVRDevice* device = GetIVRDevice();
    return device && device->IsRunning();
}
} // namespace

void RegisterSystemInfoBindings()
{
    using OrvanEngine::RegisterInternalCall;
    // Three keys share one function. This works because they have the same shape: no arguments and
    // an unsigned 32-bit result.
    RegisterInternalCall("OrvanEngine.Profiler::get_usedHeapSize", &Profiler_Zero);
    RegisterInternalCall("OrvanEngine.Profiler::GetMonoHeapSize", &Profiler_Zero);
    RegisterInternalCall("OrvanEngine.Profiler::GetMonoUsedSize", &Profiler_Zero);
    RegisterInternalCall("OrvanEngine.QualitySettings::set_antiAliasing", &QualitySettings_SetAntiAliasing);
    RegisterInternalCall("OrvanEngine.QualitySettings::get_activeColorSpace", &QualitySettings_ActiveColorSpace);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_operatingSystem", &SystemInfo_OperatingSystem);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_processorType", &SystemInfo_ProcessorType);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_processorCount", &SystemInfo_ProcessorCount);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_systemMemorySize", &SystemInfo_SystemMemorySize);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_graphicsMemorySize", &SystemInfo_GraphicsMemorySize);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_graphicsDeviceName", &SystemInfo_GraphicsDeviceName);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_graphicsDeviceVendor", &SystemInfo_GraphicsDeviceVendor);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_graphicsDeviceID", &SystemInfo_GraphicsDeviceID);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_graphicsDeviceVendorID", &SystemInfo_GraphicsDeviceVendorID);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_graphicsDeviceType", &SystemInfo_GraphicsDeviceType);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_graphicsDeviceVersion", &SystemInfo_GraphicsDeviceVersion);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_graphicsShaderLevel", &SystemInfo_GraphicsShaderLevel);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_graphicsMultiThreaded", &SystemInfo_GraphicsMultiThreaded);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_supportsRenderTextures", &SystemInfo_SupportsRenderTextures);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_supportsImageEffects", &SystemInfo_SupportsImageEffects);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_supports3DTextures", &SystemInfo_Supports3DTextures);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_supportsComputeShaders", &SystemInfo_SupportsComputeShaders);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_supportedRenderTargetCount", &SystemInfo_SupportedRenderTargetCount);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_supportsStencil", &SystemInfo_SupportsStencil);
    // This key has no get_ prefix because it is a method with an argument, unlike the property
    // getters around it; the argument is checked in the function itself.
    RegisterInternalCall("OrvanEngine.SystemInfo::SupportsRenderTextureFormat", &SystemInfo_SupportsRenderTextureFormat);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_deviceUniqueIdentifier", &SystemInfo_DeviceUniqueIdentifier);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_deviceName", &SystemInfo_DeviceName);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_deviceModel", &SystemInfo_DeviceModel);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_deviceType", &SystemInfo_DeviceType);
    RegisterInternalCall("OrvanEngine.SystemInfo::get_maxTextureSize", &SystemInfo_MaxTextureSize);
    // The VR query is registered with the system information, so removing this call would also
    // take VRSettings.enabled from script code.
    RegisterInternalCall("OrvanEngine.VR.VRSettings::get_enabled", &VRSettings_Enabled);
}
