#include <gtest/gtest.h>

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/GlobalGameManagers.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Loading/Tests/LoadingTestEnvironment.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Serialize/SerializedFile/Tests/SerializedFileTestUtil.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class GlobalManagers : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (int slot = 0; slot < kManagerCount; ++slot)
            if (Object* manager = GetManagerIfExists(slot))
                DestroyObject(manager);
    }

    // The six essential managers under their slot's local identifier; `swap`
    // puts a time manager where the input manager belongs.
    std::string BuildGlobalManagers(bool swapInput, bool typeTrees = true)
    {
        const std::string path = LoadingTestFolder() + "/globalgamemanagers";
        SerializedFileBuilder b(path);
        auto* settings = static_cast<PlayerSettings*>(b.Produce(ClassID(PlayerSettings), kPlayerSettings + 1));
        settings->productName = "Orvan Sample";
        settings->companyName = "Orvan";
        settings->defaultScreenOrientation = 3;
        settings->bundleIdentifier = "org.orvan.sample";
        settings->m_StackTraceTypes = {2, 2, 2};
        settings->m_RenderingPath = 7;
        settings->m_ActiveColorSpace = 5;
        settings->macFullscreenMode = 0;
        settings->cursorHotspot.x = 4.5f;
        settings->m_SupportedAspectRatios.ratio5x4 = false;
        settings->preloadedAssets.push_back(PPtr<Object>::FromInstanceID(SerializedFileBuilder::ReferenceTo("sharedassets0.assets", 7)));
        settings->productGUID.data[3] = 0xABCDEF01u;
        EXPECT_TRUE(b.Produce(swapInput ? ClassID(TimeManager) : ClassID(InputManager), kInputManager + 1));
        auto* time = static_cast<TimeManager*>(b.Produce(ClassID(TimeManager), kTimeManager + 1));
        time->SetFixedDeltaTime(0.01f);
        time->SetTimeScale(2.0f);
        auto* build = static_cast<BuildSettings*>(b.Produce(ClassID(BuildSettings), kBuildSettings + 1));
        build->scenes = {"Assets/Scenes/Boot.scene", "Assets/Scenes/Main.scene"};
        build->m_Version = "0.3.1";
        build->runtimeClassHashes[4].value = Hash128(1, 2);
        build->m_GraphicsAPIs = {8, 11};
        EXPECT_TRUE(b.Produce(ClassID(GraphicsSettings), kGraphicsSettings + 1));
        EXPECT_TRUE(b.Produce(ClassID(QualitySettings), kQualitySettings + 1));
        EXPECT_TRUE(b.Produce(ClassID(RuntimeInitializeOnLoadManager), kRuntimeInitializeOnLoadManager + 1));
        auto* tags = static_cast<TagManager*>(b.Produce(ClassID(TagManager), kTagManager + 1));
        tags->RegisterTag(20000, "Enemy");
        std::string error;
        EXPECT_TRUE(b.WriteToFile(path, typeTrees, &error)) << error;
        b.DestroyObjects();
        return path;
    }
};
} // namespace

TEST_F(GlobalManagers, LoadIntoTheirSlotsWithTheValuesWritten)
{
    for (bool typeTrees : {true, false})
    {
        SCOPED_TRACE(typeTrees ? "with type trees" : "without type trees");
        const std::string path = BuildGlobalManagers(false, typeTrees);
        LogCapture log;
        ASSERT_EQ(LoadGlobalGameManagers(path), "");
        EXPECT_TRUE(log.ExpectNothing());
        PlayerSettings& s = GetPlayerSettings();
        EXPECT_EQ(s.productName, "Orvan Sample");
        EXPECT_EQ(s.companyName, "Orvan");
        EXPECT_EQ(s.bundleIdentifier, "org.orvan.sample");
        EXPECT_EQ(s.bundleVersion, "1.0");
        EXPECT_EQ(s.defaultScreenOrientation, 3);
        EXPECT_EQ(s.defaultScreenWidth, 1024);
        EXPECT_EQ(s.productGUID.data[3], 0xABCDEF01u);
        EXPECT_FLOAT_EQ(s.cursorHotspot.x, 4.5f);
        EXPECT_FALSE(s.m_SupportedAspectRatios.ratio5x4);
        EXPECT_TRUE(s.m_SupportedAspectRatios.ratio16x9);
        // The repairs of every load.
        EXPECT_EQ(s.m_StackTraceTypes, (std::vector<int32_t>{2, 2, 2, 1, 1, 1}));
        EXPECT_EQ(s.m_RenderingPath, 3);
        EXPECT_EQ(s.m_ActiveColorSpace, 1);
        EXPECT_EQ(s.macFullscreenMode, 1);
        ASSERT_EQ(s.preloadedAssets.size(), 1u);
        SerializedObjectIdentifier target;
        ASSERT_TRUE(GetPersistentManager().InstanceIDToSerializedObjectIdentifier(s.preloadedAssets[0].GetInstanceID(), target));
        EXPECT_EQ(GetPersistentManager().PathIDToPathName(target.serializedFileIndex), "sharedassets0.assets");
        EXPECT_EQ(target.localIdentifierInFile, 7);

        BuildSettings& build = GetBuildSettings();
        EXPECT_EQ(build.scenes.size(), 2u);
        EXPECT_EQ(build.GetLevelName(1), "level1");
        EXPECT_EQ(build.m_Version, "0.3.1");
        EXPECT_EQ(build.GetClassHash(4), Hash128(1, 2));
        EXPECT_EQ(build.m_GraphicsAPIs, (std::vector<int32_t>{8, 11}));
        EXPECT_TRUE(GetManagerIfExists(kInputManager)->Is<InputManager>());
        EXPECT_TRUE(GetManagerIfExists(kRuntimeInitializeOnLoadManager));
        // Slots outside the essential six are left for the later loader.
        EXPECT_EQ(GetManagerIfExists(kTimeManager), nullptr);
        EXPECT_EQ(GetManagerIfExists(kTagManager), nullptr);
        TearDown();
    }
}

TEST_F(GlobalManagers, AWronglyTypedManagerStopsTheLoadWithItsSlot)
{
    const std::string path = BuildGlobalManagers(true);
    EXPECT_EQ(LoadGlobalGameManagers(path),
              "Failed to load InputManager (internal index #1).\r\nMost likely data file is corrupted, or built with mismatching\r\n"
              "editor and platform support versions.");
    EXPECT_TRUE(GetManagerIfExists(kPlayerSettings));
    EXPECT_EQ(GetManagerIfExists(kBuildSettings), nullptr);
}

TEST_F(GlobalManagers, AMissingFileFailsAtTheFirstSlot)
{
    EXPECT_EQ(LoadGlobalGameManagers(LoadingTestFolder() + "/nothing"),
              "Failed to load PlayerSettings (internal index #0).\r\nMost likely data file is corrupted, or built with mismatching\r\n"
              "editor and platform support versions.");
}

TEST_F(GlobalManagers, AssetLoaderStoresTheOtherManagersAndNeedsPreloadData)
{
    const std::string path = BuildGlobalManagers(false);
    ASSERT_EQ(LoadGlobalGameManagers(path), "");
    EXPECT_EQ(LoadGlobalGameManagerAssets(path, LoadingTestFolder() + "/globalgamemanagers.assets", 0xFFFFFFFFu),
              "PreloadData is missing. It should always be there.");
    ASSERT_TRUE(GetManagerIfExists(kTimeManager));
    EXPECT_FLOAT_EQ(GetTimeManager().GetFixedDeltaTime(), 0.01f);
    EXPECT_FLOAT_EQ(GetTimeManager().GetTimeScale(), 2.0f);
    auto* tags = static_cast<TagManager*>(GetManagerIfExists(kTagManager));
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->TagNameToNumber("Enemy"), 20000);
    // Slots whose class this program lacks stay empty; per-scene slots are never touched.
    EXPECT_EQ(GetManagerIfExists(kNavMeshAreas), nullptr);
    EXPECT_EQ(GetManagerIfExists(kRenderSettings), nullptr);
}

TEST_F(GlobalManagers, IndependentReaderAgreesWithTheEngineOnTheWrittenFile)
{
    const std::string path = BuildGlobalManagers(false);
    std::string python;
    if (!RunPythonSerializedFileSummary(path, python))
        GTEST_SKIP() << "python3 is not available";
    std::unique_ptr<SerializedFileSource> source = OpenSerializedFileSource(path);
    ASSERT_TRUE(source);
    SerializedFileContents c;
    ASSERT_EQ(ParseSerializedFile(*source, 0, UINT64_MAX, path.c_str(), 0, c), 0);
    EXPECT_EQ(python, SummarizeSerializedFile(c));
    EXPECT_NE(python.find("node 1 string productName -1 "), std::string::npos);
    EXPECT_NE(python.find("external sharedassets0.assets 0"), std::string::npos);
}

TEST(PlayerSettings, OldFieldNamesAreReadThroughTheirRenames)
{
    const std::string path = LoadingTestFolder() + "/old";
    SerializedFileBuilder b(path);
    auto* s = static_cast<PlayerSettings*>(b.Produce(ClassID(PlayerSettings), 1));
    s->bundleIdentifier = "org.orvan.old";
    s->submitAnalytics = false;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(b.Write(bytes, true));
    b.DestroyObjects();
    // The same data under the old names.
    MemorySerializedFileSource source(bytes.data(), bytes.size());
    SerializedFileContents c;
    ASSERT_EQ(ParseSerializedFile(source, 0, UINT64_MAX, "old", 0, c), 0);
    SerializedFileWriter w;
    SerializedTypeTree tree = c.types[0].tree;
    for (auto& n : tree.nodes)
    {
        const std::string name = tree.GetName(n.nameStrOffset);
        if (name == "bundleIdentifier")
            n.nameStrOffset = tree.Intern("iPhoneBundleIdentifier");
        else if (name == "submitAnalytics")
            n.nameStrOffset = tree.Intern("enableHWStatistics");
    }
    const int32_t type = w.AddType(ClassID(PlayerSettings), tree);
    w.objects.push_back({1, type, std::vector<uint8_t>(bytes.begin() + c.objects[0].byteStart,
                                                        bytes.begin() + c.objects[0].byteStart + c.objects[0].byteSize)});
    ASSERT_TRUE(w.Write(bytes));
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    LogCapture log;
    auto* loaded = dynamic_cast<PlayerSettings*>(FindObjectOrLoad(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path, 1)));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->bundleIdentifier, "org.orvan.old");
    EXPECT_FALSE(loaded->submitAnalytics);
    EXPECT_TRUE(log.ExpectNothing());
    DestroyObject(loaded);
}

TEST(PlayerSettings, AutorotationByOrientation)
{
    Object* o = CreateObjectFromCode(ClassID(PlayerSettings));
    auto* s = static_cast<PlayerSettings*>(o);
    s->allowedAutorotateToLandscapeRight = false;
    EXPECT_TRUE(s->GetAutorotationAllowed(0));
    EXPECT_FALSE(s->GetAutorotationAllowed(2));
    LogCapture log;
    EXPECT_FALSE(s->GetAutorotationAllowed(4));
    EXPECT_TRUE(log.ExpectMessages({"orientation out of range"}));
    s->m_ActiveColorSpace = 1;
    EXPECT_EQ(s->GetDesiredColorSpace(false), 0);
    EXPECT_EQ(s->GetDesiredColorSpace(true), 1);
    DestroyObject(o);
}

TEST(PlayerSettings, ActiveColorSpaceComesFromTheLoadedSettings)
{
    ASSERT_EQ(GetManagerIfExists(kPlayerSettings), nullptr);
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);
    Object* o = CreateObjectFromCode(ClassID(PlayerSettings));
    auto* s = static_cast<PlayerSettings*>(o);
    s->m_ActiveColorSpace = kLinearColorSpace;
    SetManager(kPlayerSettings, o);
    EXPECT_EQ(GetActiveColorSpace(), kGammaColorSpace);   // no sRGB support reported
    SetGraphicsCapsSRGBSupport(true);
    EXPECT_EQ(GetActiveColorSpace(), kLinearColorSpace);
    SetGraphicsCapsSRGBSupport(false);
    SetManager(kPlayerSettings, nullptr);
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);
    EXPECT_EQ(GetCachedColorSpace(), kLinearColorSpace);  // the last value found
    DestroyObject(o);
}

TEST(BuildSettings, FindsScenesByBareNameOrShortPath)
{
    Object* o = CreateObjectFromCode(ClassID(BuildSettings));
    auto* b = static_cast<BuildSettings*>(o);
    b->scenes = {"Assets/Scenes/Main.scene", "Other/Main.scene", "Loose", "Assets/a.b/Level"};
    b->AwakeAfterLoad(3);
    const std::pair<const char*, int32_t> cases[] = {
        {"Main", 0}, {"main", 0}, {"Scenes/Main", 0}, {"scenes/MAIN", 0}, {"Assets/Scenes/Main", -1},
        {"Loose", 2}, {"", 2}, {"Level", 3}, {"a.b/Level", 3}, {"Missing", -1},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(b->FindSceneIndex(name), index) << name;
    EXPECT_EQ(b->GetLevelName(0), "level0");
    EXPECT_EQ(b->GetLevelName(-1), "");
    EXPECT_EQ(b->GetLevelName(4), "");
    EXPECT_EQ(b->GetClassHash(99), Hash128());
    EXPECT_EQ(b->m_Version, "1.6.0");
    DestroyObject(o);
}

TEST(TextAsset, ContentKeepsEveryByte)
{
    const std::string path = LoadingTestFolder() + "/texts";
    SerializedFileBuilder b(path);
    auto* t = static_cast<TextAsset*>(b.Produce(ClassID(TextAsset), 5));
    const core::string content("ab\0cd\xff", 6);
    t->SetScript(content);
    t->SetName("config");
    t->SetPathName("Assets/Config/config.json");
    ASSERT_TRUE(b.Produce(ClassID(TextAsset), 9));
    ASSERT_TRUE(b.WriteToFile(path, true));
    b.DestroyObjects();
    GetPersistentManager().LoadFileCompletely(path);
    auto* loaded = dynamic_cast<TextAsset*>(FindObjectByInstanceID(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path, 5)));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->IsPersistent());
    EXPECT_EQ(loaded->GetScript(), content);
    EXPECT_EQ(loaded->GetText(), "ab");
    EXPECT_STREQ(loaded->GetName(), "config");
    EXPECT_EQ(loaded->GetPathName(), "Assets/Config/config.json");
    auto* empty = dynamic_cast<TextAsset*>(FindObjectByInstanceID(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path, 9)));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetText(), "");
    DestroyObject(loaded);
    DestroyObject(empty);
}
