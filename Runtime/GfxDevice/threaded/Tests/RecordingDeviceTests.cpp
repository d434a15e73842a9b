// The recording device over a logging device, threaded (its worker thread
// replays) and not (direct calls): the same calls reach the real device in the
// same order with the same arguments as when made on it directly; creation,
// destruction, fences, presentation and ownership keep their handshakes.
// Every wait here is one of the device's own rendezvous; no test sleeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadedTestDevices.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"

using namespace threadedtest;

namespace
{
    // Answers any name with the same colour and has no textures or buffers. The value points at
    // color, so PrepareValues sees what the member holds at that moment.
    struct ColorLookup : ShaderPropertyLookup
    {
        float color[4] = {0.5f, 0.25f, 0.125f, 1};
        Value FindValue(int, int32_t) const override
        {
            Value v;
            v.data = color;
            v.count = 1;
            v.source = kPropertyFromSheet;
            return v;
        }
        Texture FindTexture(int32_t, int) const override { return Texture(); }
        Value FindBuffer(int32_t) const override { return Value(); }
    };

    // State, shaders, parameters, draws, buffers, textures, render targets,
    // immediate geometry, fences and a frame, in one sequence.
    void RunScript(GfxDevice& d)
    {
        Matrix4x4f view = Matrix4x4f::identity, projection = Matrix4x4f::identity, world = Matrix4x4f::identity;
        // One or two elements off the identity in each matrix, so that view, projection and world
        // differ from one another.
        view[14] = -5, projection[0] = 2, projection[10] = -1.5f, world[12] = 3;
        d.InvalidateState();
        d.SetStateValue(3);
        d.SetViewMatrix(view);
        d.SetProjectionMatrix(projection);
        d.SetWorldMatrix(world);
        d.SetInvertProjectionMatrix(true);
        GfxBlendState blend;
        blend.srcBlend = 5, blend.dstBlend = 10;
        DeviceBlendState* blendState = d.CreateBlendState(blend);
        d.SetBlendState(blendState);
        // The same state a second time: whatever the real device does with a repeat when called
        // directly must also come out of the recording device, as the logs are compared line by
        // line.
        d.SetBlendState(blendState);
        GfxDepthState depth;
        depth.depthFunc = 2;
        d.SetDepthState(d.CreateDepthState(depth));
        GfxStencilState stencil;
        stencil.stencilEnable = true;
        d.SetStencilState(d.CreateStencilState(stencil), 7);
        GfxRasterState raster;
        raster.cullMode = 1, raster.depthBias = 2;
        d.SetRasterState(d.CreateRasterState(raster));
        d.SetViewport({1, 2, 30, 40});
        d.SetScissorRect({3, 4, 5, 6});
        d.DisableScissor();
        d.SetSRGBWrite(true);
        d.SetWireframe(true);
        d.SetUserBackfaceMode(true);
        d.SetForceCullMode(1);
        d.SetWorldMatrixAndType(world, 4);
        d.SetGlobalDepthBias(1, 2);
        d.SetStereoMode(1);
        d.ResetFrameStats();
        d.BeginFrame();
        d.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.2f, 0.3f, 1), 1, 0);

        GpuProgram program;
        program.programKind = 0;
        GpuProgramParameters params;
        params.AddVectorParameter("_Color", 0, 0, 0, 4, -1);
        params.Finish();
        ColorLookup lookup;
        std::vector<uint8_t> values;
        // Packs the colour into values; from here on the block no longer depends on lookup.
        params.PrepareValues(lookup, values);
        GpuProgram* programs[kShaderStageCount] = {&program};
        const GpuProgramParameters* paramSets[kShaderStageCount] = {&params};
        const uint8_t* blocks[kShaderStageCount] = {values.data()};
        dynamic_cast<GfxThreadableDevice&>(d).SetShadersThreadable(programs, paramSets, blocks);
        lookup.color[0] = 0.75f;   // what was given is what arrives, not what the memory holds later
        // The block is overwritten while the worker may not have run the call yet. Had the device
        // kept the pointer instead of copying the bytes, the threaded log would show zeros.
        values.assign(values.size(), 0);
        ShaderPropertySheet sheet;
        // Two properties with the float 2.5 in front give the line "ApplyShaderProperties count=2
        // first=2.5" that the test looks for.
        sheet.SetFloat(ShaderPropertyName::FromName("_ScriptFloat"), 0, 2.5f);
        sheet.SetVector(ShaderPropertyName::FromName("_ScriptVector"), Vector4f(1, 2, 3, 4), 0);
        d.ApplyShaderProperties(sheet);

        const uint8_t pixels[64] = {1, 2, 3, 4, 5};
        // 4 by 4 texels of four bytes are exactly the 64 bytes of pixels.
        d.UploadTexture2D(500, kTexDim2D, pixels, sizeof(pixels), 4, 4, 4, 1, 0, 0);
        d.SetTextureParams(500, kTexDim2D, 1, 0, 2, 0.5f, false, 0);
        GfxTextureParam binding;
        binding.unit = 1, binding.textureID = 500, binding.samplerUnit = 1;
        d.SetTextures(kShaderStageFragment, 1, &binding);
        // Starts one texel into the data; 2 by 2 texels of four bytes take 16 bytes.
        d.UploadTextureSubData2D(500, pixels + 4, 16, 0, 0, 0, 2, 2, 4, 0);
        d.SetTextureName(500, "checker");

        const float vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const uint16_t indices[] = {0, 1, 2};
        VertexBuffer* vb = d.CreateVertexBuffer();
        IndexBuffer* ib = d.CreateIndexBuffer();
        d.UpdateBuffer(vb, GfxBuffer::kDynamic, 0, sizeof(vertices), vertices, 0);
        d.UpdateBuffer(ib, GfxBuffer::kStatic, 0, sizeof(indices), indices, 0);
        // Returns memory for 8 bytes at offset 0. It must be filled before EndBufferWrite, which
        // passes it on, and not touched after.
        uint8_t* w = static_cast<uint8_t*>(d.BeginBufferWrite(vb, 0, 8));
        std::memset(w, 9, 8);
        d.EndBufferWrite(vb, 8);
        ChannelLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        ChannelAssignments channels;
        AssignChannel(channels, kShaderChannelVertex, 0);
        VertexStreamSource stream{vb, 12};
        DrawBuffersRange range;
        range.indexCount = 3, range.vertexCount = 3;
        d.DrawBuffers(ib, &stream, 1, &range, 1, d.GetVertexDeclaration(layout), channels);
        // Without an index buffer the range's vertexCount decides what is drawn.
        d.DrawBuffers(nullptr, &stream, 1, &range, 1, d.GetVertexDeclaration(layout), channels);

        GfxRenderSurface* color = d.CreateRenderColorSurface(0, 32, 16, 1, 1, kTexDim2D, 0, 0);
        GfxRenderSurface* depthSurface = d.CreateRenderDepthSurface(0, 32, 16, 1, kTexDim2D, 1, 0);
        RenderTargetSetup setup;
        setup.color[0] = color, setup.depth = depthSurface, setup.colorCount = 1;
        d.SetRenderTargets(setup);
        // Goes back to the back buffer first, so the two surfaces are not bound any more when they
        // are destroyed below.
        setup.color[0] = d.GetBackBufferColorSurface(), setup.depth = d.GetBackBufferDepthSurface();
        d.SetRenderTargets(setup);
        d.DestroyRenderSurface(color);
        d.DestroyRenderSurface(depthSurface);

        d.ImmediateBegin(kPrimitiveTriangles, nullptr);
        // The colour is set before the vertices, as it applies to the ones that follow; three
        // vertices make one triangle.
        d.ImmediateColor(1, 0, 0, 1);
        d.ImmediateVertex(0, 0, 0);
        d.ImmediateVertex(1, 0, 0);
        d.ImmediateVertex(0, 1, 0);
        d.ImmediateEnd();
        d.DrawProcedural(kPrimitiveTriangles, 3, 2);
        // On a threaded device this returns once the worker has run everything above. The program
        // was passed by pointer and is a local of this function, so it must not go out of scope
        // while a command still needs it.
        d.WaitOnCPUFence(d.InsertCPUFence());
        d.DeleteBuffer(vb);
        d.DeleteBuffer(ib);
        d.DeleteTexture(500);
        d.EndFrame();
        d.PresentFrame();
    }
}

TEST_F(RecordingDeviceTest, AScriptedSequenceReachesTheRealDeviceAsTheSameCallsThreadedAndNot)
{
    std::vector<std::string> direct;
    {
        // The reference run: the same script on a logging device with no recording device in
        // front. Its log is copied out because the device ends with this scope.
        SinkLoggingDevice d;
        RunScript(d);
        direct = d.log;
    }
    // Two empty logs would be equal too; this makes sure that the script left a log worth
    // comparing.
    ASSERT_GT(direct.size(), 40u);
    EXPECT_NE(std::find(direct.begin(), direct.end(), "ApplyShaderProperties count=2 first=2.5"), direct.end());
    for (bool threaded : {false, true})
    {
        Make(threaded);
        ASSERT_NE(client, nullptr);
        // Lets the worker finish what the creation started and drops those lines, so both logs
        // begin at the script's first call.
        Synced();
        real->ClearLog();
        RunScript(*client);
        const std::vector<std::string> got = Synced();
        EXPECT_EQ(got, direct) << (threaded ? "threaded" : "not threaded");
        // Names the first line that differs. A log that ends early counts as different at its
        // first missing line, shown as "(none)".
        for (size_t i = 0; i < std::max(got.size(), direct.size()); ++i)
            if (i >= got.size() || i >= direct.size() || got[i] != direct[i])
            {
                ADD_FAILURE() << "first difference at " << i << ": " << (i < got.size() ? got[i] : "(none)") << " | "
                              << (i < direct.size() ? direct[i] : "(none)");
                break;
            }
    }
}

TEST_F(RecordingDeviceTest, CreationPrintsItsModeAndANonThreadedDeviceMakesNoRing)
{
    for (bool threaded : {false, true})
    {
        // In place before Make, because the line it looks for is printed during the creation.
        LogCapture log;
        Make(threaded);
        ASSERT_NE(client, nullptr);
        EXPECT_NE(log.ConsoleText().find(std::string("GfxDevice: creating device client; threaded=") + (threaded ? "1" : "0")), std::string::npos);
        EXPECT_EQ(GetGfxThreadingMode(), threaded ? kGfxThreadingModeClientWorkerThread : kGfxThreadingModeClientSingleThread);
        // Without a worker there is nobody to read a ring, so the stream has no buffer and calls
        // go straight to the device.
        EXPECT_EQ(client->GetCurrentStream()->GetBufferSize(), threaded ? GfxDeviceClient::kRingSize : 0u);
        EXPECT_EQ(client->IsRecording(), threaded);
        EXPECT_EQ(client->GetWorker().IsThreaded(), threaded);
        if (threaded)
        {
            EXPECT_STREQ(client->GetWorker().GetThread()->GetName(), "OrvanGfxDeviceWorker");
        }
        // The worker owns the real device again after the attach handshake.
        // Threaded: the creating thread gives the device to the worker, then borrows it once to attach.
        const std::vector<std::string> handOver = {"ReleaseThreadOwnership", "AcquireThreadOwnership", "ReleaseThreadOwnership",
                                                   "AcquireThreadOwnership", "ReleaseThreadOwnership", "AcquireThreadOwnership"};
        EXPECT_EQ(Synced(), threaded ? handOver : std::vector<std::string>{});
        EXPECT_FALSE(IsRealGfxDeviceThreadOwner() && threaded);
    }
}

TEST_F(RecordingDeviceTest, NoRealDeviceMeansNoDeviceAndTheDirectMode)
{
    // The factory gives no device although a threaded one is asked for: the creation has to return
    // null and leave the mode as direct.
    GetGfxDeviceHooks().createGLESDevice = [](int) -> GfxDevice* { return nullptr; };
    LogCapture log;
    EXPECT_EQ(CreateClientGfxDevice(kGfxRendererOpenGLES3x, kGfxCreateThreaded), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
}

TEST_F(RecordingDeviceTest, DestructionReturnsOnlyAfterTheWorkerRanEveryEarlierCommand)
{
    Make(true);
    Synced();
    real->ClearLog();
    for (int i = 0; i < 1000; ++i)
        client->SetStateValue(i);
    // Shows the commands to the worker without waiting for them; the waiting is left to Destroy.
    client->Submit();
    Destroy();
    // Then the worker leaves the device to the destroying thread.
    ASSERT_EQ(g_LastLog.size(), 1002u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(g_LastLog[i], "SetStateValue " + std::to_string(i));
    EXPECT_EQ(g_LastLog[1000], "ReleaseThreadOwnership");
    EXPECT_EQ(g_LastLog[1001], "AcquireThreadOwnership");
    EXPECT_EQ(GetUncheckedRealGfxDevice(), nullptr);
}

TEST_F(RecordingDeviceTest, AFullRingBlocksTheWriterUntilSpaceReturnsAndDropsNothing)
{
    Make(true);
    // Forty 1 MB uploads through an 8 MB ring: the writer waits for the worker many times over.
    std::vector<uint8_t> data(1 << 20);
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i)
    {
        // Marks one byte in 4093. The value depends on i, so an upload that arrived with the bytes
        // of another one has a different sum; for i = 1 the first byte is 13.
        for (size_t k = 0; k < data.size(); k += 4093)
            data[k] = static_cast<uint8_t>(i * 13 + k);
        // Has to match the sum that the logging device prints: the same step, the same factor 31
        // and the same unsigned wrap-around.
        uint32_t sum = 0;
        for (size_t k = 0; k < data.size(); k += 4093)
            sum = sum * 31 + data[k];
        // The buffer is reused in the next round, so the device must have copied it when this
        // returns, even if it had to wait for space in the ring.
        client->UploadTexture2D(700 + i, kTexDim2D, data.data(), data.size(), 512, 512, 4, 1, 0, 0);
        expected.push_back("  data=1 sum=" + std::to_string(sum));
    }
    std::vector<std::string> got;
    // The sums arrive in the order of the uploads, so comparing the two vectors finds lost,
    // repeated and swapped ones alike.
    for (const std::string& line : Synced())
        if (line.rfind("  data=", 0) == 0)
            got.push_back(line);
    EXPECT_EQ(got, expected);
}

namespace
{
    // Keeps no log: counts what the two ring-filling cases send and whether it came in order.
    class CountingDevice : public LoggingGfxDevice
    {
    public:
        // Turns the log off; the counters below take its place for a very large number of calls.
        CountingDevice() { recording = false; }
        void SetWorldMatrix(const Matrix4x4f& m) override
        {
            // The test sends the running number in element 12, so a matrix lost or out of turn
            // fails here. A float holds whole numbers up to 16,777,216 exactly, well above the
            // 150,000 sent.
            inOrder = inOrder && m[12] == float(matrices);
            ++matrices;
        }
        void DrawBuffers(IndexBuffer*, const VertexStreamSource*, int, const DrawBuffersRange* r, int n, VertexDeclaration*, const ChannelAssignments&) override
        {
            ++draws;
            // The running count goes on from one draw to the next, so a long draw that arrives in
            // pieces must continue the pattern 1 to 7 where the last piece stopped.
            for (int i = 0; i < n; ++i, ++ranges)
                inOrder = inOrder && r[i].vertexCount == ranges % 7 + 1;
        }
        // Plain members written by the worker: the tests read them after FinishCommands, when the
        // worker has run the calls.
        size_t matrices = 0, draws = 0, ranges = 0;
        bool inOrder = true;
    };
}

TEST_F(RecordingDeviceTest, MoreUnsubmittedCommandsThanTheRingHoldsReachTheWorkerWhole)
{
    auto* counting = new CountingDevice;
    client = static_cast<GfxDeviceClient*>(CreateRecordingGfxDeviceOver(counting, true));
    // 150,000 matrices of 68 bytes with no submit between them: more than the 8 MB ring.
    constexpr size_t kMatrices = 150000;
    Matrix4x4f m = Matrix4x4f::identity;
    for (size_t i = 0; i < kMatrices; ++i)
    {
        m[12] = float(i);
        // 150,000 times 68 is 10,200,000 bytes against 8,388,608 in the ring. When the ring is
        // full, the write itself has to show the worker what is there; otherwise the writer would
        // wait for space that nobody frees.
        client->SetWorldMatrix(m);
    }
    client->FinishCommands();
    EXPECT_EQ(counting->matrices, kMatrices);
    EXPECT_TRUE(counting->inOrder);
}

TEST_F(RecordingDeviceTest, ADrawWithMoreRangesThanTheRingHoldsArrivesAsSeveralDraws)
{
    auto* counting = new CountingDevice;
    client = static_cast<GfxDeviceClient*>(CreateRecordingGfxDeviceOver(counting, true));
    VertexBuffer* vb = client->CreateVertexBuffer();
    // No data, only a size: 12 bytes are one vertex with the stride used below.
    client->UpdateBuffer(vb, GfxBuffer::kDynamic, 0, 12, nullptr, 0);
    // The ranges alone are larger than the whole ring, by 100 entries, so no single command could
    // hold them.
    std::vector<DrawBuffersRange> ranges(GfxDeviceClient::kRingSize / sizeof(DrawBuffersRange) + 100);
    for (size_t i = 0; i < ranges.size(); ++i)
        ranges[i].vertexCount = static_cast<uint32_t>(i % 7 + 1);   // small: the statistics count them all
    VertexStreamSource stream{vb, 12};
    ChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    LogCapture log;
    client->DrawBuffers(nullptr, &stream, 1, ranges.data(), static_cast<int>(ranges.size()), client->GetVertexDeclaration(layout), ChannelAssignments());
    client->FinishCommands();
    EXPECT_EQ(counting->ranges, ranges.size()) << "every range";
    EXPECT_TRUE(counting->inOrder) << "in order";
    EXPECT_GT(counting->draws, 1u);
    // Splitting the draw is ordinary work for the device and prints nothing.
    EXPECT_TRUE(log.ExpectNothing());
    client->DeleteBuffer(vb);
}

TEST_F(RecordingDeviceTest, CPUFencesWrapPastZeroAndWaitOnlyForInsertedOnes)
{
    Make(true);
    EXPECT_EQ(client->GetNextCPUFence(), 1u);
    const uint32_t first = client->InsertCPUFence();
    EXPECT_EQ(first, 1u);
    client->WaitOnCPUFence(first);   // returns once the worker passed it
    EXPECT_GE(client->GetWorker().GetExecutedFences(), 1u);
    client->WaitOnCPUFence(first);   // already executed: at once
    LogCapture log;
    // Fence 2 was not inserted, so the worker would not reach it. The call has to report that and
    // return instead of waiting without end.
    client->WaitOnCPUFence(first + 1);
    EXPECT_TRUE(log.ExpectMessages({"CPU fence is invalid or very old!"}));

    // Both counters at the top of their range: the next fence is 1 on both sides.
    client->FinishCommands();
    client->SetLastCPUFence(0xFFFFFFFFu);
    client->GetWorker().SetExecutedFences(0xFFFFFFFFu);
    // 0xFFFFFFFF plus one wraps to 0. That value is skipped, as 0 is what a device without a
    // worker returns for a fence, so the next number is 1.
    EXPECT_EQ(client->GetNextCPUFence(), 1u);
    EXPECT_EQ(client->InsertCPUFence(), 1u);
    // The executed count may still be 0xFFFFFFFF here. A plain "greater or equal" would take fence
    // 1 as long passed; the check below shows that the wait really lasted until the worker ran it.
    client->WaitOnCPUFence(1);
    EXPECT_EQ(client->GetWorker().GetExecutedFences(), 1u);

    // Not threaded: no fences at all.
    Make(false);
    EXPECT_EQ(client->InsertCPUFence(), 0u);
    // No fence 5 exists, yet a device without a worker has nothing to wait for and returns.
    client->WaitOnCPUFence(5);
}

// While a headset paces the frames, a frame starts without waiting for the previous present; the
// one outstanding signal is waited for at the first start after pacing stops.
TEST_F(RecordingDeviceTest, AFramePacedByAHeadsetStartsWithoutWaitingForThePresent)
{
    // Static, because the query is a function without captures.
    static bool paced = true;
    // The initializer runs once per process and the test ends with false, so the value is set
    // again for a repeated run.
    paced = true;
    SetFramePacingQuery([] { return paced; });
    Make(true);
    client->BeginFrame();
    client->EndFrame();
    client->PresentFrame();
    client->BeginFrame();
    EXPECT_TRUE(client->IsPresentPending()) << "no wait";
    client->EndFrame();
    // The signal of the first present has not been taken yet, so this present carries none; one
    // signal stays outstanding however many paced frames go by.
    client->PresentFrame();
    paced = false;
    // Pacing is over, so this start waits for the first present's signal and takes it.
    client->BeginFrame();
    EXPECT_FALSE(client->IsPresentPending());
    client->EndFrame();
    // The wait above covered only the first present. The second sent no signal, so the worker has
    // to finish before the presents are counted.
    client->FinishCommands();
    EXPECT_EQ(real->Calls("PresentBackBuffer").size(), 2u);
    // The query is set for the whole process and would otherwise stay in place for later tests.
    SetFramePacingQuery(nullptr);
}

TEST_F(RecordingDeviceTest, AFrameStartsOnlyAfterThePreviousOneWasPresentedAndASecondPresentSignalsNothing)
{
    Make(true);
    client->BeginFrame();
    client->EndFrame();
    client->PresentFrame();
    EXPECT_TRUE(client->IsPresentPending());
    client->BeginFrame();   // waits for that present
    EXPECT_FALSE(client->IsPresentPending());
    // The start above waited for this present, so the log can be read without another rendezvous.
    EXPECT_EQ(real->Calls("PresentBackBuffer").size(), 1u);
    client->EndFrame();
    // Two presents without a frame start: the second carries no signal, so one wait matches one signal.
    client->PresentFrame();
    client->PresentFrame();
    EXPECT_EQ(client->GetPresentCount(), 3u);
    // Takes the one signal of the second present. The third present may still be in the stream at
    // this point.
    client->BeginFrame();
    client->EndFrame();
    client->PresentFrame();
    client->BeginFrame();
    // Had the second present signalled too, this start could have passed before the fourth present ran.
    EXPECT_EQ(real->Calls("PresentBackBuffer").size(), 4u);
    client->EndFrame();
}

TEST_F(RecordingDeviceTest, NestedOwnershipMovesTheDeviceOnlyForTheOuterPair)
{
    Make(true);
    Synced();
    real->ClearLog();
    // The worker lets go of the device and this thread takes it: the two lines at the start of the
    // log. The second call only raises the depth to 2.
    client->AcquireThreadOwnership();
    client->AcquireThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    EXPECT_FALSE(client->IsRecording());
    // While the main thread owns it, rule-R operations call the device at once.
    client->SetStateValue(11);
    // The log can be read without synchronizing, because the worker does not touch the device
    // while this thread owns it.
    EXPECT_EQ(real->log, (std::vector<std::string>{"ReleaseThreadOwnership", "AcquireThreadOwnership", "SetStateValue 11"}));
    // A program made now is made at once, on this thread.
    GpuProgram* program = client->CreateGpuProgram(5, "source", nullptr);
    EXPECT_EQ(real->log.back(), "CreateGpuProgram 5");
    client->DestroyGpuProgram(program);
    client->ReleaseThreadOwnership();
    // The inner release only lowers the depth; the device stays with this thread until the outer
    // one.
    EXPECT_EQ(client->GetOwnershipDepth(), 1);
    client->ReleaseThreadOwnership();
    EXPECT_TRUE(client->IsRecording());
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
    // Seven lines for two nested pairs: one handover to this thread and one back, with the direct
    // calls between them.
    EXPECT_EQ(Synced(), (std::vector<std::string>{"ReleaseThreadOwnership", "AcquireThreadOwnership", "SetStateValue 11", "CreateGpuProgram 5",
                                                   "DestroyGpuProgram", "ReleaseThreadOwnership", "AcquireThreadOwnership"}));
}

TEST_F(RecordingDeviceTest, TheScreenBlitReachesTheRealDeviceOnTheThreadHoldingIt)
{
    for (bool threaded : {false, true})
    {
        Make(threaded);
        Synced();
        real->ClearLog();
        client->SetStateValue(1);
        // The call returns an answer, so a threaded client takes the device for it and gives it
        // back. The values 1 and 2 around it show that it keeps its place among the recorded
        // commands.
        EXPECT_TRUE(client->BlitToNativeFramebuffer(5, 7, 64, 32));
        client->SetStateValue(2);
        const std::vector<std::string> direct{"SetStateValue 1", "BlitToNativeFramebuffer 5 7 64x32 owner=1", "SetStateValue 2"};
        const std::vector<std::string> handedOver{"SetStateValue 1", "ReleaseThreadOwnership", "AcquireThreadOwnership",
                                                  "BlitToNativeFramebuffer 5 7 64x32 owner=1", "ReleaseThreadOwnership", "AcquireThreadOwnership",
                                                  "SetStateValue 2"};
        EXPECT_EQ(Synced(), threaded ? handedOver : direct);
    }
    // From the worker itself, inside the present it runs: at once, and nothing is
    // written to the stream it reads (it could not wait for itself).
    real->ClearLog();
    // The loop ended with the threaded device, so this callback runs on the worker's thread, in
    // the middle of a command.
    real->onPresent = [this] {
        client->RegisterNativeTexture(9, 77, kTexDim2D);
        client->BlitToNativeFramebuffer(9, 3, 16, 16);
        client->DeleteNativeTexture(77);
    };
    client->PresentFrame();
    EXPECT_EQ(Synced(), (std::vector<std::string>{"PresentBackBuffer", "RegisterNativeTexture id=9 native=77", "BlitToNativeFramebuffer 9 3 16x16 owner=1",
                                                   "DeleteNativeTexture 77 owner=1"}));
    // Cleared only after Synced, as the worker uses the callback until the present is done.
    real->onPresent = nullptr;
}

TEST_F(RecordingDeviceTest, AProgramMadeOffTheOwnerThreadGoesThroughTheRequestQueue)
{
    Make(true);
    Synced();
    real->ClearLog();
    // The main thread does not own the device: the worker makes the program and hands it back.
    GpuProgram* program = client->CreateGpuProgram(4, "vertex text", nullptr);
    // The pointer is valid on return, so the call waited until the worker had made the program.
    ASSERT_NE(program, nullptr);
    GpuProgram* fromOther = nullptr;
    std::thread other([&] { fromOther = client->CreateGpuProgram(6, "other", nullptr); });
    // The join makes the pointer written by the other thread readable here.
    other.join();
    ASSERT_NE(fromOther, nullptr);
    client->DestroyGpuProgram(program);
    client->DestroyGpuProgram(fromOther);
    // Program 4 comes first because its call had returned before the second thread was started.
    EXPECT_EQ(Synced(), (std::vector<std::string>{"CreateGpuProgram 4", "CreateGpuProgram 6", "DestroyGpuProgram", "DestroyGpuProgram"}));
}

TEST_F(RecordingDeviceTest, StatesAreInternedOnceAndUnchangedValuesRecordNothing)
{
    Make(true);
    Synced();
    real->ClearLog();
    GfxBlendState a, b;
    a.srcBlend = b.srcBlend = 2;
    DeviceBlendState* first = client->CreateBlendState(a);
    // Two separate descriptions with equal values give the same object, so states can be compared
    // by pointer.
    EXPECT_EQ(client->CreateBlendState(b), first);
    GfxDepthState d1, d2;
    d1.depthWrite = d2.depthWrite = false;
    EXPECT_EQ(client->CreateDepthState(d1), client->CreateDepthState(d2));
    // Four calls, but only two different states: one blend and one depth state.
    EXPECT_EQ(client->GetStateRecordCount(), 2u);
    // The value is already false, so the call must leave no line in the log that is checked at the
    // end.
    client->SetInvertProjectionMatrix(false);   // the current value
    EXPECT_FALSE(client->IsScissorEnabled()) << "neither set nor disabled yet";
    client->SetScissorRect({0, 0, 4, 4});
    // The client keeps this flag itself and answers before the worker has seen the rectangle.
    EXPECT_TRUE(client->IsScissorEnabled());
    EXPECT_EQ(Synced(), (std::vector<std::string>{"CreateBlendState src=2 dst=0", "CreateDepthState func=4 write=0", "SetScissorRect 0,0 4x4"}));
}

TEST_F(RecordingDeviceTest, RenderTargetsCheckSizesAndAFailedSurfaceIsReportedByItsFlag)
{
    for (bool threaded : {false, true})
    {
        Make(threaded);
        GfxRenderSurface* color = client->CreateRenderColorSurface(0, 32, 16, 1, 1, kTexDim2D, 0, 0);
        // 16 wide against the colour surface's 32. The mismatch is reported, but the targets are
        // set all the same, as the two checks after the message show.
        GfxRenderSurface* depth = client->CreateRenderDepthSurface(0, 16, 16, 1, kTexDim2D, 1, 0);
        LogCapture log;
        RenderTargetSetup setup;
        setup.color[0] = color, setup.depth = depth, setup.colorCount = 1;
        client->SetRenderTargets(setup);
        EXPECT_TRUE(log.ExpectMessages({"Dimensions of color surface does not match dimensions of depth surface"}));
        EXPECT_EQ(client->GetActiveRenderColorSurface(0), color);
        EXPECT_EQ(client->GetCurrentTargetWidth(), 32);
        log.Clear();
        // The back buffer with a depth of another size: no message; a null depth is the back buffer's.
        setup.color[0] = client->GetBackBufferColorSurface(), setup.depth = nullptr;
        client->SetRenderTargets(setup);
        EXPECT_TRUE(log.ExpectNothing());
        EXPECT_EQ(Synced().back(), "  targets color0=0x0 depth=0x0 back=1");
        // Format -1 makes the logging device fail: the call says true, the flag tells.
        GfxRenderSurface* failed = client->AllocRenderSurface(true);
        failed->width = failed->height = 8;
        // A threaded client records the creation and answers true before the outcome is known.
        // Without a worker the device's failure comes back at once, as false.
        EXPECT_EQ(client->CreateColorRenderSurfacePlatform(failed, -1), !threaded ? false : true);
        Synced();
        // Threaded, the worker reports the failure later by setting this flag, so it must be read
        // after Synced. Without a worker the returned false already said it and the flag stays
        // clear.
        EXPECT_EQ(failed->flags & kSurfaceNoPlatformObject, threaded ? kSurfaceNoPlatformObject : 0);
        client->DeallocRenderSurface(failed);
        // The back buffer was set as the target above, so neither surface is bound when it is
        // destroyed.
        client->DestroyRenderSurface(color);
        client->DestroyRenderSurface(depth);
    }
}

namespace
{
    // Filled through a plain function pointer, which cannot carry state; a test that uses it has
    // to empty it first.
    std::vector<std::string> g_Misuses;
    void RecordMisuse(const char* message) { g_Misuses.push_back(message); }

    // Every operation the worker runs on a threaded device, called once with harmless values.
    void CallEveryWorkerRunOperation(GfxDeviceClient& d)
    {
        // The order of the calls matters: the test compares the reports with a list of names in
        // this same order.
        const uint8_t pixels[16] = {};
        Matrix4x4f bones[1] = {Matrix4x4f::identity};
        GPUSkinningJob skin;
        DynamicVBOChunkHandle chunk;
        const GeometryJobFunc job = [](void*, GeometryJobOutput*) {};
        d.DrawBuffers(nullptr, nullptr, 0, nullptr, 0, nullptr, ChannelAssignments());
        d.ScheduleGeometryJobs(job, nullptr, 0);
        d.ScheduleDynamicVBOGeometryJobs(job, nullptr, 0, kPrimitiveTriangles, &chunk);
        // No job was scheduled for this fence, so there is nothing to wait for. Allocating the
        // fence is not itself reported; syncing it is.
        d.SyncGeometryJobFence(d.AllocateGeometryJobFence());
        d.WaitOnAllGeometryJobs();
        d.BeginDynamicBatch(ChannelAssignments(), 1, 12, nullptr, 0, 0, kPrimitiveTriangles);
        d.AddToDynamicBatch(Matrix4x4f::identity, nullptr, 12, 0, 0, nullptr, 0, 0);
        d.EndDynamicBatch(0);
        d.AddSetPassCall();
        d.ReleaseSharedMeshData(nullptr);
        d.ReleaseSharedTextureData(nullptr);
        d.ReleaseThreadSharedObject(nullptr);
        // The buffer is created, filled, used and deleted in turn, and all four calls count as
        // operations of the worker.
        GPUSkinPoseBuffer* pose = d.CreateGPUSkinPoseBuffer();
        d.UpdateSkinPoseBuffer(pose, bones, 1);
        d.SkinOnGPU(&skin, nullptr, pose);
        d.DeleteGPUSkinPoseBuffer(pose);
        d.ResetDynamicVBO(1);
        d.SetTextureParams(9, kTexDim2D, 0, 0, 1, 0, false, 0);
        d.UploadTexture2D(9, kTexDim2D, pixels, sizeof(pixels), 2, 2, 4, 1, 0, 0);
        d.UploadTextureSubData2D(9, pixels, 4, 0, 0, 0, 1, 1, 4, 0);
        d.UploadTextureCube(9, pixels, sizeof(pixels), 4, 1, 4, 1, 0, 0);
        d.UploadTexture3D(9, pixels, sizeof(pixels), 1, 1, 4, 4, 1, 0);
        d.UploadTexture2DArray(9, pixels, sizeof(pixels), 1, 1, 4, 4, 1, 0, 0);
        d.CopyTexture(9, 10);
        d.CopyTextureElement(9, 0, 0, 10, 0, 0);
        d.CopyTextureRegion(9, 0, 0, 0, 0, 1, 1, 10, 0, 0, 0, 0);
    }
}

TEST_F(RecordingDeviceTest, EveryWorkerRunOperationCalledWhileTheMainThreadOwnsTheDeviceIsCaught)
{
    Make(true);
    g_Misuses.clear();
    // With this handler a misuse is noted and the call goes on, so one pass can collect all the
    // reports. The previous handler is put back below.
    const GfxClientMisuseHandler previous = SetGfxClientMisuseHandler(&RecordMisuse);
    CallEveryWorkerRunOperation(*client);   // not owned: recorded, nothing to report
    Synced();
    EXPECT_TRUE(g_Misuses.empty());
    client->AcquireThreadOwnership();
    real->ClearLog();
    // The same calls as before, this time while this thread owns the device; only the ownership
    // differs.
    CallEveryWorkerRunOperation(*client);
    // They ran directly on this thread, which owns the device, instead of racing the worker.
    EXPECT_EQ(real->Calls("SetTextureParams").size(), 1u);
    EXPECT_EQ(real->Calls("UploadTexture2D").size(), 1u);
    client->ReleaseThreadOwnership();
    SetGfxClientMisuseHandler(previous);
    std::vector<std::string> expected;
    // One report per operation in the order of the calls. An operation added above needs its name
    // at the same place here.
    for (const char* op : {"DrawBuffers", "ScheduleGeometryJobs", "ScheduleDynamicVBOGeometryJobs", "SyncGeometryJobFence", "WaitOnAllGeometryJobs",
                           "BeginDynamicBatch", "AddToDynamicBatch", "EndDynamicBatch", "AddSetPassCall", "ReleaseSharedMeshData",
                           "ReleaseSharedTextureData", "ReleaseThreadSharedObject", "CreateGPUSkinPoseBuffer", "UpdateSkinPoseBuffer", "SkinOnGPU",
                           "DeleteGPUSkinPoseBuffer", "ResetDynamicVBO", "SetTextureParams", "UploadTexture2D", "UploadTextureSubData2D",
                           "UploadTextureCube", "UploadTexture3D", "UploadTexture2DArray", "CopyTexture", "CopyTextureElement", "CopyTextureRegion"})
        expected.push_back(std::string(op) + " called while the main thread owns the real graphics device");
    EXPECT_EQ(g_Misuses, expected);
}

TEST_F(RecordingDeviceTest, AWorkerRunOperationWhileTheMainThreadOwnsTheDeviceEndsACheckingBuild)
{
    if (!IsGfxClientMisuseFatal())
        GTEST_SKIP() << "a release build reports the call and goes on";
    // The statement runs in a child process that is expected to end. The device is made inside it
    // because a worker thread started before a fork would not exist in the child.
    EXPECT_DEATH(
        {
            Make(true);
            client->AcquireThreadOwnership();
            client->AddSetPassCall();
        },
        "AddSetPassCall called while the main thread owns the real graphics device");
}

// A loading thread makes and destroys programs while the main thread records: the
// stream has one writer, so the programs must reach the worker without it.
TEST_F(RecordingDeviceTest, ProgramsMadeOnAnotherThreadWhileTheMainThreadRecordsLeaveTheStreamWhole)
{
    Make(true);
    Synced();
    real->ClearLog();
    LogCapture log;
    constexpr int kPrograms = 40;
    // Set by the loader after its last destruction, so the recording loop overlaps the creations
    // as well as the destructions.
    std::atomic<bool> loaded{false};
    // Only the loader touches the vector until the join; after that it belongs to this thread.
    std::vector<GpuProgram*> made;
    std::thread loader([&] {
        for (int i = 0; i < kPrograms; ++i)
            made.push_back(client->CreateGpuProgram(100 + i, "text", nullptr));
        for (GpuProgram* p : made)
            client->DestroyGpuProgram(p);
        loaded = true;
    });
    int recorded = 0;
    while (!loaded.load())
    {
        // Numbered without gaps, so a command damaged or lost through a second writer would break
        // the sequence checked at the end.
        client->SetStateValue(recorded++);
        // Passes the commands on from time to time, so the worker reads the stream while the
        // requests for programs come in.
        if (recorded % 50 == 0)
            client->FlushCommands();
    }
    loader.join();
    // And once more with the main thread idle, the worker asleep waiting for commands.
    Synced();
    GpuProgram* late = nullptr;
    // Nothing is in the stream to wake the worker, so the request itself has to do it; otherwise
    // the join would not return.
    std::thread([&] { late = client->CreateGpuProgram(7, "late", nullptr); }).join();
    ASSERT_NE(late, nullptr);
    client->DestroyGpuProgram(late);

    int nextValue = 0, creations = 0, destructions = 0;
    bool inOrder = true;
    for (const std::string& line : Synced())
    {
        // The expected number goes up only while the order holds. After a first mismatch it stops,
        // and the comparison with recorded fails as well.
        if (line.rfind("SetStateValue ", 0) == 0)
            inOrder = inOrder && line == "SetStateValue " + std::to_string(nextValue++);
        creations += line.rfind("CreateGpuProgram ", 0) == 0;
        destructions += line == "DestroyGpuProgram";
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(nextValue, recorded);
    // The loader's 40 programs and the late one.
    EXPECT_EQ(creations, kPrograms + 1);
    EXPECT_EQ(destructions, kPrograms + 1);
    for (GpuProgram* p : made)
        EXPECT_NE(p, nullptr);
    // The requests are answered without a message in the log.
    EXPECT_TRUE(log.ExpectNothing());
}

TEST_F(RecordingDeviceTest, StatisticsArriveOneSynchronizationLate)
{
    Make(true);
    VertexBuffer* vb = client->CreateVertexBuffer();
    const float v[9] = {};
    // The buffer must exist for the draw, which reads three vertices of 12 bytes, the 36 bytes of
    // v.
    client->UpdateBuffer(vb, 0, 0, sizeof(v), v, 0);
    DrawBuffersRange range;
    range.vertexCount = 3;
    VertexStreamSource stream{vb, 12};
    ChannelLayout layout;
    layout.channels[0] = {0, 0, kChannelFormatFloat, 3};
    client->DrawBuffers(nullptr, &stream, 1, &range, 1, client->GetVertexDeclaration(layout), ChannelAssignments());
    // Takes the figures the worker published before, which are none yet, and asks it to publish
    // new ones. The draw therefore does not show until the second call.
    client->SynchronizeStats();
    EXPECT_EQ(client->GetFrameStats().drawCalls, 0);
    client->FinishCommands();   // the worker has published by now
    client->SynchronizeStats();
    EXPECT_EQ(client->GetFrameStats().drawCalls, 1) << "the figures the first call had the worker publish";
    client->DeleteBuffer(vb);
}

TEST_F(RecordingDeviceTest, AGeometryJobWritesThroughTheRealBufferAndItsFenceSyncsOnce)
{
    for (bool threaded : {false, true})
    {
        Make(threaded);
        VertexBuffer* vb = client->CreateVertexBuffer();
        // Gives the buffer its 16 bytes without contents, so the only data seen below comes from
        // the job.
        client->UpdateBuffer(vb, GfxBuffer::kDynamic, 0, 16, nullptr, 0);
        Synced();
        real->ClearLog();
        // The job gets pointers to value and out, which are locals, so they must live until the
        // job has run; Synced below makes sure of that.
        int value = 7;
        GeometryJobOutput out;
        GeometryJobDescription job;
        job.fenceId = client->AllocateGeometryJobFence();
        job.output = &out;
        job.jobData = &value;
        job.vertexBuffer = vb;
        job.vertexSize = 16;
        // The job fills the memory it is given with the byte 7. The log shows 16 bytes written
        // between begin and end, and 7 in the real buffer.
        client->ScheduleGeometryJobs([](void* data, GeometryJobOutput* o) { std::memset(o->vertexPointer, *static_cast<int*>(data), o->vertexSize); }, &job, 1);
        client->SyncGeometryJobFence(job.fenceId);
        client->SyncGeometryJobFence(job.fenceId);   // already synced: nothing
        // One begin and one end although the fence was synced twice: the second sync must not
        // close the buffer again.
        EXPECT_EQ(Synced(), (std::vector<std::string>{"BeginBufferWrite offset=0 size=16", "EndBufferWrite 16", "  buffer[0]=7"}));
        client->DeleteBuffer(vb);
    }
}

// A loading thread asks who owns the real device while the main thread takes it
// from the worker and gives it back: the owner is read and written across threads.
TEST_F(RecordingDeviceTest, ProgramsMadeOnALoaderThreadWhileTheMainThreadTakesAndReturnsTheDevice)
{
    Make(true);
    Synced();
    constexpr int kPrograms = 30;
    std::atomic<bool> loaded{false};
    std::vector<GpuProgram*> made;
    // Written by the loader only and read after the join, so a plain int will do.
    int ownedByLoader = 0;
    std::thread loader([&] {
        for (int i = 0; i < kPrograms; ++i)
        {
            made.push_back(client->CreateGpuProgram(200 + i, "text", nullptr));
            // Asks 200 times per program, so the question is likely to fall into the middle of a
            // handover.
            for (int k = 0; k < 200; ++k)
                ownedByLoader += IsRealGfxDeviceThreadOwner();
        }
        for (GpuProgram* p : made)
            client->DestroyGpuProgram(p);
        loaded = true;
    });
    int handovers = 0;
    // Goes on until the loader is done, but at least five times, so a quick loader does not leave
    // the handover untested.
    while (!loaded.load() || handovers < 5)
    {
        client->AcquireThreadOwnership();
        EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
        // Giving the device back in each round lets the worker run again and serve the loader's
        // requests.
        client->ReleaseThreadOwnership();
        ++handovers;
    }
    loader.join();
    int creations = 0, destructions = 0;
    for (const std::string& line : Synced())
    {
        // The numbers run from 200 to 229, so the leading 2 matches them all.
        creations += line.rfind("CreateGpuProgram 2", 0) == 0;
        destructions += line == "DestroyGpuProgram";
    }
    EXPECT_EQ(creations, kPrograms);
    EXPECT_EQ(destructions, kPrograms);
    // Ownership belongs to the thread that took it. The main thread's turns must not look like
    // ownership to the loader.
    EXPECT_EQ(ownedByLoader, 0);
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
}

// Operations that wait for the worker, called while a display list is recorded: each
// returns with its answer, runs at once ahead of the list's commands and is not part
// of the list; the texture-storage ones still reject the list. A device recovered
// inside a frame ends and restarts the live frame, not one inside the list.
TEST_F(RecordingDeviceTest, OperationsThatWaitRunAtOnceWhileADisplayListIsRecorded)
{
    // One operation and what is expected of it: the text made from its results, the line it leaves
    // in the real device's log, and whether the list is lost through it.
    struct Case
    {
        const char* name;
        std::function<std::string(GfxDeviceClient&)> run;
        std::string answer;
        const char* logged;   // null: the real device logs nothing for it
        bool rejects;
    };
    const Case cases[] = {
        {"CreateTextureStorage",
         [](GfxDeviceClient& c) {
             // Starts as zeros, so "8x4" can only come from a device that has already answered
             // when the call returns.
             int32_t out[2] = {0, 0};
             c.CreateTextureStorage(9, kTexDim2D, 8, 4, 0, 0, out);
             return std::to_string(out[0]) + "x" + std::to_string(out[1]);
         },
         "8x4", "CreateTextureStorage 9 8x4", true},
        {"UploadTextureStorage",
         [](GfxDeviceClient& c) {
             const uint8_t texels[4] = {77};
             c.UploadTextureStorage(9, {0, 0, 1, 1}, texels);
             return std::string();
         },
         "", "UploadTextureStorage 9 byte=77", true},
        {"FinishCommands", [](GfxDeviceClient& c) { return c.FinishCommands(), std::string(); }, "", "FinishCommands", false},
        {"CaptureScreenshot",
         [](GfxDeviceClient& c) {
             // 2 by 2 pixels of four bytes. The 42 in the answer is written by the logging device,
             // so the pixels have arrived by the time the call returns.
             uint8_t pixels[4 * 4] = {};
             const bool ok = c.CaptureScreenshot(0, 0, 2, 2, pixels);
             return std::to_string(ok) + " " + std::to_string(pixels[0]);
         },
         "1 42", "CaptureScreenshot 2x2", false},
        {"ReadbackImage", [](GfxDeviceClient& c) { return std::to_string(c.ReadbackImage(nullptr, 0, 0, 3, 5, 0, 0)); }, "0", "ReadbackImage 3x5",
         false},
        {"GetComputeBufferData",
         [](GfxDeviceClient& c) {
             uint8_t data[8] = {};
             c.GetComputeBufferData(3, data, sizeof(data));
             // The first and the last byte, to show that the whole range was filled.
             return std::to_string(data[0]) + " " + std::to_string(data[7]);
         },
         "90 90", "GetComputeBufferData 3", false},
        {"HandleInvalidState",
         [](GfxDeviceClient& c) {
             // Makes the device look lost, which takes the recovery path. The frame begun before
             // the recording is ended for it, so EndFrame is the line to look for.
             static_cast<SinkLoggingDevice*>(c.GetRealDevice())->valid = false;
             return std::to_string(c.HandleInvalidState());
         },
         "1", "EndFrame", false},
        {"RestoreContextState", [](GfxDeviceClient& c) { return c.RestoreContextState(6), std::string(); }, "", "RestoreContextState 6", false},
        {"WaitOnCPUFence",
         [](GfxDeviceClient& c) {
             // The fence is taken and waited for inside the recording. It must reach the worker
             // apart from the list, which does not play before EndRecording.
             const uint32_t fence = c.InsertCPUFence();
             c.WaitOnCPUFence(fence);
             return std::to_string(fence);
         },
         "", nullptr, false},
    };
    for (bool threaded : {false, true})
        for (const Case& k : cases)
        {
            SCOPED_TRACE(std::string(k.name) + (threaded ? " threaded" : " direct"));
            Make(threaded);
            Synced();
            // The live frame is open before the recording starts, as the recovery case has to end
            // and restart it.
            client->BeginFrame();
            real->ClearLog();
            ASSERT_TRUE(client->BeginRecording());
            // The marker of the list: it may not appear in the log until the list plays.
            client->SetStateValue(5);
            const std::string answer = k.run(*client);
            // The fence's number depends on the mode: 1 from a new threaded device and 0 without a
            // worker. The table cannot hold both, so it is chosen here.
            EXPECT_EQ(answer, std::string(k.name) == "WaitOnCPUFence" ? (threaded ? "1" : "0") : k.answer);
            // Copied before anything else synchronizes, so it holds just what ran while the list
            // was still open.
            const std::vector<std::string> atOnce = real->log;
            if (k.logged)
            {
                EXPECT_NE(std::find(atOnce.begin(), atOnce.end(), std::string(k.logged)), atOnce.end());
            }
            EXPECT_EQ(std::find(atOnce.begin(), atOnce.end(), std::string("SetStateValue 5")), atOnce.end()) << "the list has not run yet";
            EXPECT_TRUE(client->IsRecordingDisplayList());
            ThreadedDisplayList* list = nullptr;
            // A rejected list gives false and no pointer; for the others the operation left no
            // trace in the recording.
            EXPECT_EQ(client->EndRecording(&list, nullptr), !k.rejects);
            EXPECT_EQ(list != nullptr, !k.rejects);
            const std::vector<std::string> all = Synced();
            // Kept or rejected, the list's commands run once when the recording ends.
            EXPECT_EQ(std::count(all.begin(), all.end(), std::string("SetStateValue 5")), 1);
            if (k.logged && std::string(k.logged) != "FinishCommands")
            {
                EXPECT_EQ(std::count(all.begin(), all.end(), std::string(k.logged)), 1) << "the list played without it";
            }
            EXPECT_TRUE(client->IsInsideFrame());
            client->EndFrame();
            if (list)
                list->Release();
        }
}

namespace
{
    // A statistics clock that ticks once per reading on the test's thread; the worker's readings stand still.
    std::atomic<int> s_Ticks{0};
    std::atomic<bool> s_WorkerHeld{false};
    // Must be set before TickClock is installed, or the test's own readings would count as the
    // worker's.
    std::thread::id s_TickThread;
    double TickClock()
    {
        // The worker reads the clock as well. Its readings use up no tick, so the count follows
        // from the test thread's readings alone.
        if (std::this_thread::get_id() != s_TickThread)
            return 0;
        // Reading 0 is the start of the frame. The next one comes when the writer finds the ring
        // full, and it releases the worker held in the present; without that both threads would
        // wait for each other.
        const int t = s_Ticks++;
        if (t >= 1)   // the writer is about to wait: let the worker go on
            s_WorkerHeld = false;
        return t;
    }
}

TEST_F(RecordingDeviceTest, FrameTimeLeavesOutTheTimeTheWriterWaitedForRingSpace)
{
    Make(true);
    Synced();
    s_TickThread = std::this_thread::get_id();
    s_Ticks = 0;
    // Set before the present is recorded, so the worker is sure to stop there and the ring to fill
    // up.
    s_WorkerHeld = true;
    double (*savedClock)() = g_GfxStatsClock;
    g_GfxStatsClock = &TickClock;
    real->onPresent = [] {
        while (s_WorkerHeld.load())
            std::this_thread::yield();
    };
    client->ResetFrameStats();
    client->BeginFrameStats();   // reads tick 0
    client->PresentFrame();      // holds the worker until the writer waits
    // Twelve uploads of 1 MB against a ring of 8 MB with the worker held: the writer must run out
    // of space.
    std::vector<uint8_t> data(1 << 20);
    for (int i = 0; i < 12; ++i)
        client->UploadTexture2D(700 + i, kTexDim2D, data.data(), data.size(), 512, 512, 4, 1, 0, 0);
    // Read before the frame's statistics end, so it covers the waits of this frame's uploads.
    const double waited = client->GetWriteWaitSeconds();
    client->EndFrameStats();
    // The number of the last reading, the one that ended the frame. The frame began at 0, so this
    // is also its full length in ticks.
    const int end = s_Ticks.load() - 1;
    Synced();   // the worker reads the clock too: it goes back once the worker is done
    g_GfxStatsClock = savedClock;
    real->onPresent = nullptr;
    // A wait is timed by a reading before and one after it, so a single wait counts at least one
    // tick.
    EXPECT_GE(waited, 1.0);
    // With one wait the readings would be 0 at the start, 1 and 2 around the wait and 3 at the
    // end: 3 ticks in all, 1 of them waited, which gives a frame time of 2.
    EXPECT_FLOAT_EQ(client->GetFrameStats().frameTime, float(end - waited));
}
