/*
 * Converts enum values to text and back using one table per enum. The constructor keeps the
 * declaration order for name lookups and a second list sorted as unsigned, which Format walks from
 * the top to split flags. Parse relies on TryParse and turns its failure into an argument error.
 */
#include "Game/Base/Enum.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"

namespace Game
{
EnumTable::EnumTable(const char* typeName, bool flags, const EnumEntry* entries, size_t count)
    : m_TypeName(typeName), m_Flags(flags), m_Declared(entries, entries + count)
{
    for (const EnumEntry& e : m_Declared)
    {
        // The views point at the entries' own characters, so those strings must outlive the table.
        m_Names.emplace_back(e.name);
        m_ByValue.push_back(e.value);
    }
    // Unsigned order puts negative values last: -1 compares as 0xFFFFFFFF.
    std::stable_sort(m_ByValue.begin(), m_ByValue.end(),
                     [](int32_t a, int32_t b) { return static_cast<uint32_t>(a) < static_cast<uint32_t>(b); });
}

const char* EnumTable::NameOf(int32_t value) const noexcept
{
    for (const EnumEntry& e : m_Declared)
        if (e.value == value)
            return e.name;
    return nullptr;
}

// With flags A=1, B=2, AB=3 and C=4, the value 7 takes C, leaving 3, then AB, leaving 0, and gives
// "AB, C". The value 8 leaves a bit uncovered and gives "8".
std::string EnumTable::Format(int32_t value) const
{
    if (const char* n = NameOf(value))
        return n;
    if (m_Flags && value != 0)
    {
        // Members from the highest value down take their bits; names come out
        // in ascending order of value.
        uint32_t left = static_cast<uint32_t>(value);
        std::vector<const char*> names;
        for (size_t i = m_ByValue.size(); i-- > 0 && left != 0;)
        {
            const uint32_t v = static_cast<uint32_t>(m_ByValue[i]);
            if (v != 0 && (left & v) == v)
            {
                left &= ~v;
                names.push_back(NameOf(m_ByValue[i]));
            }
        }
        if (left == 0)
        {
            std::string out;
            for (size_t i = names.size(); i-- > 0;)
            {
                out += names[i];
                if (i)
                    out += ", ";
            }
            return out;
        }
    }
    return std::to_string(value);
}

bool EnumTable::TryParseName(std::string_view name, int32_t& value) const noexcept
{
    for (size_t i = 0; i < m_Names.size(); ++i)
        if (name == m_Names[i])
        {
            value = m_Declared[i].value;
            return true;
        }
    return false;
}

bool EnumTable::TryParse(std::string_view text, int32_t& value) const
{
    const std::string_view t = Trim(text);
    if (t.empty())
        return false;
    if (TryParseName(t, value))
        return true;
    if (t.find(',') == std::string_view::npos)
        return TryParseInt32(t, value);
    // Each piece must be a member name, so "A, 2" fails although "2" alone is read as a number.
    // The caller's value is written only once all pieces are read.
    int32_t all = 0;
    for (const std::string& piece : Split(t, ','))
    {
        int32_t v = 0;
        if (!TryParseName(Trim(piece), v))
            return false;
        all |= v;
    }
    value = all;
    return true;
}

int32_t EnumTable::Parse(std::string_view text) const
{
    int32_t v = 0;
    if (TryParse(text, v))
        return v;
    if (Trim(text).empty())
        ThrowArgument("Must specify valid information for parsing in the string.");
    ThrowArgument("Requested value '" + std::string(text) + "' was not found in " + m_TypeName + ".");
}
} // namespace Game
