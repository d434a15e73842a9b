// bench-deps: OrvanGfxDeviceMetal
// The Metal device's constant blocks for 10,000 draws of 16 vector parameters (each
// draw binds its programs with their values, takes a fresh block and carries it
// forward), against a memcpy of the same bytes into one buffer, in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "bench/BenchPair.h"

namespace
{
// Measures binding and constant upload without issuing a draw. A single World holds the device,
// one vertex program and parameter values that are resolved once, so the timed closure only binds
// them, prepares each draw and presents. The memcpy side moves the same 2,560,000 bytes per call,
// 256 for each of 10,000 draws.
constexpr int kDraws = 10000;
constexpr int kParameters = 16;
constexpr size_t kBlockBytes = kParameters * 16;

// The array length in the shader text must be changed along with kParameters. Under std140 each
// vec4 element takes 16 bytes, which matches the offsets registered in World.
const char* const kSource = "#version 300 es\n#pragma entry vertex xlatMtlMain\n"
                            "layout(std140) uniform vbuffer_0 { vec4 p[16]; };\n"
                            "void main() { gl_Position = p[0]; }\n";

struct Values : ShaderPropertyLookup
{
    std::vector<int32_t> names;
    float data[kParameters][4];
    Values()
    {
        for (int i = 0; i < kParameters; ++i)
        {
            names.push_back(ShaderPropertyName::FromName(("_P" + std::to_string(i)).c_str()));
            // Parameter i holds 4i to 4i + 3, so _P2 is 8, 9, 10, 11.
            for (int c = 0; c < 4; ++c)
                data[i][c] = float(i * 4 + c);
        }
    }
    // The result points into this object's data, so it holds only while the object lives. A name
    // that isn't found gives a default Value.
    Value FindValue(int, int32_t name) const override
    {
        Value v;
        for (int i = 0; i < kParameters; ++i)
            if (names[size_t(i)] == name)
                v.data = data[i], v.count = 1, v.source = kPropertyFromSheet;
        return v;
    }
    Texture FindTexture(int32_t, int) const override { return {}; }
    Value FindBuffer(int32_t) const override { return {}; }
};

struct World
{
    mtl::Ref<mtl::Device> device;
    mtl::Ref<mtl::Bundle> bundle;
    GfxDeviceMetal* metal = nullptr;
    GpuProgram* program = nullptr;
    GpuProgramParameters* params = nullptr;
    std::vector<uint8_t> valueBuffer;
    RenderTargetSetup setup;
    World()
    {
        mtl::Device::Options o;
        device = mtl::Make<mtl::Device>(o);
        bundle = mtl::Bundle::Load();
        // The hooks below capture nothing and reach the World through this static. It is set once,
        // to the first World built, so there must be only one and it must stay alive.
        static World* self = this;
        GfxDeviceMetalShell& shell = GetGfxDeviceMetalShell();
        shell.bundle = [] { return self->bundle.Get(); };
        shell.device = [] { return self->device.Get(); };
        metal = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        program = CreateGpuProgramMetal(kShaderGpuProgramMetalVS, kSource, nullptr);
        params = CreateProgramParameters();
        const int cb = params->AddConstantBuffer("VGlobals", 0, uint32_t(kBlockBytes));
        // _P0 lands at byte 0 and _P15 at 240, which fills the 256-byte block exactly. The names
        // must match those in Values for the lookup to find them.
        for (int i = 0; i < kParameters; ++i)
            params->AddVectorParameter(("_P" + std::to_string(i)).c_str(), i * 16, 0, 0, 4, cb);
        params->Finish();
        Values values;
        // Done once, outside the timing. The benchmark passes a raw pointer to this buffer, so it
        // must not be resized later.
        params->PrepareValues(values, valueBuffer);
        // A render target for the passes the draws open.
        setup.color[0] = metal->CreateRenderColorSurface(0, 64, 64, 1, 1, kTexDim2D, 0, 0);
        setup.colorCount = 1;
        metal->SetRenderTargets(setup);
    }
};

World& GetWorld()
{
    // Never deleted, because the device hooks keep using it for the rest of the process.
    static World* w = new World();
    return *w;
}

void MetalConstantBlocksAgainstMemcpy(benchmark::State& state)
{
    World& w = GetWorld();
    // Only the first stage slot is filled; the remaining ones are null in all three arrays.
    GpuProgram* programs[kShaderStageCount] = {w.program};
    const GpuProgramParameters* params[kShaderStageCount] = {w.params};
    const uint8_t* buffers[kShaderStageCount] = {w.valueBuffer.data()};
    auto ours = [&]
    {
        for (int i = 0; i < kDraws; ++i)
        {
            w.metal->SetShadersThreadable(programs, params, buffers);
            w.metal->BeforeDrawCall();
        }
        // One frame's work: committed, and the ring moves on.
        w.metal->PresentBackBuffer();
        // Sets the targets again after the present, so the next call starts with them bound as the
        // first did.
        w.metal->SetRenderTargets(w.setup);
    };
    {
        // The reference: the same bytes copied block after block into one buffer.
        std::vector<uint8_t> buffer(kDraws * kBlockBytes);
        std::vector<uint8_t> block(kBlockBytes, 7);
        auto reference = [&]
        {
            for (int i = 0; i < kDraws; ++i)
                std::memcpy(buffer.data() + size_t(i) * kBlockBytes, block.data(), kBlockBytes);
            // Nothing else reads the buffer, so without these two lines the compiler could drop
            // the copies.
            benchmark::DoNotOptimize(buffer.data());
            benchmark::ClobberMemory();
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
BENCHMARK(MetalConstantBlocksAgainstMemcpy)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
