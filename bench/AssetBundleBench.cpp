// bench-deps: OrvanLoading lz4 lzma
// A 64 MB asset bundle (16 text assets of 4 MB): loaded from an LZ4 file with
// every asset read, against liblz4 decoding the same payload's 128 KB chunks in
// memory into fresh blocks of the assets' sizes; an LZMA bundle re-packed into
// the cache (LZ4, 128 KB blocks) on its way in, against liblzma decoding the
// same stream in 128 KB windows and liblz4 compressing each window, in memory.
// Each pair in one benchmark, the ratio a counter. Fixtures are made once and
// kept in $TMPDIR/orvan-bundle-bench.
#include <benchmark/benchmark.h>

#include "bench/BenchSmoke.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <algorithm>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include <lz4.h>
#include <lzma.h>

#include "bench/BenchPair.h"

#include "Platform/Foundation/Folders.h"
#include "Runtime/Core/Files/ArchiveStorageFormat.h"
#include "Runtime/Core/Files/ArchiveStorageReader.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/AssetBundles/AssetBundleBuilder.h"
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"
#include "Runtime/Loading/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

namespace
{
// Two paired benchmarks share one Fixture, which brings up the engine, makes or reuses the bundle
// files on disk and loads the reference inputs into memory. Its steps feed each other: the
// uncompressed bundle gives the payload, the payload goes through the lz4 and xz tools, and the xz
// output is wrapped as the LZMA bundle. Both benchmarks skip with an error unless Fixture::ready
// was set. Otherwise they run the engine's loader or cache writer against Lz4DecodeChunks or
// LzmaToLz4Blocks, and check the outcome against the asset count or the payload size.
const size_t kAssetCount = 16;
// 512 KB an asset in a smoke run: the LZMA repack alone took 12 CPU-seconds a run under the sanitizers.
const size_t kAssetSize = benchsmoke::SmokeOr<size_t>(4u << 20, 512u << 10);

// Smoke runs need a folder of their own because files are reused by name alone, and their assets
// have another size. An empty TMPDIR counts as unset.
std::string Folder()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + (benchsmoke::IsSmokeRun() ? "/orvan-bundle-bench-smoke" : "/orvan-bundle-bench");
}

// An empty file counts as missing, so one left behind by a failed xz redirect is made again.
// Contents are not compared: after a change to MakeAssets or the build options, the folder has to
// be emptied by hand.
bool Exists(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && st.st_size > 0;
}

// A file that can't be opened gives an empty vector, the same as an empty file, so callers test
// the size.
std::vector<uint8_t> ReadWhole(const std::string& p)
{
    std::vector<uint8_t> r;
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f)
        return r;
    std::fseek(f, 0, SEEK_END);
    r.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    r.resize(std::fread(r.data(), 1, r.size(), f));
    std::fclose(f);
    return r;
}

bool WriteWhole(const std::string& p, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f)
        return false;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    return std::fclose(f) == 0;
}

// Text-like assets: words from a small vocabulary with spaces and line breaks.
std::vector<AssetBundleTextAssetSource> MakeAssets()
{
    std::vector<std::string> words;
    // The fixed seed makes every run produce the same text. It must not be zero, since this
    // xorshift would then return zero for ever.
    uint32_t x = 12345;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int i = 0; i < 2000; ++i)
    {
        std::string w;
        for (uint32_t n = 2 + next() % 8; n > 0; --n)
            w.push_back(char('a' + next() % 26));
        words.push_back(w);
    }
    std::vector<AssetBundleTextAssetSource> assets;
    for (size_t a = 0; a < kAssetCount; ++a)
    {
        std::string text;
        // The loop's last pass starts at most one byte short and adds up to 9 letters and a
        // separator, so the text can reach kAssetSize + 9 and never outgrows the reserve.
        text.reserve(kAssetSize + 16);
        while (text.size() < kAssetSize)
        {
            text += words[next() % words.size()];
            text.push_back(next() % 10 ? ' ' : '\n');
        }
        // Cuts the overrun, so that each text is exactly kAssetSize long, the block size
        // Lz4DecodeChunks allocates.
        text.resize(kAssetSize);
        assets.push_back({"Assets/Text/Part" + std::to_string(a) + ".txt", text});
    }
    return assets;
}

struct Fixture
{
    // Has to stay ahead of the paths: members are initialised in declaration order and each path
    // is built from it.
    std::string dir = Folder();
    std::string stored = dir + "/stored.bundle";
    std::string lz4Bundle = dir + "/lz4.bundle";
    std::string lzmaBundle = dir + "/lzma.bundle";
    std::string payload = dir + "/payload";
    std::string lz4 = dir + "/payload.lz4";
    std::string lzma = dir + "/payload.lzma";
    // Taken from the stored bundle on every run, so it is set even when the payload file is
    // reused. Both references must decode exactly this many bytes to pass.
    uint64_t payloadSize = 0;
    bool ready = false;

    Fixture()
    {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        InitializeLoadingModuleClasses();
        CreatePersistentManager();
        mkdir(dir.c_str(), 0755);
        // Set before the folder cache is reset, so that folders looked up from here on can follow
        // the new value.
        setenv("ORVAN_HOME", (dir + "/home").c_str(), 1);
        pal::ResetFolderCache();
        std::string error;
        // If either bundle is missing both are built again from one set of assets, which keeps
        // their contents in step.
        if (!Exists(stored) || !Exists(lz4Bundle))
        {
            const std::vector<AssetBundleTextAssetSource> assets = MakeAssets();
            AssetBundleBuildOptions o;
            o.bundleName = "bench";
            o.compression = 0;
            if (!BuildAssetBundle(stored, o, assets, {}, error))
                return;
            o.compression = 2;
            if (!BuildAssetBundle(lz4Bundle, o, assets, {}, error))
                return;
        }
        // The payload is the archive's uncompressed stream; the tools decode the same bytes.
        ArchiveStorageReader* reader = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
        if (reader->Initialize(stored.c_str(), 0) != 0)
            return;
        payloadSize = reader->GetUncompressedSize();
        // Kept past the reader's release: the LZMA bundle holds the same uncompressed stream, so
        // the same directory entries describe it.
        std::vector<StorageNode> nodes = reader->GetNodes();
        if (!Exists(payload))
        {
            std::vector<uint8_t> bytes(payloadSize);
            uint64_t got = 0;
            reader->Read(0, payloadSize, bytes.data(), &got);
            WriteWhole(payload, bytes);
        }
        reader->CloseArchiveFile();
        reader->Release();
        if (!Exists(lz4) && std::system(("lz4 -q -f -1 '" + payload + "' '" + lz4 + "'").c_str()) != 0)
            return;
        if (!Exists(lzma) && std::system(("xz --format=lzma -1 -c '" + payload + "' > '" + lzma + "'").c_str()) != 0)
            return;
        // One streamed LZMA block holding what xz made, without its 8-byte size field.
        if (!Exists(lzmaBundle))
        {
            std::vector<uint8_t> alone = ReadWhole(lzma);
            // The .lzma header is 13 bytes: 5 of coder properties and dictionary size, then the
            // 8-byte uncompressed size. Anything shorter has no data to wrap.
            if (alone.size() < 13)
                return;
            // Keeps bytes 0 to 4 and everything from byte 13 on, so a 1,000-byte file becomes a
            // 992-byte block. The uncompressed size travels in the StorageBlock instead.
            std::vector<uint8_t> block(alone.begin(), alone.begin() + 5);
            block.insert(block.end(), alone.begin() + 13, alone.end());
            // A single block covers the whole payload. Its sizes are 32-bit, so the payload has to
            // stay below 4 GB.
            std::vector<StorageBlock> blocks = {{uint32_t(payloadSize), uint32_t(block.size()), uint16_t(int(kCompressionLZMA) | int(kStorageBlockStreamed))}};
            std::vector<uint8_t> info;
            uint8_t hash[16] = {};
            WriteArchiveBlocksInfo(info, hash, blocks);
            WriteArchiveDirectory(info, nodes);
            ArchiveStorageHeader h;
            h.flags = kArchiveDirectoryInBlocksInfo;
            // The block info is stored as it is, hence one size for both fields.
            h.compressedBlocksInfoSize = h.uncompressedBlocksInfoSize = uint32_t(info.size());
            // Counts the three parts in the order they are appended below: header, info, block.
            h.fileSize = GetHeaderSize(h) + info.size() + block.size();
            std::vector<uint8_t> file;
            WriteArchiveHeader(file, h);
            file.insert(file.end(), info.begin(), info.end());
            file.insert(file.end(), block.begin(), block.end());
            if (!WriteWhole(lzmaBundle, file))
                return;
        }
        // The references' inputs, outside the timing.
        std::vector<uint8_t> plain = ReadWhole(payload);
        // Every chunk is compressed on its own, so each can be decoded without the one before. The
        // last may be short: 300,000 bytes would give chunks of 131,072, 131,072 and 37,856.
        for (size_t at = 0; at < plain.size(); at += kChunk)
        {
            const int n = int(std::min<size_t>(kChunk, plain.size() - at));
            // Room for the worst case, in which the data does not shrink; the resize below trims
            // it to what was written.
            std::vector<uint8_t> c(size_t(LZ4_compressBound(n)));
            const int written = LZ4_compress_default(reinterpret_cast<const char*>(plain.data() + at), reinterpret_cast<char*>(c.data()), n, int(c.size()));
            if (written <= 0)
                return;
            c.resize(size_t(written));
            lz4Chunks.push_back(std::move(c));
        }
        lzmaStream = ReadWhole(lzma);
        ready = !lzmaStream.empty();
    }

    // Also the size of the window both benchmarks pass in. A smaller window could not take a full
    // chunk, and LZ4_decompress_safe would fail.
    static constexpr size_t kChunk = 131072;
    std::vector<std::vector<uint8_t>> lz4Chunks;
    std::vector<uint8_t> lzmaStream;
};

// Decodes every chunk into fresh memory of the assets' sizes, as a load must
// produce its assets: 16 new blocks of 4 MB, each written for the first time.
uint64_t Lz4DecodeChunks(const std::vector<std::vector<uint8_t>>& chunks, std::vector<uint8_t>& window)
{
    uint64_t total = 0;
    std::vector<std::unique_ptr<char[]>> assets;
    char* out = nullptr;
    size_t left = 0;
    for (const std::vector<uint8_t>& c : chunks)
    {
        const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(c.data()), reinterpret_cast<char*>(window.data()), int(c.size()), int(window.size()));
        // Zero never matches the payload size, so the caller reports the failure.
        if (n <= 0)
            return 0;
        // Chunk ends and asset ends need not meet. With 100 bytes left in a block and a full chunk
        // decoded, 100 bytes are copied, a new block is made, and the other 130,972 go there.
        for (size_t done = 0; done < size_t(n);)
        {
            if (left == 0)
            {
                // Plain new leaves the chars uninitialised, so the copy is the first write.
                // std::make_unique<char[]> would zero the block first and add work to the
                // reference.
                assets.emplace_back(new char[kAssetSize]);
                out = assets.back().get();
                left = kAssetSize;
            }
            const size_t k = std::min(left, size_t(n) - done);
            std::memcpy(out, window.data() + done, k);
            out += k;
            left -= k;
            done += k;
        }
        total += uint64_t(n);
    }
    benchmark::DoNotOptimize(assets.data());
    return total;
}

// liblzma's decode in 128 KB windows, each window compressed again with liblz4.
uint64_t LzmaToLz4Blocks(const std::vector<uint8_t>& stream, std::vector<uint8_t>& window, std::vector<uint8_t>& packed)
{
    lzma_stream z = LZMA_STREAM_INIT;
    // UINT64_MAX lifts the decoder's memory limit.
    if (lzma_alone_decoder(&z, UINT64_MAX) != LZMA_OK)
        return 0;
    z.next_in = stream.data();
    z.avail_in = stream.size();
    uint64_t total = 0;
    lzma_ret r = LZMA_OK;
    // A stream that is cut off ends the loop too: liblzma returns LZMA_BUF_ERROR once repeated
    // calls make no progress.
    while (r == LZMA_OK)
    {
        z.next_out = window.data();
        z.avail_out = window.size();
        r = lzma_code(&z, LZMA_RUN);
        // Counted before the status is looked at, because the call that returns LZMA_STREAM_END
        // can also deliver the last, partly filled window.
        const int n = int(window.size() - z.avail_out);
        // A failed LZ4 step borrows a liblzma error code, which ends the loop and makes the result
        // 0.
        if (n > 0 && LZ4_compress_default(reinterpret_cast<const char*>(window.data()), reinterpret_cast<char*>(packed.data()), n, int(packed.size())) <= 0)
            r = LZMA_PROG_ERROR;
        benchmark::DoNotOptimize(packed.data());
        total += uint64_t(n);
    }
    lzma_end(&z);
    return r == LZMA_STREAM_END ? total : 0;
}

// Built by the first benchmark that asks, not at program start. The second gets the same object,
// and a fixture that failed is not tried again.
Fixture& GetFixture()
{
    static Fixture f;
    return f;
}

void BM_Pair_LoadLz4BundleVsLz4Library(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.ready)
    {
        state.SkipWithError("fixture could not be made (lz4 and xz tools needed)");
        return;
    }
    std::vector<uint8_t> window(Fixture::kChunk);
    // Both sides fold their result in and never turn false back to true, so one bad round is still
    // seen after the run. The reference puts its decode before && ok, so it does its work even
    // after a failure.
    bool ok = true;
    benchpair::RunPair(
        state, 1,
        [&] {
            AssetBundle* bundle = LoadAssetBundleFromFile(f.lz4Bundle, 0, 0);
            if (!bundle)
            {
                ok = false;
                return;
            }
            std::vector<Object*> assets;
            bundle->LoadAssetWithSubAssets("", nullptr, assets);
            ok = ok && assets.size() == kAssetCount;
            // Part of the measured work, just as the reference frees its blocks before it returns.
            UnloadAssetBundle(bundle, true);
        },
        [&] { ok = Lz4DecodeChunks(f.lz4Chunks, window) == f.payloadSize && ok; });
    if (!ok)
        state.SkipWithError("the bundle did not load with every asset, or the reference decoded short");
    state.SetBytesProcessed(int64_t(state.iterations() * f.payloadSize));
}

// The cache folder each repack leaves is removed outside both timings.
void BM_Pair_RepackLzmaBundleVsLibraries(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.ready)
    {
        state.SkipWithError("fixture could not be made (lz4 and xz tools needed)");
        return;
    }
    // Read ahead of the loop, so the engine is fed from memory and reading the source file is not
    // timed.
    const std::vector<uint8_t> bytes = ReadWhole(f.lzmaBundle);
    const std::string name = Cache::GetFolderNameForUrl("http://bench/lzma.bundle", Hash128(1, 1));
    // packed holds the worst case for a full window, so the LZ4 step cannot run out of room.
    std::vector<uint8_t> window(Fixture::kChunk), packed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(Fixture::kChunk))));
    const benchpair::Timing timing = benchpair::Timing::ThreadCpu;
    double oursNs = 0, referenceNs = 0;
    for (auto _ : state)
    {
        double t0 = benchpair::NowNs(timing);
        auto* op = new AssetBundleLoadFromStreamAsyncOperation("http://bench/lzma.bundle");
        op->SetCacheFolderName(name);
        bool ok = true;
        // Feeds 1 MB pieces and stops at the first refusal. A 2,500,000-byte bundle would go in as
        // 1,048,576 twice and then 402,848.
        for (size_t at = 0; ok && at < bytes.size(); at += 1 << 20)
            ok = op->FeedData(bytes.data() + at, std::min<size_t>(1 << 20, bytes.size() - at));
        ok = ok && op->FinishData();
        // Copied out first, since op must not be touched after the releases.
        const std::string folder = op->GetDataFolder();
        op->Release();
        op->Release();
        double t1 = benchpair::NowNs(timing);
        if (!ok)
        {
            state.SkipWithError("the bundle was not cached");
            return;
        }
        // Each round uses the same folder name, so a folder left in place would still be there
        // when the next round starts.
        DeleteFileOrDirectory(folder.c_str());
        GetCachingManager()->GetCurrentCache()->ReleaseFolder(folder);
        double t2 = benchpair::NowNs(timing);
        if (LzmaToLz4Blocks(f.lzmaStream, window, packed) != f.payloadSize)
        {
            state.SkipWithError("the reference decoded short");
            return;
        }
        double t3 = benchpair::NowNs(timing);
        // Added only when both sides succeeded, so the two sums cover the same rounds.
        oursNs += t1 - t0;
        referenceNs += t3 - t2;
    }
    benchpair::ReportPair(state, oursNs, referenceNs, int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations() * f.payloadSize));
}
} // namespace

BENCHMARK(BM_Pair_LoadLz4BundleVsLz4Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pair_RepackLzmaBundleVsLibraries)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
