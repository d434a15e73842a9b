// The reward cell carousel: five copies of its template, three shown by new data, and a
// rotation that shows one more cell and turns the row's sibling order step by step.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Game/Rewards/RewardCell.h"
#include "Game/Screens/Widgets/RewardCellCarousel.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Drives a RewardCellCarousel on a real row object and checks it from two sides: which copies are
// shown and in which sibling order they stand. The fixture builds an inactive row with one
// template cell, attaches the carousel and then activates the row, so each test starts with the
// five copies made. The first two tests set data and call the steps by hand; the last lets the
// routine run, advancing it frame by frame. Order() and Shown() both report by the copy's own
// number, which stays the same while the siblings turn.
struct CarouselWorld : GameWorld
{
    std::optional<OrvanEngine::scripttest::ScopedTestTimeManager> time;
    Ref<OrvanEngine::GameObject> row, cell;
    Ref<RewardCellCarousel> carousel;

    void SetUp() override
    {
        GameWorld::SetUp();
        time.emplace(true);
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        row = OrvanEngine::New<OrvanEngine::GameObject>("Row");
        row->AddComponent<OrvanEngine::RectTransform>();
        // The row stays inactive until Template is assigned, so the carousel's activation at the
        // end of SetUp already finds the cell it has to copy.
        row->SetActive(false);
        cell = OrvanEngine::New<OrvanEngine::GameObject>("Cell");
        cell->AddComponent<OrvanEngine::RectTransform>()->SetParent(row->get_transform(), false);
        cell->AddComponent<RewardCell>();
        carousel = row->AddComponent<RewardCellCarousel>();
        carousel->Template = cell;
        row->SetActive(true);
    }
    void TearDown() override
    {
        time.reset();
        GameWorld::TearDown();
    }
    // The copies' numbers in sibling order.
    std::vector<int32_t> Order() const
    {
        // The template is a child of the row too, but it equals none of the copies, so it adds
        // nothing and the result holds the five copies only.
        std::vector<int32_t> order;
        const Ref<OrvanEngine::Transform> t = row->get_transform();
        for (int32_t i = 0; i < t->get_childCount(); ++i)
            for (int32_t c = 0; c < RewardCellCarousel::kCellCount; ++c)
                if (carousel->GetCell(c, 0)->get_transform() == t->GetChild(i))
                    order.push_back(c);
        return order;
    }
    // Indexed by copy number, not by sibling position: {true, true, true, true, false} means copy
    // 4 is hidden wherever it stands in the row.
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (int32_t c = 0; c < RewardCellCarousel::kCellCount; ++c)
            shown.push_back(carousel->GetCell(c, 0)->get_gameObject()->get_activeSelf());
        return shown;
    }
};

TEST_F(CarouselWorld, FiveCopiesOfTheTemplateAndNewDataShowsTheFirstThreeWithNoRotation)
{
    EXPECT_FALSE(cell->get_activeSelf()) << "the template hides once copied";
    for (int32_t c = 0; c < RewardCellCarousel::kCellCount; ++c)
    {
        ASSERT_TRUE(carousel->GetCell(c, 0)) << c;
        EXPECT_EQ(carousel->GetCell(c, 0)->get_gameObject()->get_name()->ToUTF8(), "Cell #" + std::to_string(c));
        EXPECT_EQ(carousel->GetCell(c, 0)->get_transform()->get_parent(), row->get_transform());
    }
    // The copies are made hidden; it is SetData that shows the first three.
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, false, false}));
    // The two arguments are added and wrapped over five cells: 4 + 3 = 7 gives cell 2, and -1 + 0
    // gives cell 4, so a negative index is valid as well.
    EXPECT_EQ(carousel->GetCell(4, 3), carousel->GetCell(2, 0)) << "the index wraps";
    EXPECT_EQ(carousel->GetCell(-1, 0), carousel->GetCell(4, 0));

    // Started before the data arrives, so that SetData has a running rotation to stop. The 300
    // frames below are 6 s, well past the 2.75 s a live rotation needs for its first turn.
    carousel->StartRotation();
    const Ref<OrvanEngine::ScriptObject> data = OrvanEngine::New<OrvanEngine::ScriptObject>();
    carousel->SetData(data);
    EXPECT_EQ(carousel->get_Data(), data);
    EXPECT_FALSE(carousel->get_IsRotating()) << "new data stops the rotation";
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, false, false}));
    for (int32_t i = 0; i < 300; ++i)
        Frame();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(Order(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

// Each step shows cell index + 3, then puts cell index + 4 first and cell index + 2 last.
TEST_F(CarouselWorld, EachStepShowsOneMoreCellAndTurnsTheOrderAndTheIndexWraps)
{
    carousel->SetData(nullptr);
    const struct
    {
        std::vector<int32_t> order;
        std::vector<bool> shown;
    } steps[] = {
        {{4, 0, 1, 3, 2}, {true, true, true, true, false}},
        {{0, 4, 1, 2, 3}, {true, true, true, true, true}},
        {{1, 0, 2, 3, 4}, {true, true, true, true, true}},
        {{2, 1, 3, 4, 0}, {true, true, true, true, true}},
        {{3, 2, 4, 0, 1}, {true, true, true, true, true}},
    };
    int32_t k = 0;
    for (const auto& s : steps)
    {
        // With index 0, cell 3 is shown, then cell 4 goes first and cell 2 last: 0 1 2 3 4 becomes
        // 4 0 1 3 2. With index 1, cell 4 is shown, cell 5 wraps to 0 and goes first, and cell 3
        // goes last: 0 4 1 2 3. From then on all five are shown.
        carousel->ShowNext();
        carousel->Turn();
        EXPECT_EQ(Order(), s.order) << "step " << k;
        EXPECT_EQ(Shown(), s.shown) << "step " << k;
        ++k;
    }
    EXPECT_EQ(carousel->get_Index(), 0) << "from 4 back to 0";
}

// The routine takes those steps on its own clock: 2 s, then a cell, 0.75 s, a turn, 2 s and again.
TEST_F(CarouselWorld, TheRotationWaitsTwoSecondsShowsACellAndTurnsAfterThreeQuartersOfASecond)
{
    carousel->SetData(nullptr);
    carousel->StartRotation();
    ASSERT_TRUE(carousel->get_IsRotating());
    auto frames = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            Frame();
    };
    frames(95);   // 1.9 s of the test clock's 0.02 s frames
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, false, false}));
    // 105 frames are 2.1 s: the fourth cell is shown, but the turn is due only at 2.75 s, so the
    // order still stands. The 40 frames after that reach 2.9 s, past the turn and short of the
    // next cell at 4.75 s.
    frames(10);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(Order(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    frames(40);
    EXPECT_EQ(Order(), (std::vector<int32_t>{4, 0, 1, 3, 2}));
    EXPECT_EQ(carousel->get_Index(), 1);
    // Switched off, the routine ends with its object; back on, nothing turns until it is started again.
    row->SetActive(false);
    EXPECT_FALSE(carousel->get_IsRotating());
    row->SetActive(true);
    frames(300);
    EXPECT_EQ(carousel->get_Index(), 1);
}
} // namespace
} // namespace Game::test
