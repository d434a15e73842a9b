#pragma once
// Types as the runtime describes them, and the compile-time map from C++ types.
//
//   bool 2, char16_t 3, int8_t..uint64_t 4-11, float 12, double 13,
//   Ref<String> 14, registered structs and enums 17, Ref<T> 18,
//   Ref<List<T>> 21 (an instance of List`1), Ref<ScriptObject> 28, Ref<Array<T>> 29;
//   T* is T passed by reference ("&"). Any other type fails to compile.
#include <cstdint>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace OrvanEngine
{
class String;
class ArrayBase;
class ListBase;
template <class T>
class Array;
template <class T>
class List;

enum ScriptTypeCode : int32_t
{
    kScriptTypeEnd = 0,
    kScriptTypeVoid = 1,
    kScriptTypeBoolean = 2,
    kScriptTypeChar = 3,
    kScriptTypeI1 = 4,
    kScriptTypeU1 = 5,
    kScriptTypeI2 = 6,
    kScriptTypeU2 = 7,
    kScriptTypeI4 = 8,
    kScriptTypeU4 = 9,
    kScriptTypeI8 = 10,
    kScriptTypeU8 = 11,
    kScriptTypeR4 = 12,
    kScriptTypeR8 = 13,
    kScriptTypeString = 14,
    kScriptTypePtr = 15,
    kScriptTypeValueType = 17,
    kScriptTypeClass = 18,
    kScriptTypeArray = 20,
    kScriptTypeGenericInst = 21,
    kScriptTypeI = 24,
    kScriptTypeU = 25,
    kScriptTypeObject = 28,
    kScriptTypeSZArray = 29,
};

// Core classes (System.*), set when the core library registers.
enum CoreScriptClass : int32_t
{
    kCoreObject,
    kCoreValueType,
    kCoreEnum,
    kCoreBoolean,
    kCoreChar,
    kCoreSByte,
    kCoreByte,
    kCoreInt16,
    kCoreUInt16,
    kCoreInt32,
    kCoreUInt32,
    kCoreInt64,
    kCoreUInt64,
    kCoreSingle,
    kCoreDouble,
    kCoreIntPtr,
    kCoreString,
    kCoreArray,
    kCoreType,
    kCoreVoid,
    kCoreException,
    kCoreListDefinition,
    kCoreScriptClassCount
};
const ScriptClass* GetCoreScriptClass(CoreScriptClass which);

// One static instance per C++ type; classes are resolved lazily, so registration
// order does not matter.
struct ScriptTypeInfo
{
    int32_t code;
    const ScriptClass* (*klass)();
    const ScriptTypeInfo* (*element)();
    bool byRef;
    // Types made at run time (an inflated class's fields) name their parts directly.
    const ScriptClass* directClass = nullptr;
    const ScriptTypeInfo* directElement = nullptr;
    // Arrays and lists of a C++ element type: code that fills a field makes them as that
    // C++ type, so the typed code reading the field meets the type it declared.
    ArrayBase* (*newArray)(int32_t length) = nullptr;
    ListBase* (*newList)() = nullptr;
    const ScriptClass* GetClass() const { return directClass ? directClass : klass ? klass() : nullptr; }
    const ScriptTypeInfo* GetElement() const { return directElement ? directElement : element ? element() : nullptr; }
    // Value of the runtime's "is a value type" (primitives, structs, enums).
    bool IsValueType() const { return !byRef && ((code >= kScriptTypeBoolean && code <= kScriptTypeR8) || code == kScriptTypeValueType || code == kScriptTypeI || code == kScriptTypeU); }
};
using ScriptType = const ScriptTypeInfo*;

// Inflated List`1 for an argument type; array class of an element class.
const ScriptClass* GetListClassFor(ScriptType argument);
const ScriptClass* GetArrayClass(const ScriptClass* element, int32_t rank);

namespace detail
{
template <class T>
const ScriptClass* ClassFn() { return ScriptClassOf<T>(); }
template <CoreScriptClass C>
const ScriptClass* CoreFn() { return GetCoreScriptClass(C); }

template <class T, class = void>
struct TypeTraits; // no mapping: the type cannot cross into script code

template <int32_t Code, CoreScriptClass C>
struct PrimitiveTraits
{
    static constexpr ScriptTypeInfo Make() { return {Code, &CoreFn<C>, nullptr, false}; }
};
template <> struct TypeTraits<void> : PrimitiveTraits<kScriptTypeVoid, kCoreVoid> {};
template <> struct TypeTraits<bool> : PrimitiveTraits<kScriptTypeBoolean, kCoreBoolean> {};
template <> struct TypeTraits<char16_t> : PrimitiveTraits<kScriptTypeChar, kCoreChar> {};
template <> struct TypeTraits<int8_t> : PrimitiveTraits<kScriptTypeI1, kCoreSByte> {};
template <> struct TypeTraits<uint8_t> : PrimitiveTraits<kScriptTypeU1, kCoreByte> {};
template <> struct TypeTraits<int16_t> : PrimitiveTraits<kScriptTypeI2, kCoreInt16> {};
template <> struct TypeTraits<uint16_t> : PrimitiveTraits<kScriptTypeU2, kCoreUInt16> {};
template <> struct TypeTraits<int32_t> : PrimitiveTraits<kScriptTypeI4, kCoreInt32> {};
template <> struct TypeTraits<uint32_t> : PrimitiveTraits<kScriptTypeU4, kCoreUInt32> {};
template <> struct TypeTraits<int64_t> : PrimitiveTraits<kScriptTypeI8, kCoreInt64> {};
template <> struct TypeTraits<uint64_t> : PrimitiveTraits<kScriptTypeU8, kCoreUInt64> {};
template <> struct TypeTraits<float> : PrimitiveTraits<kScriptTypeR4, kCoreSingle> {};
template <> struct TypeTraits<double> : PrimitiveTraits<kScriptTypeR8, kCoreDouble> {};
template <> struct TypeTraits<Ref<String>> : PrimitiveTraits<kScriptTypeString, kCoreString> {};
template <> struct TypeTraits<Ref<ScriptObject>> : PrimitiveTraits<kScriptTypeObject, kCoreObject> {};
template <> struct TypeTraits<Ref<ArrayBase>> : PrimitiveTraits<kScriptTypeClass, kCoreArray> {};
} // namespace detail

template <class T>
struct ScriptTypeHolder
{
    static constexpr ScriptTypeInfo value = detail::TypeTraits<T>::Make();
};
template <class T>
constexpr ScriptType ScriptTypeOf() { return &ScriptTypeHolder<std::remove_cvref_t<T>>::value; }

namespace detail
{
template <class T>
const ScriptTypeInfo* TypeFn() { return ScriptTypeOf<T>(); }
template <class T>
const ScriptClass* ArrayClassFn() { return GetArrayClass(ScriptTypeOf<T>()->GetClass(), 1); }
template <class T>
const ScriptClass* ListClassFn() { return GetListClassFor(ScriptTypeOf<T>()); }
// Defined with Array and List (ScriptArray.h).
template <class T>
ArrayBase* NewTypedArray(int32_t length);
template <class T>
ListBase* NewTypedList();

template <class U>
struct IsArrayOrList : std::false_type {};
template <class T>
struct IsArrayOrList<Array<T>> : std::true_type {};
template <class T>
struct IsArrayOrList<List<T>> : std::true_type {};

// Registered classes by reference.
template <class U>
struct TypeTraits<Ref<U>, std::enable_if_t<!std::is_same_v<U, String> && !std::is_same_v<U, ScriptObject> && !std::is_same_v<U, ArrayBase> && !IsArrayOrList<U>::value>>
{
    static constexpr ScriptTypeInfo Make() { return {kScriptTypeClass, &ClassFn<U>, nullptr, false}; }
};
template <class T>
struct TypeTraits<Ref<Array<T>>>
{
    static constexpr ScriptTypeInfo Make() { return {kScriptTypeSZArray, &ArrayClassFn<T>, &TypeFn<T>, false, nullptr, nullptr, &NewTypedArray<T>, nullptr}; }
};
template <class T>
struct TypeTraits<Ref<List<T>>>
{
    static constexpr ScriptTypeInfo Make() { return {kScriptTypeGenericInst, &ListClassFn<T>, &TypeFn<T>, false, nullptr, nullptr, nullptr, &NewTypedList<T>}; }
};
// Registered structs and enums by value.
template <class T>
struct TypeTraits<T, std::enable_if_t<(std::is_class_v<T> && std::is_trivially_copyable_v<T> && !IsRef<T>::value) || std::is_enum_v<T>>>
{
    static constexpr ScriptTypeInfo Make() { return {kScriptTypeValueType, &ClassFn<T>, nullptr, false}; }
};
// T* in a parameter: T by reference.
template <class T>
struct TypeTraits<T*>
{
    static constexpr ScriptTypeInfo Make()
    {
        ScriptTypeInfo t = TypeTraits<std::remove_cv_t<T>>::Make();
        t.byRef = true;
        return t;
    }
};
} // namespace detail
} // namespace OrvanEngine
