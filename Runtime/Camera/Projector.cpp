/*
 * Projects a material onto scene objects by drawing them again with it. Projector components
 * register the address of their settings in a shared list and refresh those settings in place.
 * AddProjectorNodes turns each listed projector that reaches something into an extra node of the
 * render queue, holding its matrices and the indices of the nodes inside its frustum. When that
 * node is drawn, ProjectorNodeDraw goes through the indices and repeats each receiver's own draw
 * call with the projector's passes set.
 */
#include "Runtime/Camera/Projector.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
enum : int
{
    kProjectorMatrixParam = 11,
    kProjectorDistanceMatrixParam = 12,
    kProjectorClipMatrixParam = 13,
};

std::vector<const ProjectorSettings*>& ProjectorList()
{
    // Allocated once and not freed, so projectors destroyed during program exit can still take
    // themselves off the list.
    static std::vector<const ProjectorSettings*>* s_List = new std::vector<const ProjectorSettings*>();
    return *s_List;
}

Matrix4x4f ProjectorScale(const Vector3f& s)
{
    Matrix4x4f m;
    m.SetScale(s);
    return m;
}
Matrix4x4f ProjectorTranslate(const Vector3f& t)
{
    Matrix4x4f m;
    m.SetTranslate(t);
    return m;
}

// Outside when the box lies wholly behind one of the planes.
bool ProjectorBoxInPlanes(const AABB& box, const Plane planes[6])
{
    for (int i = 0; i < 6; ++i)
    {
        const Plane& p = planes[i];
        // The box's half-size along the plane normal. With normal (1, 0, 0), centre distance -3
        // and extent 2 the sum is -1, so the box is outside; extent 4 gives 1 and it stays. A box
        // near a frustum corner may pass without touching it, which costs an extra draw but loses
        // no receiver.
        const float reach = std::fabs(p.normal.x) * box.m_Extent.x + std::fabs(p.normal.y) * box.m_Extent.y + std::fabs(p.normal.z) * box.m_Extent.z;
        if (p.GetDistanceToPoint(box.m_Center) + reach < 0.0f)
            return false;
    }
    return true;
}

// The node owns its ProjectorRenderData, and this cleanup callback frees it. Clearing the pointer
// makes a second call harmless.
void ProjectorNodeRelease(RenderNodeQueue& queue, size_t index)
{
    RenderNode& node = queue.GetNode(index);
    delete static_cast<ProjectorRenderData*>(node.customData);
    node.customData = nullptr;
}

void ProjectorNodeDraw(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments&, int)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const ProjectorRenderData* data = static_cast<const ProjectorRenderData*>(node.customData);
    GfxDevice* device = GetUncheckedGfxDevice();
    PassRenderContext* context = GetGlobalPassContext();
    // The material is looked up again by ID at draw time, because the node keeps no pointer that
    // would show whether it still exists.
    Material* material = data ? PPtr<Material>::FromInstanceID(data->material) : nullptr;
    if (!data || !device || !context || !material)
        return;
    // Drawing receivers replaces the world matrix, so both matrices are saved here and put back
    // after the loop for whatever is drawn next.
    const Matrix4x4f view = device->GetViewMatrix();
    const Matrix4x4f world = device->GetWorldMatrix();
    BuiltinShaderValues& builtins = device->GetBuiltinValues();
    // Receivers are queue indices, not copies, so nodes must keep their places between
    // AddProjectorNode and this draw. The size check catches an index past the end, not a node
    // that has moved.
    for (uint32_t r : data->receivers)
    {
        if (r >= queue.Size())
            continue;
        const RenderNode& receiver = queue.GetNode(r);
        if (!receiver.draw)
            continue;
        // Each matrix includes the receiver's world matrix, so it takes the receiver's own vertex
        // positions directly. That makes the values differ per receiver, which is why passes are
        // set inside this loop.
        builtins.matrices[kProjectorMatrixParam] = data->matrices.projection * receiver.worldMatrix;
        builtins.matrices[kProjectorDistanceMatrixParam] = data->matrices.distance * receiver.worldMatrix;
        builtins.matrices[kProjectorClipMatrixParam] = data->matrices.clip * receiver.worldMatrix;
        device->SetWorldMatrixAndType(receiver.worldMatrix, receiver.transformType);
        for (int pass = 0; pass < data->passCount; ++pass)
        {
            const ChannelAssignments* channels = material->SetPass(pass, *context, data->subShaderIndex);
            if (!channels)
                continue;
            for (size_t m = 0; m < receiver.materials.size(); ++m)
            {
                // Materials whose shader asks to be left alone by projectors keep their sub-mesh.
                const Material* own = PPtr<Material>::FromInstanceID(receiver.materials[m]);
                const Shader* shader = own ? own->GetShader() : nullptr;
                if (shader && shader->GetRuntimeShader() && shader->GetRuntimeShader()->ignoreProjector)
                    continue;
                // When the sub-mesh list is shorter than the material list, the material's
                // position is used: three materials with sub-meshes {5} draw 5, 1 and 2.
                const int subMesh = m < receiver.subMeshes.size() ? receiver.subMeshes[m] : static_cast<int>(m);
                receiver.draw(queue, r, *channels, subMesh);
            }
        }
    }
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
}
} // namespace

void AddProjector(const ProjectorSettings* projector)
{
    std::vector<const ProjectorSettings*>& list = ProjectorList();
    if (projector && std::find(list.begin(), list.end(), projector) == list.end())
        list.push_back(projector);
}

void RemoveProjector(const ProjectorSettings* projector)
{
    std::vector<const ProjectorSettings*>& list = ProjectorList();
    // Removing a pointer that is not listed does nothing, so the several teardown paths may each
    // call this.
    list.erase(std::remove(list.begin(), list.end(), projector), list.end());
}

const std::vector<const ProjectorSettings*>& GetProjectors() { return ProjectorList(); }

ProjectorMatrices CalculateProjectorMatrices(const ProjectorSettings& p)
{
    Matrix4x4f P;
    if (p.orthographic)
        P.SetOrtho(-p.orthographicSize * p.aspect, p.orthographicSize * p.aspect, -p.orthographicSize, p.orthographicSize, p.nearClip, p.farClip);
    else
        P.SetPerspective(p.fieldOfView, p.aspect, p.nearClip, p.farClip);
    const Matrix4x4f& V = p.worldToLocal;
    // The projector looks along its local positive z, the projection matrix along negative z.
    const Matrix4x4f flipZ = ProjectorScale(Vector3f(1, 1, -1));
    // Copies z into x, so the first coordinate of the distance and clip results carries the depth.
    Matrix4x4f Z = Matrix4x4f::identity;
    Z.Get(0, 0) = 0.0f;
    Z.Get(0, 2) = 1.0f;
    ProjectorMatrices m;
    // Maps the frustum's width and height to 0..1 for texture lookup: the scale halves -1..1 to
    // -0.5..0.5, and the translation adds 0.5 times w, which is 0.5 after the divide. The left
    // edge becomes 0 and the right edge 1.
    m.projection = ProjectorTranslate(Vector3f(0.5f, 0.5f, 0.0f)) * P * flipZ * ProjectorScale(Vector3f(0.5f, 0.5f, 1.0f)) * V;
    // Depth as a share of the far distance: 25 units with farClip 100 gives 0.25.
    const float invFar = 1.0f / p.farClip;
    m.distance = Z * ProjectorScale(Vector3f(invFar, invFar, invFar)) * V;
    const float invRange = 1.0f / (p.farClip - p.nearClip);
    // Runs from 0 at the near plane to 1 at the far plane: with near 1 and far 101, depth 26 gives
    // 0.25. The two planes must differ, which CheckConsistency ensures for components.
    m.clip = Z * ProjectorScale(Vector3f(invRange, invRange, invRange)) * ProjectorTranslate(Vector3f(-p.nearClip, -p.nearClip, -p.nearClip)) * V;
    m.frustum = P * flipZ * V;
    return m;
}

// Adds one node for the projector, or returns false and leaves the queue untouched when its
// material, layer, shader or receivers rule it out.
bool AddProjectorNode(const ProjectorSettings& projector, uint32_t cullingMask, size_t preparedCount, RenderNodeQueue& queue)
{
    Material* material = PPtr<Material>::FromInstanceID(projector.material);
    // Masking with 31 keeps the shift within the 32-bit mask.
    if (!material || !(cullingMask & (1u << (projector.layer & 31))))
        return false;
    Shader* shader = material->GetShader();
    ShaderLab::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
    if (!runtime || runtime->GetSubShaderCount() == 0)
        return false;
    const ProjectorMatrices matrices = CalculateProjectorMatrices(projector);
    Plane planes[6];
    ExtractProjectionPlanes(matrices.frustum, planes);
    std::vector<uint32_t> receivers;
    Vector3f lo(0, 0, 0), hi(0, 0, 0);
    // Nodes from preparedCount on are not considered, so a projector does not land on nodes added
    // for earlier projectors.
    const size_t count = std::min(preparedCount, queue.Size());
    for (size_t i = 0; i < count; ++i)
    {
        const RenderNode& n = queue.GetNode(i);
        // A set bit in ignoreLayers excludes that layer, the opposite sense of cullingMask.
        if ((projector.ignoreLayers & (1u << (n.layer & 31))) || !ProjectorBoxInPlanes(n.worldBounds, planes))
            continue;
        const Vector3f nlo = n.worldBounds.GetMin(), nhi = n.worldBounds.m_Center + n.worldBounds.m_Extent;
        // The first receiver sets the box; joining it with the initial zeros would stretch the
        // bounds to the world origin.
        lo = receivers.empty() ? nlo : Min(lo, nlo);
        hi = receivers.empty() ? nhi : Max(hi, nhi);
        receivers.push_back(static_cast<uint32_t>(i));
    }
    if (receivers.empty())
        return false;
    // Allocated after the last early return, so a rejected projector leaks nothing. From here the
    // node's cleanup callback is what frees it.
    ProjectorRenderData* data = new ProjectorRenderData();
    data->matrices = matrices;
    data->material = projector.material;
    data->subShaderIndex = 0;
    // Counted on sub-shader 0, matching subShaderIndex; ProjectorNodeDraw uses the two together.
    data->passCount = runtime->GetSubShader(0).GetPassCount();
    data->receivers = std::move(receivers);
    RenderNode node;
    node.layer = static_cast<uint32_t>(projector.layer);
    node.rendererFlags = 1;
    // The loops sort and draw it by its material, over the receivers' bounds.
    node.worldBounds = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    node.materials.push_back(projector.material);
    node.subMeshes.push_back(0);
    node.draw = &ProjectorNodeDraw;
    node.cleanup = &ProjectorNodeRelease;
    node.customData = data;
    queue.AddNode(std::move(node));
    return true;
}

uint32_t AddProjectorNodes(uint32_t cullingMask, RenderNodeQueue& queue)
{
    // Taken before the loop, since each added node makes the queue longer.
    const size_t prepared = queue.Size();
    uint32_t added = 0;
    for (const ProjectorSettings* p : ProjectorList())
        if (p && AddProjectorNode(*p, cullingMask, prepared, queue))
            ++added;
    return added;
}

Projector::Projector(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

// The list holds the address of m_Settings, so the entry must be gone before the member is.
Projector::~Projector() { RemoveProjector(&m_Settings); }

void Projector::InitializeClass()
{
    RegisterMessageCallback(ClassID(Projector), kMessageOnTransformChanged,
                            [](Object* receiver, int, MessageData&) {
                                Projector* projector = static_cast<Projector*>(receiver);
                                // While unregistered, changes are ignored; AddToManager reads the
                                // placement afresh.
                                if (projector->IsAddedToManager())
                                    projector->UpdatePlacement();
                            },
                            100000);
}

void Projector::Reset()
{
    Super::Reset();
    // Assigned in place, so the address in the projector list stays valid.
    m_Settings = ProjectorSettings();
    m_Material = PPtr<Material>();
}

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    // A frustum needs a positive depth range and aspect.
    m_Settings.nearClip = std::max(m_Settings.nearClip, 0.01f);
    // Comes after nearClip has been raised, because it depends on it: near 0 and far 0 become 0.01
    // and 0.02.
    m_Settings.farClip = std::max(m_Settings.farClip, m_Settings.nearClip + 0.01f);
    m_Settings.aspect = std::max(m_Settings.aspect, 0.01f);
    // At 180 degrees the tangent of the half angle has no finite value, so the angle stops short
    // of it.
    m_Settings.fieldOfView = std::clamp(m_Settings.fieldOfView, 0.01f, 179.0f);
    m_Settings.orthographicSize = std::max(m_Settings.orthographicSize, 0.0001f);
}

void Projector::UpdatePlacement()
{
    const GameObject* go = GetGameObjectPtr();
    if (!go)
        return;
    m_Settings.layer = static_cast<int32_t>(go->GetLayer());
    // Scale is left out, so near, far and size keep their world units however the object is
    // scaled.
    if (const Transform* transform = go->GetTransform())
        m_Settings.worldToLocal = transform->GetWorldToLocalMatrixNoScale();
    // The render side sees only the settings, not the component, so the material's ID is copied
    // into them.
    m_Settings.material = m_Material.GetInstanceID();
}

void Projector::AddToManager()
{
    // Placement is filled in first, so the list does not receive settings with an old matrix or
    // layer.
    UpdatePlacement();
    AddProjector(&m_Settings);
}

void Projector::RemoveFromManager() { RemoveProjector(&m_Settings); }

void Projector::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    RemoveProjector(&m_Settings);
}

// Layer and matrix are not stored, since UpdatePlacement derives them from the game object.
template <class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    ProjectorSettings& s = m_Settings;
    // A remapping pass deals with object references, and the material is the only one here.
    if constexpr (TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_Material, "m_Material");
        return;
    }
    else
    {
        transfer.Transfer(s.nearClip, "m_NearClipPlane");
        transfer.Transfer(s.farClip, "m_FarClipPlane");
        transfer.Transfer(s.fieldOfView, "m_FieldOfView");
        transfer.Transfer(s.aspect, "m_AspectRatio");
        transfer.Transfer(s.orthographic, "m_Orthographic");
        // The bool takes a single byte, so the stream is padded before the next float. Readers and
        // writers share this call, which keeps their positions equal.
        transfer.Align();
        transfer.Transfer(s.orthographicSize, "m_OrthographicSize");
        transfer.Transfer(m_Material, "m_Material");
        transfer.Transfer(s.ignoreLayers, "m_IgnoreLayers");
        // The settings keep their own copy of the ID, which would still name the former material
        // after loading.
        if constexpr (TransferFunction::kIsReading)
            s.material = m_Material.GetInstanceID();
    }
}
ORVAN_IMPLEMENT_SERIALIZE(Projector)
