#pragma once
// The gameplay event hubs. Every event has a handler type of its own
// (GameEvent<NNN>Handler), so a handler of one event cannot be added to another
// even where the argument lists agree. The chains are the game's multicast
// delegates: add appends, remove takes out the most recent equal run, a raise
// walks the chain it read when it started, oldest first, and a handler's error
// ends the raise and reaches the raiser.
//
// IGameEvents is what every caller holds; the component hub (GameEventHub) and
// the plain-object hub (GameSignalHub) share one implementation of the
// operations and differ only in what they are.
#include <utility>

#include "Game/Events/EventChain.h"
#include "Game/Events/GameEventList.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class IGameEvents;

// The handler of event K, and its subscribers: the event chain types of every hub.
template <int K, class... A>
using GameEventHandler = EventHandler<HubEventTag<IGameEvents, K>, A...>;
template <int K, class... A>
using GameEventField = EventField<HubEventTag<IGameEvents, K>, A...>;

#define GAME_EVENT_DECLARE_HANDLER(k, nnn, Name, Args) using GameEvent##nnn##Handler = GameEventHandler<k GAME_HUB_EVENT_TAIL Args>;
GAME_EVENTS(GAME_EVENT_DECLARE_HANDLER)
#undef GAME_EVENT_DECLARE_HANDLER

// One chain per event, in event order.
struct GameEventChains
{
#define GAME_EVENT_FIELD(k, nnn, Name, Args) GameEventField<k GAME_HUB_EVENT_TAIL Args> Name;
    GAME_EVENTS(GAME_EVENT_FIELD)
#undef GAME_EVENT_FIELD
    bool IsBlocked = false;
};

// The add, remove and raise operations of one event. Add and remove are defined
// once, in GameEvents.cpp: inline, every file that includes this header compiled
// the chain's insert and remove code for all 133 events.
#define GAME_EVENT_OPERATIONS(k, nnn, Name, Args)                                              \
    void add_##Name(const GameEvent##nnn##Handler& h);                                          \
    void remove_##Name(const GameEvent##nnn##Handler& h);                                       \
    template <class... P>                                                                       \
    void Raise##Name(P&&... p) { EventChains().Name.Raise(std::forward<P>(p)...); }

// What every caller holds of a gameplay hub.
class IGameEvents
{
public:
    virtual ~IGameEvents() = default;
    GAME_INTERFACE_EVENTS(GAME_EVENT_OPERATIONS)
    bool get_IsBlocked() { return EventChains().IsBlocked; }

protected:
    virtual GameEventChains& EventChains() = 0;
};

// What both hub classes add to the interface: event 25 and the flag's setter.
#define GAME_EVENT_HUB_CLASS_OPERATIONS                                          \
    GAME_EVENT_25(GAME_EVENT_OPERATIONS)                                         \
    void set_IsBlocked(bool value) { EventChains().IsBlocked = value; }          \
                                                                                 \
protected:                                                                       \
    GameEventChains& EventChains() override { return m_Chains; }                 \
                                                                                 \
private:                                                                         \
    GameEventChains m_Chains;

// The hub component the gameplay bootstrap creates and registers.
class GameEventHub : public OrvanEngine::MonoBehaviour, public IGameEvents
{
public:
    GAME_EVENT_HUB_CLASS_OPERATIONS
};

// The same hub as a plain object: no game object, scene or engine base.
class GameSignalHub : public IGameEvents
{
public:
    // Declared by the hub and never implemented: always the not-implemented error.
    [[noreturn]] void Unsupported();
    GAME_EVENT_HUB_CLASS_OPERATIONS
};

// An event's position on IGameEvents (add at 2j, remove at 2j + 1, raise at
// 265 + j); -1 for event 25, which is not on it.
constexpr int GameEventInterfacePosition(int k)
{
    if (k == 25)
        return -1;
    if (k == 3 || k == 4)
        return 7 - k;
    if (k == 124 || k == 125)
        return k == 124 ? 124 : 123;
    return k < 25 ? k : k - 1;
}
constexpr int GameEventCount = 133;
} // namespace Game
