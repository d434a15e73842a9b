#include <cstring>

#include "Runtime/Core/Math/Color.h"

namespace
{
struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};

const NamedColor kNamedColors[] = {
    {"red", ColorRGBA32(255, 0, 0, 255)},         {"cyan", ColorRGBA32(0, 255, 255, 255)},
    {"blue", ColorRGBA32(0, 0, 255, 255)},        {"darkblue", ColorRGBA32(0, 0, 160, 255)},
    {"lightblue", ColorRGBA32(173, 216, 230, 255)}, {"purple", ColorRGBA32(128, 0, 128, 255)},
    {"yellow", ColorRGBA32(255, 255, 0, 255)},    {"lime", ColorRGBA32(0, 255, 0, 255)},
    {"fuchsia", ColorRGBA32(255, 0, 255, 255)},   {"white", ColorRGBA32(255, 255, 255, 255)},
    {"silver", ColorRGBA32(192, 192, 192, 255)},  {"grey", ColorRGBA32(128, 128, 128, 255)},
    {"black", ColorRGBA32(0, 0, 0, 255)},         {"orange", ColorRGBA32(255, 165, 0, 255)},
    {"brown", ColorRGBA32(165, 42, 42, 255)},     {"maroon", ColorRGBA32(128, 0, 0, 255)},
    {"green", ColorRGBA32(0, 128, 0, 255)},       {"olive", ColorRGBA32(128, 128, 0, 255)},
    {"navy", ColorRGBA32(0, 0, 128, 255)},        {"teal", ColorRGBA32(0, 128, 128, 255)},
    {"aqua", ColorRGBA32(0, 255, 255, 255)},      {"magenta", ColorRGBA32(255, 0, 255, 255)},
};
static_assert(sizeof(kNamedColors) / sizeof(kNamedColors[0]) == 22, "22 colour names");

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char ToLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const char* text, size_t length, const char* lowerName)
{
    size_t i = 0;
    for (; i < length && lowerName[i] != 0; ++i)
    {
        if (ToLowerAscii(text[i]) != lowerName[i])
            return false;
    }
    return i == length && lowerName[i] == 0;
}
}

bool ParseColor(const char* text, ColorRGBA32& out)
{
    return ParseColor(text, text ? std::strlen(text) : 0, out);
}

bool ParseColor(const char* text, size_t length, ColorRGBA32& out)
{
    out = ColorRGBA32(255, 255, 255, 255);
    if (text == nullptr || length == 0)
        return false;

    if (text[0] == '#')
    {
        if (length > 9)
            return false;
        int digits[8];
        for (size_t i = 1; i < length; ++i)
        {
            digits[i - 1] = HexValue(text[i]);
            if (digits[i - 1] < 0)
                return false;
        }
        const size_t count = length - 1;
        uint8_t bytes[4] = {255, 255, 255, 255};
        if (count == 3 || count == 4)
        {
            // #F80 reads as #FF8800
            for (size_t i = 0; i < count; ++i)
                bytes[i] = static_cast<uint8_t>(digits[i] * 17);
        }
        else if (count == 6 || count == 8)
        {
            for (size_t i = 0; i < count / 2; ++i)
                bytes[i] = static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
        }
        else
        {
            return false;
        }
        out = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
        return true;
    }

    for (const NamedColor& named : kNamedColors)
    {
        if (EqualsIgnoringCase(text, length, named.name))
        {
            out = named.color;
            return true;
        }
    }
    return false;
}
