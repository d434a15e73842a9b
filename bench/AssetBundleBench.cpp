// bench-deps: OrvanLoading
// A 64 MB asset bundle (16 text assets of 4 MB): loaded from an LZ4 file with
// every asset read, against `lz4 -d` of the same payload; an LZMA bundle
// re-packed into the cache (LZ4, 128 KB blocks) on its way in, against
// `xz --format=lzma -d` of the same payload. Fixtures are made once and kept in
// $TMPDIR/orvan-bundle-bench.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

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
const size_t kAssetCount = 16;
const size_t kAssetSize = 4u << 20;

std::string Folder()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/orvan-bundle-bench";
}

bool Exists(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && st.st_size > 0;
}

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
        text.reserve(kAssetSize + 16);
        while (text.size() < kAssetSize)
        {
            text += words[next() % words.size()];
            text.push_back(next() % 10 ? ' ' : '\n');
        }
        text.resize(kAssetSize);
        assets.push_back({"Assets/Text/Part" + std::to_string(a) + ".txt", text});
    }
    return assets;
}

struct Fixture
{
    std::string dir = Folder();
    std::string stored = dir + "/stored.bundle";
    std::string lz4Bundle = dir + "/lz4.bundle";
    std::string lzmaBundle = dir + "/lzma.bundle";
    std::string payload = dir + "/payload";
    std::string lz4 = dir + "/payload.lz4";
    std::string lzma = dir + "/payload.lzma";
    uint64_t payloadSize = 0;
    bool ready = false;

    Fixture()
    {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        InitializeLoadingModuleClasses();
        CreatePersistentManager();
        mkdir(dir.c_str(), 0755);
        setenv("ORVAN_HOME", (dir + "/home").c_str(), 1);
        pal::ResetFolderCache();
        std::string error;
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
            if (alone.size() < 13)
                return;
            std::vector<uint8_t> block(alone.begin(), alone.begin() + 5);
            block.insert(block.end(), alone.begin() + 13, alone.end());
            std::vector<StorageBlock> blocks = {{uint32_t(payloadSize), uint32_t(block.size()), uint16_t(int(kCompressionLZMA) | int(kStorageBlockStreamed))}};
            std::vector<uint8_t> info;
            uint8_t hash[16] = {};
            WriteArchiveBlocksInfo(info, hash, blocks);
            WriteArchiveDirectory(info, nodes);
            ArchiveStorageHeader h;
            h.flags = kArchiveDirectoryInBlocksInfo;
            h.compressedBlocksInfoSize = h.uncompressedBlocksInfoSize = uint32_t(info.size());
            h.fileSize = GetHeaderSize(h) + info.size() + block.size();
            std::vector<uint8_t> file;
            WriteArchiveHeader(file, h);
            file.insert(file.end(), info.begin(), info.end());
            file.insert(file.end(), block.begin(), block.end());
            if (!WriteWhole(lzmaBundle, file))
                return;
        }
        ready = true;
    }
};

Fixture& GetFixture()
{
    static Fixture f;
    return f;
}

void BM_LoadLz4BundleReadEveryAsset(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.ready)
    {
        state.SkipWithError("fixture could not be made (lz4 and xz tools needed)");
        return;
    }
    for (auto _ : state)
    {
        AssetBundle* bundle = LoadAssetBundleFromFile(f.lz4Bundle, 0, 0);
        if (!bundle)
        {
            state.SkipWithError("the bundle did not load");
            return;
        }
        std::vector<Object*> assets;
        bundle->LoadAssetWithSubAssets("", nullptr, assets);
        if (assets.size() != kAssetCount)
        {
            state.SkipWithError("assets missing");
            return;
        }
        UnloadAssetBundle(bundle, true);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * f.payloadSize));
}

void BM_RepackLzmaBundleIntoCache(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.ready)
    {
        state.SkipWithError("fixture could not be made (lz4 and xz tools needed)");
        return;
    }
    const std::vector<uint8_t> bytes = ReadWhole(f.lzmaBundle);
    const std::string name = Cache::GetFolderNameForUrl("http://bench/lzma.bundle", Hash128(1, 1));
    for (auto _ : state)
    {
        auto* op = new AssetBundleLoadFromStreamAsyncOperation("http://bench/lzma.bundle");
        op->SetCacheFolderName(name);
        bool ok = true;
        for (size_t at = 0; ok && at < bytes.size(); at += 1 << 20)
            ok = op->FeedData(bytes.data() + at, std::min<size_t>(1 << 20, bytes.size() - at));
        ok = ok && op->FinishData();
        const std::string folder = op->GetDataFolder();
        op->Release();
        op->Release();
        if (!ok)
        {
            state.SkipWithError("the bundle was not cached");
            return;
        }
        state.PauseTiming();
        DeleteFileOrDirectory(folder.c_str());
        GetCachingManager()->GetCurrentCache()->ReleaseFolder(folder);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * f.payloadSize));
}

void RunTool(benchmark::State& state, const std::string& command)
{
    if (!GetFixture().ready)
    {
        state.SkipWithError("fixture could not be made (lz4 and xz tools needed)");
        return;
    }
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
        {
            state.SkipWithError("tool failed");
            return;
        }
    state.SetBytesProcessed(int64_t(state.iterations() * GetFixture().payloadSize));
}

void BM_Lz4ToolDecode(benchmark::State& state) { RunTool(state, "lz4 -d -c '" + GetFixture().lz4 + "' > /dev/null"); }
void BM_XzLzmaToolDecode(benchmark::State& state) { RunTool(state, "xz --format=lzma -d -c '" + GetFixture().lzma + "' > /dev/null"); }
} // namespace

BENCHMARK(BM_LoadLz4BundleReadEveryAsset)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lz4ToolDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RepackLzmaBundleIntoCache)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XzLzmaToolDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
