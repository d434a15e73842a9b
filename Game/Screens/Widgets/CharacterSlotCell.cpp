/*
 * Fills a character slot from a card, a prototype or neither, and makes the pooled objects that
 * carry such a slot. Set works out the look from which of the two it was given, and the look then
 * decides visibility, clicking, material, portrait and level text. Awake has to run before Set,
 * since it loads the grey material; until then the greyed looks get a null one. Set checks each
 * widget reference before using it, so a prefab may leave some out.
 */
#include "Game/Screens/Widgets/CharacterSlotCell.h"

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Player/UpgradeCards.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
void CharacterSlotGreyed(const OrvanEngine::Ref<OrvanEngine::UI::Graphic>& graphic, const OrvanEngine::Ref<OrvanEngine::Material>& material)
{
    if (graphic)
        graphic->set_material(material);
}

// Loads the sheet at the first need, before the lookup. Without a cache or a name the result is
// null, and Set then clears the portrait's sprite.
OrvanEngine::Ref<OrvanEngine::Sprite> CharacterSlotSprite(const std::string& name)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    if (!cache || name.empty())
        return nullptr;
    if (!cache->IsSheetLoaded(CharacterSlotCell::kSheet))
        cache->LoadSheet(CharacterSlotCell::kSheet);
    return cache->GetLoadedSprite(CharacterSlotCell::kSheet, name);
}
} // namespace

void CharacterSlotCell::Awake()
{
    m_GreyMaterial = OrvanEngine::Resources::Load<OrvanEngine::Material>(kGreyMaterialPath);
    // The set-up loads the same material as the screens' disabled look.
    if (!m_GreyMaterial)
        m_GreyMaterial = Ui::ServiceRegistry::get_DisabledMaterial();
}

void CharacterSlotCell::Set(std::shared_ptr<UpgradeCard> character, std::shared_ptr<CharacterPrototype> prototype)
{
    m_Character = std::move(character);
    m_Prototype = std::move(prototype);
    // The card wins when both are given: the picture comes from the card's own prototype, and the
    // prototype passed beside it is only stored.
    const CharacterPrototype* picture = m_Character ? m_Character->prototype.get() : m_Prototype.get();
    m_Look = m_Character ? Look::Owned : m_Prototype ? Look::Prototype : Look::Empty;
    const bool owned = m_Look == Look::Owned;
    if (OwnedView)
        OwnedView->get_gameObject()->SetActive(owned);
    if (ProgressSlider)
    {
        ProgressSlider->get_gameObject()->SetActive(!owned);
        // A prototype's bar keeps its value, as Set is given no progress to show; only an empty
        // slot goes back to 0.
        if (m_Look == Look::Empty)
            ProgressSlider->SetValue(0.0f);
    }
    if (Button)
        Button->set_interactable(m_Look != Look::Empty);
    // A cell can be set again with another look, so an owned slot passes a null material to take
    // off the grey left by an earlier call.
    const OrvanEngine::Ref<OrvanEngine::Material> material = owned ? OrvanEngine::Ref<OrvanEngine::Material>() : m_GreyMaterial;
    CharacterSlotGreyed(ExtraGraphic, material);
    CharacterSlotGreyed(FrameGraphic, material);
    CharacterSlotGreyed(Portrait, material);
    // An owned card without a prototype gives an empty name, which clears the portrait without the
    // warning below.
    m_PortraitName = m_Look == Look::Empty ? std::string(kDefaultSprite) : picture ? picture->IconName : std::string();
    if (Portrait)
    {
        const OrvanEngine::Ref<OrvanEngine::Sprite> sprite = CharacterSlotSprite(m_PortraitName);
        if (!sprite && !m_PortraitName.empty())
            LogWarning("Character slot: no sprite " + m_PortraitName + " on the sheet " + kSheet);
        Portrait->set_sprite(sprite);
    }
    if (LevelLabel)
        LevelLabel->set_text(OrvanEngine::String::New(owned ? std::to_string(m_Character->level) : std::string()));
}

OrvanEngine::Ref<OrvanEngine::GameObject> CharacterSlotCellFactory::Create()
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = m_Objects.Create();
    if (go && go->GetComponent<CharacterSlotCell>())
        return go;
    LogError("Character slot: the cell prefab " + m_Path + " has no character slot cell");
    // An object without the cell is destroyed here, so a failed call leaves nothing behind.
    if (go)
        m_Objects.Destroy(go);
    return nullptr;
}
} // namespace Game
