#pragma once
// OrvanEngine.Mesh: vertex channels, sub-mesh triangles and indices, bounds and
// normals from script code. Channels travel as arrays or lists of value types;
// a mesh that is not readable answers empty arrays after one logged error.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

namespace OrvanEngine
{
// The skin of one vertex: up to four bones and their weights, as the engine stores it.
// How one vertex follows up to four bones: four weights, then four bone indices,
// laid out as the mesh stores them.
struct BoneWeight
{
    float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
    int32_t boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;

    float get_weight0() const { return weight0; }
    void set_weight0(float v) { weight0 = v; }
    float get_weight1() const { return weight1; }
    void set_weight1(float v) { weight1 = v; }
    float get_weight2() const { return weight2; }
    void set_weight2(float v) { weight2 = v; }
    float get_weight3() const { return weight3; }
    void set_weight3(float v) { weight3 = v; }
    int32_t get_boneIndex0() const { return boneIndex0; }
    void set_boneIndex0(int32_t v) { boneIndex0 = v; }
    int32_t get_boneIndex1() const { return boneIndex1; }
    void set_boneIndex1(int32_t v) { boneIndex1 = v; }
    int32_t get_boneIndex2() const { return boneIndex2; }
    void set_boneIndex2(int32_t v) { boneIndex2 = v; }
    int32_t get_boneIndex3() const { return boneIndex3; }
    void set_boneIndex3(int32_t v) { boneIndex3 = v; }

    // Over the weights' bit patterns: +0 and -0 hash apart although they compare equal.
    int32_t GetHashCode() const;
    // Indices equal and weights equal as floats, NaN equal to NaN.
    bool Equals(const BoneWeight& other) const;
    // False for null or a boxed value of another type.
    bool Equals(const ScriptObject* other) const;
};
static_assert(sizeof(BoneWeight) == 32);

class Mesh final : public Object
{
public:
    enum class InternalShaderChannel : int32_t
    {
        Vertex = 0,
        Normal = 1,
        Color = 2,
        TexCoord0 = 3,
        TexCoord1 = 4,
        TexCoord2 = 5,
        TexCoord3 = 6,
        Tangent = 7,
    };
    enum class InternalVertexChannelType : int32_t
    {
        Float = 0,
        Color = 2,
    };

    // A new, empty native mesh.
    Mesh();
    // The engine's wrappers of its own meshes.
    struct ForNative
    {
    };
    explicit Mesh(ForNative) noexcept {}

    bool get_isReadable() const;
    int32_t get_vertexCount() const;
    int32_t get_subMeshCount() const;
    // A negative count logs an error and changes nothing.
    void set_subMeshCount(int32_t count);
    int32_t get_blendShapeCount() const;
    Bounds get_bounds() const;
    // The box the renderer culls by, set as given (a later change of the vertices computes it again).
    void set_bounds(const Bounds& bounds);
    void Clear(bool keepVertexLayout = true);
    void RecalculateBounds();
    void RecalculateNormals();
    void Optimize();

    Ref<Array<Vector3>> get_vertices() const { return GetAllocArrayFromChannel<Vector3>(InternalShaderChannel::Vertex); }
    void set_vertices(const Ref<Array<Vector3>>& v) { SetArrayForChannel(InternalShaderChannel::Vertex, v); }
    Ref<Array<Vector3>> get_normals() const { return GetAllocArrayFromChannel<Vector3>(InternalShaderChannel::Normal); }
    void set_normals(const Ref<Array<Vector3>>& v) { SetArrayForChannel(InternalShaderChannel::Normal, v); }
    Ref<Array<Vector4>> get_tangents() const { return GetAllocArrayFromChannel<Vector4>(InternalShaderChannel::Tangent); }
    void set_tangents(const Ref<Array<Vector4>>& v) { SetArrayForChannel(InternalShaderChannel::Tangent, v); }
    Ref<Array<Vector2>> get_uv() const { return GetAllocArrayFromChannel<Vector2>(InternalShaderChannel::TexCoord0); }
    void set_uv(const Ref<Array<Vector2>>& v) { SetArrayForChannel(InternalShaderChannel::TexCoord0, v); }
    Ref<Array<Vector2>> get_uv2() const { return GetAllocArrayFromChannel<Vector2>(InternalShaderChannel::TexCoord1); }
    void set_uv2(const Ref<Array<Vector2>>& v) { SetArrayForChannel(InternalShaderChannel::TexCoord1, v); }
    Ref<Array<Vector2>> get_uv3() const { return GetAllocArrayFromChannel<Vector2>(InternalShaderChannel::TexCoord2); }
    void set_uv3(const Ref<Array<Vector2>>& v) { SetArrayForChannel(InternalShaderChannel::TexCoord2, v); }
    Ref<Array<Vector2>> get_uv4() const { return GetAllocArrayFromChannel<Vector2>(InternalShaderChannel::TexCoord3); }
    void set_uv4(const Ref<Array<Vector2>>& v) { SetArrayForChannel(InternalShaderChannel::TexCoord3, v); }
    Ref<Array<Color>> get_colors() const { return GetAllocArrayFromChannel<Color>(InternalShaderChannel::Color); }
    void set_colors(const Ref<Array<Color>>& v) { SetArrayForChannel(InternalShaderChannel::Color, v); }
    Ref<Array<Color32>> get_colors32() const
    {
        return GetAllocArrayFromChannel<Color32>(InternalShaderChannel::Color, InternalVertexChannelType::Color, 1);
    }
    void set_colors32(const Ref<Array<Color32>>& v) { SetArrayForChannel(InternalShaderChannel::Color, InternalVertexChannelType::Color, 1, v); }

    // One record per vertex, or none; the bind poses of the bones the records name.
    Ref<Array<BoneWeight>> get_boneWeights() const;
    void set_boneWeights(const Ref<Array<BoneWeight>>& weights);
    Ref<Array<Matrix4x4>> get_bindposes() const;
    void set_bindposes(const Ref<Array<Matrix4x4>>& poses);

    // List forms: only the used part of the list's storage is written.
    void SetVertices(const Ref<List<Vector3>>& v) { SetListForChannel(InternalShaderChannel::Vertex, v); }
    void SetNormals(const Ref<List<Vector3>>& v) { SetListForChannel(InternalShaderChannel::Normal, v); }
    void SetTangents(const Ref<List<Vector4>>& v) { SetListForChannel(InternalShaderChannel::Tangent, v); }
    void SetColors(const Ref<List<Color32>>& v) { SetListForChannel(InternalShaderChannel::Color, InternalVertexChannelType::Color, 1, v); }
    // Sets 0 to 3; another index logs an error and writes nothing.
    void SetUVs(int32_t channel, const Ref<List<Vector2>>& uvs) { SetTexCoordList(channel, 2, uvs); }

    // Sub-mesh -1: the triangles of every sub-mesh. A bad index or an unreadable mesh
    // logs its error and answers an empty array.
    Ref<Array<int32_t>> get_triangles() const { return GetTriangles(-1); }
    void set_triangles(const Ref<Array<int32_t>>& triangles) { SetTriangles(triangles, -1); }
    Ref<Array<int32_t>> GetTriangles(int32_t submesh) const;
    Ref<Array<int32_t>> GetIndices(int32_t submesh) const;
    // Sub-mesh -1 first reduces the mesh to one sub-mesh.
    void SetTriangles(const Ref<Array<int32_t>>& triangles, int32_t submesh, bool calculateBounds = true);
    // Only the list's count of indices is written, whatever its storage holds beyond.
    void SetTriangles(const Ref<List<int32_t>>& triangles, int32_t submesh, bool calculateBounds = true);

    // The channel array family.
    static int32_t DefaultDimensionForChannel(InternalShaderChannel channel);
    static int32_t GetUVChannel(int32_t uvIndex);
    template <class T>
    static int32_t SafeLength(const Ref<List<T>>& values)
    {
        return values.IsNullReference() ? 0 : values->Count();
    }
    template <class T>
    void SetArrayForChannel(InternalShaderChannel channel, const Ref<Array<T>>& values)
    {
        const int32_t dimension = DefaultDimensionForChannel(channel);
        SetArrayForChannel(channel, InternalVertexChannelType::Float, dimension, values);
    }
    template <class T>
    void SetArrayForChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension, const Ref<Array<T>>& values)
    {
        SetArrayForChannelChecked(channel, format, dimension, values.Get(), values.IsNullReference() ? 0 : values->Length());
    }
    template <class T>
    void SetListForChannel(InternalShaderChannel channel, const Ref<List<T>>& values)
    {
        const int32_t dimension = DefaultDimensionForChannel(channel);
        SetListForChannel(channel, InternalVertexChannelType::Float, dimension, values);
    }
    template <class T>
    void SetListForChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension, const Ref<List<T>>& values)
    {
        Ref<ArrayBase> storage = ExtractArrayFromList(values.Get());
        SetArrayForChannelChecked(channel, format, dimension, storage.Get(), SafeLength(values));
    }
    template <class T>
    void SetTexCoordList(int32_t uvIndex, int32_t dimension, const Ref<List<T>>& values)
    {
        if (static_cast<uint32_t>(uvIndex) >= 4u)
        {
            LogTexCoordIndexError();
            return;
        }
        SetListForChannel(static_cast<InternalShaderChannel>(3 + uvIndex), InternalVertexChannelType::Float, dimension, values);
    }
    template <class T>
    Ref<Array<T>> GetAllocArrayFromChannel(InternalShaderChannel channel) const
    {
        return GetAllocArrayFromChannel<T>(channel, InternalVertexChannelType::Float, DefaultDimensionForChannel(channel));
    }
    template <class T>
    Ref<Array<T>> GetAllocArrayFromChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension) const
    {
        if (!get_canAccess())
        {
            PrintErrorCantAccessMesh(channel);
            return New<Array<T>>(0);
        }
        if (!HasChannel(channel))
            return New<Array<T>>(0);
        Ref<ArrayBase> result = GetAllocArrayFromChannelImpl(channel, format, dimension);
        if (result.IsNullReference())
            return nullptr;
        auto* typed = dynamic_cast<Array<T>*>(result.Get());
        if (!typed)
            RaiseInvalidCastException("Specified cast is not valid.");
        return Ref<Array<T>>(typed);
    }

    // Whether script code may read the mesh's data.
    bool get_canAccess() const;

private:
    bool HasChannel(InternalShaderChannel channel) const;
    void PrintErrorCantAccessMesh(InternalShaderChannel channel) const;
    void PrintErrorCantAccessMeshForIndices() const;
    void PrintErrorBadSubmeshIndexTriangles() const;
    void PrintErrorBadSubmeshIndexIndices() const;
    static void LogTexCoordIndexError();
    static Ref<ArrayBase> ExtractArrayFromList(const ScriptObject* list);
    void SetTrianglesImpl(int32_t submesh, const Array<int32_t>* triangles, int32_t count, bool calculateBounds);
    // Writes when the mesh may be accessed, else logs the access error of the channel.
    void SetArrayForChannelChecked(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension, const ArrayBase* values,
                                   int32_t count);
    Ref<ArrayBase> GetAllocArrayFromChannelImpl(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension) const;
    bool CheckSubmeshIndex(int32_t submesh) const;
};
} // namespace OrvanEngine
