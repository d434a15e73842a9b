// The model assembler: one instance after building twice (the last one gone at the frame's
// end), overrides by renderer name (every renderer of the name, the last override winning, an
// unnamed renderer reported and left alone), parts on named bones (a missing bone skipped),
// and the layer, scale and turn over the whole instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Presentation/SceneViews/ModelAssembler.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

// Builds models through ModelAssembler from a small resource file that the fixture writes and
// opens. An assembler on an object named Offering looks its prefab up by path, instantiates it
// below itself, applies the material overrides, hangs parts on named bones and sets layer, scale
// and rotation. The tests inspect the resulting hierarchy and compare the captured log word for
// word, so a changed message breaks them as surely as a changed model. The prefabs are bare
// objects, so a test that needs renderers adds them after the build.
struct AssemblerWorld : GameWorld
{
    // Lives as long as the fixture, because prefabs are looked up in it during the test and it is
    // closed only in TearDown.
    OrvanEngine::scripttest::TestResourceFile file{"assembler.assets"};

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        // A prefab is entered under a number, and the path then points to that number. The paths
        // are stored in lower case while the tests ask for Decorations/Statue, so the lookup has
        // to ignore case.
        file.AddPrefab(1, "Statue");
        file.AddPath("decorations/statue", 1);
        file.AddPrefab(3, "Flame");
        file.AddPath("prefabs/flame", 3);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its prefabs.
        ASSERT_TRUE(file.Open("AssemblerWorld"));
    }
    void TearDown() override
    {
        // The world goes down first, while the file its objects were loaded from is still open.
        GameWorld::TearDown();
        file.Close();
    }
    // Makes an override with a single material, for renderers that have one slot.
    static Ref<MaterialOverride> Override(const char* renderer, const Ref<OrvanEngine::Material>& material)
    {
        const Ref<MaterialOverride> o = OrvanEngine::New<MaterialOverride>();
        o->rendererName = OrvanEngine::MakeString(renderer);
        o->materials = OrvanEngine::New<OrvanEngine::Array<Ref<OrvanEngine::Material>>>(1);
        (*o->materials)[0] = material;
        return o;
    }
    // Makes a part whose position and scale differ from the defaults, so the test can see that
    // both were carried over.
    static Ref<BoneAttachment> Attach(const char* bone)
    {
        const Ref<BoneAttachment> a = OrvanEngine::New<BoneAttachment>();
        a->boneName = OrvanEngine::MakeString(bone);
        a->partPrefab = OrvanEngine::MakeString("Prefabs/Flame");
        a->localPosition = Vector3(0, 0.3f, 0);
        a->localScale = Vector3(2, 2, 2);
        return a;
    }
    // The object's name matters: the log lines quoted in the tests say Offering.
    Ref<ModelAssembler> MakeAssembler()
    {
        const Ref<ModelAssembler> assembler = OrvanEngine::New<GameObject>("Offering")->AddComponent<ModelAssembler>();
        assembler->prefab = OrvanEngine::MakeString("Decorations/Statue");
        return assembler;
    }
};

TEST_F(AssemblerWorld, BuildingTwiceLeavesOneInstanceOnceTheFrameEnds)
{
    const Ref<ModelAssembler> assembler = MakeAssembler();
    const Ref<GameObject> first = assembler->Build();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->get_name()->ToUTF8(), "Statue (assembled)");
    const Ref<GameObject> second = assembler->Build();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // The second build only marks the first instance for destruction. Until a frame has run both
    // may still be children, so the count waits for it.
    OrvanEngine::scripttest::RunTestFrame();
    int32_t named = 0;
    const Ref<OrvanEngine::Transform> own = assembler->get_transform();
    // The comparison adds 1 for a match and 0 otherwise.
    for (int32_t i = 0; i < own->get_childCount(); ++i)
        named += own->GetChild(i)->get_gameObject()->get_name()->ToUTF8() == "Statue (assembled)";
    EXPECT_EQ(named, 1);
    EXPECT_EQ(assembler->get_Instance(), second);
}

TEST_F(AssemblerWorld, RenderersTakeTheirNamesLastOverrideAndAnUnnamedOneIsReportedAndKept)
{
    // The test prefab is a bare object: its renderers are added to the built instance and the
    // overrides applied again. Two are named Body, one Cloak, and no override names Eye.
    const Ref<ModelAssembler> assembler = MakeAssembler();
    assembler->materialOverrides = OrvanEngine::New<OrvanEngine::Array<Ref<MaterialOverride>>>(3);
    // Four separate materials, so each expected result can have only one source. The last is what
    // every renderer starts with.
    const Ref<OrvanEngine::Material> early = OrvanEngine::New<OrvanEngine::Material>(), stone = OrvanEngine::New<OrvanEngine::Material>(),
                                     cloth = OrvanEngine::New<OrvanEngine::Material>(), own = OrvanEngine::New<OrvanEngine::Material>();
    (*assembler->materialOverrides)[0] = Override("Body", early);
    (*assembler->materialOverrides)[1] = Override("Body", stone);
    (*assembler->materialOverrides)[2] = Override("Cloak", cloth);
    const Ref<GameObject> instance = assembler->Build();
    ASSERT_TRUE(instance);
    // Capturing starts after the build, so the build's own line stays out of the comparison below.
    OrvanEngine::scripttest::ScriptLogCapture log;
    for (const char* name : {"Body", "Body", "Cloak", "Eye"})
    {
        const Ref<GameObject> part = OrvanEngine::New<GameObject>(name);
        part->AddComponent<OrvanEngine::MeshRenderer>()->set_sharedMaterial(own);
        // Children are appended in the order of the names, and the expected list further down
        // relies on that order.
        part->get_transform()->SetParent(instance->get_transform(), false);
    }
    // The build found no renderers on the bare prefab, so the overrides are applied again now that
    // there are some.
    assembler->ApplyMaterials(instance);
    std::vector<Ref<OrvanEngine::Material>> got;
    for (int32_t i = 0; i < instance->get_transform()->get_childCount(); ++i)
        got.push_back(instance->get_transform()->GetChild(i)->GetComponent<OrvanEngine::Renderer>()->get_sharedMaterial());
    // Both Body renderers get stone because the second Body override beats the first, Cloak gets
    // cloth, and Eye keeps its own.
    EXPECT_EQ(got, (std::vector<Ref<OrvanEngine::Material>>{stone, stone, cloth, own}));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Model assembler: no material override names the renderer Eye"});
}

TEST_F(AssemblerWorld, PartsHangOnNamedBonesAndTheInstanceTakesItsLayerScaleAndTurn)
{
    const Ref<ModelAssembler> assembler = MakeAssembler();
    // The prefab has no bones, so the first part names the instance's own root, which shows that
    // the search includes the root. The second names nothing that exists.
    assembler->attachments = OrvanEngine::New<OrvanEngine::Array<Ref<BoneAttachment>>>(2);
    (*assembler->attachments)[0] = Attach("Statue (assembled)");
    (*assembler->attachments)[1] = Attach("NoSuchBone");
    assembler->layer = 9;
    assembler->localScale = Vector3(1.5f, 1.5f, 1.5f);
    assembler->localRotation = OrvanEngine::Quaternion::Euler(0, 90, 0);
    OrvanEngine::scripttest::ScriptLogCapture log;
    const Ref<GameObject> instance = assembler->Build();
    ASSERT_TRUE(instance);
    // The whole log is compared, so this also proves that the missing bone added no line.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Model assembler: built Statue (assembled) under Offering: 0 renderers, part Flame on Statue (assembled)"})
        << "a missing bone is skipped quietly";
    ASSERT_EQ(instance->get_transform()->get_childCount(), 1);
    const Ref<OrvanEngine::Transform> flame = instance->get_transform()->GetChild(0);
    EXPECT_EQ(flame->get_gameObject()->get_name()->ToUTF8(), "Flame");
    // The part's values are local: they stay 0.3 and 2 although the instance above it is scaled by
    // 1.5.
    EXPECT_NEAR(flame->get_localPosition().y, 0.3f, 1e-6f);
    EXPECT_NEAR(flame->get_localScale().x, 2.0f, 1e-6f);
    EXPECT_EQ(instance->get_layer(), 9);
    EXPECT_EQ(flame->get_gameObject()->get_layer(), 9) << "the part too";
    EXPECT_EQ(instance->get_transform()->get_parent(), assembler->get_transform());
    EXPECT_NEAR(instance->get_transform()->get_localScale().y, 1.5f, 1e-6f);
    // The angle is turned into a quaternion and back, so it gets a wider tolerance than the plain
    // numbers.
    EXPECT_NEAR(instance->get_transform()->get_localEulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(AssemblerWorld, APrefabPathWithNothingThereBuildsNothingAndSaysSo)
{
    const Ref<ModelAssembler> assembler = MakeAssembler();
    assembler->prefab = OrvanEngine::MakeString("Decorations/Missing");
    OrvanEngine::scripttest::ScriptLogCapture log;
    // A failed lookup gives an empty reference instead of throwing, and the checks below show that
    // it leaves one log line and no half-built child.
    EXPECT_FALSE(assembler->Build());
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Model assembler: Offering has no prefab at Decorations/Missing"});
    EXPECT_EQ(assembler->get_transform()->get_childCount(), 0);
}
} // namespace
} // namespace Game::test
