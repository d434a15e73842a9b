/*
 * Gives the base animation player its loop and action tables, and logs what it plays. The
 * listeners added in OnInitialized only note which key started; OnUpdated reads those notes, logs
 * switches, counts the running action's frames, and then turns the arrow keys into the next loop
 * and action. A key of 0 means none in these notes, so both tables number their entries from 1.
 */
#include "Game/Presentation/Animation/SampleFighterPlayer.h"

#include <cstdio>

#include "Game/Base/GameLog.h"
#include "ScriptApi/Input.h"

namespace Game
{
namespace
{
constexpr const char* kFighterClips[] = {"Idle", "Run", "Attack", "Hit"};
}

std::map<int32_t, LoopConfig> SampleFighterPlayer::GetLoopConfigs()
{
    // Idle blends in over 0.2 s; the run cuts in at once.
    return {{kIdle, LoopConfig{{"Idle"}, 0.2f}}, {kRun, LoopConfig{{"Run"}, 0.0f}}};
}

std::map<int32_t, ActionConfig> SampleFighterPlayer::GetActionConfigs()
{
    return {{kAttack, ActionConfig{{"Attack"}, 0.1f, 0.8f, 0.0f}}, {kHit, ActionConfig{{"Hit"}, 0.1f, 0.8f, 0.0f}}};
}

void SampleFighterPlayer::OnInitialized()
{
    set_ForcedLoop(kIdle);
    loopStarted.Add([this](int32_t key) { m_StartedLoop = key; });
    actionStarted.Add([this](int32_t key) { m_StartedAction = key; });
}

std::string SampleFighterPlayer::WeightsText() const
{
    std::string text;
    for (const char* clip : kFighterClips)
    {
        char part[48];
        // The separator is skipped for the first clip, giving text such as "Idle 0.750 Run 0.250
        // Attack 0.000 Hit 0.000".
        std::snprintf(part, sizeof part, "%s%s %.3f", text.empty() ? "" : " ", clip, static_cast<double>(WeightOf(clip)));
        text += part;
    }
    return text;
}

void SampleFighterPlayer::OnUpdated(float delta)
{
    if (m_StartedLoop != 0)
    {
        Log("PresentationSample: loop " + std::to_string(m_StartedLoop) + ", weights " + WeightsText());
        // Cleared so that one start is logged once; if two loops start between updates, the later
        // key is the one reported.
        m_StartedLoop = 0;
    }
    if (m_RunningAction != 0)
    {
        // The frame time the actions run at, once (a run's first frames step differently).
        if (!m_StepLogged)
        {
            char text[64];
            std::snprintf(text, sizeof text, "PresentationSample: fighter steps %.6f s", static_cast<double>(delta));
            Log(text);
            m_StepLogged = true;
        }
        // Counted before the end is tested, so the update that finds the action over is included:
        // over at the third update after its start, it logs 3 frames.
        ++m_ActionFrames;
        if (get_CurrentAction() == 0)
        {
            Log("PresentationSample: action " + std::to_string(m_RunningAction) + " ended after " + std::to_string(m_ActionFrames) + " frames");
            m_RunningAction = 0;
        }
    }
    // Arrows heard here, so an action starts at the next frame's update.
    set_ForcedLoop(OrvanEngine::Input::GetKey(OrvanEngine::KeyCode::UpArrow) ? kRun : kIdle);
    // Cleared just before the keys are read, so a nonzero value afterwards means that PlayAction
    // raised actionStarted during the call. The else-if chain asks for at most one action a frame,
    // right before left before down.
    m_StartedAction = 0;
    if (OrvanEngine::Input::GetKeyDown(OrvanEngine::KeyCode::RightArrow))
        PlayAction(kAttack, false, kAttackSeconds, 0, -1.0f);
    else if (OrvanEngine::Input::GetKeyDown(OrvanEngine::KeyCode::LeftArrow))
        PlayAction(kAttack, true, kAttackSeconds, 0, -1.0f);
    else if (OrvanEngine::Input::GetKeyDown(OrvanEngine::KeyCode::DownArrow))
        PlayAction(kHit, false, kHitSeconds, 0, kHitPose);
    if (m_StartedAction == 0)
        return;
    std::string pose;
    // The hit is started at a set pose, so its log line adds the clip's time and speed, read from
    // the first animation component that has the clip.
    if (m_StartedAction == kHit)
        for (const OrvanEngine::Ref<OrvanEngine::Animation>& a : get_Animations())
            if (const OrvanEngine::Ref<OrvanEngine::AnimationState> s = a->get_Item(OrvanEngine::MakeString("Hit")))
            {
                char text[64];
                std::snprintf(text, sizeof text, ", time %.3f speed %.3f", static_cast<double>(s->get_time()), static_cast<double>(s->get_speed()));
                pose = text;
                break;
            }
    Log("PresentationSample: action " + std::to_string(m_StartedAction) + " started" + pose);
    // A start over a running action takes its place and the count begins again, so only the newer
    // action's end is logged.
    m_RunningAction = m_StartedAction;
    m_ActionFrames = 0;
}
} // namespace Game
