// The gameplay coroutine service: an operation's routine after a delay counted
// in fixed steps, on the bootstrap or on a character's mover, and stopped by
// the handle its caller keeps; and the console commands it runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Tests/CoroutineTestHost.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
// Counts its routine's creation and steps; the first step may yield a wait.
struct CountingOperation final : IGameOperation
{
    // Counted in Run, apart from steps, so a test can tell an operation whose routine was never
    // asked for from one that was created but not advanced.
    int32_t created = 0;
    int32_t steps = 0;
    float wait = 0;
    int32_t extraSteps = 0;
    OrvanEngine::Enumerator Run() override
    {
        ++created;
        return Body(this);
    }
    // The routine holds only a raw pointer to its operation, so the operation has to live as long
    // as the routine is stepped.
    static OrvanEngine::Enumerator Body(CountingOperation* self)
    {
        ++self->steps;
        if (self->wait > 0)
            co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(self->wait);
        for (int32_t i = 0; i < self->extraSteps; ++i)
        {
            // A null yield resumes on the next frame, so each extra step costs one Frame call.
            co_yield nullptr;
            ++self->steps;
        }
    }
};

struct CoroutineServiceTest : GameWorld
{
    OrvanEngine::Ref<CoroutineTestHost> host;
    std::shared_ptr<CoroutineService> service;
    void SetUp() override
    {
        GameWorld::SetUp();
        host = AddCoroutineTestHost(OrvanEngine::New<OrvanEngine::GameObject>("host"));
        // The service is built on the host, so the host has to exist first.
        service = std::make_shared<CoroutineService>(host);
    }
    void TearDown() override
    {
        // A test may destroy the host itself and clear this reference; the check then keeps
        // teardown from touching it again.
        if (host)
            OrvanEngine::Object::DestroyImmediate(host->get_gameObject());
        GameWorld::TearDown();
    }
};

TEST_F(CoroutineServiceTest, DelaysOfZeroOrLessRunTheFirstStepInsideTheCall)
{
    // A negative delay takes the same path as zero: created and steps are both 1 before any frame
    // has run, and the next frame only resumes the body.
    for (float delay : {0.0f, -1.0f})
    {
        auto op = std::make_shared<CountingOperation>();
        op->extraSteps = 1;
        OrvanEngine::Ref<OrvanEngine::Coroutine> handle = service->RunDelayed(op, delay);
        EXPECT_TRUE(handle);
        EXPECT_EQ(op->created, 1);
        EXPECT_EQ(op->steps, 1);
        Frame();
        EXPECT_EQ(op->steps, 2);
        EXPECT_EQ(op->created, 1);
    }
}

// Kept as designed: the delay counts fixed steps, one per rendered frame.
TEST_F(CoroutineServiceTest, ADelayCountsOneFixedStepPerRenderedFrame)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    OrvanEngine::Time::set_fixedDeltaTime(0.02f);
    ASSERT_EQ(OrvanEngine::Time::get_fixedDeltaTime(), 0.02f);
    auto one = std::make_shared<CountingOperation>();
    // A delay of exactly one fixed step is still a wait: nothing is created inside the call, and
    // one frame is enough to end it.
    service->RunDelayed(one, OrvanEngine::Time::get_fixedDeltaTime());
    EXPECT_EQ(one->created, 0);
    Frame();
    EXPECT_EQ(one->created, 1);
    EXPECT_EQ(one->steps, 1);

    auto three = std::make_shared<CountingOperation>();
    // 2.5 steps of 0.02 is 0.05. Two frames count 0.04, which is short of it, and the third
    // reaches 0.06, so a partial step rounds up to a whole frame.
    service->RunDelayed(three, 2.5f * OrvanEngine::Time::get_fixedDeltaTime());
    Frame();
    Frame();
    EXPECT_EQ(three->created, 0);
    Frame();
    EXPECT_EQ(three->created, 1);
}

TEST_F(CoroutineServiceTest, AnOperationsWaitPassesThrough)
{
    auto op = std::make_shared<CountingOperation>();
    op->wait = 2.0f;
    op->extraSteps = 1;
    service->RunDelayed(op, 0);
    // Fifty frames make one second, half of the two-second wait. The sixty after them bring the
    // total to 110 frames, or 2.2 seconds, past its end with some margin.
    for (int i = 0; i < 50; ++i)
        Frame();
    EXPECT_EQ(op->steps, 1) << "one second in";
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_EQ(op->steps, 2);
}

TEST_F(CoroutineServiceTest, StopOnAnEmptyFieldDoesNothingAndTwiceStopsOnce)
{
    OrvanEngine::Ref<OrvanEngine::Coroutine> empty;
    // With an empty handle the runner is not needed, so null is accepted here. The same null
    // throws below once the handle is set, and that failure leaves the handle in place.
    service->StopAndClear(nullptr, empty);
    auto op = std::make_shared<CountingOperation>();
    op->extraSteps = 5;
    OrvanEngine::Ref<OrvanEngine::Coroutine> handle = service->RunDelayed(op, 0);
    EXPECT_THROW(service->StopAndClear(nullptr, handle), OrvanEngine::NullReferenceException);
    EXPECT_TRUE(handle);
    // Stopping empties the caller's handle through the reference, which is what turns the second
    // call into a no-op.
    service->StopAndClear(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(host.Get()), handle);
    EXPECT_FALSE(handle);
    service->StopAndClear(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(host.Get()), handle);
    // Five extra steps were still due, so a routine left running would raise steps to 2 here.
    Frame();
    EXPECT_EQ(op->steps, 1);
}

TEST_F(CoroutineServiceTest, ARoutineStoppedOnACharacterBeforeItsDelayNeverCreatesTheOperationsRoutine)
{
    Character character;
    // A character without a mover fails inside the call, even with no delay, because there is
    // nothing to run the routine on.
    EXPECT_THROW(service->RunDelayedOn(character, std::make_shared<CountingOperation>(), 0), OrvanEngine::NullReferenceException);
    character.Mover = OrvanEngine::New<OrvanEngine::GameObject>("body")->AddComponent<CharacterMover>();
    auto op = std::make_shared<CountingOperation>();
    character.RoutineHandle = service->RunDelayedOn(character, op, 0.1f);
    Frame();
    // The routine runs on the mover, so it is stopped through the mover and not through the
    // fixture's host. One frame has passed, so the 0.1 delay is still being counted.
    service->StopAndClear(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(character.Mover.Get()), character.RoutineHandle);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(op->created, 0);
    // The fixture only cleans up its own host, so the body made here is destroyed by the test.
    OrvanEngine::Object::DestroyImmediate(character.Mover->get_gameObject());
}

TEST_F(CoroutineServiceTest, ANullOperationEndsItsCoroutineWithTheNullReferenceError)
{
    {
        // The capture has to be open before the call: with no delay the routine fails inside
        // RunDelayed, and the error goes to the log instead of reaching the caller.
        ScriptLogCapture log;
        service->RunDelayed(nullptr, 0);
        EXPECT_EQ(MessagesWith(log, "NullReferenceException").size(), 1u);
    }
    OrvanEngine::Object::DestroyImmediate(host->get_gameObject());
    // Cleared so that TearDown does not ask a destroyed host for its object. Without a live host,
    // RunDelayed throws straight to the caller instead of logging.
    host = nullptr;
    EXPECT_THROW(service->RunDelayed(std::make_shared<CountingOperation>(), 0), OrvanEngine::NullReferenceException);
}

struct HealCommand final : IGameOperation
{
    // The words go into static storage because Submit creates the command itself and the test
    // never holds the instance. Each construction overwrites the previous words.
    explicit HealCommand(std::vector<std::string> words) { Words() = std::move(words); }
    static std::vector<std::string>& Words()
    {
        static std::vector<std::string> w;
        return w;
    }
    static int32_t& Runs()
    {
        static int32_t n = 0;
        return n;
    }
    OrvanEngine::Enumerator Run() override { return Body(); }
    // Uses no instance state, so the routine does not depend on how long the command object lives.
    static OrvanEngine::Enumerator Body()
    {
        ++Runs();
        co_return;
    }
};
struct InspectCommand final : IGameOperation
{
    explicit InspectCommand(const std::vector<std::string>& words)
    {
        // Thrown while the command is being constructed, so a line such as "petinspect a b", with
        // two words, fails before Run is called.
        if (words.size() > 1)
            ThrowArgument("one word at most");
    }
    OrvanEngine::Enumerator Run() override { return nullptr; }
};

TEST_F(CoroutineServiceTest, ConsoleLinesPickTheirCommandByKeywordInAnyCase)
{
    // The game's own commands (a set-up earlier in the process) step aside.
    std::vector<ConsoleCommands::Entry> registered = ConsoleCommands::All();
    ConsoleCommands::Replace({});
    ConsoleCommands::Register(ConsoleCommandAttribute("heal"), "HealCommand", [](const std::vector<std::string>& w) { return std::make_shared<HealCommand>(w); });
    ConsoleCommands::Register(ConsoleCommandAttribute("petInspect"), "InspectCommand",
                              [](const std::vector<std::string>& w) { return std::make_shared<InspectCommand>(w); });
    // Keywords that differ only in case count as duplicates, and the second registration is
    // refused.
    EXPECT_THROW(ConsoleCommands::Register(ConsoleCommandAttribute("HEAL"), "Other", nullptr), OrvanEngine::ArgumentException);

    auto heal = ConsoleCommands::Select("Heal 5");
    ASSERT_TRUE(heal);
    EXPECT_EQ(heal->Command->ClassName, "HealCommand");
    EXPECT_EQ(heal->Words, (std::vector<std::string>{"5"}));
    EXPECT_EQ(ConsoleCommands::Select("heal")->Words, (std::vector<std::string>{}));
    // Words are split at every single space, so the doubled space yields an empty word before the
    // 5.
    EXPECT_EQ(ConsoleCommands::Select("heal  5")->Words, (std::vector<std::string>{"", "5"}));
    EXPECT_EQ(ConsoleCommands::Select("petinspect")->Command->ClassName, "InspectCommand");
    EXPECT_FALSE(ConsoleCommands::Select("fly 3"));

    // The counter is static and outlives a test run, so it is zeroed before counting.
    HealCommand::Runs() = 0;
    EXPECT_TRUE(ConsoleCommands::Submit("HEAL 7 now", *service));
    // No frame has been run since Submit, so the command's routine ran inside that call.
    EXPECT_EQ(HealCommand::Runs(), 1);
    EXPECT_EQ(HealCommand::Words(), (std::vector<std::string>{"7", "now"}));
    // A command that rejects its words is dropped; the console goes on.
    EXPECT_TRUE(ConsoleCommands::Submit("petinspect a b", *service));
    // False means that no keyword matched; the rejected petinspect line above still returned true
    // because its command was found.
    EXPECT_FALSE(ConsoleCommands::Submit("fly", *service));
    ConsoleCommands::Unregister("heal");
    ConsoleCommands::Unregister("petInspect");
    EXPECT_FALSE(ConsoleCommands::Select("heal"));
    ConsoleCommands::Replace(std::move(registered));
}
} // namespace
} // namespace Game::test
