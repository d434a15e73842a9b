#pragma once
// The scale tweens of a window's panel, played one after another: a close
// requested while the open tween still runs starts where the open one ends.
// They advance by the real frame time, so they run at any time scale.
#include <cstdint>
#include <deque>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class PanelTweens : public OrvanEngine::MonoBehaviour
{
public:
    struct ScaleTween
    {
        OrvanEngine::Ref<OrvanEngine::Transform> target;
        OrvanEngine::Vector3 to;
        float duration = 0.0f;
        int32_t easing = 0;
    };

    // Queued behind the running tween; the start scale is read when it begins.
    void EnqueueScale(const OrvanEngine::Ref<OrvanEngine::Transform>& target, OrvanEngine::Vector3 to, float duration, int32_t easing);
    bool get_IsPlaying() const { return !m_Queue.empty(); }
    size_t get_QueuedCount() const { return m_Queue.size(); }
    // The time into its tween the last scale written stands for (0 before any).
    float get_AppliedTime() const { return m_Applied; }
    // Drops every tween; the scales stay where they are.
    void Clear() { m_Queue.clear(); }
    // Engine message: one step of the front tween.
    void Update() { Advance(FrameTime()); }
    void Advance(float seconds);

private:
    static float FrameTime();
    void Begin();

    std::deque<ScaleTween> m_Queue;
    OrvanEngine::Vector3 m_From;
    float m_Elapsed = 0.0f;
    float m_Applied = 0.0f;
    bool m_Begun = false;
};
} // namespace Game
