// orvan-databuild --assets <Assets dir> --out <bundle dir> [--archive] [--scene-bundle <dir> <scene,...>]... [--shaders <dir>]
// Builds <bundle>/Data/... and <bundle>/Info.json from the text descriptions; each
// --scene-bundle another bundle of the same build whose scene list is the one given;
// --shaders takes the engine's shaders from that folder instead of the source tree's.
// orvan-databuild --bundle <assets folder> --out <file> [--compression lz4|lzma|none]
// Packs a folder of assets as one asset bundle.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-shaderblob/ShaderBlobBuilder.h"

namespace
{
const char* const kUsage =
    "usage: orvan-databuild --assets <Assets dir> --out <bundle dir> [--archive] [--scene-bundle <bundle dir> <scene,...>]...\n"
    "                       [--shaders <engine shader folder>]\n"
    "       orvan-databuild --bundle <assets folder> --out <file> [--compression lz4|lzma|none]\n";

// Returns 2, which main hands on as the exit code of a bad command line; a build that ran and
// failed exits with 1 instead.
int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// "Assets/Scenes/A.scene,Assets/Scenes/B.scene": none empty.
bool SplitSceneList(const std::string& list, std::vector<std::string>& scenes)
{
    size_t start = 0;
    for (;;)
    {
        const size_t comma = list.find(',', start);
        // For "a,b" the first pass finds the comma at 1, takes "a" and restarts at 2; the second
        // finds none and takes "b" to the end. An empty list, a doubled comma or a trailing one
        // yields an empty entry, which fails the call with the entries so far left in `scenes`.
        scenes.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (scenes.back().empty())
            return false;
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

// Prints the reason ahead of the usage text and returns its code, so main can refuse and leave in
// one statement.
int Refuse(const std::string& why)
{
    std::fprintf(stderr, "orvan-databuild: %s\n", why.c_str());
    return Usage();
}

// One name per folder: "out", "out/", "./out" and a link to it are the same place.
std::string FolderKey(const std::string& folder)
{
    std::error_code error;
    // weakly_canonical resolves links in the part of the path that exists and only normalises the
    // rest, so an output folder not yet made still gets a key.
    std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
    if (error)
        path = std::filesystem::path(folder).lexically_normal();
    // "/b/out/" ends in an empty file name, and its parent path is "/b/out", the key the same
    // folder has without the slash.
    if (!path.has_filename() && path.has_parent_path())
        path = path.parent_path();
    return path.string();
}
}

int main(int argc, char** argv)
{
    // Help is looked for before anything else is parsed, so it wins wherever it stands, even next
    // to arguments that would be refused.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
    DataBuildOptions options;
    BundleBuildOptions bundle;
    bool bundleMode = false;
    // Each option takes its values by advancing i, and matches only when enough arguments are
    // left. One that is short of values therefore drops to the last branch and is reported there.
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--bundle") == 0 && i + 1 < argc)
        {
            bundleMode = true;
            bundle.assetsFolder = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--compression") == 0 && i + 1 < argc)
        {
            bundle.compression = argv[++i];
            continue;
        }
        // Giving one of these twice keeps the last value. An empty --shaders value does not match
        // and is refused as missing. The shader folder is set at once, before the build below
        // starts.
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc)
            options.assetsFolder = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            options.bundleFolder = argv[++i];
        else if (std::strcmp(argv[i], "--archive") == 0)
            options.archive = true;
        else if (std::strcmp(argv[i], "--shaders") == 0 && i + 1 < argc && argv[i + 1][0])
            SetBuiltinShaderSourceFolder(argv[++i]);
        else if (std::strcmp(argv[i], "--scene-bundle") == 0 && i + 2 < argc)
        {
            DataBuildOptions::SceneBundle& other = options.sceneBundles.emplace_back();
            other.bundleFolder = argv[++i];
            const std::string list = argv[++i];
            if (other.bundleFolder.empty() || !SplitSceneList(list, other.scenes))
                return Refuse("--scene-bundle takes a folder and a list of scenes, none empty: \"" + other.bundleFolder + "\" \"" + list + "\"");
        }
        else
        {
            // Tells a known option that lacks values from a misspelt one: a final "--out" gives
            // "too few values after", "--ouput" gives "unknown option".
            const bool known = std::strcmp(argv[i], "--assets") == 0 || std::strcmp(argv[i], "--out") == 0 ||
                               std::strcmp(argv[i], "--scene-bundle") == 0 || std::strcmp(argv[i], "--bundle") == 0 ||
                               std::strcmp(argv[i], "--compression") == 0 || std::strcmp(argv[i], "--shaders") == 0;
            return Refuse(std::string(known ? "too few values after " : "unknown option ") + "\"" + argv[i] + "\"");
        }
    }
    // A packed bundle has no scenes to list.
    if (bundleMode && !options.sceneBundles.empty())
        return Usage();
    // In this mode --out names the packed file, though it is parsed into bundleFolder. Without
    // --out the mode falls through to the check below and ends in the usage text.
    if (bundleMode && !options.bundleFolder.empty())
    {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        bundle.outputPath = options.bundleFolder;
        std::string error;
        const bool ok = BuildAssetBundleFromFolder(bundle, error);
        if (ok)
            std::printf("orvan-databuild: wrote the bundle %s\n", bundle.outputPath.c_str());
        else
            std::fprintf(stderr, "orvan-databuild: %s\n", error.c_str());
        ExecuteStaticCleanup();
        return ok ? 0 : 1;
    }
    // Both folders are required for a player build, and this is tested before any engine start-up.
    if (options.assetsFolder.empty() || options.bundleFolder.empty())
    {
        return Usage();
    }
    // Two bundles in one folder would write over each other.
    std::set<std::string> folders{FolderKey(options.bundleFolder)};
    // insert reports false in `second` for a key already held, so a repeat of the main folder or
    // of an earlier scene bundle is caught before anything is written.
    for (const DataBuildOptions::SceneBundle& other : options.sceneBundles)
        if (!folders.insert(FolderKey(other.bundleFolder)).second)
            return Refuse("--scene-bundle " + other.bundleFolder + ": a folder another bundle of this build goes to");
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    std::string error;
    std::vector<std::string> files;
    const bool ok = BuildPlayerData(options, error, &files);
    if (ok)
    {
        std::printf("orvan-databuild: wrote %zu files to %s/Data\n", files.size(), options.bundleFolder.c_str());
        if (!options.sceneBundles.empty())
            std::printf("orvan-databuild: and %zu bundles of other scene lists\n", options.sceneBundles.size());
    }
    else
        std::fprintf(stderr, "orvan-databuild: %s\n", error.c_str());
    // Runs after a failed build too, so the initializers above are matched by a cleanup on both
    // outcomes.
    ExecuteStaticCleanup();
    return ok ? 0 : 1;
}
