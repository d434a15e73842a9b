/*
 * Gives script code read access to terrain data and terrains. Each call that takes an object first
 * resolves and checks it through Data or TerrainOf, then asks the terrain module, and answers
 * zeros, null or an empty array when no module is installed. The resolving comes first, so a dead
 * or wrong object raises with or without a module. Lists are copied into new script arrays, so
 * changing them does not change the terrain.
 */
#include "Runtime/Scripting/Bindings/TerrainBindings.h"

#include <cstring>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Graphics/Terrain/TerrainModule.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Serialize/PPtr.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Terrain.h"

namespace
{
using OrvanEngine::Array;
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;

// get_treeInstances copies whole records with memcpy and relies on this. The assert compares sizes
// only, so fields that are reordered on one side must be reordered on the other.
static_assert(sizeof(OrvanEngine::TreeInstance) == sizeof(TerrainTreeInstanceRecord), "script and engine tree instances share their layout");

::Object& NativeOfClass(const ScriptObject* self, int32_t classID, const char* name)
{
    ::Object* native = OrvanEngine::GetNativeOrRaise(self);
    // The module takes a plain Object reference and so cannot tell the classes apart by type; this
    // check is what keeps a Terrain from being passed where TerrainData is meant. The name is used
    // only for the message.
    if (!native->IsDerivedFrom(classID)) [[unlikely]]
        OrvanEngine::RaiseInvalidCastException("The object is not a %s.", name);
    return *native;
}
::Object& Data(const ScriptObject* self) { return NativeOfClass(self, ClassID(TerrainData), "TerrainData"); }
::Object& TerrainOf(const ScriptObject* self) { return NativeOfClass(self, ClassID(Terrain), "Terrain"); }

void Copy(const Vector3f& v, OrvanEngine::Vector3* out) { *out = OrvanEngine::Vector3(v.x, v.y, v.z); }

// The limits from here to GetMaximumBaseMapResolution are constants that need neither an object
// nor the module, so they can be asked before a terrain exists.
int32_t GetMaximumResolution() { return 34816; }
int32_t GetMinimumDetailResolutionPerPatch() { return 8; }
int32_t GetMaximumDetailResolutionPerPatch() { return 1000; }
int32_t GetMaximumDetailPatchCount() { return 10000; }
int32_t GetMinimumAlphamapResolution() { return 16; }
int32_t GetMaximumAlphamapResolution() { return 2048; }
int32_t GetMinimumBaseMapResolution() { return 16; }
int32_t GetMaximumBaseMapResolution() { return 2048; }

int32_t get_heightmapWidth(const ScriptObject* self)
{
    ::Object& d = Data(self);
    ITerrainModule* m = GetTerrainModule();
    // The width is counted in samples, and GetHeights uses the same number as its upper bound.
    return m ? m->GetHeightmapWidth(d) : 0;
}
int32_t get_heightmapHeight(const ScriptObject* self)
{
    ::Object& d = Data(self);
    ITerrainModule* m = GetTerrainModule();
    return m ? m->GetHeightmapHeight(d) : 0;
}
void INTERNAL_get_heightmapScale(const ScriptObject* self, OrvanEngine::Vector3* out)
{
    ::Object& d = Data(self);
    ITerrainModule* m = GetTerrainModule();
    Copy(m ? m->GetHeightmapScale(d) : Vector3f(0, 0, 0), out);
}
void INTERNAL_get_size(const ScriptObject* self, OrvanEngine::Vector3* out)
{
    ::Object& d = Data(self);
    ITerrainModule* m = GetTerrainModule();
    Copy(m ? m->GetSize(d) : Vector3f(0, 0, 0), out);
}

Ref<OrvanEngine::ArrayBase> GetHeights(const ScriptObject* self, int32_t xBase, int32_t yBase, int32_t width, int32_t height)
{
    ::Object& d = Data(self);
    ITerrainModule* m = GetTerrainModule();
    // Without a module the map counts as 0 by 0, so a request that covers at least one sample is
    // refused below.
    const int64_t mapWidth = m ? m->GetHeightmapWidth(d) : 0;
    const int64_t mapHeight = m ? m->GetHeightmapHeight(d) : 0;
    // In 64 bits: a base near the top of the range must not wrap back inside the map.
    const int64_t xEnd = int64_t(xBase) + width, yEnd = int64_t(yBase) + height;
    // The ends are exclusive. On a map 513 wide, a base of 500 with width 13 ends at 513 and is
    // accepted, while width 14 is refused.
    if (xBase < 0 || yBase < 0 || xEnd < 0 || yEnd < 0 || xEnd > mapWidth || yEnd > mapHeight)
        OrvanEngine::RaiseArgumentException("Trying to access out-of-bounds terrain height information.");
    // The height is the first dimension, so script code indexes the result by row and then by
    // column.
    Ref<OrvanEngine::ArrayBase> heights = OrvanEngine::NewArray2D(OrvanEngine::ScriptTypeOf<float>()->GetClass(), height, width);
    // An empty request gets its empty array with nothing copied. The module is tested again
    // because such a request passes the bounds check even without one.
    if (m && heights->Length() > 0)
        m->CopyNormalizedHeights(d, xBase, yBase, width, height, static_cast<float*>(heights->Data()));
    return heights;
}

Ref<Array<OrvanEngine::TreeInstance>> get_treeInstances(const ScriptObject* self)
{
    ::Object& d = Data(self);
    ITerrainModule* m = GetTerrainModule();
    // The module's list is held in a local copy, so the array's length and the bytes copied into
    // it come from the same list.
    const std::vector<TerrainTreeInstanceRecord> trees = m ? m->GetTreeInstances(d) : std::vector<TerrainTreeInstanceRecord>();
    Ref<Array<OrvanEngine::TreeInstance>> out = OrvanEngine::New<Array<OrvanEngine::TreeInstance>>(static_cast<int32_t>(trees.size()));
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (!trees.empty())
        std::memcpy(out->begin(), trees.data(), sizeof(TerrainTreeInstanceRecord) * trees.size());
    return out;
}

Ref<Array<Ref<OrvanEngine::TreePrototype>>> get_treePrototypes(const ScriptObject* self)
{
    ::Object& d = Data(self);
    ITerrainModule* m = GetTerrainModule();
    const std::vector<TerrainTreePrototypeInfo> prototypes = m ? m->GetTreePrototypes(d) : std::vector<TerrainTreePrototypeInfo>();
    Ref<Array<Ref<OrvanEngine::TreePrototype>>> out = OrvanEngine::New<Array<Ref<OrvanEngine::TreePrototype>>>(static_cast<int32_t>(prototypes.size()));
    for (size_t i = 0; i < prototypes.size(); ++i)
    {
        // Each call makes new prototype objects, so two calls never return the same ones and
        // script code cannot compare them by reference.
        Ref<OrvanEngine::TreePrototype> p = OrvanEngine::New<OrvanEngine::TreePrototype>();
        // Looked up by ID: a prefab that is gone (or another kind of object) reads null.
        const Ref<ScriptObject> prefab = ScriptingObjectForInstanceID(prototypes[i].prefab);
        // The null test comes first because GetCachedNative is called through the reference. The
        // class is then checked on the native object, as the static_cast to GameObject checks
        // nothing itself.
        if (::Object* native = prefab.IsNullReference() ? nullptr : prefab->GetCachedNative(); native && native->IsDerivedFrom(ClassID(GameObject)))
            p->m_Prefab = Ref<OrvanEngine::GameObject>(static_cast<OrvanEngine::GameObject*>(prefab.Get()));
        // The entry is filled and kept even when its prefab is gone, so the positions in the array
        // stay those of the engine's list.
        p->m_BendFactor = prototypes[i].bendFactor;
        (*out)[static_cast<int32_t>(i)] = p;
    }
    return out;
}

Ref<ScriptObject> Terrain_get_terrainData(const ScriptObject* self)
{
    ::Object& t = TerrainOf(self);
    // The module answers with an instance ID, not a pointer, so the data is looked up at the
    // moment of the call.
    ITerrainModule* m = GetTerrainModule();
    ::Object* data = m ? PPtr<::Object>::FromInstanceID(m->GetTerrainData(t)) : nullptr;
    // The look-up accepts any class of object, so the class is tested before a wrapper is handed
    // out; anything but TerrainData reads as null.
    return data && data->IsDerivedFrom(ClassID(TerrainData)) ? GetScriptingObjectFor(data) : Ref<ScriptObject>();
}

void Terrain_INTERNAL_CALL_GetPosition(const ScriptObject* self, OrvanEngine::Vector3* out)
{
    ::Object& t = TerrainOf(self);
    ITerrainModule* m = GetTerrainModule();
    // Without a module the position reads as the origin, which script code cannot tell from a
    // terrain that really stands there.
    Copy(m ? m->GetPosition(t) : Vector3f(0, 0, 0), out);
}
} // namespace

// The functions without a prefix belong to TerrainData and those that start with Terrain_ to
// Terrain. Registering one under the other class would make its class check raise on each call
// that passes an object.
void RegisterTerrainBindings()
{
    using OrvanEngine::RegisterInternalCall;
    RegisterInternalCall("OrvanEngine.TerrainData::Internal_GetMaximumResolution", &GetMaximumResolution);
    RegisterInternalCall("OrvanEngine.TerrainData::Internal_GetMinimumDetailResolutionPerPatch", &GetMinimumDetailResolutionPerPatch);
    RegisterInternalCall("OrvanEngine.TerrainData::Internal_GetMaximumDetailResolutionPerPatch", &GetMaximumDetailResolutionPerPatch);
    RegisterInternalCall("OrvanEngine.TerrainData::Internal_GetMaximumDetailPatchCount", &GetMaximumDetailPatchCount);
    RegisterInternalCall("OrvanEngine.TerrainData::Internal_GetMinimumAlphamapResolution", &GetMinimumAlphamapResolution);
    RegisterInternalCall("OrvanEngine.TerrainData::Internal_GetMaximumAlphamapResolution", &GetMaximumAlphamapResolution);
    RegisterInternalCall("OrvanEngine.TerrainData::Internal_GetMinimumBaseMapResolution", &GetMinimumBaseMapResolution);
    RegisterInternalCall("OrvanEngine.TerrainData::Internal_GetMaximumBaseMapResolution", &GetMaximumBaseMapResolution);
    RegisterInternalCall("OrvanEngine.TerrainData::get_heightmapWidth", &get_heightmapWidth);
    RegisterInternalCall("OrvanEngine.TerrainData::get_heightmapHeight", &get_heightmapHeight);
    RegisterInternalCall("OrvanEngine.TerrainData::INTERNAL_get_heightmapScale", &INTERNAL_get_heightmapScale);
    RegisterInternalCall("OrvanEngine.TerrainData::INTERNAL_get_size", &INTERNAL_get_size);
    RegisterInternalCall("OrvanEngine.TerrainData::GetHeights", &GetHeights);
    RegisterInternalCall("OrvanEngine.TerrainData::get_treeInstances", &get_treeInstances);
    RegisterInternalCall("OrvanEngine.TerrainData::get_treePrototypes", &get_treePrototypes);
    RegisterInternalCall("OrvanEngine.Terrain::get_terrainData", &Terrain_get_terrainData);
    RegisterInternalCall("OrvanEngine.Terrain::INTERNAL_CALL_GetPosition", &Terrain_INTERNAL_CALL_GetPosition);
}
