// The boss hunt's stages are checked where they enter the bundle: a broken value or a
// link to no stage is refused naming its field, and the shipped table passes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Tools/orvan-databuild/GameDataChecks.h"

namespace
{
// Wraps the caller's text verbatim as the second element after a fixed valid stage "a" with
// threshold 10, so whatever a case gets wrong is reported under stages[1]. The text need not be an
// object: "7" puts a bare number there.
std::string Stages(const std::string& second)
{
    return R"({"stages": [{"id": "a", "threshold": 10, "factor": 2, "figureA": 1, "figureB": 2, "figureC": 3}, )" + second + "]}";
}
} // namespace

TEST(BossHuntStageChecks, AStageTheGameWouldRefuseIsRefusedNamingItsField)
{
    // The braces are left off so that a case can append its own linked value before closing the
    // object.
    const std::string good = R"("id": "b", "threshold": 20, "factor": 3, "figureA": 1, "figureB": 2, "figureC": 3)";
    struct Case
    {
        std::string second;
        const char* reason; // empty: accepted
    };
    // Each refused row departs from a valid stage in one point, which fixes the reason to expect.
    // Threshold 10 equals that of stage "a" and is refused, so the rise is strict; 2147483648 is
    // one past the largest accepted figure. A stage may lack linked altogether, as "a" does, or
    // give it as an empty text.
    const Case cases[] = {
        {"{" + good + R"(, "linked": "a"})", ""},
        {"{" + good + R"(, "linked": ""})", ""},
        {"{" + good + R"(, "linked": "z"})", "field stages[1].linked: no stage 'z'"},
        {"{" + good + R"(, "linked": 4})", "field stages[1].linked: a stage's name or an empty text is needed"},
        {R"({"id": "a", "threshold": 20, "factor": 3, "figureA": 1, "figureB": 2, "figureC": 3})", "field stages[1].id: the stage 'a' comes twice"},
        // The stage above the points is the first with a higher threshold: they rise.
        {R"({"id": "b", "threshold": 10, "factor": 3, "figureA": 1, "figureB": 2, "figureC": 3})",
         "field stages[1].threshold: the thresholds must rise from stage to stage"},
        {R"({"id": "b", "threshold": 20, "factor": -3, "figureA": 1, "figureB": 2, "figureC": 3})",
         "field stages[1].factor: a whole number from 0 to 2147483647 is needed"},
        {R"({"id": "b", "threshold": 20, "factor": 3, "figureA": 1.5, "figureB": 2, "figureC": 3})",
         "field stages[1].figureA: a whole number from 0 to 2147483647 is needed"},
        {R"({"id": "b", "threshold": 20, "factor": 3, "figureA": 1, "figureB": 2147483648, "figureC": 3})",
         "field stages[1].figureB: a whole number from 0 to 2147483647 is needed"},
        {R"({"id": "b", "threshold": 20, "factor": 3, "figureA": 1, "figureB": 2})", "field stages[1].figureC: a whole number from 0 to 2147483647 is needed"},
        {R"({"threshold": 20, "factor": 3, "figureA": 1, "figureB": 2, "figureC": 3})", "field stages[1].id: a name is needed"},
        {"7", "field stages[1]: an object is needed"},
    };
    for (const Case& c : cases)
    {
        // A fresh string per case, since an accepted case must end with an empty reason and a
        // leftover from the row before would fail it.
        std::string reason;
        const bool accepted = CheckGameData("Config/BossHuntStages.json", Stages(c.second), reason);
        // The first character of an empty text is 0, so an empty reason column also stands for the
        // expected acceptance.
        EXPECT_EQ(accepted, *c.reason == 0) << c.second;
        EXPECT_EQ(reason, c.reason) << c.second;
    }
    std::string reason;
    EXPECT_FALSE(CheckGameData("Config/BossHuntStages.json", R"({"stage": []})", reason));
    EXPECT_EQ(reason, "field stages: a list of stages is needed");
    std::ifstream shipped(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/Config/BossHuntStages.json");
    std::stringstream text;
    text << shipped.rdbuf();
    // The refusal above left its text here; without the clear a failure below could print the
    // wrong reason.
    reason.clear();
    EXPECT_TRUE(CheckGameData("Config/BossHuntStages.json", text.str(), reason)) << reason;
}

// Unlike the stage cases, these pass the shipped resources folder, because a tier's name and icon
// are looked up in its language file and sprite sheet.
TEST(BossHuntStageChecks, ATierRecordIsCountedFromOneAndNamesATextAndASpriteThatExist)
{
    const std::string resources = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    // This record must hold against the shipped resources: renaming mode.tier.1 or level_icon1
    // there makes the accepted case fail too.
    const std::string first = R"({"tier": 1, "name": "mode.tier.1", "icon": "level_icon1"})";
    struct Case
    {
        std::string second;
        const char* reason; // empty: accepted
    };
    // Tier 3 straight after tier 1 is refused because 2 is next. The texts mode.tier.none and
    // no_such_icon have to stay absent from the shipped resources for their rows to mean anything.
    const Case cases[] = {
        {R"({"tier": 2, "name": "mode.tier.2", "icon": "level_icon2"})", ""},
        {R"({"tier": 3, "name": "mode.tier.2", "icon": "level_icon2"})", "field tiers[1].tier: the tiers must count up from 1 (2 is next)"},
        {R"({"tier": 2, "name": "mode.tier.none", "icon": "level_icon2"})", "field tiers[1].name: 'mode.tier.none' is not a text of Localization/en.json"},
        {R"({"tier": 2, "name": "mode.tier.2", "icon": "no_such_icon"})",
         "field tiers[1].icon: 'no_such_icon' is not a sprite of Sheets/MainSheet.sheet.json"},
        {R"({"tier": 2, "name": "mode.tier.2"})", "field tiers[1].icon: a text is needed"},
        {R"({"tier": 2, "name": "", "icon": "level_icon2"})", "field tiers[1].name: a text is needed"},
        {"[]", "field tiers[1]: an object is needed"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        // An empty stage list is accepted, which leaves the tiers as the sole source of a refusal.
        // The valid record takes index 0, so the case is reported at tiers[1].
        const std::string bytes = R"({"stages": [], "tiers": [)" + first + ", " + c.second + "]}";
        const bool accepted = CheckGameData("Config/BossHuntStages.json", bytes, reason, resources);
        EXPECT_EQ(accepted, *c.reason == 0) << c.second;
        EXPECT_EQ(reason, c.reason) << c.second;
    }
    std::string reason;
    EXPECT_FALSE(CheckGameData("Config/BossHuntStages.json", R"({"stages": [], "tiers": {}})", reason, resources));
    EXPECT_EQ(reason, "field tiers: a list of tier records is needed");
}
