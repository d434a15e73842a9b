/*
 * Translates built-in shader parameter names into small integer indices and back, separately for
 * object matrices, vectors, matrices and textures. The constant name lists fix each index by
 * position; Build adds the aliases and array names on top and sorts everything by name, so that a
 * lookup is a binary search. The tables are shared by all threads and are built by
 * InitBuiltinShaderParamNames or, failing that, by the first call that needs them. Cleanup deletes
 * them, and a later lookup builds them again.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    // Position is the index, so the order has to agree with the kBuiltin constants and with the
    // numbers in kObjectMatrixAliases. A list shorter than its count would leave null pointers at
    // the end, which Build would turn into std::string.
    const char* const kObjectMatrixNames[kBuiltinObjectMatrixCount] = {
        "glstate_matrix_mvp", "glstate_matrix_modelview0", "orvan_ObjectToWorld", "orvan_WorldToObject",
        "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0"};

    // kMatrixAliases and kMatrixArrays refer to these positions by number: orvan_WorldToShadow0 is
    // 6 and orvan_WorldToLight is 15. Inserting a name in the middle means renumbering both.
    const char* const kMatrixNames[kBuiltinMatrixCount] = {
        "glstate_matrix_projection", "orvan_MatrixV", "orvan_MatrixInvV", "orvan_MatrixVP", "orvan_WorldToCamera", "orvan_CameraToWorld",
        "orvan_WorldToShadow0", "orvan_WorldToShadow1", "orvan_WorldToShadow2", "orvan_WorldToShadow3", "orvan_LightmapMatrix", "orvan_Projector",
        "orvan_ProjectorDistance", "orvan_ProjectorClip", "orvan_GUIClipTextureMatrix", "orvan_WorldToLight", "orvan_CameraProjection",
        "orvan_CameraInvProjection", "orvan_ProbeVolumeWorldToObject"};

    const char* const kTextureNames[kBuiltinTextureCount] = {
        "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "blackCube", "lightmap", "orvan_Lightmap",
        "orvan_LightmapInd", "orvan_DynamicLightmap", "orvan_DynamicDirectionality", "orvan_DynamicNormal", "_DitherMaskLOD", "_DitherMaskLOD2D",
        "orvan_RandomRotation16", "orvan_NHxRoughness", "orvan_SpecCube0", "orvan_SpecCube1", "_PlanarReflectionTex0", "_PlanarReflectionTex1",
        "_PlanarReflectionTex2", "orvan_ProbeVolumeSH"};

    // Vector names in index order; a "#n" entry expands to n names with digits 0..n-1.
    const char* const kVectorNamePatterns[] = {
        "orvan_LightColor#8", "orvan_LightPosition#8", "orvan_SpotDirection#8", "orvan_LightAtten#8", "orvan_VertexLightParams",
        "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos", "orvan_WorldTransformParams",
        "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "orvan_OrthoParams", "_LightPositionRange", "orvan_Ambient", "orvan_LightmapFade",
        "_ShadowOffsets#4", "_LightShadowData", "orvan_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar", "orvan_ShadowSplitSpheres#4",
        "orvan_ShadowSplitSqRadii", "orvan_ShadowCascadeScales", "orvan_ShadowFadeCenterAndType", "orvan_LODFade", "orvan_LightmapST",
        "orvan_DynamicLightmapST", "orvan_SHAr", "orvan_SHAg", "orvan_SHAb", "orvan_SHBr", "orvan_SHBg", "orvan_SHBb", "orvan_SHC", "_Time",
        "_SinTime", "_CosTime", "_PiTime", "orvan_DeltaTime", "orvan_4LightPosX0", "orvan_4LightPosY0", "orvan_4LightPosZ0", "orvan_4LightAtten0",
        "orvan_FogStart", "orvan_FogEnd", "orvan_FogDensity", "orvan_FogColor", "orvan_FogParams", "orvan_ColorSpaceGrey", "orvan_ColorSpaceDouble",
        "orvan_ColorSpaceLuminance", "orvan_NPOTScale", "orvan_CameraWorldClipPlanes#6", "orvan_AmbientSky", "orvan_AmbientEquator",
        "orvan_AmbientGround", "orvan_ColorSpaceDielectricSpec", "_PlanarReflection#3", "_PlanarReflectionTangent#3",
        "_PlanarReflectionBiTangent#3", "orvan_IndirectSpecColor", "orvan_SpecCube0_HDR", "orvan_SpecCube0_BoxMax", "orvan_SpecCube0_BoxMin",
        "orvan_SpecCube0_ProbePosition", "orvan_SpecCube1_HDR", "orvan_SpecCube1_BoxMax", "orvan_SpecCube1_BoxMin",
        "orvan_SpecCube1_ProbePosition", "orvan_BillboardNormal", "orvan_BillboardTangent", "orvan_BillboardCameraParams", "orvan_ProbeVolumeMin",
        "orvan_ProbeVolumeSizeInv", "orvan_ProbeVolumeParams", "orvan_StereoEyeIndex"};

    // A further name for an index that already has one. Lookups accept it, but the name getters
    // keep returning the primary name.
    struct Alias
    {
        const char* name;
        int index;
    };
    // The bare name of a run of consecutive indices, first to first + size - 1.
    struct ArrayName
    {
        const char* name;
        int first;
        int size;
    };

    // The indices count expanded names, not pattern entries: four patterns of 8 put the light
    // colours at 0, positions at 8, spot directions at 16 and attenuations at 24, so
    // glstate_light2_position is 8 + 2 = 10.
    const Alias kVectorAliases[] = {
        {"glstate_light0_diffuse", 0}, {"glstate_light1_diffuse", 1}, {"glstate_light2_diffuse", 2}, {"glstate_light3_diffuse", 3},
        {"glstate_light0_position", 8}, {"glstate_light1_position", 9}, {"glstate_light2_position", 10}, {"glstate_light3_position", 11},
        {"glstate_light0_attenuation", 24}, {"glstate_light1_attenuation", 25}, {"glstate_light2_attenuation", 26}, {"glstate_light3_attenuation", 27},
        {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18},
        {"glstate_light3_spotDirection", 19}};
    // Each first must be the expanded index of the pattern's digit 0. For _ShadowOffsets that is
    // 45: 4 x 8 = 32 light vectors, then 13 single names. A new vector placed before one of these
    // shifts it and must be followed here.
    const ArrayName kVectorArrays[] = {{"orvan_LightColor", 0, 8}, {"orvan_LightPosition", 8, 8}, {"orvan_SpotDirection", 16, 8},
                                       {"orvan_LightAtten", 24, 8}, {"_ShadowOffsets", 45, 4}, {"orvan_ShadowSplitSpheres", 53, 4},
                                       {"orvan_CameraWorldClipPlanes", 88, 6}};
    const Alias kMatrixAliases[] = {{"_World2Shadow", 6}, {"_World2Shadow0", 6}, {"_World2Shadow1", 7}, {"_World2Shadow2", 8},
                                    {"_World2Shadow3", 9}, {"orvan_World2Shadow", 6}, {"orvan_World2Shadow0", 6}, {"orvan_World2Shadow1", 7},
                                    {"orvan_World2Shadow2", 8}, {"orvan_World2Shadow3", 9}, {"_WorldToCamera", 4}, {"_CameraToWorld", 5},
                                    {"_GUIClipTextureMatrix", 14}, {"_LightMatrix0", 15}, {"_Projector", 11}, {"_ProjectorDistance", 12},
                                    {"_ProjectorClip", 13}};
    const ArrayName kMatrixArrays[] = {{"orvan_WorldToShadow", 6, 4}};
    const Alias kObjectMatrixAliases[] = {{"_Object2World", 2}, {"_World2Object", 3}};

    struct Entry
    {
        std::string name;
        int index;
    };
    // Name lookup for one kind of parameter. Entries are added in any order, then sorted once;
    // Find relies on that order. arraySizes is indexed by parameter index, not by entry, and stays
    // empty for object matrices and textures.
    struct Table
    {
        std::vector<Entry> entries;
        std::vector<uint16_t> arraySizes;

        void Add(const std::string& name, int index) { entries.push_back({name, index}); }
        void Sort()
        {
            // Byte order by strcmp, the same comparison Find uses; a different order here would
            // make the binary search miss names.
            std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return std::strcmp(a.name.c_str(), b.name.c_str()) < 0; });
        }
        // Exact, case-sensitive match; name must not be null. On a miss the result is false and
        // index keeps the caller's value.
        bool Find(const char* name, int& index) const
        {
            auto it = std::lower_bound(entries.begin(), entries.end(), name,
                                       [](const Entry& e, const char* n) { return std::strcmp(e.name.c_str(), n) < 0; });
            // lower_bound gives the first entry not less than name, which may be a different,
            // later name, so equality is checked separately.
            if (it == entries.end() || std::strcmp(it->name.c_str(), name) != 0)
                return false;
            index = it->index;
            return true;
        }
    };

    struct Tables
    {
        Table objectMatrices, vectors, matrices, textures;
        std::vector<std::string> vectorNames;
    };
    // Published once built; lookups from any thread read it without the lock.
    std::atomic<Tables*> s_Tables{nullptr};
    // Serialises building and deleting, so two threads that both find no tables still build only
    // one set.
    std::mutex s_TablesMutex;

    Tables* Build()
    {
        Tables* t = new Tables;
        for (int i = 0; i < kBuiltinObjectMatrixCount; ++i)
            t->objectMatrices.Add(kObjectMatrixNames[i], i);
        for (const Alias& a : kObjectMatrixAliases)
            t->objectMatrices.Add(a.name, a.index);

        for (const char* pattern : kVectorNamePatterns)
        {
            // The digits after '#' are the count and must end the pattern: "_ShadowOffsets#4"
            // gives base "_ShadowOffsets" and the names _ShadowOffsets0 to _ShadowOffsets3.
            const char* hash = std::strchr(pattern, '#');
            if (!hash)
            {
                t->vectorNames.push_back(pattern);
                continue;
            }
            const std::string base(pattern, hash);
            for (int i = 0, n = std::atoi(hash + 1); i < n; ++i)
                t->vectorNames.push_back(base + std::to_string(i));
        }
        for (int i = 0; i < static_cast<int>(t->vectorNames.size()); ++i)
            t->vectors.Add(t->vectorNames[i], i);
        // Every vector starts with size 1, and only the first element of an array is raised below.
        // orvan_LightColor and orvan_LightColor0 both find index 0 with size 8, while
        // orvan_LightColor1 finds index 1 with size 1.
        t->vectors.arraySizes.assign(kBuiltinVectorCount, 1);
        for (const Alias& a : kVectorAliases)
            t->vectors.Add(a.name, a.index);
        for (const ArrayName& a : kVectorArrays)
        {
            t->vectors.Add(a.name, a.first);
            t->vectors.arraySizes[a.first] = static_cast<uint16_t>(a.size);
        }

        for (int i = 0; i < kBuiltinMatrixCount; ++i)
            t->matrices.Add(kMatrixNames[i], i);
        t->matrices.arraySizes.assign(kBuiltinMatrixCount, 1);
        for (const Alias& a : kMatrixAliases)
            t->matrices.Add(a.name, a.index);
        for (const ArrayName& a : kMatrixArrays)
        {
            t->matrices.Add(a.name, a.first);
            t->matrices.arraySizes[a.first] = static_cast<uint16_t>(a.size);
        }

        for (int i = 0; i < kBuiltinTextureCount; ++i)
            t->textures.Add(kTextureNames[i], i);

        // Must come after the last Add, since the tables are searched as soon as they are
        // published.
        t->objectMatrices.Sort();
        t->vectors.Sort();
        t->matrices.Sort();
        t->textures.Sort();
        return t;
    }

    const Tables& Get()
    {
        // Acquire pairs with the release store in InitBuiltinShaderParamNames, so a thread that
        // sees the pointer also sees the filled tables.
        Tables* t = s_Tables.load(std::memory_order_acquire);
        if (!t)
        {
            InitBuiltinShaderParamNames();
            t = s_Tables.load(std::memory_order_acquire);
        }
        return *t;
    }
}

void InitBuiltinShaderParamNames()
{
    std::lock_guard<std::mutex> lock(s_TablesMutex);
    // Checked again under the lock because another thread may have built the tables while this one
    // waited; repeated calls therefore do nothing. Relaxed is enough here, as the mutex already
    // orders the accesses.
    if (!s_Tables.load(std::memory_order_relaxed))
        s_Tables.store(Build(), std::memory_order_release);
}

// No lookup may be running on another thread, since readers hold no lock. Pointers obtained from
// GetBuiltinVectorName end here too. Calling it with no tables built is harmless.
void CleanupBuiltinShaderParamNames()
{
    std::lock_guard<std::mutex> lock(s_TablesMutex);
    delete s_Tables.exchange(nullptr);
}

bool FindBuiltinObjectMatrix(const char* name, int& index) { return Get().objectMatrices.Find(name, index); }
bool FindBuiltinVector(const char* name, int& index) { return Get().vectors.Find(name, index); }
bool FindBuiltinMatrix(const char* name, int& index) { return Get().matrices.Find(name, index); }
bool FindBuiltinTexture(const char* name, int& index) { return Get().textures.Find(name, index); }

// An index out of range gives 0, distinct from the 1 of a plain vector, and does not build the
// tables.
uint16_t GetBuiltinVectorArraySize(int index)
{
    return index >= 0 && index < kBuiltinVectorCount ? Get().vectors.arraySizes[index] : 0;
}

uint16_t GetBuiltinMatrixArraySize(int index)
{
    return index >= 0 && index < kBuiltinMatrixCount ? Get().matrices.arraySizes[index] : 0;
}

const char* GetBuiltinObjectMatrixName(int index) { return index >= 0 && index < kBuiltinObjectMatrixCount ? kObjectMatrixNames[index] : nullptr; }
// Vector names are the expanded strings owned by the tables, so this getter may trigger the build
// and its result lasts only until cleanup. The other three return string literals, valid for the
// whole run.
const char* GetBuiltinVectorName(int index) { return index >= 0 && index < kBuiltinVectorCount ? Get().vectorNames[index].c_str() : nullptr; }
const char* GetBuiltinMatrixName(int index) { return index >= 0 && index < kBuiltinMatrixCount ? kMatrixNames[index] : nullptr; }
const char* GetBuiltinTextureName(int index) { return index >= 0 && index < kBuiltinTextureCount ? kTextureNames[index] : nullptr; }
