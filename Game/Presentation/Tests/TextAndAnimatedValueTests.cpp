// Display-text casing by the localiser's language, and the animated slider and
// counter run frame by frame on unscaled time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Localization/TextLocalizer.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/TextCasing.h"
#include "UILibrary/Controls/Slider.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;

// Two fixtures prepare what is tested. One puts a fresh localizer in the service registry, so that
// casing follows the language and replacement pairs the case sets on it. The other puts a slider
// and its animator on one object and sets the frame step to 0.1 s, so that a value after some
// frames can be worked out by hand. The counter case borrows that second fixture for its frame
// step and builds an object of its own.
struct CasingWorld : GameWorld
{
    std::shared_ptr<TextLocalizer> localizer;
    void SetUp() override
    {
        GameWorld::SetUp();
        localizer = std::make_shared<TextLocalizer>();
        Core::ServiceRegistry::set_Localizer(localizer);
    }
    void TearDown() override
    {
        // The registry slot is static and outlives the fixture, so it is emptied here; otherwise
        // the next case would start with this localizer.
        Core::ServiceRegistry::set_Localizer(nullptr);
        GameWorld::TearDown();
    }
};

TEST_F(CasingWorld, TurkishGoesThroughThePairsAndTheFixedCulture)
{
    // Plain i and the escaped small letter must stay apart in Turkish: the first becomes the
    // escaped capital, the second plain I. A hex escape swallows all hex digits after it, so a
    // letter from a to f must not directly follow one.
    const std::string text = "istanbul \xC4\xB1l\xC4\xB1k";
    localizer->SetLanguageValue(OrvanEngine::SystemLanguage::English);
    EXPECT_EQ(TextUtils::ToUpper(text), OrvanEngine::ToUpper(text, OrvanEngine::Culture::Current));
    EXPECT_EQ(TextUtils::ToUpper(""), "");
    localizer->SetLanguageValue(OrvanEngine::SystemLanguage::Turkish);
    EXPECT_EQ(TextUtils::ToUpper(text), "\xC4\xB0STANBUL ILIK");
    EXPECT_EQ(TextUtils::ToLower("ILIK \xC4\xB0STANBUL"), "\xC4\xB1l\xC4\xB1k istanbul");
    EXPECT_EQ(TextUtils::ToLower(""), "");
    // Turkish without pairs: invariant lower-casing, then the fixed culture's upper-casing.
    localizer->set_ProperNameReplacements({});
    EXPECT_EQ(TextUtils::ToUpper("Izmir"), OrvanEngine::ToUpper("izmir", OrvanEngine::Culture::Named, TextUtils::kFixedCulture));
    Core::ServiceRegistry::set_Localizer(nullptr);
    EXPECT_EQ(TextUtils::ToUpper("abc"), "ABC");
}

TEST(TextUtils, PairsReplaceEveryOccurrenceInListOrder)
{
    // Each pair works on the result of the one before: "ababab" becomes "xxx", then the first "xx"
    // becomes "y", giving "yx". In the reverse order "xx" would find nothing and "xxx" would
    // remain. A pair with an empty search text is skipped.
    const std::vector<TextPair> pairs{{"ab", "x"}, {"xx", "y"}, {"", "never"}};
    EXPECT_EQ(TextUtils::ApplyPairs("ababab", &pairs), "yx");
    EXPECT_EQ(TextUtils::ApplyPairs("abc", nullptr), "abc");
}

struct AnimatedWorld : GameWorld
{
    Ref<GameObject> go;
    Ref<OrvanEngine::UI::Slider> slider;
    Ref<AnimatedSlider> animated;
    void SetUp() override
    {
        GameWorld::SetUp();
        go = OrvanEngine::New<GameObject>("Bar");
        go->AddComponent<OrvanEngine::RectTransform>();
        slider = go->AddComponent<OrvanEngine::UI::Slider>();
        animated = go->AddComponent<AnimatedSlider>();
        TestDevice::UnscaledDeltaTime() = 0.1f;
    }
};

TEST_F(AnimatedWorld, SliderEasesOnUnscaledTimeAndJumpsWhenInactive)
{
    int calls = 0;
    // The four floats are start, target, duration and delay; the calls with three floats leave out
    // the start.
    animated->AnimateTo(0, [&](const Ref<AnimatedSlider>&) { ++calls; }, 0.0f, 1.0f, 0.5f, 0.0f);
    EXPECT_TRUE(animated->get_IsAnimating());
    EXPECT_FLOAT_EQ(animated->get_Value(), 0.0f) << "no delay: the roll starts in the same frame";
    for (int i = 0; i < 3; ++i)
        Frame();
    // Three frames make 0.3 s of 0.5 s, and ease 0 runs evenly: 0.3 / 0.5 = 0.6.
    EXPECT_NEAR(animated->get_Value(), 0.6f, 1e-4f);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FLOAT_EQ(animated->get_Value(), 1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(animated->get_IsAnimating());

    // SetValue stops a running animation; its callback never runs.
    animated->AnimateTo(0, [&](const Ref<AnimatedSlider>&) { ++calls; }, 0.0f, 0.5f, 0.0f);
    animated->SetValue(0.25f);
    // Five frames would complete the 0.5 s run, so a run still alive would overwrite 0.25 and
    // raise calls to 2.
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FLOAT_EQ(animated->get_Value(), 0.25f);
    EXPECT_EQ(calls, 1);

    // Without a delay, a duration of 0 or one that is no finite number ends the run at once at its target.
    struct Instant
    {
        float duration;
        float delay;
    };
    for (const Instant& k : {Instant{0.0f, 0.0f}, Instant{NAN, 0.0f}, Instant{INFINITY, NAN}})
    {
        int ended = 0;
        // Back to 0 first, because the previous row left 0.75 and would hide a run that wrote
        // nothing.
        animated->SetValue(0.0f);
        animated->AnimateTo(std::nullopt, [&](const Ref<AnimatedSlider>&) { ++ended; }, 0.75f, k.duration, k.delay);
        EXPECT_FLOAT_EQ(animated->get_Value(), 0.75f) << k.duration;
        EXPECT_FALSE(animated->get_IsAnimating()) << "an ended run is not animating: " << k.duration;
        EXPECT_EQ(ended, 1) << k.duration;
    }
    // The callback of such a run may start the next one: that one is the running animation, and SetValue stops it.
    animated->AnimateTo(std::nullopt, [](const Ref<AnimatedSlider>& s) { s->AnimateTo(0, nullptr, 0.0f, 1.0f, 0.5f, 0.0f); }, 0.75f, 0.0f, 0.0f);
    EXPECT_TRUE(animated->get_IsAnimating());
    animated->SetValue(0.2f);
    Frame();
    EXPECT_FLOAT_EQ(animated->get_Value(), 0.2f);
    EXPECT_FALSE(animated->get_IsAnimating());

    go->SetActive(false);
    animated->AnimateTo(0, [&](const Ref<AnimatedSlider>&) { ++calls; }, 0.1f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(animated->get_Value(), 0.1f);
    // The inactive slider takes the target despite the 1 s duration, but unlike the instant runs
    // above it does not call back.
    EXPECT_EQ(calls, 1);
}

TEST_F(AnimatedWorld, CounterRollsSumsShowsRoundedToEvenAndEndsNonFiniteRolls)
{
    Ref<GameObject> label = OrvanEngine::New<GameObject>("Counter");
    label->AddComponent<OrvanEngine::RectTransform>();
    Ref<AnimatedCounter> counter = label->AddComponent<AnimatedCounter>();
    auto shown = [&] { return counter->get_Label()->get_text()->ToUTF8(); };
    struct Case
    {
        double value;
        const char* shown;
    };
    // Clamped at 0, ties to even.
    for (const Case& c : {Case{-3, "0"}, Case{2.5, "2"}, Case{3.5, "4"}, Case{NAN, "0"}})
    {
        counter->SetValue(false, c.value);
        EXPECT_EQ(shown(), c.shown) << c.value;
    }
    counter->SetValue(true, 0);
    counter->Add(5);
    // No frame has passed, so the value is still 0 while the target is 5. The second Add must
    // build on the target to reach 10.
    counter->Add(5);
    int frames = 0;
    double last = 0;
    bool monotonic = true;
    // The frame limit keeps a roll that never ends from hanging the test.
    while (counter->get_IsAnimating() && frames < 20)
    {
        Frame();
        ++frames;
        monotonic = monotonic && counter->get_Value() >= last;
        last = counter->get_Value();
    }
    EXPECT_TRUE(monotonic) << "one roll to +10, not two";
    EXPECT_EQ(counter->get_Value(), 10.0);
    EXPECT_EQ(shown(), "10");

    counter->SetFormat("{0} coins", 0.13f);
    counter->SetValue(false, 7);
    EXPECT_EQ(shown(), "7 coins");

    // A roll that overflows to infinity ends at its target, clamped.
    counter->SetValue(true, std::numeric_limits<double>::max());
    // The sum of two largest doubles is infinity, which no roll can approach in steps.
    counter->Add(std::numeric_limits<double>::max());
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(counter->get_Value(), std::numeric_limits<double>::max());
    EXPECT_FALSE(counter->get_IsAnimating());
}
} // namespace
} // namespace Game::test
