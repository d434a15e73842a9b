/*
 * Checks the path of a native message from sending to delivery. A test dispatcher takes the place
 * of the scene and notes each call it accepts as text, so a test compares plain strings. Messages
 * wait in the shared queue until a test calls DeliverNativeMessages, which plays the part of a
 * frame. The record and its flag are globals because the dispatcher is a bare function pointer.
 * The last test needs no queue and works on nested arguments alone.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/NativeMessages/NativeMessages.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::vector<std::string> gDelivered;
bool gSendDuringDelivery = false;

// The object name Missing and the method name NoSuchMethod pick the two failure answers and leave
// no record. An accepted call becomes text such as Ads.OnLoaded(first).
NativeMessageDelivery Record(const NativeMessage& m)
{
    std::string object = m.objectName.c_str();
    if (object == "Missing")
        return kNativeMessageObjectNotFound;
    if (std::string(m.methodName.c_str()) == "NoSuchMethod")
        return kNativeMessageNoReceiver;
    gDelivered.push_back(object + "." + m.methodName.c_str() + "(" + m.argument.text.c_str() + ")");
    if (gSendDuringDelivery)
    {
        // Cleared before sending: the new message comes back here in the same pass, and a flag
        // still set would send another one each time.
        gSendDuringDelivery = false;
        SendNativeMessage("Again", "Later", "x");
    }
    return kNativeMessageDelivered;
}

// Waits, inside delivery, for another thread that sends a message: with the
// queue locked during delivery the sender would never get in.
NativeMessageDelivery WaitForSender(const NativeMessage& m)
{
    if (std::string(m.methodName.c_str()) == "Wait")
    {
        // The thread's message has another method name, so its own delivery goes straight to
        // Record and starts no further thread.
        std::thread sender([] { SendNativeMessage("Other", "FromThread", "t"); });
        sender.join();
    }
    return Record(m);
}

struct NativeMessageFixture : ::testing::Test
{
    void SetUp() override
    {
        DeliverNativeMessages();   // drop leftovers of other tests
        gDelivered.clear();
        SetNativeMessageDispatcher(&Record);
    }
    void TearDown() override { SetNativeMessageDispatcher(nullptr); }
};
}

TEST_F(NativeMessageFixture, MessageFromBackgroundThreadIsDeliveredOnTheNextFrameInOrder)
{
    std::thread t([] {
        SendNativeMessage("Ads", "OnLoaded", "first");
        SendNativeMessage("Ads", "OnLoaded", nullptr);
    });
    // Joined first, so both messages are queued before the checks and their order is fixed.
    t.join();
    EXPECT_TRUE(gDelivered.empty());
    EXPECT_EQ(GetPendingNativeMessageCount(), 2u);
    DeliverNativeMessages();
    EXPECT_EQ(gDelivered, (std::vector<std::string>{"Ads.OnLoaded(first)", "Ads.OnLoaded()"}));
    EXPECT_EQ(GetPendingNativeMessageCount(), 0u);
    DeliverNativeMessages();
    EXPECT_EQ(gDelivered.size(), 2u);   // never twice
}

TEST_F(NativeMessageFixture, MissingObjectAndMissingReceiverArePrintedAndConsumed)
{
    LogCapture log;
    SendNativeMessage("Missing", "OnLoaded", "");
    SendNativeMessage("Ads", "NoSuchMethod", "");
    DeliverNativeMessages();
    EXPECT_EQ(log.ConsoleText(),
              "SendMessage: object Missing not found!\n"
              "SendMessage: object Ads does not have receiver for function NoSuchMethod!\n");
    EXPECT_EQ(GetPendingNativeMessageCount(), 0u);
}

TEST_F(NativeMessageFixture, MessageSentDuringDeliveryArrivesInTheSamePass)
{
    gSendDuringDelivery = true;
    SendNativeMessage("Ads", "OnLoaded", "a");
    DeliverNativeMessages();
    EXPECT_EQ(gDelivered, (std::vector<std::string>{"Ads.OnLoaded(a)", "Again.Later(x)"}));
}

TEST_F(NativeMessageFixture, DeliveryDoesNotHoldTheQueueWhileCallingOut)
{
    SetNativeMessageDispatcher(&WaitForSender);
    SendNativeMessage("Ads", "Wait", "");
    DeliverNativeMessages();   // would deadlock if the queue stayed locked
    EXPECT_EQ(gDelivered, (std::vector<std::string>{"Ads.Wait()", "Other.FromThread(t)"}));
}

TEST(NativeMessageArgument, CopiesAreDeepAndConversionStopsBelowDepthTen)
{
    NativeMessageArgument root;
    NativeMessageArgument* level = &root;
    for (int i = 0; i < 12; ++i)
    {
        level->kind = kNativeArgumentArray;
        level->SetArray(1);
        level = &level->items[0];
    }
    level->kind = kNativeArgumentInt;
    level->intValue = 7;
    NativeMessageArgument copy = root;
    EXPECT_NE(copy.items, root.items);

    struct Depth
    {
        typedef int Value;   // nesting depth reached, -1 for null
        int MakeNull() { return -1; }
        int MakeInt(int32_t) { return 100; }
        int MakeFloat(float) { return 0; }
        int MakeString(const char*, uint32_t) { return 0; }
        int MakeArray(int32_t) { return 0; }
        void SetElement(int& array, int32_t, int element) { array = element < 0 ? 1 : element + 1; }
    } converter;
    // 11 arrays deep the value is null: depth 0..10 convert, 11 is cut.
    EXPECT_EQ(ConvertNativeMessageArgument(copy, converter), 11);
}
