#include "Runtime/Network/StatePacker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Platform/NetKit/BitStream.h"

using netkit::BitStream;

TEST(NetworkViewIDs, CompactEncodingsHaveTheirSizes)
{
    struct Case
    {
        NetworkViewID id;
        size_t bits;
    } cases[] = {
        {NetworkViewID::Allocated(0x3FFF), 16},
        {NetworkViewID::Allocated(0x4000), 32},
        {NetworkViewID::Allocated(0x1FFFFFFF), 32},
        {NetworkViewID::Allocated(0x20000000), 0},
        {NetworkViewID::Scene(1023, 15), 16},
        {NetworkViewID::Scene(1024, 15), 32},
        {NetworkViewID::Scene(5, 16), 32},
        {NetworkViewID::Scene(0x3FFF, 0x7FFF), 32},
        {NetworkViewID::Scene(0x4000), 0},
        {NetworkViewID::Scene(1, 0x8000), 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.id.ToString());
        BitStream s;
        k.id.Write(s);
        EXPECT_EQ(s.GetNumberOfBitsUsed(), k.bits);
        if (k.bits == 0)
            continue;
        NetworkViewID back;
        ASSERT_TRUE(back.Read(s));
        EXPECT_EQ(back, k.id);
    }
    EXPECT_EQ(NetworkViewID::Scene(17, 2).ToString(), "SceneID: 17 Level Prefix: 2");
    EXPECT_EQ(NetworkViewID::Allocated(5).ToString(), "AllocatedID: 5");

    // Short streams read as unassigned.
    const uint8_t one = 0x40;
    BitStream shortStream(&one, 1);
    NetworkViewID id = NetworkViewID::Allocated(3);
    EXPECT_FALSE(id.Read(shortStream));
    EXPECT_EQ(id, NetworkViewID::Unassigned());
    const uint8_t wide[2] = {0xA0, 0x00};   // the 32-bit form with only 16 bits present
    BitStream cut(wide, 2);
    EXPECT_FALSE(id.Read(cut));
}

TEST(StatePackers, DeltaCostsOneBitForAnUnchangedValue)
{
    struct Case
    {
        int32_t old;
        size_t bits;
        bool changed;
    } cases[] = {{5, 1, false}, {4, 33, true}};
    for (const Case& k : cases)
    {
        BitStream s;
        StateBytes next;
        StatePacker p(s, &next, reinterpret_cast<const uint8_t*>(&k.old), 4, false);
        int32_t v = 5;
        p.SerializeInt(v);
        EXPECT_EQ(s.GetNumberOfBitsUsed(), k.bits);
        EXPECT_EQ(p.HasChanged(), k.changed);
        ASSERT_EQ(next.size(), 4u);
        int32_t stored = 0;
        std::memcpy(&stored, next.data(), 4);
        EXPECT_EQ(stored, 5);
    }

    // A drift within maxDelta keeps the old value, so the next pass compares with it again.
    const float old = 1.0f;
    BitStream s;
    StateBytes next;
    StatePacker p(s, &next, reinterpret_cast<const uint8_t*>(&old), 4, false);
    float v = 1.000004f;
    p.SerializeFloat(v, 1e-5f);
    EXPECT_EQ(s.GetNumberOfBitsUsed(), 1u);
    float stored = 0;
    std::memcpy(&stored, next.data(), 4);
    EXPECT_EQ(stored, 1.0f);
    EXPECT_FALSE(p.HasChanged());
}

TEST(StatePackers, ValuesRoundTripWithAndWithoutDelta)
{
    for (bool delta : {false, true})
    {
        SCOPED_TRACE(delta);
        BitStream s;
        StateBytes sent, received;
        {
            StatePacker w(s, delta ? &sent : nullptr, nullptr, 0, false);
            int32_t i = -7;
            int16_t h = 300;
            char c = 'A';
            bool b = true;
            float f = 2.5f;
            Vector3f p(1, 2, 3);
            Quaternionf q(0, 0, 0, 1);
            NetworkViewID id = NetworkViewID::Scene(17, 2);
            std::string t = "over the wire";
            w.SerializeInt(i);
            w.SerializeShort(h);
            w.SerializeChar(c);
            w.SerializeBool(b);
            w.SerializeFloat(f);
            w.SerializeVector3(p);
            w.SerializeQuaternion(q);
            w.SerializeViewID(id);
            w.SerializeString(t);
            EXPECT_TRUE(w.HasChanged());
        }
        auto r = std::make_unique<StatePacker>(s, delta ? &received : nullptr, nullptr, 0, true);
        int32_t i = 0;
        int16_t h = 0;
        char c = 0;
        bool b = false;
        float f = 0;
        Vector3f p(0, 0, 0);
        Quaternionf q(0, 0, 0, 0);
        NetworkViewID id;
        std::string t;
        r->SerializeInt(i);
        r->SerializeShort(h);
        r->SerializeChar(c);
        r->SerializeBool(b);
        r->SerializeFloat(f);
        r->SerializeVector3(p);
        r->SerializeQuaternion(q);
        r->SerializeViewID(id);
        r->SerializeString(t);
        EXPECT_TRUE(r->IsOK());
        r.reset();   // the new state ends at what the pass stored
        EXPECT_EQ(i, -7);
        EXPECT_EQ(h, 300);
        EXPECT_EQ(c, 'A');
        EXPECT_TRUE(b);
        EXPECT_EQ(f, 2.5f);
        EXPECT_EQ(p.y, 2.0f);
        EXPECT_EQ(q.w, 1.0f);
        EXPECT_EQ(id, NetworkViewID::Scene(17, 2));
        EXPECT_EQ(t, "over the wire");
        EXPECT_EQ(received, sent);
    }
}

TEST(StatePackers, AnExhaustedStreamKeepsTheOldValuesAndClearsOk)
{
    const int32_t old[2] = {11, 12};
    BitStream empty;
    StateBytes next;
    StatePacker r(empty, &next, reinterpret_cast<const uint8_t*>(old), sizeof old, true);
    int32_t a = 0, b = 0;
    r.SerializeInt(a);
    r.SerializeInt(b);
    EXPECT_FALSE(r.IsOK());
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 12);

    // Without delta a short stream leaves the variable as it was.
    const uint8_t two[2] = {0, 1};
    BitStream s(two, 2);
    StatePacker plain(s, true);
    int32_t v = 99;
    plain.SerializeInt(v);
    EXPECT_FALSE(plain.IsOK());
    EXPECT_EQ(v, 99);

    // An old state whose string runs past its end reads as empty.
    const uint8_t lying[6] = {0xFF, 0xFF, 0xFF, 0x0F, 'a', 'b'};
    BitStream none;
    StateBytes n2;
    StatePacker w(none, &n2, lying, sizeof lying, false);
    std::string text = "";
    w.SerializeString(text);
    EXPECT_FALSE(w.HasChanged());
}

TEST(StatePackers, AQuaternionCostsWhatItsFourFloatsCostOneByOne)
{
    // The vector and quaternion steps gather their bits; peers read them float by float.
    const float old[4] = {1, 2, 3, 4};
    struct Case
    {
        Quaternionf now;
        size_t oldBytes;   // a short old state reads the missing floats as zero
        size_t bits;
    } cases[] = {
        {Quaternionf(1, 2, 3, 4), 16, 4},
        {Quaternionf(9, 2, 3, 4), 16, 36},
        {Quaternionf(9, 8, 7, 6), 16, 132},
        {Quaternionf(1, 2, 0, 0), 8, 4},
        {Quaternionf(1, 2, 3, 4), 6, 100},
        {Quaternionf(0, 0, 0, 0), 0, 4},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.bits);
        BitStream whole, single;
        StateBytes wholeState, singleState;
        {
            StatePacker w(whole, &wholeState, reinterpret_cast<const uint8_t*>(old), k.oldBytes, false);
            Quaternionf q = k.now;
            w.SerializeQuaternion(q);
            StatePacker s(single, &singleState, reinterpret_cast<const uint8_t*>(old), k.oldBytes, false);
            float f[4] = {k.now.x, k.now.y, k.now.z, k.now.w};
            for (float& v : f)
                s.SerializeFloat(v);
        }
        EXPECT_EQ(whole.GetNumberOfBitsUsed(), k.bits);
        ASSERT_EQ(single.GetNumberOfBitsUsed(), k.bits);
        EXPECT_EQ(std::memcmp(whole.GetData(), single.GetData(), whole.GetNumberOfBytesUsed()), 0);
        EXPECT_EQ(wholeState, singleState);

        StateBytes received;
        Quaternionf back(-1, -1, -1, -1);
        {
            StatePacker r(whole, &received, reinterpret_cast<const uint8_t*>(old), k.oldBytes, true);
            r.SerializeQuaternion(back);
            EXPECT_TRUE(r.IsOK());
        }
        EXPECT_EQ(back.x, k.now.x);
        EXPECT_EQ(back.w, k.now.w);
        EXPECT_EQ(received, wholeState);
    }

    // A stream cut inside a changed value keeps the old float and clears ok.
    BitStream full;
    {
        StateBytes state;
        StatePacker w(full, &state, nullptr, 0, false);
        Vector3f v(5, 6, 7);
        w.SerializeVector3(v);
    }
    BitStream cut(full.GetData(), 8);   // 64 bits: the first value whole, the second cut
    StateBytes received;
    StatePacker r(cut, &received, reinterpret_cast<const uint8_t*>(old), 12, true);
    Vector3f back(0, 0, 0);
    r.SerializeVector3(back);
    EXPECT_FALSE(r.IsOK());
    EXPECT_EQ(back.x, 5.0f);
    EXPECT_EQ(back.y, 2.0f);
    EXPECT_EQ(back.z, 3.0f);
}

TEST(StatePackers, ATransformStateInOneStepMatchesItsThreeParts)
{
    const float old[10] = {1, 2, 3, 0, 0, 0, 1, 1, 1, 1};
    struct Case
    {
        float now[10];
        size_t oldBytes;
    } cases[] = {
        {{1, 2, 3, 0, 0, 0, 1, 1, 1, 1}, 40},            // nothing moved
        {{1.000001f, 2, 3, 0, 0.00005f, 0, 1, 1, 1, 1}, 40},   // drifts within the limits
        {{9, 2, 3, 0, 0.5f, 0, 1, 1, 2, 1}, 40},
        {{9, 8, 7, 0.1f, 0.2f, 0.3f, 0.9f, 2, 3, 4}, 40},   // every value: refills and flushes
        {{1, 2, 3, 0, 0, 0, 1, 1, 1, 1}, 20},            // the scale missing from the old state
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.now[0] + k.oldBytes);
        BitStream one, three;
        StateBytes oneState, threeState;
        const auto* ref = reinterpret_cast<const uint8_t*>(old);
        {
            Vector3f p(k.now[0], k.now[1], k.now[2]), s(k.now[7], k.now[8], k.now[9]);
            Quaternionf q(k.now[3], k.now[4], k.now[5], k.now[6]);
            StatePacker w(one, &oneState, ref, k.oldBytes, false);
            w.SerializeTransformState(p, q, s, 0.00001f, 0.0001f);
            StatePacker w3(three, &threeState, ref, k.oldBytes, false);
            w3.SerializeVector3(p, 0.00001f);
            w3.SerializeQuaternion(q, 0.0001f);
            w3.SerializeVector3(s, 0.00001f);
            EXPECT_EQ(w.HasChanged(), w3.HasChanged());
        }
        ASSERT_EQ(one.GetNumberOfBitsUsed(), three.GetNumberOfBitsUsed());
        EXPECT_EQ(std::memcmp(one.GetData(), three.GetData(), one.GetNumberOfBytesUsed()), 0);
        EXPECT_EQ(oneState, threeState);

        // Read back in one step, and from a copy of the bytes alone (no slack past them).
        BitStream copy(one.GetData(), one.GetNumberOfBytesUsed());
        for (BitStream* in : {&one, &copy})
        {
            StateBytes received;
            Vector3f p(-1, -1, -1), s(-1, -1, -1);
            Quaternionf q(-1, -1, -1, -1);
            {
                StatePacker r(*in, &received, ref, k.oldBytes, true);
                r.SerializeTransformState(p, q, s, 0.00001f, 0.0001f);
                EXPECT_TRUE(r.IsOK());
            }
            EXPECT_EQ(received, oneState);
            const float back[10] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
            EXPECT_EQ(std::memcmp(back, oneState.data(), sizeof back), 0);
        }
    }
}
