// bench-deps: OrvanProcedural
// The procedural-texture cache writing and reading one 1024 x 1024 RGBA output
// (its file in a cache folder: header, one LZ4 block; read back into new pixels),
// against LZ4 called directly on the same bytes (one block compressed and
// decompressed in memory), in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <lz4.h>
#include <malloc.h>

#include "bench/BenchPair.h"

#include "Platform/Foundation/Folders.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Procedural/ProceduralTypes.h"
#include "Runtime/Procedural/SubstanceSystem.h"

namespace
{
// At four bytes a pixel the output is 1024 * 1024 * 4 = 4,194,304 bytes.
constexpr int kSide = 1024;

struct Output
{
    std::vector<uint8_t> pixels;
    ProceduralOutputDescription description;
    ProceduralMaterialData data;
    std::string folder;
    Output() : pixels((size_t)kSide * kSide * 4)
    {
        // A checker of 16 x 16 cells over a gradient: what a procedural output looks like.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                uint8_t* p = &pixels[((size_t)y * kSide + x) * 4];
                // Cells are 64 pixels wide, 16 to a side. Pixel (70, 10) lies in cell (1, 0), an
                // odd sum, so it gets red 255 - 17 = 238, green 2 and blue 40. With a side of
                // 1024, x / 4 and y / 4 end at 255 and still fit a byte.
                const bool cell = ((x / 64) + (y / 64)) % 2 == 0;
                p[0] = (uint8_t)(cell ? x / 4 : 255 - x / 4);
                p[1] = (uint8_t)(y / 4);
                p[2] = (uint8_t)(cell ? 200 : 40);
                p[3] = 255;
            }
        description.instanceID = 1;
        description.textureUID = (10ull << 32) | 10;
        description.outputTextureFormat = 4;
        data.hash = Hash128(63, 17);
        data.outputs.push_back(description);
        // Asked for once the hash and the output are in place. The home folder must be set before
        // the first Output is made, as main does.
        folder = data.GetCacheFolder();
    }
    // The image points into this object's pixels without copying them, so it is valid only while
    // the Output lives and must not be freed by its user.
    SubstanceOutputImage Image()
    {
        SubstanceOutputImage image;
        image.pixels = pixels.data();
        image.width = image.height = kSide;
        image.mipCount = 1;
        return image;
    }
};

// Made on the first call from the benchmark, not at program start, so it comes after main has set
// the home folder. It is kept until the process ends.
Output& TheOutput()
{
    static Output* o = new Output();
    return *o;
}

void BM_Pair_CacheWriteAndReadVsLz4Direct(benchmark::State& state)
{
    Output& o = TheOutput();
    const SubstanceOutputImage image = o.Image();
    std::string path;
    const int size = (int)o.pixels.size();
    // The worst-case size, so compression cannot fail for lack of room, even on bytes that do not
    // shrink.
    std::vector<char> block((size_t)LZ4_compressBound(size));
    bool ok = true;
    benchpair::RunPair(
        state, 1,
        [&] {
            // The call stands before ok on purpose: with ok first, one failure would skip the work
            // in later rounds and time nothing. A failure still sticks to the end.
            ok = o.data.WriteCacheFile(path, o.folder, o.description, image) && ok;
            SubstanceOutputMap results;
            ok = o.data.ReadCacheFile(path, results, o.folder, o.description) && ok;
            // The pixels read back are the caller's to release; without this each round would keep
            // another output in memory.
            for (auto& r : results)
                SubstanceSystem::FreeImage(r.second.pixels);
        },
        [&] {
            const int compressed = LZ4_compress_default(reinterpret_cast<const char*>(o.pixels.data()), block.data(), size, (int)block.size());
            // Allocated anew in each round, because the cache's read also delivers new pixels.
            char* pixels = static_cast<char*>(std::malloc((size_t)size));
            // The decompressor returns the bytes written, or a negative number on bad input, so
            // only the full 4,194,304 counts as success.
            ok = LZ4_decompress_safe(block.data(), pixels, compressed, size) == size && ok;
            benchmark::DoNotOptimize(pixels);
            std::free(pixels);
        });
    if (!ok)
        state.SkipWithError("the cache file or the LZ4 round trip failed");
    // Counted twice because each iteration writes the output and reads it back: 8,388,608 bytes.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)o.pixels.size() * 2);
}
BENCHMARK(BM_Pair_CacheWriteAndReadVsLz4Direct)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    // Blocks under 32 MiB now come from the heap, and up to 256 MiB of free heap is kept. The 4
    // MiB buffers are then reused between rounds instead of being mapped and faulted in each time.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    ExecuteStaticInitializers();
    // The cache lives in a home folder of this run.
    char home[] = "/tmp/orvan-procedural-bench-XXXXXX";
    // mkdtemp writes the final name over the X's, so home must be a writable array.
    if (!mkdtemp(home))
        return 1;
    setenv("ORVAN_HOME", home, 1);
    // Comes after the variable is set, so that a folder remembered from earlier start-up work is
    // not used in place of this run's home.
    pal::ResetFolderCache();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The run also counts as failed when its home folder cannot be removed.
    return DeleteFileOrDirectory(home) ? 0 : 1;
}
