// The edge-collapse core of the level-of-detail builder: plain arrays in, plain
// arrays out, no engine object touched (it runs on worker threads).
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "Game/Visuals/Lod/FloatUtil.h"
#include "Game/Visuals/Lod/LodMeshBuilder.h"
#include "Game/Visuals/Lod/VectorUtil.h"
#include "ScriptApi/Mathf.h"

namespace Game
{
using OrvanEngine::Bounds;
using OrvanEngine::BoneWeight;
using OrvanEngine::Color32;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

namespace
{
// A triangle's six directed edges: from-corner and to-corner of edge k; it lies on side k / 2.
constexpr int kLodEdgeFrom[6] = {0, 1, 1, 2, 2, 0};
constexpr int kLodEdgeTo[6] = {1, 0, 2, 1, 0, 2};
// The kept corner's state before the merge is what its state afterwards is compared with.
constexpr int kLodBeforeCorner[6] = {1, 0, 2, 1, 0, 2};
// The removed corner's flatness is priced: a vertex in a flat stretch goes cheaply.
constexpr int kLodFlatnessCorner[6] = {0, 1, 1, 2, 2, 0};
constexpr float kLodMaxSourceTurnCosine = 0.25f;
// The two edges that leave each corner.
constexpr int kLodCornerEdges[3][2] = {{0, 5}, {1, 2}, {3, 4}};

// The two corners other than `a`, in the face's corner order.
void LodOtherCorners(const int32_t (&k)[3], int32_t a, int32_t& first, int32_t& second)
{
    if (k[0] == a)
        first = k[1], second = k[2];
    else if (k[1] == a)
        first = k[0], second = k[2];
    else
        first = k[0], second = k[1];
}

// Steps of a ten-thousandth of the bounds' size on the axis (halves to even). A flat or
// unusable axis keeps its coordinates: snapping it to whole units would move the mesh.
float LodSnapStep(float size)
{
    return size > 0.0f && std::isfinite(size) ? size / 10000.0f : 0.0f;
}

float LodSnapTo(float value, float step)
{
    return step > 0.0f ? std::nearbyint(value / step) * step : value;
}

// Total order for the position index: y, z, x, a NaN after every number.
int LodCompareFloat(float a, float b)
{
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb)
        return na == nb ? 0 : (na ? 1 : -1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

int LodComparePosition(Vector3 a, Vector3 b)
{
    if (int c = LodCompareFloat(a.y, b.y))
        return c;
    if (int c = LodCompareFloat(a.z, b.z))
        return c;
    return LodCompareFloat(a.x, b.x);
}

bool LodAllZeroUv(const std::vector<Vector2>& uv)
{
    for (const Vector2& v : uv)
        if (v.x != 0.0f || v.y != 0.0f)
            return false;
    return true;
}

bool LodAllBlack(const std::vector<Color32>& colours)
{
    for (const Color32& c : colours)
        if (c.r != 0 || c.g != 0 || c.b != 0)
            return false;
    return true;
}

Vector3 LodCross(Vector3 a, Vector3 b) { return Vector3::Cross(a, b); }

// One face of a visited face's neighbourhood, its corners as they were when collected.
struct LodNearFace
{
    int32_t k[3];
    int32_t group[3];
    int32_t triangle;
    uint8_t holds; // bit j: a corner is the visited face's corner j
    bool differ;   // three different corners
};

// The working data of one reduction.
class LodEdgeCollapse
{
public:
    LodEdgeCollapse(LodMeshArrays& data, float quality, float pieceRemoval, const LodCostWeights& w, std::vector<int32_t>& submeshStarts,
                 const Bounds& bounds, const std::atomic<bool>* cancel)
        : m_In(data), m_Quality(quality), m_PieceRemoval(pieceRemoval), m_W(w), m_Starts(submeshStarts), m_Bounds(bounds), m_Cancel(cancel)
    {
    }

    LodMeshArrays Run();

private:
    void Prepare();
    void VisitTriangle(int32_t t, float lower, float upper);
    void CollectNeighbourhood(int32_t offset);
    void DescribeNeighbourhood(const int32_t (&c)[3]);
    void JoinPieces(int32_t t1, int32_t t2);
    void MeasureVertexFans(const int32_t (&c)[3], float (&angleSum)[3], Vector3 (&centroid)[3]);
    void MeasureFaceNormals(const int32_t (&c)[3], int j);
    // True when the merge of corner `from` into corner `to` turns a face over.
    bool EvaluateCollapse(const int32_t (&c)[3], int from, int to, float& angleSum, Vector3& centroid) const;
    void MeasureSurfaceChange(int32_t u, int32_t v, float& stretch, float& localChange, float& uvChange, float& totalChange) const;
    void CollapseVertex(int32_t u, int32_t v);
    void RedirectSources(int32_t i, int32_t v);
    void SetPositionSource(int32_t i, int32_t source);

    Vector3 P(int32_t x) const { return m_In.vertices[size_t(m_PositionSource[size_t(x)])]; }
    Vector3 Q(int32_t x) const { return m_In.vertices[size_t(m_PositionSource[size_t(m_WeldGroupOf[size_t(x)])])]; }
    int32_t QSource(int32_t x) const { return m_PositionSource[size_t(m_WeldGroupOf[size_t(x)])]; }
    Vector3 S(int32_t x) const { return m_Scaled[size_t(m_PositionSource[size_t(x)])]; }
    Vector3 Scaled(int32_t x) const { return m_Scaled[size_t(x)]; }
    Vector3 ScaleOnly(Vector3 p) const { return Vector3(p.x * m_InvSize.x, p.y * m_InvSize.y, p.z * m_InvSize.z); }

    void CollectOutput(LodMeshArrays& out, std::vector<int32_t>& pieceList);
    void RemoveFlatTriangles(LodMeshArrays& out, std::vector<int32_t>& pieceList);
    void RemoveSmallPieces(LodMeshArrays& out, std::vector<int32_t>& pieceList);

    LodMeshArrays& m_In;
    float m_Quality, m_PieceRemoval;
    LodCostWeights m_W;
    std::vector<int32_t>& m_Starts;
    Bounds m_Bounds;
    const std::atomic<bool>* m_Cancel;

    int32_t m_N = 0, m_T = 0;
    Vector3 m_InvSize{0, 0, 0};
    std::vector<int32_t> m_PositionSource, m_WeldGroupOf;
    std::vector<int32_t> m_UvSource[4], m_ColourSource;
    std::vector<uint8_t> m_Removed, m_HasTwin;
    std::vector<float> m_FeatureCost;
    std::vector<int32_t> m_VertexSubmesh;
    std::vector<Vector3> m_Scaled;
    std::vector<std::vector<int32_t>> m_TriangleLists;
    std::vector<int32_t> m_PieceOf;
    std::vector<std::vector<int32_t>> m_Pieces;
    std::vector<int32_t> m_Index;
    // Who takes its position from whom, so a merge finds the vertices at a position without a scan.
    std::vector<std::vector<int32_t>> m_SourcedBy;
    std::vector<uint32_t> m_Seen; // per triangle: the neighbourhood stamp that took it
    // Per triangle its face normal in the source.
    std::vector<Vector3> m_SourceNormal;
    // The visited face's neighbourhood, and what every edge's measures read of it: per face its
    // areas, and per face and visited corner its angle there and its normal seen from there.
    std::vector<LodNearFace> m_Near;
    std::vector<float> m_NearArea, m_NearUvArea, m_NearAngle;
    std::vector<Vector3> m_NearNormal;
    float m_TotalBefore = 0.0f, m_UvBefore = 0.0f;
    uint32_t m_Stamp = 0;
    float m_Limit = 0.0f;
};

void LodEdgeCollapse::SetPositionSource(int32_t i, int32_t source)
{
    const int32_t old = m_PositionSource[size_t(i)];
    if (old == source)
        return;
    std::vector<int32_t>& list = m_SourcedBy[size_t(old)];
    auto it = std::find(list.begin(), list.end(), i);
    if (it != list.end())
    {
        *it = list.back();
        list.pop_back();
    }
    m_SourcedBy[size_t(source)].push_back(i);
    m_PositionSource[size_t(i)] = source;
}

void LodEdgeCollapse::Prepare()
{
    const std::vector<Vector3>& vertices = m_In.vertices;
    m_N = int32_t(vertices.size());
    m_T = int32_t(m_In.triangles.size() / 3);
    const size_t n = size_t(m_N);
    m_PositionSource.resize(n);
    m_WeldGroupOf.resize(n);
    m_SourcedBy.assign(n, {});
    for (int32_t i = 0; i < m_N; ++i)
    {
        m_PositionSource[size_t(i)] = m_WeldGroupOf[size_t(i)] = i;
        m_SourcedBy[size_t(i)].push_back(i);
    }
    const std::vector<Vector2>* uvs[4] = {&m_In.uv, &m_In.uv2, &m_In.uv3, &m_In.uv4};
    for (int k = 0; k < 4; ++k)
    {
        m_UvSource[k].resize(uvs[k]->size());
        for (size_t i = 0; i < uvs[k]->size(); ++i)
            m_UvSource[k][i] = int32_t(i);
    }
    m_ColourSource.resize(m_In.colors32.size());
    for (size_t i = 0; i < m_ColourSource.size(); ++i)
        m_ColourSource[i] = int32_t(i);
    m_Removed.assign(n, 0);
    m_HasTwin.assign(n, 0);
    m_FeatureCost.assign(n, 0.0f);
    m_VertexSubmesh.assign(n, -1);
    m_Scaled.resize(n);
    m_TriangleLists.assign(n, {});
    m_PieceOf.assign(size_t(m_T), -1);
    m_Seen.assign(size_t(m_T), 0);

    const Vector3 size = m_Bounds.get_size();
    m_InvSize = Vector3(size.x > 0 ? 1.0f / size.x : 0.0f, size.y > 0 ? 1.0f / size.y : 0.0f, size.z > 0 ? 1.0f / size.z : 0.0f);

    // Snap to a grid of a ten-thousandth of the bounds per axis.
    const float gx = LodSnapStep(size.x), gy = LodSnapStep(size.y), gz = LodSnapStep(size.z);
    for (Vector3& p : m_In.vertices)
        p = Vector3(LodSnapTo(p.x, gx), LodSnapTo(p.y, gy), LodSnapTo(p.z, gz));

    m_Index = LodMeshBuilder::BuildPositionIndex(m_In.vertices);

    // A vertex that corners of two submeshes use is priced out of every merge.
    const int32_t submeshCount = int32_t(m_Starts.size());
    int32_t s = -1;
    for (size_t m = 0; m < m_In.triangles.size(); ++m)
    {
        if (s + 1 < submeshCount && int64_t(m) >= int64_t(m_Starts[size_t(s + 1)]))
            ++s;
        const int32_t v = m_In.triangles[m];
        if (m_VertexSubmesh[size_t(v)] < 0)
            m_VertexSubmesh[size_t(v)] = s;
        else if (m_VertexSubmesh[size_t(v)] != s)
            m_FeatureCost[size_t(v)] += float(m_N);
    }

    const Vector3 centre = m_Bounds.get_center();
    const bool hasNormals = !m_In.normals.empty();
    for (int32_t l = 0; l < m_N; ++l)
    {
        m_Scaled[size_t(l)] = ScaleOnly(vertices[size_t(l)] - centre);
        const std::vector<int32_t> twins = LodMeshBuilder::FindCoincident(m_Index, vertices, vertices[size_t(l)]);
        if (twins.size() < 2)
            continue;
        m_HasTwin[size_t(l)] = 1;
        const int32_t first = twins.front();
        for (int32_t m : twins)
        {
            if (m == l)
                continue;
            if (m_WeldGroupOf[size_t(m)] == m)
                m_WeldGroupOf[size_t(m)] = m_WeldGroupOf[size_t(l)];
            if (hasNormals && !Vector3Util::ExactlyEqual(m_In.normals[size_t(first)], m_In.normals[size_t(m)]))
            {
                m_FeatureCost[size_t(l)] += 0.05f * m_W.normalAngle;
                m_FeatureCost[size_t(m)] += 0.05f * m_W.normalAngle;
            }
            if (!m_In.uv.empty() && !Vector2Util::ExactlyEqual(m_In.uv[size_t(first)], m_In.uv[size_t(m)]))
            {
                m_FeatureCost[size_t(l)] += 0.02f * m_W.texture;
                m_FeatureCost[size_t(m)] += 0.02f * m_W.texture;
            }
            if (!m_In.uv2.empty() && !Vector2Util::ExactlyEqual(m_In.uv2[size_t(first)], m_In.uv2[size_t(m)]))
            {
                m_FeatureCost[size_t(l)] += 0.013f * m_W.texture;
                m_FeatureCost[size_t(m)] += 0.013f * m_W.texture;
            }
        }
    }

    for (size_t c = 0; c < m_In.triangles.size(); ++c)
        m_TriangleLists[size_t(m_WeldGroupOf[size_t(m_In.triangles[c])])].push_back(int32_t(c / 3));

    m_Limit = m_Quality * (0.8f + 0.2f * float(m_N) / 65536.0f);

    m_SourceNormal.resize(size_t(m_T));
    for (int32_t t = 0; t < m_T; ++t)
    {
        const Vector3 a = vertices[size_t(m_In.triangles[size_t(3 * t)])], b = vertices[size_t(m_In.triangles[size_t(3 * t + 1)])],
                      c = vertices[size_t(m_In.triangles[size_t(3 * t + 2)])];
        m_SourceNormal[size_t(t)] = Vector3::Normalize(LodCross(b - a, c - a));
    }
}

LodMeshArrays LodEdgeCollapse::Run()
{
    Prepare();
    const std::vector<int32_t>& tri = m_In.triangles;
    double areaSum = 0.0;
    int32_t areaCount = 0;
    for (int32_t t = 0; t < m_T; ++t)
    {
        const int32_t a = tri[size_t(3 * t)], b = tri[size_t(3 * t + 1)], c = tri[size_t(3 * t + 2)];
        if (a == b || b == c || a == c)
            continue;
        areaSum += LodMeshBuilder::TriangleArea(S(a), S(b), S(c));
        ++areaCount;
    }
    const float average = areaCount > 0 ? float(areaSum / areaCount) : 0.0f;
    for (int pass = 0; pass < 3; ++pass)
    {
        const float lower = average * float(pass) * 0.5f;
        const float upper = pass == 2 ? std::numeric_limits<float>::infinity() : average * float(pass + 1) * 0.5f;
        for (int32_t t = 0; t < m_T; ++t)
        {
            if (m_Cancel && (t & 255) == 0 && m_Cancel->load(std::memory_order_relaxed))
                throw std::runtime_error("the build was cancelled");
            VisitTriangle(t, lower, upper);
        }
    }

    LodMeshArrays out;
    std::vector<int32_t> pieceList;
    CollectOutput(out, pieceList);
    RemoveFlatTriangles(out, pieceList);
    if (m_PieceRemoval > 0.0f)
        RemoveSmallPieces(out, pieceList);
    LodMeshBuilder::RemoveUnusedVertices(out);
    out.bindposes = m_In.bindposes;
    return out;
}

void LodEdgeCollapse::VisitTriangle(int32_t t, float lower, float upper)
{
    std::vector<int32_t>& tri = m_In.triangles;
    const int32_t o = 3 * t;
    const int32_t c[3] = {tri[size_t(o)], tri[size_t(o + 1)], tri[size_t(o + 2)]};
    if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
        return;
    const float area = LodMeshBuilder::TriangleArea(S(c[0]), S(c[1]), S(c[2]));
    if (!std::isnan(area) && (area < lower || !(area < upper)))
        return;

    const float sqrtA = std::sqrt(area);
    const float sides[3] = {Vector3::Magnitude(S(c[0]) - S(c[1])), Vector3::Magnitude(S(c[1]) - S(c[2])), Vector3::Magnitude(S(c[2]) - S(c[0]))};
    float cost[6];
    for (int k = 0; k < 6; ++k)
    {
        const int32_t from = c[kLodEdgeFrom[k]];
        cost[k] = sqrtA * m_W.area;
        cost[k] += sides[k / 2] * m_W.area;
        cost[k] += sqrtA * m_FeatureCost[size_t(from)] * m_W.seamCost;
        // A merge moves every vertex at the removed one's position: off a seam onto a
        // vertex the other side lacks, it would drag that side's faces across.
        if (m_HasTwin[size_t(from)] && !m_HasTwin[size_t(c[kLodEdgeTo[k]])])
            cost[k] = std::numeric_limits<float>::infinity();
    }
    for (int j = 0; j < 3; ++j)
    {
        const float angle = LodMeshBuilder::NormalAngle(m_In.normals, c[kLodEdgeFrom[2 * j]], c[kLodEdgeTo[2 * j]]) * sides[j] * m_W.normalAngle;
        cost[2 * j] += angle;
        cost[2 * j + 1] += angle;
    }
    // Collected for every visit: it also joins the pieces of the faces it touches.
    CollectNeighbourhood(o);
    auto open = [&](int k) { return cost[k] < m_Limit; };
    if (!LodMeshBuilder::AnyCostBelow(cost, m_Limit))
        return;
    DescribeNeighbourhood(c);

    float fanAngle[3];
    Vector3 fanCentroid[3];
    MeasureVertexFans(c, fanAngle, fanCentroid);
    for (int k = 0; k < 6; ++k)
        if (open(k))
            cost[k] += LodMeshBuilder::StraightAngleDeviation(fanAngle[kLodFlatnessCorner[k]]) * sides[k / 2] * sqrtA * m_W.flatness;
    if (!LodMeshBuilder::AnyCostBelow(cost, m_Limit))
        return;

    // Each removed corner's faces as they stand, once for both of its edges.
    for (int j = 0; j < 3; ++j)
        if (open(kLodCornerEdges[j][0]) || open(kLodCornerEdges[j][1]))
            MeasureFaceNormals(c, j);
    const bool hasNormals = !m_In.normals.empty();
    for (int k = 0; k < 6; ++k)
    {
        if (!open(k))
            continue;
        const int32_t from = c[kLodEdgeFrom[k]], to = c[kLodEdgeTo[k]];
        float after = 0.0f;
        Vector3 centroid;
        // A merge that turns a face over is never taken, however small the face.
        if (EvaluateCollapse(c, kLodEdgeFrom[k], kLodEdgeTo[k], after, centroid))
        {
            cost[k] = std::numeric_limits<float>::infinity();
            continue;
        }
        const float d = after - fanAngle[kLodBeforeCorner[k]];
        const float dev = std::fabs(after) < 10.0f ? LodMeshBuilder::RightAngleDeviation(d) : LodMeshBuilder::StraightAngleDeviation(d);
        cost[k] += dev * std::sqrt(sides[k / 2]) * m_W.angleChange;
        if (hasNormals)
        {
            const Vector3 moved = Vector3::Project(P(from) - P(to), m_In.normals[size_t(from)]);
            cost[k] += Vector3::Magnitude(moved) * Vector3::Magnitude(centroid - fanCentroid[kLodBeforeCorner[k]]) * m_W.centroid;
        }
    }
    if (!LodMeshBuilder::AnyCostBelow(cost, m_Limit))
        return;

    float r = LodMeshBuilder::TriangleArea(P(c[0]), P(c[1]), P(c[2]));
    for (int k = 0; k < 6; ++k)
    {
        if (!open(k))
            continue;
        float stretch = 0, localChange = 0, uvChange = 0, totalChange = 0;
        MeasureSurfaceChange(c[kLodEdgeFrom[k]], c[kLodEdgeTo[k]], stretch, localChange, uvChange, totalChange);
        cost[k] += stretch * 10.0f * m_W.texture;
        cost[k] += ((std::fabs(uvChange) + 1.0f) * (std::fabs(uvChange) + 1.0f) - 1.0f) * 30.0f * m_W.texture;
        if (r <= 0.0f)
            r = std::max(localChange, totalChange);
        if (r > 0.0f)
        {
            const float ratio = localChange / r;
            if (ratio > 1.0f)
                cost[k] += ratio * 0.5f * m_W.areaRatio;
            const float w = std::fabs(totalChange / r) + 1.0f;
            cost[k] += (w * w - 1.0f) * 0.5f * m_W.areaRatio;
        }
    }
    if (!LodMeshBuilder::AnyCostBelow(cost, m_Limit))
        return;

    // Only an edge that stayed below the limit through every measure may be taken: one
    // priced out earlier never got its flip and shape costs, and taking it folds faces over.
    bool stillOpen[6];
    for (int k = 0; k < 6; ++k)
    {
        stillOpen[k] = open(k);
        cost[k] *= sides[k / 2] * 0.95f + 0.05f;
    }
    int chosen = -1;
    float best = std::numeric_limits<float>::infinity();
    for (int k = 0; k < 6; ++k)
        if (stillOpen[k] && cost[k] < best)
        {
            best = cost[k];
            chosen = k;
        }
    if (chosen < 0)
        return;
    CollapseVertex(c[kLodEdgeFrom[chosen]], c[kLodEdgeTo[chosen]]);
}

void LodEdgeCollapse::CollectNeighbourhood(int32_t offset)
{
    const std::vector<int32_t>& tri = m_In.triangles;
    const int32_t self = offset / 3;
    m_Near.clear();
    if (++m_Stamp == 0)
    {
        std::fill(m_Seen.begin(), m_Seen.end(), 0u);
        m_Stamp = 1;
    }
    for (int corner = 0; corner < 3; ++corner)
    {
        const std::vector<int32_t>& list = m_TriangleLists[size_t(m_WeldGroupOf[size_t(tri[size_t(offset + corner)])])];
        for (int32_t t : list)
        {
            if (corner > 0 && m_Seen[size_t(t)] == m_Stamp)
                continue;
            LodNearFace face;
            face.k[0] = tri[size_t(3 * t)];
            face.k[1] = tri[size_t(3 * t + 1)];
            face.k[2] = tri[size_t(3 * t + 2)];
            face.triangle = t;
            m_Near.push_back(face);
            m_Seen[size_t(t)] = m_Stamp;
            JoinPieces(self, t);
        }
    }
}

void LodEdgeCollapse::DescribeNeighbourhood(const int32_t (&c)[3])
{
    const size_t count = m_Near.size();
    m_NearArea.resize(count);
    m_NearUvArea.resize(count);
    m_NearAngle.resize(3 * count);
    m_NearNormal.resize(3 * count);
    const std::vector<Vector2>& uv = m_In.uv;
    m_TotalBefore = 0.0f;
    m_UvBefore = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        LodNearFace& face = m_Near[i];
        face.holds = 0;
        for (int j = 0; j < 3; ++j)
        {
            face.group[j] = m_WeldGroupOf[size_t(face.k[j])];
            if (face.k[0] == c[j] || face.k[1] == c[j] || face.k[2] == c[j])
                face.holds = uint8_t(face.holds | (1u << j));
        }
        face.differ = face.k[0] != face.k[1] && face.k[1] != face.k[2] && face.k[0] != face.k[2];
        if (!face.differ)
        {
            m_NearArea[i] = m_NearUvArea[i] = 0.0f;
            continue;
        }
        m_NearArea[i] = LodMeshBuilder::TriangleArea(P(face.k[0]), P(face.k[1]), P(face.k[2]));
        m_NearUvArea[i] = uv.empty() ? 0.0f
                                     : LodMeshBuilder::TriangleArea(Vector3::FromVector2(uv[size_t(face.k[0])]), Vector3::FromVector2(uv[size_t(face.k[1])]),
                                                                    Vector3::FromVector2(uv[size_t(face.k[2])]));
        m_TotalBefore += m_NearArea[i];
        m_UvBefore += m_NearUvArea[i];
    }
}

void LodEdgeCollapse::JoinPieces(int32_t t1, int32_t t2)
{
    int32_t& p1 = m_PieceOf[size_t(t1)];
    int32_t& p2 = m_PieceOf[size_t(t2)];
    if (p1 < 0 && p2 < 0)
    {
        const int32_t id = int32_t(m_Pieces.size());
        p1 = id;
        p2 = id;
        m_Pieces.push_back(t1 == t2 ? std::vector<int32_t>{t1} : std::vector<int32_t>{t1, t2});
        return;
    }
    if (p1 < 0)
    {
        p1 = p2;
        m_Pieces[size_t(p2)].push_back(t1);
        return;
    }
    if (p2 < 0)
    {
        p2 = p1;
        m_Pieces[size_t(p1)].push_back(t2);
        return;
    }
    if (p1 == p2)
        return;
    const int32_t g1 = p1, g2 = p2;
    std::vector<int32_t> moved = std::move(m_Pieces[size_t(g2)]);
    m_Pieces[size_t(g2)] = {};
    for (int32_t t : moved)
        m_PieceOf[size_t(t)] = g1;
    std::vector<int32_t>& target = m_Pieces[size_t(g1)];
    target.insert(target.end(), moved.begin(), moved.end());
}

void LodEdgeCollapse::MeasureVertexFans(const int32_t (&c)[3], float (&angleSum)[3], Vector3 (&centroid)[3])
{
    Vector3 sum[3] = {Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 0)};
    int32_t count[3] = {0, 0, 0};
    angleSum[0] = angleSum[1] = angleSum[2] = 0.0f;
    for (size_t i = 0; i < m_Near.size(); ++i)
    {
        const LodNearFace& face = m_Near[i];
        for (int j = 0; j < 3; ++j)
        {
            if (!(face.holds & (1u << j)))
                continue;
            if (face.differ)
            {
                const int32_t a = c[j];
                int32_t o1, o2;
                LodOtherCorners(face.k, a, o1, o2);
                const float angle = Vector3::Angle(P(o1) - P(a), P(o2) - P(a));
                angleSum[j] += angle;
                // The same angle through the weld groups, for the merges into this corner;
                // the same numbers where the groups take their positions from the same vertices.
                const int32_t ps[3] = {m_PositionSource[size_t(a)], m_PositionSource[size_t(o1)], m_PositionSource[size_t(o2)]};
                const int32_t qs[3] = {QSource(a), QSource(o1), QSource(o2)};
                m_NearAngle[3 * i + size_t(j)] =
                    ps[0] == qs[0] && ps[1] == qs[1] && ps[2] == qs[2] ? angle : Vector3::Angle(Q(o1) - Q(a), Q(o2) - Q(a));
            }
            sum[j] = sum[j] + Scaled(face.k[0]) + Scaled(face.k[1]) + Scaled(face.k[2]);
            count[j] += 3;
        }
    }
    for (int j = 0; j < 3; ++j)
        centroid[j] = sum[j] / float(count[j]);
}

void LodEdgeCollapse::MeasureFaceNormals(const int32_t (&c)[3], int j)
{
    const int32_t u = c[j];
    for (size_t i = 0; i < m_Near.size(); ++i)
    {
        const LodNearFace& face = m_Near[i];
        if (!face.differ || !(face.holds & (1u << j)))
            continue;
        int32_t f1, f2;
        LodOtherCorners(face.k, u, f1, f2);
        m_NearNormal[3 * i + size_t(j)] = Vector3::Normalize(LodCross(Q(f1) - Q(u), Q(f2) - Q(u)));
    }
}

bool LodEdgeCollapse::EvaluateCollapse(const int32_t (&c)[3], int from, int to, float& angleSum, Vector3& centroid) const
{
    const int32_t u = c[from], v = c[to];
    const unsigned bu = 1u << from, bv = 1u << to;
    const float h = OrvanEngine::Mathf::Clamp01(0.75f * m_Quality) + 0.5f;
    angleSum = 0.0f;
    Vector3 sum(0, 0, 0);
    int32_t count = 0;
    for (size_t i = 0; i < m_Near.size(); ++i)
    {
        const LodNearFace& face = m_Near[i];
        if (!(face.holds & (bu | bv)))
            continue;
        if (face.differ)
        {
            if (!(face.holds & bu))
                angleSum += m_NearAngle[3 * i + size_t(to)]; // a face of v alone stays as it was
            else if (!(face.holds & bv))
            {
                // v takes u's place; a face holding both falls flat and counts no angle.
                int32_t f1, f2;
                LodOtherCorners(face.k, u, f1, f2);
                const Vector3 nb = m_NearNormal[3 * i + size_t(from)];
                const Vector3 na = Vector3::Normalize(LodCross(Q(f1) - Q(v), Q(f2) - Q(v)));
                // A face may also turn no more than about 75 degrees from its source, so that turns
                // the threshold lets through one at a time cannot add up to a face standing on edge.
                // (With v in the middle slot the pair runs against the corners' order.)
                const Vector3 source = m_SourceNormal[size_t(face.triangle)] * (face.k[1] == u ? -1.0f : 1.0f);
                if (Vector3::Magnitude(nb + na) < h || Vector3::Dot(source, na) < kLodMaxSourceTurnCosine)
                    return true;
                angleSum += Vector3::Angle(Q(f1) - Q(v), Q(f2) - Q(v));
            }
        }
        const int32_t e = face.k[0] == u ? v : face.k[0], d = face.k[1] == u ? v : face.k[1], k = face.k[2] == u ? v : face.k[2];
        sum = sum + Scaled(e) + Scaled(d) + Scaled(k);
        count += 3;
    }
    centroid = sum / float(count);
    return false;
}

void LodEdgeCollapse::MeasureSurfaceChange(int32_t u, int32_t v, float& stretch, float& localChange, float& uvChange, float& totalChange) const
{
    const int32_t f = m_WeldGroupOf[size_t(u)], g = m_WeldGroupOf[size_t(v)];
    const std::vector<Vector2>& uv = m_In.uv;
    const bool hasUv = !uv.empty();
    auto uvArea = [&](int32_t a, int32_t b, int32_t c) {
        return hasUv ? LodMeshBuilder::TriangleArea(Vector3::FromVector2(uv[size_t(a)]), Vector3::FromVector2(uv[size_t(b)]),
                                                    Vector3::FromVector2(uv[size_t(c)]))
                     : 0.0f;
    };
    float totalAfter = 0, uvAfter = 0, localBefore = 0, localAfter = 0, ratioBefore = 0, ratioAfter = 0;
    int32_t ratioCountBefore = 0, ratioCountAfter = 0;
    for (size_t i = 0; i < m_Near.size(); ++i)
    {
        const LodNearFace& face = m_Near[i];
        // A face with two corners alike stays so after the merge: it counts on neither side.
        if (!face.differ)
            continue;
        const bool inF[3] = {face.group[0] == f, face.group[1] == f, face.group[2] == f};
        const float area = m_NearArea[i], uvA = m_NearUvArea[i];
        if (!inF[0] && !inF[1] && !inF[2])
        {
            // A face away from u's group stays as it was.
            totalAfter += area;
            uvAfter += uvA;
            continue;
        }
        const bool touchesG = face.group[0] == g || face.group[1] == g || face.group[2] == g;
        for (int j = 0; j < 3; ++j)
        {
            if (!inF[j])
                continue;
            localBefore += area;
            if (!touchesG && hasUv && area > 0.0f)
            {
                ratioBefore += uvA / area;
                ++ratioCountBefore;
            }
        }
        const int32_t a[3] = {inF[0] ? v : face.k[0], inF[1] ? v : face.k[1], inF[2] ? v : face.k[2]};
        if (a[0] == a[1] || a[1] == a[2] || a[0] == a[2])
            continue;
        const float areaAfter = LodMeshBuilder::TriangleArea(P(a[0]), P(a[1]), P(a[2]));
        const float uvAreaAfter = uvArea(a[0], a[1], a[2]);
        totalAfter += areaAfter;
        uvAfter += uvAreaAfter;
        for (int j = 0; j < 3; ++j)
        {
            if (!inF[j])
                continue;
            localAfter += areaAfter;
            if (hasUv && areaAfter > 0.0f)
            {
                ratioAfter += uvAreaAfter / areaAfter;
                ++ratioCountAfter;
            }
        }
    }
    auto mean = [](float sum, int32_t count) { return count == 0 || !(sum > 0.0f) ? 0.0f : sum / float(count); };
    const float difference = mean(ratioAfter, ratioCountAfter) - mean(ratioBefore, ratioCountBefore);
    stretch = difference == 0.0f || std::isnan(difference) ? 0.0f : localBefore * std::sqrt(std::fabs(difference));
    localChange = std::fabs(localAfter - localBefore);
    uvChange = uvAfter - m_UvBefore;
    totalChange = totalAfter - m_TotalBefore;
}

void LodEdgeCollapse::CollapseVertex(int32_t u, int32_t v)
{
    if (u == v)
        return;
    m_Removed[size_t(u)] = 1;
    std::vector<int32_t>& tri = m_In.triangles;
    const int32_t gu = m_WeldGroupOf[size_t(u)], gv = m_WeldGroupOf[size_t(v)];
    for (int32_t t : m_TriangleLists[size_t(gu)])
        for (int j = 0; j < 3; ++j)
            if (tri[size_t(3 * t + j)] == u)
                tri[size_t(3 * t + j)] = v;
    if (gu != gv)
    {
        // The lists would otherwise grow with every merge by the faces both groups share and
        // by faces the merges made degenerate, and each visit scans them: a face joins the
        // kept group's list once, and only while it still has three corners.
        std::vector<int32_t>& from = m_TriangleLists[size_t(gu)];
        std::vector<int32_t>& to = m_TriangleLists[size_t(gv)];
        if (++m_Stamp == 0)
        {
            std::fill(m_Seen.begin(), m_Seen.end(), 0u);
            m_Stamp = 1;
        }
        size_t kept = 0;
        for (int32_t t : to)
        {
            const int32_t a = tri[size_t(3 * t)], b = tri[size_t(3 * t + 1)], c = tri[size_t(3 * t + 2)];
            if (m_Seen[size_t(t)] == m_Stamp || a == b || b == c || a == c)
                continue;
            m_Seen[size_t(t)] = m_Stamp;
            to[kept++] = t;
        }
        to.resize(kept);
        for (int32_t t : from)
        {
            const int32_t a = tri[size_t(3 * t)], b = tri[size_t(3 * t + 1)], c = tri[size_t(3 * t + 2)];
            if (m_Seen[size_t(t)] == m_Stamp || a == b || b == c || a == c)
                continue;
            m_Seen[size_t(t)] = m_Stamp;
            to.push_back(t);
        }
        from.clear();
        from.shrink_to_fit();
    }
    if (!m_HasTwin[size_t(u)] && !m_HasTwin[size_t(m_PositionSource[size_t(u)])])
        return;
    RedirectSources(u, v);
    // Every vertex now at u's position follows v: those whose source is one of u's twins.
    const Vector3 at = m_In.vertices[size_t(u)];
    std::vector<int32_t> followers;
    for (int32_t twin : LodMeshBuilder::FindCoincident(m_Index, m_In.vertices, at))
        followers.insert(followers.end(), m_SourcedBy[size_t(twin)].begin(), m_SourcedBy[size_t(twin)].end());
    std::sort(followers.begin(), followers.end());
    for (int32_t i : followers)
        if (i != u && Vector3Util::ExactlyEqual(P(i), at))
            RedirectSources(i, v);
}

void LodEdgeCollapse::RedirectSources(int32_t i, int32_t v)
{
    const int32_t source = m_PositionSource[size_t(v)];
    SetPositionSource(i, source);
    SetPositionSource(source, source);
    SetPositionSource(m_WeldGroupOf[size_t(i)], source);
    const int32_t ps = m_PositionSource[size_t(i)], wg = m_WeldGroupOf[size_t(i)];
    auto follow = [&](std::vector<int32_t>& x) {
        if (x.empty())
            return;
        const int32_t value = x[size_t(v)];
        x[size_t(i)] = value;
        x[size_t(ps)] = value;
        x[size_t(wg)] = value;
    };
    for (auto& s : m_UvSource)
        follow(s);
    follow(m_ColourSource);
}

void LodEdgeCollapse::CollectOutput(LodMeshArrays& out, std::vector<int32_t>& pieceList)
{
    const bool keepNormals = !m_In.normals.empty();
    const std::vector<Vector2>* uvs[4] = {&m_In.uv, &m_In.uv2, &m_In.uv3, &m_In.uv4};
    std::vector<Vector2>* outUvs[4] = {&out.uv, &out.uv2, &out.uv3, &out.uv4};
    bool keepUv[4];
    for (int k = 0; k < 4; ++k)
        keepUv[k] = !uvs[k]->empty() && !LodAllZeroUv(*uvs[k]);
    const bool keepColours = !m_In.colors32.empty() && !LodAllBlack(m_In.colors32);
    const bool keepWeights = !m_In.boneWeights.empty();
    std::vector<int32_t> newIndex(size_t(m_N), -1);
    int32_t count = 0;
    for (int32_t i = 0; i < m_N; ++i)
    {
        if (m_Removed[size_t(i)])
            continue;
        out.vertices.push_back(m_In.vertices[size_t(m_PositionSource[size_t(i)])]);
        if (keepNormals)
            out.normals.push_back(m_In.normals[size_t(i)]);
        for (int k = 0; k < 4; ++k)
            if (keepUv[k])
                outUvs[k]->push_back((*uvs[k])[size_t(m_UvSource[k][size_t(i)])]);
        if (keepColours)
            out.colors32.push_back(m_In.colors32[size_t(m_ColourSource[size_t(i)])]);
        if (keepWeights)
            out.boneWeights.push_back(m_In.boneWeights[size_t(i)]);
        newIndex[size_t(i)] = count++;
    }

    // Triangles, with the submesh starts moved to where their triangles now begin.
    const int32_t submeshCount = int32_t(m_Starts.size());
    int32_t s = -1;
    for (int32_t t = 0; t < m_T; ++t)
    {
        const int32_t o = 3 * t;
        while (s + 1 < submeshCount && m_Starts[size_t(s + 1)] == o)
        {
            m_Starts[size_t(s + 1)] = int32_t(out.triangles.size());
            ++s;
        }
        const int32_t a = newIndex[size_t(m_In.triangles[size_t(o)])], b = newIndex[size_t(m_In.triangles[size_t(o + 1)])],
                      c = newIndex[size_t(m_In.triangles[size_t(o + 2)])];
        if (a < 0 || b < 0 || c < 0 || a == b || b == c || a == c)
            continue;
        out.triangles.push_back(a);
        out.triangles.push_back(b);
        out.triangles.push_back(c);
        pieceList.push_back(m_PieceOf[size_t(t)]);
    }
    for (int32_t k = s + 1; k < submeshCount; ++k)
        m_Starts[size_t(k)] = int32_t(out.triangles.size());
}

void LodEdgeCollapse::RemoveFlatTriangles(LodMeshArrays& out, std::vector<int32_t>& pieceList)
{
    std::vector<uint8_t> used(out.vertices.size(), 0);
    std::vector<int32_t>& tri = out.triangles;
    int32_t s = int32_t(m_Starts.size()) - 1;
    for (int32_t h = int32_t(tri.size()); h >= 3; h -= 3)
    {
        while (s >= 1 && m_Starts[size_t(s)] == h)
            --s;
        const int32_t o = h - 3;
        const int32_t a = tri[size_t(o)], b = tri[size_t(o + 1)], c = tri[size_t(o + 2)];
        if (LodMeshBuilder::TriangleArea(out.vertices[size_t(a)], out.vertices[size_t(b)], out.vertices[size_t(c)]) <= 0.0f)
        {
            tri.erase(tri.begin() + o, tri.begin() + h);
            pieceList.erase(pieceList.begin() + o / 3);
            for (size_t k = size_t(s + 1); k < m_Starts.size(); ++k)
                m_Starts[k] -= 3;
        }
        else
            used[size_t(a)] = used[size_t(b)] = used[size_t(c)] = 1;
    }
    // Vertices only flat triangles used go; the indices above them come down.
    std::vector<int32_t> removedBefore(out.vertices.size() + 1, 0);
    for (size_t i = 0; i < used.size(); ++i)
        removedBefore[i + 1] = removedBefore[i] + (used[i] ? 0 : 1);
    if (removedBefore.back() == 0)
        return;
    auto compact = [&](auto& list) {
        if (list.empty())
            return;
        size_t w = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (used[i])
                list[w++] = list[i];
        list.resize(w);
    };
    compact(out.vertices);
    compact(out.normals);
    compact(out.uv);
    compact(out.uv2);
    compact(out.uv3);
    compact(out.uv4);
    compact(out.colors32);
    compact(out.boneWeights);
    for (int32_t& v : tri)
        v -= removedBefore[size_t(v) + 1];
}

void LodEdgeCollapse::RemoveSmallPieces(LodMeshArrays& out, std::vector<int32_t>& pieceList)
{
    float e = m_Quality * 0.5f;
    if (e < 1.0f)
        e = e * e * e;
    struct Entry
    {
        int32_t id;
        float area;
        int32_t count;
    };
    std::vector<Entry> entries;
    std::unordered_map<int32_t, size_t> byId;
    float total = 0.0f;
    const std::vector<int32_t>& tri = out.triangles;
    for (size_t t = 0; t < pieceList.size(); ++t)
    {
        const float area = LodMeshBuilder::TriangleArea(ScaleOnly(out.vertices[size_t(tri[3 * t])]), ScaleOnly(out.vertices[size_t(tri[3 * t + 1])]),
                                                        ScaleOnly(out.vertices[size_t(tri[3 * t + 2])]));
        const int32_t id = pieceList[t];
        size_t slot;
        auto it = id >= 0 ? byId.find(id) : byId.end();
        if (it == byId.end())
        {
            slot = entries.size();
            entries.push_back({id, 0.0f, 0});
            if (id >= 0)
                byId.emplace(id, slot);
        }
        else
            slot = it->second;
        entries[slot].area += area;
        entries[slot].count += 1;
        total += area;
    }
    const float limit = OrvanEngine::Mathf::Clamp(m_PieceRemoval, 0.0f, 5.0f) * 0.0028f * e;
    std::vector<uint8_t> dropTriangle(pieceList.size(), 0);
    bool any = false;
    // Ids below zero stand for one triangle each: their entries are in triangle order.
    size_t loneTriangle = 0;
    std::unordered_map<int32_t, bool> dropId;
    for (const Entry& entry : entries)
    {
        const bool small = entry.area / std::pow(float(entry.count), 0.33f) / total < limit;
        if (entry.id >= 0)
        {
            if (small)
                dropId[entry.id] = true, any = true;
            continue;
        }
        while (loneTriangle < pieceList.size() && pieceList[loneTriangle] >= 0)
            ++loneTriangle;
        if (small && loneTriangle < pieceList.size())
            dropTriangle[loneTriangle] = 1, any = true;
        ++loneTriangle;
    }
    if (!any)
        return;
    for (size_t t = 0; t < pieceList.size(); ++t)
        if (pieceList[t] >= 0 && dropId.count(pieceList[t]))
            dropTriangle[t] = 1;
    // Each start comes down by the triangles dropped before it.
    std::vector<int32_t> keptBefore(pieceList.size() + 1, 0);
    for (size_t t = 0; t < pieceList.size(); ++t)
        keptBefore[t + 1] = keptBefore[t] + (dropTriangle[t] ? 0 : 1);
    for (int32_t& start : m_Starts)
    {
        const size_t at = std::min(size_t(std::max(start, 0)) / 3, pieceList.size());
        start = 3 * keptBefore[at];
    }
    size_t w = 0;
    for (size_t t = 0; t < pieceList.size(); ++t)
    {
        if (dropTriangle[t])
            continue;
        for (int j = 0; j < 3; ++j)
            out.triangles[3 * w + size_t(j)] = out.triangles[3 * t + size_t(j)];
        pieceList[w++] = pieceList[t];
    }
    out.triangles.resize(3 * w);
    pieceList.resize(w);
}
} // namespace

// Half the two sides' lengths times the sine of their angle, taken as half the length of
// their cross product: the same area without an arc cosine and a sine per face.
float LodMeshBuilder::TriangleArea(Vector3 a, Vector3 b, Vector3 c)
{
    return 0.5f * Vector3::Magnitude(Vector3::Cross(b - a, c - a));
}

float LodMeshBuilder::NormalAngle(const std::vector<Vector3>& normals, int32_t i, int32_t j)
{
    if (normals.empty())
        return 0.0f;
    return Vector3::Angle(normals[size_t(i)], normals[size_t(j)]) / 180.0f;
}

float LodMeshBuilder::StraightAngleDeviation(float angle)
{
    const float a = std::fabs(FloatUtil::WrapAngle180(angle));
    const float b = std::fabs(FloatUtil::WrapAngle180(180.0f - a));
    const float m = std::min(a, b);
    return m * m;
}

float LodMeshBuilder::RightAngleDeviation(float angle)
{
    const float a = std::fabs(FloatUtil::WrapAngle180(angle));
    const float b = std::fabs(FloatUtil::WrapAngle180(180.0f - a));
    const float c = std::fabs(FloatUtil::WrapAngle180(90.0f - a));
    const float m = std::min(a, std::min(b, c));
    return m * m * 10.0f;
}

bool LodMeshBuilder::AnyCostBelow(const float (&costs)[6], float limit)
{
    for (float c : costs)
        if (c < limit)
            return true;
    return false;
}

std::vector<int32_t> LodMeshBuilder::BuildPositionIndex(const std::vector<Vector3>& vertices)
{
    std::vector<int32_t> index(vertices.size());
    for (size_t i = 0; i < index.size(); ++i)
        index[i] = int32_t(i);
    // Stable: equal positions keep their insertion (vertex) order.
    std::stable_sort(index.begin(), index.end(),
                     [&](int32_t a, int32_t b) { return LodComparePosition(vertices[size_t(a)], vertices[size_t(b)]) < 0; });
    return index;
}

int32_t LodMeshBuilder::FindPosition(const std::vector<int32_t>& index, const std::vector<Vector3>& vertices, Vector3 point)
{
    auto it = std::lower_bound(index.begin(), index.end(), point,
                               [&](int32_t entry, Vector3 p) { return LodComparePosition(vertices[size_t(entry)], p) < 0; });
    if (it == index.end() || !Vector3Util::ExactlyEqual(vertices[size_t(*it)], point))
        return -1;
    return int32_t(it - index.begin());
}

std::vector<int32_t> LodMeshBuilder::FindCoincident(const std::vector<int32_t>& index, const std::vector<Vector3>& vertices, Vector3 point)
{
    std::vector<int32_t> found;
    int32_t at = FindPosition(index, vertices, point);
    if (at < 0)
        return found;
    for (size_t i = size_t(at); i < index.size() && Vector3Util::ExactlyEqual(vertices[size_t(index[i])], point); ++i)
        found.push_back(index[i]);
    return found;
}

std::vector<int32_t> LodMeshBuilder::FindInBox(const std::vector<int32_t>& index, const std::vector<Vector3>& vertices, Vector3 min, Vector3 max)
{
    std::vector<int32_t> found;
    auto it = std::lower_bound(index.begin(), index.end(), min.y,
                               [&](int32_t entry, float y) { return LodCompareFloat(vertices[size_t(entry)].y, y) < 0; });
    for (; it != index.end(); ++it)
    {
        const Vector3 p = vertices[size_t(*it)];
        if (p.y > max.y)
            break;
        if (min.y <= p.y && min.x <= p.x && p.x <= max.x && min.z <= p.z && p.z <= max.z)
            found.push_back(*it);
    }
    return found;
}

void LodMeshBuilder::RemoveUnusedVertices(LodMeshArrays& arrays)
{
    const size_t n = arrays.vertices.size();
    std::vector<uint8_t> used(n, 0);
    for (int32_t v : arrays.triangles)
        if (v >= 0 && size_t(v) < n)
            used[size_t(v)] = 1;
    std::vector<int32_t> newIndex(n, -1);
    int32_t count = 0;
    for (size_t i = 0; i < n; ++i)
        if (used[i])
            newIndex[i] = count++;
    if (size_t(count) == n)
        return;
    auto compact = [&](auto& list) {
        if (list.size() != n)
            return;
        size_t w = 0;
        for (size_t i = 0; i < n; ++i)
            if (used[i])
                list[w++] = list[i];
        list.resize(w);
    };
    compact(arrays.vertices);
    compact(arrays.normals);
    compact(arrays.uv);
    compact(arrays.uv2);
    compact(arrays.uv3);
    compact(arrays.uv4);
    compact(arrays.colors32);
    compact(arrays.boneWeights);
    for (int32_t& v : arrays.triangles)
        if (v >= 0 && size_t(v) < n)
            v = newIndex[size_t(v)];
}

LodMeshArrays LodMeshBuilder::SimplifyArrays(LodMeshArrays& data, float quality, float pieceRemoval, const LodCostWeights& weights,
                                             std::vector<int32_t>& submeshStarts, const Bounds& bounds, const std::atomic<bool>* cancel)
{
    const size_t n = data.vertices.size();
    // Arrays that do not match the vertices (or indices that name none) would be read past their ends.
    auto fits = [n](size_t size) { return size == 0 || size == n; };
    if (!fits(data.normals.size()) || !fits(data.uv.size()) || !fits(data.uv2.size()) || !fits(data.uv3.size()) || !fits(data.uv4.size()) ||
        !fits(data.colors32.size()) || !fits(data.boneWeights.size()) || data.triangles.size() % 3 != 0)
        OrvanEngine::RaiseArgumentException("The mesh's arrays do not hold one entry per vertex.");
    for (int32_t v : data.triangles)
        if (v < 0 || size_t(v) >= n)
            OrvanEngine::RaiseArgumentException("A triangle names no vertex.");
    LodEdgeCollapse collapse(data, quality, pieceRemoval, weights, submeshStarts, bounds, cancel);
    return collapse.Run();
}
} // namespace Game
