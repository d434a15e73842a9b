#pragma once
// Decides whether a name the player typed holds a forbidden word, and answers
// the hub's name checks. The list is one word a line; empty lines are skipped
// and a carriage return before a line feed is dropped, since an empty word
// would be found in every name.
#include <string>
#include <string_view>
#include <vector>

namespace Game::App
{
class WordFilter
{
public:
    static constexpr const char* kResourcePath = "Texts/WordFilter";
    static constexpr const char* kRejectedKey = "name.rejected";

    // The resource's words; a missing resource is the null-reference error.
    void Initialize();
    void SetWords(std::string_view text);
    const std::vector<std::string>& Words() const { return m_Words; }
    // The first listed word the name holds, ignoring ASCII case; none: empty.
    std::string FindWord(std::string_view name) const;
    void OnCheckName(const std::string& name);

private:
    std::vector<std::string> m_Words;
};

WordFilter& Words();
} // namespace Game::App
