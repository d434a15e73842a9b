// The effect markers: an ability use of a marked kind puts a marker on its user until its end, a
// kind without a material is passed over with one warning, a fall takes the character's markers
// and the floor's exit every one, each marker going back to the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/CharacterEffectMarkers.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "UILibrary/Graphics/Graphic.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Supplies the pool with bare objects that carry just a TutorialTargetMarker, and counts them, so
// a test can tell a reused marker from a newly made one.
struct CountedMarkers final : IGameObjectFactory
{
    int32_t made = 0;
    Ref<OrvanEngine::GameObject> Create() override
    {
        // The count goes up before it is used, so the first object is EffectMarker-1 and made
        // equals the number created so far.
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("EffectMarker-" + std::to_string(++made));
        go->AddComponent<TutorialTargetMarker>();
        return go;
    }
    // Switched off but kept alive, so the same object can be handed out again.
    void Recycle(const Ref<OrvanEngine::GameObject>& object) override { object->SetActive(false); }
    void Destroy(const Ref<OrvanEngine::GameObject>& object) override { OrvanEngine::Object::Destroy(object); }
    void ReleasePrefab() override {}
};
} // namespace

// A fight between a hero and an imp, with the markers component driven by events raised on the hub
// and read back through ActiveMarkers. The component borrows the pool by raw pointer, so the
// fixture has to keep the pool alive for as long as markers may be returned to it.
struct EffectMarkerWorld : GameWorld
{
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<Character> hero = std::make_shared<Character>(), imp = std::make_shared<Character>();
    std::shared_ptr<CountedMarkers> objects = std::make_shared<CountedMarkers>();
    std::unique_ptr<CharacterEffectMarkers::MarkerPool> pool;
    Ref<CharacterEffectMarkers> markers;
    Ref<OrvanEngine::Material> rally, other;

    void SetUp() override
    {
        GameWorld::SetUp();
        // The component is not handed the hub directly; the hub is registered here, before
        // OnEnable runs at the end of the set-up.
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
        hero->PrototypeName = "hero_knight";
        imp->PrototypeName = "imp";
        model->player = std::make_shared<Player>();
        model->player->characters.push_back(hero);
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->battlefield = std::make_shared<Battlefield>();
        model->currentFloor->battlefield->characters = {hero, imp};
        ServiceRegistry::set_Game(model);
        // Growth by one is what the object count relies on: two markers alive at once make two
        // objects, not a larger batch.
        pool = std::make_unique<CharacterEffectMarkers::MarkerPool>(std::make_shared<TutorialTargetMarker::PoolFactory>(objects), 1, PoolGrowth::AddOne, false);
        rally = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
        other = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
        markers = OrvanEngine::New<OrvanEngine::GameObject>("Markers")->AddComponent<CharacterEffectMarkers>();
        markers->Pool = pool.get();
        // Only 16 and 15 have a material; a use of another number, such as the 2 below, ends in
        // the warning.
        markers->MaterialsByKind = {{16, rally}, {15, other}};
        // Called by hand once Pool and MaterialsByKind are filled, so no event reaches a
        // half-configured component.
        markers->OnEnable();
    }
    void TearDown() override
    {
        // The order matters: stop listening, return the markers while the pool still exists, clear
        // the raw pointer, then destroy the pool. Resetting the pool first would leave Pool
        // dangling during RemoveAll. A test may have disabled the component already, so OnDisable
        // has to bear a second call.
        markers->OnDisable();
        markers->RemoveAll();
        markers->Pool = nullptr;
        markers = nullptr;
        pool.reset();
        ServiceRegistry::set_Game(nullptr);
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
        GameWorld::TearDown();
    }
    // (character, kind) of each active marker, in order.
    std::vector<std::pair<std::string, int32_t>> Active() const
    {
        std::vector<std::pair<std::string, int32_t>> out;
        for (const Ref<TutorialTargetMarker>& m : markers->ActiveMarkers)
        {
            EXPECT_TRUE(m->get_gameObject()->get_activeSelf());
            // A marker that lost its target is listed as "(none)", so the comparison fails with a
            // readable value instead of a null dereference.
            out.emplace_back(m->get_Target() ? m->get_Target()->PrototypeName : std::string("(none)"), m->get_Value());
        }
        return out;
    }
    void Start(Character& c, int32_t kind) { hub->RaiseStatusEffectStarted(&c, static_cast<SkillKind>(kind), 1.5f, nullptr); }
    void End(Character& c, int32_t kind) { hub->RaiseStatusEffectEnded(&c, static_cast<SkillKind>(kind), nullptr); }
};

TEST_F(EffectMarkerWorld, AMarkedKindsUseMarksItsUserUntilItsEndAndOtherKindsAreNotMarked)
{
    using Pairs = std::vector<std::pair<std::string, int32_t>>;
    OrvanEngine::scripttest::ScriptLogCapture log;
    Start(*hero, 16);
    ASSERT_EQ(Active(), (Pairs{{"hero_knight", 16}}));
    // Markers hang under the component's own transform, not under the character they mark.
    EXPECT_EQ(markers->ActiveMarkers[0]->get_transform()->get_parent(), markers->get_transform());
    Start(*imp, 15);
    EXPECT_TRUE(hero->IsMarked);
    // Two characters use the same unmarked kind, which shows that the warning is counted by kind
    // and not by user.
    Start(*hero, 2);
    Start(*imp, 2);
    EXPECT_EQ(Active(), (Pairs{{"hero_knight", 16}, {"imp", 15}})) << "kind 2 has no material";
    const std::vector<std::string> said = log.Messages();
    EXPECT_EQ(std::count(said.begin(), said.end(), std::string("Effect markers: kind 2 has no material; it is not marked")), 1) << "one warning a kind";
    // A pair without a marker changes nothing; the end of a use takes only its own kind's.
    End(*imp, 16);
    // The imp holds 15, not 16, and the hero never got a marker for 2, so neither end matches a
    // character and kind together.
    End(*hero, 2);
    EXPECT_EQ(Active(), (Pairs{{"hero_knight", 16}, {"imp", 15}}));
    End(*hero, 16);
    EXPECT_EQ(Active(), (Pairs{{"imp", 15}}));
    // The hero's marker went back to the pool: the next one reuses it.
    Start(*hero, 16);
    // The hero's first use made object 1 and the imp's object 2; the hero's second use takes
    // object 1 again, so the count stays at 2. The new marker joins the end of the list, behind
    // the imp's.
    EXPECT_EQ(objects->made, 2);
    EXPECT_EQ(Active(), (Pairs{{"imp", 15}, {"hero_knight", 16}}));
}

TEST_F(EffectMarkerWorld, AFallTakesTheCharactersMarkersAndTheFloorsExitEveryOne)
{
    using Pairs = std::vector<std::pair<std::string, int32_t>>;
    Start(*hero, 16);
    Start(*imp, 16);
    Start(*imp, 15);
    // The first argument is the one who fell: both of the imp's markers go and the hero's stays.
    hub->RaiseCharacterDied(imp.get(), hero.get(), false, SkillKind::None);
    EXPECT_EQ(Active(), (Pairs{{"hero_knight", 16}}));
    EXPECT_TRUE(imp->IsMarked) << "the mark of the fight stays after the fall took the markers";
    // A use after the fall is marked again, so the floor's exit has markers of two characters to
    // take.
    Start(*imp, 15);
    hub->RaiseFloorExited(model->currentFloor.get());
    EXPECT_TRUE(markers->ActiveMarkers.empty());
    // Get does not switch an object on, so the state seen here is the one its return left behind.
    for (const Ref<TutorialTargetMarker>& m : {pool->Get(), pool->Get()})
        EXPECT_FALSE(m->get_gameObject()->get_activeSelf()) << "back in the pool, inactive";
    // Disabled, it hears nothing.
    markers->OnDisable();
    Start(*hero, 16);
    EXPECT_TRUE(markers->ActiveMarkers.empty());
}
} // namespace Game::test
