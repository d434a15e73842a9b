/*
 * Keeps a quadtree of terrain patches, chooses a level of detail for each part of the ground per
 * camera, and turns the chosen patches into draw calls. CullForCamera marks every node it reaches
 * as split (mode 1) or rendered (mode 2), and hides (mode 0) what lies below a rendered one.
 * EnforceNeighborLevels then evens out the levels, and Render must come last, because it compares
 * the modes with those of the previous Render to recycle vertex buffers. Render sets flags and
 * creates patch renderers; the buffers are filled later, when such a renderer becomes a render
 * node. Render nodes hold their own references to the buffers, so a patch may give its buffer up
 * while a draw is still pending.
 */
#include "Runtime/Terrain/TerrainRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Containers/FixedBlockPool.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/TriangleStrips.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Each corner is a grid position, x first and then z, both from 0 to 16.
struct TerrainTri
{
    int a[2], b[2], c[2];
};

// A patch has 17 by 17 vertices with z running fastest, so the index is x * 17 + z: {1, 15}
// becomes 32 and the last corner {16, 16} becomes 288. The order has to match the one in which the
// height map writes the vertices.
void TerrainPush(std::vector<uint16_t>& out, const TerrainTri& t)
{
    out.push_back(static_cast<uint16_t>(t.a[0] * 17 + t.a[1]));
    out.push_back(static_cast<uint16_t>(t.b[0] * 17 + t.b[1]));
    out.push_back(static_cast<uint16_t>(t.c[0] * 17 + t.c[1]));
}

// The three triangles of segment s of a stitched side (0 -x, 1 +x, 2 +z, 3 -z).
void TerrainSideSegment(std::vector<uint16_t>& out, int side, int s)
{
    // The outer edge uses its even vertices and skips the odd one between them, while the inner
    // row keeps all of its own. With side 0 and s = 2 the edge runs from (0, 2) straight to (0,
    // 4), which is the spacing of a neighbour one level coarser, so no crack opens at (0, 3).
    const TerrainTri kTris[4][3] = {
        {{{1, s}, {0, s}, {1, s + 1}}, {{0, s}, {0, s + 2}, {1, s + 1}}, {{0, s + 2}, {1, s + 2}, {1, s + 1}}},
        {{{15, s}, {15, s + 1}, {16, s}}, {{16, s}, {15, s + 1}, {16, s + 2}}, {{16, s + 2}, {15, s + 1}, {15, s + 2}}},
        {{{s, 16}, {s + 1, 15}, {s, 15}}, {{s + 1, 15}, {s, 16}, {s + 2, 16}}, {{s + 2, 16}, {s + 2, 15}, {s + 1, 15}}},
        {{{s, 0}, {s, 1}, {s + 1, 1}}, {{s + 1, 1}, {s + 2, 0}, {s, 0}}, {{s + 2, 0}, {s + 1, 1}, {s + 2, 1}}},
    };
    for (const TerrainTri& t : kTris[side])
        TerrainPush(out, t);
}

// Corners in the order (-x, +z), (+x, +z), (-x, -z), (+x, -z); per corner the cases
// both sides stitched, the x side full and the z side stitched, the x side stitched and the z side full.
struct TerrainCornerCase
{
    int count;
    TerrainTri tris[4];
};
// A stitched side leaves out the last two cells at each end, since the shape there depends on the
// side it meets. With both sides full there is no entry, because the regular grid already covers
// that corner.
const TerrainCornerCase kTerrainCorners[4][3] = {
    {{4, {{{0, 14}, {1, 15}, {1, 14}}, {{1, 15}, {2, 16}, {2, 15}}, {{0, 16}, {1, 15}, {0, 14}}, {{2, 16}, {1, 15}, {0, 16}}}},
     {3, {{{0, 16}, {1, 15}, {0, 15}}, {{1, 15}, {2, 16}, {2, 15}}, {{2, 16}, {1, 15}, {0, 16}}}},
     {3, {{{1, 15}, {1, 14}, {0, 14}}, {{0, 16}, {1, 15}, {0, 14}}, {{1, 15}, {0, 16}, {1, 16}}}}},
    {{4, {{{15, 15}, {16, 14}, {15, 14}}, {{14, 16}, {15, 15}, {14, 15}}, {{15, 15}, {16, 16}, {16, 14}}, {{15, 15}, {14, 16}, {16, 16}}}},
     {3, {{{15, 15}, {16, 16}, {16, 15}}, {{14, 16}, {15, 15}, {14, 15}}, {{15, 15}, {14, 16}, {16, 16}}}},
     {3, {{{15, 14}, {15, 15}, {16, 14}}, {{15, 15}, {16, 16}, {16, 14}}, {{16, 16}, {15, 15}, {15, 16}}}}},
    {{4, {{{1, 1}, {0, 2}, {1, 2}}, {{2, 0}, {1, 1}, {2, 1}}, {{1, 1}, {0, 0}, {0, 2}}, {{1, 1}, {2, 0}, {0, 0}}}},
     {3, {{{1, 1}, {0, 0}, {0, 1}}, {{2, 0}, {1, 1}, {2, 1}}, {{1, 1}, {2, 0}, {0, 0}}}},
     {3, {{{1, 2}, {1, 1}, {0, 2}}, {{1, 1}, {0, 0}, {0, 2}}, {{0, 0}, {1, 1}, {1, 0}}}}},
    {{4, {{{16, 2}, {15, 1}, {15, 2}}, {{15, 1}, {14, 0}, {14, 1}}, {{16, 0}, {15, 1}, {16, 2}}, {{14, 0}, {15, 1}, {16, 0}}}},
     {3, {{{16, 0}, {15, 1}, {16, 1}}, {{15, 1}, {14, 0}, {14, 1}}, {{14, 0}, {15, 1}, {16, 0}}}},
     {3, {{{15, 1}, {15, 2}, {16, 2}}, {{16, 0}, {15, 1}, {16, 2}}, {{15, 1}, {16, 0}, {15, 0}}}}},
};

// A set bit in the mask means the side keeps all 17 edge vertices, a clear bit that it is stitched
// to a coarser neighbour. Stitched sides and their corners come first, then the regular grid fills
// what is left.
std::vector<uint16_t> BuildTerrainPatchTriangles(int mask)
{
    std::vector<uint16_t> out;
    // Enough for every mask: the largest list is that of mask 15, with 16 * 16 * 2 triangles or
    // 1536 indices, while mask 0 gives 1440.
    out.reserve(1734);
    const auto full = [mask](int side) { return (mask >> side) & 1; };
    for (int side = 0; side < 4; ++side)
        if (!full(side))
            for (int k = 1; k <= 6; ++k)
                TerrainSideSegment(out, side, 2 * k);
    // Corner x side, z side: (-x, +z), (+x, +z), (-x, -z), (+x, -z).
    const int kCornerSides[4][2] = {{0, 2}, {1, 2}, {0, 3}, {1, 3}};
    for (int c = 0; c < 4; ++c)
    {
        const bool xFull = full(kCornerSides[c][0]), zFull = full(kCornerSides[c][1]);
        if (xFull && zFull)
            continue;
        const TerrainCornerCase& which = kTerrainCorners[c][!xFull && !zFull ? 0 : xFull ? 1 : 2];
        for (int t = 0; t < which.count; ++t)
            TerrainPush(out, which.tris[t]);
    }
    // Each stitched side takes one row of cells away from the grid. Mask 14, with the -x side
    // stitched, starts at i = 1 and leaves the cells between x = 0 and x = 1 to the segments and
    // corners.
    const int i0 = full(0) ? 0 : 1, i1 = full(1) ? 16 : 15, j0 = full(3) ? 0 : 1, j1 = full(2) ? 16 : 15;
    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i)
        {
            TerrainPush(out, TerrainTri{{i, j}, {i, j + 1}, {i + 1, j + 1}});
            TerrainPush(out, TerrainTri{{i, j}, {i + 1, j + 1}, {i + 1, j}});
        }
    return out;
}
} // namespace

// The mask is cut to its low four bits, so the lookup stays within the sixteen entries. The
// returned reference stays valid because the table is built on first use and then left unchanged.
const std::vector<uint16_t>& TerrainRenderer::PatchStrip(int mask)
{
    // One strip per mask for the whole process; a list the builder cannot make one strip of
    // stays empty, and patches with that mask draw nothing.
    static const std::array<std::vector<uint16_t>, 16> kStrips = [] {
        std::array<std::vector<uint16_t>, 16> strips;
        for (int m = 0; m < 16; ++m)
        {
            const std::vector<uint16_t> list = BuildTerrainPatchTriangles(m);
            const std::vector<uint32_t> wide(list.begin(), list.end());
            std::vector<uint32_t> strip;
            if (ConvertTrianglesToStrip(wide.data(), static_cast<uint32_t>(wide.size()), strip))
                strips[static_cast<size_t>(m)].assign(strip.begin(), strip.end());
        }
        return strips;
    }();
    return kStrips[static_cast<size_t>(mask & 15)];
}

const std::vector<uint16_t>& TerrainRenderer::PatchTriangles(int mask)
{
    // Devices draw lists: the strip turned back, its degenerate joins dropped.
    static const std::array<std::vector<uint16_t>, 16> kLists = [] {
        std::array<std::vector<uint16_t>, 16> lists;
        for (int m = 0; m < 16; ++m)
        {
            const std::vector<uint16_t>& strip = PatchStrip(m);
            ConvertStripToTriangles(strip.data(), static_cast<uint32_t>(strip.size()), lists[static_cast<size_t>(m)]);
        }
        return lists;
    }();
    return kLists[static_cast<size_t>(mask & 15)];
}

// Copies bounds and errors from the height map once, so later changes to the heights do not reach
// these nodes by themselves. Without data the node list stays empty, which the public methods
// treat as nothing to do.
TerrainRenderer::TerrainRenderer(TerrainData* data, const Vector3f& position) : m_Data(data), m_Scale(1, 1, 1), m_Position(position)
{
    if (!data)
        return;
    const Heightmap& map = data->GetHeightmap();
    m_Scale = map.GetScale();
    m_Levels = map.GetLevels();
    m_Nodes.resize(static_cast<size_t>(Heightmap::TotalPatchCount(m_Levels)));
    m_LevelOffsets.assign(static_cast<size_t>(m_Levels) + 1, 0);
    // Level 0 is the finest, with 4 to the power of m_Levels patches. For two levels the counts
    // are 16, 4 and 1, which gives the offsets 0, 16 and 20 and puts the root at index 20, the end
    // of the list; the walks rely on that when they start from m_Nodes.back().
    for (int level = 1; level <= m_Levels; ++level)
        m_LevelOffsets[static_cast<size_t>(level)] = m_LevelOffsets[static_cast<size_t>(level) - 1] + (1 << (2 * (m_Levels - level + 1)));
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int count = 1 << (m_Levels - level);
        for (int z = 0; z < count; ++z)
            for (int x = 0; x < count; ++x)
            {
                // Nodes are stored by the height map's numbering but found again through
                // m_LevelOffsets in Node(), so the two must agree.
                TerrainQuadTreeNode& n = m_Nodes[static_cast<size_t>(map.PatchIndex(x, z, level))];
                n.x = x;
                n.z = z;
                n.level = level;
                n.maxHeightError = map.PatchError(x, z, level);
                n.bounds = map.PatchBounds(x, z, level);
                // The bounds move to world space here, so camera distances can be measured against
                // them directly.
                n.bounds.m_Center = n.bounds.m_Center + position;
            }
    }
}

TerrainRenderer::~TerrainRenderer() { ReleaseGpuBuffers(); }

// Can be called at any time between frames: the nodes keep their modes, and the next use makes the
// buffers again. Render nodes already queued keep theirs through their own references.
void TerrainRenderer::ReleaseGpuBuffers()
{
    for (TerrainQuadTreeNode& n : m_Nodes)
    {
        if (n.vertexBuffer)
            n.vertexBuffer->Release(kMemGeometry);
        // The index buffer is borrowed from m_IndexBuffers and holds no reference for the node, so
        // it is dropped here and released once in the last loop.
        n.vertexBuffer = n.indexBuffer = nullptr;
        // Bit 2 asks for the vertices to be written again and bit 4 for the index buffer to be
        // fetched again.
        n.flags |= 6;
    }
    for (SharedGfxBuffer* b : m_FreeVertexBuffers)
        b->Release(kMemGeometry);
    m_FreeVertexBuffers.clear();
    m_FreeVertexBuffers.shrink_to_fit();
    for (SharedGfxBuffer*& b : m_IndexBuffers)
    {
        if (b)
            b->Release(kMemGeometry);
        b = nullptr;
    }
}

void TerrainRenderer::SetLightmap(int which, int16_t index, const Vector4f& scaleOffset)
{
    // Every nonzero value selects the second slot, so the index cannot leave the two-element
    // arrays.
    const int slot = which ? 1 : 0;
    m_LightmapIndex[slot] = index;
    m_LightmapST[slot] = scaleOffset;
}

MeshVertexFormat* TerrainRenderer::GetVertexFormat()
{
    // Looked up each time: a new device clears the formats.
    static const ChannelLayout kLayout = [] {
        // Position, normal and one pair of texture coordinates read by both uv channels.
        ChannelLayout layout;
        // The offsets 0, 12 and 24 must match the places where CreatePatchVertexBuffer writes
        // positions, normals and texture coordinates; a vertex ends at byte 32.
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
        layout.channels[kShaderChannelTexCoord1] = {0, 24, kChannelFormatFloat, 2};
        return layout;
    }();
    return GetMeshVertexFormatManager().GetVertexFormat(kLayout);
}

// Returns a filled buffer with one reference that belongs to the node, or null without data or a
// device or when the device makes no buffer. A null result is retried, because PrepareNodeBuffers
// also acts on a missing buffer.
SharedGfxBuffer* TerrainRenderer::CreatePatchVertexBuffer(const TerrainQuadTreeNode& node)
{
    TerrainData* data = m_Data;
    if (!data || !IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    SharedGfxBuffer* shared = nullptr;
    if (!m_FreeVertexBuffers.empty())
    {
        // The oldest entry is taken, as it has had the longest time for its pending draws to
        // finish. Only this one is examined; if it is still in use, a new buffer is made rather
        // than searching further.
        shared = m_FreeVertexBuffers.front();
        m_FreeVertexBuffers.erase(m_FreeVertexBuffers.begin());
        // A draw still pending holds it: that draw keeps the old bytes, the patch takes a new buffer.
        if (shared->GetRefCount() > 1)
        {
            // This drops the renderer's reference alone. The pending draw holds the last one and
            // frees the buffer when it is cleaned up.
            shared->Release(kMemGeometry);
            shared = nullptr;
        }
    }
    if (!shared)
    {
        GfxBuffer* buffer = device.CreateVertexBuffer();
        if (!buffer)
            return nullptr;
        shared = ORVAN_NEW(SharedGfxBuffer, kMemGeometry)(buffer);
    }
    const size_t bytes = static_cast<size_t>(kVertexStride) * Heightmap::kPatchVertexCount;
    m_Staging.resize(bytes);
    uint8_t* base = m_Staging.data();
    // The three attributes are interleaved in one array, each starting at its own offset and
    // stepping by the full vertex stride.
    data->GetHeightmap().WritePatchVertices(reinterpret_cast<Vector3f*>(base), kVertexStride, reinterpret_cast<Vector3f*>(base + 12), kVertexStride,
                                            reinterpret_cast<float*>(base + 24), kVertexStride, node.x, node.z, node.level);
    device.UpdateBuffer(shared->Get(), GfxBuffer::kDynamic, 0, bytes, base, 0);
    ++m_VertexWrites;
    return shared;
}

// One index buffer per mask is made on demand and shared by every node of this renderer with that
// mask. The renderer owns it, so callers must not release it unless they add a reference first.
SharedGfxBuffer* TerrainRenderer::GetPatchIndexBuffer(int mask)
{
    SharedGfxBuffer*& entry = m_IndexBuffers[mask & 15];
    if (entry || !IsGfxDevice())
        return entry;
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* buffer = device.CreateIndexBuffer();
    if (!buffer)
        return nullptr;
    const std::vector<uint16_t>& tris = PatchTriangles(mask);
    device.UpdateBuffer(buffer, GfxBuffer::kStatic, 0, tris.size() * sizeof(uint16_t), tris.data(), 0);
    entry = ORVAN_NEW(SharedGfxBuffer, kMemGeometry)(buffer);
    return entry;
}

// Brings a node's buffers up to date just before it is drawn, so a patch that was submitted but
// never became a render node costs no upload and keeps its flags for later.
void TerrainRenderer::PrepareNodeBuffers(TerrainQuadTreeNode& node)
{
    if ((node.flags & 2) && node.vertexBuffer)
    {
        // The old buffer joins the free list before a new one is requested, so with an otherwise
        // empty list the patch gets its own buffer back, unless a draw still holds it.
        m_FreeVertexBuffers.push_back(node.vertexBuffer);
        node.vertexBuffer = nullptr;
    }
    if ((node.flags & 2) || !node.vertexBuffer)
    {
        node.vertexBuffer = CreatePatchVertexBuffer(node);
        node.flags = static_cast<uint8_t>(node.flags & ~2u);
    }
    if ((node.flags & 4) || !node.indexBuffer)
    {
        // A changed edge mask needs just this step, since stitching alters which vertices are
        // joined and not the vertices themselves.
        node.indexBuffer = GetPatchIndexBuffer(node.edgeMask);
        node.flags = static_cast<uint8_t>(node.flags & ~4u);
    }
}

// Works from the height map at level 0, whatever the camera selection is. The array is ordered z *
// count + x, so with two patches per side the one at x = 1, z = 0 is entry 1 and its name ends in
// [1][0].
void TerrainRenderer::BuildPatchMeshes(std::vector<Mesh*>& out) const
{
    out.clear();
    TerrainData* data = m_Data;
    if (!data || m_Nodes.empty())
        return;
    const Heightmap& map = data->GetHeightmap();
    const int count = 1 << m_Levels;
    out.resize(static_cast<size_t>(count * count), nullptr);
    // All four sides are full, because every patch here has the same level and no neighbour to be
    // stitched to.
    const std::vector<uint16_t>& strip = PatchStrip(15);
    Vector3f positions[Heightmap::kPatchVertexCount], normals[Heightmap::kPatchVertexCount];
    float uvs[2 * Heightmap::kPatchVertexCount];
    for (int z = 0; z < count; ++z)
        for (int x = 0; x < count; ++x)
        {
            Mesh* mesh = CreateObjectFromCode<Mesh>(kMemBaseObject);
            mesh->Reset();
            mesh->AwakeAfterLoad(4);
            mesh->SetHideFlags(61);
            map.WritePatchVertices(positions, sizeof(Vector3f), normals, sizeof(Vector3f), uvs, 2 * sizeof(float), x, z, 0);
            mesh->SetVertices(positions, Heightmap::kPatchVertexCount);
            mesh->SetNormals(normals, Heightmap::kPatchVertexCount);
            mesh->SetUVs(0, uvs, 2, Heightmap::kPatchVertexCount);
            mesh->SetIndices(strip.data(), static_cast<uint32_t>(strip.size()), 0, kPrimitiveTriangleStrip,
                             Mesh::kSource16Bit | Mesh::kMarkCollisionStale | Mesh::kKeepBounds);
            mesh->RecalculateBounds();
            char name[256];
            std::snprintf(name, sizeof(name), "%s[%i][%i]", data->GetName(), x, z);
            mesh->SetName(name);
            out[static_cast<size_t>(z * count + x)] = mesh;
        }
}

// Returns newly allocated geometry for the caller to release, in no fixed number: patches outside
// the box are skipped, so the position in the array does not tell which patch it is.
void TerrainRenderer::CollectPatchGeometry(std::vector<SharedMeshData*>& out, const AABB& box) const
{
    out.clear();
    TerrainData* data = m_Data;
    if (!data || m_Nodes.empty())
        return;
    const Heightmap& map = data->GetHeightmap();
    const int count = 1 << m_Levels;
    const std::vector<uint16_t>& strip = PatchStrip(15);
    for (int z = 0; z < count; ++z)
        for (int x = 0; x < count; ++x)
        {
            // The node bounds include the terrain position, so the box must be given in world
            // space too.
            const TerrainQuadTreeNode& n = m_Nodes[static_cast<size_t>(map.PatchIndex(x, z, 0))];
            const Vector3f d = n.bounds.m_Center - box.m_Center, e = n.bounds.m_Extent + box.m_Extent;
            // Touching boxes do not overlap.
            if (!(std::fabs(d.x) < e.x && std::fabs(d.y) < e.y && std::fabs(d.z) < e.z))
                continue;
            SharedMeshData* geometry = ORVAN_NEW(SharedMeshData, kMemVertexData)();
            geometry->m_VertexData.Resize(Heightmap::kPatchVertexCount, 1u << kShaderChannelVertex, 0, StreamMasks(), kDefaultVertexFormats);
            map.WritePatchPositions(reinterpret_cast<Vector3f*>(geometry->m_VertexData.GetChannelPointer(kShaderChannelVertex)),
                                    geometry->m_VertexData.GetChannelStride(kShaderChannelVertex), x, z, 0);
            geometry->m_IndexBuffer.resize(strip.size() * sizeof(uint16_t));
            if (!strip.empty())
                std::memcpy(geometry->m_IndexBuffer.data(), strip.data(), geometry->m_IndexBuffer.size());
            SubMesh& sub = geometry->m_SubMeshes[0];
            sub.firstByte = 0;
            sub.indexCount = static_cast<uint32_t>(strip.size());
            sub.topology = kPrimitiveTriangleStrip;
            sub.firstVertex = 0;
            sub.vertexCount = Heightmap::kPatchVertexCount;
            sub.localAABB = n.bounds;
            out.push_back(geometry);
        }
}

// The one way to reach parents, children and neighbours. Out-of-range coordinates and levels give
// null, so callers can ask across the terrain's border or below level 0 without testing first.
// With two levels, (1, 0) at level 1 is 1 + 0 * 2 + 16 = 17.
TerrainQuadTreeNode* TerrainRenderer::Node(int x, int z, int level)
{
    if (level < 0 || level > m_Levels || m_LevelOffsets.empty())
        return nullptr;
    const int count = 1 << (m_Levels - level);
    if (x < 0 || z < 0 || x >= count || z >= count)
        return nullptr;
    const size_t index = static_cast<size_t>(x + z * count + m_LevelOffsets[static_cast<size_t>(level)]);
    return index < m_Nodes.size() ? &m_Nodes[index] : nullptr;
}

const TerrainQuadTreeNode* TerrainRenderer::FindNode(int x, int z, int level) const { return const_cast<TerrainRenderer*>(this)->Node(x, z, level); }

int TerrainRenderer::GetRenderedCount() const
{
    int rendered = 0;
    for (const TerrainQuadTreeNode& n : m_Nodes)
        rendered += n.mode == 2;
    return rendered;
}

float TerrainRenderer::SqrDistanceTo(const TerrainQuadTreeNode& node) const { return CalculateSqrDistance(m_CameraPosition, node.bounds); }

void TerrainRenderer::CullForCamera(Camera& camera, int maximumLOD, float pixelError, float splatMapDistance)
{
    CullForCamera(camera.GetPosition(), camera.GetNear(), camera.GetFov(), camera.GetScreenViewportRect().height, maximumLOD, pixelError,
                  splatMapDistance);
}

// Works out how far away a height error of one unit still covers more than the allowed number of
// pixels, then selects from the root down. Modes and splat flags change here, but previousMode
// does not, so Render can still see what was drawn before.
void TerrainRenderer::CullForCamera(const Vector3f& cameraPosition, float nearClip, float fieldOfView, float viewportHeight, int maximumLOD,
                                    float pixelError, float splatMapDistance)
{
    if (m_Nodes.empty())
        return;
    // This is the finest level the selection may reach: 0 allows full detail, m_Levels leaves the
    // root alone, and values beyond either end are clamped.
    m_MaximumLOD = maximumLOD < 0 ? 0 : std::min(maximumLOD, m_Levels);
    // Half the field of view, turned from degrees into radians. With 60 degrees, a height of 1080
    // and a pixel error of 5 the factor below is 1.732 / (10 / 1080), about 187, so a patch with
    // an error of 1 is split when nearer than about 187 units.
    const float t = std::tan(fieldOfView * 0.5f / 360.0f * 2.0f * 3.14159265358979f);
    const float denominator = std::fabs(nearClip * t);
    // A zero pixel error or a degenerate camera asks for the finest level everywhere.
    m_ErrorFactor = denominator > 0.0f && pixelError > 0.0f ? (nearClip / denominator) / (2.0f * pixelError / viewportHeight)
                                                           : std::numeric_limits<float>::infinity();
    m_CameraPosition = cameraPosition;
    m_SplatDistanceSqr = splatMapDistance * splatMapDistance;
    Select(m_Nodes.back());
}

// Clears modes left over from an earlier selection; otherwise neighbour tests would take those
// stale nodes for drawn or split ones.
void TerrainRenderer::HideDescendants(TerrainQuadTreeNode& node)
{
    if (node.level == 0)
        return;
    for (int c = 0; c < 4; ++c)
        if (TerrainQuadTreeNode* child = Node(2 * node.x + (c & 1), 2 * node.z + (c >> 1), node.level - 1))
        {
            // A hidden node has no visible descendants, so the walk can stop here. Code that
            // changes a mode must keep that rule.
            if (child->mode == 0)
                continue;
            child->mode = 0;
            HideDescendants(*child);
        }
}

void TerrainRenderer::Select(TerrainQuadTreeNode& node)
{
    const float d2 = SqrDistanceTo(node);
    const float allowed = m_ErrorFactor * node.maxHeightError;
    // Squares are compared to avoid a root. With an infinite factor and an error of 0 the product
    // is not a number, the comparison is false, and a flat patch still splits down to the maximum
    // level.
    if (d2 > allowed * allowed || node.level == m_MaximumLOD)
    {
        node.mode = 2;
        // Bit 1 marks a patch near enough for the splat materials; beyond that distance it draws
        // with the base map. The other bits are kept, as they describe the buffers.
        node.flags = static_cast<uint8_t>((node.flags & ~1u) | (d2 < m_SplatDistanceSqr ? 1u : 0u));
        HideDescendants(node);
        return;
    }
    node.mode = 1;
    // Bit 0 of c steps in x and bit 1 in z, so c = 2 is the child at (2x, 2z + 1). The other walks
    // number children the same way.
    for (int c = 0; c < 4; ++c)
        if (TerrainQuadTreeNode* child = Node(2 * node.x + (c & 1), 2 * node.z + (c >> 1), node.level - 1))
            Select(*child);
}

// Splits patches until rendered neighbours differ by at most one level, because the stitched edges
// can bridge just a step of two to one. It has to run after the selection and before Render.
void TerrainRenderer::EnforceNeighborLevels()
{
    if (m_Nodes.empty())
        return;
    // A work list instead of mutual recursion: every rendered patch is checked once, and each
    // patch a forced split makes rendered joins the list.
    std::vector<TerrainQuadTreeNode*>& work = m_ConstrainWork;
    work.clear();
    // The rendered patches, reached through the split ones.
    std::vector<TerrainQuadTreeNode*>& walk = m_WalkScratch;
    walk.assign(1, &m_Nodes.back());
    while (!walk.empty())
    {
        TerrainQuadTreeNode& n = *walk.back();
        walk.pop_back();
        if (n.mode == 2)
            work.push_back(&n);
        else if (n.mode == 1)
            for (int c = 0; c < 4; ++c)
                if (TerrainQuadTreeNode* child = Node(2 * n.x + (c & 1), 2 * n.z + (c >> 1), n.level - 1))
                    walk.push_back(child);
    }
    const int kDx[4] = {-1, 1, 0, 0}, kDz[4] = {0, 0, 1, -1};
    while (!work.empty())
    {
        TerrainQuadTreeNode& node = *work.back();
        work.pop_back();
        // An entry may have been split by an earlier one since it joined the list; its children
        // were added in its place.
        if (node.mode != 2)
            continue;
        for (int side = 0; side < 4; ++side)
        {
            TerrainQuadTreeNode* n = Node(node.x + kDx[side], node.z + kDz[side], node.level);
            if (!n || n->mode != 0 || n->level == m_Levels)
                continue;
            // A hidden neighbour whose parent is hidden too lies under a patch at least two levels
            // coarser. If the level 0 patch at x = 3 meets x = 4 under a rendered level 2 patch at
            // x = 1, the level 1 parent at x = 2 is forced to be rendered.
            TerrainQuadTreeNode* parent = Node(n->x / 2, n->z / 2, n->level + 1);
            if (parent && parent->mode == 0)
                ForceSplit(*parent, work);
        }
    }
}

// The children get their splat flag from their own distance, since they can fall on different
// sides of the limit. Each joins the work list because its new, finer level may in turn be too
// fine for its neighbours.
void TerrainRenderer::SplitRendered(TerrainQuadTreeNode& node, std::vector<TerrainQuadTreeNode*>& work)
{
    node.mode = 1;
    for (int c = 0; c < 4; ++c)
        if (TerrainQuadTreeNode* child = Node(2 * node.x + (c & 1), 2 * node.z + (c >> 1), node.level - 1))
        {
            child->mode = 2;
            const float d2 = SqrDistanceTo(*child);
            child->flags = static_cast<uint8_t>((child->flags & ~1u) | (d2 < m_SplatDistanceSqr ? 1u : 0u));
            HideDescendants(*child);
            work.push_back(child);
        }
}

void TerrainRenderer::ForceSplit(TerrainQuadTreeNode& node, std::vector<TerrainQuadTreeNode*>& work)
{
    // The node becomes rendered: its rendered ancestor splits, and each hidden one between, downwards.
    TerrainQuadTreeNode* hidden[32];
    int count = 0;
    TerrainQuadTreeNode* p = Node(node.x / 2, node.z / 2, node.level + 1);
    while (p && p->mode == 0 && count < 32)
    {
        hidden[count++] = p;
        p = Node(p->x / 2, p->z / 2, p->level + 1);
    }
    // Without a rendered ancestor there is nothing to split, and the modes stay as they were.
    if (!p || p->mode != 2)
        return;
    // The order runs from coarse to fine, as each split makes the next node in the chain rendered.
    // For a level 1 node under a hidden level 2 and a rendered level 3, level 3 splits first and
    // level 2 after it.
    SplitRendered(*p, work);
    for (int i = count - 1; i >= 0; --i)
        SplitRendered(*hidden[i], work);
}

// A side is stitched where the neighbour of the same level is hidden, which means a coarser patch
// covers it. At the terrain's border, or beside an equal or split neighbour, the side stays full;
// a finer neighbour does the stitching on its own side.
int TerrainRenderer::ComputeEdgeMask(const TerrainQuadTreeNode& node)
{
    const int kDx[4] = {-1, 1, 0, 0}, kDz[4] = {0, 0, 1, -1};
    int mask = 0;
    for (int side = 0; side < 4; ++side)
    {
        const TerrainQuadTreeNode* n = Node(node.x + kDx[side], node.z + kDz[side], node.level);
        if (!n || n->mode != 0)
            mask |= 1 << side;
    }
    return mask;
}

// Passes the node's reference to the free list instead of releasing it, so the next patch can
// reuse the memory. The flags can be cleared because the null pointers alone make
// PrepareNodeBuffers fetch both again.
void TerrainRenderer::GiveBack(TerrainQuadTreeNode& node)
{
    if (node.vertexBuffer)
        m_FreeVertexBuffers.push_back(node.vertexBuffer);
    node.vertexBuffer = node.indexBuffer = nullptr;
    node.flags = static_cast<uint8_t>(node.flags & ~6u);
}

// Follows previousMode, since the current modes have already been overwritten by the selection and
// no longer tell which descendants own buffers.
void TerrainRenderer::ReleaseSubtree(TerrainQuadTreeNode& node)
{
    for (int c = 0; c < 4; ++c)
        if (TerrainQuadTreeNode* child = Node(2 * node.x + (c & 1), 2 * node.z + (c >> 1), node.level - 1))
        {
            if (child->previousMode == 1)
                ReleaseSubtree(*child);
            else if (child->previousMode == 2)
                GiveBack(*child);
            // RenderWalk does not visit these nodes this time, so their history is reset here; a
            // later return then counts as newly rendered.
            child->previousMode = 0;
        }
}

void TerrainRenderer::CreatePatchRenderer(TerrainQuadTreeNode& node, Material* material, const SubmitParams& params)
{
    QuadTreeNodeRenderer* r = new QuadTreeNodeRenderer();
    Matrix4x4f world;
    world.SetTranslate(m_Position);
    // The world matrix adds the terrain position, so it is taken out of the bounds again to avoid
    // counting it twice.
    AABB local = node.bounds;
    local.m_Center = local.m_Center - m_Position;
    r->Initialize(world, local, PPtr<Material>(material), params.layer, params.castShadows ? 2 : 0, true);
    r->SetNode(this, &node, params.reflectionProbeUsage, params.probeAnchor);
    r->LinkUser(m_PatchUsers);
    for (int which = 0; which < 2; ++which)
        r->SetLightmapData(which, static_cast<uint16_t>(m_LightmapIndex[which]), m_LightmapST[which]);
    // The renderer is handed over here and not deleted by this class. It keeps pointers to this
    // object and to the node, so both must outlive it.
    AddIntermediateRenderer(r, params.camera);
}

// A near patch is submitted once per splat material, all sharing the same buffers, and not at all
// when that list is empty. A distant patch is submitted once with the base map.
void TerrainRenderer::Submit(TerrainQuadTreeNode& node, const SubmitParams& params)
{
    if (node.flags & 1)
        for (Material* material : *params.splats)
            CreatePatchRenderer(node, material, params);
    else
        CreatePatchRenderer(node, params.baseMap, params);
}

// Compares each node's mode with the one from the last walk: a patch that stopped being drawn
// returns its buffer, and one that started is marked for writing. Nothing is uploaded here.
void TerrainRenderer::RenderWalk(TerrainQuadTreeNode& node, const SubmitParams& params)
{
    if (node.mode == 2)
    {
        // A patch whose error is unbounded is rewritten every frame it stays rendered.
        if (node.previousMode != 2 || std::isinf(node.maxHeightError))
            node.flags |= 2;
        // The mask is worked out in every walk, since a neighbour can change its level while this
        // patch stays the same.
        const int mask = ComputeEdgeMask(node);
        if (mask != node.edgeMask)
        {
            node.edgeMask = mask;
            node.flags |= 4;
        }
        Submit(node, params);
        // The patch replaces finer ones drawn before, and their buffers go back to the free list.
        if (node.previousMode == 1)
            ReleaseSubtree(node);
    }
    else if (node.mode == 1)
    {
        if (node.previousMode == 2)
            GiveBack(node);
        for (int c = 0; c < 4; ++c)
            if (TerrainQuadTreeNode* child = Node(2 * node.x + (c & 1), 2 * node.z + (c >> 1), node.level - 1))
                RenderWalk(*child, params);
    }
    else
    {
        if (node.previousMode == 2)
            GiveBack(node);
        else if (node.previousMode == 1)
            ReleaseSubtree(node);
    }
    // This comes last, because all the branches above still need the old value.
    node.previousMode = node.mode;
}

// Expects the modes from CullForCamera and EnforceNeighborLevels for the same camera. The material
// list is held by pointer during the walk and is not kept afterwards.
void TerrainRenderer::Render(Camera* camera, int layer, bool castShadows, int reflectionProbeUsage, Transform* probeAnchor,
                             const std::vector<Material*>& splatMaterials, Material* baseMapMaterial)
{
    const SubmitParams params{camera, layer, castShadows, reflectionProbeUsage, probeAnchor, &splatMaterials, baseMapMaterial};
    if (!m_Nodes.empty())
        RenderWalk(m_Nodes.back(), params);
}

// ---------------------------------------------------------------- patch renderers

namespace
{
// Patch renderers are created anew in each Render, so they come from a pool of fixed blocks,
// aligned to at least 16 bytes, instead of the general heap.
FixedBlockPool& PatchRendererPool()
{
    static FixedBlockPool* s_Pool = [] {
        FixedBlockPool* pool = ORVAN_NEW(FixedBlockPool, kMemPoolAlloc)("QuadTreeNodeRenderer", sizeof(QuadTreeNodeRenderer), 4096, kMemTerrain,
                                                                          alignof(QuadTreeNodeRenderer) > 16 ? alignof(QuadTreeNodeRenderer) : 16);
        RegisterPoolForCleanup(pool);
        return pool;
    }();
    return *s_Pool;
}
} // namespace

void* QuadTreeNodeRenderer::operator new(size_t size)
{
    FixedBlockPool& pool = PatchRendererPool();
    // A larger derived class would not fit in a block and goes to the general heap. operator
    // delete repeats this test on the size, so the two must stay the same or memory would return
    // to the wrong place.
    if (size > static_cast<size_t>(pool.GetBlockSize()))
        return ::operator new(size);
    void* block = pool.Allocate();
    // This form of operator new may not return null, since the constructor would then run on a
    // null address.
    if (!block)
        throw std::bad_alloc();
    return block;
}

void QuadTreeNodeRenderer::operator delete(void* block, size_t size)
{
    if (!block)
        return;
    FixedBlockPool& pool = PatchRendererPool();
    if (size > static_cast<size_t>(pool.GetBlockSize()))
        ::operator delete(block);
    else
        pool.Deallocate(block);
}

void QuadTreeNodeRenderer::SetNode(TerrainRenderer* renderer, TerrainQuadTreeNode* node, int reflectionProbeUsage, Transform* probeAnchor)
{
    m_Terrain = renderer;
    m_Node = node;
    // Two bits are kept, so a value of 5 would be stored as 1.
    m_ReflectionProbeUsage = reflectionProbeUsage & 3;
    // The anchor is kept as an ID and looked up when needed, so no raw pointer to the transform is
    // held; 0 stands for none.
    m_ProbeAnchor = probeAnchor ? probeAnchor->GetInstanceID() : 0;
}

Transform* QuadTreeNodeRenderer::GetProbeAnchorTransform() const { return m_ProbeAnchor ? PPtr<Transform>::FromInstanceID(m_ProbeAnchor) : nullptr; }

// Turns the patch into a render node that can be drawn without this renderer: everything the draw
// needs is copied or referenced in the custom data. Returns a negative value, with nothing
// allocated, when no node was set or the base node could not be added.
int QuadTreeNodeRenderer::AddAsRenderNode(RenderNodeQueue& queue, float lodFade)
{
    if (!m_Terrain || !m_Node)
        return -1;
    // Must come before the buffer pointers are read below. When several splat materials draw one
    // patch, the first call fills the buffers and clears the flags, and the others find them
    // ready.
    m_Terrain->PrepareNodeBuffers(*m_Node);
    const int index = AddBaseNode(queue, lodFade);
    if (index < 0)
        return index;
    RenderNode& node = queue.GetNode(static_cast<size_t>(index));
    node.materials.push_back(m_Material.GetInstanceID());
    node.subMeshes.push_back(0);
    TerrainPatchNodeData* data = ORVAN_NEW(TerrainPatchNodeData, kMemTempJobAlloc)();
    data->vertexFormat = m_Terrain->GetVertexFormat();
    data->vertexBuffer = m_Node->vertexBuffer;
    data->indexBuffer = m_Node->indexBuffer;
    // The extra reference keeps the bytes intact until the draw is done: CreatePatchVertexBuffer
    // sees a count above 1 and leaves the buffer alone.
    if (data->vertexBuffer)
        data->vertexBuffer->AddRef();
    if (data->indexBuffer)
    {
        data->indexBuffer->AddRef();
        // The count comes from the same list that filled the index buffer, so both follow the
        // current edge mask.
        data->indexCount = static_cast<int32_t>(TerrainRenderer::PatchTriangles(m_Node->edgeMask).size());
    }
    data->vertexStride = TerrainRenderer::kVertexStride;
    node.customData = data;
    node.draw = &DrawTerrainPatchNode;
    node.cleanup = &ReleaseTerrainPatchNodeData;
    return index;
}

// Draws one queued patch from its custom data alone. If a buffer, the vertex format or the device
// is missing, the node is skipped silently, which covers patches whose buffers could not be made.
void DrawTerrainPatchNode(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int subMesh)
{
    (void)subMesh;
    const RenderNode& node = queue.GetNode(nodeIndex);
    const TerrainPatchNodeData* data = static_cast<const TerrainPatchNodeData*>(node.customData);
    if (!data || !data->vertexBuffer || !data->indexBuffer || !data->vertexFormat || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (node.propertySheet)
        device.ApplyShaderPropertiesShared(*node.propertySheet);
    MeshBuffers buffers;
    buffers.indexBuffer = static_cast<IndexBuffer*>(data->indexBuffer->Get());
    buffers.vertexStreamCount = 1;
    buffers.vertexStreams[0].buffer = static_cast<VertexBuffer*>(data->vertexBuffer->Get());
    buffers.vertexStreams[0].stride = static_cast<uint32_t>(data->vertexStride);
    AddDefaultVertexStreams(device, buffers, Heightmap::kPatchVertexCount, channels.channelMask, data->vertexFormat->GetChannelMask());
    buffers.vertexDecl = data->vertexFormat->GetVertexDeclaration(channels.channelMask, nullptr);
    DrawBuffersRange range;
    // Plain triangles, because the index buffer holds the list from PatchTriangles and not the
    // strip.
    range.topology = kPrimitiveTriangles;
    range.indexCount = static_cast<uint32_t>(data->indexCount);
    range.vertexCount = Heightmap::kPatchVertexCount;
    device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1, buffers.vertexDecl, channels);
}

// Gives back the references taken in AddAsRenderNode, and so has to run for drawn and skipped
// nodes alike.
void ReleaseTerrainPatchNodeData(RenderNodeQueue& queue, size_t index)
{
    ReleaseRenderNodeProperties(queue, index);
    RenderNode& node = queue.GetNode(index);
    TerrainPatchNodeData* data = static_cast<TerrainPatchNodeData*>(node.customData);
    if (!data)
        return;
    if (data->vertexBuffer)
        data->vertexBuffer->Release(kMemGeometry);
    if (data->indexBuffer)
        data->indexBuffer->Release(kMemGeometry);
    ORVAN_DELETE(data, kMemTempJobAlloc);
    // A second call then finds no data and does not release the buffers again.
    node.customData = nullptr;
}
