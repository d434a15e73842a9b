/*
 * Turns the bytes of PNG images and the JSON text of materials into objects of a
 * SerializedFileBuilder. The two build functions share one contract: on refusal they return null
 * and put a readable reason into error. Both check the described values before they ask the
 * builder to produce an object, then name it and fill it. The texture path reads its optional
 * sampling JSON, opens the PNG through a small in-memory reader and decodes straight into the
 * texture's own pixels. The material path resolves shader and texture names through lookups passed
 * in by the caller, so it works with instance IDs alone.
 */
#include "Tools/orvan-databuild/TextureAssets.h"

#include <cstring>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageCodecs.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureSettings.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/orvan-databuild/JsonFields.h"

namespace
{
// Compares from the end and lowers ASCII capitals of s alone, so suffix must be given in lower
// case. For "Hero.PNG" and ".png" the loop starts at index 8 - 4 = 4 and matches; "Hero.png.json"
// ends in "json" and so is a settings file but no texture.
bool EndsWith(const std::string& s, const char* suffix)
{
    const size_t n = std::char_traits<char>::length(suffix);
    // Without this the index s.size() - n below would wrap around for a name shorter than the
    // suffix.
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

bool ParseJsonObject(const std::string& json, rapidjson::Document& doc, std::string& error)
{
    // The iterative parser keeps its own stack instead of recursing, so deeply nested input does
    // not use up the call stack while it is parsed.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (doc.HasParseError())
    {
        error = "not valid JSON at offset " + std::to_string(doc.GetErrorOffset()) + ": " + rapidjson::GetParseError_En(doc.GetParseError());
        return false;
    }
    if (!doc.IsObject())
    {
        error = "expected a JSON object";
        return false;
    }
    return true;
}

// Fields not named keep the values settings came with, so an empty object changes nothing. A field
// may already be written when a later one is refused; the caller then drops the settings along
// with the texture.
bool ReadSampling(const std::string& json, GLTextureSettings& settings, std::string& error)
{
    rapidjson::Document doc;
    if (!ParseJsonObject(json, doc, error))
        return false;
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m)
    {
        const std::string key = m->name.GetString();
        // A value of another type becomes an empty text, which matches none of the names and ends
        // in the field's own error.
        const std::string value = m->value.IsString() ? m->value.GetString() : "";
        if (key == "filterMode")
        {
            if (value == "nearest")
                settings.m_FilterMode = kTexFilterNearest;
            else if (value == "bilinear")
                settings.m_FilterMode = kTexFilterBilinear;
            else if (value == "trilinear")
                settings.m_FilterMode = kTexFilterTrilinear;
            else
            {
                error = "field filterMode: expected \"nearest\", \"bilinear\" or \"trilinear\"";
                return false;
            }
        }
        else if (key == "wrapMode")
        {
            if (value == "repeat")
                settings.m_WrapMode = kTexWrapRepeat;
            else if (value == "clamp")
                settings.m_WrapMode = kTexWrapClamp;
            else
            {
                error = "field wrapMode: expected \"repeat\" or \"clamp\"";
                return false;
            }
        }
        else
        {
            error = "field " + key + ": no such field";
            return false;
        }
    }
    return true;
}

// A read cursor over bytes it does not own: data must outlive the decoder's use of it. at never
// passes the end, because each read is cut to what is left.
struct PngBytes
{
    const std::string* data;
    size_t at = 0;
    static size_t Read(void* user, void* buffer, size_t size)
    {
        PngBytes* r = static_cast<PngBytes*>(user);
        // With 10 bytes, 8 already read and 4 asked for, 2 are copied and 2 is returned. At the
        // end the count is 0.
        const size_t n = std::min(size, r->data->size() - r->at);
        std::memcpy(buffer, r->data->data() + r->at, n);
        r->at += n;
        return n;
    }
};

// out must have room for count floats. When an element is no number the earlier ones are already
// written, so callers use out after a true result alone.
bool NumberList(const rapidjson::Value& v, size_t count, float* out)
{
    if (!v.IsArray() || v.Size() != count)
        return false;
    for (rapidjson::SizeType i = 0; i < count; ++i)
    {
        if (!v[i].IsNumber())
            return false;
        out[i] = v[i].GetFloat();
    }
    return true;
}
} // namespace

bool IsTextureFile(const std::string& relativePath) { return EndsWith(relativePath, ".png"); }
bool IsTextureSettingsFile(const std::string& relativePath) { return EndsWith(relativePath, ".png.json"); }
bool IsMaterialDescription(const std::string& relativePath) { return EndsWith(relativePath, ".material"); }

Texture2D* BuildTextureFromPNG(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& bytes,
                               const std::string& settingsJson, std::string& error)
{
    GLTextureSettings sampling;
    if (!settingsJson.empty() && !ReadSampling(settingsJson, sampling, error))
    {
        error = "sampling settings: " + error;
        return nullptr;
    }
    // The size comes from the file: checked against the limits and the bytes
    // before any pixel memory is taken.
    PngBytes source{&bytes};
    PngDecoder decoder;
    // The decoder pulls its input from source through Read, so source and bytes must stay alive
    // until Decode below has finished.
    if (!decoder.Open(&PngBytes::Read, &source) || !decoder.CouldBeHeldIn(bytes.size()))
    {
        error = std::string("not a readable PNG image") + (decoder.GetError()[0] ? std::string(": ") + decoder.GetError() : std::string());
        return nullptr;
    }
    const int width = decoder.GetWidth(), height = decoder.GetHeight();
    if (width <= 0 || height <= 0 || width > Texture2D::kMaxTextureSide || height > Texture2D::kMaxTextureSide)
    {
        error = "image size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range";
        return nullptr;
    }
    // Refusals up to here leave the builder untouched; later ones return null after an object has
    // already been produced.
    auto* texture = static_cast<Texture2D*>(file.Produce(Texture2D::kClassID, localIdentifier));
    if (!texture)
    {
        error = "the texture cannot be made";
        return nullptr;
    }
    texture->SetName(name.c_str());
    ImageView level;
    // Rows bottom-up, as textures keep them: the file's last row is texture row 0.
    if (!texture->InitTexture(width, height, kTexFormatRGBA32, Texture2D::kNoFillFlag, 1, -1) || !texture->GetImageReference(&level, 0, 0) ||
        !decoder.Decode(level.GetPixels(), level.GetRowBytes(), kImageDecodeBottomUp, kTexFormatRGBA32))
    {
        error = std::string("the image cannot be decoded") + (decoder.GetError()[0] ? std::string(": ") + decoder.GetError() : std::string());
        return nullptr;
    }
    texture->GetSettings() = sampling;
    return texture;
}

Material* BuildMaterialFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name, const std::string& json,
                                       const AssetLookup& findTexture, const AssetLookup& findShader, std::string& error)
{
    rapidjson::Document doc;
    if (!ParseJsonObject(json, doc, error))
        return nullptr;
    // The top-level names are checked before any is read, so a misspelled field is refused instead
    // of leaving its default in force.
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m)
    {
        const std::string key = m->name.GetString();
        if (key != "shader" && key != "properties" && key != "renderQueue" && key != "lightmapFlags")
        {
            error = "field " + key + ": no such field";
            return nullptr;
        }
    }
    auto shader = doc.FindMember("shader");
    if (shader == doc.MemberEnd() || !shader->value.IsString())
    {
        error = "field shader: a material names its shader";
        return nullptr;
    }
    InstanceID shaderID = 0;
    if (!findShader(shader->value.GetString(), shaderID))
    {
        error = std::string("field shader: '") + shader->value.GetString() + "' is not a shader of this build";
        return nullptr;
    }
    // -1 is both the value used when the field is absent and one the file may write. 2000 passes;
    // 5001 and 2000.5 do not, since IsInt refuses fractions.
    int queue = -1;
    if (auto q = doc.FindMember("renderQueue"); q != doc.MemberEnd())
    {
        if (!q->value.IsInt() || q->value.GetInt() < -1 || q->value.GetInt() > 5000)
        {
            error = "field renderQueue: expected -1 (the shader's) or a queue from 0 to 5000";
            return nullptr;
        }
        queue = q->value.GetInt();
    }
    // Bit 1 real-time emission, 2 baked emission, 4 emission counts as black.
    int64_t lightmapFlags = -1;
    // The three bits together make 7, the top of the range; 3 means real-time and baked. The
    // initial -1 lies outside it and marks an absent field, so the material's own flags are then
    // left alone.
    if (auto f = doc.FindMember("lightmapFlags"); f != doc.MemberEnd())
    {
        if (!f->value.IsInt() || f->value.GetInt() < 0 || f->value.GetInt() > 7)
        {
            error = "field lightmapFlags: expected a number from 0 to 7";
            return nullptr;
        }
        lightmapFlags = f->value.GetInt();
    }
    // Properties are gathered in a local sheet, so a refused one ends the function before any
    // material is produced.
    OrvanPropertySheet sheet;
    if (auto props = doc.FindMember("properties"); props != doc.MemberEnd())
    {
        if (!props->value.IsObject())
        {
            error = "field properties: expected an object";
            return nullptr;
        }
        for (auto p = props->value.MemberBegin(); p != props->value.MemberEnd(); ++p)
        {
            const std::string where = std::string("field properties.") + p->name.GetString();
            const int32_t id = FastPropertyName::GetOrCreate(p->name.GetString());
            const rapidjson::Value& v = p->value;
            float numbers[4];
            // The JSON type picks the kind of property: 0.5 becomes a float, [1, 0, 0, 1] a
            // colour, and a text, null or an object a texture. true and false match none of these
            // and reach the final error.
            if (v.IsNumber())
                sheet.floats[id] = v.GetFloat();
            else if (v.IsArray())
            {
                if (!NumberList(v, 4, numbers))
                {
                    error = where + ": a colour is four numbers";
                    return nullptr;
                }
                sheet.colors[id] = ColorRGBAf(numbers[0], numbers[1], numbers[2], numbers[3]);
            }
            else if (v.IsString() || v.IsNull() || v.IsObject())
            {
                OrvanTexEnv env;
                // ref points at the value that names the texture. For a text or null that is v
                // itself; for an object it must move to the "texture" member, and still pointing
                // at v afterwards shows that the member was missing.
                const rapidjson::Value* ref = &v;
                if (v.IsObject())
                {
                    for (auto k = v.MemberBegin(); k != v.MemberEnd(); ++k)
                    {
                        const std::string key = k->name.GetString();
                        if (key == "texture")
                            ref = &k->value;
                        else if (key == "scale" || key == "offset")
                        {
                            if (!NumberList(k->value, 2, numbers))
                            {
                                error = where + "." + key + ": expected two numbers";
                                return nullptr;
                            }
                            (key == "scale" ? env.scale : env.offset) = Vector2f(numbers[0], numbers[1]);
                        }
                        else
                        {
                            error = where + "." + key + ": no such field";
                            return nullptr;
                        }
                    }
                    if (ref == &v)
                    {
                        error = where + ".texture: a texture property names its texture or null";
                        return nullptr;
                    }
                }
                // A null reference skips both branches and keeps env.texture as OrvanTexEnv sets
                // it, while scale and offset still apply.
                if (ref->IsString())
                {
                    InstanceID texture = 0;
                    if (!findTexture(ref->GetString(), texture))
                    {
                        error = where + std::string(": names no texture: '") + ref->GetString() + "'";
                        return nullptr;
                    }
                    env.texture = texture;
                }
                else if (!ref->IsNull())
                {
                    error = where + ": expected the path of a texture or null";
                    return nullptr;
                }
                sheet.texEnvs[id] = env;
            }
            else
            {
                error = where + ": expected a number, a colour, or a texture";
                return nullptr;
            }
        }
    }
    auto* material = static_cast<Material*>(file.Produce(Material::kClassID, localIdentifier));
    if (!material)
    {
        error = "the material cannot be made";
        return nullptr;
    }
    material->SetName(name.c_str());
    // The shader lives in another file that is not made yet: only its reference
    // is stored, and the player completes the properties from it at load.
    rapidjson::Document fields(rapidjson::kObjectType);
    // The resolver below ignores the text it is given and hands back shaderID each time, so the
    // string in m_Shader merely triggers the lookup.
    fields.AddMember("m_Shader", rapidjson::Value("shader", fields.GetAllocator()), fields.GetAllocator());
    std::string message;
    const ReferenceResolver toShader = [shaderID](const std::string&, InstanceID& id) {
        id = shaderID;
        return true;
    };
    if (!ApplyJsonFields(*material, fields, toShader, nullptr, message))
    {
        error = "the shader reference cannot be stored: " + message;
        return nullptr;
    }
    material->GetSavedPropertiesForEdit() = sheet;
    material->SetCustomRenderQueue(queue);
    // Skipped for -1, which would turn into a mask of all bits when cast to uint32_t.
    if (lightmapFlags >= 0)
        material->SetLightmapFlags(uint32_t(lightmapFlags));
    return material;
}
