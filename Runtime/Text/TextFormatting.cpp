/*
 * Finds rich-text tags in a 16-bit string and turns them into a list of format changes, each with
 * its position, length and values. ParseFormatChanges looks for '<', MatchName recognises the name
 * behind it, and ReadValue or ReadQuadAttributes reads what follows. An index called stop is
 * handed from one to the next and marks how far the tag has been read. A final nesting check
 * accepts or rejects the markup as a whole, so a single misplaced tag discards every change.
 */
#include "Runtime/Text/TextFormatting.h"

#include <cstdlib>
#include <cstdio>
#include <string>

namespace TextRendering
{
namespace
{
// The order is shared with kTagNames and with kFlags in ParseFormatChanges. The names from kTagX
// on must stay last, since the parser tests for them with name >= kTagX.
enum TagName
{
    kTagB,
    kTagI,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
    kTagCount
};
const char* const kTagNames[kTagCount] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};

char Low8(uint16_t c) { return static_cast<char>(c & 0xFF); }

// Folds ASCII capitals, so "<B>" matches like "<b>". The table's names have to be lower case for
// this to work.
char Folded(uint16_t c)
{
    const char low = Low8(c);
    return low >= 'A' && low <= 'Z' ? static_cast<char>(low - 'A' + 'a') : low;
}

// The name that starts at k, or -1; stop is where reading stopped.
int MatchName(const uint16_t* chars, int count, int k, bool opening, bool attribute, int& stop)
{
    // The character after the name decides whether it matches: an attribute needs '=', an opening
    // tag '=' or '>', and a closing tag '>'. "<br>" therefore is not a "b" tag. stop is written on
    // a match only.
    for (int n = 0; n < kTagCount; ++n)
    {
        const char* name = kTagNames[n];
        int i = k;
        const char* p = name;
        while (*p && i < count && Folded(chars[i]) == *p)
        {
            ++p;
            ++i;
        }
        if (*p || i >= count)
            continue;   // a mismatch, or the string ends inside (or right after) the name
        const uint16_t t = chars[i];
        if (attribute)
        {
            if (t == '=')
            {
                stop = i;
                return n;
            }
            continue;
        }
        if (opening && t == '=')
        {
            stop = i;
            return n;
        }
        // A quad may be followed by a space, because its attributes come after it.
        if (t == '>' || (n == kTagQuad && t == ' '))
        {
            stop = i;
            return n;
        }
    }
    return -1;
}

// Reads "=value" at stop (when there is a '='); stop ends at the character that ended the value.
std::string ReadValue(const uint16_t* chars, int count, int& stop, bool spaceEnds)
{
    std::string value;
    if (stop >= count || chars[stop] != '=')
        return value;
    ++stop;
    while (stop < count && chars[stop] != '>' && !(spaceEnds && chars[stop] == ' '))
        value.push_back(Low8(chars[stop++]));
    // Strips one matching pair of quotes, so 'red' in quotes becomes red. The size test leaves an
    // empty pair of quotes as it is.
    if (value.size() > 2 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return value;
}

// A value that is not a number leaves the default in place.
void ReadFloat(const std::string& value, float& out)
{
    float parsed = 0.0f;
    if (std::sscanf(value.c_str(), "%f", &parsed) == 1)
        out = parsed;
}

void ReadQuadAttributes(const uint16_t* chars, int count, int& stop, TextFormatChange& change)
{
    while (stop < count && chars[stop] != '>')
    {
        int valueStart = stop;
        const int name = MatchName(chars, count, stop, true, true, valueStart);
        if (name < 0)
        {
            // Spaces and unknown text are passed over one character at a time until an attribute
            // name matches or the tag ends.
            ++stop;
            continue;
        }
        stop = valueStart;
        // A space ends the value here, as attributes are separated by spaces; the value of a plain
        // tag runs on to '>'.
        const std::string value = ReadValue(chars, count, stop, true);
        switch (name)
        {
            case kTagColor:
                change.flags |= kFormatColor;
                ParseColor(value.c_str(), value.size(), change.color);
                break;
            case kTagSize:
                change.flags |= kFormatSize;
                change.size = static_cast<int32_t>(std::atol(value.c_str()));
                break;
            case kTagMaterial:
                change.flags |= kFormatMaterial;
                change.material = static_cast<int32_t>(std::atol(value.c_str()));
                break;
            case kTagX: ReadFloat(value, change.x); break;
            case kTagY: ReadFloat(value, change.y); break;
            case kTagWidth: ReadFloat(value, change.width); break;
            case kTagHeight: ReadFloat(value, change.height); break;
            default: break;   // "b", "i" and "quad" are accepted and ignored
        }
    }
}

// Each opener pushes its flags, and a closer must equal the top of the stack apart from the
// closing bit. In "<b><i>x</b></i>" the "</b>" meets italic and fails. A tag left open leaves the
// stack filled and fails as well.
bool NestsProperly(const std::vector<TextFormatChange>& changes)
{
    std::vector<uint32_t> stack;
    for (const TextFormatChange& change : changes)
    {
        if (!(change.flags & kFormatClosing))
            stack.push_back(change.flags);
        else
        {
            if (stack.empty() || stack.back() != (change.flags & ~static_cast<uint32_t>(kFormatClosing)))
                return false;
            stack.pop_back();
        }
    }
    return stack.empty();
}
} // namespace

// Returns true with an empty list for text without tags, and false with an empty list when the
// tags do not nest.
bool ParseFormatChanges(const uint16_t* chars, int count, std::vector<TextFormatChange>& changes)
{
    changes.clear();
    int k = 0;
    while (k < count)
    {
        if (chars[k] != '<' || k + 1 >= count)
        {
            ++k;
            continue;
        }
        const bool closing = chars[k + 1] == '/';
        int stop = k;
        const int name = MatchName(chars, count, k + (closing ? 2 : 1), !closing, false, stop);
        if (name < 0)
        {
            // A '<' that starts no known tag remains ordinary text.
            ++k;
            continue;
        }
        TextFormatChange change;
        change.position = k;
        static const uint32_t kFlags[kTagCount] = {kFormatBold, kFormatItalic, kFormatColor, kFormatSize, kFormatMaterial, kFormatQuad, 0, 0, 0, 0};
        change.flags = kFlags[name];
        // The rectangle names are no tags of their own: as openers they close at once, which never nests.
        if (closing || name >= kTagX)
            change.flags |= kFormatClosing;
        if (!closing)
        {
            switch (name)
            {
                case kTagColor:
                {
                    const std::string value = ReadValue(chars, count, stop, false);
                    ParseColor(value.c_str(), value.size(), change.color);
                    break;
                }
                // A missing or non-numeric value gives 0 here, as it does for the material.
                case kTagSize: change.size = static_cast<int32_t>(std::atol(ReadValue(chars, count, stop, false).c_str())); break;
                case kTagMaterial: change.material = static_cast<int32_t>(std::atol(ReadValue(chars, count, stop, false).c_str())); break;
                case kTagQuad: ReadQuadAttributes(chars, count, stop, change); break;
                default: break;
            }
        }
        // Counts from '<' up to and including the character at stop: "<size=20>" at position 0
        // ends at 8 and has length 9.
        change.length = stop - change.position + 1;
        changes.push_back(change);
        if (name == kTagQuad && !closing)
        {
            // A quad has no closing tag in the text, so a closer with the same flags is added for
            // the nesting check. Its length of 0 means it takes up no characters.
            TextFormatChange twin = change;
            twin.flags |= kFormatClosing;
            twin.length = 0;
            changes.push_back(twin);
        }
        k = stop + 1;
    }
    if (!NestsProperly(changes))
    {
        changes.clear();
        return false;
    }
    return true;
}
} // namespace TextRendering
