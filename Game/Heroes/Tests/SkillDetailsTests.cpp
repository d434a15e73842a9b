// The skill list's detail panel: the panel's open and close animation with its
// cancel rules, the runestone cell's look, and what the cells show and a tap on
// one does for the player's runestone record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/Runestones.h"
#include "Game/Heroes/ExpandablePanel.h"
#include "Game/Heroes/PointerAligner.h"
#include "Game/Heroes/RunestoneCell.h"
#include "Game/Heroes/SkillListMenu.h"
#include "Game/Heroes/SkillMenu.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SavedTextTable.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Tests the parts of the skill list's detail panel one by one: the panel's animation, a single
// runestone cell, the pointer that lines up with a target, and the rules that turn a player's
// record into cells, titles, descriptions and tap results. Each part has its own fixture, which
// builds what it needs in code after the base setup and removes it before the base teardown. The
// rule tests pass a player to the static functions of the two menus, then read back the returned
// cells or sound number, the player's sockets and the counts of raised events. Some tests replace
// tables shared by the whole program, so these have to be put back or cleared before the next
// test.
struct PanelWorld : GameWorld
{
    Ref<OrvanEngine::GameObject> go;
    Ref<ExpandablePanel> panel;
    // One entry for each callback that ran, in order, as name@value.
    std::vector<std::string> calls;
    void SetUp() override
    {
        GameWorld::SetUp();
        go = OrvanEngine::New<OrvanEngine::GameObject>("Details");
        panel = go->AddComponent<ExpandablePanel>();
        panel->Target = go->AddComponent<OrvanEngine::UI::LayoutElement>();
        panel->Target->set_preferredHeight(0); // closed: a fresh element's -1 means "not set"
        // A fixed frame time makes the number of frames an animation takes predictable.
        TestDevice::UnscaledDeltaTime() = 0.02f;
    }
    void TearDown() override
    {
        panel = nullptr;
        OrvanEngine::Object::DestroyImmediate(go);
        GameWorld::TearDown();
    }
    // Records the call with the value the panel had at that moment.
    ExpandablePanel::Callback Note(const std::string& name)
    {
        // The value is cut to a whole number, so an expected entry must be cut the same way. The
        // callback holds the fixture's pointer and must not outlive it.
        return [this, name] { calls.push_back(name + "@" + std::to_string(static_cast<int>(panel->get_Value()))); };
    }
    int FramesUntilIdle()
    {
        int frames = 0;
        // The limit ends the loop after 100 frames, 2 s of animation time, so an animation that
        // never finishes fails the checks instead of hanging the run.
        while (panel->get_IsAnimating() && frames < 100)
        {
            Frame();
            ++frames;
        }
        return frames;
    }
};
} // namespace

TEST_F(PanelWorld, InstantRequestsCallBeforeOpeningAndAfterClosing)
{
    // The callback logs 0 although the value is 500 right after the call: it runs before the value
    // is set. Closing is the other way round, so it logs 0 too.
    panel->Open(Note("opened"), true, 500);
    EXPECT_EQ(panel->get_Value(), 500);
    panel->Close(Note("closed"), true);
    EXPECT_TRUE(panel->get_IsClosed());
    // The panel is already closed here, so both callbacks see 0 and the new value is set after the
    // second one.
    panel->Switch(Note("switch-closed"), Note("switch-opened"), true, 300);
    EXPECT_EQ(panel->get_Value(), 300);
    EXPECT_FALSE(panel->get_IsAnimating());
    EXPECT_EQ(calls, (std::vector<std::string>{"opened@0", "closed@0", "switch-closed@0", "switch-opened@0"}));
}

TEST_F(PanelWorld, AnAnimatedOpenEasesToItsValueAndAnOpenWhileClosingStartsWhereTheCloseStood)
{
    panel->Open(Note("opened"), false, 500);
    // The content is built before the panel grows.
    EXPECT_EQ(calls, (std::vector<std::string>{"opened@0"}));
    const int openFrames = FramesUntilIdle();
    EXPECT_EQ(panel->get_Value(), 500);
    // 0.15 / 0.02 is 7.5, so eight frames are expected; the bounds leave one frame on either side
    // for rounding and for how the first frame counts.
    EXPECT_GE(openFrames, 7); // 0.15 s at 0.02 s a frame
    EXPECT_LE(openFrames, 9);

    panel->Close(Note("closed"), false);
    // Two frames bring the close 0.04 s along, enough to leave 500 but not to reach 0. The checks
    // below make sure of that, since the rest of the test needs a panel caught halfway.
    Frame();
    Frame();
    const float partly = panel->get_Value();
    EXPECT_GT(partly, 0);
    EXPECT_LT(partly, 500);
    panel->Open(Note("reopened"), false, 500);
    // The cancelled close never calls back; the opening starts from where it stood and takes as long.
    EXPECT_EQ(panel->get_Value(), partly);
    // The way left is shorter, but the duration is not scaled down with it, so the frame count
    // equals that of the full opening.
    const int reopenFrames = FramesUntilIdle();
    EXPECT_EQ(reopenFrames, openFrames);
    EXPECT_EQ(panel->get_Value(), 500);
    // No entry for the close may appear, neither at the cancel nor during the frames run since.
    EXPECT_EQ(calls, (std::vector<std::string>{"opened@0", "reopened@" + std::to_string(static_cast<int>(partly))}));

    // A switch closes, calls both, then opens again.
    calls.clear();
    // The panel stands at 500, so this switch has to animate down before it animates up. It must
    // count as animating across the turn as well, or the frame loop would stop there with the
    // value at 0.
    panel->Switch(Note("hidden"), Note("built"), false, 400);
    FramesUntilIdle();
    EXPECT_EQ(panel->get_Value(), 400);
    EXPECT_EQ(calls, (std::vector<std::string>{"hidden@0", "built@0"}));
}

TEST_F(PanelWorld, AnInactivePanelOnlyWarnsAndAZeroDurationIsDoneAtOnce)
{
    // A height of 200 differs from closed and from the 500 asked for below, so a refused request
    // that still moved the panel would show. It also covers opening without a callback.
    panel->Open(nullptr, true, 200);
    go->SetActive(false);
    ScriptLogCapture log;
    panel->Open(Note("opened"), false, 500);
    panel->Close(Note("closed"), false);
    // The instant form is refused like the animated ones: an inactive panel runs neither callback,
    // and each of the three requests logs one warning.
    panel->Switch(Note("a"), Note("b"), true, 500);
    EXPECT_EQ(MessagesWith(log, ExpandablePanel::kInactiveWarning).size(), 3u);
    EXPECT_EQ(panel->get_Value(), 200);
    EXPECT_TRUE(calls.empty());

    go->SetActive(true);
    panel->OpenDuration = 0;
    panel->Open(Note("opened"), false, 500);
    // The value is there before any frame has run; only the animating flag is given a frame to
    // settle.
    EXPECT_EQ(panel->get_Value(), 500);
    Frame();
    EXPECT_FALSE(panel->get_IsAnimating());
}

namespace
{
// A cell put together by hand from the parts the tests read, with no layout or prefab behind it.
struct CellWorld : GameWorld
{
    Ref<OrvanEngine::GameObject> go;
    Ref<RunestoneCell> cell;
    void SetUp() override
    {
        GameWorld::SetUp();
        go = OrvanEngine::New<OrvanEngine::GameObject>("Cell");
        go->AddComponent<OrvanEngine::RectTransform>();
        cell = go->AddComponent<RunestoneCell>();
        cell->Group = go->AddComponent<OrvanEngine::CanvasGroup>();
        // The parts hang below the cell's object, so destroying that one object in the teardown
        // removes them too.
        auto child = [this](const char* name) {
            auto c = OrvanEngine::New<OrvanEngine::GameObject>(name);
            c->get_transform()->SetParent(go->get_transform(), false);
            return c;
        };
        cell->ActiveMarker = child("InUse");
        cell->NewBadge = child("New");
        cell->CardMarker = child("Card");
        cell->Title = child("Title")->AddComponent<OrvanEngine::UI::Text>();
    }
    void TearDown() override
    {
        cell = nullptr;
        OrvanEngine::Object::DestroyImmediate(go);
        GameWorld::TearDown();
    }
};
} // namespace

TEST_F(CellWorld, TheLookFollowsTheFlagsAndTheSocketKind)
{
    struct Case
    {
        bool active, highlight, interactable, isNew;
        int32_t kind;
        float alpha;
        bool cardMarker;
    };
    // The highlight alone gives full alpha, interactable or not. Without it an interactable cell
    // gets 0.5 and any other 0.3. The card marker belongs to socket kind 2 only.
    for (const Case& c : {Case{false, false, false, false, 0, 0.3f, false}, Case{false, false, true, false, 1, 0.5f, false},
                          Case{true, true, false, true, 2, 1.0f, true}, Case{true, true, true, false, 1, 1.0f, false}})
    {
        // The same cell serves all four cases, so each call must also undo the one before: the
        // card marker and the badge go on in the third case and off again in the fourth.
        cell->Show(c.active, c.highlight, c.interactable, false, c.isNew, "EMBER", c.kind);
        EXPECT_FLOAT_EQ(cell->Group->get_alpha(), c.alpha) << "highlight " << c.highlight << " interactable " << c.interactable;
        EXPECT_EQ(cell->CardMarker->get_activeSelf(), c.cardMarker) << "kind " << c.kind;
        EXPECT_EQ(cell->ActiveMarker->get_activeSelf(), c.active);
        EXPECT_EQ(cell->NewBadge->get_activeSelf(), c.isNew);
        EXPECT_EQ(cell->get_Data().SocketKind, c.kind);
    }
    EXPECT_EQ(OrvanEngine::ToUTF8(cell->Title->get_text()), "EMBER");
}

TEST_F(CellWorld, ATapReachesTheCallbackOnlyWhileTheCellHasOne)
{
    int taps = 0;
    RunestoneCellData data;
    data.RunestoneKey = "Ember";
    // With no callback set, a tap has to pass without effect.
    cell->Setup(data, nullptr);
    cell->OnTapped();
    // The count rises only if the cell handed over carries the key given to Setup, so the final 1
    // proves both a single call and the right cell.
    cell->Setup(data, [&taps](RunestoneCell& tapped) { taps += tapped.get_Data().RunestoneKey == "Ember"; });
    cell->OnTapped();
    // Clearing drops the callback, so the third tap adds nothing.
    cell->Clear();
    cell->OnTapped();
    EXPECT_EQ(taps, 1);
}

namespace
{
// A player without unlocks or runestones, a catalogue of four runestones for three abilities, and
// an event hub whose two counters show what a tap raised.
struct DetailsWorld : GameWorld
{
    Player player;
    std::shared_ptr<GameSignalHub> events = std::make_shared<GameSignalHub>();
    int32_t slotted = 0, seen = 0;
    void SetUp() override
    {
        GameWorld::SetUp();
        auto table = std::make_shared<RunestoneTable>(TextTable::FromText("", "Runestones"));
        // Gale stands between the two blade runestones, so an ability's cells have to be picked
        // out of the catalogue and not read as one block.
        for (const auto& [name, unlock] : std::vector<std::pair<const char*, UnlockId>>{
                 {"Ember", UnlockId::Blade}, {"Gale", UnlockId::Bow}, {"Frost", UnlockId::Blade}, {"Stone", UnlockId::Staff}})
        {
            RunestoneDefinition d;
            d.Name = name;
            d.Unlock = unlock;
            table->Set(name, d);
        }
        RunestoneCatalog::SetDefinitions(table);
        ServiceRegistry::set_Events(events);
        // Both handlers only count. They hold the fixture's pointer, which is why the teardown
        // takes the hub out of the registry before the fixture goes.
        events->add_RunestoneSlotted(GameEvent084Handler::Lambda([this](Player*, Runestone*) { ++slotted; }));
        events->add_RunestoneSeen(GameEvent085Handler::Lambda([this](Player*, Runestone*) { ++seen; }));
    }
    void TearDown() override
    {
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
        RunestoneCatalog::SetDefinitions(nullptr);
        GameWorld::TearDown();
    }
    // Adds a level 1 runestone to the player. Only the seen flag varies, as it decides the new
    // marker and the first tap's event.
    Runestone& Own(const std::string& id, bool seenFlag)
    {
        auto stone = std::make_shared<Runestone>();
        stone->id = id;
        stone->level = 1;
        stone->seen = seenFlag;
        player.runestones.owned.push_back(stone);
        return *stone;
    }
    // Gives each socket as id:kind, where 1 is the ability's own choice and 2 a card's. The id is
    // read without a test, so every socket a test adds needs one.
    std::vector<std::string> Sockets() const
    {
        std::vector<std::string> out;
        for (const SocketEntryRef& s : player.runestones.sockets)
            out.push_back(*s->id + ":" + std::to_string(s->slotKind));
        return out;
    }
    // A tapped cell reduced to its key. The tap functions get no flags from it, so they must take
    // ownership and unlocks from the player.
    static RunestoneCellData Stone(const std::string& key)
    {
        RunestoneCellData data;
        data.RunestoneKey = key;
        return data;
    }
};

// The flags of one cell as letters: a(ctive) h(ighlight) d(isabled) n(ew).
std::string DetailFlags(const RunestoneCellData& d)
{
    // The letters come in a fixed order, whichever flags are set: "basic:ah" is the basic cell,
    // active and highlighted, and "Ember:d" has only the disabled look.
    return (d.IsBasic() ? std::string("basic") : d.RunestoneKey) + ":" + (d.ActiveMarker ? "a" : "") + (d.Highlight ? "h" : "") + (d.DisabledLook ? "d" : "") +
           (d.NewMarker ? "n" : "");
}
} // namespace

TEST_F(DetailsWorld, TheCellsAreTheBasicRunestoneThenTheAbilitysOwnInCatalogueOrder)
{
    const int32_t blade = static_cast<int32_t>(UnlockId::Blade);
    Own("Frost", false);
    struct Case
    {
        std::vector<int32_t> unlocks;
        std::vector<std::string> sockets;
        std::vector<std::string> cells;
    };
    // Locked: the basic runestone in the disabled look, in use but not marked; a chosen
    // runestone takes the highlight from the basic one.
    for (const Case& c : {Case{{}, {}, {"basic:hd", "Ember:d", "Frost:n"}}, Case{{blade}, {}, {"basic:ah", "Ember:d", "Frost:n"}},
                          Case{{blade}, {"Frost"}, {"basic:", "Ember:d", "Frost:ahn"}}})
    {
        // One player serves all cases, so unlocks and sockets are both set afresh each time.
        player.unlockIds = c.unlocks;
        player.runestones.sockets.clear();
        for (const std::string& key : c.sockets)
            player.runestones.sockets.push_back(std::make_shared<SocketEntry>(SocketEntry{key, SocketEntry::kOwn}));
        std::vector<std::string> got;
        for (const RunestoneCellData& d : SkillListMenu::DetailCells(player, blade))
            got.push_back(DetailFlags(d));
        EXPECT_EQ(got, c.cells) << "unlocks " << c.unlocks.size() << " sockets " << c.sockets.size();
    }
    // An ability without runestones has only its basic one.
    EXPECT_EQ(SkillListMenu::DetailCells(player, static_cast<int32_t>(UnlockId::Pets)).size(), 1u);
}

// The cells' titles: a locked ability's basic runestone names the level that opens it, or "LOCKED"
// where no level does (the cleave opens by a badge, at level 0); a runestone not owned yet keeps its
// name in the disabled look, in the list's panel and on the skill's own screen alike.
TEST_F(DetailsWorld, ALockedAbilityNamesItsLevelOrLockedAndAnUnownedRunestoneKeepsItsName)
{
    SavedTextTable keptTexts;
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    texts->Add(SkillListMenu::kBasicTitleKey, "Basic");
    texts->Add(SkillListMenu::kUnlockLevelKey, "Level $level$");
    // The placeholder is replaced by the skill's level, giving "Level 3" for the totem. That title
    // keeps its case, while the others are shown in capitals.
    texts->Add(SkillListMenu::kLockedKey, "Locked");
    texts->Add("runestone.Ember.name", "Ember");
    texts->Add("runestone.Frost.name", "Frost");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    // The skill table is shared by the whole program, so it is kept here and put back at the end.
    // The checks in between are EXPECTs, which do not leave the function when they fail.
    const std::shared_ptr<SkillTable> keptSkills = TuningConfig::Definitions();
    // Tab-separated rows whose second column is the opening level: 0 for the cleave, which
    // therefore has no level to name, and 3 for the totem.
    TuningConfig::Definitions() = std::make_shared<SkillTable>(TextTable::FromText(
        "Cleave\t0\t4\t0\t0\t0\t0\tfalse\tfalse\tfalse\t2\tt\tt\tt\tt\t\nTotem\t3\t12\t0\t0\t0\t0\tfalse\tfalse\tfalse\t3\tt\tt\tt\tt\t\n", "skills"));
    Own("Frost", true);
    const int32_t blade = static_cast<int32_t>(UnlockId::Blade);
    struct Case
    {
        const char* name;
        int32_t ability;
        bool unlocked;
        std::vector<std::string> titles;
    };
    // The totem and ability 9 have no runestone in the catalogue, so their basic cell's title is
    // the only one. Ability 9 has no row in the skill table either and falls back to the locked
    // text.
    const Case cases[] = {
        {"the cleave locked", blade, false, {"LOCKED", "EMBER", "FROST"}},
        {"the cleave unlocked", blade, true, {"BASIC", "EMBER", "FROST"}},
        {"the totem locked", static_cast<int32_t>(SkillKind::Totem), false, {"Level 3"}},
        {"an ability the table lacks", 9, false, {"LOCKED"}},
    };
    for (const Case& c : cases)
    {
        // Without this the cleave's unlock would carry over into the cases after it.
        player.unlockIds.clear();
        if (c.unlocked)
            player.unlockIds.push_back(c.ability);
        std::vector<std::string> got;
        for (const RunestoneCellData& d : SkillListMenu::DetailCells(player, c.ability))
            got.push_back(d.Title);
        EXPECT_EQ(got, c.titles) << c.name;
    }
    // The skill's own screen has no basic cell, so the same two names come without a first title.
    std::vector<std::string> own;
    for (const RunestoneCellData& d : SkillMenu::Cells(player, blade))
        own.push_back(d.Title + (d.DisabledLook ? " (disabled)" : ""));
    EXPECT_EQ(own, (std::vector<std::string>{"EMBER (disabled)", "FROST"}));
    TuningConfig::Definitions() = keptSkills;
}

TEST_F(DetailsWorld, ATapChoosesAnOwnedRunestoneOfAnUnlockedAbilityAndTheBasicOneClearsTheChoice)
{
    const int32_t blade = static_cast<int32_t>(UnlockId::Blade);
    Runestone& frost = Own("Frost", false);
    // Ember and Gale count as seen already, so only Frost can raise the seen event.
    Own("Ember", true);
    Own("Gale", true);
    player.unlockIds = {blade};
    // The two counts are running totals since the start of the test, not what a single step adds.
    struct Step
    {
        RunestoneCellData tapped;
        int32_t sound;
        std::vector<std::string> sockets;
        int32_t slotted, seen;
    };
    // The basic cell has no key; its ability id tells the tap whose choice to clear.
    RunestoneCellData basic;
    basic.AbilityId = blade;
    // First tap on an unseen one: seen (85), sound 19, chosen (84); again: sound 38 and nothing
    // raised; another owned one: sound 26 and it replaces the first; a runestone of a locked
    // ability or one not owned: sound 38 and no change; the basic one: 26 and the choice goes.
    for (const Step& s : {Step{Stone("Frost"), 19, {"Frost:1"}, 1, 1}, Step{Stone("Frost"), 38, {"Frost:1"}, 1, 1},
                          Step{Stone("Ember"), 26, {"Ember:1"}, 2, 1}, Step{Stone("Gale"), 38, {"Ember:1"}, 2, 1},
                          Step{Stone("Stone"), 38, {"Ember:1"}, 2, 1}, Step{basic, 26, {}, 3, 1}})
    {
        EXPECT_EQ(SkillListMenu::TapRunestone(player, s.tapped), s.sound) << DetailFlags(s.tapped);
        EXPECT_EQ(Sockets(), s.sockets) << DetailFlags(s.tapped);
        EXPECT_EQ(slotted, s.slotted) << DetailFlags(s.tapped);
        EXPECT_EQ(seen, s.seen) << DetailFlags(s.tapped);
    }
    EXPECT_TRUE(frost.seen);
    // A card socket of another ability is left alone by the basic one.
    player.runestones.sockets.push_back(std::make_shared<SocketEntry>(SocketEntry{std::string("Gale"), SocketEntry::kCard}));
    SkillListMenu::TapRunestone(player, basic);
    // The sockets were empty after the last step, so the card's entry is the only one and must
    // survive the tap.
    EXPECT_EQ(Sockets(), (std::vector<std::string>{"Gale:2"}));
}
} // namespace Game::test

namespace Game::test
{
TEST_F(DetailsWorld, TheSkillMenuListsTheAbilitysRunestonesWithoutABasicOneAndLocksThoseNotOwned)
{
    const int32_t blade = static_cast<int32_t>(UnlockId::Blade);
    Own("Frost", false);
    player.runestones.sockets.push_back(std::make_shared<SocketEntry>(SocketEntry{std::string("Frost"), SocketEntry::kOwn}));
    std::vector<std::string> got;
    // A minus marks a cell that cannot be tapped, and the last digit is the socket kind:
    // "Ember:d-1" is disabled, not interactable and of kind 1.
    for (const RunestoneCellData& d : SkillMenu::Cells(player, blade))
        got.push_back(DetailFlags(d) + (d.Interactable ? "" : "-") + std::to_string(d.SocketKind));
    // The ability's unlock plays no part: nothing is unlocked here.
    EXPECT_EQ(got, (std::vector<std::string>{"Ember:d-1", "Frost:ahn1"}));
    // An ability without runestones has no cell (its section hides).
    EXPECT_TRUE(SkillMenu::Cells(player, static_cast<int32_t>(UnlockId::Pets)).empty());
}

// Differs from a tap in the list in two ways: a repeated tap sets the socket again and raises the
// slotted event, and a runestone not owned gives sound 0 instead of 38.
TEST_F(DetailsWorld, ASkillMenuTapSetsAnOwnedRunestoneEvenWhenChosenAlreadyAndNeedsNoUnlock)
{
    Runestone& frost = Own("Frost", false);
    Own("Ember", true);
    // As in the list's test, the counts are running totals: the repeated Frost tap moves slotted
    // from 1 to 2 and leaves seen at 1.
    struct Step
    {
        const char* tapped;
        int32_t sound;
        std::vector<std::string> sockets;
        int32_t slotted, seen;
    };
    // First tap: seen (85), sound 19, chosen (84); again: sound 38 and set again (84);
    // another owned one: 26; one not owned: nothing at all.
    for (const Step& s : {Step{"Frost", 19, {"Frost:1"}, 1, 1}, Step{"Frost", 38, {"Frost:1"}, 2, 1}, Step{"Ember", 26, {"Ember:1"}, 3, 1},
                          Step{"Stone", 0, {"Ember:1"}, 3, 1}})
    {
        EXPECT_EQ(SkillMenu::TapRunestone(player, Stone(s.tapped)), s.sound) << s.tapped;
        EXPECT_EQ(Sockets(), s.sockets) << s.tapped;
        EXPECT_EQ(slotted, s.slotted) << s.tapped;
        EXPECT_EQ(seen, s.seen) << s.tapped;
    }
    EXPECT_TRUE(frost.seen);
    // The tap neither asks for the ability's unlock nor adds one.
    EXPECT_TRUE(player.unlockIds.empty());
}

TEST_F(DetailsWorld, TheSkillMenuDescribesTheChosenRunestoneOrElseTheAbilityItself)
{
    const int32_t blade = static_cast<int32_t>(UnlockId::Blade);
    RunestoneCellData basic;
    basic.AbilityId = blade;
    // The wanted texts come from the list's own description function, so the cases test which cell
    // is described and not the wording.
    struct Case
    {
        const char* socket; // none: the basic runestone
        std::string want;
    };
    // A socket naming a runestone without definition (a hostile save) describes the ability.
    for (const Case& c : {Case{nullptr, SkillListMenu::DescriptionFor(basic, nullptr)}, Case{"Frost", SkillListMenu::DescriptionFor(Stone("Frost"), nullptr)},
                          Case{"Nowhere", SkillListMenu::DescriptionFor(basic, nullptr)}})
    {
        player.runestones.sockets.clear();
        if (c.socket)
            player.runestones.sockets.push_back(std::make_shared<SocketEntry>(SocketEntry{std::string(c.socket), SocketEntry::kOwn}));
        EXPECT_EQ(SkillMenu::DescriptionOf(player, blade), c.want) << (c.socket ? c.socket : "basic");
    }
    // If both descriptions were the same text, the cases above would pass whichever cell was
    // chosen.
    EXPECT_NE(SkillListMenu::DescriptionFor(Stone("Frost"), nullptr), SkillListMenu::DescriptionFor(basic, nullptr));
}
} // namespace Game::test

namespace Game::test
{
namespace
{
// A pointer below a panel that stands away from the origin, so local and world positions differ
// and mixing them up would show in the checks.
struct PointerWorld : GameWorld
{
    OrvanEngine::Ref<OrvanEngine::GameObject> panel;
    OrvanEngine::Ref<OrvanEngine::RectTransform> pointer;
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        panel = OrvanEngine::New<OrvanEngine::GameObject>("Panel");
        panel->AddComponent<OrvanEngine::RectTransform>();
        panel->get_transform()->set_position(OrvanEngine::Vector3(40, 30, 2));
        auto go = OrvanEngine::New<OrvanEngine::GameObject>("Pointer");
        pointer = go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(panel->get_transform(), false);
        // This is the home position the aligner has to remember.
        pointer->set_anchoredPosition(OrvanEngine::Vector2(10, 20));
    }
    void TearDown() override
    {
        pointer = nullptr;
        OrvanEngine::Object::DestroyImmediate(panel);
        GameWorld::TearDown();
    }
};
} // namespace

TEST_F(PointerWorld, ThePointerGoesSidewaysUnderTheTargetFromItsHomeEveryTime)
{
    // The home is read when the aligner is built, so it has to be built before anything moves the
    // pointer.
    const PointerAligner aligner(pointer);
    EXPECT_EQ(aligner.get_Home(), OrvanEngine::Vector2(10, 20));
    // Height and depth are taken from the pointer's world position at home; no target may change
    // them.
    const float height = pointer->get_position().y, depth = pointer->get_position().z;
    struct Case
    {
        OrvanEngine::Vector3 target;
    };
    // Twice to one place gives one result, though the pointer was moved in between.
    for (const Case& c : {Case{{100, 999, 5}}, Case{{100, 999, 5}}, Case{{-7, -3, 0}}})
    {
        // Only the target's x may come through: its y of 999 and z of 5 differ from the pointer's
        // own and must be ignored.
        aligner.AlignTo(c.target, nullptr);
        EXPECT_FLOAT_EQ(pointer->get_position().x, c.target.x);
        EXPECT_FLOAT_EQ(pointer->get_position().y, height);
        EXPECT_FLOAT_EQ(pointer->get_position().z, depth);
        // Pushes the pointer off its home after each case. An aligner that started from where the
        // pointer stands would keep the wrong height in the next one, and in the camera case after
        // the loop.
        pointer->set_anchoredPosition(OrvanEngine::Vector2(300, -50));
    }
    // Through a camera the pointer keeps its depth in front of it, not the camera's place.
    OrvanEngine::scripttest::SetCameraScreenSize(1024, 768);
    auto eye = OrvanEngine::New<OrvanEngine::GameObject>("Eye");
    // The camera shares the panel's x and y and stands at z -8, ten units from the panel's plane
    // at z 2.
    eye->get_transform()->set_position(OrvanEngine::Vector3(40, 30, -8));
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = eye->AddComponent<OrvanEngine::Camera>();
    // The target lies in the panel's plane, so going through the screen and back at the pointer's
    // depth must return x 43. Its y of 10 is dropped as before.
    aligner.AlignTo(OrvanEngine::Vector3(43, 10, 2), camera);
    // Projecting to the screen and back rounds, so a small tolerance replaces the closer
    // comparison used without a camera.
    EXPECT_NEAR(pointer->get_position().x, 43.0f, 1e-3f);
    EXPECT_NEAR(pointer->get_position().y, height, 1e-3f);
    EXPECT_NEAR(pointer->get_position().z, depth, 1e-3f);
    // The camera's object is not below the panel, so the teardown would not remove it.
    OrvanEngine::Object::DestroyImmediate(eye);
}
} // namespace Game::test
