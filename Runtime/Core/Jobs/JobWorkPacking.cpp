/*
 * Lays the items of the added sources end to end and cuts that sequence into entries of limited
 * size; indices can later be taken back from the end.
 */
#include "Runtime/Core/Jobs/JobWorkPacking.h"

#include <algorithm>

JobWorkPacking::JobWorkPacking(uint32_t maxItemsPerJob)
    : m_MaxItemsPerJob(maxItemsPerJob ? maxItemsPerJob : 1)
    , m_Items(0)
{
}

void JobWorkPacking::AddSource(uint32_t offset, uint32_t length, uint32_t sequence)
{
    if (length == 0)
        return;
    m_Chunks.push_back(JobWorkChunk{offset, length, m_Items, sequence});
    uint32_t left = length;
    while (left > 0)
    {
        // With a limit of 4, sources of 3 and 6 items give entries of 4, 4 and 1: the second
        // source first tops up the open entry.
        if (m_Entries.empty() || m_Entries.back().count >= m_MaxItemsPerJob)
            m_Entries.push_back(JobWorkEntry{m_Items, 0});
        uint32_t n = std::min(left, m_MaxItemsPerJob - m_Entries.back().count);
        m_Entries.back().count += n;
        m_Items += n;
        left -= n;
    }
}

uint32_t JobWorkPacking::GetLastNonEmptyEnd() const
{
    for (size_t i = m_Entries.size(); i-- > 0;)
        if (m_Entries[i].count > 0)
            return m_Entries[i].start + m_Entries[i].count;
    return 0;
}

int64_t JobWorkPacking::TakeIndexFromEnd(int stopEntry)
{
    for (int i = int(m_Entries.size()) - 1; i > stopEntry; --i)
    {
        JobWorkEntry& entry = m_Entries[size_t(i)];
        if (entry.count > 0)
        {
            // Shrinking first makes start + count the index just removed: start 4, count 4 yields
            // 7.
            entry.count--;
            return int64_t(entry.start) + entry.count;
        }
    }
    return -1;
}
