/*
 * Turns the GI data of one system into a plain texture for a viewer. A size query comes first and
 * its result sizes the buffers; the texels then come from the system's own albedo or emission
 * data, from the output atlas, or from input lighting copied back through the worker. For a
 * chunked terrain the image covers the whole grid of systems. A key built from system, kind and
 * data version lets a caller skip needless rebuilds, and the view rectangle fits the result to a
 * screen.
 */
#include "Runtime/GI/GIDebugTextures.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Utilities/SpookyHash.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace
{
// A grid of chunk textures beyond this many texels a side is refused.
constexpr int64_t kMaxDebugSide = 16384;

// An invalid hash means the manager has no data for this system, so the store is not asked and
// callers get null.
RadiosityData* FindSystemData(EnlightenRuntimeManager& manager, const Hash128& guid)
{
    const Hash128 hash = manager.GetSystemDataHash(GIKey(guid));
    return hash.IsValid() ? manager.GetDataStore().FindRadiosityData(hash) : nullptr;
}

// Clamps, then rounds to nearest: 0.5 gives 127.5 + 0.5, stored as 128, and 1.7 gives 255.
uint8_t ToByte(float v)
{
    v = v < 0 ? 0 : v > 1 ? 1 : v;
    return uint8_t(v * 255.0f + 0.5f);
}

// Delivers count texels of four bytes for kinds 1, 2 and 7. The buffer is zeroed before the
// checks, so its contents mean something only when the result is true.
bool FillTexels(EnlightenRuntimeManager& manager, const Hash128& guid, int kind, size_t count, std::vector<uint8_t>& out)
{
    out.assign(count * 4, 0);
    if (kind == 7)
    {
        std::vector<GIInputDebugPoint> points;
        if (!GetInputLightingDebugPoints(manager, guid, points))
            return false;
        // Surplus points are dropped, and texels past the last point keep the zeros of the assign,
        // alpha included.
        for (size_t i = 0; i < points.size() && i < count; ++i)
            for (int c = 0; c < 4; ++c)
                out[i * 4 + size_t(c)] = ToByte(points[i].colour[c]);
        return true;
    }
    if (kind != 1 && kind != 2)
        return false;
    RadiosityData* data = FindSystemData(manager, guid);
    const uint8_t* texels = data ? (kind == 1 ? data->PeekAlbedoTextureData() : data->PeekEmissiveTextureData()) : nullptr;
    int32_t w = 0, h = 0;
    // The copy below takes count texels, so the stored size has to match exactly. A terrain chunk
    // whose texture differs in texel count from the first chunk's fails here.
    if (!texels || !data->GetAlbedoTextureSize(w, h) || size_t(w) * size_t(h) != count)
        return false;
    std::memcpy(out.data(), texels, count * 4);
    return true;
}
} // namespace

int32_t CountInputPoints(EnlightenRuntimeManager& manager, const Hash128& guid)
{
    RadiosityData* data = FindSystemData(manager, guid);
    return data && data->inputWorkspace ? data->inputWorkspace->numPoints : -1;
}

// The size is that of one system alone; BuildDebugTexture multiplies it up for a terrain grid.
bool GetDebugTextureSize(EnlightenRuntimeManager& manager, const Hash128& guid, int kind, int32_t& width, int32_t& height)
{
    RadiosityData* data = FindSystemData(manager, guid);
    if (!data)
        return false;
    switch (kind)
    {
    case 1:
    case 2:
        // The size query does not create the texel buffers.
        if (!data->systemCore || !(kind == 1 ? data->PeekAlbedoTextureData() : data->PeekEmissiveTextureData()))
            return false;
        return data->GetAlbedoTextureSize(width, height);
    case 0:
    case 3:
    case 4:
        if (!data->systemCore)
            return false;
        width = data->systemCore->outputWidth;
        height = data->systemCore->outputHeight;
        return true;
    case 7:
    {
        const int32_t n = CountInputPoints(manager, guid);
        if (n <= 0)
            return false;
        // Looks for the largest w with w * w <= n; the two loops correct a square root that
        // rounding put off by one. For n = 10, w is 3 and the height 10 / 3 + 1 = 4, which makes
        // 12 texels.
        int32_t w = int32_t(std::sqrt(double(n)));
        while (int64_t(w + 1) * (w + 1) <= n)
            ++w;
        while (w > 1 && int64_t(w) * w > n)
            --w;
        w = w < 1 ? 1 : w;
        width = w;
        // The extra row makes width times height exceed n even when n divides evenly: 9 points get
        // 3 x 4 texels.
        height = n / w + 1;
        return true;
    }
    default:
        return false;
    }
}

Texture2D* BuildDebugTexture(EnlightenRuntimeManager& manager, const Hash128& guid, int kind)
{
    int32_t w = 0, h = 0;
    if (!GetDebugTextureSize(manager, guid, kind, w, h) || w <= 0 || h <= 0)
        return nullptr;
    LightmapSettings* settings = GetLightmapSettingsIfExists();
    const EnlightenSceneMapping* mapping = settings ? &settings->GetSceneMapping() : nullptr;
    const EnlightenSystemInformation* info = mapping ? mapping->FindSystem(guid) : nullptr;
    if (!info)
        return nullptr;
    // The first system of a terrain's chunk grid stands for the whole grid.
    const TerrainChunksFound grid = mapping->GetTerrainChunkCounts(guid);
    const bool terrain = grid.found && grid.numChunksInX > 0 && grid.numChunksInY > 0;
    // The counts are 64-bit so that the products in the next check do not overflow. Limiting cx *
    // cy to the number of systems also limits the chunk loop.
    const int64_t cx = terrain ? grid.numChunksInX : 1, cy = terrain ? grid.numChunksInY : 1;
    if (terrain && (cx * cy > int64_t(mapping->m_Systems.size()) || cx * w > kMaxDebugSide || cy * h > kMaxDebugSide))
        return nullptr;
    std::vector<uint8_t> texels;
    // w and h stay the size of one chunk from here on, while tw and th become the size of the
    // finished image.
    int32_t tw = w, th = h;
    if (kind == 3 || kind == 4)
    {
        // Neighbouring chunks share their edge texels.
        if (terrain)
        {
            // Three chunks of 32 texels across give 3 * 31 + 1 = 94.
            tw = int32_t(cx * (w - 1) + 1);
            th = int32_t(cy * (h - 1) + 1);
        }
        Texture2D* atlas = GetAtlasTexture(manager, info->radiositySystemHash.value, kind == 3 ? 0 : 1);
        const uint8_t* pixels = atlas ? GetOwnTexturePixels(*atlas) : nullptr;
        const int32_t size = atlas ? atlas->GetDataWidth() : 0;
        // The whole rectangle must lie inside the atlas before its rows are copied; the sums are
        // 64-bit so that a large offset cannot wrap round the test.
        if (!pixels || info->atlasOffsetX < 0 || info->atlasOffsetY < 0 || int64_t(info->atlasOffsetX) + tw > size ||
            int64_t(info->atlasOffsetY) + th > atlas->GetDataHeight())
            return nullptr;
        texels.resize(size_t(tw) * size_t(th) * 4);
        // Copied row by row, since an atlas row is size texels long and an image row tw.
        for (int32_t y = 0; y < th; ++y)
            std::memcpy(texels.data() + size_t(y) * size_t(tw) * 4,
                        pixels + (size_t(info->atlasOffsetY + y) * size_t(size) + size_t(info->atlasOffsetX)) * 4, size_t(tw) * 4);
    }
    else if (kind == 0)
        return nullptr;
    else if (!terrain)
    {
        if (!FillTexels(manager, guid, kind, size_t(w) * size_t(h), texels))
            return nullptr;
    }
    else
    {
        // These kinds are laid side by side without shared edges: three chunks of 32 texels across
        // give 96.
        tw = int32_t(cx * w);
        th = int32_t(cy * h);
        texels.assign(size_t(tw) * size_t(th) * 4, 0);
        const EnlightenRendererInformation* first = mapping->GetRendererInformationOfSystem(grid.firstSystem);
        if (!first)
            return nullptr;
        std::vector<uint8_t> block;
        // The grid is read as cx * cy consecutive systems from the first one. A chunk that fails
        // ends the whole build, before any texture has been created.
        for (int64_t j = 0; j < cx * cy; ++j)
        {
            const int64_t system = int64_t(grid.firstSystem) + j;
            if (system < 0 || size_t(system) >= mapping->m_Systems.size())
                return nullptr;
            const Hash128 chunk = mapping->m_Systems[size_t(system)].inputSystemHash.value;
            float st[4];
            if (!FillTexels(manager, chunk, kind, size_t(w) * size_t(h), block) ||
                !mapping->GetTerrainChunkScaleOffset(first->renderer.GetInstanceID(), chunk, st) || st[0] <= 0 || st[1] <= 0)
                return nullptr;
            // Offset divided by scale is the chunk's cell, and adding 0.5 rounds it to the
            // nearest: scale 0.25 with offset 0.5 gives 2.5, cut to column 2.
            const int64_t column = int64_t(st[2] / st[0] + 0.5f), row = int64_t(st[3] / st[1] + 0.5f);
            if (column < 0 || column >= cx || row < 0 || row >= cy)
                return nullptr;
            // With w = h = 4 and two chunks across, the block at row 1, column 1 starts at texel 4
            // * 8 + 4 = 36.
            for (int32_t y = 0; y < h; ++y)
                std::memcpy(texels.data() + ((size_t(row) * size_t(h) + size_t(y)) * size_t(tw) + size_t(column) * size_t(w)) * 4,
                            block.data() + size_t(y) * size_t(w) * 4, size_t(w) * 4);
        }
    }
    const core::string name = FormatString("Orvan GI textype:%d (%dx%d)", kind, tw, th);
    Texture2D* t = CreateGITexture(tw, th, kind, name.c_str());
    if (!t)
        return nullptr;
    if (uint8_t* pixels = GetOwnTexturePixels(*t))
        std::memcpy(pixels, texels.data(), texels.size());
    t->UpdateImageData();
    return t;
}

Hash128 GetDebugTextureKey(const EnlightenRuntimeManager& manager, const Hash128& guid, int kind)
{
    uint64_t a = guid.hashData.u64[0], b = guid.hashData.u64[1];
    const int32_t k = kind;
    // a and b go in as the system's GUID and come out as the running hash, which the version is
    // then chained onto.
    SpookyHash128(&k, 4, a, b);
    int32_t version = 0;
    // Albedo and emission follow the albedo version; solved output and input lighting follow the
    // output version. Kind 0 has no version, so its key differs only between systems.
    if (kind == 1 || kind == 2)
        version = manager.GetAlbedoVersion();
    else if (kind == 3 || kind == 4 || kind == 7)
        version = manager.GetOutputVersion();
    if (kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 7)
        SpookyHash128(&version, 4, a, b);
    return Hash128(a, b);
}

// Fetches the input lighting from the worker and pairs it with the point positions of the
// workspace. The list is emptied first, so a failed call leaves no old points behind.
bool GetInputLightingDebugPoints(EnlightenRuntimeManager& manager, const Hash128& guid, std::vector<GIInputDebugPoint>& out)
{
    out.clear();
    HLRTManager* kit = manager.GetUpdateManager();
    RadiosityData* data = FindSystemData(manager, guid);
    if (!kit || !data || !data->inputWorkspace)
        return false;
    float* lighting = nullptr;
    Enlighten::WorkerFunctionParameterCommand<Enlighten::CopyInputLightingBufferInfo> copy;
    copy.info.system = Geo::GeoGuid{guid.hashData.u64[0], guid.hashData.u64[1]};
    // The command writes through the address of this local, so the flush must come before lighting
    // is read and before the function returns.
    copy.info.destination = &lighting;
    kit->GetWorker().Enqueue(copy);
    kit->FlushCommands();
    const Enlighten::InputWorkspace& ws = *data->inputWorkspace;
    out.resize(size_t(ws.numPoints));
    for (int32_t i = 0; i < ws.numPoints; ++i)
    {
        GIInputDebugPoint& p = out[size_t(i)];
        // The low 24 bits carry the point index below a fixed bit: point 5 gets 0x01000005.
        p.tag = (1u << 24) | (uint32_t(i) & 0xFFFFFFu);
        for (int c = 0; c < 3; ++c)
        {
            // When no buffer came back the points keep their positions and turn black. The source
            // has four floats a point, of which three are used.
            p.colour[c] = lighting ? lighting[size_t(i) * 4 + size_t(c)] : 0.0f;
            p.position[c] = ws.points[i].position[c];
        }
        p.colour[3] = 1.0f;
    }
    Geo::GeoFree(lighting);
    return true;
}

GIDebugViewRect ComputeDebugViewRect(int32_t tw, int32_t th, int32_t sw, int32_t sh, float scale)
{
    GIDebugViewRect r;
    if (scale > 0 && tw > 0 && th > 0)
    {
        // A 200 x 100 texture on an 810 x 610 screen at scale 1 gives ah = 600, aw = 800 and
        // byWidth = 400, so the view is 800 x 400. Taking the smaller height keeps the aspect
        // ratio while both sides fit.
        const int32_t ah = int32_t((float(sh) - 10.0f + 0.5f) * scale);
        const int32_t aw = int32_t((float(sw) - 10.0f + 0.5f) * scale);
        const int32_t byWidth = int32_t(float(aw) * float(th) / float(tw));
        r.height = ah < byWidth ? ah : byWidth;
        r.width = int32_t(float(r.height) / (float(th) / float(tw)));
    }
    else
    {
        r.width = tw;
        r.height = th;
    }
    return r;
}
