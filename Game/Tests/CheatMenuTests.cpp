// The cheat menu: its profiles read from the data file (and refused there when
// broken), applied to the live player through the game's own operations and
// saved, the quick grants and the floor jump's arithmetic, the pages it shows,
// the HUD's debug button and the console word.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Operations/OperationCommands.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Screens/Cheats/CheatMenu.h"
#include "Game/Screens/Cheats/CheatMenuButton.h"
#include "Game/Screens/Cheats/CheatRecipes.h"
#include "Game/Screens/Windows/ContentPanelHost.h"
#include "Game/Screens/Windows/StackedContentWindow.h"
#include "Game/Tests/CountedSaveFiles.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestResourceFile.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// The template holds one hero with the same prototype name that the fixture registers, and that
// hero already carries one bow_ash. The profile test relies on that bow to show that an owned item
// is not given a second time.
const char* const kCheatTemplate =
    R"({"version":9,"level":1,"characters":[{"prototype":"hero_knight","items":{"stacks":[{"itemId":"bow_ash","count":1}]}}],"flags":[]})";

// The target is the smallest offset + k * levels that lies strictly above the current floor. From
// 60 with 50 levels and offset 3, the candidates 3 and 53 are behind, so 103 is chosen. Standing
// exactly on a candidate counts as having reached it, which is why 53 also leads to 103.
TEST(CheatRecipes, TheCycleJumpTargetsTheOffsetsFloorOfTheNextCycleNotReachedYet)
{
    struct Case
    {
        int32_t current, levels, offset;
        std::optional<int32_t> target;
    };
    const Case cases[] = {
        {10, 50, 3, 53},   // t = 3 and 10 ≥ 3: a cycle further
        {2, 50, 3, 3},
        {52, 50, 3, 53},
        {53, 50, 3, 103},  // already there: the next cycle
        {60, 50, 3, 103},
        {1, 90, 3, 3},
        {5, 0, 3, std::nullopt},   // no floor levels: no cycle
        // Past the largest floor (and past int32 on the way): no jump rather than a wrapped one.
        {std::numeric_limits<int32_t>::max(), 50, 3, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheatRecipes::CycleTarget(c.current, c.levels, c.offset), c.target) << c.current << " in " << c.levels;
}

// The amount added is the larger of 20 times the current balance and 99999. 10000 gives 200000,
// while 4999.95 * 20 is exactly the floor. The infinity row matters because a plain maximum would
// let it through; here it falls back to the floor just as NaN and a negative balance do.
TEST(CheatRecipes, MoreIsTwentyTimesTheAmountAndAtLeastTheFloorEvenForAStoredNaN)
{
    struct Case
    {
        double current, added;
    };
    const Case cases[] = {
        {0, 99999},
        {10000, 200000},
        {4999.95, 99999},
        {std::numeric_limits<double>::quiet_NaN(), 99999},
        {std::numeric_limits<double>::infinity(), 99999},
        {-5, 99999},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheatRecipes::MoreAmount(c.current), c.added) << c.current;
}

// This fixture swaps global state for test versions: the owner lookup, config, services, item
// tables, roll hook, save files, template resource, profile list, restart hook and cheat switch.
// Whatever SetUp replaces has to be restored or cleared in TearDown, or it leaks into later tests.
struct CheatWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    // Each saved text is kept in its written list, so a test can check both how often the player
    // was saved and what the save contained.
    std::shared_ptr<CountedSaveFiles> saves = std::make_shared<CountedSaveFiles>(CountedSaveFiles::Existing::None);
    // The save files that were current before the test, put back by TearDown.
    std::shared_ptr<ISaveFiles> keptSaves;
    // Stands in for the game's resource file. A test can close it early to make the template
    // unavailable.
    OrvanEngine::scripttest::TestResourceFile resources{"cheat-template.assets"};
    std::shared_ptr<IOwnerFacts> savedOwners;
    std::function<std::optional<IdValuePair>(ItemType, const ModifierSet&, Player*)> savedRoll;
    // Raised by the restart hook in place of a real restart, so a test can tell whether and how
    // often one was asked for.
    int32_t restarts = 0;

    // The base world is set up first and torn down last, because everything here is built on top
    // of it.
    void SetUp() override
    {
        GameWorld::SetUp();
        // A hero's equipment is read through its owner, as the game's start-up installs it.
        savedOwners = CharacterSeams::Owners();
        CharacterSeams::Owners() = std::make_shared<PlayerOwnerFacts>();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        // The registry starts empty and gets a single prototype. Its Id must match both the
        // template's character and the hero made below, since all three refer to it by name.
        auto prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
        prototypes->LoadJson(R"({"Id":"hero_knight","DisplayName":"hero","Kind":"Hero","Category":"Hero","Index":1})");
        ServiceRegistry::set_CharacterPrototypes(prototypes);
        // The tables are emptied before the one definition is set, so entries from an earlier test
        // cannot take part. Its id, 5, is also the last column of both item rows below.
        ItemTables::Reset();
        ItemTables::Definitions().Set(5, {1, 10});
        savedRoll = ItemStack::RollModifier();
        // With the roll hook empty, created items do not depend on a modifier roll, and the
        // results stay the same on every run.
        ItemStack::RollModifier() = nullptr;
        auto inventory = std::make_shared<Inventory>();
        // Only axe_ember and bow_ash exist. The profile's not_an_item is left out on purpose, so
        // that the unknown item case is exercised.
        inventory->LoadText("axe_ember\titem.axe\tWeapon\t\t\t\t5\nbow_ash\titem.bow\tWeapon\t\t\t\t5\n", "Config/Items1");
        ServiceRegistry::set_Inventory(inventory);
        model->player = std::make_shared<Player>();
        auto hero = std::make_shared<Character>();
        // The hero refers back to its player through the bare pointer, while the model's shared
        // pointer is what keeps the player alive.
        hero->Owner = model->player.get();
        hero->PrototypeName = "hero_knight";
        model->player->characters.push_back(hero);
        // Every balance starts at 0, so an amount read after a profile or grant is exactly what
        // that operation put there.
        for (CurrencyKind kind : EnumValues<CurrencyKind>())
            model->player->SetCurrency(kind, 0);
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        // The current save files must be remembered before the next line replaces them, otherwise
        // TearDown would restore the test's own.
        keptSaves = ISaveFiles::Current();
        ISaveFiles::Current() = saves;
        resources.AddText(1, "PlayerTemplate", kCheatTemplate);
        // The path is bound to the object by its number, so the 1 here must be the one given to
        // the template text above.
        resources.AddPath("config/playertemplate", 1);
        // A fatal failure in SetUp makes the test framework skip the test body but still run
        // TearDown, so the globals replaced above are restored even then.
        ASSERT_TRUE(resources.Open("cheat-template"));
        CheatProfiles::SetCurrent({});
        // The lambda captures this fixture, which lives for one test only. TearDown clears the
        // hook so that no later call reaches a destroyed object.
        CheatRecipes::Restart() = [this] { ++restarts; };
        AppSettings::CheatMenuEnabled = false;
    }
    void TearDown() override
    {
        // The missing template test has closed the resources already, so this may be the second
        // close in one test.
        resources.Close();
        CheatProfiles::Reset();
        CheatRecipes::Restart() = nullptr;
        AppSettings::CheatMenuEnabled = false;
        ISaveFiles::Current() = keptSaves;
        CharacterSeams::Owners() = savedOwners;
        ItemStack::RollModifier() = savedRoll;
        ItemTables::Reset();
        ServiceRegistry::ClearServices();
        ConfigProvider::Current().Reset();
        GameWorld::TearDown();
    }
    // Usable once SetUp has created the player; before that the model holds none.
    Player& player() { return *model->player; }
    static CheatProfileRules::Profile TestProfile()
    {
        CheatProfileRules::Profile p;
        p.name = "test";
        p.titleKey = "cheats.profile.test";
        p.level = 9;
        p.floorIndex = 41;
        p.currencies = {{"Coins", 1250000}, {"Gems", 5000}};
        // Three cases in one list: an item to give, one the template's hero already owns, and one
        // the inventory does not know.
        p.items = {"axe_ember", "bow_ash", "not_an_item"};
        // The Keys amount belongs to the reward itself. It must not show up in the player's
        // balance, which the profile test checks.
        p.rewards = {{2, "Keys", 500, false}, {3, "", 0, false}};
        return p;
    }
};

TEST_F(CheatWorld, AProfileRewritesThePlayerFromTheTemplateAndSavesIt)
{
    // The level, reward and ability ids are set to values that neither the template nor the
    // profile contains, so any leftover of the old player is visible afterwards.
    player().level = 30;
    player().rewards.push_back(std::make_shared<Reward>());
    player().get_ActiveCharacter()->AbilityIds = {11, 13};
    ASSERT_TRUE(CheatRecipes::ApplyProfile(player(), TestProfile()));
    EXPECT_EQ(player().level, 9);
    EXPECT_EQ(player().GetFloorIndex(false), 41);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Coins), 1250000);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), 5000);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Keys), 0) << "a reward's amount is the reward's, not granted here";
    ASSERT_EQ(player().rewards.size(), 2u) << "the old rewards cleared";
    EXPECT_EQ(player().rewards[0]->type, 2);
    EXPECT_EQ(player().rewards[1]->type, 3);
    // The hero is fetched only after the profile was applied, because the character list has been
    // rebuilt from the template. A reference taken earlier would point at the old hero.
    Character& hero = *player().get_ActiveCharacter();
    EXPECT_NE(hero.AbilityIds, (std::vector<int32_t>{11, 13})) << "the template's character replaces the old one";
    // The template's bow is owned already: only the axe is given.
    int32_t axes = 0, bows = 0;
    // Empty slots are skipped. Anything that is not a bow is counted as an axe, so a stray third
    // item, such as one made from not_an_item, would push axes above 1 and fail the check.
    for (const ItemStackRef& s : hero.get_SecondaryList())
        if (s)
            (s->ItemId == "axe_ember" ? axes : s->ItemId == "bow_ash" ? bows : axes) += 1;
    EXPECT_EQ(axes, 1);
    EXPECT_EQ(bows, 1);
    // One application writes exactly one save. Finding both the new level and the new floor in it
    // shows that saving comes after those changes.
    ASSERT_EQ(saves->written.size(), 1u);
    EXPECT_NE(saves->written[0].find(R"("level":9)"), std::string::npos);
    EXPECT_NE(saves->written[0].find(R"("floorIndex":41)"), std::string::npos);
}

// A missing template once left the player half rewritten for the next autosave.
TEST_F(CheatWorld, WithoutTheTemplateAProfileChangesNothingAndSavesNothing)
{
    // Closing the file makes the template lookup fail. That lookup has to come before the first
    // change to the player, because nothing would undo a partial rewrite.
    resources.Close();
    player().level = 30;
    player().rewards.push_back(std::make_shared<Reward>());
    ScriptLogCapture log;
    EXPECT_FALSE(CheatRecipes::ApplyProfile(player(), TestProfile()));
    EXPECT_EQ(player().level, 30);
    EXPECT_EQ(player().rewards.size(), 1u);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Coins), 0);
    EXPECT_TRUE(saves->written.empty());
    EXPECT_EQ(MessagesWith(log, "profile test not applied: the template record is missing").size(), 1u);
}

// The one-time grant is remembered as a claimed key on the player, so the second call returns
// false. MoreOf returns the amount added, not the new balance, and returns 0 for a number that
// names no currency.
TEST_F(CheatWorld, TheOneTimeGrantGivesOnceAndTheMoreGrantGoesThroughTheCurrencyOperation)
{
    EXPECT_TRUE(CheatRecipes::GrantOnce(player()));
    EXPECT_FALSE(CheatRecipes::GrantOnce(player())) << "the second press grants nothing";
    const UpgradeCard* card = player().upgradeCards.Find(CheatRecipes::kOneTimeCard);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->points, CheatRecipes::kOneTimePoints);
    EXPECT_TRUE(player().HasClaimedKey(CheatRecipes::kOneTimeKey)) << "kept in the save";

    // SetUp left this balance at 0, and 20 * 0 is below the floor, so the floor is added.
    EXPECT_EQ(CheatRecipes::MoreOf(player(), 4), 99999);
    player().SetCurrency(CurrencyKind::Gems, 10000);
    // Kind 2 is Gems: 20 * 10000 = 200000 is added to the 10000 held, which makes the 210000
    // checked next.
    EXPECT_EQ(CheatRecipes::MoreOf(player(), 2), 200000);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), 210000);
    EXPECT_EQ(CheatRecipes::MoreOf(player(), 9), 0) << "no such kind";
    EXPECT_EQ(CheatRecipes::MoreOf(player(), 0), 0);
}

// The file is checked where the game reads it too: a value past an integer's range
// or a number that is no number would otherwise reach the player.
TEST_F(CheatWorld, AProfileFileTheGameWouldTripOverIsRefusedWhereItIsRead)
{
    // A complete profile that must be accepted. Without it, the refusals below could pass simply
    // because the reader rejects everything.
    const std::string good = R"({"profiles":[{"name":"test","titleKey":"k","level":9,"floorIndex":41,"currencies":{"Coins":1250000},)"
                             R"("items":["axe_ember"],"rewards":[{"type":2,"currency":"Keys","amount":500},{"type":3,"populate":true}],"offers":10}]})";
    const std::optional<std::vector<CheatProfileRules::Profile>> read = CheatProfiles::FromText(good, "test");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].level, 9);
    EXPECT_EQ((*read)[0].rewards.size(), 2u);
    EXPECT_TRUE((*read)[0].rewards[1].populate);
    struct Case
    {
        // A fragment of JSON placed inside an otherwise valid profile, so it is the only possible
        // cause of the refusal.
        const char* fields;
        // Text the log message must contain. It names the path to the bad value, such as
        // profiles[0].rewards[0].amount.
        const char* reason;
    };
    // The integers sit just outside the int32 range or far beyond it: -2147483649 would wrap to
    // 2147483647, and 2147483648 to -2147483648. 1e400 exceeds the largest double, so the whole
    // text fails to read and the message names the source instead of a field.
    const Case cases[] = {
        {R"("level":99999999999999999999)", "profiles[0].level: a whole number of 1 to 1000"},
        {R"("level":-2147483649)", "profiles[0].level: a whole number of 1 to 1000"},
        {R"("floorIndex":2147483648)", "profiles[0].floorIndex: a whole number of -1 to 1000000"},
        {R"("offers":2147483648)", "profiles[0].offers: a whole number of 0 to 2147483647"},
        {R"("currencies":{"Coins":1e400})", "the profiles test do not read"},
        {R"("currencies":{"Coins":-1})", "profiles[0].currencies.Coins: a finite amount of 0 or more"},
        {R"("currencies":{"Gold":1})", "profiles[0].currencies.Gold: no such currency"},
        {R"("rewards":[{"type":2,"amount":5}])", "profiles[0].rewards[0].amount: an amount without a currency"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps an earlier case's message from being counted here.
        ScriptLogCapture log;
        const std::string text = std::string(R"({"profiles":[{"name":"test","titleKey":"k",)") + c.fields + "}]}";
        EXPECT_FALSE(CheatProfiles::FromText(text, "test")) << c.fields;
        // The reason must be logged exactly once. When the check fails, the last logged message is
        // printed, or an empty text if there was none.
        EXPECT_EQ(MessagesWith(log, c.reason).size(), 1u) << c.fields << ": " << (log.Records().empty() ? std::string() : log.Records().back().message);
    }
}

// Adds a menu with four empty pages to the cheat world. The pages carry no content, since the
// tests only look at which of them is active.
struct CheatMenuWorld : CheatWorld
{
    Ref<CheatMenu> menu;
    // The page is parented under the menu, so menu must be assigned before the first call. Passing
    // false keeps the page's local placement instead of its world placement.
    Ref<OrvanEngine::GameObject> Page(const char* name)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(menu->get_transform(), false);
        return go;
    }
    void SetUp() override
    {
        CheatWorld::SetUp();
        // The bindings and script classes are registered before any UI component is created below.
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content21");
        go->AddComponent<OrvanEngine::RectTransform>();
        // The object stays inactive until all four pages are assigned, so code that runs on
        // activation does not meet a half-wired menu.
        go->SetActive(false);
        menu = go->AddComponent<CheatMenu>();
        menu->Page0 = Page("Page0");
        menu->Page1 = Page("Page1");
        menu->Page2 = Page("Page2");
        menu->Page3 = Page("Page3");
        go->SetActive(true);
    }
    void TearDown() override
    {
        // The reference is released before the base fixture takes the world down.
        menu = nullptr;
        CheatWorld::TearDown();
    }
    // Element i tells whether page i is active. It reads each page's own flag, so the state of its
    // parents does not matter.
    std::vector<bool> Shown() const
    {
        return {menu->Page0->get_activeSelf(), menu->Page1->get_activeSelf(), menu->Page2->get_activeSelf(), menu->Page3->get_activeSelf()};
    }
};

// Opened in window 10 (no tabbed host) the menu once failed its cast: page 0 now.
TEST_F(CheatMenuWorld, WithoutATabbedHostTheMenuShowsPageZeroAndItsButtonsChooseThePage)
{
    // The first argument is a plain transform rather than a window, so there is no tab to follow
    // and the menu starts on page 0.
    menu->Open(menu->Page0->get_transform(), nullptr);
    EXPECT_EQ(menu->get_ShownPage(), 0);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false, false}));
    menu->OnPage2();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, false}));
    // A page number out of range is ignored: page 2, chosen by the button just before, stays
    // shown.
    menu->SelectPage(7);
    EXPECT_EQ(menu->get_ShownPage(), 2) << "no page 7";
    // The two title lookups differ for a bad index: the key lookup gives null, while TabTitle
    // turns it into an empty text.
    EXPECT_EQ(CheatMenu::GetPageTitleKey(4), nullptr);
    EXPECT_EQ(menu->TabTitle(-1), "");
    EXPECT_NE(menu->TabTitle(3), "");
}

// In window 9 the host's tab is the page; the page buttons select the host's tab.
TEST_F(CheatMenuWorld, InATabbedHostTheMenuShowsTheHostsTabAndItsButtonsSelectThatTab)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window9");
    go->AddComponent<OrvanEngine::RectTransform>();
    Ref<StackedContentWindow> window = go->AddComponent<StackedContentWindow>();
    window->Host = go->AddComponent<ContentPanelHost>();
    // Tab 3 is chosen before the menu opens, so page 3 can only come from reading the host's tab
    // during Open.
    window->Host->SelectTab(3);
    menu->Open(window, nullptr);
    EXPECT_EQ(menu->get_ShownPage(), 3);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, true}));
    // With a host, the button changes the host's tab. The menu's own page follows through
    // OnTabSelected, which the test calls by hand below.
    menu->OnPage1();
    EXPECT_EQ(window->Host->get_SelectedTab(), 1) << "the host's tab, which tells its top content";
    menu->OnTabSelected(1);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false, false}));
}

TEST_F(CheatMenuWorld, TheDebugButtonOpensOnEverySecondPressOnlyUnderTheCheatSwitch)
{
    Ref<OrvanEngine::GameObject> hud = OrvanEngine::New<OrvanEngine::GameObject>("Hud");
    Ref<CheatMenuButton> button = CheatMenuButton::Create(hud->get_transform());
    // A second Create under the same parent returns the existing button, so repeated calls do not
    // stack up buttons.
    EXPECT_EQ(CheatMenuButton::Create(hud->get_transform()), button) << "made once";
    // Two presses would open the menu if the switch were on. The count staying at 0 shows they are
    // not stored up for when it is turned on later.
    button->Press();
    button->Press();
    EXPECT_EQ(button->get_Presses(), 0) << "the switch is off: nothing is counted";
    AppSettings::CheatMenuEnabled = true;
    button->Press();
    EXPECT_EQ(button->get_Presses(), 1);
    button->Press();
    EXPECT_EQ(button->get_Presses(), 0) << "the second press opens and starts again";
    // The button keeps a margin of 40 from the right edge: 1242 - 40 - 400 = 802 for x.
    const OrvanEngine::Rect r = CheatMenuButton::ButtonRect(1242, 2484);
    EXPECT_FLOAT_EQ(r.width, 400.0f);
    EXPECT_FLOAT_EQ(r.x, 1242.0f - 40.0f - 400.0f);
    EXPECT_FLOAT_EQ(r.y, 40.0f);
}

TEST_F(CheatMenuWorld, TheConsoleWordRefusesWhatItCannotRunAndAppliesANamedProfile)
{
    // The console commands must be registered before Select can find the word cheats.
    OperationCommands::RegisterAll();
    // Select still recognises each line by its first word; the refusal comes from Create, which
    // throws. 99999999999 does not fit an int32, and the last three lines lack an argument.
    for (const char* line : {"cheats more 3", "cheats more 99999999999", "cheats more", "cheats profile", "cheats jump"})
    {
        const std::optional<ConsoleCommands::Selection> selected = ConsoleCommands::Select(line);
        ASSERT_TRUE(selected) << line;
        EXPECT_ANY_THROW(selected->Command->Create(selected->Words)) << line;
    }
    // The only known profile is test, so the name maximal finds nothing, returns false and causes
    // no restart.
    CheatProfiles::SetCurrent({TestProfile()});
    EXPECT_FALSE(CheatMenu::ApplyProfileNamed("maximal"));
    EXPECT_EQ(restarts, 0);
    EXPECT_TRUE(CheatMenu::ApplyProfileNamed("test"));
    EXPECT_EQ(restarts, 1) << "saved, then the restart";
    EXPECT_EQ(player().level, 9);
}
} // namespace
} // namespace Game::test
