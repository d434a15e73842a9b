#pragma once
// The menu-side events: menu transitions, reward popups, the back key, the
// gestures the input controller passes on (with their recogniser) and scripted cues. One list makes the handler types, the hub's
// chains, the interface and the tests. IUiEvents is what every caller holds; the
// menu-side bootstrap creates the one UiEventHub and publishes it in
// Ui::ServiceRegistry.
#include <cstdint>
#include <string>
#include <utility>

#include "Game/Events/EventChain.h"
#include "Game/Events/GameEventList.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class GameObject;
}

namespace Game
{
// Members live with the menu framework (0 = no menu, 33 and 34 the base screens,
// 20 the overlay, 24 the reward popup).
enum class MenuId : int32_t;
// The effect identifiers of the effects manager.
enum class EffectId : int32_t;
class OperationResult;
class PanRecognizer;
class SwipeRecognizer;
class TapRecognizer;
class UiEventHub;
} // namespace Game

// X(j, handler type, Name, (argument types...)), in event order.
#define GAME_UI_EVENTS(X)                                                                                         \
    X(0, MenuChangedHandler, MenuChanging, (MenuId, MenuId))                                                      \
    X(1, UiEventHandler, MenuChanged, (AnyObject, AnyObject))                                                     \
    X(2, UiEvent002Handler, MenuShown, (OrvanEngine::GameObject*))                                                \
    X(3, UiEvent003Handler, MenuActivated, (MenuId))                                                              \
    X(4, UiEvent004Handler, SoundSettingChanged, ())                                                              \
    X(5, UiEvent005Handler, HudPanelHiding, ())                                                                   \
    X(6, UiEvent006Handler, HudPanelShowing, ())                                                                  \
    X(7, UiEvent007Handler, RewardCollectedInWorld, (CurrencyKind, double, OrvanEngine::Vector3))                 \
    X(8, UiEvent008Handler, FloatingLabelShown, (OrvanEngine::Vector2))                                           \
    X(9, UiEvent009Handler, RewardClaimShown, (Reward*))                                                          \
    X(10, UiEvent010Handler, RewardClaimConfirmed, (Reward*))                                                     \
    X(11, UiEvent011Handler, StringPairEvent, (const std::string&, const std::string&))                           \
    X(12, UiEvent012Handler, RewardClaimRedirected, (Reward*))                                                    \
    X(13, UiEvent013Handler, RewardClaimGranted, (AnyObject))                                                     \
    X(14, UiEvent014Handler, RewardPopupOperationStarted, (AnyObject, AnyObject))                                 \
    X(15, UiEvent015Handler, OperationCompleted, (OperationResult*))                                              \
    X(16, UiEvent016Handler, CurrencyPurchaseMade, (Player*, AnyObject, AnyObject, CurrencyKind, int32_t, double)) \
    X(17, UiEvent017Handler, BackPressed, ())                                                                     \
    X(18, UiEvent018Handler, SwipeRecognised, (SwipeRecognizer*))                                                 \
    X(19, UiEvent019Handler, PanRecognised, (PanRecognizer*))                                                     \
    X(20, UiEvent020Handler, PanEnded, (PanRecognizer*))                                                          \
    X(21, UiEvent021Handler, TapRecognised, (TapRecognizer*))                                                     \
    X(22, UiEvent022Handler, ShopContentUpdated, ())                                                              \
    X(23, UiEvent023Handler, RewardPopupFinished, ())                                                             \
    X(24, UiEvent024Handler, ScriptedCueA, (AnyObject, float))                                                    \
    X(25, UiEvent025Handler, ScriptedCueB, (AnyObject, float))                                                    \
    X(26, UiEvent026Handler, ScriptedCueC, (AnyObject, float))                                                    \
    X(27, UiEvent027Handler, SceneEffectSignalled, (AnyObject))                                                   \
    X(28, UiEvent028Handler, CharacterLabelUpdated, ())                                                           \
    X(29, UiEvent029Handler, ContentOffered, (Player*, ModeContentEntry*))                                         \
    X(30, UiEvent030Handler, RewardHandedOver, (const std::string&, Reward*))                                     \
    X(31, UiEvent031Handler, CharacterEffectShown, (Character*, EffectId))                                        \
    X(32, UiEvent032Handler, EffectRequested, (AnyObject, SkillKind))                                             \
    X(33, UiEvent033Handler, MainScreenStepReached, ())                                                           \
    X(34, UiEvent034Handler, ModeTrigger, ())

namespace Game
{
#define GAME_UI_EVENT_HANDLER(j, Handler, Name, Args) using Handler = EventHandler<HubEventTag<UiEventHub, j> GAME_HUB_EVENT_TAIL Args>;
GAME_UI_EVENTS(GAME_UI_EVENT_HANDLER)
#undef GAME_UI_EVENT_HANDLER

struct UiEventChains
{
#define GAME_UI_EVENT_FIELD(j, Handler, Name, Args) EventField<HubEventTag<UiEventHub, j> GAME_HUB_EVENT_TAIL Args> Name;
    GAME_UI_EVENTS(GAME_UI_EVENT_FIELD)
#undef GAME_UI_EVENT_FIELD
};

// What every caller holds of the menu-side hub: add and remove of each event,
// then its raise.
class IUiEvents
{
public:
    virtual ~IUiEvents() = default;
#define GAME_UI_EVENT_OPERATIONS(j, Handler, Name, Args)                               \
    void add_##Name(const Handler& h);                                                 \
    void remove_##Name(const Handler& h);                                              \
    template <class... P>                                                               \
    void Raise##Name(P&&... p) { UiChains().Name.Raise(std::forward<P>(p)...); }
    GAME_UI_EVENTS(GAME_UI_EVENT_OPERATIONS)
#undef GAME_UI_EVENT_OPERATIONS

protected:
    virtual UiEventChains& UiChains() = 0;
};

// The menu-side hub: a plain object with no logic of its own.
class UiEventHub final : public IUiEvents
{
protected:
    UiEventChains& UiChains() override { return m_Chains; }

private:
    UiEventChains m_Chains;
};

constexpr int UiEventCount = 35;
} // namespace Game
