// Speech bubbles: the lines' table with its override, the timing the clock refuses, a line
// dropped when every bubble is busy, a bubble that goes when its time is up or its source does,
// and the presenter's own stream, the same in every run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Hud/CharacterViews/SpeechBubbles.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestFrameDriver.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// The list is filled in the order the texts are written, so a text's place in the braces is the
// index a draw has to land on.
Ref<Hud::SpeechBubbleTextEntry> SpeechEntry(const char* key, std::initializer_list<const char*> texts)
{
    const Ref<Hud::SpeechBubbleTextEntry> e = OrvanEngine::New<Hud::SpeechBubbleTextEntry>();
    e->key = OrvanEngine::String::New(key);
    e->texts = OrvanEngine::New<OrvanEngine::List<Ref<OrvanEngine::String>>>();
    for (const char* t : texts)
        e->texts->Add(OrvanEngine::String::New(t));
    return e;
}

TEST_F(GameWorld, TheLinesTableAnswersByKeyTheOverrideSpeaksForEveryoneAndAnUnknownKeyHasNone)
{
    const Ref<Hud::SpeechBubbleTextData> data = OrvanEngine::ScriptableObject::CreateInstance<Hud::SpeechBubbleTextData>();
    data->regularEntries = OrvanEngine::New<OrvanEngine::List<Ref<Hud::SpeechBubbleTextEntry>>>();
    data->regularEntries->Add(SpeechEntry("hero", {"Line.A", "Line.B"}));
    data->overrideEntries = OrvanEngine::New<OrvanEngine::List<Ref<Hud::SpeechBubbleTextEntry>>>();
    data->overrideEntries->Add(SpeechEntry("rich", {"Line.Rich"}));
    // Init comes after both lists are filled and before the first lookup.
    data->Init();
    struct Case
    {
        const char* what;
        // Empty means no override is set.
        const char* overrideKey;
        const char* key;
        float draw;
        const char* text;   // null: none
    };
    // Without a text in the language table a key reads as itself.
    const Case cases[] = {
        {"the first line for a low draw", "", "hero", 0.0f, "Line.A"},
        {"the second for a draw of one half", "", "hero", 0.5f, "Line.B"},
        {"a draw of 1 stays on the last line", "", "hero", 1.0f, "Line.B"},
        {"a draw that is no number takes the first", "", "hero", std::nanf(""), "Line.A"},
        {"an unknown key has none", "", "wolf", 0.0f, nullptr},
        {"the override speaks for the hero", "rich", "hero", 0.9f, "Line.Rich"},
        {"and for an unknown key", "rich", "wolf", 0.0f, "Line.Rich"},
        {"an override key the table lacks leaves the regular lines", "poor", "hero", 0.0f, "Line.A"},
    };
    for (const Case& c : cases)
    {
        // Set on every pass, the empty key included, so an override from one row cannot carry over
        // into the next.
        data->set_OverrideKey(c.overrideKey);
        const std::optional<std::string> got = data->GetText(c.key, c.draw);
        // Presence is compared first and the text only when both sides have one, so a wrong row is
        // reported as a failure instead of reading an empty optional or a null pointer.
        EXPECT_EQ(got.has_value(), c.text != nullptr) << c.what;
        if (got && c.text)
        {
            EXPECT_EQ(*got, c.text) << c.what;
        }
    }
    // The last row left "poor" as the override key, so this second Init has something to clear.
    data->Init();
    EXPECT_TRUE(data->get_OverrideKey().empty()) << "Init clears the override";
}

// Create reports a refusal in two ways that have to agree: the error text is filled and the
// returned scheduler is null.
TEST(SpeechBubbleTimings, TheClockRefusesNegativeUnboundedOrOverlongShows)
{
    struct Case
    {
        float show, interval;
        const char* error;   // empty: it runs
    };
    // The limits are inclusive: a show as long as its interval (5 and 5) runs, and so does 0 with
    // 0, while 6 in 5 is refused. The wording is compared in full, with the offending number as it
    // is printed.
    const Case cases[] = {
        {3, 20, ""},
        {5, 5, ""},
        {0, 0, ""},
        {-1, 5, "the show duration -1 is not 0 or more"},
        {1, -2, "the interval -2 is not 0 or more"},
        {std::nanf(""), 5, "the show duration nan is not 0 or more"},
        {1, INFINITY, "the interval inf is not 0 or more"},
        {6, 5, "the show duration 6 is longer than the interval 5"},
    };
    for (const Case& c : cases)
    {
        // A fresh string for each row keeps the text of a refused pair from being read as the
        // result of the next one.
        std::string error;
        // The bubble list is empty here, so the timing alone decides whether a scheduler is made.
        const auto scheduler = Hud::SpeechBubbleScheduler::Create(c.show, c.interval, {}, error);
        EXPECT_EQ(error, c.error) << c.show << " " << c.interval;
        EXPECT_EQ(scheduler != nullptr, std::string(c.error).empty());
    }
}

// A view that keeps the texts it is given and ignores source and duration. Nothing sets busy back
// to false, so after one Show it stays taken for the rest of the test and no time has to pass.
struct RecordingBubble final : Hud::ISpeechBubbleView
{
    std::vector<std::string> shown;
    bool busy = false;
    void Show(const Ref<OrvanEngine::MonoBehaviour>&, const std::string& text, float) override
    {
        shown.push_back(text);
        busy = true;
    }
    bool IsAvailable() const override { return !busy; }
};

TEST(SpeechBubbleClock, TicksOnceAPeriodAndALineFindsTheFirstFreeBubbleOrIsDropped)
{
    // The scheduler is handed the addresses of these two, so they are declared before it and are
    // destroyed after it.
    RecordingBubble first, second;
    std::string error;
    const auto scheduler = Hud::SpeechBubbleScheduler::Create(1, 2, {&first, &second}, error);
    ASSERT_TRUE(scheduler);
    int ticks = 0;
    // Ten steps of 0.5 add up to 5 s: the periods end at 2 s and 4 s, and the last second is too
    // short for a third. Half a second is exact in binary, so the sum picks up no rounding error.
    for (int i = 0; i < 10; ++i)
        ticks += scheduler->Tick(0.5f);
    EXPECT_EQ(ticks, 2) << "5 s of half-second frames: a tick every 2 s";
    // A null source will do because RecordingBubble never looks at it. The bubbles are tried in
    // the order they were given to Create.
    EXPECT_TRUE(scheduler->Show(nullptr, "one"));
    EXPECT_TRUE(scheduler->Show(nullptr, "two"));
    EXPECT_FALSE(scheduler->Show(nullptr, "three")) << "both bubbles are busy: the line is dropped";
    // Comparing the whole list also shows that "three" reached neither bubble.
    EXPECT_EQ(first.shown, std::vector<std::string>{"one"});
    EXPECT_EQ(second.shown, std::vector<std::string>{"two"});
}

TEST_F(GameWorld, ABubbleGoesWhenItsSourceGoesAndThePresentersStreamIsTheSameEachRun)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time(true);
    // Captures from here on, so the check further down covers the bubble and the presenter's start
    // and end together.
    OrvanEngine::scripttest::ScriptLogCapture log;
    const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Bubble");
    const Ref<Hud::SpeechBubbleTextView> bubble = go->AddComponent<Hud::SpeechBubbleTextView>();
    const Ref<OrvanEngine::GameObject> speaker = OrvanEngine::New<OrvanEngine::GameObject>("Speaker");
    const Ref<Hud::SpeechBubbleSource> source = speaker->AddComponent<Hud::SpeechBubbleSource>();
    source->anchor = speaker->get_transform();
    bubble->Show(source, "hello", 10);
    EXPECT_FALSE(bubble->IsAvailable());
    EXPECT_EQ(bubble->get_Text(), "hello");
    OrvanEngine::scripttest::RunTestFrame();
    // Still showing after a full frame, so its end after the next one can be put down to the
    // speaker destroyed in between.
    EXPECT_TRUE(bubble->get_IsShowing());
    OrvanEngine::Object::DestroyImmediate(speaker);
    // The bubble is checked only after a frame has run, which gives it the chance to notice that
    // its source is gone.
    OrvanEngine::scripttest::RunTestFrame();
    EXPECT_TRUE(bubble->IsAvailable()) << "its source is gone";
    // A show of no length is over on the next frame.
    const Ref<OrvanEngine::GameObject> other = OrvanEngine::New<OrvanEngine::GameObject>("Other");
    const Ref<Hud::SpeechBubbleSource> second = other->AddComponent<Hud::SpeechBubbleSource>();
    second->anchor = other->get_transform();
    // The same bubble is used again, which also shows that losing its first source left it fit for
    // another line.
    bubble->Show(second, "brief", 0);
    OrvanEngine::scripttest::RunTestFrame();
    EXPECT_TRUE(bubble->IsAvailable());
    // A source switched off (its view pooled) takes its bubble with it.
    const Ref<OrvanEngine::GameObject> holder = OrvanEngine::New<OrvanEngine::GameObject>("Presenter");
    const Ref<Hud::SpeechBubblePresenter> presenter = holder->AddComponent<Hud::SpeechBubblePresenter>();
    presenter->timing = OrvanEngine::New<Hud::SpeechBubbleTiming>();
    presenter->bubblePrefab = go;
    // Awake is called by hand because the timing and the prefab could only be set after
    // AddComponent returned.
    presenter->Awake();
    // An assert, since the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(presenter->get_Views().size(), 1u);
    const Ref<Hud::SpeechBubbleTextView> pooled = presenter->get_Views()[0];
    pooled->Show(second, "kept", 10);
    second->set_enabled(false);
    // No frame is run between switching the source off and this check, so the hiding has to happen
    // during the switch itself and not in a later update.
    EXPECT_TRUE(pooled->IsAvailable()) << "hidden when its source went off";
    // The presenter goes before the log is checked, so a message from its teardown would fail the
    // test too. Its prefab, go, is destroyed only at the end.
    OrvanEngine::Object::DestroyImmediate(holder);
    EXPECT_TRUE(log.ExpectNothing());

    // Each call makes a new presenter, takes five draws and destroys it. Two calls can only match
    // if a presenter starts its stream afresh and does not continue one shared with the presenter
    // before it.
    const auto draws = [] {
        const Ref<OrvanEngine::GameObject> holder = OrvanEngine::New<OrvanEngine::GameObject>("Presenter");
        const Ref<Hud::SpeechBubblePresenter> presenter = holder->AddComponent<Hud::SpeechBubblePresenter>();
        std::vector<float> d;
        for (int i = 0; i < 5; ++i)
            d.push_back(presenter->NextDraw());
        OrvanEngine::Object::DestroyImmediate(holder);
        return d;
    };
    std::vector<float> a, b;
    {
        OrvanEngine::scripttest::ScriptLogCapture quiet;   // no timing: the presenter does not start
        a = draws();
        b = draws();
    }
    EXPECT_EQ(a, b);
    // The range is half open: 0 may come up, 1 may not.
    for (float d : a)
    {
        EXPECT_GE(d, 0.0f);
        EXPECT_LT(d, 1.0f);
    }
    // A stream stuck on one value would pass both the equality and the range checks; this one
    // catches it.
    EXPECT_NE(a[0], a[1]);
    OrvanEngine::Object::DestroyImmediate(go);
    OrvanEngine::Object::DestroyImmediate(other);
}
} // namespace
} // namespace Game::test
