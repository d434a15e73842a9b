/*
 * Describes the device from the host system, lets an optional JSON file override that, and keeps
 * one current profile for the process. LoadDeviceProfile only fills the caller's object;
 * CurrentDevice shows it after it has been passed to SetCurrentDevice. If nothing was set, the
 * first use builds the default profile. The vendor identifier comes from the current profile, else
 * from a file in the preferences folder, else it is generated and written there.
 */
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/Folders.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/PropertyList.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <sys/utsname.h>
#include <unistd.h>

namespace pal
{
    namespace
    {
        // Taken by the callers of LockedDevice, which must not lock it again: std::mutex is not
        // recursive.
        std::mutex s_Mutex;
        bool s_HaveDevice = false;
        DeviceProfile s_Device;

        // The first variable with a usable value wins, cut to its first list entry and written
        // with hyphens: "de_DE:en" gives "de-DE" and "en_US.UTF-8" gives "en-US". Empty when none
        // names a language.
        std::string LanguageFromEnvironment()
        {
            const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
            for (const char* n : names)
            {
                const char* v = std::getenv(n);
                if (!v || !*v)
                    continue;
                std::string s(v);
                size_t colon = s.find(':');
                if (colon != std::string::npos) s = s.substr(0, colon);
                size_t dot = s.find_first_of(".@");
                if (dot != std::string::npos) s = s.substr(0, dot);
                // Tested after the suffix is cut, so that "C.UTF-8" is passed over like "C" and
                // the next variable gets its turn.
                if (s == "C" || s == "POSIX" || s.empty())
                    continue;
                for (auto& c : s)
                    if (c == '_') c = '-';
                return s;
            }
            return std::string();
        }
    }

    DeviceProfile DefaultDeviceProfile()
    {
        DeviceProfile d;
        struct utsname u;
        if (uname(&u) == 0)
        {
            d.model = u.machine;
            d.systemName = u.sysname;
            d.name = u.nodename;
        }
        std::string lang = LanguageFromEnvironment();
        if (!lang.empty())
            d.languages.push_back(lang);
        d.processorCount = GetProcessorCount();
        return d;
    }

    bool LoadDeviceProfile(const std::string& bundleDir, DeviceProfile& out, std::string* error)
    {
        // Defaults go in first, so a key absent from the file keeps its default value.
        out = DefaultDeviceProfile();
        std::string text;
        std::string file = JoinPath(bundleDir, "Device.json");
        // The file is optional: when it cannot be read, the defaults count as success. Only text
        // that does not parse or is not a dictionary returns false, and out then holds the
        // defaults.
        if (!ReadWholeFile(file, text))
            return true;
        PropertyValue v;
        std::string why;
        if (!ParseJSON(text, v, &why) || v.GetKind() != PropertyValue::kDictionary)
        {
            if (error) *error = file + ": " + (why.empty() ? std::string("not a dictionary") : why);
            return false;
        }
        auto str = [&](const char* k, std::string& dst) { if (auto* p = v.Find(k); p && p->GetKind() == PropertyValue::kString) dst = p->AsString(); };
        // Takes the dictionary as a parameter because it serves both the top level and the nested
        // "screen"; a missing or non-numeric value leaves dst as it was.
        auto num = [&](const PropertyValue& dict, const char* k, double& dst) { if (auto* p = dict.Find(k); p && (p->GetKind() == PropertyValue::kInteger || p->GetKind() == PropertyValue::kReal)) dst = p->AsReal(); };
        str("model", out.model);
        str("systemName", out.systemName);
        str("systemVersion", out.systemVersion);
        str("name", out.name);
        str("vendorIdentifier", out.vendorIdentifier);
        // Presence is recorded apart from the text, so even an empty string in the file counts as
        // having an identifier.
        if (auto* p = v.Find("advertisingIdentifier"); p && p->GetKind() == PropertyValue::kString)
        {
            out.hasAdvertisingIdentifier = true;
            out.advertisingIdentifier = p->AsString();
        }
        if (auto* p = v.Find("advertisingTrackingEnabled")) out.advertisingTrackingEnabled = p->AsBool();
        double tmp;
        // num writes doubles, so each int field passes through tmp, loaded with its present value
        // first so that a missing key changes nothing. The cast drops the fraction: 2.7 becomes 2.
        tmp = out.idiom; num(v, "idiom", tmp); out.idiom = static_cast<int>(tmp);
        tmp = out.processorCount; num(v, "processorCount", tmp); out.processorCount = static_cast<int>(tmp);
        tmp = out.reachability; num(v, "reachability", tmp); out.reachability = static_cast<int>(tmp);
        if (auto* p = v.Find("forceTouch")) out.forceTouch = p->AsBool();
        if (auto* p = v.Find("languages"); p && p->GetKind() == PropertyValue::kArray)
        {
            // A list in the file replaces the host's language rather than adding to it, so an
            // empty array leaves no languages.
            out.languages.clear();
            for (auto& i : p->Items())
                if (i.GetKind() == PropertyValue::kString)
                    out.languages.push_back(i.AsString());
        }
        if (auto* s = v.Find("screen"); s && s->GetKind() == PropertyValue::kDictionary)
        {
            out.screenFromFile = true;
            num(*s, "width", out.screenWidth);
            num(*s, "height", out.screenHeight);
            num(*s, "scale", out.screenScale);
            // Must stand between the two reads: the native scale follows the scale unless the file
            // gives its own, so "scale" 3 alone yields 3 for both.
            out.screenNativeScale = out.screenScale;
            num(*s, "nativeScale", out.screenNativeScale);
        }
        if (out.screenWidth < 0) out.screenWidth = 0;
        if (out.screenHeight < 0) out.screenHeight = 0;
        // Written as a negated comparison so that NaN falls back too, along with zero and negative
        // values. The scale is settled first because the native scale falls back on it and
        // SetScreenPixels divides by it.
        if (!(out.screenScale > 0)) out.screenScale = 1;
        if (!(out.screenNativeScale > 0)) out.screenNativeScale = out.screenScale;
        return true;
    }

    void SetScreenPixels(DeviceProfile& d, long long width, long long height)
    {
        // Each side is judged on its own, and one out of range keeps its old value. Sizes are
        // stored in units of the scale: at scale 2, 100 pixels become 50.
        if (width >= 1 && width <= kMaxScreenPixels)
            d.screenWidth = static_cast<double>(width) / d.screenScale;
        if (height >= 1 && height <= kMaxScreenPixels)
            d.screenHeight = static_cast<double>(height) / d.screenScale;
    }

    // With s_Mutex held: the profile, the default one until one was set.
    static const DeviceProfile& LockedDevice()
    {
        if (!s_HaveDevice)
        {
            s_Device = DefaultDeviceProfile();
            s_HaveDevice = true;
        }
        return s_Device;
    }

    const DeviceProfile& CurrentDevice()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return LockedDevice();
    }

    void SetCurrentDevice(const DeviceProfile& profile)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Device = profile;
        s_HaveDevice = true;
    }

    bool SystemVersionAtLeast(int major, int minor)
    {
        // A copy taken under the lock: completions on other threads ask this while
        // the profile may be replaced.
        std::string v;
        {
            std::lock_guard<std::mutex> lock(s_Mutex);
            v = LockedDevice().systemVersion;
        }
        char* end = nullptr;
        // Compares numbers, not text, so "10.0" is at least 9.3. Parts after the second are
        // ignored ("9.3.5" counts as 9.3), and a missing or unreadable part counts as 0.
        long ma = std::strtol(v.c_str(), &end, 10);
        long mi = 0;
        if (end && *end == '.')
            mi = std::strtol(end + 1, nullptr, 10);
        return ma > major || (ma == major && mi >= minor);
    }

    std::string PersistentVendorIdentifier()
    {
        // An identifier in the profile is returned as it stands, without a length check and
        // without touching the file.
        if (!CurrentDevice().vendorIdentifier.empty())
            return CurrentDevice().vendorIdentifier;
        std::string folder = PreferencesFolder();
        std::string file = JoinPath(folder, "VendorIdentifier");
        std::string id;
        // 36 is the length of the 8-4-4-4-12 form with its four hyphens. The cut drops whatever
        // follows, such as a line break; a shorter file is treated as absent and a new identifier
        // is made.
        if (ReadWholeFile(file, id) && id.size() >= 36)
            return id.substr(0, 36);
        std::random_device rd;
        // random_device gives 32 bits a call, so two calls fill the 64-bit seed.
        std::mt19937_64 rng((static_cast<uint64_t>(rd()) << 32) ^ rd());
        uint64_t hi = rng(), lo = rng();
        hi = (hi & ~0xF000ull) | 0x4000ull;                  // version 4
        // Sets the top two bits to 10, the UUID variant, so the fourth group begins with 8, 9, A
        // or B.
        lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
        char buf[40];
        std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%04X-%012llX",
                      static_cast<unsigned>(hi >> 32), static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                      static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
        id = buf;
        // The folder must exist before the file can be written; once the file is there, later
        // calls return this identifier instead of drawing another.
        CreateFolders(folder);
        WriteFileAtomically(file, id);
        return id;
    }
}
