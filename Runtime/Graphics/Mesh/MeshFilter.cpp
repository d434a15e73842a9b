/*
 * Keeps a filter's mesh reference and that of the mesh renderer on the same game object equal.
 * Loading and the component-added message both end in AssignMeshToRenderer, while SetSharedMesh
 * pushes a new reference at once. The renderer is reached only through the function table
 * s_Renderer, so nothing is pushed until SetMeshRendererAccess has filled it in.
 */
#include "Runtime/Graphics/Mesh/MeshFilter.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TransferRegistries.h"

namespace
{
MeshRendererAccess s_Renderer;
} // namespace

void SetMeshRendererAccess(const MeshRendererAccess& access) { s_Renderer = access; }

void MeshFilter::InitializeClass()
{
    // Data saved with the field name m_LodMesh still loads into m_Mesh.
    RegisterAllowedFieldRename("MeshFilter", "m_LodMesh", "m_Mesh");
    RegisterMessageCallback(ClassID(MeshFilter), kMessageOnDidAddComponent,
                            [](Object* receiver, int, MessageData&) { static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer(); }, 2);
}

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", 0x800);
}
ORVAN_IMPLEMENT_SERIALIZE(MeshFilter)

void MeshFilter::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    if (GameObject* go = GetGameObjectPtr())
        if (Orvan::Component* renderer = go->FindComponentExactClass(ClassID(MeshRenderer)))
            if (s_Renderer.setSharedMesh)
                s_Renderer.setSharedMesh(*renderer, mesh.GetInstanceID());
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh) { SetSharedMesh(PPtr<Mesh>(mesh)); }

// When the global function hands back another mesh, that one is stored and pushed, so filter and
// renderer both move to the instance.
Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* shared = m_Mesh;
    Mesh* instance = ::GetInstantiatedMesh(shared, *this);
    if (instance != shared)
        SetSharedMesh(PPtr<Mesh>(instance));
    return instance;
}

void MeshFilter::AssignMeshToRenderer()
{
    GameObject* go = GetGameObjectPtr();
    if (!go)
        return;
    Orvan::Component* renderer = go->FindComponentExactClass(ClassID(MeshRenderer));
    // Comparing the IDs first spares the renderer a set call when it already holds this mesh.
    if (renderer && s_Renderer.getSharedMesh && s_Renderer.setSharedMesh && s_Renderer.getSharedMesh(*renderer) != m_Mesh.GetInstanceID())
        s_Renderer.setSharedMesh(*renderer, m_Mesh.GetInstanceID());
}
