// The stand-ins the recording device hands out before the worker has made the
// real objects: the process-wide vertex-declaration cache, the validity check
// that leaves the frame alone, and the registry of secondary streams.
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Core/Threads/Thread.h"

#include "Runtime/GfxDevice/threaded/Tests/ThreadedTestDevices.h"

using namespace threadedtest;

TEST_F(RecordingDeviceTest, TwoRecordingDevicesShareOneDeclarationCacheThatOutlivesTheFirst)
{
    // Neither device needs a worker here: the cache belongs to the process, not to a thread or a
    // device.
    Make(false);
    GfxDeviceClient* second = static_cast<GfxDeviceClient*>(CreateRecordingGfxDeviceOver(new SinkLoggingDevice, false));
    ThreadedVertexDeclarationCache* cache = ThreadedVertexDeclarationCache::GetIfExists();
    ASSERT_NE(cache, nullptr);
    // One reference per living recording device. The count goes from 2 to 1 at Destroy and the
    // cache goes away with the last device, so the declaration in a must not be used after that.
    EXPECT_EQ(cache->GetReferenceCount(), 2);
    ChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* a = client->GetVertexDeclaration(layout);
    EXPECT_EQ(second->GetVertexDeclaration(layout), a) << "one proxy per layout for the process";
    Destroy();
    EXPECT_EQ(ThreadedVertexDeclarationCache::GetIfExists(), cache);
    EXPECT_EQ(cache->GetReferenceCount(), 1);
    delete second;
    EXPECT_EQ(ThreadedVertexDeclarationCache::GetIfExists(), nullptr);
}

TEST_F(RecordingDeviceTest, ADeclarationsRealOneIsMadeOnceByTheFirstDrawThatUsesIt)
{
    Make(true);
    ChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    auto* proxy = static_cast<ThreadedVertexDeclaration*>(client->GetVertexDeclaration(layout));
    // The client returns the proxy at once; its real declaration stays null until a draw needs it.
    EXPECT_EQ(proxy->real, nullptr);
    VertexBuffer* vb = client->CreateVertexBuffer();
    const float v[9] = {};
    client->UpdateBuffer(vb, 0, 0, sizeof(v), v, 0);
    // Three floats make a stride of 12 bytes, so the nine floats above are three vertices.
    VertexStreamSource stream{vb, 12};
    DrawBuffersRange range;
    range.vertexCount = 3;
    for (int i = 0; i < 3; ++i)
        client->DrawBuffers(nullptr, &stream, 1, &range, 1, proxy, ChannelAssignments());
    // The worker fills in proxy->real, so the test may read it only after the worker has run the
    // draws.
    client->FinishCommands();
    ASSERT_NE(proxy->real, nullptr);
    EXPECT_EQ(real->declarations.created.load(), 1);
    client->DeleteBuffer(vb);
}

TEST_F(RecordingDeviceTest, AValidDeviceLeavesTheFrameAsItIs)
{
    Make(true);
    client->BeginFrame();
    EXPECT_TRUE(client->HandleInvalidState());
    EXPECT_TRUE(client->IsInsideFrame());
    // A valid device is not taken from the worker, so no ownership is left to give back.
    EXPECT_EQ(client->GetOwnershipDepth(), 0);
    client->EndFrame();
    // Not valid: the frame ends, the device is recovered on this thread, and the frame starts again.
    Synced();
    real->ClearLog();
    client->BeginFrame();
    // The worker must have run BeginFrame before the flag changes, as the flag is written from
    // this thread.
    client->FinishCommands();
    real->valid = false;   // the worker is idle here
    EXPECT_TRUE(client->HandleInvalidState());
    real->valid = true;
    EXPECT_TRUE(client->IsInsideFrame());
    // The first release and acquire bring the device to this thread for the recovery, the second
    // pair returns it to the worker. EndFrame has to run before the first and BeginFrame after the
    // second.
    EXPECT_EQ(Synced(), (std::vector<std::string>{"BeginFrame", "EndFrame", "ReleaseThreadOwnership", "AcquireThreadOwnership", "ReleaseThreadOwnership",
                                                   "AcquireThreadOwnership", "BeginFrame"}));
    client->EndFrame();
}

TEST(SecondaryStreamRegistry, OnlyRegisteredStreamsAreReleasedAndOnlyOffTheMainThread)
{
    // Release does nothing on the main thread, so the checks below mean something only if the test
    // runs there.
    ASSERT_TRUE(Thread::CurrentThreadIsMainThread());
    SecondaryStreamRegistry& registry = SecondaryStreamRegistry::Get();
    // Only the addresses matter: they serve as keys, and the registry hands them back as they are.
    int a = 0, b = 0, never = 0;
    registry.Register(&a);
    registry.Register(&b);
    registry.Release(&a);   // main thread: nothing
    EXPECT_TRUE(registry.IsRegistered(&a));
    std::thread worker([&] {
        // An address that was not registered is ignored and does not turn up in TakeReleased.
        registry.Release(&never);
        registry.Release(&a);
    });
    worker.join();
    EXPECT_FALSE(registry.IsRegistered(&a));
    EXPECT_TRUE(registry.IsRegistered(&b));
    EXPECT_EQ(registry.TakeReleased(), (std::vector<void*>{&a}));
    std::thread([&] { registry.Release(&b); }).join();
    // Only b is returned: the earlier TakeReleased already took a out of the list.
    EXPECT_EQ(registry.TakeReleased(), (std::vector<void*>{&b}));
}
