#pragma once
// A list of pooled reward cells under two parents: the item lines (one a part of
// a reward, or a counted line) and the display-type lines (the kind of reward a
// set of lines is). The cells come from the keyed reward cell pool and go back to
// it on Clear, so a list filled and cleared again makes no new cell. Each parent
// lays its lines out side by side, centred, CellSize square and Spacing apart.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/Rewards/RewardCell.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
// The display types a kind line shows: its icon on the rewards' sheet and its name's key.
struct RewardDisplayTypes
{
    struct Entry
    {
        int32_t type;
        const char* icon;
        const char* nameKey;
    };
    static constexpr const char* kDefaultNameKey = "reward.display.default";
    // None for a type without an entry.
    static const Entry* Find(int32_t type);
};

class RewardLineList : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kNoCellError = "Reward lines: the reward cell pool gave no cell";
    static constexpr const char* kUnknownTypeError = "Reward lines: no display type ";

    OrvanEngine::Ref<OrvanEngine::RectTransform> KindParent;
    OrvanEngine::Ref<OrvanEngine::RectTransform> ItemParent;
    OrvanEngine::Ref<OrvanEngine::UI::Text> TitleLabel;
    float CellSize = 180.0f;
    float Spacing = 20.0f;

    using ClickHandler = std::function<void(RewardCell&)>;
    // A line of the payload with its icon under the item parent; none without a pool's cell.
    OrvanEngine::Ref<RewardCell> AddItemLine(OrvanEngine::Ref<OrvanEngine::ScriptObject> payload, RewardSpriteRef icon, ClickHandler onClick);
    // The same with its count, shown as its amount text (the prefix and the count when none is given).
    OrvanEngine::Ref<RewardCell> AddCountedItemLine(OrvanEngine::Ref<OrvanEngine::ScriptObject> payload, int32_t count, RewardSpriteRef icon,
                                                    ClickHandler onClick, std::string amountText = std::string());
    // The display type's line under the kind parent; a type without an entry is an error and adds nothing.
    OrvanEngine::Ref<RewardCell> AddKindLine(int32_t displayType);
    // The index-th line in the order added; out of range throws.
    OrvanEngine::Ref<RewardCell> GetCell(int32_t index) const;
    int32_t GetLastIndex() const { return static_cast<int32_t>(m_Cells.size()) - 1; }
    OrvanEngine::Ref<RewardCell> GetLastCell() const { return GetCell(GetLastIndex()); }
    int32_t get_Count() const { return static_cast<int32_t>(m_Cells.size()); }
    // Every line back to the pool, the last first.
    void Clear();
    void SetTitle(const std::string& text);

private:
    OrvanEngine::Ref<RewardCell> Place(ItemCellData data, const OrvanEngine::Ref<OrvanEngine::RectTransform>& parent, ClickHandler onClick);
    void Arrange(const OrvanEngine::Ref<OrvanEngine::RectTransform>& parent);

    std::vector<OrvanEngine::Ref<RewardCell>> m_Cells;
};

// Fills a list with what a floor pays when it is won: a counted line a currency of
// the floors' reward table, then the line of the floor reward's display type, whose
// name becomes the list's title. A floor the table pays nothing leaves the list empty
// and untitled.
class FloorRewardPreview
{
public:
    FloorRewardPreview(RewardLineList& list, const std::string& floorId);
    int32_t get_LineCount() const { return m_Lines; }

private:
    int32_t m_Lines = 0;
};

class Player;

// The same lines behind an unlock: the list is filled either way, and the caller
// asks IsUnlocked to show them or the locked text in their place. Unlock 0 is open.
class UnlockRewardPreview : public FloorRewardPreview
{
public:
    static constexpr const char* kLockedKey = "rewards.preview.locked";

    UnlockRewardPreview(RewardLineList& list, const std::string& floorId, int32_t unlockId);
    bool IsUnlocked(const Player& player) const;
    int32_t get_UnlockId() const { return m_UnlockId; }
    static std::string LockedText();

private:
    int32_t m_UnlockId = 0;
};
} // namespace Game
