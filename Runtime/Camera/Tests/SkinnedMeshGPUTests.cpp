// Skinned renderers on the OpenGL ES device skin on the GPU through transform
// feedback when the player settings ask for it: the skin buffer read back equals the CPU skinning routine run on the
// renderer's own record, for one, two and four bones per vertex, and follows the
// bones when they move; with the bones taken from an animator's skeleton the CPU
// geometry job and the GPU write the same buffer.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Camera/Tests/FakeAnimationModule.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Loading/GlobalGameManagers.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

using namespace glestest;

namespace
{
// Skins one grid mesh by two routes and requires the same floats from both. The reference comes
// from running the CPU routine into plain memory, or in the animator test from reading back what
// the geometry job wrote; the other side is the skin buffer mapped from the device after SkinNow.
// A vertex is ten floats: position, normal, then a tangent with its sign in w. CPU normals and
// tangents are brought to unit length before the comparison, because the GPU writes them that way.
// The mesh has to exist before a renderer is made, and the reference is taken for the same pose as
// the buffer.
constexpr int kColumns = 6, kRows = 5, kVertices = kColumns * kRows, kBones = 3;

// Holds what the tests create, so that a test that stops early still has its objects destroyed in
// TearDown.
class SkinnedGPUTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        // A skip inside the base SetUp returns from that function alone, so it has to be checked
        // again here before the device is used.
        if (IsSkipped())
            return;
        // This skip leaves settings, mesh and device unset. TearDown still runs after a skip,
        // which is why it tests these pointers.
        if (renderer != kGfxRendererOpenGLES3x)
            GTEST_SKIP() << "transform feedback needs OpenGL ES 3";
        CreateDevice();
        ASSERT_TRUE(device);
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
        settings = static_cast<PlayerSettings*>(CreateObjectFromCode(ClassID(PlayerSettings)));
        // The flag is set before the settings are put in the manager slot, so a reader of the slot
        // finds GPU skinning already on.
        settings->gpuSkinning = true;
        SetManager(kPlayerSettings, settings);
    }
    void TearDown() override
    {
        if (settings)
        {
            // The slot is emptied before the object is destroyed, so it does not point at a dead
            // manager in between.
            SetManager(kPlayerSettings, nullptr);
            DestroyObject(settings);
            settings = nullptr;
        }
        // The renderers go before the mesh they were given, and both go while the device is still
        // the current one.
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        objects.clear();
        if (mesh)
            DestroyObject(mesh);
        mesh = nullptr;
        if (device)
        {
            SetGfxDevice(nullptr);
            SetRealGfxDevice(nullptr);
        }
        GLESDeviceTest::TearDown();
    }

    // A grid with normals, tangents and a texture coordinate (kept in the second stream), each
    // vertex leaning on all three bones with weights that differ along the grid.
    void MakeMesh()
    {
        mesh = CreateObjectFromCode<Mesh>();
        std::vector<Vector3f> p(kVertices), n(kVertices);
        std::vector<Vector4f> t(kVertices);
        std::vector<float> uv(kVertices * 2);
        std::vector<uint32_t> tris;
        for (int i = 0; i < kVertices; ++i)
        {
            // Vertex 8 lies in column 2, row 1, so its position is (0.6, 0.4, 0.1 sin 8). The sine
            // keeps the grid from being flat.
            const float x = float(i % kColumns), y = float(i / kColumns);
            p[size_t(i)] = Vector3f(x * 0.3f, y * 0.4f, std::sin(float(i)) * 0.1f);
            n[size_t(i)] = Normalize(Vector3f(0.1f * x, 0.2f, 1.0f));
            // The sign in w alternates from vertex to vertex, so a path that dropped or fixed it
            // would show up in the comparison.
            t[size_t(i)] = Vector4f(1, 0, -0.1f * y, i % 2 ? 1.0f : -1.0f);
            uv[size_t(i) * 2] = x / kColumns;
            uv[size_t(i) * 2 + 1] = y / kRows;
        }
        for (int r = 0; r + 1 < kRows; ++r)
            for (int c = 0; c + 1 < kColumns; ++c)
            {
                // A cell makes two triangles: the first one, with a = 0, gives 0, 6, 1 and 1, 6,
                // 7.
                const uint32_t a = uint32_t(r * kColumns + c);
                tris.insert(tris.end(), {a, a + kColumns, a + 1, a + 1, a + kColumns, a + kColumns + 1});
            }
        mesh->SetVertices(p.data(), p.size());
        mesh->SetNormals(n.data(), n.size());
        mesh->SetTangents(t.data(), t.size());
        mesh->SetUVs(0, uv.data(), 2, size_t(kVertices));
        mesh->SetTriangles(tris.data(), tris.size(), 0, kPrimitiveTriangles, true);
        Matrix4x4f bind[kBones];
        // A bind pose takes mesh space into the space of its bone, so a bone resting at height 0.6
        // b needs the translation -0.6 b.
        for (int b = 0; b < kBones; ++b)
            bind[b].SetTranslate(Vector3f(0, -0.6f * float(b), 0));
        mesh->SetBindposes(bind, kBones);
        std::vector<BoneInfluence> w(kVertices);
        for (int i = 0; i < kVertices; ++i)
        {
            // The first weight runs from 0.5 to 0.82 and the rest is shared 0.7 to 0.3, so the
            // weights sum to 1 and fall in order. Vertex 4 gets 0.82, 0.126 and 0.054 on bones 1,
            // 2 and 0. The unused fourth slot has weight 0 and still names a valid bone.
            const float a = 0.5f + 0.4f * float(i % kRows) / kRows;
            w[size_t(i)] = BoneInfluence{{a, (1 - a) * 0.7f, (1 - a) * 0.3f, 0}, {i % kBones, (i + 1) % kBones, (i + 2) % kBones, 0}};
        }
        ASSERT_TRUE(mesh->SetBoneWeights(w.data(), w.size()));
        mesh->RecalculateBounds();
    }

    // Makes three posed bones and a renderer that uses the current mesh, so MakeMesh must have
    // run. The bones are appended to the member list: a caller that makes several renderers clears
    // it first.
    SkinnedMeshRenderer& MakeRenderer(int quality)
    {
        const char* const bare[] = {"Transform", nullptr};
        std::vector<InstanceID> ids;
        for (int b = 0; b < kBones; ++b)
        {
            GameObject* go = CreateGameObjectWithComponents("bone", bare);
            objects.push_back(go);
            Transform& t = go->GetComponentTransform();
            t.SetPosition(Vector3f(0.1f * float(b), 0.6f * float(b), 0));
            // The turns are 0.4, 0.8 and 1.2 radians, so even bone 0 is away from its bind pose
            // and no bone yields an identity matrix.
            t.SetRotation(AxisAngleToQuaternion(Normalize(Vector3f(0.2f, 0.3f, 1.0f)), 0.4f * float(b + 1)));
            bones.push_back(&t);
            ids.push_back(t.GetInstanceID());
        }
        const char* const skinned[] = {"Transform", "SkinnedMeshRenderer", nullptr};
        GameObject* go = CreateGameObjectWithComponents("skinned", skinned);
        objects.push_back(go);
        SkinnedMeshRenderer& r = *go->QueryComponent<SkinnedMeshRenderer>();
        r.SetMesh(mesh);
        r.SetQuality(quality);
        // The order of the IDs is the order of the bind poses, and the influences index both.
        r.SetBones(ids);
        return r;
    }

    // The CPU routine on the renderer's current record, into plain memory.
    static std::vector<float> CPUSkin(SkinnedMeshRenderer& r)
    {
        // The record is aimed at a plain vector below, so the result can be read without the
        // device.
        SkinMeshInfo* record = r.PrepareSkin(kSkinKeepOutputBuffer);
        EXPECT_NE(record, nullptr);
        if (!record)
            return {};
        // The stride is in bytes: 30 vertices of 40 bytes make 300 floats.
        std::vector<float> out(size_t(record->vertexCount) * record->outStride / 4);
        // With the flag cleared the record outlives the run, and the explicit free below is the
        // one that ends it.
        record->releaseWhenDone = false;
        record->outVertices = out.data();
        RunSkinningJob(record);
        FreeSkinningJob(record);
        // The GPU writes unit normals and tangents (the blended matrices scale them); positions
        // are compared as they are.
        for (size_t v = 0; v + 10 <= out.size(); v += 10)
            for (size_t off : {size_t(3), size_t(6)})
            {
                // Offset 3 is the normal and offset 6 the tangent. Three components are scaled, so
                // the tangent's sign at offset 9 stays as it was.
                float* d = out.data() + v + off;
                const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                for (int k = 0; k < 3; ++k)
                    d[k] /= l;
            }
        return out;
    }

    // Copies the front of the renderer's current skin buffer out of GL. If the mapping fails the
    // vector stays zero, which cannot match the unit normals of the reference.
    std::vector<float> ReadSkinBuffer(SkinnedMeshRenderer& r, size_t floats)
    {
        std::vector<float> out(floats);
        glBindBuffer(GL_COPY_READ_BUFFER, device->GetBufferName(SkinnedMeshRenderer::BufferOf(r.GetSkinBuffer())));
        const void* p = glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(floats * 4), GL_MAP_READ_BIT);
        if (p)
            std::memcpy(out.data(), p, floats * 4);
        glUnmapBuffer(GL_COPY_READ_BUFFER);
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return out;
    }

    static void ExpectClose(const std::vector<float>& gpu, const std::vector<float>& cpu)
    {
        // A size mismatch returns here, so the loop can index both vectors with one counter.
        ASSERT_EQ(gpu.size(), cpu.size());
        int off = 0;
        // Reporting stops after five differences, so a wholly wrong buffer does not flood the log.
        for (size_t i = 0; i < cpu.size() && off < 5; ++i)
            if (!(std::fabs(gpu[i] - cpu[i]) <= 1e-5f))
            {
                ++off;
                // Float 47, for example, is in vertex 4 at component 7, the tangent's y.
                ADD_FAILURE() << "float " << i << " (vertex " << i / 10 << "): GPU " << gpu[i] << ", CPU " << cpu[i];
            }
    }

    PlayerSettings* settings = nullptr;
    Mesh* mesh = nullptr;
    std::vector<GameObject*> objects;
    // Borrowed pointers to transforms of game objects in the list above; nothing is freed through
    // them.
    std::vector<Transform*> bones;
};
} // namespace

TEST_F(SkinnedGPUTest, TheSkinBufferEqualsTheCPURoutineForEachBoneCountAndFollowsTheBones)
{
    ASSERT_TRUE(GetGfxDeviceCaps().hasTransformFeedback);
    MakeMesh();
    for (int quality : {1, 2, 4})
    {
        SCOPED_TRACE(testing::Message() << quality << " bones per vertex");
        // Indices 1 and 2 below must mean this pass's bones. Those of earlier passes stay alive in
        // the object list.
        bones.clear();
        SkinnedMeshRenderer& r = MakeRenderer(quality);
        const std::vector<float> cpu = CPUSkin(r);
        ASSERT_EQ(cpu.size(), size_t(kVertices) * 10) << "position, normal and tangent alone in the first stream";
        ASSERT_TRUE(r.SkinNow());
        EXPECT_TRUE(r.SkinnedOnGPU());
        ExpectClose(ReadSkinBuffer(r, cpu.size()), cpu);

        // The bones move: the next skinning writes the new pose through the same pose buffer.
        bones[1]->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.1f));
        bones[2]->SetPosition(Vector3f(-0.5f, 2.0f, 0.3f));
        const std::vector<float> moved = CPUSkin(r);
        // Without a visible change in the reference, a buffer left over from the first pose would
        // pass the next comparison.
        ASSERT_NE(moved, cpu);
        ASSERT_TRUE(r.SkinNow());
        EXPECT_TRUE(r.SkinnedOnGPU());
        ExpectClose(ReadSkinBuffer(r, moved.size()), moved);
    }
}

TEST_F(SkinnedGPUTest, AnAnimatorsBonesSkinTheSameOnTheCPUAndTheGPU)
{
    // The CPU half of this test schedules its skinning as a job, so the job system is up before
    // the first pass and goes down after the module's scope has closed.
    CreateJobSystem();
    MakeMesh();
    // No bone transforms are set here: the mesh names its bones by hash, and the module's skeleton
    // carries the same names.
    mesh->GetBoneNameHashes() = {animtest::NameHash("b0"), animtest::NameHash("b1"), animtest::NameHash("b2")};
    const char* const bare[] = {"Transform", nullptr};
    const char* const skinned[] = {"Transform", "SkinnedMeshRenderer", nullptr};
    GameObject* rig = CreateGameObjectWithComponents("rig", bare);
    objects.push_back(rig);
    GameObject* go = CreateGameObjectWithComponents("body", skinned);
    // As a child of the rig, the body is destroyed with the rig's hierarchy, so it is not added to
    // the object list.
    go->GetTransform()->SetParent(rig->GetTransform());
    {
        animtest::FakeAnimationModule module(rig);
        module.skeleton = {{animtest::NameHash("body"), {0.2f, -0.1f, 0}, AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.3f)}};
        for (int b = 0; b < kBones; ++b)
            module.skeleton.push_back({animtest::NameHash(("b" + std::to_string(b)).c_str()), {0.1f * float(b), 0.6f * float(b), 0},
                                       AxisAngleToQuaternion(Normalize(Vector3f(0.2f, 0.3f, 1.0f)), 0.4f * float(b + 1))});
        SkinnedMeshRenderer& r = *go->QueryComponent<SkinnedMeshRenderer>();
        r.SetMesh(mesh);
        r.SetQuality(4);
        const size_t floats = size_t(kVertices) * 10;

        // The CPU geometry job into the skin buffer, then the GPU into the same buffer.
        auto skinBoth = [&](std::vector<float>& cpu, std::vector<float>& gpu) {
            // Without the keep flag used by CPUSkin, the job's output goes to the renderer's own
            // skin buffer, where the read below finds it.
            r.ScheduleSkin(r.PrepareSkin(0));
            // The job must have finished before its buffer is mapped.
            r.SyncGeometryFence();
            EXPECT_FALSE(r.SkinnedOnGPU());
            cpu = ReadSkinBuffer(r, floats);
            for (size_t v = 0; v + 10 <= cpu.size(); v += 10)
                for (size_t off : {size_t(3), size_t(6)})
                {
                    float* d = cpu.data() + v + off;
                    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                    for (int k = 0; k < 3; ++k)
                        d[k] /= l;
                }
            // A failure leaves the lambda with the GPU vector still empty, and the size check in
            // ExpectClose then fails as well.
            ASSERT_TRUE(r.SkinNow());
            EXPECT_TRUE(r.SkinnedOnGPU());
            gpu = ReadSkinBuffer(r, floats);
        };
        std::vector<float> cpu, gpu;
        skinBoth(cpu, gpu);
        EXPECT_TRUE(r.HasAnimatorLink());
        ExpectClose(gpu, cpu);

        // A skeleton bone moves: both paths follow it.
        module.Move("b2", Vector3f(-0.5f, 2.0f, 0.3f), AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.1f));
        std::vector<float> movedCPU, movedGPU;
        skinBoth(movedCPU, movedGPU);
        EXPECT_NE(movedCPU, cpu);
        ExpectClose(movedGPU, movedCPU);
        // Two calls of skinBoth, with one CPU and one GPU skinning in each, make four.
        EXPECT_EQ(module.jobsRun, 4);
        // The link is dropped while the module it leads to still exists.
        r.ReleaseAnimatorLink();
    }
    DestroyJobSystem();
}

TEST_F(SkinnedGPUTest, ThePlayerSettingChoosesTheGPUAndWithoutItTheCPUJobWritesTheSameBuffer)
{
    MakeMesh();
    const struct
    {
        const char* what;
        bool haveSettings, gpuSkinning, onGPU;
    } cases[] = {{"setting on", true, true, true}, {"setting off", true, false, false}, {"no player settings", false, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        settings->gpuSkinning = c.gpuSkinning;
        // The third case empties the slot, so the renderer has to choose a path with no settings
        // object to ask.
        SetManager(kPlayerSettings, c.haveSettings ? settings : nullptr);
        bones.clear();
        SkinnedMeshRenderer& r = MakeRenderer(4);
        EXPECT_EQ(r.CanUseGPUSkinning(), c.onGPU);
        const std::vector<float> cpu = CPUSkin(r);
        ASSERT_TRUE(r.SkinNow());
        // When the CPU path is taken the buffer is written by a job, so the fence comes before the
        // read.
        r.SyncGeometryFence();
        EXPECT_EQ(r.SkinnedOnGPU(), c.onGPU);
        // The CPU job leaves the blended normals and tangents unnormalised.
        std::vector<float> written = ReadSkinBuffer(r, cpu.size());
        // In the GPU case the vectors already have unit length, and scaling them again changes
        // them by rounding at most.
        for (size_t v = 0; v + 10 <= written.size(); v += 10)
            for (size_t off : {size_t(3), size_t(6)})
            {
                float* d = written.data() + v + off;
                const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                for (int k = 0; k < 3; ++k)
                    d[k] /= l;
            }
        ExpectClose(written, cpu);
    }
    // The last case left the slot empty; this restores the state that SetUp made.
    SetManager(kPlayerSettings, settings);
}
