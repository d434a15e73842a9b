#pragma once
// Small widgets screens and scene views put on their objects: a bar that rises
// smoothly and drops at once, a transform easing towards another's local pose,
// a world object turning and bobbing in place, and a cached rect.
#include <string>

#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Screens/Widgets/ShowHideWidget.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/ParticleSystem.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class AnimatedBarWidget : public ShowHideWidget
{
public:
    static constexpr float kRiseSeconds = 0.4f;

    OrvanEngine::Ref<OrvanEngine::UI::Text> Label;
    OrvanEngine::Ref<AnimatedSlider> Bar;
    OrvanEngine::Ref<OrvanEngine::ParticleSystem> Effect;

    // Above the bar's value: animated there; otherwise set at once. A value that is
    // no number is ignored, since it would leave the bar's fill undefined.
    void SetValue(float value);
    void SetText(const std::string& text);
    void PlayEffect();
};

class SmoothFollower : public OrvanEngine::MonoBehaviour
{
public:
    float Speed = 5.0f;
    OrvanEngine::Ref<OrvanEngine::Transform> Target;

    // The offset is the local position the object starts at.
    void Awake();
    void Update();
    // One step by the factor speed x frame time, landing on the target at 1 or more.
    void Step(float deltaTime);
    OrvanEngine::Vector3 get_Offset() const { return m_Offset; }

private:
    OrvanEngine::Ref<OrvanEngine::Transform> m_Own;
    OrvanEngine::Vector3 m_Offset{};
};

class SpinBob : public OrvanEngine::MonoBehaviour
{
public:
    // Degrees a second about its own y axis.
    float SpinSpeed = 0.0f;
    // Height over the start as a function of game time.
    OrvanEngine::Ref<OrvanEngine::AnimationCurve> BobCurve;

    // Keeps its world position and leaves its parent, so the parent's motion does not carry it.
    void Awake();
    void Update();
    // One frame: the turn for its length, the height for the game time.
    void Step(float deltaTime, float time);
    OrvanEngine::Vector3 get_StartPosition() const { return m_Start; }

private:
    OrvanEngine::Vector3 m_Start{};
};

class RectTransformCache : public OrvanEngine::MonoBehaviour
{
public:
    // The graphic the owner reads; its own when the data names none.
    OrvanEngine::Ref<OrvanEngine::UI::Graphic> Component;

    void Awake();
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_Rect() const { return m_Rect; }
    void set_Rect(const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect) { m_Rect = rect; }

private:
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
};
} // namespace Game
