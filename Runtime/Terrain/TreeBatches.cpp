// The billboard batch tree: leaves of at most 500 mesh trees split by vertical planes, each
// drawn as one mesh of camera-facing quads whose order follows the camera's side of the leaf.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/CameraUtils.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Terrain/TerrainDatabases.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// The highest quad, 16382, starts at vertex 4 x 16382 = 65528 and ends at 65531, which still fits
// a 16-bit index.
constexpr size_t kTreeMaxQuads = 16383;
// Indexed by the result of TreeCameraSector: each entry points from the leaf towards the camera's
// side. Sorting by the dot product with it, smallest first, puts the farthest trees first. The
// middle entry is zero, as a camera within the box has no side.
const Vector3f kTreeSortDirections[9] = {Vector3f(-1, 0, 1), Vector3f(0, 0, 1),  Vector3f(1, 0, 1),  Vector3f(-1, 0, 0), Vector3f(0, 0, 0),
                                         Vector3f(1, 0, 0),  Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1)};

// The tree's index must name an existing record, as nothing is checked here; BuildTree admits only
// such trees. The width scale applies to both x and z and the height scale to y.
void TreeWorldBox(const TreeDatabase& db, uint64_t index, const Vector3f& position, const Vector3f& size, Vector3f& lo, Vector3f& hi)
{
    const TreeInstance& tree = db.GetInstances()[index];
    const TreePrototypeRecord& r = db.GetPrototypeRecords()[static_cast<size_t>(tree.index)];
    const Vector3f w = TreeWorldPosition(tree.position, position, size);
    const Vector3f c = r.bounds.m_Center, e = r.bounds.m_Extent;
    lo = Vector3f(w.x + tree.widthScale * (c.x - e.x), w.y + tree.heightScale * (c.y - e.y), w.z + tree.widthScale * (c.z - e.z));
    hi = Vector3f(w.x + tree.widthScale * (c.x + e.x), w.y + tree.heightScale * (c.y + e.y), w.z + tree.widthScale * (c.z + e.z));
    // A negative scale turns the box over.
    for (int a = 0; a < 3; ++a)
        if (lo[a] > hi[a])
            std::swap(lo[a], hi[a]);
}

// The standard sRGB decoding with its linear foot below 0.04045, so 0.5 becomes about 0.214.
// Values above 1 continue on a plain power curve.
float TreeLinear(float x)
{
    if (x <= 0.04045f)
        return x / 12.92f;
    if (x < 1.0f)
        return std::pow((x + 0.055f) / 1.055f, 2.4f);
    return x == 1.0f ? 1.0f : std::pow(x, 2.2f);
}

// The planes' normals point inwards. A box is outside once it lies wholly behind one plane; a box
// near a corner of the frustum may be kept although it is not visible, which costs a draw but
// loses no tree.
bool TreeBoxOutside(const Vector3f& center, const Vector3f& extent, const Plane* planes)
{
    for (int i = 0; i < 6; ++i)
    {
        const Plane& p = planes[i];
        // Half the box's size measured along the normal: the corner nearest the inner side lies
        // this far from the centre.
        const float reach = std::fabs(p.normal.x) * extent.x + std::fabs(p.normal.y) * extent.y + std::fabs(p.normal.z) * extent.z;
        if (p.GetDistanceToPoint(center) + reach < 0.0f)
            return true;
    }
    return false;
}
} // namespace

Vector3f TreeWorldPosition(const Vector3f& p, const Vector3f& position, const Vector3f& size)
{
    return Vector3f(p.x * size.x + position.x, p.y * size.y + position.y, p.z * size.z + position.z);
}

int TreeCameraSector(const Vector3f& camera, const Vector3f& lo, const Vector3f& hi)
{
    // The comparisons are strict, so a camera exactly on the high side counts as within and one
    // exactly on the low side as beyond it.
    const int column = camera.x > hi.x ? 2 : (camera.x > lo.x ? 1 : 0);
    const int row = camera.z > hi.z ? 0 : (camera.z > lo.z ? 1 : 2);
    return column + 3 * row;
}

TreeBatchNode::~TreeBatchNode()
{
    if (Mesh* m = mesh)
        DestroyObject(m);
    right.reset();
    left.reset();
}

// Returns null when no tree uses a mesh prototype, so callers must expect a missing root. Nodes
// store numbers into the instance list rather than copies, and those numbers go stale when the
// list changes.
std::unique_ptr<TreeBatchNode> TreeBatchNode::BuildTree(const TreeDatabase& db, const Vector3f& position, const Vector3f& size, size_t maxPerLeaf)
{
    const std::vector<TreeInstance>& trees = db.GetInstances();
    const std::vector<TreePrototypeRecord>& records = db.GetPrototypeRecords();
    std::unique_ptr<TreeBatchNode> root = std::make_unique<TreeBatchNode>(db);
    for (size_t i = 0; i < trees.size(); ++i)
    {
        const int32_t p = trees[i].index;
        if (p >= 0 && static_cast<size_t>(p) < records.size() && records[static_cast<size_t>(p)].kind == kTreeKindMesh)
            root->trees.push_back(i);
    }
    if (root->trees.empty())
        return nullptr;
    root->Split(position, size, std::max<size_t>(maxPerLeaf, 1));
    return root;
}

void TreeBatchNode::Split(const Vector3f& position, const Vector3f& size, size_t maxPerLeaf)
{
    // Each split halves the longer horizontal extent, so the depth stays within the float's bits.
    if (trees.empty())
    {
        // An empty node gets a box of no size at the terrain's corner instead of the inverted
        // infinite one that the loop starts from.
        boundsMin = boundsMax = position;
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    boundsMin = Vector3f(inf, inf, inf);
    boundsMax = Vector3f(-inf, -inf, -inf);
    // Two boxes are gathered: the trees' full extents for culling, and the points where they stand
    // for splitting. Splitting by the points keeps the size of the crowns from influencing the
    // plane.
    Vector3f pmin = boundsMin, pmax = boundsMax;
    for (uint64_t t : trees)
    {
        Vector3f lo, hi;
        TreeWorldBox(*database, t, position, size, lo, hi);
        const Vector3f w = TreeWorldPosition(database->GetInstances()[t].position, position, size);
        for (int a = 0; a < 3; ++a)
        {
            boundsMin[a] = std::min(boundsMin[a], lo[a]);
            boundsMax[a] = std::max(boundsMax[a], hi[a]);
            pmin[a] = std::min(pmin[a], w[a]);
            pmax[a] = std::max(pmax[a], w[a]);
        }
    }
    if (trees.size() <= maxPerLeaf)
        return;
    // Trees standing on one spot cannot be parted by a vertical plane, so the leaf may exceed the
    // limit. Without this stop there would be no useful plane to choose.
    const float hx = (pmax.x - pmin.x) * 0.5f, hz = (pmax.z - pmin.z) * 0.5f;
    if (std::fabs(hx) <= 0.000001f && std::fabs(hz) <= 0.000001f)
        return;
    splitNormal = hx > hz ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
    const Vector3f centre = (pmin + pmax) * 0.5f;
    // The plane runs through the middle of the points: with x from 10 to 509.5 the distance is
    // -259.75, so 260 is positive and 259.5 negative. A tree exactly on the plane goes to the
    // negative side.
    splitDistance = -Dot(splitNormal, centre);
    std::vector<uint64_t> positive, negative;
    for (uint64_t t : trees)
    {
        const Vector3f w = TreeWorldPosition(database->GetInstances()[t].position, position, size);
        (Dot(splitNormal, w) + splitDistance > 0.0f ? positive : negative).push_back(t);
    }
    // Rounding can leave all trees on one side. Keeping the node as a leaf ends the recursion,
    // which would otherwise repeat the same split; the list is cleared only after this check.
    if (positive.empty() || negative.empty())
        return;
    trees.clear();
    trees.shrink_to_fit();
    left = std::make_unique<TreeBatchNode>(*database);
    left->trees.swap(positive);
    right = std::make_unique<TreeBatchNode>(*database);
    right->trees.swap(negative);
    left->Split(position, size, maxPerLeaf);
    right->Split(position, size, maxPerLeaf);
}

// The list holds tree numbers, and a tree's place in it becomes its quad number, which
// WriteIndices later uses. All vertices of a quad sit at the tree's foot, while the texture
// coordinates carry the offsets that spread it out.
void TreeRenderer::FillBillboardMesh(Mesh& mesh, const std::vector<uint64_t>& list, bool withIndices) const
{
    const TreeDatabase& db = *m_Database;
    // 16-bit indices reach 16383 quads; trees stacked on one spot past that stay undrawn.
    const size_t n = std::min(list.size(), kTreeMaxQuads);
    std::vector<Vector3f> positions(4 * n);
    std::vector<ColorRGBA32> colors(4 * n);
    std::vector<Vector2f> uv0(4 * n), uv1(4 * n);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    const std::vector<TreeImposterTile>* tiles = m_Imposter ? &m_Imposter->GetTiles() : nullptr;
    MinMaxAABB bounds;
    for (size_t i = 0; i < n; ++i)
    {
        const TreeInstance& tree = db.GetInstances()[list[i]];
        const size_t p = static_cast<size_t>(tree.index);
        const TreePrototypeRecord& r = db.GetPrototypeRecords()[p];
        const Vector3f& w = m_WorldPositions[list[i]];
        const float h = r.treeHeight, top = r.treeTop, W = r.billboardWidth;
        const float F = tree.widthScale * r.scale.x, G = tree.heightScale * r.scale.y;
        // The quad is padded to a square when the tree is wider than high: height 4 and width 6
        // give N = 6 and pad = 1, so with the top at 4 it reaches from -1 to 5.
        const float N = std::max(h, W), pad = (N - h) * 0.5f;
        TreeImposterTile tile;
        if (tiles && p < tiles->size())
            tile = (*tiles)[p];
        const float c[4] = {tree.lightmapColor.r / 255.0f * (tree.color.r / 255.0f), tree.lightmapColor.g / 255.0f * (tree.color.g / 255.0f),
                            tree.lightmapColor.b / 255.0f * (tree.color.b / 255.0f), tree.lightmapColor.a / 255.0f * (tree.color.a / 255.0f)};
        // Alpha is left out of the conversion because it is not a colour.
        const float rgba[4] = {linear ? TreeLinear(c[0]) : c[0], linear ? TreeLinear(c[1]) : c[1], linear ? TreeLinear(c[2]) : c[2], c[3]};
        uint8_t bytes[4];
        for (int k = 0; k < 4; ++k)
            bytes[k] = static_cast<uint8_t>(std::clamp(rgba[k], 0.0f, 1.0f) * 255.0f + 0.5f);
        const ColorRGBA32 packed(bytes[0], bytes[1], bytes[2], bytes[3]);
        const size_t v = 4 * i;
        for (int k = 0; k < 4; ++k)
        {
            positions[v + k] = w;
            colors[v + k] = packed;
        }
        uv0[v + 0] = Vector2f(tile.x, -F * N / 2);
        uv0[v + 1] = Vector2f(tile.x + tile.width, -F * N / 2);
        uv0[v + 2] = Vector2f(tile.x, F * N / 2);
        uv0[v + 3] = Vector2f(tile.x + tile.width, F * N / 2);
        uv1[v + 0] = Vector2f(-F * W / 2, G * (top - h - pad));
        uv1[v + 1] = Vector2f(F * W / 2, G * (top - h - pad));
        uv1[v + 2] = Vector2f(-F * W / 2, G * (top + pad));
        uv1[v + 3] = Vector2f(F * W / 2, G * (top + pad));
        // The bounds are built by hand, since the vertex positions are only feet and would miss
        // the crowns. The half width is used for x and z alike because the quad can face any way.
        const Vector3f centre(w.x, w.y + G * (top - h / 2), w.z);
        const Vector3f extent(std::fabs(F * W / 2), std::fabs(G * h / 2), std::fabs(F * W / 2));
        bounds.Encapsulate(centre - extent);
        bounds.Encapsulate(centre + extent);
    }
    // The four channels laid out once, so each setter below only copies its values.
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    mesh.Clear(true);
    if (mesh.GetVertexCount() != 4 * n || mesh.GetChannelMask() != channels)
        mesh.ResizeVertices(static_cast<uint32_t>(4 * n), channels);
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetColors32(colors.data(), colors.size());
    mesh.SetUVs(0, &uv0[0].x, 2, uv0.size());
    mesh.SetUVs(1, &uv1[0].x, 2, uv1.size());
    mesh.SetSubMeshCount(1, false);
    // Batches pass false: their order depends on the camera's sector and is written by
    // CullBatchNode. Otherwise the list's own order is the drawing order.
    if (withIndices)
    {
        std::vector<uint64_t> slots(n);
        for (size_t i = 0; i < n; ++i)
            slots[i] = i;
        WriteIndices(mesh, slots);
    }
    mesh.SetBounds(n ? ToAABB(bounds) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
}

void TreeRenderer::WriteIndices(Mesh& mesh, const std::vector<uint64_t>& order) const
{
    // order holds quad numbers here (the slots of the list the vertices came from).
    std::vector<uint16_t> indices;
    indices.reserve(order.size() * 6);
    for (uint64_t s : order)
    {
        // A leaf may hold more trees than its mesh has quads. Without this test slot 16384 would
        // start at 65536, wrap to 0 and draw the first quad again.
        if (s >= kTreeMaxQuads)
            continue;
        const uint16_t b = static_cast<uint16_t>(4 * s);
        for (uint16_t k : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(2), uint16_t(1), uint16_t(3)})
            indices.push_back(static_cast<uint16_t>(b + k));
    }
    mesh.SetTriangles(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles, false);
}

void TreeRenderer::EnsureBatchMesh(TreeBatchNode& leaf)
{
    if (leaf.state == 0)
    {
        if (Mesh* old = leaf.mesh)
            DestroyObject(old);
        Mesh* mesh = nullptr;
        // A spare can have been destroyed in the meantime and then resolves to null, so the stack
        // is popped until a live mesh turns up or it is empty.
        while (!mesh && !m_SpareMeshes.empty())
        {
            mesh = m_SpareMeshes.back();
            m_SpareMeshes.pop_back();
        }
        if (!mesh)
        {
            mesh = CreateObjectFromCode<Mesh>(kMemTerrain);
            mesh->Reset();
            mesh->AwakeAfterLoad(4);
            mesh->SetHideFlags(61);
            mesh->SetName("tree billboard");
        }
        FillBillboardMesh(*mesh, leaf.trees, false);
        leaf.mesh = PPtr<Mesh>(mesh);
        // No sector is -1, so the caller's comparison is bound to fail and the indices are written
        // for the newly filled mesh.
        leaf.sortedSector = -1;
        ++m_MeshesMade;
    }
    leaf.state = 1;
    m_RenderedBatches.push_back(&leaf);
}

// The distances come squared and are horizontal, so the camera's height plays no part in the
// bands. The results are appended to the renderer's member lists, and each leaf fills either the
// batches or the two lists of single trees.
void TreeRenderer::CullBatchNode(TreeBatchNode& node, const Plane* planes, const Vector3f& camera, float meshDistance2, float treeDistance2)
{
    const Vector3f centre = (node.boundsMin + node.boundsMax) * 0.5f, extent = (node.boundsMax - node.boundsMin) * 0.5f;
    // Squared distance to the nearest point of the box, 0 when the camera is above or within it:
    // with a half size of 10 and the camera 13 from the centre, an axis adds 9.
    float d2 = 0.0f;
    for (int a : {0, 2})
    {
        const float d = camera[a] - centre[a], e = extent[a];
        if (d < -e)
            d2 += (d + e) * (d + e);
        else if (d > e)
            d2 += (d - e) * (d - e);
    }
    // Written as a negation so that a distance that is not a number also drops the node.
    if (!(d2 <= treeDistance2))
        return;
    if (node.IsLeaf())
    {
        const TreeDatabase& db = *m_Database;
        if (d2 > meshDistance2)
        {
            if (TreeBoxOutside(centre, extent, planes))
                return;
            node.sector = TreeCameraSector(camera, node.boundsMin, node.boundsMax);
            EnsureBatchMesh(node);
            Mesh* mesh = node.mesh;
            if (mesh && node.sector != node.sortedSector)
            {
                node.sortedSector = node.sector;
                const Vector3f dir = kTreeSortDirections[node.sector];
                m_SortScratch.clear();
                // Records the place within the leaf, not the tree's number, because the quads were
                // filled in that order and WriteIndices expects quad numbers.
                for (size_t i = 0; i < node.trees.size(); ++i)
                    m_SortScratch.emplace_back(i, Dot(dir, db.GetInstances()[node.trees[i]].position));
                if (node.sector != 4)
                    std::sort(m_SortScratch.begin(), m_SortScratch.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
                std::vector<uint64_t> order(m_SortScratch.size());
                for (size_t i = 0; i < order.size(); ++i)
                    order[i] = m_SortScratch[i].first;
                WriteIndices(*mesh, order);
                ++node.indexBuilds;
            }
            return;
        }
        for (uint64_t t : node.trees)
        {
            const Vector3f& w = m_WorldPositions[t];
            const float s = (w.x - camera.x) * (w.x - camera.x) + (w.z - camera.z) * (w.z - camera.z);
            // Stored before the band is chosen, so trees of a near leaf that are too far to draw
            // have a current distance as well.
            m_SquaredDistances[t] = s;
            if (s >= treeDistance2)
                continue;
            if (s < meshDistance2)
            {
                // Mesh trees are listed without a frustum test, unlike the billboards below.
                m_MeshTrees.push_back(t);
                continue;
            }
            Vector3f lo, hi;
            TreeWorldBox(db, t, m_TerrainPosition, m_TerrainSize, lo, hi);
            if (!TreeBoxOutside((lo + hi) * 0.5f, (hi - lo) * 0.5f, planes))
                m_NearBillboards.push_back(t);
        }
        return;
    }
    // The side away from the camera is visited first, so batches are listed from back to front.
    // With a split at x 500 and the camera at 800 the camera is on the positive side, and the
    // right child, holding the trees up to 500, comes before the left.
    const bool positive = Dot(node.splitNormal, camera) + node.splitDistance > 0.0f;
    TreeBatchNode& first = positive ? *node.right : *node.left;
    TreeBatchNode& second = positive ? *node.left : *node.right;
    CullBatchNode(first, planes, camera, meshDistance2, treeDistance2);
    CullBatchNode(second, planes, camera, meshDistance2, treeDistance2);
}
