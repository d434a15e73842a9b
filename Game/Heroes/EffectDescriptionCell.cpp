/*
 * Fills one pooled perk row from a slot. Set rewrites every part on each call, so nothing of the
 * row's previous perk stays behind, and it skips any part the prefab leaves unset.
 */
#include "Game/Heroes/EffectDescriptionCell.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/UiStyle.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// Gives null when there is no sprite cache, the perk is not in the catalog or it has no icon; Set
// then hides the image.
OrvanEngine::Ref<OrvanEngine::Sprite> PerkRowIcon(int32_t perkId)
{
    const PerkTable& table = PerkCatalog::Definitions();
    const auto type = static_cast<PerkType>(perkId);
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    if (!cache || !table.ContainsKey(type))
        return nullptr;
    const OptionalSprite& icon = table.Get(type).Icon;
    return icon ? cache->GetLoadedSprite(icon->Sheet(), icon->Sprite()) : nullptr;
}
} // namespace

void EffectDescriptionCell::Awake() { m_Rect = SoftCast<OrvanEngine::RectTransform>(get_transform()); }

void EffectDescriptionCell::Set(const Slot& slot, int32_t index, bool isOddRow, bool isActive)
{
    m_Slot = slot;
    // The index is shown as passed: 3 fills "$index$." to give "3.".
    if (IndexText)
        IndexText->set_text(OrvanEngine::String::New(MenuHelper::Replace(kIndexFormat, "$index$", std::to_string(index))));
    if (Icon)
    {
        // An empty slot, or a perk whose sprite is not loaded, shows no icon (not a blank square).
        const OrvanEngine::Ref<OrvanEngine::Sprite> sprite = slot ? PerkRowIcon(slot->id) : nullptr;
        Icon->set_sprite(sprite);
        Icon->set_enabled(sprite != nullptr);
    }
    if (DescriptionText)
        DescriptionText->set_text(OrvanEngine::String::New(slot ? MenuHelper::FormatEffectDescription(*slot, true) : LocalizedText::Get(kEmptyKey)));
    if (Background)
        Background->set_color(isOddRow ? UiStyle::OddRowColor : UiStyle::EvenRowColor);
    if (ContentGroup)
        ContentGroup->set_alpha(isActive ? kActiveAlpha : kInactiveAlpha);
    // The group's alpha fades the content, while the icon also changes material. A null material
    // puts the default one back, which a reused row needs after showing an inactive slot.
    if (Icon)
        Icon->set_material(isActive ? nullptr : Ui::ServiceRegistry::get_DisabledMaterial());
}
} // namespace Game
