// The text generator and font from script code: the layout reused for equal
// settings, the dropped overrides of a static font, the records crossing into
// the generator's own lists, and the failures of a released generator.
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextBindings.h"
#include "Runtime/Text/TextClasses.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/TextGenerator.h"

#include <fstream>
#include <iterator>

namespace OrvanEngine::scripttest
{
namespace
{
struct ScriptTextGenerators : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeTextModuleClasses();
            RegisterTextBindings();
            RegisterDebugBindings();
        }
        // A static font of known boxes: every glyph advances 10, size 16, ascent 12.
        native = static_cast<TextRenderingPrivate::Font*>(CreateObjectFromCode(ClassID(Font)));
        native->SetName("Boxes");
        native->m_FontSize = 16;
        native->m_Ascent = 12.0f;
        native->m_Descent = -4.0f;
        native->m_LineSpacing = 18.0f;
        for (uint32_t c = 32; c < 127; ++c)
        {
            TextRendering::CharacterInfo info;
            info.index = c;
            info.advance = 10.0f;
            info.vert = TextRendering::TextRect{0.0f, 8.0f, 8.0f, -10.0f};
            native->m_CharacterRects.push_back(info);
        }
        native->AwakeAfterLoad(3);
        font = detail::WrapperAs<Font>(GetScriptingObjectFor(native));
        ASSERT_TRUE(font);
        settings.font = font;
        settings.generationExtents = Vector2(200.0f, 50.0f);
        settings.textAnchor = 0;
        settings.pivot = Vector2(0.0f, 1.0f);
    }
    void TearDown() override
    {
        font = nullptr;
        settings.font = nullptr;
        ::DestroyObject(native);
        ScriptWorld::TearDown();
    }
    TextRenderingPrivate::Font* native = nullptr;
    Ref<Font> font;
    TextGenerationSettings settings;
};
} // namespace

TEST_F(ScriptTextGenerators, EqualSettingsReuseTheLastLayout)
{
    Ref<TextGenerator> generator = New<TextGenerator>();
    const Ref<String> text = String::New("ab");
    ASSERT_TRUE(generator->Populate(text, settings));
    EXPECT_EQ(generator->get_vertexCount(), 12);
    EXPECT_EQ(generator->get_characterCountVisible(), 2);
    Ref<List<UIVertex>> verts = generator->get_verts();
    ASSERT_EQ(verts->Count(), 12);
    EXPECT_EQ((*verts)[4].position.x, 10.0f);

    // A layout done again would see the wider advance; the cache answers instead.
    native->m_Tracking = 2.0f;
    TextGenerationSettings same = settings;
    same.generateOutOfBounds = true;
    same.scaleFactor = 1.0f + 1e-7f;
    EXPECT_TRUE(generator->Populate(String::New("ab"), same));
    EXPECT_EQ(generator->get_verts().Get(), verts.Get()) << "the generator hands out its own list";
    EXPECT_EQ((*generator->get_verts())[4].position.x, 10.0f);

    generator->Invalidate();
    EXPECT_TRUE(generator->Populate(text, settings));
    EXPECT_EQ((*generator->get_verts())[4].position.x, 20.0f) << "fetched again into the same list";
    EXPECT_EQ(generator->get_lineCount(), 1);
    EXPECT_EQ(generator->get_characterCount(), 3);
}

TEST_F(ScriptTextGenerators, StaticFontDropsOverridesWithOneWarning)
{
    Ref<TextGenerator> generator = New<TextGenerator>();
    settings.fontSize = 12;
    LogCapture log;
    EXPECT_TRUE(generator->Populate(String::New("x"), settings));
    EXPECT_TRUE(log.ExpectRecords({{"Font size and style overrides are only supported for dynamic fonts. Font 'Boxes' is not dynamic.", kLogTypeWarning}}));
    log.Clear();
    EXPECT_TRUE(generator->Populate(String::New("x"), settings));
    EXPECT_TRUE(log.ExpectNothing()) << "served from the cache";
    EXPECT_FALSE(font->get_dynamic());
    EXPECT_EQ(font->get_fontSize(), 16);
    EXPECT_TRUE(font->HasCharacter(u'a'));
    EXPECT_FALSE(font->HasCharacter(u'\x7f'));
}

TEST_F(ScriptTextGenerators, ReleasedGeneratorRaisesGetRef)
{
    Ref<TextGenerator> generator = New<TextGenerator>();
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { generator->GetLines(nullptr); }), "The results list cannot be null");
    generator->Dispose();
    generator->Dispose();
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { generator->get_vertexCount(); }), "GetRef");
    EXPECT_EQ(RaisedMessage<ArgumentException>([&] { generator->GetLines(nullptr); }), "The results list cannot be null")
        << "the list is checked before the handle";
}

// A dynamic font's texture rebuilt in the middle of a layout runs script code, which may
// dispose the generator: the layout is not written into the freed record, and the
// released generator raises.
TEST_F(ScriptTextGenerators, AGeneratorDisposedWhileItsFontRebuildsIsNotWrittenInto)
{
    std::ifstream file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    auto* texture = static_cast<::Texture2D*>(CreateObjectFromCode(ClassID(Texture2D)));
    texture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1, 1);
    auto* dynamic = static_cast<TextRenderingPrivate::Font*>(CreateObjectFromCode(ClassID(Font)));
    dynamic->m_ConvertCase = TextRenderingPrivate::Font::kDynamicFont;
    dynamic->m_FontSize = 16;
    dynamic->m_FontData.assign(bytes.begin(), bytes.end());
    dynamic->m_Texture = texture;
    dynamic->m_FontNames.push_back(core::string("Unused Family"));
    dynamic->AwakeAfterLoad(4);

    static Ref<TextGenerator> s_Generator;
    static int s_Rebuilds;
    s_Rebuilds = 0;
    const TextRenderingPrivate::FontHooks saved = TextRenderingPrivate::GetFontHooks();
    TextRenderingPrivate::GetFontHooks().currentFrame = [] { return 1; };
    TextRenderingPrivate::GetFontHooks().maxTextureSize = [] { return 4096; };
    TextRenderingPrivate::GetFontHooks().textureRebuilt = [](TextRenderingPrivate::Font&) {
        ++s_Rebuilds;
        s_Generator->Dispose();
    };
    s_Generator = New<TextGenerator>();
    TextGenerationSettings withDynamic = settings;
    withDynamic.font = detail::WrapperAs<Font>(GetScriptingObjectFor(dynamic));
    withDynamic.fontSize = 120;   // ten glyphs of this size do not fit the texture
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { s_Generator->Populate(String::New("0123456789"), withDynamic); }), "GetRef");
    EXPECT_GE(s_Rebuilds, 1) << "the layout asked for glyphs the texture lacked";

    TextRenderingPrivate::GetFontHooks() = saved;
    s_Generator = nullptr;
    withDynamic.font = nullptr;
    ::DestroyObject(dynamic);
    ::DestroyObject(texture);
}
} // namespace OrvanEngine::scripttest
