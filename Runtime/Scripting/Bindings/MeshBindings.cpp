// The internal calls of OrvanEngine.Mesh.
#include "Runtime/Scripting/Bindings/MeshBindings.h"

#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

using OrvanEngine::Array;
using OrvanEngine::ArrayBase;
using OrvanEngine::Ref;
using OrvanEngine::RegisterInternalCall;
using OrvanEngine::ScriptObject;
using binding::NativeOf;

namespace
{
// The array's first count elements, checked against what the array holds.
const void* Elements(const ArrayBase* array, int32_t count, size_t elementSize)
{
    if (!array)
        return nullptr;
    if (array->ElementSize() != elementSize || array->HasReferenceElements())
        OrvanEngine::RaiseArgumentException("The array's elements are %zu bytes; this channel takes %zu.", array->ElementSize(), elementSize);
    if (count < 0 || count > array->Length())
        OrvanEngine::RaiseArgumentException("The count %d is outside the array's %d elements.", count, array->Length());
    return array->Data();
}

template <class T>
Ref<ArrayBase> ChannelArray(const Mesh& mesh, int channel, int dimension)
{
    const int32_t n = int32_t(mesh.GetVertexCount());
    Ref<Array<T>> out = OrvanEngine::New<Array<T>>(n);
    if (n <= 0)
        return out;
    // Floats stored with the asked dimension copy straight across (one block when packed);
    // anything else converts component by component.
    const VertexData& vd = mesh.GetVertexData();
    if (vd.HasChannel(channel) && vd.GetData() && vd.GetChannel(channel).format == kChannelFormatFloat && vd.GetChannel(channel).dimension == dimension)
    {
        const uint8_t* p = vd.GetChannelPointer(channel);
        const uint32_t stride = vd.GetChannelStride(channel);
        uint8_t* dst = reinterpret_cast<uint8_t*>(out->begin());
        if (stride == sizeof(T))
            std::memcpy(dst, p, sizeof(T) * size_t(n));
        else
            for (int32_t i = 0; i < n; ++i)
                std::memcpy(dst + size_t(i) * sizeof(T), p + size_t(i) * stride, sizeof(T));
        return out;
    }
    if (!ExtractChannelAsFloats(vd, channel, dimension, reinterpret_cast<float*>(out->begin())))
        std::memset(out->begin(), 0, sizeof(T) * size_t(n));
    return out;
}

const char* const kChannelNames[] = {"vertices", "normals", "colors", "uv", "uv2", "uv3", "uv4", "tangents"};

Mesh& M(const ScriptObject* self) { return NativeOf<Mesh>(self); }

void Internal_Create(ScriptObject* self)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    AttachScriptingWrapper(self, mesh);
}

void Clear(const ScriptObject* self, bool keepVertexLayout) { M(self).Clear(keepVertexLayout); }
bool get_isReadable(const ScriptObject* self) { return M(self).IsReadable(); }
bool get_canAccess(const ScriptObject* self) { return M(self).IsReadable(); }

void PrintErrorCantAccessMesh(const ScriptObject* self, int32_t channel)
{
    const Mesh& mesh = M(self);
    const char* name = channel >= 0 && channel < 8 ? kChannelNames[channel] : "";
    ErrorStringObject(FormatString("Not allowed to access %s on mesh '%s'", name, mesh.GetName()).c_str(), mesh.GetInstanceID());
}

void PrintErrorCantAccessMeshForIndices(const ScriptObject* self)
{
    const Mesh& mesh = M(self);
    ErrorStringObject(FormatString("Not allowed to access triangles/indices on mesh '%s'", mesh.GetName()).c_str(), mesh.GetInstanceID());
}

// Null-safe: a null or dead mesh is logged with instance ID 0.
void PrintErrorBadSubmeshIndexTriangles(const ScriptObject* self)
{
    ::Object* mesh = binding::NativeOrNull(self);
    ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", mesh ? mesh->GetInstanceID() : 0);
}

void PrintErrorBadSubmeshIndexIndices(const ScriptObject* self)
{
    ::Object* mesh = binding::NativeOrNull(self);
    ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", mesh ? mesh->GetInstanceID() : 0);
}

void SetArrayForChannelImpl(const ScriptObject* self, int32_t channel, int32_t format, int32_t dimension, const ArrayBase* array, int32_t count)
{
    SetMeshArrayForChannel(M(self), channel, format, dimension, array, count);
}

Ref<ArrayBase> GetAllocArrayFromChannelImpl(const ScriptObject* self, int32_t channel, int32_t format, int32_t dimension)
{
    return GetMeshArrayFromChannel(M(self), channel, format, dimension);
}

bool HasChannel(const ScriptObject* self, int32_t channel)
{
    if (channel < 0 || channel >= 8)
        return false;
    return M(self).GetVertexData().HasChannel(channel);
}

Ref<ArrayBase> ExtractArrayFromList(const ScriptObject* list)
{
    const auto* l = dynamic_cast<const OrvanEngine::ListBase*>(list);
    return l ? l->_items : Ref<ArrayBase>();
}

Ref<Array<int32_t>> GetTrianglesImpl(const ScriptObject* self, int32_t submesh) { return GetMeshTriangles(M(self), submesh); }
Ref<Array<int32_t>> GetIndicesImpl(const ScriptObject* self, int32_t submesh) { return GetMeshIndices(M(self), submesh); }

bool SetTrianglesImpl(const ScriptObject* self, int32_t submesh, const Array<int32_t>* array, int32_t count, bool calculateBounds)
{
    return SetMeshTriangles(M(self), submesh, array, count, calculateBounds);
}

int32_t get_blendShapeCount(const ScriptObject* self) { return int32_t(M(self).GetBlendShapeData().channels.size()); }

void INTERNAL_get_bounds(const ScriptObject* self, OrvanEngine::Bounds* out)
{
    const AABB& box = M(self).GetLocalAABB();
    out->center = OrvanEngine::Vector3(box.m_Center.x, box.m_Center.y, box.m_Center.z);
    out->extents = OrvanEngine::Vector3(box.m_Extent.x, box.m_Extent.y, box.m_Extent.z);
}

void INTERNAL_set_bounds(const ScriptObject* self, const OrvanEngine::Bounds* in)
{
    M(self).SetBounds(AABB(Vector3f(in->center.x, in->center.y, in->center.z), Vector3f(in->extents.x, in->extents.y, in->extents.z)));
}

void RecalculateBounds(const ScriptObject* self)
{
    Mesh& mesh = M(self);
    if (!mesh.IsReadable())
    {
        ErrorStringObject(FormatString("Not allowed to call RecalculateBounds() on mesh '%s'", mesh.GetName()).c_str(), mesh.GetInstanceID());
        return;
    }
    mesh.RecalculateBoundsAndNotify();
}

void RecalculateNormals(const ScriptObject* self)
{
    Mesh& mesh = M(self);
    if (!mesh.IsReadable())
    {
        ErrorStringObject(FormatString("Not allowed to call RecalculateNormals() on mesh '%s'", mesh.GetName()).c_str(), mesh.GetInstanceID());
        return;
    }
    mesh.RecalculateNormals();
}

void Optimize(const ScriptObject*) {}

static_assert(sizeof(OrvanEngine::BoneWeight) == sizeof(BoneInfluence) && sizeof(OrvanEngine::Matrix4x4) == sizeof(Matrix4x4f),
              "the script records are the engine's, byte for byte");

Ref<Array<OrvanEngine::BoneWeight>> get_boneWeights(const ScriptObject* self)
{
    const std::vector<BoneInfluence>& skin = M(self).GetBoneWeights();
    Ref<Array<OrvanEngine::BoneWeight>> out = OrvanEngine::New<Array<OrvanEngine::BoneWeight>>(int32_t(skin.size()));
    if (!skin.empty())
        std::memcpy(static_cast<void*>(out->begin()), skin.data(), skin.size() * sizeof(BoneInfluence));
    return out;
}

void set_boneWeights(const ScriptObject* self, const Array<OrvanEngine::BoneWeight>* weights)
{
    M(self).SetBoneWeights(weights ? reinterpret_cast<const BoneInfluence*>(weights->begin()) : nullptr, weights ? size_t(weights->Length()) : 0);
}

Ref<Array<OrvanEngine::Matrix4x4>> get_bindposes(const ScriptObject* self)
{
    const std::vector<Matrix4x4f>& poses = M(self).GetBindposes();
    Ref<Array<OrvanEngine::Matrix4x4>> out = OrvanEngine::New<Array<OrvanEngine::Matrix4x4>>(int32_t(poses.size()));
    if (!poses.empty())
        std::memcpy(out->begin(), poses.data(), poses.size() * sizeof(Matrix4x4f));
    return out;
}

void set_bindposes(const ScriptObject* self, const Array<OrvanEngine::Matrix4x4>* poses)
{
    M(self).SetBindposes(poses ? reinterpret_cast<const Matrix4x4f*>(poses->begin()) : nullptr, poses ? size_t(poses->Length()) : 0);
}

int32_t get_vertexCount(const ScriptObject* self) { return int32_t(M(self).GetVertexCount()); }
int32_t get_subMeshCount(const ScriptObject* self) { return M(self).GetSubMeshCount(); }

void set_subMeshCount(const ScriptObject* self, int32_t count)
{
    Mesh& mesh = M(self);
    if (count < 0)
    {
        ErrorStringObject("subMeshCount can't be set to negative value", mesh.GetInstanceID());
        return;
    }
    mesh.SetSubMeshCount(count, true);
}
} // namespace

void SetMeshArrayForChannel(Mesh& mesh, int32_t channel, int32_t format, int32_t dimension, const ArrayBase* array, int32_t count)
{
    switch (channel)
    {
    case kShaderChannelVertex:
        mesh.SetVertices(static_cast<const Vector3f*>(Elements(array, count, 12)), size_t(count));
        return;
    case kShaderChannelNormal:
        mesh.SetNormals(static_cast<const Vector3f*>(Elements(array, count, 12)), size_t(count));
        return;
    case kShaderChannelColor:
        if (format != 0)
            mesh.SetColors32(static_cast<const ColorRGBA32*>(Elements(array, count, 4)), size_t(count));
        else
            mesh.SetColors(static_cast<const ColorRGBAf*>(Elements(array, count, 16)), size_t(count));
        return;
    case kShaderChannelTangent:
        mesh.SetTangents(static_cast<const Vector4f*>(Elements(array, count, 16)), size_t(count));
        return;
    default:
        break;
    }
    if (channel >= kShaderChannelTexCoord0 && channel <= kShaderChannelTexCoord0 + 3 && dimension >= 2 && dimension <= 4)
        mesh.SetUVs(channel - kShaderChannelTexCoord0, static_cast<const float*>(Elements(array, count, size_t(dimension) * 4)), dimension, size_t(count));
}

Ref<ArrayBase> GetMeshArrayFromChannel(const Mesh& mesh, int32_t channel, int32_t format, int32_t dimension)
{
    const int32_t n = int32_t(mesh.GetVertexCount());
    if (channel == kShaderChannelColor)
    {
        if (format != 0)
        {
            Ref<Array<OrvanEngine::Color32>> out = OrvanEngine::New<Array<OrvanEngine::Color32>>(n);
            if (n > 0)
                mesh.GetColors32(reinterpret_cast<ColorRGBA32*>(out->begin()));
            return out;
        }
        Ref<Array<OrvanEngine::Color>> out = OrvanEngine::New<Array<OrvanEngine::Color>>(n);
        if (n > 0)
            mesh.GetColorsAsFloat4(reinterpret_cast<ColorRGBAf*>(out->begin()));
        return out;
    }
    if (channel < 0 || channel >= kShaderChannelCount)
        return nullptr;
    switch (dimension)
    {
    case 2:
        return ChannelArray<OrvanEngine::Vector2>(mesh, channel, 2);
    case 3:
        return ChannelArray<OrvanEngine::Vector3>(mesh, channel, 3);
    case 4:
        return ChannelArray<OrvanEngine::Vector4>(mesh, channel, 4);
    default:
        return nullptr;
    }
}

Ref<Array<int32_t>> CopyToScriptIntArray(const std::vector<uint32_t>& values)
{
    Ref<Array<int32_t>> out = OrvanEngine::New<Array<int32_t>>(int32_t(values.size()));
    if (!values.empty())
        std::memcpy(out->begin(), values.data(), values.size() * sizeof(uint32_t));
    return out;
}

Ref<Array<int32_t>> GetMeshTriangles(const Mesh& mesh, int32_t submesh)
{
    std::vector<uint32_t> indices;
    if (submesh == -1)
        mesh.GetAllTriangles(indices);
    else
        mesh.GetTriangles(indices, submesh);
    return CopyToScriptIntArray(indices);
}

Ref<Array<int32_t>> GetMeshIndices(const Mesh& mesh, int32_t submesh)
{
    std::vector<uint32_t> indices;
    mesh.GetIndices(indices, submesh);
    return CopyToScriptIntArray(indices);
}

bool SetMeshTriangles(Mesh& mesh, int32_t submesh, const Array<int32_t>* array, int32_t count, bool calculateBounds)
{
    const void* indices = Elements(array, count, 4);
    if (submesh == -1)
    {
        mesh.SetSubMeshCount(1, true);
        submesh = 0;
    }
    return mesh.SetIndices(indices, uint32_t(count), submesh, kPrimitiveTriangles, calculateBounds ? 4u : 36u);
}

void RegisterMeshBindings()
{
    RegisterInternalCall("OrvanEngine.Mesh::Internal_Create", &Internal_Create);
    RegisterInternalCall("OrvanEngine.Mesh::Clear", &Clear);
    RegisterInternalCall("OrvanEngine.Mesh::get_isReadable", &get_isReadable);
    RegisterInternalCall("OrvanEngine.Mesh::get_canAccess", &get_canAccess);
    RegisterInternalCall("OrvanEngine.Mesh::PrintErrorCantAccessMesh", &PrintErrorCantAccessMesh);
    RegisterInternalCall("OrvanEngine.Mesh::PrintErrorCantAccessMeshForIndices", &PrintErrorCantAccessMeshForIndices);
    RegisterInternalCall("OrvanEngine.Mesh::PrintErrorBadSubmeshIndexTriangles", &PrintErrorBadSubmeshIndexTriangles);
    RegisterInternalCall("OrvanEngine.Mesh::PrintErrorBadSubmeshIndexIndices", &PrintErrorBadSubmeshIndexIndices);
    RegisterInternalCall("OrvanEngine.Mesh::SetArrayForChannelImpl", &SetArrayForChannelImpl);
    RegisterInternalCall("OrvanEngine.Mesh::GetAllocArrayFromChannelImpl", &GetAllocArrayFromChannelImpl);
    RegisterInternalCall("OrvanEngine.Mesh::HasChannel", &HasChannel);
    RegisterInternalCall("OrvanEngine.Mesh::ExtractArrayFromList", &ExtractArrayFromList);
    RegisterInternalCall("OrvanEngine.Mesh::GetTrianglesImpl", &GetTrianglesImpl);
    RegisterInternalCall("OrvanEngine.Mesh::GetIndicesImpl", &GetIndicesImpl);
    RegisterInternalCall("OrvanEngine.Mesh::SetTrianglesImpl", &SetTrianglesImpl);
    RegisterInternalCall("OrvanEngine.Mesh::get_blendShapeCount", &get_blendShapeCount);
    RegisterInternalCall("OrvanEngine.Mesh::INTERNAL_get_bounds", &INTERNAL_get_bounds);
    RegisterInternalCall("OrvanEngine.Mesh::INTERNAL_set_bounds", &INTERNAL_set_bounds);
    RegisterInternalCall("OrvanEngine.Mesh::RecalculateBounds", &RecalculateBounds);
    RegisterInternalCall("OrvanEngine.Mesh::RecalculateNormals", &RecalculateNormals);
    RegisterInternalCall("OrvanEngine.Mesh::Optimize", &Optimize);
    RegisterInternalCall("OrvanEngine.Mesh::get_vertexCount", &get_vertexCount);
    RegisterInternalCall("OrvanEngine.Mesh::get_subMeshCount", &get_subMeshCount);
    RegisterInternalCall("OrvanEngine.Mesh::set_subMeshCount", &set_subMeshCount);
    RegisterInternalCall("OrvanEngine.Mesh::get_boneWeights", &get_boneWeights);
    RegisterInternalCall("OrvanEngine.Mesh::set_boneWeights", &set_boneWeights);
    RegisterInternalCall("OrvanEngine.Mesh::get_bindposes", &get_bindposes);
    RegisterInternalCall("OrvanEngine.Mesh::set_bindposes", &set_bindposes);
}
