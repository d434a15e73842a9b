#pragma once
// The swing trail's ribbon: a uniform Catmull-Rom spline through control points
// that carry a position and a normal, sampled by a share of its length, and a
// growable set of mesh arrays several users reserve ranges in, uploaded to one
// mesh once a frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "ScriptApi/Color.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class TrailCurve;

struct TrailKnot
{
    OrvanEngine::Vector3 position{0, 0, 0};
    OrvanEngine::Vector3 normal{0, 0, 0};
    int32_t knotIndex = -1;
    int32_t spanIndex = 0;
    float lengthSoFar = 0.0f;
    TrailCurve* owner = nullptr;

    void Prepare(TrailCurve* curve)
    {
        owner = curve;
        spanIndex = -1;
    }
    bool HasNext() const;
    OrvanEngine::Vector3 PointAt(float t) const;
    OrvanEngine::Vector3 NormalAt(float t) const;
    // Both at once, the neighbours looked up once.
    void PointAndNormalAt(float t, OrvanEngine::Vector3& point, OrvanEngine::Vector3& normal) const;
};

class TrailCurve
{
public:
    TrailCurve() = default;
    TrailCurve(const TrailCurve&) = delete; // knots point back at their curve
    TrailCurve& operator=(const TrailCurve&) = delete;

    TrailKnot& AppendKnot(OrvanEngine::Vector3 position, OrvanEngine::Vector3 normal);
    // Empties the control points only; the segments stay until the next rebuild.
    void Clear() { m_Knots.clear(); }
    void RebuildCurve();
    void MeasureLengths();
    const TrailKnot* NextKnot(const TrailKnot& p) const;
    const TrailKnot* PrevKnot(const TrailKnot& p) const;
    OrvanEngine::Vector3 NextKnotPosition(const TrailKnot& p) const;
    OrvanEngine::Vector3 PrevKnotPosition(const TrailKnot& p) const;
    OrvanEngine::Vector3 NextKnotNormal(const TrailKnot& p) const;
    OrvanEngine::Vector3 PrevKnotNormal(const TrailKnot& p) const;
    // The segment whose length span holds t (clamped to [0, 1]) times the curve's length.
    const TrailKnot& SpanAtFraction(float t, float& localT) const;
    OrvanEngine::Vector3 PointAtFraction(float t) const;
    OrvanEngine::Vector3 NormalAtFraction(float t) const;
    static OrvanEngine::Vector3 CatmullRom(OrvanEngine::Vector3 p0, OrvanEngine::Vector3 p1, OrvanEngine::Vector3 p2, OrvanEngine::Vector3 p3,
                                           float t);

    TrailKnot& Knot(size_t i) { return *m_Knots[i]; }
    size_t KnotCount() const { return m_Knots.size(); }
    size_t SpanCount() const { return m_Spans.size(); }
    const TrailKnot* Span(int32_t i) const { return i < 0 || size_t(i) >= m_Spans.size() ? nullptr : m_Spans[size_t(i)]; }

    int32_t rowCount = 20;

private:
    // Knots live on the heap so that segments may point at them while the list grows.
    std::vector<std::unique_ptr<TrailKnot>> m_Knots;
    std::vector<TrailKnot*> m_Spans;
};

class RibbonMeshBuffer;

struct BufferSlice
{
    int32_t vertexStart = 0, indexStart = 0, vertexCount = 0, indexCount = 0;
    RibbonMeshBuffer* pool = nullptr;
    void ZeroIndices();
};

// Writes a ribbon's rows into its slice: rows evenly along the share fadeLevel of the
// curve's length (the last at (rows - 1) / rows), three vertices each across the curve's
// normal, width apart; returns the box the written vertices lie in through low and high.
void WriteRibbonRows(const TrailCurve& curve, RibbonMeshBuffer& buffer, const BufferSlice& slice, int32_t rows, float fadeLevel, float width,
                     OrvanEngine::Color color);

class RibbonMeshBuffer
{
public:
    RibbonMeshBuffer(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, const OrvanEngine::Ref<OrvanEngine::Material>& material);

    BufferSlice Allocate(int32_t vertexCount, int32_t indexCount);
    BufferSlice AllocateRibbon(int32_t pointCount) { return Allocate(2 * pointCount, 6 * pointCount - 6); }
    void Enlarge(int32_t extraVertices, int32_t extraIndices);
    // Uploads what changed (positions always), once a frame however many users call it.
    void LateUpdate(float deltaTime, int32_t frame);
    void RecalculateBounds() { m_Mesh->RecalculateBounds(); }
    // A user's written vertices lie in this box: outside the bounds last computed, the next
    // upload computes them again, whatever the period (the renderer would be culled).
    void Cover(OrvanEngine::Vector3 min, OrvanEngine::Vector3 max);
    const OrvanEngine::Ref<OrvanEngine::Material>& get_material() const { return m_Material; }
    const OrvanEngine::Ref<OrvanEngine::Mesh>& get_mesh() const { return m_Mesh; }

    std::vector<OrvanEngine::Vector3> vertices;
    std::vector<int32_t> indices;
    std::vector<OrvanEngine::Vector2> uvs;
    std::vector<OrvanEngine::Color> colors;
    std::vector<OrvanEngine::Vector2> uv2s;
    bool indicesDirty = true, colorsDirty = true, uvsDirty = true, verticesDirty = true, uv2sDirty = true;
    int32_t vertexCapacity = 4, vertexUsed = 0, indexCapacity = 6, indexUsed = 0;
    bool boundsPending = true;
    bool vertexCountDirty = false;
    float boundsPeriod = 1.0f;
    float boundsTimer = 0.0f;
    int32_t uploads = 0; // meshes written so far (what a frame costs is one)
    int32_t lastUploadFrame = -1;
    bool hasBounds = false;
    OrvanEngine::Vector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
    // Boxes users wrote outside the bounds in since the last upload.
    bool growing = false;
    OrvanEngine::Vector3 growMin{0, 0, 0}, growMax{0, 0, 0};
    int32_t boundsGrowths = 0;

private:
    OrvanEngine::Ref<OrvanEngine::Mesh> m_Mesh;
    OrvanEngine::Ref<OrvanEngine::Material> m_Material;
};
} // namespace Game
