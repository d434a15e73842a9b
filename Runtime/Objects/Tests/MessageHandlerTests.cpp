/*
 * Checks how messages get their numbers, how handlers registered for classes are merged into
 * tables, and how a message then finds its handler. Tests that send a message keep the program's
 * order: create the handler, register callbacks, build the tables, then send. The handler is
 * shared by the whole program, so the fixture starts from a new one and restores the classes' own
 * handlers afterwards. The test handlers show which of them ran by leaving a class identifier in a
 * global.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
int s_Calls = 0;
int s_LastClass = 0;
void RendererHandler(Object*, int, MessageData&) { ++s_Calls; s_LastClass = 25; }
void MeshRendererHandler(Object*, int, MessageData&) { ++s_Calls; s_LastClass = 23; }
void ScriptFallback(Object*, int, MessageData&) { ++s_Calls; s_LastClass = 114; }
bool s_ScriptHasMethod = false;
bool ScriptCanHandle(Object*, int, MessageData&, int) { return s_ScriptHasMethod; }

class MessageHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectsTestClasses();
        CreateMessageHandler();
        s_Calls = 0;
    }
    // Back to the program's tables: the classes' own handlers registered again.
    void TearDown() override
    {
        CreateMessageHandler();
        // The callbacks must run between the two other steps: the new handler lacks their
        // registrations, and the tables take in what is registered when they are built.
        CallClassInitializeCallbacks();
        BuildMessageTables();
    }
};
} // namespace

TEST_F(MessageHandlerTest, MessagesAreNumberedInNameOrder)
{
    const MessageHandler& h = GetMessageHandler();
    // One of the 72 identifiers, OnDestroyedComponent, gets no number and keeps -1, which leaves
    // 71 messages numbered 0 to 70.
    EXPECT_EQ(GetMessageIdentifierList().size(), 72u);
    EXPECT_EQ(h.GetMessageCount(), 71);
    EXPECT_STREQ(h.GetMessageName(0), "ForceRecreateCollider");
    EXPECT_STREQ(h.GetMessageName(1), "OnAnimatorIK");
    EXPECT_STREQ(h.GetMessageName(2), "OnAnimatorMove");
    EXPECT_STREQ(h.GetMessageName(70), "OnWillRenderObject");
    EXPECT_EQ(kMessageForceRecreateCollider.messageID, 0);
    EXPECT_EQ(kMessageOnWillRenderObject.messageID, 70);
    EXPECT_EQ(kMessageOnDestroyedComponent.messageID, -1);
    EXPECT_EQ(h.MessageNameToIndex("OnDestroyedComponent"), -1);
    EXPECT_EQ(h.GetMessageParameterType(kMessageOnTransformChanged.messageID), 100000);
    EXPECT_STREQ(h.GetMessageInfo(kMessageOnServerInitialized.messageID).scriptParameterName, "NetworkPlayer");
}

TEST_F(MessageHandlerTest, ClassesInheritHandlersAndKeepTheirOwn)
{
    RegisterMessageCallback(ClassID(Renderer), kMessageOnLayersChanged, &RendererHandler, 0);
    RegisterMessageCallback(ClassID(Renderer), kMessageOnTransformChanged, &RendererHandler, 100000);
    // Parameter type 0 is accepted here although the message has 100000, and this handler wins
    // over Renderer's for MeshRenderer.
    RegisterMessageCallback(ClassID(MeshRenderer), kMessageOnTransformChanged, &MeshRendererHandler, 0);
    RegisterFallbackMessageHandler(ClassID(MonoBehaviour), &ScriptFallback, &ScriptCanHandle);
    BuildMessageTables();
    const MessageHandler& h = GetMessageHandler();
    const int layers = kMessageOnLayersChanged.messageID;
    const int moved = kMessageOnTransformChanged.messageID;

    EXPECT_TRUE(h.SupportsMessage(ClassID(SkinnedMeshRenderer), layers));   // from Renderer
    EXPECT_TRUE(h.SupportsMessage(ClassID(MeshRenderer), layers));
    EXPECT_FALSE(h.SupportsMessage(ClassID(Camera), layers));
    MessageData data;
    h.HandleMessage(ClassID(MeshRenderer), nullptr, moved, data);
    EXPECT_EQ(s_LastClass, 23);
    h.HandleMessage(ClassID(SpriteRenderer), nullptr, moved, data);
    EXPECT_EQ(s_LastClass, 25);

    // Script components take options-1 messages through the fallback only.
    const int visible = kMessageOnBecameVisible.messageID;
    EXPECT_TRUE(h.SupportsMessage(ClassID(MonoBehaviour), visible));
    EXPECT_FALSE(h.SupportsMessage(ClassID(MonoBehaviour), layers));
    // SupportsMessage answers for the class as a whole; WillHandleMessage also asks
    // ScriptCanHandle, so its answer changes with this flag.
    s_ScriptHasMethod = false;
    EXPECT_FALSE(h.WillHandleMessage(nullptr, ClassID(MonoBehaviour), visible));
    s_ScriptHasMethod = true;
    EXPECT_TRUE(h.WillHandleMessage(nullptr, ClassID(MonoBehaviour), visible));
    // The fallback does not cover this message, so a script that says yes changes nothing.
    EXPECT_FALSE(h.WillHandleMessage(nullptr, ClassID(MonoBehaviour), layers));
    EXPECT_TRUE(h.WillHandleMessage(nullptr, ClassID(MeshRenderer), layers));
    h.HandleMessage(ClassID(MonoBehaviour), nullptr, visible, data);
    EXPECT_EQ(s_LastClass, 114);
    // -1 is what a message without a number carries, such as OnDestroyedComponent, so it has to be
    // answered and not used as an index.
    EXPECT_FALSE(h.SupportsMessage(ClassID(MonoBehaviour), -1));
}

// A later build (a module's classes initialised after the first) keeps what was registered before
// it, and a class inherits its ancestor's handler as registered then, not a copy of an earlier build.
TEST_F(MessageHandlerTest, ALaterBuildKeepsTheHandlersRegisteredBeforeTheFirst)
{
    RegisterMessageCallback(ClassID(Renderer), kMessageOnLayersChanged, &RendererHandler, 0);
    BuildMessageTables();
    // Registered after the first build without a new CreateMessageHandler, so the next build must
    // combine old and new registrations.
    RegisterMessageCallback(ClassID(MeshRenderer), kMessageOnTransformChanged, &MeshRendererHandler, 0);
    BuildMessageTables();
    const MessageHandler& h = GetMessageHandler();
    EXPECT_TRUE(h.SupportsMessage(ClassID(SkinnedMeshRenderer), kMessageOnLayersChanged.messageID));
    EXPECT_TRUE(h.SupportsMessage(ClassID(MeshRenderer), kMessageOnTransformChanged.messageID));
    // Replaces the handler on Renderer only. SkinnedMeshRenderer has none of its own, so 23 below
    // shows that the build looked up the ancestor again and did not keep RendererHandler from
    // before.
    RegisterMessageCallback(ClassID(Renderer), kMessageOnLayersChanged, &MeshRendererHandler, 0);
    BuildMessageTables();
    MessageData data;
    GetMessageHandler().HandleMessage(ClassID(SkinnedMeshRenderer), nullptr, kMessageOnLayersChanged.messageID, data);
    EXPECT_EQ(s_LastClass, 23) << "the ancestor's handler as it is now";
}

TEST_F(MessageHandlerTest, AHandlerWithAnotherParameterTypeIsLeftOutAndLogged)
{
    // Type 2 is neither 0 nor the message's 100000. The mismatch is reported by the build, which
    // is why the log is captured from there.
    RegisterMessageCallback(ClassID(Light), kMessageOnTransformChanged, &RendererHandler, 2);
    LogCapture log;
    BuildMessageTables();
    EXPECT_TRUE(log.ExpectMessages({"The message: OnTransformChanged in the class with classID: 108 uses a parameter type that is different from the message's parameter type: 2 != 100000."}));
    EXPECT_FALSE(GetMessageHandler().SupportsMessage(ClassID(Light), kMessageOnTransformChanged.messageID));
}

TEST_F(MessageHandlerTest, ConflictingDefinitionsKeepTheFirstAndAreLogged)
{
    // Each definition differs from the program's in one point, the first in the parameter type
    // (100000 against 0), the second in the options (0 against 1), so each gives one log line.
    MessageIdentifier otherParameter = {"OnBecameVisible", nullptr, -1, 100000, 1};
    MessageIdentifier otherOptions = {"OnBecameVisible", nullptr, -1, 0, 0};
    AddMessageIdentifier(&otherParameter);
    AddMessageIdentifier(&otherOptions);
    LogCapture log;
    CreateMessageHandler();
    // Taken out again before the test ends: they are local variables, and another test expects 72
    // identifiers in the list.
    RemoveMessageIdentifier(&otherParameter);
    RemoveMessageIdentifier(&otherOptions);
    EXPECT_TRUE(log.ExpectMessages({"There are conflicting definitions of the message: OnBecameVisible. The parameter of one message has to be the same across all definitions of that message.",
                                    "There are conflicting options of the message: OnBecameVisible"}));
    EXPECT_EQ(GetMessageHandler().GetMessageCount(), 71);
    // Still 0, so the program's definition won over the added 100000.
    EXPECT_EQ(GetMessageHandler().GetMessageParameterType(kMessageOnBecameVisible.messageID), 0);
}
