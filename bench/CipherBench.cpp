// bench-deps: OrvanGame OpenSSL::Crypto
// The game's data cipher on 256 KiB, encrypting and decrypting, against the same
// EVP calls made directly (one context, reset to the key and vector per message),
// in the same run, on the same bytes and the same key.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <malloc.h>
#include <openssl/evp.h>

#include "bench/BenchPair.h"

#include "Game/Utilities/Storage/DataCipher.h"
#include "Game/Utilities/Storage/DataCipherSettings.h"

namespace
{
constexpr size_t kCipherBenchBytes = 256 * 1024;

std::vector<uint8_t> Plain()
{
    std::vector<uint8_t> v(kCipherBenchBytes);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint8_t(i * 131 + 7);
    return v;
}

std::vector<uint8_t> DirectEvp(EVP_CIPHER_CTX* ctx, bool encrypt, const std::vector<uint8_t>& in)
{
    const auto& key = Game::DataCipherSettings::Key();
    const auto& iv = Game::DataCipherSettings::InitVector();
    std::vector<uint8_t> out(in.size() + 16);
    int n = 0, last = 0;
    EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0);
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), int(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &last);
    out.resize(size_t(n + last));
    return out;
}

void BM_Pair_EncryptVsDirectEvp(benchmark::State& state)
{
    const std::vector<uint8_t> plain = Plain();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (DirectEvp(ctx, true, plain) != Game::DataCipher::EncryptBytes(plain))
        state.SkipWithError("the direct calls disagree with the data cipher");
    benchpair::RunPair(
        state, 1, [&] { benchmark::DoNotOptimize(Game::DataCipher::EncryptBytes(plain)); },
        [&] { benchmark::DoNotOptimize(DirectEvp(ctx, true, plain)); });
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain.size()));
}
void BM_Pair_DecryptVsDirectEvp(benchmark::State& state)
{
    const std::vector<uint8_t> cipher = Game::DataCipher::EncryptBytes(Plain());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (DirectEvp(ctx, false, cipher) != Plain() || Game::DataCipher::DecryptBytes(cipher) != Plain())
        state.SkipWithError("the direct calls disagree with the data cipher");
    benchpair::RunPair(
        state, 1, [&] { benchmark::DoNotOptimize(Game::DataCipher::DecryptBytes(cipher)); },
        [&] { benchmark::DoNotOptimize(DirectEvp(ctx, false, cipher)); });
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cipher.size()));
}
BENCHMARK(BM_Pair_EncryptVsDirectEvp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pair_DecryptVsDirectEvp)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // Both sides allocate a 256 KiB output per call: keep the heap from trimming
    // between them, so neither pays for the other's release.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
