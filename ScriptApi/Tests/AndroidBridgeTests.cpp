// The Android bridge on a platform without a Java side: inert raw operations and
// the script-side logic over them. A few cases put a counting Java side in place
// of the inert one, to see which references are made and released.
#include "ScriptApi/AndroidJNI.h"
#include "ScriptApi/Tests/ScriptWorld.h"

#include <algorithm>
#include <functional>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Runtime/Scripting/Bindings/AndroidJNIBindings.h"

namespace OrvanEngine
{
namespace
{
// A Java side that hands out distinct non-zero references and counts releases,
// used only while `active`; otherwise it answers as the inert bindings do.
struct CountingJava
{
    bool active = false;
    // Source of fresh local references, increased with each one handed out. It starts above zero
    // because zero means no reference.
    intptr_t next = 0x100;
    // Released references in the order of release, so tests can check both order and duplicates.
    std::vector<intptr_t> localReleases, globalReleases;
    std::vector<std::string> madeStrings;
    // Unlike the other answers, this one does not depend on `active`; a test sets it to make the
    // next pending check find an exception.
    intptr_t pendingException = 0;
    // The Java array an instance's object call answers, and its string elements.
    intptr_t objectResult = 0;
    std::vector<std::string> arrayElements;
};
// Shared state, because the functions below are registered as plain function pointers and cannot
// capture a fixture.
CountingJava s_Java;
// Element i of the array has the reference 0x910 + i. The range is kept apart from the counter's
// values, which start at 0x100, so a release can be attributed to an element.
constexpr intptr_t kFirstElementRef = 0x910;

// Records the text before handing out a reference, which lets tests see the method name and
// signature the bridge looks up.
void NewStringStandIn(const String* text, intptr_t* out)
{
    if (s_Java.active)
        s_Java.madeStrings.push_back(text ? text->ToUTF8() : std::string("(null)"));
    *out = s_Java.active ? s_Java.next++ : 0;
}
void ExceptionOccurredStandIn(intptr_t* out) { *out = s_Java.pendingException; }
void ExceptionClearStandIn() { s_Java.pendingException = 0; }
// Ignores the object, the method and the arguments: each object call answers the one prepared
// result.
void CallObjectStandIn(intptr_t, intptr_t, const Array<jvalue>*, intptr_t* out) { *out = s_Java.active ? s_Java.objectResult : 0; }
// Only the prepared array has a length; a zero or unrelated handle answers 0.
int32_t ArrayLengthStandIn(intptr_t array)
{
    return s_Java.active && array && array == s_Java.objectResult ? static_cast<int32_t>(s_Java.arrayElements.size()) : 0;
}
void ArrayElementStandIn(intptr_t, int32_t index, intptr_t* out) { *out = s_Java.active ? kFirstElementRef + index : 0; }
// Reverses the numbering of ArrayElementStandIn: 0x911 - 0x910 = 1 reads the second element. A
// reference outside the array, such as one from the counter, gives a null string.
Ref<String> StringCharsStandIn(intptr_t ref)
{
    const intptr_t i = ref - kFirstElementRef;
    if (!s_Java.active || i < 0 || i >= static_cast<intptr_t>(s_Java.arrayElements.size()))
        return Ref<String>();
    return String::New(s_Java.arrayElements[static_cast<size_t>(i)]);
}
// Takes a new local reference from the counter, which the caller then has to release.
void GetObjectClassStandIn(intptr_t object, intptr_t* out) { *out = s_Java.active && object ? s_Java.next++ : 0; }
// A global reference is the given one plus 0x10000, so 0x100 becomes 0x10100. This keeps the two
// kinds distinguishable in the release lists, and zero stays zero.
void NewGlobalRefStandIn(intptr_t ref, intptr_t* out) { *out = s_Java.active && ref ? ref + 0x10000 : 0; }
// Both releases are recorded whether or not the counting side is active.
void DeleteLocalRefStandIn(intptr_t ref) { s_Java.localReleases.push_back(ref); }
void DeleteGlobalRefStandIn(intptr_t ref) { s_Java.globalReleases.push_back(ref); }

// Fixture that starts each test with the inert behaviour; a test opts into counting by setting
// s_Java.active.
class AndroidBridge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scripttest::EnsureScriptWorld();
        // The initialiser of a static runs once per process. The regular bindings are registered
        // first, so that the counting functions registered after them under the same names take
        // their place.
        static const bool s_Registered = [] {
            RegisterAndroidJNIBindings();
            RegisterInternalCall("OrvanEngine.AndroidJNI::INTERNAL_CALL_NewStringUTF", &NewStringStandIn);
            RegisterInternalCall("OrvanEngine.AndroidJNI::INTERNAL_CALL_GetObjectClass", &GetObjectClassStandIn);
            RegisterInternalCall("OrvanEngine.AndroidJNI::INTERNAL_CALL_NewGlobalRef", &NewGlobalRefStandIn);
            RegisterInternalCall("OrvanEngine.AndroidJNI::DeleteLocalRef", &DeleteLocalRefStandIn);
            RegisterInternalCall("OrvanEngine.AndroidJNI::DeleteGlobalRef", &DeleteGlobalRefStandIn);
            RegisterInternalCall("OrvanEngine.AndroidJNI::INTERNAL_CALL_ExceptionOccurred", &ExceptionOccurredStandIn);
            RegisterInternalCall("OrvanEngine.AndroidJNI::ExceptionClear", &ExceptionClearStandIn);
            RegisterInternalCall("OrvanEngine.AndroidJNI::INTERNAL_CALL_CallObjectMethod", &CallObjectStandIn);
            RegisterInternalCall("OrvanEngine.AndroidJNI::GetArrayLength", &ArrayLengthStandIn);
            RegisterInternalCall("OrvanEngine.AndroidJNI::INTERNAL_CALL_GetObjectArrayElement", &ArrayElementStandIn);
            RegisterInternalCall("OrvanEngine.AndroidJNI::GetStringUTFChars", &StringCharsStandIn);
            return true;
        }();
        (void)s_Registered;
        // Clears counters, prepared results and any pending exception, so a test does not see what
        // another one left.
        s_Java = CountingJava();
    }
    void TearDown() override { s_Java = CountingJava(); }
};

// Returns the message of the script exception that f raises, or a fixed text when it raises none.
// Exceptions of other kinds pass through and fail the test.
template <class F>
std::string RaisedMessage(F f)
{
    try
    {
        f();
    }
    catch (const ScriptException& e)
    {
        return e.Object()->GetMessage();
    }
    return "(nothing raised)";
}

// Packs boxed values, strings and nulls into the script object array that the bridge takes as an
// argument list.
Ref<Array<Ref<ScriptObject>>> Args(std::initializer_list<Ref<ScriptObject>> items)
{
    Ref<Array<Ref<ScriptObject>>> a = New<Array<Ref<ScriptObject>>>(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (const Ref<ScriptObject>& o : items)
        (*a)[i++] = o;
    return a;
}
} // namespace

TEST_F(AndroidBridge, RawOperationsAnswerZeroNullOrFalse)
{
    EXPECT_EQ(AndroidJNI::FindClass(String::New("java/lang/String").Get()), 0);
    // An empty class name is answered like an unknown one, with zero and no exception.
    EXPECT_EQ(AndroidJNI::FindClass(String::New("").Get()), 0);
    EXPECT_TRUE(AndroidJNI::GetStringUTFChars(0x1234).IsNullReference());
    JValueArray none = New<Array<jvalue>>(0);
    EXPECT_EQ(AndroidJNI::CallFloatMethod(1, 2, none.Get()), 0.0f);
    EXPECT_EQ(AndroidJNI::CallStaticDoubleMethod(1, 2, none.Get()), 0.0);
    EXPECT_EQ(AndroidJNI::CallIntMethod(1, 2, none.Get()), 0);
    EXPECT_FALSE(AndroidJNI::CallStaticBooleanMethod(1, 2, none.Get()));
    EXPECT_TRUE(AndroidJNI::CallStringMethod(1, 2, none.Get()).IsNullReference());
    EXPECT_TRUE(AndroidJNI::FromIntArray(7).IsNullReference());
    EXPECT_EQ(AndroidJNI::GetArrayLength(7), 0);
    EXPECT_EQ(AndroidJNI::ExceptionOccurred(), 0);
    // No Java exception is ever pending.
    EXPECT_NO_THROW(AndroidJNIGuarded::CheckPending());
    // Looking up a method on a zero class handle answers zero too instead of raising.
    EXPECT_EQ(AndroidJNIHelper::FindMethod(0, String::New("run"), String::New("()V"), false), 0);
}

TEST_F(AndroidBridge, JavaTypesCannotBeMadeAndTheFailureRepeats)
{
    // FindClass answers zero here, so the constructor refuses. The second attempt must give the
    // same message, which means a failed attempt may not leave state that changes the next one.
    const std::string first = RaisedMessage([] { New<AndroidJavaType>(String::New("java/util/ArrayList")); });
    EXPECT_EQ(first, "JNI: the Java class handle is null");
    EXPECT_EQ(RaisedMessage([] { New<AndroidJavaType>(String::New("java/util/ArrayList")); }), first);
    EXPECT_EQ(RaisedMessage([] { New<AndroidJavaProxy>(String::New("java/lang/Runnable")); }), first);
    EXPECT_EQ(RaisedMessage([] { New<AndroidJavaTaskProxy>([] {}); }), first);
    // A task argument fails the same way, through its proxy.
    Ref<ScriptObject> task = New<AndroidJavaTaskObject>([] {});
    // Making the task object succeeds, as it needs no Java class yet. The failure comes when the
    // argument is converted and the proxy has to be made.
    EXPECT_EQ(RaisedMessage([&] { AndroidJNIHelper::ToJniArguments(Args({task})); }), first);
    EXPECT_EQ(RaisedMessage([] { New<AndroidJavaInstance>(intptr_t(0)); }), "JNI: the Java object handle is null");

    // From any other handle: a wrapper over zero references, whose calls do nothing.
    Ref<AndroidJavaInstance> instance = New<AndroidJavaInstance>(intptr_t(42));
    // 42 passes the zero check, but the global reference made from it is zero on the inert side,
    // so the wrapper holds nothing.
    EXPECT_EQ(instance->ObjectHandle(), 0);
    EXPECT_EQ(instance->ClassHandle(), 0);
    EXPECT_NO_THROW(instance->CallMethod(String::New("toString"), nullptr));
    instance->Dispose();
}

TEST_F(AndroidBridge, SignaturesOfValuesTypesAndArgumentLists)
{
    Ref<Array<int32_t>> ints = New<Array<int32_t>>(2);
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(ints)), "[I");
    // A null has no class of its own, so it counts as java.lang.Object.
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Ref<ScriptObject>()), "Ljava/lang/Object;");
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(String::New("x"))), "Ljava/lang/String;");
    // A type object stands for the type it describes, so the script's 64-bit integer type gives J.
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(GetTypeObject(ScriptTypeOf<int64_t>()->GetClass()))), "J");
    // An argument array gives a whole method signature, with V as the result: int, bool and double
    // become (IZD)V.
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Args({BoxValue<int32_t>(1), BoxValue<bool>(true), BoxValue<double>(2.5)})), "(IZD)V");
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Args({})), "()V");
    // Other primitives have no descriptor.
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(BoxValue<uint32_t>(1)), "");
    // Unsupported types fail in two ways: a primitive without a descriptor gives an empty string,
    // while a two-dimensional array or an unrelated class raises.
    Ref<ArrayBase> grid = NewArray2D(ScriptTypeOf<int32_t>()->GetClass(), 2, 2);
    EXPECT_EQ(RaisedMessage([&] { AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(grid)); }), "JNI: arrays of more than one dimension have no signature");
    EXPECT_NE(RaisedMessage([] { AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(New<Hashtable>())); }), "(nothing raised)");
}

TEST_F(AndroidBridge, ArgumentsConvertAndOnlyTheMadeReferencesAreReleased)
{
    Ref<Array<Ref<ScriptObject>>> args = Args({BoxValue<int32_t>(7), String::New("a"), Ref<ScriptObject>()});
    // The int converts without Java's help, while the string's reference is zero because the inert
    // side makes none.
    JValueArray inert = AndroidJNIHelper::ToJniArguments(args);
    ASSERT_EQ(inert->Length(), 3);
    EXPECT_EQ((*inert)[0].i, 7);
    EXPECT_EQ((*inert)[1].l, 0);
    EXPECT_EQ((*inert)[2].l, 0);

    // With references handed out, the string's is the one released.
    s_Java.active = true;
    JValueArray values = AndroidJNIHelper::ToJniArguments(args);
    const intptr_t stringRef = (*values)[1].l;
    EXPECT_NE(stringRef, 0);
    // The original arguments are passed along with the converted values. The int slot holding 7
    // and the null slot must not appear among the releases, although 7 would look like a non-zero
    // handle.
    AndroidJNIHelper::ReleaseJniArguments(args, values);
    EXPECT_EQ(s_Java.localReleases, std::vector<intptr_t>({stringRef}));
}

TEST_F(AndroidBridge, DisposingTwiceReleasesTheReferencesOnce)
{
    s_Java.active = true;
    // The object's global reference is 5 + 0x10000. The class reference first comes as a local
    // one, is copied to a global one and is then released.
    Ref<AndroidJavaInstance> instance = New<AndroidJavaInstance>(intptr_t(5));
    const intptr_t object = instance->ObjectHandle(), klass = instance->ClassHandle();
    EXPECT_NE(object, 0);
    EXPECT_NE(klass, 0);
    // The single entry also shows that the constructor does not release the handle it was given.
    EXPECT_EQ(s_Java.localReleases.size(), 1u);   // the local class reference
    // The count is static and may already include other tests' wrappers, so only the difference is
    // checked.
    const int before = AndroidJavaInstance::ReleasesForTesting();
    instance->Dispose();
    instance->Dispose();
    // The object's reference is released before its class's, each exactly once despite the two
    // calls.
    EXPECT_EQ(s_Java.globalReleases, std::vector<intptr_t>({object, klass}));
    EXPECT_EQ(AndroidJavaInstance::ReleasesForTesting(), before + 1);
    instance = nullptr;   // the finaliser's dispose finds it done
    EXPECT_EQ(s_Java.globalReleases.size(), 2u);
}

TEST_F(AndroidBridge, AJavaErrorsStackTraceBeginsWithJavasOwn)
{
    AndroidJavaError error("java.lang.IllegalStateException: no", "at com.example.Thing.run(Thing.java:3)\n");
    EXPECT_EQ(error.Object()->GetMessage(), "java.lang.IllegalStateException: no");
    // rfind with position 0 can match only at the start, so this is a prefix check; whatever
    // follows Java's own trace is left open.
    EXPECT_EQ(error.StackTrace().rfind("at com.example.Thing.run(Thing.java:3)\n", 0), 0u);
}
TEST_F(AndroidBridge, TypedCallsAnswerTheirTypesZero)
{
    // The counting side is off, so this wrapper holds zero references and each typed call has to
    // produce its type's default without Java.
    Ref<AndroidJavaInstance> list = New<AndroidJavaInstance>(intptr_t(42));
    const Ref<String> size = String::New("size");
    EXPECT_EQ(list->CallMethod<int32_t>(size, Args({})), 0);
    EXPECT_FALSE(list->CallMethod<bool>(size, Args({})));
    EXPECT_EQ(list->CallMethod<uint8_t>(size, Args({})), 0);
    EXPECT_EQ(list->CallMethod<int16_t>(size, Args({})), 0);
    EXPECT_EQ(list->CallMethod<int64_t>(size, Args({})), 0);
    EXPECT_EQ(list->CallMethod<float>(size, Args({})), 0.0f);
    // A null argument list is accepted as well as an empty one.
    EXPECT_EQ(list->CallMethod<double>(size, nullptr), 0.0);
    EXPECT_EQ(static_cast<int>(list->CallMethod<char16_t>(size, Args({}))), 0);
    EXPECT_EQ(list->CallStaticMethod<int32_t>(size, Args({BoxValue<int32_t>(3)})), 0);
    EXPECT_EQ(list->CallStaticMethod<double>(size, Args({})), 0.0);
    // A missing string result is a null reference, not an empty string.
    EXPECT_TRUE(list->CallMethod<Ref<String>>(size, Args({})).IsNullReference());
    EXPECT_TRUE(list->CallStaticMethod<Ref<String>>(size, Args({})).IsNullReference());
    // A Java object or class result is wrapped, and a zero handle cannot be.
    EXPECT_EQ(RaisedMessage([&] { list->CallMethod<Ref<AndroidJavaInstance>>(size, Args({})); }), "JNI: the Java object handle is null");
    EXPECT_EQ(RaisedMessage([&] { list->CallStaticMethod<Ref<AndroidJavaType>>(size, Args({})); }), "JNI: the Java class handle is null");
    // Arrays: primitive ones as the array read answers (none), the others by their length.
    EXPECT_TRUE(list->CallMethod<Ref<Array<int32_t>>>(size, Args({})).IsNullReference());
    Ref<Array<Ref<String>>> texts = list->CallMethod<Ref<Array<Ref<String>>>>(size, Args({}));
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->Length(), 0);
    Ref<Array<Ref<AndroidJavaInstance>>> objects = list->CallStaticMethod<Ref<Array<Ref<AndroidJavaInstance>>>>(size, Args({}));
    ASSERT_TRUE(objects);
    EXPECT_EQ(objects->Length(), 0);
    // Results with no Java form.
    EXPECT_EQ(RaisedMessage([&] { list->CallMethod<uint32_t>(size, Args({})); }), "JNI: unknown return type 'UInt32'");
    EXPECT_NE(RaisedMessage([&] { list->CallMethod<Ref<Hashtable>>(size, Args({})); }), "(nothing raised)");
    // The message concerns the 1 by 1 array passed as an argument, so it is the argument's
    // signature that stops this call.
    EXPECT_EQ(RaisedMessage([&] { list->CallMethod<Ref<ArrayBase>>(size, Args({Ref<ScriptObject>(NewArray2D(ScriptTypeOf<int32_t>()->GetClass(), 1, 1))})); }),
              "JNI: arrays of more than one dimension have no signature");
}

TEST_F(AndroidBridge, TypedCallsAskWithTheResultsSignatureAndReleaseTheirArguments)
{
    s_Java.active = true;
    Ref<AndroidJavaInstance> map = New<AndroidJavaInstance>(intptr_t(42));
    // One call to make, with the signature that the method lookup is expected to ask for.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* signature;
    };
    // The arguments' descriptors stand in the parentheses and the result's follows, so a double
    // and a char with a long result give (DC)J. A null list counts as one null argument, hence
    // Object. The unsupported result leaves nothing after the parenthesis, yet the lookup is still
    // made.
    const Case cases[] = {
        {"int from a string", [&] { map->CallMethod<int32_t>(String::New("get"), Args({String::New("k")})); }, "(Ljava/lang/String;)I"},
        {"null arguments are one null", [&] { map->CallMethod<bool>(String::New("get"), nullptr); }, "(Ljava/lang/Object;)Z"},
        {"static long", [&] { map->CallStaticMethod<int64_t>(String::New("get"), Args({BoxValue<double>(1.5), BoxValue<char16_t>(u'x')})); }, "(DC)J"},
        {"string array", [&] { map->CallMethod<Ref<Array<Ref<String>>>>(String::New("get"), Args({})); }, "()[Ljava/lang/String;"},
        {"byte array", [&] { map->CallMethod<Ref<Array<uint8_t>>>(String::New("get"), Args({})); }, "()[B"},
        {"object", [&] { map->CallMethod<Ref<AndroidJavaInstance>>(String::New("get"), Args({})); }, "()Ljava/lang/Object;"},
        {"class", [&] { map->CallStaticMethod<Ref<AndroidJavaType>>(String::New("get"), Args({})); }, "()Ljava/lang/Class;"},
        {"unsupported result", [&] { map->CallMethod<uint32_t>(String::New("get"), Args({String::New("k")})); }, "(Ljava/lang/String;)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Only the records are cleared; the counter goes on, so references stay distinct across
        // the cases.
        s_Java.madeStrings.clear();
        s_Java.localReleases.clear();
        // No object result is prepared, so the object and class cases raise on a zero handle, and
        // the unsupported type raises too. The exception is swallowed because the checks below
        // must hold either way.
        try
        {
            c.call();
        }
        catch (const ScriptException&)
        {
        }
        // The reflection lookup makes the name and the signature as Java strings.
        ASSERT_GE(s_Java.madeStrings.size(), 2u);
        // The name is made first and the signature second; argument strings follow. The first case
        // makes "get", its signature and "k", and so expects three releases.
        EXPECT_EQ(s_Java.madeStrings[0], "get");
        EXPECT_EQ(s_Java.madeStrings[1], c.signature);
        // Every Java string made (name, signature, string arguments) is released, raised or not.
        EXPECT_EQ(s_Java.localReleases.size(), s_Java.madeStrings.size());
    }
}

TEST_F(AndroidBridge, AJavaStringArrayResultIsReadElementByElement)
{
    s_Java.active = true;
    // Any non-zero value works as the array's handle as long as it differs from the element
    // references and the counter's values.
    s_Java.objectResult = 0x900;
    s_Java.arrayElements = {"north", "south"};
    Ref<AndroidJavaInstance> compass = New<AndroidJavaInstance>(intptr_t(42));
    // Constructing the wrapper already released a local class reference, which would upset the
    // total below, so the records are cleared after it.
    s_Java.localReleases.clear();
    s_Java.madeStrings.clear();
    Ref<Array<Ref<String>>> points = compass->CallMethod<Ref<Array<Ref<String>>>>(String::New("points"), Args({}));
    ASSERT_TRUE(points);
    ASSERT_EQ(points->Length(), 2);
    EXPECT_EQ(ToUTF8((*points)[0]), "north");
    EXPECT_EQ(ToUTF8((*points)[1]), "south");
    // Both element references and the array's own, besides the lookup's two strings.
    std::vector<intptr_t> released = s_Java.localReleases;
    // A count of exactly 1 catches a leaked reference as well as one released twice.
    EXPECT_EQ(std::count(released.begin(), released.end(), kFirstElementRef), 1);
    EXPECT_EQ(std::count(released.begin(), released.end(), kFirstElementRef + 1), 1);
    EXPECT_EQ(std::count(released.begin(), released.end(), intptr_t(0x900)), 1);
    // Three references for the array and its two elements plus two lookup strings make five; the
    // total rules out any further release.
    EXPECT_EQ(released.size(), 3u + s_Java.madeStrings.size());
    // A zero array handle converts to an empty array, not to null.
    EXPECT_EQ(AndroidJNIHelper::ConvertFromJNIArray<Ref<Array<Ref<String>>>>(0)->Length(), 0);
}

TEST_F(AndroidBridge, EveryGuardedOperationRaisesAPendingJavaException)
{
    // The counting side stays off, as a pending exception is reported regardless of it. The
    // handles 1 and 2 are arbitrary.
    JValueArray none = New<Array<jvalue>>(0);
    Ref<Array<int32_t>> ints = New<Array<int32_t>>(1);
    // A sample of the guarded calls: instance and static methods, array reads and array creation,
    // and one helper that reaches a guarded call indirectly.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"CallIntMethod", [&] { AndroidJNIGuarded::CallIntMethod(1, 2, none); }},
        {"CallStaticLongMethod", [&] { AndroidJNIGuarded::CallStaticLongMethod(1, 2, none); }},
        {"CallCharMethod", [&] { AndroidJNIGuarded::CallCharMethod(1, 2, none); }},
        {"CallStaticBooleanMethod", [&] { AndroidJNIGuarded::CallStaticBooleanMethod(1, 2, none); }},
        {"CallStaticObjectMethod", [&] { AndroidJNIGuarded::CallStaticObjectMethod(1, 2, none); }},
        {"FromDoubleArray", [&] { AndroidJNIGuarded::FromDoubleArray(1); }},
        {"ToIntArray", [&] { AndroidJNIGuarded::ToIntArray(ints.Get()); }},
        {"GetArrayLength", [&] { AndroidJNIGuarded::GetArrayLength(1); }},
        {"an int array argument", [&] { AndroidJNIHelper::ToJniArray(ints); }},
    };
    for (const auto& [what, operation] : operations)
    {
        SCOPED_TRACE(what);
        // Set again for each operation, because the guard clears the exception when it raises it.
        s_Java.pendingException = 0x777;
        s_Java.localReleases.clear();
        EXPECT_THROW(operation(), AndroidJavaError);
        EXPECT_EQ(s_Java.pendingException, 0);   // cleared on the Java side
        EXPECT_EQ(s_Java.localReleases, std::vector<intptr_t>({0x777}));   // the throwable's reference
    }
    // The two releases skip a zero handle and ask nothing.
    s_Java.pendingException = 0x777;
    s_Java.localReleases.clear();
    EXPECT_NO_THROW(AndroidJNIGuarded::DeleteLocalRef(0));
    // The non-zero handle is passed on to Java. The exception is still pending here, so releasing
    // must work without checking for it.
    EXPECT_NO_THROW(AndroidJNIGuarded::DeleteGlobalRef(5));
    EXPECT_TRUE(s_Java.localReleases.empty());
    // The list was not cleared after the loop, so it also shows that none of the operations above
    // released a global reference.
    EXPECT_EQ(s_Java.globalReleases, std::vector<intptr_t>({5}));
    s_Java.pendingException = 0;
}
TEST_F(AndroidBridge, AJavaObjectsSignatureNeedsJavasAnswer)
{
    // Its class comes from Java, which answers none here; the type alone needs no answer.
    Ref<AndroidJavaInstance> object = New<AndroidJavaInstance>(intptr_t(42));
    // The signature of a wrapped object depends on its runtime class, so the zero references held
    // here are not enough and the question raises.
    EXPECT_EQ(RaisedMessage([&] { AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(object)); }), "JNI: the Java object handle is null");
    // The same failure comes up when the object is an argument, because the call needs a signature
    // for its list before it can look up the method.
    EXPECT_EQ(RaisedMessage([&] { object->CallMethod(String::New("equals"), Args({object})); }), "JNI: the Java object handle is null");
    // For the type objects a fixed Java class is enough: the instance wrapper maps to Object and
    // the type wrapper to Class.
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(GetTypeObject(ScriptClassOf<AndroidJavaInstance>()))), "Ljava/lang/Object;");
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(GetTypeObject(ScriptClassOf<AndroidJavaType>()))), "Ljava/lang/Class;");
    // An array type puts [ in front of its element's descriptor, the same as an array value does.
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(GetTypeObject(GetArrayClass(ScriptTypeOf<Ref<String>>()->GetClass(), 1)))), "[Ljava/lang/String;");
    // A task object is described by the interface its proxy implements, so it needs no Java object
    // for its signature, only for its conversion.
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(New<AndroidJavaTaskObject>([] {}))), "Ljava/lang/Runnable;");
}
} // namespace OrvanEngine
