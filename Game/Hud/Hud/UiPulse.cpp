/*
 * Draws fading, growing copies of an image or text behind it, as a pulse. Awake builds a fixed set
 * of echoes; Begin marks one busy and starts its EchoRoutine, which runs a scale tween and an
 * alpha fade, waits out the gap, and then repeats or goes idle. StartEchoes, on enabling, begins
 * the first echo if StartFirst is set, while PulseOnce begins whichever is idle. Play swaps in
 * other settings for a time, and Update puts the saved ones back. The busy flag is what ties these
 * together: it keeps a routine alive and an echo from being picked twice.
 */
#include "Game/Hud/Hud/UiPulse.h"

#include <algorithm>

#include "Game/Config/DeviceTier.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/Time.h"
#include "UILibrary/Graphics/MeshEffects.h"

namespace Game
{
namespace
{
// Tween time mode 2: unscaled frame time.
constexpr int32_t kEchoTimeKind = 2;
} // namespace

// More than a test: below tier 2 it also disables the component. Awake then returns without
// building any echo, so the loops over m_Echoes have nothing to do.
bool UiPulse::TierAllows()
{
    if (DeviceTier::Get() >= 2)
        return true;
    set_enabled(false);
    return false;
}

void UiPulse::Awake()
{
    if (!TierAllows())
        return;
    m_Echoes.clear();
    m_Echoes.reserve(kEchoes);
    // The image wins when both sources are set; the text is then not used at all.
    if (SourceImage)
    {
        // Has to be set before the echoes are made, since FinishEchoObject takes size, pivot and
        // parent from it.
        m_SourceRect = SourceImage->get_rectTransform();
        for (size_t i = 0; i < kEchoes; ++i)
        {
            m_Echoes.emplace_back();
            CreateEchoObject(m_Echoes.back());
            CopyLook(m_Echoes.back());
        }
    }
    else if (SourceText)
    {
        m_SourceRect = SourceText->get_rectTransform();
        // A text's shadow is a separate component that CopyLook does not touch, so it is copied
        // here, once per echo.
        const OrvanEngine::Ref<OrvanEngine::UI::Shadow> shadow = SourceText->GetComponent<OrvanEngine::UI::Shadow>();
        for (size_t i = 0; i < kEchoes; ++i)
        {
            m_Echoes.emplace_back();
            Echo& echo = m_Echoes.back();
            NewEchoObject(echo, OrvanEngine::ToUTF8(SourceText->get_gameObject()->get_name()) + kEchoSuffix);
            echo.text = echo.object->AddComponent<OrvanEngine::UI::Text>();
            if (shadow)
            {
                const OrvanEngine::Ref<OrvanEngine::UI::Shadow> copy = echo.object->AddComponent<OrvanEngine::UI::Shadow>();
                copy->set_effectColor(shadow->get_effectColor());
                copy->set_effectDistance(shadow->get_effectDistance());
                copy->set_useGraphicAlpha(shadow->get_useGraphicAlpha());
            }
            FinishEchoObject(echo);
            CopyLook(echo);
        }
    }
}

void UiPulse::NewEchoObject(Echo& echo, const std::string& name)
{
    echo.object = OrvanEngine::New<OrvanEngine::GameObject>(name);
    echo.object->set_layer(kUiLayer);
    echo.rect = echo.object->AddComponent<OrvanEngine::RectTransform>();
}

void UiPulse::CreateEchoObject(Echo& echo)
{
    // RebuildEchoes comes here with echoes that already have an object; without this the old one
    // would stay in the scene.
    if (echo.object)
        OrvanEngine::Object::Destroy(echo.object);
    NewEchoObject(echo, OrvanEngine::ToUTF8(SourceImage->get_gameObject()->get_name()) + kEchoSuffix);
    echo.image = echo.object->AddComponent<OrvanEngine::UI::Image>();
    // Off until EchoRoutine switches it on after its first yield, so Begin can activate the object
    // a frame before anything is drawn.
    echo.image->set_enabled(false);
    FinishEchoObject(echo);
}

void UiPulse::FinishEchoObject(Echo& echo)
{
    echo.sequencer = echo.object->AddComponent<TweenSequencer>();
    // The tween takes Scale as its target now, and the later Reset passes only easing and
    // duration. A changed Scale therefore needs a new tween, which is why Play and Update rebuild
    // the echoes.
    echo.scaleTween = std::make_shared<Tween>(echo.rect.As<OrvanEngine::Transform>(), kEchoTimeKind, Duration, 0.0f);
    echo.scaleTween->ScaleTo(true, EasingKind, Scale, Scale, Scale);
    echo.group = echo.object->AddComponent<OrvanEngine::CanvasGroup>();
    // The echo covers the source, so it must not take the taps meant for it.
    echo.group->set_interactable(false);
    echo.group->set_blocksRaycasts(false);
    // Laid over the source at its size, then moved beside it, just before it: drawn behind it.
    echo.rect->SetParent(m_SourceRect.As<OrvanEngine::Transform>(), false);
    echo.rect->set_anchorMin(OrvanEngine::Vector2(0.5f, 0.5f));
    echo.rect->set_anchorMax(OrvanEngine::Vector2(0.5f, 0.5f));
    const OrvanEngine::Rect size = m_SourceRect->get_rect();
    echo.rect->set_sizeDelta(OrvanEngine::Vector2(size.width, size.height));
    // Its pivot where the source has its own (the look copy puts the two pivots together): both scale about one point.
    echo.rect->set_pivot(m_SourceRect->get_pivot());
    echo.rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
    if (const OrvanEngine::Ref<OrvanEngine::Transform> parent = m_SourceRect->get_parent())
    {
        // Keeps the world placement while leaving the source, so the echo does not inherit the
        // source's own scaling. Taking the source's sibling index pushes the source one further:
        // at index 3, the echo gets 3 and the source 4.
        echo.rect->SetParent(parent, true);
        echo.rect->SetSiblingIndex(m_SourceRect->GetSiblingIndex());
    }
    echo.object->SetActive(false);
    echo.busy = false;
}

// Called at the start of each pulse as well as after creation, so a sprite, text, colour or
// position changed in between shows in the next pulse.
void UiPulse::CopyLook(Echo& echo)
{
    if (SourceImage && echo.image)
    {
        echo.image->set_sprite(SourceImage->get_sprite());
        echo.image->set_color(SourceImage->get_color());
        echo.image->set_material(SourceImage->get_material());
        echo.image->set_type(SourceImage->get_type());
    }
    else if (SourceText && echo.text)
    {
        echo.text->set_text(SourceText->get_text());
        echo.text->set_color(SourceText->get_color());
        echo.text->set_font(SourceText->get_font());
        echo.text->set_fontStyle(SourceText->get_fontStyle());
        echo.text->set_fontSize(SourceText->get_fontSize());
        echo.text->set_lineSpacing(SourceText->get_lineSpacing());
        echo.text->set_supportRichText(SourceText->get_supportRichText());
        echo.text->set_alignment(SourceText->get_alignment());
        echo.text->set_horizontalOverflow(SourceText->get_horizontalOverflow());
        echo.text->set_verticalOverflow(SourceText->get_verticalOverflow());
        echo.text->set_resizeTextForBestFit(SourceText->get_resizeTextForBestFit());
        echo.text->set_material(SourceText->get_material());
    }
    // World positions, because the echo and the source need not share the same anchors.
    if (echo.rect && m_SourceRect)
        echo.rect->set_position(m_SourceRect->get_position());
}

void UiPulse::SetGraphicEnabled(Echo& echo, bool on)
{
    if (echo.image)
        echo.image->set_enabled(on);
    if (echo.text)
        echo.text->set_enabled(on);
}

void UiPulse::OnEnable() { StartEchoes(); }
void UiPulse::OnDisable() { StopEchoes(); }

// The echoes sit beside the source, under its parent, so destroying this component's object need
// not take them along.
void UiPulse::OnDestroy()
{
    for (Echo& echo : m_Echoes)
        if (echo.object)
            OrvanEngine::Object::Destroy(echo.object);
    m_Echoes.clear();
}

void UiPulse::StartEchoes()
{
    if (!TierAllows())
        return;
    for (Echo& echo : m_Echoes)
    {
        echo.busy = false;
        if (echo.routine)
            StopCoroutine(echo.routine);
        echo.routine = nullptr;
    }
    // Only the first echo starts by itself; the others wait for PulseOnce.
    if (StartFirst && !m_Echoes.empty() && m_Echoes[0].object)
        Begin(0);
}

void UiPulse::StopEchoes()
{
    if (!get_gameObject())
        return;
    for (Echo& echo : m_Echoes)
    {
        if (echo.routine)
            StopCoroutine(echo.routine);
        echo.routine = nullptr;
        echo.busy = false;
        if (echo.object)
            echo.object->SetActive(false);
    }
}

void UiPulse::RebuildEchoes()
{
    if (!SourceImage)
        return;
    for (Echo& echo : m_Echoes)
    {
        CreateEchoObject(echo);
        CopyLook(echo);
    }
}

// The lowest free index, or -1 when all are busy.
int32_t UiPulse::GetIdleEcho() const
{
    for (size_t i = 0; i < m_Echoes.size(); ++i)
        if (!m_Echoes[i].busy)
            return static_cast<int32_t>(i);
    return -1;
}

void UiPulse::PulseOnce()
{
    if (!TierAllows())
        return;
    const int32_t idle = GetIdleEcho();
    // With all echoes busy the request is dropped, not queued.
    if (idle < 0)
        return;
    Begin(static_cast<size_t>(idle));
}

void UiPulse::Begin(size_t index)
{
    Echo& echo = m_Echoes[index];
    // Must come before the routine starts, as the routine ends as soon as it finds its echo not
    // busy.
    echo.busy = true;
    if (echo.object)
        echo.object->SetActive(true);
    // Two routines on one echo would both tick its timer and shorten the pulse.
    if (echo.routine)
        StopCoroutine(echo.routine);
    // The routine gets an index, not a reference, and looks the echo up again after its yields.
    echo.routine = StartCoroutine(EchoRoutine(index));
}

float UiPulse::GetEchoAlpha(size_t echo) const
{
    return echo < m_Echoes.size() && m_Echoes[echo].group ? m_Echoes[echo].group->get_alpha() : 0.0f;
}

OrvanEngine::Enumerator UiPulse::EchoRoutine(size_t index)
{
    co_yield nullptr;
    m_Echoes[index].timer.Restart(Duration);
    for (;;)
    {
        // Waiting, the routine ends: a waiting echo costs no frame steps (each costs the heap) and draws no random pause, so
        // nothing of the fight's stream; PulseOnce starts it again.
        if (!m_Echoes[index].busy)
        {
            // Cleared so that Begin and StopEchoes do not try to stop a routine that has already
            // ended.
            m_Echoes[index].routine = nullptr;
            co_return;
        }
        {
            Echo& echo = m_Echoes[index];
            SetGraphicEnabled(echo, true);
            CopyLook(echo);
            echo.group->set_alpha(1.0f);
            echo.rect->set_localScale(OrvanEngine::Vector3(1, 1, 1));
            echo.scaleTween->Reset(EasingKind, Duration, 0.0f);
            echo.sequencer->Enqueue(echo.scaleTween);
            echo.timer.Restart(Duration);
            ++echo.pulses;
        }
        // Waits for both the tween and the timer, so neither the growth nor the fade is cut short
        // if one finishes a frame earlier.
        while (m_Echoes[index].sequencer->get_IsPlaying() || !m_Echoes[index].timer.get_IsFinished())
        {
            Echo& echo = m_Echoes[index];
            const float c = Easing::Evaluate(EasingKind, echo.timer.get_Progress());
            // Fades as the easing advances: a c of 0.3 gives an alpha of 0.7. The clamp holds
            // easings that overshoot, where a c of 1.1 would give -0.1.
            echo.group->set_alpha(std::clamp(1.0f - c, 0.0f, 1.0f));
            echo.timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime());
            co_yield nullptr;
        }
        m_Echoes[index].group->set_alpha(0.0f);
        // The same timer now measures the pause. The echo is invisible but still busy, so a
        // PulseOnce during the gap picks another one.
        m_Echoes[index].timer.Restart(Gap);
        while (!m_Echoes[index].timer.get_IsFinished())
        {
            m_Echoes[index].timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime());
            co_yield nullptr;
        }
        // Without Loop the next pass of the outer loop finds the echo idle and ends the routine in
        // this same frame. With Loop it stays busy and pulses again.
        if (!Loop)
        {
            Echo& echo = m_Echoes[index];
            echo.busy = false;
            SetGraphicEnabled(echo, false);
        }
    }
}

void UiPulse::Play(float scale, float duration, float gap, float seconds)
{
    // A second play while one runs keeps what the first put aside, the enabled state too: its end restores the pulse as it was before both.
    const bool wasEnabled = get_enabled();
    if (!m_PlayTimer)
    {
        GetSettings(m_SavedScale, m_SavedDuration, m_SavedGap);
        m_SavedEnabled = wasEnabled;
    }
    // A new timer replaces a running one, so a second call counts its own seconds from the start.
    m_PlayTimer.emplace(seconds);
    // Routines are stopped before the rebuild replaces the objects they work on, and the settings
    // are changed before it because the new tweens read them.
    StopEchoes();
    SetSettings(scale, duration, gap);
    RebuildEchoes();
    set_enabled(true);
    // Enabling starts them; an enabled pulse starts them here.
    if (wasEnabled)
        StartEchoes();
}

// Counts the play down in unscaled time. While m_PlayTimer is empty no play is running and there
// is nothing to restore.
void UiPulse::Update()
{
    if (!m_PlayTimer)
        return;
    if (!m_PlayTimer->get_IsFinished())
    {
        m_PlayTimer->Tick(OrvanEngine::Time::get_unscaledDeltaTime());
        return;
    }
    // Settings go back before the rebuild, so the new tweens have the saved scale and duration.
    SetSettings(m_SavedScale, m_SavedDuration, m_SavedGap);
    RebuildEchoes();
    StopEchoes();
    set_enabled(m_SavedEnabled);
    // An already enabled component is not enabled anew by the line above, so its echoes, just
    // stopped, are started here.
    if (m_SavedEnabled)
        StartEchoes();
    // Emptying the timer marks the play as over; the next Play will then save the settings afresh.
    m_PlayTimer.reset();
}

void RegisterUiPulseClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // The echoes are not registered, as Awake builds them at run time from the source and settings
    // given here.
    img.Class<UiPulse>("Game", "UiPulse")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("SourceImage", &UiPulse::SourceImage)
        .Field("SourceText", &UiPulse::SourceText)
        .Field("Scale", &UiPulse::Scale)
        .Field("Duration", &UiPulse::Duration)
        .Field("Gap", &UiPulse::Gap)
        .Field("EasingKind", &UiPulse::EasingKind)
        .Field("Loop", &UiPulse::Loop)
        .Field("StartFirst", &UiPulse::StartFirst)
        .Method("Awake", &UiPulse::Awake)
        .Method("OnEnable", &UiPulse::OnEnable)
        .Method("OnDisable", &UiPulse::OnDisable)
        .Method("OnDestroy", &UiPulse::OnDestroy)
        .Method("Update", &UiPulse::Update);
}
} // namespace Game
