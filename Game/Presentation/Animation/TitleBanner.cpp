/*
 * Shows a title and subtitle by running one coroutine per Show. Show stops the routine held in
 * m_Routine, packs its arguments into one value and starts either the installed factory's routine
 * or DefaultRoutine. The default routine fills the labels, scales the content up, waits, then
 * hides it and clears the handle. Awake takes the object's own transform as the content, which
 * Hide and the routine scale.
 */
#include "Game/Presentation/Animation/TitleBanner.h"

#include <algorithm>

#include "Game/Base/GameLog.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
namespace
{
// One factory shared by every banner; being a function-local static, it is constructed on first
// use, whenever SetRoutineFactory is first called.
TitleBanner::RoutineFactory& BannerFactory()
{
    static TitleBanner::RoutineFactory factory;
    return factory;
}
} // namespace

void TitleBanner::SetRoutineFactory(RoutineFactory factory) { BannerFactory() = std::move(factory); }

void TitleBanner::Awake() { m_Content = get_transform(); }

void TitleBanner::Hide()
{
    if (m_Content != nullptr)
        m_Content->set_localScale(OrvanEngine::Vector3(0, 0, 0));
}

void TitleBanner::Show(const std::string& title, const std::string& subtitle, int32_t style, std::optional<OrvanEngine::Color> colour, float start, float end)
{
    const OrvanEngine::Ref<OrvanEngine::MonoBehaviour> host(this);
    // Must come before the new start: an old routine left running would keep writing the scale,
    // then hide the new banner and clear its handle.
    CoroutineHelper::Stop(host, m_Routine);
    const TitleBannerShow show{title, subtitle, colour.value_or(OrvanEngine::Color::get_white()), start, end, style};
    const OrvanEngine::Ref<TitleBanner> self(this);
    Log("TitleBanner: " + title + " / " + subtitle + " (style " + std::to_string(style) + ")");
    // DefaultRoutine takes show by value, so its coroutine keeps a copy after this local is gone;
    // a factory's routine receives a reference and must copy what it needs past its first
    // suspension.
    m_Routine = CoroutineHelper::Start(host, BannerFactory() ? BannerFactory()(show, self) : DefaultRoutine(show, self));
}

// Grows the content from the start scale to the end scale, holds, then hides it (unscaled time:
// a banner over a paused fight still shows).
OrvanEngine::Enumerator TitleBanner::DefaultRoutine(TitleBannerShow show, OrvanEngine::Ref<TitleBanner> banner)
{
    if (banner->titleText != nullptr)
    {
        banner->titleText->set_text(OrvanEngine::MakeString(show.title));
        banner->titleText->set_color(show.colour);
    }
    if (banner->subtitleText != nullptr)
        banner->subtitleText->set_text(OrvanEngine::MakeString(show.subtitle));
    const OrvanEngine::Ref<OrvanEngine::Transform> content = banner->get_Content();
    for (float t = 0.0f;; t += OrvanEngine::Time::get_unscaledDeltaTime())
    {
        const float p = std::clamp(t / kGrowSeconds, 0.0f, 1.0f);
        // From 0 to 1 with t at 0.05 of 0.2 seconds, p and s are 0.25; a late frame at t = 0.25 is
        // clamped to exactly the end scale.
        const float s = show.start + (show.end - show.start) * p;
        if (content != nullptr)
            content->set_localScale(OrvanEngine::Vector3(s, s, 1));
        // Tested after the scale is set, so the end scale is on the content before the hold
        // begins.
        if (p >= 1.0f)
            break;
        co_yield nullptr;
    }
    for (float t = 0.0f; t < kHoldSeconds; t += OrvanEngine::Time::get_unscaledDeltaTime())
        co_yield nullptr;
    banner->Hide();
    banner->RoutineEnded();
}
} // namespace Game
