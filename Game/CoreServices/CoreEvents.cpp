#include "Game/CoreServices/CoreEvents.h"

// Add and remove live here once rather than inline in every file that includes the hub.
namespace Game
{
#define GAME_CORE_EVENT_DEFINE(k, Handler, Name, Args)                                \
    void ICoreEvents::add_##Name(const Handler& h) { CoreChains().Name.Add(h); }      \
    void ICoreEvents::remove_##Name(const Handler& h) { CoreChains().Name.Remove(h); }
GAME_CORE_EVENTS(GAME_CORE_EVENT_DEFINE)
#undef GAME_CORE_EVENT_DEFINE
} // namespace Game
