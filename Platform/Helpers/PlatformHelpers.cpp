/*
 * Answers the engine's small platform questions from the DeviceInfo functions, the pal classes,
 * the font folders and the kernel's route table. The language code, the iPhone check and the
 * launch storyboard are worked out on first request and kept in file statics until
 * ResetPlatformHelperCaches puts them back to unasked. Fonts, the provisioning profile and
 * reachability are looked up afresh on each call. Elapsed time counts from a start tick that the
 * reset leaves alone.
 */
#include "Platform/Helpers/PlatformHelpers.h"
#include "Platform/Helpers/DeviceInfo.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Shell/Application.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>

namespace
{
    struct LanguageEntry { const char* name; int code; };
    // Row order matters: the two-letter fallback in LanguageNameToCode takes the first row that
    // fits, so zh must stand before zh-Hans and zh-Hant. Several names may share a code, as he and
    // iw both give 17.
    const LanguageEntry kLanguages[] = {
        {"af", 0}, {"ar", 1}, {"eu", 2}, {"be", 3}, {"bg", 4}, {"ca", 5}, {"zh", 6}, {"zh-Hans", 40},
        {"zh-Hant", 41}, {"zh-HK", 41}, {"hr", 31}, {"cs", 7}, {"da", 8}, {"nl", 9}, {"en", 10}, {"et", 11},
        {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18},
        {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25},
        {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31}, {"sk", 32},
        {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
    };
    static_assert(sizeof(kLanguages) / sizeof(kLanguages[0]) == 47, "language table");

    // Below zero means not asked yet. kSystemLanguageUnknown is 42, so a failed lookup counts as
    // an answer and is cached too.
    int s_LanguageCode = -1;
    // Kept apart from s_HaveStoryboard so that a bundle without the entry is asked once, not on
    // every call.
    bool s_StoryboardLooked = false;
    std::string s_Storyboard;
    bool s_HaveStoryboard = false;
    bool s_ClockStarted = false;
    uint64_t s_ClockStart = 0;
    int s_IsIPhone = -1;

    std::string Lower(std::string s)
    {
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    void ScanFonts(const std::string& dir, int depth, std::vector<std::string>& out)
    {
        // The depth limit also ends a walk through looping links, which stat follows. The file
        // count is tested on entering a folder, so the folder being read can still take the list
        // past 20000.
        if (depth > 6 || out.size() > 20000)
            return;
        DIR* d = opendir(dir.c_str());
        if (!d)
            return;
        while (dirent* e = readdir(d))
        {
            // Passes over "." and "..", which would lead the walk back into itself, and hidden
            // entries with them.
            if (e->d_name[0] == '.')
                continue;
            std::string p = dir + "/" + e->d_name;
            struct stat st;
            if (stat(p.c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                ScanFonts(p, depth + 1, out);
            else
            {
                std::string l = Lower(e->d_name);
                // The length test must come first: for a three-letter name, size() - 4 wraps to
                // npos, which is also what rfind gives for no match, and the name would pass as a
                // font.
                if (l.size() > 4 && (l.rfind(".ttf") == l.size() - 4 || l.rfind(".otf") == l.size() - 4 || l.rfind(".ttc") == l.size() - 4))
                    out.push_back(p);
            }
        }
        closedir(d);
    }
}

FontInfo FindSystemFont(const char* familyName, bool bold, bool italic)
{
    FontInfo info;
    if (!familyName || !*familyName)
        return info;
    // Installed font files are matched by name: "<Family>[-]<Style>.ttf".
    std::string want;
    // Spaces are dropped and letters lowered, so "Noto Sans" looks for files starting with
    // "notosans".
    for (const char* p = familyName; *p; ++p)
        if (*p != ' ')
            want += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    std::vector<std::string> files;
    ScanFonts("/usr/share/fonts", 0, files);
    if (const char* home = std::getenv("HOME"))
        ScanFonts(std::string(home) + "/.fonts", 0, files);
    // readdir gives no fixed order. Sorting, with the strict comparison of scores below, makes the
    // first path in order win a tie on every run.
    std::sort(files.begin(), files.end());
    int bestScore = -1;
    for (auto& f : files)
    {
        std::string base = f.substr(f.find_last_of('/') + 1);
        base = base.substr(0, base.find_last_of('.'));
        std::string l = Lower(base);
        if (l.compare(0, want.size(), want) != 0)
            continue;
        // Lowering works byte by byte, so an offset found in l fits base as well, and the style
        // keeps its original capitals.
        std::string style = base.substr(want.size());
        while (!style.empty() && (style[0] == '-' || style[0] == '_' || style[0] == ' '))
            style.erase(0, 1);
        std::string ls = Lower(style);
        bool b = ls.find("bold") != std::string::npos;
        bool i = ls.find("italic") != std::string::npos || ls.find("oblique") != std::string::npos;
        // Each matching trait gives 2 and a plain style 1. Asking for bold upright, "X-Bold"
        // scores 2+2+0 = 4 and "X-Regular" 0+2+1 = 3. A family without the wanted style thus still
        // yields its nearest file.
        int score = (b == bold) * 2 + (i == italic) * 2 + (style.empty() || ls == "regular");
        if (score > bestScore && f.size() <= 255)
        {
            bestScore = score;
            info.path = f;
            info.familyName = familyName;
            info.styleName = style.empty() ? std::string("Regular") : style;
            info.fontName = base;
            info.bold = b;
            info.italic = i;
        }
    }
    return info;
}

const char* const* GetFallbackFontNames() { return FallbackFontNames(); }

int LanguageNameToCode(const char* name)
{
    if (!name)
        return kSystemLanguageUnknown;
    for (auto& e : kLanguages)
        if (std::strcmp(e.name, name) == 0)
            return e.code;
    // No exact name fitted, so the region or script is ignored: "en-US" matches en and gives 10.
    if (std::strlen(name) >= 2)
        for (auto& e : kLanguages)
            if (std::strncmp(e.name, name, 2) == 0)
                return e.code;
    return kSystemLanguageUnknown;
}

int GetSystemLanguageCode()
{
    if (s_LanguageCode >= 0)
        return s_LanguageCode;
    const char* lang = DeviceSystemLanguage();
    s_LanguageCode = lang ? LanguageNameToCode(lang) : kSystemLanguageUnknown;
    return s_LanguageCode;
}

bool IsIPhoneModel()
{
    if (s_IsIPhone < 0)
        s_IsIPhone = std::strncmp(DeviceModel(), "iPhone", 6) == 0 ? 1 : 0;
    return s_IsIPhone == 1;
}

bool IsIdleTimerEnabled() { return !pal::Application::Shared().IdleTimerDisabled(); }
void SetIdleTimerEnabled(bool enabled) { pal::Application::Shared().SetIdleTimerDisabled(!enabled); }

const char* GetLaunchStoryboardName()
{
    if (!s_StoryboardLooked)
    {
        // The text is held in s_Storyboard, so the pointer returned below is good until
        // ResetPlatformHelperCaches clears it.
        s_StoryboardLooked = true;
        s_HaveStoryboard = pal::MainBundle().InfoString("UILaunchStoryboardName", s_Storyboard);
    }
    return s_HaveStoryboard ? s_Storyboard.c_str() : nullptr;
}

bool ReadEmbeddedProvisioningProfile(pal::PropertyValue& out)
{
    std::string path = pal::MainBundle().PathForResource("embedded", "mobileprovision");
    if (path.empty())
        return false;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || st.st_size > 16 * 1024 * 1024)
        return false;
    std::string bytes;   // ISO Latin 1: one character per byte
    if (!pal::ReadWholeFile(path, bytes))
        return false;
    // The property list sits inside a signed container with other bytes around it, so it is cut
    // out by its tags.
    size_t start = bytes.find("<plist");
    if (start == std::string::npos)
        return false;
    size_t end = bytes.find("</plist>", start);
    // The cut stops before the closing tag, which is then added back. With no closing tag, the
    // rest of the file is taken and closed the same way.
    std::string text = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start) + "</plist>";
    return pal::ParseXMLPropertyList(text, out);
}

int ReachabilityFromFlags(unsigned flags, bool haveFlags)
{
    if (!haveFlags || !(flags & 2))
        return kNotReachable;
    // A connection still to be made counts as unreachable except on a carrier network: 2 gives
    // local area, 6 gives not reachable, 0x40006 gives carrier.
    if ((flags & 4) && !(flags & 0x40000))
        return kNotReachable;
    if (flags & 0x40000)
        return kReachableViaCarrierDataNetwork;
    return kReachableViaLocalAreaNetwork;
}

int GetInternetReachability()
{
    const pal::DeviceProfile& d = pal::CurrentDevice();
    // A device profile with a reachability of zero or more decides the answer, and the route table
    // is not read.
    if (d.reachability >= 0)
        return d.reachability;
    // Reachable when a non-loopback interface carries the default route.
    FILE* f = std::fopen("/proc/net/route", "r");
    if (!f)
        return ReachabilityFromFlags(0, false);
    char line[512];
    unsigned flags = 0;
    bool have = false;
    while (std::fgets(line, sizeof line, f))
    {
        char iface[64], dest[64];
        unsigned rflags = 0;
        char gw[64];
        if (std::sscanf(line, "%63s %63s %63s %x", iface, dest, gw, &rflags) != 4)
            continue;
        // The heading row parses too, as "Flags" begins with a hex digit, but its destination is
        // not eight zeros and so it adds no flag.
        have = true;
        if (std::strcmp(dest, "00000000") == 0 && std::strcmp(iface, "lo") != 0 && (rflags & 1))
            flags |= 2;
    }
    std::fclose(f);
    return ReachabilityFromFlags(flags, have);
}

double GetTimeSinceStartup()
{
    // A virtual clock's reading is returned as it is, without touching the start tick.
    if (pal::IsVirtualClock())
        return pal::ClockNow();
    // The first call on the real clock sets the zero point, so it returns a value close to 0 and
    // later calls count from there.
    if (!s_ClockStarted)
    {
        s_ClockStarted = true;
        s_ClockStart = pal::AbsoluteTicks();
    }
    return static_cast<double>(pal::AbsoluteTicks() - s_ClockStart) * pal::SecondsPerTick();
}

bool SetLocalFileFlags(const char* path, unsigned mask, unsigned flags)
{
    const unsigned bits = 1u | 8u;
    // Clearing needs bit 8 in the mask: mask 8 with flags 0 removes the attribute, while mask 1
    // with flags 0 leaves the file untouched and reports success. Mask 1 with flags 1 sets it.
    if ((mask & bits) && ((mask & 8u) || (flags & bits)))
        return SetFileNoBackupAttribute(path, (flags & bits) != 0);
    return true;
}

int GetDeviceGeneration() { return DeviceGeneration(); }

void ResetPlatformHelperCaches()
{
    s_LanguageCode = -1;
    s_StoryboardLooked = false;
    s_HaveStoryboard = false;
    s_Storyboard.clear();
    s_IsIPhone = -1;
}
