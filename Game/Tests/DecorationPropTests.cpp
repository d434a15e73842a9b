// Decoration props (rotation steps, tint, keyed parts) and the spawn pick
// table's paths per block set and decoration kind.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Floors/DecorationProps.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/SpawnPickTable.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;

// Checks decoration props on their own, then the table that finds their prefabs. PropWorld holds
// one prop on a root object; a test adds parts and effects as children before it calls Initialize,
// which collects them for SetTint and ShowParts to work on. PickWorld opens a resource file with
// three prefabs in crypt folders, and SpawnPickTable turns those folders into path lists, reached
// directly, through DecorationPoint::Place and beside the config check. The tier override and the
// table are static, so the fixtures restore or remove them in TearDown.
struct PropWorld : GameWorld
{
    Ref<GameObject> root;
    Ref<DecorationProp> prop;

    int32_t savedTier = 0;

    void SetUp() override
    {
        GameWorld::SetUp();
        savedTier = AppSettings::TierOverride;
        // Fixes the tier so that lights are allowed whatever the machine; a test lowers it when it
        // wants them off.
        AppSettings::TierOverride = 2;
        root = OrvanEngine::New<GameObject>("urn");
        prop = root->AddComponent<DecorationProp>();
    }
    void TearDown() override
    {
        OrvanEngine::Object::DestroyImmediate(root);
        AppSettings::TierOverride = savedTier;
        GameWorld::TearDown();
    }
    Ref<GameObject> Child(const std::string& name)
    {
        Ref<GameObject> go = OrvanEngine::New<GameObject>(name);
        go->get_transform()->SetParent(root->get_transform(), false);
        return go;
    }
    // The key is stored as a plain integer, the same form PartsByKey is looked up with. Parts must
    // exist before Initialize to be grouped.
    Ref<DecorationPart> Part(const std::string& name, DecorationPartKey key)
    {
        Ref<DecorationPart> part = Child(name)->AddComponent<DecorationPart>();
        part->PartKey = static_cast<int32_t>(key);
        return part;
    }
};

// The y angle in whole degrees, 0 to 359.
int32_t YawOf(const Ref<OrvanEngine::Transform>& t)
{
    const float y = t->get_localEulerAngles().y;
    // The angle has gone through a quaternion and may come back slightly off, so it is rounded,
    // not cut: 129.99 gives 130. The remainder turns a rounded 360 into 0.
    return static_cast<int32_t>(std::lround(y)) % 360;
}
} // namespace

TEST_F(PropWorld, ARotationStepTurnsByWholeStepsFromTheInitialRotationAndANegativeOneOnlyLogs)
{
    // Has to come before Initialize, since the rotation found there is the base that the steps are
    // added to.
    root->get_transform()->set_localRotation(OrvanEngine::Quaternion::Euler(0, 10, 0));
    prop->Initialize();
    prop->RotationStep = 120;
    std::set<int32_t> seen;
    GameRandom::Seed(7);
    // With a fixed seed, 200 draws are plenty to meet each angle. A full turn gives 10 + 360 =
    // 370, the same yaw as 10, so four outcomes leave three values in the set.
    for (int i = 0; i < 200; ++i)
    {
        prop->RandomizeRotation();
        seen.insert(YawOf(root->get_transform()));
    }
    EXPECT_EQ(seen, (std::set<int32_t>{10, 130, 250})) << "0, 120, 240 or 360 after the initial 10";

    // A step of 0 leaves the object as it stands: the yaw stays at 33 and does not go back to the
    // initial 10.
    prop->RotationStep = 0;
    root->get_transform()->set_localRotation(OrvanEngine::Quaternion::Euler(0, 33, 0));
    prop->RandomizeRotation();
    EXPECT_EQ(YawOf(root->get_transform()), 33);
    prop->RotationStep = -90;
    // The capture has to exist before the call whose message it collects. The message ends in the
    // object's name, and the yaw of 33 shows that nothing turned.
    ScriptLogCapture log;
    prop->RandomizeRotation();
    EXPECT_EQ(MessagesWith(log, std::string(DecorationProp::kNegativeStepMessage) + "urn").size(), 1u);
    EXPECT_EQ(YawOf(root->get_transform()), 33);
}

TEST_F(PropWorld, AZeroTintSwitchesOffWhatDoesNotKeepItsIntensityHidesIntensityObjectsAndKeepsTheColour)
{
    Ref<PropLightEffect> light = Child("light")->AddComponent<PropLightEffect>();
    Ref<PropGlowEffect> ownGlow = Child("own glow")->AddComponent<PropGlowEffect>();
    // One glow keeps its intensity and the other its colour, so each flag is seen to hold back its
    // own half of the tint and no more.
    ownGlow->KeepOwnIntensity = true;
    ownGlow->Intensity = 4;
    Ref<PropGlowEffect> ownColour = Child("own colour")->AddComponent<PropGlowEffect>();
    ownColour->KeepOwnColour = true;
    Ref<GameObject> flame = Child("flame");
    flame->AddComponent<PropIntensityObject>();
    prop->Initialize();
    ASSERT_EQ(prop->get_LightEffects().size(), 1u);
    ASSERT_EQ(prop->get_GlowEffects().size(), 2u);

    const OrvanEngine::Color red{1, 0, 0, 1};
    prop->SetTint(red, 0);
    EXPECT_FALSE(light->get_enabled());
    EXPECT_FLOAT_EQ(light->Intensity, 0);
    EXPECT_EQ(light->Colour, red);
    EXPECT_FLOAT_EQ(ownGlow->Intensity, 4) << "keeps its own intensity";
    EXPECT_EQ(ownGlow->Colour, red);
    EXPECT_FALSE(ownColour->Colour == red) << "keeps its own colour";
    EXPECT_FALSE(flame->get_activeSelf());
    EXPECT_EQ(prop->get_TintColor(), red);
    EXPECT_FLOAT_EQ(prop->get_TintIntensity(), 0);

    // A positive intensity must undo what the zero did: the light is enabled again and the flame
    // object active.
    prop->SetTint(red, 2);
    EXPECT_TRUE(light->get_enabled()) << "tier 2";
    EXPECT_TRUE(flame->get_activeSelf());
    // Colour and intensity stay the same, so the light can only go off because of the tier.
    AppSettings::TierOverride = 1;
    prop->SetTint(red, 2);
    EXPECT_FALSE(light->get_enabled()) << "a light is off on the weakest tier";
}

TEST_F(PropWorld, PartsShowByKeyAndADictionaryNamingNoneOfThemHidesThemAll)
{
    // Two parts share the Cover key, so a key stands for a list of parts, and showing or hiding it
    // must reach both.
    Ref<DecorationPart> lidA = Part("lid a", DecorationPartKey::Cover);
    Ref<DecorationPart> lidB = Part("lid b", DecorationPartKey::Cover);
    Ref<DecorationPart> base = Part("base", DecorationPartKey::Base);
    prop->Initialize();
    ASSERT_EQ(prop->PartsByKey.Get(static_cast<int32_t>(DecorationPartKey::Cover)).size(), 2u);

    const OrderedDict<int32_t, std::string> covers{{static_cast<int32_t>(DecorationPartKey::Cover), ""}};
    prop->ShowParts(&covers);
    EXPECT_TRUE(lidA->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(lidB->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(base->get_gameObject()->get_activeSelf());

    // No part carries the Crest key. The parts shown a moment ago must be hidden too, as a call
    // replaces the earlier selection and does not add to it.
    const OrderedDict<int32_t, std::string> crests{{static_cast<int32_t>(DecorationPartKey::Crest), "gold"}};
    prop->ShowParts(&crests);
    EXPECT_FALSE(lidA->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(lidB->get_gameObject()->get_activeSelf());
    // Shows the lids again first; without this the null call would find them hidden already and
    // prove nothing.
    prop->ShowParts(&covers);
    prop->ShowParts(nullptr);
    EXPECT_FALSE(lidA->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(base->get_gameObject()->get_activeSelf());
}

namespace
{
struct PickWorld : GameWorld
{
    // The pick table takes block sets and kinds as integers, so the casts are done once here.
    static constexpr int32_t kCrypt = static_cast<int32_t>(BlockSet::Crypt);
    static constexpr int32_t kFloor = static_cast<int32_t>(DecorationKind::Floor);
    static constexpr int32_t kWall = static_cast<int32_t>(DecorationKind::Wall);
    static constexpr int32_t kCorner = static_cast<int32_t>(DecorationKind::Corner);

    void SetUp() override
    {
        GameWorld::SetUp();
        // The number is the asset's id within the file; AddPath uses it to tie a path to the
        // prefab, as 1 does for the urn.
        m_File.AddPrefab(1, "urn");
        m_File.AddPrefab(3, "torch");
        m_File.AddPrefab(5, "banner");
        // The resource manager keeps its paths in lower case, as the data builder writes them.
        m_File.AddPath("decorations/crypt/floor/urn", 1);
        m_File.AddPath("decorations/crypt/floor/torch", 3);
        m_File.AddPath("decorations/crypt/wall/banner", 5);
        // Ends the set-up at once if the file does not open. Paths may still be added afterwards,
        // and the next Build that collects sees them.
        ASSERT_TRUE(m_File.Open("picks"));
    }
    void TearDown() override
    {
        // The table outlives the fixture; a crypt entry left in it would count as built in the
        // next test, and its Build would then collect nothing.
        SpawnPickTable::Remove(kCrypt);
        GameWorld::TearDown();
        m_File.Close();
    }
    OrvanEngine::scripttest::TestResourceFile m_File{"picks.assets"};
};
} // namespace

TEST_F(PickWorld, ABlockSetIsCollectedOnceUntilRemovedAndPicksComeFromItsPairsList)
{
    EXPECT_FALSE(SpawnPickTable::IsBuilt(kCrypt));
    // The two failures differ: a block set that was never built has no entry at all, while a built
    // one with an empty folder has an empty list to pick from, which is an out-of-range error.
    EXPECT_THROW(SpawnPickTable::PickPath(kCrypt, kFloor), OrvanEngine::KeyNotFoundException) << "never built";
    SpawnPickTable::Build(kCrypt);
    ASSERT_TRUE(SpawnPickTable::IsBuilt(kCrypt));
    // Compared as sets, so the order within a folder is left open. The folders come back with
    // capitals although the file holds them in lower case.
    const std::vector<std::string> floor = SpawnPickTable::PathsOf(kCrypt, kFloor);
    EXPECT_EQ(std::set<std::string>(floor.begin(), floor.end()),
              (std::set<std::string>{"Decorations/Crypt/Floor/urn", "Decorations/Crypt/Floor/torch"}));
    EXPECT_EQ(SpawnPickTable::PathsOf(kCrypt, kWall), std::vector<std::string>{"Decorations/Crypt/Wall/banner"});
    EXPECT_EQ(SpawnPickTable::PathsOf(kCrypt, kCorner), std::vector<std::string>{}) << "an empty folder, an empty list";
    EXPECT_THROW(SpawnPickTable::PickPath(kCrypt, kCorner), OrvanEngine::ArgumentOutOfRangeException);

    std::set<std::string> picked;
    GameRandom::Seed(3);
    // Fifty seeded picks must meet both the urn and the torch; a pick stuck on one entry would
    // leave a set of 1.
    for (int i = 0; i < 50; ++i)
        picked.insert(SpawnPickTable::PickPath(kCrypt, kFloor));
    EXPECT_EQ(picked.size(), 2u);

    // A second build collects nothing new; after a removal the next one does.
    m_File.AddPath("decorations/crypt/corner/urn", 1);
    SpawnPickTable::Build(kCrypt);
    EXPECT_TRUE(SpawnPickTable::PathsOf(kCrypt, kCorner).empty());
    SpawnPickTable::Remove(kCrypt);
    EXPECT_FALSE(SpawnPickTable::IsBuilt(kCrypt));
    SpawnPickTable::Build(kCrypt);
    EXPECT_EQ(SpawnPickTable::PathsOf(kCrypt, kCorner), std::vector<std::string>{"Decorations/Crypt/Corner/urn"});
}
} // namespace Game::test

namespace Game::test
{
TEST_F(PickWorld, ADecorationPointPlacesAPropOfItsKindFromTheFloorsBlockSetAndNothingForAKindWithoutOne)
{
    FloorDefinition floor;
    floor.BlockSetId = BlockSet::Crypt;
    Ref<GameObject> go = OrvanEngine::New<GameObject>("point");
    // A position away from the origin, so that a prop left at its own default place would be
    // noticed.
    go->get_transform()->set_position(OrvanEngine::Vector3(-5, 0, 11));
    Ref<DecorationPoint> point = go->AddComponent<DecorationPoint>();
    point->Kind = kWall;
    point->Place(floor);
    EXPECT_TRUE(SpawnPickTable::IsBuilt(kCrypt)) << "the block set is collected on first use";
    ASSERT_TRUE(point->Instance);
    EXPECT_EQ(point->Instance->get_name()->ToUTF8(), std::string("banner") + DecorationPoint::kPlacedSuffix);
    EXPECT_EQ(point->Instance->get_transform()->get_parent(), go->get_transform());
    EXPECT_EQ(point->Instance->get_transform()->get_position(), OrvanEngine::Vector3(-5, 0, 11));

    // Holds on to the first prop, so the comparison after the second Place is between two
    // references.
    const Ref<GameObject> first = point->Instance;
    point->Place(floor);
    EXPECT_NE(point->Instance, first) << "a second placement replaces the first prop";
    // The corner folder is empty. Place still has to drop the banner from the call before, so
    // Instance ends up null and not stale.
    point->Kind = kCorner;
    point->Place(floor);
    EXPECT_FALSE(point->Instance) << "no prefab of the kind: nothing, and no error";
    OrvanEngine::Object::DestroyImmediate(go);
}
} // namespace Game::test

namespace Game::test
{
TEST_F(PickWorld, TheDataCheckNamesEveryDecorationPrefabThatIsNoPropAndLeavesTheTableAsItWas)
{
    // One header line and one floor row naming Crypt are enough to make the check look at that
    // block set. The prefabs of this fixture carry only a name, so all three are reported.
    const TextTable floors = TextTable::FromText("# header\nfloor_1\t\t1\t0\t0\t0\t\tBeast\t\trat\t\tNumbered\tCrypt\tcrypt\n", "Config/Floors");
    const std::vector<std::string> problems = ConfigValidation::CheckDecorations(floors);
    EXPECT_EQ(std::set<std::string>(problems.begin(), problems.end()),
              (std::set<std::string>{"'Decorations/Crypt/Floor/urn' is no decoration prop", "'Decorations/Crypt/Floor/torch' is no decoration prop",
                                     "'Decorations/Crypt/Wall/banner' is no decoration prop"}));
    // The check has to read the crypt paths, yet a block set that was not built before must not
    // count as built afterwards.
    EXPECT_FALSE(SpawnPickTable::IsBuilt(kCrypt));
}
} // namespace Game::test
