// Time and preferences through the script API: the engine's time manager and the
// platform's preferences store, reached by the script classes' internal calls.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Helpers/PlayerPrefs.h"
#include "Platform/Tests/TempFolder.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Time.h"

using namespace OrvanEngine;

namespace
{
// Swaps a fresh time manager into the global manager slot for each test, so values set here don't
// reach the manager that was there before.
class ScriptTime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared world registers the scripting classes before the object
        // model is built; building it here first would leave them out for
        // every later test of this process.
        scripttest::EnsureScriptWorld();
        InitializeLoadingModuleClasses();
        RegisterTimeBindings();
        // May be null when no time manager exists yet; TearDown puts back whatever was found, null
        // included.
        previous = GetManagerIfExists(kTimeManager);
        manager = CreateObjectFromCode<TimeManager>();
        SetManager(kTimeManager, manager);
    }
    void TearDown() override
    {
        // The slot is given back before the manager is destroyed, so it doesn't point at a dead
        // object in between.
        SetManager(kTimeManager, previous);
        DestroyObject(manager);
    }
    ::Object* previous = nullptr;
    TimeManager* manager = nullptr;
};
} // namespace

// The checks build on each other: the fixed step left by the first loop is the floor for the
// largest step, and the last accepted time scale is what the refused ones must leave in place.
TEST_F(ScriptTime, SettersClampAsTheTimeManagerDoes)
{
    struct Case
    {
        float fixedIn, fixedOut;
    };
    // 0 is raised to 0.0001 and 20 is cut to 10, while 0.05 lies in range and passes unchanged. It
    // has to come last, because the check after the loop expects a fixed step of 0.05.
    for (const Case& c : {Case{0.0f, 0.0001f}, Case{20.0f, 10.0f}, Case{0.05f, 0.05f}})
    {
        Time::set_fixedDeltaTime(c.fixedIn);
        EXPECT_FLOAT_EQ(Time::get_fixedDeltaTime(), c.fixedOut) << c.fixedIn;
        // Reads the manager directly as well, so a value that was only remembered on the script
        // side would fail.
        EXPECT_FLOAT_EQ(manager->GetFixedDeltaTime(), c.fixedOut);
    }
    // The largest step never falls below the fixed one.
    Time::set_maximumDeltaTime(0.01f);
    EXPECT_FLOAT_EQ(Time::get_maximumDeltaTime(), 0.05f);
    Time::set_maximumDeltaTime(0.5f);
    EXPECT_FLOAT_EQ(Time::get_maximumDeltaTime(), 0.5f);

    // Both ends of the range, 0 and 100, are accepted. 0.5 comes last as the value that must
    // survive the refusals.
    for (float accepted : {0.0f, 100.0f, 0.5f})
    {
        Time::set_timeScale(accepted);
        EXPECT_EQ(Time::get_timeScale(), accepted);
    }
    // Unlike the steps above, a time scale out of range is refused and not clamped. NaN is neither
    // below 0 nor above 100, so a test for those two alone would let it through.
    for (float refused : {-1.0f, 101.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        // A new capture for each value, so each refusal has to log its own message.
        LogCapture log;
        Time::set_timeScale(refused);
        EXPECT_TRUE(log.ExpectMessages({"Time.timeScale is out of range. Needs to be between 0 and 100."})) << refused;
        EXPECT_EQ(Time::get_timeScale(), 0.5f);
    }
}

TEST_F(ScriptTime, ClocksAreTheManagersRoundedToSingles)
{
    manager->ResetTime(true);
    manager->DidFinishLoadingLevel();
    // The expected side is narrowed to float in the same way, which is why an exact comparison
    // holds.
    EXPECT_EQ(Time::get_time(), static_cast<float>(manager->GetCurTime()));
    EXPECT_EQ(Time::get_deltaTime(), manager->GetDeltaTime());
    EXPECT_EQ(Time::get_timeSinceLevelLoad(), static_cast<float>(manager->GetTimeSinceLevelLoad()));
    EXPECT_EQ(Time::get_frameCount(), manager->GetFrameCount());
    // Real time moves on between two reads, so only its lower bound can be checked.
    EXPECT_GE(Time::get_realtimeSinceStartup(), 0.0f);
}

namespace
{
// Points the standard preferences store at a file in a temporary folder, so the tests neither read
// nor change the preferences of the user who runs them.
class ScriptPlayerPrefs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scripttest::EnsureScriptWorld();
        RegisterPlayerPrefsBindings();
        pal::UserDefaults::ResetStandard(store);
    }
    // Runs before the members are destroyed, so the standard store has left the file by the time
    // its folder goes.
    void TearDown() override { pal::UserDefaults::ResetStandard(); }
    TempFolder folder;
    // Built from folder, so it must stay declared after it: members are initialised in the order
    // of declaration.
    std::string store = folder / "prefs.json";
};
} // namespace

// The '@' is replaced on writing and on reading, so "level@1" and "level_1" overwrite each other.
// The engine's own PlayerPrefsGetInt sees the same entry, and the store holds just the one key.
TEST_F(ScriptPlayerPrefs, KeysWithAtSignsAreOneEntryWithUnderscores)
{
    PlayerPrefs::SetInt("level@1", 5);
    EXPECT_EQ(PlayerPrefs::GetInt("level_1"), 5);
    PlayerPrefs::SetInt("level_1", 6);
    EXPECT_EQ(PlayerPrefs::GetInt("level@1"), 6);
    EXPECT_EQ(PlayerPrefsGetInt("level_1"), 6);
    EXPECT_EQ(pal::UserDefaults::Standard().Keys(), std::vector<std::string>{"level_1"});
}

TEST_F(ScriptPlayerPrefs, AKeyOfAnotherKindGivesTheDefault)
{
    PlayerPrefs::SetString("name", "Ada");
    // Written straight to the store, so that the script getter meets kinds other than the int and
    // string set through PlayerPrefs in this test.
    pal::UserDefaults::Standard().SetFloat("volume", 0.5f);
    pal::UserDefaults::Standard().SetBool("muted", true);
    EXPECT_EQ(PlayerPrefs::GetInt("name", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("volume", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("muted", 7), 1);   // a boolean is an integer kind ('c')
    // The other direction: an integer is not turned into text, so asking for a string gives the
    // default.
    PlayerPrefs::SetInt("count", 3);
    EXPECT_EQ(ToUTF8(PlayerPrefs::GetString("count", "none")), "none");
    EXPECT_EQ(ToUTF8(PlayerPrefs::GetString("name", "none")), "Ada");
    EXPECT_EQ(ToUTF8(PlayerPrefs::GetString("missing")), "");
}

TEST_F(ScriptPlayerPrefs, SavedValuesAreReadBackByANewStoreAndDeleteAllEmptiesIt)
{
    PlayerPrefs::SetInt("runs", 2);
    PlayerPrefs::SetString("hero@name", "Ada");
    PlayerPrefs::Save();
    {
        // A second store on the same path knows only what is in the file, so this passes only if
        // the values were written out and not just held in memory.
        pal::UserDefaults reread(store);
        EXPECT_EQ(reread.Get("runs").integer, 2);
        EXPECT_EQ(reread.Get("hero_name").text, "Ada");
    }
    PlayerPrefs::DeleteAll();
    EXPECT_EQ(PlayerPrefs::GetInt("runs", -1), -1);
    EXPECT_TRUE(pal::UserDefaults::Standard().Keys().empty());
    // Saved again so that the reread below sees the file as it is after the deletion.
    PlayerPrefs::Save();
    pal::UserDefaults reread(store);
    EXPECT_TRUE(reread.Keys().empty());
}
