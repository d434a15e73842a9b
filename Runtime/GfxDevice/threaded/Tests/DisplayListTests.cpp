// Display lists: recording through the recording device, playing them (through
// the stream or inline), lists within lists on the worker, and the patches that
// take shader values from the property sheet of each play.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Threads/StreamRingBuffer.h"
#include "Runtime/GfxDevice/threaded/Tests/ThreadedTestDevices.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"

using namespace threadedtest;

namespace
{
    // A list's bytes written by hand: state values and calls of other lists.
    struct ListBytes
    {
        // The stream only collects bytes here and grows with what is written. No worker reads it;
        // Make hands its contents to a list.
        ListBytes() { s.Create(StreamRingBuffer::kModeGrowable, 0); }
        ListBytes& Value(int v)
        {
            s.WriteValue<uint32_t>(kGfxCmd_SetStateValue);
            s.WriteValue<int32_t>(v);
            return *this;
        }
        // Takes one reference for one play. A list called from two places, or from a list that
        // plays twice, needs one reference per play, because the worker gives one back at the end
        // of each.
        ListBytes& Call(ThreadedDisplayList* list)
        {
            list->AddRef();   // the reference the worker releases at the list's end
            s.WriteValue<uint32_t>(kGfxCmd_CallDisplayList);
            s.WriteValue<void*>(list);
            return *this;
        }
        ThreadedDisplayList* Make()
        {
            // The end command has to come last: on reading it the worker goes back to the reader
            // that made the call.
            s.WriteValue<uint32_t>(kGfxCmd_EndDisplayList);
            const bool stages[6] = {};
            // The list keeps its own copy of the bytes, so the temporary ListBytes may die at the
            // end of the statement that calls Make. The patch set is empty, so the bytes play as
            // written.
            return new ThreadedDisplayList(s.GetBuffer(), s.GetDataSize(), DisplayListPatchSet(), false, stages, 0);
        }
        StreamRingBuffer s;
    };

    // Reduces a device log to its state values, in order. "SetStateValue" and its space are 14
    // characters, so "SetStateValue 22" becomes "22"; lines of other calls are dropped.
    std::vector<std::string> Values(const std::vector<std::string>& log)
    {
        std::vector<std::string> r;
        for (const std::string& l : log)
            if (l.rfind("SetStateValue", 0) == 0)
                r.push_back(l.substr(14));
        return r;
    }
}

TEST_F(RecordingDeviceTest, ListsWithinListsReturnToTheReaderThatCalledThem)
{
    Make(true);
    // Built from the innermost list outwards, since a call stores the address of a list that must
    // already exist. The values before and after each call (2 and 22, 1 and 11) show that the
    // caller goes on where it left off.
    ThreadedDisplayList* third = ListBytes().Value(3).Make();
    ThreadedDisplayList* second = ListBytes().Value(2).Call(third).Value(22).Make();
    ThreadedDisplayList* first = ListBytes().Value(1).Call(second).Value(11).Make();
    // The call below is written to the stream by hand, so the reference that its play gives back
    // is taken by hand too.
    first->AddRef();
    client->WriteCommand(kGfxCmd_CallDisplayList);
    client->Put<void*>(first);
    // Follows the lists in the live stream: it comes last only if the worker returns all the way
    // out of the nested readers.
    client->SetStateValue(0);
    EXPECT_EQ(Values(Synced()), (std::vector<std::string>{"1", "2", "3", "22", "11", "0"}));
    EXPECT_EQ(client->GetWorker().GetDepth(), 0);
    for (ThreadedDisplayList* l : {first, second, third})
    {
        EXPECT_EQ(l->GetRefCount(), 1) << "each play's reference was given back";
        l->Release();
    }
}

TEST_F(RecordingDeviceTest, AListNestedDeeperThanFourIsRefusedWithAnError)
{
    Make(true);
    // A list that calls itself: four levels play, the fifth is refused.
    ListBytes bytes;
    bytes.Value(5);
    ThreadedDisplayList* self = nullptr;
    {
        // Its own address goes into its bytes: make it, then write the call into its copy.
        ListBytes probe;
        // Same layout as Value followed by Call, but with a null in place of the address, which is
        // not known until the list exists.
        probe.Value(5);
        probe.s.WriteValue<uint32_t>(kGfxCmd_CallDisplayList);
        probe.s.WriteValue<void*>(nullptr);
        self = probe.Make();
        void* address = self;
        std::vector<uint8_t>& commands = const_cast<std::vector<uint8_t>&>(self->GetCommands());
        // The state command fills bytes 0 to 7 and the call's identifier bytes 8 to 11. The
        // pointer is aligned to eight bytes, so it starts at 16. A change to the commands above
        // moves this offset.
        std::memcpy(commands.data() + 16, &address, sizeof(address));
    }
    // One reference for each call the worker meets: the one in the live stream and the one at the
    // end of each of the four levels that play. The fifth call is refused but still gives its
    // reference back, which leaves the count at 1 below.
    for (int i = 0; i < 5; ++i)
        self->AddRef();
    LogCapture log;
    client->WriteCommand(kGfxCmd_CallDisplayList);
    client->Put<void*>(self);
    client->SetStateValue(0);
    // Four levels give four fives. The 0 shows that the refusal drops only that call and the live
    // stream goes on.
    EXPECT_EQ(Values(Synced()), (std::vector<std::string>{"5", "5", "5", "5", "0"}));
    EXPECT_TRUE(log.ExpectMessages({"Display list nesting is deeper than the worker allows; the list is not played"}));
    EXPECT_EQ(self->GetRefCount(), 1);
    self->Release();
}

TEST_F(RecordingDeviceTest, RecordingDoesNotNestAndARejectedRecordingRanOnceAndGivesNoList)
{
    for (bool threaded : {false, true})
    {
        Make(threaded);
        Synced();
        real->ClearLog();
        LogCapture log;
        ASSERT_TRUE(client->BeginRecording());
        // The refused second call leaves the first recording open, so the commands below still go
        // into it.
        EXPECT_FALSE(client->BeginRecording());
        EXPECT_TRUE(log.ExpectMessages({"BeginRecording called while a display list is already being recorded"}));
        client->SetStateValue(1);
        const uint8_t texel[4] = {};
        // An upload cannot be part of a list, so this call is what makes EndRecording give no
        // list.
        client->UploadTexture2D(800, kTexDim2D, texel, 4, 1, 1, 4, 1, 0, 0);
        // A pointer that is not null, so the check below proves that EndRecording itself writes
        // null when it fails.
        ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
        EXPECT_FALSE(client->EndRecording(&list, nullptr));
        EXPECT_EQ(list, nullptr);
        // IsRecording tells whether calls go to the worker's stream, not whether a list is open,
        // so it depends on the mode alone here.
        EXPECT_EQ(client->IsRecording(), threaded);
        EXPECT_EQ(client->GetRecordingDepth(), 0);
        EXPECT_EQ(client->GetCurrentStream()->GetBufferSize(), threaded ? GfxDeviceClient::kRingSize : 0u) << "the live stream is current again";
        const std::vector<std::string> got = Synced();
        // The value appears once: the rejected commands still ran, and ending the recording did
        // not run them again.
        EXPECT_EQ(Values(got), (std::vector<std::string>{"1"}));
        EXPECT_EQ(real->Calls("UploadTexture2D").size(), 1u);
    }
}

TEST_F(RecordingDeviceTest, AListPlaysAgainAndTakesEachPlaysSheet)
{
    const int32_t tint = ShaderPropertyName::FromName("_ListTint");
    for (bool threaded : {false, true})
    {
        Make(threaded);
        Synced();
        real->ClearLog();
        GpuProgram program;
        program.programKind = 0;
        GpuProgramParameters params;
        params.AddVectorParameter("_ListTint", 0, 0, 0, 4, -1);
        params.Finish();
        GpuProgram* programs[kShaderStageCount] = {&program};
        GpuProgramParameters* paramSets[kShaderStageCount] = {&params};
        // The sheet named recording stays empty. The tint therefore has to come from the sheet of
        // a play, not from the time of recording.
        ShaderPropertySheet recording, a, b;
        a.SetVector(tint, Vector4f(0.25f, 0, 0, 1), 0);
        b.SetVector(tint, Vector4f(0.75f, 0, 0, 1), 0);

        ASSERT_TRUE(client->BeginRecording());
        client->SetStateValue(4);
        client->SetShadersMainThread(programs, paramSets, &recording);
        ThreadedDisplayList* list = nullptr;
        // Ending the recording plays the list a first time with sheet a. With the two calls below
        // that makes three plays, with 0.25, 0.75 and 0.25.
        ASSERT_TRUE(client->EndRecording(&list, &a));
        ASSERT_NE(list, nullptr);
        // One vector parameter was set while recording, so one place in the list's bytes is filled
        // in anew at each play.
        EXPECT_EQ(list->GetPatches().lists[kPatchVector].size(), 1u);
        list->Call(*client, &b);
        list->Call(*client, &a);
        // On a threaded device the three plays are expected to be still waiting in the stream;
        // Synced makes the worker run them.
        EXPECT_EQ(real->Calls("SetShadersThreadable").size(), threaded ? 0u : 3u) << "inline plays run at once";
        EXPECT_EQ(Synced(), (std::vector<std::string>{"SetStateValue 4", "SetShadersThreadable program=0 value=0.25", "SetStateValue 4",
                                                       "SetShadersThreadable program=0 value=0.75", "SetStateValue 4",
                                                       "SetShadersThreadable program=0 value=0.25"}))
            << (threaded ? "threaded" : "inline");
        // The client must know that the vertex stage has a program although it was a list that set
        // it.
        EXPECT_TRUE(client->IsShaderActive(kShaderStageVertex));
        list->Release();
    }
}

TEST(DisplayListPatches, MissingValuesAreZeroAndMissingMatricesIdentity)
{
    const int32_t bones = ShaderPropertyName::FromName("_PatchBones");
    ShaderPropertySheet sheet;
    Matrix4x4f two[2];
    for (int i = 0; i < 2; ++i)
    {
        two[i] = Matrix4x4f::identity;
        // Element 12 is 0 in the identity, so 1 and 2 there tell the sheet's matrices from the
        // filled-in ones.
        two[i][12] = float(i + 1);
    }
    sheet.SetArray(bones, ShaderPropertySheet::kMatrix, two, sizeof(Matrix4x4f), 2);
    BuiltinShaderValues builtins;
    DisplayListPatch patch;
    patch.name = bones;
    // The patch asks for four matrices and the sheet holds two, so slots 2 and 3 have to be filled
    // by the evaluation.
    patch.count = 4;
    Matrix4x4f out[4];
    // Filled with 0xFF so that a slot the evaluation skipped could not pass for an identity
    // matrix.
    std::memset(out, 0xFF, sizeof(out));
    EvaluateDisplayListPatch(kPatchMatrix, patch, &sheet, builtins, reinterpret_cast<uint8_t*>(out));
    EXPECT_EQ(out[0][12], 1.0f);
    EXPECT_EQ(out[1][12], 2.0f);
    for (int i = 2; i < 4; ++i)
        EXPECT_EQ(std::memcmp(&out[i], &Matrix4x4f::identity, sizeof(Matrix4x4f)), 0) << i;
    // A float the sheet lacks: zeros; a built-in vector: its first value.
    float f[3] = {9, 9, 9};
    patch.name = ShaderPropertyName::FromName("_PatchMissing");
    patch.count = 3;
    EvaluateDisplayListPatch(kPatchFloat, patch, &sheet, builtins, reinterpret_cast<uint8_t*>(f));
    EXPECT_EQ(f[0] + f[1] + f[2], 0.0f);
    builtins.vectors[2] = Vector4f(6, 7, 8, 9);
    // The name is a tag joined with an index: with 2 it selects builtins.vectors[2] rather than a
    // property of the sheet. A float takes the x of that vector, 6.
    patch.name = static_cast<int32_t>(ShaderPropertyName::kBuiltinVectorTag | 2u);
    EvaluateDisplayListPatch(kPatchFloat, patch, &sheet, builtins, reinterpret_cast<uint8_t*>(f));
    EXPECT_EQ(f[0], 6.0f);
}
