// The property-table binding on its own: entries keyed by the standard CRC-32 of their
// attribute, bound curves carrying the entry's index, the 16-entry limit. The target's
// receive-shadows switch through it is in RendererAnimationBindingTests.cpp.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/GenericPropertyBinding.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The accessors record what reached them: the object, the bound index, the value.
struct PropertyBindingSeen
{
    Object* target = nullptr;
    uint32_t index = 0;
    float value = 0.0f;
};
PropertyBindingSeen s_PropertyBindingSeen;
float ReadSevenThroughTheTable(Object& target, const AnimationBoundCurve& bound)
{
    s_PropertyBindingSeen.target = &target;
    s_PropertyBindingSeen.index = bound.hash;
    return 7.0f;
}
void WriteThroughTheTable(Object& target, const AnimationBoundCurve& bound, float value)
{
    s_PropertyBindingSeen = PropertyBindingSeen{&target, bound.hash, value};
}

// Matches, then binds: the value kind, and the index in `index`; -2 when not matched.
int32_t MatchAndBindProperty(const GenericPropertyBinding& b, const std::string& attribute, bool reference, uint32_t& index)
{
    AnimationGenericBinding generic;
    if (!b.GenerateBinding(attribute, reference, generic))
        return -2;
    return b.GetValueType(generic, index);
}
} // namespace

// zlib's crc32 of "m_ReceiveShadows", worked out apart from the engine's own function.
TEST(GenericPropertyBinding, KeyedByTheStandardCRC32OfTheName)
{
    GenericPropertyBinding b;
    ASSERT_TRUE(b.AddProperty("m_ReceiveShadows", kAnimationValueBool, nullptr, nullptr));
    EXPECT_EQ(GenericPropertyNameHash("m_ReceiveShadows"), 0x976279ffu);
    EXPECT_EQ(b.Find(0x976279ffu), 0);
    AnimationGenericBinding out;
    ASSERT_TRUE(b.GenerateBinding("m_ReceiveShadows", false, out));
    EXPECT_EQ(out.hash, 0x976279ffu);
    EXPECT_EQ(b.Find(GenericPropertyNameHash("m_CastShadows")), -1);
    // Only the bytes up to a zero count.
    EXPECT_TRUE(b.GenerateBinding(std::string("m_ReceiveShadows\0tail", 21), false, out));
}

TEST(GenericPropertyBinding, ASeventeenthPropertyIsRefused)
{
    GenericPropertyBinding b;
    for (int i = 0; i < GenericPropertyBinding::kMaxProperties; ++i)
        EXPECT_TRUE(b.AddProperty(("m_Property" + std::to_string(i)).c_str(), kAnimationValueFloat, nullptr, nullptr));
    LogCapture log;
    EXPECT_FALSE(b.AddProperty("m_OneTooMany", kAnimationValueFloat, nullptr, nullptr));
    EXPECT_EQ(b.GetCount(), 16);
    EXPECT_EQ(b.Find(GenericPropertyNameHash("m_OneTooMany")), -1);
    EXPECT_TRUE(log.ExpectMessages({"GenericPropertyBinding: the table already holds 16 properties; the property is not added"}));
}

TEST(GenericPropertyBinding, MatchesAndBindsByTheTableInIndexOrder)
{
    GenericPropertyBinding empty;
    uint32_t index = 99;
    EXPECT_EQ(MatchAndBindProperty(empty, "m_ReceiveShadows", false, index), -2);
    EXPECT_EQ(empty.GetValueType(AnimationGenericBinding{0x976279ffu, false}, index), kAnimationValueUnknown);

    GenericPropertyBinding b;
    b.AddProperty("m_First", kAnimationValueFloat, nullptr, nullptr);
    b.AddProperty("m_Twice", kAnimationValueBool, nullptr, nullptr);
    b.AddProperty("m_Twice", kAnimationValueFloat, nullptr, nullptr);
    const struct
    {
        const char* attribute;
        bool reference;
        int32_t kind;   // -2: not matched
        uint32_t index;
    } cases[] = {
        {"m_First", false, kAnimationValueFloat, 0},
        {"m_Twice", false, kAnimationValueBool, 1},   // the entry added first wins
        {"m_Twice", true, -2, 0},                     // object-reference curves are not served
        {"m_Absent", false, -2, 0},
    };
    for (const auto& c : cases)
    {
        index = 99;
        EXPECT_EQ(MatchAndBindProperty(b, c.attribute, c.reference, index), c.kind) << c.attribute << " " << c.reference;
        if (c.kind >= 0)
            EXPECT_EQ(index, c.index) << c.attribute;
        else
            EXPECT_EQ(index, 99u) << c.attribute;
    }
    // A record marked as an object reference does not bind, even with its hash in the table.
    index = 99;
    EXPECT_EQ(b.GetValueType(AnimationGenericBinding{GenericPropertyNameHash("m_First"), true}, index), kAnimationValueUnknown);
    EXPECT_EQ(index, 99u);
}

TEST(GenericPropertyBinding, ReadsAndWritesThroughTheBoundEntrysAccessors)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject* go = CreateGameObjectWithComponents("Bound", components);
    Object& target = *go;
    GenericPropertyBinding b;
    b.AddProperty("m_Other", kAnimationValueFloat, nullptr, nullptr);
    b.AddProperty("m_Value", kAnimationValueFloat, &ReadSevenThroughTheTable, &WriteThroughTheTable);
    s_PropertyBindingSeen = PropertyBindingSeen{};
    const AnimationBoundCurve bound{1, &target, false};
    EXPECT_EQ(b.GetFloatValue(bound), 7.0f);
    EXPECT_EQ(s_PropertyBindingSeen.target, &target);
    EXPECT_EQ(s_PropertyBindingSeen.index, 1u);
    b.SetFloatValue(bound, 0.25f);
    EXPECT_EQ(s_PropertyBindingSeen.value, 0.25f);
    // An index past the table, or an entry without accessors, reaches nothing.
    s_PropertyBindingSeen = PropertyBindingSeen{};
    EXPECT_EQ(b.GetFloatValue(AnimationBoundCurve{2, &target, false}), 0.0f);
    b.SetFloatValue(AnimationBoundCurve{16, &target, false}, 1.0f);
    EXPECT_EQ(b.GetFloatValue(AnimationBoundCurve{0, &target, false}), 0.0f);
    EXPECT_EQ(s_PropertyBindingSeen.target, nullptr);
    // Object references and path translations are not this binding's.
    EXPECT_EQ(b.GetPPtrValue(bound), 0);
    b.SetPPtrValue(bound, 5);
    EXPECT_EQ(b.SerializedPathToAttribute(target, "m_Value"), "");
    EXPECT_EQ(b.CurveAttributeToSerializedPath(AnimationGenericBinding{GenericPropertyNameHash("m_Value"), false}), "");
    DestroyGameObjectHierarchy(*go);
}
