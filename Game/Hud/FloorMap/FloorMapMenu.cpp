/*
 * Draws the floor map from two lists that share their row index: m_Levels, the state FloorMapRules
 * works out per floor, and m_Cells, the pooled cell shown for that row. Refresh brings both up to
 * date and has to run before the view is centred or a reveal is shown, because those steps pair a
 * row with its cell. A tap finds its floor by number and may go on to FloorMapRules::Buy, which
 * leaves the floor's key among the pending reveals. OnLevelUnlocked uses up that key when the map
 * is on screen; otherwise ShowPendingReveals takes it at the next opening. A purchase short of
 * coins is finished by the static BuyAfterFill.
 */
#include "Game/Hud/FloorMap/FloorMapMenu.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/UiStyle.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/MainScreen/LevelEntryContent.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "Game/Hud/MainScreen/PlayerLevelContent.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Shop/MissingResourcesPopup.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
void FloorMapLog(const std::string& text) { Log(std::string(FloorMapMenu::kLogPrefix) + text); }

void FloorMapSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    // A label that is not set is skipped, so Refresh can write its texts without checking each
    // one.
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

Player* FloorMapPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

// Whole coins as the player sees them (a stored amount that is not a number shows 0, a huge one its cap).
std::string FloorMapCoinText(double coins) { return PlayerLevelContent::AmountText(std::max(coins, 0.0)); }

// The state's name for the log line only; the player's text comes from StateText.
const char* FloorMapStateName(FloorMapLevelState state)
{
    switch (state)
    {
    case FloorMapLevelState::Open: return "open";
    case FloorMapLevelState::ForSale: return "for sale";
    case FloorMapLevelState::NeedsLevel: return "needs level";
    case FloorMapLevelState::Locked: return "locked";
    }
    // Reached only by a value outside the enum, which reads as locked.
    return "locked";
}
} // namespace

void FloorMapMenu::OnAwake()
{
    StubWindow::OnAwake();
    // The clip stays off until OpenRoutine turns it on.
    if (Mask)
        Mask->set_enabled(false);
    // The sample's three floors and room to grow.
    m_Pool = std::make_unique<DungeonLevelButtonPool>(std::make_shared<DungeonLevelButtonFactory>(DungeonLevelButton::kPrefabPath, MenuManager::kUiLayer), 3,
                                                      PoolGrowth::AddOne, false);
    if (LevelButton)
        LevelButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &FloorMapMenu::OnLevelClicked));
}

void FloorMapMenu::OnLevelClicked()
{
    FloorMapLog("the player's level");
    PlayerLevelContent::Show();
}

// An open floor has one of two texts, depending on whether it was won before. NeedsLevel reads the
// same as Locked here; what sets it apart is the line from RequirementText.
std::string FloorMapMenu::StateText(const FloorMapLevel& level)
{
    switch (level.state)
    {
    case FloorMapLevelState::Open: return ToUpperInvariant(LocalizedText::Get(level.cleared ? kClearedKey : kPlayKey));
    case FloorMapLevelState::ForSale:
        return ToUpperInvariant(MenuHelper::Replace(LocalizedText::Get(kUnlockKey), "$price$", std::to_string(level.price)));
    case FloorMapLevelState::NeedsLevel:
    case FloorMapLevelState::Locked: return ToUpperInvariant(LocalizedText::Get(kLockedKey));
    }
    return std::string();
}

std::string FloorMapMenu::RequirementText(const FloorMapLevel& level)
{
    if (level.state != FloorMapLevelState::ForSale && level.state != FloorMapLevelState::NeedsLevel)
        return std::string();
    // A floor that asks no level has requiredLevel 0 and is shown as asking level 1, the level
    // every comparison uses when there is no player.
    return ToUpperInvariant(MenuHelper::Replace(LocalizedText::Get(kRequiresKey), "$level$", std::to_string(std::max(level.requiredLevel, 1))));
}

// Rebuilds m_Levels from the player, then walks the map's sections in order, giving row i the cell
// m_Cells[i]. Safe to repeat: existing cells are reused, and cells are taken from the pool only
// for rows that have none yet.
void FloorMapMenu::Refresh()
{
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    Player* player = FloorMapPlayer();
    // Without the floor table the list is empty, so the loop hides every section and the cells go
    // back to the pool.
    m_Levels = levels ? FloorMapRules::Levels(player, *levels) : std::vector<FloorMapLevel>();
    const auto map = Scroller ? Scroller->get_transform().As<OrvanEngine::RectTransform>() : nullptr;
    const int32_t sections = map ? map->get_childCount() : 0;
    std::string shown;
    // The map lists a floor per section while both last: the last of them is the newest.
    const size_t listed = std::min(static_cast<size_t>(std::max(sections, 0)), m_Levels.size());
    for (int32_t i = 0; i < sections; ++i)
    {
        const size_t at = static_cast<size_t>(i);
        const OrvanEngine::Ref<OrvanEngine::Transform> section = map->GetChild(i);
        // Sections beyond the table are hidden; floors beyond the sections are not on the map.
        const bool used = at < m_Levels.size();
        section->get_gameObject()->SetActive(used);
        if (!used)
        {
            // The table has become shorter than the cells. With 5 cells and 3 floors, rows 3 and 4
            // are released here, and the resize after the loop drops their references.
            if (at < m_Cells.size() && m_Pool)
                m_Pool->Release(m_Cells[at]);
            continue;
        }
        if (at >= m_Cells.size())
        {
            if (!m_Pool)
                continue;
            // Rows are visited from 0 upwards, so a missing cell is the next one to append and
            // lands at index `at`.
            m_Cells.push_back(m_Pool->Get());
        }
        const OrvanEngine::Ref<DungeonLevelButton>& cell = m_Cells[at];
        const OrvanEngine::Ref<OrvanEngine::Transform> slot = section->Find(kSlotName);
        const auto rect = cell->get_transform().As<OrvanEngine::RectTransform>();
        // The cell goes into the section's slot child, or straight into the section when it has
        // none. Passing false keeps the cell's local values instead of its world position; the
        // lines below then set them.
        rect->SetParent(slot ? slot : section, false);
        // Anchors at the parent's two corners with no size difference and no offset make the cell
        // fill its slot, whatever layout it had before.
        rect->set_anchorMin(OrvanEngine::Vector2(0, 0));
        rect->set_anchorMax(OrvanEngine::Vector2(1, 1));
        rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
        rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
        rect->set_localScale(OrvanEngine::Vector3(1, 1, 1));
        cell->get_gameObject()->SetActive(true);
        const FloorMapLevel& level = m_Levels[at];
        const FloorMapCellPlace place = FloorMapRules::Place(m_Levels, at, listed, UiStyle::LevelsShownAhead);
        // A cell playing its unlock keeps its look until the unlock ends.
        if (!cell->get_IsAnimating())
            cell->BindLevel(this, level, place);
        // One entry per shown floor, for example "floor 1 open (cleared), floor 2 open, floor 3
        // for sale at 500".
        shown += (shown.empty() ? "" : ", ") + std::string("floor ") + std::to_string(level.floorNumber) + " " + FloorMapStateName(level.state) +
                 (level.cleared ? " (cleared)" : "") + (level.state == FloorMapLevelState::ForSale ? " at " + std::to_string(level.price) : "") +
                 (level.state == FloorMapLevelState::NeedsLevel ? " " + std::to_string(level.requiredLevel) : "") + (place.tooFar ? " (too far)" : "");
    }
    // Released cells went back to the pool.
    if (m_Cells.size() > m_Levels.size())
        m_Cells.resize(std::min(m_Cells.size(), m_Levels.size()));
    const std::string coins = player ? FloorMapCoinText(FloorMapRules::Coins(*player)) : "0";
    FloorMapSetText(CoinsLabel, ToUpperInvariant(MenuHelper::Replace(LocalizedText::Get(kCoinsKey), "$amount$", coins)));
    FloorMapSetText(LevelLabel, ToUpperInvariant(MenuHelper::Replace(LocalizedText::Get(PlayerLevelContent::kLevelKey), "$level$",
                                                                     std::to_string(player ? player->level : 1))));
    FloorMapLog(shown + "; coins " + coins);
}

// While the manager is opening this window, another one may still be on top, so the opening id is
// enough. In every other case only the top window counts: with busy false, opening id 19 and top
// id 10, the answer is false.
bool FloorMapMenu::DragsFor(bool busy, int32_t openingId, int32_t topId)
{
    if (busy && openingId == kMenuId)
        return true;
    return topId == kMenuId;
}

void FloorMapMenu::OnUpdate(float dt)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!Scroller || !Scroller->get_IsReady() || !manager)
        return;
    if (DragsFor(manager->get_IsBusy(), manager->get_OpeningMenuId(), manager->GetTopMenuId()))
        Scroller->UpdateDrag(dt);
}

// The view moves by the height the map has beyond its viewport: a map of 1200 in a viewport of 800
// gives 0..400. A map that fits, or a height that is not finite, gives 0..0 and the view stays
// put.
void FloorMapMenu::SetBounds()
{
    if (!Scroller || !ContentRoot)
        return;
    const auto map = Scroller->get_transform().As<OrvanEngine::RectTransform>();
    const float over = map ? map->get_rect().get_height() - ContentRoot->get_rect().get_height() : 0.0f;
    Scroller->lowerBound = OrvanEngine::Vector3(0, 0, 0);
    Scroller->upperBound = OrvanEngine::Vector3(0, std::isfinite(over) ? std::max(over, 0.0f) : 0.0f, 0);
}

// The result is the view's lower edge, half a viewport below the row's centre. A centre at 900
// with a viewport of 800 gives 500. The first matching row wins.
float FloorMapMenu::ViewFor(const std::vector<std::pair<int32_t, float>>& rows, int32_t floorNumber, float viewportHeight)
{
    for (const auto& [floor, centre] : rows)
        if (floor == floorNumber)
            return centre - viewportHeight * 0.5f;
    return -std::numeric_limits<float>::max();
}

void FloorMapMenu::CenterOnFloor(int32_t floorNumber)
{
    if (!Scroller || !ContentRoot)
        return;
    const auto map = Scroller->get_transform().As<OrvanEngine::RectTransform>();
    std::vector<std::pair<int32_t, float>> centres;
    for (const OrvanEngine::Ref<DungeonLevelButton>& cell : m_Cells)
    {
        // A cell that is not active in the hierarchy counts as no row, so asking for its floor
        // leads to the lower end.
        if (!map || !cell || !cell->get_gameObject()->get_activeInHierarchy())
            continue;
        const auto rect = cell->get_transform().As<OrvanEngine::RectTransform>();
        const OrvanEngine::Vector2 c = rect->get_rect().get_center();
        // The cell's centre goes through world space into the map's own space, because the cell
        // sits deeper in a section. Taking off yMin makes it a height above the map's bottom: a
        // centre at -150 in a map whose yMin is -600 gives 450.
        const float y = map->InverseTransformPoint(rect->TransformPoint(OrvanEngine::Vector3(c.x, c.y, 0))).y - map->get_rect().get_yMin();
        centres.emplace_back(cell->get_FloorNumber(), y);
    }
    Scroller->CenterOn(ViewFor(centres, floorNumber, ContentRoot->get_rect().get_height()));
}

void FloorMapMenu::CenterOnCurrentFloor()
{
    Player* player = FloorMapPlayer();
    // Floor numbers start at 1, so 0 for no player matches no row and the view goes to the bottom.
    CenterOnFloor(player ? player->GetFloorIndex(false) : 0);
}

OrvanEngine::Enumerator FloorMapMenu::OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // Comes first, since the centring and the reveals below read the cells and levels it binds.
    Refresh();
    if (Mask)
        Mask->set_enabled(true);
    if (Scroller)
    {
        // Set up at the first opening: a map never opened costs its sections no culling each frame.
        if (!Scroller->get_IsReady())
            Scroller->Setup();
        // Ends any drag left from the last showing before the view is placed.
        Scroller->StopDrag();
        // The ends are set before the view moves, so the centring works with the map's present
        // height.
        SetBounds();
        // A floor unlocked while the map was away is shown from the start of its bar, and the view goes to it.
        if (!ShowPendingReveals())
            CenterOnCurrentFloor();
        FloorMapLog("the view is at " + std::to_string(static_cast<int32_t>(std::lround(Scroller->get_CameraPosition().y))) + " of 0.." +
                    std::to_string(static_cast<int32_t>(std::lround(Scroller->upperBound.y))));
    }
    if (CellList)
        CellList->Show();
    GAME_RUN_TO_END(StubWindow::OpenRoutine(option, parameters));
}

void FloorMapMenu::OnResumed()
{
    // Only the cells of CellList are read again here; the numbered floors' cells are rebound by
    // Refresh.
    StubWindow::OnResumed();
    if (CellList)
        CellList->Refresh();
}

// Needs the rows left by Refresh. TakeReveals empties the whole pending list, even the keys that
// have no open row, so a false result can also mean that keys were dropped; the caller then
// centres on the current floor.
bool FloorMapMenu::ShowPendingReveals()
{
    Player* player = FloorMapPlayer();
    if (!player || player->pendingReveals.empty())
        return false;
    // Cut to the rows that have a cell, so each reveal.row below is a valid index into both
    // m_Cells and m_Levels.
    const std::vector<FloorMapLevel> shown(m_Levels.begin(), m_Levels.begin() + static_cast<std::ptrdiff_t>(std::min(m_Levels.size(), m_Cells.size())));
    const std::vector<FloorMapReveal> reveals = FloorMapRules::TakeReveals(*player, shown);
    for (const FloorMapReveal& reveal : reveals)
    {
        m_Cells[reveal.row]->SetProgress(UiStyle::RevealShowsProgress ? 0.0f : DungeonLevelButton::kNoProgress);
        FloorMapLog("floor " + std::to_string(m_Levels[reveal.row].floorNumber) + " (" + reveal.levelKey + ") is revealed");
    }
    if (reveals.empty())
        return false;
    // The front one is the floor unlocked last: with floor_2 and then floor_3 pending and both
    // open, the view goes to floor_3.
    CenterOnFloor(m_Levels[reveals.front().row].floorNumber);
    return true;
}

void FloorMapMenu::OnEnable()
{
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->add_DungeonLevelUnlocked(GameEvent048Handler::Bind<&FloorMapMenu::OnLevelUnlocked>(OrvanEngine::RefTo(this)));
}

void FloorMapMenu::OnDisable()
{
    // Built from the same method and object as the handler added in OnEnable, so that it names the
    // same subscription.
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_DungeonLevelUnlocked(GameEvent048Handler::Bind<&FloorMapMenu::OnLevelUnlocked>(OrvanEngine::RefTo(this)));
}

void FloorMapMenu::OnLevelUnlocked(AnyObject, const std::string& levelKey)
{
    // Away from the screen the floor waits in the pending reveals for the next showing.
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || !DragsFor(manager->get_IsBusy(), manager->get_OpeningMenuId(), manager->GetTopMenuId()))
        return;
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    Player* player = FloorMapPlayer();
    if (!levels || !player)
        return;
    // The floor as it stands now; the map's own refresh after the purchase leaves the cell to its unlock.
    const std::vector<FloorMapLevel> now = FloorMapRules::Levels(player, *levels);
    // The key is looked up in the fresh list because m_Levels still holds the states from the last
    // Refresh, where this floor is not yet open.
    const auto it = std::find_if(now.begin(), now.end(), [&](const FloorMapLevel& l) { return l.levelKey == levelKey; });
    const size_t row = static_cast<size_t>(it - now.begin());
    // A floor beyond the map's sections has no cell; its key stays pending.
    if (it == now.end() || row >= m_Cells.size() || !m_Cells[row])
        return;
    const int32_t floorNumber = it->floorNumber;
    // The open state is bound before the unlock starts, because Refresh skips a cell while it is
    // animating.
    m_Cells[row]->BindLevel(this, *it, FloorMapRules::Place(now, row, m_Cells.size(), UiStyle::LevelsShownAhead));
    // Shown now, so the next opening must not reveal it again.
    FloorMapRules::DropReveal(*player, levelKey);
    if (m_Cells[row]->PlayUnlock(DungeonLevelButton::kUnlockSeconds))
        FloorMapLog("floor " + std::to_string(floorNumber) + " (" + levelKey + ") unlocks: its face takes its colour back over " +
                    ToText(2.0f * DungeonLevelButton::kUnlockSeconds) + " s");
}

OrvanEngine::Enumerator FloorMapMenu::CloseRoutine(bool immediate)
{
    if (CellList)
        CellList->StopReveal();
    GAME_RUN_TO_END(StubWindow::CloseRoutine(immediate));
    // The clip goes off only after the base routine, so the map stays clipped while the window
    // closes.
    if (Mask)
        Mask->set_enabled(false);
}

void FloorMapMenu::OnFloorTapped(int32_t floorNumber)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // A tap counts only when this window is on top and no menu change is under way, so a second
    // tap during an opening does nothing.
    if (!manager || manager->get_IsBusy() || manager->GetTopMenuId() != kMenuId)
        return;
    // A drag that ends on a row scrolled the map; it chose nothing.
    if (Scroller && Scroller->get_IsDragGesture())
    {
        FloorMapLog("floor " + std::to_string(floorNumber) + " was dragged over, not chosen");
        return;
    }
    const auto it = std::find_if(m_Levels.begin(), m_Levels.end(), [&](const FloorMapLevel& l) { return l.floorNumber == floorNumber; });
    if (it == m_Levels.end())
        return;
    // A copy, because Refresh replaces m_Levels and would leave a reference into it dangling.
    const FloorMapLevel level = *it;
    Player* player = FloorMapPlayer();
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    switch (level.state)
    {
    case FloorMapLevelState::Open:
    {
        FloorMapLog("floor " + std::to_string(floorNumber) + " chosen");
        auto entry = OrvanEngine::New<LevelEntryContent::InputParameters>();
        entry->FloorNumber = floorNumber;
        manager->OpenMenu(MainScreenController::kEntryWindow, MainScreenController::kEntryContent, entry, true);
        return;
    }
    case FloorMapLevelState::ForSale:
    {
        if (!player || !levels)
            return;
        // Buy works out the states again from the player, so a row that is out of date ends as
        // LevelTooLow or NotForSale; neither changes anything here.
        const FloorMapPurchase bought = FloorMapRules::Buy(*player, *levels, level.levelKey);
        if (bought == FloorMapPurchase::Bought)
        {
            FloorMapLog("floor " + std::to_string(floorNumber) + " (" + level.levelKey + ") bought for " + std::to_string(level.price) + " coins, " +
                        FloorMapCoinText(FloorMapRules::Coins(*player)) + " left");
            // Saved after Buy, so the save holds both the payment and the floor.
            SaveOps::Save(player);
            Refresh();
        }
        else if (bought == FloorMapPurchase::TooFewCoins)
        {
            const double coins = FloorMapRules::Coins(*player);
            FloorMapLog("floor " + std::to_string(floorNumber) + " costs " + std::to_string(level.price) + " coins, " + FloorMapCoinText(coins) +
                        " held: the coin offers");
            // The missing coins; once they are filled the purchase is tried again and the popup closes.
            auto missing = OrvanEngine::New<MissingResourcesPopup::InputParams>();
            // An amount that is not finite or is below 0 counts as nothing held, so the whole
            // price is missing. With 120 held and a price of 500, the popup asks for 380.
            const double held = std::isfinite(coins) ? std::max(coins, 0.0) : 0.0;
            missing->MissingResources = {{static_cast<int32_t>(CurrencyKind::Coins), std::max(0.0, level.price - held)}};
            // The callback keeps its own copy of the key and no pointer to this window, since it
            // runs later, when the popup's fill completes.
            const std::string levelKey = level.levelKey;
            missing->OnCompleted = [levelKey, floorNumber] { BuyAfterFill(levelKey, floorNumber); };
            auto window = OrvanEngine::New<ContentPopupMenu::InputParameters>();
            window->MenuContentParams = missing;
            manager->OpenMenu(kOffersWindow, kOffersContent, window, true);
        }
        return;
    }
    case FloorMapLevelState::NeedsLevel:
        FloorMapLog("floor " + std::to_string(floorNumber) + " needs level " + std::to_string(level.requiredLevel) + ", the player is level " +
                    std::to_string(player ? player->level : 1) + ": nothing bought");
        return;
    case FloorMapLevelState::Locked: FloorMapLog("floor " + std::to_string(floorNumber) + " is locked"); return;
    }
}

// Static, so it reads the player, the table and the manager again instead of using the window's
// state.
void FloorMapMenu::BuyAfterFill(const std::string& levelKey, int32_t floorNumber)
{
    Player* player = FloorMapPlayer();
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!player || !levels)
        return;
    // All of Buy's conditions are checked again, as the player may have changed since the tap; a
    // refusal is logged and the map still opens.
    const FloorMapPurchase bought = FloorMapRules::Buy(*player, *levels, levelKey);
    if (bought == FloorMapPurchase::Bought)
    {
        // Read again only for the price in the log; Levels fills in the price whatever the floor's
        // state, so the bought floor still has it.
        const std::vector<FloorMapLevel> now = FloorMapRules::Levels(player, *levels);
        const auto it = std::find_if(now.begin(), now.end(), [&](const FloorMapLevel& l) { return l.levelKey == levelKey; });
        FloorMapLog("floor " + std::to_string(floorNumber) + " (" + levelKey + ") bought for " + std::to_string(it != now.end() ? it->price : 0) +
                    " coins, " + FloorMapCoinText(FloorMapRules::Coins(*player)) + " left");
        SaveOps::Save(player);
    }
    else
        FloorMapLog("floor " + std::to_string(floorNumber) + " was not bought after the fill");
    // Back to the map, which shows the floor as it now stands.
    if (manager)
        manager->OpenMenu(kMenuId, 0, nullptr, true);
}
} // namespace Game
