/*
 * Exercises calls from native code into script methods: how exceptions are caught, logged or
 * raised again, how argument counts are checked, and how a single boxed argument is converted. The
 * target is a Recorder, whose methods note their calls in a static list, so that list shows
 * whether a method ran and with which value. Because the list and the last name seen by
 * SetupCoroutine are shared, tests clear them before reading them. LogCapture shows what was
 * reported.
 */
#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"
#include "Runtime/Testing/LogCapture.h"

using namespace OrvanEngine;
using ScriptTest::Recorder;

namespace
{
ScriptingMethodPtr RecorderMethod(const char* name)
{
    // With -1 in place of a parameter count the lookup goes by name alone, so this finds methods
    // with no, one or two parameters alike.
    return FindScriptMethod(ScriptClassOf<Recorder>(), name, -1, 0).method;
}
} // namespace

TEST(ScriptingInvocation, ExceptionIsLoggedOnceWithInstanceIDAndTheNextCallRuns)
{
    Ref<Recorder> r = New<Recorder>();
    Recorder::calls.clear();
    LogCapture log;
    ScriptingInvocation failing(r.Get(), RecorderMethod("Throw"));
    // This number has to come back as the instanceID of the log record, which links the message to
    // an object.
    failing.logContext = 1234;
    Ref<ExceptionObject> ex;
    EXPECT_TRUE(failing.Invoke(&ex).IsNullReference());
    ASSERT_FALSE(ex.IsNullReference());
    EXPECT_EQ(ex.Get(), failing.exception.Get());
    const std::vector<CapturedLogRecord> records = log.Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("InvalidOperationException: recorder failed", records[0].message);
    EXPECT_EQ(0x20104u, records[0].mode);
    EXPECT_EQ(1234, records[0].instanceID);
    EXPECT_NE(std::string::npos, records[0].stackTrace.find("Game.Recorder:Throw ()")) << records[0].stackTrace;

    ScriptingInvocation next(r.Get(), RecorderMethod("Update"));
    // The same ex still holds the earlier exception. A successful call must reset it to null, or
    // the old failure would be taken for a new one.
    next.Invoke(&ex);
    EXPECT_TRUE(ex.IsNullReference());
    EXPECT_EQ(std::vector<std::string>{"Update"}, Recorder::calls);

    // Log-exception off: the caller reports it.
    log.Clear();
    // This turns off only the log record; the exception is still handed out through ex.
    failing.logException = 0;
    failing.Invoke(&ex);
    EXPECT_FALSE(ex.IsNullReference());
    EXPECT_TRUE(log.ExpectNothing());
}

TEST(ScriptingInvocation, RethrowSwitchRaisesAfterLogging)
{
    Ref<Recorder> r = New<Recorder>();
    LogCapture log;
    ASSERT_FALSE(GetScriptingRethrowExceptions()) << "off by default";
    // The switch is global, so it is put back right after the throwing call; left on, it would
    // make later failing calls raise as well.
    SetScriptingRethrowExceptions(true);
    ScriptingInvocation failing(r.Get(), RecorderMethod("Throw"));
    EXPECT_THROW(failing.Invoke(), InvalidOperationException);
    SetScriptingRethrowExceptions(false);
    // Read before the next Invoke. A count of one shows that the exception was logged before it
    // was raised and not a second time on the way out.
    EXPECT_EQ(1u, log.Count());
    EXPECT_NO_THROW(failing.Invoke());
}

TEST(ScriptingInvocation, ArgumentChecksAndBooleanResults)
{
    Ref<Recorder> r = New<Recorder>();
    Recorder::calls.clear();
    ScriptingInvocation needsArgs(r.Get(), RecorderMethod("TakeInt"));
    EXPECT_FALSE(needsArgs.CheckArguments());
    EXPECT_TRUE(needsArgs.InvokeChecked(nullptr).IsNullReference());
    EXPECT_TRUE(Recorder::calls.empty()) << "a method that needs parameters is not called";

    needsArgs.AddInt(4);
    needsArgs.AddInt(5);
    // Surplus arguments are cut from the end: of 4 and 5 only the first fits TakeInt, so the
    // method records "int 4".
    needsArgs.AdjustArgumentsToMethod();
    EXPECT_EQ(1, needsArgs.arguments.count);
    needsArgs.InvokeChecked(nullptr);
    EXPECT_EQ(std::vector<std::string>{"int 4"}, Recorder::calls);

    // Invoked without its argument: refused and reported, never read past the arguments.
    {
        LogCapture log;
        Recorder::calls.clear();
        // Unlike InvokeChecked, which just returns null here, a plain Invoke with too few
        // arguments produces an exception and a log record.
        ScriptingInvocation missing(r.Get(), RecorderMethod("TakeInt"));
        Ref<ExceptionObject> ex;
        missing.Invoke(&ex);
        EXPECT_TRUE(Recorder::calls.empty());
        ASSERT_FALSE(ex.IsNullReference());
        EXPECT_EQ("Parameter count mismatch.", ex->GetMessage());
        EXPECT_EQ("TargetParameterCountException", ex->GetScriptClass()->name);
        EXPECT_EQ(1u, log.Count());
    }

    ScriptingInvocation answer(r.Get(), RecorderMethod("Answer"));
    EXPECT_TRUE(answer.InvokeReturningBool());
    ScriptingInvocation throwing(r.Get(), RecorderMethod("Throw"));
    throwing.logException = 0;
    // A call that raises gives false, so a false result alone does not tell a method's answer from
    // a failure.
    EXPECT_FALSE(throwing.InvokeReturningBool());

    // Ten slots: an eleventh argument is refused, not written past the end.
    LogCapture log;
    ScriptingArguments args;
    // Runs from 0 to 10, eleven adds in all. The last one leaves the count at 10 and logs one
    // error.
    for (int i = 0; i < 11; ++i)
        args.AddInt(i);
    EXPECT_EQ(10, args.count);
    EXPECT_EQ(1u, log.Count());
}

TEST(ScriptingInvocation, OneArgumentIsConvertedOrHandedToTheScriptSide)
{
    struct Row
    {
        const char* method;
        Ref<ScriptObject> argument;
        const char* expectCall;     // what the method recorded, or null
        const char* expectByName;   // the name handed to InvokeMember, or null
    };
    // Numbers convert between numeric types and fractions are cut towards zero: 2.9 becomes 2 and
    // -2.9 becomes -2. An int for a string, or a bool for a float, has no such conversion, so the
    // method is not called directly and its name goes to the script side instead.
    const Row rows[] = {
        {"TakeFloat", BoxValue<int32_t>(3), "float 3.000000", nullptr},
        {"TakeDouble", BoxValue(1.5f), "double 1.500000", nullptr},
        {"TakeInt", BoxValue(2.9), "int 2", nullptr},
        {"TakeInt", BoxValue(-2.9f), "int -2", nullptr},
        {"TakeInt", BoxValue<int32_t>(7), "int 7", nullptr},
        {"TakeInt", BoxValue(1e12), "int 2147483647", nullptr}, // saturated, not undefined
        {"TakeString", String::New("text"), "string text", nullptr},
        {"TakeString", BoxValue<int32_t>(1), nullptr, "TakeString"},
        {"TakeFloat", BoxValue(true), nullptr, "TakeFloat"},
    };
    Ref<Recorder> r = New<Recorder>();
    for (const Row& row : rows)
    {
        Recorder::calls.clear();
        // Cleared for each row, so that a name left by an earlier row cannot satisfy this one.
        ScriptTest::SetupCoroutine::lastName.clear();
        Ref<ExceptionObject> ex;
        CallScriptMethodWithArgument(r.Get(), 5, "Recorder", RecorderMethod(row.method), row.argument.Get(), &ex);
        EXPECT_TRUE(ex.IsNullReference()) << row.method;
        if (row.expectCall)
            EXPECT_EQ(std::vector<std::string>{row.expectCall}, Recorder::calls) << row.method;
        else
            EXPECT_TRUE(Recorder::calls.empty()) << row.method;
        EXPECT_EQ(row.expectByName ? row.expectByName : "", ScriptTest::SetupCoroutine::lastName) << row.method;
    }

    LogCapture log;
    // A null argument counts as no argument, hence "no parameters" in the first text; the second
    // call brings one where two are needed. Neither method runs, and the 5 passed in returns as
    // the record's instanceID.
    CallScriptMethodWithArgument(r.Get(), 5, "Recorder", RecorderMethod("TakeInt"), nullptr, nullptr);
    CallScriptMethodWithArgument(r.Get(), 5, "Recorder", RecorderMethod("TakeTwo"), BoxValue<int32_t>(1).Get(), nullptr);
    EXPECT_TRUE(log.ExpectMessages({
        "Failed to call function TakeInt of class Recorder\\nCalling function TakeInt with no parameters but the function requires 1.",
        "Failed to call function TakeTwo of class Recorder\\nCalling function TakeTwo with 1 parameter but the function requires 2.",
    }));
    EXPECT_EQ(5, log.Records()[0].instanceID);
}
