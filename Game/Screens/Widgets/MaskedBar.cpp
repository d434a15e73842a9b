/*
 * Turns a background, a mask area and a content rectangle into a bar driven by a slider. The
 * slider's fill is the mask area, while the content gets a fixed width of its own, so it is not
 * squeezed as the fill shrinks. Setup reuses components already present, so it can run again.
 * SizeContent needs a laid-out width and has to be called again once there is one.
 */
#include "Game/Screens/Widgets/MaskedBar.h"

#include <algorithm>
#include <cmath>

#include "Game/Generic/GameObjectUtil.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Quaternion.h"
#include "UILibrary/Controls/Slider.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Mask.h"
#include "UILibrary/Layout/Fitters.h"
#include "UILibrary/Layout/LayoutUtility.h"

namespace Game
{
namespace
{
void MaskedBarSettle(const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect, OrvanEngine::Vector2 pivot)
{
    rect->set_pivot(pivot);
    rect->set_localRotation(OrvanEngine::Quaternion::get_identity());
    rect->set_localScale(OrvanEngine::Vector3(1, 1, 1));
}
} // namespace

void MaskedBarSetup::Setup()
{
    // An inset that is no number would poison every rectangle below.
    if (!std::isfinite(Inset))
        Inset = 0.0f;
    const OrvanEngine::Ref<OrvanEngine::UI::Slider> slider = GameObjectUtil::GetOrAddComponent<OrvanEngine::UI::Slider>(get_gameObject());
    slider->set_normalizedValue(1.0f);
    if (Background)
    {
        // Anchors from 0 to 1 stretch the background with its parent; its offsets stay as the
        // prefab has them.
        Background->set_anchorMin(OrvanEngine::Vector2(0, 0));
        Background->set_anchorMax(OrvanEngine::Vector2(1, 1));
        MaskedBarSettle(Background, OrvanEngine::Vector2(0.5f, 0.5f));
    }
    if (MaskArea)
    {
        // The slider moves the anchors of its fill rectangle. Zero position and size delta make
        // the area match those anchors exactly, with no margin of its own.
        slider->set_fillRect(MaskArea);
        MaskedBarSettle(MaskArea, OrvanEngine::Vector2(0.5f, 0.5f));
        MaskArea->set_anchoredPosition3D(OrvanEngine::Vector3(0, 0, 0));
        MaskArea->set_sizeDelta(OrvanEngine::Vector2(0, 0));
        const OrvanEngine::Ref<OrvanEngine::GameObject> area = MaskArea->get_gameObject();
        GameObjectUtil::GetOrAddComponent<OrvanEngine::UI::Mask>(area)->set_showMaskGraphic(false);
        const OrvanEngine::Ref<OrvanEngine::UI::Image> image = GameObjectUtil::GetOrAddComponent<OrvanEngine::UI::Image>(area);
        // Without a sprite the image is a plain rectangle, which gives the mask its shape though
        // it is not drawn itself.
        image->set_sprite(nullptr);
        image->set_color(kMaskColour);
    }
    if (Content)
    {
        Content->set_anchorMin(OrvanEngine::Vector2(0, 0));
        Content->set_anchorMax(OrvanEngine::Vector2(1, 1));
        // With the pivot on the left edge, a change of width grows the content to the right and
        // leaves its left inset in place.
        MaskedBarSettle(Content, OrvanEngine::Vector2(0, 0.5f));
        Content->set_anchoredPosition3D(OrvanEngine::Vector3(Inset, 0, 0));
        OrvanEngine::Vector2 max = Content->get_offsetMax();
        // Only y is changed; x is read back and kept. With an Inset of 4 in a parent 40 high, the
        // content is 32 high.
        max.y = -Inset;
        Content->set_offsetMax(max);
        OrvanEngine::Vector2 min = Content->get_offsetMin();
        min.y = Inset;
        Content->set_offsetMin(min);
        const OrvanEngine::Ref<OrvanEngine::GameObject> content = Content->get_gameObject();
        const auto fitter = GameObjectUtil::GetOrAddComponent<OrvanEngine::UI::ContentSizeFitter>(content);
        // The width comes from the minimum that SizeContent puts on the layout element; the height
        // stays with the offsets set above.
        fitter->set_horizontalFit(OrvanEngine::UI::ContentSizeFitter::FitMode::MinSize);
        fitter->set_verticalFit(OrvanEngine::UI::ContentSizeFitter::FitMode::Unconstrained);
        GameObjectUtil::GetOrAddComponent<OrvanEngine::UI::Image>(content);
        SizeContent();
    }
}

void MaskedBarSetup::SizeContent()
{
    if (!Content || !MaskArea)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> parent = MaskArea->get_parent();
    const auto length = parent ? parent.As<OrvanEngine::RectTransform>() : nullptr;
    // The parent's width is taken because the mask area's own changes with the slider; the area
    // serves only when its parent is no RectTransform. The test below is written so that a width
    // that is no number also returns.
    const float width = (length ? length : MaskArea)->get_rect().width;
    // Not laid out yet: sized when the bar gets its length.
    if (!(width > 0.0f))
        return;
    const auto element = GameObjectUtil::GetOrAddComponent<OrvanEngine::UI::LayoutElement>(Content->get_gameObject());
    // The inset is taken off both ends: 200 wide with an Inset of 4 gives 192. An Inset of 120
    // would give -40, which is held at 0.
    element->set_minWidth(std::max(width - 2.0f * Inset, 0.0f));
    element->set_preferredWidth(std::max(width - 2.0f * Inset, 0.0f));
}
} // namespace Game
