#pragma once
// A bar drawn through a masked fill: the slider's fill is a mask, and the bar's
// picture inside it keeps the bar's whole length (less an inset) however far the
// slider fills, so the fill is cut rather than squeezed.
#include "ScriptApi/Color.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/EventSystem/UIBehaviour.h"

namespace Game
{
class MaskedBarSetup : public OrvanEngine::UI::UIBehaviour
{
public:
    // The mask's own graphic (not drawn): a colour that shows where the mask lies when it is.
    static constexpr OrvanEngine::Color kMaskColour{252 / 255.0f, 66 / 255.0f, 216 / 255.0f, 98 / 255.0f};

    OrvanEngine::Ref<OrvanEngine::RectTransform> Background;
    OrvanEngine::Ref<OrvanEngine::RectTransform> MaskArea;
    OrvanEngine::Ref<OrvanEngine::RectTransform> Content;
    float Inset = 0.0f;

    void Awake() override { Setup(); }
    // The bar's length can change with its canvas: the picture follows it.
    void OnRectTransformDimensionsChange() override { SizeContent(); }
    void Setup();
    // The picture's width: the mask's full length (its parent's, which it fills at 1) less twice the inset.
    void SizeContent();
};
} // namespace Game
