// bench-deps: OrvanCore lz4 lzma
// Sequential read of a 64 MB node through the file system from an LZ4 archive
// and from an LZMA archive, each against the same library decoding the same
// compressed data in memory in the same run (LZ4 blocks of the archive's 128 KB
// chunks; the LZMA stream in 128 KB windows), each decoded window copied out
// into the reader's 1 MB buffer as the file system does. The payload and its
// compressed forms are made once and kept in $TMPDIR/orvan-files-bench.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include <lz4.h>
#include <lzma.h>

#include "bench/BenchPair.h"
#include "bench/BenchSmoke.h"

#include "Runtime/Core/Files/ArchiveFileSystem.h"
#include "Runtime/Core/Files/ArchiveStorageCreator.h"
#include "Runtime/Core/Files/ArchiveStorageFormat.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"

namespace
{
// 8 MB in a smoke run: the LZMA pair alone took 9 CPU-seconds a run under the sanitizers.
const uint64_t kPayloadSize = benchsmoke::SmokeOr<uint64_t>(64ull << 20, 8ull << 20);

// Smoke and full runs keep separate folders because Exists looks only for a non-empty file: in a
// shared folder an 8 MB payload left by a smoke run would be taken for the 64 MB one. An unset or
// empty TMPDIR falls back to /tmp.
std::string Folder()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + (benchsmoke::IsSmokeRun() ? "/orvan-files-bench-smoke" : "/orvan-files-bench");
}

// An empty file counts as missing. The shell creates the target of the xz redirection before xz
// runs, so a failed run can leave an empty file, which has to be made again.
bool Exists(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && st.st_size > 0;
}

// Gives an empty vector when the file can't be opened, and shrinks the result to the bytes really
// read, so callers detect failure by size.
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
    // The fixed seed gives the same text on every machine. It must not be zero, since xorshift
    // would then return zero for ever.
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
        // Words have 2 to 9 letters, as next() % 8 adds 0 to 7.
        for (uint32_t n = 2 + next() % 8; n > 0; --n)
            w.push_back(char('a' + next() % 26));
        words.push_back(w);
    }
    std::string out;
    // The last word can start one byte before the end and add 9 letters and a separator, ending 9
    // bytes over. The 16 spare bytes cover that without a reallocation.
    out.reserve(kPayloadSize + 16);
    while (out.size() < kPayloadSize)
    {
        out += words[next() % words.size()];
        out.push_back(next() % 10 ? ' ' : '\n');
    }
    // Cuts the overshoot, because the archive node's size and the check for a complete read both
    // expect exactly kPayloadSize bytes.
    out.resize(kPayloadSize);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

// One streamed LZMA block holding what xz made, without its 8-byte size field.
bool MakeLzmaArchive(const std::string& lzmaPath, const std::string& out)
{
    std::vector<uint8_t> alone = ReadWhole(lzmaPath);
    // A .lzma file starts with 5 property bytes and an 8-byte size, so anything shorter than 13
    // bytes holds no stream.
    if (alone.size() < 13)
        return false;
    // The 5 property bytes stay in front of the compressed data, which resumes at byte 13; a
    // 1,000-byte input is stored as 992 bytes.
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
    // The directory information is written uncompressed, hence one value for both sizes.
    h.compressedBlocksInfoSize = h.uncompressedBlocksInfoSize = uint32_t(info.size());
    // The sum follows the layout written below: header, directory information, stored block. The
    // header can only be written once the other two are complete and their sizes known.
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
    // The chunk size 131072 has to stay equal to Fixture::kChunk, or the two sides would decode
    // windows of different sizes. The chain stops at the first step that fails.
    return c.Open(out.c_str(), false) && c.BeginBlock(kCompressionLZ4, 1, 131072) && c.AddData(payload.data(), payload.size()) &&
           c.AddNode("payload.bin", 0, 0, payload.size()) && c.Finish(nullptr);
}

struct Fixture
{
    // Must stay ahead of the paths below, as members are initialised in declaration order and each
    // path is built from it.
    std::string dir = Folder();
    std::string payload = dir + "/payload";
    std::string lz4 = dir + "/payload.lz4";
    std::string lzma = dir + "/payload.lzma";
    std::string lz4Archive = dir + "/lz4.orvan3d";
    std::string lzmaArchive = dir + "/lzma.orvan3d";
    // Stays false through every early return in the constructor; the benchmarks test it before
    // reading anything.
    bool ready = false;
    ArchiveFileSystem lz4Fs{"/bench-lz4"};
    ArchiveFileSystem lzmaFs{"/bench-lzma"};

    // Each step uses what the one before it left on disk: payload, compressed files, archives,
    // mounts. Deleting only the payload would therefore not renew the files derived from it.
    Fixture()
    {
        mkdir(dir.c_str(), 0755);
        if (!Exists(payload))
            MakePayload(payload);
        if (!Exists(lz4) && std::system(("lz4 -q -f -1 '" + payload + "' '" + lz4 + "'").c_str()) != 0)
            return;
        // The old .lzma format is required here, since both MakeLzmaArchive and lzma_alone_decoder
        // expect its 13-byte header.
        if (!Exists(lzma) && std::system(("xz --format=lzma -1 -c '" + payload + "' > '" + lzma + "'").c_str()) != 0)
            return;
        if (!Exists(lz4Archive) && !MakeLz4Archive(payload, lz4Archive))
            return;
        if (!Exists(lzmaArchive) && !MakeLzmaArchive(lzma, lzmaArchive))
            return;
        ready = lz4Fs.MountArchive(lz4Archive.c_str(), nullptr) && lzmaFs.MountArchive(lzmaArchive.c_str(), nullptr) &&
                GetFileSystem().MountHandler(&lz4Fs) && GetFileSystem().MountHandler(&lzmaFs);
        // The references' inputs, built here, outside the timing: the payload in
        // LZ4 blocks of 128 KB, and the whole LZMA stream in memory.
        std::vector<uint8_t> plain = ReadWhole(payload);
        // A 64 MB payload gives 512 chunks and an 8 MB one 64. A failed compression clears ready,
        // which ends the loop.
        for (size_t at = 0; ready && at < plain.size(); at += kChunk)
        {
            const int n = int(std::min<size_t>(kChunk, plain.size() - at));
            // LZ4_compressBound gives room for the worst case, so even a chunk that doesn't shrink
            // fits.
            std::vector<uint8_t> c(size_t(LZ4_compressBound(n)));
            const int written = LZ4_compress_default(reinterpret_cast<const char*>(plain.data() + at), reinterpret_cast<char*>(c.data()), n, int(c.size()));
            c.resize(size_t(written > 0 ? written : 0));
            ready = written > 0;
            lz4Chunks.push_back(std::move(c));
        }
        lzmaStream = ReadWhole(lzma);
        ready = ready && !lzmaStream.empty();
    }

    static constexpr size_t kChunk = 131072;
    std::vector<std::vector<uint8_t>> lz4Chunks;
    std::vector<uint8_t> lzmaStream;
};

// Hands decoded windows out into the reader's buffer, 1 MB at a time, as a reader
// of the file system gets them.
struct CopyOut
{
    // Must not be empty: with no room, Take would copy zero bytes and never finish.
    std::vector<uint8_t>& buffer;
    size_t used = 0;
    uint64_t total = 0;
    // Fills the buffer as a ring. With 48,576 bytes left of 1 MB, a 131,072-byte window is split:
    // 48,576 bytes go to the end and 82,496 to the start.
    void Take(const uint8_t* data, size_t n)
    {
        while (n)
        {
            size_t k = std::min(n, buffer.size() - used);
            std::memcpy(buffer.data() + used, data, k);
            used = used + k == buffer.size() ? 0 : used + k;
            data += k;
            n -= k;
            total += k;
        }
    }
};

Fixture& GetFixture()
{
    static Fixture f;
    return f;
}

// Each read overwrites the buffer from its start, so after whole megabytes it holds the payload's
// last one. A failed open returns 0, which the caller counts as incomplete.
uint64_t ReadNodeOnce(const char* path, std::vector<uint8_t>& buffer)
{
    FileAccessor a;
    if (!a.OpenPath(path, kFileOpenRead))
        return 0;
    uint64_t total = 0, got = 0;
    while (a.Read(buffer.size(), buffer.data(), &got) && got > 0)
        total += got;
    a.Close();
    benchmark::DoNotOptimize(buffer.data());
    return total;
}

uint64_t Lz4DecodeOnce(const Fixture& f, std::vector<uint8_t>& window, std::vector<uint8_t>& buffer)
{
    CopyOut out{buffer};
    for (const std::vector<uint8_t>& c : f.lz4Chunks)
    {
        const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(c.data()), reinterpret_cast<char*>(window.data()), int(c.size()), int(window.size()));
        if (n <= 0)
            return 0;
        out.Take(window.data(), size_t(n));
    }
    benchmark::DoNotOptimize(buffer.data());
    return out.total;
}

uint64_t LzmaDecodeOnce(const Fixture& f, std::vector<uint8_t>& window, std::vector<uint8_t>& buffer)
{
    lzma_stream z = LZMA_STREAM_INIT;
    // UINT64_MAX lifts the decoder's memory limit.
    if (lzma_alone_decoder(&z, UINT64_MAX) != LZMA_OK)
        return 0;
    CopyOut out{buffer};
    z.next_in = f.lzmaStream.data();
    z.avail_in = f.lzmaStream.size();
    lzma_ret r = LZMA_OK;
    while (r == LZMA_OK)
    {
        z.next_out = window.data();
        z.avail_out = window.size();
        r = lzma_code(&z, LZMA_RUN);
        // Only the produced part of the window is handed on, as the final call may fill less than
        // all of it.
        out.Take(window.data(), window.size() - z.avail_out);
    }
    lzma_end(&z);
    benchmark::DoNotOptimize(buffer.data());
    // Running out of input or meeting bad data also ends the loop, so only LZMA_STREAM_END counts
    // as a full decode.
    return r == LZMA_STREAM_END ? out.total : 0;
}

void ReadNodeAgainstLibrary(benchmark::State& state, const char* path, bool lz4)
{
    Fixture& f = GetFixture();
    if (!f.ready)
    {
        state.SkipWithError("fixture could not be made (lz4 and xz tools needed)");
        return;
    }
    std::vector<uint8_t> buffer(1 << 20), referenceBuffer(1 << 20), window(Fixture::kChunk);
    bool complete = true;
    // The read or decode is the left operand of &&, so it still runs after an earlier failure, and
    // one failure keeps complete false.
    benchpair::RunPair(
        state, 1, [&] { complete = ReadNodeOnce(path, buffer) == kPayloadSize && complete; },
        [&] { complete = (lz4 ? Lz4DecodeOnce(f, window, referenceBuffer) : LzmaDecodeOnce(f, window, referenceBuffer)) == kPayloadSize && complete; });
    if (!complete)
        state.SkipWithError("a read or a decode came short");
    // Both sides ended on the same last megabyte.
    else if (std::memcmp(buffer.data(), referenceBuffer.data(), buffer.size()) != 0)
        state.SkipWithError("the node read differs from the library's decode");
    state.SetBytesProcessed(int64_t(state.iterations() * kPayloadSize));
}

void BM_Pair_ArchiveReadLz4VsLz4Library(benchmark::State& state) { ReadNodeAgainstLibrary(state, "/bench-lz4/payload.bin", true); }
void BM_Pair_ArchiveReadLzmaVsLiblzma(benchmark::State& state) { ReadNodeAgainstLibrary(state, "/bench-lzma/payload.bin", false); }
} // namespace

BENCHMARK(BM_Pair_ArchiveReadLz4VsLz4Library)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pair_ArchiveReadLzmaVsLiblzma)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
