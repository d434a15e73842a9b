#pragma once
// Shader keyword names as small indices (0..127) through one process-wide
// registry, and keyword sets as 128-bit masks. The built-in keywords always
// have the first 29 indices; other names take the next ones in first-seen order.
#include <cstdint>
#include <string>
#include <vector>

struct ShaderKeywordSet
{
    uint64_t words[2] = {0, 0};

    void Enable(int index) { words[index / 64] |= 1ull << (index % 64); }
    void Disable(int index) { words[index / 64] &= ~(1ull << (index % 64)); }
    bool IsEnabled(int index) const { return (words[index / 64] >> (index % 64)) & 1; }
    bool operator==(const ShaderKeywordSet& o) const { return words[0] == o.words[0] && words[1] == o.words[1]; }
    int Count() const { return __builtin_popcountll(words[0]) + __builtin_popcountll(words[1]); }
};

namespace ShaderKeywords
{
    enum { kMaxKeywords = 128 };
    void Initialize();
    void Cleanup();
    // The 129th distinct name and later ones log the overflow error once each and give 127.
    int GetOrCreate(const char* name);
    std::string GetName(int index);
}

void KeywordSetFromString(const std::string& text, ShaderKeywordSet& set);
void KeywordSetToNames(const ShaderKeywordSet& set, std::vector<std::string>& names);
void KeywordSetToString(const ShaderKeywordSet& set, std::string& text);
void JoinKeywordNames(const std::vector<std::string>& names, std::string& text);
void SortAndJoinKeywordNames(const std::vector<std::string>& names, std::string& text);
