#pragma once
// A scene component that references an asset, registered under MeshFilter (33),
// which this module does not implement.
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Serialize/PPtr.h"

class AssetUser : public Orvan::Component
{
    ORVAN_DECLARE_OBJECT_AS(AssetUser, Orvan::Component, MeshFilter)
    ORVAN_DECLARE_SERIALIZE(AssetUser)
public:
    AssetUser(MemoryLabel label, ObjectCreationMode mode) : Orvan::Component(label, mode) {}
    PPtr<Object> m_Asset;

protected:
    ~AssetUser() override {}
};

void AddLoadingTestClasses();
