/*
 * Fills one framed popup from a definition plus optional overrides and takes it through its
 * opening and closing. PrepareRoutine resets what the last content left, turns the popup's own
 * controls back on and then loads the content. SetContent writes the texts, icon, item cell and
 * button, and may be called again, since it sets each part anew. Item cells are borrowed from the
 * reward cell pool and go back when the content changes or the window closes.
 */
#include "Game/Screens/Windows/ContentPopupMenu.h"

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Rewards/RewardCellPool.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace
{
// An empty key means no text, so it is answered without a lookup.
std::string PopupLocalisedOrEmpty(const std::string& key) { return key.empty() ? std::string() : LocalizedText::Get(key); }

OrvanEngine::Ref<OrvanEngine::Sprite> PopupSpriteOf(const SpriteRef& ref)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    return cache ? cache->GetLoadedSprite(ref.Sheet(), ref.Sprite()) : nullptr;
}

// Builds one definition with keys made from its index. The shared button wins over the label flag:
// entry 3 gets "popup.3.button", while entry 5 gets the shared "popup.button.go" and no title,
// only "popup.5.body". No entry sets an icon or hides the close control, so those keep their
// defaults.
PopupContentDefinition PopupEntry(int index, bool title, bool label, bool sharedButton, bool badge)
{
    const std::string prefix = "popup." + std::to_string(index) + ".";
    PopupContentDefinition d;
    d.TitleKey = title ? prefix + "title" : std::string();
    d.BodyKey = prefix + "body";
    if (sharedButton)
    {
        d.ButtonLabelKey = PopupContents::kSharedLabelKey;
        d.ButtonIcon = SpriteRef{SpriteCache::IconSheetName, PopupContents::kSharedButtonSprite};
    }
    else if (label)
        d.ButtonLabelKey = prefix + "button";
    d.ShowsFeatureBadge = badge;
    return d;
}
} // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Indices 0 to 8 are accepted; 9 throws.
const PopupContentDefinition& PopupContents::At(size_t index)
{
    // Rows are found by position but take their keys from their first argument, so the two must
    // stay equal: a row moved without its number would show another entry's texts.
    static const PopupContentDefinition table[kCount] = {
        PopupEntry(0, true, false, false, true), PopupEntry(1, true, true, false, false), PopupEntry(2, true, false, false, false),
        PopupEntry(3, true, true, false, false), PopupEntry(4, true, true, true, false),  PopupEntry(5, false, true, true, false),
        PopupEntry(6, true, true, false, false), PopupEntry(7, true, true, false, false), PopupEntry(8, true, true, false, false),
    };
    if (index >= kCount)
        ThrowArgumentOutOfRange("Index was outside the bounds of the array.");
    return table[index];
}

void ContentPopupMenu::OnFrameAwake()
{
    // Remembers the button's own sprite, so SetContent can put it back for a definition that names
    // none. It stays null if the button's target graphic is not an Image.
    if (ActionButton)
        if (auto* image = dynamic_cast<OrvanEngine::UI::Image*>(ActionButton->get_targetGraphic().Get()))
            m_DefaultButtonSprite = image->get_sprite();
    if (StaticLabel)
        StaticLabel->set_text(OrvanEngine::String::New(LocalizedText::Get(kStaticLabelKey)));
}

void ContentPopupMenu::SetTitle(const std::string& title, const std::string&, const std::string&)
{
    if (TitleText)
        TitleText->set_text(OrvanEngine::String::New(ToUpperInvariant(title)));
}

// The button goes with its whole object, the caption only by its text component. PrepareRoutine
// turns each back on in the same way, so the two must match.
void ContentPopupMenu::HideOwnControls()
{
    if (ActionButton)
        ActionButton->get_gameObject()->SetActive(false);
    if (StaticLabel)
        StaticLabel->set_enabled(false);
}

bool ContentPopupMenu::HandleBackOutsideContent()
{
    if (!m_Parameters.OnBack)
        return false;
    // Called through a copy: the action may prepare this popup again, which replaces m_Parameters
    // and would destroy the function while it runs.
    const std::function<void()> back = m_Parameters.OnBack;
    back();
    return true;
}

void ContentPopupMenu::ClearItemCells()
{
    while (!m_ItemCells.empty())
    {
        const OrvanEngine::Ref<RewardCell> cell = m_ItemCells.back();
        // Off the list before it is given back, so the list never holds a cell the pool already
        // has. The local reference keeps the cell alive in between.
        m_ItemCells.pop_back();
        RewardCells::Give(cell);
    }
}

// The item cell is a reward cell of the data's kind from the reward cells' pool;
// with no pool (or a kind it cannot make) the popup shows no cell, never an empty one.
void ContentPopupMenu::AddItem(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& itemData)
{
    auto* box = dynamic_cast<ItemCellDataBox*>(itemData.Get());
    // A null or any other type of data ends here, even when there is no pool; SetContent calls
    // this only with data set.
    if (!box)
        ThrowInvalidCast("Specified cast is not valid.");
    if (!RewardCells::Pool())
        return;
    const OrvanEngine::Ref<RewardCell> cell = RewardCells::Take(box->value.Kind);
    if (!cell || !cell->get_gameObject())
        return;
    if (ItemParent)
        cell->get_transform()->SetParent(ItemParent, false);
    // Filled before it is activated, so the cell is not seen without its data. Being on the list
    // is what gets it back to the pool later.
    cell->SetData(box->value, nullptr);
    m_ItemCells.push_back(cell);
    cell->get_gameObject()->SetActive(true);
}

// A non-empty override wins over the definition's own text, and an empty one counts as not given.
// Parts that are not set on the popup are skipped.
void ContentPopupMenu::SetContent(const PopupContentDefinition& definition, bool buttonInteractable, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& itemData,
                                  const std::string& labelOverride, const OrvanEngine::Ref<OrvanEngine::Sprite>& buttonIconOverride, const std::string& bodyOverride)
{
    // Without this a second call would add its cell beside the first one's.
    ClearItemCells();
    if (BodyText)
        BodyText->set_text(OrvanEngine::String::New(!bodyOverride.empty() ? bodyOverride : PopupLocalisedOrEmpty(definition.BodyKey)));
    if (FeatureBadge)
    {
        IGameModel* game = ServiceRegistry::get_Game();
        const Player* player = game ? game->get_Player() : nullptr;
        // The badge needs all three: the definition asks for it, there is a player, and the rule
        // holds for that player.
        FeatureBadge->SetActive(definition.ShowsFeatureBadge && player && PlayerRules::IsIntroFeatureOpen(*player));
    }
    SetCloseButtonVisible(!definition.HidesCloseControl);
    if (TitleText)
        TitleText->set_text(OrvanEngine::String::New(ToUpperInvariant(PopupLocalisedOrEmpty(definition.TitleKey))));
    if (IconImage)
    {
        // Without an icon the image is only disabled and keeps its old sprite, which is replaced
        // before it is enabled for use again.
        IconImage->set_enabled(definition.Icon.has_value());
        if (definition.Icon)
            IconImage->set_sprite(PopupSpriteOf(*definition.Icon));
    }
    if (itemData)
        AddItem(itemData);
    // An empty override counts as none.
    std::string label;
    if (!labelOverride.empty())
        label = ToUpperInvariant(labelOverride);
    else if (!definition.ButtonLabelKey.empty())
        label = ToUpperInvariant(LocalizedText::Get(definition.ButtonLabelKey));
    auto show = [](const OrvanEngine::Ref<PopupButtonFace>& face, bool on) {
        if (face)
            face->get_gameObject()->SetActive(on);
    };
    // Three faces are possible. An icon with a label uses IconLabelLayout, an icon alone uses
    // LabelLayout with its label off, and no icon uses LabelLayout with its icon off. Entry 2 has
    // no label key, so an icon override without a label override gives the second; entry 1 with
    // the same icon gives the first.
    if (buttonIconOverride && !label.empty())
    {
        show(LabelLayout, false);
        show(IconLabelLayout, true);
        if (IconLabelLayout && IconLabelLayout->Icon)
            IconLabelLayout->Icon->set_sprite(buttonIconOverride);
        if (IconLabelLayout && IconLabelLayout->Label)
            IconLabelLayout->Label->set_text(OrvanEngine::String::New(label));
    }
    else if (buttonIconOverride)
    {
        show(LabelLayout, true);
        show(IconLabelLayout, false);
        if (LabelLayout && LabelLayout->Icon)
        {
            LabelLayout->Icon->set_enabled(true);
            LabelLayout->Icon->set_sprite(buttonIconOverride);
        }
        if (LabelLayout && LabelLayout->Label)
            LabelLayout->Label->set_enabled(false);
    }
    else
    {
        show(LabelLayout, true);
        show(IconLabelLayout, false);
        // The icon-only case uses this same face the other way round, so both switches are set
        // here and not just the text.
        if (LabelLayout && LabelLayout->Icon)
            LabelLayout->Icon->set_enabled(false);
        if (LabelLayout && LabelLayout->Label)
        {
            LabelLayout->Label->set_enabled(true);
            LabelLayout->Label->set_text(OrvanEngine::String::New(label));
        }
    }
    if (ActionButton)
    {
        ActionButton->set_interactable(buttonInteractable);
        if (auto* image = dynamic_cast<OrvanEngine::UI::Image*>(ActionButton->get_targetGraphic().Get()))
        {
            // The default sprite replaces whatever an earlier definition put on the button.
            image->set_sprite(definition.ButtonIcon ? PopupSpriteOf(*definition.ButtonIcon) : m_DefaultButtonSprite);
            image->set_material(buttonInteractable ? nullptr : Ui::ServiceRegistry::get_DisabledMaterial());
        }
    }
}

void ContentPopupMenu::ClearParts()
{
    ClearItemCells();
    const OrvanEngine::Ref<OrvanEngine::String> none = OrvanEngine::String::New(std::string());
    for (const OrvanEngine::Ref<OrvanEngine::UI::Text>& text : {TitleText, BodyText})
        if (text)
            text->set_text(none);
    if (IconImage)
        IconImage->set_enabled(false);
    if (FeatureBadge)
        FeatureBadge->SetActive(false);
    if (LabelLayout && LabelLayout->Label)
        LabelLayout->Label->set_text(none);
    if (LabelLayout && LabelLayout->Icon)
        LabelLayout->Icon->set_enabled(false);
    // This face is hidden whole, so its old text can stay; SetContent writes it anew when it shows
    // the face.
    if (IconLabelLayout)
        IconLabelLayout->get_gameObject()->SetActive(false);
}

// Not a coroutine itself: the work, and any throw, happens in the call, and what it returns is
// already finished.
OrvanEngine::Enumerator ContentPopupMenu::PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // Reset before the null check, so a popup opened without parameters does not inherit the last
    // opener's back action.
    m_Parameters = InputParameters();
    if (parameters)
    {
        auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
        if (!boxed)
            ThrowInvalidCast("Specified cast is not valid.");
        m_Parameters.Kind = boxed->Kind;
        m_Parameters.Amount = boxed->Amount;
        m_Parameters.OnBack = boxed->OnBack;
        m_Parameters.Callback = boxed->Callback;
        m_Parameters.MenuContentParams = boxed->MenuContentParams;
    }
    // A content that brings its own controls turns these off; the next one has them back.
    if (ActionButton)
        ActionButton->get_gameObject()->SetActive(true);
    if (StaticLabel)
        StaticLabel->set_enabled(true);
    ClearParts();
    LoadContent(option, m_Parameters.MenuContentParams, ContentRoot);
    return FinishedRoutine();
}

OrvanEngine::Enumerator ContentPopupMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    ScreenSounds::PlayById(kOpenSound);
    GAME_RUN_TO_END(StandardShow(parameters, true));
}

OrvanEngine::Enumerator ContentPopupMenu::CloseRoutine(bool instant)
{
    // The frame closes first, so the item cells and the content stay in place while it is still
    // seen. The content's reference is dropped after ReturnContent, which is given only the parent
    // to store it under.
    GAME_RUN_TO_END(StandardCloseFrame(instant));
    ClearItemCells();
    ReturnContent(StorageParent);
    m_Content = nullptr;
}
} // namespace Game
