/*
 * Forwards script-side calls on canvases, canvas groups, canvas renderers, rectangle transforms
 * and text meshes to engine functions bound by name. Most methods follow one pattern: a
 * function-local static InternalCall holds the managed signature, and the method passes `this` and
 * plain values or raw pointers through it, so no canvas state is kept in these objects. The
 * exceptions are the willRenderCanvases handler chain, which is shared by the whole process, and
 * the geometry helpers near the end, which are computed here from camera, ray, plane and transform
 * calls. RegisterCanvasClasses describes the classes to the script image.
 */
#include "ScriptApi/Canvas.h"

#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Texture.h"

// The prefix and the argument are adjacent string literals that the compiler joins, so the
// argument must itself be a literal, not a variable. CANVAS_CALL("get_renderMode()") becomes
// "OrvanEngine.Canvas::get_renderMode()". A misspelt name still compiles, since to the compiler it
// is only text.
#define CANVAS_CALL(name) "OrvanEngine.Canvas::" name
#define CANVAS_GROUP_CALL(name) "OrvanEngine.CanvasGroup::" name
#define CANVAS_RENDERER_CALL(name) "OrvanEngine.CanvasRenderer::" name
#define RECT_UTILITY_CALL(name) "OrvanEngine.RectTransformUtility::" name

namespace OrvanEngine
{
namespace
{
// The chain is a function-local static, so it is built on first use and does not depend on the
// initialisation order of other globals. It is returned by reference because the += and -= of the
// add and remove methods must change this one object.
Canvas::WillRenderCanvases& WillRenderCanvasesChain()
{
    static Canvas::WillRenderCanvases chain;
    return chain;
}

} // namespace

// ---- Canvas

RenderMode Canvas::get_renderMode() const
{
    // The static is built once, on the first call, and reused by later calls for every canvas,
    // which is why the object is passed as an argument. The C++ signature in the template and the
    // managed signature in the string describe the same function twice; the compiler does not
    // compare them, so change both together.
    static InternalCall<int32_t(const ScriptObject*)> ic{CANVAS_CALL("get_renderMode()")};
    // The enum crosses as its int32_t value and is cast back without a range check.
    return static_cast<RenderMode>(ic(this));
}
void Canvas::set_renderMode(RenderMode mode)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{CANVAS_CALL("set_renderMode(OrvanEngine.RenderMode)")};
    ic(this, static_cast<int32_t>(mode));
}
bool Canvas::get_isRootCanvas() const
{
    static InternalCall<bool(const ScriptObject*)> ic{CANVAS_CALL("get_isRootCanvas()")};
    return ic(this);
}
Ref<Camera> Canvas::get_worldCamera() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{CANVAS_CALL("get_worldCamera()")};
    // The call yields a reference to the base ScriptObject; WrapperAs turns it into the typed one.
    // The other getters that return objects do the same.
    return detail::WrapperAs<Camera>(ic(this));
}
void Canvas::set_worldCamera(const Ref<Camera>& camera)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{CANVAS_CALL("set_worldCamera(OrvanEngine.Camera)")};
    // Only the raw pointer crosses; the caller's reference keeps the camera alive for the length
    // of the call.
    ic(this, camera.Get());
}
float Canvas::get_scaleFactor() const
{
    static InternalCall<float(const ScriptObject*)> ic{CANVAS_CALL("get_scaleFactor()")};
    return ic(this);
}
void Canvas::set_scaleFactor(float value)
{
    static InternalCall<void(const ScriptObject*, float)> ic{CANVAS_CALL("set_scaleFactor(System.Single)")};
    // The value is handed over as given, with no limit applied on this side. Read it back to learn
    // what was stored: the header gives a lower bound of 1e-4, so setting 0 does not read back as
    // 0.
    ic(this, value);
}
float Canvas::get_referencePixelsPerUnit() const
{
    static InternalCall<float(const ScriptObject*)> ic{CANVAS_CALL("get_referencePixelsPerUnit()")};
    return ic(this);
}
void Canvas::set_referencePixelsPerUnit(float value)
{
    static InternalCall<void(const ScriptObject*, float)> ic{CANVAS_CALL("set_referencePixelsPerUnit(System.Single)")};
    ic(this, value);
}
bool Canvas::get_pixelPerfect() const
{
    static InternalCall<bool(const ScriptObject*)> ic{CANVAS_CALL("get_pixelPerfect()")};
    return ic(this);
}
int32_t Canvas::get_renderOrder() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{CANVAS_CALL("get_renderOrder()")};
    return ic(this);
}
bool Canvas::get_overrideSorting() const
{
    static InternalCall<bool(const ScriptObject*)> ic{CANVAS_CALL("get_overrideSorting()")};
    return ic(this);
}
void Canvas::set_overrideSorting(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{CANVAS_CALL("set_overrideSorting(System.Boolean)")};
    ic(this, value);
}
int32_t Canvas::get_sortingOrder() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{CANVAS_CALL("get_sortingOrder()")};
    return ic(this);
}
void Canvas::set_sortingOrder(int32_t value)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{CANVAS_CALL("set_sortingOrder(System.Int32)")};
    // All 32 bits are passed, yet the header says 16 are stored, so a value that does not fit in
    // 16 bits cannot read back as it was set.
    ic(this, value);
}
int32_t Canvas::get_targetDisplay() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{CANVAS_CALL("get_targetDisplay()")};
    return ic(this);
}
int32_t Canvas::get_sortingLayerID() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{CANVAS_CALL("get_sortingLayerID()")};
    return ic(this);
}
void Canvas::set_sortingLayerID(int32_t id)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{CANVAS_CALL("set_sortingLayerID(System.Int32)")};
    ic(this, id);
}
Ref<Canvas> Canvas::get_rootCanvas() const
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{CANVAS_CALL("get_rootCanvas()")};
    return detail::WrapperAs<Canvas>(ic(this));
}
Ref<Material> Canvas::GetDefaultCanvasMaterial()
{
    // A static managed method: there is no object to pass, so the signature has no leading
    // ScriptObject pointer.
    static InternalCall<Ref<ScriptObject>()> ic{CANVAS_CALL("GetDefaultCanvasMaterial()")};
    return detail::WrapperAs<Material>(ic());
}
Ref<Material> Canvas::GetETC1SupportedCanvasMaterial()
{
    static InternalCall<Ref<ScriptObject>()> ic{CANVAS_CALL("GetETC1SupportedCanvasMaterial()")};
    return detail::WrapperAs<Material>(ic());
}

// Handlers belong to no particular canvas. They go into the one shared chain and are invoked
// without arguments, so a handler has to know by itself what it must rebuild.
void Canvas::add_willRenderCanvases(const WillRenderCanvases& callback) { WillRenderCanvasesChain() += callback; }
void Canvas::remove_willRenderCanvases(const WillRenderCanvases& callback) { WillRenderCanvasesChain() -= callback; }

// Also the body of ForceUpdateCanvases, so handlers can run more than once in a frame and should
// tolerate that. Because the copy is what runs, a handler added during the run is first called by
// the next send, and one removed during the run is still called in this one if its turn had not
// come.
void Canvas::SendWillRenderCanvases()
{
    // A copy: a handler may add or remove handlers while the chain runs.
    const WillRenderCanvases chain = WillRenderCanvasesChain();
    // With no handlers the chain tests false and nothing is invoked.
    if (chain)
        chain.Invoke();
}

// ---- CanvasGroup

float CanvasGroup::get_alpha() const
{
    static InternalCall<float(const ScriptObject*)> ic{CANVAS_GROUP_CALL("get_alpha()")};
    return ic(this);
}
void CanvasGroup::set_alpha(float value)
{
    static InternalCall<void(const ScriptObject*, float)> ic{CANVAS_GROUP_CALL("set_alpha(System.Single)")};
    // No clamping happens here; the 0 to 1 range in the header applies to the stored value, so 1.5
    // is passed on as 1.5.
    ic(this, value);
}
bool CanvasGroup::get_interactable() const
{
    static InternalCall<bool(const ScriptObject*)> ic{CANVAS_GROUP_CALL("get_interactable()")};
    return ic(this);
}
void CanvasGroup::set_interactable(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{CANVAS_GROUP_CALL("set_interactable(System.Boolean)")};
    ic(this, value);
}
bool CanvasGroup::get_blocksRaycasts() const
{
    static InternalCall<bool(const ScriptObject*)> ic{CANVAS_GROUP_CALL("get_blocksRaycasts()")};
    return ic(this);
}
void CanvasGroup::set_blocksRaycasts(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{CANVAS_GROUP_CALL("set_blocksRaycasts(System.Boolean)")};
    ic(this, value);
}
bool CanvasGroup::get_ignoreParentGroups() const
{
    static InternalCall<bool(const ScriptObject*)> ic{CANVAS_GROUP_CALL("get_ignoreParentGroups()")};
    return ic(this);
}
// Neither alpha nor interactable enters the answer: a fully transparent group still accepts
// raycasts while blocksRaycasts is set. The flag is fetched from the engine on each call.
bool CanvasGroup::AcceptsRaycastAt(Vector2, const Ref<Camera>&) const { return get_blocksRaycasts(); }

// ---- CanvasRenderer

void CanvasRenderer::SetColor(Color color)
{
    // The managed signature takes the colour by reference (Color&), so the C++ side passes an
    // address. It points at this method's own parameter copy, which is gone once the method
    // returns. EnableRectClipping passes its rectangle the same way.
    static InternalCall<void(const ScriptObject*, const Color*)> ic{
        CANVAS_RENDERER_CALL("INTERNAL_CALL_SetColor(OrvanEngine.CanvasRenderer,OrvanEngine.Color&)")};
    ic(this, &color);
}
Color CanvasRenderer::GetColor() const
{
    static InternalCall<void(const ScriptObject*, Color*)> ic{
        CANVAS_RENDERER_CALL("INTERNAL_CALL_GetColor(OrvanEngine.CanvasRenderer,OrvanEngine.Color&)")};
    // The result comes back through a pointer instead of a return value. Value-initialising the
    // local first means that no indeterminate contents are ever returned.
    Color c{};
    ic(this, &c);
    return c;
}
void CanvasRenderer::SetAlpha(float alpha)
{
    static InternalCall<void(const ScriptObject*, float)> ic{CANVAS_RENDERER_CALL("SetAlpha(System.Single)")};
    ic(this, alpha);
}
void CanvasRenderer::EnableRectClipping(Rect rect)
{
    static InternalCall<void(const ScriptObject*, const Rect*)> ic{
        CANVAS_RENDERER_CALL("INTERNAL_CALL_EnableRectClipping(OrvanEngine.CanvasRenderer,OrvanEngine.Rect&)")};
    ic(this, &rect);
}
void CanvasRenderer::DisableRectClipping()
{
    static InternalCall<void(const ScriptObject*)> ic{CANVAS_RENDERER_CALL("DisableRectClipping()")};
    ic(this);
}
void CanvasRenderer::set_hasPopInstruction(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{CANVAS_RENDERER_CALL("set_hasPopInstruction(System.Boolean)")};
    ic(this, value);
}
int32_t CanvasRenderer::get_materialCount() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{CANVAS_RENDERER_CALL("get_materialCount()")};
    return ic(this);
}
void CanvasRenderer::set_materialCount(int32_t count)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{CANVAS_RENDERER_CALL("set_materialCount(System.Int32)")};
    ic(this, count);
}
void CanvasRenderer::SetMaterial(const Ref<Material>& material, int32_t index)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*, int32_t)> ic{
        CANVAS_RENDERER_CALL("SetMaterial(OrvanEngine.Material,System.Int32)")};
    // The index is passed on unchecked. Set the material count first so that the slot exists, as
    // the two-argument overload does.
    ic(this, material.Get(), index);
}
// A shortcut for the common single-material element. Only slot 0 is replaced: a renderer that
// already has 3 slots keeps all 3, with the materials in slots 1 and 2 not written here.
void CanvasRenderer::SetMaterial(const Ref<Material>& material, const Ref<Texture>& texture)
{
    const int32_t count = get_materialCount();
    // Raises the count to at least one and never lowers it: 0 becomes 1, 3 stays 3. This must come
    // before SetMaterial, which writes slot 0.
    set_materialCount(count > 1 ? count : 1);
    SetMaterial(material, 0);
    SetTexture(texture);
}
void CanvasRenderer::set_popMaterialCount(int32_t count)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{CANVAS_RENDERER_CALL("set_popMaterialCount(System.Int32)")};
    ic(this, count);
}
void CanvasRenderer::SetPopMaterial(const Ref<Material>& material, int32_t index)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*, int32_t)> ic{
        CANVAS_RENDERER_CALL("SetPopMaterial(OrvanEngine.Material,System.Int32)")};
    ic(this, material.Get(), index);
}
void CanvasRenderer::SetTexture(const Ref<Texture>& texture)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{CANVAS_RENDERER_CALL("SetTexture(OrvanEngine.Texture)")};
    ic(this, texture.Get());
}
void CanvasRenderer::SetAlphaTexture(const Ref<Texture>& texture)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{CANVAS_RENDERER_CALL("SetAlphaTexture(OrvanEngine.Texture)")};
    ic(this, texture.Get());
}
void CanvasRenderer::SetMesh(const Ref<Mesh>& mesh)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*)> ic{CANVAS_RENDERER_CALL("SetMesh(OrvanEngine.Mesh)")};
    ic(this, mesh.Get());
}
// Goes over in one call instead of one per channel. The typed parameters are the last point where
// the element types are checked at compile time, since the bound signature sees only
// System.Object.
void CanvasRenderer::SetMeshFromStreams(const Ref<Mesh>& mesh, const Ref<List<Vector3>>& positions, const Ref<List<Color32>>& colors,
                                        const Ref<List<Vector2>>& uv0, const Ref<List<Vector2>>& uv1, const Ref<List<Vector3>>& normals,
                                        const Ref<List<Vector4>>& tangents, const Ref<List<int32_t>>& indices)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*, ScriptObject*, ScriptObject*, ScriptObject*, ScriptObject*, ScriptObject*, ScriptObject*,
                             ScriptObject*)>
        ic{CANVAS_RENDERER_CALL("SetMeshFromStreamsInternal(OrvanEngine.Mesh,System.Object,System.Object,System.Object,System.Object,System.Object,"
                                "System.Object,System.Object)")};
    // The order has to match the bound signature. Every list is a plain ScriptObject pointer here,
    // so exchanging uv0 with uv1, or positions with normals, would compile without complaint.
    ic(this, mesh.Get(), positions.Get(), colors.Get(), uv0.Get(), uv1.Get(), normals.Get(), tangents.Get(), indices.Get());
}
void CanvasRenderer::Clear()
{
    static InternalCall<void(const ScriptObject*)> ic{CANVAS_RENDERER_CALL("Clear()")};
    ic(this);
}
bool CanvasRenderer::get_cull() const
{
    static InternalCall<bool(const ScriptObject*)> ic{CANVAS_RENDERER_CALL("get_cull()")};
    return ic(this);
}
void CanvasRenderer::set_cull(bool value)
{
    static InternalCall<void(const ScriptObject*, bool)> ic{CANVAS_RENDERER_CALL("set_cull(System.Boolean)")};
    ic(this, value);
}
int32_t CanvasRenderer::get_absoluteDepth() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{CANVAS_RENDERER_CALL("get_absoluteDepth()")};
    return ic(this);
}
bool CanvasRenderer::get_hasMoved() const
{
    static InternalCall<bool(const ScriptObject*)> ic{CANVAS_RENDERER_CALL("get_hasMoved()")};
    return ic(this);
}

// Done in two engine calls: the channels through SplitUIVertexChannels, then the indices. The
// index call is given only the vertex list and the target list, so the indices come from the
// vertices alone: for 4 vertices they are 0, 1, 2, 3.
void CanvasRenderer::SplitUIVertexStreams(const Ref<List<UIVertex>>& verts, const Ref<List<Vector3>>& positions, const Ref<List<Color32>>& colors,
                                          const Ref<List<Vector2>>& uv0, const Ref<List<Vector2>>& uv1, const Ref<List<Vector3>>& normals,
                                          const Ref<List<Vector4>>& tangents, const Ref<List<int32_t>>& indices)
{
    SplitUIVertexChannels(verts, positions, colors, uv0, uv1, normals, tangents);
    // The string is the name that gets bound, so its spelling must stay exactly as it is.
    static InternalCall<void(ScriptObject*, ScriptObject*)> ic{CANVAS_RENDERER_CALL("SplitIndiciesStreamsInternal(System.Object,System.Object)")};
    ic(verts.Get(), indices.Get());
}
// The split without an index list, for callers that supply their own indices. Note that it binds
// SplitUIVertexStreamsInternal, not a function named after itself.
void CanvasRenderer::SplitUIVertexChannels(const Ref<List<UIVertex>>& verts, const Ref<List<Vector3>>& positions, const Ref<List<Color32>>& colors,
                                           const Ref<List<Vector2>>& uv0, const Ref<List<Vector2>>& uv1, const Ref<List<Vector3>>& normals,
                                           const Ref<List<Vector4>>& tangents)
{
    static InternalCall<void(ScriptObject*, ScriptObject*, ScriptObject*, ScriptObject*, ScriptObject*, ScriptObject*, ScriptObject*)> ic{
        CANVAS_RENDERER_CALL("SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,System.Object)")};
    ic(verts.Get(), positions.Get(), colors.Get(), uv0.Get(), uv1.Get(), normals.Get(), tangents.Get());
}
// The opposite direction to SplitUIVertexStreams with the same parameter order, so here verts,
// though first, is the list being filled and the others are the input.
void CanvasRenderer::CreateUIVertexStream(const Ref<List<UIVertex>>& verts, const Ref<List<Vector3>>& positions, const Ref<List<Color32>>& colors,
                                          const Ref<List<Vector2>>& uv0, const Ref<List<Vector2>>& uv1, const Ref<List<Vector3>>& normals,
                                          const Ref<List<Vector4>>& tangents, const Ref<List<int32_t>>& indices)
{
    static InternalCall<void(ScriptObject*, ScriptObject*, ScriptObject*, ScriptObject*, ScriptObject*, ScriptObject*, ScriptObject*, ScriptObject*)> ic{
        CANVAS_RENDERER_CALL("CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,System.Object,System.Object,System.Object,System."
                             "Object,System.Object)")};
    ic(verts.Get(), positions.Get(), colors.Get(), uv0.Get(), uv1.Get(), normals.Get(), tangents.Get(), indices.Get());
}

// ---- RectTransformUtility

bool RectTransformUtility::RectangleContainsScreenPoint(const Ref<RectTransform>& rect, Vector2 screenPoint, const Ref<Camera>& camera)
{
    // The point crosses by address because the managed parameter is Vector2&; the object arguments
    // cross as raw pointers.
    static InternalCall<bool(const ScriptObject*, const Vector2*, const ScriptObject*)> ic{RECT_UTILITY_CALL(
        "INTERNAL_CALL_RectangleContainsScreenPoint(OrvanEngine.RectTransform,OrvanEngine.Vector2&,OrvanEngine.Camera)")};
    return ic(rect.Get(), &screenPoint, camera.Get());
}
// The results are written into the caller's array, which is why inside is passed as a non-const
// ArrayBase while rects is const. The caller must allocate it with the same length as rects;
// nothing is resized or checked on this side.
void RectTransformUtility::RectanglesContainScreenPoint(const Ref<Array<Ref<RectTransform>>>& rects, Vector2 screenPoint, const Ref<Camera>& camera,
                                                       const Ref<Array<bool>>& inside)
{
    static InternalCall<void(const ArrayBase*, const Vector2*, const ScriptObject*, ArrayBase*)> ic{RECT_UTILITY_CALL(
        "INTERNAL_CALL_RectanglesContainScreenPoint(OrvanEngine.RectTransform[],OrvanEngine.Vector2&,OrvanEngine.Camera,System.Boolean[])")};
    ic(rects.Get(), &screenPoint, camera.Get(), inside.Get());
}
Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, const Ref<Transform>& elementTransform, const Ref<Canvas>& canvas)
{
    // Two parameters are Vector2&: the first is the input point and the last receives the result.
    // Constness in the C++ signature is what tells them apart.
    static InternalCall<void(const Vector2*, const ScriptObject*, const ScriptObject*, Vector2*)> ic{RECT_UTILITY_CALL(
        "INTERNAL_CALL_PixelAdjustPoint(OrvanEngine.Vector2&,OrvanEngine.Transform,OrvanEngine.Canvas,OrvanEngine.Vector2&)")};
    Vector2 out{};
    ic(&point, elementTransform.Get(), canvas.Get(), &out);
    return out;
}
Rect RectTransformUtility::PixelAdjustRect(const Ref<RectTransform>& rectTransform, const Ref<Canvas>& canvas)
{
    static InternalCall<void(const ScriptObject*, const ScriptObject*, Rect*)> ic{
        RECT_UTILITY_CALL("INTERNAL_CALL_PixelAdjustRect(OrvanEngine.RectTransform,OrvanEngine.Canvas,OrvanEngine.Rect&)")};
    Rect out{};
    ic(rectTransform.Get(), canvas.Get(), &out);
    return out;
}

// ---- TextMesh

void TextMesh::set_text(const Ref<String>& text)
{
    static InternalCall<void(const ScriptObject*, const String*)> ic{"OrvanEngine.TextMesh::set_text(System.String)"};
    ic(this, text.Get());
}
void TextMesh::set_fontSize(int32_t size)
{
    static InternalCall<void(const ScriptObject*, int32_t)> ic{"OrvanEngine.TextMesh::set_fontSize(System.Int32)"};
    ic(this, size);
}
Color TextMesh::get_color() const
{
    // Unlike the INTERNAL_CALL_ names above, this accessor's string lists only the colour and not
    // the object, although `this` is still passed as the first argument.
    static InternalCall<void(const ScriptObject*, Color*)> ic{"OrvanEngine.TextMesh::INTERNAL_get_color(OrvanEngine.Color&)"};
    Color c{};
    ic(this, &c);
    return c;
}
void TextMesh::set_color(Color color)
{
    static InternalCall<void(const ScriptObject*, const Color*)> ic{"OrvanEngine.TextMesh::INTERNAL_set_color(OrvanEngine.Color&)"};
    ic(this, &color);
}

// Without a camera, screen coordinates are taken directly as world x and y. For (200, 150) the ray
// starts at (200, 150, -100) and runs along +z, so it meets a canvas plane at z = 0 after 100
// units, at (200, 150, 0). Planes at a z below -100 lie behind its start.
Ray RectTransformUtility::ScreenPointToRay(const Ref<Camera>& cam, Vector2 screenPos)
{
    if (cam != nullptr)
        return cam->ScreenPointToRay(Vector3(screenPos.x, screenPos.y, 0.0f));
    return Ray(Vector3(screenPos.x, screenPos.y, -100.0f), Vector3::get_forward());
}

// Tests the infinite plane the rectangle lies in, not its edges, so true does not mean that the
// point is inside; RectangleContainsScreenPoint answers that. The rect is dereferenced without a
// check and must not be null.
bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const Ref<RectTransform>& rect, Vector2 screenPoint, const Ref<Camera>& cam,
                                                              Vector3& worldPoint)
{
    // Cleared before anything can fail, so a false return leaves zero and not the caller's old
    // value.
    worldPoint = Vector3(0.0f, 0.0f, 0.0f);
    const Ray ray = ScreenPointToRay(cam, screenPoint);
    Plane plane;
    // The normal is the rectangle's backward direction, (0, 0, -1) when unrotated, so it faces a
    // viewer looking along +z.
    plane.normal = rect->get_rotation() * Vector3::get_back();
    // Plane points p satisfy Dot(normal, p) + distance = 0, hence the minus sign. With normal (0,
    // 0, -1) and position (0, 0, 5) the dot product is -5 and the distance 5; a point at z = 5
    // then gives -5 + 5 = 0.
    plane.distance = -Vector3::Dot(plane.normal, rect->get_position());
    float enter = 0.0f;
    if (!plane.Raycast(ray, enter))
        return false;
    worldPoint = ray.GetPoint(enter);
    return true;
}

// Takes the plane hit into the rectangle's own space, where the origin is the transform's
// position. For an unrotated, unscaled rectangle at (100, 50, 0) and no camera, screen point (130,
// 70) gives (30, 20). As in the world version, the result may lie outside the rectangle, and it is
// zero on failure.
bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const Ref<RectTransform>& rect, Vector2 screenPoint, const Ref<Camera>& cam,
                                                              Vector2& localPoint)
{
    localPoint = Vector2(0.0f, 0.0f);
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, world))
        return false;
    const Vector3 local = rect->InverseTransformPoint(world);
    // The hit lies in the rectangle's plane, so its local z is zero apart from rounding and can be
    // dropped.
    localPoint = Vector2(local.x, local.y);
    return true;
}

// Matches ScreenPointToRay's convention for a missing camera, where world x and y are the screen
// coordinates: (7, 9, 3) gives (7, 9).
Vector2 RectTransformUtility::WorldToScreenPoint(const Ref<Camera>& cam, Vector3 worldPoint)
{
    if (cam == nullptr)
        return Vector2(worldPoint.x, worldPoint.y);
    const Vector3 screen = cam->WorldToScreenPoint(worldPoint);
    return Vector2(screen.x, screen.y);
}

namespace
{
// Every live rectangle transform below the root, deepest last, through an explicit
// stack: a deep hierarchy cannot exhaust the call stack.
std::vector<Ref<RectTransform>> RectTransformDescendants(const Ref<RectTransform>& root)
{
    // The root only seeds the stack and is not put into found, so callers handle it separately
    // with their own flag.
    std::vector<Ref<RectTransform>> found, pending{root};
    while (!pending.empty())
    {
        // Held by value: a reference into the vector would dangle after pop_back.
        const Ref<RectTransform> node = pending.back();
        pending.pop_back();
        for (int32_t i = 0; i < node->get_childCount(); ++i)
        {
            // The cast gives null for a child that is not a RectTransform. Such a child is not
            // pushed either, so rectangle transforms below it are not reached.
            const Ref<RectTransform> child = node->GetChild(i).As<RectTransform>();
            if (child != nullptr)
            {
                // A node is recorded when its parent is visited, so it comes before its own
                // descendants in the result.
                found.push_back(child);
                pending.push_back(child);
            }
        }
    }
    return found;
}

// Mirrors one rectangle on one axis, where 0 is x and 1 is y; the other axis keeps its values. A
// pivot of 0.25 becomes 0.75. The size is not touched, and applying the same flip twice restores
// the start apart from rounding.
void FlipOneOnAxis(const Ref<RectTransform>& rect, int32_t axis, bool keepPositioning)
{
    Vector2 pivot = rect->get_pivot();
    pivot.set_Item(axis, 1.0f - pivot.get_Item(axis));
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;
    Vector2 position = rect->get_anchoredPosition();
    // The anchored position is an offset, so mirroring negates it (30 becomes -30), while the
    // pivot and anchors are fractions and mirror as 1 - value.
    position.set_Item(axis, -position.get_Item(axis));
    rect->set_anchoredPosition(position);
    Vector2 anchorMin = rect->get_anchorMin(), anchorMax = rect->get_anchorMax();
    // Both ends are read before either is written, because each new end comes from the opposite
    // old one. Anchors 0.1 to 0.4 become 0.6 to 0.9; without the exchange the minimum would be 0.9
    // and the maximum 0.6.
    const float low = anchorMin.get_Item(axis), high = anchorMax.get_Item(axis);
    anchorMin.set_Item(axis, 1.0f - high);
    anchorMax.set_Item(axis, 1.0f - low);
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

Vector2 RectUtilityTransposed(Vector2 v) { return Vector2(v.y, v.x); }

// Exchanges x and y of one rectangle. Unlike FlipOneOnAxis it changes the size as well, even with
// keepPositioning: a sizeDelta of (160, 30) becomes (30, 160). The flag spares only the anchored
// position and the anchors.
void FlipOneAxes(const Ref<RectTransform>& rect, bool keepPositioning)
{
    rect->set_pivot(RectUtilityTransposed(rect->get_pivot()));
    rect->set_sizeDelta(RectUtilityTransposed(rect->get_sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(RectUtilityTransposed(rect->get_anchoredPosition()));
    rect->set_anchorMin(RectUtilityTransposed(rect->get_anchorMin()));
    rect->set_anchorMax(RectUtilityTransposed(rect->get_anchorMax()));
}
} // namespace

// Children are always flipped with their positions, whatever the flag says for the root.
void RectTransformUtility::FlipLayoutOnAxis(const Ref<RectTransform>& rect, int32_t axis, bool keepPositioning, bool recursive)
{
    // A null rectangle is a no-op, which also protects the descendant walk, since that
    // dereferences its root.
    if (rect == nullptr)
        return;
    // The whole list is gathered before the first flip and lives until the loop ends. Each
    // descendant is flipped from its own values, in the space of its parent.
    if (recursive)
        for (const Ref<RectTransform>& child : RectTransformDescendants(rect))
            FlipOneOnAxis(child, axis, false);
    FlipOneOnAxis(rect, axis, keepPositioning);
}

// Follows FlipLayoutOnAxis, but exchanges the two axes instead of mirroring one. Here too
// keepPositioning applies to the root alone, and descendants are passed false.
void RectTransformUtility::FlipLayoutAxes(const Ref<RectTransform>& rect, bool keepPositioning, bool recursive)
{
    if (rect == nullptr)
        return;
    if (recursive)
        for (const Ref<RectTransform>& child : RectTransformDescendants(rect))
            FlipOneAxes(child, false);
    FlipOneAxes(rect, keepPositioning);
}

// Gives each C++ class its namespace, script name and base class; the bases repeat those of the
// C++ declarations and should change along with them.
void RegisterCanvasClasses(ScriptImageBuilder& img)
{
    // SendWillRenderCanvases is the one method registered here, because the engine calls it by
    // name. Renaming the C++ function is harmless as long as this string stays.
    img.Class<Canvas>("OrvanEngine", "Canvas").Base<Behaviour>().StaticMethod("SendWillRenderCanvases", &Canvas::SendWillRenderCanvases);
    img.Class<CanvasGroup>("OrvanEngine", "CanvasGroup").Base<Behaviour>();
    img.Class<CanvasRenderer>("OrvanEngine", "CanvasRenderer").Base<Component>();
    // Declares no base beyond the builder's default, and the sealed flag mirrors `final` on the
    // C++ class.
    img.Class<RectTransformUtility>("OrvanEngine", "RectTransformUtility", kScriptClassSealed);
    img.Class<TextMesh>("OrvanEngine", "TextMesh").Base<Component>();
}
} // namespace OrvanEngine
