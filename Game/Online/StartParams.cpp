/*
 * Cuts the start parameters out of an opened link and joins such a list back into one text; no
 * state is kept.
 */
#include "Game/Online/StartParams.h"

namespace Game::Online
{
std::vector<std::string> StartParams::Parse(const std::string& url)
{
    const size_t first = url.find('?');
    if (first == std::string::npos)
        return {};
    const size_t second = url.find('?', first + 1);
    std::string query = url.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    const std::string marker = kMarker;
    if (query.find(marker) == std::string::npos)
        return {};
    // The search goes on from the place of the cut, so "params=params=a" leaves "a". A link
    // "x?params=a||b" gives "a", "" and "b"; a bare "x?params=" gives one empty piece.
    for (size_t at = query.find(marker); at != std::string::npos; at = query.find(marker, at))
        query.erase(at, marker.size());
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t bar = query.find('|', start);
        parts.push_back(query.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return parts;
}

std::string StartParams::Join(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& p : parts)
        out += p + kSeparator;
    return out;
}
} // namespace Game::Online
