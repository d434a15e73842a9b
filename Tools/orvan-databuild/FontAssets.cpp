#include "Tools/orvan-databuild/FontAssets.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Tools/orvan-databuild/TextureAssets.h"
#include "Tools/ToolFiles.h"

const char* const kBuiltinFontSource = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

namespace
{
constexpr int64_t kBuiltinFontMaterialLocalID = 10100;
constexpr int64_t kBuiltinFontLocalID = 10102;
// Past the fixed table, below the shaders (20000 and up).
constexpr int64_t kBuiltinFontTextureLocalID = 19000;

uint32_t FontReadBig32(const std::string& b, size_t at)
{
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) | (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

// FreeType opens a face from its table directory alone and reads the tables when a glyph
// is asked for, so a cut or damaged file opens fine and fails only in the player. Every
// table must lie within the file, and every glyph must load and render.
bool CheckFontFace(FT_Face face, const std::string& bytes, std::string& error)
{
    if (bytes.size() >= 12 && bytes.compare(0, 4, "ttcf") != 0)
    {
        const size_t tables = (size_t(uint8_t(bytes[4])) << 8) | uint8_t(bytes[5]);
        if (bytes.size() < 12 + tables * 16)
        {
            error = "the file is cut short: its table directory runs past its end";
            return false;
        }
        for (size_t t = 0; t < tables; ++t)
        {
            const size_t record = 12 + t * 16;
            const uint64_t offset = FontReadBig32(bytes, record + 8), length = FontReadBig32(bytes, record + 12);
            if (offset + length > bytes.size())
            {
                error = "the file is cut short: its table '" + bytes.substr(record, 4) + "' runs past its end";
                return false;
            }
        }
    }
    if (FT_Set_Pixel_Sizes(face, 0, 24) != 0)
    {
        error = "the font cannot be sized: the file is damaged";
        return false;
    }
    for (FT_Long g = 0; g < face->num_glyphs; ++g)
    {
        const FT_Error e = FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_DEFAULT);
        if (e != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        {
            error = "glyph " + std::to_string(g) + " cannot be drawn: the file is damaged";
            return false;
        }
    }
    FT_UInt glyph = 0;
    FT_Get_First_Char(face, &glyph);
    if (glyph == 0)
    {
        error = "the font maps no character to a glyph";
        return false;
    }
    return true;
}

// The font, its glyph texture and the material that draws it; the glyphs are
// rasterised at run time, so the stored image only sets the format and size.
TextRenderingPrivate::Font* MakeDynamicFont(SerializedFileBuilder& b, const FontAssetIdentifiers& ids, InstanceID shader, const std::string& name,
                                            const std::string& family, const std::vector<char>& bytes, std::string& error)
{
    auto* texture = static_cast<Texture2D*>(b.Produce(ClassID(Texture2D), ids.texture));
    if (!texture)
    {
        error = "the font texture cannot be made";
        return nullptr;
    }
    texture->SetName("Font Texture");
    texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 1);
    // Glyphs are drawn texel for pixel: no anisotropic filtering, even when the quality level forces it on
    // (a forced minimum would otherwise apply to this texture, and some rasterisers then blur it).
    texture->GetSettings().m_Aniso = 0;
    const InstanceID textureID = texture->GetInstanceID();
    const AssetLookup findTexture = [textureID](const std::string&, InstanceID& id) {
        id = textureID;
        return true;
    };
    const AssetLookup findShader = [shader](const std::string&, InstanceID& id) {
        id = shader;
        return true;
    };
    Material* material = BuildMaterialFromDescription(b, ids.material, "Font Material",
                                                      "{\"shader\": \"GUI/Text Shader\", \"properties\": {\"_MainTex\": \"texture\"}}", findTexture,
                                                      findShader, error);
    if (!material)
        return nullptr;
    auto* font = static_cast<TextRenderingPrivate::Font*>(b.Produce(ClassID(Font), ids.font));
    if (!font)
    {
        error = "the font cannot be made";
        return nullptr;
    }
    font->SetName(name.c_str());
    font->m_ConvertCase = TextRenderingPrivate::Font::kDynamicFont;
    font->m_FontSize = 16;
    font->m_CharacterPadding = 1;
    font->m_FontNames = {core::string(family.c_str())};
    font->m_FontData.assign(bytes.begin(), bytes.end());
    font->m_Texture = texture;
    font->m_DefaultMaterial = material;
    return font;
}
} // namespace

bool AddBuiltinFontToResources(SerializedFileBuilder& b, std::string& error)
{
    std::vector<char> bytes;
    if (!toolfiles::ReadWholeFile(kBuiltinFontSource, bytes) || bytes.empty())
    {
        error = std::string(kBuiltinFontSource) + ": cannot read the built-in font (package fonts-liberation2)";
        return false;
    }
    const FontAssetIdentifiers ids{kBuiltinFontLocalID, kBuiltinFontTextureLocalID, kBuiltinFontMaterialLocalID};
    std::string reason;
    if (!MakeDynamicFont(b, ids, SerializedFileBuilder::ReferenceTo(b.GetPath(), kBuiltinFontShaderLocalID), "Arial", "Arial", bytes, reason))
    {
        error = "the built-in font cannot be made: " + reason;
        return false;
    }
    return true;
}

bool IsFontFile(const std::string& relativePath)
{
    const size_t n = relativePath.size();
    if (n < 4)
        return false;
    std::string ext = relativePath.substr(n - 4);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext == ".ttf";
}

TextRenderingPrivate::Font* BuildFontFromTTF(SerializedFileBuilder& file, const FontAssetIdentifiers& ids, InstanceID fontShader,
                                             const std::string& name, const std::string& bytes, std::string& error)
{
    // The player reads the file with FreeType: one it cannot open would only draw
    // with the fallbacks, so it is refused here. The family name is what the
    // system-font lookup asks for.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        error = "FreeType cannot be started";
        return nullptr;
    }
    FT_Face face = nullptr;
    std::string family;
    const bool opened = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face) == 0;
    bool sound = false;
    if (opened)
    {
        family = face->family_name ? face->family_name : "";
        sound = CheckFontFace(face, bytes, error);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    if (!opened)
    {
        error = "not a font file FreeType can read";
        return nullptr;
    }
    if (!sound)
        return nullptr;
    if (family.empty())
        family = name;
    return MakeDynamicFont(file, ids, fontShader, name, family, std::vector<char>(bytes.begin(), bytes.end()), error);
}
