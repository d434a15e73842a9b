/*
 * Tests the helper functions for language, device model, preferences, install mode, file flags,
 * fonts and time. Pure mappings are checked with tables of inputs and expected codes. Helpers that
 * read files or cached process-wide state run in a fixture that points them at a temporary home
 * folder and resets their caches before and after. The clock tests switch on a virtual clock that
 * the whole process shares, so each has to switch it off again.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/Folders.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Helpers/DeviceInfo.h"
#include "Platform/Helpers/PlatformHelpers.h"
#include "Platform/Helpers/PlayerPrefs.h"
#include "Platform/Tests/TempFolder.h"

#include <sys/xattr.h>

TEST(PlatformHelpers, LanguageNamesMapByWholeNameThenFirstTwoLetters)
{
    struct Case { const char* name; int code; };
    // "zh-Hans" matches as a whole name and gives 40, while "zh-Hans-CN" has no entry of its own
    // and falls back to "zh", 6. A name too short for two letters, such as "e", gives the same 42
    // as an unknown one.
    for (Case c : {Case{"en-GB", 10}, Case{"zh-Hans", 40}, Case{"zh-Hans-CN", 6}, Case{"zh-Hant-TW", 6}, Case{"pt-BR", 28},
                   Case{"zh-HK", 41}, Case{"iw", 17}, Case{"xx", 42}, Case{"e", 42}, Case{"tr", 37}})
        EXPECT_EQ(LanguageNameToCode(c.name), c.code) << c.name;
}

TEST(PlatformHelpers, ReachabilityFollowsTheFlags)
{
    // A false second argument gives 0. Otherwise 2 must be set for a non-zero answer; 4 then
    // blocks it unless 0x40000 is set too, and 0x40000 turns the answer from 2 into 1.
    EXPECT_EQ(ReachabilityFromFlags(0, false), 0);
    EXPECT_EQ(ReachabilityFromFlags(2, true), 2);
    EXPECT_EQ(ReachabilityFromFlags(2 | 0x40000, true), 1);
    EXPECT_EQ(ReachabilityFromFlags(2 | 4, true), 0);
    EXPECT_EQ(ReachabilityFromFlags(2 | 4 | 0x40000, true), 1);
    EXPECT_EQ(ReachabilityFromFlags(0x40000, true), 0);
}

TEST(DeviceInfo, GenerationAndDensityFromTheModel)
{
    struct Case { const char* model; int generation; float dpi; };
    // Models without an entry of their own get a code for their family: 10001 for iPhone, 10002
    // for iPad, 10003 for iPod; anything else gives 0. Density is looked up from the generation,
    // not the model, which is why iPad4,1 and iPad4,4 need different generations to give 264 and
    // 326.
    for (Case c : {Case{"iPhone5,3", 17, 326}, Case{"iPhone5,2", 13, 326}, Case{"iPad4,4", 20, 326}, Case{"iPad4,7", 23, 326},
                   Case{"iPad4,1", 19, 264}, Case{"iPad5,3", 24, 264}, Case{"iPad5,0", 10002, 264}, Case{"iPad6,11", 10002, 264},
                   Case{"iPhone10,1", 10001, 326}, Case{"x86_64", 0, 0}, Case{"iPod4,1", 9, 326}, Case{"iPod4,2", 10003, 326},
                   Case{"iPhone2,1", 3, 163}, Case{"iPhone7,1", 22, 401}, Case{"iPad6,7", 27, 264}})
    {
        EXPECT_EQ(DeviceGenerationForModel(c.model), c.generation) << c.model;
        EXPECT_EQ(DeviceDPIForGeneration(c.generation), c.dpi) << c.model;
    }
    int n = 0;
    // The list ends with a null pointer, which is not counted.
    for (const char* const* f = FallbackFontNames(); *f; ++f)
        ++n;
    EXPECT_EQ(n, 15);
}

namespace
{
    // Gives each test its own home folder, which is also the bundle, with fresh defaults and empty
    // caches.
    class HelpersWithBundle : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The order matters: the variable is set before the folder cache is dropped, and
            // Info.json is written before the bundle loads it.
            setenv("ORVAN_HOME", home.Path().c_str(), 1);
            pal::ResetFolderCache();
            WriteText(home / "Info.json", R"({"CFBundleIdentifier": "com.example.t", "CFBundleVersion": "77"})");
            pal::MainBundle().Load(home.Path());
            pal::UserDefaults::ResetStandard();
            GetPlatformInfo() = PlatformInfo();
            ResetDeviceInfoCaches();
            ResetPlatformHelperCaches();
        }
        void TearDown() override
        {
            // The bundle and the defaults outlive the test, so they are pointed at paths that do
            // not exist rather than left on this test's folder.
            pal::MainBundle().Load("/nonexistent");
            pal::UserDefaults::ResetStandard("/nonexistent/p.json");
            GetPlatformInfo() = PlatformInfo();
            pal::SetCurrentDevice(pal::DefaultDeviceProfile());
            ResetDeviceInfoCaches();
            ResetPlatformHelperCaches();
            unsetenv("ORVAN_HOME");
            pal::ResetFolderCache();
        }
        void WriteProfile(const std::string& dict)
        {
            // The property list sits between bytes that are not XML, so the reader has to find it
            // inside the file instead of parsing the file from its start.
            WriteText(home / "embedded.mobileprovision",
                      std::string("\x30\x82junk\xff") + "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + dict + "</dict></plist>\x01\x02 trailing");
        }
        TempFolder home;
    };
}

TEST_F(HelpersWithBundle, PreferencesReplaceAtSignsAndKeepTheirKinds)
{
    PlayerPrefsSetInt("user@mail@x", 5);
    // Both spellings reach one entry because every '@' becomes '_' on writing and on reading.
    EXPECT_EQ(PlayerPrefsGetInt("user_mail_x"), 5);
    EXPECT_EQ(PlayerPrefsGetInt("user@mail@x"), 5);
    PlayerPrefsSetString("name", "Zeynep");
    EXPECT_EQ(PlayerPrefsGetInt("name", -3), -3);            // a string is not an integer
    EXPECT_EQ(PlayerPrefsGetString("user@mail@x", "d"), "d"); // an integer is not a string
    pal::UserDefaults::Standard().SetBool("flag", true);
    pal::UserDefaults::Standard().SetDouble("ratio", 2.5);
    // A stored bool reads as an integer, but the double 2.5 does not and yields the default.
    EXPECT_EQ(PlayerPrefsGetInt("flag"), 1);
    EXPECT_EQ(PlayerPrefsGetInt("ratio", 9), 9);
    PlayerPrefsSave();

    // Saved values are there for the next run.
    pal::UserDefaults::ResetStandard();
    EXPECT_EQ(PlayerPrefsGetString("name"), "Zeynep");
    PlayerPrefsDeleteAll();
    EXPECT_TRUE(pal::UserDefaults::Standard().Keys().empty());
}

TEST_F(HelpersWithBundle, InstallModeFromTheProvisioningProfile)
{
    struct Case { const char* dict; int mode; const char* installer; };
    // ProvisionsAllDevices gives 4. A non-empty device list gives 2 with get-task-allow and 3
    // without it. An empty list counts as no list and gives 1, the one mode here with an installer
    // name.
    const Case cases[] = {
        {"", 1, "Apple Store"},
        {"<key>Name</key><string>x</string>", 1, "Apple Store"},
        {"<key>ProvisionsAllDevices</key><true/>", 4, ""},
        {"<key>ProvisionedDevices</key><array><string>d</string></array><key>Entitlements</key><dict><key>get-task-allow</key><true/></dict>", 2, ""},
        {"<key>ProvisionedDevices</key><array><string>d</string></array>", 3, ""},
        {"<key>ProvisionedDevices</key><array/>", 1, "Apple Store"},
    };
    for (const Case& c : cases)
    {
        WriteProfile(c.dict);
        // A new PlatformInfo holds nothing from the previous case, so the answer comes from the
        // profile just written.
        GetPlatformInfo() = PlatformInfo();
        EXPECT_EQ(GetPlatformInfo().GetInstallMode(), c.mode) << c.dict;
        EXPECT_EQ(GetPlatformInfo().GetInstallerName(), c.installer) << c.dict;
    }
    // No profile file at all gives 0, unlike a profile with an empty dictionary, which gives 1.
    unlink((home / "embedded.mobileprovision").c_str());
    GetPlatformInfo() = PlatformInfo();
    EXPECT_EQ(GetPlatformInfo().GetInstallMode(), 0);
    EXPECT_EQ(GetPlatformInfo().GetInstallerName(), "");
}

TEST_F(HelpersWithBundle, BundleIdentityAndVersion)
{
    EXPECT_EQ(GetPlatformInfo().GetBundleIdentifier(), "com.example.t");
    EXPECT_EQ(GetPlatformInfo().GetApplicationVersion(), "77");
    // A version already in the field is returned as it is; the bundle's "77" does not replace it.
    GetPlatformInfo().applicationVersion = "kept";
    EXPECT_EQ(GetPlatformInfo().GetApplicationVersion(), "kept");
    EXPECT_EQ(GetLaunchStoryboardName(), nullptr);
}

TEST_F(HelpersWithBundle, DeviceQueriesComeFromTheProfileAndCache)
{
    pal::DeviceProfile d = pal::DefaultDeviceProfile();
    d.model = "iPhone8,1";
    d.languages = {};
    d.processorCount = 2;
    pal::SetCurrentDevice(d);
    EXPECT_STREQ(DeviceModel(), "iPhone8,1");
    EXPECT_EQ(DeviceGeneration(), 25);
    EXPECT_EQ(DeviceDPI(), 326);
    EXPECT_TRUE(IsIPhoneModel());
    EXPECT_EQ(DeviceProcessorCount(), 2);
    EXPECT_EQ(DeviceSystemLanguage(), nullptr);
    // This call caches 42 for the missing language, which the later check relies on.
    EXPECT_EQ(GetSystemLanguageCode(), 42);
    d.languages = {"ar-SA"};
    pal::SetCurrentDevice(d);
    EXPECT_STREQ(DeviceSystemLanguage(), "ar-SA");   // looked up again after none
    EXPECT_EQ(GetSystemLanguageCode(), 42);           // the code stays cached
    EXPECT_EQ(DeviceAdvertisingIdentifier(), nullptr);
    EXPECT_FALSE(DeviceAdvertisingTrackingEnabled());

    // Held as a string of its own, so the comparison after the reset does not depend on the
    // earlier pointer.
    std::string vendor = DeviceVendorIdentifier();
    EXPECT_EQ(vendor.size(), 36u);
    ResetDeviceInfoCaches();
    EXPECT_EQ(vendor, DeviceVendorIdentifier());      // kept for the sandbox
    EXPECT_EQ(std::string(DocumentsPath()), home / "Documents");
    EXPECT_TRUE(pal::FileExists(DocumentsPath()));
}

TEST_F(HelpersWithBundle, NoBackupAttributeFollowsTheFileFlags)
{
    std::string f = home / "save.dat";
    WriteText(f, "x");
    EXPECT_TRUE(SetLocalFileFlags(f.c_str(), 0, 0));    // mask 0: nothing asked
    char v = 0;
    if (!SetFileNoBackupAttribute(f.c_str(), true))
        GTEST_SKIP() << "this file system has no user attributes";
    EXPECT_EQ(getxattr(f.c_str(), "user.com.apple.MobileBackup", &v, 1), 1);
    EXPECT_EQ(v, 1);
    // The mask chooses whether the attribute is touched and the flags whether it is set or
    // removed; 8 and 1 both select it.
    EXPECT_TRUE(SetLocalFileFlags(f.c_str(), 8, 0));     // bit 3 in the mask, flags clear: remove
    EXPECT_LT(getxattr(f.c_str(), "user.com.apple.MobileBackup", &v, 1), 0);
    EXPECT_TRUE(SetLocalFileFlags(f.c_str(), 1, 1));
    EXPECT_EQ(getxattr(f.c_str(), "user.com.apple.MobileBackup", &v, 1), 1);
}

TEST(PlatformHelpers, UnknownFontFamilyGivesAnEmptyAnswer)
{
    FontInfo f = FindSystemFont("No Such Family Anywhere", true, false);
    EXPECT_EQ(f.path, "");
    EXPECT_EQ(f.familyName, "");
    // Bold was asked for, so false shows that a failed search does not echo the request.
    EXPECT_FALSE(f.bold);
    EXPECT_EQ(FindSystemFont("", false, false).path, "");
}

TEST(PlatformHelpers, TimeSinceStartupFollowsTheVirtualClockWhenItRuns)
{
    double a = GetTimeSinceStartup();
    double b = GetTimeSinceStartup();
    EXPECT_GE(b, a);
    pal::SetVirtualClock(true, 5.0);
    pal::AdvanceVirtualClock(0.5);
    EXPECT_DOUBLE_EQ(GetTimeSinceStartup(), 5.5);
    pal::SetVirtualClock(false);
}

TEST(PlatformHelpers, UnixAndBootSecondsMoveWithTheVirtualClockFromWhereTheyStood)
{
    const int64_t before = pal::UnixSeconds();
    pal::SetVirtualClock(true, 2.0);
    const int64_t unix0 = pal::UnixSeconds(), boot0 = pal::BootSeconds();
    EXPECT_GE(unix0, before);
    // The wall clock goes on from the real time, not from the 2.0 given as the virtual start; the
    // margin allows for a slow machine.
    EXPECT_LE(unix0, before + 5);
    // However long the machine takes, only the virtual seconds count, whole ones.
    pal::AdvanceVirtualClock(0.99);
    EXPECT_EQ(pal::UnixSeconds(), unix0);
    pal::AdvanceVirtualClock(3600.0);
    // 0.99 + 3600 is 3600.99 virtual seconds, of which 3600 whole ones count.
    EXPECT_EQ(pal::UnixSeconds(), unix0 + 3600);
    // A negative boot time stays at -1 however far the clock advances.
    EXPECT_EQ(pal::BootSeconds(), boot0 < 0 ? -1 : boot0 + 3600);
    pal::SetVirtualClock(false);
    // With the virtual clock off, the hour added above is gone again.
    EXPECT_LT(pal::UnixSeconds(), unix0 + 3600);
}
