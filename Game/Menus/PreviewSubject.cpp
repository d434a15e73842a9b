#include "Game/Menus/PreviewSubject.h"

#include <cmath>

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
    const OrvanEngine::Ref<PreviewSubject> self = OrvanEngine::RefTo(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->remove_FloorEntered(GameEvent001Handler::Bind<&PreviewSubject::OnFloorEvent>(self));
        events->remove_FloorExited(GameEvent004Handler::Bind<&PreviewSubject::OnFloorEvent>(self));
    }
    CoroutineHelper::Stop(self, m_SpinRoutine);
}

void PreviewSubject::LateUpdate()
{
    if (m_ModelRoot && m_Transform)
        m_Transform->set_position(m_ModelRoot->get_position());
}

void PreviewSubject::OnDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData)
{
    if (eventData)
        m_Spin = eventData->delta.x;
}

void PreviewSubject::ResetSpin()
{
    m_Spin = 0.0f;
    if (m_ModelRoot)
        m_ModelRoot->set_localRotation(OrvanEngine::Quaternion::get_identity());
}

float PreviewSubject::StepSpin()
{
    // A non-number spin fails the comparison and stays still.
    if (!(std::fabs(m_Spin) > kMinSpin))
        return 0.0f;
    const float angle = OrvanEngine::Mathf::Clamp(m_Spin * kTurnPerUnit, -kMaxTurn, kMaxTurn);
    if (m_ModelRoot)
        m_ModelRoot->Rotate(OrvanEngine::Vector3(0, 1, 0), angle, OrvanEngine::Space::World);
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
} // namespace Game
