#pragma once
// The core hub: signals between the app-level services (account sign-in and
// the social login state, the back request of the online account screens,
// language changes, the social friends and own profile). Same mechanics as the menu-side hub; the app services'
// registration creates the one CoreEventHub and publishes it in
// Core::ServiceRegistry.
#include <cstdint>
#include <utility>

#include "Game/Base/Enum.h"
#include "Game/Events/EventChain.h"
#include "Game/Events/GameEventList.h"
#include "ScriptApi/Application.h"

namespace Game
{
#define GAME_ACCOUNT_PROVIDER(X) X(GameService, 0) X(SocialNetwork, 1)
GAME_ENUM(AccountProvider, "Game.AccountProvider", false, GAME_ACCOUNT_PROVIDER)
// 0 after a reset to the local placeholder profile, 1 after a log-in was answered (even without a session)
// or the social data loaded: listeners ignore the value and re-ask the state they need.
#define GAME_SOCIAL_SESSION_STATE(X) X(Reset, 0) X(Connected, 1)
GAME_ENUM(SocialSessionState, "Game.SocialSessionState", false, GAME_SOCIAL_SESSION_STATE)

class CoreEventHub;
namespace Core
{
class SocialProfile;
}
} // namespace Game

// X(k, handler type, Name, (argument types...)), in event order.
#define GAME_CORE_EVENTS(X)                                                         \
    X(0, CoreEvent0Handler, CoreObjectEvent, (AnyObject))                           \
    X(1, CoreEvent1Handler, SocialStateChanged, (SocialSessionState))               \
    X(2, CoreEvent2Handler, SocialResultReported, (SocialSessionState, int32_t))    \
    X(3, CoreEvent3Handler, AccountSignedIn, (AccountProvider, AnyObject))          \
    X(4, CoreEvent4Handler, AccountVerified, (AccountProvider))                     \
    X(5, CoreEvent5Handler, AccountConnected, (AccountProvider))                    \
    X(6, CoreEvent6Handler, BackRequested, ())                                      \
    X(7, CoreEvent7Handler, LanguageChanged, (OrvanEngine::SystemLanguage))         \
    X(8, CoreEvent8Handler, FriendsChanged, (bool))                                 \
    X(9, CoreEvent9Handler, SocialProfileReady, (bool, Core::SocialProfile*))

namespace Game
{
#define GAME_CORE_EVENT_HANDLER(k, Handler, Name, Args) using Handler = EventHandler<HubEventTag<CoreEventHub, k> GAME_HUB_EVENT_TAIL Args>;
GAME_CORE_EVENTS(GAME_CORE_EVENT_HANDLER)
#undef GAME_CORE_EVENT_HANDLER

struct CoreEventChains
{
#define GAME_CORE_EVENT_FIELD(k, Handler, Name, Args) EventField<HubEventTag<CoreEventHub, k> GAME_HUB_EVENT_TAIL Args> Name;
    GAME_CORE_EVENTS(GAME_CORE_EVENT_FIELD)
#undef GAME_CORE_EVENT_FIELD
};

class ICoreEvents
{
public:
    virtual ~ICoreEvents() = default;
#define GAME_CORE_EVENT_OPERATIONS(k, Handler, Name, Args)                             \
    void add_##Name(const Handler& h);                                                 \
    void remove_##Name(const Handler& h);                                              \
    template <class... P>                                                               \
    void Raise##Name(P&&... p) { CoreChains().Name.Raise(std::forward<P>(p)...); }
    GAME_CORE_EVENTS(GAME_CORE_EVENT_OPERATIONS)
#undef GAME_CORE_EVENT_OPERATIONS

protected:
    virtual CoreEventChains& CoreChains() = 0;
};

class CoreEventHub final : public ICoreEvents
{
protected:
    CoreEventChains& CoreChains() override { return m_Chains; }

private:
    CoreEventChains m_Chains;
};

constexpr int CoreEventCount = 10;
} // namespace Game
