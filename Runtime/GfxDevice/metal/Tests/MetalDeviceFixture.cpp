/*
 * Runs a GfxDeviceMetal for a test against a small shell kept in one static object. MakeDevice
 * fills that object, hooks lambdas over it into the device's shell table, creates the device and
 * opens its first frame; the device then calls back for its surfaces, a drawable at the start of a
 * frame, and the present. MakeProgram, UseProgram and DrawTriangles, in that order, record a
 * simple coloured draw, which Commands lets a test inspect. TearDown releases it all and turns
 * rule violations no test took into failures.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceFixture.h"

#include <cstdlib>

namespace metaltest
{
// Built at the first call and kept for the whole run, so what TearDown does not reset carries
// over: a test that changes width and height has to put 64 and 32 back.
Shell& TheShell()
{
    static Shell s;
    return s;
}

namespace
{
    void KeepViolation(const mtl::RuleViolation& v) { TheShell().violations.push_back(v); }

    // The lambdas capture nothing and look the shell up when called, so the table can go in while
    // color and depth are still null.
    void InstallShell()
    {
        GfxDeviceMetalShell& h = GetGfxDeviceMetalShell();
        h.bundle = [] { return TheShell().bundle.Get(); };
        h.device = [] { return TheShell().device.Get(); };
        h.commandQueue = [] { return TheShell().queue.Get(); };
        h.mainColorSurface = [] { return TheShell().color; };
        h.mainDepthSurface = [] { return TheShell().depth; };
        h.screenSize = [](int* w, int* hh) { *w = TheShell().width, *hh = TheShell().height; };
        h.startFrameRendering = [] {
            Shell& s = TheShell();
            ++s.starts;
            s.drawable = s.offscreen ? nullptr : s.layer->NextDrawable();
            mtl::Texture* target = s.drawable ? s.drawable->Texture() : s.offscreen.Get();
            // Only the texture inside the record changes, so the record's pointer stays good while
            // the drawable differs from frame to frame.
            if (s.color && target)
                metalinternal::SetTexture(static_cast<RenderSurfaceMetal*>(s.color)->texture, target);
        };
        h.endFrameRendering = [] {
            Shell& s = TheShell();
            ++s.ends;
            s.drawable = nullptr;
        };
        h.callbackPresent = [](const OrvanFrameStats& stats) {
            Shell& s = TheShell();
            s.lastStats = stats;
            // A shell that draws offscreen has no drawable: the statistics are kept, but presents
            // stays 0.
            if (!s.drawable)
                return;
            if (mtl::Ref<mtl::CommandBuffer> b = CurrentCommandBufferMetal())
            {
                b->PresentDrawable(*s.drawable);
                ++s.presents;
            }
        };
    }
}

void MetalDevice::MakeDevice(uint32_t lag, std::shared_ptr<mtl::Executor> executor, std::vector<std::string> withoutClasses)
{
    Shell& s = TheShell();
    s.violations.clear();
    mtl::SetRuleHandler(&KeepViolation);
    s.starts = s.ends = s.presents = 0;
    s.lastStats = {};
    mtl::Device::Options o;
    o.completionLag = lag;
    o.executor = std::move(executor);
    s.device = mtl::Make<mtl::Device>(o);
    s.queue = s.device->NewCommandQueue();
    s.bundle = mtl::Bundle::Load(withoutClasses);
    s.layer = mtl::Make<mtl::Layer>(*s.device, mtl::PixelFormat::BGRA8Unorm, uint32_t(s.width), uint32_t(s.height));
    // With lag 3 the buffer of frame 1 completes only once frame 4 is committed, yet frame 4 would
    // first need a fourth drawable.
    if (lag >= 3)
    {
        mtl::TextureDescriptor d;
        d.pixelFormat = mtl::PixelFormat::BGRA8Unorm;
        d.width = uint32_t(s.width), d.height = uint32_t(s.height);
        s.offscreen = s.device->NewTexture(d);
    }
    // The creation call takes no arguments; the bundle and the Metal device reach it through this
    // table, so it must be filled first.
    InstallShell();
    device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
    // A bundle lacking a descriptor class ends here. color and depth stay null too, and TearDown
    // skips their block but still releases the rest.
    if (!device)
        return;
    SetGfxDevice(device);
    // The screen's records as the shell keeps them: colour over the drawable, depth of its own.
    s.color = device->AllocRenderSurface(true);
    s.color->width = s.width, s.color->height = s.height, s.color->backBuffer = true;
    s.depth = device->CreateRenderDepthSurface(0, s.width, s.height, 1, kTexDim2D, 2, 0);
    s.depth->backBuffer = true;
    device->StartFrameCommands(s.color, s.depth);
}

void MetalDevice::TearDown()
{
    Shell& s = TheShell();
    if (device)
    {
        if (vertices)
            device->DeleteBuffer(vertices);
        vertices = nullptr;
        GfxRenderSurface* depth = s.depth;
        s.depth->backBuffer = false;
        device->DestroyRenderSurface(depth);
        // The colour record came from AllocRenderSurface, so its platform part and the record
        // itself are given back in two steps.
        device->DestroyRenderSurfacePlatform(s.color);
        device->DeallocRenderSurface(s.color);
        s.color = s.depth = nullptr;
        SetGfxDevice(nullptr);
        delete device;
        device = nullptr;
    }
    s.drawable = nullptr;
    s.offscreen = nullptr;
    s.layer = nullptr;
    s.queue = nullptr;
    s.device = nullptr;
    s.bundle = nullptr;
    GetGfxDeviceMetalShell() = GfxDeviceMetalShell();
    // Removed only after the releases above, so a rule broken while objects go away is still
    // recorded and reported below.
    mtl::SetRuleHandler(nullptr);
    for (const auto& v : s.violations)
        ADD_FAILURE() << "Metal rule broken: " << v.rule << ": " << v.detail;
    s.violations.clear();
}

// Taking the violations also clears them, so TearDown no longer fails the test for those. Only the
// rule names are returned, not the details.
std::vector<std::string> MetalDevice::Broken()
{
    std::vector<std::string> r;
    for (const auto& v : TheShell().violations)
        r.push_back(v.rule);
    TheShell().violations.clear();
    return r;
}

// The pointers lead into the current buffer's own list: use them before recording more or
// committing. After a commit the list is the next buffer's, and without a buffer the result is
// empty.
std::vector<const mtl::Command*> MetalDevice::Commands(mtl::Command::Kind kind) const
{
    std::vector<const mtl::Command*> r;
    if (mtl::CommandBuffer* b = device->CurrentCommandBuffer())
        for (const mtl::Command& c : b->Commands())
            if (c.kind == kind)
                r.push_back(&c);
    return r;
}

namespace
{
    // The uniform block is 64 bytes of matrix plus 16 of colour, 80 in all, and must match the
    // offsets MakeProgram registers. The device looks for the entry point by the name xlatMtlMain.
    const char* const kProgramSource =
        "#version 300 es\n"
        "precision highp float;\n"
        "#pragma entry vertex xlatMtlMain\n"
        "layout(std140) uniform vbuffer_0 { mat4 glstate_matrix_mvp; vec4 _Color; };\n"
        "layout(location = 0) in vec4 position;\n"
        "out vec4 v_color;\n"
        "void main() { v_color = _Color; gl_Position = glstate_matrix_mvp * vec4(position.xyz, 1.0); }\n";
    const char* const kFragmentSource =
        "#version 300 es\n"
        "precision highp float;\n"
        "#pragma entry fragment xlatMtlMain\n"
        "in vec4 v_color;\n"
        "out vec4 color;\n"
        "void main() { color = v_color; }\n";
}

// More than 80 constantBytes only pads the block, which lets a test fill constant buffers quickly;
// fewer would cut off _Color, which ends at byte 80.
MetalDevice::Program MetalDevice::MakeProgram(uint32_t constantBytes)
{
    Program p;
    p.vertex = static_cast<GpuProgramMetal*>(CreateGpuProgramMetal(kShaderGpuProgramMetalVS, kProgramSource, nullptr));
    p.fragment = static_cast<GpuProgramMetal*>(CreateGpuProgramMetal(kShaderGpuProgramMetalFS, kFragmentSource, nullptr));
    p.vertexParams = CreateProgramParameters();
    const int cb = p.vertexParams->AddConstantBuffer("VGlobals", 0, constantBytes);
    p.vertexParams->AddMatrixParameter("glstate_matrix_mvp", 0, 0, 0, 4, 4, cb);
    p.vertexParams->AddVectorParameter("_Color", 64, 0, 0, 4, cb);
    p.vertexParams->Finish();
    p.fragmentParams = CreateProgramParameters();
    p.fragmentParams->Finish();
    AssignChannel(p.channels, kShaderChannelVertex, 12);
    return p;
}

// Goes through the device, so call it before TearDown. Resetting p leaves null pointers rather
// than stale ones.
void MetalDevice::DestroyProgram(Program& p)
{
    device->DestroyGpuProgram(p.vertex);
    device->DestroyGpuProgram(p.fragment);
    DestroyProgramParameters(p.vertexParams);
    DestroyProgramParameters(p.fragmentParams);
    p = Program();
}

namespace
{
    // Answers for _Color alone; the matrix lookup gets an empty Value. It keeps the caller's
    // pointer, so the colour must outlive it.
    struct ColorValue : ShaderPropertyLookup
    {
        const float* color;
        explicit ColorValue(const float* c) : color(c) {}
        Value FindValue(int kind, int32_t name) const override
        {
            Value v;
            if (kind == 1 && name == ShaderPropertyName::FromName("_Color"))
                v.data = color, v.count = 1, v.source = kPropertyFromSheet;
            return v;
        }
        Texture FindTexture(int32_t, int) const override { return {}; }
        Value FindBuffer(int32_t) const override { return {}; }
    };
}

void MetalDevice::UseProgram(const Program& p, const float color[4])
{
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* params[kShaderStageCount] = {};
    programs[kShaderStageVertex] = p.vertex, programs[kShaderStageFragment] = p.fragment;
    params[kShaderStageVertex] = p.vertexParams, params[kShaderStageFragment] = p.fragmentParams;
    std::vector<uint8_t> v, f;
    ColorValue values(color);
    p.vertexParams->PrepareValues(values, v);
    p.fragmentParams->PrepareValues(values, f);
    const uint8_t* buffers[kShaderStageCount] = {};
    buffers[kShaderStageVertex] = v.data(), buffers[kShaderStageFragment] = f.data();
    device->SetShadersThreadable(programs, params, buffers);
}

void MetalDevice::DrawTriangles(const Program& p, int rangeCount, GfxPrimitiveType topology, uint32_t count, uint32_t instances)
{
    if (!vertices)
    {
        vertices = device->CreateVertexBuffer();
        // Two triangles covering the unit square: 6 vertices of 3 floats, 72 bytes. Uploaded once
        // and reused, so only a test's first draw counts as an upload; a count above 6 would run
        // past the data.
        const float data[6 * 3] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
        device->UpdateBuffer(vertices, GfxBuffer::kStatic, 0, sizeof(data), data, 0);
        ChannelLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        declaration = device->GetVertexDeclaration(layout);
    }
    VertexStreamSource stream;
    stream.buffer = vertices, stream.stride = 12;
    // The ranges are identical: two ranges of 6 vertices draw the same square twice, 12 vertices
    // in all, from one stream binding.
    std::vector<DrawBuffersRange> ranges(static_cast<size_t>(rangeCount));
    for (auto& r : ranges)
        r.topology = topology, r.vertexCount = count, r.instanceCount = instances;
    device->DrawBuffers(nullptr, &stream, 1, ranges.data(), rangeCount, declaration, p.channels);
}
}
