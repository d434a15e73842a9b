/*
 * Builds small serialized files with SerializedFileBuilder, loads them back through the engine's
 * loaders, and checks which managers and assets appear and with what values. The GlobalManagers
 * fixture writes one managers file that its tests load directly, damage, or rewrite into format
 * version 9. Loaded managers live in slots shared by the whole process, so a test that fills a
 * slot has to leave it empty for the next one. The remaining tests need no such file and check
 * PlayerSettings, BuildSettings and TextAsset on objects made from code or from files of their
 * own.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/GlobalGameManagers.h"
#include "Runtime/Loading/Settings/InputManager.h"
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
    // Empties the manager slots, which outlive a test. ActiveColorSpaceComesFromTheLoadedSettings
    // asserts that the PlayerSettings slot starts empty and would stop there if a manager were
    // left behind.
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
        // The path is the same on every call, so a second build replaces the file of the first.
        const std::string path = LoadingTestFolder() + "/globalgamemanagers";
        SerializedFileBuilder b(path);
        // A manager's local identifier is its slot plus one, and the loader finds it by that
        // number. PlayerSettings has slot 0 and gets identifier 1, InputManager has slot 1 and
        // gets identifier 2.
        auto* settings = static_cast<PlayerSettings*>(b.Produce(ClassID(PlayerSettings), kPlayerSettings + 1));
        settings->productName = "Orvan Sample";
        settings->companyName = "Orvan";
        settings->defaultScreenOrientation = 3;
        settings->bundleIdentifier = "org.orvan.sample";
        // Only three entries are written, so that the load has to fill the list up to six.
        settings->m_StackTraceTypes = {2, 2, 2};
        // The values 7 and 5 here, and the 0 for macFullscreenMode below, are ones the load does
        // not keep. The first test expects 3, 1 and 1 in their place.
        settings->m_RenderingPath = 7;
        settings->m_ActiveColorSpace = 5;
        settings->macFullscreenMode = 0;
        settings->cursorHotspot.x = 4.5f;
        settings->m_SupportedAspectRatios.ratio5x4 = false;
        // Refers to local identifier 7 in another file, which puts sharedassets0.assets among the
        // externals of this one. The pointer checks and the comparison with the Python reader
        // depend on that entry.
        settings->preloadedAssets.push_back(PPtr<Object>::FromInstanceID(SerializedFileBuilder::ReferenceTo("sharedassets0.assets", 7)));
        settings->productGUID.data[3] = 0xABCDEF01u;
        // With swapInput the identifier stays that of the input manager while the class is
        // TimeManager. The loader therefore finds an object at the expected place, but of the
        // wrong class.
        EXPECT_TRUE(b.Produce(swapInput ? ClassID(TimeManager) : ClassID(InputManager), kInputManager + 1));
        // This manager and the TagManager below are not among those LoadGlobalGameManagers fills.
        // They are in the file so that tests can see the first loader leave them alone and
        // LoadGlobalGameManagerAssets pick them up.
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
        // The built objects go before the path is handed out, so what a test later finds in the
        // slots was created from the file.
        b.DestroyObjects();
        return path;
    }
};
} // namespace

// Runs the same checks on a file with type trees and on one without, since the values must come
// out alike whether or not the file describes its own layout.
TEST_F(GlobalManagers, LoadIntoTheirSlotsWithTheValuesWritten)
{
    for (bool typeTrees : {true, false})
    {
        // Adds the name of the pass to each failure message, as both passes share the same
        // assertions.
        SCOPED_TRACE(typeTrees ? "with type trees" : "without type trees");
        const std::string path = BuildGlobalManagers(false, typeTrees);
        // The capture starts before the load, so the repairs checked below must happen without a
        // log message.
        LogCapture log;
        // An empty string means success. This is an ASSERT because the code below uses the
        // managers through references and needs their slots filled.
        ASSERT_EQ(LoadGlobalGameManagers(path), "");
        EXPECT_TRUE(log.ExpectNothing());
        PlayerSettings& s = GetPlayerSettings();
        EXPECT_EQ(s.productName, "Orvan Sample");
        EXPECT_EQ(s.companyName, "Orvan");
        EXPECT_EQ(s.bundleIdentifier, "org.orvan.sample");
        // The builder never sets bundleVersion, defaultScreenWidth or ratio16x9, so these checks
        // show that untouched defaults survive the round trip next to changed fields.
        EXPECT_EQ(s.bundleVersion, "1.0");
        EXPECT_EQ(s.defaultScreenOrientation, 3);
        EXPECT_EQ(s.defaultScreenWidth, 1024);
        EXPECT_EQ(s.productGUID.data[3], 0xABCDEF01u);
        EXPECT_FLOAT_EQ(s.cursorHotspot.x, 4.5f);
        EXPECT_FALSE(s.m_SupportedAspectRatios.ratio5x4);
        EXPECT_TRUE(s.m_SupportedAspectRatios.ratio16x9);
        // The repairs of every load.
        EXPECT_EQ(s.m_StackTraceTypes, (std::vector<int32_t>{2, 2, 2, 1, 1, 1}));
        // The builder wrote 7 for the rendering path, 5 for the color space and 0 for the
        // fullscreen mode.
        EXPECT_EQ(s.m_RenderingPath, 3);
        EXPECT_EQ(s.m_ActiveColorSpace, 1);
        EXPECT_EQ(s.macFullscreenMode, 1);
        ASSERT_EQ(s.preloadedAssets.size(), 1u);
        SerializedObjectIdentifier target;
        // The loaded pointer holds an instance ID of this process, not the number pair from the
        // file. Mapping it back to file and local identifier shows that the reference was kept,
        // though this test writes no sharedassets0.assets.
        ASSERT_TRUE(GetPersistentManager().InstanceIDToSerializedObjectIdentifier(s.preloadedAssets[0].GetInstanceID(), target));
        EXPECT_EQ(GetPersistentManager().PathIDToPathName(target.serializedFileIndex), "sharedassets0.assets");
        EXPECT_EQ(target.localIdentifierInFile, 7);

        BuildSettings& build = GetBuildSettings();
        EXPECT_EQ(build.scenes.size(), 2u);
        // Level names come from the scene's index, not from its path: scene 1 is Main.scene, yet
        // its level is "level1".
        EXPECT_EQ(build.GetLevelName(1), "level1");
        EXPECT_EQ(build.m_Version, "0.3.1");
        EXPECT_EQ(build.GetClassHash(4), Hash128(1, 2));
        EXPECT_EQ(build.m_GraphicsAPIs, (std::vector<int32_t>{8, 11}));
        EXPECT_TRUE(GetManagerIfExists(kInputManager)->Is<InputManager>());
        EXPECT_TRUE(GetManagerIfExists(kRuntimeInitializeOnLoadManager));
        // Slots outside the essential six are left for the later loader.
        EXPECT_EQ(GetManagerIfExists(kTimeManager), nullptr);
        EXPECT_EQ(GetManagerIfExists(kTagManager), nullptr);
        // The second pass has to start with empty slots, or its checks could pass on managers left
        // by the first. If an ASSERT returns earlier, the framework's own TearDown call still
        // cleans up.
        TearDown();
    }
}

// Slots are filled in ascending order and the first failure ends the load. PlayerSettings in slot
// 0 is therefore present afterwards, while BuildSettings, which comes after the bad slot, is not.
TEST_F(GlobalManagers, AWronglyTypedManagerStopsTheLoadWithItsSlot)
{
    const std::string path = BuildGlobalManagers(true);
    // The message names the class the slot expects, not the TimeManager that was found there.
    EXPECT_EQ(LoadGlobalGameManagers(path),
              "Failed to load InputManager (internal index #1).\r\nMost likely data file is corrupted, or built with mismatching\r\n"
              "editor and platform support versions.");
    EXPECT_TRUE(GetManagerIfExists(kPlayerSettings));
    EXPECT_EQ(GetManagerIfExists(kBuildSettings), nullptr);
}

// A file that cannot be opened gives no error of its own: it shows up as a failure to load the
// manager of slot 0.
TEST_F(GlobalManagers, AMissingFileFailsAtTheFirstSlot)
{
    EXPECT_EQ(LoadGlobalGameManagers(LoadingTestFolder() + "/nothing"),
              "Failed to load PlayerSettings (internal index #0).\r\nMost likely data file is corrupted, or built with mismatching\r\n"
              "editor and platform support versions.");
}

// The two loaders run in sequence on the same file: the first fills the essential slots, the
// second the others it can.
TEST_F(GlobalManagers, AssetLoaderStoresTheOtherManagersAndNeedsPreloadData)
{
    const std::string path = BuildGlobalManagers(false);
    ASSERT_EQ(LoadGlobalGameManagers(path), "");
    // The assets file named here is never written by this test, so the call ends with the
    // PreloadData error. The checks after it show that the managers were stored before that error
    // was returned.
    EXPECT_EQ(LoadGlobalGameManagerAssets(path, LoadingTestFolder() + "/globalgamemanagers.assets", 0xFFFFFFFFu),
              "PreloadData is missing. It should always be there.");
    // GetTimeManager returns a reference, so the slot must be known to be filled before the values
    // are read.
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

namespace
{
// The same managers in format version 9 (nested type trees); PlayerSettings'
// tree ends with the extra int fields (in groups, as a node holds at most 5,000
// children), and its data with their values.
std::vector<uint8_t> ToVersion9(const std::vector<uint8_t>& bytes, const std::vector<std::string>& extraFields)
{
    // The source reads straight from the bytes of the caller, which must stay alive during the
    // parse. A result of 0 means success.
    MemorySerializedFileSource source(bytes.data(), bytes.size());
    SerializedFileContents c;
    EXPECT_EQ(ParseSerializedFile(source, 0, UINT64_MAX, "v17", 0, c), 0);
    // Each call on the builder appends to the output, so the order of calls is the file layout:
    // header fields, types, objects, externals. A count is written before the entries it covers.
    LegacyFileBuilder b(9);
    b.Text(c.engineVersion).I32(9).I32(int32_t(c.types.size()));
    for (const auto& [key, type] : c.types)
    {
        const SerializedTypeTree& t = type.tree;
        const bool extra = type.classID == ClassID(PlayerSettings);
        // A parsed tree is a flat list with depths, while the nested format stores a child count
        // with each node. The counts are worked out first, with a stack of the nodes still open.
        // Depths 0, 1, 2, 1 give the counts 2, 1, 0, 0.
        std::vector<uint32_t> children(t.nodes.size(), 0);
        std::vector<size_t> open;
        for (size_t i = 0; i < t.nodes.size(); ++i)
        {
            // Closes siblings and deeper nodes, which leaves the parent on top. For the last node
            // of depths 0, 1, 2, 1 both the depth 2 and the depth 1 node are popped, and the root
            // gets the child.
            while (!open.empty() && t.nodes[open.back()].depth >= t.nodes[i].depth)
                open.pop_back();
            if (!open.empty())
                ++children[open.back()];
            open.push_back(i);
        }
        const size_t kGroup = 2000;
        // Rounds up, so a partly filled last group still counts: 160,000 names give 80 groups,
        // 2,001 names would give 2.
        const size_t groups = (extraFields.size() + kGroup - 1) / kGroup;
        // The root's count is written before its children, so the groups have to be added now,
        // though their nodes follow at the very end.
        if (extra)
            children[0] += uint32_t(groups);
        b.I32(type.classID);
        for (size_t i = 0; i < t.nodes.size(); ++i)
        {
            const SerializedTypeTreeNode& n = t.nodes[i];
            // The child count must be the last field of the node, since the node's children follow
            // directly after it.
            b.Text(t.GetTypeName(i)).Text(t.GetFieldName(i)).I32(n.byteSize).I32(n.index).I32(n.isArray).I32(n.version);
            b.U32(n.metaFlags).U32(children[i]);
        }
        // Nodes are stored depth first, so whatever comes after the last real node can be a
        // further child of the root. Each group states its size in advance: 2,000 ints make 8,000
        // bytes.
        for (size_t g = 0; extra && g < groups; ++g)
        {
            const size_t count = std::min(kGroup, extraFields.size() - g * kGroup);
            b.NestedNode("Extra", ("extra" + std::to_string(g)).c_str(), int32_t(4 * count), 1, uint32_t(count));
            for (size_t i = 0; i < count; ++i)
                b.NestedNode("int", extraFields[g * kGroup + i].c_str(), 4, 1, 0);
        }
    }
    b.U32(0);
    b.I32(int32_t(c.objects.size()));
    for (const SerializedObjectEntryData& o : c.objects)
    {
        // Rounds the start up to a multiple of 8, so 13 becomes 16. The resize fills the gap with
        // zeros.
        const size_t start = (b.data.size() + 7) & ~size_t(7);
        b.data.resize(start);
        b.data.insert(b.data.end(), bytes.begin() + o.byteStart, bytes.begin() + o.byteStart + o.byteSize);
        const int32_t classID = c.types[o.typeKey].classID;
        // Adds four bytes for each extra int, every byte being 7. They go behind the copied data
        // because the extra nodes end the tree; 160,000 names add 640,000 bytes.
        if (classID == ClassID(PlayerSettings))
            b.data.resize(b.data.size() + 4 * extraFields.size(), 7);
        // The size is measured after the extra bytes are added, so it covers them. The class is
        // stored with the object itself here, as 32 and again as 16 bits.
        b.I32(int32_t(o.localIdentifier)).U32(uint32_t(start)).U32(uint32_t(b.data.size() - start)).I32(classID);
        b.I16(int16_t(classID)).I16(-1);
    }
    b.I32(int32_t(c.externals.size()));
    // The object data was copied unchanged, so the externals keep their order and number as well.
    for (const SerializedExternalEntry& e : c.externals)
        b.Text("").Hash().I32(e.type).Text(e.path);
    b.Text("");
    return b.Build();
}
} // namespace

// Checks that the version 9 reader copes with a huge number of distinct names and still puts the
// known fields where they belong.
TEST_F(GlobalManagers, LoadFromAnOldFileWithTensOfThousandsOfFieldNames)
{
    // Many long names that differ only at their end: a reader that looks for
    // each name among those already read needs minutes for them.
    std::vector<std::string> names;
    for (int i = 0; i < 160000; ++i)
        names.push_back(std::string(100, 'x') + std::to_string(i));
    const std::string path = BuildGlobalManagers(false);
    std::vector<uint8_t> bytes;
    {
        // The block closes the source before the file is written again: oldPath below is the same
        // path as the one being read.
        std::unique_ptr<SerializedFileSource> source = OpenSerializedFileSource(path);
        ASSERT_TRUE(source);
        bytes.resize(source->GetLength());
        ASSERT_TRUE(source->ReadAt(0, bytes.data(), bytes.size()));
    }
    bytes = ToVersion9(bytes, names);
    const std::string oldPath = LoadingTestFolder() + "/globalgamemanagers";
    FILE* f = fopen(oldPath.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    // Confirms that the names really reached the file. Their text alone is about 16.8 million
    // bytes, and the node records and extra values bring it above 20 million.
    ASSERT_GT(bytes.size(), 20000000u);

    LogCapture log;
    ASSERT_EQ(LoadGlobalGameManagers(oldPath), "");
    EXPECT_TRUE(log.ExpectNothing());
    // The extra fields match nothing in PlayerSettings, so the reader must step over them without
    // a message and still deliver the known values. BuildSettings shows that later objects are
    // found too.
    EXPECT_EQ(GetPlayerSettings().productName, "Orvan Sample");
    EXPECT_EQ(GetBuildSettings().m_Version, "0.3.1");
    SerializedFile* file = GetPersistentManager().GetSerializedFile(oldPath);
    ASSERT_TRUE(file);
    // Makes sure the old format was what got loaded, not the newer file that stood at this path
    // before.
    EXPECT_EQ(file->GetContents().formatVersion, 9u);
}

// Compares two separate readers through a text summary of the file, so an error shared by the
// engine's writer and its own reader does not go unnoticed.
TEST_F(GlobalManagers, IndependentReaderAgreesWithTheEngineOnTheWrittenFile)
{
    const std::string path = BuildGlobalManagers(false);
    std::string python;
    // GTEST_SKIP returns from the test, so without Python the rest is not run and the test counts
    // as skipped, not failed.
    if (!RunPythonSerializedFileSummary(path, python))
        GTEST_SKIP() << "python3 is not available";
    std::unique_ptr<SerializedFileSource> source = OpenSerializedFileSource(path);
    ASSERT_TRUE(source);
    SerializedFileContents c;
    ASSERT_EQ(ParseSerializedFile(*source, 0, UINT64_MAX, path.c_str(), 0, c), 0);
    EXPECT_EQ(python, SummarizeSerializedFile(c));
    // Two summaries that are both empty would also be equal. These searches make sure the text
    // holds a known field and the external file.
    EXPECT_NE(python.find("node 1 string productName -1 "), std::string::npos);
    EXPECT_NE(python.find("external sharedassets0.assets 0"), std::string::npos);
}

// Writes current data, renames two fields in its type tree, and expects the values under their
// present names. The object's bytes hold no field names, so they can be reused unchanged.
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
    // A copy, because the names in it are changed while the parsed contents stay as they were.
    SerializedTypeTree tree = c.types[0].tree;
    for (auto& n : tree.nodes)
    {
        // The name is copied into its own string, so it stays valid while Intern adds to the
        // tree's names.
        const std::string name = tree.GetName(n.nameStrOffset);
        if (name == "bundleIdentifier")
            n.nameStrOffset = tree.Intern("iPhoneBundleIdentifier");
        else if (name == "submitAnalytics")
            n.nameStrOffset = tree.Intern("enableHWStatistics");
    }
    const int32_t type = w.AddType(ClassID(PlayerSettings), tree);
    // The object's bytes have to be copied out here: the Write below stores its result in the same
    // vector they come from.
    w.objects.push_back({1, type, std::vector<uint8_t>(bytes.begin() + c.objects[0].byteStart,
                                                        bytes.begin() + c.objects[0].byteStart + c.objects[0].byteSize)});
    ASSERT_TRUE(w.Write(bytes));
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    LogCapture log;
    // Nothing has loaded the object yet, so the lookup by instance ID has to read it from the
    // file.
    auto* loaded = dynamic_cast<PlayerSettings*>(FindObjectOrLoad(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path, 1)));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->bundleIdentifier, "org.orvan.old");
    EXPECT_FALSE(loaded->submitAnalytics);
    EXPECT_TRUE(log.ExpectNothing());
    DestroyObject(loaded);
}

// Orientation 2 follows the landscape right flag, the only one turned off here, and orientation 0
// stays allowed. Orientation 4 is past the range and gives false together with a message.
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
    // Without support the answer is 0 although the settings ask for 1.
    EXPECT_EQ(s->GetDesiredColorSpace(false), 0);
    EXPECT_EQ(s->GetDesiredColorSpace(true), 1);
    DestroyObject(o);
}

// Follows the active color space through three states: no settings, settings without sRGB support,
// and settings with it.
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
    // Support is a process-wide setting and has to be put back for other tests.
    // GetActiveColorSpace is not called before the slot is cleared, as it would then find gamma
    // and replace the cached linear value expected below.
    SetGraphicsCapsSRGBSupport(false);
    // The slot is emptied before the object is destroyed, so it never holds a destroyed object.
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
    // The scene list has to be complete before this call, as the lookups below run on the awakened
    // object.
    b->AwakeAfterLoad(3);
    // A scene is found by its bare name or by its path without the first folder, both without
    // extension and in any case; the full path is not accepted. Of two equal names the first wins,
    // so "Main" gives 0. "Loose" has no folder, so its short path is empty and "" finds index 2.
    // The dot in "a.b" belongs to a folder and cuts nothing off.
    const std::pair<const char*, int32_t> cases[] = {
        {"Main", 0}, {"main", 0}, {"Scenes/Main", 0}, {"scenes/MAIN", 0}, {"Assets/Scenes/Main", -1},
        {"Loose", 2}, {"", 2}, {"Level", 3}, {"a.b/Level", 3}, {"Missing", -1},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(b->FindSceneIndex(name), index) << name;
    EXPECT_EQ(b->GetLevelName(0), "level0");
    // Indices just outside the four scenes, -1 and 4, give an empty name. An unknown class in the
    // same way gives a default hash.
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
    // The length is given because the text has a zero byte inside; without it the string would end
    // after "ab".
    const core::string content("ab\0cd\xff", 6);
    t->SetScript(content);
    t->SetName("config");
    t->SetPathName("Assets/Config/config.json");
    // A second asset with nothing set covers the empty text.
    ASSERT_TRUE(b.Produce(ClassID(TextAsset), 9));
    ASSERT_TRUE(b.WriteToFile(path, true));
    b.DestroyObjects();
    GetPersistentManager().LoadFileCompletely(path);
    // FindObjectByInstanceID is used instead of FindObjectOrLoad, so the object is only found if
    // LoadFileCompletely has already created it.
    auto* loaded = dynamic_cast<TextAsset*>(FindObjectByInstanceID(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path, 5)));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->IsPersistent());
    EXPECT_EQ(loaded->GetScript(), content);
    // GetText stops at the first zero byte, while GetScript returns all six bytes.
    EXPECT_EQ(loaded->GetText(), "ab");
    EXPECT_STREQ(loaded->GetName(), "config");
    EXPECT_EQ(loaded->GetPathName(), "Assets/Config/config.json");
    auto* empty = dynamic_cast<TextAsset*>(FindObjectByInstanceID(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path, 9)));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetText(), "");
    DestroyObject(loaded);
    DestroyObject(empty);
}
