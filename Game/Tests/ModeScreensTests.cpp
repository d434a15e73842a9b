// The survival mode's listeners through recording fakes of the menu side: the
// hints and analytics a run raises, the view presets its entry names, the HUD's
// items and bar, the preloader's ids, the results and the stage banner, and the
// saturating double helpers.
#include <gtest/gtest.h>

#include <cfloat>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Mode/DoubleMath.h"
#include "Game/Gameplay/Mode/ModeHints.h"
#include "Game/Gameplay/Services/EffectClearing.h"
#include "Game/Gameplay/Mode/ModeHud.h"
#include "Game/Gameplay/Floors/PlayerFloorFacts.h"
#include "Game/Gameplay/Mode/ModeFloorIntro.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Gameplay/Mode/ModePreviews.h"
#include "Game/Gameplay/Mode/ModeRewards.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Mode/ModeScreens.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Mode/ModeStageTable.h"
#include "ScriptApi/GameObject.h"
#include "Game/Tests/FightTestWorld.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game::test
{
namespace
{
// All messages go into one log so a test can check the order across kinds. Toasts are also kept
// whole, because their options and flags do not show in the text.
class RecordingMessages final : public IModeMessages
{
public:
    std::vector<std::string> log;
    std::vector<ModeToast> toasts;
    void QueueToast(const ModeToast& t) override
    {
        toasts.push_back(t);
        log.push_back("toast " + t.text);
    }
    void QueueCycleMessage(int32_t cycle) override { log.push_back("cycle " + std::to_string(cycle)); }
    // Stored as a whole percentage, so 0.5 becomes "saved 50" and the expectation does not depend
    // on how a float is printed.
    void QueueSavedMessage(float value) override { log.push_back("saved " + std::to_string(static_cast<int>(value * 100))); }
    void ShowText(int32_t slot, const std::string& text) override { log.push_back("text " + std::to_string(slot) + " " + text); }
    bool IsTutorialRunning() override { return false; }
};

class RecordingAnalytics final : public IAnalyticsSender
{
public:
    std::vector<AnalyticsCustomEvent> sent;
    void Send(const AnalyticsCustomEvent& e) override { sent.push_back(e); }
};

// SetTarget changes what GetActive returns, so a listener that compares the wanted preset with the
// active one behaves as it would in a scene. Apply notes the seconds, which tells an immediate
// change from a blended one.
class RecordingPresets final : public IModeViewPresets
{
public:
    // The presets are opaque pointers: tests tell them apart by identity, and the values behind
    // them are not read.
    std::map<std::string, std::shared_ptr<void>> presets;
    std::shared_ptr<void> active;
    std::vector<float> applied;
    std::shared_ptr<void> GetActive() override { return active; }
    void SetTarget(std::shared_ptr<void> p) override { active = std::move(p); }
    void Apply(float seconds) override { applied.push_back(seconds); }
    std::shared_ptr<void> FindPreset(const std::string& key) override
    {
        auto it = presets.find(key);
        return it == presets.end() ? nullptr : it->second;
    }
};

// OpenMenu adds to opened and parameters together, so the same index in both belongs to one call.
class RecordingMenus final : public IModeMenus
{
public:
    std::vector<std::pair<int32_t, int32_t>> opened;
    std::vector<std::any> parameters;
    int closed = 0;
    void OpenMenu(int32_t id, int32_t option, std::any p, bool, bool, float) override
    {
        opened.emplace_back(id, option);
        parameters.push_back(std::move(p));
    }
    void CloseMenu(bool) override { ++closed; }
    bool IsBusy() override { return false; }
    bool IsOpen(int32_t) override { return false; }
};

// Starts visible, so a slot that the HUD should hide passes a test only if the HUD really hides
// it.
struct RecordingItem final : IModeHudItemView
{
    bool visible = true, marker = false;
    std::string text;
    void SetVisible(bool v) override { visible = v; }
    void SetText(const std::string& t) override { text = t; }
    void SetMarker(bool m) override { marker = m; }
};
// The progress starts at -1, outside the range the HUD uses, so a 0 can only come from a call. The
// bar starts hidden for the same reason.
struct RecordingBar final : IModeProgressBar
{
    bool visible = false;
    float progress = -1;
    std::string counter;
    int completions = 0;
    void SetVisible(bool v) override { visible = v; }
    void SetProgress(float p) override { progress = p; }
    void SetCounterText(const std::string& t) override { counter = t; }
    void PlayComplete() override { ++completions; }
};
class RecordingHudView final : public IModeHudView
{
public:
    // Five slots, more than the three sections the HUD numbers, so the surplus can be seen being
    // hidden. The vector is not resized later, which keeps the references handed out by GetItem
    // valid.
    std::vector<RecordingItem> items = std::vector<RecordingItem>(5);
    RecordingBar bar;
    std::string title;
    int32_t ItemCount() override { return static_cast<int32_t>(items.size()); }
    IModeHudItemView& GetItem(int32_t i) override { return items[static_cast<size_t>(i)]; }
    void SetTitle(const std::string& t) override { title = t; }
    IModeProgressBar& GetProgressBar() override { return bar; }
};

// chapter, section, steps (min = max), kinds, bosses, view preset
std::string ScreenRow(int chapter, int section, int steps, const std::string& kinds = "Beast", const std::string& bosses = "",
                const std::string& preset = "crypt")
{
    // The same number fills the minimum and the maximum column, so the number of defeats is fixed.
    // The two tabs after the last filled column before the preset leave the reward key empty.
    const std::string n = std::to_string(steps);
    return std::to_string(chapter) + "\t" + std::to_string(section) + "\t" + n + "\t" + n + "\t" + kinds + "\t" + bosses +
           "\t\t\t0\tEmber\tGale\tBow\t\t" + preset + "\n";
}

// Two chapters: the first with two sections (the second of two entries), the second with one.
std::shared_ptr<ModeStageTable> SmallTable()
{
    // Entry indexes run through the whole table: 0 is section 0, 1 and 2 are the two entries of
    // section 1, and 3 opens the second chapter. Index 2 is the only one with the "forge" preset,
    // which the preset test relies on.
    return ModeStageTable::FromText("# header\n" + ScreenRow(0, 0, 1) + ScreenRow(0, 1, 1) + ScreenRow(0, 1, 1, "Beast", "", "forge") + ScreenRow(1, 0, 1), "stages");
}

void Defeat(ModeRun& run, int n)
{
    for (int i = 0; i < n; ++i)
        run.RegisterStep();
}

// Starts the entry under the cursor and defeats all it needs.
void PlayEntry(ModeRun& run)
{
    run.Start();
    // The remaining count is copied into the parameter at the call, after Start, so the loop does
    // not depend on how the steps change the field.
    Defeat(run, run.entryRemaining);
    run.CompleteEntry();
}

struct ModeScreensWorld : FightWorld
{
    // Declared before the run because the member initialisers run in this order and the run is
    // built from the table.
    std::shared_ptr<ModeStageTable> table = SmallTable();
    std::shared_ptr<ModeRun> run = std::make_shared<ModeRun>(table);
    void SetUp() override
    {
        FightWorld::SetUp();
        // The texts are short patterns whose $...$ part is replaced, so an expected string shows
        // which key was used and with what number. The count has separate keys for many, one and
        // none.
        for (const auto& [key, text] : {std::pair{"mode.hint.stage", "stage $number$"}, {"mode.hint.section", "section $number$"},
                                        {"mode.hint.chapter", "chapter $number$"}, {"mode.hint.failed", "failed"}, {"mode.banner.title", "Stage $stage$"},
                                        {"mode.hud.count.many", "$count$ left"}, {"mode.hud.count.one", "one left"}, {"mode.hud.count.none", "none left"}})
            if (!LocalizedText::ActiveTable().ContainsKey(key))   // the table outlives a test
                LocalizedText::ActiveTable().Add(key, text);
    }
};

// Notes each clearing into the messages' log, with what its predicate picks of a mode effect and another.
class EntryEffectClearing final : public IEffectClearing
{
public:
    explicit EntryEffectClearing(std::vector<std::string>& log) : m_Log(log) {}
    void ClearEffects(Predicate pick, int32_t value) override
    {
        // Runs the given predicate on one effect marked as ending with the entry and on one
        // unmarked. "clear 0 mode" therefore means that value 0 was passed, the marked effect was
        // picked and the other spared.
        PlayingEffect mode, other;
        mode.endsWithModeEntry = true;
        m_Log.push_back("clear " + std::to_string(value) + (pick(mode) ? " mode" : "") + (pick(other) ? " other" : ""));
    }

private:
    // A reference to the caller's log, which must outlive this object.
    std::vector<std::string>& m_Log;
};

TEST_F(ModeScreensWorld, HintsToastAChaptersFirstStageEachCompletionAndTellASaveAndAFailure)
{
    RecordingMessages messages;
    // Shares the messages' log, which makes the order of clearing and toast part of the
    // expectation.
    EntryEffectClearing effects(messages.log);
    ModeHints hints(run, &messages, &effects);
    // Entry 0 starts with "stage 1" and ends section 1. Entry 1 sits inside a section, so it only
    // clears. Entry 2 ends both its section and the chapter and tells just the chapter. Entry 3
    // starts as "stage 3" and ends the cycle, so it tells the cycle alone.
    for (int i = 0; i < 4; ++i)
        PlayEntry(*run);
    run->saves.Save(0.5f);
    run->Fail();
    EXPECT_EQ(messages.log, (std::vector<std::string>{"toast stage 1", "clear 0 mode", "toast section 1", "clear 0 mode", "clear 0 mode", "toast chapter 1",
                                                      "toast stage 3", "clear 0 mode", "cycle 0", "saved 50", "text 0 failed"}))
        << "only a chapter's first stage is announced; each completed entry first ends the mode's effects, then tells its largest step";
    // Four toasts: stage 1, section 1, chapter 1 and stage 3. The cycle, the save and the failure
    // use other calls. The size is asserted first because the next lines index into the list.
    ASSERT_EQ(messages.toasts.size(), 4u);
    EXPECT_EQ(std::pair(messages.toasts[0].optionA, messages.toasts[0].optionB), std::pair(36, 79));
    EXPECT_TRUE(messages.toasts[1].flagA && messages.toasts[1].flagB && messages.toasts[1].flagC);
    hints.Dispose();
    // Returning to the first entry and starting it would announce "stage 1" again if the hints
    // were still listening.
    run->Reset();
    run->Start();
    EXPECT_EQ(messages.log.size(), 11u) << "nothing after the dispose";
}

TEST_F(ModeScreensWorld, AnalyticsSendTheSectionBeforeTheChapterWithWhereTheRunWasAndAFailure)
{
    RecordingAnalytics analytics;
    // With no granter and no player the listener follows the run alone, so only its section,
    // chapter and failure events can arrive here.
    ModeAnalytics listener(run, nullptr, nullptr, &analytics);
    PlayEntry(*run);      // section 0
    PlayEntry(*run);      // half of section 1
    EXPECT_EQ(analytics.sent.size(), 1u) << "an entry inside its section sends nothing";
    PlayEntry(*run);      // section 1 and chapter 0
    run->Start();
    run->Fail();
    std::vector<std::string> names;
    for (const AnalyticsCustomEvent& e : analytics.sent)
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"survival_section_completed", "survival_section_completed", "survival_chapter_completed", "survival_run_failed"}));
    // The entry is counted inside its section, not in the chapter: the third row is entry 1 of
    // section 1. Names, order and values are all compared, as the parameters are a vector of
    // pairs.
    const std::vector<std::pair<std::string, AnalyticsCustomEvent::Value>> chapterEnd{{"entry", 1}, {"section", 1}, {"chapter", 0}, {"cycle", 0}};
    EXPECT_EQ(analytics.sent[2].parameters, chapterEnd) << "the completed entry, before the cursor moved";
    // The run had moved on to the second chapter, where section and entry count from 0 again.
    const std::vector<std::pair<std::string, AnalyticsCustomEvent::Value>> failedAt{{"entry", 0}, {"section", 0}, {"chapter", 1}, {"cycle", 0}};
    EXPECT_EQ(analytics.sent[3].parameters, failedAt);
}

TEST_F(ModeScreensWorld, AQueuedRewardIsSentWithWhereTheRunIsAndWhatTheNewestRewardOfTheModePays)
{
    RecordingAnalytics analytics;
    Player player;
    ModeRewardGranter granter(&player, nullptr);
    // The granter's save is replaced by one that does nothing, as this test looks only at the
    // queue and the events.
    granter.save = [](Player&) {};
    ModeAnalytics listener(run, &granter, &player, &analytics);
    // Completing the first section sends one event, so the reward events below start at index 1.
    // It also moves the cursor to section 1, which is the place they report.
    PlayEntry(*run);
    using Params = std::vector<std::pair<std::string, AnalyticsCustomEvent::Value>>;
    const Params place{{"entry", 0}, {"section", 1}, {"chapter", 0}, {"cycle", 0}};

    // Its origin is left at the default, so it raises the event without counting as a reward of
    // the mode.
    auto elsewhere = std::make_shared<Reward>();
    elsewhere->kind1Shares = {5};
    granter.Grant(elsewhere, {});
    ASSERT_EQ(analytics.sent.size(), 2u);
    EXPECT_EQ(analytics.sent[1].name, "survival_reward_queued");
    EXPECT_EQ(analytics.sent[1].parameters, place) << "no reward of the mode's origin in the queue: only where the run is";

    auto plain = std::make_shared<Reward>();
    plain->origin = Reward::kSurvivalOrigin;
    plain->kind1Shares = {100, 50.5};
    plain->kind2Shares = {3};
    plain->kind3Grants = 2;
    granter.Grant(plain, {});
    // The sums are 100 + 50.5 = 150.5 coins from kind 1 and 3 gems from kind 2. The value is a
    // variant, so the type must match too: 3.0 is written as a double and the grants as an int.
    Params expected = place;
    expected.insert(expected.end(), {{"coins", 150.5}, {"gems", 3.0}, {"items", std::string()}, {"item_lines", std::string()}, {"experience_grants", 2},
                                     {"character_value_1", 0}, {"character_value_3", 0}});
    EXPECT_EQ(analytics.sent.at(2).parameters, expected) << "a reward without stacks or lines sends two empty texts";

    auto items = std::make_shared<Reward>();
    items->origin = Reward::kSurvivalOrigin;
    auto stack = std::make_shared<ItemStack>();
    stack->ItemId = "Sword";
    items->itemStacks = {stack};
    items->itemLines = {std::make_shared<ItemAmount>("gem.red", 2), std::make_shared<ItemAmount>("gem.blue", 1)};
    // Queued before the plain one: the newest of the origin is still the plain reward.
    player.rewards.insert(player.rewards.begin(), items);
    // Raised directly, because Grant would also queue a reward and change which one is the newest.
    granter.RewardQueued.Raise();
    EXPECT_EQ(analytics.sent.at(3).parameters, expected);
    // Now the same reward is at the back as well and becomes the newest. Its two texts are at
    // indexes 6 and 7, after the four of the place, the coins and the gems.
    player.rewards.push_back(items);
    granter.RewardQueued.Raise();
    EXPECT_EQ(std::get<std::string>(analytics.sent.at(4).parameters[6].second), "[Sword]");
    EXPECT_EQ(std::get<std::string>(analytics.sent.at(4).parameters[7].second), "[gem.red x2][gem.blue x1]");

    // Five events so far: the section, the two grants and the two direct raises. The later grant
    // must not add a sixth.
    listener.Dispose();
    granter.Grant(plain, {});
    EXPECT_EQ(analytics.sent.size(), 5u) << "nothing after the dispose";
    // In the logged form a whole double prints without decimals, so 3.0 gives "gems=3", and an
    // empty text leaves nothing after the equals sign.
    EXPECT_EQ(LoggedAnalytics::Format(analytics.sent[2]), "Analytics: survival_reward_queued entry=0 section=1 chapter=0 cycle=0 coins=150.5 gems=3 items= "
                                                          "item_lines= experience_grants=2 character_value_1=0 character_value_3=0");
}

TEST_F(ModeScreensWorld, ViewPresetsApplyTheEntrysPresetOnTheModesFloorAtOnceAndOnARefreshOverASecond)
{
    RecordingPresets presets;
    // Two separate allocations, so the presets differ as pointers, and that is how the active one
    // is recognised.
    presets.presets = {{"crypt", std::make_shared<int>(1)}, {"forge", std::make_shared<int>(2)}};
    UiEventHub ui;
    ModeViewPresets listener(run, &presets, ServiceRegistry::get_Events(), &ui);
    auto definition = std::make_shared<FloorDefinition>();
    floor->definition = definition;
    ServiceRegistry::get_Events()->RaiseFloorEntered(floor.get());
    EXPECT_TRUE(presets.applied.empty()) << "a numbered floor is not the mode's";
    // Changing the kind of the same floor isolates the condition: the event and the floor are
    // those of the call before, and only the kind decides.
    definition->Kind = FloorKind::Special;
    ServiceRegistry::get_Events()->RaiseFloorEntered(floor.get());
    EXPECT_EQ(presets.applied, std::vector<float>{0.0f});
    ui.RaiseMainScreenStepReached();
    EXPECT_EQ(presets.applied.size(), 1u) << "the active preset already";
    // The cycle comes first and the entry index second. Entry 2 wants "forge", which differs from
    // the active preset, so the refresh applies it over one second.
    run->SetPosition(0, 2);
    ui.RaiseMainScreenStepReached();
    EXPECT_EQ(presets.applied, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(presets.active, presets.presets["forge"]);
    run->SetPosition(0, 3);
    // Entry 3 asks for "crypt" again, which would be a change from "forge". With the preset gone
    // the lookup gives null and the active one has to stay.
    presets.presets.erase("crypt");
    ui.RaiseMainScreenStepReached();
    EXPECT_EQ(presets.applied.size(), 2u) << "a key with no preset changes nothing";
    listener.Dispose();
    run->SetPosition(0, 0);
    // A new "crypt" object that is not the active one, so a listener still attached would apply it
    // on either of the two events.
    presets.presets["crypt"] = std::make_shared<int>(3);
    ui.RaiseMainScreenStepReached();
    ServiceRegistry::get_Events()->RaiseFloorEntered(floor.get());
    EXPECT_EQ(presets.applied.size(), 2u);
}

TEST_F(ModeScreensWorld, TheHudNumbersTheNextThreeSectionsAcrossCyclesAndFillsTheBarByDefeats)
{
    std::string text;
    // Ten sections in two chapters of five, each needing four defeats, so every defeat is a
    // quarter of the bar.
    for (int s = 0; s < 10; ++s)
        text += ScreenRow(s / 5, s % 5, 4);
    auto ten = ModeStageTable::FromText(text, "stages");
    auto tenRun = std::make_shared<ModeRun>(ten);
    auto controller = std::make_shared<ModeController>();
    RecordingHudView view;
    UiEventHub ui;
    ModeProgressHud hud(tenRun, ten, &view, &ui, controller);
    // The bar is filled by the constructor, before any event: visible with progress 0, where the
    // recording bar starts hidden at -1.
    EXPECT_TRUE(view.bar.visible) << "the first section's count from the start";
    EXPECT_EQ(view.bar.progress, 0.0f);
    tenRun->JumpToSection(18);   // cycle 1, section 8
    tenRun->Start();
    // The jump changes the run, and this event is what makes the HUD read the section numbers
    // again.
    ui.RaiseModeTrigger();
    // Hidden slots are noted as "-", because their text is left over and says nothing. Section 18
    // counts from 0, so the first number shown is 19.
    std::vector<std::pair<std::string, bool>> items;
    for (const RecordingItem& item : view.items)
        items.emplace_back(item.visible ? item.text : "-", item.marker);
    EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{{"19", false}, {"20", true}, {"21", false}, {"-", false}, {"-", false}}))
        << "20 ends its chapter; 21 is the next cycle's first section; two slots hidden";
    // Three of four defeats give 0.75. One is left, so the counter takes its text from the
    // singular key instead of "1 left".
    Defeat(*tenRun, 3);
    EXPECT_FLOAT_EQ(view.bar.progress, 0.75f);
    EXPECT_EQ(view.bar.counter, "one left");
    EXPECT_EQ(view.bar.completions, 0);
    Defeat(*tenRun, 1);
    EXPECT_FLOAT_EQ(view.bar.progress, 1.0f) << "the last defeat shows before the counters reload";
    EXPECT_EQ(view.bar.counter, "none left");
    EXPECT_EQ(view.bar.completions, 1);
    EXPECT_EQ(ModeHudTexts::CountText(7), "7 left");
    // After Dispose both the run and the controller change state and the bar must stay as it is.
    // The handler count of 0 shows that the HUD removed itself from the run's event and does not
    // just ignore it.
    hud.Dispose();
    Defeat(*tenRun, 1);
    controller->SetActive(true);
    EXPECT_EQ(view.bar.completions, 1);
    EXPECT_EQ(tenRun->CountChanged.Count(), 0);
}

TEST_F(ModeScreensWorld, ThePreloaderPreparesEveryIdOfTheCurrentChaptersEntriesOnlyWhileSubscribed)
{
    // Starts from an empty registry, so the kinds in the rows can match nothing but the three
    // prototypes registered here.
    auto prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    for (const char* id : {"rat", "wolf", "ghoul"})
    {
        auto p = Prototype(1);
        p->Id = id;
        if (p->Id == "ghoul")
            p->Category = CharacterCategory::Undead;
        prototypes->Register(p, 0.3f);
    }
    ServiceRegistry::set_CharacterPrototypes(prototypes);
    // The kinds column takes several kinds separated by a semicolon. The first chapter has two
    // entries that share the Beast kind and the boss, and the second has one entry with other ids.
    auto boss = ModeStageTable::FromText(ScreenRow(0, 0, 1, "Beast", "golem") + ScreenRow(0, 1, 1, "Beast;Undead", "golem") + ScreenRow(1, 0, 1, "Undead", "dragon"), "stages");
    auto bossRun = std::make_shared<ModeRun>(boss);
    std::vector<std::string> prepared;
    UiEventHub ui;
    ModeAssetPreloader preloader([&](const std::string& id) { prepared.push_back(id); }, bossRun, boss, ServiceRegistry::get_Events(), &ui);
    ServiceRegistry::get_Events()->RaiseFloorEntered(floor.get());
    EXPECT_TRUE(prepared.empty()) << "not subscribed outside a run";
    preloader.Subscribe();
    // The second Subscribe must not attach twice; otherwise the list below would hold every id
    // double.
    preloader.Subscribe();
    ui.RaiseMainScreenStepReached();
    // The first entry gives its two beasts and the boss, the second its two beasts, the undead and
    // the boss. Kinds come before bosses within an entry.
    EXPECT_EQ(prepared, (std::vector<std::string>{"rat", "wolf", "golem", "rat", "wolf", "ghoul", "golem"}))
        << "each entry's ids in the chapter's order, an id named again prepared again";
    prepared.clear();
    // Entry 2 is in the second chapter, so the first chapter's ids are no longer prepared. This
    // time the floor event triggers it, the same one that was ignored before Subscribe.
    bossRun->SetPosition(0, 2);
    ServiceRegistry::get_Events()->RaiseFloorEntered(floor.get());
    EXPECT_EQ(prepared, (std::vector<std::string>{"ghoul", "dragon"}));
    preloader.Dispose();
    prepared.clear();
    ui.RaiseMainScreenStepReached();
    EXPECT_TRUE(prepared.empty());
}

TEST_F(ModeScreensWorld, ResultsStoreANewBestAndSaveEachTimeTheyAreShown)
{
    // Records the calls in order, so a test sees which parts of the results are shown and also
    // which are left out.
    struct ResultsView final : IModeResultsView
    {
        Event<> shown, refresh, close;
        std::vector<std::string> calls;
        Event<>& Shown() override { return shown; }
        Event<>& RefreshRequested() override { return refresh; }
        Event<>& CloseClicked() override { return close; }
        void SetReached(int32_t n) override { calls.push_back("reached " + std::to_string(n)); }
        void SetNewBest(bool b) override { calls.push_back(b ? "new best" : "no new best"); }
        void SetBestVisible(bool b) override { calls.push_back(b ? "best shown" : "best hidden"); }
        void SetBest(int32_t n) override { calls.push_back("best " + std::to_string(n)); }
        void SetHasUnclaimed(bool) override {}
    } view;
    std::string text;
    for (int s = 0; s < 6; ++s)
        text += ScreenRow(0, s, 1);
    auto six = ModeStageTable::FromText(text, "stages");
    auto sixRun = std::make_shared<ModeRun>(six);
    // Jumping sets the section without playing, so the result is 5 and no run events are involved.
    sixRun->JumpToSection(5);
    ModeResultsData data(model->player.get(), sixRun);
    int saves = 0;
    // Counts saves through the data's own hook.
    data.save = [&](Player&) { ++saves; };
    RecordingMenus menus;
    ModeResultsPresenter presenter(&data, &view, &menus);
    view.shown.Raise();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"reached 5", "best hidden", "new best"})) << "a first run has no best to show";
    EXPECT_EQ(model->player->bestSurvivalResult, 5);
    view.calls.clear();
    // The same result again: equalling the best is not a new best. The best is now shown, and the
    // data is saved although nothing changed.
    view.shown.Raise();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"reached 5", "best shown", "best 5", "no new best"}));
    EXPECT_EQ(saves, 2);
    view.close.Raise();
    EXPECT_EQ(menus.closed, 1);
    ModeResultsOpener(std::make_shared<RecordingMenus>()).Open();
}

TEST_F(ModeScreensWorld, TheBannerNamesTheStageOneBasedAndHoldsAFightInPhaseThreeMeanwhile)
{
    auto menus = std::make_shared<RecordingMenus>();
    Mode::ServiceRegistry::set_StageBanner(std::make_shared<StageBannerOpener>(menus));
    // Each phase change with the number of banners opened by then: 3 comes before this one opens, 4 after.
    std::vector<std::pair<int32_t, size_t>> phases;
    // The phase hook is shared, and the replacement captures locals of this test by reference. The
    // former function is kept here and put back below, before those locals go out of scope.
    const std::function<void(int32_t)> kept = StageAnnouncement::ChangePhase();
    StageAnnouncement::ChangePhase() = [&](int32_t p) { phases.emplace_back(p, menus->opened.size()); };
    // The same announcement runs once in a fight and once in another phase. Both open a banner,
    // but only the fight is switched to 3 and back to 4.
    for (const FloorPhase phase : {FloorPhase::Fight, FloorPhase::Skip})
    {
        phases.clear();
        floor->phase = static_cast<int32_t>(phase);
        StageAnnouncement announcement(0);
        OrvanEngine::Enumerator routine = announcement.Run();
        // Steps the routine to its end by hand; no frames or timers are needed.
        while (routine->MoveNext())
        {
        }
        if (phase == FloorPhase::Fight)
            EXPECT_EQ(phases, (std::vector<std::pair<int32_t, size_t>>{{3, 0}, {4, 1}}));
        else
            EXPECT_TRUE(phases.empty()) << "no phase change outside a fight";
    }
    StageAnnouncement::ChangePhase() = kept;
    ASSERT_EQ(menus->opened.size(), 2u);
    EXPECT_EQ(menus->opened[0], std::pair(ModeMenuIds::kContentWindow, ModeMenuIds::kStageBanner));
    struct BannerView final : IStageBannerView
    {
        Event<std::any> shown;
        std::string title;
        Event<std::any>& Shown() override { return shown; }
        void SetTitle(const std::string& t) override { title = t; }
    } view;
    StageBannerPresenter presenter(&view);
    // Hands the presenter the very parameter the opener gave to the menu. This checks that both
    // agree on the type inside the std::any, which the compiler cannot.
    view.shown.Raise(menus->parameters[0]);
    EXPECT_EQ(view.title, "Stage 1");
    EXPECT_THROW(StageBannerPresenter::FormatTitle(nullptr), OrvanEngine::NullReferenceException);
    Mode::ServiceRegistry::set_StageBanner(nullptr);
}

TEST_F(ModeScreensWorld, TheModesFloorInfoNamesTheSpecialFloorAndTheRunsFloorNumberNeverBelowOne)
{
    ModeFloorInfo info;
    EXPECT_FALSE(info.GetFloorDefinition()) << "no registry, no floor";
    auto levels = std::make_shared<DungeonLevelRegistry>();
    auto special = std::make_shared<FloorDefinition>();
    // The list holds a single numbered floor, and the special one is registered apart from it.
    // This lets the checks below tell the two sources apart by pointer.
    levels->set_Floors({std::make_shared<FloorDefinition>()});
    levels->set_SpecialFloor(special);
    ServiceRegistry::set_DungeonLevels(levels);
    EXPECT_EQ(info.GetFloorDefinition(), special) << "the extra floor, not a numbered one";
    // The number is the index plus one with a lower limit of 1: -7 gives 1, 0 gives 1 and 4 gives
    // 5.
    for (auto [index, number] : {std::pair{-1, 1}, {-7, 1}, {0, 1}, {4, 5}})
    {
        model->player->SetFloorIndex(index, true);
        EXPECT_EQ(info.GetFloorNumber(), number) << index;
    }

    // The floor views read the mode's answer only while the mode is active.
    model->player->SetFloorIndex(0, true);
    EXPECT_EQ(CurrentFloorInfo().GetFloorDefinition(), levels->get_Floors()[0]) << "no mode: the standard floor";
    auto controller = std::make_shared<ModeController>();
    Mode::ServiceRegistry::set_Controller(controller);
    EXPECT_EQ(CurrentFloorInfo().GetFloorDefinition(), levels->get_Floors()[0]) << "a mode not switched on";
    controller->SetActive(true);
    EXPECT_EQ(CurrentFloorInfo().GetFloorDefinition(), special);
    controller->SetActive(false);
    EXPECT_EQ(CurrentFloorInfo().GetFloorDefinition(), levels->get_Floors()[0]);
    // Index 3 lies beyond the list of one floor, so there is no definition, while the number is
    // still 4. The two answers are independent, and a caller has to handle the missing definition.
    model->player->SetFloorIndex(3, true);
    EXPECT_FALSE(CurrentFloorInfo().GetFloorDefinition()) << "a floor past the registry's list";
    EXPECT_EQ(CurrentFloorInfo().GetFloorNumber(), 4);
    // The controller and the levels are registered globally, so they are removed again for the
    // tests that follow.
    Mode::ServiceRegistry::set_Controller(nullptr);
    ServiceRegistry::Clear(GameService::DungeonLevels);
}

// Collects operations instead of running them, so a test can see what was scheduled and inspect
// it. The handle returned is null and the delay is dropped.
class ModeScreensCoroutines final : public ICoroutineService
{
public:
    std::vector<GameOperationRef> started;
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayed(GameOperationRef operation, float) override
    {
        started.push_back(std::move(operation));
        return nullptr;
    }
    // Forwards to RunDelayed, so an operation tied to a character ends up in the same list.
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayedOn(Character&, GameOperationRef operation, float d) override { return RunDelayed(std::move(operation), d); }
    void StopAndClear(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>&, OrvanEngine::Ref<OrvanEngine::Coroutine>&) override {}
};

TEST_F(ModeScreensWorld, ARunsFloorPlaysItsIntroWhenItStartsAndNoOtherFloorOrPhaseDoes)
{
    auto coroutines = std::make_shared<ModeScreensCoroutines>();
    ServiceRegistry::set_Coroutines(coroutines);
    auto controller = std::make_shared<ModeController>();
    IGameEvents& events = *ServiceRegistry::get_Events();
    ModeFloorIntroTrigger trigger(controller, &events);
    events.RaiseFloorPhaseChanged(FloorPhase::None, FloorPhase::Start);
    EXPECT_TRUE(coroutines->started.empty()) << "the mode is not on";
    controller->SetActive(true);
    // None of these changes enters the start phase, although they leave it, which shows that the
    // new phase is the one that counts.
    for (FloorPhase other : {FloorPhase::Fight, FloorPhase::Pause, FloorPhase::Intro})
        events.RaiseFloorPhaseChanged(FloorPhase::Start, other);
    EXPECT_TRUE(coroutines->started.empty()) << "only the floor's start";
    events.RaiseFloorPhaseChanged(FloorPhase::None, FloorPhase::Start);
    ASSERT_EQ(coroutines->started.size(), 1u);
    // The collected operation is held by its base type; the cast checks that it is the intro and
    // gives access to its duration.
    auto* intro = dynamic_cast<FloorIntroArgs*>(coroutines->started[0].get());
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->get_Duration(), ModeFloorIntroTrigger::kDuration);
    trigger.Dispose();
    events.RaiseFloorPhaseChanged(FloorPhase::None, FloorPhase::Start);
    EXPECT_EQ(coroutines->started.size(), 1u) << "nothing after the dispose";
    ServiceRegistry::Clear(GameService::Coroutines);
}

class RecordingIntroViews final : public IModeIntroViews
{
public:
    std::vector<std::string> log;
    void AnimateCameraFov(float degrees, float seconds, float delay) override
    {
        log.push_back("fov " + ToText(degrees) + " " + ToText(seconds) + " " + ToText(delay));
    }
    void AnimateSideButtons(bool shown) override { log.push_back(std::string("buttons ") + (shown ? "in" : "out")); }
    // The height is left out of the log, and only x and z are compared with the hero's place.
    void ShowWorldLabel(const std::string& text, float x, float, float z) override { log.push_back("label " + text + " at " + ToText(x) + " " + ToText(z)); }
    OrvanEngine::Enumerator ScriptedStep(int32_t kind, float duration) override
    {
        log.push_back("step " + std::to_string(kind) + " " + ToText(duration));
        // The log is passed as a parameter and not captured. A coroutine copies its parameters
        // into its frame, while the lambda object is gone as soon as this statement ends, so a
        // capture would dangle. The yield makes "step done" appear only if the caller runs the
        // step to its end.
        return [](std::vector<std::string>* out) -> OrvanEngine::Enumerator {
            co_yield nullptr;
            out->push_back("step done");
        }(&log);
    }
};
class BusyMenus final : public IModeMenus
{
public:
    int busyPolls = 0;   // answers busy this many times
    int asked = 0;
    void OpenMenu(int32_t, int32_t, std::any, bool, bool, float) override {}
    void CloseMenu(bool) override {}
    // Counts each question before comparing. With busyPolls at 3 the first three answers are busy
    // and the fourth is not, so asked ends at 4 if polling stops there.
    bool IsBusy() override { return ++asked <= busyPolls; }
    bool IsOpen(int32_t) override { return false; }
};

TEST_F(ModeScreensWorld, AFloorIntroPausesZoomsWaitsForTheMenusThenTitlesTheHeroAndPlaysItsStep)
{
    if (!LocalizedText::ActiveTable().ContainsKey(FloorIntroArgs::kTitleKey))
        LocalizedText::ActiveTable().Add(FloorIntroArgs::kTitleKey, "The crypt");
    // The label must appear at the active character's place, so x 3 and z 7 come back in the log.
    CharacterRef hero = Add("Hero", 3, 7, true);
    model->player->characters.push_back(hero);
    model->player->activeCharacterIndex = 0;
    IFloorStateFacts::Current() = std::make_shared<PlayerFloorStateFacts>();
    OrvanEngine::Ref<OrvanEngine::GameObject> inputObject = OrvanEngine::New<OrvanEngine::GameObject>("input");
    made.push_back(inputObject);
    OrvanEngine::Ref<GameplayInput> input = inputObject->AddComponent<GameplayInput>();
    // Disabled beforehand, so that finding it enabled after the first step proves the intro did
    // it.
    input->set_Enabled(false);
    ServiceRegistry::SetComponent(GameService::Input, OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(input.Get()));
    auto views = std::make_shared<RecordingIntroViews>();
    auto menus = std::make_shared<BusyMenus>();
    menus->busyPolls = 3;
    ModePorts::Current().introViews = views;
    ModePorts::Current().menus = menus;
    std::vector<int32_t> phases;
    const std::function<void(int32_t)> kept = StageAnnouncement::ChangePhase();
    StageAnnouncement::ChangePhase() = [&](int32_t p) { phases.push_back(p); };

    // The intro's waits count real time while the floor is paused.
    TestDevice::UnscaledDeltaTime() = 0.05f;
    FloorIntroArgs intro(2.5f);
    OrvanEngine::Enumerator routine = intro.Run();
    // Runs up to the first wait. The pause, the input, the camera and the side buttons must all
    // have been handled by then.
    ASSERT_TRUE(routine->MoveNext());
    EXPECT_EQ(phases, std::vector<int32_t>{9}) << "the floor paused at once";
    EXPECT_TRUE(input->get_Enabled());
    EXPECT_EQ(views->log, (std::vector<std::string>{"fov 48 4 0", "buttons out"}));
    // Stops as soon as a third line is logged, which is the title. The poll count read next
    // therefore covers the wait before the title and nothing later.
    while (routine->MoveNext() && views->log.size() == 2)
    {
    }
    EXPECT_EQ(menus->asked, 4) << "the title waits until the menus are no longer busy";
    while (routine->MoveNext())
    {
    }
    // The title is shown in capitals, and its step gets the 2.5 given to the constructor. The last
    // line shows that the intro waited for the step to finish.
    EXPECT_EQ(views->log, (std::vector<std::string>{"fov 48 4 0", "buttons out", "label THE CRYPT at 3 7", "step 1 2.5", "step done"}));

    // Without the views only the pause and the input remain.
    ModePorts::Current() = ModePorts();
    phases.clear();
    routine = intro.Run();
    while (routine->MoveNext())
    {
    }
    EXPECT_EQ(phases, std::vector<int32_t>{9});
    StageAnnouncement::ChangePhase() = kept;
    IFloorStateFacts::Current() = nullptr;
    ServiceRegistry::Clear(GameService::Input);
}

// The scene's menus and HUD as the preview components find them.
class PreviewResultsMenu : public OrvanEngine::MonoBehaviour, public IModeResultsView, public IModePreviewMenu
{
public:
    Event<> shown, refresh, close;
    std::vector<int32_t> reached;
    int opened = 0, closed = 0;
    Event<>& Shown() override { return shown; }
    Event<>& RefreshRequested() override { return refresh; }
    Event<>& CloseClicked() override { return close; }
    void SetReached(int32_t r) override { reached.push_back(r); }
    void SetNewBest(bool) override {}
    void SetBestVisible(bool) override {}
    void SetBest(int32_t) override {}
    void SetHasUnclaimed(bool) override {}
    // The menu framework shows an opened content.
    void Open(std::any) override
    {
        ++opened;
        shown.Raise();
    }
    void Close() override { ++closed; }
};
// Passes the parameter of Open on to Shown, so the presenter gets the stage it has to name.
class PreviewBannerMenu : public OrvanEngine::MonoBehaviour, public IStageBannerView, public IModePreviewMenu
{
public:
    Event<std::any> shown;
    std::vector<std::string> titles;
    Event<std::any>& Shown() override { return shown; }
    void SetTitle(const std::string& t) override { titles.push_back(t); }
    void Open(std::any parameters) override { shown.Raise(std::move(parameters)); }
    void Close() override {}
};
class PreviewHud : public OrvanEngine::MonoBehaviour, public IModeHud
{
public:
    RecordingHudView view;
    std::vector<bool> modeWidgets;
    void SetButtonFlag(int32_t, bool) override {}
    void ApplyButtonSet(bool) override {}
    void ShowModeWidgets(bool on) override { modeWidgets.push_back(on); }
    // Points into this component, so the widget is valid only as long as the component lives.
    IModeHudView* ModeWidget() override { return &view; }
};

struct ModePreviewWorld : ModeScreensWorld
{
    std::vector<OrvanEngine::KeyCode> pressed;   // the keys that went down in this frame
    OrvanEngine::Ref<OrvanEngine::GameObject> object;
    std::shared_ptr<UiEventHub> ui = std::make_shared<UiEventHub>();

    void SetUp() override
    {
        ModeScreensWorld::SetUp();
        // Static, because SetUp runs for each test while the script image has to be registered
        // once per process. The classes must be known before a test adds them as components.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("ModePreviewTests.dll");
            img.Class<PreviewResultsMenu>("Game.Test", "PreviewResultsMenu").Base<OrvanEngine::MonoBehaviour>();
            img.Class<PreviewBannerMenu>("Game.Test", "PreviewBannerMenu").Base<OrvanEngine::MonoBehaviour>();
            img.Class<PreviewHud>("Game.Test", "PreviewHud").Base<OrvanEngine::MonoBehaviour>();
        }
        // The hooks set here capture the fixture, so TearDown has to clear them before it is
        // destroyed.
        ArrowKeyInput::KeyDown() = [this](OrvanEngine::KeyCode k) { return std::find(pressed.begin(), pressed.end(), k) != pressed.end(); };
        // Gives the HUD preview the small table of three sections, so a test can reach its end in
        // a few steps.
        ModeHudPreview::TableSource() = [this] { return table; };
        Ui::ServiceRegistry::set_Events(ui);
        object = OrvanEngine::New<OrvanEngine::GameObject>("preview");
    }
    void TearDown() override
    {
        ArrowKeyInput::KeyDown() = nullptr;
        ModeHudPreview::TableSource() = nullptr;
        ModePorts::Current() = ModePorts();
        Mode::ServiceRegistry::set_Controller(nullptr);
        Ui::ServiceRegistry::set_Events(nullptr);
        ModeScreensWorld::TearDown();
    }
    // One frame's Update with these keys down.
    template <class C>
    void Press(C& component, std::vector<OrvanEngine::KeyCode> keys)
    {
        // The keys are down for exactly one Update and cleared afterwards, so a later event cannot
        // see them.
        pressed = std::move(keys);
        component.Update();
        pressed.clear();
    }
};

TEST_F(ModePreviewWorld, TheResultsPreviewWrapsItsThreeSamplesBothWaysAndReopensTheMenuOnEachStep)
{
    OrvanEngine::Ref<PreviewResultsMenu> menu = object->AddComponent<PreviewResultsMenu>();
    OrvanEngine::Ref<MenuPreviewStepper> stepper = object->AddComponent<MenuPreviewStepper>();
    // The menu has to be set before Start, which opens it and shows the first sample.
    stepper->menu = OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(menu.Get());
    stepper->Start();
    EXPECT_EQ(menu->reached, std::vector<int32_t>{10}) << "sample 0 shown as the menu opens";
    Press(*stepper, {});
    EXPECT_EQ(menu->opened, 1) << "no key, no step";
    Press(*stepper, {ArrowKeyInput::kLeft});
    EXPECT_EQ(stepper->get_Source()->get_Index(), 2) << "Left from the first sample is the last";
    Press(*stepper, {ArrowKeyInput::kRight});
    // With both keys down the step goes left, from sample 0 round to sample 2. Had Right won, the
    // index would be 1.
    Press(*stepper, {ArrowKeyInput::kLeft, ArrowKeyInput::kRight});
    EXPECT_EQ(stepper->get_Source()->get_Index(), 2) << "Right from the last is the first; Left wins over Right";
    // The indexes visited are 0, 2, 0 and 2, with 10 for sample 0 and 2 for sample 2. The menu is
    // opened at the start and on three steps, and closed once before each of those steps.
    EXPECT_EQ(menu->reached, (std::vector<int32_t>{10, 2, 10, 2}));
    EXPECT_EQ(std::pair(menu->opened, menu->closed), std::pair(4, 3));
    // After this the menu still raises Shown, but nobody fills the view any more.
    stepper->OnDestroy();
    menu->shown.Raise();
    EXPECT_EQ(menu->reached.size(), 4u) << "the presenter is gone";
}

TEST_F(ModePreviewWorld, TheBannerPreviewCountsWithoutBounds)
{
    OrvanEngine::Ref<PreviewBannerMenu> menu = object->AddComponent<PreviewBannerMenu>();
    OrvanEngine::Ref<MenuPreviewCounter> counter = object->AddComponent<MenuPreviewCounter>();
    counter->menu = OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(menu.Get());
    counter->Start();
    Press(*counter, {ArrowKeyInput::kLeft});
    Press(*counter, {ArrowKeyInput::kRight});
    Press(*counter, {ArrowKeyInput::kRight});
    // The titles are the counter plus one: 0, -1, 0 and 1 give 1, 0, 1 and 2. Unlike the samples,
    // the counter neither wraps nor stops at 0.
    EXPECT_EQ(menu->titles, (std::vector<std::string>{"Stage 1", "Stage 0", "Stage 1", "Stage 2"})) << "Left from 0 shows the banner of stage -1";
    EXPECT_EQ(counter->counter, 1);
}

TEST_F(ModePreviewWorld, TheHudPreviewJumpsBySectionsNeverBelowTheFirstAndOnIntoTheNextCycle)
{
    OrvanEngine::Ref<PreviewHud> hud = object->AddComponent<PreviewHud>();
    OrvanEngine::Ref<ModeHudPreview> preview = object->AddComponent<ModeHudPreview>();
    preview->hud = OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(hud.Get());
    int refreshes = 0;
    // Counts the refresh events, the same ones that make the HUD's widget redraw.
    ui->add_ModeTrigger(UiEvent034Handler::Lambda([&] { ++refreshes; }));
    preview->Start();
    EXPECT_EQ(hud->modeWidgets, std::vector<bool>{true});
    // Cast to the interface before comparing, since the component has several bases and the
    // interface pointer need not equal the component's address.
    EXPECT_EQ(ModePorts::Current().hud.get(), static_cast<IModeHud*>(hud.Get()));
    ASSERT_TRUE(Mode::ServiceRegistry::get_Controller());
    ModeRun& run = *preview->get_Run();
    // The run is already at the first section, so Left leaves it there and does not go back into a
    // cycle before 0.
    Press(*preview, {ArrowKeyInput::kLeft});
    EXPECT_EQ(std::pair(run.cycle, run.get_SectionNumber()), std::pair(0, 0)) << "never below the first section";
    Press(*preview, {ArrowKeyInput::kRight});
    Press(*preview, {ArrowKeyInput::kRight});
    EXPECT_EQ(std::pair(run.cycle, run.get_SectionNumber()), std::pair(0, 2)) << "the table's last section";
    Press(*preview, {ArrowKeyInput::kRight});
    EXPECT_EQ(std::pair(run.cycle, run.get_SectionNumber()), std::pair(1, 0));
    // One cycle of three sections plus the first of the next makes 4: the number shown goes on
    // across cycles although the section number is 0 again.
    EXPECT_EQ(hud->view.items[0].text, "4") << "the HUD's widget refreshed by the event: the fourth section reached";
    Press(*preview, {ArrowKeyInput::kLeft});
    EXPECT_EQ(std::pair(run.cycle, run.get_SectionNumber()), std::pair(0, 2)) << "back over the cycle";
    // As many refreshes as keys pressed, five.
    EXPECT_EQ(refreshes, 5);
    EXPECT_FALSE(run.running) << "a preview's run only jumps";
    // Destroying the preview takes its HUD out of the ports, so nothing is left pointing at the
    // component.
    preview->OnDestroy();
    EXPECT_FALSE(ModePorts::Current().hud);
}

TEST(DoubleMathTest, SumsAndProductsBeyondTheLargestDoubleStayFinite)
{
    struct Case
    {
        double a, b, sum, product;
    };
    // 1e308 + 1e308 would be 2e308, beyond the largest double of about 1.798e308, and is held at
    // DBL_MAX. The sign is kept: two large negatives give a sum of -DBL_MAX but a product of
    // +DBL_MAX. The last case shows that ordinary values are left alone.
    for (const Case& c : {Case{1e308, 1e308, DBL_MAX, DBL_MAX}, Case{-1e308, -1e308, -DBL_MAX, DBL_MAX}, Case{-1e200, 1e200, 0, -DBL_MAX},
                          Case{2.5, 4, 6.5, 10}})
    {
        EXPECT_EQ(DoubleMath::AddSaturated(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(DoubleMath::MultiplySaturated(c.a, c.b), c.product) << c.a << " x " << c.b;
    }
    EXPECT_EQ(DoubleMath::AddSaturated(1e308, 1e308), 1.7976931348623157e308);
    // Not a number stays not a number; it is not turned into a limit.
    EXPECT_TRUE(std::isnan(DoubleMath::AddSaturated(NAN, 1)));
    EXPECT_TRUE(DoubleMath::ApproxEqual(0.1 + 0.2, 0.1 + 0.2));
    // 0.1 + 0.2 is about 5.6e-17 above 0.3, and that already counts as different. The tolerance is
    // therefore narrower than the name suggests, and values that went through arithmetic may not
    // match their literals.
    EXPECT_FALSE(DoubleMath::ApproxEqual(0.1 + 0.2, 0.3));
}
} // namespace
} // namespace Game::test
