// The rivals' list: where the milestones stand among the rows, the milestone table
// checked where it enters, the built list (ranks, tints, the player's own colour,
// greyed milestones, the pulse only on a change of medals) and the rival's notice.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Screens/Social/RankingList.h"
#include "Game/Screens/Social/RivalRanking.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Thresholds rise with the index, which the layout relies on: index 0 is the lowest milestone and
// ends the list. The last number is the kind, which picks the sprite in the table SetUp installs.
std::vector<RankMilestone> RivalMilestones() { return {{"Bronze", 0, 11}, {"Silver", 100, 1}, {"Gold", 300, 2}}; }

// Turns a layout into one line of text, so a whole order can be compared and printed at once; an
// empty layout gives an empty string.
std::string Joined(const std::vector<std::string>& steps)
{
    std::string text;
    for (const std::string& s : steps)
        text += (text.empty() ? "" : " ") + s;
    return text;
}

// Layout returns steps: m with a zero-based milestone index, r with a one-based rank. For a value
// of 50, Gold (300) and Silver (100) are not reached, so m2 goes before r1 and m1 before r2, and
// m0 closes the list. At 150 Silver is reached and gets no step.
TEST(RivalLayout, EachMilestoneStandsBeforeTheRowsItPrecedesAndTheFirstEndsTheList)
{
    struct Case
    {
        double value;
        size_t entries;
        const char* order;
    };
    const Case cases[] = {
        // None but the first reached: the others above the first rows, highest first.
        {50, 10, "m2 r1 m1 r2 r3 r4 r5 r6 r7 r8 r9 r10 m0"},
        {150, 10, "m2 r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 m0"},
        // A value exactly at a threshold reaches it.
        {300, 10, "r1 r2 r3 r4 r5 r6 r7 r8 r9 r10 m0"},
        // Below even the first: it is placed among the rows and again at the end.
        {-1, 3, "m2 r1 m1 r2 m0 r3 m0"},
        // More milestones to place than rows: only one before each row.
        {-1, 1, "m2 r1 m0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Joined(RivalRankingContent::Layout(RivalMilestones(), c.entries, c.value)), c.order) << c.value << " over " << c.entries;
    // Without milestones there are no steps at all, not even for the ten rows. Parse refuses an
    // empty milestone list, so a parsed table does not lead here.
    EXPECT_TRUE(RivalRankingContent::Layout({}, 10, 0).empty());
}

TEST(RivalLayout, TheMilestoneTableIsRefusedByFieldWhereItEnters)
{
    // The second milestone has no text and is still accepted: the name is optional, unlike the
    // kind, which must have a sprite.
    const RankMilestoneTable table = RankMilestoneTable::Parse(
        R"({"milestones": [{"text": "Bronze", "threshold": 0, "kind": 11}, {"threshold": 100, "kind": 1}],
            "milestoneKindSprites": [{"kind": 11, "sprite": "medal.bronze"}, {"kind": 1, "sprite": "medal.silver"}]})");
    ASSERT_EQ(table.Milestones.size(), 2u);
    EXPECT_EQ(table.Milestones[1].Threshold, 100);
    EXPECT_EQ(table.KindSprites.at(11), "medal.bronze");
    struct Case
    {
        const char* json;
        const char* field;
    };
    // Each message must name the entry and field at fault. The kind 4294967297 is 2^32 + 1: cut to
    // 32 bits it would become 1 and match the listed sprite, so the range has to be checked before
    // narrowing. 1e999 does not fit a double and is already refused by the JSON parser.
    const Case cases[] = {
        {R"({"milestones": [], "milestoneKindSprites": []})", "milestones: the list is empty"},
        {R"({"milestones": [{"threshold": 0, "kind": 3}], "milestoneKindSprites": [{"kind": 1, "sprite": "a"}]})",
         "milestones[0].kind: 3 has no sprite in milestoneKindSprites"},
        {R"({"milestones": [{"threshold": 0, "kind": 1}], "milestoneKindSprites": [{"kind": 1, "sprite": "a"}, {"kind": 1, "sprite": "b"}]})",
         "milestoneKindSprites[1].kind: 1 is listed twice"},
        {R"({"milestones": [{"threshold": 1e999, "kind": 1}], "milestoneKindSprites": [{"kind": 1, "sprite": "a"}]})",
         "Number too big"},
        {R"({"milestones": [{"threshold": 0, "kind": 4294967297}], "milestoneKindSprites": [{"kind": 1, "sprite": "a"}]})",
         "milestones[0].kind: 4294967297 has no sprite"},
        {R"({"milestones": [{"threshold": 0, "kind": 1}], "milestoneKindSprites": [{"kind": 1, "sprite": ""}]})", "milestoneKindSprites[0].sprite: empty"},
        {R"([1, 2])", "Config/RankMilestones: "},
    };
    for (const Case& c : cases)
    {
        try
        {
            RankMilestoneTable::Parse(c.json);
            // Reached only if Parse returned. ADD_FAILURE records the failure without throwing, so
            // the catch below does not swallow it and the remaining cases still run.
            ADD_FAILURE() << "accepted " << c.json;
        }
        catch (const std::exception& e)
        {
            // The expected text may stand anywhere in the message, so context put around it does
            // not matter.
            EXPECT_NE(ErrorMessage(e).find(c.field), std::string::npos) << ErrorMessage(e);
        }
    }
}

// Rows and cells made in code; given back, a row stays an inactive child of the list.
template <class Cell>
class RivalCellFactory final : public IPoolFactory<Ref<OrvanEngine::GameObject>>
{
public:
    // Counts of cells created and given back; the tests read them to see that a rebuild takes
    // cells from the pool instead of making new ones.
    int32_t made = 0, recycled = 0;
    Ref<OrvanEngine::GameObject> Create() override
    {
        ++made;
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Cell");
        go->AddComponent<OrvanEngine::RectTransform>();
        Ref<Cell> cell = go->AddComponent<Cell>();
        // The two cell types have different parts, so the choice must be made at compile time:
        // with a plain if, each instantiation would also compile the other type's fields and fail.
        if constexpr (std::is_same_v<Cell, RivalRow>)
        {
            cell->Background = go->AddComponent<OrvanEngine::UI::Image>();
            cell->NameLabel = Part<OrvanEngine::UI::Text>("Name", go);
            cell->ScoreLabel = Part<OrvanEngine::UI::Text>("Score", go);
            cell->RankLabel = Part<OrvanEngine::UI::Text>("Rank", go);
        }
        else
        {
            cell->ValueLabel = Part<OrvanEngine::UI::Text>("Value", go);
            cell->Icon = Part<OrvanEngine::UI::Image>("Icon", go);
        }
        // A new cell starts inactive, the same state Recycle leaves one in, so the list meets no
        // difference between a fresh cell and a reused one.
        go->SetActive(false);
        return go;
    }
    void ReleaseResources() override {}
    void Recycle(const Ref<OrvanEngine::GameObject>& item) override
    {
        ++recycled;
        item->SetActive(false);
    }
    void Destroy(const Ref<OrvanEngine::GameObject>& item) override { OrvanEngine::Object::Destroy(item); }

    template <class T>
    static Ref<T> Part(const char* name, const Ref<OrvanEngine::GameObject>& parent)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        return go->AddComponent<T>();
    }
};

// Stands in for the running game around one RivalRankingContent: texts, grey material, cell pools,
// signal hub, player and milestone table are process-wide and are installed before the content is
// created. TearDown disables the content while they still exist and then removes them.
struct RivalWorld : GameWorld
{
    SavedTextTable saved;
    std::shared_ptr<RivalCellFactory<RivalRow>> rows = std::make_shared<RivalCellFactory<RivalRow>>();
    std::shared_ptr<RivalCellFactory<RankMilestoneCell>> cells = std::make_shared<RivalCellFactory<RankMilestoneCell>>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<Player> player = std::make_shared<Player>();
    Ref<OrvanEngine::Material> grey;
    Ref<RivalRankingContent> content;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        auto texts = std::make_shared<LocalizedTextTable::Texts>();
        texts->Add("rivals.title", "Rivals");
        texts->Add("rivals.you", "You");
        texts->Add("rivals.notice.message", "Reach level $level$ to pass $name$!");
        // Nine rivals have a name here; together with the player they make the ten rows the tests
        // expect.
        for (int i = 1; i <= 9; ++i)
            texts->Add("Ranking.Rival" + std::to_string(i), "Rival " + std::to_string(i));
        LocalizedText::SetTable(LocalizedTextTable(texts, false));
        // A material object of its own, so the tests can tell a greyed icon by comparing pointers.
        grey = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
        Ui::ServiceRegistry::set_DisabledMaterial(grey);
        // Ten rows are as many as one list shows, so the pool need not grow as long as a rebuild
        // gives its rows back first.
        Ui::ServiceRegistry::SetShared(Ui::UiService::RivalRowPool, std::make_shared<Ui::CellPool>(rows, 10, PoolGrowth::AddOne, false));
        Ui::ServiceRegistry::SetShared(Ui::UiService::RankMilestonePool, std::make_shared<Ui::CellPool>(cells, 3, PoolGrowth::AddOne, false));
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        model->player = player;
        ServiceRegistry::set_Game(model);
        RankMilestoneTable table;
        table.Milestones = RivalMilestones();
        table.KindSprites = {{11, "medal.bronze"}, {1, "medal.silver"}, {2, "medal.gold"}};
        RankMilestoneTable::SetForTesting(table);
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Rivals");
        go->AddComponent<OrvanEngine::RectTransform>();
        content = go->AddComponent<RivalRankingContent>();
        Ref<OrvanEngine::GameObject> list = OrvanEngine::New<OrvanEngine::GameObject>("Rows");
        list->AddComponent<OrvanEngine::RectTransform>();
        list->get_transform()->SetParent(go->get_transform(), false);
        // Rows and milestones become children of this inner object, so its child count is the
        // length of the list.
        content->Content = list->GetComponent<OrvanEngine::RectTransform>();
        // No engine loop runs in the test, so the life-cycle calls are made by hand, after the
        // Content field has been set.
        content->Awake();
        content->OnEnable();
    }
    void TearDown() override
    {
        content->OnDisable();
        RankMilestoneTable::Clear();
        ServiceRegistry::set_Game(nullptr);
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
        Ui::ServiceRegistry::SetShared(Ui::UiService::RivalRowPool, nullptr);
        Ui::ServiceRegistry::SetShared(Ui::UiService::RankMilestonePool, nullptr);
        Ui::ServiceRegistry::set_DisabledMaterial(nullptr);
        saved.Restore();
        GameWorld::TearDown();
    }
    // Opens the list and runs its opening routine to the end without waiting for frames. A null
    // routine skips the loop, so the content may also have nothing to run.
    void Open()
    {
        content->Open(nullptr, nullptr);
        for (OrvanEngine::Enumerator open = content->OpenRoutine(nullptr); open && open->MoveNext();)
        {
        }
    }
};

TEST_F(RivalWorld, TheRivalsAndThePlayerAreRankedWithTheMilestonesBetweenAndThePlayersOwnColour)
{
    // 150 medals reach Bronze (0) and Silver (100) but not Gold (300). The layout is m2, ten rows,
    // m0: two milestone cells and twelve children in all.
    player->SetCurrency(CurrencyKind::Medals, 150);
    Open();
    const std::vector<Ref<RivalRow>>& shown = content->get_Rows();
    ASSERT_EQ(shown.size(), 10u);
    ASSERT_EQ(content->get_Milestones().size(), 2u);
    // Gold (not reached) before the first row, bronze at the end: eleven places before the player's row.
    EXPECT_EQ(content->Content->get_childCount(), 12);
    for (size_t i = 0; i < shown.size(); ++i)
    {
        EXPECT_EQ(shown[i]->get_Rank(), static_cast<int32_t>(i) + 1);
        EXPECT_EQ(shown[i]->RankLabel->get_text()->ToUTF8(), std::to_string(i + 1) + ".");
    }
    EXPECT_EQ(shown[0]->NameLabel->get_text()->ToUTF8(), "Rival 1");
    // The score column does not show medals: the player has 150 of them, and the own row still
    // shows 1 further down.
    EXPECT_EQ(shown[0]->ScoreLabel->get_text()->ToUTF8(), "590");
    // The first row is the list's second child: an even place, the second tint.
    EXPECT_NEAR(shown[0]->Background->get_color().r, 53 / 255.0f, 1e-6f);
    // The second row is the list's third child, an odd place, so it gets the other tint. Places
    // count milestones too, so a milestone between two rows shifts the pattern.
    EXPECT_NEAR(shown[1]->Background->get_color().r, 34 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(shown[1]->Background->get_color().a, 0.2f);
    const Ref<RivalRow>& own = shown[9];
    EXPECT_TRUE(own->get_IsPlayer());
    EXPECT_EQ(own->NameLabel->get_text()->ToUTF8(), "You");
    EXPECT_EQ(own->ScoreLabel->get_text()->ToUTF8(), "1");
    // The own row is opaque and has its own colour in place of the tint its position would give,
    // which has an alpha of 0.2.
    const OrvanEngine::Color colour = own->Background->get_color();
    EXPECT_NEAR(colour.r, 98 / 255.0f, 1e-6f);
    EXPECT_NEAR(colour.g, 96 / 255.0f, 1e-6f);
    EXPECT_NEAR(colour.b, 169 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(colour.a, 1.0f);
    // Cells are kept in the order they are shown, the reverse of the table here: Gold first,
    // Bronze last.
    const Ref<RankMilestoneCell>& gold = content->get_Milestones()[0];
    const Ref<RankMilestoneCell>& bronze = content->get_Milestones()[1];
    EXPECT_EQ(gold->get_Milestone().Threshold, 300);
    EXPECT_EQ(gold->ValueLabel->get_text()->ToUTF8(), "300");
    EXPECT_EQ(gold->Icon->get_material(), grey);
    EXPECT_TRUE(bronze->get_Reached());
    EXPECT_NE(bronze->Icon->get_material(), grey);

    // Closing empties both lists and hands every cell back: ten rows and two milestones.
    content->Close();
    EXPECT_TRUE(content->get_Rows().empty());
    EXPECT_TRUE(content->get_Milestones().empty());
    EXPECT_EQ(rows->recycled, 10);
    EXPECT_EQ(cells->recycled, 2);
}

TEST_F(RivalWorld, OnlyAChangeOfMedalsSinceTheLastBuildPulsesThePlayersRow)
{
    player->SetCurrency(CurrencyKind::Medals, 10);
    Open();
    // The first build pulses because the player already has medals, and it stores their number,
    // 10, as the value to compare with next time.
    EXPECT_TRUE(content->get_Rows().back()->get_Pulsing());
    EXPECT_EQ(content->get_LastValue(), 10);
    // Closing does not forget that value, so opening again with the same 10 medals leaves the row
    // still.
    content->Close();
    Open();
    EXPECT_FALSE(content->get_Rows().back()->get_Pulsing());
    // An item's new level rebuilds the list; the medals gained since pulse it.
    player->SetCurrency(CurrencyKind::Medals, 120);
    // The signal reaches the open list directly, without Close or Open. Still ten rows, not
    // twenty, and still ten made in total: the old rows went back to the pool before the new ones
    // were taken.
    ServiceRegistry::get_Events()->RaiseItemLevelIncremented(nullptr, nullptr);
    ASSERT_EQ(content->get_Rows().size(), 10u);
    EXPECT_TRUE(content->get_Rows().back()->get_Pulsing());
    // With 10 medals Silver and Gold were both ahead and Bronze closed the list, three cells; 120
    // medals pass Silver, so two remain.
    EXPECT_EQ(content->get_Milestones().size(), 2u);
    EXPECT_EQ(rows->made, 10);
}

TEST_F(RivalWorld, ANoticeNamesTheEntryAndTheLevelPastItsScore)
{
    struct Case
    {
        const char* name;
        // Tells whether the name is a key to look up in the text table or is shown as it is.
        bool key;
        int32_t level;
        const char* message;
    };
    // The level asked for is one more than the entry's: 289 gives 290. Angle brackets are taken
    // out of the name before it is inserted, so its tags turn into ordinary characters, while the
    // colour tags the message adds itself keep working.
    const Case cases[] = {
        {"Ranking.Rival3", true, 289, "Reach level <color=#FDEDBA>290</color> to pass <color=#FDEDBA>Rival 3</color>!"},
        // A score of 0 asks for level 1.
        {"Ada", false, 0, "Reach level <color=#FDEDBA>1</color> to pass <color=#FDEDBA>Ada</color>!"},
        // A name's own markup is not obeyed inside the message's.
        {"<size=500>Eve</size>", false, 7, "Reach level <color=#FDEDBA>8</color> to pass <color=#FDEDBA>size=500Eve/size</color>!"},
    };
    for (const Case& c : cases)
    {
        RankingEntry entry;
        entry.Name = c.name;
        entry.NameIsKey = c.key;
        entry.Level = c.level;
        EXPECT_EQ(RivalNoticeContent::Message(entry), c.message) << c.name;
    }
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("NoticeObject");
    go->AddComponent<OrvanEngine::RectTransform>();
    Ref<RivalNoticeContent> notice = go->AddComponent<RivalNoticeContent>();
    notice->MessageLabel = RivalCellFactory<RivalRow>::Part<OrvanEngine::UI::Text>("Message", go);
    notice->Awake();
    Ref<RivalNoticeContent::Parameters> p = OrvanEngine::New<RivalNoticeContent::Parameters>();
    // The second default rival has the name key for "Rival 2" and a level of 448, hence the 449 in
    // the message.
    p->Entry = RankingDefaults::RivalEntries()[1];
    notice->Open(nullptr, p);
    // The entry's name, not the content object's.
    EXPECT_EQ(notice->MessageLabel->get_text()->ToUTF8(), "Reach level <color=#FDEDBA>449</color> to pass <color=#FDEDBA>Rival 2</color>!");
    // Parameters of another content's type are refused with an exception instead of being read as
    // if they were a notice's.
    EXPECT_THROW(notice->Open(nullptr, OrvanEngine::New<RankingList::Parameters>()), std::exception);
}
} // namespace
} // namespace Game::test
