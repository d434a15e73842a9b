#include "Runtime/Core/Utilities/GenericPropertyBinding.h"

#include <cstring>

#include "Runtime/Core/Utilities/CRC32.h"

uint32_t PropertyNameHash(const char* name)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), name, name ? std::strlen(name) : 0));
}

void GenericPropertyBindingTable::Register(const char* name, int32_t type, float (*getter)(Object&), void (*setter)(Object&, float))
{
    m_Bindings.push_back(GenericPropertyBinding{PropertyNameHash(name), type, getter, setter});
}

const GenericPropertyBinding* GenericPropertyBindingTable::Find(uint32_t hash) const
{
    for (const GenericPropertyBinding& b : m_Bindings)
        if (b.nameHash == hash)
            return &b;
    return nullptr;
}

const GenericPropertyBinding* GenericPropertyBindingTable::Find(const char* name) const { return Find(PropertyNameHash(name)); }

void RegisterGenericPropertyBinding(GenericPropertyBindingTable& table, const char* name, int32_t type, float (*getter)(Object&),
                                    void (*setter)(Object&, float))
{
    table.Register(name, type, getter, setter);
}
