// orvan-testbundle DIR [Name.dll | Namespace.Class.Method ...]: writes the small
// bundle of TestBundle.h (tests); a further "*.dll" argument is one more script
// assembly of the scripting manager, any other a static script method the bundle
// runs once its first scene has woken.
#include "Classes/EndToEnd/TestBundle.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    static const char kUsage[] = "usage: orvan-testbundle DIR [Name.dll | Namespace.Class.Method ...]\n";
    // Checked before anything is written: the first argument names the folder to fill.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
    if (argc < 2 || argv[1][0] == '-')
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    TestBundleOptions options;
    for (int i = 2; i < argc; ++i)
    {
        const std::string name = argv[i];
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0)
        {
            options.scriptAssemblies.push_back(name);
            continue;
        }
        const size_t method = name.rfind('.');
        const size_t klass = method == std::string::npos ? std::string::npos : name.rfind('.', method - 1);
        if (klass == std::string::npos || klass == 0)
        {
            std::fprintf(stderr, "orvan-testbundle: %s is not Namespace.Class.Method\n", argv[i]);
            return 2;
        }
        options.runOnLoad.push_back({name.substr(0, klass), name.substr(klass + 1, method - klass - 1), name.substr(method + 1), false});
    }
    RuntimeInitialize(argc, argv);
    // The scripting manager is written with the program's own classes.
    InitializeScriptingModuleClasses();
    InitializeLoadingModuleClasses();
    CreatePersistentManager();
    std::string error;
    const bool ok = WriteTestBundle(argv[1], &error, options);
    if (!ok)
        std::fprintf(stderr, "orvan-testbundle: %s\n", error.c_str());
    DestroyPersistentManager();
    return ok ? 0 : 1;
}
