#pragma once
// Queued event lines and the data blocks that collect them, with the batch bodies a block
// is posted as.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace OrvanEngine::CloudWebService
{
class DataProducer;

// One queued event line. The creator holds the first reference; the last Release frees it.
struct EventEntry
{
    std::string text;
    uint32_t flags = 0;
    DataProducer* producer = nullptr;
    std::atomic<uint32_t> referenceCount{1};

    static EventEntry* Create(std::string text, uint32_t flags);
    void AddRef() { referenceCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
};

struct DataBlockDeletionReport
{
    uint8_t eventsDeleted = 0;
    uint8_t eventsLocked = 0;
    uint8_t headerDeleted = 0;
    uint8_t headerLocked = 0;
};

class DataBlock
{
public:
    DataBlock() = default;
    ~DataBlock() { Reset(); }
    DataBlock(const DataBlock&) = delete;
    DataBlock& operator=(const DataBlock&) = delete;

    // Empties the block; folder, slot and producer stay.
    void Reset();
    // Releases the first min(n, count) events.
    void RemoveFirst(size_t n);
    // Takes a reference of its own.
    void Append(EventEntry* entry);

    // {"<headerKey>":H,"<eventsKey>":[E1,...]} over the first n non-empty events.
    void WriteObjectFramed(std::string& out, size_t n, const char* headerKey, const char* eventsKey) const;
    // {"<headerKey>":H} then one event per line, each line ending in a newline.
    void WriteLineFramed(std::string& out, size_t n, const char* headerKey) const;
    // The one-event report of an archived folder that resisted deletion.
    void WriteDeleteFailedEvent(std::string& out, const char* headerKey, const char* eventsKey) const;

    std::string folder;
    std::string name;
    DataProducer* producer = nullptr;
    std::string header;
    std::vector<EventEntry*> events;
    uint8_t inUse = 0;
    uint8_t dirty = 0;
    uint8_t dispatching = 0;
    uint8_t timerArmed = 0;
    uint8_t timerExpired = 0;
    uint64_t id = 0;
    uint16_t slot = 0;
    uint32_t time = 0;
    uint16_t counter = 0;
    DataBlockDeletionReport deletion;
};

// Appends text as a JSON string literal.
void AppendJsonString(std::string& out, const std::string& text);
}
