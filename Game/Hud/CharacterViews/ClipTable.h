#pragma once
// A model's clip table as authored on its view: entries keyed by kind, each naming its clips.
// The views differ only in their entry types and in how an entry becomes a loop or a one-shot.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ScriptApi/ObjectArray.h"

namespace Game::Hud::ClipTable
{
template <class Entry>
using List = OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Ref<Entry>>>;

inline std::vector<std::string> ClipNames(const List<OrvanEngine::String>& clips)
{
    std::vector<std::string> out;
    if (clips)
        for (const OrvanEngine::Ref<OrvanEngine::String>& s : *clips)
            if (s)
                out.push_back(s->ToUTF8());
    return out;
}

// The first entry of the kind; a later one of the same kind is never reached.
template <class Entry>
const Entry* Find(const List<Entry>& list, int32_t kind)
{
    if (list)
        for (const OrvanEngine::Ref<Entry>& e : *list)
            if (e && e->kind == kind)
                return e.Get();
    return nullptr;
}

// One config a kind, from its first entry: make(entry, clip names) builds it.
template <class Config, class Entry, class Make>
std::map<int32_t, Config> Configs(const List<Entry>& list, Make&& make)
{
    std::map<int32_t, Config> out;
    if (list)
        for (const OrvanEngine::Ref<Entry>& e : *list)
            if (e && !out.count(e->kind))
                out.emplace(e->kind, make(*e, ClipNames(e->clips)));
    return out;
}
} // namespace Game::Hud::ClipTable
