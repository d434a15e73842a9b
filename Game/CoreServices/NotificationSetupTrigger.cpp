/*
 * Runs the notification set-up once, as soon as the player is found to hold the set-up flag.
 * Construction, Rejoin and the gameplay signal all lead to Run, and Done makes whichever comes
 * later a no-op. Run takes the menu input's override slot, leaves its release to a coroutine on
 * the app services' host, and makes the three manager calls in their fixed order.
 * NotificationSchedule reads Done and schedules nothing before it is true.
 */
#include "Game/CoreServices/NotificationSetupTrigger.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/NotificationManager.h"
#include "Game/CoreServices/StartupHosts.h"
#include "Game/CoreServices/StartupSeams.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Events/GameEvents.h"
#include "ScriptApi/Time.h"

namespace Game::Core
{
NotificationSetupTrigger::NotificationSetupTrigger()
{
    if (IGameEvents* events = Game::ServiceRegistry::get_Events())
    {
        events->add_TutorialCompleted(GameEvent066Handler::BindRaw<&NotificationSetupTrigger::OnSignal>(this));
        m_Subscribed = true;
    }
    // A flag gained before the subscription raises no further signal, so the player is checked
    // directly as well.
    CheckPlayer();
}

NotificationSetupTrigger::~NotificationSetupTrigger()
{
    // The hub outlives the trigger only in tests; a plain object must not stay subscribed.
    if (m_Subscribed)
        if (IGameEvents* events = Game::ServiceRegistry::get_Events())
            events->remove_TutorialCompleted(GameEvent066Handler::BindRaw<&NotificationSetupTrigger::OnSignal>(this));
}

void NotificationSetupTrigger::Rejoin()
{
    if (Done)
        return;
    if (IGameEvents* events = Game::ServiceRegistry::get_Events())
    {
        // Removing first keeps a hub that already has this listener from calling it twice.
        events->remove_TutorialCompleted(GameEvent066Handler::BindRaw<&NotificationSetupTrigger::OnSignal>(this));
        events->add_TutorialCompleted(GameEvent066Handler::BindRaw<&NotificationSetupTrigger::OnSignal>(this));
        m_Subscribed = true;
    }
    CheckPlayer();
}

void NotificationSetupTrigger::CheckPlayer()
{
    if (!Done && StartupSeams::Operations()->PlayerHasFlag(kSetupFlag))
        Run(true);
}

void NotificationSetupTrigger::OnSignal(Player*, const std::string& flag)
{
    if (!Done && flag == kSetupFlag)
        Run(true);
}

void NotificationSetupTrigger::Run(bool holdInput)
{
    if (Done)
        return;
    if (holdInput)
    {
        Waiting = false;
        if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
            input->SetInputOverride(kInputSlot, 2);
        // The release runs on the app services' host, when there is one.
        if (OrvanEngine::Ref<App::ServicesBootstrap> host = App::ServiceRegistry::get_Bootstrap())
        {
            // When Run is reached from the constructor no shared_ptr owns the trigger yet, so this
            // stays empty; the routine then still releases the input and just skips Waiting.
            std::weak_ptr<NotificationSetupTrigger> self;
            try
            {
                self = weak_from_this();
            }
            catch (const std::bad_weak_ptr&)
            {
            }
            host->StartCoroutine(ReleaseRoutine(self));
        }
    }
    NotificationManager& manager = NotificationManager::Instance();
    manager.SetupPermissions(1, 0, 0);
    manager.SetupBadge(1);
    manager.SetupRemote(0);
    // Set last, so an exception from one of the calls leaves the set-up open for a later signal.
    Done = true;
}

OrvanEngine::Enumerator NotificationSetupTrigger::ReleaseRoutine(std::weak_ptr<NotificationSetupTrigger> trigger)
{
    co_yield nullptr;
    for (float left = kHoldSeconds; left > 0.0f; left -= OrvanEngine::Time::get_unscaledDeltaTime())
    {
        if (const std::shared_ptr<NotificationSetupTrigger> t = trigger.lock())
            t->Waiting = false;
        if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
            input->SetInputOverride(kInputSlot, 0);
        co_yield nullptr;
    }
}

void ObjectList::Add(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& item)
{
    if (!Items)
    {
        Items.emplace();
        Items->reserve(kInitialCapacity);
    }
    Items->push_back(item);
}

void ObjectList::Remove(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& item)
{
    if (!Items)
        return;
    // Going backwards, an erase shifts only elements already visited. Removing A from [A, B, A]
    // erases index 2, then index 0, and leaves [B].
    for (size_t i = Items->size(); i-- > 0;)
        if ((*Items)[i] == item)
            Items->erase(Items->begin() + static_cast<std::ptrdiff_t>(i));
}

void ObjectList::Clear()
{
    if (Items)
        Items->clear();
}
} // namespace Game::Core
