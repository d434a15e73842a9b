#pragma once
// A handler on one event of the gameplay hub for as long as the object lives: a tutorial wait
// leaves no handler behind however its routine ends (its end, an error, a stop).
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"

namespace Game
{
template <class Handler>
class EventSubscription
{
public:
    using Operation = void (IGameEvents::*)(const Handler&);
    EventSubscription(Handler handler, Operation add, Operation remove) : m_Handler(std::move(handler)), m_Remove(remove)
    {
        if (IGameEvents* events = ServiceRegistry::get_Events())
        {
            (events->*add)(m_Handler);
            m_Active = true;
        }
    }
    ~EventSubscription()
    {
        if (IGameEvents* events = m_Active ? ServiceRegistry::get_Events() : nullptr)
            (events->*m_Remove)(m_Handler);
    }
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;

private:
    Handler m_Handler;
    Operation m_Remove;
    bool m_Active = false;
};
} // namespace Game
