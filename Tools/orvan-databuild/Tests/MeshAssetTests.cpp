// Meshes described in the assets: the builder's checks of a description, and the
// sample meshes read back from the resource file and one drawn on the headless
// OpenGL ES device through the built-in unlit colour shader.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"

#include <set>
#include <unistd.h>

#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-databuild/MeshAssets.h"
#include "Tools/orvan-shaderblob/ShaderBlobBuilder.h"

using namespace glestest;

namespace
{
TEST(MeshAssets, DescriptionsAreCheckedBeforeAnythingIsStored)
{
    AddGraphicsModuleClasses();
    InitializeScriptingModuleClasses();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    const char* const kTriangle = R"("vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]])";
    struct Case
    {
        std::string json;
        const char* error;   // null: accepted
    };
    const std::string t = kTriangle;
    const Case table[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"normals": []})", "no \"vertices\""},
        {R"({"vertices": [[0, 0]]})", "\"vertices\" entry 0 is not 3 numbers"},
        {"{" + t + R"(, "normals": [[0, 0, 1]]})", "a per-vertex list does not hold one entry per vertex"},
        {"{" + t + R"(, "triangles": [0, 1]})", "a triangle list is not a list of indices in threes"},
        {"{" + t + R"(, "triangles": [0, 1, 3]})", "a triangle index names no vertex"},
        {"{" + t + R"(, "triangles": [0, 1, -1]})", "a triangle index names no vertex"},
        {"{" + t + R"(, "bindposes": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]], "boneWeights": [{"bones": [0,0,0,0], "weights": [1,0,0,0]},
          {"bones": [0,0,0,0], "weights": [1,0,0,0]}, {"bones": [1,0,0,0], "weights": [1,0,0,0]}]})",
         "a bone index names no bind pose"},
        {"{" + t + R"(, "boneWeights": [{"bones": [0.5,0,0,0], "weights": [1,0,0,0]}, {"bones": [0,0,0,0], "weights": [1,0,0,0]},
          {"bones": [0,0,0,0], "weights": [1,0,0,0]}], "bindposes": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]]})",
         "a bone index names no bind pose"},
        {"{" + t + R"(, "boneWeights": [{"bones": [0,0,0,0], "weights": [1,0,0,0]}]})", "\"boneWeights\" does not hold one entry per vertex"},
        {"{" + t + R"(, "submeshes": [[0, 1, 2], [2, 1, 0]]})", nullptr},
    };
    for (const Case& c : table)
    {
        SerializedFileBuilder file("meshcases.assets");
        std::string error;
        LogCapture quiet;
        Mesh* mesh = BuildMeshFromDescription(file, 1, "Case", c.json, error);
        if (c.error)
        {
            EXPECT_EQ(mesh, nullptr) << c.json;
            EXPECT_EQ(error, c.error) << c.json;
        }
        else
        {
            ASSERT_NE(mesh, nullptr) << c.json << ": " << error;
            EXPECT_EQ(mesh->GetSubMeshCount(), 2);
            EXPECT_TRUE(quiet.ExpectNothing());
        }
        file.DestroyObjects();
    }
}

class SampleMeshes : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        if (IsSkipped())
            return;
        std::string error;
        char folder[] = "/tmp/orvan-meshes-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Bundle = folder;
        ASSERT_TRUE(BuildPlayerData({std::string(ORVAN_SOURCE_DIR) + "/Assets", m_Bundle, false}, error)) << error;
        m_Previous = GetFileSystem().SetCurrentDirectory((m_Bundle + "/Data").c_str());
        GetPersistentManager().LoadFileCompletely("resources.assets");
    }
    void TearDown() override
    {
        if (!m_Bundle.empty())
        {
            std::set<InstanceID> ids;
            GetPersistentManager().GetLoadedInstanceIDsOfFile("resources.assets", ids);
            for (InstanceID id : ids)
                if (Object* o = FindObjectByInstanceID(id))
                    DestroyObject(o);
            GetPersistentManager().UnloadStream("resources.assets", true);
            GetFileSystem().SetCurrentDirectory(m_Previous.c_str());
        }
        GLESDeviceTest::TearDown();
    }
    static Mesh* Loaded(const char* name)
    {
        dynamic_array<Object*> meshes(kMemTempAlloc);
        FindLoadedObjectsOfClass(ClassID(Mesh), meshes);
        for (Object* o : meshes)
            if (std::string(o->GetName()) == name)
                return static_cast<Mesh*>(o);
        return nullptr;
    }
    std::string m_Bundle;
    std::string m_Previous;
};

TEST_F(SampleMeshes, ReadBackWithTheirChannelsIndicesAndSkin)
{
    Mesh* cube = Loaded("Cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetVertexCount(), 24u);
    std::vector<uint32_t> triangles;
    cube->GetAllTriangles(triangles);
    EXPECT_EQ(triangles.size(), 36u);
    EXPECT_TRUE(cube->GetVertexData().HasChannel(kShaderChannelNormal));
    EXPECT_EQ(cube->GetLocalAABB().m_Extent, Vector3f(0.5f, 0.5f, 0.5f));
    Mesh* strip = Loaded("SkinnedStrip");
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->GetBoneWeights().size(), 6u);
    EXPECT_EQ(strip->GetBoneWeights()[2].weight[1], 0.5f);
    EXPECT_EQ(strip->GetBindposes().size(), 2u);
    EXPECT_TRUE(strip->ValidateBoneIndices(2));
    ASSERT_NE(Loaded("Quad"), nullptr);
}

TEST_F(SampleMeshes, TheQuadDrawsThroughTheDeviceWithTheUnlitColourShader)
{
    CreateDevice();
    ASSERT_TRUE(device);
    SetGfxDevice(device.get());
    SetRealGfxDevice(device.get());
    InitializeGlobalPassContext();
    std::vector<BuiltShaderSource> sources;
    std::string error;
    ASSERT_TRUE(BuildShaderFolder(GetBuiltinShaderSourceFolder(), sources, error)) << error;
    Shader* unlit = nullptr;
    for (const BuiltShaderSource& s : sources)
        if (s.assetName == "Unlit-Color.shader")
            unlit = CreateBuiltShader(s, CreateObjectFromCode<Shader>());
    ASSERT_NE(unlit, nullptr);
    unlit->AwakeOnLoadingThread();
    unlit->AwakeAfterLoad(0);
    Material* material = Material::CreateMaterial(unlit, 0);
    material->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(1, 0, 0, 1));

    Mesh* quad = Loaded("Quad");
    ASSERT_NE(quad, nullptr);
    GfxDeviceGLES& d = *device;
    d.SetViewMatrix(Matrix4x4f::identity);
    d.SetProjectionMatrix(Matrix4x4f::identity);
    d.SetWorldMatrix(Matrix4x4f::identity);
    d.BeginFrame();
    d.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    const ChannelAssignments* channels = material->SetPass(0, *GetGlobalPassContext());
    ASSERT_NE(channels, nullptr);
    MeshBuffers buffers;
    ASSERT_TRUE(quad->GetVertexBufferData(buffers, quad->GetChannelMask()));
    const DrawRange r = quad->GetSubMeshDrawRange(0, false);
    DrawBuffersRange range;
    range.topology = r.topology;
    range.firstIndexByte = r.firstByte;
    range.indexCount = r.indexCount;
    range.baseVertex = r.baseVertex;
    range.firstVertex = r.firstVertex;
    range.vertexCount = r.vertexCount;
    d.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1, buffers.vertexDecl, *channels);
    std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 4);
    EXPECT_TRUE(d.CaptureScreenshot(0, 0, kWidth, kHeight, frame.data()));
    d.EndFrame();
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), (std::array<int, 4>{255, 0, 0, 255})) << "inside the quad";
    EXPECT_EQ(Pixel(1, 1), (std::array<int, 4>{0, 0, 0, 255})) << "outside it";

    quad->ReleaseDeviceData(); // its buffers belong to this test's device, gone before the file unloads
    DestroyObject(material);
    DestroyObject(unlit);
    Shader::CleanupShaderLab();
    CleanupGlobalPassContext();
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
}
} // namespace
