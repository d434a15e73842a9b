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
                             "void main() { result = texture(ftexture_0, v_uv); }\n"
                             "#pragma entry fragment fshadow\n"
                             "in vec2 v_uv;\n"
                             "uniform highp sampler2DShadow ftexture_0;\n"
                             "out vec4 result;\n"
                             "void main() { result = vec4(texture(ftexture_0, vec3(v_uv, 0.75))); }\n"
                             "#pragma entry fragment fdepth\n"
                             "in vec2 v_uv;\n"
                             "uniform highp sampler2D ftexture_0;\n"
                             "out vec4 result;\n"
                             "void main() { result = vec4(texture(ftexture_0, v_uv).r); }\n";

// Holds the objects the tests share and three helpers. Pipeline and Pass fit the plain case of one
// BGRA8 colour target; tests that need stencil, another colour format or a resolve fill in the
// descriptors themselves.
class MetalGLESExecutor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Zero makes Mesa's software rasteriser draw without worker threads. It is set before the
        // first GL query, since the driver may read it when it starts, and the last argument of 0
        // leaves a value already in the environment alone.
        setenv("LP_NUM_THREADS", "0", 0);
        // A skip in SetUp also keeps the test body from running, so the members that are still
        // null at this point are never used.
        if (!pal::IsGLAvailable())
            GTEST_SKIP() << "no OpenGL ES here";
        // The fixture keeps its own reference besides the one in the device options, so that a
        // test can still ask the executor about its state after drawing.
        executor = std::make_shared<mtl::GLESExecutor>();
        mtl::Device::Options o;
        o.executor = executor;
        device = mtl::Make<mtl::Device>(o);
        queue = device->NewCommandQueue();
        mtl::Ref<mtl::Error> error;
        library = device->NewLibraryWithSource(kShaders, nullptr, &error);
        // A fatal failure here stops the test before its body, so later code can use the library
        // without checking it again.
        ASSERT_TRUE(library);
        mtl::TextureDescriptor t;
        // With 16 pixels across clip space from -1 to 1, one pixel is 0.125 wide and the
        // half-target viewports fall on whole pixels.
        t.pixelFormat = mtl::PixelFormat::BGRA8Unorm, t.width = t.height = 16;
        target = device->NewTexture(t);
        // A quad over the whole target: position, then uv with (0, 0) at the top left.
        const float quad[] = {-1, 1, 0, 0, 1, 1, 1, 0, -1, -1, 0, 1, 1, -1, 1, 1};
        // Four vertices of four floats, 16 bytes each. The order top left, top right, bottom left,
        // bottom right is what a four-vertex triangle strip needs to fill the rectangle; swapping
        // the last two would leave a gap.
        vertices = device->NewBuffer(quad, sizeof(quad), 0);
    }

    // Pairs vprog with the named fragment entry for a BGRA8 target. The error object is dropped,
    // so a failure shows only as a null result, which callers must assert before they draw.
    mtl::Ref<mtl::RenderPipelineState> Pipeline(const char* fragment, bool depth = false)
    {
        auto d = mtl::Make<mtl::RenderPipelineDescriptor>();
        // Set only on request, because a Metal pipeline's attachment formats have to agree with
        // those of the pass it is used in.
        if (depth)
            d->depthAttachmentPixelFormat = mtl::PixelFormat::Depth32Float;
        d->vertexFunction = library->NewFunctionWithName("vprog");
        d->fragmentFunction = library->NewFunctionWithName(fragment);
        d->colorAttachments[0]->pixelFormat = mtl::PixelFormat::BGRA8Unorm;
        d->vertexDescriptor = mtl::Make<mtl::VertexDescriptor>();
        d->vertexDescriptor->attributes[0]->format = mtl::VertexFormat::Float2;
        d->vertexDescriptor->attributes[1]->format = mtl::VertexFormat::Float2;
        // The uv follows the two position floats, 2 * 4 = 8 bytes in, and the next vertex starts
        // at 16. These numbers must change together with the quad's layout and the shader's
        // attribute locations 0 and 1.
        d->vertexDescriptor->attributes[1]->offset = 8;
        d->vertexDescriptor->layouts[0]->stride = 16;
        mtl::Ref<mtl::Error> error;
        return device->NewRenderPipelineState(*d, &error);
    }

    // Starts a pass on the shared target alone, with no depth or stencil. The caller must end the
    // returned encoder before starting another on the same command buffer.
    mtl::Ref<mtl::RenderCommandEncoder> Pass(mtl::CommandBuffer& b, mtl::LoadAction load)
    {
        auto p = mtl::Make<mtl::RenderPassDescriptor>();
        p->colorAttachments[0]->texture = target;
        p->colorAttachments[0]->loadAction = load;
        p->colorAttachments[0]->storeAction = mtl::StoreAction::Store;
        // Opaque blue, given as R, G, B, A, so an untouched pixel reads back as {255, 0, 0, 255}.
        // It matters only when the load action is Clear.
        p->colorAttachments[0]->clearColor = {0, 0, 1, 1};
        return b.RenderCommandEncoder(*p);
    }

    // The target's pixel at (x, y) from the top, as B, G, R, A bytes.
    std::vector<int> Pixel(int x, int y)
    {
        // One 4-byte pixel is copied out of a 1 by 1 region, so the row stride is 4 as well. Call
        // this only after WaitUntilCompleted, or the drawing may not have reached the texture yet.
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

// Two draws share one constants buffer at different offsets and overlap in the top-left quadrant,
// so each probed pixel tells which offset and which viewport its draw used.
TEST_F(MetalGLESExecutor, ClearsAndDrawsWithConstantsFromTheirOffsetInViewportsFromTheTop)
{
    auto pipeline = Pipeline("fcolor");
    ASSERT_TRUE(pipeline);
    auto constants = device->NewBuffer(512, 0);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    // Red sits at byte 256 and green at byte 0. If the offset were ignored, the first draw would
    // come out green and the top-right check would fail. OpenGL ES 3.0 lets an implementation
    // demand uniform offset alignment of up to 256, so a smaller offset might not bind.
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
    // Only the offset changes between the two draws. Each draw has to use the binding in force
    // when it was encoded, not the last one set in the pass.
    e->SetFragmentBuffer(constants.Get(), 0, 0);
    e->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
    e->EndEncoding();
    b->Commit();
    b->WaitUntilCompleted();
    ASSERT_TRUE(executor->IsAvailable());
    // Both viewports cover (2, 2). With no depth test the later draw wins, so green replaces red.
    EXPECT_EQ(Pixel(2, 2), (std::vector<int>{0, 255, 0, 255})) << "green, top left";
    EXPECT_EQ(Pixel(12, 2), (std::vector<int>{0, 0, 255, 255})) << "red in BGRA order, top right";
    // Row 12 lies below the 8-row viewport. Measured from the bottom, as GL does, the first
    // viewport would cover rows 8 to 15 and this pixel would be red.
    EXPECT_EQ(Pixel(8, 12), (std::vector<int>{255, 0, 0, 255})) << "the clear colour, blue, below";
    // A pass that loads keeps what was there.
    auto again = queue->CommandBuffer();
    // Nothing is drawn, so only the load and store actions can affect the target. Had the load
    // cleared instead, (2, 2) would turn blue.
    Pass(*again, mtl::LoadAction::Load)->EndEncoding();
    again->Commit();
    again->WaitUntilCompleted();
    EXPECT_EQ(Pixel(2, 2), (std::vector<int>{0, 255, 0, 255}));
}

// Four different texels make any flip or channel swap visible: a vertical flip would put white
// where red is expected, and a horizontal one green.
TEST_F(MetalGLESExecutor, ATexturesFirstRowIsSampledAtTheTop)
{
    auto pipeline = Pipeline("ftexture");
    ASSERT_TRUE(pipeline);
    mtl::TextureDescriptor d;
    d.pixelFormat = mtl::PixelFormat::RGBA8Unorm, d.width = 2, d.height = 2;
    auto texture = device->NewTexture(d);
    // Row 0: red, green; row 1: white, black.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255};
    // Two RGBA texels of 4 bytes make the row stride 8.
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
    // Each texel covers 8 by 8 pixels. The centre of pixel 3 samples at 3.5 / 16 = 0.22, in the
    // first texel, and that of pixel 12 at 12.5 / 16 = 0.78, in the second. The red texel's bytes
    // 255, 0, 0, 255 come back as 0, 0, 255, 255 because the target is BGRA.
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
    // One byte per texel, so the row of two takes 2 bytes.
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
    // The pipeline asks for no blending, so the sampled alpha is stored as it is: 64 / 255 in, 64
    // out. The zero in the blue byte also shows that the quad replaced the blue clear colour.
    EXPECT_EQ(Pixel(12, 8), (std::vector<int>{0, 0, 0, 64}));
}

// Depth lives from pass to pass (loaded, not cleared) and samples both raw and with a comparison.
TEST_F(MetalGLESExecutor, ADepthTextureKeepsItsDepthsFromPassToPassAndSamplesRawOrCompared)
{
    // The depth flag gives the pipeline the depth format of the texture attached below.
    auto writeDepth = Pipeline("fcolor", true);
    ASSERT_TRUE(writeDepth);
    mtl::TextureDescriptor t;
    t.pixelFormat = mtl::PixelFormat::Depth32Float, t.width = t.height = 16;
    auto depth = device->NewTexture(t);
    mtl::DepthStencilDescriptor dd;
    // Less is strict: a fragment at 0.5 passes against the cleared 1.0 but fails against a stored
    // 0.5, which is what holds back the second quad.
    dd.depthCompareFunction = mtl::CompareFunction::Less;
    dd.depthWriteEnabled = true;
    auto less = device->NewDepthStencilState(dd);
    // The second state differs only in not writing, so pass 2 tests the stored depths and leaves
    // the right half at 1.0 for the sampling checks.
    dd.depthWriteEnabled = false;
    auto lessNoWrite = device->NewDepthStencilState(dd);
    auto constants = device->NewBuffer(256, 0);
    const float red[4] = {1, 0, 0, 1};
    std::memcpy(constants->Contents(), red, 16);
    // Like Pass, but with the depth texture attached. Colour is cleared whatever the load argument
    // says; that argument steers depth alone. Red from pass 1 is therefore gone in pass 2, and a
    // blue left half can only mean that the second quad was rejected there.
    auto depthPass = [&](mtl::CommandBuffer& b, mtl::LoadAction load) {
        auto p = mtl::Make<mtl::RenderPassDescriptor>();
        p->colorAttachments[0]->texture = target;
        p->colorAttachments[0]->loadAction = mtl::LoadAction::Clear;
        p->colorAttachments[0]->storeAction = mtl::StoreAction::Store;
        p->colorAttachments[0]->clearColor = {0, 0, 1, 1};
        p->depthAttachment->texture = depth;
        p->depthAttachment->loadAction = load;
        // Without Store, Metal may discard the depths at the end of the pass, and both the later
        // load and the sampling would read undefined values.
        p->depthAttachment->storeAction = mtl::StoreAction::Store;
        p->depthAttachment->clearDepth = 1.0;
        return b.RenderCommandEncoder(*p);
    };
    auto b = queue->CommandBuffer();
    // Pass 1: the quad at depth 0.5 over the left half.
    auto e = depthPass(*b, mtl::LoadAction::Clear);
    e->SetRenderPipelineState(writeDepth.Get());
    e->SetDepthStencilState(less.Get());
    e->SetVertexBuffer(vertices.Get(), 0, 0);
    e->SetFragmentBuffer(constants.Get(), 0, 0);
    e->SetViewport({0, 0, 8, 16, 0, 1});
    e->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
    e->EndEncoding();
    // Pass 2 loads the depths: the same quad over the whole target passes "less" only on the right
    // (and writes no depth).
    e = depthPass(*b, mtl::LoadAction::Load);
    e->SetRenderPipelineState(writeDepth.Get());
    e->SetDepthStencilState(lessNoWrite.Get());
    e->SetVertexBuffer(vertices.Get(), 0, 0);
    e->SetFragmentBuffer(constants.Get(), 0, 0);
    // No viewport was set on this encoder, so it starts with the whole target. Were the 8-wide
    // viewport of pass 1 still in force, pixel (12, 8) would stay blue.
    e->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
    e->EndEncoding();
    b->Commit();
    b->WaitUntilCompleted();
    EXPECT_EQ(Pixel(3, 8), (std::vector<int>{255, 0, 0, 255})) << "left: the loaded depth holds the second quad back";
    EXPECT_EQ(Pixel(12, 8), (std::vector<int>{0, 0, 255, 255})) << "right: nothing in front";

    // Sampled: raw depth (0.5 left, 1 right), and compared with 0.75 (1 where 0.75 is not behind).
    mtl::SamplerDescriptor s;
    // OpenGL ES 3.0 counts a depth texture read without comparison as incomplete under linear
    // filtering, so the fdepth round also covers how the executor deals with this filter. Target
    // and texture are both 16 wide, so each pixel centre falls on a texel centre and neighbours
    // don't mix in.
    s.minFilter = s.magFilter = mtl::SamplerMinMagFilter::Linear;
    auto sampler = device->NewSamplerState(s);
    // The same texture and sampler serve both rounds; only the shader's sampler type, sampler2D or
    // sampler2DShadow, selects the raw or the compared read.
    for (const char* entry : {"fdepth", "fshadow"})
    {
        auto pipeline = Pipeline(entry);
        ASSERT_TRUE(pipeline);
        auto c = queue->CommandBuffer();
        auto f = Pass(*c, mtl::LoadAction::Clear);
        f->SetRenderPipelineState(pipeline.Get());
        f->SetVertexBuffer(vertices.Get(), 0, 0);
        f->SetFragmentTexture(depth.Get(), 0);
        f->SetFragmentSamplerState(sampler.Get(), 0);
        f->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
        f->EndEncoding();
        c->Commit();
        c->WaitUntilCompleted();
        const bool raw = std::strcmp(entry, "fdepth") == 0;
        // The expected values are those of a less-or-equal comparison. On the left 0.75 <= 0.5
        // fails and gives 0; on the right 0.75 <= 1.0 holds and gives 255. Read raw, the right
        // half's depth of 1.0 gives 255 too.
        const int left = raw ? 128 : 0, right = 255;
        // The shader's z of 0.5 must be stored as 0.5, since Metal's clip depth runs from 0 to 1.
        // GL's default range of -1 to 1 would store 0.75 and read back about 191. As 0.5 * 255 =
        // 127.5 may round either way, the check allows 1.
        EXPECT_NEAR(Pixel(3, 8)[0], left, 1) << entry;
        EXPECT_EQ(Pixel(12, 8)[0], right) << entry;
    }
}

// A stencil mask: the first quad writes the reference where it draws, the second draws only
// where the stencil equals the reference, and a face whose write mask is 0 leaves it alone.
TEST_F(MetalGLESExecutor, TheStencilStateAndReferenceMaskLaterDraws)
{
    auto d = mtl::Make<mtl::RenderPipelineDescriptor>();
    // Depth and stencil share one packed texture, so both formats name the same value, and the
    // pass below attaches that texture twice.
    d->depthAttachmentPixelFormat = d->stencilAttachmentPixelFormat = mtl::PixelFormat::Depth32Float_Stencil8;
    d->vertexFunction = library->NewFunctionWithName("vprog");
    d->fragmentFunction = library->NewFunctionWithName("fcolor");
    d->colorAttachments[0]->pixelFormat = mtl::PixelFormat::BGRA8Unorm;
    d->vertexDescriptor = mtl::Make<mtl::VertexDescriptor>();
    d->vertexDescriptor->attributes[0]->format = mtl::VertexFormat::Float2;
    d->vertexDescriptor->attributes[1]->format = mtl::VertexFormat::Float2;
    d->vertexDescriptor->attributes[1]->offset = 8;
    d->vertexDescriptor->layouts[0]->stride = 16;
    mtl::Ref<mtl::Error> error;
    auto pipeline = device->NewRenderPipelineState(*d, &error);
    ASSERT_TRUE(pipeline);
    mtl::TextureDescriptor t;
    t.pixelFormat = mtl::PixelFormat::Depth32Float_Stencil8, t.width = t.height = 16;
    auto depthStencil = device->NewTexture(t);
    // Builds a state whose stencil settings alone decide the outcome: the depth test passes
    // everywhere, and both faces use the same descriptor, so the quad's winding makes no
    // difference.
    auto stencilState = [&](mtl::CompareFunction compare, mtl::StencilOperation pass, uint32_t writeMask) {
        auto face = mtl::Make<mtl::StencilDescriptor>();
        face->stencilCompareFunction = compare;
        face->depthStencilPassOperation = pass;
        face->writeMask = writeMask;
        mtl::DepthStencilDescriptor dd;
        dd.depthCompareFunction = mtl::CompareFunction::Always;
        dd.frontFaceStencil = dd.backFaceStencil = face;
        return device->NewDepthStencilState(dd);
    };
    auto write = stencilState(mtl::CompareFunction::Always, mtl::StencilOperation::Replace, 0xFF);
    // Replace with a write mask of 0 still draws colour but changes no stencil bits, which sets it
    // apart from a state that rejects fragments.
    auto writeNothing = stencilState(mtl::CompareFunction::Always, mtl::StencilOperation::Replace, 0);
    auto equal = stencilState(mtl::CompareFunction::Equal, mtl::StencilOperation::Keep, 0xFF);
    auto constants = device->NewBuffer(512, 0);
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1};
    std::memcpy(constants->Contents(), red, 16);
    std::memcpy(static_cast<uint8_t*>(constants->Contents()) + 256, green, 16);
    auto b = queue->CommandBuffer();
    auto p = mtl::Make<mtl::RenderPassDescriptor>();
    p->colorAttachments[0]->texture = target;
    p->colorAttachments[0]->loadAction = mtl::LoadAction::Clear;
    p->colorAttachments[0]->storeAction = mtl::StoreAction::Store;
    p->colorAttachments[0]->clearColor = {0, 0, 1, 1};
    p->depthAttachment->texture = p->stencilAttachment->texture = depthStencil;
    p->depthAttachment->loadAction = p->stencilAttachment->loadAction = mtl::LoadAction::Clear;
    // Zero differs from both references used below, so pixels the first quad misses cannot pass
    // the later Equal test.
    p->stencilAttachment->clearStencil = 0;
    auto e = b->RenderCommandEncoder(*p);
    e->SetRenderPipelineState(pipeline.Get());
    e->SetVertexBuffer(vertices.Get(), 0, 0);
    // Reference 1 into the left half (red).
    e->SetDepthStencilState(write.Get());
    e->SetStencilReferenceValue(1);
    e->SetFragmentBuffer(constants.Get(), 0, 0);
    e->SetViewport({0, 0, 8, 16, 0, 1});
    // The comparison is Always, so columns 0 to 7 become red and their stencil becomes 1; columns
    // 8 to 15 keep 0.
    e->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
    // Reference 2 over the top half with nothing written: the stencil stays as it was.
    e->SetDepthStencilState(writeNothing.Get());
    e->SetStencilReferenceValue(2);
    e->SetViewport({0, 0, 16, 8, 0, 1});
    // The constants are still bound at offset 0, so this quad is red as well. If the mask were
    // ignored, rows 0 to 7 would hold 2 and the green quad would miss them.
    e->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
    // Green over everything where the stencil is 1.
    e->SetDepthStencilState(equal.Get());
    // The reference belongs to the encoder, not to the depth-stencil state, so it has to go back
    // from 2 to 1 by hand. Otherwise nothing would match and no green would appear.
    e->SetStencilReferenceValue(1);
    e->SetFragmentBuffer(constants.Get(), 256, 0);
    // The top-half viewport is still in force, so it is widened again; without this the lower-left
    // check would find red.
    e->SetViewport({0, 0, 16, 16, 0, 1});
    e->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
    e->EndEncoding();
    b->Commit();
    b->WaitUntilCompleted();
    ASSERT_TRUE(executor->IsAvailable());
    EXPECT_EQ(Pixel(3, 12), (std::vector<int>{0, 255, 0, 255})) << "left, below: the mask lets green through";
    EXPECT_EQ(Pixel(3, 3), (std::vector<int>{0, 255, 0, 255})) << "left, above: the unwritten reference 2 changed nothing";
    EXPECT_EQ(Pixel(12, 12), (std::vector<int>{255, 0, 0, 255})) << "right, below: outside the mask, the clear colour (blue)";
    // Stencil is 0 here, so green is refused and the red of the second quad remains. That shows
    // the draw with mask 0 did put down colour.
    EXPECT_EQ(Pixel(12, 3), (std::vector<int>{0, 0, 255, 255})) << "right, above: the second quad's red, outside the mask";
}

// A half-float target keeps values past 1 and below 0, stored as halves the way Metal
// lays RGBA16Float out, and a later pass samples them back.
TEST_F(MetalGLESExecutor, AHalfFloatTargetKeepsValuesOutsideZeroToOneAndSamplesThem)
{
    mtl::TextureDescriptor t;
    t.pixelFormat = mtl::PixelFormat::RGBA16Float, t.width = t.height = 4;
    auto floats = device->NewTexture(t);
    auto d = mtl::Make<mtl::RenderPipelineDescriptor>();
    d->vertexFunction = library->NewFunctionWithName("vprog");
    d->fragmentFunction = library->NewFunctionWithName("fcolor");
    // Pipeline always asks for BGRA8, so this one is assembled by hand to match the half-float
    // target.
    d->colorAttachments[0]->pixelFormat = mtl::PixelFormat::RGBA16Float;
    d->vertexDescriptor = mtl::Make<mtl::VertexDescriptor>();
    d->vertexDescriptor->attributes[0]->format = mtl::VertexFormat::Float2;
    d->vertexDescriptor->attributes[1]->format = mtl::VertexFormat::Float2;
    d->vertexDescriptor->attributes[1]->offset = 8;
    d->vertexDescriptor->layouts[0]->stride = 16;
    mtl::Ref<mtl::Error> error;
    auto pipeline = device->NewRenderPipelineState(*d, &error);
    ASSERT_TRUE(pipeline);
    auto constants = device->NewBuffer(256, 0);
    // One value above 1, one below 0 and two within the range. A half float holds all four
    // exactly, so the stored bits can be compared without a tolerance.
    const float color[4] = {2.5f, 0.25f, -1.0f, 1.0f};
    std::memcpy(constants->Contents(), color, 16);
    auto b = queue->CommandBuffer();
    auto p = mtl::Make<mtl::RenderPassDescriptor>();
    p->colorAttachments[0]->texture = floats;
    p->colorAttachments[0]->loadAction = mtl::LoadAction::Clear;
    p->colorAttachments[0]->storeAction = mtl::StoreAction::Store;
    auto e = b->RenderCommandEncoder(*p);
    e->SetRenderPipelineState(pipeline.Get());
    e->SetVertexBuffer(vertices.Get(), 0, 0);
    e->SetFragmentBuffer(constants.Get(), 0, 0);
    e->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
    e->EndEncoding();
    // The float texture drawn over the 8-bit target: red clamps, green is a quarter.
    auto sampling = Pipeline("ftexture");
    ASSERT_TRUE(sampling);
    mtl::SamplerDescriptor s;
    auto sampler = device->NewSamplerState(s);
    // This pass goes into the same command buffer, so the sampling draw relies on the float pass
    // before it having been carried out first and stored.
    auto e2 = Pass(*b, mtl::LoadAction::Clear);
    e2->SetRenderPipelineState(sampling.Get());
    e2->SetVertexBuffer(vertices.Get(), 0, 0);
    e2->SetFragmentTexture(floats.Get(), 0);
    e2->SetFragmentSamplerState(sampler.Get(), 0);
    e2->DrawPrimitives(mtl::PrimitiveType::TriangleStrip, 0, 4);
    e2->EndEncoding();
    b->Commit();
    b->WaitUntilCompleted();
    ASSERT_TRUE(executor->IsAvailable());
    uint16_t halves[4] = {};
    // Four halves of 2 bytes make a row stride of 8. The quad filled the texture with one colour,
    // so any pixel would do.
    floats->GetBytes(halves, 8, {{1, 2, 0}, {1, 1, 1}}, 0);
    // 0x4100 has exponent bits 16 and mantissa 256, which gives 2^(16 - 15) * (1 + 256 / 1024) =
    // 2.5. A target that clamped to 1 would hold 0x3C00 instead.
    EXPECT_EQ(halves[0], 0x4100u) << "2.5";
    EXPECT_EQ(halves[1], 0x3400u) << "0.25";
    // The top bit is the sign and the rest is the pattern of 1.0, so a clamp at 0 would lose this
    // value.
    EXPECT_EQ(halves[2], 0xBC00u) << "-1";
    EXPECT_EQ(halves[3], 0x3C00u) << "1";
    const std::vector<int> px = Pixel(8, 8);
    EXPECT_EQ(px[0], 0) << "blue (-1 clamped)";
    // 0.25 * 255 = 63.75, which rounds to 64; the tolerance leaves room for conversion
    // differences.
    EXPECT_NEAR(px[1], 64, 1) << "green";
    EXPECT_EQ(px[2], 255) << "red (2.5 clamped)";
}

// A multisampled target is drawn with its samples: a triangle's slanted edge resolves into
// partly covered pixels, which single-sample drawing never makes, and a later pass that loads
// the target finds the samples as they were.
TEST_F(MetalGLESExecutor, AMultisampledTargetKeepsItsSamplesAndResolvesEdgesToPartialCover)
{
    mtl::TextureDescriptor t;
    t.pixelFormat = mtl::PixelFormat::BGRA8Unorm, t.width = t.height = 16;
    t.textureType = mtl::TextureType::Type2DMultisample, t.sampleCount = 4;
    auto samples = device->NewTexture(t);
    // The descriptor is reused for a second texture with one sample per pixel, because a resolve
    // writes to a single-sample texture.
    t.textureType = mtl::TextureType::Type2D, t.sampleCount = 1;
    auto again = device->NewTexture(t);
    auto pipeline = Pipeline("fcolor");
    ASSERT_TRUE(pipeline);
    auto constants = device->NewBuffer(256, 0);
    const float white[4] = {1, 1, 1, 1};
    std::memcpy(constants->Contents(), white, 16);
    // A triangle over the upper left half, its long edge slanted across the target.
    const float triangle[] = {-1, 1, 0, 0, 0.6f, 1, 0, 0, -1, -1, 0, 0};
    // In pixels the long edge runs from x = (0.6 + 1) * 8 = 12.8 at the top to x = 0 at the
    // bottom, moving 0.8 pixels per row, so it cuts through pixels all the way down. The uv values
    // are zero because fcolor does not read them.
    auto corners = device->NewBuffer(triangle, sizeof(triangle), 0);

    auto b = queue->CommandBuffer();
    auto resolveInto = [&](mtl::Texture* into, mtl::LoadAction load) {
        auto p = mtl::Make<mtl::RenderPassDescriptor>();
        p->colorAttachments[0]->texture = samples;
        // The argument is a plain pointer whose owner is elsewhere, so the descriptor's reference
        // takes a retain of its own.
        p->colorAttachments[0]->resolveTexture = mtl::Ref<mtl::Texture>::Retained(into);
        p->colorAttachments[0]->loadAction = load;
        // Both halves of this action are needed: the resolve fills the texture that is read back,
        // and the store keeps the samples for the second pass to load.
        p->colorAttachments[0]->storeAction = mtl::StoreAction::StoreAndMultisampleResolve;
        p->colorAttachments[0]->clearColor = {0, 0, 0, 1};
        return b->RenderCommandEncoder(*p);
    };
    auto e = resolveInto(target.Get(), mtl::LoadAction::Clear);
    e->SetRenderPipelineState(pipeline.Get());
    e->SetVertexBuffer(corners.Get(), 0, 0);
    e->SetFragmentBuffer(constants.Get(), 0, 0);
    e->DrawPrimitives(mtl::PrimitiveType::Triangle, 0, 3);
    e->EndEncoding();
    // With no draws, the second texture can only receive what was loaded from the samples. If they
    // had been cleared or dropped, it would not match the first.
    resolveInto(again.Get(), mtl::LoadAction::Load)->EndEncoding();
    b->Commit();
    b->WaitUntilCompleted();
    ASSERT_TRUE(executor->IsAvailable());

    // Pixel (0, 0) lies well inside the triangle and (15, 15) well outside, so full and zero cover
    // must resolve to pure white and the clear colour.
    EXPECT_EQ(Pixel(0, 0), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(15, 15), (std::vector<int>{0, 0, 0, 255}));
    int partial = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const int v = Pixel(x, y)[0];
            // White over black gives greys only, so one channel is enough. With 4 samples, a pixel
            // with 1, 2 or 3 of them covered averages to about 64, 128 or 191.
            partial += v > 0 && v < 255;
        }
    // The edge crosses 16 rows, so asking for 8 partly covered pixels leaves room for differing
    // sample positions, while single-sample drawing would give 0.
    EXPECT_GE(partial, 8);
    std::vector<uint8_t> first(16 * 16 * 4), second(16 * 16 * 4);
    // 16 pixels of 4 bytes make the row stride 64, and 16 rows fill the 1024-byte vectors exactly.
    target->GetBytes(first.data(), 64, {{0, 0, 0}, {16, 16, 1}}, 0);
    again->GetBytes(second.data(), 64, {{0, 0, 0}, {16, 16, 1}}, 0);
    EXPECT_EQ(first, second);
}
