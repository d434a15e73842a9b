// Reading the active target back into images of every readable format,
// multisampled render surfaces resolved into textures, grabs of the current
// target into a render texture, and the texture copy program.
#include "Runtime/GfxDevice/opengles/Tests/GLESTextureFixture.h"

#include <vector>

#include "Runtime/GfxDevice/opengles/CopyProgramGLES.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Testing/LogCapture.h"

using namespace glestest;

namespace
{
    // One pixel of a colour given as RGBA bytes, in the format.
    std::vector<uint8_t> Expected(const uint8_t rgba[4], int format)
    {
        // The view is built over a writable local copy of the const input. Its pitch of 4 bytes is
        // one RGBA32 pixel.
        uint8_t source[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
        ImageBuffer pixel(1, 1, format);
        // The expected bytes come from the CPU blit, so a readback in any listed format has to
        // agree with BlitImage on channel order, packing and rounding, down to the last byte.
        BlitImage(ImageView(1, 1, 4, kTexFormatRGBA32, source), pixel, kImageBlitCopy);
        const int bytes = GetBytesFromTextureFormat(format);
        return std::vector<uint8_t>(pixel.GetPixels(), pixel.GetPixels() + bytes);
    }

    // The float colour and its bytes have to stay in step: 0.25 * 255 = 63.75 gives 64, 0.5 * 255
    // = 127.5 gives 128 and 0.75 * 255 = 191.25 gives 191. Change one constant and the other must
    // follow.
    const ColorRGBAf kClear(0.25f, 0.5f, 0.75f, 1.0f);
    const uint8_t kClearBytes[4] = {64, 128, 191, 255};
}

TEST_F(GLESDeviceTest, ReadbackFillsImagesOfEveryReadableFormatAtTheirPosition)
{
    CreateDevice();
    device->BeginFrame();
    device->Clear(kGfxClearColor, kClear, 1.0f, 0);
    const int formats[] = {kTexFormatAlpha8, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32, kTexFormatRGB565,
                           kTexFormatRGBAHalf, kTexFormatRGBAFloat, kTexFormatARGBFloat};
    for (int format : formats)
    {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const std::vector<uint8_t> expected = Expected(kClearBytes, format);
        const int bpp = GetBytesFromTextureFormat(format);
        // Exactly as wide as the region (the direct read where the format allows), and wider, at an offset.
        for (const int imageWidth : {4, 9})
        {
            // The image has 5 rows for a region of 3, so both widths leave rows that the readback
            // must not touch. Width 4 fills rows 0 to 2; width 9 fills columns 3 to 6 of rows 1 to
            // 3.
            ImageBuffer image(imageWidth, 5, format);
            // Zeroed over the full row pitch, because the check outside the region compares with
            // zero bytes.
            std::memset(image.GetPixels(), 0, static_cast<size_t>(image.GetRowBytes()) * 5);
            const int destX = imageWidth == 4 ? 0 : 3, destY = imageWidth == 4 ? 0 : 1;
            ASSERT_TRUE(device->ReadbackImage(&image, 2, 2, 4, 3, destX, destY));
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < imageWidth; ++x)
                {
                    // Rows are reached through GetRow, which respects the image's pitch; only the
                    // step within a row is counted in pixels of bpp bytes.
                    const uint8_t* p = image.GetRow(y) + x * bpp;
                    const bool inside = x >= destX && x < destX + 4 && y >= destY && y < destY + 3;
                    if (inside)
                        ASSERT_EQ(std::vector<uint8_t>(p, p + bpp), expected) << x << "," << y;
                    else
                        ASSERT_EQ(std::vector<uint8_t>(p, p + bpp), std::vector<uint8_t>(bpp, 0)) << "outside the region " << x << "," << y;
                }
        }
    }
    // A format outside the list above must make the call return false.
    ImageBuffer unsupported(4, 4, kTexFormatRGBA4444);
    EXPECT_FALSE(device->ReadbackImage(&unsupported, 0, 0, 4, 4, 0, 0));
    ImageBuffer small(2, 2, kTexFormatRGBA32);
    EXPECT_FALSE(device->ReadbackImage(&small, 0, 0, 4, 4, 0, 0)) << "a region larger than the image is refused";
    // The refused calls count here too: neither may leave a GL error behind.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, MultisampledSurfacesResolveIntoTexturesAndReadBack)
{
    CreateDevice();
    // Starts at 0 because a context that does not know this query records an error and leaves the
    // variable unwritten. The test is then skipped.
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (!GetGfxDeviceCaps().hasMSAARenderTargets || maxSamples < 2)
        GTEST_SKIP() << "no multisampled render targets";
    // Texture ID 0 gives a surface that no texture stands behind, so its pixels can only be had
    // through a resolve. Four samples are asked for, but the test relies only on getting more than
    // one.
    GfxRenderSurface* msaa = device->CreateRenderColorSurface(0, 16, 8, 4, 1, kTexDim2D, 0, 0);
    const TextureID texture = CreateNewTextureID();
    GfxRenderSurface* resolved = device->CreateRenderColorSurface(texture, 16, 8, 1, 1, kTexDim2D, 0, 0);
    ASSERT_GT(msaa->samples, 1);
    RenderTargetSetup setup;
    setup.color[0] = msaa;
    setup.colorCount = 1;
    device->SetRenderTargets(setup);
    device->Clear(kGfxClearColor, kClear, 1.0f, 0);
    // Reading a multisampled target goes through a resolved copy.
    ImageBuffer image(16, 8, kTexFormatRGBA32);
    ASSERT_TRUE(device->ReadbackImage(&image, 0, 0, 16, 8, 0, 0));
    EXPECT_EQ(std::vector<uint8_t>(image.GetPixels(), image.GetPixels() + 4), std::vector<uint8_t>(kClearBytes, kClearBytes + 4));
    device->ResolveColorSurface(msaa, resolved);
    // The resolved texture is read by its GL name, separately from the readback above, which went
    // through the device's own copy.
    const std::vector<uint8_t> texels = ReadTextureLevel(device->FindTexture(texture)->name, 0, 16, 8);
    // Texel 37 of a 16 wide level is column 5 of row 2 (2 * 16 + 5), at bytes 148 to 151. It lies
    // away from the corner that the readback check used.
    EXPECT_EQ(std::vector<uint8_t>(texels.begin() + 4 * 37, texels.begin() + 4 * 38), std::vector<uint8_t>(kClearBytes, kClearBytes + 4));
    LogCapture log;
    // The pair the wrong way round: the source has one sample and the destination has no texture.
    // The call logs the message and raises no GL error.
    device->ResolveColorSurface(resolved, msaa);
    EXPECT_TRUE(log.ExpectMessages({"RenderTexture: Resolving NULL buffers."}));
    // The default targets are bound again first, so that the multisampled surface is not destroyed
    // while it is the current target.
    device->SetRenderTargets(RenderTargetSetup());
    device->DestroyRenderSurface(msaa);
    device->DestroyRenderSurface(resolved);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, GrabsCopyTheCurrentTargetIntoARenderTexture)
{
    CreateDevice();
    device->BeginFrame();
    device->Clear(kGfxClearColor, kClear, 1.0f, 0);
    const TextureID first = CreateNewTextureID(), second = CreateNewTextureID();
    GfxRenderSurface* a = device->CreateRenderColorSurface(first, 8, 8, 1, 1, kTexDim2D, 0, 0);
    // Neither surface is cleared after creation, so the clear colour can reach them only through
    // the grabs: from the back buffer into the first, then from the first into the second.
    GfxRenderSurface* b = device->CreateRenderColorSurface(second, 8, 8, 1, 1, kTexDim2D, 0, 0);
    // From the back buffer (a renderbuffer): a texture copy.
    device->GrabIntoRenderTexture(a, nullptr, 4, 4, 8, 8);
    std::vector<uint8_t> texels = ReadTextureLevel(device->FindTexture(first)->name, 0, 8, 8);
    EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.begin() + 4), std::vector<uint8_t>(kClearBytes, kClearBytes + 4));
    // From a render texture: drawn with the copy program, the viewport and scissor state kept.
    RenderTargetSetup setup;
    setup.color[0] = a;
    setup.colorCount = 1;
    device->SetRenderTargets(setup);
    // Taken after the target switch, so it is the viewport of the 8 x 8 target that the drawn grab
    // has to put back.
    const RectInt viewport = device->GetViewport();
    device->GrabIntoRenderTexture(b, nullptr, 0, 0, 8, 8);
    EXPECT_FALSE(device->IsScissorEnabled());
    EXPECT_EQ(device->GetViewport().width, viewport.width);
    // The source was filled by the first grab, so all 64 texels must show the clear colour. A
    // drawn copy that missed an edge or a triangle would fail here.
    texels = ReadTextureLevel(device->FindTexture(second)->name, 0, 8, 8);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(std::vector<uint8_t>(texels.begin() + i * 4, texels.begin() + i * 4 + 4), std::vector<uint8_t>(kClearBytes, kClearBytes + 4)) << i;
    device->SetRenderTargets(RenderTargetSetup());
    device->DestroyRenderSurface(a);
    device->DestroyRenderSurface(b);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(CopyProgramGLESSources, LevelOneHasNoVersionLineAndTheConversionOnlyWhenAsked)
{
    char vertex[1024], fragment[1536];
    CopyProgramGLES::BuildSources(1, 0, false, vertex, sizeof(vertex), fragment, sizeof(fragment));
    // rfind with a start of 0 can match only at the very beginning, so this is a test for a
    // prefix. The source opens with a line break where the other level has its version line.
    EXPECT_EQ(std::string(vertex).rfind("\n#define ATTRIBUTE_IN attribute\n", 0), 0u) << vertex;
    EXPECT_EQ(std::string(fragment).rfind("\n#define ATTRIBUTE_IN attribute\n", 0), 0u);
    // With these arguments the alpha is written as 1.0; the second set of arguments below keeps
    // the alpha that was sampled.
    EXPECT_NE(std::string(fragment).find("FRAG_COLOR = vec4(c.rgb, 1.0);"), std::string::npos);
    EXPECT_EQ(std::string(fragment).find("LinearToSRGB"), std::string::npos);
    CopyProgramGLES::BuildSources(2, 1, true, vertex, sizeof(vertex), fragment, sizeof(fragment));
    EXPECT_EQ(std::string(vertex).rfind("#version 300 es\n#define ATTRIBUTE_IN in\n", 0), 0u);
    EXPECT_NE(std::string(fragment).find("FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);"), std::string::npos);
}

TEST_F(GLESDeviceTest, TheCopyProgramKeepsItsFirstPreparation)
{
    CreateDevice();
    CopyProgramGLES copy;
    ASSERT_TRUE(copy.Prepare(*device, 1, false));
    const uint32_t program = copy.Program();
    // Other settings are accepted and report success, but the program built first stays. A caller
    // cannot switch the conversion on by preparing again.
    EXPECT_TRUE(copy.Prepare(*device, 0, true));
    EXPECT_EQ(copy.Program(), program);
    // Destroy also forgets the name: Program goes back to 0, which in GL means no program.
    copy.Destroy();
    EXPECT_EQ(copy.Program(), 0u);
}
