/*
 * Keeps the list of root canvases and, for each frame, updates, submits and draws them.
 * UpdateCanvas turns a canvas's hierarchy into a flat entry list, synchronises the renderers
 * marked dirty, then schedules the jobs that make batches of the entries. UploadCanvasBatches
 * moves finished batches into device buffers. Overlay canvases are then drawn straight to the
 * device, while camera and world canvases are submitted as intermediate renderers that share those
 * buffers. A nested canvas has its own entries and batches, and a placeholder in its parent's list
 * marks where it is drawn. Rects have to be current before UpdateAllCanvases, which does not
 * refresh them.
 */
#include "Runtime/UI/CanvasManager.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <memory>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/Canvas.h"

const char* const kGUIZTestModeName = "orvan_GUIZTestMode";

namespace
{
// Owned here: made by the first GetCanvasManager call and null again after DestroyCanvasManager.
// Code that must not bring a manager to life asks GetCanvasManagerIfExists and handles null.
std::unique_ptr<CanvasManager> s_Manager;
WillRenderCanvasesHook s_WillRender = nullptr;
// The need of the update running (UpdateAllCanvases' roots are visited through a plain function).
CanvasBatchNeed s_BatchNeed = kCanvasBatchesAll;

void ForEachCanvas(Canvas& canvas, void (*fn)(Canvas&))
{
    fn(canvas);
    // Copied after fn has run, so children that fn adds are visited, and changes to the child list
    // during the recursion do not disturb the loop.
    const std::vector<Canvas*> children = canvas.GetChildren();
    for (Canvas* c : children)
        ForEachCanvas(*c, fn);
}
} // namespace

CanvasManager& GetCanvasManager()
{
    if (!s_Manager)
        s_Manager.reset(new CanvasManager());
    return *s_Manager;
}
CanvasManager* GetCanvasManagerIfExists() { return s_Manager.get(); }
void CreateCanvasManager() { GetCanvasManager(); }
void DestroyCanvasManager() { s_Manager.reset(); }
void SetWillRenderCanvasesHook(WillRenderCanvasesHook hook) { s_WillRender = hook; }

// Draw order of the roots: first by render mode value, then by a key that depends on the mode.
// Camera canvases go from far to near, so one at plane distance 100 comes before one at 10.
// Overlay canvases go by rising sorting order.
bool CanvasRootLess(Canvas* a, Canvas* b)
{
    const int ma = a->GetRenderMode(), mb = b->GetRenderMode();
    if (ma != mb)
        return ma < mb;
    if (ma == kCanvasCameraView && a->GetPlaneDistance() != b->GetPlaneDistance())
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    if (ma == kCanvasOverlay && a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    // Two different canvases never compare equal, so the result does not depend on the order in
    // which they were added.
    return a->GetInstanceID() < b->GetInstanceID();
}

// Order of sibling canvases: sorting layer (not compared for overlay), then sorting order, then
// place in the hierarchy as counted by AddPlaceholder.
bool CanvasChildLess(Canvas* a, Canvas* b)
{
    if (a->GetRenderMode() != kCanvasOverlay)
    {
        if (a->GetOwnSortingLayerValue() != b->GetOwnSortingLayerValue())
            return a->GetOwnSortingLayerValue() < b->GetOwnSortingLayerValue();
        if (a->GetSortingOrder() != b->GetSortingOrder())
            return a->GetSortingOrder() < b->GetSortingOrder();
    }
    else if (a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    // -1 means that the last walk gave the canvas no place, and such canvases go last. With oa 2
    // and ob -1 the result is true, the other way round false. Two canvases at -1 are equal, which
    // keeps this a valid ordering for a sort.
    const float oa = a->GetOrderInParent(), ob = b->GetOrderInParent();
    if (oa == -1.0f)
        return false;
    return oa < ob || ob == -1.0f;
}

bool CanvasManager::IsRoot(const Canvas& canvas) const { return std::find(m_Roots.begin(), m_Roots.end(), &canvas) != m_Roots.end(); }

void CanvasManager::AddRoot(Canvas& canvas)
{
    if (IsRoot(canvas))
        return;
    if (canvas.GetRenderMode() == kCanvasOverlay)
    {
        // Goes in before the first root with a greater sorting order, so equal orders keep their
        // order of arrival. With roots at 0, 5, 5, a new 3 lands at position 1 and a new 5 at the
        // end.
        const int16_t order = canvas.GetSortingOrder();
        auto at = std::find_if(m_Roots.begin(), m_Roots.end(), [&](Canvas* r) { return r->GetSortingOrder() > order; });
        m_Roots.insert(at, &canvas);
    }
    else
        m_Roots.push_back(&canvas);
}

void CanvasManager::RemoveRoot(Canvas& canvas)
{
    m_Roots.erase(std::remove(m_Roots.begin(), m_Roots.end(), &canvas), m_Roots.end());
    // The dirty map is keyed by address, so the entry goes with the root; a later canvas at the
    // same address must not inherit its renderers.
    m_Dirty.erase(&canvas);
}

void CanvasManager::SortRoots() { std::stable_sort(m_Roots.begin(), m_Roots.end(), &CanvasRootLess); }

void CanvasManager::MarkAllDirty()
{
    for (Canvas* root : m_Roots)
        ForEachCanvas(*root, [](Canvas& c) { c.GetRenderData().flags |= kCanvasRebuildEntries; });
}

// The position in the root list. A canvas that is not a root gets the number of roots, one past
// the last valid position.
int CanvasManager::GetRenderOrder(Canvas& canvas) const
{
    auto it = std::find(m_Roots.begin(), m_Roots.end(), &canvas);
    return int(it - m_Roots.begin());
}

// Each list is kept sorted by renderer address and free of duplicates, so marking a renderer twice
// in a frame still synchronises it once. RemoveDirty's binary search depends on that order.
void CanvasManager::AddDirty(Canvas* canvas, CanvasRenderer& renderer)
{
    if (!canvas || !canvas->IsActive())
        return;
    std::vector<CanvasRenderer*>& list = m_Dirty[canvas];
    const auto at = std::lower_bound(list.begin(), list.end(), &renderer);
    if (at == list.end() || *at != &renderer)
        list.insert(at, &renderer);
}

void CanvasManager::RemoveDirty(Canvas* canvas, CanvasRenderer& renderer)
{
    auto it = m_Dirty.find(canvas);
    if (it == m_Dirty.end())
        return;
    std::vector<CanvasRenderer*>& list = it->second;
    const auto at = std::lower_bound(list.begin(), list.end(), &renderer);
    if (at != list.end() && *at == &renderer)
        list.erase(at);
    // A renderer leaving during a sync is not synchronised after it has gone.
    if (m_InSync)
        std::replace(m_Syncing.begin(), m_Syncing.end(), &renderer, static_cast<CanvasRenderer*>(nullptr));
}

size_t CanvasManager::DirtyCount(Canvas& canvas) const
{
    auto it = m_Dirty.find(&canvas);
    return it == m_Dirty.end() ? 0 : it->second.size();
}

// Runs Sync on the renderers marked for this canvas. Sync may mark or remove renderers, so the map
// entry is not touched once the loop has begun: an insertion could make the iterator invalid.
void CanvasManager::SyncDirty(Canvas& canvas)
{
    canvas.TakeRendererMoves();
    auto it = m_Dirty.find(&canvas);
    if (it == m_Dirty.end() || it->second.empty())
        return;
    if (m_InSync)
    {
        // A sync inside a sync (not expected): its own copy, as before.
        const std::vector<CanvasRenderer*> renderers = std::move(it->second);
        it->second.clear();
        for (CanvasRenderer* r : renderers)
            r->Sync();
        return;
    }
    // The list is handed over whole; renderers marked during the sync go into the emptied one.
    m_Syncing.swap(it->second);
    it->second.clear();
    m_InSync = true;
    // RemoveDirty may set a slot to null while this runs but never changes the length, so the
    // index stays good and the null test skips renderers that have left.
    for (size_t i = 0; i < m_Syncing.size(); ++i)
        if (CanvasRenderer* r = m_Syncing[i])
            r->Sync();
    m_InSync = false;
    // Clearing keeps the storage, and the next swap hands it to a map entry, so steady use of the
    // lists needs few allocations.
    m_Syncing.clear();
}

// ---- entries

namespace
{
void ClearEntries(CanvasEntryList& data)
{
    // A registration may have moved to another canvas's list since it was added here. Only those
    // still pointing at this list are reset, as resetting the others would break their new canvas.
    // Slots can also be null.
    for (EntryRegistration* r : data.registrations)
        if (r && r->renderData == &data)
            r->Reset();
    data.registrations.clear();
    for (CanvasEntry& e : data.entries)
        e.SetMesh(nullptr);
    data.entries.clear();
    data.vertexTotal = data.indexTotal = 0;
}

// Adds the entry that stands for a nested canvas in its parent's list. It gets no registration,
// and NumberCanvas finds nested canvases by the gap this leaves in the entry indices.
void AddPlaceholder(Canvas& canvas, Canvas& nested, float& counter)
{
    CanvasEntryList& data = canvas.GetRenderData();
    CanvasEntry e;
    e.index = int32_t(data.entries.size());
    e.nested = true;
    GameObject* go = nested.GetGameObjectPtr();
    Transform* t = go ? go->GetTransform() : nullptr;
    e.matrix = data.rootWorldToLocal * (t ? t->GetLocalToWorldMatrix() : Matrix4x4f::identity);
    if (RectTransform* rt = go ? go->QueryComponent<RectTransform>() : nullptr)
    {
        // Width and height may be negative, so the corners are sorted: x 10 with width -4 gives 6
        // to 10.
        const RectTransformRect r = rt->GetRect();
        e.localBounds = MinMaxAABB(Vector3f(std::min(r.x, r.x + r.width), std::min(r.y, r.y + r.height), 0),
                                   Vector3f(std::max(r.x, r.x + r.width), std::max(r.y, r.y + r.height), 0));
    }
    else
        e.localBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    e.UpdateBounds();
    data.entries.push_back(e);
    // Besides recording the place, this replaces the -1 set by RebuildEntryList, which tells Walk
    // that the nested canvas already has its placeholder.
    nested.SetOrderInParent(counter);
    counter += 1.0f;
}

// Visits the hierarchy depth first, so a parent's entry comes before those of its children and
// later siblings come after both. A node without a renderer adds nothing itself, but its children
// are still walked.
void Walk(Canvas& canvas, Transform& node, float& counter)
{
    GameObject* go = node.GetGameObjectPtr();
    CanvasRenderer* r = go ? go->QueryComponent<CanvasRenderer>() : nullptr;
    if (r)
    {
        Canvas* c = FindNearestCanvas(go);
        if (c == &canvas)
        {
            r->Register(canvas.GetRenderData(), false);
            for (size_t i = 0; i < node.GetChildCount(); ++i)
                Walk(canvas, *node.GetChild(int(i)), counter);
            // The pop entry has to follow the entries of all descendants, so that they lie between
            // the renderer's own entry and its pop.
            if (r->GetHasPopInstruction())
                r->Register(canvas.GetRenderData(), true);
            return;
        }
        if (c)
        {
            // The renderer belongs to a canvas further down, so climb to the one directly below
            // this canvas. If canvas A holds B and B holds C, a renderer under C met while walking
            // A leads to B. Several renderers under B may lead here, and the -1 test lets only the
            // first add a placeholder.
            Canvas* reached = c;
            while (reached->GetParentCanvas() && reached->GetParentCanvas() != &canvas)
                reached = reached->GetParentCanvas();
            if (reached->GetOrderInParent() == -1.0f)
                AddPlaceholder(canvas, *reached, counter);
        }
        return;
    }
    for (size_t i = 0; i < node.GetChildCount(); ++i)
        Walk(canvas, *node.GetChild(int(i)), counter);
}

// Gives renderers their absolute depth across a canvas and its nested canvases. p follows the
// entry index expected next; a registration with a higher index means placeholders lie before it,
// and one child is numbered for each. With entry indices 0 and 2, the first takes depth 0, the
// child canvas is numbered from 1, and the second continues after it.
void NumberCanvas(Canvas& canvas, int32_t& counter)
{
    const std::vector<Canvas*>& children = canvas.GetChildren();
    size_t child = 0;
    int32_t p = 0;
    for (EntryRegistration* reg : canvas.GetRenderData().registrations)
    {
        if (!reg)
        {
            ++p;
            continue;
        }
        while (reg->entryIndex > p && child < children.size())
        {
            NumberCanvas(*children[child++], counter);
            ++p;
        }
        reg->absoluteDepth = counter++;
        ++p;
    }
    // Children that no gap accounted for are numbered last, so every nested canvas gets its
    // depths.
    while (child < children.size())
        NumberCanvas(*children[child++], counter);
}

void RebuildEntryList(Canvas& canvas)
{
    CanvasEntryList& data = canvas.GetRenderData();
    ClearEntries(data);
    // Has to come before Walk, which adds a placeholder only for children that are still at -1.
    for (Canvas* child : canvas.GetChildren())
        child->SetOrderInParent(-1.0f);
    float counter = 0.0f;
    if (GameObject* go = canvas.GetGameObjectPtr())
        if (Transform* t = go->GetTransform())
            Walk(canvas, *t, counter);
    // The children must be in their final order before numbering, since NumberCanvas takes them
    // one after another as it meets gaps.
    canvas.SortChildren();
    int32_t depth = 0;
    // Numbering restarts at the sorting owner, not at this canvas, because a change in the number
    // of entries here shifts the depths of whatever follows in the same tree.
    NumberCanvas(*canvas.GetSortingOwner(), depth);
    // New entries make the old batches stale, so a finished rebuild of the entries always asks for
    // new batches.
    data.flags = uint16_t((data.flags & ~kCanvasRebuildEntries) | kCanvasRebuildBatches);
}

// A buffer that a camera submission of an earlier frame still holds is replaced, not overwritten.
template <class T>
T* UniqueBuffer(SharedGfxBuffer*& shared, size_t& capacity, T* (GfxDevice::*create)())
{
    if (shared && shared->GetRefCount() > 1)
    {
        // Only this batch's reference is given up; the submission keeps the old buffer alive.
        // Capacity returns to 0 because the new buffer has no size yet.
        shared->Release();
        shared = nullptr;
        capacity = 0;
    }
    if (!shared)
    {
        GfxBuffer* buffer = (GetGfxDevice().*create)();
        if (!buffer)
            return nullptr;
        shared = new SharedGfxBuffer(buffer);
    }
    return static_cast<T*>(shared->Get());
}

// Sheets already handed out in the current fill gain no reference from that, so the count alone
// would offer the same sheet to two draw calls. The search through drawCallSheets prevents this.
ShaderPropertySheet* AcquirePropertySheet(CanvasBatchData& b)
{
    // A pooled sheet held by nobody but the pool, else a new one.
    for (ShaderPropertySheet* sheet : b.sheetPool)
        if (sheet->GetRefCount() < 2 && std::find(b.drawCallSheets.begin(), b.drawCallSheets.end(), sheet) == b.drawCallSheets.end())
            return sheet;
    ShaderPropertySheet* sheet = new ShaderPropertySheet(kMemShader);
    b.sheetPool.push_back(sheet);
    return sheet;
}

void FillDrawCallSheets(CanvasBatchData& b)
{
    static const int32_t kMainTex = FastPropertyName::GetOrCreate("_MainTex");
    static const int32_t kAlphaTex = FastPropertyName::GetOrCreate("_AlphaTex");
    static const int32_t kTexelSize = FastPropertyName::GetOrCreate("_MainTex_TexelSize");
    static const int32_t kSampleAdd = FastPropertyName::GetOrCreate("_TextureSampleAdd");
    static const int32_t kUseClip = FastPropertyName::GetOrCreate("_UseClipRect");
    static const int32_t kClipRect = FastPropertyName::GetOrCreate("_ClipRect");
    b.drawCallSheets.clear();
    for (const CanvasDrawCall& call : b.output.drawCalls)
    {
        ShaderPropertySheet* sheet = AcquirePropertySheet(b);
        sheet->Clear(true);
        sheet->Reserve(6);
        const CanvasDrawCallProperties& pr = call.properties;
        sheet->SetTextureWithTexelSize(kMainTex, pr.texture, int(pr.texelSize.z), int(pr.texelSize.w), pr.texelSize.x, pr.texelSize.y);
        sheet->SetVector(kTexelSize, pr.texelSize, 0);
        sheet->SetTextureID(kAlphaTex, pr.alphaTexture, kTexDim2D);
        sheet->SetVector(kSampleAdd, pr.textureSampleAdd, 0);
        sheet->SetFloat(kUseClip, 0, pr.useClipRect);
        sheet->SetVector(kClipRect, pr.clipRect, 0);
        // Sheets are stored in draw call order, as SubmitBatch uses the draw call's index to find
        // its sheet.
        b.drawCallSheets.push_back(sheet);
    }
}

void UploadBatchesToDevice(CanvasBatchData& b)
{
    // Done even without a device, as the sheets are plain data and do not depend on the buffers.
    FillDrawCallSheets(b);
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const size_t vbytes = b.output.vertices.size() * sizeof(UIVertex), ibytes = b.output.indices.size() * 2;
    if (vbytes == 0 || ibytes == 0 || b.output.drawCalls.empty())
        return;
    b.vertexBuffer = UniqueBuffer<VertexBuffer>(b.sharedVertexBuffer, b.vertexCapacity, &GfxDevice::CreateVertexBuffer);
    b.indexBuffer = UniqueBuffer<IndexBuffer>(b.sharedIndexBuffer, b.indexCapacity, &GfxDevice::CreateIndexBuffer);
    if (!b.vertexBuffer || !b.indexBuffer)
        return;
    // Sized only upward; the data always goes in from the start.
    b.vertexCapacity = std::max(b.vertexCapacity, vbytes);
    b.indexCapacity = std::max(b.indexCapacity, ibytes);
    // The upload's staging copies are kept with the batch: a canvas rebuilt every frame (icons in
    // flight) allocates nothing once they have reached its buffers' sizes.
    std::vector<uint8_t>& vb = b.uploadVertices;
    std::vector<uint8_t>& ib = b.uploadIndices;
    // The copies have the full capacity and are zero-filled, so bytes left from a larger earlier
    // build are overwritten. With a capacity of 6400 bytes and 4000 bytes of new vertices, 6400
    // are sent and the last 2400 are zero.
    vb.assign(b.vertexCapacity, 0);
    ib.assign(b.indexCapacity, 0);
    std::memcpy(vb.data(), b.output.vertices.data(), vbytes);
    std::memcpy(ib.data(), b.output.indices.data(), ibytes);
    device.UpdateBuffer(b.vertexBuffer, GfxBuffer::kDynamic, 0, vb.size(), vb.data(), 0);
    device.UpdateBuffer(b.indexBuffer, GfxBuffer::kDynamic, 0, ib.size(), ib.data(), 0);
    if (!b.declaration)
        b.declaration = device.GetVertexDeclaration(GetUIVertexChannelLayout());
}
} // namespace

void UploadCanvasBatches(CanvasBatchData& b) { UploadBatchesToDevice(b); }

void CanvasManager::UpdateCanvas(Canvas& canvas, bool updateRect, bool buildBatches)
{
    // The batch jobs were given a pointer into the entry list, so they must have ended before the
    // entries are rebuilt or synchronised below.
    canvas.WaitForCanvasJobs();
    if (updateRect)
        Canvas::UpdateCanvasRectTransform(canvas, true);
    const float alpha = canvas.ComputeCanvasAlpha();
    CanvasEntryList& data = canvas.GetRenderData();
    if (data.flags & kCanvasRebuildEntries)
        RebuildEntryList(canvas);
    // Comes after the rebuild and before the jobs are scheduled, so the batches are built from the
    // renderers' latest state.
    GetCanvasManager().SyncDirty(canvas);
    // Without buildBatches the flag stays set, so the work is put off to a later update that does
    // build.
    if ((data.flags & kCanvasRebuildBatches) && buildBatches)
    {
        Canvas* root = canvas.GetRootCanvas();
        CanvasBatchInfo info;
        info.screenSpace = canvas.GetRenderMode() != kCanvasWorld;
        info.bucketSize = root->GetSortingBucketNormalizedSize() == 0.0f ? 0.1f : root->GetSortingBucketNormalizedSize();
        GameObject* go = canvas.GetGameObjectPtr();
        // The larger side of the rect times the bucket size, cut to a whole number and at least 1.
        // A size delta of 1920 by 1080 with the default 0.1 gives 192; a zero size gives 1.
        if (RectTransform* rt = go ? go->QueryComponent<RectTransform>() : nullptr)
            info.minimumCellSize = std::max(1, int(std::trunc(std::max(rt->GetSizeDelta().x, rt->GetSizeDelta().y) * info.bucketSize)));
        else
            info.minimumCellSize = 120;
        // A fully transparent canvas is batched as if it had no entries, which clears its drawing
        // but keeps the entry list for when its alpha rises again.
        const int entryCount = alpha > 0.0f ? int(data.entries.size()) : 0;
        CanvasBatchData& b = canvas.GetBatchData();
        // On the job system; the draw and the camera submissions wait for it through GetBatchData.
        ScheduleCanvasBatchJobs(b.jobs, data.entries.data(), entryCount, data.vertexTotal, data.indexTotal, info, alpha,
                                GetActiveColorSpace() == kLinearColorSpace, b.output);
        ++b.rebuildCount;
        data.flags &= uint16_t(~kCanvasRebuildBatches);
        canvas.MarkHierarchyBoundsDirty();
    }
    // Held by instance ID because updating one child may destroy another; a child that no longer
    // exists is skipped.
    std::vector<InstanceID> children;
    for (Canvas* child : canvas.GetChildren())
        children.push_back(child->GetInstanceID());
    for (InstanceID id : children)
        if (Canvas* child = static_cast<Canvas*>(FindObjectByInstanceID(id)))
            UpdateCanvas(*child, false, buildBatches);
}

// ---- frame hooks

// The roots by instance ID: a step that reaches script code (rect changes send
// messages) may destroy canvases, so each one is looked up again before its turn.
void CanvasManager::ForEachRoot(void (*fn)(Canvas&))
{
    // Ids, not pointers: fn may add or destroy canvases. A few roots stay on the stack (this runs several times a frame).
    constexpr size_t kStackRoots = 32;
    InstanceID stackIds[kStackRoots];
    std::vector<InstanceID> heapIds;
    InstanceID* ids = stackIds;
    const size_t count = m_Roots.size();
    if (count > kStackRoots)
    {
        heapIds.resize(count);
        ids = heapIds.data();
    }
    size_t n = 0;
    for (Canvas* root : m_Roots)
        ids[n++] = root->GetInstanceID();
    for (size_t i = 0; i < n; ++i)
    {
        const InstanceID id = ids[i];
        Canvas* root = static_cast<Canvas*>(FindObjectByInstanceID(id));
        // The object may have survived but stopped being a root after the IDs were taken, for
        // example by getting a parent. Roots added during the loop wait for the next pass.
        if (root && IsRoot(*root))
            fn(*root);
    }
}

void CanvasManager::UpdateCanvasRects()
{
    ForEachRoot([](Canvas& root) { Canvas::UpdateCanvasRectTransform(root, false); });
}

void CanvasManager::PlaceCameraCanvases()
{
    ForEachRoot([](Canvas& root) {
        if (root.GetRenderMode() == kCanvasCameraView)
        {
            uint32_t mask = 0;
            Canvas::PlaceInFrontOfCamera(root, mask);
        }
    });
}

// Calls the script hook, then updates every root. Only batch building depends on need: a root that
// is left out still has its entries rebuilt and its renderers synchronised.
void CanvasManager::UpdateAllCanvases(CanvasBatchNeed need)
{
    if (s_WillRender)
        s_WillRender();
    // Set after the callback: a will-render subscriber's explicit render updates with its own need.
    const CanvasBatchNeed outer = s_BatchNeed;
    s_BatchNeed = need;
    ForEachRoot([](Canvas& root) {
        const bool builds = s_BatchNeed == kCanvasBatchesAll || (s_BatchNeed == kCanvasBatchesForCameras && root.GetRenderMode() != kCanvasOverlay);
        UpdateCanvas(root, false, builds);
    });
    // Put back so that an update started from within another one does not change what the outer
    // one builds for its remaining roots.
    s_BatchNeed = outer;
}

namespace
{
// Draws one batch directly, each pass over all its draw calls before the next pass: two passes and
// three draw calls make six draws, the first three with pass 0. A material without a usable shader
// or pass draws nothing.
void DrawBatch(Canvas& canvas, const CanvasBatch& batch)
{
    CanvasBatchData& b = canvas.GetBatchData();
    Material* material = PPtr<Material>::FromInstanceID(batch.material);
    Shader* shader = material ? material->GetShader() : nullptr;
    ShaderLab::RuntimeShader* rs = shader ? shader->GetRuntimeShader() : nullptr;
    if (!rs || rs->GetSubShaderCount() == 0 || rs->GetActiveSubShader().GetPassCount() == 0)
        return;
    static const int32_t kMainTex = FastPropertyName::GetOrCreate("_MainTex");
    static const int32_t kAlphaTex = FastPropertyName::GetOrCreate("_AlphaTex");
    static const int32_t kTexelSize = FastPropertyName::GetOrCreate("_MainTex_TexelSize");
    static const int32_t kSampleAdd = FastPropertyName::GetOrCreate("_TextureSampleAdd");
    static const int32_t kUseClip = FastPropertyName::GetOrCreate("_UseClipRect");
    static const int32_t kClipRect = FastPropertyName::GetOrCreate("_ClipRect");
    GfxDevice& device = GetGfxDevice();
    PassRenderContext& context = *GetGlobalPassContext();
    SharedMaterialData* shared = material->AcquireSharedMaterialData();
    if (!b.drawSheet)
        b.drawSheet = new ShaderPropertySheet(kMemShader);
    ShaderPropertySheet& sheet = *b.drawSheet;
    VertexStreamSource stream;
    stream.buffer = b.vertexBuffer;
    stream.stride = uint32_t(b.stride);
    ShaderLab::SubShader& sub = rs->GetActiveSubShader();
    for (int p = 0; p < sub.GetPassCount(); ++p)
        for (int d = 0; d < batch.drawCallCount; ++d)
        {
            const CanvasDrawCall& call = b.output.drawCalls[size_t(batch.firstDrawCall + d)];
            // The device applies properties only with the pass, so each draw call's values
            // go in over the material's own and the pass is set up with them.
            sheet.CopyFrom(shared->properties);
            const CanvasDrawCallProperties& pr = call.properties;
            sheet.SetTextureWithTexelSize(kMainTex, pr.texture, int(pr.texelSize.z), int(pr.texelSize.w), pr.texelSize.x, pr.texelSize.y);
            sheet.SetTextureID(kAlphaTex, pr.alphaTexture, kTexDim2D);
            sheet.SetVector(kTexelSize, pr.texelSize, 0);
            sheet.SetVector(kSampleAdd, pr.textureSampleAdd, 0);
            sheet.SetFloat(kUseClip, 0, pr.useClipRect);
            sheet.SetVector(kClipRect, pr.clipRect, 0);
            // The context is shared by all drawing, so the material's keywords are added for this
            // pass only and the saved set is put back before anything can leave the loop body.
            const ShaderKeywordSet saved = context.keywords;
            context.keywords.words[0] |= shared->keywords.words[0];
            context.keywords.words[1] |= shared->keywords.words[1];
            const ChannelAssignments* channels = sub.GetPass(p)->ApplyPass(shared->stateKey, &sheet, context, shader, nullptr, nullptr);
            context.keywords = saved;
            if (!channels)
                continue;
            device.DrawBuffers(b.indexBuffer, &stream, 1, &call.range, 1, b.declaration, *channels);
        }
    // Balances AcquireSharedMaterialData above; nothing between the two may return early.
    shared->Release();
}
} // namespace

// ---- camera and world canvases

namespace
{
void SetGUIZTestMode(float value)
{
    static const int32_t kZTest = FastPropertyName::GetOrCreate(kGUIZTestModeName);
    if (PassRenderContext* context = GetGlobalPassContext())
        context->properties.SetFloat(kZTest, 0, value);
}

void SubmitBatch(Canvas& canvas, const CanvasBatch& batch, const Matrix4x4f& matrix, int layer, Camera* camera, uint16_t order)
{
    CanvasBatchData& b = canvas.GetBatchData();
    Canvas* owner = canvas.GetSortingOwner();
    const MinMaxAABB bounds = owner->GetHierarchyBounds();
    // An inverted infinite box means that nothing has been added to the bounds, and no finite
    // centre could be computed from it.
    if (bounds.m_Min == Vector3f::infinityVec || bounds.m_Max == -Vector3f::infinityVec)
        return;
    if (!b.sharedVertexBuffer || !b.sharedIndexBuffer)
        return;
    // Centre and half size: a box from (0, 0) to (100, 50) gives centre (50, 25) and extent (50,
    // 25).
    const AABB local((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
    TagManager* tags = GetTagManager();
    const int32_t layerValue = tags ? tags->SortingLayerValue(uint32_t(owner->GetSortingLayerID())) : 0;
    // Layer value in the upper 16 bits, sorting order in the lower 16, both shifted by 32768 so
    // that negative values do not spill into each other's bits. Layer 1 with order 2 gives the
    // bits 0x80018002.
    const int32_t sortingValue = int32_t(uint32_t(layerValue + 32768) * 65536u + uint32_t(owner->GetSortingOrder() + 32768));
    CanvasBatchIntermediateRenderer* r =
        CreateCanvasBatchIntermediateRenderer(&canvas.GetSubmissions(), b.sharedVertexBuffer, b.declaration, kUIVertexChannelMask, uint32_t(b.stride),
                                              b.sharedIndexBuffer, matrix, sortingValue, local, PPtr<Material>::FromInstanceID(batch.material), layer, 0, false,
                                              camera);
    if (!r)
        return;
    (void)order;
    for (int d = 0; d < batch.drawCallCount; ++d)
    {
        const size_t index = size_t(batch.firstDrawCall + d);
        r->AddDraw(b.output.drawCalls[index].range, index < b.drawCallSheets.size() ? b.drawCallSheets[index] : nullptr);
    }
}

void SubmitToCamera(Canvas& canvas, Camera* camera, uint16_t& counter, bool force)
{
    // A null camera passes this test. With force, a camera that is disabled or inactive is served
    // too, as an explicit render needs.
    if (camera && !force && !(camera->GetEnabled() && camera->IsActive()))
        return;
    GameObject* go = canvas.GetGameObjectPtr();
    const int layer = go ? int(go->GetLayer()) : 0;
    Canvas* root = canvas.GetRootCanvas();
    GameObject* rgo = root->GetGameObjectPtr();
    // Taken from the root, not from this canvas, because entry matrices are relative to the root.
    const Matrix4x4f matrix = rgo && rgo->GetTransform() ? rgo->GetTransform()->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    const std::vector<Canvas*> children = canvas.GetChildren();
    const std::vector<CanvasBatch>& batches = canvas.GetBatchData().output.batches;
    if (batches.empty())
    {
        for (Canvas* c : children)
            SubmitToCamera(*c, camera, counter, force);
        return;
    }
    size_t child = 0;
    for (const CanvasBatch& batch : batches)
    {
        // A nested batch holds no geometry; it marks the point at which the next child canvas is
        // submitted, between this canvas's own batches.
        if (batch.nested)
        {
            if (child < children.size())
                SubmitToCamera(*children[child++], camera, counter, force);
            continue;
        }
        ++counter;
        SubmitBatch(canvas, batch, matrix, layer, camera, counter);
    }
}
} // namespace

// Submits each world canvas once for every live, enabled camera, offscreen cameras first.
void CanvasManager::SubmitWorldCanvases()
{
    SetGUIZTestMode(4.0f);
    CameraManager& cameras = GetCameraManager();
    // This frame's cameras, copied (a submission may change the lists) onto the stack.
    InlineArray<InstanceID, 8> offscreen, onscreen;
    offscreen.assign(cameras.GetOffscreenCameras().data(), cameras.GetOffscreenCameras().data() + cameras.GetOffscreenCameras().size());
    onscreen.assign(cameras.GetOnscreenCameras().data(), cameras.GetOnscreenCameras().data() + cameras.GetOnscreenCameras().size());
    uint16_t counter = 0;
    for (Canvas* root : m_Roots)
    {
        if (root->GetRenderMode() != kCanvasWorld)
            continue;
        for (const InlineArray<InstanceID, 8>* list : {&offscreen, &onscreen})
            for (InstanceID id : *list)
                if (Camera* camera = PPtr<Camera>::FromInstanceID(id))
                    SubmitToCamera(*root, camera, counter, false);
    }
}

void CanvasManager::SubmitCameraCanvases()
{
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    for (Canvas* root : m_Roots)
        if (root->GetRenderMode() == kCanvasCameraView)
            SubmitToCamera(*root, root->GetCamera(), counter, false);
}

void CanvasManager::SubmitCanvasesForCamera(Camera& camera)
{
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    for (Canvas* root : m_Roots)
    {
        const int mode = root->GetRenderMode();
        if (mode == kCanvasWorld || (mode == kCanvasCameraView && root->GetCamera() == &camera))
            SubmitToCamera(*root, &camera, counter, true);
    }
}

// Brings the canvases up to date and submits them for a camera rendered on request. Updating calls
// the script hook, which may render a camera and come back here; the depth counter lets that inner
// call only submit, otherwise the two would call each other without end.
void PrepareCanvasesForExplicitRender(Camera& camera)
{
    CanvasManager* manager = GetCanvasManagerIfExists();
    if (!manager)
        return;
    const InstanceID id = camera.GetInstanceID();
    // A will-render subscriber that renders a camera itself gets the canvases as they are.
    static int s_ExplicitDepth = 0;
    if (s_ExplicitDepth == 0)
    {
        ++s_ExplicitDepth;
        manager->PlaceCameraCanvases();
        manager->UpdateAllCanvases();
        --s_ExplicitDepth;
    }
    // Script code ran in the update: the camera and the manager are looked up again.
    Camera* again = PPtr<Camera>::FromInstanceID(id);
    manager = GetCanvasManagerIfExists();
    if (again && manager)
        manager->SubmitCanvasesForCamera(*again);
}

void CanvasManager::DrawCanvas(Canvas& canvas)
{
    CanvasBatchData& b = canvas.GetBatchData();
    const std::vector<Canvas*> children = canvas.GetChildren();
    size_t child = 0;
    // A canvas without batches, such as a fully transparent one, has no nested markers to follow,
    // so its children are drawn in list order.
    if (b.output.batches.empty())
    {
        for (Canvas* c : children)
            DrawCanvas(*c);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    for (const CanvasBatch& batch : b.output.batches)
    {
        if (batch.nested)
        {
            if (child < children.size())
                DrawCanvas(*children[child++]);
            continue;
        }
        // Set again for every batch, since a nested canvas drawn in between leaves its own
        // projection on the device.
        device.SetProjectionMatrix(canvas.GetOverlayProjection());
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
        if (b.vertexBuffer && b.indexBuffer)
            DrawBatch(canvas, batch);
    }
}

void CanvasManager::DrawOverlayCanvases(int display)
{
    if (!IsGfxDevice())
        return;
    const CanvasHooks& hooks = GetCanvasHooks();
    int w = 0, h = 0;
    const int count = hooks.displayCount ? hooks.displayCount() : 1;
    // A secondary display uses its own size if the hook supplies one; otherwise the screen size
    // applies, first from the canvas hooks, then from the camera hooks. Display 0 always takes the
    // screen size. If no hook answers, the viewport is 0 by 0.
    if (!(display > 0 && display < count && hooks.displaySize && hooks.displaySize(display, w, h)))
        if (!(hooks.screenSize && hooks.screenSize(w, h)) && GetCameraHooks().screenSize)
            GetCameraHooks().screenSize(w, h);
    GfxDevice& device = GetGfxDevice();
    RectInt viewport;
    viewport.width = w;
    viewport.height = h;
    device.SetViewport(viewport);
    static const int32_t kZTest = FastPropertyName::GetOrCreate(kGUIZTestModeName);
    GetGlobalPassContext()->properties.SetFloat(kZTest, 0, 8.0f);
    // DrawCanvas overwrites all three matrices, so they are saved here and restored after the last
    // root for whatever the device draws next.
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    // Drawing reaches no script code: the list stays as it is.
    for (Canvas* root : m_Roots)
        if (root->GetOwnTargetDisplay() == display && root->GetRenderMode() == kCanvasOverlay)
            DrawCanvas(*root);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}
