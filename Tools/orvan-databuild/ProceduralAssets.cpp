/*
 * Turns procedural packages and material descriptions into objects of a resource file being built.
 * A package is parsed once to prove its text is an assembly, then stored byte for byte. A material
 * is read in two stages: package, shader, numbers and inputs are checked while it does not exist
 * yet, then it is produced, and each output follows as a texture pointing back at it. References
 * come through the caller's lookups, so whatever a description names must be registered
 * beforehand. A failure returns null with the reason in `error`, and objects already produced are
 * left to the builder.
 */
#include "Tools/orvan-databuild/ProceduralAssets.h"

#include <algorithm>

#include <rapidjson/document.h>

#include "Platform/SubstanceKit/SubstanceKitGraph.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Tools/orvan-databuild/JsonFields.h"

namespace
{
// The name must be strictly longer than the suffix, so a file called just ".sbsasm" does not
// match. Case counts as well: "Rock.SBSASM" is no package.
bool EndsWithSuffix(const std::string& s, const char* suffix)
{
    const std::string t = suffix;
    return s.size() > t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Needs an array of exactly `count` numbers. A wrong entry stops the loop with the earlier ones
// already written, so `out` holds a full result only when this returns true.
bool ProceduralNumbers(const rapidjson::Value& v, size_t count, float* out)
{
    if (!v.IsArray() || v.Size() != count)
        return false;
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
    {
        if (!v[i].IsNumber())
            return false;
        out[i] = v[i].GetFloat();
    }
    return true;
}

// Reads an optional integer: a missing key succeeds and leaves `out` as it was, so the caller's
// initial value is the default. A present value must be an integer from low to high, both
// included; 4.0 is refused, since RapidJSON keeps it as a double. `where` goes straight before the
// key and so brings its own separator, as in "field inputs[0].".
bool ProceduralInt(const rapidjson::Value& object, const char* key, int64_t low, int64_t high, int64_t& out, std::string& error, const std::string& where)
{
    auto m = object.FindMember(key);
    if (m == object.MemberEnd())
        return true;
    if (!m->value.IsInt64() || m->value.GetInt64() < low || m->value.GetInt64() > high)
    {
        error = where + key + ": expected an integer from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    out = m->value.GetInt64();
    return true;
}

// Fills `input` from one JSON object; on false it may be half filled and must be dropped. Unknown
// keys are refused before anything is read, so a misspelt optional key is reported instead of
// quietly leaving its default.
bool ReadInput(const rapidjson::Value& v, SubstanceInput& input, const AssetLookup& findTexture, std::string& error, const std::string& where)
{
    if (!v.IsObject() || !v.HasMember("name") || !v["name"].IsString())
    {
        error = where + ": an input is an object with a name";
        return false;
    }
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m)
    {
        static const char* const kKnown[] = {"name", "identifier", "internalType", "type", "value", "minimum", "maximum", "clamp", "alters", "label", "texture"};
        if (std::none_of(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return m->name.GetString() == std::string(k); }))
        {
            error = where + "." + m->name.GetString() + ": no such field";
            return false;
        }
    }
    input.name = v["name"].GetString();
    // A label that is missing, or is no string, falls back to the input's name.
    input.label = v.HasMember("label") && v["label"].IsString() ? v["label"].GetString() : input.name;
    int64_t identifier = 0, internalType = 0, type = 0;
    // An identifier that is given starts at 1, so 0 remains for an input without one. The upper
    // bound 0xFFFFFFFF is the largest value the cast to 32 bits below keeps.
    if (!ProceduralInt(v, "identifier", 1, 0xFFFFFFFFll, identifier, error, where + ".") || !ProceduralInt(v, "internalType", 0, 10, internalType, error, where + ".") ||
        !ProceduralInt(v, "type", 0, 100, type, error, where + "."))
        return false;
    input.internalIdentifier = (uint32_t)identifier;
    input.internalType = (int32_t)internalType;
    input.type = (int32_t)type;
    // All four numbers are needed even when the input uses fewer: a single 4 is written [4, 0, 0,
    // 0].
    if (v.HasMember("value") && !ProceduralNumbers(v["value"], 4, input.value.scalar))
    {
        error = where + ".value: expected four numbers";
        return false;
    }
    // An image input names its texture of Assets/Resources.
    if (v.HasMember("texture"))
    {
        InstanceID texture = 0;
        // This relies on internalType having been read above. A texture on any other type is
        // refused, while an image input without the key is accepted and keeps its texture
        // reference unset.
        if (input.internalType != 5 || !v["texture"].IsString() || !findTexture(v["texture"].GetString(), texture))
        {
            error = where + ".texture: an image input (internalType 5) names a texture of Assets/Resources";
            return false;
        }
        input.value.texture = PPtr<Texture2D>::FromInstanceID(texture);
    }
    if (v.HasMember("minimum"))
        input.minimum = v["minimum"].GetFloat();
    if (v.HasMember("maximum"))
        input.maximum = v["maximum"].GetFloat();
    // Only a literal true sets the flag; false has the same effect as leaving the key out.
    if (v.HasMember("clamp") && v["clamp"].IsBool() && v["clamp"].GetBool())
        input.flags |= SubstanceInput::kClamp;
    if (v.HasMember("alters"))
    {
        if (!v["alters"].IsArray())
        {
            error = where + ".alters: expected a list of output UIDs";
            return false;
        }
        for (const auto& uid : v["alters"].GetArray())
        {
            if (!uid.IsUint())
            {
                error = where + ".alters: expected a list of output UIDs";
                return false;
            }
            // The plain 32-bit UID is stored here, not the doubled 64-bit form an output's texture
            // gets below.
            input.alteredTexturesUID.Insert(uid.GetUint());
        }
    }
    return true;
}
}

bool IsProceduralPackageFile(const std::string& relativePath) { return EndsWithSuffix(relativePath, ".sbsasm"); }
bool IsProceduralMaterialDescription(const std::string& relativePath) { return EndsWithSuffix(relativePath, ".procedural"); }

SubstanceArchive* BuildProceduralPackage(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& bytes,
                                         std::string& error)
{
    // The parsed graphs serve only as a test and are dropped. Parsing comes before Produce, so a
    // text that is refused leaves no object in the file.
    std::vector<SubstanceKitGraph::Graph> graphs;
    if (!SubstanceKitGraph::ParseAssembly(bytes.data(), bytes.size(), graphs))
    {
        error = "not an assembly of procedural graphs";
        return nullptr;
    }
    auto* package = static_cast<SubstanceArchive*>(file.Produce(SubstanceArchive::kClassID, localIdentifier));
    if (!package)
    {
        error = "the package cannot be made";
        return nullptr;
    }
    package->SetName(name.c_str());
    package->SetPackageBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return package;
}

// Takes identifiers from `next` as objects are made: with `next` at 12 and two outputs, the
// material is 12, the textures are 13 and 14, and `next` ends at 15. The outputs keep their order
// from the description.
ProceduralMaterial* BuildProceduralMaterial(SerializedFileBuilder& file, int64_t& next, const std::string& name, const std::string& json,
                                            const AssetLookup& findPackage, const AssetLookup& findShader, const AssetLookup& findTexture,
                                            std::string& error)
{
    rapidjson::Document doc;
    // The iterative parser keeps its own stack, so deep nesting in the text does not deepen the
    // call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject())
    {
        error = "not a JSON object";
        return nullptr;
    }
    for (const auto& m : doc.GetObject())
    {
        static const char* const kKnown[] = {"package", "prototype", "shader", "loadingBehavior", "flags", "inputs", "outputs"};
        if (std::none_of(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return m.name.GetString() == std::string(k); }))
        {
            error = std::string("field ") + m.name.GetString() + ": no such field";
            return nullptr;
        }
    }
    InstanceID packageID = 0, shaderID = 0;
    // The type is tested before GetString because RapidJSON asserts on a value of another type.
    // The lookup comes last and fills the instance ID.
    if (!doc.HasMember("package") || !doc["package"].IsString() || !findPackage(doc["package"].GetString(), packageID))
    {
        error = "field package: names no procedural package of Assets/Resources";
        return nullptr;
    }
    if (!doc.HasMember("shader") || !doc["shader"].IsString() || !findShader(doc["shader"].GetString(), shaderID))
    {
        error = "field shader: names no shader of this build";
        return nullptr;
    }
    // These are the defaults for keys left out: loading behaviour 1 and no flags.
    int64_t behaviour = 1, flags = 0;
    if (!ProceduralInt(doc, "loadingBehavior", 0, 5, behaviour, error, "field ") || !ProceduralInt(doc, "flags", 0, 0xFFFFFFFFll, flags, error, "field "))
        return nullptr;
    // Inputs are gathered in a local list and copied to the material later, so a bad input is
    // reported before the material exists.
    std::vector<SubstanceInput> inputs;
    if (doc.HasMember("inputs"))
    {
        if (!doc["inputs"].IsArray())
        {
            error = "field inputs: expected a list";
            return nullptr;
        }
        for (rapidjson::SizeType i = 0; i < doc["inputs"].Size(); ++i)
        {
            SubstanceInput input;
            if (!ReadInput(doc["inputs"][i], input, findTexture, error, "field inputs[" + std::to_string(i) + "]"))
                return nullptr;
            inputs.push_back(input);
        }
    }
    if (!doc.HasMember("outputs") || !doc["outputs"].IsArray() || doc["outputs"].Empty())
    {
        error = "field outputs: a procedural material has at least one output";
        return nullptr;
    }
    // The material is produced before its textures, as each of them stores a reference to it.
    auto* material = static_cast<ProceduralMaterial*>(file.Produce(ProceduralMaterial::kClassID, next++));
    if (!material)
    {
        error = "the material cannot be made";
        return nullptr;
    }
    material->SetName(name.c_str());
    rapidjson::Document fields(rapidjson::kObjectType);
    fields.AddMember("m_Shader", rapidjson::Value("shader", fields.GetAllocator()), fields.GetAllocator());
    std::string message;
    // The shader is set through the material's own field transfer. The resolver ignores the text
    // it is handed and answers with the shader found above, so the word "shader" in the field is
    // only there to be resolved.
    const ReferenceResolver toShader = [shaderID](const std::string&, InstanceID& id) {
        id = shaderID;
        return true;
    };
    if (!ApplyJsonFields(*material, fields, toShader, nullptr, message))
    {
        error = "the shader reference cannot be stored: " + message;
        return nullptr;
    }
    // A reference to the material's own data: the assignments below change the material itself.
    ProceduralMaterialData& data = material->GetData();
    // Without a prototype the graph is taken to be named like the material, which is the file's
    // base name.
    data.prototypeName = doc.HasMember("prototype") && doc["prototype"].IsString() ? doc["prototype"].GetString() : name.c_str();
    data.flags = (uint32_t)flags;
    data.loadingBehavior = (int32_t)behaviour;
    data.inputs = inputs;
    // The hash covers the description's raw bytes, so even a change of spacing alters it. The
    // package's content plays no part in it.
    data.hash = ComputeHash128(json.data(), json.size());
    material->SetSubstancePackage(PPtr<SubstanceArchive>::FromInstanceID(packageID));
    // An output refused here fails the whole material although it and earlier textures already
    // exist; the caller has to give up the file then.
    for (rapidjson::SizeType i = 0; i < doc["outputs"].Size(); ++i)
    {
        const rapidjson::Value& o = doc["outputs"][i];
        const std::string where = "field outputs[" + std::to_string(i) + "]";
        int64_t uid = 0, type = 0, format = 1;
        if (!o.IsObject() || !o.HasMember("name") || !o["name"].IsString() || !ProceduralInt(o, "uid", 1, 0xFFFFFFFFll, uid, error, where + ".") ||
            !ProceduralInt(o, "type", 0, 1000, type, error, where + ".") || !ProceduralInt(o, "format", 0, 3, format, error, where + "."))
        {
            if (error.empty())
                error = where + ": an output is an object with a name";
            return nullptr;
        }
        auto* texture = static_cast<ProceduralTexture*>(file.Produce(ProceduralTexture::kClassID, next++));
        if (!texture)
        {
            error = "the texture cannot be made";
            return nullptr;
        }
        texture->SetName(o["name"].GetString());
        texture->SetSubstanceMaterial(PPtr<ProceduralMaterial>(material));
        ProceduralOutputDescription& d = texture->GetOutputDescriptionForEdit();
        // The same UID fills both halves of the 64-bit value: uid 10 becomes 0x0000000A0000000A.
        d.textureUID = ((uint64_t)uid << 32) | (uint64_t)uid;
        d.type = (int32_t)type;
        d.format = (int32_t)format;
        d.mipmaps = 1;
        d.alphaSourceIsGrayscale = false;
        if (o.HasMember("baked"))
        {
            const rapidjson::Value& b = o["baked"];
            int64_t width = 0, height = 0;
            float colour[4];
            if (!b.IsObject() || !ProceduralInt(b, "width", 1, 1024, width, error, where + ".baked.") ||
                !ProceduralInt(b, "height", 1, 1024, height, error, where + ".baked.") || !b.HasMember("colour") || !ProceduralNumbers(b["colour"], 4, colour))
            {
                if (error.empty())
                    error = where + ".baked: width, height (1 to 1024) and a colour of four bytes";
                return nullptr;
            }
            // Four bytes a pixel: 4 by 4 gives 64 bytes, and the limit of 1024 a side keeps this
            // at 4 MiB or less.
            std::vector<uint8_t> pixels((size_t)(width * height * 4));
            // Byte p takes channel p % 4, so byte 6 is the blue of the second pixel.
            for (size_t p = 0; p < pixels.size(); ++p)
                pixels[p] = (uint8_t)colour[p % 4];
            texture->SetBakedData(pixels.data(), pixels.size(), TextureParameters{(int32_t)width, (int32_t)height, 1, 4});
        }
        // Every output joins the material's texture list, with or without baked pixels.
        material->GetTextures().push_back(PPtr<ProceduralTexture>(texture));
        // Only an output with a "property" is also bound to a shader property, by instance ID. The
        // others are reachable through the texture list alone.
        if (o.HasMember("property") && o["property"].IsString())
            material->GetSavedPropertiesForEdit().texEnvs[FastPropertyName::GetOrCreate(o["property"].GetString())].texture = texture->GetInstanceID();
    }
    return material;
}
