/*
 * Gives small screen and scene widgets their motion and values. For the follower and the spinning
 * object, Update hands the engine's times to Step, which does the moving and reads no clock
 * itself. Both build each step on a position taken in Awake, so Awake has to come first. They run
 * on scaled time and stand still at time scale 0.
 */
#include "Game/Screens/Widgets/FollowerWidgets.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
void AnimatedBarWidget::SetValue(float value)
{
    if (!std::isfinite(value))
        return;
    AnimatedSlider& bar = Deref(Bar);
    if (value > bar.get_Value())
        bar.AnimateTo(std::nullopt, nullptr, value, kRiseSeconds, 0.0f);
    else
        bar.SetValue(value);
}

void AnimatedBarWidget::SetText(const std::string& text) { Deref(Label).set_text(OrvanEngine::String::New(text)); }

void AnimatedBarWidget::PlayEffect() { Deref(Effect).Play(); }

void SmoothFollower::Awake()
{
    m_Own = get_transform();
    // The whole local position, not the distance to the target: a start at (0, 2, 0) and a target
    // at (5, 0, 0) make the follower head for (5, 2, 0).
    m_Offset = m_Own->get_localPosition();
}

void SmoothFollower::Update() { Step(OrvanEngine::Time::get_deltaTime()); }

void SmoothFollower::Step(float deltaTime)
{
    if (!m_Own || !Target)
        return;
    // At speed 5 a frame of 0.02 s gives 0.1, a tenth of the way still left, so the follower slows
    // as it gets near; a frame of 0.2 s or longer lands at once.
    const float t = Speed * deltaTime;
    // A factor that is no number would leave the pose undefined for good.
    if (!std::isfinite(t))
        return;
    const OrvanEngine::Vector3 wanted = Target->get_localPosition() + m_Offset;
    if (t >= 1.0f)
    {
        m_Own->set_localRotation(Target->get_localRotation());
        m_Own->set_localPosition(wanted);
        return;
    }
    m_Own->set_localRotation(OrvanEngine::Quaternion::Slerp(m_Own->get_localRotation(), Target->get_localRotation(), t));
    m_Own->set_localPosition(OrvanEngine::Vector3::Slerp(m_Own->get_localPosition(), wanted, t));
}

void SpinBob::Awake()
{
    const OrvanEngine::Ref<OrvanEngine::Transform> own = get_transform();
    m_Start = own->get_position();
    own->SetParent(nullptr, true);
}

void SpinBob::Update() { Step(OrvanEngine::Time::get_deltaTime(), OrvanEngine::Time::get_time()); }

void SpinBob::Step(float deltaTime, float time)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> own = get_transform();
    const float angle = SpinSpeed * deltaTime;
    if (std::isfinite(angle))
        own->Rotate(OrvanEngine::Vector3::get_up(), angle);
    // Without a curve the height is 0 and the position is still written, so the object is held at
    // its start.
    const float height = BobCurve ? BobCurve->Evaluate(time) : 0.0f;
    if (std::isfinite(height))
        own->set_position(m_Start + OrvanEngine::Vector3::get_up() * height);
}

void RectTransformCache::Awake()
{
    m_Rect = GetComponent<OrvanEngine::RectTransform>();
    if (!Component)
        Component = GetComponent<OrvanEngine::UI::Graphic>();
}
} // namespace Game
