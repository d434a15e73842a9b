/*
 * Runs a timed sequence as a coroutine: the view is held, tweened to a point before the camera,
 * the model is parented to the camera for an impact, and everything is released and hidden. Run
 * waits twice, once for the flight and once for the impact, and its helpers drive one
 * TweenSequencer on the view's object. The normal end, the exit without a camera, Stop and the
 * destructor share Finish as their cleanup. The m_Running and m_Attached flags tell that cleanup
 * whether there is anything to end and whether the model must change parent.
 */
#include "Game/Hud/CharacterViews/CameraDive.h"

#include <algorithm>
#include <cmath>

#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/Tweens/Tween.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Coroutine.h"

namespace Game::Hud
{
using OrvanEngine::Ref;
using OrvanEngine::Transform;
using OrvanEngine::Vector3;

float DivePunchLength(const Ref<OrvanEngine::AnimationCurve>& curve)
{
    if (!curve || curve->get_length() <= 0)
        return 0.0f;
    const float last = curve->get_Item(curve->get_length() - 1).m_Time;
    // A curve with keys at 0, 0.1 and 0.35 gives 0.35; a negative last time gives 0.
    return std::isfinite(last) ? std::max(0.0f, last) : 0.0f;
}

Vector3 DiveTarget(const OrvanEngine::Camera& camera, float distance, float shareX, float shareZ)
{
    // A distance that is no number counts as 0, which puts the target depth on the near plane
    // itself.
    const float d = camera.get_nearClipPlane() + (std::isfinite(distance) ? distance : 0.0f);
    const Ref<Transform> t = camera.get_transform();
    const Vector3 centre = t->get_position() + t->get_forward() * d;
    // Opposite viewport corners at depth d give the view's extent there, so a share of 0.5 moves
    // the target by half of it.
    const Vector3 a = camera.ViewportToWorldPoint(Vector3(0, 0, d));
    const Vector3 b = camera.ViewportToWorldPoint(Vector3(1, 1, d));
    float w = b.x - a.x, h = b.y - a.y;
    if (!std::isfinite(w) || !std::isfinite(h))
    {
        // A camera that cannot map its viewport (none drawn yet): the frustum's own size there.
        h = 2.0f * d * std::tan(camera.get_fieldOfView() * 3.14159265f / 360.0f);
        // Half the field of view in radians is degrees times pi / 360. With d = 1.3, 60 degrees
        // and aspect 2, h is about 1.5 and w about 3.
        w = h * camera.get_aspect();
    }
    const Vector3 target = centre + Vector3(shareX * w, 0, shareZ * h);
    // Never a place that is no number: the body then stops straight ahead.
    return std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z) ? target : centre;
}

CameraDiveSequence::CameraDiveSequence(Ref<CharacterView> view, Ref<Transform> model, Ref<CameraDiveSettings> settings, Player player)
    : m_View(std::move(view)), m_Model(std::move(model)), m_Settings(std::move(settings)), m_Player(std::move(player))
{
}

CameraDiveSequence::~CameraDiveSequence()
{
    // The runner may be going too: it hears nothing more.
    m_Player = Player();
    // With the callbacks emptied, Finish still stops the tweens and releases and hides the view,
    // but reports to nobody.
    Stop(false);
}

void CameraDiveSequence::DiveToCamera(const Vector3& target)
{
    const Ref<TweenSequencer> sequencer = m_View->get_gameObject()->GetComponent<TweenSequencer>();
    auto tween = std::make_shared<Tween>(m_View->get_transform(), 0, m_Settings->diveDuration, 0.0f);
    tween->MoveTo(false, 2, target.x, target.y, target.z);
    sequencer->StopAll();
    sequencer->Enqueue(tween);
}

Ref<Transform> CameraDiveSequence::AttachToCamera(const Ref<OrvanEngine::Camera>& camera)
{
    const Ref<Transform> eye = camera->get_transform();
    m_Model->LookAt(eye->get_position(), eye->get_up());
    // Read before SetParent, since afterwards it would be the camera's transform.
    const Ref<Transform> parent = m_Model->get_parent();
    m_Model->SetParent(eye, true);
    return parent;
}

void CameraDiveSequence::PunchScale(float duration)
{
    // Also keeps a null curve from being dereferenced below: DivePunchLength gives 0 for it, so
    // the punch ends here.
    if (!(duration > 0.0f))
        return;
    const Ref<TweenSequencer> sequencer = m_View->get_gameObject()->GetComponent<TweenSequencer>();
    // The tween rescales its curve's values; the settings keep their own.
    const Ref<OrvanEngine::AnimationCurve> shape = OrvanEngine::New<OrvanEngine::AnimationCurve>(m_Settings->impactScaleCurve->get_keys());
    auto tween = std::make_shared<Tween>(m_View->get_transform(), shape, 0, duration, 0.0f);
    const Vector3 to = m_View->get_transform()->get_localScale() + Vector3(1, 1, 1);
    tween->ScaleTo(true, 0, to.x, to.y, to.z);
    // Clears what the flight may have left queued, so the punch is the only tween on the
    // sequencer.
    sequencer->StopAll();
    sequencer->Enqueue(tween);
}

void CameraDiveSequence::PlaySounds()
{
    if (!m_Player.playGroup)
        return;
    if (m_Settings->impactSoundGroup != 0)
        m_Player.playGroup(m_Settings->impactSoundGroup, 0.0f);
    if (m_Settings->secondSoundGroup != 0)
        m_Player.playGroup(m_Settings->secondSoundGroup, std::max(0.0f, m_Settings->secondSoundDelay));
}

OrvanEngine::Enumerator CameraDiveSequence::Run(Ref<OrvanEngine::Camera> camera)
{
    m_State = 0;
    m_Running = true;
    m_View->set_Held(true);
    // Added before anything else needs it, because DiveToCamera and PunchScale use the sequencer
    // without checking it.
    if (!m_View->get_gameObject()->GetComponent<TweenSequencer>())
        m_View->get_gameObject()->AddComponent<TweenSequencer>();
    if (!camera)
    {
        // Nothing is attached yet, so this only releases and hides the view; the runner still gets
        // ended(true), and the state stays 0.
        Finish(true, true);
        co_return;
    }
    // Two separate draws, X before Z; without a drawShare callback both are 0 and the body stops
    // straight ahead.
    const float shareX = m_Player.drawShare ? m_Player.drawShare() : 0.0f;
    const float shareZ = m_Player.drawShare ? m_Player.drawShare() : 0.0f;
    m_Target = DiveTarget(*camera, m_Settings->cameraDistance, shareX, shareZ);
    const float flight = std::isfinite(m_Settings->diveDuration) ? std::max(0.0f, m_Settings->diveDuration) : 0.0f;
    DiveToCamera(m_Target);
    if (m_Player.playOneShot)
        m_Player.playOneShot(m_Settings->diveClipKind, flight);
    co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(flight);
    m_State = 1;
    m_SavedParent = AttachToCamera(camera);
    // From here on an early stop has a parent to restore, so the flag is set only once
    // m_SavedParent is filled.
    m_Attached = true;
    // Called after the attachment, as only then is the local pose relative to the camera.
    if (m_Player.landed)
        m_Player.landed(m_Model->get_localPosition(), m_Model->get_localRotation());
    const float length = m_Player.clipLength ? m_Player.clipLength(m_Settings->impactClipKind) : 0.0f;
    if (m_Player.playOneShot)
        m_Player.playOneShot(m_Settings->impactClipKind, length);
    const float punch = DivePunchLength(m_Settings->impactScaleCurve);
    PunchScale(punch);
    PlaySounds();
    // Waits for the longer of the two: a 0.8 s clip with a 0.35 s punch holds the body for 0.8 s.
    co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(std::max(length, punch));
    m_State = 2;
    Finish(true, true);
}

void CameraDiveSequence::Stop(bool reparentNow)
{
    // Makes repeated calls harmless: once a run has finished, a further Stop neither hides the
    // view again nor sends a second ended.
    if (m_Running)
        Finish(false, reparentNow);
}

void CameraDiveSequence::Finish(bool whole, bool reparentNow)
{
    // Cleared first, so a Stop made from within the ended callback finds nothing running and does
    // not re-enter.
    m_Running = false;
    if (m_Attached && m_Model && reparentNow)
    {
        m_Model->SetParent(m_SavedParent, true);
        m_SavedParent = nullptr;
    }
    // Must be worked out before m_Attached is cleared. Stop(false) after landing leaves this true
    // with m_SavedParent kept for the caller; during the flight it stays false.
    m_Pending = m_Attached && !reparentNow;
    m_Attached = false;
    if (m_View)
    {
        if (const Ref<TweenSequencer> sequencer = m_View->get_gameObject()->GetComponent<TweenSequencer>())
            sequencer->StopAll();
        m_View->set_Held(false);
        m_View->SetVisible(false);
    }
    // Comes last, so the callback already sees the final flags and the hidden view.
    if (m_Player.ended)
        m_Player.ended(whole);
}
} // namespace Game::Hud
