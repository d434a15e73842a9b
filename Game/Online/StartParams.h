#pragma once
// The parameters an opened link starts the game with: the text between the
// link's first '?' and the next one (or the end), when it carries the marker,
// without the marker and split at every '|' (empty pieces kept).
#include <string>
#include <vector>

namespace Game::Online
{
struct StartParams
{
    static constexpr const char* kMarker = "params=";
    static constexpr const char* kSeparator = "|";
    static std::vector<std::string> Parse(const std::string& url);
    // Each element followed by the separator, the last one included.
    static std::string Join(const std::vector<std::string>& parts);
};
} // namespace Game::Online
