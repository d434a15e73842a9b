#include <algorithm>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/GameObject/SceneMessages.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"

const char* const kCanvasMaterialIndexMessage = "Failed setting material. Index is out of bounds.";

CanvasRenderer::CanvasRenderer(MemoryLabel label, ObjectCreationMode mode) : Orvan::Component(label, mode) {}

CanvasRenderer::~CanvasRenderer()
{
    if (m_Mesh)
        m_Mesh->Release();
    if (m_SpareMesh)
        m_SpareMesh->Release();
}

void CanvasRenderer::InitializeClass()
{
    RegisterMessageCallback(ClassID(CanvasRenderer), kMessageOnTransformChanged,
                            [](Object* receiver, int, MessageData& data) { static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(uint32_t(data.intValue)); },
                            100000);
    // A renderer moved with the rectangles above it is marked, not told: its canvas reads the mark before it syncs.
    Transform::RegisterMoveMarkReader(ClassID(CanvasRenderer));
    SetMoveMarksOn(true);
    RegisterMessageCallback(ClassID(CanvasRenderer), kMessageOnCanvasGroupChanged,
                            [](Object* receiver, int, MessageData&) { static_cast<CanvasRenderer*>(receiver)->MarkDirty(kDirtyRebuild | kDirtyGroupAlpha); }, 0);
    RegisterMessageCallback(ClassID(CanvasRenderer), kMessageOnCanvasHierarchyChanged,
                            [](Object* receiver, int, MessageData&) {
                                CanvasRenderer* r = static_cast<CanvasRenderer*>(receiver);
                                if (Canvas* c = r->GetCanvas())
                                    if (Canvas* p = c->GetParentCanvas())
                                        p->SetRebuildEntriesUpToFilled();
                                r->SetCanvas(nullptr);
                            },
                            0);
}

Canvas* CanvasRenderer::GetCanvas() const
{
    if (!m_Canvas || FindObjectByInstanceID(m_CanvasInstanceID) != m_Canvas)
        return nullptr;
    return m_Canvas;
}

void CanvasRenderer::SetCanvas(Canvas* canvas)
{
    if (canvas == m_Canvas && (!canvas || GetCanvas()))
        return;
    // The old canvas's set is keyed by its address; the erase does not read the canvas.
    if (CanvasManager* manager = GetCanvasManagerIfExists())
        manager->RemoveDirty(m_Canvas, *this);
    m_Canvas = canvas;
    m_CanvasInstanceID = canvas ? canvas->GetInstanceID() : 0;
}

void CanvasRenderer::MarkDirty(uint16_t bits)
{
    m_Dirty |= bits;
    Canvas* canvas = GetCanvas();
    if (canvas && canvas->IsActive())
        if (CanvasManager* manager = GetCanvasManagerIfExists())
            manager->AddDirty(canvas, *this);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    MarkDirty(kDirtyRebuild | kDirtyColor);
}

void CanvasRenderer::SetAlpha(float alpha) { SetColor(ColorRGBAf(m_Color.r, m_Color.g, m_Color.b, alpha)); }

void CanvasRenderer::EnableRectClipping(const Vector4f& rect)
{
    if (m_Clipping && m_ClipRect.x == rect.x && m_ClipRect.y == rect.y && m_ClipRect.z == rect.z && m_ClipRect.w == rect.w)
        return;
    m_ClipRect = rect;
    m_Clipping = true;
    MarkDirty(kDirtyRebuild | kDirtyClipping);
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_Clipping)
        return;
    m_Clipping = false;
    MarkDirty(kDirtyRebuild | kDirtyClipping);
}

void CanvasRenderer::SetCull(bool cull)
{
    if (cull == m_Cull)
        return;
    m_Cull = cull;
    MarkDirty(kDirtyRebuild | kDirtyCull);
}

void CanvasRenderer::SetHasPopInstruction(bool value)
{
    if (value == m_HasPopInstruction)
        return;
    m_HasPopInstruction = value;
    if (Canvas* canvas = GetCanvas())
        canvas->GetRenderData().flags |= kCanvasRebuildEntries;
}

void CanvasRenderer::SetMaterialCount(int count)
{
    count = std::max(count, 0);
    if (count == int(m_Materials.size()))
        return;
    m_Materials.resize(size_t(count), 0);
    MarkDirty(kDirtyRebuild | kDirtyMaterials);
}

namespace
{
bool StoreMaterial(std::vector<int32_t>& list, Material* material, int index)
{
    if (index < 0 || index >= int(list.size()))
    {
        ErrorString(kCanvasMaterialIndexMessage);
        return false;
    }
    const InstanceID id = material ? material->GetInstanceID() : 0;
    Object* old = list[size_t(index)] ? FindObjectByInstanceID(list[size_t(index)]) : nullptr;
    list[size_t(index)] = id;
    return old != material;
}
} // namespace

void CanvasRenderer::SetMaterial(Material* material, int index)
{
    if (StoreMaterial(m_Materials, material, index))
        MarkDirty(kDirtyRebuild | kDirtyMaterials);
}

void CanvasRenderer::SetPopMaterialCount(int count)
{
    count = std::max(count, 0);
    if (count == int(m_PopMaterials.size()))
        return;
    m_PopMaterials.resize(size_t(count), 0);
    MarkDirty(kDirtyRebuild | kDirtyMaterials);
}

void CanvasRenderer::SetPopMaterial(Material* material, int index)
{
    if (StoreMaterial(m_PopMaterials, material, index))
        MarkDirty(kDirtyRebuild | kDirtyMaterials);
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    const int32_t id = texture ? int32_t(texture->GetTextureID()) : 0;
    bool alphaOnly = false;
    if (texture)
        if (Texture2D* t2 = dynamic_cast<Texture2D*>(texture))
            alphaOnly = t2->GetTextureFormat() == 1;
    const bool changed = id != m_Texture || alphaOnly != m_AlphaOnly;
    m_Texture = id;
    m_AlphaOnly = alphaOnly;
    m_TexelSize = texture ? Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetGLWidth()), float(texture->GetGLHeight()))
                          : Vector4f(0, 0, 0, 0);
    if (changed)
        MarkDirty(kDirtyRebuild | kDirtyMaterials);
}

void CanvasRenderer::SetAlphaTexture(Texture* texture)
{
    const int32_t id = texture ? int32_t(texture->GetTextureID()) : 0;
    if (id == m_AlphaTexture)
        return;
    m_AlphaTexture = id;
    MarkDirty(kDirtyRebuild | kDirtyMaterials);
}

void CanvasRenderer::SetMeshKeepingSpare(Mesh* mesh)
{
    SharedMeshData* previous = m_Mesh;
    m_Mesh = nullptr;
    SetMesh(mesh);
    if (previous && previous != m_Mesh)
        m_SpareMesh = previous;
    else if (previous)
        previous->Release();
}

SharedMeshData* CanvasRenderer::TakeSpareMeshData()
{
    if (!m_SpareMesh || m_SpareMesh->GetRefCount() != 1)
        return nullptr;
    SharedMeshData* spare = m_SpareMesh;
    m_SpareMesh = nullptr;
    return spare;
}

void CanvasRenderer::SetMesh(Mesh* mesh)
{
    if (m_SpareMesh)
        m_SpareMesh->Release();
    m_SpareMesh = nullptr;
    if (m_Mesh)
        m_Mesh->Release();
    m_Mesh = nullptr;
    m_SubMeshes.clear();
    m_LocalBounds = MinMaxAABB();
    if (mesh)
    {
        m_Mesh = mesh->AcquireSharedMeshData();
        m_LocalBounds = MinMaxAABB(mesh->GetLocalAABB());
        if (mesh->GetSubMeshCount() > kMaxCanvasSubMeshes)
            WarningStringObject(FormatString("Mesh '%s' has more than the %d submeshes. Extra submeshes will be ignored.", mesh->GetName(), int(kMaxCanvasSubMeshes)).c_str(),
                                mesh->GetInstanceID());
        for (int i = 0; i < mesh->GetSubMeshCount(); ++i)
            m_SubMeshes.push_back(mesh->GetSubMesh(i));
    }
    MarkDirty(kDirtyRebuild | kDirtyMesh | kDirtyLocalBounds | kDirtyBounds);
}

void CanvasRenderer::Clear()
{
    SetMesh(nullptr);
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_Materials.clear();
    SetTexture(nullptr);
    SetAlphaTexture(nullptr);
    MarkDirty(0xc6d);
}

void CanvasRenderer::Register(CanvasEntryList& data, bool pop)
{
    if (data.owner)
        data.owner->WaitForCanvasJobs();
    SetCanvas(data.owner);
    EntryRegistration& reg = pop ? m_Pop : m_Main;
    data.entries.push_back(CanvasEntry());
    reg.renderData = &data;
    reg.renderer = this;
    reg.entryIndex = int32_t(data.entries.size() - 1);
    reg.slotIndex = int32_t(data.registrations.size());
    data.registrations.push_back(&reg);
    data.flags |= kCanvasRebuildBatches | kCanvasRebuildEntries;
    m_VertexContribution = m_IndexContribution = 0;
    MarkDirty(0xbff);
}

void CanvasRenderer::Unregister(EntryRegistration& reg)
{
    if (!reg.renderData)
        return;
    CanvasEntryList& data = *reg.renderData;
    if (data.owner)
        data.owner->WaitForCanvasJobs();
    if (reg.entryIndex >= 0 && size_t(reg.entryIndex) < data.entries.size())
        data.entries[size_t(reg.entryIndex)].SetMesh(nullptr);
    if (reg.slotIndex >= 0 && size_t(reg.slotIndex) < data.registrations.size())
        data.registrations[size_t(reg.slotIndex)] = nullptr;
    reg.Reset();
    data.flags |= kCanvasRebuildBatches | kCanvasRebuildEntries;
}

void CanvasRenderer::UpdateContributions()
{
    Canvas* canvas = GetCanvas();
    if (!canvas)
        return;
    int32_t v = 0, i = 0;
    if (!m_Cull)
        for (size_t k = 0; k < std::min(m_SubMeshes.size(), size_t(kMaxCanvasSubMeshes)); ++k)
        {
            v += int32_t(m_SubMeshes[k].vertexCount);
            i += int32_t(m_SubMeshes[k].indexCount);
        }
    if (m_HasPopInstruction)
        v *= 2, i *= 2;
    CanvasEntryList& data = canvas->GetRenderData();
    data.vertexTotal += v - m_VertexContribution;
    data.indexTotal += i - m_IndexContribution;
    m_VertexContribution = v;
    m_IndexContribution = i;
}

void CanvasRenderer::Sync()
{
    if (!m_Main.renderData || !m_Dirty)
        return;
    GameObject* go = GetGameObjectPtr();
    if ((!go || !go->IsActiveInHierarchy()) && !(m_Dirty & kDirtyWhileInactive))
        return;
    const bool heavy = (m_Dirty & kDirtyRebuild) != 0;
    Transform* transform = go ? go->GetTransform() : nullptr;
    bool contributionsDone = false;
    for (int which = 0; which < 2; ++which)
    {
        EntryRegistration& reg = which == 0 ? m_Main : m_Pop;
        if (!reg.renderData || reg.entryIndex < 0 || size_t(reg.entryIndex) >= reg.renderData->entries.size())
            continue;
        CanvasEntryList& data = *reg.renderData;
        if (data.owner)
            data.owner->WaitForCanvasJobs();
        CanvasEntry& e = data.entries[size_t(reg.entryIndex)];
        const std::vector<int32_t>& list = which == 0 ? m_Materials : m_PopMaterials;
        auto mark = [&] { data.flags |= kCanvasRebuildBatches; };
        auto markUnlessLight = [&] {
            if (heavy)
                mark();
        };
        const int32_t subMeshCount = int32_t(std::min({m_SubMeshes.size(), list.size(), size_t(kMaxCanvasSubMeshes)}));
        if (m_Dirty & kDirtyEntryIndex)
        {
            e.index = reg.entryIndex;
            mark();
        }
        if (m_Dirty & kDirtyMatrix)
        {
            e.matrix = data.rootWorldToLocal * (transform ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity);
            markUnlessLight();
        }
        if (m_Dirty & kDirtyCull)
        {
            if (!contributionsDone)
                UpdateContributions();
            contributionsDone = true;
            e.culled = m_Cull;
            mark();
        }
        if (m_Dirty & kDirtyMesh)
        {
            if (!contributionsDone)
                UpdateContributions();
            contributionsDone = true;
            e.SetMesh(m_Mesh);
            for (size_t k = 0; k < std::min(m_SubMeshes.size(), size_t(kMaxCanvasSubMeshes)); ++k)
                e.subMeshes[k] = m_SubMeshes[k];
            e.subMeshCount = subMeshCount;
            mark();
        }
        if (m_Dirty & kDirtyLocalBounds)
        {
            e.localBounds = m_LocalBounds;
            mark();
        }
        if (m_Dirty & kDirtyBounds)
        {
            e.UpdateBounds();
            markUnlessLight();
        }
        if (m_Dirty & kDirtyClipping)
        {
            e.clipping = m_Clipping;
            e.clipRect = m_ClipRect;
            markUnlessLight();
        }
        if (m_Dirty & kDirtyColor)
        {
            e.color = m_Color;
            mark();
        }
        if (m_Dirty & kDirtyGroupAlpha)
        {
            Canvas* canvas = GetCanvas();
            GameObject* cgo = canvas ? canvas->GetGameObjectPtr() : nullptr;
            e.groupAlpha = CanvasGroup::GetGroupAlpha(transform, cgo ? cgo->GetTransform() : nullptr, 1.0f);
            mark();
        }
        if (m_Dirty & kDirtyMaterials)
        {
            for (size_t k = 0; k < kMaxCanvasSubMeshes; ++k)
                e.materials[k] = k < list.size() ? list[k] : 0;
            e.subMeshCount = subMeshCount;
            e.texture = m_Texture;
            e.alphaTexture = m_AlphaTexture;
            e.texelSize = m_TexelSize;
            e.alphaOnly = m_AlphaOnly;
            mark();
        }
    }
    m_Dirty = 0;
}

void CanvasRenderer::OnTransformChanged(uint32_t mask)
{
    if (m_CanvasTransformChanged)
    {
        m_CanvasTransformChanged = false;
        Canvas* canvas = GetCanvas();
        const bool pixelPerfect = canvas && canvas->GetRenderMode() != kCanvasWorld && canvas->GetPixelPerfect();
        if ((mask & 0x10) && !pixelPerfect)
        {
            MarkDirty(kDirtyBounds | kDirtyMatrix | kDirtyClipping);
            return;
        }
    }
    bool full = true;
    if (mask & 0x40)
    {
        Canvas* canvas = FindNearestCanvas(GetGameObjectPtr());
        if (canvas)
        {
            canvas->SetRebuildEntriesUpToFilled();
            if (m_Main.renderData && m_Main.renderData != &canvas->GetRenderData())
                m_Main.renderData->flags |= kCanvasRebuildEntries;
            full = false;
        }
        else if (m_Main.renderData)
        {
            m_Main.renderData->flags |= kCanvasRebuildEntries;
            full = false;
        }
    }
    if ((mask & 0x100) && m_Main.renderData)
    {
        m_Main.renderData->flags |= kCanvasRebuildEntries;
        full = false;
    }
    Canvas* own = GetCanvas();
    if ((mask & 0xB) && own && own->GetRenderMode() != kCanvasWorld && own->GetPixelPerfect())
    {
        MessageData data = MakeEmptyMessageData();
        if (GameObject* go = GetGameObjectPtr())
            go->SendMessageAny(kRectTransformDimensionsChange, data);
    }
    if (full)
        MarkDirty(kDirtyRebuild | kDirtyBounds | kDirtyMatrix | kDirtyClipping);
}

namespace
{
Transform* TransformOf(const CanvasRenderer& r)
{
    GameObject* go = r.GetGameObjectPtr();
    Transform* t = go ? go->GetTransform() : nullptr;
    return t && t->GetTree() ? t : nullptr;
}
}

bool CanvasRenderer::GetHasMoved() const
{
    if (m_Dirty & (kDirtyWhileInactive | kDirtyLocalBounds | kDirtyMatrix | kDirtyBounds))
        return true;
    const Transform* t = TransformOf(*this);
    return t && t->GetTree()->unreadMove[t->GetSlot()] != 0;
}

void CanvasRenderer::TakeUnreadMoves()
{
    Transform* t = TransformOf(*this);
    const uint8_t moves = t ? TakeUnreadMove(*t->GetTree(), t->GetSlot()) : 0;
    // The carried move first: it takes the canvas's own move, an own move after it rebuilds in full.
    if (moves & kUnreadMoveByAncestor)
        OnTransformChanged(kTransformChangedPosition | kTransformChangedByAncestor);
    if (moves & kUnreadMoveOwn)
        OnTransformChanged(kTransformChangedPosition);
}

void CanvasRenderer::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if (IsActive() && !(awakeMode & 0x1) && !m_Main.renderData)
    {
        SetCanvas(FindNearestCanvas(GetGameObjectPtr()));
        if (Canvas* canvas = GetCanvas())
            canvas->SetRebuildEntriesUpToFilled();
    }
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Main.renderData)
        m_Main.renderData->flags |= kCanvasRebuildEntries;
}

void CanvasRenderer::WillDestroyComponent()
{
    Super::WillDestroyComponent();
    SetCanvas(nullptr);
}

void CanvasRenderer::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    Unregister(m_Main);
    Unregister(m_Pop);
    if (m_Mesh)
        m_Mesh->Release();
    m_Mesh = nullptr;
    if (m_SpareMesh)
        m_SpareMesh->Release();
    m_SpareMesh = nullptr;
    m_SubMeshes.clear();
    m_Materials.clear();
    m_PopMaterials.clear();
    SetCanvas(nullptr);
}

template <class TransferFunction>
void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ORVAN_IMPLEMENT_SERIALIZE(CanvasRenderer)

// ---- canvas group

void CanvasGroup::InitializeClass()
{
    RegisterMessageCallback(ClassID(CanvasGroup), kMessageOnTransformParentChanged,
                            [](Object* receiver, int, MessageData&) { static_cast<CanvasGroup*>(receiver)->Notify(); }, 0);
    RegisterMessageCallback(ClassID(CanvasGroup), kMessageOnTransformChildrenChanged,
                            [](Object* receiver, int, MessageData&) { static_cast<CanvasGroup*>(receiver)->Notify(); }, 0);
}

namespace
{
// The renderers below a group read its alpha when they rebuild; nothing else depends on it (the
// controls' interactability follows the other flags). A fade changes the alpha every frame, so this
// marks them directly instead of sending the group message through every component of the subtree.
void MarkGroupAlphaRenderers(GameObject* go)
{
    if (!go || !go->IsActiveInHierarchy() || !go->GetTransform())
        return;
    dynamic_array<Transform*> open(kMemTempAlloc);
    open.push_back(go->GetTransform());
    while (!open.empty())
    {
        Transform* t = open.back();
        open.pop_back();
        if (GameObject* owner = t->GetGameObjectPtr())
            if (CanvasRenderer* renderer = owner->QueryComponent<CanvasRenderer>())
                renderer->MarkDirty(kDirtyRebuild | kDirtyGroupAlpha);
        for (size_t i = t->GetChildCount(); i-- > 0;)
            open.push_back(t->GetChild(static_cast<int>(i)));
    }
}
} // namespace

void CanvasGroup::SetAlpha(float value)
{
    if (value == m_Alpha)
        return;
    m_Alpha = std::min(std::max(value, 0.0f), 1.0f);
    MarkGroupAlphaRenderers(GetGameObjectPtr());
}

void CanvasGroup::SetInteractable(bool value)
{
    if (value == m_Interactable)
        return;
    m_Interactable = value;
    Notify();
}

void CanvasGroup::SetBlocksRaycasts(bool value)
{
    if (value == m_BlocksRaycasts)
        return;
    m_BlocksRaycasts = value;
    Notify();
}

void CanvasGroup::Notify()
{
    GameObject* go = GetGameObjectPtr();
    if (!go || !go->IsActiveInHierarchy() || !go->GetTransform())
        return;
    MessageData data = MakeEmptyMessageData();
    go->GetTransform()->BroadcastToSubtree(kMessageOnCanvasGroupChanged, data);
}

void CanvasGroup::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    if ((awakeMode & 0x5) != 0x5)
        Notify();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    m_Alpha = std::min(std::max(m_Alpha, 0.0f), 1.0f);
}

float CanvasGroup::GetGroupAlpha(Transform* start, Transform* stop, float inherited)
{
    float product = 1.0f;
    for (Transform* t = start; t && t != stop; t = t->GetParent())
    {
        GameObject* go = t->GetGameObjectPtr();
        CanvasGroup* g = go ? go->QueryComponent<CanvasGroup>() : nullptr;
        if (g && g->GetEnabled())
        {
            product *= g->m_Alpha;
            if (g->m_IgnoreParentGroups)
                return product;
        }
    }
    return product * inherited;
}

template <class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha", 0x800);
    transfer.Transfer(m_Interactable, "m_Interactable", 0x800);
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts", 0x800);
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups", 0x800);
    transfer.Align();
}
ORVAN_IMPLEMENT_SERIALIZE(CanvasGroup)
