#pragma once
// A scene component that references an asset, registered under MeshFilter (33),
// and an asset that counts its awakes, registered under Mesh (43); this module
// implements neither.
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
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

class CountingMesh : public NamedObject
{
    ORVAN_DECLARE_OBJECT_AS(CountingMesh, NamedObject, Mesh)
    ORVAN_DECLARE_SERIALIZE(CountingMesh)
public:
    CountingMesh(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    void AwakeAfterLoad(int awakeMode) override
    {
        Super::AwakeAfterLoad(awakeMode);
        ++awakes;
    }
    int awakes = 0;

protected:
    ~CountingMesh() override {}
};

void AddLoadingTestClasses();
