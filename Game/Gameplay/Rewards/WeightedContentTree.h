#pragma once
// A tree of named, weighted entries content is drawn from: one entry a level,
// by weight, going on into its child tree when it has one. In mode 1 a drawn
// entry's weight drops to 0 until the weights are reset from their snapshot.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Game
{
class WeightedTable;
class WeightedContentTree;

struct WeightedContentEntry
{
    std::string Name;
    int32_t Weight = 0;
    std::shared_ptr<WeightedContentTree> Children;
};

class WeightedContentTree
{
public:
    static constexpr int32_t kNoRepeatMode = 1;
    static constexpr const char* kLogSeparator = ": ";

    WeightedContentTree() = default;
    // The layout's entries (children as their own trees, in the same mode), then a snapshot.
    WeightedContentTree(const WeightedTable& data, int32_t mode);

    int32_t Mode = 0;
    std::vector<std::shared_ptr<WeightedContentEntry>> Entries;

    void SnapshotWeights();
    bool HasSnapshot() const { return m_HasSnapshot; }
    // The drawn leaf; none when no entry reaches the draw (all weights 0 included).
    std::shared_ptr<WeightedContentEntry> Pick();
    void SetWeight(const std::shared_ptr<WeightedContentEntry>& entry, int32_t weight);
    void SetWeightByName(const std::string& name, int32_t weight, bool recursive);
    void SetAllWeights(int32_t weight, bool recursive);
    void ResetWeights(bool recursive);
    void ResetWeightByName(const std::string& name, bool recursive);
    // Searches on into the first entry with children it passes, and only there.
    std::shared_ptr<WeightedContentEntry> FindByName(const std::string& name);
    void LogTree(int32_t depth);

private:
    void EnsureSnapshot()
    {
        if (!m_HasSnapshot)
            SnapshotWeights();
    }
    bool m_HasSnapshot = false;
    std::unordered_map<const WeightedContentEntry*, int32_t> m_InitialWeights;
};
} // namespace Game
