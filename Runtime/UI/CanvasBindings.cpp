// Canvas, canvas group and canvas renderer calls act on the receiver's native
// component (a dead one raises the null-reference error with an empty message);
// the rectangle utilities take missing objects as none and never raise.
#include "Runtime/UI/CanvasBindings.h"

#include <cmath>
#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/UI/RectUtility.h"
#include "ScriptApi/Canvas.h"

namespace
{
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;
using ScriptColor = OrvanEngine::Color;
using ScriptRect = OrvanEngine::Rect;
using ScriptVector2 = OrvanEngine::Vector2;
using ScriptUIVertex = OrvanEngine::UIVertex;

// This compares sizes only. Two members of equal size could swap places, uv0 and uv1 for example,
// and it would still pass, so the member order of both structs has to be kept in step by hand.
static_assert(sizeof(OrvanEngine::UIVertex) == sizeof(::UIVertex), "the canvas vertex crosses as bytes");

// Turns a script argument into a native pointer of the wanted class. No native object and a native
// object of another class both come back as null, so callers handle a single "none" case and a
// wrong type is not reported. Receivers go through binding::NativeOf instead, which raises.
template <class T>
T* CanvasArgumentOrNull(const ScriptObject* wrapper)
{
    ::Object* native = binding::NativeOrNull(wrapper);
    // The class test has to come before the static_cast, which checks nothing itself; without it a
    // texture passed as a material would be used as one.
    return native && native->IsDerivedFrom(T::kClassID) ? static_cast<T*>(native) : nullptr;
}

// The way back from native to script. A null native gives an empty reference, so a canvas without
// a camera reads as none on the script side.
Ref<ScriptObject> CanvasWrapperOf(::Object* native) { return native ? GetScriptingObjectFor(native) : Ref<ScriptObject>(); }

// ---- Canvas

int32_t Canvas_get_renderMode(const ScriptObject* self) { return binding::NativeOf<::Canvas>(self).GetRenderMode(); }
// Written to the root canvas, so setting the mode on a nested canvas changes the whole tree above
// it. The world camera, scale factor and reference pixels setters do the same, while the getters
// ask the receiver itself.
void Canvas_set_renderMode(const ScriptObject* self, int32_t mode) { binding::NativeOf<::Canvas>(self).GetRootCanvas()->SetRenderMode(mode); }
// A canvas counts as root when it has no parent canvas; no separate flag is read.
bool Canvas_get_isRootCanvas(const ScriptObject* self) { return binding::NativeOf<::Canvas>(self).GetParentCanvas() == nullptr; }
Ref<ScriptObject> Canvas_get_worldCamera(const ScriptObject* self) { return CanvasWrapperOf(binding::NativeOf<::Canvas>(self).GetCamera()); }
// The camera is handed over as an instance ID and not as a pointer. A missing camera, or an object
// that is no camera, becomes ID 0 and so clears the setting instead of raising.
void Canvas_set_worldCamera(const ScriptObject* self, const ScriptObject* camera)
{
    ::Canvas& canvas = binding::NativeOf<::Canvas>(self);
    ::Camera* native = CanvasArgumentOrNull<::Camera>(camera);
    // The root takes the camera, as it takes the render mode, so a nested canvas never gets one of
    // its own through this call.
    canvas.GetRootCanvas()->SetCamera(native ? native->GetInstanceID() : 0);
}
float Canvas_get_scaleFactor(const ScriptObject* self) { return binding::NativeOf<::Canvas>(self).GetScaleFactor(); }
// Goes to the root and is passed on as given; no range is applied to the value here.
void Canvas_set_scaleFactor(const ScriptObject* self, float value) { binding::NativeOf<::Canvas>(self).GetRootCanvas()->SetScaleFactor(value); }
float Canvas_get_referencePixelsPerUnit(const ScriptObject* self) { return binding::NativeOf<::Canvas>(self).GetReferencePixelsPerUnit(); }
void Canvas_set_referencePixelsPerUnit(const ScriptObject* self, float value)
{
    // Root setting as well, so one value serves every canvas nested under the same root.
    binding::NativeOf<::Canvas>(self).GetRootCanvas()->SetReferencePixelsPerUnit(value);
}
bool Canvas_get_pixelPerfect(const ScriptObject* self) { return binding::NativeOf<::Canvas>(self).GetPixelPerfect(); }
int32_t Canvas_get_renderOrder(const ScriptObject* self)
{
    ::Canvas& canvas = binding::NativeOf<::Canvas>(self);
    // The order is asked of the canvas manager and not of the canvas, since it depends on how this
    // canvas stands among the others.
    return GetCanvasManager().GetRenderOrder(canvas);
}
bool Canvas_get_overrideSorting(const ScriptObject* self) { return binding::NativeOf<::Canvas>(self).GetOverrideSorting(); }
// Unlike the render mode and scale setters, this one stays on the receiver, as do sorting order
// and sorting layer: a nested canvas can sort apart from its root.
void Canvas_set_overrideSorting(const ScriptObject* self, bool value) { binding::NativeOf<::Canvas>(self).SetOverrideSorting(value); }
int32_t Canvas_get_sortingOrder(const ScriptObject* self) { return binding::NativeOf<::Canvas>(self).GetSortingOrder(); }
void Canvas_set_sortingOrder(const ScriptObject* self, int32_t value) { binding::NativeOf<::Canvas>(self).SetSortingOrder(value); }
int32_t Canvas_get_targetDisplay(const ScriptObject* self) { return binding::NativeOf<::Canvas>(self).GetTargetDisplay(); }
int32_t Canvas_get_sortingLayerID(const ScriptObject* self) { return binding::NativeOf<::Canvas>(self).GetSortingLayerID(); }
void Canvas_set_sortingLayerID(const ScriptObject* self, int32_t id) { binding::NativeOf<::Canvas>(self).SetSortingLayerID(id); }
// For a nested canvas this is the wrapper of another object than self.
Ref<ScriptObject> Canvas_get_rootCanvas(const ScriptObject* self) { return CanvasWrapperOf(binding::NativeOf<::Canvas>(self).GetRootCanvas()); }
// A static call without a receiver, so there is no dead component to raise for; a null material
// would reach the script as none.
Ref<ScriptObject> Canvas_GetDefaultCanvasMaterial() { return CanvasWrapperOf(GetDefaultCanvasMaterial()); }
Ref<ScriptObject> Canvas_GetETC1SupportedCanvasMaterial() { return CanvasWrapperOf(GetETC1SupportedCanvasMaterial()); }

// ---- CanvasGroup

float CanvasGroup_get_alpha(const ScriptObject* self) { return binding::NativeOf<::CanvasGroup>(self).GetAlpha(); }
// The value is handed on as it came, without a clamp to 0..1 at this level.
void CanvasGroup_set_alpha(const ScriptObject* self, float value) { binding::NativeOf<::CanvasGroup>(self).SetAlpha(value); }
bool CanvasGroup_get_interactable(const ScriptObject* self) { return binding::NativeOf<::CanvasGroup>(self).GetInteractable(); }
void CanvasGroup_set_interactable(const ScriptObject* self, bool value) { binding::NativeOf<::CanvasGroup>(self).SetInteractable(value); }
bool CanvasGroup_get_blocksRaycasts(const ScriptObject* self) { return binding::NativeOf<::CanvasGroup>(self).GetBlocksRaycasts(); }
void CanvasGroup_set_blocksRaycasts(const ScriptObject* self, bool value) { binding::NativeOf<::CanvasGroup>(self).SetBlocksRaycasts(value); }
bool CanvasGroup_get_ignoreParentGroups(const ScriptObject* self) { return binding::NativeOf<::CanvasGroup>(self).GetIgnoreParentGroups(); }

// ---- CanvasRenderer

void CanvasRenderer_SetColor(const ScriptObject* self, const ScriptColor* color)
{
    // Colours cross the script boundary by pointer and are rebuilt member by member, so this call
    // does not depend on the two colour structs having the same layout.
    binding::NativeOf<::CanvasRenderer>(self).SetColor(ColorRGBAf(color->r, color->g, color->b, color->a));
}
void CanvasRenderer_GetColor(const ScriptObject* self, ScriptColor* out)
{
    // The reference points into the renderer, so its four members are copied out at once into the
    // caller's struct and nothing keeps the reference.
    const ColorRGBAf& c = binding::NativeOf<::CanvasRenderer>(self).GetColor();
    *out = ScriptColor(c.r, c.g, c.b, c.a);
}
void CanvasRenderer_SetAlpha(const ScriptObject* self, float alpha) { binding::NativeOf<::CanvasRenderer>(self).SetAlpha(alpha); }
void CanvasRenderer_EnableRectClipping(const ScriptObject* self, const ScriptRect* rect)
{
    // The vector carries x, y, width and height, not two corners: a rectangle at (10, 20) of size
    // 100 by 50 goes on as (10, 20, 100, 50), not as (10, 20, 110, 70).
    binding::NativeOf<::CanvasRenderer>(self).EnableRectClipping(Vector4f(rect->x, rect->y, rect->width, rect->height));
}
void CanvasRenderer_DisableRectClipping(const ScriptObject* self) { binding::NativeOf<::CanvasRenderer>(self).DisableRectClipping(); }
void CanvasRenderer_set_hasPopInstruction(const ScriptObject* self, bool value) { binding::NativeOf<::CanvasRenderer>(self).SetHasPopInstruction(value); }
int32_t CanvasRenderer_get_materialCount(const ScriptObject* self) { return binding::NativeOf<::CanvasRenderer>(self).GetMaterialCount(); }
void CanvasRenderer_set_materialCount(const ScriptObject* self, int32_t count) { binding::NativeOf<::CanvasRenderer>(self).SetMaterialCount(count); }
void CanvasRenderer_SetMaterial(const ScriptObject* self, const ScriptObject* material, int32_t index)
{
    // A missing or wrongly typed material is passed on as null for that slot, and the index goes
    // on unchecked by this function.
    binding::NativeOf<::CanvasRenderer>(self).SetMaterial(CanvasArgumentOrNull<Material>(material), index);
}
void CanvasRenderer_set_popMaterialCount(const ScriptObject* self, int32_t count)
{
    binding::NativeOf<::CanvasRenderer>(self).SetPopMaterialCount(count);
}
void CanvasRenderer_SetPopMaterial(const ScriptObject* self, const ScriptObject* material, int32_t index)
{
    // Same conversion as SetMaterial, but for the separate list of pop materials, which has its
    // own count.
    binding::NativeOf<::CanvasRenderer>(self).SetPopMaterial(CanvasArgumentOrNull<Material>(material), index);
}
void CanvasRenderer_SetTexture(const ScriptObject* self, const ScriptObject* texture)
{
    // The argument is tested against the base class Texture, so every texture class derived from
    // it is accepted.
    binding::NativeOf<::CanvasRenderer>(self).SetTexture(CanvasArgumentOrNull<Texture>(texture));
}
void CanvasRenderer_SetAlphaTexture(const ScriptObject* self, const ScriptObject* texture)
{
    binding::NativeOf<::CanvasRenderer>(self).SetAlphaTexture(CanvasArgumentOrNull<Texture>(texture));
}
void CanvasRenderer_SetMesh(const ScriptObject* self, const ScriptObject* mesh)
{
    // None is a valid argument here and reaches the renderer as a null mesh, whereas
    // SetMeshFromStreamsInternal refuses it.
    binding::NativeOf<::CanvasRenderer>(self).SetMesh(CanvasArgumentOrNull<Mesh>(mesh));
}
void CanvasRenderer_Clear(const ScriptObject* self) { binding::NativeOf<::CanvasRenderer>(self).Clear(); }
bool CanvasRenderer_get_cull(const ScriptObject* self) { return binding::NativeOf<::CanvasRenderer>(self).GetCull(); }
void CanvasRenderer_set_cull(const ScriptObject* self, bool value) { binding::NativeOf<::CanvasRenderer>(self).SetCull(value); }
int32_t CanvasRenderer_get_absoluteDepth(const ScriptObject* self) { return binding::NativeOf<::CanvasRenderer>(self).GetAbsoluteDepth(); }
bool CanvasRenderer_get_hasMoved(const ScriptObject* self) { return binding::NativeOf<::CanvasRenderer>(self).GetHasMoved(); }

// The generic lists cross as objects: a list of another element type, or none, is refused.
template <class T>
OrvanEngine::List<T>& StreamList(ScriptObject* object, const char* name)
{
    // The list class of the element type is the common case, told without a cast.
    static const OrvanEngine::ScriptClass* const s_ListClass = OrvanEngine::GetListClassFor(OrvanEngine::ScriptTypeOf<T>());
    // An exact class match makes the static_cast valid. A mismatch is not yet a refusal; it only
    // sends the object to the slower cast below.
    if (object && object->GetScriptClass() == s_ListClass)
        return *static_cast<OrvanEngine::List<T>*>(object);
    // The dynamic_cast of a null object gives null again, so a missing list and a list of another
    // element type end in the same refusal.
    auto* list = dynamic_cast<OrvanEngine::List<T>*>(object);
    if (!list)
        OrvanEngine::RaiseArgumentException("%s must be a list of the stream's element type", name);
    // The reference is to the caller's own list, not a copy, so a resize or write through it is
    // what the script sees afterwards.
    return *list;
}

// Sets the list's count to n, growing its storage to a new array when it is shorter.
template <class T>
T* ResizeStream(OrvanEngine::List<T>& list, int32_t n)
{
    // Growing replaces the array without copying the old elements, which is enough because the
    // callers overwrite all n of them. With a capacity of 4, n = 6 brings a new array of 6, while
    // n = 3 keeps the array of 4. The storage never shrinks here.
    if (list.Capacity() < n)
        list._items = OrvanEngine::New<OrvanEngine::Array<T>>(n);
    // Must follow the growth above, so that the count never exceeds the storage behind it.
    list._size = n;
    // Counted up even when the count stays the same, because the callers then rewrite the
    // elements.
    ++list._version;
    // Null for an empty stream. The callers cope because their loops run zero times, or because
    // they test for emptiness before copying.
    return n > 0 ? static_cast<T*>(list._items->Data()) : nullptr;
}

// Takes an array of whole vertices apart into six channel lists of the same length, with element i
// of each list coming from vertex i. Old contents of the channel lists are replaced, not appended
// to. The matching index list is made by SplitIndiciesStreamsInternal.
void CanvasRenderer_SplitUIVertexStreamsInternal(ScriptObject* verts, ScriptObject* positions, ScriptObject* colors, ScriptObject* uv0, ScriptObject* uv1,
                                                 ScriptObject* normals, ScriptObject* tangents)
{
    using namespace OrvanEngine;
    List<ScriptUIVertex>& source = StreamList<ScriptUIVertex>(verts, "verts");
    // The count is taken once, before any list is resized, and is used for all six channels and
    // the loop.
    const int32_t n = source.Count();
    // Copied first: a channel list may not alias the vertices, but the source must not move while the lists grow.
    std::vector<ScriptUIVertex> records(source.begin(), source.end());
    // Each list has its type checked just before it is resized. The returned pointers stay usable
    // for the loop because each points at storage that already holds n elements.
    Vector3* p = ResizeStream(StreamList<Vector3>(positions, "positions"), n);
    Color32* c = ResizeStream(StreamList<Color32>(colors, "colors"), n);
    Vector2* t0 = ResizeStream(StreamList<Vector2>(uv0, "uv0S"), n);
    Vector2* t1 = ResizeStream(StreamList<Vector2>(uv1, "uv1S"), n);
    Vector3* nm = ResizeStream(StreamList<Vector3>(normals, "normals"), n);
    Vector4* tg = ResizeStream(StreamList<Vector4>(tangents, "tangents"), n);
    // With n = 0 all six pointers are null and the body never runs.
    for (int32_t i = 0; i < n; ++i)
    {
        // Read from the copy and not from the source list, whose storage may have been replaced by
        // the resizes above.
        const ScriptUIVertex& v = records[size_t(i)];
        p[i] = v.position;
        nm[i] = v.normal;
        c[i] = v.color;
        t0[i] = v.uv0;
        t1[i] = v.uv1;
        tg[i] = v.tangent;
    }
}

// Writes the identity index list 0, 1, 2 and so on, one index per vertex: six vertices give 0 to
// 5. It fits the output of SplitUIVertexStreamsInternal, where no vertex is shared, so every three
// entries in a row stay one triangle.
void CanvasRenderer_SplitIndiciesStreamsInternal(ScriptObject* verts, ScriptObject* indices)
{
    using namespace OrvanEngine;
    // Only the number of vertices matters; their contents are not read.
    const int32_t n = StreamList<ScriptUIVertex>(verts, "verts").Count();
    int32_t* out = ResizeStream(StreamList<int32_t>(indices, "indices"), n);
    for (int32_t i = 0; i < n; ++i)
        out[i] = i;
}

// The reverse of the split: gathers the channels into whole vertices, one for each index, so
// shared vertices are written out repeatedly. A quad with 4 channel elements and the indices 0, 1,
// 2, 2, 3, 0 gives 6 vertices. The result follows the order of the indices, not of the channels.
void CanvasRenderer_CreateUIVertexStreamInternal(ScriptObject* verts, ScriptObject* positions, ScriptObject* colors, ScriptObject* uv0, ScriptObject* uv1,
                                                 ScriptObject* normals, ScriptObject* tangents, ScriptObject* indices)
{
    using namespace OrvanEngine;
    // All eight lists are checked here, the target included, before any work is done; a wrong one
    // raises while the vertex list is still untouched.
    const List<Vector3>& p = StreamList<Vector3>(positions, "positions");
    const List<Color32>& c = StreamList<Color32>(colors, "colors");
    const List<Vector2>& t0 = StreamList<Vector2>(uv0, "uv0S");
    const List<Vector2>& t1 = StreamList<Vector2>(uv1, "uv1S");
    const List<Vector3>& nm = StreamList<Vector3>(normals, "normals");
    const List<Vector4>& tg = StreamList<Vector4>(tangents, "tangents");
    const List<int32_t>& index = StreamList<int32_t>(indices, "indices");
    List<ScriptUIVertex>& target = StreamList<ScriptUIVertex>(verts, "verts");
    // The shortest channel sets the limit, since one index reads all six. With 4 positions but
    // only 3 normals the limit is 3, and index 3 is refused although a position exists for it.
    const int32_t limit = std::min({p.Count(), c.Count(), t0.Count(), t1.Count(), nm.Count(), tg.Count()});
    // Vertices are collected here first and reach the target list only when every index has
    // passed.
    std::vector<ScriptUIVertex> records;
    records.reserve(size_t(index.Count()));
    // The index count need not be a multiple of three; this loop treats each index alone.
    for (int32_t k = 0; k < index.Count(); ++k)
    {
        const int32_t e = index[k];
        // Checked before anything is written: the vertex list stays as it was.
        if (e < 0 || e >= limit)
            RaiseOutOfRangeException("CreateUIVertexStream: index %d is outside the %d elements of the vertex channels", e, limit);
        // Positional initialisation: the values must follow the member order position, normal,
        // colour, uv0, uv1, tangent. The two uv channels have the same type, so swapping them
        // would still compile.
        records.push_back(ScriptUIVertex{p[e], nm[e], c[e], t0[e], t1[e], tg[e]});
    }
    // One record was added per index, so the new count equals the index count. Earlier vertices in
    // the list are replaced.
    ScriptUIVertex* out = ResizeStream(target, int32_t(records.size()));
    // For no records ResizeStream returned null, and memcpy must not be given a null pointer even
    // for a length of zero.
    if (!records.empty())
        std::memcpy(static_cast<void*>(out), records.data(), records.size() * sizeof(ScriptUIVertex));
}

// The vertex helper's streams written into the mesh as its channel and triangle setters
// write them (same checks and messages), bounds recalculated, and the mesh given to the
// renderer: one call where the script side made nine and copied the indices into an array.
void CanvasRenderer_SetMeshFromStreamsInternal(const ScriptObject* self, const ScriptObject* meshObject, ScriptObject* positions, ScriptObject* colors,
                                               ScriptObject* uv0, ScriptObject* uv1, ScriptObject* normals, ScriptObject* tangents, ScriptObject* indices)
{
    using namespace OrvanEngine;
    ::CanvasRenderer& renderer = binding::NativeOf<::CanvasRenderer>(self);
    ::Mesh* mesh = CanvasArgumentOrNull<::Mesh>(meshObject);
    // There is nothing to fill without a mesh, so none is an error here. A dead renderer has
    // already raised above, before the mesh was looked at.
    if (!mesh)
        RaiseArgumentException("mesh must be a live mesh");
    // All seven lists are checked before the mesh is touched, so a wrong list leaves the mesh and
    // the renderer as they were.
    const List<Vector3>& p = StreamList<Vector3>(positions, "positions");
    const List<Color32>& c = StreamList<Color32>(colors, "colors");
    const List<Vector2>& t0 = StreamList<Vector2>(uv0, "uv0S");
    const List<Vector2>& t1 = StreamList<Vector2>(uv1, "uv1S");
    const List<Vector3>& nm = StreamList<Vector3>(normals, "normals");
    const List<Vector4>& tg = StreamList<Vector4>(tangents, "tangents");
    const List<int32_t>& index = StreamList<int32_t>(indices, "indices");
    // Tested before the geometry is replaced or cleared, so an unreadable mesh keeps what it has.
    if (!mesh->IsReadable())
    {
        // Logged against the mesh and not raised: the script carries on, and the renderer keeps
        // the mesh it had.
        ErrorStringObject(FormatString("Not allowed to fill mesh '%s' from vertex streams: it is not readable", mesh->GetName()).c_str(), mesh->GetInstanceID());
        return;
    }
    // Gives null for an empty list without touching its array, so each setter below receives
    // either valid elements or null with a count of 0.
    auto data = [](const auto& list) { return list.Count() > 0 ? list._items->Data() : nullptr; };
    // The position count is the measure for the other channels. Four positions with three normals
    // skip the combined fill below and go through the single setters.
    const int32_t n = p.Count();
    // The renderer's previous geometry, when nothing reads it any more, is refilled in place.
    mesh->AdoptSharedMeshData(renderer.TakeSpareMeshData());
    // The counts are compared first, and the && stops there on a mismatch, so SetTriangleStreams
    // is only called with channels of n elements each; it is given that one count for all of them.
    // A false result falls through to the setters.
    if (c.Count() == n && t0.Count() == n && t1.Count() == n && nm.Count() == n && tg.Count() == n &&
        mesh->SetTriangleStreams(uint32_t(n), static_cast<const Vector3f*>(data(p)), static_cast<const ColorRGBA32*>(data(c)), static_cast<const Vector2f*>(data(t0)),
                                 static_cast<const Vector2f*>(data(t1)), static_cast<const Vector3f*>(data(nm)), static_cast<const Vector4f*>(data(tg)),
                                 static_cast<const int32_t*>(data(index)), uint32_t(index.Count())))
    {
        // Done only after the fill has succeeded, so the renderer is handed a complete mesh. The
        // slower path ends in the same call.
        renderer.SetMeshKeepingSpare(mesh);
        return;
    }
    // What the streams fill cannot take whole goes through the setters, with their messages.
    mesh->ClearForRefill();
    // Every channel at once when the streams agree, so the setters below only copy.
    if (n > 0 && c.Count() == n && t0.Count() == n && t1.Count() == n && nm.Count() == n && tg.Count() == n && n < 65536)
        mesh->ResizeVertices(uint32_t(n), (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                                              (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1) | (1u << kShaderChannelTangent));
    // Positions go in first, and each following channel passes its own count rather than n, so a
    // channel of another length reaches its setter as it is and is judged there.
    mesh->SetVertices(static_cast<const Vector3f*>(data(p)), size_t(n));
    mesh->SetColors32(static_cast<const ColorRGBA32*>(data(c)), size_t(c.Count()));
    // The 2 is the number of floats per element: the list of two-component vectors is handed over
    // as a plain float array.
    mesh->SetUVs(0, static_cast<const float*>(data(t0)), 2, size_t(t0.Count()));
    mesh->SetUVs(1, static_cast<const float*>(data(t1)), 2, size_t(t1.Count()));
    mesh->SetNormals(static_cast<const Vector3f*>(data(nm)), size_t(nm.Count()));
    mesh->SetTangents(static_cast<const Vector4f*>(data(tg)), size_t(tg.Count()));
    // Set after the vertices they refer to, as submesh 0. The flag leaves the bounds alone at this
    // step because the next call works them out once for the finished mesh.
    mesh->SetIndices(data(index), uint32_t(index.Count()), 0, kPrimitiveTriangles, ::Mesh::kMarkCollisionStale | ::Mesh::kKeepBounds);
    mesh->RecalculateBoundsAndNotify();
    // Last, so the renderer takes the mesh with its channels, triangles and bounds already in
    // place.
    renderer.SetMeshKeepingSpare(mesh);
}

// ---- RectTransformUtility

bool RectTransformUtility_RectangleContainsScreenPoint(const ScriptObject* rect, const ScriptVector2* point, const ScriptObject* camera)
{
    // A missing rectangle or camera becomes null and is answered by the utility; this wrapper
    // raises nothing for it.
    return RectTransformUtility::RectangleContainsScreenPoint(CanvasArgumentOrNull<RectTransform>(rect), Vector2f(point->x, point->y),
                                                              CanvasArgumentOrNull<::Camera>(camera));
}
// The raycaster's one call per canvas for all its graphics' rectangles.
void RectTransformUtility_RectanglesContainScreenPoint(const OrvanEngine::ArrayBase* rects, const ScriptVector2* point, const ScriptObject* camera,
                                                       OrvanEngine::ArrayBase* inside)
{
    // Missing arrays are an error, unlike a missing rectangle inside the array, which is simply
    // taken as none.
    if (!rects || !inside)
        OrvanEngine::RaiseNullException("(null)");
    // These tests carry the raw access below: GetObject needs reference elements, and writing
    // through a bool pointer needs plain elements exactly as wide as a bool.
    if (!rects->HasReferenceElements() || inside->HasReferenceElements() || inside->ElementSize() != sizeof(bool))
        OrvanEngine::RaiseArgumentException("%s", "RectanglesContainScreenPoint takes rectangles and booleans");
    // Answer i belongs to rectangle i and the loop runs over the rectangles, so a shorter answer
    // array would be written past its end. Two empty arrays pass and nothing is written.
    if (rects->Length() != inside->Length())
        OrvanEngine::RaiseArgumentException("RectanglesContainScreenPoint: %d rectangles and %d answers", rects->Length(), inside->Length());
    ::Camera* cam = CanvasArgumentOrNull<::Camera>(camera);
    // Point and camera are converted once, outside the loop, and serve all the rectangles.
    const Vector2f p(point->x, point->y);
    bool* out = static_cast<bool*>(inside->Data());
    // Every slot gets an answer, also for an element that is null or no rect transform, so no
    // value from an earlier call stays in the array.
    for (int32_t i = 0; i < rects->Length(); ++i)
        out[i] = RectTransformUtility::RectangleContainsScreenPoint(CanvasArgumentOrNull<RectTransform>(rects->GetObject(i)), p, cam);
}
void RectTransformUtility_PixelAdjustPoint(const ScriptVector2* point, const ScriptObject* element, const ScriptObject* canvas, ScriptVector2* out)
{
    // The element is asked for as a Transform, not as a RectTransform as in the calls around it.
    const Vector2f r = RectTransformUtility::PixelAdjustPoint(Vector2f(point->x, point->y), CanvasArgumentOrNull<Transform>(element),
                                                              CanvasArgumentOrNull<::Canvas>(canvas));
    *out = ScriptVector2(r.x, r.y);
}
void RectTransformUtility_PixelAdjustRect(const ScriptObject* rect, const ScriptObject* canvas, ScriptRect* out)
{
    // As with the point, a missing rectangle or canvas is passed on as null, and the result is
    // copied into the caller's struct.
    const RectTransformRect r = RectTransformUtility::PixelAdjustRect(CanvasArgumentOrNull<RectTransform>(rect), CanvasArgumentOrNull<::Canvas>(canvas));
    *out = ScriptRect(r.x, r.y, r.width, r.height);
}

// ---- the frame's script event

// Looked up at the first frame that needs it; the scripting layer's class-table
// clean-up forgets it, so a rebuilt script runtime is asked again.
struct WillRenderCanvasesMethod
{
    // Null both before the lookup and after one that found nothing; the flag below tells the two
    // apart.
    ScriptingMethodPtr method = nullptr;
    // Kept apart from the pointer so that a failed lookup is remembered too and is not repeated
    // every frame.
    bool looked = false;
};
// Shared by the sender, which fills it, and the clean-up callback, which empties it.
WillRenderCanvasesMethod s_WillRenderMethod;

// Resets the flag together with the pointer. Clearing the pointer alone would leave the lookup
// marked as done, and the event would stay silent from then on.
void ForgetWillRenderCanvasesMethod() { s_WillRenderMethod = WillRenderCanvasesMethod(); }

// Runs the script side's static callback. The first call registers the clean-up and looks the
// method up, and later calls go straight to the invocation until the clean-up empties the cache.
void SendWillRenderCanvasesToScripts()
{
    if (!s_WillRenderMethod.looked)
    {
        // Held outside the cached struct on purpose: the clean-up resets that struct but not this
        // flag, so the callback is registered once and not again after each reset.
        static bool s_CleanupRegistered = false;
        if (!s_CleanupRegistered)
        {
            s_CleanupRegistered = true;
            // Only the clean-up slot is used; the other callback is null because the lookup
            // happens on demand.
            RegisterScriptingClassesCallbacks(nullptr, &ForgetWillRenderCanvasesMethod);
        }
        // Set whatever the lookup yields, so null counts as a final answer until the next
        // clean-up.
        s_WillRenderMethod.looked = true;
        s_WillRenderMethod.method = FindScriptMethodOrError("OrvanEngine.dll", "OrvanEngine", "Canvas", "SendWillRenderCanvases");
    }
    ScriptingMethodPtr method = s_WillRenderMethod.method;
    // Without the method the frame goes on and no script callback runs.
    if (!method)
        return;
    // Receives what the script throws, so an exception in a callback is logged below and does not
    // stop the canvas update that called this hook.
    Ref<OrvanEngine::ExceptionObject> exception;
    // The first null stands for the receiver, as the method is static, and the second for its
    // arguments, as it takes none.
    OrvanEngine::InvokeScriptMethod(method, nullptr, nullptr, &exception);
    if (!exception.IsNullReference())
        LogScriptException(exception.Get(), 0);
}
} // namespace

// Binds each script method name to its native function, then installs the frame hook. The strings
// have to match the script declarations exactly, and each function's parameters have to match what
// the script passes, since nothing here compares them. A new binding needs both a function above
// and a line here.
void RegisterCanvasBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.Canvas::get_renderMode", &Canvas_get_renderMode);
    RegisterInternalCall("OrvanEngine.Canvas::set_renderMode", &Canvas_set_renderMode);
    RegisterInternalCall("OrvanEngine.Canvas::get_isRootCanvas", &Canvas_get_isRootCanvas);
    RegisterInternalCall("OrvanEngine.Canvas::get_worldCamera", &Canvas_get_worldCamera);
    RegisterInternalCall("OrvanEngine.Canvas::set_worldCamera", &Canvas_set_worldCamera);
    RegisterInternalCall("OrvanEngine.Canvas::get_scaleFactor", &Canvas_get_scaleFactor);
    RegisterInternalCall("OrvanEngine.Canvas::set_scaleFactor", &Canvas_set_scaleFactor);
    RegisterInternalCall("OrvanEngine.Canvas::get_referencePixelsPerUnit", &Canvas_get_referencePixelsPerUnit);
    RegisterInternalCall("OrvanEngine.Canvas::set_referencePixelsPerUnit", &Canvas_set_referencePixelsPerUnit);
    RegisterInternalCall("OrvanEngine.Canvas::get_pixelPerfect", &Canvas_get_pixelPerfect);
    RegisterInternalCall("OrvanEngine.Canvas::get_renderOrder", &Canvas_get_renderOrder);
    RegisterInternalCall("OrvanEngine.Canvas::get_overrideSorting", &Canvas_get_overrideSorting);
    RegisterInternalCall("OrvanEngine.Canvas::set_overrideSorting", &Canvas_set_overrideSorting);
    RegisterInternalCall("OrvanEngine.Canvas::get_sortingOrder", &Canvas_get_sortingOrder);
    RegisterInternalCall("OrvanEngine.Canvas::set_sortingOrder", &Canvas_set_sortingOrder);
    RegisterInternalCall("OrvanEngine.Canvas::get_targetDisplay", &Canvas_get_targetDisplay);
    RegisterInternalCall("OrvanEngine.Canvas::get_sortingLayerID", &Canvas_get_sortingLayerID);
    RegisterInternalCall("OrvanEngine.Canvas::set_sortingLayerID", &Canvas_set_sortingLayerID);
    RegisterInternalCall("OrvanEngine.Canvas::get_rootCanvas", &Canvas_get_rootCanvas);
    RegisterInternalCall("OrvanEngine.Canvas::GetDefaultCanvasMaterial", &Canvas_GetDefaultCanvasMaterial);
    RegisterInternalCall("OrvanEngine.Canvas::GetETC1SupportedCanvasMaterial", &Canvas_GetETC1SupportedCanvasMaterial);

    // Canvas group calls take only plain values, so they are bound under their property names
    // directly.
    RegisterInternalCall("OrvanEngine.CanvasGroup::get_alpha", &CanvasGroup_get_alpha);
    RegisterInternalCall("OrvanEngine.CanvasGroup::set_alpha", &CanvasGroup_set_alpha);
    RegisterInternalCall("OrvanEngine.CanvasGroup::get_interactable", &CanvasGroup_get_interactable);
    RegisterInternalCall("OrvanEngine.CanvasGroup::set_interactable", &CanvasGroup_set_interactable);
    RegisterInternalCall("OrvanEngine.CanvasGroup::get_blocksRaycasts", &CanvasGroup_get_blocksRaycasts);
    RegisterInternalCall("OrvanEngine.CanvasGroup::set_blocksRaycasts", &CanvasGroup_set_blocksRaycasts);
    RegisterInternalCall("OrvanEngine.CanvasGroup::get_ignoreParentGroups", &CanvasGroup_get_ignoreParentGroups);

    // In this list the INTERNAL_CALL_ prefix marks the functions that take or return a struct
    // through a pointer, such as a colour, rectangle or point; the others are bound under the
    // plain method name.
    RegisterInternalCall("OrvanEngine.CanvasRenderer::INTERNAL_CALL_SetColor", &CanvasRenderer_SetColor);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::INTERNAL_CALL_GetColor", &CanvasRenderer_GetColor);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::SetAlpha", &CanvasRenderer_SetAlpha);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping", &CanvasRenderer_EnableRectClipping);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::DisableRectClipping", &CanvasRenderer_DisableRectClipping);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::set_hasPopInstruction", &CanvasRenderer_set_hasPopInstruction);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::get_materialCount", &CanvasRenderer_get_materialCount);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::set_materialCount", &CanvasRenderer_set_materialCount);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::SetMaterial", &CanvasRenderer_SetMaterial);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::set_popMaterialCount", &CanvasRenderer_set_popMaterialCount);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::SetPopMaterial", &CanvasRenderer_SetPopMaterial);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::SetTexture", &CanvasRenderer_SetTexture);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::SetAlphaTexture", &CanvasRenderer_SetAlphaTexture);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::SetMesh", &CanvasRenderer_SetMesh);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::SetMeshFromStreamsInternal", &CanvasRenderer_SetMeshFromStreamsInternal);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::Clear", &CanvasRenderer_Clear);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::get_cull", &CanvasRenderer_get_cull);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::set_cull", &CanvasRenderer_set_cull);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::get_absoluteDepth", &CanvasRenderer_get_absoluteDepth);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::get_hasMoved", &CanvasRenderer_get_hasMoved);
    // The spelling "Indicies" in the next name is part of the binding key; changing it on one side
    // only would break the link.
    RegisterInternalCall("OrvanEngine.CanvasRenderer::SplitUIVertexStreamsInternal", &CanvasRenderer_SplitUIVertexStreamsInternal);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::SplitIndiciesStreamsInternal", &CanvasRenderer_SplitIndiciesStreamsInternal);
    RegisterInternalCall("OrvanEngine.CanvasRenderer::CreateUIVertexStreamInternal", &CanvasRenderer_CreateUIVertexStreamInternal);

    // Static utilities: none has a receiver, and their results of struct type come back through
    // the last pointer parameter.
    RegisterInternalCall("OrvanEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint", &RectTransformUtility_RectangleContainsScreenPoint);
    RegisterInternalCall("OrvanEngine.RectTransformUtility::INTERNAL_CALL_RectanglesContainScreenPoint", &RectTransformUtility_RectanglesContainScreenPoint);
    RegisterInternalCall("OrvanEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint", &RectTransformUtility_PixelAdjustPoint);
    RegisterInternalCall("OrvanEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect", &RectTransformUtility_PixelAdjustRect);

    // The canvas update runs the script side's callback before it builds batches.
    SetWillRenderCanvasesHook(&SendWillRenderCanvasesToScripts);
}
