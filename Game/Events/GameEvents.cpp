/*
 * Generates the add and remove bodies for the interface and both hubs, each forwarding to the
 * event's own chain through the virtual EventChains().
 */
#include "Game/Events/GameEvents.h"

#include "Game/Base/Errors.h"

namespace Game
{
// Declared [[noreturn]], so the helper must throw; coming back from it would be undefined
// behaviour.
void GameSignalHub::Unsupported() { ThrowNotSupported("The method or operation is not implemented."); }
} // namespace Game

namespace Game
{
#define GAME_EVENT_DEFINE_OPERATIONS(Cls, nnn, Name)                                                  \
    void Cls::add_##Name(const GameEvent##nnn##Handler& h) { EventChains().Name.Add(h); }            \
    void Cls::remove_##Name(const GameEvent##nnn##Handler& h) { EventChains().Name.Remove(h); }
#define GAME_EVENT_DEFINE_INTERFACE(k, nnn, Name, Args) GAME_EVENT_DEFINE_OPERATIONS(IGameEvents, nnn, Name)
// IGameEvents has no event 25, so each hub class needs its own pair of bodies.
#define GAME_EVENT_DEFINE_HUBS(k, nnn, Name, Args)                                                    \
    GAME_EVENT_DEFINE_OPERATIONS(GameEventHub, nnn, Name) GAME_EVENT_DEFINE_OPERATIONS(GameSignalHub, nnn, Name)
GAME_INTERFACE_EVENTS(GAME_EVENT_DEFINE_INTERFACE)
GAME_EVENT_25(GAME_EVENT_DEFINE_HUBS)
#undef GAME_EVENT_DEFINE_HUBS
#undef GAME_EVENT_DEFINE_INTERFACE
#undef GAME_EVENT_DEFINE_OPERATIONS
} // namespace Game
