#pragma once
// Enum readers over a data-table row: any row type whose NextCell() gives the
// next cell's text (none past the end), as the game's table rows do.
#include <optional>
#include <string>

#include "Game/Base/Enum.h"

namespace Game
{
struct DataTableRead
{
    // The next cell parsed as an E (the argument error for a text no member has).
    template <GameEnum E, class Row>
    static E NextEnum(Row& row)
    {
        const std::optional<std::string> cell = row.NextCell();
        return ParseEnumText<E>(cell ? *cell : std::string());
    }
    // A missing or empty cell gives the default; the cell is consumed either way.
    template <GameEnum E, class Row>
    static E NextEnum(Row& row, E fallback)
    {
        const std::optional<std::string> cell = row.NextCell();
        if (!cell || cell->empty())
            return fallback;
        return ParseEnumText<E>(*cell);
    }
};
} // namespace Game
