// bench-deps: OrvanShell OrvanShaderBlob GTest::gtest
// The tutorial's element finder: FindButton and FindRect for all 36 elements, as a guided step asks once
// a frame, in the started game on the built sample bundle: the HUD and every window made from its prefab,
// window 23 open with its rows, windows 33 and 34 made, reached through the service registry, the menu
// manager and the element tables; against the same answers read through the HUD, the windows and the
// badge board held directly, in the same run (thread CPU time). One run of the real start-up (the data
// builder beside this program), headless, on the virtual clock, with llvmpipe on the calling thread. The
// pair runs within one frame, so the finder's HUD side records are read once and then kept (as in a frame).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Classes/EndToEnd/PlayerEndToEnd.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Heroes/CharacterPreviewWindows.h"
#include "Game/Heroes/EquipmentOverviewMenu.h"
#include "Game/Heroes/InventoryItemCell.h"
#include "Game/Heroes/ItemMenu.h"
#include "Game/Heroes/SkillListMenu.h"
#include "Game/Hud/Hud/HudAbilityButton.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/Hud/HudProgressPanel.h"
#include "Game/Hud/MainScreen/SideMenuScreen.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Rewards/PendingRewardPresenter.h"
#include "Game/Rewards/RewardPopup.h"
#include "Game/Screens/Social/PlayerNameMenu.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Shop/BundleOfferMenu.h"
#include "Game/Shop/RestartRunMenu.h"
#include "Game/Tutorials/UiQueries.h"
#include "ScriptApi/GameObject.h"
#include "bench/BenchPair.h"
#include "bench/PlayerRunHarness.h"
#include "bench/SampleBundleGame.h"

namespace
{
namespace oe = OrvanEngine;
using ButtonRef = oe::Ref<oe::UI::Button>;
// Both sides walk ids 1 to 36 inclusive, asking two questions of each, so one pass makes 72
// queries.
constexpr int kElements = 36;

// What the reference holds: every object the finder reaches, taken once.
struct HeldScreens
{
    oe::Ref<Game::Hud::HudController> hud;
    // Buttons found among the HUD's side children, in child order. Children without a button are
    // skipped, so an index here counts buttons, not children.
    std::vector<ButtonRef> sideRecords;
    oe::Ref<Game::TabbedOverviewMenu> overview;
    oe::Ref<Game::AugmentTabMenu> shop;
    oe::Ref<Game::SideMenuScreen> side;
    oe::Ref<Game::CharacterPreviewMenu> preview;
    oe::Ref<Game::RewardPopup> popup;
    // May stay null: the set-up check does not demand this window, nor names or board, which is
    // why the lookups test these three before use.
    oe::Ref<Game::ContentPopupMenu> panel;
    // Two windows whose content can change. The lookups ask for CurrentContent each time and cast
    // it, so an id answers only while the matching content is showing.
    oe::Ref<Game::CanvasMenuBase> detail, frame;
    oe::Ref<Game::PlayerNameMenu> names;
    // Plain pointers, here and for hero, that own nothing. Both are read once the floor is in play
    // and are used only during this benchmark.
    Game::PendingRewardPresenter* board = nullptr;
    Game::Character* hero = nullptr;

    // Past the end means the element is absent, not an error: with three records, Side(3) is null.
    ButtonRef Side(size_t record) const { return record < sideRecords.size() ? sideRecords[record] : nullptr; }
    ButtonRef Bar(size_t index) const
    {
        const auto& bar = hud->get_Buttons();
        return index < bar.size() && bar[index] ? bar[index]->Touch : nullptr;
    }
    // Gives the row's button only if the row is showing, holds an item of the asked kind, and the
    // hero's worn state for that stack equals worn. Any mismatch gives null.
    ButtonRef Row(size_t index, Game::ItemType kind, bool worn) const
    {
        // Both limits are needed: the first keeps the index inside the cell list, the second
        // rejects cells that exist but are beyond the rows now shown.
        if (index >= overview->get_Cells().size() || index >= static_cast<size_t>(overview->get_ShownCount()))
            return nullptr;
        const Game::ItemStackRef& stack = overview->get_Cells()[index]->get_Stack();
        if (!stack || !stack->get_Item() || stack->get_Item()->Type != kind || !hero || hero->IsEquipped(*stack) != worn)
            return nullptr;
        return overview->get_Cells()[index]->ActionButton;
    }
    // With first set, takes the front badge and ignores kind; otherwise looks the badge up by
    // kind. An empty board, or no badge of that kind, gives null.
    ButtonRef Badge(int32_t kind, bool first) const
    {
        if (!board)
            return nullptr;
        const oe::Ref<Game::HudBadge> badge = first ? (board->get_Badges().empty() ? nullptr : board->get_Badges().front()) : board->FindBadge(kind);
        return badge ? badge->get_gameObject()->GetComponentInChildren<oe::UI::Button>(false) : nullptr;
    }
    // The held-reference answer to the finder's FindButton. Each case has to follow the same
    // conditions as the finder, since the totals are compared after the run.
    ButtonRef Button(int e) const
    {
        switch (e)
        {
        case 1: return hud->Progress ? hud->Progress->get_gameObject()->GetComponent<oe::UI::Button>() : nullptr;
        case 2: return shop->GetButton(5);
        case 3: return Side(0);
        case 4: return Bar(0);
        case 5: return Bar(1);
        case 6: return Bar(3);
        case 7: return Side(3);
        case 8: return shop->GetButton(4);
        case 9:
        {
            // Id 27 asks this same window for an ItemMenu instead, so what the window currently
            // shows decides which of the two can answer.
            const oe::Ref<Game::RestartRunMenu> restart = detail->CurrentContent().As<Game::RestartRunMenu>();
            return restart && restart->FreeRow ? restart->FreeRow->Button : nullptr;
        }
        case 14: return side->GetActionButton(29);
        case 16:
            // Walks the rows for the first one with 14 in either half and returns that half's
            // button. A row of 7 and 14 gives SecondButton; if both halves were 14, the first
            // would win.
            if (const oe::Ref<Game::SkillListMenu> list = frame->CurrentContent().As<Game::SkillListMenu>())
                for (const oe::Ref<Game::SkillRow>& row : list->get_Rows())
                    if (row && (row->First == 14 || row->Second == 14))
                        return row->First == 14 ? row->FirstButton : row->SecondButton;
            return nullptr;
        case 18:
        case 19:
        {
            // Id 18 maps to tab 1 and id 19 to tab 4; a missing tab gives null before its object
            // is touched.
            const oe::Ref<oe::Transform> tab = overview->GetTabButton(e == 18 ? 1 : 4);
            return tab ? tab->get_gameObject()->GetComponent<oe::UI::Button>() : nullptr;
        }
        case 20: return shop->GetButton(6);
        case 21: return preview->CloseControl;
        case 22: return Side(2);
        case 23:
        {
            const oe::Ref<Game::BundleOfferMenu> offers = frame->CurrentContent().As<Game::BundleOfferMenu>();
            const oe::Ref<Game::ShopCell> cell = offers ? offers->GetOfferCell(0) : nullptr;
            return cell ? cell->Button : nullptr;
        }
        case 24: return names ? names->ConfirmButton : nullptr;
        case 25: return names ? names->ConnectButton : nullptr;
        case 26: return Row(1, Game::ItemType::Weapon, false);
        case 27:
        {
            const oe::Ref<Game::ItemMenu> screen = detail->CurrentContent().As<Game::ItemMenu>();
            const Game::ItemStackRef stack = screen ? screen->get_Stack() : nullptr;
            return stack && stack->get_Item() && stack->get_Item()->Type == Game::ItemType::Weapon ? screen->EquipButton : nullptr;
        }
        case 28: return overview->CloseButton;
        case 29: return Row(0, Game::ItemType::Weapon, true);
        case 30: return Row(0, Game::ItemType::Armour, true);
        case 31: return Row(0, Game::ItemType::Charm, true);
        case 32: return panel ? panel->ActionButton : nullptr;
        case 33: return popup->Fader ? popup->Fader->get_gameObject()->GetComponentInChildren<oe::UI::Button>(false) : nullptr;
        case 34: return Badge(5, false);
        case 35: return Badge(0, true);
        case 36: return shop->GetButton(7);
        // Ids with no button of their own, such as 10 to 13, land here and count as not found on
        // this side.
        default: return nullptr;
        }
    }
    // Says only whether the element has a rectangle. It is not simply Button(e): ids 10, 11, 12
    // and 15 can have a rectangle without a button, while ids 4 and 5 can have a button and still
    // give false here.
    bool Rect(int e) const
    {
        switch (e)
        {
        // Tests the panel itself, so the rectangle counts even if the panel carries no button
        // component.
        case 1: return hud->Progress != nullptr;
        case 2: return static_cast<bool>(Button(2));
        case 3: return static_cast<bool>(Side(0));
        case 6: return static_cast<bool>(Bar(3));
        case 7: return static_cast<bool>(Side(3));
        case 10:
        case 22: return static_cast<bool>(Side(2));
        case 11: return static_cast<bool>(side->GetActionButton(65));
        case 12: return static_cast<bool>(side->GetActionButton(23));
        case 14: return static_cast<bool>(side->GetActionButton(29));
        case 15: return static_cast<bool>(Side(1));
        default: return false;
        }
    }
};

// Brings the game to a fixed state (at rest, on a floor, window 23 open), takes every held
// reference once, then times both sides. Each set-up step that fails ends the benchmark with a
// message, so no time is reported for a half-built scene.
void FindAllElementsAgainstHeldReferences(benchmark::State& state)
{
    // The player cases' start: the intro skipped, so no lesson closes the window under the finder.
    setenv("ORVAN_SKIP_INTRO", "1", 1);
    if (!samplegame::Start(state))
        return;
    const oe::Ref<Game::MenuManager> manager = Game::Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
    {
        state.SkipWithError("the started game has no menu manager");
        return;
    }
    // Starts from closed menus, whatever start-up or an earlier entry into this function left
    // open. Waiting for idle lets closing finish before anything else is opened.
    manager->CloseAllMenus();
    if (!samplegame::FramesUntilIdle(*manager))
    {
        state.SkipWithError("the menus did not come to rest");
        return;
    }
    // The hero on floor 1 first (the console's word the player cases start with), then window 23 open: its rows
    // made and bound to the hero's stacks.
    Game::IGameModel* model = Game::ServiceRegistry::get_Game();
    // Enters the floor only when none is current, and only when there is a coroutine runner to
    // carry the command.
    if (!(model && model->get_CurrentFloor()) && Game::ServiceRegistry::get_Coroutines())
        Game::ConsoleCommands::Submit("enter 1", *Game::ServiceRegistry::get_Coroutines());
    // In play from its fight on (the entry closes every window while it loads).
    const auto inPlay = [&model] {
        // Captures model by reference because the waiting loop below fetches it again; a copy
        // would keep testing the first pointer.
        const Game::FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
        return floor && floor->phase >= static_cast<int32_t>(Game::FloorPhase::Fight) && model->get_Player() && model->get_Player()->get_ActiveCharacter();
    };
    // Bounded, so a floor that never reaches its fight cannot hang the run. If the limit is hit,
    // the code goes on and a missing hero is caught by the check on the held references.
    for (int i = 0; i < samplegame::kMaxFrames && !inPlay(); ++i)
    {
        samplegame::Frames(1);
        model = Game::ServiceRegistry::get_Game();
    }
    samplegame::Frames(30);
    // This start's hero spawn stops short of a character controller headless, before the hero is given its
    // owner; the rows price upgrades through the owner.
    if (model && model->get_Player() && model->get_Player()->get_ActiveCharacter() && !model->get_Player()->get_ActiveCharacter()->Owner)
        model->get_Player()->get_ActiveCharacter()->Owner = model->get_Player();
    // Comes after the wait for the fight, since a window opened while the floor loads would be
    // closed again. The rows also need the active hero.
    manager->OpenMenu(Game::TabbedOverviewMenu::kMenuId);
    HeldScreens held;
    held.overview = manager->GetMenu(Game::TabbedOverviewMenu::kMenuId).As<Game::TabbedOverviewMenu>();
    // The order of the tests matters: the menus must settle before the top window is read, and
    // overview is checked for null before its row count. At least one shown row is required,
    // because several ids look at rows.
    if (!samplegame::FramesUntilIdle(*manager) || manager->GetTopMenuId() != Game::TabbedOverviewMenu::kMenuId || !held.overview ||
        held.overview->get_ShownCount() < 1)
    {
        state.SkipWithError("window 23 did not open with its rows");
        return;
    }
    // A service of another type makes the cast null, which the check further down turns into a
    // skip.
    held.hud = oe::Ref<Game::Hud::HudController>(dynamic_cast<Game::Hud::HudController*>(Game::Ui::ServiceRegistry::GetObject(Game::Ui::UiService::Hud).Get()));
    held.shop = manager->GetMenu(Game::AugmentTabMenu::kMenuId).As<Game::AugmentTabMenu>();
    held.side = manager->GetMenu(Game::SideMenuScreen::kMenuId).As<Game::SideMenuScreen>();
    held.preview = manager->GetMenu(Game::CharacterPreviewMenu::kMenuId).As<Game::CharacterPreviewMenu>();
    held.popup = manager->GetMenu(Game::RewardPopup::kMenuId).As<Game::RewardPopup>();
    held.panel = manager->GetMenu(10).As<Game::ContentPopupMenu>();
    held.detail = manager->GetMenu(27);
    held.frame = manager->GetMenu(9);
    // The name window is read from its prefab in the directory, not from an opened copy. Without a
    // directory or that content, names stays null and ids 24 and 25 have no button.
    if (const oe::Ref<Game::MenuDirectory>& directory = Game::Ui::ServiceRegistry::get_MenuDirectory(); directory && directory->HasContent(Game::PlayerNameMenu::kMenuId))
        held.names = directory->GetPrefab(Game::PlayerNameMenu::kMenuId)->GetComponent<Game::PlayerNameMenu>();
    held.board = Game::PendingRewardPresenter::Current();
    held.hero = model && model->get_Player() ? model->get_Player()->get_ActiveCharacter() : nullptr;
    if (!held.hud || !held.shop || !held.side || !held.preview || !held.popup || !held.detail || !held.frame || !held.hero)
    {
        state.SkipWithError("the started game lacks the HUD, a window or the hero");
        return;
    }
    // Runs after the HUD has been checked. With children A (button), B (none) and C (button),
    // record 0 is A and record 1 is C. A HUD without SideButtons leaves the list empty and every
    // Side lookup null.
    if (held.hud->SideButtons)
        for (int32_t i = 0; i < held.hud->SideButtons->get_childCount(); ++i)
            if (const ButtonRef button = held.hud->SideButtons->GetChild(i)->get_gameObject()->GetComponent<oe::UI::Button>())
                held.sideRecords.push_back(button);

    const Game::UiQueries queries;
    int found = 0, heldFound = 0;
    benchpair::RunPair(
        state, 64,
        [&] {
            // Counted afresh on each call and then stored, so found holds one pass's total and
            // does not grow with the number of runs.
            int n = 0;
            for (int e = 1; e <= kElements; ++e)
            {
                n += queries.FindButton(static_cast<Game::UiElementId>(e), true) ? 1 : 0;
                n += queries.FindRect(static_cast<Game::UiElementId>(e), true) ? 1 : 0;
            }
            found = n;
            benchmark::DoNotOptimize(n);
        },
        [&] {
            int n = 0;
            for (int e = 1; e <= kElements; ++e)
            {
                // Same ids in the same order as the finder's loop, one button and one rectangle
                // question each, so the two totals are comparable.
                n += held.Button(e) ? 1 : 0;
                n += held.Rect(e) ? 1 : 0;
            }
            heldFound = n;
            benchmark::DoNotOptimize(n);
        });
    // The totals must agree, and at least 20 answers must be positive. The lower bound stops a
    // scene in which both sides find almost nothing from passing as equal.
    if (found != heldFound || found < 20)
        state.SkipWithError("the finder and the held references found different elements");
    state.counters["found"] = found;
    // Leaves the menus closed and settled for whatever runs next in the same started game.
    manager->CloseAllMenus();
    samplegame::FramesUntilIdle(*manager);
}
BENCHMARK(FindAllElementsAgainstHeldReferences)->Unit(benchmark::kMicrosecond);
} // namespace

// Takes the place of BENCHMARK_MAIN: the harness that started the game also runs the benchmarks,
// and its result is the exit code.
int main(int argc, char** argv) { return samplegame::RunBenchmarksThenEnd(argc, argv); }
