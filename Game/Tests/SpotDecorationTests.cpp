// The fight's spot decorations: built hidden from the layout folder, the one
// at the anchor nearest to the fight shown, the one before it kept until the
// next move, never the same layout twice in a row.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Floors/SpotDecorations.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Vector3;

// Reports whatever position the test puts in it, so an arrival can be placed without a body or a
// scene.
class StandingCharacter final : public Character
{
public:
    Vector3 at{};
    Vector3 GetPosition() const override { return at; }
};

// Wires a battlefield of four anchors, three layout files and a started SpotDecorations through
// the service registry. A test drives it by raising signals on the hub, then reads which layouts
// are active.
struct SpotWorld : GameWorld
{
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<FloorState> floor = std::make_shared<FloorState>();
    std::shared_ptr<Battlefield> field = std::make_shared<Battlefield>();
    OrvanEngine::Ref<OrvanEngine::GameObject> host;
    OrvanEngine::Ref<SpotDecorations> spots;

    void SetUp() override
    {
        GameWorld::SetUp();
        // The local id ties a layout's two entries together: the text is stored under it and the
        // path leads to it. The three layouts get 1, 2 and 3.
        int64_t local = 1;
        for (const char* name : {"ring", "pillars", "stones"})
        {
            m_File.AddText(local, name, R"({"entries": []})");
            m_File.AddPath(std::string(SpotDecorations::kLayoutFolder) + "/" + name, local);
            ++local;
        }
        // The file, the events and the game model are all in place before the component is added
        // and started below.
        ASSERT_TRUE(m_File.Open("spots"));
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
        floor->battlefield = field;
        // A plain back pointer: the floor shares ownership of the field, not the other way round,
        // so the floor has to outlive its use through the field.
        field->floorState = floor.get();
        // An anchor's index is its spot number: z 0 is spot 0 and z 30 is spot 3.
        for (float z : {0.0f, 10.0f, 20.0f, 30.0f})
            field->anchors.push_back(BattlefieldAnchor{.PositionZ = z});
        model->currentFloor = floor;
        ServiceRegistry::set_Game(model);
        // A fixed seed makes random picks repeat from run to run.
        OrvanEngine::Random::InitState(5);
        host = OrvanEngine::New<OrvanEngine::GameObject>("Root");
        spots = host->AddComponent<SpotDecorations>();
        spots->Start();
    }
    void TearDown() override
    {
        // The host is null when the assertion in SetUp ended it early, since TearDown runs even
        // then. It is destroyed while the registry still holds the hub and the model.
        if (host)
            OrvanEngine::Object::DestroyImmediate(host);
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
        m_File.Close();
    }
    // Counts a layout by its object's own active flag. A set makes the order of the layouts
    // irrelevant when two results are compared.
    std::set<std::string> Shown() const
    {
        std::set<std::string> shown;
        for (const auto& [name, layout] : spots->get_Decorations())
            if (layout->get_gameObject()->get_activeSelf())
                shown.insert(name);
        return shown;
    }
    void Arrive(float z, bool hero = false)
    {
        StandingCharacter c;
        c.at = Vector3(0.5f, 0, z);
        c.IsHero = hero;
        // The character lives on the stack, so its pointer is good only during this call and a
        // listener must not keep it.
        hub->RaiseCharacterSpawned(&c);
    }
    OrvanEngine::scripttest::TestResourceFile m_File{"spots.assets"};
};

TEST_F(SpotWorld, TheLoadedFloorsStartShowsOneAndEachMoveKeepsOnlyTheLastTwoNeverRepeatingALayout)
{
    ASSERT_EQ(spots->get_LayoutNames().size(), 3u);
    EXPECT_TRUE(Shown().empty()) << "built hidden";
    for (const auto& [name, layout] : spots->get_Decorations())
        EXPECT_EQ(layout->get_gameObject()->get_name()->ToUTF8(), std::string(SpotDecorations::kNamePrefix) + name);

    field->startIndex = 1;
    hub->RaiseFloorSceneLoaded(field.get());
    EXPECT_EQ(spots->get_CurrentSpot(), 1);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(spots->get_Decorations().Get(spots->get_CurrentName())->get_gameObject()->get_transform()->get_position(), Vector3(0, 0, 10));

    // A hero, or an enemy nearest to the current spot, moves nothing.
    Arrive(28.0f, true);
    // 12 is 2 units from the anchor at 10 and 8 from the one at 20, so the nearest is still spot
    // 1. The hero's 28 would have meant spot 3.
    Arrive(12.0f);
    EXPECT_EQ(spots->get_CurrentSpot(), 1);
    EXPECT_EQ(Shown().size(), 1u);

    std::string last = spots->get_CurrentName();
    // Starting from spot 1, the nearest spots are 2, 0, 3, 1 and 2 in turn, so each arrival is a
    // real move. A value nearest to the current spot would move nothing and fail the name check.
    for (float z : {22.0f, 1.0f, 31.0f, 9.0f, 19.0f})
    {
        const std::string before = spots->get_CurrentName();
        Arrive(z);
        EXPECT_NE(spots->get_CurrentName(), before) << "the same layout twice in a row at " << z;
        EXPECT_EQ(Shown(), (std::set<std::string>{before, spots->get_CurrentName()})) << "the last two at " << z;
        EXPECT_EQ(spots->get_PreviousName(), before);
    }

    // Leaving the floor hides both.
    hub->RaiseFloorExited(floor.get());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(spots->get_CurrentSpot(), SpotDecorations::kNoSpot);
    EXPECT_EQ(spots->get_PreviousSpot(), SpotDecorations::kNoSpot);
}

TEST(SpotDecorationSpots, TheNearestAnchorIsTheFirstOfEqualDistancesAndAFieldWithoutAnchorsHasNone)
{
    Battlefield field;
    for (float z : {0.0f, 10.0f, 20.0f, 30.0f})
        field.anchors.push_back(BattlefieldAnchor{.PositionZ = z});
    EXPECT_EQ(SpotDecorations::NearestSpot(field, Vector3(0, 0, 5)), 0) << "between 0 and 10: the first";
    // 26 is 4 units from the anchor at 30 and 6 from the one at 20; the 3 units in X are the same
    // for both.
    EXPECT_EQ(SpotDecorations::NearestSpot(field, Vector3(3, 0, 26)), 3);
    Battlefield empty;
    EXPECT_EQ(SpotDecorations::NearestSpot(empty, Vector3()), SpotDecorations::kNoSpot);
}
} // namespace
} // namespace Game::test
