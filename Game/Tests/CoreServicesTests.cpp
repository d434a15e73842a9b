// The core services one by one: the build information, the game-object
// factories and the layer table, the asset loader, the device clock guard, the
// advertisement counts, the notification identifiers and delays, the test game
// service and the real one's signature, and the small records.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/CoreServices/AdRewards.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/AssetLoader.h"
#include "Game/CoreServices/BuildInfo.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/CoreServices/CoreRecords.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/GameCenterService.h"
#include "Game/CoreServices/GameObjectFactory.h"
#include "Game/CoreServices/KeyedGameObjectFactories.h"
#include "Game/CoreServices/Layers.h"
#include "Game/CoreServices/NotificationManager.h"
#include "Game/CoreServices/NotificationSchedule.h"
#include "Game/CoreServices/NotificationSetupTrigger.h"
#include "Game/CoreServices/TamperProofClock.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/AdMediation.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/TestResourceFile.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using EngineObject = OrvanEngine::GameObject;

// Gives each test a reset device and removes what it made. Objects handed to Keep are destroyed at
// the end, also when a failed ASSERT leaves the test body early.
struct CoreServices : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        // Runs after the base set-up so that the device's bindings are the last ones made.
        CoreTestDevice::Reset();
    }
    void TearDown() override
    {
        // The list may hold empty references, since Keep stores what it is given before the test
        // has checked it. The objects go before the resource file closes and the base world is
        // taken down.
        for (auto& o : objects)
            if (o)
                OrvanEngine::Object::DestroyImmediate(o);
        m_Data.Close();
        Core::ServiceRegistry::ClearAll();
        App::ServiceRegistry::ClearAll();
        // These settings are static and outlive the test. Restoring them here also covers a test
        // that stopped halfway, for example with TierOverride at 3.
        AppSettings::IsLive = true;
        AppSettings::TierOverride = 0;
        AppSettings::DebugSwitch13 = false;
        GameWorld::TearDown();
    }
    // Returns the same reference, so it can wrap the expression that creates the object.
    Ref<EngineObject> Keep(Ref<EngineObject> o)
    {
        objects.push_back(o);
        return o;
    }
    std::vector<Ref<EngineObject>> objects;
    // Each test that needs resources fills this file first and then opens it under a name of its
    // own.
    OrvanEngine::scripttest::TestResourceFile m_Data{"coreservices.assets"};
};
} // namespace

// GetRevision raises on bad data, while GetVersionText falls back to "runknown", so the version
// can be shown even without usable build information.
TEST_F(CoreServices, BuildInformationShowsTheRevisionAndAMissingOrMalformedResourceGivesAPlaceholder)
{
    struct Case
    {
        const char* revision;
        bool live;
        const char* shortRevision;
        const char* version;
    };
    // The short form is "r" plus at most eight characters: the 40-digit revision is cut to
    // r01234567, while 1a2b3 is kept whole. The "/ test" ending appears only when IsLive is false.
    const Case cases[] = {
        {"1a2b3", true, "r1a2b3", "v1.0.0 / r1a2b3"},
        {"0123456789abcdef0123456789abcdef01234567", true, "r01234567", "v1.0.0 / r01234567"},
        {"0123456789abcdef0123456789abcdef01234567", false, "r01234567", "v1.0.0 / r01234567 / test"},
    };
    for (const Case& c : cases)
    {
        AppSettings::IsLive = c.live;
        OrderedDict<std::string, JsonValue> values;
        values.Add("revision", JsonValue(std::string(c.revision)));
        const Core::BuildInfo info(values);
        EXPECT_EQ(info.GetShortRevision(), c.shortRevision);
        EXPECT_EQ(info.GetVersionText(), c.version);
    }
    // The last case above left this false, which would add "/ test" to the version texts expected
    // below.
    AppSettings::IsLive = true;
    // A revision that is missing or not a text: the errors of the plain getter.
    EXPECT_THROW(Core::BuildInfo(OrderedDict<std::string, JsonValue>()).GetRevision(), OrvanEngine::KeyNotFoundException);
    OrderedDict<std::string, JsonValue> number;
    number.Add("revision", JsonValue(12));
    EXPECT_THROW(Core::BuildInfo(number).GetRevision(), OrvanEngine::InvalidCastException);

    // The resource: missing, not an object, or well formed.
    struct Resource
    {
        const char* text;   // null: no resource
        size_t values;
        size_t errors;
        const char* version;
    };
    // The second text is broken JSON and the third is valid JSON of the wrong kind. Both end like
    // the missing resource, with no values and one logged error. The good text has two values,
    // since "built" counts too.
    const Resource resources[] = {
        {nullptr, 0, 1, "v1.0.0 / runknown"},
        {"[1, 2", 0, 1, "v1.0.0 / runknown"},
        {"[1, 2]", 0, 1, "v1.0.0 / runknown"},
        {R"({"revision": "feedface1234", "built": 3})", 2, 0, "v1.0.0 / rfeedface"},
    };
    // Serves as the resource's id and as part of the file name, so no two rounds share a file.
    int64_t local = 1;
    for (const Resource& r : resources)
    {
        m_Data.Close();
        OrvanEngine::scripttest::TestResourceFile file("buildinfo" + std::to_string(local) + ".assets");
        // Without text the file is opened empty, which makes the lookup of "buildinfo" fail.
        if (r.text)
        {
            file.AddText(local, "BuildInfo", r.text);
            file.AddPath("buildinfo", local);
        }
        ASSERT_TRUE(file.Open("buildinfo" + std::to_string(local)));
        ++local;
        // The capture has to start before the object is made, because loading the resource is what
        // logs the error.
        ScriptLogCapture log;
        const Core::BuildInfo info;
        EXPECT_EQ(info.get_Values().Count(), static_cast<int32_t>(r.values)) << (r.text ? r.text : "none");
        EXPECT_EQ(MessagesWith(log, "Build information:").size(), r.errors) << (r.text ? r.text : "none");
        EXPECT_EQ(info.GetVersionText(), r.version);
        file.Close();
    }
}

TEST_F(CoreServices, AGameObjectFactoryNamesByPathAndCounterReloadsAfterReleaseAndRecyclesToRest)
{
    m_Data.AddPrefab(1, "Crate");
    m_Data.AddPath("props/crate", 1);
    ASSERT_TRUE(m_Data.Open("factories"));
    // The path was registered in lower case and is asked for with capitals, so this load also
    // relies on the lookup ignoring case.
    Ref<EngineObject> prefab = OrvanEngine::Resources::Load<EngineObject>("Props/Crate");
    ASSERT_TRUE(prefab);
    // A scale and a layer unlike the defaults make it visible later whether a value came from the
    // prefab: 2 against the unit scale 1, and layer 3 against the factory's 9.
    prefab->get_transform()->set_localScale(OrvanEngine::Vector3(2, 2, 2));
    prefab->set_layer(3);
    Ref<EngineObject> parent = Keep(OrvanEngine::New<EngineObject>("Pool"));

    Core::GameObjectFactory factory("Props/Crate", parent->get_transform(), 9);
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i)
    {
        Ref<EngineObject> made = Keep(factory.Create());
        names.push_back(made->get_name()->ToUTF8());
        EXPECT_EQ(made->get_transform()->get_parent(), parent->get_transform());
        EXPECT_EQ(made->get_layer(), 9);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Props/Crate-0", "Props/Crate-1", "Props/Crate-2"}));
    // Released: the next creation loads the prefab again and keeps counting.
    factory.ReleaseResources();
    EXPECT_FALSE(factory.Prefab);
    Ref<EngineObject> fourth = Keep(factory.Create());
    EXPECT_EQ(factory.Prefab, prefab);
    EXPECT_EQ(fourth->get_name()->ToUTF8(), "Props/Crate-3");

    // Recycling: at the parent's origin, the prefab's scale, the default tag, inactive.
    fourth->get_transform()->set_localPosition(OrvanEngine::Vector3(5, 0, 0));
    fourth->get_transform()->set_localScale(OrvanEngine::Vector3(7, 7, 7));
    fourth->set_tag("Player");
    // Recycling deactivates the object but does not destroy it, so the same object can be altered
    // and recycled again below.
    factory.Recycle(fourth);
    EXPECT_EQ(fourth->get_transform()->get_localPosition(), OrvanEngine::Vector3::get_zero());
    EXPECT_EQ(fourth->get_transform()->get_localScale(), OrvanEngine::Vector3(2, 2, 2));
    EXPECT_EQ(fourth->get_tag()->ToUTF8(), "Untagged");
    EXPECT_FALSE(fourth->get_activeSelf());
    // The prefab's shape is read at each recycle, not kept from the first.
    prefab->get_transform()->set_localScale(OrvanEngine::Vector3(3, 3, 3));
    factory.Recycle(fourth);
    EXPECT_EQ(fourth->get_transform()->get_localScale(), OrvanEngine::Vector3(3, 3, 3));
    // After the release: unit scale and identity.
    factory.ReleaseResources();
    fourth->get_transform()->set_localScale(OrvanEngine::Vector3(7, 7, 7));
    fourth->set_tag("Player");
    factory.Recycle(fourth);
    EXPECT_EQ(fourth->get_tag()->ToUTF8(), "Untagged");
    EXPECT_EQ(fourth->get_transform()->get_localScale(), OrvanEngine::Vector3::get_one());
    EXPECT_EQ(fourth->get_transform()->get_localRotation(), OrvanEngine::Quaternion::get_identity());
    EXPECT_THROW(factory.Recycle(nullptr), OrvanEngine::NullReferenceException);

    // Layer -1 keeps the clone's layer; no path and no prefab: empty objects named by the engine's default.
    Core::GameObjectFactory keepLayer(prefab, nullptr, -1);
    Ref<EngineObject> clone = Keep(keepLayer.Create());
    EXPECT_EQ(clone->get_layer(), 3);
    EXPECT_EQ(clone->get_name()->ToUTF8(), "Crate(Clone)-0");
    Core::GameObjectFactory empty;
    Ref<EngineObject> blank = Keep(empty.Create());
    EXPECT_EQ(blank->get_name()->ToUTF8(), "New Game Object-0");
}

// The factory goes through the prefabs of a folder in turn and remembers which one each object
// came from, so that recycling can restore the right shape.
TEST_F(CoreServices, TheRotatingFactoryCyclesTheFolderAndRecyclesByItsSource)
{
    m_Data.AddPrefab(1, "A");
    m_Data.AddPrefab(3, "B");
    m_Data.AddPrefab(5, "C");
    m_Data.AddPath("props/mix/a", 1);
    m_Data.AddPath("props/mix/b", 3);
    m_Data.AddPath("props/mix/c", 5);
    ASSERT_TRUE(m_Data.Open("rotating"));
    Core::RotatingPrefabFactory factory("Props/Mix", nullptr, -1);
    std::vector<std::string> made;
    // This local list hides the fixture's member of the same name. Keep still fills the member, so
    // the objects are destroyed at the end as well.
    std::vector<Ref<EngineObject>> objects;
    for (int i = 0; i < 5; ++i)
    {
        Ref<EngineObject> o = Keep(factory.Create());
        // The key is the instance id of the object made, not that of the prefab, so each object
        // leads back to its own source.
        const auto& source = factory.Sources.at(o->GetInstanceID());
        made.push_back(source->get_name()->ToUTF8() + " " + o->get_name()->ToUTF8());
        objects.push_back(o);
    }
    // With three prefabs the source is the creation number modulo 3: number 3 is A again and
    // number 4 is B. The number in the name keeps rising and does not wrap.
    EXPECT_EQ(made, (std::vector<std::string>{"A Props/Mix_0", "B Props/Mix_1", "C Props/Mix_2", "A Props/Mix_3", "B Props/Mix_4"}));
    // Each recycle takes the shape of the object's own prefab, in any order.
    factory.Sources.at(objects[0]->GetInstanceID())->get_transform()->set_localScale(OrvanEngine::Vector3(2, 2, 2));
    factory.Sources.at(objects[1]->GetInstanceID())->get_transform()->set_localScale(OrvanEngine::Vector3(4, 4, 4));
    std::vector<float> scales;
    for (int i : {0, 1, 3, 4, 2})
    {
        factory.Recycle(objects[static_cast<size_t>(i)]);
        scales.push_back(objects[static_cast<size_t>(i)]->get_transform()->get_localScale().x);
    }
    EXPECT_EQ(scales, (std::vector<float>{2, 4, 2, 4, 1}));
    // Released and made again: the folder reloaded, the numbering goes on.
    factory.ReleaseResources();
    // The link from object to prefab is lost here, so objects made earlier would no longer be
    // found by their id.
    EXPECT_TRUE(factory.Sources.empty());
    EXPECT_EQ(Keep(factory.Create())->get_name()->ToUTF8(), "Props/Mix_5");
    // Not one of its own: unit scale, identity.
    Ref<EngineObject> stranger = Keep(OrvanEngine::New<EngineObject>("Stranger"));
    stranger->get_transform()->set_localScale(OrvanEngine::Vector3(3, 3, 3));
    factory.Recycle(stranger);
    EXPECT_EQ(stranger->get_transform()->get_localScale(), OrvanEngine::Vector3::get_one());
    EXPECT_FALSE(stranger->get_activeSelf());
    // An empty path: empty objects, the numbering still advances.
    Core::RotatingPrefabFactory none;
    EXPECT_EQ(Keep(none.Create())->get_name()->ToUTF8(), "_0");
    EXPECT_EQ(Keep(none.Create())->get_name()->ToUTF8(), "_1");
}

// The pools' shared pieces: an object that must carry a component is not left behind when its
// prefab lacks it or does not load; keyed factories are made once per key and refuse a stranger.
TEST_F(CoreServices, AFactoryObjectWithoutItsComponentGoesAndKeyedFactoriesAreMadeOncePerKey)
{
    m_Data.AddPrefab(1, "Crate");
    m_Data.AddPath("props/crate", 1);
    ASSERT_TRUE(m_Data.Open("keyed"));
    Ref<EngineObject> parent = Keep(OrvanEngine::New<EngineObject>("Pool"));
    struct Case
    {
        const char* path;
        bool camera;
        const char* error;
    };
    // In the first case the prefab loads but has no camera. In the second nothing loads, and the
    // call asks for a Transform, which game objects always have, so only the failed load can be
    // the cause.
    for (const Case& c : {Case{"Props/Crate", true, "Crate prefab has no camera on its root."}, Case{"Props/Nothing", false, "Crate prefab did not load."}})
    {
        SCOPED_TRACE(c.path);
        Core::GameObjectFactory factory(c.path, parent->get_transform(), -1);
        try
        {
            // The casts to void give both branches of the conditional one type, since the two
            // calls return references to different components.
            c.camera ? (void)Core::CreateWith<OrvanEngine::Camera>(factory, "Crate prefab", "camera") : (void)Core::CreateWith<OrvanEngine::Transform>(factory, "Crate prefab", "camera");
            // Reached only when no exception came; without it a call that wrongly succeeded would
            // pass unnoticed.
            ADD_FAILURE() << "made without its component";
        }
        catch (const OrvanEngine::NullReferenceException& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        // The factory puts new objects under the pool, so an object left behind after the error
        // would be counted here.
        EXPECT_EQ(parent->get_transform()->get_childCount(), 0) << "the object made goes again";
    }
    Core::GameObjectFactory crates("Props/Crate", parent->get_transform(), -1);
    const Ref<OrvanEngine::Transform> made = Core::CreateWith<OrvanEngine::Transform>(crates, "Crate prefab", "transform");
    ASSERT_TRUE(made);
    Keep(made->get_gameObject());
    EXPECT_EQ(made->get_parent(), parent->get_transform());

    Core::KeyedGameObjectFactories<int32_t> keyed;
    int32_t makes = 0;
    // Counts its calls, so the test can tell a factory that was made from one that was found.
    const auto make = [&] {
        ++makes;
        return std::make_unique<Core::GameObjectFactory>("Props/Crate", parent->get_transform(), -1);
    };
    Core::GameObjectFactory& first = keyed.For(4, make);
    // Comparing addresses shows that the second request returns the stored factory. The reference
    // must also stay good after key 7 is added, since it is used again below.
    EXPECT_EQ(&keyed.For(4, make), &first);
    keyed.For(7, make);
    EXPECT_EQ(makes, 2);
    EXPECT_EQ(keyed.size(), 2u);
    EXPECT_EQ(keyed.Find(4), &first);
    // Find answers null for an unknown key and makes nothing, whereas For makes the factory and Of
    // raises.
    EXPECT_EQ(keyed.Find(5), nullptr);
    // Creating an object makes sure the prefab is loaded, so the empty Prefab after the release
    // really comes from the release.
    Keep(first.Create());
    keyed.ReleaseResources();
    EXPECT_FALSE(first.Prefab) << "released";
    int32_t described = 0;
    // Building the description may cost something, so Of takes a function and calls it only when
    // the key is unknown.
    const auto describe = [&] {
        ++described;
        return std::string("Crate 5");
    };
    EXPECT_EQ(&keyed.Of(4, describe), &first);
    EXPECT_EQ(described, 0) << "the name is made only for the error";
    EXPECT_THROW(keyed.Of(5, describe), OrvanEngine::ArgumentException);
    EXPECT_EQ(described, 1);
}

// The table's own numbers are not the engine's layer numbers: Layer03 holds 8 and Layer06 holds 9,
// as the device's table of names gives them.
TEST_F(CoreServices, TheLayerTableLooksUpItsNamesAndAnUnknownOneGivesTheTopBit)
{
    // The lookups happen here, so the device with its layer names has to be in place first, which
    // SetUp sees to.
    Core::Layers::Initialize();
    EXPECT_EQ(Core::Layers::Layer00, 0);
    EXPECT_EQ(Core::Layers::Layer02, 2);
    EXPECT_EQ(Core::Layers::Layer03, 8);
    EXPECT_EQ(Core::Layers::Layer04, 4);
    EXPECT_EQ(Core::Layers::Layer06, 9);
    EXPECT_EQ(Core::Layers::Layer14, -1) << "not a layer of this project";
    // Only the low five bits of the number count for the shift: -1 becomes 31, which is the top
    // bit of a 32-bit value.
    EXPECT_EQ(Core::Layers::Bit(-1), static_cast<int32_t>(0x80000000u));
    // One of the names behind this mask is unknown, so the top bit joins the bits 4 and 16 of the
    // two layers that were found.
    EXPECT_EQ(Core::Layers::Mask0, (1 << 2) | (1 << 4) | static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(Core::Layers::Mask4, 1 << 9);
}

TEST_F(CoreServices, TheDeviceTakesBackItsBindingsFromAnEarlierCasesStandInAndAScopedOneGivesItsOwnBack)
{
    // Asks through the engine's own call each time, so it sees whichever function is bound at that
    // moment.
    const auto platform = [] { return static_cast<int32_t>(OrvanEngine::Application::get_platform()); };
    ASSERT_EQ(platform(), 8);
    {
        // The plus sign turns the lambda into a plain function pointer. The inner braces end the
        // object's life, and with it the temporary binding.
        const OrvanEngine::scripttest::ScopedStandIn desktop("OrvanEngine.Application::get_platform", +[]() -> int32_t { return 13; });
        EXPECT_EQ(platform(), 13);
    }
    EXPECT_EQ(platform(), 8) << "the scoped stand-in gave the device's binding back";
    // A case that binds its own for good, as one in another suite may.
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Application::get_platform", +[]() -> int32_t { return 13; });
    EXPECT_EQ(platform(), 13);
    CoreTestDevice::Reset();
    EXPECT_EQ(platform(), 8) << "the device binds its stand-ins at each reset";
}

TEST_F(CoreServices, TheAssetLoaderServesBuiltInResourcesAfterOneFrameAndBundlePrefabsByBareName)
{
    m_Data.AddPrefab(1, "Shop");
    m_Data.AddPath("ui/shop", 1);
    ASSERT_TRUE(m_Data.Open("assetloader"));
    Ref<EngineObject> host = Keep(OrvanEngine::New<EngineObject>("Loader"));
    Ref<Core::AssetLoader> loader = host->AddComponent<Core::AssetLoader>();
    // Not ready yet, because no frame has run since the component was added, although the request
    // below is already served.
    EXPECT_FALSE(loader->IsReady);
    // Served from the built-in resources in the frame it was made in.
    Ref<EngineObject> copy = Keep(loader->Instantiate("Ui/Shop"));
    ASSERT_TRUE(copy);
    // The copy carries the bare prefab name, without the "(Clone)" ending that the engine gives to
    // copies.
    EXPECT_EQ(copy->get_name()->ToUTF8(), "Shop");
    // The first frame settles where prefabs come from: the loader becomes ready, and here it does
    // so without bundles.
    Frame();
    EXPECT_TRUE(loader->IsReady);
    EXPECT_FALSE(loader->UseBundles);
    EXPECT_EQ(loader->GetPrefab("Ui/Shop"), OrvanEngine::Resources::Load<EngineObject>("Ui/Shop"));
    EXPECT_FALSE(loader->GetPrefab("Ui/Missing"));
    // The pools' asset factory takes its prefab from the registered loader, and needs one.
    EXPECT_THROW(Core::AssetPrefabFactory("Ui/Shop", nullptr, -1), OrvanEngine::NullReferenceException);
    Core::ServiceRegistry::set_AssetLoader(loader);
    Core::AssetPrefabFactory fromLoader("Ui/Shop", host->get_transform(), -1);
    EXPECT_EQ(fromLoader.Prefab, OrvanEngine::Resources::Load<EngineObject>("Ui/Shop"));
    Ref<EngineObject> pooled = Keep(fromLoader.Create());
    EXPECT_EQ(pooled->get_name()->ToUTF8(), "Ui/Shop-0");
    EXPECT_EQ(pooled->get_transform()->get_parent(), host->get_transform());

    // The bundles' locations by tier.
    for (int32_t tier : {1, 2, 3})
    {
        AppSettings::TierOverride = tier;
        const std::string location = Core::AssetLoader::BundleLocation("prefabs");
        EXPECT_EQ(location.substr(location.rfind('/')), tier == 1 ? "/prefabs-low" : "/prefabs-hd") << tier;
        EXPECT_NE(location.find("/Phone/"), std::string::npos);
    }
    // With bundles: the bare file name, the first of a name wins, a non-game object is refused.
    Ref<EngineObject> first = Keep(OrvanEngine::New<EngineObject>("Shop"));
    Ref<EngineObject> second = Keep(OrvanEngine::New<EngineObject>("Shop"));
    // The two objects share a name, so the layer tells them apart: a copy with layer 5 must come
    // from the first.
    first->set_layer(5);
    // Switched on by hand, with the prefab list filled directly, so no bundle has to be loaded for
    // the lookup rules.
    loader->UseBundles = true;
    loader->BundlePrefabs = {Ref<OrvanEngine::Object>(first.Get()), Ref<OrvanEngine::Object>(second.Get())};
    // Folders and extension are both dropped: "Screens/Menus/Shop.prefab" is looked up as "Shop".
    EXPECT_EQ(loader->GetPrefab("Screens/Menus/Shop.prefab"), first);
    Ref<EngineObject> fromBundle = Keep(loader->Instantiate("Screens/Menus/Shop.prefab"));
    ASSERT_TRUE(fromBundle);
    EXPECT_EQ(fromBundle->get_name()->ToUTF8(), "Shop");
    EXPECT_EQ(fromBundle->get_layer(), 5);
    // A name that is not in the list gives an empty result, while an entry of the wrong type, as
    // below, raises.
    EXPECT_FALSE(loader->Instantiate("Screens/Other"));
    Ref<Core::MemeData> notAnObject = OrvanEngine::ScriptableObject::CreateInstance<Core::MemeData>();
    // The lookup goes by object name, so the record needs one to be found at all before the type
    // check can refuse it.
    notAnObject->set_name("Memes");
    loader->BundlePrefabs = {Ref<OrvanEngine::Object>(notAnObject.Get())};
    EXPECT_THROW(loader->Instantiate("Memes"), OrvanEngine::InvalidCastException);
    // The list is emptied first so that the loader does not keep a reference to the object
    // destroyed next.
    loader->BundlePrefabs.clear();
    OrvanEngine::Object::DestroyImmediate(notAnObject);
}

// The guard compares how far the wall clock and the time since boot moved during a pause. The
// second cannot be changed by setting the clock, so a difference between them is the amount the
// clock was moved.
TEST_F(CoreServices, TheClockGuardTakesTheDevicesClockMovesOffAndKeepsTheOffsetOverAReboot)
{
    CoreTestDevice& device = CoreTestDevice::Get();
    Ref<EngineObject> host = Keep(OrvanEngine::New<EngineObject>("Clock"));
    Ref<Core::TamperProofClock> clock = host->AddComponent<Core::TamperProofClock>();
    clock->Refresh();
    EXPECT_EQ(clock->OffsetSeconds, 0) << "first run";
    EXPECT_EQ(clock->GetUtcUnixTime(), device.now);

    // A minute of play, a pause, the clock moved an hour forward while away.
    device.now += 60;
    // Both times advance by the same 60 seconds, so ordinary play adds nothing to the offset.
    device.uptime += 60;
    clock->OnApplicationPause(true);
    // While away the wall clock gains 3720 seconds and the time since boot only 120. The remaining
    // 3600 become the offset.
    device.now += 120 + 3600;
    device.uptime += 120;
    clock->OnApplicationPause(false);
    EXPECT_EQ(clock->OffsetSeconds, 3600);
    EXPECT_FALSE(clock->IsUnverified());
    EXPECT_EQ(clock->GetUtcUnixTime(), device.now - 3600) << "an hour behind the device";
    // The difference between local and universal time depends on the machine's time zone and on
    // the date. The expected value is worked out for the same guarded moment, so the test holds in
    // any zone.
    EXPECT_EQ(clock->get_Now() - clock->get_UtcNow(), [&] {
        const std::time_t t = static_cast<std::time_t>(device.now - 3600);
        std::tm local{};
        localtime_r(&t, &local);
        return static_cast<int64_t>(local.tm_gmtoff);
    }());
    // A reboot while away: the offset is kept, the time unverified.
    clock->OnApplicationPause(true);
    device.now += 500;
    // The time since boot falls from 10180 to 30, which can only mean a restart. The two clocks
    // then cannot be compared, so the 500 seconds that passed must not change the offset.
    device.uptime = 30;
    clock->OnApplicationPause(false);
    EXPECT_EQ(clock->OffsetSeconds, 3600);
    EXPECT_TRUE(clock->IsUnverified());
    // Off the phone the offset stays 0 and nothing counts as verified.
    device.platform = 11;
    // Made after the first component had reached 3600, so an offset of 0 shows that off the phone
    // nothing is carried over.
    Ref<Core::TamperProofClock> other = host->AddComponent<Core::TamperProofClock>();
    other->Refresh();
    EXPECT_EQ(other->OffsetSeconds, 0);
    EXPECT_EQ(other->GetUtcUnixTime(), device.now);
    EXPECT_TRUE(other->IsUnverified());
}

TEST_F(CoreServices, AdvertisementCountsResetAfterMoreThanADayAndCountViewsByKind)
{
    // The counters live in the game model's player and its active mode run; the
    // component hears the views and the rewound clock through the hubs it joins when enabled.
    auto model = std::make_shared<GameModel>();
    model->player = std::make_shared<Player>();
    Player& player = *model->player;
    auto run = std::make_shared<ModeRunRecord>();
    // The record's id matches the key it is stored under, and SetActiveRun names that key to
    // choose which run counts views.
    run->id = "run-1";
    player.modeState.runs.Set("run-1", run);
    Game::ServiceRegistry::set_Game(model);
    auto gameplay = std::make_shared<GameSignalHub>();
    Game::ServiceRegistry::set_Events(gameplay);
    auto menus = std::make_shared<UiEventHub>();
    Ui::ServiceRegistry::set_Events(menus);
    App::ServerClock& clock = App::ServiceRegistry::Clock();
    const int64_t now = clock.GetUnixTime();
    // Added only after the model and both hubs are registered, because the component joins the
    // hubs as soon as it is enabled.
    Ref<Core::AdRewards> ads = Keep(OrvanEngine::New<EngineObject>("Ads"))->AddComponent<Core::AdRewards>();
    struct Case
    {
        int64_t since;
        bool reset;
    };
    // The limit itself does not reset: exactly 86400 seconds keeps the counts, and one second more
    // clears them.
    for (const Case c : {Case{86400, false}, Case{86401, true}})
    {
        player.adDayStart = now - c.since;
        player.adViewsKind1 = 3;
        player.adViewsKind2 = 4;
        player.modeState.SetActiveRun(std::string("run-1"));
        run->adViewsKind3 = 5;
        run->adViewsKind4 = 6;
        // The rewound clock is what makes the component check the day. The handlers run before
        // this call returns, so the counts can be read straight away.
        gameplay->RaiseClockRewound(int64_t{-500});
        EXPECT_EQ(player.adViewsKind1, c.reset ? 0 : 3) << c.since;
        EXPECT_EQ(player.adViewsKind2, 4) << "kind 2 is never reset";
        EXPECT_EQ(run->adViewsKind3, c.reset ? 0 : 5);
        EXPECT_EQ(run->adViewsKind4, c.reset ? 0 : 6);
        if (c.reset)
        {
            // A multiple of 86400 is midnight in universal time. The new start is rounded down to
            // it, not set to the current moment.
            EXPECT_EQ(player.adDayStart % 86400, 0) << "midnight";
            EXPECT_LE(now - player.adDayStart, 86400) << "of today";
        }
    }
    // Views by kind: code 0 counts nothing, kinds 3 and 4 only in an active run.
    Ref<AdViewRequest> request = OrvanEngine::New<AdViewRequest>();
    OperationResult result;
    result.ExtraData = request;
    request->Kind = 1;
    menus->RaiseOperationCompleted(&result);
    EXPECT_EQ(player.adViewsKind1, 0) << "code 0";
    result.Code = 1;
    menus->RaiseOperationCompleted(&result);
    EXPECT_EQ(player.adViewsKind1, 1);
    request->Kind = 4;
    menus->RaiseOperationCompleted(&result);
    EXPECT_EQ(run->adViewsKind4, 1);
    // The run still exists but is no longer active, so a view of kind 3 has no place to be
    // counted.
    player.modeState.SetActiveRun(std::nullopt);
    request->Kind = 3;
    menus->RaiseOperationCompleted(&result);
    EXPECT_EQ(run->adViewsKind3, 0) << "no active run";
    request->Kind = 5;
    menus->RaiseOperationCompleted(&result);
    // Kind 1 was counted once and kind 2 still has the 4 set above, so the sum stays 5 if kind 5
    // is ignored.
    EXPECT_EQ(player.adViewsKind1 + player.adViewsKind2, 1 + 4) << "kinds outside 1 to 4";
    result.ExtraData = OrvanEngine::New<Core::SocialProfile>();
    // Called directly and not through the hub, so that the exception reaches the test from the
    // method itself.
    EXPECT_THROW(ads->CountRewardedView(&result), OrvanEngine::InvalidCastException);
    EXPECT_THROW(ads->CountRewardedView(nullptr), OrvanEngine::NullReferenceException);
    // Disabled, it hears nothing more; without a player the reset has nothing to do.
    ads->set_enabled(false);
    request->Kind = 1;
    result.ExtraData = request;
    menus->RaiseOperationCompleted(&result);
    EXPECT_EQ(player.adViewsKind1, 1) << "unsubscribed";
    // The two methods treat a missing player differently: the daily check returns quietly, while
    // counting a view raises.
    model->player = nullptr;
    EXPECT_NO_THROW(ads->CheckDailyReset(0));
    EXPECT_THROW(ads->CountRewardedView(&result), OrvanEngine::NullReferenceException) << "no player";
    // The tear-down of this fixture names only the Core and App registries, so the Game and Ui
    // ones are emptied here, while the local hubs and the model still exist.
    Game::ServiceRegistry::ClearServices();
    Game::ServiceRegistry::ClearEvents();
    Ui::ServiceRegistry::set_Events(nullptr);

    // Readiness: the plugin stand-in is never ready unless made so; no connection, not ready.
    admediation::Mediation::Shared().Reset();
    Core::AdReachability::Instance().RewardedReady = false;   // what the reset plugin would report
    App::ServiceRegistry::Session() = std::make_shared<App::ServerSession>();
    // The session is set up once, so that only the plugin's state and the connection vary in the
    // checks that follow.
    App::ServiceRegistry::Session()->Synchronised = true;
    Core::AdReachability::Instance().Listen();
    EXPECT_FALSE(Core::AdRewards::IsRewardedReady());
    admediation::Mediation::Shared().SetRewardedReady(true);
    EXPECT_TRUE(Core::AdRewards::IsRewardedReady());
    // The plugin still says ready, so the answer turns false through the connection alone.
    CoreTestDevice::Get().reachability = 0;
    EXPECT_FALSE(Core::AdRewards::IsRewardedReady()) << "no connection";
    admediation::Mediation::Shared().Reset();
    // Starts at 7 so that the 0 afterwards shows a failed read overwrites the output and does not
    // leave the old value.
    int32_t value = 7;
    EXPECT_FALSE(Core::AdPluginListener::TryGetInt({{"amount", "x"}}, "amount", value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(Core::AdPluginListener::HasPositiveAmount({{"amount", "25"}}));
    EXPECT_FALSE(Core::AdPluginListener::HasPositiveAmount({{"other", "25"}}));
}

TEST_F(CoreServices, NotificationIdentifiersAndTestAcceleratedDelays)
{
    // The hash multiplies by 31 and adds each character: 97, then 97 * 31 + 98 = 3105, then 3105 *
    // 31 + 99 = 96354.
    EXPECT_EQ(Core::NotificationSchedule::IdentifierOf("abc"), 96354);
    EXPECT_EQ(Core::NotificationSchedule::IdentifierOf(""), 0);
    // Thirty-one to the power of the length wraps in 32 bits.
    EXPECT_EQ(Core::NotificationSchedule::IdentifierOf("notification.progress.a"), [] {
        // Worked out in unsigned arithmetic, where wrapping is defined, and converted to signed
        // only at the end. Signed overflow would be undefined in C++.
        uint32_t h = 0;
        for (char c : std::string("notification.progress.a"))
            h = h * 31u + static_cast<uint8_t>(c);
        return static_cast<int32_t>(h);
    }());
    EXPECT_EQ(Core::NotificationSchedule::ScaleDelay(std::chrono::hours(2)), std::chrono::hours(2));
    EXPECT_EQ(Core::NotificationSchedule::ScaleSeconds(7199), 7199);
    AppSettings::DebugSwitch13 = true;
    // With the switch on, an hour becomes a second: 7200 seconds give 2. Whole division drops the
    // rest, so 7199 gives 1 and not 2.
    EXPECT_EQ(Core::NotificationSchedule::ScaleDelay(std::chrono::hours(2)), std::chrono::seconds(2));
    EXPECT_EQ(Core::NotificationSchedule::ScaleSeconds(7199), 1);
    AppSettings::DebugSwitch13 = false;
}

TEST_F(CoreServices, TheTestGameServiceSignsInTheAccountThePreferenceNames)
{
    // The hub has to be registered before the service signs anybody in, since the handler below is
    // attached to it.
    Core::ServiceRegistry::set_Events(std::make_shared<CoreEventHub>());
    std::vector<std::string> signedIn;
    Core::ServiceRegistry::get_Events()->add_AccountSignedIn(CoreEvent3Handler::Lambda([&](AccountProvider provider, AnyObject profile) {
        signedIn.push_back(std::to_string(static_cast<int32_t>(provider)) + " " + static_cast<Core::SocialProfile*>(profile)->Name);
    }));
    Ref<EngineObject> host = Keep(OrvanEngine::New<EngineObject>("GameService"));
    Ref<Core::TestGameCenterService> service = host->AddComponent<Core::TestGameCenterService>();
    struct Case
    {
        const char* preference;
        int32_t state;
        const char* name;
    };
    // The preference is read at each call, so one service changes from account to account without
    // signing out. The unknown name comes first and must leave state 1 and no profile.
    for (const Case c : {Case{"nobody", 1, ""}, Case{"tester-b", 2, "Tester B"}, Case{"tester-a", 2, "Tester A"}})
    {
        CoreTestDevice::Get().textPrefs[Core::TestAccounts::kPreferenceKey] = c.preference;
        service->Authenticate();
        EXPECT_EQ(service->get_State(), c.state) << c.preference;
        EXPECT_EQ(service->get_SignedInProfile() ? service->get_SignedInProfile()->Name : std::string(), c.name);
    }
    // Two entries for three attempts: the unknown account raises no event.
    EXPECT_EQ(signedIn, (std::vector<std::string>{"0 Tester B", "0 Tester A"}));
    Core::DeviceInfo info;
    service->FillDeviceInfo(info, true);
    EXPECT_FALSE(info.Identity) << "without identity";
    service->FillDeviceInfo(info, false);
    ASSERT_TRUE(info.Identity);
    // The identity belongs to the last account signed in, which is tester-a.
    EXPECT_EQ(info.Identity->PlayerId, "G:1000000001");
    EXPECT_EQ(info.Platform, "iphone");
    // The device texts are shortened and the system name is put in lower case: "iPhone OS 9.3.2"
    // loses its version, and "iPhone8,1" is cut at the comma.
    EXPECT_EQ(info.OperatingSystem, "iphone os");
    EXPECT_EQ(info.Model, "iPhone8");
    EXPECT_EQ(info.VendorId, "") << "the test service leaves it";
    service->SignOut();
    // The second call finds nobody signed in and must leave the state at 1.
    service->SignOut();
    EXPECT_EQ(service->get_State(), 1);
    EXPECT_FALSE(service->get_SignedInProfile());
}

TEST_F(CoreServices, TheGameServiceKeepsItsSignatureWhenANewOneLacksAPartAndRefusesReportsSignedOut)
{
    Ref<EngineObject> host = Keep(OrvanEngine::New<EngineObject>("GameService"));
    Ref<Core::GameCenterService> service = host->AddComponent<Core::GameCenterService>();
    EXPECT_FALSE(service->ReportAchievementProgress("first", 0.5));
    service->OnPlayerAuthenticated("G:42", "Ada");
    // The flag has three states: empty until an answer has come, then true or false. Signing in
    // alone does not fill it.
    EXPECT_FALSE(service->SignatureReady.has_value());
    EXPECT_TRUE(service->ReportAchievementProgress("first", 0.5));
    // Progress is passed in as a fraction from 0 to 1 and reported in percent, so 0.5 becomes 50.
    EXPECT_DOUBLE_EQ(service->LastReportedPercent, 50.0);
    // The timestamp stands last on purpose, because a later step changes it through back().
    const std::vector<std::pair<std::string, std::string>> full = {
        {"publicKeyUrl", "https://k"}, {"signature", "c2ln"}, {"salt", "c2FsdA=="}, {"timestamp", "1700000000123"}};
    service->OnSignature(full);
    EXPECT_EQ(service->SignatureReady, std::optional<bool>(true));
    std::vector<std::pair<std::string, std::string>> lacking = full;
    // Takes out the salt, the third of the four parts. The flag turns false, but the complete
    // signature from before remains available.
    lacking.erase(lacking.begin() + 2);
    service->OnSignature(lacking);
    EXPECT_EQ(service->SignatureReady, std::optional<bool>(false));
    ASSERT_TRUE(service->SignatureData);
    EXPECT_EQ(*service->SignatureData, full) << "the previous one is kept";
    Core::DeviceInfo info;
    service->FillDeviceInfo(info, false);
    ASSERT_TRUE(info.Identity);
    EXPECT_EQ(info.Identity->PlayerId, "G:42");
    // The text is turned into a number, and this one is too large for 32 bits.
    EXPECT_EQ(info.Identity->Timestamp, 1700000000123);
    EXPECT_EQ(info.VendorId, "vendor-1");
    EXPECT_EQ(info.AdvertisingId, std::optional<std::string>("ad-1"));
    CoreTestDevice::Get().tracking = false;
    // Fills the same record again, so the advertising id of the first call must be cleared and not
    // just left unset. The vendor id does not depend on tracking.
    service->FillDeviceInfo(info, false);
    EXPECT_FALSE(info.AdvertisingId) << "tracking off";
    EXPECT_EQ(info.VendorId, "vendor-1");
    // The timestamp is read as a number only when the device information is filled, so the bad
    // text raises there.
    service->SignatureData->back().second = "soon";
    EXPECT_THROW(service->FillDeviceInfo(info, false), OrvanEngine::FormatException);
    service->OnSignedOut();
    EXPECT_EQ(service->get_State(), 1);
    EXPECT_FALSE(service->ReportScore(10));
    // A repeated sign-out keeps state 1, just as with the test service.
    service->OnSignedOut();
    EXPECT_EQ(service->get_State(), 1);
}

TEST_F(CoreServices, SmallRecordsTheNotificationTriggerAndTheObjectList)
{
    Ref<Core::SocialProfile> profile = OrvanEngine::New<Core::SocialProfile>();
    // Forty characters are cut to 32 for the short name.
    profile->Name = std::string(40, 'n');
    EXPECT_EQ(profile->get_ShortName().size(), 32u);
    EXPECT_FALSE(profile->Flag);
    EXPECT_EQ(profile->Number, 0);
    Ref<Core::EffectColourSet> colours = OrvanEngine::ScriptableObject::CreateInstance<Core::EffectColourSet>();
    EXPECT_FLOAT_EQ(colours->Colour2.g, 216 / 255.0f);
    OrvanEngine::Object::DestroyImmediate(colours);

    // The trigger: another flag leaves it waiting; the set-up flag runs it once.
    Core::NotificationManager& manager = Core::NotificationManager::Instance();
    // With the platform off, the set-up steps can be checked as text in SetupCalls. The manager is
    // shared by the whole process, so entries from earlier tests are cleared first.
    manager.UsePlatform = false;
    manager.SetupCalls.clear();
    auto trigger = std::make_shared<Core::NotificationSetupTrigger>();
    EXPECT_FALSE(trigger->Done);
    trigger->OnSignal(nullptr, "something.else");
    EXPECT_FALSE(trigger->Done);
    trigger->OnSignal(nullptr, Core::NotificationSetupTrigger::kSetupFlag);
    EXPECT_TRUE(trigger->Done);
    EXPECT_FALSE(trigger->Waiting);
    // The list is compared in order, so permissions must come before the badge and the badge
    // before the remote step.
    EXPECT_EQ(manager.SetupCalls, (std::vector<std::string>{"permissions 1 0 0", "badge 1", "remote 0"}));
    // The trigger is done by now, so the same flag must not add to the three recorded calls.
    trigger->OnSignal(nullptr, Core::NotificationSetupTrigger::kSetupFlag);
    EXPECT_EQ(manager.SetupCalls.size(), 3u) << "once";

    Core::ObjectList list;
    // The inner list is made by the first Add, so removing from a new ObjectList must cope with
    // there being none.
    list.Remove(profile);
    EXPECT_FALSE(list.Items) << "nothing made before the first add";
    list.Add(profile);
    list.Add(OrvanEngine::New<Core::SocialProfile>());
    // The profile goes in twice, around another object. Remove takes out each occurrence, which
    // leaves one of the three.
    list.Add(profile);
    list.Remove(profile);
    ASSERT_TRUE(list.Items);
    EXPECT_EQ(list.Items->size(), 1u) << "both copies go";
    // Clear empties the inner list but keeps it, so the Remove that follows works on an empty list
    // and not on a missing one.
    list.Clear();
    list.Remove(profile);
    EXPECT_TRUE(list.Items->empty());
}
} // namespace Game::test
