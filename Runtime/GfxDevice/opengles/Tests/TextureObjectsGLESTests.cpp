// Texture objects on the OpenGL ES device: Texture2D uploads (direct, scaled and padded copies,
// the master mip limit, the too-large stand-in), sampler settings reaching GL, Apply making a
// texture unreadable, and ReadPixels from the back buffer.
#include "Runtime/GfxDevice/opengles/Tests/GLESTextureFixture.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Testing/LogCapture.h"

using namespace glestest;

namespace
{
    // Each texel's colour is its own position, so a read-back shows where a texel came from and
    // exposes shifted, swapped or stretched axes.
    class TextureObjectsOnGLES : public GLESTextureObjectTest
    {
    protected:
        // An RGBA32 texture whose texel (x, y) holds (x, y, 7, 255).
        Texture2D* MakeGradient(int w, int h, bool mips)
        {
            Texture2D* t = Make<Texture2D>();
            // The checks in this helper are EXPECT because ASSERT returns without a value, which
            // does not compile in a function that returns a pointer.
            EXPECT_TRUE(t->InitTexture(w, h, kTexFormatRGBA32, mips ? Texture2D::kMipmapMask : 0));
            ImageView level;
            EXPECT_TRUE(t->GetImageReference(&level, 0, 0));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    // The row start comes from GetRow and only the step within a row is computed
                    // here, at 4 bytes a texel. Coordinates are stored in one byte, so they stay
                    // distinct only for sizes up to 256.
                    uint8_t* p = level.GetRow(y) + x * 4;
                    p[0] = static_cast<uint8_t>(x);
                    p[1] = static_cast<uint8_t>(y);
                    p[2] = 7;
                    p[3] = 255;
                }
            // Only level 0 has been written, and only in CPU memory. Callers must call Apply to
            // upload it, with true as its first argument if the lower levels are to be built from
            // it.
            return t;
        }
    };
}

TEST_F(TextureObjectsOnGLES, AppliedPixelsReachTheDeviceTextureAndItsMipChain)
{
    LogCapture log;
    Texture2D* t = MakeGradient(8, 8, true);
    t->Apply(true, false);
    const GLTextureGLES* gl = DeviceTexture(t->GetTextureID());
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->width, 8);
    // The full chain of an 8 x 8 texture is 8, 4, 2 and 1, which makes four levels.
    EXPECT_EQ(gl->mipCount, 4);
    std::vector<uint8_t> expected(t->GetSharedTextureData()->GetImageData(0, 0), t->GetSharedTextureData()->GetImageData(0, 0) + 8 * 8 * 4);
    EXPECT_EQ(ReadTextureLevel(gl->name, 0, 8, 8), expected);
    // The rebuilt level 1 is the box filter of level 0: texel (0, 0) averages x and y of 0 and 1.
    const std::vector<uint8_t> level1 = ReadTextureLevel(gl->name, 1, 4, 4);
    // The average of 0 and 1 is not a whole number, so the tolerance accepts it rounded down to 0
    // or up to 1.
    EXPECT_NEAR(level1[0], 0.5, 1);
    EXPECT_EQ(level1[2], 7);
    EXPECT_EQ(Texture::FindTextureByID(t->GetTextureID()), t);
    EXPECT_FLOAT_EQ(t->GetTexelSizeX(), 1.0f / 8);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(log.ExpectNothing());
}

// GetGLSize takes its answer from the device capabilities, so the cases overwrite those fields and
// need no upload.
TEST_F(TextureObjectsOnGLES, DeviceSizesFollowTheNonPowerOfTwoLevelAndThePowerOfTwoRuleForCompressedFormats)
{
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    const GfxDeviceCaps saved = caps;
    struct Case
    {
        // The cases show three levels: 0 rounds every size up to a power of two, 1 does so for
        // textures with mip maps, and 2 leaves sizes as they are.
        int npot;
        bool compressedPOT;
        int size;
        bool mipMapped;
        int format;
        int expected;
    };
    // At level 1 a size of 100 becomes 128 with mip maps and stays 100 without. A DXT1 size of 6
    // first grows to two whole blocks, 8. With the power-of-two rule, 20 is already five whole
    // blocks and still becomes 32.
    const Case cases[] = {
        {2, false, 100, true, kTexFormatRGBA32, 100},
        {1, false, 100, true, kTexFormatRGBA32, 128},
        {1, false, 100, false, kTexFormatRGBA32, 100},
        {0, false, 100, false, kTexFormatRGBA32, 128},
        {1, false, 6, false, kTexFormatDXT1, 8},          // whole blocks first
        {1, false, 100, false, kTexFormatETC_RGB4, 100},
        {1, true, 100, false, kTexFormatETC_RGB4, 128},   // compressed textures must be powers of two
        {1, true, 20, false, kTexFormatDXT1, 32},
        {1, true, 100, false, kTexFormatRGBA32, 100},     // the rule is for compressed formats only
        {2, true, 100, false, kTexFormatETC_RGB4, 100},   // and not with full support
    };
    for (const Case& c : cases)
    {
        caps.npotSupport = c.npot;
        caps.compressedNeedsPowerOfTwo = c.compressedPOT;
        EXPECT_EQ(Texture2D::GetGLSize(c.size, c.mipMapped, c.format), c.expected)
            << "npot " << c.npot << " rule " << c.compressedPOT << " size " << c.size << " format " << c.format;
    }
    // A compressed texture below full support is taken as it is only without the rule.
    caps.npotSupport = 1;
    caps.compressedNeedsPowerOfTwo = false;
    Texture2D* etc = Make<Texture2D>();
    // 100 x 60 is 25 x 15 whole ETC blocks, so block rounding plays no part and the answer depends
    // on the power-of-two rule alone.
    ASSERT_TRUE(etc->InitTexture(100, 60, kTexFormatETC_RGB4, 0));
    EXPECT_TRUE(etc->SupportsNonPowerOfTwoAsIs());
    caps.compressedNeedsPowerOfTwo = true;
    EXPECT_FALSE(etc->SupportsNonPowerOfTwoAsIs());
    Texture2D* plain = Make<Texture2D>();
    ASSERT_TRUE(plain->InitTexture(100, 60, kTexFormatRGBA32, 0));
    // The rule is still switched on here, which shows that it does not touch an uncompressed
    // texture without mip maps.
    EXPECT_TRUE(plain->SupportsNonPowerOfTwoAsIs());
    caps.npotSupport = saved.npotSupport;
    caps.compressedNeedsPowerOfTwo = saved.compressedNeedsPowerOfTwo;
}

TEST_F(TextureObjectsOnGLES, NonPowerOfTwoTexturesGetScaledAndPaddedCopiesBelowFullSupport)
{
    // Level 1 with mip maps is the combination that needs rounding: 100 becomes 128 and 60 becomes
    // 64. The capability must be set before Apply, which builds the copies.
    GetGfxDeviceCaps().npotSupport = 1;
    Texture2D* t = MakeGradient(100, 60, true);
    EXPECT_EQ(t->GetGLWidth(), 128);
    EXPECT_EQ(t->GetGLHeight(), 64);
    t->Apply(false, false);
    ASSERT_TRUE(t->HasPaddedCopy());
    // The ordinary texture ID stands for the padded copy, while the scaled one is reached through
    // GetMainTextureID.
    EXPECT_EQ(t->GetTextureID(), t->GetPaddedTextureID());
    // The texel size follows the padded width of 128, not the 100 columns of data, because it has
    // to match the texture that the ordinary ID names.
    EXPECT_FLOAT_EQ(t->GetTexelSizeX(), 1.0f / 128);
    EXPECT_FLOAT_EQ(t->GetTexelSizeY(), 1.0f / 64);
    const GLTextureGLES* scaled = DeviceTexture(t->GetMainTextureID());
    const GLTextureGLES* padded = DeviceTexture(t->GetPaddedTextureID());
    ASSERT_TRUE(scaled && padded);
    EXPECT_EQ(scaled->width, 128);
    EXPECT_EQ(padded->width, 128);
    // The chain follows the larger side: 128 halves seven times down to 1, which gives eight
    // levels.
    EXPECT_EQ(padded->mipCount, 8);
    // The padded copy holds the data in its corner and repeats the last column and row.
    const std::vector<uint8_t> p = ReadTextureLevel(padded->name, 0, 128, 64);
    // Reads the x and y stored in a texel of level 0. The row length of 128 is fixed, so it fits
    // only these two read-backs.
    auto at = [&](const std::vector<uint8_t>& v, int x, int y) { return std::array<int, 2>{v[(y * 128 + x) * 4], v[(y * 128 + x) * 4 + 1]}; };
    // Inside the data area a texel keeps its coordinates. Column 127 lies past the last data
    // column, 99, and so repeats it, as row 63 repeats row 59.
    EXPECT_EQ(at(p, 42, 17), (std::array<int, 2>{42, 17}));
    EXPECT_EQ(at(p, 127, 17), (std::array<int, 2>{99, 17}));
    EXPECT_EQ(at(p, 127, 63), (std::array<int, 2>{99, 59}));
    // The scaled copy stretches the gradient over the whole texture.
    const std::vector<uint8_t> s = ReadTextureLevel(scaled->name, 0, 128, 64);
    // Column 127 of 128 maps to about 99 of 100 and column 64 to 64 * 100 / 128 = 50. The
    // tolerance leaves room for filtering and rounding.
    EXPECT_NEAR(at(s, 127, 63)[0], 99, 2);
    EXPECT_NEAR(at(s, 64, 32)[0], 50, 2);

    // With full support the same texture goes up as it is.
    GetGfxDeviceCaps().npotSupport = 2;
    Texture2D* direct = MakeGradient(100, 60, true);
    direct->Apply(false, false);
    EXPECT_FALSE(direct->HasPaddedCopy());
    EXPECT_EQ(DeviceTexture(direct->GetTextureID())->width, 100);
    EXPECT_FLOAT_EQ(direct->GetTexelSizeX(), 1.0f / 100);
    EXPECT_FLOAT_EQ(direct->GetTexelSizeY(), 1.0f / 60);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureObjectsOnGLES, TheMasterLimitSkipsTopLevelsAndOversizedTexturesGetAStandIn)
{
    struct Case
    {
        int size, limit, width, mips;
    };
    // Limit 2 takes 32 down to 8 and its six levels down to four. For 16 the same limit would give
    // 4, but the expected width is 8 with four levels, so only one level is skipped.
    for (const Case c : {Case{32, 2, 8, 4}, Case{16, 2, 8, 4}, Case{32, 0, 32, 6}})
    {
        // With false, textures already on the device are not reloaded; the new limit takes effect
        // in the Apply that follows.
        Texture::SetMasterTextureLimit(c.limit, false);
        Texture2D* t = MakeGradient(c.size, c.size, true);
        t->Apply(false, false);
        const GLTextureGLES* gl = DeviceTexture(t->GetTextureID());
        ASSERT_NE(gl, nullptr);
        EXPECT_EQ(gl->width, c.width) << c.size << " limit " << c.limit;
        EXPECT_EQ(gl->mipCount, c.mips) << c.size << " limit " << c.limit;
    }
    Texture::SetMasterTextureLimit(0, false);
    // The maximum is lowered below the 32 texels of the next texture, so the oversized case arises
    // whatever the real driver allows.
    GetGfxDeviceCaps().maxTextureSize = 16;
    Texture2D* big = MakeGradient(32, 32, false);
    big->Apply(false, false);
    const GLTextureGLES* gl = DeviceTexture(big->GetTextureID());
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->width, 1);
    EXPECT_EQ(gl->height, 1);
    // The source is RGBA32, so a 1 x 1 texture in ARGB32 cannot be a reduced copy of it.
    EXPECT_EQ(gl->format, kTexFormatARGB32);
}

TEST_F(TextureObjectsOnGLES, SamplerSettingsReachGLAndUnreadableTexturesDropTheirPixels)
{
    LogCapture log;
    Texture2D* t = MakeGradient(8, 8, true);
    t->Apply(false, false);
    // The settings change after the upload, so they have to reach a GL texture that already
    // exists.
    t->SetFilterMode(kTexFilterNearest);
    t->SetWrapMode(kTexWrapClamp);
    const GLTextureGLES* gl = DeviceTexture(t->GetTextureID());
    ASSERT_NE(gl, nullptr);
    // This binds behind the back of the device, whose record of bound textures no longer matches
    // GL. InvalidateState below makes it drop that record before the device is used again.
    glBindTexture(GL_TEXTURE_2D, gl->name);
    GLint minFilter = 0, wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    // The texture has mip maps, so nearest filtering must choose a mipmapped mode; plain
    // GL_NEAREST would sample level 0 only.
    EXPECT_EQ(minFilter, GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    device->InvalidateState();

    // The second argument gives up the CPU copy after the upload, which is why the shared data is
    // null and GetPixels fails from here on.
    t->Apply(false, true);
    EXPECT_FALSE(t->IsReadable());
    EXPECT_EQ(t->GetSharedTextureData(), nullptr);
    ColorRGBAf c[1];
    EXPECT_FALSE(t->GetPixels(0, 0, 1, 1, 0, c, 0));
    EXPECT_TRUE(LoggedAndCleared(log, "is not readable, the texture memory can not be accessed from scripts"));
    // The engine-wide reloads leave it on the device.
    Texture::ReloadAllTextures(true, true, false);
    EXPECT_NE(DeviceTexture(t->GetTextureID()), nullptr);
    // Without pixels an upload says so.
    t->Apply(false, false);
    EXPECT_TRUE(LoggedAndCleared(log, "No texture data available to upload"));
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(TextureObjectsOnGLES, ReadPixelsCopiesTheBackBufferClippedToTheTexture)
{
    LogCapture log;
    GfxDeviceGLES& d = *device;
    d.BeginFrame();
    d.Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    RectInt corner;
    corner.width = 16;
    corner.height = 8;
    // The scissor limits the next clear to 16 x 8 pixels, leaving a blue corner on red whose edges
    // show whether the read is shifted.
    d.SetScissorRect(corner);
    d.Clear(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    d.DisableScissor();

    Texture2D* t = CreateObjectFromCode<Texture2D>();
    m_Objects.push_back(t);
    ASSERT_TRUE(t->InitTexture(32, 32, kTexFormatRGB24, 0));
    // A rectangle larger than the texture is cut to it; a negative source x shortens it.
    t->ReadPixels(0, -10, 0, 100, 100, 0, 0, false, false);
    ImageView level;
    ASSERT_TRUE(t->GetImageReference(&level, 0, 0));
    auto rgb = [&](int x, int y) {
        const uint8_t* p = level.GetRow(y) + x * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(rgb(0, 0), (std::array<int, 3>{0, 0, 255}));     // back-buffer (0, 0)
    EXPECT_EQ(rgb(15, 7), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(rgb(16, 0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgb(31, 31), (std::array<int, 3>{255, 0, 0}));
    d.EndFrame();
    EXPECT_TRUE(log.ExpectNothing());

    // Column 32 is the first one outside a 32-wide texture. This call and the next run after
    // EndFrame, yet must report their rectangle rather than the missing frame.
    t->ReadPixels(0, 0, 0, 4, 4, 32, 0, false, false);
    EXPECT_TRUE(LoggedAndCleared(log, "Trying to read pixels out of bounds"));
    t->ReadPixels(0, 0, 0, -4, 4, 0, 0, false, false);
    EXPECT_TRUE(LoggedAndCleared(log, "Negative read pixels rectangle width|height"));
    // This rectangle is valid, so the only thing left to complain about is that no frame is open.
    t->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
    EXPECT_TRUE(LoggedAndCleared(log, "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame."));
    Texture2D* dxt = CreateObjectFromCode<Texture2D>();
    m_Objects.push_back(dxt);
    ASSERT_TRUE(dxt->InitTexture(8, 8, kTexFormatDXT5, 0));
    // A frame is opened again so that the compressed format is the only reason for the refusal.
    d.BeginFrame();
    dxt->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
    d.EndFrame();
    EXPECT_TRUE(LoggedAndCleared(log, "Unsupported texture format for ReadPixels"));
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(TextureObjectsOnGLES, UnreadableTexturesOfAFileAreReadAgainWhenTexturesReload)
{
    // A 16 x 16 unreadable texture with mip maps in a serialized file of its own.
    const std::string path = ::testing::TempDir() + "orvan-texture-reload-" + std::to_string(getpid());
    // A manager that already exists is shared and left alone; only one created here is destroyed
    // at the end.
    const bool ownManager = !GetPersistentManagerPtr();
    if (ownManager)
        CreatePersistentManager();
    {
        SerializedFileBuilder b(path);
        // The object is stored under file ID 1, the same ID that the load below asks for.
        Texture2D* stored = static_cast<Texture2D*>(b.Produce(ClassID(Texture2D), 1));
        ASSERT_NE(stored, nullptr);
        ASSERT_TRUE(stored->InitTexture(16, 16, kTexFormatRGBA32, Texture2D::kMipmapMask));
        SharedTextureData* data = stored->GetSharedTextureData();
        // The fill covers the whole mip chain, not just level 0, so the expected bytes of level 1
        // can be computed from their offset.
        for (uint32_t i = 0; i < data->GetImageSize(); ++i)
            data->GetData()[i] = static_cast<uint8_t>(i * 5);
        // The flag must be cleared before writing, since it is the stored value that makes the
        // loaded texture drop its CPU copy.
        stored->SetIsReadable(false);
        ASSERT_TRUE(b.WriteToFile(path, false));
        b.DestroyObjects();
    }
    PersistentManager& pm = GetPersistentManager();
    pm.ForgetFileInstanceIDs(path);
    const int64_t ids[] = {1};
    InstanceID instance = 0;
    LoadProgress progress;
    ASSERT_FALSE(pm.LoadFileObjects(path, ids, &instance, 1, false, progress));
    // Loading and waking are separate steps, and the upload checked below needs both.
    pm.AwakeQueuedObjects();
    Texture2D* t = dynamic_cast<Texture2D*>(FindObjectByInstanceID(instance));
    ASSERT_NE(t, nullptr);
    // Uploaded at load; the CPU copy went with it.
    EXPECT_EQ(t->GetSharedTextureData(), nullptr);
    ASSERT_NE(DeviceTexture(t->GetTextureID()), nullptr);
    EXPECT_TRUE(t->CanReloadToGfxDevice());
    // The filter is changed after loading and is not in the file, so finding it after the reload
    // shows that the file's settings did not replace it.
    t->SetFilterMode(kTexFilterNearest);

    // A new master limit reloads every texture: this one comes back from its file, from level 1,
    // with the sampler settings it had.
    Texture::SetMasterTextureLimit(1, true);
    // The device texture is looked up again, because the reload may have replaced the one seen
    // before.
    const GLTextureGLES* gl = DeviceTexture(t->GetTextureID());
    ASSERT_NE(gl, nullptr);
    ASSERT_NE(gl->name, 0u);
    EXPECT_EQ(gl->width, 8);
    EXPECT_EQ(t->GetSettings().m_FilterMode, kTexFilterNearest);
    EXPECT_EQ(t->GetSharedTextureData(), nullptr);
    std::vector<uint8_t> level1(8 * 8 * 4);
    for (size_t i = 0; i < level1.size(); ++i)
        level1[i] = static_cast<uint8_t>((16 * 16 * 4 + i) * 5);
    EXPECT_TRUE(ReadTextureLevel(gl->name, 0, 8, 8) == level1);
    // The texture goes before the manager that loaded it, and the file is removed once nothing can
    // read it again.
    DestroyObject(t);
    pm.ForgetFileInstanceIDs(path);
    if (ownManager)
        DestroyPersistentManager();
    std::remove(path.c_str());
}

TEST_F(TextureObjectsOnGLES, ARecordWithoutItsPixelBytesUploadsTheFillOfANewTexture)
{
    // A 102 x 62 DXT1 record whose bytes are neither in the file nor streamed: its device copies
    // (padded to whole blocks, 104 x 64) are built from a fill, not from memory that is not there.
    const int32_t imageSize = static_cast<int32_t>(CalculateImageSize(102, 62, kTexFormatDXT1));
    dynamic_array<uint8_t> data(kMemTempAlloc);
    // Appends the four bytes of a value in the machine's own order. The record carries no field
    // names, so the order of these calls has to match the order in which TransferRead reads.
    auto put = [&](int32_t v) { data.insert(data.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); };
    put(0);   // empty name
    for (int32_t v : {102, 62, imageSize, int32_t(kTexFormatDXT1), 1})
        put(v);
    // On a little-endian machine this becomes the bytes 1, 1, 0, 0: two flags that are set and two
    // bytes of padding.
    put(0x0101);   // readable, read allowed, aligned
    // Image count, dimension, sampler settings, usage mode, colour space, no bytes, no stream.
    for (int32_t v : {1, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0})
        put(v);
    Texture2D* t = Make<Texture2D>();
    MemoryCacheReader source(data);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(data.size()));
    t->TransferRead(transfer);
    ASSERT_FALSE(transfer.GetCachedReader().HasError());
    transfer.GetCachedReader().End();
    ASSERT_NE(t->GetSharedTextureData(), nullptr);
    // This is the state under test: the shared data object exists and knows its size and format,
    // but holds no bytes.
    ASSERT_FALSE(t->GetSharedTextureData()->HasData());
    // Reading the record uploads nothing yet; the device copies are checked only after this call.
    t->AwakeAfterLoad(0);
    EXPECT_TRUE(t->IsUploaded());
    EXPECT_TRUE(t->HasPaddedCopy());
    const GLTextureGLES* gl = DeviceTexture(t->GetMainTextureID());
    ASSERT_NE(gl, nullptr);
    // A width of 102 needs 25.5 blocks of 4 texels, so it is rounded up to 26 blocks, or 104.
    EXPECT_EQ(gl->width, 104);
}
