// The per-kind tracker service: its start-up waits frame by frame for every
// tracker, applies only once all are ready, forwards by kind and follows the
// gameplay and core events.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Services/TrackerService.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;

// A kind tracker that reports ready only after a number of asks (-1: never).
class SlowTracker final : public KindTracker
{
public:
    SlowTracker(int32_t kind, int32_t asks) : KindTracker(kind), m_Asks(asks) {}
    // The count is compared before it is raised: with 0 asks the first call already returns true,
    // and with 3 the calls give false, false, false, true. The method is const, which is why the
    // counter is mutable.
    bool IsReady() const override
    {
        if (m_Asks < 0)
            return false;
        return m_Asked++ >= m_Asks;
    }
    // Counts the call and then lets the base class do its work, so a test can tell that the
    // service initialised each tracker exactly once.
    void Initialize() override
    {
        ++Initialized;
        KindTracker::Initialize();
    }
    int32_t Initialized = 0;

private:
    int32_t m_Asks;
    mutable int32_t m_Asked = 0;
};

// Fixture that puts the service on a game object, with two event hubs it controls and a factory
// that supplies slow trackers. A test fills in asks before the start-up, because the factory reads
// it at the moment a tracker is made.
struct TrackerServiceWorld : GameWorld
{
    std::shared_ptr<CoreEventHub> core = std::make_shared<CoreEventHub>();
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    // Asks before ready by kind (absent: ready at once).
    std::map<int32_t, int32_t> asks;
    // Every tracker ever made, in order of creation, including those the service has since
    // replaced. After a restart the second set therefore begins at made[4].
    std::vector<std::shared_ptr<SlowTracker>> made;
    Ref<GameObject> go;
    Ref<TrackerService> service;

    void SetUp() override
    {
        GameWorld::SetUp();
        ServiceRegistry::set_Events(hub);
        Core::ServiceRegistry::set_Events(core);
        // The factory is static and captures this fixture, so TearDown has to reset it before the
        // fixture goes away.
        TrackerService::TrackerFactory() = [this](int32_t kind) -> std::shared_ptr<ITracker> {
            auto t = std::make_shared<SlowTracker>(kind, asks.count(kind) ? asks[kind] : 0);
            made.push_back(t);
            return t;
        };
        go = OrvanEngine::New<GameObject>("trackers");
        service = go->AddComponent<TrackerService>();
    }
    void TearDown() override
    {
        // The object goes first, while the hubs and the factory are still registered, so whatever
        // the component does on destruction can still reach them.
        OrvanEngine::Object::DestroyImmediate(go);
        TrackerService::TrackerFactory() = nullptr;
        Core::ServiceRegistry::set_Events(nullptr);
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    // Sums over made and not over the service's current trackers, so the total keeps growing
    // across restarts: 4 after the first start-up, 8 after the second.
    int32_t Applied() const
    {
        int32_t n = 0;
        for (const auto& t : made)
            n += t->get_AppliedCount();
        return n;
    }
};
} // namespace

TEST_F(TrackerServiceWorld, TheStartUpWaitsForEachTrackerInTurnAndAppliesOnlyWhenAllAreReady)
{
    // Kind 2 answers false three times. The first ask falls within StartInitialization itself and
    // one more follows in each frame, so the second frame still gets a false and the third gets
    // the true that lets all four trackers apply.
    asks[2] = 3;
    service->StartInitialization();
    service->StartInitialization();
    ASSERT_EQ(made.size(), 4u) << "one start-up: one tracker per kind";
    for (const auto& t : made)
        EXPECT_EQ(t->Initialized, 1);
    EXPECT_EQ(service->Trackers[0]->GetKind(), 0);
    EXPECT_EQ(service->Trackers[3]->GetKind(), 3);
    for (int frame = 0; frame < 2; ++frame)
    {
        EXPECT_TRUE(service->IsInitializing);
        EXPECT_FALSE(service->IsReady);
        GameWorld::Frame();
    }
    EXPECT_EQ(Applied(), 0);
    GameWorld::Frame();
    EXPECT_TRUE(service->IsReady);
    EXPECT_FALSE(service->IsInitializing);
    EXPECT_EQ(Applied(), 4) << "every tracker applied once";

    // Once ready, a request starts over with new trackers, which wait again.
    hub->RaiseGameReady();
    // The restart builds its four trackers at once, within the event call. The new tracker of kind
    // 2 again gets 3 asks from the map, hence the three frames below.
    EXPECT_EQ(made.size(), 8u);
    EXPECT_EQ(service->Trackers[0], made[4]);
    EXPECT_TRUE(service->IsInitializing);
    EXPECT_FALSE(service->IsReady);
    for (int frame = 0; frame < 3; ++frame)
        GameWorld::Frame();
    EXPECT_TRUE(service->IsReady);
    EXPECT_EQ(Applied(), 8);
}

TEST_F(TrackerServiceWorld, ATrackerThatNeverBecomesReadyKeepsTheServiceInitialisingWithoutApply)
{
    // One tracker that never gets ready is enough to hold back the whole service, even though the
    // other three would answer true on the first ask.
    asks[1] = -1;
    service->StartInitialization();
    for (int frame = 0; frame < 10; ++frame)
        GameWorld::Frame();
    EXPECT_TRUE(service->IsInitializing);
    EXPECT_FALSE(service->IsReady);
    // Neither a direct call nor a floor event may get past the wait, so the count below stays at
    // 0.
    service->ApplyAll();
    hub->RaiseFloorEntered(nullptr);
    EXPECT_EQ(Applied(), 0);
    service->StartInitialization();
    EXPECT_EQ(made.size(), 4u) << "a request while initialising is ignored";
}

TEST_F(TrackerServiceWorld, RequestsGoToTheTrackerOfTheKindAndEventsReachEveryTracker)
{
    // With no asks set, every tracker is ready on its first ask, so the start-up completes inside
    // this call and no frame is needed.
    service->StartInitialization();
    ASSERT_TRUE(service->IsReady);
    // Operation A with 5 followed by C with 7 ends at 0 and not at -2.
    service->OperationA(2, 5);
    service->OperationC(2, 7);
    EXPECT_EQ(service->GetValue(2), 0) << "never below 0";
    service->OperationB(2, 4);
    // The value after this is 9 and not 13, so what B did before does not add to it.
    service->OperationE(2, 9);
    EXPECT_EQ(service->GetValue(2), 9);
    service->OperationD(2);
    EXPECT_EQ(service->GetValue(2), 0);

    // Without a tracker for the kind, operations D and E do nothing, while GetValue and operation
    // A throw. Callers of the latter two must be sure the tracker exists.
    service->Trackers.pop_back();   // no tracker of kind 3 now
    EXPECT_NO_THROW(service->OperationD(3));
    EXPECT_NO_THROW(service->OperationE(3, 1));
    EXPECT_THROW(service->GetValue(3), OrvanEngine::NullReferenceException);
    EXPECT_THROW(service->OperationA(3, 1), OrvanEngine::NullReferenceException);

    hub->RaiseFloorEntered(nullptr);
    EXPECT_EQ(Applied(), 4 + 3) << "event 1 applies the trackers left";
    // Serves only as a distinct non-null address to compare with. No Character lives there, so
    // nothing on this path may read through the pointer.
    Character* shown = reinterpret_cast<Character*>(&made);
    hub->RaiseCharacterShown(shown);
    EXPECT_EQ(made[1]->get_Subject(), shown);
    EXPECT_EQ(made[2]->get_Subject(), shown);

    // The core hub's sign-in state restarts, its result applies.
    core->RaiseSocialResultReported(SocialSessionState::Connected, 1);
    // The 4 from the start-up, 3 from the floor event and 3 from this result make 10, since only
    // three trackers are left in the service.
    EXPECT_EQ(Applied(), 4 + 3 + 3);
    core->RaiseSocialStateChanged(SocialSessionState::Reset);
    // A restart makes a full set again, kind 3 included, which brings the 4 made at first to 8.
    EXPECT_EQ(made.size(), 8u);

    // Disabled, it hears nothing.
    go->SetActive(false);
    hub->RaiseGameReady();
    core->RaiseSocialStateChanged(SocialSessionState::Connected);
    // Had the ready event still been heard, a restart would have brought this to 12.
    EXPECT_EQ(made.size(), 8u);
}
} // namespace Game::test
