// DrawGUITexture on the headless OpenGL ES device with the built-in GUI texture
// shader: a plain rectangle shows each texel of a 2 x 2 texture in its quarter
// (v upwards from the rectangle's bottom), and a nine-slice keeps its border
// texels at their pixel size while the middle stretches.
#include "Tools/orvan-shaderblob/Tests/ShaderDrawFixture.h"

#include <array>
#include <cstring>

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

using namespace glestest;

namespace
{
typedef std::array<int, 4> RGBA;
const RGBA kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255}, kWhite = {255, 255, 255, 255};

class GUITextureDrawTest : public ShaderDrawTest
{
protected:
    void SetUp() override
    {
        ShaderDrawTest::SetUp();
        if (IsSkipped())
            return;
        ReleaseGUITextureMaterial();
        ASSERT_NE(MakeShader("Internal-GUITexture.shader"), nullptr);
    }
    void TearDown() override
    {
        ReleaseGUITextureMaterial();
        ShaderDrawTest::TearDown();
    }
    // Row 0 is v = 0.
    Texture2D* MakeTexture(int size, RGBA (*texel)(int x, int y, int size))
    {
        Texture2D* t = CreateObjectFromCode<Texture2D>();
        m_Objects.push_back(t);
        EXPECT_TRUE(t->InitTexture(size, size, kTexFormatRGBA32, 0));
        t->GetSettings().m_FilterMode = kTexFilterNearest;
        ImageView level;
        EXPECT_TRUE(t->GetImageReference(&level, 0, 0));
        uint8_t* p = static_cast<uint8_t*>(level.GetPixels());
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const RGBA c = texel(x, y, size);
                for (int k = 0; k < 4; ++k)
                    p[(y * size + x) * 4 + k] = static_cast<uint8_t>(c[k]);
            }
        t->Apply(false, false);
        return t;
    }
    // GUI space: pixels with y down from the top of the back buffer.
    void BeginGUIFrame()
    {
        BeginFrame(ColorRGBAf(0, 0, 0, 1));
        Matrix4x4f ortho;
        ortho.SetOrtho(0, float(kWidth), float(kHeight), 0, -1, 1);
        device->SetProjectionMatrix(ortho);
    }
    // The pixel at GUI (x, y); the read-back rows count from the bottom.
    RGBA GUIPixel(int x, int y) { return Pixel(x, kHeight - 1 - y); }
};
} // namespace

TEST_F(GUITextureDrawTest, APlainRectangleShowsEachTexelInItsQuarter)
{
    Texture2D* texture = MakeTexture(2, [](int x, int y, int) {
        const RGBA texels[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
        return texels[y][x];
    });
    BeginGUIFrame();
    // x 16..48, y 8..32 after snapping (16.3 + 0.5 and 31.8 + 0.5 floor to 16 and 32).
    DrawGUITexture(Rectf(16.3f, 7.6f, 31.8f, 24.3f), texture, ColorRGBA32(255, 255, 255, 255));
    const std::vector<uint8_t> frame = EndFrame();
    (void)frame;
    // The bottom of the rectangle (larger y) takes v = 0: red and green; the top blue and white.
    EXPECT_EQ(GUIPixel(20, 28), kRed);
    EXPECT_EQ(GUIPixel(44, 28), kGreen);
    EXPECT_EQ(GUIPixel(20, 10), kBlue);
    EXPECT_EQ(GUIPixel(44, 10), kWhite);
    // The snapped edges: x 16 and 47 inside, 15 and 48 outside; y 8 and 31 inside, 7 and 32 outside.
    EXPECT_EQ(GUIPixel(16, 28), kRed);
    EXPECT_EQ(GUIPixel(47, 28), kGreen);
    EXPECT_EQ(GUIPixel(20, 31), kRed);
    EXPECT_EQ(GUIPixel(20, 8), kBlue);
    const RGBA black = {0, 0, 0, 255};
    EXPECT_EQ(GUIPixel(15, 28), black);
    EXPECT_EQ(GUIPixel(48, 28), black);
    EXPECT_EQ(GUIPixel(20, 32), black);
    EXPECT_EQ(GUIPixel(20, 7), black);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GUITextureDrawTest, ANineSliceKeepsItsBorderTexelsAtTheirPixelSize)
{
    // A 16 x 16 texture with 4-texel borders: corners red, edges blue, the middle green.
    Texture2D* texture = MakeTexture(16, [](int x, int y, int n) {
        const bool edgeX = x < 4 || x >= n - 4, edgeY = y < 4 || y >= n - 4;
        return edgeX && edgeY ? kRed : (edgeX || edgeY ? kBlue : kGreen);
    });
    BeginGUIFrame();
    // Borders of 4 pixels: 4 screen pixels showing 4 texels (u 0..0.25), the middle stretched.
    DrawGUITexture(Rectf(8, 8, 48, 32), texture, 4, 4, 4, 4, ColorRGBA32(255, 255, 255, 255));
    EndFrame();
    // Columns 8..12, 12..52, 52..56; rows 8..12, 12..36, 36..40.
    const int xs[3] = {10, 32, 54}, ys[3] = {10, 24, 38};
    const RGBA want[3][3] = {{kRed, kBlue, kRed}, {kBlue, kGreen, kBlue}, {kRed, kBlue, kRed}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(GUIPixel(xs[c], ys[r]), want[r][c]) << "cell " << r << "," << c;
    // Pixel 11 samples u = 3.5 / 16 (texel 3, red); pixel 12 just past 0.25 (texel 4, blue).
    EXPECT_EQ(GUIPixel(11, 10), kRed);
    EXPECT_EQ(GUIPixel(12, 10), kBlue);
    EXPECT_EQ(GUIPixel(51, 10), kBlue);
    EXPECT_EQ(GUIPixel(52, 10), kRed);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
