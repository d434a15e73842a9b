/*
 * Parses tab-separated text into a grid of optional cells and reads it back through row cursors
 * that convert one cell after another. The constructor and FromText both fill the grid through
 * Parse, which walks the text once to size it and once to fill it. GetRows hands out rows that
 * point at the table, so the table must stay alive and in place while they are used. The typed
 * readers take their cell through NextRef, which moves the cursor before the conversion, so calls
 * must follow the column order.
 */
#include "Game/Config/TextTable.h"

#include <algorithm>

#include "Game/Base/GameLog.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
// The line without a carriage return before its end.
std::string_view TableLineBody(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool TableLineHasFields(std::string_view line) { return !line.empty() && line[0] != '#'; }

// Tabs plus one: a, tab, tab, b has three fields, the middle one empty. A line holding just a
// carriage return counts as empty and gives 0.
int32_t CountTableFields(std::string_view line)
{
    line = TableLineBody(line);
    if (!TableLineHasFields(line))
        return 0;
    return 1 + static_cast<int32_t>(std::count(line.begin(), line.end(), '\t'));
}

void AppendUnescapedCell(std::string_view cell, NullableText& slot)
{
    size_t at = cell.find(TextTable::kEscape);
    if (at == std::string_view::npos)
    {
        slot.emplace(cell);
        return;
    }
    // The replacement is shorter than the escape, so the cell's size is enough room. The search
    // resumes behind each escape, so replaced text is not scanned again.
    std::string& out = slot.emplace();
    out.reserve(cell.size());
    at = 0;
    while (true)
    {
        const size_t next = cell.find(TextTable::kEscape, at);
        if (next == std::string_view::npos)
        {
            out.append(cell.substr(at));
            return;
        }
        out.append(cell.substr(at, next - at));
        out.append(TextTable::kEscapeReplacement);
        at = next + TextTable::kEscape.size();
    }
}

// Text that ends in a line feed yields one more, empty line, and empty text yields a single empty
// line. The index counts blank and comment lines too, so it stays the line's place in the source.
template <class Visit>
void ForEachTableLine(std::string_view text, Visit&& visit)
{
    size_t at = 0;
    int32_t index = 0;
    while (true)
    {
        const size_t end = text.find('\n', at);
        visit(index++, text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos)
            return;
        at = end + 1;
    }
}
} // namespace

TextTable::TextTable(std::string_view path) : m_Source(path)
{
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::Load<OrvanEngine::TextAsset>(path, false);
    if (!asset)
        ThrowNullReference("The text table '" + std::string(path) + "' is not a resource of this build.");
    const OrvanEngine::Ref<OrvanEngine::Array<uint8_t>> bytes = asset->get_bytes();
    if (bytes.IsNullReference())
        ThrowNullReference("The text table '" + std::string(path) + "' has no text.");
    // Parse copies the cells into strings of their own, so the table does not need the asset's
    // bytes afterwards.
    m_Cells = Parse(std::string_view(reinterpret_cast<const char*>(bytes->begin()), static_cast<size_t>(bytes->Length())));
}

TextTable TextTable::FromText(std::string_view text, std::string source)
{
    TextTable t;
    t.m_Source = std::move(source);
    t.m_Cells = Parse(text);
    return t;
}

// The next call overwrites the returned list, so copy what must last. Unlike Parse, this leaves
// the escape as its two characters.
const std::vector<std::string>& TextTable::ParseLine(std::string_view line)
{
    static std::vector<std::string> s_LineFields;
    s_LineFields.clear();
    line = TableLineBody(line);
    if (!TableLineHasFields(line))
        return s_LineFields;
    size_t at = 0;
    while (true)
    {
        const size_t tab = line.find('\t', at);
        s_LineFields.emplace_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos)
            break;
        at = tab + 1;
    }
    return s_LineFields;
}

// Each dimension gets one spare entry that stays none. For the three lines "a, tab, b", "#x" and
// "c", the widest has 2 fields, so the grid is 3 by 4, 12 cells, and c lands at 2 * 3 + 0 = 6.
TextTable::Grid TextTable::Parse(std::string_view text)
{
    int32_t widest = 0;
    int32_t lineCount = 0;
    ForEachTableLine(text, [&](int32_t, std::string_view line) {
        ++lineCount;
        const int32_t n = CountTableFields(line);
        widest = n > widest ? n : widest;
    });
    Grid g;
    g.fields = widest + 1;
    g.lines = lineCount + 1;
    g.cells.resize(static_cast<size_t>(g.fields) * static_cast<size_t>(g.lines));
    // This walk must split lines just as CountTableFields counts them; an uncounted field could
    // spill into the next line's cells.
    ForEachTableLine(text, [&](int32_t i, std::string_view line) {
        line = TableLineBody(line);
        if (!TableLineHasFields(line))
            return;
        // The escape is looked for only in a line that holds a backslash at all.
        const bool mayEscape = line.find('\\') != std::string_view::npos;
        // A line with fewer fields leaves the rest of its cells as none, which is not the same as
        // an empty cell.
        NullableText* slot = &g.cells[static_cast<size_t>(i) * static_cast<size_t>(g.fields)];
        size_t at = 0;
        while (true)
        {
            const size_t tab = line.find('\t', at);
            const std::string_view cell = line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at);
            if (mayEscape)
                AppendUnescapedCell(cell, *slot);
            else
                slot->emplace(cell);
            ++slot;
            if (tab == std::string_view::npos)
                break;
            at = tab + 1;
        }
    });
    return g;
}

const NullableText& TextTable::Get(int32_t field, int32_t line) const
{
    // Lines are stored back to back, so without the field check a too large field would read a
    // cell of a later line.
    if (field < 0 || field >= m_Cells.fields || line < 0 || line >= m_Cells.lines)
        ThrowIndexOutOfRange();
    return m_Cells.At(field, line);
}

std::vector<TextRow> TextTable::GetRows() const
{
    std::vector<TextRow> rows;
    // A line with fields has its first cell set even if that cell is empty, so a line starting
    // with a tab is kept.
    for (int32_t line = 0; line < m_Cells.lines; ++line)
        if (m_Cells.At(0, line))
            rows.emplace_back(this, line);
    return rows;
}

std::string TextRow::Where(std::string_view problem) const
{
    return Deref(m_Table).Source() + ": line " + std::to_string(m_Line + 1) + ", cell " + std::to_string(m_Cursor) + ": " + std::string(problem);
}

const NullableText& TextRow::NextRef()
{
    // Set but empty, whereas a cell missing inside the grid is none; NextText passes that
    // difference on.
    static const NullableText s_PastTheEnd = std::string();
    const TextTable& table = Deref(m_Table);
    if (m_Cursor >= table.get_FieldCount())
        return s_PastTheEnd;
    return table.Get(m_Cursor++, m_Line);
}

NullableText TextRow::NextText() { return NextRef(); }

std::string TextRow::NextString()
{
    const NullableText& t = NextRef();
    return t ? *t : std::string();
}

std::string_view TextRow::NextView()
{
    const NullableText& t = NextRef();
    return t ? std::string_view(*t) : std::string_view();
}

int32_t TextRow::NextInt()
{
    const NullableText& t = NextRef();
    // A missing or empty cell counts as 0; other text must parse or the read raises.
    if (!t || t->empty())
        return 0;
    int32_t v = 0;
    if (!TryParseInt32(*t, v))
        ThrowFormat(Where("'" + *t + "' is not a whole number"));
    return v;
}

double TextRow::NextDouble()
{
    const NullableText& t = NextRef();
    if (!t || t->empty())
        return 0;
    double v = 0;
    if (!TryParseDouble(*t, v))
        ThrowFormat(Where("'" + *t + "' is not a number"));
    return v;
}

float TextRow::NextFloat() { return static_cast<float>(NextDouble()); }

bool TextRow::NextBool()
{
    const NullableText& t = NextRef();
    if (!t || t->empty())
        return false;
    // Case and surrounding blanks are ignored, but a cell of blanks alone is neither word and
    // raises.
    const std::string word = ToLowerInvariant(Trim(*t));
    if (word == "true")
        return true;
    if (word == "false")
        return false;
    ThrowFormat(Where("'" + *t + "' is not true or false"));
}

OrvanEngine::Vector3 TextRow::NextVector3()
{
    const NullableText& t = NextRef();
    if (!t || t->empty())
        return OrvanEngine::Vector3(0, 0, 0);
    if ((*t)[0] != '(')
    {
        LogError(Where("a vector starts with '(': " + *t));
        return OrvanEngine::Vector3(0, 0, 0);
    }
    if (t->back() != ')' || t->size() < 2)
    {
        LogError(Where("a vector ends with ')': " + *t));
        return OrvanEngine::Vector3(0, 0, 0);
    }
    // "(1;2.5;-3)" loses its brackets and splits into 1, 2.5 and -3. A wrong shape is logged and
    // gives zero, while a part that is not a number raises below.
    const std::vector<std::string> parts = Split(std::string_view(*t).substr(1, t->size() - 2), ';');
    if (parts.size() != 3)
    {
        LogError(Where("a vector has three parts separated by ';': " + *t));
        return OrvanEngine::Vector3(0, 0, 0);
    }
    float xyz[3];
    for (int i = 0; i < 3; ++i)
    {
        double v = 0;
        if (!TryParseDouble(parts[static_cast<size_t>(i)], v))
            ThrowFormat(Where("'" + parts[static_cast<size_t>(i)] + "' is not a number"));
        xyz[i] = static_cast<float>(v);
    }
    return OrvanEngine::Vector3(xyz[0], xyz[1], xyz[2]);
}

OptionalSprite TextRow::NextSpriteRef()
{
    // Both cells are read before the check, so the cursor moves past the pair even when the result
    // is none.
    std::string sheet = NextString();
    std::string sprite = NextString();
    if (sheet.empty() || sprite.empty())
        return std::nullopt;
    return SpriteRef(std::move(sheet), std::move(sprite));
}
} // namespace Game
