/*
 * Shows a character off screen as a preview: the object follows the model's root and turns it by a
 * spin that fades out. OnDrag stores the spin, the coroutine started in OnEnable calls StepSpin
 * once a frame, and LateUpdate puts the reached turn back on the model. m_Spin and m_Turned link
 * the three, and ResetSpin clears both when a floor is entered or left. The forwarder passes drags
 * and taps on to its subscribers.
 */
#include "Game/Menus/PreviewSubject.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Utilities/CoroutineHelper.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Quaternion.h"

namespace Game
{
void PreviewSubject::OnEnable()
{
    const OrvanEngine::Ref<PreviewSubject> self = OrvanEngine::RefTo(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->add_FloorEntered(GameEvent001Handler::Bind<&PreviewSubject::OnFloorEvent>(self));
        events->add_FloorExited(GameEvent004Handler::Bind<&PreviewSubject::OnFloorEvent>(self));
    }
    m_SpinRoutine = CoroutineHelper::Start(self, SpinRoutine());
}

void PreviewSubject::OnDisable()
{
    // Binds the same object and method as OnEnable, so the handlers removed are the ones added
    // there.
    const OrvanEngine::Ref<PreviewSubject> self = OrvanEngine::RefTo(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->remove_FloorEntered(GameEvent001Handler::Bind<&PreviewSubject::OnFloorEvent>(self));
        events->remove_FloorExited(GameEvent004Handler::Bind<&PreviewSubject::OnFloorEvent>(self));
    }
    CoroutineHelper::Stop(self, m_SpinRoutine);
}

OrvanEngine::Ref<OrvanEngine::Transform> PreviewSubject::get_ModelRoot() const
{
    return m_CharacterView ? m_CharacterView->get_ModelRoot() : OrvanEngine::Ref<OrvanEngine::Transform>();
}

void PreviewSubject::LateUpdate()
{
    const OrvanEngine::Ref<OrvanEngine::Transform> root = get_ModelRoot();
    if (!root)
        return;
    if (m_Transform)
        m_Transform->set_position(root->get_position());
    // A model's animator poses its root every frame; the turn is put back after it.
    if (m_Turned)
        root->set_rotation(m_Turn);
}

void PreviewSubject::OnDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData)
{
    // The latest horizontal movement replaces the spin and is not added to it, so a drag event
    // with no sideways movement stops the model.
    if (eventData)
        m_Spin = eventData->delta.x;
}

void PreviewSubject::ResetSpin()
{
    m_Spin = 0.0f;
    m_Spinning = false;
    m_Turned = false;
    if (const OrvanEngine::Ref<OrvanEngine::Transform> root = get_ModelRoot())
        root->set_localRotation(OrvanEngine::Quaternion::get_identity());
}

float PreviewSubject::StepSpin()
{
    // A non-number spin fails the comparison and stays still.
    const OrvanEngine::Ref<OrvanEngine::Transform> root = get_ModelRoot();
    // A spin of exactly 0.1 already counts as rest. Starting from 10, the decay of 0.94 allows 75
    // turning steps before this branch is taken.
    if (!(std::fabs(m_Spin) > kMinSpin))
    {
        // m_Spinning limits the log to the first step at rest. ResetSpin clears it, so a reset
        // spin logs nothing.
        if (m_Spinning)
        {
            m_Spinning = false;
            char text[96];
            std::snprintf(text, sizeof(text), " came to rest at heading %.1f", static_cast<double>(m_Turn.get_eulerAngles().y));
            Log(std::string(kLogPrefix) + OrvanEngine::ToUTF8(get_gameObject()->get_name()) + text);
        }
        return 0.0f;
    }
    m_Spinning = true;
    // A spin of 50 gives -17.5 degrees; 200 would give -70 and is held at -35. The clamp limits
    // the step only, since m_Spin itself decays unclamped.
    const float angle = OrvanEngine::Mathf::Clamp(m_Spin * kTurnPerUnit, -kMaxTurn, kMaxTurn);
    if (root)
    {
        // The first step starts from the pose the model has now. Later ones start from m_Turn,
        // because the animator may have posed the root again and the turns would not add up.
        if (!m_Turned)
            m_Turn = root->get_rotation();
        root->set_rotation(m_Turn);
        root->Rotate(OrvanEngine::Vector3(0, 1, 0), angle, OrvanEngine::Space::World);
        m_Turn = root->get_rotation();
        m_Turned = true;
    }
    m_Spin *= kDecay;
    return angle;
}

OrvanEngine::Enumerator PreviewSubject::SpinRoutine()
{
    for (;;)
    {
        StepSpin();
        co_yield nullptr;
    }
}

void PreviewDragForwarder::OnDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData)
{
    if (eventData && m_Dragged)
        m_Dragged.Invoke(eventData);
}

void PreviewDragForwarder::OnPointerClick(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData)
{
    // The release that ends a drag is no tap.
    if (eventData && !eventData->dragging && m_Clicked)
        m_Clicked.Invoke();
}
} // namespace Game
