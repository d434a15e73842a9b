/*
 * Turns the JSON description of a scene's GI systems into chunk files under the scene's GI folder.
 * WriteSceneGIData parses the description, then takes the systems one by one: GIHash and GIVector
 * read and check the fields, the grid of input points is laid out, and WriteGISystemFiles stores
 * the result. Systems are written as they are reached, so a bad entry stops the run after the
 * earlier ones are already on disk.
 */
#include "Tools/orvan-databuild/GIDataAssets.h"

#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

#include "Runtime/GI/GIDataFiles.h"

namespace
{
// Fills out only as far as it gets: when the second entry is no number, the first is already
// stored, so callers use the array only after a true result.
bool GIVector(const rapidjson::Value& system, const char* name, float out[3])
{
    auto it = system.FindMember(name);
    if (it == system.MemberEnd() || !it->value.IsArray() || it->value.Size() != 3)
        return false;
    for (rapidjson::SizeType i = 0; i < 3; ++i)
    {
        if (!it->value[i].IsNumber())
            return false;
        out[i] = it->value[i].GetFloat();
    }
    return true;
}

// The description gives 64 bits, which become the first word of the hash with the second left at
// 0. A negative number fails IsUint64 and 0 is refused outright.
bool GIHash(const rapidjson::Value& system, const char* name, Hash128& out)
{
    auto it = system.FindMember(name);
    if (it == system.MemberEnd() || !it->value.IsUint64() || it->value.GetUint64() == 0)
        return false;
    out = Hash128(it->value.GetUint64(), 0);
    return true;
}
} // namespace

bool WriteSceneGIData(const std::string& descriptionPath, const std::string& giFolder, std::string& error)
{
    std::ifstream in(descriptionPath, std::ios::binary);
    if (!in)
        return true;
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("systems") || !doc["systems"].IsArray())
    {
        error = descriptionPath + ": expected an object with a list of systems";
        return false;
    }
    const rapidjson::Value& systems = doc["systems"];
    for (rapidjson::SizeType i = 0; i < systems.Size(); ++i)
    {
        const rapidjson::Value& s = systems[i];
        // Built before any check so that each message below starts with the file and the system's
        // index.
        const std::string where = descriptionPath + ": systems[" + std::to_string(i) + "]: ";
        Hash128 radiosity, input, instance;
        float origin[3], stepX[3], stepY[3], normal[3];
        if (!s.IsObject() || !GIHash(s, "radiosity", radiosity) || !GIHash(s, "input", input) || !GIHash(s, "instance", instance))
        {
            error = where + "radiosity, input and instance are non-zero numbers";
            return false;
        }
        // A small grid: the chunk files hold one point per texel.
        auto side = s.FindMember("side");
        // The upper limit also bounds the work: 256 texels a side make 65536 points for one
        // system.
        if (side == s.MemberEnd() || !side->value.IsInt() || side->value.GetInt() < 1 || side->value.GetInt() > 256)
        {
            error = where + "side is a number of texels from 1 to 256";
            return false;
        }
        if (!GIVector(s, "origin", origin) || !GIVector(s, "stepX", stepX) || !GIVector(s, "stepY", stepY) || !GIVector(s, "normal", normal))
        {
            error = where + "origin, stepX, stepY and normal are three numbers each";
            return false;
        }
        const int n = side->value.GetInt();
        GISystemFiles f;
        // The input hash serves as the system's identifier in all three records below, so they
        // must be filled from this one value.
        const Geo::GeoGuid guid{input.hashData.u64[0], input.hashData.u64[1]};
        f.workspace.systemId = guid;
        f.workspace.outputWidth = f.workspace.outputHeight = n;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                Enlighten::InputPoint p{};
                for (int c = 0; c < 3; ++c)
                {
                    // The half steps put the point in the middle of its texel: with origin 10,
                    // stepX 2 and stepY 0 on an axis, texel x = 0 lies at 11 and x = 1 at 13.
                    p.position[c] = origin[c] + (float(x) + 0.5f) * stepX[c] + (float(y) + 0.5f) * stepY[c];
                    p.normal[c] = normal[c];
                }
                p.texelX = x;
                p.texelY = y;
                f.workspace.points.push_back(p);
            }
        f.visibility = {1};
        f.core.systemId = guid;
        f.core.outputWidth = f.core.outputHeight = n;
        f.core.albedoWidth = f.core.albedoHeight = n;
        f.material.systemId = guid;
        f.material.width = f.material.height = n;
        f.material.instances = {Geo::GeoGuid{instance.hashData.u64[0], instance.hashData.u64[1]}};
        // The material lists a single instance, and index 0 refers every texel to it.
        f.material.texelInstance.assign(size_t(n) * size_t(n), 0);
        f.rgbxWidth = f.rgbxHeight = n;
        f.rgbx.assign(size_t(n) * size_t(n), 0xFF808080u);
        f.groupWidth = f.groupHeight = n;
        f.groups.assign(size_t(n) * size_t(n), 1);
        if (!WriteGISystemFiles(giFolder, radiosity, f))
        {
            error = where + "its chunk files cannot be written under " + giFolder;
            return false;
        }
    }
    return true;
}
