// The mode screens' stat cells: a record fills its key's cell (icon, localised
// name, number in the cell's pattern), an unknown key changes nothing, marks are
// kept by key and Changed reaches its handlers only when it has any.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Hud/MainScreen/StatCellPanel.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// A sprite cache that reports every sheet as loaded, so loading and unloading have nothing to do.
// The tests decide what it holds by filling the map.
class StatSheet final : public Ui::ISpriteCache
{
public:
    std::map<std::string, Ref<OrvanEngine::Sprite>> sprites;
    bool IsSheetLoaded(const std::string&) override { return true; }
    void LoadSheet(const std::string&) override {}
    void UnloadSheet(const std::string&, bool) override {}
    Ref<OrvanEngine::Sprite> GetLoadedSprite(const std::string& sheet, const std::string& name) override
    {
        const auto it = sprites.find(name);
        // Another sheet's name gives null even when the sprite name is known, so a cell gets its
        // icon only by asking for ModeStatCell::kSheet.
        return sheet == ModeStatCell::kSheet && it != sprites.end() ? it->second : nullptr;
    }
};

struct StatCellPanelWorld : GameWorld
{
    std::shared_ptr<StatSheet> sheet = std::make_shared<StatSheet>();
    Ref<StatCellPanel> panel;

    void SetUp() override
    {
        GameWorld::SetUp();
        // The bindings and script classes are registered before the first UI component is added
        // below.
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        // The only sprite in the sheet; any other icon name, such as "stat_none", finds nothing.
        sheet->sprites["stat_stage"] = OrvanEngine::scripttest::MakeTestSprite({});
        Ui::ServiceRegistry::set_SpriteCache(sheet);
        Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Stats");
        // The tree is put together while switched off and switched on as the last step. The panel
        // is added before its cells exist, so it must not start until both have their key, icon
        // and texts.
        root->SetActive(false);
        root->AddComponent<OrvanEngine::RectTransform>();
        panel = root->AddComponent<StatCellPanel>();
        for (const char* key : {"stage", "best"})
        {
            Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(key);
            go->AddComponent<OrvanEngine::RectTransform>();
            go->get_transform()->SetParent(root->get_transform(), false);
            Ref<ModeStatCell> cell = go->AddComponent<ModeStatCell>();
            cell->Key = OrvanEngine::String::New(key);
            // Only "stage" gets a pattern. "best" goes without one, which is the case where the
            // bare number is shown.
            if (std::string(key) == "stage")
                cell->Pattern = OrvanEngine::String::New("#$value$");
            cell->Icon = go->AddComponent<OrvanEngine::UI::Image>();
            // Walks over the addresses of the cell's two text fields, so one loop body makes each
            // child object and stores its component straight into the field.
            for (Ref<OrvanEngine::UI::Text>* text : {&cell->NameText, &cell->ValueText})
            {
                Ref<OrvanEngine::GameObject> t = OrvanEngine::New<OrvanEngine::GameObject>("Text");
                t->AddComponent<OrvanEngine::RectTransform>();
                t->get_transform()->SetParent(go->get_transform(), false);
                *text = t->AddComponent<OrvanEngine::UI::Text>();
            }
        }
        root->SetActive(true);
    }
    void TearDown() override
    {
        // The panel reference is dropped and the registry emptied before the base fixture is torn
        // down, so this sheet does not stay registered for a later test.
        panel = nullptr;
        Ui::ServiceRegistry::set_SpriteCache(nullptr);
        GameWorld::TearDown();
    }
};

TEST_F(StatCellPanelWorld, ARecordFillsItsKeysCellAndAnUnknownKeyChangesNothing)
{
    // An assert, because the rows below use the cell that GetCell returns without checking it.
    ASSERT_EQ(panel->CellCount(), 2u);
    struct Case
    {
        const char* key;
        StatCellPanel::StatRecord record;
        const char* value;   // nullptr: the number alone
        bool icon;
    };
    // The order matters: the last row writes 0 over the 12 in "stage", and the check after the
    // loop expects to find that 0.
    const Case cases[] = {
        {"stage", {"stat_stage", "mode.stat.stage", 12}, "#$value$", true},
        {"best", {"stat_none", "mode.stat.best", 1500}, nullptr, false},   // a sprite the sheet lacks: no icon
        {"stage", {"stat_stage", "mode.stat.stage", 0}, "#$value$", true},
    };
    for (const Case& c : cases)
    {
        panel->SetCell(c.key, c.record);
        const Ref<ModeStatCell> cell = panel->GetCell(c.key);
        const std::string number = MenuHelper::FormatNumber(c.record.value);
        // The expected text is built with MenuHelper, so the row does not spell out how 1500 is
        // grouped. With a pattern the number takes the placeholder's place, so 0 in "#$value$"
        // reads "#0".
        EXPECT_EQ(cell->get_Value(), c.value ? MenuHelper::Replace(c.value, ModeStatCell::kValuePlaceholder, number) : number) << c.key;
        EXPECT_EQ(static_cast<bool>(cell->Icon->get_sprite()), c.icon) << c.key;
        // A key without a text reads as the key itself.
        EXPECT_FALSE(cell->get_Name().empty()) << c.key;
    }
    // The capture starts after the rows with known keys, so the one message counted belongs to
    // "nowhere".
    ScriptLogCapture log;
    panel->SetCell("nowhere", {"stat_stage", "mode.stat.stage", 5});
    EXPECT_EQ(MessagesWith(log, "no cell holds the key \"nowhere\"").size(), 1u);
    // The refused record carried the same icon and name as "stage" but the value 5; the cell still
    // shows its earlier 0.
    EXPECT_EQ(panel->GetCell("stage")->get_Value(), "#0");
}

TEST_F(StatCellPanelWorld, MarksAreKeptByKeyAndChangedReachesOnlyItsHandlers)
{
    EXPECT_FALSE(panel->IsMarked("stage"));
    panel->MarkKey("stage");
    // Marking a key a second time must neither fail nor take the mark off again.
    panel->MarkKey("stage");
    EXPECT_TRUE(panel->IsMarked("stage"));
    EXPECT_FALSE(panel->IsMarked("best"));
    panel->RaiseChanged();   // no handler: nothing happens
    int32_t raised = 0;
    // The handler is kept in a variable because the same one has to be given to -= as to +=. It
    // refers to the local counter, so it is removed before the test ends.
    const Event<>::Handler handler = Event<>::Handler::Lambda([&] { ++raised; });
    panel->Changed() += handler;
    panel->RaiseChanged();
    panel->Changed() -= handler;
    panel->RaiseChanged();
    // Changed is raised three times: before the handler is added, while it is there and after it
    // is removed. Only the middle one counts.
    EXPECT_EQ(raised, 1);
}
} // namespace
} // namespace Game::test
