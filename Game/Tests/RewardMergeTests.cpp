// Rewards regrouped for display: merge sums and keeps typed rewards apart,
// breakdown order, and the split of a typed reward by item stack.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Rewards/RewardMerge.h"

namespace Game::test
{
namespace
{
using Shares = std::vector<double>;

// Builds small rewards, merges them with RewardMerge and reads the result back through
// RewardBreakdown, which turns a merge into display parts. Untyped rewards add up in merged, while
// typed ones can be held in typedGroups under their type until CollapseTypedGroups joins each
// group. The last test covers RewardSplit, which goes the other way and cuts one typed reward into
// one per item stack. Several checks compare object identity, because merging takes over some
// input objects instead of copying them.
RewardRef Coins(double amount, int32_t type = 0)
{
    auto r = std::make_shared<Reward>();
    r->type = type;
    r->AddAmount(static_cast<CurrencyKind>(1), amount);
    return r;
}
RewardRef Line(const std::string& id, int32_t count)
{
    auto r = std::make_shared<Reward>();
    r->itemLines.push_back(std::make_shared<ItemAmount>(id, count));
    return r;
}
} // namespace

TEST(RewardMerging, AmountsAndLinesAddUpAndBreakDownIntoOnePartEach)
{
    // The shares are kept as a list, {100, 50}, and not summed by the merge; the sum of 150
    // appears only when the single part's total is asked.
    RewardMerge coins({Coins(100), Coins(50)}, true);
    EXPECT_EQ(coins.merged->kind1Shares, (Shares{100, 50}));
    RewardBreakdown parts(coins);
    ASSERT_EQ(parts.get_Parts().size(), 1u);
    EXPECT_EQ(parts.get_Parts()[0]->GetKind1Total(), 150);

    // The merge adopts the first ItemAmount of an id and adds the later ones into it: 2 + 3 = 5 is
    // then also what the input reward reports. Code that needs the input's own count has to read
    // it before merging.
    const RewardRef first = Line("card", 2);
    RewardMerge lines({first, Line("card", 3), Line("other", 1)}, true);
    ASSERT_EQ(lines.merged->itemLines.size(), 2u);
    EXPECT_EQ(lines.merged->GetItemLineCount("card"), 5);
    EXPECT_EQ(first->GetItemLineCount("card"), 5) << "the first line of an id is taken over as the object";

    RewardBreakdown lineParts(lines);
    ASSERT_EQ(lineParts.get_Parts().size(), 2u) << "one part per line";
    EXPECT_EQ(lineParts.get_Parts()[1]->GetItemLineCount("other"), 1);

    RewardMerge empty({}, true);
    EXPECT_TRUE(empty.merged->IsEmpty());
    EXPECT_TRUE(RewardBreakdown(empty).get_Parts().empty());
}

TEST(RewardMerging, PartsComeInTheFixedOrder)
{
    // The fields are filled in another order than the expected one, so that the order can only
    // come from the breakdown itself.
    auto r = std::make_shared<Reward>();
    r->characterValue4 = 1;
    r->extraRewards = 2;
    r->itemLines.push_back(std::make_shared<ItemAmount>("card", 1));
    r->kind3Grants = 3;
    r->kind6Shares = {6};
    r->characterValue0 = 4;
    r->characterValue1 = -1;   // not above 0: no part
    r->runestoneIds = {"rune.a", "rune.b"};
    r->AddAmount(static_cast<CurrencyKind>(4), 4);
    r->AddAmount(static_cast<CurrencyKind>(2), 2);
    r->timerKind = 5;
    auto typed = Coins(9, 7);
    RewardMerge merge({r, typed}, false);
    const std::vector<RewardRef> parts = RewardBreakdown(merge).get_Parts();
    std::vector<std::string> order;
    // Names each part by the one field it carries. The typed reward is recognised by identity, so
    // it has to come through the merge and the breakdown as the very same object.
    for (const RewardRef& p : parts)
        order.push_back(!p->kind2Shares.empty()     ? "kind2"
                        : !p->kind4Shares.empty()   ? "kind4"
                        : !p->runestoneIds.empty()  ? "runestones"
                        : p->characterValue0        ? "value0"
                        : !p->kind6Shares.empty()   ? "kind6"
                        : p->kind3Grants            ? "grants"
                        : !p->itemLines.empty()     ? "line"
                        : p->extraRewards           ? "extra"
                        : p->characterValue4        ? "value4"
                        : p == typed                ? "typed"
                        : p->timerKind              ? "timer"
                                                    : "?");
    EXPECT_EQ(order, (std::vector<std::string>{"kind2", "kind4", "runestones", "value0", "kind6", "grants", "line", "extra", "value4", "typed",
                                               "timer"}));
    EXPECT_EQ(parts[2]->runestoneIds.size(), 2u) << "the whole list in one part";
}

TEST(RewardMerging, TypedGroupsCollapseIntoOneRewardOfTheirType)
{
    auto timed = Coins(1, 7);
    timed->timerKind = 4;
    timed->presentedValue = 3;
    // Two rewards of type 7 and one of type 9. With false the typed rewards go to their groups, so
    // merged stays empty and even the timer kind on the first one is not collected.
    RewardMerge merge({timed, Coins(2, 7), Coins(5, 9)}, false);
    ASSERT_TRUE(merge.typedGroups);
    EXPECT_EQ(merge.typedGroups->Get(7).size(), 2u);
    EXPECT_EQ(merge.typedGroups->Get(9).size(), 1u);
    EXPECT_TRUE(merge.merged->IsEmpty());
    EXPECT_FALSE(merge.timerKinds) << "typed rewards are not collected";

    // Held from before the collapse, to show that a group with one reward keeps that object. Only
    // group 7, with two, is replaced by a new reward with the shares {1, 2}.
    const RewardRef nine = merge.typedGroups->Get(9)[0];
    merge.CollapseTypedGroups();
    ASSERT_EQ(merge.typedGroups->Get(7).size(), 1u);
    EXPECT_EQ(merge.typedGroups->Get(7)[0]->type, 7);
    EXPECT_EQ(merge.typedGroups->Get(7)[0]->kind1Shares, (Shares{1, 2}));
    EXPECT_EQ(merge.typedGroups->Get(9)[0], nine);
    EXPECT_EQ(RewardBreakdown(merge).get_Parts().size(), 2u) << "the grouped timer kind is dropped with the inner merge";

    std::vector<RewardRef> three;
    // Three equal timer kinds give three parts: unlike amounts, timers are not added up.
    for (int i = 0; i < 3; ++i)
    {
        three.push_back(std::make_shared<Reward>());
        three.back()->timerKind = 2;
    }
    EXPECT_EQ(RewardBreakdown(RewardMerge(three, true)).get_Parts().size(), 3u) << "duplicates kept";
}

TEST(RewardMerging, ATypedRewardSplitsByItemStack)
{
    Reward r;
    r.itemStacks = {std::make_shared<ItemStack>(), std::make_shared<ItemStack>(), std::make_shared<ItemStack>()};
    // Three stacks are not enough: a reward of type 0 is never split, and the same stacks count
    // once the type is set to 3.
    EXPECT_FALSE(RewardSplit::HasSeveralItemStacks(&r)) << "untyped";
    r.type = 3;
    r.origin = 6;
    r.originRef = JsonValue("run");
    r.displayTypeOverride = 4;
    // An amount beside the stacks, to show that the split carries stacks, origin and display type
    // only. Copied into each part, the 10 would be shown three times.
    r.AddAmount(static_cast<CurrencyKind>(1), 10);
    EXPECT_TRUE(RewardSplit::HasSeveralItemStacks(&r));
    const std::vector<RewardRef> parts = RewardSplit::SplitByItemStack(&r);
    ASSERT_EQ(parts.size(), 3u);
    for (size_t i = 0; i < parts.size(); ++i)
    {
        EXPECT_EQ(parts[i]->itemStacks, (std::vector<ItemStackRef>{r.itemStacks[i]}));
        // The override 4 wins over the type 3, and each part has to keep that answer.
        EXPECT_EQ(parts[i]->get_DisplayType(), 4);
        EXPECT_EQ(parts[i]->origin, 6);
        EXPECT_EQ(parts[i]->originRef.AsString(), "run");
        EXPECT_TRUE(parts[i]->kind1Shares.empty());
    }
    EXPECT_THROW(RewardSplit::SplitByItemStack(nullptr), OrvanEngine::NullReferenceException);
}
} // namespace Game::test
