#pragma once
// The reader of the game's tab-separated text tables. One record a line (line
// feeds; a carriage return before one is dropped), cells separated by tabs,
// every cell a field (empty cells too). A line that is empty or starts with '#'
// has no fields: GetRows skips it. The one escape: the two characters "\n" in a
// cell stand for a line break.
//
//     TextTable table("Config/Kinds");                 // a text resource
//     for (TextRow& row : table.GetRows()) { Kind k = row.NextEnum<Kind>(); int n = row.NextInt(); ... }
//
// A malformed number or flag raises the format error naming the resource, the
// line (1-based) and the cell.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Config/SpriteRef.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class TextRow;

class TextTable
{
public:
    // Loads the text resource at the path (missing: the null-reference error).
    explicit TextTable(std::string_view path);
    // A table over text (tests and tools); `source` names it in errors.
    static TextTable FromText(std::string_view text, std::string source);

    // The grid: field count F+1 by line count L+1, addressed [field, line] and
    // stored a line after the other; cells without a field are none.
    struct Grid
    {
        int32_t fields = 0;
        int32_t lines = 0;
        std::vector<NullableText> cells;
        const NullableText& At(int32_t field, int32_t line) const { return cells[static_cast<size_t>(line) * static_cast<size_t>(fields) + static_cast<size_t>(field)]; }
    };
    static Grid Parse(std::string_view text);
    // The fields of one line, in the one shared list (main thread only).
    static const std::vector<std::string>& ParseLine(std::string_view line);

    const NullableText& Get(int32_t field, int32_t line) const;
    int32_t get_LineCount() const { return m_Cells.lines; }
    int32_t get_FieldCount() const { return m_Cells.fields; }
    const std::string& Source() const { return m_Source; }
    // Every line whose first cell is set, in order.
    std::vector<TextRow> GetRows() const;

    // The escape and its replacement.
    static constexpr std::string_view kEscape = "\\n";
    static constexpr std::string_view kEscapeReplacement = "\n";

private:
    TextTable() = default;
    Grid m_Cells;
    std::string m_Source;
};

class TextRow
{
public:
    TextRow(const TextTable* table, int32_t line) : m_Table(table), m_Line(line) {}
    int32_t Line() const { return m_Line; }
    int32_t Cursor() const { return m_Cursor; }

    // Past the last field: the empty text, the cursor stays.
    NullableText NextText();
    // The same, for the data-table readers.
    NullableText NextCell() { return NextText(); }
    std::string NextString();
    // The next cell as the table holds it (empty when it has none or past the
    // last field); valid while the table lives.
    std::string_view NextView();
    int32_t NextInt();
    float NextFloat();
    double NextDouble();
    bool NextBool();
    // "(x;y;z)"; empty: zero; malformed: logged, zero.
    OrvanEngine::Vector3 NextVector3();
    // Sheet, then sprite; none when either is empty.
    OptionalSprite NextSpriteRef();
    template <GameEnum E>
    E NextEnum()
    {
        const NullableText& cell = NextRef();
        return ParseEnumOrRaise<E>(cell ? *cell : std::string());
    }
    template <GameEnum E>
    E NextEnum(E fallback)
    {
        const NullableText& cell = NextRef();
        if (!cell || cell->empty())
            return fallback;
        return ParseEnumOrRaise<E>(*cell);
    }

    // "<resource>: line <n>, cell <k>: <problem>"
    std::string Where(std::string_view problem) const;

private:
    // The next cell in place: the readers of numbers and names parse it without a copy.
    const NullableText& NextRef();
    template <GameEnum E>
    E ParseEnumOrRaise(const std::string& text)
    {
        E value{};
        if (!TryParseEnumName<E>(std::string(Trim(text)), value))
        {
            int32_t number = 0;
            if (text.empty() || text.find(',') != std::string::npos || !TryParseInt32(text, number))
                ThrowArgument(Where("'" + text + "' is not a member of " + EnumTypeName<E>()));
            value = static_cast<E>(number);
        }
        return value;
    }
    const TextTable* m_Table;
    int32_t m_Line;
    int32_t m_Cursor = 0;
};
} // namespace Game
