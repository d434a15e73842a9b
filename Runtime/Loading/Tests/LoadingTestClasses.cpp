/*
 * Gives the two test classes their stored layout and registers them under the Mesh and MeshFilter
 * class IDs, so files naming those classes yield them. AssetUser stores one reference after its
 * base data; CountingMesh stores nothing of its own, its awake count included.
 */
#include "Runtime/Loading/Tests/LoadingTestClasses.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions.h"

template <class TransferFunction>
void AssetUser::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Asset, "m_Asset");
}
ORVAN_IMPLEMENT_SERIALIZE(AssetUser)

template <class TransferFunction>
void CountingMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVAN_IMPLEMENT_SERIALIZE(CountingMesh)

void AddLoadingTestClasses()
{
    static const ClassImplementation kClasses[] = {
        {ClassID(MeshFilter), &RegisterClassDescriptor<AssetUser>, nullptr, nullptr, nullptr},
        {ClassID(Mesh), &RegisterClassDescriptor<CountingMesh>, nullptr, nullptr, nullptr},
    };
    AddClassImplementations(kClasses, 2);
}
