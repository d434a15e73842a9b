/*
 * Connects two self-sizing components to the enable, resize and layout callbacks.
 * ContentSizeFitter's callbacks ask for a rebuild, whose layout calls then size one axis each,
 * while AspectRatioFitter resizes at once and leaves its layout calls empty.
 */
#pragma once
// Rectangles that size themselves: to what their content asks for, or to a
// fixed aspect ratio (one side following the other, or fitted to the parent).
#include <cstdint>

#include "ScriptApi/RectTransform.h"
#include "UILibrary/EventSystem/UIBehaviour.h"
#include "UILibrary/Layout/LayoutInterfaces.h"

namespace OrvanEngine::UI
{
class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController
{
public:
    enum class FitMode : int32_t
    {
        Unconstrained = 0,
        MinSize = 1,
        PreferredSize = 2,
    };

    FitMode get_horizontalFit() const { return m_HorizontalFit; }
    void set_horizontalFit(FitMode value);
    FitMode get_verticalFit() const { return m_VerticalFit; }
    void set_verticalFit(FitMode value);
    Ref<RectTransform> get_rectTransform() const;

    void SetLayoutHorizontal() override { HandleSelfFittingAlongAxis(0); }
    void SetLayoutVertical() override { HandleSelfFittingAlongAxis(1); }
    void OnEnable() override { SetDirty(); }
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }

    // Assigning these fields directly skips the SetDirty that the setters make.
    FitMode m_HorizontalFit = FitMode::Unconstrained;
    FitMode m_VerticalFit = FitMode::Unconstrained;

protected:
    void SetDirty();

private:
    void HandleSelfFittingAlongAxis(int32_t axis);
    // Mutable because the const get_rectTransform fills it on first use.
    mutable Ref<RectTransform> m_Rect;
};

class AspectRatioFitter : public UIBehaviour, public ILayoutSelfController
{
public:
    enum class AspectMode : int32_t
    {
        // UpdateRect leaves the rectangle untouched in this mode.
        None = 0,
        WidthControlsHeight = 1,
        HeightControlsWidth = 2,
        FitInParent = 3,
        EnvelopeParent = 4,
    };

    AspectMode get_aspectMode() const { return m_AspectMode; }
    void set_aspectMode(AspectMode value);
    float get_aspectRatio() const { return m_AspectRatio; }
    void set_aspectRatio(float value);
    Ref<RectTransform> get_rectTransform() const;

    // Nothing to do in the layout pass, since UpdateRect has already set the size.
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}
    void OnEnable() override { SetDirty(); }
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { UpdateRect(); }
    void UpdateRect();

    AspectMode m_AspectMode = AspectMode::None;
    // Width divided by height, so 2 is twice as wide as high. UpdateRect divides by it in some
    // modes, so it must not be zero.
    float m_AspectRatio = 1.0f;

protected:
    // Takes effect immediately, unlike the content fitter's SetDirty, which marks the rectangle
    // for a later rebuild.
    void SetDirty() { UpdateRect(); }

private:
    Vector2 GetParentSize() const;
    float GetSizeDeltaToProduceSize(float size, int32_t axis) const;
    mutable Ref<RectTransform> m_Rect;
};
} // namespace OrvanEngine::UI
