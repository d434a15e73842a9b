/*
 * Builds the trackers, possibly over several frames, then routes values and events to them. A
 * start-up routine makes and initialises one tracker per declared kind, polls until all are ready
 * and applies them once. Start, the game-ready event and a social state change all ask for it, and
 * IsInitializing keeps two from overlapping. Per-kind calls look the tracker up in the shared
 * list, while broadcasts and ApplyAll walk a copy of it. Event subscriptions follow the
 * component's enabling and disabling.
 */
#include "Game/Gameplay/Services/TrackerService.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Utilities/CoroutineHelper.h"
#include "ScriptApi/System.h"

namespace Game
{
void KindTracker::OperationA(int64_t amount) { m_Value += amount; }
void KindTracker::OperationC(int64_t amount) { m_Value = std::max<int64_t>(0, m_Value - amount); }
// Raises only: with 7 held, 5 changes nothing and 9 makes it 9.
void KindTracker::OperationE(int64_t value) { m_Value = std::max(m_Value, value); }

// This tracker's value is the length of its list, so taking away shortens the list. The clamp
// keeps the new size from passing below 0: with 3 values an amount of 5 empties the list, and a
// negative amount removes nothing.
void DefaultTracker::OperationC(int64_t amount)
{
    // The last values recorded go first.
    const int64_t n = std::clamp<int64_t>(amount, 0, static_cast<int64_t>(m_Values.size()));
    m_Values.resize(m_Values.size() - static_cast<size_t>(n));
}

// Here the argument is an entry, not a level to reach. With {4} held, 4 leaves the count at 1 and
// 9 makes it 2.
void DefaultTracker::OperationE(int64_t value)
{
    if (std::find(m_Values.begin(), m_Values.end(), value) == m_Values.end())
        m_Values.push_back(value);
}

void DefaultTracker::BroadcastB(Player* player)
{
    // Room is made before the push, so the list never passes the capacity. A player renamed twice
    // is listed twice.
    if (m_Recent.size() >= kRecentCapacity)
        m_Recent.erase(m_Recent.begin());
    m_Recent.push_back(player);
}

std::function<std::shared_ptr<ITracker>(int32_t)>& TrackerService::TrackerFactory()
{
    // Allocated once and never deleted, so the factory stays usable while other statics are
    // destroyed at exit.
    static auto* factory = new std::function<std::shared_ptr<ITracker>(int32_t)>();
    return *factory;
}

std::shared_ptr<ITracker> TrackerService::CreateTracker(int32_t kind)
{
    // Any number but 0, declared or not, gets the plain running value.
    if (kind == 0)
        return std::make_shared<DefaultTracker>();
    return std::make_shared<KindTracker>(kind);
}

ITracker* TrackerService::FindTracker(int32_t kind) const
{
    for (const std::shared_ptr<ITracker>& t : Trackers)
        if (t && t->GetKind() == kind)
            return t.get();
    return nullptr;
}

// Before the first start-up the list is empty, so requests that come through here raise the error
// for every kind, while OperationD and OperationE do nothing.
ITracker& TrackerService::Required(int32_t kind) const { return Deref(FindTracker(kind)); }

int64_t TrackerService::GetValue(int32_t kind) const { return Required(kind).GetValue(); }
void TrackerService::OperationA(int32_t kind, int64_t amount) { Required(kind).OperationA(amount); }
void TrackerService::OperationB(int32_t kind, int64_t value) { Required(kind).OperationB(value); }
void TrackerService::OperationC(int32_t kind, int64_t amount) { Required(kind).OperationC(amount); }

void TrackerService::OperationD(int32_t kind)
{
    if (ITracker* t = FindTracker(kind))
        t->OperationD();
}

void TrackerService::OperationE(int32_t kind, int64_t value)
{
    if (ITracker* t = FindTracker(kind))
        t->OperationE(value);
}

void TrackerService::BroadcastA(Character* character)
{
    // A copy: a tracker may ask for a restart while it hears the broadcast.
    const std::vector<std::shared_ptr<ITracker>> trackers = Trackers;
    for (const std::shared_ptr<ITracker>& t : trackers)
        Deref(t.get()).BroadcastA(character);
}

void TrackerService::BroadcastB(Player* player)
{
    const std::vector<std::shared_ptr<ITracker>> trackers = Trackers;
    for (const std::shared_ptr<ITracker>& t : trackers)
        Deref(t.get()).BroadcastB(player);
}

void TrackerService::StartInitialization()
{
    if (IsInitializing)
        return;
    // Set before the start: the routine's first step runs inside it, and a
    // second request in the same frame must find it running.
    IsInitializing = true;
    // The routine clears m_Startup at its end, so the handle is stored below only if the routine
    // is still running when this call returns.
    CoroutineHelper::Handle handle =
        CoroutineHelper::Start(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), StartupRoutine(OrvanEngine::Ref<TrackerService>(this)));
    // A start-up whose trackers were ready at once has ended inside the start.
    if (IsInitializing)
        m_Startup = handle;
}

void TrackerService::ApplyAll()
{
    // Events can ask for this before the trackers are ready. Nothing is lost then, since the
    // start-up routine applies them itself once they are.
    if (!IsReady)
        return;
    const std::vector<std::shared_ptr<ITracker>> trackers = Trackers;
    for (const std::shared_ptr<ITracker>& t : trackers)
        Deref(t.get()).Apply();
}

// The service comes as a Ref parameter, which is kept in the coroutine's frame and can be tested
// after each wait.
OrvanEngine::Enumerator TrackerService::StartupRoutine(OrvanEngine::Ref<TrackerService> self)
{
    self->IsInitializing = true;
    // Dropped before the old trackers go, so ApplyAll does nothing until the new set is complete.
    self->IsReady = false;
    self->Trackers.clear();
    const std::function<std::shared_ptr<ITracker>(int32_t)> factory = TrackerFactory();
    for (TrackerKind kind : EnumValuesDeclared<TrackerKind>())
    {
        std::shared_ptr<ITracker> tracker = factory ? factory(static_cast<int32_t>(kind)) : CreateTracker(static_cast<int32_t>(kind));
        // A factory that returns none fails here, before the push, so the polling loop below can
        // read the entries unchecked.
        Deref(tracker.get()).Initialize();
        self->Trackers.push_back(std::move(tracker));
    }
    // The index moves on only past a ready tracker; one that is not ready is asked again on the
    // next step. If the third of four says no twice and the rest are ready, the routine yields
    // twice. If all are ready at once it never yields.
    for (size_t i = 0; i < self->Trackers.size();)
    {
        if (self->Trackers[i]->IsReady())
            ++i;
        else
        {
            co_yield nullptr;
            // The service may have gone while it waited.
            if (!self)
                co_return;
        }
    }
    // Must come before ApplyAll, which does nothing without it. IsInitializing stays true until
    // after that call, so a restart asked for from a tracker's Apply is ignored.
    self->IsReady = true;
    Log("Trackers ready: " + std::to_string(self->Trackers.size()));
    self->ApplyAll();
    self->IsInitializing = false;
    self->m_Startup = nullptr;
}

void TrackerService::Subscribe()
{
    if (m_Subscribed)
        return;
    const OrvanEngine::Ref<TrackerService> self(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->add_GameReady(GameEvent000Handler::Bind<&TrackerService::OnGameReady>(self));
        events->add_FloorEntered(GameEvent001Handler::Bind<&TrackerService::OnFloorEntered>(self));
        events->add_CharacterShown(GameEvent050Handler::Bind<&TrackerService::BroadcastA>(self));
        events->add_PlayerNameChanged(GameEvent099Handler::Bind<&TrackerService::BroadcastB>(self));
    }
    if (ICoreEvents* core = Core::ServiceRegistry::get_Events())
    {
        core->add_SocialStateChanged(CoreEvent1Handler::Bind<&TrackerService::OnSocialStateChanged>(self));
        core->add_SocialResultReported(CoreEvent2Handler::Bind<&TrackerService::OnSocialResult>(self));
    }
    m_Subscribed = true;
}

// The handlers are not stored but bound again from the same methods and service, so this list must
// stay in step with Subscribe: an event added there but not removed here would go on calling a
// disabled service.
void TrackerService::Unsubscribe()
{
    if (!m_Subscribed)
        return;
    const OrvanEngine::Ref<TrackerService> self(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->remove_GameReady(GameEvent000Handler::Bind<&TrackerService::OnGameReady>(self));
        events->remove_FloorEntered(GameEvent001Handler::Bind<&TrackerService::OnFloorEntered>(self));
        events->remove_CharacterShown(GameEvent050Handler::Bind<&TrackerService::BroadcastA>(self));
        events->remove_PlayerNameChanged(GameEvent099Handler::Bind<&TrackerService::BroadcastB>(self));
    }
    if (ICoreEvents* core = Core::ServiceRegistry::get_Events())
    {
        core->remove_SocialStateChanged(CoreEvent1Handler::Bind<&TrackerService::OnSocialStateChanged>(self));
        core->remove_SocialResultReported(CoreEvent2Handler::Bind<&TrackerService::OnSocialResult>(self));
    }
    m_Subscribed = false;
}

void RegisterTrackerServiceClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<TrackerService>("Game", "TrackerService")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Start", &TrackerService::Start)
        .Method("OnEnable", &TrackerService::OnEnable)
        .Method("OnDisable", &TrackerService::OnDisable);
}
} // namespace Game
