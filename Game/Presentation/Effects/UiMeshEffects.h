#pragma once
// Mesh effects the screens put on interface graphics: an outline and a shadow
// whose added copies lose their second texture coordinate under one text
// shader, a glow of nine faint copies, and a warp that moves the four corners.
#include <cstdint>

#include "ScriptApi/Color.h"
#include "ScriptApi/UIVertex.h"
#include "ScriptApi/Vector2.h"
#include "UILibrary/Graphics/MeshEffects.h"

namespace Game
{
struct UiMeshEffectRules
{
    // The text shader whose materials take the second-coordinate reset.
    static constexpr const char* kUvResetShader = "UI/Text Outlined";
    // The copies an effect added (the first count - sourceCount vertices) get uv1
    // (0, 0) when the Text on the effect's object uses that shader.
    static void ResetSecondCoordinates(OrvanEngine::UI::BaseMeshEffect& effect, OrvanEngine::UI::VertexHelper& vh, int32_t sourceCount);
};

class UvResetOutline : public OrvanEngine::UI::Outline
{
public:
    void ModifyMesh(OrvanEngine::UI::VertexHelper& vh) override;
    using OrvanEngine::UI::BaseMeshEffect::ModifyMesh;
};

class UvResetShadow : public OrvanEngine::UI::BaseMeshEffect
{
public:
    OrvanEngine::Color get_effectColor() const { return m_EffectColor; }
    void set_effectColor(OrvanEngine::Color value);
    // Each component clamped into -600..600; an approximately equal value changes nothing.
    OrvanEngine::Vector2 get_effectDistance() const { return m_EffectDistance; }
    void set_effectDistance(OrvanEngine::Vector2 value);
    bool get_useGraphicAlpha() const { return m_UseGraphicAlpha; }
    void set_useGraphicAlpha(bool value);
    void ModifyMesh(OrvanEngine::UI::VertexHelper& vh) override;
    using OrvanEngine::UI::BaseMeshEffect::ModifyMesh;

    OrvanEngine::Color m_EffectColor{0.0f, 0.0f, 0.0f, 0.5f};
    OrvanEngine::Vector2 m_EffectDistance{1.0f, -1.0f};
    bool m_UseGraphicAlpha = true;

private:
    void DirtyGraphic();
};

class GlowShadow : public OrvanEngine::UI::Shadow
{
public:
    float get_spread() const { return m_Spread; }
    void set_spread(float value);
    bool get_visibleCharactersOnly() const { return m_VisibleCharactersOnly; }
    void set_visibleCharactersOnly(bool value);
    void ModifyMesh(OrvanEngine::UI::VertexHelper& vh) override;
    using OrvanEngine::UI::BaseMeshEffect::ModifyMesh;

    float m_Spread = 1.0f;
    bool m_VisibleCharactersOnly = true;
};

class CornerOffsetEffect : public OrvanEngine::UI::BaseMeshEffect
{
public:
    OrvanEngine::Vector2 topLeft{}, topRight{}, bottomLeft{}, bottomRight{};
    void set_topLeft(OrvanEngine::Vector2 v) { topLeft = v; DirtyGraphic(); }
    void set_topRight(OrvanEngine::Vector2 v) { topRight = v; DirtyGraphic(); }
    void set_bottomLeft(OrvanEngine::Vector2 v) { bottomLeft = v; DirtyGraphic(); }
    void set_bottomRight(OrvanEngine::Vector2 v) { bottomRight = v; DirtyGraphic(); }
    // A graphic without width or height keeps its shape (nothing to blend over).
    void ModifyMesh(OrvanEngine::UI::VertexHelper& vh) override;
    using OrvanEngine::UI::BaseMeshEffect::ModifyMesh;

private:
    void DirtyGraphic();
};
} // namespace Game
