/*
 * Stores property accessors under a hash of the property name. Register and the lookup by text
 * both hash through PropertyNameHash, so they agree on the key, and the name itself is not kept.
 */
#include "Runtime/Core/Utilities/GenericPropertyBinding.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/CRC32.h"

uint32_t PropertyNameHash(const char* name)
{
    // A null name is given length 0, because strlen must not be called on null.
    return CRC32Finish(CRC32Update(CRC32Begin(), name, name ? std::strlen(name) : 0));
}

bool GenericPropertyBindingTable::Register(const char* name, int32_t type, float (*getter)(Object&), void (*setter)(Object&, float))
{
    if (m_Bindings.size() >= size_t(kMaxProperties))
    {
        ErrorString("GenericPropertyBinding: the table already holds 16 properties; the property is not added");
        return false;
    }
    // No search for an existing hash is made: a second entry with the same hash takes another
    // slot, and Find keeps returning the first.
    m_Bindings.push_back(GenericPropertyBinding{PropertyNameHash(name), type, getter, setter});
    return true;
}

const GenericPropertyBinding* GenericPropertyBindingTable::Find(uint32_t hash) const
{
    for (const GenericPropertyBinding& b : m_Bindings)
        if (b.nameHash == hash)
            return &b;
    return nullptr;
}

const GenericPropertyBinding* GenericPropertyBindingTable::Find(const char* name) const { return Find(PropertyNameHash(name)); }

bool RegisterGenericPropertyBinding(GenericPropertyBindingTable& table, const char* name, int32_t type, float (*getter)(Object&),
                                    void (*setter)(Object&, float))
{
    return table.Register(name, type, getter, setter);
}
