#pragma once
// The device, operating-system, graphics, build and installation values that the
// analytics reports carry, each in the form the reports write it. Values the
// player layer owns (screen, language, VR device, sensors) come through the
// sources table the player fills at start-up; an empty entry gives 0 or "".
#include <cstdint>
#include <string>

namespace OrvanEngine::Connect
{
struct ConnectPlatformSources
{
    const char* (*operatingSystem)() = nullptr;   // "<system name> <system version>"
    const char* (*processorType)() = nullptr;     // "UNKNOWN" when the system names none
    int (*systemMemoryMB)() = nullptr;
    bool (*screenSize)(uint32_t* width, uint32_t* height) = nullptr;   // false: no screen manager
    float (*screenDPI)() = nullptr;
    const char* (*systemLanguageCode)() = nullptr;
    // The VR device: exists and active, with its name and model.
    bool (*vrDevice)(std::string* name, std::string* model) = nullptr;
    bool (*gyroAvailable)() = nullptr;
    bool (*compassAvailable)() = nullptr;
    bool (*multipleTouchEnabled)() = nullptr;
    bool (*touchPressureSupported)() = nullptr;
    // The cloud user identifier of the connect settings; false while they are not loaded.
    bool (*cloudUserId)(std::string* id) = nullptr;
};
ConnectPlatformSources& GetConnectPlatformSources();

namespace ConnectPlatform
{
std::string GetPlatformName();
std::string GetEngineVersion();
std::string GetOSVersion();
std::string GetProcessorType();
int32_t GetProcessorCount();
int32_t GetProcessorFrequency();
int32_t GetSystemMemoryMB();
int32_t GetGraphicsMemoryMB();
int32_t GetScreenDPI();
std::string GetScreenResolution();
std::string GetDeviceModel();
std::string GetDeviceUniqueId();
std::string GetSystemLanguageCode();
std::string GetAppName();
std::string GetAppVersion();
std::string GetInstallMode();
std::string GetInstallStore();
std::string GetBuildVersion();
bool IsDebugBuild();
std::string GetCloudProjectId();
std::string GetVRDeviceName();
std::string GetVRDeviceModel();

std::string GetGraphicsDeviceName();
std::string GetGraphicsDeviceVendor();
std::string GetGraphicsDeviceVersion();
std::string GetGraphicsDriverVersion();
std::string GetGraphicsVersionWithoutDriver();
uint32_t GetGraphicsShaderLevel();
uint32_t GetGraphicsDeviceType();   // 0 without a graphics device
bool HasGraphicsDevice();
uint32_t GetTextureFormatFlags();
uint32_t GetRenderTextureFormatFlags();
uint32_t GetGraphicsCapsFlags();
uint32_t GetSensorFlags();
uint32_t GetBuildFlags();

void SetPreferenceString(const std::string& key, const std::string& value);
std::string GetPreferenceString(const std::string& key, const std::string& defaultValue);
void SetPreferenceUInt64(const std::string& key, uint64_t value);
uint64_t GetPreferenceUInt64(const std::string& key, uint64_t defaultValue);

// The rules on their own, for the functions above and their tests.
std::string CutDriverFromVersion(const std::string& version, const std::string& driver);
std::string InstallModeName(int mode);
uint64_t ParseLeadingUnsigned(const std::string& text);
} // namespace ConnectPlatform
} // namespace OrvanEngine::Connect
