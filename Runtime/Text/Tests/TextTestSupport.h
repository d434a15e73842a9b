#pragma once
// Fonts and textures the text tests share: a static font whose every glyph is
// a known box (so layouts can be checked by hand), and dynamic fonts over the
// Debian font packages' files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/SystemFonts/SystemFonts.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextClasses.h"

constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kLiberationSansBold = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline std::vector<char> ReadFontFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct TextClassesEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        GetMemoryManager().ThreadInitialize(1024 * 1024);
        InitializeTextModuleClasses();
        if (!TextRenderingPrivate::IsFreeTypeAvailable())
            TextRenderingPrivate::InitializeFreeType();
        // The system font lookup sees the Liberation fonts only, whatever the machine has.
        SetSystemFontFoldersForTesting({"/usr/share/fonts/truetype/liberation2"});
    }
    void TearDown() override { SetSystemFontFoldersForTesting({}); }
};

class TextTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroyObject(*it);
        objects.clear();
    }

    TextRenderingPrivate::Font& NewFont()
    {
        auto* font = static_cast<TextRenderingPrivate::Font*>(CreateObjectFromCode(ClassID(Font)));
        EXPECT_NE(font, nullptr);
        font->SetName("font");
        objects.push_back(font);
        return *font;
    }

    Texture2D& NewAlphaTexture(int width, int height)
    {
        auto* texture = static_cast<Texture2D*>(CreateObjectFromCode(ClassID(Texture2D)));
        EXPECT_NE(texture, nullptr);
        texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1, 1);
        objects.push_back(texture);
        return *texture;
    }

    // A dynamic font over a font file, with its own texture.
    TextRenderingPrivate::Font& NewDynamicFont(const char* path, int size = 16, int renderingMode = 0)
    {
        TextRenderingPrivate::Font& font = NewFont();
        font.m_ConvertCase = TextRenderingPrivate::Font::kDynamicFont;
        font.m_FontSize = size;
        font.m_FontRenderingMode = renderingMode;
        if (path)
        {
            const std::vector<char> bytes = ReadFontFile(path);
            font.m_FontData.assign(bytes.begin(), bytes.end());
        }
        Texture2D& texture = NewAlphaTexture(256, 256);
        font.m_Texture = &texture;
        font.m_FontNames.push_back(core::string("Unused Family"));
        font.AwakeAfterLoad(4);
        return font;
    }

    // Every glyph of 'A' to 'z' and the digits: advance 10, a box 8 wide from 8 above
    // the baseline to 2 below; the space advances 4. Size 16, ascent 12, descent -4,
    // line spacing 18, padding 1 (no half-pixel growth). 'A' then 'V' kern by -2.
    TextRenderingPrivate::Font& NewBoxFont()
    {
        TextRenderingPrivate::Font& font = NewFont();
        font.m_FontSize = 16;
        font.m_Ascent = 12.0f;
        font.m_Descent = -4.0f;
        font.m_LineSpacing = 18.0f;
        font.m_Tracking = 1.0f;
        for (uint32_t c = 32; c < 127; ++c)
        {
            TextRendering::CharacterInfo info;
            info.index = c;
            info.advance = c == ' ' ? 4.0f : 10.0f;
            info.vert = c == ' ' ? TextRendering::TextRect{} : TextRendering::TextRect{0.0f, 8.0f, 8.0f, -10.0f};
            info.uv = TextRendering::TextRect{static_cast<float>(c) / 128.0f, 0.0f, 1.0f / 128.0f, 1.0f};
            font.m_CharacterRects.push_back(info);
        }
        font.m_KerningValues[{uint16_t('A'), uint16_t('V')}] = -2.0f;
        font.AwakeAfterLoad(3);
        return font;
    }

    std::vector<Object*> objects;
};

inline ::testing::Environment* const s_TextEnvironment = ::testing::AddGlobalTestEnvironment(new TextClassesEnvironment);
