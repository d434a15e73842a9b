#pragma once
// One reward tile: an icon with its amount text, the markers shown without an
// amount, a badge and the dim of a cell that is not on offer. BuildData picks
// the one line of a reward that best stands for it; SetData shows a record.
#include <cstdint>
#include <functional>
#include <string>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Reward;

// A sprite by sheet and name; empty: no icon.
struct RewardSpriteRef
{
    std::string sheet;
    std::string sprite;
    bool IsEmpty() const { return sheet.empty() || sprite.empty(); }
    bool operator==(const RewardSpriteRef&) const = default;
};

struct ItemCellData
{
    OrvanEngine::Ref<OrvanEngine::ScriptObject> Tag;
    int32_t Kind = 0;
    RewardSpriteRef Icon;
    std::string AmountText;
    std::string SubText;
    int32_t Count = 0;
    bool Highlight = false;
    bool AltRow = false;
    bool ShowLevel = false;
    bool Dimmed = false;
    bool Interactable = false;
    bool ShowMarker = false;
    bool Accent = false;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> Context;
    float ProgressFrom = -1;
    float ProgressTo = -1;
    std::string ProgressText;
    std::string GainText;
    std::string BadgeText;
};

// One item cell's data handed through script-object parameters (the popup's item cell).
class ItemCellDataBox : public OrvanEngine::ScriptObject
{
public:
    ItemCellData value;
};

// The sheet and sprite names of reward icons (Sheets/Rewards.sheet.json).
struct RewardIcons
{
    static constexpr const char* kSheet = "Rewards";
    static constexpr const char* kAmountPrefix = "+";
    static constexpr const char* kLevelStepKey = "reward.level_step";
    // The line icon of a currency kind (1, 2, 4 and 6), empty for the others.
    static RewardSpriteRef CurrencyIcon(int32_t kind);
    // The fallbacks of the count lines, the item and the nested rewards.
    static constexpr const char* kCharacterValue0 = "value0";
    static constexpr const char* kCharacterValue1 = "value1";
    static constexpr const char* kCharacterValue4 = "value4";
    static constexpr const char* kLevelStep = "level";
    static constexpr const char* kCharacterValue3 = "value3";
    static constexpr const char* kNested = "chest";
    static constexpr const char* kRunestone = "runestone";
    static constexpr const char* kEffect = "effect";
    static constexpr const char* kItem = "item";
};

class RewardCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kDimmedAlpha = 0.3f;

    OrvanEngine::Ref<OrvanEngine::UI::Image> IconImage;
    OrvanEngine::Ref<OrvanEngine::UI::Text> AmountLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> SubLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> NoAmountMarker1;
    OrvanEngine::Ref<OrvanEngine::GameObject> NoAmountMarker2;
    OrvanEngine::Ref<OrvanEngine::GameObject> MarkerObject;
    OrvanEngine::Ref<OrvanEngine::GameObject> BadgeObject;
    OrvanEngine::Ref<OrvanEngine::UI::Text> BadgeLabel;
    OrvanEngine::Ref<OrvanEngine::CanvasGroup> Group;
    // A card's parts (the card cell only): its face (the cell's own image), the back
    // shown while it lies face down, the two marks of a special card and the two of a
    // card not chosen, and the button a tap on the card goes through.
    OrvanEngine::Ref<OrvanEngine::UI::Image> FaceImage;
    OrvanEngine::Ref<OrvanEngine::GameObject> CardBack;
    OrvanEngine::Ref<OrvanEngine::GameObject> SpecialMark1;
    OrvanEngine::Ref<OrvanEngine::GameObject> SpecialMark2;
    OrvanEngine::Ref<OrvanEngine::GameObject> NotChosenMark1;
    OrvanEngine::Ref<OrvanEngine::GameObject> NotChosenMark2;
    OrvanEngine::Ref<OrvanEngine::UI::Button> ClickButton;
    // A character's shards (a pack's cells): the gain, the level with its two marks
    // (the second once a level is full) and the bar, whose fill spans its width by the
    // progress, in a group faded in by the reveal.
    OrvanEngine::Ref<OrvanEngine::UI::Text> GainLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelLabel;
    OrvanEngine::Ref<OrvanEngine::GameObject> LevelMark1;
    OrvanEngine::Ref<OrvanEngine::GameObject> LevelMark2;
    OrvanEngine::Ref<OrvanEngine::CanvasGroup> ProgressGroup;
    OrvanEngine::Ref<OrvanEngine::RectTransform> ProgressFill;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ProgressLabel;

    // The first rule that applies, in order: an item stack, a runestone, gems,
    // coins, keys, a timed effect, character value 0, souls, character values 1
    // and 4, level steps, character value 3, nested rewards; else an empty record
    // without the context. Medals are never the chosen line.
    static ItemCellData BuildData(const Reward& reward, bool typeLabel, OrvanEngine::Ref<OrvanEngine::ScriptObject> context);

    void Awake();
    // The card's looks: face down or up, special, and (face up) chosen or not.
    void ShowCardBack(bool on);
    void ShowCardMarks(bool special, bool chosen, bool notChosen);
    // The bar's fill at the progress (clamped to 0 to 1; NaN as 0).
    void SetProgress(float value);
    float get_Progress() const { return m_Progress; }
    void SetData(ItemCellData data, std::function<void(RewardCell&)> onClick);
    void SetState(bool accent, bool marker, bool dimmed, bool interactable);
    void ResetForReuse();
    void OnPointerClick();
    const ItemCellData& get_Data() const { return m_Data; }
    // The pool variant the cell was made as (its pool key).
    int32_t get_Kind() const { return m_Kind; }
    void set_Kind(int32_t kind) { m_Kind = kind; }

private:
    int32_t m_Kind = 0;
    float m_Progress = 0;
    ItemCellData m_Data;
    std::function<void(RewardCell&)> m_OnClick;
};
} // namespace Game
