#include "Game/Hud/FloorMap/DungeonLevelButton.h"

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Hud/FloorMap/FloorMapMenu.h"
#include "Game/Hud/MainScreen/LevelEntryContent.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace
{
void DungeonLevelSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

// The key's number among the numbered floors (1 the first), 0 for a key not among them.
int32_t DungeonLevelFloorNumber(const DungeonLevelRegistry& levels, const std::string& key)
{
    const std::vector<FloorDefinitionRef>& floors = levels.get_Floors();
    for (size_t i = 0; i < floors.size(); ++i)
        if (floors[i] && floors[i]->levelKey == key)
            return static_cast<int32_t>(i + 1);
    return 0;
}

void DungeonLevelShow(const OrvanEngine::Ref<OrvanEngine::Component>& part, bool shown)
{
    if (part)
        part->get_gameObject()->SetActive(shown);
}
} // namespace

void DungeonLevelButton::Awake()
{
    m_RectTransform = get_transform().As<OrvanEngine::RectTransform>();
    // The material the set-up loads for greyed controls.
    m_GreyMaterial = Ui::ServiceRegistry::get_DisabledMaterial();
    KeepOwnLook();
    if (Button)
        Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &DungeonLevelButton::OnClicked));
}

void DungeonLevelButton::KeepOwnLook()
{
    if (m_OwnLookKept)
        return;
    m_OwnLookKept = true;
    if (Icon)
        m_OriginalSprite = Icon->get_sprite();
    if (Art)
        m_ArtColour = Art->get_color();
}

void DungeonLevelButton::OnClicked()
{
    if (const OrvanEngine::Ref<FloorMapMenu> menu = m_Menu.Lock())
        menu->OnFloorTapped(m_FloorNumber);
}

int32_t DungeonLevelButton::NameIndexOfHash(int32_t hash)
{
    const int32_t r = hash % 10;
    return r < 0 ? r + 10 : r;
}

int32_t DungeonLevelButton::NameIndex(const std::string& levelKey)
{
    // FNV-1a: the same for a key in every run.
    uint32_t h = 2166136261u;
    for (const unsigned char c : levelKey)
        h = (h ^ c) * 16777619u;
    return NameIndexOfHash(static_cast<int32_t>(h));
}

void DungeonLevelButton::Bind(const std::string& levelKey, bool available)
{
    KeepOwnLook();
    m_LevelKey = levelKey;
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    const FloorDefinitionRef floor = levels && levels->ContainsKey(levelKey) ? levels->Get(levelKey) : nullptr;
    m_Available = available;
    if (Button)
        Button->set_interactable(available);
    if (TintGraphic)
        TintGraphic->set_material(available ? nullptr : m_GreyMaterial);
    if (Icon)
    {
        Ui::ISpriteCache* sprites = Ui::ServiceRegistry::get_SpriteCache();
        // Without the sheet loaded a locked cell shows no picture.
        Icon->set_sprite(available ? m_OriginalSprite : (sprites ? sprites->GetLoadedSprite(kSheet, kLockedSprite) : nullptr));
    }
    if (floor)
        DungeonLevelSetText(LabelText, ToUpperInvariant(LevelEntryContent::FloorTitle(DungeonLevelFloorNumber(*levels, levelKey))));
    const std::string name = floor && !floor->DisplayName.empty() ? floor->DisplayName : kNames[NameIndex(levelKey)];
    DungeonLevelSetText(NameText, ToUpperInvariant(name));
    DungeonLevelShow(LockedMark, !available);
    DungeonLevelShow(AvailableMark, available);
    if (available && ProgressFill)
        ProgressFill->set_fillAmount(kProgress);
}

void DungeonLevelButton::BindLevel(FloorMapMenu* menu, const FloorMapLevel& level)
{
    m_Menu = OrvanEngine::WeakRef<FloorMapMenu>(OrvanEngine::RefTo(menu));
    m_FloorNumber = level.floorNumber;
    Bind(level.levelKey, level.state == FloorMapLevelState::Open);
    // A floor for sale is pressed to buy it.
    if (Button)
        Button->set_interactable(level.state != FloorMapLevelState::Locked);
    DungeonLevelSetText(StateText, FloorMapMenu::StateText(level));
    if (Art)
    {
        const float t = level.state == FloorMapLevelState::Open ? 1.0f : FloorMapMenu::kLockedTint;
        Art->set_color(OrvanEngine::Color(m_ArtColour.r * t, m_ArtColour.g * t, m_ArtColour.b * t, m_ArtColour.a));
    }
}

DungeonLevelButtonFactory::DungeonLevelButtonFactory(std::string prefabPath, int32_t layer)
    : m_Factory(std::move(prefabPath), Core::ServiceRegistry::get_PersistentRoot(), layer)
{
}

OrvanEngine::Ref<DungeonLevelButton> DungeonLevelButtonFactory::Create()
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> go = m_Factory.Create();
    OrvanEngine::Ref<DungeonLevelButton> cell = go ? go->GetComponent<DungeonLevelButton>() : nullptr;
    if (!cell)
    {
        if (go)
            m_Factory.Destroy(go);
        ThrowInvalidOperation("The floor map's cell prefab " + m_Factory.Path + " has no DungeonLevelButton.");
    }
    go->SetActive(false);
    return cell;
}

void DungeonLevelButtonFactory::Recycle(const OrvanEngine::Ref<DungeonLevelButton>& cell) { m_Factory.Recycle(Deref(cell.Get()).get_gameObject()); }

void DungeonLevelButtonFactory::Destroy(const OrvanEngine::Ref<DungeonLevelButton>& cell)
{
    if (cell)
        m_Factory.Destroy(cell->get_gameObject());
}
} // namespace Game
