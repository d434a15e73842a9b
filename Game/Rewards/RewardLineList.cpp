/*
 * Fills a list with reward cells from the keyed pool, keeps them in centred rows, and fills such a
 * list with what a floor pays. The adding methods build an ItemCellData and hand it to Place,
 * which takes a cell, fits it, fills it and has Arrange space the row again. Cells under both
 * parents share m_Cells in the order added, which is what GetCell indexes and Clear empties. The
 * previews work through the list's public methods and clear it first, so one list can be filled
 * again and again.
 */
#include "Game/Rewards/RewardLineList.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Rewards/RewardMerge.h"
#include "Game/Base/Text.h"
#include "Game/Rewards/FloorRewards.h"
#include "Game/Rewards/RewardCellPool.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
constexpr RewardDisplayTypes::Entry kDisplayTypes[] = {
    {9, RewardIcons::kNested, "reward.display.9"},
    {15, RewardIcons::kCharacterValue0, "reward.display.15"},
    {FloorRewardFlow::kDisplayType, RewardIcons::kNested, "reward.display.18"},
};
} // namespace

// The pointer leads into a constant table, so it stays valid for the whole run and is not the
// caller's to free. Callers must handle null: AddKindLine logs and adds nothing, and the floor
// preview leaves the title empty.
const RewardDisplayTypes::Entry* RewardDisplayTypes::Find(int32_t type)
{
    for (const Entry& e : kDisplayTypes)
        if (e.type == type)
            return &e;
    return nullptr;
}

// Takes data by value because its Kind picks the cell first and the rest is moved into the cell
// afterwards. When the pool gives nothing, the list is unchanged and the caller gets null.
OrvanEngine::Ref<RewardCell> RewardLineList::Place(ItemCellData data, const OrvanEngine::Ref<OrvanEngine::RectTransform>& parent, ClickHandler onClick)
{
    OrvanEngine::Ref<RewardCell> cell = RewardCells::Take(data.Kind);
    if (!cell)
    {
        LogError(kNoCellError);
        return nullptr;
    }
    // A cell from the pool may carry the placement of its last list, so parent, scale, rotation,
    // anchors and pivot are all set again here.
    const OrvanEngine::Ref<OrvanEngine::Transform> t = cell->get_transform();
    t->SetParent(OrvanEngine::Ref<OrvanEngine::Transform>(parent.Get()), false);
    t->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    t->set_localRotation(OrvanEngine::Quaternion::get_identity());
    if (const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = cell->get_gameObject()->GetComponent<OrvanEngine::RectTransform>())
    {
        const OrvanEngine::Vector2 middle(0.5f, 0.5f);
        rect->set_anchorMin(middle);
        rect->set_anchorMax(middle);
        rect->set_pivot(middle);
        // Square, and scaled to the list's size rather than resized, so its texts keep their proportions.
        const float side = std::max(rect->get_sizeDelta().x, 1.0f);
        rect->set_sizeDelta(OrvanEngine::Vector2(side, side));
        // A cell 240 wide in a list with CellSize 180 gets the scale 0.75. The side is at least 1,
        // so a cell of zero width does not divide by zero.
        t->set_localScale(OrvanEngine::Vector3(CellSize / side, CellSize / side, 1));
    }
    cell->SetData(std::move(data), std::move(onClick));
    // The cell must be in m_Cells before Arrange runs, since Arrange finds the row's members
    // there; the cells already in the row then shift to make room.
    m_Cells.push_back(cell);
    cell->get_gameObject()->SetActive(true);
    Arrange(parent);
    return cell;
}

// Only cells whose parent is the given one count, so item lines and kind lines are centred
// independently although they share m_Cells.
void RewardLineList::Arrange(const OrvanEngine::Ref<OrvanEngine::RectTransform>& parent)
{
    std::vector<OrvanEngine::Ref<OrvanEngine::RectTransform>> row;
    for (const OrvanEngine::Ref<RewardCell>& cell : m_Cells)
        if (cell && cell->get_transform()->get_parent() == OrvanEngine::Ref<OrvanEngine::Transform>(parent.Get()))
            row.push_back(cell->get_gameObject()->GetComponent<OrvanEngine::RectTransform>());
    const float step = CellSize + Spacing;
    // With CellSize 180 and Spacing 20 the step is 200: three cells stand at -200, 0 and 200, two
    // at -100 and 100, and a single one at 0.
    const float first = -(static_cast<float>(row.size()) - 1) * step / 2;
    for (size_t i = 0; i < row.size(); ++i)
        if (row[i])
            row[i]->set_anchoredPosition(OrvanEngine::Vector2(first + static_cast<float>(i) * step, 0));
}

OrvanEngine::Ref<RewardCell> RewardLineList::AddItemLine(OrvanEngine::Ref<OrvanEngine::ScriptObject> payload, RewardSpriteRef icon, ClickHandler onClick)
{
    ItemCellData data;
    data.Context = std::move(payload);
    data.Icon = std::move(icon);
    return Place(std::move(data), ItemParent, std::move(onClick));
}

OrvanEngine::Ref<RewardCell> RewardLineList::AddCountedItemLine(OrvanEngine::Ref<OrvanEngine::ScriptObject> payload, int32_t count, RewardSpriteRef icon,
                                                                ClickHandler onClick, std::string amountText)
{
    ItemCellData data;
    // A payload stands in for the amount on a cell; a counted line shows its count.
    data.Tag = std::move(payload);
    data.Icon = std::move(icon);
    data.Count = count;
    data.AmountText = amountText.empty() ? std::string(RewardIcons::kAmountPrefix) + std::to_string(count) : std::move(amountText);
    return Place(std::move(data), ItemParent, std::move(onClick));
}

OrvanEngine::Ref<RewardCell> RewardLineList::AddKindLine(int32_t displayType)
{
    const RewardDisplayTypes::Entry* entry = RewardDisplayTypes::Find(displayType);
    if (!entry)
    {
        LogError(kUnknownTypeError + std::to_string(displayType));
        return nullptr;
    }
    ItemCellData data;
    data.Icon = {RewardIcons::kSheet, entry->icon};
    return Place(std::move(data), KindParent, nullptr);
}

OrvanEngine::Ref<RewardCell> RewardLineList::GetCell(int32_t index) const
{
    // GetLastCell on an empty list asks for index -1 and so throws here too.
    if (index < 0 || index >= static_cast<int32_t>(m_Cells.size()))
        throw std::out_of_range("Reward lines: no line " + std::to_string(index) + " of " + std::to_string(m_Cells.size()));
    return m_Cells[static_cast<size_t>(index)];
}

void RewardLineList::Clear()
{
    while (!m_Cells.empty())
    {
        const OrvanEngine::Ref<RewardCell> cell = m_Cells.back();
        // The cell leaves the list before the pool gets it, so the list never holds a cell it has
        // already given back.
        m_Cells.pop_back();
        if (cell)
            RewardCells::Give(cell);
    }
}

void RewardLineList::SetTitle(const std::string& text)
{
    if (TitleLabel)
        TitleLabel->set_text(OrvanEngine::String::New(text));
}

FloorRewardPreview::FloorRewardPreview(RewardLineList& list, const std::string& floorId)
{
    list.Clear();
    list.SetTitle(std::string());
    // No reward for this floor ends the constructor here, with the list already cleared, the title
    // empty and m_Lines at 0.
    const std::shared_ptr<Reward> reward = FloorRewardTable::Current().Build(floorId);
    if (!reward)
        return;
    if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache(); cache && !cache->IsSheetLoaded(RewardIcons::kSheet))
        cache->LoadSheet(RewardIcons::kSheet);
    // A line a currency, as a cell shows it, counted by the floor's amount.
    const RewardBreakdown parts(RewardMerge({reward}, true));
    for (const RewardRef& part : parts.get_Parts())
    {
        if (!part)
            continue;
        const ItemCellData data = RewardCell::BuildData(*part, false, nullptr);
        if (data.Icon.IsEmpty())
            continue;
        // The four totals are added into one count and rounded to the nearest whole number, so
        // 12.5 becomes 13. The cell's own AmountText is what shows; the rounded count reaches the
        // text only when that one is empty.
        const double amount = part->GetKind1Total() + part->GetKind2Total() + part->GetKind4Total() + part->GetKind6Total();
        // Only a line that really got a cell is counted, so m_Lines can be lower than the number
        // of parts.
        if (list.AddCountedItemLine(nullptr, static_cast<int32_t>(std::lround(amount)), data.Icon, nullptr, data.AmountText))
            ++m_Lines;
    }
    if (list.AddKindLine(FloorRewardFlow::kDisplayType))
        ++m_Lines;
    if (const RewardDisplayTypes::Entry* entry = RewardDisplayTypes::Find(FloorRewardFlow::kDisplayType))
        list.SetTitle(ToUpperInvariant(LocalizedText::Get(entry->nameKey)));
}

// The base constructor fills the list whatever the unlock's state; the id is only kept for
// IsUnlocked to ask the player later.
UnlockRewardPreview::UnlockRewardPreview(RewardLineList& list, const std::string& floorId, int32_t unlockId)
    : FloorRewardPreview(list, floorId), m_UnlockId(unlockId)
{
}

bool UnlockRewardPreview::IsUnlocked(const Player& player) const { return player.HasUnlockId(m_UnlockId); }

std::string UnlockRewardPreview::LockedText() { return LocalizedText::Get(kLockedKey); }
} // namespace Game
