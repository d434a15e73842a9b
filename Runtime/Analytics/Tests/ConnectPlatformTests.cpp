/*
 * Checks the values that the analytics code asks of the platform: text cuts and name lookups,
 * unsigned numbers kept as preference text, and device facts taken from replaceable callbacks. The
 * preference test clears the store before and after itself, and the source test swaps the shared
 * source table and puts it back, since both change state that outlives a single test. Expected
 * values are written out literally, so a changed format or fallback shows up here.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Platform/Helpers/PlayerPrefs.h"
#include "Runtime/Analytics/ConnectPlatform.h"

namespace cp = OrvanEngine::Connect::ConnectPlatform;

// The cut takes the driver and the one character before it. In the first row the driver is found
// at 16, so the first 15 characters stay; in the fourth it is found at 7, which leaves "GL 4.6"
// followed by " tail".
TEST(ConnectPlatform, CutsTheDriverOutOfTheVersionOnlyPastItsSecondCharacter)
{
    struct Case
    {
        const char* version;
        const char* driver;
        const char* expected;
    };
    const Case cases[] = {
        {"OpenGL ES 3.0 X 1.2", "1.2", "OpenGL ES 3.0 X"},
        {"Metal", "Metal", "Metal"},                 // found at 0
        {"A1.2 rest", "1.2", "A1.2 rest"},           // found at 1
        {"GL 4.6 build 7 tail", "build 7", "GL 4.6 tail"},
        {"OpenGL ES 3.0", "", "OpenGL ES 3.0"},      // no driver text
        {"ES", "longer than it", "ES"},              // driver longer than the version
        {"OpenGL ES 3.0", "9.9", "OpenGL ES 3.0"},   // not found
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp::CutDriverFromVersion(c.version, c.driver), c.expected) << c.version << " / " << c.driver;
}

TEST(ConnectPlatform, NamesInstallModesAndStores)
{
    EXPECT_EQ(cp::InstallModeName(0), "");
    EXPECT_EQ(cp::InstallModeName(1), "store");
    EXPECT_EQ(cp::InstallModeName(2), "dev_release");
    EXPECT_EQ(cp::InstallModeName(3), "adhoc");
    EXPECT_EQ(cp::InstallModeName(4), "enterprise");
    EXPECT_EQ(cp::InstallModeName(5), "editor");
    // A number outside the named modes gives empty text, just as 0 does.
    EXPECT_EQ(cp::InstallModeName(9), "");
    EXPECT_EQ(cp::GetProcessorFrequency(), 0);
    EXPECT_EQ(cp::GetPlatformName(), "iPhonePlayer");
    EXPECT_EQ(cp::GetEngineVersion(), "5.4.2f2");
}

TEST(ConnectPlatform, ReadsUnsignedPreferencesByTheirLeadingDigits)
{
    PlayerPrefsDeleteAll();
    EXPECT_EQ(cp::GetPreferenceUInt64("orvan.test.missing", 77), 77u);
    cp::SetPreferenceUInt64("orvan.test.value", 18446744073709551615ull);
    EXPECT_EQ(cp::GetPreferenceString("orvan.test.value", ""), "18446744073709551615");
    EXPECT_EQ(cp::GetPreferenceUInt64("orvan.test.value", 0), 18446744073709551615ull);
    cp::SetPreferenceString("orvan.test.value", "12abc");
    EXPECT_EQ(cp::GetPreferenceUInt64("orvan.test.value", 5), 12u);
    // Text that is present but has no leading digit reads as 0, not as the default 5; the default
    // serves a missing key.
    cp::SetPreferenceString("orvan.test.value", "x12");
    EXPECT_EQ(cp::GetPreferenceUInt64("orvan.test.value", 5), 0u);
    PlayerPrefsDeleteAll();
}

TEST(ConnectPlatform, TakesPlayerValuesFromItsSourcesAndFallsBackWithoutThem)
{
    OrvanEngine::Connect::ConnectPlatformSources& sources = OrvanEngine::Connect::GetConnectPlatformSources();
    // A copy, not a reference: the table is emptied next, and the last line of the test restores
    // it from here.
    const OrvanEngine::Connect::ConnectPlatformSources saved = sources;
    sources = {};
    EXPECT_EQ(cp::GetScreenDPI(), 0);
    EXPECT_EQ(cp::GetProcessorType(), "UNKNOWN");
    EXPECT_EQ(cp::GetOSVersion(), "");
    EXPECT_EQ(cp::GetVRDeviceName(), "");
    EXPECT_EQ(cp::GetSensorFlags() & 0x6u, 0x6u);   // the two bits always set

    sources.screenSize = [](uint32_t* w, uint32_t* h) {
        *w = 1334;
        *h = 750;
        return true;
    };
    // The float is truncated, not rounded, so 326.9 gives 326.
    sources.screenDPI = [] { return 326.9f; };
    sources.processorType = [] { return "arm64"; };
    sources.gyroAvailable = [] { return true; };
    // An inactive device reports nothing.
    sources.vrDevice = [](std::string*, std::string*) { return false; };
    EXPECT_EQ(cp::GetScreenResolution(), "1334 x 750");
    EXPECT_EQ(cp::GetScreenDPI(), 326);
    EXPECT_EQ(cp::GetProcessorType(), "arm64");
    EXPECT_EQ(cp::GetSensorFlags() & 0x7u, 0x7u);
    EXPECT_EQ(cp::GetVRDeviceName(), "");
    EXPECT_EQ(cp::GetVRDeviceModel(), "");
    // NaN has no defined conversion to an integer, so it must be caught before the cast and
    // answered with 0.
    sources.screenDPI = [] { return std::numeric_limits<float>::quiet_NaN(); };
    EXPECT_EQ(cp::GetScreenDPI(), 0);
    sources = saved;
}
