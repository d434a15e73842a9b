// The item screen's choices, the row's hold-to-repeat rule and the hold timing of
// the repeat button, on an explicit clock.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Heroes/HoldRepeatButton.h"
#include "Game/Heroes/InventoryItemCell.h"
#include "Game/Heroes/ItemMenu.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
TEST(ItemScreenChoice, TheEquipButtonAndSalvageFollowTheStacksState)
{
    using State = ItemMenu::EquipState;
    using Refusal = ItemMenu::SalvageRefusal;
    struct Case
    {
        bool hasStack, equipped, unlocked;
        State state;
        Refusal refusal;
    };
    // A worn stack is never salvaged; a locked bag stack is salvaged but not worn.
    for (const Case& c : {Case{false, false, false, State::Hidden, Refusal::NoStack}, Case{true, true, true, State::Equipped, Refusal::Equipped},
                          Case{true, true, false, State::Equipped, Refusal::Equipped}, Case{true, false, true, State::Equip, Refusal::None},
                          Case{true, false, false, State::Locked, Refusal::None}})
    {
        EXPECT_EQ(ItemMenu::EquipStateFor(c.hasStack, c.equipped, c.unlocked), c.state) << c.hasStack << c.equipped << c.unlocked;
        EXPECT_EQ(ItemMenu::SalvageRefusalFor(c.hasStack, c.equipped), c.refusal) << c.hasStack << c.equipped;
    }
}

TEST(ItemScreenChoice, TheCatchUpOfferNeedsMoreThanFiveLevelsAndAPurchaseExactlyItsCost)
{
    struct Case
    {
        int32_t steps;
        bool offered;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{5, false}, Case{6, true}, Case{40, true}})
        EXPECT_EQ(ItemMenu::ShowsCatchUpOffer(c.steps), c.offered) << c.steps << " levels behind";
    struct Money
    {
        double cost, gems;
        bool buys;
    };
    for (const Money& m : {Money{3, 3, true}, Money{3, 2, false}, Money{3, 50, true}, Money{0, 0, true}, Money{8, 7.5, false}})
        EXPECT_EQ(ItemMenu::Affords(m.cost, m.gems), m.buys) << m.cost << " for " << m.gems;
}

TEST(ItemRowRepeat, OnlyAnAffordableUpgradeRepeats)
{
    using Action = InventoryItemCell::Action;
    struct Case
    {
        Action action;
        bool repeats;
    };
    for (const Case& c : {Case{Action::None, false}, Case{Action::Equip, false}, Case{Action::Upgrade, true}, Case{Action::UpgradeUnaffordable, false}})
        EXPECT_EQ(InventoryItemCell::Repeats(c.action), c.repeats) << static_cast<int>(c.action);
}

struct HoldRepeatWorld : GameWorld
{
    OrvanEngine::Ref<HoldRepeatButton> button;
    int32_t fired = 0;
    void SetUp() override
    {
        GameWorld::SetUp();
        auto go = OrvanEngine::New<OrvanEngine::GameObject>("Held");
        button = go->AddComponent<HoldRepeatButton>();
        button->add_OnRepeat(HoldRepeatButton::RepeatHandler([this] { ++fired; }));
    }
    // The times of the repeats a hold from 0 to `until` gives, ticked every `step`.
    std::vector<float> Hold(float until, float step)
    {
        std::vector<float> times;
        button->Press(0.0f);
        for (int32_t i = 1; static_cast<float>(i) * step <= until; ++i)
        {
            const int32_t before = fired;
            button->Tick(static_cast<float>(i) * step);
            if (fired != before)
                times.push_back(static_cast<float>(i) * step);
        }
        return times;
    }
};

TEST_F(HoldRepeatWorld, AHoldRepeatsAfterTheDelayFasterAndFasterThenEveryFrame)
{
    // Ticked every millisecond: the first six repeats land on the intervals' sums.
    const std::vector<float> times = Hold(1.0f, 0.001f);
    const float want[] = {0.15f, 0.25f, 0.33f, 0.39f, 0.43f, 0.45f};
    ASSERT_GT(times.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(times[i], want[i], 0.0035f) << "repeat " << i;
    // From the sixth on, a repeat every tick.
    EXPECT_NEAR(times[7] - times[6], 0.001f, 1e-4f);
    EXPECT_EQ(button->get_RepeatCount(), fired);

    struct Interval
    {
        int32_t repeats;
        float wait;
    };
    for (const Interval& c : {Interval{0, 0.12f}, Interval{1, 0.10f}, Interval{5, 0.02f}, Interval{6, 0.0005f}, Interval{100, 0.0005f}})
        EXPECT_NEAR(HoldRepeatButton::IntervalAfter(c.repeats), c.wait, 1e-6f) << c.repeats;
}

TEST_F(HoldRepeatWorld, ATapFiresNothingAndLeavingOrDisablingStopsTheRepeats)
{
    // A tap shorter than the delay.
    Hold(0.14f, 0.01f);
    button->Release();
    button->Tick(0.5f);
    EXPECT_EQ(fired, 0);

    // Off the button and back: the delay starts over from the return.
    button->Press(1.0f);
    button->Tick(1.16f);
    EXPECT_EQ(fired, 1);
    button->Leave();
    button->Tick(2.0f);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(button->get_IsPressed());
    button->Enter(3.0f);
    EXPECT_EQ(button->get_RepeatCount(), 0);
    button->Tick(3.1f);
    EXPECT_EQ(fired, 1);
    button->Tick(3.16f);
    EXPECT_EQ(fired, 2);

    // Disabled while held, then enabled again: no repeat comes back.
    button->set_enabled(false);
    button->set_enabled(true);
    button->Tick(10.0f);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(button->get_IsPressed());
}
} // namespace Game::test
