#include "Game/Generic/TextParse.h"

#include "Game/Base/Errors.h"

namespace Game
{
std::string TextParse::KeyValueJson(std::string_view text)
{
    // Keys, values and items go in as they stand, without escaping.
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
        if (value.empty())
            ThrowIndexOutOfRange();
        if (wrote)
            json += ",";
        wrote = true;
        json += "\"" + key + "\":";
        if (value[0] == '[')
        {
            if (value.size() < 2)
                ThrowArgumentOutOfRange("Length cannot be less than zero.");
            json += "[";
            const std::vector<std::string> items = Split(std::string_view(value).substr(1, value.size() - 2), '+');
            for (size_t i = 0; i < items.size(); ++i)
                json += (i ? ",\"" : "\"") + items[i] + "\"";
            json += "]";
        }
        else
            json += "\"" + value + "\"";
    }
    json += "}";
    return json;
}
} // namespace Game
