/*
 * Builds and drives a canvas of three layers, a full-screen sheet, a caption and a countdown, each
 * under a fader of its own. Build makes the objects in code and fills the component's public
 * references; the setters work through those references and pass over one that is empty. The shown
 * flag and the two texts are also kept as plain members, so they tell what was last asked for, not
 * how far a fade has come. Current looks below the tutorial runner, so an overlay built under
 * another parent is not found by it.
 */
#include "Game/Tutorials/TutorialScreenOverlay.h"

#include "Game/Tutorials/TextShadowPresets.h"
#include "Game/Tutorials/TutorialRunner.h"

#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Layout/CanvasScaler.h"

namespace Game
{
namespace tutorial_overlay_detail
{
using OrvanEngine::Ref;
using OrvanEngine::Vector2;

// The anchors are fractions of the parent, and with a zero size and offset the part fills exactly
// the box between them: {0.05, 0.55} to {0.95, 0.7} gives 90% of the width and 15% of the height,
// at whatever resolution.
Ref<OrvanEngine::RectTransform> OverlayPart(const Ref<OrvanEngine::Transform>& parent, const char* name, Vector2 min, Vector2 max)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
    rect->SetParent(parent, false);
    rect->set_anchorMin(min);
    rect->set_anchorMax(max);
    rect->set_sizeDelta(Vector2(0, 0));
    rect->set_anchoredPosition(Vector2(0, 0));
    return rect;
}

// A hidden group with a fader.
Ref<CanvasFader> OverlayGroup(const Ref<OrvanEngine::RectTransform>& rect)
{
    // Hidden means two things here: alpha 0, and no raycasts, without which the unseen full-screen
    // sheet would still catch the taps meant for what lies below it.
    Ref<OrvanEngine::CanvasGroup> group = rect->get_gameObject()->AddComponent<OrvanEngine::CanvasGroup>();
    group->set_alpha(0.0f);
    group->set_blocksRaycasts(false);
    Ref<CanvasFader> fader = rect->get_gameObject()->AddComponent<CanvasFader>();
    fader->Group = group;
    return fader;
}

Ref<OrvanEngine::UI::Text> OverlayLabel(const Ref<OrvanEngine::RectTransform>& rect, int32_t size)
{
    Ref<OrvanEngine::UI::Text> text = rect->get_gameObject()->AddComponent<OrvanEngine::UI::Text>();
    text->AssignDefaultFont();
    text->set_fontSize(size);
    text->set_alignment(OrvanEngine::UI::TextAnchor::MiddleCenter);
    text->set_color(OrvanEngine::Color(1, 1, 1, 1));
    return text;
}
} // namespace tutorial_overlay_detail

OrvanEngine::Ref<TutorialScreenOverlay> TutorialScreenOverlay::Build(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    using namespace tutorial_overlay_detail;
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("TutorialOverlay");
    Ref<OrvanEngine::RectTransform> root = go->AddComponent<OrvanEngine::RectTransform>();
    if (parent)
        root->SetParent(parent, false);
    Ref<OrvanEngine::Canvas> canvas = go->AddComponent<OrvanEngine::Canvas>();
    canvas->set_renderMode(OrvanEngine::RenderMode::ScreenSpaceOverlay);
    canvas->set_sortingOrder(kSortingOrder);
    // Fitted to the HUD's height, as the HUD is.
    Ref<OrvanEngine::UI::CanvasScaler> scaler = go->AddComponent<OrvanEngine::UI::CanvasScaler>();
    scaler->m_UiScaleMode = OrvanEngine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // A match of 1 scales by height alone: on a screen twice as high as the reference the 96-point
    // caption is drawn at 192, however wide the screen is.
    scaler->m_MatchWidthOrHeight = 1.0f;
    scaler->set_referenceResolution(Vector2(CanvasMenuBase::kReferenceWidth, CanvasMenuBase::kWideReferenceHeight));
    go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    Ref<TutorialScreenOverlay> overlay = go->AddComponent<TutorialScreenOverlay>();
    const Ref<OrvanEngine::Transform> top(root.Get());

    // Made first, so it is drawn below its later siblings and the caption and countdown stay
    // readable on top of it.
    Ref<OrvanEngine::RectTransform> black = OverlayPart(top, "Overlay", {0, 0}, {1, 1});
    overlay->OverlayImage = black->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    // The colour stays opaque; how much of the sheet shows is left to the group's alpha.
    overlay->OverlayImage->set_color(OrvanEngine::Color(0, 0, 0, 1));
    overlay->Overlay = OverlayGroup(black);

    Ref<OrvanEngine::RectTransform> caption = OverlayPart(top, "DefeatCaption", {0.05f, 0.55f}, {0.95f, 0.7f});
    // One line across the portrait screen.
    overlay->CaptionText = OverlayLabel(caption, 96);
    caption->get_gameObject()->AddComponent<TextShadowStrong>();
    overlay->CaptionGroup = OverlayGroup(caption);

    Ref<OrvanEngine::RectTransform> countdown = OverlayPart(top, "Countdown", {0.3f, 0.35f}, {0.7f, 0.52f});
    overlay->CountdownText = OverlayLabel(countdown, 200);
    countdown->get_gameObject()->AddComponent<TextShadowLow>();
    overlay->CountdownGroup = OverlayGroup(countdown);
    return overlay;
}

TutorialScreenOverlay* TutorialScreenOverlay::Current()
{
    TutorialRunner* runner = TutorialRunner::Current();
    return runner ? runner->GetComponentInChildren<TutorialScreenOverlay>().Get() : nullptr;
}

OrvanEngine::Ref<OrvanEngine::Coroutine> TutorialScreenOverlay::SetOverlay(bool shown, float seconds)
{
    // Set before the fader is looked at and before a fade runs, so the flag changes with the
    // request and not at the fade's end.
    m_OverlayShown = shown;
    if (!Overlay)
        return nullptr;
    if (seconds <= 0.0f)
    {
        Overlay->FadeTo(shown ? 1.0f : 0.0f, 0.0f, 0.0f);
        return nullptr;
    }
    return shown ? Overlay->FadeIn(seconds, 0.0f) : Overlay->FadeOut(seconds, 0.0f);
}

void TutorialScreenOverlay::SetOverlayColour(const OrvanEngine::Color& colour)
{
    if (OverlayImage)
        OverlayImage->set_color(colour);
}

void TutorialScreenOverlay::SetCaption(const std::string& text)
{
    // Kept even when there is no text widget, so the getter answers with the last text asked for.
    m_Caption = text;
    if (CaptionText)
        CaptionText->set_text(OrvanEngine::String::New(text));
}

void TutorialScreenOverlay::SetCountdown(const std::string& text)
{
    m_Countdown = text;
    if (CountdownText)
        CountdownText->set_text(OrvanEngine::String::New(text));
}

// Besides hiding the groups this gives the sheet its opaque black back, or a routine that failed
// with a white sheet would pass the white on to the next one.
void TutorialScreenOverlay::HideAll()
{
    m_OverlayShown = false;
    SetOverlayColour(OrvanEngine::Color(0, 0, 0, 1));
    for (const OrvanEngine::Ref<CanvasFader>& fader : {Overlay, CaptionGroup, CountdownGroup})
        if (fader)
            fader->FadeTo(0.0f, 0.0f, 0.0f);
    SetCaption("");
    SetCountdown("");
}
} // namespace Game
