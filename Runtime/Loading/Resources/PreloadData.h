#pragma once
// The asset list a shared-assets file (and "globalgamemanagers.assets") keeps as
// its object with local identifier 1: what to load before the rest of the file,
// and the names of the asset bundles those assets need.
#include <vector>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialize/PPtr.h"

class PreloadData : public NamedObject
{
    ORVAN_DECLARE_OBJECT(PreloadData, NamedObject)
    ORVAN_DECLARE_SERIALIZE(PreloadData)
public:
    bool SkipDependencyScan() const override { return true; }
    // Hands the start-up loader of the global managers' assets the asset list.
    static void InitializeClass();

    std::vector<PPtr<Object>> m_Assets;
    std::vector<core::string> m_Dependencies;

protected:
    PreloadData(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~PreloadData() override {}
};

// The instance IDs of the preload data at local identifier 1 of a file (and the
// bundles they need), loading it when needed; empty when there is none or the
// object is of another class.
void GetPreloadListOfFile(const std::string& path, std::vector<InstanceID>& assets, std::vector<core::string>* dependencies = nullptr);
