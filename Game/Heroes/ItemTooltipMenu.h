#pragma once
// The item tooltip (content 71, in window 20): an item's name and its star range
// (the range's arrow and upper stars only when the ranks differ), its pointer kept
// under the element the window stands beside, frame after frame.
#include <cstdint>
#include <utility>

#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Menus/MenuBase.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class ItemTooltipMenu : public MenuBase
{
public:
    static constexpr int32_t kMenuId = 71;
    static constexpr int32_t kWindowId = 20;

    // The item shown (items are not script objects, so they travel in this box).
    class InputParameters : public OrvanEngine::ScriptObject
    {
    public:
        ItemRef Item;
    };

    OrvanEngine::Ref<OrvanEngine::Transform> Pointer;
    // The stars of the lowest and the highest rank: their children, first ones shown.
    OrvanEngine::Ref<OrvanEngine::Transform> MinStars;
    OrvanEngine::Ref<OrvanEngine::GameObject> RangeArrow;
    OrvanEngine::Ref<OrvanEngine::GameObject> RangeGroup;
    OrvanEngine::Ref<OrvanEngine::Transform> MaxStars;
    OrvanEngine::Ref<OrvanEngine::UI::Text> NameText;

    // Opens window 20 on the tooltip beside the anchor, unless the manager is busy.
    static void OpenFor(const ItemRef& item, const OrvanEngine::Ref<OrvanEngine::Transform>& anchor);
    // The lowest and highest star rank a stack of the item may have: every rarity's
    // stacks show its own rank, so the two are the item's star count.
    static std::pair<int32_t, int32_t> StarRange(const Item& item);
    // Shows the first `count` children of the parent, hides the rest.
    static void ShowFirst(const OrvanEngine::Ref<OrvanEngine::Transform>& parent, int32_t count);

    int32_t MenuId() const override { return kMenuId; }
    void OnAwake() override;
    void OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters) override;
    void OnClosed() override;
    void OnDisable();
    void StopFollowRoutine();

    bool get_IsFollowing() const { return bool(m_Follow); }
    int32_t get_Placements() const { return m_Placements; }

private:
    OrvanEngine::Enumerator FollowRoutine();

    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Follow;
    OrvanEngine::Vector3 m_PointerPosition;
    int32_t m_Placements = 0;
};
} // namespace Game
