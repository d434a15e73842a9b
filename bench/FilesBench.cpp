// bench-deps: OrvanCore
// Sequential read of a 64 MB node through the file system from an LZ4 archive
// and from an LZMA archive, against the lz4 and xz tools decoding the same
// payload in the same run. The payload and its compressed forms are made once
// and kept in $TMPDIR/orvan-files-bench.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Runtime/Core/Files/ArchiveFileSystem.h"
#include "Runtime/Core/Files/ArchiveStorageCreator.h"
#include "Runtime/Core/Files/ArchiveStorageFormat.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"

namespace
{
const uint64_t kPayloadSize = 64ull << 20;

std::string Folder()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/orvan-files-bench";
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
    size_t got = std::fread(r.data(), 1, r.size(), f);
    r.resize(got);
    std::fclose(f);
    return r;
}

// Text-like data: words from a small vocabulary with spaces and line breaks.
void MakePayload(const std::string& path)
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
    std::string out;
    out.reserve(kPayloadSize + 16);
    while (out.size() < kPayloadSize)
    {
        out += words[next() % words.size()];
        out.push_back(next() % 10 ? ' ' : '\n');
    }
    out.resize(kPayloadSize);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

// One streamed LZMA block holding what xz made, without its 8-byte size field.
bool MakeLzmaArchive(const std::string& lzmaPath, const std::string& out)
{
    std::vector<uint8_t> alone = ReadWhole(lzmaPath);
    if (alone.size() < 13)
        return false;
    std::vector<uint8_t> stored(alone.begin(), alone.begin() + 5);
    stored.insert(stored.end(), alone.begin() + 13, alone.end());
    std::vector<StorageBlock> blocks = {{uint32_t(kPayloadSize), uint32_t(stored.size()), uint16_t(kCompressionLZMA | 0x40)}};
    std::vector<StorageNode> nodes(1);
    nodes[0].size = kPayloadSize;
    nodes[0].path = "payload.bin";
    std::vector<uint8_t> info;
    uint8_t hash[16] = {};
    WriteArchiveBlocksInfo(info, hash, blocks);
    WriteArchiveDirectory(info, nodes);
    ArchiveStorageHeader h;
    h.flags = kArchiveDirectoryInBlocksInfo;
    h.compressedBlocksInfoSize = h.uncompressedBlocksInfoSize = uint32_t(info.size());
    h.fileSize = GetHeaderSize(h) + info.size() + stored.size();
    std::vector<uint8_t> file;
    WriteArchiveHeader(file, h);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), stored.begin(), stored.end());
    FILE* f = std::fopen(out.c_str(), "wb");
    if (!f)
        return false;
    std::fwrite(file.data(), 1, file.size(), f);
    return std::fclose(f) == 0;
}

bool MakeLz4Archive(const std::string& payloadPath, const std::string& out)
{
    std::vector<uint8_t> payload = ReadWhole(payloadPath);
    ArchiveStorageCreator c;
    return c.Open(out.c_str(), false) && c.BeginBlock(kCompressionLZ4, 1, 131072) && c.AddData(payload.data(), payload.size()) &&
           c.AddNode("payload.bin", 0, 0, payload.size()) && c.Finish(nullptr);
}

struct Fixture
{
    std::string dir = Folder();
    std::string payload = dir + "/payload";
    std::string lz4 = dir + "/payload.lz4";
    std::string lzma = dir + "/payload.lzma";
    std::string lz4Archive = dir + "/lz4.orvan3d";
    std::string lzmaArchive = dir + "/lzma.orvan3d";
    bool ready = false;
    ArchiveFileSystem lz4Fs{"/bench-lz4"};
    ArchiveFileSystem lzmaFs{"/bench-lzma"};

    Fixture()
    {
        mkdir(dir.c_str(), 0755);
        if (!Exists(payload))
            MakePayload(payload);
        if (!Exists(lz4) && std::system(("lz4 -q -f -1 '" + payload + "' '" + lz4 + "'").c_str()) != 0)
            return;
        if (!Exists(lzma) && std::system(("xz --format=lzma -1 -c '" + payload + "' > '" + lzma + "'").c_str()) != 0)
            return;
        if (!Exists(lz4Archive) && !MakeLz4Archive(payload, lz4Archive))
            return;
        if (!Exists(lzmaArchive) && !MakeLzmaArchive(lzma, lzmaArchive))
            return;
        ready = lz4Fs.MountArchive(lz4Archive.c_str(), nullptr) && lzmaFs.MountArchive(lzmaArchive.c_str(), nullptr) &&
                GetFileSystem().MountHandler(&lz4Fs) && GetFileSystem().MountHandler(&lzmaFs);
    }
};

Fixture& GetFixture()
{
    static Fixture f;
    return f;
}

void ReadNode(benchmark::State& state, const char* path)
{
    Fixture& f = GetFixture();
    if (!f.ready)
    {
        state.SkipWithError("fixture could not be made (lz4 and xz tools needed)");
        return;
    }
    std::vector<uint8_t> buffer(1 << 20);
    for (auto _ : state)
    {
        FileAccessor a;
        if (!a.OpenPath(path, kFileOpenRead))
        {
            state.SkipWithError("open failed");
            return;
        }
        uint64_t total = 0, got = 0;
        while (a.Read(buffer.size(), buffer.data(), &got) && got > 0)
            total += got;
        a.Close();
        if (total != kPayloadSize)
        {
            state.SkipWithError("short read");
            return;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * kPayloadSize));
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
    state.SetBytesProcessed(int64_t(state.iterations() * kPayloadSize));
}

void BM_ArchiveReadLz4(benchmark::State& state) { ReadNode(state, "/bench-lz4/payload.bin"); }
void BM_Lz4Tool(benchmark::State& state) { RunTool(state, "lz4 -d -c '" + GetFixture().lz4 + "' > /dev/null"); }
void BM_ArchiveReadLzma(benchmark::State& state) { ReadNode(state, "/bench-lzma/payload.bin"); }
void BM_XzLzmaTool(benchmark::State& state) { RunTool(state, "xz --format=lzma -d -c '" + GetFixture().lzma + "' > /dev/null"); }
} // namespace

BENCHMARK(BM_ArchiveReadLz4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Lz4Tool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArchiveReadLzma)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XzLzmaTool)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
