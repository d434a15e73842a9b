#pragma once
// The bookkeeping of allocated view IDs. The server numbers batches of IDs and
// records which player owns each; a client keeps the batches it was given and
// takes new IDs from them. An ID belongs to batch ID / batch size, so any peer can
// tell who owns an allocated ID.
#include <cstdint>
#include <vector>

#include "Runtime/Network/NetworkViewID.h"

class ViewIDBatchAllocator
{
public:
    ViewIDBatchAllocator() { Clear(50, 100, 0, -1); }

    void Clear(int32_t batchSize, int32_t minimumViewIDs, int32_t serverIndex, int32_t ownIndex);
    // Server: a new batch for the player; its number.
    uint32_t AllocateBatch(int32_t player);
    // Client: a batch given to this peer (its IDs become free to take).
    void AddBatch(uint32_t batch);
    // The IDs of a batch become free to take without making the batch a client's
    // own (a server's batches for its own views).
    void AddFreeRange(uint32_t batch);
    // The player index owning the ID: the server for scene IDs; -1 when a
    // server knows no owner for its batch.
    int32_t FindOwner(const NetworkViewID& id) const;
    // The next free ID of this peer's batches; false (unassigned) when none is left.
    bool AllocateViewID(NetworkViewID& out);
    // IDs still free in this peer's batches.
    int32_t GetFreeCount() const;

    int32_t GetBatchSize() const { return m_BatchSize; }
    int32_t GetMinimumViewIDs() const { return m_MinimumViewIDs; }
    int32_t GetOutstandingRequests() const { return m_OutstandingRequests; }
    void AddOutstandingRequest() { ++m_OutstandingRequests; }
    void AnswerOutstandingRequest()
    {
        if (m_OutstandingRequests > 0)
            --m_OutstandingRequests;
    }
    const std::vector<int32_t>& GetBatchOwners() const { return m_BatchOwners; }
    const std::vector<uint32_t>& GetOwnBatches() const { return m_OwnBatches; }

    // The number of batches a new player is given: enough for the minimum, one when a batch is empty.
    static uint32_t BatchCountFor(int32_t minimumViewIDs, int32_t batchSize);

private:
    struct Range
    {
        uint32_t first = 0;
        uint32_t count = 0;
    };
    uint32_t BatchOf(uint32_t id) const { return m_BatchSize > 0 ? id / uint32_t(m_BatchSize) : 0; }

    std::vector<int32_t> m_BatchOwners;
    std::vector<uint32_t> m_OwnBatches;
    std::vector<Range> m_FreeRanges;
    int32_t m_BatchSize = 50;
    int32_t m_MinimumViewIDs = 100;
    int32_t m_OutstandingRequests = 0;
    int32_t m_OwnIndex = -1;
    int32_t m_ServerIndex = 0;
};
