// The social screens: the name rules on code points, the built-in ranking, the
// ranking rows and list (pooled rows, the own row centred, the other tab's
// change ignored), the avatar's picture size, the social log-in's answer and the account offer's heading.
#include <gtest/gtest.h>
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Screens/Social/AccountPrompts.h"
#include "Game/Screens/Social/FriendsPreviewContent.h"
#include "Game/Screens/Social/PlayerNameRules.h"
#include "Game/Screens/Social/RankingList.h"
#include "Game/Screens/Social/SocialConnectContent.h"
#include "Game/Screens/Social/SocialPorts.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SocialTestKit.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Time.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// FilterCharacter takes one UTF-16 unit and gives it back if kept, or u'\0' if refused. Both
// halves of a surrogate pair are refused, so a character outside the basic plane cannot get
// through one unit at a time.
TEST(SocialNameRules, EachCharacterIsKeptOrRefusedByItsGeneralCategory)
{
    struct Case
    {
        char16_t c;
        bool kept;
        const char* what;
    };
    const Case cases[] = {
        {u'A', true, "a Latin letter"},          {u'\u00e9', true, "an accented letter"},   {u'\u0416', true, "a Cyrillic letter"},
        {u'\u0628', true, "an Arabic letter"},   {u'7', true, "a digit"},                   {u' ', true, "a space"},
        {u'-', true, "punctuation"},             {u'\u263a', false, "an other symbol"},     {u'\u2764', false, "a pictograph of the plane"},
        {u'\xd83d', false, "a high surrogate"},  {u'\xde00', false, "a low surrogate"},     {u'\u0378', false, "an unassigned point"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerNameRules::FilterCharacter(c.c), c.kept ? c.c : u'\0') << c.what;
}

// Filter and Reverse take the same UTF-8 input but are checked separately: Reverse does not
// filter, so the emoji missing from the filtered text is still in the reversed one.
TEST(SocialNameRules, TextsAreFilteredAndReversedByCodePoint)
{
    struct Case
    {
        std::string in, filtered, reversed;
    };
    // In the first case the four emoji bytes move to the front as one unit, and the outer spaces
    // are kept, since Filter does not trim. The broken text is written as two literals because
    // "\x80b" would be read as one longer hex escape.
    const Case cases[] = {
        {"  Ada \xF0\x9F\x98\x80", "  Ada ", "\xF0\x9F\x98\x80 adA  "},
        {"\xD0\x96\xD0\xB0\xD0\xBD", "\xD0\x96\xD0\xB0\xD0\xBD", "\xD0\xBD\xD0\xB0\xD0\x96"},
        {"\xD8\xA8\xD8\xAA", "\xD8\xA8\xD8\xAA", "\xD8\xAA\xD8\xA8"},
        // A lone continuation byte and a cut sequence are dropped, never passed on.
        {"a\x80" "b\xE2\x82", "ab", "ba"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PlayerNameRules::Filter(c.in), c.filtered) << c.in;
        EXPECT_EQ(PlayerNameRules::Reverse(c.in), c.reversed) << c.in;
    }
    // One Arabic letter after Latin ones is enough; other non-Latin letters, such as the Cyrillic
    // one below, do not count.
    EXPECT_TRUE(PlayerNameRules::ContainsArabic("Ali \xD8\xA8"));
    EXPECT_FALSE(PlayerNameRules::ContainsArabic("\xD0\x96 Ada"));
}

// Swaps the process-wide text table, ranking source and social connection for test ones and puts
// the former ones back afterwards, so tests built on it do not affect each other.
struct SocialWorld : GameWorld
{
    SavedTextTable saved;
    std::shared_ptr<IRankingSource> savedSource;
    std::shared_ptr<ISocialConnection> savedSocial;
    std::shared_ptr<SocialManager> social;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &OrvanEngine::scripttest::TestWhiteTexture);
        OrvanEngine::UI::RegisterUIScriptClasses();
        auto texts = std::make_shared<LocalizedTextTable::Texts>();
        // The default name is a localized text, so the name test can refuse "Wanderer" only
        // because this entry exists.
        texts->Add(RankingDefaults::kDefaultNameKey, "Wanderer");
        for (int i = 1; i <= 9; ++i)
            texts->Add("Ranking.Rival" + std::to_string(i), "Rival " + std::to_string(i));
        LocalizedText::SetTable(LocalizedTextTable(texts, false));
        // The current source and connection are kept before anything replaces them.
        // SocialListWorld puts in its own source after this SetUp has run, so the TearDown here
        // undoes that as well.
        savedSource = IRankingSource::Current();
        savedSocial = ISocialConnection::Current();
        social = SocialTestKit::Make();
        ISocialConnection::Current() = social;
    }
    void TearDown() override
    {
        IRankingSource::Current() = savedSource;
        ISocialConnection::Current() = savedSocial;
        // Drops the row pool that SocialListWorld registers, as that fixture has no TearDown of
        // its own. Without a registered pool the call changes nothing.
        Ui::ServiceRegistry::SetShared(Ui::UiService::RankingRowPool, nullptr);
        saved.Restore();
        GameWorld::TearDown();
    }
};

TEST_F(SocialWorld, ANameMustBeNeitherBlankNorTheDefaultNameInAnyCase)
{
    // Outer spaces do not count: "  Ada  " is valid, while " wanderer " is still the default name.
    // "Wanderer2" passes because the whole name is compared, not its beginning.
    const std::pair<std::string, bool> cases[] = {{"Ada", true},     {"  Ada  ", true},     {"", false},          {"   ", false},
                                                  {"WANDERER", false}, {" wanderer ", false}, {"Wanderer2", true}};
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(PlayerNameRules::IsValidName(name), valid) << "'" << name << "'";
}

TEST_F(SocialWorld, TheBuiltInRankingPutsThePlayerAmongTheRivalsByLevel)
{
    // ownIndex is the number of rivals at or above the player's level. Level 55 has 590, 448, 289,
    // 124, 90 and the equal 55 before it, so index 6 and rank 7; level 56 passes that rival and
    // stands at index 5.
    struct Case
    {
        int32_t level;
        int32_t ownIndex;
    };
    // The rivals stand at 590, 448, 289, 124, 90, 55, 32, 18 and 10; a tie puts the player after the rival.
    for (const Case c : {Case{3, 9}, Case{55, 6}, Case{56, 5}, Case{1000, 0}})
    {
        Player player;
        player.level = c.level;
        player.profile.displayText = "Ada";
        const std::vector<RankedEntryRef> rows = BuiltInRankingSource::Build(&player);
        ASSERT_EQ(rows.size(), 10u);
        for (size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_EQ(rows[i]->Entry.Rank, static_cast<int32_t>(i) + 1);
            // Checked on each row, so the own row is highlighted and no rival is.
            EXPECT_EQ(rows[i]->Highlighted, static_cast<int32_t>(i) == c.ownIndex) << "level " << c.level << " row " << i;
            if (i > 0)
            {
                // Not a strict order: at level 55 the rival's row and the player's row have the
                // same score.
                EXPECT_GE(rows[i - 1]->Score, rows[i]->Score);
            }
        }
        EXPECT_EQ(rows[static_cast<size_t>(c.ownIndex)]->Entry.DisplayName(), "Ada");
    }
    // Without a player the nine rivals are returned alone, with no empty row for the missing one.
    EXPECT_EQ(BuiltInRankingSource::Build(nullptr).size(), 9u);
}

// The position runs from 1 at the top of the list to 0 at the bottom. It comes from the offset
// less half the viewport, divided by the part of the content that does not fit in the view.
TEST(SocialRankingPlacement, TheOwnRowIsCentredAndThePositionClampedAtBothEnds)
{
    struct Case
    {
        float offset, content, viewport, position;
    };
    // For 7000 that is (7000 - 500) / (14000 - 1000) = 0.5, so the position is 0.5. For 70 the
    // result is negative and becomes 1; for 13930 it is 13430 / 13000, above one, and becomes 0.
    // NaN fails each comparison, so a plain clamp would not catch it.
    const Case cases[] = {
        {70, 14000, 1000, 1.0f},                     // near the top
        {7000, 14000, 1000, 1.0f - 6500.0f / 13000.0f}, // centred in the middle
        {13930, 14000, 1000, 0.0f},                  // the bottom is clamped
        {500, 800, 1000, 1.0f},                      // a list shorter than the view stays at the top
        {NAN, 14000, 1000, 1.0f},                    // no number is no offset
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RankingList::CenteredPosition(c.offset, c.content, c.viewport), c.position, 1e-5f) << c.offset;
}

// Both sides must reach 50 pixels. A picture large enough replaces the sprite, even a named one;
// otherwise the named sprite shows, or avatar.default where the name is empty.
TEST_F(SocialWorld, AnAvatarShowsOnlyAPictureOfFiftyPixelsOrMore)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Avatar");
    go->AddComponent<OrvanEngine::RectTransform>();
    Ref<AvatarImage> avatar = go->AddComponent<AvatarImage>();
    Ref<OrvanEngine::GameObject> pictureObject = OrvanEngine::New<OrvanEngine::GameObject>("Picture");
    pictureObject->AddComponent<OrvanEngine::RectTransform>();
    avatar->PictureImage = pictureObject->AddComponent<OrvanEngine::UI::RawImage>();
    Ref<OrvanEngine::GameObject> spriteObject = OrvanEngine::New<OrvanEngine::GameObject>("Sprite");
    spriteObject->AddComponent<OrvanEngine::RectTransform>();
    avatar->SpriteImage = spriteObject->AddComponent<OrvanEngine::UI::Image>();
    struct Case
    {
        std::string sprite;
        int32_t width, height;
        bool picture;
        std::string shownSprite;
    };
    // 49x64 and 64x49 each fail on one side, and 50x50 is the smallest picture accepted. The cases
    // share one avatar, so the last one also checks the way back from a picture to the default
    // sprite.
    const Case cases[] = {
        {"avatar.rival1", 49, 64, false, "avatar.rival1"}, {"avatar.rival1", 64, 49, false, "avatar.rival1"},
        {"", 49, 49, false, "avatar.default"},             {"", 50, 50, true, ""},
        {"avatar.rival2", 64, 64, true, ""},               {"", 0, 0, false, "avatar.default"},
    };
    for (const Case& c : cases)
    {
        // A width of 0 stands for no texture at all, so Show gets null and not an empty texture.
        const Ref<OrvanEngine::Texture> texture = c.width ? OrvanEngine::New<OrvanEngine::Texture2D>(c.width, c.height) : nullptr;
        avatar->Show(c.sprite, texture);
        EXPECT_EQ(avatar->get_ShowsPicture(), c.picture) << c.width << "x" << c.height;
        EXPECT_EQ(avatar->PictureImage->get_enabled(), c.picture);
        // Exactly one of the two images is on; with both on, one would be drawn over the other.
        EXPECT_EQ(avatar->SpriteImage->get_enabled(), !c.picture);
        EXPECT_EQ(avatar->get_SpriteName(), c.shownSprite);
    }
}

// Rows made in code, counted as the pool makes and takes them back.
class SocialRowFactory final : public IPoolFactory<Ref<OrvanEngine::GameObject>>
{
public:
    int32_t made = 0;
    int32_t recycled = 0;
    // Builds a whole RankingCell with its labels, background and avatar, in place of a prefab. The
    // avatar gets no image parts, so tests on these rows can read its sprite name but not what it
    // draws.
    Ref<OrvanEngine::GameObject> Create() override
    {
        ++made;
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Row");
        go->AddComponent<OrvanEngine::RectTransform>();
        Ref<RankingCell> cell = go->AddComponent<RankingCell>();
        // Captures the row by reference and hangs each label under it. Passing false to SetParent
        // keeps the child's local placement instead of its world position.
        const auto text = [&](const char* name) {
            Ref<OrvanEngine::GameObject> child = OrvanEngine::New<OrvanEngine::GameObject>(name);
            child->AddComponent<OrvanEngine::RectTransform>();
            child->get_transform()->SetParent(go->get_transform(), false);
            return child->AddComponent<OrvanEngine::UI::Text>();
        };
        cell->NameLabel = text("Name");
        cell->RankLabel = text("Rank");
        cell->ScoreLabel = text("Score");
        cell->Background = go->AddComponent<OrvanEngine::UI::Image>();
        Ref<OrvanEngine::GameObject> avatar = OrvanEngine::New<OrvanEngine::GameObject>("Avatar");
        avatar->AddComponent<OrvanEngine::RectTransform>();
        avatar->get_transform()->SetParent(go->get_transform(), false);
        cell->Avatar = avatar->AddComponent<AvatarImage>();
        // A new row is handed out inactive, the same state in which Recycle leaves a used one, so
        // the taker has to activate both alike.
        go->SetActive(false);
        return go;
    }
    void ReleaseResources() override {}
    // As the game's pool does: a row given back stays where it was, inactive.
    bool keepParent = false;
    // By default the row is detached, so the list's content holds just the rows in use. With
    // keepParent it stays as an inactive child and still counts in the content's child count and
    // sibling order.
    void Recycle(const Ref<OrvanEngine::GameObject>& item) override
    {
        ++recycled;
        if (!keepParent)
            item->get_transform()->SetParent(nullptr, false);
        item->SetActive(false);
    }
    void Destroy(const Ref<OrvanEngine::GameObject>& item) override { OrvanEngine::Object::Destroy(item); }
};

// A ranking source whose content the test sets directly: tab 0 is the friends' ranking and tab 1
// the global one. An index other than 1 reads tab 0.
class SocialTestSource final : public IRankingSource
{
public:
    std::vector<RankedEntryRef> tabs[2];
    // -1 means the player has no row of their own in that tab.
    int32_t own[2] = {-1, -1};
    int32_t reloads = 0;
    // Called at each read of a tab's entries: a case's clocks move there.
    std::function<void()> onRead;
    // Ready from the start, so a list on this source has no loading phase to wait for.
    bool IsReady() override { return true; }
    const std::vector<RankedEntryRef>& GetEntries(int32_t tab) override
    {
        if (onRead)
            onRead();
        return tabs[tab == 1 ? 1 : 0];
    }
    int32_t GetPlayerIndex(int32_t tab, Player*) override { return own[tab == 1 ? 1 : 0]; }
    // Reload is only counted and the entries stay as they are, so a test can tell a reload request
    // from a change in the data.
    void Reload() override { ++reloads; }
    // Makes n rows already in falling order: the first has a score of 1000, the 120th has 881.
    // Entry.Rank is not set, so the ranks a test sees on screen come from the row's place in the
    // list.
    static std::vector<RankedEntryRef> Rows(int32_t n)
    {
        std::vector<RankedEntryRef> rows;
        for (int32_t i = 0; i < n; ++i)
        {
            auto row = std::make_shared<RankedEntry>();
            row->Entry.Name = "Climber " + std::to_string(i + 1);
            row->Entry.Avatar = "avatar.rival1";
            row->Score = 1000 - i;
            rows.push_back(std::move(row));
        }
        return rows;
    }
};

// Adds a ranking list over a test source and a counting row pool. The factory is shared with the
// pool, so its counters can still be read after the pool has taken and returned rows.
struct SocialListWorld : SocialWorld
{
    std::shared_ptr<SocialRowFactory> factory = std::make_shared<SocialRowFactory>();
    std::shared_ptr<SocialTestSource> source = std::make_shared<SocialTestSource>();
    Ref<RankingList> list;

    void SetUp() override
    {
        SocialWorld::SetUp();
        // The pool and the source are registered before the list is created, so they are there
        // from its first activation on.
        Ui::ServiceRegistry::SetShared(Ui::UiService::RankingRowPool,
                                       std::make_shared<Ui::CellPool>(factory, RankingList::kMaxRows, PoolGrowth::AddOne, false));
        IRankingSource::Current() = source;
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Rankings");
        go->AddComponent<OrvanEngine::RectTransform>();
        Ref<OrvanEngine::GameObject> rows = OrvanEngine::New<OrvanEngine::GameObject>("Rows");
        rows->AddComponent<OrvanEngine::RectTransform>();
        rows->get_transform()->SetParent(go->get_transform(), false);
        Ref<OrvanEngine::GameObject> footer = OrvanEngine::New<OrvanEngine::GameObject>("Footer");
        footer->get_transform()->SetParent(go->get_transform(), false);
        list = go->AddComponent<RankingList>();
        list->Content = rows->get_transform();
        list->ConnectFooter = footer;
        // Called by hand once Content and ConnectFooter are assigned, so that Awake finds both.
        list->Awake();
    }

    // Goes through a whole opening: Open with the tab, the opening routine to its end, then frames
    // until the rows are built. The frames stop at 20, so a build that hangs fails the test's
    // checks instead of blocking the run.
    void Open(int32_t tab)
    {
        Ref<RankingList::Parameters> p = OrvanEngine::New<RankingList::Parameters>();
        p->Tab = tab;
        list->Open(nullptr, p);
        // Runs the routine without waiting for what it yields; a null routine is skipped.
        for (OrvanEngine::Enumerator show = list->OpenRoutine(p); show && show->MoveNext();)
        {
        }
        for (int i = 0; i < 20 && list->get_IsBuilding(); ++i)
            Frame();
    }
};

// 120 entries are offered and 100 rows are shown, which is also the size the pool is given.
TEST_F(SocialListWorld, AListShowsAtMostAHundredPooledRowsTintedByParityAndGivesThemBack)
{
    source->tabs[0] = SocialTestSource::Rows(120);
    source->own[0] = 4;
    Open(0);
    ASSERT_FALSE(list->get_IsBuilding());
    // A reference to the list's own vector, not a copy: it changes with a rebuild and is empty
    // after Close.
    const std::vector<Ref<RankingCell>>& rows = list->get_Rows();
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(list->Content->get_childCount(), 100);
    // Exactly as many rows are made as are shown; the 20 entries beyond the limit cost none.
    EXPECT_EQ(factory->made, 100);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        ASSERT_TRUE(rows[i]->get_gameObject()->get_activeSelf()) << i;
        EXPECT_EQ(rows[i]->get_Rank(), static_cast<int32_t>(i) + 1);
        const OrvanEngine::Color tint = rows[i]->Background->get_color();
        // The first row (one child) takes the first tint, the second the other.
        const float red = i % 2 == 0 ? 34 / 255.0f : 53 / 255.0f;
        EXPECT_NEAR(tint.r, red, 1e-6f) << i;
        EXPECT_NEAR(tint.a, 0.2f, 1e-6f);
    }
    EXPECT_EQ(rows[0]->RankLabel->get_text()->ToUTF8(), "1.");
    EXPECT_EQ(rows[0]->ScoreLabel->get_text()->ToUTF8(), "1000");
    EXPECT_TRUE(rows[0]->Avatar->get_gameObject()->get_activeSelf());
    // On tab 0 the name starts at 300 to leave room for the avatar; on tab 1, which shows no
    // avatars, it starts at 200.
    EXPECT_FLOAT_EQ(rows[0]->NameLabel->get_rectTransform()->get_anchoredPosition().x, 300.0f);
    // Tab 0 asks for the pictures it lacks, once, for every row.
    EXPECT_EQ(social->PictureRequests, 1);
    EXPECT_TRUE(list->ConnectFooter->get_activeSelf());

    list->Close();
    EXPECT_TRUE(list->get_Rows().empty());
    // Each of the 100 rows goes back to the pool; one kept back would be missing at the next
    // opening.
    EXPECT_EQ(factory->recycled, 100);
}

float s_RankingEngineSeconds = 0.0f;
float RankingEngineSeconds() { return s_RankingEngineSeconds; }

// The fill makes rows in slices of 201 ms of the engine's real time. On a fixed-step run's
// clock, which stands still within a frame, the pass that starts the build makes every row
// however long the machine takes (here 3 ms of wall clock a row: a wall-clock slice would
// end after about 67); a clock moving 0.25 s a row makes one row a pass.
TEST_F(SocialListWorld, TheFillIsSlicedByTheEnginesRealTimeNotTheWallClock)
{
    // Replaces the engine's clock until the end of this test, so other tests get the real one
    // back.
    const OrvanEngine::scripttest::ScopedStandIn clock("OrvanEngine.Time::get_realtimeSinceStartup", &RankingEngineSeconds);
    // rowsAfterEachPass starts with the number of rows when the opening routine ends, followed by
    // the number after each further frame.
    struct Case
    {
        float secondsARow;
        int32_t entries;
        std::vector<size_t> rowsAfterEachPass;
    };
    // With a still clock the 100 rows come in one pass, though they take at least 300 ms of wall
    // clock, more than a slice. With 0.25 s a row, each row alone uses up the 0.201 s slice, so
    // five rows need five passes.
    const Case cases[] = {
        {0.0f, 100, {100}},
        {0.25f, 5, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases)
    {
        // Set back for each case, because the case before may have moved the clock on.
        s_RankingEngineSeconds = 10.0f;
        source->tabs[0] = SocialTestSource::Rows(c.entries);
        // Reading the entries moves the engine's clock by the case's amount and also uses up 3 ms
        // of real time, so the two clocks run apart and the result shows which one the fill
        // follows.
        source->onRead = [&c] {
            s_RankingEngineSeconds += c.secondsARow;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        };
        // The tab is left at its default, which shows the entries put into tabs[0] above.
        Ref<RankingList::Parameters> p = OrvanEngine::New<RankingList::Parameters>();
        list->Open(nullptr, p);
        for (OrvanEngine::Enumerator show = list->OpenRoutine(p); show && show->MoveNext();)
        {
        }
        std::vector<size_t> seen{list->get_Rows().size()};
        for (int i = 0; i < 20 && list->get_IsBuilding(); ++i)
        {
            Frame();
            // A last frame that adds no row and merely ends the build is not recorded, so the
            // expected numbers hold whether or not the list needs such a frame to find that it is
            // done.
            if (list->get_IsBuilding() || seen.back() != list->get_Rows().size())
                seen.push_back(list->get_Rows().size());
        }
        // Taken off before the list closes, so later reads neither sleep nor move the clock.
        source->onRead = nullptr;
        EXPECT_EQ(seen, c.rowsAfterEachPass) << c.secondsARow << " s a row";
        EXPECT_FALSE(list->get_IsBuilding());
        // Gives the rows back, so the next case starts from an empty list and counts from zero.
        list->Close();
    }
}

// Rows given back stay children where they were and come back in another order: each is put
// below the rows before it, so a second opening lays them out in rank order.
TEST_F(SocialListWorld, ReopenedTheRowsStandInRankOrderBelowEachOther)
{
    // Leaves the five rows of the first opening as children of the content, so the second opening
    // takes rows that already have a place there.
    factory->keepParent = true;
    source->tabs[1] = SocialTestSource::Rows(5);
    Open(1);
    list->Close();
    Open(1);
    const std::vector<Ref<RankingCell>>& rows = list->get_Rows();
    // Sibling index i for row i means that the order is right and that no unused row stands
    // between them.
    ASSERT_EQ(rows.size(), 5u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->get_transform()->GetSiblingIndex(), static_cast<int32_t>(i)) << "rank " << i + 1;
}

// Tab 1 is the global ranking: its rows have no avatars, and opening it asks for no pictures.
TEST_F(SocialListWorld, TabOneShowsNoPicturesAndOnlyItsOwnChangeRebuilds)
{
    source->tabs[0] = SocialTestSource::Rows(3);
    source->tabs[1] = SocialTestSource::Rows(5);
    Open(1);
    ASSERT_EQ(list->get_Rows().size(), 5u);
    for (const Ref<RankingCell>& row : list->get_Rows())
    {
        EXPECT_FALSE(row->Avatar->get_gameObject()->get_activeSelf());
        EXPECT_FLOAT_EQ(row->NameLabel->get_rectTransform()->get_anchoredPosition().x, 200.0f);
    }
    EXPECT_EQ(social->PictureRequests, 0);
    // The opening has already counted a build, so the checks compare with this number and not with
    // zero.
    const int32_t builds = list->get_BuildCount();
    // Tab 0 changes while tab 1 is shown: nothing on screen depends on it, so no build may start.
    RankingList::RaiseRankingChanged(0);
    EXPECT_EQ(list->get_BuildCount(), builds);
    // Going from five entries to two also checks that the rebuild drops the three rows it no
    // longer needs.
    source->tabs[1] = SocialTestSource::Rows(2);
    RankingList::RaiseRankingChanged(1);
    for (int i = 0; i < 20 && list->get_IsBuilding(); ++i)
        Frame();
    EXPECT_EQ(list->get_BuildCount(), builds + 1);
    EXPECT_EQ(list->get_Rows().size(), 2u);

    // An empty ranking shows no rows and no loading text.
    source->tabs[1].clear();
    RankingList::RaiseRankingChanged(1);
    for (int i = 0; i < 20 && list->get_IsBuilding(); ++i)
        Frame();
    // The rows of the former build must go even though no new row takes their place.
    EXPECT_TRUE(list->get_Rows().empty());
}

// With the core hub in place the list hears its rankings' changes as the hub's FriendsChanged (true: the
// global tab), and leaves the hub when it goes.
TEST_F(SocialListWorld, TheCoreHubsFriendsChangeRebuildsOnlyTheShownTabUntilTheListGoes)
{
    Core::ServiceRegistry::set_Events(std::make_shared<CoreEventHub>());
    // A second listener on the hub, which shows that RaiseRankingChanged passes through the hub
    // and does not call the list directly.
    int heard = 0;
    Core::ServiceRegistry::get_Events()->add_FriendsChanged(CoreEvent8Handler::Lambda([&](bool) { ++heard; }));
    // The fixture's list came up before this hub: it joins the hub as it comes up again.
    list->get_gameObject()->SetActive(false);
    list->get_gameObject()->SetActive(true);
    source->tabs[1] = SocialTestSource::Rows(5);
    Open(1);
    const int32_t builds = list->get_BuildCount();
    // False stands for the friends' tab, and the list shows the global one. This is the first of
    // the two changes heard; the RaiseRankingChanged below is the second.
    Core::ServiceRegistry::get_Events()->RaiseFriendsChanged(false);
    EXPECT_EQ(list->get_BuildCount(), builds) << "the friends' tab is not shown";
    source->tabs[1] = SocialTestSource::Rows(2);
    RankingList::RaiseRankingChanged(1);
    EXPECT_EQ(heard, 2) << "the change goes through the hub";
    for (int i = 0; i < 20 && list->get_IsBuilding(); ++i)
        Frame();
    EXPECT_EQ(list->get_BuildCount(), builds + 1);
    EXPECT_EQ(list->get_Rows().size(), 2u);
    // Deactivating the list takes it off the hub. The change raised next is for the tab it last
    // showed, so a list still joined would build again.
    list->get_gameObject()->SetActive(false);
    Core::ServiceRegistry::get_Events()->RaiseFriendsChanged(true);
    EXPECT_EQ(list->get_BuildCount(), builds + 1) << "a list out of sight is off the hub";
    // The core hub is shared beyond this fixture, so it is cleared for the tests that follow.
    Core::ServiceRegistry::set_Events(nullptr);
}

TEST_F(SocialListWorld, ARebuildWithRowsLeftInTheListStillAlternatesTheTints)
{
    // Returned rows stay under the content, so its child count is 4 for each reused row. A tint
    // taken from that count alone would give the four rows the same colour.
    factory->keepParent = true;
    source->tabs[0] = SocialTestSource::Rows(4);
    Open(0);
    // The first pass checks the rows as opened, the second those made by the rebuild at the end of
    // the first.
    for (int pass = 0; pass < 2; ++pass)
    {
        const std::vector<Ref<RankingCell>>& rows = list->get_Rows();
        ASSERT_EQ(rows.size(), 4u);
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_NEAR(rows[i]->Background->get_color().r, i % 2 == 0 ? 34 / 255.0f : 53 / 255.0f, 1e-6f) << "pass " << pass << " row " << i;
        // A change of the shown tab rebuilds the list without closing it, which is how rows are
        // taken again while others are still under the content.
        RankingList::RaiseRankingChanged(0);
        for (int i = 0; i < 20 && list->get_IsBuilding(); ++i)
            Frame();
    }
    list->Close();
}

// Calls the list's answer handler directly, without a real log-in: a failure changes nothing, a
// success asks the source for one reload and starts one build.
TEST_F(SocialListWorld, AConnectionReloadsTheRankingOnlyWhenAnAccountIsConnected)
{
    source->tabs[0] = SocialTestSource::Rows(2);
    Open(0);
    const int32_t builds = list->get_BuildCount();
    list->OnConnectionResult(false);
    EXPECT_EQ(source->reloads, 0);
    EXPECT_EQ(list->get_BuildCount(), builds);
    list->OnConnectionResult(true);
    EXPECT_EQ(source->reloads, 1);
    // Read with no frame in between, so the count goes up when the build starts and not when it
    // ends.
    EXPECT_EQ(list->get_BuildCount(), builds + 1);
}

// Follows the log-in through the content: a tap on confirm starts it, the kit answers later, and
// the result goes to the callback in the opening's parameters.
TEST_F(SocialWorld, TheConnectContentTellsItsCallerWhetherAnAccountIsConnected)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Connect");
    go->AddComponent<OrvanEngine::RectTransform>();
    Ref<SocialConnectContent> content = go->AddComponent<SocialConnectContent>();
    std::vector<bool> answers;
    // Each opening gets parameters of its own, and their callback adds to the shared list of
    // answers, which therefore shows the order and number of reports over several openings.
    const auto open = [&] {
        Ref<SocialConnectContent::Parameters> p = OrvanEngine::New<SocialConnectContent::Parameters>();
        p->Source = "test";
        p->OnResult = [&answers](bool connected) { answers.push_back(connected); };
        content->Open(nullptr, p);
    };
    // A failed log-in is not reported as a connection: no connect reward follows it.
    SocialTestKit::NextLogin(false);
    open();
    content->OnConfirmClicked();
    // The second tap comes while the first log-in is still waiting. It must start no second one,
    // which would also bring a second answer.
    content->OnConfirmClicked();
    EXPECT_TRUE(answers.empty()) << "the kit answers between frames";
    // Lets the kit deliver the answer it holds; up to here the callback has not run.
    SocialTestKit::Settle();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(social->IsDisconnected());
    SocialTestKit::NextLogin(true);
    open();
    content->OnConfirmClicked();
    SocialTestKit::Settle();
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    size_t logins = 0;
    // rfind with position 0 matches only at the start of the text, so this counts the calls that
    // begin with "login ". Three taps in two openings have to give two.
    for (const std::string& call : OrvanEngine::SocialKit::Shared().Calls())
        logins += call.rfind("login ", 0) == 0;
    EXPECT_EQ(logins, 2u) << "a second tap while waiting asks nothing";
    EXPECT_FALSE(social->IsDisconnected());
    // Opened without a callback, or with another screen's parameters, it answers nobody and raises nothing.
    OrvanEngine::scripttest::ScriptLogCapture log;
    // Parameters of another screen's type are treated as none and logged once. The callback from
    // the opening before must be gone too, or this tap could add a third answer.
    content->Open(nullptr, OrvanEngine::New<RankingList::Parameters>());
    content->OnConfirmClicked();
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(MessagesWith(log, "another screen").size(), 1u);
}

// One row is taken straight from the factory, without list or pool, and shown several times, so
// each Show also has to replace what the one before left.
TEST_F(SocialWorld, TheRankingRowNamesTheEntryAndCutsALongNameTo32Characters)
{
    SocialRowFactory factory;
    Ref<RankingCell> row = factory.Create()->GetComponent<RankingCell>();
    row->Awake();
    auto entry = std::make_shared<RankedEntry>();
    // 40 characters, eight over the limit, so the cut shows in the result.
    entry->Entry.Name = std::string(40, 'x');
    entry->Score = 7;
    entry->Highlighted = true;
    row->Show(12, entry, nullptr, false);
    EXPECT_EQ(row->NameLabel->get_text()->ToUTF8(), std::string(32, 'x'));
    EXPECT_EQ(row->RankLabel->get_text()->ToUTF8(), "12.");
    EXPECT_EQ(row->ScoreLabel->get_text()->ToUTF8(), "7");
    // Cut by characters, not bytes (two-byte letters), and shown without obeying markup.
    entry->Entry.Name = "<size=500>" + std::string(40, 'x');
    row->Show(12, entry, nullptr, false);
    // The tag counts as ordinary text: its 10 characters leave room for 22 of the 32. With rich
    // text off, the label draws the tag as typed and the name cannot change its own size.
    EXPECT_EQ(row->NameLabel->get_text()->ToUTF8(), "<size=500>" + std::string(22, 'x'));
    EXPECT_FALSE(row->NameLabel->get_supportRichText());
    std::string cyrillic;
    for (int i = 0; i < 40; ++i)
        cyrillic += "\xD0\x96";
    entry->Entry.Name = cyrillic;
    row->Show(12, entry, nullptr, false);
    // 32 letters of two bytes each make 64 bytes. A cut at 32 bytes would leave 16 letters, and
    // one at an odd byte would split a letter.
    EXPECT_EQ(row->NameLabel->get_text()->ToUTF8(), cyrillic.substr(0, 64));
    auto rival = std::make_shared<RankedEntry>();
    rival->Entry = RankingDefaults::RivalEntries()[0];
    row->Show(1, rival, nullptr, true);
    // The rival's entry has no name set by the test; the text comes from the table that SetUp
    // filled.
    EXPECT_EQ(row->NameLabel->get_text()->ToUTF8(), "Rival 1");
    EXPECT_EQ(row->Avatar->get_SpriteName(), "avatar.rival1");
}
// Content 67 as its prefab lays it out: the rows from a template, the connect panel.
struct FriendsPreviewParts
{
    Ref<FriendsPreviewContent> content;
    Ref<OrvanEngine::GameObject> connect, rowTemplate;

    // Builds the object tree and assigns the parts before calling Awake, because Awake makes the
    // preview's rows from the template.
    FriendsPreviewParts()
    {
        // Makes a named object with a RectTransform and hangs it under the given parent; a null
        // parent makes it the root.
        const auto part = [](const char* name, const Ref<OrvanEngine::GameObject>& parent) {
            Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
            go->AddComponent<OrvanEngine::RectTransform>();
            if (parent)
                go->get_transform()->SetParent(parent->get_transform(), false);
            return go;
        };
        Ref<OrvanEngine::GameObject> root = part("Friends", nullptr);
        Ref<OrvanEngine::GameObject> rows = part("Rows", root);
        connect = part("Connect", root);
        rowTemplate = part("Row", rows);
        Ref<FriendRow> templateRow = rowTemplate->AddComponent<FriendRow>();
        templateRow->Background = rowTemplate->AddComponent<OrvanEngine::UI::Image>();
        templateRow->NameLabel = part("Name", rowTemplate)->AddComponent<OrvanEngine::UI::Text>();
        Ref<OrvanEngine::GameObject> avatar = part("Avatar", rowTemplate);
        templateRow->Avatar = avatar->AddComponent<AvatarImage>();
        // The template's avatar has a sprite image and no picture image.
        templateRow->Avatar->SpriteImage = part("Sprite", avatar)->AddComponent<OrvanEngine::UI::Image>();
        content = root->AddComponent<FriendsPreviewContent>();
        content->RowParent = rows->get_transform();
        content->RowTemplate = rowTemplate;
        content->ConnectPanel = connect;
        content->Awake();
    }
    // The names of the active rows, in row order. The preview keeps its three rows all the time
    // and hides the unused ones, so counting the rows would not tell how many friends are shown.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> names;
        for (const Ref<FriendRow>& row : content->get_Rows())
            if (row->get_gameObject()->get_activeSelf())
                names.push_back(row->NameLabel->get_text()->ToUTF8());
        return names;
    }
};

TEST_F(SocialWorld, TheFriendsPreviewShowsAtMostThreeFriendsAndOtherwiseTheConnectPanel)
{
    FriendsPreviewParts preview;
    const Ref<FriendsPreviewContent>& content = preview.content;
    const Ref<OrvanEngine::GameObject>& connect = preview.connect;
    // The three rows exist before the first opening, and the template itself is hidden, so it does
    // not show up as a fourth.
    ASSERT_EQ(content->get_Rows().size(), 3u);
    EXPECT_FALSE(preview.rowTemplate->get_activeSelf());
    const auto shown = [&] { return preview.Shown(); };

    // Disconnected: the panel, no rows; a failed log-in leaves it so.
    content->Open(nullptr, nullptr);
    EXPECT_TRUE(connect->get_activeSelf());
    EXPECT_TRUE(shown().empty());
    // A friend is known before the log-in fails, so the panel stays because there is no connection
    // and not because there are no friends.
    social->SetFriends({"Ada"});
    SocialTestKit::NextLogin(false);
    // The callback hands the answer on to the content, in the place of the screen that would do so
    // in the game.
    social->Connect("test", [&](bool connected) { content->OnConnectionResult(connected); });
    SocialTestKit::Settle();
    EXPECT_TRUE(connect->get_activeSelf());
    // Connected with one friend: one row and one picture asked for.
    SocialTestKit::NextLogin(true);
    social->Connect("test", [&](bool connected) { content->OnConnectionResult(connected); });
    SocialTestKit::Settle();
    EXPECT_FALSE(connect->get_activeSelf());
    EXPECT_EQ(shown(), std::vector<std::string>{"Ada"});
    EXPECT_EQ(social->FriendPicturesAsked, 1);
    // Five friends: the first three in the network's order, names cut to 32 characters, markup shown as typed.
    social->SetFriends({std::string(40, 'x'), "<b>Lin</b>", "Bo", "Cy", "Di"});
    SocialTestKit::Settle();
    // Refreshed by hand after the friends have arrived; the next test covers the refresh through
    // the hub.
    content->Refresh();
    EXPECT_EQ(shown(), (std::vector<std::string>{std::string(32, 'x'), "<b>Lin</b>", "Bo"}));
    EXPECT_FALSE(content->get_Rows()[1]->NameLabel->get_supportRichText());
    // A running total: one picture for Ada before, and three for the new rows. The two friends
    // beyond the third row have none asked for.
    EXPECT_EQ(social->FriendPicturesAsked, 4);
    // The tints alternate as in the ranking list but begin with the other one: here the first row
    // has 53 and the second 34.
    EXPECT_NEAR(content->get_Rows()[0]->Background->get_color().r, 53 / 255.0f, 1e-6f);
    EXPECT_NEAR(content->get_Rows()[1]->Background->get_color().r, 34 / 255.0f, 1e-6f);
    content->Close();
    // Closing hides the rows, so a later opening does not show old names before its own refresh.
    EXPECT_TRUE(shown().empty());
}

// Friends that load while the preview is open show as they come: it hears the core hub's friends
// and profile news while open, and leaves the hub as it closes.
TEST_F(SocialWorld, FriendsThatLoadWhileThePreviewIsOpenShowAndAClosedPreviewHearsNoMore)
{
    // The hub is in place before the preview is made and opened, so the opening can join it.
    Core::ServiceRegistry::set_Events(std::make_shared<CoreEventHub>());
    FriendsPreviewParts preview;
    SocialTestKit::NextLogin(true);
    // Nobody waits for this answer, so the callback is null; the log-in still has to complete.
    social->Connect("test", nullptr);
    SocialTestKit::Settle();
    EXPECT_TRUE(social->IsConnected());
    preview.content->Open(nullptr, nullptr);
    // Connected but without friends yet: neither the panel nor a row shows.
    EXPECT_FALSE(preview.connect->get_activeSelf());
    EXPECT_TRUE(preview.Shown().empty());
    // The friends' answer comes after the opening: the manager's reload tells the hub.
    social->SetFriends({"Ann", "Bo"});
    // No Refresh is called here, so the rows can appear only through the hub's news.
    SocialTestKit::Settle();
    EXPECT_EQ(preview.Shown(), (std::vector<std::string>{"Ann", "Bo"}));
    // News of friends already shown asks for nothing again.
    const int32_t shownOnce = social->FriendPicturesAsked;
    Core::ServiceRegistry::get_Events()->RaiseFriendsChanged(false);
    Core::ServiceRegistry::get_Events()->RaiseSocialProfileReady(true, nullptr);
    preview.content->OnConnectionResult(true);
    // Two pieces of news and a connection answer arrive with nothing changed. Asking for pictures
    // on each of them would repeat the same requests every time.
    EXPECT_EQ(social->FriendPicturesAsked, shownOnce);
    // A row gone stale: the global ranking's change is not the friends', the profile's news is.
    preview.content->get_Rows()[0]->Clear();
    Core::ServiceRegistry::get_Events()->RaiseFriendsChanged(true);
    // Clearing a row hides it, so only "Bo" is left. The gap stays, which shows that the global
    // ranking's change caused no refresh.
    EXPECT_EQ(preview.Shown(), std::vector<std::string>{"Bo"});
    Core::ServiceRegistry::get_Events()->RaiseSocialProfileReady(true, nullptr);
    EXPECT_EQ(preview.Shown(), (std::vector<std::string>{"Ann", "Bo"}));
    preview.content->Close();
    // Read after Close, so the refreshes up to here are already in the number.
    const int32_t asked = social->FriendPicturesAsked;
    social->SetFriends({"Cy"});
    SocialTestKit::Settle();
    EXPECT_TRUE(preview.Shown().empty()) << "closed, it is off the hub";
    // A closed preview must not ask for pictures either, as nobody would see them.
    EXPECT_EQ(social->FriendPicturesAsked, asked);
    // Opened again it joins once: a stale row, one change, one refresh.
    preview.content->Open(nullptr, nullptr);
    EXPECT_EQ(preview.Shown(), std::vector<std::string>{"Cy"});
    preview.content->get_Rows()[0]->Clear();
    Core::ServiceRegistry::get_Events()->RaiseFriendsChanged(false);
    EXPECT_EQ(preview.Shown(), std::vector<std::string>{"Cy"});
    // One picture for Cy on opening, and one more when the refresh fills the cleared row again.
    EXPECT_EQ(social->FriendPicturesAsked, asked + 2);
    preview.content->Close();
    // Takes the shared hub away again, so the tests that follow do not start with this one.
    Core::ServiceRegistry::set_Events(nullptr);
}

// Content 55's heading: the state's code where it has one, else the heading alone;
// opened bare or with a variant without texts it keeps the set-up heading, which
// names no placeholder either.
TEST_F(SocialWorld, TheAccountOffersHeadingShowsTheCodeOrNoPlaceholder)
{
    // This table replaces the one from SetUp for this test; the fixture's TearDown restores the
    // original. The texts are in mixed case and the labels show them in capitals.
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    texts->Add("account.offer.heading3", "Account check $value$");
    texts->Add("account.offer.heading4", "Account move $value$");
    texts->Add("account.offer.heading5", "Account backup $value$");
    texts->Add("account.offer.identifier", "Player $value$");
    texts->Add("account.offer.placeholder", "your progress");
    texts->Add("account.offer.message4", "Move $value$ to this device?");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content55");
    go->AddComponent<OrvanEngine::RectTransform>();
    // Makes a label under the content's object. The object is captured by reference and has to
    // exist before the first call.
    const auto label = [&go](const char* name) {
        Ref<OrvanEngine::GameObject> child = OrvanEngine::New<OrvanEngine::GameObject>(name);
        child->AddComponent<OrvanEngine::RectTransform>();
        child->get_transform()->SetParent(go->get_transform(), false);
        return child->AddComponent<OrvanEngine::UI::Text>();
    };
    Ref<AccountOfferContent> content = go->AddComponent<AccountOfferContent>();
    content->HeadingLabel = label("Heading");
    content->MessageLabel = label("Message");
    content->IdentifierLabel = label("Identifier");
    content->Awake();
    const auto heading = [&] { return OrvanEngine::ToUTF8(content->HeadingLabel->get_text()); };
    // The heading that Awake sets up: the text of variant 4 with its placeholder, and the blank
    // before it, left out.
    EXPECT_EQ(heading(), "ACCOUNT MOVE");
    struct Case
    {
        bool parameters;
        int32_t variant;
        int32_t code;
        const char* heading;
    };
    // The order matters, as the cases share one content: variant 7 has no heading and keeps
    // "ACCOUNT BACKUP 0" from the case before, ignoring its own code 12. A code of 0 is a real
    // code and is shown; -1 means there is none.
    const Case cases[] = {
        {false, 0, -1, "ACCOUNT MOVE"},        // bare: the set-up heading
        {true, 4, 250, "ACCOUNT MOVE 250"},
        {true, 3, -1, "ACCOUNT CHECK"},        // a state without a code
        {true, 5, 0, "ACCOUNT BACKUP 0"},
        {true, 7, 12, "ACCOUNT BACKUP 0"},     // no texts of its own: the last heading stays
    };
    for (const Case& c : cases)
    {
        Ref<AccountOfferContent::Parameters> p;
        if (c.parameters)
        {
            p = OrvanEngine::New<AccountOfferContent::Parameters>();
            p->Variant = c.variant;
            p->Code = c.code;
            p->PlayerNumber = 1001;
        }
        content->Open(nullptr, p);
        EXPECT_EQ(heading(), c.heading) << c.variant << " " << c.code;
        // Whatever the state, the player must not see the raw $value$ marker.
        EXPECT_EQ(heading().find('$'), std::string::npos);
        // The identifier does not depend on the variant: it is set even where the heading stays as
        // it was. Opened without parameters, it shows player number 0.
        EXPECT_EQ(OrvanEngine::ToUTF8(content->IdentifierLabel->get_text()), c.parameters ? "PLAYER 1001" : "PLAYER 0");
    }
    // The smallest 32-bit number counts as no code, just like -1, so no negative number reaches
    // the heading.
    EXPECT_EQ(AccountOfferContent::HeadingText(4, std::numeric_limits<int32_t>::min()), "ACCOUNT MOVE");
}

} // namespace
} // namespace Game::test
