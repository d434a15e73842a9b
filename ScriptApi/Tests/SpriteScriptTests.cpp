// Sprites from script code over the sprites module's interface, with a test module
// standing in for the one a later module installs: rectangles, borders, texture
// coordinates, padding and minimum size, and the renderer's sprite and tint.
#include <map>
#include <vector>

#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Sprites/LineRendererModule.h"
#include "Runtime/Graphics/Sprites/SpriteModule.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/SpriteBindings.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Texture.h"

namespace OrvanEngine::scripttest
{
namespace
{
// Sprites and renderers by instance ID, as a sprites module keeps them on its objects.
class TestSpriteModule : public ISpriteModule
{
public:
    // What GetSpriteGeometry reports. The tests fill it through the fixture's Geometry().
    std::map<InstanceID, SpriteGeometry> sprites;
    // The sprite last given to each renderer, with 0 standing for none.
    std::map<InstanceID, InstanceID> rendererSprites;
    std::map<InstanceID, ColorRGBAf> rendererColors;

    // Returns false and leaves out untouched for a sprite without an entry. Otherwise out gets a
    // copy, so a later change to the map shows up at the next query, not in a copy already handed
    // out.
    bool GetSpriteGeometry(::Object& sprite, SpriteGeometry& out) override
    {
        const auto it = sprites.find(sprite.GetInstanceID());
        if (it == sprites.end())
            return false;
        out = it->second;
        return true;
    }
    void SetRendererSprite(::Object& renderer, ::Object* sprite) override { rendererSprites[renderer.GetInstanceID()] = sprite ? sprite->GetInstanceID() : 0; }
    ColorRGBAf GetRendererColor(::Object& renderer) override
    {
        // Uses find, not the index operator, so that reading a colour adds no entry. A renderer
        // that was never tinted reads as opaque white.
        const auto it = rendererColors.find(renderer.GetInstanceID());
        return it == rendererColors.end() ? ColorRGBAf(1, 1, 1, 1) : it->second;
    }
    void SetRendererColor(::Object& renderer, const ColorRGBAf& color) override { rendererColors[renderer.GetInstanceID()] = color; }
};

// Puts the test's sprite module in place for one test and links a script Sprite and SpriteRenderer
// to native objects. The tests then set data on the native side and read it through the script
// classes, or the other way round.
struct ScriptSprites : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // SetUp runs for each test but the registrations are process-wide, so the static flag lets
        // them happen once.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeGraphicsModuleClasses();
            RegisterSpriteBindings();
        }
        // The engine's own module steps aside for the test's and comes back afterwards.
        previousModule = GetSpriteModule();
        // The module is a member of the fixture and dies with it, so TearDown has to put the
        // previous one back before that.
        SetSpriteModule(&module);
        texture = CreateObjectFromCode<::Texture2D>();
        // The texture coordinates expected below are pixel positions divided by this 64 x 32 size.
        texture->InitTexture(64, 32, kTexFormatRGBA32, 0, 1, -1);
        // Native stand-ins whose wrappers are the sprite classes.
        spriteNative = CreateObjectFromCode<::Mesh>();
        rendererNative = CreateObjectFromCode<::Mesh>();
        sprite = New<Sprite>();
        // The native object is really a mesh. That is enough because the test module looks at
        // nothing but its instance ID.
        AttachScriptingWrapper(sprite.Get(), spriteNative);
        renderer = New<SpriteRenderer>();
        AttachScriptingWrapper(renderer.Get(), rendererNative);
    }
    void TearDown() override
    {
        SetSpriteModule(previousModule);
        ::DestroyObject(spriteNative);
        ::DestroyObject(rendererNative);
        ::DestroyObject(texture);
        ScriptWorld::TearDown();
    }
    ISpriteModule* previousModule = nullptr;
    // The first call creates the entry. References into a std::map stay valid when others are
    // added, so a test can hold on to this one and keep changing what the module reports.
    SpriteGeometry& Geometry() { return module.sprites[spriteNative->GetInstanceID()]; }

    TestSpriteModule module;
    ::Texture2D* texture = nullptr;
    ::Mesh* spriteNative = nullptr;
    ::Mesh* rendererNative = nullptr;
    Ref<Sprite> sprite;
    Ref<SpriteRenderer> renderer;
};
} // namespace

TEST_F(ScriptSprites, GeometryGivesTheRectanglesBorderTextureCoordinatesAndSizes)
{
    SpriteGeometry& g = Geometry();
    g.rect = {8, 4, 40, 24};
    g.textureRect = {10, 6, 32, 16};
    g.textureRectOffset = Vector2f(2, 2);
    g.border = Vector4f(4, 3, 6, 2);
    g.pixelsPerUnit = 32;
    g.texture = texture;
    EXPECT_TRUE(sprite->get_rect() == Rect(8, 4, 40, 24));
    EXPECT_TRUE(sprite->get_textureRect() == Rect(10, 6, 32, 16));
    EXPECT_EQ(sprite->get_pixelsPerUnit(), 32.0f);
    EXPECT_TRUE(sprite->get_border() == Vector4(4, 3, 6, 2));
    // The script texture is a wrapper, so identity is checked on the native object behind it.
    EXPECT_EQ(sprite->get_texture()->GetCachedNative(), texture);
    EXPECT_TRUE(ReferenceEquals(sprite->get_associatedAlphaSplitTexture(), nullptr));
    // Worked out by hand over the 64 x 32 texture.
    EXPECT_TRUE(Sprites::DataUtility::GetOuterUV(sprite).Equals(Vector4(10.0f / 64, 6.0f / 32, 42.0f / 64, 22.0f / 32)));
    // The border is in the order left, bottom, right, top and moves the texture rectangle's edges
    // inwards: 10 + 4 = 14, 6 + 3 = 9, 42 - 6 = 36 and 22 - 2 = 20.
    EXPECT_TRUE(Sprites::DataUtility::GetInnerUV(sprite).Equals(Vector4(14.0f / 64, 9.0f / 32, 36.0f / 64, 20.0f / 32)));
    // Left and bottom are the offset itself. Right and top are what remains of the full rectangle:
    // 40 - 34 = 6 and 24 - 18 = 6.
    EXPECT_TRUE(Sprites::DataUtility::GetPadding(sprite).Equals(Vector4(2, 2, 40 - (2 + 32), 24 - (2 + 16))));
    // Opposite borders added together, 4 + 6 and 3 + 2, in pixels: the 32 pixels per unit play no
    // part.
    EXPECT_TRUE(Sprites::DataUtility::GetMinSize(sprite).Equals(Vector2(10, 5)));

    // Without a texture both sets of coordinates are the whole unit square.
    g.texture = nullptr;
    EXPECT_TRUE(Sprites::DataUtility::GetOuterUV(sprite).Equals(Vector4(0, 0, 1, 1)));
    EXPECT_TRUE(Sprites::DataUtility::GetInnerUV(sprite).Equals(Vector4(0, 0, 1, 1)));
    // A tightly packed sprite has no texture rectangle.
    g.rectanglePacked = false;
    // The calls above succeeded with the flag at its default; clearing it makes the getter raise
    // instead of returning a rectangle.
    EXPECT_EQ(RaisedMessage<OrvanException>([&] { (void)sprite->get_textureRect(); }), "Sprite is not rectangle-packed. TextureRect is invalid.");
}

TEST_F(ScriptSprites, TheRendererTakesItsSpriteAndTintAndDeadObjectsRaise)
{
    renderer->set_color(Color(0.25f, 0.5f, 0.75f, 0.5f));
    EXPECT_TRUE(renderer->get_color().Equals(Color(0.25f, 0.5f, 0.75f, 0.5f)));
    renderer->set_sprite(sprite);
    EXPECT_EQ(module.rendererSprites[rendererNative->GetInstanceID()], spriteNative->GetInstanceID());
    renderer->set_sprite(nullptr);
    // The entry held the sprite's ID a moment ago, so a 0 shows that the null was passed on and
    // not merely that nothing was stored.
    EXPECT_EQ(module.rendererSprites[rendererNative->GetInstanceID()], 0);

    ::DestroyObject(spriteNative);
    spriteNative = CreateObjectFromCode<::Mesh>();   // for the teardown
    // The replacement mesh is not attached to the script sprite, which therefore still counts as
    // destroyed. The exception carries an empty message.
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { (void)sprite->get_rect(); }), "");
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { (void)Sprites::DataUtility::GetMinSize(sprite); }), "");
}
} // namespace OrvanEngine::scripttest

namespace OrvanEngine::scripttest
{
namespace
{
// Stores what it is told without checking indices or counts, so the range checks seen in the test
// have to happen before a call reaches it.
class TestLineModule : public ILineRendererModule
{
public:
    struct Line
    {
        float start = 1, end = 1;
        std::vector<Vector3f> positions;
    };
    std::map<InstanceID, Line> lines;
    // The index operator creates a line on first use, so an unknown one counts as having no
    // positions.
    int32_t GetPositionCount(::Object& line) override { return int32_t(lines[line.GetInstanceID()].positions.size()); }
    void SetWidths(::Object& line, float start, float end) override
    {
        lines[line.GetInstanceID()].start = start;
        lines[line.GetInstanceID()].end = end;
    }
    void SetPositionCount(::Object& line, int32_t count) override { lines[line.GetInstanceID()].positions.resize(size_t(count)); }
    void SetPosition(::Object& line, int32_t index, const Vector3f& p) override { lines[line.GetInstanceID()].positions[size_t(index)] = p; }
};
} // namespace

TEST_F(ScriptSprites, LinesKeepTheirCountInRangeAndRefuseAPositionPastIt)
{
    // This module lives on the stack, so the previous one must be set again before the test
    // returns.
    TestLineModule lines;
    ILineRendererModule* const previous = GetLineRendererModule();
    SetLineRendererModule(&lines);
    ::Mesh* native = CreateObjectFromCode<::Mesh>();
    Ref<LineRenderer> line = New<LineRenderer>();
    AttachScriptingWrapper(line.Get(), native);
    // Creates the entry and keeps a reference to it, through which the effect of the script calls
    // is read directly.
    TestLineModule::Line& l = lines.lines[native->GetInstanceID()];

    line->SetWidth(0.5f, 0.25f);
    EXPECT_EQ(l.start, 0.5f);
    EXPECT_EQ(l.end, 0.25f);
    line->SetVertexCount(3);
    // With a count of 3, index 2 is the last valid one.
    line->SetPosition(2, Vector3(1, 2, 3));
    EXPECT_EQ(l.positions[2].y, 2.0f);
    {
        // Each capture has its own scope, so the messages of one step are not mixed with those of
        // the next.
        LogCapture log;
        line->SetPosition(3, Vector3(9, 9, 9));   // the count itself is past the end
        line->SetPosition(-1, Vector3(9, 9, 9));
        EXPECT_TRUE(log.ExpectMessages({"LineRenderer.SetPosition index out of bounds!", "LineRenderer.SetPosition index out of bounds!"}));
    }
    {
        LogCapture log;
        line->SetVertexCount(-4);
        EXPECT_TRUE(log.ExpectMessages({"LineRenderer.SetVertexCount: Vertex count can't be set to negative value!"}));
    }
    // The negative count is not simply ignored: after the message the count ends up at 0, and the
    // three positions set earlier are gone.
    EXPECT_TRUE(l.positions.empty());
    SetLineRendererModule(previous);
    ::DestroyObject(native);
}
} // namespace OrvanEngine::scripttest
