/*
 * Animates scales through PanelTweens from coroutines: a pulse out and back that can repeat, and a
 * pop-in that holds and then fades out. Both keep their routine's handle, so a new Play stops the
 * earlier run first. For the pulse, m_Playing says whether one is wanted, while enabling and
 * disabling the object start and stop the routine that reads it.
 */
#include "Game/Screens/Widgets/ScalePunch.h"

#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Generic/GameObjectUtil.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"

namespace Game
{
void ScalePunch::Awake()
{
    m_Tweens = GameObjectUtil::GetOrAddComponent<PanelTweens>(get_gameObject());
    m_Playing = PlayOnAwake;
}

void ScalePunch::Restart()
{
    // Two routines at once would clear and fill the same tween queue.
    if (m_Routine)
        StopCoroutine(m_Routine);
    m_Routine = StartCoroutine(Routine());
}

void ScalePunch::OnEnable() { Restart(); }

// m_Playing is kept, so a pulse cut short here is played from its start when the object is enabled
// again.
void ScalePunch::OnDisable()
{
    if (m_Routine)
        StopCoroutine(m_Routine);
    m_Routine = nullptr;
}

void ScalePunch::Play()
{
    // A request on an inactive object is dropped: m_Playing is not set, so enabling the object
    // later does not play it.
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    m_Playing = true;
    Restart();
}

OrvanEngine::Enumerator ScalePunch::Routine()
{
    co_yield nullptr;
    for (;;)
    {
        // Nothing wanted: the routine ends rather than look again every few frames (a frame's step costs the heap); only Play
        // wants a pulse, and it starts the routine again. It draws no random pause, so nothing of the fight's stream either.
        if (!m_Playing)
            co_return;
        const OrvanEngine::Ref<OrvanEngine::Transform> target = Target ? Target : get_transform();
        m_Tweens->Clear();
        // Set before the tweens are queued, because the first one reads its start scale as soon as
        // it enters the empty queue. A pulse stopped half-way may have left another scale.
        target->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        // Half the time goes out and half comes back: a Duration of 0.4 gives two tweens of 0.2 s.
        m_Tweens->EnqueueScale(target, OrvanEngine::Vector3(Scale, Scale, Scale), Duration * 0.5f, 1);
        m_Tweens->EnqueueScale(target, OrvanEngine::Vector3(1, 1, 1), Duration * 0.5f, 1);
        while (m_Tweens->get_IsPlaying())
            co_yield nullptr;
        ++m_Pulses;
        m_PauseTimer.Restart(Pause);
        while (!m_PauseTimer.get_IsFinished())
        {
            m_PauseTimer.Tick(OrvanEngine::Time::get_unscaledDeltaTime());
            co_yield nullptr;
        }
        // The next pass then finds nothing wanted and ends the routine.
        if (!Loop)
            m_Playing = false;
        co_yield nullptr;
    }
}

void PopInFader::Awake()
{
    m_Rect = GetComponent<OrvanEngine::RectTransform>();
    m_Graphic = GetComponent<OrvanEngine::UI::Graphic>();
    m_Tweens = get_gameObject()->AddComponent<PanelTweens>();
}

void PopInFader::Play()
{
    ++m_Generation;
    if (m_Routine)
        StopCoroutine(m_Routine);
    m_Routine = nullptr;
    const int32_t generation = m_Generation;
    OrvanEngine::Ref<OrvanEngine::Coroutine> handle = StartCoroutine(Routine());
    // Should another Play run inside StartCoroutine, the generation has moved on and this older
    // handle must not replace the newer one.
    if (generation == m_Generation)
        m_Routine = handle;
}

OrvanEngine::Enumerator PopInFader::Routine()
{
    const int32_t generation = m_Generation;
    const OrvanEngine::Ref<OrvanEngine::Transform> t = get_transform();
    if (RandomRotation)
        t->set_localRotation(OrvanEngine::Quaternion::Euler(0, 0, OrvanEngine::Random::Range(0.0f, 359.0f)));
    if (m_Graphic)
        m_Graphic->set_color(OrvanEngine::Color(1, 1, 1, 1));
    // Hidden at scale 0 for one frame; the pop tween queued after it starts from there.
    t->set_localScale(OrvanEngine::Vector3(0, 0, 0));
    co_yield nullptr;
    m_Tweens->EnqueueScale(t, OrvanEngine::Vector3(1, 1, 1), PopDuration, 15);
    while (m_Tweens->get_IsPlaying())
        co_yield nullptr;
    GAME_RUN_TO_END(WaitSeconds::Create(Hold));
    CountdownTimer timer(Fade);
    for (;;)
    {
        if (timer.get_IsFinished())
        {
            // Cleared before Finished is called, so a callback that plays again keeps its new
            // handle. A superseded run leaves the handle alone.
            if (generation == m_Generation)
                m_Routine = nullptr;
            if (Finished)
                Finished(*this);
            co_return;
        }
        if (m_Graphic)
            m_Graphic->set_color(OrvanEngine::Color(1, 1, 1, 1.0f - timer.get_Progress()));
        // Unscaled time lets the fade go on while the time scale is 0.
        timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime());
        co_yield nullptr;
    }
}
} // namespace Game
