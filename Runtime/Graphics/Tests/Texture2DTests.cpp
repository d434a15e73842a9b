/*
 * Exercises textures from creation to storage and sampling: Texture2D, array, volume and render
 * textures, with image loading, atlas packing and filter settings. Most tests create an object
 * through the engine's factory, drive it, and check its fields, pixels and captured log messages.
 * Serialization tests write an object to a byte buffer and read it back in native order,
 * byte-swapped or by type tree, sometimes after damaging the bytes. Some tests change global state
 * such as the graphics device, its capabilities or the anisotropy mode, and put it back so that
 * later tests start from the defaults.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageFileIO.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TexturePacking.h"
#include "Runtime/Graphics/Texture/VolumeTextures.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
// Runs once before the first test. Creating objects with CreateObjectFromCode depends on the
// classes being registered here.
struct GraphicsClassesEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        // As after the engine's start-up: the labels route to their allocators, whose counts the
        // memory checks read.
        GetMemoryManager().ThreadInitialize(1024 * 1024);
        InitializeGraphicsModuleClasses();
    }
};
// Registered during static initialization, before the tests run. GoogleTest takes ownership of the
// environment and deletes it, so nothing here may do so.
[[maybe_unused]] ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new GraphicsClassesEnvironment);

// Objects from CreateObjectFromCode end through DestroyObject, so a plain delete by unique_ptr
// would be the wrong way out.
struct TextureDeleter
{
    void operator()(Texture2D* t) const { DestroyObject(t); }
};
typedef std::unique_ptr<Texture2D, TextureDeleter> TexturePtr;

TexturePtr NewTexture(const char* name = "tex")
{
    Texture2D* t = CreateObjectFromCode<Texture2D>();
    t->SetName(name);
    return TexturePtr(t);
}

// Serializes an object into a byte buffer in native byte order. The sink is attached before the
// transfer, and CompleteWriting has to come before the buffer is returned.
template <class T>
dynamic_array<uint8_t> Write(T& t)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    MemoryCacheWriter sink(data);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(sink);
    t.TransferWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return data;
}

// Reads an object back from bytes. The reader type decides at compile time between the swapped and
// the native transfer, so one helper serves both byte orders. The error state is taken before End
// closes the reader.
template <class Reader, class T>
bool Read(T& t, const dynamic_array<uint8_t>& data)
{
    MemoryCacheReader source(data);
    Reader transfer;
    transfer.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(data.size()));
    if constexpr (Reader::kIsSwapping)
        t.TransferReadSwapped(transfer);
    else
        t.TransferRead(transfer);
    const bool ok = !transfer.GetCachedReader().HasError();
    transfer.GetCachedReader().End();
    return ok;
}

// Offsets in the written layout after the name (4-byte length + text, aligned).
size_t FieldsOffset(const char* name) { return 4 + ((strlen(name) + 3) & ~3u); }

// Overwrites one stored integer in place. memcpy is used because the position is a plain byte
// offset into the buffer.
void PutInt(dynamic_array<uint8_t>& data, size_t offset, int32_t v) { memcpy(data.data() + offset, &v, 4); }
} // namespace

TEST(Texture2D, InitTextureChecksAndSizes)
{
    TexturePtr t = NewTexture();
    {
        LogCapture log;
        // 16384 is the largest side accepted, as the successful call below shows, so 16385 is the
        // first value past it.
        EXPECT_FALSE(t->InitTexture(16385, 4, kTexFormatRGBA32));
        EXPECT_FALSE(t->InitTexture(4, 4, 25));
        EXPECT_TRUE(log.ExpectMessages({"Texture has out of range width / height", "TextureFormat is invalid!"}));
    }
    EXPECT_TRUE(t->InitTexture(16384, 1, kTexFormatAlpha8, Texture2D::kNoFillFlag));
    ASSERT_TRUE(t->InitTexture(100, 60, kTexFormatRGBA32, Texture2D::kMipmapMask));
    // The sides halve and round down, never below 1: 100x60, 50x30, 25x15, 12x7, 6x3, 3x1, 1x1,
    // which makes seven levels.
    EXPECT_EQ(t->CountMipmaps(), 7);
    EXPECT_EQ(t->GetSharedTextureData()->GetImageSize(), CalculateImageSizeWithMips(100, 60, kTexFormatRGBA32));
    EXPECT_EQ(t->GetSharedTextureData()->GetData()[0], 0xCD);   // filled unless asked not to
    EXPECT_EQ(t->GetDimension(), 2);
    // Without a device, sizes are taken as they are.
    EXPECT_EQ(t->GetGLWidth(), 100);
    EXPECT_FLOAT_EQ(t->GetTexelSizeX(), 1.0f / 100);
    EXPECT_NE(t->GetTextureID(), 0);
}

TEST(Texture2D, SerializedLayoutRoundTripsAndSwapsSixteenBitPixels)
{
    TexturePtr t = NewTexture("t");
    ASSERT_TRUE(t->InitTexture(4, 2, kTexFormatRGB565, 0));
    for (int i = 0; i < 16; ++i)
        t->GetSharedTextureData()->GetData()[i] = (uint8_t)i;
    t->GetSettings().m_FilterMode = 2;
    t->SetUsageMode(3);
    dynamic_array<uint8_t> bytes = Write(*t);
    // name, 12 ints and bools, the settings, 16 bytes of pixels, the stream record.
    const size_t fields = FieldsOffset("t");
    // The integers start right after the name: width at +0, height at +4, image size at +8, format
    // at +12 and mip count at +16.
    int32_t width, format, count;
    memcpy(&width, bytes.data() + fields, 4);
    memcpy(&format, bytes.data() + fields + 12, 4);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(format, kTexFormatRGB565);
    // This is where the pixel byte count lies: 20 bytes for five integers, 4 for the bools with
    // padding, 8 for two integers, 16 for the settings and 8 for two more integers. That is 56
    // bytes after the fields begin, or offset 64 with the one-letter name.
    const size_t countOffset = fields + 4 * 5 + 4 + 4 * 2 + 16 + 4 * 2;
    memcpy(&count, bytes.data() + countOffset, 4);
    // 4 x 2 texels at two bytes each.
    EXPECT_EQ(count, 16);

    TexturePtr back = NewTexture("b");
    ASSERT_TRUE(Read<BinaryReadTransfer>(*back, bytes));
    EXPECT_EQ(back->GetDataWidth(), 4);
    EXPECT_EQ(back->GetCurrentFormat(), kTexFormatRGB565);
    EXPECT_EQ(back->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(back->GetUsageMode(), 3);
    EXPECT_EQ(0, memcmp(back->GetSharedTextureData()->GetData(), t->GetSharedTextureData()->GetData(), 16));

    // A byte-swapped stream: every word swapped, the pixels in pairs of bytes.
    dynamic_array<uint8_t> swapped = bytes;
    auto swapWord = [&](size_t at) { std::reverse(swapped.data() + at, swapped.data() + at + 4); };
    // Offset 0 holds the length of the name. Its characters are single bytes and keep their order,
    // so the loop below starts only at the fields.
    swapWord(0);
    for (size_t at = fields; at < countOffset; at += 4)
        if (at != fields + 20)   // the two bools and the padding
            swapWord(at);
    swapWord(countOffset);
    // RGB565 texels are 16-bit values, so bytes swap within each pair; swapping whole words would
    // also exchange neighbouring texels.
    for (size_t i = 0; i < 16; i += 2)
        std::swap(swapped[countOffset + 4 + i], swapped[countOffset + 5 + i]);
    // The stream record begins after the 4-byte count and the 16 pixel bytes, hence the 20.
    for (size_t at = countOffset + 20; at + 4 <= swapped.size(); at += 4)
        swapWord(at);
    TexturePtr fromSwapped = NewTexture("s");
    ASSERT_TRUE(Read<SwappedBinaryReadTransfer>(*fromSwapped, swapped));
    EXPECT_EQ(fromSwapped->GetDataWidth(), 4);
    // After the swapped read the pixels must equal the native ones byte for byte, which proves
    // that the reader undid the swap per texel.
    EXPECT_EQ(0, memcmp(fromSwapped->GetSharedTextureData()->GetData(), t->GetSharedTextureData()->GetData(), 16));

    // No block: zeros, mip count 1, image count 0 and no bytes.
    TexturePtr empty = NewTexture("e");
    dynamic_array<uint8_t> none = Write(*empty);
    int32_t mips, images;
    memcpy(&mips, none.data() + FieldsOffset("e") + 16, 4);
    memcpy(&images, none.data() + FieldsOffset("e") + 24, 4);
    EXPECT_EQ(mips, 1);
    EXPECT_EQ(images, 0);
}

// Sizes in a file are checked against the format's own sizes before anything is allocated; a
// record that does not add up loads without pixels instead of reading or writing past them.
TEST(Texture2D, DamagedSizesInAFileKeepNoPixels)
{
    TexturePtr t = NewTexture("t");
    ASSERT_TRUE(t->InitTexture(4, 4, kTexFormatRGBA32, 0));
    const dynamic_array<uint8_t> good = Write(*t);
    const size_t fields = FieldsOffset("t");
    // Each case damages one field of an otherwise good record of 64 pixel bytes. Width 4000 would
    // need 4000 x 4 x 4 = 64000 bytes. An image count of 1 << 30 times 64 is 2^36, which becomes 0
    // in 32 bits, so a product taken in 32 bits would miss it.
    const struct
    {
        const char* what;
        size_t offset;
        int32_t value;
    } cases[] = {
        {"width larger than the pixels", fields + 0, 4000},
        {"image size past the data", fields + 8, 0x7FFFFFF0},
        {"negative height", fields + 4, -4},
        {"mip count beyond the chain", fields + 16, 40},
        {"image count that wraps 32 bits", fields + 24, 1 << 30},
    };
    for (const auto& c : cases)
    {
        dynamic_array<uint8_t> bad = good;
        PutInt(bad, c.offset, c.value);
        TexturePtr back = NewTexture("b");
        LogCapture log;
        // The return value is ignored on purpose of the check: what counts is the state the object
        // is left in.
        Read<BinaryReadTransfer>(*back, bad);
        EXPECT_EQ(back->GetDataWidth(), 0) << c.what;
        EXPECT_FALSE(back->GetSharedTextureData() && back->GetSharedTextureData()->HasData()) << c.what;
        // One message for each damaged record, neither silence nor a series of follow-up errors.
        EXPECT_EQ(log.Count(), 1u) << c.what;
        ColorRGBA32 pixels[16];
        EXPECT_FALSE(back->GetPixels32(0, pixels, 16)) << c.what;
    }
}

TEST(Texture2D, PixelAccessMessagesAndLevels)
{
    TexturePtr t = NewTexture("pix");
    ColorRGBAf colors[4];
    {
        LogCapture log;
        EXPECT_TRUE(t->GetPixels(0, 0, 2, 0, 0, colors, 0));   // height 0: true without pixels
        t->SetPixels(0, 0, 0, 2, 0, nullptr, 0, 0);            // width 0: nothing at all
        t->SetIsReadable(false);
        EXPECT_EQ(t->GetPixelBilinear(0, 0.5f, 0.5f), ColorRGBAf(1, 1, 1, 1));
        // The second read fails in the same way, yet the expected list below names the message
        // once. White is the answer for a texture that cannot be read.
        EXPECT_EQ(t->GetPixelBilinear(0, 0.5f, 0.5f), ColorRGBAf(1, 1, 1, 1));
        EXPECT_TRUE(log.ExpectMessages({"Texture 'pix' is not readable, the texture memory can not be accessed from scripts. You can make the "
                                        "texture readable in the Texture Import Settings."}));
    }
    t->SetIsReadable(true);
    ASSERT_TRUE(t->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask));
    {
        LogCapture log;
        // A 4 x 4 chain has levels 0 to 2, so 3 is the first invalid one. The next call has a
        // valid level but asks for image 1, and this texture holds only image 0.
        EXPECT_FALSE(t->GetPixels(0, 0, 1, 1, 3, colors, 0));
        EXPECT_FALSE(t->GetPixels(0, 0, 1, 1, 0, colors, 1));
        t->SetPixel(6, 0, 0, ColorRGBAf(1, 0, 0, 1));
        ColorRGBA32 small[100];
        // The array has room for 100 colors, but the count passed is 10. The check goes by that
        // count, and 4 x 4 needs 16.
        EXPECT_FALSE(t->GetPixels32(0, small, 10));
        EXPECT_TRUE(log.ExpectMessages({"Invalid mip level", "GetPixels called on an undefined image (valid values are 0 - 0",
                                        "SetPixel called on an undefined image (valid values are 0 - 0",
                                        "GetPixels32 failed: insufficent pixel buffer size (10), must be at least 4 x 4"}));
    }
    // Set level 0, rebuild the chain, read level 2 (1 x 1): the average.
    std::vector<ColorRGBAf> fill(16, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    // Level 0 is written alone; the smaller levels keep their old content until RebuildMipMap
    // derives them from it.
    t->SetPixels(0, 0, 4, 4, fill.size(), fill.data(), 0, 0);
    t->RebuildMipMap();
    ColorRGBA32 top[1];
    ASSERT_TRUE(t->GetPixels32Rect(0, 0, 1, 1, 2, top, 0));
    // Averaging equal texels keeps their value, and 0.4 x 255 = 102.
    EXPECT_EQ(top[0].g, 102);
    // Repeat wrapping: x = -1 writes the last column.
    t->SetPixel(0, -1, 0, ColorRGBAf(1, 0, 0, 1));
    ColorRGBA32 row[4];
    ASSERT_TRUE(t->GetPixels32Rect(0, 0, 4, 1, 0, row, 0));
    EXPECT_EQ(row[3].r, 255);
}

TEST(Texture2D, CompressedLevelsReadThroughTheSoftwareDecoders)
{
    TexturePtr t = NewTexture("etc");
    // No pixels are set by hand: InitTexture fills the storage, and those bytes serve as the
    // compressed blocks. Their picture does not matter, only that both paths below decode the same
    // input.
    ASSERT_TRUE(t->InitTexture(8, 8, kTexFormatETC2_RGBA8, 0));
    std::vector<uint8_t> decoded(8 * 8 * 4);
    ColorRGBA32 colors[64];
    ASSERT_TRUE(t->GetPixels32(0, colors, 64));
    ASSERT_TRUE(DecompressImage(kTexFormatETC2_RGBA8, 8, 8, t->GetSharedTextureData()->GetData(), 8, 8, decoded.data()));
    // The byte comparison works because GetPixels32 delivers its colors in the RGBA byte order of
    // the decoder's output.
    EXPECT_EQ(0, memcmp(colors, decoded.data(), decoded.size()));
    // Rebuilding mips of a compressed texture is refused.
    TexturePtr m = NewTexture("dxt");
    ASSERT_TRUE(m->InitTexture(8, 8, kTexFormatDXT1, Texture2D::kMipmapMask));
    LogCapture log;
    m->RebuildMipMap();
    EXPECT_TRUE(log.ExpectMessages({"Rebuilding mipmaps of compressed textures is not supported"}));
}

TEST(Texture2D, LoadImageDecodesPngAndJpegOrShowsThePlaceholder)
{
    // A 100 x 50 PNG from the engine's own encoder.
    ImageBuffer src(100, 50, kTexFormatRGBA32);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
        {
            uint8_t* p = src.GetRow(y) + x * 4;
            // Red and green carry the column and row, so a flipped or shifted image shows up in a
            // single sampled pixel, as at (10, 20) below.
            p[0] = (uint8_t)x; p[1] = (uint8_t)y; p[2] = 7; p[3] = 200;
        }
    ImageByteSink png;
    ASSERT_TRUE(EncodeImageToPNG(src, png));

    TexturePtr same = NewTexture();
    // The size and format already match what a PNG loads into, which is the condition for keeping
    // the storage. The pointer is taken before the load to prove it.
    ASSERT_TRUE(same->InitTexture(100, 50, kTexFormatARGB32, 0));
    const uint8_t* before = same->GetSharedTextureData()->GetData();
    ASSERT_TRUE(LoadImage(*same, png.data(), png.size(), false, false));
    EXPECT_EQ(same->GetSharedTextureData()->GetData(), before);   // storage reused
    ColorRGBA32 px[1];
    ASSERT_TRUE(same->GetPixels32Rect(10, 20, 1, 1, 0, px, 0));
    EXPECT_EQ(px[0].r, 10);
    EXPECT_EQ(px[0].g, 20);
    EXPECT_EQ(px[0].a, 200);

    TexturePtr other = NewTexture();
    // Here both size and format differ from the PNG, so the load has to replace them. The final
    // argument, true, leaves the texture unreadable afterwards.
    ASSERT_TRUE(other->InitTexture(64, 64, kTexFormatRGB24, 0));
    ASSERT_TRUE(LoadImage(*other, png.data(), png.size(), false, true));
    EXPECT_EQ(other->GetDataWidth(), 100);
    EXPECT_EQ(other->GetCurrentFormat(), kTexFormatARGB32);
    EXPECT_FALSE(other->IsReadable());

    // A JPEG always becomes RGB24.
    ImageByteSink jpg;
    ASSERT_TRUE(EncodeImageToJPG(src, jpg, 90));
    // The target is still unreadable and in ARGB32 from the load before; neither stops a new image
    // from replacing it.
    ASSERT_TRUE(LoadImage(*other, jpg.data(), jpg.size(), false, false));
    EXPECT_EQ(other->GetCurrentFormat(), kTexFormatRGB24);

    // Three bytes of text: true, with the 8 x 8 placeholder.
    TexturePtr junk = NewTexture();
    // The return value does not tell a decoded image from a placeholder, so callers who need to
    // know must look at the texture.
    ASSERT_TRUE(LoadImage(*junk, reinterpret_cast<const uint8_t*>("abc"), 3, false, false));
    EXPECT_EQ(junk->GetDataWidth(), 8);
    EXPECT_EQ(junk->GetCurrentFormat(), kTexFormatRGB24);
    EXPECT_EQ(0, memcmp(junk->GetSharedTextureData()->GetData(), GetImagePlaceholder().GetPixels(), 8 * 8 * 3));

    // Null with size 0 is accepted as well and gives a texture with the placeholder's height of 8.
    Texture2D* made = CreateTextureFromImageBytes(nullptr, 0, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetDataHeight(), 8);
    DestroyObject(made);
}

namespace
{
// A file that cannot be opened gives an empty vector, which the caller has to check before using
// the bytes.
std::vector<uint8_t> ImageSeed(const char* name)
{
    std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Runtime/Graphics/Fuzz/corpus/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Size and format are compared first, so memcmp runs over 8 x 8 x 3 = 192 bytes only when the
// texture has that layout.
bool HoldsThePlaceholder(Texture2D& t)
{
    return t.GetDataWidth() == 8 && t.GetDataHeight() == 8 && t.GetCurrentFormat() == kTexFormatRGB24 &&
           memcmp(t.GetSharedTextureData()->GetData(), GetImagePlaceholder().GetPixels(), 8 * 8 * 3) == 0;
}

// Refuses every request, as a heap does that has nothing left.
class ExhaustedAllocator : public BaseAllocator
{
public:
    ExhaustedAllocator() : BaseAllocator("EXHAUSTED") {}
    void* Allocate(size_t, int) override { return nullptr; }
    void* Reallocate(void*, size_t, int) override { return nullptr; }
    // Nothing was ever handed out, so there is nothing to give back.
    void Deallocate(void*) override {}
    bool Contains(const void*) const override { return false; }
    size_t GetPtrSize(const void*) const override { return 0; }
};
} // namespace

// Small files that claim a huge image: a PNG header of 16384 x 16384 before any pixel, and a
// JPEG of that size whose data ends after a few blocks (the decoder would fill the rest grey).
TEST(Texture2D, HostileImageSizesGetThePlaceholderWithoutTheirPixelMemory)
{
    BaseAllocator* pixels = GetMemoryManager().GetAllocator(kMemTexture);
    ASSERT_NE(pixels, nullptr);
    for (const char* name : {"png-16384-square-without-pixels.png", "jpeg-16384-square-cut-short.jpg"})
    {
        const std::vector<uint8_t> bytes = ImageSeed(name);
        ASSERT_FALSE(bytes.empty()) << name;
        // A peak does not fall when memory is freed, so even a short-lived allocation during the
        // load would show in the comparison below.
        const size_t peakBefore = pixels->GetPeakAllocatedMemorySize();
        TexturePtr t = NewTexture();
        ASSERT_TRUE(LoadImage(*t, bytes.data(), bytes.size(), false, false)) << name;
        EXPECT_TRUE(HoldsThePlaceholder(*t)) << name;
        // The margin is 64 MiB. A 16384 x 16384 image takes 768 MiB at three bytes per pixel and 1
        // GiB at four, so it cannot hide within it.
        EXPECT_LT(pixels->GetPeakAllocatedMemorySize(), peakBefore + (64u << 20)) << name;
        Texture2D* made = CreateTextureFromImageBytes(bytes.data(), bytes.size(), false);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_TRUE(HoldsThePlaceholder(*made)) << name;
        DestroyObject(made);
        ImageBuffer decoded;
        // DecodeImageBytes reports the failure as false, while the two loading functions above
        // turn it into a placeholder.
        EXPECT_FALSE(DecodeImageBytes(bytes.data(), bytes.size(), -1, true, decoded)) << name;
    }
}

TEST(Texture2D, LoadImageRefusesImagesLargerThanTheDeviceTakes)
{
    // Installs a device with a limit of 64 for the length of the test. The destructor body runs
    // before the device member is destroyed, so the global pointer is cleared while the device
    // still exists, also when an ASSERT leaves the test early.
    struct DeviceScope
    {
        LoggingGfxDevice device;
        DeviceScope()
        {
            GetGfxDeviceCaps() = GfxDeviceCaps();
            GetGfxDeviceCaps().maxTextureSize = 64;
            SetGfxDevice(&device);
        }
        ~DeviceScope()
        {
            SetGfxDevice(nullptr);
            GetGfxDeviceCaps() = GfxDeviceCaps();
        }
    } scope;
    // 64 is exactly the limit and must load; 65 is one past it and must fall back to the
    // placeholder.
    for (const int width : {64, 65})
    {
        ImageBuffer src(width, 8, kTexFormatRGBA32);
        memset(src.GetPixels(), 0x40, (size_t)src.GetRowBytes() * 8);
        ImageByteSink png;
        ASSERT_TRUE(EncodeImageToPNG(src, png));
        TexturePtr t = NewTexture();
        LogCapture log;
        ASSERT_TRUE(LoadImage(*t, png.data(), png.size(), false, false));
        if (width == 64)
        {
            EXPECT_EQ(t->GetDataWidth(), 64);
            EXPECT_EQ(t->GetCurrentFormat(), kTexFormatARGB32);
            EXPECT_TRUE(log.ExpectNothing());
        }
        else
        {
            EXPECT_TRUE(HoldsThePlaceholder(*t));
            EXPECT_TRUE(log.ExpectMessages({"Texture has out of range width / height"}));
        }
    }
}

TEST(Texture2D, PixelMemoryThatCannotBeHadIsAnAnswer)
{
    ExhaustedAllocator exhausted;
    // Gives the refusing allocator a memory label of its own, so only requests made under that
    // label fail.
    const MemoryLabel label = GetMemoryManager().AddCustomAllocator(&exhausted);
    ASSERT_GE(label, kMemFirstCustomLabel);
    {
        LogCapture log;
        const uint32_t imageSize = CalculateImageSize(1024, 1024, kTexFormatRGBA32);
        // Both flags start with the opposite of the expected result, so the checks also fail if
        // the block below never reaches its assignments.
        bool failed = false, hasData = true;
        // The block lives only inside these braces, so its state is copied out, and it is
        // destroyed before its allocator is removed below.
        EXPECT_NO_THROW({
            SharedTextureData block(label, 1024, 1024, kTexFormatRGBA32, imageSize, 1, 1, SharedTextureData::kAllocate | 1);
            failed = block.AllocationFailed();
            hasData = block.HasData();
        });
        EXPECT_TRUE(failed);
        EXPECT_FALSE(hasData);
        EXPECT_TRUE(log.ExpectNothing());   // no out-of-memory report: the caller decides
    }
    // The label goes before exhausted leaves scope, so the manager does not keep a pointer to a
    // dead allocator.
    GetMemoryManager().RemoveCustomAllocator(label);
}

TEST(TextureSettings, ConsistencyAnisotropyAndWrap)
{
    GLTextureSettings s;
    // Values outside the range move to the nearest end: filter 7 becomes 2, wrap 5 becomes 1 and,
    // further down, filter -3 becomes 0.
    s.m_FilterMode = 7;
    s.m_WrapMode = 5;
    s.CheckConsistency();
    EXPECT_EQ(s.m_FilterMode, 2);
    EXPECT_EQ(s.m_WrapMode, 1);
    s.m_FilterMode = -3;
    s.CheckConsistency();
    EXPECT_EQ(s.m_FilterMode, 0);

    GLTextureSettings point;
    point.m_FilterMode = 0;
    point.m_Aniso = 9;
    // Point filtering overrides the requested level of 9 and sends 1.
    EXPECT_EQ(point.ComputeDeviceParams(2, false, 2).aniso, 1);
    GLTextureSettings bilinear;
    bilinear.m_Aniso = 0;
    EXPECT_EQ(bilinear.ComputeDeviceParams(2, false, 2).aniso, 1);
    {
        LogCapture log;
        // Forcing raises a level of 2 to 9 and caps 50 at 16, but 0 still gives 1: a texture that
        // turned anisotropy off is not forced.
        Texture::SetAnisoFilteringMode(2, false);   // forced: 9 to 16
        bilinear.m_Aniso = 2;
        EXPECT_EQ(bilinear.ComputeDeviceParams(2, false, 2).aniso, 9);
        bilinear.m_Aniso = 50;
        EXPECT_EQ(bilinear.ComputeDeviceParams(2, false, 2).aniso, 16);
        bilinear.m_Aniso = 0;
        EXPECT_EQ(bilinear.ComputeDeviceParams(2, false, 2).aniso, 1);
        Texture::SetAnisoFilteringMode(1, false);
        // Both limits are out of range, so each gives its own message. The limits are global,
        // which is why the valid pair 1 and 16 is set again afterwards.
        SetUserAnisoLimits(0, 17);
        EXPECT_TRUE(log.ExpectMessages({"gUserMinAniso < 1", "gUserMaxAniso > 16"}));
        SetUserAnisoLimits(1, 16);
    }
    // A non-power-of-two 2D texture clamps below full support; a volume keeps repeat.
    GLTextureSettings repeat;
    // The arguments are the dimension, whether a side is not a power of two, and the device's
    // support level, with 2 as full support.
    EXPECT_EQ(repeat.ComputeDeviceParams(2, true, 1).wrap, kTexWrapClamp);
    EXPECT_EQ(repeat.ComputeDeviceParams(2, true, 2).wrap, kTexWrapRepeat);
    EXPECT_EQ(repeat.ComputeDeviceParams(3, true, 1).wrap, kTexWrapRepeat);
    // Half floats without half filtering fall back to point; the change stays.
    GLTextureSettings tri;
    tri.m_FilterMode = 2;
    tri.FallBackToPointFilterForFormat(kTexFormatRGBAHalf, false, true);
    EXPECT_EQ(tri.m_FilterMode, 0);
    // Render-texture formats: the half ones (depth included) need half filtering, the float ones
    // float filtering; 8-bit formats filter everywhere.
    struct Case
    {
        int format;
        bool half, single;
        int filter;
    };
    // Formats 1, 2, 3, 13 and 15 drop to point without half filtering, even when float filtering
    // exists. Formats 11, 12 and 14 do so without float filtering, even when half filtering
    // exists. 0 and 16 keep filter 1 with neither.
    for (const Case c : {Case{13, false, true, 0}, Case{15, false, true, 0}, Case{1, false, true, 0}, Case{3, false, true, 0},
                         Case{2, false, true, 0}, Case{13, true, false, 1}, Case{11, true, false, 0}, Case{12, true, false, 0},
                         Case{14, true, false, 0}, Case{0, false, false, 1}, Case{16, false, false, 1}})
    {
        // New settings for each case, because a fallback is written into the object and would
        // carry over to the next format.
        GLTextureSettings s;
        s.FallBackToPointFilterForRenderTextureFormat(c.format, c.half, c.single);
        EXPECT_EQ(s.m_FilterMode, c.filter) << "format " << c.format;
    }
}

TEST(Texture, IDsAreUniqueAndTheLiveMapForgetsDestroyedTextures)
{
    TexturePtr a = NewTexture();
    TexturePtr b = NewTexture();
    EXPECT_GT(b->GetTextureID(), a->GetTextureID());
    // The ID is copied out because the object is gone by the time of the second lookup.
    const TextureID id = a->GetTextureID();
    Texture::RegisterTextureID(id, a.get());
    EXPECT_EQ(Texture::FindTextureByID(id), a.get());
    // No explicit unregister call is made: destroying the texture has to remove its map entry, or
    // the lookup would return a dangling pointer.
    a.reset();
    EXPECT_EQ(Texture::FindTextureByID(id), nullptr);
}

TEST(TexturePacking, PacksPixelsIntoTheAtlasAndSharesRepeatedTextures)
{
    TexturePtr red = NewTexture("red"), blue = NewTexture("blue");
    ASSERT_TRUE(red->InitTexture(16, 16, kTexFormatRGBA32, 0));
    ASSERT_TRUE(blue->InitTexture(8, 8, kTexFormatRGBA32, 0));
    std::vector<ColorRGBAf> r(256, ColorRGBAf(1, 0, 0, 1)), b(64, ColorRGBAf(0, 0, 1, 1));
    red->SetPixels(0, 0, 16, 16, r.size(), r.data(), 0, 0);
    blue->SetPixels(0, 0, 8, 8, b.size(), b.data(), 0, 0);
    TexturePtr atlas = NewTexture("atlas");
    // A null entry stays in the list and gets an empty rectangle, so rects keeps the same indices
    // as inputs. The repeated red texture shares the rectangle of its first use.
    Texture2D* inputs[4] = {red.get(), blue.get(), nullptr, red.get()};
    AtlasRect rects[4];
    ASSERT_TRUE(PackTextures(*atlas, 2048, 4, inputs, rects, 0, true, false));
    EXPECT_EQ(rects[2].width, 0.0f);
    EXPECT_EQ(rects[3].x, rects[0].x);
    EXPECT_EQ(rects[3].width, rects[0].width);
    EXPECT_EQ(atlas->GetCurrentFormat(), kTexFormatARGB32);
    // Each texture's pixels sit where its rectangle says.
    for (int i = 0; i < 2; ++i)
    {
        // Rectangles are fractions of the atlas, so they are scaled by its size to get texels.
        const int x = (int)(rects[i].x * atlas->GetDataWidth()), y = (int)(rects[i].y * atlas->GetDataHeight());
        ColorRGBA32 px[1];
        // Sampling one texel in from the corner stays inside the rectangle even if the conversion
        // to int rounded the corner down by one.
        ASSERT_TRUE(atlas->GetPixels32Rect(x + 1, y + 1, 1, 1, 0, px, 0));
        EXPECT_EQ(px[0].r, i == 0 ? 255 : 0);
        EXPECT_EQ(px[0].b, i == 0 ? 0 : 255);
    }
}

TEST(Texture2D, ReadsByItsTypeTree)
{
    TexturePtr t = NewTexture("tree");
    ASSERT_TRUE(t->InitTexture(2, 2, kTexFormatRGBA32, 0));
    memset(t->GetSharedTextureData()->GetData(), 0x42, 16);
    t->SetIsReadable(false);
    // The tree describes the layout of t, and the bytes written below follow it. The reader finds
    // its fields through this description instead of the fixed order of TransferRead.
    TypeTree tree;
    TypeTreeBuildTransfer build(tree, 0, t.get(), sizeof(Texture2D));
    t->TransferTypeTree(build);
    const dynamic_array<uint8_t> bytes = Write(*t);

    TexturePtr back = NewTexture("b");
    MemoryCacheReader source(bytes);
    TypeTreeReadTransfer read;
    // The setup hands back the reader to use, and that reader must be given its source and range
    // before the transfer starts.
    CachedReader& reader = read.SetupReadTypeTree(tree.Root(), 0, static_cast<uint32_t>(bytes.size()), 0, kMemTempAlloc);
    reader.InitRead(source, 0, static_cast<int64_t>(bytes.size()));
    back->TransferReadByTypeTree(read);
    EXPECT_FALSE(reader.HasError());
    reader.End();
    EXPECT_EQ(back->GetDataWidth(), 2);
    EXPECT_FALSE(back->IsReadable());
    ASSERT_TRUE(back->GetSharedTextureData()->HasData());
    // Byte 15 is the last of 2 x 2 x 4 = 16, so a read cut short would show here.
    EXPECT_EQ(back->GetSharedTextureData()->GetData()[15], 0x42);
}

namespace
{
// The same ending as TextureDeleter, for objects of other types.
template <class T>
struct Destroyed
{
    void operator()(T* t) const { DestroyObject(t); }
};
template <class T>
std::unique_ptr<T, Destroyed<T>> NewObject()
{
    return std::unique_ptr<T, Destroyed<T>>(CreateObjectFromCode<T>());
}

// A stored array texture: name "", then its size fields, sampler settings, colour space, the
// readable flag and the pixel bytes.
dynamic_array<uint8_t> StoredArray(int32_t w, int32_t h, int32_t layers, int32_t format, const std::vector<uint8_t>& pixels)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    // Appends one integer as four bytes in native order, matching what the native reader expects.
    auto put = [&](int32_t v) { data.insert(data.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); };
    put(0);   // empty name
    // The pixel size is stored here and again as the length in front of the bytes; both come from
    // the same vector, so they agree.
    for (int32_t v : {w, h, layers, format, 1, int32_t(pixels.size()), 1, 1, 0, 0, 0})
        put(v);
    put(1);   // readable, aligned
    put(int32_t(pixels.size()));
    data.insert(data.end(), pixels.begin(), pixels.end());
    // Pads the end to four bytes, as the writer does; the round trip below compares the whole
    // buffer.
    while (data.size() % 4)
        data.push_back(0);
    return data;
}
} // namespace

TEST(BufferTextures, ArrayAndVolumeLayoutsRoundTripTheirSizesAndPixels)
{
    std::vector<uint8_t> pixels(32);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 3);
    // 2 x 2 texels at four bytes make 16 bytes a layer, and two layers use all 32.
    const dynamic_array<uint8_t> stored = StoredArray(2, 2, 2, kTexFormatRGBA32, pixels);
    auto array = NewObject<Texture2DArray>();
    ASSERT_TRUE(Read<BinaryReadTransfer>(*array, stored));
    EXPECT_EQ(array->GetDataWidth(), 2);
    EXPECT_EQ(array->GetDepth(), 2);
    EXPECT_EQ(array->GetLayerSize(), 16u);
    ASSERT_NE(array->GetPixelData(), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(array->GetPixelData(), array->GetPixelData() + 32), pixels);
    const dynamic_array<uint8_t> again = Write(*array);
    // Writing the loaded array must give back the hand-built bytes exactly, which ties StoredArray
    // to the real layout.
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), std::vector<uint8_t>(stored.begin(), stored.end()));

    auto volume = NewObject<Texture3D>();
    // With mips, the sides go 4, 2, 1, which is the count of 3 checked after reading back.
    ASSERT_TRUE(volume->Init(4, 4, 4, kTexFormatRGBA32, true));
    for (uint32_t i = 0; i < volume->GetDataSize(); ++i)
        volume->GetPixelData()[i] = uint8_t(i);
    const dynamic_array<uint8_t> bytes = Write(*volume);
    auto back = NewObject<Texture3D>();
    ASSERT_TRUE(Read<BinaryReadTransfer>(*back, bytes));
    EXPECT_EQ(back->CountMipmaps(), 3);
    ASSERT_EQ(back->GetDataSize(), volume->GetDataSize());
    EXPECT_EQ(memcmp(back->GetPixelData(), volume->GetPixelData(), volume->GetDataSize()), 0);
}

TEST(BufferTextures, AStoredArrayWithAFormatWithoutSizesKeepsNoPixels)
{
    // 1024 x 1024 layers of an unknown format over four bytes: nothing may be uploaded from them.
    auto array = NewObject<Texture2DArray>();
    // The read itself succeeds: an unknown format is not a stream error. The texture simply ends
    // up with no size and no pixels.
    ASSERT_TRUE(Read<BinaryReadTransfer>(*array, StoredArray(1024, 1024, 1, 999, std::vector<uint8_t>(4, 0xAB))));
    EXPECT_EQ(array->GetLayerSize(), 0u);
    EXPECT_EQ(array->GetPixelData(), nullptr);
    EXPECT_EQ(array->GetDataWidth(), 0);
}

TEST(RenderTextureSampling, FormatsTheDeviceCannotFilterSampleWithPointFiltering)
{
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // The capabilities are global, so the old value is kept and put back after the loop.
    const bool halfLinear = caps.hasHalfFloatLinear;
    caps.hasHalfFloatLinear = false;
    for (int format : {13, 15})
    {
        auto rt = NewObject<RenderTexture>();
        rt->SetColorFormat(format);
        // The starting filter of 1 makes the 0 below a real change, written by ApplySettings into
        // the texture's own settings.
        ASSERT_EQ(rt->GetSettings().m_FilterMode, 1);
        rt->ApplySettings();
        EXPECT_EQ(rt->GetSettings().m_FilterMode, 0) << "format " << format;
    }
    caps.hasHalfFloatLinear = halfLinear;
}

TEST(RenderTextureSampling, ForcedAnisotropyLeavesRenderTexturesAtTheirOwnLevel)
{
    // The quality level's forced minimum (9) would make the image effects' 1:1 copies of a rendered
    // image sample off their texels; a render texture keeps its own level, still capped by the maximum.
    struct ForcedScope
    {
        // As a member, the device outlives the destructor body, which detaches it first. Render
        // textures made in the loop are gone before that.
        LoggingGfxDevice device;
        ForcedScope()
        {
            GetGfxDeviceCaps() = GfxDeviceCaps();
            GetGfxDeviceCaps().supportsRenderTextureFormat[0] = true;
            SetGfxDevice(&device);
            Texture::SetAnisoFilteringMode(2, false);
        }
        ~ForcedScope()
        {
            Texture::SetAnisoFilteringMode(1, false);
            SetGfxDevice(nullptr);
            GetGfxDeviceCaps() = GfxDeviceCaps();
        }
    } scope;
    GLTextureSettings authored;
    // A control: ordinary settings do get the forced 9 here, so the lower levels below come from
    // the render texture and not from an inactive mode.
    EXPECT_EQ(authored.ComputeDeviceParams(2, false, 2).aniso, 9);
    struct Case
    {
        int level, sent;
    };
    // Level 4 stays 4 instead of rising to 9, 0 is sent as 1, and 50 is still cut to 16.
    for (const Case c : {Case{1, 1}, Case{0, 1}, Case{4, 4}, Case{50, 16}})
    {
        auto rt = NewObject<RenderTexture>();
        rt->SetWidth(32);
        rt->SetHeight(16);
        rt->GetSettings().m_Aniso = c.level;
        // Drops the calls of earlier cases, so only this texture's Create is examined.
        scope.device.log.clear();
        ASSERT_TRUE(rt->Create());
        const std::vector<std::string> sent = scope.device.Calls("SetTextureParams");
        ASSERT_FALSE(sent.empty()) << "level " << c.level;
        // Each recorded call is checked, since one with the forced level would be enough to change
        // the sampling. The space after the number keeps an expected 1 from matching 16.
        for (const std::string& line : sent)
            EXPECT_NE(line.find(" aniso=" + std::to_string(c.sent) + " "), std::string::npos) << "level " << c.level << ": " << line;
        rt->Release();
    }
}
