/*
 * Rewrites compact key=value text as one JSON object, so an ordinary JSON reader can fill a type
 * from it. Each piece becomes a quoted member whose value is a string or an array of strings.
 */
#include "Game/Generic/TextParse.h"

#include <cstdio>

#include "Game/Base/Errors.h"

namespace Game
{
namespace
{
// A JSON string of the text: a quote or backslash in a table text stays that
// character instead of ending the string or adding members of its own.
std::string Quote(std::string_view text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20)
        {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += buf;
            continue;
        }
        out += c;
    }
    out += '"';
    return out;
}
} // namespace

std::string TextParse::KeyValueJson(std::string_view text)
{
    std::string json = "{";
    bool wrote = false;
    for (const std::string& piece : Split(text, ';'))
    {
        const std::vector<std::string> parts = Split(piece, '=');
        if (parts.size() != 2)
        {
            LogWarning("Skipped a key-value piece that is not key=value: " + piece);
            continue;
        }
        const std::string& key = parts[0];
        const std::string& value = parts[1];
        // Must come before value[0] is read below.
        if (value.empty())
            ThrowIndexOutOfRange();
        // Tracks written members, not pieces, so a skipped first piece leaves no leading comma.
        if (wrote)
            json += ",";
        wrote = true;
        json += Quote(key) + ":";
        if (value[0] == '[')
        {
            // Without this check, size minus 2 would wrap around for a lone "[".
            if (value.size() < 2)
                ThrowArgumentOutOfRange("Length cannot be less than zero.");
            json += "[";
            // "[a+b]" has five characters; the three from index 1 give "a+b".
            const std::vector<std::string> items = Split(std::string_view(value).substr(1, value.size() - 2), '+');
            for (size_t i = 0; i < items.size(); ++i)
                json += (i ? "," : "") + Quote(items[i]);
            json += "]";
        }
        else
            json += Quote(value);
    }
    json += "}";
    return json;
}
} // namespace Game
