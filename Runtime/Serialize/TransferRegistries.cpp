#include "Runtime/Serialize/TransferRegistries.h"

#include <cstring>
#include <map>
#include <utility>

#include "Runtime/Core/Utilities/StaticInitCleanup.h"

namespace
{
struct NamePairLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        const int c = std::strcmp(a.first, b.first);
        return c != 0 ? c < 0 : std::strcmp(a.second, b.second) < 0;
    }
};

struct RenameRegistry
{
    std::map<std::pair<const char*, const char*>, dynamic_array<const char*>, NamePairLess> renames;
};
struct ConversionRegistry
{
    std::map<std::pair<const char*, const char*>, ConversionFunction, NamePairLess> conversions;
};

StaticObjectHolder<RenameRegistry> s_Renames(kMemSerialization, 16, "FieldRenames", nullptr, kStaticObjectCreateOnInit, 0);

ConversionRegistry& Conversions()
{
    static ConversionRegistry registry;
    return registry;
}

// Fields whose names changed: (class, old name, new name).
const char* const kBuiltinRenames[][3] = {
    {"Camera", "is ortho graphic", "orthographic"},
    {"RenderSettings", "m_Ambient", "m_AmbientLight"},
    {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity"},
    {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
    {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
    {"MeshFilter", "m_LodMesh", "m_Mesh"},
    {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
    {"Light", "m_IndirectIntensity", "m_BounceIntensity"},
    {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
    {"CharacterInfo", "width", "advance"},
    {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
    {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
    {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
    {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
    {"LineRenderer", "m_WorldSpace", "m_UseWorldSpace"},
    {"RectTransform", "m_Position", "m_AnchoredPosition"},
    {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
    {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
    {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier"},
    {"PlayerSettings", "iPhoneBundleVersion", "bundleVersion"},
    {"PlayerSettings", "enableHWStatistics", "submitAnalytics"},
    {"AnimationClip", "m_UseCompression", "m_Compressed"},
    {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
    {"GUISkin", "customStyles", "m_CustomStyles"},
    {"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
    {"StateConstant", "m_ID", "m_PathID"},
};

void RegisterBuiltinRenames(void*)
{
    for (const auto& r : kBuiltinRenames)
        RegisterAllowedFieldRename(r[0], r[1], r[2]);
}
// After the registry itself exists (same order, registered later).
StaticInitCleanupEntry s_BuiltinRenames(&RegisterBuiltinRenames, nullptr, 0);
} // namespace

void RegisterAllowedFieldRename(const char* className, const char* oldName, const char* newName)
{
    if (!s_Renames.Exists())
        s_Renames.Create();
    dynamic_array<const char*>& olds = s_Renames.Get()->renames[{className, newName}];
    for (const char* existing : olds)
        if (std::strcmp(existing, oldName) == 0)
            return;
    olds.push_back(oldName);
}

const dynamic_array<const char*>* GetAllowedFieldRenames(const char* className, const char* newName)
{
    if (!s_Renames.Exists() || !className || !newName)
        return nullptr;
    const auto& map = s_Renames.Get()->renames;
    auto it = map.find({className, newName});
    return it == map.end() ? nullptr : &it->second;
}

void RegisterTypeTreeConversion(const char* storedType, const char* expectedType, ConversionFunction function)
{
    Conversions().conversions[{storedType, expectedType}] = function;
}

ConversionFunction FindTypeTreeConversion(const char* storedType, const char* expectedType)
{
    const auto& map = Conversions().conversions;
    if (map.empty())
        return nullptr;
    auto it = map.find({storedType, expectedType});
    return it == map.end() ? nullptr : it->second;
}

void ClearTypeTreeConversions()
{
    Conversions().conversions.clear();
}
