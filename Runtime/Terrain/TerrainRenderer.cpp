#include "Runtime/Terrain/TerrainRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
struct TerrainTri
{
    int a[2], b[2], c[2];
};

void TerrainPush(std::vector<uint16_t>& out, const TerrainTri& t)
{
    out.push_back(static_cast<uint16_t>(t.a[0] * 17 + t.a[1]));
    out.push_back(static_cast<uint16_t>(t.b[0] * 17 + t.b[1]));
    out.push_back(static_cast<uint16_t>(t.c[0] * 17 + t.c[1]));
}

// The three triangles of segment s of a stitched side (0 -x, 1 +x, 2 +z, 3 -z).
void TerrainSideSegment(std::vector<uint16_t>& out, int side, int s)
{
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

std::vector<uint16_t> BuildTerrainPatchTriangles(int mask)
{
    std::vector<uint16_t> out;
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

const std::vector<uint16_t>& TerrainRenderer::PatchTriangles(int mask)
{
    static const std::array<std::vector<uint16_t>, 16> kLists = [] {
        std::array<std::vector<uint16_t>, 16> lists;
        for (int m = 0; m < 16; ++m)
            lists[static_cast<size_t>(m)] = BuildTerrainPatchTriangles(m);
        return lists;
    }();
    return kLists[static_cast<size_t>(mask & 15)];
}

TerrainRenderer::TerrainRenderer(TerrainData* data, const Vector3f& position) : m_Data(data), m_Scale(1, 1, 1), m_Position(position)
{
    if (!data)
        return;
    const Heightmap& map = data->GetHeightmap();
    m_Scale = map.GetScale();
    m_Levels = map.GetLevels();
    m_Nodes.resize(static_cast<size_t>(Heightmap::TotalPatchCount(m_Levels)));
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int count = 1 << (m_Levels - level);
        for (int z = 0; z < count; ++z)
            for (int x = 0; x < count; ++x)
            {
                TerrainQuadTreeNode& n = m_Nodes[static_cast<size_t>(map.PatchIndex(x, z, level))];
                n.x = x;
                n.z = z;
                n.level = level;
                n.maxHeightError = map.PatchError(x, z, level);
                n.bounds = map.PatchBounds(x, z, level);
                n.bounds.m_Center = n.bounds.m_Center + position;
            }
    }
}

TerrainRenderer::~TerrainRenderer()
{
    for (TerrainQuadTreeNode& n : m_Nodes)
        if (Mesh* mesh = n.mesh)
            DestroyObject(mesh);
    for (const PPtr<Mesh>& free : m_FreeMeshes)
        if (Mesh* mesh = free)
            DestroyObject(mesh);
}

TerrainQuadTreeNode* TerrainRenderer::Node(int x, int z, int level)
{
    if (level < 0 || level > m_Levels)
        return nullptr;
    const int count = 1 << (m_Levels - level);
    if (x < 0 || z < 0 || x >= count || z >= count)
        return nullptr;
    int offset = 0;
    for (int k = 0; k < level; ++k)
        offset += 1 << (2 * (m_Levels - k));
    const size_t index = static_cast<size_t>(x + z * count + offset);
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

void TerrainRenderer::CullForCamera(const Vector3f& cameraPosition, float nearClip, float fieldOfView, float viewportHeight, int maximumLOD,
                                    float pixelError, float splatMapDistance)
{
    if (m_Nodes.empty())
        return;
    m_MaximumLOD = maximumLOD < 0 ? 0 : std::min(maximumLOD, m_Levels);
    const float t = std::tan(fieldOfView * 0.5f / 360.0f * 2.0f * 3.14159265358979f);
    const float denominator = std::fabs(nearClip * t);
    // A zero pixel error or a degenerate camera asks for the finest level everywhere.
    m_ErrorFactor = denominator > 0.0f && pixelError > 0.0f ? (nearClip / denominator) / (2.0f * pixelError / viewportHeight)
                                                           : std::numeric_limits<float>::infinity();
    m_CameraPosition = cameraPosition;
    m_SplatDistanceSqr = splatMapDistance * splatMapDistance;
    Select(m_Nodes.back());
}

void TerrainRenderer::HideDescendants(TerrainQuadTreeNode& node)
{
    if (node.level == 0)
        return;
    for (int c = 0; c < 4; ++c)
        if (TerrainQuadTreeNode* child = Node(2 * node.x + (c & 1), 2 * node.z + (c >> 1), node.level - 1))
        {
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
    if (d2 > allowed * allowed || node.level == m_MaximumLOD)
    {
        node.mode = 2;
        node.flags = static_cast<uint8_t>((node.flags & ~1u) | (d2 < m_SplatDistanceSqr ? 1u : 0u));
        HideDescendants(node);
        return;
    }
    node.mode = 1;
    for (int c = 0; c < 4; ++c)
        if (TerrainQuadTreeNode* child = Node(2 * node.x + (c & 1), 2 * node.z + (c >> 1), node.level - 1))
            Select(*child);
}

void TerrainRenderer::EnforceNeighborLevels()
{
    if (!m_Nodes.empty())
        ConstrainWalk(m_Nodes.back());
}

void TerrainRenderer::ConstrainWalk(TerrainQuadTreeNode& node)
{
    if (node.mode == 0)
        return;
    if (node.mode == 1)
    {
        for (int c = 0; c < 4; ++c)
            if (TerrainQuadTreeNode* child = Node(2 * node.x + (c & 1), 2 * node.z + (c >> 1), node.level - 1))
                ConstrainWalk(*child);
        return;
    }
    const int kDx[4] = {-1, 1, 0, 0}, kDz[4] = {0, 0, 1, -1};
    for (int side = 0; side < 4; ++side)
    {
        TerrainQuadTreeNode* n = Node(node.x + kDx[side], node.z + kDz[side], node.level);
        if (!n || n->mode != 0 || n->level == m_Levels)
            continue;
        TerrainQuadTreeNode* parent = Node(n->x / 2, n->z / 2, n->level + 1);
        if (parent && parent->mode == 0)
            ForceSplit(*parent);
    }
}

void TerrainRenderer::ForceSplit(TerrainQuadTreeNode& node)
{
    TerrainQuadTreeNode* p = Node(node.x / 2, node.z / 2, node.level + 1);
    if (!p)
        return;
    if (p->mode == 0)
        ForceSplit(*p);
    if (p->mode != 2)
        return;
    p->mode = 1;
    for (int c = 0; c < 4; ++c)
        if (TerrainQuadTreeNode* child = Node(2 * p->x + (c & 1), 2 * p->z + (c >> 1), p->level - 1))
        {
            child->mode = 2;
            const float d2 = SqrDistanceTo(*child);
            child->flags = static_cast<uint8_t>((child->flags & ~1u) | (d2 < m_SplatDistanceSqr ? 1u : 0u));
            HideDescendants(*child);
        }
    for (int c = 0; c < 4; ++c)
        if (TerrainQuadTreeNode* child = Node(2 * p->x + (c & 1), 2 * p->z + (c >> 1), p->level - 1))
            ConstrainWalk(*child);
}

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

void TerrainRenderer::GiveBack(TerrainQuadTreeNode& node)
{
    if (!node.mesh.IsNull())
        m_FreeMeshes.push_back(node.mesh);
    node.mesh = PPtr<Mesh>();
    node.flags = static_cast<uint8_t>(node.flags & ~6u);
}

void TerrainRenderer::ReleaseSubtree(TerrainQuadTreeNode& node)
{
    for (int c = 0; c < 4; ++c)
        if (TerrainQuadTreeNode* child = Node(2 * node.x + (c & 1), 2 * node.z + (c >> 1), node.level - 1))
        {
            if (child->previousMode == 1)
                ReleaseSubtree(*child);
            else if (child->previousMode == 2)
                GiveBack(*child);
            child->previousMode = 0;
        }
}

void TerrainRenderer::Submit(TerrainQuadTreeNode& node, const SubmitParams& params)
{
    TerrainData* data = m_Data;
    if (!data)
        return;
    Mesh* mesh = node.mesh;
    while (!mesh && !m_FreeMeshes.empty())
    {
        mesh = m_FreeMeshes.front();
        m_FreeMeshes.erase(m_FreeMeshes.begin());
        node.flags |= 6;
    }
    if (!mesh)
    {
        mesh = CreateObjectFromCode<Mesh>(kMemTerrain);
        mesh->Reset();
        mesh->AwakeAfterLoad(4);
        mesh->SetHideFlags(61);
        node.flags |= 6;
    }
    node.mesh = PPtr<Mesh>(mesh);
    if (node.flags & 2)
    {
        Vector3f positions[Heightmap::kPatchVertexCount], normals[Heightmap::kPatchVertexCount];
        float uvs[2 * Heightmap::kPatchVertexCount];
        data->GetHeightmap().WritePatchVertices(positions, sizeof(Vector3f), normals, sizeof(Vector3f), uvs, 2 * sizeof(float), node.x, node.z,
                                                node.level);
        mesh->SetVertices(positions, Heightmap::kPatchVertexCount);
        mesh->SetNormals(normals, Heightmap::kPatchVertexCount);
        mesh->SetUVs(0, uvs, 2, Heightmap::kPatchVertexCount);
        mesh->SetUVs(1, uvs, 2, Heightmap::kPatchVertexCount);
        node.flags |= 4;
        ++m_MeshWrites;
    }
    if (node.flags & 4)
    {
        const std::vector<uint16_t>& tris = PatchTriangles(node.edgeMask);
        mesh->SetSubMeshCount(1, false);
        mesh->SetTriangles(tris.data(), static_cast<uint32_t>(tris.size()), 0, kPrimitiveTriangles, true);
        AABB local = node.bounds;
        local.m_Center = local.m_Center - m_Position;
        mesh->SetBounds(local);
    }
    node.flags = static_cast<uint8_t>(node.flags & ~6u);
    Matrix4x4f world;
    world.SetTranslate(m_Position);
    const int shadows = params.castShadows ? 2 : 0;
    if (node.flags & 1)
        for (Material* material : *params.splats)
            CreateMeshIntermediateRenderer(world, mesh, PPtr<Material>(material), params.layer, shadows, true, 0, params.camera);
    else
        CreateMeshIntermediateRenderer(world, mesh, PPtr<Material>(params.baseMap), params.layer, shadows, true, 0, params.camera);
}

void TerrainRenderer::RenderWalk(TerrainQuadTreeNode& node, const SubmitParams& params)
{
    if (node.mode == 2)
    {
        // A patch whose error is unbounded is rewritten every frame it stays rendered.
        if (node.previousMode != 2 || std::isinf(node.maxHeightError))
            node.flags |= 2;
        const int mask = ComputeEdgeMask(node);
        if (mask != node.edgeMask)
        {
            node.edgeMask = mask;
            node.flags |= 4;
        }
        Submit(node, params);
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
    node.previousMode = node.mode;
}

void TerrainRenderer::Render(Camera* camera, int layer, bool castShadows, const std::vector<Material*>& splatMaterials, Material* baseMapMaterial)
{
    const SubmitParams params{camera, layer, castShadows, &splatMaterials, baseMapMaterial};
    if (!m_Nodes.empty())
        RenderWalk(m_Nodes.back(), params);
}
