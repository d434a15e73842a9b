// Skinned renderers without bone transforms take their bones from the animator
// of their game object: the mesh's bone names mapped to the animator's skeleton,
// matrices written by the module's job (after the animator's fence, which the
// renderer's job then replaces), a moved skeleton bone moving the vertices, the
// root of a renderer on the animator's own object, the link dropped when the
// animator clears, and the cases that leave the strip unbent.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>
#include <optional>
#include <vector>

#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Camera/Tests/FakeAnimationModule.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

using namespace animtest;

namespace
{
constexpr float kQuarterTurn = 3.14159265f / 2;

class AnimatorSkinningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateJobSystem();
        device.emplace();
    }
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        for (Object* o : assets)
            DestroyObject(o);
        module.reset();
        device.reset();
        DestroyJobSystem();
    }
    GameObject& NewObject(const char* name, const char* component = nullptr, GameObject* parent = nullptr)
    {
        const char* const components[] = {"Transform", component, nullptr};
        GameObject* go = CreateGameObjectWithComponents(name, components);
        EXPECT_NE(go, nullptr);
        if (parent)
            go->GetTransform()->SetParent(parent->GetTransform());
        else
            objects.push_back(go);
        return *go;
    }
    // A strip up the y axis (rows at y 0, 1, 2), bone 0 at the origin and bone 1 at y 1 in
    // bind pose, the middle row shared half and half; bones named "bone0" and "bone1".
    Mesh& NewStrip()
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        assets.push_back(mesh);
        const Vector3f v[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}};
        mesh->SetVertices(v, 6);
        const uint32_t tris[12] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
        mesh->SetTriangles(tris, 12, 0, kPrimitiveTriangles, true);
        Matrix4x4f bind[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
        bind[1].SetTranslate(Vector3f(0, -1, 0));
        mesh->SetBindposes(bind, 2);
        std::vector<BoneInfluence> w(6, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        w[2] = w[3] = BoneInfluence{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}};
        w[4].boneIndex[0] = w[5].boneIndex[0] = 1;
        EXPECT_TRUE(mesh->SetBoneWeights(w.data(), w.size()));
        mesh->GetBoneNameHashes() = {NameHash("bone0"), NameHash("bone1")};
        mesh->RecalculateBounds();
        return *mesh;
    }
    // The rig, animated, with the strip's renderer below it (or on it); the skeleton holds the
    // rig, the strip's own node at x 5 and the two bones, bone 1 turned a quarter about z.
    SkinnedMeshRenderer& NewRig(Mesh& mesh, bool onRig = false)
    {
        GameObject& rig = NewObject("rig", onRig ? "SkinnedMeshRenderer" : nullptr);
        GameObject& strip = onRig ? rig : NewObject("strip", "SkinnedMeshRenderer", &rig);
        module.emplace(&rig);
        module->skeleton = {{NameHash(""), {0, 0, 0}, Quaternionf::identity()},
                            {NameHash("strip"), {5, 0, 0}, Quaternionf::identity()},
                            {NameHash("bone0"), {5, 0, 0}, Quaternionf::identity()},
                            {NameHash("bone1"), {5, 1, 0}, AxisAngleToQuaternion(Vector3f(0, 0, 1), kQuarterTurn)}};
        SkinnedMeshRenderer& r = *strip.QueryComponent<SkinnedMeshRenderer>();
        r.SetMesh(&mesh);
        r.SetQuality(2);
        return r;
    }
    static std::vector<Vector3f> Skinned(SkinnedMeshRenderer& r)
    {
        std::vector<Vector3f> out;
        if (!r.SkinNow())
            return out;
        r.SyncGeometryFence();
        const LoggingVertexBuffer* b = dynamic_cast<const LoggingVertexBuffer*>(SkinnedMeshRenderer::BufferOf(r.GetSkinBuffer()));
        if (!b)
            return out;
        out.resize(b->bytes.size() / 12);
        std::memcpy(out.data(), b->bytes.data(), out.size() * 12);
        return out;
    }
    static void ExpectPositions(const std::vector<Vector3f>& p, const std::vector<Vector3f>& expected)
    {
        ASSERT_EQ(p.size(), expected.size());
        for (size_t i = 0; i < p.size(); ++i)
        {
            EXPECT_NEAR(p[i].x, expected[i].x, 1e-5f) << "vertex " << i;
            EXPECT_NEAR(p[i].y, expected[i].y, 1e-5f) << "vertex " << i;
            EXPECT_NEAR(p[i].z, expected[i].z, 1e-5f) << "vertex " << i;
        }
    }

    std::optional<ShaderTestDevice> device;
    std::optional<FakeAnimationModule> module;
    std::vector<GameObject*> objects;
    std::vector<Object*> assets;
};

const std::vector<Vector3f> kUnbent = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}};
} // namespace

TEST_F(AnimatorSkinningTest, TheBonesFollowTheAnimatorsSkeletonAndAMovedBoneMovesTheVertices)
{
    Mesh& mesh = NewStrip();
    SkinnedMeshRenderer& r = NewRig(mesh);
    // The animator's earlier job: the renderer's matrix job waits for it and takes its place.
    JobFence animatorJob;
    static std::atomic<int> animatorRan{0};
    animatorRan = 0;
    ScheduleJob(
        animatorJob,
        [](void*) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++animatorRan;
        },
        nullptr);
    module->fence = animatorJob;
    module->probe = [] { return animatorRan.load(); };

    // Relative to the strip's own node (x 5): bone 1 maps (x, y) to (0, 1) + rot90(x, y - 1) =
    // (1 - y, 1 + x); the middle row takes half of each.
    ExpectPositions(Skinned(r), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 1.5f, 0}, {-1, 1, 0}, {-1, 2, 0}});
    EXPECT_TRUE(r.HasAnimatorLink());
    EXPECT_EQ(r.GetSkeletonIndices(), (std::vector<uint16_t>{2, 3}));
    EXPECT_EQ(r.GetSkeletonRootIndex(), 1) << "the strip's path below the rig";
    EXPECT_EQ(module->jobsRun, 1);
    EXPECT_EQ(module->probeSeen, 1) << "the matrix job ran after the animator's";
    EXPECT_TRUE(module->fence.group != animatorJob.group || module->fence.version != animatorJob.version)
        << "the animator's fence is now the matrix job's";

    // Bone 1 moves up half a unit and straightens: its rows follow, the shared row by half.
    module->Move("bone1", Vector3f(5, 1.5f, 0));
    ExpectPositions(Skinned(r), {{0, 0, 0}, {1, 0, 0}, {0, 1.25f, 0}, {1, 1.25f, 0}, {0, 2.5f, 0}, {1, 2.5f, 0}});
    EXPECT_EQ(module->jobsRun, 2);

    // The bounds' bone matrices are the poses as they stand.
    Matrix4x4f bones[2];
    ASSERT_TRUE(r.GetBoneMatrices(bones, 2));
    EXPECT_EQ(bones[1].GetPosition(), Vector3f(5, 1.5f, 0));
}

TEST_F(AnimatorSkinningTest, OnTheAnimatorsOwnObjectTheRootIsNodeZeroAndAClearedAnimatorDropsTheLink)
{
    Mesh& mesh = NewStrip();
    SkinnedMeshRenderer& r = NewRig(mesh, true);
    module->skeleton[0].position = Vector3f(5, 0, 0);
    ExpectPositions(Skinned(r), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 1.5f, 0}, {-1, 1, 0}, {-1, 2, 0}});
    EXPECT_EQ(r.GetSkeletonRootIndex(), 0);
    ASSERT_TRUE(r.HasAnimatorLink());

    module->Animator()->InvokeObjectEvent(kObjectEventAnimatorClear);
    EXPECT_FALSE(r.HasAnimatorLink());
    // Bone transforms given later take over and drop any link made again.
    ExpectPositions(Skinned(r), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 1.5f, 0}, {-1, 1, 0}, {-1, 2, 0}});
    EXPECT_TRUE(r.HasAnimatorLink()) << "bound again at the next skinning";
    r.SetBones({r.GetComponentTransform().GetInstanceID(), r.GetComponentTransform().GetInstanceID()});
    EXPECT_FALSE(r.HasAnimatorLink());
}

TEST_F(AnimatorSkinningTest, WithoutModuleSkeletonOrBoneNamesTheStripStaysUnbent)
{
    struct Case
    {
        const char* why;
        void (*spoil)(FakeAnimationModule& module, Mesh& mesh);
        const char* error;
    };
    const Case cases[] = {
        {"no animation module", [](FakeAnimationModule& m, Mesh&) { SetIAnimation(nullptr), (void)m; }, nullptr},
        {"a bone the skeleton lacks", [](FakeAnimationModule& m, Mesh&) { m.skeleton.pop_back(); }, nullptr},
        {"the strip's node missing", [](FakeAnimationModule& m, Mesh&) { m.skeleton.erase(m.skeleton.begin() + 1); }, nullptr},
        {"bone names short of the bind poses", [](FakeAnimationModule&, Mesh& mesh) { mesh.GetBoneNameHashes().pop_back(); },
         "Bones do not match bindpose."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        Mesh& mesh = NewStrip();
        SkinnedMeshRenderer& r = NewRig(mesh);
        c.spoil(*module, mesh);
        LogCapture log;
        ExpectPositions(Skinned(r), kUnbent);
        EXPECT_FALSE(r.HasAnimatorLink());
        EXPECT_EQ(module->jobsRun, 0);
        if (c.error)
            EXPECT_TRUE(log.ExpectMessages({c.error}));
        else
            EXPECT_EQ(log.Count(), 0u);
    }
}
