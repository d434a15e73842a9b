// The OpenGL ES executor draws into the textures' bytes as Metal would lay them out:
// row 0 at the top, a viewport measured from the top, texture coordinate (0, 0) at
// the first texel, BGRA targets in their own byte order, constants from their offset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/GL/GLContext.h"
#include "Platform/Metal/Metal.h"
#include "Platform/Metal/MetalGLESExecutor.h"

namespace
{
const char* const kShaders = "#version 300 es\n"
                             "precision highp float;\n"
                             "#pragma entry vertex vprog\n"
                             "layout(location = 0) in vec2 position;\n"
                             "layout(location = 1) in vec2 uv;\n"
                             "out vec2 v_uv;\n"
                             "void main() { v_uv = uv; gl_Position = vec4(position, 0.5, 1.0); }\n"
                             "#pragma entry fragment fcolor\n"
                             "layout(std140) uniform fbuffer_0 { vec4 color; };\n"
                             "out vec4 result;\n"
                             "void main() { result = color; }\n"
                             "#pragma entry fragment ftexture\n"
                             "in vec2 v_uv;\n"
                             "uniform sampler2D ftexture_0;\n"
                             "out vec4 result;\n"
                             "void main() { result = texture(ftexture_0, v_uv); }\n";

class MetalGLESExecutor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("LP_NUM_THREADS", "0", 0);
        if (!pal::IsGLAvailable())
            GTEST_SKIP() << "no OpenGL ES here";
        executor = std::make_shared<mtl::GLESExecutor>();
        mtl::Device::Options o;
        o.executor = executor;
        device = mtl::Make<mtl::Device>(o);
        queue = device->NewCommandQueue();
        mtl::Ref<mtl::Error> error;
        library = device->NewLibraryWithSource(kShaders, nullptr, &error);
        ASSERT_TRUE(library);
        mtl::TextureDescriptor t;
        t.pixelFormat = mtl::PixelFormat::BGRA8Unorm, t.width = t.height = 16;
        target = device->NewTexture(t);
        // A quad over the whole target: position, then uv with (0, 0) at the top left.
        const float quad[] = {-1, 1, 0, 0, 1, 1, 1, 0, -1, -1, 0, 1, 1, -1, 1, 1};
        vertices = device->NewBuffer(quad, sizeof(quad), 0);
    }

    mtl::Ref<mtl::RenderPipelineState> Pipeline(const char* fragment)
    {
        auto d = mtl::Make<mtl::RenderPipelineDescriptor>();
        d->vertexFunction = library->NewFunctionWithName("vprog");
        d->fragmentFunction = library->NewFunctionWithName(fragment);
        d->colorAttachments[0]->pixelFormat = mtl::PixelFormat::BGRA8Unorm;
        d->vertexDescriptor = mtl::Make<mtl::VertexDescriptor>();
        d->vertexDescriptor->attributes[0]->format = mtl::VertexFormat::Float2;
        d->vertexDescriptor->attributes[1]->format = mtl::VertexFormat::Float2;
        d->vertexDescriptor->attributes[1]->offset = 8;
        d->vertexDescriptor->layouts[0]->stride = 16;
        mtl::Ref<mtl::Error> error;
        return device->NewRenderPipelineState(*d, &error);
    }

    mtl::Ref<mtl::RenderCommandEncoder> Pass(mtl::CommandBuffer& b, mtl::LoadAction load)
    {
        auto p = mtl::Make<mtl::RenderPassDescriptor>();
        p->colorAttachments[0]->texture = target;
        p->colorAttachments[0]->loadAction = load;
        p->colorAttachments[0]->storeAction = mtl::StoreAction::Store;
        p->colorAttachments[0]->clearColor = {0, 0, 1, 1};
        return b.RenderCommandEncoder(*p);
    }

    // The target's pixel at (x, y) from the top, as B, G, R, A bytes.
    std::vector<int> Pixel(int x, int y)
    {
        uint8_t p[4];
        target->GetBytes(p, 4, {{uint32_t(x), uint32_t(y), 0}, {1, 1, 1}}, 0);
        return {p[0], p[1], p[2], p[3]};
    }

    std::shared_ptr<mtl::GLESExecutor> executor;
    mtl::Ref<mtl::Device> device;
    mtl::Ref<mtl::CommandQueue> queue;
    mtl::Ref<mtl::Library> library;
    mtl::Ref<mtl::Texture> target;
    mtl::Ref<mtl::Buffer> vertices;
};
}

TEST_F(MetalGLESExecutor, ClearsAndDrawsWithConstantsFromTheirOffsetInViewportsFromTheTop)
{
    auto pipeline = Pipeline("fcolor");
    ASSERT_TRUE(pipeline);
    auto constants = device->NewBuffer(512, 0);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    std::memcpy(static_cast<uint8_t*>(constants->Contents()) + 256, red, 16);
    std::memcpy(constants->Contents(), green, 16);
    auto b = queue->CommandBuffer();
    auto e = Pass(*b, mtl::LoadAction::Clear);
    e->SetRenderPipelineState(pipeline.Get());
    e->SetVertexBuffer(vertices.Get(), 0, 0);
    // The top half only: a viewport 16 wide and 8 high at the top.
    e->SetViewport({0, 0, 16, 8, 0, 1});
    e->SetFragmentBuffer(constants.Get(), 256, 0);
    e->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
    // The top-left quadrant again, from the buffer's start.
    e->SetViewport({0, 0, 8, 8, 0, 1});
    e->SetFragmentBuffer(constants.Get(), 0, 0);
    e->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
    e->EndEncoding();
    b->Commit();
    b->WaitUntilCompleted();
    ASSERT_TRUE(executor->IsAvailable());
    EXPECT_EQ(Pixel(2, 2), (std::vector<int>{0, 255, 0, 255})) << "green, top left";
    EXPECT_EQ(Pixel(12, 2), (std::vector<int>{0, 0, 255, 255})) << "red in BGRA order, top right";
    EXPECT_EQ(Pixel(8, 12), (std::vector<int>{255, 0, 0, 255})) << "the clear colour, blue, below";
    // A pass that loads keeps what was there.
    auto again = queue->CommandBuffer();
    Pass(*again, mtl::LoadAction::Load)->EndEncoding();
    again->Commit();
    again->WaitUntilCompleted();
    EXPECT_EQ(Pixel(2, 2), (std::vector<int>{0, 255, 0, 255}));
}

TEST_F(MetalGLESExecutor, ATexturesFirstRowIsSampledAtTheTop)
{
    auto pipeline = Pipeline("ftexture");
    ASSERT_TRUE(pipeline);
    mtl::TextureDescriptor d;
    d.pixelFormat = mtl::PixelFormat::RGBA8Unorm, d.width = 2, d.height = 2;
    auto texture = device->NewTexture(d);
    // Row 0: red, green; row 1: white, black.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255};
    texture->ReplaceRegion({{0, 0, 0}, {2, 2, 1}}, 0, texels, 8);
    mtl::SamplerDescriptor s;
    auto sampler = device->NewSamplerState(s);
    auto b = queue->CommandBuffer();
    auto e = Pass(*b, mtl::LoadAction::Clear);
    e->SetRenderPipelineState(pipeline.Get());
    e->SetVertexBuffer(vertices.Get(), 0, 0);
    e->SetFragmentTexture(texture.Get(), 0);
    e->SetFragmentSamplerState(sampler.Get(), 0);
    e->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
    e->EndEncoding();
    b->Commit();
    b->WaitUntilCompleted();
    EXPECT_EQ(Pixel(3, 3), (std::vector<int>{0, 0, 255, 255})) << "red";
    EXPECT_EQ(Pixel(12, 3), (std::vector<int>{0, 255, 0, 255})) << "green";
    EXPECT_EQ(Pixel(3, 12), (std::vector<int>{255, 255, 255, 255})) << "white";
    EXPECT_EQ(Pixel(12, 12), (std::vector<int>{0, 0, 0, 255})) << "black";
}

TEST_F(MetalGLESExecutor, AnAlphaOnlyTextureSamplesAsBlackWithItsAlpha)
{
    auto pipeline = Pipeline("ftexture");
    ASSERT_TRUE(pipeline);
    mtl::TextureDescriptor d;
    d.pixelFormat = mtl::PixelFormat::A8Unorm, d.width = 2, d.height = 1;
    auto texture = device->NewTexture(d);
    const uint8_t texels[2] = {255, 64};
    texture->ReplaceRegion({{0, 0, 0}, {2, 1, 1}}, 0, texels, 2);
    mtl::SamplerDescriptor s;
    auto sampler = device->NewSamplerState(s);
    auto b = queue->CommandBuffer();
    auto e = Pass(*b, mtl::LoadAction::Clear);
    e->SetRenderPipelineState(pipeline.Get());
    e->SetVertexBuffer(vertices.Get(), 0, 0);
    e->SetFragmentTexture(texture.Get(), 0);
    e->SetFragmentSamplerState(sampler.Get(), 0);
    e->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
    e->EndEncoding();
    b->Commit();
    b->WaitUntilCompleted();
    // (0, 0, 0, a), as Metal samples A8Unorm; not (a, 0, 0, 1) as a red texture would give.
    EXPECT_EQ(Pixel(3, 8), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(12, 8), (std::vector<int>{0, 0, 0, 64}));
}
