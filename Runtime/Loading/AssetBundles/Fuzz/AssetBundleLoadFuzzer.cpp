// libFuzzer target: an asset bundle loaded from bytes in memory (archive header,
// block list, directory, the serialized files inside), then every asset of an
// accepted bundle read and the bundle unloaded. Every input must give a clean
// result: no crash, no hang, no large allocation, nothing left loaded.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

namespace
{
bool Quiet(int, const char*, va_list) { return false; }

bool SetUpOnce()
{
    SetConsoleCallback(&Quiet);
    Thread::SetCurrentThreadAsMainThread();
    ExecuteStaticInitializers();
    InitializeLoadingModuleClasses();
    CreatePersistentManager();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = SetUpOnce();
    (void)once;
    // Every check on: the checks read what the bundle's files claim.
    auto* op = new AssetBundleLoadFromStreamAsyncOperation("fuzz");
    op->SetCompatibilityChecks(kCheckTypeHashes | kCheckRuntimeVersion | kCheckClassVersions);
    if (op->FeedData(data, size))
        op->FinishData();
    op->Retain();
    op->IntegrateNow();
    if (AssetBundle* bundle = op->GetAssetBundle())
    {
        std::vector<Object*> assets;
        bundle->LoadAssetWithSubAssets("", nullptr, assets);
        std::vector<core::string> scenes;
        bundle->GetSceneNames(scenes);
        UnloadAssetBundle(bundle, true);
    }
    op->Release();
    op->Release();
    return 0;
}
