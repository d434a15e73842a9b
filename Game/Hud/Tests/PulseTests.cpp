// The echo pulse and the counters' punches: which echoes pulse (looping, started first,
// added one at a time, all three busy), an echo's growth and fade on one curve behind its
// source, a temporary play, weak devices, and the UI's random stream beside the fight's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Config/AppSettings.h"
#include "Game/Hud/Hud/FlyingIcons.h"
#include "Game/Hud/Hud/PlayerLevelBar.h"
#include "Game/Hud/Hud/UiPulse.h"
#include "Game/Screens/Widgets/ScalePunch.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Time.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::Vector2;

// A fixture holding a 400 by 200 panel with two children, Back and then Icon, and an unscaled step
// fixed at 1/60 s, so a count of frames stands for a known time: 120 frames are two seconds. The
// tier and the step are globals, which TearDown puts back before the base world goes.
struct PulseWorld : GameWorld
{
    // Optional so that its life can be set by hand: it begins after the base SetUp and ends before
    // the base TearDown, not with the fixture object.
    std::optional<OrvanEngine::scripttest::ScopedTestTimeManager> time;
    Ref<OrvanEngine::RectTransform> panel;
    Ref<OrvanEngine::UI::Image> icon;
    int32_t keptTier = 0;

    void SetUp() override
    {
        GameWorld::SetUp();
        time.emplace();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        // The override outlives the fixture and the first test changes it again for its cases, so
        // the value found here is what TearDown must restore.
        keptTier = AppSettings::TierOverride;
        AppSettings::TierOverride = 3;
        TestDevice::UnscaledDeltaTime() = 1.0f / 60.0f;
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Panel");
        panel = go->AddComponent<OrvanEngine::RectTransform>();
        panel->set_sizeDelta(Vector2(400, 200));
        // Back takes the place before Icon so that "just before the source" differs from "first in
        // the panel". Three echoes put at the panel's start would leave Back between the last echo
        // and Icon, and the sibling check would fail.
        const Ref<OrvanEngine::GameObject> before = OrvanEngine::New<OrvanEngine::GameObject>("Back");
        before->AddComponent<OrvanEngine::RectTransform>()->SetParent(panel.As<OrvanEngine::Transform>(), false);
        const Ref<OrvanEngine::GameObject> i = OrvanEngine::New<OrvanEngine::GameObject>("Icon");
        const Ref<OrvanEngine::RectTransform> rect = i->AddComponent<OrvanEngine::RectTransform>();
        rect->SetParent(panel.As<OrvanEngine::Transform>(), false);
        // Width and height differ, so an echo that swapped them would not match the 80 and 60
        // expected of it.
        rect->set_sizeDelta(Vector2(80, 60));
        icon = i->AddComponent<OrvanEngine::UI::Image>();
        icon->set_color(OrvanEngine::Color(0.9f, 0.8f, 0.2f, 1));
    }
    void TearDown() override
    {
        AppSettings::TierOverride = keptTier;
        TestDevice::UnscaledDeltaTime() = 0;
        time.reset();
        GameWorld::TearDown();
    }
    // A pulse on the icon, its fields set before it wakes.
    Ref<UiPulse> Pulse(bool loop, bool startFirst, float duration = 0.1f, float gap = 0.05f)
    {
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Pulse");
        // The object is inactive while the component is added and filled, which puts off the wake
        // to SetActive(true) at the end. On an active object the wake would come inside
        // AddComponent, with SourceImage still empty and Loop and StartFirst not yet set.
        go->SetActive(false);
        go->AddComponent<OrvanEngine::RectTransform>()->SetParent(panel.As<OrvanEngine::Transform>(), false);
        const Ref<UiPulse> pulse = go->AddComponent<UiPulse>();
        pulse->SourceImage = icon;
        pulse->Loop = loop;
        pulse->StartFirst = startFirst;
        pulse->Duration = duration;
        pulse->Gap = gap;
        go->SetActive(true);
        return pulse;
    }
    static void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            Frame();
    }
};

TEST_F(PulseWorld, WhichEchoesPulseFollowsLoopStartFirstAndEachAddedEcho)
{
    struct Case
    {
        const char* name;
        bool loop, startFirst;
        // The calls are made back to back with no frame between them, so four calls meet three
        // echoes while the first ones are still taken.
        int32_t pulseOnce;         // PulseOnce calls after the first frames
        int32_t tier;
        // Equal bounds pin an exact count; a looping echo gets a loose range such as 4 to 99, so
        // the test does not hang on the frame a loop restarts. The length of atLeast is also the
        // expected number of echoes: the empty list of tier 1 means none are made.
        std::vector<int32_t> atLeast, atMost;   // each echo's pulses after 120 frames
        std::vector<bool> busy;
    };
    const Case cases[] = {
        {"looping, the first started: only it, again and again", true, true, 0, 3, {4, 0, 0}, {99, 0, 0}, {true, false, false}},
        {"one added: it keeps pulsing too", true, true, 1, 3, {4, 3, 0}, {99, 99, 0}, {true, true, false}},
        {"not looping, none started: nothing", false, false, 0, 3, {0, 0, 0}, {0, 0, 0}, {false, false, false}},
        {"not looping, one added: one pulse, then waiting", false, false, 1, 3, {1, 0, 0}, {1, 0, 0}, {false, false, false}},
        {"four added with three echoes: the fourth does nothing", false, false, 4, 3, {1, 1, 1}, {1, 1, 1}, {false, false, false}},
        {"tier 2 pulses", false, false, 1, 2, {1, 0, 0}, {1, 0, 0}, {false, false, false}},
        {"tier 1: nothing, ever", true, true, 2, 1, {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        AppSettings::TierOverride = c.tier;
        const Ref<UiPulse> pulse = Pulse(c.loop, c.startFirst);
        // These frames let a StartFirst echo get under way before PulseOnce is called. That is why
        // the added pulse in the second case is expected on echo 1 and not on echo 0.
        Frames(2);
        for (int32_t i = 0; i < c.pulseOnce; ++i)
            pulse->PulseOnce();
        Frames(120);
        // An assert and not an expect, since the loop below indexes the echoes by the expected
        // size.
        ASSERT_EQ(pulse->get_EchoCount(), c.atLeast.size()) << c.name;
        for (size_t e = 0; e < c.atLeast.size(); ++e)
        {
            EXPECT_GE(pulse->GetPulses(e), c.atLeast[e]) << c.name << ", echo " << e;
            EXPECT_LE(pulse->GetPulses(e), c.atMost[e]) << c.name << ", echo " << e;
            EXPECT_EQ(pulse->IsBusy(e), c.busy[e]) << c.name << ", echo " << e;
        }
        // On tier 1 the component must end up disabled even though it was activated and PulseOnce
        // was called on it twice.
        EXPECT_EQ(pulse->get_enabled(), c.tier >= 2) << c.name;
        // The frame after Destroy lets the removal take place before the next case wakes another
        // pulse on the same icon.
        OrvanEngine::Object::Destroy(pulse->get_gameObject());
        Frame();
    }
}

TEST_F(PulseWorld, AnEchoGrowsAndFadesOnOneCurveJustBehindItsSource)
{
    // A duration of 1.5 s spreads one pulse over about 90 frames, enough to compare its scale and
    // alpha step by step.
    const Ref<UiPulse> pulse = Pulse(false, false, 1.5f, 0.2f);
    Frame();
    const Ref<OrvanEngine::GameObject> echo = pulse->GetEchoObject(0);
    ASSERT_TRUE(echo);
    const Ref<OrvanEngine::RectTransform> rect = echo->get_transform().As<OrvanEngine::RectTransform>();
    EXPECT_EQ(OrvanEngine::ToUTF8(echo->get_name()), "Icon echo");
    EXPECT_EQ(echo->get_layer(), UiPulse::kUiLayer);
    EXPECT_FALSE(echo->get_activeSelf()) << "waiting, out of sight";
    EXPECT_FLOAT_EQ(rect->get_rect().width, 80.0f);
    EXPECT_FLOAT_EQ(rect->get_rect().height, 60.0f);
    // The last echo sits directly before the icon and echo 0 sits before the last one, so the
    // echoes are drawn under the source in their index order.
    const Ref<OrvanEngine::GameObject> last = pulse->GetEchoObject(UiPulse::kEchoes - 1);
    EXPECT_EQ(last->get_transform()->GetSiblingIndex() + 1, icon->get_transform()->GetSiblingIndex()) << "drawn just before the source";
    EXPECT_LT(rect->GetSiblingIndex(), last->get_transform()->GetSiblingIndex());
    pulse->PulseOnce();
    float lastScale = 1.0f, lastAlpha = 1.0f;
    int32_t seen = 0;
    for (int32_t i = 0; i < 120; ++i)
    {
        Frame();
        // An echo grown to 1.18 has gone 0.18 of its 0.3, or 0.6 of the way, so its alpha should
        // be near 0.4. The tolerance of 0.05 is in these shares of the way, which is 0.015 in
        // scale.
        const float s = rect->get_localScale().x, a = pulse->GetEchoAlpha(0);
        // Left out are the frames before the pulse is counted and those at full growth, where the
        // scale has reached the default of 1.3 within 1e-4.
        if (pulse->GetPulses(0) == 0 || s >= 1.3f - 1e-4f)
            continue;
        ++seen;
        // Its growth and its fade take one curve (easing 5) over one time: 1 - alpha is what it has grown of 0.3.
        EXPECT_NEAR(1.0f - a, (s - 1.0f) / 0.3f, 0.05f) << "frame " << i;
        // Neither comparison is strict: neighbouring frames may read the same value, but neither
        // the growth nor the fade may turn back.
        EXPECT_GE(s, lastScale) << "frame " << i;
        EXPECT_LE(a, lastAlpha) << "frame " << i;
        lastScale = s;
        lastAlpha = a;
        EXPECT_FLOAT_EQ(rect->get_position().x, icon->get_transform()->get_position().x);
    }
    // Guards against a loop that skipped its way to success: of the roughly 90 frames a pulse of
    // 1.5 s lasts, more than 60 must have been compared.
    EXPECT_GT(seen, 60);
    // With the loop above this makes 180 frames, or 3 s, well past the duration and gap of 1.7 s
    // together. A count still at 1 shows that the echo did not start over.
    Frames(60);
    EXPECT_EQ(pulse->GetPulses(0), 1);
    EXPECT_FALSE(pulse->IsBusy(0));
    EXPECT_FLOAT_EQ(pulse->GetEchoAlpha(0), 0.0f);
}

TEST_F(PulseWorld, APlayWhileDisabledEnablesThePulseAndItsEndRestoresItsSettingsAndDisablesIt)
{
    const Ref<UiPulse> pulse = Pulse(true, true);
    pulse->set_enabled(false);
    // The first three arguments are the scale, duration and gap that GetSettings reads back, and
    // the last is the play's length. A play of 0.5 s is over within the 50 frames run below, which
    // take 0.83 s.
    pulse->Play(2.0f, 0.2f, 0.0f, 0.5f);
    EXPECT_TRUE(pulse->get_enabled());
    EXPECT_TRUE(pulse->get_IsPlayingTemporary());
    // A second play keeps the settings the first one put aside.
    pulse->Play(3.0f, 0.3f, 0.1f, 0.5f);
    float scale = 0, duration = 0, gap = 0;
    pulse->GetSettings(scale, duration, gap);
    EXPECT_EQ(scale, 3.0f);
    Frames(10);
    EXPECT_GT(pulse->GetPulses(0), 0) << "enabled by the play, it pulses";
    Frames(40);
    EXPECT_FALSE(pulse->get_IsPlayingTemporary());
    EXPECT_FALSE(pulse->get_enabled()) << "disabled again, as before the first play";
    // Had the second play put aside the settings in force when it came, 2.0, 0.2 and 0 would be
    // read here, and the pulse would have stayed enabled.
    pulse->GetSettings(scale, duration, gap);
    EXPECT_EQ(scale, 1.3f);
    EXPECT_FLOAT_EQ(duration, 0.1f);
    EXPECT_FLOAT_EQ(gap, 0.05f);
}

TEST_F(PulseWorld, APunchAndAPulseNeverDrawFromTheFightsRandomStream)
{
    const Ref<UiPulse> pulse = Pulse(false, false);
    const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Punched");
    go->SetActive(false);
    const Ref<ScalePunch> punch = go->AddComponent<ScalePunch>();
    // With neither a start on waking nor a loop, Play is what starts a pulse here, so the counts
    // of 1 and 2 below are exact.
    punch->PlayOnAwake = false;
    punch->Loop = false;
    go->SetActive(true);
    // Seeded after the objects are made, so whatever their creation draws does not enter the
    // comparison. The frames that follow cover both the idle time and the time in play.
    OrvanEngine::Random::InitState(2);
    const OrvanEngine::Random::State before = OrvanEngine::Random::get_state();
    Frames(200);
    pulse->PulseOnce();
    punch->Play();
    Frames(200);
    const OrvanEngine::Random::State after = OrvanEngine::Random::get_state();
    // A draw would move the state on, so equal words before and after mean that nothing was drawn.
    // The two counts below show that the pulse and the punch did run; without them an idle pair
    // would pass too.
    EXPECT_EQ(std::vector<uint32_t>({before.s0, before.s1, before.s2, before.s3}), std::vector<uint32_t>({after.s0, after.s1, after.s2, after.s3}));
    EXPECT_EQ(pulse->GetPulses(0), 1);
    EXPECT_EQ(punch->get_Pulses(), 1);
    // Played again after its pulse ended its routine: it pulses again.
    punch->Play();
    Frames(200);
    EXPECT_EQ(punch->get_Pulses(), 2);
}

TEST_F(PulseWorld, ACountersPunchEchoesAndPlaysBothScalePunchesAndTheLevelBarsOnlyTheFirst)
{
    const Ref<UiPulse> pulse = Pulse(false, false);
    const auto punched = [](const char* name) {
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->SetActive(false);
        const Ref<ScalePunch> p = go->AddComponent<ScalePunch>();
        p->PlayOnAwake = false;
        p->Loop = false;
        go->SetActive(true);
        return p;
    };
    struct Case
    {
        bool levelBar;
        // Serves twice: as whether the second punch should be playing right after Punch, and as
        // its pulse count at the end.
        int32_t second;
    };
    for (const Case c : {Case{false, 1}, Case{true, 0}})
    {
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Counter");
        const Ref<Hud::CurrencyCounter> counter =
            c.levelBar ? Ref<Hud::CurrencyCounter>(go->AddComponent<Hud::PlayerLevelBar>()) : go->AddComponent<Hud::CurrencyCounter>();
        counter->Pulse = pulse;
        counter->FirstPunch = punched("First");
        // The level bar is given a second punch as well, so its count of 0 comes from the bar's
        // own behaviour and not from an empty field.
        counter->SecondPunch = punched("Second");
        counter->Punch();
        EXPECT_TRUE(counter->FirstPunch->get_IsPlaying()) << c.levelBar;
        EXPECT_EQ(counter->SecondPunch->get_IsPlaying(), c.second == 1) << c.levelBar;
        EXPECT_EQ(counter->get_Punches(), 1);
        // Long enough for the pulse of 0.1 s to end before the next counter punches. Both counters
        // share one pulse, and the sum at the end takes in echoes 0 and 1, so it does not matter
        // which of them served the second punch.
        Frames(100);
        EXPECT_EQ(counter->FirstPunch->get_Pulses(), 1) << c.levelBar;
        EXPECT_EQ(counter->SecondPunch->get_Pulses(), c.second) << c.levelBar;
    }
    EXPECT_EQ(pulse->GetPulses(0) + pulse->GetPulses(1), 2) << "an echo for each punch";
}
} // namespace
} // namespace Game::test
