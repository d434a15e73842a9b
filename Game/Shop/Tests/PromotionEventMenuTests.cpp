// The promotion event screen (content 68): the goal and time-left texts, the
// bundle's screen fields and their refusals, and the menu on a player's event:
// five info rows of seven, a row per goal with separators between, the seen mark
// once, the timer row, an event found by the promotion's id, one started while
// the screen is open, and parameters of another type.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Game/AppServices/Promotions/PromotionService.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/PromotionEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Shop/PromotionEventMenu.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/KeptGlobals.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;

// The first argument is the share of the goal that is done, not a count. The shown count is that
// share of the target with its fraction cut off: 0.34 of 3 is 1.02 and reads 1, and 0.999 of 3 is
// 2.997 and still reads 2, so a goal does not look finished early.
TEST(PromotionEventTexts, GoalProgressIsWholeAndWithinItsTarget)
{
    struct Case
    {
        double progress, target;
        const char* want;
    };
    // Comparisons with NaN are false, so a plain range check can let it through; it is tried both
    // as the progress and as the target.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Progress is held between nothing and the full target, so 1.7 reads 3 / 3 and -1 reads 0 / 3.
    // A target of 2.5 is shown as 3, one that is negative or NaN as 0, and a huge one stops at 9
    // 000 000 000 000 000.
    const Case cases[] = {
        {0.0, 3, "0 / 3"},   {0.34, 3, "1 / 3"},  {0.999, 3, "2 / 3"}, {1.0, 3, "3 / 3"},  {1.7, 3, "3 / 3"},
        {-1.0, 3, "0 / 3"},  {nan, 3, "0 / 3"},   {0.5, 2.5, "1 / 3"}, {0.5, nan, "0 / 0"}, {1.0, -4, "0 / 0"},
        {1.0, 1e300, "9000000000000000 / 9000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PromotionEventMenu::GoalProgressText(c.progress, c.target), c.want) << c.progress << " of " << c.target;
}

TEST(PromotionEventTexts, SecondsLeftNeverGoBelowZeroNorOverflow)
{
    // The two ends of the 64-bit range, where a plain subtraction of the times would overflow,
    // which is undefined for signed numbers.
    constexpr int64_t big = std::numeric_limits<int64_t>::max(), small = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(PromotionEventMenu::SecondsLeft(5000, 2000), 3000);
    EXPECT_EQ(PromotionEventMenu::SecondsLeft(1000, 2000), 0);
    // The true difference is ten more than the type can hold, so the result stays at the largest
    // value.
    EXPECT_EQ(PromotionEventMenu::SecondsLeft(big, -10), big);
    // The end lies far before the present time; the answer is 0 and not a wrapped positive number.
    EXPECT_EQ(PromotionEventMenu::SecondsLeft(small, 10), 0);
    // 90 061 s is a day, an hour, a minute and a second: the compact form keeps days and hours.
    EXPECT_EQ(PromotionEventMenu::TimeLeftLine(92061, 2000),
              PromotionEventMenu::TimeLeftLine(92061 - 61, 2000));
    // An hour less leaves 86 461 s, a day and no full hour, so the hours part of the text must
    // change.
    EXPECT_NE(PromotionEventMenu::TimeLeftLine(92061, 2000), PromotionEventMenu::TimeLeftLine(92061 - 3600, 2000));
    // The first call has an end 1 000 s in the past and the second an end that is exactly now;
    // both count as 0 s left.
    EXPECT_EQ(PromotionEventMenu::TimeLeftLine(1000, 2000), PromotionEventMenu::TimeLeftLine(2000, 2000)) << "a past end shows no time left";
}

TEST(PromotionEventScreenData, TheBundleRecordsCarryTheScreensTextsRowsAndTimerSwitch)
{
    PromotionEventRegistry events;
    // One event that uses the screen's fields: a row with an icon and one without, a goal with a
    // title and one without, and noTimer, which arrives in Flag.
    events.LoadText(R"({"events": [{"key": "e1", "timing": "Fixed", "start": 10, "end": 20, "size": 1,
        "title": "t", "subtitle": "s", "body": "b", "noTimer": true,
        "rows": [{"icon": "Shop/white", "text": "r1"}, {"text": "r2"}],
        "goals": [{"stat": "stat.kills", "target": 3, "title": "g1"}, {"stat": "stat.chests", "target": 1}]}]})",
                    "events.json");
    // The reference points into the registry and is read before the refused loads further down,
    // not after them.
    const PromotionEventInfo& e = *events.GetMission("e1");
    EXPECT_EQ(e.Offer.Title, "t");
    EXPECT_EQ(e.Offer.Subtitle, "s");
    EXPECT_EQ(e.Offer.Body, "b");
    EXPECT_TRUE(e.Flag);
    ASSERT_EQ(e.Offer.Entries.size(), 2u);
    // The icon's text is split at the slash into a sheet and a sprite name.
    EXPECT_EQ(e.Offer.Entries[0].Icon, SpriteRef("Shop", "white"));
    EXPECT_EQ(e.Offer.Entries[1].Label, "r2");
    EXPECT_FALSE(e.Offer.Entries[1].Icon.has_value());
    EXPECT_EQ(*e.Goals.GetGoalTitle("stat.kills"), "g1");
    // A goal without a title still yields a string, an empty one, so the result can be
    // dereferenced. The menu then falls back to the stat's name.
    EXPECT_EQ(*e.Goals.GetGoalTitle("stat.chests"), "");

    // A row without a text, or an icon that names no sheet, refuses the table and keeps what was read.
    for (const char* row : {R"({"icon": "Shop/white"})", R"({"icon": "white", "text": "r"})", R"({"icon": "Shop/", "text": "r"})",
                            R"({"text": "a;b"})"})
    {
        // Each bad row is the single row of a new event e2, which is why the error has to name
        // rows[0]. The last of the four has a text and no icon, and is refused for the semicolon
        // in it.
        const std::string text = std::string(R"({"events": [{"key": "e2", "timing": "Fixed", "rows": [)") + row + "]}]}";
        try
        {
            // A try block instead of a throw assertion, because the message matters too: it must
            // name the file, the event and the row.
            events.LoadText(text, "events.json");
            // This notes the failure and lets the loop go on, so the remaining rows are still
            // tried.
            ADD_FAILURE() << row << " was taken";
        }
        catch (const std::exception& error)
        {
            EXPECT_NE(std::string(error.what()).find("events.json: the event e2: rows[0]"), std::string::npos) << error.what();
        }
        // The refused table must not cost the registry the event it already holds.
        EXPECT_NE(events.GetMission("e1"), nullptr);
    }
}

// A script object that is neither of the two parameter types the menu takes.
class EventMenuOtherInput final : public OrvanEngine::ScriptObject
{
};

// The menu's time comes from this number. It starts at 2 000, and the fixture's end times are
// written as 2 000 + 90 061 to match, so a new start value means changing them too.
class EventMenuClock final : public IAppServices
{
public:
    int64_t now = 2000;
    int64_t GetUnixTime() override { return now; }
    bool HasConfig() override { return true; }
};

// Installs one event, e1, for every case, but no record of it for the player; Join() adds that.
// The gap between the two is what lets a case open the screen before the player takes part.
struct EventMenuWorld : GameWorld
{
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<PromotionEventRegistry> events = std::make_shared<PromotionEventRegistry>();
    std::shared_ptr<EventMenuClock> clock = std::make_shared<EventMenuClock>();
    std::optional<KeptGlobals> keptSeams;
    // Keys from the viewed notice in the order they came. Its size shows how often the notice was
    // raised, which the Viewed flag alone could not.
    std::vector<std::string> seen;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        // Both seams are handed over before the two lines below overwrite them.
        keptSeams.emplace(GameplaySeams::AppServices(), GameplaySeams::StatDescriptors());
        GameplaySeams::AppServices() = clock;
        GameplaySeams::StatDescriptors() = nullptr;   // goals read as not done
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
        // Subscribed before a menu exists, so the first viewed notice of a case is caught. The
        // lambda writes into the fixture and the fixture holds the hub.
        hub->add_PromotionEventViewed(GameEvent116Handler::Lambda([this](Player*, const std::string& key) { seen.push_back(key); }));
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        Core::ServiceRegistry::set_MissionProvider(events);
        PromotionEventInfo e;
        // Started at 1 000 and ending at 92 061, the event is running at the clock's 2 000.
        e.Start = 1000;
        e.End = 2000 + 90061;
        e.Offer.Title = "event.title";
        // Seven entries, two more than the menu has rows for, so the cut after the fifth can be
        // seen.
        for (int i = 0; i < 7; ++i)
            e.Offer.Entries.push_back({SpriteRef("Shop", "white"), "row" + std::to_string(i)});
        *e.Goals.Items = {{"stat.kills", "goal.kills", {}, 3, 0, 5}, {"stat.chests", {}, {}, 1, 0, 5}, {"stat.bosses", {}, {}, 2, 0, 5}};
        // Stored under the key that Join() and the promotion's id use; the three meet by this
        // string alone.
        events->Add("e1", e);
    }
    void TearDown() override
    {
        Core::ServiceRegistry::set_MissionProvider(nullptr);
        ConfigProvider::Current().SetConfig(nullptr);
        keptSeams.reset();
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    // Makes the player's side of an event, with the first one to three goals. The stat array has
    // three names, so goals must not be larger than 3.
    MissionRecordRef Join(const std::string& key, int goals)
    {
        auto m = std::make_shared<MissionRecord>();
        m->Key = key;
        m->End = 2000 + 90061;
        // The same stat keys as the event's goals in SetUp: a cell finds its goal's title through
        // them.
        const char* stats[] = {"stat.kills", "stat.chests", "stat.bosses"};
        for (int i = 0; i < goals; ++i)
        {
            auto g = std::make_shared<Goal>();
            g->ObjectiveKey = stats[i];
            // Each goal gets target 3, whatever the event's own table says, and the cells show
            // this one.
            g->Target = 3;
            // The second goal is the finished one; a record of a single goal therefore has none
            // finished.
            g->Done = i == 1;
            m->Goals.Goals.push_back(g);
        }
        model->player->missions.ByKey.Set(key, m);
        return m;
    }
    static Ref<OrvanEngine::UI::Text> EventText(const Ref<GameObject>& parent, const char* name)
    {
        auto go = OrvanEngine::New<GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>()->SetParent(parent->get_transform(), false);
        return go->AddComponent<OrvanEngine::UI::Text>();
    }
    static Ref<GameObject> EventPart(const Ref<GameObject>& parent, const char* name)
    {
        auto go = OrvanEngine::New<GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>()->SetParent(parent->get_transform(), false);
        return go;
    }
    // Builds the smallest tree of parts the menu needs and wires its fields by hand. Both
    // templates sit inside the parent that their copies are listed under.
    Ref<PromotionEventMenu> Menu()
    {
        auto root = OrvanEngine::New<GameObject>("Content68");
        root->AddComponent<OrvanEngine::RectTransform>();
        Ref<PromotionEventMenu> menu = root->AddComponent<PromotionEventMenu>();
        menu->ContentRoot = EventPart(root, "Root");
        menu->TitleText = EventText(menu->ContentRoot, "Title");
        menu->TimerRow = EventPart(menu->ContentRoot, "Timer");
        menu->TimeLeftText = EventText(menu->TimerRow, "Text");
        menu->InfoSection = EventPart(menu->ContentRoot, "Info");
        Ref<GameObject> rows = EventPart(menu->InfoSection, "Rows");
        menu->InfoRowParent = rows->GetComponent<OrvanEngine::RectTransform>();
        Ref<GameObject> row = EventPart(rows, "Row");
        menu->InfoRowTemplate = row->AddComponent<PromotionInfoRow>();
        menu->InfoRowTemplate->Label = EventText(row, "Label");
        menu->ProgressSection = EventPart(menu->ContentRoot, "Progress");
        menu->ProgressText = EventText(menu->ProgressSection, "Count");
        Ref<GameObject> tasks = EventPart(menu->ProgressSection, "Tasks");
        menu->TaskListParent = tasks->GetComponent<OrvanEngine::RectTransform>();
        Ref<GameObject> task = EventPart(tasks, "Task");
        menu->TaskTemplate = task->AddComponent<PromotionTaskCell>();
        menu->TaskTemplate->NameText = EventText(task, "Name");
        menu->TaskTemplate->ProgressText = EventText(task, "Progress");
        menu->TaskTemplate->Separator = EventPart(task, "Separator");
        // Called once the fields are set, since it works from them: right after it the first case
        // finds five info rows and the row template switched off.
        menu->OnAwake();
        return menu;
    }
    // Hands the menu the record itself, the direct way in. The other way is a promotion whose id
    // has to be looked up.
    static Ref<PromotionEventInput> ForEvent(MissionRecordRef event)
    {
        Ref<PromotionEventInput> input = OrvanEngine::New<PromotionEventInput>();
        input->Event = std::move(event);
        return input;
    }
    static std::string Str(const Ref<OrvanEngine::UI::Text>& text) { return text->get_text()->ToUTF8(); }
};

TEST_F(EventMenuWorld, AnEventShowsFiveOfItsSevenRowsARowPerGoalAndIsSeenOnce)
{
    Ref<PromotionEventMenu> menu = Menu();
    // Checked with an assertion that ends the case, because the fifth row is indexed below.
    ASSERT_EQ(menu->get_InfoRows().size(), 5u);
    EXPECT_FALSE(menu->InfoRowTemplate->get_gameObject()->get_activeSelf());
    EXPECT_EQ(menu->get_InfoRows()[4]->get_gameObject()->get_name()->ToUTF8(), "Row_4");
    MissionRecordRef event = Join("e1", 3);
    menu->OnOpened(ForEvent(event));

    EXPECT_TRUE(menu->ContentRoot->get_activeSelf());
    EXPECT_TRUE(event->Viewed);
    // One notice for one opening, with the event's key.
    EXPECT_EQ(seen, std::vector<std::string>{"e1"});
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(menu->get_InfoRows()[i]->get_gameObject()->get_activeSelf()) << i;
        EXPECT_EQ(Str(menu->get_InfoRows()[i]->Label), "row" + std::to_string(i));
    }
    const auto& cells = menu->get_TaskCells();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(Str(cells[0]->NameText), "goal.kills");
    EXPECT_EQ(Str(cells[1]->NameText), "stat.chests") << "a goal without a title names its stat";
    // Without stat descriptors the progress reads as nothing, so the cell shows 0 of the record's
    // target 3.
    EXPECT_EQ(Str(cells[0]->ProgressText), "0 / 3");
    // The stat cannot be read here either; the Done flag alone fills the count.
    EXPECT_EQ(Str(cells[1]->ProgressText), "3 / 3") << "a done goal is full";
    EXPECT_TRUE(cells[0]->Separator->get_activeSelf());
    EXPECT_TRUE(cells[1]->Separator->get_activeSelf());
    EXPECT_FALSE(cells[2]->Separator->get_activeSelf()) << "no separator after the last goal";
    EXPECT_TRUE(menu->TimerRow->get_activeSelf());
    EXPECT_EQ(Str(menu->TimeLeftText), PromotionEventMenu::TimeLeftLine(event->End, clock->now));

    // Reopened on an event of one goal: the spare cells are hidden, none made; seen is not raised again.
    menu->OnClosed();
    // The same menu now has three cells for one goal. It keeps the two spare ones and hides them.
    event->Goals.Goals.resize(1);
    menu->OnOpened(ForEvent(event));
    EXPECT_EQ(cells.size(), 3u);
    EXPECT_TRUE(cells[0]->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(cells[1]->get_gameObject()->get_activeSelf());
    // This separator was on while two goals followed; as the last goal's it has to be switched
    // off, not just left alone.
    EXPECT_FALSE(cells[0]->Separator->get_activeSelf());
    // The record was marked as viewed at the first opening, and that mark stops a second notice.
    EXPECT_EQ(seen.size(), 1u);

    // No goals: the progress section goes.
    event->Goals.Goals.clear();
    // The goals were cleared without a notice, so the refresh is called directly.
    menu->Refresh();
    EXPECT_FALSE(menu->ProgressSection->get_activeSelf());
    EXPECT_FALSE(cells[0]->get_gameObject()->get_activeSelf());
}

TEST_F(EventMenuWorld, TheTimeLeftFollowsTheClockAndAnUntimedEventHidesItsRow)
{
    Ref<PromotionEventMenu> menu = Menu();
    MissionRecordRef event = Join("e1", 1);
    menu->OnOpened(ForEvent(event));
    clock->now = event->End + 50;
    menu->Update();
    // 50 s past the end reads the same as 0 s left, not as a negative time.
    EXPECT_EQ(Str(menu->TimeLeftText), PromotionEventMenu::TimeLeftLine(0, 0)) << "an ended event shows no time left";

    menu->OnClosed();
    // A copy, so the registry's own entry changes only when it is added again under the same key.
    PromotionEventInfo untimed = *events->GetMission("e1");
    untimed.Flag = true;
    events->Add("e1", untimed);
    // A marker text. If the opening or the update wrote a time into the hidden label, it would be
    // lost.
    menu->TimeLeftText->set_text(OrvanEngine::String::New("kept"));
    menu->OnOpened(ForEvent(event));
    menu->Update();
    EXPECT_FALSE(menu->TimerRow->get_activeSelf());
    EXPECT_EQ(Str(menu->TimeLeftText), "kept");
}

TEST_F(EventMenuWorld, APromotionNamesTheEventAndOneStartedLaterIsShownOnItsStart)
{
    Ref<PromotionEventMenu> menu = Menu();
    auto promotion = std::make_shared<App::Promotion>();
    // The promotion carries no record, just an id that equals the event's key.
    promotion->Id = "e1";
    Ref<App::PromotionWindowInput> input = OrvanEngine::New<App::PromotionWindowInput>();
    input->Promotion = promotion;

    // The player takes no part yet: nothing is shown, nothing is seen.
    menu->OnOpened(input);
    // The registry knows e1, but the player has no record of it, and the screen needs both.
    EXPECT_FALSE(menu->ContentRoot->get_activeSelf());
    EXPECT_TRUE(seen.empty());

    // The event starts while the screen is open (event 114): it is found by the promotion's id.
    MissionRecordRef event = Join("e1", 2);
    hub->RaisePromotionEventStarted(model->player.get(), "e1");
    EXPECT_TRUE(menu->ContentRoot->get_activeSelf());
    EXPECT_EQ(menu->get_Event(), event);
    EXPECT_EQ(menu->get_TaskCells().size(), 2u);

    // No longer delivered: the screen empties on the next notice rather than show a stale record.
    events->LoadText(R"({"events": []})", "events.json");
    // The player still holds the record at this point. Loading the empty list took the event out
    // of the registry, and that alone empties the screen.
    hub->RaisePromotionEventExpired(model->player.get(), "e1");
    EXPECT_FALSE(menu->ContentRoot->get_activeSelf());

    // Closed: notices no longer reach it.
    menu->OnClosed();
    // Switched on by hand. The event is gone, so a menu that still listened would switch it off
    // again at the next notice.
    menu->ContentRoot->SetActive(true);
    hub->RaisePromotionEventContinued(model->player.get(), "e1");
    EXPECT_TRUE(menu->ContentRoot->get_activeSelf());
}

TEST_F(EventMenuWorld, ParametersOfAnotherTypeAreRefused)
{
    Ref<PromotionEventMenu> menu = Menu();
    // Accepts whatever exception type the refusal uses, so long as it derives from the standard
    // one.
    EXPECT_THROW(menu->OnOpened(OrvanEngine::New<EventMenuOtherInput>()), std::exception);
    // None at all shows nothing.
    menu->OnOpened(nullptr);
    EXPECT_FALSE(menu->ContentRoot->get_activeSelf());
}
} // namespace
} // namespace Game::test
