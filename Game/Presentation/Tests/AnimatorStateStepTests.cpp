// The animator state step: it plays its state and ends when the state has played once,
// when it stops advancing or wraps, at once without a model or the state, and waits while
// the model shows another state; its payload, and a step without data.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Menus/TutorialMessages/MessagePayload.h"
#include "Game/Presentation/Animation/AnimatorStateStep.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// A model whose first animator shows scripted snapshots, one a call, the last one held.
class ScriptedAnimators final : public OrvanEngine::ScriptObject, public IModelAnimators
{
public:
    bool hasState = true;
    size_t animatorCount = 1;
    std::vector<AnimatorStateSnapshot> snapshots;
    size_t next = 0;
    std::vector<int32_t> played;
    size_t get_AnimatorCount() const override { return animatorCount; }
    bool HasState(int32_t, int32_t) const override { return hasState; }
    void PlayState(int32_t stateHash, int32_t) override { played.push_back(stateHash); }
    AnimatorStateSnapshot GetStateSnapshot(int32_t) const override
    {
        const AnimatorStateSnapshot s = snapshots.empty() ? AnimatorStateSnapshot{} : snapshots[std::min(next, snapshots.size() - 1)];
        ++const_cast<ScriptedAnimators*>(this)->next;
        return s;
    }
    std::string get_ModelName() const override { return "model"; }
};

// The game's worlds have no engine hash: names hash by the standard library's.
struct AnimatorStepWorld : GameWorld
{
    AnimatorStateStep::Hasher saved;
    void SetUp() override
    {
        GameWorld::SetUp();
        saved = AnimatorStateStep::StateHasher();
        AnimatorStateStep::StateHasher() = [](const std::string& name) { return static_cast<int32_t>(std::hash<std::string>()(name)); };
    }
    void TearDown() override
    {
        AnimatorStateStep::StateHasher() = saved;
        AnimatorStateStep::TargetResolver() = nullptr;
        GameWorld::TearDown();
    }
};

int32_t Steps(const OrvanEngine::Enumerator& e, int32_t limit = 100)
{
    int32_t steps = 0;
    while (steps < limit && e->MoveNext())
        ++steps;
    return steps;
}

TEST_F(AnimatorStepWorld, AnAnimatorStateStepEndsWhenItsStatePlayedOnceStoppedOrWrapped)
{
    const int32_t hit = AnimatorStateStep::HashOf(std::string("Base.Hit"));
    const int32_t idle = AnimatorStateStep::HashOf(std::string("Base.Idle"));
    struct Case
    {
        const char* name;
        std::vector<AnimatorStateSnapshot> snapshots;
        int32_t steps;
        float lastTime;
    };
    const Case cases[] = {
        // The first snapshot already shows the state; times 0.4, 0.8, 1.1: through at the third frame.
        {"played once", {{0, hit}, {0.4f, hit}, {0.8f, hit}, {1.1f, hit}}, 3, 0.8f},
        // Two frames in another state first, then the state.
        {"waits for the state", {{0.5f, idle}, {0.6f, idle}, {0.1f, hit}, {0.6f, hit}, {1.0f, hit}}, 4, 0.6f},
        // A first frame at time 0 (the state just entered) is no stop.
        {"starts at 0", {{0, hit}, {0, hit}, {0.5f, hit}, {1.0f, hit}}, 3, 0.5f},
        // A loop wrapping from 0.9 to 0.2 ends at the wrap.
        {"wraps", {{0, hit}, {0.5f, hit}, {0.9f, hit}, {0.2f, hit}}, 3, 0.9f},
        // Held at 0.3: the frame after two equal times ends it.
        {"stops advancing", {{0, hit}, {0.3f, hit}}, 2, 0.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Ref<ScriptedAnimators> model = OrvanEngine::New<ScriptedAnimators>();
        model->snapshots = c.snapshots;
        const Ref<AnimatorStateStep> step = OrvanEngine::New<AnimatorStateStep>(Ref<OrvanEngine::ScriptObject>(model.Get()), std::string("Base.Hit"), 0);
        EXPECT_EQ(Steps(step->Play()), c.steps);
        EXPECT_EQ(model->played, std::vector<int32_t>{hit});
        EXPECT_FLOAT_EQ(step->get_LastTime(), c.lastTime);
    }
}

TEST_F(AnimatorStepWorld, AnAnimatorStateStepWithoutItsModelOrStateEndsAtOnceAndANameWithoutItsPathWaits)
{
    const Ref<ScriptedAnimators> model = OrvanEngine::New<ScriptedAnimators>();
    model->hasState = false;
    EXPECT_EQ(Steps(OrvanEngine::New<AnimatorStateStep>(Ref<OrvanEngine::ScriptObject>(model.Get()), std::string("Base.Hit"), 0)->Play()), 0);
    EXPECT_TRUE(model->played.empty()) << "a state the model lacks is not played";

    // A model without animators never shows a state: the step ends at once with a warning, whatever HasState says.
    {
        ScriptLogCapture log;
        model->hasState = true;
        model->animatorCount = 0;
        model->snapshots = {{0.2f, 0}};
        EXPECT_EQ(Steps(OrvanEngine::New<AnimatorStateStep>(Ref<OrvanEngine::ScriptObject>(model.Get()), std::string("Base.Hit"), 0)->Play()), 0);
        EXPECT_TRUE(model->played.empty());
        int warnings = 0;
        for (const ScriptLogRecord& r : log.Records())
            warnings += r.type == OrvanEngine::LogType::Warning && r.message == "Animator step: model has no animators: 'Base.Hit' not played" ? 1 : 0;
        EXPECT_EQ(warnings, 1);
        model->animatorCount = 1;
        model->hasState = false;
    }

    // A kind the resolver finds nothing for, and no resolver at all.
    AnimatorStateStep::TargetResolver() = [](AnimatedTargetKind) { return Ref<OrvanEngine::ScriptObject>(); };
    EXPECT_EQ(Steps(OrvanEngine::New<AnimatorStateStep>(AnimatedTargetKind::ActiveHero, std::string("Base.Hit"), 0)->Play()), 0);
    AnimatorStateStep::TargetResolver() = nullptr;
    EXPECT_EQ(Steps(OrvanEngine::New<AnimatorStateStep>(AnimatedTargetKind::ActiveHero, std::string("Base.Hit"), 0)->Play()), 0);

    // The resolved model is kept in the data; "Hit" never matches the full path "Base.Hit".
    model->hasState = true;
    model->snapshots = {{0.2f, AnimatorStateStep::HashOf(std::string("Base.Hit"))}};
    AnimatedTargetKind asked = AnimatedTargetKind::None;
    AnimatorStateStep::TargetResolver() = [&](AnimatedTargetKind kind) {
        asked = kind;
        return Ref<OrvanEngine::ScriptObject>(model.Get());
    };
    const Ref<AnimatorStateStep> step = OrvanEngine::New<AnimatorStateStep>(AnimatedTargetKind::NearestEnemy, std::string("Hit"), 0);
    EXPECT_EQ(Steps(step->Play(), 50), 50);
    AnimatorStateStep::TargetResolver() = nullptr;
    EXPECT_EQ(asked, AnimatedTargetKind::NearestEnemy);
    EXPECT_EQ(step->get_Data()->target.Get(), model.Get());

    const Ref<AnimatorStateStep> empty = OrvanEngine::New<AnimatorStateStep>();
    EXPECT_THROW(Steps(empty->Play()), OrvanEngine::NullReferenceException);
}

TEST_F(AnimatorStepWorld, AnAnimatorStateStepComesBackFromItsPayloadWithoutItsModel)
{
    const Ref<ScriptedAnimators> model = OrvanEngine::New<ScriptedAnimators>();
    const Ref<AnimatorStateStep> step = OrvanEngine::New<AnimatorStateStep>(AnimatedTargetKind::NearestEnemy, std::string("Base.Attack"), 2);
    step->get_Data()->target = Ref<OrvanEngine::ScriptObject>(model.Get());
    const Ref<AnimatorStateStep> back = OrvanEngine::New<AnimatorStateStep>();
    back->FromPayload(*step->ToPayload());
    ASSERT_TRUE(back->get_Data());
    EXPECT_EQ(back->get_Data()->targetKind, AnimatedTargetKind::NearestEnemy);
    EXPECT_EQ(back->get_Data()->stateName, NullableText("Base.Attack"));
    EXPECT_EQ(back->get_Data()->layer, 2);
    EXPECT_FALSE(back->get_Data()->target);
    EXPECT_EQ(back->get_StateHash(), AnimatorStateStep::HashOf(std::string("Base.Attack")));

    // Empty payload: the zero kind, no name, layer 0; set_Data takes the new data's hash.
    back->FromPayload(MessagePayload());
    EXPECT_EQ(back->get_Data()->targetKind, AnimatedTargetKind::None);
    EXPECT_FALSE(back->get_Data()->stateName);
    EXPECT_EQ(back->get_Data()->layer, 0);
    EXPECT_EQ(back->get_StateHash(), AnimatorStateStep::HashOf(NullableText()));
    back->set_Data(step->get_Data());
    EXPECT_EQ(back->get_StateHash(), AnimatorStateStep::HashOf(std::string("Base.Attack")));
    // A step without data writes the empty data's three entries.
    const std::shared_ptr<MessagePayload> none = OrvanEngine::New<AnimatorStateStep>()->ToPayload();
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetInt(AnimatorStateStep::kLayerKey), 0);
    EXPECT_TRUE(none->HasInt(AnimatorStateStep::kLayerKey));
}
} // namespace
} // namespace Game::test
