// The device information event's values from the device and platform information.
#include "Runtime/Analytics/ApplicationEvents.h"

#include "Runtime/Analytics/ConnectPlatform.h"

namespace OrvanEngine::Connect
{
// Builds a fresh snapshot on each call: every field but one is asked from ConnectPlatform in turn,
// no field is computed from another, and nothing is kept between calls.
DeviceInfoValues CollectDeviceInfoValues()
{
    DeviceInfoValues v;
    v.osVersion = ConnectPlatform::GetOSVersion();
    v.appVersion = ConnectPlatform::GetAppVersion();
    v.engineVersion = ConnectPlatform::GetEngineVersion();
    v.debugBuild = ConnectPlatform::IsDebugBuild();
    v.vrDeviceName = ConnectPlatform::GetVRDeviceName();
    v.vrDeviceModel = ConnectPlatform::GetVRDeviceModel();
    // The make is the platform name, not a hardware manufacturer; the device's own model goes into
    // the next field.
    v.make = ConnectPlatform::GetPlatformName();
    v.model = ConnectPlatform::GetDeviceModel();
    v.cpu = ConnectPlatform::GetProcessorType();
    v.cpuCount = ConnectPlatform::GetProcessorCount();
    v.cpuFrequency = ConnectPlatform::GetProcessorFrequency();
    v.ram = ConnectPlatform::GetSystemMemoryMB();
    v.vram = ConnectPlatform::GetGraphicsMemoryMB();
    v.screen = ConnectPlatform::GetScreenResolution();
    v.dpi = ConnectPlatform::GetScreenDPI();
    // The one value that is not asked from ConnectPlatform: it is the same constant on every
    // device this code runs on.
    v.platformId = 8;
    v.language = ConnectPlatform::GetSystemLanguageCode();
    v.sensors = ConnectPlatform::GetSensorFlags();
    v.buildFlags = ConnectPlatform::GetBuildFlags();
    v.deviceId = ConnectPlatform::GetDeviceUniqueId();
    v.appName = ConnectPlatform::GetAppName();
    v.installMode = ConnectPlatform::GetInstallMode();
    v.installStore = ConnectPlatform::GetInstallStore();
    v.buildVersion = ConnectPlatform::GetBuildVersion();
    v.gfxName = ConnectPlatform::GetGraphicsDeviceName();
    v.gfxVendor = ConnectPlatform::GetGraphicsDeviceVendor();
    // The version comes without its driver part, because the driver version travels in a field of
    // its own just below.
    v.gfxVersion = ConnectPlatform::GetGraphicsVersionWithoutDriver();
    v.gfxDriver = ConnectPlatform::GetGraphicsDriverVersion();
    v.gfxShader = ConnectPlatform::GetGraphicsShaderLevel();
    // Filled in without asking whether a graphics device exists, unlike the hardware statistics
    // form, which leaves its API member out when there is none.
    v.gfxApi = ConnectPlatform::GetGraphicsDeviceType();
    v.gfxTextureFlags = ConnectPlatform::GetTextureFormatFlags();
    v.gfxRenderTextureFlags = ConnectPlatform::GetRenderTextureFormatFlags();
    v.gfxCapsFlags = ConnectPlatform::GetGraphicsCapsFlags();
    return v;
}
}
