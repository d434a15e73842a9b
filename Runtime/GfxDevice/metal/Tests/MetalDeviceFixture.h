#pragma once
// A Metal device over the stand-in with a small shell of its own: a layer of three
// drawables, the screen's colour record following the drawable of each frame, a depth
// record, and presents that schedule the drawable on the frame's command buffer.
// Every broken Metal rule fails the test unless the test takes it. With a completion lag of
// three or more all three drawables would be held by buffers waiting for later ones, so such
// a shell draws into a texture of its own and presents nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalInternal.h"

namespace metaltest
{
struct Shell
{
    mtl::Ref<mtl::Bundle> bundle;
    mtl::Ref<mtl::Device> device;
    mtl::Ref<mtl::CommandQueue> queue;
    mtl::Ref<mtl::Layer> layer;
    mtl::Ref<mtl::Drawable> drawable;
    mtl::Ref<mtl::Texture> offscreen;
    GfxRenderSurface* color = nullptr;
    GfxRenderSurface* depth = nullptr;
    int width = 64, height = 32;
    int starts = 0, ends = 0, presents = 0;
    OrvanFrameStats lastStats = {};   // as the last present handed them over
    std::vector<mtl::RuleViolation> violations;
};
Shell& TheShell();

class MetalDevice : public ::testing::Test
{
protected:
    // lag: buffers complete only after this many later ones were committed.
    void MakeDevice(uint32_t lag = 0, std::shared_ptr<mtl::Executor> executor = nullptr, std::vector<std::string> withoutClasses = {});
    void TearDown() override;
    // The rules broken since the last call, forgotten then.
    std::vector<std::string> Broken();
    // Commands of the current command buffer of one kind.
    std::vector<const mtl::Command*> Commands(mtl::Command::Kind kind) const;
    // A program in the stand-in's dialect with one constant buffer of `size` bytes holding the
    // matrix "glstate_matrix_mvp" at 0 and a float4 "_Color" at 64.
    struct Program
    {
        GpuProgramMetal* vertex = nullptr;
        GpuProgramMetal* fragment = nullptr;
        GpuProgramParameters* vertexParams = nullptr;
        GpuProgramParameters* fragmentParams = nullptr;
        ChannelAssignments channels;
    };
    Program MakeProgram(uint32_t constantBytes = 80);
    void DestroyProgram(Program& p);
    // Binds the program with _Color given; draws `vertices` vertices of a quad buffer.
    void UseProgram(const Program& p, const float color[4]);
    void DrawTriangles(const Program& p, int rangeCount = 1, GfxPrimitiveType topology = kPrimitiveTriangles, uint32_t vertices = 3,
                       uint32_t instances = 0);
    void Present() { device->PresentBackBuffer(); }

    GfxDeviceMetal* device = nullptr;
    VertexBuffer* vertices = nullptr;
    VertexDeclaration* declaration = nullptr;
};
}
