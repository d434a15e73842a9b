#pragma once
// Regrouping rewards for display: a merge adds rewards together (typed ones
// kept apart by type when asked), a breakdown turns the sum back into one-line
// rewards in a fixed order, and a split gives each item stack its own reward.
#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "Game/Gameplay/Rewards/Reward.h"

namespace Game
{
using RewardGroups = OrderedDict<int32_t, std::vector<RewardRef>>;
using RewardGroupsRef = std::shared_ptr<RewardGroups>;
using IntListRef = std::shared_ptr<std::vector<int32_t>>;
using ModifierChoiceListRef = std::shared_ptr<std::vector<RewardModifierChoiceRef>>;

class RewardMerge
{
public:
    std::vector<RewardRef> rewards;
    // False: rewards with a type go to typedGroups instead of into merged.
    bool keepTyped = true;
    RewardRef merged = std::make_shared<Reward>();
    // Each none until first needed.
    RewardGroupsRef typedGroups;
    IntListRef timerKinds;
    IntListRef presentedKinds;
    ModifierChoiceListRef modifierChoices;
    IntListRef presentedValues;

    RewardMerge(std::vector<RewardRef> rewards, bool keepTyped);
    void Merge();
    // Appends the source's shares, stacks, runestones and lines and adds its
    // counts. The appended elements are the source's own objects.
    static void AddInto(Reward* target, const Reward* source);
    // A line of an id the target lacks is taken over as the object itself;
    // later counts of that id are added to it.
    static void MergeItemLines(std::vector<ItemAmountRef>& targetLines, const std::vector<ItemAmountRef>& sourceLines);
    // Every group of two or more rewards becomes one merged reward of its type.
    void CollapseTypedGroups();
};

class RewardBreakdown
{
public:
    RewardRef source;
    RewardGroupsRef typedGroups;
    IntListRef timerKinds;
    IntListRef presentedKinds;
    ModifierChoiceListRef modifierChoices;
    std::vector<RewardRef> parts;

    explicit RewardBreakdown(const RewardMerge& merge);
    RewardBreakdown(RewardRef source, RewardGroupsRef typedGroups, IntListRef timerKinds, IntListRef presentedKinds,
                    ModifierChoiceListRef modifierChoices);
    const std::vector<RewardRef>& get_Parts() const { return parts; }

private:
    void AddSourceParts();
    void AddTypedGroups();
    void AddTimerParts();
    void AddPresentedKindParts();
    void AddModifierChoiceParts();
};

struct RewardSplit
{
    // A typed reward with more than one item stack; none: the null-reference error.
    static bool HasSeveralItemStacks(const Reward* reward);
    // One reward per stack, with the reward's type, display type, origin and origin reference.
    static std::vector<RewardRef> SplitByItemStack(const Reward* reward);
};
} // namespace Game
