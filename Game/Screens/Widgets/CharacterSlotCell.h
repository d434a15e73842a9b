#pragma once
// One slot of a character collection, in one of three looks: a recruited character
// (its portrait and level number, full colours), a character known only by its
// prototype (portrait greyed, its progress shown), or an empty slot (the default
// picture, greyed, not clickable). The roster's cells carry one, and the pool of
// those cells checks each for it.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Bootstrap/UiBootstrap.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Selectable.h"
#include "UILibrary/Graphics/Graphic.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class AnimatedSlider;
class CharacterPrototype;
class UpgradeCard;

class CharacterSlotCell : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kGreyMaterialPath = "Materials/UiDisabled";
    // The portraits' sheet, and the picture of an empty slot on it.
    static constexpr const char* kSheet = "CharacterIcons";
    static constexpr const char* kDefaultSprite = "slot_empty";
    enum class Look
    {
        Owned,
        Prototype,
        Empty
    };

    OrvanEngine::Ref<OrvanEngine::UI::Selectable> Button;
    // Its object is the owned look: shown only for a recruited character.
    OrvanEngine::Ref<OrvanEngine::Component> OwnedView;
    // Its object shows for prototypes and empty slots.
    OrvanEngine::Ref<AnimatedSlider> ProgressSlider;
    OrvanEngine::Ref<OrvanEngine::UI::Graphic> ExtraGraphic;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Graphic> FrameGraphic;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Portrait;

    void Awake();
    // A character (a recruited card) shows owned, else a prototype alone greyed, else an empty slot.
    void Set(std::shared_ptr<UpgradeCard> character, std::shared_ptr<CharacterPrototype> prototype);
    const std::shared_ptr<UpgradeCard>& get_Character() const { return m_Character; }
    void set_Character(std::shared_ptr<UpgradeCard> character) { m_Character = std::move(character); }
    const std::shared_ptr<CharacterPrototype>& get_Prototype() const { return m_Prototype; }
    void set_Prototype(std::shared_ptr<CharacterPrototype> prototype) { m_Prototype = std::move(prototype); }
    Look get_Look() const { return m_Look; }
    const OrvanEngine::Ref<OrvanEngine::Material>& get_GreyMaterial() const { return m_GreyMaterial; }
    // The sprite name the portrait was given (empty before the first Set).
    const std::string& get_PortraitName() const { return m_PortraitName; }

private:
    OrvanEngine::Ref<OrvanEngine::Material> m_GreyMaterial;
    std::shared_ptr<UpgradeCard> m_Character;
    std::shared_ptr<CharacterPrototype> m_Prototype;
    Look m_Look = Look::Empty;
    std::string m_PortraitName;
};

// The slot cells' pool factory: the cell prefab's objects, each checked for its cell and handed
// out inactive (as the set-up's other cell pools hand out objects); a prefab without the cell is
// the error and makes nothing.
class CharacterSlotCellFactory final : public IPoolFactory<OrvanEngine::Ref<OrvanEngine::GameObject>>
{
public:
    CharacterSlotCellFactory(const std::string& prefabPath, int32_t layer) : m_Objects(prefabPath, layer), m_Path(prefabPath) {}
    OrvanEngine::Ref<OrvanEngine::GameObject> Create() override;
    void ReleaseResources() override { m_Objects.ReleaseResources(); }
    void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& item) override { m_Objects.Recycle(item); }
    void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& item) override { m_Objects.Destroy(item); }

private:
    Ui::CellPoolFactory m_Objects;
    std::string m_Path;
};
} // namespace Game
