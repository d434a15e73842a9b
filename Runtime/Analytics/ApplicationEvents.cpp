/*
 * Builds the appRunning and deviceInfo events by adding named members to the message of the base
 * event. A device event starts with a short set of members and a hash; CompareWithSnapshot then
 * decides whether it needs the full hardware and graphics description, which Complete adds.
 */
#include "Runtime/Analytics/ApplicationEvents.h"

#include "Runtime/Core/Utilities/SpookyHash.h"

namespace OrvanEngine::Connect
{
AppRunningEvent::AppRunningEvent(int32_t duration, int32_t focusDuration, int32_t playDuration, int32_t userDuration)
    : CloudServiceEvent("appRunning", 0)
{
    // The total is written even when zero, while the three partial durations are left out at zero.
    // Values are expected to be non-negative, as the cast would turn -1 into 4294967295.
    Message().AddUIntMember("duration", static_cast<uint32_t>(duration));
    if (focusDuration != 0)
        Message().AddUIntMember("focus_duration", static_cast<uint32_t>(focusDuration));
    if (playDuration != 0)
        Message().AddUIntMember("play_duration", static_cast<uint32_t>(playDuration));
    if (userDuration != 0)
        Message().AddUIntMember("user_duration", static_cast<uint32_t>(userDuration));
}

uint32_t DeviceInfoEvent::ComputeHash(const DeviceInfoValues& v)
{
    // The order of the parts and the two seeds below are part of the result: changing either gives
    // the same device a new hash, which no longer matches a stored one. Make, model and graphics
    // data do not take part.
    const std::string text = v.osVersion + v.appVersion + v.engineVersion + (v.rooted ? "1" : "0") + (v.debugBuild ? "1" : "0") + v.vrDeviceName + v.vrDeviceModel;
    uint64_t h1 = 0x12345678, h2 = 0x12345678;
    SpookyHash128(text.data(), text.size(), h1, h2);
    // SpookyHash takes h1 and h2 as seeds and returns the 128-bit result in them; only the low 32
    // bits of the first half are kept.
    return static_cast<uint32_t>(h1);
}

DeviceInfoEvent::DeviceInfoEvent(const DeviceInfoValues& values) : CloudServiceEvent("deviceInfo", 2), m_Values(values), m_Hash(ComputeHash(values))
{
    CloudWebService::JsonValueRef& m = Message();
    m.AddStringMember("os_ver", m_Values.osVersion);
    m.AddStringMember("app_ver", m_Values.appVersion);
    m.AddStringMember("engine_ver", m_Values.engineVersion);
    m.AddBoolMember("rooted_jailbroken", m_Values.rooted);
    m.AddBoolMember("debug_build", m_Values.debugBuild);
    m.AddStringMember("vr_device_name", m_Values.vrDeviceName);
    m.AddStringMember("vr_device_model", m_Values.vrDeviceModel);
    m.AddUIntMember("device_info_hash", m_Hash);
}

// Carries just the advertising members under the same event name, with no device values or hash in
// the message.
DeviceInfoEvent::DeviceInfoEvent(const std::string& adsId, bool trackingEnabled) : CloudServiceEvent("deviceInfo", 2)
{
    Message().AddStringMember("adsid", adsId);
    Message().AddBoolMember("ads_tracking", trackingEnabled);
}

// Adds the members the constructor left out. Nothing records that it ran, so call it once per
// event.
void DeviceInfoEvent::Complete()
{
    const DeviceInfoValues& v = m_Values;
    CloudWebService::JsonValueRef& m = Message();
    m.AddStringMember("make", v.make);
    m.AddStringMember("model", v.model);
    m.AddStringMember("cpu", v.cpu);
    m.AddIntMember("cpu_count", v.cpuCount);
    m.AddIntMember("cpu_freq", v.cpuFrequency);
    m.AddIntMember("ram", v.ram);
    m.AddIntMember("vram", v.vram);
    m.AddStringMember("screen", v.screen);
    m.AddIntMember("dpi", v.dpi);
    m.AddUIntMember("platformid", v.platformId);
    m.AddStringMember("lang", v.language);
    m.AddUIntMember("sensors", v.sensors);
    m.AddUIntMember("flags", v.buildFlags);
    m.AddStringMember("deviceid", v.deviceId);
    m.AddStringMember("app_name", v.appName);
    m.AddStringMember("app_install_mode", v.installMode);
    m.AddStringMember("app_install_store", v.installStore);
    m.AddStringMember("app_build_ver", v.buildVersion);
    m.AddStringMember("license_type", v.licenseType);
    m.AddStringMember("gfx_name", v.gfxName);
    m.AddStringMember("gfx_vendor", v.gfxVendor);
    m.AddStringMember("gfx_ver", v.gfxVersion);
    m.AddStringMember("gfx_driver", v.gfxDriver);
    m.AddUIntMember("gfx_shader", v.gfxShader);
    m.AddUIntMember("gfx_api", v.gfxApi);
    m.AddUIntMember("gfx_tex", v.gfxTextureFlags);
    m.AddUIntMember("gf_xrt", v.gfxRenderTextureFlags);
    m.AddUIntMember("gfx_flags", v.gfxCapsFlags);
}

uint32_t DeviceInfoEvent::CompareWithSnapshot(DeviceInfoSnapshot& s, DeviceInfoEvent& e, uint32_t storedHash)
{
    const DeviceInfoValues& v = e.m_Values;
    // Compared before the snapshot is overwritten below, otherwise it would always match. The VR
    // fields are not compared, so a change in them alone counts as the same device.
    const bool same = s.osVersion == v.osVersion && s.appVersion == v.appVersion && s.engineVersion == v.engineVersion && s.rooted == v.rooted &&
                      s.debugBuild == v.debugBuild;
    s.osVersion = v.osVersion;
    s.appVersion = v.appVersion;
    s.engineVersion = v.engineVersion;
    s.rooted = v.rooted;
    s.debugBuild = v.debugBuild;
    // If appVersion goes from "1.0" to "1.1" and the new hash differs from the stored one, the
    // event is completed and the new hash returned. With an empty snapshot but a matching stored
    // hash it stays short. A result different from storedHash therefore tells the caller that the
    // event was completed.
    if (same || e.m_Hash == storedHash)
        return storedHash;
    e.Complete();
    return e.m_Hash;
}
}
