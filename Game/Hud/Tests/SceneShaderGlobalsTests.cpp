// The scene's shader globals: the distance fade's scale and offset for each kind of
// range, the order every value is published in, and meeting ends published as a
// switched-off range with one warning rather than infinities.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Game/Hud/CharacterViews/SceneShaderGlobals.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
TEST(SceneShaderRanges, ARampFallsFromOneAtTheStartToZeroAtTheEndAndABrokenRangeIsSwitchedOff)
{
    const float off = SceneShaderGlobals::kDisabledRange, nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        bool enabled;
        float start, end, scale, offset;
        bool ramp;
    };
    // The last row has two finite ends whose distance, 6e38, is above the largest float of about
    // 3.4e38. Checking the ends alone would let it through, so the span has to be checked as well.
    const Case cases[] = {
        {"10..30", true, 10, 30, -0.05f, 1.5f, true},
        {"reversed 30..10 rises", true, 30, 10, 0.05f, -0.5f, true},
        {"switched off", false, 10, 30, off, off, false},
        {"meeting ends", true, 5, 5, off, off, false},
        {"a start that is not a number", true, nan, 30, off, off, false},
        {"an infinite end", true, 0, inf, off, off, false},
        {"ends too far apart for a float", true, -3e38f, 3e38f, off, off, false},
    };
    for (const Case& c : cases)
    {
        const SceneShaderRange r = SceneShaderGlobals::RangeTerms(c.enabled, c.start, c.end);
        EXPECT_FLOAT_EQ(r.scale, c.scale) << c.name;
        EXPECT_FLOAT_EQ(r.offset, c.offset) << c.name;
        EXPECT_EQ(r.ramp, c.ramp) << c.name;
        // A range that is switched off has no ramp to test, and with an end that is not a number
        // the sums below would mean nothing.
        if (r.ramp)
        {
            EXPECT_NEAR(r.scale * c.start + r.offset, 1.0f, 1e-6f) << c.name;
            EXPECT_NEAR(r.scale * c.end + r.offset, 0.0f, 1e-6f) << c.name;
        }
    }
}

// Replaces the place the globals are sent to with a list of "name value" lines, so one comparison
// covers the names, the values and their order.
struct ShaderGlobalsWorld : GameWorld
{
    std::vector<std::string> published;
    OrvanEngine::Ref<OrvanEngine::GameObject> go;
    void SetUp() override
    {
        GameWorld::SetUp();
        // Both callbacks hold this fixture's address, so TearDown must clear the sink before the
        // fixture is gone.
        SceneShaderGlobals::SetSinkForTests({[this](const char* name, float v) { published.push_back(std::string(name) + " " + Text(v)); },
                                             [this](const char* name, OrvanEngine::Vector4 v) {
                                                 published.push_back(std::string(name) + " " + Text(v.x) + "," + Text(v.y) + "," + Text(v.z) + "," + Text(v.w));
                                             }});
        go = OrvanEngine::New<OrvanEngine::GameObject>("SceneCamera");
    }
    void TearDown() override
    {
        SceneShaderGlobals::SetSinkForTests({});
        OrvanEngine::Object::DestroyImmediate(go);
        GameWorld::TearDown();
    }
    static std::string Text(float v)
    {
        char t[32];
        // Six significant digits: -0.03125 prints in full, and the largest float prints as
        // 3.40282e+38, the text the broken range is compared with.
        std::snprintf(t, sizeof t, "%g", static_cast<double>(v));
        return t;
    }
};

TEST_F(ShaderGlobalsWorld, EveryValueGoesOutInTheShadersOrderAndMeetingEndsWarnOnceUntilMended)
{
    const OrvanEngine::Ref<SceneShaderGlobals> g = go->AddComponent<SceneShaderGlobals>();
    g->rangeStart = 8;
    g->rangeEnd = 40;
    g->primaryColour = OrvanEngine::Color(0.5f, 0.25f, 1, 1);
    g->secondaryColour = OrvanEngine::Color(0, 0.5f, 0, 0.75f);
    g->tertiaryColour = OrvanEngine::Color(1, 0, 0, 1);
    g->valueA = 1.5f;
    g->valueB = 2;
    g->valueC = 0.25f;
    g->set_FocusPoint(OrvanEngine::Vector3(1, 3, -2));
    // The range 8..40 spans 32, which gives -1/32 = -0.03125 and 40/32 = 1.25. The focus point has
    // three parts and goes out as four, with 0 as the last.
    g->Publish();
    EXPECT_EQ(published, (std::vector<std::string>{"_SceneRangeScale -0.03125", "_SceneRangeOffset 1.25", "_ScenePrimaryColor 0.5,0.25,1,1",
                                                   "_SceneFocusPoint 1,3,-2,0", "_SceneSecondaryColor 0,0.5,0,0.75", "_SceneValueA 1.5", "_SceneValueB 2",
                                                   "_SceneTertiaryColor 1,0,0,1", "_SceneValueC 0.25"}));
    // Capturing starts after the good publish, so the counts below belong to the broken ranges.
    OrvanEngine::scripttest::ScriptLogCapture log;
    g->rangeEnd = 8;
    for (int frame = 0; frame < 3; ++frame)
    {
        published.clear();
        g->Publish();
        // A broken range still sends all nine values; the assert also protects the two index reads
        // below.
        ASSERT_EQ(published.size(), 9u);
        EXPECT_EQ(published[0], "_SceneRangeScale 3.40282e+38");
        EXPECT_EQ(published[1], "_SceneRangeOffset 3.40282e+38");
    }
    EXPECT_EQ(MessagesWith(log, "makes no fade").size(), 1u) << "one warning, not one a frame";
    // One publish with the good range 8..20 is what arms the warning again. Without it the ends
    // meeting at 0 would count as the same fault going on.
    g->rangeEnd = 20;
    g->Publish();
    g->rangeStart = g->rangeEnd = 0;
    g->Publish();
    EXPECT_EQ(MessagesWith(log, "makes no fade").size(), 2u) << "broken again after a mend: warned again";
    g->rangeEnabled = false;
    g->Publish();
    EXPECT_EQ(MessagesWith(log, "makes no fade").size(), 2u) << "a range switched off on purpose is no fault";
}
} // namespace
} // namespace Game::test
