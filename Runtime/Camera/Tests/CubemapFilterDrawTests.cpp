// The cube filter shaders on the headless OpenGL ES device: a blend copies each
// face of a cubemap into the same face of a cube render texture, t mixes two cubes,
// and a convolution renders into every mip level and reports the cube complete.
#include "Tools/orvan-shaderblob/Tests/ShaderDrawFixture.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "Runtime/Camera/CubemapFilters.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"

using namespace glestest;

namespace
{
const uint8_t kCubeFaceColours[6][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                        {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};

class CubemapFilterDrawTest : public ShaderDrawTest
{
protected:
    void SetUp() override
    {
        ShaderDrawTest::SetUp();
        if (IsSkipped())
            return;
        ReleaseCubemapFilterMaterials();
        for (const char* name : {"CubeBlend.shader", "CubeCopy.shader", "CubeBlur.shader"})
            ASSERT_NE(MakeShader(name), nullptr) << name;
    }
    void TearDown() override
    {
        ReleaseCubemapFilterMaterials();
        ShaderDrawTest::TearDown();
    }
    // Each face one colour, or all faces the first one.
    Cubemap* MakeCube(bool sameFaces)
    {
        Cubemap* c = CreateObjectFromCode<Cubemap>();
        m_Objects.push_back(c);
        EXPECT_TRUE(c->InitTexture(8, 8, kTexFormatRGBA32, 0));
        c->GetSettings().m_FilterMode = kTexFilterNearest;
        for (int face = 0; face < 6; ++face)
        {
            ImageView level;
            EXPECT_TRUE(c->GetImageReference(&level, face, 0));
            uint8_t* p = static_cast<uint8_t*>(level.GetPixels());
            for (int i = 0; i < 64; ++i)
                std::memcpy(p + i * 4, kCubeFaceColours[sameFaces ? 0 : face], 4);
        }
        c->Apply(false, false);
        return c;
    }
    RenderTexture* MakeTarget(bool mips)
    {
        RenderTexture* t = CreateObjectFromCode<RenderTexture>();
        m_Objects.push_back(t);
        t->SetWidth(16);
        t->SetHeight(16);
        t->SetDimension(kTexDimCUBE);
        t->SetColorFormat(kRTFormatARGB32);
        t->SetDepthFormat(kDepthFormatNone);
        t->SetMipMap(mips);
        t->SetGenerateMips(false);
        EXPECT_TRUE(t->Create());
        return t;
    }
    std::array<int, 4> FacePixel(RenderTexture* t, int level, int face)
    {
        RenderTexture::SetActive(t, level, face);
        uint8_t rgba[4] = {};
        EXPECT_TRUE(device->CaptureScreenshot(0, 0, 1, 1, rgba));
        RenderTexture::SetActive(nullptr);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
};

bool Near(const std::array<int, 4>& got, const std::array<int, 4>& want, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[static_cast<size_t>(i)] - want[static_cast<size_t>(i)]) > tolerance)
            return false;
    return true;
}
} // namespace

TEST_F(CubemapFilterDrawTest, ABlendCopiesEveryFaceIntoTheSameFaceAndTMixesTheCubes)
{
    Cubemap* faces = MakeCube(false);
    RenderTexture* target = MakeTarget(false);
    device->BeginFrame();
    ASSERT_TRUE(CubemapBlend(faces, faces, target, 1.0f));
    for (int face = 0; face < 6; ++face)
    {
        const std::array<int, 4> want = {kCubeFaceColours[face][0], kCubeFaceColours[face][1], kCubeFaceColours[face][2], 255};
        EXPECT_TRUE(Near(FacePixel(target, 0, face), want, 1)) << "face " << face;
    }
    // Red faces mixed a quarter of the way to the green ones; t above 1 acts as 1.
    Cubemap* red = MakeCube(true);
    ASSERT_TRUE(CubemapBlend(red, faces, target, 0.25f));
    EXPECT_TRUE(Near(FacePixel(target, 0, 1), {191, 64, 0, 255}, 2));
    ASSERT_TRUE(CubemapBlend(red, faces, target, 1.5f));
    EXPECT_TRUE(Near(FacePixel(target, 0, 1), {0, 255, 0, 255}, 1));
    device->EndFrame();
}

TEST_F(CubemapFilterDrawTest, AConvolutionWritesEveryLevelAndCompletesWithTheLastFace)
{
    Cubemap* red = MakeCube(true);
    RenderTexture* cube = MakeTarget(true);
    RenderTexture* scratch = MakeTarget(true);
    ASSERT_GT(cube->CountMipmaps(), 1);
    device->BeginFrame();
    ASSERT_TRUE(CubemapBlend(red, red, cube, 1.0f));
    // The two passes of a probe update: level 1, then the rest and the rebuild.
    EXPECT_EQ(CubemapConvolve(cube, scratch, true, 63, 1, 1, false), 0);
    EXPECT_EQ(CubemapConvolve(cube, scratch, true, 63, 2, -1, true), 1);
    // A uniform cube blurs into itself at every level (the rebuild of level 1 of a
    // 16-wide cube reads below level 1 of the scratch cube, which holds level 0 too).
    for (int level = 0; level < 5; ++level)
        for (int face = 0; face < 6; ++face)
        {
            const std::array<int, 4> got = FacePixel(cube, level, face);
            EXPECT_TRUE(Near(got, {255, 0, 0, 255}, 2)) << "level " << level << " face " << face << ": " << got[0] << " " << got[1] << " " << got[2];
        }
    device->EndFrame();
}

