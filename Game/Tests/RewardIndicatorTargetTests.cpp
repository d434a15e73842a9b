// The flights' targets on the HUD's badge board: the grouped reward types as data, checked where
// they are read, and the target that readies a badge of the type's group before the flight lands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/ConfigTables.h"
#include "Game/Generic/ObjectPool.h"
#include "Game/Presentation/Effects/RewardIndicator.h"
#include "Game/Presentation/Effects/TargetPosition.h"
#include "Game/Rewards/HudBadge.h"
#include "Game/Rewards/PendingRewardPresenter.h"
#include "Game/Screens/Widgets/RewardIndicatorTarget.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;
using OrvanEngine::scripttest::ScriptLogCapture;

// Follows the grouped reward types from their JSON text to the point where a reward flight lands.
// Parse is checked first, on text alone; then the table is read through ConfigTables from a
// resource file, which also drops types the badge board does not count on that badge. The board
// tests set the table directly and ask a RewardIndicatorTarget for its point, which readies a
// badge for a grouped type and otherwise takes the HUD's point. The table, the badge pool, the HUD
// service and the tier override are static state, so the fixtures put them back after each test.
TEST(GroupedRewardTypes, ParseRefusesEachBrokenFieldByName)
{
    struct Case
    {
        const char* json;
        const char* error;   // empty: read
    };
    const Case cases[] = {
        {R"({"firstTypes": [6, 8], "groupedTypes": [7, 9]})", ""},
        {R"({"groupedTypes": [7]})", "Config/RewardTargets.json: firstTypes: missing"},
        {R"({"firstTypes": [6]})", "Config/RewardTargets.json: groupedTypes: missing"},
        {R"({"firstTypes": [0], "groupedTypes": []})", "Config/RewardTargets.json: firstTypes[0]: 0 is no reward type from 1 to 999"},
        {R"({"firstTypes": [], "groupedTypes": [7.5]})", "Config/RewardTargets.json: groupedTypes[0]: 7.5 is no reward type from 1 to 999"},
        {R"({"firstTypes": [], "groupedTypes": [1e12]})", "is no reward type from 1 to 999"},
        {R"({"firstTypes": [6], "groupedTypes": [7, 6]})", "Config/RewardTargets.json: groupedTypes[1]: the type 6 is listed twice"},
        {R"({"firstTypes": "6", "groupedTypes": []})", "Config/RewardTargets.json: "},
    };
    for (const Case& c : cases)
    {
        if (*c.error == 0)
        {
            const GroupedRewardTypes types = GroupedRewardTypes::Parse(c.json);
            EXPECT_EQ(types.firstTypes, (std::vector<int32_t>{6, 8}));
            EXPECT_EQ(types.groupedTypes, (std::vector<int32_t>{7, 9}));
            continue;
        }
        // Caught by hand instead of with EXPECT_THROW because the message is what counts: it has
        // to name the file, the field and the index. The search is for a part of the text, so a
        // case may pin only the piece that matters to it.
        try
        {
            GroupedRewardTypes::Parse(c.json);
            ADD_FAILURE() << c.json << " was read";
        }
        catch (const std::exception& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// The table is kept statically once read or set, so it is emptied after each test; otherwise the
// next test would get this one's types without reading anything.
struct GroupedTypesWorld : GameWorld
{
    void TearDown() override
    {
        ConfigTables::SetGroupedRewardTypes(std::nullopt);
        GameWorld::TearDown();
    }
};

// Read where the game takes it: a type the board counts on no chest badge of its group is left
// out with an error naming the field; a broken file groups nothing.
TEST_F(GroupedTypesWorld, TheReadTableKeepsOnlyTheTypesTheBoardCountsOnThatBadge)
{
    struct Case
    {
        const char* json;
        std::vector<int32_t> first, grouped;
        const char* logged;
    };
    // A type the board does not count costs only itself, as in the second case, where 6 and 9
    // stay. A value that Parse refuses costs the whole table, as in the third, where the valid 6
    // is gone too.
    const Case cases[] = {
        {R"({"firstTypes": [6, 8], "groupedTypes": [7, 9]})", {6, 8}, {7, 9}, nullptr},
        // 7 is a listed chest (badge 1), 12 no chest at all.
        {R"({"firstTypes": [6, 7], "groupedTypes": [9, 12]})", {6}, {9}, "firstTypes: the type 7 is no chest the HUD's board counts on that badge"},
        {R"({"firstTypes": [6], "groupedTypes": [0]})", {}, {}, "groupedTypes[0]: 0 is no reward type"},
    };
    // Numbers the resource files, so that no case opens the file name of the one before it.
    int n = 0;
    for (const Case& c : cases)
    {
        OrvanEngine::scripttest::TestResourceFile resources{"reward-targets.assets"};
        resources.AddText(1, "RewardTargets", c.json);
        resources.AddPath("config/rewardtargets", 1);
        ASSERT_TRUE(resources.Open("reward-targets-" + std::to_string(n++)));
        // Emptied only after the new file is open, so the next read has to come from this case's
        // text. The log capture starts before that read, because the errors are written during it.
        ConfigTables::SetGroupedRewardTypes(std::nullopt);
        ScriptLogCapture log;
        const GroupedRewardTypes& types = ConfigTables::GetGroupedRewardTypes();
        EXPECT_EQ(types.firstTypes, c.first) << c.json;
        EXPECT_EQ(types.groupedTypes, c.grouped) << c.json;
        if (c.logged)
            EXPECT_EQ(MessagesWith(log, c.logged).size(), 1u) << c.json;
        else
            EXPECT_TRUE(log.Messages().empty()) << c.json;
        // The same address on a second call shows that the table is held and handed out by
        // reference, not parsed again.
        EXPECT_EQ(&ConfigTables::GetGroupedRewardTypes(), &types) << "read once";
        ConfigTables::SetGroupedRewardTypes(std::nullopt);
    }
}

// Badges as the prefab has them: a count bubble under the visible part.
class TargetBadgeFactory final : public IPoolFactory<Ref<GameObject>>
{
public:
    // Keeps each badge the pool asked for: the tests count them, and the fixture destroys them,
    // since Destroy below does nothing.
    std::vector<Ref<GameObject>> made;
    Ref<GameObject> Create() override
    {
        const Ref<GameObject> go = OrvanEngine::New<GameObject>("Badge");
        go->AddComponent<OrvanEngine::RectTransform>()->set_sizeDelta(OrvanEngine::Vector2(260, 260));
        const Ref<GameObject> visual = OrvanEngine::New<GameObject>("Visual");
        visual->AddComponent<OrvanEngine::RectTransform>()->SetParent(go->get_transform(), false);
        const Ref<GameObject> bubble = OrvanEngine::New<GameObject>("Bubble");
        bubble->AddComponent<OrvanEngine::RectTransform>()->SetParent(visual->get_transform(), false);
        // Inactive while the badge component is added, so that its visual root and bubble are
        // assigned before it can become active. The badge is handed to the pool in that inactive
        // state.
        go->SetActive(false);
        const Ref<HudBadge> badge = go->AddComponent<HudBadge>();
        badge->VisualRoot = visual;
        badge->CountBubble = bubble;
        made.push_back(go);
        return go;
    }
    void ReleaseResources() override {}
    void Recycle(const Ref<GameObject>& item) override { item->SetActive(false); }
    void Destroy(const Ref<GameObject>&) override {}
};

// A HUD that answers one landing point for every type and names it.
class TargetTestHud final : public OrvanEngine::ScriptObject, public Ui::IHudView
{
public:
    void Initialize(const Ref<OrvanEngine::Camera>&) override {}
    void OnFloorEntered(FloorState*) override {}
    void RefreshProgress() override {}
    OrvanEngine::Vector2 GetRewardTargetPoint(int32_t) override { return OrvanEngine::Vector2(100, 200); }
    std::string GetRewardTargetName(int32_t) override { return "the test HUD"; }
};

// A board of half scale in the HUD's place, with its own badge pool and a HUD that answers (100,
// 200) for every type. With this, a point that comes from a badge can be told from one that comes
// from the HUD.
struct RewardTargetBoardWorld : GroupedTypesWorld
{
    std::shared_ptr<TargetBadgeFactory> factory = std::make_shared<TargetBadgeFactory>();
    Ref<GameObject> boardObject;
    Ref<PendingRewardPresenter> board;
    Ref<TargetTestHud> hud = OrvanEngine::New<TargetTestHud>();
    int32_t keptTier = 0;

    void SetUp() override
    {
        GroupedTypesWorld::SetUp();
        keptTier = AppSettings::TierOverride;
        AppSettings::TierOverride = 3;
        GroupedRewardTypes types;
        types.firstTypes = {6, 8};
        types.groupedTypes = {7, 9};
        // Set directly, so these tests need no resource file: 6 and 8 belong to group 2, 7 and 9
        // to group 1.
        ConfigTables::SetGroupedRewardTypes(types);
        HudBadgePool::Current() = std::make_shared<Ui::CellPool>(factory, 2, PoolGrowth::AddOne, true);
        Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, hud);
        boardObject = OrvanEngine::New<GameObject>("Badges");
        const Ref<OrvanEngine::RectTransform> container = boardObject->AddComponent<OrvanEngine::RectTransform>();
        container->set_sizeDelta(OrvanEngine::Vector2(300, 1200));
        // Half scale: the drop below a badge's top is in the board's units, not the screen's.
        container->set_localScale(Vector3(0.5f, 0.5f, 1));
        container->set_position(Vector3(900, 1000, 0));
        // The presenter is added to an inactive object so that its container is set before the
        // board is activated.
        boardObject->SetActive(false);
        board = boardObject->AddComponent<PendingRewardPresenter>();
        board->BadgeContainer = container;
        boardObject->SetActive(true);
    }
    void TearDown() override
    {
        board = nullptr;
        // A test may have destroyed the board itself and set boardObject to null, hence the check.
        // The badges are destroyed after the board, and an entry that no longer tests true is
        // passed over.
        if (boardObject)
            OrvanEngine::Object::DestroyImmediate(boardObject);
        HudBadgePool::Current() = nullptr;
        for (const Ref<GameObject>& go : factory->made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, nullptr);
        AppSettings::TierOverride = keptTier;
        GroupedTypesWorld::TearDown();
    }
    // One line per badge in the board's order, such as "1 x3 bubble" for kind 1 with count 3 and
    // its bubble active.
    std::vector<std::string> BadgeLines() const
    {
        std::vector<std::string> lines;
        for (const Ref<HudBadge>& b : board->get_Badges())
            lines.push_back(std::to_string(b->get_Kind()) + " x" + std::to_string(b->get_Count()) + (b->CountBubble->get_activeSelf() ? " bubble" : ""));
        return lines;
    }
};

TEST_F(RewardTargetBoardWorld, AGroupedTypeReadiesOneBadgeOfItsGroupAndLandsBelowItsTopEdge)
{
    struct Case
    {
        int32_t type;
        int32_t group;
        std::vector<std::string> badges;   // the board after the target was asked
        size_t made;                       // "made" lines logged
    };
    // The cases build on each other: the board is not emptied between them, so the order of the
    // rows matters. Type 9 makes nothing only because type 7 made badge 1 before it, and the last
    // two rows must leave both badges as they are.
    const Case cases[] = {
        {7, 1, {"1 x1"}, 1},          // the grouped set: badge 1, made with its bubble off
        {9, 1, {"1 x1"}, 0},          // the same group again: no second badge
        {8, 2, {"1 x1", "2 x1"}, 1},  // the first table: badge 2
        {6, 2, {"1 x1", "2 x1"}, 0},
        {2, 0, {"1 x1", "2 x1"}, 0},  // outside both tables (the pending reward): the board is not touched
        {1, 0, {"1 x1", "2 x1"}, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(HudRewardTargets::GroupOf(c.type), c.group) << c.type;
        EXPECT_EQ(HudRewardTargets::IsGroupedType(c.type), c.group != 0) << c.type;
        RewardIndicatorTarget target(board.Get(), c.type);
        // A new capture in each pass, started before the target is asked, so that only the lines
        // of this case are counted against its made value.
        ScriptLogCapture log;
        const Vector3 point = target.PrepareAndGetTarget();
        EXPECT_EQ(BadgeLines(), c.badges) << "type " << c.type;
        EXPECT_EQ(MessagesWith(log, RewardIndicatorTarget::kLogPrefix).size(), c.made) << "type " << c.type;
        Vector3 want(100, 200, RewardIndicatorConstants::kHudDepth);   // the HUD's own point
        if (c.group != 0)
        {
            // No menu camera and no canvas: the badge's world point is its screen point.
            const Vector3 top = board->FindBadge(c.group)->get_transform()->get_position();
            // The drop is given in board units and the board's y scale is 0.5, so only half of
            // kCellDrop is taken off the badge's y on the screen. Dropping the scale would land
            // the flight too low.
            want = Vector3(top.x, top.y - HudRewardTargets::kCellDrop * 0.5f, RewardIndicatorConstants::kHudDepth);
        }
        EXPECT_NEAR(point.x, want.x, 1e-3f) << "type " << c.type;
        EXPECT_NEAR(point.y, want.y, 1e-3f) << "type " << c.type;
        EXPECT_EQ(point.z, want.z) << "type " << c.type;
        EXPECT_EQ(target.GetTargetPosition(), point) << "asked again: the same point, nothing more made";
    }
    // Six targets were asked, but only two groups were named, so the pool's factory was used
    // twice.
    EXPECT_EQ(factory->made.size(), 2u);
    // The two badges stand in a column: the second one's landing is below the first one's.
    EXPECT_LT(HudRewardTargets::GetTargetPoint(8).y, HudRewardTargets::GetTargetPoint(7).y);
}

// A target must not overwrite what the board already shows, and it must still answer when its
// board is destroyed or was never given.
TEST_F(RewardTargetBoardWorld, ABadgeAlreadyShownKeepsItsCountAndABoardGoneLeavesTheHudsPoint)
{
    // Shown with count 3 before the target is asked. Had the target made the badge anew, the line
    // would read "1 x1" without a bubble.
    board->SetBadge(PendingRewardPresenter::kChestKind, 3);
    RewardIndicatorTarget counted(board.Get(), 7);
    counted.PrepareAndGetTarget();
    EXPECT_EQ(BadgeLines(), (std::vector<std::string>{"1 x3 bubble"})) << "the board's count and bubble stand";

    // Built while the board is alive and asked after it is destroyed: the target has to notice at
    // the moment of asking that its board is gone, fall back to the HUD's point and log no badge
    // as made.
    RewardIndicatorTarget orphan(board.Get(), 8);
    OrvanEngine::Object::DestroyImmediate(boardObject);
    // Set to null so that TearDown does not destroy the board a second time.
    boardObject = nullptr;
    ScriptLogCapture log;
    EXPECT_EQ(orphan.PrepareAndGetTarget(), Vector3(100, 200, RewardIndicatorConstants::kHudDepth));
    EXPECT_TRUE(MessagesWith(log, RewardIndicatorTarget::kLogPrefix).empty());
    RewardIndicatorTarget none(nullptr, 7);
    EXPECT_EQ(none.PrepareAndGetTarget(), Vector3(100, 200, RewardIndicatorConstants::kHudDepth));
}
} // namespace
} // namespace Game::test
