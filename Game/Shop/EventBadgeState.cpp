/*
 * Keeps one news flag for the whole game, tied to the player record it was raised for.
 * EventBadgeWatch listens to two game events between OnEnable and OnDisable: a floor entry
 * compares what the catalogue would show with what the player has seen, while a granted run reward
 * raises the flag directly. Both go through SetNews, the only writer of the flag, which stores it
 * first and then has the HUD redraw from it.
 */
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
// The news and the player record it was raised for: another record loaded has none of it.
struct EventNews
{
    bool on = false;
    // Weak, so the flag does not keep a replaced player record alive.
    std::weak_ptr<const Player> owner;
};

EventNews& EventNewsSlot()
{
    static EventNews news;
    return news;
}

std::shared_ptr<const Player> EventNewsOwner()
{
    // Without a model of this type or a player the owner is null. News stored then has no owner,
    // and HasNews answers false for it.
    auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    return model ? model->player : nullptr;
}
} // namespace

bool EventBadgeState::HasNews()
{
    const EventNews& news = EventNewsSlot();
    if (!news.on)
        return false;
    // An expired owner never matches, even when a new record took its address.
    const std::shared_ptr<const Player> owner = news.owner.lock();
    return owner && owner == EventNewsOwner();
}

void EventBadgeState::SetNews(bool on, std::string_view why)
{
    // Compared through HasNews before the slot is overwritten: a flag left from another record
    // counts as off, so raising news for the new record is still logged as a change.
    if (HasNews() != on)
        Log(on ? "Shop: the event badge has news: " + std::string(why) : "Shop: the event badge's news is cleared: " + std::string(why));
    // Stored even when the answer did not change, so that the owner is the record loaded now.
    EventNewsSlot() = EventNews{on, EventNewsOwner()};
    // The HUD reads the news as a fact of its own, beside the flag screens and lessons set.
    Hud::HudAlertState::Redraw();
}

bool EventBadgeState::PendingNews(const Player& player, const EventCatalog& catalog, int64_t now)
{
    if (!player.modeState.get_IsAvailable())
        return false;
    const EventPageChoice choice = catalog.Choose(player, now);
    const EventCatalogEntry* shown = choice.Shown();
    const ModeRunRecord* run = player.modeState.get_ActiveRun();
    // Either source is enough: an event already seen still gives news when its active run holds a
    // new augment. An active run whose event is not in the catalogue leaves running false, so its
    // augments do not count.
    return (shown && !player.modeState.IsSeen(shown->key)) || (choice.running && run && run->augments.HasNew());
}

void EventBadgeWatch::OnEnable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    // The flag keeps a repeated enable from adding the handlers twice. Without the event service
    // it stays false, so a later enable tries again.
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
    // OnDestroy calls this as well; after a disable the flag is already false and the second call
    // does nothing.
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
    // This only raises news. Finding none pending leaves a flag raised earlier, such as by a run
    // reward, as it is.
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
    // The two event handlers are not listed here, as OnEnable binds them directly.
    img.Class<EventBadgeWatch>("Game", "EventBadgeWatch")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("OnEnable", &EventBadgeWatch::OnEnable)
        .Method("OnDisable", &EventBadgeWatch::OnDisable)
        .Method("OnDestroy", &EventBadgeWatch::OnDestroy);
}
} // namespace Game
