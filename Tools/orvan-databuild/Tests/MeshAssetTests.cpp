// Meshes described in the assets: the builder's checks of a description, and the
// sample meshes read back from the resource file and one drawn on the headless
// OpenGL ES device through the built-in unlit colour shader.
#include "Tools/orvan-shaderblob/Tests/ShaderDrawFixture.h"

#include <cstring>
#include <optional>
#include <set>
#include <unistd.h>

#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-databuild/MeshAssets.h"
#include "Tools/orvan-databuild/Tests/BundleDataScope.h"

using namespace glestest;

namespace
{
// Feeds each description to BuildMeshFromDescription and compares the whole message, so a change
// of wording in the builder has to be made here too. A refused description must also return no
// mesh.
TEST(MeshAssets, DescriptionsAreCheckedBeforeAnythingIsStored)
{
    InitializeDataBuildClasses();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    // Three vertices make the valid indices 0 to 2, so index 3 and per-vertex lists of one or two
    // entries are near misses rather than gross errors.
    const char* const kTriangle = R"("vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]])";
    struct Case
    {
        std::string json;
        const char* error;   // null: accepted
    };
    const std::string t = kTriangle;
    // Most numbers sit just past a limit: 2 segments and 256 rings surround the allowed 3 to 255,
    // and bone 1 is named where one bone exists. The bone index 0.5 is refused as naming no bind
    // pose, so it is not cut down to bone 0.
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
        {"{" + t + R"(, "colors": [[1, 0, 0, 1], [0, 1, 0, 1]]})", "a per-vertex list does not hold one entry per vertex"},
        {"{" + t + R"(, "colors": [[1, 0, 0, 1], [0, 1, 0, 1], [0, 0, 1.5, 1]]})", "\"colors\" entry 2 has a channel outside 0 to 1"},
        {"{" + t + R"(, "colors": [[1, 0, 0, 1], [0, 1, 0], [0, 0, 1, 1]]})", "\"colors\" entry 1 is not 4 numbers"},
        {R"({"generate": "sphere", "segments": 2})", "\"segments\" is not a whole number from 3 to 255"},
        {R"({"generate": "sphere", "rings": 256})", "\"rings\" is not a whole number from 3 to 255"},
        {R"({"generate": "sphere", "radius": -1})", "\"radius\" is not a size above 0"},
        {R"({"generate": "grid", "columns": 4.5})", "\"columns\" is not a whole number from 3 to 255"},
        {R"({"generate": "cone"})", "\"generate\" is neither \"sphere\" nor \"grid\""},
        {R"({"generate": "grid", "vertices": [[0, 0, 0]]})", "\"generate\" comes with vertices or triangles of its own"},
        {R"({"boxes": [{"bone": 0, "centre": [0, 0, 0], "size": [1, 1, 1]}]})", "\"boxes\" come without \"bonePositions\""},
        {R"({"bonePositions": [[0, 0, 0]], "boxes": [{"bone": 1, "centre": [0, 0, 0], "size": [1, 1, 1]}]})", "\"boxes\" entry 0 names no bone"},
        {R"({"bonePositions": [[0, 0, 0]], "boxes": [{"bone": -1, "centre": [0, 0, 0], "size": [1, 1, 1]}]})", "\"boxes\" entry 0 names no bone"},
        {R"({"bonePositions": [[0, 0, 0]], "boxes": [{"bone": 0, "centre": [0, 0], "size": [1, 1, 1]}]})",
         "\"boxes\" entry 0 has no centre of 3 numbers within 1e6"},
        {R"({"bonePositions": [[0, 0, 0]], "boxes": [{"bone": 0, "centre": [0, 2e6, 0], "size": [1, 1, 1]}]})",
         "\"boxes\" entry 0 has no centre of 3 numbers within 1e6"},
        {R"({"bonePositions": [[0, 0, 0], [-3e7, 0, 0]], "boxes": [{"bone": 0, "centre": [0, 0, 0], "size": [1, 1, 1]}]})",
         "\"bonePositions\" entry 1 is not a finite place within 1e6"},
        {R"({"bonePositions": [[0, 0, 0]], "boneNames": ["Hips", "Spine"], "boxes": [{"bone": 0, "centre": [0, 0, 0], "size": [1, 1, 1]}]})",
         "\"boneNames\" does not name each of the 1 bones"},
        {R"({"bonePositions": [[0, 0, 0]], "boneNames": [""], "boxes": [{"bone": 0, "centre": [0, 0, 0], "size": [1, 1, 1]}]})",
         "\"boneNames\" entry 0 is not a path"},
        {R"({"bonePositions": [[0, 0, 0]], "boxes": [{"bone": 0, "centre": [0, 0, 0], "size": [1, 0, 1]}]})",
         "\"boxes\" entry 0 has no size of 3 lengths above 0"},
        {R"({"bonePositions": [[0, 0, 0]], "boxes": []})", "\"boxes\" is not a list of boxes"},
        {R"({"bonePositions": [[0, 0]], "boxes": [{"bone": 0, "centre": [0, 0, 0], "size": [1, 1, 1]}]})", "\"bonePositions\" entry 0 is not 3 numbers"},
        {R"({"bonePositions": [[0, 0, 0]], "boxes": [{"bone": 0, "centre": [0, 0, 0], "size": [1, 1, 1]}], "boneWeights": []})",
         "\"boxes\" come with \"boneWeights\""},
    };
    for (const Case& c : table)
    {
        // A new builder for each row keeps identifier 1 free and stops one row's objects from
        // reaching the next.
        SerializedFileBuilder file("meshcases.assets");
        std::string error;
        // It has to exist before the build to catch what the build logs. Only the accepted row
        // goes on to require that nothing was logged.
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
            // The count 2 belongs to the single accepted row, whose "submeshes" holds two triangle
            // lists. Another accepted row would need an expected count of its own.
            EXPECT_EQ(mesh->GetSubMeshCount(), 2);
            EXPECT_TRUE(quiet.ExpectNothing());
        }
        file.DestroyObjects();
    }
}

TEST(MeshAssets, GeneratedSpheresAndGridsHaveTheirCounts)
{
    InitializeDataBuildClasses();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    // The sphere of 8 segments and 4 rings has 9 columns by 5 rows of vertices, 45 in all. Its two
    // pole rings give 8 triangles each and the two between them 16 each, making 48. The grid of 3
    // by 5 cells has 4 by 6 corners and two triangles per cell, so 24 vertices and 30 triangles.
    struct Case
    {
        const char* json;
        int vertices, triangles;
    } table[] = {
        // The seam column twice; the poles' rings keep one triangle per segment.
        {R"({"generate": "sphere", "segments": 8, "rings": 4, "radius": 2})", 9 * 5, 8 * (2 * 4 - 2)},
        {R"({"generate": "grid", "columns": 3, "rows": 5})", 4 * 6, 3 * 5 * 2},
    };
    for (const Case& c : table)
    {
        SerializedFileBuilder file("generated.assets");
        std::string error;
        Mesh* mesh = BuildMeshFromDescription(file, 1, "Generated", c.json, error);
        ASSERT_NE(mesh, nullptr) << error;
        EXPECT_EQ(int(mesh->GetVertexCount()), c.vertices) << c.json;
        EXPECT_EQ(int(mesh->GetSubMeshCount()), 1);
        // The submesh counts indices, not triangles: 48 triangles are 144 indices, and the grid's
        // 30 are 90.
        EXPECT_EQ(int(mesh->GetSubMesh(0).indexCount), c.triangles * 3) << c.json;
        file.DestroyObjects();
    }
}

// Two bones and a box on each: every vertex carried by its box's bone alone, and that bone's
// bind pose taking it back to the box about its centre in the bone's space.
TEST(MeshAssets, ABoxFigureExpandsIntoFacesCarriedByOneBoneEach)
{
    InitializeDataBuildClasses();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    // Bone positions are in the mesh's space, even for "Hips/Arm", while a box's centre is
    // relative to its bone. The second box is therefore centred at (0.5, 1.5, 0) + (0, -0.3, 0.1)
    // = (0.5, 1.2, 0.1).
    const char* json = R"({"bonePositions": [[0, 1, 0], [0.5, 1.5, 0]], "boneNames": ["Hips", "Hips/Arm"],
        "boxes": [{"bone": 0, "centre": [0, 0.25, 0], "size": [0.4, 0.5, 0.2]}, {"bone": 1, "centre": [0, -0.3, 0.1], "size": [0.2, 0.6, 0.2]}]})";
    SerializedFileBuilder file("boxes.assets");
    std::string error;
    Mesh* mesh = BuildMeshFromDescription(file, 1, "Boxes", json, error);
    ASSERT_NE(mesh, nullptr) << error;
    // Faces share no vertices: 2 boxes of 6 faces with 4 corners each give 48. Two triangles per
    // face then give 2 * 6 * 2 * 3 = 72 indices.
    ASSERT_EQ(mesh->GetVertexCount(), 48u);
    std::vector<uint32_t> triangles;
    mesh->GetAllTriangles(triangles);
    EXPECT_EQ(triangles.size(), 72u);
    ASSERT_EQ(mesh->GetBindposes().size(), 2u);
    // A bind pose leads from the mesh's space into the bone's. These bones are only moved, not
    // turned, so its position is the bone's own negated.
    EXPECT_EQ(mesh->GetBindposes()[1].GetPosition(), Vector3f(-0.5f, -1.5f, 0));
    // The names' CRC-32s (zlib's), as an avatar's skeleton names its nodes.
    EXPECT_EQ(mesh->GetBoneNameHashes(), (std::vector<uint32_t>{0xded10611u, 0x9327c6d7u}));
    ASSERT_EQ(mesh->GetBoneWeights().size(), 48u);
    std::vector<Vector3f> vertices(48);
    mesh->GetVerticesAsFloat3(vertices.data());
    // These repeat the centres from the description and halve its sizes: 0.4, 0.5, 0.2 become 0.2,
    // 0.25, 0.1. They must be changed together with the JSON.
    const Vector3f centre[2] = {Vector3f(0, 0.25f, 0), Vector3f(0, -0.3f, 0.1f)}, half[2] = {Vector3f(0.2f, 0.25f, 0.1f), Vector3f(0.1f, 0.3f, 0.1f)};
    for (int v = 0; v < 48; ++v)
    {
        const BoneInfluence& w = mesh->GetBoneWeights()[size_t(v)];
        // Vertices come box after box in the order of the description, 24 to a box, so 0 to 23
        // belong to bone 0 and 24 to 47 to bone 1.
        const int box = v / 24;
        EXPECT_EQ(w.boneIndex[0], box) << v;
        EXPECT_EQ(w.weight[0], 1.0f) << v;
        EXPECT_EQ(w.weight[1] + w.weight[2] + w.weight[3], 0.0f) << v;
        // Takes the vertex into its bone's space and then measures it from the box's centre. The
        // corner (0.6, 1.5, 0.2) of the second box becomes (0.1, 0, 0.2) and then (0.1, 0.3, 0.1),
        // exactly the half size. The absolute values below let one check serve all eight corners.
        const Vector3f local = mesh->GetBindposes()[size_t(box)].MultiplyPoint3(vertices[size_t(v)]) - centre[box];
        EXPECT_NEAR(std::fabs(local.x), half[box].x, 1e-6f) << v;
        EXPECT_NEAR(std::fabs(local.y), half[box].y, 1e-6f) << v;
        EXPECT_NEAR(std::fabs(local.z), half[box].z, 1e-6f) << v;
    }
    // The second box hangs from (0.5, 1.5): y 0.9 to 1.5; the first stands on (0, 1): up to 1.5.
    const AABB bounds = mesh->GetLocalAABB();
    EXPECT_NEAR(bounds.GetMin().y, 0.9f, 1e-6f);
    EXPECT_NEAR(bounds.GetMax().y, 1.5f, 1e-6f);
    // The second box decides both: x reaches 0.5 + 0.1 against the first box's 0.2, and z reaches
    // 0.1 + 0.1 against its 0.1.
    EXPECT_NEAR(bounds.GetMax().x, 0.6f, 1e-6f);
    EXPECT_NEAR(bounds.GetMax().z, 0.2f, 1e-6f);
    file.DestroyObjects();
}

// Runs the full player data build over the source tree's assets, opens the result and loads its
// resource file, so the tests see meshes that went through writing and reading. Loaded then finds
// one of them by name among the objects in memory. The device and the drawing helpers come from
// the base fixture.
class SampleMeshes : public ShaderDrawTest
{
protected:
    void SetUp() override
    {
        ShaderDrawTest::SetUp();
        // A skip raised in the base's SetUp only returns from that function, so without this check
        // the build would still run for a test that is being skipped.
        if (IsSkipped())
            return;
        std::string error;
        m_Bundle = NewTestFolder("meshes");
        ASSERT_TRUE(BuildPlayerData({std::string(ORVAN_SOURCE_DIR) + "/Assets", m_Bundle, false}, error)) << error;
        // The scope needs the Data folder the build has just written, so it can't be made with the
        // fixture and waits in an optional until now.
        m_Opened.emplace(m_Bundle + "/Data");
        // Loaded searches objects already in memory and opens no file itself, so the whole file is
        // brought in here.
        GetPersistentManager().LoadFileCompletely("resources.assets");
    }
    void TearDown() override
    {
        // Closes the data before the base takes its part down, the reverse of SetUp. After a skip
        // or a failed build the optional is empty and the reset does nothing.
        m_Opened.reset();
        ShaderDrawTest::TearDown();
    }
    // Returns the first loaded mesh of that name, or null. The cast needs no check because the
    // list was gathered for the Mesh class.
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
    std::optional<BundleDataScope> m_Opened;
};

TEST_F(SampleMeshes, ReadBackWithTheirChannelsIndicesAndSkin)
{
    Mesh* cube = Loaded("Cube");
    ASSERT_NE(cube, nullptr);
    // Each of the 6 faces has 4 vertices of its own, since a shared corner could not carry three
    // different normals. Two triangles per face give the 36 indices below.
    EXPECT_EQ(cube->GetVertexCount(), 24u);
    std::vector<uint32_t> triangles;
    cube->GetAllTriangles(triangles);
    EXPECT_EQ(triangles.size(), 36u);
    EXPECT_TRUE(cube->GetVertexData().HasChannel(kShaderChannelNormal));
    // An extent is half a size, so this is a cube with edges of length 1 about its centre.
    EXPECT_EQ(cube->GetLocalAABB().m_Extent, Vector3f(0.5f, 0.5f, 0.5f));
    Mesh* strip = Loaded("SkinnedStrip");
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->GetBoneWeights().size(), 6u);
    // The third vertex is shared between bones, with half its weight in the second slot, which
    // shows that more than the first influence survives the file.
    EXPECT_EQ(strip->GetBoneWeights()[2].weight[1], 0.5f);
    EXPECT_EQ(strip->GetBindposes().size(), 2u);
    EXPECT_TRUE(strip->ValidateBoneIndices(2));
    ASSERT_NE(Loaded("Quad"), nullptr);
    // Vertex colours, as floats.
    Mesh* tinted = Loaded("ParticleTintedWedge");
    ASSERT_NE(tinted, nullptr);
    const uint8_t* colors = tinted->GetVertexData().GetChannelPointer(kShaderChannelColor, kChannelFormatFloat, 4);
    ASSERT_NE(colors, nullptr);
    float c[4];
    // The pointer is at the first vertex's colour and the stride leads from one vertex to the
    // next, past any channels stored between. Two strides reach the third vertex. Copying the
    // bytes out avoids reading floats through a byte pointer.
    std::memcpy(c, colors + 2 * tinted->GetVertexData().GetChannelStride(kShaderChannelColor), sizeof(c));
    EXPECT_EQ(c[0], 0.5f);
    EXPECT_EQ(c[1], 1.0f);
    EXPECT_EQ(c[3], 1.0f);
}

// Draws red over a black clear and samples two places. A quad that isn't drawn leaves the centre
// black, and one that covers the whole target turns the corner red, so either mistake fails one of
// the checks.
TEST_F(SampleMeshes, TheQuadDrawsThroughTheDeviceWithTheUnlitColourShader)
{
    Shader* unlit = MakeShader("Unlit-Color.shader");
    ASSERT_NE(unlit, nullptr);
    Material* material = MakeMaterial(unlit);
    material->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(1, 0, 0, 1));
    Mesh* quad = Loaded("Quad");
    ASSERT_NE(quad, nullptr);
    DrawFrame(*material, *quad, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), (std::array<int, 4>{255, 0, 0, 255})) << "inside the quad";
    EXPECT_EQ(Pixel(1, 1), (std::array<int, 4>{0, 0, 0, 255})) << "outside it";
}
} // namespace
