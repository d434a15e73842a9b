#include "Game/Shop/EventBadgeState.h"

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/Hud/HudAlertState.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Shop/EventCatalog.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
bool& EventNewsSlot()
{
    static bool news = false;
    return news;
}
} // namespace

bool EventBadgeState::HasNews() { return EventNewsSlot(); }

void EventBadgeState::SetNews(bool on, std::string_view why)
{
    if (EventNewsSlot() != on)
        Log(on ? "Shop: the event badge has news: " + std::string(why) : "Shop: the event badge's news is cleared: " + std::string(why));
    EventNewsSlot() = on;
    if (const OrvanEngine::Ref<Hud::HudAlertState> alerts = Hud::HudAlertState::Current())
        alerts->set_ShopAlert(on);
}

bool EventBadgeState::PendingNews(const Player& player, const EventCatalog& catalog, int64_t now)
{
    if (!player.modeState.get_IsAvailable())
        return false;
    const EventPageChoice choice = catalog.Choose(player, now);
    const EventCatalogEntry* shown = choice.Shown();
    const ModeRunRecord* run = player.modeState.get_ActiveRun();
    return (shown && !player.modeState.IsSeen(shown->key)) || (choice.running && run && run->augments.HasNew());
}

void EventBadgeWatch::OnEnable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || m_Subscribed)
        return;
    const OrvanEngine::Ref<EventBadgeWatch> self = OrvanEngine::RefTo(this);
    events->add_FloorEntered(GameEvent001Handler::Bind<&EventBadgeWatch::OnFloorEntered>(self));
    events->add_ModeModifierAdded(GameEvent128Handler::Bind<&EventBadgeWatch::OnRunRewardAdded>(self));
    m_Subscribed = true;
}

void EventBadgeWatch::OnDisable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || !m_Subscribed)
        return;
    const OrvanEngine::Ref<EventBadgeWatch> self = OrvanEngine::RefTo(this);
    events->remove_FloorEntered(GameEvent001Handler::Bind<&EventBadgeWatch::OnFloorEntered>(self));
    events->remove_ModeModifierAdded(GameEvent128Handler::Bind<&EventBadgeWatch::OnRunRewardAdded>(self));
    m_Subscribed = false;
}

void EventBadgeWatch::OnFloorEntered(FloorState*)
{
    IGameModel* model = ServiceRegistry::get_Game();
    const Player* player = model ? model->get_Player() : nullptr;
    // The page in sight keeps its own news.
    if (!player || AugmentTabMenu::get_ShowsEventPage())
        return;
    if (EventBadgeState::PendingNews(*player, EventCatalog::Current(), EventCatalog::Now()))
        EventBadgeState::SetNews(true, "an event not looked at yet");
}

void EventBadgeWatch::OnRunRewardAdded(Player* player, const std::string& key, bool, int32_t)
{
    if (player && player->modeState.get_IsAvailable() && !AugmentTabMenu::get_ShowsEventPage())
        EventBadgeState::SetNews(true, "the run reward " + key);
}

void RegisterEventBadgeClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<EventBadgeWatch>("Game", "EventBadgeWatch")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("OnEnable", &EventBadgeWatch::OnEnable)
        .Method("OnDisable", &EventBadgeWatch::OnDisable)
        .Method("OnDestroy", &EventBadgeWatch::OnDestroy);
}
} // namespace Game
