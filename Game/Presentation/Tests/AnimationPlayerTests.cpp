// The legacy animation player's configuration helpers and its refusals (what a
// subclass builds its tables from, without the engine's animation module), and
// the title banner's one routine at a time; the animator helpers' timed trigger
// and state snapshots.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Presentation/Animation/AnimationPlayer.h"
#include "Game/Presentation/Animation/AnimatorWrapper.h"
#include "Game/Presentation/Animation/StateBehaviours.h"
#include "Game/Presentation/Animation/TitleBanner.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
// Drives the animation player, the title banner and the timed trigger through their public calls,
// then checks the results, the logged warnings and the call counts. The player cases hand tables
// straight to the static builders, or supply them through a registered subclass whose getters are
// read as the component is added. The banner and trigger cases work on static state, a routine
// factory and a current id, so each resets it before ending.
struct AnimationPlayerWorld : GameWorld
{
};

TEST_F(AnimationPlayerWorld, ConfigEntriesWithoutClipsWarnButStayAndALaterKeyReplacesTheEarlier)
{
    ScriptLogCapture log;
    const std::vector<LoopAnimationEntry> loops{{1, {}, 1.0f}, {2, {}, 1.5f}, {1, {}, 2.0f}};
    const auto loopConfigs = AnimationPlayer::BuildLoopConfigs(loops, 0.25f);
    ASSERT_EQ(loopConfigs.size(), 2u);
    EXPECT_TRUE(loopConfigs.at(1).clipNames.empty());
    EXPECT_FLOAT_EQ(loopConfigs.at(2).blendTime, 0.25f);
    // Every entry is checked, not every key: the two entries for key 1 and the one for key 2 give
    // three warnings but only two configs.
    EXPECT_EQ(MessagesWith(log, "has no clips").size(), 3u);
    EXPECT_EQ(AnimationPlayer::FindLoopEntry(1, loops)->speed, 1.0f) << "the first entry of the key";
    EXPECT_EQ(AnimationPlayer::FindLoopEntry(7, loops), nullptr);

    const std::vector<ActionAnimationEntry> actions{{3, {}, 0.2f, 0.5f}, {3, {}, 0.3f, 0.6f}};
    const auto actionConfigs = AnimationPlayer::BuildActionConfigs(actions, 0.4f);
    ASSERT_EQ(actionConfigs.size(), 1u);
    // Both values come from the second entry of key 3, while the 0.4 below is the builder's
    // argument.
    EXPECT_FLOAT_EQ(actionConfigs.at(3).blendTime, 0.3f);
    EXPECT_FLOAT_EQ(actionConfigs.at(3).holdFactor, 0.6f);
    EXPECT_FLOAT_EQ(actionConfigs.at(3).maxDelay, 0.4f);
}

// A player over a model without animations, its tables from the subclass.
class TablePlayer : public AnimationPlayer
{
protected:
    // Key 2 alone leaves out loop 1, which the player looks for as its default when enabled.
    std::map<int32_t, LoopConfig> GetLoopConfigs() override { return {{2, LoopConfig{{}, 0.0f}}}; }
    // The key exists but its clip list is empty, which is what makes HasActionKey and HasAction
    // disagree.
    std::map<int32_t, ActionConfig> GetActionConfigs() override { return {{5, ActionConfig{{}, 0.1f, 0.8f, 0.0f}}}; }
};

void RegisterTablePlayer()
{
    static bool done = false;
    if (done)
        return;
    // Set before registering, so the image is registered at most once per process, even if a first
    // attempt throws.
    done = true;
    OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameAnimationPlayerTest.dll");
    img.Class<TablePlayer>("Game.Test", "TablePlayer").Base<AnimationPlayer>();
}

TEST_F(AnimationPlayerWorld, UnknownActionsWarnAndATableWithoutTheDefaultLoopStillEnables)
{
    RegisterTablePlayer();
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Model");
    // The capture has to exist before AddComponent, because the default loop warning is logged
    // inside that call.
    ScriptLogCapture log;
    // Added to an active object: woken and enabled at once.
    OrvanEngine::Ref<TablePlayer> player = go->AddComponent<TablePlayer>();
    EXPECT_EQ(MessagesWith(log, "no default loop 1").size(), 1u);
    EXPECT_TRUE(player->HasLoop(2));
    EXPECT_TRUE(player->HasActionKey(5));
    EXPECT_FALSE(player->HasAction(5)) << "no clips";
    player->PlayAction(9, false, 1.0f, 0, -1.0f);
    EXPECT_EQ(MessagesWith(log, "no action 9").size(), 1u);
    EXPECT_EQ(player->get_CurrentAction(), 0);
    EXPECT_FLOAT_EQ(player->get_Progress(), 1.0f) << "a blend of 0 s is done";
    player->RestartBlend(0.5f);
    EXPECT_FLOAT_EQ(player->get_Progress(), 0.0f);
    OrvanEngine::Object::DestroyImmediate(go);
}
TEST_F(AnimationPlayerWorld, ANewBannerReplacesTheRunningOneAndHideLeavesItsRoutine)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Banner");
    OrvanEngine::Ref<TitleBanner> banner = go->AddComponent<TitleBanner>();
    std::vector<std::string> runs;
    int running = 0, most = 0;
    // A routine that records its texts and stays until stopped.
    TitleBanner::SetRoutineFactory([&](const TitleBannerShow& show, const OrvanEngine::Ref<TitleBanner>&) -> OrvanEngine::Enumerator {
        // The coroutine takes everything as parameters, which live in its frame; captures would
        // live in this temporary lambda and dangle after the first suspension.
        return [](TitleBannerShow s, std::vector<std::string>& seen, int& count, int& peak) -> OrvanEngine::Enumerator {
            seen.push_back(s.title + "/" + s.subtitle + " " + std::to_string(s.style) + (s.colour == OrvanEngine::Color::get_white() ? " white" : " tinted"));
            struct Count
            {
                int& n;
                // The loop below never ends, so the count drops only when the coroutine's frame is
                // destroyed.
                ~Count() { --n; }
            } counted{++count};
            peak = std::max(peak, count);
            for (;;)
                co_yield nullptr;
        }(show, runs, running, most);
    });
    EXPECT_FALSE(banner->get_IsShowing());
    banner->ShowPresetA();
    Frame();
    EXPECT_TRUE(banner->get_IsShowing());
    banner->Show("A", "B", 2, OrvanEngine::Color(1, 0, 0, 1), 0, 1);
    Frame();
    banner->Hide();
    Frame();
    EXPECT_TRUE(banner->get_IsShowing()) << "hiding does not stop the routine";
    EXPECT_EQ(banner->get_Content()->get_localScale().x, 0.0f);
    EXPECT_EQ(runs, (std::vector<std::string>{std::string(TitleBanner::kPresetATitle) + "/" + TitleBanner::kPresetASubtitle + " 0 white", "A/B 2 tinted"}));
    // A replacement that started before the old routine's frame was gone would have raised the
    // peak to 2.
    EXPECT_EQ(most, 1) << "never two routines at once";
    // The factory captures this test's locals by reference, so it must be cleared before they go
    // out of scope.
    TitleBanner::SetRoutineFactory(nullptr);
    OrvanEngine::Object::DestroyImmediate(go);
}
TEST(AnimatorHelpers, ATimedTriggerFiresOnceAPassAgainAfterARestartAndOnlyForTheCurrentId)
{
    // The current id is the process's: a case before this one may have left another.
    TimedStateTrigger::SetCurrent(0);
    std::vector<float> fired;
    TimedStateTrigger trigger([&](float t) { fired.push_back(t); }, 0, 0.5f);
    struct Step
    {
        float t;
        size_t firedSoFar;
    };
    // Normalized times of a state's frames: a pass to 1.2 (looping past 1 does not refire), a restart at 0.1.
    for (const Step& s : {Step{0.0f, 0}, {0.4f, 0}, {0.5f, 1}, {0.9f, 1}, {1.2f, 1}, {0.1f, 1}, {0.6f, 2}})
    {
        // The time 0.5 itself fires; 0.1 after 1.2 counts as a restart and only rearms the
        // trigger, so 0.6 fires again.
        trigger.Update(s.t);
        EXPECT_EQ(fired.size(), s.firedSoFar) << s.t;
    }
    // The second call came from an update at 0.6, yet 0.5 is passed.
    EXPECT_EQ(fired, (std::vector<float>{0.5f, 0.5f})) << "the callback hears the trigger's own time";

    TimedStateTrigger other([&](float t) { fired.push_back(t); }, 3, 0.2f);
    other.Update(0.9f);
    EXPECT_EQ(fired.size(), 2u) << "id 3 is not current";
    TimedStateTrigger::SetCurrent(3);
    // The time only moves on from 0.9, so firing here shows that the update under the wrong id did
    // not use up the pass.
    other.Update(0.95f);
    EXPECT_EQ(fired.size(), 3u);
    TimedStateTrigger::SetCurrent(0);

    // Floats near 0.25 lie about 0.00000003 apart, so 0.2500001 is a distinct value and the
    // comparison must allow no tolerance.
    const AnimatorStateSnapshot a{0.25f, 42}, b{0.25f, 42}, later{0.2500001f, 42}, other_state{0.25f, 43};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, later) << "a state a frame further on differs";
    EXPECT_NE(a, other_state);
}
} // namespace
} // namespace Game::test
