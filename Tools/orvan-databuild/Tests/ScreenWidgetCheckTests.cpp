// The screens' small pieces are refused where they enter the bundle, naming the field: a
// weighted picker whose entry has no item or a weight that is negative or no number, or
// whose weights add up to 0; a scroll view without its content; the settings list's shade
// curve with a factor or key that is no number, a list without its shade, and an aspect scaler's values. The shipped
// prefabs pass.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Tools/orvan-databuild/GameDataChecks.h"
#include "Tools/orvan-databuild/ScreenWidgetChecks.h"

// Feeds small JSON samples to the checkers and compares both the returned bool and the exact
// reason text, so rewording a message in a checker means changing the tables here. Whole prefabs
// go through CheckGameData, while a state behaviour's fields go straight to
// CheckScreenStateBehaviour. In both tables an empty expected reason stands for a sample that
// passes, and that one string supplies both expectations. The shipped prefabs are read from the
// source tree first, so the first test needs that tree at run time.
TEST(ScreenWidgetChecks, ABrokenPickerScrollViewOrShadeCurveIsRefusedByFieldAndTheShippedOnesPass)
{
    const std::string root = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    for (const char* relative : {"Menus/Content47.prefab.json", "Menus/Content57.prefab.json"})
    {
        std::ifstream in(root + "/" + relative);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration. A file that cannot be opened gives an empty string here, not an
        // error.
        const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // ASSERT ends the whole test, so a missing prefab also keeps the table below from running.
        ASSERT_FALSE(shipped.empty()) << relative;
        std::string reason;
        EXPECT_TRUE(CheckGameData(relative, shipped, reason, root)) << relative << ": " << reason;
    }
    // The entries are spliced in as raw JSON, brackets included, which lets a case pass an object
    // where a list belongs. The picker sits in a child, so its reasons start with
    // "children.components".
    const auto picker = [](const std::string& entries) {
        return R"({"children": [{"components": [{"class": "MonoBehaviour", "script": "Game.WeightedPicker", "entries": )" + entries + "}]}]}";
    };
    // The fields follow the script name directly, so a non-empty argument must begin with a comma.
    const auto menu = [](const std::string& fields) {
        return R"({"components": [{"class": "MonoBehaviour", "script": "Game.SettingsMenu")" + fields + "}]}";
    };
    // The expected paths name children and components without an index and put the script in
    // brackets; only entries and curve keys are numbered, from 0.
    const std::string p = "children.components (Game.WeightedPicker).", m = "components (Game.SettingsMenu).";
    // Sets the list and its shade together, so the curve cases are not refused for a missing half
    // of the pair.
    const std::string list = R"(, "List": "~:Game.TrackedScrollRect", "ListShade": "~/Shade:OrvanEngine.UI.Image")";
    struct Case
    {
        std::string bytes;
        std::string reason;   // empty: it passes
    };
    // 1e39 and 1e40 are finite as doubles but exceed the largest float, about 3.4e38, and are
    // expected to be refused as not finite. An empty entry list passes although its weights also
    // total 0. Key times must strictly rise: 0 then 0 is refused at key 1. For the scaler, wide
    // 0.6 over tall 0.45 passes, while 0.4 over 0.45 is refused.
    const Case cases[] = {
        {picker(R"([{"item": "~/A", "weight": 0}, {"item": "~/B", "weight": 2}])"), ""},
        {picker("[]"), ""},
        {picker(R"([{"item": "~/A", "weight": -1}])"), p + "entries[0].weight: a finite number, 0 or more"},
        {picker(R"([{"item": "~/A", "weight": 1}, {"item": "~/B", "weight": 1e39}])"), p + "entries[1].weight: a finite number, 0 or more"},
        {picker(R"([{"item": "~/A", "weight": "1"}])"), p + "entries[0].weight: a finite number, 0 or more"},
        {picker(R"([{"weight": 1}])"), p + "entries[0].item: a reference to the item the entry picks"},
        // Nothing could ever be picked from these.
        {picker(R"([{"item": "~/A", "weight": 0}, {"item": "~/B", "weight": 0}])"), p + "entries: the weights add up to 0; one of them must be above 0"},
        {picker(R"({"item": "~/A"})"), p + "entries: a list of entries, each an item and its weight"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.TrackedScrollRect"}]})",
         "components (Game.TrackedScrollRect).m_Content: a reference to the rect transform that scrolls"},
        {menu(list + R"(, "ShadeCurve": {"curve": {"m_Curve": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}, "factor": 0.5})"), ""},
        {menu(list + R"(, "ShadeCurve": {"factor": 1e40})"), m + "ShadeCurve.factor: a finite number"},
        {menu(list + R"(, "ShadeCurve": {"curve": {"m_Curve": [{"time": 0, "value": 0}, {"time": 0, "value": 1}]}})"),
         m + "ShadeCurve.curve.m_Curve[1].time: later than the key before"},
        {menu(list + R"(, "ShadeCurve": {"curve": {"m_Curve": [{"time": 0, "value": "x"}]}})"), m + "ShadeCurve.curve.m_Curve[0].value: a finite number"},
        {menu(R"(, "List": "~:Game.TrackedScrollRect")"), m + "ListShade: the list and its shade are set together"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.AspectScaler", "useOwnValues": 1, "wideAspect": 0.6, "tallAspect": 0.45}]})", ""},
        // Its own aspects the wrong way round would make the blend's range negative.
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.AspectScaler", "useOwnValues": 1, "wideAspect": 0.4, "tallAspect": 0.45}]})",
         "components (Game.AspectScaler).tallAspect: above 0 and below the wide aspect"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.AspectScaler", "tallScale": "big"}]})", "components (Game.AspectScaler).tallScale: a finite number"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.AspectScaler", "offset": [1]}]})", "components (Game.AspectScaler).offset: two finite numbers"},
    };
    for (const Case& c : cases)
    {
        // Declared inside the loop so that a message from one case cannot remain and fail the next
        // passing one, which expects an empty reason.
        std::string reason;
        // The bytes come from the table, so the prefab path serves only as a name. EXPECT lets the
        // remaining cases run after a mismatch, and the streamed bytes tell which one failed.
        EXPECT_EQ(CheckGameData("Menus/Content99.prefab.json", c.bytes, reason, root), c.reason.empty()) << c.bytes;
        EXPECT_EQ(reason, c.reason) << c.bytes;
    }
}

// The timing kind is required but the multiplier is optional: kind 20 alone passes, while a
// multiplier alone gets the same message as the unlisted kind 3. A multiplier that is present must
// be above 0 and within float range, so 0, -2 and 1e39 share one reason.
TEST(ScreenWidgetChecks, ASpeedFitterOfAnUnknownTimingKindOrWithoutAPositiveMultiplierIsRefused)
{
    const struct
    {
        const char* className;
        const char* fields;
        const char* reason;   // empty: it passes
    } cases[] = {
        {"Game.AnimatorSpeedFitter", R"({"timingKind": 1, "multiplier": 1})", ""},
        {"Game.AnimatorSpeedFitter", R"({"timingKind": 20})", ""},
        {"Game.AnimatorSpeedFitter", R"({"timingKind": 3})", "field timingKind: one of the timing kinds 1, 2, 5, 7, 17, 18, 19 and 20"},
        {"Game.AnimatorSpeedFitter", R"({"multiplier": 1})", "field timingKind: one of the timing kinds 1, 2, 5, 7, 17, 18, 19 and 20"},
        {"Game.AnimatorSpeedFitter", R"({"timingKind": 1, "multiplier": 0})", "field multiplier: a finite number above 0"},
        {"Game.AnimatorSpeedFitter", R"({"timingKind": 1, "multiplier": -2})", "field multiplier: a finite number above 0"},
        {"Game.AnimatorSpeedFitter", R"({"timingKind": 1, "multiplier": 1e39})", "field multiplier: a finite number above 0"},
        // Other behaviours are not this check's.
        {"Game.FighterStateLog", R"({"timingKind": 3})", ""},
    };
    for (const auto& c : cases)
    {
        std::string reason;
        // The expected reason is a C string here, so a first character of 0 means it is empty and
        // the case should pass.
        EXPECT_EQ(CheckScreenStateBehaviour(c.className, c.fields, reason), *c.reason == 0) << c.fields;
        // With a std::string on one side this compares the text, not the pointers.
        EXPECT_EQ(reason, c.reason) << c.fields;
    }
}
