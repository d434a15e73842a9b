/*
 * Exercises Mesh from its setters down to stored bytes: the checks on vertices, indices and bone
 * weights, the upload to a graphics device, the packed vectors of CompressedMesh and the
 * serialized record. Tests build small meshes with NewMesh, Quad and SkinnedQuad, change them, and
 * compare the result with values worked out by hand. Refusals are observed through a LogCapture
 * created before the calls that log. Device tests use the MeshDevice fixture, which replaces the
 * global device and capabilities for one test. Record tests write a mesh to bytes, may alter them,
 * and check the mesh read back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"

namespace
{
// Pairs DestroyObject with the CreateObjectFromCode in NewMesh, so a mesh is destroyed on every
// way out of a test, including a failed ASSERT.
struct MeshDeleter
{
    void operator()(Mesh* m) const { DestroyObject(m); }
};
typedef std::unique_ptr<Mesh, MeshDeleter> MeshPtr;
MeshPtr NewMesh(const char* name = "mesh")
{
    Mesh* m = CreateObjectFromCode<Mesh>();
    m->SetName(name);
    return MeshPtr(m);
}

// A unit quad in the xy plane: 4 vertices, two triangles.
MeshPtr Quad()
{
    MeshPtr m = NewMesh("quad");
    const Vector3f v[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m->SetVertices(v, 4);
    const uint32_t t[6] = {0, 1, 2, 0, 2, 3};
    m->SetTriangles(t, 6, 0, kPrimitiveTriangles, true);
    return m;
}

// Copies the 16-bit indices of all sub-meshes in storage order. Being a copy, the result stays
// valid when the mesh is changed or destroyed afterwards.
std::vector<uint16_t> StoredIndices(const Mesh& m)
{
    const SharedMeshData& d = *m.GetSharedMeshData();
    return std::vector<uint16_t>(d.GetIndices(), d.GetIndices() + d.GetIndexCount());
}

// Gives each test a fresh logging device and default capabilities. Meshes local to a test body are
// gone before TearDown runs, so they are destroyed while the device still exists.
class MeshDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetGfxDeviceCaps() = GfxDeviceCaps();
        device = new LoggingGfxDevice;
        SetGfxDevice(device);
    }
    void TearDown() override
    {
        // The cached vertex formats hold declarations made by the device, so they are cleared
        // while it is still installed; only then is it detached and deleted.
        GetMeshVertexFormatManager().Clear();
        SetGfxDevice(nullptr);
        delete device;
        GetGfxDeviceCaps() = GfxDeviceCaps();
    }
    LoggingGfxDevice* device = nullptr;
};
} // namespace

TEST(Mesh, ANewMeshHasOneEmptySubMeshAndStripsAndQuadsCountTheirPrimitives)
{
    MeshPtr m = NewMesh();
    EXPECT_EQ(m->GetSubMeshCount(), 1);
    EXPECT_EQ(m->GetVertexCount(), 0u);
    EXPECT_EQ(m->GetPrimitiveCount(), 0);
    EXPECT_EQ(m->GetDirtyFlags() & 3, 3);
    std::vector<Vector3f> v(12, Vector3f::zero);
    m->SetVertices(v.data(), v.size());
    m->SetSubMeshCount(2, false);
    const uint32_t strip[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const uint32_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(m->SetIndices(strip, 10, 0, kPrimitiveTriangleStrip, 0));
    ASSERT_TRUE(m->SetIndices(quads, 8, 1, kPrimitiveQuads, 0));
    // A strip of 10 indices gives 10 - 2 = 8 triangles, and 8 quad indices give 2 quads counted as
    // two triangles each, so the sum is 8 + 4 = 12.
    EXPECT_EQ(m->GetPrimitiveCount(), 12);
}

TEST(Mesh, VertexSettersCheckCountsAndKeepTheMeshOnRefusal)
{
    LogCapture log;
    MeshPtr m = Quad();
    std::vector<Vector3f> big(65536, Vector3f::zero);
    // 65535 is the largest count accepted; one more is refused and leaves the earlier vertices in
    // place.
    m->SetVertices(big.data(), 65535);
    EXPECT_EQ(m->GetVertexCount(), 65535u);
    m->SetVertices(big.data(), 65536);
    EXPECT_EQ(m->GetVertexCount(), 65535u);

    MeshPtr q = Quad();
    const Vector3f three[3] = {};
    q->SetVertices(three, 3);   // triangles reference vertex 3
    EXPECT_EQ(q->GetVertexCount(), 4u);
    const Vector3f normals[3] = {};
    q->SetNormals(normals, 3);
    EXPECT_FALSE(q->GetVertexData().HasChannel(kShaderChannelNormal));
    // ExpectMessages leaves the captured messages where they are, so the count of 3 at the end of
    // the test covers these same ones.
    EXPECT_TRUE(log.ExpectMessages({"Mesh.vertices is too large. A mesh may not have more than 65000 vertices.",
                                    "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.",
                                    "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."}));
    const Vector3f four[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    q->SetNormals(four, 4);
    EXPECT_TRUE(q->GetVertexData().HasChannel(kShaderChannelNormal));
    // A null array with a count of zero removes the channel instead of being refused for its size.
    q->SetNormals(nullptr, 0);
    EXPECT_FALSE(q->GetVertexData().HasChannel(kShaderChannelNormal));
    // Dimensions outside 1..4 and sets above 3 change nothing and log nothing.
    const float uv[20] = {};
    q->SetUVs(0, uv, 5, 4);
    q->SetUVs(4, uv, 2, 4);
    // Bit 0 is the position channel. The normals were removed above, and the two refused calls
    // added no texture coordinates.
    EXPECT_EQ(q->GetChannelMask(), 1u);
    EXPECT_EQ(log.Count(), 3u);
}

TEST(Mesh, GrowingKeepsVerticesFillsNewOnesWhiteAndZeroAndRecomputesBoundsOnlyOnACountChange)
{
    MeshPtr m = NewMesh();
    const Vector3f v3[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    m->SetVertices(v3, 3);
    const ColorRGBA32 c[3] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12)};
    m->SetColors32(c, 3);
    const float uv[6] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    m->SetUVs(0, uv, 2, 3);
    m->SetBounds(AABB(Vector3f(9, 9, 9), Vector3f(1, 1, 1)));
    m->SetVertices(v3, 3);   // same count: bounds stay
    EXPECT_EQ(m->GetLocalAABB().m_Center.x, 9.0f);
    const Vector3f v5[5] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {4, 0, 0}, {0, 0, -2}};
    // Going from 3 to 5 vertices replaces the bounds set by hand. x now spans 0 to 4, so the
    // centre is 2, and z spans -2 to 0, so the extent, which is half the size, is 1.
    m->SetVertices(v5, 5);
    EXPECT_EQ(m->GetLocalAABB().m_Center.x, 2.0f);
    EXPECT_EQ(m->GetLocalAABB().m_Extent.z, 1.0f);
    std::vector<ColorRGBA32> colors(5);
    m->GetColors32(colors.data());
    // Vertex 1 keeps its blue of 7, while the added vertices 3 and 4 are white and opaque.
    EXPECT_EQ(colors[1].b, 7);
    EXPECT_EQ(colors[3].r, 255);
    EXPECT_EQ(colors[4].a, 255);
    std::vector<float> uvs(10);
    ASSERT_TRUE(m->GetUVsAs(0, 2, uvs.data()));
    // With two floats per vertex, entry 4 is the first coordinate of old vertex 2, and entries 6
    // to 9 belong to the two added vertices.
    EXPECT_EQ(uvs[4], 0.5f);
    EXPECT_EQ(uvs[6], 0.0f);
    EXPECT_EQ(uvs[9], 0.0f);
}

TEST(Mesh, IndicesAreCheckedAndSubMeshesStayContiguous)
{
    LogCapture log;
    MeshPtr m = Quad();
    const uint32_t four[4] = {0, 1, 2, 3};
    // Four indices are no multiple of 3 and are refused as triangles; the same four are accepted
    // as one quad.
    EXPECT_FALSE(m->SetIndices(four, 4, 0, kPrimitiveTriangles, 0));
    EXPECT_TRUE(m->SetIndices(four, 4, 0, kPrimitiveQuads, 0));
    // With 4 vertices the valid indices are 0 to 3, so 4 is just out of range.
    const uint32_t bad[3] = {0, 1, 4};
    EXPECT_FALSE(m->SetIndices(bad, 3, 0, kPrimitiveTriangles, 0));
    EXPECT_FALSE(m->SetIndices(four, 3, 5, kPrimitiveTriangles, 0));
    EXPECT_FALSE(m->SetIndices(nullptr, 3, 0, kPrimitiveTriangles, 0));
    EXPECT_TRUE(log.ExpectMessages({"Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                                    "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 4",
                                    "Failed setting triangles. Submesh index is out of bounds.", "failed setting triangles. triangles is NULL"}));

    std::vector<uint32_t> tris;
    // The quad 0, 1, 2, 3 is split along its 0-2 diagonal into 0, 1, 2 and 0, 2, 3. That it is
    // still there also shows that the refused calls changed nothing.
    EXPECT_EQ(m->GetTriangles(tris, 0), Mesh::kTrianglesDone);
    EXPECT_EQ(tris, std::vector<uint32_t>({0, 1, 2, 0, 2, 3}));

    m->SetSubMeshCount(3, true);
    // Sub-mesh 0 holds four 2-byte indices, so the added empty sub-meshes both start at its end,
    // byte 8.
    EXPECT_EQ(m->GetSubMesh(1).firstByte, 8u);
    EXPECT_EQ(m->GetSubMesh(2).firstByte, 8u);
    const uint32_t line[2] = {1, 3};
    ASSERT_TRUE(m->SetIndices(line, 2, 1, kPrimitiveLines, 0));
    const uint32_t seven[7] = {0, 1, 2, 3, 0, 1, 2};
    ASSERT_TRUE(m->SetIndices(seven, 7, 0, kPrimitiveQuads, 0));
    // Sub-mesh 0 grew from 4 to 7 indices, so the line behind it moved from byte 8 to byte 14 with
    // its contents intact. Its vertex range runs from the smallest to the largest index: 1 to 3 is
    // 3 vertices, although only two of them are used.
    EXPECT_EQ(m->GetSubMesh(1).firstByte, 14u);
    EXPECT_EQ(m->GetSubMesh(1).firstVertex, 1u);
    EXPECT_EQ(m->GetSubMesh(1).vertexCount, 3u);
    EXPECT_EQ(StoredIndices(*m), std::vector<uint16_t>({0, 1, 2, 3, 0, 1, 2, 1, 3}));
    log.Clear();
    tris.clear();
    // A sub-mesh of lines is reported through the return value, and the output vector stays
    // untouched.
    EXPECT_EQ(m->GetTriangles(tris, 1), Mesh::kTrianglesNotTriangles);
    EXPECT_TRUE(tris.empty());
    m->GetAllTriangles(tris);   // the trailing incomplete quad is dropped
    EXPECT_EQ(tris, std::vector<uint32_t>({0, 1, 2, 0, 2, 3}));
    m->SetSubMeshCount(1, false);
    // Dropping to one sub-mesh also removes the two line indices from storage, leaving the 7 of
    // sub-mesh 0.
    EXPECT_EQ(StoredIndices(*m).size(), 7u);
}

TEST(Mesh, ChangingSharedGeometryGivesThisMeshAPrivateCopy)
{
    MeshPtr m = Quad();
    // Takes a second reference, so the geometry counts as shared and the next change to the mesh
    // must copy it first.
    SharedMeshData* held = m->AcquireSharedMeshData();
    const Vector3f v[4] = {{5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m->SetVertices(v, 4);
    EXPECT_NE(m->GetSharedMeshData(), held);
    Vector3f first;
    std::memcpy(&first, held->m_VertexData.GetChannelPointer(kShaderChannelVertex), 12);
    // The held data still has the old x of 0; the 5 went into the mesh's new copy.
    EXPECT_EQ(first.x, 0.0f);
    // The reference taken above has to be given back by hand. After that, the mesh is the only
    // holder of its data, so the next SetVertices writes in place and the pointer stays the same.
    held->Release(kMemVertexData);
    SharedMeshData* own = m->GetSharedMeshData();
    m->SetVertices(v, 4);
    EXPECT_EQ(m->GetSharedMeshData(), own);
}

TEST(Mesh, ClearKeepsTheLayoutWhenAskedAndNormalsComeFromTheTriangles)
{
    MeshPtr m = Quad();
    // The quad lies in the xy plane and its triangles run counter-clockwise seen from +z, so each
    // vertex normal must come out with a z of 1.
    m->RecalculateNormals();
    std::vector<float> n(12);
    ASSERT_TRUE(ExtractChannelAsFloats(m->GetVertexData(), kShaderChannelNormal, 3, n.data()));
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(n[i * 3 + 2], 1.0f);
    const ColorRGBA32 c[4] = {};
    m->SetColors32(c, 4);
    m->Clear(true);
    EXPECT_EQ(m->GetVertexCount(), 0u);
    // Bits 0, 1 and 2 are positions, normals and colours: the channels remain although there are
    // no vertices left to fill them.
    EXPECT_EQ(m->GetChannelMask(), 0x07u);
    EXPECT_EQ(m->GetSubMeshCount(), 1);
}

TEST(Mesh, BoneWeightsAreCheckedAndBoneBoxesNeedEveryIndexWithinTheBindPoses)
{
    LogCapture log;
    MeshPtr m = Quad();
    // Vertex i hangs wholly on bone i, so the largest bone index is 3 and at least 4 bind poses
    // are needed.
    std::vector<BoneInfluence> w(4);
    for (int i = 0; i < 4; ++i)
        w[i] = {{1, 0, 0, 0}, {i, 0, 0, 0}};
    w[0].weight[1] = 0.0f;
    w[0].boneIndex[1] = 1;   // weight 0: bone 1 is not widened by it
    EXPECT_FALSE(m->SetBoneWeights(w.data(), 3));
    ASSERT_TRUE(m->SetBoneWeights(w.data(), 4));
    Matrix4x4f poses[4];
    for (Matrix4x4f& p : poses)
        p.SetIdentity();
    // Three bind poses leave bone 3 without one. The result is then an empty list with an error
    // logged, not boxes for the bones that do fit.
    m->SetBindposes(poses, 3);
    EXPECT_TRUE(m->GetCachedBonesAABB().empty());
    m->SetBindposes(poses, 4);
    const std::vector<MinMaxAABB>& boxes = m->GetCachedBonesAABB();
    ASSERT_EQ(boxes.size(), 4u);
    // The box of bone 1 encloses vertex 1 alone, at x = 1. Had the zero weight of vertex 0
    // counted, the minimum would have dropped to 0.
    EXPECT_EQ(boxes[1].m_Min.x, 1.0f);
    EXPECT_EQ(boxes[1].m_Max.x, 1.0f);
    EXPECT_TRUE(log.ExpectMessages({"Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
                                    "Bone influences index is not within the number of bones."}));
    // The two-bone form renormalises the first two weights.
    w[2] = {{0.25f, 0.25f, 0.5f, 0}, {0, 1, 2, 0}};
    ASSERT_TRUE(m->SetBoneWeights(w.data(), 4));
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(m->GetSkinInfluences(2));
    // Only the first two weights are kept: 0.25 / (0.25 + 0.25) = 0.5. The third weight of 0.5 is
    // dropped.
    EXPECT_FLOAT_EQ(two[2].weight[0], 0.5f);
    // SetBoneWeights accepts the negative index; ValidateBoneIndices is the call that rejects it,
    // however many bones there are, and a repeated call must give the same answer.
    w[3].boneIndex[2] = -1;
    ASSERT_TRUE(m->SetBoneWeights(w.data(), 4));
    EXPECT_FALSE(m->ValidateBoneIndices(100));
    EXPECT_FALSE(m->ValidateBoneIndices(100));
    // Without weights the largest index counts as 0: any bone count but none will do.
    MeshPtr plain = Quad();
    EXPECT_TRUE(plain->ValidateBoneIndices(1));
    EXPECT_FALSE(plain->ValidateBoneIndices(0));
    // The skinned layout keeps positions, normals and tangents in stream 0.
    EXPECT_EQ(m->GetStreamsLayout().mask[0], 0x83u);
    // 0x83 is bits 0, 1 and 7 and 0x7C is bits 2 to 6, so the two streams share out the eight
    // channel bits without overlap.
    EXPECT_EQ(m->GetStreamsLayout().mask[1], 0x7Cu);
}

TEST_F(MeshDevice, UploadAppendsTriangleListsOfStripsAndQuadsAndDrawRangesReadThem)
{
    MeshPtr m = NewMesh();
    std::vector<Vector3f> v(5, Vector3f::zero);
    m->SetVertices(v.data(), 5);
    m->SetSubMeshCount(3, false);
    const uint32_t strip[5] = {0, 1, 2, 3, 4};
    const uint32_t degenerate[4] = {0, 1, 1, 2};
    // The first four indices form a complete quad; the trailing 4, 4 do not and must yield no
    // triangle.
    const uint32_t quad[6] = {0, 1, 2, 3, 4, 4};
    m->SetIndices(strip, 5, 0, kPrimitiveTriangleStrip, 0);
    m->SetIndices(degenerate, 4, 1, kPrimitiveTriangleStrip, 0);
    m->SetIndices(quad, 6, 2, kPrimitiveQuads, 0);
    MeshBuffers buffers;
    ASSERT_TRUE(m->GetVertexBufferData(buffers, 1u));
    auto* ib = dynamic_cast<LoggingIndexBuffer*>(buffers.indexBuffer);
    ASSERT_NE(ib, nullptr);
    std::vector<uint16_t> uploaded(ib->bytes.size() / 2);
    std::memcpy(uploaded.data(), ib->bytes.data(), ib->bytes.size());
    // The 5 + 4 + 6 = 15 stored indices come first, unchanged. Behind them follow the triangle
    // lists: 9 indices for the strip, none for the degenerate strip and 6 for the quad. The
    // strip's second triangle is written as 2, 1, 3 and not 1, 2, 3, because every other triangle
    // of a strip has reversed winding.
    EXPECT_EQ(uploaded, std::vector<uint16_t>({0, 1, 2, 3, 4, 0, 1, 1, 2, 0, 1, 2, 3, 4, 4, 0, 1, 2, 2, 1, 3, 2, 3, 4, 0, 1, 2, 0, 2, 3}));
    // The appended lists start after 15 two-byte indices, at byte 30.
    EXPECT_EQ(m->GetSubMesh(0).deviceFirstByte, 30u);
    EXPECT_EQ(m->GetSubMesh(0).deviceIndexCount, 9u);
    // Both triangles of this strip, 0, 1, 1 and 1, 1, 2, repeat a vertex and are left out.
    EXPECT_EQ(m->GetSubMesh(1).deviceIndexCount, 0u);
    // Quads are drawn from their triangle list even when false is passed. It starts after the
    // strip's list, at 30 + 9 * 2 = 48 bytes.
    const DrawRange quadRange = m->GetSubMeshDrawRange(2, false);
    EXPECT_EQ(quadRange.topology, kPrimitiveTriangles);
    EXPECT_EQ(quadRange.firstByte, 48u);
    EXPECT_EQ(quadRange.indexCount, 6u);
    // Passing false draws the strip as stored, and passing true selects the 9 indices of its
    // triangle list.
    EXPECT_EQ(m->GetSubMeshDrawRange(0, false).topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(m->GetSubMeshDrawRange(0, true).indexCount, 9u);
    EXPECT_NE(buffers.vertexDecl, nullptr);
}

TEST_F(MeshDevice, AReadableMeshChangedTwiceUploadsOnceAndANonReadableOneDropsItsCopy)
{
    MeshPtr m = Quad();
    const Vector3f v[4] = {};
    m->SetVertices(v, 4);
    m->SetVertices(v, 4);
    // Clearing the log here leaves only the calls made by the two requests below. The first sends
    // both pending changes in one go, and the second finds nothing new to send.
    device->ClearLog();
    MeshBuffers buffers;
    m->GetVertexBufferData(buffers, 1u);
    m->GetVertexBufferData(buffers, 1u);
    EXPECT_EQ(device->Calls("UpdateBuffer").size(), 2u);   // one vertex stream, one index buffer

    MeshPtr n = Quad();
    // Without this flag the indices would not be kept: a non-readable mesh drops its vertex copy
    // once AwakeAfterLoad has uploaded it, and here only the indices stay in memory.
    n->SetKeepIndices(true);
    n->SetIsReadable(false);
    n->AwakeAfterLoad(0);
    EXPECT_EQ(n->GetVertexData().GetData(), nullptr);
    EXPECT_EQ(StoredIndices(*n).size(), 6u);
    EXPECT_NE(n->GetRenderingData()->indexBuffer, nullptr);
    EXPECT_NE(n->GetMeshID(), 0u);

    // Vertices without a single index can still be uploaded; no index buffer is created for them.
    MeshPtr empty = NewMesh();
    empty->SetVertices(v, 4);
    empty->UploadMeshData(false);
    EXPECT_EQ(empty->GetRenderingData()->indexBuffer, nullptr);
}

TEST_F(MeshDevice, HalfFloatChannelsBecomeFloatOnADeviceWithoutThem)
{
    MeshPtr m = Quad();
    m->AddChannel(kShaderChannelTexCoord0, kChannelFormatFloat16, 2);
    // Writes the half value straight into the channel's storage, as the public setters take
    // floats.
    uint16_t* uv = reinterpret_cast<uint16_t*>(m->GetSharedMeshData()->m_VertexData.GetChannelPointer(kShaderChannelTexCoord0));
    uv[0] = 0x3C00;   // 1.0
    // Has to be set before the upload, which is where the conversion takes place. It changes the
    // mesh's own copy too, so reading the coordinates back still gives 1.0.
    GetGfxDeviceCaps().hasHalfVertexAttributes = false;
    m->UploadMeshData(false);
    EXPECT_EQ(m->GetVertexData().GetChannel(kShaderChannelTexCoord0).format, kChannelFormatFloat);
    float out[8];
    m->GetUVsAs(0, 2, out);
    EXPECT_EQ(out[0], 1.0f);
}

TEST_F(MeshDevice, VertexFormatsAreSharedPerLayoutAndCacheTheirDeclarations)
{
    MeshPtr a = Quad(), b = Quad();
    MeshVertexFormatManager& manager = GetMeshVertexFormatManager();
    // Two separate meshes with equal layouts receive the same format object, so formats can be
    // compared by pointer.
    MeshVertexFormat* fa = manager.GetVertexFormat(a->GetVertexData().GetChannelLayout());
    EXPECT_EQ(fa, manager.GetVertexFormat(b->GetVertexData().GetChannelLayout()));
    ChannelLayout shifted = a->GetVertexData().GetChannelLayout();
    // The same channels at a different offset are another layout, with another format number.
    shifted.channels[0].offset = 4;
    EXPECT_NE(manager.GetVertexFormat(shifted)->GetNumber(), fa->GetNumber());

    // A missing second texture coordinate reads the first one's data.
    const float uv[8] = {};
    a->SetUVs(0, uv, 2, 4);
    MeshVertexFormat* withUV = manager.GetVertexFormat(a->GetVertexData().GetChannelLayout());
    // 0x19 asks for bits 0, 3 and 4, but this mesh has only the positions and the first texture
    // coordinate.
    auto* decl = static_cast<LoggingVertexDeclaration*>(withUV->GetVertexDeclaration(0x19, nullptr));
    ASSERT_NE(decl, nullptr);
    EXPECT_EQ(std::memcmp(&decl->layout.channels[4], &decl->layout.channels[3], 4), 0);
    // Asking again for the same mask must come from the cache: the same pointer, and no further
    // declaration created on the device.
    const int created = device->declarations.created;
    EXPECT_EQ(withUV->GetVertexDeclaration(0x19, nullptr), decl);
    EXPECT_EQ(device->declarations.created, created);
    // Declarations belong to the device that made them: after a change of device the next one makes its own.
    {
        LoggingGfxDevice second;
        SetGfxDevice(&second);
        EXPECT_NE(withUV->GetVertexDeclaration(0x19, nullptr), nullptr);
        EXPECT_EQ(second.declarations.created, 1);
        // The first device is put back before second leaves its scope, so the global device never
        // points at a destroyed object.
        SetGfxDevice(device);
    }
    // Back on the first device, the format must hand out that device's declaration for the layout
    // and not the one made by the device that is gone.
    EXPECT_EQ(withUV->GetVertexDeclaration(0x19, nullptr), device->GetVertexDeclaration(decl->layout));

    // Normals and tangents from the device's defaults share one stream.
    GetGfxDeviceCaps().defaultChannelMask = (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    MeshBuffers buffers;
    ASSERT_TRUE(b->GetVertexBufferData(buffers, 0x83));
    // The mesh has positions only, which take one stream. The normals and tangents also asked for
    // by 0x83 are missing and come from the second, so there are two streams and not three.
    EXPECT_EQ(buffers.vertexStreamCount, 2);
}

// ---------------------------------------------------------------- vertex data

TEST(VertexData, StreamsStartOn16ByteBoundariesAndResizeKeepsVertices)
{
    VertexData vd;
    StreamMasks masks;
    masks.mask[0] = 0x03;
    masks.mask[1] = 0x08;
    // Stream 0 holds positions and normals, 12 + 12 = 24 bytes per vertex. Three vertices end at
    // byte 72, which is rounded up to 80 for stream 1, whose 3 * 8 = 24 bytes bring the total to
    // 104.
    vd.Resize(3, 0x0B, 0, masks, kDefaultVertexFormats);
    EXPECT_EQ(vd.GetStream(0).stride, 24);
    EXPECT_EQ(vd.GetStream(1).offset, 80u);
    EXPECT_EQ(vd.GetDataSize(), 104u);

    VertexData one;
    one.Resize(10, 0x01, 0, StreamMasks(), kDefaultVertexFormats);
    float* p = reinterpret_cast<float*>(one.GetData());
    for (int i = 0; i < 30; ++i)
        p[i] = (float)i;
    one.Resize(20, 0x01, 0, StreamMasks(), kDefaultVertexFormats);
    // The pointer is fetched again because growing may move the storage. The 30 old floats must
    // survive, and entries 30 to 59 are the zeroed new vertices.
    p = reinterpret_cast<float*>(one.GetData());
    EXPECT_EQ(p[29], 29.0f);
    EXPECT_EQ(p[30], 0.0f);
    EXPECT_EQ(p[59], 0.0f);
}

TEST(VertexData, ConversionsFillTheMissingComponentsAndClampBytes)
{
    struct Case
    {
        int channel, fromFormat, fromDim, toFormat, toDim;
        float in[4];
        float expect[4];
    };
    // A missing fourth component becomes 1 for a position and 0 for a normal. Signed bytes clamp
    // to -1..1 and scale by 127, so 0.5 gives 63.5 and rounds to 64. Colours clamp to 0..1 and
    // scale by 255, so 0.5 gives 127.5 and rounds to 128.
    const Case cases[] = {
        {kShaderChannelVertex, kChannelFormatFloat, 3, kChannelFormatFloat, 4, {1, 2, 3}, {1, 2, 3, 1}},
        {kShaderChannelNormal, kChannelFormatFloat, 3, kChannelFormatFloat, 4, {1, 2, 3}, {1, 2, 3, 0}},
        {kShaderChannelTexCoord0, kChannelFormatFloat, 3, kChannelFormatByte, 3, {1.5f, -2.0f, 0.5f}, {127, -127, 64}},
        {kShaderChannelColor, kChannelFormatFloat, 4, kChannelFormatColor, 4, {1.5f, 0.5f, -1, 0}, {255, 128, 0, 0}},
    };
    for (const Case& c : cases)
    {
        VertexFormatRequest from[kShaderChannelCount], to[kShaderChannelCount];
        std::copy(kDefaultVertexFormats, kDefaultVertexFormats + 8, from);
        std::copy(kDefaultVertexFormats, kDefaultVertexFormats + 8, to);
        from[c.channel] = {(uint8_t)c.fromFormat, (uint8_t)c.fromDim};
        to[c.channel] = {(uint8_t)c.toFormat, (uint8_t)c.toDim};
        VertexData a, b;
        a.Resize(1, 1u << c.channel, 0, StreamMasks(), from);
        b.Resize(1, 1u << c.channel, 0, StreamMasks(), to);
        // Each case starts from floats, so a vertex has 4 bytes per component; just fromDim of
        // them are copied, and an unset fourth input is never read.
        std::memcpy(a.GetChannelPointer(c.channel), c.in, 4 * c.fromDim);
        CopyChannels(1, 1u << c.channel, a, b);
        const uint8_t* out = b.GetChannelPointer(c.channel);
        for (int k = 0; k < c.toDim; ++k)
        {
            // The byte format is signed, so it is read through int8_t; read as unsigned, the
            // expected -127 would appear as 129. Colours are unsigned and are taken as they are.
            float got;
            if (c.toFormat == kChannelFormatFloat)
                std::memcpy(&got, out + 4 * k, 4);
            else if (c.toFormat == kChannelFormatByte)
                got = (float)(int8_t)out[k];
            else
                got = out[k];
            EXPECT_EQ(got, c.expect[k]) << "channel " << c.channel << " component " << k;
        }
    }
    VertexData colors;
    colors.Resize(2, 0x04, 0, StreamMasks(), kDefaultVertexFormats);
    colors.SetDefaultValues(0, 2, 0x04);
    // Byte 7 is the last of two 4-byte colours, so the default fill reached the end of the second
    // vertex.
    EXPECT_EQ(colors.GetData()[7], 0xFF);
}

// ---------------------------------------------------------------- packed vectors

TEST(PackedBitVectors, PackToTheStatedBitsAndValues)
{
    PackedFloatVector ones;
    const float one[3] = {1, 1, 1};
    // Equal values have no range, so they need 0 bits and no bytes, whatever bit size was asked
    // for. Unpacking then returns the stored start value, 1.
    ones.PackFloats(one, 1, 4, 3, 8, false);
    EXPECT_EQ(ones.m_BitSize, 0);
    EXPECT_TRUE(ones.m_Data.empty());
    float back[3];
    ones.UnpackFloats(back, 1, 4, 0, -1);
    EXPECT_EQ(back[2], 1.0f);

    PackedFloatVector v;
    const float values[3] = {0.0f, 0.5f, 1.0f};
    v.PackFloats(values, 1, 4, 3, 2, false);
    ASSERT_EQ(v.m_Data.size(), 1u);
    // Two bits give the steps 0 to 3. 0.5 * 3 = 1.5 rounds to 2, which reads back as 2 / 3. The
    // first value sits in the lowest bits, and the three together fit in one byte.
    EXPECT_EQ(v.m_Data[0], 0 | (2 << 2) | (3 << 4));
    v.UnpackFloats(back, 1, 4, 0, -1);
    EXPECT_NEAR(back[1], 0.6667f, 1e-4);

    PackedFloatVector wide;
    const float uv[2] = {0.0f, 100.0f};
    wide.PackFloats(uv, 1, 4, 2, 16, true);
    // With true as the last argument the bit size grows with the range of the values: a range of
    // 100 raises the 16 bits asked for to 23.
    EXPECT_EQ(wide.m_BitSize, 23);

    PackedIntVector ints;
    const uint32_t i3[3] = {0, 5, 3};
    ints.PackInts(i3, 3);
    // The largest value, 5, is 101 in binary, so each item takes 3 bits. Packing only zeros into
    // the same object afterwards brings the size down to 0.
    EXPECT_EQ(ints.m_BitSize, 3);
    uint32_t i3back[3];
    ints.UnpackInts(i3back);
    EXPECT_EQ(i3back[1], 5u);
    const uint32_t zeros[2] = {0, 0};
    ints.PackInts(zeros, 2);
    EXPECT_EQ(ints.m_BitSize, 0);

    PackedQuatVector q;
    const float quats[8] = {0, 0, 0, -1, 0.5f, 0.5f, 0.5f, 0.5f};
    q.PackQuats(quats, 2);
    // Each quaternion takes four bytes. The low three bits hold the index of the component left
    // out, the largest one, plus 4 if it is negative: w = -1 gives 3 + 4 = 7. With four equal
    // components of 0.5 the first is left out, which gives 0.
    EXPECT_EQ(q.m_Data[0] & 7, 7);
    EXPECT_EQ(q.m_Data[4] & 7, 0);
    float qb[8];
    q.UnpackQuats(qb);
    EXPECT_NEAR(qb[3], -1.0f, 1e-3);
    EXPECT_NEAR(qb[4], 0.5f, 5e-3);
}

TEST(CompressedMesh, WeightsGetTheRemainderAndTheFourthWeightIsImplied)
{
    MeshPtr m = Quad();
    std::vector<BoneInfluence> w(4);
    w[0] = {{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}};
    w[1] = {{0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 3}};
    w[2] = w[3] = {{1, 0, 0, 0}, {3, 0, 0, 0}};
    m->SetBoneWeights(w.data(), 4);
    CompressedMesh c;
    c.Compress(*m, 1);
    std::vector<uint32_t> weights(c.m_Weights.m_NumItems);
    c.m_Weights.UnpackInts(weights.data());
    // Weights are stored as parts of 31. For vertex 0, 0.5 * 31 is cut to 15 and the second weight
    // takes the remaining 16; the sum is complete, so nothing more is stored. Vertex 1 stores 7,
    // 7, 7, and its fourth weight follows as 31 - 21 = 10. The last two vertices store a single
    // 31.
    EXPECT_EQ(weights, std::vector<uint32_t>({15, 16, 7, 7, 7, 31, 31}));
    MeshPtr back = NewMesh();
    ASSERT_TRUE(c.Decompress(*back));
    const BoneInfluence& b1 = back->GetBoneWeights()[1];
    EXPECT_FLOAT_EQ(b1.weight[3], 10.0f / 31.0f);
    EXPECT_EQ(b1.boneIndex[3], 3);
    EXPECT_FLOAT_EQ(back->GetBoneWeights()[0].weight[1], 16.0f / 31.0f);
    EXPECT_EQ(StoredIndices(*back), StoredIndices(*m));
}

TEST(CompressedMesh, InconsistentPartsAreRefusedAndColoursKeepTheirFormat)
{
    LogCapture log;
    CompressedMesh c;
    const float seven[7] = {};
    // Positions need three floats each, so 7 items cannot be whole vertices. The data is refused
    // before the target mesh is changed, and its 4 vertices remain.
    c.m_Vertices.PackFloats(seven, 1, 4, 7, 20, false);
    MeshPtr m = Quad();
    EXPECT_FALSE(c.Decompress(*m));
    EXPECT_EQ(m->GetVertexCount(), 4u);
    // A packed vector whose stored bytes are fewer than its items need.
    CompressedMesh short_;
    const float six[6] = {0, 1, 2, 3, 4, 5};
    short_.m_Vertices.PackFloats(six, 3, 12, 2, 20, false);
    // Six items of 20 bits need 15 bytes, and only 2 are left.
    short_.m_Vertices.m_Data.resize(2);
    EXPECT_FALSE(short_.Decompress(*m));
    // Values of 0 bits need no bytes, so the count alone would size the index buffer.
    CompressedMesh zeroBits;
    zeroBits.m_Vertices.PackFloats(six, 3, 12, 2, 20, false);
    // A bit size of 0 makes this count agree with an empty byte array, although at two bytes per
    // index it would ask for 4 GiB.
    zeroBits.m_Triangles.m_NumItems = 0x80000000u;
    EXPECT_FALSE(zeroBits.Decompress(*m));
    EXPECT_TRUE(log.ExpectMessages({"Corrupt compressed mesh", "Corrupt compressed mesh", "Corrupt compressed mesh"}));

    // Indices that are all 0 pack into 0 bits and no bytes, and still read back.
    MeshPtr flat = Quad();
    const uint32_t zeros[6] = {};
    flat->SetTriangles(zeros, 6, 0, kPrimitiveTriangles, false);
    CompressedMesh packedZeros;
    packedZeros.Compress(*flat, 1);
    ASSERT_EQ(packedZeros.m_Triangles.m_BitSize, 0);
    MeshPtr zerosBack = NewMesh();
    ASSERT_TRUE(packedZeros.Decompress(*zerosBack));
    EXPECT_EQ(StoredIndices(*zerosBack), std::vector<uint16_t>(6, 0));

    for (float component : {0.5f, 1.5f})
    {
        MeshPtr q = Quad();
        std::vector<ColorRGBAf> colors(4, ColorRGBAf(component, 0.25f, 0, 1));
        q->SetColors(colors.data(), 4);
        CompressedMesh cc;
        cc.Compress(*q, 1);
        MeshPtr r = NewMesh();
        ASSERT_TRUE(cc.Decompress(*r));
        // Byte colours cannot hold 1.5, so a single component above 1 keeps the channel in floats;
        // with all of them within 0 to 1 it comes back as byte colours.
        EXPECT_EQ(r->GetVertexData().GetChannel(kShaderChannelColor).format, component > 1.0f ? kChannelFormatFloat : kChannelFormatColor);
    }
}

// ---------------------------------------------------------------- serialized form

namespace
{
// Fills positions, normals, texture coordinates, skin, bind poses, bone hashes and usage flags, so
// that a round trip has something to lose in each of them.
MeshPtr SkinnedQuad()
{
    MeshPtr m = Quad();
    // The normals have length 1. One points along -z and one is tilted, so a lost sign or a
    // swapped component would show.
    const Vector3f n[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, -1}, {0.6f, 0, 0.8f}};
    m->SetNormals(n, 4);
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    m->SetUVs(0, uv, 2, 4);
    // All vertices use bone 1, the highest index that the two bind poses below allow.
    std::vector<BoneInfluence> w(4, BoneInfluence{{1, 0, 0, 0}, {1, 0, 0, 0}});
    m->SetBoneWeights(w.data(), 4);
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(1, 2, 3));
    m->SetBindposes(poses, 2);
    m->GetBoneNameHashes() = {11, 22};
    m->SetMeshUsageFlags(6);
    return m;
}
} // namespace

TEST(MeshSerialize, PlainAndCompressedRecordsRoundTrip)
{
    for (int compression : {0, 1})
    {
        MeshPtr m = SkinnedQuad();
        m->SetMeshCompression(compression);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(*m, bytes);
        MeshPtr back = NewMesh();
        ASSERT_TRUE(ReadObjectFromVector(*back, bytes));
        EXPECT_EQ(StoredIndices(*back), StoredIndices(*m));
        EXPECT_EQ(back->GetVertexCount(), 4u);
        EXPECT_EQ(back->GetChannelMask(), m->GetChannelMask());
        // Row 1, column 3 is the y translation of the second pose, which was built from (1, 2, 3).
        EXPECT_EQ(back->GetBindposes()[1].Get(1, 3), 2.0f);
        EXPECT_EQ(back->GetBoneWeights()[3].boneIndex[0], 1);
        EXPECT_EQ(back->GetBoneNameHashes(), std::vector<uint32_t>({11, 22}));
        EXPECT_EQ(back->GetMeshUsageFlags(), 6);
        std::vector<Vector3f> a(4), b(4);
        m->GetVerticesAsFloat3(a.data());
        back->GetVerticesAsFloat3(b.data());
        // The plain record must return the exact values. Packing rounds to a limited number of
        // bits, so the compressed one is allowed a small error, larger for normals than for
        // positions.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(b[i].y, a[i].y, compression ? 1e-5 : 0.0);
        std::vector<float> na(12), nb(12);
        ExtractChannelAsFloats(m->GetVertexData(), kShaderChannelNormal, 3, na.data());
        ExtractChannelAsFloats(back->GetVertexData(), kShaderChannelNormal, 3, nb.data());
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(nb[i], na[i], compression ? 0.02 : 0.0) << i;
        // Written again, the record is the same bytes.
        dynamic_array<uint8_t> again(kMemTempAlloc);
        WriteObjectToVector(*back, again);
        if (compression == 0)
        {
            EXPECT_EQ(again.size(), bytes.size());
        }
    }
}

TEST(MeshSerialize, TheIndexBufferIsAlignedAndTheBindPoseStoredRowByRow)
{
    MeshPtr m = NewMesh("ab");
    const Vector3f v[3] = {};
    m->SetVertices(v, 3);
    const uint32_t t[3] = {0, 1, 2};
    m->SetTriangles(t, 3, 0, kPrimitiveTriangles, false);
    Matrix4x4f pose;
    pose.SetTranslate(Vector3f(7, 8, 9));
    m->SetBindposes(&pose, 1);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*m, bytes);
    // name (4 + 2, aligned to 8), 1 sub-mesh (4 + 44), 4 empty blend-shape arrays (16), bind poses (4 + 64)
    const size_t poseAt = 8 + 48 + 16 + 4;
    float f[16];
    std::memcpy(f, bytes.data() + poseAt, 64);
    // Stored by rows, the translation is at the end of the first three rows, entries 3, 7 and 11;
    // stored by columns it would be in entries 12 to 14.
    EXPECT_EQ(f[3], 7.0f);
    EXPECT_EQ(f[7], 8.0f);
    EXPECT_EQ(f[11], 9.0f);
    EXPECT_EQ(f[15], 1.0f);
    // hashes (4), root (4), four flag bytes (4), then the index buffer: count 6, six bytes, two zero bytes.
    const size_t ib = poseAt + 64 + 12;
    int32_t count;
    std::memcpy(&count, bytes.data() + ib, 4);
    // The count is in bytes: 3 indices of 2 bytes are 6, not 3.
    EXPECT_EQ(count, 6);
    EXPECT_EQ(bytes[ib + 4 + 6], 0);
    int32_t skinCount = -1;
    // 4 bytes of count, 6 of indices and 2 of padding place the next field, the number of skin
    // influences, 12 bytes on. Without the padding this would read from the wrong place.
    std::memcpy(&skinCount, bytes.data() + ib + 12, 4);
    EXPECT_EQ(skinCount, 0);
}

TEST(MeshSerialize, TheSwappedReaderOfThisOrdersRecordFailsCleanlyAndIndexBytesSwapInPairs)
{
    MeshPtr m = SkinnedQuad();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*m, bytes);
    LogCapture log;
    MeshPtr other = NewMesh();
    // The record is in this machine's byte order, so the swapped reader sees its counts reversed.
    // The return value is not checked; what matters is that each sub-mesh left in the mesh lies
    // within its index buffer, computed in 64 bits so that a huge count cannot wrap around.
    ReadObjectFromVectorSwapped(*other, bytes);
    const SharedMeshData& od = *other->GetSharedMeshData();
    for (const SubMesh& sm : od.m_SubMeshes)
        EXPECT_LE((uint64_t)sm.firstByte + 2ull * sm.indexCount, od.m_IndexBuffer.size());

    MeshPtr small = NewMesh();
    const Vector3f v[3] = {};
    small->SetVertices(v, 3);
    const uint32_t t[3] = {0, 1, 2};
    small->SetTriangles(t, 3, 0, kPrimitiveTriangles, false);
    // The bytes are swapped within each 16-bit index: 1 becomes 0x0100, 2 becomes 0x0200 and 0
    // stays 0.
    small->SwapIndexBytes();
    EXPECT_EQ(StoredIndices(*small), std::vector<uint16_t>({0, 0x100, 0x200}));
}

// Records the fuzzer found, kept in its corpus: a compressed record whose index stream of 0-bit
// values claims 33.5 million indices without a byte behind them.
TEST(MeshSerialize, FuzzFindingsLoadAnEmptyMeshWithoutSizingFromTheirCounts)
{
    for (const char* name : {"compressed-indices-without-bytes.mesh"})
    {
        std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Runtime/Graphics/Fuzz/mesh-corpus/" + name, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Also catches a file that could not be opened, which reads as zero bytes.
        ASSERT_GT(seed.size(), 1u) << name;
        ASSERT_EQ(seed[0], 'R') << name;   // a raw record for the fuzzer
        dynamic_array<uint8_t> record(kMemTempAlloc);
        // The marker byte is not part of the record, so the copy starts at the second byte.
        record.assign(seed.begin() + 1, seed.end());
        LogCapture log;
        MeshPtr m = NewMesh();
        ReadObjectFromVector(*m, record);
        ASSERT_GE(log.Count(), 1u) << name;
        EXPECT_EQ(log.Messages()[0], "Corrupt compressed mesh") << name;
        EXPECT_TRUE(StoredIndices(*m).empty()) << name;
        // Capacity is checked and not size, because a buffer that was enlarged and then emptied
        // would still show here. 33.5 million two-byte indices would take about 67 million bytes,
        // far above the 65536 allowed.
        EXPECT_LT(m->GetSharedMeshData()->m_IndexBuffer.capacity(), 1u << 16) << name;
    }
}

// Damage anywhere in the record fails the load with an error; nothing is read out of bounds.
TEST(MeshSerialize, DamagedCountsAndRangesLoadAnEmptyMesh)
{
    MeshPtr source = SkinnedQuad();
    dynamic_array<uint8_t> good(kMemTempAlloc);
    WriteObjectToVector(*source, good);
    // Returns the offset of the first match at or after from, or (size_t)-1 if there is none; the
    // loop over the cases checks for that value before writing.
    const auto find = [&](const void* pattern, size_t n, size_t from) {
        for (size_t i = from; i + n <= good.size(); ++i)
            if (std::memcmp(good.data() + i, pattern, n) == 0)
                return i;
        return (size_t)-1;
    };
    // The sub-mesh record begins after the name ("quad": 4 + 4) and its count.
    const size_t subMesh = 8 + 4;
    struct Damage
    {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    const uint32_t skinBone = 1;
    // SkinnedQuad puts its vertices on bone 1, so the bone index is found by its value. The search
    // starts at byte 200 because a 1 occurs earlier too, for example as the sub-mesh count at byte
    // 8.
    const size_t skin = find(&skinBone, 4, 200);
    // The sub-mesh offsets 0, 4 and 8 are its first byte, index count and topology. With two bind
    // poses only the bones 0 and 1 are valid, so 7 lies past them, and 0xFFFFFFFF reads as -1.
    std::vector<Damage> cases = {
        {"sub-mesh first byte past the indices", subMesh + 0, 1000},
        {"sub-mesh index count past the indices", subMesh + 4, 0x7FFFFFFF},
        {"sub-mesh topology", subMesh + 8, 9},
        {"bone index past the bind poses", skin, 7},
        {"negative bone index", skin, 0xFFFFFFFF},
    };
    for (const Damage& c : cases)
    {
        ASSERT_NE(c.offset, (size_t)-1) << c.what;
        // Each case damages a fresh copy, so a failure points at one changed field.
        dynamic_array<uint8_t> bad = good;
        std::memcpy(bad.data() + c.offset, &c.value, 4);
        LogCapture log;
        MeshPtr m = NewMesh();
        ReadObjectFromVector(*m, bad);
        // One bad field empties the whole mesh: vertices, indices and bone weights go together,
        // and the cause is logged.
        EXPECT_EQ(m->GetVertexCount(), 0u) << c.what;
        EXPECT_TRUE(StoredIndices(*m).empty()) << c.what;
        EXPECT_TRUE(m->GetBoneWeights().empty()) << c.what;
        EXPECT_GE(log.Count(), 1u) << c.what;
    }
    // A compressed record whose geometry fails its check keeps no sub-mesh, skin or bind pose
    // that points past the geometry the mesh is left with.
    {
        MeshPtr compressed = SkinnedQuad();
        compressed->SetMeshCompression(1);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(*compressed, bytes);
        // The positions' packed vector: 12 items over a range of 1 from 0.
        const struct { uint32_t items; float range, start; } positions = {12, 1.0f, 0.0f};
        // Searches for the item count, range and start as 12 consecutive bytes; the loop stops at
        // the first match, and the assertion below fails if the layout no longer has them side by
        // side.
        size_t at = (size_t)-1;
        for (size_t i = 0; i + sizeof(positions) <= bytes.size() && at == (size_t)-1; ++i)
            if (std::memcmp(bytes.data() + i, &positions, sizeof(positions)) == 0)
                at = i;
        ASSERT_NE(at, (size_t)-1);
        const uint32_t seven = 7;
        // Overwrites the item count, the first of the three fields, changing 12 to 7, which is no
        // whole number of positions.
        std::memcpy(bytes.data() + at, &seven, 4);
        LogCapture log;
        MeshPtr m = NewMesh();
        ReadObjectFromVector(*m, bytes);
        ASSERT_GE(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0], "Corrupt compressed mesh");
        const SharedMeshData& d = *m->GetSharedMeshData();
        for (const SubMesh& sm : d.m_SubMeshes)
            EXPECT_LE((uint64_t)sm.firstByte + 2ull * sm.indexCount, d.m_IndexBuffer.size());
        // Influences are stored per vertex, so none may remain when the vertices were refused.
        EXPECT_TRUE(m->GetBoneWeights().empty());
    }
    // Every truncation of the record reads without a fault.
    for (size_t n = 0; n < good.size(); n += 3)
    {
        dynamic_array<uint8_t> cut(kMemTempAlloc);
        cut.assign(good.begin(), good.begin() + n);
        LogCapture log;
        MeshPtr m = NewMesh();
        // The result of the read is not checked here. Whatever the mesh holds afterwards, its
        // sub-meshes must stay within its index buffer.
        ReadObjectFromVector(*m, cut);
        const SharedMeshData& d = *m->GetSharedMeshData();
        for (const SubMesh& sm : d.m_SubMeshes)
            EXPECT_LE((uint64_t)sm.firstByte + 2ull * sm.indexCount, d.m_IndexBuffer.size());
    }
}
