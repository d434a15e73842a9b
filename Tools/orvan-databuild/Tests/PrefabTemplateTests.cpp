// Prefabs from templates, the references they check by kind, and the sheets and
// system fonts the builder makes itself.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>
#include <sys/stat.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/Sprites/Sprite.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-databuild/PrefabTemplates.h"
#include "Tools/orvan-databuild/SheetAssets.h"

namespace
{
// Lays out a small assets folder for each test: a sheet with two sprites, three language tables
// and one prefab. A test adds templates or tables with Write and runs a description through
// Prepare, which returns either the finished JSON or the error text. One string comparison thus
// covers both outcomes. What the files leave out matters as much as what they hold, since the
// refusal tests depend on it.
class PrefabTemplates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        assets = NewTestFolder("prefabtemplates");
        // mkdir makes one level at a time, so /Resources has to come before the folders inside it.
        for (const char* d : {"/Templates", "/Resources", "/Resources/Menus", "/Resources/Sheets", "/Resources/Localization"})
            mkdir((assets + d).c_str(), 0755);
        // The names matter to the tests: "panel" and "close" resolve, while "tab" and the sheet
        // "Other" are missing on purpose.
        Write("Resources/Sheets/Main.sheet.json", R"({"sprites": [{"name": "panel", "size": [4, 4]}, {"name": "close", "size": [8, 8], "shape": "cross"}]})");
        Write("Resources/Localization/en.json", R"({"title.a": "A", "title.b": "B"})");
        Write("Resources/Localization/ar.json", R"({"title.a": "A", "title.b": "B"})");
        // This table lacks title.b, which the other two have, so a reference to title.b shows that
        // a key must be in every language. title.c is in none of them, and the message for it
        // names en.json.
        Write("Resources/Localization/tr.json", R"({"title.a": "A"})");
        // The one prefab a reference can find. A content Id of 5 leads to Menus/Content5 and
        // passes, while 6 finds nothing.
        Write("Resources/Menus/Content5.prefab.json", "{}");
    }
    // Replaces a file that is already there, which the lookup test uses to edit files between two
    // calls. It makes no folders, so the path's folder must exist.
    void Write(const std::string& relative, const std::string& text) { std::ofstream(assets + "/" + relative, std::ios::binary) << text; }
    // The prepared description as compact JSON, or the error.
    std::string Prepare(const std::string& json, const std::string& name = "Prefab", PrefabLookups* lookups = nullptr,
                        const std::string* folder = nullptr)
    {
        rapidjson::Document doc;
        doc.Parse(json.c_str());
        std::string error;
        // The document is changed in place and then written out below, so the returned text shows
        // merging, names and sprite paths already resolved. A refusal returns the message instead,
        // and messages begin with the file name given here, which is how tests tell the two apart.
        // Without a folder the fixture's own is used, and without lookups nothing is kept between
        // calls.
        if (!PreparePrefabDescription("P.prefab.json", folder ? *folder : assets, name, doc, error, lookups))
            return error;
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> w(out);
        // RapidJSON writes members in the order they are stored, so the expected texts fix the
        // order of the merge as well as its content. Entries from the template stay in place and
        // new ones follow.
        doc.Accept(w);
        return out.GetString();
    }
    std::string assets;
};

// Follows one prefab through two levels of templates. "~" stands for the root's name and is only
// settled for the final prefab, so "~/Dim:Game.F" written in Base comes out as
// "Window9/Dim:Game.F".
TEST_F(PrefabTemplates, APrefabMergesIntoItsTemplatesByClassAndByChildNameAndNamesPathsFromItsRoot)
{
    Write("Templates/Base.prefab.json",
          R"({"components": [{"class": "RectTransform"}, {"class": "MonoBehaviour", "script": "Game.W", "Dim": "~/Dim:Game.F", "Id": 0}],)"
          R"( "children": [{"m_Name": "Dim", "components": [{"class": "MonoBehaviour", "script": "Game.F", "Alpha": 0.5}]}]})");
    // Window starts from Base, so a prefab built on it gets Base's components and its child Dim
    // before Window's Close. The prefab then changes Dim and Close and adds Extra after them.
    Write("Templates/Window.prefab.json", R"({"template": "Base", "children": [{"m_Name": "Close", "m_IsActive": true}]})");
    // Fields of a matching component replace the template's; a new component, child or key is added.
    EXPECT_EQ(Prepare(R"({"template": "Window", "m_Layer": 5, "components": [{"class": "MonoBehaviour", "script": "Game.W", "Id": 9},)"
                      R"( {"class": "CanvasGroup"}], "children": [{"m_Name": "Dim", "components": [{"class": "MonoBehaviour", "script": "Game.F",)"
                      R"( "Alpha": 1}]}, {"m_Name": "Close", "m_IsActive": false}, {"m_Name": "Extra", "components": [{"class": "MonoBehaviour",)"
                      R"( "script": "Game.X", "Root": "~", "At": "~:Game.W"}]}]})",
                      "Window9"),
              R"({"components":[{"class":"RectTransform"},{"class":"MonoBehaviour","script":"Game.W","Dim":"Window9/Dim:Game.F","Id":9},)"
              R"({"class":"CanvasGroup"}],"children":[{"m_Name":"Dim","components":[{"class":"MonoBehaviour","script":"Game.F","Alpha":1}]},)"
              R"({"m_Name":"Close","m_IsActive":false},{"m_Name":"Extra","components":[{"class":"MonoBehaviour","script":"Game.X",)"
              R"("Root":"Window9","At":"Window9:Game.W"}]}],"m_Layer":5})");
    // The root's own name wins over the file's; a sprite becomes its sheet's asset path.
    EXPECT_EQ(Prepare(R"({"m_Name": "Own", "components": [{"class": "MonoBehaviour", "script": "Game.I", "m_Sprite": "sprite:Main/close",)"
                      R"( "P": "~/A"}]})"),
              R"({"m_Name":"Own","components":[{"class":"MonoBehaviour","script":"Game.I",)"
              R"("m_Sprite":"Assets/Resources/Sheets/Main.sheet.json/close","P":"Own/A"}]})");
    // Declared kinds that hold: a key in every table, a content id with its prefab.
    EXPECT_EQ(Prepare(R"({"components": [{"class": "MonoBehaviour", "script": "Game.StubContent", "Id": 5, "TitleKey": "title.a"}]})"),
              R"({"components":[{"class":"MonoBehaviour","script":"Game.StubContent","Id":5,"TitleKey":"title.a"}]})");
    // A prefab path naming a prefab below Resources/.
    EXPECT_EQ(Prepare(R"({"components": [{"class": "MonoBehaviour", "script": "Game.PrefabPlaceholder", "PrefabPath": "Menus/Content5"}]})"),
              R"({"components":[{"class":"MonoBehaviour","script":"Game.PrefabPlaceholder","PrefabPath":"Menus/Content5"}]})");
}

// Expects the whole message of each refusal: the file, the path to the field with its list
// positions, and the reason. The path is what leads someone to the right place in a large prefab,
// so it is compared in full rather than just the reason.
TEST_F(PrefabTemplates, BrokenTemplatesAndReferencesStopWithTheFileAndTheField)
{
    // A and B start from each other, so following A comes back to A and the message lists the
    // round trip A -> B -> A. Self does the same in one step.
    Write("Templates/A.prefab.json", R"({"template": "B"})");
    Write("Templates/B.prefab.json", R"({"template": "A"})");
    Write("Templates/Self.prefab.json", R"({"template": "Self"})");
    // The text stops where a value should begin. The parser reports offset 15, which is the length
    // of what was written.
    Write("Templates/Broken.prefab.json", R"({"components": )");
    // Has both a child and a component list, so rows that start from it reach the merge of each
    // and can break it with a nameless child, a number for a list or a number for a child.
    Write("Templates/Kids.prefab.json", R"({"children": [{"m_Name": "K"}], "components": [{"class": "RectTransform"}]})");
    // Makes a chain of ten, D0 to D9, where each starts from the next and D9 is empty. Starting at
    // D0 passes the limit of 8 without any cycle.
    for (int i = 0; i < 10; ++i)
        Write("Templates/D" + std::to_string(i) + ".prefab.json", i == 9 ? "{}" : R"({"template": "D)" + std::to_string(i + 1) + "\"}");
    std::string deep = "{}";
    // Each turn wraps the text in one more object with a single child, so the result is 300 levels
    // deep, beyond the 256 the preparation accepts.
    for (int i = 0; i < 300; ++i)
        deep = R"({"m_Name": "c", "children": [)" + deep + "]}";
    struct Case
    {
        std::string json;
        const char* error;
    };
    // The lists in a path count from 0, so children[0].components[0] is the first component of the
    // first child. Rows naming a missing key, sprite or floor depend on what SetUp and the writes
    // around this table put in the folder.
    const Case table[] = {
        {R"({"template": "Nope"})", "P.prefab.json: field template: no template 'Nope' (Templates/Nope.prefab.json)"},
        {R"({"template": 3})", "P.prefab.json: field template: expected the name of a template"},
        {R"({"template": "../Resources/Menus/Content5"})", "P.prefab.json: field template: '../Resources/Menus/Content5' is not a template name"},
        {R"({"template": "A"})", "P.prefab.json: field template: the templates form a cycle: A -> B -> A"},
        {R"({"template": "Self"})", "P.prefab.json: field template: the templates form a cycle: Self -> Self"},
        {R"({"template": "D0"})", "P.prefab.json: field template: templates start from templates deeper than 8"},
        {R"({"template": "Broken"})", "P.prefab.json: field template: the template 'Broken' is not valid JSON at offset 15: Invalid value."},
        {R"({"template": "Kids", "children": [{"components": []}]})", "P.prefab.json: field children[0].m_Name: a child added to a template needs a name"},
        {R"({"template": "Kids", "components": 2})", "P.prefab.json: field components: expected a list"},
        {R"({"template": "Kids", "children": [3]})", "P.prefab.json: field children[0]: expected an object"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.I", "m_Sprite": "sprite:Main/tab"}]})",
         "P.prefab.json: field components[0].m_Sprite: the sheet 'Main' has no sprite 'tab'"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.I", "m_Sprite": "sprite:Other/panel"}]})",
         "P.prefab.json: field components[0].m_Sprite: no sheet 'Other'"},
        // After siblings walked deeper, the path is the field's own.
        {R"({"a": {"b": [1, ["~"]]}, "components": [{"class": "RectTransform", "n": {"m": "~/x"}},)"
         R"( {"class": "MonoBehaviour", "script": "Game.I", "m_Sprite": "sprite:Main/tab"}]})",
         "P.prefab.json: field components[1].m_Sprite: the sheet 'Main' has no sprite 'tab'"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.I", "m_Sprite": "sprite:panel"}]})",
         "P.prefab.json: field components[0].m_Sprite: a sprite reference is sprite:<sheet>/<sprite>, not 'sprite:panel'"},
        {R"({"children": [{"m_Name": "T", "components": [{"class": "MonoBehaviour", "script": "Game.StubContent", "TitleKey": "title.b"}]}]})",
         "P.prefab.json: field children[0].components[0].TitleKey: no text 'title.b' in Localization/tr.json"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.StubWindow", "TitleKey": "title.c"}]})",
         "P.prefab.json: field components[0].TitleKey: no text 'title.c' in Localization/en.json"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.StubWindow", "TitleKey": 7}]})",
         "P.prefab.json: field components[0].TitleKey: expected a localisation key"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Core.LoadingView", "TipKeys": ["title.a", "tip.9"]}]})",
         "P.prefab.json: field components[0].TipKeys[1]: no text 'tip.9' in Localization/en.json"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.StubContent", "Id": 6}]})",
         "P.prefab.json: field components[0].Id: the content 6 has no prefab Menus/Content6"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.PrefabPlaceholder", "PrefabPath": "Menus/Content6"}]})",
         "P.prefab.json: field components[0].PrefabPath: no prefab 'Menus/Content6' (Resources/Menus/Content6.prefab.json)"},
        // A path climbing out of the resources is refused even when the file is there.
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.PrefabPlaceholder", "PrefabPath": "../Resources/Menus/Content5"}]})",
         "P.prefab.json: field components[0].PrefabPath: '../Resources/Menus/Content5' is not a prefab path below Resources/"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.PrefabPlaceholder", "PrefabPath": ""}]})",
         "P.prefab.json: field components[0].PrefabPath: expected a prefab path"},
        {R"({"children": [{"m_Name": "R", "components": [{"class": "MonoBehaviour", "script": "Game.UiSandboxBootstrap", "UiRootPrefab": 4}]}]})",
         "P.prefab.json: field children[0].components[0].UiRootPrefab: expected a prefab path"},
        // A difficulty look stands for one of the ratings the game computes, under a name every table has.
        {R"({"children": [{"m_Name": "E", "components": [{"class": "MonoBehaviour", "script": "Game.HudDifficultyEntry", "Key": "rating.awful"}]}]})",
         "P.prefab.json: field children[0].components[0].Key: expected one of the difficulty ratings rating.easy, rating.fair, rating.hard or rating.deadly"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.HudDifficultyEntry", "Key": 2}]})",
         "P.prefab.json: field components[0].Key: expected one of the difficulty ratings rating.easy, rating.fair, rating.hard or rating.deadly"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.HudDifficultyEntry", "Key": "rating.hard", "NameKey": "title.b"}]})",
         "P.prefab.json: field components[0].NameKey: no text 'title.b' in Localization/tr.json"},
        // The depth of a camera view point lies beyond the near plane.
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.CameraViewPointProvider", "depth": -1}]})",
         "P.prefab.json: field components[0].depth: expected a number of at least 0"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.CameraViewPointProvider", "depth": "far"}]})",
         "P.prefab.json: field components[0].depth: expected a number of at least 0"},
        // A level cell names a floor of the floor table; a gate cell names none.
        {R"({"children": [{"m_Name": "C", "components": [{"class": "MonoBehaviour", "script": "Game.DungeonLevelCell", "LevelKey": "floor_9"}]}]})",
         "P.prefab.json: field children[0].components[0].LevelKey: no floor 'floor_9' in Config/Floors.tsv"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.DungeonLevelCell", "LevelKey": 1}]})",
         "P.prefab.json: field components[0].LevelKey: expected a floor's id or an empty text"},
        {deep, "P.prefab.json: field children[0].children[0]"},
    };
    // The floor table has to exist before the rows run. Without it floor_9 would be refused for
    // want of a table, not for being an unknown floor.
    mkdir((assets + "/Resources/Config").c_str(), 0755);
    Write("Resources/Config/Floors.tsv", "# id\tname key\nfloor_1\tfloor.floor_1.name\nfloor_2\tfloor.floor_2.name\n");
    // The accepted values: a floor in the table, and the empty text of a cell that names no floor.
    for (const char* key : {"floor_2", ""})
    {
        const std::string cell = std::string(R"({"components": [{"class": "MonoBehaviour", "script": "Game.DungeonLevelCell", "LevelKey": ")") + key + "\"}]}";
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the result begins with the file name, as an error does.
        EXPECT_EQ(Prepare(cell).rfind("P.prefab.json", 0), std::string::npos) << key;
    }
    for (const Case& c : table)
    {
        const std::string got = Prepare(c.json);
        // The true path of this row repeats children[0] hundreds of times, so only the reason is
        // looked for and the row's error text goes unused. The failure output is cut to 200
        // characters for the same cause.
        if (c.json == deep)
            EXPECT_NE(got.find("nested deeper than 256"), std::string::npos) << got.substr(0, 200);
        else
            EXPECT_EQ(got, c.error) << c.json;
    }
}

// The prefabs of one build share what their checks read: a sheet, a language table and the floor
// table are read once (a later edit of the files is not seen), a file found missing is looked for
// again, and another assets folder starts afresh.
TEST_F(PrefabTemplates, PrefabsOfOneBuildShareTheSheetsAndTablesTheirChecksRead)
{
    // Each of these descriptions makes the checks read one kind of file: the sheet Main, the
    // absent sheet Other, the language tables, and the floor table. The values they name are
    // valid, so a refusal later on can only come from the state of the files.
    const std::string sprite = R"({"components": [{"class": "MonoBehaviour", "script": "Game.I", "m_Sprite": "sprite:Main/panel"}]})";
    const std::string other = R"({"components": [{"class": "MonoBehaviour", "script": "Game.I", "m_Sprite": "sprite:Other/panel"}]})";
    const std::string title = R"({"components": [{"class": "MonoBehaviour", "script": "Game.StubWindow", "TitleKey": "title.a"}]})";
    const std::string floor = R"({"components": [{"class": "MonoBehaviour", "script": "Game.DungeonLevelCell", "LevelKey": "floor_1"}]})";
    auto ok = [](const std::string& got) { return got.rfind("P.prefab.json", 0) == std::string::npos; };
    // Handed to one call after another like the lookups of a whole build. What the first calls
    // read is what the later ones are answered from.
    PrefabLookups build;
    EXPECT_TRUE(ok(Prepare(sprite, "Prefab", &build)));
    EXPECT_TRUE(ok(Prepare(title, "Prefab", &build)));
    // Two failures with the same lookups, for a missing sheet and a missing table. They matter
    // later, when the files have appeared and the same requests must succeed.
    EXPECT_EQ(Prepare(other, "Prefab", &build), "P.prefab.json: field components[0].m_Sprite: no sheet 'Other'");
    EXPECT_EQ(Prepare(floor, "Prefab", &build), "P.prefab.json: field components[0].LevelKey: no floor table Config/Floors.tsv to look the floor up in");

    // Takes "panel" out of the sheet and, on the next line, "title.a" out of one language. Both
    // were read already, so the shared lookups still accept them, while a fresh read would refuse
    // them.
    Write("Resources/Sheets/Main.sheet.json", R"({"sprites": [{"name": "close", "size": [8, 8]}]})");
    Write("Resources/Localization/tr.json", R"({})");
    Write("Resources/Sheets/Other.sheet.json", R"({"sprites": [{"name": "panel", "size": [4, 4]}]})");
    mkdir((assets + "/Resources/Config").c_str(), 0755);
    Write("Resources/Config/Floors.tsv", "# id\tname key\nfloor_1\tfloor.floor_1.name\n");
    // These two pass only because the earlier content is remembered. The two after them pass only
    // because a missing file is not remembered as missing.
    EXPECT_TRUE(ok(Prepare(sprite, "Prefab", &build)));
    EXPECT_TRUE(ok(Prepare(title, "Prefab", &build)));
    EXPECT_TRUE(ok(Prepare(other, "Prefab", &build)));
    EXPECT_TRUE(ok(Prepare(floor, "Prefab", &build)));
    // Without the build's lookups (and in a new build) the files are read as they are now.
    EXPECT_EQ(Prepare(sprite), "P.prefab.json: field components[0].m_Sprite: the sheet 'Main' has no sprite 'panel'");
    // New lookups hold nothing yet, so the emptied Turkish table is read now and the key that
    // passed a moment ago is refused.
    PrefabLookups next;
    EXPECT_EQ(Prepare(title, "Prefab", &next), "P.prefab.json: field components[0].TitleKey: no text 'title.a' in Localization/tr.json");

    // The second folder has a sheet of the same name without "panel". The shared lookups still
    // hold the first folder's Main, which has it, so the refusal at the end proves that changing
    // folders drops what was remembered.
    const std::string second = NewTestFolder("prefabtemplates-second");
    for (const char* d : {"/Resources", "/Resources/Sheets"})
        mkdir((second + d).c_str(), 0755);
    std::ofstream(second + "/Resources/Sheets/Main.sheet.json", std::ios::binary) << R"({"sprites": [{"name": "close", "size": [8, 8]}]})";
    EXPECT_EQ(Prepare(sprite, "Prefab", &build, &second), "P.prefab.json: field components[0].m_Sprite: the sheet 'Main' has no sprite 'panel'");
}

// A figure whose animator poses its avatar's skeleton: the bones go, the exposed hand stays
// at its rest place (a quarter turn about y on the arm carries the hand's -0.3 y offset
// unchanged and its 0.2 x offset to -0.2 z), the renderer loses its bone list.
TEST_F(PrefabTemplates, AnAnimatorWithoutItsTransformsLosesItsBonesAndKeepsTheExposedOnesUnderIt)
{
    // The skeleton is Hips, Arm, Hand, with only Hand exposed. Body stands beside it and carries
    // the renderer, so it is not a bone and has to stay, though its references to Hips must go.
    const std::string figure =
        R"({"components": [{"class": "Transform"}, {"class": "Animator", "m_HasTransformHierarchy": false, "exposedTransforms": ["Hips/Arm/Hand"]}],)"
        R"( "children": [{"m_Name": "Hips", "components": [{"class": "Transform", "m_LocalPosition": [0, 1, 0]}], "children": [)"
        R"({"m_Name": "Arm", "components": [{"class": "Transform", "m_LocalPosition": [0.5, 0, 0], "m_LocalRotation": [0, 0.70710678, 0, 0.70710678]}],)"
        R"( "children": [{"m_Name": "Hand", "components": [{"class": "Transform", "m_LocalPosition": [0.2, -0.3, 0]}]}]}]},)"
        R"( {"m_Name": "Body", "components": [{"class": "SkinnedMeshRenderer", "m_Bones": ["Prefab/Hips:Transform"], "m_RootBone": "Prefab/Hips:Transform"}]}]})";
    rapidjson::Document doc;
    doc.Parse(Prepare(figure).c_str());
    // A refusal is plain text and does not parse, so the document would not be an object. The
    // message is then printed, and the member lookups below are not reached.
    ASSERT_TRUE(doc.IsObject()) << Prepare(figure);
    // The list only instructs the builder, so it is taken out once it has been carried out.
    EXPECT_FALSE(doc["components"][1].HasMember("exposedTransforms"));
    const rapidjson::Value& kids = doc["children"];
    // Hips and Arm are gone, Body keeps its place, and Hand is added after it directly under the
    // root.
    ASSERT_EQ(kids.Size(), 2u);
    EXPECT_STREQ(kids[0]["m_Name"].GetString(), "Body");
    EXPECT_FALSE(kids[0]["components"][0].HasMember("m_Bones"));
    EXPECT_FALSE(kids[0]["components"][0].HasMember("m_RootBone"));
    EXPECT_STREQ(kids[1]["m_Name"].GetString(), "Hand");
    const rapidjson::Value& hand = kids[1]["components"][0];
    // The quarter turn about y takes Hand's offset (0.2, -0.3, 0) to (0, -0.3, -0.2). Adding Arm's
    // (0.5, 0, 0) and Hips' (0, 1, 0) gives (0.5, 0.7, -0.2).
    const float position[3] = {0.5f, 0.7f, -0.2f};
    // Hips and Hand are not turned, so Arm's quarter turn is the whole rotation Hand ends up with.
    const float rotation[4] = {0, 0.70710678f, 0, 0.70710678f};
    for (rapidjson::SizeType i = 0; i < 3; ++i)
        EXPECT_NEAR(hand["m_LocalPosition"][i].GetFloat(), position[i], 1e-5f) << i;
    for (rapidjson::SizeType i = 0; i < 4; ++i)
        EXPECT_NEAR(hand["m_LocalRotation"][i].GetFloat(), rotation[i], 1e-5f) << i;
    // An animator keeping its transforms keeps everything.
    const std::string kept = R"({"components":[{"class":"Animator"}],"children":[{"m_Name":"Hips","components":[{"class":"Transform"}]}]})";
    // An animator that says nothing about its hierarchy counts as keeping it. Input and result are
    // the same text because the input is already in the writer's compact form.
    EXPECT_EQ(Prepare(kept), kept);

    struct Case
    {
        const char* exposed;
        const char* error;
    };
    // The figure has two nodes called Body: a bone below Hips, and a child of the root that
    // carries a renderer. "Body" is refused because that path leads to the renderer, and
    // "Hips/Body" because the bone would land beside a child of the same name. A trailing slash is
    // not trimmed, so "Hips/Arm/" finds nothing.
    const Case table[] = {
        {R"("Hips/Leg")", "P.prefab.json: field components[0].exposedTransforms[0]: 'Hips/Leg' names no bone transform below the animator"},
        {R"("Body")", "P.prefab.json: field components[0].exposedTransforms[0]: 'Body' names no bone transform below the animator"},
        {R"("")", "P.prefab.json: field components[0].exposedTransforms[0]: expected a transform path"},
        {R"("Hips/Arm", "Hips/Arm/")", "P.prefab.json: field components[0].exposedTransforms[1]: 'Hips/Arm/' names no bone transform below the animator"},
        {R"("Hips/Arm", "Hips/Arm")", "P.prefab.json: field components[0].exposedTransforms[1]: another exposed transform is named 'Arm'"},
        {R"("Hips/Body")", "P.prefab.json: field components[0].exposedTransforms: an exposed transform takes the name of the child 'Body'"},
    };
    // The row's text is placed between the brackets as it is. That is why the rows carry their own
    // quotes and can hold two entries.
    for (const Case& c : table)
        EXPECT_EQ(Prepare(std::string(R"({"components": [{"class": "Animator", "m_HasTransformHierarchy": false, "exposedTransforms": [)") + c.exposed +
                          R"(]}], "children": [{"m_Name": "Hips", "children": [{"m_Name": "Arm"}, {"m_Name": "Body"}]},)"
                          R"( {"m_Name": "Body", "components": [{"class": "MeshRenderer"}]}]})"),
                  c.error)
            << c.exposed;
    // Here the hierarchy is kept, so Hips would stay where it is and a list of exposed transforms
    // would have no effect. It is refused rather than ignored.
    EXPECT_EQ(Prepare(R"({"components": [{"class": "Animator", "exposedTransforms": ["Hips"]}], "children": [{"m_Name": "Hips"}]})"),
              "P.prefab.json: field components[0].exposedTransforms: only an animator without its transform hierarchy exposes transforms");
    EXPECT_EQ(Prepare(R"({"components": [{"class": "Animator", "m_HasTransformHierarchy": false, "exposedTransforms": "Hips"}]})"),
              "P.prefab.json: field components[0].exposedTransforms: expected a list of transform paths");
}

// What a bone carries keeps following once the bones go: a face on the exposed head moves
// under it as it was; a lamp on an unexposed wrist below the exposed arm moves under the arm,
// placed where the wrist held it (the arm's quarter turn is the arm's own, so the wrist's 0.2 x
// and the lamp's 0.1 y simply add). Below bones nothing exposes, it would be lost: refused.
TEST_F(PrefabTemplates, WhatABoneCarriesMovesUnderTheNearestExposedBoneAboveIt)
{
    // Head and Arm are exposed, and each has something to carry. Face hangs directly on Head,
    // while Lamp is one unexposed bone further down, on Wrist, so its place has to be worked out
    // again relative to Arm.
    const std::string figure =
        R"({"components": [{"class": "Animator", "m_HasTransformHierarchy": false, "exposedTransforms": ["Hips/Head", "Hips/Arm"]}],)"
        R"( "children": [{"m_Name": "Hips", "components": [{"class": "Transform", "m_LocalPosition": [0, 1, 0]}], "children": [)"
        R"({"m_Name": "Head", "components": [{"class": "Transform", "m_LocalPosition": [0, 0.5, 0]}], "children": [)"
        R"({"m_Name": "Face", "components": [{"class": "Transform", "m_LocalPosition": [0, 0.2, 0.3]}, {"class": "MeshRenderer"}]}]},)"
        R"({"m_Name": "Arm", "components": [{"class": "Transform", "m_LocalPosition": [0.5, 0, 0], "m_LocalRotation": [0, 0.70710678, 0, 0.70710678]}],)"
        R"( "children": [{"m_Name": "Wrist", "components": [{"class": "Transform", "m_LocalPosition": [0.2, 0, 0]}], "children": [)"
        R"({"m_Name": "Lamp", "components": [{"class": "Transform", "m_LocalPosition": [0, 0.1, 0]}, {"class": "MeshRenderer"}]}]}]}]}]})";
    rapidjson::Document doc;
    doc.Parse(Prepare(figure).c_str());
    ASSERT_TRUE(doc.IsObject()) << Prepare(figure);
    const rapidjson::Value& kids = doc["children"];
    ASSERT_EQ(kids.Size(), 2u);
    EXPECT_STREQ(kids[0]["m_Name"].GetString(), "Head");
    // Looking up a member that is not there trips an assertion inside RapidJSON, so its presence
    // is checked first and a missing list ends the test with a readable failure.
    ASSERT_TRUE(kids[0].HasMember("children"));
    ASSERT_EQ(kids[0]["children"].Size(), 1u);
    const rapidjson::Value& face = kids[0]["children"][0];
    EXPECT_STREQ(face["m_Name"].GetString(), "Face");
    EXPECT_STREQ(face["components"][1]["class"].GetString(), "MeshRenderer");
    // Face keeps the parent it had, so its local place is the one in the description. Head itself
    // moved to the root, and Face follows without any change.
    const float facePlace[3] = {0, 0.2f, 0.3f};
    for (rapidjson::SizeType i = 0; i < 3; ++i)
        EXPECT_NEAR(face["components"][0]["m_LocalPosition"][i].GetFloat(), facePlace[i], 1e-5f) << i;
    EXPECT_STREQ(kids[1]["m_Name"].GetString(), "Arm");
    ASSERT_TRUE(kids[1].HasMember("children"));
    ASSERT_EQ(kids[1]["children"].Size(), 1u);
    // Lamp is now Arm's direct child, so Wrist is gone and only its offset is left in Lamp's
    // position.
    const rapidjson::Value& lamp = kids[1]["children"][0];
    EXPECT_STREQ(lamp["m_Name"].GetString(), "Lamp");
    EXPECT_FALSE(lamp.HasMember("children"));
    const float lampPlace[3] = {0.2f, 0.1f, 0};
    for (rapidjson::SizeType i = 0; i < 3; ++i)
        EXPECT_NEAR(lamp["components"][0]["m_LocalPosition"][i].GetFloat(), lampPlace[i], 1e-5f) << i;

    // Boot is accepted although Leg is not exposed, because Hips further up is. Tail has no
    // exposed bone above it, so Tip is the one refused, and the path children[1].children[0]
    // points at Tip rather than at Tail.
    EXPECT_EQ(Prepare(R"({"components": [{"class": "Animator", "m_HasTransformHierarchy": false, "exposedTransforms": ["Hips"]}],)"
                      R"( "children": [{"m_Name": "Hips", "children": [{"m_Name": "Leg", "children": [{"m_Name": "Boot", "components": [{"class": "MeshRenderer"}]}]}]},)"
                      R"( {"m_Name": "Tail", "children": [{"m_Name": "Tip", "components": [{"class": "MeshRenderer"}]}]}]})"),
              "P.prefab.json: field children[1].children[0]: it is no bone but sits below the bone 'Tail', and no exposed transform above it carries it");
    // A path does not run through what a bone carries.
    EXPECT_EQ(Prepare(R"({"components": [{"class": "Animator", "m_HasTransformHierarchy": false, "exposedTransforms": ["Hips/Face/Eye"]}],)"
                      R"( "children": [{"m_Name": "Hips", "children": [{"m_Name": "Face", "components": [{"class": "MeshRenderer"}],)"
                      R"( "children": [{"m_Name": "Eye"}]}]}]})"),
              "P.prefab.json: field components[0].exposedTransforms[0]: 'Hips/Face/Eye' names no bone transform below the animator");
}

// Checks the same kinds of field as a prefab does, but on a scene, whose paths begin at
// gameObjects. The objects are walked down through their children, so a reference deep in a scene
// is found as well.
TEST_F(PrefabTemplates, ASceneChecksTheDeclaredFieldsOfItsObjectsAndTheirChildren)
{
    // Returns "ok" or the message, so both outcomes can be compared as text. The scene is only
    // checked here, and its document is not read again afterwards.
    auto check = [&](const char* json) {
        rapidjson::Document doc;
        doc.Parse(json);
        std::string error;
        return CheckSceneFieldKinds("S.scene.json", assets, doc, error) ? std::string("ok") : error;
    };
    EXPECT_EQ(check(R"({"gameObjects": [{"m_Name": "A", "components": [{"class": "MonoBehaviour", "script": "Game.UiSandboxBootstrap",)"
                    R"( "UiRootPrefab": "Menus/Content5"}]}]})"),
              "ok");
    // The first object has no components and is passed over. The bad path sits on a child of the
    // second, which shows that the position in the message counts objects that had nothing to
    // check.
    EXPECT_EQ(check(R"({"gameObjects": [{"m_Name": "A"}, {"m_Name": "B", "children": [{"m_Name": "C", "components": [{"class": "MonoBehaviour",)"
                    R"( "script": "Game.PrefabPlaceholder", "PrefabPath": "Ui/None"}]}]}]})"),
              "S.scene.json: field gameObjects[1].children[0].components[0].PrefabPath: no prefab 'Ui/None' (Resources/Ui/None.prefab.json)");
}

// Gives each test a builder to draw sheets into and destroys what it made afterwards. The class
// registration in SetUp comes before any object is built. The persistent manager is shared by the
// whole process, so it is only created if an earlier test has not done so.
class DrawnSheets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeDataBuildClasses();
        AddCameraModuleClasses();
        if (!GetPersistentManagerPtr())
            CreatePersistentManager();
    }
    // Runs after a failed assertion too, so the objects do not outlive a test that stopped early.
    void TearDown() override { file.DestroyObjects(); }
    SerializedFileBuilder file{"drawnsheets.assets"};
};

// Builds three sprites of very different sizes into one texture and then reads the texels back.
// The sheet lists its sprites in the order of the description, so the index 0, 1 or 2 means panel,
// close or dim throughout, wherever each was placed.
TEST_F(DrawnSheets, SpritesArePackedApartWithTheirFlatColoursAndBorders)
{
    DrawnSheet sheet;
    std::string problem;
    // Goes in as the first free identifier and comes out as the next one, so a caller can build
    // several sheets into one file without a clash.
    int64_t local = 1;
    ASSERT_TRUE(BuildSheetFromDescription(file, local, "Main",
                                          R"({"pixelsPerUnit": 50, "sprites": [{"name": "panel", "size": [30, 20], "colour": [1, 0.5, 0, 1], "border": [4, 4, 4, 4]},)"
                                          R"( {"name": "close", "size": [16, 16], "colour": [0, 0, 1, 1], "mark": [1, 1, 1, 1], "shape": "cross"},)"
                                          R"( {"name": "dim", "size": [2, 2], "colour": [0, 0, 0, 0.5]}]})",
                                          sheet, problem))
        << problem;
    ASSERT_NE(sheet.texture, nullptr);
    ASSERT_EQ(sheet.sprites.size(), 3u);
    EXPECT_EQ(sheet.sprites[0].first, "panel");
    EXPECT_EQ(sheet.sprites[2].first, "dim");
    // The texture, three sprites, nothing else: identifiers 1 to 4.
    EXPECT_EQ(local, 5);
    ImageView level;
    ASSERT_TRUE(sheet.texture->GetImageReference(&level, 0, 0));
    const int side = sheet.texture->GetDataWidth();
    // With four texels of padding on each side the panel is 38 across, which is more than 32.
    // Beside it the cross needs 24, and the two together take 62 of the 64.
    EXPECT_EQ(side, 64);
    // Reads one texel as four channels, stepping rows by the image's own row size. The sprites'
    // rectangles are used directly as coordinates, so their y has to count rows from the same end
    // as the image.
    auto at = [&](int x, int y) {
        const uint8_t* p = static_cast<const uint8_t*>(level.GetPixels()) + size_t(y) * size_t(level.GetRowBytes()) + size_t(x) * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // Filled in the order of the sheet's sprites, so an index into one is an index into the other.
    std::vector<SpriteRect> rects;
    for (const auto& [name, id] : sheet.sprites)
    {
        auto* sprite = dynamic_cast<Sprite*>(FindObjectByInstanceID(id));
        ASSERT_NE(sprite, nullptr) << name;
        EXPECT_EQ(sprite->GetName(), name);
        rects.push_back(sprite->GetRect());
    }
    EXPECT_EQ(rects[0].width, 30);
    EXPECT_EQ(rects[0].height, 20);
    auto* panel = dynamic_cast<Sprite*>(FindObjectByInstanceID(sheet.sprites[0].second));
    EXPECT_EQ(panel->GetBorder(), Vector4f(4, 4, 4, 4));
    // Comes from the sheet's "pixelsPerUnit", which is given once and holds for its sprites.
    EXPECT_EQ(panel->GetPixelsToUnits(), 50);
    // Flat colours inside, the centre of the cross in its mark, its corner in its colour.
    EXPECT_EQ(at(int(rects[0].x) + 15, int(rects[0].y) + 10), (std::array<int, 4>{255, 128, 0, 255}));
    // The two bars of the cross meet in the middle of the 16 x 16 sprite, so this texel has the
    // white mark. The corner is outside both and shows the blue ground.
    EXPECT_EQ(at(int(rects[1].x) + 8, int(rects[1].y) + 8), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(at(int(rects[1].x), int(rects[1].y)), (std::array<int, 4>{0, 0, 255, 255}));
    // An alpha of 0.5 is 127.5 of 255 and is stored as 128, so channels are rounded and not cut
    // off.
    EXPECT_EQ(at(int(rects[2].x), int(rects[2].y)), (std::array<int, 4>{0, 0, 0, 128}));
    // The padding repeats a sprite's edge four texels out on every side (corners too), as far as a
    // multisampled edge pixel of a squeezed sprite samples; the rectangles stay eight texels apart.
    for (size_t i = 0; i < rects.size(); ++i)
    {
        // x1 and y1 are the last texels inside the sprite, hence the -1: a panel 30 wide ends at
        // x0 + 29.
        const int x0 = int(rects[i].x), y0 = int(rects[i].y), x1 = x0 + int(rects[i].width) - 1, y1 = y0 + int(rects[i].height) - 1;
        // Each entry pairs a padding texel four steps out with the edge texel it should repeat:
        // one on each side, then two opposite corners. The side samples are taken one texel in
        // from a corner, which still falls inside the 2 x 2 sprite.
        for (const auto& [x, y, edgeX, edgeY] : {std::array<int, 4>{x0 - 4, y0 + 1, x0, y0 + 1}, {x1 + 4, y1 - 1, x1, y1 - 1}, {x0 + 1, y0 - 4, x0 + 1, y0},
                                                 {x1 - 1, y1 + 4, x1 - 1, y1}, {x0 - 4, y0 - 4, x0, y0}, {x1 + 4, y1 + 4, x1, y1}})
            EXPECT_EQ(at(x, y), at(edgeX, edgeY)) << sheet.sprites[i].first << " at " << x << ", " << y;
    }
    // Starting k at i + 1 visits each pair once and never compares a sprite with itself.
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t k = i + 1; k < rects.size(); ++k)
        {
            const SpriteRect& a = rects[i];
            const SpriteRect& b = rects[k];
            // Two rectangles are apart if one axis alone separates them. The 8 is the four texels
            // of padding of one sprite and the four of its neighbour, so neither writes over the
            // other's.
            const bool apart = a.x + a.width + 8 <= b.x || b.x + b.width + 8 <= a.x || a.y + a.height + 8 <= b.y || b.y + b.height + 8 <= a.y;
            EXPECT_TRUE(apart) << i << " and " << k;
        }
}

// Covers what the two readers refuse, for sheets and for system fonts. The messages give the field
// and the reason but no file name, as neither reader is given a file to name.
TEST_F(DrawnSheets, BrokenSheetsAndUnknownFamiliesAreRefused)
{
    struct Case
    {
        const char* json;
        const char* problem;
    };
    // The border [3, 0, 2, 0] asks for 3 + 2 = 5 texels of a sprite 4 across. In the last row
    // three squares of 1024 look as if they fit into 2048, but with padding each takes 1032, and
    // two side by side would need 2064.
    const Case table[] = {
        {"[]", "expected a JSON object"},
        {R"({"sprites": []})", "field sprites: a sheet lists at least one sprite"},
        {R"({"sprites": [{"name": "a", "size": [4, 4]}], "scale": 2})", "field scale: no such field"},
        {R"({"sprites": [{"name": "a", "size": [4, 4]}, {"name": "a", "size": [2, 2]}]})", "field sprites[1].name: another sprite of the sheet is named 'a'"},
        {R"({"sprites": [{"name": "a/b", "size": [4, 4]}]})", "field sprites[0].name: expected a name without a slash"},
        {R"({"sprites": [{"name": "a", "size": [0, 4]}]})", "field sprites[0].size: expected two whole numbers from 1 to 1024"},
        {R"({"sprites": [{"name": "a", "size": [2.5, 4]}]})", "field sprites[0].size: expected two whole numbers from 1 to 1024"},
        {R"({"sprites": [{"name": "a", "size": [4, 4], "colour": [1, 2, 0, 1]}]})", "field sprites[0].colour: expected four numbers from 0 to 1"},
        {R"({"sprites": [{"name": "a", "size": [4, 4], "shape": "star"}]})", "field sprites[0].shape: expected \"fill\" or \"cross\""},
        {R"({"sprites": [{"name": "a", "size": [4, 4], "border": [3, 0, 2, 0]}]})", "field sprites[0].border: the borders overlap"},
        {R"({"sprites": [{"size": [4, 4]}]})", "field sprites[0]: a sprite has a name and a size"},
        {R"({"sprites": [{"name": "a", "size": [1024, 1024]}, {"name": "b", "size": [1024, 1024]}, {"name": "c", "size": [1024, 1024]}]})",
         "field sprites: they do not fit in a 2048 x 2048 texture"},
    };
    for (const Case& c : table)
    {
        DrawnSheet sheet;
        std::string problem;
        // The same identifier is offered for each row, although the rows share the fixture's one
        // builder.
        int64_t local = 100;
        LogCapture quiet;
        EXPECT_FALSE(BuildSheetFromDescription(file, local, "Bad", c.json, sheet, problem)) << c.json;
        EXPECT_EQ(problem, c.problem) << c.json;
    }
    std::string bytes, problem;
    // A missing family is an error that names it. No other installed font is put in its place, so
    // a build can't quietly ship the wrong one.
    EXPECT_FALSE(ReadSystemFontDescription(R"({"family": "No Such Family Here"})", bytes, problem));
    EXPECT_EQ(problem, "field family: no installed font of the family 'No Such Family Here' (fontconfig)");
    // The family is the one accepted just after, so the refusal comes from the extra field alone.
    // A misspelt or unsupported setting is reported rather than ignored.
    EXPECT_FALSE(ReadSystemFontDescription(R"({"family": "DejaVu Sans", "size": 3})", bytes, problem));
    EXPECT_EQ(problem, "field size: no such field");
    // The UI font's family, installed with the build's packages.
    ASSERT_TRUE(ReadSystemFontDescription(R"({"family": "DejaVu Sans"})", bytes, problem)) << problem;
    ASSERT_GT(bytes.size(), 4u);
    // The length has to be given because the first byte is zero: without it the string would be
    // taken as empty and the comparison would fail.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\0\1\0\0", 4));
}
} // namespace
