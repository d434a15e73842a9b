#pragma once
// The mesh builder of the user interface: one pooled list per vertex channel and
// a triangle index list, which a graphic fills, its mesh effects rewrite, and
// FillMesh finally copies into the engine mesh its canvas renderer draws.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/UIVertex.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace OrvanEngine
{
class Mesh;
class CanvasRenderer;
}

namespace OrvanEngine::UI
{
class VertexHelper
{
public:
    static constexpr int32_t kMaxVertices = 65000;

    VertexHelper();
    // The mesh's channels and its first sub-mesh's indices.
    explicit VertexHelper(const Ref<Mesh>& mesh);
    ~VertexHelper();
    VertexHelper(const VertexHelper&) = delete;
    VertexHelper& operator=(const VertexHelper&) = delete;

    void Clear();
    int32_t currentVertCount() const;
    int32_t currentIndexCount() const;
    void PopulateUIVertex(UIVertex& vertex, int32_t i) const;
    void SetUIVertex(const UIVertex& vertex, int32_t i);
    // Raises an argument error at 65000 vertices or more, leaving the mesh cleared.
    void FillMesh(const Ref<Mesh>& mesh);
    // FillMesh, then the mesh given to the renderer, in one engine call; the same error.
    void FillMesh(const Ref<Mesh>& mesh, const Ref<CanvasRenderer>& renderer);
    // Gives the lists back to their pools; the builder holds none afterwards.
    void Dispose();

    void AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent);
    void AddVert(Vector3 position, Color32 color, Vector2 uv0);
    void AddVert(const UIVertex& v);
    void AddTriangle(int32_t idx0, int32_t idx1, int32_t idx2);
    void AddUIVertexQuad(const UIVertex* verts, int32_t count);
    // Consecutive quads (count a multiple of four), each added as AddUIVertexQuad adds one.
    void AddUIVertexQuads(const UIVertex* verts, int32_t count);
    // The vertex channels become the stream's; the indices are appended.
    void AddUIVertexStream(const Ref<List<UIVertex>>& verts, const Ref<List<int32_t>>& indices);
    // The stream read as a plain triangle list replaces everything.
    void AddUIVertexTriangleStream(const Ref<List<UIVertex>>& verts);
    // One record per index, in index order.
    void GetUIVertexStream(const Ref<List<UIVertex>>& stream) const;

    static const Vector3 s_DefaultNormal;
    static const Vector4 s_DefaultTangent;

private:
    void CheckLive() const;

    Ref<List<Vector3>> m_Positions;
    Ref<List<Color32>> m_Colors;
    Ref<List<Vector2>> m_Uv0S;
    Ref<List<Vector2>> m_Uv1S;
    Ref<List<Vector3>> m_Normals;
    Ref<List<Vector4>> m_Tangents;
    Ref<List<int32_t>> m_Indices;
};
} // namespace OrvanEngine::UI
