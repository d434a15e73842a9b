/*
 * Sums a list of rewards into one and takes such a sum apart again. RewardMerge does its work in
 * the constructor: untyped rewards (or all of them, when types are kept) pass through AddInto into
 * one merged reward, while kinds and choices that cannot be summed are collected in lists beside
 * it. CollapseTypedGroups can then shrink the typed groups, and has to run before a
 * RewardBreakdown is built, because the breakdown fills its parts once, at construction.
 * RewardSplit works on a single reward and needs neither of them.
 */
#include "Game/Gameplay/Rewards/RewardMerge.h"

#include <limits>

#include "Game/Base/Errors.h"

namespace Game
{
namespace
{
// Sums of counts saturate instead of overflowing.
int32_t AddCounts(int32_t a, int32_t b)
{
    // The sum is taken in 64 bits, where two 32-bit values cannot overflow: 2000000000 +
    // 2000000000 gives 4000000000, which is above the limit and so returns 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}
template <class T>
void Append(std::vector<T>& target, const std::vector<T>& source)
{
    target.insert(target.end(), source.begin(), source.end());
}
// The list is created with its first element, so a null list means nothing was collected, and
// readers such as RewardBreakdown test the pointer first.
template <class L, class V>
void AppendCreating(std::shared_ptr<L>& list, V value)
{
    if (!list)
        list = std::make_shared<L>();
    list->push_back(std::move(value));
}
} // namespace

// The results are ready once construction ends. Merge does not clear them, so calling it again
// would add the same rewards a second time.
RewardMerge::RewardMerge(std::vector<RewardRef> rewardList, bool keep) : rewards(std::move(rewardList)), keepTyped(keep) { Merge(); }

void RewardMerge::Merge()
{
    for (const RewardRef& ref : rewards)
    {
        const Reward& r = Deref(ref.get());
        // A typed reward goes into its group whole and skips the rest of the loop. Its timer kind,
        // presented kind and choice stay on the reward itself and are not listed here.
        if (!keepTyped && r.type != 0)
        {
            if (!typedGroups)
                typedGroups = std::make_shared<RewardGroups>();
            if (std::vector<RewardRef>* group = typedGroups->TryGet(r.type))
                group->push_back(ref);
            else
                typedGroups->Set(r.type, {ref});
            continue;
        }
        // A reward has room for one timer kind, so two rewards with kinds 1 and 2 could not both
        // be held by the merged one. The lists keep them all, in the order of the rewards; zero or
        // null counts as unset and is left out.
        if (r.timerKind != 0)
            AppendCreating(timerKinds, r.timerKind);
        if (r.presentedKind != 0)
            AppendCreating(presentedKinds, r.presentedKind);
        if (r.modifierChoice)
            AppendCreating(modifierChoices, r.modifierChoice);
        if (r.presentedValue != 0)
            AppendCreating(presentedValues, r.presentedValue);
        AddInto(merged.get(), &r);
    }
}

// Handles only what can be appended or added. Type, timer kind, presented kind and modifier choice
// are not touched, so callers carry them over themselves.
void RewardMerge::AddInto(Reward* targetPtr, const Reward* sourcePtr)
{
    Reward& target = Deref(targetPtr);
    const Reward& source = Deref(sourcePtr);
    Append(target.kind1Shares, source.kind1Shares);
    Append(target.kind2Shares, source.kind2Shares);
    Append(target.kind4Shares, source.kind4Shares);
    Append(target.itemStacks, source.itemStacks);
    Append(target.runestoneIds, source.runestoneIds);
    Append(target.kind5Shares, source.kind5Shares);
    target.characterValue0 = AddCounts(target.characterValue0, source.characterValue0);
    target.characterValue1 = AddCounts(target.characterValue1, source.characterValue1);
    Append(target.kind6Shares, source.kind6Shares);
    target.kind3Grants = AddCounts(target.kind3Grants, source.kind3Grants);
    target.characterValue3 = AddCounts(target.characterValue3, source.characterValue3);
    target.extraRewards = AddCounts(target.extraRewards, source.extraRewards);
    target.characterValue4 = AddCounts(target.characterValue4, source.characterValue4);
    MergeItemLines(target.itemLines, source.itemLines);
}

// With target lines A:2, B:1 and source lines B:3, C:4 the result is A:2, B:4, C:4. A line taken
// over is seen by the search for the next one, so an id repeated within the source also ends up as
// one line.
void RewardMerge::MergeItemLines(std::vector<ItemAmountRef>& targetLines, const std::vector<ItemAmountRef>& sourceLines)
{
    // The source may be the target itself: walk a copy.
    const std::vector<ItemAmountRef> lines = sourceLines;
    for (const ItemAmountRef& line : lines)
    {
        const ItemAmount& s = Deref(line.get());
        ItemAmount* found = nullptr;
        for (const ItemAmountRef& t : targetLines)
            if (Deref(t.get()).id == s.id)
            {
                found = t.get();
                break;
            }
        if (found)
            found->count = AddCounts(found->count, s.count);
        else
            targetLines.push_back(line);
    }
}

void RewardMerge::CollapseTypedGroups()
{
    // The groups exist only if Merge met a typed reward while types were not being kept.
    if (!typedGroups)
        return;
    for (auto& [type, list] : *typedGroups)
    {
        if (list.size() < 2)
            continue;
        // Passing true makes the inner merge sum these typed rewards; with false it would only
        // group them by type again and leave its merged reward empty. The list is passed by value,
        // so clearing it below does not disturb the inner merge.
        RewardMerge inner(list, true);
        // AddInto does not copy the type, so the merged reward gets it from the group's key.
        inner.merged->type = type;
        list.clear();
        list.push_back(inner.merged);
    }
}

RewardBreakdown::RewardBreakdown(const RewardMerge& merge)
    : RewardBreakdown(merge.merged, merge.typedGroups, merge.timerKinds, merge.presentedKinds, merge.modifierChoices)
{
}

RewardBreakdown::RewardBreakdown(RewardRef sourceReward, RewardGroupsRef groups, IntListRef timers, IntListRef presented,
                                 ModifierChoiceListRef choices)
    : source(std::move(sourceReward)), typedGroups(std::move(groups)), timerKinds(std::move(timers)), presentedKinds(std::move(presented)),
      modifierChoices(std::move(choices))
{
    // The order of these calls is the order of the parts: contents of the sum first, then typed
    // rewards, timers, presented kinds and modifier choices.
    AddSourceParts();
    AddTypedGroups();
    AddTimerParts();
    AddPresentedKindParts();
    AddModifierChoiceParts();
}

// Each filled list and each positive count becomes a reward of its own, with all other fields left
// at their defaults. A source with two runestones and characterValue0 of 5 gives two parts: one
// with both runestones, one with the 5. Empty lists and counts of zero or less give no part.
void RewardBreakdown::AddSourceParts()
{
    const Reward& s = Deref(source.get());
    // The fill function is called before the lambda returns, so capturing the source and the
    // loop's line by reference is enough.
    const auto part = [this](auto fill) {
        auto r = std::make_shared<Reward>();
        fill(*r);
        parts.push_back(std::move(r));
    };
    if (!s.kind1Shares.empty())
        part([&](Reward& r) { r.kind1Shares = s.kind1Shares; });
    if (!s.kind2Shares.empty())
        part([&](Reward& r) { r.kind2Shares = s.kind2Shares; });
    if (!s.kind4Shares.empty())
        part([&](Reward& r) { r.kind4Shares = s.kind4Shares; });
    if (!s.itemStacks.empty())
        part([&](Reward& r) { r.itemStacks = s.itemStacks; });
    if (!s.runestoneIds.empty())
        part([&](Reward& r) { r.runestoneIds = s.runestoneIds; });
    if (!s.kind5Shares.empty())
        part([&](Reward& r) { r.kind5Shares = s.kind5Shares; });
    if (s.characterValue0 > 0)
        part([&](Reward& r) { r.characterValue0 = s.characterValue0; });
    if (s.characterValue1 > 0)
        part([&](Reward& r) { r.characterValue1 = s.characterValue1; });
    if (!s.kind6Shares.empty())
        part([&](Reward& r) { r.kind6Shares = s.kind6Shares; });
    if (s.kind3Grants > 0)
        part([&](Reward& r) { r.kind3Grants = s.kind3Grants; });
    if (s.characterValue3 > 0)
        part([&](Reward& r) { r.characterValue3 = s.characterValue3; });
    // Item lines are the exception among the lists: each line gets its own part, so three lines
    // give three parts.
    for (const ItemAmountRef& line : s.itemLines)
        part([&](Reward& r) { r.itemLines = {line}; });
    if (s.extraRewards > 0)
        part([&](Reward& r) { r.extraRewards = s.extraRewards; });
    if (s.characterValue4 > 0)
        part([&](Reward& r) { r.characterValue4 = s.characterValue4; });
}

void RewardBreakdown::AddTypedGroups()
{
    if (!typedGroups)
        return;
    // The grouped rewards themselves become parts, not copies of them. A group that was collapsed
    // before adds one part, any other adds one per reward.
    for (const auto& [type, list] : *typedGroups)
        Append(parts, list);
}

// A timer kind becomes a reward that carries nothing else, one for each entry, so a kind collected
// twice appears twice.
void RewardBreakdown::AddTimerParts()
{
    if (timerKinds)
        for (int32_t kind : *timerKinds)
        {
            auto r = std::make_shared<Reward>();
            r->timerKind = kind;
            parts.push_back(std::move(r));
        }
}

void RewardBreakdown::AddPresentedKindParts()
{
    if (presentedKinds)
        for (int32_t kind : *presentedKinds)
        {
            auto r = std::make_shared<Reward>();
            r->presentedKind = kind;
            parts.push_back(std::move(r));
        }
}

void RewardBreakdown::AddModifierChoiceParts()
{
    if (modifierChoices)
        for (const RewardModifierChoiceRef& choice : *modifierChoices)
        {
            auto r = std::make_shared<Reward>();
            r->modifierChoice = choice;
            parts.push_back(std::move(r));
        }
}

bool RewardSplit::HasSeveralItemStacks(const Reward* reward)
{
    const Reward& r = Deref(reward);
    return r.get_HasType() && r.itemStacks.size() > 1;
}

// Only the stacks are divided. Shares, counts and item lines of the reward are not carried into
// the results, and a reward without stacks gives an empty list. Each new reward refers to the same
// stack object as the original.
std::vector<RewardRef> RewardSplit::SplitByItemStack(const Reward* reward)
{
    const Reward& r = Deref(reward);
    std::vector<RewardRef> list;
    for (const ItemStackRef& stack : r.itemStacks)
    {
        auto part = std::make_shared<Reward>();
        part->itemStacks = {stack};
        part->type = r.type;
        part->displayTypeOverride = r.displayTypeOverride;
        part->origin = r.origin;
        part->originRef = r.originRef;
        list.push_back(std::move(part));
    }
    return list;
}
} // namespace Game
