/*
 * Works out a scale factor and a reference pixels-per-unit value and passes them to the Canvas on
 * the same object. Handle runs on enabling and on each Update, leaves a canvas that is not a root
 * alone, and picks one handler by render mode and scale mode. Each handler ends in SetScaleFactor
 * and SetReferencePixelsPerUnit, which remember the last value sent and skip the canvas when it is
 * unchanged. OnDisable uses the same two setters to go back to 1 and 100.
 */
#include "UILibrary/Layout/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "ScriptApi/Display.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Screen.h"

namespace OrvanEngine::UI
{
void CanvasScaler::set_referenceResolution(Vector2 value)
{
    m_ReferenceResolution = value;
    // A zero axis would divide by nothing.
    constexpr float kMinimum = 0.00001f;
    // The sign survives the clamp: -0.000001 becomes -0.00001.
    if (m_ReferenceResolution.x > -kMinimum && m_ReferenceResolution.x < kMinimum)
        m_ReferenceResolution.x = kMinimum * Mathf::Sign(m_ReferenceResolution.x);
    if (m_ReferenceResolution.y > -kMinimum && m_ReferenceResolution.y < kMinimum)
        m_ReferenceResolution.y = kMinimum * Mathf::Sign(m_ReferenceResolution.y);
}

void CanvasScaler::OnEnable()
{
    m_Canvas = GetComponent<Canvas>();
    Handle();
}

void CanvasScaler::OnDisable()
{
    SetScaleFactor(1.0f);
    SetReferencePixelsPerUnit(100.0f);
}

void CanvasScaler::Handle()
{
    if (!m_Canvas || !m_Canvas->get_isRootCanvas())
        return;
    // World space is decided first, so m_UiScaleMode has no effect there.
    if (m_Canvas->get_renderMode() == RenderMode::WorldSpace)
    {
        HandleWorldCanvas();
        return;
    }
    switch (m_UiScaleMode)
    {
    case ScaleMode::ConstantPixelSize: HandleConstantPixelSize(); break;
    case ScaleMode::ScaleWithScreenSize: HandleScaleWithScreenSize(); break;
    case ScaleMode::ConstantPhysicalSize: HandleConstantPhysicalSize(); break;
    default: break;
    }
}

void CanvasScaler::HandleWorldCanvas()
{
    SetScaleFactor(m_DynamicPixelsPerUnit);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPixelSize()
{
    SetScaleFactor(m_ScaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleScaleWithScreenSize()
{
    Vector2 screenSize(static_cast<float>(Screen::get_width()), static_cast<float>(Screen::get_height()));
    const int32_t displayIndex = m_Canvas->get_targetDisplay();
    // Display 0 keeps the Screen size, and so does an index beyond the end of the display array.
    if (displayIndex > 0)
    {
        const Ref<Array<Ref<Display>>> displays = Display::get_displays();
        if (displays && displayIndex < displays->Length())
        {
            const Ref<Display> disp = (*displays)[displayIndex];
            screenSize = Vector2(static_cast<float>(disp->get_renderingWidth()), static_cast<float>(disp->get_renderingHeight()));
        }
    }
    float scaleFactor = 0.0f;
    switch (m_ScreenMatchMode)
    {
    case ScreenMatchMode::MatchWidthOrHeight:
    {
        // Averaging logarithms lets opposite ratios cancel. With a match of 0.5, twice the
        // reference width and half its height give 1 and -1, average 0 and scale 1, where a plain
        // average of the ratios would give 1.25.
        const float logWidth = std::log2(screenSize.x / m_ReferenceResolution.x);
        const float logHeight = std::log2(screenSize.y / m_ReferenceResolution.y);
        const float logWeightedAverage = Mathf::Lerp(logWidth, logHeight, m_MatchWidthOrHeight);
        scaleFactor = std::pow(2.0f, logWeightedAverage);
        break;
    }
    case ScreenMatchMode::Expand:
        // For a 1600x900 screen and an 800x600 reference the ratios are 2 and 1.5: Expand takes
        // 1.5, Shrink takes 2.
        scaleFactor = std::min(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
        break;
    case ScreenMatchMode::Shrink:
        scaleFactor = std::max(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
        break;
    }
    SetScaleFactor(scaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPhysicalSize()
{
    const float currentDpi = Screen::get_dpi();
    // A reported dpi of 0 counts as unknown.
    const float dpi = currentDpi == 0.0f ? m_FallbackScreenDPI : currentDpi;
    float targetDPI = 1.0f;
    switch (m_PhysicalUnit)
    {
    case Unit::Centimeters: targetDPI = 2.54f; break;
    case Unit::Millimeters: targetDPI = 25.4f; break;
    case Unit::Inches: targetDPI = 1.0f; break;
    case Unit::Points: targetDPI = 72.0f; break;
    case Unit::Picas: targetDPI = 6.0f; break;
    }
    // In points, a 144 dpi screen gives 144 / 72 = 2. With the default fields the reference value
    // is then 100 * 72 / 96 = 75.
    SetScaleFactor(dpi / targetDPI);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit * targetDPI / m_DefaultSpriteDPI);
}

void CanvasScaler::SetScaleFactor(float scaleFactor)
{
    // Without a canvas the remembered value stays as it was, so a value that was not delivered is
    // not taken for one already sent.
    if (scaleFactor == m_PrevScaleFactor || !m_Canvas)
        return;
    m_Canvas->set_scaleFactor(scaleFactor);
    m_PrevScaleFactor = scaleFactor;
}

void CanvasScaler::SetReferencePixelsPerUnit(float referencePixelsPerUnit)
{
    if (referencePixelsPerUnit == m_PrevReferencePixelsPerUnit || !m_Canvas)
        return;
    m_Canvas->set_referencePixelsPerUnit(referencePixelsPerUnit);
    m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
}
} // namespace OrvanEngine::UI
