/*
 * Lends out temporary render textures and takes them back, holding each instance ID in m_Used
 * while a caller has the texture and in m_Free after its return. A request is first resolved into
 * a Key of concrete values, then matched against m_Free, and a new texture is built when nothing
 * fits. GarbageCollect advances the frame counter that ages free entries, so maxAge counts calls
 * to it. The global pool is created on first access.
 */
#include "Runtime/Graphics/Texture/TempBufferManager.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Objects/BaseObject.h"

#include <cstdio>

namespace
{
    TempBufferManager* g_TempBufferPool = nullptr;
    TempBufferManager::CurrentCameraSizeFunc g_CameraSize = nullptr;

    bool IsPowerOfTwoTB(int v) { return v > 0 && (v & (v - 1)) == 0; }

    // The pool stores instance IDs instead of pointers, so a texture destroyed elsewhere comes
    // back as null here and not as a dangling pointer. The class check guards the static_cast.
    RenderTexture* LookupPooledTexture(int32_t instanceID)
    {
        Object* o = FindObjectByInstanceID(instanceID);
        return o && o->GetClassID() == RenderTexture::kClassID ? static_cast<RenderTexture*>(o) : nullptr;
    }
}

void TempBufferManager::SetCurrentCameraSize(CurrentCameraSizeFunc function) { g_CameraSize = function; }

TempBufferManager::~TempBufferManager() { ReleaseAll(); }

RenderTexture* TempBufferManager::GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int readWrite, int vrUsage,
                                                int antiAliasing)
{
    // Default formats become concrete before the key is built, so a request for the default and
    // one naming the same format outright can share a pooled texture.
    if (IsGfxDevice())
    {
        if (colorFormat == kRTFormatDefaultHDR)
            colorFormat = GetGfxDevice().GetDefaultHDRRenderTextureFormat();
        else if (colorFormat == kRTFormatDefault)
            colorFormat = GetGfxDevice().GetDefaultRenderTextureFormat();
    }
    const int hdr = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRenderTextureFormat() : 2;
    const bool srgb = readWrite != 1 && GetActiveColorSpace() == kLinearColorSpace && colorFormat != hdr;
    const bool cube = (flags & kTempBufferCube) != 0;
    if (width < 1 || height < 1)
    {
        int cw = 0, ch = 0;
        if (cube || !g_CameraSize || !g_CameraSize(&cw, &ch))
            return nullptr;
        // 0 takes the full camera side and -2 half of it: a camera 1920 pixels wide gives 960.
        width = width < 0 ? cw / -width : cw;
        height = height < 0 ? ch / -height : ch;
    }
    if ((antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8) || (cube && (width != height || !IsPowerOfTwoTB(width))))
        return nullptr;
    const Key key{depthFormat, colorFormat, cube ? 4 : 2, srgb, vrUsage, antiAliasing, (flags & kTempBufferDepthSurfaceFlag) != 0, width, height};

    for (auto it = m_Free.begin(); it != m_Free.end(); ++it)
    {
        RenderTexture* rt = LookupPooledTexture(it->instanceID);
        if (!rt || !(it->key == key))
            continue;
        // The ID has to be copied to m_Used before the erase, which invalidates the iterator.
        m_Used.emplace(it->instanceID, key);
        m_Free.erase(it);
        // Sampler state is not part of the key and the previous user may have changed it, so a
        // reused texture goes back to these fixed values.
        GLTextureSettings& settings = rt->GetSettings();
        settings.m_FilterMode = kTexFilterBilinear;
        settings.m_Aniso = 0;
        settings.m_MipBias = 0;
        settings.m_WrapMode = kTexWrapClamp;
        rt->ApplySettings();
        rt->m_CreatedFromScript = (flags & kTempBufferCreateOnDemand) != 0;
        if (flags & kTempBufferCreateOnDemand)
            rt->DiscardContents();
        RenderTexture::SetTexelSizeSign(*rt, true);
        return rt;
    }

    ++m_CreatedCount;
    RenderTexture* rt = static_cast<RenderTexture*>(ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (!rt)
        return nullptr;
    rt->Reset();
    rt->SetHideFlags(61);
    char name[64];
    snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreatedCount, width, height);
    rt->SetName(name);
    rt->SetWidth(width);
    rt->SetHeight(height);
    rt->SetColorFormat(colorFormat);
    rt->SetDepthFormat(depthFormat);
    rt->SetDimension(key.dimension);
    rt->SetSRGBReadWrite(srgb);
    rt->SetVRUsage(vrUsage);
    rt->SetAntiAliasing(antiAliasing);
    rt->m_DepthSurfaceFlag = key.depthSurfaceFlag;
    rt->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (!(flags & kTempBufferCreateOnDemand))
        rt->Create();
    m_Used.emplace(rt->GetInstanceID(), key);
    return rt;
}

void TempBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (!texture)
        return;
    auto it = m_Used.find(texture->GetInstanceID());
    if (it == m_Used.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", texture->GetInstanceID());
        return;
    }
    // Stamping with the current frame and appending at the back keeps m_Free oldest first. The
    // entry copies ID and key before m_Used drops them.
    m_Free.push_back(FreeEntry{m_Frame, it->first, it->second});
    m_Used.erase(it);
}

void TempBufferManager::GarbageCollect(int maxAge)
{
    ++m_Frame;
    for (auto it = m_Free.begin(); it != m_Free.end();)
    {
        // With maxAge 15, a texture returned at frame 10 survives the pass for frame 25 and is
        // destroyed in the pass for frame 26. An entry whose texture is already gone is just
        // removed.
        const int age = m_Frame - it->frame;
        if (age > maxAge || age < 0)
        {
            if (RenderTexture* rt = LookupPooledTexture(it->instanceID))
                DestroyObject(rt);
            it = m_Free.erase(it);
        }
        else
            ++it;
    }
}

// Destroys lent textures as well as free ones, so pointers still held by callers end here.
void TempBufferManager::ReleaseAll()
{
    for (const FreeEntry& e : m_Free)
        if (RenderTexture* rt = LookupPooledTexture(e.instanceID))
            DestroyObject(rt);
    for (const auto& [id, key] : m_Used)
        if (RenderTexture* rt = LookupPooledTexture(id))
            DestroyObject(rt);
    m_Free.clear();
    m_Used.clear();
}

void CreateTempBufferManager()
{
    if (!g_TempBufferPool)
        g_TempBufferPool = new TempBufferManager();
}

void DestroyTempBufferManager()
{
    // The destructor runs ReleaseAll. A later GetTempBufferManager call builds a fresh pool with
    // empty lists.
    delete g_TempBufferPool;
    g_TempBufferPool = nullptr;
}

TempBufferManager& GetTempBufferManager()
{
    CreateTempBufferManager();
    return *g_TempBufferPool;
}

bool HasTempBufferManager() { return g_TempBufferPool != nullptr; }
