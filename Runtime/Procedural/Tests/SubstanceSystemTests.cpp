// Generation through the processing system over the kit: linking, computing,
// integrating into the textures, sharing a link, the disk cache and a worker thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Platform/Foundation/Folders.h"
#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"
#include "Runtime/Procedural/Tests/ProceduralTestWorld.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"

namespace
{
// The system is built without a worker thread, so all work happens inside Update on the test's
// thread and the number of updates is repeatable. The destructor destroys the package and
// uninstalls the system before the members go, the system ahead of the device it was built after.
// Tests must destroy their materials before they end, because the package they refer to goes in
// that destructor.
struct SubstanceSystemTest : ::testing::Test
{
    ProceduralTestDevice device;
    SubstanceSystem system{false};
    SubstanceArchive* package = MakeTestPackage();

    SubstanceSystemTest() { SetSubstanceSystem(&system); }
    ~SubstanceSystemTest() override
    {
        DestroyObject(package);
        SetSubstanceSystem(nullptr);
    }

    // The 4 x 4 checker of 2 x 2 cells the test package's inputs give: red where
    // column + row is even, blue elsewhere, row 0 first.
    static std::vector<ColorRGBA32> ExpectedChecker()
    {
        // Integer division gives the cell: pixel (2, 1) lies in cell (1, 0), whose sum is odd, so
        // it is blue, while pixel (3, 3) lies in cell (1, 1) and is red.
        std::vector<ColorRGBA32> pixels;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                pixels.push_back((x / 2 + y / 2) % 2 == 0 ? ColorRGBA32(255, 0, 0, 255) : ColorRGBA32(0, 0, 255, 255));
        return pixels;
    }
    static std::vector<ColorRGBA32> Pixels(ProceduralMaterial* m)
    {
        ProceduralTexture* t = m->GetTextures()[0];
        std::vector<ColorRGBA32> pixels(16);
        // Four pixels of four bytes make the row length of 16.
        ImageView view(4, 4, 16, 4, pixels.data());
        // A texture that is gone or cannot be read gives an empty list. That never equals the 16
        // expected pixels, so the comparison fails instead of using an untouched buffer.
        if (!t || !t->ExtractImage(view, 0, false, 0))
            pixels.clear();
        return pixels;
    }
};

bool SamePixels(const std::vector<ColorRGBA32>& a, const std::vector<ColorRGBA32>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a)
            return false;
    return true;
}
}

// Follows one material from loading to a finished texture, then changes an input and generates
// again through the same handle.
TEST_F(SubstanceSystemTest, AMaterialGeneratedAtLoadShowsTheKitsCheckerInItsTexture)
{
    LogCapture log;
    ProceduralMaterial* m = MakeTestMaterial(package);
    // Awaking the material has queued the generation already, before the first update.
    EXPECT_EQ(m->PendingGenerations(), 1);
    // Loading job, link, compute, integrate, fence: four updates.
    EXPECT_EQ(DrainSubstanceSystem(system), 4);
    EXPECT_FALSE(system.IsProcessing());
    EXPECT_EQ(m->PendingGenerations(), 0);
    ProceduralTexture* t = m->GetTextures()[0];
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetOutputDescription().uploadState, ProceduralOutputDescription::kGeneratedUploaded);
    EXPECT_EQ(t->GetGLWidth(), 4);
    // A readable RAW output keeps exactly its level 0.
    EXPECT_EQ(t->GetBakedData().size(), 4u * 4u * 4u);
    EXPECT_TRUE(SamePixels(Pixels(m), ExpectedChecker()));
    const ProceduralMaterialData& d = m->GetData();
    // The material keeps its linked data after generating, but the use count of 0 shows that no
    // computation holds it any more.
    EXPECT_TRUE(d.Has(ProceduralMaterialData::kLinked) == false);
    ASSERT_TRUE(d.linkedData);
    EXPECT_EQ(d.linkedData->GetUseCount(), 0);
    EXPECT_FALSE(d.Has(ProceduralMaterialData::kRegenerateAll));
    // The release that followed the first generation left the handle at its idle budget (1 byte).
    const uint8_t* record = substanceHandleAppliedHardwareResources(m->GetKitHandle());
    uint64_t budget = 0;
    // The record is an array of bytes, so the 64-bit budget at offset 72 is copied out rather than
    // read through a cast pointer.
    std::memcpy(&budget, record + 72, 8);
    EXPECT_EQ(budget, 1u);
    EXPECT_EQ(record[4], 9);
    EXPECT_TRUE(log.ExpectNothing());

    // A changed input regenerates: colourB green.
    const float green[4] = {0, 1, 0, 1};
    m->SetInputValue("colourB", green);
    // SetInputValue only stores the value. The rebuild is what queues the generation that shows
    // it.
    m->RebuildTextures();
    DrainSubstanceSystem(system);
    std::vector<ColorRGBA32> expected = ExpectedChecker();
    // Red cells have a blue component of 0, so this test picks out only the cells painted with
    // colourB.
    for (ColorRGBA32& c : expected)
        if (c.b == 255)
            c = ColorRGBA32(0, 255, 0, 255);
    EXPECT_TRUE(SamePixels(Pixels(m), expected));
    DestroyTestMaterial(m);
}

TEST_F(SubstanceSystemTest, ReloadingAllTexturesRegeneratesProceduralOnesAfterTheOthers)
{
    ProceduralMaterial* m = MakeTestMaterial(package);
    DrainSubstanceSystem(system);
    ProceduralTexture* t = m->GetTextures()[0];
    ASSERT_TRUE(t);
    ASSERT_EQ(t->GetOutputDescription().uploadState, ProceduralOutputDescription::kGeneratedUploaded);

    // A stored input change shows only once the material generates again: the
    // reload of every texture does that, waiting for it to finish.
    const float green[4] = {0, 1, 0, 1};
    m->SetInputValue("colourB", green);
    EXPECT_TRUE(SamePixels(Pixels(m), ExpectedChecker()));
    // No drain follows this call. The checks below hold only if the reload queues the material and
    // also waits for its generation to end.
    Texture::ReloadAllTextures(true, true, false);
    EXPECT_FALSE(system.IsProcessing());
    EXPECT_EQ(m->PendingGenerations(), 0);
    EXPECT_EQ(t->GetOutputDescription().uploadState, ProceduralOutputDescription::kGeneratedUploaded);
    std::vector<ColorRGBA32> expected = ExpectedChecker();
    for (ColorRGBA32& c : expected)
        if (c.b == 255)
            c = ColorRGBA32(0, 255, 0, 255);
    EXPECT_TRUE(SamePixels(Pixels(m), expected));
    DestroyTestMaterial(m);
}

// Both materials are made before the first update and so are linked in one batch. The second half
// then adds a material with a wrong input to the same package.
TEST_F(SubstanceSystemTest, TwoMaterialsOfOnePrototypeShareTheirLinkAndAMissingInputBreaksOnlyItsMaterial)
{
    LogCapture log;
    // The counter belongs to the kit and is not reset between tests, so only the difference is
    // meaningful.
    const uint32_t pushes = substanceLinkerPushCount();
    ProceduralMaterial* a = MakeTestMaterial(package);
    ProceduralMaterial* b = MakeTestMaterial(package);
    DrainSubstanceSystem(system);
    ASSERT_TRUE(a->GetData().linkedData);
    EXPECT_EQ(a->GetData().linkedData, b->GetData().linkedData);
    // One reference for each material: the shared data must outlast whichever of the two is
    // destroyed first.
    EXPECT_EQ(a->GetData().linkedData->GetReferenceCount(), 2);
    // Two materials of the same prototype push the assembly twice, although they end up with one
    // link. Two different prototypes of one package, tested further down, push it once.
    EXPECT_EQ(substanceLinkerPushCount() - pushes, 2u);
    EXPECT_TRUE(SamePixels(Pixels(a), ExpectedChecker()));
    EXPECT_TRUE(SamePixels(Pixels(b), ExpectedChecker()));

    // A material whose input the linked graph lacks.
    ProceduralMaterial* missing = ProduceForTest<ProceduralMaterial>();
    missing->Reset();
    missing->SetName("missing");
    missing->SetSubstancePackage(PPtr<SubstanceArchive>(package));
    missing->GetData().prototypeName = "flat";
    // The "flat" graph has input 22 but no input 99, so packing the inputs fails at "ghost" and
    // nowhere else.
    missing->GetData().inputs = {TestInput("colour", 22, 3, {1, 1, 1, 1}, {30}), TestInput("ghost", 99, 0, {1}, {30})};
    ProceduralTexture* t = ProduceForTest<ProceduralTexture>();
    t->Reset();
    // The ull suffix makes the shift a 64-bit one. A plain int shifted by 32 would be undefined.
    t->GetOutputDescriptionForEdit().textureUID = (30ull << 32) | 30;
    t->GetOutputDescriptionForEdit().format = 1;
    t->AwakeAfterLoad(0);
    missing->GetTextures().push_back(PPtr<ProceduralTexture>(t));
    // Cleared after the objects are built and just before the material awakes, so the single
    // record expected below comes from this material's loading or generation.
    log.Clear();
    missing->AwakeAfterLoad(0);
    DrainSubstanceSystem(system);
    EXPECT_TRUE(missing->GetData().Has(ProceduralMaterialData::kBroken));
    const std::vector<CapturedLogRecord> records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "Failed to pack substances (SubstanceInputDesc)");
    EXPECT_EQ(records[0].instanceID, missing->GetInstanceID());
    // The good materials are destroyed after the broken one. Each call also destroys the textures
    // in its material's list, including the one made by hand above.
    DestroyTestMaterial(missing);
    DestroyTestMaterial(b);
    DestroyTestMaterial(a);
}

// Three materials with one hash share one cache file: the first writes it, the second is served
// from it, and the third meets a damaged copy and has it replaced.
TEST_F(SubstanceSystemTest, TheDiskCacheServesALaterMaterialAndADamagedFileIsGeneratedAgain)
{
    const std::string home = NewTestFolder("procedural-cache");
    // The order matters. The manager is shut down so that it starts again later, the variable is
    // changed, and only then is the remembered folder dropped, so the next lookup sees the new
    // home.
    ShutdownCachingManager();
    setenv("ORVAN_HOME", home.c_str(), 1);
    pal::ResetFolderCache();
    TestMaterialSetup setup;
    setup.behaviour = ProceduralMaterialData::kGenerateAtLoadCached;
    setup.hash = Hash128(0x0102030405060708ull, 0x090A0B0C0D0E0F00ull);
    ProceduralMaterial* first = MakeTestMaterial(package, setup);
    DrainSubstanceSystem(system);
    EXPECT_TRUE(first->GetData().Has(ProceduralMaterialData::kCacheWritten));
    const std::string folder = first->GetData().GetCacheFolder();
    // The hash's bytes in order, each in decimal: 8 7 6 5 4 3 2 1 0 15 14 ... 9.
    EXPECT_EQ(folder.substr(folder.rfind('/') + 1), "8765432101514131211109");
    // The file carries the output's number in the package, 10, and not the full 64-bit identifier.
    const std::string file = folder + "/10.cache";
    std::vector<std::string> listed;
    ASSERT_TRUE(ReadFolderInfo(folder, nullptr, &listed));
    EXPECT_EQ(listed, std::vector<std::string>{file});
    FILE* f = fopen(file.c_str(), "rb");
    ASSERT_TRUE(f);
    // As the checks below read it, the header has the width at byte 4, the level count at 10, the
    // compressed size at 12 and the uncompressed size at 16, low byte first. The block follows at
    // byte 20.
    uint8_t header[20];
    ASSERT_EQ(fread(header, 1, 20, f), 20u);
    fseek(f, 0, SEEK_END);
    const long length = ftell(f);
    fclose(f);
    EXPECT_EQ(std::vector<uint8_t>(header, header + 4), (std::vector<uint8_t>{0x01, 0x0D, 0x00, 0xF0}));
    EXPECT_EQ(header[4] | (header[5] << 8), 4);
    EXPECT_EQ(header[10], 1);
    EXPECT_EQ(header[11], 0);
    // The top byte is cast before its shift: as a plain int, a value of 128 or more would be moved
    // into the sign bit.
    const uint32_t compressed = header[12] | (header[13] << 8) | (header[14] << 16) | ((uint32_t)header[15] << 24);
    const uint32_t uncompressed = header[16] | (header[17] << 8) | (header[18] << 16) | ((uint32_t)header[19] << 24);
    EXPECT_EQ(length, (long)compressed + 20);
    // 4 x 4 pixels of 4 bytes for a single level.
    EXPECT_EQ(uncompressed, 64u);

    // A second material of the same hash: its image comes from the file, the kit is not started.
    ProceduralMaterial* second = MakeTestMaterial(package, setup);
    DrainSubstanceSystem(system);
    ASSERT_TRUE(second->GetKitHandle());
    // The handle exists, so the material was linked, but the kit has computed nothing with it. The
    // right pixels can then only have come from the file.
    EXPECT_EQ(substanceHandleStartCount(second->GetKitHandle()), 0u);
    EXPECT_TRUE(SamePixels(Pixels(second), ExpectedChecker()));
    // Nothing is left to push either: no input stays dirty, and no regeneration is pending.
    for (const SubstanceInput& input : second->GetData().inputs)
        EXPECT_EQ(input.flags & SubstanceInput::kDirty, 0u) << input.name.c_str();
    EXPECT_FALSE(second->GetData().Has(ProceduralMaterialData::kRegenerateAll));

    // A header that claims a larger image than its block holds is refused: the upload would
    // read the larger image's bytes.
    {
        // The whole good file is kept so that each variant starts from it and it can be put back
        // afterwards.
        std::vector<uint8_t> good(static_cast<size_t>(length));
        f = fopen(file.c_str(), "rb");
        ASSERT_TRUE(f);
        ASSERT_EQ(fread(good.data(), 1, good.size(), f), good.size());
        fclose(f);
        // 8 changes only the low byte of each dimension, while 1024 needs the high byte too (0,
        // then 4). An 8 x 8 image would take 256 bytes where the block unpacks to 64.
        for (const int side : {8, 1024})
        {
            std::vector<uint8_t> larger = good;
            larger[4] = larger[6] = static_cast<uint8_t>(side & 0xFF);
            larger[5] = larger[7] = static_cast<uint8_t>(side >> 8);
            f = fopen(file.c_str(), "wb");
            ASSERT_TRUE(f);
            ASSERT_EQ(fwrite(larger.data(), 1, larger.size(), f), larger.size());
            fclose(f);
            std::string path;
            SubstanceOutputMap results;
            // The file's length still matches its header here, so the refusal must come from
            // comparing the dimensions with the uncompressed size.
            EXPECT_FALSE(second->GetData().ReadCacheFile(path, results, folder, second->GetData().outputs[0])) << side;
            EXPECT_TRUE(results.empty()) << side;
        }
        // The good file has to be back before the next step, which tests a wrong length and
        // nothing else.
        f = fopen(file.c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_EQ(fwrite(good.data(), 1, good.size(), f), good.size());
        fclose(f);
    }

    // One byte more than C + 20: rejected, deleted, generated by the kit and written again.
    f = fopen(file.c_str(), "ab");
    ASSERT_TRUE(f);
    fputc(0, f);
    fclose(f);
    // Made after the extra byte was added, since the file is looked at while this material loads.
    ProceduralMaterial* third = MakeTestMaterial(package, setup);
    DrainSubstanceSystem(system);
    ASSERT_TRUE(third->GetKitHandle());
    EXPECT_EQ(substanceHandleStartCount(third->GetKitHandle()), 1u);
    EXPECT_TRUE(SamePixels(Pixels(third), ExpectedChecker()));
    f = fopen(file.c_str(), "rb");
    ASSERT_TRUE(f);
    fseek(f, 0, SEEK_END);
    // The length fits the header again, so the file was written anew and not just left with its
    // extra byte.
    EXPECT_EQ(ftell(f), (long)compressed + 20);
    fclose(f);
    // A header asking for more pixels than a 4 x 4 image (or its 8-byte block) can hold is
    // refused before anything is allocated for it.
    const uint8_t hostile[28] = {0x01, 0x0D, 0x00, 0xF0, 4, 0, 4, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0};
    // The 28 bytes fit the length rule, 20 + 8, so that check passes. The claimed uncompressed
    // size is 0x10000000, or 268435456 bytes, where a 4 x 4 image needs 64.
    f = fopen(file.c_str(), "wb");
    ASSERT_TRUE(f);
    ASSERT_EQ(fwrite(hostile, 1, sizeof(hostile), f), sizeof(hostile));
    fclose(f);
    std::string path;
    SubstanceOutputMap results;
    EXPECT_FALSE(third->GetData().ReadCacheFile(path, results, folder, third->GetData().outputs[0]));
    // The path is filled in even when reading fails, so a caller still knows which file was
    // refused.
    EXPECT_EQ(path, file);
    EXPECT_TRUE(results.empty());
    DestroyTestMaterial(third);
    DestroyTestMaterial(second);
    DestroyTestMaterial(first);
    ShutdownCachingManager();
}

// The pending count is read straight after awaking, before any update, so it shows what loading
// itself queued.
TEST_F(SubstanceSystemTest, OnlyTheGeneratingLoadingBehavioursQueueAGenerationAtLoad)
{
    const std::string home = NewTestFolder("procedural-load-queue");
    ShutdownCachingManager();
    setenv("ORVAN_HOME", home.c_str(), 1);
    pal::ResetFolderCache();
    struct Case
    {
        int32_t behaviour, pending;
    };
    const Case cases[] = {{ProceduralMaterialData::kBaked, 0},
                          {ProceduralMaterialData::kNoGenerationCached, 0},
                          {ProceduralMaterialData::kGenerateAtLoadCached, 1},
                          {ProceduralMaterialData::kGenerateAtLoad, 1}};
    for (const Case& c : cases)
    {
        TestMaterialSetup setup;
        setup.behaviour = c.behaviour;
        ProceduralMaterial* m = MakeTestMaterial(package, setup);
        EXPECT_EQ(m->PendingGenerations(), c.pending) << c.behaviour;
        // Also run for the cases that queue nothing: the count must then stay at 0 rather than
        // change with the first update.
        DrainSubstanceSystem(system);
        EXPECT_EQ(m->PendingGenerations(), 0) << c.behaviour;
        DestroyTestMaterial(m);
    }
    ShutdownCachingManager();
}

// One material fills the cache and a second, which may only read it, generates with a changed
// input. The folder's listing and the file's bytes are compared before and after.
TEST_F(SubstanceSystemTest, AnInputChangeOfAMaterialThatOnlyReadsTheCacheLeavesTheFolderAsItWas)
{
    const std::string home = NewTestFolder("procedural-cache-kept");
    ShutdownCachingManager();
    setenv("ORVAN_HOME", home.c_str(), 1);
    pal::ResetFolderCache();
    // A file that cannot be opened gives an empty list, which is why the stored bytes are checked
    // for not being empty before they serve as a reference.
    auto fileBytes = [](const std::string& path) {
        std::vector<uint8_t> bytes;
        if (FILE* f = fopen(path.c_str(), "rb"))
        {
            // The character is held in an int so that a byte of 0xFF differs from EOF.
            for (int c; (c = fgetc(f)) != EOF;)
                bytes.push_back((uint8_t)c);
            fclose(f);
        }
        return bytes;
    };
    TestMaterialSetup writer;
    writer.behaviour = ProceduralMaterialData::kGenerateAtLoadCached;
    writer.hash = Hash128(0x1111, 0x2222);
    ProceduralMaterial* first = MakeTestMaterial(package, writer);
    DrainSubstanceSystem(system);
    const std::string folder = first->GetData().GetCacheFolder();
    std::vector<std::string> before;
    ASSERT_TRUE(ReadFolderInfo(folder, nullptr, &before));
    ASSERT_EQ(before.size(), 1u);
    const std::vector<uint8_t> stored = fileBytes(before[0]);
    ASSERT_FALSE(stored.empty());

    // Copying the writer's setup keeps the same hash and with it the same folder. Another hash
    // would leave this folder untouched for the wrong reason.
    TestMaterialSetup reader = writer;
    reader.behaviour = ProceduralMaterialData::kNoGenerationCached;
    ProceduralMaterial* second = MakeTestMaterial(package, reader);
    // Drained before the input changes, so the load is over and the generation below comes from
    // the rebuild alone.
    DrainSubstanceSystem(system);
    const float green[4] = {0, 1, 0, 1};
    second->SetInputValue("colourB", green);
    EXPECT_TRUE(second->GetData().Has(ProceduralMaterialData::kInputsModified));
    second->RebuildTextures();
    DrainSubstanceSystem(system);
    // Generated with the new colour, and nothing of it reached the folder.
    std::vector<ColorRGBA32> expected = ExpectedChecker();
    for (ColorRGBA32& c : expected)
        if (c.b == 255)
            c = ColorRGBA32(0, 255, 0, 255);
    EXPECT_TRUE(SamePixels(Pixels(second), expected));
    std::vector<std::string> after;
    ASSERT_TRUE(ReadFolderInfo(folder, nullptr, &after));
    EXPECT_EQ(after, before);
    // An equal listing would not notice a file rewritten under the same name, so the contents are
    // compared as well.
    EXPECT_EQ(fileBytes(before[0]), stored);
    DestroyTestMaterial(second);
    DestroyTestMaterial(first);
    ShutdownCachingManager();
}

// Each of the three files plays a part: 10 is left alone, 11 is damaged, and 12 holds pixels the
// kit would not produce. Afterwards it can be told which outputs came from a file.
TEST_F(SubstanceSystemTest, OneDamagedFileOfThreeIsGeneratedAgainAndOnlyItIsWritten)
{
    const std::string home = NewTestFolder("procedural-cache-three");
    ShutdownCachingManager();
    setenv("ORVAN_HOME", home.c_str(), 1);
    pal::ResetFolderCache();
    auto fileBytes = [](const std::string& path) {
        std::vector<uint8_t> bytes;
        if (FILE* f = fopen(path.c_str(), "rb"))
        {
            for (int c; (c = fgetc(f)) != EOF;)
                bytes.push_back((uint8_t)c);
            fclose(f);
        }
        return bytes;
    };
    // Gives an empty list when the texture cannot be read. The index follows the order of
    // setup.outputs, so 0, 1 and 2 stand for outputs 10, 11 and 12.
    auto texturePixels = [](ProceduralMaterial* m, size_t index) {
        ProceduralTexture* t = m->GetTextures()[index];
        std::vector<ColorRGBA32> pixels(16);
        ImageView view(4, 4, 16, 4, pixels.data());
        if (!t || !t->ExtractImage(view, 0, false, 0))
            pixels.clear();
        return pixels;
    };
    // Three outputs of one graph: the checker, the checker with its colours swapped, a flat colourA.
    SubstanceArchive* three = MakeTestPackage("sbsasm 1\n"
                                              "graph tiles\n"
                                              "input 1 $outputsize 8 2 2 0 0\n"
                                              "input 2 cells 4 2 0 0 0\n"
                                              "input 3 colourA 3 1 0 0 1\n"
                                              "input 4 colourB 3 0 0 1 1\n"
                                              "output 10 checker 2 3 4\n"
                                              "output 11 checker 2 4 3\n"
                                              "output 12 flat 3\n");
    TestMaterialSetup setup;
    setup.behaviour = ProceduralMaterialData::kGenerateAtLoadCached;
    setup.hash = Hash128(0x3333, 0x4444);
    setup.outputs = {10, 11, 12};
    ProceduralMaterial* first = MakeTestMaterial(three, setup);
    DrainSubstanceSystem(system);
    const std::string folder = first->GetData().GetCacheFolder();
    std::vector<std::string> listed;
    ASSERT_TRUE(ReadFolderInfo(folder, nullptr, &listed));
    ASSERT_EQ(listed.size(), 3u);
    const std::string f10 = folder + "/10.cache", f11 = folder + "/11.cache", f12 = folder + "/12.cache";
    // Kept from before the damage. The regenerated file must match it byte for byte, which relies
    // on equal pixels being stored as equal bytes.
    const std::vector<uint8_t> original11 = fileBytes(f11);
    ASSERT_FALSE(original11.empty());

    // File 12 now holds a valid image of another colour, so a rewrite would show; file 11 is damaged.
    const ProceduralOutputDescription* output12 = nullptr;
    for (const ProceduralOutputDescription& o : first->GetData().outputs)
        if (o.PackageUID() == 12)
            output12 = &o;
    ASSERT_TRUE(output12);
    // A copy with another upload state is needed because WriteCacheFile keeps the existing file of
    // an output whose texture already shows baked or generated pixels. With the first material's
    // own record the file would stay unchanged.
    ProceduralOutputDescription unshown = *output12;
    unshown.uploadState = ProceduralOutputDescription::kNothingUploaded;
    // The kit would fill output 12 with colourA, which is red, so these values can only appear if
    // the file was used.
    std::vector<ColorRGBA32> grey(16, ColorRGBA32(10, 20, 30, 255));
    SubstanceOutputImage image;
    image.pixels = grey.data();
    image.width = image.height = 4;
    image.mipCount = 1;
    std::string path;
    ASSERT_TRUE(first->GetData().WriteCacheFile(path, folder, unshown, image));
    ASSERT_EQ(path, f12);
    // Read after file 12 was replaced and before file 11 is damaged: these are the bytes that must
    // still be there at the end.
    const std::vector<uint8_t> stored10 = fileBytes(f10), stored12 = fileBytes(f12);
    FILE* f = fopen(f11.c_str(), "ab");
    ASSERT_TRUE(f);
    fputc(0, f);
    fclose(f);

    ProceduralMaterial* second = MakeTestMaterial(three, setup);
    DrainSubstanceSystem(system);
    ASSERT_TRUE(second->GetKitHandle());
    // One start covers the missing output. The pixel checks below show that the two good files
    // were used all the same.
    EXPECT_EQ(substanceHandleStartCount(second->GetKitHandle()), 1u);
    EXPECT_TRUE(SamePixels(texturePixels(second, 0), ExpectedChecker()));
    EXPECT_TRUE(SamePixels(texturePixels(second, 2), grey));   // from its file, not the kit
    std::vector<ColorRGBA32> swapped = ExpectedChecker();
    // Output 11 takes the colours as inputs 4 and 3 instead of 3 and 4, so red and blue change
    // places.
    for (ColorRGBA32& c : swapped)
        c = c.r == 255 ? ColorRGBA32(0, 0, 255, 255) : ColorRGBA32(255, 0, 0, 255);
    EXPECT_TRUE(SamePixels(texturePixels(second, 1), swapped));
    EXPECT_EQ(fileBytes(f10), stored10);
    EXPECT_EQ(fileBytes(f12), stored12);
    EXPECT_EQ(fileBytes(f11), original11);
    ASSERT_TRUE(ReadFolderInfo(folder, nullptr, &listed));
    // A folder listing has no promised order, so it is sorted before the comparison.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{f10, f11, f12}));
    DestroyTestMaterial(second);
    DestroyTestMaterial(first);
    DestroyObject(three);
    ShutdownCachingManager();
}

// Works on the data class directly, with no material, texture or kit, so each write and read of
// the file is one plain call.
TEST_F(SubstanceSystemTest, AFullChainIsStoredWithoutALevelCountAndAShownOutputsFileIsKept)
{
    const std::string home = NewTestFolder("procedural-cache-files");
    ShutdownCachingManager();
    setenv("ORVAN_HOME", home.c_str(), 1);
    pal::ResetFolderCache();
    ProceduralMaterialData data;
    data.hash = Hash128(5, 6);
    ProceduralOutputDescription output;
    // ReadCacheFile files its result under this number, which is why the image is looked up as
    // results[1] below.
    output.instanceID = 1;
    output.textureUID = (12ull << 32) | 12;
    output.outputTextureFormat = 4;
    const std::string folder = data.GetCacheFolder();
    ASSERT_FALSE(folder.empty());
    auto fileBytes = [](const std::string& path) {
        std::vector<uint8_t> bytes;
        if (FILE* f = fopen(path.c_str(), "rb"))
        {
            for (int c; (c = fgetc(f)) != EOF;)
                bytes.push_back((uint8_t)c);
            fclose(f);
        }
        return bytes;
    };
    // 8 x 4 with no level count: the whole chain 8 x 4, 4 x 2, 2 x 1 and 1 x 1 is 43 pixels.
    std::vector<uint8_t> pixels(43 * 4, 7);
    SubstanceOutputImage image;
    image.pixels = pixels.data();
    image.width = 8;
    image.height = 4;
    image.mipCount = 0;
    std::string path;
    ASSERT_TRUE(data.WriteCacheFile(path, folder, output, image));
    const std::vector<uint8_t> first = fileBytes(path);
    // The bytes checked next lie within the 20-byte header, so a shorter file has to stop the test
    // here.
    ASSERT_GE(first.size(), 20u);
    EXPECT_EQ(first[10], 0);
    EXPECT_EQ(first[11], 0);
    // 32 + 8 + 2 + 1 = 43 pixels of 4 bytes, 172 in all: the whole chain is stored although the
    // level count in the header is 0.
    EXPECT_EQ(first[16] | (first[17] << 8) | (first[18] << 16) | ((uint32_t)first[19] << 24), 43u * 4u);

    // The file is there and the texture shows baked or generated pixels: kept as it is,
    // and still reported written. Showing only its placeholder, it is written again.
    std::fill(pixels.begin(), pixels.end(), 9);
    // The pixels are all 9 by now where the file was made from 7s, so an overwrite in either state
    // would change the bytes.
    for (int32_t state : {ProceduralOutputDescription::kBakedUploaded, ProceduralOutputDescription::kGeneratedUploaded})
    {
        output.uploadState = state;
        EXPECT_TRUE(data.WriteCacheFile(path, folder, output, image)) << state;
        EXPECT_EQ(fileBytes(path), first) << state;
    }
    output.uploadState = ProceduralOutputDescription::kPlaceholderUploaded;
    EXPECT_TRUE(data.WriteCacheFile(path, folder, output, image));
    EXPECT_NE(fileBytes(path), first);
    SubstanceOutputMap results;
    ASSERT_TRUE(data.ReadCacheFile(path, results, folder, output));
    ASSERT_EQ(results.count(1), 1u);
    // The 9s come back for all 43 pixels, which shows that reading also works out the full chain
    // from a level count of 0.
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(results[1].pixels), static_cast<uint8_t*>(results[1].pixels) + 43 * 4), pixels);
    // The image that ReadCacheFile puts into the map belongs to the caller and has to be given
    // back through the system's own function.
    SubstanceSystem::FreeImage(results[1].pixels);
    ShutdownCachingManager();
}

// Without the fixture, because the system needs its worker here. The teardown at the end repeats
// the fixture's order by hand: material, package, then the system's registration.
TEST(SubstanceSystemWorker, AWorkerThreadOfItsOwnGeneratesTheSameImage)
{
    ProceduralTestDevice device;
    SubstanceSystem system(true);
    SetSubstanceSystem(&system);
    SubstanceArchive* package = MakeTestPackage();
    ProceduralMaterial* m = MakeTestMaterial(package);
    // The updates must go on while the worker computes, since finished images are integrated from
    // this thread. The limit of 5000 rounds turns a hang into a failed check.
    for (int i = 0; i < 5000 && (system.IsProcessing() || m->PendingGenerations() > 0); ++i)
    {
        system.Update(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(m->PendingGenerations(), 0);
    system.WaitForProcessing();
    ProceduralTexture* t = m->GetTextures()[0];
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetOutputDescription().uploadState, ProceduralOutputDescription::kGeneratedUploaded);
    EXPECT_EQ(t->GetGLWidth(), 4);
    DestroyTestMaterial(m);
    DestroyObject(package);
    SetSubstanceSystem(nullptr);
}

namespace
{
// A 2 x 2 RGBA texture, rows from the bottom: (a, b) then (c, d); without
// pixels when `pixels` is empty.
Texture2D* MakeInputTexture(const std::vector<ColorRGBA32>& pixels, int usageMode)
{
    // Created from code, so the caller owns it and must destroy it.
    Texture2D* t = CreateObjectFromCode<Texture2D>();
    if (!pixels.empty())
    {
        EXPECT_TRUE(t->InitTexture(2, 2, kTexFormatRGBA32, 0));
        // 16 bytes are the four RGBA pixels of a 2 x 2 image, so a list that is not empty must
        // hold at least four.
        std::memcpy(t->GetSharedTextureData()->GetImageData(0, 0), pixels.data(), 16);
    }
    t->SetUsageMode(usageMode);
    return t;
}

std::vector<ColorRGBA32> RequestInput(SubstanceSystem& system, InstanceID material, InstanceID texture)
{
    // Filled with a colour no case expects, so a pixel that the request does not write shows up in
    // the comparison.
    std::vector<ColorRGBA32> out(4, ColorRGBA32(1, 2, 3, 4));
    ImageView view(2, 2, 8, kTexFormatRGBA32, out.data());
    // On the main thread this fills the view before returning. On a worker it blocks until the
    // main thread calls Update.
    system.RequestTextureInput(material, texture, view);
    return out;
}
}

TEST_F(SubstanceSystemTest, ATextureInputIsReadFlippedAndUnpackedOrRedWithTheReason)
{
    const ColorRGBA32 a(10, 20, 30, 40), b(50, 60, 70, 80), c(90, 100, 110, 120), d(130, 140, 150, 160);
    const ColorRGBA32 red(255, 0, 0, 255);
    // Normal-map texels: x from alpha, y from green, z = 255 sqrt(1 - x^2 - y^2)
    // with x and y mapped from [0, 255] to [-1, 1]: (128, 128) is 255 (1 - 1/65025)
    // truncated to 254; (255, 128) leaves the unit disc, z 0.
    const ColorRGBA32 flat(0, 128, 0, 128), edge(7, 128, 9, 255), corner(0, 0, 0, 0);
    // The normal map goes in as rows (flat, edge) and (corner, flat) and comes out as (corner,
    // flat) and (flat, edge). For corner, x and y are both -1, so x^2 + y^2 is 2 and z becomes 0.
    // The 7 and 9 in edge do not reach the result, because its red and blue channels are not read.
    struct Case
    {
        const char* name;
        std::vector<ColorRGBA32> pixels;
        int usageMode;
        bool destroyed;
        std::vector<ColorRGBA32> expected;
        std::vector<std::string> messages;
    } cases[] = {
        {"plain texture, rows swapped", {a, b, c, d}, 0, false, {c, d, a, b}, {}},
        {"normal map unpacked, then swapped",
         {flat, edge, corner, flat},
         3,
         false,
         {ColorRGBA32(0, 0, 0, 255), ColorRGBA32(128, 128, 254, 255), ColorRGBA32(128, 128, 254, 255), ColorRGBA32(255, 128, 0, 255)},
         {}},
        {"no pixels in memory",
         {},
         0,
         false,
         {red, red, red, red},
         {"Texture is not accessible.", "ProceduralMaterial(tiles): Unexpected error (Texture input is not in RAM), try a reimport"}},
        {"texture gone", {a, b, c, d}, 0, true, {red, red, red, red}, {}},
    };
    ProceduralMaterial* m = MakeTestMaterial(package);
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        LogCapture log;
        Texture2D* t = MakeInputTexture(k.pixels, k.usageMode);
        // Taken before the texture may be destroyed. Afterwards only the number may be used, and
        // the request has to cope with it leading nowhere.
        const InstanceID id = t->GetInstanceID();
        if (k.destroyed)
            DestroyObject(t);
        EXPECT_TRUE(SamePixels(RequestInput(system, m->GetInstanceID(), id), k.expected));
        // A missing texture gives red without a message, while one without pixels also gives two
        // messages, the second naming the material.
        EXPECT_EQ(log.Messages(), k.messages);
        if (!k.destroyed)
            DestroyObject(t);
    }
    DestroyTestMaterial(m);
}

// The system is used directly and not installed globally, since the request needs only a texture's
// number and a thread that calls Update.
TEST(SubstanceSystemWorker, AWorkerAskingForATextureInputWaitsForTheMainThreadsUpdate)
{
    ProceduralTestDevice device;
    SubstanceSystem system(true);
    const ColorRGBA32 a(10, 20, 30, 40), b(50, 60, 70, 80), c(90, 100, 110, 120), d(130, 140, 150, 160);
    Texture2D* t = MakeInputTexture({a, b, c, d}, 0);
    std::atomic<bool> done{false};
    std::vector<ColorRGBA32> pixels;
    // The worker writes the pixels before it sets the atomic flag, and they are read only after
    // the join, so the two threads do not touch the list at the same time.
    std::thread worker([&] {
        pixels = RequestInput(system, 0, t->GetInstanceID());
        done = true;
    });
    // Nothing is read before an update.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done.load());
    // Each round lets the system answer a waiting request. Without updates the worker would stay
    // blocked and the join below would not return.
    for (int i = 0; i < 5000 && !done.load(); ++i)
    {
        system.Update(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_TRUE(SamePixels(pixels, {c, d, a, b}));
    DestroyObject(t);
}

// Sets the processor and budget settings case by case and reads back the record that the kit's
// handle was last given.
TEST_F(SubstanceSystemTest, TheKitsHardwareRecordSplitsTheProcessorsAndCarriesTheBudget)
{
    ProceduralMaterial* m = MakeTestMaterial(package);
    // The handle exists only once the material has been linked, so the system is drained before
    // the handle is used.
    DrainSubstanceSystem(system);
    SubstanceLinkedData* data = m->GetData().linkedData;
    ASSERT_TRUE(data && data->kitHandle);
    // 9 lets the kit use a processor, 1 keeps it off.
    struct Case
    {
        // Usage 2 leaves half of the processors on (2 of 4) but at least one, usage 1 leaves one,
        // and usage 0 turns none off. The levels give budgets of 128 MiB for 1, 256 MiB for 2, 0
        // for 3 and 1 byte for 4. Level 5 while active also stands for a byte and becomes 64 MiB.
        int usage, processors;
        bool active;
        int level;
        uint64_t budget;
        int firstOff; // processor indices from here on get 1
    } cases[] = {
        {2, 4, true, 5, 0x4000000ull, 2}, // 1 byte asked while active means 64 MiB
        {2, 1, true, 1, 0x8000000ull, 1},
        {1, 4, false, 4, 1, 1},
        {0, 4, true, 3, 0, 32},
        {0, 8, false, 2, 0x10000000ull, 32},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(::testing::Message() << "usage " << k.usage << ", " << k.processors << " processors, level " << k.level);
        system.SetProcessorUsageForTesting(k.usage);
        system.SetProcessorCountForTesting(k.processors);
        (k.active ? data->budgetLevel : data->idleBudgetLevel) = k.level;
        // The level is set on the active or the idle side to match this argument, because the call
        // reads the one that belongs to the state it is given.
        system.SetMemoryBudget(data, k.active);
        const uint8_t* record = substanceHandleAppliedHardwareResources(data->kitHandle);
        ASSERT_TRUE(record);
        // One byte for each processor starts at offset 4. All 32 are checked, including those
        // beyond the processor count.
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(record[4 + i], i >= k.firstOff ? 1 : 9) << "processor " << i;
        uint64_t budget = 0;
        std::memcpy(&budget, record + 72, 8);
        EXPECT_EQ(budget, k.budget);
    }
    DestroyTestMaterial(m);
}

TEST_F(SubstanceSystemTest, TwoRebuildsBeforeTheHandoverComputeOnceWithTheLaterInputs)
{
    ProceduralMaterial* m = MakeTestMaterial(package);
    DrainSubstanceSystem(system);
    // Loading has already started the kit, so this is the count to compare with later.
    const uint32_t starts = substanceHandleStartCount(m->GetKitHandle());
    const float green[4] = {0, 1, 0, 1}, white[4] = {1, 1, 1, 1};
    m->SetInputValue("colourB", green);
    m->RebuildTextures();
    m->SetInputValue("colourB", white);
    m->RebuildTextures();
    // The second rebuild joins the one still waiting, so the material counts one generation and
    // not two. Draining must bring that back to 0.
    EXPECT_EQ(m->PendingGenerations(), 1);
    EXPECT_EQ(system.GetPendingCommandCount(), 1);
    DrainSubstanceSystem(system);
    EXPECT_EQ(m->PendingGenerations(), 0);
    EXPECT_EQ(substanceHandleStartCount(m->GetKitHandle()) - starts, 1u);
    std::vector<ColorRGBA32> expected = ExpectedChecker();
    for (ColorRGBA32& c : expected)
        if (c.b == 255)
            c = ColorRGBA32(255, 255, 255, 255);
    // White shows that the computation took the values present at the handover, not the green set
    // at the first rebuild.
    EXPECT_TRUE(SamePixels(Pixels(m), expected));
    DestroyTestMaterial(m);
}

// The texture is removed between computing and integrating, the moment at which a result already
// exists but its target does not.
TEST_F(SubstanceSystemTest, AnOutputWhoseTextureWasDestroyedIsDroppedAndTheSystemStillGoesIdle)
{
    ProceduralMaterial* m = MakeTestMaterial(package);
    // Loading and linking, then the computation: its output waits in the results.
    system.Update(1);
    system.Update(1);
    ASSERT_TRUE(system.IsProcessing());
    ASSERT_TRUE(m->GetTextures()[0]);
    DestroyObject((ProceduralTexture*)m->GetTextures()[0]);
    // A result below the limit of 20 means the loop ended because the system became idle. An
    // output kept waiting for its texture would use up every update.
    EXPECT_LT(DrainSubstanceSystem(system), 20);
    EXPECT_FALSE(system.IsProcessing());
    EXPECT_EQ(m->PendingGenerations(), 0);
    DestroyTestMaterial(m);
}

TEST_F(SubstanceSystemTest, AnImageInputWithoutItsImageIsReportedAndTheOtherInputsStillApply)
{
    ProceduralMaterial* m = MakeTestMaterial(package);
    DrainSubstanceSystem(system);
    LogCapture log;
    // Added after loading, so no image record was made for it.
    SubstanceInput picture = TestInput("picture", 99, 5, {}, {10});
    // The dirty mark makes the input one of those to be pushed to the kit. Unmarked, it could be
    // passed over without the error expected below.
    picture.flags |= SubstanceInput::kDirty;
    // Placed at the front so that the failing input comes before colourB in the list: stopping at
    // the first error would then leave the checker blue.
    m->GetData().inputs.insert(m->GetData().inputs.begin(), picture);
    const float green[4] = {0, 1, 0, 1};
    m->SetInputValue("colourB", green);
    m->RebuildTextures();
    DrainSubstanceSystem(system);
    // The log is captured only after the first drain, so this one message belongs to the rebuild.
    EXPECT_TRUE(log.ExpectMessages({"Failed to apply substance input image Material(tiles) Error Code (0)"}));
    std::vector<ColorRGBA32> expected = ExpectedChecker();
    for (ColorRGBA32& c : expected)
        if (c.b == 255)
            c = ColorRGBA32(0, 255, 0, 255);
    EXPECT_TRUE(SamePixels(Pixels(m), expected));
    DestroyTestMaterial(m);
}

// An image input's texture reaches the kit through a texture-input request at the size of the
// outputs, and an image output shows it upright: the generated texture has the texture's pixels.
// Without a texture the input is empty and the output transparent, with no error.
TEST_F(SubstanceSystemTest, AnImageInputsTextureIsGeneratedUprightIntoTheImageOutput)
{
    SubstanceArchive* pictures = MakeTestPackage("sbsasm 1\ngraph picture\ninput 1 $outputsize 8 2 2 0 0\ninput 2 source 5 0 0 0 0\n"
                                                 "output 10 image 2\n");
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    std::vector<ColorRGBA32> pixels;
    // Red grows with x and green with y, so a mirrored or upside-down image would differ. Pixel
    // (3, 0) is (180, 0, 7) and pixel (0, 3) is (0, 180, 7).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.push_back(ColorRGBA32(uint8_t(60 * x), uint8_t(60 * y), 7, 255));   // rows from the bottom
    // 64 bytes are 4 x 4 pixels of 4 bytes, the size given to InitTexture above.
    std::memcpy(texture->GetSharedTextureData()->GetImageData(0, 0), pixels.data(), 64);
    for (Texture2D* given : {texture, static_cast<Texture2D*>(nullptr)})
    {
        SubstanceInput source = TestInput("source", 2, 5, {}, {10});
        // In the second round this refers to nothing, which is a valid state for an image input
        // and must not log an error.
        source.value.texture = PPtr<Texture2D>(given);
        TestMaterialSetup setup;
        setup.prototype = "picture";
        setup.inputs = {TestInput("$outputsize", 1, 8, {2, 2}, {10}), source};
        setup.hash = Hash128(3, given ? 4 : 5);
        LogCapture log;
        ProceduralMaterial* m = MakeTestMaterial(pictures, setup);
        DrainSubstanceSystem(system);
        EXPECT_TRUE(log.ExpectNothing());
        // The texture's rows are compared without reordering: the flip made when the texture is
        // read has to be undone by the time the output is shown.
        EXPECT_TRUE(SamePixels(Pixels(m), given ? pixels : std::vector<ColorRGBA32>(16, ColorRGBA32(0, 0, 0, 0)))) << (given ? "texture" : "none");
        DestroyTestMaterial(m);
    }
    DestroyObject(texture);
    DestroyObject(pictures);
}

TEST_F(SubstanceSystemTest, ARebuildWithNothingChangedStartsTheKitOnlyForAReadableMaterial)
{
    // A readable material runs the kit once more although no input changed. One that is not
    // readable skips the kit but must still finish its queued generation.
    struct Case
    {
        uint32_t flags;
        uint32_t starts;
    } cases[] = {{ProceduralMaterialData::kReadable, 1}, {0, 0}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.flags);
        TestMaterialSetup setup;
        setup.flags = k.flags;
        ProceduralMaterial* m = MakeTestMaterial(package, setup);
        DrainSubstanceSystem(system);
        ASSERT_TRUE(m->GetKitHandle());
        // Counted after loading, so the difference below belongs to the rebuild alone.
        const uint32_t starts = substanceHandleStartCount(m->GetKitHandle());
        m->RebuildTextures();
        DrainSubstanceSystem(system);
        EXPECT_FALSE(system.IsProcessing());
        EXPECT_EQ(m->PendingGenerations(), 0);
        EXPECT_EQ(substanceHandleStartCount(m->GetKitHandle()) - starts, k.starts);
        DestroyTestMaterial(m);
    }
}

// The two materials are drained one after the other, so the second cannot share through the batch
// and must find what the first left in the package.
TEST_F(SubstanceSystemTest, ASharedLinkIsKeptByThePackageAndALaterMaterialOfThePrototypeLinksNothing)
{
    TestMaterialSetup setup;
    setup.flags |= ProceduralMaterialData::kSharedLink;
    const uint32_t links = substanceLinkerLinkCount();
    ProceduralMaterial* first = MakeTestMaterial(package, setup);
    DrainSubstanceSystem(system);
    EXPECT_EQ(substanceLinkerLinkCount() - links, 1u);
    ASSERT_TRUE(first->GetData().linkedData);
    // The linked bytes belong to the package and not to this record, so the package must stay
    // until both materials are gone. The fixture's destructor sees to that.
    EXPECT_TRUE(first->GetData().linkedData->notOwned);
    // Alone in its batch, the second finds the package's bytes for "tiles" and calls no link.
    ProceduralMaterial* second = MakeTestMaterial(package, setup);
    DrainSubstanceSystem(system);
    EXPECT_EQ(substanceLinkerLinkCount() - links, 1u);
    ASSERT_TRUE(second->GetData().linkedData);
    EXPECT_TRUE(second->GetData().linkedData->notOwned);
    // The pointers to the bytes are compared, not their contents: both records refer to the same
    // block.
    EXPECT_EQ(second->GetData().linkedData->linkedData, first->GetData().linkedData->linkedData);
    EXPECT_TRUE(SamePixels(Pixels(second), ExpectedChecker()));
    DestroyTestMaterial(second);
    DestroyTestMaterial(first);
}

// All three materials are made before the first update, which puts them into one batch.
TEST_F(SubstanceSystemTest, TwoPrototypesOfOnePackageInOneBatchPushTheAssemblyOnceAndShareOneLink)
{
    const uint32_t pushes = substanceLinkerPushCount();
    ProceduralMaterial* tiles = MakeTestMaterial(package);
    TestMaterialSetup flatSetup;
    flatSetup.prototype = "flat";
    flatSetup.outputs = {30};
    // Selects the inputs numbered 21 and 22, which belong to the "flat" graph, to go with the
    // prototype and output set above.
    flatSetup.checkerInputs = false;
    ProceduralMaterial* flat = MakeTestMaterial(package, flatSetup);
    // Baked once and discarded: left out of the link, not broken.
    TestMaterialSetup bakedSetup;
    bakedSetup.behaviour = ProceduralMaterialData::kBakeAndDiscard;
    ProceduralMaterial* baked = MakeTestMaterial(package, bakedSetup);
    // Queued by hand so that this material takes part in the batch, where linking has to pass over
    // it.
    system.QueueLoadingJob(*baked);
    DrainSubstanceSystem(system);
    EXPECT_EQ(substanceLinkerPushCount() - pushes, 1u);
    ASSERT_TRUE(tiles->GetData().linkedData);
    EXPECT_EQ(tiles->GetData().linkedData, flat->GetData().linkedData);
    // Two references for the two generating materials. The third, left out of the link, holds
    // none.
    EXPECT_EQ(tiles->GetData().linkedData->GetReferenceCount(), 2);
    EXPECT_TRUE(SamePixels(Pixels(tiles), ExpectedChecker()));
    EXPECT_FALSE(baked->GetData().linkedData);
    EXPECT_FALSE(baked->GetData().Has(ProceduralMaterialData::kBroken));
    DestroyTestMaterial(baked);
    DestroyTestMaterial(flat);
    DestroyTestMaterial(tiles);
}
