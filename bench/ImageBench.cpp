// bench-deps: OrvanGraphics png jpeg
// PNG and JPEG decoding of one 2048 x 2048 image through the engine's decoders, against the
// libraries' own simple read paths on the same bytes in the same run (libpng's simplified
// png_image API; libjpeg's memory source with scanline reads); and ETC2 software decoding.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <random>
#include <vector>

#include "bench/BenchPair.h"

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageFileIO.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
    // Each decode benchmark first gets its input ready outside the timed work: the synthetic image
    // is painted once, encoded once per file format and kept in function statics, so both sides of
    // a pair read identical bytes. The pair runner then times the two decoders, and a shared flag
    // turns any recorded failure into a benchmark error. The ETC2 case needs no encoder and
    // decodes seeded random blocks instead. Throughput is reported in pixels throughout.
    constexpr int kSide = 2048;

    // Smooth gradients with a little noise: compresses like a photograph or a painted texture.
    const ImageBuffer& SourceImage()
    {
        static ImageBuffer image(kSide, kSide, kTexFormatRGBA32);
        static bool made = false;
        if (!made)
        {
            // The fixed seed paints the same image in every process, so the encoded files and
            // timings stay comparable between runs.
            std::mt19937 rng(1);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                {
                    uint8_t* p = image.GetRow(y) + x * 4;
                    const int n = (int)(rng() % 9) - 4;
                    // The shift maps 0..2047 onto 0..255, and the noise of -4..4 can leave that
                    // range at the edges: x = 2047 with n = 4 gives 259, clamped to 255. Without
                    // the clamp the cast would wrap it to 3.
                    p[0] = (uint8_t)std::clamp((x >> 3) + n, 0, 255);
                    p[1] = (uint8_t)std::clamp((y >> 3) + n, 0, 255);
                    p[2] = (uint8_t)std::clamp(((x + y) >> 4) + n, 0, 255);
                    p[3] = 255;
                }
            made = true;
        }
        return image;
    }

    const ImageByteSink& PngFile()
    {
        static ImageByteSink sink;
        // An empty sink doubles as the "not encoded yet" mark, so later calls return the stored
        // bytes.
        if (sink.empty())
            EncodeImageToPNG(SourceImage(), sink);
        return sink;
    }

    const ImageByteSink& JpegFile()
    {
        static ImageByteSink sink;
        if (sink.empty())
            EncodeImageToJPG(SourceImage(), sink, 90);
        return sink;
    }

    void SetPixels(benchmark::State& state)
    {
        state.SetItemsProcessed(state.iterations() * (int64_t)kSide * kSide);
        state.counters["MP/s"] = benchmark::Counter((double)state.iterations() * kSide * kSide / 1e6, benchmark::Counter::kIsRate);
    }
}

static void BM_Pair_PngDecodeVsLibpngSimplified(benchmark::State& state)
{
    const ImageByteSink& file = PngFile();
    ImageBuffer engineOut;
    std::vector<uint8_t> out((size_t)kSide * kSide * 4);
    bool ok = true;
    benchpair::RunPair(
        state, 1,
        [&] {
            // The decode stands left of && so that it still runs after an earlier failure, while
            // one failure keeps the flag false.
            ok = DecodeImageBytes(file.data(), file.size(), kTexFormatRGBA32, false, engineOut) && ok;
            benchmark::DoNotOptimize(engineOut.GetPixels());
        },
        [&] {
            png_image image;
            // libpng requires the opaque pointer to be null and the version set before the read
            // begins.
            memset(&image, 0, sizeof(image));
            image.version = PNG_IMAGE_VERSION;
            ok = png_image_begin_read_from_memory(&image, file.data(), file.size()) && ok;
            // Beginning the read fills in the file's own format, so the wanted one is set
            // afterwards and the finish call converts to it.
            image.format = PNG_FORMAT_RGBA;
            // A row stride of 0 means tightly packed rows, here 2048 * 4 = 8192 bytes.
            ok = png_image_finish_read(&image, nullptr, out.data(), 0, nullptr) && ok;
            benchmark::DoNotOptimize(out.data());
        });
    if (!ok)
        state.SkipWithError("decode failed");
    SetPixels(state);
}
BENCHMARK(BM_Pair_PngDecodeVsLibpngSimplified)->Unit(benchmark::kMillisecond);

static void BM_Pair_JpegDecodeVsLibjpegMemorySource(benchmark::State& state)
{
    const ImageByteSink& file = JpegFile();
    ImageBuffer engineOut;
    std::vector<uint8_t> out((size_t)kSide * kSide * 3);
    bool ok = true;
    benchpair::RunPair(
        state, 1,
        [&] {
            ok = DecodeImageBytes(file.data(), file.size(), kTexFormatRGB24, false, engineOut) && ok;
            benchmark::DoNotOptimize(engineOut.GetPixels());
        },
        [&] {
            jpeg_decompress_struct cinfo;
            jpeg_error_mgr err;
            // The error manager must be in place before the decompressor is created, since
            // creation can already report errors. Its default fatal handler exits the process.
            cinfo.err = jpeg_std_error(&err);
            jpeg_create_decompress(&cinfo);
            jpeg_mem_src(&cinfo, file.data(), (unsigned long)file.size());
            jpeg_read_header(&cinfo, TRUE);
            // Reading the header chooses a default output colour space, so this override has to
            // come between it and the start of decompression.
            cinfo.out_color_space = JCS_RGB;
            jpeg_start_decompress(&cinfo);
            while (cinfo.output_scanline < cinfo.output_height)
            {
                // Reading a scanline advances output_scanline, which both moves this row pointer
                // on by 6144 bytes and ends the loop.
                JSAMPROW row = out.data() + (size_t)cinfo.output_scanline * kSide * 3;
                jpeg_read_scanlines(&cinfo, &row, 1);
            }
            jpeg_finish_decompress(&cinfo);
            jpeg_destroy_decompress(&cinfo);
            benchmark::DoNotOptimize(out.data());
        });
    if (!ok)
        state.SkipWithError("decode failed");
    SetPixels(state);
}
BENCHMARK(BM_Pair_JpegDecodeVsLibjpegMemorySource)->Unit(benchmark::kMillisecond);

static void BM_ETC2Decode(benchmark::State& state)
{
    const int format = (int)state.range(0);
    std::vector<uint8_t> blocks(CalculateImageSize(kSide, kSide, format));
    std::mt19937 rng(2);
    // ETC2 gives a meaning to every bit pattern of a colour block, so random bytes are decodable
    // and mix the block modes.
    for (auto& b : blocks)
        b = (uint8_t)rng();
    std::vector<uint8_t> out((size_t)kSide * kSide * 4);
    for (auto _ : state)
    {
        DecompressImage(format, kSide, kSide, blocks.data(), kSide, kSide, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    SetPixels(state);
}
BENCHMARK(BM_ETC2Decode)->Arg(kTexFormatETC2_RGB)->Arg(kTexFormatETC2_RGBA8)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
