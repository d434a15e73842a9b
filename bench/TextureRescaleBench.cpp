// bench-deps: OrvanGame
// The bilinear texture shrink of the lowest tier (1024 x 1024 to 358 x 358, 35 %), our rows on one
// thread against stb_image_resize's float resize of the same pixels in the same run. The two agree
// within a tolerance only: stb filters the whole footprint (a shrink averages), ours blends the
// four nearest texels, so the check compares a smooth image, where both read the same.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#include "bench/BenchPair.h"
#include "Game/Screens/Settings/TextureRescaler.h"

namespace
{
constexpr int kSide = 1024;
constexpr int kTarget = 358;

const std::vector<OrvanEngine::Color>& RescaleSource()
{
    static std::vector<OrvanEngine::Color> pixels;
    if (pixels.empty())
    {
        pixels.resize(static_cast<size_t>(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                pixels[static_cast<size_t>(y) * kSide + x] =
                    OrvanEngine::Color(0.5f + 0.5f * std::sin(x * 0.01f), 0.5f + 0.5f * std::cos(y * 0.013f), static_cast<float>(x + y) / (2 * kSide), 1.0f);
    }
    return pixels;
}

void BilinearShrinkAgainstStb(benchmark::State& state)
{
    const std::vector<OrvanEngine::Color>& source = RescaleSource();
    std::vector<OrvanEngine::Color> ours(static_cast<size_t>(kTarget) * kTarget);
    std::vector<float> reference(static_cast<size_t>(kTarget) * kTarget * 4);
    benchpair::RunPair(
        state, 1,
        [&] {
            Game::TextureRescaler::Scale(source.data(), kSide, kSide, ours.data(), kTarget, kTarget, true, 1);
            benchmark::DoNotOptimize(ours.data());
        },
        [&] {
            stbir_resize_float(&source[0].r, kSide, kSide, 0, reference.data(), kTarget, kTarget, 0, 4);
            benchmark::DoNotOptimize(reference.data());
        });
    double worst = 0;
    for (size_t i = 0; i < ours.size(); ++i)
    {
        const float* r = &reference[i * 4];
        worst = std::fmax(worst, std::fabs(ours[i].r - r[0]));
        worst = std::fmax(worst, std::fabs(ours[i].g - r[1]));
        worst = std::fmax(worst, std::fabs(ours[i].b - r[2]));
    }
    state.counters["worst_difference"] = worst;
    if (worst > 0.02)
        state.SkipWithError("the two shrinks differ by more than 0.02");
}
BENCHMARK(BilinearShrinkAgainstStb)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
