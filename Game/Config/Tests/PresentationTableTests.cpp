// The presentation, effect and camera tables: effect timing, the rating rates,
// presets and icons, and the kind groups' look-up by name.
#include <gtest/gtest.h>

#include <set>

#include "Game/Config/LevelTables.h"
#include "Game/Config/PresentationTables.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
using PresentationTables = GameWorld;

// Pins single rows of the feature tables, so an edit to those values has to be repeated here.
TEST_F(PresentationTables, TimedEffectsRunOutAndTheFeatureTablesHoldTheirRows)
{
    ASSERT_EQ(TimedEffectTable::EffectKinds().size(), 5u);
    ASSERT_EQ(TimedEffectTable::Effects().size(), 5u);
    const TimedEffect& shield = TimedEffectTable::Effects().at(TimedEffectKind::Shield);
    // The first argument is the start and the second the current time. 300 minus 400 would be
    // -100, and the result stops at 0.
    EXPECT_EQ(shield.RemainingSeconds(1000, 1400), 0.0f) << "300 seconds, started 400 ago";
    EXPECT_EQ(shield.RemainingSeconds(1000, 1100), 200.0f);
    EXPECT_EQ(TimedEffectTable::Effects().at(TimedEffectKind::Haste).Factor, 0.25f);
    EXPECT_EQ(TimedEffectTable::Effects().at(TimedEffectKind::Fortune).Code, 68);
    EXPECT_EQ(AudioIds::Ids().back(), 533);

    EXPECT_EQ(FeatureSettings::RateByRating().at(GameplayConstants::RatingLabel3), 0.025f);
    // 10 is the last label checked that has an icon; 11 gives null rather than an exception.
    EXPECT_EQ(FeatureSettings::GetLabelledIcon(11), nullptr);
    ASSERT_NE(FeatureSettings::GetLabelledIcon(10), nullptr);
    EXPECT_NE(FeatureSettings::GetLabelledIcon(1)->Icon, FeatureSettings::GetLabelledIcon(2)->Icon);
    const EnvironmentRecord& fire = FeatureSettings::EnvironmentPresets().at(2);
    // Colour channels are stored as fractions of 255, so a green of 80 becomes about 0.314.
    EXPECT_FLOAT_EQ(fire.FirstColour.g, 80 / 255.0f);
    EXPECT_EQ(fire.SecondColour.a, 0.0f);
    EXPECT_EQ(fire.Number1, 3.0f);
    EXPECT_EQ(FeatureSettings::EnvironmentPresets().at(1).ThirdColour.r, 85 / 255.0f);
    EXPECT_EQ(CameraTuning::Angles().size(), 4u);
    EXPECT_EQ(CameraTuning::CameraValue4, 5);
}

TEST_F(PresentationTables, KindGroupsAreFoundByExactNameAndVisualsShareTheirSprites)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    // An empty name counts as no group asked for: null and no message. An unknown name also gives
    // null but is logged.
    EXPECT_EQ(KindGroupTable::FindByName(""), nullptr);
    EXPECT_TRUE(log.ExpectNothing());
    const KindGroup* mage = KindGroupTable::FindByName("Mage");
    ASSERT_NE(mage, nullptr);
    EXPECT_EQ(mage->Members, (std::vector<int32_t>{31, 27, 24, 17, 14, 6}));
    // The look-up distinguishes upper and lower case, so "mage" is unknown although "Mage" exists.
    EXPECT_EQ(KindGroupTable::FindByName("mage"), nullptr);
    EXPECT_TRUE(log.ExpectMessages({"Kind groups: no group is named 'mage'"}));
    // The third outcome: "None" throws instead of returning null, so callers must not pass it as a
    // way to say no group.
    EXPECT_THROW(KindGroupTable::FindByName("None"), OrvanEngine::KeyNotFoundException);
    EXPECT_EQ(KindGroupTable::GroupKinds().size(), 6u);

    const auto& v = KindGroupTable::Visuals();
    ASSERT_EQ(v.size(), 35u);
    EXPECT_EQ(v.at(16).Icon, v.at(19).Icon);
    EXPECT_EQ(v.at(1).Icon, v.at(25).Icon) << "the common sprite";
    EXPECT_NE(v.at(6).Icon, v.at(1).Icon);
    // A set drops repeated names, so 15 entries from these 15 kinds prove that no two of them
    // share a sprite.
    std::set<std::string> own;
    for (int32_t kind : {6, 7, 8, 9, 11, 12, 15, 16, 17, 18, 21, 22, 23, 24, 26})
        own.insert(v.at(kind).Icon.Sprite());
    EXPECT_EQ(own.size(), 15u);
    // Title and text are optional per kind, so a reader has to test for them before use.
    EXPECT_FALSE(v.at(14).TitleKey.has_value());
    EXPECT_EQ(v.at(28).Level, 2);
    EXPECT_EQ(v.at(31).Low, 1);
    EXPECT_EQ(v.at(35).High, 5);
    EXPECT_TRUE(v.at(30).Text.has_value());
    EXPECT_FALSE(v.at(29).Text.has_value());
}
} // namespace Game::test
