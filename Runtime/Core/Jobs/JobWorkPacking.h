#pragma once
// Packs the items of several sources (each a run of `length` items at `offset` in
// its own data) into job entries of at most a fixed number of items. Entries
// count items in the packed order; chunks map packed items back to sources.
// Culling uses it to hand equal work to each job, and lets a job that ran dry
// take single indices from the end of other jobs' entries.
#include <cstdint>
#include <vector>

struct JobWorkEntry
{
    uint32_t start;   // first packed index
    uint32_t count;   // items left
};

struct JobWorkChunk
{
    uint32_t offset;     // where the items start in the source
    uint32_t length;
    uint32_t packedStart;
    uint32_t sequence;   // the source's sequence number
};

class JobWorkPacking
{
public:
    explicit JobWorkPacking(uint32_t maxItemsPerJob);

    // Appends one source's items, starting a new entry whenever the current one is full.
    void AddSource(uint32_t offset, uint32_t length, uint32_t sequence);

    // End (start + count) of the last entry that still holds items; 0 when none does.
    uint32_t GetLastNonEmptyEnd() const;
    // Scans the entries from the last down to, but not including, stopEntry; takes
    // the last index of the first non-empty one. -1 when nothing is left.
    int64_t TakeIndexFromEnd(int stopEntry);

    const std::vector<JobWorkEntry>& GetEntries() const { return m_Entries; }
    const std::vector<JobWorkChunk>& GetChunks() const { return m_Chunks; }
    uint32_t GetItemCount() const { return m_Items; }

private:
    uint32_t m_MaxItemsPerJob;
    uint32_t m_Items;
    std::vector<JobWorkEntry> m_Entries;
    std::vector<JobWorkChunk> m_Chunks;
};
