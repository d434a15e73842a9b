// libFuzzer target: the serialized-file reader on arbitrary bytes, then every
// object of an accepted file read into an engine object of its class. Every
// input must give a clean result: no crash, no hang, no large allocation.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"
#include "Runtime/Shaders/ShadersClasses.h"

namespace
{
bool Quiet(int, const char*, va_list) { return false; }

bool SetUpOnce()
{
    SetConsoleCallback(&Quiet);
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    InitializeLoadingModuleClasses();
    // Shaders too: their records carry a stored size and compressed programs.
    AddShadersModuleClasses();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = SetUpOnce();
    (void)once;
    MemorySerializedFileSource source(data, size);
    for (uint32_t options : {0u, uint32_t(kSerializedFileOptionBuiltinResources)})
    {
        SerializedFile* file = CreateSerializedFile();
        if (file->InitializeRead("fuzz", source, options) == kSerializedFileLoadSuccess)
        {
            size_t read = 0;
            for (const SerializedObjectEntryData& o : file->GetContents().objects)
            {
                if (read++ == 16)
                    break;
                Object* object = ProduceObject(o.classID, 0, kMemBaseObject, kCreateObjectFromNonMainThread);
                if (!object)
                    continue;
                object->Reset();
                const TypeTree* tree = nullptr;
                bool byTree = false;
                file->ReadObject(o.localIdentifier, 0, false, &tree, &byTree, *object);
                DestroyAndFreeObject(object);
            }
        }
        file->Release();
    }
    return 0;
}
