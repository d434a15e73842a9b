#pragma once
// A procedural package: the assembly of its graphs, shared by its materials
// through one counted package-data record.
#include <vector>

#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Procedural/ProceduralTypes.h"

class SubstanceArchive : public NamedObject
{
    ORVAN_DECLARE_OBJECT(SubstanceArchive, NamedObject)
    ORVAN_DECLARE_SERIALIZE(SubstanceArchive)
public:
    void SetPackageBytes(std::vector<uint8_t> bytes);
    const std::vector<uint8_t>& GetPackageBytes() const { return m_PackageData; }
    // The shared record, made at first use; the caller gets a reference of its own.
    SubstancePackageData* AcquirePackageData();

protected:
    SubstanceArchive(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~SubstanceArchive() override;

private:
    std::vector<uint8_t> m_PackageData;
    SubstancePackageData* m_Shared = nullptr;
};
