#include "Runtime/Analytics/DataBlock.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "Runtime/Core/Memory/Memory.h"

namespace OrvanEngine::CloudWebService
{
EventEntry* EventEntry::Create(std::string text, uint32_t flags)
{
    EventEntry* e = ORVAN_NEW(EventEntry, kMemCloudService)();
    e->text = std::move(text);
    e->flags = flags;
    return e;
}

void EventEntry::Release()
{
    if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ORVAN_DELETE(this, kMemCloudService);
}

void DataBlock::Reset()
{
    for (EventEntry* e : events)
        e->Release();
    events.clear();
    name.clear();
    header.clear();
    inUse = dirty = dispatching = 0;
    timerArmed.store(0);
    timerExpired.store(0);
    id = 0;
    time = 0;
    counter = 0;
    deletion = {};
}

void DataBlock::RemoveFirst(size_t n)
{
    if (events.empty())
        return;
    const size_t k = std::min(n, events.size());
    for (size_t i = 0; i < k; ++i)
        events[i]->Release();
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(k));
    dirty = 1;
}

void DataBlock::Append(EventEntry* entry)
{
    entry->AddRef();
    events.push_back(entry);
}

void DataBlock::WriteObjectFramed(std::string& out, size_t n, const char* headerKey, const char* eventsKey) const
{
    out.push_back('{');
    const bool withHeader = !header.empty();
    if (withHeader)
    {
        out.push_back('"');
        out += headerKey;
        out += "\":";
        out += header;
        out.push_back(',');
    }
    out.push_back('"');
    out += eventsKey;
    out += "\":[";
    const size_t count = std::min(n, events.size());
    bool first = true;
    for (size_t i = 0; i < count; ++i)
    {
        if (events[i]->text.empty())
            continue;
        if (!first)
            out.push_back(',');
        out += events[i]->text;
        first = false;
    }
    out += "]}";
}

void DataBlock::WriteLineFramed(std::string& out, size_t n, const char* headerKey) const
{
    if (!header.empty())
    {
        out += "{\"";
        out += headerKey;
        out += "\":";
        out += header;
        out += "}\n";
    }
    const size_t count = std::min(n, events.size());
    for (size_t i = 0; i < count; ++i)
    {
        if (events[i]->text.empty())
            continue;
        out += events[i]->text;
        out.push_back('\n');
    }
}

void AppendJsonString(std::string& out, const std::string& text)
{
    out.push_back('"');
    for (const unsigned char c : text)
    {
        switch (c)
        {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20)
            {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04X", c);
                out += esc;
            }
            else
                out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

size_t DataBlock::WriteDeleteFailedEvent(std::string& out, const char* headerKey, const char* eventsKey) const
{
    out.push_back('{');
    if (!header.empty())
    {
        out.push_back('"');
        out += headerKey;
        out += "\":";
        out += header;
        out.push_back(',');
    }
    out.push_back('"');
    out += eventsKey;
    out += "\":[{\"type\":\"error\",\"name\":\"delete_failed\",\"custom_params\":{\"path\":";
    AppendJsonString(out, folder);
    out += ",\"folder\":";
    AppendJsonString(out, name);
    out += ",\"files\":[{\"name\":\"e\",\"result\":";
    out += deletion.eventsDeleted ? '1' : '0';
    out += ",\"locked\":";
    out += deletion.eventsLocked ? '1' : '0';
    out += "},{\"name\":\"s\",\"result\":";
    out += deletion.headerDeleted ? '1' : '0';
    out += ",\"locked\":";
    out += deletion.headerLocked ? '1' : '0';
    out += "}]}}]}";
    return 1;
}
}
