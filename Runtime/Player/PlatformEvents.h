#pragma once
// Platform events that scripts must see inside a frame: the platform callback
// only raises a flag; the player loop delivers the raised ones once a frame,
// in a fixed order. Main thread only.

void NotifyDisplayListChanged();
void NotifyBannerWasClicked();
void NotifyBannerWasLoaded();
void NotifyBannerFailedToLoad();
void NotifyInterstitialWasLoaded();
void NotifyInterstitialWasViewed();
// true: "OnApplicationPause" true in the next frame; false: the same with false.
void NotifyApplicationPause(bool paused);

// Delivers and clears every raised flag; events raised meanwhile wait a frame.
void DeliverDeferredPlatformEvents();
// Drops every raised flag (tests).
void ResetDeferredPlatformEvents();

// Static script methods without arguments, found by class and name; an absent
// scripting runtime or method does nothing.
using InvokeStaticScriptMethodFn = void (*)(const char* nameSpace, const char* className, const char* method);
void SetStaticScriptMethodInvoker(InvokeStaticScriptMethodFn invoker);

// Asks the application to open the URL the text makes; nothing happens for a
// text that is not a URL.
void OpenURL(const char* url);

// System queries for system information and analytics.
const char* GetOperatingSystemName();        // "<system name> <system version>"
const char* GetProcessorTypeName();          // the machine architecture, "UNKNOWN" without one
int GetProcessorFrequency();                 // 0: not reported
int GetPhysicalMemoryMB();                   // cached once non-zero
// The physical-memory rule over the two answers the system gives (bytes, or 0
// when a query failed): the first, else the second, as megabytes.
int PhysicalMemoryMBFrom(unsigned long long hardwareBytes, unsigned long long virtualMemoryBytes);
bool GetAdvertisingIdentifier(const char** identifier, bool* trackingEnabled);
