// orvan-shaderblob [--folder <shader sources>] --out <serialized file>
// Builds every shader of the folder (default: the engine's own) and writes them
// into one serialized file, local identifiers from 1, in file-name order.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Tools/orvan-shaderblob/ShaderBlobBuilder.h"

// Exit code 2 means the arguments were unusable, 1 that building or writing failed, 0 success or a
// help request. Help is answered as soon as it is met, before later arguments are read.
int main(int argc, char** argv)
{
    static const char kUsage[] = "usage: orvan-shaderblob [--folder <shader sources>] --out <serialized file>\n";
    std::string folder = GetBuiltinShaderSourceFolder(), output;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // An unknown option, or one whose value is missing, falls to the last branch: it empties
        // output and ends the loop, so the usage error below is reached even when a good --out
        // came earlier.
        if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc)
            folder = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            output = argv[++i];
        else
            output.clear(), i = argc;
    }
    if (output.empty())
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    ExecuteStaticInitializers();
    std::vector<BuiltShaderSource> shaders;
    std::string error;
    if (!BuildShaderFolder(folder, shaders, error))
    {
        std::fprintf(stderr, "orvan-shaderblob: %s\n", error.c_str());
        return 1;
    }
    int code = 0;
    {
        // The inner scope destroys the builder before ExecuteStaticCleanup runs. Local identifiers
        // start at 1, so the listing prints i + 1 for the shader at index i.
        SerializedFileBuilder builder("library/orvan default resources");
        const int added = AddBuiltShaders(builder, shaders, 1);
        if (!builder.WriteToFile(output, true, &error))
        {
            std::fprintf(stderr, "orvan-shaderblob: %s\n", error.c_str());
            code = 1;
        }
        else
            for (int i = 0; i < added; ++i)
                std::printf("%lld %s (%u programs)\n", static_cast<long long>(i + 1), shaders[i].assetName.c_str(), shaders[i].entryCount);
    }
    ExecuteStaticCleanup();
    return code;
}
