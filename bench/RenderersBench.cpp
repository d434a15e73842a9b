// bench-deps: OrvanCamera
// Per-frame vertex building of the line and sprite renderers against plain loops of the
// same arithmetic in the same run: a 1,000-point camera-facing strip, and 10,000 sprite
// quads transformed into a batch's position, colour and texture-coordinate vertices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/LineRenderer.h"
#include "Runtime/Camera/Sprites/SpriteRenderer.h"
#include "bench/BenchPair.h"

namespace
{
// Each benchmark prepares its input before timing, then hands benchpair::RunPair two lambdas: one
// calls the engine's vertex builder, the other computes the same output by hand. View, Points and
// SpriteMatrices derive their data from constants and the index alone, so both sides get equal
// input. Each side fills its own buffers, and the lambdas capture these by reference, so the
// vectors must outlive the RunPair call.
Matrix4x4f View()
{
    Matrix4x4f v = Matrix4x4f::identity;
    v.Get(2, 2) = -1.0f;
    // View z becomes -z - 10: the points' world z of 0 to 6 lands between -10 and -16, in front of
    // an eye looking down negative z.
    v.Get(2, 3) = -10.0f;
    return v;
}

std::vector<Vector3f> Points(int n)
{
    std::vector<Vector3f> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        p[size_t(i)] = Vector3f(std::cos(i * 0.01f) * 5, std::sin(i * 0.013f) * 3, float(i % 7));
    return p;
}

void BM_LineStripAgainstAPlainLoop(benchmark::State& state)
{
    const std::vector<Vector3f> p = Points(1000);
    // Two vertices per point, one for each edge of the strip.
    std::vector<LineVertex> out(2 * p.size());
    const Matrix4x4f V = View();
    Matrix4x4f C;
    V.InvertAffine(C);
    auto ours = [&]
    {
        BuildLineStrip(p.data(), int(p.size()), V, C, 1.0f, 0.5f, ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255), out.data());
        benchmark::DoNotOptimize(out.data());
    };
    {
        // The reference: the same strip written straight out, without packing helpers.
        const std::vector<Vector3f> p = Points(1000);
        std::vector<LineVertex> out(2 * p.size());
        const Matrix4x4f V = View();
        Matrix4x4f C;
        V.InvertAffine(C);
        const int n = int(p.size());
        auto reference = [&]
        {
            Vector3f d(0, 0, 0);
            for (int i = 0; i < n; ++i)
            {
                const float t = float(i) / float(n - 1);
                // Half the width at this point: 0.5 at the first, where t is 0, down to 0.25 at
                // the last.
                const float h = ((1 - t) * 1.0f + t * 0.5f) * 0.5f;
                const Vector3f P = V.MultiplyPoint3(p[size_t(i)]);
                // The last point has no successor, so it keeps the direction of the segment before
                // it.
                if (i < n - 1)
                    d = P - V.MultiplyPoint3(p[size_t(i + 1)]);
                // The x and y of the cross product of P and d, with the eye at the origin: a
                // sideways direction square to both the line of sight and the segment.
                float sx = P.y * d.z - P.z * d.y, sy = P.z * d.x - P.x * d.z;
                const float l = sx * sx + sy * sy;
                // A segment pointing straight at the eye gives a zero side vector; skipping the
                // division avoids infinity, and both vertices then fall on the point itself.
                if (l != 0)
                {
                    const float r = 1.0f / std::sqrt(l);
                    sx *= r, sy *= r;
                }
                // Adding 0.5 rounds to nearest, as the cast truncates: t = 0.25 gives 191.75 and
                // 64.25, stored as 191 and 64.
                const uint8_t r8 = uint8_t((1 - t) * 255 + 0.5f), b8 = uint8_t(t * 255 + 0.5f);
                LineVertex& a = out[size_t(2 * i)];
                LineVertex& b = out[size_t(2 * i + 1)];
                // The offset is applied in view space at unchanged depth, then C, the inverse of
                // V, takes the vertex back to world space.
                a.position = C.MultiplyPoint3(Vector3f(P.x - h * sx, P.y - h * sy, P.z));
                b.position = C.MultiplyPoint3(Vector3f(P.x + h * sx, P.y + h * sy, P.z));
                a.color = b.color = ColorRGBA32(r8, 0, b8, 255);
                a.u = b.u = t;
                a.v = 1, b.v = 0;
            }
            benchmark::DoNotOptimize(out.data());
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
BENCHMARK(BM_LineStripAgainstAPlainLoop);

constexpr int kSprites = 10000;
const SpriteVertex kQuad[4] = {{Vector3f(-0.5f, 0.5f, 0), Vector2f(0, 1)}, {Vector3f(0.5f, 0.5f, 0), Vector2f(1, 1)},
                               {Vector3f(-0.5f, -0.5f, 0), Vector2f(0, 0)}, {Vector3f(0.5f, -0.5f, 0), Vector2f(1, 0)}};
// Two triangles sharing the edge between corners 1 and 2, both wound the same way.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

std::vector<Matrix4x4f> SpriteMatrices()
{
    std::vector<Matrix4x4f> m(kSprites, Matrix4x4f::identity);
    for (int i = 0; i < kSprites; ++i)
    {
        // The sprites form a 100 by 100 grid: sprite 250 sits at x 50, y 2.
        m[size_t(i)].Get(0, 3) = float(i % 100);
        m[size_t(i)].Get(1, 3) = float(i / 100);
    }
    return m;
}

void BM_SpriteBatchAgainstAPlainLoop(benchmark::State& state)
{
    const std::vector<Matrix4x4f> m = SpriteMatrices();
    std::vector<uint8_t> vertices(size_t(kSprites) * 4 * 24);
    std::vector<uint16_t> indices(size_t(kSprites) * 6);
    auto ours = [&]
    {
        uint8_t* vp = vertices.data();
        uint16_t* ip = indices.data();
        uint32_t base = 0;
        for (int i = 0; i < kSprites; ++i)
        {
            // 0x0D: position, colour, first texture coordinate.
            WriteSpriteVertices(vp, ip, 0x0D, m[size_t(i)], kQuad, 4, kQuadIndices, 6, ColorRGBA32(255, 255, 255, 255), base);
            // Keeps indices within 16 bits: after sprite 8191, whose base is 32764, the base wraps
            // to 0, and the highest index is 32767.
            base = (base + 4) & 0x7FFF;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    };
    {
        // The reference: the same 24-byte vertices written by a loop that knows their layout.
        const std::vector<Matrix4x4f> m = SpriteMatrices();
        std::vector<uint8_t> vertices(size_t(kSprites) * 4 * 24);
        std::vector<uint16_t> indices(size_t(kSprites) * 6);
        const ColorRGBA32 white(255, 255, 255, 255);
        auto reference = [&]
        {
            uint8_t* vp = vertices.data();
            uint16_t* ip = indices.data();
            uint32_t base = 0;
            for (int i = 0; i < kSprites; ++i)
            {
                for (const SpriteVertex& v : kQuad)
                {
                    const Vector3f p = m[size_t(i)].MultiplyPoint3(v.pos);
                    // 12 bytes of position, 4 of colour and 8 of texture coordinate make the
                    // 24-byte stride.
                    std::memcpy(vp, &p, 12);
                    std::memcpy(vp + 12, &white, 4);
                    std::memcpy(vp + 16, &v.uv, 8);
                    vp += 24;
                }
                for (uint16_t k : kQuadIndices)
                    *ip++ = uint16_t(k + base);
                base = (base + 4) & 0x7FFF;
            }
            benchmark::DoNotOptimize(vertices.data());
            benchmark::DoNotOptimize(indices.data());
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
BENCHMARK(BM_SpriteBatchAgainstAPlainLoop);
} // namespace

BENCHMARK_MAIN();
