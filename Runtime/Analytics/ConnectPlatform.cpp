/*
 * Collects the facts about device, application and graphics that analytics reports, as text,
 * numbers and bit masks, and reads and writes preferences. Values the engine cannot supply itself
 * come through a shared table of optional hooks; a hook that is not set gives an empty string,
 * zero or a clear bit, with "UNKNOWN" for the processor type. Graphics values are read from the
 * device capabilities at the time of the call. In the masks the bit positions are the contract
 * with whoever reads them, so existing bits must keep their places.
 */
#include "Runtime/Analytics/ConnectPlatform.h"

#include <cstdio>

#include "Platform/Helpers/DeviceInfo.h"
#include "Platform/Helpers/PlayerPrefs.h"
#include "Runtime/Core/Utilities/EngineVersion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"

namespace OrvanEngine::Connect
{
// Created on first use and shared by reference, so a hook assigned through it is seen by the next
// getter that needs it.
ConnectPlatformSources& GetConnectPlatformSources()
{
    static ConnectPlatformSources s_Sources;
    return s_Sources;
}

namespace ConnectPlatform
{
namespace
{
// Constructing a std::string from a null pointer is undefined, so null becomes empty text here.
std::string TextOf(const char* s) { return s ? std::string(s) : std::string(); }
const ConnectPlatformSources& Sources() { return GetConnectPlatformSources(); }
const GfxDeviceCaps& Caps() { return GetGfxDeviceCaps(); }
// The shifted one is unsigned, which keeps bit 31 well defined.
uint32_t Bit(bool set, int bit) { return set ? (1u << bit) : 0u; }
// The range test comes first because the format number indexes the capability array.
bool TextureFormat(int format) { return format >= 0 && format < kTextureFormatCount && Caps().supportsTextureFormat[format]; }
bool RenderTextureFormat(int format)
{
    return format >= 0 && format < kRenderTextureFormatCount && Caps().hasRenderToTexture && Caps().supportsRenderTextureFormat[format];
}
} // namespace

std::string GetPlatformName() { return "iPhonePlayer"; }
std::string GetEngineVersion() { return ORVAN_ENGINE_VERSION; }
std::string GetOSVersion() { return Sources().operatingSystem ? TextOf(Sources().operatingSystem()) : std::string(); }

std::string GetProcessorType()
{
    // An unset hook, a null result and an empty result all end up as the same "UNKNOWN".
    const std::string type = Sources().processorType ? TextOf(Sources().processorType()) : std::string();
    return type.empty() ? std::string("UNKNOWN") : type;
}

int32_t GetProcessorCount() { return DeviceProcessorCount(); }
int32_t GetProcessorFrequency() { return 0; }
int32_t GetSystemMemoryMB() { return Sources().systemMemoryMB ? Sources().systemMemoryMB() : 0; }
int32_t GetGraphicsMemoryMB() { return static_cast<int32_t>(Caps().videoMemoryMB); }

int32_t GetScreenDPI()
{
    if (!Sources().screenDPI)
        return 0;
    // The test below is a negated range check because every comparison with NaN is false, so NaN
    // lands in the zero branch. Converting such a value to an integer directly would be undefined.
    const float dpi = Sources().screenDPI();
    // Truncated toward zero; a value that is not a number or out of range is 0.
    if (!(dpi > -2147483648.0f && dpi < 2147483648.0f))
        return 0;
    return static_cast<int32_t>(dpi);
}

std::string GetScreenResolution()
{
    uint32_t width = 0, height = 0;
    if (Sources().screenSize)
        Sources().screenSize(&width, &height);
    // Large enough for two ten-digit numbers, the separator and the terminator, 24 characters in
    // all. Without a hook the text is "0 x 0".
    char text[32];
    std::snprintf(text, sizeof text, "%u x %u", width, height);
    return text;
}

std::string GetDeviceModel() { return TextOf(DeviceModel()); }
std::string GetDeviceUniqueId() { return TextOf(DeviceVendorIdentifier()); }
std::string GetSystemLanguageCode() { return Sources().systemLanguageCode ? TextOf(Sources().systemLanguageCode()) : std::string(); }
std::string GetAppName() { return GetPlatformInfo().GetBundleIdentifier(); }
std::string GetAppVersion() { return GetPlatformInfo().GetApplicationVersion(); }

std::string InstallModeName(int mode)
{
    // A mode outside 1 to 5 gives empty text. GetInstallStore relies on the same number 1 for
    // "store", so the two must change together.
    switch (mode)
    {
        case 1: return "store";
        case 2: return "dev_release";
        case 3: return "adhoc";
        case 4: return "enterprise";
        case 5: return "editor";
        default: return std::string();
    }
}

std::string GetInstallMode() { return InstallModeName(GetPlatformInfo().GetInstallMode()); }
std::string GetInstallStore() { return GetPlatformInfo().GetInstallMode() == 1 ? std::string("Apple Store") : std::string(); }

std::string GetBuildVersion()
{
    // The settings object may not exist, in which case the getters based on it answer with empty
    // text or false.
    const BuildSettings* build = GetBuildSettingsIfExists();
    return build ? std::string(build->m_Version.c_str()) : std::string();
}

bool IsDebugBuild()
{
    const BuildSettings* build = GetBuildSettingsIfExists();
    return build && build->isDebugBuild;
}

std::string GetCloudProjectId()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings ? std::string(settings->cloudProjectId.c_str()) : std::string();
}

std::string GetVRDeviceName()
{
    // The hook fills both strings, but they count only when it also returns true.
    std::string name, model;
    return Sources().vrDevice && Sources().vrDevice(&name, &model) ? name : std::string();
}

std::string GetVRDeviceModel()
{
    std::string name, model;
    return Sources().vrDevice && Sources().vrDevice(&name, &model) ? model : std::string();
}

std::string GetGraphicsDeviceName() { return Caps().rendererString; }
std::string GetGraphicsDeviceVendor() { return Caps().vendorString; }
std::string GetGraphicsDeviceVersion() { return Caps().versionString; }
std::string GetGraphicsDriverVersion() { return Caps().driverVersionString; }

// Removes the first occurrence of the driver text together with the one character before it,
// whatever that is. With version "4.1 ATI-2" and driver "ATI-2" the match is at 4, six characters
// go from position 3, and "4.1" remains.
std::string CutDriverFromVersion(const std::string& version, const std::string& driver)
{
    if (driver.empty() || driver.size() > version.size())
        return version;
    const size_t at = version.find(driver);
    // A match at 0 or 1 would leave nothing in front of the separator, so the version is returned
    // whole.
    if (at == std::string::npos || at < 2)
        return version;
    std::string cut = version;
    cut.erase(at - 1, driver.size() + 1);
    return cut;
}

std::string GetGraphicsVersionWithoutDriver() { return CutDriverFromVersion(GetGraphicsDeviceVersion(), GetGraphicsDriverVersion()); }
uint32_t GetGraphicsShaderLevel() { return static_cast<uint32_t>(Caps().shaderLevel); }
bool HasGraphicsDevice() { return IsGfxDevice(); }
// The device is asked for its renderer only once it is known to exist; 0 stands for no device.
uint32_t GetGraphicsDeviceType() { return IsGfxDevice() ? static_cast<uint32_t>(GetGfxDevice().GetRenderer()) : 0u; }

uint32_t GetTextureFormatFlags()
{
    // The position in this table, not the format number, selects the bit: entry i sets bit i + 1,
    // and bit 0 is always set. If only format 34 is supported, at index 2, the result is 1 + 8 =
    // 9. Reordering or inserting entries would change the meaning of the mask.
    static const int kFormats[] = {12, 33, 34, 36, 47, 57, 20, 17, 18};
    uint32_t flags = 1;
    for (int i = 0; i < static_cast<int>(sizeof kFormats / sizeof kFormats[0]); ++i)
        flags |= Bit(TextureFormat(kFormats[i]), i + 1);
    return flags;
}

uint32_t GetRenderTextureFormatFlags()
{
    // Same scheme as the texture formats, and the order is not numeric: format 3 has bit 2 and
    // format 2 has bit 3.
    static const int kFormats[] = {1, 3, 2, 11, 8, 14, 13};
    uint32_t flags = 1;
    for (int i = 0; i < static_cast<int>(sizeof kFormats / sizeof kFormats[0]); ++i)
        flags |= Bit(RenderTextureFormat(kFormats[i]), i + 1);
    return flags;
}

uint32_t GetGraphicsCapsFlags()
{
    const GfxDeviceCaps& caps = Caps();
    // Bits 0, 10, 11 and 14 are set on every device, so the smallest result is 19457. Bit 8 is
    // left clear.
    uint32_t flags = 1;
    flags |= Bit(caps.npotSupport == 2, 1);
    flags |= Bit(caps.hasCompute, 2);
    flags |= Bit(caps.hasInstancing, 3);
    flags |= Bit(caps.hasRenderToTexture, 4);   // cubemap targets come with render targets on both back ends
    flags |= Bit(caps.hasShadowSamplers, 5);
    flags |= Bit(caps.hasSparseTextures != 0, 6);
    flags |= Bit(caps.hasHalfVertexAttributes, 7);
    flags |= Bit(!caps.isES, 9);
    flags |= Bit(true, 10) | Bit(true, 11);
    flags |= Bit(caps.hasTimerQuery, 12);
    flags |= Bit(caps.has3DTextures, 13);
    flags |= Bit(true, 14);
    flags |= Bit(GetGfxThreadingMode() == kGfxThreadingModeClientWorkerThread, 15);
    return flags;
}

uint32_t GetSensorFlags()
{
    const ConnectPlatformSources& s = Sources();
    // Bits 1 and 2 are constant, giving at least 6. The others test that the hook is set before
    // calling it.
    uint32_t flags = Bit(true, 1) | Bit(true, 2);
    flags |= Bit(s.gyroAvailable && s.gyroAvailable(), 0);
    flags |= Bit(s.compassAvailable && s.compassAvailable(), 3);
    flags |= Bit(s.multipleTouchEnabled && s.multipleTouchEnabled(), 4);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // "iPhone12,1" passes, "iPad8,1" does not.
    flags |= Bit(GetDeviceModel().rfind("iPhone", 0) == 0, 5);
    flags |= Bit(s.touchPressureSupported && s.touchPressureSupported(), 6);
    return flags;
}

uint32_t GetBuildFlags()
{
    // The constant part sets bits 6, 11, 30 and 31; only bits 24 and 25 depend on the device.
    uint32_t flags = 0x840u | 0xC0000000u;
    flags |= Bit(Caps().hasDepthTextures, 24);
    flags |= Bit(RenderTextureFormat(3), 25);
    return flags;
}

void SetPreferenceString(const std::string& key, const std::string& value) { PlayerPrefsSetString(key, value); }
std::string GetPreferenceString(const std::string& key, const std::string& defaultValue) { return PlayerPrefsGetString(key, defaultValue); }

// Stored as decimal text through the string preference, which keeps all 64 bits; the longest value
// has 20 digits. GetPreferenceUInt64 reads the same form back.
void SetPreferenceUInt64(const std::string& key, uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    PlayerPrefsSetString(key, text);
}

uint64_t ParseLeadingUnsigned(const std::string& text)
{
    // Base 10 from the first character; overflow wraps as the unsigned arithmetic does.
    uint64_t value = 0;
    for (char c : text)
    {
        // Stops at the first character that is not a digit: "12ab" gives 12, while "", "-5" and "
        // 7" give 0.
        if (c < '0' || c > '9')
            break;
        value = value * 10u + static_cast<uint64_t>(c - '0');
    }
    return value;
}

uint64_t GetPreferenceUInt64(const std::string& key, uint64_t defaultValue)
{
    // The default travels as text too, so one parse serves both cases. It applies only where the
    // preference lookup returns it; stored text without leading digits reads as 0.
    char text[32];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(defaultValue));
    return ParseLeadingUnsigned(GetPreferenceString(key, text));
}
} // namespace ConnectPlatform
} // namespace OrvanEngine::Connect
