// The shuffle bag of sound ids and the audio controller's use of it: construction
// shuffles the list it was given in place, draws cycle through shuffled orders, a
// seeded generator replays, and an empty group plays nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Hud/CharacterViews/GameAudio.h"
#include "Game/Presentation/Audio/ShuffleBag.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using OrvanEngine::scripttest::ScriptLogCapture;

ShuffleBag::Items List(std::vector<int32_t> ids) { return std::make_shared<std::vector<int32_t>>(std::move(ids)); }

std::vector<int32_t> Draws(ShuffleBag& bag, int count)
{
    std::vector<int32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(bag.Next().value_or(-1));
    return out;
}

TEST(ShuffleBag, ConstructionShufflesTheGivenListInPlaceAndNeverKeepsADistinctFirstIdFirst)
{
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        ShuffleBag::Seed(seed);
        const ShuffleBag::Items ids = List({11, 22, 33, 44, 55});
        const ShuffleBag bag(ids);
        EXPECT_EQ(bag.get_Items(), ids) << "the bag holds the list itself";
        EXPECT_NE((*ids)[0], 11) << "seed " << seed;
        std::vector<int32_t> sorted = *ids;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int32_t>{11, 22, 33, 44, 55})) << "a reordering, seed " << seed;
        EXPECT_EQ(bag.get_Position(), 0);
    }
}

TEST(ShuffleBag, DrawsCycleThroughShuffledOrdersStartingAtTheSecondPosition)
{
    ShuffleBag::Seed(7);
    const ShuffleBag::Items ids = List({1, 2, 3, 4});
    ShuffleBag bag(ids);
    const std::vector<int32_t> shuffled = *ids;
    // The first cycle hands out positions 1 .. n - 1, every later one 0 .. n - 1.
    const std::vector<int32_t> first = Draws(bag, 3);
    EXPECT_EQ(first, (std::vector<int32_t>{shuffled[1], shuffled[2], shuffled[3]}));
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        std::vector<int32_t> round = Draws(bag, 4);
        EXPECT_EQ(round, *ids) << "a cycle reads the list in its order of that moment";
        std::sort(round.begin(), round.end());
        EXPECT_EQ(round, (std::vector<int32_t>{1, 2, 3, 4})) << "cycle " << cycle;
    }
}

TEST(ShuffleBag, ShortAndUniformListsAndTheEmptyList)
{
    struct Case
    {
        std::vector<int32_t> ids;
        std::vector<int32_t> afterConstruction;
        std::vector<int32_t> draws;
    };
    const Case cases[] = {
        {{5, 9}, {5, 9}, {9, 5, 9, 5, 9}},
        {{5}, {5}, {5, 5, 5}},
        {{4, 4, 4, 4}, {4, 4, 4, 4}, {4, 4, 4, 4, 4, 4}},
        {{}, {}, {-1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.ids));
        ShuffleBag::Seed(3);
        const ShuffleBag::Items ids = List(c.ids);
        ShuffleBag bag(ids);
        EXPECT_EQ(*ids, c.afterConstruction);
        EXPECT_EQ(Draws(bag, static_cast<int>(c.draws.size())), c.draws);
    }
    EXPECT_FALSE(ShuffleBag(nullptr).Next()) << "no list is an empty one";
}

TEST(ShuffleBag, TheSameSeedReplaysTheSameDrawsAndAnotherSeedDiffers)
{
    const auto run = [](uint32_t seed) {
        ShuffleBag::Seed(seed);
        ShuffleBag a(List({1, 2, 3, 4, 5, 6}));
        ShuffleBag b(List({7, 8, 9}));
        std::vector<int32_t> out;
        for (int i = 0; i < 40; ++i)
        {
            out.push_back(*a.Next());
            out.push_back(*b.Next());
        }
        return out;
    };
    EXPECT_EQ(run(98), run(98));
    EXPECT_NE(run(98), run(99));
}

// The controller's groups: one bag each, seeded from its own stream; an empty group
// warns once when the table loads and plays nothing, a group the data lacks once when
// asked for. Without clips every sound
// warns once when first drawn, so the warnings show which ids a group's plays drew.
TEST_F(GameWorld, TheAudioControllerCyclesAGroupsSoundsAndPlaysNothingForAnEmptyGroup)
{
    const auto load = [](std::vector<std::string>* lines) {
        Hud::GameAudioTable table;
        std::string reason;
        EXPECT_TRUE(Hud::GameAudioTable::Parse(R"({"sounds":[{"id":1,"clip":"Audio/NoneA.sound"},{"id":2,"clip":"Audio/NoneB.sound"},{"id":3,"clip":"Audio/NoneC.sound"}],
            "groups":[{"id":7,"sounds":[1,2,3]},{"id":9,"sounds":[]}]})",
                                          table, reason))
            << reason;
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Audio");
        OrvanEngine::Ref<Hud::AudioController> audio = go->AddComponent<Hud::AudioController>();
        ScriptLogCapture log;
        audio->LoadTable(std::move(table));
        EXPECT_TRUE(log.ExpectMessages({"Sounds: group 9 lists no sounds; nothing plays for it"}));
        log.Clear();
        for (int i = 0; i < 3; ++i)
            audio->PlayFromGroup(9, Hud::PlayParams());
        EXPECT_TRUE(log.ExpectNothing()) << "an empty group draws no id";
        // A group the data lacks says so once, however often it is asked for; group 0 is none.
        for (int i = 0; i < 3; ++i)
        {
            audio->PlayFromGroup(143, Hud::PlayParams());
            audio->PlayFromGroupCapped(143, 2, Hud::PlayParams());
            audio->PlayFromGroup(0, Hud::PlayParams());
        }
        EXPECT_TRUE(log.ExpectMessages({"Sounds: group 143 is not in the groups data; nothing plays for it"}));
        log.Clear();
        // The first cycle draws positions 1 and 2: two sounds.
        for (int i = 0; i < 2; ++i)
            audio->PlayFromGroup(7, Hud::PlayParams());
        EXPECT_EQ(log.Count(), 2u);
        // The next cycle draws all three, so the third sound has warned by its end.
        for (int i = 0; i < 3; ++i)
            audio->PlayFromGroup(7, Hud::PlayParams());
        *lines = log.Messages();
        OrvanEngine::Object::DestroyImmediate(go);
    };
    std::vector<std::string> first, again;
    load(&first);
    load(&again);
    std::vector<std::string> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"Sounds: sound 1 has no clip at Audio/NoneA.sound", "Sounds: sound 2 has no clip at Audio/NoneB.sound",
                                                "Sounds: sound 3 has no clip at Audio/NoneC.sound"}))
        << "two cycles of a group of three draw each sound";
    EXPECT_EQ(first, again) << "a new controller replays the same order";
}
} // namespace
} // namespace Game::test
