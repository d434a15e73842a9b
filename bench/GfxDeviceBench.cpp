// bench-deps: OrvanGfxDevice
// The device layer's two per-draw services against plain containers in the same run:
// the parameter value buffer of 1,000 draws with 16 parameters each (against a
// std::vector filled with the same bytes), and 10,000 vertex-declaration hits
// (against a std::unordered_map lookup of the same keys).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kDraws = 1000;
constexpr int kLookups = 10000;
// Layouts derives this many distinct layouts from the bits of its index: 2 normals x 2 colours x 4
// texture coordinate sizes x 4 tangent offsets = 64. A larger count would produce repeats.
constexpr int kLayouts = 64;

// 4 floats, 8 vectors, 4 matrices, each found in the sheet.
struct Sheet : ShaderPropertyLookup
{
    // Indexed by the kind passed to FindValue: 0 for floats, 1 for vectors, 2 for matrices.
    std::vector<int32_t> names[3];
    // Sixteen slots of 16 floats, a slot being large enough for a matrix. The index counts within
    // a kind, so the first float, vector and matrix all read slot 0.
    float values[16 * 16] = {};
    // A linear search through the names of one kind; its cost is part of the measured side. An
    // unknown name gives a null pointer and index -1.
    Value FindValue(int kind, int32_t nameID) const override
    {
        const std::vector<int32_t>& n = names[kind];
        for (size_t i = 0; i < n.size(); ++i)
            if (n[i] == nameID)
                return {values + 16 * i, 1, kPropertyFromSheet, static_cast<int>(i)};
        return {nullptr, 0, kPropertyDefault, -1};
    }
    Texture FindTexture(int32_t, int) const override { return {}; }
    Value FindBuffer(int32_t) const override { return {nullptr, 0, kPropertyDefault, -1}; }
};

struct ParamsFixture
{
    GpuProgramParameters params;
    Sheet sheet;
    ParamsFixture()
    {
        for (int i = 0; i < 16; ++i)
        {
            const std::string name = "_P" + std::to_string(i);
            if (i < 4)
            {
                params.AddVectorParameter(name.c_str(), i, 0, 0, 1, -1);
                sheet.names[0].push_back(ShaderPropertyName::FromName(name.c_str()));
            }
            else if (i < 12)
            {
                params.AddVectorParameter(name.c_str(), i, 0, 0, 4, -1);
                sheet.names[1].push_back(ShaderPropertyName::FromName(name.c_str()));
            }
            else
            {
                params.AddMatrixParameter(name.c_str(), i, 0, 0, 4, 4, -1);
                sheet.names[2].push_back(ShaderPropertyName::FromName(name.c_str()));
            }
        }
        // Called once all parameters have been added and before any PrepareValues.
        params.Finish();
        for (int i = 0; i < 256; ++i)
            sheet.values[i] = static_cast<float>(i);
    }
};

void BM_ParameterValueBufferAgainstAVectorFill(benchmark::State& state)
{
    ParamsFixture f;
    std::vector<uint8_t> buffer;
    auto ours = [&]
    {
        // clear keeps the capacity, so once the buffer has reached full size later rounds need not
        // allocate.
        buffer.clear();
        for (int d = 0; d < kDraws; ++d)
            f.params.PrepareValues(f.sheet, buffer);
        benchmark::DoNotOptimize(buffer.data());
    };
    {
        // The same bytes appended to a std::vector with the values at hand (no look-up, no layout).
        ParamsFixture f;
        // Hides the outer buffer, so each side has storage of its own.
        std::vector<uint8_t> buffer;
        auto word = [&](uint32_t w) {
            const size_t at = buffer.size();
            buffer.resize(at + 4);
            std::memcpy(&buffer[at], &w, 4);
        };
        auto reference = [&]
        {
            buffer.clear();
            for (int d = 0; d < kDraws; ++d)
            {
                for (int i = 0; i < 16; ++i)
                {
                    // Per draw the values take 4 x 4 + 8 x 16 + 4 x 64 = 400 bytes, the 16 leading
                    // words 64 and the three closing words 12: 476 bytes, or 476,000 for 1,000
                    // draws.
                    const size_t bytes = i < 4 ? 4 : i < 12 ? 16 : 64;
                    word((1u << 16) | static_cast<uint32_t>(i));
                    const size_t at = buffer.size();
                    buffer.resize(at + bytes);
                    std::memcpy(&buffer[at], f.sheet.values + 16 * (i % 4), bytes);
                }
                word(0xFFFF);
                word(0);
                word(0xFFFFFFFFu);
            }
            benchmark::DoNotOptimize(buffer.data());
        };
        // Each side loops over its own batch, so one call is one unit here.
        benchpair::RunPair(state, 1, ours, reference);
    }
}
BENCHMARK(BM_ParameterValueBufferAgainstAVectorFill);

// Each i gives a different layout. For i = 37 the normal has 3 components, the colour 0, the
// texture coordinate 1 + 9 % 4 = 2, and the tangent sits at offset 37 >> 4 = 2.
std::vector<ChannelLayout> Layouts()
{
    std::vector<ChannelLayout> layouts(kLayouts);
    for (int i = 0; i < kLayouts; ++i)
    {
        ChannelLayout& l = layouts[i];
        l.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        l.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, static_cast<uint8_t>(i & 1 ? 3 : 0)};
        l.channels[kShaderChannelColor] = {0, 24, kChannelFormatColor, static_cast<uint8_t>(i & 2 ? 4 : 0)};
        l.channels[kShaderChannelTexCoord0] = {0, 28, kChannelFormatFloat, static_cast<uint8_t>(1 + (i >> 2) % 4)};
        l.channels[kShaderChannelTangent] = {1, static_cast<uint8_t>(i >> 4), kChannelFormatFloat, 4};
    }
    return layouts;
}

// Hashes the raw bytes, so layouts that compare equal must also be equal byte for byte; a field
// that brings in padding would break this.
struct LayoutHash
{
    size_t operator()(const ChannelLayout& l) const
    {
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&l), sizeof(l)));
    }
};

void BM_VertexDeclarationHitsAgainstAnUnorderedMap(benchmark::State& state)
{
    LoggingVertexDeclarationCache cache;
    const std::vector<ChannelLayout> layouts = Layouts();
    // Every layout is requested once and committed before timing, so the measured loop meets only
    // known keys.
    for (const ChannelLayout& l : layouts)
        cache.GetVertexDeclaration(l);
    cache.CommitPending();
    auto ours = [&]
    {
        // 7 and 64 share no factor, so the steps 0, 7, 14 ... 63, 6 reach all 64 layouts before
        // one repeats, without walking them in order.
        for (int i = 0; i < kLookups; ++i)
            benchmark::DoNotOptimize(cache.GetVertexDeclaration(layouts[(i * 7) % kLayouts]));
    };
    {
        const std::vector<ChannelLayout> layouts = Layouts();
        std::unordered_map<ChannelLayout, VertexDeclaration*, LayoutHash> map;
        std::vector<LoggingVertexDeclaration> declarations;
        // The map keeps addresses of the vector's elements; without the reserve, growth would move
        // them and leave those pointers dangling.
        declarations.reserve(kLayouts);
        for (const ChannelLayout& l : layouts)
        {
            declarations.emplace_back(l);
            map.emplace(l, &declarations.back());
        }
        auto reference = [&]
        {
            // No check against end is needed, as every key looked up was inserted above.
            for (int i = 0; i < kLookups; ++i)
                benchmark::DoNotOptimize(map.find(layouts[(i * 7) % kLayouts])->second);
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
BENCHMARK(BM_VertexDeclarationHitsAgainstAnUnorderedMap);
}

BENCHMARK_MAIN();
