/*
 * Checks the geometry code behind meshes against numbers worked out by hand: CPU skinning, dynamic
 * vertex buffers, static batching, triangle strips, normals, and the culling, intersection and
 * clipping helpers. The skinning tests fill a job record, run it, free it and then read the plain
 * output memory. The buffer tests share a fixture that installs a logging device as the global
 * one, and they follow the order get a chunk, release it with the count really used, draw it. The
 * strip tests go from triangles to a strip and back, and compare faces without regard to their
 * order or starting corner.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/Graphics/Mesh/GeometryHelpers.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/TriangleStrips.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Lets unique_ptr give a mesh back through DestroyObject, the counterpart of CreateObjectFromCode,
// instead of a plain delete.
struct GeometryTestMeshDeleter
{
    void operator()(Mesh* m) const { DestroyObject(m); }
};
typedef std::unique_ptr<Mesh, GeometryTestMeshDeleter> GeometryTestMeshPtr;

// Builds a one-submesh mesh with the corners in the order given and normals along +z. The caller
// owns the result. The batching test replaces the normals or adds UVs where it needs something
// else.
GeometryTestMeshPtr Triangle(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    GeometryTestMeshPtr m(CreateObjectFromCode<Mesh>());
    const Vector3f v[3] = {a, b, c};
    m->SetVertices(v, 3);
    const Vector3f n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    m->SetNormals(n, 3);
    const uint32_t t[3] = {0, 1, 2};
    m->SetTriangles(t, 3, 0, kPrimitiveTriangles, true);
    return m;
}

// Compares component by component, not by distance, and a difference equal to eps still passes. A
// NaN in either vector makes a comparison false, so it counts as not near.
bool Near(const Vector3f& a, const Vector3f& b, float eps = 1e-5f) { return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps; }
} // namespace

// ---------------------------------------------------------------- CPU skinning

namespace
{
// The layout is part of the tests: 12 bytes of position, 12 of normal and 16 of tangent make 40
// bytes. The normal and tangent offsets of 12 and 24 given to the jobs, and the stride of 40,
// depend on it.
struct SkinVertex
{
    Vector3f position, normal;
    float tangent[4];
};

// Two bones: a translation by (10, 0, 0) and a scale by 2 with a translation by (0, 5, 0).
void MakeBones(Matrix4x4f bones[2])
{
    // The scale of bone 1 must not touch its translation: the expected map is 2p + (0, 5, 0), so
    // (1, 1, 0) goes to (2, 7, 0).
    bones[0].SetTranslate(Vector3f(10, 0, 0));
    bones[1].SetScale(Vector3f(2, 2, 2));
    bones[1].SetPosition(Vector3f(0, 5, 0));
}

// Runs one job over three vertices at (0, 1, 0), (1, 1, 0) and (2, 1, 0) and returns what it
// wrote. Vertices travel through raw byte buffers, so the same data can be laid out with any
// stride from 40 bytes up. The influences must hold three entries of the type that belongs to
// bonesPerVertex, since the job gets them as an untyped pointer.
std::vector<SkinVertex> Skin(int bonesPerVertex, const void* influences, bool normals, bool tangents, uint32_t stride, bool packed)
{
    std::vector<SkinVertex> in(3), out(3);
    for (int i = 0; i < 3; ++i)
    {
        in[i].position = Vector3f((float)i, 1, 0);
        in[i].normal = Vector3f(0, 1, 0);
        const float t[4] = {1, 0, 0, -1};
        std::memcpy(in[i].tangent, t, 16);
    }
    // The output starts as zeros, so an attribute the job does not write reads back as 0. The
    // check on tangents without normals relies on this.
    std::vector<uint8_t> src(3 * stride), dst(3 * stride, 0);
    // At stride 48 only the 40 bytes of the struct are copied and the last 8 of each vertex stay
    // zero padding; the min keeps the copy from reading past the struct.
    for (int i = 0; i < 3; ++i)
        std::memcpy(src.data() + i * stride, &in[i], std::min<uint32_t>(stride, sizeof(SkinVertex)));
    SkinMeshInfo* job = CreateSkinningJob(2, 0, 0);
    MakeBones(job->boneMatrices);
    // The job is freed by hand after the run, so the run itself must not release it.
    job->releaseWhenDone = false;
    job->skin = true;
    job->bonesPerVertex = bonesPerVertex;
    job->influences = influences;
    job->inVertices = src.data();
    job->outVertices = dst.data();
    job->hasNormals = normals;
    job->hasTangents = tangents;
    // Byte offsets inside SkinVertex: the normal follows 12 bytes of position, and the tangent
    // follows 12 more.
    job->normalOffset = 12;
    job->tangentOffset = 24;
    job->vertexCount = 3;
    job->inStride = job->outStride = stride;
    (void)packed;
    RunSkinningJob(job);
    FreeSkinningJob(job);
    for (int i = 0; i < 3; ++i)
        std::memcpy(&out[i], dst.data() + i * stride, std::min<uint32_t>(stride, sizeof(SkinVertex)));
    return out;
}
} // namespace

// Runs three influence layouts at two strides, six runs in all, against the same closed formula,
// so a kernel that differs from the others shows up with its bone count and stride.
TEST(CpuSkinning, OneTwoAndFourBonesMatchHandComputedPositionsOnEveryKernelPath)
{
    // The influence tables cover different slots. In the four-bone table, vertex 1 has its whole
    // weight in the last slot, and vertex 2 names bones 0 and 1 twice at 0.25 each, which must add
    // up to 0.5 and 0.5.
    const BoneInfluence1 one[3] = {{0}, {1}, {0}};
    const BoneInfluence2 two[3] = {{{0.5f, 0.5f}, {0, 1}}, {{1, 0}, {1, 0}}, {{0.25f, 0.75f}, {0, 1}}};
    const BoneInfluence4 four[3] = {{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}, {{0, 0, 0, 1}, {0, 0, 0, 1}}, {{0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 0, 1}}};
    // Bone 0 maps p to p + (10, 0, 0); bone 1 to 2p + (0, 5, 0); a blend of weights w0, w1 to w0 B0 p + w1 B1 p.
    const auto blend = [](const Vector3f& p, float w0, float w1) { return (p + Vector3f(10, 0, 0)) * w0 + (p * 2.0f + Vector3f(0, 5, 0)) * w1; };
    // These must equal the positions Skin generates, (i, 1, 0), because the expected values are
    // computed from them and not from the job's input.
    const Vector3f p0(0, 1, 0), p1(1, 1, 0), p2(2, 1, 0);
    struct Case
    {
        int bones;
        const void* influences;
        Vector3f expect[3];
        float normalY[3];
    };
    // For p0 with equal weights, bone 0 gives (10, 1, 0) and bone 1 gives (0, 7, 0), so the blend
    // is (5, 4, 0). The input normal has y = 1, which bone 0 keeps and bone 1 doubles: weights
    // 0.25 and 0.75 give 0.25 + 1.5 = 1.75.
    const Case cases[] = {
        {1, one, {blend(p0, 1, 0), blend(p1, 0, 1), blend(p2, 1, 0)}, {1, 2, 1}},
        {2, two, {blend(p0, 0.5f, 0.5f), blend(p1, 0, 1), blend(p2, 0.25f, 0.75f)}, {1.5f, 2, 1.75f}},
        {4, four, {blend(p0, 0.5f, 0.5f), blend(p1, 0, 1), blend(p2, 0.5f, 0.5f)}, {1.5f, 2, 1.5f}},
    };
    for (const Case& c : cases)
        for (uint32_t stride : {40u, 48u})   // the packed layout takes the vector kernels, the padded one the plain loop
        {
            const std::vector<SkinVertex> out = Skin(c.bones, c.influences, true, true, stride, stride == 40);
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_TRUE(Near(out[i].position, c.expect[i])) << c.bones << " bones, stride " << stride << ", vertex " << i;
                EXPECT_NEAR(out[i].normal.y, c.normalY[i], 1e-5) << c.bones << " bones, stride " << stride;   // not renormalised
                // The fourth tangent component is a sign and not a direction, so it must come
                // through as exactly -1 even where bone 1 scales by 2.
                EXPECT_EQ(out[i].tangent[3], -1.0f);
            }
        }
    // Tangents without normals: positions only, the tangents stay unwritten.
    const std::vector<SkinVertex> out = Skin(1, one, false, true, 48, false);
    EXPECT_TRUE(Near(out[0].position, blend(p0, 1, 0)));
    EXPECT_EQ(out[0].tangent[0], 0.0f);
}

// Drives one channel through weights below, between, at and beyond the full weights of its two
// frames, and compares the moved vertex with the interpolated deltas.
TEST(CpuSkinning, BlendShapeFramesAreWeightedBetweenTheirFullWeights)
{
    BlendShapeData shapes;
    // One channel, two frames at full weights 50 and 100: frame 0 moves vertex 0 by +x, frame 1 by +y.
    shapes.vertices = {{Vector3f(1, 0, 0), Vector3f::zero, Vector3f::zero, 0}, {Vector3f(0, 1, 0), Vector3f::zero, Vector3f::zero, 0}};
    // The first two numbers of a shape are its start and its count in the vertices array, so frame
    // 0 owns entry 0 and frame 1 owns entry 1.
    shapes.shapes = {{0, 1, false, false}, {1, 1, false, false}};
    shapes.channels.resize(1);
    shapes.channels[0].frameIndex = 0;
    shapes.channels[0].frameCount = 2;
    // Parallel to the frames and rising: frame i applies its whole delta at fullWeights[i].
    shapes.fullWeights = {50, 100};
    struct Case
    {
        float weight;
        Vector3f expect;
    };
    // Weight 25 is half of 50, so half of frame 0 applies: (0.5, 0, 0). Weight 75 lies midway
    // between 50 and 100, so both frames count half: (0.5, 0.5, 0). At 100 frame 0 has faded out,
    // and 150 gives the same as 100 because the last frame is not extrapolated.
    const Case cases[] = {{0.00005f, {0, 0, 0}}, {25, {0.5f, 0, 0}}, {75, {0.5f, 0.5f, 0}}, {100, {0, 1, 0}}, {150, {0, 1, 0}}};
    for (const Case& c : cases)
    {
        Vector3f vertex = Vector3f::zero;
        // A starting value that matches no expected result, so a job that leaves the output alone
        // fails, including at the tiny weight where the vertex should simply be copied.
        Vector3f out = Vector3f(9, 9, 9);
        SkinMeshInfo* job = CreateSkinningJob(0, 1, 0);
        job->releaseWhenDone = false;
        job->blendShapeWeights[0] = c.weight;
        // The job only borrows the shapes; the same local object serves the runs for all the
        // weights.
        job->blendShapes = &shapes;
        job->inVertices = &vertex;
        job->outVertices = &out;
        job->vertexCount = 1;
        job->inStride = job->outStride = 12;
        RunSkinningJob(job);
        FreeSkinningJob(job);
        EXPECT_TRUE(Near(out, c.expect)) << "weight " << c.weight;
    }
    EXPECT_STREQ(GetBlendShapeChannelName(shapes, -1), "");
}

// A record without bones carries one whole transform: positions move by its translation as well,
// normals and tangents turn with it, the tangent's sign stays; blend shapes come first.
TEST(CpuSkinning, ASingleMatrixWithoutBonesMovesPositionsAndTurnsNormals)
{
    BlendShapeData shapes;
    shapes.vertices = {{Vector3f(0, 0, 1), Vector3f::zero, Vector3f::zero, 0}};
    shapes.shapes = {{0, 1, false, false}};
    shapes.channels.resize(1);
    shapes.channels[0].frameIndex = 0;
    shapes.channels[0].frameCount = 1;
    shapes.fullWeights = {100};
    // The first run has the matrix alone. The second adds a shape of +1 in z, to show that both
    // steps work in one job.
    for (const bool blend : {false, true})
    {
        SkinVertex in{{1, 2, 3}, {1, 0, 0}, {0, 1, 0, -1}}, out{};
        // The bone count is 0 and the third argument asks for the single matrix, which is then
        // written to boneMatrices[0].
        SkinMeshInfo* job = CreateSkinningJob(0, blend ? 1 : 0, 1);
        job->releaseWhenDone = false;
        // A quarter turn about +z (x to y, y to -x), then a move by (10, 20, 30).
        job->boneMatrices[0].SetTRS(Vector3f(10, 20, 30), AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.57079633f), Vector3f(1, 1, 1));
        if (blend)
        {
            // Equal to the channel's one full weight, so the whole delta applies.
            job->blendShapeWeights[0] = 100;
            job->blendShapes = &shapes;
        }
        job->inVertices = &in;
        job->outVertices = &out;
        job->hasNormals = job->hasTangents = true;
        job->normalOffset = 12;
        job->tangentOffset = 24;
        job->vertexCount = 1;
        job->inStride = job->outStride = sizeof(SkinVertex);
        RunSkinningJob(job);
        FreeSkinningJob(job);
        const float z = blend ? 34.0f : 33.0f;   // the shape's +1 in z before the move
        // The quarter turn takes (1, 2, 3) to (-2, 1, 3), and the move gives (8, 21, 33). The
        // tolerance is wider than the default because the turn is built from a rounded angle and
        // the values are larger. The normal turns from +x to +y and the tangent from +y to -x,
        // without the move.
        EXPECT_TRUE(Near(out.position, Vector3f(8, 21, z), 1e-4f)) << "blend " << blend;
        EXPECT_TRUE(Near(out.normal, Vector3f(0, 1, 0))) << "blend " << blend;
        EXPECT_TRUE(Near(Vector3f(out.tangent[0], out.tangent[1], out.tangent[2]), Vector3f(-1, 0, 0))) << "blend " << blend;
        EXPECT_EQ(out.tangent[3], -1.0f);
    }
}

// ---------------------------------------------------------------- dynamic vertex buffers

namespace
{
// Gives each test its own logging device and default capabilities. Both live in global state, so
// they are set before a test and put back after it; otherwise one test's settings would reach the
// next.
class DynamicVBOTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetGfxDeviceCaps() = GfxDeviceCaps();
        device = std::make_unique<LoggingGfxDevice>();
        SetGfxDevice(device.get());
        // Starts a new frame, so that handles and chunk numbers from an earlier test do not count
        // as current.
        DynamicVBO::AdvanceFrame();
    }
    void TearDown() override
    {
        // The global pointer is cleared before the device is destroyed, so nothing can reach a
        // dead device through it.
        SetGfxDevice(nullptr);
        device.reset();
        GetGfxDeviceCaps() = GfxDeviceCaps();
    }
    std::unique_ptr<LoggingGfxDevice> device;
};
} // namespace

// Follows byte offsets through a shared 4 MB buffer, then forces a move to a second buffer and a
// third of larger size.
TEST_F(DynamicVBOTest, SubAllocatedChunksShareABufferAndAFullOneMovesOn)
{
    GenericDynamicVBO vbo(*device, 2, 0x400000, 0x10000);
    DynamicVBOChunkHandle a, b, c;
    ASSERT_TRUE(vbo.GetChunk(24, 100, 0, kPrimitiveTriangles, a));
    vbo.ReleaseChunk(a, 100, 0);
    ASSERT_TRUE(vbo.GetChunk(24, 100, 0, kPrimitiveTriangles, b));
    vbo.ReleaseChunk(b, 100, 0);
    ASSERT_TRUE(vbo.GetChunk(12, 10, 0, kPrimitiveTriangles, c));
    vbo.ReleaseChunk(c, 10, 0);
    EXPECT_EQ(vbo.GetChunkRecord(a)->vertexByteOffset, 0u);
    // Offsets are the running sum of stride times count: 24 × 100 = 2400, twice that is 4800, and
    // the last chunk adds 12 × 10 = 120 to reach 4920.
    EXPECT_EQ(vbo.GetChunkRecord(b)->vertexByteOffset, 2400u);
    EXPECT_EQ(vbo.GetChunkRecord(c)->vertexByteOffset, 4800u);
    EXPECT_EQ(vbo.GetVertexBufferCount(), 1u);
    EXPECT_EQ(vbo.GetVertexBufferSize(0), 0x400000u);
    // 4920 bytes used; a chunk that would end exactly at the buffer's end goes to the next buffer.
    const uint32_t fill = (0x400000 - 4920) / 8;
    DynamicVBOChunkHandle d;
    // The count is 523673, and 523673 × 8 = 4189384 bytes. Together with the 4920 used this is
    // exactly 0x400000, the case that tells a strict limit from an inclusive one.
    ASSERT_TRUE(vbo.GetChunk(8, fill, 0, kPrimitiveTriangles, d));
    vbo.ReleaseChunk(d, fill, 0);
    EXPECT_EQ(vbo.GetVertexBufferCount(), 2u);
    EXPECT_EQ(vbo.GetChunkRecord(d)->vertexByteOffset, 0u);
    // A 5 MB chunk gets an 8 MB buffer.
    DynamicVBOChunkHandle big;
    // 262144 vertices of 20 bytes are 5242880 bytes, more than the standard 4 MB buffer holds, so
    // a third buffer is made, at index 2.
    ASSERT_TRUE(vbo.GetChunk(20, 5 * 1024 * 1024 / 20, 0, kPrimitiveTriangles, big));
    vbo.ReleaseChunk(big, 0, 0);
    EXPECT_EQ(vbo.GetVertexBufferSize(2), 8u * 1024 * 1024);
}

// A refusal must leave the handle harmless: its data pointer is null, and releasing and drawing it
// afterwards reaches the device with no draw call.
TEST_F(DynamicVBOTest, AChunkTooLargeIsRefusedAndDrawsNothing)
{
    GenericDynamicVBO vbo(*device, 1, 0, 0);
    DynamicVBOChunkHandle chunk;
    // 64 × 2^26 bytes is 4 GB: as a 32-bit product it would wrap to 0.
    EXPECT_FALSE(vbo.GetChunk(64, 1u << 26, 0, kPrimitiveTriangles, chunk));
    EXPECT_EQ(chunk.vertexData, nullptr);
    EXPECT_FALSE(vbo.LastChunkSucceeded());
    device->ClearLog();
    vbo.ReleaseChunk(chunk, 1u << 26, 0);
    vbo.DrawChunk(chunk, ChannelAssignments(), 1, nullptr);
    EXPECT_TRUE(device->Calls("DrawBuffers").empty());
}

// Covers the generated quad indices, the limit of 16-bit indices, chunks released empty, and
// handles that outlive their frame.
TEST_F(DynamicVBOTest, QuadsBecomeTrianglesAndModeOneSizesEachChunk)
{
    GenericDynamicVBO vbo(*device, 1, 0, 0);
    DynamicVBOChunkHandle quads;
    ASSERT_TRUE(vbo.GetChunk(12, 8, 0, kPrimitiveQuads, quads));
    // 8 vertices of 12 bytes. In this mode the buffer is made to fit the chunk, hence the size of
    // 96 checked further down.
    std::memset(quads.vertexData, 0, 96);
    vbo.ReleaseChunk(quads, 8, 0);
    const GenericDynamicVBO::ChunkRecord* r = vbo.GetChunkRecord(quads);
    // Two quads give two triangles each, so 2 × 6 = 12 indices, although the chunk was requested
    // with none.
    ASSERT_EQ(r->indexCount, 12u);
    // The record holds a general buffer pointer. Only the logging device's own type exposes its
    // bytes, so the cast must succeed before the indices can be read.
    auto* ib = dynamic_cast<LoggingIndexBuffer*>(static_cast<IndexBuffer*>(r->indexBuffer));
    ASSERT_NE(ib, nullptr);
    std::vector<uint16_t> idx(12);
    std::memcpy(idx.data(), ib->bytes.data() + r->indexByteOffset, 24);
    // A quad with first vertex k becomes (k, k+1, k+2) and (k, k+2, k+3), which keeps its winding;
    // the second quad starts at 4.
    EXPECT_EQ(idx, std::vector<uint16_t>({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(vbo.GetVertexBufferSize(0), 96u);
    device->ClearLog();
    vbo.DrawChunk(quads, ChannelAssignments(), 1, nullptr);
    EXPECT_EQ(device->Calls("DrawBuffers").size(), 1u);

    // Quads numbered by vertex stop where 16-bit indices end instead of wrapping to vertex 0.
    DynamicVBOChunkHandle many;
    ASSERT_TRUE(vbo.GetChunk(4, 0x10000 + 8, 0, kPrimitiveQuads, many));
    vbo.ReleaseChunk(many, 0x10000 + 8, 0);
    r = vbo.GetChunkRecord(many);
    // Of the 65544 vertices only the first 65536 can be addressed, which is 16384 quads or 98304
    // indices. The last two quads are left out.
    ASSERT_EQ(r->indexCount, 0x10000u / 4 * 6);
    ib = dynamic_cast<LoggingIndexBuffer*>(static_cast<IndexBuffer*>(r->indexBuffer));
    ASSERT_NE(ib, nullptr);
    uint16_t last = 0;
    std::memcpy(&last, ib->bytes.data() + r->indexByteOffset + (r->indexCount - 1) * 2, 2);
    // The final triangle is (65532, 65534, 65535), so the last index is the largest a 16-bit value
    // can hold.
    EXPECT_EQ(last, 0xFFFF);

    // A released empty chunk draws nothing; a handle of an earlier frame is renewed.
    DynamicVBOChunkHandle empty;
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, empty));
    // Space for four vertices was reserved, but the count given at release decides what is drawn.
    vbo.ReleaseChunk(empty, 0, 0);
    device->ClearLog();
    vbo.DrawChunk(empty, ChannelAssignments(), 1, nullptr);
    EXPECT_TRUE(device->Calls("DrawBuffers").empty());
    const int32_t oldId = empty.id;
    DynamicVBO::AdvanceFrame();
    EXPECT_FALSE(DynamicVBO::IsHandleValid(empty));
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, empty));
    EXPECT_EQ(empty.frame, DynamicVBO::GetCurrentFrame());
    (void)oldId;
}

// Which thread constructs the buffer decides who owns it. The test checks that the two owners
// number chunks separately and that main-thread frames do not expire the worker's handles.
TEST_F(DynamicVBOTest, AWorkerOwnedBufferNumbersItsOwnChunksAndKeepsThemAcrossFrames)
{
    GenericDynamicVBO mainVbo(*device, 1, 0, 0);
    EXPECT_FALSE(mainVbo.IsOwnedByWorker());
    DynamicVBOChunkHandle before;
    ASSERT_TRUE(mainVbo.GetChunk(12, 3, 0, kPrimitiveTriangles, before));
    mainVbo.ReleaseChunk(before, 3, 0);

    std::unique_ptr<GenericDynamicVBO> worker;
    // The copy makes renewed carry a valid main-thread frame and number, which the worker must
    // replace and not accept as its own.
    DynamicVBOChunkHandle a, b, renewed = before;
    // The thread is joined at once, so the device and the handles are never used by two threads at
    // the same time. An ASSERT inside the lambda ends only the lambda.
    std::thread([&] {
        worker = std::make_unique<GenericDynamicVBO>(*device, 1, 0, 0);
        ASSERT_TRUE(worker->GetChunk(12, 3, 0, kPrimitiveTriangles, a));
        worker->ReleaseChunk(a, 3, 0);
        ASSERT_TRUE(worker->GetChunk(12, 6, 0, kPrimitiveTriangles, b));
        worker->ReleaseChunk(b, 6, 0);
        // A main-thread handle is renewed as one of the worker's own.
        ASSERT_TRUE(worker->GetChunk(12, 3, 0, kPrimitiveTriangles, renewed));
        worker->ReleaseChunk(renewed, 3, 0);
    }).join();
    ASSERT_TRUE(worker->IsOwnedByWorker());
    // Worker handles carry this fixed value in place of the frame counter, so a later AdvanceFrame
    // does not make them stale. Their numbers run 0, 1, 2 in order of request.
    EXPECT_EQ(a.frame, 0x80000000u);
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(b.id, 1);
    EXPECT_EQ(renewed.frame, 0x80000000u);
    EXPECT_EQ(renewed.id, 2);
    EXPECT_EQ(worker->GetChunkRecord(b)->vertexCount, 6u);

    // The main thread's numbering did not move.
    DynamicVBOChunkHandle after;
    ASSERT_TRUE(mainVbo.GetChunk(12, 3, 0, kPrimitiveTriangles, after));
    mainVbo.ReleaseChunk(after, 3, 0);
    // The worker handed out three chunks in between, yet the main thread's next number is only one
    // higher.
    EXPECT_EQ(after.id, before.id + 1);

    // The main thread's frames leave the worker's chunks valid and drawable; the worker's own reset drops them.
    DynamicVBO::AdvanceFrame();
    EXPECT_TRUE(DynamicVBO::IsHandleValid(b));
    device->ClearLog();
    worker->DrawChunk(b, ChannelAssignments(), 1, nullptr);
    EXPECT_EQ(device->Calls("DrawBuffers").size(), 1u);
    worker->NewFrame(0);
    // After the worker's own reset the record lookup returns null for an old handle, so code that
    // keeps handles across it must be ready for that.
    EXPECT_EQ(worker->GetChunkRecord(b), nullptr);
    DynamicVBOChunkHandle next;
    ASSERT_TRUE(worker->GetChunk(12, 3, 0, kPrimitiveTriangles, next));
    worker->ReleaseChunk(next, 3, 0);
    EXPECT_EQ(next.id, 0) << "numbering starts again";
    worker.reset();
}

// ---------------------------------------------------------------- static batching

TEST(StaticBatching, CombinedMeshesAreInWorldSpaceAndMirroredOnesAreRewound)
{
    // Both meshes start from the same triangle, so every difference in the combined mesh comes
    // from the records' transforms and streams.
    GeometryTestMeshPtr a = Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    GeometryTestMeshPtr b = Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    b->SetNormals(nullptr, 0);   // contributes (0, 1, 0) normals
    const float uv[6] = {0, 0, 1, 0, 0, 1};
    a->SetUVs(0, uv, 2, 3);
    std::vector<CombineInstance> records(2);
    records[0].mesh = a.get();
    records[0].transform.SetTranslate(Vector3f(5, 0, 0));
    // The first two components scale a UV and the last two shift it: u = 1 becomes 0.75, and v is
    // only halved.
    records[0].lightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.25f, 0);
    records[1].mesh = b.get();
    // A negative scale on one axis mirrors the mesh, which turns its faces round unless their
    // index order is reversed.
    records[1].transform.SetScale(Vector3f(-1, 1, 1));
    GeometryTestMeshPtr combined(CreateObjectFromCode<Mesh>());
    // Vertices come first: the indices built below refer to vertex positions in this combined
    // mesh.
    CombineVertices(records, *combined, "batch", true);
    ASSERT_EQ(combined->GetVertexCount(), 6u);
    std::vector<Vector3f> p(6);
    combined->GetVerticesAsFloat3(p.data());
    // Vertex 1 of the first mesh, (1, 0, 0), moves by 5 in x. Entry 4 is the same corner of the
    // second mesh after its three-vertex offset, mirrored to -1.
    EXPECT_TRUE(Near(p[1], Vector3f(6, 0, 0)));
    EXPECT_TRUE(Near(p[4], Vector3f(-1, 0, 0)));
    std::vector<float> n(18);
    ExtractChannelAsFloats(combined->GetVertexData(), kShaderChannelNormal, 3, n.data());
    // Vertex 3 is the first one from the mesh without normals, and element 3 × 3 + 1 is its y.
    EXPECT_EQ(n[3 * 3 + 1], 1.0f);
    std::vector<float> uv2(12);
    // The first mesh has only UV set 0. Set 1 of the result is filled from it with the lightmap
    // scale and offset applied.
    ASSERT_TRUE(combined->GetUVsAs(1, 2, uv2.data()));
    EXPECT_FLOAT_EQ(uv2[2], 0.75f);   // u 1 × 0.5 + 0.25
    // Odd entries are v values. Only those below 6 belong to the first mesh; the second mesh has
    // no UVs to compare with.
    for (size_t i = 1; i < 12; i += 2)
        if (i < 6)
        {
            EXPECT_FLOAT_EQ(uv2[i], uv[i] * 0.5f);
        }
    ASSERT_TRUE(CombineIndices(records, *combined, true, false));
    std::vector<uint32_t> tris;
    combined->GetTriangles(tris, 0);
    // The second triangle is shifted by the three vertices before it, to 3, 4, 5, and reversed
    // because of the mirroring. Both triangles land in submesh 0.
    EXPECT_EQ(tris, std::vector<uint32_t>({0, 1, 2, 5, 4, 3}));
    EXPECT_EQ(combined->GetName(), std::string("batch"));

    // A record whose extra streams disagree in vertex count adds nothing.
    GeometryTestMeshPtr four(CreateObjectFromCode<Mesh>());
    const Vector3f v4[4] = {};
    four->SetVertices(v4, 4);
    records[1].extraStreamsMesh = four.get();
    CombineVertices(records, *combined, "batch", true);
    // Three and not nine: CombineVertices rebuilds the target instead of adding to what the first
    // call left there.
    EXPECT_EQ(combined->GetVertexCount(), 3u);
}

// ---------------------------------------------------------------- strips and normals

TEST(TriangleStrips, StripsConvertBackWithTheWindingKeptAndDegeneratesSkipped)
{
    // The windows (1, 2, 2) and (2, 2, 3) repeat a corner and are skipped. The window (2, 3, 4)
    // starts at position 3, and odd positions have their first two corners swapped, which gives
    // (3, 2, 4).
    const uint16_t strip[6] = {0, 1, 2, 2, 3, 4};
    EXPECT_EQ(CountTrianglesInStrip(strip, 6), 2u);
    std::vector<uint16_t> list;
    ConvertStripToTriangles(strip, 6, list);
    EXPECT_EQ(list, std::vector<uint16_t>({0, 1, 2, 3, 2, 4}));
    list.clear();
    ConvertStripToTriangles(strip, 2, list);
    EXPECT_TRUE(list.empty());

    struct Case
    {
        std::vector<uint32_t> triangles;
        bool ok;
        std::vector<uint32_t> strip;
    };
    // A single face may start at any corner. In the second strip, (3, 2, 1) is the second input
    // face, and (2, 1, 0) at the odd position reads as (1, 2, 0), the first one. The third list is
    // refused because three faces share the edge 0-1, and an empty list gives no strip.
    const Case cases[] = {
        {{0, 1, 2}, true, {2, 0, 1}},
        {{0, 1, 2, 2, 1, 3}, true, {3, 2, 1, 0}},
        {{0, 1, 2, 1, 0, 3, 0, 1, 4}, false, {}},
        {{}, false, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint32_t> out;
        EXPECT_EQ(ConvertTrianglesToStrip(c.triangles.data(), (uint32_t)c.triangles.size(), out), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(out, c.strip);
        }
    }
    // Two separate triangles: joined into one strip of 9 indices whose triangles are the input's.
    const uint32_t separate[6] = {0, 1, 2, 3, 4, 5};
    std::vector<uint32_t> joined;
    ASSERT_TRUE(ConvertTrianglesToStrip(separate, 6, joined));
    // Three indices for each face and three to join them. Repeating only the last and the next
    // corner would start the second face at position 5, where the winding flips; one more index
    // moves it to position 6.
    EXPECT_EQ(joined.size(), 9u);
    std::vector<uint16_t> s16(joined.begin(), joined.end()), back;
    ConvertStripToTriangles(s16.data(), (uint32_t)s16.size(), back);
    EXPECT_EQ(back.size(), 6u);

    // A grid of quads beside thousands of loose triangles: every face comes back once, wound as given.
    std::vector<uint32_t> many;
    // The grid uses vertices 0 to 440. The loose faces start at 1000, so they share no vertex with
    // it, and end at 15999, which still fits the 16-bit copy.
    const uint32_t side = 20;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
        {
            // b is next to a in the same row, and c and d lie below them in the next row. The two
            // faces of a quad share the edge b-c and run along it in opposite directions.
            const uint32_t a = y * (side + 1) + x, b = a + 1, c = a + side + 1, d = c + 1;
            many.insert(many.end(), {a, b, c, c, b, d});
        }
    for (uint32_t base = 1000; base < 1000 + 3 * 5000; base += 3)
        many.insert(many.end(), {base, base + 1, base + 2});
    ASSERT_TRUE(ConvertTrianglesToStrip(many.data(), (uint32_t)many.size(), joined));
    s16.assign(joined.begin(), joined.end());
    back.clear();
    ConvertStripToTriangles(s16.data(), (uint32_t)s16.size(), back);
    // A triangle up to rotation of its corners, which keeps the winding.
    const auto canonical = [](uint32_t a, uint32_t b, uint32_t c) {
        const uint32_t m = std::min({a, b, c});
        return m == a ? std::array<uint32_t, 3>{a, b, c} : m == b ? std::array<uint32_t, 3>{b, c, a} : std::array<uint32_t, 3>{c, a, b};
    };
    std::vector<std::array<uint32_t, 3>> expected, got;
    for (size_t i = 0; i < many.size(); i += 3)
        expected.push_back(canonical(many[i], many[i + 1], many[i + 2]));
    for (size_t i = 0; i < back.size(); i += 3)
        got.push_back(canonical(back[i], back[i + 1], back[i + 2]));
    // A strip returns faces in its own order, so both lists are sorted. Comparing whole lists also
    // catches a face that is lost or comes back twice.
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

// The normals array is not initialised, so the zeros expected for the unused vertex 3 must be
// written by the function. The face's cross product is (0, 0, 4), and the result is scaled to
// length 1.
TEST(TriangleStrips, NormalsWeighByAreaAndUnusedVerticesStayZero)
{
    const float v[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 5, 5}};
    const uint32_t tri[3] = {0, 1, 2};
    float n[4][3];
    CalculateNormals(v, 12, tri, 1, 4, n, 12);
    EXPECT_EQ(n[0][2], 1.0f);
    EXPECT_EQ(n[3][0], 0.0f);
    EXPECT_EQ(n[3][2], 0.0f);
    // Width 2, height 4 and bottom -1 put the centre at y = -1 + 2 = 1. Half the width is used for
    // both x and z, which leaves room for the billboard to turn about the vertical axis.
    const AABB box = GetBillboardLocalBounds({2, 4, -1});
    EXPECT_TRUE(Near(box.m_Center, Vector3f(0, 1, 0)));
    EXPECT_TRUE(Near(box.m_Extent, Vector3f(1, 2, 1)));
}

// ---------------------------------------------------------------- culling and intersection

TEST(GeometryHelpers, FrustumCornersAndSlices)
{
    Vector3f c[8], s[8];
    GetFrustumCorners(Matrix4x4f::identity, c);
    // Corners go round a face and not in binary order: 0 and 2 are opposite corners at z = -1, and
    // the second four lie at z = 1.
    EXPECT_TRUE(Near(c[0], Vector3f(-1, -1, -1)));
    EXPECT_TRUE(Near(c[2], Vector3f(1, 1, -1)));
    EXPECT_TRUE(Near(c[7], Vector3f(-1, 1, 1)));
    // The fractions 0 and 1 span the whole depth, so the slice must equal the frustum itself.
    GetFrustumSliceCorners(c, s, 0, 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(Near(s[i], c[i]));
    Vector3f center;
    float radius;
    GetBoundingSphereOfSlice(c, center, radius);
    for (const Vector3f& p : c)
        EXPECT_LE(Magnitude(p - center), radius + 1e-4f);
    // All four points lie at distance 1 from the origin, which fixes both the centre and the
    // radius.
    const Vector3f tetra[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    GetCircumsphere(tetra, center, radius);
    EXPECT_TRUE(Near(center, Vector3f::zero));
    EXPECT_NEAR(radius, 1.0f, 1e-5);
}

TEST(GeometryHelpers, RaysAgainstTrianglesAndPlanes)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case
    {
        Vector3f origin, direction;
        bool hit;
        float t;
    };
    const Case cases[] = {
        {{0.25f, 0.25f, 1}, {0, 0, -1}, true, 1},
        {{0, 0.5f, 2}, {0, 0, -2}, true, 1},           // on the edge u = 0; t in units of the direction's length
        {{0.25f, 0.25f, 1}, {1, 0, 0}, false, 0},      // parallel
        {{0.75f, 0.75f, 1}, {0, 0, -1}, false, 0},     // u + v > 1
        {{0.25f, 0.25f, 1}, {0, 0, 1}, false, 0},      // behind
        {{0.25f, 0.25f, -1}, {0, 0, 1}, true, 1},      // from the back: no culling
    };
    for (const Case& k : cases)
    {
        // The distance is compared only on a hit; on a miss its value is not relied on.
        float t = -1;
        EXPECT_EQ(IntersectRayTriangle({k.origin, k.direction}, a, b, c, &t), k.hit) << k.origin.x << "," << k.origin.y << "," << k.origin.z;
        if (k.hit)
        {
            EXPECT_NEAR(t, k.t, 1e-5);
        }
    }
    float t;
    // The plane is y = 0, and the ray starts at height 5 with a unit direction. The next ray runs
    // parallel to the plane and must report a miss.
    EXPECT_TRUE(IntersectRayPlane({{0, 5, 0}, {0, -1, 0}}, {{0, 1, 0}, 0}, &t));
    EXPECT_EQ(t, 5.0f);
    EXPECT_FALSE(IntersectRayPlane({{0, 5, 0}, {1, 0, 0}}, {{0, 1, 0}, 0}, &t));
    Vector3f point;
    EXPECT_TRUE(IntersectSegmentPlane({0, 1, 0}, {0, -1, 0}, {{0, 1, 0}, 0}, &point));
    EXPECT_FALSE(IntersectSegmentPlane({0, 1, 0}, {0, 2, 0}, {{0, 1, 0}, 0}, &point));
    EXPECT_FLOAT_EQ(GetTriangleArea(a, b, c), 0.5f);
}

TEST(GeometryHelpers, BoxesAgainstBoxesSpheresAndFrustumPlanes)
{
    const AABB unit(Vector3f::zero, Vector3f(1, 1, 1));
    const AABB touching(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    // The boxes share only the face x = 1, so the strict test and the inclusive one must disagree.
    EXPECT_FALSE(IntersectAABBAABB(unit, touching));
    EXPECT_TRUE(IntersectAABBAABBInclusive(unit, touching));
    MinMaxAABB out;
    EXPECT_TRUE(IntersectionOfMinMaxAABB(MinMaxAABB(unit), MinMaxAABB(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(3, 3, 3)), out));
    EXPECT_TRUE(Near(out.m_Min, Vector3f(0.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(Near(out.m_Max, Vector3f(1, 1, 1)));
    // The centre is 2.5 - 1 = 1.5 from the box. Radius 1.6 reaches it, while 1.5 only touches, and
    // touching does not count.
    EXPECT_TRUE(IntersectSphereAABB(unit, {{2.5f, 0, 0}, 1.6f}));
    EXPECT_FALSE(IntersectSphereAABB(unit, {{2.5f, 0, 0}, 1.5f}));   // strict

    // The six planes of a box from -10 to 10 on every axis, facing in.
    Plane planes[6];
    // A point is inside where normal · p + d >= 0, so each pair of planes says x + 10 >= 0 and 10
    // - x >= 0 for its axis.
    for (int i = 0; i < 3; ++i)
    {
        planes[2 * i].normal = Vector3f::zero, planes[2 * i].normal[i] = 1, planes[2 * i].d = 10;
        planes[2 * i + 1].normal = Vector3f::zero, planes[2 * i + 1].normal[i] = -1, planes[2 * i + 1].d = 10;
    }
    FourPlaneBlock blocks[2];
    // Six planes fill one block of four and half of another. The count is rounded up to 8, and the
    // two spare slots must not reject anything, which the inside cases below check.
    const int rounded = PrepareFourPlaneBlocks(planes, 6, blocks);
    EXPECT_EQ(rounded, 8);
    struct Case
    {
        Vector3f center;
        bool inside;
    };
    // A box of half-size 1 at 10.5 still reaches in to 9.5, while at 11.5 it begins at 10.5 and is
    // outside. The centres move along one axis only, so a sphere of radius 1 gives the same
    // answers and can share the table.
    const Case cases[] = {{{0, 0, 0}, true}, {{10.5f, 0, 0}, true}, {{11.5f, 0, 0}, false}, {{0, -12, 0}, false}, {{0, 0, 10.99f}, true}};
    for (const Case& c : cases)
    {
        const AABB box(c.center, Vector3f(1, 1, 1));
        EXPECT_EQ(IntersectAABBPlanes(box, planes, 6), c.inside) << c.center.x << " " << c.center.y << " " << c.center.z;
        // 63 has the low six bits set, one for each plane. With mask 0 no plane is tested, so even
        // the box at x = 50 passes.
        EXPECT_EQ(IntersectAABBPlaneMask(box, planes, 63), c.inside);
        EXPECT_EQ(IntersectAABBFourPlaneBlocks(box, blocks, rounded), c.inside);
        EXPECT_EQ(IntersectSphereFourPlaneBlocks({c.center, 1}, blocks, rounded), c.inside);
    }
    EXPECT_TRUE(IntersectAABBPlaneMask(AABB(Vector3f(50, 0, 0), Vector3f(1, 1, 1)), planes, 0));
    EXPECT_FLOAT_EQ(GetDistanceOutsidePlanes(Vector3f(13, 0, 0), planes, 6), 3.0f);
    EXPECT_EQ(GetDistanceOutsidePlanes(Vector3f(0, 0, 0), planes, 6), 0.0f);
    // A sphere against a box moved by a rigid transform.
    Matrix4x4f m;
    m.SetTranslate(Vector3f(10, 0, 0));
    // The moved box ends at x = 11, which is 1.5 from the sphere's centre: radius 1.6 reaches it
    // and 1.4 does not.
    EXPECT_TRUE(IntersectTransformedAABBSphere(unit, m, 0, {{12.5f, 0, 0}, 1.6f}));
    EXPECT_FALSE(IntersectTransformedAABBSphere(unit, m, 0, {{12.5f, 0, 0}, 1.4f}));
    EXPECT_TRUE(IntersectTransformedAABBSphere(unit, m, 2, {{12.5f, 0, 0}, 1.6f}));
}

TEST(GeometryHelpers, PolygonClippingKeepsInsidePointsAndAddsTheCrossings)
{
    const Plane up{{0, 1, 0}, 0};   // inside: y >= 0
    const Vector3f inside[3] = {{0, 1, 0}, {1, 1, 0}, {0, 2, 0}};
    std::vector<Vector3f> out, added;
    ASSERT_TRUE(ClipPolygonByPlane(inside, 3, up, out, added));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(Near(out[0], inside[1]));   // starts with the second point
    EXPECT_TRUE(added.empty());
    const Vector3f outside[3] = {{0, -1, 0}, {1, -1, 0}, {0, -2, 0}};
    EXPECT_FALSE(ClipPolygonByPlane(outside, 3, up, out, added));
    // The vector still held three points from the call before, so a polygon wholly outside must
    // empty it.
    EXPECT_TRUE(out.empty());
    const Vector3f straddling[3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    ASSERT_TRUE(ClipPolygonByPlane(straddling, 3, up, out, added));
    // The apex stays, and the two slanted edges cross the plane at (-0.5, 0, 0) and (0.5, 0, 0).
    // Those two points are also reported separately.
    EXPECT_EQ(out.size(), 3u);
    EXPECT_EQ(added.size(), 2u);
    for (const Vector3f& p : added)
        EXPECT_NEAR(p.y, 0.0f, 1e-6);

    // A box wholly inside the clip box keeps its eight corners (each face's four) and extrudes them.
    Vector3f corners[8];
    AABB(Vector3f::zero, Vector3f(1, 1, 1)).GetCorners(corners);
    // The function expects the corners in a different order from GetCorners, so the last two of
    // each four are swapped.
    const Vector3f reorder[8] = {corners[0], corners[1], corners[3], corners[2], corners[4], corners[5], corners[7], corners[6]};
    std::vector<Vector3f> points;
    ClipBoxToAABBAndExtrude(reorder, Vector3f(0, -1, 0), MinMaxAABB(Vector3f(-5, -5, -5), Vector3f(5, 5, 5)), points);
    // Six faces of four corners, each stored with its extruded partner: 6 × 4 × 2 = 48. A corner
    // appears once for every face it belongs to.
    ASSERT_EQ(points.size(), 48u);
    // Odd entries are the extruded partners. They move against the direction passed in, from the
    // box up to the clip box's top at y = 5.
    for (size_t i = 1; i < points.size(); i += 2)
        EXPECT_NEAR(points[i].y, 5.0f, 1e-5);
}

// Quads split along alternating diagonals: some strips need the winding fix's extra index,
// which is no face; every face must still come back once, wound as given.
TEST(TriangleStrips, AlternatingDiagonalsComeBackWhole)
{
    // Quads across and down, so a row has one vertex more than the first number.
    const int sizes[][2] = {{6, 2}, {4, 5}, {7, 7}};
    for (const auto& size : sizes)
    {
        const uint32_t w = static_cast<uint32_t>(size[0]), h = static_cast<uint32_t>(size[1]);
        std::vector<uint32_t> list;
        for (uint32_t j = 0; j < h; ++j)
            for (uint32_t i = 0; i < w; ++i)
            {
                const uint32_t a = j * (w + 1) + i, b = a + 1, c = a + w + 1, d = c + 1;
                // Odd cells are split along b-c and even ones along a-d. All four triangles are
                // wound the same way, so neighbouring cells still agree along their shared edges.
                if ((i + j) & 1)
                    list.insert(list.end(), {a, c, b, b, c, d});
                else
                    list.insert(list.end(), {a, c, d, a, d, b});
            }
        std::vector<uint32_t> strip;
        ASSERT_TRUE(ConvertTrianglesToStrip(list.data(), static_cast<uint32_t>(list.size()), strip)) << w << " x " << h;
        // The largest grid has 8 × 8 = 64 vertices, so narrowing to 16 bits loses nothing.
        const std::vector<uint16_t> s16(strip.begin(), strip.end());
        std::vector<uint16_t> back;
        ConvertStripToTriangles(s16.data(), static_cast<uint32_t>(s16.size()), back);
        const auto canonical = [](uint32_t a, uint32_t b, uint32_t c) {
            // Turns a face so its smallest corner comes first, without swapping corners. A face
            // that comes back with reversed winding therefore stays different and fails the
            // comparison.
            const uint32_t m = std::min({a, b, c});
            return m == a ? std::array<uint32_t, 3>{a, b, c} : m == b ? std::array<uint32_t, 3>{b, c, a} : std::array<uint32_t, 3>{c, a, b};
        };
        std::vector<std::array<uint32_t, 3>> expected, got;
        for (size_t t = 0; t < list.size(); t += 3)
            expected.push_back(canonical(list[t], list[t + 1], list[t + 2]));
        for (size_t t = 0; t < back.size(); t += 3)
            got.push_back(canonical(back[t], back[t + 1], back[t + 2]));
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << w << " x " << h;
    }
}
