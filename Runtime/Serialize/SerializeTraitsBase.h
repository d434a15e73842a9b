#pragma once
// What each field type is to the transfer back ends (containers: SerializeTraits.h): a basic value, a string, an
// array, a map, a persistent reference, a pair, or a structure with its own walk.
//
// A structure is any type with
//   static const char* GetTypeString();            // its type-tree type name
//   template <class TransferFunction> void Transfer(TransferFunction& transfer);
// and optionally `static constexpr bool kMightContainPPtr = false;` so that the
// reference remapper can skip it, and `static constexpr size_t kMinBinarySize = N;`, the
// fewest bytes one value takes in a binary stream (padding left out), which bounds the
// counts of its arrays read from data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Strings/String.h"

enum class SerializeKind
{
    Basic,
    String,
    Array,
    Map,
    PPtr,
    Pair,
    Struct,
};

template <class T, class Enable = void>
struct SerializeTraits
{
    static constexpr SerializeKind kKind = SerializeKind::Struct;
    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr bool kMightContainPPtr = [] {
        if constexpr (requires { T::kMightContainPPtr; })
            return static_cast<bool>(T::kMightContainPPtr);
        else
            return true;
    }();
    static constexpr size_t kMinBinarySize = [] {
        if constexpr (requires { T::kMinBinarySize; })
            return static_cast<size_t>(T::kMinBinarySize);
        else
            return size_t(0);
    }();
};

#define ORVAN_BASIC_SERIALIZE_TRAITS(Type, Name)                              \
    template <>                                                               \
    struct SerializeTraits<Type>                                              \
    {                                                                         \
        static constexpr SerializeKind kKind = SerializeKind::Basic;          \
        static const char* GetTypeString() { return Name; }                   \
        static constexpr bool kMightContainPPtr = false;                      \
        static constexpr size_t kMinBinarySize = sizeof(Type);                \
    };

ORVAN_BASIC_SERIALIZE_TRAITS(bool, "bool")
ORVAN_BASIC_SERIALIZE_TRAITS(char, "char")
ORVAN_BASIC_SERIALIZE_TRAITS(int8_t, "SInt8")
ORVAN_BASIC_SERIALIZE_TRAITS(uint8_t, "UInt8")
ORVAN_BASIC_SERIALIZE_TRAITS(int16_t, "SInt16")
ORVAN_BASIC_SERIALIZE_TRAITS(uint16_t, "UInt16")
ORVAN_BASIC_SERIALIZE_TRAITS(int32_t, "int")
ORVAN_BASIC_SERIALIZE_TRAITS(uint32_t, "unsigned int")
ORVAN_BASIC_SERIALIZE_TRAITS(int64_t, "SInt64")
ORVAN_BASIC_SERIALIZE_TRAITS(uint64_t, "UInt64")
ORVAN_BASIC_SERIALIZE_TRAITS(float, "float")
ORVAN_BASIC_SERIALIZE_TRAITS(double, "double")
#undef ORVAN_BASIC_SERIALIZE_TRAITS

template <MemoryLabel L>
struct SerializeTraits<core::basic_string<L>>
{
    static constexpr SerializeKind kKind = SerializeKind::String;
    static const char* GetTypeString() { return "string"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinBinarySize = 4;
};

template <class A, class B>
struct SerializeTraits<std::pair<A, B>>
{
    static constexpr SerializeKind kKind = SerializeKind::Pair;
    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kMightContainPPtr = SerializeTraits<A>::kMightContainPPtr || SerializeTraits<B>::kMightContainPPtr;
    static constexpr size_t kMinBinarySize = SerializeTraits<A>::kMinBinarySize + SerializeTraits<B>::kMinBinarySize;
};

// Smallest stream size of one element, at least 1: bounds counts read from data.
template <class T>
constexpr size_t MinEncodedSize()
{
    return SerializeTraits<T>::kMinBinarySize > 0 ? SerializeTraits<T>::kMinBinarySize : 1;
}

// Where an object's bulk data lies in another file.
struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path;

    static const char* GetTypeString() { return "StreamingInfo"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }
};
