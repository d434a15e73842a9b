// The combat views' prefab data is refused where it enters the bundle, naming the field:
// a shader range whose ends meet or overflow a float, and a legacy combat view naming a clip
// its model lacks, a bad kind, speed or push. The shipped prefabs pass.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

#include "Runtime/Testing/TestFolders.h"
#include "Tools/orvan-databuild/GameDataChecks.h"

// Runs the shipped prefabs through the check first, then a table of small made-up ones, where a
// single changed field decides the outcome.
TEST(CombatViewChecks, ABrokenShaderRangeOrLegacyViewIsRefusedByFieldAndTheShippedOnesPass)
{
    for (const char* relative : {"Characters/swarm.prefab.json", "Characters/knight.prefab.json", "Prefabs/SceneCamera.prefab.json"})
    {
        std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/" + relative);
        const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as an empty string, so this stops the test with the
        // prefab's name before the check is handed nothing.
        ASSERT_FALSE(shipped.empty()) << relative;
        std::string reason;
        // The resources folder is passed here, while the made-up prefabs below are checked without
        // one.
        EXPECT_TRUE(CheckGameData(relative, shipped, reason, std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources")) << relative << ": " << reason;
    }
    // The extra fields are pasted straight after the script's value, so a non-empty string must
    // begin with a comma to keep the JSON valid.
    const auto globals = [](const std::string& fields) {
        return R"({"components": [{"class": "MonoBehaviour", "script": "Game.SceneShaderGlobals")" + fields + "}]}";
    };
    // Gives the model two clips, Idle and Hit. The tables name a clip by its file name without
    // folder or extension, so "Attack" and "Charge" are the names that must be refused.
    const std::string animation =
        R"({"class": "Animation", "m_Animations": ["Assets/Resources/Animations/Swarm/Idle.anim.json", "Assets/Resources/Animations/Swarm/Hit.anim.json"]})";
    // The view sits on a child object, which is why its messages begin with "children.components".
    // Without the animation the view stands alone on its object, the case that is refused at its
    // script.
    const auto legacy = [&](const std::string& fields, bool withAnimation = true) {
        return "{\"children\": [{\"components\": [" + (withAnimation ? animation + ", " : std::string()) +
               R"({"class": "MonoBehaviour", "script": "Game.LegacyCombatView")" + fields + "}]}]}";
    };
    // Same build as the legacy view, but on the root object, so its messages begin with
    // "components".
    const auto hero = [&](const std::string& fields, bool withAnimation = true) {
        return "{\"components\": [" + (withAnimation ? animation + ", " : std::string()) + R"({"class": "MonoBehaviour", "script": "Game.Hud.HeroCombatAnimator")" +
               fields + "}]}";
    };
    // Message prefixes: the path to the component list, then the script's class in brackets. The
    // cases append the field and the rule it broke.
    const std::string g = "components (Game.SceneShaderGlobals).", l = "children.components (Game.LegacyCombatView).",
                      h = "components (Game.Hud.HeroCombatAnimator).";
    struct Case
    {
        std::string bytes;
        std::string reason;   // empty: it passes
    };
    // Range ends are compared as floats. 1 and 1.00000001 are refused because floats just above 1
    // lie about 1.2e-7 apart, so both become 1. From -3e38 to 3e38 each end fits, but their
    // distance, 6e38, passes the float maximum of about 3.4e38. A range running down, 40 to 8, is
    // allowed. In the dive cases a clip kind must appear among the view's one-shots: 12 passes
    // where oneShots holds 2 and 12, and fails where it holds 2 alone. The limits 0 for blendTime
    // and 1 for releaseFraction are themselves valid.
    const Case cases[] = {
        {globals(R"(, "rangeStart": 8, "rangeEnd": 40)"), ""},
        {globals(R"(, "rangeStart": 40, "rangeEnd": 8)"), ""},
        {globals(R"(, "rangeStart": 5, "rangeEnd": 5)"), g + "rangeEnd: a float apart from rangeStart, within a float's reach of it"},
        {globals(R"(, "rangeStart": 1, "rangeEnd": 1.00000001)"), g + "rangeEnd: a float apart from rangeStart, within a float's reach of it"},
        {globals(R"(, "rangeStart": -3e38, "rangeEnd": 3e38)"), g + "rangeEnd: a float apart from rangeStart, within a float's reach of it"},
        {globals(R"(, "rangeStart": 1e39)"), g + "rangeStart: a finite number a float holds"},
        {globals(R"(, "valueB": "x")"), g + "valueB: a finite number a float holds"},
        {legacy(R"(, "loops": [{"kind": 1, "clips": ["Idle"], "speed": 0.5}], "oneShots": [{"kind": 2, "clips": ["Hit"]}],
                  "knockbacks": [{"kind": 2, "push": [2, 1, 0]}], "defaultKnockback": [0, 0, 0])"), ""},
        {legacy(R"(, "oneShots": [{"kind": 2, "clips": ["Attack"]}])"), l + "oneShots[0].clips: Attack is not a clip of the model's Animation component"},
        {legacy(R"(, "loops": [{"kind": 1, "clips": ["Idle"]}, {"kind": 1, "clips": ["Hit"]}])"), l + "loops[1].kind: a kind of 1 or more, once a list"},
        {legacy(R"(, "loops": [{"kind": 0, "clips": ["Idle"]}])"), l + "loops[0].kind: a kind of 1 or more, once a list"},
        {legacy(R"(, "loops": [{"kind": 3, "clips": []}])"), l + "loops[0].clips: one clip name or more"},
        {legacy(R"(, "loops": [{"kind": 3, "clips": ["Idle"], "speed": 0}])"), l + "loops[0].speed: a finite number above 0"},
        {legacy(R"(, "knockbacks": [{"kind": 2, "push": [2, 1]}])"), l + "knockbacks[0].push: three finite numbers"},
        {legacy(R"(, "defaultKnockback": [0, 1e39, 0])"), l + "defaultKnockback: three finite numbers"},
        {legacy("", false), l + "script: a legacy combat view needs an Animation component on its object"},
        {legacy(R"(, "oneShots": [{"kind": 2, "clips": ["Hit"]}, {"kind": 12, "clips": ["Idle"]}], "dive": {"diveClipKind": 12, "impactClipKind": 2,
                  "diveDuration": 0.4, "cameraDistance": 1, "impactScaleCurve": {"m_Curve": [{"time": 0, "value": 0}, {"time": 0.3, "value": 1}]}})"), ""},
        {legacy(R"(, "oneShots": [{"kind": 2, "clips": ["Hit"]}], "dive": {"diveClipKind": 12, "impactClipKind": 2})"),
         l + "dive.diveClipKind: a one-shot kind of the view's oneShots"},
        {legacy(R"(, "oneShots": [{"kind": 2, "clips": ["Hit"]}], "dive": {"diveClipKind": 2, "impactClipKind": 2, "diveDuration": 0})"),
         l + "dive.diveDuration: a finite number of seconds above 0"},
        {legacy(R"(, "oneShots": [{"kind": 2, "clips": ["Hit"]}], "dive": {"diveClipKind": 2, "impactClipKind": 2, "cameraDistance": -1})"),
         l + "dive.cameraDistance: a finite number, 0 or more"},
        {legacy(R"(, "oneShots": [{"kind": 2, "clips": ["Hit"]}], "dive": {"diveClipKind": 2, "impactClipKind": 2, "secondSoundGroup": 1e10})"),
         l + "dive.secondSoundGroup: a sound group id (0 for none)"},
        {legacy(R"(, "oneShots": [{"kind": 2, "clips": ["Hit"]}], "dive": {"diveClipKind": 2, "impactClipKind": 2,
                  "impactScaleCurve": {"m_Curve": [{"time": -1, "value": 0}]}})"), l + "dive.impactScaleCurve: keys of finite times (0 or more) and values"},
        {legacy(R"(, "dive": [])"), l + "dive: an object of dive settings"},
        {hero(R"(, "locomotion": [{"kind": 1, "clips": ["Idle"], "speed": 1}], "oneShots": [{"kind": 5, "clips": ["Hit"], "blendTime": 0, "releaseFraction": 1}])"), ""},
        {hero(R"(, "oneShots": [{"kind": 5, "clips": ["Charge"]}])"), h + "oneShots[0].clips: Charge is not a clip of the model's Animation component"},
        {hero(R"(, "locomotion": [{"kind": 3, "clips": ["Idle"], "speed": -1}])"), h + "locomotion[0].speed: a finite number above 0"},
        {hero(R"(, "oneShots": [{"kind": 5, "clips": ["Hit"], "blendTime": -0.1}])"), h + "oneShots[0].blendTime: a finite number of seconds, 0 or more"},
        {hero(R"(, "oneShots": [{"kind": 5, "clips": ["Hit"], "releaseFraction": 1.5}])"), h + "oneShots[0].releaseFraction: a share of the duration from 0 to 1"},
        {hero("", false), h + "script: a hero animator needs an Animation component on its object"},
    };
    for (const Case& c : cases)
    {
        // Starts empty, so the comparison below also proves that a passing prefab leaves no reason
        // behind.
        std::string reason;
        EXPECT_EQ(CheckGameData("Characters/a.prefab.json", c.bytes, reason), c.reason.empty()) << c.bytes;
        EXPECT_EQ(reason, c.reason) << c.bytes;
    }
}

// A legacy clip's curves must drive transforms the model has as built, and none its animator
// poses itself each frame (a flattened skeleton's root children follow its nodes by name):
// those clips would play unseen.
TEST(CombatViewChecks, ALegacyClipOnATransformTheBuiltModelLacksOrItsAnimatorPosesIsRefused)
{
    const std::string assets = NewTestFolder("legacyclips");
    // Parents come before their children, since mkdir makes one level at a time.
    for (const char* d : {"/Resources", "/Resources/Animations", "/Resources/Avatars", "/Resources/Characters"})
        mkdir((assets + d).c_str(), 0755);
    // The temporary stream closes when the statement ends, so a file is complete before a later
    // check reads it.
    const auto write = [&](const std::string& relative, const std::string& text) { std::ofstream(assets + "/Resources/" + relative, std::ios::binary) << text; };
    // Writes a legacy clip with a single position curve, whose path is the transform it drives.
    // The path is the part that varies between the clips.
    const auto clip = [&](const std::string& name, const std::string& path) {
        write("Animations/" + name + ".anim.json",
              R"({"legacy": true, "curves": [{"kind": "position", "path": ")" + path + R"(", "keys": [{"time": 0, "value": [0, 1, 0]}]}]})");
    };
    // Visor and DeepVisor aim at the same object by two routes: "Head/Visor" exists when the
    // skeleton is flattened, "Hips/Head/Visor" when the hierarchy is as written. Nope matches
    // neither.
    clip("Crest", "Crest");
    clip("Visor", "Head/Visor");
    clip("DeepVisor", "Hips/Head/Visor");
    clip("Nope", "Nope");
    // Hips/Head are bones (transforms only); Visor hangs below the head, Crest on the root.
    const std::string model = R"({"m_Name": "fighter", "components": [COMPONENTS], "children": [
        {"m_Name": "Hips", "components": [{"class": "Transform"}], "children": [
          {"m_Name": "Head", "components": [{"class": "Transform", "m_LocalPosition": [0, 1, 0]}], "children": [
            {"m_Name": "Visor", "components": [{"class": "Transform"}, {"class": "MeshFilter", "m_Mesh": "Assets/Resources/Meshes/Cube.mesh"}]}]}]},
        {"m_Name": "Crest", "components": [{"class": "Transform"}, {"class": "MeshFilter", "m_Mesh": "Assets/Resources/Meshes/Cube.mesh"}]}]})";
    // Both avatars name the fighter prefab on disk, which is written further down, before the
    // first check runs.
    write("Avatars/Fighter.avatar.json", R"({"prefab": "Assets/Resources/Characters/fighter.prefab.json"})");
    // Differs from the other avatar by listing Crest under "leaves", so the animator does not pose
    // it and a legacy clip may.
    write("Avatars/Leaving.avatar.json", R"({"prefab": "Assets/Resources/Characters/fighter.prefab.json", "leaves": ["Crest"]})");
    // Fills the component list of the shared model. An empty avatar name leaves out the Animator,
    // so the hierarchy stays as written; otherwise one is added with m_HasTransformHierarchy false
    // and the head exposed.
    const auto prefab = [&](const std::string& clipName, const std::string& avatar) {
        std::string components = R"({"class": "Animation", "m_Animations": ["Assets/Resources/Animations/)" + clipName + R"(.anim.json"]})";
        if (!avatar.empty())
            components += R"(, {"class": "Animator", "m_Avatar": "Assets/Resources/Avatars/)" + avatar +
                          R"(.avatar.json", "m_HasTransformHierarchy": false, "exposedTransforms": ["Hips/Head"]})";
        std::string text = model;
        // 10 is the length of the placeholder word. It must stay in the model text: if find missed
        // it, replace would throw for a position past the end.
        text.replace(text.find("COMPONENTS"), 10, components);
        return text;
    };
    // The avatars are made from the model's transforms.
    write("Characters/fighter.prefab.json", prefab("Crest", ""));
    // The clip list is reported by index, and the message goes on with the clip's own file, curve
    // and path.
    const std::string at = "components (Animation).m_Animations[0]: Assets/Resources/Animations/";
    // Follow the visor through the cases. Without an avatar the clip path "Hips/Head/Visor"
    // resolves. With the Fighter avatar the exposed head moves directly under the root, so that
    // path is refused and "Head/Visor" passes. Crest, a child of the root, resolves either way but
    // is refused when the animator poses it. An avatar file that cannot be read is itself a
    // refusal.
    const struct
    {
        std::string bytes;
        std::string reason;   // empty: it passes
    } cases[] = {
        {prefab("Crest", ""), ""},
        {prefab("DeepVisor", ""), ""},
        {prefab("Nope", ""), at + "Nope.anim.json curves[0].path 'Nope' names no transform of the model as built"},
        {prefab("Crest", "Fighter"), at + "Crest.anim.json curves[0].path 'Crest' is posed by the model's animator every frame (its avatar may leave it)"},
        {prefab("Crest", "Leaving"), ""},
        // Flattened: the head stands under the root, the visor still below it.
        {prefab("Visor", "Fighter"), ""},
        {prefab("DeepVisor", "Fighter"), at + "DeepVisor.anim.json curves[0].path 'Hips/Head/Visor' names no transform of the model as built"},
        {prefab("Crest", "Missing"), "components (Animation).m_Animations: the animator's avatar Assets/Resources/Avatars/Missing.avatar.json cannot be read"},
    };
    for (const auto& c : cases)
    {
        std::string reason;
        // The bytes under test come from the case, while the prefab of that name on disk stays the
        // one without an animator, which the avatars refer to.
        EXPECT_EQ(CheckGameData("Characters/fighter.prefab.json", c.bytes, reason, assets + "/Resources"), c.reason.empty()) << c.bytes;
        EXPECT_EQ(reason, c.reason) << c.bytes;
    }
}
