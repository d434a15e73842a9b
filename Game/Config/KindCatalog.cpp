/*
 * Turns the rows of a kind table into registry entries, working on a copy that replaces the
 * registry's items only after the last row has been read.
 */
#include "Game/Config/KindCatalog.h"

#include "Game/Config/TextTable.h"

namespace Game
{
KindCatalog::KindCatalog(std::string_view path) { Fill(TextTable(path)); }

void KindCatalog::Fill(const TextTable& table)
{
    // Read into a copy: a failing row leaves the catalogue as it was.
    Map read = Items();
    for (TextRow& row : table.GetRows())
    {
        // Cells are consumed left to right, so the order of these reads is the column order. Extra
        // and Count have no column and keep their defaults.
        const ContentKind kind = row.NextEnum<ContentKind>();
        KindEntry entry;
        entry.Category = row.NextEnum<KindCategory>(KindCategory::None);
        entry.Info.Name = row.NextString();
        entry.Info.Description = row.NextString();
        entry.Info.Icon = MakeSpriteRef(row.NextString());
        entry.Info.SecondIcon = MakeSpriteRef(row.NextString());
        entry.Info.ThirdIcon = MakeSpriteRef(row.NextString());
        entry.Info.Scale = row.NextFloat();
        read.Set(kind, std::move(entry));
    }
    Items() = std::move(read);
}

OptionalSprite KindCatalog::MakeSpriteRef(const std::string& text)
{
    // An empty cell means no icon, not a reference to a nameless sprite.
    if (text.empty())
        return std::nullopt;
    return SpriteRef(SpriteRef::kMainSheet, text);
}
} // namespace Game
