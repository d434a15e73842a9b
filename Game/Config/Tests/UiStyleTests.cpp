// The interface style: kind cell styles and their shared sprites, palettes,
// the reference aspects, a definition's icon by its type and the effect code.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/DebugHelpers.h"
#include "Game/Config/KindCatalog.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PresentationSeams.h"
#include "Game/Config/PresetTextKeys.h"
#include "Game/Config/StatDescriptors.h"
#include "Game/Events/Goals.h"
#include "Game/Config/UiStyle.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
using UiStyleTable = GameWorld;

TEST_F(UiStyleTable, KindStylesShareTheirSpritesAndThePalettesHoldTheirColours)
{
    const auto& k = UiStyle::KindStyles();
    EXPECT_EQ(k.size(), 30u);
    // These four pairs of kinds are meant to show the same sprite, so replacing the icon of one
    // kind alone breaks its pair. Kinds 12 and 13 are the counter-example and must differ.
    EXPECT_EQ(k.at(5).Icon, k.at(26).Icon);
    EXPECT_EQ(k.at(8).Icon, k.at(16).Icon);
    EXPECT_EQ(k.at(19).Icon, k.at(2).Icon);
    EXPECT_EQ(k.at(21).Icon, k.at(20).Icon);
    EXPECT_NE(k.at(12).Icon, k.at(13).Icon);
    // This icon is taken from a content definition, so the style and the reward it stands for
    // cannot drift apart unnoticed.
    EXPECT_EQ(k.at(15).Icon, RewardBuilder::FindDefinition("emote.4")->Display);
    EXPECT_EQ(k.at(4).Icon.Sheet(), SpriteRef::kSecondSheet);
    EXPECT_EQ(k.at(3).Offset.y, 12.0f);
    EXPECT_EQ(k.at(29).Size.x, 260.0f);
    EXPECT_EQ(k.at(29).Size.y, 260.0f);
    EXPECT_EQ(UiStyle::FrameIcon(), k.at(8).Icon);
    EXPECT_EQ(UiStyle::TypeIconsB().at(4), k.at(30).Icon);

    EXPECT_EQ(UiStyle::HighlightHex(), "FDEDBA");
    // 171 / 255 has no exact binary form, hence the tolerant comparison; 0.75 and 1 are exact and
    // can be compared directly.
    EXPECT_FLOAT_EQ(UiStyle::Palette(3).at(4).g, 171 / 255.0f);
    EXPECT_EQ(UiStyle::Palette(3).at(0).a, 0.75f);
    EXPECT_EQ(UiStyle::Palette(4).at(0).a, 1.0f);
    // 1242 / 2208 is 0.5625, or 9 to 16.
    EXPECT_FLOAT_EQ(UiStyle::GetReferenceAspect().first, 1242.0f / 2208.0f);
    EXPECT_EQ(UiStyle::GetTallReferenceAspect().second, 2553.0f);
    // Index 3 is present but holds no icon, so a caller has to test the optional before using it.
    EXPECT_FALSE(UiStyle::RewardIcons().at(3).has_value());
    EXPECT_EQ(UiStyle::RewardIcons().at(4), RewardBuilder::FindDefinition("shards.1")->Display) << "the type-5 definitions' icon";
    EXPECT_EQ(UiStyle::LevelIcons().at(2), RewardBuilder::FindDefinition("tier.2")->Display);
}

TEST_F(UiStyleTable, ADefinitionsIconFollowsItsTypeAndTheRuntimeIconsComeFromTheCatalogue)
{
    // An empty id means no icon, while an id that names no definition is an error and throws.
    EXPECT_FALSE(UiStyle::GetDefinitionIcon("").has_value());
    EXPECT_EQ(UiStyle::GetDefinitionIcon("coins.small"), UiStyle::RewardIconsAlt().at(1));
    EXPECT_EQ(UiStyle::GetDefinitionIcon("boost.2"), UiStyle::TypeIconsB().at(1));
    EXPECT_THROW(UiStyle::GetDefinitionIcon("no.such"), OrvanEngine::NullReferenceException);
    // Capturing starts just before the one lookup that should log, so the expected list holds that
    // message alone. A known definition whose type has no icon is logged and gives an empty
    // result.
    OrvanEngine::scripttest::ScriptLogCapture log;
    EXPECT_FALSE(UiStyle::GetDefinitionIcon("level.1").has_value());
    EXPECT_TRUE(log.ExpectMessages({"Interface style: no icon for definitions of type 3"}));

    // The catalogue is shared static state, so the real one is kept here and put back below.
    auto saved = BalanceConfig::Catalog();
    auto catalog = std::make_shared<KindCatalog>(KindCatalog::Empty{});
    KindEntry pet;
    pet.Info.Icon = SpriteRef(SpriteRef::kMainSheet, "pet_icon");
    // Kind 16 is the sole entry of the test catalogue, which is why the pet's icon can be found
    // and the icon that needs kind 15 cannot.
    catalog->Set(static_cast<ContentKind>(16), pet);
    BalanceConfig::Catalog() = catalog;
    // Some icons are copied out of the catalogue and kept, so swapping the catalogue is not
    // enough; they have to be read again.
    UiStyle::RefreshRuntimeIcons();
    EXPECT_EQ(UiStyle::GetDefinitionIcon("pet.3"), pet.Info.Icon);
    EXPECT_THROW(UiStyle::GetDefinitionIcon("special.icon15"), OrvanEngine::KeyNotFoundException) << "no kind 15 in the catalogue";
    BalanceConfig::Catalog() = saved;
    // A second refresh drops the icons taken from the test catalogue. Without it later tests would
    // still see "pet_icon".
    UiStyle::RefreshRuntimeIcons();

    EXPECT_EQ(UiStyle::GetEffectCode(EffectRecord{3, 0, 0}), 66);
    // Kind visual 25 takes the perk settings' first category.
    EXPECT_THROW(UiStyle::GetEffectCode(EffectRecord{0, 0, 25}), OrvanEngine::NullReferenceException) << "no perk settings loaded";
    PerkCatalog::Settings() = OrvanEngine::ScriptableObject::CreateInstance<ConfigPerksData>();
    // Newly created settings already name a first category, and the code returned is that
    // category's number.
    EXPECT_EQ(UiStyle::GetEffectCode(EffectRecord{0, 0, 25}), static_cast<int32_t>(PerkCategory::Fury));
    OrvanEngine::Object::DestroyImmediate(PerkCatalog::Settings());
    PerkCatalog::Settings() = nullptr;
    // The settings are gone again at this point, so visual 24 must give its 0 without consulting
    // them.
    EXPECT_EQ(UiStyle::GetEffectCode(EffectRecord{0, 0, 24}), 0);
}
} // namespace Game::test

namespace Game::test
{
namespace
{
// A reward's parts as the reward record will answer them.
struct RewardFramesStandIn final : IRewardFrameFacts
{
    int32_t type = 0, frameKind = 0;
    std::string source;
    int32_t GetType(const Reward&) override { return type; }
    std::string GetSourceId(const Reward&) override { return source; }
    int32_t GetFrameKind(const Reward&) override { return frameKind; }
};
// The sprite cache knows the sheets' sprites by name; the presenter has amount texts for some definitions.
struct SpritesStandIn final : ILoadedSprites
{
    std::vector<SpriteRef> asked;
    OrvanEngine::Ref<OrvanEngine::Object> loaded;
    OrvanEngine::Ref<OrvanEngine::Object> GetLoadedSpriteByRef(const SpriteRef& sprite) override
    {
        asked.push_back(sprite);
        return loaded;
    }
};
struct AmountTextsStandIn final : IRewardAmountTexts
{
    std::map<std::string, std::optional<std::string>> texts;
    std::optional<std::string> GetAmountText(const ContentDefinition& d) override
    {
        auto it = texts.find(d.Id);
        // A definition that is not listed has no text. That differs from one listed with an empty
        // string, and the test below uses both.
        return it == texts.end() ? std::nullopt : it->second;
    }
};

struct RewardPresentation : GameWorld
{
    void TearDown() override
    {
        PresentationSeams::RewardFrames() = nullptr;
        PresentationSeams::Sprites() = nullptr;
        PresentationSeams::AmountTexts() = nullptr;
        GameWorld::TearDown();
    }
};
} // namespace

TEST_F(RewardPresentation, ARewardsFrameFollowsItsTypeSourceAndFrameKindInThatOrder)
{
    const Reward reward;   // the stand-in facts answer for it
    EXPECT_THROW(UiStyle::GetRewardFrame(reward), OrvanEngine::NullReferenceException) << "no reward model published";
    auto facts = std::make_shared<RewardFramesStandIn>();
    PresentationSeams::RewardFrames() = facts;
    struct Case
    {
        int32_t type;
        const char* source;
        int32_t frameKind;
        int32_t preset;
    };
    // The cases go from the strongest rule to the weakest. Type 14 gives 24 although its source
    // and frame kind would also match; the special source then gives 23 and the gem product 26,
    // both despite frame kind 6. With an empty source, frame kind 6 gives 27, and anything else
    // here falls through to 13.
    for (const Case& c : {Case{14, RewardBuilder::SpecialId, 6, 24}, Case{28, RewardBuilder::SpecialId, 6, 23}, Case{28, "product.gems6", 6, 26},
                          Case{3, "", 6, 27}, Case{3, "", 5, 13}, Case{0, "", 0, 13}})
    {
        facts->type = c.type;
        facts->source = c.source;
        facts->frameKind = c.frameKind;
        // Addresses are compared, so the frame returned must be the shared preset itself and not a
        // copy with equal values.
        EXPECT_EQ(&UiStyle::GetRewardFrame(reward), &CeremonyPresets::Get(c.preset)) << c.type << " " << c.source << " " << c.frameKind;
    }
}

TEST_F(RewardPresentation, AGoalsRewardShowsItsDefinitionsIconOrTheCurrencyIconAndItsAmountText)
{
    auto sprites = std::make_shared<SpritesStandIn>();
    auto texts = std::make_shared<AmountTextsStandIn>();
    EXPECT_THROW(StatDescriptorTable::GetRewardIcon(nullptr), OrvanEngine::NullReferenceException);
    EXPECT_THROW(StatDescriptorTable::GetRewardText(nullptr), OrvanEngine::NullReferenceException);
    Goal nothing;
    // The sprite seam is still empty at this point, so a goal without a reward has to be answered
    // before any sprite is looked up.
    EXPECT_FALSE(StatDescriptorTable::GetRewardIcon(&nothing)) << "no key, no amount: nothing to show, the cache not asked";
    EXPECT_FALSE(StatDescriptorTable::GetRewardText(&nothing));
    Goal paid;
    // With an amount but no key the goal pays in currency: its icon comes from the currency list
    // and its text is the number itself.
    paid.RewardAmount = 2.5;
    PresentationSeams::Sprites() = sprites;
    PresentationSeams::AmountTexts() = texts;
    sprites->loaded = OrvanEngine::New<OrvanEngine::GameObject>("sprite");
    EXPECT_EQ(StatDescriptorTable::GetRewardIcon(&paid), sprites->loaded);
    // A single request is expected, and the next line reads the first entry, so the test stops if
    // none was made.
    ASSERT_EQ(sprites->asked.size(), 1u);
    EXPECT_EQ(sprites->asked[0], UiStyle::RewardIconsAlt().at(2).value()) << "currency 2's icon";
    EXPECT_EQ(StatDescriptorTable::GetRewardText(&paid), std::optional<std::string>("2.5"));

    Goal item;
    item.RewardKey = "chest.wood";
    // Both a key and an amount are set to show that the key decides: neither the currency icon nor
    // the 9 appears.
    item.RewardAmount = 9;
    EXPECT_EQ(StatDescriptorTable::GetRewardIcon(&item), sprites->loaded);
    EXPECT_EQ(sprites->asked.back(), UiStyle::GetDefinitionIcon("chest.wood").value()) << "the definition's icon, not the amount's";
    EXPECT_EQ(StatDescriptorTable::GetRewardText(&item), std::optional<std::string>(StatDescriptorTable::kNoAmountText)) << "no amount text";
    // An empty amount text is treated like a missing one, and the goal shows the fallback text
    // rather than a blank.
    texts->texts["chest.wood"] = std::string("");
    EXPECT_EQ(StatDescriptorTable::GetRewardText(&item), std::optional<std::string>(StatDescriptorTable::kNoAmountText));
    texts->texts["chest.wood"] = std::string("+1 +chest+");
    EXPECT_EQ(StatDescriptorTable::GetRewardText(&item), std::optional<std::string>("1 chest")) << "every plus sign removed";
    Goal unknown;
    unknown.RewardKey = "no.such.definition";
    EXPECT_THROW(StatDescriptorTable::GetRewardText(&unknown), OrvanEngine::NullReferenceException);
    // Without a sprite source the goals show no icon, and the lack is told once, not per goal.
    PresentationSeams::Sprites() = nullptr;
    {
        // The block ends the capture before the clean-up below. Both goals lack a sprite source,
        // but the one record expected names the sprite of the first goal asked.
        OrvanEngine::scripttest::ScriptLogCapture log;
        EXPECT_FALSE(StatDescriptorTable::GetRewardIcon(&paid));
        EXPECT_FALSE(StatDescriptorTable::GetRewardIcon(&item));
        EXPECT_TRUE(log.ExpectRecords({{"Goal reward icon: no sprite source, " + UiStyle::RewardIconsAlt().at(2)->Sheet() + "/" + UiStyle::RewardIconsAlt().at(2)->Sprite() + " not shown",
                                        OrvanEngine::LogType::Warning}}));
    }
    OrvanEngine::Object::DestroyImmediate(sprites->loaded);
}

TEST_F(UiStyleTable, TheLayoutValuesAndTimingsHoldTheirTableValues)
{
    // One step is half of the fade, so 2 × 0.3 gives the 0.6 checked here.
    EXPECT_FLOAT_EQ(2 * UiStyle::LoadingFadeStep, 0.6f) << "the loading view's whole fade";
    EXPECT_EQ(UiStyle::TipKeys().size(), 24u);
    // Duplicates collapse in a set, so an equal size proves that no key is listed twice.
    EXPECT_EQ(std::set<std::string>(UiStyle::TipKeys().begin(), UiStyle::TipKeys().end()).size(), 24u) << "24 distinct keys";
    EXPECT_EQ(std::size(UiStyle::Spacing), 19u);
    EXPECT_EQ(UiStyle::Spacing[13], 18.0f);
    // The lists are numbered from 1 to 4, and the next number throws instead of giving an empty
    // list.
    for (int32_t list = 1; list <= 4; ++list)
        EXPECT_EQ(UiStyle::NamesByIndex(list).size(), 5u);
    EXPECT_THROW(UiStyle::NamesByIndex(5), OrvanEngine::ArgumentOutOfRangeException);
    // The highlight colour exists both as a constant and as a function's result, and the two have
    // to change together.
    EXPECT_EQ(UiStyle::HighlightHexA, UiStyle::HighlightHex());
    EXPECT_EQ(UiStyle::GreenHexA, "9FFF71");
    EXPECT_FLOAT_EQ(UiStyle::GreyColorA.a, 0.902f);
    EXPECT_EQ(UiStyle::Offsets[2], OrvanEngine::Vector3(20, -40, 0));
}
// The data builder checks the language tables against this list: each key the
// presets and window 10 name must be on it.
TEST(PresetTexts, EveryKeyThePresetsAndThePopupNameIsOnTheCheckedList)
{
    const std::vector<std::string> list = Game::PresetTextKeys();
    const std::set<std::string> listed(list.begin(), list.end());
    std::vector<std::string> named;
    // Collects the keys in use. Optional keys that are absent arrive as empty strings and are
    // dropped, since a preset without a button or extra line needs no translation.
    const auto name = [&](const std::string& key) {
        if (!key.empty())
            named.push_back(key);
    };
    // Presets are numbered from 1 and the last number is included, unlike the popup contents
    // below, which are indexed from 0. A new text field on any of these types has to be added to
    // its loop, or its key goes unchecked.
    for (int32_t n = 1; n <= CeremonyPresets::kCount; ++n)
    {
        const CeremonyPreset& p = CeremonyPresets::Get(n);
        name(p.TitleKey);
        name(p.TextKey);
        name(p.ExtraKey.value_or(""));
        name(p.ButtonKey.value_or(""));
    }
    // The main screen keeps four presets of its own outside the ceremony table, so the loop above
    // does not reach them.
    for (int32_t n = 1; n <= 4; ++n)
    {
        const CeremonyPreset& p = MainScreenController::OfflinePreset(n);
        name(p.TitleKey);
        name(p.TextKey);
        name(p.ExtraKey.value_or(""));
        name(p.ButtonKey.value_or(""));
    }
    for (int32_t n = 1; n <= PopupPresets::kCount; ++n)
    {
        const PopupPreset& p = PopupPresets::Get(n);
        name(p.TitleKey);
        name(p.TextKey);
        name(p.ButtonKey.value_or(""));
    }
    for (size_t i = 0; i < PopupContents::kCount; ++i)
    {
        const PopupContentDefinition& d = PopupContents::At(i);
        name(d.TitleKey);
        name(d.BodyKey);
        name(d.ButtonLabelKey);
    }
    name(ContentPopupMenu::kStaticLabelKey);
    // Guards the check itself: if the loops gathered nothing, the comparison below would pass
    // without having tested a key.
    EXPECT_GT(named.size(), 100u);
    for (const std::string& key : named)
        EXPECT_TRUE(listed.count(key)) << key << " is named in code but no language table is checked for it";
}

} // namespace Game::test
