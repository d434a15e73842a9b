// The achievements screen: the status cell's eleven looks, the achievement log's
// levels and claims (stored in the player's record), and the menu (one pooled row
// per achievement striped by its place, the platform view behind a sign-in, the
// list marked dirty only by a gain, a claim by the row's cell).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/Achievements/AchievementLog.h"
#include "Game/AppServices/Achievements/AchievementReporter.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/GameCenterService.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Screens/Social/AchievementsMenu.h"
#include "Game/Screens/Social/RankingList.h"
#include "Game/Screens/Widgets/StatusCell.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Tests/CountedSaveFiles.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using App::AchievementLog;
using App::AchievementTable;
using OrvanEngine::Ref;

// Every sprite of the common sheet by name.
class StatusSheet final : public Ui::ISpriteCache
{
public:
    // Filled by the fixture with one sprite per name. A test erases an entry to play a sprite the
    // cache lacks.
    std::map<std::string, Ref<OrvanEngine::Sprite>> sprites;
    bool IsSheetLoaded(const std::string&) override { return true; }
    void LoadSheet(const std::string&) override {}
    void UnloadSheet(const std::string&, bool) override {}
    // Gives null for another sheet as well as for an unknown name, so a cell that asks the wrong
    // sheet shows up as an empty image in the sprite checks.
    Ref<OrvanEngine::Sprite> GetLoadedSprite(const std::string& sheet, const std::string& sprite) override
    {
        const auto found = sprites.find(sprite);
        return sheet == StatusCellSprites::kSheet && found != sprites.end() ? found->second : nullptr;
    }
};

// Makes a child with its RectTransform already in place, because the labels and the scrolling
// content are read through that component.
Ref<OrvanEngine::GameObject> AchievementObject(const char* name, const Ref<OrvanEngine::GameObject>& parent)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    go->AddComponent<OrvanEngine::RectTransform>();
    go->get_transform()->SetParent(parent->get_transform(), false);
    return go;
}

template <class T>
Ref<T> AchievementPart(const char* name, const Ref<OrvanEngine::GameObject>& parent)
{
    return AchievementObject(name, parent)->AddComponent<T>();
}

// Builds by hand the hierarchy a status cell expects: frame and button on the cell's own object,
// the background below it, and two groups holding one layout each. The two labels share a name but
// hang under different groups, so they are told apart by field and not by name.
Ref<StatusCell> MakeStatusCell(const Ref<OrvanEngine::GameObject>& parent)
{
    Ref<StatusCell> cell = AchievementPart<StatusCell>("Cell", parent);
    const Ref<OrvanEngine::GameObject> go = cell->get_gameObject();
    cell->Frame = go->AddComponent<OrvanEngine::UI::Image>();
    cell->Button = go->AddComponent<OrvanEngine::UI::Button>();
    cell->Background = AchievementPart<OrvanEngine::UI::Image>("Background", go);
    cell->IconGroup = AchievementObject("IconGroup", go);
    cell->TextGroup = AchievementObject("TextGroup", go);
    cell->Icon = AchievementPart<OrvanEngine::UI::Image>("Icon", cell->IconGroup);
    cell->IconLabel = AchievementPart<OrvanEngine::UI::Text>("Label", cell->IconGroup);
    cell->TextLabel = AchievementPart<OrvanEngine::UI::Text>("Label", cell->TextGroup);
    // Runs after all the fields are filled, so that Awake finds a complete cell.
    cell->Awake();
    return cell;
}

// Rows made in code; given back, a row stays an inactive child of the list, as the game's pool leaves it.
class AchievementRowFactory final : public IPoolFactory<Ref<OrvanEngine::GameObject>>
{
public:
    // Counts the rows built, not the rows handed out. A reopened list that reuses its pooled rows
    // leaves the number unchanged.
    int32_t made = 0;
    Ref<OrvanEngine::GameObject> Create() override
    {
        ++made;
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Row");
        go->AddComponent<OrvanEngine::RectTransform>();
        Ref<AchievementRow> row = go->AddComponent<AchievementRow>();
        row->Background = go->AddComponent<OrvanEngine::UI::Image>();
        row->NameLabel = AchievementPart<OrvanEngine::UI::Text>("Name", go);
        row->LevelLabel = AchievementPart<OrvanEngine::UI::Text>("Level", go);
        row->Cell = MakeStatusCell(go);
        // The row's claim button is the cell's own button, so the cell state that makes the button
        // pressable or not also decides whether the row can be pressed.
        row->ClaimButton = row->Cell->Button.As<OrvanEngine::UI::Button>();
        // A new row starts inactive, the same condition in which Recycle leaves a used one, so
        // whoever takes a row from the pool has to activate it in both cases.
        go->SetActive(false);
        return go;
    }
    void ReleaseResources() override {}
    // Only deactivates and keeps the parent. Old rows therefore still count among the list's
    // children at the next opening, which is why the stripes can't be taken from the child count.
    void Recycle(const Ref<OrvanEngine::GameObject>& item) override { item->SetActive(false); }
    void Destroy(const Ref<OrvanEngine::GameObject>& item) override { OrvanEngine::Object::Destroy(item); }
};

struct AchievementsWorld : GameWorld
{
    // Constructed with the fixture, before SetUp replaces the localized texts. TearDown calls
    // Restore on it.
    SavedTextTable saved;
    std::shared_ptr<StatusSheet> sheet = std::make_shared<StatusSheet>();
    std::shared_ptr<AchievementRowFactory> factory = std::make_shared<AchievementRowFactory>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<Player> player = std::make_shared<Player>();
    // Compared by identity: a graphic counts as greyed when its material is this very object.
    Ref<OrvanEngine::Material> grey;
    Ref<OrvanEngine::GameObject> app;
    Ref<Core::TestGameCenterService> service;
    std::shared_ptr<CountedSaveFiles> saves = std::make_shared<CountedSaveFiles>();
    // Holds the save files that were current before the test, to be put back in TearDown.
    std::shared_ptr<ISaveFiles> keptSaves;

    void SetUp() override
    {
        GameWorld::SetUp();
        // The test service reads its account preference from this device.
        CoreTestDevice::Reset();
        // Has to be read before the next line overwrites the current save files, otherwise
        // TearDown would have nothing to put back.
        keptSaves = ISaveFiles::Current();
        ISaveFiles::Current() = saves;
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        auto texts = std::make_shared<LocalizedTextTable::Texts>();
        // The words between dollar signs are filled in by the screen. With a count of 5 the floor
        // text becomes "Reach floor 5", which the menu test compares literally.
        texts->Add("achievements.title", "Achievements");
        texts->Add("achievements.measure.floor", "Reach floor $count$");
        texts->Add("achievements.measure.kills", "Defeat $count$ foes");
        texts->Add("achievements.level", "Level $level$ of $highest$");
        texts->Add("achievements.claim", "Claim");
        texts->Add("achievements.done", "Done");
        LocalizedText::SetTable(LocalizedTextTable(texts, false));
        for (const char* name : StatusCellSprites::kAll)
            sheet->sprites[name] = OrvanEngine::scripttest::MakeTestSprite({});
        Ui::ServiceRegistry::set_SpriteCache(sheet);
        // A copy of the default material and not the default itself; with the same object, the
        // greyed and the plain look could not be told apart.
        grey = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
        Ui::ServiceRegistry::set_DisabledMaterial(grey);
        // The menu draws its rows from this shared pool, so the factory's counter sees each row
        // that is built for it.
        Ui::ServiceRegistry::SetShared(Ui::UiService::ContentCellPool, std::make_shared<Ui::CellPool>(factory, 1, PoolGrowth::AddOne, false));
        // Two separate hubs: currency changes travel through this one, social session changes
        // through the core one below. Both must be set before MakeMenu enables the menu.
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        Core::ServiceRegistry::set_Events(std::make_shared<CoreEventHub>());
        app = OrvanEngine::New<OrvanEngine::GameObject>("App");
        service = app->AddComponent<Core::TestGameCenterService>();
        // Each test starts signed out, so the first press of the platform button has to go through
        // a sign-in.
        service->State = Core::IGameCenterService::kSignedOut;
        Core::ServiceRegistry::set_GameCenter(service);
        model->player = player;
        ServiceRegistry::set_Game(model);
        // Three achievements with three levels each. The number is the target of level 1, and
        // level n asks for n times as much: floor_5 wants floors 5, 10 and 15, kills_10 wants 10,
        // 20 and 30 kills.
        AchievementTable::SetForTesting({{"floor_5", "", "floor", 5}, {"kills_10", "", "kills", 10}, {"floor_20", "", "floor", 20}}, 3);
    }
    void TearDown() override
    {
        AchievementTable::Clear();
        ServiceRegistry::set_Game(nullptr);
        // The registry lets go of the service before its object is destroyed below, so it is never
        // left holding a destroyed component.
        Core::ServiceRegistry::set_GameCenter(Ref<Core::TestGameCenterService>());
        Core::ServiceRegistry::set_Events(nullptr);
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
        Ui::ServiceRegistry::SetShared(Ui::UiService::ContentCellPool, nullptr);
        Ui::ServiceRegistry::set_DisabledMaterial(nullptr);
        Ui::ServiceRegistry::set_SpriteCache(nullptr);
        OrvanEngine::Object::DestroyImmediate(app);
        ISaveFiles::Current() = keptSaves;
        saved.Restore();
        GameWorld::TearDown();
    }

    // Gives back a menu that is awake and listening but not yet opened, so it has no rows until
    // RunOpen. Content is set before Awake. Tests call OnDisable themselves when they are done
    // with it.
    Ref<AchievementsMenu> MakeMenu()
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Achievements");
        go->AddComponent<OrvanEngine::RectTransform>();
        Ref<AchievementsMenu> menu = go->AddComponent<AchievementsMenu>();
        menu->Content = AchievementObject("Rows", go)->GetComponent<OrvanEngine::RectTransform>();
        menu->Awake();
        menu->OnEnable();
        return menu;
    }
    // Opens the menu and then steps the opening routine to its end in one go. What the routine
    // yields is ignored, so no frames pass. A null routine simply skips the loop.
    static void RunOpen(const Ref<AchievementsMenu>& menu, const Ref<OrvanEngine::ScriptObject>& parameters)
    {
        menu->Open(nullptr, parameters);
        for (OrvanEngine::Enumerator open = menu->OpenRoutine(parameters); open && open->MoveNext();)
        {
        }
    }
};

TEST_F(AchievementsWorld, EachStatusCellStateSetsItsLookAndOtherNumbersAreOnlyStored)
{
    Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Root");
    root->AddComponent<OrvanEngine::RectTransform>();
    Ref<StatusCell> cell = MakeStatusCell(root);
    using S = StatusCellSprites;
    // The full look expected for one state. Colour parts are given as 0 to 255 and divided by 255
    // for the comparison; the tolerance of 1e-6 is far below one step (about 0.0039), so a value
    // off by one fails.
    struct Case
    {
        int32_t state;
        bool interactable;
        const char* background;
        bool backgroundGrey;
        const char* frame;
        int r, g, b;
        bool frameGrey;
    };
    // The order matters, because one cell runs through all the cases and each state has to undo
    // the one before. From 7 to 8 the grey background sprite stays while the grey material must go
    // and the button must become pressable again.
    const Case cases[] = {
        {1, true, S::kGreen, false, S::kFrameA, 98, 154, 19, false},    {2, false, S::kGrey, true, S::kFrameA, 93, 103, 113, true},
        {3, true, S::kOrange, false, S::kFrameB, 255, 160, 8, false},   {4, false, S::kGrey, true, S::kFrameB, 93, 103, 113, true},
        // Greyed behind, the frame's material kept plain.
        {5, false, S::kGrey, true, S::kFrameD, 93, 103, 113, false},    {6, true, S::kGreen, false, S::kFrameC, 98, 154, 19, false},
        {7, false, S::kGrey, true, S::kFrameC, 93, 103, 113, true},
        // Pressable on the grey background, plain material, the blue frame.
        {8, true, S::kGrey, false, S::kFrameB, 73, 90, 133, false},     {9, true, S::kOrange, false, S::kFrameB, 255, 160, 8, false},
        {10, true, S::kGreen, false, S::kFrameB, 98, 154, 19, false},   {11, false, S::kGrey, true, S::kFrameB, 93, 103, 113, true},
        // Coming back from a greyed state (11) restores the plain material on both.
        {1, true, S::kGreen, false, S::kFrameA, 98, 154, 19, false},
    };
    for (const Case& c : cases)
    {
        cell->SetState(c.state);
        EXPECT_EQ(cell->get_State(), c.state);
        EXPECT_EQ(cell->Button->get_interactable(), c.interactable) << c.state;
        EXPECT_EQ(cell->Background->get_sprite(), sheet->sprites[c.background]) << c.state;
        // Tested in both directions: the grey material must be there when expected and must be
        // gone when not.
        EXPECT_EQ(cell->Background->get_material() == grey, c.backgroundGrey) << c.state;
        EXPECT_EQ(cell->Frame->get_sprite(), sheet->sprites[c.frame]) << c.state;
        EXPECT_EQ(cell->Frame->get_material() == grey, c.frameGrey) << c.state;
        const OrvanEngine::Color colour = cell->Frame->get_color();
        EXPECT_NEAR(colour.r, c.r / 255.0f, 1e-6f) << c.state;
        EXPECT_NEAR(colour.g, c.g / 255.0f, 1e-6f) << c.state;
        EXPECT_NEAR(colour.b, c.b / 255.0f, 1e-6f) << c.state;
        EXPECT_FLOAT_EQ(colour.a, 1.0f);
    }
    // 0 and 12 are stored, the look stays state 3's; the setter alone stores too.
    cell->SetState(3);
    // Numbers on both sides of the range 1 to 11. The orange background and the pressable button
    // both come from state 3, so any change of look would show.
    for (const int32_t other : {0, 12, -1})
    {
        cell->SetState(other);
        EXPECT_EQ(cell->get_State(), other);
        EXPECT_EQ(cell->Background->get_sprite(), sheet->sprites[S::kOrange]) << other;
        EXPECT_TRUE(cell->Button->get_interactable()) << other;
    }
    // State 2 would disable the button. That it stays pressable shows the setter stores the number
    // without applying the look.
    cell->set_State(2);
    EXPECT_EQ(cell->get_State(), 2);
    EXPECT_TRUE(cell->Button->get_interactable());
    // A sprite the cache lacks leaves the image empty.
    sheet->sprites.erase(S::kGreen);
    cell->SetState(1);
    // The background was still orange from state 3, so an empty sprite means it was really cleared
    // and not just left alone.
    EXPECT_FALSE(cell->Background->get_sprite());

    // One call sets the state, the visible group, the label and the icon. The frame sprite serves
    // as the icon only because it is at hand and easy to recognise.
    cell->ShowIconLayout(4, "Icon", sheet->sprites[S::kFrameA]);
    EXPECT_TRUE(cell->IconGroup->get_activeSelf());
    EXPECT_FALSE(cell->TextGroup->get_activeSelf());
    EXPECT_EQ(cell->IconLabel->get_text()->ToUTF8(), "Icon");
    EXPECT_FLOAT_EQ(cell->IconLabel->get_rectTransform()->get_anchoredPosition().x, 20.0f);
    EXPECT_FLOAT_EQ(cell->IconLabel->get_rectTransform()->get_anchoredPosition().y, -40.0f);
    EXPECT_EQ(cell->Icon->get_sprite(), sheet->sprites[S::kFrameA]);
    EXPECT_EQ(cell->get_State(), 4);
    // Follows the icon layout on purpose: the call has to hide the other group as well as show its
    // own.
    cell->ShowTextLayout(8, "Text");
    EXPECT_FALSE(cell->IconGroup->get_activeSelf());
    EXPECT_TRUE(cell->TextGroup->get_activeSelf());
    EXPECT_EQ(cell->TextLabel->get_text()->ToUTF8(), "Text");
    // Switches off the components, which is why the checks below read their enabled flags and not
    // the active state of the objects.
    cell->SetPartsEnabled(false);
    EXPECT_FALSE(cell->Button->get_enabled());
    EXPECT_FALSE(cell->Frame->get_enabled());
    EXPECT_FALSE(cell->TextLabel->get_enabled());
}

// The level is the stored claims plus one, held between 1 and 3. It is claimable when the floor
// reaches 5 times the level and fewer than three claims are stored. With 2 claims the level is 3
// and asks for 15; with 3 claims it is still 3, but floor 1000 no longer helps.
TEST_F(AchievementsWorld, LevelsFollowTheClaimsAndALevelIsClaimableOnceItsTargetIsReached)
{
    struct Case
    {
        // The marker for no entry must differ from -4, which is really stored and tests how a
        // negative count is read.
        int32_t claims;   // -100: none stored
        int32_t floor;    // the floor number reached
        int32_t level;
        bool claimable;
        const char* why;
    };
    const Case cases[] = {
        {-100, 1, 1, false, "never claimed, floor 5 not reached"},
        {-100, 5, 1, true, "never claimed, level 1 asks for floor 5"},
        {1, 9, 2, false, "level 2 asks for floor 10"},
        {1, 10, 2, true, "floor 10 reached"},
        {2, 15, 3, true, "level 3 asks for floor 15"},
        {3, 1000, 3, false, "every level claimed"},
        {7, 1000, 3, false, "claims past the highest level stay at it"},
        {-4, 5, 1, true, "a negative stored count reads as none"},
    };
    for (const Case& c : cases)
    {
        Player p;
        // The index starts at 0 and the floor number at 1, so floor 5 is index 4. The assertion
        // below confirms the conversion before any level is judged by it.
        p.floorIndex = c.floor - 1;
        if (c.claims != -100)
            p.achievementClaims.Set("floor_5", c.claims);
        ASSERT_EQ(p.GetFloorNumber(true), c.floor);
        EXPECT_EQ(AchievementLog::GetLevel(p, "floor_5"), c.level) << c.why;
        EXPECT_EQ(AchievementLog::IsClaimable(p, "floor_5", c.level), c.claimable) << c.why;
    }
    Player p;
    // Index 29 is floor 30, enough for all three levels of floor_5 (5, 10, 15) and for the first
    // level of floor_20, but not for its second, which asks for 40.
    p.floorIndex = 29;
    p.killCount = 9;
    int32_t level = -1;
    // The first claimable in the table's order; kills 9 of 10 is not yet.
    EXPECT_EQ(AchievementLog::FindClaimable(p, level), "floor_5");
    EXPECT_EQ(level, 1);
    // Each successful claim raises the level, so the same call is checked against 5, then 10, then
    // 15. The fourth is refused by the claim count, since floor 30 is still high enough.
    EXPECT_TRUE(AchievementLog::Claim(p, "floor_5"));
    EXPECT_TRUE(AchievementLog::Claim(p, "floor_5"));
    EXPECT_TRUE(AchievementLog::Claim(p, "floor_5"));
    EXPECT_FALSE(AchievementLog::Claim(p, "floor_5")) << "a fourth claim past the highest level";
    // Nine kills fall short of ten, and an id outside the table is refused as well. Neither
    // refusal leaves an entry behind, which the saved text below confirms.
    EXPECT_FALSE(AchievementLog::Claim(p, "kills_10"));
    EXPECT_FALSE(AchievementLog::Claim(p, "unknown"));
    // The search passes over floor_5, which has no level left, and kills_10, which is one kill
    // short.
    EXPECT_EQ(AchievementLog::FindClaimable(p, level), "floor_20");
    p.floorIndex = 0;
    // With nothing to claim the id is empty and the level is written as 0, so a value from an
    // earlier search doesn't linger. Falling back to floor 1 takes no claims away.
    EXPECT_EQ(AchievementLog::FindClaimable(p, level), "");
    EXPECT_EQ(level, 0);
    // A target times a level never overflows.
    EXPECT_EQ(AchievementLog::TargetAt({"big", "", "kills", std::numeric_limits<int64_t>::max() / 2}, 3), std::numeric_limits<int64_t>::max());
    // The claims go with the save; a save from before them reads as none claimed.
    const std::string text = PlayerJson::Write(p);
    // The closing brace is part of the expected text: floor_5 must be the only entry.
    EXPECT_NE(text.find(R"("achievementClaims":{"floor_5":3})"), std::string::npos) << text;
    Player older;
    PlayerJson::Read(R"({"version":9,"level":4})", older);
    EXPECT_TRUE(older.achievementClaims.empty());
}

TEST_F(AchievementsWorld, TheMenuListsEveryAchievementStripedByPlaceAndCentresTheFirstClaimable)
{
    player->floorIndex = 4;   // floor 5: floor_5 is claimable
    player->killCount = 3;
    Ref<AchievementsMenu> menu = MakeMenu();
    // Starts before the menu opens, to catch the line about centring, and keeps collecting to the
    // end of the test. Later searches therefore count messages from all openings so far.
    OrvanEngine::scripttest::ScriptLogCapture log;
    RunOpen(menu, nullptr);
    // An assertion, because the rows are indexed below.
    ASSERT_EQ(menu->get_Rows().size(), 3u);
    const char* ids[] = {"floor_5", "kills_10", "floor_20"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(menu->get_Rows()[i]->get_Id(), ids[i]);
        // The first row is odd and takes the first tint.
        EXPECT_EQ(menu->get_Rows()[i]->get_OddRow(), i % 2 == 0) << i;
        // The red part alone tells the two tints apart: 34 for the first and third row, 53 for the
        // second.
        EXPECT_NEAR(menu->get_Rows()[i]->Background->get_color().r, i % 2 == 0 ? 34 / 255.0f : 53 / 255.0f, 1e-6f) << i;
    }
    EXPECT_EQ(menu->get_Rows()[0]->Cell->get_State(), AchievementRow::kClaimableState);
    EXPECT_EQ(menu->get_Rows()[0]->NameLabel->get_text()->ToUTF8(), "Reach floor 5");
    // The text table holds "Claim"; the cell shows it in capitals.
    EXPECT_EQ(menu->get_Rows()[0]->Cell->TextLabel->get_text()->ToUTF8(), "CLAIM");
    EXPECT_EQ(menu->get_Rows()[1]->Cell->get_State(), AchievementRow::kLockedState);
    // A locked row shows progress against the current level's target, here 3 kills of 10.
    EXPECT_EQ(menu->get_Rows()[1]->Cell->TextLabel->get_text()->ToUTF8(), "3/10");
    EXPECT_EQ(menu->get_Rows()[1]->LevelLabel->get_text()->ToUTF8(), "Level 1 of 3");
    EXPECT_EQ(menu->GetFirstClaimableRow(), menu->get_Rows()[0]);
    EXPECT_EQ(MessagesWith(log, "Achievements: 3 rows, centred on floor_5").size(), 1u);

    // A claim by the row's cell stores the level and moves the row to the next one.
    menu->get_Rows()[0]->OnClaimClicked();
    EXPECT_EQ(AchievementLog::Claims(*player, "floor_5"), 1);
    EXPECT_EQ(saves->writes, 1) << "the claim is saved";
    // The next level asks for floor 10 and the player is at 5, so the row goes straight back to
    // locked.
    EXPECT_EQ(menu->get_Rows()[0]->Cell->get_State(), AchievementRow::kLockedState);
    EXPECT_EQ(menu->get_Rows()[0]->NameLabel->get_text()->ToUTF8(), "Reach floor 10");
    // Nothing else qualifies: 3 of 10 kills, and floor 5 where floor_20 asks for 20.
    EXPECT_EQ(menu->GetFirstClaimableRow(), nullptr);
    // Calls the handler directly, past the button's own pressable state, so the refusal has to
    // come from the claim itself.
    menu->get_Rows()[0]->OnClaimClicked();
    EXPECT_EQ(AchievementLog::Claims(*player, "floor_5"), 1) << "a level not reached is not claimed";

    // Opened again (rows back in the pool, still children of the list), then on a named
    // achievement: the stripes start again from the first row.
    menu->Close();
    EXPECT_TRUE(menu->get_Rows().empty());
    Ref<AchievementsMenu::Parameters> p = OrvanEngine::New<AchievementsMenu::Parameters>();
    // This achievement is not claimable, so the list can only be centred on it because it was
    // named.
    p->Id = "floor_20";
    RunOpen(menu, p);
    ASSERT_EQ(menu->get_Rows().size(), 3u);
    // Still three: the second opening reused the rows that Close gave back.
    EXPECT_EQ(factory->made, 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(menu->get_Rows()[i]->get_OddRow(), i % 2 == 0) << i;
    EXPECT_EQ(MessagesWith(log, "centred on floor_20").size(), 1u);
    // Nothing claimable and no id: the top.
    menu->Close();
    RunOpen(menu, nullptr);
    EXPECT_EQ(MessagesWith(log, "centred on none, position 1.000").size(), 1u);
    // Another screen's parameters end the routine with an error before it scrolls.
    const size_t scrolled = MessagesWith(log, "rows, centred").size();
    // The parameters are a valid object of the wrong type. The count of centring messages must
    // stay as it was, which shows that the routine stopped before scrolling.
    RunOpen(menu, OrvanEngine::New<RankingList::Parameters>());
    EXPECT_EQ(MessagesWith(log, "another screen's parameters").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "rows, centred").size(), scrolled);
    menu->OnDisable();
    menu->Close();
}

TEST_F(AchievementsWorld, ThePlatformViewOpensAtOnceWhenSignedInAndOtherwiseOnlyAfterTheSignInItAskedFor)
{
    Ref<AchievementsMenu> menu = MakeMenu();
    RunOpen(menu, nullptr);
    // Signed out, and the service's sign-in fails: asked once, no view, the request pending.
    menu->OnPlatformButton();
    // The service succeeds only when an account has been set for the next sign-in. None is set
    // here, so the press leaves a request waiting.
    EXPECT_EQ(service->SignInRequests, 1);
    EXPECT_EQ(service->AchievementsViews, 0);
    EXPECT_TRUE(menu->get_PendingSignIn());
    // A state change while still signed out ends the request without a view.
    Core::ServiceRegistry::get_Events()->RaiseSocialStateChanged(SocialSessionState::Reset);
    EXPECT_FALSE(menu->get_PendingSignIn());
    EXPECT_EQ(service->AchievementsViews, 0);
    // A sign-in nobody asked for here opens nothing.
    service->NextSignInAccount = Core::TestAccounts::kFirstName;
    // Signs in without the menu's button. It still adds one to the service's request count, which
    // is why the count after the next press is 3 and not 2.
    service->Authenticate();
    EXPECT_EQ(service->AchievementsViews, 0);
    // Asked for, and the sign-in answers within the call: one view.
    service->SignOut();
    service->NextSignInAccount = Core::TestAccounts::kFirstName;
    // The answer arrives before this call returns, so the menu must have noted its request before
    // it asks the service; noted afterwards, the answer would find nothing pending and no view
    // would open.
    menu->OnPlatformButton();
    EXPECT_EQ(service->SignInRequests, 3);
    EXPECT_EQ(service->AchievementsViews, 1);
    EXPECT_FALSE(menu->get_PendingSignIn());
    // Signed in: the view at once, no sign-in.
    menu->OnPlatformButton();
    EXPECT_EQ(service->SignInRequests, 3);
    EXPECT_EQ(service->AchievementsViews, 2);
    // A rebuild drops a pending request.
    service->SignOut();
    // No account is set this time, so the sign-in fails and the request stays pending for the
    // rebuild to drop.
    menu->OnPlatformButton();
    EXPECT_TRUE(menu->get_PendingSignIn());
    menu->Rebuild();
    EXPECT_FALSE(menu->get_PendingSignIn());
    // The very event that would have answered the request comes too late, and the number of views
    // stays at 2.
    Core::ServiceRegistry::get_Events()->RaiseSocialStateChanged(SocialSessionState::Connected);
    EXPECT_EQ(service->AchievementsViews, 2);
    // Disabled, the menu hears nothing.
    menu->OnPlatformButton();
    menu->OnDisable();
    service->NextSignInAccount = Core::TestAccounts::kFirstName;
    // This sign-in succeeds while the menu's last request was never answered, so only the
    // disabling keeps a third view from opening.
    service->Authenticate();
    EXPECT_EQ(service->AchievementsViews, 2);
    menu->Close();
}

TEST_F(AchievementsWorld, OnlyAGainMarksTheListDirtyAndARefreshCleansIt)
{
    Ref<AchievementsMenu> menu = MakeMenu();
    RunOpen(menu, nullptr);
    // A plain pointer to the hub held by the registry, good until TearDown removes it.
    IGameEvents* events = ServiceRegistry::get_Events();
    // A zero change and a loss, the two kinds of change that must leave the list alone. The amount
    // is the only argument that differs from the gain below.
    for (const double amount : {0.0, -5.0})
    {
        events->RaiseCurrencyChanged(player.get(), CurrencyKind{}, amount, false, std::string(), CurrencyContext{}, 0.0);
        EXPECT_FALSE(menu->get_Dirty()) << amount;
    }
    events->RaiseCurrencyChanged(player.get(), CurrencyKind{}, 2.0, false, std::string(), CurrencyContext{}, 0.0);
    EXPECT_TRUE(menu->get_Dirty());
    // The record changed meanwhile; the refresh shows it.
    player->killCount = 10;
    menu->RefreshIfDirty();
    EXPECT_FALSE(menu->get_Dirty());
    EXPECT_EQ(menu->get_Rows()[1]->Cell->get_State(), AchievementRow::kClaimableState);
    menu->OnDisable();
    // The refresh left the list clean, so a dirty mark after this gain could only come from a menu
    // that still listens.
    events->RaiseCurrencyChanged(player.get(), CurrencyKind{}, 2.0, false, std::string(), CurrencyContext{}, 0.0);
    EXPECT_FALSE(menu->get_Dirty());
    menu->Close();
}
} // namespace
} // namespace Game::test
