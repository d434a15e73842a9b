// The Metal stand-in: objects live exactly as long as their references, the bundle
// answers the descriptor classes, resources and libraries check what they are given,
// encoders report every broken rule, committed buffers run in order on the GPU
// timeline (late, when asked, reading buffers as they are then), and the layer
// gives out at most three drawables.
#include <gtest/gtest.h>

#include <future>

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Metal/Metal.h"

namespace
{
// Kept at namespace scope so that the free function Keep, installed as the rule handler, can reach
// it. Violations stay in the order they were reported, which the tests that compare whole lists
// rely on.
std::vector<mtl::RuleViolation> g_Violations;
void Keep(const mtl::RuleViolation& v) { g_Violations.push_back(v); }

// Every test starts with no violation kept; one it does not expect fails it.
class MetalStandIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Violations.clear();
        // The handler is shared by the whole process, so the previous one is remembered here and
        // put back in TearDown.
        m_Previous = mtl::SetRuleHandler(&Keep);
    }
    void TearDown() override
    {
        mtl::SetRuleHandler(m_Previous);
        for (const auto& v : g_Violations)
            ADD_FAILURE() << "unexpected: " << v.rule << ": " << v.detail;
    }
    // The rules broken since the last call, forgotten then.
    std::vector<std::string> Broken()
    {
        // Takes the rule names in report order and empties the list. A test that provokes a
        // violation has to call this before it ends, or TearDown counts the leftovers as
        // unexpected. An empty result means that nothing was reported since the last call.
        std::vector<std::string> r;
        for (const auto& v : g_Violations)
            r.push_back(v.rule);
        g_Violations.clear();
        return r;
    }
    // With a lag of n, a committed buffer runs only after n later commits or when something waits
    // for it. Tests that need to act between commit and execution pass a lag.
    mtl::Ref<mtl::Device> MakeDevice(uint32_t lag = 0, std::shared_ptr<mtl::Executor> executor = nullptr)
    {
        mtl::Device::Options o;
        o.completionLag = lag;
        o.executor = std::move(executor);
        return mtl::Make<mtl::Device>(o);
    }
    mtl::Ref<mtl::Texture> Target(mtl::Device& d, uint32_t w, uint32_t h, mtl::PixelFormat f = mtl::PixelFormat::BGRA8Unorm)
    {
        mtl::TextureDescriptor t;
        t.pixelFormat = f, t.width = w, t.height = h;
        return d.NewTexture(t);
    }
    mtl::Ref<mtl::RenderPassDescriptor> Pass(mtl::Texture* color)
    {
        auto p = mtl::Make<mtl::RenderPassDescriptor>();
        // The caller keeps its own reference and the descriptor takes another, so a pass built
        // from target.Get() does not use up the test's reference.
        p->colorAttachments[0]->texture = mtl::Ref<mtl::Texture>::Retained(color);
        p->colorAttachments[0]->loadAction = mtl::LoadAction::Clear;
        p->colorAttachments[0]->storeAction = mtl::StoreAction::Store;
        return p;
    }
    // Compiles kSource and builds a pipeline from its two entries. The error is not passed on, so
    // a caller learns of a failure only from an empty result.
    mtl::Ref<mtl::RenderPipelineState> Pipeline(mtl::Device& d, bool vertexStream = false)
    {
        mtl::Ref<mtl::Error> error;
        auto library = d.NewLibraryWithSource(kSource, nullptr, &error);
        auto p = mtl::Make<mtl::RenderPipelineDescriptor>();
        p->vertexFunction = library->NewFunctionWithName("xlatMtlMain");
        p->fragmentFunction = library->NewFunctionWithName("fshader");
        p->colorAttachments[0]->pixelFormat = mtl::PixelFormat::BGRA8Unorm;
        if (vertexStream)
        {
            p->vertexDescriptor = mtl::Make<mtl::VertexDescriptor>();
            // One Float3 takes 12 bytes, which is also the stride, so the vertices are packed. The
            // bounds cases below depend on this: a 36-byte buffer holds exactly three vertices.
            p->vertexDescriptor->attributes[0]->format = mtl::VertexFormat::Float3;
            p->vertexDescriptor->layouts[0]->stride = 12;
        }
        return d.NewRenderPipelineState(*p, &error);
    }

    static constexpr const char* kSource = "#version 300 es\n"
                                           "precision highp float;\n"
                                           "#pragma entry vertex xlatMtlMain\n"
                                           "layout(location = 0) in vec4 position;\n"
                                           "void main() { gl_Position = position; }\n"
                                           "#pragma entry fragment fshader\n"
                                           "out vec4 color;\n"
                                           "void main() { color = vec4(1.0); }\n";

private:
    mtl::RuleHandler m_Previous = nullptr;
};
}

TEST_F(MetalStandIn, ObjectsLiveExactlyAsLongAsTheirReferences)
{
    // Compared as a difference, because objects made outside this test may be alive too.
    const int before = mtl::Object::LiveCount();
    {
        auto device = MakeDevice();
        auto queue = device->NewCommandQueue();
        auto buffer = device->NewBuffer(64, mtl::kResourceStorageModeShared);
        EXPECT_EQ(buffer->RetainCount(), 1);
        {
            mtl::Ref<mtl::Buffer> second = buffer;
            EXPECT_EQ(buffer->RetainCount(), 2);
        }
        EXPECT_EQ(buffer->RetainCount(), 1);
        auto target = Target(*device, 8, 8);
        auto commands = queue->CommandBuffer();
        // The pass descriptor is a temporary and goes at the end of this statement, so the encoder
        // has to manage without the caller's reference to it.
        auto pass = commands->RenderCommandEncoder(*Pass(target.Get()));
        pass->SetFragmentBuffer(buffer.Get(), 0, 0);
        pass->EndEncoding();
        commands->Commit();
        // Without the wait the timeline could still hold the buffer and the target when the count
        // is compared below.
        commands->WaitUntilCompleted();
        EXPECT_EQ(commands->GetStatus(), mtl::CommandBuffer::kCompleted);
        // Shows that the counter does move, so the equality after the scope is not met by a
        // counter that stands still.
        EXPECT_GT(mtl::Object::LiveCount(), before);
    }
    EXPECT_EQ(mtl::Object::LiveCount(), before) << "the commands let go of what they held once they ran";
}

TEST_F(MetalStandIn, TheBundleAnswersTheFifteenDescriptorClassesAndCanLackOne)
{
    auto bundle = mtl::Bundle::Load();
    // Asserted first, since the loop below would pass without checking anything if the list were
    // empty.
    ASSERT_EQ(mtl::Bundle::DescriptorClassNames().size(), 15u);
    for (const std::string& name : mtl::Bundle::DescriptorClassNames())
    {
        const mtl::DescriptorClass* c = bundle->ClassNamed(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(c->New()) << name;
    }
    EXPECT_EQ(bundle->ClassNamed("MTLHeapDescriptor"), nullptr);
    // The argument names the classes to leave out; the others are still answered.
    auto lacking = mtl::Bundle::Load({"MTLSamplerDescriptor"});
    EXPECT_EQ(lacking->ClassNamed("MTLSamplerDescriptor"), nullptr);
    EXPECT_NE(lacking->ClassNamed("MTLTextureDescriptor"), nullptr);
}

TEST_F(MetalStandIn, TexturesKeepTheirBytesAndRefuseRegionsOutsideThem)
{
    auto device = MakeDevice();
    auto t = Target(*device, 4, 2, mtl::PixelFormat::RGBA8Unorm);
    const uint32_t row[4] = {1, 2, 3, 4};
    // The region is the second row, four texels wide. At four bytes a texel the row takes 16
    // bytes, which is sizeof(row) and serves as the bytes per row.
    t->ReplaceRegion({{0, 1, 0}, {4, 1, 1}}, 0, row, sizeof(row));
    uint32_t back[4] = {};
    t->GetBytes(back, sizeof(back), {{0, 1, 0}, {4, 1, 1}}, 0);
    EXPECT_EQ(std::memcmp(back, row, sizeof(row)), 0);
    // Starts at x = 1 and is 4 wide, so it ends at 5 in a texture 4 wide.
    t->ReplaceRegion({{1, 1, 0}, {4, 1, 1}}, 0, row, sizeof(row));
    // Asks for level 1 of a texture made without extra levels. The region itself would fit, so the
    // level alone is what is refused.
    t->GetBytes(back, sizeof(back), {{0, 0, 0}, {1, 1, 1}}, 1);
    EXPECT_EQ(Broken(), (std::vector<std::string>{"texture bounds", "texture bounds"}));

    // 64 x 64 has seven levels (64 down to 1); an eighth is refused.
    mtl::TextureDescriptor d;
    d.pixelFormat = mtl::PixelFormat::ASTC_4x4_LDR, d.width = d.height = 64, d.mipmapLevelCount = 7;
    auto seven = device->NewTexture(d);
    ASSERT_TRUE(seven);
    // ASTC 4x4 stores blocks of 4 x 4 texels: 64 / 4 = 16 blocks each way.
    EXPECT_EQ(seven->BytesPerImage(0), 16u * 16u * 16u) << "16 x 16 blocks of 16 bytes";
    // Level 6 is 64 >> 6 = 1 texel wide, and the block count rounds up to one.
    EXPECT_EQ(seven->BytesPerImage(6), 16u) << "a level smaller than a block is one block";
    d.mipmapLevelCount = 8;
    EXPECT_FALSE(device->NewTexture(d));
    mtl::SamplerDescriptor s;
    // Metal allows at most 16 samples of anisotropy, so the sampler is refused and an empty
    // reference comes back.
    s.maxAnisotropy = 32;
    EXPECT_FALSE(device->NewSamplerState(s));
    EXPECT_EQ(Broken(), (std::vector<std::string>{"texture descriptor", "sampler descriptor"}));
}

TEST_F(MetalStandIn, ALibraryTakesTheDialectAndRefusesOtherShadingLanguages)
{
    auto device = MakeDevice();
    mtl::Ref<mtl::Error> error;
    // This first call succeeds and must leave the error empty; the refusals further down fill the
    // same variable.
    auto library = device->NewLibraryWithSource(kSource, nullptr, &error);
    ASSERT_TRUE(library);
    EXPECT_FALSE(error);
    auto vertex = library->NewFunctionWithName("xlatMtlMain");
    ASSERT_TRUE(vertex);
    EXPECT_EQ(vertex->GetFunctionType(), mtl::FunctionType::Vertex);
    EXPECT_NE(vertex->Source().find("precision highp float;"), std::string::npos) << "the shared text";
    EXPECT_EQ(vertex->Source().find("color = vec4"), std::string::npos) << "not the other entry's";
    EXPECT_EQ(library->NewFunctionWithName("fshader")->GetFunctionType(), mtl::FunctionType::Fragment);
    EXPECT_FALSE(library->NewFunctionWithName("vprog"));

    const char* msl = "#include <metal_stdlib>\nusing namespace metal;\nvertex float4 xlatMtlMain() { return float4(0); }\n";
    EXPECT_FALSE(device->NewLibraryWithSource(msl, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->LocalizedDescription(), "Compilation failed: the source is not in the stand-in's shading language");
    EXPECT_FALSE(device->NewLibraryWithSource("#version 300 es\nvoid main() {}\n", nullptr, &error));
    EXPECT_EQ(error->LocalizedFailureReason(), "no entry functions");

    // A pipeline with its stages swapped is refused with an error object.
    auto p = mtl::Make<mtl::RenderPipelineDescriptor>();
    // Only the vertex function is set, and it is a fragment entry. The reason names the function,
    // which lets a caller tell which stage was wrong.
    p->vertexFunction = library->NewFunctionWithName("fshader");
    EXPECT_FALSE(device->NewRenderPipelineState(*p, &error));
    EXPECT_EQ(error->LocalizedFailureReason(), "function 'fshader' is not a vertex function");
}

TEST_F(MetalStandIn, EncodersReportEveryBrokenRule)
{
    auto device = MakeDevice();
    auto queue = device->NewCommandQueue();
    auto target = Target(*device, 16, 8);
    // 1024 bytes leave room for constant blocks at offsets 0, 256, 512 and 768, and make 2048 an
    // offset past the end.
    auto constants = device->NewBuffer(1024, 0);
    auto vertices = device->NewBuffer(36, 0);
    // 12 bytes hold six 16-bit indices but only three 32-bit ones. The same draw of six indices is
    // therefore valid here and out of bounds in the case that uses UInt32.
    auto indices = device->NewBuffer(12, 0);
    auto plain = Pipeline(*device), streamed = Pipeline(*device, true);
    ASSERT_TRUE(plain && streamed);

    // A clean pass: constants at 256-byte offsets, a vertex stream at any offset.
    auto commands = queue->CommandBuffer();
    auto pass = commands->RenderCommandEncoder(*Pass(target.Get()));
    pass->SetRenderPipelineState(streamed.Get());
    pass->SetVertexBuffer(vertices.Get(), 0, 0);
    // Index 0 of the vertex stage is taken by the stream that the pipeline describes, so the
    // constants go to index 1.
    pass->SetVertexBuffer(constants.Get(), 512, 1);
    pass->SetFragmentBuffer(constants.Get(), 256, 0);
    pass->SetScissorRect({0, 0, 16, 8});
    pass->DrawPrimitives(mtl::PrimitiveType::Triangle, 0, 3);
    pass->DrawIndexedPrimitives(mtl::PrimitiveType::Triangle, 6, mtl::IndexType::UInt16, indices.Get(), 0);
    pass->EndEncoding();
    // Proves that the setup shared by the cases breaks nothing itself, and empties the list before
    // they start.
    EXPECT_TRUE(Broken().empty());

    struct Case
    {
        const char* what;
        // The steps capture the test's buffers and pipelines by reference, so they may only run
        // while those locals exist.
        std::function<void(mtl::RenderCommandEncoder&)> step;
        const char* rule;
    };
    // Each case breaks one rule and must be reported exactly once; a second report fails it as
    // surely as none. The limits come from the objects above: the scissor, for example, starts at
    // 8 and is 16 wide, so it ends at 24 in a target 16 wide.
    const Case cases[] = {
        {"a draw without a pipeline", [&](mtl::RenderCommandEncoder& e) { e.DrawPrimitives(mtl::PrimitiveType::Triangle, 0, 3); }, "draws inside a pass"},
        {"a constant at offset 128",
         [&](mtl::RenderCommandEncoder& e) {
             e.SetRenderPipelineState(plain.Get());
             e.SetFragmentBuffer(constants.Get(), 128, 0);
             e.DrawPrimitives(mtl::PrimitiveType::Triangle, 0, 3);
         },
         "256-byte constant offsets"},
        {"an offset past the buffer", [&](mtl::RenderCommandEncoder& e) { e.SetVertexBuffer(constants.Get(), 2048, 1); }, "bounds"},
        {"buffer index 31", [&](mtl::RenderCommandEncoder& e) { e.SetFragmentBuffer(constants.Get(), 0, 31); }, "bounds"},
        {"an offset with no buffer bound", [&](mtl::RenderCommandEncoder& e) { e.SetFragmentBufferOffset(256, 0); }, "bounds"},
        {"an offset moved to 128",
         [&](mtl::RenderCommandEncoder& e) {
             e.SetRenderPipelineState(plain.Get());
             e.SetFragmentBuffer(constants.Get(), 256, 0);
             // The first offset was valid, so this checks that moving an offset is held to the
             // same alignment as binding a buffer.
             e.SetFragmentBufferOffset(128, 0);
             e.DrawPrimitives(mtl::PrimitiveType::Triangle, 0, 3);
         },
         "256-byte constant offsets"},
        {"sampler index 16", [&](mtl::RenderCommandEncoder& e) { e.SetFragmentSamplerState(nullptr, 16); }, "bounds"},
        {"a scissor outside the target", [&](mtl::RenderCommandEncoder& e) { e.SetScissorRect({8, 0, 16, 8}); }, "bounds"},
        {"more vertices than the stream holds",
         [&](mtl::RenderCommandEncoder& e) {
             e.SetRenderPipelineState(streamed.Get());
             e.SetVertexBuffer(vertices.Get(), 0, 0);
             // Four vertices of 12 bytes need 48 bytes and the stream has 36. The clean pass above
             // drew three.
             e.DrawPrimitives(mtl::PrimitiveType::Triangle, 0, 4);
         },
         "bounds"},
        {"indices past the index buffer",
         [&](mtl::RenderCommandEncoder& e) {
             e.SetRenderPipelineState(plain.Get());
             // Six 32-bit indices need 24 bytes and the buffer has 12.
             e.DrawIndexedPrimitives(mtl::PrimitiveType::Triangle, 6, mtl::IndexType::UInt32, indices.Get(), 0);
         },
         "bounds"},
        {"a draw after endEncoding",
         [&](mtl::RenderCommandEncoder& e) {
             e.EndEncoding();
             // No draw follows: setting state on an ended encoder is enough for the report.
             e.SetRenderPipelineState(plain.Get());
         },
         "draws inside a pass"},
    };
    for (const Case& c : cases)
    {
        // A new encoder for each case, so that no pipeline or buffer bound by an earlier one hides
        // a missing binding.
        auto e = commands->RenderCommandEncoder(*Pass(target.Get()));
        c.step(*e);
        EXPECT_EQ(Broken(), (std::vector<std::string>{c.rule})) << c.what;
        // The command buffer allows one open encoder, so a case left open would add a report to
        // the next. The last case has already ended its own.
        if (!e->IsEnded())
            e->EndEncoding();
    }

    // Buffer-level rules: one open encoder, nothing after commit.
    auto open = commands->RenderCommandEncoder(*Pass(target.Get()));
    // Reported, yet an encoder is still handed back, which is why it has to be ended below.
    auto blit = commands->BlitCommandEncoder();
    EXPECT_EQ(Broken(), (std::vector<std::string>{"one open encoder per command buffer"}));
    blit->EndEncoding();
    auto small = Target(*device, 8, 8);
    auto mismatched = Pass(target.Get());
    // The first target is 16 x 8 and this one is 8 x 8; the targets of one pass must agree in
    // size.
    mismatched->colorAttachments[1]->texture = small;
    auto sized = commands->RenderCommandEncoder(*mismatched);
    sized->EndEncoding();
    EXPECT_EQ(Broken(), (std::vector<std::string>{"one open encoder per command buffer", "render pass"}))
        << "the pass left open was still open; the second target is smaller";
    // Ended before the commit, so that the two reports expected next come only from the second
    // commit and the encoder asked for after it.
    open->EndEncoding();
    commands->Commit();
    commands->Commit();
    commands->RenderCommandEncoder(*Pass(target.Get()));
    EXPECT_EQ(Broken(), (std::vector<std::string>{"command buffer order", "command buffer order"}));
    // The refused second commit does not undo the first, so the buffer still completes.
    commands->WaitUntilCompleted();
}

TEST_F(MetalStandIn, BlitsCopyRegionsAndBuffersAndAverageMipmapLevels)
{
    auto device = MakeDevice();
    auto queue = device->NewCommandQueue();
    mtl::TextureDescriptor d;
    // Three levels: 4 x 2, 2 x 1 and 1 x 1, at one byte a texel.
    d.pixelFormat = mtl::PixelFormat::R8Unorm, d.width = 4, d.height = 2, d.mipmapLevelCount = 3;
    auto source = device->NewTexture(d);
    auto copy = device->NewTexture(d);
    const uint8_t texels[8] = {0, 10, 20, 30, 40, 50, 60, 71};
    source->ReplaceRegion({{0, 0, 0}, {4, 2, 1}}, 0, texels, 4);
    auto from = device->NewBuffer(texels, sizeof(texels), 0);
    auto to = device->NewBuffer(8, 0);
    auto b = queue->CommandBuffer();
    auto blit = b->BlitCommandEncoder();
    // Copies the right half of the source, columns 2 and 3 of both rows, to the top left corner of
    // the copy: 20, 30, 60, 71.
    blit->CopyFromTexture(source.Get(), 0, 0, {2, 0, 0}, {2, 2, 1}, copy.Get(), 0, 0, {0, 0, 0});
    blit->CopyFromBuffer(from.Get(), 4, to.Get(), 0, 4);
    blit->GenerateMipmapsForTexture(source.Get());
    // The region has the size of level 0 but goes to level 1. It is reported while encoding,
    // before the commit, and the valid commands around it still run.
    blit->CopyFromTexture(source.Get(), 0, 0, {0, 0, 0}, {4, 2, 1}, copy.Get(), 0, 1, {0, 0, 0});
    EXPECT_EQ(Broken(), (std::vector<std::string>{"bounds"})) << "level 1 is 2 x 1";
    blit->EndEncoding();
    b->Commit();
    b->WaitUntilCompleted();
    uint8_t got[4] = {};
    copy->GetBytes(got, 2, {{0, 0, 0}, {2, 2, 1}}, 0);
    EXPECT_EQ(std::vector<int>(got, got + 4), (std::vector<int>{20, 30, 60, 71}));
    EXPECT_EQ(std::memcmp(to->Contents(), texels + 4, 4), 0);
    source->GetBytes(got, 2, {{0, 0, 0}, {2, 1, 1}}, 1);
    // 20 + 30 + 60 + 71 = 181, and 181 / 4 = 45.25 is stored as 45.
    EXPECT_EQ(std::vector<int>(got, got + 2), (std::vector<int>{25, 45})) << "(0+10+40+50)/4, (20+30+60+71)/4 rounded";
    // The last level is averaged from the one before it, which has two texels in a single row.
    source->GetBytes(got, 1, {{0, 0, 0}, {1, 1, 1}}, 2);
    EXPECT_EQ(got[0], 35) << "(25+45)/2";
}

TEST_F(MetalStandIn, CommittedBuffersRunInCommitOrderOnTheGPUTimelineThread)
{
    auto device = MakeDevice();
    auto queue = device->NewCommandQueue();
    std::vector<int> order;   // written on the timeline only
    std::vector<std::string> threads;
    std::vector<mtl::Ref<mtl::CommandBuffer>> buffers;
    for (int i = 0; i < 5; ++i)
    {
        auto b = queue->CommandBuffer();
        b->Enqueue();
        // The index is captured by value because the handler runs after the loop has moved on. The
        // two vectors are captured by reference and must outlive the run.
        b->AddCompletedHandler([&order, &threads, i](mtl::CommandBuffer&) {
            char name[32] = {};
            // Asked inside the handler, since it names the thread that is running it.
            pthread_getname_np(pthread_self(), name, sizeof(name));
            order.push_back(i);
            threads.push_back(name);
        });
        b->Commit();
        buffers.push_back(b);
    }
    // Waiting for the last buffer covers the other four only because they run in commit order.
    // After it, this thread can read both vectors without a lock.
    buffers.back()->WaitUntilCompleted();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (const std::string& t : threads)
        EXPECT_EQ(t, "GPU timeline");
    for (auto& b : buffers)
        EXPECT_EQ(b->GetStatus(), mtl::CommandBuffer::kCompleted);
}

// Three frames late, as a GPU may be: a constant the CPU rewrote before the draw ran
// is what the draw sees, unless each draw has memory of its own.
TEST_F(MetalStandIn, ALateExecutorReadsBuffersWhenItRunsSoReusedMemoryShows)
{
    auto executor = std::make_shared<mtl::ValidatingExecutor>();
    // Four bytes of each bound buffer are enough for the one uint32_t that the observer copies
    // out.
    executor->snapshotBytes = 4;
    std::vector<uint32_t> seen;   // written on the timeline, read after waits
    executor->SetDrawObserver([&seen](const mtl::ValidatingExecutor::ExecutedDraw& d) {
        uint32_t v = 0;
        // Slot 0 is the index that frame binds the constants to.
        std::memcpy(&v, d.fragmentConstants[0].data(), 4);
        seen.push_back(v);
    });
    // A buffer runs once three later ones are committed, or earlier if something waits for it.
    auto device = MakeDevice(3, executor);
    auto queue = device->NewCommandQueue();
    auto target = Target(*device, 4, 4);
    auto pipeline = Pipeline(*device);
    auto constants = device->NewBuffer(4 * 256, 0);
    auto frame = [&](uint32_t value, size_t offset) {
        // The CPU writes at once, while the draw encoded below reads the memory only when its
        // buffer runs. The test depends on that gap.
        std::memcpy(static_cast<uint8_t*>(constants->Contents()) + offset, &value, 4);
        auto b = queue->CommandBuffer();
        auto e = b->RenderCommandEncoder(*Pass(target.Get()));
        e->SetRenderPipelineState(pipeline.Get());
        e->SetFragmentBuffer(constants.Get(), offset, 0);
        e->DrawPrimitives(mtl::PrimitiveType::Triangle, 0, 3);
        e->EndEncoding();
        b->Commit();
        return b;
    };
    // One block for every frame: the first three have not run when the fourth rewrites it.
    auto first = frame(1, 0);
    frame(2, 0);
    frame(3, 0);
    EXPECT_NE(first->GetStatus(), mtl::CommandBuffer::kCompleted) << "three later buffers are needed";
    // The value 4 is written before this commit, and this commit is the third after the first.
    // Even the earliest draw to run therefore finds 4 in the block.
    auto fourth = frame(4, 0);
    first->WaitUntilCompleted();
    fourth->WaitUntilCompleted();
    EXPECT_EQ(seen, (std::vector<uint32_t>{4, 4, 4, 4}));
    // A block of its own for each frame: each draw sees its own value.
    seen.clear();
    auto last = frame(5, 0);
    // Values 6, 7 and 8 go to offsets 256, 512 and 768. No block is rewritten while a buffer that
    // reads it is pending.
    for (uint32_t i = 1; i < 4; ++i)
        last = frame(5 + i, i * 256);
    last->WaitUntilCompleted();
    EXPECT_EQ(seen, (std::vector<uint32_t>{5, 6, 7, 8}));
    // Only the offset moved between two draws: each reads at its own offset.
    seen.clear();
    auto b = queue->CommandBuffer();
    auto e = b->RenderCommandEncoder(*Pass(target.Get()));
    e->SetRenderPipelineState(pipeline.Get());
    // Reuses the blocks filled above without writing to them: offset 256 still holds 6 and offset
    // 768 holds 8.
    e->SetFragmentBuffer(constants.Get(), 256, 0);
    e->DrawPrimitives(mtl::PrimitiveType::Triangle, 0, 3);
    e->SetFragmentBufferOffset(768, 0);
    e->DrawPrimitives(mtl::PrimitiveType::Triangle, 0, 3);
    e->EndEncoding();
    b->Commit();
    b->WaitUntilCompleted();
    EXPECT_EQ(seen, (std::vector<uint32_t>{6, 8}));
}

TEST_F(MetalStandIn, TheLayerGivesOutThreeDrawablesAndTheFourthWaitsForAPresent)
{
    auto device = MakeDevice(10);   // buffers run ten commits late, or when waited for
    auto queue = device->NewCommandQueue();
    auto layer = mtl::Make<mtl::Layer>(*device, mtl::PixelFormat::BGRA8Unorm_sRGB, 32, 16);
    EXPECT_EQ(uint32_t(layer->GetPixelFormat()), 81u);
    std::vector<mtl::Ref<mtl::Drawable>> taken;
    for (int i = 0; i < 3; ++i)
        taken.push_back(layer->NextDrawable());
    EXPECT_EQ(layer->InFlightCount(), 3);
    EXPECT_EQ(taken[0]->Texture()->Width(), 32u);
    std::atomic<bool> got{false};
    std::promise<mtl::Drawable*> fourth;
    std::thread waiter([&] {
        // Blocks while all three are taken. The temporary reference goes right after this
        // statement, so the pointer passed on serves only to identify the drawable.
        fourth.set_value(layer->NextDrawable().Get());
        got = true;
    });
    EXPECT_FALSE(got.load()) << "all three are in flight";
    // The present is committed and nobody waits for its buffer: the blocked NextDrawable lets the
    // late timeline run it, as a late GPU still finishes (otherwise the frame loop waits for good).
    auto present = queue->CommandBuffer();
    // The middle drawable is presented, so getting this same one back shows that the present freed
    // it.
    present->PresentDrawable(*taken[1]);
    present->Commit();
    std::future<mtl::Drawable*> answer = fourth.get_future();
    // A bounded wait turns a drawable that never comes into a test failure instead of a hang.
    const bool answered = answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(answered) << "the fourth drawable waited for a buffer nobody else waits for";
    // Running the present by hand frees a drawable, so that the thread can end and be joined.
    if (!answered)
        present->WaitUntilCompleted();
    waiter.join();
    EXPECT_EQ(answer.get(), taken[1].Get()) << "the presented drawable came back";
    layer->DropDrawable(*taken[0]);
    // Still out are taken[2] and taken[1]. The waiter took the latter again, and the vector's
    // reference keeps it in flight.
    EXPECT_EQ(layer->InFlightCount(), 2);
    // One let go without a present is free again, as the frame that presents nothing leaves it.
    mtl::Drawable* released = taken[2].Get();
    taken[2] = nullptr;
    EXPECT_EQ(layer->InFlightCount(), 1);
    auto again = layer->NextDrawable();
    // Two drawables are free by now, the dropped one and the released one, and the test leaves the
    // choice between them to the layer.
    EXPECT_TRUE(again.Get() == released || again.Get() == taken[0].Get());
}

TEST_F(MetalStandIn, ALayerRemadeWhileItsDrawableIsPresentedLeavesTheDrawableToItsBuffer)
{
    // The long lag keeps the present pending until the layer has been replaced.
    auto device = MakeDevice(10);
    auto queue = device->NewCommandQueue();
    auto layer = mtl::Make<mtl::Layer>(*device, mtl::PixelFormat::BGRA8Unorm, 8, 8);
    mtl::Ref<mtl::Drawable> shown = layer->NextDrawable();
    auto present = queue->CommandBuffer();
    present->PresentDrawable(*shown);
    present->Commit();
    auto dropped = queue->CommandBuffer();
    // Covers a present that never runs: the buffer and its drawable are let go after the layer
    // they came from.
    dropped->PresentDrawable(*layer->NextDrawable());   // never committed
    // The new layer is built before the assignment releases the old one, so for a moment both
    // exist.
    layer = mtl::Make<mtl::Layer>(*device, mtl::PixelFormat::BGRA8Unorm, 16, 16);   // the old one goes
    dropped = nullptr;
    present->WaitUntilCompleted();   // completes after its layer went: nothing to return to
    // The texture still has the old layer's size, so the reference held in shown kept it usable.
    EXPECT_EQ(shown->Texture()->Width(), 8u);
    present = nullptr;
    shown = nullptr;
    // Releasing the old buffer and drawable must not change the count of the new layer, which has
    // given nothing out yet.
    EXPECT_EQ(layer->InFlightCount(), 0);
    EXPECT_EQ(layer->NextDrawable()->Texture()->Width(), 16u);
}
