// The speech bubbles' data is refused where it enters the bundle, naming the field: a lines'
// table with a key twice, no lines or a line no language file has, and a presenter whose show
// outlasts its interval or a source whose chance is no probability or whose speaker has no
// lines. The shipped files pass.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Tools/orvan-databuild/GameDataChecks.h"

// Runs CheckGameData over speech bubble JSON and compares both its return value and its reason
// text. The shipped files go first and must pass; after them comes a table of small descriptions
// made by three lambdas that wrap the given fields in the JSON around them. The same resources
// root goes along with each call, since some refusals depend on other files there: the language
// file and the shipped lines' table. The passing cases therefore lean on shipped data as well, and
// renaming the hero speaker or its text there breaks them.
TEST(SpeechBubbleChecks, ABrokenLinesTableTimingOrSourceIsRefusedByFieldAndTheShippedOnesPass)
{
    const std::string root = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    // The relative path is both the place to read from and the name handed to the checker, so it
    // has to be written as the builder names its files.
    for (const char* relative : {"Config/SpeechBubbleTextData.asset.json", "Prefabs/SpeechBubbles.prefab.json", "Characters/knight.prefab.json"})
    {
        std::ifstream in(root + "/" + relative);
        const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that can't be opened reads as an empty string, so a missing file stops the test
        // here with its path instead of showing up as a refusal.
        ASSERT_FALSE(shipped.empty()) << relative;
        std::string reason;
        EXPECT_TRUE(CheckGameData(relative, shipped, reason, root)) << relative << ": " << reason;
    }
    const auto lines = [](const std::string& fields) { return R"({"class": "Game.SpeechBubbleTextData", "fields": {)" + fields + "}}"; };
    // The fields land after "script" in the same object, so a presenter's or source's text starts
    // with a comma; the lines' fields open their own object and have none.
    const auto presenter = [](const std::string& fields) {
        return R"({"components": [{"class": "MonoBehaviour", "script": "Game.SpeechBubblePresenter")" + fields + "}]}";
    };
    // The component sits on a child here, one level deeper than the presenter's, which is why the
    // expected path begins with children.components.
    const auto source = [](const std::string& fields) {
        return R"({"children": [{"components": [{"class": "MonoBehaviour", "script": "Game.SpeechBubbleSource")" + fields + "}]}]}";
    };
    // Kept without braces so that a case can use it once, or twice for the repeated key.
    const std::string hero = R"("key": "hero", "texts": ["Speech.Hero.Onward"])";
    const std::string p = "components (Game.SpeechBubblePresenter).", s = "children.components (Game.SpeechBubbleSource).";
    struct Case
    {
        const char* file;
        std::string bytes;
        std::string reason;   // empty: it passes
    };
    // The refused cases break one thing at a time, so the reason can only name that field. For the
    // timing, a show of 5 in an interval of 5 passes and 6 in 5 does not. The interval 1e39 fits a
    // double but exceeds the largest float, about 3.4e38, so it counts as not finite.
    const Case cases[] = {
        {"Config/SpeechBubbleTextData.asset.json", lines(R"("regularEntries": [{)" + hero + "}]"), ""},
        {"Config/SpeechBubbleTextData.asset.json", lines(R"("regularEntries": [{)" + hero + "}, {" + hero + "}]"),
         "field fields.regularEntries[1].key: 'hero' has an entry already"},
        {"Config/SpeechBubbleTextData.asset.json", lines(R"("overrideEntries": [{"key": "hero", "texts": []}])"),
         "field fields.overrideEntries[0].texts: one localisation key or more"},
        {"Config/SpeechBubbleTextData.asset.json", lines(R"("regularEntries": [{"key": "hero", "texts": ["Speech.Nowhere"]}])"),
         "field fields.regularEntries[0].texts[0]: no text 'Speech.Nowhere' in Localization/en.json"},
        {"Config/SpeechBubbleTextData.asset.json", lines(R"("regularEntries": [{"texts": ["Speech.Hero.Onward"]}])"), "field fields.regularEntries[0].key: a speaker key"},
        {"Config/SpeechBubbleTextData.asset.json", R"({"class": "Game.Other", "fields": {}})", "field class: Game.SpeechBubbleTextData is needed"},
        {"Prefabs/a.prefab.json", presenter(R"(, "timing": {"showDuration": 3, "interval": 20}, "poolSize": 2)"), ""},
        // A show of the interval's length is allowed: the bubble goes as the next tick comes.
        {"Prefabs/a.prefab.json", presenter(R"(, "timing": {"showDuration": 5, "interval": 5})"), ""},
        {"Prefabs/a.prefab.json", presenter(R"(, "timing": {"showDuration": 6, "interval": 5})"), p + "timing.showDuration: no longer than the interval"},
        {"Prefabs/a.prefab.json", presenter(R"(, "timing": {"showDuration": -1, "interval": 5})"), p + "timing.showDuration: a finite number of seconds, 0 or more"},
        {"Prefabs/a.prefab.json", presenter(R"(, "timing": {"showDuration": 1, "interval": 1e39})"), p + "timing.interval: a finite number of seconds, 0 or more"},
        {"Prefabs/a.prefab.json", presenter(R"(, "poolSize": 0)"), p + "poolSize: a whole number of bubbles from 1 to 16"},
        {"Prefabs/a.prefab.json", source(R"(, "anchor": "~/A:Transform", "speakerKey": "hero", "chance": 1)"), ""},
        {"Prefabs/a.prefab.json", source(R"(, "anchor": "~/A:Transform", "speakerKey": "hero", "chance": 1.5)"), s + "chance: a finite number from 0 to 1"},
        {"Prefabs/a.prefab.json", source(R"(, "anchor": "~/A:Transform", "chance": 1)"), s + "speakerKey: the key of the speaker's lines"},
        // A key the lines' table lacks would show "..." in the game.
        {"Prefabs/a.prefab.json", source(R"(, "anchor": "~/A:Transform", "speakerKey": "nobody", "chance": 1)"),
         s + "speakerKey: 'nobody' has no entry in Config/SpeechBubbleTextData.asset.json (fields.regularEntries)"},
        {"Prefabs/a.prefab.json", source(R"(, "speakerKey": "hero", "chance": 1)"), s + "anchor: a reference to the transform the bubble is placed at"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData(c.file, c.bytes, reason, root), c.reason.empty()) << c.bytes;
        // Compared for accepted cases too: a pass has to leave the reason empty. The string is new
        // in each round, so no text carries over from the case before.
        EXPECT_EQ(reason, c.reason) << c.bytes;
    }
}
