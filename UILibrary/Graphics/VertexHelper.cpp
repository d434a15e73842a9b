/*
 * Gathers UI geometry in seven pooled lists, six parallel vertex channels and one index list, and
 * hands it to a Mesh. A vertex is the same position in all six channels, so AddVert and the quad
 * methods grow them together. The constructors take the lists from ListPool; Dispose returns them
 * and nulls the references, after which CheckLive turns further use into a raised error. The quad
 * methods reserve slots with AppendStreamSlots and write into them, while whole-stream conversions
 * go to CanvasRenderer's static functions.
 */
#include "UILibrary/Graphics/VertexHelper.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Mesh.h"
#include "UILibrary/Graphics/ObjectPool.h"

namespace OrvanEngine::UI
{
// Used by the short AddVert for vertices that come without a normal and tangent of their own.
const Vector3 VertexHelper::s_DefaultNormal{0.0f, 0.0f, -1.0f};
const Vector4 VertexHelper::s_DefaultTangent{1.0f, 0.0f, 0.0f, -1.0f};

VertexHelper::VertexHelper()
    : m_Positions(ListPool<Vector3>::Get()), m_Colors(ListPool<Color32>::Get()), m_Uv0S(ListPool<Vector2>::Get()),
      m_Uv1S(ListPool<Vector2>::Get()), m_Normals(ListPool<Vector3>::Get()), m_Tangents(ListPool<Vector4>::Get()),
      m_Indices(ListPool<int32_t>::Get())
{
}

namespace
{
// n more elements at the end of the list, grown as Add grows it; the caller writes them.
template <class T>
T* AppendStreamSlots(List<T>& list, int32_t n)
{
    const int32_t size = list.Count();
    if (list.Capacity() < size + n)
    {
        // Doubles from at least 4 until the request fits: a full list of 4 that needs 6 more
        // passes 8 and stops at 16.
        int32_t capacity = list.Capacity() == 0 ? 4 : list.Capacity() * 2;
        while (capacity < size + n)
            capacity *= 2;
        Ref<Array<T>> bigger = New<Array<T>>(capacity);
        // The bytes are copied raw, so T has to be trivially copyable.
        if (size > 0)
            std::memcpy(static_cast<void*>(bigger->Data()), list._items->Data(), sizeof(T) * size_t(size));
        list._items = bigger;
    }
    list._size = size + n;
    ++list._version;
    // Good only until the list next grows, because growing swaps in another array.
    return static_cast<T*>(list._items->Data()) + size;
}

// Emptied without rewriting the elements: nothing reads past the count.
template <class T>
void EmptyStream(List<T>& list)
{
    // The backing array stays, so refilling up to the former size needs no new allocation.
    list._size = 0;
    ++list._version;
}

// The array is held for the walk: the mesh hands out a new one per call.
template <class T>
void AppendMeshChannel(List<T>& to, const Ref<Array<T>>& from)
{
    // A null channel adds nothing and leaves its list empty. PopulateUIVertex and SetUIVertex
    // index all six channels, so they need lists of equal length.
    if (from.IsNullReference())
        return;
    for (const T& v : *from)
        to.Add(v);
}
} // namespace

// The delegated constructor has finished before this body starts, so if reading the mesh throws,
// the destructor still runs and returns the lists.
VertexHelper::VertexHelper(const Ref<Mesh>& mesh) : VertexHelper()
{
    AppendMeshChannel(*m_Positions, mesh->get_vertices());
    AppendMeshChannel(*m_Colors, mesh->get_colors32());
    AppendMeshChannel(*m_Uv0S, mesh->get_uv());
    AppendMeshChannel(*m_Uv1S, mesh->get_uv2());
    AppendMeshChannel(*m_Normals, mesh->get_normals());
    AppendMeshChannel(*m_Tangents, mesh->get_tangents());
    AppendMeshChannel(*m_Indices, mesh->GetIndices(0));
}

VertexHelper::~VertexHelper()
{
    // After an explicit Dispose the reference is null and nothing happens here; calling Dispose
    // again would raise from a destructor.
    if (!m_Positions.IsNullReference())
        Dispose();
}

void VertexHelper::CheckLive() const
{
    // One reference can stand for all seven, since Dispose nulls them together.
    if (m_Positions.IsNullReference())
        RaiseInvalidOperationException("The vertex helper was disposed.");
}

void VertexHelper::Dispose()
{
    // A second Dispose raises before any release, so no list goes back to its pool twice.
    CheckLive();
    ListPool<Vector3>::Release(m_Positions);
    ListPool<Color32>::Release(m_Colors);
    ListPool<Vector2>::Release(m_Uv0S);
    ListPool<Vector2>::Release(m_Uv1S);
    ListPool<Vector3>::Release(m_Normals);
    ListPool<Vector4>::Release(m_Tangents);
    ListPool<int32_t>::Release(m_Indices);
    // A released list can be handed out to another user, so the builder must not keep a way to
    // reach it.
    m_Positions = nullptr;
    m_Colors = nullptr;
    m_Uv0S = nullptr;
    m_Uv1S = nullptr;
    m_Normals = nullptr;
    m_Tangents = nullptr;
    m_Indices = nullptr;
}

void VertexHelper::Clear()
{
    CheckLive();
    EmptyStream(*m_Positions);
    EmptyStream(*m_Colors);
    EmptyStream(*m_Uv0S);
    EmptyStream(*m_Uv1S);
    EmptyStream(*m_Normals);
    EmptyStream(*m_Tangents);
    EmptyStream(*m_Indices);
}

int32_t VertexHelper::currentVertCount() const
{
    CheckLive();
    return m_Positions->Count();
}

int32_t VertexHelper::currentIndexCount() const
{
    CheckLive();
    return m_Indices->Count();
}

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int32_t i) const
{
    CheckLive();
    // The first channel's check raises before anything is written.
    const Vector3 position = (*m_Positions)[i];
    vertex.position = position;
    vertex.color = (*m_Colors)[i];
    vertex.uv0 = (*m_Uv0S)[i];
    vertex.uv1 = (*m_Uv1S)[i];
    vertex.normal = (*m_Normals)[i];
    vertex.tangent = (*m_Tangents)[i];
}

// Overwrites a vertex that is already there; it does not append, so i must be below
// currentVertCount.
void VertexHelper::SetUIVertex(const UIVertex& vertex, int32_t i)
{
    CheckLive();
    (*m_Positions)[i] = vertex.position;
    (*m_Colors)[i] = vertex.color;
    (*m_Uv0S)[i] = vertex.uv0;
    (*m_Uv1S)[i] = vertex.uv1;
    (*m_Normals)[i] = vertex.normal;
    (*m_Tangents)[i] = vertex.tangent;
}

void VertexHelper::FillMesh(const Ref<Mesh>& mesh)
{
    CheckLive();
    mesh->Clear();
    // The largest count that passes is 64999.
    if (m_Positions->Count() >= kMaxVertices)
        RaiseArgumentException("Mesh can not have more than 65000 vertices");
    mesh->SetVertices(m_Positions);
    mesh->SetColors(m_Colors);
    mesh->SetUVs(0, m_Uv0S);
    mesh->SetUVs(1, m_Uv1S);
    mesh->SetNormals(m_Normals);
    mesh->SetTangents(m_Tangents);
    // The array gets exactly Count elements, whereas a list's backing array can be longer than its
    // count.
    Ref<Array<int32_t>> triangles = New<Array<int32_t>>(m_Indices->Count());
    for (int32_t i = 0; i < m_Indices->Count(); ++i)
        (*triangles)[i] = (*m_Indices)[i];
    mesh->SetTriangles(triangles, 0);
    mesh->RecalculateBounds();
}

void VertexHelper::FillMesh(const Ref<Mesh>& mesh, const Ref<CanvasRenderer>& renderer)
{
    CheckLive();
    if (m_Positions->Count() >= kMaxVertices)
    {
        // SetMeshFromStreams is not reached on this path, so the mesh is cleared here to end in
        // the same state as after the other overload's error.
        mesh->Clear();
        RaiseArgumentException("Mesh can not have more than 65000 vertices");
    }
    renderer->SetMeshFromStreams(mesh, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents, m_Indices);
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent)
{
    CheckLive();
    // Every channel gets exactly one element, which keeps index i pointing at the same vertex in
    // all of them.
    m_Positions->Add(position);
    m_Colors->Add(color);
    m_Uv0S->Add(uv0);
    m_Uv1S->Add(uv1);
    m_Normals->Add(normal);
    m_Tangents->Add(tangent);
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0)
{
    AddVert(position, color, uv0, Vector2(0.0f, 0.0f), s_DefaultNormal, s_DefaultTangent);
}

void VertexHelper::AddVert(const UIVertex& v) { AddVert(v.position, v.color, v.uv0, v.uv1, v.normal, v.tangent); }

void VertexHelper::AddTriangle(int32_t idx0, int32_t idx1, int32_t idx2)
{
    // The indices are stored as given and not compared with the vertex count, so a triangle may be
    // added ahead of its vertices.
    CheckLive();
    m_Indices->Add(idx0);
    m_Indices->Add(idx1);
    m_Indices->Add(idx2);
}

void VertexHelper::AddUIVertexQuad(const UIVertex* verts, int32_t count)
{
    // Taken before the vertices go in, and currentVertCount also makes the disposed check. With 8
    // vertices present, the quad's indices become 8, 9, 10, 10, 11, 8. When count is above 4, the
    // vertices after the fourth are ignored.
    const int32_t startIndex = currentVertCount();
    if (count < 4)
    {
        // What there is goes in before the error, as one vertex at a time would.
        for (int32_t i = 0; i < count; ++i)
            AddVert(verts[i]);
        RaiseOutOfRangeException("Index was outside the bounds of the array.");
    }
    Vector3* positions = AppendStreamSlots(*m_Positions, 4);
    Color32* colors = AppendStreamSlots(*m_Colors, 4);
    Vector2* uv0 = AppendStreamSlots(*m_Uv0S, 4);
    Vector2* uv1 = AppendStreamSlots(*m_Uv1S, 4);
    Vector3* normals = AppendStreamSlots(*m_Normals, 4);
    Vector4* tangents = AppendStreamSlots(*m_Tangents, 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        positions[i] = verts[i].position;
        colors[i] = verts[i].color;
        uv0[i] = verts[i].uv0;
        uv1[i] = verts[i].uv1;
        normals[i] = verts[i].normal;
        tangents[i] = verts[i].tangent;
    }
    int32_t* indices = AppendStreamSlots(*m_Indices, 6);
    const int32_t quad[6] = {0, 1, 2, 2, 3, 0};
    for (int32_t k = 0; k < 6; ++k)
        indices[k] = startIndex + quad[k];
}

void VertexHelper::AddUIVertexQuads(const UIVertex* verts, int32_t count)
{
    CheckLive();
    // Tested before anything is written, so a bad count leaves the lists as they were.
    if (count < 0 || count % 4 != 0)
        RaiseArgumentException("The quads' vertex count must be a multiple of four.");
    if (count == 0)
        return;
    const int32_t startIndex = m_Positions->Count();
    Vector3* positions = AppendStreamSlots(*m_Positions, count);
    Color32* colors = AppendStreamSlots(*m_Colors, count);
    Vector2* uv0 = AppendStreamSlots(*m_Uv0S, count);
    Vector2* uv1 = AppendStreamSlots(*m_Uv1S, count);
    Vector3* normals = AppendStreamSlots(*m_Normals, count);
    Vector4* tangents = AppendStreamSlots(*m_Tangents, count);
    for (int32_t i = 0; i < count; ++i)
    {
        positions[i] = verts[i].position;
        colors[i] = verts[i].color;
        uv0[i] = verts[i].uv0;
        uv1[i] = verts[i].uv1;
        normals[i] = verts[i].normal;
        tangents[i] = verts[i].tangent;
    }
    // Six indices for every four vertices: 12 vertices reserve 18 slots.
    int32_t* indices = AppendStreamSlots(*m_Indices, count / 4 * 6);
    for (int32_t q = 0; q < count / 4; ++q)
    {
        // With 8 vertices present beforehand, the second quad (q = 1) starts at vertex 12 and
        // writes 12, 13, 14, 14, 15, 12 into slots 6 to 11 of the new range.
        const int32_t s0 = startIndex + 4 * q;
        int32_t* out = indices + 6 * q;
        out[0] = s0;
        out[1] = s0 + 1;
        out[2] = s0 + 2;
        out[3] = s0 + 2;
        out[4] = s0 + 3;
        out[5] = s0;
    }
}

void VertexHelper::AddUIVertexStream(const Ref<List<UIVertex>>& verts, const Ref<List<int32_t>>& indices)
{
    CheckLive();
    if (!verts.IsNullReference())
        CanvasRenderer::SplitUIVertexChannels(verts, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents);
    // Handled apart from the vertices, so either argument may be null. The values go in unchanged,
    // with no start offset added.
    if (!indices.IsNullReference())
        for (int32_t i : *indices)
            m_Indices->Add(i);
}

void VertexHelper::AddUIVertexTriangleStream(const Ref<List<UIVertex>>& verts)
{
    CheckLive();
    if (verts.IsNullReference())
        return;
    CanvasRenderer::SplitUIVertexStreams(verts, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents, m_Indices);
}

void VertexHelper::GetUIVertexStream(const Ref<List<UIVertex>>& stream) const
{
    CheckLive();
    if (stream.IsNullReference())
        return;
    CanvasRenderer::CreateUIVertexStream(stream, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents, m_Indices);
}
} // namespace OrvanEngine::UI
