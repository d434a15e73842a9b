/*
 * Implements what the kinds of texture share: sampler settings, the device texture ID and the
 * engine-wide limits that affect loaded textures. Changing a setting stores it and calls the
 * virtual ApplySettings, which pushes it to the device. The engine-wide setters store the new
 * value first and then walk the loaded textures to upload or configure them again, leaving
 * procedural ones to a hook where pixels are reloaded. A separate map leads from a device texture
 * ID back to its texture and works only between CreateTextureIDMap and DestroyTextureIDMap.
 */
#include "Runtime/Graphics/Texture/Texture.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <map>

namespace
{
    int g_MasterTextureLimit = 0;
    Texture::ProceduralReloadHook g_ProceduralReloadHook = nullptr;
    int g_AnisoFilteringMode = 1;
    const int kForcedMinAniso = 9;
    const int kMaxAniso = 16;
    const int32_t kProceduralTextureClassID = 186;
    std::map<TextureID, Texture*>* g_TextureIDMap = nullptr;

    bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

    // Collects the IDs first and looks each object up again just before use, so a texture
    // destroyed by an earlier callback is skipped and not touched through a stale pointer.
    template <class F>
    void ForEachLoadedTexture(bool skipProcedural, F f)
    {
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        FindLoadedInstanceIDsOfClass(ClassID(Texture), ids, true);
        for (InstanceID id : ids)
        {
            Object* o = FindObjectByInstanceID(id);
            if (!o || (skipProcedural && o->GetClassID() == kProceduralTextureClassID))
                continue;
            f(*static_cast<Texture*>(o));
        }
    }
}

Texture::Texture(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // The ID is reserved here, before any upload, and given back in CleanupBeforeDestroy, not in
    // the destructor.
    m_TexID = CreateNewTextureID();
}

Texture::~Texture() = default;

template <class TransferFunction>
void Texture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

ORVAN_IMPLEMENT_SERIALIZE(Texture)

void Texture::ApplySettings()
{
    const bool npot = !IsPowerOfTwo(GetGLWidth()) || !IsPowerOfTwo(GetGLHeight());
    m_TextureSettings.ApplyToDevice(GetTextureID(), GetDimension(), HasMipMap(), GetActiveTextureColorSpace(), GetShadowSamplingMode(), npot);
}

bool Texture::CanReloadFromDisk() const
{
    PersistentManager* manager = GetPersistentManagerPtr();
    SerializedObjectIdentifier identifier;
    return IsPersistent() && manager && manager->InstanceIDToSerializedObjectIdentifier(GetInstanceID(), identifier);
}

bool Texture::ReloadFromDisk()
{
    if (!CanReloadFromDisk())
        return false;
    // Reading the record overwrites the sampler settings, and the upload it causes may already
    // have used the stored ones. The kept settings are therefore restored and applied again, also
    // when the read fails.
    const GLTextureSettings kept = m_TextureSettings;
    const bool read = GetPersistentManagerPtr()->ReloadFromDisk(this);
    m_TextureSettings = kept;
    ApplySettings();
    return read;
}

int Texture::GetActiveTextureColorSpace() const
{
    return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

void Texture::CleanupBeforeDestroy()
{
    // The map entry goes first, so FindTextureByID cannot return this texture for an ID that has
    // been freed.
    UnregisterTextureID(m_TexID);
    if (IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_TexID);
    m_TexID = 0;
    Super::CleanupBeforeDestroy();
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

// Sampler settings are left as they are; Texture2D::Reset resets them itself.
void Texture::Reset()
{
    Super::Reset();
    m_UsageMode = 0;
    m_ColorSpace = 0;
}

// Setting the current value again does nothing, which avoids a device call. ApplySettings is
// virtual, so Texture2D also updates its padded copy.
#define ORVAN_TEXTURE_SETTER(Name, Field, Type) \
    void Texture::Name(Type value)                \
    {                                             \
        if (Field == value)                       \
            return;                               \
        Field = value;                            \
        ApplySettings();                          \
    }
ORVAN_TEXTURE_SETTER(SetFilterMode, m_TextureSettings.m_FilterMode, int)
ORVAN_TEXTURE_SETTER(SetAnisoLevel, m_TextureSettings.m_Aniso, int)
ORVAN_TEXTURE_SETTER(SetWrapMode, m_TextureSettings.m_WrapMode, int)
ORVAN_TEXTURE_SETTER(SetMipMapBias, m_TextureSettings.m_MipBias, float)
ORVAN_TEXTURE_SETTER(SetUsageMode, m_UsageMode, int)
ORVAN_TEXTURE_SETTER(SetStoredColorSpace, m_ColorSpace, int)
#undef ORVAN_TEXTURE_SETTER

void Texture::SetMasterTextureLimit(int limit, bool reloadAll)
{
    if (g_MasterTextureLimit == limit)
        return;
    // Stored before the reload because the uploads below read the limit back through
    // GetMasterTextureLimit.
    g_MasterTextureLimit = limit;
    if (!reloadAll)
        return;
    ForEachLoadedTexture(true, [](Texture& t) {
        // A texture that could not be uploaded again keeps its device copy, at the old limit.
        if (t.CanReloadToGfxDevice())
        {
            t.UnloadFromGfxDevice(false);
            t.UploadToGfxDevice();
        }
    });
    if (g_ProceduralReloadHook)
        g_ProceduralReloadHook(true, true);
}

int Texture::GetMasterTextureLimit() { return g_MasterTextureLimit; }

void Texture::ReloadAllTextures(bool unload, bool load, bool forceUnloadAll)
{
    ForEachLoadedTexture(true, [&](Texture& t) {
        // The two steps are independent: a caller can unload in one call and load in a later one.
        if (unload)
            t.UnloadFromGfxDevice(forceUnloadAll);
        if (load)
            t.UploadToGfxDevice();
    });
    if (g_ProceduralReloadHook)
        g_ProceduralReloadHook(unload, load);
}

void Texture::SetProceduralReloadHook(ProceduralReloadHook hook) { g_ProceduralReloadHook = hook; }

void Texture::SetAnisoFilteringMode(int mode, bool force)
{
    if (g_AnisoFilteringMode == mode && !force)
        return;
    // Mode 0 limits anisotropy to 1, mode 1 allows 1 to 16, and other values force 9 to 16. The
    // limits must be in place before ApplySettings runs on the textures.
    g_AnisoFilteringMode = mode;
    if (mode == 0)
        SetUserAnisoLimits(1, 1);
    else if (mode == 1)
        SetUserAnisoLimits(1, kMaxAniso);
    else
        SetUserAnisoLimits(kForcedMinAniso, kMaxAniso);
    // Procedural textures are included here, since applying settings does not need their pixels.
    ForEachLoadedTexture(false, [](Texture& t) { t.ApplySettings(); });
}

int Texture::GetAnisoFilteringMode() { return g_AnisoFilteringMode; }

void Texture::CreateTextureIDMap()
{
    if (!g_TextureIDMap)
        g_TextureIDMap = new std::map<TextureID, Texture*>();
}

void Texture::DestroyTextureIDMap()
{
    delete g_TextureIDMap;
    g_TextureIDMap = nullptr;
}

Texture* Texture::FindTextureByID(TextureID id)
{
    if (!g_TextureIDMap)
        return nullptr;
    auto it = g_TextureIDMap->find(id);
    return it == g_TextureIDMap->end() ? nullptr : it->second;
}

// The map holds plain pointers, so an ID must be unregistered before its texture goes away.
// Without a map the call does nothing.
void Texture::RegisterTextureID(TextureID id, Texture* texture)
{
    if (g_TextureIDMap)
        g_TextureIDMap->emplace(id, texture);   // an existing entry is kept
}

void Texture::UnregisterTextureID(TextureID id)
{
    if (g_TextureIDMap)
        g_TextureIDMap->erase(id);
}
