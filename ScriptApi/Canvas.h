#pragma once
// The canvas classes of script code: Canvas (how a tree of user-interface
// geometry is drawn, and the once-a-frame willRenderCanvases callback where the
// UI library rebuilds its graphics), CanvasGroup (alpha and interaction of a
// subtree), CanvasRenderer (the geometry, colour, materials, textures and
// clipping of one element, and the vertex-stream helpers) and
// RectTransformUtility (screen-point tests and pixel snapping).
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Events/ScriptAction.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/UIVertex.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace OrvanEngine
{
class Camera;
class Material;
class Mesh;
class RectTransform;
class Texture;
class Transform;

enum class RenderMode : int32_t
{
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
};

class Canvas : public Behaviour
{
public:
    // Read and set on the root canvas.
    RenderMode get_renderMode() const;
    void set_renderMode(RenderMode mode);
    bool get_isRootCanvas() const;
    Ref<Camera> get_worldCamera() const;
    void set_worldCamera(const Ref<Camera>& camera);
    // Raised to 1e-4; NaN is ignored.
    float get_scaleFactor() const;
    void set_scaleFactor(float value);
    float get_referencePixelsPerUnit() const;
    void set_referencePixelsPerUnit(float value);
    bool get_pixelPerfect() const;
    int32_t get_renderOrder() const;
    bool get_overrideSorting() const;
    void set_overrideSorting(bool value);
    // Stored as 16 bits, only on a root or a canvas that overrides sorting.
    int32_t get_sortingOrder() const;
    void set_sortingOrder(int32_t value);
    int32_t get_targetDisplay() const;
    int32_t get_sortingLayerID() const;
    void set_sortingLayerID(int32_t id);
    Ref<Canvas> get_rootCanvas() const;

    static Ref<Material> GetDefaultCanvasMaterial();
    static Ref<Material> GetETC1SupportedCanvasMaterial();

    // OrvanEngine.Canvas/CanvasHook: no arguments.
    using WillRenderCanvases = ScriptAction<>;
    static void add_willRenderCanvases(const WillRenderCanvases& callback);
    static void remove_willRenderCanvases(const WillRenderCanvases& callback);
    // Called by the engine by name once a frame after the late updates, before the
    // canvases build their batches.
    static void SendWillRenderCanvases();
    // Runs the callback now; the engine rebuilds nothing by itself here.
    static void ForceUpdateCanvases() { SendWillRenderCanvases(); }
};

class CanvasGroup : public Behaviour
{
public:
    // Stored clamped to 0 to 1.
    float get_alpha() const;
    void set_alpha(float value);
    bool get_interactable() const;
    void set_interactable(bool value);
    bool get_blocksRaycasts() const;
    void set_blocksRaycasts(bool value);
    bool get_ignoreParentGroups() const;
    // The raycast filter's answer: blocksRaycasts, whatever the point and camera.
    bool AcceptsRaycastAt(Vector2 screenPoint, const Ref<Camera>& eventCamera) const;
};

class CanvasRenderer : public Component
{
public:
    void SetColor(Color color);
    Color GetColor() const;
    void SetAlpha(float alpha);
    void EnableRectClipping(Rect rect);
    void DisableRectClipping();
    void set_hasPopInstruction(bool value);
    int32_t get_materialCount() const;
    void set_materialCount(int32_t count);
    void SetMaterial(const Ref<Material>& material, int32_t index);
    // One slot at least; the material in slot 0 and the texture as the main texture.
    void SetMaterial(const Ref<Material>& material, const Ref<Texture>& texture);
    void set_popMaterialCount(int32_t count);
    void SetPopMaterial(const Ref<Material>& material, int32_t index);
    void SetTexture(const Ref<Texture>& texture);
    void SetAlphaTexture(const Ref<Texture>& texture);
    // The mesh's vertex data and submeshes as the element's geometry; null clears it.
    void SetMesh(const Ref<Mesh>& mesh);
    // The per-vertex streams and triangle indices written into the mesh (as its channel and
    // triangle setters write them, bounds recalculated) and the mesh given to this renderer,
    // in one call. Lists of another element type are refused.
    void SetMeshFromStreams(const Ref<Mesh>& mesh, const Ref<List<Vector3>>& positions, const Ref<List<Color32>>& colors, const Ref<List<Vector2>>& uv0,
                            const Ref<List<Vector2>>& uv1, const Ref<List<Vector3>>& normals, const Ref<List<Vector4>>& tangents,
                            const Ref<List<int32_t>>& indices);
    void Clear();
    bool get_cull() const;
    void set_cull(bool value);
    // -1 without a canvas.
    int32_t get_absoluteDepth() const;
    bool get_hasMoved() const;

    // The vertex list as per-channel lists (and the index list 0 .. n - 1), and back.
    static void SplitUIVertexStreams(const Ref<List<UIVertex>>& verts, const Ref<List<Vector3>>& positions, const Ref<List<Color32>>& colors,
                                     const Ref<List<Vector2>>& uv0, const Ref<List<Vector2>>& uv1, const Ref<List<Vector3>>& normals,
                                     const Ref<List<Vector4>>& tangents, const Ref<List<int32_t>>& indices);
    static void SplitUIVertexChannels(const Ref<List<UIVertex>>& verts, const Ref<List<Vector3>>& positions, const Ref<List<Color32>>& colors,
                                      const Ref<List<Vector2>>& uv0, const Ref<List<Vector2>>& uv1, const Ref<List<Vector3>>& normals,
                                      const Ref<List<Vector4>>& tangents);
    static void CreateUIVertexStream(const Ref<List<UIVertex>>& verts, const Ref<List<Vector3>>& positions, const Ref<List<Color32>>& colors,
                                     const Ref<List<Vector2>>& uv0, const Ref<List<Vector2>>& uv1, const Ref<List<Vector3>>& normals,
                                     const Ref<List<Vector4>>& tangents, const Ref<List<int32_t>>& indices);
};

class RectTransformUtility final : public ScriptObject
{
public:
    // False without a rectangle; through the camera's ray when there is a camera.
    static bool RectangleContainsScreenPoint(const Ref<RectTransform>& rect, Vector2 screenPoint, const Ref<Camera>& camera = nullptr);
    // The same test for many rectangles in one call: inside[i] answers for rects[i] (a
    // missing one is outside). Raises when the arrays' lengths differ.
    static void RectanglesContainScreenPoint(const Ref<Array<Ref<RectTransform>>>& rects, Vector2 screenPoint, const Ref<Camera>& camera,
                                             const Ref<Array<bool>>& inside);
    static Vector2 PixelAdjustPoint(Vector2 point, const Ref<Transform>& elementTransform, const Ref<Canvas>& canvas);
    static Rect PixelAdjustRect(const Ref<RectTransform>& rectTransform, const Ref<Canvas>& canvas);

    // The camera's ray through the point; without a live camera from (x, y, -100) along +z.
    static Ray ScreenPointToRay(const Ref<Camera>& cam, Vector2 screenPos);
    // Where that ray meets the rectangle's plane; false (and zero) when parallel or behind.
    static bool ScreenPointToWorldPointInRectangle(const Ref<RectTransform>& rect, Vector2 screenPoint, const Ref<Camera>& cam, Vector3& worldPoint);
    static bool ScreenPointToLocalPointInRectangle(const Ref<RectTransform>& rect, Vector2 screenPoint, const Ref<Camera>& cam, Vector2& localPoint);
    // The camera's screen point without z; without a live camera the point's x and y.
    static Vector2 WorldToScreenPoint(const Ref<Camera>& cam, Vector3 worldPoint);
    // Mirrors the pivot (and, unless keepPositioning, position and anchors) on the axis;
    // children are always flipped with their positions.
    static void FlipLayoutOnAxis(const Ref<RectTransform>& rect, int32_t axis, bool keepPositioning, bool recursive);
    static void FlipLayoutAxes(const Ref<RectTransform>& rect, bool keepPositioning, bool recursive);
};

class TextMesh : public Component
{
public:
    void set_text(const Ref<String>& text);
    void set_fontSize(int32_t size);
    Color get_color() const;
    void set_color(Color color);
};

void RegisterCanvasClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
