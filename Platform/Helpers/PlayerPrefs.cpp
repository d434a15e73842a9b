/*
 * Keeps preferences in the standard user defaults and works out the application's identity and
 * install mode. Setters and getters pass their key through PlayerPrefsStoredKey, so both sides
 * reach the same entry. PlatformInfo fills its fields on demand and returns them from then on; the
 * installer name rests on the install mode, which comes from the embedded provisioning profile.
 */
#include "Platform/Helpers/PlayerPrefs.h"
#include "Platform/Helpers/PlatformHelpers.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"

#include <cstring>

std::string PlayerPrefsStoredKey(const std::string& key)
{
    std::string k = key;
    // "a@b" and "a_b" therefore name one entry, and the later write wins.
    for (auto& c : k)
        if (c == '@')
            c = '_';
    return k;
}

bool PlayerPrefsSetInt(const std::string& key, int value)
{
    pal::UserDefaults::Standard().SetInteger(PlayerPrefsStoredKey(key), value);
    return true;
}

bool PlayerPrefsSetString(const std::string& key, const std::string& value)
{
    pal::UserDefaults::Standard().SetString(PlayerPrefsStoredKey(key), value);
    return true;
}

int PlayerPrefsGetInt(const std::string& key, int defaultValue)
{
    pal::DefaultsValue v = pal::UserDefaults::Standard().Get(PlayerPrefsStoredKey(key));
    // Just the integer type codes are accepted; other numbers and texts give the default. The test
    // for a zero typeCode is needed because strchr finds the string's own terminator when asked
    // for 0.
    if (v.kind == pal::DefaultsValue::kNumber && v.typeCode && std::strchr("cCiIsSlLqQ", v.typeCode))
        return static_cast<int>(v.integer);
    return defaultValue;
}

std::string PlayerPrefsGetString(const std::string& key, const std::string& defaultValue)
{
    pal::DefaultsValue v = pal::UserDefaults::Standard().Get(PlayerPrefsStoredKey(key));
    return v.kind == pal::DefaultsValue::kString ? v.text : defaultValue;
}

void PlayerPrefsDeleteAll()
{
    pal::UserDefaults& d = pal::UserDefaults::Standard();
    // Keys come back in stored form, so they are removed without another conversion.
    for (const std::string& k : d.Keys())
        d.Remove(k);
}

void PlayerPrefsSave() { pal::UserDefaults::Standard().Synchronize(); }

std::string PlatformInfo::GetBundleIdentifier()
{
    // Empty means not fetched yet, so a value already in the field is returned unchanged.
    if (bundleIdentifier.empty())
        bundleIdentifier = pal::MainBundle().Identifier();
    return bundleIdentifier;
}

std::string PlatformInfo::GetApplicationVersion()
{
    if (!applicationVersion.empty())
        return applicationVersion;
    std::string v;
    if (!pal::MainBundle().InfoString("CFBundleShortVersionString", v))
        pal::MainBundle().InfoString("CFBundleVersion", v);
    applicationVersion = v;
    return applicationVersion;
}

int PlatformInfo::GetInstallMode()
{
    // None is 0, the same as the field's starting value, so the flag is what keeps a missing
    // profile from being read again. A mode set beforehand is returned without any lookup.
    if (installMode != 0 || installModeDetermined)
        return installMode;
    installModeDetermined = true;
    installMode = kInstallModeNone;
    pal::PropertyValue profile;
    if (!ReadEmbeddedProvisioningProfile(profile))
        return installMode;
    // A readable profile means store unless its entries say otherwise below.
    installMode = kInstallModeStore;
    if (profile.GetKind() != pal::PropertyValue::kDictionary || profile.Entries().empty())
        return installMode;
    const pal::PropertyValue* all = profile.Find("ProvisionsAllDevices");
    const pal::PropertyValue* devices = profile.Find("ProvisionedDevices");
    // The all-devices entry outranks a device list. With a non-empty list alone, get-task-allow
    // true gives dev_release (2), and false or absent gives adhoc (3).
    if (all && all->AsBool())
        installMode = kInstallModeEnterprise;
    else if (devices && devices->GetKind() == pal::PropertyValue::kArray && !devices->Items().empty())
    {
        const pal::PropertyValue* ent = profile.Find("Entitlements");
        const pal::PropertyValue* allow = ent ? ent->Find("get-task-allow") : nullptr;
        installMode = allow && allow->AsBool() ? kInstallModeDevRelease : kInstallModeAdhoc;
    }
    return installMode;
}

std::string PlatformInfo::GetInstallerName()
{
    // Modes other than store leave the name empty, so they pass here again on the next call, at
    // the cost of a cached mode.
    if (installerName.empty() && GetInstallMode() == kInstallModeStore)
        installerName = "Apple Store";
    return installerName;
}

PlatformInfo& GetPlatformInfo()
{
    // One object shared by all callers, so its cached fields last for the run.
    static PlatformInfo s_Info;
    return s_Info;
}

const char* InstallModeName(int mode)
{
    switch (mode)
    {
        case 1: return "store";
        case 2: return "dev_release";
        case 3: return "adhoc";
        case 4: return "enterprise";
        case 5: return "editor";
        // None and unlisted numbers give an empty string rather than null.
        default: return "";
    }
}
