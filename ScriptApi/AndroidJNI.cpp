/*
 * Lets script code call Java through JNI. AndroidJNIGuarded runs raw AndroidJNI calls and turns a
 * pending Java exception into a thrown AndroidJavaError. On top of it the wrappers hold global
 * references, and a method call goes through AndroidJNIHelper: build a signature from the
 * arguments, find the method, convert the arguments to jvalue slots, call, then release the local
 * references the conversion made. A wrapper takes global references of its own, so a handle passed
 * to its constructor stays with the caller.
 */
#include "ScriptApi/AndroidJNI.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "ScriptApi/Debug.h"

namespace OrvanEngine
{
namespace
{
// The Java side's names this bridge asks for.
constexpr const char* kJavaThrowable = "java/lang/Throwable";
constexpr const char* kJavaPlayer = "com/orvan/player/OrvanPlayerActivity";
constexpr const char* kJavaReflection = "com/orvan/player/ReflectionHelper";
constexpr const char* kJavaString = "java/lang/String";
constexpr const char* kJavaObject = "java/lang/Object";
constexpr const char* kJavaClass = "java/lang/Class";
constexpr const char* kJavaRunnable = "java/lang/Runnable";

constexpr const char* kNullObjectHandle = "JNI: the Java object handle is null";
constexpr const char* kNullClassHandle = "JNI: the Java class handle is null";

// Marked noreturn so that functions with a result can end in it without a return statement, as
// SignatureOfClass and ToJniArray do.
[[noreturn]] void RaiseBridgeError(std::string_view message) { ThrowScriptException(NewExceptionObject(nullptr, message)); }

std::string ObjectDescriptor(std::string_view className)
{
    std::string name(className);
    std::replace(name.begin(), name.end(), '.', '/');
    return "L" + name + ";";
}

Ref<String> Text(const char* s) { return String::New(s); }

// Runs the raw call, then the pending check, also when the call raised (which is
// raised again after the check).
template <class F>
auto Guarded(F f) -> decltype(f())
{
    try
    {
        // A void result cannot be kept in a variable, so the two cases are written apart. In both
        // the check comes before the return, and a pending Java exception discards the result,
        // which has no meaning then.
        if constexpr (std::is_void_v<decltype(f())>)
        {
            f();
            AndroidJNIGuarded::CheckPending();
        }
        else
        {
            auto r = f();
            AndroidJNIGuarded::CheckPending();
            return r;
        }
    }
    catch (...)
    {
        // Two kinds of exception arrive here. One raised by the raw call may have left a Java
        // exception pending, and the check then throws AndroidJavaError in its place. One thrown
        // by CheckPending above has already cleared the Java side, so this second check finds
        // nothing and the exception goes on unchanged.
        AndroidJNIGuarded::CheckPending();
        throw;
    }
}

const ScriptClass* ClassOf(const ScriptObject* o) { return o ? o->GetScriptClass() : nullptr; }
template <class T>
const ScriptClass* ValueClass()
{
    return ScriptTypeOf<T>()->GetClass();
}

// The boxed primitive a value holds: which one, or none.
enum class Primitive { None, Int, Bool, Byte, Short, Long, Float, Double, Char, Other };

// Matches exact classes, so an enumeration is None although it is stored as an integer. The
// script's byte is uint8_t and maps to Byte, while int8_t and the unsigned types of 16 bits and
// more fall into Other, which has no Java type letter.
Primitive PrimitiveOfClass(const ScriptClass* k)
{
    if (!k)
        return Primitive::None;
    if (k == ValueClass<int32_t>()) return Primitive::Int;
    if (k == ValueClass<bool>()) return Primitive::Bool;
    if (k == ValueClass<uint8_t>()) return Primitive::Byte;
    if (k == ValueClass<int16_t>()) return Primitive::Short;
    if (k == ValueClass<int64_t>()) return Primitive::Long;
    if (k == ValueClass<float>()) return Primitive::Float;
    if (k == ValueClass<double>()) return Primitive::Double;
    if (k == ValueClass<char16_t>()) return Primitive::Char;
    if (k == ValueClass<int8_t>() || k == ValueClass<uint16_t>() || k == ValueClass<uint32_t>() || k == ValueClass<uint64_t>() ||
        k == ValueClass<intptr_t>())
        return Primitive::Other;
    return Primitive::None;
}

// The script classes of the helpers (all their members are static).
struct AndroidJNIHelperClass : ScriptObject
{
};
struct AndroidJNIHelperForwarder : ScriptObject
{
};

int s_GlobalReleases = 0;
Ref<AndroidJavaType> s_ClassObjectClass;

// The reflection helper: its class (a global reference) and its method lookup.
struct ReflectionHelper
{
    bool ready = false;
    intptr_t klass = 0;
    intptr_t getMethodID = 0;
};
ReflectionHelper s_Reflection;

// The class reference is dropped before the ID is returned: a method ID is no reference and stays
// valid as long as the class is loaded, which the global reference in s_Reflection.klass helps to
// ensure.
intptr_t StaticMethodOfHelper(const char* name, const char* signature)
{
    const intptr_t klass = AndroidJNIGuarded::FindClass(Text(kJavaReflection));
    const intptr_t id = AndroidJNIGuarded::GetStaticMethodID(klass, Text(name), Text(signature));
    AndroidJNIGuarded::DeleteLocalRef(klass);
    return id;
}

void PrepareReflection()
{
    if (s_Reflection.ready)
        return;
    s_Reflection.ready = true;
    const intptr_t local = AndroidJNIGuarded::FindClass(Text(kJavaReflection));
    // A local reference ends with the native call and belongs to one thread, so the class kept for
    // later calls has to be a global one.
    s_Reflection.klass = AndroidJNI::NewGlobalRef(local);
    AndroidJNIGuarded::DeleteLocalRef(local);
    s_Reflection.getMethodID = StaticMethodOfHelper("getMethodID", "(Ljava/lang/Class;Ljava/lang/String;Ljava/lang/String;Z)Ljava/lang/reflect/Method;");
    StaticMethodOfHelper("getConstructorID", "(Ljava/lang/Class;Ljava/lang/String;)Ljava/lang/reflect/Constructor;");
    StaticMethodOfHelper("getFieldID", "(Ljava/lang/Class;Ljava/lang/String;Z)Ljava/lang/reflect/Field;");
    StaticMethodOfHelper("newProxyInstance", "(ILjava/lang/Class;)Ljava/lang/Object;");
}

intptr_t ReflectedMethod(intptr_t klass, const Ref<String>& name, const Ref<String>& signature, bool isStatic)
{
    PrepareReflection();
    JValueArray args = New<Array<jvalue>>(4);
    (*args)[0].l = klass;
    // Both strings are local references and are released on either path. If the second one fails
    // to be made, its slot is still zero and DeleteLocalRef passes over it.
    try
    {
        (*args)[1].l = AndroidJNIGuarded::NewStringUTF(name);
        (*args)[2].l = AndroidJNIGuarded::NewStringUTF(signature);
        (*args)[3].z = isStatic ? 1 : 0;
        const intptr_t method = AndroidJNIGuarded::CallStaticObjectMethod(s_Reflection.klass, s_Reflection.getMethodID, args);
        AndroidJNIGuarded::DeleteLocalRef((*args)[1].l);
        AndroidJNIGuarded::DeleteLocalRef((*args)[2].l);
        // A local reference to the Method object, which the caller must delete; FindMethod does.
        return method;
    }
    catch (...)
    {
        AndroidJNIGuarded::DeleteLocalRef((*args)[1].l);
        AndroidJNIGuarded::DeleteLocalRef((*args)[2].l);
        throw;
    }
}

// The void CallMethod reads a null array as one null argument, so a call without arguments needs
// an empty array.
Ref<Array<Ref<ScriptObject>>> NoArguments() { return New<Array<Ref<ScriptObject>>>(0); }

// The name Java reports for a class object, asked through a wrapper of it.
std::string NameOfClassObject(AndroidJavaInstance& classObject)
{
    const Ref<String> name = classObject.CallMethod<Ref<String>>(Text("getName"), NoArguments());
    return name ? ToUTF8(name) : std::string();
}

// Releases the wrapper's global references as soon as the text is taken, instead of leaving them
// until the finalizer, and does so when f raises as well.
template <class F>
std::string DisposingAfter(const Ref<AndroidJavaInstance>& wrapper, F f)
{
    try
    {
        std::string out = f(*wrapper);
        wrapper->Dispose();
        return out;
    }
    catch (...)
    {
        wrapper->Dispose();
        throw;
    }
}

// value is null when only a type is known, as for array elements; typeGiven also selects the
// wording of the error. The wrapper tests compare class identity, so a subclass of a wrapper does
// not match them; proxies are found by cast instead.
std::string SignatureOfClass(const ScriptClass* k, const ScriptObject* value, bool typeGiven)
{
    switch (PrimitiveOfClass(k))
    {
    case Primitive::Int: return "I";
    case Primitive::Bool: return "Z";
    case Primitive::Byte: return "B";
    case Primitive::Short: return "S";
    case Primitive::Long: return "J";
    case Primitive::Float: return "F";
    case Primitive::Double: return "D";
    case Primitive::Char: return "C";
    case Primitive::Other: return "";
    case Primitive::None: break;
    }
    if (k == ValueClass<Ref<String>>())
        return ObjectDescriptor(kJavaString);
    if (k && k == ScriptClassOf<AndroidJavaTaskObject>())
        return ObjectDescriptor(kJavaRunnable);
    if (k && k == ScriptClassOf<AndroidJavaType>())
        return ObjectDescriptor(kJavaClass);
    if (k && k == ScriptClassOf<AndroidJavaInstance>())
    {
        // A bare type does not say which Java class stands behind a wrapper, so it becomes
        // java.lang.Object.
        if (typeGiven || !value)
            return ObjectDescriptor(kJavaObject);
        // The instance's class object, then its name.
        auto* instance = const_cast<AndroidJavaInstance*>(static_cast<const AndroidJavaInstance*>(value));
        // Names the object's runtime class: a wrapper of an ArrayList gives Ljava/util/ArrayList;
        // whatever type the method declares. The call cannot recurse without end, because getClass
        // has no arguments to describe.
        const Ref<AndroidJavaInstance> classObject = instance->CallMethod<Ref<AndroidJavaInstance>>(Text("getClass"), NoArguments());
        return ObjectDescriptor(DisposingAfter(classObject, NameOfClassObject));
    }
    if (const auto* proxy = dynamic_cast<const AndroidJavaProxy*>(value))
    {
        if (!proxy->javaInterface)
            RaiseNullException("%s", "");
        // The interface's class object is wrapped as an ordinary object so that getName can be
        // called on it. The wrapper has global references of its own, so disposing it leaves
        // javaInterface usable.
        const Ref<AndroidJavaInstance> classObject = New<AndroidJavaInstance>(proxy->javaInterface->ClassHandle());
        return ObjectDescriptor(DisposingAfter(classObject, NameOfClassObject));
    }
    // An array, given as a value or as its type.
    if (k && k->elementClass)
    {
        if (k->rank != 1)
            RaiseBridgeError("JNI: arrays of more than one dimension have no signature");
        // An int array gives [I, and an array of strings gives [Ljava/lang/String; since the
        // element type goes through the same method.
        return "[" + SignatureOfClass(k->elementClass, nullptr, true);
    }
    RaiseBridgeError(std::string("JNI: no signature for ") + (typeGiven ? "the type " : "an instance of ") + (k ? k->name : std::string("(unknown)")));
}

template <class T>
const Array<T>* AsArrayOf(const ArrayBase* a)
{
    return a->ElementClass() == ValueClass<T>() ? static_cast<const Array<T>*>(a) : nullptr;
}
} // namespace

// ---- Guarded layer ------------------------------------------------------------------------

void AndroidJNIGuarded::CheckPending()
{
    // The lookups below use the raw layer, as the guarded functions would call this method again.
    const intptr_t exception = AndroidJNI::ExceptionOccurred();
    if (!exception)
        return;
    // JNI permits few calls while an exception is pending, so it is cleared before the class
    // lookups; the local reference still holds the throwable.
    AndroidJNI::ExceptionClear();
    const intptr_t throwable = AndroidJNI::FindClass(Text(kJavaThrowable).Get());
    const intptr_t player = AndroidJNI::FindClass(Text(kJavaPlayer).Get());
    auto release = [&] {
        DeleteLocalRef(exception);
        DeleteLocalRef(throwable);
        DeleteLocalRef(player);
    };
    std::string message, trace;
    try
    {
        // Looked up on Throwable but called on the exception, so Java runs the override of the
        // actual class.
        const intptr_t toString = AndroidJNI::GetMethodID(throwable, Text("toString").Get(), Text("()Ljava/lang/String;").Get());
        const intptr_t stackTrace =
            AndroidJNI::GetStaticMethodID(player, Text("getJavaStackTrace").Get(), Text("(Ljava/lang/Throwable;)Ljava/lang/String;").Get());
        const Ref<String> m = AndroidJNI::CallStringMethod(exception, toString, New<Array<jvalue>>(0).Get());
        JValueArray one = New<Array<jvalue>>(1);
        (*one)[0].l = exception;
        const Ref<String> t = AndroidJNI::CallStaticStringMethod(player, stackTrace, one.Get());
        message = m ? ToUTF8(m) : std::string();
        trace = t ? ToUTF8(t) : std::string();
    }
    catch (...)
    {
        release();
        throw;
    }
    // The texts are already copied into C++ strings, so the references can go before the throw.
    release();
    throw AndroidJavaError(message, trace);
}

intptr_t AndroidJNIGuarded::FindClass(const Ref<String>& name) { return Guarded([&] { return AndroidJNI::FindClass(name.Get()); }); }
intptr_t AndroidJNIGuarded::GetObjectClass(intptr_t object) { return Guarded([&] { return AndroidJNI::GetObjectClass(object); }); }
intptr_t AndroidJNIGuarded::GetMethodID(intptr_t klass, const Ref<String>& name, const Ref<String>& signature)
{
    return Guarded([&] { return AndroidJNI::GetMethodID(klass, name.Get(), signature.Get()); });
}
intptr_t AndroidJNIGuarded::GetStaticMethodID(intptr_t klass, const Ref<String>& name, const Ref<String>& signature)
{
    return Guarded([&] { return AndroidJNI::GetStaticMethodID(klass, name.Get(), signature.Get()); });
}
intptr_t AndroidJNIGuarded::FromReflectedMethod(intptr_t method) { return Guarded([&] { return AndroidJNI::FromReflectedMethod(method); }); }
intptr_t AndroidJNIGuarded::NewStringUTF(const Ref<String>& text) { return Guarded([&] { return AndroidJNI::NewStringUTF(text.Get()); }); }
Ref<String> AndroidJNIGuarded::GetStringUTFChars(intptr_t string) { return Guarded([&] { return AndroidJNI::GetStringUTFChars(string); }); }
void AndroidJNIGuarded::CallVoidMethod(intptr_t object, intptr_t method, const JValueArray& args)
{
    Guarded([&] { AndroidJNI::CallVoidMethod(object, method, args.Get()); });
}
// For a list entry with Name and result type R this writes one call on an object and one on a
// class, both behind the pending check. The void call on an object is written out above.
#define ORVAN_JNI_GUARDED_CALL(Name, R)                                                                                    \
    R AndroidJNIGuarded::Call##Name##Method(intptr_t object, intptr_t method, const JValueArray& args)                      \
    {                                                                                                                      \
        return Guarded([&] { return AndroidJNI::Call##Name##Method(object, method, args.Get()); });                        \
    }                                                                                                                      \
    R AndroidJNIGuarded::CallStatic##Name##Method(intptr_t klass, intptr_t method, const JValueArray& args)                 \
    {                                                                                                                      \
        return Guarded([&] { return AndroidJNI::CallStatic##Name##Method(klass, method, args.Get()); });                   \
    }
ORVAN_JNI_TYPED_CALLS(ORVAN_JNI_GUARDED_CALL)
#undef ORVAN_JNI_GUARDED_CALL
#define ORVAN_JNI_GUARDED_ARRAY(Name, E)                                                                                   \
    Ref<Array<E>> AndroidJNIGuarded::From##Name##Array(intptr_t array)                                                     \
    {                                                                                                                      \
        return Guarded([&] { return AndroidJNI::From##Name##Array(array); });                                              \
    }                                                                                                                      \
    intptr_t AndroidJNIGuarded::To##Name##Array(const Array<E>* values)                                                    \
    {                                                                                                                      \
        return Guarded([&] { return AndroidJNI::To##Name##Array(values); });                                               \
    }
ORVAN_JNI_PRIMITIVE_ARRAYS(ORVAN_JNI_GUARDED_ARRAY)
#undef ORVAN_JNI_GUARDED_ARRAY
intptr_t AndroidJNIGuarded::ToObjectArray(const Ref<Array<intptr_t>>& handles, intptr_t elementClass)
{
    return Guarded([&] { return AndroidJNI::ToObjectArray(handles.Get(), elementClass); });
}
intptr_t AndroidJNIGuarded::NewObjectArray(int32_t length, intptr_t elementClass, intptr_t initial)
{
    return Guarded([&] { return AndroidJNI::NewObjectArray(length, elementClass, initial); });
}
int32_t AndroidJNIGuarded::GetArrayLength(intptr_t array) { return Guarded([&] { return AndroidJNI::GetArrayLength(array); }); }
// Not run through Guarded: CheckPending uses it for its own cleanup, and in the catch blocks of
// this file a second exception would take the place of the first. Zero is passed over, so callers
// can release handles they never obtained.
void AndroidJNIGuarded::DeleteLocalRef(intptr_t handle)
{
    if (handle)
        AndroidJNI::DeleteLocalRef(handle);
}
void AndroidJNIGuarded::DeleteGlobalRef(intptr_t handle)
{
    if (handle)
        AndroidJNI::DeleteGlobalRef(handle);
}

// ---- Wrappers -------------------------------------------------------------------------------

bool AndroidJavaInstance::s_DebugPrint = false;

AndroidJavaInstance::AndroidJavaInstance(intptr_t object)
{
    if (!object)
        RaiseBridgeError(kNullObjectHandle);
    // object is borrowed: the wrapper takes its own global references, and a local one stays the
    // caller's to delete. The class is the runtime class, and the local reference GetObjectClass
    // returns is dropped once the global one exists.
    const intptr_t klass = AndroidJNIGuarded::GetObjectClass(object);
    m_ObjectHandle = AndroidJNI::NewGlobalRef(object);
    m_ClassHandle = AndroidJNI::NewGlobalRef(klass);
    AndroidJNIGuarded::DeleteLocalRef(klass);
}

AndroidJavaInstance::~AndroidJavaInstance()
{
    // A destructor cannot raise: a failing release is logged.
    try
    {
        Dispose(true);
    }
    catch (const std::exception& e)
    {
        Debug::LogError(std::string("JNI: releasing a Java reference failed: ") + e.what());
    }
}

void AndroidJavaInstance::Dispose() { Dispose(true); }

void AndroidJavaInstance::Dispose(bool)
{
    // Lets the destructor follow an explicit Dispose without releasing twice. The handle fields
    // keep their numbers afterwards, so they must not be used once m_Disposed is set.
    if (m_Disposed)
        return;
    m_Disposed = true;
    ++s_GlobalReleases;
    AndroidJNIGuarded::DeleteGlobalRef(m_ObjectHandle);
    AndroidJNIGuarded::DeleteGlobalRef(m_ClassHandle);
}

int AndroidJavaInstance::ReleasesForTesting() { return s_GlobalReleases; }

void AndroidJavaInstance::CallMethod(const Ref<String>& name, Ref<Array<Ref<ScriptObject>>> args)
{
    // A null array means one null argument, not none: the slot is null and the signature becomes
    // (Ljava/lang/Object;)V.
    if (!args)
        args = New<Array<Ref<ScriptObject>>>(1);
    // The method is found before the arguments are converted, so a failed lookup leaves no local
    // references behind from the conversion. SignatureOf ends in V, which fits because this
    // overload returns nothing.
    const intptr_t method = AndroidJNIHelper::FindMethod(m_ClassHandle, name, String::New(AndroidJNIHelper::SignatureOf(args)), false);
    JValueArray values = AndroidJNIHelper::ToJniArguments(args);
    try
    {
        AndroidJNIGuarded::CallVoidMethod(m_ObjectHandle, method, values);
    }
    catch (...)
    {
        // The references are released when Java threw as well; otherwise they would fill the local
        // reference table until control returns to Java.
        AndroidJNIHelper::ReleaseJniArguments(args, values);
        throw;
    }
    AndroidJNIHelper::ReleaseJniArguments(args, values);
}

void AndroidJavaInstance::DebugPrint(const std::string& text)
{
    if (s_DebugPrint)
        Debug::Log(text);
}

AndroidJavaType* AndroidJavaInstance::ClassObjectClass()
{
    if (!s_ClassObjectClass)
    {
        const intptr_t klass = AndroidJNIGuarded::FindClass(Text(kJavaClass));
        // Must use the handle form: the constructor taking a name goes through LookUpClass, which
        // calls this method and would find s_ClassObjectClass still empty.
        s_ClassObjectClass = New<AndroidJavaType>(AndroidJavaType::FromHandle{}, klass);
    }
    return s_ClassObjectClass.Get();
}

Ref<AndroidJavaInstance> AndroidJavaInstance::LookUpClass(const Ref<String>& name)
{
    if (!name)
        RaiseNullException("%s", "");
    std::string dotted = ToUTF8(name);
    // Class.forName wants dots: java/lang/Runnable becomes java.lang.Runnable, so both spellings
    // are accepted.
    std::replace(dotted.begin(), dotted.end(), '/', '.');
    Ref<Array<Ref<ScriptObject>>> args = New<Array<Ref<ScriptObject>>>(1);
    (*args)[0] = String::New(dotted);
    return ClassObjectClass()->CallStaticMethod<Ref<AndroidJavaInstance>>(Text("forName"), args);
}

// Takes over a local reference: it is deleted whether or not the wrapper could be made. The order
// matters, since the constructor needs the handle alive to take global references. A zero handle
// raises in the constructor.
Ref<AndroidJavaInstance> AndroidJavaInstance::FromLocalObject(intptr_t handle)
{
    try
    {
        Ref<AndroidJavaInstance> made = New<AndroidJavaInstance>(handle);
        AndroidJNIGuarded::DeleteLocalRef(handle);
        return made;
    }
    catch (...)
    {
        AndroidJNIGuarded::DeleteLocalRef(handle);
        throw;
    }
}

// As FromLocalObject, but the handle is a class and becomes the class handle itself; the other
// form would wrap it as an object whose class is java.lang.Class.
Ref<AndroidJavaInstance> AndroidJavaInstance::FromLocalClass(intptr_t handle)
{
    try
    {
        Ref<AndroidJavaInstance> made = New<AndroidJavaType>(AndroidJavaType::FromHandle{}, handle);
        AndroidJNIGuarded::DeleteLocalRef(handle);
        return made;
    }
    catch (...)
    {
        AndroidJNIGuarded::DeleteLocalRef(handle);
        throw;
    }
}

AndroidJavaType::AndroidJavaType(const Ref<String>& className) : AndroidJavaInstance(NoHandles{})
{
    DebugPrint("AndroidJavaType: " + (className ? ToUTF8(className) : std::string()));
    // found treats the Class object as an ordinary object, so the class wanted here is its object
    // handle and not its class handle, which is java.lang.Class.
    Ref<AndroidJavaInstance> found = LookUpClass(className);
    if (!found)
        RaiseNullException("%s", "");
    // The new global reference must exist before found is disposed, since that releases the
    // reference it is made from.
    m_ClassHandle = AndroidJNI::NewGlobalRef(found->ObjectHandle());
    found->Dispose();
}

AndroidJavaType::AndroidJavaType(FromHandle, intptr_t klass) : AndroidJavaInstance(NoHandles{})
{
    if (!klass)
        RaiseBridgeError(kNullClassHandle);
    m_ClassHandle = AndroidJNI::NewGlobalRef(klass);
}

AndroidJavaProxy::AndroidJavaProxy(const Ref<String>& interfaceName) : javaInterface(New<AndroidJavaType>(interfaceName)) {}

AndroidJavaTaskProxy::AndroidJavaTaskProxy(AndroidJavaTask t) : AndroidJavaProxy(String::New(kJavaRunnable)), task(std::move(t)) {}

AndroidJavaError::AndroidJavaError(std::string_view message, std::string javaStackTrace)
    : ScriptException(NewExceptionObject(nullptr, message)), m_JavaStackTrace(std::move(javaStackTrace))
{
}

std::string AndroidJavaError::StackTrace() const { return m_JavaStackTrace + Object()->GetStackTrace(); }

// ---- Helper -----------------------------------------------------------------------------------

JValueArray AndroidJNIHelper::ToJniArguments(const Ref<Array<Ref<ScriptObject>>>& args)
{
    if (!args)
        RaiseNullException("%s", "");
    // Slot i belongs to argument i; ReleaseJniArguments relies on this pairing. Slots start at
    // zero, which serves as the Java null for a null argument.
    JValueArray values = New<Array<jvalue>>(args->Length());
    for (int32_t i = 0; i < args->Length(); ++i)
    {
        ScriptObject* a = (*args)[i].Get();
        jvalue& v = (*values)[i];
        if (!a)
            continue;   // a null reference
        const Primitive p = PrimitiveOfClass(ClassOf(a));
        // In the casts that follow, AndroidJavaType must come before its base AndroidJavaInstance;
        // otherwise a class argument would be passed as an object handle instead of a class
        // handle. Strings, arrays, proxies and tasks create a local reference, while wrappers lend
        // the handle they own.
        if (p != Primitive::None)
        {
            const void* data = Unbox(a);
            switch (p)
            {
            case Primitive::Int: v.i = *static_cast<const int32_t*>(data); break;
            case Primitive::Bool: v.z = *static_cast<const bool*>(data) ? 1 : 0; break;
            // Java's byte is signed, so the bits are kept and the value is not: 200 arrives as
            // -56.
            case Primitive::Byte: v.b = static_cast<int8_t>(*static_cast<const uint8_t*>(data)); break;
            case Primitive::Short: v.s = *static_cast<const int16_t*>(data); break;
            case Primitive::Long: v.j = *static_cast<const int64_t*>(data); break;
            case Primitive::Float: v.f = *static_cast<const float*>(data); break;
            case Primitive::Double: v.d = *static_cast<const double*>(data); break;
            case Primitive::Char: v.c = *static_cast<const char16_t*>(data); break;
            default: break;   // other primitives leave the slot zero
            }
        }
        else if (auto* s = dynamic_cast<String*>(a))
            v.l = AndroidJNIGuarded::NewStringUTF(Ref<String>(s));
        else if (auto* type = dynamic_cast<AndroidJavaType*>(a))
            v.l = type->ClassHandle();
        else if (auto* instance = dynamic_cast<AndroidJavaInstance*>(a))
            v.l = instance->ObjectHandle();
        else if (auto* array = dynamic_cast<ArrayBase*>(a))
            v.l = ToJniArray(Ref<ArrayBase>(array));
        else if (auto* proxy = dynamic_cast<AndroidJavaProxy*>(a))
            v.l = CreateJavaProxy(proxy);
        else if (auto* task = dynamic_cast<AndroidJavaTaskObject*>(a))
            v.l = WrapTask(task->task);
        else
            RaiseBridgeError("JNI: unknown argument type '" + (ClassOf(a) ? ClassOf(a)->name : std::string("?")) + "'");
    }
    return values;
}

void AndroidJNIHelper::ReleaseJniArguments(const Ref<Array<Ref<ScriptObject>>>& args, const JValueArray& values)
{
    if (!args || !values)
        return;
    for (int32_t i = 0; i < args->Length() && i < values->Length(); ++i)
    {
        ScriptObject* a = (*args)[i].Get();
        if (!a)
            continue;
        // Mirrors ToJniArguments: these four kinds got a new local reference. The handles of
        // wrappers are global and still in use by them, and a primitive slot holds no reference at
        // all.
        if (dynamic_cast<String*>(a) || dynamic_cast<AndroidJavaTaskObject*>(a) || dynamic_cast<AndroidJavaProxy*>(a) || dynamic_cast<ArrayBase*>(a))
            AndroidJNIGuarded::DeleteLocalRef((*values)[i].l);
    }
}

// The result is a local reference that the caller deletes, or 0, the Java null, for a null array.
intptr_t AndroidJNIHelper::ToJniArray(const Ref<ArrayBase>& array)
{
    const ArrayBase* a = array.Get();
    if (!a)
        return 0;
#define ORVAN_JNI_TO_ARRAY(Name, E)                                                                                        \
    if (auto* x = AsArrayOf<E>(a))                                                                                         \
        return AndroidJNIGuarded::To##Name##Array(x);
    ORVAN_JNI_PRIMITIVE_ARRAYS(ORVAN_JNI_TO_ARRAY)
#undef ORVAN_JNI_TO_ARRAY
    if (PrimitiveOfClass(a->ElementClass()) == Primitive::Other)
        return 0;
    if (a->ElementClass() == ValueClass<Ref<String>>())
    {
        const intptr_t stringClass = AndroidJNIGuarded::FindClass(Text(kJavaString));
        const intptr_t out = AndroidJNIGuarded::NewObjectArray(a->Length(), stringClass, 0);
        for (int32_t i = 0; i < a->Length(); ++i)
        {
            const intptr_t s = AndroidJNIGuarded::NewStringUTF(Ref<String>(static_cast<String*>(a->GetObject(i))));
            AndroidJNI::SetObjectArrayElement(out, i, s);
            // Dropped inside the loop: the array holds the string now, and a thousand elements
            // would otherwise mean a thousand live local references.
            AndroidJNIGuarded::DeleteLocalRef(s);
        }
        AndroidJNIGuarded::DeleteLocalRef(stringClass);
        return out;
    }
    if (a->ElementClass() == ScriptClassOf<AndroidJavaInstance>())
    {
        const intptr_t objectClass = AndroidJNIGuarded::FindClass(Text(kJavaObject));
        Ref<Array<intptr_t>> handles = New<Array<intptr_t>>(a->Length());
        intptr_t elementClass = 0;
        // Picks the Java element class. The first non-null element sets it, and one with another
        // class handle turns it to java.lang.Object, where it stays: handles 5, 5, 8 give 5, 5,
        // Object. The comparison is by handle number. An array that is empty or all null leaves it
        // 0.
        for (int32_t i = 0; i < a->Length(); ++i)
        {
            const auto* e = static_cast<const AndroidJavaInstance*>(a->GetObject(i));
            (*handles)[i] = e ? e->ObjectHandle() : 0;
            if (e && e->ClassHandle() != elementClass)
                elementClass = elementClass == 0 ? e->ClassHandle() : objectClass;
        }
        const intptr_t out = AndroidJNIGuarded::ToObjectArray(handles, elementClass);
        // elementClass may be this very reference, so it goes after the array is made.
        AndroidJNIGuarded::DeleteLocalRef(objectClass);
        return out;
    }
    RaiseBridgeError("JNI: unknown array element type '" + (a->ElementClass() ? a->ElementClass()->name : std::string("?")) + "'");
}

intptr_t AndroidJNIHelper::CreateJavaProxy(AndroidJavaProxy* proxy)
{
    static InternalCall<void(AndroidJavaProxy*, intptr_t*)> ic{"OrvanEngine.AndroidJNIHelper::INTERNAL_CALL_CreateJavaProxy(OrvanEngine.AndroidJavaProxy,System.IntPtr&)"};
    intptr_t result = 0;
    ic(proxy, &result);
    return result;
}

intptr_t AndroidJNIHelper::WrapTask(const AndroidJavaTask& task)
{
    Ref<AndroidJavaTaskProxy> proxy = New<AndroidJavaTaskProxy>(task);
    return CreateJavaProxy(proxy.Get());
}

std::string AndroidJNIHelper::SignatureOf(const Ref<ScriptObject>& value)
{
    const ScriptObject* v = value.Get();
    if (!v)
        return ObjectDescriptor(kJavaObject);
    // A type object stands for the type it names, so passing the type of int gives I, just as a
    // boxed int does.
    if (const ScriptClass* type = ClassFromTypeObject(v))
        return SignatureOfClass(type, nullptr, true);
    return SignatureOfClass(v->GetScriptClass(), v, false);
}

std::string AndroidJNIHelper::SignatureOf(const Ref<Array<Ref<ScriptObject>>>& args)
{
    if (!args)
        RaiseNullException("%s", "");
    // An int and a string give (ILjava/lang/String;)V. The result is fixed to V.
    std::string s = "(";
    for (int32_t i = 0; i < args->Length(); ++i)
        s += SignatureOf((*args)[i]);
    return s + ")V";
}

intptr_t AndroidJNIHelper::FindMethod(intptr_t klass, const Ref<String>& name, const Ref<String>& signature, bool isStatic)
{
    intptr_t reflected = 0;
    try
    {
        reflected = ReflectedMethod(klass, name, signature, isStatic);
        const intptr_t id = AndroidJNIGuarded::FromReflectedMethod(reflected);
        AndroidJNIGuarded::DeleteLocalRef(reflected);
        return id;
    }
    catch (const ScriptException&)
    {
        // The plain JNI lookup is the second try. AndroidJavaError is a ScriptException, so a Java
        // failure in the first lookup leads here; other exception types pass through untouched.
        intptr_t direct = 0;
        try
        {
            direct = isStatic ? AndroidJNIGuarded::GetStaticMethodID(klass, name, signature) : AndroidJNIGuarded::GetMethodID(klass, name, signature);
        }
        catch (const ScriptException&)
        {
            // The second failure is dropped, so that the caller learns of the first one.
            direct = 0;
        }
        // Not zero when the Method was found but could not be turned into an ID.
        AndroidJNIGuarded::DeleteLocalRef(reflected);
        if (direct)
            return direct;
        // Raises the exception of the reflection lookup again: the inner handler has ended, so the
        // outer one is current.
        throw;
    }
}

void AndroidJNIHelper::RaiseUnsupported(const char* what, const ScriptClass* klass)
{
    RaiseBridgeError(std::string("JNI: unknown ") + what + " '" + (klass ? klass->name : std::string("?")) + "'");
}

intptr_t AndroidJNIHelper::FindMethod(intptr_t klass, const Ref<String>& name, const Ref<Array<Ref<ScriptObject>>>& args, bool isStatic)
{
    return FindMethod(klass, name, String::New(SignatureOf(args)), isStatic);
}

// Bases are registered ahead of the classes derived from them. A registered name can differ from
// the C++ one: AndroidJavaTaskObject goes in as AndroidJavaTask.
void RegisterAndroidBridgeClasses(ScriptImageBuilder& img)
{
    img.ValueType<jvalue>("OrvanEngine", "jvalue");
    img.Class<AndroidJavaInstance>("OrvanEngine", "AndroidJavaInstance").Interface<IDisposable>();
    img.Class<AndroidJavaType>("OrvanEngine", "AndroidJavaType").Base<AndroidJavaInstance>();
    img.Class<AndroidJavaProxy>("OrvanEngine", "AndroidJavaProxy");
    img.Class<AndroidJavaTaskProxy>("OrvanEngine", "AndroidJavaTaskProxy").Base<AndroidJavaProxy>();
    img.Class<AndroidJavaTaskObject>("OrvanEngine", "AndroidJavaTask");
    // The two helper classes the engine looks up when scripting starts.
    img.Class<AndroidJNIHelperClass>("OrvanEngine", "_AndroidJNIHelper", kScriptClassAbstract);
    img.Class<AndroidJNIHelperForwarder>("OrvanEngine", "AndroidJNIHelper", kScriptClassAbstract);
}
} // namespace OrvanEngine
