#pragma once
// Builds the player data folder from the text descriptions under Assets/:
//   Assets/ProjectSettings/GlobalGameManagers.json  the global managers, by class name,
//                                                   each an object of serialized field names;
//   Assets/Scenes/<name>.scene.json                 each scene listed in BuildSettings.scenes
//                                                   ("Assets/Scenes/<name>.scene"), written as level<i>.
// A scene's script component is {"class": "MonoBehaviour", "script": "Namespace.Class", ...}:
// its remaining keys are serialized field names, the script's own fields among them.
// Output: <bundle>/Data/globalgamemanagers, <bundle>/Data/level<i>, optionally packed into
// <bundle>/Data/data.orvan3d, and <bundle>/Info.json.
#include <string>
#include <vector>

struct DataBuildOptions
{
    std::string assetsFolder;
    std::string bundleFolder;
    bool archive = false;
    // More bundles of the same assets, each with its own scene list in place of
    // BuildSettings.scenes: the resources are made once for all of them.
    struct SceneBundle
    {
        std::string bundleFolder;
        std::vector<std::string> scenes;
    };
    // None unless given: the callers that name only the first three fields build one bundle.
    std::vector<SceneBundle> sceneBundles{};
};

// False on any bad description; the message names the file and the field.
bool BuildPlayerData(const DataBuildOptions& options, std::string& error, std::vector<std::string>* written = nullptr);
// The classes every build makes objects of (the engine's, with the graphics and
// scripting modules'). Registered once per process, so every entry point asks for
// the whole set: whichever runs first decides it.
void InitializeDataBuildClasses();

// One asset bundle from a folder of assets: every "<name>.scene.json" becomes a
// scene of a streamed-scene bundle, any other file a text asset under the key
// "assets/<path in the folder>" (a folder holds one kind or the other). An
// optional "bundle.json" names the bundle and its dependencies:
// {"name": "...", "dependencies": ["..."]}; the name defaults to the folder's.
struct BundleBuildOptions
{
    std::string assetsFolder;
    std::string outputPath;
    std::string compression = "lz4";   // "lz4", "lzma" (one stream) or "none"
};
bool BuildAssetBundleFromFolder(const BundleBuildOptions& options, std::string& error);
