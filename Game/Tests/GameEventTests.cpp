// The gameplay hubs: every event raises its payload to its own handlers, the
// add/remove/raise rules, and the interface positions. Each behaviour is checked
// once against both hubs through IGameEvents.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "Game/Events/GameEvents.h"
#include "Game/Tests/EventTestSupport.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
// Subscribes to event K, raises it with the samples and checks what arrived.
template <int K, class... A, class Add, class Raise>
void RaiseOne(GameEventHandler<K, A...>*, Seen& seen, Add add, Raise raise)
{
    // The handler stays subscribed after this function returns, so it holds its own copy of
    // expected. It refers to the caller's seen, which must outlive any later raise of the event.
    const auto expected = SampleValues<A...>(std::index_sequence_for<A...>{});
    add(GameEventHandler<K, A...>::Lambda([&seen, expected](A... a) {
        seen.events.push_back(K);
        // Stripping const and references makes both tuples the same type, so the payload is
        // compared by value. The event number is recorded first, so a wrong payload still counts
        // as an arrival.
        if (std::tuple<std::remove_cvref_t<A>...>(a...) != expected)
            ++seen.payloadMismatches;
    }));
    // Spreads the tuple into separate arguments; for an event without a payload the tuple is empty
    // and raise is called with none.
    std::apply(raise, expected);
}

struct HubCase
{
    const char* name;
    std::function<IGameEvents&()> make;
};

// Runs a case against the hub its string parameter picks. Cases reach it through Hub(), and go to
// m_Component, m_Plain or m_Set where they need the concrete class.
class GameHubs : public GameWorld, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        // The world comes first: it registers the bindings and script classes that making a game
        // object and adding a component rely on.
        GameWorld::SetUp();
        if (std::string(GetParam()) == "GameEventHub")
        {
            m_Object = OrvanEngine::New<OrvanEngine::GameObject>("GameEventHub");
            m_Component = m_Object->AddComponent<GameEventHub>();
            m_Hub = m_Component.Get();
            m_Set = [this](bool b) { m_Component->set_IsBlocked(b); };
        }
        else
        {
            m_Plain = std::make_unique<GameSignalHub>();
            m_Hub = m_Plain.get();
            m_Set = [this](bool b) { m_Plain->set_IsBlocked(b); };
        }
    }
    // Undoes SetUp in reverse: the borrowed pointer and the component reference go before their
    // owner, and the game object is destroyed while the script world is still up. With the plain
    // hub m_Object is null, so there is nothing to destroy.
    void TearDown() override
    {
        m_Hub = nullptr;
        m_Component = {};
        if (m_Object)
            OrvanEngine::Object::DestroyImmediate(m_Object);
        m_Object = {};
        m_Plain.reset();
        GameWorld::TearDown();
    }
    IGameEvents& Hub() { return *m_Hub; }

    OrvanEngine::Ref<OrvanEngine::GameObject> m_Object;
    OrvanEngine::Ref<GameEventHub> m_Component;
    std::unique_ptr<GameSignalHub> m_Plain;
    // Borrowed: the hub belongs to m_Object's component or to m_Plain, whichever SetUp made.
    IGameEvents* m_Hub = nullptr;
    std::function<void(bool)> m_Set;
};

// Shared by all cases of the process, so a case clears it before it counts calls.
std::vector<std::string> g_HubCalls;
struct Named
{
    std::string name;
    void Fired(Character*) { g_HubCalls.push_back(name); }
};
using Fire = GameEvent010Handler;
// Binds the address of n, so n must outlive the subscription's last raise. Two handlers made from
// the same Named are equal, which lets a removal use a freshly built one.
Fire Handler(Named& n) { return Fire::BindRaw<&Named::Fired>(&n); }
} // namespace

TEST_P(GameHubs, EveryEventReachesOnlyItsOwnHandlersWithItsPayload)
{
    Seen seen;
    // Nothing is subscribed yet: no raise reaches anybody.
    Hub().RaiseGameReady();
    Hub().RaiseModeSequenceFinished();
    EXPECT_TRUE(seen.events.empty());

    std::vector<int> expected;
// The null pointer is there for its type alone, from which RaiseOne deduces the event number and
// payload types. Handlers of earlier events stay subscribed, so a raise that strayed to one of
// them would add an extra number to seen.events.
#define RAISE_EVENT(k, nnn, Name, Args)                                                                         \
    RaiseOne(static_cast<GameEvent##nnn##Handler*>(nullptr), seen,                                             \
             [&](const GameEvent##nnn##Handler& h) { Hub().add_##Name(h); },                                   \
             [&](auto... a) { Hub().Raise##Name(a...); });                                                      \
    expected.push_back(k);
    GAME_INTERFACE_EVENTS(RAISE_EVENT)
#undef RAISE_EVENT
    // Each raise reached exactly the one handler of its event, with its values.
    EXPECT_EQ(seen.events, expected);
    EXPECT_EQ(seen.payloadMismatches, 0);
    // Both vectors come from the same event list, so they would still agree if it lost an entry;
    // the fixed count catches that.
    EXPECT_EQ(expected.size(), 132u);
}

TEST_P(GameHubs, EventTwentyFiveIsOnTheHubClassesOnly)
{
    Seen seen;
    // m_Plain is set for the plain hub alone, so it tells which concrete class to call.
    auto add = [&](const GameEvent025Handler& h) {
        if (m_Plain)
            m_Plain->add_PositionNoticed(h);
        else
            m_Component->add_PositionNoticed(h);
    };
    auto raise = [&](AnyObject o, OrvanEngine::Vector3 p) {
        if (m_Plain)
            m_Plain->RaisePositionNoticed(o, p);
        else
            m_Component->RaisePositionNoticed(o, p);
    };
    RaiseOne(static_cast<GameEvent025Handler*>(nullptr), seen, add, raise);
    EXPECT_EQ(seen.events, std::vector<int>{25});
    EXPECT_EQ(seen.payloadMismatches, 0);
}

TEST_P(GameHubs, AddedABARemovingARemovesTheMostRecentOnly)
{
    // other has a's name but another address, so a removal that compared names would wrongly match
    // it.
    Named a{"A"}, b{"B"}, other{"A"};
    g_HubCalls.clear();
    Hub().remove_CharacterSpawned(Handler(a));   // on an empty event: nothing happens
    Hub().add_CharacterSpawned(Handler(a));
    Hub().add_CharacterSpawned(Handler(b));
    Hub().add_CharacterSpawned(Handler(a));
    Hub().RaiseCharacterSpawned(nullptr);
    EXPECT_EQ(g_HubCalls, (std::vector<std::string>{"A", "B", "A"}));

    g_HubCalls.clear();
    Hub().remove_CharacterSpawned(Handler(other));   // same method, another target: no match
    Hub().remove_CharacterSpawned(Handler(a));       // a new, equal handler removes the last A
    Hub().RaiseCharacterSpawned(nullptr);
    EXPECT_EQ(g_HubCalls, (std::vector<std::string>{"A", "B"}));

    g_HubCalls.clear();
    // One A is left from the first removal, so this takes the last one, and the raise below meets
    // an event emptied again.
    Hub().remove_CharacterSpawned(Handler(a));
    Hub().remove_CharacterSpawned(Handler(b));
    Hub().RaiseCharacterSpawned(nullptr);
    EXPECT_TRUE(g_HubCalls.empty());
}

TEST_P(GameHubs, SelfRemovalAppliesFromTheNextRaiseAndAThrowStopsTheRaise)
{
    std::vector<std::string> calls;
    // Declared before it is assigned so that the lambda can name it when removing itself.
    GameEvent070Handler self;
    self = GameEvent070Handler::Lambda([&](float) {
        calls.push_back("self");
        Hub().remove_TimeScaleChanging(self);
        Hub().add_TimeScaleChanging(GameEvent070Handler::Lambda([&](float) { calls.push_back("late"); }));
    });
    Hub().add_TimeScaleChanging(self);
    Hub().add_TimeScaleChanging(GameEvent070Handler::Lambda([&](float) {
        calls.push_back("next");
        Hub().RaiseTimeScaleChanged(2.0f);   // a nested raise runs to its end first
    }));
    Hub().add_TimeScaleChanged(GameEvent071Handler::Lambda([&](float) { calls.push_back("nested"); }));
    Hub().RaiseTimeScaleChanging(0.5f);
    // The first raise walks self and next, the list it began with, though self has already removed
    // itself and added late. The second walks next and late, with the nested call in between.
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "next", "nested"}));
    calls.clear();
    Hub().RaiseTimeScaleChanging(0.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"next", "nested", "late"}));

    calls.clear();
    Hub().add_BoostStarted(GameEvent091Handler::Lambda([&] { calls.push_back("first"); }));
    Hub().add_BoostStarted(GameEvent091Handler::Lambda([&]() -> void { throw std::runtime_error("boom"); }));
    Hub().add_BoostStarted(GameEvent091Handler::Lambda([&] { calls.push_back("after"); }));
    // The exception passes through the raise to its caller, and the handlers behind the throwing
    // one are skipped.
    EXPECT_THROW(Hub().RaiseBoostStarted(), std::runtime_error);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

// A raise borrows its list: a list the handlers replace mid-raise must outlive the walk
// (a freed closure would run) and go once the outermost raise ends, a throw included.
TEST(EventField, AListReplacedDuringARaiseLivesToItsEndAndNoLonger)
{
    using Field = EventField<HubEventTag<IGameEvents, 1000>, int>;
    Field field;
    // The closure's copy of this token shows through watch whether the closure is still alive.
    auto token = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = token;
    std::vector<int> seen;
    Field::Handler first, second;
    first = Field::Handler::Lambda([&field, &seen, &first, &second, token](int v) {
        field.Remove(first);
        field.Remove(second);
        if (v == 1)
            field.Raise(10);   // nested: the chain is empty now
        // Reads the capture after both handlers were removed, so the closure must still exist
        // here. Raise(1) gives 7 + 1 = 8, then second adds 1; had the nested raise reached first,
        // 17 would appear too.
        seen.push_back(*token + v);
        if (v == 2)
            throw std::runtime_error("boom");
    });
    second = Field::Handler::Lambda([&seen](int v) { seen.push_back(v); });
    field.Add(first);
    field.Add(second);
    // Leaves the closures as the token's sole owners.
    token.reset();
    field.Raise(1);
    EXPECT_EQ(seen, (std::vector<int>{8, 1})) << "the raise walks the list it started with";
    EXPECT_EQ(field.Count(), 0);
    EXPECT_EQ(field.RetiredCount(), 0u);

    seen.clear();
    field.Add(first);
    field.Add(second);
    EXPECT_THROW(field.Raise(2), std::runtime_error);
    // Raise(2) skips the nested raise, records 7 + 2 = 9 and throws before second is called.
    EXPECT_EQ(seen, (std::vector<int>{9}));
    EXPECT_EQ(field.RetiredCount(), 0u) << "a throw ends the raise and lets its lists go";
    // These variables hold the handlers as well, so they are emptied before watch can speak for
    // the field.
    first = Field::Handler();
    second = Field::Handler();
    EXPECT_TRUE(watch.expired()) << "nothing keeps a replaced list after the raise";
}

TEST_P(GameHubs, IsBlockedIsFalseUntilTheClassSetsIt)
{
    EXPECT_FALSE(Hub().get_IsBlocked());
    m_Set(true);
    EXPECT_TRUE(Hub().get_IsBlocked());
}

// SetUp compares against the first string; any other value would make the plain hub.
INSTANTIATE_TEST_SUITE_P(Both, GameHubs, ::testing::Values("GameEventHub", "GameSignalHub"));

TEST(GameEventTable, InterfacePositionsFollowTheEventOrderWithItsThreeDepartures)
{
    // Events 3 and 4 swap places. Event 25 has no position, so later ones move down by one, as 29
    // to 28. Events 124 and 125 swap as well, giving 124 and 123 instead of 123 and 124.
    const std::vector<std::pair<int, int>> cases = {{0, 0},   {2, 2},   {3, 4},     {4, 3},     {24, 24}, {25, -1},
                                                    {26, 25}, {29, 28}, {123, 122}, {124, 124}, {125, 123}, {132, 131}};
    for (auto [k, j] : cases)
        EXPECT_EQ(GameEventInterfacePosition(k), j) << "event " << k;
    // Raise positions: event 29 at 293, event 0 at 265, event 132 at 396.
    EXPECT_EQ(265 + GameEventInterfacePosition(29), 293);
    EXPECT_EQ(265 + GameEventInterfacePosition(132), 396);
    // Every position is used once.
    std::vector<int> used(132, 0);
    for (int k = 0; k < GameEventCount; ++k)
        if (int j = GameEventInterfacePosition(k); j >= 0)
            ++used[j];
    // A position used twice would show as 2 and a gap as 0.
    EXPECT_EQ(used, std::vector<int>(132, 1));
    // Two events with one argument list still have two handler types.
    static_assert(!std::is_same_v<GameEvent003Handler, GameEvent004Handler>);
    // The event number is part of the type, so subscribing a handler to the wrong event fails to
    // compile.
    static_assert(!std::is_convertible_v<GameEvent003Handler, GameEvent004Handler>);
}

TEST(GameEventTable, ThePlainHubsExtraOperationIsNotImplemented)
{
    GameSignalHub hub;
    EXPECT_THROW(hub.Unsupported(), OrvanEngine::NotSupportedException);
    EXPECT_FALSE(hub.get_IsBlocked());
}
} // namespace Game::test
