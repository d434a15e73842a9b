#pragma once
// Window 1: the active hero's three ability slots and a cell for each configured
// ability. An ability cell dragged onto a slot puts the ability there (event 33),
// in place of the one the slot held, and saves; the HUD's ability bar takes the
// slots in order on the next floor. The events only set a flag; the next frame
// redraws once.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Heroes/DragItem.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/EventSystem/EventInterfaces.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class Character;

// A draggable ability: its icon follows the pointer; the slot the drag ends on takes
// it. A tap (no drag) offers the ability in content 16.
class AbilityDragCell : public DragItem, public OrvanEngine::UI::IPointerClickHandler
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> Name;
    int32_t Ability = 0;

    void OnDragStarted(const OrvanEngine::Ref<OrvanEngine::GameObject>& icon) override;
    void OnPointerClick(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;
};

// A slot: a dropped ability cell takes it; a tap reveals the ability it holds (window 16).
class AbilitySlotCell : public OrvanEngine::MonoBehaviour, public OrvanEngine::UI::IDropHandler, public OrvanEngine::UI::IPointerClickHandler
{
public:
    OrvanEngine::Ref<OrvanEngine::UI::Text> Name;
    int32_t Slot = 0;

    void OnDrop(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;
    void OnPointerClick(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;
};

class AbilitySlotsMenu : public CanvasMenuBase
{
public:
    static constexpr int32_t kMenuId = 1;
    static constexpr int32_t kSlotCount = 3;
    static constexpr const char* kCellPrefab = "Menus/Heroes/AbilityCell";
    static constexpr int32_t kColumns = 3;

    OrvanEngine::Ref<AbilitySlotCell> SlotA;
    OrvanEngine::Ref<AbilitySlotCell> SlotB;
    OrvanEngine::Ref<AbilitySlotCell> SlotC;
    OrvanEngine::Ref<OrvanEngine::RectTransform> CellContainer;
    OrvanEngine::Ref<OrvanEngine::UI::Button> CloseButton;

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;
    void OnUpdate(float) override;
    void Redraw();
    void OnClosePressed();
    void OnDropped(int32_t ability, int32_t slot);
    // The ability the slot shows (0 for an empty slot or one outside the three).
    static int32_t AbilityInSlot(const Character& hero, int32_t slot);
    void OnSlotTapped(int32_t slot);
    void OnCellTapped(int32_t ability, const OrvanEngine::Ref<OrvanEngine::GameObject>& cell);

    // The hero's ability order with the ability at the slot (a slot past the used
    // ones: after them), the one the slot showed out; the ability is equipped through
    // the ability operation (its entry made when missing, event 33). Returns the
    // replaced ability, 0 for none; a slot outside the three changes nothing (-1).
    static int32_t PlaceInSlot(Character& hero, int32_t ability, int32_t slot);
    // The anchors of cell i in the cell area (min x, min y, max x, max y).
    static void CellAnchors(int32_t index, float out[4]);

private:
    void Subscribe(bool on);
    void OnAbilitiesChanged(Character*) { m_RedrawRequested = true; }

    std::vector<OrvanEngine::Ref<AbilityDragCell>> m_Cells;
    bool m_RedrawRequested = false;
    bool m_Subscribed = false;
};
} // namespace Game
