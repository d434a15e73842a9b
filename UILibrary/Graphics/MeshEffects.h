/*
 * Declares the mesh effects and the settings they draw with. BaseMeshEffect finds the graphic
 * beside it and turns a whole-mesh call into one on a VertexHelper, which each derived effect
 * implements. Outline inherits its colour, distance and alpha settings from Shadow and replaces
 * only the mesh step.
 */
#pragma once
// Components beside a graphic that rewrite its mesh once it is built: a shadow
// (an offset, tinted copy underneath), an outline (four such copies), and the
// vertex position copied into the second texture coordinate.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/UIVertex.h"
#include "ScriptApi/Vector2.h"
#include "UILibrary/EventSystem/UIBehaviour.h"
#include "UILibrary/Graphics/GraphicInterfaces.h"

namespace OrvanEngine::UI
{
class Graphic;

class BaseMeshEffect : public UIBehaviour, public IMeshModifier
{
public:
    Ref<Graphic> get_graphic() const;
    void ModifyMesh(const Ref<Mesh>& mesh) override;
    void ModifyMesh(VertexHelper& vh) override = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;

private:
    // Cached by the const getter on the first successful search.
    mutable Ref<Graphic> m_Graphic;
};

class Shadow : public BaseMeshEffect
{
public:
    // Limit for each axis, in both directions, applied by set_effectDistance.
    static constexpr float kMaxEffectDistance = 600.0f;

    Color get_effectColor() const { return m_EffectColor; }
    void set_effectColor(Color value);
    Vector2 get_effectDistance() const { return m_EffectDistance; }
    void set_effectDistance(Vector2 value);
    bool get_useGraphicAlpha() const { return m_UseGraphicAlpha; }
    void set_useGraphicAlpha(bool value);

    void ModifyMesh(VertexHelper& vh) override;
    using BaseMeshEffect::ModifyMesh;
    // Works on vertices from start up to but not including end, and lengthens verts by end -
    // start.
    void ApplyShadowZeroAlloc(List<UIVertex>& verts, Color32 color, int32_t start, int32_t end, float x, float y);
    void ApplyShadow(List<UIVertex>& verts, Color32 color, int32_t start, int32_t end, float x, float y)
    {
        ApplyShadowZeroAlloc(verts, color, start, end, x, y);
    }

    // Setting these fields directly asks for no rebuild; the setters do.
    Color m_EffectColor{0.0f, 0.0f, 0.0f, 0.5f};
    Vector2 m_EffectDistance{1.0f, -1.0f};
    // When true, the shadow's alpha is scaled by that of each source vertex, so it fades along
    // with the graphic.
    bool m_UseGraphicAlpha = true;

private:
    void DirtyGraphic();
};

class Outline : public Shadow
{
public:
    void ModifyMesh(VertexHelper& vh) override;
    using BaseMeshEffect::ModifyMesh;
};

class PositionAsUV1 : public BaseMeshEffect
{
public:
    void ModifyMesh(VertexHelper& vh) override;
    using BaseMeshEffect::ModifyMesh;
};
} // namespace OrvanEngine::UI
