/*
 * Cuts a text at its separator and joins the pieces again from last to first, if the trigger
 * occurs anywhere in it.
 */
#include "Game/Online/LineOrderFilter.h"

#include <vector>

namespace Game::Online
{
bool LineOrderFilter::Apply(std::string& text)
{
    if (text.find(kTrigger) == std::string::npos)
        return true;
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find(separator, start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    std::string out;
    out.reserve(text.size());
    // The test runs before the decrement, so the unsigned index stops after 0 without wrapping.
    for (size_t i = lines.size(); i-- > 0;)
    {
        out += lines[i];
        if (i > 0)
            out += separator;
    }
    text = std::move(out);
    return false;
}
} // namespace Game::Online
