/*
 * Answers questions about the device and the app's folders from the current device profile,
 * keeping most answers in one static cache. Returned strings point into that cache, so they last
 * only until the entry is replaced or ResetDeviceInfoCaches is called. The model string leads to a
 * generation code, and that code decides the DPI and stylus answers, so a new model has to be
 * added to the generation table first.
 */
#include "Platform/Helpers/DeviceInfo.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/Folders.h"
#include "Platform/Foundation/ProcessInfo.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/xattr.h>

namespace
{
    // The flags are separate from the strings so that an empty string can be a cached answer. For
    // the numbers, the starting values (-1, 0 and -1.0) mean not looked up yet.
    struct Cache
    {
        std::string bundle, documents, library, caches, vendor, name, systemName, systemVersion, model, language, adId;
        bool haveBundle = false, haveDocuments = false, haveLibrary = false, haveCaches = false, haveVendor = false,
             haveName = false, haveSystemName = false, haveSystemVersion = false, haveModel = false, haveLanguage = false,
             haveAdId = false;
        int processors = -1;
        int generation = 0;
        float dpi = -1.0f;
    };
    Cache s_Cache;

    // The null at the end is how a reader of FallbackFontNames finds the end, since no count is
    // returned.
    const char* const kFallbackFonts[] = {
        "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo", ".Sukhumvit Set UI", "AppleGothic",
        "Noto Sans Yi", "Helvetica", "Helvetica Neue", "Arial Hebrew", "Kohinoor Devanagari", "Kohinoor Bangla",
        "Kohinoor Telugu", "Lao Sangam MN", ".LastResort", nullptr,
    };
    static_assert(sizeof(kFallbackFonts) / sizeof(kFallbackFonts[0]) == 16, "15 names and the end mark");

    // Stores the first value that was found and ignores later ones. When nothing is found it
    // returns null and caches nothing, so the next call tries again. The value argument is
    // evaluated on every call, cached or not.
    const char* Once(bool& have, std::string& slot, const std::string& value, bool found = true)
    {
        if (!have && found)
        {
            slot = value;
            have = true;
        }
        return have ? slot.c_str() : nullptr;
    }

    // The folder is created on the first request only; one deleted later is not made again until
    // the caches are reset.
    const char* Folder(bool& have, std::string& slot, const std::string& path)
    {
        if (!have)
        {
            pal::CreateFolders(path);
            slot = path;
            have = true;
        }
        return slot.c_str();
    }

    bool Prefix(const char* m, const char* p) { return std::strncmp(m, p, std::strlen(p)) == 0; }
    // Valid only after Prefix has matched, since it skips that many characters. atoi stops at the
    // first non-digit and gives 0 when there is none to read.
    int NumberAfter(const char* m, const char* p) { return std::atoi(m + std::strlen(p)); }
}

const char* DeviceAdvertisingIdentifier()
{
    const pal::DeviceProfile& d = pal::CurrentDevice();
    // Unlike the other strings, this one is refreshed when the profile's value changes, which can
    // invalidate a pointer returned earlier.
    if (d.hasAdvertisingIdentifier && (!s_Cache.haveAdId || s_Cache.adId != d.advertisingIdentifier))
    {
        s_Cache.adId = d.advertisingIdentifier;
        s_Cache.haveAdId = true;
    }
    return s_Cache.haveAdId ? s_Cache.adId.c_str() : nullptr;
}

bool DeviceAdvertisingTrackingEnabled()
{
    const pal::DeviceProfile& d = pal::CurrentDevice();
    return d.hasAdvertisingIdentifier && d.advertisingTrackingEnabled;
}

const char* DeviceVendorIdentifier()
{
    // Checked here as well as in Once, so that PersistentVendorIdentifier is not called again for
    // a cached value.
    if (!s_Cache.haveVendor)
        return Once(s_Cache.haveVendor, s_Cache.vendor, pal::PersistentVendorIdentifier());
    return s_Cache.vendor.c_str();
}

const char* DeviceUniqueIdentifier() { return DeviceVendorIdentifier(); }

const char* DeviceName()
{
    const auto& d = pal::CurrentDevice();
    return Once(s_Cache.haveName, s_Cache.name, d.name, !d.name.empty());
}

const char* DeviceSystemName()
{
    const auto& d = pal::CurrentDevice();
    return Once(s_Cache.haveSystemName, s_Cache.systemName, d.systemName, !d.systemName.empty());
}

const char* DeviceSystemVersion()
{
    const auto& d = pal::CurrentDevice();
    return Once(s_Cache.haveSystemVersion, s_Cache.systemVersion, d.systemVersion, !d.systemVersion.empty());
}

// No found condition is passed, so an empty model is cached and returned as an empty string, not
// as null.
const char* DeviceModel() { return Once(s_Cache.haveModel, s_Cache.model, pal::CurrentDevice().model); }

int DeviceProcessorCount()
{
    if (s_Cache.processors <= 0)
    {
        int n = pal::CurrentDevice().processorCount;
        // A profile count of zero or less means unspecified here, and the count from
        // GetProcessorCount is used instead.
        s_Cache.processors = n > 0 ? n : pal::GetProcessorCount();
    }
    return s_Cache.processors;
}

const char* DeviceSystemLanguage()
{
    const auto& d = pal::CurrentDevice();
    return Once(s_Cache.haveLanguage, s_Cache.language, d.languages.empty() ? std::string() : d.languages.front(), !d.languages.empty());
}

// Specific models are tested before the family prefixes near the end, which would otherwise catch
// them. For example, "iPhone5,3" has 3 > 2 and gives 17, while "iPhone5,2" gives 13. A null or
// unrecognised family gives 0.
int DeviceGenerationForModel(const char* m)
{
    if (!m) return 0;
    if (std::strcmp(m, "iPhone2,1") == 0) return 3;
    if (Prefix(m, "iPhone3,")) return 8;
    if (Prefix(m, "iPhone4,")) return 11;
    if (Prefix(m, "iPhone5,")) return NumberAfter(m, "iPhone5,") > 2 ? 17 : 13;
    if (Prefix(m, "iPhone6,")) return 18;
    if (Prefix(m, "iPhone7,2")) return 21;
    if (Prefix(m, "iPhone7,1")) return 22;
    if (Prefix(m, "iPhone8,1")) return 25;
    if (Prefix(m, "iPhone8,2")) return 26;
    if (Prefix(m, "iPhone8,4")) return 29;
    if (Prefix(m, "iPhone9,1") || Prefix(m, "iPhone9,3")) return 31;
    if (Prefix(m, "iPhone9,2") || Prefix(m, "iPhone9,4")) return 32;
    if (std::strcmp(m, "iPod4,1") == 0) return 9;
    if (Prefix(m, "iPod5,")) return 14;
    if (Prefix(m, "iPad2,")) return NumberAfter(m, "iPad2,") > 4 ? 15 : 10;
    if (Prefix(m, "iPad3,")) return NumberAfter(m, "iPad3,") > 3 ? 16 : 12;
    if (Prefix(m, "iPad4,"))
    {
        int n = NumberAfter(m, "iPad4,");
        return n >= 7 ? 23 : (n >= 4 ? 20 : 19);
    }
    if (Prefix(m, "iPad5,"))
    {
        int n = NumberAfter(m, "iPad5,");
        if (n == 1 || n == 2) return 28;
        if (n >= 3) return 24;
    }
    // Numbers not listed in this block fall through to the family codes: "iPad6,11" ends up as
    // 10002.
    if (Prefix(m, "iPad6,"))
    {
        int n = NumberAfter(m, "iPad6,");
        if (n == 7 || n == 8) return 27;
        if (n == 3 || n == 4) return 30;
    }
    if (Prefix(m, "iPhone")) return 10001;
    if (Prefix(m, "iPad")) return 10002;
    if (Prefix(m, "iPod")) return 10003;
    return 0;
}

int DeviceGeneration()
{
    // 0 stands for both not looked up and unknown, so an unknown model is worked out again on each
    // call.
    if (s_Cache.generation == 0)
        s_Cache.generation = DeviceGenerationForModel(DeviceModel());
    return s_Cache.generation;
}

bool DeviceSupportsStylus()
{
    int g = DeviceGeneration();
    return g == 27 || g == 30;
}

float DeviceDPIForGeneration(int g)
{
    switch (g)
    {
        case 3: case 15: return 163;
        case 10: return 132;
        case 8: case 9: case 11: case 13: case 14: case 17: case 18: case 20: case 21: case 23: case 25: case 28:
        case 29: case 31: case 10001: case 10003: return 326;
        case 12: case 16: case 19: case 24: case 27: case 30: case 10002: return 264;
        case 22: case 26: case 32: return 401;
        default: return 0;
    }
}

float DeviceDPI()
{
    // The start value is negative because 0 is a real answer, for a generation without a known
    // DPI, and is cached like the others.
    if (s_Cache.dpi < 0)
        s_Cache.dpi = DeviceDPIForGeneration(DeviceGeneration());
    return s_Cache.dpi;
}

const char* BundlePath()
{
    if (!s_Cache.haveBundle)
    {
        std::string p = pal::MainBundle().Path().empty() ? std::string(".") : pal::MainBundle().Path();
        char buf[PATH_MAX];
        // Resolves symbolic links and relative parts. If that fails, the unresolved path is kept.
        // An empty bundle path becomes the working directory at the time of the first call.
        if (realpath(p.c_str(), buf))
            p = buf;
        s_Cache.bundle = p;
        s_Cache.haveBundle = true;
    }
    return s_Cache.bundle.c_str();
}

const char* DocumentsPath() { return Folder(s_Cache.haveDocuments, s_Cache.documents, pal::DocumentsFolder()); }
const char* LibraryPath() { return Folder(s_Cache.haveLibrary, s_Cache.library, pal::LibraryFolder()); }
const char* CachesPath() { return Folder(s_Cache.haveCaches, s_Cache.caches, pal::CachesFolder()); }

// The mark is the presence of the extended attribute. Setting it twice succeeds, since flags of 0
// allow both creating and replacing. Clearing a file that has no mark returns false.
bool SetFileNoBackupAttribute(const char* path, bool flag)
{
    static const char kName[] = "user.com.apple.MobileBackup";
    if (flag)
    {
        const unsigned char one = 1;
        return setxattr(path, kName, &one, 1, 0) == 0;
    }
    return removexattr(path, kName) == 0;
}

const char* const* FallbackFontNames() { return kFallbackFonts; }

// Every string pointer handed out from the cache must be dropped before this call; the next
// queries read the profile again.
void ResetDeviceInfoCaches() { s_Cache = Cache(); }
