/*
 * Decides what a cell shows for a reward and puts it on the cell's widgets. BuildData reduces a
 * reward to one icon and text, SetData writes such data and a click handler to the parts, and
 * SetState changes just the marker, dimming and interactability. Awake finds parts by name and
 * connects the button once. Widgets are optional, so each is checked before use. Between uses
 * ResetForReuse clears what the next SetData would not.
 */
#include "Game/Rewards/RewardCell.h"

#include <algorithm>
#include <cmath>

#include <utility>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
std::string RewardCellAmount(double sum) { return std::string(RewardIcons::kAmountPrefix) + MenuHelper::FormatNumber(sum); }

// A count of character values or nested rewards: its icon, and its number only above 1.
ItemCellData RewardCellCountLine(int32_t value, const char* fallback)
{
    // A value of 1 gives the icon alone; 3 gives the prefix followed by 3.
    ItemCellData data;
    data.Icon = {RewardIcons::kSheet, fallback};
    if (value > 1)
        data.AmountText = std::string(RewardIcons::kAmountPrefix) + std::to_string(value);
    return data;
}

// Lets callers pass parts that a given cell doesn't have.
void RewardCellSetActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& go, bool active)
{
    if (go)
        go->SetActive(active);
}
} // namespace

// Kinds not listed give an empty reference, for which SetData looks up no sprite and hides the
// icon.
RewardSpriteRef RewardIcons::CurrencyIcon(int32_t kind)
{
    switch (kind)
    {
    case 1: return {kSheet, "coin"};
    case 2: return {kSheet, "gem"};
    case 4: return {kSheet, "key"};
    case 6: return {kSheet, "soul"};
    default: return {};
    }
}

// The first rule that matches wins and the rest of the reward is not shown: an item stack together
// with 50 gems shows just the stack. The order of the checks is therefore the order of importance,
// and moving one changes what mixed rewards look like.
ItemCellData RewardCell::BuildData(const Reward& reward, bool typeLabel, OrvanEngine::Ref<OrvanEngine::ScriptObject> context)
{
    ItemCellData data;
    // Attaches the caller's context to each result that shows something. SetData hides the amount
    // text of data with a context, so passing one here also silences the amounts built below.
    const auto made = [&context](ItemCellData d) {
        d.Context = context;
        return d;
    };
    // Looks at the first stack alone. If that one is null, the later rules decide, even when more
    // stacks follow.
    if (!reward.itemStacks.empty() && reward.itemStacks.front())
    {
        const ItemStack& stack = *reward.itemStacks.front();
        const Item* item = stack.get_Item().get();
        // A missing item or one without a sprite name falls back to the general item icon.
        data.Icon = {RewardIcons::kSheet, item && !item->get_SpriteName().empty() ? item->get_SpriteName() : std::string(RewardIcons::kItem)};
        // The type's name takes the place of the amount: type 3 looks up reward.item_type.3.
        // Without the label the text stays empty.
        if (typeLabel && item)
            data.AmountText = LocalizedText::Get("reward.item_type." + std::to_string(static_cast<int32_t>(item->Type)));
        return made(std::move(data));
    }
    if (!reward.runestoneIds.empty())
    {
        data.Icon = {RewardIcons::kSheet, RewardIcons::kRunestone};
        return made(std::move(data));
    }
    // The currencies in the order they stand for a reward: gems, coins, keys.
    for (int32_t kind : {2, 1, 4})
    {
        const std::vector<double>& shares = kind == 2 ? reward.kind2Shares : kind == 1 ? reward.kind1Shares : reward.kind4Shares;
        // Emptiness decides, not the sum: shares of 10 and 15 show 25, and a single share of 0
        // still wins over the later currencies.
        if (shares.empty())
            continue;
        data.Icon = RewardIcons::CurrencyIcon(kind);
        data.AmountText = RewardCellAmount(Reward::Sum(shares));
        return made(std::move(data));
    }
    if (reward.timerKind != 0)
    {
        data.Icon = {RewardIcons::kSheet, RewardIcons::kEffect};
        return made(std::move(data));
    }
    // Rules 8 on: a positive character value 0 wins over souls.
    if (reward.characterValue0 > 0)
        return made(RewardCellCountLine(reward.characterValue0, RewardIcons::kCharacterValue0));
    if (!reward.kind6Shares.empty())
    {
        data.Icon = RewardIcons::CurrencyIcon(6);
        data.AmountText = RewardCellAmount(reward.GetKind6Total());
        return made(std::move(data));
    }
    if (reward.characterValue1 > 0)
        return made(RewardCellCountLine(reward.characterValue1, RewardIcons::kCharacterValue1));
    if (reward.characterValue4 > 0)
        return made(RewardCellCountLine(reward.characterValue4, RewardIcons::kCharacterValue4));
    if (reward.kind3Grants > 0)
    {
        data.Icon = {RewardIcons::kSheet, RewardIcons::kLevelStep};
        // The text is a fixed phrase, so three grants look the same as one.
        data.AmountText = std::string(RewardIcons::kAmountPrefix) + LocalizedText::Get(RewardIcons::kLevelStepKey);
        return made(std::move(data));
    }
    if (reward.characterValue3 > 0)
        return made(RewardCellCountLine(reward.characterValue3, RewardIcons::kCharacterValue3));
    if (reward.extraRewards > 0)
        return made(RewardCellCountLine(reward.extraRewards, RewardIcons::kNested));
    // Nothing a cell shows (medals only, or nothing at all): no icon, no text, no context.
    return data;
}

namespace
{
// Passes a null root on as null, so the parts under a missing Progress object come out null as
// well.
OrvanEngine::Ref<OrvanEngine::Transform> RewardCellPart(const OrvanEngine::Ref<OrvanEngine::Transform>& root, std::string_view name)
{
    return root ? root->Find(name) : nullptr;
}

// Fills a field only while it is empty, so a reference already assigned is kept. It stays null if
// the part lacks the component.
template <class T>
void RewardCellBind(OrvanEngine::Ref<T>& field, const OrvanEngine::Ref<OrvanEngine::Transform>& part)
{
    if (!field && part)
        field = part->get_gameObject()->GetComponent<T>();
}

void RewardCellBindObject(OrvanEngine::Ref<OrvanEngine::GameObject>& field, const OrvanEngine::Ref<OrvanEngine::Transform>& part)
{
    if (!field && part)
        field = part->get_gameObject();
}
} // namespace

void RewardCell::Awake()
{
    // The card's and the shards' parts go by their names: a cell without them (most) shows neither.
    const OrvanEngine::Ref<OrvanEngine::Transform> root = get_transform();
    RewardCellBindObject(CardBack, RewardCellPart(root, "Back"));
    RewardCellBindObject(SpecialMark1, RewardCellPart(root, "Special1"));
    RewardCellBindObject(SpecialMark2, RewardCellPart(root, "Special2"));
    RewardCellBindObject(NotChosenMark1, RewardCellPart(root, "NotChosen1"));
    RewardCellBindObject(NotChosenMark2, RewardCellPart(root, "NotChosen2"));
    // The root's own image and button are looked up just for cells with a card back; other cells
    // keep what their fields already hold.
    if (CardBack)
    {
        RewardCellBind(FaceImage, root);
        RewardCellBind(ClickButton, root);
    }
    RewardCellBind(LevelLabel, RewardCellPart(root, "Level"));
    RewardCellBindObject(LevelMark1, RewardCellPart(root, "LevelMark1"));
    RewardCellBindObject(LevelMark2, RewardCellPart(root, "LevelMark2"));
    const OrvanEngine::Ref<OrvanEngine::Transform> progress = RewardCellPart(root, "Progress");
    RewardCellBind(ProgressGroup, progress);
    RewardCellBind(ProgressFill, RewardCellPart(progress, "Fill"));
    RewardCellBind(ProgressLabel, RewardCellPart(progress, "Label"));
    // Comes after the binding so that a card's button found above is connected too. The listener
    // leads to OnPointerClick, which reads the current handler at click time, so SetData can swap
    // handlers without touching the button.
    if (ClickButton)
        ClickButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &RewardCell::OnPointerClick));
}

void RewardCell::ShowCardBack(bool on) { RewardCellSetActive(CardBack, on); }

void RewardCell::ShowCardMarks(bool special, bool chosen, bool notChosen)
{
    RewardCellSetActive(SpecialMark1, special);
    // Needs both flags: a special card that wasn't chosen shows the first mark alone.
    RewardCellSetActive(SpecialMark2, special && chosen);
    RewardCellSetActive(NotChosenMark1, notChosen);
    RewardCellSetActive(NotChosenMark2, notChosen);
}

void RewardCell::SetProgress(float value)
{
    // NaN would pass through std::clamp unchanged, so non-finite values become 0 first. 1.7
    // becomes 1. The value is kept even when there is no fill to move.
    m_Progress = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    if (ProgressFill)
        ProgressFill->set_anchorMax(OrvanEngine::Vector2(m_Progress, ProgressFill->get_anchorMax().y));
}

// Rewrites the widgets from the new data, including those that now have nothing to show, so a cell
// can be filled again without keeping old text. Below the moves, m_Data is the one to read; the
// parameters are spent.
void RewardCell::SetData(ItemCellData data, std::function<void(RewardCell&)> onClick)
{
    m_Data = std::move(data);
    m_OnClick = std::move(onClick);
    if (IconImage)
    {
        Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
        OrvanEngine::Ref<OrvanEngine::Sprite> sprite = cache && !m_Data.Icon.IsEmpty() ? cache->GetLoadedSprite(m_Data.Icon.sheet, m_Data.Icon.sprite) : nullptr;
        IconImage->set_sprite(sprite);
        // With no cache, no icon or no sprite found, the image is switched off so that it draws no
        // blank box.
        IconImage->set_enabled(bool(sprite));
    }
    // A context suppresses the amount and, further down, both no-amount markers. Without one, an
    // empty amount shows exactly one marker, picked by AltRow.
    const bool hasAmount = !m_Data.AmountText.empty() && !m_Data.Context;
    if (AmountLabel)
    {
        AmountLabel->set_enabled(hasAmount);
        AmountLabel->set_text(OrvanEngine::String::New(hasAmount ? m_Data.AmountText : std::string()));
    }
    // The no-amount markers: never beside an amount or an avatar.
    RewardCellSetActive(NoAmountMarker1, !hasAmount && !m_Data.Context && !m_Data.AltRow);
    RewardCellSetActive(NoAmountMarker2, !hasAmount && !m_Data.Context && m_Data.AltRow);
    if (SubLabel)
    {
        SubLabel->set_enabled(!m_Data.SubText.empty());
        SubLabel->set_text(OrvanEngine::String::New(m_Data.SubText));
    }
    RewardCellSetActive(BadgeObject, !m_Data.BadgeText.empty());
    if (GainLabel)
    {
        GainLabel->set_enabled(!m_Data.GainText.empty());
        GainLabel->set_text(OrvanEngine::String::New(m_Data.GainText));
    }
    if (LevelLabel)
    {
        LevelLabel->set_enabled(m_Data.ShowLevel);
        LevelLabel->set_text(OrvanEngine::String::New(m_Data.ShowLevel ? std::to_string(m_Data.Count) : std::string()));
    }
    RewardCellSetActive(LevelMark1, m_Data.ShowLevel);
    // Switched off on each call, so code that wants this mark has to turn it on after SetData.
    RewardCellSetActive(LevelMark2, false);
    // ProgressTo only decides here whether the bar shows: 0 shows it, -1 hides it. The fill starts
    // at ProgressFrom, and moving it onward takes further SetProgress calls.
    const bool bar = m_Data.ProgressTo > -1;
    if (ProgressGroup)
        RewardCellSetActive(ProgressGroup->get_gameObject(), bar);
    if (ProgressLabel)
        ProgressLabel->set_text(OrvanEngine::String::New(m_Data.ProgressText));
    SetProgress(bar ? m_Data.ProgressFrom : 0.0f);
    if (BadgeLabel)
        BadgeLabel->set_text(OrvanEngine::String::New(m_Data.BadgeText));
    SetState(m_Data.Accent, m_Data.ShowMarker, m_Data.Dimmed, m_Data.Interactable);
}

// Can be called alone to change the look without new data; m_Data is updated to match. Dimming and
// interactability are independent, so a dimmed cell may still take clicks. Accent is just stored.
void RewardCell::SetState(bool accent, bool marker, bool dimmed, bool interactable)
{
    m_Data.Accent = accent;
    m_Data.ShowMarker = marker;
    m_Data.Dimmed = dimmed;
    m_Data.Interactable = interactable;
    RewardCellSetActive(MarkerObject, marker);
    if (Group)
    {
        Group->set_alpha(dimmed ? kDimmedAlpha : 1.0f);
        Group->set_interactable(interactable);
    }
    if (ClickButton)
        ClickButton->set_interactable(interactable);
    // Null takes the disabled material off again when the cell is no longer dimmed.
    if (IconImage)
        IconImage->set_material(dimmed ? Ui::ServiceRegistry::get_DisabledMaterial() : nullptr);
}

// Drops the handler and data, releasing whatever they captured or referred to. Icon, texts and
// interactability stay as they were until the next SetData writes them.
void RewardCell::ResetForReuse()
{
    m_OnClick = nullptr;
    m_Data = ItemCellData();
    RewardCellSetActive(MarkerObject, false);
    RewardCellSetActive(BadgeObject, false);
    // SetData doesn't touch the card back or the card marks, so a reused cell would still show
    // them without these calls.
    ShowCardBack(false);
    ShowCardMarks(false, false, false);
    RewardCellSetActive(LevelMark1, false);
    RewardCellSetActive(LevelMark2, false);
    if (ProgressGroup)
    {
        // SetData switches this group on and off but leaves its alpha alone, so a faded bar has to
        // be restored here.
        ProgressGroup->set_alpha(1.0f);
        RewardCellSetActive(ProgressGroup->get_gameObject(), false);
    }
    if (Group)
        Group->set_alpha(1.0f);
    if (IconImage)
        IconImage->set_material(nullptr);
}

void RewardCell::OnPointerClick()
{
    // After a reset, or when SetData got no handler, a click does nothing. The cell passes itself,
    // so one handler can serve several cells.
    if (m_OnClick)
        m_OnClick(*this);
}
} // namespace Game
