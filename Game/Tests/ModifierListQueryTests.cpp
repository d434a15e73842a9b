// A modifier list's answers by id and by the definitions' selectors, with the
// key 0 asking for nothing except on the stat, ability and flag selectors.
#include <gtest/gtest.h>

#include "Game/Gameplay/Player/ModifierListText.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
struct ModifierLists : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        ModifierDefinition zeroes;   // every selector 0
        ModifierDefinition cooldowns;
        cooldowns.AllCooldowns = true;
        cooldowns.CooldownKind = 3;
        cooldowns.TargetStat = 4;
        ModifierDefinitions::Set(12, zeroes);
        ModifierDefinitions::Set(13, cooldowns);
    }
    void TearDown() override
    {
        ModifierDefinitions::Clear();
        GameWorld::TearDown();
    }
};
} // namespace

TEST_F(ModifierLists, IdsAndSelectorsSumTheirEntries)
{
    ModifierSet list;
    list.Add(12, 1.5f);
    list.Add(12, 2.0f);
    list.Add(13, 4.0f);
    EXPECT_EQ(list.CountById(12), 2);
    EXPECT_FLOAT_EQ(list.SumById(12), 3.5f);
    EXPECT_TRUE(ModifierListText::Contains(list, 13));
    EXPECT_FALSE(ModifierListText::Contains(list, 14));
    EXPECT_FLOAT_EQ(ModifierListText::ValueIfId(list.Entries[2], 13), 4.0f);
    EXPECT_FLOAT_EQ(ModifierListText::ValueIfId(list.Entries[2], 12), 0.0f);

    struct Case
    {
        ModifierKey selector;
        int32_t key;
        float sum;
    };
    const Case cases[] = {
        {ModifierKey::Stat, 0, 3.5f},             // 0 compared like any key
        {ModifierKey::Stat, 4, 4.0f},
        {ModifierKey::TargetCategory, 0, 0.0f},   // definitions with 0 there still give nothing
        {ModifierKey::AttackCategory, 0, 0.0f},
        {ModifierKey::KeyE, 0, 0.0f},
        {ModifierKey::Cooldown, 0, 0.0f},
        {ModifierKey::Cooldown, 3, 4.0f},
        {ModifierKey::Cooldown, 9, 4.0f},         // the all-cooldowns flag matches every key
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ModifierListText::SumBySelector(list, c.selector, c.key), c.sum) << static_cast<int>(c.selector) << " " << c.key;
    EXPECT_EQ(ModifierListText::CountBySelector(list, ModifierKey::Ability, 0), 3);
    EXPECT_TRUE(ModifierListText::AnyBySelector(list, ModifierKey::Flag, 0));
    EXPECT_FALSE(ModifierListText::AnyBySelector(list, ModifierKey::DefenceCategory, 0));

    list.Add(77, 1.0f);
    EXPECT_THROW(ModifierListText::SumBySelector(list, ModifierKey::Stat, 1), OrvanEngine::NullReferenceException) << "no definition";
}
} // namespace Game::test
