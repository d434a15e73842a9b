#pragma once
// Window 19, the floor map: one cell per numbered floor (from the cells' pool,
// one in each section of the map) with its number, name and state (played, to
// play, for sale at its price, locked), and the coins held. The map is taller
// than its viewport and a drag scrolls it; each opening centres the view on the
// floor of the player's index (none such: the map's bottom). A tap on an open
// floor closes the map for its entry (content 12 in window 28); a tap on a floor
// for sale buys it when the coins suffice and saves, else shows the coin offers
// (window 10, content 4) and pays nothing; a floor that asks a higher player
// level shows that level and a tap on it does nothing. A floor bought while the map is on
// screen plays its unlock on its cell; one bought while it was away (through the
// coin offers) is revealed at the next opening, its bar empty and the view on it.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Events/GameEventList.h"
#include "Game/Hud/FloorMap/DungeonLevelButton.h"
#include "Game/Hud/FloorMap/DungeonLevelCellList.h"
#include "Game/Hud/FloorMap/FloorMapRules.h"
#include "Game/Hud/FloorMap/FloorMapScroller.h"
#include "Game/Menus/StubMenus.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Button.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/RectMask2D.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class FloorMapMenu;

class FloorMapMenu : public StubWindow
{
public:
    static constexpr int32_t kMenuId = 19;
    static constexpr int32_t kOffersWindow = 10;
    static constexpr int32_t kOffersContent = 4;
    static constexpr const char* kLogPrefix = "Floor map: ";
    static constexpr const char* kPlayKey = "floormap.play";
    static constexpr const char* kClearedKey = "floormap.cleared";
    static constexpr const char* kUnlockKey = "floormap.unlock";
    static constexpr const char* kLockedKey = "floormap.locked";
    static constexpr const char* kCoinsKey = "floormap.coins";
    static constexpr const char* kRequiresKey = "floormap.requires";
    // An open cell's bonus of the day: the suffixes of multipliers A, B and C, and the line's end.
    static constexpr const char* kBonusSuffixKeys[3] = {"floormap.bonus.a", "floormap.bonus.b", "floormap.bonus.c"};
    static constexpr const char* kBonusEndKey = "floormap.bonus.end";
    // A locked floor's art: its colour times this.
    static constexpr float kLockedTint = 137.0f / 255.0f;

    OrvanEngine::Ref<OrvanEngine::UI::Text> CoinsLabel;
    // The player's level; a tap shows its progress (content 11 in window 20).
    OrvanEngine::Ref<OrvanEngine::UI::Button> LevelButton;
    OrvanEngine::Ref<OrvanEngine::UI::Text> LevelLabel;
    // On the map (the viewport's child whose children are the sections).
    OrvanEngine::Ref<FloorMapScroller> Scroller;
    // The viewport's clip: on only while the map is open, since a clip costs the canvases work every frame.
    OrvanEngine::Ref<OrvanEngine::UI::RectMask2D> Mask;
    // Content 22 beside the map: the level and gate cells, run at each opening and resumption.
    OrvanEngine::Ref<DungeonLevelCellList> CellList;

    void OnAwake() override;
    // Event 48 while the map is on screen plays the floor's unlock on its cell.
    void OnEnable();
    void OnDisable();
    void OnLevelUnlocked(AnyObject sender, const std::string& levelKey);
    // The player's pending reveals among the map's floors: each shown with an empty bar, the view on the
    // last unlocked; the list is empty afterwards. False when there was none to show.
    bool ShowPendingReveals();
    // Drags the map while this window is the one opening or on top.
    void OnUpdate(float dt) override;
    void OnLevelClicked();

    int32_t MenuId() const override { return kMenuId; }
    OrvanEngine::Enumerator OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters) override;
    OrvanEngine::Enumerator CloseRoutine(bool immediate) override;
    // Back on top (a popup over the map closed): the cells read the player again.
    void OnResumed() override;
    // Rebinds every cell from the player and the floor table: floor i in section i, sections beyond the table hidden.
    void Refresh();
    // The section's child that holds its cell.
    static constexpr const char* kSlotName = "Slot";
    const std::vector<OrvanEngine::Ref<DungeonLevelButton>>& get_Cells() const { return m_Cells; }
    // A row's tap; nothing while the manager is busy.
    void OnFloorTapped(int32_t floorNumber);
    // The missing-resources popup filled the coins: the floor is bought now and the map shown again.
    static void BuyAfterFill(const std::string& levelKey, int32_t floorNumber);
    const std::vector<FloorMapLevel>& get_Levels() const { return m_Levels; }
    // The state line of a floor.
    static std::string StateText(const FloorMapLevel& level);
    // The required-level line of a floor next in line (for sale or waiting for the level); empty for the others.
    static std::string RequirementText(const FloorMapLevel& level);
    // The view's ends from the map and its viewport: the map's bottom at the viewport's, then its top at the viewport's.
    void SetBounds();
    // The view centred on a floor's row (a floor without one: the lower end).
    void CenterOnFloor(int32_t floorNumber);
    // The floor of the player's index (main floors unless a mode run is on).
    void CenterOnCurrentFloor();
    // The view that centres a floor's row, from the rows' floors and centres above the map's bottom;
    // the lowest float (the lower end once clamped) for a floor without a row.
    static float ViewFor(const std::vector<std::pair<int32_t, float>>& rows, int32_t floorNumber, float viewportHeight);
    // Whether the map should drag this frame: the manager opening this window, or (otherwise) this window on top.
    static bool DragsFor(bool busy, int32_t openingId, int32_t topId);

private:
    std::vector<FloorMapLevel> m_Levels;
    std::unique_ptr<DungeonLevelButtonPool> m_Pool;
    std::vector<OrvanEngine::Ref<DungeonLevelButton>> m_Cells;
};
} // namespace Game
