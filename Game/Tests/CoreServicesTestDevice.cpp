#include "Game/Tests/CoreServicesTestDevice.h"

#include <memory>

#include "ScriptApi/NativeClock.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/TestInternalCalls.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::String;

// The record is made on first use and lives until the process ends. Reset assigns into it instead
// of replacing it, so a reference from Get stays valid while its contents change.
CoreTestDevice& Device()
{
    static CoreTestDevice device;
    return device;
}
// Null becomes an empty string, so a null key and an empty key share one entry in the preference
// maps.
std::string Text(const String* s) { return s ? s->ToUTF8() : std::string(); }

int32_t Platform() { return Device().platform; }
bool IsEditor() { return Device().editor; }
int32_t Generation() { return Device().generation; }
int32_t Reachability() { return Device().reachability; }
// The counter shows repeated calls that set the same rate, which the stored rate alone would hide.
void SetTargetFrameRate(int32_t rate)
{
    Device().targetFrameRate = rate;
    ++Device().frameRateCalls;
}
void SetAntiAliasing(int32_t samples) { Device().antiAliasing = samples; }
void SetSleepTimeout(int32_t timeout) { Device().sleepTimeout = timeout; }
// Reports success each time, so callers never see a failed preference write here.
bool SetInt(const String* key, int32_t value)
{
    Device().intPrefs[Text(key)] = value;
    return true;
}
bool SetText(const String* key, const String* value)
{
    Device().textPrefs[Text(key)] = Text(value);
    return true;
}
// The fallback is used only for an absent key; a stored 0 is returned as 0.
int32_t GetInt(const String* key, int32_t fallback)
{
    const auto found = Device().intPrefs.find(Text(key));
    return found == Device().intPrefs.end() ? fallback : found->second;
}
// Hands out a new string on each call. A null fallback comes back as an empty string, not as null.
Ref<String> GetText(const String* key, const String* fallback)
{
    const auto found = Device().textPrefs.find(Text(key));
    return String::New(found == Device().textPrefs.end() ? Text(fallback) : found->second);
}
// Saving has nothing to do, because the setters have already put the values in the record's maps.
void NoOp() {}
// An unknown name gives -1, while "Floors" gives 8 from the default table.
int32_t NameToLayer(const String* name)
{
    const auto found = Device().layers.find(Text(name));
    return found == Device().layers.end() ? -1 : found->second;
}
Ref<String> OperatingSystem() { return String::New(Device().operatingSystem); }
Ref<String> DeviceModel() { return String::New(Device().deviceModel); }
Ref<String> VendorId() { return String::New(Device().vendorId); }
Ref<String> AdvertisingId() { return String::New(Device().advertisingId); }
bool Tracking() { return Device().tracking; }
// Serves three profiler calls at once, all reporting 0.
uint32_t HeapSize() { return 0; }
Ref<String> StreamingAssets() { return String::New("/data/streaming"); }
} // namespace

// Returns the record without binding or resetting anything, so it is meant for use after Reset.
CoreTestDevice& CoreTestDevice::Get() { return Device(); }

CoreTestDevice& CoreTestDevice::Reset()
{
    // Every time: a case of another suite may have bound its own function to one of these names since.
    {
        using OrvanEngine::scripttest::StandInForInternalCall;
        // The pairing rests on the text of the name, so the compiler cannot notice a getter bound
        // under the wrong one.
        StandInForInternalCall("OrvanEngine.Application::get_platform", &Platform);
        StandInForInternalCall("OrvanEngine.Application::get_isEditor", &IsEditor);
        StandInForInternalCall("OrvanEngine.Application::get_internetReachability", &Reachability);
        StandInForInternalCall("OrvanEngine.Application::get_streamingAssetsPath", &StreamingAssets);
        StandInForInternalCall("OrvanEngine.Application::set_targetFrameRate", &SetTargetFrameRate);
        StandInForInternalCall("OrvanEngine.QualitySettings::set_antiAliasing", &SetAntiAliasing);
        StandInForInternalCall("OrvanEngine.Screen::set_sleepTimeout", &SetSleepTimeout);
        StandInForInternalCall("OrvanEngine.iOS.Device::get_generation", &Generation);
        StandInForInternalCall("OrvanEngine.iOS.Device::get_vendorIdentifier", &VendorId);
        StandInForInternalCall("OrvanEngine.iOS.Device::GetAdvertisingIdentifier", &AdvertisingId);
        StandInForInternalCall("OrvanEngine.iOS.Device::get_advertisingTrackingEnabled", &Tracking);
        StandInForInternalCall("OrvanEngine.PlayerPrefs::TrySetInt", &SetInt);
        StandInForInternalCall("OrvanEngine.PlayerPrefs::TrySetSetString", &SetText);
        StandInForInternalCall("OrvanEngine.PlayerPrefs::GetInt", &GetInt);
        StandInForInternalCall("OrvanEngine.PlayerPrefs::GetString", &GetText);
        StandInForInternalCall("OrvanEngine.PlayerPrefs::Save", &NoOp);
        StandInForInternalCall("OrvanEngine.LayerMask::NameToLayer", &NameToLayer);
        StandInForInternalCall("OrvanEngine.SystemInfo::get_operatingSystem", &OperatingSystem);
        StandInForInternalCall("OrvanEngine.SystemInfo::get_deviceModel", &DeviceModel);
        StandInForInternalCall("OrvanEngine.Profiler::get_usedHeapSize", &HeapSize);
        StandInForInternalCall("OrvanEngine.Profiler::GetMonoHeapSize", &HeapSize);
        StandInForInternalCall("OrvanEngine.Profiler::GetMonoUsedSize", &HeapSize);
    }
    // Drops the preferences, rates and times an earlier test left. It has to come before the loop
    // below, which reads the default layers from the record.
    Device() = CoreTestDevice();
    // A call resolves once a process: when an earlier case resolved the layer lookup to the engine's own, the
    // stand-in above is never asked, so the engine's table is given the device's user layers as well.
    for (const auto& [name, index] : Device().layers)
        OrvanEngine::scripttest::NameEngineLayer(index, name);
    OrvanEngine::NativeClock& clock = OrvanEngine::NativeClock::Shared();
    // A fresh store keeps clock values saved by one test from reaching the next.
    clock.SetStore(std::make_shared<nativeclock::MemoryValueStore>());
    // The sources read the record at each call, so a test moves time by changing now or uptime,
    // with nothing to register again.
    clock.SetSources({[] { return Device().now; }, [] { return Device().uptime; }});
    return Device();
}
} // namespace Game::test
