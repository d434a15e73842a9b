// The character views' tables are refused where they enter the bundle, naming the field: a
// material table entry naming no material or an id twice, a slot naming no renderer of the
// prefab or a material past the renderer's list, and a view preset table away from a camera, a
// preset with no key, a key twice, a field of view no camera takes or a HUD rectangle off the
// screen. The shipped prefabs pass.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Tools/orvan-databuild/GameDataChecks.h"

// Runs two shipped prefabs through the check first, then small prefabs put together by the lambdas
// below. Each of those carries one table, so the expected reason can give the full field path from
// the prefab's root.
TEST(DataBuild, AMaterialTableOrViewPresetTheGameWouldRefuseIsRefusedByFieldAndTheShippedOnesPass)
{
    const std::string resources = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    for (const char* relative : {"Prefabs/SceneCamera.prefab.json", "Characters/knight.prefab.json"})
    {
        std::ifstream in(resources + "/" + relative);
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened reads as an empty string; stopping here tells that apart
        // from a prefab the check refuses.
        ASSERT_FALSE(shipped.empty()) << relative;
        std::string reason;
        EXPECT_TRUE(CheckGameData(relative, shipped, reason, resources)) << relative << ": " << reason;
    }
    // A body of two materials below the root, and a table on the root or a child.
    const std::string body = R"({"m_Name": "Body", "components": [{"class": "MeshRenderer", "m_Materials": ["Assets/Resources/Materials/BlobShadow.material",
                                 "Assets/Resources/Materials/Curtain.material"]}]})";
    // Builds the prefab "Rat" with a material table on the root, or on a second child "Looks" when
    // onChild is set. The fields are spliced in right after the script name, so they must start
    // with a comma. The placement decides the reported path: components[0] for the root,
    // children[1].components[0] for the child, as Body is children[0].
    const auto table = [&](const std::string& fields, bool onChild = false) {
        const std::string c = R"({"class": "MonoBehaviour", "script": "Game.CharacterMaterialTable")" + fields + "}";
        return onChild ? R"({"m_Name": "Rat", "children": [)" + body + R"(, {"m_Name": "Looks", "components": [)" + c + "]}]}"
                       : R"({"m_Name": "Rat", "components": [)" + c + "], \"children\": [" + body + "]}";
    };
    // Writes two slots on the same renderer, the first with index 0 and the second with the given
    // index. A bad index therefore shows at slots[1], while a bad renderer already fails at
    // slots[0]. The index is raw JSON text: "1.5" becomes a number and not a string.
    const auto slot = [&](const std::string& renderer, const std::string& index) {
        return table(R"(, "slots": [{"renderer": ")" + renderer + R"(", "index": 0}, {"renderer": ")" + renderer + "\", \"index\": " + index + "}]");
    };
    // The Camera beside the table meets the table's own condition, so only the presets can be
    // refused. A valid preset "floor_view" comes first, which puts the case at presets[1] and lets
    // a case repeat that key to test for duplicates.
    const auto presets = [](const std::string& second) {
        return R"({"components": [{"class": "Camera"}, {"class": "MonoBehaviour", "script": "Game.ViewPresetTable", "presets": [{"key": "floor_view", "fieldOfView": 60}, )" +
               second + "]}]}";
    };
    // Path prefixes of the expected reasons: m for a material table on the root, p for the second
    // preset, whose table is components[1] because the Camera takes components[0].
    const std::string m = "components[0].", p = "components[1].presets[1].";
    // One whole prefab and the exact reason expected for it. The wording is compared in full, so
    // changing a message in the check means changing its rows here.
    struct Case
    {
        std::string bytes;
        std::string reason;   // empty: it passes
    };
    // Body lists two materials, so indices 0 and 1 pass while 2 and -1 are refused. "~" stands for
    // the prefab's root, which may also be written by its name "Rat"; a table on the child "Looks"
    // still finds ~/Body, so the path does not start at the table's own object. A HUD rectangle
    // may just touch the edge: 0.25 + 0.75 = 1 passes, 0.5 + 0.75 = 1.25 does not. 1e39 is a
    // finite double but lies beyond a float's range of about 3.4e38.
    const Case cases[] = {
        {table(R"(, "materials": [{"id": 1, "material": "Assets/Resources/Materials/Curtain.material"}, {"id": 2, "material": "Assets/Resources/Materials/BlobShadow.material"}])"), ""},
        {slot("~/Body:MeshRenderer", "1"), ""},
        {slot("Rat/Body:MeshRenderer", "1"), ""},
        {table(R"(, "slots": [{"renderer": "~/Body:MeshRenderer", "index": 1}])", true), ""},
        // Materials: each names one, under an id of its own.
        {table(R"(, "materials": [{"id": 1}])"), m + "materials[0].material: the path of a material (Assets/Resources/....material)"},
        {table(R"(, "materials": [{"id": 1, "material": null}])"), m + "materials[0].material: the path of a material (Assets/Resources/....material)"},
        {table(R"(, "materials": [{"id": 1, "material": "Assets/Resources/Textures/Grass.png"}])"), m + "materials[0].material: the path of a material (Assets/Resources/....material)"},
        {table(R"(, "materials": [{"id": 1, "material": "Assets/Resources/Materials/Nope.material"}])"), m + "materials[0].material: Assets/Resources/Materials/Nope.material is no material of the resources"},
        {table(R"(, "materials": [{"id": 4, "material": "Assets/Resources/Materials/Curtain.material"}, {"id": 4, "material": "Assets/Resources/Materials/Curtain.material"}])"),
         m + "materials[1].id: a whole number a 32-bit int holds, once a table"},
        {table(R"(, "materials": [{"id": 3000000000, "material": "Assets/Resources/Materials/Curtain.material"}])"), m + "materials[0].id: a whole number a 32-bit int holds, once a table"},
        {table(R"(, "materials": {"id": 1})"), m + "materials: a list of material entries"},
        // Slots: a renderer of the prefab and a material of its list.
        {slot("~/Body:MeshRenderer", "2"), m + "slots[1].index: 2 is no material of ~/Body:MeshRenderer, which has 2"},
        {slot("~/Body:MeshRenderer", "-1"), m + "slots[1].index: -1 is no material of ~/Body:MeshRenderer, which has 2"},
        {slot("~/Body:MeshRenderer", "1.5"), m + "slots[1].index: a whole number a 32-bit int holds"},
        {table(R"(, "slots": [{"renderer": "~/Body:MeshRenderer", "index": 2}])", true), "children[1].components[0].slots[0].index: 2 is no material of ~/Body:MeshRenderer, which has 2"},
        {slot("~/Legs:MeshRenderer", "0"), m + "slots[0].renderer: a renderer of the prefab by its path (~/child:MeshRenderer), not ~/Legs:MeshRenderer"},
        {slot("~/Body:SkinnedMeshRenderer", "0"), m + "slots[0].renderer: a renderer of the prefab by its path (~/child:MeshRenderer), not ~/Body:SkinnedMeshRenderer"},
        {slot("~/Body:Transform", "0"), m + "slots[0].renderer: a renderer of the prefab by its path (~/child:MeshRenderer), not ~/Body:Transform"},
        {table(R"(, "slots": [{"index": 0}])"), m + "slots[0].renderer: a renderer of the prefab by its path (~/child:MeshRenderer)"},
        {table(R"(, "slots": [{"renderer": "~:MeshRenderer", "index": 0}])"), m + "slots[0].renderer: a renderer of the prefab by its path (~/child:MeshRenderer), not ~:MeshRenderer"},
        // View presets: a key once, a field of view a camera takes (0 keeps the camera's), a rectangle on the screen.
        {presets(R"({"key": "boss_view", "fieldOfView": 72, "effectsMode": 1, "hudX": 0, "hudY": 0.25, "hudWidth": 1, "hudHeight": 0.75})"), ""},
        {presets(R"({"key": "still", "fieldOfView": 0})"), ""},
        {presets(R"({"key": "wide", "fieldOfView": 179})"), ""},
        {presets(R"({"key": "narrow", "fieldOfView": 0.5})"), p + "fieldOfView: degrees from 1 to 179 (0 keeps the camera's)"},
        {presets(R"({"key": "flat", "fieldOfView": 180})"), p + "fieldOfView: degrees from 1 to 179 (0 keeps the camera's)"},
        {presets(R"({"key": "far", "fieldOfView": 1e39})"), p + "fieldOfView: degrees from 1 to 179 (0 keeps the camera's)"},
        {presets(R"({"key": "odd", "fieldOfView": "wide"})"), p + "fieldOfView: degrees from 1 to 179 (0 keeps the camera's)"},
        {presets(R"({"key": "floor_view", "fieldOfView": 50})"), p + "key: a name, once a table"},
        {presets(R"({"key": "", "fieldOfView": 50})"), p + "key: a name, once a table"},
        {presets(R"({"fieldOfView": 50})"), p + "key: a name, once a table"},
        {presets(R"({"key": "mode", "effectsMode": 2.5})"), p + "effectsMode: a whole number a 32-bit int holds"},
        {presets(R"({"key": "mode", "effectsMode": 4294967296})"), p + "effectsMode: a whole number a 32-bit int holds"},
        {presets(R"({"key": "hud", "hudY": 1e39})"), p + "hudY: a finite number a float holds"},
        {presets(R"({"key": "hud", "hudX": -0.1})"), p + "hudX: a screen share from 0 up to 1"},
        {presets(R"({"key": "hud", "hudWidth": 0})"), p + "hudWidth: above 0, the rectangle ending on the screen"},
        {presets(R"({"key": "hud", "hudY": 0.5, "hudHeight": 0.75})"), p + "hudHeight: above 0, the rectangle ending on the screen"},
        {R"({"components": [{"class": "Camera"}, {"class": "MonoBehaviour", "script": "Game.ViewPresetTable", "presets": {"key": "a"}}]})", "components[1].presets: a list of view presets"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.ViewPresetTable", "presets": []}]})",
         "components[0].script: the view preset table (Game.ViewPresetTable) needs a Camera beside it"},
    };
    // The checks in the loop are EXPECTs, so one failing row does not hide those after it, and
    // each prints its prefab to tell the rows apart.
    for (const Case& c : cases)
    {
        std::string reason;
        // The prefab's text is handed over directly; the resources folder is what material paths
        // such as Nope.material are looked up in.
        EXPECT_EQ(CheckGameData("Characters/rat.prefab.json", c.bytes, reason, resources), c.reason.empty()) << c.bytes;
        EXPECT_EQ(reason, c.reason) << c.bytes;
    }
}

// The attach points of a model: anchors of kinds 0 to 4 naming a transform the model keeps (a
// figure posed through its avatar keeps only its exposed bones), material slots of equipment
// slots 1 to 3 naming a renderer of the prefab and a material of its list.
TEST(DataBuild, AModelsAttachPointsNameKeptTransformsAndRendererMaterialsByField)
{
    // Builds "Rat" with the attach points on its root, a Hips child holding Hand and Head, and a
    // Body child whose renderer has a single material. With posed set, an Animator that keeps no
    // transform hierarchy and exposes only Hips/Hand is put before the script, which moves the
    // script from components[0] to components[1]. The fields must start with a comma.
    const auto model = [](const std::string& fields, bool posed = false) {
        const std::string animator = posed ? R"({"class": "Animator", "m_HasTransformHierarchy": false, "exposedTransforms": ["Hips/Hand"]}, )" : "";
        return R"({"m_Name": "Rat", "components": [)" + animator + R"({"class": "MonoBehaviour", "script": "Game.ModelAttachPoints")" + fields +
               R"(}], "children": [{"m_Name": "Hips", "children": [{"m_Name": "Hand"}, {"m_Name": "Head"}]},
               {"m_Name": "Body", "components": [{"class": "SkinnedMeshRenderer", "m_Materials": ["Assets/Resources/Materials/Curtain.material"]}]}]})";
    };
    // Puts a valid anchor on Hand before the case, so faults are reported at anchors[1]. Hand is
    // also the one exposed bone, so this first anchor holds in the posed model too.
    const auto anchor = [](const std::string& entry) { return R"(, "anchors": [{"kind": 1, "anchorName": "Hand"}, )" + entry + "]"; };
    // Holds just the one entry, so its faults are reported at materialSlots[0]. Its leading comma
    // lets it follow an anchor list, as the first case does.
    const auto slot = [](const std::string& entry) { return R"(, "materialSlots": [)" + entry + "]"; };
    // The prefixes a and pa differ only in the component's index: the Animator of a posed model
    // comes before the script.
    const std::string a = "components[0].anchors[1].", pa = "components[1].anchors[1].", s = "components[0].materialSlots[0].";
    // The kinds 5 and -1 lie just outside the range 0 to 4, and a missing kind is refused instead
    // of being read as 0. The root's own name "Rat" is no more an anchor than the unknown "Tail".
    // Head passes in the plain model and fails in the posed one, where it is not exposed. Two
    // anchors may share a transform: the accepted posed case names Hand twice. Where a name is
    // missing, the reason drops its "not ..." ending.
    const std::pair<std::string, std::string> cases[] = {
        {model(anchor(R"({"kind": 2, "anchorName": "Head"})") + slot(R"({"slot": 2, "part": 0, "rendererName": "Body", "materialIndex": 0})")), ""},
        {model(anchor(R"({"kind": 0, "anchorName": "Hand"})"), true), ""},
        {model(anchor(R"({"kind": 5, "anchorName": "Head"})")), a + "kind: 0 to 4 (1 the weapon, 2 and 0, 3, 4 the armour, 0 the charm)"},
        {model(anchor(R"({"kind": -1, "anchorName": "Head"})")), a + "kind: 0 to 4 (1 the weapon, 2 and 0, 3, 4 the armour, 0 the charm)"},
        {model(anchor(R"({"anchorName": "Head"})")), a + "kind: 0 to 4 (1 the weapon, 2 and 0, 3, 4 the armour, 0 the charm)"},
        {model(anchor(R"({"kind": 2, "anchorName": "Tail"})")), a + "anchorName: the name of a transform of the prefab, not Tail"},
        {model(anchor(R"({"kind": 2})")), a + "anchorName: the name of a transform of the prefab"},
        {model(anchor(R"({"kind": 2, "anchorName": "Rat"})")), a + "anchorName: the name of a transform of the prefab, not Rat"},
        {model(anchor(R"({"kind": 2, "anchorName": "Head"})"), true), pa + "anchorName: Head is a bone the animator poses without a transform; list it in its exposedTransforms"},
        {model(R"(, "anchors": {"kind": 1})"), "components[0].anchors: a list of anchors"},
        {model(slot(R"({"slot": 0, "rendererName": "Body"})")), s + "slot: an equipment slot from 1 to 3"},
        {model(slot(R"({"slot": 4, "rendererName": "Body"})")), s + "slot: an equipment slot from 1 to 3"},
        {model(slot(R"({"slot": 2, "part": -1, "rendererName": "Body"})")), s + "part: an item's material from 0 up"},
        {model(slot(R"({"slot": 2, "rendererName": "Hips"})")), s + "rendererName: the name of an object of the prefab with a renderer, not Hips"},
        {model(slot(R"({"slot": 2})")), s + "rendererName: the name of an object of the prefab with a renderer"},
        {model(slot(R"({"slot": 2, "rendererName": "Body", "materialIndex": 1})")), s + "materialIndex: no material of Body, which has 1"},
        {model(slot(R"({"slot": 2, "rendererName": "Body", "materialIndex": -1})")), s + "materialIndex: no material of Body, which has 1"},
        {model(slot(R"({"slot": 2, "rendererName": "Body", "materialIndex": 0.5})")), s + "materialIndex: no material of Body, which has 1"},
        {model(R"(, "materialSlots": 3)"), "components[0].materialSlots: a list of material slots"},
    };
    const std::string resources = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    // An empty second member means the model is accepted, and the reason must then stay empty as
    // well.
    for (const auto& [bytes, why] : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Characters/rat.prefab.json", bytes, reason, resources), why.empty()) << bytes;
        EXPECT_EQ(reason, why) << bytes;
    }
}
