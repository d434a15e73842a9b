#pragma once
// The bridge to the Java side of an Android build: raw JNI operations, a guarded
// layer that turns a pending Java exception into a script error, argument and
// signature helpers, and wrappers holding Java objects and classes by global
// reference. Where there is no Java side every operation answers zero, null or
// false, and the wrappers fail or do nothing accordingly.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
// One JNI argument slot, read as the JNI union of the same name.
struct jvalue
{
    union
    {
        uint8_t z;
        int8_t b;
        char16_t c;
        int16_t s;
        int32_t i;
        int64_t j;
        float f;
        double d;
        intptr_t l;
    };
    jvalue() : j(0) {}
};
static_assert(sizeof(jvalue) == 8, "one JNI slot");
using JValueArray = Ref<Array<jvalue>>;

// The binding types every internal call of the bridge is registered with. The
// engine side registers each name of these lists; the script side resolves them.
#define ORVAN_JNI_HANDLE_CALLS(X)                                                                                          \
    X(FindClass, "System.String,System.IntPtr&", const String*)                                                            \
    X(FromReflectedMethod, "System.IntPtr,System.IntPtr&", intptr_t)                                                       \
    X(ExceptionOccurred, "System.IntPtr&")                                                                                 \
    X(NewGlobalRef, "System.IntPtr,System.IntPtr&", intptr_t)                                                              \
    X(GetObjectClass, "System.IntPtr,System.IntPtr&", intptr_t)                                                            \
    X(GetMethodID, "System.IntPtr,System.String,System.String,System.IntPtr&", intptr_t, const String*, const String*)      \
    X(GetStaticMethodID, "System.IntPtr,System.String,System.String,System.IntPtr&", intptr_t, const String*, const String*) \
    X(NewStringUTF, "System.String,System.IntPtr&", const String*)                                                         \
    X(CallObjectMethod, "System.IntPtr,System.IntPtr,OrvanEngine.jvalue[],System.IntPtr&", intptr_t, intptr_t, const Array<jvalue>*) \
    X(CallStaticObjectMethod, "System.IntPtr,System.IntPtr,OrvanEngine.jvalue[],System.IntPtr&", intptr_t, intptr_t, const Array<jvalue>*) \
    X(ToBooleanArray, "System.Boolean[],System.IntPtr&", const Array<bool>*)                                               \
    X(ToByteArray, "System.Byte[],System.IntPtr&", const Array<uint8_t>*)                                                  \
    X(ToCharArray, "System.Char[],System.IntPtr&", const Array<char16_t>*)                                                 \
    X(ToShortArray, "System.Int16[],System.IntPtr&", const Array<int16_t>*)                                                \
    X(ToIntArray, "System.Int32[],System.IntPtr&", const Array<int32_t>*)                                                  \
    X(ToLongArray, "System.Int64[],System.IntPtr&", const Array<int64_t>*)                                                 \
    X(ToFloatArray, "System.Single[],System.IntPtr&", const Array<float>*)                                                 \
    X(ToDoubleArray, "System.Double[],System.IntPtr&", const Array<double>*)                                               \
    X(ToObjectArray, "System.IntPtr[],System.IntPtr,System.IntPtr&", const Array<intptr_t>*, intptr_t)                     \
    X(NewObjectArray, "System.Int32,System.IntPtr,System.IntPtr,System.IntPtr&", int32_t, intptr_t, intptr_t)              \
    X(GetObjectArrayElement, "System.IntPtr,System.Int32,System.IntPtr&", intptr_t, int32_t)

#define ORVAN_JNI_CALL_ARGS "System.IntPtr,System.IntPtr,OrvanEngine.jvalue[]"
// (name, parameter list, result type, parameter types): answered with the type's zero.
#define ORVAN_JNI_VALUE_CALLS(X)                                                                                           \
    X(GetStringUTFChars, "System.IntPtr", Ref<String>, intptr_t)                                                           \
    X(CallStringMethod, ORVAN_JNI_CALL_ARGS, Ref<String>, intptr_t, intptr_t, const Array<jvalue>*)                        \
    X(CallStaticStringMethod, ORVAN_JNI_CALL_ARGS, Ref<String>, intptr_t, intptr_t, const Array<jvalue>*)                  \
    X(CallIntMethod, ORVAN_JNI_CALL_ARGS, int32_t, intptr_t, intptr_t, const Array<jvalue>*)                               \
    X(CallBooleanMethod, ORVAN_JNI_CALL_ARGS, bool, intptr_t, intptr_t, const Array<jvalue>*)                              \
    X(CallShortMethod, ORVAN_JNI_CALL_ARGS, int16_t, intptr_t, intptr_t, const Array<jvalue>*)                             \
    X(CallByteMethod, ORVAN_JNI_CALL_ARGS, uint8_t, intptr_t, intptr_t, const Array<jvalue>*)                              \
    X(CallCharMethod, ORVAN_JNI_CALL_ARGS, char16_t, intptr_t, intptr_t, const Array<jvalue>*)                             \
    X(CallFloatMethod, ORVAN_JNI_CALL_ARGS, float, intptr_t, intptr_t, const Array<jvalue>*)                               \
    X(CallDoubleMethod, ORVAN_JNI_CALL_ARGS, double, intptr_t, intptr_t, const Array<jvalue>*)                             \
    X(CallLongMethod, ORVAN_JNI_CALL_ARGS, int64_t, intptr_t, intptr_t, const Array<jvalue>*)                              \
    X(CallStaticIntMethod, ORVAN_JNI_CALL_ARGS, int32_t, intptr_t, intptr_t, const Array<jvalue>*)                         \
    X(CallStaticBooleanMethod, ORVAN_JNI_CALL_ARGS, bool, intptr_t, intptr_t, const Array<jvalue>*)                        \
    X(CallStaticShortMethod, ORVAN_JNI_CALL_ARGS, int16_t, intptr_t, intptr_t, const Array<jvalue>*)                       \
    X(CallStaticByteMethod, ORVAN_JNI_CALL_ARGS, uint8_t, intptr_t, intptr_t, const Array<jvalue>*)                        \
    X(CallStaticCharMethod, ORVAN_JNI_CALL_ARGS, char16_t, intptr_t, intptr_t, const Array<jvalue>*)                       \
    X(CallStaticFloatMethod, ORVAN_JNI_CALL_ARGS, float, intptr_t, intptr_t, const Array<jvalue>*)                         \
    X(CallStaticDoubleMethod, ORVAN_JNI_CALL_ARGS, double, intptr_t, intptr_t, const Array<jvalue>*)                       \
    X(CallStaticLongMethod, ORVAN_JNI_CALL_ARGS, int64_t, intptr_t, intptr_t, const Array<jvalue>*)                        \
    X(GetArrayLength, "System.IntPtr", int32_t, intptr_t)                                                                  \
    X(FromBooleanArray, "System.IntPtr", Ref<Array<bool>>, intptr_t)                                                       \
    X(FromByteArray, "System.IntPtr", Ref<Array<uint8_t>>, intptr_t)                                                       \
    X(FromCharArray, "System.IntPtr", Ref<Array<char16_t>>, intptr_t)                                                      \
    X(FromShortArray, "System.IntPtr", Ref<Array<int16_t>>, intptr_t)                                                      \
    X(FromIntArray, "System.IntPtr", Ref<Array<int32_t>>, intptr_t)                                                        \
    X(FromLongArray, "System.IntPtr", Ref<Array<int64_t>>, intptr_t)                                                       \
    X(FromFloatArray, "System.IntPtr", Ref<Array<float>>, intptr_t)                                                        \
    X(FromDoubleArray, "System.IntPtr", Ref<Array<double>>, intptr_t)

// (name, parameter list, parameter types): no result, no effect here.
#define ORVAN_JNI_VOID_CALLS(X)                                                                                            \
    X(ExceptionClear, "")                                                                                                  \
    X(DeleteGlobalRef, "System.IntPtr", intptr_t)                                                                          \
    X(DeleteLocalRef, "System.IntPtr", intptr_t)                                                                           \
    X(CallVoidMethod, ORVAN_JNI_CALL_ARGS, intptr_t, intptr_t, const Array<jvalue>*)                                       \
    X(SetObjectArrayElement, "System.IntPtr,System.Int32,System.IntPtr", intptr_t, int32_t, intptr_t)

class AndroidJavaProxy;

namespace detail
{
template <const char* Text, class F>
struct JniHandleCall;
template <const char* Text, class... A>
struct JniHandleCall<Text, void(A...)>
{
    // The handle comes back through the last argument.
    static intptr_t Call(A... a)
    {
        static InternalCall<void(A..., intptr_t*)> ic{Text};
        intptr_t result = 0;
        ic(a..., &result);
        return result;
    }
};
template <const char* Text, class F>
struct JniValueCall;
template <const char* Text, class R, class... A>
struct JniValueCall<Text, R(A...)>
{
    static R Call(A... a)
    {
        static InternalCall<R(A...)> ic{Text};
        return ic(a...);
    }
};

#define ORVAN_JNI_HANDLE_TEXT(Name, Params, ...) inline constexpr char kJniText_##Name[] = "OrvanEngine.AndroidJNI::INTERNAL_CALL_" #Name "(" Params ")";
#define ORVAN_JNI_VALUE_TEXT(Name, Params, R, ...) inline constexpr char kJniText_##Name[] = "OrvanEngine.AndroidJNI::" #Name "(" Params ")";
#define ORVAN_JNI_VOID_TEXT(Name, Params, ...) inline constexpr char kJniText_##Name[] = "OrvanEngine.AndroidJNI::" #Name "(" Params ")";
ORVAN_JNI_HANDLE_CALLS(ORVAN_JNI_HANDLE_TEXT)
ORVAN_JNI_VALUE_CALLS(ORVAN_JNI_VALUE_TEXT)
ORVAN_JNI_VOID_CALLS(ORVAN_JNI_VOID_TEXT)
#undef ORVAN_JNI_HANDLE_TEXT
#undef ORVAN_JNI_VALUE_TEXT
#undef ORVAN_JNI_VOID_TEXT
} // namespace detail

// The raw operations: each stands for the JNI function of the same name; the
// handle forms return what their INTERNAL_CALL_ form stores.
class AndroidJNI
{
public:
    AndroidJNI() = delete;

#define ORVAN_JNI_DECLARE_HANDLE(Name, Params, ...) static constexpr auto Name = &detail::JniHandleCall<detail::kJniText_##Name, void(__VA_ARGS__)>::Call;
#define ORVAN_JNI_DECLARE_VALUE(Name, Params, R, ...) static constexpr auto Name = &detail::JniValueCall<detail::kJniText_##Name, R(__VA_ARGS__)>::Call;
#define ORVAN_JNI_DECLARE_VOID(Name, Params, ...) static constexpr auto Name = &detail::JniValueCall<detail::kJniText_##Name, void(__VA_ARGS__)>::Call;
    ORVAN_JNI_HANDLE_CALLS(ORVAN_JNI_DECLARE_HANDLE)
    ORVAN_JNI_VALUE_CALLS(ORVAN_JNI_DECLARE_VALUE)
    ORVAN_JNI_VOID_CALLS(ORVAN_JNI_DECLARE_VOID)
#undef ORVAN_JNI_DECLARE_HANDLE
#undef ORVAN_JNI_DECLARE_VALUE
#undef ORVAN_JNI_DECLARE_VOID
};

// The typed calls of the guarded layer: (name, result type).
#define ORVAN_JNI_TYPED_CALLS(X)                                                                                           \
    X(Object, intptr_t)                                                                                                    \
    X(String, Ref<String>)                                                                                                 \
    X(Char, char16_t)                                                                                                      \
    X(Double, double)                                                                                                      \
    X(Float, float)                                                                                                        \
    X(Long, int64_t)                                                                                                       \
    X(Short, int16_t)                                                                                                      \
    X(Byte, uint8_t)                                                                                                       \
    X(Boolean, bool)                                                                                                       \
    X(Int, int32_t)
// The primitive arrays: (name, element type).
#define ORVAN_JNI_PRIMITIVE_ARRAYS(X)                                                                                      \
    X(Boolean, bool)                                                                                                       \
    X(Byte, uint8_t)                                                                                                       \
    X(Char, char16_t)                                                                                                      \
    X(Short, int16_t)                                                                                                      \
    X(Int, int32_t)                                                                                                        \
    X(Long, int64_t)                                                                                                       \
    X(Float, float)                                                                                                        \
    X(Double, double)

// The raw operations followed by the pending-exception check.
class AndroidJNIGuarded
{
public:
    AndroidJNIGuarded() = delete;
    // Raises AndroidJavaError when a Java exception is pending (cleared first).
    static void CheckPending();

    static intptr_t FindClass(const Ref<String>& name);
    static intptr_t GetObjectClass(intptr_t object);
    static intptr_t GetMethodID(intptr_t klass, const Ref<String>& name, const Ref<String>& signature);
    static intptr_t GetStaticMethodID(intptr_t klass, const Ref<String>& name, const Ref<String>& signature);
    static intptr_t FromReflectedMethod(intptr_t method);
    static intptr_t NewStringUTF(const Ref<String>& text);
    static Ref<String> GetStringUTFChars(intptr_t string);
    static void CallVoidMethod(intptr_t object, intptr_t method, const JValueArray& args);
#define ORVAN_JNI_GUARDED_CALL(Name, R)                                                                                    \
    static R Call##Name##Method(intptr_t object, intptr_t method, const JValueArray& args);                                 \
    static R CallStatic##Name##Method(intptr_t klass, intptr_t method, const JValueArray& args);
    ORVAN_JNI_TYPED_CALLS(ORVAN_JNI_GUARDED_CALL)
#undef ORVAN_JNI_GUARDED_CALL
#define ORVAN_JNI_GUARDED_ARRAY(Name, E)                                                                                   \
    static Ref<Array<E>> From##Name##Array(intptr_t array);                                                                \
    static intptr_t To##Name##Array(const Array<E>* values);
    ORVAN_JNI_PRIMITIVE_ARRAYS(ORVAN_JNI_GUARDED_ARRAY)
#undef ORVAN_JNI_GUARDED_ARRAY
    static intptr_t ToObjectArray(const Ref<Array<intptr_t>>& handles, intptr_t elementClass);
    static intptr_t NewObjectArray(int32_t length, intptr_t elementClass, intptr_t initial);
    static int32_t GetArrayLength(intptr_t array);
    // These two skip a zero handle and check nothing.
    static void DeleteLocalRef(intptr_t handle);
    static void DeleteGlobalRef(intptr_t handle);
};

using AndroidJavaTask = std::function<void()>;

// Holds a Java object and its class through global references.
class AndroidJavaInstance : public ScriptObject, public IDisposable
{
public:
    // A zero handle raises the null-handle error; the caller's reference stays its own.
    explicit AndroidJavaInstance(intptr_t object);
    ~AndroidJavaInstance() override;
    AndroidJavaInstance(const AndroidJavaInstance&) = delete;
    AndroidJavaInstance& operator=(const AndroidJavaInstance&) = delete;

    void Dispose() override;
    // Calls a Java method that returns nothing; null arguments are one null argument.
    void CallMethod(const Ref<String>& name, Ref<Array<Ref<ScriptObject>>> args);
    // Typed calls: R is a JNI primitive, a string, a Java wrapper or an array of
    // these; any other result type raises.
    template <class R>
    R CallMethod(const Ref<String>& name, Ref<Array<Ref<ScriptObject>>> args)
    {
        return CallTyped<R>(false, name, std::move(args));
    }
    template <class R>
    R CallStaticMethod(const Ref<String>& name, Ref<Array<Ref<ScriptObject>>> args)
    {
        return CallTyped<R>(true, name, std::move(args));
    }
    intptr_t ObjectHandle() const { return m_ObjectHandle; }
    intptr_t ClassHandle() const { return m_ClassHandle; }

    static void DebugPrint(const std::string& text);
    // The Java class object for a class name ("/" read as ".").
    static Ref<AndroidJavaInstance> LookUpClass(const Ref<String>& name);
    static Ref<AndroidJavaInstance> FromLocalObject(intptr_t handle);
    static Ref<AndroidJavaInstance> FromLocalClass(intptr_t handle);
    static class AndroidJavaType* ClassObjectClass();
    static bool s_DebugPrint;

    // The two global releases a dispose made (tests follow them).
    static int ReleasesForTesting();

protected:
    struct NoHandles
    {
    };
    explicit AndroidJavaInstance(NoHandles) {}
    virtual void Dispose(bool disposing);
    template <class R>
    R CallTyped(bool isStatic, const Ref<String>& name, Ref<Array<Ref<ScriptObject>>> args);

    bool m_Disposed = false;
    intptr_t m_ObjectHandle = 0;
    intptr_t m_ClassHandle = 0;
};

class AndroidJavaType final : public AndroidJavaInstance
{
public:
    explicit AndroidJavaType(const Ref<String>& className);
    struct FromHandle
    {
    };
    AndroidJavaType(FromHandle, intptr_t klass);
};

class AndroidJavaProxy : public ScriptObject
{
public:
    explicit AndroidJavaProxy(const Ref<String>& interfaceName);
    explicit AndroidJavaProxy(Ref<AndroidJavaType> interfaceClass) : javaInterface(std::move(interfaceClass)) {}
    Ref<AndroidJavaType> javaInterface;
};

class AndroidJavaTaskProxy final : public AndroidJavaProxy
{
public:
    explicit AndroidJavaTaskProxy(AndroidJavaTask task);
    AndroidJavaTask task;
};

// A boxed task argument (the callback type of script code).
class AndroidJavaTaskObject final : public ScriptObject
{
public:
    explicit AndroidJavaTaskObject(AndroidJavaTask t) : task(std::move(t)) {}
    AndroidJavaTask task;
};

// The error of a pending Java exception (a System.Exception); its stack trace
// leads with Java's.
class AndroidJavaError final : public ScriptException
{
public:
    AndroidJavaError(std::string_view message, std::string javaStackTrace);
    std::string StackTrace() const;
    const std::string& JavaStackTrace() const { return m_JavaStackTrace; }

private:
    std::string m_JavaStackTrace;
};

class AndroidJNIHelper
{
public:
    AndroidJNIHelper() = delete;

    static JValueArray ToJniArguments(const Ref<Array<Ref<ScriptObject>>>& args);
    static void ReleaseJniArguments(const Ref<Array<Ref<ScriptObject>>>& args, const JValueArray& values);
    static intptr_t ToJniArray(const Ref<ArrayBase>& array);
    static intptr_t WrapTask(const AndroidJavaTask& task);
    static intptr_t CreateJavaProxy(AndroidJavaProxy* proxy);
    // A JNI type descriptor of a value (a type object gives its type's).
    static std::string SignatureOf(const Ref<ScriptObject>& value);
    // "(" descriptors ")V".
    static std::string SignatureOf(const Ref<Array<Ref<ScriptObject>>>& args);
    static intptr_t FindMethod(intptr_t klass, const Ref<String>& name, const Ref<String>& signature, bool isStatic);
    static intptr_t FindMethod(intptr_t klass, const Ref<String>& name, const Ref<Array<Ref<ScriptObject>>>& args, bool isStatic);
    // A Java array as a script array of A (an Array of a primitive, of strings or of
    // Java objects); the caller keeps its reference to the Java array.
    template <class A>
    static A ConvertFromJNIArray(intptr_t array);
    // Raises the runtime's Exception naming what has no conversion.
    [[noreturn]] static void RaiseUnsupported(const char* what, const ScriptClass* klass);
};

namespace detail
{
template <class T>
struct JniArrayOf : std::false_type
{
};
template <class E>
struct JniArrayOf<Ref<Array<E>>> : std::true_type
{
    using Element = E;
};
} // namespace detail

template <class A>
A AndroidJNIHelper::ConvertFromJNIArray(intptr_t array)
{
    static_assert(detail::JniArrayOf<A>::value, "a script array type");
    using E = typename detail::JniArrayOf<A>::Element;
#define ORVAN_JNI_FROM_ARRAY(Name, T)                                                                                      \
    if constexpr (std::is_same_v<E, T>)                                                                                    \
        return AndroidJNIGuarded::From##Name##Array(array);                                                                \
    else
    ORVAN_JNI_PRIMITIVE_ARRAYS(ORVAN_JNI_FROM_ARRAY)
#undef ORVAN_JNI_FROM_ARRAY
    if constexpr (std::is_same_v<E, Ref<String>> || std::is_same_v<E, Ref<AndroidJavaInstance>>)
    {
        const int32_t length = AndroidJNIGuarded::GetArrayLength(array);
        A out = New<Array<E>>(length);
        for (int32_t i = 0; i < length; ++i)
        {
            const intptr_t element = AndroidJNI::GetObjectArrayElement(array, i);
            try
            {
                if constexpr (std::is_same_v<E, Ref<String>>)
                    (*out)[i] = AndroidJNIGuarded::GetStringUTFChars(element);
                else
                    (*out)[i] = New<AndroidJavaInstance>(element);
            }
            catch (...)
            {
                AndroidJNIGuarded::DeleteLocalRef(element);
                throw;
            }
            AndroidJNIGuarded::DeleteLocalRef(element);
        }
        return out;
    }
    else
        RaiseUnsupported("array element type", ScriptTypeOf<E>()->GetClass());
}

template <class R>
R AndroidJavaInstance::CallTyped(bool isStatic, const Ref<String>& name, Ref<Array<Ref<ScriptObject>>> args)
{
    if (!args)
        args = New<Array<Ref<ScriptObject>>>(1);
    std::string signature = "(";
    for (int32_t i = 0; i < args->Length(); ++i)
        signature += AndroidJNIHelper::SignatureOf((*args)[i]);
    signature += ")" + AndroidJNIHelper::SignatureOf(Ref<ScriptObject>(GetTypeObject(ScriptTypeOf<R>()->GetClass())));
    const intptr_t method = AndroidJNIHelper::FindMethod(m_ClassHandle, name, String::New(signature), isStatic);
    const intptr_t target = isStatic ? m_ClassHandle : m_ObjectHandle;
    JValueArray values = AndroidJNIHelper::ToJniArguments(args);
    auto call = [&]() -> R {
#define ORVAN_JNI_TYPED_RESULT(Name, T)                                                                                    \
    if constexpr (std::is_same_v<R, T> && std::string_view(#Name) != "Object")                                          \
        return isStatic ? AndroidJNIGuarded::CallStatic##Name##Method(target, method, values)                              \
                        : AndroidJNIGuarded::Call##Name##Method(target, method, values);                                   \
    else
        ORVAN_JNI_TYPED_CALLS(ORVAN_JNI_TYPED_RESULT)
#undef ORVAN_JNI_TYPED_RESULT
        if constexpr (std::is_same_v<R, Ref<AndroidJavaInstance>> || std::is_same_v<R, Ref<AndroidJavaType>> || detail::JniArrayOf<R>::value)
        {
            const intptr_t object = isStatic ? AndroidJNIGuarded::CallStaticObjectMethod(target, method, values)
                                             : AndroidJNIGuarded::CallObjectMethod(target, method, values);
            if constexpr (std::is_same_v<R, Ref<AndroidJavaInstance>>)
                return FromLocalObject(object);
            else if constexpr (std::is_same_v<R, Ref<AndroidJavaType>>)
                return Ref<AndroidJavaType>(static_cast<AndroidJavaType*>(FromLocalClass(object).Get()));
            else
            {
                R converted;
                try
                {
                    converted = AndroidJNIHelper::ConvertFromJNIArray<R>(object);
                }
                catch (...)
                {
                    AndroidJNIGuarded::DeleteLocalRef(object);
                    throw;
                }
                AndroidJNIGuarded::DeleteLocalRef(object);
                return converted;
            }
        }
        else
            AndroidJNIHelper::RaiseUnsupported("return type", ScriptTypeOf<R>()->GetClass());
    };
    try
    {
        R result = call();
        AndroidJNIHelper::ReleaseJniArguments(args, values);
        return result;
    }
    catch (...)
    {
        AndroidJNIHelper::ReleaseJniArguments(args, values);
        throw;
    }
}

void RegisterAndroidBridgeClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
