#pragma once
// Small questions the engine asks the platform layer, one call each.
#include <string>
#include <vector>

namespace pal { class PropertyValue; }

struct FontInfo
{
    std::string fontName, familyName, styleName, path;
    bool bold = false, italic = false;
};

FontInfo FindSystemFont(const char* familyName, bool bold, bool italic);
const char* const* GetFallbackFontNames();

enum { kSystemLanguageUnknown = 42 };
int GetSystemLanguageCode();
int LanguageNameToCode(const char* name);

bool IsIPhoneModel();
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);
const char* GetLaunchStoryboardName();     // null when the bundle declares none

// The property list inside <bundle>/embedded.mobileprovision; false when absent or unreadable.
bool ReadEmbeddedProvisioningProfile(pal::PropertyValue& out);

enum InternetReachability { kNotReachable = 0, kReachableViaCarrierDataNetwork = 1, kReachableViaLocalAreaNetwork = 2 };
int GetInternetReachability();
// The decision from reachability flags (2 reachable, 4 connection required, 0x40000 carrier).
int ReachabilityFromFlags(unsigned flags, bool haveFlags);

double GetTimeSinceStartup();
bool SetLocalFileFlags(const char* path, unsigned mask, unsigned flags);
int GetDeviceGeneration();

// Forget cached answers (tests).
void ResetPlatformHelperCaches();
