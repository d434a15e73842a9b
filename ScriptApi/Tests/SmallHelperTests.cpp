/*
 * Checks small script helpers: the boundary generator of web requests, the handler ownership
 * flags, attribute equality and graphics device names. The boundary test relies on Random being
 * global and repeatable, replaying the same seed to predict the bytes one by one. Tests that
 * create script objects first call EnsureScriptWorld, since they do not use a fixture that would
 * do it for them.
 */
#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/SmallHelpers.h"
#include "Runtime/Scripting/Bindings/WebRequestBindings.h"
#include "Runtime/WebRequest/OrvanWebRequest.h"
#include "ScriptApi/SystemInfo.h"
#include "ScriptApi/Tests/ScriptWorld.h"

using namespace OrvanEngine;

TEST(SmallHelpers, BoundaryIsFortyLettersAndDigits)
{
    RegisterRandomBindings();
    // The generator draws from the global Random state, so that state is kept here and put back at
    // the end. Without this, later users of Random would see a sequence that depends on this test
    // having run.
    const Random::State saved = Random::get_state();
    Random::InitState(12345);
    bool sawDigit = false, sawUpper = false, sawLower = false;
    // One boundary of 40 bytes could lack a digit by chance. Twenty rounds give 800 bytes, and the
    // fixed seed makes the outcome repeatable.
    for (int round = 0; round < 20; ++round)
    {
        Ref<Array<uint8_t>> b = Networking::OrvanWebRequest::GenerateBoundary();
        ASSERT_EQ(b->Length(), 40);
        for (uint8_t c : *b)
        {
            ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << int(c);
            // The assertion above has already limited c to the three ranges, so one comparison is
            // enough to recognise a digit or a lower-case letter.
            sawDigit |= c <= '9';
            sawUpper |= c >= 'A' && c <= 'Z';
            sawLower |= c >= 'a';
        }
    }
    EXPECT_TRUE(sawDigit && sawUpper && sawLower);
    // One draw per byte, mapped as 48..57, 58..83 + 7 and 84..109 + 13.
    Random::InitState(3);
    int32_t expected[40];
    for (int32_t& n : expected)
    {
        // The upper limit is exclusive, leaving 48..109: 62 values for 10 digits and 52 letters.
        n = Random::RangeInt(48, 110);
        n += n >= 58 ? 7 : 0;
        // Tests n after the first shift, so 91 here stands for a draw of 84. A draw of 58 becomes
        // 65 ('A'), 83 becomes 90 ('Z'), 84 becomes 91 and then 97 ('a'), and 109 ends at 122
        // ('z').
        n += n >= 91 ? 6 : 0;
    }
    // Seeding again makes the generator see the draws just recorded. An extra, missing or
    // reordered draw inside it would shift the bytes and fail the comparison.
    Random::InitState(3);
    Ref<Array<uint8_t>> b = Networking::OrvanWebRequest::GenerateBoundary();
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ((*b)[i], expected[i]);
    Random::set_state(saved);
}

TEST(SmallHelpers, OwnershipFlagsTrackerAndMarkers)
{
    scripttest::EnsureScriptWorld();
    RegisterWebRequestBindings();
    InitializeWebRequestModule();
    Ref<Networking::OrvanWebRequest> request = New<Networking::OrvanWebRequest>();
    EXPECT_TRUE(request->get_disposeDownloadHandlerOnDispose());
    EXPECT_TRUE(request->get_disposeUploadHandlerOnDispose());
    // Changing one flag must leave the other as it was, which shows that the two are stored
    // separately.
    request->set_disposeUploadHandlerOnDispose(false);
    EXPECT_FALSE(request->get_disposeUploadHandlerOnDispose());
    EXPECT_TRUE(request->get_disposeDownloadHandlerOnDispose());
    request->Dispose();

    DrivenRectTransformTracker tracker;
    // There is no expectation here: the calls only have to compile and return when given null
    // objects.
    tracker.Add(nullptr, nullptr, DrivenTransformProperties::None);
    tracker.Clear();

    // The engine finds the image-effect markers by name.
    EXPECT_EQ(GetCoreScriptingClasses().imageEffectOpaque, ScriptClassOf<ImageEffectOpaque>());
    EXPECT_EQ(GetCoreScriptingClasses().imageEffectTransformsToLDR, ScriptClassOf<ImageEffectTransformsToLDR>());
}

TEST(SmallHelpers, DefaultValueEqualityFollowsTheValue)
{
    scripttest::EnsureScriptWorld();
    const Ref<DefaultValueAttribute> none = New<DefaultValueAttribute>(nullptr), alsoNone = New<DefaultValueAttribute>(nullptr);
    // The equal values are boxed separately, so comparing the references would call them
    // different; equality has to look inside the boxes.
    const Ref<DefaultValueAttribute> three = New<DefaultValueAttribute>(BoxValue<int32_t>(3));
    const Ref<DefaultValueAttribute> otherThree = New<DefaultValueAttribute>(BoxValue<int32_t>(3));
    const Ref<DefaultValueAttribute> four = New<DefaultValueAttribute>(BoxValue<int32_t>(4));
    const Ref<DefaultValueAttribute> text = New<DefaultValueAttribute>(String::New("a")), sameText = New<DefaultValueAttribute>(String::New("a"));
    EXPECT_TRUE(none->Equals(alsoNone.Get()));
    EXPECT_FALSE(none->Equals(three.Get()));
    EXPECT_FALSE(three->Equals(none.Get()));
    EXPECT_TRUE(three->Equals(otherThree.Get()));
    EXPECT_FALSE(three->Equals(four.Get()));
    EXPECT_TRUE(text->Equals(sameText.Get()));
    EXPECT_FALSE(three->Equals(BoxValue<int32_t>(3).Get()));  // not an attribute
    EXPECT_NE(none->GetHashCode(), alsoNone->GetHashCode());  // the attribute's own hash without a value
    EXPECT_EQ(three->GetHashCode(), otherThree->GetHashCode());  // equal attributes, equal hashes
    EXPECT_EQ(text->GetHashCode(), sameText->GetHashCode());
}

TEST(SmallHelpers, GraphicsDeviceTypesAreNamedAndOtherNumbersWrittenAsTheyAre)
{
    const struct
    {
        int32_t kind;
        const char* name;
    } cases[] = {{4, "Null"}, {8, "OpenGLES2"}, {11, "OpenGLES3"}, {16, "Metal"}, {17, "OpenGLCore"}, {0, "0"}, {9, "9"}, {-1, "-1"}};
    for (const auto& c : cases)
        EXPECT_EQ(Rendering::GraphicsDeviceTypeName(c.kind), c.name) << c.kind;
}
