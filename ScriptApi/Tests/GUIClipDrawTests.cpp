// The GUI's clip resources and its drawing cut at the draw clip on the headless
// OpenGL ES device: the clip texture's one-pixel transparent frame, each resource
// made once, and flat rectangles drawn over a group's edges filling exactly the
// group's pixels (nested, empty and under a scaling GUI matrix).
#include "Tools/orvan-shaderblob/Tests/ShaderDrawFixture.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/IMGUI/GUIDefaultResources.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleRecord.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Shaders/ShadersClasses.h"

namespace
{
// Channels run from 0 to 255. An array compares as a whole, so one assertion covers all four.
typedef std::array<int, 4> GUIClipRGBA;

// Prepares what GUI drawing needs on the draw fixture's device: the module classes, the two clip
// shaders and the builtin textures. Tests draw a frame, end it, then read pixels back through
// GUIPixel.
class GUIClipDraw : public glestest::ShaderDrawTest
{
protected:
    void SetUp() override
    {
        // Class registration lasts for the process, while the shaders and textures further down
        // are made again for each test.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeGraphicsModuleClasses();
            InitializeShadersModuleClasses();
            InitializeCameraModuleClasses();
        }
        glestest::ShaderDrawTest::SetUp();
        // The base fixture can skip the test. SetUp has to return then, because the steps below
        // need a device.
        if (IsSkipped())
            return;
        // The clip texture and materials are cached between calls, so leftovers are dropped before
        // this test's shaders are made.
        ReleaseGUIClipResources();
        ASSERT_NE(MakeShader("Internal-GUITextureClip.shader"), nullptr);
        ASSERT_NE(MakeShader("Internal-GUITextureClipText.shader"), nullptr);
        CreateBuiltinTextures();
    }
    void TearDown() override
    {
        // TearDown also runs after a skip, when there may be no device. Where there is one, the
        // resources are released before the base class takes it down.
        if (device)
        {
            ReleaseGUIClipResources();
            ResetBuiltinTextures();
        }
        glestest::ShaderDrawTest::TearDown();
    }
    // The pixel at GUI (x, y); the read-back rows count from the bottom.
    GUIClipRGBA GUIPixel(int x, int y) { return Pixel(x, kHeight - 1 - y); }
};
} // namespace

TEST_F(GUIClipDraw, TheClipTextureIsAOnePixelTransparentFrameMadeOnceAndEachMaterialIsMadeOnce)
{
    Texture2D* clip = EnsureGUIClipTexture();
    ASSERT_NE(clip, nullptr);
    // Asking again must return the same object, not an equal copy.
    EXPECT_EQ(EnsureGUIClipTexture(), clip);
    EXPECT_STREQ(clip->GetName(), "OrvanGUIClip");
    EXPECT_EQ(clip->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(clip->GetDataWidth(), 16);
    EXPECT_EQ(clip->GetDataHeight(), 16);
    EXPECT_EQ(clip->CountDataMipmaps(), 1);
    EXPECT_EQ(clip->GetHideFlags(), 61u);
    EXPECT_EQ(clip->GetSettings().m_FilterMode, kTexFilterNearest) << "a filtered edge would let a half pixel through";
    EXPECT_EQ(clip->GetSettings().m_WrapMode, kTexWrapClamp);
    ImageView level;
    ASSERT_TRUE(clip->GetImageReference(&level, 0, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // Alpha8 has one byte per texel. Rows are stepped by GetRowBytes and not by the width,
            // so padding at the end of a row would do no harm.
            const uint8_t v = static_cast<const uint8_t*>(level.GetPixels())[y * level.GetRowBytes() + x];
            // The outermost texel on each side is 0 and the 14 by 14 inside is 255. With clamping,
            // a coordinate beyond the texture reads the transparent frame, which is what cuts the
            // drawing.
            EXPECT_EQ(v, x == 0 || y == 0 || x == 15 || y == 15 ? 0 : 255) << x << ", " << y;
        }
    Material* texture = GetGUITextureClipMaterial();
    Material* text = GetGUITextClipMaterial();
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(texture, text);
    EXPECT_EQ(GetGUITextureClipMaterial(), texture);
    EXPECT_EQ(GetGUITextClipMaterial(), text);
    EXPECT_STREQ(texture->GetShader()->GetName(), "Hidden/Internal-GUITextureClip");
    EXPECT_STREQ(text->GetShader()->GetName(), "Hidden/Internal-GUITextureClipText");
    EXPECT_EQ(EnsureGUIClipTexture(), clip) << "the materials share the one texture";
}

TEST(GUIClipTextureMatrix, PutsTheRectangleOnTheOpaqueTexelsAndAnEmptyOneNowhere)
{
    // The rectangle must land between 1/16 = 0.0625 and 15/16 = 0.9375, just inside the frame. In
    // x the scale is 0.875 / 100 = 0.00875 and the offset 0.0625 - 10 * 0.00875 = -0.025, so x =
    // 110 gives 0.9625 - 0.025 = 0.9375.
    const Matrix4x4f m = GUIClipTextureMatrix(10, 20, 100, 50);
    const Vector3f corner = m.MultiplyPoint3(Vector3f(10, 20, 7)), far = m.MultiplyPoint3(Vector3f(110, 70, 7));
    EXPECT_FLOAT_EQ(corner.x, 0.0625f);
    EXPECT_FLOAT_EQ(corner.y, 0.0625f);
    EXPECT_FLOAT_EQ(far.x, 0.9375f);
    EXPECT_FLOAT_EQ(far.y, 0.9375f);
    EXPECT_FLOAT_EQ(corner.z, 1.0f) << "z is dropped";
    // At x = 0 too the translation stays infinite: inf * 0 would be NaN.
    const Matrix4x4f narrow = GUIClipTextureMatrix(0, 0, 0, 50), flat = GUIClipTextureMatrix(0, 0, 100, -1);
    // A width of 0 and a height of -1 both count as empty and give an infinite scale on their
    // axis, which throws coordinates off the opaque texels.
    EXPECT_TRUE(std::isinf(narrow.Get(0, 0)));
    EXPECT_FALSE(std::isnan(narrow.Get(0, 3)));
    EXPECT_TRUE(std::isinf(flat.Get(1, 1)));
    EXPECT_FALSE(std::isnan(flat.Get(1, 3)));
}

// An image left of (no) text shrinks by min(free width / its width, height / its height),
// here 40 / 100 = 0.4, and sits at the content's top left.
TEST_F(GUIClipDraw, AnImageLeftOfItsTextScalesToTheContentHeight)
{
    Texture2D* image = CreateObjectFromCode<Texture2D>();
    m_Objects.push_back(image);
    ASSERT_TRUE(image->InitTexture(100, 100, kTexFormatRGBA32, 0));
    image->GetSettings().m_FilterMode = kTexFilterNearest;
    ImageView level;
    ASSERT_TRUE(image->GetImageReference(&level, 0, 0));
    // Walks the image as one run of pixels, four bytes each: red with full alpha.
    for (int i = 0; i < 100 * 100; ++i)
    {
        uint8_t* p = static_cast<uint8_t*>(level.GetPixels()) + i * 4;
        p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
    }
    // The pixels were written to the texture's memory; Apply has to come before the draw so that
    // the device gets them.
    image->Apply(false, false);
    GUIStyleRecord style;
    style.imagePosition = kImageLeft;
    GUIContentRecord content;
    // The content refers to its image by instance ID, not by pointer, so the texture must stay
    // alive until the draw is done.
    content.image = image->GetInstanceID();
    BeginFrame(ColorRGBAf(0, 0, 0, 1));
    device->SetViewport(RectInt{0, 0, kWidth, kHeight});
    // The order matters: the frame and viewport first, then GUI drawing, then the clip state begun
    // with a repaint event. It is closed in reverse, and pixels are read after EndFrame.
    BeginGUIRepaintDrawing();
    GUIDisplayState s;
    InputEvent e;
    e.type = InputEvent::kRepaint;
    s.clip.Begin(e);
    // The content is 200 by 40 and the image 100 by 100, so the factor is min(200 / 100, 40 / 100)
    // = 0.4. The image becomes 40 by 40 at (4, 4) and fills pixels 4 to 43 both ways.
    style.Draw(s, GUIRect{4, 4, 200, 40}, content, false, false, false, false);
    s.clip.Clear();
    EndGUIRepaintDrawing();
    EndFrame();
    const GUIClipRGBA clear = {0, 0, 0, 255}, red = {255, 0, 0, 255};
    // Checks the whole target, so a stray pixel outside the image fails too. ASSERT stops at the
    // first mismatch instead of reporting thousands.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(GUIPixel(x, y), x >= 4 && x < 44 && y >= 4 && y < 44 ? red : clear) << x << ", " << y;
}

// A flat rectangle far larger than the clip fills exactly the clip's pixels.
TEST_F(GUIClipDraw, AFlatRectangleOverAGroupFillsExactlyTheGroupsPixels)
{
    struct Case
    {
        const char* what;
        GUIRect group, child;   // child width 0: no child
        float scale;
        int x0, y0, x1, y1;     // the filled pixels, x1 and y1 excluded; x1 == x0: none
    };
    // A child's position is relative to its group. The one at (-5, 2) spans x 5 to 105 and y 10 to
    // 14 on the target; cut to the group's x 10 to 30, that leaves 10, 10, 30, 14. In the last
    // case (5, 4, 10, 6) doubles to (10, 8, 20, 12), the same pixels as the first.
    const Case cases[] = {
        {"a group", {10, 8, 20, 12}, {0, 0, 0, 0}, 1, 10, 8, 30, 20},
        {"a child left of its group keeps the group's left edge", {10, 8, 20, 12}, {-5, 2, 100, 4}, 1, 10, 10, 30, 14},
        {"an empty group", {10, 8, 0, 12}, {0, 0, 0, 0}, 1, 0, 0, 0, 0},
        {"under a GUI matrix scaling by 2", {5, 4, 10, 6}, {0, 0, 0, 0}, 2, 10, 8, 30, 20},
    };
    const GUIClipRGBA clear = {0, 0, 0, 255}, red = {255, 0, 0, 255};
    for (const Case& c : cases)
    {
        BeginFrame(ColorRGBAf(0, 0, 0, 1));
        device->SetViewport(RectInt{0, 0, kWidth, kHeight});
        BeginGUIRepaintDrawing();
        GUIDisplayState s;
        InputEvent e;
        e.type = InputEvent::kRepaint;
        s.clip.Begin(e);
        // The matrix is set before the group is pushed, so the group's rectangle is given in units
        // that are still to be scaled.
        if (c.scale != 1)
        {
            Matrix4x4f m(Matrix4x4f::identity);
            m.Get(0, 0) = m.Get(1, 1) = c.scale;
            ASSERT_TRUE(s.clip.SetGUIMatrix(e, m));
        }
        s.clip.Push(e, c.group, Vector2f(0, 0), Vector2f(0, 0), false);
        if (c.child.width > 0)
            s.clip.Push(e, c.child, Vector2f(0, 0), Vector2f(0, 0), false);
        // Drawing is cut at the draw clip, which is taken here from what remains visible after the
        // last push.
        s.clip.SetDrawClipRect(s.clip.VisibleRect());
        // Reaches past the group on every side, so each edge of the filled area comes from the
        // clip and none from the rectangle.
        DrawGUIFlatRect(s, GUIRect{-40, -40, 200, 200}, GUIColor{1, 0, 0, 1});
        s.clip.Clear();
        EndGUIRepaintDrawing();
        EndFrame();
        for (int y = 0; y < kHeight; y += 1)
            for (int x = 0; x < kWidth; x += 1)
            {
                // The empty group has x0 == x1, so no pixel counts as inside and the whole target
                // must keep the clear colour.
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                ASSERT_EQ(GUIPixel(x, y), inside ? red : clear) << c.what << " at " << x << ", " << y;
            }
    }
    // GL keeps an error until it is asked for, so one query after the loop covers the draws of all
    // cases.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
