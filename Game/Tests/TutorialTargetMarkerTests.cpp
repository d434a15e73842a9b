// The tutorial's target marker: placed on its character, following it and turning
// with game time, inert without a character, made inactive by its pool factory; the
// step's choice of the enemy it marks.
#include <gtest/gtest.h>

#include <memory>

#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Tutorials/TutorialTasks.h"
#include "Game/Screens/TutorialTargetMarker.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
using Game::test::GameWorld;

// The fixture keeps one character, whose position is that of its mover's object, and one marker
// component on an object of its own. The first two tests call Setup on the marker and then step
// test frames, so each expectation reads what the marker's per-frame work left in its transform.
// The pool test calls the factory directly, and the last test builds a small battlefield and
// narrows it, enemy by enemy, to show which rule picks the target.
struct MarkerWorld : GameWorld
{
    std::shared_ptr<Character> character = std::make_shared<Character>();
    OrvanEngine::Ref<TutorialTargetMarker> marker;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::Ref<OrvanEngine::GameObject> body = OrvanEngine::New<OrvanEngine::GameObject>("Body");
        character->Mover = body->AddComponent<CharacterMover>();
        body->get_transform()->set_position(OrvanEngine::Vector3(3, 0, -2));
        marker = OrvanEngine::New<OrvanEngine::GameObject>("Marker")->AddComponent<TutorialTargetMarker>();
    }
    void TearDown() override
    {
        marker = nullptr;
        character.reset();
        GameWorld::TearDown();
    }
    float Yaw() const { return marker->get_transform()->get_eulerAngles().y; }
};

TEST_F(MarkerWorld, ItStandsOnItsCharacterUnturnedThenFollowsAndTurnsFortyDegreesASecondOfGameTime)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time(true);
    // A yaw of 70 degrees beforehand makes the reset by Setup visible; on a fresh marker the zero
    // below would prove nothing.
    marker->get_transform()->set_rotation(OrvanEngine::Quaternion::Euler(0, 70, 0));
    marker->Setup(character, 7, nullptr);
    EXPECT_EQ(marker->get_Value(), 7);
    EXPECT_EQ(marker->get_Target(), character);
    EXPECT_EQ(marker->get_transform()->get_position(), OrvanEngine::Vector3(3, 0, -2));
    EXPECT_NEAR(Yaw(), 0.0f, 1e-4f);
    // One second of 0.02 s frames (the first takes up the clock), the character moving on.
    OrvanEngine::scripttest::RunTestFrame();
    // Read after the first frame, so that whatever this frame turned stays out of the difference.
    const float start = Yaw();
    character->Mover->get_transform()->set_position(OrvanEngine::Vector3(5, 1, 0));
    // At 40 degrees a second a 0.02 s frame turns 0.8 degrees, and 50 of them make 40. The
    // tolerance of 0.05 is far below one frame's share, so a frame too many or too few fails.
    for (int i = 0; i < 50; ++i)
        OrvanEngine::scripttest::RunTestFrame();
    EXPECT_NEAR(Yaw() - start, 40.0f, 0.05f);
    EXPECT_EQ(marker->get_transform()->get_position(), OrvanEngine::Vector3(5, 1, 0));
    // Game time stopped: no turn.
    OrvanEngine::Time::set_timeScale(0.0f);
    // One frame passes under the new scale before the reading, so the 50 that follow are compared
    // with a yaw taken when time already stood still.
    OrvanEngine::scripttest::RunTestFrame();
    const float stopped = Yaw();
    for (int i = 0; i < 50; ++i)
        OrvanEngine::scripttest::RunTestFrame();
    EXPECT_NEAR(Yaw(), stopped, 1e-4f);
    OrvanEngine::Time::set_timeScale(1.0f);
}

TEST_F(MarkerWorld, WithoutItsCharacterAnActiveMarkerStaysWhereItIsAndRaisesNothing)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time(true);
    Game::test::ScriptLogCapture log;
    marker->get_transform()->set_position(OrvanEngine::Vector3(1, 2, 3));
    for (int i = 0; i < 5; ++i)
        OrvanEngine::scripttest::RunTestFrame();
    EXPECT_EQ(marker->get_transform()->get_position(), OrvanEngine::Vector3(1, 2, 3));
    // Set up on a character the floor then lets go of.
    marker->Setup(character, 1, nullptr);
    // The fixture's pointer goes while the marker is still set up; the null target below shows
    // that the marker does not keep its character alive.
    character.reset();
    for (int i = 0; i < 5; ++i)
        OrvanEngine::scripttest::RunTestFrame();
    EXPECT_EQ(marker->get_Target(), nullptr);
    EXPECT_EQ(marker->get_transform()->get_position(), OrvanEngine::Vector3(3, 0, -2));
    EXPECT_TRUE(Game::test::MessagesWith(log, "Exception").empty());
}

TEST_F(MarkerWorld, ThePoolFactoryMakesMarkersInactiveAndTakesThemBack)
{
    auto made = std::make_shared<int32_t>(0);
    struct Objects final : IGameObjectFactory
    {
        std::shared_ptr<int32_t> made;
        // Nothing here switches the object off, so the inactive state found after pooled.Create()
        // comes from the pool factory.
        OrvanEngine::Ref<OrvanEngine::GameObject> Create() override
        {
            ++*made;
            OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Marker-" + std::to_string(*made));
            go->AddComponent<TutorialTargetMarker>();
            return go;
        }
        void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& object) override { object->SetActive(false); }
        void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& object) override { OrvanEngine::Object::Destroy(object); }
        void ReleasePrefab() override {}
    };
    auto objects = std::make_shared<Objects>();
    objects->made = made;
    TutorialTargetMarker::PoolFactory pooled(objects);
    OrvanEngine::Ref<TutorialTargetMarker> m = pooled.Create();
    ASSERT_TRUE(m);
    EXPECT_EQ(*made, 1);
    EXPECT_FALSE(m->get_gameObject()->get_activeSelf());
    // Switched on first; otherwise the marker would still be inactive from Create and the last
    // check would pass without Recycle.
    m->get_gameObject()->SetActive(true);
    pooled.Recycle(m);
    EXPECT_FALSE(m->get_gameObject()->get_activeSelf());
}
TEST_F(MarkerWorld, TheStepMarksTheLivingEnemyNearestTheHeroOnTheGround)
{
    struct NoStatus final : IStatusWatcher
    {
        bool IsAffected(const Character&) override { return false; }
    };
    ServiceRegistry::set_StatusWatcher(std::make_shared<NoStatus>());
    Battlefield field;
    // The call order is the list order, which decides between enemies at equal distance.
    const auto put = [&](const char* name, OrvanEngine::Vector3 at, bool heroSide) {
        auto c = std::make_shared<Character>();
        c->PrototypeName = name;
        c->IsHero = heroSide;
        OrvanEngine::Ref<OrvanEngine::GameObject> body = OrvanEngine::New<OrvanEngine::GameObject>(name);
        c->Mover = body->AddComponent<CharacterMover>();
        body->get_transform()->set_position(at);
        field.characters.push_back(c);
        return c;
    };
    const std::shared_ptr<Character> hero = put("hero", OrvanEngine::Vector3(0, 0, 0), true);
    put("companion", OrvanEngine::Vector3(0.5f, 0, 0), true);
    const std::shared_ptr<Character> rat = put("rat", OrvanEngine::Vector3(3, 0, 4), false);
    // High above the hero: the ground distance counts, so it is 4.5 away, behind the imp.
    const std::shared_ptr<Character> bat = put("bat", OrvanEngine::Vector3(0, 9, 4.5f), false);
    const std::shared_ptr<Character> imp = put("imp", OrvanEngine::Vector3(-4, 0, 0), false);
    const std::shared_ptr<Character> fallen = put("fallen", OrvanEngine::Vector3(1, 0, 1), false);
    fallen->IsDead = true;
    // A second imp as near as the first: the first of equals stays.
    put("imp2", OrvanEngine::Vector3(4, 0, 0), false);
    // It has no Mover and so no position; the search has to pass over it without reading one.
    auto bodiless = std::make_shared<Character>();
    field.characters.push_back(bodiless);
    EXPECT_EQ(MarkTargetTask::FindTarget(field, hero.get()), imp);
    imp->IsDead = true;
    EXPECT_EQ(MarkTargetTask::FindTarget(field, hero.get())->PrototypeName, "imp2");
    // The bodiless character goes first, which leaves imp2 as the last entry for the next line to
    // erase.
    field.characters.pop_back();
    field.characters.erase(field.characters.end() - 1);
    // On the ground the bat is 4.5 away and the rat 5 (3 and 4 along the axes). With height
    // counted the bat would be about 10.06 away and the rat would win.
    EXPECT_EQ(MarkTargetTask::FindTarget(field, hero.get()), bat);
    bat->IsDead = true;
    EXPECT_EQ(MarkTargetTask::FindTarget(field, hero.get()), rat);
    // The rat is still alive here and below, so the null comes from the hero alone.
    EXPECT_EQ(MarkTargetTask::FindTarget(field, nullptr), nullptr) << "no hero";
    hero->IsDead = true;
    EXPECT_EQ(MarkTargetTask::FindTarget(field, hero.get()), nullptr) << "a fallen hero";
    ServiceRegistry::Clear(GameService::StatusWatcher);
}

} // namespace
} // namespace Game
