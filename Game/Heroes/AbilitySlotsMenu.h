#pragma once
// Window 1: the active hero's abilities as a column of toggle cells, with three
// slot items above them, one per ability kind (the skill list's pairs), each showing
// the hero's ability of that kind. The toggled cell's details are shown beside the
// column, with an upgrade button priced in souls. A cell dragged onto any slot is
// equipped in place of its own kind's other ability (the slot does not decide the
// kind); a tap on the toggled cell offers it in content 16; a slot's tap reveals
// its ability (window 16). It opens over the window below it. Events 31 and 33 only set a flag: the next frame gives
// the cells back to their pool and builds them again, keeping the toggled index.
// Each slot holding an ability also takes a level-up cell from its own pool.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/CoreServices/GameObjectFactory.h"
#include "Game/Events/GameEventList.h"
#include "Game/Generic/ObjectPool.h"
#include "Game/Heroes/AbilitySlotCell.h"
#include "Game/Heroes/DragItem.h"
#include "Game/Hud/Hud/DropSlotHighlight.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Controls/Toggle.h"
#include "UILibrary/EventSystem/EventInterfaces.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Character;
class Player;
class SkillInstance;
class AbilitySlotsMenu;

// One slot item: the number, the icon and the name of the hero's ability of its kind,
// and below them the band that holds the ability's level-up cell.
// The slot's frame is the drop highlight's (green while a cell is dragged over it) and its icon
// the drop icon: the dropped cell's icon shows on the slot the ability goes to.
class AbilitySlotItem : public Hud::DropSlotHighlight, public OrvanEngine::UI::IPointerClickHandler
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> NumberText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::RectTransform> CellBand;

    void Awake();
    void Setup(const OrvanEngine::Ref<AbilitySlotsMenu>& menu, int32_t index);
    // The ability shown (0: none: no icon, no name).
    void ShowAbility(int32_t ability);
    // Only the window's dragged cell.
    bool CanAccept(const OrvanEngine::Ref<OrvanEngine::GameObject>& dragged) override;
    // The dropped picture on the icon at once, before the window is rebuilt; none puts back the ability's own.
    void ShowDropped(const OrvanEngine::Ref<OrvanEngine::Sprite>& picture);
    void OnPointerClick(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;

    int32_t get_Index() const { return m_Index; }
    int32_t get_Ability() const { return m_Ability; }

protected:
    // The dragged cell's ability icon (the cell's own image has no picture).
    OrvanEngine::Ref<OrvanEngine::Sprite> PictureOf(const OrvanEngine::Ref<OrvanEngine::GameObject>& dragged) override;
    void OnEnterHook(const OrvanEngine::Ref<OrvanEngine::GameObject>& dragged) override;
    void OnDroppedHook(const OrvanEngine::Ref<OrvanEngine::GameObject>& dragged) override;

private:
    // Weak: the menu holds its slots, and a strong way back would keep both alive once the window is destroyed.
    OrvanEngine::WeakRef<AbilitySlotsMenu> m_Menu;
    int32_t m_Index = 0;
    int32_t m_Ability = 0;
};

// One of the hero's abilities: a toggle in the window's group, draggable onto a slot
// once the hero's level has reached the ability's unlock level.
class AbilityToggleCell : public DragItem, public OrvanEngine::UI::IPointerDownHandler, public OrvanEngine::UI::IPointerClickHandler
{
public:
    static constexpr const char* kPrefabPath = "Menus/Heroes/AbilityCell";
    // The toggle's normal colour while the ability is locked: (200, 200, 200, 128)/255.
    static OrvanEngine::Color LockedColour();

    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelText;
    OrvanEngine::Ref<OrvanEngine::UI::Image> Icon;
    OrvanEngine::Ref<OrvanEngine::UI::Toggle> Toggle;

    void Awake();
    void Setup(const OrvanEngine::Ref<AbilitySlotsMenu>& menu, int32_t heroLevel, int32_t ability, int32_t level);
    bool CanDrag() override;
    void OnDragStarted(const OrvanEngine::Ref<OrvanEngine::GameObject>& icon) override;
    void OnDragEnded(const OrvanEngine::Ref<OrvanEngine::GameObject>& icon) override;
    void OnPointerDown(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;
    void OnPointerClick(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;
    // Before the cell goes back to its pool: out of the group, no listeners, its own size, no routines, no menu.
    void ResetOnDisable();

    int32_t get_Ability() const { return m_Ability; }
    bool get_Locked() const { return m_Locked; }

private:
    // Weak, as the slot's: the menu holds its cells.
    OrvanEngine::WeakRef<AbilitySlotsMenu> m_Menu;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_Rect;
    OrvanEngine::Vector2 m_SavedSize{0, 0};
    int32_t m_Ability = 0;
    bool m_Locked = false;
    bool m_OnAtPress = false;
};

// The ability cells' pool factory: cells of the prefab under the persistent root,
// made inactive; a recycled cell is reset (group, listeners, size) and parked there.
class AbilityToggleCellFactory final : public IPoolFactory<OrvanEngine::Ref<OrvanEngine::GameObject>>
{
public:
    // A negative layer leaves the prefab's.
    AbilityToggleCellFactory(std::string path, int32_t layer) : m_Factory(std::move(path), nullptr, layer < 0 ? -1 : layer) {}
    // A prefab that does not load, or has no cell, is the null-reference error naming it (no object is left).
    OrvanEngine::Ref<OrvanEngine::GameObject> Create() override;
    void ReleaseResources() override { m_Factory.ReleaseResources(); }
    void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& item) override { Park(item); }
    void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& item) override;
    // The cell reset, made inactive and put back under the persistent root.
    static void Park(const OrvanEngine::Ref<OrvanEngine::GameObject>& item);

private:
    Core::GameObjectFactory m_Factory;
};

// What the details show for one ability, worked out from the numbers alone.
struct AbilityDetails
{
    std::string Level;       // level against the maximum, or empty while locked
    std::string NextLevel;   // the next-level label while the next level is open
    std::string Requirement; // why the next level is closed, or empty
    bool ShowUpgrade = false;
    int32_t Price = 0;       // of the next level, in souls, while the upgrade shows
    bool Affordable = false;
};

class AbilitySlotsMenu : public CanvasMenuBase
{
public:
    static constexpr int32_t kMenuId = 1;
    static constexpr int32_t kSlotCount = 3;
    static constexpr int32_t kRowsShown = 6;
    static constexpr int32_t kPriceCurrency = 6;
    static constexpr const char* kSlotPrefab = "Menus/Heroes/AbilitySlotItem";

    OrvanEngine::Ref<OrvanEngine::UI::Text> HeaderA;
    OrvanEngine::Ref<OrvanEngine::UI::Text> HeaderB;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CooldownText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> DescriptionText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NextLevelLabel;
    OrvanEngine::Ref<OrvanEngine::UI::Text> ExtraText;
    OrvanEngine::Ref<OrvanEngine::UI::Text> RequirementText;
    OrvanEngine::Ref<OrvanEngine::UI::Button> UpgradeButton;
    // The next level's price and the hero's souls.
    OrvanEngine::Ref<OrvanEngine::UI::Text> CostTextA;
    OrvanEngine::Ref<OrvanEngine::UI::Text> CostTextB;
    OrvanEngine::Ref<OrvanEngine::RectTransform> CellContainer;
    OrvanEngine::Ref<OrvanEngine::RectTransform> SlotContainer;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseButton;

    int32_t MenuId() const override { return kMenuId; }
    // Over the screen that opened it (the skill list): closing it goes back there, and its dim keeps touches off it.
    bool StacksOnTop() const override { return true; }
    void OnAwake() override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;
    void OnUpdate(float) override;

    // The open and close routines' work: events heard, cells taken from the pool / given back.
    void Opened();
    void Closed();
    void ResetHeader();
    void Populate();
    void ClearCells();
    void PlaceSlotCells(int32_t highlightedAbility);
    void Rebuild();
    void RefreshDetails();
    void OnToggleChanged(bool) { RefreshDetails(); }
    void OnUpgradePressed();
    void OnClosePressed();
    // A drop of the dragged cell: the equip goes to the coroutine service (event 33 when it runs).
    void OnCellDropped(AbilitySlotItem& slot);
    void OnSlotTapped(int32_t slot, int32_t ability);
    void OnToggledCellTapped(AbilityToggleCell& cell);

    const OrvanEngine::Ref<AbilityToggleCell>& get_DraggedCell() const { return m_DraggedCell; }
    void set_DraggedCell(OrvanEngine::Ref<AbilityToggleCell> cell) { m_DraggedCell = std::move(cell); }
    const std::vector<OrvanEngine::Ref<AbilityToggleCell>>& get_Cells() const { return m_Cells; }
    const std::vector<OrvanEngine::Ref<AbilitySlotItem>>& get_SlotItems() const { return m_SlotItems; }
    // The slots' level-up cells, in slot order (a slot with no ability has none).
    const std::vector<OrvanEngine::Ref<AbilitySlotCell>>& get_SlotCells() const { return m_SlotCells; }
    const OrvanEngine::Ref<AbilityToggleCell>& get_ToggledCell() const { return m_ToggledCell; }
    int32_t get_ToggledIndex() const { return m_ToggledIndex; }

    // The ability's kind: the index of its pair in the skill list (-1: in no pair).
    static int32_t KindOf(int32_t ability);
    // The hero's equipped ability of the kind, 0 for none.
    static int32_t EquippedOfKind(const Character& hero, int32_t kind);
    // The details of an ability of the level for a hero of heroLevel holding souls.
    static AbilityDetails DetailsFor(int32_t unlockLevel, int32_t level, int32_t heroLevel, int32_t maxLevel, double souls);
    // The slot that shows a dropped ability: its kind's, whichever slot took the drop (-1: no such slot).
    static int32_t SlotForDrop(int32_t ability, int32_t slotCount);
    // The index toggled after a rebuild: the remembered one, within the new cells (-1: no cells).
    static int32_t ClampedIndex(int32_t remembered, int32_t count);
    // The anchors of cell i in the cell column (min x, min y, max x, max y).
    static void CellAnchors(int32_t index, float out[4]);

private:
    void Subscribe(bool on);
    void RequestRebuild() { m_RebuildRequested = true; }
    void OnAbilityLevelled(Character*, SkillInstance*) { RequestRebuild(); }
    void OnAbilitiesChanged(Character*) { RequestRebuild(); }
    void OnCurrencyChanged(Player*, CurrencyKind, double, bool, const std::string&, CurrencyContext, double) { m_RefreshRequested = true; }

    std::vector<OrvanEngine::Ref<AbilityToggleCell>> m_Cells;
    std::vector<OrvanEngine::Ref<AbilitySlotItem>> m_SlotItems;
    std::vector<OrvanEngine::Ref<AbilitySlotCell>> m_SlotCells;
    OrvanEngine::Ref<OrvanEngine::UI::ToggleGroup> m_ToggleGroup;
    OrvanEngine::Ref<AbilityToggleCell> m_ToggledCell;
    OrvanEngine::Ref<AbilityToggleCell> m_DraggedCell;
    int32_t m_ToggledIndex = 0;
    bool m_RebuildRequested = false;
    bool m_RefreshRequested = false;
    bool m_Subscribed = false;
    bool m_Open = false;
    std::string m_LastDetails;
};
} // namespace Game
