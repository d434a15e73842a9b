/*
 * Holds the spline behind the ribbon and the mesh arrays the ribbon is written to. Appended knots
 * become segments only through RebuildCurve, which also measures the running lengths that sampling
 * depends on, so it must follow any change to the knots. WriteRibbonRows walks those lengths,
 * evaluates a point and a normal per row and fills one slice of a RibbonMeshBuffer, setting dirty
 * flags and reporting the box it covered. The buffer's LateUpdate later sends the flagged arrays
 * to the mesh and keeps its bounds up to date.
 */
#include "Game/Visuals/Trail/TrailCurve.h"

#include <algorithm>

#include "ScriptApi/Mathf.h"

namespace Game
{
using OrvanEngine::Vector3;

bool TrailKnot::HasNext() const { return owner && owner->NextKnot(*this) != nullptr; }

// Evaluates the segment from this knot to the next. A neighbour missing at either end of the curve
// is replaced by the nearest existing knot, so the first and last segments need no special
// formula.
Vector3 TrailKnot::PointAt(float t) const
{
    t = OrvanEngine::Mathf::Clamp01(t);
    const TrailKnot* next = owner->NextKnot(*this);
    const Vector3 p3 = next ? owner->NextKnotPosition(*next) : owner->NextKnotPosition(*this);
    return TrailCurve::CatmullRom(owner->PrevKnotPosition(*this), position, owner->NextKnotPosition(*this), p3, t);
}

Vector3 TrailKnot::NormalAt(float t) const
{
    t = OrvanEngine::Mathf::Clamp01(t);
    const TrailKnot* next = owner->NextKnot(*this);
    const Vector3 p3 = next ? owner->NextKnotNormal(*next) : normal;
    return TrailCurve::CatmullRom(owner->PrevKnotNormal(*this), normal, owner->NextKnotNormal(*this), p3, t);
}

void TrailKnot::PointAndNormalAt(float t, Vector3& point, Vector3& normalOut) const
{
    t = OrvanEngine::Mathf::Clamp01(t);
    const TrailKnot* next = owner->NextKnot(*this);
    const TrailKnot* prev = owner->PrevKnot(*this);
    const TrailKnot* after = next ? owner->NextKnot(*next) : nullptr;
    const Vector3 p0 = prev ? prev->position : position, p2 = next ? next->position : position;
    const Vector3 p3 = after ? after->position : p2;
    const Vector3 n0 = prev ? prev->normal : normal, n2 = next ? next->normal : normal;
    const Vector3 n3 = next ? (after ? after->normal : next->normal) : normal;
    // The curve's four basis weights at t, shared by the point and the normal.
    const float t2 = t * t, t3 = t2 * t;
    // The weights sum to 1. At t = 0 only w1 is 1, which gives this knot exactly, and at t = 1
    // only w2 is, which gives the next one, so adjoining segments meet. At t = 0.5 they are
    // -0.0625, 0.5625, 0.5625 and -0.0625. CatmullRom holds the same polynomial in nested form;
    // change both together.
    const float w0 = 0.5f * (-t + 2.0f * t2 - t3), w1 = 0.5f * (2.0f - 5.0f * t2 + 3.0f * t3);
    const float w2 = 0.5f * (t + 4.0f * t2 - 3.0f * t3), w3 = 0.5f * (t3 - t2);
    point = p0 * w0 + position * w1 + p2 * w2 + p3 * w3;
    normalOut = n0 * w0 + normal * w1 + n2 * w2 + n3 * w3;
}

TrailKnot& TrailCurve::AppendKnot(Vector3 position, Vector3 normal)
{
    auto knot = std::make_unique<TrailKnot>();
    knot->spanIndex = -1;
    knot->Prepare(this);
    knot->position = position;
    knot->normal = normal;
    m_Knots.push_back(std::move(knot));
    // The index must equal the knot's place in the list, because NextKnot and PrevKnot find
    // neighbours by it alone.
    m_Knots.back()->knotIndex = int32_t(m_Knots.size()) - 1;
    return *m_Knots.back();
}

// Every knot with a successor starts a segment, so 14 knots give 13. The segments are raw pointers
// into the knot list: after Clear they point at freed knots until this has run again.
void TrailCurve::RebuildCurve()
{
    m_Spans.clear();
    for (const auto& knot : m_Knots)
        if (knot->HasNext())
        {
            m_Spans.push_back(knot.get());
            knot->spanIndex = int32_t(m_Spans.size()) - 1;
        }
    MeasureLengths();
}

// Stores at each segment's start knot the straight-line distance travelled from the first knot,
// not the arc length of the spline. Segments starting at x = 0, 1 and 3 get 0, 1 and 3.
void TrailCurve::MeasureLengths()
{
    if (m_Spans.empty())
        return;
    m_Spans[0]->lengthSoFar = 0.0f;
    for (size_t i = 1; i < m_Spans.size(); ++i)
        m_Spans[i]->lengthSoFar = m_Spans[i - 1]->lengthSoFar + Vector3::Magnitude(m_Spans[i]->position - m_Spans[i - 1]->position);
}

const TrailKnot* TrailCurve::NextKnot(const TrailKnot& p) const
{
    if (m_Knots.empty() || p.knotIndex + 1 >= int32_t(m_Knots.size()))
        return nullptr;
    return m_Knots[size_t(p.knotIndex + 1)].get();
}

const TrailKnot* TrailCurve::PrevKnot(const TrailKnot& p) const
{
    if (m_Knots.empty() || p.knotIndex <= 0 || p.knotIndex > int32_t(m_Knots.size()))
        return nullptr;
    return m_Knots[size_t(p.knotIndex - 1)].get();
}

Vector3 TrailCurve::NextKnotPosition(const TrailKnot& p) const
{
    const TrailKnot* n = NextKnot(p);
    return n ? n->position : p.position;
}
Vector3 TrailCurve::PrevKnotPosition(const TrailKnot& p) const
{
    const TrailKnot* n = PrevKnot(p);
    return n ? n->position : p.position;
}
Vector3 TrailCurve::NextKnotNormal(const TrailKnot& p) const
{
    const TrailKnot* n = NextKnot(p);
    return n ? n->normal : p.normal;
}
Vector3 TrailCurve::PrevKnotNormal(const TrailKnot& p) const
{
    const TrailKnot* n = PrevKnot(p);
    return n ? n->normal : p.normal;
}

const TrailKnot& TrailCurve::SpanAtFraction(float t, float& localT) const
{
    // Fewer than two control points have no segment to sample: callers keep two or more.
    t = OrvanEngine::Mathf::Clamp01(t);
    const float target = t * m_Spans.back()->lengthSoFar;
    size_t s = 0;
    // Stops at the first segment start lying at or beyond the target, so the target falls in the
    // segment before it. With lengths 0, 1, 3 and t = 0.5 the target is 1.5, s ends at 2, and the
    // result is segment 1 with localT = (1.5 - 1) / 2 = 0.25. Coinciding knots are stepped over:
    // lengths 0, 0, 2 and target 1 also yield segment 1.
    while (s + 1 < m_Spans.size() && !(target <= m_Spans[s]->lengthSoFar))
        ++s;
    if (s == 0)
    {
        localT = 0.0f;
        return *m_Spans[0];
    }
    const TrailKnot& prev = *m_Spans[s - 1];
    const float span = m_Spans[s]->lengthSoFar - prev.lengthSoFar;
    localT = span > 0.0f ? (target - prev.lengthSoFar) / span : 0.0f;
    return prev;
}

Vector3 TrailCurve::PointAtFraction(float t) const
{
    float local = 0.0f;
    const TrailKnot& span = SpanAtFraction(t, local);
    return span.PointAt(local);
}

Vector3 TrailCurve::NormalAtFraction(float t) const
{
    float local = 0.0f;
    const TrailKnot& span = SpanAtFraction(t, local);
    return span.NormalAt(local);
}

// Nested evaluation of the cubic, one axis at a time; the result runs from p1 at t = 0 to p2 at t
// = 1, with p0 and p3 only shaping the bend.
Vector3 TrailCurve::CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t)
{
    auto one = [t](float a, float b, float c, float d) {
        return b + t * (-0.5f * a + 0.5f * c + t * (a - 2.5f * b + 2.0f * c - 0.5f * d + t * (-0.5f * a + 1.5f * b - 1.5f * c + 0.5f * d)));
    };
    return Vector3(one(p0.x, p1.x, p2.x, p3.x), one(p0.y, p1.y, p2.y, p3.y), one(p0.z, p1.z, p2.z, p3.z));
}

// The slice must hold at least 3 * rows vertices, as nothing here checks it. The curve must have
// been rebuilt since its knots last moved, or the lengths will not match the positions.
void WriteRibbonRows(const TrailCurve& curve, RibbonMeshBuffer& buffer, const BufferSlice& slice, int32_t rows, float fadeLevel, float width,
                     OrvanEngine::Color color)
{
    const int32_t r = slice.vertexStart;
    Vector3 low(0, 0, 0), high(0, 0, 0);
    // Rows run up the curve in order: the segment search goes on from the row before, and
    // one lookup serves a row's point and normal alike.
    const size_t spans = curve.SpanCount();
    if (spans == 0)
        return; // fewer than two control points: no segment to sample
    const float total = curve.Span(int32_t(spans) - 1)->lengthSoFar;
    size_t s = 0;
    bool uvsChanged = false, colorsChanged = false;
    for (int32_t i = 0; i < rows; ++i)
    {
        const float t = float(i) / float(rows);
        // Fading shortens the ribbon towards its head and leaves the colour alone. For row 30 of
        // 60 at level 0.5, t is 0.5 but the target is a quarter of the total. The texture
        // coordinate still uses t, so the whole texture is squeezed into the shorter ribbon.
        const float target = OrvanEngine::Mathf::Clamp01(t * fadeLevel) * total;
        // s is kept between rows, which works because targets never decrease from one row to the
        // next.
        while (s + 1 < spans && !(target <= curve.Span(int32_t(s))->lengthSoFar))
            ++s;
        float local = 0.0f;
        const TrailKnot* span = curve.Span(0);
        if (s > 0)
        {
            span = curve.Span(int32_t(s) - 1);
            const float length = curve.Span(int32_t(s))->lengthSoFar - span->lengthSoFar;
            local = length > 0.0f ? (target - span->lengthSoFar) / length : 0.0f;
        }
        Vector3 p, n;
        span->PointAndNormalAt(local, p, n);
        const float length = Vector3::Magnitude(n);
        // A normal too short to give a direction collapses the row onto its centre point instead
        // of dividing by almost zero.
        const Vector3 h = (length > 1e-5f ? n / length : Vector3(0, 0, 0)) * (width * 0.5f);
        const size_t v = size_t(r + 3 * i);
        buffer.vertices[v] = p + h;
        buffer.vertices[v + 1] = p;
        buffer.vertices[v + 2] = p - h;
        const OrvanEngine::Vector2 uv[3] = {OrvanEngine::Vector2(0.0f, t), OrvanEngine::Vector2(0.5f, t), OrvanEngine::Vector2(1.0f, t)};
        for (size_t k = 0; k < 3; ++k)
        {
            // Coordinates and colours seldom change: only a change is uploaded.
            if (!(buffer.uvs[v + k].x == uv[k].x && buffer.uvs[v + k].y == uv[k].y))
            {
                buffer.uvs[v + k] = uv[k];
                uvsChanged = true;
            }
            const OrvanEngine::Color& c = buffer.colors[v + k];
            if (!(c.r == color.r && c.g == color.g && c.b == color.b && c.a == color.a))
            {
                buffer.colors[v + k] = color;
                colorsChanged = true;
            }
        }
        // The middle vertex lies between the outer two on every axis.
        const Vector3 a = buffer.vertices[v], b = buffer.vertices[v + 2];
        // The first row starts the box; merging it with the initial zeros would drag the origin
        // into it.
        low = i == 0 ? Vector3::Min(a, b) : Vector3::Min(low, Vector3::Min(a, b));
        high = i == 0 ? Vector3::Max(a, b) : Vector3::Max(high, Vector3::Max(a, b));
    }
    buffer.verticesDirty = true;
    // Merged with the existing flags, since another slice of the same buffer may have set them and
    // its change still awaits upload.
    buffer.uvsDirty = buffer.uvsDirty || uvsChanged;
    buffer.colorsDirty = buffer.colorsDirty || colorsChanged;
    if (rows > 0)
        buffer.Cover(low, high);
}

// Records a box that sticks out of the current bounds, for LateUpdate to apply. Before the first
// bounds exist there is nothing to compare with, so a full computation is requested instead.
void RibbonMeshBuffer::Cover(Vector3 min, Vector3 max)
{
    if (!hasBounds)
    {
        boundsPending = true;
        return;
    }
    if (min.x < boundsMin.x || min.y < boundsMin.y || min.z < boundsMin.z || max.x > boundsMax.x || max.y > boundsMax.y || max.z > boundsMax.z)
    {
        // The first box after an upload replaces growMin and growMax, which still hold old values;
        // later ones are merged. Hence growing is set only after both lines have read it.
        growMin = growing ? Vector3::Min(growMin, min) : min;
        growMax = growing ? Vector3::Max(growMax, max) : max;
        growing = true;
    }
}

// Triangles whose three corners are all vertex 0 have no area, so the slice stops drawing while
// its range stays reserved. The slice needs a pool, which Allocate sets.
void BufferSlice::ZeroIndices()
{
    std::fill(pool->indices.begin() + indexStart, pool->indices.begin() + indexStart + indexCount, 0);
    pool->indicesDirty = true;
}

// The starting sizes, 4 vertices and 6 indices, must agree with the initial vertexCapacity and
// indexCapacity, because Allocate reasons from those counters and not from the vectors.
RibbonMeshBuffer::RibbonMeshBuffer(const OrvanEngine::Ref<OrvanEngine::Mesh>& mesh, const OrvanEngine::Ref<OrvanEngine::Material>& material)
    : vertices(4, Vector3(0, 0, 0)), indices(6, 0), uvs(4, OrvanEngine::Vector2(0, 0)), colors(4, OrvanEngine::Color(0, 0, 0, 0)),
      uv2s(4, OrvanEngine::Vector2(1, 0)), m_Mesh(mesh), m_Material(material)
{
}

// Hands out ranges from the end of the used part and never takes them back. Slices keep offsets
// rather than pointers, so they stay valid when Enlarge reallocates the vectors.
BufferSlice RibbonMeshBuffer::Allocate(int32_t vertexCount, int32_t indexCount)
{
    vertexUsed += vertexCount;
    indexUsed += indexCount;
    // The growth is the request rounded down to a multiple of 108 plus another 108, so it always
    // exceeds the request. For 180 vertices that is 180 - 72 + 108 = 216, raising the capacity
    // from 4 to 220; 708 indices add 756. Used counts thus stay below capacity.
    const int32_t extraVertices = vertexUsed < vertexCapacity ? 0 : vertexCount - vertexCount % 108 + 108;
    const int32_t extraIndices = indexUsed < indexCapacity ? 0 : indexCount - indexCount % 108 + 108;
    if (extraVertices != 0 || extraIndices != 0)
    {
        Enlarge(extraVertices, extraIndices);
        vertexCapacity += extraVertices;
        indexCapacity += extraIndices;
    }
    BufferSlice slice;
    slice.vertexStart = vertexUsed - vertexCount;
    slice.indexStart = indexUsed - indexCount;
    slice.vertexCount = vertexCount;
    slice.indexCount = indexCount;
    slice.pool = this;
    return slice;
}

void RibbonMeshBuffer::Enlarge(int32_t extraVertices, int32_t extraIndices)
{
    vertices.resize(vertices.size() + size_t(extraVertices), Vector3(0, 0, 0));
    uvs.resize(uvs.size() + size_t(extraVertices), OrvanEngine::Vector2(0, 0));
    colors.resize(colors.size() + size_t(extraVertices), OrvanEngine::Color(0, 0, 0, 0));
    // Unlike the resizes around it, assign rewrites the whole array, so values stored earlier in
    // uv2s are reset as well.
    uv2s.assign(uv2s.size() + size_t(extraVertices), OrvanEngine::Vector2(1, 0));
    indices.resize(indices.size() + size_t(extraIndices), 0);
    // A changed vertex count makes LateUpdate clear the mesh, so every array has to be marked for
    // upload again, including those whose contents did not change.
    vertexCountDirty = uv2sDirty = indicesDirty = colorsDirty = uvsDirty = verticesDirty = true;
}

namespace
{
template <class T>
OrvanEngine::Ref<OrvanEngine::Array<T>> TrailArray(const std::vector<T>& values)
{
    OrvanEngine::Ref<OrvanEngine::Array<T>> array = OrvanEngine::New<OrvanEngine::Array<T>>(int32_t(values.size()));
    std::copy(values.begin(), values.end(), array->begin());
    return array;
}
} // namespace

void RibbonMeshBuffer::LateUpdate(float deltaTime, int32_t frame)
{
    // With several trails sharing a buffer, the first call in a frame uploads for all of them.
    // Anything written after it waits for the next frame.
    if (frame == lastUploadFrame)
        return;
    lastUploadFrame = frame;
    // The mesh is emptied before arrays of a new length go in, and positions precede the triangles
    // that index them.
    if (vertexCountDirty)
        m_Mesh->Clear();
    m_Mesh->set_vertices(TrailArray(vertices));
    if (uvsDirty)
        m_Mesh->set_uv(TrailArray(uvs));
    if (uv2sDirty)
        m_Mesh->set_uv2(TrailArray(uv2s));
    if (colorsDirty)
        m_Mesh->set_colors(TrailArray(colors));
    if (indicesDirty)
        m_Mesh->set_triangles(TrailArray(indices));
    // Bounds once a period and at the first upload; between them a user that wrote outside
    // the bounds grows them by its box, which every vertex still lies in, without a pass
    // over the whole buffer.
    boundsTimer += deltaTime;
    // The cheap path, skipped when a full computation is due in this same call. It can only
    // enlarge the bounds; the periodic pass below is what shrinks them again.
    if (growing && !(boundsTimer > boundsPeriod || boundsPending))
    {
        boundsMin = Vector3::Min(boundsMin, growMin);
        boundsMax = Vector3::Max(boundsMax, growMax);
        // Takes centre and size, not corners: -1 to 3 on an axis becomes centre 1 and size 4.
        m_Mesh->set_bounds(OrvanEngine::Bounds((boundsMin + boundsMax) * 0.5f, boundsMax - boundsMin));
        ++boundsGrowths;
    }
    // Cleared on both paths, as the full pass below makes any recorded box obsolete.
    growing = false;
    if (boundsTimer > boundsPeriod || boundsPending)
    {
        m_Mesh->RecalculateBounds();
        const OrvanEngine::Bounds b = m_Mesh->get_bounds();
        boundsMin = b.get_min();
        boundsMax = b.get_max();
        hasBounds = true;
        boundsTimer = 0.0f;
        boundsPending = false;
    }
    // The flags drop only after every array has been sent; from here on, writers have to set them
    // again for their changes to reach the mesh.
    vertexCountDirty = uv2sDirty = indicesDirty = colorsDirty = uvsDirty = verticesDirty = false;
    ++uploads;
}
} // namespace Game
