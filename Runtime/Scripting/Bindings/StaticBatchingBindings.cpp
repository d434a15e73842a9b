/*
 * Merges many meshes into one in two steps. The first call creates a mesh, fills its vertices and
 * returns it; the second takes a combined mesh, writes its indices and completes it, so it has to
 * come after the vertices. Both first turn the script records into CombineInstance lists,
 * resolving mesh IDs on the way.
 */
#include "Runtime/Scripting/Bindings/StaticBatchingBindings.h"

#include <cstring>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Serialize/PPtr.h"
#include "ScriptApi/StaticBatching.h"

namespace
{
using OrvanEngine::Array;
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;
using ScriptMeshInstance = OrvanEngine::MeshSubsetCombineUtility::MeshInstance;
using ScriptSubMeshInstance = OrvanEngine::MeshSubsetCombineUtility::SubMeshInstance;

Matrix4x4f StaticBatchMatrix(const OrvanEngine::Matrix4x4& m)
{
    Matrix4x4f out;
    // Copies the 16 floats in the order they lie in, so both matrix types must store their
    // elements alike.
    std::memcpy(out.GetPtr(), &m, sizeof(float) * 16);
    return out;
}
Vector4f StaticBatchVector(const OrvanEngine::Vector4& v) { return Vector4f(v.x, v.y, v.z, v.w); }
// ID 0 stands for no mesh and is not looked up.
Mesh* MeshByID(int32_t id) { return id ? PPtr<Mesh>::FromInstanceID(id) : nullptr; }

Ref<ScriptObject> StaticBatchingUtility_InternalCombineVertices(const Array<ScriptMeshInstance>* meshes, const OrvanEngine::String* name)
{
    std::vector<CombineInstance> records;
    if (meshes)
    {
        records.reserve(static_cast<size_t>(meshes->Length()));
        for (const ScriptMeshInstance& m : *meshes)
        {
            CombineInstance r;
            r.mesh = MeshByID(m.meshInstanceID);
            r.extraStreamsMesh = MeshByID(m.additionalVertexStreamsMeshInstanceID);
            r.transform = StaticBatchMatrix(m.transform);
            r.lightmapScaleOffset = StaticBatchVector(m.lightmapScaleOffset);
            r.realtimeLightmapScaleOffset = StaticBatchVector(m.realtimeLightmapScaleOffset);
            // A record is added even when its mesh did not resolve, so the list keeps the length
            // and order of the script array.
            records.push_back(r);
        }
    }
    Mesh* combined = CreateObjectFromCode<Mesh>();
    const std::string text = binding::UTF8(name);
    CombineVertices(records, *combined, text.c_str(), true);
    return GetScriptingObjectFor(combined);
}

void StaticBatchingUtility_InternalCombineIndices(const Array<ScriptSubMeshInstance>* subMeshes, const ScriptObject* combinedMesh)
{
    Mesh& combined = binding::NativeOf<Mesh>(combinedMesh);
    std::vector<CombineInstance> records;
    if (subMeshes)
    {
        records.reserve(static_cast<size_t>(subMeshes->Length()));
        for (const ScriptSubMeshInstance& s : *subMeshes)
        {
            CombineInstance r;
            r.mesh = MeshByID(s.meshInstanceID);
            r.subMeshIndex = s.subMeshIndex;
            // The script's offset is signed and must not be negative: -1 would turn into
            // 4294967295.
            r.vertexOffset = static_cast<uint32_t>(s.vertexOffset);
            r.transform = StaticBatchMatrix(s.transform);
            records.push_back(r);
        }
    }
    CombineIndices(records, combined, false, true);
    // The flags are set once the indices are in and before AwakeAfterLoad, so that call sees the
    // mesh in its final state.
    combined.SetIsReadable(false);
    combined.SetKeepIndices(true);
    combined.AwakeAfterLoad(kDefaultAwakeFromLoad);
}
} // namespace

void RegisterStaticBatchingBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.StaticBatchingUtility::InternalCombineVertices", &StaticBatchingUtility_InternalCombineVertices);
    RegisterInternalCall("OrvanEngine.StaticBatchingUtility::InternalCombineIndices", &StaticBatchingUtility_InternalCombineIndices);
}
