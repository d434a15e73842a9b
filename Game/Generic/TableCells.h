#pragma once
// Reading one cell of a data-table grid: a conversion's error is raised again
// as the same kind of error, its message prefixed with where the cell is
// ("<resource>: line <n>, cell <k>: <problem>", both counted from 1 and 0).
#include <cstdint>
#include <string>
#include <utility>

#include "Game/Config/TextTable.h"
#include "Platform/ScriptRuntime/ScriptException.h"

namespace Game
{
[[noreturn]] void RaiseAtCell(const OrvanEngine::ScriptException& e, const std::string& source, int32_t line, int32_t cell);

class TableCells
{
public:
    TableCells(const TextTable::Grid& grid, std::string source) : m_Grid(grid), m_Source(std::move(source)) {}
    int32_t Lines() const { return m_Grid.lines; }
    // Absent past the grid's last field.
    NullableTextView At(int32_t field, int32_t line) const
    {
        if (field < 0 || field >= m_Grid.fields || line < 0 || line >= m_Grid.lines)
            return std::nullopt;
        const NullableText& cell = m_Grid.At(field, line);
        return cell ? NullableTextView(*cell) : std::nullopt;
    }
    // f(cell) with its error placed.
    template <class F>
    auto Read(int32_t field, int32_t line, F&& f) const
    {
        try
        {
            return f(At(field, line));
        }
        catch (const OrvanEngine::ScriptException& e)
        {
            RaiseAtCell(e, m_Source, line, field);
        }
    }
    std::string Text(int32_t field, int32_t line) const
    {
        NullableTextView c = At(field, line);
        return c ? std::string(*c) : std::string();
    }
    const std::string& Source() const { return m_Source; }

private:
    const TextTable::Grid& m_Grid;
    std::string m_Source;
};
} // namespace Game
