// Image, raw image and text meshes and sizes; mesh effects; stencil masks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Texture.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Mask.h"
#include "UILibrary/Graphics/MeshEffects.h"
#include "UILibrary/Graphics/RawImage.h"
#include "UILibrary/Graphics/Tests/GraphicsTestWorld.h"
#include "UILibrary/Graphics/Text.h"
#include "UILibrary/Graphics/VertexHelper.h"

namespace OrvanEngine::UI::test
{
namespace
{
struct UIImages : GraphicsWorld
{
    void SetUp() override
    {
        GraphicsWorld::SetUp();
        canvas = OverlayCanvas("Canvas");
        Canvas::ForceUpdateCanvases();
    }
    template <class T>
    Ref<T> Add(const char* name, float w, float h)
    {
        const Ref<GameObject> go = Child(name, canvas->get_gameObject());
        Place(go, 0, 0, w, h);
        const Ref<T> c = go->AddComponent<T>();
        EXPECT_TRUE(c);
        return c;
    }
    // The mesh the graphic rebuilds now, as positions (and uvs).
    static std::vector<Vector3> Rebuilt(std::vector<Vector2>* uvs = nullptr)
    {
        Canvas::ForceUpdateCanvases();
        std::vector<Vector3> out;
        const Ref<Mesh> mesh = Graphic::workerMesh();
        const Ref<Array<Vector3>> v = mesh->get_vertices();
        for (const Vector3& p : *v)
            out.push_back(p);
        if (uvs)
        {
            uvs->clear();
            const Ref<Array<Vector2>> u = mesh->get_uv();
            for (const Vector2& p : *u)
                uvs->push_back(p);
        }
        return out;
    }
    Ref<Canvas> canvas;
};

// Runs an image's mesh generator into a builder of the test's own.
struct ImageMeshProbe : Image
{
    static int32_t VerticesBuiltBy(Image& image)
    {
        const auto populate = static_cast<void (Image::*)(VertexHelper&)>(&ImageMeshProbe::OnPopulateMesh);
        VertexHelper vh;
        (image.*populate)(vh);
        const int32_t count = vh.currentVertCount();
        vh.Dispose();
        return count;
    }
};

using scripttest::MakeTestSprite;
using scripttest::MakeTestTexture;
using scripttest::TestSpriteDesc;
} // namespace

TEST_F(UIImages, SimpleImagesKeepTheSpriteAspectWhenAsked)
{
    TestSpriteDesc desc;
    desc.rect = Rect(0, 0, 200, 100);
    desc.texture = MakeTestTexture(200, 100);
    const Ref<Image> image = Add<Image>("Image", 100, 100);
    image->set_sprite(MakeTestSprite(desc));
    image->get_rectTransform()->set_pivot(Vector2(0.5f, 0.5f));
    image->set_preserveAspect(true);
    const std::vector<Vector3> v = Rebuilt();
    ASSERT_EQ(v.size(), 4u);
    // Half the height, centred: from -25 to 25 in a rectangle from -50 to 50.
    EXPECT_FLOAT_EQ(v[0].x, -50);
    EXPECT_FLOAT_EQ(v[0].y, -25);
    EXPECT_FLOAT_EQ(v[2].y, 25);
    EXPECT_FLOAT_EQ(v[2].x, 50);
}

TEST_F(UIImages, SlicedBordersWiderThanTheRectangleShareItsWidth)
{
    TestSpriteDesc desc;
    desc.rect = Rect(0, 0, 100, 100);
    desc.border = Vector4(30, 10, 50, 10);
    desc.texture = MakeTestTexture(100, 100);
    const Ref<Image> image = Add<Image>("Sliced", 40, 100);
    image->set_sprite(MakeTestSprite(desc));
    image->set_type(ImageType::Sliced);
    const std::vector<Vector3> v = Rebuilt();
    ASSERT_EQ(v.size(), 36u);
    // Borders 30 + 50 in 40: scaled by 0.5 to 15 and 25; the centre column has no width.
    EXPECT_FLOAT_EQ(v[2].x, 15);    // first column's right edge
    EXPECT_FLOAT_EQ(v[12].x, 15);   // centre column starts there ...
    EXPECT_FLOAT_EQ(v[14].x, 15);   // ... and ends there
    EXPECT_FLOAT_EQ(v[26].x, 40);
    // A sliced sprite without a border draws as a simple one.
    desc.border = Vector4(0, 0, 0, 0);
    image->set_sprite(MakeTestSprite(desc));
    EXPECT_EQ(Rebuilt().size(), 4u);
}

TEST_F(UIImages, TwoAndAHalfTilesEndInAHalfTileWithHalfItsUVs)
{
    TestSpriteDesc desc;
    desc.rect = Rect(0, 0, 100, 100);
    desc.texture = MakeTestTexture(100, 100);
    const Ref<Image> image = Add<Image>("Tiled", 250, 100);
    image->set_sprite(MakeTestSprite(desc));
    image->set_type(ImageType::Tiled);
    std::vector<Vector2> uv;
    const std::vector<Vector3> v = Rebuilt(&uv);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[8].x, 200);
    EXPECT_FLOAT_EQ(v[10].x, 250);
    EXPECT_FLOAT_EQ(uv[10].x, 0.5f);
    // Without a border and without the centre nothing is drawn.
    image->set_fillCenter(false);
    EXPECT_TRUE(Rebuilt().empty());
}

TEST_F(UIImages, TinyTilesStopBelowTheVertexLimitAndDrawWhatFitsWithOrWithoutTheCentre)
{
    // Tiles and borders of 0.02 and 0.04 units (20 and 40 sprite pixels at 1000 pixels
    // a unit) on a rectangle 2000 wide: 100,000 columns, far past the limit. A mesh of
    // 65,000 vertices or more is refused whole, which drew nothing at all.
    TestSpriteDesc desc;
    desc.rect = Rect(0, 0, 100, 100);
    desc.border = Vector4(40, 40, 40, 40);
    desc.pixelsPerUnit = 100000.0f;
    desc.texture = MakeTestTexture(100, 100);
    const Ref<Image> image = Add<Image>("Tiled", 2000, 10);
    image->set_sprite(MakeTestSprite(desc));
    image->set_type(ImageType::Tiled);
    ScriptLogCapture log;
    constexpr int32_t kMostDrawn = (VertexHelper::kMaxVertices - 1) / 4 * 4;
    for (const bool centre : {true, false})
    {
        log.Clear();
        image->set_fillCenter(centre);
        const int32_t built = ImageMeshProbe::VerticesBuiltBy(*image);
        // The border rows add two quads a step: the last step may stop after the first.
        EXPECT_LE(built, kMostDrawn) << centre;
        EXPECT_GE(built, kMostDrawn - 4) << centre;
        EXPECT_EQ(Rebuilt().size(), static_cast<size_t>(built)) << centre;
        EXPECT_TRUE(MessagesWith(log, "65000").empty()) << centre;
    }
    // The cut is reported once while it lasts, and again after the image fitted.
    struct Case
    {
        float width;
        size_t warnings;
    };
    for (const Case& c : {Case{2000, 0}, Case{1, 0}, Case{2000, 1}})
    {
        log.Clear();
        Place(image->get_gameObject(), 0, 0, c.width, 10);
        EXPECT_FALSE(Rebuilt().empty()) << c.width;
        EXPECT_EQ(MessagesWith(log, "fit one mesh").size(), c.warnings) << c.width;
    }
}

TEST_F(UIImages, FillsDrawNothingBelowAThousandthAndCutRadialQuarters)
{
    TestSpriteDesc desc;
    desc.texture = MakeTestTexture(100, 100);
    const Ref<Image> image = Add<Image>("Filled", 100, 100);
    image->set_sprite(MakeTestSprite(desc));
    image->set_type(ImageType::Filled);
    struct Case
    {
        const char* why;
        ImageFillMethod method;
        float amount;
        size_t vertices;
    };
    const Case cases[] = {
        {"below the threshold", ImageFillMethod::Radial360, 0.0009f, 0},
        {"a full fill is the plain quad", ImageFillMethod::Radial360, 1.0f, 4},
        {"a full fill is the plain quad", ImageFillMethod::Radial90, 1.0f, 4},
        {"a quarter: the lower-left quad only", ImageFillMethod::Radial360, 0.25f, 4},
        {"an eighth: that quad, cut", ImageFillMethod::Radial360, 0.125f, 4},
        {"half: two quarters", ImageFillMethod::Radial360, 0.5f, 8},
        {"horizontal", ImageFillMethod::Horizontal, 0.3f, 4},
    };
    for (const Case& c : cases)
    {
        image->set_fillMethod(c.method);
        image->set_fillAmount(c.amount);
        EXPECT_EQ(Rebuilt().size(), c.vertices) << c.why;
    }
    // The quarter covers the lower-left quadrant whole; the eighth is cut at 45 degrees.
    image->set_fillMethod(ImageFillMethod::Radial360);
    image->set_fillAmount(0.25f);
    std::vector<Vector3> v = Rebuilt();
    EXPECT_FLOAT_EQ(v[0].x, 0);
    EXPECT_FLOAT_EQ(v[2].x, 50);
    EXPECT_FLOAT_EQ(v[2].y, 50);
    // The eighth, clockwise from the bottom centre, is the half of that quadrant below its
    // diagonal: the upper-left corner folds onto the lower-left one.
    image->set_fillAmount(0.125f);
    v = Rebuilt();
    ASSERT_EQ(v.size(), 4u);
    const float eighth[4][2] = {{0, 0}, {0, 0}, {50, 50}, {50, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(v[i].x, eighth[i][0], 1e-3f) << i;
        EXPECT_NEAR(v[i].y, eighth[i][1], 1e-3f) << i;
    }
    // Counter-clockwise it is the lower-right quadrant's half below the other diagonal:
    // its upper-right corner folds onto the lower-right one.
    image->set_fillClockwise(false);
    v = Rebuilt();
    image->set_fillClockwise(true);
    ASSERT_EQ(v.size(), 4u);
    const float mirrored[4][2] = {{50, 0}, {50, 50}, {100, 0}, {100, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(v[i].x, mirrored[i][0], 1e-3f) << i;
        EXPECT_NEAR(v[i].y, mirrored[i][1], 1e-3f) << i;
    }
    // The fill method resets the origin; loading repairs one the method does not know.
    image->set_fillOrigin(3);
    image->set_fillMethod(ImageFillMethod::Vertical);
    EXPECT_EQ(image->get_fillOrigin(), 0);
    image->m_FillOrigin = 2;
    image->OnAfterDeserialize();
    EXPECT_EQ(image->get_fillOrigin(), 0);
    image->m_FillMethod = ImageFillMethod::Radial180;
    image->m_FillOrigin = 3;
    image->OnAfterDeserialize();
    EXPECT_EQ(image->get_fillOrigin(), 3);
}

TEST_F(UIImages, NativeSizesAndPreferredSizesComeFromTheSpriteOrTexture)
{
    TestSpriteDesc desc;
    desc.rect = Rect(0, 0, 200, 100);
    desc.border = Vector4(10, 5, 20, 5);
    desc.texture = MakeTestTexture(200, 100);
    const Ref<Image> image = Add<Image>("Image", 10, 10);
    image->set_sprite(MakeTestSprite(desc));
    image->SetNativeSize();
    EXPECT_EQ(image->get_rectTransform()->get_sizeDelta(), Vector2(200, 100));
    EXPECT_FLOAT_EQ(image->get_preferredWidth(), 200);
    image->set_type(ImageType::Sliced);
    EXPECT_FLOAT_EQ(image->get_preferredWidth(), 30);

    Canvas::ForceUpdateCanvases();
    const Ref<RawImage> raw = Add<RawImage>("Raw", 10, 10);
    // Without a texture: the white texture over the whole rectangle.
    ASSERT_TRUE(Graphic::whiteTexture());
    EXPECT_TRUE(raw->get_mainTexture() == Graphic::whiteTexture());
    ScriptLogCapture log;
    EXPECT_EQ(Rebuilt().size(), 4u);

    for (const std::string& m : log.Messages())
        ADD_FAILURE() << m;
    raw->set_texture(MakeTestTexture(256, 128));
    raw->set_uvRect(Rect(0, 0, 0.5f, 1));
    raw->SetNativeSize();
    EXPECT_EQ(raw->get_rectTransform()->get_sizeDelta(), Vector2(128, 128));
}

TEST_F(UIImages, TextFontDataAndPixelsPerUnit)
{
    // Stored font data is repaired as it is read: the read's callback.
    FontData data;
    data.m_FontSize = 500;
    data.m_MinSize = 20;
    data.m_MaxSize = 10;
    data.OnAfterDeserialize();
    EXPECT_EQ(data.m_FontSize, 300);
    EXPECT_EQ(data.m_MinSize, 20);
    EXPECT_EQ(data.m_MaxSize, 300);
    data.m_FontSize = -5;
    data.m_MinSize = 3;
    data.m_MaxSize = 7;
    data.OnAfterDeserialize();
    EXPECT_EQ(data.m_FontSize, 0);
    EXPECT_EQ(data.m_MinSize, 0);
    EXPECT_EQ(data.m_MaxSize, 7);

    // Without a canvas 1; a dynamic font (or none) on a canvas follows its scale factor.
    const Ref<GameObject> loose = Root("Loose");
    const Ref<Text> alone = loose->AddComponent<Text>();
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->pixelsPerUnit(), 1.0f);
    const Ref<Text> text = Add<Text>("Label", 100, 20);
    canvas->set_scaleFactor(2);
    EXPECT_EQ(text->pixelsPerUnit(), 2.0f);
    // A bitmap font of size 32 shown at 16: 2 whatever the canvas's scale.
    {
        const Ref<Font> bitmap = scripttest::MakeTestBitmapFont(32);
        ASSERT_TRUE(bitmap);
        ASSERT_FALSE(bitmap->get_dynamic());
        const Ref<Text> sized = Add<Text>("Bitmap", 100, 20);
        sized->set_font(bitmap);
        sized->set_fontSize(16);
        canvas->set_scaleFactor(3);
        EXPECT_EQ(sized->pixelsPerUnit(), 2.0f);
        canvas->set_scaleFactor(2);
        Object::DestroyImmediate(sized->get_gameObject());
        scripttest::DestroyTestFont(bitmap);
    }
    // Without a font nothing is drawn and the builder is left alone.
    EXPECT_EQ(text->get_fontSize(), 14);
    text->set_text(String::New("Hello"));
    EXPECT_TRUE(text->vertsDirty());
    Canvas::ForceUpdateCanvases();
    text->set_text(String::New("Hello"));
    EXPECT_FALSE(text->vertsDirty());
    text->set_text(nullptr);
    EXPECT_TRUE(text->vertsDirty());
    EXPECT_EQ(text->get_text()->Length(), 0);
}

TEST_F(UIImages, ShadowsDoubleAndOutlinesQuintupleTheVertices)
{
    const Ref<Image> image = Add<Image>("Shadowed", 10, 10);
    image->set_color(Color(1, 1, 1, 128.0f / 255.0f));
    const Ref<Shadow> shadow = image->get_gameObject()->AddComponent<Shadow>();
    ASSERT_TRUE(shadow);
    std::vector<Vector3> v = Rebuilt();
    ASSERT_EQ(v.size(), 12u);
    // The six shadow vertices first, moved by (1, -1); the source after them.
    EXPECT_FLOAT_EQ(v[0].x, 1);
    EXPECT_FLOAT_EQ(v[0].y, -1);
    EXPECT_FLOAT_EQ(v[6].x, 0);
    const Ref<Array<Color32>> colors = Graphic::workerMesh()->get_colors32();
    // Effect alpha 127 (0.5 in bytes) times the vertex's 128, over 255.
    EXPECT_EQ((*colors)[0].a, 63);
    EXPECT_EQ((*colors)[6].a, 128);

    shadow->set_effectDistance(Vector2(1000, -1000));
    EXPECT_EQ(shadow->get_effectDistance(), Vector2(600, -600));
    Object::DestroyImmediate(shadow);
    const Ref<Outline> outline = image->get_gameObject()->AddComponent<Outline>();
    ASSERT_TRUE(outline);
    EXPECT_EQ(Rebuilt().size(), 30u);
    // Disabled, the effect leaves the mesh as the graphic built it.
    outline->set_enabled(false);
    EXPECT_EQ(Rebuilt().size(), 4u);
}

TEST_F(UIImages, StencilMasksGiveTheirDepthsBitsAndNestedMasksReplace)
{
    const Ref<Material> base = New<Material>(Graphic::defaultGraphicMaterial());
    for (const char* p : {StencilMaterial::kStencilProperty, StencilMaterial::kStencilOpProperty, StencilMaterial::kStencilCompProperty,
                          StencilMaterial::kReadMaskProperty, StencilMaterial::kWriteMaskProperty, StencilMaterial::kColorMaskProperty})
        base->SetInt(p, 0);
    ScriptLogCapture log;
    // A material without the stencil properties warns and is used unchanged. The ETC1
    // canvas material's shader declares none; the headless world loads no shaders, so
    // here it has none at all (the player's UI sample draws it with the real shader).
    const Ref<Material> plain = Canvas::GetETC1SupportedCanvasMaterial();
    ASSERT_TRUE(plain);
    ASSERT_FALSE(plain->HasProperty(StencilMaterial::kStencilProperty)) << "this case needs a material without the stencil properties";
    EXPECT_TRUE(StencilMaterial::Add(plain, 1, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All) == plain);
    EXPECT_EQ(MessagesWith(log, "doesn't have _Stencil property").size(), 1u);
    ASSERT_TRUE(base->HasProperty(StencilMaterial::kStencilProperty)) << "the default canvas material's shader declares no stencil properties";
    // Id 0 with every colour channel is the base itself.
    EXPECT_TRUE(StencilMaterial::Add(base, 0, StencilOp::Keep, CompareFunction::Always, ColorWriteMask::All) == base);
    const Ref<Material> a = StencilMaterial::Add(base, 1, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All, 1, 0);
    const Ref<Material> b = StencilMaterial::Add(base, 1, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All, 1, 0);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(StencilMaterial::HolderCount(a), 2);
    StencilMaterial::Remove(a);
    StencilMaterial::Remove(b);
    EXPECT_EQ(StencilMaterial::HolderCount(a), 0);

    // Through components: a graphic under one mask, a mask under a mask, a hidden mask graphic.
    auto masked = [&](const char* name, const Ref<GameObject>& parent, bool withMask) {
        const Ref<GameObject> go = Child(name, parent);
        Place(go, 0, 0, 50, 50);
        const Ref<Image> image = go->AddComponent<Image>();
        image->set_material(base);
        if (withMask)
        {
            EXPECT_TRUE(go->AddComponent<Mask>());
        }
        return image;
    };
    const Ref<Image> outer = masked("Outer", canvas->get_gameObject(), true);
    const Ref<Image> inner = masked("Inner", outer->get_gameObject(), true);
    const Ref<Image> leaf = masked("Leaf", outer->get_gameObject(), false);
    auto name = [](const Ref<Material>& m) { return m->get_name()->ToUTF8(); };
    EXPECT_EQ(name(leaf->get_materialForRendering()).rfind("Stencil Id:1, Op:Keep, Comp:Equal, WriteMask:0, ReadMask:1, ColorMask:All", 0), 0u)
        << name(leaf->get_materialForRendering());
    EXPECT_EQ(name(inner->get_materialForRendering()).rfind("Stencil Id:3, Op:Replace, Comp:Equal, WriteMask:3, ReadMask:1, ColorMask:All", 0), 0u)
        << name(inner->get_materialForRendering());
    outer->get_gameObject()->GetComponent<Mask>()->set_showMaskGraphic(false);
    EXPECT_EQ(name(outer->get_materialForRendering()).rfind("Stencil Id:1, Op:Replace, Comp:Always, WriteMask:255, ReadMask:255, ColorMask:0", 0), 0u)
        << name(outer->get_materialForRendering());

    // Eight masks above: an error, and the base material.
    Ref<GameObject> parent = canvas->get_gameObject();
    for (int i = 0; i < 8; ++i)
        parent = masked("Level", parent, true)->get_gameObject();
    const Ref<Image> deep = masked("Deep", parent, true);
    log.Clear();
    EXPECT_TRUE(deep->get_materialForRendering() == base);
    EXPECT_EQ(MessagesWith(log, "stencil mask with depth").size(), 1u);
}
} // namespace OrvanEngine::UI::test

namespace OrvanEngine::UI::test
{
TEST_F(UIImages, TextsLayOutTheirStringAndFollowTheirFontsTexture)
{
    const Ref<Font> font = scripttest::MakeTestFont();
    if (!font)
        GTEST_SKIP() << "Liberation Sans is not installed";
    // Texts that earlier cases of the same process left enabled keep their fonts tracked.
    const int32_t trackedBefore = FontUpdateTracker::TrackedFontCount();
    const Ref<Text> text = Add<Text>("Label", 40, 200);
    text->set_font(font);
    text->set_text(String::New("Hello there"));
    // One quad per character, the space's too (the generator's four closing vertices are not drawn).
    EXPECT_EQ(Rebuilt().size(), 44u);
    // The preferred width is the whole line, although the rectangle is narrower;
    // the preferred height wraps at the rectangle's width.
    const float oneLine = text->get_preferredWidth();
    EXPECT_GT(oneLine, 40.0f);
    text->get_rectTransform()->set_sizeDelta(Vector2(1000, 200));
    const float wide = text->get_preferredHeight();
    text->get_rectTransform()->set_sizeDelta(Vector2(40, 200));
    EXPECT_GT(text->get_preferredHeight(), wide);

    // Two enabled texts of one font: one subscription, gone with the last of them.
    const Ref<Text> other = Add<Text>("Other", 40, 20);
    other->set_font(font);
    EXPECT_EQ(FontUpdateTracker::TrackedFontCount(), trackedBefore + 1);
    EXPECT_TRUE(FontUpdateTracker::Subscribed());
    text->set_enabled(false);
    EXPECT_TRUE(FontUpdateTracker::Subscribed());
    other->set_enabled(false);
    EXPECT_EQ(FontUpdateTracker::TrackedFontCount(), trackedBefore);
    EXPECT_EQ(FontUpdateTracker::Subscribed(), trackedBefore > 0);
    scripttest::DestroyTestFont(font);
}

TEST_F(UIImages, ATextLaidOutWhileItsCanvasWasOffIsLaidOutAgainForTheCanvasItGets)
{
    const Ref<Font> font = scripttest::MakeTestFont();
    if (!font)
        GTEST_SKIP() << "Liberation Sans is not installed";
    // At a scale of 0.5 a size of 15 is drawn from glyphs of 7 or 8 pixels: not the
    // 15-pixel glyphs of the scale of 1 a text without a canvas has.
    canvas->set_scaleFactor(0.5f);
    const Ref<Text> reference = Add<Text>("Reference", 200, 40);
    reference->set_font(font);
    reference->set_fontSize(15);
    reference->set_text(String::New("Hello there"));
    const std::vector<Vector3> expected = Rebuilt();
    ASSERT_EQ(expected.size(), 44u);
    Object::DestroyImmediate(reference->get_gameObject());

    // A window's canvas is switched off while its content is filled in (the menus do so).
    canvas->set_enabled(false);
    const Ref<Text> text = Add<Text>("Late", 200, 40);
    text->set_font(font);
    text->set_fontSize(15);
    text->set_text(String::New("Hello there"));
    EXPECT_EQ(text->pixelsPerUnit(), 1.0f);
    const std::vector<Vector3> off = Rebuilt();
    ASSERT_EQ(off.size(), 44u);
    EXPECT_NE(off, expected);
    canvas->set_enabled(true);
    EXPECT_EQ(text->pixelsPerUnit(), 0.5f);
    EXPECT_TRUE(text->vertsDirty());
    EXPECT_EQ(Rebuilt(), expected);
    canvas->set_scaleFactor(1.0f);
    scripttest::DestroyTestFont(font);
}

TEST_F(UIImages, ATextLongerThanOneMeshDrawsTheCharactersThatFit)
{
    const Ref<Font> font = scripttest::MakeTestFont();
    if (!font)
        GTEST_SKIP() << "Liberation Sans is not installed";
    const Ref<Text> text = Add<Text>("Long", 1000, 1000);
    text->set_font(font);
    text->set_fontSize(4);
    text->set_horizontalOverflow(HorizontalWrapMode::Overflow);
    text->set_verticalOverflow(VerticalWrapMode::Overflow);
    ScriptLogCapture log;
    // 16,249 quads are the most below the mesh's 65,000 vertices; the generator itself keeps 16,382.
    struct Case
    {
        int32_t characters;
        size_t vertices;
        size_t warnings;
    };
    // The cut is reported once while the text stays too long, and again after it fitted.
    for (const Case& c : {Case{16249, 64996, 0}, Case{16250, 64996, 1}, Case{20000, 64996, 0}, Case{100, 400, 0}, Case{20000, 64996, 1}})
    {
        log.Clear();
        text->set_text(String::New(std::string(static_cast<size_t>(c.characters), 'x')));
        EXPECT_EQ(Rebuilt().size(), c.vertices) << c.characters;
        EXPECT_EQ(MessagesWith(log, "fit one mesh").size(), c.warnings) << c.characters;
        EXPECT_TRUE(MessagesWith(log, "65000").empty()) << c.characters;
    }
    scripttest::DestroyTestFont(font);
}
} // namespace OrvanEngine::UI::test
