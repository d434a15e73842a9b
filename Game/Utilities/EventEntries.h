#pragma once
// The event entries the online operations collect, and the batch one hands to
// its owner.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/OrderedDict.h"

namespace Game
{
// An event's named texts.
class EventParameters : public OrderedDict<std::string, std::string>
{
public:
    EventParameters() = default;
};

struct EventEntry
{
    int32_t kind = 0;
    EventParameters parameters;
    std::string name;
    const std::string& get_Name() const { return name; }
    void set_Name(const std::string& value) { name = value; }
};

struct EventEntryBatch
{
    // Set by nothing here.
    std::shared_ptr<void> first;
    std::shared_ptr<void> second;
    std::vector<EventEntry> entries;
};
} // namespace Game
