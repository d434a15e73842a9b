#pragma once
// The component naming a game object's mesh; keeps the object's mesh renderer on the same mesh.
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Serialize/PPtr.h"

class Mesh;

class MeshFilter : public Orvan::Component
{
    ORVAN_DECLARE_OBJECT(MeshFilter, Orvan::Component)
    ORVAN_DECLARE_SERIALIZE(MeshFilter)
public:
    static void InitializeClass();

    void AwakeAfterLoad(int awakeMode) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    void SetInstantiatedMesh(Mesh* mesh);
    Mesh* GetInstantiatedMesh();
    void AssignMeshToRenderer();

    MeshFilter(MemoryLabel label, ObjectCreationMode mode) : Orvan::Component(label, mode) {}

protected:
    ~MeshFilter() override {}

private:
    PPtr<Mesh> m_Mesh;
};

// The mesh renderer's side (installed by the renderer module): read and set its mesh reference.
struct MeshRendererAccess
{
    InstanceID (*getSharedMesh)(Orvan::Component& renderer) = nullptr;
    void (*setSharedMesh)(Orvan::Component& renderer, InstanceID mesh) = nullptr;
};
void SetMeshRendererAccess(const MeshRendererAccess& access);
