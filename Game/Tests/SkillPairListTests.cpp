// The skill-pair rows and their list (content 26): what a row shows and tints, the
// rows the list takes from its pool once, what a refresh sends to the window, the
// ability event while the list is enabled, and the pooled cells' factories.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Screens/Widgets/SkillPairCell.h"
#include "Game/Screens/Windows/SkillPairListContent.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

constexpr const char* kPairSkillRows =
    "Whirl\t0\t6\t0\t0\t0\t0\ttrue\tfalse\tfalse\t1\tt\tt\twhirl\tt\t\n"
    "Cleave\t0\t4\t0\t0\t0\t0\tfalse\tfalse\tfalse\t2\tt\tt\tcleave\tt\t\n"
    "Totem\t3\t12\t0\t0\t0\t0\tfalse\tfalse\tfalse\t3\tt\tt\ttotem\tt\t\n"
    "Summon\t3\t20\t0\t0\t0\t0\tfalse\tfalse\tfalse\t4\tt\tt\tsummon\tt\t\n";

Ref<OrvanEngine::GameObject> UiChild(const char* name, const Ref<OrvanEngine::Transform>& parent)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    go->AddComponent<OrvanEngine::RectTransform>();
    if (parent)
        go->get_transform()->SetParent(parent, false);
    return go;
}

Ref<SkillWidget> MakeWidget(const char* name, const Ref<OrvanEngine::Transform>& parent)
{
    Ref<OrvanEngine::GameObject> go = UiChild(name, parent);
    Ref<SkillWidget> widget = go->AddComponent<SkillWidget>();
    widget->NameText = UiChild("Name", go->get_transform())->AddComponent<OrvanEngine::UI::Text>();
    widget->UsedMarker = UiChild("Used", go->get_transform())->AddComponent<OrvanEngine::UI::Image>();
    widget->Highlight = UiChild("Highlight", go->get_transform())->AddComponent<OrvanEngine::UI::Image>();
    return widget;
}

// A row as the prefab builds it: a background and two widgets.
Ref<SkillPairCell> MakeRow()
{
    Ref<OrvanEngine::GameObject> go = UiChild("Row", nullptr);
    Ref<SkillPairCell> cell = go->AddComponent<SkillPairCell>();
    cell->Background = UiChild("Background", go->get_transform())->AddComponent<OrvanEngine::UI::Image>();
    cell->First = MakeWidget("First", go->get_transform());
    cell->Second = MakeWidget("Second", go->get_transform());
    return cell;
}

// The pool's factory in this world: rows made in code, counted.
struct RowFactory final : IPoolFactory<Ref<SkillPairCell>>
{
    int32_t made = 0;
    Ref<SkillPairCell> Create() override
    {
        ++made;
        Ref<SkillPairCell> cell = MakeRow();
        cell->get_gameObject()->SetActive(false);
        return cell;
    }
    void ReleaseResources() override {}
    void Recycle(const Ref<SkillPairCell>& cell) override { cell->get_gameObject()->SetActive(false); }
    void Destroy(const Ref<SkillPairCell>& cell) override { OrvanEngine::Object::DestroyImmediate(cell->get_gameObject()); }
};

// The window hosting the list: what the content tells it.
class RecordingWindow : public CanvasMenuBase
{
public:
    std::vector<std::string> calls;
    void OnContentChanged(bool) override { calls.push_back("changed"); }
    void SetTitle(const std::string& title, const std::string& subtitle, const std::string& caption) override
    {
        calls.push_back("title " + title + "|" + subtitle + "|" + caption);
    }
};

void RegisterSkillPairTestClasses()
{
    OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameSkillPairTest.dll");
    img.Class<RecordingWindow>("Game.Test", "SkillPairRecordingWindow").Base<CanvasMenuBase>();
}

std::string Text(const Ref<OrvanEngine::UI::Text>& text) { return OrvanEngine::ToUTF8(text->get_text()); }

struct SkillPairWorld : GameWorld
{
    std::shared_ptr<SkillTable> savedTable;
    std::vector<int32_t> savedPairs;
    std::shared_ptr<GameSignalHub> events = std::make_shared<GameSignalHub>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<Character> hero = std::make_shared<Character>();
    std::shared_ptr<RowFactory> factory = std::make_shared<RowFactory>();
    std::shared_ptr<SkillPairCellPool> pool;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        RegisterSkillPairTestClasses();
        savedTable = TuningConfig::Definitions();
        savedPairs = TuningConfig::SkillPairs();
        TuningConfig::Definitions() = std::make_shared<SkillTable>(TextTable::FromText(kPairSkillRows, "skills"));
        model->player = std::make_shared<Player>();
        hero->Owner = model->player.get();
        model->player->characters = {hero};
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(events);
        pool = std::make_shared<SkillPairCellPool>(factory, 3, PoolGrowth::AddOne, false);
        Ui::ServiceRegistry::SetShared(Ui::UiService::SkillCellPool, pool);
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::SetShared(Ui::UiService::SkillCellPool, nullptr);
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
        ServiceRegistry::set_Game(nullptr);
        TuningConfig::Definitions() = savedTable;
        TuningConfig::SkillPairs() = savedPairs;
        pool = nullptr;
        GameWorld::TearDown();
    }

    // A list content with its row parent, hosted by a recording window; inactive until opened.
    Ref<SkillPairListContent> MakeList(Ref<RecordingWindow>* window)
    {
        Ref<OrvanEngine::GameObject> go = UiChild("Content26", nullptr);
        go->SetActive(false);
        Ref<SkillPairListContent> list = go->AddComponent<SkillPairListContent>();
        list->RowParent = UiChild("Rows", go->get_transform())->get_transform();
        *window = UiChild("Window32", nullptr)->AddComponent<RecordingWindow>();
        return list;
    }
};
} // namespace

// Names from the skill table upper-cased (a kind it lacks by its number), the in-use marker from the
// active hero, the highlights as asked, and the background on in the odd-row colour only for an odd row.
TEST_F(SkillPairWorld, ARowShowsBothSkillsMarksTheHerosAndTintsOnlyAnOddRow)
{
    hero->AbilityIds = {2};
    struct Case
    {
        int32_t a, b;
        bool odd;
        const char *nameA, *nameB;
        bool usedA, usedB;
    };
    const Case cases[] = {
        {2, 1, true, "WHIRL", "CLEAVE", true, false},
        {14, 11, false, "TOTEM", "SUMMON", false, false},
        {1, 77, true, "CLEAVE", "77", false, false},
    };
    for (const Case& c : cases)
    {
        Ref<SkillPairCell> row = MakeRow();
        row->Background->set_enabled(!c.odd);
        row->Setup(c.a, c.b, c.odd);
        EXPECT_EQ(Text(row->First->NameText), c.nameA);
        EXPECT_EQ(Text(row->Second->NameText), c.nameB);
        EXPECT_EQ(row->First->UsedMarker->get_enabled(), c.usedA) << c.nameA;
        EXPECT_EQ(row->Second->UsedMarker->get_enabled(), c.usedB) << c.nameB;
        EXPECT_FALSE(row->First->Highlight->get_enabled());
        EXPECT_EQ(row->Background->get_enabled(), c.odd) << c.nameA;
        if (c.odd)
        {
            const OrvanEngine::Color tint = row->Background->get_color();
            EXPECT_NEAR(tint.r * 255, 53, 1e-3);
            EXPECT_NEAR(tint.g * 255, 57, 1e-3);
            EXPECT_NEAR(tint.b * 255, 98, 1e-3);
            EXPECT_NEAR(tint.a, 0.2, 1e-6);
        }
        row->Refresh(true, false);
        EXPECT_TRUE(row->First->Highlight->get_enabled());
        EXPECT_FALSE(row->Second->Highlight->get_enabled());
        OrvanEngine::Object::DestroyImmediate(row->get_gameObject());
    }
    // A row without its parts (a cell the factory made without the prefab) takes a set-up and a refresh.
    Ref<OrvanEngine::GameObject> bare = UiChild("Bare", nullptr);
    Ref<SkillPairCell> empty = bare->AddComponent<SkillPairCell>();
    empty->Setup(1, 2, true);
    empty->Refresh(true, true);
    EXPECT_EQ(empty->get_SkillB(), 2);
    OrvanEngine::Object::DestroyImmediate(bare);
}

// The rows come from the pool once, for whole pairs, under the row parent in order, the first one odd;
// every refresh tells the window its content changed and its title, and redraws the rows.
TEST_F(SkillPairWorld, TheListTakesARowAPairFromThePoolOnceAndEveryRefreshRetitlesTheWindow)
{
    TuningConfig::SkillPairs() = {2, 1, 14, 11, 2};
    Ref<RecordingWindow> window;
    Ref<SkillPairListContent> list = MakeList(&window);
    list->get_gameObject()->SetActive(true);
    EXPECT_TRUE(list->get_IsBuilt()) << "the table was there when it woke";
    ASSERT_EQ(list->get_Cells().size(), 2u);
    EXPECT_EQ(factory->made, 3) << "the pool's first size";
    EXPECT_EQ(pool->CountFree(), 1);
    for (size_t r = 0; r < 2; ++r)
    {
        const Ref<SkillPairCell>& cell = list->get_Cells()[r];
        EXPECT_EQ(cell->get_transform()->get_parent(), list->RowParent);
        EXPECT_EQ(cell->get_transform()->GetSiblingIndex(), static_cast<int32_t>(r));
        EXPECT_TRUE(cell->get_gameObject()->get_activeSelf());
        EXPECT_EQ(cell->get_IsOddRow(), r == 0);
        EXPECT_EQ(cell->Background->get_enabled(), r == 0);
        EXPECT_EQ(cell->get_SkillA(), r == 0 ? 2 : 14);
        EXPECT_EQ(cell->get_SkillB(), r == 0 ? 1 : 11);
    }

    ScriptLogCapture log;
    for (int opening = 0; opening < 2; ++opening)
        list->Open(window, nullptr);
    EXPECT_EQ(list->get_Cells().size(), 2u) << "an opening builds no rows again";
    EXPECT_EQ(factory->made, 3);
    const std::vector<std::string> once = {"changed", "title SKILLS.PAIRS.TITLE||"};
    EXPECT_EQ(window->calls, (std::vector<std::string>{once[0], once[1], once[0], once[1]}));
    // Logged once: the second opening's rows read the same.
    EXPECT_EQ(MessagesWith(log, "Skill pairs: WHIRL CLEAVE | TOTEM SUMMON; tinted rows 1").size(), 1u);
    OrvanEngine::Object::DestroyImmediate(list->get_gameObject());
    OrvanEngine::Object::DestroyImmediate(window->get_gameObject());
}

// A table read after the content woke is built by the first opening; an empty one builds nothing.
TEST_F(SkillPairWorld, ATableReadAfterTheContentWokeIsBuiltByTheFirstOpening)
{
    TuningConfig::SkillPairs().clear();
    Ref<RecordingWindow> window;
    Ref<SkillPairListContent> list = MakeList(&window);
    list->get_gameObject()->SetActive(true);
    EXPECT_FALSE(list->get_IsBuilt());
    TuningConfig::SkillPairs() = {14, 11};
    list->Open(window, nullptr);
    ASSERT_EQ(list->get_Cells().size(), 1u);
    EXPECT_TRUE(list->get_Cells()[0]->get_IsOddRow());
    OrvanEngine::Object::DestroyImmediate(list->get_gameObject());
    OrvanEngine::Object::DestroyImmediate(window->get_gameObject());
}

// Event 33 while the list is enabled refreshes every row and re-sends the titles; a disabled list hears nothing.
TEST_F(SkillPairWorld, AnAbilityChangeRefreshesTheRowsOnlyWhileTheListIsEnabled)
{
    TuningConfig::SkillPairs() = {2, 1};
    Ref<RecordingWindow> window;
    Ref<SkillPairListContent> list = MakeList(&window);
    list->get_gameObject()->SetActive(true);
    list->Open(window, nullptr);
    const Ref<SkillPairCell> row = list->get_Cells().at(0);
    row->Refresh(true, true);
    EXPECT_FALSE(row->Second->UsedMarker->get_enabled());
    window->calls.clear();

    hero->AbilityIds = {1};
    events->RaiseCharacterAbilitiesChanged(hero.get());
    EXPECT_TRUE(row->Second->UsedMarker->get_enabled());
    EXPECT_FALSE(row->First->Highlight->get_enabled()) << "the list's refresh clears both flags";
    EXPECT_FALSE(row->Second->Highlight->get_enabled());
    EXPECT_EQ(window->calls.size(), 2u);

    list->get_gameObject()->SetActive(false);
    hero->AbilityIds = {2};
    events->RaiseCharacterAbilitiesChanged(hero.get());
    EXPECT_TRUE(row->Second->UsedMarker->get_enabled()) << "a disabled list is not refreshed";
    EXPECT_EQ(window->calls.size(), 2u);
    // Enabled again, it hears the event once, not twice.
    list->get_gameObject()->SetActive(true);
    window->calls.clear();
    events->RaiseCharacterAbilitiesChanged(hero.get());
    EXPECT_EQ(window->calls.size(), 2u);
    EXPECT_TRUE(row->First->UsedMarker->get_enabled());
    OrvanEngine::Object::DestroyImmediate(list->get_gameObject());
    OrvanEngine::Object::DestroyImmediate(window->get_gameObject());
}

// Both factories: a cell of their type (an empty one without the prefab), inactive, under the persistent
// root, named from the path and a running number; recycled ones are put away inactive, destroyed ones go.
TEST_F(SkillPairWorld, TheCellFactoriesMakeInactiveCellsUnderThePersistentRoot)
{
    const Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Persistent");
    Core::ServiceRegistry::set_PersistentRoot(root->get_transform());
    SkillPairCellFactory rows("Menus/NoSuchSkillPairCell", 12);
    SecondCellFactory widgets("Menus/NoSuchSkillWidget", 12);
    const Ref<SkillPairCell> row = rows.Create();
    const Ref<SkillWidget> widget = widgets.Create();
    for (const Ref<OrvanEngine::GameObject>& go : {row->get_gameObject(), widget->get_gameObject()})
    {
        EXPECT_FALSE(go->get_activeSelf());
        EXPECT_EQ(go->get_transform()->get_parent(), root->get_transform());
        EXPECT_EQ(go->get_layer(), 12);
        EXPECT_TRUE(go->GetComponent<OrvanEngine::RectTransform>());
    }
    EXPECT_EQ(OrvanEngine::ToUTF8(row->get_gameObject()->get_name()), "Menus/NoSuchSkillPairCell-1");
    EXPECT_EQ(OrvanEngine::ToUTF8(rows.Create()->get_gameObject()->get_name()), "Menus/NoSuchSkillPairCell-2");
    row->get_gameObject()->SetActive(true);
    rows.Recycle(row);
    EXPECT_FALSE(row->get_gameObject()->get_activeSelf());
    EXPECT_EQ(root->get_transform()->get_childCount(), 3);
    widgets.Destroy(widget);
    GameWorld::Frame();
    EXPECT_EQ(root->get_transform()->get_childCount(), 2);
    Core::ServiceRegistry::set_PersistentRoot(nullptr);
    OrvanEngine::Object::DestroyImmediate(root);
}
} // namespace Game::test
