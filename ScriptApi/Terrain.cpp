/*
 * Gives script code its view of terrains by forwarding each read to an engine internal call. The
 * static limits share one TerrainLimits record that Limits() fills on first use, while the
 * instance getters ask the engine again each time and pass the object itself as the first
 * argument. Vectors come back through an out pointer, arrays and numbers as plain results.
 * RegisterTerrainClasses describes both classes to the script image.
 */
#include "ScriptApi/Terrain.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
using detail::WrapperAs;

namespace
{
// Limits() fills this by position, so the order of the fields must match the order of its eight
// calls. Two swapped int32_t fields would still compile and silently exchange their values.
struct TerrainLimits
{
    int32_t maximumResolution;
    int32_t minimumDetailResolutionPerPatch;
    int32_t maximumDetailResolutionPerPatch;
    int32_t maximumDetailPatchCount;
    int32_t minimumAlphamapResolution;
    int32_t maximumAlphamapResolution;
    int32_t minimumBaseMapResolution;
    int32_t maximumBaseMapResolution;
};

int32_t AskLimit(const char* name)
{
    // Each is called once, so its wrapper is not kept.
    InternalCall<int32_t()> ic{name};
    return ic();
}

// The class's static construction: the eight calls in their order, once.
const TerrainLimits& Limits()
{
    // A braced list is evaluated left to right, which fixes the call order. If one call throws,
    // the static stays uninitialised and the next use starts again from the first call.
    static const TerrainLimits limits{
        AskLimit("OrvanEngine.TerrainData::Internal_GetMaximumResolution()"),
        AskLimit("OrvanEngine.TerrainData::Internal_GetMinimumDetailResolutionPerPatch()"),
        AskLimit("OrvanEngine.TerrainData::Internal_GetMaximumDetailResolutionPerPatch()"),
        AskLimit("OrvanEngine.TerrainData::Internal_GetMaximumDetailPatchCount()"),
        AskLimit("OrvanEngine.TerrainData::Internal_GetMinimumAlphamapResolution()"),
        AskLimit("OrvanEngine.TerrainData::Internal_GetMaximumAlphamapResolution()"),
        AskLimit("OrvanEngine.TerrainData::Internal_GetMinimumBaseMapResolution()"),
        AskLimit("OrvanEngine.TerrainData::Internal_GetMaximumBaseMapResolution()"),
    };
    return limits;
}
} // namespace

// Reading any one of these limits for the first time makes all eight engine calls; later reads
// only load a field.
int32_t TerrainData::get_maximumResolution() { return Limits().maximumResolution; }
int32_t TerrainData::get_minimumDetailResolutionPerPatch() { return Limits().minimumDetailResolutionPerPatch; }
int32_t TerrainData::get_maximumDetailResolutionPerPatch() { return Limits().maximumDetailResolutionPerPatch; }
int32_t TerrainData::get_maximumDetailPatchCount() { return Limits().maximumDetailPatchCount; }
int32_t TerrainData::get_minimumAlphamapResolution() { return Limits().minimumAlphamapResolution; }
int32_t TerrainData::get_maximumAlphamapResolution() { return Limits().maximumAlphamapResolution; }
int32_t TerrainData::get_minimumBaseMapResolution() { return Limits().minimumBaseMapResolution; }
int32_t TerrainData::get_maximumBaseMapResolution() { return Limits().maximumBaseMapResolution; }

int32_t TerrainData::get_heightmapWidth() const
{
    // The instance is passed as an explicit first argument, although the signature text does not
    // list it.
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.TerrainData::get_heightmapWidth()"};
    return ic(this);
}

int32_t TerrainData::get_heightmapHeight() const
{
    static InternalCall<int32_t(const ScriptObject*)> ic{"OrvanEngine.TerrainData::get_heightmapHeight()"};
    return ic(this);
}

Vector3 TerrainData::get_heightmapScale() const
{
    // The struct is written through a pointer, matching the Vector3& in the name. Starting from
    // Vector3{} means the result is defined even where the call writes nothing.
    static InternalCall<void(const ScriptObject*, Vector3*)> ic{"OrvanEngine.TerrainData::INTERNAL_get_heightmapScale(OrvanEngine.Vector3&)"};
    Vector3 out{};
    ic(this, &out);
    return out;
}

Vector3 TerrainData::get_size() const
{
    static InternalCall<void(const ScriptObject*, Vector3*)> ic{"OrvanEngine.TerrainData::INTERNAL_get_size(OrvanEngine.Vector3&)"};
    Vector3 out{};
    ic(this, &out);
    return out;
}

Ref<ArrayBase> TerrainData::GetHeights(int32_t xBase, int32_t yBase, int32_t width, int32_t height) const
{
    // The result is typed as ArrayBase because the block has two dimensions, rows by columns, and
    // is not an Array<float>.
    static InternalCall<Ref<ArrayBase>(const ScriptObject*, int32_t, int32_t, int32_t, int32_t)> ic{
        "OrvanEngine.TerrainData::GetHeights(System.Int32,System.Int32,System.Int32,System.Int32)"};
    return ic(this, xBase, yBase, width, height);
}

Ref<Array<TreeInstance>> TerrainData::get_treeInstances() const
{
    static InternalCall<Ref<Array<TreeInstance>>(const ScriptObject*)> ic{"OrvanEngine.TerrainData::get_treeInstances()"};
    return ic(this);
}

Ref<Array<Ref<TreePrototype>>> TerrainData::get_treePrototypes() const
{
    static InternalCall<Ref<Array<Ref<TreePrototype>>>(const ScriptObject*)> ic{"OrvanEngine.TerrainData::get_treePrototypes()"};
    return ic(this);
}

Ref<TerrainData> Terrain::get_terrainData() const
{
    // The engine call is typed to return a plain ScriptObject, and WrapperAs turns that into the
    // TerrainData reference.
    static InternalCall<Ref<ScriptObject>(const ScriptObject*)> ic{"OrvanEngine.Terrain::get_terrainData()"};
    return WrapperAs<TerrainData>(ic(this));
}

Vector3 Terrain::GetPosition() const
{
    // Unlike the INTERNAL_get_ names above, this signature lists the Terrain itself as a
    // parameter; the C++ call has the same shape either way.
    static InternalCall<void(const ScriptObject*, Vector3*)> ic{"OrvanEngine.Terrain::INTERNAL_CALL_GetPosition(OrvanEngine.Terrain,OrvanEngine.Vector3&)"};
    Vector3 out{};
    ic(this, &out);
    return out;
}

void RegisterTerrainClasses(ScriptImageBuilder& img)
{
    // Each Base must agree with the C++ base class in the header: Object for the data, Behaviour
    // for the terrain.
    img.Class<TerrainData>("OrvanEngine", "TerrainData", kScriptClassSealed).Base<Object>();
    img.Class<Terrain>("OrvanEngine", "Terrain", kScriptClassSealed).Base<Behaviour>();
}
} // namespace OrvanEngine
