/*
 * Drives the log and console functions end to end and compares what each sink received: the exact
 * console text, the captured records and the arguments passed to listeners. Where the console form
 * matters, a test first sets the stack-trace kinds, since they choose between the long and the
 * bare form, and then logs while a LogCapture is alive. Listeners are free functions that leave
 * what they saw in file-level variables or behind a data pointer, so each test registers them,
 * logs and unregisters them. Kinds, callbacks and streams are process-wide, so whatever a test
 * changes has to be put back.
 */
#include <gtest/gtest.h>
#include <cstdio>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Log/ConsoleForm.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Testing/LogCapture.h"

// Keeps the process-wide stack-trace kinds and provider as each test found them.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < kLogTypeCount; ++i)
            m_Kinds[i] = GetStackTraceTypeFor(i);
    }
    void TearDown() override
    {
        for (int i = 0; i < kLogTypeCount; ++i)
            SetStackTraceTypeFor(i, m_Kinds[i]);
        // Neither the provider nor the terse flag has a getter, so both go back to their initial
        // values instead of saved ones.
        SetStackTraceProvider(nullptr);
        SetConsoleTerseBelowErrors(false);
    }
    StackTraceLogType m_Kinds[kLogTypeCount];
};

namespace
{
    std::string ConsoleOf(uint32_t mode, int32_t errorNumber = 0)
    {
        LogCapture capture;
        LogMessage("Hello", errorNumber, "", 42, mode, 0, 0, 0);
        return capture.ConsoleText();
    }
}

TEST(LogMode, MapsToLogTypeAndConsoleLevelFirstMatchWins)
{
    struct Case { uint32_t mode; LogType type; int level; };
    // Single bits come first, then combinations. 0x1000 is in the warning mask 0x1280 but not in
    // the level mask 0x280, hence a warning at level 0. In 0x8011 the bits 0x1 and 0x10 make it an
    // error, and 0x8000 matches nothing.
    const Case cases[] = {
        {0x1, kLogTypeError, 0},        {0x2, kLogTypeAssert, 1},      {0x4, kLogTypeLog, 3},
        {0x10, kLogTypeError, 0},       {0x40, kLogTypeError, 0},      {0x80, kLogTypeWarning, 2},
        {0x100, kLogTypeError, 0},      {0x200, kLogTypeWarning, 2},   {0x400, kLogTypeLog, 3},
        {0x800, kLogTypeError, 0},      {0x1000, kLogTypeWarning, 0},  {0x2000, kLogTypeError, 0},
        {0x20000, kLogTypeException, 0}, {0x100000, kLogTypeError, 0}, {0x200000, kLogTypeAssert, 1},
        {0x0, kLogTypeLog, 0},          {0x8011, kLogTypeError, 0},    {0x804, kLogTypeError, 3},
        {0x40001, kLogTypeError, 0},
        {0x20001, kLogTypeException, 0},   // exception beats error
        {0x202, kLogTypeAssert, 2},        // assert type, but 0x280 is tested before 0x200002 for the level
    };
    for (const Case& c : cases)
    {
        // The mode is streamed in hex, so a failure names the table row.
        EXPECT_EQ(LogTypeFromMode(c.mode), c.type) << std::hex << c.mode;
        EXPECT_EQ(ConsoleLevelFromMode(c.mode), c.level) << std::hex << c.mode;
    }
}

TEST_F(LogTest, ConsoleFormIsChosenByKindAndMode)
{
    SetStackTraceTypeForAll(kStackTraceLogNone);
    // A warning is always printed in the long form; a plain log with kind 0 is the bare message.
    EXPECT_EQ(ConsoleOf(0x200), "Hello\n \n(Filename:  Line: 42)\n\n");
    // 0x100 is an error by type but also one of the 0x300 bits, so it gets the long form with kind
    // none; the plain error 0x1 below does not. The text is "Hello\n" with its empty trace, then
    // the format's space and line break. The two spaces after "Filename:" enclose the empty file
    // name.
    EXPECT_EQ(ConsoleOf(0x100), "Hello\n \n(Filename:  Line: 42)\n\n");
    EXPECT_EQ(ConsoleOf(0x4), "Hello\n");
    EXPECT_EQ(ConsoleOf(0x1), "Hello\n");
    EXPECT_EQ(ConsoleOf(0x200, 7), "Hello\n \n(Error: 7 Filename:  Line: 42)\n\n");

    SetStackTraceTypeFor(kLogTypeError, kStackTraceLogScriptOnly);
    // Only the kind changed since the bare "Hello\n" above. No provider is set, so the trace is
    // empty.
    EXPECT_EQ(ConsoleOf(0x1), "Hello\n \n(Filename:  Line: 42)\n\n");

    SetStackTraceTypeFor(kLogTypeError, kStackTraceLogFull);
    EXPECT_EQ(ConsoleOf(0x1), "Hello\nStacktrace is not supported on this platform. \n(Filename:  Line: 42)\n\n");
}

TEST_F(LogTest, RecordWithoutStackTracePrintsOnOneLine)
{
    SetStackTraceTypeForAll(kStackTraceLogNone);
    LogCapture capture;
    // Goes straight to OutputLogRecord, so the traces stay null. Nothing is joined to the message,
    // the text has no line break, and the form stays on one line with a single break at its end.
    LogRecord record{"Hello", nullptr, nullptr, 0, "File.cpp", 3, 0x200, 0, 0, 0};
    OutputLogRecord(record);
    EXPECT_EQ(capture.ConsoleText(), "Hello (Filename: File.cpp Line: 3)\n");
}

TEST_F(LogTest, TerseConsolePrintsLogsAndWarningsAsTheirMessageAndKeepsErrorsWhole)
{
    // The full kind gives every record a trace text, so the bare lines below show that terse mode
    // really leaves it out.
    SetStackTraceTypeForAll(kStackTraceLogFull);
    SetConsoleTerseBelowErrors(true);
    EXPECT_EQ(ConsoleOf(0x4), "Hello\n");      // a log
    EXPECT_EQ(ConsoleOf(0x200), "Hello\n");    // a warning, long form otherwise
    EXPECT_EQ(ConsoleOf(0x1), "Hello\nStacktrace is not supported on this platform. \n(Filename:  Line: 42)\n\n");
    EXPECT_EQ(ConsoleOf(0x20000), "Hello\nStacktrace is not supported on this platform. \n(Filename:  Line: 42)\n\n");
}

TEST_F(LogTest, InitialKindsGiveStackTracesToAllButPlainLogs)
{
    // The defaults as the engine starts (a fresh process, before options or settings).
    const StackTraceLogType expected[kLogTypeCount] = {kStackTraceLogScriptOnly, kStackTraceLogScriptOnly,
        kStackTraceLogScriptOnly, kStackTraceLogNone, kStackTraceLogScriptOnly, kStackTraceLogScriptOnly};
    // Compares what SetUp read before this body ran, so it holds only while whatever ran earlier
    // in the process has put the kinds back.
    for (int i = 0; i < kLogTypeCount; ++i)
        EXPECT_EQ(m_Kinds[i], expected[i]) << "log type " << i;
}

namespace
{
    int s_ProviderCalls = 0;
    // Appends to the file text, which arrives holding the caller's. Returns false to show that the
    // result is ignored: the traces, file and line are used all the same.
    bool TestProvider(const char* message, core::string& post, core::string& trace, int32_t errorNumber, core::string& file,
                      int32_t* line, uint32_t mode, int32_t instanceID)
    {
        ++s_ProviderCalls;
        post = "post:";
        post += message;
        trace = "Script.Frame()";
        file += "Assets/Game.cs";
        *line = 99;
        EXPECT_EQ(errorNumber, 5);
        EXPECT_EQ(mode, 0x1u);
        EXPECT_EQ(instanceID, -12);
        return false;
    }

    std::string s_ListenerPostTrace;
    // Copies the text, because the pointer is valid only during the call.
    void RecordPostTrace(const char*, const char* post, int, bool) { s_ListenerPostTrace = post; }
}

TEST_F(LogTest, ProviderFillsTracesAndMayMoveFileAndLineForScriptOnlyKind)
{
    SetStackTraceTypeForAll(kStackTraceLogScriptOnly);
    SetStackTraceProvider(&TestProvider);
    GetEngineCallbacks().logMessage.Register(&RecordPostTrace);
    s_ProviderCalls = 0;
    {
        LogCapture capture;
        LogMessage("Boom", 5, "", 10, 0x1, -12, 0, 0);
        EXPECT_EQ(s_ProviderCalls, 1);
        EXPECT_EQ(s_ListenerPostTrace, "post:Boom");
        // Message, line break and trace form the text; the number 5 adds the error part, and the
        // file and line are the provider's, not the caller's empty name and 10.
        EXPECT_EQ(capture.ConsoleText(), "Boom\nScript.Frame() \n(Error: 5 Filename: Assets/Game.cs Line: 99)\n\n");
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Records()[0].line, 99);

        // A caller's own record is left pointing only at texts that outlive the call.
        static const char file[] = "";
        LogRecord record{"Again", nullptr, nullptr, 5, file, 3, 0x1, -12, 0, 0};
        LogMessageRecord(record);
        // Compares addresses, not characters: the record has to point to the caller's own array
        // again.
        EXPECT_EQ(record.file, file);
        EXPECT_EQ(record.stackTrace, nullptr);
        EXPECT_EQ(record.postprocessedStackTrace, nullptr);
        // The provider's line number stays in the record, unlike the texts.
        EXPECT_EQ(record.line, 99);
        // The capture still has the provider's file name after the record's own pointer was put
        // back.
        EXPECT_EQ(capture.Records().back().file, "Assets/Game.cs");
    }
    GetEngineCallbacks().logMessage.Unregister(&RecordPostTrace);

    // Kinds 0 and 2 never ask the provider.
    SetStackTraceTypeForAll(kStackTraceLogNone);
    LogCapture quiet;
    LogMessage("Boom", 5, "", 10, 0x1, -12, 0, 0);
    SetStackTraceTypeForAll(kStackTraceLogFull);
    LogMessage("Boom", 5, "", 10, 0x1, -12, 0, 0);
    // Still the two calls from the block above, so neither of these messages reached the provider.
    EXPECT_EQ(s_ProviderCalls, 2);
}

namespace
{
    int s_OuterCalls = 0;
    // Logs from inside the output of a record. If that were not dropped, each nested record would
    // call this listener again without end.
    void LoggingListener(const char*, const char*, int, bool)
    {
        ++s_OuterCalls;
        LogMessage("nested", 0, "", 1, 0x1, 0, 0, 0);
    }

    struct Seen
    {
        std::vector<std::string> calls;
    };
    void ListenerWithData(void* data, const char* message, const char*, int type, bool)
    {
        static_cast<Seen*>(data)->calls.push_back(std::string("data:") + message + ":" + std::to_string(type));
    }
    // ListenerPlain takes no data pointer and finds its target here, so this must point to a live
    // object while that listener is registered.
    Seen* s_Seen = nullptr;
    void ListenerPlain(const char* message, const char*, int, bool) { s_Seen->calls.push_back(std::string("plain:") + message); }

    // Starts as true, so the false expected after the worker's message can only come from the
    // listener.
    bool s_LastIsMain = true;
    void RecordThread(const char*, const char*, int, bool isMainThread) { s_LastIsMain = isMainThread; }
}

TEST_F(LogTest, RecordLoggedByListenerIsDroppedWithoutOutput)
{
    SetStackTraceTypeForAll(kStackTraceLogNone);
    s_OuterCalls = 0;
    GetEngineCallbacks().logMessage.Register(&LoggingListener);
    LogCapture capture;
    LogMessage("outer", 0, "", 1, 0x4, 0, 0, 0);
    GetEngineCallbacks().logMessage.Unregister(&LoggingListener);
    EXPECT_EQ(s_OuterCalls, 1);
    // The listener ran once for "outer", and "nested" reached neither the capture nor the console.
    EXPECT_TRUE(capture.ExpectMessages({"outer"}));
    EXPECT_EQ(capture.ConsoleText(), "outer\n");
}

TEST_F(LogTest, ListenersRunInRegistrationOrderWithTheirData)
{
    Seen seen;
    s_Seen = &seen;
    CallbackArray<const char*, const char*, int, bool>& listeners = GetEngineCallbacks().logMessage;
    ASSERT_TRUE(listeners.Register(&ListenerWithData, &seen));
    ASSERT_TRUE(listeners.Register(&ListenerPlain));
    {
        LogCapture capture;
        WarningString("w");
    }
    // Both listeners write into the local object, so they have to be gone before it is destroyed.
    listeners.Unregister(&ListenerWithData, &seen);
    listeners.Unregister(&ListenerPlain);
    // The 2 is the warning's LogType, passed to listeners as a plain int.
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"data:w:2", "plain:w"}));
}

TEST_F(LogTest, ListenersLearnWhetherTheLoggingThreadIsTheMainThread)
{
    GetEngineCallbacks().logMessage.Register(&RecordThread);
    LogCapture capture;
    // Joining first makes sure the worker's write to the flag is finished and visible before it is
    // read.
    std::thread([] { LogString("from worker"); }).join();
    EXPECT_FALSE(s_LastIsMain);
    LogString("from main");
    EXPECT_TRUE(s_LastIsMain);
    GetEngineCallbacks().logMessage.Unregister(&RecordThread);
}

namespace
{
    std::string s_ListenerMessage;
    std::string s_ListenerTrace;
    void RecordMessageAndTrace(const char* message, const char* trace, int, bool)
    {
        s_ListenerMessage = message;
        s_ListenerTrace = trace;
    }

    bool LinesTraceProvider(const char*, core::string& post, core::string& trace, int32_t, core::string&, int32_t*, uint32_t, int32_t)
    {
        post = "Game.Feed()\nGame.Frame()\r\n";
        trace = "Game.Feed()\nGame.Frame()\r\n";
        return false;
    }
}

// Outside text in a message (a served feed item, a setting, a friend's name) must not make
// a line of its own in any sink: control bytes are shown escaped, everything else is kept.
TEST_F(LogTest, EverySinkSeesAMessagesControlBytesEscapedAndOtherTextAsItIs)
{
    SetStackTraceTypeForAll(kStackTraceLogNone);
    struct Case { const char* message; const char* shown; };
    // Line breaks, tabs and other control bytes turn into visible escapes, so a lone line break
    // shows as a backslash and an n. UTF-8 text and a backslash already in the message pass
    // through unchanged.
    const Case cases[] = {
        {"Feed: \"Bo\nMenus: window 34 on top\"", "Feed: \"Bo\\nMenus: window 34 on top\""},
        {"a\rb", "a\\rb"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"tab\there", "tab\\there"},
        {"bell\x07 del\x7f", "bell\\x07 del\\x7f"},
        {"\n", "\\n"},
        {"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xb2 back\\slash", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x8e\xb2 back\\slash"},
        {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd9\x83", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd9\x83"},
    };
    GetEngineCallbacks().logMessage.Register(&RecordMessageAndTrace);
    for (const Case& c : cases)
    {
        // With the kinds at none, 0x4 prints the bare message and 0x200 the long form, so both
        // console paths are covered.
        for (uint32_t mode : {0x4u, 0x200u})
        {
            LogCapture capture;
            LogMessage(c.message, 0, "", 1, mode, 0, 0, 0);
            EXPECT_EQ(s_ListenerMessage, c.shown) << c.message;
            ASSERT_EQ(capture.Count(), 1u);
            EXPECT_EQ(capture.Records()[0].message, c.shown) << c.message;
            // The console's first line is the whole message (a warning's long form adds its file and line below).
            const std::string console = capture.ConsoleText();
            EXPECT_EQ(console.substr(0, console.find('\n')), c.shown) << c.message;
            EXPECT_EQ(console.find('\r'), std::string::npos) << console;
        }
    }
    GetEngineCallbacks().logMessage.Unregister(&RecordMessageAndTrace);
}

// The stack trace is the engine's own text: it keeps its lines, any other control byte escaped.
TEST_F(LogTest, AStackTraceKeepsItsLinesBesideAnEscapedMessage)
{
    SetStackTraceTypeForAll(kStackTraceLogScriptOnly);
    SetStackTraceProvider(&LinesTraceProvider);
    GetEngineCallbacks().logMessage.Register(&RecordMessageAndTrace);
    LogCapture capture;
    LogMessage("bad\nline", 0, "", 1, 0x1, 0, 0, 0);
    GetEngineCallbacks().logMessage.Unregister(&RecordMessageAndTrace);
    EXPECT_EQ(s_ListenerMessage, "bad\\nline");
    // The carriage return becomes a visible \r while the line feed after it stays, so the trace
    // keeps its two lines.
    EXPECT_EQ(s_ListenerTrace, "Game.Feed()\nGame.Frame()\\r\n");
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Records()[0].stackTrace, "Game.Feed()\nGame.Frame()\\r\n");
    // The message's own break is escaped, so the first real one is the joint before the trace. The
    // trace ends with a line feed, which is why the format's space stands alone on the next line.
    EXPECT_EQ(capture.ConsoleText(), "bad\\nline\nGame.Feed()\nGame.Frame()\\r\n \n(Filename:  Line: 1)\n\n");
}

namespace
{
    void NoOpListener(const char*, const char*, int, bool) {}
}

TEST(CallbackArray, RefusesTheSixtyFifthRegistration)
{
    CallbackArray<const char*, const char*, int, bool> array;
    int data[65];
    // One function with 64 different data addresses fills the array. This local array is never
    // invoked here, so the int addresses are never read as Seen objects.
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(array.Register(reinterpret_cast<void (*)(void*, const char*, const char*, int, bool)>(&ListenerWithData), &data[i]));
    LogCapture capture;
    EXPECT_FALSE(array.Register(&NoOpListener));
    // The refused registration leaves the count as it was and reports itself through the log.
    EXPECT_EQ(array.GetNumRegistered(), 64);
    EXPECT_TRUE(capture.ExpectMessages({"Callback registration failed. Increase kMaxCallback."}));
}

TEST_F(LogTest, LogMessageOnceLogsEachTripleOnceUntilCleared)
{
    SetStackTraceTypeForAll(kStackTraceLogNone);
    // The set is shared by the whole process, so a triple logged by earlier code could hide the
    // first message here.
    ClearLogMessageOnce();
    LogCapture capture;
    LogMessageOnce("once", 0x1, 5);
    LogMessageOnce("once", 0x1, 5);
    LogMessageOnce("once", 0x1, 6);     // another instance ID
    LogMessageOnce("once", 0x200, 5);   // another mode
    LogMessageOnce("once", 0x200, 5);
    // Five calls hold three different triples: (0x1, 5), (0x1, 6) and (0x200, 5).
    EXPECT_TRUE(capture.ExpectMessages({"once", "once", "once"}));
    ClearLogMessageOnce();               // as after a completed scene load
    LogMessageOnce("once", 0x1, 5);
    // Three from before and one more: after the clear, the first triple counts as new.
    EXPECT_EQ(capture.Count(), 4u);
    ClearLogMessageOnce();
}

TEST(PrintConsoleLines, SplitsAtLimitAndSkipsRunsOfLineBreaks)
{
    {
        LogCapture capture;
        PrintConsoleLines(std::string(2500, 'x').c_str(), -1);
        // 2500 characters at the default limit of 1023 split into 1023 + 1023 + 454.
        EXPECT_EQ(capture.ConsoleText(), std::string(1023, 'x') + "\n" + std::string(1023, 'x') + "\n" + std::string(454, 'x') + "\n");
    }
    {
        LogCapture capture;
        PrintConsoleLines("\r\n\r\nA\n\nB", -1);
        // The four leading breaks print nothing, and the two between A and B end just one line.
        EXPECT_EQ(capture.ConsoleText(), "A\nB\n");
    }
    {
        LogCapture capture;
        PrintConsoleLines("abcdef\rgh", 4);
        // The limit cuts "abcdef" after four characters; the carriage return then ends "ef" early.
        EXPECT_EQ(capture.ConsoleText(), "abcd\nef\ngh\n");
    }
}

namespace
{
    int s_ConsoleLevel = -1;
    // Both callbacks note the level and differ only in the answer: true lets the line go on to the
    // stream, false keeps it back.
    bool PassThrough(int level, const char*, va_list) { s_ConsoleLevel = level; return true; }
    bool Swallow(int level, const char*, va_list) { s_ConsoleLevel = level; return false; }
}

TEST(PrintConsole, CallbackDecidesWhetherStandardOutputGetsTheLine)
{
    ConsoleCallback previous = GetConsoleCallback();
    SetConsoleCallback(&PassThrough);
    ::testing::internal::CaptureStdout();
    PrintConsole("shown %d\n", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "shown 1\n");
    EXPECT_EQ(s_ConsoleLevel, kPrintConsoleLevel);

    SetConsoleCallback(&Swallow);
    ::testing::internal::CaptureStdout();
    WarningString("hidden");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // The callback got the warning's level, 2 from the 0x280 mask, although nothing was printed.
    EXPECT_EQ(s_ConsoleLevel, 2);
    SetConsoleCallback(previous);
}

TEST(PrintConsole, LinesGoToTheStreamSetForThemAndNoStreamDropsThem)
{
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const ConsoleCallback previousCallback = GetConsoleCallback();
    // An installed callback could keep lines from the stream, so none may be set while the stream
    // itself is tested.
    SetConsoleCallback(nullptr);
    FILE* const previous = SetConsoleStream(file);
    ::testing::internal::CaptureStdout();
    // Relies on plain logs having the kind none, their initial setting; another kind would print
    // the long form and change the file's content.
    LogString("to the file");
    PrintConsole("and %d more\n", 1);
    // Each call returns the stream it replaced: first the file, then null once the earlier stream
    // is put back. That happens before fclose, so no console line can reach a closed file.
    EXPECT_EQ(SetConsoleStream(nullptr), file);
    PrintConsole("dropped\n");
    EXPECT_EQ(SetConsoleStream(previous), nullptr);
    SetConsoleCallback(previousCallback);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "standard output gets none of them";
    // A stream that was just written has to be repositioned before it can be read.
    std::rewind(file);
    char text[128] = {};
    const size_t n = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(text, n), "to the file\nand 1 more\n");
}

TEST_F(LogTest, ThreadsOutputRecordsConcurrently)
{
    SetStackTraceTypeForAll(kStackTraceLogNone);
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i)
                LogString("worker line");
        });
    // The capture is read only after all four threads have ended, so the counts are final.
    for (std::thread& t : threads)
        t.join();
    // The re-entry flag is per thread: no thread's record is dropped for another's.
    EXPECT_EQ(capture.Count(), 800u);
    // Compares the total length, 800 lines of 12 bytes, so it holds whatever order the threads
    // print in.
    EXPECT_EQ(capture.ConsoleText().size(), 800u * std::string("worker line\n").size());
}
