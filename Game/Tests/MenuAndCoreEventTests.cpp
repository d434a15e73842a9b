// The menu-side and core hubs: every event raises its payload to its own
// handlers only, and the add/remove/raise rules, checked once for both hubs.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Game/CoreServices/CoreEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Tests/EventTestSupport.h"

namespace Game::test
{
namespace
{
// Shared by the Caller objects below and checked as one list, so it shows the order of calls
// across different targets. Whoever reads it must clear it first.
std::vector<std::string> g_MenuHubCalls;
struct Caller
{
    std::string name;
    void Called() { g_MenuHubCalls.push_back(name); }
};

// One no-argument event of a hub, as add, remove and raise.
struct NoArgEvent
{
    std::function<void(Caller&)> add, remove;
    std::function<void()> raise;
};

NoArgEvent BackPressedOf(IUiEvents& hub)
{
    // Each call builds a new handler from the same object and method, so removal has to match by
    // target and method and not by the handler value itself. The hub and the caller are held by
    // bare reference and pointer and must outlive the subscription.
    return {[&hub](Caller& c) { hub.add_BackPressed(UiEvent017Handler::BindRaw<&Caller::Called>(&c)); },
            [&hub](Caller& c) { hub.remove_BackPressed(UiEvent017Handler::BindRaw<&Caller::Called>(&c)); },
            [&hub] { hub.RaiseBackPressed(); }};
}
NoArgEvent BackRequestedOf(ICoreEvents& hub)
{
    return {[&hub](Caller& c) { hub.add_BackRequested(CoreEvent6Handler::BindRaw<&Caller::Called>(&c)); },
            [&hub](Caller& c) { hub.remove_BackRequested(CoreEvent6Handler::BindRaw<&Caller::Called>(&c)); },
            [&hub] { hub.RaiseBackRequested(); }};
}

// Takes the event as three functions, so the same rules run against either hub. The handlers point
// at local objects, and the two adds of a and one of b are matched by removes before those objects
// go.
void ExpectChainRules(const NoArgEvent& e)
{
    Caller a{"A"}, b{"B"}, otherA{"A"};
    g_MenuHubCalls.clear();
    e.raise();                           // nobody yet: nothing
    e.remove(a);                         // never added: no error, no change
    e.add(a);
    e.add(b);
    e.add(a);
    e.raise();
    EXPECT_EQ(g_MenuHubCalls, (std::vector<std::string>{"A", "B", "A"}));
    g_MenuHubCalls.clear();
    // otherA has the same name as a, so only the address can tell them apart. The list expected
    // next still starts with A, and it is the third entry that has gone: removal works from the
    // end of the chain.
    e.remove(otherA);                    // another target of the same method: no match
    e.remove(a);                         // the later A goes
    e.raise();
    EXPECT_EQ(g_MenuHubCalls, (std::vector<std::string>{"A", "B"}));
    g_MenuHubCalls.clear();
    e.remove(a);
    e.raise();
    EXPECT_EQ(g_MenuHubCalls, std::vector<std::string>{"B"});
    e.remove(b);
    g_MenuHubCalls.clear();
    e.raise();
    EXPECT_TRUE(g_MenuHubCalls.empty());
}
} // namespace

TEST(MenuSideHub, EveryEventReachesOnlyItsOwnHandlersWithItsPayload)
{
    UiEventHub concrete;
    IUiEvents& hub = concrete;
    Seen seen;
    std::vector<int> expected;
// Expanded once per entry of the event list, so a new event is covered without touching the test.
// Each step subscribes, raises, and notes the index that must then appear in what was seen. An
// event wired to another's handlers would break the order.
#define RAISE_UI_EVENT(j, Handler, Name, Args)                                                              \
    RaiseHubEvent<Handler>(j, seen, [&](const Handler& h) { hub.add_##Name(h); }, [&](auto... a) { hub.Raise##Name(a...); }); \
    expected.push_back(j);
    GAME_UI_EVENTS(RAISE_UI_EVENT)
#undef RAISE_UI_EVENT
    EXPECT_EQ(seen.events, expected);
    EXPECT_EQ(seen.payloadMismatches, 0);
    EXPECT_EQ(expected.size(), size_t(UiEventCount));
    // Types with one parameter list are still distinct.
    static_assert(!std::is_same_v<UiEvent024Handler, UiEvent025Handler>);
    static_assert(!std::is_convertible_v<UiEvent018Handler, UiEvent019Handler>);
    static_assert(!std::is_same_v<UiEvent004Handler, CoreEvent6Handler>);
}

TEST(MenuSideHub, MenuIdsAmountsAndVectorsArriveUnchanged)
{
    UiEventHub hub;
    std::vector<std::pair<int32_t, int32_t>> changes;
    hub.add_MenuChanging(MenuChangedHandler::Lambda([&](MenuId from, MenuId to) { changes.emplace_back(int32_t(from), int32_t(to)); }));
    // A raise with equal numbers could hide swapped arguments. These pairs differ on both sides,
    // so the recorded list proves which came first.
    for (auto [from, to] : std::vector<std::pair<int32_t, int32_t>>{{0, 33}, {33, 34}, {34, 0}})
        hub.RaiseMenuChanging(MenuId(from), MenuId(to));
    EXPECT_EQ(changes, (std::vector<std::pair<int32_t, int32_t>>{{0, 33}, {33, 34}, {34, 0}}));

    double amount = 0;
    OrvanEngine::Vector3 where;
    hub.add_RewardCollectedInWorld(UiEvent007Handler::Lambda([&](CurrencyKind, double a, OrvanEngine::Vector3 p) { amount = a, where = p; }));
    hub.RaiseRewardCollectedInWorld(CurrencyKind(2), 1.5, OrvanEngine::Vector3{1, -2, 3.25f});
    EXPECT_EQ(amount, 1.5);
    EXPECT_EQ(where, (OrvanEngine::Vector3{1, -2, 3.25f}));
}

TEST(MenuSideHub, SelfRemovalKeepsTheRaiseAndAThrowStopsIt)
{
    UiEventHub concrete;
    IUiEvents& hub = concrete;
    std::vector<std::string> calls;
    // The handler captures the variable it is being stored in, by reference. That works because
    // the variable is read only when the event is raised, after it has been set.
    UiEvent028Handler self = UiEvent028Handler::Lambda([&] {
        calls.push_back("self");
        hub.remove_CharacterLabelUpdated(self);
    });
    hub.add_CharacterLabelUpdated(self);
    hub.add_CharacterLabelUpdated(UiEvent028Handler::Lambda([&] { calls.push_back("after"); }));
    hub.RaiseCharacterLabelUpdated();
    // The first raise still reaches the second handler although the first one removed itself
    // during it. The second raise finds only the second handler left, giving self, after, after.
    hub.RaiseCharacterLabelUpdated();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "after", "after"}));

    calls.clear();
    hub.add_ModeTrigger(UiEvent034Handler::Lambda([&] { calls.push_back("first"); }));
    hub.add_ModeTrigger(UiEvent034Handler::Lambda([]() -> void { throw std::runtime_error("listener failed"); }));
    hub.add_ModeTrigger(UiEvent034Handler::Lambda([&] { calls.push_back("later"); }));
    // The exception leaves the raise and reaches whoever raised the event. The third handler is
    // not called, so listeners further down the chain depend on those before them.
    EXPECT_THROW(hub.RaiseModeTrigger(), std::runtime_error);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST(MenuSideHub, ChainRulesOnBothHubs)
{
    UiEventHub menus;
    ExpectChainRules(BackPressedOf(menus));
    CoreEventHub core;
    ExpectChainRules(BackRequestedOf(core));
}

TEST(CoreHub, EveryEventReachesOnlyItsOwnHandlersWithItsPayload)
{
    CoreEventHub concrete;
    ICoreEvents& hub = concrete;
    Seen seen;
    std::vector<int> expected;
#define RAISE_CORE_EVENT(k, Handler, Name, Args)                                                              \
    RaiseHubEvent<Handler>(k, seen, [&](const Handler& h) { hub.add_##Name(h); }, [&](auto... a) { hub.Raise##Name(a...); }); \
    expected.push_back(k);
    GAME_CORE_EVENTS(RAISE_CORE_EVENT)
#undef RAISE_CORE_EVENT
    EXPECT_EQ(seen.events, expected);
    EXPECT_EQ(seen.payloadMismatches, 0);
    EXPECT_EQ(expected.size(), size_t(CoreEventCount));
    static_assert(!std::is_same_v<CoreEvent4Handler, CoreEvent5Handler>);

    // A language reaches its listeners as raised.
    std::vector<OrvanEngine::SystemLanguage> heard;
    // The loop above may have left its own handler on this event, so this one records into a
    // separate list and only the last value heard is checked.
    hub.add_LanguageChanged(CoreEvent7Handler::Lambda([&](OrvanEngine::SystemLanguage l) { heard.push_back(l); }));
    hub.RaiseLanguageChanged(OrvanEngine::SystemLanguage::Unknown);
    EXPECT_EQ(heard.back(), OrvanEngine::SystemLanguage::Unknown);
}
} // namespace Game::test
