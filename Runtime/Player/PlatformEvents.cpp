/*
 * Platform callbacks set flags in s_Raised, and DeliverDeferredPlatformEvents turns them into
 * script calls: display and ad events go through the installed s_Invoker, pause through the engine
 * services' message. A flag holds no count, so repeats before a delivery merge into one call. The
 * remaining functions answer system queries; the system and processor names live in function
 * statics, so callers get pointers they do not own. Nothing here locks, so calls must stay on one
 * thread.
 */
#include "Runtime/Player/PlatformEvents.h"

#include "Platform/Helpers/DeviceInfo.h"
#include "Platform/Shell/Application.h"
#include "Runtime/Player/PlayerEngineServices.h"

#include <string>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{
    enum
    {
        // The values index s_Raised; kDeferredEventCount must stay last because it sizes the flag
        // arrays.
        kDisplayListChanged,
        kBannerWasClicked,
        kBannerWasLoaded,
        kBannerFailedToLoad,
        kInterstitialWasLoaded,
        kInterstitialWasViewed,
        kApplicationPauseTrue,
        kApplicationPauseFalse,
        kDeferredEventCount
    };
    bool s_Raised[kDeferredEventCount] = {};
    InvokeStaticScriptMethodFn s_Invoker = nullptr;

    void InvokeStatic(const char* ns, const char* cls, const char* method)
    {
        // Without an invoker the event is lost, not kept: its flag was cleared before delivery
        // began.
        if (s_Invoker)
            s_Invoker(ns, cls, method);
    }

    void PauseMessage(bool paused)
    {
        PlayerEngineServices& e = GetPlayerEngineServices();
        // The receiver gets the address of this parameter, valid only during the call.
        if (e.sendMessageToEveryone)
            e.sendMessageToEveryone("OnApplicationPause", &paused);
    }
}

void NotifyDisplayListChanged() { s_Raised[kDisplayListChanged] = true; }
void NotifyBannerWasClicked() { s_Raised[kBannerWasClicked] = true; }
void NotifyBannerWasLoaded() { s_Raised[kBannerWasLoaded] = true; }
void NotifyBannerFailedToLoad() { s_Raised[kBannerFailedToLoad] = true; }
void NotifyInterstitialWasLoaded() { s_Raised[kInterstitialWasLoaded] = true; }
void NotifyInterstitialWasViewed() { s_Raised[kInterstitialWasViewed] = true; }
void NotifyApplicationPause(bool paused) { s_Raised[paused ? kApplicationPauseTrue : kApplicationPauseFalse] = true; }
void ResetDeferredPlatformEvents()
{
    for (bool& b : s_Raised)
        b = false;
}
void SetStaticScriptMethodInvoker(InvokeStaticScriptMethodFn invoker) { s_Invoker = invoker; }

void DeliverDeferredPlatformEvents()
{
    // Take the raised set first: what a delivery raises waits for the next frame.
    bool raised[kDeferredEventCount];
    for (int i = 0; i < kDeferredEventCount; ++i)
    {
        raised[i] = s_Raised[i];
        s_Raised[i] = false;
    }
    if (raised[kDisplayListChanged]) InvokeStatic("OrvanEngine", "Display", "FireDisplaysUpdated");
    if (raised[kBannerWasClicked]) InvokeStatic("OrvanEngine.iOS", "ADBannerView", "FireBannerWasClicked");
    if (raised[kBannerWasLoaded]) InvokeStatic("OrvanEngine.iOS", "ADBannerView", "FireBannerWasLoaded");
    if (raised[kBannerFailedToLoad]) InvokeStatic("OrvanEngine.iOS", "ADBannerView", "FireBannerFailedToLoad");
    if (raised[kInterstitialWasLoaded]) InvokeStatic("OrvanEngine.iOS", "ADInterstitialAd", "FireInterstitialWasLoaded");
    if (raised[kInterstitialWasViewed]) InvokeStatic("OrvanEngine.iOS", "ADInterstitialAd", "FireInterstitialWasViewed");
    // With both pause flags raised, true goes out before false, whichever was raised first.
    if (raised[kApplicationPauseTrue]) PauseMessage(true);
    if (raised[kApplicationPauseFalse]) PauseMessage(false);
}

void OpenURL(const char* url)
{
    if (url)
        pal::Application::Shared().OpenURL(url);
}

const char* GetOperatingSystemName()
{
    static std::string s_Name;
    // Rebuilt on each call, so a pointer from an earlier call may no longer be valid.
    s_Name = std::string(DeviceSystemName()) + " " + DeviceSystemVersion();
    return s_Name.c_str();
}

const char* GetProcessorTypeName()
{
    static std::string s_Name;
    if (s_Name.empty())
    {
        struct utsname u = {};
        // The fallback is non-empty too, so a failed uname is cached and not retried.
        s_Name = uname(&u) == 0 && u.machine[0] ? u.machine : "UNKNOWN";
    }
    return s_Name.c_str();
}

int GetProcessorFrequency() { return 0; }

int PhysicalMemoryMBFrom(unsigned long long hardwareBytes, unsigned long long virtualMemoryBytes)
{
    // Rounds down: 4,096,000,000 bytes give 3906.
    if (hardwareBytes)
        return static_cast<int>(hardwareBytes / 1048576ull);
    return static_cast<int>(virtualMemoryBytes >> 20);
}

int GetPhysicalMemoryMB()
{
    static int s_MB = 0;
    // Zero means not yet known, so a failed query is tried again on the next call.
    if (s_MB)
        return s_MB;
    unsigned long long hardware = 0, vm = 0;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 on failure; both factors are widened before multiplying so the product
    // cannot overflow a 32-bit long.
    if (pages > 0 && pageSize > 0)
        hardware = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
    struct sysinfo info = {};
    // totalram counts units of mem_unit bytes, hence the multiplication.
    if (!hardware && sysinfo(&info) == 0)
        vm = static_cast<unsigned long long>(info.totalram) * info.mem_unit;
    s_MB = PhysicalMemoryMBFrom(hardware, vm);
    return s_MB;
}

bool GetAdvertisingIdentifier(const char** identifier, bool* trackingEnabled)
{
    const char* id = DeviceAdvertisingIdentifier();
    *identifier = id ? id : "";
    *trackingEnabled = DeviceAdvertisingTrackingEnabled();
    return true;
}
