// The player's slots: which definitions are usable, the best slot to open (the
// first of equal priority, none in the cooldown window unless forced), the window
// restarted keeping its length, expiry by uses and by time, and the reset of an
// open slot whose definition went away.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/GameConfig.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// This fixture replaces the three slot operations with lambdas that log a word and a key and set
// only a few fields. The tests thus check which operation the slots and the watcher ask for,
// without an event hub or a game model.
struct PlayerSlotsWorld : GameWorld
{
    static inline int64_t now = 1000;
    std::vector<std::string> operations;

    void SetUp() override
    {
        GameWorld::SetUp();
        SlotSettings::Reset();
        now = 1000;
        SlotSettings::Now() = [] { return now; };
        SlotSettings::ResetOperation() = [this](PlayerSlot& s) {
            operations.push_back("reset " + s.key);
            s.active = false;
            s.uses = 0;
        };
        SlotSettings::ActivateOperation() = [this](PlayerSlot& s) {
            operations.push_back("activate " + s.key);
            // Both fields are needed: the open flag stops a second slot from opening, and the
            // start time is what expiry by time counts from.
            s.active = true;
            s.start = now;
        };
        SlotSettings::CompleteOperation() = [this](PlayerSlot& s) {
            operations.push_back("complete " + s.key);
            // The open flag is left set. The completed flag alone has to keep a finished slot from
            // being completed again.
            s.completed = true;
        };
    }
    void TearDown() override
    {
        // The operations capture this fixture and some tests' hooks capture locals by reference,
        // so they must be dropped before another test can call them.
        SlotSettings::Reset();
        GameWorld::TearDown();
    }
    // The defaults describe a usable reward slot: no product, one item and a check of 0. With a
    // duration of 100, a slot opened at 1000 ends at 1100.
    static void Define(const std::string& key, int32_t priority, std::string product = {}, std::vector<std::string> items = {"a"}, int32_t check = 0)
    {
        SlotDefinition d;
        d.enabled = true;
        d.priority = priority;
        d.productId = std::move(product);
        d.rewardItems = std::move(items);
        d.countCheck = check;
        d.duration = 100;
        SlotSettings::Definitions().Set(key, d);
    }
    // The entry is pushed directly, with no owner set and no look at the definitions, so a test
    // can also add a key that has none. The returned reference is valid while the player holds the
    // entry.
    static PlayerSlot& Add(Player& p, const std::string& key)
    {
        auto slot = std::make_shared<PlayerSlot>();
        slot->key = key;
        p.slots.entries.push_back(slot);
        return *slot;
    }
};

// The kind ranks: a name the balance flags first (10), then the kind table, the
// first of equal ranks kept, for the definition's items or its product's.
TEST_F(PlayerSlotsWorld, RewardKindsRankFlaggedNamesFirstAndTheBestItemIsTheFirstOfTheHighestRank)
{
    auto config = std::make_shared<GameConfig>();
    // Being listed is not enough, the flag must be true: Keys rises to 10, while Coins, listed
    // with false, keeps its rank of 1 from the kind table.
    config->Balance.NamedEntries = {{EnumText(CurrencyKind::Keys), true}, {EnumText(CurrencyKind::Coins), false}};
    ConfigProvider::Current().SetConfig(config);
    const struct
    {
        std::string name;
        int32_t rank;
    } cases[] = {{EnumText(CurrencyKind::Keys), 10},           {EnumText(static_cast<ContentKind>(16)), 9}, {EnumText(static_cast<ContentKind>(13)), 5},
                 {EnumText(CurrencyKind::Gems), 4},            {EnumText(CurrencyKind::Coins), 1},           {EnumText(static_cast<ContentKind>(0)), 1},
                 {"nothing", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SlotDefinition::RankRewardKind(c.name), c.rank) << c.name;

    const std::map<std::string, std::string> kinds = {{"gem", EnumText(CurrencyKind::Gems)}, {"key", EnumText(CurrencyKind::Keys)},
                                                      {"key2", EnumText(CurrencyKind::Keys)}, {"coin", EnumText(CurrencyKind::Coins)}};
    // The at call throws for an id outside the table, so asking for an unexpected item fails the
    // test instead of ranking it as nothing.
    SlotSettings::RewardItemKind() = [&](const std::string& id) { return kinds.at(id); };
    SlotSettings::ProductItems() = [](const std::string& id) -> std::optional<std::vector<std::string>> {
        if (id == "bundle")
            return std::vector<std::string>{"coin", "gem"};
        return std::nullopt;
    };
    SlotDefinition d;
    // The ranks are 1, 4, 10 and 10. The second 10 does not replace the first, so "key" wins over
    // "key2".
    d.rewardItems = {"coin", "gem", "key", "key2"};
    EXPECT_EQ(d.GetBestRewardItem(), std::optional<std::string>("key")) << "the flagged kind, first of two";
    // The definition still lists "key" with rank 10, so the answer "gem" with rank 4 shows that a
    // product replaces the definition's own items and is not merged with them.
    d.productId = "bundle";
    EXPECT_EQ(d.GetBestRewardItem(), std::optional<std::string>("gem")) << "the product's items, not the definition's";
    // A product that cannot be found gives no item at all; there is no return to the definition's
    // own list.
    d.productId = "gone";
    EXPECT_EQ(d.GetBestRewardItem(), std::nullopt);
    d.productId.clear();
    d.rewardItems.clear();
    EXPECT_EQ(d.GetBestRewardItem(), std::nullopt);
    // The configuration provider is shared between tests and this fixture's own TearDown does not
    // reset it, so a test that sets a configuration clears it itself.
    ConfigProvider::Current().Reset();
}

// A slot shows its definition's best item: a product's with the product label,
// a reward slot's without one; a slot with nothing to show shows the default.
TEST_F(PlayerSlotsWorld, ASlotPreviewsItsBestItemAndFallsBackToTheDefault)
{
    // The kind ranks ask the balance's name test.
    ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
    SlotSettings::RewardItemKind() = [](const std::string& id) { return id == "gem" ? EnumText(CurrencyKind::Gems) : EnumText(CurrencyKind::Coins); };
    SlotSettings::ProductItems() = [](const std::string& id) -> std::optional<std::vector<std::string>> {
        if (id == "bundle")
            return std::vector<std::string>{"coin", "gem"};
        return std::nullopt;
    };
    std::vector<std::string> built;
    // Each request is recorded as product/item, with nothing before the slash for a reward slot.
    // The item "none" yields a null reward, which gives the fallback a case where an item exists
    // but cannot be shown.
    SlotSettings::ItemReward() = [&](const std::string& product, const std::string& item) -> std::shared_ptr<Reward> {
        built.push_back(product + "/" + item);
        return item == "none" ? nullptr : std::make_shared<Reward>();
    };
    Define("plain", 1, {}, {"coin", "gem"});
    Define("offer", 1, "bundle", {});
    Define("gone", 1, "no.product", {});
    Define("empty", 1, {}, {"none"});
    Player p;
    const SlotRewardPreview plain = Add(p, "plain").GetRewardPreview();
    EXPECT_FALSE(plain.labelKey) << "a reward slot has no label";
    EXPECT_TRUE(plain.reward);
    const SlotRewardPreview offer = Add(p, "offer").GetRewardPreview();
    EXPECT_EQ(offer.labelKey, std::optional<std::string>(SlotDefinition::kProductPreviewLabel));
    EXPECT_TRUE(offer.reward);
    // The list is checked before the loop below, because previewing further slots can add to it.
    EXPECT_EQ(built, (std::vector<std::string>{"/gem", "bundle/gem"})) << "the best item of each";
    // These are three separate ways to have nothing to show: a product that is not found, an item
    // without a reward, and a key without a definition.
    for (const char* key : {"gone", "empty", "unknown"})
    {
        const SlotRewardPreview fallback = Add(p, key).GetRewardPreview();
        EXPECT_EQ(fallback.labelKey, std::optional<std::string>(SlotSettings::kDefaultPreviewLabel)) << key;
        EXPECT_FALSE(fallback.reward) << key;
    }
    // The definition itself returns an empty preview; the default label is added by the slot.
    EXPECT_FALSE(SlotSettings::Definitions().Get("gone").GetRewardPreview()) << "a product the catalogue lacks shows nothing";
    ConfigProvider::Current().Reset();
}

TEST_F(PlayerSlotsWorld, UsableSlotsNeedAProductOrOneToThreeItems)
{
    struct Case
    {
        const char* product;
        std::vector<std::string> items;
        int32_t check;
        bool usable;
    };
    // A product slot is usable with no items and even with a check of -1. Without a product the
    // slot needs one to three items, and a check of -1 rules it out even when the item count is
    // right.
    const std::vector<Case> cases = {
        {"pack", {}, -1, true},  {"", {"a"}, 0, true},           {"", {"a", "b", "c"}, 0, true},
        {"", {}, 0, false},      {"", {"a", "b", "c", "d"}, 0, false}, {"", {"a"}, -1, false},
    };
    for (const Case& c : cases)
    {
        // The same key is set again on each round and replaces the previous definition, which the
        // new slot then finds by its key.
        Define("s", 1, c.product, c.items, c.check);
        PlayerSlot slot;
        slot.key = "s";
        EXPECT_EQ(slot.IsUsable(), c.usable) << c.product << " " << c.items.size() << " " << c.check;
    }
    // A key without a definition is an ordinary case: the lookup gives null and the slot is simply
    // not usable.
    PlayerSlot unknown;
    unknown.key = "nope";
    EXPECT_EQ(unknown.GetDefinition(), nullptr);
    EXPECT_FALSE(unknown.IsUsable());
    PlayerSlot empty;
    EXPECT_EQ(empty.GetDefinition(), nullptr);
}

TEST_F(PlayerSlotsWorld, TheBestSlotIsTheFirstOfTheHighestPriorityOutsideTheWindow)
{
    Player p;
    Define("low", 1);
    Define("high1", 5);
    Define("high2", 5);
    Add(p, "low");
    Add(p, "high1");
    Add(p, "high2");
    EXPECT_EQ(p.slots.PickBest(false)->key, "high1") << "equal priority: the one added first";
    // The window runs from 1000 up to 1050. It blocks a normal pick, while passing true ignores it
    // and keeps the same priority order.
    p.slots.StartCooldownWindow(50);
    EXPECT_TRUE(p.slots.IsInCooldownWindow());
    EXPECT_EQ(p.slots.PickBest(false), nullptr);
    EXPECT_EQ(p.slots.PickBest(true)->key, "high1");
    // 1049 is the last moment inside the first window. Restarting without a length reuses the 50,
    // so the window now covers 1049 up to 1099.
    now = 1049;
    EXPECT_TRUE(p.slots.IsInCooldownWindow());
    p.slots.StartCooldownWindow();
    EXPECT_EQ(p.slots.windowStart, 1049) << "restarted from now";
    EXPECT_EQ(p.slots.windowLength, 50) << "its length kept";
    // The end is exclusive: 1049 + 50 = 1099 is already outside, so the watcher may open a slot.
    now = 1099;
    EXPECT_FALSE(p.slots.IsInCooldownWindow());
    PlayerSlotsWatcher::TryActivateBest(p);
    EXPECT_EQ(operations, std::vector<std::string>{"activate high1"});
    PlayerSlotsWatcher::TryActivateBest(p);
    EXPECT_EQ(operations.size(), 1u) << "one open slot at a time";
}

TEST_F(PlayerSlotsWorld, OpenSlotsEndByUsesOrTimeAndGoneDefinitionsReset)
{
    Player p;
    Define("unlimited", 1);
    Define("twice", 1);
    // Get returns a reference to the stored definition, so this change is what the expiry check
    // reads later.
    SlotSettings::Definitions().Get("twice").maxUses = 2;
    PlayerSlot& unlimited = Add(p, "unlimited");
    PlayerSlot& twice = Add(p, "twice");
    for (PlayerSlot* s : {&unlimited, &twice})
    {
        // The fields are set directly and not through the operations, so the log holds only what
        // the expiry asks for.
        s->active = true;
        s->start = now;
        s->uses = 5;
    }
    // Two uses equal the maximum of two, and reaching the limit is enough to end the slot.
    twice.uses = 2;
    PlayerSlotsWatcher::ExpireFinished(p.slots, true, true);
    EXPECT_EQ(operations, std::vector<std::string>{"complete twice"}) << "max uses 0 never ends by uses";
    // The time is now 1100, exactly start + duration, which already counts as ended. "twice" has
    // also run out of time but is completed, so it is not logged again.
    now += 100;
    PlayerSlotsWatcher::ExpireFinished(p.slots, true, true);
    EXPECT_EQ(operations, (std::vector<std::string>{"complete twice", "complete unlimited"})) << "at start + duration";

    // Loading: an open slot whose definition is gone is reset.
    operations.clear();
    // This key was never defined, unlike the other two, so only this entry is reset. The same call
    // also gives the entry its owner, which Add had left unset.
    PlayerSlot& stale = Add(p, "retired");
    stale.active = true;
    p.slots.AttachAndValidate();
    EXPECT_EQ(operations, std::vector<std::string>{"reset retired"});
    EXPECT_EQ(stale.get_Owner(), &p.slots);
}
} // namespace
} // namespace Game::test
