// The state behaviours' reactions: the input lock held from the trigger to its release
// time or the state's end (from the active hero only, on a fight character), and the sound behaviour's choice of group over sound.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterAnimationDriver.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Hud/CharacterViews/GameAudio.h"
#include "Game/Presentation/Animation/StateBehaviours.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/TypedLookups.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

OrvanEngine::AnimatorStateInfo At(float t)
{
    OrvanEngine::AnimatorStateInfo s;
    s.m_NormalizedTime = t;
    return s;
}

TEST_F(GameWorld, AnInputLockHoldsFromItsTriggerUntilItsReleaseTimeOrTheStatesEnd)
{
    const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Input");
    const Ref<GameplayInput> input = go->AddComponent<GameplayInput>();
    ServiceRegistry::SetComponent(GameService::Input, input);
    TestDevice::UnscaledDeltaTime() = 0.05f;
    struct Case
    {
        const char* name;
        std::vector<float> updates;   // normalized times after the enter at 0
        std::vector<float> locks;     // the lock after each update
        float afterExit;
    };
    const Case cases[] = {
        {"released by time", {0.1f, 0.3f, 0.4f, 0.5f}, {0, 1.5f, 0, 0}, 0},
        {"released by the state's end", {0.3f}, {1.5f}, 0},
        {"never triggered", {0.1f, 0.2f}, {0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Ref<InputLockOnState> lock = OrvanEngine::ScriptableObject::CreateInstance<InputLockOnState>();
        lock->triggerTime = 0.25f;
        lock->lockValue = 1.5f;
        lock->releaseAfter = 0.1f;
        lock->OnStateEnter(nullptr, At(0), 0);
        EXPECT_EQ(input->get_AnimationLock(), 0.0f) << "nothing before the trigger";
        for (size_t i = 0; i < c.updates.size(); ++i)
        {
            lock->OnStateUpdate(nullptr, At(c.updates[i]), 0);
            EXPECT_EQ(input->get_AnimationLock(), c.locks[i]) << "update " << i;
        }
        lock->OnStateExit(nullptr, At(1), 0);
        EXPECT_EQ(input->get_AnimationLock(), c.afterExit);
        OrvanEngine::Object::DestroyImmediate(lock);
    }
    ServiceRegistry::SetComponent(GameService::Input, nullptr);
    OrvanEngine::Object::DestroyImmediate(go);
}

// A controller the whole fight shares: an enemy's (or a companion's) attack must not lock the
// player's input; a look no fight character is dressed in (a sample's) locks as before.
TEST_F(GameWorld, AnInputLockOnAFightCharactersLookHoldsOnlyForTheActiveHero)
{
    struct Case
    {
        const char* name;
        bool driver;
        const char* dressedFor;
        bool applies;
    };
    const Case cases[] = {
        {"no look", false, "", true},
        {"a look without a driver", false, "", true},
        {"a driver not dressed yet", true, "", true},
        {"an enemy's look, no hero active", true, "Rat", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool none = std::string(c.name) == "no look";
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Look");
        if (c.driver)
            go->AddComponent<CharacterAnimationDriver>()->Begin(c.dressedFor);
        EXPECT_EQ(InputLockAppliesTo(none ? nullptr : go.Get()), c.applies);
        OrvanEngine::Object::DestroyImmediate(go);
    }
}

TEST_F(GameWorld, ASoundBehaviourNamingAGroupAndASoundPlaysTheGroupAndWarnsEachEnter)
{
    const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Audio");
    const Ref<Hud::AudioController> audio = go->AddComponent<Hud::AudioController>();
    Hud::GameAudioTable table;
    std::string reason;
    ASSERT_TRUE(Hud::GameAudioTable::Parse(R"({"sounds":[{"id":1,"clip":"Audio/NoneA.sound"},{"id":2,"clip":"Audio/NoneB.sound"}],
        "groups":[{"id":7,"sounds":[1]}]})",
                                          table, reason))
        << reason;
    audio->LoadTable(std::move(table));
    Ui::ServiceRegistry::SetObject(Ui::UiService::Audio, audio);
    const Ref<SoundOnStateEnter> both = OrvanEngine::ScriptableObject::CreateInstance<SoundOnStateEnter>();
    both->group = 7;
    both->sound = 2;
    ScriptLogCapture log;
    for (int i = 0; i < 2; ++i)
        both->OnStateEnter(nullptr, At(0), 0);
    // Without clips each sound drawn warns once: the group's sound 1 is what was drawn.
    EXPECT_EQ(MessagesWith(log, "the group plays").size(), 2u);
    EXPECT_EQ(MessagesWith(log, "sound 1 has no clip").size(), 1u);
    EXPECT_TRUE(MessagesWith(log, "sound 2 has no clip").empty());
    Ui::ServiceRegistry::SetObject(Ui::UiService::Audio, nullptr);
    both->OnStateEnter(nullptr, At(0), 0);
    both->OnStateEnter(nullptr, At(0), 0);
    EXPECT_EQ(MessagesWith(log, "no audio controller").size(), 1u) << "a missing service warns once";
    OrvanEngine::Object::DestroyImmediate(both);
    OrvanEngine::Object::DestroyImmediate(go);
}
// The random parameter's sequence: one for every behaviour of a bound, 32 long, and the
// game's own draws go on as if it were not made.
TEST_F(GameWorld, ARandomParameterPlaysOneFixedSequenceOfThirtyTwoPerBoundAndLeavesTheGamesDrawsAlone)
{
    OrvanEngine::Random::InitState(7);
    const float first = OrvanEngine::Random::get_value(), second = OrvanEngine::Random::get_value();
    OrvanEngine::Random::InitState(7);
    const float firstAgain = OrvanEngine::Random::get_value();
    struct Case
    {
        int32_t bound;
    };
    for (const Case& c : std::vector<Case>{{1}, {3}, {100}})
    {
        const Ref<RandomIntParameter> a = OrvanEngine::ScriptableObject::CreateInstance<RandomIntParameter>(),
                                      b = OrvanEngine::ScriptableObject::CreateInstance<RandomIntParameter>();
        a->upperBound = b->upperBound = c.bound;
        std::vector<int32_t> seen;
        for (int32_t i = 0; i < RandomIntParameter::kCount; ++i)
        {
            seen.push_back(a->Next());
            EXPECT_GE(seen.back(), 0) << "bound " << c.bound;
            EXPECT_LT(seen.back(), c.bound) << "bound " << c.bound;
            EXPECT_EQ(b->Next(), seen.back()) << "bound " << c.bound << ", value " << i;
        }
        EXPECT_EQ(a->get_NextIndex(), 0);
        EXPECT_EQ(a->Next(), seen[0]) << "the 33rd is the first again, bound " << c.bound;
        if (c.bound == 100)
        {
            EXPECT_GT(std::set<int32_t>(seen.begin(), seen.end()).size(), 10u) << "drawn, not one value";
        }
        OrvanEngine::Object::DestroyImmediate(a);
        OrvanEngine::Object::DestroyImmediate(b);
    }
    EXPECT_FLOAT_EQ(firstAgain, first);
    EXPECT_FLOAT_EQ(OrvanEngine::Random::get_value(), second) << "the fills left the game's random state as it was";

    // Without an animator to set, a state's entry draws nothing (the player's fight sets one).
    const Ref<RandomIntParameter> p = OrvanEngine::ScriptableObject::CreateInstance<RandomIntParameter>();
    p->upperBound = 3;
    p->OnStateEnter(nullptr, At(0), 0);
    EXPECT_EQ(p->get_NextIndex(), 0);
    OrvanEngine::Object::DestroyImmediate(p);
}
} // namespace
} // namespace Game::test
