#pragma once
// The parts a reveal window brings in one after another: a tween sequencer each, kept by
// the part's object id. Every part is set to nothing at once, popped to full size one by
// one as a table of steps says, and shrunk away together (queued behind what each part
// still runs).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Menus/MenuDirectory.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
// One step of a reveal: the part set to From, one frame later popped to full size,
// then the wait before the next step (none at 0).
struct RevealStep
{
    OrvanEngine::Ref<OrvanEngine::Transform> Part;
    OrvanEngine::Vector3 From;
    float Duration = 0.0f;
    int32_t Ease = 0;
    float WaitAfter = 0.0f;
};

class RevealParts
{
public:
    static constexpr float kBackdropAlpha = 0.85f;
    static constexpr float kBackdropFadeIn = 0.25f;
    static constexpr float kFirstWait = 0.6f;
    static constexpr float kHideDuration = 0.075f;
    static constexpr int32_t kBackOut = 14;
    static constexpr int32_t kBounceOut = 15;
    static constexpr int32_t kBackIn = 16;

    // A part already carrying a sequencer shares it (shareItsSequencer) or is left to it.
    void Add(const OrvanEngine::Ref<OrvanEngine::Transform>& part, bool shareItsSequencer);
    bool empty() const { return m_Sequencers.empty(); }
    // Stops what each part runs and sets it to the scale.
    void ScaleAll(float scale);
    void Pop(const OrvanEngine::Ref<OrvanEngine::Transform>& part, float duration, int32_t ease);
    void ShrinkAll(float duration, int32_t ease);

    // Starts the reveal on the owner: the backdrop dims, a first wait, then the steps;
    // the line is logged once the last part started. A reveal still running is stopped first.
    void StartReveal(OrvanEngine::MonoBehaviour& owner, const OrvanEngine::Ref<MenuImageFader>& backdrop, std::vector<RevealStep> steps, std::string doneLine);
    bool get_IsRevealing() const { return static_cast<bool>(m_Reveal); }
    // The close: the running reveal stopped; at once only the backdrop goes (the parts
    // stay as they are), otherwise the backdrop fades out as every part shrinks.
    OrvanEngine::Enumerator Hide(OrvanEngine::MonoBehaviour& owner, OrvanEngine::Ref<MenuImageFader> backdrop, bool immediate);

private:
    OrvanEngine::Enumerator Play(OrvanEngine::Ref<MenuImageFader> backdrop, std::vector<RevealStep> steps, std::string doneLine);

    // Tweens on unscaled time: a reveal runs while the fight is paused.
    static constexpr int32_t kUnscaled = 2;
    std::map<int32_t, OrvanEngine::Ref<TweenSequencer>> m_Sequencers;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Reveal;
};
} // namespace Game
