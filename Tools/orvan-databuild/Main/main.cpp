// orvan-databuild --assets <Assets dir> --out <bundle dir> [--archive]
// Builds <bundle>/Data/... and <bundle>/Info.json from the text descriptions.
// orvan-databuild --bundle <assets folder> --out <file> [--compression lz4|lzma|none]
// Packs a folder of assets as one asset bundle.
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Tools/orvan-databuild/DataBuilder.h"

namespace
{
const char* const kUsage =
    "usage: orvan-databuild --assets <Assets dir> --out <bundle dir> [--archive]\n"
    "       orvan-databuild --bundle <assets folder> --out <file> [--compression lz4|lzma|none]\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
    DataBuildOptions options;
    BundleBuildOptions bundle;
    bool bundleMode = false;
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
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc)
            options.assetsFolder = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            options.bundleFolder = argv[++i];
        else if (std::strcmp(argv[i], "--archive") == 0)
            options.archive = true;
        else
        {
            return Usage();
        }
    }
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
    if (options.assetsFolder.empty() || options.bundleFolder.empty())
    {
        return Usage();
    }
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    std::string error;
    std::vector<std::string> files;
    const bool ok = BuildPlayerData(options, error, &files);
    if (ok)
        std::printf("orvan-databuild: wrote %zu files to %s/Data\n", files.size(), options.bundleFolder.c_str());
    else
        std::fprintf(stderr, "orvan-databuild: %s\n", error.c_str());
    ExecuteStaticCleanup();
    return ok ? 0 : 1;
}
