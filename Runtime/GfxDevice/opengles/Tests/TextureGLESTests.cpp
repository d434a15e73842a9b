// Textures on the OpenGL ES device: a format the driver lacks is decoded on the
// CPU (with its warning once), cube maps, and copies refused between formats
// of different block sizes.
#include "Runtime/GfxDevice/opengles/Tests/GLESTextureFixture.h"

#include <vector>

#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Testing/LogCapture.h"

using namespace glestest;

// The expected texels come from DecompressImage on the same bytes, so this checks that the upload
// path decodes and stores the image unchanged, not that the decoder itself is right.
TEST_F(GLESDeviceTest, APVRTCTextureIsDecodedOnTheCPUWithItsWarningOnce)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    constexpr int kPVRTC4RGBA = 33, kSize = 8;
    ASSERT_FALSE(GetGfxDeviceCaps().supportsTextureFormat[kPVRTC4RGBA]) << "the driver samples PVRTC itself";
    std::vector<uint8_t> data(CalculateImageSize(kSize, kSize, kPVRTC4RGBA));
    // The cast keeps the low 8 bits, so byte 0 is 11, byte 1 is 48 and byte 7 is 270 - 256 = 14.
    // Varied bytes give the two decodes something to differ in.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 37 + 11);
    // Capturing starts before both uploads, because the second one must be seen to add no further
    // warning.
    LogCapture log;
    const TextureID a = CreateNewTextureID(), b = CreateNewTextureID();
    d.UploadTexture2D(a, kTexDim2D, data.data(), data.size(), kSize, kSize, kPVRTC4RGBA, 1, 0, 0);
    d.UploadTexture2D(b, kTexDim2D, data.data(), data.size(), kSize, kSize, kPVRTC4RGBA, 1, 0, 0);
    const std::string console = log.ConsoleText();
    const std::string warning = "WARNING: PVRTC texture format is not supported, decompressing texture\n";
    ASSERT_NE(console.find(warning), std::string::npos) << console;
    // The second search starts one character past the first match. It relies on the assertion
    // above: npos + 1 wraps to 0 and would search from the start again.
    EXPECT_EQ(console.find(warning, console.find(warning) + 1), std::string::npos) << "printed once";
    std::vector<uint8_t> expected(kSize * kSize * 4);
    DecompressImage(kPVRTC4RGBA, kSize, kSize, data.size(), data.data(), kSize, kSize, expected.data());
    EXPECT_EQ(ReadTextureLevel(d.FindTexture(a)->name, 0, kSize, kSize), expected);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Data shorter than its image is not read past: the level keeps defined storage.
    d.UploadTexture2D(a, kTexDim2D, data.data(), data.size() / 2, kSize, kSize, kPVRTC4RGBA, 1, 0, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, CubeMapsUploadSixFacesAndCopiesNeedTheSameBlockSize)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    constexpr int kRGBA32 = 4, kDXT1 = 10;
    // Six faces of 4 x 4 texels at 4 bytes make 384 bytes, and the upload below is told that each
    // face takes 64 of them.
    std::vector<uint8_t> faces(6 * 4 * 4 * 4);
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i] = static_cast<uint8_t>(i);
    const TextureID cube = CreateNewTextureID();
    d.UploadTextureCube(cube, faces.data(), faces.size(), 4 * 4 * 4, 4, kRGBA32, 1, 0, 0);
    ASSERT_NE(d.FindTexture(cube), nullptr);
    EXPECT_EQ(d.FindTexture(cube)->depth, 6);
    EXPECT_EQ(d.FindTexture(cube)->dim, kTexDimCUBE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const uint8_t texels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const TextureID src = CreateNewTextureID(), dst = CreateNewTextureID(), dxt = CreateNewTextureID();
    d.UploadTexture2D(src, kTexDim2D, texels, sizeof(texels), 2, 2, kRGBA32, 1, 0, 0);
    // Null data with size 0 gives the destination storage but no texels, so the comparison at the
    // end can only succeed through the copy.
    d.UploadTexture2D(dst, kTexDim2D, nullptr, 0, 2, 2, kRGBA32, 1, 0, 0);
    std::vector<uint8_t> block(CalculateImageSize(4, 4, kDXT1), 0);
    d.UploadTexture2D(dxt, kTexDim2D, block.data(), block.size(), 4, 4, kDXT1, 1, 0, 0);

    LogCapture log;
    d.CopyTexture(src, dxt);
    ASSERT_EQ(log.Messages().size(), 1u);
    // rfind with position 0 matches only at the start of the message, so a result of 0 means that
    // it begins with this text.
    EXPECT_EQ(log.Messages()[0].rfind("Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal formats: src=", 0), 0u)
        << log.Messages()[0];
    EXPECT_NE(log.Messages()[0].find("blockSize=4 ; dst="), std::string::npos) << log.Messages()[0];
    log.Clear();
    // This ID has never been uploaded to, so the copy fails on the missing destination before any
    // formats can be compared.
    d.CopyTexture(src, CreateNewTextureID());
    EXPECT_TRUE(log.ExpectMessages(
        {"Graphics.CopyTexture could not find destination GL texture object. Maybe it is a RenderTexture that is not created yet?"}));
    log.Clear();
    // Image copies are core from OpenGL ES 3.2. Drivers below that skip the successful copy, even
    // where an extension offers it.
    if (device->GetContextLevel() >= 2 && GetGfxDeviceCaps().glMinorVersion >= 2)
    {
        d.CopyTexture(src, dst);
        EXPECT_TRUE(log.ExpectNothing());
        const std::vector<uint8_t> copied = ReadTextureLevel(d.FindTexture(dst)->name, 0, 2, 2);
        EXPECT_EQ(copied, std::vector<uint8_t>(texels, texels + 16));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
