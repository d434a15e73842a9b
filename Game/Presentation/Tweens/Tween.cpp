#include "Game/Presentation/Tweens/Tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Presentation/Tweens/TimeUtils.h"
#include "Game/Presentation/Tweens/TransformExtensions.h"
#include "Game/Utilities/CurveUtil.h"
#include "Game/Utilities/Easing.h"
#include "Game/Utilities/PathMath.h"

namespace Game
{
namespace
{
using OrvanEngine::Quaternion;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

float TweenTimeOrZero(float seconds) { return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f; }

template <class C>
C& TweenChannelOrNull(std::optional<C>& channel)
{
    if (!channel)
        ThrowNullReference();
    return *channel;
}

template <class C>
const C& TweenChannelOrNull(const std::optional<C>& channel)
{
    if (!channel)
        ThrowNullReference();
    return *channel;
}

bool TweenAllAxes(const TweenAxes& axes) { return axes.x && axes.y && axes.z; }

Vector3 TweenKeepAxes(Vector3 value, const TweenAxes& axes, Vector3 current)
{
    if (!axes.x)
        value.x = current.x;
    if (!axes.y)
        value.y = current.y;
    if (!axes.z)
        value.z = current.z;
    return value;
}
} // namespace

Tween::Tween(OrvanEngine::Ref<OrvanEngine::Transform> target, int32_t timeKind, float duration, float delay)
    : m_Target(std::move(target)), m_Duration(TweenTimeOrZero(duration)), m_Delay(TweenTimeOrZero(delay)), m_TimeKind(timeKind)
{
    m_RectTarget = SoftCast<OrvanEngine::RectTransform>(m_Target);
}

Tween::Tween(OrvanEngine::Ref<OrvanEngine::Transform> target, OrvanEngine::Ref<OrvanEngine::AnimationCurve> curve, int32_t timeKind, float duration, float delay)
    : Tween(std::move(target), timeKind, duration, delay)
{
    // A curve the tween cannot use is refused with its error; the tween keeps
    // its timing and runs on the channels' easing.
    if (curve.IsNullReference())
    {
        LogError(kNullCurve);
        return;
    }
    const int32_t keys = curve->get_length();
    if (keys < 2)
        LogError(kShortCurve);
    if (keys == 0)
    {
        LogError(kEmptyCurve);
        return;
    }
    CurveUtil::SetKeyValue(curve, 0, 0.0f);
    CurveUtil::SetKeyValue(curve, keys - 1, 1.0f);
    m_Curve = std::move(curve);
}

Tween::Tween(const Tween& templateTween, OrvanEngine::Ref<OrvanEngine::Transform> target, int32_t timeKind)
    : Tween(std::move(target), timeKind, templateTween.m_Duration, templateTween.m_Delay)
{
    m_Position = templateTween.m_Position;
    m_Anchored = templateTween.m_Anchored;
    m_Rotation = templateTween.m_Rotation;
    m_Scale = templateTween.m_Scale;
    if (m_Anchored && m_RectTarget.IsNullReference())
    {
        LogError(kNoRectTransform);
        m_Anchored.reset();
    }
    ReadFromValues();
}

bool Tween::RefuseAfterStart() const
{
    if (m_Elapsed > 0.0f)
    {
        LogError(kConfiguredAfterStart);
        return true;
    }
    return false;
}

void Tween::MakePosition(bool local, int32_t ease, TweenPathKind kind, Vector3 to, Vector3 c1, Vector3 c2, Vector3 c3)
{
    if (RefuseAfterStart())
        return;
    TweenPositionChannel c;
    c.from = local ? Deref(m_Target).get_localPosition() : Deref(m_Target).get_position();
    c.to = to;
    c.local = local;
    c.ease = ease;
    c.pathKind = static_cast<int32_t>(kind);
    c.control1 = c1;
    c.control2 = c2;
    c.control3 = c3;
    m_Position = c;
}

void Tween::MoveTo(bool local, int32_t ease, float x, float y, float z) { MakePosition(local, ease, TweenPathKind::Linear, Vector3(x, y, z), {}, {}, {}); }
void Tween::MoveAlongCatmullRom(bool local, int32_t ease, Vector3 to, Vector3 control1, Vector3 control2) { MakePosition(local, ease, TweenPathKind::CatmullRom, to, control1, control2, {}); }
void Tween::MoveAlongQuadraticBezier(bool local, int32_t ease, Vector3 to, Vector3 control1) { MakePosition(local, ease, TweenPathKind::QuadraticBezier, to, control1, {}, {}); }
void Tween::MoveAlongCubicBezier(bool local, int32_t ease, Vector3 to, Vector3 control1, Vector3 control2) { MakePosition(local, ease, TweenPathKind::CubicBezier, to, control1, control2, {}); }
void Tween::MoveAlongQuinticBezier(bool local, int32_t ease, Vector3 to, Vector3 control1, Vector3 control2, Vector3 control3)
{
    MakePosition(local, ease, TweenPathKind::QuinticBezier, to, control1, control2, control3);
}

void Tween::MoveAnchoredTo(int32_t ease, float x, float y)
{
    if (RefuseAfterStart())
        return;
    if (m_RectTarget.IsNullReference())
    {
        LogError(kNoRectTransform);
        return;
    }
    TweenAnchoredChannel c;
    c.from = m_RectTarget->get_anchoredPosition();
    c.to = Vector2(x, y);
    c.ease = ease;
    m_Anchored = c;
}

void Tween::RotateTo(bool local, int32_t ease, Quaternion rotation)
{
    if (RefuseAfterStart())
        return;
    TweenRotationChannel c;
    c.from = local ? Deref(m_Target).get_localRotation() : Deref(m_Target).get_rotation();
    c.toRotation = rotation;
    c.local = local;
    c.ease = ease;
    c.kind = static_cast<int32_t>(TweenRotationKind::ToQuaternion);
    m_Rotation = c;
}

void Tween::RotateBy(bool local, int32_t ease, Vector3 euler)
{
    if (RefuseAfterStart())
        return;
    TweenRotationChannel c;
    c.from = local ? Deref(m_Target).get_localRotation() : Deref(m_Target).get_rotation();
    c.byEuler = euler;
    c.local = local;
    c.ease = ease;
    c.kind = static_cast<int32_t>(TweenRotationKind::ByEuler);
    m_Rotation = c;
}

void Tween::ScaleTo(bool local, int32_t ease, float x, float y, float z)
{
    if (RefuseAfterStart())
        return;
    TweenScaleChannel c;
    c.from = local ? Deref(m_Target).get_localScale() : Deref(m_Target).get_lossyScale();
    c.to = Vector3(x, y, z);
    c.local = local;
    c.ease = ease;
    m_Scale = c;
}

void Tween::SetPositionAxes(bool x, bool y, bool z) { TweenChannelOrNull(m_Position).axes = {x, y, z}; }
void Tween::SetRotationAxes(bool x, bool y, bool z) { TweenChannelOrNull(m_Rotation).axes = {x, y, z}; }
void Tween::SetScaleAxes(bool x, bool y, bool z) { TweenChannelOrNull(m_Scale).axes = {x, y, z}; }

void Tween::Reset(int32_t ease, float duration, float delay)
{
    m_Elapsed = 0.0f;
    m_Duration = TweenTimeOrZero(duration);
    m_Delay = TweenTimeOrZero(delay);
    if (m_Position)
        m_Position->ease = ease;
    if (m_Anchored)
        m_Anchored->ease = ease;
    if (m_Rotation)
        m_Rotation->ease = ease;
    if (m_Scale)
        m_Scale->ease = ease;
}

Vector3 Tween::get_TargetPosition() const { return TweenChannelOrNull(m_Position).to; }
Vector2 Tween::get_TargetAnchoredPosition() const { return TweenChannelOrNull(m_Anchored).to; }
Quaternion Tween::get_TargetRotation() const
{
    const TweenRotationChannel& c = TweenChannelOrNull(m_Rotation);
    return c.kind == static_cast<int32_t>(TweenRotationKind::ByEuler) ? Quaternion::Euler(c.from.get_eulerAngles() + c.byEuler) : c.toRotation;
}
Vector3 Tween::get_TargetScale() const { return TweenChannelOrNull(m_Scale).to; }

void Tween::ReadFromValues()
{
    OrvanEngine::Transform& t = Deref(m_Target);
    if (m_Position)
        m_Position->from = m_Position->local ? t.get_localPosition() : t.get_position();
    if (m_Anchored)
        m_Anchored->from = Deref(m_RectTarget).get_anchoredPosition();
    if (m_Rotation)
        m_Rotation->from = m_Rotation->local ? t.get_localRotation() : t.get_rotation();
    if (m_Scale)
        m_Scale->from = m_Scale->local ? t.get_localScale() : t.get_lossyScale();
}

float Tween::Eased(int32_t ease, float t) const
{
    if (!m_Curve.IsNullReference())
        return CurveUtil::EvaluateNormalized(m_Curve, t);
    return Easing::Evaluate(ease, t);
}

void Tween::Advance()
{
    float advance = TimeUtils::GetDeltaTime(m_TimeKind);
    if (!std::isfinite(advance))
        advance = 0.0f;
    if (m_Delay > 0.0f)
    {
        m_Delay -= advance;
        if (m_Delay > 0.0f)
            return;
        advance = -m_Delay;
        m_Delay = 0.0f;
    }
    const bool gone = get_TargetIsGone();
    if (m_Elapsed == 0.0f && !gone)
        ReadFromValues();
    m_Elapsed = std::min(m_Elapsed + advance, m_Duration);
    if (gone)
    {
        m_Elapsed = m_Duration;
        return;
    }
    const float t = m_Duration > 0.0f ? std::clamp(m_Elapsed / m_Duration, 0.0f, 1.0f) : 1.0f;
    if (m_Position)
        ApplyPosition(t);
    if (m_Anchored)
        ApplyAnchoredPosition(t);
    if (m_Rotation)
        ApplyRotation(t);
    if (m_Scale)
        ApplyScale(t);
}

void Tween::ApplyPosition(float t)
{
    const TweenPositionChannel& c = *m_Position;
    const float e = Eased(c.ease, t);
    Vector3 p;
    switch (static_cast<TweenPathKind>(c.pathKind))
    {
    case TweenPathKind::Linear: p = c.from + (c.to - c.from) * e; break;
    case TweenPathKind::CatmullRom: p = PathMath::CatmullRom(e, c.from + c.control1, c.from, c.to, c.to + c.control2); break;
    case TweenPathKind::QuadraticBezier: p = PathMath::Quadratic(e, c.from, c.control1, c.to); break;
    case TweenPathKind::CubicBezier: p = PathMath::Cubic(e, c.from, c.control1, c.control2, c.to); break;
    case TweenPathKind::QuinticBezier: p = PathMath::Quintic(e, c.from, c.control1, c.control2, c.control3, c.to, c.to); break;
    default: p = Vector3(); break;
    }
    OrvanEngine::Transform& target = *m_Target;
    if (!TweenAllAxes(c.axes))
        p = TweenKeepAxes(p, c.axes, c.local ? target.get_localPosition() : target.get_position());
    if (c.local)
        target.set_localPosition(p);
    else
        target.set_position(p);
}

void Tween::ApplyAnchoredPosition(float t)
{
    const TweenAnchoredChannel& c = *m_Anchored;
    const float e = Eased(c.ease, t);
    const Vector2 p = c.kind == 0 ? c.from + (c.to - c.from) * e : Vector2();
    Deref(m_RectTarget).set_anchoredPosition(p);
}

void Tween::ApplyRotation(float t)
{
    const TweenRotationChannel& c = *m_Rotation;
    const float e = Eased(c.ease, t);
    const Quaternion q = c.kind == static_cast<int32_t>(TweenRotationKind::ByEuler) ? Quaternion::Euler(c.from.get_eulerAngles() + c.byEuler * e)
                                                                                     : Quaternion::Lerp(c.from, c.toRotation, e);
    OrvanEngine::Transform& target = *m_Target;
    // Through Euler angles only when an axis is kept, as that loses nothing then.
    const Quaternion r = TweenAllAxes(c.axes) ? Quaternion::Euler(q.get_eulerAngles())
                                              : Quaternion::Euler(TweenKeepAxes(q.get_eulerAngles(), c.axes,
                                                                                (c.local ? target.get_localRotation() : target.get_rotation()).get_eulerAngles()));
    if (c.local)
        target.set_localRotation(r);
    else
        target.set_rotation(r);
}

void Tween::ApplyScale(float t)
{
    const TweenScaleChannel& c = *m_Scale;
    const float e = Eased(c.ease, t);
    OrvanEngine::Transform& target = *m_Target;
    Vector3 s = c.from + (c.to - c.from) * e;
    if (!TweenAllAxes(c.axes))
        s = TweenKeepAxes(s, c.axes, c.local ? target.get_localScale() : target.get_lossyScale());
    if (c.local)
        target.set_localScale(s);
    else
        TransformExtensions::SetLossyScale(m_Target, s.x, s.y, s.z);
}

// ---- TweenSequencer

void TweenSequencer::LookUpTransforms()
{
    if (m_LookedUp)
        return;
    m_LookedUp = true;
    m_Transform = get_transform();
    m_RectTarget = GetComponent<OrvanEngine::RectTransform>();
}

OrvanEngine::Ref<OrvanEngine::RectTransform> TweenSequencer::get_Target()
{
    LookUpTransforms();
    return m_RectTarget;
}

OrvanEngine::Ref<OrvanEngine::Transform> TweenSequencer::get_Transform()
{
    LookUpTransforms();
    return m_Transform;
}

int32_t TweenSequencer::Enqueue(std::shared_ptr<Tween> tween)
{
    const int32_t id = ++m_LastId;
    m_Queue.push_back(Queued{id, std::move(tween)});
    return id;
}

void TweenSequencer::PopHead()
{
    m_Queue[m_Head++].tween.reset();
    if (m_Head == m_Queue.size())
    {
        m_Queue.clear();
        m_Head = 0;
    }
    else if (m_Head >= 32 && m_Head * 2 >= m_Queue.size())
    {
        m_Queue.erase(m_Queue.begin(), m_Queue.begin() + static_cast<std::ptrdiff_t>(m_Head));
        m_Head = 0;
    }
}

std::vector<TweenSequencer::Queued>::iterator TweenSequencer::Find(int32_t id)
{
    auto it = std::lower_bound(m_Queue.begin() + static_cast<std::ptrdiff_t>(m_Head), m_Queue.end(), id, [](const Queued& q, int32_t v) { return q.id < v; });
    return it != m_Queue.end() && it->id == id ? it : m_Queue.end();
}

int32_t TweenSequencer::GetCurrentId() { return QueueEmpty() ? -1 : Head().id; }

bool TweenSequencer::get_IsPlaying() { return !QueueEmpty(); }

std::shared_ptr<Tween> TweenSequencer::get_CurrentTween() { return QueueEmpty() ? nullptr : Head().tween; }

bool TweenSequencer::Stop(int32_t id)
{
    auto it = Find(id);
    if (it == m_Queue.end())
        return false;
    // Dropped before its callback runs, so a callback that stops it again finds nothing.
    const std::shared_ptr<Tween> tween = std::move(it->tween);
    if (it == m_Queue.begin() + static_cast<std::ptrdiff_t>(m_Head))
        PopHead();
    else
        m_Queue.erase(it);
    if (tween && tween->get_OnStop())
        tween->get_OnStop()(id);
    return true;
}

void TweenSequencer::StopAll()
{
    std::vector<Queued> held(m_Queue.begin() + static_cast<std::ptrdiff_t>(m_Head), m_Queue.end());
    for (const Queued& q : held)
        if (q.tween && q.tween->get_OnStop())
            q.tween->get_OnStop()(q.id);
    m_Queue.clear();
    m_Head = 0;
}

void TweenSequencer::Clear()
{
    m_Paused = false;
    StopAll();
}

void TweenSequencer::Step()
{
    if (m_Paused || QueueEmpty())
        return;
    const int32_t id = Head().id;
    Tween* const tween = Head().tween.get();
    if (!tween)
    {
        PopHead();
        return;
    }
    // Held while its callbacks run: one may drop every other reference to it.
    const bool callbacks = tween->get_HasSequencerCallback();
    std::shared_ptr<Tween> keep;
    if (callbacks)
        keep = Head().tween;
    const float before = tween->get_Elapsed() / tween->get_Duration();
    tween->Advance();
    if (callbacks && before == 0.0f && tween->get_Elapsed() / tween->get_Duration() > 0.0f && tween->get_OnStart())
        tween->get_OnStart()(OrvanEngine::Ref<TweenSequencer>(this));
    if (tween->get_Elapsed() == tween->get_Duration())
    {
        // Taken before the removal, which may free a tween nobody else holds.
        const Tween::SequencerCallback onComplete = tween->get_OnComplete();
        // The start callback may have stopped or queued tweens: look the id up again.
        if (!QueueEmpty() && Head().id == id)
            PopHead();
        else if (auto it = Find(id); it != m_Queue.end())
            m_Queue.erase(it);
        if (onComplete)
            onComplete(OrvanEngine::Ref<TweenSequencer>(this));
    }
}
} // namespace Game
