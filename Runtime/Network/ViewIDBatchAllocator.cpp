/*
 * Turns numbered batches into ranges of view IDs and resolves an ID back to its owner.
 * AllocateBatch records owners, AddFreeRange supplies the ranges AllocateViewID consumes, and both
 * directions depend on the batch size set by Clear.
 */
#include "Runtime/Network/ViewIDBatchAllocator.h"

#include <algorithm>

void ViewIDBatchAllocator::Clear(int32_t batchSize, int32_t minimumViewIDs, int32_t serverIndex, int32_t ownIndex)
{
    // A hostile init cannot make a negative batch size.
    m_BatchSize = std::max(batchSize, 0);
    m_MinimumViewIDs = minimumViewIDs;
    m_ServerIndex = serverIndex;
    m_OwnIndex = ownIndex;
    m_BatchOwners.clear();
    m_OwnBatches.clear();
    m_FreeRanges.clear();
    m_OutstandingRequests = 0;
}

uint32_t ViewIDBatchAllocator::AllocateBatch(int32_t player)
{
    // The index in this list is the batch number, so entries stay in place until Clear drops them
    // all.
    m_BatchOwners.push_back(player);
    return uint32_t(m_BatchOwners.size() - 1);
}

void ViewIDBatchAllocator::AddBatch(uint32_t batch)
{
    m_OwnBatches.push_back(batch);
    AddFreeRange(batch);
}

void ViewIDBatchAllocator::AddFreeRange(uint32_t batch)
{
    Range r;
    // With a batch size of 50, batch 2 covers IDs 100 to 149 and batch 0 gives 1 to 49.
    r.first = batch * uint32_t(m_BatchSize);
    r.count = uint32_t(m_BatchSize);
    // Allocated ID 0 is the unassigned ID: never handed out.
    if (r.first == 0 && r.count > 0)
    {
        r.first = 1;
        --r.count;
    }
    m_FreeRanges.push_back(r);
}

int32_t ViewIDBatchAllocator::FindOwner(const NetworkViewID& id) const
{
    if (id.IsSceneID())
        return m_ServerIndex;
    const uint32_t batch = BatchOf(id.id);
    if (m_OwnBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    return std::find(m_OwnBatches.begin(), m_OwnBatches.end(), batch) != m_OwnBatches.end() ? m_OwnIndex : m_ServerIndex;
}

bool ViewIDBatchAllocator::AllocateViewID(NetworkViewID& out)
{
    out = NetworkViewID::Unassigned();
    // Spent ranges stay listed with count 0 and are passed over.
    for (Range& r : m_FreeRanges)
        if (r.count > 0)
        {
            out = NetworkViewID::Allocated(r.first);
            ++r.first;
            --r.count;
            return true;
        }
    return false;
}

int32_t ViewIDBatchAllocator::GetFreeCount() const
{
    int64_t n = 0;
    for (const Range& r : m_FreeRanges)
        n += r.count;
    return int32_t(std::min<int64_t>(n, INT32_MAX));
}

uint32_t ViewIDBatchAllocator::BatchCountFor(int32_t minimumViewIDs, int32_t batchSize)
{
    if (batchSize <= 0)
        return 1;
    // Rounds up: with batches of 50, a minimum of 100 gives 99 / 50 + 1 = 2, and 101 gives 3.
    const int32_t n = (minimumViewIDs - 1) / batchSize + 1;
    return n > 0 ? uint32_t(n) : 1u;
}
