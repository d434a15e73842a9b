/*
 * Holds the state and overridable hooks that drawn elements share: a serialized material, colour
 * and raycast flag, two dirty flags, and caches for the transform, renderer and canvas. Changes
 * are announced through the SetDirty methods, which listeners can follow through three callback
 * lists, and Rebuild receives the stage of the canvas update. A subclass gives itself a look by
 * overriding OnPopulateMesh, get_mainTexture and get_material, as Image does. The default
 * material, white texture, worker mesh and vertex helper are reached through static functions and
 * are not held per graphic.
 */
#pragma once
// The base of every drawn element of the user interface. A change of colour,
// material or size only marks the graphic dirty; the canvas update registry then
// rebuilds its mesh (through the shared vertex helper and the mesh modifiers
// beside it) and its material (through the material modifiers) once per frame.
#include <cstdint>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Events/ScriptAction.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Texture.h"
#include "UILibrary/Core/GraphicSeams.h"
#include "UILibrary/EventSystem/UIBehaviour.h"
#include "UILibrary/Graphics/Tweens.h"
#include "UILibrary/Graphics/VertexHelper.h"

namespace OrvanEngine::UI
{
class Graphic : public UIBehaviour, public ICanvasElement, public IGraphic
{
public:
    Graphic();

    // ICanvasElement
    void Rebuild(CanvasUpdate update) override;
    Ref<Transform> get_transform() const override { return Component::get_transform(); }
    // The two completion callbacks do nothing here; they satisfy the interface, and a subclass
    // that needs them can override them.
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return UIBehaviour::IsDestroyed(); }
    ScriptObject* ElementObject() override { return this; }

    // IGraphic
    Color get_color() const override { return m_Color; }
    void set_color(Color value) override;
    bool get_raycastTarget() const override { return m_RaycastTarget; }
    // Just stores the flag and marks nothing dirty: the raycaster reads it afresh on each cast,
    // and it has no part in the mesh or material.
    void set_raycastTarget(bool value) override { m_RaycastTarget = value; }
    // GraphicRaycaster sorts hits by this value, highest first, and passes over a graphic whose
    // depth is -1.
    int32_t get_depth() const override;
    Ref<RectTransform> get_rectTransform() const override;
    Ref<CanvasRenderer> get_canvasRenderer() const override;
    Ref<Canvas> get_canvas() const override;
    bool Raycast(Vector2 sp, const Ref<Camera>& eventCamera) override;
    void SetAllDirty() override;
    // Does nothing here, as a plain graphic has no natural size; Image overrides it with the size
    // of its sprite.
    void SetNativeSize() override {}
    void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha) override;
    virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) override;

    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    virtual Ref<Material> get_defaultMaterial() const { return defaultGraphicMaterial(); }
    virtual Ref<Material> get_material() const;
    virtual void set_material(const Ref<Material>& value);
    virtual Ref<Material> get_materialForRendering() const;
    virtual Ref<Texture> get_mainTexture() const;

    static Ref<Material> defaultGraphicMaterial();
    static Ref<Texture2D> whiteTexture();
    static Ref<Mesh> workerMesh();
    static VertexHelper& sharedVertexHelper();

    Vector2 PixelAdjustPoint(Vector2 point) const;
    Rect GetPixelAdjustedRect() const;

    void RegisterDirtyLayoutCallback(const ScriptAction<>& action) { m_OnDirtyLayoutCallback += action; }
    void UnregisterDirtyLayoutCallback(const ScriptAction<>& action) { m_OnDirtyLayoutCallback -= action; }
    void RegisterDirtyVerticesCallback(const ScriptAction<>& action) { m_OnDirtyVertsCallback += action; }
    void UnregisterDirtyVerticesCallback(const ScriptAction<>& action) { m_OnDirtyVertsCallback -= action; }
    void RegisterDirtyMaterialCallback(const ScriptAction<>& action) { m_OnDirtyMaterialCallback += action; }
    void UnregisterDirtyMaterialCallback(const ScriptAction<>& action) { m_OnDirtyMaterialCallback -= action; }

    // UIBehaviour hooks.
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    // An animation can write the serialized fields without going through the setters, so
    // everything is marked dirty.
    void OnDidApplyAnimationProperties() override { SetAllDirty(); }
    void OnCanvasHierarchyChanged() override;

    // Serialized.
    Ref<Material> m_Material;
    // Opaque white by default. Image writes the colour into each vertex, so a change of colour
    // there needs a new mesh.
    Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_RaycastTarget = true;

    bool vertsDirty() const { return m_VertsDirty; }
    bool materialDirty() const { return m_MaterialDirty; }

protected:
    virtual void UpdateMaterial();
    virtual void UpdateGeometry();
    virtual void OnPopulateMesh(VertexHelper& vh);
    // The old mesh path: the base fills the mesh from the vertex helper.
    virtual void OnPopulateMesh(const Ref<Mesh>& m);
    void CacheCanvas() const;

    // Stays true unless a subclass clears it; Image does so in its constructor and fills its mesh
    // through the VertexHelper overload.
    bool useLegacyMeshGeneration = true;

private:
    void DoMeshGeneration();
    void DoLegacyMeshGeneration();

    // These caches are mutable so that const getters can fill them on demand.
    mutable Ref<RectTransform> m_RectTransform;
    mutable Ref<CanvasRenderer> m_CanvasRenderer;
    mutable Ref<Canvas> m_Canvas;
    bool m_VertsDirty = false;
    bool m_MaterialDirty = false;
    ScriptAction<> m_OnDirtyLayoutCallback;
    ScriptAction<> m_OnDirtyVertsCallback;
    ScriptAction<> m_OnDirtyMaterialCallback;
    TweenRunner<ColorTween> m_ColorTweenRunner;
    bool m_TweenRunnerBound = false;
};
} // namespace OrvanEngine::UI
