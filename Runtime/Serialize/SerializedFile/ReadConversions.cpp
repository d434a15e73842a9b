/*
 * Fills the type tree registry with functions that let a value stored under one basic type name be
 * read into a field of another type. RegisterReadConversions picks the pairs, RegisterFrom spreads
 * one stored type over the integer and bool targets, and Convert does the work for each pair.
 */
#include "Runtime/Serialize/SerializedFile/ReadConversions.h"

#include <cstdint>

#include "Runtime/Serialize/TransferRegistries.h"
#include "Runtime/Serialize/TypeTreeReadTransfer.h"

namespace
{
// Reads the stored value with the stored width and converts it like a C++ value conversion.
template <class Stored, class Requested>
bool Convert(void* data, TypeTreeReadTransfer& transfer)
{
    const Stored value = transfer.ReadStoredValue<Stored>();
    // Any nonzero value becomes true, so a stored 256 is true. Integer narrowing keeps the low
    // bits instead: 300 read into a uint8_t gives 44.
    if constexpr (std::is_same_v<Requested, bool>)
        *static_cast<bool*>(data) = value != 0;
    else
        *static_cast<Requested*>(data) = static_cast<Requested>(value);
    return true;
}

template <class Stored>
void RegisterFrom(const char* storedName)
{
    RegisterTypeTreeConversion(storedName, "UInt64", &Convert<Stored, uint64_t>);
    RegisterTypeTreeConversion(storedName, "SInt64", &Convert<Stored, int64_t>);
    RegisterTypeTreeConversion(storedName, "int", &Convert<Stored, int32_t>);
    RegisterTypeTreeConversion(storedName, "unsigned int", &Convert<Stored, uint32_t>);
    RegisterTypeTreeConversion(storedName, "UInt16", &Convert<Stored, uint16_t>);
    RegisterTypeTreeConversion(storedName, "SInt16", &Convert<Stored, int16_t>);
    RegisterTypeTreeConversion(storedName, "UInt8", &Convert<Stored, uint8_t>);
    RegisterTypeTreeConversion(storedName, "SInt8", &Convert<Stored, int8_t>);
    RegisterTypeTreeConversion(storedName, "bool", &Convert<Stored, bool>);
}
} // namespace

void RegisterReadConversions()
{
    // Floating point pairs are listed singly because RegisterFrom covers only integer and bool
    // targets.
    RegisterTypeTreeConversion("float", "double", &Convert<float, double>);
    RegisterTypeTreeConversion("double", "float", &Convert<double, float>);
    RegisterTypeTreeConversion("int", "float", &Convert<int32_t, float>);
    RegisterFrom<uint64_t>("UInt64");
    RegisterFrom<int32_t>("int");
    RegisterFrom<uint32_t>("unsigned int");
    RegisterFrom<uint16_t>("UInt16");
    RegisterFrom<int16_t>("SInt16");
    RegisterFrom<uint8_t>("UInt8");
    RegisterFrom<int8_t>("SInt8");
    // A stored bool is read as one byte, so the integer targets receive its numeric value.
    RegisterFrom<uint8_t>("bool");
}

void UnregisterReadConversions()
{
    // The registry is cleared as a whole, not pair by pair.
    ClearTypeTreeConversions();
}
