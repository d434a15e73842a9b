// Legacy networking's script values over the engine: the stream a view serializes
// through (the state packer), and the view ID's text and comparison.
#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/NatPunchthrough.h"
#include "Platform/NetKit/Peer.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkPing.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Scripting/Bindings/NetworkBindings.h"
#include "ScriptApi/Network.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
// SetUp runs before each test of this fixture. The bindings are registered on the first run only,
// because the flag is a static shared by all of those runs. The base set-up goes first, so the
// script world is there before anything is registered in it.
struct ScriptNetworkValues : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterNetworkBindings();
        }
    }
};

// Arguments go prefix, id, type: ScriptViewID(2, 17, 1) is the one whose text reads "SceneID: 17
// Level Prefix: 2" below. Two swapped arguments would still compile, as all three are int32_t.
NetworkViewID ScriptViewID(int32_t prefix, int32_t id, int32_t type)
{
    NetworkViewID v;
    v.a = prefix;
    v.b = id;
    v.c = type;
    return v;
}
} // namespace

// Every code the engine hands "OnFailedToConnect" and "OnFailedToConnectToMasterServer"
// has its enumerator, so a handler's switch can name it.
TEST(ScriptNetworkCodes, EveryConnectionFailureTheEngineDeliversHasItsEnumerator)
{
    struct Case
    {
        int32_t delivered;
        NetworkConnectionError named;
    };
    // Where the engine has a constant for the delivered code, the row uses it instead of its
    // number, so renumbering either side fails here.
    const Case cases[] = {
        {-5, NetworkConnectionError::InternalDirectConnectFailed},
        {-3, NetworkConnectionError::IncorrectParameters},
        {MasterServerInterface::kQueryPeerStartFailed, NetworkConnectionError::QueryPeerStartFailed},
        {netkit::ID_CONNECTION_ATTEMPT_FAILED, NetworkConnectionError::ConnectionFailed},
        {netkit::ID_ALREADY_CONNECTED, NetworkConnectionError::AlreadyConnectedToServer},
        {netkit::ID_NO_FREE_INCOMING_CONNECTIONS, NetworkConnectionError::TooManyConnectedPlayers},
        {MasterServerInterface::kBanned, NetworkConnectionError::Banned},
        {netkit::ID_INVALID_PASSWORD, NetworkConnectionError::InvalidPassword},
        {netkit::ID_NAT_TARGET_NOT_CONNECTED, NetworkConnectionError::NATTargetNotConnected},
        {netkit::ID_NAT_CONNECTION_TO_TARGET_LOST, NetworkConnectionError::NATTargetConnectionLost},
        {netkit::ID_NAT_PUNCHTHROUGH_FAILED, NetworkConnectionError::NATPunchthroughFailed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int32_t(c.named), c.delivered);
}

// One wire is written by a first packer and read by a second. The reads must repeat the order of
// the writes: flag, character, view ID, text.
TEST_F(ScriptNetworkValues, AStreamSerializesThroughItsPackerUntilItsCallReturns)
{
    netkit::BitStream wire;
    Ref<BitStream> stream = New<BitStream>();
    {
        StatePacker writer(wire, false);
        // The script object holds the packer's bare address and does not own it. The packer is a
        // local of this block, so the address must be zeroed before the closing brace destroys it.
        stream->m_Ptr = reinterpret_cast<intptr_t>(&writer);
        EXPECT_TRUE(stream->get_isWriting());
        bool flag = true;
        stream->Serialize(flag);
        char16_t c = u'A';
        stream->Serialize(c);
        NetworkViewID id = ScriptViewID(2, 17, 1);
        stream->Serialize(id);
        // The two bytes C3 A9 are one character in UTF-8, so this text has five characters but six
        // bytes, and a mix-up of the two lengths would show on reading.
        Ref<String> text = String::New("h\xC3\xA9llo");
        stream->Serialize(text);
        stream->m_Ptr = 0;
    }
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { stream->get_isReading(); }), "CHECK_PTR");

    StatePacker reader(wire, true);
    stream->m_Ptr = reinterpret_cast<intptr_t>(&reader);
    EXPECT_TRUE(stream->get_isReading());
    // Starts as the opposite of what was written, so a read that changes nothing would fail.
    bool flag = false;
    stream->Serialize(flag);
    EXPECT_TRUE(flag);
    // A byte into the low half of the character: 65 into 256 reads as 321.
    char16_t c = char16_t(256);
    stream->Serialize(c);
    // 321 is 0x0141: the high byte 0x01 is left from the 256 held before, and only the low byte
    // 0x41 came from the wire. A reader that wants the plain letter must start from zero.
    EXPECT_EQ(int(c), 321);
    NetworkViewID id;
    stream->Serialize(id);
    EXPECT_EQ(id.ToString(), "SceneID: 17 Level Prefix: 2");
    EXPECT_TRUE(id == ScriptViewID(2, 17, 1));
    Ref<String> text;
    stream->Serialize(text);
    EXPECT_EQ(text->ToUTF8(), "h\xC3\xA9llo");
    stream->m_Ptr = 0;
}

TEST_F(ScriptNetworkValues, AFlagIsSentAsOneOrZero)
{
    // The binding takes the flag as an integer: 5 goes out as 1 and comes back as 1.
    netkit::BitStream wire;
    StatePacker writer(wire, false);
    Ref<BitStream> stream = New<BitStream>();
    stream->m_Ptr = reinterpret_cast<intptr_t>(&writer);
    // Called by its script name with an int32_t, because the typed Serialize takes a bool and
    // could not carry a 5.
    static InternalCall<void(BitStream*, int32_t*)> ic{"OrvanEngine.BitStream::Serializeb(System.Int32&)"};
    int32_t five = 5;
    ic(stream.Get(), &five);
    EXPECT_EQ(five, 1);
    stream->m_Ptr = 0;
    // The flag takes a single bit, not a byte. This is an assertion that stops the test, since the
    // ReadBit below needs that bit.
    ASSERT_EQ(wire.GetNumberOfBitsUsed(), 1u);
    bool bit = false;
    ASSERT_TRUE(wire.ReadBit(bit));
    EXPECT_TRUE(bit);

    // Type 0 chooses the "AllocatedID" text, which leaves the prefix out. Type 1 gave the
    // "SceneID" text in the test above.
    EXPECT_EQ(ScriptViewID(0, 17, 0).ToString(), "AllocatedID: 17");
    EXPECT_TRUE(NetworkViewID::get_unassigned() == ScriptViewID(0, 0, 0));
    // Same id and type with prefixes 1 and 2: the prefix alone makes two IDs differ.
    EXPECT_FALSE(ScriptViewID(1, 17, 1) == ScriptViewID(2, 17, 1));

    // The device's address, found through the route to the discovery address (loopback here).
    const std::string saved = GetLocalIPDiscoveryAddress();
    // This setting outlives the test, so the old value is saved and put back. The check in between
    // is an EXPECT, so a mismatch does not skip the restore.
    SetLocalIPDiscoveryAddress("127.0.0.1");
    static InternalCall<Ref<String>()> localIP{"OrvanEngine.NetworkPlayer::Internal_GetLocalIP()"};
    EXPECT_EQ(localIP()->ToUTF8(), "127.0.0.1");
    SetLocalIPDiscoveryAddress(saved);
}
} // namespace OrvanEngine::scripttest
