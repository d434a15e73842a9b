// The command stream's framing as the recording device writes it and the
// worker reads it: wrapping of fields at the ring's end, the three forms of
// bulk data, unknown codes and refused buffer writes. The worker here has no
// thread: the test reads each command itself, so every position is known.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Threads/StreamRingBuffer.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadedTestDevices.h"
#include "Runtime/Testing/LogCapture.h"

using namespace threadedtest;

namespace
{
    uint8_t* At(StreamRingBuffer& s, uint32_t size, uint32_t alignment = 4)
    {
        return static_cast<uint8_t*>(s.ReserveWrite(size, alignment));
    }
}

TEST(GfxCommandStream, FieldsThatWouldPassTheRingsEndStartAgainAtOffsetZero)
{
    // A 64-byte ring; the reader keeps up so that space is always free.
    StreamRingBuffer s;
    s.Create(StreamRingBuffer::kModeThreaded, 64);
    const uint8_t* base = static_cast<const uint8_t*>(s.GetBuffer());
    auto drain = [&s](uint32_t size, uint32_t alignment) {
        s.CommitWrite();
        s.ReserveRead(size, alignment);
        s.CommitRead();
    };
    // 60 bytes written: a 4-byte field ends exactly at the capacity and stays.
    for (int i = 0; i < 15; ++i)
        At(s, 4), drain(4, 4);
    EXPECT_EQ(At(s, 4) - base, 60);
    drain(4, 4);
    // At 0 again; 56 bytes on, a 4-byte field fits, the next one would pass the end.
    for (int i = 0; i < 14; ++i)
        At(s, 4), drain(4, 4);
    EXPECT_EQ(At(s, 4) - base, 56);
    drain(4, 4);
    EXPECT_EQ(At(s, 8, 4) - base, 0) << "an 8-byte block at 60 would end at 68";
    drain(8, 4);
    // The 8-aligned case: at 52 (52 mod 8 = 4) the position first becomes 56, and 56 + 8 passes 60 + 4 ... the end.
    for (int i = 0; i < 11; ++i)
        At(s, 4), drain(4, 4);
    EXPECT_EQ(At(s, 4) - base, 52);
    drain(4, 4);
    EXPECT_EQ(At(s, 8, 8) - base, 56) << "56 + 8 ends exactly at 64";
    drain(8, 8);
    for (int i = 0; i < 13; ++i)
        At(s, 4), drain(4, 4);
    ASSERT_EQ(At(s, 4) - base, 52);
    drain(4, 4);
    At(s, 4), drain(4, 4);   // 56..60
    // At 60: 60 mod 8 = 4, rounded to 64, and 64 + 8 passes the end: the field moves to 0.
    EXPECT_EQ(At(s, 8, 8) - base, 0);
    drain(8, 8);
}

TEST(GfxCommandStream, HalfTheRingGoesInPlaceOneByteMoreIsStreamedAndAListTakesAnySize)
{
    PumpedClient p;
    const size_t half = GfxDeviceClient::kRingSize / 2;
    ASSERT_EQ(half, 4194304u);
    std::vector<uint8_t> data(half + 1);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 3);

    // UploadTexture2D: code at 0, fields, then the data.
    p.client->UploadTexture2D(600, kTexDim2D, data.data(), half, 1024, 1024, 4, 1, 0, 0);
    // code, id, dim, (pad), size at 16, then six 4-byte fields and the has-data flag up to 52: data in place right there.
    EXPECT_EQ(p.Word(0), uint32_t(kGfxCmd_UploadTexture2D));
    EXPECT_EQ(std::memcmp(p.Ring() + 52, data.data(), 64), 0) << "in place: the bytes follow the fields";
    p.Pump(1);
    ASSERT_FALSE(p.real->Calls("UploadTexture2D").empty());

    const size_t second = 52 + half;
    p.client->UploadTexture2D(601, kTexDim2D, data.data(), half + 1, 1024, 1024, 4, 1, 0, 0);
    EXPECT_EQ(p.Word(second), uint32_t(kGfxCmd_UploadTexture2D));
    // This command starts at 4 mod 8, so its 64-bit size needs no padding and the
    // fields end at 48. Streamed: the size word, the first 4,096-byte chunk, its marker.
    ASSERT_EQ(second % 8, 4u);
    EXPECT_EQ(p.Word(second + 12), half + 1);
    EXPECT_EQ(p.Word(second + 48), half + 1);
    EXPECT_EQ(std::memcmp(p.Ring() + second + 52, data.data(), 4096), 0);
    EXPECT_EQ(p.Word(second + 52 + 4096), 1234u);
    p.Pump(1);
    // Both arrive whole: the device saw the same bytes (a sample sum of them).
    uint32_t sum = 0;
    for (size_t i = 0; i < half + 1; i += 4093)
        sum = sum * 31 + data[i];
    EXPECT_EQ(p.real->log.back(), "  data=1 sum=" + std::to_string(sum));

    // Inside a display list the same upload stays in place.
    ASSERT_TRUE(p.client->BeginRecording());
    StreamRingBuffer* list = p.client->GetCurrentStream();
    p.client->UploadTexture2D(602, kTexDim2D, data.data(), half + 1, 1024, 1024, 4, 1, 0, 0);
    EXPECT_GE(list->GetDataSize(), 52 + half + 1);
    EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(list->GetBuffer()) + 52, data.data(), 64), 0);
    ThreadedDisplayList* made = nullptr;
    EXPECT_FALSE(p.client->EndRecording(&made, nullptr)) << "an upload cannot be replayed";
    EXPECT_EQ(made, nullptr);
    p.client->Submit();
    p.Pump(1);   // the list's one play: CallDisplayList, then its commands inline
    while (p.client->GetWorker().GetDepth() > 0)
        p.Pump(1);
    EXPECT_EQ(p.real->Calls("UploadTexture2D").size(), 3u) << "the rejected recording still ran once";
    EXPECT_EQ(p.real->log.back(), "  data=1 sum=" + std::to_string(sum));
}

TEST(GfxCommandStream, AnUnknownCodeIsReportedWithThePreviousOneAndReadingGoesOn)
{
    PumpedClient p;
    LogCapture log;
    p.client->SetStateValue(4);
    p.client->WriteCommand(static_cast<GfxCommandCode>(10200));
    p.client->WriteCommand(static_cast<GfxCommandCode>(10002));   // reserved
    p.client->SetStateValue(5);
    p.client->Submit();
    p.Pump(4);
    EXPECT_TRUE(log.ExpectMessages({"Gfx command not handled: 10200 (Last command: 10003)", "Gfx command not handled: 10002 (Last command: 10200)"}));
    EXPECT_EQ(p.real->Calls("SetStateValue"), (std::vector<std::string>{"SetStateValue 4", "SetStateValue 5"}));
}

TEST(GfxCommandStream, AnEndBufferWriteOutsideTheBufferIsRefusedAndItsDataConsumed)
{
    PumpedClient p;
    VertexBuffer* vb = p.client->CreateVertexBuffer();
    std::vector<uint8_t> bytes(1000, 1);
    p.client->UpdateBuffer(vb, 0, 0, bytes.size(), bytes.data(), 0);
    // 1,000 bytes of staging for a whole-buffer write; an empty end records nothing.
    void* whole = p.client->BeginBufferWrite(vb, 0, 0);
    ASSERT_NE(whole, nullptr);
    std::memset(whole, 0xAB, 1000);   // every byte of it is ours to write
    const uint32_t before = p.client->GetCurrentStream()->GetDataSize();
    p.client->EndBufferWrite(vb, 0);
    EXPECT_EQ(p.client->GetCurrentStream()->GetDataSize(), before);
    uint8_t* w = static_cast<uint8_t*>(p.client->BeginBufferWrite(vb, 990, 20));
    std::memset(w, 7, 20);
    p.client->EndBufferWrite(vb, 20);
    w = static_cast<uint8_t*>(p.client->BeginBufferWrite(vb, 0, 10));
    std::memset(w, 9, 10);
    {
        // Claiming more than the staging block sends only the block.
        LogCapture claim;
        p.client->EndBufferWrite(vb, 4000);
        EXPECT_TRUE(claim.ExpectMessages({"EndBufferWrite: more bytes written than BeginBufferWrite gave"}));
    }
    p.client->SetStateValue(6);
    p.client->Submit();
    LogCapture log;
    p.Pump(5);
    EXPECT_TRUE(log.ExpectMessages({"Illegal offset/size in BeginBufferWrite()"}));
    EXPECT_EQ(p.real->Calls("SetStateValue"), (std::vector<std::string>{"SetStateValue 6"}));
    EXPECT_EQ(p.real->Calls("  buffer[0]=9").size(), 1u) << "the write in range arrived";
    p.client->DeleteBuffer(vb);
}

TEST(GfxCommandStream, ASetTexturesOfNoBindingsCarriesItsTwoFieldsOnly)
{
    PumpedClient p;
    p.client->SetTextures(kShaderStageFragment, 0, nullptr);
    p.client->SetStateValue(1);
    EXPECT_EQ(p.Word(12), uint32_t(kGfxCmd_SetStateValue)) << "code + stage + count = 12 bytes";
    p.client->Submit();
    p.Pump(2);
    EXPECT_EQ(p.real->Calls("SetTextures"), (std::vector<std::string>{"SetTextures stage=1 count=0"}));
}

// Sizes and counts in a command must agree with the block they came in; a block the
// stream cannot hold whole is refused before any of its command is written.
TEST(GfxCommandStream, ASizeWordBeyondTheStreamIsRefusedNotCutTo32Bits)
{
    PumpedClient p;
    LogCapture log;
    // A property block of 4 GB + 16 bytes: cut to 32 bits it would be 16 bytes, and the
    // next command would be read from inside them.
    p.client->WriteCommand(kGfxCmd_ApplyShaderProperties);
    p.client->Put<uint64_t>((uint64_t(1) << 32) + 16);
    p.client->SetStateValue(3);
    p.client->Submit();
    p.Pump(2);
    EXPECT_TRUE(log.ExpectMessages({"Gfx command block of 4294967312 bytes is larger than its stream"}));
    EXPECT_EQ(p.real->Calls("SetStateValue"), (std::vector<std::string>{"SetStateValue 3"}));
}

// A display list keeps its data in place, in one block of 32-bit positions: data past
// that is refused before its command (its bytes are never read).
TEST(GfxCommandStream, DataTooLargeForAListsBlockIsRefusedBeforeItsCommand)
{
    PumpedClient p;
    LogCapture log;
    const uint8_t bytes[16] = {};
    const size_t huge = size_t(1) << 31;
    VertexBuffer* vb = p.client->CreateVertexBuffer();
    ASSERT_TRUE(p.client->BeginRecording());
    p.client->SetStateValue(1);
    p.client->UpdateBuffer(vb, GfxBuffer::kDynamic, 0, huge, bytes, 0);
    p.client->UploadTexture2D(5, kTexDim2D, bytes, huge, 1, 1, 4, 1, 0, 0);
    p.client->SetStateValue(2);
    ThreadedDisplayList* made = nullptr;
    EXPECT_TRUE(p.client->EndRecording(&made, nullptr)) << "nothing the list holds rejects it";
    EXPECT_TRUE(log.ExpectMessages({"UpdateBuffer: 2147483648 bytes are more than the graphics command stream takes as one block; the call is dropped",
                                    "UploadTexture2D: 2147483648 bytes are more than the graphics command stream takes as one block; the call is dropped"}));
    p.client->Submit();
    p.Pump(2);   // the buffer's creation, then the list's one play inline
    while (p.client->GetWorker().GetDepth() > 0)
        p.Pump(1);
    EXPECT_EQ(p.real->Calls("SetStateValue"), (std::vector<std::string>{"SetStateValue 1", "SetStateValue 2"}));
    EXPECT_TRUE(p.real->Calls("UploadTexture2D").empty());
    EXPECT_EQ(p.real->Calls("UpdateBuffer").size(), 0u);
    if (made)
        made->Release();
    p.client->DeleteBuffer(vb);
}

TEST(GfxCommandStream, ASetTexturesWhoseBindingsPassTheStreamIsDropped)
{
    PumpedClient p;
    LogCapture log;
    p.client->WriteCommand(kGfxCmd_SetTextures);
    p.client->Put<int32_t>(kShaderStageFragment);
    p.client->Put<int32_t>(int32_t(GfxDeviceClient::kRingSize / sizeof(GfxTextureParam) + 1));
    p.client->SetStateValue(4);
    p.client->Submit();
    p.Pump(2);
    EXPECT_TRUE(log.ExpectMessages({"Gfx command block of 8388612 bytes is larger than its stream"}));
    EXPECT_TRUE(p.real->Calls("SetTextures").empty());
    EXPECT_EQ(p.real->Calls("SetStateValue"), (std::vector<std::string>{"SetStateValue 4"}));
}

TEST(GfxCommandStream, ADrawWhoseRangeCountPassesItsBlockIsDropped)
{
    PumpedClient p;
    LogCapture log;
    // The header alone, claiming 1,000 ranges after it.
    const size_t header = 2 * sizeof(void*) + 8 + sizeof(ChannelAssignments);
    uint8_t* block = p.client->WritePackedSized(kGfxCmd_DrawBuffers, header);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0, header);
    const int32_t streams = 0, ranges = 1000;
    std::memcpy(block + sizeof(void*), &streams, 4);
    std::memcpy(block + sizeof(void*) + 4, &ranges, 4);
    p.client->SetStateValue(8);
    p.client->Submit();
    p.Pump(2);
    EXPECT_TRUE(log.ExpectMessages({"DrawBuffers: streams or ranges past the end of the command; the draw is dropped"}));
    EXPECT_TRUE(p.real->Calls("DrawBuffers").empty());
    EXPECT_EQ(p.real->Calls("SetStateValue"), (std::vector<std::string>{"SetStateValue 8"}));
}

TEST(GfxCommandStream, ABlockLargerThanTheRingIsRefusedBeforeItsCommandIsWritten)
{
    PumpedClient p;
    LogCapture log;
    const int count = GfxDeviceClient::kRingSize / sizeof(GfxTextureParam) + 1;
    std::vector<GfxTextureParam> bindings(count);
    p.client->SetTextures(kShaderStageFragment, count, bindings.data());
    const std::string name(GfxDeviceClient::kRingSize, 'n');
    p.client->SetTextureName(5, name.c_str());
    p.client->SetStateValue(2);
    EXPECT_EQ(p.Word(0), uint32_t(kGfxCmd_SetStateValue)) << "nothing of the refused commands is in the ring";
    p.client->Submit();
    p.Pump(1);
    EXPECT_TRUE(log.ExpectMessages({"SetTextures: 8388612 bytes are more than the graphics command stream takes as one block; the call is dropped",
                                    "SetTextureName: 8388609 bytes are more than the graphics command stream takes as one block; the call is dropped"}));
    EXPECT_TRUE(p.real->Calls("SetTextures").empty());
    EXPECT_EQ(p.real->Calls("SetStateValue"), (std::vector<std::string>{"SetStateValue 2"}));
}
