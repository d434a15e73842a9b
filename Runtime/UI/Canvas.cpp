/*
 * Keeps each canvas in the canvas hierarchy, sizes and places root canvases for their display or
 * camera, and guards the life of their batch data. A canvas is either on the manager's root list
 * or in its parent's child list; transform and hierarchy messages lead to SetParent, which moves
 * it between the two. Changes mostly just set rebuild flags in m_RenderData. Finished batch jobs
 * leave an upload pending, which GetBatchData carries out before handing the data over. Camera,
 * render mode and scale are read from the root of the parent chain.
 */
#include "Runtime/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/GameObject/SceneMessages.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/CanvasManager.h"

CanvasHooks& GetCanvasHooks()
{
    static CanvasHooks hooks;
    return hooks;
}

namespace
{
// Tries the numbered display, then the canvas screen hook, then the camera's. Display 0 goes
// straight to the screen size, and so does display 2 when the count is 2. If no source answers,
// both sizes stay 0.
void DisplaySize(int display, int& width, int& height)
{
    const CanvasHooks& hooks = GetCanvasHooks();
    width = height = 0;
    const int count = hooks.displayCount ? hooks.displayCount() : 1;
    if (display >= 1 && display < count && hooks.displaySize && hooks.displaySize(display, width, height))
        return;
    if (hooks.screenSize && hooks.screenSize(width, height))
        return;
    if (GetCameraHooks().screenSize)
        GetCameraHooks().screenSize(width, height);
}

void BroadcastFrom(Orvan::Component& c, const MessageIdentifier& message)
{
    GameObject* go = c.GetGameObjectPtr();
    if (!go || !go->GetTransform())
        return;
    MessageData data = MakeEmptyMessageData();
    go->GetTransform()->BroadcastToSubtree(message, data);
}
} // namespace

// The search starts at the object itself and also returns disabled canvases; FindParentCanvas does
// the filtering.
Canvas* FindNearestCanvas(GameObject* go)
{
    for (Transform* t = go ? go->GetTransform() : nullptr; t; t = t->GetParent())
        if (GameObject* g = t->GetGameObjectPtr())
            if (Canvas* c = g->QueryComponent<Canvas>())
                return c;
    return nullptr;
}

// The back pointer lets DropEntries, which is given just the entry list, wait for this canvas's
// jobs.
Canvas::Canvas(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) { m_RenderData.owner = this; }

Canvas::~Canvas()
{
    CountAsSnapping(false);
    ReleaseCanvasBatchBuffers(m_BatchData);
}

namespace
{
int32_t s_SnappingCanvases = 0;
}

// m_CountedAsSnapping makes each canvas count at most once, so repeated calls and the one in the
// destructor keep the shared total right. Move marks are on only while that total is 0.
void Canvas::CountAsSnapping(bool snapping)
{
    if (snapping == m_CountedAsSnapping)
        return;
    m_CountedAsSnapping = snapping;
    s_SnappingCanvases += snapping ? 1 : -1;
    SetMoveMarksOn(s_SnappingCanvases == 0);
}

void Canvas::TakeRendererMoves()
{
    GameObject* go = GetGameObjectPtr();
    Transform* t = go ? go->GetTransform() : nullptr;
    const TransformTree* tree = t ? t->GetTree() : nullptr;
    // Its renderers are below it, in its tree: nothing marked there since it looked, nothing to take.
    if (!tree || tree->markStamp == m_SeenMarkStamp)
        return;
    // The stamp is stored before the moves are taken, so a mark set from here on is seen by the
    // next call.
    m_SeenMarkStamp = tree->markStamp;
    // Taking a move only marks the renderer dirty: the list stays as it is.
    for (EntryRegistration* reg : m_RenderData.registrations)
        if (reg && reg->renderer && reg == &reg->renderer->GetMainRegistration())
            reg->renderer->TakeUnreadMoves();
}

void Canvas::InitializeClass()
{
    RegisterMessageCallback(ClassID(Canvas), kMessageOnTransformChanged,
                            [](Object* receiver, int, MessageData& data) { static_cast<Canvas*>(receiver)->OnTransformChanged(uint32_t(data.intValue)); },
                            100000);
    RegisterMessageCallback(ClassID(Canvas), kMessageOnCanvasHierarchyChanged,
                            [](Object* receiver, int, MessageData&) { static_cast<Canvas*>(receiver)->OnCanvasHierarchyChanged(); }, 0);
    CreateCanvasManager();
}

void Canvas::CleanupClass() { DestroyCanvasManager(); }

void Canvas::Reset()
{
    Super::Reset();
    m_RenderMode = kCanvasWorld;
    m_PlaneDistance = 100.0f;
    m_ScaleFactor = 1.0f;
    m_ReferencePixelsPerUnit = 100.0f;
}

// The m_Parent chain must have no cycle, or this and the other upward walks would not end.
Canvas* Canvas::GetRootCanvas()
{
    Canvas* c = this;
    while (c->m_Parent)
        c = c->m_Parent;
    return c;
}

// The nearest canvas with its own sorting decides, or else the root.
Canvas* Canvas::GetSortingOwner()
{
    for (Canvas* c = this; c; c = c->m_Parent)
        if (c->m_OverrideSorting || !c->m_Parent)
            return c;
    return this;
}

Camera* Canvas::GetCamera() { return PPtr<Camera>::FromInstanceID(GetRootCanvas()->m_Camera); }

// Camera mode without a camera counts as overlay. Code that picks a path must use this value, not
// m_RenderMode, before it touches the camera.
int32_t Canvas::GetRenderMode()
{
    Canvas* root = GetRootCanvas();
    if (root->m_RenderMode == kCanvasCameraView && !root->GetCamera())
        return kCanvasOverlay;
    return root->m_RenderMode;
}

bool Canvas::GetPixelPerfect()
{
    for (Canvas* c = this; c; c = c->m_Parent)
        if (c->m_OverridePixelPerfect || !c->m_Parent)
            return c->m_PixelPerfect;
    return m_PixelPerfect;
}

// An inactive or disabled canvas is no parent. The search goes on above that canvas's object, so
// in A > B > C with B disabled, C gets A.
Canvas* Canvas::FindParentCanvas()
{
    GameObject* go = GetGameObjectPtr();
    Transform* t = go && go->GetTransform() ? go->GetTransform()->GetParent() : nullptr;
    while (t)
    {
        Canvas* found = FindNearestCanvas(t->GetGameObjectPtr());
        if (!found)
            return nullptr;
        if (found->GetEnabled() && found->IsActive())
            return found;
        GameObject* fg = found->GetGameObjectPtr();
        t = fg && fg->GetTransform() ? fg->GetTransform()->GetParent() : nullptr;
    }
    return nullptr;
}

void Canvas::SetFlagsUp(uint16_t flags)
{
    for (Canvas* c = this; c; c = c->m_Parent)
        c->m_RenderData.flags |= flags;
}

// Stops after the first canvas that has entries, which is flagged too; the canvases above that one
// keep their flags.
void Canvas::SetRebuildEntriesUpToFilled()
{
    for (Canvas* c = this; c; c = c->m_Parent)
    {
        c->m_RenderData.flags |= kCanvasRebuildEntries;
        if (!c->m_RenderData.entries.empty())
            break;
    }
}

void Canvas::AddChild(Canvas& child)
{
    // Adding a child twice must not list it twice, as it would then be visited twice by the walks
    // over m_Children.
    if (std::find(m_Children.begin(), m_Children.end(), &child) == m_Children.end())
        m_Children.push_back(&child);
    m_RenderData.flags |= kCanvasRebuildEntries;
}

void Canvas::RemoveChild(Canvas& child)
{
    m_Children.erase(std::remove(m_Children.begin(), m_Children.end(), &child), m_Children.end());
    if (CanvasManager* m = GetCanvasManagerIfExists())
        m->EraseDirtyKey(child);
}

void Canvas::SortChildren() { std::stable_sort(m_Children.begin(), m_Children.end(), &CanvasChildLess); }

// Every canvas keeps the matrix of its root, not its own, so it must be refreshed when the root
// moves or the parent changes.
void Canvas::RecomputeRootMatrix()
{
    Canvas* root = GetRootCanvas();
    GameObject* go = root->GetGameObjectPtr();
    m_RenderData.rootWorldToLocal = go && go->GetTransform() ? go->GetTransform()->GetWorldToLocalMatrix() : Matrix4x4f::identity;
}

// Moves the canvas from the list of its old parent to that of the new one. The chains above both
// are flagged first, as entries on either side are out of date.
void Canvas::SetParent()
{
    Canvas* P = FindParentCanvas();
    Canvas* Q = m_Parent;
    if (P == Q)
        return;
    if (Q)
        Q->SetFlagsUp(kCanvasRebuildEntries);
    if (P)
        P->SetFlagsUp(kCanvasRebuildEntries);
    CanvasManager& manager = GetCanvasManager();
    // This test must mirror the one used when the canvas was added: no parent or own sorting means
    // the root list, anything else the parent's list.
    if (!Q || m_OverrideSorting)
        manager.RemoveRoot(*this);
    else
        Q->RemoveChild(*this);
    if (!P || m_OverrideSorting)
    {
        // Set ahead of AddRoot, so the manager already sees the new parent.
        m_Parent = P;
        manager.AddRoot(*this);
    }
    else
        P->AddChild(*this);
    m_Parent = P;
    RecomputeRootMatrix();
    m_RenderData.flags |= kCanvasRebuildBatches | kCanvasRebuildEntries;
}

void Canvas::BroadcastHierarchyChanged() { BroadcastFrom(*this, kMessageOnCanvasHierarchyChanged); }
void Canvas::BroadcastDimensionsChanged() { BroadcastFrom(*this, kRectTransformDimensionsChange); }

// The parent stays the same; only the list that holds the canvas changes. The applied copy is
// updated so that AwakeAfterLoad does not repeat the switch.
void Canvas::ApplyOverrideSorting()
{
    m_AppliedOverrideSorting = m_OverrideSorting;
    if (m_Parent)
    {
        CanvasManager& manager = GetCanvasManager();
        if (m_OverrideSorting)
        {
            m_Parent->RemoveChild(*this);
            manager.AddRoot(*this);
        }
        else
        {
            m_Parent->AddChild(*this);
            manager.RemoveRoot(*this);
        }
    }
    BroadcastHierarchyChanged();
    RecomputeRootMatrix();
    m_RenderData.flags |= kCanvasRebuildBatches | kCanvasRebuildEntries;
}

// A canvas without a parent is on the root list anyway, so the request is ignored there.
void Canvas::SetOverrideSorting(bool value)
{
    if (!m_Parent || value == m_OverrideSorting)
        return;
    m_OverrideSorting = value;
    ApplyOverrideSorting();
}

// A nested canvas passes the change to its root, whose rectangle is then laid out anew.
void Canvas::SetRenderMode(int32_t mode)
{
    Canvas* root = GetRootCanvas();
    if (root->m_RenderMode == mode)
        return;
    root->m_RenderMode = mode;
    UpdateCanvasRectTransform(*root, true);
}

void Canvas::SetCamera(InstanceID camera)
{
    Canvas* root = GetRootCanvas();
    if (root->m_Camera == camera)
        return;
    root->m_Camera = camera;
    // The other modes store the camera but take no size from it, so nothing is laid out again.
    if (root->m_RenderMode == kCanvasCameraView)
    {
        UpdateCanvasRectTransform(*root, true);
        root->BroadcastDimensionsChanged();
    }
}

void Canvas::SetScaleFactor(float value)
{
    Canvas* root = GetRootCanvas();
    // NaN has to be turned away here, since std::max would return it unchanged and it would spread
    // into size and scale.
    if (std::isnan(value))
        return;
    // The lower limit keeps the division by the scale factor in UpdateCanvasRectTransform away
    // from zero.
    value = std::max(value, 0.0001f);
    if (value == root->m_ScaleFactor)
        return;
    root->m_ScaleFactor = value;
    UpdateCanvasRectTransform(*root, true);
    root->BroadcastDimensionsChanged();
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas* root = GetRootCanvas();
    value = std::max(value, 0.0001f);
    if (value == root->m_ReferencePixelsPerUnit)
        return;
    root->m_ReferencePixelsPerUnit = value;
    root->BroadcastDimensionsChanged();
}

void Canvas::SetSortingOrder(int32_t value)
{
    // A nested canvas without its own sorting is ordered by its sorting owner. The value is held
    // in 16 bits, so it should lie between -32768 and 32767.
    if (m_Parent && !m_OverrideSorting)
        return;
    m_SortingOrder = int16_t(value);
    if (GetRenderMode() == kCanvasOverlay)
        GetCanvasManager().SortRoots();
}

// Caches the layer's value for the stored ID; it is 0 while there is no tag manager.
void Canvas::RefreshSortingLayerValue()
{
    TagManager* tags = GetTagManager();
    m_SortingLayerValue = int16_t(tags ? tags->SortingLayerValue(uint32_t(m_SortingLayerID)) : 0);
}

void Canvas::SetSortingLayerID(int32_t id)
{
    if (GetRenderMode() == kCanvasOverlay || (m_Parent && !m_OverrideSorting))
        return;
    TagManager* tags = GetTagManager();
    // An unknown layer, or any layer without a tag manager, falls back to ID 0.
    if (!tags || !tags->IsValidSortingLayerUniqueID(uint32_t(id)))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    RefreshSortingLayerValue();
}

// Fits a root canvas that is not in world mode to its display or camera, then does the same for
// all children. Children have a parent and so skip the fitting themselves; the recursion just
// passes through them.
void Canvas::UpdateCanvasRectTransform(Canvas& canvas, bool placeInFrontOfCamera)
{
    if (canvas.m_RenderMode != kCanvasWorld && !canvas.m_Parent)
    {
        GameObject* go = canvas.GetGameObjectPtr();
        RectTransform* rt = go ? go->QueryComponent<RectTransform>() : nullptr;
        if (rt)
        {
            uint32_t changed = 0;
            if (canvas.m_RenderMode == kCanvasOverlay)
            {
                const Vector3f p = rt->GetLocalPosition();
                if (p.z != 0.0f)
                {
                    rt->SetLocalPosition(Vector3f(p.x, p.y, 0.0f));
                    changed |= 1;
                }
            }
            // With both anchors at one point the size delta is the full size, and the centred
            // pivot makes the position the middle of the canvas.
            rt->SetAnchorMin(Vector2f(0, 0));
            rt->SetAnchorMax(Vector2f(0, 0));
            rt->SetPivot(Vector2f(0.5f, 0.5f));
            const int mode = canvas.GetRenderMode();
            int w = 0, h = 0;
            float s = canvas.m_ScaleFactor;
            if (mode == kCanvasOverlay)
                DisplaySize(canvas.m_TargetDisplay, w, h);
            else
            {
                // In camera mode GetRenderMode has just found this camera; had it not, the overlay
                // branch would have run.
                Camera* camera = canvas.GetCamera();
                const RectInt r = camera->GetPixelRect();
                w = r.width, h = r.height;
                float u = 1.0f;
                if (h != 0)
                {
                    // The height in world units seen at the plane's distance. A field of view of
                    // 60 at distance 100 gives 2 * 100 * tan(30 degrees) = 115.47, so at 1080
                    // pixels one pixel is about 0.107 units. An orthographic size of 5 gives 10 /
                    // 1080.
                    const double span = camera->GetOrthographic()
                                            ? 2.0 * double(camera->GetOrthographicSize())
                                            : 2.0 * double(canvas.m_PlaneDistance) * std::tan(double(camera->GetFov()) * 0.5 / 360.0 * 2.0 * 3.14159265358979323846);
                    u = float(span / double(h));
                }
                s = u * canvas.m_ScaleFactor;
            }
            // Size and scale cancel out on screen: 1920 x 1080 with scale factor 2 gives a canvas
            // of 960 x 540 drawn at twice the size.
            const Vector2f size(float(w) / canvas.m_ScaleFactor, float(h) / canvas.m_ScaleFactor);
            if (size.x != rt->GetSizeDelta().x || size.y != rt->GetSizeDelta().y)
                rt->SetSizeDelta(size);
            // Overlay leaves depth unscaled; in front of a camera the canvas is scaled evenly
            // because it stands in the world.
            const Vector3f scale = mode == kCanvasOverlay ? Vector3f(s, s, 1.0f) : Vector3f(s, s, s);
            const Vector3f current = rt->GetLocalScale();
            if (current.x != scale.x || current.y != scale.y || current.z != scale.z)
            {
                rt->SetLocalScale(scale);
                changed |= 8;
            }
            if (mode == kCanvasCameraView)
            {
                if (placeInFrontOfCamera)
                    PlaceInFrontOfCamera(canvas, changed);
            }
            else
            {
                // Centred on the screen in the world, wherever a parent object stands.
                if (rt->GetParent())
                {
                    const Vector3f centre(float(w) * 0.5f, float(h) * 0.5f, 0.0f);
                    const Vector3f at = rt->GetPosition();
                    if (at.x != centre.x || at.y != centre.y || at.z != centre.z)
                        rt->SetPosition(centre);
                }
                else
                    rt->SetAnchoredPosition(Vector2f(float(w) * 0.5f, float(h) * 0.5f));
                const Quaternionf q = rt->GetLocalRotation();
                if (!(q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f))
                {
                    rt->SetLocalRotation(Quaternionf(0, 0, 0, 1));
                    changed |= 2;
                }
            }
            (void)changed;   // the setters above notify their own changes
        }
    }
    // IDs are gathered first so that the walk does not depend on m_Children staying unchanged; a
    // child that is gone when its turn comes is skipped.
    std::vector<InstanceID> children;
    for (Canvas* child : canvas.m_Children)
        children.push_back(child->GetInstanceID());
    for (InstanceID id : children)
        if (Canvas* child = static_cast<Canvas*>(FindObjectByInstanceID(id)))
            UpdateCanvasRectTransform(*child, true);
}

void Canvas::PlaceInFrontOfCamera(Canvas& canvas, uint32_t& changedMask)
{
    if (canvas.m_Parent || canvas.GetRenderMode() != kCanvasCameraView)
        return;
    Camera* camera = canvas.GetCamera();
    GameObject* go = canvas.GetGameObjectPtr();
    GameObject* cgo = camera ? camera->GetGameObjectPtr() : nullptr;
    Transform* own = go ? go->GetTransform() : nullptr;
    Transform* ct = cgo ? cgo->GetTransform() : nullptr;
    // A camera below the canvas would be moved along with it, and the canvas would chase its own
    // camera.
    if (!own || !ct || ct->IsChildOf(own))
        return;
    const Vector3f c = ct->GetPosition();
    const Quaternionf q = ct->GetRotation();
    // The camera's forward axis, that is (0, 0, 1) turned by q. No rotation gives (0, 0, 1); a
    // quarter turn about y, with y and w at 0.7071, gives (1, 0, 0).
    const Vector3f f(2 * (q.x * q.z + q.y * q.w), 2 * (q.y * q.z - q.x * q.w), 1 - 2 * (q.x * q.x + q.y * q.y));
    const Vector3f target = c + f * canvas.m_PlaneDistance;
    const Vector3f p = own->GetPosition();
    // Writing only real differences avoids change messages for a canvas that is already in place.
    if (p.x != target.x || p.y != target.y || p.z != target.z)
    {
        own->SetPosition(target);
        changedMask |= 1;
    }
    const Quaternionf r = own->GetRotation();
    if (r.x != q.x || r.y != q.y || r.z != q.z || r.w != q.w)
    {
        own->SetRotation(q);
        changedMask |= 2;
    }
}

Matrix4x4f Canvas::GetOverlayProjection()
{
    int w = 0, h = 0;
    DisplaySize(m_TargetDisplay, w, h);
    Matrix4x4f ortho = Matrix4x4f::identity;
    // Maps pixels to the range -1 to 1 with the origin at the lower left: at a width of 1920, x 0
    // becomes -1, 960 becomes 0 and 1920 becomes 1. Depths from -1000 to 1000 are covered.
    const float l = 0, r = float(w), b = 0, t = float(h), n = -1000.0f, fa = 1000.0f;
    ortho.Get(0, 0) = 2.0f / (r - l);
    ortho.Get(1, 1) = 2.0f / (t - b);
    ortho.Get(2, 2) = -2.0f / (fa - n);
    ortho.Get(0, 3) = -(r + l) / (r - l);
    ortho.Get(1, 3) = -(t + b) / (t - b);
    ortho.Get(2, 3) = -(fa + n) / (fa - n);
    Canvas* root = GetRootCanvas();
    GameObject* go = root->GetGameObjectPtr();
    const Matrix4x4f world = go && go->GetTransform() ? go->GetTransform()->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    // The root's transform is applied first, so the result takes points from the root's space
    // straight to clip space.
    return ortho * world;
}

// The box is cached until MarkHierarchyBoundsDirty. A recomputation goes through GetBatchData, so
// it may wait for jobs and upload. Canvases with their own sorting are on the root list, not in
// m_Children, and are left out.
MinMaxAABB Canvas::GetHierarchyBounds()
{
    if (m_HierarchyBoundsDirty)
    {
        m_HierarchyBounds = GetBatchData().output.bounds;
        for (Canvas* child : m_Children)
        {
            const MinMaxAABB b = child->GetHierarchyBounds();
            // An empty box has its minimum above its maximum; taking it in would stretch the
            // result to meaningless corners.
            if (b.m_Min.x <= b.m_Max.x)
            {
                m_HierarchyBounds.Encapsulate(b.m_Min);
                m_HierarchyBounds.Encapsulate(b.m_Max);
            }
        }
        m_HierarchyBoundsDirty = false;
    }
    return m_HierarchyBounds;
}

// Each canvas above has this one's box merged into its cache, so the whole chain must be marked.
void Canvas::MarkHierarchyBoundsDirty()
{
    for (Canvas* c = this; c; c = c->m_Parent)
        c->m_HierarchyBoundsDirty = true;
}

// Each canvas covers the groups between itself and its parent canvas, and hands on the parent's
// alpha as the starting value. The recursion ends at the root, which starts from 1.
float Canvas::ComputeCanvasAlpha()
{
    GameObject* go = GetGameObjectPtr();
    Transform* t = go ? go->GetTransform() : nullptr;
    if (!m_Parent)
        return CanvasGroup::GetGroupAlpha(t, nullptr, 1.0f);
    GameObject* pgo = m_Parent->GetGameObjectPtr();
    return CanvasGroup::GetGroupAlpha(t, pgo ? pgo->GetTransform() : nullptr, m_Parent->ComputeCanvasAlpha());
}

// The order counts: SetParent may change m_Parent, and the tests after it must see the new one.
void Canvas::OnTransformChanged(uint32_t mask)
{
    if (!IsActive())
        return;
    if (mask & 0x40)
        SetParent();
    if ((mask & 0x100) && m_Parent)
        m_Parent->m_RenderData.flags |= kCanvasRebuildEntries;
    // The renderers of this canvas (not of canvases below it) learn that the canvas moved.
    GameObject* go = GetGameObjectPtr();
    std::vector<Transform*> stack;
    if (go && go->GetTransform())
        stack.push_back(go->GetTransform());
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject* g = t->GetGameObjectPtr();
        if (!g)
            continue;
        Canvas* own = g->QueryComponent<Canvas>();
        // A nested canvas ends this branch of the walk; its renderers belong to that canvas.
        if (own && own != this)
            continue;
        if (CanvasRenderer* r = g->QueryComponent<CanvasRenderer>())
            r->SetCanvasTransformChanged();
        for (size_t i = 0; i < t->GetChildCount(); ++i)
            stack.push_back(t->GetChild(int(i)));
    }
    RecomputeRootMatrix();
    // A root that only moved keeps its batches: they are in its own space, and
    // drawing applies its transform.
    if (!m_Parent && !(mask & (0x40 | 0x100)))
        return;
    m_RenderData.flags |= kCanvasRebuildBatches | kCanvasRebuildEntries;
    if (m_Parent)
        m_Parent->m_RenderData.flags |= kCanvasRebuildEntries;
}

// The manager is told even when this canvas is inactive, but only an active one looks for a
// parent.
void Canvas::OnCanvasHierarchyChanged()
{
    if (CanvasManager* manager = GetCanvasManagerIfExists())
        manager->MarkAllDirty();
    if (IsActive())
        SetParent();
}

// The canvas enters as a root. The broadcast then reaches OnCanvasHierarchyChanged, where
// SetParent moves it below a parent if it finds one; that is why m_Parent is tested only
// afterwards.
void Canvas::AddToManager()
{
    GetCanvasManager().AddRoot(*this);
    BroadcastHierarchyChanged();
    RecomputeRootMatrix();
    m_RenderData.flags |= kCanvasRebuildBatches | kCanvasRebuildEntries;
    if (m_Parent)
        m_Parent->m_RenderData.flags |= kCanvasRebuildBatches | kCanvasRebuildEntries;
}

namespace
{
void DropEntries(CanvasEntryList& data)
{
    // Jobs may still be reading the entries, so they must finish before anything is taken away.
    if (data.owner)
        data.owner->WaitForCanvasJobs();
    for (EntryRegistration* r : data.registrations)
        if (r && r->renderData == &data)
            r->Reset();
    data.registrations.clear();
    for (CanvasEntry& e : data.entries)
        e.SetMesh(nullptr);
    data.entries.clear();
    data.vertexTotal = data.indexTotal = 0;
}

void ReleaseDeviceBuffers(CanvasBatchData& b) { ReleaseCanvasBatchBuffers(b); }
} // namespace

// Jobs go first, as they work on this data, and the pending upload is dropped with them. Shared
// buffers, pooled sheets and the draw sheet are released once and then cleared, so the later call
// from the destructor does not release them again.
void ReleaseCanvasBatchBuffers(CanvasBatchData& b)
{
    DestroyCanvasBatchJobs(b.jobs);
    b.uploadPending = false;
    // The last holder deletes a buffer through the device.
    if (b.sharedVertexBuffer)
        b.sharedVertexBuffer->Release();
    if (b.sharedIndexBuffer)
        b.sharedIndexBuffer->Release();
    b.sharedVertexBuffer = b.sharedIndexBuffer = nullptr;
    for (ShaderPropertySheet* sheet : b.sheetPool)
        sheet->Release();
    b.sheetPool.clear();
    if (b.drawSheet)
        b.drawSheet->Release();
    b.drawSheet = nullptr;
    b.drawCallSheets.clear();
    b.vertexBuffer = nullptr;
    b.indexBuffer = nullptr;
    b.vertexCapacity = b.indexCapacity = 0;
    b.declaration = nullptr;
    b.output.Clear();
}

void Canvas::RemoveFromManager()
{
    CanvasManager& manager = GetCanvasManager();
    // The list is chosen through m_Parent, so m_Parent may be cleared only further down.
    if (!m_Parent || m_OverrideSorting)
        manager.RemoveRoot(*this);
    else
        m_Parent->RemoveChild(*this);
    BroadcastHierarchyChanged();
    // Cleared after the broadcast, so the canvas ends without a parent whatever the handlers did.
    m_Parent = nullptr;
    DropEntries(m_RenderData);
}

// A finished batch is only noted here; the upload waits until GetBatchData needs it.
void Canvas::WaitForCanvasJobs()
{
    if (WaitForCanvasBatchJobs(m_BatchData.jobs))
        m_BatchData.uploadPending = true;
}

CanvasBatchData& Canvas::GetBatchData()
{
    WaitForCanvasJobs();
    if (m_BatchData.uploadPending)
    {
        // Each finished batch is uploaded once, however often the data is asked for.
        m_BatchData.uploadPending = false;
        UploadCanvasBatches(m_BatchData);
    }
    return m_BatchData;
}

void Canvas::ReleaseBatchData()
{
    ReleaseDeviceBuffers(m_BatchData);
    // The output is gone with the buffers, so both stages must run again before the next draw.
    m_RenderData.flags |= kCanvasRebuildBatches | kCanvasRebuildEntries;
}

void Canvas::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    CountAsSnapping(false);
    if (CanvasManager* manager = GetCanvasManagerIfExists())
    {
        // Both lists are cleared of this canvas whatever its sorting setting says, so neither
        // keeps a pointer to a destroyed object.
        manager->RemoveRoot(*this);
        if (m_Parent)
            m_Parent->RemoveChild(*this);
        // Children that still name this canvas become roots until they find a parent again.
        for (Canvas* child : m_Children)
            if (child->m_Parent == this)
            {
                child->m_Parent = nullptr;
                manager->AddRoot(*child);
                child->m_RenderData.flags |= kCanvasRebuildBatches | kCanvasRebuildEntries;
            }
    }
    m_Children.clear();
    DropEntries(m_RenderData);
    // Submissions still in a camera's list let go of the buffers before they do.
    NotifyIntermediateUsers(m_Submissions, kIntermediateDependencyDestroyed);
    ReleaseDeviceBuffers(m_BatchData);
}

void Canvas::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    CountAsSnapping(m_PixelPerfect);
    m_RenderData.flags |= kCanvasRebuildBatches | kCanvasRebuildEntries;
    if ((awakeMode & (0x1 | 0x4)) && IsActive())
    {
        UpdateCanvasRectTransform(*this, true);
        BroadcastDimensionsChanged();
    }
    if (awakeMode & (0x1 | 0x4 | 0x8))
        RefreshSortingLayerValue();
    // Loading writes the fields directly and bypasses the setters. Each value is therefore
    // compared with the copy last applied, and only a real change has its effects carried out.
    if (awakeMode & 0x10)
    {
        if (m_PlaneDistance != m_AppliedPlaneDistance)
        {
            m_AppliedPlaneDistance = m_PlaneDistance;
            if (!m_Parent && GetCanvasManagerIfExists())
                GetCanvasManager().SortRoots();
            m_RenderData.flags |= kCanvasRebuildBatches | kCanvasRebuildEntries;
        }
        if (m_PixelPerfect != m_AppliedPixelPerfect)
        {
            m_AppliedPixelPerfect = m_PixelPerfect;
            BroadcastDimensionsChanged();
        }
        if (m_OverrideSorting != m_AppliedOverrideSorting)
            ApplyOverrideSorting();
        if (m_SortingBucketNormalizedSize != m_AppliedBucketSize)
        {
            m_SortingBucketNormalizedSize = std::min(std::max(m_SortingBucketNormalizedSize, 0.0f), 1.0f);
            // Compared again after clamping: a loaded 1.5 becomes 1, and if 1 was already applied
            // nothing is rebuilt.
            if (m_SortingBucketNormalizedSize != m_AppliedBucketSize)
            {
                m_AppliedBucketSize = m_SortingBucketNormalizedSize;
                m_RenderData.flags |= kCanvasRebuildBatches | kCanvasRebuildEntries;
            }
        }
    }
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded values did not pass through SetScaleFactor, so a lower limit is set here before
    // anything divides by the factor.
    m_ScaleFactor = std::max(m_ScaleFactor, 0.001f);
    // Restores the rule that a nested canvas is in its parent's list exactly when it has no
    // sorting of its own, as loading may have changed that setting.
    if (m_Parent)
    {
        std::vector<Canvas*>& siblings = m_Parent->m_Children;
        const bool listed = std::find(siblings.begin(), siblings.end(), this) != siblings.end();
        if (listed && m_OverrideSorting)
        {
            m_Parent->RemoveChild(*this);
            GetCanvasManager().AddRoot(*this);
        }
        else if (!listed && !m_OverrideSorting)
        {
            m_Parent->AddChild(*this);
            GetCanvasManager().RemoveRoot(*this);
        }
    }
    if (GetCanvasManagerIfExists() && GetRenderMode() == kCanvasOverlay)
        GetCanvasManager().SortRoots();
    if (GameObject* go = GetGameObjectPtr())
        if (!go->QueryComponent<RectTransform>())
            AddComponent(*go, ClassID(RectTransform));
    m_RenderData.flags |= kCanvasRebuildBatches | kCanvasRebuildEntries;
}

template <class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    PPtr<Camera> camera = PPtr<Camera>::FromInstanceID(m_Camera);
    // Remapping only replaces object references, and the camera is the only one here, so the plain
    // values are left alone.
    if constexpr (TransferFunction::kIsRemapping)
    {
        transfer.Transfer(camera, "m_Camera", 0x800);
        m_Camera = camera.GetInstanceID();
        return;
    }
    else
    {
        // Names and order form the stored layout and must stay as they are for existing data. The
        // camera is held as an instance ID, so it travels through a temporary PPtr and is copied
        // back.
        transfer.Transfer(m_RenderMode, "m_RenderMode");
        transfer.Transfer(camera, "m_Camera", 0x800);
        m_Camera = camera.GetInstanceID();
        transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
        transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
        transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
        transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
        transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
        transfer.Transfer(m_SortingBucketNormalizedSize, "m_SortingBucketNormalizedSize");
        transfer.Align();
        transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
        transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
        transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", 1);
    }
}
ORVAN_IMPLEMENT_SERIALIZE(Canvas)
