// The interface style: kind cell styles and their shared sprites, palettes,
// the reference aspects, a definition's icon by its type and the effect code.
#include <gtest/gtest.h>

#include <memory>

#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/KindCatalog.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/UiStyle.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
using UiStyleTable = GameWorld;

TEST_F(UiStyleTable, KindStylesShareTheirSpritesAndThePalettesHoldTheirColours)
{
    const auto& k = UiStyle::KindStyles();
    EXPECT_EQ(k.size(), 30u);
    EXPECT_EQ(k.at(5).Icon, k.at(26).Icon);
    EXPECT_EQ(k.at(8).Icon, k.at(16).Icon);
    EXPECT_EQ(k.at(19).Icon, k.at(2).Icon);
    EXPECT_EQ(k.at(21).Icon, k.at(20).Icon);
    EXPECT_NE(k.at(12).Icon, k.at(13).Icon);
    EXPECT_EQ(k.at(15).Icon, RewardBuilder::FindDefinition("emote.4")->Display);
    EXPECT_EQ(k.at(4).Icon.Sheet(), SpriteRef::kSecondSheet);
    EXPECT_EQ(k.at(3).Offset.y, 12.0f);
    EXPECT_EQ(k.at(29).Size.x, 260.0f);
    EXPECT_EQ(k.at(29).Size.y, 260.0f);
    EXPECT_EQ(UiStyle::FrameIcon(), k.at(8).Icon);
    EXPECT_EQ(UiStyle::TypeIconsB().at(4), k.at(30).Icon);

    EXPECT_EQ(UiStyle::HighlightHex(), "FDEDBA");
    EXPECT_FLOAT_EQ(UiStyle::Palette(3).at(4).g, 171 / 255.0f);
    EXPECT_EQ(UiStyle::Palette(3).at(0).a, 0.75f);
    EXPECT_EQ(UiStyle::Palette(4).at(0).a, 1.0f);
    EXPECT_FLOAT_EQ(UiStyle::GetReferenceAspect().first, 1242.0f / 2208.0f);
    EXPECT_EQ(UiStyle::GetTallReferenceAspect().second, 2553.0f);
    EXPECT_FALSE(UiStyle::RewardIcons().at(3).has_value());
    EXPECT_EQ(UiStyle::RewardIcons().at(4), RewardBuilder::FindDefinition("shards.1")->Display) << "the type-5 definitions' icon";
    EXPECT_EQ(UiStyle::LevelIcons().at(2), RewardBuilder::FindDefinition("tier.2")->Display);
}

TEST_F(UiStyleTable, ADefinitionsIconFollowsItsTypeAndTheRuntimeIconsComeFromTheCatalogue)
{
    EXPECT_FALSE(UiStyle::GetDefinitionIcon("").has_value());
    EXPECT_EQ(UiStyle::GetDefinitionIcon("coins.small"), UiStyle::RewardIconsAlt().at(1));
    EXPECT_EQ(UiStyle::GetDefinitionIcon("boost.2"), UiStyle::TypeIconsB().at(1));
    EXPECT_THROW(UiStyle::GetDefinitionIcon("no.such"), OrvanEngine::NullReferenceException);
    OrvanEngine::scripttest::ScriptLogCapture log;
    EXPECT_FALSE(UiStyle::GetDefinitionIcon("level.1").has_value());
    EXPECT_TRUE(log.ExpectMessages({"Interface style: no icon for definitions of type 3"}));

    auto saved = BalanceConfig::Catalog();
    auto catalog = std::make_shared<KindCatalog>(KindCatalog::Empty{});
    KindEntry pet;
    pet.Info.Icon = SpriteRef(SpriteRef::kMainSheet, "pet_icon");
    catalog->Set(static_cast<ContentKind>(16), pet);
    BalanceConfig::Catalog() = catalog;
    UiStyle::RefreshRuntimeIcons();
    EXPECT_EQ(UiStyle::GetDefinitionIcon("pet.3"), pet.Info.Icon);
    EXPECT_THROW(UiStyle::GetDefinitionIcon("special.icon15"), OrvanEngine::KeyNotFoundException) << "no kind 15 in the catalogue";
    BalanceConfig::Catalog() = saved;
    UiStyle::RefreshRuntimeIcons();

    EXPECT_EQ(UiStyle::GetEffectCode(EffectRecord{3, 0, 0}), 66);
    // Kind visual 25 takes the perk settings' first category.
    EXPECT_THROW(UiStyle::GetEffectCode(EffectRecord{0, 0, 25}), OrvanEngine::NullReferenceException) << "no perk settings loaded";
    PerkCatalog::Settings() = OrvanEngine::ScriptableObject::CreateInstance<ConfigPerksData>();
    EXPECT_EQ(UiStyle::GetEffectCode(EffectRecord{0, 0, 25}), static_cast<int32_t>(PerkCategory::Fury));
    OrvanEngine::Object::DestroyImmediate(PerkCatalog::Settings());
    PerkCatalog::Settings() = nullptr;
    EXPECT_EQ(UiStyle::GetEffectCode(EffectRecord{0, 0, 24}), 0);
}
} // namespace Game::test
