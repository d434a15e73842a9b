/*
 * Checks the foundation layer through its public functions: property lists, folders, preferences,
 * the bundle, the device profile, notifications, the processor count and the log. Tests that touch
 * files share a fixture which points ORVAN_HOME at a temporary folder, so they read and write
 * there. Environment variables, the folder cache and the current device are process-wide, so a
 * test that changes them has to put them back for the next one.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Device.h"
#include "Platform/Foundation/Folders.h"
#include "Platform/Foundation/LogText.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Tests/TempFolder.h"

#include <sched.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace pal;

TEST(PropertyList, JSONRoundTripKeepsKindsAndRejectsBadText)
{
    PropertyValue v;
    ASSERT_TRUE(ParseJSON(R"({"a": 1, "b": 2.5, "c": "x", "d": [true, null], "e": {"f": -7}})", v));
    PropertyValue again;
    // Compares after a write and a second parse, so a kind lost in either direction shows: 1 must
    // stay an integer and 2.5 a real.
    ASSERT_TRUE(ParseJSON(WriteJSON(v), again));
    EXPECT_EQ(again.Find("a")->GetKind(), PropertyValue::kInteger);
    EXPECT_EQ(again.Find("b")->GetKind(), PropertyValue::kReal);
    EXPECT_EQ(again.Find("c")->AsString(), "x");
    EXPECT_TRUE(again.Find("d")->Items()[0].AsBool());
    EXPECT_EQ(again.Find("e")->Find("f")->AsInteger(), -7);

    std::string error;
    EXPECT_FALSE(ParseJSON("{\"a\": ", v, &error));
    EXPECT_FALSE(error.empty());
    // Nesting beyond the limit is refused, not recursed into without end.
    EXPECT_FALSE(ParseJSON(std::string(5000, '[') + std::string(5000, ']'), v));
}

TEST(PropertyList, XMLPropertyListReadsDictionariesAndRefusesBrokenText)
{
    const char* text = "<?xml version=\"1.0\"?><!DOCTYPE plist><plist version=\"1.0\"><dict>"
                       "<key>Name</key><string>A &amp; B</string><key>Count</key><integer>3</integer>"
                       "<key>On</key><true/><key>List</key><array><string>x</string></array>"
                       "<key>Sub</key><dict><key>k</key><false/></dict></dict></plist>";
    PropertyValue v;
    ASSERT_TRUE(ParseXMLPropertyList(text, v));
    EXPECT_EQ(v.Find("Name")->AsString(), "A & B");
    EXPECT_EQ(v.Find("Count")->AsInteger(), 3);
    EXPECT_TRUE(v.Find("On")->AsBool());
    EXPECT_EQ(v.Find("List")->Items().size(), 1u);
    EXPECT_FALSE(v.Find("Sub")->Find("k")->AsBool());

    // The first text ends inside open elements; the second is well formed, but has a value in a
    // dictionary without a key before it.
    EXPECT_FALSE(ParseXMLPropertyList("<plist><dict><key>a</key>", v));
    EXPECT_FALSE(ParseXMLPropertyList("<plist><dict><string>no key</string></dict></plist>", v));
}

// Gives each test its own home folder. googletest makes a new fixture object per test, and the
// folder member is destroyed after TearDown, when nothing points at it any more.
class FoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ORVAN_HOME", home.Path().c_str(), 1);
        // Folder paths are cached, so a change of the environment has no effect until the cache is
        // reset. The same holds in TearDown and in tests that change variables themselves.
        ResetFolderCache();
    }
    void TearDown() override
    {
        unsetenv("ORVAN_HOME");
        ResetFolderCache();
    }
    TempFolder home;
};

TEST_F(FoldersTest, FoldersLiveUnderOrvanHome)
{
    EXPECT_EQ(DocumentsFolder(), home / "Documents");
    EXPECT_EQ(LibraryFolder(), home / "Library");
    EXPECT_EQ(CachesFolder(), home / "Library/Caches");
    EXPECT_EQ(PreferencesFolder(), home / "Library/Preferences");
}

TEST_F(FoldersTest, WithoutOrvanHomeTheXDGFoldersAreUsed)
{
    unsetenv("ORVAN_HOME");
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    ResetFolderCache();
    // rfind with position 0 tests for a prefix only; the part after orvan/ is left open.
    EXPECT_EQ(DocumentsFolder().rfind(home / "data/orvan/", 0), 0u);
    EXPECT_EQ(CachesFolder().rfind(home / "cache/orvan/", 0), 0u);
    // TearDown clears only ORVAN_HOME, so these two have to go here or later tests would see them.
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
}

TEST_F(FoldersTest, PreferencesPersistAcrossStoresWithTheirTypes)
{
    std::string path = home / "Library/Preferences/test.json";
    {
        UserDefaults d(path);
        d.SetInteger("level", 12);
        d.SetBool("sound", true);
        d.SetDouble("volume", 0.25);
        d.SetString("name", "Ada \"the\" hero");
        // The length is given because the data starts with a zero byte; 0xff and 0x80 are not
        // valid UTF-8 either, so the store cannot write them as plain text.
        d.SetData("blob", std::string("\0\xff\x80z", 4));
        ASSERT_TRUE(d.Synchronize());
    }
    EXPECT_FALSE(FileExists(path + ".tmp"));
    UserDefaults again(path);
    // Each type comes back with its own code: q for an integer, c for a bool, d for a double.
    EXPECT_EQ(again.Get("level").typeCode, 'q');
    EXPECT_EQ(again.Get("level").integer, 12);
    EXPECT_EQ(again.Get("sound").typeCode, 'c');
    EXPECT_EQ(again.Get("volume").typeCode, 'd');
    EXPECT_DOUBLE_EQ(again.Get("volume").real, 0.25);
    EXPECT_EQ(again.Get("name").text, "Ada \"the\" hero");
    EXPECT_EQ(again.Get("blob").kind, DefaultsValue::kData);
    EXPECT_EQ(again.Get("blob").text, std::string("\0\xff\x80z", 4));
    EXPECT_EQ(again.Get("missing").kind, DefaultsValue::kNone);
    again.Remove("level");
    // Five values were set and one was removed.
    EXPECT_EQ(again.Keys().size(), 4u);
}

TEST_F(FoldersTest, AFailedPreferencesSaveKeepsThePreviousFile)
{
    std::string dir = home / "prefs";
    CreateFolders(dir);
    std::string path = dir + "/p.json";
    UserDefaults d(path);
    d.SetInteger("a", 1);
    ASSERT_TRUE(d.Synchronize());
    std::string before;
    ASSERT_TRUE(ReadWholeFile(path, before));

    // The temporary name cannot be written (a folder is in the way).
    CreateFolders(path + ".tmp");
    d.SetInteger("a", 2);
    EXPECT_FALSE(d.Synchronize());
    // The obstacle is an empty folder, which is why rmdir is enough to clear it.
    rmdir((path + ".tmp").c_str());
    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    // The file must still hold the 1, byte for byte, although the store in memory already has 2.
    EXPECT_EQ(before, after);
}

TEST_F(FoldersTest, BundleReadsItsInformationDictionary)
{
    WriteText(home / "Info.json", R"({"CFBundleIdentifier": "com.example.game", "UIStatusBarHidden": true,
        "UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortrait"], "Orvan_LoadingActivityIndicatorStyle": 2})");
    WriteText(home / "embedded.mobileprovision", "x");
    Bundle b;
    ASSERT_TRUE(b.Load(home.Path()));
    EXPECT_EQ(b.Identifier(), "com.example.game");
    bool hidden = false;
    EXPECT_TRUE(b.InfoBool("UIStatusBarHidden", hidden));
    EXPECT_TRUE(hidden);
    std::vector<std::string> list;
    EXPECT_TRUE(b.InfoStringList("UISupportedInterfaceOrientations", list));
    EXPECT_EQ(list, std::vector<std::string>{"UIInterfaceOrientationPortrait"});
    long long style = -1;
    EXPECT_TRUE(b.InfoInteger("Orvan_LoadingActivityIndicatorStyle", style));
    EXPECT_EQ(style, 2);
    EXPECT_EQ(b.PathForResource("embedded", "mobileprovision"), home / "embedded.mobileprovision");
    EXPECT_EQ(b.PathForResource("absent", "png"), "");

    Bundle empty;
    std::string error;
    EXPECT_FALSE(empty.Load(home / "nowhere", &error));
    EXPECT_EQ(empty.Identifier(), "");
}

TEST_F(FoldersTest, DeviceProfileOverridesTheDefaults)
{
    DeviceProfile d;
    // A missing file is not an error and returns true; a file that is there but cannot be parsed
    // returns false, as checked at the end.
    ASSERT_TRUE(LoadDeviceProfile(home.Path(), d));   // no file: defaults
    EXPECT_EQ(d.systemVersion, "10.3");
    EXPECT_GT(d.processorCount, 0);

    WriteText(home / "Device.json", R"({"model": "iPhone8,1", "systemVersion": "9.3", "idiom": 0,
        "screen": {"width": 375, "height": 667, "scale": 2}, "languages": ["tr-TR"]})");
    ASSERT_TRUE(LoadDeviceProfile(home.Path(), d));
    EXPECT_EQ(d.model, "iPhone8,1");
    EXPECT_EQ(d.screenWidth, 375);
    // The file gives only scale, and the native scale follows it.
    EXPECT_EQ(d.screenNativeScale, 2);
    EXPECT_EQ(d.languages.front(), "tr-TR");
    SetCurrentDevice(d);
    // With 9.3 current, 9.1 is reached and 10.0 is not. Versions must be compared as numbers,
    // since as text "9.3" would sort after "10.0".
    EXPECT_TRUE(SystemVersionAtLeast(9, 1));
    EXPECT_FALSE(SystemVersionAtLeast(10, 0));
    // The current device is global, so the default is put back for the tests that follow.
    SetCurrentDevice(DefaultDeviceProfile());

    WriteText(home / "Device.json", "{broken");
    std::string error;
    EXPECT_FALSE(LoadDeviceProfile(home.Path(), d, &error));
    EXPECT_NE(error.find("Device.json"), std::string::npos);
}

TEST(NotificationCenter, DeliversInOrderWithSenderFilterAndSurvivesRemovalDuringPost)
{
    NotificationCenter c;
    std::vector<std::string> got;
    int sender = 0, other = 0;
    // Declared ahead of the first observer, whose callback captures it by reference and reads it
    // only at the post, when it has its value.
    NotificationCenter::Token second = 0;
    c.AddObserver("n", nullptr, [&](const Notification&) { got.push_back("any"); c.RemoveObserver(second); });
    second = c.AddObserver("n", nullptr, [&](const Notification&) { got.push_back("removed"); });
    c.AddObserver("n", &sender, [&](const Notification& n) { got.push_back(n.object == &sender ? "sender" : "?"); }, &got);
    // The first callback removes the second observer while the post is under way, so that one must
    // not be called any more. The third listens to another sender and stays silent.
    c.Post("n", &other);
    EXPECT_EQ(got, (std::vector<std::string>{"any"}));
    got.clear();
    // The first callback removes the same token again, which must do no harm.
    c.Post("n", &sender);
    EXPECT_EQ(got, (std::vector<std::string>{"any", "sender"}));
    // &got was given as the owner of the third observer and removes it here; of the three only the
    // first is left.
    c.RemoveObserver(&got);
    EXPECT_EQ(c.ObserverCount("n"), 1u);
}

TEST(ProcessInfo, TheProcessorCountIsWhatTheCallerMayRunOn)
{
    const int all = GetProcessorCount();
    EXPECT_GE(all, 1);
    EXPECT_LE(all, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));

    // A thread pinned to one of its CPUs counts one, whatever the machine has.
    int pinned = -1;
    // Affinity belongs to a thread on Linux, so pinning a separate one leaves the test's main
    // thread with all its CPUs. A failed ASSERT returns from the lambda only; pinned then stays -1
    // and the last check fails too.
    std::thread t([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
        int first = 0;
        while (!CPU_ISSET(first, &set))
            ++first;
        CPU_ZERO(&set);
        CPU_SET(first, &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof(set), &set), 0);
        pinned = GetProcessorCount();
    });
    t.join();
    EXPECT_EQ(pinned, 1);
}

// The platform log writes one line a call whatever its text holds; the engine's own
// multi-line texts keep their lines.
TEST(PlatformLog, ACallWritesOneLineWithItsTextsControlBytesEscaped)
{
    testing::internal::CaptureStderr();
    // The line end in the format closes the line, while the one inside the argument is written as
    // a backslash and n.
    PlatformLog("Failed to load scores %s\n", "timeout\nHUD: shown\r");
    PlatformLog("no line end %s", "a\x1b");
    // A lone line end writes nothing: the expected text has no blank line between the second and
    // third calls.
    PlatformLog("\n");
    PlatformLogLines("frame 1\nframe 2\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to load scores timeout\\nHUD: shown\\r\nno line end a\\x1b\nframe 1\nframe 2\\r\n");
    // Bytes above 0x7f, here UTF-8 letters, are not control bytes and pass unescaped.
    EXPECT_FALSE(LogTextNeedsEscape("plain \xd8\xa8\xd9\x83 text"));
    // The length of 10 keeps the zero byte and what follows it: 3 + 1 + 6.
    EXPECT_TRUE(LogTextNeedsEscape(std::string_view("nul\0inside", 10)));
    EXPECT_EQ(EscapedLogText(std::string_view("nul\0inside", 10)), "nul\\x00inside");
}

// A wait's text matches anywhere in a logged line; with a leading '^' only at its start.
TEST(LogLineHolds, MatchesAnywhereOrOnlyAtTheStartOfTheLine)
{
    struct Case { const char* line; const char* text; bool holds; };
    // The quoted \n in the Feed lines is an escaped one, so "Menus" there is not at a line start
    // and '^' fails. A lone '^' leaves an empty text, which any line holds, and only the first '^'
    // is special: "^^Menus" looks for "^Menus".
    const Case cases[] = {
        {"Menus: window 34 on top", "window 34", true},   {"Menus: window 34 on top", "^Menus: window", true},
        {"Feed: \"Bo\\nMenus: window 34\"", "^Menus: window", false}, {"Feed: \"Bo\\nMenus: window 34\"", "Menus: window", true},
        {"Menus", "^Menus: window", false},             {"anything", "^", true},
        {"", "", true},                                  {"^Menus", "^^Menus", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogLineHolds(c.line, c.text), c.holds) << c.line << " / " << c.text;
}
