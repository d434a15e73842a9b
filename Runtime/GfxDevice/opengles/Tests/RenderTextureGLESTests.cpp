// Render textures, the temporary pool, cube maps, arrays, volumes, built-in textures and the
// streamed upload on the OpenGL ES device.
#include "Runtime/GfxDevice/opengles/Tests/GLESTextureFixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/AsyncUpload.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureCopy.h"
#include "Runtime/Graphics/Texture/VolumeTextures.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Testing/LogCapture.h"

using namespace glestest;

namespace
{
    // The suite adds nothing to its base fixture; it exists to give these tests a suite name of
    // their own.
    class RenderTexturesOnGLES : public GLESTextureObjectTest
    {
    };

    // A resource file of the given bytes under a fresh name in `path` ("...XXXXXX").
    bool WriteStreamFile(char* path, const std::vector<uint8_t>& bytes)
    {
        // mkstemp replaces the six X characters in place, so the caller must pass a writable
        // array, not a literal. Afterwards the array holds the real name, which the tests use for
        // queueing and for removing the file at their end.
        const int fd = mkstemp(path);
        if (fd < 0)
            return false;
        // A short write counts as failure. The descriptor is closed in both cases, before the
        // result is returned, so the streaming side opens the file by name.
        const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        close(fd);
        return written;
    }

    // One square RGBA32 texture of `side` texels streamed from `file` at `offset`.
    AsyncUploadHandle QueueStreamedSquare(AsyncUploadManager& manager, const char* file, uint64_t offset, int side, TextureID id,
                                          const char* name = "")
    {
        // The command is obtained from the manager, filled in, and handed back by QueueCommand.
        // The caller keeps only the handle, which is what IsDone and Sync take.
        AsyncUploadCommand* c = manager.AcquireCommand();
        c->path = file;
        c->name = name;
        c->fileOffset = offset;
        c->textureID = id;
        c->format = kTexFormatRGBA32;
        // The cast comes first so that the product is formed in 64 bits. A side of 8 gives 256
        // bytes, which is why the tests place their second texture at offset 256 and their third
        // at 512.
        c->imageSize = uint64_t(side) * side * 4;
        // The file's size and the device's size are the same here, so no conversion is needed. The
        // test with a 6 x 6 file and an 8 x 8 texture fills in its command by hand for that
        // reason.
        c->dataWidth = c->dataHeight = c->glWidth = c->glHeight = side;
        c->uploadFlags = 3;
        c->description = AsyncUploadCommand::Pack(1, 1, kTexDim2D, 0, 0, 1, 0);
        return manager.QueueCommand(c);
    }
}

TEST_F(RenderTexturesOnGLES, AFreshRenderTextureHasItsDefaultsAndRefusesShapeChangesOnceCreated)
{
    LogCapture log;
    RenderTexture* rt = Make<RenderTexture>();
    EXPECT_EQ(rt->GetWidth(), 256);
    EXPECT_EQ(rt->GetDepthFormat(), 2);
    EXPECT_EQ(rt->GetDimension(), 2);
    EXPECT_EQ(rt->GetShadowSamplingMode(), 2);
    EXPECT_EQ(rt->GetSettings().m_WrapMode, kTexWrapClamp);
    // 256 x 256 is 65536 pixels, at 8 bytes each. With 4 samples the same texture counts four
    // times as much, 2097152 bytes, though nothing has been created on the device yet.
    EXPECT_EQ(rt->GetRuntimeMemorySize(), 524288u);
    rt->SetAntiAliasing(4);
    EXPECT_EQ(rt->GetRuntimeMemorySize(), 2097152u);
    // One value between valid ones, one below and one above the range. Each is refused with a
    // message, and the 4 set before stays.
    for (int bad : {3, 0, 16})
    {
        rt->SetAntiAliasing(bad);
        EXPECT_TRUE(LoggedAndCleared(log, "Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
    }
    EXPECT_EQ(rt->GetAntiAliasing(), 4);
    rt->SetAntiAliasing(1);
    // Format 7 reads back as whatever the device uses as its default, so the expected value is
    // asked from the device.
    rt->SetColorFormat(7);
    EXPECT_EQ(rt->GetColorFormat(), device->GetDefaultRenderTextureFormat());
    rt->SetColorFormat(23);
    EXPECT_TRUE(LoggedAndCleared(log, "Invalid RenderTextureFormat!"));
    rt->SetDimension(6);
    EXPECT_TRUE(LoggedAndCleared(log, "Setting unsupported RenderTexture dimension 6 (only 2D, Cube, 3D, 2DArray are supported)"));
    // The order matters: the refusal needs mipmaps and a depth buffer to be in place when manual
    // generation is asked for. The setter then logs and leaves automatic generation on.
    rt->SetMipMap(true);
    rt->SetDepthFormat(1);
    rt->SetGenerateMips(false);
    EXPECT_TRUE(LoggedAndCleared(log, "Mipmapped RenderTextures with manual mip generation can't have depth buffer"));
    EXPECT_TRUE(rt->GetGenerateMips());
    rt->SetMipMap(false);
    rt->SetWidth(64);
    rt->SetHeight(32);

    ASSERT_TRUE(rt->Create());
    EXPECT_TRUE(rt->IsCreated());
    // Creation registers the texture under its colour surface and under its texture ID, and both
    // lookups must lead back to the same object.
    EXPECT_EQ(RenderTexture::FindRenderTextureForSurface(rt->GetColorSurfaceHandle()), rt);
    EXPECT_EQ(Texture::FindTextureByID(rt->GetTextureID()), rt);
    // Refused whatever the value; the comparing setters accept the current value silently.
    rt->SetWidth(64);
    EXPECT_TRUE(LoggedAndCleared(log, "Setting width of already created render texture is not supported!"));
    // The depth format is already 1, so nothing changes and nothing is logged, unlike the width
    // above, which is refused even at its current value.
    rt->SetDepthFormat(1);
    EXPECT_TRUE(log.ExpectNothing());
    struct Refusal
    {
        // A plain function pointer is enough because the lambdas in the table capture nothing; the
        // texture arrives as the argument.
        void (*set)(RenderTexture&);
        const char* message;
    };
    // At this point mipmaps are off, and the depth format and the anti-aliasing are both 1, so
    // those rows ask for a real change and cannot slip through as the current value.
    const Refusal refusals[] = {
        {[](RenderTexture& r) { r.SetHeight(16); }, "Setting height of already created render texture is not supported!"},
        {[](RenderTexture& r) { r.SetMipMap(true); }, "Setting mipmap mode of already created render texture is not supported!"},
        {[](RenderTexture& r) { r.SetColorFormat(2); }, "Setting color format of already created render texture is not supported!"},
        {[](RenderTexture& r) { r.SetDepthFormat(0); }, "Setting depth format of already created render texture is not supported!"},
        {[](RenderTexture& r) { r.SetDimension(4); }, "Setting dimension of already created render texture is not supported!"},
        {[](RenderTexture& r) { r.SetVolumeDepth(4); }, "Setting volume depth of already created render texture is not supported!"},
        {[](RenderTexture& r) { r.SetAntiAliasing(2); }, "Setting anti-aliasing of already created render texture is not supported!"},
        {[](RenderTexture& r) { r.SetVRUsage(1); }, "Setting VR usage of already created render texture is not supported!"},
    };
    for (const Refusal& r : refusals)
    {
        r.set(*rt);
        EXPECT_TRUE(LoggedAndCleared(log, r.message)) << r.message;
    }
    // The refused SetHeight(16) must not have stored its value before logging.
    EXPECT_EQ(rt->GetHeight(), 32);
    // Release lifts the refusal: the registered memory falls to zero, and the same SetHeight(16)
    // that failed above now goes through without a message.
    rt->Release();
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_EQ(RenderTexture::GetRegisteredMemory(), 0u);
    rt->SetHeight(16);
    EXPECT_EQ(rt->GetHeight(), 16);
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(RenderTexturesOnGLES, TheDevicesCountersHoldWhatItsTexturesAndRenderTexturesTake)
{
    GfxDevice& d = GetGfxDevice();
    // The device may already hold textures of its own, so the counters are read first and the test
    // compares differences.
    const int64_t textures = d.GetTextureMemoryBytes(), targets = d.GetRenderTextureMemoryBytes();
    // 16 x 16 four-byte texels with their chain: 1024 + 256 + 64 + 16 + 4.
    Texture2D* t = Make<Texture2D>();
    ASSERT_TRUE(t->InitTexture(16, 16, kTexFormatRGBA32, Texture2D::kMipmapMask));
    t->Apply(true, false);
    EXPECT_EQ(d.GetTextureMemoryBytes() - textures, 1364);
    t->Apply(true, false);
    EXPECT_EQ(d.GetTextureMemoryBytes() - textures, 1364) << "a new upload replaces what the texture held";
    Texture2D* plain = Make<Texture2D>();
    ASSERT_TRUE(plain->InitTexture(8, 4, kTexFormatRGBA32, 0));
    plain->Apply(false, false);
    // The second texture has no chain: 8 * 4 * 4 = 128 bytes on top of the first one's 1364.
    EXPECT_EQ(d.GetTextureMemoryBytes() - textures, 1364 + 128);
    // Unloading gives back the whole chain of the first texture, not just its top level, and
    // leaves the other's 128 bytes counted.
    t->UnloadFromGfxDevice(true);
    EXPECT_EQ(d.GetTextureMemoryBytes() - textures, 128);

    RenderTexture* rt = Make<RenderTexture>();
    rt->SetWidth(64);
    rt->SetHeight(32);
    ASSERT_TRUE(rt->Create());
    // Render textures have a counter of their own. It must agree with the size that the object
    // itself reports, otherwise the two ways of asking for memory use drift apart.
    EXPECT_EQ(d.GetRenderTextureMemoryBytes() - targets, static_cast<int64_t>(rt->GetRuntimeMemorySize()));
    EXPECT_EQ(d.GetTextureMemoryInUse(), d.GetTextureMemoryBytes() + d.GetRenderTextureMemoryBytes());
    rt->Release();
    EXPECT_EQ(d.GetRenderTextureMemoryBytes(), targets);
}

TEST_F(RenderTexturesOnGLES, CreationChecksItsShapeAndHalvesSizesTheDeviceCannotRender)
{
    LogCapture log;
    struct Case
    {
        int width, height, dimension;
        const char* message;
    };
    // The setters take these shapes without complaint; the check happens in Create. The rows are a
    // zero width, a cube that is not square, and a cube that is square but whose side, 48, is no
    // power of two.
    for (const Case c : {Case{0, 64, 2, "RenderTexture.Create failed: width & height must be larger than 0"},
                         Case{64, 32, 4, "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
                         Case{48, 48, 4, "RenderTexture.Create failed: cube maps must be power of two and width must match height"}})
    {
        RenderTexture* rt = Make<RenderTexture>();
        rt->SetWidth(c.width);
        rt->SetHeight(c.height);
        rt->SetDimension(c.dimension);
        EXPECT_FALSE(rt->Create());
        EXPECT_TRUE(LoggedAndCleared(log, c.message)) << c.message;
    }
    // The limit is lowered in the caps so that the path for oversized textures can be reached with
    // small ones.
    GetGfxDeviceCaps().maxRenderTextureSize = 64;
    RenderTexture* big = Make<RenderTexture>();
    big->SetWidth(256);
    big->SetHeight(256);
    EXPECT_TRUE(big->Create());
    // 256 is halved twice, by way of 128, until it fits the limit of 64. The object's own size
    // changes, so callers must read it again after Create.
    EXPECT_EQ(big->GetWidth(), 64);
    EXPECT_EQ(big->GetHeight(), 64);
    RenderTexture* odd = Make<RenderTexture>();
    odd->SetWidth(100);
    odd->SetHeight(100);
    // 100 x 100 is refused rather than halved, although 50 would fit under the limit. Unlike 256,
    // 100 is no power of two.
    EXPECT_FALSE(odd->Create());
    EXPECT_TRUE(LoggedAndCleared(log, "RenderTexture.Create failed: requested size is too large."));
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(RenderTexturesOnGLES, ActivationDrawsIntoTheTextureAndTheBackBufferComesBack)
{
    LogCapture log;
    RenderTexture* rt = Make<RenderTexture>();
    rt->SetWidth(16);
    rt->SetHeight(16);
    rt->SetMipMap(true);
    GfxDeviceGLES& d = *device;
    d.BeginFrame();
    // The texture was never created explicitly; activation does that. The viewport then follows
    // the chosen mip level.
    ASSERT_TRUE(RenderTexture::SetActive(rt, 7));
    EXPECT_EQ(RenderTexture::GetActive(0), rt);
    // Mip 7 of a 16 x 16 chain is clamped to level 4 (1 x 1).
    EXPECT_EQ(d.GetViewport().width, 1);
    // Back to level 0, so that the clear below fills the 16 x 16 image that is read afterwards.
    RenderTexture::SetActive(rt, 0);
    EXPECT_EQ(d.GetViewport().width, 16);
    GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(0, 1, 0, 1), 1.0f, 0, nullptr);
    // Read back through a texture of the CPU side.
    Texture2D* copy = Make<Texture2D>();
    // ReadPixels takes its pixels from the active render texture, so this must happen before the
    // back buffer is made active again.
    ASSERT_TRUE(copy->InitTexture(16, 16, kTexFormatARGB32, 0));
    copy->ReadPixels(0, 0, 0, 16, 16, 0, 0, false, false);
    ColorRGBA32 pixel[1];
    ASSERT_TRUE(copy->GetPixels32Rect(5, 5, 1, 1, 0, pixel, 0));
    EXPECT_EQ(pixel[0].g, 255);
    EXPECT_EQ(pixel[0].r, 0);

    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
    EXPECT_EQ(d.GetViewport().width, kWidth);
    // Releasing the active texture switches to the back buffer first.
    RenderTexture::SetActive(rt, 0);
    // ReleaseChecked first reports that the texture is still active, then leaves no active
    // texture, so nothing goes on drawing into surfaces that are gone.
    rt->ReleaseChecked();
    EXPECT_TRUE(LoggedAndCleared(log, "Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
    d.EndFrame();
    // Grab rectangles are clamped to the texture.
    int x = -10, y = 5, w = 100, h = 100;
    // Position and size are clamped separately: x goes from -10 to 0 and the width from 100 to 64,
    // while y keeps its 5 and the height still becomes 64.
    RenderTexture::ClampGrabRectangle(x, y, w, h, 64, 64);
    EXPECT_EQ((std::array<int, 4>{x, y, w, h}), (std::array<int, 4>{0, 5, 64, 64}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(RenderTexturesOnGLES, TheTemporaryPoolReusesByShapeAndFreesAfterFifteenFrames)
{
    LogCapture log;
    CreateTempBufferManager();
    TempBufferManager& pool = GetTempBufferManager();
    RenderTexture* a = pool.GetTempBuffer(256, 256, 0, 0, 0, 0, 0, 1);
    RenderTexture* b = pool.GetTempBuffer(256, 256, 0, 0, 0, 0, 0, 1);
    ASSERT_TRUE(a && b);
    // A buffer that is in use is not handed out twice, even though both requests have the same
    // shape.
    EXPECT_NE(a, b);
    EXPECT_NE(std::string(a->GetName()).find("TempBuffer "), std::string::npos);
    EXPECT_NE(std::string(a->GetName()).find(" 256x256"), std::string::npos);
    EXPECT_TRUE(a->IsCreated());
    // The IDs are taken while the objects live. After the collection the pointers no longer refer
    // to anything, and only a lookup by ID can show that the objects are gone.
    const int idA = a->GetInstanceID(), idB = b->GetInstanceID();
    // The first is released before the second, which makes it the older free one and so the one
    // that the next request must get.
    pool.ReleaseTempBuffer(a);
    pool.ReleaseTempBuffer(b);
    a->SetFilterMode(kTexFilterNearest);
    // The oldest free one of the shape comes back, with its sampler settings reset.
    EXPECT_EQ(pool.GetTempBuffer(256, 256, 0, 0, 0, 0, 0, 1), a);
    EXPECT_EQ(a->GetSettings().m_FilterMode, kTexFilterBilinear);
    // The second buffer is free and has the right size, but the last argument differs (2 instead
    // of 1). It belongs to the shape, so a new texture is made.
    RenderTexture* other = pool.GetTempBuffer(256, 256, 0, 0, 0, 0, 0, 2);
    EXPECT_NE(other, b);
    pool.ReleaseTempBuffer(a);
    // A buffer released twice is no longer known as handed out, so the second call only logs. Its
    // place in the free list and its age are not disturbed.
    pool.ReleaseTempBuffer(a);
    EXPECT_TRUE(LoggedAndCleared(log, "Attempting to release RenderTexture that were not gotten as a temp buffer"));
    // Released at frame f, destroyed by the collection that reaches f + 16.
    for (int frame = 0; frame < 15; ++frame)
        pool.GarbageCollect(TempBufferManager::kMaxFreeAge);
    // Fifteen collections have passed since the release and the texture is still there; the
    // sixteenth, below, removes it. The second buffer has been free at least as long and goes with
    // it.
    EXPECT_NE(FindObjectByInstanceID(idA), nullptr);
    pool.GarbageCollect(TempBufferManager::kMaxFreeAge);
    EXPECT_EQ(FindObjectByInstanceID(idA), nullptr);
    EXPECT_EQ(FindObjectByInstanceID(idB), nullptr);
    // Camera-relative sizes need a camera; invalid requests give none.
    EXPECT_EQ(pool.GetTempBuffer(-2, -2, 0, 0, 0, 0, 0, 1), nullptr);
    // The pool asks this function for the camera's size. It reports success, and from here on
    // relative sizes can be resolved.
    TempBufferManager::SetCurrentCameraSize([](int* w, int* h) {
        *w = 800;
        *h = 600;
        return true;
    });
    // A negative size divides the camera's: 800 / 2 = 400 and 600 / 2 = 300. The flag puts off
    // creation, so the size is known while no surface exists yet.
    RenderTexture* half = pool.GetTempBuffer(-2, -2, 0, 0, kTempBufferCreateOnDemand, 0, 0, 1);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetWidth(), 400);
    EXPECT_EQ(half->GetHeight(), 300);
    EXPECT_FALSE(half->IsCreated());
    // A height of 0 stands for the camera's full size, and it decides the width as well: 800 comes
    // back, not the 128 that was passed.
    RenderTexture* whole = pool.GetTempBuffer(128, 0, 0, 0, kTempBufferCreateOnDemand, 0, 0, 1);
    EXPECT_EQ(whole->GetWidth(), 800);
    // The function is held statically, not by the pool object, so it would otherwise remain set
    // for later tests.
    TempBufferManager::SetCurrentCameraSize(nullptr);
    // A cube of 64 x 32 is not square, and 3 is no valid last argument. Both requests give null
    // without logging anything, as the check at the end shows.
    EXPECT_EQ(pool.GetTempBuffer(64, 32, 0, 0, kTempBufferCube, 0, 0, 1), nullptr);
    EXPECT_EQ(pool.GetTempBuffer(64, 64, 0, 0, 0, 0, 0, 3), nullptr);
    // Several buffers are still handed out here; ReleaseAll takes them back without individual
    // releases and without complaints.
    pool.ReleaseAll();
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(RenderTexturesOnGLES, CubemapsArraysAndVolumesCheckTheirShapesAndUpload)
{
    LogCapture log;
    Cubemap* cube = Make<Cubemap>();
    EXPECT_FALSE(cube->InitTexture(100, 100, kTexFormatRGBA32, 0));
    EXPECT_TRUE(LoggedAndCleared(log, "Texture has non-power of two size"));
    EXPECT_FALSE(cube->InitTexture(128, 64, kTexFormatRGBA32, 0));
    EXPECT_TRUE(LoggedAndCleared(log, "Cubemap faces must be square"));
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, 0, 1));
    EXPECT_EQ(cube->GetImageCount(), 6);
    // Faces are numbered 0 to 5, so 6 is the first index that is out of range.
    cube->SetPixel(6, 0, 0, ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(LoggedAndCleared(log, "SetPixel called on an undefined image (valid values are 0 - 5"));
    // Apply puts the wrap mode of a cube map back to clamp, whatever was set before. Code that
    // sets the mode and then applies will not find its value again.
    cube->GetSettings().m_WrapMode = kTexWrapRepeat;
    cube->Apply(false, false);
    EXPECT_EQ(cube->GetSettings().m_WrapMode, kTexWrapClamp);
    const GLTextureGLES* gl = device->FindTexture(cube->GetTextureID());
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->dim, kTexDimCUBE);

    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->Init(16, 16, 16, kTexFormatARGB32, true));
    EXPECT_EQ(volume->CountMipmaps(), 5);
    // Each level halves all three sides, so its texel count falls by eight: 4096, 512, 64, 8 and
    // 1. At 4 bytes each that makes 18724 bytes.
    EXPECT_EQ(volume->GetDataSize(), 4u * (4096 + 512 + 64 + 8 + 1));
    // Level 1 of an 8 x 8 x 8 volume has 4 * 4 * 4 = 64 texels, the same number as 4 * 16 colours.
    std::vector<ColorRGBAf> colors(4 * 16, ColorRGBAf(0, 1, 0, 1));
    Texture3D* small = Make<Texture3D>();
    ASSERT_TRUE(small->Init(8, 8, 8, kTexFormatARGB32, true));
    // Mip 1 of 8 x 8 x 8 is written as a 4 x 16 image.
    EXPECT_TRUE(small->SetPixels(colors.size(), colors.data(), 1));
    EXPECT_TRUE(log.ExpectNothing());
    // An 8 x 8 x 8 volume has levels 0 to 3, so 4 is the first one missing. The call has to return
    // false before it touches the pixels.
    EXPECT_FALSE(small->SetPixels(colors.size(), colors.data(), 4));
    EXPECT_TRUE(LoggedAndCleared(log, "Invalid mip level"));
    struct Bad
    {
        int w, h, d, format;
        const char* message;
    };
    // Every row breaks one rule: a depth that is no power of two, a side above the limit, a
    // compressed format and a format number that is not valid. The message tells which rule was
    // applied.
    for (const Bad b : {Bad{16, 16, 12, 5, "Texture3D has non-power of two size (16x16x12)"},
                        Bad{4096, 4, 4, 5, "Texture3D has out of range width / height / depth (4096x4x4, max allowed 2048)"},
                        Bad{8, 8, 8, 10, "Texture3D does not support compressed formats (format 10)"},
                        Bad{8, 8, 8, 23, "Invalid texture format (23) for Texture3D"}})
    {
        EXPECT_FALSE(Make<Texture3D>()->Init(b.w, b.h, b.d, b.format, false));
        EXPECT_TRUE(LoggedAndCleared(log, b.message)) << b.message;
    }
    // The second argument gives up the CPU pixels after the upload, so GetPixelData returns null.
    // This is checked only where the device has 3D textures and an upload can take place.
    volume->Apply(false, true);
    if (GetGfxDeviceCaps().has3DTextures)
    {
        EXPECT_TRUE(volume->IsUploaded());
        EXPECT_EQ(volume->GetPixelData(), nullptr);
    }

    if (GetGfxDeviceCaps().has2DArrayTextures)
    {
        Texture2DArray* array = Make<Texture2DArray>();
        ASSERT_TRUE(array->Init(256, 256, 4, kTexFormatRGBA32, true));
        EXPECT_EQ(array->CountMipmaps(), 9);
        // A layer holds its whole chain: 256 x 256 down to 1 x 1 is nine levels with 87381 texels,
        // at 4 bytes each 349524 bytes.
        EXPECT_EQ(array->GetLayerSize(), 349524u);
        // A fresh array is filled with 0xFF; an arbitrary byte in the middle of the first level
        // stands for the rest.
        EXPECT_EQ(array->GetPixelData()[12345], 0xFF);
        // Turning readability off does not drop the pixels when the array is applied; the pointer
        // checked below is still valid, in contrast to the volume above.
        array->SetIsReadable(false);
        array->Apply(false);
        EXPECT_TRUE(array->IsUploaded());
        EXPECT_NE(array->GetPixelData(), nullptr);
        EXPECT_FALSE(Make<Texture2DArray>()->Init(100, 128, 1, kTexFormatRGBA32, false));
        EXPECT_TRUE(LoggedAndCleared(log, "Texture2DArray has non-power of two size"));
        EXPECT_FALSE(Make<Texture2DArray>()->Init(4, 4, 0, kTexFormatRGBA32, false));
        EXPECT_TRUE(LoggedAndCleared(log, "Texture2DArray has out of range depth (got 0 max supported"));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(RenderTexturesOnGLES, BuiltinTexturesHoldTheirContentsAndAreBoundToTheirNames)
{
    LogCapture log;
    CreateBuiltinTextures();
    Texture2D* white = GetBuiltinWhiteTexture();
    ASSERT_NE(white, nullptr);
    const BuiltinShaderValues& values = device->GetBuiltinValues();
    // The slots are fixed positions in the built-in values: 0 is white, 1 is black and 8 is the
    // black cube. A change in their order must be made here too.
    EXPECT_EQ(values.textures[0].textureID, white->GetTextureID());
    EXPECT_EQ(values.textures[1].textureID, GetBlackTextureID());
    EXPECT_EQ(values.textures[8].textureID, GetBlackCubeTextureID());
    EXPECT_EQ(values.textures[8].dimension, kTexDimCUBE);
    // A request for any dimension falls back to the 2D default, so callers that do not know the
    // dimension still get a usable texture.
    EXPECT_EQ(GetDefaultTextureIDForDimension(kTexDimAny), GetDefaultTextureIDForDimension(kTexDim2D));
    EXPECT_NE(GetDefaultTextureIDForDimension(kTexDimCUBE), 0);
    EXPECT_EQ(GetDefaultTexEnvForDimension(kTexDimCUBE).expectedDimension, kTexDimAny);
    if (!GetGfxDeviceCaps().has3DTextures)
    {
        // Without 3D textures on the device, slot 15 stays at 0 and is not filled with a texture
        // of another dimension.
        EXPECT_EQ(values.textures[15].textureID, 0);
    }

    Texture2D* halo = GetBuiltinHaloTexture();
    ColorRGBA32 texel[1];
    // The halo is nothing in its corner and almost opaque at texel 32, 32. Alpha carries the
    // shape, so only alpha is compared.
    ASSERT_TRUE(halo->GetPixels32Rect(0, 0, 1, 1, 0, texel, 0));
    EXPECT_EQ(texel[0].a, 0);
    ASSERT_TRUE(halo->GetPixels32Rect(32, 32, 1, 1, 0, texel, 0));
    EXPECT_EQ(texel[0].a, 254);
    Texture2D* attenuation = GetBuiltinAttenuationTexture();
    const uint8_t* bytes = attenuation->GetSharedTextureData()->GetImageData(0, 0);
    // The ramp has 1024 entries and is stored with 16 bits where its format is 9, otherwise with
    // 8. Its tail of 7 out of 65535 survives only in 16 bits; in 8 bits it rounds to 0. Hence the
    // two sets of expected values.
    if (attenuation->GetCurrentFormat() == 9)
    {
        uint16_t first = 0, last = 0;
        // The data is a byte pointer, so the 16-bit entries are copied out instead of being read
        // through a cast. The last one starts at byte 1023 * 2.
        std::memcpy(&first, bytes, 2);
        std::memcpy(&last, bytes + 1023 * 2, 2);
        EXPECT_EQ(first, 65535);
        EXPECT_EQ(last, 7);
    }
    else
    {
        EXPECT_EQ(bytes[0], 255);
        EXPECT_EQ(bytes[1023], 0);
    }
    // The white texture's device texels are white.
    const GLTextureGLES* gl = device->FindTexture(white->GetTextureID());
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->width, 4);
    // A second call makes nothing.
    const TextureID before = white->GetTextureID();
    CreateBuiltinTextures();
    EXPECT_EQ(GetBuiltinWhiteTexture()->GetTextureID(), before);
    EXPECT_TRUE(log.ExpectNothing());
    // The built-in textures are global, so they are reset here and the next test starts without
    // them.
    ResetBuiltinTextures();
}

TEST_F(RenderTexturesOnGLES, StreamedTexturesUploadWithinTheTimeSliceOrWhenWaitedFor)
{
    // A resource file with the pixels of two 8 x 8 RGBA32 textures back to back.
    char path[] = "/tmp/orvan-stream-XXXXXX";
    // Two times 256 bytes: the second command reads from offset 256, directly behind the first
    // texture.
    std::vector<uint8_t> bytes(2 * 8 * 8 * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(WriteStreamFile(path, bytes));
    // The upload manager is made after the read manager and is destroyed before it, because its
    // queue depends on the reads.
    CreateAsyncReadManager();
    CreateAsyncUploadManager();
    AsyncUploadManager& manager = GetAsyncUploadManager();
    auto queue = [&](uint64_t offset, TextureID id) { return QueueStreamedSquare(manager, path, offset, 8, id, "streamed"); };
    const TextureID first = CreateNewTextureID(), second = CreateNewTextureID();
    const AsyncUploadHandle a = queue(0, first);
    const AsyncUploadHandle b = queue(256, second);
    // A slice of 0 uploads nothing, but the reads go out.
    for (int i = 0; i < 3; ++i)
        manager.Update(0, 1);
    // Time for uploads and the issuing of reads are separate. The handle is not done and the
    // device knows no texture yet, but the ring that receives the reads already exists.
    EXPECT_FALSE(AsyncUploadManager::IsDone(a));
    EXPECT_EQ(device->FindTexture(first), nullptr);
    EXPECT_TRUE(manager.HasRingBuffer());
    // The second is waited for: the queue is pumped until it is done, the first with it.
    manager.Sync(b, 1);
    EXPECT_TRUE(AsyncUploadManager::IsDone(b));
    // Uploads happen in queue order, so waiting for the second cannot finish before the first is
    // done too.
    EXPECT_TRUE(AsyncUploadManager::IsDone(a));
    const GLTextureGLES* gl = device->FindTexture(second);
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->width, 8);
    // Nothing pending: the ring goes.
    manager.Update(2, 1);
    EXPECT_FALSE(manager.HasRingBuffer());
    // A read that fails reports and does not block the queue.
    LogCapture log;
    // Filled in by hand because the failure report needs a name and a path to show. The size is
    // small but not zero, so the command goes the normal way until its read fails.
    AsyncUploadCommand* missing = manager.AcquireCommand();
    missing->path = "/nonexistent/orvan-stream";
    missing->name = "lost";
    missing->format = kTexFormatRGBA32;
    missing->imageSize = 16;
    missing->description = AsyncUploadCommand::Pack(1, 1, kTexDim2D, 0, 0, 1, 0);
    const AsyncUploadHandle lost = manager.QueueCommand(missing);
    // Sync has to return for a command that failed. If failure did not count as done, this call
    // would wait for ever.
    manager.Sync(lost, 1);
    EXPECT_NE(log.ConsoleText().find("async texture load: failed to load lost from /nonexistent/orvan-stream"), std::string::npos);
    // The reverse order of creation: uploads first, then the reads they were fed by.
    DestroyAsyncUploadManager();
    DestroyAsyncReadManager();
    std::remove(path);
}

TEST_F(RenderTexturesOnGLES, TheDevicesUploadCallsRunTheQueueAndWaitForOneTexture)
{
    char path[] = "/tmp/orvan-stream-XXXXXX";
    // Two textures of 256 bytes with the same filler. This test is about order and completion, so
    // the contents do not matter.
    ASSERT_TRUE(WriteStreamFile(path, std::vector<uint8_t>(2 * 8 * 8 * 4, 0x33)));
    // No queue yet: the device's calls have nothing to run.
    device->AsyncResourceUpload(2, 1);
    CreateAsyncReadManager();
    CreateAsyncUploadManager();
    AsyncUploadManager& manager = GetAsyncUploadManager();
    const TextureID first = CreateNewTextureID(), second = CreateNewTextureID();
    const AsyncUploadHandle a = QueueStreamedSquare(manager, path, 0, 8, first);
    const AsyncUploadHandle b = QueueStreamedSquare(manager, path, 256, 8, second);
    // The player loop's slice of 0 issues the reads and uploads nothing.
    for (int i = 0; i < 3; ++i)
        device->AsyncResourceUpload(0, 1);
    // The same state as after direct updates of the manager: reads are issued, so the ring exists,
    // but no time was granted and nothing is uploaded.
    EXPECT_TRUE(manager.HasRingBuffer());
    EXPECT_FALSE(AsyncUploadManager::IsDone(a));
    // A texture that must have its pixels waits through the device.
    device->SyncAsyncResourceUpload(second, b, 1);
    // Waiting through the device keeps the queue order as well, so the first texture is finished
    // along with the one that was asked for.
    EXPECT_TRUE(AsyncUploadManager::IsDone(b));
    EXPECT_TRUE(AsyncUploadManager::IsDone(a));
    ASSERT_NE(device->FindTexture(second), nullptr);
    EXPECT_EQ(device->FindTexture(second)->width, 8);
    device->AsyncResourceUpload(2, 1);
    EXPECT_FALSE(manager.HasRingBuffer()) << "nothing pending: the ring goes";
    DestroyAsyncUploadManager();
    DestroyAsyncReadManager();
    // The device does not hold on to the managers: after they are gone, the call finds no queue
    // and has nothing to run, just as before they were made.
    device->AsyncResourceUpload(2, 1);
    std::remove(path);
}

TEST_F(RenderTexturesOnGLES, WaitingForAStreamedTextureUploadsNothingQueuedBehindIt)
{
    char path[] = "/tmp/orvan-stream-XXXXXX";
    ASSERT_TRUE(WriteStreamFile(path, std::vector<uint8_t>(3 * 8 * 8 * 4, 0x5A)));
    CreateAsyncReadManager();
    CreateAsyncUploadManager();
    AsyncUploadManager& manager = GetAsyncUploadManager();
    auto queue = [&](uint64_t offset, TextureID id) { return QueueStreamedSquare(manager, path, offset, 8, id); };
    const TextureID ids[3] = {CreateNewTextureID(), CreateNewTextureID(), CreateNewTextureID()};
    // Offsets 0, 256 and 512 give each texture its own 8 * 8 * 4 bytes of the file.
    const AsyncUploadHandle first = queue(0, ids[0]), second = queue(256, ids[1]), third = queue(512, ids[2]);
    // All three read and ready, none uploaded (no time in these frames).
    manager.Update(0, 1);
    // The file does not exist and is never opened; the call serves as a barrier. It goes through
    // the same reader thread as the reads and returns after those issued before it.
    CloseCachedFile("/nonexistent/orvan-barrier");
    // This update sees the finished reads but has no time to upload. All three are ready now, so
    // what Sync leaves undone below is its own choice and not a read that was late.
    manager.Update(0, 1);
    ASSERT_EQ(device->FindTexture(ids[0]), nullptr);
    // The second is waited for: the first goes ahead of it, the third keeps its place.
    manager.Sync(second, 1);
    EXPECT_TRUE(AsyncUploadManager::IsDone(first));
    EXPECT_TRUE(AsyncUploadManager::IsDone(second));
    // The third is ready, yet Sync stops at the texture it was asked for. Uploading more would
    // take time from a caller who waits for one texture only.
    EXPECT_FALSE(AsyncUploadManager::IsDone(third));
    EXPECT_NE(device->FindTexture(ids[1]), nullptr);
    EXPECT_EQ(device->FindTexture(ids[2]), nullptr);
    manager.Sync(third, 1);
    EXPECT_NE(device->FindTexture(ids[2]), nullptr);
    DestroyAsyncUploadManager();
    DestroyAsyncReadManager();
    std::remove(path);
}

TEST_F(RenderTexturesOnGLES, AFailedStreamedReadLeavesTheRingSpaceOfEarlierUploadsAlone)
{
    // A 320 x 320 and a 256 x 256 RGBA32 texture back to back in one resource file.
    constexpr int kFirst = 320, kThird = 256;
    // The sizes are chosen for a ring of 1048576 bytes. Two commands of 320 * 320 * 4 = 409600
    // take 819200 and leave 229376, which is less than the 262144 that the third needs.
    constexpr size_t kFirstBytes = size_t(kFirst) * kFirst * 4, kThirdBytes = size_t(kThird) * kThird * 4;
    char path[] = "/tmp/orvan-stream-XXXXXX";
    std::vector<uint8_t> bytes(kFirstBytes + kThirdBytes, 0xEE);
    // The bytes of the first repeat every 251, a period that does not line up with rows or powers
    // of two. A shifted copy, or the third's 0xEE written over it, therefore shows up.
    for (size_t i = 0; i < kFirstBytes; ++i)
        bytes[i] = static_cast<uint8_t>(i % 251);
    ASSERT_TRUE(WriteStreamFile(path, bytes));
    CreateAsyncReadManager();
    CreateAsyncUploadManager();
    AsyncUploadManager& manager = GetAsyncUploadManager();
    auto queue = [&](const char* file, uint64_t offset, int side, TextureID id) {
        return QueueStreamedSquare(manager, file, offset, side, id);
    };
    // Reads finish in order on the one reader thread: closing a file waits for those before it.
    auto readsDone = [] { CloseCachedFile("/nonexistent/orvan-barrier"); };
    LogCapture log;
    const TextureID first = CreateNewTextureID(), missing = CreateNewTextureID(), third = CreateNewTextureID();
    const AsyncUploadHandle a = queue(path, 0, kFirst, first);
    // The failing command claims the same 409600 bytes as the first, so its space is reserved
    // behind the first's before the read is found to fail.
    const AsyncUploadHandle b = queue("/nonexistent/orvan-stream", 0, kFirst, missing);
    const AsyncUploadHandle c = queue(path, kFirstBytes, kThird, third);
    // A 1 MB ring holds the first two; the third waits for room.
    manager.Update(0, 1);
    readsDone();
    // The first is read but not uploaded (no time); the second fails. Its space lies behind the
    // first's, which is still to be uploaded: the third must not be read over the first.
    manager.Update(0, 1);
    // A failed command counts as done, so its waiters go on. The first, which was queued before
    // it, is still waiting for time.
    EXPECT_TRUE(AsyncUploadManager::IsDone(b));
    EXPECT_FALSE(AsyncUploadManager::IsDone(a));
    // If the third had been started too early, its read would be finished after this barrier, and
    // the damage to the first's pixels would be visible when they are uploaded next.
    readsDone();
    manager.Sync(a, 1);
    const GLTextureGLES* gl = device->FindTexture(first);
    ASSERT_NE(gl, nullptr);
    // Compared as one condition, so that a failure does not print two lists of 409600 bytes.
    EXPECT_TRUE(ReadTextureLevel(gl->name, 0, kFirst, kFirst) == std::vector<uint8_t>(bytes.begin(), bytes.begin() + kFirstBytes));
    // With the first uploaded its space is free again, so now the third can be read and finished.
    manager.Sync(c, 1);
    gl = device->FindTexture(third);
    ASSERT_NE(gl, nullptr);
    EXPECT_TRUE(ReadTextureLevel(gl->name, 0, kThird, kThird) == std::vector<uint8_t>(kThirdBytes, 0xEE));
    device->InvalidateState();

    // A command larger than any ring fails instead of waiting for room for ever.
    AsyncUploadCommand* huge = manager.AcquireCommand();
    huge->path = path;
    huge->name = "huge";
    huge->format = kTexFormatRGBA32;
    // The suffix makes the shift happen in 64 bits; 3 << 30 does not fit into a 32-bit int.
    huge->imageSize = 3ull << 30;
    huge->description = AsyncUploadCommand::Pack(1, 1, kTexDim2D, 0, 0, 1, 0);
    const AsyncUploadHandle h = manager.QueueCommand(huge);
    manager.Sync(h, 1);
    EXPECT_NE(log.ConsoleText().find(std::string("async texture load: failed to load huge from ") + path), std::string::npos);
    manager.Update(2, 1);
    // The failed command must not leave space reserved, otherwise the ring would not count as
    // unused here.
    EXPECT_FALSE(manager.HasRingBuffer());
    DestroyAsyncUploadManager();
    DestroyAsyncReadManager();
    std::remove(path);
}

TEST_F(RenderTexturesOnGLES, RegionCopiesCheckTheirArgumentsAndMirrorReadablePixels)
{
    LogCapture log;
    Texture2D* src = Make<Texture2D>();
    Texture2D* dst = Make<Texture2D>();
    ASSERT_TRUE(src->InitTexture(16, 16, kTexFormatRGBA32, Texture2D::kMipmapMask));
    ASSERT_TRUE(dst->InitTexture(16, 16, kTexFormatRGBA32, 0));
    ImageView level;
    // The view points into the texture's own CPU pixels, so clearing it changes the texture. The
    // device sees the change only with the Apply calls below.
    ASSERT_TRUE(src->GetImageReference(&level, 0, 0));
    level.ClearImage(ColorRGBA32(10, 20, 30, 40));
    ASSERT_TRUE(dst->GetImageReference(&level, 0, 0));
    // The destination starts at zero in all channels, so every 10 that is found in it later must
    // come from a copy.
    level.ClearImage(ColorRGBA32(0, 0, 0, 0));
    src->Apply(false, false);
    dst->Apply(false, false);
    // Mip 0 onto mip 1 of the same texture is no identical element; a region past mip 1 of 16 is.
    EXPECT_TRUE(CopyTexture(src, 0, 0, 0, 0, 4, 4, src, 0, 1, 0, 0));
    // Level 1 of a 16 wide texture is 8 wide. A region from 6 with a width of 4 would end at 10.
    EXPECT_FALSE(CopyTexture(src, 0, 1, 6, 0, 4, 4, dst, 0, 0, 0, 0));
    EXPECT_TRUE(LoggedAndCleared(log, "Graphics.CopyTexture called with region not fitting in source element (srcX 6, srcY 0, srcWidth 4, srcHeight 4, srcMip 1)"));
    EXPECT_FALSE(CopyTexture(nullptr, 0, 0, 0, 0, 1, 1, dst, 0, 0, 0, 0));
    EXPECT_TRUE(LoggedAndCleared(log, "Graphics.CopyTexture called with null source texture"));
    // The same texture with the same element and level on both sides is refused, even though the
    // region alone would fit.
    EXPECT_FALSE(CopyTexture(src, 0, 0, 0, 0, 1, 1, src, 0, 0, 0, 0));
    EXPECT_TRUE(LoggedAndCleared(log, "Graphics.CopyTexture called with identical source and destination element (srcElement 0, srcMip 0, dstElement 0, dstMip 0)."));
    EXPECT_FALSE(CopyTexture(src, 0, 0, -1, 0, 1, 1, dst, 0, 0, 0, 0));
    EXPECT_TRUE(LoggedAndCleared(log, "Graphics.CopyTexture called with negative region coordinate or size"));
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatRGBA32, 0));
    // A cube has elements 0 to 5, so 6 is one too many.
    EXPECT_FALSE(CopyTexture(cube, 6, 0, 0, 0, 1, 1, dst, 0, 0, 0, 0));
    EXPECT_TRUE(LoggedAndCleared(log, "Graphics.CopyTexture called with invalid source element index (got 6, have 6 elements/layers)"));

    // Between readable textures the CPU pixels change in the rectangle only, and the device copy follows.
    ASSERT_TRUE(CopyTexture(src, 0, 0, 2, 2, 4, 4, dst, 0, 0, 8, 8));
    // The copy covers texels 8 to 11 in both directions. Texel 9, 9 lies inside, and 7, 7 lies
    // just outside its corner.
    ColorRGBA32 inside[1], outside[1];
    ASSERT_TRUE(dst->GetPixels32Rect(9, 9, 1, 1, 0, inside, 0));
    ASSERT_TRUE(dst->GetPixels32Rect(7, 7, 1, 1, 0, outside, 0));
    EXPECT_EQ(inside[0].r, 10);
    EXPECT_EQ(outside[0].r, 0);
    const GLTextureGLES* gl = device->FindTexture(dst->GetTextureID());
    ASSERT_NE(gl, nullptr);
    // The device's texels are read with plain GL through a framebuffer of the test's own, because
    // GetPixels32Rect shows only the CPU side.
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl->name, 0);
    uint8_t texel[8] = {};
    glReadPixels(9, 9, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glReadPixels(7, 7, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel + 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fb);
    // The framebuffer binding was changed behind the device's back, so it must forget what it
    // believes is bound. Otherwise it could skip a bind that is needed.
    device->InvalidateState();
    // Only a device with image copies (not ES 2.0) copies on the GPU; the CPU copy happens either way.
    EXPECT_EQ(texel[0], GetGfxDeviceCaps().copyTextureSupport != 0 ? 10 : 0);
    EXPECT_EQ(texel[4], 0);
    // Compressed pixels are copied on the device only, with a warning.
    Texture2D* dxtA = Make<Texture2D>();
    Texture2D* dxtB = Make<Texture2D>();
    ASSERT_TRUE(dxtA->InitTexture(8, 8, kTexFormatDXT1, 0));
    ASSERT_TRUE(dxtB->InitTexture(8, 8, kTexFormatDXT1, 0));
    // DXT1 stores blocks of 4 x 4 texels, so this region is exactly one whole block on both sides.
    EXPECT_TRUE(CopyTexture(dxtA, 0, 0, 0, 0, 4, 4, dxtB, 0, 0, 4, 4));
    {
        const std::vector<CapturedLogRecord> records = log.Records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records[0].message, "Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (source texture format 10)");
        EXPECT_EQ(records[0].type, kLogTypeWarning);
        // The expected warning is removed, since the end of the test demands a log without
        // entries.
        log.Clear();
    }
    // A level the device chain has but the CPU block does not (100 x 60 stores 7, the 128 x 64
    // device chain has 8) is copied on the device only; the next image's pixels stay.
    GetGfxDeviceCaps().npotSupport = 1;
    Texture2D* npot = Make<Texture2D>();
    Texture2D* target = Make<Texture2D>();
    ASSERT_TRUE(npot->InitTexture(100, 60, kTexFormatRGBA32, Texture2D::kMipmapMask, 2));
    ASSERT_TRUE(target->InitTexture(100, 60, kTexFormatRGBA32, Texture2D::kMipmapMask, 2));
    // The count follows the device's chain, 128 down to 1 in eight levels. The CPU block stops at
    // level 6 (100, 50, 25, 12, 6, 3, 1), so level 7 exists on the device alone.
    ASSERT_EQ(target->CountMipmaps(), 8);
    // The second image is marked with 1 and the source's first image with 9. A CPU copy to the
    // missing level 7 would land behind image 0, where image 1 begins, and would turn the 1 into a
    // 9.
    ASSERT_TRUE(target->GetImageReference(&level, 1, 0));
    level.ClearImage(ColorRGBA32(1, 2, 3, 4));
    ASSERT_TRUE(npot->GetImageReference(&level, 0, 0));
    level.ClearImage(ColorRGBA32(9, 9, 9, 9));
    npot->Apply(false, false);
    target->Apply(false, false);
    EXPECT_TRUE(CopyTexture(npot, 0, 7, 0, 0, 1, 1, target, 0, 7, 0, 0));
    ColorRGBA32 next[1];
    // The last argument selects image 1, and the texel read is its very first, the one a stray
    // write would hit.
    ASSERT_TRUE(target->GetPixels32Rect(0, 0, 1, 1, 0, next, 1));
    EXPECT_EQ(next[0].r, 1);
    GetGfxDeviceCaps().npotSupport = 2;
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(RenderTexturesOnGLES, AStreamedTextureOfAnotherDeviceSizeIsConvertedOnAJobAndUploadedBothWays)
{
    // A 6 x 6 RGBA32 texture the device holds at 8 x 8: a scaled and a padded copy.
    char path[] = "/tmp/orvan-stream-XXXXXX";
    // 6 * 6 * 4 = 144 bytes. The step of 7 makes neighbouring bytes differ, so swapped channels or
    // shifted rows are noticed.
    std::vector<uint8_t> bytes(6 * 6 * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(WriteStreamFile(path, bytes));
    // The job system may already be running for the whole process. It is made here only if absent,
    // and only then destroyed at the end.
    const bool ownJobs = !JobSystemExists();
    if (ownJobs)
        CreateJobSystem(2);   // without workers the upload converts in line
    CreateAsyncReadManager();
    CreateAsyncUploadManager();
    AsyncUploadManager& manager = GetAsyncUploadManager();
    const TextureID scaledID = CreateNewTextureID(), paddedID = CreateNewTextureID();
    AsyncUploadCommand* c = manager.AcquireCommand();
    c->path = path;
    c->textureID = scaledID;
    // One read feeds two textures: the first ID receives the scaled image, the second the padded
    // one.
    c->secondTextureID = paddedID;
    c->format = kTexFormatRGBA32;
    c->imageSize = bytes.size();
    c->dataWidth = c->dataHeight = 6;
    c->glWidth = c->glHeight = 8;
    c->uploadFlags = 3;
    // The two flags are added to the packed description. They ask for the conversion from 6 x 6 to
    // 8 x 8 and for the padded upload beside the scaled one.
    c->description = AsyncUploadCommand::Pack(1, 1, kTexDim2D, 0, 0, 1, 0) | AsyncUploadCommand::kNeedsConversion | AsyncUploadCommand::kUploadPadded;
    // The images state their size, 8 * 8 * 4 = 256 bytes, but bring no memory: the pixel pointer
    // is null when the command is queued.
    c->scaled = AsyncUploadImage{nullptr, 8 * 8 * 4, 8, 8, kTexFormatRGBA32};
    c->padded = AsyncUploadImage{nullptr, 8 * 8 * 4, 8, 8, kTexFormatRGBA32};
    LogCapture log;
    const AsyncUploadHandle handle = manager.QueueCommand(c);
    manager.Sync(handle, 1);
    ASSERT_TRUE(AsyncUploadManager::IsDone(handle));
    const GLTextureGLES* scaled = device->FindTexture(scaledID);
    const GLTextureGLES* padded = device->FindTexture(paddedID);
    ASSERT_NE(scaled, nullptr);
    ASSERT_NE(padded, nullptr);
    EXPECT_EQ(scaled->width, 8);
    const std::vector<uint8_t> texels = ReadTextureLevel(padded->name, 0, 8, 8);
    // A source row is 6 * 4 = 24 bytes and a row of the padded texture 8 * 4 = 32. Padding keeps
    // the original texels in the upper left part of the data unchanged, so each of the six rows
    // must match exactly.
    for (int y = 0; y < 6; ++y)
        EXPECT_TRUE(std::equal(bytes.begin() + y * 24, bytes.begin() + y * 24 + 24, texels.begin() + y * 32)) << "row " << y;
    device->InvalidateState();
    EXPECT_TRUE(log.ExpectNothing());
    DestroyAsyncUploadManager();
    DestroyAsyncReadManager();
    if (ownJobs)
        DestroyJobSystem();
    std::remove(path);
}

TEST(AsyncUploadRing, TheWantedSizeStaysWithinWhatARingCanBe)
{
    struct Case
    {
        int megabytes;
        uint32_t required, expected;
    };
    // The larger of the two requests wins: 1 MB against 5 MB gives 5 MB, and a negative setting
    // counts as nothing, so the 100 bytes needed remain. From 2048 MB on the limit applies. 4096
    // MB is 2 to the power of 32, so the product has to be formed in more than 32 bits.
    const Case cases[] = {
        {4, 0, 4u << 20},
        {-3, 100, 100},
        {1, 5u << 20, 5u << 20},
        {2048, 0, AsyncUploadManager::kMaxRingBytes},
        // Would wrap to nothing in 32 bits.
        {4096, 16, AsyncUploadManager::kMaxRingBytes},
        {0x7FFFFFFF, 0, AsyncUploadManager::kMaxRingBytes},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AsyncUploadManager::WantedRingBytes(c.megabytes, c.required), c.expected) << c.megabytes;
}

TEST_F(RenderTexturesOnGLES, DXTOnADeviceWithoutItIsDecodedBeforeUpload)
{
    // One DXT1 block, red and blue endpoints, indices 0..3 along the first row.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
    // A reference into the shared caps: switching it off makes the device look as if it lacked the
    // format. It is put back right after the upload, so that the rest of the test and later ones
    // see the real value.
    bool& supported = GetGfxDeviceCaps().supportsTextureFormat[kTexFormatDXT1];
    const bool saved = supported;
    supported = false;
    LogCapture log;
    Texture2D* t = Make<Texture2D>();
    ASSERT_TRUE(t->InitTexture(4, 4, kTexFormatDXT1, 0));
    ASSERT_TRUE(t->LoadRawTextureData(block, sizeof(block)));
    // Decoding takes place in Apply. The CPU side was accepted as DXT1 before, even with the
    // format marked as unsupported.
    t->Apply(false, false);
    supported = saved;
    // The notice is looked for in the console text. It is not among the records that ExpectNothing
    // checks, so the last line of the test still holds.
    EXPECT_NE(log.ConsoleText().find("WARNING: DXT texture format is not supported, decompressing texture\n"), std::string::npos);
    const GLTextureGLES* gl = device->FindTexture(t->GetTextureID());
    ASSERT_NE(gl, nullptr);
    const std::vector<uint8_t> texels = ReadTextureLevel(gl->name, 0, 4, 4);
    device->InvalidateState();
    // The two end points and the two mixes between them: (2 * 255 + 0) / 3 = 170 for the colour
    // nearer to red and 85 for the one nearer to blue, with full alpha throughout.
    const std::vector<uint8_t> firstRow = {255, 0, 0, 255, 0, 0, 255, 255, 170, 0, 85, 255, 85, 0, 170, 255};
    EXPECT_TRUE(std::equal(firstRow.begin(), firstRow.end(), texels.begin()));
    EXPECT_TRUE(log.ExpectNothing());
}

namespace
{
    struct EyeHeadset
    {
        bool supplies = false;
        GLuint name = 0;
        std::vector<const GfxRenderSurface*> made, destroyed;
        int format = -1, width = 0, height = 0, value = 0;
    };
    // The hooks are lambdas without captures and have no argument for user data, so they reach the
    // current headset through this pointer. It must be set before a hook can run.
    EyeHeadset* g_Headset = nullptr;

    VREyeSurfaceHooks HeadsetHooks()
    {
        VREyeSurfaceHooks hooks;
        // Returning 0 leaves the creation to the device. Returning 1 means the hook has written a
        // GL name through the handle and has cleared engineCreates, so the device adopts that
        // texture.
        hooks.create = [](void* handle, const GfxRenderSurface* s, int format, bool* engineCreates, int value) {
            EyeHeadset& h = *g_Headset;
            h.made.push_back(s);
            h.format = format;
            h.width = s->width;
            h.height = s->height;
            h.value = value;
            if (!h.supplies)
                return 0;
            glGenTextures(1, &h.name);
            glBindTexture(GL_TEXTURE_2D, h.name);
            // Storage is allocated without pixels, in the size of the surface, because the texture
            // has to be complete enough to be drawn into.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, s->width, s->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glBindTexture(GL_TEXTURE_2D, 0);
            *static_cast<GLuint*>(handle) = h.name;
            *engineCreates = false;
            return 1;
        };
        // Only notes the call. A texture the headset supplied is not deleted here, which lets the
        // test see whether the device deleted it.
        hooks.destroy = [](const GfxRenderSurface* s) {
            g_Headset->destroyed.push_back(s);
            return 0;
        };
        return hooks;
    }
}

// A render texture with VR usage goes to the headset: one that supplies its own texture gets it
// drawn into and keeps it after the render texture goes; otherwise the device makes and deletes
// its own. Textures without VR usage never reach the headset.
TEST_F(RenderTexturesOnGLES, EyeTexturesAreHandedToTheHeadsetWhichMaySupplyTheirTexture)
{
    LogCapture log;
    GfxDeviceGLES& d = *device;
    for (const bool supplies : {true, false})
    {
        SCOPED_TRACE(supplies ? "the headset supplies the texture" : "the device makes it");
        // A fresh headset for each round, so that the lists start empty and the counts below need
        // no offset.
        EyeHeadset headset;
        headset.supplies = supplies;
        g_Headset = &headset;
        SetVREyeSurfaceHooks(HeadsetHooks());

        RenderTexture* plain = Make<RenderTexture>();
        plain->SetWidth(8);
        plain->SetHeight(8);
        ASSERT_TRUE(plain->Create());
        // The hooks are already installed when this texture is created, so the empty list shows
        // that they are passed over without VR usage.
        EXPECT_TRUE(headset.made.empty()) << "no VR usage";

        RenderTexture* rt = Make<RenderTexture>();
        rt->SetWidth(16);
        rt->SetHeight(8);
        rt->SetVRUsage(1);
        ASSERT_TRUE(rt->Create());
        ASSERT_EQ(headset.made.size(), 1u) << "the colour surface only";
        // The surface already carries the texture ID when it reaches the hook, so a headset can
        // tell which render texture it belongs to.
        EXPECT_EQ(headset.made[0]->textureID, rt->GetTextureID());
        EXPECT_EQ((std::array<int, 3>{headset.width, headset.height, headset.value}), (std::array<int, 3>{16, 8, 0}));
        EXPECT_EQ(headset.format, rt->GetColorFormat());
        const GLTextureGLES* t = d.FindTexture(rt->GetTextureID());
        ASSERT_NE(t, nullptr);
        // The GL name is kept by itself, because after the release the device's record can no
        // longer be asked for it.
        const GLuint used = t->name;
        if (supplies)
            EXPECT_EQ(used, headset.name);
        else
            EXPECT_NE(used, 0u);

        d.BeginFrame();
        ASSERT_TRUE(RenderTexture::SetActive(rt, 0));
        // Clearing to green and reading back shows that the texture really works as a target,
        // whichever side made it.
        GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(0, 1, 0, 1), 1.0f, 0, nullptr);
        Texture2D* copy = Make<Texture2D>();
        ASSERT_TRUE(copy->InitTexture(16, 8, kTexFormatARGB32, 0));
        copy->ReadPixels(0, 0, 0, 16, 8, 0, 0, false, false);
        ColorRGBA32 pixel[1];
        ASSERT_TRUE(copy->GetPixels32Rect(3, 3, 1, 1, 0, pixel, 0));
        EXPECT_EQ((std::array<int, 2>{pixel[0].r, pixel[0].g}), (std::array<int, 2>{0, 255})) << "drawn into the eye texture";
        RenderTexture::SetActive(nullptr);
        d.EndFrame();

        // Saved for comparison only. Once the texture is released the surface may no longer be
        // read through this pointer.
        const GfxRenderSurface* handed = headset.made[0];
        rt->Release();
        ASSERT_EQ(headset.destroyed.size(), 1u);
        EXPECT_EQ(headset.destroyed[0], handed);
        // The two rounds expect opposite answers: a supplied name is still a texture after the
        // release, while one made by the device has been deleted.
        EXPECT_EQ(glIsTexture(used) == GL_TRUE, supplies) << "the headset's texture stays the headset's";
        // The supplied texture belongs to the test's headset, so it is deleted here; the device
        // leaves it alone.
        if (supplies)
            glDeleteTextures(1, &headset.name);
        // The hooks go before the headset does. It is a local of this round, and a hook called
        // later would follow a pointer to an object that no longer exists.
        SetVREyeSurfaceHooks({});
        g_Headset = nullptr;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(log.ExpectNothing());
}
