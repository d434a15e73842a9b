/*
 * Checks how script stack traces are captured, cleaned and turned into text, and what happens to
 * exceptions that nobody catches. Some tests run a registered script method, so that a real script
 * frame is on the stack; others feed hand-built frames, raw text or exception chains straight to
 * StackTraceUtility. The project folder and the unhandled-exception subscriptions are process-wide
 * state, so tests set them before use. Cases that end the process run as death tests, in a child
 * process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Scripting/EngineScriptLibrary.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"
#include "Runtime/Testing/LogCapture.h"

using namespace OrvanEngine;

namespace
{
// A script method that asks for the log stack trace from inside a call.
struct TraceProbe : ScriptObject
{
    // The method is called through the invoker and returns nothing, so it leaves its results in
    // statics.
    static inline bool answered;
    static inline std::string processed, raw;
    static void Probe(int32_t mode)
    {
        // The marker text shows whether a call wrote to its outputs at all: a refused request must
        // leave "untouched" in both.
        core::string p("untouched"), r("untouched"), file("Game.cs");
        int32_t line = 7;
        answered = ExtractLogStackTrace("", p, r, 0, file, &line, static_cast<uint32_t>(mode), 0);
        processed = p.c_str();
        raw = r.c_str();
    }
};

// Registers the probe on the first call and looks it up by name and parameter count on each call.
// Any test that needs the class registered can call this first, whatever order the tests run in.
const ScriptMethod* ProbeMethod()
{
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        RegisterScriptImage("TestGame.dll").Class<TraceProbe>("Game", "TraceProbe").StaticMethod("Probe", &TraceProbe::Probe);
    }
    return FindScriptMethod(ScriptClassOf<TraceProbe>(), "Probe", 1, 0).method;
}

void Probe(int32_t mode)
{
    // Arguments are passed as an array of pointers to the values. Going through the invoker is
    // what puts the probe's frame on the script stack; a direct C++ call would leave no trace to
    // extract.
    void* args[] = {&mode};
    InvokeScriptMethod(ProbeMethod(), nullptr, args, nullptr);
}
} // namespace

// The three text forms of a log record's trace, by mode bit.
TEST(ScriptStackTrace, LogTraceFormsFollowTheModeBits)
{
    struct Row
    {
        uint32_t mode;
        bool answered;
        const char* raw;
        const char* processed;
    };
    const char* frame = "Game.TraceProbe:Probe (System.Int32)\n";
    const std::string withFile = std::string(frame) + "\n[Game.cs line 7]";
    // Post-processing drops the empty line between the frames and the location.
    const std::string withFileProcessed = std::string(frame) + "[Game.cs line 7]\n";
    // The first mode gets no answer, the second gives the frames alone, the third adds the file
    // and line that the probe passed in. The rows point into the strings above, which must
    // therefore outlive them.
    const Row rows[] = {
        {0x40000, false, "untouched", "untouched"},
        {0x4000, true, frame, frame},
        {0x1, true, withFile.c_str(), withFileProcessed.c_str()},
    };
    // The raw and processed texts differ in the last row only, where the empty line goes and a
    // final line break is added.
    for (const Row& r : rows)
    {
        Probe(static_cast<int32_t>(r.mode));
        EXPECT_EQ(r.answered, TraceProbe::answered) << r.mode;
        EXPECT_EQ(r.raw, TraceProbe::raw) << r.mode;
        EXPECT_EQ(r.processed, TraceProbe::processed) << r.mode;
    }
    // No script frame: both texts stay as they were.
    core::string p("untouched"), raw("untouched"), file;
    int32_t line = 0;
    // Called straight from the test body, with no script method running.
    EXPECT_FALSE(ExtractLogStackTrace("", p, raw, 0, file, &line, 0, 0));
    EXPECT_EQ("untouched", std::string(raw.c_str()));
    // A thread that is not attached to the runtime gets nothing.
    std::thread([&] { EXPECT_FALSE(ExtractLogStackTrace("", p, raw, 0, file, &line, 0, 0)); }).join();
}

TEST(ScriptStackTrace, ProjectFolderIsHandedOverOncePerProcess)
{
    // Makes the next post-processing count as the first of the process, whichever tests ran
    // before.
    ResetScriptStackTraceState();
    core::string out;
    PostprocessScriptStackTrace("A:B ()\n", out);
    EXPECT_EQ(kScriptProjectFolderPlaceholder, StackTraceUtility::GetProjectFolder());
    // A different value is planted so that a second hand-over would show by overwriting it.
    StackTraceUtility::SetProjectFolder(String::New("changed"));
    PostprocessScriptStackTrace("A:B ()\n", out);
    EXPECT_EQ("changed", StackTraceUtility::GetProjectFolder()) << "the second post-processing does not hand it over again";
    // The output was used for two calls and holds one line: the text is replaced, not appended to.
    EXPECT_EQ("A:B ()\n", std::string(out.c_str()));
    // Post-processing drops the bridge's own frames and the project folder.
    StackTraceUtility::SetProjectFolder(String::New("/proj/"));
    // The first line is the bridge's own frame and goes. In the second, "/proj/Game.cs:3" loses
    // the folder and becomes "Game.cs:3".
    PostprocessScriptStackTrace("OrvanEngine.StackTraceUtility:ExtractStackTrace ()\nGame.A:B () (at /proj/Game.cs:3)\n", out);
    EXPECT_EQ("Game.A:B () (at Game.cs:3)\n", std::string(out.c_str()));
}

TEST(ScriptStackTrace, ExceptionRecordCarriesMessageTracesAndTheFixedFile)
{
    Ref<ScriptTest::Recorder> r = New<ScriptTest::Recorder>();
    Ref<ExceptionObject> ex;
    // The last argument receives the exception, so it arrives here as an object instead of being
    // thrown through the test.
    InvokeScriptMethod(FindScriptMethod(ScriptClassOf<ScriptTest::Recorder>(), "Throw", 0, 0).method, r.Get(), nullptr, &ex);
    // The rest of the test uses the exception, so there is no point in going on without it.
    ASSERT_FALSE(ex.IsNullReference());
    ScriptExceptionInfo info;
    ExtractExceptionInfo(ex.Get(), info);
    EXPECT_EQ("InvalidOperationException: recorder failed", std::string(info.message.c_str()));
    EXPECT_EQ("Game.Recorder:Throw ()\n", std::string(info.rawStackTrace.c_str()));
    EXPECT_EQ("Game.Recorder:Throw ()\n", std::string(info.stackTrace.c_str()));
    EXPECT_EQ(kScriptExceptionFileNotAvailable, std::string(info.file.c_str()));
    // A filled record has line -1 for an unknown location, while the empty record further down
    // keeps 0.
    EXPECT_EQ(-1, info.line);
    EXPECT_EQ(0, info.errorNumber);

    // A failing extraction leaves the record empty and says which class was thrown.
    LogCapture log;
    ScriptExceptionInfo empty;
    // Null makes the extraction itself throw an ArgumentException, which is caught and reported by
    // its class name.
    ExtractExceptionInfo(nullptr, empty);
    EXPECT_TRUE(log.ExpectMessages({"Couldn't extract exception string from exception (another exception of class 'ArgumentException' was thrown while processing the stack trace)"}));
    EXPECT_EQ(503, log.Records()[0].line);
    EXPECT_EQ(1u, log.Records()[0].mode);
    EXPECT_TRUE(empty.message.empty());
    EXPECT_EQ(0, empty.line);

    // With a prefix, before the message.
    log.Clear();
    LogScriptException(ex.Get(), 9, "Prefix: ");
    EXPECT_TRUE(log.ExpectMessages({"Prefix: InvalidOperationException: recorder failed"}));
}

TEST(UnhandledExceptionHook, HandlerLogsTheChainAndEndsOnlyTheMainThread)
{
    // Handlers subscribed by earlier tests would also react to the events raised here. The same
    // call at the end keeps this test's handler from staying behind.
    UnsubscribeAllUnhandledException();
    UnhandledExceptionHandler::RegisterUECatcher();
    Ref<ExceptionObject> outer = NewExceptionObject(GetCoreScriptClass(kCoreException), "outer");
    outer->_innerException = NewExceptionObject(FindClassInImage(&GetCoreLibraryImage(), "System", "ArgumentException"), "inner");
    {
        LogCapture log;
        // On a second thread the handler logs the chain from the outside in and returns. The
        // thread is joined at once, so the messages are complete before they are checked.
        std::thread([&] { RaiseUnhandledExceptionEvent(outer); }).join();
        EXPECT_TRUE(log.ExpectMessages({"Unhandled Exception: Exception: outer", "Inner Exception: ArgumentException: inner"}));
    }
    // The same event on the main thread must end the process. The empty pattern accepts any
    // output, so only the death is checked.
    EXPECT_DEATH(RaiseUnhandledExceptionEvent(outer), "");
    // A script exception escaping a thread's body raises the event.
    LogCapture log;
    // RunScriptThreadEntry has to stop the exception, since one that leaves a std::thread function
    // ends the process.
    std::thread([] { RunScriptThreadEntry([](void*) { RaiseNullException("%s", "lost"); }, nullptr); }).join();
    EXPECT_TRUE(log.ExpectMessages({"Unhandled Exception: NullReferenceException: lost"}));
    UnsubscribeAllUnhandledException();
}

namespace
{
// An exception that leaves a noexcept function calls std::terminate, so no handler further up,
// including the test framework's, can catch it first.
void NothingCatchesThis() noexcept
{
    RaiseInvalidOperationException("%s", "escaped");
}
} // namespace

TEST(UnhandledExceptionHook, AnUncaughtScriptExceptionRaisesTheEventBeforeTheEnd)
{
    // The subscriber prints to stderr because that is what the pattern is matched against: finding
    // "event: escaped" proves that the event was raised before the process died. The subscription
    // is made in the child and does not reach later tests.
    EXPECT_DEATH(
        {
            UnsubscribeAllUnhandledException();
            SubscribeUnhandledException([](const Ref<ExceptionObject>& e) { std::fprintf(stderr, "event: %s\n", e->GetMessage().c_str()); });
            NothingCatchesThis();
        },
        "event: escaped");
}

// The stack-trace texts of StackTraceUtility: frame lines, post-processing and
// the text of an exception chain.
namespace
{
std::string RaisedMessage(Ref<ScriptObject> notAnException)
{
    try
    {
        Ref<String> m, t;
        StackTraceUtility::ExtractStringFromExceptionInternal(notAnException, &m, &t);
    }
    catch (const ArgumentException& e)
    {
        return e.Object()->GetMessage();
    }
    return "<none>";
}
} // namespace
TEST(StackTraceTexts, FrameLinesNameClassMethodAndParametersAndTheFileWhenKnown)
{
    StackTraceUtility::SetProjectFolder(String::New("/proj/"));
    // Called for its registration; the lookup below needs the class to exist.
    ProbeMethod();
    const ScriptMethod* probe = FindScriptMethod(ScriptClassOf<TraceProbe>(), "Probe", 1, 0).method;
    const ScriptMethod* extract = FindScriptMethod(FindClassInImage(FindScriptImage(kEngineImageName), "OrvanEngine", "StackTraceUtility"), "ExtractStackTrace", 0, 0).method;
    // Has a name but no class, so no "class:method" text can be made for its frame.
    ScriptMethod noClass;
    noClass.name = "Lost";
    // Five cases: a file inside the project folder, no file, no method, a method without a class,
    // and a file outside the folder. The third and fourth give no line; the last keeps its full
    // path. The bridge's own frame is printed here, as dropping it is left to post-processing.
    const ScriptStackFrame frames[] = {{probe, "/proj/Game/Probe.cs", 12}, {probe, "", 0}, {nullptr, "x.cs", 1}, {&noClass, "", 0}, {extract, "/other/S.cs", 5}};
    const ScriptStackFrame* pointers[] = {&frames[0], &frames[1], &frames[2], &frames[3], &frames[4]};
    EXPECT_EQ(StackTraceUtility::FormatStackFrames(pointers),
              "Game.TraceProbe:Probe (System.Int32) (at Game/Probe.cs:12)\n"
              "Game.TraceProbe:Probe (System.Int32)\n"
              "OrvanEngine.StackTraceUtility:ExtractStackTrace () (at /other/S.cs:5)\n");
    // A null frame pointer is an error, unlike a frame whose method is null, which is skipped.
    const ScriptStackFrame* withNull[] = {&frames[0], nullptr};
    EXPECT_THROW(StackTraceUtility::FormatStackFrames(withNull), NullReferenceException);
    // Other tests share the folder setting, so it is put back to empty.
    StackTraceUtility::SetProjectFolder(String::New(""));
}

TEST(StackTraceTexts, PostprocessingCleansLinesAndStopsAtTheCoroutineStepperWhenStripping)
{
    StackTraceUtility::SetProjectFolder(String::New("/proj/"));
    // Each line stands for one rule. The Door line carries most of them: the leading "at", the
    // bracketed offset, the "in:" marker, the project folder and a backslash in the path.
    const std::string raw =
        "OrvanEngine.StackTraceUtility:ExtractStackTrace ()\n"
        "  OrvanEngine.Debug:Log (System.Object)\n"
        "\n"
        "at Game.Door:Open (System.Int32) [0x0001f] in: /proj/Game\\Door.cs:14\n"
        "System.Collections.Generic.List`1:ForEach (System.Action)\n"
        "System.Array:Sort (System.Int32[])\n"
        "System.Linq:Select (System.Func)\n"
        "<native> Game.Door:Bridge ()\n"
        "<native call>\n"
        "OrvanEngine.SetupCoroutine:InvokeMoveNext (System.Collections.IEnumerator,System.IntPtr)\n"
        "Game.Below:Hidden ()\n";
    // Stripping drops the List and Array frames, shortens the Linq one to its method name, removes
    // "<native call>" and ends the text at the coroutine stepper, so the frame below it never
    // shows.
    EXPECT_EQ(ToUTF8(StackTraceUtility::PostprocessStacktrace(String::New(raw), true)),
              "Game.Door:Open (System.Int32) (at Game/Door.cs:14)\n"
              "System.Linq:Select\n"
              "Game.Door:Bridge ()\n");
    // Without stripping, just the first three lines go: the bridge's own frame, the log call and
    // the empty line. The location and the "<native>" marker are still cleaned up.
    EXPECT_EQ(ToUTF8(StackTraceUtility::PostprocessStacktrace(String::New(raw), false)),
              "Game.Door:Open (System.Int32) (at Game/Door.cs:14)\n"
              "System.Collections.Generic.List`1:ForEach (System.Action)\n"
              "System.Array:Sort (System.Int32[])\n"
              "System.Linq:Select (System.Func)\n"
              "Game.Door:Bridge ()\n"
              "<native call>\n"
              "OrvanEngine.SetupCoroutine:InvokeMoveNext (System.Collections.IEnumerator,System.IntPtr)\n"
              "Game.Below:Hidden ()\n");
    // Null gives empty text here, while IsSystemFrameLine below throws for it.
    EXPECT_EQ(ToUTF8(StackTraceUtility::PostprocessStacktrace(nullptr, true)), "");
    EXPECT_TRUE(StackTraceUtility::IsSystemFrameLine(String::New("System.String:Concat ()")));
    // "System" inside a longer name is not enough; this line starts with "Game".
    EXPECT_FALSE(StackTraceUtility::IsSystemFrameLine(String::New("Game.Systems:Run ()")));
    EXPECT_THROW(StackTraceUtility::IsSystemFrameLine(nullptr), NullReferenceException);
    StackTraceUtility::SetProjectFolder(String::New(""));
}

TEST(StackTraceTexts, AnExceptionChainGivesTheInnermostLineAndTheInnermostTraceFirst)
{
    Ref<ExceptionObject> outer = NewExceptionObject(GetCoreScriptClass(kCoreException), "outer");
    // A message of blanks counts as none: the line for this level reads "Rethrow as
    // ArgumentException", with no colon or text after it.
    Ref<ExceptionObject> middle = NewExceptionObject(FindClassInImage(&GetCoreLibraryImage(), "System", "ArgumentException"), "  ");
    Ref<ExceptionObject> inner = NewExceptionObject(FindClassInImage(&GetCoreLibraryImage(), "System", "InvalidOperationException"), "inner");
    outer->_innerException = middle;
    middle->_innerException = inner;
    // These exceptions are never thrown, so their frames are filled in by hand.
    outer->capturedFrames = {"Game.A:Outer ()"};
    middle->capturedFrames = {"Game.B:Middle ()"};
    inner->capturedFrames = {"Game.C:Inner ()", "Game.C:Caller ()"};
    Ref<String> message, trace;
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, &message, &trace);
    // The message comes from the innermost exception alone; outer messages appear only in the
    // rethrow lines of the trace.
    EXPECT_EQ(ToUTF8(message), "InvalidOperationException: inner");
    EXPECT_EQ(ToUTF8(trace),
              "Game.C:Inner ()\nGame.C:Caller ()\n"
              "Rethrow as ArgumentException\n"
              "Game.B:Middle ()\n"
              "Rethrow as Exception: outer\n"
              "Game.A:Outer ()\n");
    // Null and an object of the wrong class are told apart by their messages.
    EXPECT_EQ(RaisedMessage(nullptr), "ExtractStringFromExceptionInternal called with null exception");
    EXPECT_EQ(RaisedMessage(New<TraceProbe>()), "ExtractStringFromExceptionInternal called with an object that is not an exception");
}

// Markers that repeat on one line and chain levels without frames keep their exact text.
TEST(StackTraceTexts, RepeatedMarkersAndFramelessChainLevelsKeepTheirText)
{
    StackTraceUtility::SetProjectFolder(String::New("/proj/"));
    // Both markers go, and so do both copies of the folder: "/proj/x//proj/y.cs" becomes "x/"
    // followed by "y.cs".
    EXPECT_EQ(ToUTF8(StackTraceUtility::PostprocessStacktrace(String::New("<native> <native> Game.A:B () in: /proj/x//proj/y.cs:1\n"), false)),
              "Game.A:B () (at x/y.cs:1)\n");
    StackTraceUtility::SetProjectFolder(String::New(""));

    Ref<ExceptionObject> outer = NewExceptionObject(GetCoreScriptClass(kCoreException), "outer");
    Ref<ExceptionObject> inner = NewExceptionObject(FindClassInImage(&GetCoreLibraryImage(), "System", "InvalidOperationException"), "inner");
    outer->_innerException = inner;
    // The outer exception gets no frames, so its rethrow line is followed by an empty line where
    // they would have been.
    inner->capturedFrames = {"Game.C:Inner ()"};
    Ref<String> message, trace;
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, &message, &trace);
    EXPECT_EQ(ToUTF8(trace), "Game.C:Inner ()\nRethrow as Exception: outer\n\n");
}
