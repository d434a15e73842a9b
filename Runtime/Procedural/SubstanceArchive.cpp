/*
 * Keeps the bytes of a package and lends them out as a counted record. Setting or reading new
 * bytes drops the archive's own reference, so the next AcquirePackageData builds a fresh record
 * while holders of the old one keep theirs.
 */
#include "Runtime/Procedural/SubstanceArchive.h"

#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TransferFlags.h"

SubstanceArchive::~SubstanceArchive()
{
    if (m_Shared)
        m_Shared->Release();
}

void SubstanceArchive::SetPackageBytes(std::vector<uint8_t> bytes)
{
    m_PackageData = std::move(bytes);
    if (m_Shared)
        m_Shared->Release();
    m_Shared = nullptr;
}

SubstancePackageData* SubstanceArchive::AcquirePackageData()
{
    if (!m_Shared)
        m_Shared = new SubstancePackageData(m_PackageData);
    // This reference belongs to the caller, who has to Release it; the archive keeps its own.
    m_Shared->AddReference();
    return m_Shared;
}

template <class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        transfer.Transfer(m_PackageData, "m_PackageData");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
            if (m_Shared)
            {
                m_Shared->Release();
                m_Shared = nullptr;
            }
    }
}

ORVAN_IMPLEMENT_SERIALIZE(SubstanceArchive)
