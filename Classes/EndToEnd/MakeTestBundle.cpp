// orvan-testbundle DIR: writes the small bundle of TestBundle.h (tests).
#include "Classes/EndToEnd/TestBundle.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: orvan-testbundle DIR\n");
        return 2;
    }
    RuntimeInitialize(argc, argv);
    InitializeLoadingModuleClasses();
    CreatePersistentManager();
    std::string error;
    const bool ok = WriteTestBundle(argv[1], &error);
    if (!ok)
        std::fprintf(stderr, "orvan-testbundle: %s\n", error.c_str());
    DestroyPersistentManager();
    return ok ? 0 : 1;
}
