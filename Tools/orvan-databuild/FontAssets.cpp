#include "Tools/orvan-databuild/FontAssets.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Text/Font.h"

const char* const kBuiltinFontSource = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

namespace
{
constexpr int64_t kBuiltinFontLocalID = 10102;
// Past the fixed table, below the shaders (20000 and up).
constexpr int64_t kBuiltinFontTextureLocalID = 19000;
}

bool AddBuiltinFontToResources(SerializedFileBuilder& b, std::string& error)
{
    std::ifstream in(kBuiltinFontSource, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
    {
        error = std::string(kBuiltinFontSource) + ": cannot read the built-in font (package fonts-liberation2)";
        return false;
    }
    auto* texture = static_cast<Texture2D*>(b.Produce(ClassID(Texture2D), kBuiltinFontTextureLocalID));
    auto* font = static_cast<TextRenderingPrivate::Font*>(b.Produce(ClassID(Font), kBuiltinFontLocalID));
    if (!texture || !font)
    {
        error = "the built-in font's identifiers are taken";
        return false;
    }
    texture->SetName("Font Texture");
    // The glyphs are rasterised at run time; the stored image only sets the format and size.
    texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 1);
    font->SetName("Arial");
    font->m_ConvertCase = TextRenderingPrivate::Font::kDynamicFont;
    font->m_FontSize = 16;
    font->m_CharacterPadding = 1;
    font->m_FontNames = {core::string("Arial")};
    font->m_FontData.assign(bytes.begin(), bytes.end());
    font->m_Texture = texture;
    return true;
}
