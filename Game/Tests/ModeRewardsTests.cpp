// What a survival run pays, through the real run and the event hub: the named
// reward of a completed entry in cycle 0 and the final one later, kill rewards
// only for the player's side, queued with the mode's origin; the pending list
// merges what the queue pays by line.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "Game/Base/GameRandom.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Mode/ModeRewards.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Mode/ModeStageTable.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Tests/FightTestWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
// One line of weight 1: the draw is certain.
TableRef OneLine(const std::string& id)
{
    auto t = std::make_shared<WeightedTable>();
    // A fresh table comes from each call, so two tables with the same id still differ by pointer.
    // That matters to code that recognises a table by identity.
    t->Entries.push_back({id, 1, nullptr});
    return t;
}

// The tests set kill and boss directly. Both start null, so a world that assigns neither has no
// kill reward, and a change between two defeats is seen by the next one because the getters return
// the current field.
class FakeDefinitions final : public IModeRewardDefinitions
{
public:
    TableRef kill, boss;
    std::map<std::string, TableRef> named;
    TableRef KillReward() override { return kill; }
    TableRef BossKillReward() override { return boss; }
    // An unknown key gives null. Using find instead of operator[] keeps a lookup from inserting an
    // empty entry under that key.
    TableRef FindNamed(const std::string& id) override
    {
        auto it = named.find(id);
        return it == named.end() ? nullptr : it->second;
    }
    // Compares by pointer. The null check is needed because kill and boss may be null themselves:
    // without it Holds(nullptr) would be true as long as either is unset.
    bool Holds(const WeightedTable* d) override { return d && (d == kill.get() || d == boss.get()); }
};

// "kind2:N" pays N of kind 2.
class CoinRule final : public IModeKindRewardRule
{
public:
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    bool Test(const std::string& id) override { return id.rfind("kind2:", 0) == 0; }
    // Relies on Test having accepted the id: substr(6) drops the six characters of the prefix, so
    // "kind2:100" adds a share of 100. std::stod throws when no number follows.
    void Add(Reward& r, const std::string& id, Player&, const WeightedTable&) override { r.kind2Shares.push_back(std::stod(id.substr(6))); }
};

// Keeps just the position of each spawn, in order, so a test can tell where an indicator started
// and how many there were.
class RecordingIndicators final : public IModeRewardIndicators
{
public:
    std::vector<OrvanEngine::Vector3> from;
    void Spawn(const Reward&, const Reward&, const OrvanEngine::Vector3& at) override { from.push_back(at); }
};

// chapter 0, the section, one enemy, the reward key
std::string RewardRow(int section, const std::string& key)
{
    // A row has fourteen tab-separated columns and the key is the thirteenth, before the view
    // preset. Empty columns still need their tabs or the later values shift. Both step counts are
    // 1, so one defeat finishes an entry.
    return "0\t" + std::to_string(section) + "\t1\t1\tBeast\t\t\t\t0\tEmber\tGale\tBow\t" + key + "\tcrypt\n";
}

// SetUp prepares the player and the definitions, and a test that needs the whole chain then calls
// Make with its rows. The rules hold raw pointers to the builder and the granter, so they are
// declared after them and destroyed before them.
struct ModeRewardsWorld : FightWorld
{
    std::shared_ptr<FakeDefinitions> definitions = std::make_shared<FakeDefinitions>();
    RecordingIndicators indicators;
    std::shared_ptr<ModeStageTable> table;
    std::shared_ptr<ModeRun> run;
    std::unique_ptr<ModeRewardBuilder> builder;
    std::unique_ptr<ModeRewardGranter> granter;
    std::unique_ptr<ModeRewardRules> rules;
    CharacterRef hero;
    int saves = 0;
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();

    void SetUp() override
    {
        FightWorld::SetUp();
        ConfigProvider::Current().SetConfig(config);
        // KindRule() returns a reference to a slot that is not part of any one builder. The rule
        // therefore also applies to builders a test makes itself, and TearDown has to clear it.
        ModeRewardBuilder::KindRule() = std::make_shared<CoinRule>();
        // The hero's x of 4 is what the indicator check of the first test looks for. Being in the
        // player's list at index 0 makes this the active character.
        hero = Add("Hero", 4, 5, true);
        model->player->characters.push_back(hero);
        model->player->activeCharacterIndex = 0;
        definitions->named = {{"first", OneLine("kind2:100")}, {"last", OneLine("kind2:7")}};
    }
    // The order follows the dependencies: the run reads the table, and the rules take the run, the
    // table, the builder and the granter. Nothing is paid until Subscribe connects the rules to
    // the events.
    void Make(const std::string& rows)
    {
        table = ModeStageTable::FromText(rows, "stages");
        run = std::make_shared<ModeRun>(table);
        builder = std::make_unique<ModeRewardBuilder>(model->player.get());
        granter = std::make_unique<ModeRewardGranter>(model->player.get(), &indicators);
        // Replaces the granter's saving with a counter, so a test can check that saves match the
        // rewards paid.
        granter->save = [this](Player&) { ++saves; };
        rules = std::make_unique<ModeRewardRules>(ServiceRegistry::get_Events(), run, table, builder.get(), granter.get(), model->player.get(), definitions);
        rules->Subscribe();
    }
    void TearDown() override
    {
        // The rules go first, while the granter, the builder and the event hub they were given
        // still exist. The reset does nothing when the test never called Make. The base tears down
        // last, the reverse of SetUp.
        rules.reset();
        ModeRewardBuilder::KindRule() = nullptr;
        hero.reset();
        ConfigProvider::Current().Reset();
        FightWorld::TearDown();
    }
    void PlayEntry()
    {
        run->Start();
        // The last defeat completes the entry.
        for (int32_t n = run->entryRemaining; n > 0; --n)
            run->RegisterStep();
    }
    // Lists the kind 2 total of each queued reward in queue order. The origin is checked with
    // EXPECT because gtest's ASSERT macros return without a value and so cannot be used in a
    // function that returns one.
    std::vector<double> Paid() const
    {
        std::vector<double> paid;
        for (const RewardRef& r : model->player->rewards)
        {
            EXPECT_EQ(r->origin, Reward::kSurvivalOrigin);
            paid.push_back(r->GetKind2Total());
        }
        return paid;
    }
    // The fallen character comes first and the defeater second. The defeater may be null, which is
    // how a test expresses a death nobody caused.
    void Defeat(Character* defeated, Character* by) { Deref(ServiceRegistry::get_Events()).RaiseCharacterDied(defeated, by, false, SkillKind::None); }
};

// Four one-step entries make a cycle. Cycle 0 pays 100, nothing, 7, nothing; cycle 1 pays 7,
// nothing, 7, nothing. An entry with an empty key pays nothing in either cycle, so the final
// reward replaces a named one but does not fill a gap.
TEST_F(ModeRewardsWorld, CycleZeroPaysEachEntrysOwnRewardLaterCyclesTheFinalOneAndAnEmptyKeyNothing)
{
    Make(RewardRow(0, "first") + RewardRow(0, "") + RewardRow(1, "last") + RewardRow(1, ""));
    EXPECT_EQ(rules->get_FinalReward(), definitions->named["last"]) << "the last row naming a reward, not the last row";
    for (int i = 0; i < 4; ++i)
        PlayEntry();
    EXPECT_EQ(Paid(), (std::vector<double>{100, 7}));
    // An ASSERT, because the next expectations only mean something if the four entries really
    // wrapped the run into cycle 1.
    ASSERT_EQ(run->cycle, 1);
    for (int i = 0; i < 4; ++i)
        PlayEntry();
    EXPECT_EQ(Paid(), (std::vector<double>{100, 7, 7, 7})) << "cycle 1 pays the final reward for the first entry too";
    // Eight entries were played but four paid, and there is one save for each reward queued.
    EXPECT_EQ(saves, 4);
    ASSERT_EQ(indicators.from.size(), 4u);
    EXPECT_EQ(indicators.from[0].x, 4) << "from the active character";
    rules->Unsubscribe();
    PlayEntry();
    EXPECT_EQ(model->player->rewards.size(), 4u) << "nothing is paid once unsubscribed";
}

TEST_F(ModeRewardsWorld, AKeyOrATableWithoutADefinitionPaysNothingAndIsTold)
{
    // The capture starts before Make, since building the rules already reports the key it cannot
    // find.
    OrvanEngine::scripttest::ScriptLogCapture log;
    Make(RewardRow(0, "unknown") + RewardRow(0, ""));
    EXPECT_EQ(rules->get_FinalReward(), nullptr);
    PlayEntry();
    PlayEntry();
    EXPECT_TRUE(model->player->rewards.empty());
    EXPECT_EQ(run->cycle, 1) << "the run went on past the entry";
    EXPECT_GE(log.Count(), 2u) << "at the construction and at the entry";
    // This temporary is not subscribed, so it cannot pay anything. It shows that a table whose
    // rows name no reward gives a null final reward, the same result as an unknown name.
    EXPECT_EQ(ModeRewardRules(ServiceRegistry::get_Events(), run, ModeStageTable::FromText(RewardRow(0, ""), "none"), builder.get(), granter.get(),
                              model->player.get(), definitions)
                  .get_FinalReward(),
              nullptr)
        << "no row names a reward";
}

TEST_F(ModeRewardsWorld, OnlyTheEnemiesThePlayersSideDefeatsPayAndABossPaysTheBossReward)
{
    definitions->kill = OneLine("kind2:1");
    definitions->boss = OneLine("kind2:50");
    // The row's key is empty, so whatever lands in the queue can only come from a kill.
    Make(RewardRow(0, ""));
    CharacterRef enemy = Add("enemy", 1, 2, false);
    CharacterRef other = Add("other", 0, 0, false);
    CharacterRef boss = Add("boss", 0, 0, false);
    // The category on the prototype is what makes this a boss for the rules; its name plays no
    // part.
    boss->Prototype->Category = CharacterCategory::Boss;
    CharacterRef ally = Add("ally", 0, 0, true);
    Defeat(enemy.get(), other.get());
    Defeat(ally.get(), enemy.get());
    Defeat(ally.get(), hero.get());
    Defeat(enemy.get(), nullptr);
    EXPECT_TRUE(model->player->rewards.empty()) << "a kill by the enemy side, a fallen ally, no defeater";
    Defeat(enemy.get(), hero.get());
    // The ally is not the active character, yet its kill pays 50: the side of the defeater counts,
    // not which character it is.
    Defeat(boss.get(), ally.get());
    EXPECT_EQ(Paid(), (std::vector<double>{1, 50}));
    EXPECT_EQ(indicators.from[0].x, 1) << "from where the enemy fell";
    // Cleared after the rules were built. The next defeat pays nothing, so the definition is
    // looked up at each defeat and not kept from the construction.
    definitions->kill = nullptr;
    Defeat(enemy.get(), hero.get());
    EXPECT_EQ(model->player->rewards.size(), 2u) << "no kill reward defined";
}

// Two outcomes must stay apart: a drawn id that cannot be resolved gives an empty reward, while a
// table from which nothing can be drawn gives null. Callers therefore need a null check even for a
// table that has entries.
TEST_F(ModeRewardsWorld, TheBuilderDrawsOneLineAnIdNothingKnowsGivesAnEmptyRewardAndNoLineNone)
{
    ModeRewardBuilder b(model->player.get());
    RewardRef paid = b.Build(OneLine("kind2:3").get());
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->origin, Reward::kSurvivalOrigin);
    EXPECT_EQ(paid->kind2Shares, (std::vector<double>{3}));
    // Started after the first build, so the single message counted below belongs to the unknown
    // id.
    OrvanEngine::scripttest::ScriptLogCapture log;
    RewardRef odd = b.Build(OneLine("mystery").get());
    ASSERT_TRUE(odd) << "still a reward to queue";
    EXPECT_TRUE(odd->IsEmpty());
    EXPECT_EQ(log.Count(), 1u);
    auto zero = std::make_shared<WeightedTable>();
    // Weight 0 gives the only line no share of the draw, so DrawRewardId returns an empty id and
    // Build returns null.
    zero->Entries.push_back({"kind2:3", 0, nullptr});
    EXPECT_EQ(b.Build(zero.get()), nullptr) << "no line is drawn";
    EXPECT_EQ(ModeRewardBuilder::DrawRewardId(zero.get()), "");
    EXPECT_THROW(ModeRewardBuilder::DrawRewardId(nullptr), std::exception);
}

// A content definition's id is added as that definition (an item-line one
// through the layouts' table); a key only the item-line table holds becomes one
// line of the entry's item; both counted by the balance range.
TEST_F(ModeRewardsWorld, TheBuilderAddsDefinitionsAndItemLineKeysThroughTheLayoutsTable)
{
    auto lines = std::make_shared<OrderedDict<std::string, JsonValue>>();
    lines->Set("emote.2", JsonValue("card.emote.2"));
    lines->Set("token.rare", JsonValue("card.token"));
    config->Layouts.NamedSet = lines;
    // Equal bounds make the counts certain: 5 for the first key and 2 for the second.
    auto ranges = std::make_shared<OrderedDict<std::string, IntRange>>();
    ranges->Set("emote.2", IntRange{5, 5});
    ranges->Set("token.rare", IntRange{2, 2});
    config->Balance.Setting072 = ranges;
    ModeRewardBuilder b(model->player.get());
    // The first element spells out std::tuple so the list's element type can be deduced; the
    // second is converted to it. Neither id starts with "kind2:", so the rule set in SetUp does
    // not take them.
    for (auto [id, item, count] : {std::tuple{"emote.2", "card.emote.2", 5}, {"token.rare", "card.token", 2}})
    {
        RewardRef line = b.Build(OneLine(id).get());
        ASSERT_TRUE(line) << id;
        ASSERT_EQ(line->itemLines.size(), 1u) << id;
        EXPECT_EQ(line->itemLines[0]->id, item);
        EXPECT_EQ(line->itemLines[0]->count, count);
    }
    OrvanEngine::scripttest::ScriptLogCapture log;
    RewardRef odd = b.Build(OneLine("token.gone").get());
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->IsEmpty()) << "a key the table lacks is told, not a line";
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(ModeRewardsWorld, ThePendingListShowsTheModesQueuedRewardsMergedByLine)
{
    // Pushes straight into the player's list, past the granter, so no save and no queue event
    // happen. The origin defaults to the mode's, and the fourth reward passes 0 to be left out of
    // the list.
    auto queue = [&](auto fill, int32_t origin = Reward::kSurvivalOrigin) {
        auto r = std::make_shared<Reward>();
        r->origin = origin;
        fill(*r);
        model->player->rewards.push_back(r);
    };
    queue([](Reward& r) { r.kind2Shares = {100}; });
    queue([](Reward& r) { r.kind1Shares = {12.7}; });
    queue([](Reward& r) { r.kind2Shares = {40, 10}; });
    queue([](Reward& r) { r.kind2Shares = {999}; }, 0);
    ModePendingRewardsList list(model->player.get());
    // The rows follow first appearance: 100 opens the kind 2 row, 12.7 the kind 1 row, and 40 + 10
    // joins the first for 150. The 999 of origin 0 is skipped.
    list.Rebuild();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(0).amount, 150) << "100 and 50 of kind 2 are one row";
    EXPECT_EQ(list.Get(1).amount, 12) << "kind 1 is shown whole";
    queue([](Reward&) {});
    EXPECT_THROW(list.Rebuild(), std::exception) << "a reward the list cannot show";
}

TEST(ModeRewardRows, EachRewardShowsItsFirstContentInOrder)
{
    struct Case
    {
        const char* what;
        std::function<void(Reward&)> fill;
        double amount;
    };
    // Several cases fill two contents to show which one wins, for example 4 kind 3 grants over a
    // value of 9. Kind 1 is truncated after summing: 0.9 + 0.9 is 1.8 and shows 1, where
    // truncating each share would show 0. Kind 2 keeps its fraction, 3.5.
    const std::vector<Case> cases = {
        {"type 29 over its lines", [](Reward& r) { r.type = 29; r.kind2Shares = {5}; }, 1},
        {"item lines by count", [](Reward& r) { r.itemLines = {std::make_shared<ItemAmount>("a", 2), std::make_shared<ItemAmount>("b", 3)}; r.kind2Shares = {5}; }, 5},
        {"kind 2 before kind 1", [](Reward& r) { r.kind2Shares = {1.5, 2}; r.kind1Shares = {9}; }, 3.5},
        {"kind 1 truncated", [](Reward& r) { r.kind1Shares = {0.9, 0.9}; }, 1},
        {"kind 4", [](Reward& r) { r.kind4Shares = {2.5}; }, 2.5},
        {"kind 3 grants", [](Reward& r) { r.kind3Grants = 4; r.characterValue0 = 9; }, 4},
        {"value 0", [](Reward& r) { r.characterValue0 = 2; }, 2},
        {"value 4", [](Reward& r) { r.characterValue4 = 6; }, 6},
    };
    std::vector<std::string> labels;
    for (const Case& c : cases)
    {
        Reward r;
        c.fill(r);
        const ModeRewardRow row = ModeRewardRowFactory::Create(r);
        EXPECT_DOUBLE_EQ(row.amount, c.amount) << c.what;
        labels.push_back(row.label);
    }
    // std::unique only finds equal neighbours, so the labels are sorted first. It returns the end
    // iterator exactly when no label occurs twice.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(std::unique(labels.begin(), labels.end()), labels.end()) << "each content its own line";
    Reward none;
    none.characterValue1 = 0;
    EXPECT_THROW(ModeRewardRowFactory::Create(none), std::exception);
}

TEST_F(ModeRewardsWorld, TheLayoutHoldsItsTwoKillRewardsAndItsNamedOnesByIdentity)
{
    AreaLayouts& layouts = config->Layouts;
    layouts.ModeTable1 = std::make_shared<WeightedTable>();
    layouts.ModeTable2 = std::make_shared<WeightedTable>();
    auto named = std::make_shared<WeightedTable>();
    LayoutModeRewardDefinitions definitions;
    // A layout may have no named tables at all, so Holds has to cope with a null dictionary. The
    // definitions object was made before these assignments and still sees them, as it reads the
    // current layouts on each call.
    layouts.ModeTablesByName = nullptr;
    EXPECT_TRUE(definitions.Holds(layouts.ModeTable1.get()));
    EXPECT_FALSE(definitions.Holds(named.get())) << "no named table at all";
    layouts.ModeTablesByName = std::make_shared<OrderedDict<std::string, TableRef>>();
    layouts.ModeTablesByName->Set("stage_boss", named);
    // Same content at another address, which is the case an equality by value would get wrong.
    const WeightedTable lookalike = *named;
    EXPECT_TRUE(definitions.Holds(layouts.ModeTable2.get()));
    EXPECT_TRUE(definitions.Holds(named.get()));
    EXPECT_FALSE(definitions.Holds(&lookalike)) << "a copy is not the layout's";
    EXPECT_FALSE(definitions.Holds(nullptr));
}

// The sheets of the row view's icon: loaded or not.
class ModeRowViewSheets final : public Ui::ISpriteCache
{
public:
    // Flipped by the test alone. LoadSheet does nothing, so a request to load does not make the
    // icon appear by itself.
    bool loaded = false;
    bool IsSheetLoaded(const std::string& name) override { return loaded && name == ModeRewardRowView::kSpriteSheet; }
    void LoadSheet(const std::string&) override {}
    void UnloadSheet(const std::string&, bool) override {}
};

TEST(ModeRewardRows, ARowViewShowsTheLocalisedLabelTheFormattedAmountAndTheIconOnlyFromALoadedSheet)
{
    EnsureGameTestWorld();
    SavedTextTable saved;
    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    texts->Add("mode.reward.kind1", "Coins");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    auto sheets = std::make_shared<ModeRowViewSheets>();
    Ui::ServiceRegistry::set_SpriteCache(sheets);
    // The three callbacks write into one list, so the check covers their order as well as their
    // values.
    std::vector<std::string> shown;
    ModeRewardRowView view;
    view.image = [&](const std::string& s) { shown.push_back("image " + s); };
    view.labelText = [&](const std::string& s) { shown.push_back("label " + s); };
    view.amountText = [&](const std::string& s) { shown.push_back("amount " + s); };
    Reward coins;
    coins.kind1Shares = {100, 50.7};
    // 100 + 50.7 is 150.7, and the factory truncates it to 150 before the view formats it. The
    // sheet is not loaded yet, so the image is set to an empty name.
    view.Show(ModeRewardRowFactory::Create(coins));
    sheets->loaded = true;
    view.SetIcon("reward_kind1");
    view.SetAmount(1234567.6);
    // Removes the shared cache again and at the same time sets up the last case, a view without
    // any sheet service.
    Ui::ServiceRegistry::set_SpriteCache(nullptr);
    view.SetIcon("reward_kind1");
    EXPECT_EQ(shown, (std::vector<std::string>{"image ", "label Coins", "amount x150", "image RewardIcons/reward_kind1", "amount x1.23M", "image "}))
        << "no sprite while the sheet is not loaded or there are no sheets";
}

TEST_F(ModeRewardsWorld, ThePendingViewRefreshesOnEachQueuedRewardAndRequestUntilDisposed)
{
    // SetRowCount opens a new list and SetRow appends to the newest one, so the count must be set
    // before the rows. Each inner list is one redraw, and an empty one is a redraw without rows.
    struct ListView final : IModeRewardListView
    {
        Event<> refresh;
        std::vector<std::vector<double>> shown;
        Event<>& RefreshRequested() override { return refresh; }
        void SetRowCount(int32_t) override { shown.emplace_back(); }
        void SetRow(int32_t, const ModeRewardRow& row) override { shown.back().push_back(row.amount); }
    } view;
    Make(RewardRow(0, "first"));
    // The constructor draws once, which is the leading empty list. The paid entry and the explicit
    // request then give {100} each.
    ModePendingRewardsView pending(model->player.get(), granter.get(), &view);
    PlayEntry();
    view.refresh.Raise();
    EXPECT_EQ(view.shown, (std::vector<std::vector<double>>{{}, {100}, {100}}));
    pending.Dispose();
    // This entry still queues a reward, since the rules stay subscribed. Only the view has stopped
    // listening.
    PlayEntry();
    view.refresh.Raise();
    EXPECT_EQ(view.shown.size(), 3u);
}

TEST_F(ModeRewardsWorld, TheEndOfRunGrantSplitsARewardOfSeveralStacksBackIntoTheQueue)
{
    auto reward = std::make_shared<Reward>();
    reward->type = 3;
    reward->origin = Reward::kSurvivalOrigin;
    reward->itemStacks = {std::make_shared<ItemStack>(), std::make_shared<ItemStack>()};
    // The reward is put into the queue first because the grant takes it out again and adds the
    // parts in its place.
    model->player->rewards = {reward};
    ModeRewardGrantClosure(model->player.get(), true, "mode").Grant(reward);
    ASSERT_EQ(model->player->rewards.size(), 2u) << "the reward out, one per stack in";
    for (const RewardRef& part : model->player->rewards)
    {
        EXPECT_NE(part, reward);
        // Origin 0 also keeps the parts out of the mode's pending list, which skips rewards of
        // that origin.
        EXPECT_EQ(part->origin, 0) << "the parts are granted as ordinary rewards";
        EXPECT_EQ(part->itemStacks.size(), 1u);
    }
}
} // namespace
} // namespace Game::test
