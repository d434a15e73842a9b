/*
 * Checks how parsed command-line arguments answer the option, value and run-mode queries, and how
 * one option sets the stack-trace kind of the log types. Both the parsed options and the kinds are
 * process-wide, so the fixture saves the kinds before a test, then parses an empty argument list
 * and writes the kinds back after it. Tests go through the fixture's Parse, or call
 * ParseBootOptions directly where the empty list or the caller's own array is the point.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/BootOptions.h"

static std::vector<std::string> Values(const char* name)
{
    std::vector<std::string> out;
    for (const core::string& v : GetCommandLineValues(name))
        out.emplace_back(v.c_str());
    return out;
}

class BootOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < kLogTypeCount; ++i)
            m_Kinds[i] = GetStackTraceTypeFor(i);
    }
    void TearDown() override
    {
        // Parsing can write the kinds, so the restore comes last and has the final word.
        ParseBootOptions(0, nullptr);
        for (int i = 0; i < kLogTypeCount; ++i)
            SetStackTraceTypeFor(i, m_Kinds[i]);
    }
    void Parse(std::vector<const char*> args)
    {
        m_Args = std::move(args);
        ParseBootOptions(static_cast<int>(m_Args.size()), m_Args.data());
    }
    // Holds the argument pointers of the latest Parse; the strings they lead to are literals in
    // the tests.
    std::vector<const char*> m_Args;
    StackTraceLogType m_Kinds[kLogTypeCount];
};

TEST_F(BootOptionsTest, NothingIsSetBeforeParsing)
{
    ParseBootOptions(0, nullptr);
    EXPECT_FALSE(IsBatchMode());
    EXPECT_FALSE(IsRunningNativeTests());
    EXPECT_TRUE(IsInteractiveRun());
    EXPECT_FALSE(HasCommandLineOption("batchmode"));
    EXPECT_TRUE(Values("vrmode").empty());
}

TEST_F(BootOptionsTest, OptionNamesIgnoreCase)
{
    Parse({"/app/player", "-BatchMode", "-RUNNATIVETESTS"});
    EXPECT_TRUE(IsBatchMode());
    EXPECT_TRUE(IsRunningNativeTests());
    EXPECT_FALSE(IsInteractiveRun());
    EXPECT_TRUE(HasCommandLineOption("batchmode"));
    EXPECT_FALSE(HasCommandLineOption("batch"));     // the whole argument must match
    EXPECT_FALSE(HasCommandLineOption("BatchMode-x"));

    // This parse replaces the earlier one, so batch mode is off again, while -automated alone is
    // enough to make the run non-interactive.
    Parse({"/app/player", "-automated"});
    EXPECT_FALSE(IsBatchMode());
    EXPECT_FALSE(IsInteractiveRun());
}

TEST_F(BootOptionsTest, ProgramPathIsTestedLikeAnyArgument)
{
    // With a single argument, index 0 is the only place where the option can be found.
    Parse({"-force-gfx-st"});
    EXPECT_TRUE(HasCommandLineOption("force-gfx-st"));
}

TEST_F(BootOptionsTest, ValuesRunToTheNextDashArgumentOfTheFirstOccurrence)
{
    // The values of vrmode stop at -other, and the d after the second -vrmode is not reached.
    // -last has nothing after it, so its first value is empty text, the same answer as for an
    // absent option.
    Parse({"player", "-vrmode", "a", "b", "-other", "c", "-vrmode", "d", "-last"});
    EXPECT_EQ(Values("vrmode"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(GetFirstCommandLineValue("VRMODE"), "a");
    EXPECT_EQ(Values("other"), (std::vector<std::string>{"c"}));
    EXPECT_TRUE(Values("last").empty());
    EXPECT_EQ(GetFirstCommandLineValue("last"), "");
    EXPECT_EQ(GetFirstCommandLineValue("missing"), "");

    Parse({"player", "-offset", "-5", "7"});   // a negative number ends the values
    // The 7 is lost as well: collecting stops at -5 and does not resume.
    EXPECT_TRUE(Values("offset").empty());
}

TEST_F(BootOptionsTest, StackTraceLogTypeSetsEveryKindWhenTheValueMatchesExactly)
{
    struct Case { const char* value; StackTraceLogType expected; };
    const Case cases[] = {
        {"None", kStackTraceLogNone}, {"ScriptOnly", kStackTraceLogScriptOnly}, {"Full", kStackTraceLogFull},
    };
    for (const Case& c : cases)
    {
        // Two log types start with different kinds, so whichever value is tried, at least one of
        // them has to change for the loop below to pass.
        SetStackTraceTypeFor(kLogTypeLog, kStackTraceLogScriptOnly);
        SetStackTraceTypeFor(kLogTypeError, kStackTraceLogNone);
        Parse({"player", "-stackTraceLogType", c.value});
        for (int i = 0; i < kLogTypeCount; ++i)
            EXPECT_EQ(GetStackTraceTypeFor(i), c.expected) << c.value << " type " << i;
    }

    // Values compare with regard to case; no value or an unknown one changes nothing.
    for (std::vector<const char*> args : {std::vector<const char*>{"player", "-stackTraceLogType", "full"},
                                          std::vector<const char*>{"player", "-stackTraceLogType"},
                                          std::vector<const char*>{"player", "-stackTraceLogType", "-batchmode"}})
    {
        // The call for all types must come first, or it would wipe the single one. A parse that
        // set one kind everywhere would break at least one of the two checks, as they expect
        // different kinds.
        SetStackTraceTypeForAll(kStackTraceLogNone);
        SetStackTraceTypeFor(kLogTypeError, kStackTraceLogScriptOnly);
        Parse(args);
        EXPECT_EQ(GetStackTraceTypeFor(kLogTypeError), kStackTraceLogScriptOnly);
        EXPECT_EQ(GetStackTraceTypeFor(kLogTypeLog), kStackTraceLogNone);
    }
}

TEST_F(BootOptionsTest, PlayerSettingsReplaceTheKindsTheOptionSet)
{
    Parse({"player", "-stackTraceLogType", "Full"});
    EXPECT_EQ(GetStackTraceTypeFor(kLogTypeLog), kStackTraceLogFull);
    // The player settings write their six stored kinds when they load.
    const StackTraceLogType stored[kLogTypeCount] = {kStackTraceLogNone, kStackTraceLogScriptOnly, kStackTraceLogNone,
                                                     kStackTraceLogNone, kStackTraceLogFull, kStackTraceLogNone};
    // Only index 4 is stored as Full, so the other entries show that a later write wins over the
    // option.
    for (int i = 0; i < kLogTypeCount; ++i)
        SetStackTraceTypeFor(i, stored[i]);
    for (int i = 0; i < kLogTypeCount; ++i)
        EXPECT_EQ(GetStackTraceTypeFor(i), stored[i]);
}

TEST_F(BootOptionsTest, OptionsOutliveTheCallersArgumentArray)
{
    {
        std::string program = "/app/player";
        std::string option = "-force-gfx-mt";
        std::string value = "2";
        std::vector<const char*> argv = {program.c_str(), "-frames", value.c_str(), option.c_str()};
        ParseBootOptions(static_cast<int>(argv.size()), argv.data());
        // The length is unchanged, so the text is overwritten in place, and a parser that kept
        // only the pointer would no longer find the option.
        option.assign(option.size(), 'x');   // the caller reuses its memory
    }
    // The strings and the array are destroyed by now, so both answers must come from copies.
    EXPECT_TRUE(HasCommandLineOption("force-gfx-mt"));
    EXPECT_EQ(Values("frames"), std::vector<std::string>({"2"}));
}
