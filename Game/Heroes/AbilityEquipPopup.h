#pragma once
// Content 16 in window 10: one ability offered for the active hero, opened by a
// tap on its cell in the ability slots window. Its pointer stands under the cell
// that was touched; the window's button equips the ability in place of the other
// one of its pair (event 33, saved) through the coroutine service and closes.
#include <cstdint>
#include <string>

#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class ContentPopupMenu;
class Player;

class AbilityEquipPopup final : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 16;
    static constexpr int32_t kWindowId = 10;
    static constexpr const char* kLogPrefix = "Ability equip: ";

    // The ability offered, and the element the tap was on (none: the one under the
    // pointer as the popup opens, which may be the popup's own backdrop by then).
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        int32_t AbilityId = 0;
        OrvanEngine::Ref<OrvanEngine::GameObject> Touched;
    };

    OrvanEngine::Ref<OrvanEngine::Transform> Pointer;

    int32_t MenuId() const override { return kMenuId; }
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnRefresh() override;
    void OnClosed() override;
    bool OnBackPressed() override { return Cancel(); }
    bool OnClosePressed() override { return Cancel(); }
    // False while a menu moves; otherwise the equip is handed on and the window closes.
    bool OnConfirm();
    void ConfirmFromButton() { OnConfirm(); }

    int32_t get_AbilityId() const { return m_AbilityId; }
    void set_AbilityId(int32_t id) { m_AbilityId = id; }
    const OrvanEngine::Ref<OrvanEngine::GameObject>& get_TouchedObject() const { return m_Touched; }
    void set_TouchedObject(OrvanEngine::Ref<OrvanEngine::GameObject> touched) { m_Touched = std::move(touched); }

    // Opens window 10 on this content for the ability tapped on the element.
    static void OpenFor(int32_t ability, const OrvanEngine::Ref<OrvanEngine::GameObject>& touched);
    // The operation the confirm hands to the coroutine service: the player's active
    // hero, when it runs, takes the ability in place of its pair's other one.
    static GameOperationRef EquipRequest(Player* player, int32_t ability);

private:
    bool Cancel();
    void Bind(bool on);
    ContentPopupMenu* Host() const;

    OrvanEngine::Ref<OrvanEngine::GameObject> m_Touched;
    int32_t m_AbilityId = 0;
    bool m_Bound = false;
};
} // namespace Game
