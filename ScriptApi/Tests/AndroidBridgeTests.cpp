// The Android bridge on a platform without a Java side: inert raw operations and
// the script-side logic over them. A few cases put a counting Java side in place
// of the inert one, to see which references are made and released.
#include "ScriptApi/AndroidJNI.h"
#include "ScriptApi/Tests/ScriptWorld.h"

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
    intptr_t next = 0x100;
    std::vector<intptr_t> localReleases, globalReleases;
};
CountingJava s_Java;

void NewStringStandIn(const String*, intptr_t* out) { *out = s_Java.active ? s_Java.next++ : 0; }
void GetObjectClassStandIn(intptr_t object, intptr_t* out) { *out = s_Java.active && object ? s_Java.next++ : 0; }
void NewGlobalRefStandIn(intptr_t ref, intptr_t* out) { *out = s_Java.active && ref ? ref + 0x10000 : 0; }
void DeleteLocalRefStandIn(intptr_t ref) { s_Java.localReleases.push_back(ref); }
void DeleteGlobalRefStandIn(intptr_t ref) { s_Java.globalReleases.push_back(ref); }

class AndroidBridge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scripttest::EnsureScriptWorld();
        static const bool s_Registered = [] {
            RegisterAndroidJNIBindings();
            RegisterInternalCall("OrvanEngine.AndroidJNI::INTERNAL_CALL_NewStringUTF", &NewStringStandIn);
            RegisterInternalCall("OrvanEngine.AndroidJNI::INTERNAL_CALL_GetObjectClass", &GetObjectClassStandIn);
            RegisterInternalCall("OrvanEngine.AndroidJNI::INTERNAL_CALL_NewGlobalRef", &NewGlobalRefStandIn);
            RegisterInternalCall("OrvanEngine.AndroidJNI::DeleteLocalRef", &DeleteLocalRefStandIn);
            RegisterInternalCall("OrvanEngine.AndroidJNI::DeleteGlobalRef", &DeleteGlobalRefStandIn);
            return true;
        }();
        (void)s_Registered;
        s_Java = CountingJava();
    }
    void TearDown() override { s_Java = CountingJava(); }
};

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
    EXPECT_EQ(AndroidJNIHelper::FindMethod(0, String::New("run"), String::New("()V"), false), 0);
}

TEST_F(AndroidBridge, JavaTypesCannotBeMadeAndTheFailureRepeats)
{
    const std::string first = RaisedMessage([] { New<AndroidJavaType>(String::New("java/util/ArrayList")); });
    EXPECT_EQ(first, "JNI: the Java class handle is null");
    EXPECT_EQ(RaisedMessage([] { New<AndroidJavaType>(String::New("java/util/ArrayList")); }), first);
    EXPECT_EQ(RaisedMessage([] { New<AndroidJavaProxy>(String::New("java/lang/Runnable")); }), first);
    EXPECT_EQ(RaisedMessage([] { New<AndroidJavaTaskProxy>([] {}); }), first);
    // A task argument fails the same way, through its proxy.
    Ref<ScriptObject> task = New<AndroidJavaTaskObject>([] {});
    EXPECT_EQ(RaisedMessage([&] { AndroidJNIHelper::ToJniArguments(Args({task})); }), first);
    EXPECT_EQ(RaisedMessage([] { New<AndroidJavaInstance>(intptr_t(0)); }), "JNI: the Java object handle is null");

    // From any other handle: a wrapper over zero references, whose calls do nothing.
    Ref<AndroidJavaInstance> instance = New<AndroidJavaInstance>(intptr_t(42));
    EXPECT_EQ(instance->ObjectHandle(), 0);
    EXPECT_EQ(instance->ClassHandle(), 0);
    EXPECT_NO_THROW(instance->CallMethod(String::New("toString"), nullptr));
    instance->Dispose();
}

TEST_F(AndroidBridge, SignaturesOfValuesTypesAndArgumentLists)
{
    Ref<Array<int32_t>> ints = New<Array<int32_t>>(2);
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(ints)), "[I");
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Ref<ScriptObject>()), "Ljava/lang/Object;");
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(String::New("x"))), "Ljava/lang/String;");
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(GetTypeObject(ScriptTypeOf<int64_t>()->GetClass()))), "J");
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Args({BoxValue<int32_t>(1), BoxValue<bool>(true), BoxValue<double>(2.5)})), "(IZD)V");
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(Args({})), "()V");
    // Other primitives have no descriptor.
    EXPECT_EQ(AndroidJNIHelper::SignatureOf(BoxValue<uint32_t>(1)), "");
    Ref<ArrayBase> grid = NewArray2D(ScriptTypeOf<int32_t>()->GetClass(), 2, 2);
    EXPECT_EQ(RaisedMessage([&] { AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(grid)); }), "JNI: arrays of more than one dimension have no signature");
    EXPECT_NE(RaisedMessage([] { AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(New<Hashtable>())); }), "(nothing raised)");
}

TEST_F(AndroidBridge, ArgumentsConvertAndOnlyTheMadeReferencesAreReleased)
{
    Ref<Array<Ref<ScriptObject>>> args = Args({BoxValue<int32_t>(7), String::New("a"), Ref<ScriptObject>()});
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
    AndroidJNIHelper::ReleaseJniArguments(args, values);
    EXPECT_EQ(s_Java.localReleases, std::vector<intptr_t>({stringRef}));
}

TEST_F(AndroidBridge, DisposingTwiceReleasesTheReferencesOnce)
{
    s_Java.active = true;
    Ref<AndroidJavaInstance> instance = New<AndroidJavaInstance>(intptr_t(5));
    const intptr_t object = instance->ObjectHandle(), klass = instance->ClassHandle();
    EXPECT_NE(object, 0);
    EXPECT_NE(klass, 0);
    EXPECT_EQ(s_Java.localReleases.size(), 1u);   // the local class reference
    const int before = AndroidJavaInstance::ReleasesForTesting();
    instance->Dispose();
    instance->Dispose();
    EXPECT_EQ(s_Java.globalReleases, std::vector<intptr_t>({object, klass}));
    EXPECT_EQ(AndroidJavaInstance::ReleasesForTesting(), before + 1);
    instance = nullptr;   // the finaliser's dispose finds it done
    EXPECT_EQ(s_Java.globalReleases.size(), 2u);
}

TEST_F(AndroidBridge, AJavaErrorsStackTraceBeginsWithJavasOwn)
{
    AndroidJavaError error("java.lang.IllegalStateException: no", "at com.example.Thing.run(Thing.java:3)\n");
    EXPECT_EQ(error.Object()->GetMessage(), "java.lang.IllegalStateException: no");
    EXPECT_EQ(error.StackTrace().rfind("at com.example.Thing.run(Thing.java:3)\n", 0), 0u);
}
} // namespace OrvanEngine
