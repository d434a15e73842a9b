// orvan-databuild --bundle: a folder of assets packed as one asset bundle.
#include <algorithm>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Loading/AssetBundles/AssetBundleBuilder.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Tools/orvan-databuild/DataBuilder.h"

// Declared here without a header, so a parameter list that drifts from the definition shows up
// only at link time.
bool WriteSceneFile(const std::string& description, const std::string& serializedPath, std::vector<uint8_t>& bytes, std::string& error);

namespace
{
const char kSceneSuffix[] = ".scene.json";

// The size test comes first because the subtraction would wrap for a string shorter than the
// suffix.
bool EndsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A folder without a manifest is fine: the options stay as the caller set them. A known field of
// the wrong type falls to the last branch too, so {"name": 5} is reported as "field name: no such
// field".
bool ReadManifest(const std::string& path, AssetBundleBuildOptions& options, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true;
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    // The iterative parser keeps deeply nested input from using up the call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject())
    {
        error = path + ": not a JSON object";
        return false;
    }
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m)
    {
        const std::string key = m->name.GetString();
        if (key == "name" && m->value.IsString())
            options.bundleName = m->value.GetString();
        else if (key == "dependencies" && m->value.IsArray())
        {
            for (const auto& d : m->value.GetArray())
            {
                if (!d.IsString())
                {
                    error = path + ": field dependencies: a list of bundle names";
                    return false;
                }
                options.dependencies.push_back(d.GetString());
            }
        }
        else
        {
            error = path + ": field " + key + ": no such field";
            return false;
        }
    }
    return true;
}
} // namespace

bool BuildAssetBundleFromFolder(const BundleBuildOptions& options, std::string& error)
{
    InitializeDataBuildClasses();
    // Created only when there is none, so several bundles can be built in one process.
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    AssetBundleBuildOptions build;
    std::string folder = options.assetsFolder;
    // Trailing slashes must go before the name and the relative paths are cut: "out/ui//" becomes
    // "out/ui", which names the bundle "ui". A lone "/" stays.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    build.bundleName = folder.substr(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/') + 1);
    if (options.compression == "lz4")
        build.compression = 2;
    else if (options.compression == "lzma")
    {
        build.compression = 1;
        build.streamed = true;
    }
    else if (options.compression == "none")
        build.compression = 0;
    else
    {
        error = "--compression: one of lz4, lzma, none";
        return false;
    }
    if (!IsDirectoryCreated(folder.c_str()))
    {
        error = folder + ": not a folder";
        return false;
    }
    // Read after the folder's name was set, so a "name" in the manifest replaces it.
    if (!ReadManifest(folder + "/bundle.json", build, error))
        return false;

    FileEntryInfoList entries;
    EnumerateDirectory(folder.c_str(), entries, true, 0);
    std::vector<std::string> files;
    for (const FileEntryInfo& e : entries)
        if (!e.isDirectory)
            files.push_back(e.path);
    // Sorting makes the order of the packed assets independent of the order in which the directory
    // lists them.
    std::sort(files.begin(), files.end());
    std::vector<AssetBundleTextAssetSource> assets;
    std::vector<AssetBundleSceneSource> scenes;
    for (const std::string& path : files)
    {
        std::string relative = path.compare(0, folder.size() + 1, folder + "/") == 0 ? path.substr(folder.size() + 1) : path;
        // Only the manifest at the top is left out; "sub/bundle.json" is packed like any other
        // file.
        if (relative == "bundle.json")
            continue;
        if (EndsWith(relative, kSceneSuffix))
        {
            // sizeof counts the terminating zero, hence the 1 taken off. "levels/Town.scene.json"
            // gives the base "levels/Town" and the scene name "Town".
            const std::string base = relative.substr(0, relative.size() - (sizeof(kSceneSuffix) - 1));
            AssetBundleSceneSource scene;
            scene.name = base.substr(base.rfind('/') == std::string::npos ? 0 : base.rfind('/') + 1);
            if (!WriteSceneFile(path, "bundle-scene:" + options.outputPath + "#" + scene.name, scene.levelFile, error))
                return false;
            scenes.push_back(std::move(scene));
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // The asset keeps its extension and its path below the folder: "ui/a.json" is packed as
        // "Assets/ui/a.json".
        assets.push_back({"Assets/" + relative, bytes.str()});
    }
    if (assets.empty() && scenes.empty())
    {
        error = folder + ": holds no assets";
        return false;
    }
    // One stray file beside the scenes is enough to fail here, since whatever is neither a scene
    // nor the top manifest counts as an asset.
    if (!assets.empty() && !scenes.empty())
    {
        error = folder + ": a bundle holds either scenes or other assets, not both";
        return false;
    }
    return BuildAssetBundle(options.outputPath, build, assets, scenes, error);
}
