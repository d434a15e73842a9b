#pragma once
// The parts a reveal window brings in one after another: a tween sequencer each, kept by
// the part's object id. Every part is set to nothing at once, popped to full size one by
// one, and shrunk away together (queued behind what each part still runs).
#include <cstdint>
#include <map>
#include <memory>

#include "Game/Presentation/Tweens/Tween.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
class RevealParts
{
public:
    // A part already carrying a sequencer shares it (shareItsSequencer) or is left to it.
    void Add(const OrvanEngine::Ref<OrvanEngine::Transform>& part, bool shareItsSequencer)
    {
        if (!part)
            return;
        OrvanEngine::Ref<TweenSequencer> sequencer = part->get_gameObject()->GetComponent<TweenSequencer>();
        if (sequencer && !shareItsSequencer)
            return;
        if (!sequencer)
            sequencer = part->get_gameObject()->AddComponent<TweenSequencer>();
        m_Sequencers.emplace(part->get_gameObject()->GetInstanceID(), sequencer);
    }
    bool empty() const { return m_Sequencers.empty(); }
    // Stops what each part runs and sets it to the scale.
    void ScaleAll(float scale)
    {
        for (const auto& entry : m_Sequencers)
            if (entry.second)
            {
                entry.second->Clear();
                if (const OrvanEngine::Ref<OrvanEngine::Transform> t = entry.second->get_Transform())
                    t->set_localScale(OrvanEngine::Vector3(scale, scale, scale));
            }
    }
    void Pop(const OrvanEngine::Ref<OrvanEngine::Transform>& part, float duration, int32_t ease)
    {
        const auto found = part ? m_Sequencers.find(part->get_gameObject()->GetInstanceID()) : m_Sequencers.end();
        if (found == m_Sequencers.end() || !found->second)
            return;
        auto tween = std::make_shared<Tween>(part, kUnscaled, duration, 0.0f);
        tween->ScaleTo(true, ease, 1.0f, 1.0f, 1.0f);
        found->second->Enqueue(tween);
    }
    void ShrinkAll(float duration, int32_t ease)
    {
        for (const auto& entry : m_Sequencers)
            if (entry.second && entry.second->get_Transform())
            {
                auto tween = std::make_shared<Tween>(entry.second->get_Transform(), kUnscaled, duration, 0.0f);
                tween->ScaleTo(true, ease, 0.0f, 0.0f, 0.0f);
                entry.second->Enqueue(tween);
            }
    }

private:
    // Tweens on unscaled time: a reveal runs while the fight is paused.
    static constexpr int32_t kUnscaled = 2;
    std::map<int32_t, OrvanEngine::Ref<TweenSequencer>> m_Sequencers;
};
} // namespace Game
