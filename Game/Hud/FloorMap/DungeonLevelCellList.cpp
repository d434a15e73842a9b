/*
 * Builds a scrolling list of level and gate cells and works out from the player's claimed keys and
 * one stored index which cells are open and which gate comes next. OnAwake gathers the cells;
 * RefreshCells then derives their states and passes them to Setup, which draws a cell and binds
 * its click. Show and OnRefresh refresh first, then start the reveal coroutine if the target
 * differs from the stored selection. The reveal stores the index as its last step, so that write
 * marks it as done. Clicks and the reveal open menus through OpenLevel and OpenGateContent, which
 * do nothing while the menu manager is busy.
 */
#include "Game/Hud/FloorMap/DungeonLevelCellList.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/MainScreen/LevelEntryContent.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Tweens/TransformExtensions.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Utilities/CountdownTimer.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
void CellLog(const std::string& text) { Log(std::string(DungeonLevelCellList::kLogPrefix) + text); }

Player* CellPlayer()
{
    // The player is looked up anew on each call and may be null, so callers test it and no pointer
    // is kept between frames.
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

// A null string reads as empty, so a cell whose LevelKey was never set counts as a gate cell.
std::string TextOf(const OrvanEngine::Ref<OrvanEngine::String>& text) { return text ? text->ToUTF8() : std::string(); }

// Without a player no gate counts as passed, which leaves the first gate as the target.
bool HasPassed(const Player* player, const std::string& gateId) { return player && player->HasClaimedKey(gateId); }

// The key's number among the numbered floors (1 the first), 0 for a key not among them.
int32_t CellFloorNumber(const std::string& key)
{
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    if (!levels)
        return 0;
    // The number is the position plus one: a key found at index 2 gives 3. Null entries are
    // skipped but still take up a number.
    const std::vector<FloorDefinitionRef>& floors = levels->get_Floors();
    for (size_t i = 0; i < floors.size(); ++i)
        if (floors[i] && floors[i]->levelKey == key)
            return static_cast<int32_t>(i + 1);
    return 0;
}

bool HasLevelEntry(const std::string& key)
{
    const DungeonLevelRegistry* levels = ServiceRegistry::get_DungeonLevels();
    // Being in the registry is not enough: the key must also have a floor number, because
    // OpenLevel passes that number on to the entry menu.
    return !key.empty() && levels && levels->ContainsKey(key) && CellFloorNumber(key) > 0;
}

bool MenusFree(OrvanEngine::Ref<MenuManager>& manager)
{
    // The manager is handed back through the parameter even when it is busy, so callers must go by
    // the result and not by the pointer.
    manager = Ui::ServiceRegistry::get_MenuManager();
    return manager && !manager->get_IsBusy();
}
} // namespace

void DungeonLevelCell::Awake()
{
    m_RectTransform = get_transform().As<OrvanEngine::RectTransform>();
    m_Placeholder = GetComponent<OrvanEngine::UI::Image>();
    if (m_Placeholder)
        m_Placeholder->set_enabled(false);
    BuildVisual();
}

void DungeonLevelCell::BuildVisual()
{
    // Both Awake and Setup come through here, so a cell set up before its own Awake still has its
    // parts, and the second call changes nothing.
    if (m_Built)
        return;
    // Set before the load, so a visual that fails to load is reported once and not tried again at
    // each refresh. The part references then stay null, which is why Setup and the getters test
    // them.
    m_Built = true;
    // Whatever stood under the cell goes: the visual is the cell's one child.
    if (m_Button)
        m_Button->get_onClick()->RemoveAllListeners();
    m_Listeners = 0;
    // Runs from the last child down, so the indices still to visit stay valid even if a child
    // leaves the list at once.
    for (int32_t i = get_transform()->get_childCount() - 1; i >= 0; --i)
        OrvanEngine::Object::Destroy(get_transform()->GetChild(i)->get_gameObject());
    if (Ui::ISpriteCache* sprites = Ui::ServiceRegistry::get_SpriteCache())
    {
        m_AvailableSprite = sprites->GetLoadedSprite(kSheet, kAvailableSprite);
        m_UnavailableSprite = sprites->GetLoadedSprite(kSheet, kUnavailableSprite);
        m_GateSprite = sprites->GetLoadedSprite(kSheet, kGateSprite);
    }
    Core::IAssetLoader* loader = Core::ServiceRegistry::get_AssetLoader();
    const OrvanEngine::Ref<OrvanEngine::GameObject> visual = loader ? loader->Instantiate(kVisualPath) : nullptr;
    if (!visual)
    {
        LogError(std::string(DungeonLevelCellList::kLogPrefix) + "the cell visual " + kVisualPath + " did not load");
        return;
    }
    visual->get_transform()->SetParent(get_transform(), false);
    visual->get_transform()->set_localPosition(OrvanEngine::Vector3(0, 0, 0));
    m_Visual = visual->get_transform().As<OrvanEngine::RectTransform>();
    if (m_Visual)
    {
        // The size as built is kept as the base for scaling. Setup multiplies these values and not
        // the current size.
        m_Width = m_Visual->get_sizeDelta().x;
        m_Height = m_Visual->get_sizeDelta().y;
    }
    m_Button = visual->GetComponentInChildren<OrvanEngine::UI::Button>(true);
    // Parts are found by name below the visual. A renamed or missing part leaves its reference
    // null and that piece of the display is skipped without an error.
    const auto part = [&](const char* name) { return TransformExtensions::FindDescendant(visual->get_transform(), name); };
    if (const auto t = part(kIconName))
        m_Icon = t->GetComponent<OrvanEngine::UI::Image>();
    if (const auto t = part(kHiddenName))
        m_Hidden = t->GetComponent<OrvanEngine::UI::Image>();
    if (const auto t = part(kLabelName))
        m_Label = t->GetComponent<OrvanEngine::UI::Text>();
    if (const auto t = part(kIdleName))
        m_Idle = t->GetComponent<OrvanEngine::ParticleSystem>();
    if (const auto t = part(kBurstName))
        m_Burst = t->GetComponent<OrvanEngine::ParticleSystem>();
    // The button stays off until Setup has given it a listener and decided whether the cell is
    // open.
    if (m_Button)
        m_Button->set_interactable(false);
    if (m_Label)
        m_Label->set_text(OrvanEngine::String::New(kStartLabel));
    if (m_Icon)
        m_Icon->set_sprite(m_AvailableSprite);
}

void DungeonLevelCell::SetKeys(const std::string& levelKey, const std::string& gateId)
{
    LevelKey = OrvanEngine::String::New(levelKey);
    GateId = OrvanEngine::String::New(gateId);
}

std::string DungeonLevelCell::Key() const { return TextOf(LevelKey); }
std::string DungeonLevelCell::Gate() const { return TextOf(GateId); }

// Redraws the cell from its keys, the player's claims and the given availability. It can run any
// number of times, at each refresh and once more from the reveal, so what it sets must not depend
// on what an earlier run left.
void DungeonLevelCell::Setup(DungeonLevelCellList*, bool available)
{
    BuildVisual();
    m_Available = available;
    const std::string key = Key();
    const bool level = !key.empty();
    const Player* player = CellPlayer();
    // A gate cell has an empty key, so this also clears the start label from it.
    if (m_Label)
        m_Label->set_text(OrvanEngine::String::New(key));
    if (m_Hidden)
        m_Hidden->get_gameObject()->SetActive(false);
    bool passed = false;
    float scale = 1.0f;
    if (level)
    {
        if (m_Icon)
            m_Icon->set_sprite(available ? m_AvailableSprite : m_UnavailableSprite);
    }
    else
    {
        // A passed gate loses its icon and goes back to normal size. One not passed shows the gate
        // sprite enlarged, whether or not it can be tapped yet.
        passed = HasPassed(player, Gate());
        if (m_Icon)
        {
            m_Icon->set_enabled(!passed);
            if (!passed)
                m_Icon->set_sprite(m_GateSprite);
        }
        if (!passed)
            scale = kGateScale;
    }
    // Scaled from the built size, so repeated refreshes do not add up: a visual built 100 wide is
    // 125 as a gate not passed, however many times this runs, and 100 again once passed.
    if (m_Visual)
        m_Visual->set_sizeDelta(OrvanEngine::Vector2(m_Width * scale, m_Height * scale));
    // One click action per cell, whatever the refreshes before it.
    m_OpensLevel = HasLevelEntry(key);
    if (m_Button)
    {
        // Without this removal each refresh would add another listener and one tap would run
        // OnClicked several times.
        m_Button->get_onClick()->RemoveAllListeners();
        m_Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &DungeonLevelCell::OnClicked));
        m_Listeners = 1;
        // A passed gate is not tappable even if the list calls it available, which happens when no
        // gate is left and the target falls back to a gate at index 0.
        m_Button->set_interactable(level ? available : (!passed && available));
    }
    if (m_Idle)
    {
        // Emission is set in both directions, so a cell that closes again stops emitting, while
        // Play is called just for an open level.
        m_Idle->get_emission().set_enabled(level && available);
        if (level && available)
            m_Idle->Play(true);
    }
}

void DungeonLevelCell::OnClicked()
{
    // The choice was made in the last Setup, but the key and gate are read at the time of the
    // click.
    if (m_OpensLevel)
        DungeonLevelCellList::OpenLevel(Key());
    else
        DungeonLevelCellList::OpenGateContent(Gate());
}

void DungeonLevelCell::SetInteractable(bool on)
{
    if (m_Button)
        m_Button->set_interactable(on);
}

bool DungeonLevelCell::get_Interactable() const { return m_Button && m_Button->get_interactable(); }

OrvanEngine::Ref<OrvanEngine::Sprite> DungeonLevelCell::get_IconSprite() const
{
    if (!m_Icon || !m_Icon->get_enabled())
        return nullptr;
    return m_Icon->get_sprite();
}

std::string DungeonLevelCell::get_Label() const { return m_Label && m_Label->get_text() ? m_Label->get_text()->ToUTF8() : std::string(); }

OrvanEngine::Vector2 DungeonLevelCell::get_VisualSize() const { return m_Visual ? m_Visual->get_sizeDelta() : OrvanEngine::Vector2(0, 0); }

void DungeonLevelCellList::OnAwake() { CollectCells(); }

void DungeonLevelCellList::CollectCells()
{
    // Without the container the list stays empty, and the index checks elsewhere must cope with
    // that.
    const auto container = TransformExtensions::FindDescendant(get_transform(), kContainerName);
    if (!container)
        return;
    for (int32_t i = 0; i < container->get_childCount(); ++i)
    {
        const auto child = container->GetChild(i);
        OrvanEngine::Ref<DungeonLevelCell> cell = child->GetComponent<DungeonLevelCell>();
        // Children without the component are passed over, so an index counts cells and not
        // children. The stored selection is such an index: inserting or reordering cells changes
        // which cell a saved value means.
        if (!cell)
            continue;
        if (cell->Key().empty() && cell->Gate().empty())
            cell->SetKeys(OrvanEngine::ToUTF8(child->get_gameObject()->get_name()), std::string());
        m_Cells.push_back(cell);
    }
}

void DungeonLevelCellList::Start()
{
    // Refreshing again here would put a cell that a running reveal has just opened back to closed.
    if (!m_Refreshed)
        RefreshCells();
}

int32_t DungeonLevelCellList::SelectedIndex() const
{
    const Player* player = CellPlayer();
    const int32_t* stored = player ? player->storedInts.TryGet(kSelectedKey) : nullptr;
    if (!stored)
        return -1;
    // A stored -1 passes as a valid "none". With 5 cells, a stored 5 or -2 gives the warning and
    // counts as -1, so the target is revealed again.
    if (*stored < -1 || *stored >= static_cast<int32_t>(m_Cells.size()))
    {
        if (!m_WarnedSelection)
        {
            // This method runs several times per refresh, so the flag, mutable because the method
            // is const, keeps the warning from flooding the log.
            m_WarnedSelection = true;
            LogWarning(std::string(kLogPrefix) + "the stored selection " + std::to_string(*stored) + " is not a cell of the " +
                       std::to_string(m_Cells.size()) + "; it counts as none");
        }
        return -1;
    }
    return *stored;
}

void DungeonLevelCellList::SetSelectedIndex(Player& player, int32_t index) { player.storedInts.Set(kSelectedKey, index); }

// Finds the first gate not passed. It returns 0 both when no such gate is left and when the list
// is empty, so the result must be checked against the size before it is used as an index.
int32_t DungeonLevelCellList::FindTargetIndex() const
{
    const Player* player = CellPlayer();
    for (size_t i = 0; i < m_Cells.size(); ++i)
        if (m_Cells[i] && !m_Cells[i]->HasLevelKey() && !HasPassed(player, m_Cells[i]->Gate()))
            return static_cast<int32_t>(i);
    return 0;
}

bool DungeonLevelCellList::IsPendingReveal(const DungeonLevelCell* cell) const
{
    const int32_t target = FindTargetIndex();
    if (target == SelectedIndex())
        return false;
    return target < static_cast<int32_t>(m_Cells.size()) && m_Cells[static_cast<size_t>(target)].Get() == cell;
}

void DungeonLevelCellList::RefreshCells()
{
    m_Refreshed = true;
    const Player* player = CellPlayer();
    const int32_t target = FindTargetIndex();
    // A target not yet stored is waiting for its reveal and is held closed until then. Take level
    // A, gate 1, level B, gate 2 with selection 1: once gate 1 is passed the target is 3, level B
    // opens at once, and gate 2 stays closed until the reveal stores 3.
    const int32_t pending = target == SelectedIndex() ? -1 : target;
    std::string line;
    for (size_t i = 0; i < m_Cells.size(); ++i)
    {
        DungeonLevelCell* cell = m_Cells[i].Get();
        if (!cell)
            continue;
        bool available = false;
        if (static_cast<int32_t>(i) == pending)
            available = false;
        else if (cell->HasLevelKey())
        {
            const DungeonLevelCell* before = i > 0 ? m_Cells[i - 1].Get() : nullptr;
            // The cell directly before must be a passed gate, so a level placed right after
            // another level does not open.
            available = i == 0 || (before && !before->HasLevelKey() && HasPassed(player, before->Gate()));
        }
        else
            // The target gate stays tappable once revealed: a reward popup closed unclaimed can be opened again.
            available = static_cast<int32_t>(i) == target;
        cell->Setup(this, available);
        const std::string name = cell->HasLevelKey() ? cell->Key() : "gate " + cell->Gate() + (HasPassed(player, cell->Gate()) ? " passed" : "");
        // An open level A followed by the passed gate g1 is logged as "A open, gate g1 passed".
        line += (line.empty() ? "" : ", ") + name + (cell->get_Available() ? " open" : "");
    }
    CellLog(line);
}

float DungeonLevelCellList::ScrollPositionFor(float contentHeight, float y)
{
    // Written as a negated test so that a NaN height is caught along with zero and negative ones,
    // before the division.
    if (!(contentHeight > 0) || !std::isfinite(y))
        return 0.0f;
    // Maps a height measured from the content's middle to 0 at the bottom and 1 at the top, with y
    // stretched by 1.18. For a content height of 1000, y 0 gives 0.5, y 100 gives 0.618, and y 500
    // would give 1.09 and is clamped to 1.
    return OrvanEngine::Mathf::Clamp01((contentHeight * 0.5f + y * 1.18f) / contentHeight);
}

float DungeonLevelCellList::GetScrollPositionFor(const DungeonLevelCell* cell) const
{
    const auto content = ScrollView ? ScrollView->get_content() : nullptr;
    const auto rect = cell ? cell->get_transform().As<OrvanEngine::RectTransform>() : nullptr;
    if (!content || !rect)
        return 0.0f;
    return ScrollPositionFor(content->get_rect().get_height(), rect->get_anchoredPosition().y);
}

void DungeonLevelCellList::SetScrollPosition(float value)
{
    // The value is applied now and kept, so the next Update writes it once more over whatever
    // moved the view in between.
    m_PendingScroll = value;
    if (ScrollView)
        ScrollView->set_verticalNormalizedPosition(value);
}

void DungeonLevelCellList::ApplyPendingScroll()
{
    // Positions from GetScrollPositionFor lie between 0 and 1, which leaves -1 free to mean that
    // nothing is pending. Resetting to it hands the view back to the player's own scrolling.
    if (m_PendingScroll > -1.0f)
    {
        if (ScrollView)
            ScrollView->set_verticalNormalizedPosition(m_PendingScroll);
        m_PendingScroll = -1.0f;
    }
}

void DungeonLevelCellList::ScrollToCurrent()
{
    const Player* player = CellPlayer();
    for (const OrvanEngine::Ref<DungeonLevelCell>& cell : m_Cells)
        if (cell && (cell->HasLevelKey() || !HasPassed(player, cell->Gate())))
        {
            SetScrollPosition(GetScrollPositionFor(cell.Get()));
            return;
        }
}

void DungeonLevelCellList::OnRefresh()
{
    // Must come before the reveal, since it closes the pending cell that the reveal then opens.
    // Unlike Show, this leaves the scroll position alone when there is nothing to reveal.
    RefreshCells();
    const int32_t target = FindTargetIndex();
    if (target == SelectedIndex())
        return;
    StartReveal(target);
}

void DungeonLevelCellList::Show()
{
    RefreshCells();
    const int32_t target = FindTargetIndex();
    if (target == SelectedIndex())
        ScrollToCurrent();
    else
        StartReveal(target);
}

void DungeonLevelCellList::StartReveal(int32_t index)
{
    // Two reveals at once would both write the scroll position, so a running one is stopped and
    // the new one starts from where the view stands.
    StopReveal();
    m_Reveal = StartCoroutine(RevealRoutine(index));
}

void DungeonLevelCellList::StopReveal()
{
    if (m_Reveal)
        StopCoroutine(m_Reveal);
    m_Reveal = nullptr;
}

OrvanEngine::Enumerator DungeonLevelCellList::RevealRoutine(int32_t index)
{
    // The target may be 0 in an empty list. The cell is then null, the animation is skipped and
    // the index is still stored.
    const OrvanEngine::Ref<DungeonLevelCell> cell = index >= 0 && index < static_cast<int32_t>(m_Cells.size()) ? m_Cells[static_cast<size_t>(index)] : nullptr;
    if (cell)
    {
        CellLog("the reveal of cell " + std::to_string(index) + " (" + (cell->HasLevelKey() ? cell->Key() : "gate " + cell->Gate()) + ") starts");
        // The scroll rect may report a position outside 0 to 1, so the start is clamped to the
        // same range as the end.
        const float from = OrvanEngine::Mathf::Clamp01(ScrollView ? ScrollView->get_verticalNormalizedPosition() : 0.0f);
        const float to = GetScrollPositionFor(cell.Get());
        CountdownTimer timer(kRevealSeconds);
        while (!timer.get_IsFinished())
        {
            const float s = Easing::Evaluate(EaseType::SmoothStep, timer.get_Progress());
            SetScrollPosition(from + s * (to - from));
            // Unscaled time keeps the scroll moving while the game's time scale is 0.
            timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime());
            co_yield nullptr;
        }
        // The loop ends without drawing full progress, so the exact end position is set here.
        SetScrollPosition(to);
        if (const auto& burst = cell->get_Burst())
            burst->Play(true);
        cell->Setup(this, true);
        if (!cell->HasLevelKey())
        {
            // Setup has just made the gate tappable; this blocks a tap during the delay, which
            // would open the reward ahead of the call below. The next RefreshCells turns the
            // button on again, as the target then equals the stored selection.
            cell->SetInteractable(false);
            co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(kGateDelay);
            if (const auto& burst = cell->get_Burst())
            {
                burst->Stop(true);
                burst->Clear(true);
            }
            // If the menus are busy at this moment nothing opens, yet the selection is still
            // stored; the player can then reach the reward by tapping the gate after a refresh.
            OpenGateContent(cell->Gate());
        }
    }
    // The player is fetched again because frames have passed since the start. Writing the index
    // this late is what makes a stopped reveal play again.
    if (Player* player = CellPlayer())
        SetSelectedIndex(*player, index);
    CellLog("cell " + std::to_string(index) + " is the selection");
    m_Reveal = nullptr;
}

void DungeonLevelCellList::OpenLevel(const std::string& levelKey)
{
    OrvanEngine::Ref<MenuManager> manager;
    if (!MenusFree(manager))
        return;
    const int32_t floorNumber = CellFloorNumber(levelKey);
    CellLog("level " + levelKey + " chosen");
    auto entry = OrvanEngine::New<LevelEntryContent::InputParameters>();
    // A key without a floor number gives 0, which is raised to 1, so the entry menu gets a number
    // of at least 1.
    entry->FloorNumber = std::max(floorNumber, 1);
    manager->OpenMenu(MainScreenController::kEntryWindow, MainScreenController::kEntryContent, entry, false);
}

void DungeonLevelCellList::OpenGateContent(const std::string& gateId)
{
    OrvanEngine::Ref<MenuManager> manager;
    if (!MenusFree(manager))
        return;
    CellLog("gate " + gateId + " opens its reward");
    auto window = OrvanEngine::New<ContentPopupMenu::InputParameters>();
    // The gate id is the one thing that tells the shared reward content which gate it was opened
    // for.
    window->MenuContentParams = OrvanEngine::String::New(gateId);
    manager->OpenMenu(kGateWindow, kGateContent, window, false);
}
} // namespace Game
