#pragma once
// A panel that slides between where it was laid out (in) and just outside its
// parent's edge (out), along one of four directions, with a tween of the caller's
// easing, duration and delay on unscaled time, or at once. Both places are fixed
// from the layout of its first slide; the last slide asked wins.
#include <cstdint>
#include <memory>

#include "Game/Generic/SliderBase.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class PanelSlider : public SliderBase
{
public:
    enum : int32_t
    {
        kLeft = 0,
        kRight = 1,
        kUp = 2,
        kDown = 3,
    };
    // Set in the prefab.
    int32_t Direction = kLeft;

    void Awake();
    void SlideIn(int32_t easing, float duration, float delay) { Slide(true, easing, duration, delay); }
    void SlideOut(int32_t easing, float duration, float delay) { Slide(false, easing, duration, delay); }
    bool get_IsAnimating();
    bool get_IsIn() const { return m_IsIn; }
    void set_IsIn(bool value) { m_IsIn = value; }
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_Rect() const { return m_Rect; }
    float get_Width() const { return m_Width; }
    OrvanEngine::Vector2 get_OutAnchoredPosition() const { return m_OutAnchored; }
    OrvanEngine::Vector2 get_InAnchoredPosition() const { return m_InAnchored; }
    bool get_IsSetUp() const { return m_SetUp; }

    // The panel's out place: its anchored position moved by how far its edge is from the parent's edge
    // on that side (a stretched panel goes as far as a fixed one), for the rectangles given.
    static OrvanEngine::Vector2 OutAnchored(int32_t direction, OrvanEngine::Vector2 anchored, OrvanEngine::Rect panelInParent, OrvanEngine::Rect parent);

private:
    void SetUp();
    void Slide(bool in, int32_t easing, float duration, float delay);

    OrvanEngine::Ref<TweenSequencer> m_Tweens;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
    OrvanEngine::Vector2 m_InAnchored{};
    std::shared_ptr<Tween> m_InTween, m_OutTween;
    bool m_IsIn = true;
    bool m_SetUp = false;
    float m_Width = 0;
    OrvanEngine::Vector2 m_OutAnchored{};
};

void RegisterPanelSliderClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
