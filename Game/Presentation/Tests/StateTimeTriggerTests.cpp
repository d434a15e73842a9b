// The state-machine time trigger behaviour: its trigger made on the first entry into its
// state machine and kept, fed by the state's updates, firing once a pass at the time copied then.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Presentation/Animation/StateTimeTriggerBehaviour.h"
#include "Game/Samples/FighterSwingLog.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

struct RecordingTrigger : StateTimeTriggerBehaviour
{
    std::vector<float> fired;
    void OnTriggered(float time) override { fired.push_back(time); }
};

OrvanEngine::AnimatorStateInfo TriggerStateAt(float t)
{
    OrvanEngine::AnimatorStateInfo s;
    s.m_NormalizedTime = t;
    return s;
}

struct StateTimeTriggerWorld : GameWorld
{
    Ref<RecordingTrigger> behaviour;
    Ref<OrvanEngine::Animator> first, second;
    void SetUp() override
    {
        GameWorld::SetUp();
        behaviour = OrvanEngine::New<RecordingTrigger>();
        // Two animators' handles, told apart by identity (the test world has no animation module).
        first = OrvanEngine::New<OrvanEngine::Animator>();
        second = OrvanEngine::New<OrvanEngine::Animator>();
    }
    void TearDown() override
    {
        TimedStateTrigger::SetCurrent(0);
        behaviour = nullptr;
        first = second = nullptr;
        GameWorld::TearDown();
    }
};

// Before any entry there is no trigger and updates do nothing; the first entry makes it with the
// machine's hash and the time of that moment, and keeps that entry's animator over one set before.
// Later entries (same or other hash, other animator) change nothing, nor does a new trigger time;
// an animator set after the first entry stays.
TEST_F(StateTimeTriggerWorld, TheFirstEntryIntoItsMachineMakesTheTriggerAndNoLaterOneChangesIt)
{
    behaviour->triggerTime = 0.5f;
    behaviour->set_Animator(second);
    behaviour->OnStateUpdate(first, TriggerStateAt(0.9f), 0);
    EXPECT_EQ(behaviour->get_Trigger(), nullptr);
    EXPECT_FALSE(behaviour->get_Initialised());
    EXPECT_EQ(behaviour->get_Animator(), second) << "set_Animator stores it and nothing else";
    TimedStateTrigger::SetCurrent(42);
    behaviour->OnStateMachineEnter(first, 42);
    ASSERT_NE(behaviour->get_Trigger(), nullptr);
    EXPECT_TRUE(behaviour->get_Initialised());
    EXPECT_EQ(behaviour->get_Trigger()->get_Id(), 42);
    EXPECT_EQ(behaviour->get_Animator(), first) << "the entry's animator replaces the one set before";
    const TimedStateTrigger* made = behaviour->get_Trigger();
    behaviour->triggerTime = 0.1f;
    for (const int32_t hash : {42, 7})
        behaviour->OnStateMachineEnter(second, hash);
    EXPECT_EQ(behaviour->get_Trigger(), made);
    EXPECT_EQ(behaviour->get_Trigger()->get_Id(), 42);
    EXPECT_EQ(behaviour->get_Trigger()->get_Time(), 0.5f);
    EXPECT_EQ(behaviour->get_Animator(), first) << "a later entry stores no animator";
    behaviour->set_Animator(second);
    EXPECT_EQ(behaviour->get_Animator(), second);
    EXPECT_EQ(behaviour->get_Trigger(), made);
    behaviour->OnStateUpdate(second, TriggerStateAt(0.3f), 0);
    EXPECT_TRUE(behaviour->fired.empty()) << "0.3 is past the new time 0.1, not the copied 0.5";
}

// The state's updates fire the callback once a pass when the time reaches the copied trigger time,
// again after the state restarts (a lower time), and never while the class-wide current id is not
// the first entry's hash.
TEST_F(StateTimeTriggerWorld, UpdatesFireOnceAPassWhileTheCurrentIdIsTheMachinesHash)
{
    behaviour->triggerTime = 0.5f;
    behaviour->OnStateMachineEnter(first, 42);
    struct Step
    {
        int32_t current;
        float time;
        size_t firedSoFar;
    };
    const Step steps[] = {
        {0, 0.6f, 0},    // another id is current: nothing, and the time is not remembered
        {42, 0.4f, 0},   // below the trigger time
        {42, 0.5f, 1},   // reached: fired
        {42, 0.9f, 1},   // the same pass
        {42, 1.3f, 1},   // looping past 1 in the same pass
        {42, 0.2f, 1},   // restarted: re-armed
        {42, 0.7f, 2},   // fired again
        {7, 0.1f, 2},    // another id: no re-arm
        {42, 0.8f, 2},   // the same pass as before
    };
    for (const Step& s : steps)
    {
        TimedStateTrigger::SetCurrent(s.current);
        behaviour->OnStateUpdate(first, TriggerStateAt(s.time), 0);
        EXPECT_EQ(behaviour->fired.size(), s.firedSoFar) << "current " << s.current << " at " << s.time;
    }
    EXPECT_EQ(behaviour->fired, (std::vector<float>{0.5f, 0.5f})) << "the callback hears the trigger's own time";
}
// The fighters' swing trigger fires once a pass like any other; on a look without the animation
// driver (no fighter's name to give) it says nothing.
TEST_F(StateTimeTriggerWorld, TheFightersSwingFiresOnceAPassAndNamesNoOneWithoutADriver)
{
    const Ref<FighterSwingLog> swing = OrvanEngine::New<FighterSwingLog>();
    swing->triggerTime = 0.5f;
    TimedStateTrigger::SetCurrent(42);
    swing->OnStateMachineEnter(first, 42);
    OrvanEngine::scripttest::ScriptLogCapture log;
    for (const float t : {0.2f, 0.55f, 0.8f})
        swing->OnStateUpdate(first, TriggerStateAt(t), 0);
    ASSERT_NE(swing->get_Trigger(), nullptr);
    EXPECT_TRUE(swing->get_Trigger()->get_Fired());
    EXPECT_EQ(log.Count(), 0u) << "no driver, no fighter to name";
}
} // namespace
} // namespace Game::test
