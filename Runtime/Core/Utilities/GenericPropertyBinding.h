#pragma once
// Animatable properties of a class, found by the CRC-32 of their name (the
// standard reflected CRC-32), with their type and accessors.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

class Object;

struct GenericPropertyBinding
{
    uint32_t nameHash;
    int32_t type;   // the bound value's kind, as the animation binding defines it
    float (*getter)(Object& target);
    void (*setter)(Object& target, float value);
};

class GenericPropertyBindingTable
{
public:
    // The table holds this many properties; one more is refused with an error.
    static constexpr int kMaxProperties = 16;
    // False (logged) when the table is full.
    bool Register(const char* propertyName, int32_t type, float (*getter)(Object&), void (*setter)(Object&, float));
    // Null when no property has the name's hash.
    const GenericPropertyBinding* Find(uint32_t nameHash) const;
    const GenericPropertyBinding* Find(const char* propertyName) const;
    int GetCount() const { return static_cast<int>(m_Bindings.size()); }

private:
    dynamic_array<GenericPropertyBinding> m_Bindings = dynamic_array<GenericPropertyBinding>(kMemBaseObject);
};

uint32_t PropertyNameHash(const char* propertyName);
// Appends an entry keyed by the name's CRC-32; false when the table is full.
bool RegisterGenericPropertyBinding(GenericPropertyBindingTable& table, const char* propertyName, int32_t type,
                                    float (*getter)(Object&), void (*setter)(Object&, float));
