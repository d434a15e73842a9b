/*
 * Gives each lightmap atlas a shared set of three textures and hands out pointers into their pixel
 * memory for systems to write output into. GetSystemOutputTexels finds a system's place through
 * the scene mapping, creates the set or adds a user to it, and ties it to the AtlasedSystem. From
 * then on CommitOutput marks that set for upload, and the system's destructor gives its users
 * back. ReleaseSystemAtlasTextures refuses to destroy a set until its user count has dropped below
 * one. Textures are held by instance ID and looked up again at each use, so a destroyed one reads
 * as null.
 */
#include "Runtime/GI/GIOutputTextures.h"

#include <cstring>
#include <new>

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"

namespace
{
constexpr uint32_t kGITextureHideFlags = 61;

// Null for ID 0, for an ID that finds no object and for an object that is not a Texture2D, so
// callers need only one check.
Texture2D* TextureOf(int32_t id)
{
    Object* o = id ? FindObjectByInstanceID(id) : nullptr;
    return o && o->Is<Texture2D>() ? static_cast<Texture2D*>(o) : nullptr;
}
} // namespace

AtlasedSystem::~AtlasedSystem()
{
    // Two users go at once, one for each of a system's two outputs. With a single system the first
    // output creates the set at 1, the second raises it to 2, and this brings it to 0, which lets
    // the set be released.
    if (m_AtlasTextures)
        m_AtlasTextures->users.fetch_sub(2);
}

void AtlasedSystem::CommitOutput()
{
    Enlighten::SystemSolutionSpace* space = GetSolutionSpace();
    // Returning early leaves the upload marks alone when nothing new was solved.
    if (!space || !space->HasPendingOutput())
        return;
    space->CommitOutputs();
    // Only the two solved outputs are marked. The directionality image in slot 2 changes only in
    // GetSystemOutputTexels, which marks it there.
    if (m_AtlasTextures)
        m_AtlasTextures->needsUpload[0] = m_AtlasTextures->needsUpload[1] = 1;
}

OrvanGPUTextureUpdater* OrvanGPUTextureUpdater::Create(int32_t format, int32_t pitch, uint8_t* texels, int32_t width, int32_t height,
                                                       int32_t colorSpace, int32_t constant, int32_t outputIndex)
{
    void* p = Geo::GeoAlloc(sizeof(OrvanGPUTextureUpdater), 16);
    if (!p)
        return nullptr;
    // Built in place in memory from GeoAlloc, so it must end through Release, which runs the
    // destructor and then GeoFree. A plain delete would hand the block to the wrong allocator.
    auto* u = new (p) OrvanGPUTextureUpdater();
    u->m_Format = format;
    u->m_Pitch = pitch;
    u->m_Texels = texels;
    u->m_Width = width;
    u->m_Height = height;
    u->m_ColorSpace = colorSpace;
    u->m_Constant = constant;
    u->m_OutputIndex = outputIndex;
    return u;
}

void OrvanGPUTextureUpdater::Release()
{
    this->~OrvanGPUTextureUpdater();
    Geo::GeoFree(this);
}

uint8_t* OrvanGPUTextureUpdater::GetTexelPointer()
{
    if (!m_TextureID)
        return m_Texels;
    // The texture may have been given a new pixel block since (an upload that
    // shared it, then a copy on write): follow it rather than write freed memory.
    Texture2D* t = TextureOf(m_TextureID);
    // Null once the texture is gone or holds no data, so a caller has to test the pointer at each
    // use.
    uint8_t* pixels = t ? GetOwnTexturePixels(*t) : nullptr;
    m_Texels = pixels ? pixels + m_Offset : nullptr;
    return m_Texels;
}

OrvanGPUTexture* OrvanGPUTexture::Create(OrvanGPUTextureUpdater* updater)
{
    // A null updater, such as one from a failed Create, passes through as a null texture.
    if (!updater)
        return nullptr;
    void* p = Geo::GeoAlloc(sizeof(OrvanGPUTexture), 16);
    if (!p)
        return nullptr;
    auto* t = new (p) OrvanGPUTexture();
    t->m_Updater = updater;
    return t;
}

void OrvanGPUTexture::Release()
{
    // The texture owns its updater, so the updater must not be released separately.
    if (m_Updater)
        m_Updater->Release();
    m_Updater = nullptr;
    this->~OrvanGPUTexture();
    Geo::GeoFree(this);
}

uint8_t* GetOwnTexturePixels(Texture2D& texture)
{
    texture.UnshareTextureData();
    SharedTextureData* data = texture.GetSharedTextureData();
    return data && data->HasData() ? data->GetImageData(0, 0) : nullptr;
}

Texture2D* CreateGITexture(int32_t width, int32_t height, int32_t kind, const char* name)
{
    // Rejecting sizes of zero or less also keeps the size_t product in the clear below from
    // wrapping to a huge count.
    if (width <= 0 || height <= 0)
        return nullptr;
    Texture2D* t = CreateObjectFromCode<Texture2D>();
    if (!t)
        return nullptr;
    t->SetHideFlags(kGITextureHideFlags);
    t->SetName(name);
    const bool rgbm = kind == 2 || kind == 3;
    t->SetStoredColorSpaceNoDirty(rgbm ? 0 : 1);
    t->InitTexture(width, height, kTexFormatRGBA32, 0);
    t->SetUsageMode(rgbm ? 2 : 0);
    if (kind == 0 || kind == 1 || kind == 2 || kind == 7)
        t->GetSettings().m_FilterMode = kTexFilterNearest;
    // The pixels are cleared before UpdateImageData, so the first upload shows black with zero
    // alpha instead of leftover memory.
    if (uint8_t* pixels = GetOwnTexturePixels(*t))
        std::memset(pixels, 0, size_t(width) * size_t(height) * 4);
    t->UpdateImageData();
    t->ApplySettings();
    return t;
}

int32_t GetAtlasRowPitch(const Hash128& guid)
{
    LightmapSettings* settings = GetLightmapSettingsIfExists();
    const EnlightenSystemAtlasInformation* atlas = settings ? settings->GetSceneMapping().FindSystemAtlas(guid) : nullptr;
    return atlas ? GetRowBytesFromWidthAndFormat(atlas->atlasSize, kTexFormatRGBA32) : 0;
}

uint8_t* GetSystemOutputTexels(EnlightenRuntimeManager& manager, const Hash128& guid, AtlasedSystem* system, int outputIndex,
                               int32_t* textureIDOut, size_t* offsetOut)
{
    LightmapSettings* settings = GetLightmapSettingsIfExists();
    const EnlightenSceneMapping* mapping = settings ? &settings->GetSceneMapping() : nullptr;
    const EnlightenSystemInformation* info = mapping ? mapping->FindSystem(guid) : nullptr;
    const EnlightenSystemAtlasInformation* atlas = info ? mapping->GetSystemAtlas(info) : nullptr;
    if (!info || !atlas || atlas->atlasSize <= 0)
    {
        if (system)
            system->m_AtlasTextures = nullptr;
        return nullptr;
    }
    auto& sets = manager.GetAtlasTextureSets();
    const GIKey atlasKey(atlas->atlasHash.value);
    // The set lives on the heap behind this slot, so the raw pointers kept by systems stay valid
    // when the map grows.
    std::unique_ptr<SystemAtlasTextures>& slot = sets[atlasKey];
    if (!slot)
        slot.reset(new SystemAtlasTextures());
    else
        slot->users.fetch_add(1);
    SystemAtlasTextures& set = *slot;
    // Output 1 goes to slot 1 and any other index to slot 0.
    const int t = outputIndex == 1 ? 1 : 0;
    if (!TextureOf(set.textureIDs[t]))
    {
        Texture2D* tex = CreateGITexture(atlas->atlasSize, atlas->atlasSize, 3, "Orvan GI SystemTex RGBM");
        set.textureIDs[t] = tex ? tex->GetInstanceID() : 0;
        set.needsUpload[t] = 1;
    }
    // The directional output also needs the directionality image, so the system's precomputed
    // texels are copied to its place in the atlas. Texels that fall outside the atlas are skipped
    // one by one. For a system at x offset 4, image texel (0, 0) lands in atlas column 4.
    if (outputIndex == 1)
    {
        Texture2D* dir = TextureOf(set.textureIDs[2]);
        if (!dir)
            dir = CreateGITexture(atlas->atlasSize, atlas->atlasSize, 4, "Orvan GI SystemTex Directionality");
        RadiosityData* data = manager.GetDataStore().FindRadiosityData(info->radiositySystemHash.value);
        uint8_t* pixels = dir ? GetOwnTexturePixels(*dir) : nullptr;
        if (pixels && data && data->rgbx && data->rgbx->GetTexels())
        {
            const int32_t size = atlas->atlasSize;
            const int32_t w = data->rgbx->GetWidth(), h = data->rgbx->GetHeight();
            for (int32_t y = 0; y < h; ++y)
            {
                const int32_t ty = info->atlasOffsetY + y;
                if (ty < 0 || ty >= size)
                    continue;
                for (int32_t x = 0; x < w; ++x)
                {
                    const int32_t tx = info->atlasOffsetX + x;
                    if (tx >= 0 && tx < size)
                        std::memcpy(pixels + (size_t(ty) * size + tx) * 4, data->rgbx->GetTexels() + size_t(y) * w + x, 4);
                }
            }
        }
        set.textureIDs[2] = dir ? dir->GetInstanceID() : 0;
        set.needsUpload[2] = 1;
    }
    // Set before the placement check below, so the system gives back the user counted above even
    // when that check returns null.
    if (system)
        system->m_AtlasTextures = &set;
    Texture2D* tex = TextureOf(set.textureIDs[t]);
    uint8_t* pixels = tex ? GetOwnTexturePixels(*tex) : nullptr;
    // The system's whole output must lie inside the atlas, or the kit would write
    // past the texture's pixels.
    RadiosityData* own = manager.GetDataStore().FindRadiosityData(info->radiositySystemHash.value);
    // Without a system core the output counts as 1 x 1, so the check then covers just the offset
    // itself.
    const int32_t w = own && own->systemCore ? own->systemCore->outputWidth : 1;
    const int32_t h = own && own->systemCore ? own->systemCore->outputHeight : 1;
    // The sums are made in 64 bits so that a large offset cannot overflow and pass. In an atlas of
    // 64, an offset of 60 with a width of 8 gives 68 and is refused.
    if (!pixels || info->atlasOffsetX < 0 || info->atlasOffsetY < 0 || int64_t(info->atlasOffsetX) + w > atlas->atlasSize ||
        int64_t(info->atlasOffsetY) + h > atlas->atlasSize)
        return nullptr;
    // Whole rows first, then four bytes per texel. In an atlas of 64 a row is 256 bytes, so offset
    // (4, 2) gives 2 * 256 + 4 * 4 = 528.
    const size_t offset = size_t(info->atlasOffsetY) * size_t(GetRowBytesFromWidthAndFormat(atlas->atlasSize, kTexFormatRGBA32)) +
                          size_t(info->atlasOffsetX) * 4;
    if (textureIDOut)
        *textureIDOut = set.textureIDs[t];
    if (offsetOut)
        *offsetOut = offset;
    return pixels + offset;
}

Texture2D* GetAtlasTexture(EnlightenRuntimeManager& manager, const Hash128& radiosityHash, int index)
{
    if (index < 0 || index > 2)
        return nullptr;
    // The radiosity hash leads to the system's entry, the entry's guid to the live system, and
    // that system to its set. A system that is not live, or has no set yet, gives null.
    const GISystemEntry* entry = manager.GetSystemEntries().Find(GIKey(radiosityHash));
    if (!entry)
        return nullptr;
    auto it = manager.GetLiveSystems().find(entry->guid);
    if (it == manager.GetLiveSystems().end() || !it->second->m_AtlasTextures)
        return nullptr;
    return TextureOf(it->second->m_AtlasTextures->textureIDs[index]);
}

void ReleaseSystemAtlasTextures(SystemAtlasTextures& set)
{
    if (set.users.load() >= 1)
    {
        ErrorString("Attempting to release atlas texture that is in use. Cannot release texture.");
        return;
    }
    for (int32_t& id : set.textureIDs)
    {
        if (Texture2D* t = TextureOf(id))
            DestroyObject(t);
        // A cleared ID makes the next GetSystemOutputTexels on this set create a new texture.
        id = 0;
    }
}
