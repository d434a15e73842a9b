#pragma once
// Reduces a mesh for a lower level of detail by cost-ordered edge collapse.
//
// The core (SimplifyArrays and what it calls) works on plain arrays and never on
// an engine object, so a background build can run it on a worker thread
// (BuildFromTable). A merge moves no vertex: the removed vertex's corners are
// rewritten to the kept one and vertices at the same position take over the kept
// vertex's attributes; positions are snapped to a grid first so that vertices
// that share a position are found exactly.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
// Every array a reduction reads and writes. Empty normals or bone weights mean "none".
struct LodMeshArrays
{
    std::vector<OrvanEngine::Vector3> vertices;
    std::vector<OrvanEngine::Vector3> normals;
    std::vector<OrvanEngine::Vector2> uv, uv2, uv3, uv4;
    std::vector<OrvanEngine::Color32> colors32;
    std::vector<int32_t> triangles; // all submeshes, one after the other
    std::vector<OrvanEngine::BoneWeight> boneWeights;
    std::vector<OrvanEngine::Matrix4x4> bindposes; // passed through
};

struct LodCostWeights
{
    float area = 0, flatness = 0, angleChange = 0, texture = 0, areaRatio = 0, normalAngle = 0, seamCost = 0, centroid = 0;
    // Every open edge priced in full and in order, none left unpriced because it could no longer
    // win: slower, and the same result (the reference the shortcuts are held to).
    bool priceEveryEdge = false;
};

// The keyed table a background build hands to its worker and gets its results back in.
// One writer at a time; the done (or failed) entry is written last and read with acquire,
// so the other thread may read everything once it sees it.
class LodBuildTable
{
public:
    using Value = std::variant<float, bool, OrvanEngine::Bounds, std::vector<OrvanEngine::Vector3>, std::vector<OrvanEngine::Vector2>,
                               std::vector<OrvanEngine::Color32>, std::vector<int32_t>, std::vector<OrvanEngine::BoneWeight>,
                               std::vector<OrvanEngine::Matrix4x4>>;
    static constexpr const char* kQuality = "quality";
    static constexpr const char* kPieceRemoval = "pieceRemoval";
    static constexpr const char* kNormalWeight = "normalWeight";
    static constexpr const char* kUvWeight = "uvWeight";
    static constexpr const char* kSeamWeight = "seamWeight";
    static constexpr const char* kShapeWeight = "shapeWeight";
    static constexpr const char* kVertices = "vertices";
    static constexpr const char* kNormals = "normals";
    static constexpr const char* kUv = "uv";
    static constexpr const char* kUv2 = "uv2";
    static constexpr const char* kUv3 = "uv3";
    static constexpr const char* kUv4 = "uv4";
    static constexpr const char* kColors32 = "colors32";
    static constexpr const char* kTriangles = "triangles";
    static constexpr const char* kBoneWeights = "boneWeights";
    static constexpr const char* kBindposes = "bindposes";
    static constexpr const char* kSubmeshStarts = "submeshStarts";
    static constexpr const char* kBounds = "bounds";

    void Set(const std::string& key, Value value);
    bool Has(const std::string& key) const;
    // A missing key is the null-reference error, a value of another type the invalid-cast error.
    template <class T>
    T& Get(const std::string& key);
    template <class T>
    T GetOr(const std::string& key, T fallback);

    // Written last by the worker: done after a good build, failed (with why) after an error.
    void MarkDone() { m_State.store(1, std::memory_order_release); }
    void MarkFailed(std::string why);
    bool IsDone() const { return m_State.load(std::memory_order_acquire) == 1; }
    bool IsFailed() const { return m_State.load(std::memory_order_acquire) == 2; }
    bool IsFinished() const { return m_State.load(std::memory_order_acquire) != 0; }
    // Asks a running build to stop early (the program is ending); it then ends as failed.
    void Cancel() { m_Cancel.store(true, std::memory_order_relaxed); }
    const std::atomic<bool>* CancelFlag() const { return &m_Cancel; }
    const std::string& Failure() const { return m_Failure; }
    // The build's summary line; the routine that reads the results logs it on the main thread.
    void SetSummary(std::string text) { m_Summary = std::move(text); }
    const std::string& Summary() const { return m_Summary; }

private:
    std::map<std::string, Value> m_Values;
    std::string m_Failure;
    std::string m_Summary;
    std::atomic<int> m_State{0};
    std::atomic<bool> m_Cancel{false};
};

class LodMeshBuilder
{
public:
    // l = 0.12 / (quality + 0.5), then each term's share.
    static LodCostWeights ComputeCostWeights(float quality, float normalWeight, float uvWeight, float shapeWeight, float seamWeight);

    // The reduced mesh: the given one when inPlace, else a new one. An unreadable mesh is
    // logged and returned as it is; a null mesh is the null-reference error.
    static OrvanEngine::Ref<OrvanEngine::Mesh> BuildLodMesh(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, bool recalculateNormals, bool inPlace,
                                                            float quality, float pieceRemoval, float normalWeight = 1.0f, float uvWeight = 1.0f,
                                                            float shapeWeight = 1.0f, float seamWeight = 1.0f);
    static OrvanEngine::Ref<OrvanEngine::Mesh> SimplifyMesh(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, bool recalculateNormals, bool inPlace,
                                                            float quality, float pieceRemoval, const LodCostWeights& weights);
    // The worker's entry: reads the table, reduces, writes the results back, marks it done.
    static void BuildFromTable(LodBuildTable& table);
    static OrvanEngine::Ref<OrvanEngine::Mesh> CreateMesh(const LodMeshArrays& arrays, std::vector<int32_t>& submeshStarts, bool recalculateNormals);
    static void FillMesh(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, const LodMeshArrays& arrays, std::vector<int32_t>& submeshStarts,
                         bool recalculateNormals);
    // Reads a mesh into arrays with its submeshes one after the other; empty normals are
    // recalculated on the mesh first.
    static LodMeshArrays ReadMesh(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, std::vector<int32_t>& submeshStarts);

    // The core: snaps `data.vertices` in place, rewrites submeshStarts, returns the reduced arrays.
    // A set cancel flag ends it early with an error.
    static LodMeshArrays SimplifyArrays(LodMeshArrays& data, float quality, float pieceRemoval, const LodCostWeights& weights,
                                        std::vector<int32_t>& submeshStarts, const OrvanEngine::Bounds& bounds,
                                        const std::atomic<bool>* cancel = nullptr);

    // Measures.
    static float TriangleArea(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b, OrvanEngine::Vector3 c);
    static float NormalAngle(const std::vector<OrvanEngine::Vector3>& normals, int32_t i, int32_t j);
    static float StraightAngleDeviation(float angle);
    static float RightAngleDeviation(float angle);
    static bool AnyCostBelow(const float (&costs)[6], float limit);

    // The position index: vertex indices sorted by y, then z, then x; equal positions in insertion order.
    static std::vector<int32_t> BuildPositionIndex(const std::vector<OrvanEngine::Vector3>& vertices);
    static int32_t FindPosition(const std::vector<int32_t>& index, const std::vector<OrvanEngine::Vector3>& vertices, OrvanEngine::Vector3 point);
    static std::vector<int32_t> FindCoincident(const std::vector<int32_t>& index, const std::vector<OrvanEngine::Vector3>& vertices,
                                               OrvanEngine::Vector3 point);
    static std::vector<int32_t> FindInBox(const std::vector<int32_t>& index, const std::vector<OrvanEngine::Vector3>& vertices,
                                          OrvanEngine::Vector3 min, OrvanEngine::Vector3 max);

    // Drops every vertex no triangle refers to, lowering the indices above it.
    static void RemoveUnusedVertices(LodMeshArrays& arrays);
    // The same over sub-meshes held as lists of their own (the arrays' triangles unused).
    static void RemoveUnusedVertices(LodMeshArrays& arrays, std::vector<std::vector<int32_t>>& submeshes);
    // The same over a table of triangle lists, taken in the table's key order.
    template <class Key>
    static void RemoveUnusedVertices(LodMeshArrays& arrays, std::map<Key, std::vector<int32_t>>& table)
    {
        std::vector<std::vector<int32_t>> lists;
        lists.reserve(table.size());
        for (auto& entry : table)
            lists.push_back(std::move(entry.second));
        RemoveUnusedVertices(arrays, lists);
        size_t i = 0;
        for (auto& entry : table)
            entry.second = std::move(lists[i++]);
    }

    // Whether a ray from `point` along `direction` meets, within maxDistance, a triangle of a
    // vertex found in the box of halfSize around the point; triangles of vertex m itself, of
    // m's group (when skipSameGroup), facing 60 degrees or more away, or whose corners' sources
    // are all marked do not count. A hit marks m's source (when marks are given).
    static bool IsBlockedAlong(const std::vector<OrvanEngine::Vector3>& vertices, const std::vector<OrvanEngine::Vector3>& normals,
                               const std::vector<int32_t>& triangles, std::vector<bool>* marks, const std::vector<int32_t>& source,
                               const std::vector<int32_t>& index, const std::vector<std::vector<int32_t>>& triangleLists,
                               OrvanEngine::Vector3 halfSize, float maxDistance, OrvanEngine::Vector3 point, const std::vector<int32_t>& groups,
                               bool skipSameGroup, OrvanEngine::Vector3 direction, int32_t m);
    // Distance along the direction to the plane; +infinity for a ray parallel to it.
    static float RayPlaneDistance(OrvanEngine::Vector3 origin, OrvanEngine::Vector3 direction, OrvanEngine::Vector3 planePoint,
                                  OrvanEngine::Vector3 planeNormal);

    static void LogWithTime(const std::string& message);
    static std::string TimeText();

    // Inspection dumps: the title, the count, then each element numbered; logged with the
    // time and returned. A missing array is a null reference.
    template <class T>
    using ArrayRef = OrvanEngine::Ref<OrvanEngine::Array<T>>;
    static std::string DumpIndexedVectors(const std::string& title, const ArrayRef<int32_t>& indices, const ArrayRef<OrvanEngine::Vector3>& points,
                                          int32_t decimals);
    static std::string DumpVectors(const std::string& title, const std::vector<OrvanEngine::Vector3>& list, int32_t decimals);
    static std::string DumpVectors(const std::string& title, const ArrayRef<OrvanEngine::Vector3>& array, int32_t decimals);
    static std::string DumpVectors(const std::string& title, const ArrayRef<OrvanEngine::Vector2>& array, int32_t decimals);
    static std::string DumpTriangles(const std::string& title, const std::vector<int32_t>& list);
    static std::string DumpTriangles(const std::string& title, const ArrayRef<int32_t>& array);
    static std::string DumpColors(const std::string& title, const std::vector<OrvanEngine::Color32>& list);
    static std::string DumpColors(const std::string& title, const ArrayRef<OrvanEngine::Color32>& array);
    static std::string DumpInts(const std::string& title, const std::vector<int32_t>& list);
    static std::string DumpIntLists(const std::string& title, const std::vector<std::vector<int32_t>>& lists);
    static std::string DumpInts(const std::string& title, const ArrayRef<int32_t>& array);
    static std::string DumpFloats(const std::string& title, const ArrayRef<float>& array);
    static std::string DumpBools(const std::string& title, const ArrayRef<bool>& array);
    // The title and three bracketed pairs of the six numbers, one decimal each; fewer than six is an index error.
    static std::string FormatPairs(const std::string& title, const std::vector<float>& values);
};
} // namespace Game
