// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// Content 36 rebuilt over 100 stacks of the hero's bag (the rows it keeps bound again and
// refreshed, placed, then one layout pass), against
// the same 100 pooled rows filled by direct field writes and placed, with the same layout
// pass. One run, in the game's headless test world.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Heroes/EquipmentListMenu.h"
#include "Game/Heroes/InventoryItemCell.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Tests/GameTestWorld.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "bench/BenchPair.h"

namespace
{
// Sizes the hero's bag, the row pool and the count check together. The error message of the
// benchmark spells the number out as text, so it has to be edited with this value.
constexpr int32_t kStacks = 100;

// The empty TestBody makes the fixture a concrete type, so it can be a plain member here. No test
// runner drives it, which is why ListBench calls SetUp and TearDown by hand.
struct ListBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

// Fixed arithmetic in place of real balance data, so the figures on the rows depend on nothing but
// the stack.
class ListBenchBalance final : public Game::ICharacterBalance
{
public:
    // Level 3 with bonus 2 gives 32. The direct side of the benchmark repeats this formula inline
    // for the power text, so the two must change together.
    double GetItemStatValue(int32_t, int32_t level, int32_t bonus) override { return 10.0 * level + bonus; }
    double GetFloorFactor(int32_t, double) override { return 1; }
    double GetGrowthValue(int32_t, int32_t level, int32_t extra) override { return level + extra; }
    int32_t GetRankCap() override { return 50; }
};

OrvanEngine::Ref<OrvanEngine::UI::Text> RowText(const OrvanEngine::Ref<OrvanEngine::GameObject>& row, const char* name)
{
    auto go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    go->AddComponent<OrvanEngine::RectTransform>();
    go->get_transform()->SetParent(row->get_transform(), false);
    return go->AddComponent<OrvanEngine::UI::Text>();
}

// The item row as its prefab has it: background, name, level, power, worn marker, action button and label.
class RowFactory final : public Game::IPoolFactory<OrvanEngine::Ref<OrvanEngine::GameObject>>
{
public:
    // Wires the cell's fields by hand, since no prefab is loaded. The row is handed out inactive,
    // the same state Recycle leaves it in, so whoever takes one from the pool has to activate it
    // whether it is new or reused.
    OrvanEngine::Ref<OrvanEngine::GameObject> Create() override
    {
        auto row = OrvanEngine::New<OrvanEngine::GameObject>("Row");
        row->AddComponent<OrvanEngine::RectTransform>();
        auto background = row->AddComponent<OrvanEngine::UI::Image>();
        auto name = RowText(row, "Name"), level = RowText(row, "Level"), power = RowText(row, "Power");
        auto action = OrvanEngine::New<OrvanEngine::GameObject>("Action");
        action->AddComponent<OrvanEngine::RectTransform>();
        action->get_transform()->SetParent(row->get_transform(), false);
        action->AddComponent<OrvanEngine::UI::Image>();
        auto button = action->AddComponent<OrvanEngine::UI::Button>();
        // The label hangs under the action button's object, not under the row as the other three
        // texts do.
        auto label = RowText(action, "Label");
        auto worn = OrvanEngine::New<OrvanEngine::GameObject>("Worn");
        worn->AddComponent<OrvanEngine::RectTransform>();
        worn->get_transform()->SetParent(row->get_transform(), false);
        auto marker = worn->AddComponent<OrvanEngine::UI::Image>();
        auto cell = row->AddComponent<Game::InventoryItemCell>();
        cell->Background = background;
        cell->NameText = name;
        cell->LevelText = level;
        cell->PowerText = power;
        cell->ActionButton = button;
        cell->ActionLabel = label;
        cell->EquippedMarker = marker;
        row->SetActive(false);
        return row;
    }
    void ReleaseResources() override {}
    void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& row) override { row->SetActive(false); }
    void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& row) override { OrvanEngine::Object::Destroy(row); }
};

// Builds the whole scene in the constructor and undoes the shared parts in the destructor. The
// registries and seams it fills are shared by the process, so two of these alive at once would
// overwrite each other's game, pool and balance.
struct ListBench
{
    ListBenchWorld world;
    std::shared_ptr<Game::GameModel> model = std::make_shared<Game::GameModel>();
    std::shared_ptr<Game::ICharacterBalance> savedBalance;
    std::shared_ptr<Game::IOwnerFacts> savedOwners;
    std::shared_ptr<Game::Ui::CellPool> pool;
    OrvanEngine::Ref<OrvanEngine::GameObject> canvas;
    OrvanEngine::Ref<Game::EquipmentListMenu> list;
    OrvanEngine::Ref<OrvanEngine::RectTransform> rows;

    ListBench()
    {
        // A function-local static runs its initializer once per process. The benchmark library may
        // call the benchmark function several times, making a new ListBench on each call, and this
        // start-up must not be repeated with it.
        static const bool started = [] {
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            return true;
        }();
        (void)started;
        world.SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        // Balance() and Owners() give access to the shared pointers themselves, so the old values
        // are copied out before being replaced and the destructor can put them back.
        savedBalance = Game::CharacterSeams::Balance();
        Game::CharacterSeams::Balance() = std::make_shared<ListBenchBalance>();
        savedOwners = Game::CharacterSeams::Owners();
        Game::CharacterSeams::Owners() = std::make_shared<Game::PlayerOwnerFacts>();
        model->player = std::make_shared<Game::Player>();
        for (Game::CurrencyKind kind : {Game::CurrencyKind::Coins, Game::CurrencyKind::Gems, Game::CurrencyKind::Keys})
            model->player->SetCurrency(kind, 500);
        auto hero = std::make_shared<Game::Character>();
        // A plain pointer: the player is kept alive by the model, which this struct holds.
        hero->Owner = model->player.get();
        hero->EquipmentSlots = {std::make_shared<Game::EquipmentSlot>(Game::EquipmentSlotKind::Weapon)};
        for (int32_t i = 0; i < kStacks; ++i)
        {
            auto stack = std::make_shared<Game::ItemStack>();
            stack->ItemId = "blade_" + std::to_string(i);
            stack->get_Item()->Id = stack->ItemId;
            stack->get_Item()->Name = stack->ItemId;
            stack->get_Item()->Type = Game::ItemType::Weapon;
            // Counts cycle through 1 to 7 and levels through 1 to 5, so neighbouring rows show
            // different figures. Stack 9 gets count 3 and level 5.
            stack->Count = 1 + i % 7;
            stack->ItemLevel = 1 + i % 5;
            stack->Equipped = true;
            hero->Items.Stacks.push_back(stack);
        }
        model->player->characters = {hero};
        // The game, inventory and row pool are registered before the list component exists, so
        // they are in place from its first lookup on.
        Game::ServiceRegistry::set_Game(model);
        Game::ServiceRegistry::set_Inventory(std::make_shared<Game::Inventory>());
        // One row for each stack in the bag, so a full list fits the size the pool is given.
        pool = std::make_shared<Game::Ui::CellPool>(std::make_shared<RowFactory>(), kStacks, Game::PoolGrowth::AddOne, true);
        Game::Ui::ServiceRegistry::SetShared(Game::Ui::UiService::ItemCellPool, pool);
        canvas = OrvanEngine::New<OrvanEngine::GameObject>("Canvas");
        canvas->AddComponent<OrvanEngine::RectTransform>();
        canvas->AddComponent<OrvanEngine::Canvas>();
        auto listObject = OrvanEngine::New<OrvanEngine::GameObject>("List");
        listObject->AddComponent<OrvanEngine::RectTransform>();
        listObject->get_transform()->SetParent(canvas->get_transform(), false);
        auto rowsObject = OrvanEngine::New<OrvanEngine::GameObject>("Rows");
        rows = rowsObject->AddComponent<OrvanEngine::RectTransform>();
        rowsObject->get_transform()->SetParent(listObject->get_transform(), false);
        list = listObject->AddComponent<Game::EquipmentListMenu>();
        list->ListContent = rows;
        auto parameters = OrvanEngine::New<Game::EquipmentListMenu::InputParameters>();
        // The benchmark passes the same 1 to CollectStacks, so the direct side works on stacks
        // picked by the same type as the list's.
        parameters->ItemType = 1;
        list->SetParameters(parameters);
    }
    ~ListBench()
    {
        // The list is closed first, while its pool, game and inventory are still registered.
        // Clearing them earlier would leave it closing against empty services.
        list->OnClosed();
        Game::Ui::ServiceRegistry::SetShared(Game::Ui::UiService::ItemCellPool, nullptr);
        Game::ServiceRegistry::set_Game(nullptr);
        Game::ServiceRegistry::Clear(Game::GameService::Inventory);
        Game::CharacterSeams::Balance() = savedBalance;
        Game::CharacterSeams::Owners() = savedOwners;
        // Runs in the destructor body, so the world is torn down before the members release their
        // references to the model, pool and scene objects.
        world.TearDown();
    }
};

void ContentThirtySixRebuildAgainstDirectFieldWrites(benchmark::State& state)
{
    ListBench b;
    // A first rebuild outside the measured pair, so that the rows exist and can be collected for
    // the direct side.
    b.list->Rebuild();
    // The same rows, kept after the list's last rebuild, for the direct side.
    const std::vector<OrvanEngine::Ref<Game::InventoryItemCell>> cells = b.list->get_Cells();
    // Row i is filled from stack i below, so this list must be at least as long as the cells and
    // in the order the rows should show.
    const std::vector<Game::ItemStackRef> stacks = Game::EquipmentListMenu::CollectStacks(*b.model->player->get_ActiveCharacter(), 1);
    bool ok = cells.size() == static_cast<size_t>(kStacks);
    benchpair::RunPair(
        state, 2,
        [&] {
            // Both sides end with the same forced canvas update, so the layout cost is in both
            // figures and the difference comes from how the rows are filled.
            b.list->Rebuild();
            OrvanEngine::Canvas::ForceUpdateCanvases();
            // Once false, the flag stays false, so a single short rebuild among many is still
            // reported at the end.
            ok = ok && b.list->get_Cells().size() == static_cast<size_t>(kStacks);
        },
        [&] {
            for (size_t i = 0; i < cells.size(); ++i)
            {
                const Game::InventoryItemCell& cell = *cells[i];
                const Game::ItemStack& stack = *stacks[i];
                // Stripes by index: rows 0, 2, 4 get the lighter colour and the odd ones the
                // darker.
                cell.Background->set_color(i % 2 == 0 ? OrvanEngine::Color(0.21f, 0.22f, 0.38f, 0.2f) : OrvanEngine::Color(0.13f, 0.14f, 0.25f, 0.2f));
                // The four strings of a row are made anew on each pass, 400 for the hundred rows,
                // so creating them is part of the direct side's cost.
                cell.NameText->set_text(OrvanEngine::String::New(stack.ItemId));
                cell.LevelText->set_text(OrvanEngine::String::New(std::to_string(stack.ItemLevel + stack.BonusCount)));
                // A stack of level 5 with no bonus comes to 50 before formatting.
                cell.PowerText->set_text(OrvanEngine::String::New(Game::MenuHelper::FormatNumber(10.0 * stack.ItemLevel + stack.BonusCount)));
                cell.ActionLabel->set_text(OrvanEngine::String::New("EQUIP"));
                cell.EquippedMarker->set_enabled(false);
                // Rows run downwards from the top: row 0 sits at 0 and row 3 at minus three row
                // heights. The cast relies on RowFactory having given the row a RectTransform.
                cell.get_transform().As<OrvanEngine::RectTransform>()->set_anchoredPosition(OrvanEngine::Vector2(0, -Game::EquipmentListMenu::kRowHeight * static_cast<float>(i)));
            }
            OrvanEngine::Canvas::ForceUpdateCanvases();
        });
    // Checked after the pair has run, so a wrong row count turns the result into an error instead
    // of a timing for less work.
    if (!ok)
        state.SkipWithError("content 36 did not show the hundred stacks");
}
BENCHMARK(ContentThirtySixRebuildAgainstDirectFieldWrites);
} // namespace

// The generated main does no engine set-up, which is why the ListBench constructor has to do it
// before touching any object.
BENCHMARK_MAIN();
