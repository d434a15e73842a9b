// What start-up, each frame and shutdown call of textures: the built-in textures at graphics
// start, the collection of unused temporary render textures and the streamed-texture uploads of
// each frame, the back buffer as the target before rendering, and the pool's release at cleanup.
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/AsyncUpload.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Loading/Preload/LoadOperation.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
    void ReleaseUnusedTemporaryRenderTextures()
    {
        if (HasTempBufferManager())
            GetTempBufferManager().GarbageCollect(TempBufferManager::kMaxFreeAge);
    }

    void ResetActiveRenderTarget()
    {
        if (IsGfxDevice())
            RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    }

    void UploadAsyncResources()
    {
        const QualitySettings* quality = GetQualitySettingsIfExists();
        const int slice = quality ? quality->GetCurrent().asyncUploadTimeSlice : 2;
        const int buffer = quality ? quality->GetCurrent().asyncUploadBufferSize : 4;
        if (IsGfxDevice())
            GetGfxDevice().AsyncResourceUpload(slice, buffer);
    }

    // The loading code integrates a streamed texture once its upload has finished
    // and pumps the uploads while it integrates.
    bool UploadOfLoadedObject(Object* object, uint64_t handle[2])
    {
        const AsyncUploadHandle h = GetAsyncUploadHandle(object);
        if (h.IsEmpty())
            return false;
        handle[0] = uint64_t(reinterpret_cast<uintptr_t>(h.command));
        handle[1] = h.doneValue;
        return true;
    }

    bool IsLoadedObjectUploadDone(const uint64_t handle[2])
    {
        // The commands go with the manager (at shutdown).
        if (!HasAsyncUploadManager())
            return true;
        AsyncUploadHandle h;
        h.command = reinterpret_cast<AsyncUploadCommand*>(uintptr_t(handle[0]));
        h.doneValue = uint32_t(handle[1]);
        return AsyncUploadManager::IsDone(h);
    }

    // The device's wait goes by the handle alone; the texture is not needed for it.
    void WaitForLoadedObjectUpload(const uint64_t handle[2])
    {
        if (!HasAsyncUploadManager())
            return;
        AsyncUploadHandle h;
        h.command = reinterpret_cast<AsyncUploadCommand*>(uintptr_t(handle[0]));
        h.doneValue = uint32_t(handle[1]);
        const QualitySettings* quality = GetQualitySettingsIfExists();
        const int bufferSizeMB = quality ? quality->GetCurrent().asyncUploadBufferSize : 4;
        if (IsGfxDevice())
            GetGfxDevice().SyncAsyncResourceUpload(0, h, bufferSizeMB);
        else
            GetAsyncUploadManager().Sync(h, bufferSizeMB);
    }

    void PumpUploadsWhileLoading(int timeSliceMs, int bufferSizeMB)
    {
        if (IsGfxDevice())
            GetGfxDevice().AsyncResourceUpload(timeSliceMs, bufferSizeMB);
    }

    void ReleaseTemporaryRenderTextures()
    {
        if (HasTempBufferManager())
            GetTempBufferManager().ReleaseAll();
    }
}

void InstallTextureEngineServices()
{
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        EngineCallbacks& callbacks = GetEngineCallbacks();
        callbacks.initializedEngineGraphics.Register(&CreateBuiltinTextures);
        callbacks.beforeCleanupAllObjects.Register(&ReleaseTemporaryRenderTextures);
        callbacks.cleanupModules.Register(&ResetBuiltinTextures);
    }
    CreateAsyncUploadManager();
    LoadingUploadServices uploads;
    uploads.uploadOf = &UploadOfLoadedObject;
    uploads.isUploadDone = &IsLoadedObjectUploadDone;
    uploads.waitForUpload = &WaitForLoadedObjectUpload;
    uploads.pumpUploads = &PumpUploadsWhileLoading;
    SetLoadingUploadServices(uploads);
    PlayerLoopServices& loop = GetPlayerLoopServices();
    if (!loop.releaseUnusedTemporaryRenderTextures)
        loop.releaseUnusedTemporaryRenderTextures = &ReleaseUnusedTemporaryRenderTextures;
    if (!loop.resetActiveRenderTarget)
        loop.resetActiveRenderTarget = &ResetActiveRenderTarget;
    if (!loop.gfxUploadAsyncResources)
        loop.gfxUploadAsyncResources = &UploadAsyncResources;
}
