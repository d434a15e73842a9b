// The points hint's conditions and its spent point, and requests handed to the
// app services' request service.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/RequestService.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Operations/HintOps.h"
#include "Game/Gameplay/Operations/RequestOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
// Shared by the hint and the request tests. The hint's conditions are supplied through replaceable
// static functions, which are pointed at plain members here so that a test can switch each
// condition by assignment.
struct HintOpsWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<Character> hero = std::make_shared<Character>();
    // The texts that would have been displayed, in order. An empty list means the hint was not
    // shown.
    std::vector<std::string> shown;
    // Only the amounts of the counter events are kept, so spending one point reads as -1.
    std::vector<int32_t> counterChanges;
    // Read by the functions installed in SetUp at the moment they are called, so a change takes
    // effect without installing them again.
    bool menusBusy = false, tutorialRunning = false;

    void SetUp() override
    {
        GameWorld::SetUp();
        // The hub must be registered before the next statement fetches it to subscribe.
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        ServiceRegistry::get_Events()->add_CharacterCounterChanged(
            GameEvent113Handler::Lambda([this](Character*, CounterKind, int32_t amount) { counterChanges.push_back(amount); }));
        model->player = std::make_shared<Player>();
        // The model and this fixture share the hero, so a test can set its items directly and the
        // operations see the change.
        model->player->characters = {hero};
        // Matches the hint level of 3 set below, so the level condition just holds and a level of
        // 4 breaks it.
        hero->Stats.HighestFloor = 3;
        ServiceRegistry::set_Game(model);
        HintOps::HintLevel() = 3;
        // This function and the two after it capture the fixture by pointer. They must not outlive
        // it, which is why TearDown sets them to null.
        HintOps::MenusBusy() = [this] { return menusBusy; };
        HintOps::TutorialRunning() = [this] { return tutorialRunning; };
        HintOps::ShowMessageStep() = [this](const std::string& text) { shown.push_back(text); };
    }
    void TearDown() override
    {
        // These are statics that outlast the test, so each one SetUp or a test has filled is put
        // back before the base world closes.
        HintOps::HintLevel() = 0;
        HintOps::MenusBusy() = nullptr;
        HintOps::TutorialRunning() = nullptr;
        HintOps::ShowMessageStep() = nullptr;
        Mode::ServiceRegistry::set_Controller(nullptr);
        // The request tests set this slot and the mode controller above comes from the hint test.
        // Clearing both here also covers a test that stopped early.
        App::RequestService::Current().reset();
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
};
using HintOpsTest = HintOpsWorld;
using RequestOpsTest = HintOpsWorld;
} // namespace

TEST_F(HintOpsTest, TheHintSpendsOnePointOnlyWhenEveryConditionHoldsAndTellsTheCallbackEitherWay)
{
    struct Case
    {
        const char* what;
        bool busy, tutorial, modeOn;
        int32_t points, hintLevel;
        bool shown;
    };
    // The first row meets each condition. Each later row breaks exactly one, so a hint shown there
    // names the check that is missing.
    const Case cases[] = {
        {"all conditions hold", false, false, false, 2, 3, true},
        {"a busy menu", true, false, false, 2, 3, false},
        {"a running tutorial", false, true, false, 2, 3, false},
        {"the survival mode on", false, false, true, 2, 3, false},
        {"no point to spend", false, false, false, 0, 3, false},
        {"a capped level below the hint level", false, false, false, 2, 4, false},
    };
    auto mode = std::make_shared<ModeController>();
    // The operation finds the mode through this registry, so the controller is registered once and
    // only switched on or off per row.
    Mode::ServiceRegistry::set_Controller(mode);
    for (const Case& c : cases)
    {
        menusBusy = c.busy;
        tutorialRunning = c.tutorial;
        mode->SetActive(c.modeOn);
        hero->Items.Values[HintOps::kPointsCounter] = c.points;
        HintOps::HintLevel() = c.hintLevel;
        // Cleared per row, since the expectations compare the whole lists and not just what was
        // added.
        shown.clear();
        counterChanges.clear();
        // A list and not a single flag, so that a callback called twice, or not at all, fails the
        // comparison as well.
        std::vector<bool> heard;
        OfferPointsHintOperation op([&](bool result) { heard.push_back(result); });
        // Run only hands back the routine; the first MoveNext does the work and calls the
        // callback.
        op.Run()->MoveNext();
        EXPECT_EQ(heard, std::vector<bool>{c.shown}) << c.what;
        EXPECT_EQ(shown.size(), c.shown ? 1u : 0u) << c.what;
        // With 2 points a shown hint leaves 1. A refused one must leave the count as it was.
        EXPECT_EQ(hero->Items.Values[HintOps::kPointsCounter], c.shown ? c.points - 1 : c.points) << c.what;
        EXPECT_EQ(counterChanges, c.shown ? std::vector<int32_t>{-1} : std::vector<int32_t>{}) << c.what;
    }
    // Without a callback the result is only returned; the text is the key's, upper-cased.
    mode->SetActive(false);
    // At level 0 the hero's level of 3 is no obstacle, whatever the last row set.
    HintOps::HintLevel() = 0;
    hero->Items.Values[HintOps::kPointsCounter] = 1;
    shown.clear();
    EXPECT_TRUE(HintOps::OfferPointsHint());
    ASSERT_EQ(shown.size(), 1u);
    // Comparing the text with its own upper-case form avoids tying the test to the wording.
    EXPECT_EQ(shown[0], ToUpperInvariant(shown[0]));
    EXPECT_EQ(hero->Items.Values[HintOps::kPointsCounter], 0);
    // The call above took the count from 1 to 0, so the same call is now refused although nothing
    // else has changed.
    EXPECT_FALSE(HintOps::OfferPointsHint()) << "the last point is spent";
}

TEST_F(RequestOpsTest, ARequestCarriesItsArgumentToTheRequestServiceAndWithoutOneIsTheNullReferenceError)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> subject = OrvanEngine::New<OrvanEngine::GameObject>("request subject");
    // An earlier case's app services may have left theirs.
    App::RequestService::Current() = nullptr;
    // Getting the routine and stepping it are in one expression, so the error is accepted from
    // either.
    EXPECT_ANY_THROW(SendRequestOp(subject.Get()).Run()->MoveNext()) << "no request service";
    App::RequestService::Current() = std::make_shared<App::RequestService>();
    SendRequestOp(subject.Get()).Run()->MoveNext();
    // A null argument is still a request: it is taken like any other and carries null.
    RequestOps::Send(nullptr);
    // A reference into the current service, so it has to be read before the slot is emptied below.
    const auto& taken = App::RequestService::Current()->get_Taken();
    ASSERT_EQ(taken.size(), 2u);
    // The requests are kept in the order they were sent, the object first and the null one second.
    EXPECT_EQ(taken[0]->argument.Get(), subject.Get());
    EXPECT_EQ(taken[1]->argument.Get(), nullptr);
    OrvanEngine::Object::DestroyImmediate(subject);
    App::RequestService::Current() = nullptr;
}
} // namespace Game::test
