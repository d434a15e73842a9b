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

// Half the length of the two sides' cross product, as LodMeshBuilder::TriangleArea, inlined.
inline float LodArea(Vector3 a, Vector3 b, Vector3 c)
{
    return 0.5f * Vector3::Magnitude(LodCross(b - a, c - a));
}

inline float LodUvArea(Vector2 a, Vector2 b, Vector2 c)
{
    return LodArea(Vector3::FromVector2(a), Vector3::FromVector2(b), Vector3::FromVector2(c));
}

// Vector3::Angle of two vectors given already normalised.
inline float LodAngleOfUnits(Vector3 a, Vector3 b)
{
    return std::acos(OrvanEngine::Mathf::Clamp(Vector3::Dot(a, b), -1.0f, 1.0f)) * OrvanEngine::Mathf::Rad2Deg;
}

// The slots of the two corners other than slot s, in corner order.
constexpr int kLodOtherSlot[3][2] = {{1, 2}, {0, 2}, {0, 1}};

// What a face's measures read, kept from one visit to the next: it holds while the face's
// corners and their position sources are the ones it was measured with (positions never
// move after snapping, so those decide every value).
struct LodFaceMeasures
{
    static constexpr uint16_t kAreas = 1, kAngleP = 2, kAngleQ = 16, kNormalQ = 128; // the last three shifted by slot
    int32_t k[3] = {-1, -1, -1};
    int32_t ps[3] = {-1, -1, -1}; // position source of each corner (P)
    int32_t qs[3] = {-1, -1, -1}; // position source of each corner's weld group (Q)
    uint16_t have = 0;
    float area = 0.0f, uvArea = 0.0f;
    float angleP[3] = {0, 0, 0}, angleQ[3] = {0, 0, 0};
    Vector3 normalQ[3];
};

// One face of a visited face's neighbourhood, its corners as they were when collected.
struct LodNearFace
{
    int32_t k[3];
    int32_t group[3];
    int32_t triangle;
    int8_t slot[3]; // where the visited face's corner j stands in it, or -1
    uint8_t holds;  // bit j: slot[j] >= 0
    bool differ;    // three different corners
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
    int32_t PieceRoot(int32_t t);
    void MeasureVertexFans(float (&angleSum)[3], Vector3 (&centroid)[3]);
    // The edge's shape costs (step by step as the edge-collapse pricing adds them); false when
    // the merge turns a face over.
    bool EvaluateCollapse(const int32_t (&c)[3], int from, int to, float& angleSum, Vector3& centroid);
    void MeasureSurfaceChange(int32_t u, int32_t v, float& stretch, float& localChange, float& uvChange, float& totalChange);
    void CollapseVertex(int32_t u, int32_t v);
    void RedirectSources(int32_t i, int32_t v);
    void SetPositionSource(int32_t i, int32_t source);

    // The face's measures, started afresh when what they were measured with has changed.
    LodFaceMeasures& Measures(const LodNearFace& face);
    void MeasureAreas(LodFaceMeasures& m);
    float AngleP(LodFaceMeasures& m, int s);
    float AngleQ(LodFaceMeasures& m, int s);
    Vector3 NormalQ(LodFaceMeasures& m, int s);
    // Normalised Q(x) - Q(v) for the edge being priced, each once however many faces share it.
    Vector3 DirectionFrom(Vector3 qv, int32_t key);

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
    // Pieces as disjoint sets of triangles: -1 for none yet, else a parent; a root is its own.
    std::vector<int32_t> m_PieceParent;
    std::vector<int32_t> m_Index;
    // Per vertex the entries of the position index at its exact position (none for a NaN).
    std::vector<int32_t> m_TwinStart, m_TwinCount;
    // Who takes its position from whom (a list per source, linked through the vertices), so a
    // merge finds the vertices at a position without a scan.
    std::vector<int32_t> m_SourcedHead, m_SourcedNext, m_SourcedPrev;
    std::vector<int32_t> m_Followers;
    std::vector<uint32_t> m_Seen; // per triangle: the neighbourhood stamp that took it
    // Per triangle its face normal in the source.
    std::vector<Vector3> m_SourceNormal;
    std::vector<LodFaceMeasures> m_Measures;
    // The visited face's neighbourhood, and per face its measures.
    std::vector<LodNearFace> m_Near;
    std::vector<LodFaceMeasures*> m_NearMeasures;
    bool m_HaveTotals = false;
    float m_TotalBefore = 0.0f, m_UvBefore = 0.0f;
    static constexpr int kDirections = 32;
    int32_t m_DirectionCount = 0;
    int32_t m_DirectionKey[kDirections];
    Vector3 m_DirectionValue[kDirections];
    uint32_t m_Stamp = 0;
    float m_Limit = 0.0f;
    bool m_CostsOnlyGrow = false; // no weight below 0
    // How often each stage closed the edges it priced: the one closing more for its price goes
    // first (the choice changes what is priced, never a cost).
    int64_t m_ShapeRuns = 0, m_ShapeCloses = 0, m_SurfaceRuns = 0, m_SurfaceCloses = 0;
};

void LodEdgeCollapse::SetPositionSource(int32_t i, int32_t source)
{
    const int32_t old = m_PositionSource[size_t(i)];
    if (old == source)
        return;
    const int32_t next = m_SourcedNext[size_t(i)], prev = m_SourcedPrev[size_t(i)];
    if (prev >= 0)
        m_SourcedNext[size_t(prev)] = next;
    else
        m_SourcedHead[size_t(old)] = next;
    if (next >= 0)
        m_SourcedPrev[size_t(next)] = prev;
    const int32_t head = m_SourcedHead[size_t(source)];
    m_SourcedNext[size_t(i)] = head;
    m_SourcedPrev[size_t(i)] = -1;
    if (head >= 0)
        m_SourcedPrev[size_t(head)] = i;
    m_SourcedHead[size_t(source)] = i;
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
    m_SourcedHead.resize(n);
    m_SourcedNext.assign(n, -1);
    m_SourcedPrev.assign(n, -1);
    for (int32_t i = 0; i < m_N; ++i)
        m_PositionSource[size_t(i)] = m_WeldGroupOf[size_t(i)] = m_SourcedHead[size_t(i)] = i;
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
    m_PieceParent.assign(size_t(m_T), -1);
    m_Seen.assign(size_t(m_T), 0);
    m_Measures.assign(size_t(m_T), LodFaceMeasures{});

    const Vector3 size = m_Bounds.get_size();
    m_InvSize = Vector3(size.x > 0 ? 1.0f / size.x : 0.0f, size.y > 0 ? 1.0f / size.y : 0.0f, size.z > 0 ? 1.0f / size.z : 0.0f);

    // Snap to a grid of a ten-thousandth of the bounds per axis.
    const float gx = LodSnapStep(size.x), gy = LodSnapStep(size.y), gz = LodSnapStep(size.z);
    for (Vector3& p : m_In.vertices)
        p = Vector3(LodSnapTo(p.x, gx), LodSnapTo(p.y, gy), LodSnapTo(p.z, gz));

    m_Index = LodMeshBuilder::BuildPositionIndex(m_In.vertices);
    // Equal positions stand together in the index: each run is every vertex at that position,
    // in insertion order (what a coincident-vertex lookup returns). A NaN equals nothing.
    m_TwinStart.assign(n, 0);
    m_TwinCount.assign(n, 0);
    for (size_t start = 0; start < n;)
    {
        const Vector3 p = vertices[size_t(m_Index[start])];
        size_t end = start + 1;
        while (end < n && LodComparePosition(vertices[size_t(m_Index[end])], p) == 0)
            ++end;
        const int32_t count = Vector3Util::ExactlyEqual(p, p) ? int32_t(end - start) : 0;
        for (size_t i = start; i < end; ++i)
        {
            m_TwinStart[size_t(m_Index[i])] = int32_t(start);
            m_TwinCount[size_t(m_Index[i])] = count;
        }
        start = end;
    }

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
        const int32_t twinCount = m_TwinCount[size_t(l)];
        if (twinCount < 2)
            continue;
        m_HasTwin[size_t(l)] = 1;
        const int32_t* twins = &m_Index[size_t(m_TwinStart[size_t(l)])];
        const int32_t first = twins[0];
        for (int32_t ti = 0; ti < twinCount; ++ti)
        {
            const int32_t m = twins[ti];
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

    std::vector<int32_t> listSize(n, 0);
    for (int32_t v : m_In.triangles)
        ++listSize[size_t(m_WeldGroupOf[size_t(v)])];
    m_TriangleLists.assign(n, {});
    for (size_t g = 0; g < n; ++g)
        m_TriangleLists[g].reserve(size_t(listSize[g]));
    for (size_t c = 0; c < m_In.triangles.size(); ++c)
        m_TriangleLists[size_t(m_WeldGroupOf[size_t(m_In.triangles[c])])].push_back(int32_t(c / 3));

    m_Limit = m_Quality * (0.8f + 0.2f * float(m_N) / 65536.0f);
    m_CostsOnlyGrow = m_W.area >= 0.0f && m_W.flatness >= 0.0f && m_W.angleChange >= 0.0f && m_W.texture >= 0.0f && m_W.areaRatio >= 0.0f &&
                      m_W.normalAngle >= 0.0f && m_W.seamCost >= 0.0f && m_W.centroid >= 0.0f;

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
    const float area = LodArea(S(c[0]), S(c[1]), S(c[2]));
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
    MeasureVertexFans(fanAngle, fanCentroid);
    for (int k = 0; k < 6; ++k)
        if (open(k))
            cost[k] += LodMeshBuilder::StraightAngleDeviation(fanAngle[kLodFlatnessCorner[k]]) * sides[k / 2] * sqrtA * m_W.flatness;
    if (!LodMeshBuilder::AnyCostBelow(cost, m_Limit))
        return;

    const bool hasNormals = !m_In.normals.empty();
    // The shape costs of one open edge; false when they close it.
    auto priceShape = [&](int k) {
        const int32_t from = c[kLodEdgeFrom[k]], to = c[kLodEdgeTo[k]];
        float after = 0.0f;
        Vector3 centroid;
        // A merge that turns a face over is never taken, however small the face.
        if (!EvaluateCollapse(c, kLodEdgeFrom[k], kLodEdgeTo[k], after, centroid))
        {
            cost[k] = std::numeric_limits<float>::infinity();
            return false;
        }
        const float d = after - fanAngle[kLodBeforeCorner[k]];
        const float dev = std::fabs(after) < 10.0f ? LodMeshBuilder::RightAngleDeviation(d) : LodMeshBuilder::StraightAngleDeviation(d);
        cost[k] += dev * std::sqrt(sides[k / 2]) * m_W.angleChange;
        if (hasNormals)
        {
            const Vector3 moved = Vector3::Project(P(from) - P(to), m_In.normals[size_t(from)]);
            cost[k] += Vector3::Magnitude(moved) * Vector3::Magnitude(centroid - fanCentroid[kLodBeforeCorner[k]]) * m_W.centroid;
        }
        return open(k);
    };
    // The surface costs of one edge; `r` is the visited face's area, taken from the first
    // edge's changes when the face has none.
    float r = LodArea(P(c[0]), P(c[1]), P(c[2]));
    // Each surface share apart, so that they can be added in their order after the shape costs
    // priced later.
    struct SurfaceShares
    {
        float stretch = 0.0f, uv = 0.0f, ratio = 0.0f, spread = 0.0f;
        bool hasRatio = false, hasSpread = false;
    };
    auto surfaceShares = [&](int k) {
        float stretch = 0, localChange = 0, uvChange = 0, totalChange = 0;
        MeasureSurfaceChange(c[kLodEdgeFrom[k]], c[kLodEdgeTo[k]], stretch, localChange, uvChange, totalChange);
        SurfaceShares out;
        out.stretch = stretch * 10.0f * m_W.texture;
        out.uv = ((std::fabs(uvChange) + 1.0f) * (std::fabs(uvChange) + 1.0f) - 1.0f) * 30.0f * m_W.texture;
        if (r <= 0.0f)
            r = std::max(localChange, totalChange);
        if (r > 0.0f)
        {
            const float ratio = localChange / r;
            if (ratio > 1.0f)
            {
                out.ratio = ratio * 0.5f * m_W.areaRatio;
                out.hasRatio = true;
            }
            const float w = std::fabs(totalChange / r) + 1.0f;
            out.spread = (w * w - 1.0f) * 0.5f * m_W.areaRatio;
            out.hasSpread = true;
        }
        return out;
    };
    auto addSurface = [](float total, const SurfaceShares& s) {
        total += s.stretch;
        total += s.uv;
        if (s.hasRatio)
            total += s.ratio;
        if (s.hasSpread)
            total += s.spread;
        return total;
    };
    auto priceSurface = [&](int k) {
        cost[k] = addSurface(cost[k], surfaceShares(k));
        return open(k);
    };
    // Only an edge that stays below the limit through every measure may be taken (one priced
    // out earlier never got its flip and shape costs, and taking it folds faces over); of
    // those the cheapest after the length factor, the lower edge on a tie.
    float factor[6];
    for (int k = 0; k < 6; ++k)
        factor[k] = sides[k / 2] * 0.95f + 0.05f;
    int chosen = -1;
    float best = std::numeric_limits<float>::infinity();
    auto consider = [&](int k) {
        const float total = cost[k] * factor[k];
        if (total < best || (chosen >= 0 && total == best && k < chosen))
        {
            best = total;
            chosen = k;
        }
    };
    if (!(r > 0.0f) || !m_CostsOnlyGrow || m_W.priceEveryEdge)
    {
        // A face of no area takes the first surface-priced edge's changes as its area, and a
        // negative weight lets a cost fall: every edge is priced, in order.
        bool stillOpen[6];
        for (int k = 0; k < 6; ++k)
            stillOpen[k] = open(k) && priceShape(k);
        for (int k = 0; k < 6; ++k)
            stillOpen[k] = stillOpen[k] && priceSurface(k);
        for (int k = 0; k < 6; ++k)
            if (stillOpen[k])
                consider(k);
    }
    else
    {
        // Every measure adds a share of no less than 0, and the factor is positive, so an edge whose
        // cost so far already reaches the best total cannot win: the open edges are priced
        // cheapest first and the rest left once one is out of reach.
        int order[6];
        float bound[6];
        int count = 0;
        for (int k = 0; k < 6; ++k)
        {
            if (!open(k))
                continue;
            const float b = cost[k] * factor[k];
            if (!(b < std::numeric_limits<float>::infinity()))
                continue; // a NaN or infinite total is never taken
            int at = count++;
            while (at > 0 && bound[at - 1] > b)
            {
                order[at] = order[at - 1];
                bound[at] = bound[at - 1];
                --at;
            }
            order[at] = k;
            bound[at] = b;
        }
        auto beyond = [&](int k, float partial) {
            const float b = partial * factor[k];
            return chosen >= 0 && (b > best || (b == best && k > chosen));
        };
        auto outOfReach = [&](int k) { return beyond(k, cost[k]); };
        // Leaving shares out of the sum in order gives no more than the full sum (rounding is
        // monotonic and no share is below 0), so the surface shares over the costs so far bound
        // the edge from below: at or over the limit, or out of reach, it cannot be taken.
        // (A NaN bound closes nothing here; the full price decides.)
        const bool surfaceFirst = 2 * m_SurfaceCloses * m_ShapeRuns > m_ShapeCloses * m_SurfaceRuns;
        for (int i = 0; i < count; ++i)
        {
            const int k = order[i];
            if (outOfReach(k))
                break;
            if (surfaceFirst)
            {
                const SurfaceShares shares = surfaceShares(k);
                const float partial = addSurface(cost[k], shares);
                ++m_SurfaceRuns;
                if (!(partial < m_Limit))
                {
                    ++m_SurfaceCloses;
                    continue;
                }
                if (beyond(k, partial))
                    continue;
                ++m_ShapeRuns;
                if (!priceShape(k))
                {
                    ++m_ShapeCloses;
                    continue;
                }
                if (outOfReach(k))
                    continue;
                cost[k] = addSurface(cost[k], shares);
                if (!open(k))
                    continue;
            }
            else
            {
                ++m_ShapeRuns;
                if (!priceShape(k))
                {
                    ++m_ShapeCloses;
                    continue;
                }
                if (outOfReach(k))
                    continue;
                ++m_SurfaceRuns;
                if (!priceSurface(k))
                {
                    ++m_SurfaceCloses;
                    continue;
                }
            }
            consider(k);
        }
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
    m_NearMeasures.resize(count);
    m_HaveTotals = false;
    for (size_t i = 0; i < count; ++i)
    {
        LodNearFace& face = m_Near[i];
        face.holds = 0;
        for (int j = 0; j < 3; ++j)
        {
            face.group[j] = m_WeldGroupOf[size_t(face.k[j])];
            face.slot[j] = face.k[0] == c[j] ? 0 : face.k[1] == c[j] ? 1 : face.k[2] == c[j] ? 2 : -1;
            if (face.slot[j] >= 0)
                face.holds = uint8_t(face.holds | (1u << j));
        }
        face.differ = face.k[0] != face.k[1] && face.k[1] != face.k[2] && face.k[0] != face.k[2];
        m_NearMeasures[i] = &Measures(face);
    }
}

LodFaceMeasures& LodEdgeCollapse::Measures(const LodNearFace& face)
{
    LodFaceMeasures& m = m_Measures[size_t(face.triangle)];
    // Compared without a branch a field: the outcome is hard to guess from face to face.
    uint32_t differ = 0;
    for (int s = 0; s < 3; ++s)
    {
        const int32_t k = face.k[s], ps = m_PositionSource[size_t(k)], qs = m_PositionSource[size_t(face.group[s])];
        differ |= uint32_t(m.k[s] ^ k) | uint32_t(m.ps[s] ^ ps) | uint32_t(m.qs[s] ^ qs);
        m.k[s] = k;
        m.ps[s] = ps;
        m.qs[s] = qs;
    }
    if (differ)
        m.have = 0;
    return m;
}

// The measure readers run once per face and corner in the busiest loops: inlined into them.
__attribute__((always_inline)) inline void LodEdgeCollapse::MeasureAreas(LodFaceMeasures& m)
{
    if (m.have & LodFaceMeasures::kAreas)
        return;
    const std::vector<Vector3>& p = m_In.vertices;
    m.area = LodArea(p[size_t(m.ps[0])], p[size_t(m.ps[1])], p[size_t(m.ps[2])]);
    const std::vector<Vector2>& uv = m_In.uv;
    m.uvArea = uv.empty() ? 0.0f : LodUvArea(uv[size_t(m.k[0])], uv[size_t(m.k[1])], uv[size_t(m.k[2])]);
    m.have = uint16_t(m.have | LodFaceMeasures::kAreas);
}

__attribute__((always_inline)) inline float LodEdgeCollapse::AngleP(LodFaceMeasures& m, int s)
{
    const uint16_t bit = uint16_t(LodFaceMeasures::kAngleP << s);
    if (!(m.have & bit))
    {
        const std::vector<Vector3>& p = m_In.vertices;
        const Vector3 at = p[size_t(m.ps[s])];
        m.angleP[s] = Vector3::Angle(p[size_t(m.ps[kLodOtherSlot[s][0]])] - at, p[size_t(m.ps[kLodOtherSlot[s][1]])] - at);
        m.have = uint16_t(m.have | bit);
    }
    return m.angleP[s];
}

__attribute__((always_inline)) inline float LodEdgeCollapse::AngleQ(LodFaceMeasures& m, int s)
{
    // The same numbers as through the corners' own sources where the groups take their
    // positions from the same vertices.
    if (m.ps[0] == m.qs[0] && m.ps[1] == m.qs[1] && m.ps[2] == m.qs[2])
        return AngleP(m, s);
    const uint16_t bit = uint16_t(LodFaceMeasures::kAngleQ << s);
    if (!(m.have & bit))
    {
        const std::vector<Vector3>& p = m_In.vertices;
        const Vector3 at = p[size_t(m.qs[s])];
        m.angleQ[s] = Vector3::Angle(p[size_t(m.qs[kLodOtherSlot[s][0]])] - at, p[size_t(m.qs[kLodOtherSlot[s][1]])] - at);
        m.have = uint16_t(m.have | bit);
    }
    return m.angleQ[s];
}

__attribute__((always_inline)) inline Vector3 LodEdgeCollapse::NormalQ(LodFaceMeasures& m, int s)
{
    const uint16_t bit = uint16_t(LodFaceMeasures::kNormalQ << s);
    if (!(m.have & bit))
    {
        const std::vector<Vector3>& p = m_In.vertices;
        const Vector3 at = p[size_t(m.qs[s])];
        m.normalQ[s] = Vector3::Normalize(LodCross(p[size_t(m.qs[kLodOtherSlot[s][0]])] - at, p[size_t(m.qs[kLodOtherSlot[s][1]])] - at));
        m.have = uint16_t(m.have | bit);
    }
    return m.normalQ[s];
}

__attribute__((always_inline)) inline Vector3 LodEdgeCollapse::DirectionFrom(Vector3 qv, int32_t key)
{
    for (int32_t i = 0; i < m_DirectionCount; ++i)
        if (m_DirectionKey[i] == key)
            return m_DirectionValue[i];
    const Vector3 direction = Vector3::Normalize(m_In.vertices[size_t(key)] - qv);
    if (m_DirectionCount < kDirections)
    {
        m_DirectionKey[m_DirectionCount] = key;
        m_DirectionValue[m_DirectionCount] = direction;
        ++m_DirectionCount;
    }
    return direction;
}

void LodEdgeCollapse::JoinPieces(int32_t t1, int32_t t2)
{
    int32_t& p1 = m_PieceParent[size_t(t1)];
    int32_t& p2 = m_PieceParent[size_t(t2)];
    // One parent, one piece (most neighbours were joined on an earlier visit).
    if (p1 >= 0 && p1 == p2)
        return;
    if (p1 < 0 && p2 < 0)
    {
        p1 = t1;
        p2 = t1;
        return;
    }
    if (p1 < 0)
    {
        p1 = PieceRoot(t2);
        return;
    }
    if (p2 < 0)
    {
        p2 = PieceRoot(t1);
        return;
    }
    const int32_t r1 = PieceRoot(t1), r2 = PieceRoot(t2);
    if (r1 != r2)
        m_PieceParent[size_t(r2)] = r1;
}

int32_t LodEdgeCollapse::PieceRoot(int32_t t)
{
    while (m_PieceParent[size_t(t)] != t)
    {
        const int32_t parent = m_PieceParent[size_t(t)];
        m_PieceParent[size_t(t)] = m_PieceParent[size_t(parent)];
        t = parent;
    }
    return t;
}

void LodEdgeCollapse::MeasureVertexFans(float (&angleSum)[3], Vector3 (&centroid)[3])
{
    Vector3 sum[3] = {Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 0, 0)};
    int32_t count[3] = {0, 0, 0};
    angleSum[0] = angleSum[1] = angleSum[2] = 0.0f;
    for (size_t i = 0; i < m_Near.size(); ++i)
    {
        const LodNearFace& face = m_Near[i];
        if (!face.holds)
            continue;
        const Vector3 corners = Scaled(face.k[0]);
        for (int j = 0; j < 3; ++j)
        {
            if (face.slot[j] < 0)
                continue;
            if (face.differ)
                angleSum[j] += AngleP(*m_NearMeasures[i], face.slot[j]);
            sum[j] = sum[j] + corners + Scaled(face.k[1]) + Scaled(face.k[2]);
            count[j] += 3;
        }
    }
    for (int j = 0; j < 3; ++j)
        centroid[j] = sum[j] / float(count[j]);
}

bool LodEdgeCollapse::EvaluateCollapse(const int32_t (&c)[3], int from, int to, float& angleSum, Vector3& centroid)
{
    const int32_t u = c[from], v = c[to];
    const unsigned bu = 1u << from, bv = 1u << to;
    const float h = OrvanEngine::Mathf::Clamp01(0.75f * m_Quality) + 0.5f;
    const Vector3 qv = Q(v);
    // Turned faces first: they close the edge before any angle is taken.
    for (size_t i = 0; i < m_Near.size(); ++i)
    {
        const LodNearFace& face = m_Near[i];
        if ((face.holds & (bu | bv)) != bu || !face.differ)
            continue;
        // v takes u's place in a face of u alone.
        const int s = face.slot[from];
        LodFaceMeasures& m = *m_NearMeasures[i];
        const Vector3 nb = NormalQ(m, s);
        // The measures hold the corners' Q sources as of this visit.
        const std::vector<Vector3>& p = m_In.vertices;
        const Vector3 na = Vector3::Normalize(LodCross(p[size_t(m.qs[kLodOtherSlot[s][0]])] - qv, p[size_t(m.qs[kLodOtherSlot[s][1]])] - qv));
        // A face may also turn no more than about 75 degrees from its source, so that turns
        // the threshold lets through one at a time cannot add up to a face standing on edge.
        // (With v in the middle slot the pair runs against the corners' order.)
        const Vector3 source = m_SourceNormal[size_t(face.triangle)] * (s == 1 ? -1.0f : 1.0f);
        if (Vector3::Magnitude(nb + na) < h || Vector3::Dot(source, na) < kLodMaxSourceTurnCosine)
            return false;
    }
    angleSum = 0.0f;
    Vector3 sum(0, 0, 0);
    int32_t count = 0;
    m_DirectionCount = 0;
    for (size_t i = 0; i < m_Near.size(); ++i)
    {
        const LodNearFace& face = m_Near[i];
        if (!(face.holds & (bu | bv)))
            continue;
        if (face.differ)
        {
            if (!(face.holds & bu))
                angleSum += AngleQ(*m_NearMeasures[i], face.slot[to]); // a face of v alone stays as it was
            else if (!(face.holds & bv))
            {
                // A face holding both falls flat and counts no angle.
                const int s = face.slot[from];
                const LodFaceMeasures& m = *m_NearMeasures[i];
                angleSum += LodAngleOfUnits(DirectionFrom(qv, m.qs[kLodOtherSlot[s][0]]), DirectionFrom(qv, m.qs[kLodOtherSlot[s][1]]));
            }
        }
        const int32_t e = face.k[0] == u ? v : face.k[0], d = face.k[1] == u ? v : face.k[1], k = face.k[2] == u ? v : face.k[2];
        sum = sum + Scaled(e) + Scaled(d) + Scaled(k);
        count += 3;
    }
    centroid = sum / float(count);
    return true;
}

void LodEdgeCollapse::MeasureSurfaceChange(int32_t u, int32_t v, float& stretch, float& localChange, float& uvChange, float& totalChange)
{
    if (!m_HaveTotals)
    {
        m_TotalBefore = 0.0f;
        m_UvBefore = 0.0f;
        for (size_t i = 0; i < m_Near.size(); ++i)
            if (m_Near[i].differ)
            {
                MeasureAreas(*m_NearMeasures[i]);
                m_TotalBefore += m_NearMeasures[i]->area;
                m_UvBefore += m_NearMeasures[i]->uvArea;
            }
        m_HaveTotals = true;
    }
    const int32_t f = m_WeldGroupOf[size_t(u)], g = m_WeldGroupOf[size_t(v)];
    const Vector3 pv = P(v);
    const std::vector<Vector2>& uv = m_In.uv;
    const bool hasUv = !uv.empty();
    float totalAfter = 0, uvAfter = 0, localBefore = 0, localAfter = 0, ratioBefore = 0, ratioAfter = 0;
    int32_t ratioCountBefore = 0, ratioCountAfter = 0;
    for (size_t i = 0; i < m_Near.size(); ++i)
    {
        const LodNearFace& face = m_Near[i];
        // A face with two corners alike stays so after the merge: it counts on neither side.
        if (!face.differ)
            continue;
        const bool inF[3] = {face.group[0] == f, face.group[1] == f, face.group[2] == f};
        const float area = m_NearMeasures[i]->area, uvA = m_NearMeasures[i]->uvArea;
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
        const LodFaceMeasures& m = *m_NearMeasures[i];
        const std::vector<Vector3>& p = m_In.vertices;
        const float areaAfter = LodArea(inF[0] ? pv : p[size_t(m.ps[0])], inF[1] ? pv : p[size_t(m.ps[1])], inF[2] ? pv : p[size_t(m.ps[2])]);
        const float uvAreaAfter = hasUv ? LodUvArea(uv[size_t(a[0])], uv[size_t(a[1])], uv[size_t(a[2])]) : 0.0f;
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
    m_Followers.clear();
    const int32_t start = m_TwinStart[size_t(u)];
    for (int32_t i = 0; i < m_TwinCount[size_t(u)]; ++i)
        for (int32_t x = m_SourcedHead[size_t(m_Index[size_t(start + i)])]; x >= 0; x = m_SourcedNext[size_t(x)])
            m_Followers.push_back(x);
    std::sort(m_Followers.begin(), m_Followers.end());
    for (int32_t i : m_Followers)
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
        pieceList.push_back(m_PieceParent[size_t(t)] < 0 ? -1 : PieceRoot(t));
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
