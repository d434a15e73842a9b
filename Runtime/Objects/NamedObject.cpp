/*
 * Changes an object's name and carries it through serialization as "m_Name".
 */
#include "Runtime/Objects/NamedObject.h"

#include <cstring>

#include "Runtime/Serialize/TransferFunctions.h"

void NamedObject::SetName(const char* name)
{
    // Null counts as the empty name.
    if (!name)
        name = "";
    if (std::strcmp(name, m_Name.c_str()) != 0)
        m_Name.assign(name, GetMemoryLabel());
}

// The name travels through a temporary string; a name read from data is kept
// under "String".
template <class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Remapping passes have nothing to do here, since a name holds no object references.
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        TempString name;
        if constexpr (TransferFunction::kIsWriting || TransferFunction::kIsTypeTreeBuilding)
            name = m_Name.c_str();
        else if constexpr (TransferFunction::kIsReadingByTypeTree)
            name = m_Name.c_str();
        transfer.Transfer(name, "m_Name", kHiddenFieldFlag);
        if constexpr (TransferFunction::kIsReading)
        {
            if constexpr (TransferFunction::kIsReadingByTypeTree)
            {
                if (!transfer.DidReadLastField())
                    return;
            }
            m_Name.assign(name.c_str(), kMemString);
        }
    }
}
ORVAN_IMPLEMENT_SERIALIZE(NamedObject)
