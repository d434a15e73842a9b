#include "Tools/orvan-databuild/TerrainAssets.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <rapidjson/document.h>

#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
const char* const kTerrainSuffix = ".terrain.json";

bool TerrainNumber(const rapidjson::Value& v, double& out)
{
    if (!v.IsNumber())
        return false;
    out = v.GetDouble();
    return std::isfinite(out);
}

struct TerrainSine
{
    double amplitude = 0.0, fx = 0.0, fz = 0.0, phase = 0.0;
};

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
} // namespace

bool IsTerrainDescription(const std::string& relative)
{
    const std::string suffix = kTerrainSuffix;
    return relative.size() > suffix.size() && relative.compare(relative.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TerrainData* BuildTerrainDataFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& json,
                                             std::string& error)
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
        if (key != "resolution" && key != "size" && key != "heights")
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
        const double stepX = size[0] / static_cast<double>(resolution - 1), stepZ = size[2] / static_cast<double>(resolution - 1);
        for (size_t x = 0; x < side; ++x)
            for (size_t y = 0; y < side; ++y)
            {
                double v = base;
                for (const TerrainSine& s : sines)
                    v += s.amplitude * std::sin(s.fx * static_cast<double>(x) * stepX + s.fz * static_cast<double>(y) * stepZ + s.phase);
                heights[x * side + y] = std::clamp(v, 0.0, 1.0);
            }
    }
    auto* data = static_cast<TerrainData*>(file.Produce(ClassID(TerrainData), localIdentifier));
    if (!data)
    {
        error = "the terrain data cannot be made";
        return nullptr;
    }
    data->SetName(name.c_str());
    Heightmap& map = data->GetHeightmap();
    const float sx = static_cast<float>(size[0] / static_cast<double>(resolution - 1));
    const float sz = static_cast<float>(size[2] / static_cast<double>(resolution - 1));
    map.SetResolution(levels, Vector3f(sx, static_cast<float>(size[1]), sz));
    std::vector<int16_t> raw(heights.size());
    for (size_t i = 0; i < heights.size(); ++i)
        raw[i] = static_cast<int16_t>(std::lround(heights[i] * 32766.0));
    map.SetRawHeights(raw.data(), raw.size());
    return data;
}
