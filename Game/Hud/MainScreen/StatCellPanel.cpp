/*
 * Fills stat cells that are looked up by key. Awake collects the cells below the panel into a
 * table; SetCell finds one there and hands it the record's icon, name and number, so a cell has to
 * be added before a record can reach it. Marks and the Changed event stand apart: filling a cell
 * neither marks its key nor raises the event, so the caller does both itself.
 */
#include "Game/Hud/MainScreen/StatCellPanel.h"

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
void StatSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

std::string StatTextOf(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label)
{
    // A missing label and a label without text both read as an empty string.
    return label && label->get_text() ? label->get_text()->ToUTF8() : std::string();
}
} // namespace

void ModeStatCell::SetIcon(const std::string& spriteName)
{
    if (!Icon)
        return;
    Ui::ISpriteCache* sprites = Ui::ServiceRegistry::get_SpriteCache();
    // Without a sprite cache the icon's sprite is set to null, so the previous one does not stay.
    Icon->set_sprite(sprites ? sprites->GetLoadedSprite(kSheet, spriteName) : nullptr);
}

void ModeStatCell::SetName(const std::string& nameKey) { StatSetText(NameText, LocalizedText::Get(nameKey)); }

void ModeStatCell::SetValue(double value)
{
    const std::string number = MenuHelper::FormatNumber(value);
    const std::string pattern = Pattern ? Pattern->ToUTF8() : std::string();
    // The pattern "+$value$ HP" with the number 12 reads "+12 HP"; a null or empty pattern leaves
    // "12".
    StatSetText(ValueText, pattern.empty() ? number : MenuHelper::Replace(pattern, kValuePlaceholder, number));
}

std::string ModeStatCell::get_Name() const { return StatTextOf(NameText); }
std::string ModeStatCell::get_Value() const { return StatTextOf(ValueText); }

void StatCellPanel::Awake()
{
    for (const OrvanEngine::Ref<ModeStatCell>& cell : GetComponentsInChildren<ModeStatCell>(true))
        AddCell(cell);
}

void StatCellPanel::AddCell(const OrvanEngine::Ref<ModeStatCell>& cell)
{
    // A cell without a key stays out of the table, and SetCell cannot reach it.
    if (cell && cell->Key)
        m_Cells.Set(cell->Key->ToUTF8(), cell);
}

void StatCellPanel::SetCell(const std::string& key, const StatRecord& record)
{
    const OrvanEngine::Ref<ModeStatCell> cell = GetCell(key);
    if (!cell)
    {
        LogError(std::string(kLogPrefix) + "no cell holds the key \"" + key + "\"; nothing is shown");
        return;
    }
    cell->SetIcon(record.iconSprite);
    cell->SetName(record.nameKey);
    cell->SetValue(record.value);
}

void StatCellPanel::MarkKey(const std::string& key) { m_Marks.Set(key, true); }

void StatCellPanel::RaiseChanged()
{
    if (m_Changed.Count() > 0)
        m_Changed.Raise();
}
} // namespace Game
