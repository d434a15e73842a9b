#pragma once
// The session's own events: application start, install, running time, stop and the device
// information, which is sent again only when its hash changes.
#include <cstdint>
#include <string>

#include "Runtime/Analytics/CloudServiceEvent.h"

namespace OrvanEngine::Connect
{
class AppStartEvent : public CloudWebService::CloudServiceEvent
{
public:
    AppStartEvent() : CloudServiceEvent("appStart", 1) {}
};

class AppInstallEvent : public CloudWebService::CloudServiceEvent
{
public:
    AppInstallEvent() : CloudServiceEvent("appInstall", 1) {}
};

class AppStopEvent : public CloudWebService::CloudServiceEvent
{
public:
    AppStopEvent() : CloudServiceEvent("appStop", 1) {}
};

class AppRunningEvent : public CloudWebService::CloudServiceEvent
{
public:
    AppRunningEvent(int32_t duration, int32_t focusDuration, int32_t playDuration, int32_t userDuration);
};

// What the device information event writes, gathered in one place.
struct DeviceInfoValues
{
    std::string osVersion, appVersion, engineVersion;
    bool rooted = false;
    bool debugBuild = false;
    std::string vrDeviceName, vrDeviceModel;
    std::string make, model, cpu;
    int32_t cpuCount = 0, cpuFrequency = 0, ram = 0, vram = 0;
    std::string screen;
    int32_t dpi = 0;
    uint32_t platformId = 0;
    std::string language;
    uint32_t sensors = 0, buildFlags = 0;
    std::string deviceId, appName, installMode, installStore, buildVersion, licenseType;
    std::string gfxName, gfxVendor, gfxVersion, gfxDriver;
    uint32_t gfxShader = 0, gfxApi = 0, gfxTextureFlags = 0, gfxRenderTextureFlags = 0, gfxCapsFlags = 0;
};
// The running device's values (the device and platform information).
DeviceInfoValues CollectDeviceInfoValues();

struct DeviceInfoSnapshot
{
    std::string osVersion, appVersion, engineVersion;
    bool rooted = false;
    bool debugBuild = false;
};

class DeviceInfoEvent : public CloudWebService::CloudServiceEvent
{
public:
    // The full form's first stage: the hashed values and the hash.
    explicit DeviceInfoEvent(const DeviceInfoValues& values);
    // The advertising-identifier form.
    DeviceInfoEvent(const std::string& adsId, bool trackingEnabled);
    void Complete();
    uint32_t GetHash() const { return m_Hash; }

    // The stored hash when nothing changed (nothing to send), else the completed event's hash.
    static uint32_t CompareWithSnapshot(DeviceInfoSnapshot& snapshot, DeviceInfoEvent& event, uint32_t storedHash);
    static uint32_t ComputeHash(const DeviceInfoValues& values);

private:
    DeviceInfoValues m_Values;
    uint32_t m_Hash = 0;
};
}
