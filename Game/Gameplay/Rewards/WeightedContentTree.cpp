/*
 * Draws entries at random by weight from a tree of tables, where an entry may lead to a further
 * table. Each level keeps a snapshot of its starting weights, taken on construction, so draws and
 * setters can change the live weights and the reset methods can bring them back. Methods that read
 * or change weights ensure the snapshot first, since one taken after a change would record the
 * wrong starting point.
 */
#include "Game/Gameplay/Rewards/WeightedContentTree.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Config/AreaLayouts.h"

namespace Game
{
WeightedContentTree::WeightedContentTree(const WeightedTable& data, int32_t mode) : Mode(mode)
{
    for (const WeightedTable::Entry& e : data.Entries)
    {
        auto entry = std::make_shared<WeightedContentEntry>();
        entry->Name = e.Name;
        entry->Weight = e.Weight;
        // Nested tables inherit the mode, so a no-repeat tree is no-repeat at each depth.
        if (e.Table)
            entry->Children = std::make_shared<WeightedContentTree>(*e.Table, mode);
        Entries.push_back(entry);
    }
    SnapshotWeights();
}

// Weights are keyed by the entry object, not its name, so entries sharing a name keep separate
// starting weights. The same object listed twice in one level raises the argument error.
void WeightedContentTree::SnapshotWeights()
{
    m_InitialWeights.clear();
    for (const auto& e : Entries)
        if (!m_InitialWeights.emplace(e.get(), e->Weight).second)
            ThrowArgument("An item with the same key has already been added.");
    m_HasSnapshot = true;
    for (const auto& e : Entries)
        if (e->Children)
            e->Children->SnapshotWeights();
}

// Walks down from this level, drawing once per level until it reaches an entry without children.
// Null means that some level on the way had no weight left to draw from.
std::shared_ptr<WeightedContentEntry> WeightedContentTree::Pick()
{
    EnsureSnapshot();
    WeightedContentTree* level = this;
    for (;;)
    {
        int64_t sum = 0;
        for (const auto& e : level->Entries)
            sum += e->Weight;
        // The cap keeps the added 1 from overflowing 32 bits. With weights 2, 3 and 5 the sum is
        // 10; a draw of 4 passes the first entry (running 2) and stops at the second (running 5).
        // A weight of 0 never moves the running sum, so such an entry is not drawn. If all are 0,
        // r is 1 and nothing reaches it.
        const int64_t r = sum <= 0 ? 1 : GameRandom::RangeInt(1, static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX - 1)) + 1);
        std::shared_ptr<WeightedContentEntry> drawn;
        int64_t running = 0;
        for (const auto& e : level->Entries)
        {
            running += e->Weight;
            if (running >= r)
            {
                drawn = e;
                break;
            }
        }
        if (!drawn)
            return nullptr;
        // This applies to an entry with children as well: once drawn, its whole subtree is out of
        // reach from here until its weight is set or reset.
        if (level->Mode == kNoRepeatMode)
            drawn->Weight = 0;
        if (!drawn->Children)
            return drawn;
        level = drawn->Children.get();
        level->EnsureSnapshot();
    }
}

void WeightedContentTree::SetWeight(const std::shared_ptr<WeightedContentEntry>& entry, int32_t weight)
{
    EnsureSnapshot();
    Deref(entry.get()).Weight = weight;
}

// Changes every entry of that name, not just the first. No match is not an error.
void WeightedContentTree::SetWeightByName(const std::string& name, int32_t weight, bool recursive)
{
    EnsureSnapshot();
    for (const auto& e : Entries)
    {
        if (e->Name == name)
            e->Weight = weight;
        if (recursive && e->Children)
            e->Children->SetWeightByName(name, weight, true);
    }
}

void WeightedContentTree::SetAllWeights(int32_t weight, bool recursive)
{
    EnsureSnapshot();
    for (const auto& e : Entries)
    {
        e->Weight = weight;
        if (recursive && e->Children)
            e->Children->SetAllWeights(weight, true);
    }
}

void WeightedContentTree::ResetWeights(bool recursive)
{
    EnsureSnapshot();
    // An entry added after the snapshot has no starting weight and keeps its current one.
    for (const auto& e : Entries)
        if (auto it = m_InitialWeights.find(e.get()); it != m_InitialWeights.end())
            e->Weight = it->second;
    if (recursive)
        for (const auto& e : Entries)
            if (e->Children)
                e->Children->ResetWeights(true);
}

void WeightedContentTree::ResetWeightByName(const std::string& name, bool recursive)
{
    EnsureSnapshot();
    for (const auto& e : Entries)
    {
        if (e->Name == name)
            if (auto it = m_InitialWeights.find(e.get()); it != m_InitialWeights.end())
                e->Weight = it->second;
        if (recursive && e->Children)
            e->Children->ResetWeightByName(name, true);
    }
}

std::shared_ptr<WeightedContentEntry> WeightedContentTree::FindByName(const std::string& name)
{
    EnsureSnapshot();
    WeightedContentTree* level = this;
    size_t i = 0;
    while (i < level->Entries.size())
    {
        const auto& e = level->Entries[i];
        if (e->Name == name)
            return e;
        if (e->Children)
        {
            level = e->Children.get();
            i = 0;
            continue;
        }
        ++i;
    }
    return nullptr;
}

void WeightedContentTree::LogTree(int32_t depth)
{
    EnsureSnapshot();
    for (const auto& e : Entries)
    {
        // Indents two spaces per depth, so depth 2 gives four. A negative depth is taken as 0, as
        // it would otherwise turn into a huge unsigned length.
        Log(std::string(static_cast<size_t>(std::max(depth, 0)) * 2, ' ') + e->Name + kLogSeparator + std::to_string(e->Weight));
        if (e->Children)
            e->Children->LogTree(depth + 1);
    }
}
} // namespace Game
