/*
 * Gives each shader keyword name a small integer index and converts between sets of such indices
 * and space-separated text. The registry behind it is filled with the built-in names by
 * Initialize, or by the first lookup if that comes earlier, and grows as new names are asked for.
 * One mutex guards it; the set and string functions hold no lock of their own and reach it only
 * through GetOrCreate and GetName.
 */
#include "Runtime/GfxDevice/ShaderKeywords.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "Runtime/Core/Log/Log.h"

namespace
{
    // Position decides the index: SPOT is 0, DIRECTIONAL is 1. Inserting or moving a name shifts
    // the index of those after it.
    const char* const kBuiltinKeywords[] = {
        "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT",
        "SHADOWS_SPLIT_SPHERES", "SHADOWS_SINGLE_CASCADE", "LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_COMBINED", "DIRLIGHTMAP_SEPARATE",
        "DYNAMICLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON", "FOG_LINEAR", "FOG_EXP", "FOG_EXP2", "_EMISSION", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON",
        "ORVAN_HDR_ON", "LOD_FADE_PERCENTAGE", "LOD_FADE_CROSSFADE", "INSTANCING_ON", "ORVAN_SINGLE_PASS_STEREO", "ETC1_EXTERNAL_ALPHA"};

    struct ByteLess
    {
        bool operator()(const std::string& a, const std::string& b) const { return std::strcmp(a.c_str(), b.c_str()) < 0; }
    };
    typedef std::map<std::string, int, ByteLess> KeywordRegistry;
    KeywordRegistry* s_Registry = nullptr;
    // Shader parsing, materials and variant collections register from different threads.
    std::recursive_mutex s_Mutex;

    // Plain byte order, independent of locale: capitals precede the underscore, so SPOT sorts
    // before _EMISSION.
    bool NameLess(const std::string& a, const std::string& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; }
}

void ShaderKeywords::Initialize()
{
    std::lock_guard<std::recursive_mutex> lock(s_Mutex);
    if (s_Registry)
        return;
    s_Registry = new KeywordRegistry;
    // The size is read before the insertion, which numbers the names from 0 without gaps.
    for (const char* name : kBuiltinKeywords)
        s_Registry->emplace(name, static_cast<int>(s_Registry->size()));
}

void ShaderKeywords::Cleanup()
{
    std::lock_guard<std::recursive_mutex> lock(s_Mutex);
    delete s_Registry;
    // Null makes the next lookup rebuild the registry with the built-in names only, so indices of
    // other keywords must not be kept across a cleanup.
    s_Registry = nullptr;
}

int ShaderKeywords::GetOrCreate(const char* name)
{
    std::lock_guard<std::recursive_mutex> lock(s_Mutex);
    // Initialize locks the same mutex again, which is why it has to be recursive.
    if (!s_Registry)
        Initialize();
    const std::string key = name ? name : "";
    auto it = s_Registry->find(key);
    if (it != s_Registry->end())
        return it->second;
    // Names are never removed one by one, so the current size is always the next free index.
    if (s_Registry->size() < kMaxKeywords)
    {
        const int index = static_cast<int>(s_Registry->size());
        s_Registry->emplace(key, index);
        return index;
    }
    std::string message = "Maximum number (128) of shader keywords exceeded, keyword " + key +
                          " will be ignored.\nYou will have to delete some shaders or make them use less keywords.\nKeywords used in project now:";
    for (const auto& entry : *s_Registry)
        message += " " + entry.first;
    LogMessageOnce(message.c_str(), kLogModeError, 0);
    return kMaxKeywords - 1;
}

std::string ShaderKeywords::GetName(int index)
{
    std::lock_guard<std::recursive_mutex> lock(s_Mutex);
    if (!s_Registry)
        Initialize();
    // The map is ordered by name, so finding an index takes a linear search. An unknown index
    // yields an empty string.
    for (const auto& entry : *s_Registry)
        if (entry.second == index)
            return entry.first;
    return {};
}

void KeywordSetFromString(const std::string& text, ShaderKeywordSet& set)
{
    set = ShaderKeywordSet();
    size_t start = 0;
    // Empty pieces are skipped, so repeated, leading or trailing spaces do no harm. For "A B"
    // start goes 0, 2, 4, and 4 exceeds the length of 3, which ends the loop.
    while (start <= text.size())
    {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            set.Enable(ShaderKeywords::GetOrCreate(text.substr(start, end - start).c_str()));
        start = end + 1;
    }
}

void KeywordSetToNames(const ShaderKeywordSet& set, std::vector<std::string>& names)
{
    names.clear();
    names.reserve(static_cast<size_t>(set.Count()));
    for (int i = 0; i < ShaderKeywords::kMaxKeywords; ++i)
        if (set.IsEnabled(i))
            names.push_back(ShaderKeywords::GetName(i));
    // Indices depend on the order of registration; sorting by name makes the result the same for
    // equal sets of names.
    std::sort(names.begin(), names.end(), NameLess);
}

void JoinKeywordNames(const std::vector<std::string>& names, std::string& text)
{
    // Cleared before names is read, so text must not be one of its elements.
    text.clear();
    for (const std::string& n : names)
    {
        if (!text.empty())
            text += ' ';
        text += n;
    }
}

void KeywordSetToString(const ShaderKeywordSet& set, std::string& text)
{
    std::vector<std::string> names;
    KeywordSetToNames(set, names);
    JoinKeywordNames(names, text);
}

void SortAndJoinKeywordNames(const std::vector<std::string>& names, std::string& text)
{
    // Sorting a copy leaves the caller's order alone. Duplicate names are kept.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end(), NameLess);
    JoinKeywordNames(sorted, text);
}
