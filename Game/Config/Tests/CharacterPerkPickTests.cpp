// A character's perk: its prototype's own, or with pooled perks on, drawn from
// its kind's pool by the player's counter and the name's hash.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Text.h"
#include "Game/Config/LevelTables.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Knows the single prototype "Knight". For another name it returns false and leaves both outputs
// untouched.
struct PrototypeFactsStandIn final : ICharacterPerkFacts
{
    int32_t counter = 0;
    bool FindPrototype(const std::string& name, PerkType& perk, int32_t& poolKind) override
    {
        if (name != "Knight")
            return false;
        perk = PerkType::Leech;
        poolKind = 19;
        return true;
    }
    int32_t GetProgressCounter0(Player&) override { return counter; }
};

struct CharacterPerkPick : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        facts = std::make_shared<PrototypeFactsStandIn>();
        PerkCatalog::CharacterFacts() = facts;
        // The pools are static and outlive the test, so the entry the test overwrites is kept here
        // and put back in TearDown.
        savedPool = PerkCatalog::CharacterPools()[19];
    }
    void TearDown() override
    {
        PerkCatalog::CharacterPools()[19] = savedPool;
        PerkCatalog::CharacterFacts() = nullptr;
        GameplayConstants::Flag4 = false;
        GameWorld::TearDown();
    }
    std::shared_ptr<PrototypeFactsStandIn> facts;
    std::vector<PerkType> savedPool;
    int standIn = 0;
    // Refers to a plain int, so it may be passed along but not read as a Player. The test double
    // ignores the argument.
    Player& player = *reinterpret_cast<Player*>(&standIn);
};
} // namespace

TEST_F(CharacterPerkPick, ThePrototypesOwnPerkUnlessPooledThenTheCounterAndHashChoose)
{
    EXPECT_EQ(PerkCatalog::PickCharacterPerk(player, "Knight"), PerkType::Leech);
    // A failed prototype lookup surfaces as an exception, not as a default perk.
    EXPECT_THROW(PerkCatalog::PickCharacterPerk(player, "Nobody"), OrvanEngine::NullReferenceException);

    GameplayConstants::Flag4 = true;
    const std::vector<PerkType> pool = {PerkType::Damage, PerkType::Health, PerkType::Speed};
    PerkCatalog::CharacterPools()[19] = pool;
    // Held in 64 bits, where the smallest 32-bit value can be negated and the counter added
    // without overflow.
    int64_t hash = TextHash(std::string_view("Knight"));
    hash = hash < 0 ? -hash : hash;
    // Counters 0, 1 and 2 reach each of the three perks once. Counter 7 picks the same perk as 1,
    // since 7 % 3 is 1.
    for (int32_t counter : {0, 1, 2, 7})
    {
        facts->counter = counter;
        EXPECT_EQ(PerkCatalog::PickCharacterPerk(player, "Knight"), pool[static_cast<size_t>((counter + hash) % 3)]) << counter;
    }
    PerkCatalogSeam seam;
    // The counter is still 7 from the last round of the loop.
    EXPECT_EQ(seam.PickCharacterPerk(&player, "Knight"), static_cast<int32_t>(pool[static_cast<size_t>((7 + hash) % 3)]));
    PerkCatalog::CharacterPools()[19].clear();
    EXPECT_THROW(PerkCatalog::PickCharacterPerk(player, "Knight"), OrvanEngine::InvalidOperationException) << "an empty pool";
}
} // namespace Game::test
