#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Hash128.h"
#include "ScriptApi/Keyframe.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/Tests/ReferenceValues.h"
#include "ScriptApi/Touch.h"
#include "ScriptApi/UIVertex.h"

using namespace OrvanEngine;

TEST(Records, TouchIsFilledFromThePlatformRecordsBytes)
{
    // The 68-byte record as the input layer writes it.
    unsigned char bytes[68] = {};
    const int32_t finger = 3, taps = 2, phase = 1, type = 2;
    const float position[2] = {10, 20}, raw[2] = {-1, -2}, delta[2] = {1.5f, -0.5f}, dt = 0.016f;
    std::memcpy(bytes + 0, &finger, 4);
    std::memcpy(bytes + 4, position, 8);
    std::memcpy(bytes + 12, raw, 8);
    std::memcpy(bytes + 20, delta, 8);
    std::memcpy(bytes + 28, &dt, 4);
    std::memcpy(bytes + 32, &taps, 4);
    std::memcpy(bytes + 36, &phase, 4);
    std::memcpy(bytes + 40, &type, 4);
    Touch t;
    std::memcpy(&t, bytes, sizeof(t));
    EXPECT_EQ(t.get_fingerId(), 3);
    EXPECT_TRUE(t.get_position().Equals(Vector2(10, 20)));
    EXPECT_TRUE(t.get_deltaPosition().Equals(Vector2(1.5f, -0.5f)));  // bytes 20 to 27, not the raw position
    EXPECT_EQ(t.get_deltaTime(), 0.016f);
    EXPECT_EQ(t.get_tapCount(), 2);
    EXPECT_EQ(t.get_phase(), TouchPhase::Moved);
    EXPECT_EQ(t.get_type(), TouchType::Stylus);
}

TEST(Records, KeyframeVertexAndMask)
{
    Keyframe k(1, 2);
    EXPECT_EQ(k.get_inTangent(), 0.0f);
    EXPECT_EQ(k.get_outTangent(), 0.0f);
    k.set_keyMode(3);
    EXPECT_EQ(k.get_keyMode(), 0);
    const Keyframe full(1, 2, 3, 4);
    float raw[4];
    std::memcpy(raw, &full, sizeof(raw));
    EXPECT_TRUE(raw[0] == 1 && raw[1] == 2 && raw[2] == 3 && raw[3] == 4);

    const UIVertex& v = UIVertex::simpleVert;
    EXPECT_TRUE(v.normal.Equals(Vector3(0, 0, -1)));
    EXPECT_TRUE(v.color.r == 255 && v.color.g == 255 && v.color.b == 255 && v.color.a == 255);
    EXPECT_TRUE(v.tangent.Equals(Vector4(1, 0, 0, -1)));
    EXPECT_TRUE(v.position.Equals(Vector3(0, 0, 0)) && v.uv0.Equals(Vector2(0, 0)));

    const LayerMask mask = 1 << 5;
    EXPECT_EQ(mask.get_value(), 32);
    EXPECT_EQ(LayerMask::ToInt(LayerMask::FromInt(-1)), -1);
    RegisterMathBindings();
    EXPECT_EQ(LayerMask::NameToLayer("No Such Layer"), -1);
}

TEST(Records, Hash128TextHashAndEquality)
{
    RegisterMathBindings();
    for (const HashTextCase& c : kHashTexts)
        EXPECT_EQ(Hash128(c.u[0], c.u[1], c.u[2], c.u[3]).ToString(), c.text);
    EXPECT_EQ(Hash128(1, 0, 0, 0).GetHashCode(), 1);
    EXPECT_EQ(Hash128(0xF0u, 0x0Fu, 0x100u, 0).GetHashCode(), 0x1FF);
    EXPECT_FALSE(Hash128::IsEqual(Hash128(1, 2, 3, 4), Hash128(1, 2, 3, 5)));
    EXPECT_TRUE(Hash128(1, 2, 3, 4) == Hash128(1, 2, 3, 4));
}

#include "Runtime/Objects/TagManager.h"
#include "ScriptApi/Tests/ScriptWorld.h"

TEST(Records, LayerNamesComeFromTheTagManager)
{
    scripttest::EnsureScriptWorld();
    RegisterMathBindings();
    GetTagManager()->RegisterLayer(9, core::string("Enemies"));
    EXPECT_EQ(LayerMask::NameToLayer("Enemies"), 9);
    EXPECT_EQ(LayerMask::NameToLayer("enemies"), -1);  // names are exact
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    const LayerMask enemies = 1 << LayerMask::NameToLayer("Enemies");
    EXPECT_EQ(enemies.get_value(), 512);
}
