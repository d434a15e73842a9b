/*
 * Holds the settings of one drawable element and answers the mesh, layout, raycast and
 * serialization calls made on it through its base classes. Property reads come straight from the
 * fields, while most writes go through setters defined outside the class body. Whatever needs the
 * sprite in effect should ask activeSprite(), which puts the override before the assigned sprite.
 * Serialized data can fill the fields without the setters, so OnAfterDeserialize brings fill
 * origin and amount back into range afterwards.
 */
#pragma once
// Draws a sprite simple, sliced, tiled or filled (radial fills too), reports the
// sprite's size to layout, and can refuse raycasts on transparent pixels. Without
// a sprite it draws its colour over the white texture.
#include <cstdint>

#include "ScriptApi/Serialization.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/Vector4.h"
#include "UILibrary/Graphics/MaskableGraphic.h"
#include "UILibrary/Layout/LayoutInterfaces.h"

namespace OrvanEngine::UI
{
class Image : public MaskableGraphic, public IImage, public ILayoutElement, public ICanvasRaycastFilter, public ISerializationCallbackReceiver
{
public:
    using Type = ImageType;
    using FillMethod = ImageFillMethod;

    Image();

    // IImage
    Ref<Sprite> get_sprite() const override { return m_Sprite; }
    void set_sprite(const Ref<Sprite>& value) override;
    // Returns the sprite in effect, so with no override set this gives m_Sprite, not null. To
    // learn whether an override exists, test m_OverrideSprite itself.
    Ref<Sprite> get_overrideSprite() const override { return activeSprite(); }
    void set_overrideSprite(const Ref<Sprite>& value) override;
    ImageType get_type() const override { return m_Type; }
    void set_type(ImageType value) override;
    ImageFillMethod get_fillMethod() const override { return m_FillMethod; }
    void set_fillMethod(ImageFillMethod value) override;
    int32_t get_fillOrigin() const override { return m_FillOrigin; }
    void set_fillOrigin(int32_t value) override;
    float get_fillAmount() const override { return m_FillAmount; }
    void set_fillAmount(float value) override;

    bool get_preserveAspect() const { return m_PreserveAspect; }
    void set_preserveAspect(bool value);
    bool get_fillCenter() const { return m_FillCenter; }
    void set_fillCenter(bool value);
    bool get_fillClockwise() const { return m_FillClockwise; }
    void set_fillClockwise(bool value);
    float get_alphaHitTestMinimumThreshold() const { return m_AlphaHitTestMinimumThreshold; }
    void set_alphaHitTestMinimumThreshold(float value) { m_AlphaHitTestMinimumThreshold = value; }
    float get_eventAlphaThreshold() const { return 1.0f - m_AlphaHitTestMinimumThreshold; }
    // Both threshold properties share one field, stored as the complement: writing 0.75 here
    // stores 0.25, and get_alphaHitTestMinimumThreshold then returns 0.25.
    void set_eventAlphaThreshold(float value) { m_AlphaHitTestMinimumThreshold = 1.0f - value; }

    // A null override falls through to m_Sprite; when both are null the result is null, so callers
    // must handle having no sprite.
    Ref<Sprite> activeSprite() const { return m_OverrideSprite ? m_OverrideSprite : m_Sprite; }
    bool hasBorder() const;
    float pixelsPerUnit() const;
    static Ref<Material> defaultETC1GraphicMaterial();

    Ref<Texture> get_mainTexture() const override;
    Ref<Material> get_material() const override;
    void SetNativeSize() override;

    // ILayoutElement
    void CalculateLayoutInputHorizontal() override {}
    // Neither calculate step caches anything; preferred sizes are worked out by their getters, and
    // the other layout values are constants.
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() const override { return 0.0f; }
    float get_preferredWidth() const override;
    float get_flexibleWidth() const override { return -1.0f; }
    float get_minHeight() const override { return 0.0f; }
    float get_preferredHeight() const override;
    float get_flexibleHeight() const override { return -1.0f; }
    int32_t get_layoutPriority() const override { return 0; }

    // ICanvasRaycastFilter: the alpha hit test.
    bool IsRaycastLocationValid(Vector2 screenPoint, const Ref<Camera>& eventCamera) override;

    void OnBeforeSerialize() override {}
    // Repairs a fill origin the method does not know and clamps the amount.
    void OnAfterDeserialize() override;


    static Vector4 GetAdjustedBorders(Vector4 border, Rect rect);

    // These fields are public, and a direct write runs none of the matching setter's code.
    Ref<Sprite> m_Sprite;
    Ref<Sprite> m_OverrideSprite;
    ImageType m_Type = ImageType::Simple;
    bool m_PreserveAspect = false;
    bool m_FillCenter = true;
    ImageFillMethod m_FillMethod = ImageFillMethod::Radial360;
    float m_FillAmount = 1.0f;
    bool m_FillClockwise = true;
    // A plain integer because its meaning depends on m_FillMethod: an origin valid for one method
    // may be unknown to another, so consider the two together.
    int32_t m_FillOrigin = 0;
    float m_AlphaHitTestMinimumThreshold = 0.0f;

protected:
    void UpdateMaterial() override;
    // Declaring this override would hide the base overloads of the same name; the
    // using-declaration below keeps them callable.
    void OnPopulateMesh(VertexHelper& toFill) override;
    using Graphic::OnPopulateMesh;

private:
    Vector4 GetDrawingDimensions(bool shouldPreserveAspect) const;
    void GenerateSimpleSprite(VertexHelper& vh, bool preserveAspect);
    void GenerateSlicedSprite(VertexHelper& toFill);
    void GenerateTiledSprite(VertexHelper& toFill);
    // Kept per instance, so one image's report does not silence another's.
    bool m_WarnedTileCut = false;   // the tiles' cut to one mesh was reported
    void GenerateFilledSprite(VertexHelper& toFill, bool preserveAspect);
    Vector2 MapCoordinate(Vector2 local, Rect rect) const;
};
} // namespace OrvanEngine::UI
