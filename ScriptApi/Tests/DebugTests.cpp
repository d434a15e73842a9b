// Script logging: the logger's filter, the default handler's records, and the log
// callbacks of the application.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Threads/ThreadId.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
// One call as the handler saw it. The arguments are kept as text, and the context as a bare
// address that does not keep the object alive.
struct HandlerEntry
{
    LogType type;
    std::string format;
    std::vector<std::string> args;
    const ScriptObject* context;
    bool exception;
};

// Records what a logger hands on.
class RecordingHandler : public ILogHandler
{
public:
    std::vector<HandlerEntry> entries;
    // The format arrives as a view and the arguments belong to the caller, so both are copied for
    // checks made after the call.
    void LogFormat(LogType logType, const Ref<Object>& context, std::string_view format, LogFormatArgs args) override
    {
        HandlerEntry e{logType, std::string(format), {}, context.Get(), false};
        for (const FormatArg& a : args)
        {
            std::string text;
            a.AppendTo(text, "");
            e.args.push_back(text);
        }
        entries.push_back(e);
    }
    void LogException(const Ref<ExceptionObject>&, const Ref<Object>& context) override { entries.push_back({LogType::Exception, "", {}, context.Get(), true}); }
};

struct DebugLog : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterDebugBindings();
        RegisterApplicationLogBindings();
    }
    // The logger behind Debug is shared by all tests, so its switch and filter go back to passing
    // everything, whatever a test did to them.
    void TearDown() override
    {
        Logger& logger = Debug::get_logger();
        logger.set_logEnabled(true);
        logger.set_filterLogType(LogType::Log);
        ScriptWorld::TearDown();
    }
};
} // namespace

TEST_F(DebugLog, TheFilterPassesTypesUpToItsLevelAndExceptionsWhileEnabled)
{
    const struct
    {
        LogType filter;
        bool enabled;
        const char* passing;   // one letter per type 0..4 that passes (e a w l x)
    } cases[] = {
        {LogType::Log, true, "eawlx"},
        {LogType::Warning, true, "eaw-x"},
        {LogType::Error, true, "e---x"},
        {static_cast<LogType>(-1), true, "----x"},
        {LogType::Log, false, "-----"},
    };
    // The types count from 0 in the order of the letters, and a type passes if its number is not
    // above the filter's. Warning is 2, so 0, 1 and 2 pass and Log, 3, does not: "eaw-x". At -1 no
    // ordinary type passes, but exceptions still do; only the disabled logger stops those.
    for (const auto& c : cases)
    {
        auto handler = std::make_shared<RecordingHandler>();
        Logger logger(handler);
        logger.set_filterLogType(c.filter);
        logger.set_logEnabled(c.enabled);
        std::string passed;
        for (int t = 0; t <= 4; ++t)
        {
            const size_t before = handler->entries.size();
            // Exceptions have a call of their own, so type 4 cannot be sent through Log like the
            // others.
            if (t == 4)
                logger.LogException(NewExceptionObject(GetCoreScriptClass(kCoreException), "x"), nullptr);
            else
                logger.Log(static_cast<LogType>(t), "m");
            passed += handler->entries.size() > before ? "eawlx"[t] : '-';
            // The query must agree with what really reached the handler, for each type and filter.
            EXPECT_EQ(logger.IsLogTypeAllowed(static_cast<LogType>(t)), passed.back() != '-');
        }
        EXPECT_EQ(passed, c.passing) << "filter " << static_cast<int>(c.filter) << (c.enabled ? "" : " disabled");
    }
}

TEST_F(DebugLog, PlainAndTaggedMessagesGoThroughFormatsThatNeverReadTheirText)
{
    auto handler = std::make_shared<RecordingHandler>();
    Logger logger(handler);
    // The braces look like a placeholder. The message has to travel as an argument of a fixed
    // format, otherwise formatting would read it and fail or change it.
    logger.Log(LogType::Warning, "a {0} b");
    logger.Log(nullptr);
    logger.LogError("net", 42);
    ASSERT_EQ(handler->entries.size(), 3u);
    EXPECT_EQ(handler->entries[0].type, LogType::Warning);
    // Applies the recorded format to the recorded argument, as a real handler would, and must get
    // the message back unchanged.
    EXPECT_EQ(EngineString::Format(handler->entries[0].format, {handler->entries[0].args[0]}), "a {0} b");
    // A null message is logged as the word "Null" and is neither skipped nor raised.
    EXPECT_EQ(handler->entries[1].args, std::vector<std::string>{"Null"});
    EXPECT_EQ(handler->entries[2].type, LogType::Error);
    EXPECT_EQ(EngineString::Format(handler->entries[2].format, {handler->entries[2].args[0], handler->entries[2].args[1]}), "net: 42");
}

TEST_F(DebugLog, ALoggerWithoutHandlerRaisesOnlyForWhatPassesItsFilter)
{
    Logger logger(nullptr);
    logger.set_filterLogType(LogType::Warning);
    // The filter is asked before the handler is touched, so a message that is filtered out never
    // meets the null handler.
    EXPECT_NO_THROW(logger.Log(LogType::Log, "filtered"));
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { logger.Log(LogType::Error, "passes"); }), "");
}

TEST_F(DebugLog, DebugCallsReachTheEngineLogWithTheModeOfTheirTypeAndTheBindingsLine)
{
    LogCapture log;
    Debug::Log("plain");
    Debug::LogWarning("careful");
    Debug::LogError("broken");
    Debug::get_logger().Log(LogType::Assert, "asserted");
    // 7 is outside the known types. It is logged all the same, with the mode that Assert has.
    DebugLogHandler::Internal_Log(static_cast<LogType>(7), "seven", nullptr);
    Debug::LogFormat("{0} of {1}", {3, "four"});
    const std::vector<CapturedLogRecord> r = log.Records();
    // Has to stop the test on a mismatch: the loop below runs over the records and would read past
    // the six expected rows if there were more.
    ASSERT_EQ(r.size(), 6u);
    const struct
    {
        const char* message;
        uint32_t mode;
    } expected[] = {{"plain", 0x4400}, {"careful", 0x4200}, {"broken", 0x4100}, {"asserted", 0x204000}, {"seven", 0x204000}, {"3 of four", 0x4400}};
    for (size_t i = 0; i < r.size(); ++i)
    {
        EXPECT_EQ(r[i].message, expected[i].message);
        EXPECT_EQ(r[i].mode, expected[i].mode) << r[i].message;
        // The position is that of the bindings for all six records, not that of the calling line.
        EXPECT_EQ(r[i].line, kDebugBindingsLine);
        EXPECT_EQ(r[i].file, kDebugBindingsFile);
    }
}

TEST_F(DebugLog, AMalformedFormatRaisesTheFormatErrorAndLogsNothing)
{
    LogCapture log;
    // The first format has a name where an index belongs; the second asks for argument 1 when
    // there is only argument 0.
    EXPECT_THROW(Debug::LogFormat("{x}", {}), FormatException);
    EXPECT_THROW(Debug::LogErrorFormat("{1}", {"only one"}), FormatException);
    // The same text is fine for Log, which does not treat it as a format. It is the only record,
    // so the two failed calls logged nothing before they raised.
    Debug::Log("{x}");
    EXPECT_TRUE(log.ExpectMessages({"{x}"}));
}

TEST_F(DebugLog, TheContextNamesItsObjectOnTheMainThreadOnly)
{
    Ref<GameObject> go = New<GameObject>("Context");
    const int32_t id = go->GetInstanceID();
    LogCapture log;
    Debug::LogWarning("here", go);
    // Joined at once, so this record is surely the second one and the thread is done with go
    // before it is destroyed.
    std::thread([&] { Debug::LogWarning("elsewhere", go); }).join();
    Debug::LogException(NewExceptionObject(GetCoreScriptClass(kCoreException), "bad"), go);
    const std::vector<CapturedLogRecord> r = log.Records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].instanceID, id);
    // The context was passed here too, but off the main thread its id is left at 0.
    EXPECT_EQ(r[1].instanceID, 0);
    EXPECT_FALSE(r[1].isMainThread);
    EXPECT_EQ(r[2].instanceID, id);
    // Searched for and not compared whole, because the record of an exception may hold more than
    // its message.
    EXPECT_NE(r[2].message.find("bad"), std::string::npos);
    Object::DestroyImmediate(go);
}

TEST_F(DebugLog, DebugLineDrawingAndBreakDoNothingAndTheBuildIsADebugBuild)
{
    LogCapture log;
    // Called with the short and the long argument lists; none of these calls may raise or write to
    // the log.
    Debug::DrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0));
    Debug::DrawRay(Vector3(0, 0, 0), Vector3(0, 1, 0), Color(1, 0, 0, 1), 2.0f, false);
    Debug::Break();
    EXPECT_TRUE(Debug::get_isDebugBuild());
    EXPECT_TRUE(log.ExpectNothing());
}

namespace
{
// The callbacks are plain functions and can carry no state, so they share this list. It lives for
// the whole process and is emptied in SetUp.
std::vector<std::string>& HeardLogs()
{
    static std::vector<std::string> s_Heard;
    return s_Heard;
}
// Adds the type's number at the end, for example "main one 2" for a warning, so the tests see that
// the type comes through.
void HearMain(Ref<String> message, Ref<String>, LogType type) { HeardLogs().push_back("main " + ToUTF8(message) + " " + std::to_string(static_cast<int>(type))); }
void HearAny(Ref<String> message, Ref<String>, LogType) { HeardLogs().push_back("any " + ToUTF8(message)); }
void ThrowingLogCallback(Ref<String>, Ref<String>, LogType) { RaiseArgumentException("%s", "callback failed"); }

// The callback lists belong to Application and outlast a test, so a callback left in them would be
// heard by the next one. SetUp empties the heard messages and TearDown the lists.
struct LogCallbacks : DebugLog
{
    void SetUp() override
    {
        DebugLog::SetUp();
        HeardLogs().clear();
    }
    void TearDown() override
    {
        // One removal takes out one entry, so each function is removed twice from each list;
        // removing one that is not there does nothing.
        for (auto* fn : {&HearMain, &HearAny, &ThrowingLogCallback})
        {
            Application::remove_logMessageReceived(fn);
            Application::remove_logMessageReceived(fn);
            Application::remove_logMessageReceivedThreaded(fn);
            Application::remove_logMessageReceivedThreaded(fn);
        }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Application::RegisterLogCallback(nullptr);
#pragma GCC diagnostic pop
        // Takes the engine's forwarder out again, which adding a callback had put in.
        SetLogCallbackDefined(false);
        DebugLog::TearDown();
    }
};
} // namespace

TEST_F(LogCallbacks, AMainThreadMessageReachesBothListsAnotherThreadsOnlyTheThreadedOne)
{
    Application::add_logMessageReceived(&HearMain);
    Application::add_logMessageReceivedThreaded(&HearAny);
    Application::add_logMessageReceivedThreaded(&HearMain);
    // The last argument says whether the message comes from the main thread. If so, the main list
    // is called first, then the threaded one in the order of adding: HearMain, HearAny, HearMain.
    // The second message skips the main list and gives only the last two.
    Application::CallLogCallback(String::New("one"), String::New(""), LogType::Warning, true);
    Application::CallLogCallback(String::New("two"), String::New(""), LogType::Error, false);
    EXPECT_EQ(HeardLogs(), (std::vector<std::string>{"main one 2", "any one", "main one 2", "any two", "main two 0"}));
    // Removing takes out the most recently added equal callback, list by list.
    HeardLogs().clear();
    // HearMain is in both lists. Only its main entry goes, so it still hears "three" once, after
    // HearAny.
    Application::remove_logMessageReceived(&HearMain);
    Application::CallLogCallback(String::New("three"), String::New(""), LogType::Log, true);
    EXPECT_EQ(HeardLogs(), (std::vector<std::string>{"any three", "main three 3"}));
}

TEST_F(LogCallbacks, AFailingMainThreadCallbackEndsTheDispatch)
{
    Application::add_logMessageReceived(&ThrowingLogCallback);
    Application::add_logMessageReceivedThreaded(&HearAny);
    // The exception comes out to the caller. The main list runs before the threaded one, so
    // HearAny is never reached.
    EXPECT_THROW(Application::CallLogCallback(String::New("x"), String::New(""), LogType::Log, true), ArgumentException);
    EXPECT_TRUE(HeardLogs().empty());
}

TEST_F(LogCallbacks, RegisteringReplacesTheEarlierCallbackInBothLists)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Application::RegisterLogCallback(&HearMain);
    Application::add_logMessageReceivedThreaded(&HearMain);
    // HearMain was registered and also added to the threaded list by hand. Registering HearAny
    // removes it from both, so "a" is heard by HearAny alone, and only once.
    Application::RegisterLogCallback(&HearAny);
    Application::CallLogCallback(String::New("a"), String::New(""), LogType::Log, true);
    // Null registers nothing in place of the old callback, so "b" is heard by nobody.
    Application::RegisterLogCallback(nullptr);
    Application::CallLogCallback(String::New("b"), String::New(""), LogType::Log, true);
#pragma GCC diagnostic pop
    EXPECT_EQ(HeardLogs(), (std::vector<std::string>{"any a"}));
}

TEST_F(LogCallbacks, DefiningACallbackRegistersTheEnginesForwarderOnceAndUndefiningRemovesIt)
{
    auto& listeners = GetEngineCallbacks().logMessage;
    // Starts from a known state: a forwarder still registered would be counted in before, and the
    // adds below would then not raise the number.
    SetLogCallbackDefined(false);
    const int before = listeners.GetNumRegistered();
    Application::add_logMessageReceived(&HearMain);
    Application::add_logMessageReceivedThreaded(&HearAny);
    // Two callbacks in two lists, but one forwarder: a second one would deliver each engine
    // message to the script twice.
    EXPECT_EQ(listeners.GetNumRegistered(), before + 1);
    EXPECT_TRUE(listeners.IsRegistered(&ForwardLogMessageToScript));
    SetLogCallbackDefined(false);
    // The number falls back although both callbacks are still in their lists; taking out the
    // forwarder does not depend on them.
    EXPECT_EQ(listeners.GetNumRegistered(), before);
}
} // namespace OrvanEngine::scripttest
