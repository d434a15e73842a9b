// The splat layers at run time: fresh alpha maps where a layer has none, and the base
// map, every layer pre-blended by its weights, for drawing the terrain with one texture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainDatabases.h"

namespace splatdetail
{
// Eight materials of four layers draw a terrain: layers past that are never blended, so a
// damaged asset's long list cannot size the weights.
constexpr size_t kMaxLayers = 32;

// A 16.16 step or offset as the sampler's wrapping 32 bits; a stored tiling that gives no finite
// value (a zero size, a NaN) steps 0 rather than reach an undefined conversion.
uint32_t ToFixed(double v)
{
    // The limit lies below the int64_t maximum of about 9.2e18, so the cast below is defined.
    if (!std::isfinite(v) || std::fabs(v) > 4.0e18)
        return 0;
    // Going through int64_t keeps the low 32 bits of a negative value, which the sampler's mask
    // then wraps. One texel to the left, -65536, becomes 0xFFFF0000, and under the mask 0x3FFFF of
    // a 4-texel row that is texel 3.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(std::floor(v))));
}

// Rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

uint32_t Pack(const ColorRGBA32& c)
{
    // Red sits in the lowest byte, which matches the order in which the blended sums are written
    // out again.
    return static_cast<uint32_t>(c.r) | (static_cast<uint32_t>(c.g) << 8) | (static_cast<uint32_t>(c.b) << 16) | (static_cast<uint32_t>(c.a) << 24);
}

// The packed 8-bit blend: two multiplications per texel, weights summing to 255 never overflow.
uint32_t Weigh(uint32_t t, uint32_t a) { return ((((t & 0x00FF00FFu) * a) >> 8) & 0x00FF00FFu) | ((((t >> 8) & 0x00FF00FFu) * a) & 0xFF00FF00u); }

// One layer's texels at the mip level matching the base map's density, walked in 16.16 fixed point.
struct LayerSampler
{
    // The defaults describe a single texel with no movement, which is what a layer without a
    // texture keeps.
    std::vector<uint32_t> texels;
    uint32_t w = 1, h = 1;
    // Positions, steps and offsets are 16.16: the upper half is the texel, the lower half the
    // fraction. posX restarts with each row, while posY moves on once per row.
    uint32_t maskX = 0, maskY = 0, stepX = 0, stepY = 0, offsetX = 0, posX = 0, posY = 0, rowStart = 0;
};

// Makes or reshapes a generated texture; null when that fails.
Texture2D* PrepareGenerated(PPtr<Texture2D>& slot, int side)
{
    Texture2D* texture = slot;
    // A texture of the right size is reused only if it has a mip chain; at side 1 a single level
    // is the whole chain, so one is enough.
    if (texture && texture->GetDataWidth() == side && texture->GetDataHeight() == side && texture->GetTextureFormat() == kTexFormatRGBA32 &&
        texture->CountDataMipmaps() > 1 - (side == 1))
        return texture;
    // Resizing keeps the same object, so the slot stays valid. After a failed resize the slot
    // still holds the texture, though null is returned.
    if (texture)
        return texture->Resize(side, side, kTexFormatRGBA32, true) ? texture : nullptr;
    texture = CreateObjectFromCode<Texture2D>(kMemTerrain);
    texture->SetHideFlags(61);
    if (!texture->InitTexture(side, side, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, -1))
    {
        DestroyObject(texture);
        return nullptr;
    }
    texture->GetSettings().m_WrapMode = kTexWrapClamp;
    // The slot is filled only after a successful init, so it never points at the texture destroyed
    // above.
    slot = PPtr<Texture2D>(texture);
    return texture;
}

// A texture made on the loading thread: outside the object table until registered.
Texture2D* PrepareUnregistered(Texture2D*& slot, int side)
{
    // The slot owns its texture outright, so the previous one is freed before the pointer is
    // replaced.
    DestroyAndFreeObject(slot);
    slot = static_cast<Texture2D*>(ProduceHelper<Texture2D>(kMemTerrain, kCreateObjectFromNonMainThread));
    slot->Reset();
    if (!slot->InitTexture(side, side, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, -1))
    {
        DestroyAndFreeObject(slot);
        slot = nullptr;
    }
    return slot;
}

// The loading thread sees only objects already read, and loads nothing.
Texture2D* SplatTextureOf(const PPtr<Texture2D>& reference, bool onLoadingThread)
{
    if (!onLoadingThread)
        return reference;
    Object* o = InstanceIDToObjectThreadSafe(reference.GetInstanceID(), kInstanceIDThreadSafeNoLoad);
    // The ID may belong to an object of another class, so the class is checked before the cast. An
    // object that is not yet read gives null, and the caller has to cope.
    return o && IsDerivedFrom(o->GetClassID(), Texture2D::kClassID) ? static_cast<Texture2D*>(o) : nullptr;
}
} // namespace splatdetail

// Frees just the prepared maps, which are held by plain pointers; the generated maps in the PPtr
// slots are destroyed by Cleanup.
SplatDatabase::~SplatDatabase() { DiscardPreparedBaseMaps(); }

void SplatDatabase::DiscardPreparedBaseMaps()
{
    DestroyAndFreeObject(m_PreparedBaseMap);
    DestroyAndFreeObject(m_PreparedMetallicMap);
    m_PreparedBaseMap = nullptr;
    m_PreparedMetallicMap = nullptr;
}

// Blends ahead of time on the loading thread. The result waits in the prepared pointers until
// AwakeFromLoad takes it over on the main thread, or blends anew when there is none.
void SplatDatabase::AwakeFromLoadThreaded()
{
    DiscardPreparedBaseMaps();
    RecalculateBaseMap(true);
}

void SplatDatabase::AwakeFromLoad()
{
    // Comes first because a newly made alpha map changes the weights, which rules out maps blended
    // earlier.
    const bool madeAlphamaps = CreateMissingAlphamaps();
    // Maps prepared while loading stand only for the weights they saw and only in place of none.
    Texture2D* base = m_PreparedBaseMap;
    // The members are cleared so that each map has one owner while the branches below decide its
    // fate.
    Texture2D* metallic = m_PreparedMetallicMap;
    m_PreparedBaseMap = m_PreparedMetallicMap = nullptr;
    // Registration is the last test, so it runs only when everything else allows the prepared
    // maps. If it fails, neither map is registered and both can be handed back and freed the same
    // way.
    if (!base || !metallic || madeAlphamaps || static_cast<Texture2D*>(m_BaseMap) || static_cast<Texture2D*>(m_MetallicSpecularMap) ||
        !RegisterObjectWithNewInstanceID(base))
    {
        m_PreparedBaseMap = base;
        m_PreparedMetallicMap = metallic;
        DiscardPreparedBaseMaps();
        RecalculateBaseMap();
        return;
    }
    if (!RegisterObjectWithNewInstanceID(metallic))
    {
        // By now the base map is registered and the metallic map is not, so each needs its own way
        // of being destroyed.
        DestroyAndFreeObject(metallic);
        DestroyObject(base);
        RecalculateBaseMap();
        return;
    }
    // Gives the adopted maps the flags and clamping that PrepareGenerated gives to those made on
    // the main thread.
    for (Texture2D* t : {base, metallic})
    {
        t->SetHideFlags(61);
        t->GetSettings().m_WrapMode = kTexWrapClamp;
        t->Apply(true, false);
    }
    m_BaseMap = PPtr<Texture2D>(base);
    m_MetallicSpecularMap = PPtr<Texture2D>(metallic);
    // Records the colour space of the blend, not the current one, so GetBaseMap still notices a
    // switch made in between.
    m_ColorSpace = m_PreparedColorSpace;
    m_BaseMapDirty = false;
    if (m_Owner)
        LogString((std::string("Terrain data '") + m_Owner->GetName() + "': base maps blended while loading").c_str());
}

// Destroys the generated maps and empties their slots, so the next RecalculateBaseMap creates new
// ones. The alpha maps are left alone.
void SplatDatabase::Cleanup()
{
    DiscardPreparedBaseMaps();
    if (Texture2D* t = m_BaseMap)
        DestroyObject(t);
    if (Texture2D* t = m_MetallicSpecularMap)
        DestroyObject(t);
    m_BaseMap = PPtr<Texture2D>();
    m_MetallicSpecularMap = PPtr<Texture2D>();
    m_BaseMapDirty = true;
}

// An index outside the list gives null, and so can a slot whose map is missing.
Texture2D* SplatDatabase::GetAlphaTexture(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_AlphaTextures.size())
        return nullptr;
    return m_AlphaTextures[static_cast<size_t>(index)];
}

Texture2D* SplatDatabase::GetBaseMap()
{
    // Built for the colour space active then: a switch between gamma and linear rebuilds it.
    if (m_ColorSpace != GetActiveColorSpace())
        RecalculateBaseMap();
    // After a failed rebuild m_ColorSpace is unchanged, so the next call tries again.
    // m_BaseMapDirty plays no part in this getter.
    return m_BaseMap;
}

// Returns the map as it stands. The colour space check is in GetBaseMap, whose rebuild refreshes
// both maps, so ask for the base map first.
Texture2D* SplatDatabase::GetMetallicSpecularMap() { return m_MetallicSpecularMap; }

// Decides whether the second map holds the layers' metallic value or their specular colour. Only a
// real change marks the maps dirty; the blend itself waits for RecalculateBaseMap.
void SplatDatabase::SetMaterialRequiresMetallic(bool value)
{
    if (value != m_MaterialRequiresMetallic)
        m_BaseMapDirty = true;
    m_MaterialRequiresMetallic = value;
}

void SplatDatabase::SetMaterialRequiresSmoothness(bool value)
{
    if (value != m_MaterialRequiresSmoothness)
        m_BaseMapDirty = true;
    m_MaterialRequiresSmoothness = value;
}

bool SplatDatabase::CreateMissingAlphamaps()
{
    bool made = false;
    // Four layers share one map, rounded up: 5 layers need (5 + 3) / 4 = 2 maps, and the limit of
    // 32 needs 8.
    const size_t needed = (std::min(m_Splats.size(), splatdetail::kMaxLayers) + 3) / 4;
    // Too short a list is extended, so every layer has a map to weigh it.
    if (m_AlphaTextures.size() < needed)
        m_AlphaTextures.resize(needed);
    // The clamp applies to the new textures only; m_AlphamapResolution keeps its value.
    const int r = std::clamp(m_AlphamapResolution, 16, 2048);
    for (size_t i = 0; i < needed; ++i)
    {
        if (static_cast<Texture2D*>(m_AlphaTextures[i]))
            continue;
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kMemTerrain);
        if (!texture->InitTexture(r, r, kTexFormatARGB32, Texture2D::kMipmapMask, 1, -1))
        {
            // The slot stays empty and does not count as made; GetAlphamaps reports it later.
            DestroyObject(texture);
            continue;
        }
        texture->GetSettings().m_WrapMode = kTexWrapClamp;
        ImageView level;
        if (texture->GetImageReference(&level, 0, 0))
        {
            // Stored A, R, G, B: the first map is full red so layer 0 covers a fresh terrain.
            const uint8_t texel[4] = {0, static_cast<uint8_t>(i == 0 ? 255 : 0), 0, 0};
            // Rows are addressed through GetRowBytes, as a row may be longer than its texels.
            auto* pixels = static_cast<uint8_t*>(level.GetPixels());
            for (int y = 0; y < r; ++y)
                for (int x = 0; x < r; ++x)
                    std::memcpy(pixels + static_cast<size_t>(y) * static_cast<size_t>(level.GetRowBytes()) + static_cast<size_t>(x) * 4, texel, 4);
            texture->Apply(true, false);
        }
        else
            ErrorStringObject("Unable to retrieve image reference", 0);
        char name[32];
        std::snprintf(name, sizeof(name), "SplatAlpha %u", static_cast<unsigned>(m_AlphaTextures.size()));
        texture->SetName(name);
        m_AlphaTextures[i] = PPtr<Texture2D>(texture);
        m_BaseMapDirty = true;
        made = true;
    }
    return made;
}

// Fills weights with one byte per layer, all layers of a texel side by side: layer k of texel (x,
// y) is at (y * r + x) * layers + k. RecalculateBaseMap reads them in the same order.
void SplatDatabase::GetAlphamaps(std::vector<uint8_t>& weights, bool onLoadingThread)
{
    const int32_t owner = m_Owner ? m_Owner->GetInstanceID() : 0;
    char message[200];
    // This pass reports problems and settles the resolution; it has to finish before the weights
    // are sized.
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* map = splatdetail::SplatTextureOf(m_AlphaTextures[i], onLoadingThread);
        if (!map)
        {
            std::snprintf(message, sizeof(message), "splatdatabase alphamap %d is null", static_cast<int>(i));
            ErrorStringObject(message, owner);
        }
        else if (map->GetDataWidth() != m_AlphamapResolution)
        {
            if (i == 0)
            {
                std::snprintf(message, sizeof(message),
                              "splatdatabase alphamap %d texture size doesn't match alphamap resolution setting: please resave the terrain asset.", 0);
                WarningStringObject(message, owner);
                // The first map overrides the stored setting, so the maps after it are compared
                // with this size.
                m_AlphamapResolution = map->GetDataWidth();
            }
            else
            {
                std::snprintf(message, sizeof(message), "splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", static_cast<int>(i));
                ErrorStringObject(message, owner);
            }
        }
    }
    const size_t layers = std::min(m_Splats.size(), splatdetail::kMaxLayers);
    const size_t r = static_cast<size_t>(std::clamp(m_AlphamapResolution, 1, 2048));
    // Starting from 0 means that a layer whose map cannot be read adds nothing to the blend. 5
    // layers at 512 x 512 take 1,310,720 bytes.
    weights.assign(layers * r * r, 0);
    std::vector<ColorRGBA32> scratch(r * r);
    for (size_t i = 0; 4 * i < layers; ++i)
    {
        Texture2D* map = i < m_AlphaTextures.size() ? splatdetail::SplatTextureOf(m_AlphaTextures[i], onLoadingThread) : nullptr;
        // The map must be exactly r x r, since its texels are copied one to one into the weights.
        if (map && static_cast<size_t>(map->GetDataWidth()) == r && static_cast<size_t>(map->GetDataHeight()) == r &&
            map->GetPixels32(0, scratch.data(), scratch.size()))
        {
            // The last map may serve fewer than four layers: with 5 layers, map 1 fills one
            // channel and the rest are ignored.
            const size_t channels = std::min<size_t>(4, layers - 4 * i);
            for (size_t t = 0; t < r * r; ++t)
            {
                const uint8_t bytes[4] = {scratch[t].r, scratch[t].g, scratch[t].b, scratch[t].a};
                for (size_t j = 0; j < channels; ++j)
                    weights[t * layers + 4 * i + j] = bytes[j];
            }
        }
        else if (i < m_AlphaTextures.size())
        {
            std::snprintf(message, sizeof(message), "splatdatabase alphamap %d is invalid", static_cast<int>(i));
            ErrorStringObject(message, owner);
        }
    }
}

// Blends the layers into the base map and the metallic or specular map. On the main thread it
// works on the live textures, on the loading thread on unregistered ones. The steps are: obtain
// the targets, set up a sampler per layer, read the weights, fill both maps, then finish them as
// the thread allows.
void SplatDatabase::RecalculateBaseMap(bool onLoadingThread)
{
    const int32_t owner = m_Owner ? m_Owner->GetInstanceID() : 0;
    const size_t layerCount = std::min(m_Splats.size(), splatdetail::kMaxLayers);
    // These exits are silent: nothing is prepared, so AwakeFromLoad blends on the main thread,
    // where missing parts are made or reported.
    if (onLoadingThread)
    {
        // Everything it blends must have been read already, and every layer needs its map.
        if (m_AlphaTextures.size() < (layerCount + 3) / 4)
            return;
        for (size_t k = 0; k < layerCount; ++k)
            if (!splatdetail::SplatTextureOf(m_Splats[k].texture, true))
                return;
        for (const PPtr<Texture2D>& map : m_AlphaTextures)
            if (!splatdetail::SplatTextureOf(map, true))
                return;
    }
    const int W = std::clamp(m_BaseMapResolution, 1, 2048);
    // The second map has at most a quarter of the base map's side and is no finer than the
    // weights: 1024 with 512 weights gives 256. A base side under 4 still gives 1.
    const int S = std::max(1, std::min(m_AlphamapResolution, W / 4));
    Texture2D* base = onLoadingThread ? splatdetail::PrepareUnregistered(m_PreparedBaseMap, W) : splatdetail::PrepareGenerated(m_BaseMap, W);
    Texture2D* metallic = !base               ? nullptr
                          : onLoadingThread ? splatdetail::PrepareUnregistered(m_PreparedMetallicMap, S)
                                            : splatdetail::PrepareGenerated(m_MetallicSpecularMap, S);
    ImageView baseLevel, metallicLevel;
    // Both targets must be writable before anything is blended. On failure m_BaseMapDirty and
    // m_ColorSpace keep their values, so the maps are not taken for fresh ones.
    if (!base || !metallic || !base->GetImageReference(&baseLevel, 0, 0) || !metallic->GetImageReference(&metallicLevel, 0, 0))
    {
        ErrorStringObject("Unable to create base map", owner);
        if (onLoadingThread)
            DiscardPreparedBaseMaps();
        return;
    }
    const size_t L = std::min(m_Splats.size(), splatdetail::kMaxLayers);
    const Vector3f size = m_Owner ? m_Owner->GetHeightmap().WorldSize() : Vector3f(1.0f, 1.0f, 1.0f);
    char message[200];
    std::vector<splatdetail::LayerSampler> samplers(L);
    bool anySRGB = false;
    for (size_t k = 0; k < L; ++k)
    {
        splatdetail::LayerSampler& s = samplers[k];
        const SplatPrototype& p = m_Splats[k];
        Texture2D* texture = splatdetail::SplatTextureOf(p.texture, onLoadingThread);
        anySRGB = anySRGB || (texture && texture->GetStoredColorSpace() != 0);
        // kx and kz count how often the tile repeats across the terrain: 1000 units with a tile of
        // 10 gives 100. The tile's y runs along the terrain's z.
        const float kx = p.tileSize.x != 0.0f ? size.x / p.tileSize.x : 1.0f;
        const float kz = p.tileSize.y != 0.0f ? size.z / p.tileSize.y : 1.0f;
        if (!texture)
        {
            std::snprintf(message, sizeof(message), "TerrainData is missing splat texture %d.", static_cast<int>(k));
            ErrorStringObject(message, owner);
            // A missing texture is drawn as one white texel; the sampler keeps its zero steps and
            // masks, so each pixel reads that texel.
            s.texels.assign(1, 0xFFFFFFFFu);
            continue;
        }
        const int tw = texture->GetDataWidth(), th = texture->GetDataHeight();
        // Base map pixels per tile repeat: 1024 pixels over 64 repeats is 16. The clamp keeps the
        // divisor below at 1 or more.
        const double perTileX = std::isfinite(kx) && kx > 0.0f ? std::clamp(static_cast<double>(W) / kx, 1.0, 4096.0) : 1.0;
        const double perTileZ = std::isfinite(kz) && kz > 0.0f ? std::clamp(static_cast<double>(W) / kz, 1.0, 4096.0) : 1.0;
        const double covered = std::floor(perTileX) * std::floor(perTileZ);
        const double ratio = std::floor(static_cast<double>(tw) * th / covered);
        // Picks the mip level with about one texel per pixel. A 512 x 512 texture over 16 x 16
        // pixels gives a ratio of 1024, half of its log2 is 5, and 512 >> 5 is 16 texels.
        int level = ratio >= 1.0 ? static_cast<int>(std::min(30.0, std::floor(0.5 * std::log2(ratio)))) : 0;
        // A texture with few mip levels uses its smallest one instead.
        level = std::clamp(level, 0, std::max(0, texture->CountDataMipmaps() - 1));
        s.w = static_cast<uint32_t>(std::max(tw >> level, 1));
        s.h = static_cast<uint32_t>(std::max(th >> level, 1));
        std::vector<ColorRGBA32> read(static_cast<size_t>(s.w) * s.h);
        // Zeroed texels make a layer whose pixels cannot be read add nothing.
        s.texels.assign(read.size(), 0);
        if (texture->GetPixels32(level, read.data(), read.size()))
        {
            // A layer texture without alpha carries the layer's smoothness there for the base map.
            if (m_MaterialRequiresSmoothness && !HasAlphaTextureFormat(texture->GetTextureFormat()))
            {
                const float smooth = std::isfinite(p.smoothness) ? std::clamp(p.smoothness, 0.0f, 1.0f) : 0.0f;
                const uint8_t alpha = static_cast<uint8_t>(std::floor(smooth * 255.0f));
                for (ColorRGBA32& c : read)
                    c.a = alpha;
            }
            for (size_t t = 0; t < read.size(); ++t)
                s.texels[t] = splatdetail::Pack(read[t]);
        }
        else
            ErrorStringObject("Failed to get pixels of splat texture", owner);
        // The mask wraps exactly for power-of-two sizes: 16 texels give 0xFFFFF. For other sizes
        // too, a masked position cannot exceed the mask, so the texel stays inside the row.
        s.maskX = s.w * 65536u - 1u;
        s.maskY = s.h * 65536u - 1u;
        const double w = static_cast<double>(s.w), h = static_cast<double>(s.h), baseSide = static_cast<double>(W);
        // Texels per pixel in 16.16: 64 repeats of 16 texels over 1024 pixels give 65536, one
        // whole texel.
        s.stepX = splatdetail::ToFixed(static_cast<double>(kx) * w / baseSide * 65536.0);
        s.stepY = splatdetail::ToFixed(static_cast<double>(kz) * h / baseSide * 65536.0);
        // The offset is turned from world units into repeats, then into texels. A world size of 0
        // gives no finite value, which ToFixed turns into 0.
        s.offsetX = splatdetail::ToFixed(static_cast<double>(kx) * (static_cast<double>(p.tileOffset.x) / static_cast<double>(size.x)) * w * 65536.0);
        // The half step places samples at pixel centres. It is added here for y, which runs once
        // down the map, but at the start of each row for x.
        s.posY = (splatdetail::ToFixed(static_cast<double>(kz) * (static_cast<double>(p.tileOffset.y) / static_cast<double>(size.z)) * h * 65536.0) +
                  s.stepY / 2) &
                 s.maskY;
    }
    const int32_t activeColorSpace = GetActiveColorSpace();
    base->SetStoredColorSpace(anySRGB ? 1 : 0);
    // sRGB layers under linear rendering blend in (approximately) linear light: squared, weighed, rooted.
    const bool linear = anySRGB && activeColorSpace == kLinearColorSpace && L >= 1;
    // The squares are looked up per channel instead of computed for each texel. White and black at
    // weights 128 and 127 come out as 180 here, against 127 in the plain blend.
    double squares[256];
    for (int b = 0; b < 256; ++b)
        squares[b] = (b / 255.0) * (b / 255.0);
    std::vector<uint8_t> weights;
    GetAlphamaps(weights, onLoadingThread);
    // Read after GetAlphamaps, which may have changed the resolution; it must equal the side that
    // the weights were sized with.
    const uint32_t R = static_cast<uint32_t>(std::clamp(m_AlphamapResolution, 1, 2048));
    auto* pixels = static_cast<uint8_t*>(baseLevel.GetPixels());
    // Weight texels per pixel in 16.16: 512 weights over 1024 pixels give 32768, so two
    // neighbouring pixels share one weight.
    const uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(R) * 65536u) / static_cast<uint32_t>(W));
    uint32_t ay = 0;
    for (int y = 0; y < W; ++y)
    {
        for (splatdetail::LayerSampler& s : samplers)
        {
            s.posX = (s.offsetX + s.stepX / 2) & s.maskX;
            s.rowStart = (s.posY >> 16) * s.w;
        }
        uint32_t ax = 0;
        uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(baseLevel.GetRowBytes());
        for (int x = 0; x < W; ++x)
        {
            // Index of the first layer's weight at the nearest weight texel; the other layers
            // follow directly.
            const size_t q = L * (std::min(ay >> 16, R - 1) * R + std::min(ax >> 16, R - 1));
            // Each packed byte is weighed as value * weight >> 8, so 200 at weight 128 adds 100,
            // and 255 at full weight adds 254. The bytes share one word, so weights summing to
            // more than 255 could carry into the next channel.
            uint32_t sum = 0;
            double v[4] = {0.0, 0.0, 0.0, 0.0};
            for (size_t k = 0; k < L; ++k)
            {
                splatdetail::LayerSampler& s = samplers[k];
                const size_t at = std::min<size_t>(s.rowStart + (s.posX >> 16), s.texels.size() - 1);
                if (linear)
                {
                    const double a = weights[q + k] / 255.0;
                    for (int c = 0; c < 4; ++c)
                        v[c] += squares[(s.texels[at] >> (8 * c)) & 0xFFu] * a;
                }
                else
                    sum += splatdetail::Weigh(s.texels[at], weights[q + k]);
                s.posX = (s.posX + s.stepX) & s.maskX;
            }
            // The cap holds sums above full weight at 255, so a channel cannot spill into its
            // neighbour.
            if (linear)
                for (int c = 0; c < 4; ++c)
                    sum |= static_cast<uint32_t>(std::min(255.0, std::floor(std::sqrt(v[c]) * 255.0))) << (8 * c);
            // Without layers the base map is plain white.
            if (L == 0)
                sum = 0xFFFFFFFFu;
            // Writing single bytes puts red first in memory on any byte order.
            const uint8_t bytes[4] = {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum >> 16), static_cast<uint8_t>(sum >> 24)};
            std::memcpy(row + static_cast<size_t>(x) * 4, bytes, 4);
            ax += step;
        }
        for (splatdetail::LayerSampler& s : samplers)
            s.posY = (s.posY + s.stepY) & s.maskY;
        ay += step;
    }

    std::vector<uint32_t> layerColors(L);
    for (size_t k = 0; k < L; ++k)
    {
        const Vector4f& sm = m_Splats[k].specularMetallic;
        const float m = sm.w;
        // Either the metallic value as grey or the specular colour, with full alpha in both cases.
        const ColorRGBA32 c = m_MaterialRequiresMetallic ? ColorRGBA32(splatdetail::ToByte(m), splatdetail::ToByte(m), splatdetail::ToByte(m), 255)
                                                         : ColorRGBA32(splatdetail::ToByte(sm.x), splatdetail::ToByte(sm.y), splatdetail::ToByte(sm.z), 255);
        layerColors[k] = splatdetail::Pack(c);
    }
    auto* metallicPixels = static_cast<uint8_t*>(metallicLevel.GetPixels());
    // The second map also takes the nearest weight, without averaging: 512 weights over 256 pixels
    // give a step of two, so pixel 3 reads weight 6.
    const uint32_t metallicStep = static_cast<uint32_t>((static_cast<uint64_t>(R) * 65536u) / static_cast<uint32_t>(S));
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x)
        {
            const size_t q = L * (std::min((static_cast<uint32_t>(y) * metallicStep) >> 16, R - 1) * R +
                                  std::min((static_cast<uint32_t>(x) * metallicStep) >> 16, R - 1));
            // With no layers this stays 0, so the second map is black where the base map is white.
            uint32_t sum = 0;
            for (size_t k = 0; k < L; ++k)
                sum += splatdetail::Weigh(layerColors[k], weights[q + k]);
            const uint8_t bytes[4] = {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum >> 16), static_cast<uint8_t>(sum >> 24)};
            std::memcpy(metallicPixels + static_cast<size_t>(y) * static_cast<size_t>(metallicLevel.GetRowBytes()) + static_cast<size_t>(x) * 4, bytes, 4);
        }
    if (onLoadingThread)
    {
        // Mip maps now; registration and upload wait for the main thread.
        base->RebuildMipMap();
        metallic->RebuildMipMap();
        // Kept apart from m_ColorSpace, which describes the maps in use; AwakeFromLoad copies it
        // when it adopts the prepared ones.
        m_PreparedColorSpace = activeColorSpace;
        return;
    }
    // The state is updated only after both maps are complete.
    base->Apply(true, false);
    metallic->Apply(true, false);
    m_ColorSpace = activeColorSpace;
    m_BaseMapDirty = false;
}
