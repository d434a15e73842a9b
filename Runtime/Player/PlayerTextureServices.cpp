// What start-up, each frame and shutdown call of textures: the built-in textures at graphics
// start, the collection of unused temporary render textures and the streamed-texture uploads of
// each frame, the back buffer as the target before rendering, and the pool's release at cleanup.
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/AsyncUpload.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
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
        if (HasAsyncUploadManager())
            GetAsyncUploadManager().Update(slice, buffer);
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
    PlayerLoopServices& loop = GetPlayerLoopServices();
    if (!loop.releaseUnusedTemporaryRenderTextures)
        loop.releaseUnusedTemporaryRenderTextures = &ReleaseUnusedTemporaryRenderTextures;
    if (!loop.resetActiveRenderTarget)
        loop.resetActiveRenderTarget = &ResetActiveRenderTarget;
    if (!loop.gfxUploadAsyncResources)
        loop.gfxUploadAsyncResources = &UploadAsyncResources;
}
