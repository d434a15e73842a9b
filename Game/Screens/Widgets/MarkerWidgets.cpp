/*
 * Runs small prefab widgets: particles stepped by hand on unscaled time, label texts, a pair of on
 * and off objects, and a record of item positions. The particle player does nothing without a
 * particle system, which it looks up in Start.
 */
#include "Game/Screens/Widgets/MarkerWidgets.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
void UnscaledParticlePlayer::Start() { m_Particles = GetComponent<OrvanEngine::ParticleSystem>(); }

void UnscaledParticlePlayer::Stop()
{
    // Cleared even when no system was found, so Update steps nothing afterwards.
    m_Playing = false;
    if (!m_Particles)
        return;
    m_Particles->Stop();
    // The last argument restarts the simulation; Step passes false there to carry on from the
    // present moment.
    m_Particles->Simulate(0.0f, true, true);
    m_Particles->Clear();
}

void UnscaledParticlePlayer::Update() { Step(OrvanEngine::Time::get_unscaledDeltaTime()); }

void UnscaledParticlePlayer::Step(float unscaledDeltaTime)
{
    // A frame time that is no number would leave the system's clock undefined.
    if (m_Playing && m_Particles && std::isfinite(unscaledDeltaTime))
        m_Particles->Simulate(unscaledDeltaTime, true, false);
}

void LabelStateWidget::SetText(const std::string& text) { Deref(Label).set_text(OrvanEngine::String::New(text)); }

void LabelStateWidget::SetState(bool on)
{
    Deref(OffObject).SetActive(!on);
    Deref(OnObject).SetActive(on);
}

void ItemListWidget::SetLabel(const std::string& text) { Deref(Label).set_text(OrvanEngine::String::New(text)); }

void PositionRecordingView::Start()
{
    m_Rect = GetComponent<OrvanEngine::RectTransform>();
    // A repeated Start records afresh, which keeps index i matched to listed item i.
    m_Recorded.clear();
    for (const OrvanEngine::Ref<OrvanEngine::Transform>& item : ListedItems)
        m_Recorded.push_back(Deref(item).get_localPosition());
}

void PositionRecordingView::StopEffect() { Deref(Particles).Stop(); }
} // namespace Game
