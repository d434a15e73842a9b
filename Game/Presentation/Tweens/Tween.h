#pragma once
// Tweens of one transform: position (straight or along a curved path), the
// anchored position of a UI rectangle, rotation and scale, each channel with its
// own easing, on one clock with a start delay. A TweenSequencer plays the tweens
// handed to it one after another, one step a frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class TweenSequencer;

enum class TweenPathKind : int32_t
{
    Linear = 0,
    CatmullRom = 1,
    QuadraticBezier = 2,
    CubicBezier = 3,
    QuinticBezier = 4,
};

enum class TweenRotationKind : int32_t
{
    ByEuler = 0,
    ToQuaternion = 1,
};

struct TweenAxes
{
    bool x = true, y = true, z = true;
};

struct TweenPositionChannel
{
    TweenAxes axes;
    OrvanEngine::Vector3 from{}, to{};
    bool local = true;
    int32_t ease = 0;
    int32_t pathKind = 0;
    OrvanEngine::Vector3 control1{}, control2{}, control3{};
};

struct TweenAnchoredChannel
{
    OrvanEngine::Vector2 from{}, to{};
    int32_t ease = 0;
    int32_t kind = 0;
};

struct TweenRotationChannel
{
    TweenAxes axes;
    OrvanEngine::Quaternion from = OrvanEngine::Quaternion::get_identity();
    OrvanEngine::Quaternion toRotation = OrvanEngine::Quaternion::get_identity();
    OrvanEngine::Vector3 byEuler{};
    bool local = true;
    int32_t ease = 0;
    int32_t kind = 0;
};

struct TweenScaleChannel
{
    TweenAxes axes;
    OrvanEngine::Vector3 from{}, to{};
    bool local = true;
    int32_t ease = 0;
};

class Tween
{
public:
    using SequencerCallback = std::function<void(const OrvanEngine::Ref<TweenSequencer>&)>;
    using StopCallback = std::function<void(int32_t)>;

    static constexpr const char* kConfiguredAfterStart = "Tween: a channel cannot be configured once the tween has started";
    static constexpr const char* kNoRectTransform = "Tween: MoveAnchoredTo needs a RectTransform target";
    static constexpr const char* kNullCurve = "Tween: the curve is null; the tween runs on its easing";
    static constexpr const char* kShortCurve = "Tween: the curve needs at least two keys";
    static constexpr const char* kEmptyCurve = "Tween: the curve has no keys; the tween runs on its easing";

    // Durations that are not finite numbers, or below 0, count as 0 (the tween
    // ends at its first step); so do delays.
    Tween(OrvanEngine::Ref<OrvanEngine::Transform> target, int32_t timeKind, float duration, float delay);
    // The curve replaces every channel's easing; its first key's value becomes
    // 0 and its last key's 1 (the curve passed in is changed).
    Tween(OrvanEngine::Ref<OrvanEngine::Transform> target, OrvanEngine::Ref<OrvanEngine::AnimationCurve> curve, int32_t timeKind, float duration, float delay);
    // The template's channels for another target, from values read from it now.
    Tween(const Tween& templateTween, OrvanEngine::Ref<OrvanEngine::Transform> target, int32_t timeKind);

    void MoveTo(bool local, int32_t ease, float x, float y, float z);
    void MoveAlongCatmullRom(bool local, int32_t ease, OrvanEngine::Vector3 to, OrvanEngine::Vector3 control1, OrvanEngine::Vector3 control2);
    void MoveAlongQuadraticBezier(bool local, int32_t ease, OrvanEngine::Vector3 to, OrvanEngine::Vector3 control1);
    void MoveAlongCubicBezier(bool local, int32_t ease, OrvanEngine::Vector3 to, OrvanEngine::Vector3 control1, OrvanEngine::Vector3 control2);
    void MoveAlongQuinticBezier(bool local, int32_t ease, OrvanEngine::Vector3 to, OrvanEngine::Vector3 control1, OrvanEngine::Vector3 control2, OrvanEngine::Vector3 control3);
    void MoveAnchoredTo(int32_t ease, float x, float y);
    void RotateTo(bool local, int32_t ease, OrvanEngine::Quaternion rotation);
    void RotateBy(bool local, int32_t ease, OrvanEngine::Vector3 euler);
    void ScaleTo(bool local, int32_t ease, float x, float y, float z);

    // The channel must exist (the null-reference error otherwise).
    void SetPositionAxes(bool x, bool y, bool z);
    void SetRotationAxes(bool x, bool y, bool z);
    void SetScaleAxes(bool x, bool y, bool z);

    void Reset(int32_t ease, float duration, float delay);
    void Rewind() { m_Elapsed = 0.0f; }

    float get_Duration() const { return m_Duration; }
    float get_Elapsed() const { return m_Elapsed; }
    float get_Delay() const { return m_Delay; }
    float get_Progress() const { return m_Elapsed / m_Duration; }
    bool get_IsComplete() const { return m_Elapsed == m_Duration; }
    OrvanEngine::Vector3 get_TargetPosition() const;
    OrvanEngine::Vector2 get_TargetAnchoredPosition() const;
    OrvanEngine::Quaternion get_TargetRotation() const;
    OrvanEngine::Vector3 get_TargetScale() const;
    const OrvanEngine::Ref<OrvanEngine::Transform>& get_Target() const { return m_Target; }
    // The target was destroyed (or never set): the tween writes nothing more.
    bool get_TargetIsGone() const { return m_Target == nullptr; }

    void set_OnStart(SequencerCallback cb)
    {
        m_OnStart = std::move(cb);
        m_HasSequencerCallback = m_OnStart || m_OnComplete;
    }
    void set_OnComplete(SequencerCallback cb)
    {
        m_OnComplete = std::move(cb);
        m_HasSequencerCallback = m_OnStart || m_OnComplete;
    }
    bool get_HasSequencerCallback() const { return m_HasSequencerCallback; }
    void set_OnStop(StopCallback cb) { m_OnStop = std::move(cb); }
    const StopCallback& get_OnStop() const { return m_OnStop; }
    const SequencerCallback& get_OnStart() const { return m_OnStart; }
    const SequencerCallback& get_OnComplete() const { return m_OnComplete; }

    // One frame of the tween. A tween whose target is gone completes without writing.
    void Advance();

private:
    bool RefuseAfterStart() const;
    void ReadFromValues();
    float Eased(int32_t ease, float t) const;
    void ApplyPosition(float t);
    void ApplyAnchoredPosition(float t);
    void ApplyRotation(float t);
    void ApplyScale(float t);
    void MakePosition(bool local, int32_t ease, TweenPathKind kind, OrvanEngine::Vector3 to, OrvanEngine::Vector3 c1, OrvanEngine::Vector3 c2, OrvanEngine::Vector3 c3);

    // What every frame reads comes first, so a step touches as few cache lines
    // as it can; the callbacks are read only when their flag says one is set.
    OrvanEngine::Ref<OrvanEngine::Transform> m_Target;
    float m_Elapsed = 0.0f;
    float m_Duration = 0.0f;
    float m_Delay = 0.0f;
    int32_t m_TimeKind = 0;
    bool m_HasSequencerCallback = false;
    OrvanEngine::Ref<OrvanEngine::AnimationCurve> m_Curve;
    std::optional<TweenPositionChannel> m_Position;
    std::optional<TweenScaleChannel> m_Scale;
    std::optional<TweenAnchoredChannel> m_Anchored;
    std::optional<TweenRotationChannel> m_Rotation;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_RectTarget;
    SequencerCallback m_OnStart;
    SequencerCallback m_OnComplete;
    StopCallback m_OnStop;
};

class TweenSequencer : public OrvanEngine::MonoBehaviour
{
public:
    int32_t Enqueue(std::shared_ptr<Tween> tween);
    bool Stop(int32_t id);
    void StopAll();
    void Pause() { m_Paused = true; }
    void Resume() { m_Paused = false; }
    void Clear();
    bool get_IsPlaying();
    bool get_IsPaused() const { return m_Paused; }
    std::shared_ptr<Tween> get_CurrentTween();
    int32_t GetCurrentId();
    OrvanEngine::Ref<OrvanEngine::RectTransform> get_Target();
    OrvanEngine::Ref<OrvanEngine::Transform> get_Transform();

    void Awake() { LookUpTransforms(); }
    void Update() { Step(); }
    // A disabled panel drops what it was playing, so a pooled object comes
    // back without a tween of its last use.
    void OnDisable() { Clear(); }
    void Step();

private:
    void LookUpTransforms();

    struct Queued
    {
        int32_t id;
        std::shared_ptr<Tween> tween;
    };
    // Ids only grow, so the queue in play order is also in id order: a stop finds
    // its id by halving. The played head is passed over (m_Head) rather than
    // erased, and the vector is emptied or compacted once enough lies behind it.
    std::vector<Queued>::iterator Find(int32_t id);
    bool QueueEmpty() const { return m_Head == m_Queue.size(); }
    Queued& Head() { return m_Queue[m_Head]; }
    void PopHead();
    std::vector<Queued> m_Queue;
    size_t m_Head = 0;
    bool m_Paused = false;
    int32_t m_LastId = 0;
    bool m_LookedUp = false;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Transform;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_RectTarget;
};
} // namespace Game
