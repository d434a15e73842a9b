// The perk triggers' tables and the coins a hero's use perks drop: the
// definitions listed by their classification flags, and five pickups of a
// fifth of the adjusted use reward at a step of a charge, a volley or a shot.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Game/Config/GameConfig.h"
#include "Game/Gameplay/Abilities/PerkTriggerService.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Tests/CombatTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
// Under the game world: run alone, the case needs the engine bindings it sets up.
struct PerkTriggerTables : GameWorld
{
};

TEST_F(PerkTriggerTables, EachDefinitionIsListedUnderEveryClassificationFlagItCarries)
{
    ModifierDefinitions::Clear();
    ModifierDefinitions::LoadText("# id\n"
                                  "5\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t1,19\n"
                                  "7\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t 2 \n"
                                  "9\n"
                                  "11\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t19,1,20\n",
                                  "Config/Modifiers");
    PerkTriggerService::BuildTriggerTables();
    const struct
    {
        int32_t flag;
        std::vector<int32_t> ids;
    } cases[] = {{1, {5, 11}}, {2, {7}}, {3, {}}, {19, {5, 11}}, {20, {11}}, {4, {}}};
    for (const auto& c : cases)
        EXPECT_EQ(PerkTriggerService::IdsWithClassFlag(c.flag), c.ids) << "flag " << c.flag;

    // A flag outside the five is the table's error, placed at its cell; the old definitions stay.
    try
    {
        ModifierDefinitions::LoadText("13\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t1,4\n", "Config/Modifiers");
        ADD_FAILURE() << "flag 4 must not load";
    }
    catch (const OrvanEngine::ScriptException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Config/Modifiers: line 1, cell 24"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ModifierDefinitions::All().Count(), 4);
    // Built again from fewer definitions, nothing of the old lists is left.
    ModifierDefinitions::Clear();
    PerkTriggerService::BuildTriggerTables();
    EXPECT_TRUE(PerkTriggerService::IdsWithClassFlag(1).empty());
}

struct PerkUseCoinsTest : CombatWorld
{
    OrvanEngine::Ref<OrvanEngine::GameObject> perks;
    void SetUp() override
    {
        CombatWorld::SetUp();
        floor->floorNumber = 3;
        player->currencies.Set("Coins", 0.0);
        // 150 a use on floor 3; a fifth of the charge's 0.2 share is 6 a pickup.
        ProgressBalance::Current().useReward = [](int32_t floorNumber) { return 50.0 * floorNumber; };
        PerkTriggerSettings::Current() = PerkTriggerSettings();
        perks = OrvanEngine::New<OrvanEngine::GameObject>("perks");
        perks->AddComponent<PerkTriggerService>();
    }
    void TearDown() override
    {
        OrvanEngine::Object::DestroyImmediate(perks);
        ProgressBalance::Current() = ProgressBalance();
        PerkTriggerSettings::Current() = PerkTriggerSettings();
        Mode::ServiceRegistry::set_Controller(nullptr);
        ConfigProvider::Current().Reset();
        CombatWorld::TearDown();
    }
    double Coins() { return player->GetCurrency(CurrencyKind::Coins); }
    // The coins one step of the kind by the character brings.
    double Step(Character& user, int32_t kind)
    {
        const double before = Coins();
        hub->RaiseEffectTriggered(&user, static_cast<SkillKind>(kind), nullptr);
        return Coins() - before;
    }
};

TEST_F(PerkUseCoinsTest, AStepOfTheHerosChargeVolleyOrShotDropsFivePickupsWhenItsUseBonusIsOn)
{
    owners->modifiers[hero.get()].Add(88, 1.0f);   // the charge's
    owners->modifiers[hero.get()].Add(91, 1.0f);   // the shot's
    const struct
    {
        int32_t kind;
        double coins;
    } cases[] = {
        {1, 30},    // 5 x 6
        {11, 30},
        {13, 0},    // the volley's bonus 87 is off
        {2, 0},     // a spin drops nothing
        {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Step(*hero, c.kind), c.coins) << "kind " << c.kind;
    owners->modifiers[hero.get()].Add(87, 1.0f);
    EXPECT_DOUBLE_EQ(Step(*hero, 13), 30);

    // An enemy's charge drops nothing, even with the bonus of its own.
    auto enemy = Enemy(OrvanEngine::Vector3(2, 0, 0));
    enemy->OwnModifiers.Add(88, 1.0f);
    EXPECT_DOUBLE_EQ(Step(*enemy, 1), 0);
    // While the survival mode is active no pickup falls.
    auto mode = std::make_shared<ModeController>();
    mode->SetActive(true);
    Mode::ServiceRegistry::set_Controller(mode);
    EXPECT_DOUBLE_EQ(Step(*hero, 1), 0);
}

TEST_F(PerkUseCoinsTest, APickupIsAFifthOfTheAdjustedShareRoundedAndNeverBelowOne)
{
    owners->modifiers[hero.get()].Add(88, 1.0f);
    const struct
    {
        double useReward;
        double adjust;   // the active character's gain factor on the share (its modifier 125 plus 1)
        double each;
    } cases[] = {
        {150, 1, 6},      // 30 / 5
        {150, 1.3, 8},    // 39 / 5 = 7.8
        {115, 1, 5},      // 23 / 5 = 4.6
        {110, 1, 4},      // 22 / 5 = 4.4
        {63, 1, 2},       // 12.6 rounded down to 12, then 2.4
        {4, 1, 1},        // 0.8 rounded down to 0: still one coin
        {0, 1, 1},
    };
    for (const auto& c : cases)
    {
        ProgressBalance::Current().useReward = [&](int32_t) { return c.useReward; };
        ModifierSet& own = owners->modifiers[hero.get()];
        own.Clear();
        own.Add(88, 1.0f);
        own.Add(125, static_cast<float>(c.adjust - 1));
        EXPECT_DOUBLE_EQ(PerkTriggerService::UseDropAmount(*hero, 1, 3), c.each) << c.useReward << " x " << c.adjust;
    }
    EXPECT_DOUBLE_EQ(PerkTriggerService::UseDropAmount(*hero, 13, 3), 0) << "no bonus, no drop";
}

// Bonus 131: a companion's defeat drops coins where it fell, the bonus's share
// of the floor's use reward times the balance's kill factor a pickup, never below 1.
TEST_F(PerkUseCoinsTest, ACompanionsDefeatDropsTheBonusShareOfTheUseRewardWhereItFell)
{
    auto config = std::make_shared<GameConfig>();
    config->Balance.KillRewardFactor = 0.5;
    ConfigProvider::Current().SetConfig(config);
    PerkTriggerSettings::Current().PickupCountMin = 4;
    PerkTriggerSettings::Current().PickupCountMax = 4;
    auto killer = Enemy(OrvanEngine::Vector3(3, 0, 0));
    auto Defeat = [&](bool companion, Character* by) {
        auto victim = Make(OrvanEngine::Vector3(1, 0, 0));
        victim->IsCompanion = companion;
        victim->IsDead = true;
        const double before = Coins();
        hub->RaiseCharacterDied(victim.get(), by, false, SkillKind::None);
        return Coins() - before;
    };
    EXPECT_DOUBLE_EQ(Defeat(true, killer.get()), 0) << "no bonus 131";
    owners->modifiers[hero.get()].Add(131, 0.4f);
    // 0.4 x 150 x 0.5 = 30 a pickup, four pickups.
    EXPECT_DOUBLE_EQ(Defeat(true, killer.get()), 120);
    config->Balance.KillRewardFactor = 0.25;
    EXPECT_DOUBLE_EQ(Defeat(true, killer.get()), 60) << "0.4 x 150 x 0.25 = 15 a pickup";
    config->Balance.KillRewardFactor = 0.5;
    EXPECT_DOUBLE_EQ(Defeat(false, killer.get()), 0) << "an enemy's defeat";
    EXPECT_DOUBLE_EQ(Defeat(true, nullptr), 0) << "a defeat without a killer";
    ProgressBalance::Current().useReward = [](int32_t) { return 2.0; };
    EXPECT_DOUBLE_EQ(Defeat(true, killer.get()), 4) << "0.4 a pickup is still one coin";
}
} // namespace
} // namespace Game::test
