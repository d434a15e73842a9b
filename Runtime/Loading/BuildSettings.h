#pragma once
// The global manager (slot 10) that records what the build contains: the scene
// list in build order, feature flags, a version string, class and script
// hashes for asset-bundle checks, and the graphics APIs.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Loading/Settings/SettingsTypes.h"
#include "Runtime/Objects/GameManager.h"

class BuildSettings : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(BuildSettings, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(BuildSettings)
public:
    void AwakeAfterLoad(int awakeMode) override;

    // The build index of the first scene the name denotes (bare name or path
    // without its first folder, letters in any case); -1 when none.
    int32_t FindSceneIndex(const core::string& name) const;
    core::string GetLevelName(int32_t index) const;
    Hash128 GetClassHash(int32_t classID) const;
    Hash128 GetScriptHash(const Hash128& key) const;

    std::vector<core::string> scenes;
    std::vector<core::string> preloadedPlugins;
    std::vector<core::string> enabledVRDevices;
    bool reservedFlags[6] = {false, false, false, false, false, false};   // fields 4 to 9
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool reservedFlag13 = false;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasClusterRendering = false;
    core::string m_Version = "1.6.0";
    core::string reservedText;
    std::map<int32_t, SettingsHash128> runtimeClassHashes;
    std::map<SettingsHash128, SettingsHash128> scriptHashes;
    std::vector<int32_t> m_GraphicsAPIs;

    std::vector<core::string> levelNames;   // not stored: "level%d" per scene

protected:
    BuildSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~BuildSettings() override {}
};

BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsIfExists();
