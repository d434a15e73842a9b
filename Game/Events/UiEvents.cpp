#include "Game/Events/UiEvents.h"

// Add and remove live here once rather than inline in every file that includes the hub.
namespace Game
{
#define GAME_UI_EVENT_DEFINE(j, Handler, Name, Args)                                  \
    void IUiEvents::add_##Name(const Handler& h) { UiChains().Name.Add(h); }          \
    void IUiEvents::remove_##Name(const Handler& h) { UiChains().Name.Remove(h); }
GAME_UI_EVENTS(GAME_UI_EVENT_DEFINE)
#undef GAME_UI_EVENT_DEFINE
} // namespace Game
