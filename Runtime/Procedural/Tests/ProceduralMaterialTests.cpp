// A procedural material's own rules: its stored form, setting inputs, the
// "$time" input, clones, and what happens without a generation service.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Procedural/Tests/ProceduralTestWorld.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// GoogleTest builds a new fixture for each test, so no package or device carries over. The device
// is declared first and so exists before the package. The package is destroyed in the destructor
// body, while the device is still installed. No substance system is set here: a test that needs
// one installs a local one and must remove it before that local goes out of scope.
struct ProceduralMaterialTest : ::testing::Test
{
    ProceduralTestDevice device;
    SubstanceArchive* package = MakeTestPackage();
    ~ProceduralMaterialTest() override { DestroyObject(package); }
};
}

// The material is written to bytes and read into a second, freshly produced object, so every value
// checked at the end has passed through the stored form.
TEST_F(ProceduralMaterialTest, ReadingRepairsTheFlagsAndTheLoadingBehaviour)
{
    TestMaterialSetup setup;
    setup.behaviour = ProceduralMaterialData::kGenerateAtLoadCached;
    ProceduralMaterial* m = MakeTestMaterial(package, setup);
    // Assigned, not added: this also drops the kRegenerateAll that MakeTestMaterial set. Finding
    // that flag in the object read back therefore proves that reading adds it.
    m->GetData().flags = ProceduralMaterialData::kGenerateAtLoadLegacy | ProceduralMaterialData::kInputsModified | ProceduralMaterialData::kAnimated;
    // This replaces the kDirty that MakeTestMaterial gave the input. After reading, kTouched is
    // gone, kClamp is kept and kDirty is there again.
    m->GetData().inputs[1].flags = SubstanceInput::kTouched | SubstanceInput::kClamp;
    m->GetData().prototypeName = "";
    m->SetName("Stored");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*m, bytes);
    // The write clears InputsModified in the material; the stored flags keep it.
    EXPECT_FALSE(m->GetData().Has(ProceduralMaterialData::kInputsModified));
    // An empty prototype name is written and then becomes the object's name.
    EXPECT_EQ(std::string(m->GetData().prototypeName.c_str()), "Stored");

    ProceduralMaterial* read = ProduceForTest<ProceduralMaterial>();
    ASSERT_TRUE(ReadObjectFromVector(*read, bytes));
    const ProceduralMaterialData& d = read->GetData();
    EXPECT_EQ(d.loadingBehavior, ProceduralMaterialData::kGenerateAtLoadCached);
    // An exact comparison: of the three flags stored, only kAnimated survives. The legacy flag and
    // kInputsModified are dropped, and kRegenerateAll is new.
    EXPECT_EQ(d.flags, ProceduralMaterialData::kAnimated | ProceduralMaterialData::kRegenerateAll);
    ASSERT_EQ(d.inputs.size(), 4u);
    EXPECT_EQ(d.inputs[1].flags, SubstanceInput::kDirty | SubstanceInput::kClamp);
    EXPECT_TRUE(d.inputs[0].alteredTexturesUID.Contains(10));
    EXPECT_EQ(std::string(d.prototypeName.c_str()), "Stored");
    EXPECT_EQ(read->GetTextures().size(), 1u);
    EXPECT_EQ(d.hash, Hash128(1, 2));
    // The object read back is destroyed alone. The texture in its list was made for m, and
    // DestroyTestMaterial destroys it with m.
    DestroyObject(read);
    DestroyTestMaterial(m);
}

// Each case writes a material, renames one field in the type tree that describes the bytes, and
// reads the bytes through that altered tree.
TEST_F(ProceduralMaterialTest, DataWithoutALoadingBehaviourTakesItFromTheOldFlag)
{
    // Stored by an older writer: the field is there under another name, so the reader
    // skips its bytes and finds no loading behaviour.
    struct Case
    {
        uint32_t flags;
        int32_t behaviour;
    };
    // Only the legacy flag decides the result: set, it gives kGenerateAtLoad; clear, it gives
    // kNoGeneration. The third case shows that kInputsModified beside it changes nothing.
    const Case cases[] = {{ProceduralMaterialData::kGenerateAtLoadLegacy, ProceduralMaterialData::kGenerateAtLoad},
                          {0, ProceduralMaterialData::kNoGeneration},
                          {ProceduralMaterialData::kGenerateAtLoadLegacy | ProceduralMaterialData::kInputsModified, ProceduralMaterialData::kGenerateAtLoad}};
    for (const Case& c : cases)
    {
        TestMaterialSetup setup;
        // Neither expected result is kBakeAndDiscard, so a reader that still picked up the stored
        // behaviour would fail in every case.
        setup.behaviour = ProceduralMaterialData::kBakeAndDiscard;
        ProceduralMaterial* m = MakeTestMaterial(package, setup);
        m->GetData().flags = c.flags;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(*m, bytes);
        TypeTree tree;
        // The tree is generated from the same material as the bytes. Changing a node's name leaves
        // the layout alone, so the fields after the renamed one are still found where they lie.
        GenerateTypeTree(*m, tree);
        size_t renamed = 0;
        for (size_t i = 0; i < tree.GetNodeCount(); ++i)
            if (std::string(tree.GetFieldName(i)) == "m_LoadingBehavior")
            {
                tree.SetFieldName(i, "m_RetiredField");
                ++renamed;
            }
        // Without exactly one renamed node the reader would still find the behaviour, and the
        // checks below would no longer test the fallback.
        ASSERT_EQ(renamed, 1u);
        ProceduralMaterial* read = ProduceForTest<ProceduralMaterial>();
        ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*read, bytes, tree));
        EXPECT_EQ(read->GetData().loadingBehavior, c.behaviour) << c.flags;
        EXPECT_EQ(read->GetData().flags & (ProceduralMaterialData::kGenerateAtLoadLegacy | ProceduralMaterialData::kInputsModified), 0u) << c.flags;
        EXPECT_TRUE(read->GetData().Has(ProceduralMaterialData::kRegenerateAll));
        DestroyObject(read);
        DestroyTestMaterial(m);
    }
}

// One set of bytes is read three times. Only the type tree's version and the names of its two size
// fields differ between the cases.
TEST_F(ProceduralMaterialTest, DataOfVersionTwoTakesItsWidthAndHeightFromItsMaximumSize)
{
    TestMaterialSetup setup;
    setup.behaviour = ProceduralMaterialData::kBaked;
    ProceduralMaterial* m = MakeTestMaterial(package, setup);
    // The byte pattern searched for below is built from these two values. If a new material gets
    // another size, the pattern has to change with it.
    ASSERT_EQ(m->GetWidth(), 9);
    ASSERT_EQ(m->GetHeight(), 9);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*m, bytes);
    // The stored width and height are the two 9s in a row; the width becomes 11.
    const uint8_t nines[8] = {9, 0, 0, 0, 9, 0, 0, 0};
    // The pair is two 32-bit integers with the low byte first, so changing the byte at the start
    // of the match turns the width from 9 into 11 and leaves the height at 9.
    uint8_t* at = std::search(bytes.begin(), bytes.end(), nines, nines + 8);
    ASSERT_NE(at, bytes.end());
    // The pattern has to occur once, or the changed byte might belong to another field. The second
    // search starts one byte further on, so it would also find an overlapping match.
    ASSERT_EQ(std::search(at + 1, bytes.end(), nines, nines + 8), bytes.end());
    *at = 11;
    struct Case
    {
        int16_t version;
        const char* widthName;
        const char* heightName;
        int32_t width, height;
    };
    // The height's field is renamed in the second case, so the 11 expected there can only come
    // from the maximum size and not from the stored height of 9.
    const Case cases[] = {
        {6, "m_Width", "m_Height", 11, 9},
        {2, "m_MaximumSize", "m_RetiredHeight", 11, 11},
        {2, "m_RetiredWidth", "m_RetiredHeight", 9, 9},   // without the field both keep theirs
    };
    for (const Case& c : cases)
    {
        TypeTree tree;
        GenerateTypeTree(*m, tree);
        tree.GetNode(0).version = c.version;
        for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        {
            const std::string name = tree.GetFieldName(i);
            if (name == "m_Width")
                tree.SetFieldName(i, c.widthName);
            else if (name == "m_Height")
                tree.SetFieldName(i, c.heightName);
        }
        ProceduralMaterial* read = ProduceForTest<ProceduralMaterial>();
        ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*read, bytes, tree));
        EXPECT_EQ(read->GetWidth(), c.width) << c.widthName;
        EXPECT_EQ(read->GetHeight(), c.height) << c.widthName;
        DestroyObject(read);
    }
    DestroyTestMaterial(m);
}

// The job is a copy of the material's data, altered the way a finished computation would leave it
// and then handed back through ApplyProcessedData.
TEST_F(ProceduralMaterialTest, AValueSetWhileItsJobComputesSurvivesTheJobsReturn)
{
    ProceduralMaterial* m = MakeTestMaterial(package);
    // The job is taken with the old colour; the material then gets a new one.
    ProceduralMaterialData job = m->GetData();
    job.flags |= ProceduralMaterialData::kCacheWritten;
    for (SubstanceInput& input : job.inputs)
        input.flags &= ~(SubstanceInput::kDirty | SubstanceInput::kModified);
    const float green[4] = {0, 1, 0, 1};
    // The order matters: set before the copy was taken, green would be in the job as well, and the
    // test could not tell whose value survived.
    m->SetInputValue("colourB", green);
    m->ApplyProcessedData(job);
    // The value is the material's; the marks and the rest are the job's.
    const SubstanceInput* colour = m->FindInput("colourB");
    ASSERT_TRUE(colour);
    EXPECT_EQ(std::vector<float>(colour->value.scalar, colour->value.scalar + 4), std::vector<float>(green, green + 4));
    EXPECT_EQ(colour->flags & (SubstanceInput::kDirty | SubstanceInput::kModified), 0u);
    EXPECT_TRUE(m->GetData().Has(ProceduralMaterialData::kCacheWritten));
    const SubstanceInput* other = m->FindInput("colourA");
    ASSERT_TRUE(other);
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ(std::vector<float>(other->value.scalar, other->value.scalar + 4), (std::vector<float>{1, 0, 0, 1}));
    DestroyTestMaterial(m);
}

TEST_F(ProceduralMaterialTest, InputValuesAreRoundedClampedAndOnlyAChangeMarksThem)
{
    // Constructed with false, the system has no worker thread of its own.
    SubstanceSystem system(false);
    SetSubstanceSystem(&system);
    ProceduralMaterial* m = MakeTestMaterial(package);
    // This points into the material's own input list, so no input may be added while the pointer
    // is in use.
    SubstanceInput* cells = m->FindInput("cells");
    ASSERT_TRUE(cells);
    cells->flags = SubstanceInput::kClamp;
    cells->minimum = 0;
    cells->maximum = 2;
    SubstanceInput* colour = m->FindInput("colourA");
    ASSERT_TRUE(colour);
    colour->flags = SubstanceInput::kClamp;
    colour->minimum = 0;
    colour->maximum = 1;
    struct Case
    {
        const char* input;
        float value;
        float stored;
        bool modified;
    };
    // The cases build on one another. "cells" starts at 2, drops to 0, returns to 2 and then stays
    // there. "colourA" starts at 1, so 1.5 clamped to 1 counts as a change only because the case
    // before it stored 0.25.
    const Case cases[] = {
        {"cells", -0.7f, 0, true},   // -0.2 rounds toward zero to 0
        {"cells", 2.5f, 2, true},    // rounded to 3, clamped to the maximum
        {"cells", 2.2f, 2, false},   // the same value again: no mark
        {"colourA", 0.25f, 0.25f, true},
        {"colourA", 1.5f, 1, true},  // a float is clamped, not rounded
    };
    for (const Case& c : cases)
    {
        SubstanceInput* input = m->FindInput(c.input);
        // The mark is cleared first, so the check below sees only what this one call does.
        input->flags &= ~SubstanceInput::kModified;
        // The other three components repeat the stored ones, which leaves component 0 as the only
        // one that can differ.
        const float value[4] = {c.value, input->value.scalar[1], input->value.scalar[2], input->value.scalar[3]};
        m->SetInputValue(c.input, value);
        EXPECT_EQ(input->value.scalar[0], c.stored) << c.input << " " << c.value;
        EXPECT_EQ((input->flags & SubstanceInput::kModified) != 0, c.modified) << c.input << " " << c.value;
    }
    // An enumeration set to a value it does not list takes its first item's value.
    cells->type = SubstanceInput::kTypeEnum;
    // The input still has kClamp and a maximum of 2, yet the 7 set below is stored whole: an
    // enumeration goes by its list, not by its range.
    cells->enumValues = {{5, "five"}, {7, "seven"}};
    const float seven[4] = {7, 0, 0, 0}, six[4] = {6, 0, 0, 0};
    m->SetInputValue("cells", seven);
    EXPECT_EQ(cells->value.scalar[0], 7);
    m->SetInputValue("cells", six);
    EXPECT_EQ(cells->value.scalar[0], 5);
    // A texture input counts as changed even when set to the texture it has.
    colour->type = SubstanceInput::kTypeTexture;
    colour->flags = 0;
    m->SetInputValue("colourA", seven);
    EXPECT_TRUE(colour->flags & SubstanceInput::kModified);
    // Under BakeAndDiscard nothing is set.
    m->GetData().loadingBehavior = ProceduralMaterialData::kBakeAndDiscard;
    LogCapture log;
    // 7 is on the list and would be accepted in another loading behaviour, so the 5 left by the
    // step before shows that the call was refused.
    m->SetInputValue("cells", seven);
    EXPECT_EQ(cells->value.scalar[0], 5);
    EXPECT_TRUE(log.ExpectMessages({"ProceduralMaterial tiles is in 'BakeAndDiscard' mode and its inputs cannot be set."}));
    DestroyTestMaterial(m);
    // The system is a local variable: it has to be uninstalled after the material is gone and
    // before the end of the scope destroys it.
    SetSubstanceSystem(nullptr);
}

TEST_F(ProceduralMaterialTest, TheTimeInputFollowsTheUpdateRate)
{
    SubstanceSystem system(false);
    SetSubstanceSystem(&system);
    TestMaterialSetup setup;
    setup.behaviour = ProceduralMaterialData::kBaked;
    ProceduralMaterial* m = MakeTestMaterial(package, setup);
    // Added after loading and at the end of the list, which is why the loop can read it back with
    // back().
    m->GetData().inputs.push_back(TestInput("$time", 50, 0, {0}, {}));
    // The times are absolute and the order counts. 0.01 and 0.03 are too close to the stored 0 and
    // are ignored, 0.06 is far enough on, and 0.02 lies before the stored 0.06 and is taken at
    // once.
    const std::pair<float, float> steps[] = {{0.01f, 0}, {0.03f, 0}, {0.06f, 0.06f}, {0.02f, 0.02f}};
    for (const auto& [t, expected] : steps)
    {
        m->UpdateAnimation(t);
        EXPECT_FLOAT_EQ(m->GetData().inputs.back().value.scalar[0], expected) << t;
    }
    DestroyTestMaterial(m);
    SetSubstanceSystem(nullptr);
}

TEST_F(ProceduralMaterialTest, AClonesOwnTexturesComeAtItsFirstRebuild)
{
    SubstanceSystem system(false);
    SetSubstanceSystem(&system);
    TestMaterialSetup setup;
    setup.behaviour = ProceduralMaterialData::kBaked;
    ProceduralMaterial* m = MakeTestMaterial(package, setup);
    ProceduralMaterial* clone = m->Clone();
    ASSERT_TRUE(clone);
    EXPECT_TRUE(clone->GetData().Has(ProceduralMaterialData::kNeedsOwnTextures | ProceduralMaterialData::kSharedLink));
    // Until its first rebuild the clone lists the source's texture. DestroyTestMaterial on the
    // clone at this point would destroy that texture, so the rebuild has to come first.
    EXPECT_EQ(clone->GetTextures()[0], m->GetTextures()[0]);
    clone->RebuildTextures();
    ProceduralTexture* own = clone->GetTextures()[0];
    ASSERT_TRUE(own);
    EXPECT_NE(own, static_cast<ProceduralTexture*>(m->GetTextures()[0]));
    EXPECT_EQ(std::string(own->GetName()), "tiles_10 (Clone)");
    EXPECT_EQ(std::string(static_cast<ProceduralTexture*>(m->GetTextures()[0])->GetName()), "tiles_10");
    EXPECT_TRUE(clone->GetData().Has(ProceduralMaterialData::kGenerationRequested) == false);
    DestroyTestMaterial(clone);
    DestroyTestMaterial(m);
    SetSubstanceSystem(nullptr);
}

TEST_F(ProceduralMaterialTest, WithoutAServiceNothingIsQueuedAndTheBakedPixelsStay)
{
    // A precondition on the whole program: each test that installs a system must have removed it
    // again, or the checks below would run with a service.
    ASSERT_EQ(GetSubstanceSystem(), nullptr);
    ProceduralMaterial* m = MakeTestMaterial(package);
    EXPECT_EQ(m->PendingGenerations(), 0);
    EXPECT_EQ(m->GetLoadGeneration(), 0);
    EXPECT_FALSE(m->GetData().Has(ProceduralMaterialData::kBroken));
    // This call and the next two must return without a system. The texture still shows its
    // placeholder afterwards, so none of them put other pixels in its place.
    m->RebuildTextures();
    m->ReleaseLinkedData();
    ProceduralMaterial::ReloadAll(true, true);
    ProceduralTexture* t = m->GetTextures()[0];
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetOutputDescription().uploadState, ProceduralOutputDescription::kPlaceholderUploaded);
    // A material with no package is broken, unless it only bakes and discards.
    ProceduralMaterial* orphan = MakeTestMaterial(nullptr);
    EXPECT_TRUE(orphan->GetData().Has(ProceduralMaterialData::kBroken));
    TestMaterialSetup discard;
    discard.behaviour = ProceduralMaterialData::kBakeAndDiscard;
    ProceduralMaterial* baked = MakeTestMaterial(nullptr, discard);
    EXPECT_FALSE(baked->GetData().Has(ProceduralMaterialData::kBroken));
    DestroyTestMaterial(baked);
    DestroyTestMaterial(orphan);
    DestroyTestMaterial(m);
}
