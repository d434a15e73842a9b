/*
 * Builds a TerrainData object from a JSON description: a height grid, ground layers with their
 * weight maps, grass and trees. The heights are worked out first as doubles from 0 to 1, because
 * the weight maps and the grass are placed by them; trees take their height from the finished
 * heightmap. The builders share a running identifier `local`, and the textures made must match the
 * number counted beforehand, since the terrain data's own identifier is reserved behind them. Two
 * further functions check a Terrain component's fields and list the objects to preload with it.
 * Errors name the field, and the first one ends the build.
 */
#include "Tools/orvan-databuild/TerrainAssets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <rapidjson/document.h>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
const char* const kTerrainSuffix = ".terrain.json";

// `out` is written before the finiteness test, so a false result can still have changed it. Range
// checks are left to the callers.
bool TerrainNumber(const rapidjson::Value& v, double& out)
{
    if (!v.IsNumber())
        return false;
    out = v.GetDouble();
    return std::isfinite(out);
}

// One term added to the base height: amplitude * sin(fx * x + fz * z + phase), with x and z in
// world units and the amplitude as a fraction of the full height. A field left out stays 0, so a
// sine without an amplitude adds nothing.
struct TerrainSine
{
    double amplitude = 0.0, fx = 0.0, fz = 0.0, phase = 0.0;
};

// Appends one entry per sine in list order. A failure leaves the earlier ones in `sines`, and the
// caller then drops the whole description.
bool ReadTerrainSines(const rapidjson::Value& list, std::vector<TerrainSine>& sines, std::string& error)
{
    if (!list.IsArray())
    {
        error = "field heights.sines: a list of sines";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
    {
        const std::string where = "field heights.sines[" + std::to_string(i) + "]";
        const rapidjson::Value& s = list[i];
        if (!s.IsObject())
        {
            error = where + ": a sine is an object";
            return false;
        }
        TerrainSine sine;
        for (auto m = s.MemberBegin(); m != s.MemberEnd(); ++m)
        {
            const std::string key = m->name.GetString();
            if (key == "amplitude" || key == "phase")
            {
                // Both fields have the same rule, so the key only picks the place the number goes
                // to.
                if (!TerrainNumber(m->value, key == "amplitude" ? sine.amplitude : sine.phase))
                {
                    error = where + "." + key + ": a finite number";
                    return false;
                }
            }
            else if (key == "frequency")
            {
                if (!m->value.IsArray() || m->value.Size() != 2 || !TerrainNumber(m->value[0], sine.fx) || !TerrainNumber(m->value[1], sine.fz))
                {
                    error = where + ".frequency: two finite numbers (along x and z, per world unit)";
                    return false;
                }
            }
            else
            {
                error = where + "." + key + ": not a field of a sine";
                return false;
            }
        }
        sines.push_back(sine);
    }
    return true;
}
// A ground layer as described, kept until its textures are made. Its place in the list matters: it
// pairs the layer with its height band and decides which weight map and channel it gets.
struct TerrainLayerDescription
{
    double color[4] = {1, 1, 1, 1};
    InstanceID texture = 0;   // 0: the flat colour
    double normal[3] = {0, 0, 0};   // tangent-space direction of a generated normal map; z 0: none
    double tileSize[2] = {15, 15};
    double tileOffset[2] = {0, 0};
};

// The first number may be written even when the second one fails, so the pair is of use only after
// a true result.
bool ReadTerrainPair(const rapidjson::Value& v, double* out)
{
    return v.IsArray() && v.Size() == 2 && TerrainNumber(v[0], out[0]) && TerrainNumber(v[1], out[1]);
}

// Checks each layer and looks up its texture, but makes nothing. The textures for colours and
// normals come later in BuildTerrainSplats, after they have been counted.
bool ReadTerrainLayers(const rapidjson::Value& list, const AssetLookup& findTexture, std::vector<TerrainLayerDescription>& layers,
                       std::string& error)
{
    if (!list.IsArray() || list.Size() < 1 || list.Size() > 32)
    {
        error = "field layers: a list of 1 to 32 layers";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
    {
        const std::string where = "field layers[" + std::to_string(i) + "]";
        const rapidjson::Value& l = list[i];
        if (!l.IsObject())
        {
            error = where + ": a layer is an object";
            return false;
        }
        TerrainLayerDescription layer;
        // Kept apart from the colour itself, whose default is white and so cannot tell whether a
        // color was given.
        bool coloured = false;
        for (auto m = l.MemberBegin(); m != l.MemberEnd(); ++m)
        {
            const std::string key = m->name.GetString();
            if (key == "color")
            {
                const rapidjson::Value& c = m->value;
                bool ok = c.IsArray() && (c.Size() == 3 || c.Size() == 4);
                for (rapidjson::SizeType k = 0; ok && k < c.Size(); ++k)
                    ok = TerrainNumber(c[k], layer.color[k]) && layer.color[k] >= 0.0 && layer.color[k] <= 1.0;
                if (!ok)
                {
                    error = where + ".color: three or four numbers from 0 to 1";
                    return false;
                }
                coloured = true;
            }
            else if (key == "texture")
            {
                // An empty std::function throws when called, so `findTexture` is tested before its
                // use. A caller without a lookup gets the error message instead.
                if (!m->value.IsString() || !findTexture || !findTexture(m->value.GetString(), layer.texture))
                {
                    error = where + ".texture: " + (m->value.IsString() ? std::string(m->value.GetString()) : std::string("(not a path)")) +
                            " is not a texture of the resources";
                    return false;
                }
            }
            else if (key == "normal")
            {
                // A flat normal map leaning the surface's lighting: x along the terrain's x, y along z, z up.
                const rapidjson::Value& v = m->value;
                bool ok = v.IsArray() && v.Size() == 3;
                // The bound of 1e6 keeps the squares in the length far from overflowing.
                for (rapidjson::SizeType k = 0; ok && k < 3; ++k)
                    ok = TerrainNumber(v[k], layer.normal[k]) && std::fabs(layer.normal[k]) <= 1e6;
                const double length = ok ? std::sqrt(layer.normal[0] * layer.normal[0] + layer.normal[1] * layer.normal[1] +
                                                     layer.normal[2] * layer.normal[2]) : 0.0;
                // The length needs its own test although z is above 0: for a z of 1e-200 with x
                // and y at 0, the square underflows to 0, and the division below would be by zero.
                if (!ok || !(layer.normal[2] > 0.0) || !(length > 0.0))
                {
                    error = where + ".normal: three finite numbers, the last (up) above 0";
                    return false;
                }
                // Brought to length 1, as the encoding into a texel expects parts from -1 to 1:
                // (3, 0, 4) becomes (0.6, 0, 0.8). Dividing keeps z above 0, which later marks the
                // layer as having a normal map.
                for (double& c : layer.normal)
                    c /= length;
            }
            else if (key == "tileSize")
            {
                if (!ReadTerrainPair(m->value, layer.tileSize) || layer.tileSize[0] <= 0.0 || layer.tileSize[1] <= 0.0)
                {
                    error = where + ".tileSize: two positive numbers (world units along x and z)";
                    return false;
                }
            }
            else if (key == "tileOffset")
            {
                if (!ReadTerrainPair(m->value, layer.tileOffset))
                {
                    error = where + ".tileOffset: two finite numbers";
                    return false;
                }
            }
            else
            {
                error = where + "." + key + ": not a field of a layer";
                return false;
            }
        }
        // The two sides are equal when both a color and a texture were given, or neither was. Both
        // cases are refused.
        if (coloured == (layer.texture != 0))
        {
            error = where + ": a layer has either a color or a texture";
            return false;
        }
        layers.push_back(layer);
    }
    return true;
}

// Reads the weight map's size and the lowest height of each layer. Bands start at 0 and rise
// strictly, so every height from 0 to 1 belongs to exactly one layer, and the last band whose
// start is not above it is the right one.
bool ReadTerrainAlphamap(const rapidjson::Value& a, size_t layerCount, int& resolution, std::vector<double>& bands, std::string& error)
{
    if (!a.IsObject())
    {
        error = "field alphamap: an object with \"resolution\" and \"bands\"";
        return false;
    }
    for (auto m = a.MemberBegin(); m != a.MemberEnd(); ++m)
    {
        const std::string key = m->name.GetString();
        if (key != "resolution" && key != "bands")
        {
            error = "field alphamap." + key + ": not a field of the alpha map";
            return false;
        }
    }
    if (!a.HasMember("resolution") || !a["resolution"].IsInt() || a["resolution"].GetInt() < 16 || a["resolution"].GetInt() > 2048)
    {
        error = "field alphamap.resolution: texels on a side, 16 to 2048";
        return false;
    }
    resolution = a["resolution"].GetInt();
    if (!a.HasMember("bands") || !a["bands"].IsArray() || a["bands"].Size() != layerCount)
    {
        error = "field alphamap.bands: one lowest height per layer (" + std::to_string(layerCount) + ")";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < a["bands"].Size(); ++i)
    {
        double v = 0;
        // `bands.back()` is the band before, and is reached only from the second entry on. [0,
        // 0.3, 0.6] passes, while [0, 0.3, 0.3] fails at index 2 because the third is not above
        // the second.
        if (!TerrainNumber(a["bands"][i], v) || v < 0.0 || v > 1.0 || (i == 0 && v != 0.0) || (i > 0 && v <= bands.back()))
        {
            error = "field alphamap.bands[" + std::to_string(i) + "]: " +
                    (i == 0 ? std::string("the first band starts at 0") : std::string("a height up to 1 above the band before"));
            return false;
        }
        bands.push_back(v);
    }
    return true;
}
} // namespace

namespace
{
// Makes an RGBA texture of side x side and hands back a view of its first level for the caller to
// fill. Each call uses up one identifier, even when it returns null, so the calls made for a
// description must agree with the count in BuildTerrainDataFromDescription.
Texture2D* MakeTerrainTexture(SerializedFileBuilder& file, int64_t& local, const std::string& name, int side, ImageView& level)
{
    auto* texture = static_cast<Texture2D*>(file.Produce(Texture2D::kClassID, local++));
    if (!texture || !texture->InitTexture(side, side, kTexFormatRGBA32, Texture2D::kNoFillFlag, 1, -1) || !texture->GetImageReference(&level, 0, 0))
        return nullptr;
    texture->SetName(name.c_str());
    return texture;
}

// The flat-colour layer textures and the alpha maps (four layers to a map, one per channel).
bool BuildTerrainSplats(SerializedFileBuilder& file, int64_t& local, const std::string& name, TerrainData& data,
                        const std::vector<TerrainLayerDescription>& layers, int resolution, const std::vector<double>& bands,
                        const std::vector<double>& heights, size_t side, std::string& error)
{
    SplatDatabase& splats = data.GetSplatDatabase();
    splats.SetAlphamapResolution(resolution);
    for (size_t k = 0; k < layers.size(); ++k)
    {
        const TerrainLayerDescription& d = layers[k];
        SplatPrototype p;
        p.tileSize = Vector2f(static_cast<float>(d.tileSize[0]), static_cast<float>(d.tileSize[1]));
        p.tileOffset = Vector2f(static_cast<float>(d.tileOffset[0]), static_cast<float>(d.tileOffset[1]));
        // A texture of the resources is only referred to. It takes no identifier here, and the
        // count made beforehand leaves it out.
        if (d.texture)
            p.texture = PPtr<Texture2D>::FromInstanceID(d.texture);
        else
        {
            ImageView level;
            Texture2D* texture = MakeTerrainTexture(file, local, name + " layer " + std::to_string(k), 4, level);
            if (!texture)
            {
                error = "field layers[" + std::to_string(k) + "]: the layer's texture cannot be made";
                return false;
            }
            uint8_t texel[4];
            // Rounded rather than cut off: 0.5 gives 127.5, which is stored as 128.
            for (int c = 0; c < 4; ++c)
                texel[c] = static_cast<uint8_t>(std::lround(d.color[c] * 255.0));
            // Each row is found through GetRowBytes, since a row in memory may be longer than its
            // four texels.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    std::memcpy(static_cast<uint8_t*>(level.GetPixels()) + y * level.GetRowBytes() + x * 4, texel, 4);
            p.texture = PPtr<Texture2D>(texture);
        }
        // The description's normal starts as zeros and a given one must point up, so z alone tells
        // whether there is a map to make.
        if (d.normal[2] > 0.0)
        {
            ImageView level;
            Texture2D* normal = MakeTerrainTexture(file, local, name + " layer " + std::to_string(k) + " normal", 4, level);
            if (!normal)
            {
                error = "field layers[" + std::to_string(k) + "].normal: the layer's normal map cannot be made";
                return false;
            }
            uint8_t texel[4] = {0, 0, 0, 255};
            // Maps -1 to 1 onto 0 to 255. A surface without lean, (0, 0, 1), is stored as (128,
            // 128, 255).
            for (int c = 0; c < 3; ++c)
                texel[c] = static_cast<uint8_t>(std::lround((0.5 + 0.5 * d.normal[c]) * 255.0));
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    std::memcpy(static_cast<uint8_t*>(level.GetPixels()) + y * level.GetRowBytes() + x * 4, texel, 4);
            p.normalMap = PPtr<Texture2D>(normal);
        }
        splats.GetSplatPrototypes().push_back(p);
    }
    // Rounded up, as a map holds four layers: 4 layers need one map, 5 need two.
    const size_t maps = (layers.size() + 3) / 4;
    const size_t r = static_cast<size_t>(resolution);
    // The index of the last grid point. A place given as a fraction of the terrain times this is a
    // place in grid steps.
    const double last = static_cast<double>(side - 1);
    for (size_t m = 0; m < maps; ++m)
    {
        ImageView level;
        Texture2D* texture = MakeTerrainTexture(file, local, name + " weights " + std::to_string(m), resolution, level);
        if (!texture)
        {
            error = "field alphamap: the alpha map cannot be made";
            return false;
        }
        // Sharp band edges, sampled alike by every device's filtering.
        texture->GetSettings().m_WrapMode = kTexWrapClamp;
        texture->GetSettings().m_FilterMode = kTexFilterNearest;
        for (size_t y = 0; y < r; ++y)
            for (size_t x = 0; x < r; ++x)
            {
                // The height under the texel, between the grid points around it (row = x).
                const double gx = static_cast<double>(x) / static_cast<double>(r) * last, gz = static_cast<double>(y) / static_cast<double>(r) * last;
                // The cast cuts off the fraction, which is the floor here because the places are
                // not negative.
                const size_t x0 = static_cast<size_t>(gx), z0 = static_cast<size_t>(gz);
                // The neighbour is held at the last grid point, so that the reads below stay
                // within the array.
                const size_t x1 = std::min(x0 + 1, side - 1), z1 = std::min(z0 + 1, side - 1);
                const double fx = gx - static_cast<double>(x0), fz = gz - static_cast<double>(z0);
                // Blends the four surrounding samples, first along x and then along z. The grid is
                // stored with x as the row, so a sample is at x * side + z.
                const double h = (heights[x0 * side + z0] * (1 - fx) + heights[x1 * side + z0] * fx) * (1 - fz) +
                                 (heights[x0 * side + z1] * (1 - fx) + heights[x1 * side + z1] * fx) * fz;
                size_t layer = 0;
                // Bands rise, so the last one that h reaches wins. With starts 0, 0.3 and 0.6, a
                // height of 0.45 reaches the first two and belongs to layer 1.
                for (size_t k = 0; k < bands.size(); ++k)
                    if (h >= bands[k])
                        layer = k;
                // Each texel gives its whole weight to one layer. Layer 5 is channel 1 of map 1;
                // in map 0 the same texel stays zero in all four channels.
                uint8_t texel[4] = {0, 0, 0, 0};
                if (layer / 4 == m)
                    texel[layer % 4] = 255;
                // Here z is the row and x the column, the other way round from the height grid.
                std::memcpy(static_cast<uint8_t*>(level.GetPixels()) + y * static_cast<size_t>(level.GetRowBytes()) + x * 4, texel, 4);
            }
        // Appended in map order, which is what ties map m to layers 4m to 4m + 3.
        splats.GetAlphaTextures().push_back(PPtr<Texture2D>(texture));
    }
    return true;
}
} // namespace

namespace
{
// Equal ends are allowed. `a` and `b` may be changed even when the result is false, so callers
// must not go on with them then.
bool ReadTerrainRange(const rapidjson::Value& v, double low, double high, double& a, double& b)
{
    return v.IsArray() && v.Size() == 2 && TerrainNumber(v[0], a) && TerrainNumber(v[1], b) && a >= low && b <= high && a <= b;
}

bool ReadTerrainColor(const rapidjson::Value& c, float out[4])
{
    if (!c.IsArray() || (c.Size() != 3 && c.Size() != 4))
        return false;
    // Three numbers mean an opaque colour; a fourth one overwrites this.
    out[3] = 1.0f;
    for (rapidjson::SizeType k = 0; k < c.Size(); ++k)
    {
        double v = 0;
        if (!TerrainNumber(c[k], v) || v < 0.0 || v > 1.0)
            return false;
        out[k] = static_cast<float>(v);
    }
    return true;
}

// The grass: flat-colour quads (or meshes' render modes) counted per cell where the height
// under the cell's centre lies in the layer's band.
bool BuildTerrainDetails(SerializedFileBuilder& file, int64_t& local, const std::string& name, TerrainData& data, const rapidjson::Value& d,
                         const std::vector<double>& heights, size_t side, std::string& error)
{
    if (!d.IsObject())
    {
        error = "field details: an object with \"resolution\", \"patchSamples\" and \"layers\"";
        return false;
    }
    for (auto m = d.MemberBegin(); m != d.MemberEnd(); ++m)
    {
        const std::string key = m->name.GetString();
        if (key != "resolution" && key != "patchSamples" && key != "layers")
        {
            error = "field details." + key + ": not a field of the details";
            return false;
        }
    }
    // Checked before the resolution, which is measured against it.
    if (!d.HasMember("patchSamples") || !d["patchSamples"].IsInt() || d["patchSamples"].GetInt() < 8 || d["patchSamples"].GetInt() > 128)
    {
        error = "field details.patchSamples: cells on a patch's side, 8 to 128";
        return false;
    }
    const int samples = d["patchSamples"].GetInt();
    // The cells must fill whole patches: with 16 cells to a patch's side, a resolution of 96 gives
    // 6 patches on a side and 100 is refused. The lower bound leaves at least one patch.
    if (!d.HasMember("resolution") || !d["resolution"].IsInt() || d["resolution"].GetInt() < samples || d["resolution"].GetInt() > 4096 ||
        d["resolution"].GetInt() % samples != 0)
    {
        error = "field details.resolution: cells on the terrain's side, a multiple of patchSamples up to 4096";
        return false;
    }
    const int resolution = d["resolution"].GetInt();
    if (!d.HasMember("layers") || !d["layers"].IsArray() || d["layers"].Size() < 1 || d["layers"].Size() > 16)
    {
        error = "field details.layers: a list of 1 to 16 layers";
        return false;
    }
    DetailDatabase& details = data.GetDetailDatabase();
    const int patches = resolution / samples;
    details.SetPatchLayout(patches, samples);
    // Both lists run parallel to the prototypes: entry k belongs to detail layer k when the
    // patches are filled below.
    std::vector<std::pair<double, double>> bands;
    std::vector<int> counts;
    for (rapidjson::SizeType i = 0; i < d["layers"].Size(); ++i)
    {
        const std::string where = "field details.layers[" + std::to_string(i) + "]";
        const rapidjson::Value& l = d["layers"][i];
        if (!l.IsObject())
        {
            error = where + ": a layer is an object";
            return false;
        }
        DetailPrototype p;
        float color[4] = {1, 1, 1, 1};
        // Without a band of its own a layer takes the range from 0 to 1. `lo` and `hi` are only
        // scratch for the fields that are read as ranges.
        double lo = 0, hi = 0, band0 = 0, band1 = 1;
        int count = 1;
        for (auto m = l.MemberBegin(); m != l.MemberEnd(); ++m)
        {
            const std::string key = m->name.GetString();
            const rapidjson::Value& v = m->value;
            bool ok = true;
            if (key == "color")
                ok = ReadTerrainColor(v, color);
            else if (key == "healthyColor" || key == "dryColor")
            {
                float c[4];
                ok = ReadTerrainColor(v, c);
                (key == "healthyColor" ? p.healthyColor : p.dryColor) = ColorRGBAf(c[0], c[1], c[2], c[3]);
            }
            else if (key == "width" || key == "height")
            {
                ok = ReadTerrainRange(v, 0.01, 100.0, lo, hi);
                (key == "width" ? p.minWidth : p.minHeight) = static_cast<float>(lo);
                (key == "width" ? p.maxWidth : p.maxHeight) = static_cast<float>(hi);
            }
            else if (key == "noiseSpread")
            {
                ok = TerrainNumber(v, lo) && lo >= 0.0 && lo <= 100.0;
                p.noiseSpread = static_cast<float>(lo);
            }
            else if (key == "renderMode")
            {
                ok = v.IsInt() && v.GetInt() >= 0 && v.GetInt() <= 2;
                // GetInt needs an integer value, so it is called only once the check has passed.
                // The 0 is never used, as a failed check ends the build below.
                p.renderMode = ok ? v.GetInt() : 0;
            }
            else if (key == "count")
            {
                ok = v.IsInt() && v.GetInt() >= 1 && v.GetInt() <= 16;
                count = ok ? v.GetInt() : 0;
            }
            else if (key == "band")
                ok = ReadTerrainRange(v, 0.0, 1.0, band0, band1);
            else
            {
                error = where + "." + key + ": not a field of a detail layer";
                return false;
            }
            // The fields share this one exit. An unknown key has returned already, so the key is
            // found in the table and the message is set.
            if (!ok)
            {
                static const char* const kWhat[][2] = {{"color", "three or four numbers from 0 to 1"}, {"healthyColor", "three or four numbers from 0 to 1"},
                                                       {"dryColor", "three or four numbers from 0 to 1"}, {"width", "two numbers from 0.01 to 100, the first not above the second"},
                                                       {"height", "two numbers from 0.01 to 100, the first not above the second"}, {"noiseSpread", "a number from 0 to 100"},
                                                       {"renderMode", "0 (billboards), 1 (vertex-lit meshes) or 2 (grass meshes)"}, {"count", "objects per cell, 1 to 16"},
                                                       {"band", "two heights from 0 to 1, the first not above the second"}};
                for (const auto& w : kWhat)
                    if (key == w[0])
                        error = where + "." + key + ": " + w[1];
                return false;
            }
        }
        ImageView level;
        // One texture for each layer, whatever its render mode. The identifier count made
        // beforehand relies on that.
        Texture2D* texture = MakeTerrainTexture(file, local, name + " detail " + std::to_string(i), 4, level);
        if (!texture)
        {
            error = where + ": the layer's texture cannot be made";
            return false;
        }
        uint8_t texel[4];
        for (int c = 0; c < 4; ++c)
            texel[c] = static_cast<uint8_t>(std::lround(color[c] * 255.0));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(static_cast<uint8_t*>(level.GetPixels()) + y * level.GetRowBytes() + x * 4, texel, 4);
        p.prototypeTexture = PPtr<Texture2D>(texture);
        p.usePrototypeMesh = 0;
        details.GetPrototypes().push_back(p);
        // Stored beside the prototypes so that loading packs the detail atlas off the main thread.
        details.GetPreloadTextureAtlasData().push_back(p.prototypeTexture);
        // Added together with the prototype, after the layer's last check, so that the lists stay
        // in step.
        bands.emplace_back(band0, band1);
        counts.push_back(count);
    }
    // Cell (s, r) of patch (px, pz) is centred at ((px S + s + 0.5) / resolution, (pz S + r + 0.5) / resolution).
    const double last = static_cast<double>(side - 1);
    const size_t cells = static_cast<size_t>(samples) * static_cast<size_t>(samples);
    // Sized once before the loops, because each patch is then filled through a reference into this
    // vector.
    details.GetPatches().resize(static_cast<size_t>(patches) * static_cast<size_t>(patches));
    for (int pz = 0; pz < patches; ++pz)
        for (int px = 0; px < patches; ++px)
        {
            // Patches are stored row by row along x. With 6 on a side, patch (2, 1) is at index 8.
            DetailPatch& patch = details.GetPatches()[static_cast<size_t>(px + pz * patches)];
            for (size_t k = 0; k < bands.size(); ++k)
            {
                // One count per cell for this layer in this patch, with 0 for a cell without
                // grass. `any` notes whether a cell was filled at all.
                std::vector<uint8_t> grid(cells, 0);
                bool any = false;
                for (int r = 0; r < samples; ++r)
                    for (int s = 0; s < samples; ++s)
                    {
                        // The same sampling as for the weight maps, but at cell centres. With 64
                        // cells, 16 to a patch and 33 height samples, cell 0 of patch 1 is at 16.5
                        // / 64 of the width, which is 8.25 grid steps.
                        const double gx = (px * samples + s + 0.5) / resolution * last, gz = (pz * samples + r + 0.5) / resolution * last;
                        const size_t x0 = static_cast<size_t>(gx), z0 = static_cast<size_t>(gz);
                        const size_t x1 = std::min(x0 + 1, side - 1), z1 = std::min(z0 + 1, side - 1);
                        const double fx = gx - static_cast<double>(x0), fz = gz - static_cast<double>(z0);
                        const double h = (heights[x0 * side + z0] * (1 - fx) + heights[x1 * side + z0] * fx) * (1 - fz) +
                                         (heights[x0 * side + z1] * (1 - fx) + heights[x1 * side + z1] * fx) * fz;
                        // The upper end is left out so that neighbouring bands do not overlap:
                        // with bands 0 to 0.5 and 0.5 to 1, a height of 0.5 grows only the second.
                        // A band whose ends are equal grows nothing.
                        if (h >= bands[k].first && h < bands[k].second)
                        {
                            grid[static_cast<size_t>(r * samples + s)] = static_cast<uint8_t>(counts[k]);
                            any = true;
                        }
                    }
                // A layer with nothing in this patch is left out of it altogether, which saves a
                // block of zeros.
                if (!any)
                    continue;
                // The two lists go together: the n-th index names the layer whose counts are the
                // n-th block of samples x samples bytes. The index fits a byte, as there are at
                // most 16 layers.
                patch.layerIndices.push_back(static_cast<uint8_t>(k));
                patch.numberOfObjects.insert(patch.numberOfObjects.end(), grid.begin(), grid.end());
            }
        }
    return true;
}

// What the player draws a tree from: a mesh renderer with materials over a mesh on the prefab
// itself, or an LOD group whose levels list only mesh renderers with materials, one with a mesh.
bool CheckTreePrefab(const GameObject& prefab, std::string& problem)
{
    // Accepts null so that a failed cast or a missing component can be handed in directly. One
    // empty material slot is enough to refuse the renderer.
    const auto usable = [](const MeshRenderer* r) {
        if (!r || r->GetMaterials().empty())
            return false;
        for (const PPtr<Material>& m : r->GetMaterials())
            if (m.GetInstanceID() == 0)
                return false;
        return true;
    };
    // Gives 0 when there is no game object, no mesh filter or no mesh set, so callers have one
    // value to test.
    const auto meshOf = [](const MeshRenderer& r) {
        const GameObject* go = r.GetGameObjectPtr();
        const MeshFilter* filter = go ? go->QueryComponent<MeshFilter>() : nullptr;
        return filter ? filter->GetSharedMesh().GetInstanceID() : 0;
    };
    // An LOD group decides alone: when the prefab has one, a mesh renderer beside it is not looked
    // at.
    if (const LODGroup* group = prefab.QueryComponent<LODGroup>())
    {
        bool meshes = false;
        for (size_t l = 0; l < group->GetLODs().size(); ++l)
            for (const PPtr<Object>& ref : group->GetLODs()[l].renderers)
            {
                // The cast gives null for an empty reference and for other kinds of renderer, and
                // both are then refused as not usable.
                const MeshRenderer* r = dynamic_cast<MeshRenderer*>(static_cast<Object*>(ref));
                if (!usable(r))
                {
                    problem = "level " + std::to_string(l) + " of its LOD group lists a renderer that is not a mesh renderer with materials";
                    return false;
                }
                // Gathered over all levels, so a renderer without a mesh is accepted as long as
                // another one in the group has a mesh.
                meshes = meshes || meshOf(*r) != 0;
            }
        if (!meshes)
            problem = "its LOD group lists no mesh renderer with a mesh";
        return meshes;
    }
    const MeshRenderer* r = prefab.QueryComponent<MeshRenderer>();
    if (!usable(r) || meshOf(*r) == 0)
    {
        problem = "it has neither an LOD group nor a mesh renderer with materials over a mesh";
        return false;
    }
    return true;
}

// The trees: prototypes naming prefabs of the resources, and the planted trees, each at a
// place (0 to 1 of the width and length) standing on the ground.
bool BuildTerrainTrees(TerrainData& data, const rapidjson::Value& t, const AssetLookup& findPrefab, std::string& error)
{
    if (!t.IsObject() || !t.HasMember("prototypes") || !t.HasMember("instances"))
    {
        error = "field trees: an object with \"prototypes\" and \"instances\"";
        return false;
    }
    for (auto m = t.MemberBegin(); m != t.MemberEnd(); ++m)
    {
        const std::string key = m->name.GetString();
        if (key != "prototypes" && key != "instances")
        {
            error = "field trees." + key + ": not a field of the trees";
            return false;
        }
    }
    const rapidjson::Value& protos = t["prototypes"];
    if (!protos.IsArray() || protos.Size() < 1 || protos.Size() > 64)
    {
        error = "field trees.prototypes: a list of 1 to 64 prototypes";
        return false;
    }
    // Filled while the description is still being read, so a later error leaves part of it in
    // `data`. The caller then returns null.
    TreeDatabase& db = data.GetTreeDatabase();
    for (rapidjson::SizeType i = 0; i < protos.Size(); ++i)
    {
        const std::string where = "field trees.prototypes[" + std::to_string(i) + "]";
        const rapidjson::Value& p = protos[i];
        if (!p.IsObject() || !p.HasMember("prefab"))
        {
            error = where + ": an object with \"prefab\" (and \"bendFactor\")";
            return false;
        }
        TreePrototype proto;
        for (auto m = p.MemberBegin(); m != p.MemberEnd(); ++m)
        {
            const std::string key = m->name.GetString();
            if (key == "prefab")
            {
                InstanceID id = 0;
                // The lookup is tested for being set before it is called, as for the layers'
                // textures. A terrain without trees needs none.
                if (!m->value.IsString() || !findPrefab || !findPrefab(m->value.GetString(), id))
                {
                    error = where + ".prefab: " + (m->value.IsString() ? std::string(m->value.GetString()) : std::string("(not a path)")) +
                            " is not a prefab of the resources";
                    return false;
                }
                proto.prefab = PPtr<GameObject>::FromInstanceID(id);
                std::string problem;
                // Turns the reference into the object itself. Null means that the prefab was found
                // by its path but could not be reached as an object, which has its own message.
                const GameObject* prefab = proto.prefab;
                if (!prefab || !CheckTreePrefab(*prefab, problem))
                {
                    error = where + ".prefab: " + m->value.GetString() + " cannot be a tree: " + (prefab ? problem : std::string("it is not loaded"));
                    return false;
                }
            }
            else if (key == "bendFactor")
            {
                double v = 0;
                if (!TerrainNumber(m->value, v) || v < 0.0 || v > 100.0)
                {
                    error = where + ".bendFactor: a number from 0 to 100";
                    return false;
                }
                proto.bendFactor = static_cast<float>(v);
            }
            else
            {
                error = where + "." + key + ": not a field of a tree prototype";
                return false;
            }
        }
        // Prototypes keep the order of the description, as the instances refer to them by index.
        db.GetPrototypes().push_back(proto);
    }
    const rapidjson::Value& list = t["instances"];
    if (!list.IsArray() || list.Size() > 1000000)
    {
        error = "field trees.instances: a list of at most 1000000 trees";
        return false;
    }
    // Read for placing the trees, so the resolution, the size and the raw heights must have been
    // set before this function is called.
    const Heightmap& map = data.GetHeightmap();
    const float fullHeight = map.WorldSize().y;
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
    {
        const std::string where = "field trees.instances[" + std::to_string(i) + "]";
        const rapidjson::Value& v = list[i];
        if (!v.IsObject() || !v.HasMember("prototype") || !v.HasMember("position"))
        {
            error = where + ": an object with \"prototype\" and \"position\"";
            return false;
        }
        TreeInstance tree;
        // Scales and colours that the description leaves out: natural size and white.
        tree.widthScale = tree.heightScale = 1.0f;
        tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m)
        {
            const std::string key = m->name.GetString();
            double a = 0, b = 0;
            if (key == "prototype")
            {
                // Checked against the list read above, so a tree cannot point past the prototypes.
                // With three of them, 0 to 2 are allowed.
                if (!m->value.IsInt() || m->value.GetInt() < 0 || m->value.GetInt() >= static_cast<int>(protos.Size()))
                {
                    error = where + ".prototype: an index of trees.prototypes, 0 to " + std::to_string(protos.Size() - 1);
                    return false;
                }
                tree.index = m->value.GetInt();
            }
            else if (key == "position")
            {
                // The second number is the place along the length and goes to z. The height is not
                // taken from the description.
                if (!m->value.IsArray() || m->value.Size() != 2 || !TerrainNumber(m->value[0], a) || !TerrainNumber(m->value[1], b) || a < 0 ||
                    a > 1 || b < 0 || b > 1)
                {
                    error = where + ".position: two numbers from 0 to 1 (of the width and the length)";
                    return false;
                }
                tree.position.x = static_cast<float>(a);
                tree.position.z = static_cast<float>(b);
            }
            else if (key == "widthScale" || key == "heightScale")
            {
                if (!TerrainNumber(m->value, a) || a < 0.01 || a > 100.0)
                {
                    error = where + "." + key + ": a scale from 0.01 to 100";
                    return false;
                }
                (key == "widthScale" ? tree.widthScale : tree.heightScale) = static_cast<float>(a);
            }
            else if (key == "color")
            {
                float c[4];
                if (!ReadTerrainColor(m->value, c))
                {
                    error = where + ".color: three or four numbers from 0 to 1";
                    return false;
                }
                // Scaled and rounded to bytes in the same way as the layer colours, so 0.5 becomes
                // 128.
                tree.color = ColorRGBA32(static_cast<uint8_t>(std::lround(c[0] * 255)), static_cast<uint8_t>(std::lround(c[1] * 255)),
                                         static_cast<uint8_t>(std::lround(c[2] * 255)), static_cast<uint8_t>(std::lround(c[3] * 255)));
            }
            else
            {
                error = where + "." + key + ": not a field of a tree";
                return false;
            }
        }
        // Standing on the ground where it is planted.
        tree.position.y = fullHeight > 0.0f ? map.InterpolateHeight(tree.position.x, tree.position.z) / fullHeight : 0.0f;
        db.GetInstances().push_back(tree);
    }
    return true;
}
} // namespace

bool IsTerrainDescription(const std::string& relative)
{
    const std::string suffix = kTerrainSuffix;
    // The strict comparison asks for at least one character before the suffix.
    return relative.size() > suffix.size() && relative.compare(relative.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Reads and checks the heights, the layers and the weight map before the terrain data is produced;
// details and trees are checked while they are built. Null comes with a reason in `error`, and by
// then `local` may have moved on. On success `local` is the next free identifier.
TerrainData* BuildTerrainDataFromDescription(SerializedFileBuilder& file, int64_t& local, const std::string& name, const std::string& json,
                                             const AssetLookup& findTexture, std::string& error, const AssetLookup& findPrefab)
{
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject())
    {
        error = "not a JSON object";
        return nullptr;
    }
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m)
    {
        const std::string key = m->name.GetString();
        if (key != "resolution" && key != "size" && key != "heights" && key != "layers" && key != "alphamap" && key != "details" &&
            key != "trees")
        {
            error = "field " + key + ": not a field of a terrain";
            return nullptr;
        }
    }
    if (!doc.HasMember("resolution") || !doc["resolution"].IsInt())
    {
        error = "field resolution: the samples on a side, 16 x 2^n + 1";
        return nullptr;
    }
    const int resolution = doc["resolution"].GetInt();
    int levels = -1;
    // Finds n in 16 x 2^n + 1, or leaves -1: 17 gives 0, 33 gives 1 and 4097 gives 8. A power of
    // two such as 512 matches none.
    for (int l = 0; l <= 8; ++l)
        if (resolution == 16 * (1 << l) + 1)
            levels = l;
    if (levels < 0)
    {
        error = "field resolution: " + std::to_string(resolution) + " is not 16 x 2^n + 1 between 17 and 4097";
        return nullptr;
    }
    double size[3] = {0, 0, 0};
    if (!doc.HasMember("size") || !doc["size"].IsArray() || doc["size"].Size() != 3 || !TerrainNumber(doc["size"][0], size[0]) ||
        !TerrainNumber(doc["size"][1], size[1]) || !TerrainNumber(doc["size"][2], size[2]) || size[0] <= 0 || size[1] <= 0 || size[2] <= 0 ||
        size[0] > 1e6 || size[1] > 1e6 || size[2] > 1e6)
    {
        error = "field size: three finite positive numbers up to 1000000 (width, full height, length)";
        return nullptr;
    }
    const size_t side = static_cast<size_t>(resolution);
    // Fractions of the full height, stored with x as the row and z within it. The splat and detail
    // builders index the grid in this way.
    std::vector<double> heights(side * side, 0.0);
    if (!doc.HasMember("heights") || !doc["heights"].IsObject())
    {
        error = "field heights: an object with \"base\" and \"sines\", or \"rows\"";
        return nullptr;
    }
    const rapidjson::Value& h = doc["heights"];
    for (auto m = h.MemberBegin(); m != h.MemberEnd(); ++m)
    {
        const std::string key = m->name.GetString();
        if (key != "base" && key != "sines" && key != "rows")
        {
            error = "field heights." + key + ": not a field of the heights";
            return nullptr;
        }
    }
    // Heights are either listed or computed. Having both is an error, so that neither is ignored
    // without notice.
    if (h.HasMember("rows"))
    {
        if (h.HasMember("base") || h.HasMember("sines"))
        {
            error = "field heights.rows: listed rows take no base or sines";
            return nullptr;
        }
        const rapidjson::Value& rows = h["rows"];
        if (!rows.IsArray() || rows.Size() != static_cast<rapidjson::SizeType>(resolution))
        {
            error = "field heights.rows: " + std::to_string(resolution) + " rows";
            return nullptr;
        }
        // Row x holds the samples along z at that x. The index y in these loops is therefore a
        // place along the length, not a height.
        for (size_t x = 0; x < side; ++x)
        {
            const rapidjson::Value& row = rows[static_cast<rapidjson::SizeType>(x)];
            if (!row.IsArray() || row.Size() != static_cast<rapidjson::SizeType>(resolution))
            {
                error = "field heights.rows[" + std::to_string(x) + "]: " + std::to_string(resolution) + " values";
                return nullptr;
            }
            for (size_t y = 0; y < side; ++y)
            {
                double v = 0;
                if (!TerrainNumber(row[static_cast<rapidjson::SizeType>(y)], v) || v < 0.0 || v > 1.0)
                {
                    error = "field heights.rows[" + std::to_string(x) + "][" + std::to_string(y) + "]: a number from 0 to 1";
                    return nullptr;
                }
                heights[x * side + y] = v;
            }
        }
    }
    else
    {
        double base = 0.0;
        if (h.HasMember("base") && (!TerrainNumber(h["base"], base) || base < 0.0 || base > 1.0))
        {
            error = "field heights.base: a number from 0 to 1";
            return nullptr;
        }
        std::vector<TerrainSine> sines;
        if (h.HasMember("sines") && !ReadTerrainSines(h["sines"], sines, error))
            return nullptr;
        // World units between neighbouring samples. There is one gap fewer than samples: 33
        // samples over 64 units are 2 units apart.
        const double stepX = size[0] / static_cast<double>(resolution - 1), stepZ = size[2] / static_cast<double>(resolution - 1);
        for (size_t x = 0; x < side; ++x)
            for (size_t y = 0; y < side; ++y)
            {
                double v = base;
                // The sample's index times the step is its world position, so the shape of the
                // ground keeps its scale when only the resolution changes.
                for (const TerrainSine& s : sines)
                    v += s.amplitude * std::sin(s.fx * static_cast<double>(x) * stepX + s.fz * static_cast<double>(y) * stepZ + s.phase);
                // Sines may add up to more than the range holds. A base of 0.9 with an amplitude
                // of 0.3 would peak at 1.2, and is cut flat at 1.
                heights[x * side + y] = std::clamp(v, 0.0, 1.0);
            }
    }
    std::vector<TerrainLayerDescription> layers;
    if (doc.HasMember("layers") && !ReadTerrainLayers(doc["layers"], findTexture, layers, error))
        return nullptr;
    int alphaResolution = 0;
    std::vector<double> bands;
    // True when one is there without the other. An alpha map and at least one layer must come
    // together; an empty list of layers counts as none.
    if (doc.HasMember("alphamap") != !layers.empty())
    {
        error = layers.empty() ? "field alphamap: weighs layers, and there are none" : "field alphamap: the layers need their weights";
        return nullptr;
    }
    if (!layers.empty() && !ReadTerrainAlphamap(doc["alphamap"], layers.size(), alphaResolution, bands, error))
        return nullptr;
    // The data takes the identifier after the textures made for it: a file is read in identifier
    // order, so its loading-thread steps find them read already.
    int64_t made = static_cast<int64_t>((layers.size() + 3) / 4);
    // Adds the layers' own textures to the weight maps counted above. Two layers, one with a
    // texture and one with a color and a normal, come to 1 map + 0 + 2 = 3. A change to what the
    // builders make must be repeated here.
    for (const TerrainLayerDescription& d : layers)
        made += (d.texture ? 0 : 1) + (d.normal[2] > 0.0 ? 1 : 0);
    // The details have not been checked yet, so their shape is tested before counting. If it is
    // wrong, nothing is added and BuildTerrainDetails reports it later.
    if (doc.HasMember("details") && doc["details"].IsObject() && doc["details"].HasMember("layers") && doc["details"]["layers"].IsArray())
        made += static_cast<int64_t>(doc["details"]["layers"].Size());
    // With `local` at 10 and 3 textures to make, they take 10 to 12 and the data takes 13.
    const int64_t dataLocal = local + made;
    // Produced before its textures although its identifier is higher, because the builders need
    // the object to fill.
    auto* data = static_cast<TerrainData*>(file.Produce(ClassID(TerrainData), dataLocal));
    if (!data)
    {
        error = "the terrain data cannot be made";
        return nullptr;
    }
    data->SetName(name.c_str());
    Heightmap& map = data->GetHeightmap();
    const float sx = static_cast<float>(size[0] / static_cast<double>(resolution - 1));
    const float sz = static_cast<float>(size[2] / static_cast<double>(resolution - 1));
    // Takes the distance between samples along x and z but the full height along y.
    // BuildTerrainTrees later divides by that height to bring a tree's y back to a fraction.
    map.SetResolution(levels, Vector3f(sx, static_cast<float>(size[1]), sz));
    std::vector<int16_t> raw(heights.size());
    // Heights are from 0 to 1 by now, so the product fits 16 bits: 0.5 is stored as 16383 and 1 as
    // 32766.
    for (size_t i = 0; i < heights.size(); ++i)
        raw[i] = static_cast<int16_t>(std::lround(heights[i] * 32766.0));
    map.SetRawHeights(raw.data(), raw.size());
    // Splats and then details advance `local` from its starting value, so the weight maps follow
    // the layer textures and the grass textures come last before the data.
    if (!layers.empty() && !BuildTerrainSplats(file, local, name, *data, layers, alphaResolution, bands, heights, side, error))
        return nullptr;
    if (doc.HasMember("details") && !BuildTerrainDetails(file, local, name, *data, doc["details"], heights, side, error))
        return nullptr;
    // Trees only refer to prefabs and take no identifiers, so they do not enter the count.
    if (doc.HasMember("trees") && !BuildTerrainTrees(*data, doc["trees"], findPrefab, error))
        return nullptr;
    // Catches a count that differs from what the builders really used. With too few counted, a
    // texture would have run into the identifier of the data.
    if (local != dataLocal)
    {
        error = "the terrain's textures do not fit before its data";
        return nullptr;
    }
    // Leaves the caller the first identifier behind the data.
    local = dataLocal + 1;
    return data;
}

// Passes components of other classes and fields that are absent. The first field out of range, in
// the order of the table below, is reported through `field` and `problem`.
bool CheckTerrainComponentFields(int classID, const rapidjson::Value& fields, std::string& field, std::string& problem)
{
    if (classID != Terrain::kClassID || !fields.IsObject())
        return true;
    // The limits of one field, both ends included. With `whole` set the value may have no
    // fraction, and `meaning` is the text handed back as the problem.
    struct Range
    {
        const char* name;
        double low, high;
        bool whole;
        const char* meaning;
    };
    static const Range kRanges[] = {
        {"m_SplatMapDistance", 0, 1e7, false, "a distance from 0 to 10000000"},
        {"m_TreeDistance", 0, 1e7, false, "a distance from 0 to 10000000"},
        {"m_TreeBillboardDistance", 0, 1e7, false, "a distance from 0 to 10000000"},
        {"m_TreeCrossFadeLength", 0, 1e7, false, "a length from 0 to 10000000"},
        {"m_DetailObjectDistance", 0, 1e7, false, "a distance from 0 to 10000000"},
        {"m_DetailObjectDensity", 0, 1, false, "a density from 0 to 1"},
        {"m_HeightmapPixelError", 1, 200, false, "pixels from 1 to 200"},
        {"m_HeightmapMaximumLOD", 0, 8, true, "a whole level from 0 to 8"},
        {"m_MaterialType", 0, 3, true, "a material kind: 0 standard, 1 diffuse, 2 specular, 3 custom"},
    };
    for (const Range& r : kRanges)
    {
        const auto m = fields.FindMember(r.name);
        if (m == fields.MemberEnd())
            continue;
        const bool number = m->value.IsNumber();
        const double v = number ? m->value.GetDouble() : 0.0;
        // `whole` is tested by value and not by JSON type, so 2.0 passes as a level and 2.5 does
        // not.
        if (!number || !std::isfinite(v) || v < r.low || v > r.high || (r.whole && v != std::floor(v)))
        {
            field = r.name;
            problem = r.meaning;
            return false;
        }
    }
    return true;
}

// Adds to `out` the layers' textures, the weight maps and the detail textures, and then the
// terrain data itself, so that the data stands behind the textures it uses unless it was listed
// before. Components other than a Terrain, and a Terrain without data, add nothing.
void AppendTerrainPreloads(const Object& component, std::vector<InstanceID>& out)
{
    const auto* terrain = dynamic_cast<const Terrain*>(&component);
    TerrainData* data = terrain ? terrain->GetTerrainData() : nullptr;
    if (!data)
        return;
    // Leaves out empty references and identifiers already listed, including those that were in
    // `out` before the call, so two layers sharing a texture add it once.
    const auto add = [&out](InstanceID id) {
        if (id != 0 && std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    };
    for (const SplatPrototype& p : data->GetSplatDatabase().GetSplatPrototypes())
        add(p.texture.GetInstanceID());
    for (const PPtr<Texture2D>& map : data->GetSplatDatabase().GetAlphaTextures())
        add(map.GetInstanceID());
    for (const PPtr<Texture2D>& t : data->GetDetailDatabase().GetPreloadTextureAtlasData())
        add(t.GetInstanceID());
    add(data->GetInstanceID());
}
