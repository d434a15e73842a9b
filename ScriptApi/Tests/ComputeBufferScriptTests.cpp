// Script compute buffers over a device that records what reaches it: whole
// elements of the array's own size are uploaded, a released buffer refuses data, random-write targets
// reset their counters, and the finaliser frees a buffer the script forgot.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Runtime/Camera/RenderLoops/ImmediateDrawBindings.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/Scripting/Bindings/ComputeBufferBindings.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CommandBuffer.h"
#include "ScriptApi/ComputeBuffer.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Tests/ScriptWorld.h"

using namespace OrvanEngine;
using OrvanEngine::scripttest::RaisedMessage;

namespace
{
    // Stands in for the graphics device and keeps just enough to check: sizes, counter values,
    // bound targets and draw arguments. Destroying a buffer erases its entry, so the buffers map
    // is also the set of live buffers, and an empty map means that all were freed.
    struct BufferDevice : LoggingGfxDevice
    {
        std::map<int, uint64_t> buffers;   // id to count x stride
        // Bytes of the latest upload for each id. A refused upload leaves the earlier number
        // standing, which is how the tests notice that nothing arrived.
        std::map<int, size_t> uploaded;
        void CreateComputeBuffer(int id, uint64_t count, uint64_t stride, uint32_t) override { buffers[id] = count * stride; }
        void DestroyComputeBuffer(int id) override { buffers.erase(id); }
        void SetComputeBufferData(int id, const void*, size_t size) override { uploaded[id] = size; }
        void SetComputeBufferCounterValue(int id, uint32_t value) override { counters[id] = value; }
        void SetRandomWriteTargetBuffer(int index, int buffer) override { targets[index] = buffer; }
        void ClearRandomWriteTargets() override { targets.clear(); }
        // Written as topology, buffer id and byte offset with spaces between, so that one string
        // comparison covers the whole call.
        void DrawProceduralIndirect(GfxPrimitiveType topology, int buffer, uint32_t offset) override
        {
            indirect.push_back(std::to_string(topology) + " " + std::to_string(buffer) + " " + std::to_string(offset));
        }
        std::map<int, uint32_t> counters;
        std::map<int, int> targets;
        std::vector<std::string> indirect;
    };
    // Installs a device for the length of a scope. It must be declared after the device, so that
    // it is destroyed first and the global pointer is reset while the device still exists. Buffers
    // declared after it are destroyed earlier still, while their device is in place.
    struct AsMainDevice
    {
        explicit AsMainDevice(GfxDevice* device) { SetGfxDevice(device); }
        ~AsMainDevice() { SetGfxDevice(nullptr); }
    };
}

TEST(ComputeBufferScript, WholeElementsUploadAndReleasedBuffersRefuseData)
{
    RegisterComputeBufferBindings();
    BufferDevice device;
    AsMainDevice main(&device);
    Ref<ComputeBuffer> buffer = New<ComputeBuffer>(10, 16);
    ASSERT_EQ(device.buffers.size(), 1u);
    // The device holds one buffer at this point, so its first entry gives the id that the script
    // object does not show.
    const int id = device.buffers.begin()->first;
    EXPECT_EQ(device.buffers[id], 160u);
    EXPECT_EQ(buffer->get_count(), 10);
    EXPECT_EQ(buffer->get_stride(), 16);

    struct Case
    {
        int32_t floats;
        size_t uploaded;
    };
    // Sizes are cut to whole 16-byte elements and to the buffer's 160 bytes. 168 bytes are 10.5
    // elements, so 10 go up, 160 bytes; 500 bytes would be 31 elements but the buffer ends at 10;
    // 100 bytes are 6.25 elements, so 6 go up, 96 bytes.
    for (const Case c : {Case{42, 160}, Case{125, 160}, Case{25, 96}})   // 168, 500 and 100 bytes
    {
        buffer->SetData(New<Array<float>>(c.floats));
        EXPECT_EQ(device.uploaded[id], c.uploaded) << c.floats;
    }
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { buffer->SetData(Ref<Array<float>>()); }), "") << "no array raises before the engine";
    EXPECT_EQ(device.uploaded[id], 96u) << "no array, no upload";
    // An element size that is not the array's is refused before anything is read.
    static InternalCall<void(ComputeBuffer*, ArrayBase*, int32_t)> setData{"OrvanEngine.ComputeBuffer::InternalSetData(System.Array,System.Int32)"};
    // One size is too large and one too small for a 4-byte float. 16 is the buffer's stride, which
    // shows that the size is held against the array and not against the buffer.
    for (const int32_t size : {16, 2})
        EXPECT_EQ(RaisedMessage<ArgumentException>([&] { setData(buffer.Get(), New<Array<float>>(10).Get(), size); }),
                  "The array's elements are 4 bytes, not the " + std::to_string(size) + " given.");
    EXPECT_EQ(device.uploaded[id], 96u);

    buffer->ReleaseBuffer();
    EXPECT_TRUE(device.buffers.empty());
    // The script object outlives its native buffer, so the call gets as far as the binding, which
    // raises with its own name for the failed lookup.
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { buffer->SetData(New<Array<float>>(4)); }), "GetRef");
    buffer->ReleaseBuffer();   // twice is harmless

    // Counters copy only from append or counter buffers; a forgotten buffer goes with its object.
    Ref<ComputeBuffer> plain = New<ComputeBuffer>(4, 4);
    Ref<ComputeBuffer> counted = New<ComputeBuffer>(4, 4, ComputeBufferType::Counter);
    device.ClearLog();
    ComputeBuffer::CopyCount(plain, counted, 0);
    ComputeBuffer::CopyCount(counted, Ref<ComputeBuffer>(), 0);
    // Neither call raised, and neither made or freed a buffer: the two created above are still
    // there.
    EXPECT_EQ(device.buffers.size(), 2u);

    // A random-write target starts its counter at 0 unless asked to keep it.
    device.counters.clear();
    // The third argument asks to keep the counter, so the device must receive no counter value at
    // all.
    Graphics::SetRandomWriteTarget(1, counted, true);
    EXPECT_TRUE(device.counters.empty());
    Graphics::SetRandomWriteTarget(2, counted);
    ASSERT_EQ(device.counters.size(), 1u);
    EXPECT_EQ(device.counters.begin()->second, 0u);
    // Both slots hold the same id, and the next check makes sure that it is the id of a live
    // buffer and not a default 0 from the map.
    EXPECT_EQ(device.targets[1], device.targets[2]);
    EXPECT_EQ(device.buffers.count(device.targets[1]), 1u);
    Graphics::SetRandomWriteTarget(3, plain);
    // Resetting a counter for the plain buffer would have added a second id to the map.
    EXPECT_EQ(device.counters.size(), 1u) << "a plain buffer has no counter";
    plain = nullptr;
    counted = nullptr;
    // Dropping the last references is enough: the device buffers go at once, with no call to
    // ReleaseBuffer.
    EXPECT_TRUE(device.buffers.empty());
}

TEST(ComputeBufferScript, RandomWriteTargetsAndIndirectDrawsRefuseMissingBuffers)
{
    RegisterComputeBufferBindings();
    RegisterImmediateDrawBindings();
    BufferDevice device;
    AsMainDevice main(&device);
    Ref<ComputeBuffer> args = New<ComputeBuffer>(4, 4);
    // Read before the second buffer is created below, while the first entry can only be the one of
    // args.
    const int id = device.buffers.begin()->first;

    // The script side names the parameter before the engine is reached.
    const std::string missing = RaisedMessage<ArgumentNullException>([] { Graphics::SetRandomWriteTarget(0, nullptr); });
    EXPECT_EQ(missing, "Value cannot be null.");
    // Still an object, but without its native buffer. It is told apart from null by a different
    // exception, which names the parameter.
    Ref<ComputeBuffer> released = New<ComputeBuffer>(4, 4);
    released->ReleaseBuffer();
    EXPECT_EQ(RaisedMessage<ObjectDisposedException>([&] { Graphics::SetRandomWriteTarget(0, released); }),
              "Cannot access a disposed object.\nObject name: 'buffer'.");
    // Both refused calls stopped before the device.
    EXPECT_TRUE(device.targets.empty());
    Graphics::SetRandomWriteTarget(0, args);
    Graphics::SetRandomWriteTarget(3, args);
    // The slots are counted, not the buffers: the same buffer in slots 0 and 3 makes two entries.
    EXPECT_EQ(device.targets.size(), 2u);
    Graphics::ClearRandomWriteTargets();
    EXPECT_TRUE(device.targets.empty());

    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // The caps are global and caps is a reference to them, so a full copy is kept and put back at
    // the end. The checks in between are EXPECTs, which carry on after a failure, so a failed one
    // does not skip the restore.
    const GfxDeviceCaps savedCaps = caps;
    caps.hasInstancing = caps.hasCompute = true;
    {
        // Unlike SetRandomWriteTarget, the indirect draw raises nothing for a missing buffer. Null
        // and released both give the same log message and no draw.
        LogCapture log;
        Graphics::DrawProceduralIndirect(MeshTopology::Points, nullptr);
        Graphics::DrawProceduralIndirect(MeshTopology::Lines, released, 4);
        EXPECT_TRUE(log.ExpectMessages({"Graphics.DrawProceduralIndirect with null buffer", "Graphics.DrawProceduralIndirect with null buffer"}));
    }
    EXPECT_TRUE(device.indirect.empty());
    Graphics::DrawProceduralIndirect(MeshTopology::Lines, args, 8);
    // 3 is the value the device gets for Lines, and the offset of 8 arrives unchanged.
    EXPECT_EQ(device.indirect, (std::vector<std::string>{"3 " + std::to_string(id) + " 8"}));
    caps = savedCaps;
}
