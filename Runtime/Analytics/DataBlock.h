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
    // The one-event report of an archived folder that resisted deletion; answers 1.
    size_t WriteDeleteFailedEvent(std::string& out, const char* headerKey, const char* eventsKey) const;

    // The archive folder <folder>/<name> with "e" (events), "s" (header) and "d" (delete marker).
    bool Save();
    bool Load(const std::string& folderName, char* buffer, size_t bufferSize);
    bool Delete(const std::string& folderName);
    bool HasDeleteMarker(const std::string& folderName) const;
    void WriteDeleteMarker(const std::string& folderName) const;
    // Gives the block its id from the clock and the process-wide counter.
    void StampId();

    std::string folder;
    std::string name;
    DataProducer* producer = nullptr;
    std::string header;
    std::vector<EventEntry*> events;
    uint8_t inUse = 0;
    uint8_t dirty = 0;
    uint8_t dispatching = 0;
    // Set by the worker; the expiry is marked by the main thread's timer check.
    std::atomic<uint8_t> timerArmed{0};
    std::atomic<uint8_t> timerExpired{0};
    uint64_t id = 0;
    uint16_t slot = 0;
    uint32_t time = 0;
    uint16_t counter = 0;
    DataBlockDeletionReport deletion;
};

// An "e" file longer than this is never a block this program wrote: it is not read.
constexpr uint64_t kMaxArchivedEventsFileSize = 16u * 1024u * 1024u;

// Seconds of the wall clock; tests put a clock of their own in.
uint32_t CloudTimeSeconds();
void SetCloudTimeSource(uint32_t (*source)());
// The next value of the process-wide 16-bit block counter.
uint16_t NextBlockCounter();
// "<id>.<8 hex digits of the header's hash>".
std::string ArchiveFolderName(uint64_t id, const std::string& header);

// Appends text as a JSON string literal.
void AppendJsonString(std::string& out, const std::string& text);
}
