#include "Game/Samples/WidgetSample.h"

#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
namespace
{
void WidgetSampleLog(const std::string& text) { Log("Widget sample: " + text); }
} // namespace

void WidgetSample::Start()
{
    if (bar)
        bar->SetText("LEVEL 3");
    if (button)
        button->SetLabel("CLAIM");
    if (state)
    {
        state->SetText("WAIT");
        state->SetState(false);
    }
    if (badge)
        badge->SetState(true, true, 0);
    SetBar(0.25f);
}

void WidgetSample::SetBar(float value)
{
    if (!bar || !bar->Bar)
        return;
    const bool rises = value > bar->Bar->get_Value();
    bar->SetValue(value);
    WidgetSampleLog("the bar is set to " + ToText(value) + (rises ? " and rises" : " at once") + " at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
}

void WidgetSample::Update()
{
    ++m_Frame;
    if (m_Frame == kRiseFrame)
        SetBar(0.75f);
    else if (m_Frame == kDropFrame)
        SetBar(0.5f);
    else if (m_Frame == kDisableFrame && button)
    {
        button->set_interactable(false);
        WidgetSampleLog("the button is made non-interactable at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    }
    else if (m_Frame == kToggleFrame && toggle)
    {
        toggle->set_isOn(true);
        WidgetSampleLog("the toggle is switched on at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    }
    else if (m_Frame == kStateFrame && state)
    {
        state->SetText("READY");
        state->SetState(true);
        if (badge)
            badge->SetState(false, true, 3);
        WidgetSampleLog("the label state turns on and the badge button unlocks with 3 at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    }
    else if (m_Frame == kPauseFrame && particles)
    {
        OrvanEngine::Time::set_timeScale(0.0f);
        particles->Play();
        WidgetSampleLog("the game is paused and the particles play at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    }
    else if (m_Frame == kStopFrame && particles)
    {
        particles->Stop();
        OrvanEngine::Time::set_timeScale(1.0f);
        WidgetSampleLog("the particles stop and the game goes on at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    }
    else if (m_Frame == kMoveFrame && target)
    {
        target->set_localPosition(OrvanEngine::Vector3(targetX, 0.0f, 0.0f));
        WidgetSampleLog("the target moves to " + ToText(targetX) + " at frame " + std::to_string(OrvanEngine::Time::get_frameCount()));
    }
}

void WidgetSample::LateUpdate()
{
    std::string line = "frame " + std::to_string(OrvanEngine::Time::get_frameCount()) + " time " + ToText(OrvanEngine::Time::get_time()) + " step " +
                       ToText(OrvanEngine::Time::get_deltaTime());
    if (bar && bar->Bar)
        line += " bar " + ToText(bar->Bar->get_Value());
    if (follower)
        line += " marker " + ToText(follower->get_transform()->get_localPosition().x);
    if (offering)
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> t = offering->get_transform();
        line += " offering " + ToText(t->get_position().y) + " turned " + ToText(t->get_eulerAngles().y);
    }
    if (toggle)
        line += std::string(" toggle ") + (toggle->get_LastOn() ? "drawn on" : "drawn off");
    if (particles && particles->get_Particles())
        line += " particles at " + ToText(particles->get_Particles()->get_time()) + " real step " + ToText(OrvanEngine::Time::get_unscaledDeltaTime());
    WidgetSampleLog(line);
}
} // namespace Game
