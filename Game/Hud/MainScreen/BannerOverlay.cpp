/*
 * Runs a full banner show as one coroutine: the panel unfolds, the title and subtitle fade in or
 * are stamped on with thuds and camera shakes, all hold, then fade and fold away. Play starts it
 * and replaces a show still running; Routine drives the stages and waits for Wait, ScalePanel and
 * Stamp in turn. These helpers share m_Clock, which measures the hold, and compare their
 * generation with m_Generation, so their loops end once a newer Play has begun. Stage lengths are
 * multiples of unit.
 */
#include "Game/Hud/MainScreen/BannerOverlay.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Hud/CharacterViews/CharacterSoundView.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
float BannerEaseOut(float t)
{
    // Cubic ease-out, fast first and slow at the end: t = 0.5 gives 1 - 0.125 = 0.875. Clamping
    // keeps a late frame from overshooting.
    const float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
    return 1.0f - u * u * u;
}

// Real seconds, so the banner runs its course whatever the time scale.
float BannerStep(float seconds)
{
    // Without a usable frame time the step is the length passed in. The loops pass their whole
    // stage, so they end after one step instead of never advancing.
    const float dt = ScreenFrameTime();
    return std::isfinite(dt) && dt > 0.0f ? dt : seconds;
}
} // namespace

OrvanEngine::Ref<BannerOverlay> BannerOverlay::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    Core::IAssetLoader* loader = Core::ServiceRegistry::get_AssetLoader();
    if (!loader || !ResourceUtil::Exists(kPrefabPath))
        return nullptr;
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = loader->Instantiate(kPrefabPath);
    const OrvanEngine::Ref<BannerOverlay> banner = go ? go->GetComponentInChildren<BannerOverlay>(true) : nullptr;
    if (!banner)
    {
        LogWarning(std::string(kLogPrefix) + "the prefab " + kPrefabPath + " has no banner");
        return nullptr;
    }
    if (parent)
        go->get_transform()->SetParent(parent, false);
    // The banner stays hidden until Routine shows it.
    banner->SetShown(false);
    return banner;
}

void BannerOverlay::SetShown(bool shown)
{
    // Just the graphics are switched, not the game object, so hiding the banner does not
    // deactivate the component that runs the coroutine.
    if (Background)
        Background->set_enabled(shown);
    if (TitleText)
        TitleText->set_enabled(shown);
    if (SubtitleText)
        SubtitleText->set_enabled(shown);
}

void BannerOverlay::Play(const std::string& title, const std::string& subtitle, int32_t style, OrvanEngine::Color colour, float delay, float unit)
{
    if (m_Routine)
        StopCoroutine(m_Routine);
    m_Routine = nullptr;
    // A stopped routine must not touch the banner the new one runs.
    const int32_t generation = ++m_Generation;
    m_Playing = true;
    // Any style other than kStamp is played as plain.
    m_Style = style == kStamp ? kStamp : kPlain;
    m_Shakes = m_Sounds = 0;
    // A bad delay becomes 0, and a unit that is zero, negative or not finite becomes 1, so the
    // stage lengths stay positive.
    m_Routine = StartCoroutine(Routine(title, subtitle, m_Style, colour, std::isfinite(delay) ? delay : 0.0f,
                                       std::isfinite(unit) && unit > 0.0f ? unit : 1.0f, generation));
}

OrvanEngine::Enumerator BannerOverlay::Wait(float seconds, int32_t generation)
{
    // waited ends this loop while m_Clock carries on across stages, so both advance by the same
    // step.
    for (float waited = 0.0f; waited < seconds && generation == m_Generation; waited += BannerStep(seconds))
    {
        co_yield nullptr;
        m_Clock += BannerStep(seconds);
    }
}

OrvanEngine::Enumerator BannerOverlay::ScalePanel(float from, float to, float seconds, int32_t generation)
{
    float elapsed = 0.0f;
    // The elapsed < seconds test also keeps the division below from dividing by zero: a stage of
    // no length skips straight to the final scale.
    while (Panel && elapsed < seconds && generation == m_Generation)
    {
        const float y = from + (to - from) * BannerEaseOut(elapsed / seconds);
        Panel->set_localScale(OrvanEngine::Vector3(1.0f, y, 1.0f));
        co_yield nullptr;
        elapsed += BannerStep(seconds);
        m_Clock += BannerStep(seconds);
    }
    // The last frame rarely lands on the exact end, so the target is set outright, unless a newer
    // show now owns the panel.
    if (Panel && generation == m_Generation)
        Panel->set_localScale(OrvanEngine::Vector3(1.0f, to, 1.0f));
}

OrvanEngine::Enumerator BannerOverlay::Stamp(OrvanEngine::Ref<OrvanEngine::RectTransform> part, float seconds, int32_t generation)
{
    float elapsed = 0.0f;
    while (part && elapsed < seconds && generation == m_Generation)
    {
        // Goes from kStampScale down to 1; halfway through, an eighth of the difference is left.
        const float s = kStampScale + (1.0f - kStampScale) * BannerEaseOut(elapsed / seconds);
        part->set_localScale(OrvanEngine::Vector3(s, s, s));
        co_yield nullptr;
        elapsed += BannerStep(seconds);
        m_Clock += BannerStep(seconds);
    }
    if (part && generation == m_Generation)
        part->set_localScale(OrvanEngine::Vector3(1, 1, 1));
}

void BannerOverlay::Thud(float delay, float pitch)
{
    // Counted even when there is no audio to play it, unlike a shake, which counts once a camera
    // is found.
    ++m_Sounds;
    if (Hud::IGameAudio* audio = Hud::CurrentGameAudio())
        audio->PlayById(kStampSound, Hud::PlayParams::Pitch(pitch, pitch).Delay(delay, delay));
}

void BannerOverlay::ShakeCamera(float strength, float decay)
{
    // The scene camera ignores a shake while a menu is open.
    SceneViewManager* views = SceneViewManager::Current();
    const OrvanEngine::Ref<SceneCamera> camera = views ? views->get_SceneCamera() : nullptr;
    if (!camera)
        return;
    ++m_Shakes;
    camera->Shake(strength, decay);
}

namespace
{
OrvanEngine::Ref<OrvanEngine::RectTransform> BannerPart(const OrvanEngine::Ref<OrvanEngine::RectTransform>& set, const OrvanEngine::Ref<OrvanEngine::UI::Text>& text)
{
    if (set)
        return set;
    return text ? text->get_rectTransform() : nullptr;
}
} // namespace

// The strings are taken by value because the coroutine outlives the call to Play, whose references
// may be gone by the next frame.
OrvanEngine::Enumerator BannerOverlay::Routine(std::string title, std::string subtitle, int32_t style, OrvanEngine::Color colour, float delay, float unit,
                                               int32_t generation)
{
    get_transform()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    if (Panel)
        Panel->set_localScale(OrvanEngine::Vector3(1, 0, 1));
    if (TitleFader)
        TitleFader->SetHidden(true);
    if (SubtitleFader)
        SubtitleFader->SetHidden(true);
    // Each stamp moves its own part if one is set, otherwise the text itself. Scales are reset
    // since a show stopped midway may have left them enlarged.
    const OrvanEngine::Ref<OrvanEngine::RectTransform> first = BannerPart(FirstStamp, TitleText), second = BannerPart(SecondStamp, SubtitleText);
    for (const auto& part : {first, second})
        if (part)
            part->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    const std::string shownTitle = ToUpperInvariant(title);
    const std::string shownSubtitle = ToUpperInvariant(subtitle);
    if (TitleText)
        TitleText->set_text(OrvanEngine::String::New(shownTitle));
    if (SubtitleText)
    {
        SubtitleText->set_text(OrvanEngine::String::New(shownSubtitle));
        // Without a title the subtitle takes the middle; with one it moves by kSubtitleDrop.
        SubtitleText->get_rectTransform()->set_anchoredPosition(OrvanEngine::Vector2(0, title.empty() ? 0.0f : kSubtitleDrop));
    }
    if (Background)
    {
        Background->set_color(colour);
        // White keeps the panel's own look; any other colour tints it.
        const bool white = colour.r == 1.0f && colour.g == 1.0f && colour.b == 1.0f && colour.a == 1.0f;
        Background->set_material(white ? OrvanEngine::Ref<OrvanEngine::Material>()
                                       : Ui::ServiceRegistry::GetObject(Ui::UiService::OverlayMaterial).As<OrvanEngine::Material>());
    }
    SetShown(true);
    Log(std::string(kLogPrefix) + "\"" + shownTitle + "\" and \"" + shownSubtitle + "\"" + (style == kStamp ? " stamped" : "") + " at frame " +
        std::to_string(OrvanEngine::Time::get_frameCount()));
    // The graphics are on by now but the panel has zero height, so nothing of it opens before the
    // next frame, even with no delay.
    co_yield nullptr;
    if (delay > 0.0f)
        GAME_RUN_TO_END(Wait(delay, generation));
    m_Clock = 0.0f;
    GAME_RUN_TO_END(ScalePanel(0.0f, 1.0f, 0.35f * unit, generation));
    // Fills the opening up to half a unit: 0.35 for the unfolding and 0.15 here.
    GAME_RUN_TO_END(Wait(0.5f * unit - 0.35f * unit, generation));
    // The hold counts from the opening's end, so a stamp's own second shortens it.
    const float holdEnd = m_Clock + 2.0f * unit;
    if (style != kStamp)
    {
        if (TitleFader)
            TitleFader->FadeIn(0.3f * unit, 0.0f);
        if (SubtitleFader)
            SubtitleFader->FadeIn(0.3f * unit, 0.0f);
    }
    else
    {
        GAME_RUN_TO_END(Wait(0.25f * unit, generation));
        Thud(0.1f * unit, 0.9f);
        if (first)
            first->set_localScale(OrvanEngine::Vector3(kStampScale, kStampScale, kStampScale));
        if (TitleFader)
            TitleFader->SetHidden(false);
        // Shows the part at full stamp size for a frame before it shrinks. That frame is added to
        // m_Clock by hand, as no helper counts it.
        co_yield nullptr;
        m_Clock += BannerStep(unit);
        ShakeCamera(0.1f, 0.01f);
        GAME_RUN_TO_END(Stamp(first, 0.1f * unit, generation));
        // The title's stamp took 0.1 of its 0.3 units, so 0.2 are left before the subtitle lands.
        GAME_RUN_TO_END(Wait(0.3f * unit - 0.1f * unit, generation));
        ShakeCamera(0.2f, 0.01f);
        Thud(0.1f * unit, 0.8f);
        if (second)
            second->set_localScale(OrvanEngine::Vector3(kStampScale, kStampScale, kStampScale));
        if (SubtitleFader)
            SubtitleFader->SetHidden(false);
        co_yield nullptr;
        m_Clock += BannerStep(unit);
        GAME_RUN_TO_END(Stamp(second, 0.1f * unit, generation));
        // Three fading aftershocks, 0.1 units apart.
        for (const float strength : {0.03f, 0.02f, 0.01f})
        {
            ShakeCamera(strength, 0.001f);
            GAME_RUN_TO_END(Wait(0.1f * unit, generation));
        }
    }
    // A replaced show stops here, so it neither raises the event nor goes on to the hold. The
    // event marks the start of the hold, not the end of the banner.
    if (generation != m_Generation)
        co_return;
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
        events->RaiseModeTrigger();
    // With unit 1, plain texts get the full 2 seconds, while the stamps use up about 0.95 of them
    // and leave roughly 1.05.
    for (; m_Clock < holdEnd && generation == m_Generation; m_Clock += BannerStep(2.0f * unit))
        co_yield nullptr;
    // The texts fade in 0.15 units and the panel folds in 0.2, so they are gone before it closes.
    if (TitleFader)
        TitleFader->FadeOut(0.15f * unit, 0.0f);
    if (SubtitleFader)
        SubtitleFader->FadeOut(0.15f * unit, 0.0f);
    GAME_RUN_TO_END(ScalePanel(1.0f, 0.0f, 0.2f * unit, generation));
    if (generation != m_Generation)
        co_return;
    // Reached by a show that ran to its end. Clearing m_Routine spares the next Play from stopping
    // a finished coroutine.
    SetShown(false);
    m_Playing = false;
    m_Routine = nullptr;
    Log(std::string(kLogPrefix) + "hidden at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}
} // namespace Game
