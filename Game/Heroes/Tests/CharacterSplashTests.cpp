// The kill splash rationing: the cooldown that starts run out, the first entry of a kind
// against the current roll, and the roll drawn again after every judged kill.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Heroes/CharacterSplashSettings.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Gives every test settings of its own. The cooldown timer and the roll belong to the settings
// object, so two objects in one test do not influence each other.
struct SplashWorld : GameWorld
{
    struct Entry
    {
        int32_t kind;
        float chance;
    };
    // Keeps the entries in the order given, which matters because the first entry of a kind
    // decides. An empty vector still creates a list, so the case of no list needs an object built
    // without this helper.
    static Ref<CharacterSplashSettings> Make(const std::vector<Entry>& entries)
    {
        const Ref<CharacterSplashSettings> settings = OrvanEngine::New<CharacterSplashSettings>();
        settings->Entries = OrvanEngine::New<OrvanEngine::List<Ref<CharacterSplashEntry>>>();
        for (const Entry& e : entries)
        {
            const Ref<CharacterSplashEntry> entry = OrvanEngine::New<CharacterSplashEntry>();
            entry->Kind = e.kind;
            entry->Chance = e.chance;
            settings->Entries->Add(entry);
        }
        return settings;
    }
};

TEST_F(SplashWorld, TheFirstKillMayShowAtOnceAndTheNextOnlyAfterTheCooldown)
{
    // With a chance of 1 no roll from 0 to 1 can refuse, so the cooldown alone decides the results
    // below.
    const Ref<CharacterSplashSettings> settings = Make({{2, 1.0f}});
    EXPECT_TRUE(settings->get_CooldownTimer().get_IsFinished()) << "made run out";
    EXPECT_TRUE(settings->Judge(2)) << "the first splash after the start";
    EXPECT_FALSE(settings->Judge(2)) << "a second one at once";
    settings->get_CooldownTimer().Tick(9.9f);
    EXPECT_FALSE(settings->Judge(2)) << "9.9 s later";
    // Ticks add up to 9.9 + 0.2 = 10.1 s, just over the default 10. The refused kill in between
    // must not restart the cooldown, or these 0.2 s would not be enough.
    settings->get_CooldownTimer().Tick(0.2f);
    EXPECT_TRUE(settings->Judge(2)) << "past 10 s";
    EXPECT_FALSE(settings->Judge(2)) << "the allowed one restarted the cooldown";

    // A refused kind leaves the cooldown as it is: the next kill of a passing kind shows.
    const Ref<CharacterSplashSettings> other = Make({{2, 1.0f}});
    EXPECT_FALSE(other->Judge(7));
    EXPECT_TRUE(other->Judge(2));
}

TEST_F(SplashWorld, TheFirstEntryOfTheKindDecidesAgainstTheRoll)
{
    struct Case
    {
        std::vector<SplashWorld::Entry> entries;
        float roll;
        int32_t kind;
        bool shows;
        const char* what;
    };
    // A kill shows when the roll is not above the chance. In the row with 0.1 and then 1.0 for
    // kind 2, a roll of 0.5 fails against 0.1 and the search does not go on to the 1.0. A NaN
    // chance refuses even a roll of 0, since comparisons with NaN are false.
    for (const Case& c : std::vector<Case>{{{{2, 1.0f}}, 1.0f, 2, true, "a chance of 1 passes every roll"},
                                           {{{2, 0.5f}}, 0.5f, 2, true, "a roll equal to the chance passes"},
                                           {{{2, 0.5f}}, 0.51f, 2, false, "a roll above the chance"},
                                           {{{2, 0.0f}}, 0.0f, 2, true, "chance 0 passes only a roll of 0"},
                                           {{{2, 1.0f}}, 0.0f, 3, false, "a kind without an entry"},
                                           {{}, 0.0f, 2, false, "no entries"},
                                           {{{2, 0.1f}, {2, 1.0f}}, 0.5f, 2, false, "the first of two entries of a kind"},
                                           {{{3, 0.1f}, {2, 0.9f}}, 0.5f, 2, true, "another kind's entry before it"},
                                           {{{2, std::nanf("")}}, 0.0f, 2, false, "a chance that is not a number"}})
    {
        const Ref<CharacterSplashSettings> settings = Make(c.entries);
        // Fixes the roll by hand and asks ShouldShow rather than Judge, so neither the cooldown
        // nor a fresh draw can change the outcome.
        settings->Roll = c.roll;
        EXPECT_EQ(settings->ShouldShow(c.kind), c.shows) << c.what;
    }
    const Ref<CharacterSplashSettings> bare = OrvanEngine::New<CharacterSplashSettings>();
    EXPECT_FALSE(bare->ShouldShow(0)) << "no list at all";
}

TEST_F(SplashWorld, EveryJudgedKillDrawsAFreshRollAndABadCooldownKeepsTheDefault)
{
    const Ref<CharacterSplashSettings> settings = Make({{2, 0.5f}});
    // 7 lies outside the range of a draw, so finding a value from 0 to 1 afterwards proves that
    // the refused kill drew again.
    settings->Roll = 7.0f;
    EXPECT_FALSE(settings->Judge(2)) << "a roll above every chance";
    EXPECT_GE(settings->Roll, 0.0f);
    EXPECT_LE(settings->Roll, 1.0f) << "drawn again though refused";

    for (float stored : {std::nanf(""), -1.0f, INFINITY})
    {
        const Ref<CharacterSplashSettings> bad = Make({{2, 1.0f}});
        bad->Cooldown = stored;
        // Needed for the infinite value above all: an endless cooldown would also refuse the kill
        // after 9 s below, so only this comparison shows that the default replaced it.
        EXPECT_FLOAT_EQ(bad->CooldownSeconds(), CharacterSplashSettings::kDefaultCooldown) << stored;
        EXPECT_TRUE(bad->Judge(2));
        bad->get_CooldownTimer().Tick(9.0f);
        EXPECT_FALSE(bad->Judge(2)) << "cooldown " << stored << " waits the default 10 s";
    }
    const Ref<CharacterSplashSettings> quick = Make({{2, 1.0f}});
    quick->Cooldown = 2.0f;
    EXPECT_TRUE(quick->Judge(2));
    // 2.1 s is past the stored 2 s but far short of the default 10, so a pass here can only come
    // from the stored value.
    quick->get_CooldownTimer().Tick(2.1f);
    EXPECT_TRUE(quick->Judge(2)) << "the stored cooldown of 2 s";
}

// A new game (a restart's too) judges its first kill as a first start does: the copy whose
// cooldown is running is dropped for the asset read again, and the rolls start their stream over.
TEST_F(SplashWorld, ANewGameDropsTheRunningCooldownAndStartsTheRollsOver)
{
    // Puts the roll stream at its start whatever earlier tests drew, so that the three rolls
    // recorded next can be compared with those after the second reset.
    CharacterSplashSettings::ResetForGame();
    const Ref<CharacterSplashSettings> first = Make({{2, 1.0f}});
    std::vector<float> rolls;
    for (int i = 0; i < 3; ++i)
    {
        first->Reroll();
        rolls.push_back(first->Roll);
    }
    // Shared returns a reference to the slot, so this assignment makes the settings the shared
    // copy. The kill judged through first then starts the cooldown that Shared sees.
    CharacterSplashSettings::Shared() = first;
    EXPECT_TRUE(first->Judge(2));
    EXPECT_FALSE(CharacterSplashSettings::Shared()->Judge(2)) << "the cooldown runs";

    CharacterSplashSettings::ResetForGame();
    EXPECT_FALSE(CharacterSplashSettings::Shared()) << "read again: this world has no asset";
    const Ref<CharacterSplashSettings> again = Make({{2, 1.0f}});
    EXPECT_TRUE(again->Judge(2)) << "the first splash of the new game";
    // Judge has already drawn the first roll of the new stream, so two more rerolls bring the
    // replay to the three values recorded before.
    std::vector<float> replayed{again->Roll};
    for (int i = 0; i < 2; ++i)
    {
        again->Reroll();
        replayed.push_back(again->Roll);
    }
    EXPECT_EQ(replayed, rolls) << "the same rolls as the game before drew from its start";
    // The shared slot is static and outlives the fixture, so it is cleared for the tests that
    // follow.
    CharacterSplashSettings::ForgetShared();
}
} // namespace
} // namespace Game::test
