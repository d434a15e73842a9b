/*
 * Fills the core library's script image and ties each script class to the C++ type behind it.
 * RegisterCoreLibraryClasses runs from the roots outward: a class is registered before another one
 * names it as parent, and the shared core slots are filled through SetCoreScriptClass as it goes.
 * Exception classes also carry a thrower, which ThrowScriptException later uses to pick the C++
 * type to throw. Type objects are made apart from this, on first request, and published atomically
 * on the class.
 */
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace OrvanEngine
{
namespace
{
template <class T>
void Primitive(ScriptImageBuilder& img, CoreScriptClass which, const char* name)
{
    // The builder gives the class its layout from T. The self type and the core slot are then set
    // by hand, so the class can be found both from T's script type and by its CoreScriptClass
    // value.
    ScriptClassBuilder<T> b = img.ValueType<T>("System", name);
    b.Get().selfType = *ScriptTypeOf<T>();
    SetCoreScriptClass(which, &b.Get());
}

// One instantiation exists per C++ exception type, and its address is kept in
// ScriptClass::throwNative. The static type in the throw expression decides which catch clauses
// match, so it has to be fixed here at compile time.
template <class Cpp>
[[noreturn]] void ThrowAs(const Ref<ExceptionObject>& object)
{
    throw Cpp(object);
}

// Every exception class made here has the same ExceptionObject layout and create function. They
// differ only in name, parent and thrower, so a new one needs no C++ object type of its own.
ScriptClass& ExceptionClass(ScriptImage& image, const char* nameSpace, const char* name, const ScriptClass* parent, void (*thrower)(const Ref<ExceptionObject>&))
{
    ScriptClass& k = detail::AddClass(image, nameSpace, name, nullptr);
    k.parent = parent;
    k.instanceSize = sizeof(ExceptionObject);
    // A value of this type is a reference, so it takes one pointer, while instanceSize is the size
    // of the object itself.
    k.valueSize = sizeof(void*);
    k.create = &detail::CreateInstance<ExceptionObject>;
    k.selfType = {kScriptTypeClass, nullptr, nullptr, false};
    k.throwNative = thrower;
    return k;
}
} // namespace

// Makes the type object without a lock. Threads may each build one at the same time, but only the
// first to store its pointer wins, so a class has one type object for all callers and it can be
// compared by identity. A null class gives null.
ScriptObject* GetTypeObject(const ScriptClass* klass)
{
    if (!klass)
        return nullptr;
    // The acquire load pairs with the release half of the exchange below, so a thread that sees
    // the pointer also sees klass and the script class already set.
    if (ScriptObject* t = klass->typeObject.load(std::memory_order_acquire))
        return t;
    TypeObject* fresh = new TypeObject();
    fresh->SetScriptClassInternal(GetCoreScriptClass(kCoreType));
    fresh->klass = klass;
    fresh->Retain(); // the class keeps its type object
    ScriptObject* expected = nullptr;
    // When another thread has stored first, the exchange fails and writes that thread's pointer
    // into expected. The Retain is then undone and the winner returned.
    if (klass->typeObject.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel))
        return fresh;
    fresh->Release();
    return expected;
}

// The dynamic_cast gives null both for a null argument and for an object that is not a TypeObject,
// so either one yields a null class.
const ScriptClass* ClassFromTypeObject(const ScriptObject* typeObject)
{
    const TypeObject* t = dynamic_cast<const TypeObject*>(typeObject);
    return t ? t->klass : nullptr;
}

// References such as object, system and argument are used after further classes have been added,
// and parent pointers keep their addresses. Added classes must therefore stay where they are in
// memory.
void RegisterCoreLibraryClasses()
{
    ScriptImageBuilder img = RegisterScriptImage(kCoreLibraryName);
    ScriptImage& image = img.Get();

    ScriptClassBuilder<ScriptObject> object = img.Class<ScriptObject>("System", "Object");
    object.Get().selfType = *ScriptTypeOf<Ref<ScriptObject>>();
    SetCoreScriptClass(kCoreObject, &object.Get());

    // The tag structs only give the builder a C++ type to register under. No member of theirs is
    // exposed to scripts.
    struct ValueTypeTag
    {
        int unused;
    };
    struct EnumTag
    {
        int unused;
    };
    ScriptClassBuilder<ValueTypeTag> valueType = img.ValueType<ValueTypeTag>("System", "ValueType", kScriptClassAbstract);
    valueType.Get().flags &= ~(kScriptClassValueType | kScriptClassSealed); // the base class itself is a class
    valueType.Get().parent = &object.Get();
    SetCoreScriptClass(kCoreValueType, &valueType.Get());
    ScriptClassBuilder<EnumTag> enumBase = img.ValueType<EnumTag>("System", "Enum", kScriptClassAbstract);
    enumBase.Get().flags &= ~(kScriptClassValueType | kScriptClassSealed);
    // This gives the chain Enum, ValueType, Object, so a walk over parent from an enum's base
    // passes through all three.
    enumBase.Get().parent = &valueType.Get();
    SetCoreScriptClass(kCoreEnum, &enumBase.Get());

    Primitive<bool>(img, kCoreBoolean, "Boolean");
    Primitive<char16_t>(img, kCoreChar, "Char");
    Primitive<int8_t>(img, kCoreSByte, "SByte");
    Primitive<uint8_t>(img, kCoreByte, "Byte");
    Primitive<int16_t>(img, kCoreInt16, "Int16");
    Primitive<uint16_t>(img, kCoreUInt16, "UInt16");
    Primitive<int32_t>(img, kCoreInt32, "Int32");
    Primitive<uint32_t>(img, kCoreUInt32, "UInt32");
    Primitive<int64_t>(img, kCoreInt64, "Int64");
    Primitive<uint64_t>(img, kCoreUInt64, "UInt64");
    Primitive<float>(img, kCoreSingle, "Single");
    Primitive<double>(img, kCoreDouble, "Double");

    struct IntPtrTag
    {
        void* value;
    };
    ScriptClassBuilder<IntPtrTag> intPtr = img.ValueType<IntPtrTag>("System", "IntPtr");
    // The self type is written out here instead of being taken from ScriptTypeOf, as the
    // primitives do. The tag holds a void*, so the registered type has the size of a pointer.
    intPtr.Get().selfType = {kScriptTypeI, nullptr, nullptr, false};
    SetCoreScriptClass(kCoreIntPtr, &intPtr.Get());
    struct VoidTag
    {
        int unused;
    };
    ScriptClassBuilder<VoidTag> voidClass = img.ValueType<VoidTag>("System", "Void");
    voidClass.Get().selfType = *ScriptTypeOf<void>();
    SetCoreScriptClass(kCoreVoid, &voidClass.Get());

    ScriptClassBuilder<String> string = img.Class<String>("System", "String", kScriptClassSealed);
    string.Get().selfType = *ScriptTypeOf<Ref<String>>();
    // With no create function, code that makes instances through ScriptClass::create finds nothing
    // to call for String.
    string.Get().create = nullptr;
    SetCoreScriptClass(kCoreString, &string.Get());

    ScriptClassBuilder<ArrayBase> array = img.Class<ArrayBase>("System", "Array", kScriptClassAbstract);
    SetCoreScriptClass(kCoreArray, &array.Get());
    ScriptClassBuilder<TypeObject> type = img.Class<TypeObject>("System", "Type", kScriptClassAbstract);
    SetCoreScriptClass(kCoreType, &type.Get());

    // This is the open definition, flagged as such. Its three fields are bound to the members of
    // ListBase, which is not a template, so one set of member pointers serves here.
    ScriptClassBuilder<ListBase> list = img.Class<ListBase>("System.Collections.Generic", "List`1", kScriptClassGenericDefinition);
    list.Field("_size", &ListBase::_size, kScriptFieldPrivate)
        .Field("_items", &ListBase::_items, kScriptFieldPrivate)
        .Field("_version", &ListBase::_version, kScriptFieldPrivate);
    SetCoreScriptClass(kCoreListDefinition, &list.Get());

    img.InterfaceClass<IEnumerator>("System.Collections", "IEnumerator")
        .Method("MoveNext", &IEnumerator::MoveNext)
        .Method("get_Current", &IEnumerator::get_Current)
        .Method("Reset", &IEnumerator::Reset);
    img.InterfaceClass<IDisposable>("System", "IDisposable").Method("Dispose", &IDisposable::Dispose);
    img.InterfaceClass<IList>("System.Collections", "IList");
    img.InterfaceClass<IDictionary>("System.Collections", "IDictionary");
    // Done only now because IList is registered after the list class itself.
    list.Interface<IList>();
    struct MulticastDelegateObject : ScriptObject
    {
    };
    img.Class<MulticastDelegateObject>("System", "MulticastDelegate", kScriptClassAbstract);
    // Hashtable and ArrayList derive from IDictionary and IList, which are in the image by this
    // point.
    RegisterCoreCollectionClasses(img);

    // Exceptions. The C++ type of each is how native code catches it.
    ScriptClass& exception = ExceptionClass(image, "System", "Exception", &object.Get(), &ThrowAs<ScriptException>);
    // ExceptionClass knows nothing of a C++ object type, so the slot that leads from
    // ExceptionObject to its script class is filled by hand. The subclasses share ExceptionObject,
    // and the slot stays with their root, System.Exception.
    ScriptClassSlot<ExceptionObject>::value = &exception;
    // The cast reads the member pointer as the byte offset of _message. That holds where a pointer
    // to a data member is stored as a ptrdiff_t offset, as in the Itanium C++ ABI; bit_cast
    // refuses to compile where the sizes differ.
    exception.fields.push_back(ScriptField{"_message", &exception, ScriptTypeOf<Ref<String>>(), static_cast<size_t>(std::bit_cast<std::ptrdiff_t>(&ExceptionObject::_message)), kScriptFieldPrivate, {}, nullptr});
    SetCoreScriptClass(kCoreException, &exception);
    // From here on the script parents follow the bases of the C++ classes in ScriptException.h.
    // Keep the two in step: ArgumentNullException sits under ArgumentException in both, so a C++
    // catch and a script parent test agree.
    ScriptClass& system = ExceptionClass(image, "System", "SystemException", &exception, &ThrowAs<SystemException>);
    ExceptionClass(image, "System", "NullReferenceException", &system, &ThrowAs<NullReferenceException>);
    ScriptClass& argument = ExceptionClass(image, "System", "ArgumentException", &system, &ThrowAs<ArgumentException>);
    ExceptionClass(image, "System", "ArgumentNullException", &argument, &ThrowAs<ArgumentNullException>);
    ExceptionClass(image, "System", "ArgumentOutOfRangeException", &argument, &ThrowAs<ArgumentOutOfRangeException>);
    ExceptionClass(image, "System", "InvalidCastException", &system, &ThrowAs<InvalidCastException>);
    ExceptionClass(image, "System", "IndexOutOfRangeException", &system, &ThrowAs<IndexOutOfRangeException>);
    ExceptionClass(image, "System.Collections.Generic", "KeyNotFoundException", &system, &ThrowAs<KeyNotFoundException>);
    ScriptClass& invalidOperation = ExceptionClass(image, "System", "InvalidOperationException", &system, &ThrowAs<InvalidOperationException>);
    ExceptionClass(image, "System", "ObjectDisposedException", &invalidOperation, &ThrowAs<ObjectDisposedException>);
    ExceptionClass(image, "System.Security", "SecurityException", &system, &ThrowAs<SecurityException>);
    ExceptionClass(image, "System", "MissingMethodException", &system, &ThrowAs<MissingMethodException>);
    ExceptionClass(image, "System", "FormatException", &system, &ThrowAs<FormatException>);
    ExceptionClass(image, "System", "NotSupportedException", &system, &ThrowAs<NotSupportedException>);
    ExceptionClass(image, "System", "OverflowException", &system, &ThrowAs<OverflowException>);
    // No C++ class matches this one, so native code catches it as SystemException and tells it
    // apart by its script class. The next one is likewise thrown as plain ScriptException, in line
    // with its parent System.Exception.
    ExceptionClass(image, "System", "OutOfMemoryException", &system, &ThrowAs<SystemException>);
    ExceptionClass(image, "System.Reflection", "TargetParameterCountException", &exception, &ThrowAs<ScriptException>);

    // The engine's own exception class lives in the engine's script image.
    ScriptImage& engine = GetOrCreateScriptImage(kEngineImageName);
    // The parent lies in the core library's image while the class goes into the engine's.
    // RaiseOrvanException looks here unless SetOrvanExceptionImageName has named another image.
    ScriptClass& orvan = ExceptionClass(engine, "OrvanEngine", "OrvanException", &system, &ThrowAs<OrvanException>);
    orvan.create = &detail::CreateInstance<ExceptionObject>;
}
} // namespace OrvanEngine
