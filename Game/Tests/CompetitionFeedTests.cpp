// The competition feed: each item type's text, detail and icon (a type beyond
// the table logs and shows nothing, a floor count reads 1 when it is no count
// of 1 or more), the author's medal, and the feed screen's rows newest first,
// its busy indicator kept while no run is active, and a refill on a change of
// the catalog; the main screen's ticker: own items first, the others after the
// drawn gap, a fourth card dismissing the oldest, subjects cut by code points.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/AppServices/Content/CompetitionFeedText.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Screens/Social/CompetitionFeedMenu.h"
#include "Game/Screens/Social/FeedTicker.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Canvas.h"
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
using App::CompetitionFeedText;
using OrvanEngine::Ref;

// Common ground for the feed tests: a text table with known wording, two items, a player named Me
// and one competition, "cup", with four participants. The catalog is left to the tests, since they
// differ in what it must hold and when.
struct CompetitionFeedWorld : GameWorld
{
    // Constructed with the fixture, so before SetUp replaces the global text table; TearDown calls
    // Restore on it.
    SavedTextTable saved;
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<Player> player = std::make_shared<Player>();
    std::shared_ptr<ModeContentEntry> entry = std::make_shared<ModeContentEntry>();

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        auto texts = std::make_shared<LocalizedTextTable::Texts>();
        // Paired with kKeys by position, so the order here must follow the order of the keys. A
        // missing string would leave a null pointer at the end of the array.
        const char* values[14] = {"waiting", "soon", "$subject$ fell to $name$", "started", "go", "$subject$ joined", "joined",
                                  "$subject$ climbed $count$", "$count$ floors", "$subject$ found $item$", "$subject$ found rare $item$",
                                  "$subject$ entered", "entered", "$subject$ reached $level$"};
        for (int i = 0; i < 14; ++i)
            texts->Add(CompetitionFeedText::kKeys[i], values[i]);
        texts->Add(CompetitionFeedText::kFallbackKey, "Someone");
        // The blade's name key gets no text, which is why the table of cases expects the bare key
        // "item.blade" for it.
        texts->Add("item.axe", "Ember Axe");
        LocalizedText::SetTable(LocalizedTextTable(texts, false));
        ItemTables::Reset();
        for (int32_t id : {1, 2, 3})
            ItemTables::Definitions().Set(id, {1, 10});
        auto inventory = std::make_shared<Inventory>();
        // The columns are separated by tabs and the empty ones count. The last column is what
        // tells the two items apart in the rare-find cases: 2 for the axe goes with feed.gem2, 3
        // for the blade with feed.gem3.
        inventory->LoadText("axe\titem.axe\tWeapon\t\ts\t\t2\nblade\titem.blade\tWeapon\t\ts\t\t3\n", "Config/Items1");
        ServiceRegistry::set_Inventory(inventory);
        player->name = std::string("Me");
        model->player = player;
        ServiceRegistry::set_Game(model);
        entry->Definition.Id = "cup";
        // The first name is the one feed items carry as author, the second the one shown: "Rival
        // Ann" appears as "Ann". The order matters as well, since the cases expect gold, silver
        // and bronze for the first three and no medal for the fourth.
        entry->Participants = {{"Rival Ann", "Ann", 120}, {"Rival Bo", "Bo", 80}, {"Rival Cy", "Cy", 10}, {"Rival Di", "Di", 5}};
    }
    void TearDown() override
    {
        // SetUp here does not set the catalog, but derived fixtures and tests do, and it is
        // global.
        App::CompetitionCatalog::Current() = nullptr;
        ServiceRegistry::Clear(GameService::Inventory);
        ServiceRegistry::set_Game(nullptr);
        ItemTables::Reset();
        saved.Restore();
        GameWorld::TearDown();
    }
    // Makes a feed item whose Id is built from the three arguments, so equal arguments give equal
    // Ids. Type 1 with parameter "0" and type 10 without one also collide, as both end in "10";
    // choose arguments that keep items of one author apart.
    static ContentFeedItem Item(const char* author, int32_t type, const char* parameter = "")
    {
        ContentFeedItem item;
        item.Author = author;
        item.Id = std::string(author) + std::to_string(type) + parameter;
        item.Type = type;
        item.Parameter = parameter;
        return item;
    }
};

TEST_F(CompetitionFeedWorld, EachTypeSaysWhatHappenedWithItsIconAndTheAuthorsMedal)
{
    struct Case
    {
        const char* author;
        int32_t type;
        const char* parameter;
        const char* text;
        const char* detail;
        const char* icon;
        const char* medal;
    };
    // An author who is no participant, such as "Nobody", reads "Someone" and has no medal. Types 3
    // and 4 look alike, 6 and 7 differ in the icon alone, and 0 and 5 name no author. An item the
    // inventory does not know shows its parameter as the name and gets feed.gem1.
    const Case cases[] = {
        {"", 0, "", "waiting", "soon", "feed.wait", ""},
        {"Rival Ann", 1, "", "Ann joined", "joined", "feed.flag", "medal.gold"},
        {"Rival Bo", 2, "3", "Bo climbed 3", "3 floors", "feed.flag", "medal.silver"},
        {"Rival Cy", 3, "golem", "Cy fell to golem", "golem", "feed.skull", "medal.bronze"},
        {"Rival Di", 4, "golem", "Di fell to golem", "golem", "feed.skull", ""},
        {"", 5, "", "started", "go", "feed.wait", ""},
        {"Rival Ann", 6, "axe", "Ann found Ember Axe", "Ember Axe", "feed.chest", "medal.gold"},
        {"Rival Ann", 7, "axe", "Ann found Ember Axe", "Ember Axe", "feed.anvil", "medal.gold"},
        {"Nobody", 8, "", "Someone entered", "entered", "feed.join", ""},
        {"Rival Ann", 9, "axe", "Ann found rare Ember Axe", "Ember Axe", "feed.gem2", "medal.gold"},
        {"Rival Ann", 9, "blade", "Ann found rare item.blade", "item.blade", "feed.gem3", "medal.gold"},
        {"Rival Ann", 9, "gone", "Ann found rare gone", "gone", "feed.gem1", "medal.gold"},
        {"Rival Bo", 10, "", "Bo reached 5", "5", "feed.level", "medal.silver"},
        {"Rival Cy", 10, "", "Cy reached 1", "1", "feed.level", "medal.bronze"},
        {"Rival Di", 10, "", "Di reached 2147483648", "2147483648", "feed.level", ""},
        {"Nobody", 10, "", "Someone reached ?", "?", "feed.level", ""},
    };
    // Places as the server sends them: the largest must not wrap when it becomes a floor.
    entry->Participants[1].Position = 4;
    // The level shown is the place plus one, but at least 1: Bo's 4 reads 5, and Cy's -3 reads 1
    // instead of -2. The medals stay as they were, so they do not follow Position.
    entry->Participants[2].Position = -3;
    // One more than this is 2147483648, which no int32 can hold, so the sum has to be made in a
    // wider type.
    entry->Participants[3].Position = INT32_MAX;
    for (const Case& c : cases)
    {
        const App::CompetitionFeedLine line = CompetitionFeedText::Format(Item(c.author, c.type, c.parameter), *entry);
        EXPECT_EQ(line.Text, c.text) << c.type;
        EXPECT_EQ(line.Detail, c.detail) << c.type;
        EXPECT_EQ(line.IconName, c.icon) << c.type;
        // The author is printed too because types 9 and 10 have several rows, and the type alone
        // would not tell which one failed.
        EXPECT_EQ(line.MedalIcon, c.medal) << c.type << " " << c.author;
    }
    // A floor count that is no whole number of 1 or more reads 1.
    for (const char* p : {"0", "-4", "x", "", "2147483648", "3 "})
        EXPECT_EQ(CompetitionFeedText::CountOf(p), 1) << p;
    // A plain number is taken as it is. Among the refused ones above, "3 " fails for its trailing
    // space and 2147483648 for being one past the int32 range.
    EXPECT_EQ(CompetitionFeedText::CountOf("12"), 12);
    // Has to exist before Format runs, or the message is gone. Type 11 is the first one past the
    // table's 0 to 10.
    OrvanEngine::scripttest::ScriptLogCapture log;
    const App::CompetitionFeedLine none = CompetitionFeedText::Format(Item("Rival Ann", 11), *entry);
    EXPECT_EQ(none.Text, "");
    EXPECT_EQ(none.IconName, "");
    // Looks for one message that equals the error text followed by the type number; other messages
    // in the log do no harm.
    bool logged = false;
    for (const std::string& m : log.Messages())
        logged |= m == std::string(CompetitionFeedText::kUnknownTypeError) + "11";
    EXPECT_TRUE(logged);
}

struct CompetitionFeedMenuWorld : CompetitionFeedWorld
{
    Ref<OrvanEngine::GameObject> root;
    Ref<CompetitionFeedMenu> menu;

    // Builds the screen by hand: a root holding the rows' parent and the busy indicator, with one
    // template row inside the parent. The root is kept inactive until the references are set, and
    // OnAwake is called directly after that, since it needs the template and the content to build
    // its rows. OnEnable and StartList are left to the test.
    Ref<CompetitionFeedMenu> MakeMenu()
    {
        root = OrvanEngine::New<OrvanEngine::GameObject>("Feed");
        root->SetActive(false);
        root->AddComponent<OrvanEngine::RectTransform>();
        const Ref<OrvanEngine::GameObject> rows = OrvanEngine::New<OrvanEngine::GameObject>("Rows");
        rows->AddComponent<OrvanEngine::RectTransform>();
        rows->get_transform()->SetParent(root->get_transform(), false);
        const Ref<OrvanEngine::GameObject> row = OrvanEngine::New<OrvanEngine::GameObject>("Row");
        row->AddComponent<OrvanEngine::RectTransform>();
        row->get_transform()->SetParent(rows->get_transform(), false);
        const Ref<CompetitionFeedRow> template_ = row->AddComponent<CompetitionFeedRow>();
        template_->Background = row->AddComponent<OrvanEngine::UI::Image>();
        const Ref<OrvanEngine::GameObject> label = OrvanEngine::New<OrvanEngine::GameObject>("Label");
        label->AddComponent<OrvanEngine::RectTransform>();
        label->get_transform()->SetParent(row->get_transform(), false);
        template_->Label = label->AddComponent<OrvanEngine::UI::Text>();
        const Ref<OrvanEngine::GameObject> busy = OrvanEngine::New<OrvanEngine::GameObject>("Busy");
        busy->get_transform()->SetParent(root->get_transform(), false);
        menu = root->AddComponent<CompetitionFeedMenu>();
        menu->Content = rows->get_transform();
        menu->RowTemplate = row;
        menu->BusyIndicator = busy;
        menu->OnAwake();
        root->SetActive(true);
        return menu;
    }
    // The run's id equals the catalog key "cup"; that shared id is what leads from the player's
    // active run to the competition's entry.
    void ActivateRun()
    {
        auto run = std::make_shared<ModeRunRecord>();
        run->id = "cup";
        player->modeState.runs.Set("cup", run);
        player->modeState.SetActiveRun(std::string("cup"));
    }
    // Reads the rows in the menu's order and skips the inactive ones, because the menu holds a
    // fixed number of rows however few items there are.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const Ref<CompetitionFeedRow>& row : menu->get_Rows())
            if (row->get_gameObject()->get_activeSelf())
                texts.push_back(ToUTF8(row->Label->get_text()));
        return texts;
    }
};

TEST_F(CompetitionFeedMenuWorld, RowsShowTheNewestFirstOnlyOnceARunIsActiveAndRefillOnACatalogChange)
{
    auto catalog = std::make_shared<App::CompetitionCatalog>();
    catalog->Initialised = true;
    catalog->Entries.Set("cup", entry);
    App::CompetitionCatalog::Current() = catalog;
    // Given oldest first; the rows are expected the other way round, with Cy on top.
    entry->Feed.Merge({Item("Rival Ann", 1), Item("Rival Bo", 2, "4"), Item("Rival Cy", 8)}, false);
    MakeMenu();
    ASSERT_EQ(menu->get_Rows().size(), CompetitionFeedMenu::kRowCount);
    // The template itself must be hidden, or it would stand among the rows as an extra one.
    EXPECT_FALSE(menu->RowTemplate->get_activeSelf());
    menu->OnEnable();
    menu->StartList();
    // Several frames, so that a list that merely starts late would be caught filling itself
    // without a run.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(menu->BusyIndicator->get_activeSelf()) << "no run is active yet";
    EXPECT_TRUE(Shown().empty());
    // The fill count is the stricter check: a fill with nothing to show would leave the rows empty
    // as well. It goes from 0 to 1 when the run becomes active and to 2 on the catalog change.
    EXPECT_EQ(menu->get_Fills(), 0);
    ActivateRun();
    Frame();
    Frame();
    EXPECT_FALSE(menu->BusyIndicator->get_activeSelf());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Cy entered", "Bo climbed 4", "Ann joined"}));
    // The stripes alternate from the even colour.
    EXPECT_FLOAT_EQ(menu->get_Rows()[0]->Background->get_color().r, 34 / 255.0f);
    // Red alone is compared: 34 of 255 on row 0, 53 on row 1.
    EXPECT_FLOAT_EQ(menu->get_Rows()[1]->Background->get_color().r, 53 / 255.0f);
    entry->Feed.Merge({Item("Rival Di", 5)}, false);
    // Merging only changes the data; this signal is what makes the enabled menu fill its rows
    // again.
    catalog->CatalogChanged.Raise();
    Frame();
    Frame();
    EXPECT_EQ(menu->get_Fills(), 2);
    // Type 5 has a text without a subject, so Di's name does not appear.
    EXPECT_EQ(Shown().front(), "started");
    // Disabled, a change is not seen.
    menu->OnDisable();
    entry->Feed.Merge({Item("Rival Ann", 2, "9")}, false);
    catalog->CatalogChanged.Raise();
    Frame();
    // Still 2 after a merge, a signal and a frame: the disabled menu took no notice.
    EXPECT_EQ(menu->get_Fills(), 2);
    OrvanEngine::Object::DestroyImmediate(root);
}

// ---- the main screen's ticker ----------------------------------------------------------

struct FeedTickerWorld : CompetitionFeedWorld
{
    Ref<OrvanEngine::GameObject> root;
    Ref<FeedTicker> ticker;
    std::shared_ptr<App::CompetitionCatalog> catalog = std::make_shared<App::CompetitionCatalog>();
    // The clock the ticker reads, in seconds. It moves only when a test adds to it, apart from the
    // frame time that drives the cards.
    float now = 100.0f;
    int32_t draw = 0;
    // Counts cards really built, so a test can tell a new card from a reused one.
    int32_t made = 0;

    static Ref<OrvanEngine::UI::Text> TickerLabel(const Ref<OrvanEngine::GameObject>& parent, const char* name)
    {
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        return go->AddComponent<OrvanEngine::UI::Text>();
    }
    void SetUp() override
    {
        CompetitionFeedWorld::SetUp();
        // What one Frame adds to a card's fade and display time: 0.2 s take two frames, 8 s take
        // eighty.
        TestDevice::UnscaledDeltaTime() = 0.1f;
        catalog->Initialised = true;
        catalog->Synchronised = true;
        catalog->Entries.Set("cup", entry);
        App::CompetitionCatalog::Current() = catalog;
        auto run = std::make_shared<ModeRunRecord>();
        run->id = "cup";
        player->modeState.runs.Set("cup", run);
        player->modeState.SetActiveRun(std::string("cup"));
        root = OrvanEngine::New<OrvanEngine::GameObject>("Ticker");
        root->SetActive(false);
        root->AddComponent<OrvanEngine::RectTransform>();
        ticker = root->AddComponent<FeedTicker>();
        // These callbacks read the fixture's fields at the time of the call, so a test can change
        // the time or the draw between two polls. All three are set before the root goes active.
        ticker->Clock = [this] { return now; };
        ticker->Draw = [this] { return draw; };
        ticker->MakeCard = [this] {
            const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Card" + std::to_string(++made));
            go->AddComponent<OrvanEngine::RectTransform>();
            go->AddComponent<OrvanEngine::CanvasGroup>();
            const Ref<FeedTickerItem> card = go->AddComponent<FeedTickerItem>();
            card->Fader = go->AddComponent<CanvasFader>();
            card->AuthorLabel = TickerLabel(go, "Author");
            card->DetailLabel = TickerLabel(go, "Detail");
            return card;
        };
        root->SetActive(true);
    }
    void TearDown() override
    {
        // The ticker goes while the catalog, the game and the texts are still in place; the base
        // class clears them next.
        OrvanEngine::Object::DestroyImmediate(root);
        CompetitionFeedWorld::TearDown();
    }
    // The shown cards' authors, newest first. Cards that have finished fading are included until a
    // poll removes them.
    std::vector<std::string> Authors() const
    {
        std::vector<std::string> out;
        for (const Ref<FeedTickerItem>& card : ticker->get_Shown())
            out.push_back(ToUTF8(card->AuthorLabel->get_text()));
        return out;
    }
};

TEST_F(FeedTickerWorld, ASubjectOfSixteenCodePointsStaysWholeAndALongerOneKeepsFourteen)
{
    // The limit is 16 and a cut name is 14 plus two dots, so it fills the same 16. "Seventeen
    // letters" has 17 and keeps "Seventeen lett". Counting bytes would cut the 19-byte name, which
    // has just 16 code points.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Sixteen letters!", "Sixteen letters!"},
        {"Seventeen letters", "Seventeen lett.."},
        // Sixteen code points in nineteen bytes stay whole.
        {"\xc3\x85sa \xc3\x85ngstr\xc3\xb6m Lin", "\xc3\x85sa \xc3\x85ngstr\xc3\xb6m Lin"},
        {"\xc3\x85sa \xc3\x85ngstr\xc3\xb6m Lindqvist", "\xc3\x85sa \xc3\x85ngstr\xc3\xb6m L.."},
    };
    for (const auto& [subject, shown] : cases)
        EXPECT_EQ(FeedTickerItem::ShortSubject(subject), shown) << subject;
}

TEST_F(FeedTickerWorld, OwnItemsShowAtOnceAndTheOthersAfterTheDrawnGap)
{
    entry->Feed.Merge({Item("Rival Ann", 1)}, true);
    entry->Feed.Merge({Item("Rival Bo", 8)}, true);
    // Of the two merged items one is waiting, and it is Bo's that shows up below.
    ASSERT_EQ(entry->Feed.OthersPending.size(), 1u);
    // Within the shortest gap nothing of the others shows, whatever the draw.
    now += 2.0f;
    EXPECT_TRUE(ticker->Poll());
    EXPECT_TRUE(ticker->get_Shown().empty());
    // The draw 4 makes the gap 6 s.
    draw = 4;
    // The clock is now 5.9 s past its start of 100, just short of the 6 s gap, and the next step
    // takes it to 6.1 s. The gap therefore runs from the start and not from the poll at 102, which
    // lies only 4.1 s back by then.
    now += 3.9f;
    EXPECT_TRUE(ticker->Poll());
    EXPECT_TRUE(ticker->get_Shown().empty());
    now += 0.2f;
    EXPECT_TRUE(ticker->Poll());
    EXPECT_EQ(Authors(), std::vector<std::string>{"Bo"});
    // The player's own item does not wait for any gap.
    ContentFeedItem own = Item("Me", 8);
    entry->Feed.Add(own);
    // No time has passed since Bo's card came up, so a gap would have held this one back.
    EXPECT_TRUE(ticker->Poll());
    // "Me" is the player's name but not among the participants, hence the fallback "Someone".
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Someone", "Bo"}));
    // The newest card has the first place at 100 and pushes the older one on to 200.
    EXPECT_FLOAT_EQ(ticker->get_Shown()[0]->TargetY, 100.0f);
    EXPECT_FLOAT_EQ(ticker->get_Shown()[1]->TargetY, 200.0f);
}

TEST_F(FeedTickerWorld, AFourthCardDismissesTheOldestWhichGoesBackToThePool)
{
    for (const char* author : {"Rival Ann", "Rival Bo", "Rival Cy", "Rival Di"})
    {
        // Items put in with Add show on the next poll whoever wrote them; the clock stands still
        // through this whole test.
        entry->Feed.Add(Item(author, 8));
        ASSERT_TRUE(ticker->Poll());
        Frame();
    }
    // Four cards at once: the oldest has been dismissed but stays in the list while it fades.
    ASSERT_EQ(Authors(), (std::vector<std::string>{"Di", "Cy", "Bo", "Ann"}));
    // The quick fade of 0.2 s at 0.1 s a frame; the others are still in their 8 s.
    for (int i = 0; i < 4; ++i)
        Frame();
    // Four frames make 0.4 s, twice the quick fade. The other cards have lived for less than a
    // second of their 8.
    EXPECT_TRUE(ticker->get_Shown()[3]->get_Done());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(ticker->get_Shown()[i]->get_Done()) << i;
    // A finished card leaves the list on a poll, not at the moment its fade ends.
    ASSERT_TRUE(ticker->Poll());
    EXPECT_EQ(Authors(), (std::vector<std::string>{"Di", "Cy", "Bo"}));
    EXPECT_EQ(ticker->get_PoolSize(), 1u);
    // The next card is the pooled one.
    entry->Feed.Add(Item("Rival Ann", 2));
    ASSERT_TRUE(ticker->Poll());
    // Five items have been shown with four cards built, so the fifth took Ann's old card and
    // emptied the pool.
    EXPECT_EQ(made, 4);
    EXPECT_EQ(ticker->get_PoolSize(), 0u);
    // Disabled, every card goes back.
    ticker->StopFeed();
    EXPECT_TRUE(ticker->get_Shown().empty());
    // All four cards return at once, including those still in their display time.
    EXPECT_EQ(ticker->get_PoolSize(), 4u);
}

TEST_F(FeedTickerWorld, AnActiveRunWithoutItsEntryEndsTheFeedWithAnError)
{
    ScriptLogCapture log;
    // "gone" is in neither the player's runs nor the catalog.
    player->modeState.SetActiveRun(std::string("gone"));
    // False tells the caller that the feed has ended; an empty feed still answers true, as the
    // polls above show.
    EXPECT_FALSE(ticker->Poll());
    EXPECT_EQ(MessagesWith(log, "Feed ticker: no competition gone for the active run").size(), 1u);
    // No active run: nothing to show, the feed goes on.
    player->modeState.SetActiveRun(std::nullopt);
    // The same ticker goes on after its failed poll, so the error leaves no lasting state behind.
    EXPECT_TRUE(ticker->Poll());
}
} // namespace
} // namespace Game::test
