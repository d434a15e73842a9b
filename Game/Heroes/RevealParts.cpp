/*
 * Drives the scale of a set of parts through their tween sequencers. Add fills the map that the
 * other methods look parts up in, so a part not added is skipped by Pop. StartReveal runs Play as
 * a coroutine and keeps its handle in m_Reveal; Hide and a second StartReveal use that handle to
 * stop it.
 */
#include "Game/Heroes/RevealParts.h"

#include <utility>

#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Menus/MenuBase.h"

namespace Game
{
void RevealParts::Add(const OrvanEngine::Ref<OrvanEngine::Transform>& part, bool shareItsSequencer)
{
    if (!part)
        return;
    OrvanEngine::Ref<TweenSequencer> sequencer = part->get_gameObject()->GetComponent<TweenSequencer>();
    // Such a part stays out of the map, so ScaleAll, Pop and ShrinkAll leave it alone.
    if (sequencer && !shareItsSequencer)
        return;
    if (!sequencer)
        sequencer = part->get_gameObject()->AddComponent<TweenSequencer>();
    // Adding a part twice changes nothing: emplace keeps the entry already there.
    m_Sequencers.emplace(part->get_gameObject()->GetInstanceID(), sequencer);
}

void RevealParts::ScaleAll(float scale)
{
    for (const auto& entry : m_Sequencers)
        if (entry.second)
        {
            // Cleared before the scale is set, or a tween still running could write over it.
            entry.second->Clear();
            if (const OrvanEngine::Ref<OrvanEngine::Transform> t = entry.second->get_Transform())
                t->set_localScale(OrvanEngine::Vector3(scale, scale, scale));
        }
}

void RevealParts::Pop(const OrvanEngine::Ref<OrvanEngine::Transform>& part, float duration, int32_t ease)
{
    const auto found = part ? m_Sequencers.find(part->get_gameObject()->GetInstanceID()) : m_Sequencers.end();
    if (found == m_Sequencers.end() || !found->second)
        return;
    auto tween = std::make_shared<Tween>(part, kUnscaled, duration, 0.0f);
    tween->ScaleTo(true, ease, 1.0f, 1.0f, 1.0f);
    found->second->Enqueue(tween);
}

void RevealParts::ShrinkAll(float duration, int32_t ease)
{
    for (const auto& entry : m_Sequencers)
        if (entry.second && entry.second->get_Transform())
        {
            auto tween = std::make_shared<Tween>(entry.second->get_Transform(), kUnscaled, duration, 0.0f);
            tween->ScaleTo(true, ease, 0.0f, 0.0f, 0.0f);
            entry.second->Enqueue(tween);
        }
}

void RevealParts::StartReveal(OrvanEngine::MonoBehaviour& owner, const OrvanEngine::Ref<MenuImageFader>& backdrop, std::vector<RevealStep> steps, std::string doneLine)
{
    if (m_Reveal)
        owner.StopCoroutine(m_Reveal);
    m_Reveal = owner.StartCoroutine(Play(backdrop, std::move(steps), std::move(doneLine)));
}

OrvanEngine::Enumerator RevealParts::Play(OrvanEngine::Ref<MenuImageFader> backdrop, std::vector<RevealStep> steps, std::string doneLine)
{
    if (backdrop)
        backdrop->FadeTo(0, kBackdropFadeIn, kBackdropAlpha);
    GAME_RUN_TO_END(WaitSeconds::Create(kFirstWait));
    for (const RevealStep& step : steps)
    {
        if (step.Part)
            step.Part->set_localScale(step.From);
        // The From scale gets a frame of its own before the pop is queued.
        co_yield nullptr;
        Pop(step.Part, step.Duration, step.Ease);
        if (step.WaitAfter > 0.0f)
            GAME_RUN_TO_END(WaitSeconds::Create(step.WaitAfter));
    }
    // Marks the reveal as over: get_IsRevealing turns false, and a later Hide or StartReveal has
    // no finished coroutine to stop.
    m_Reveal = nullptr;
    Log(doneLine);
}

OrvanEngine::Enumerator RevealParts::Hide(OrvanEngine::MonoBehaviour& owner, OrvanEngine::Ref<MenuImageFader> backdrop, bool immediate)
{
    if (m_Reveal)
    {
        owner.StopCoroutine(m_Reveal);
        m_Reveal = nullptr;
    }
    if (immediate)
    {
        if (backdrop)
            backdrop->SetHidden(true);
        co_return;
    }
    if (backdrop)
        backdrop->FadeTo(0, kHideDuration, 0.0f);
    // Queued behind whatever the reveal left running on each part.
    ShrinkAll(kHideDuration, kBackIn);
    // Only the backdrop is waited for. Without one the coroutine ends as soon as the shrinks are
    // queued.
    while (backdrop && backdrop->get_IsFading())
        co_yield nullptr;
}
} // namespace Game
