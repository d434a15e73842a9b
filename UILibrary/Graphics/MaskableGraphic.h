#pragma once
// A graphic that stencil masks and rectangular masks act on: it counts the masks
// above it, draws with a stencil-testing variant of its material, registers with
// the nearest rectangular mask and culls itself against its clip rectangle.
#include <cstdint>

#include "ScriptApi/Events/ScriptEvent.h"
#include "UILibrary/Graphics/Graphic.h"
#include "UILibrary/Graphics/GraphicInterfaces.h"
#include "UILibrary/Graphics/RectMask2D.h"

namespace OrvanEngine::UI
{

class CullStateChangedEvent final : public ScriptEvent<bool>
{
};

class MaskableGraphic : public Graphic, public IClippable, public IMaskable, public IMaterialModifier
{
public:
    MaskableGraphic();

    bool get_maskable() const { return m_Maskable; }
    void set_maskable(bool value);
    Ref<CullStateChangedEvent> get_onCullStateChanged() const { return m_OnCullStateChanged; }
    void set_onCullStateChanged(const Ref<CullStateChangedEvent>& value) { m_OnCullStateChanged = value; }
    // The rectangle in the root canvas's space.
    Rect get_rootCanvasRect() const;
    int32_t stencilValue() const { return m_StencilValue; }

    // IMaterialModifier
    Ref<Material> GetModifiedMaterial(const Ref<Material>& baseMaterial) override;
    // IClippable
    Ref<GameObject> get_clippableGameObject() const override { return get_gameObject(); }
    void RecalculateClipping() override { UpdateClipParent(); }
    Ref<RectTransform> get_clippableRectTransform() const override { return get_rectTransform(); }
    void Cull(Rect clipRect, bool validRect) override;
    void SetClipRect(Rect clipRect, bool validRect) override;
    // IMaskable
    void RecalculateMasking() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

    Ref<CullStateChangedEvent> m_OnCullStateChanged;

protected:
    void UpdateCull(bool cull);
    void UpdateClipParent();

    bool m_ShouldRecalculateStencil = true;
    Ref<Material> m_MaskMaterial;
    Ref<RectMask2D> m_ParentMask;
    bool m_Maskable = true;
    int32_t m_StencilValue = 0;
};
} // namespace OrvanEngine::UI
