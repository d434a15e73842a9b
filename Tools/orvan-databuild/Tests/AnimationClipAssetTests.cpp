// Clips described in the assets: the builder's refusals name the file and the field; an
// animator clip's muscle clip samples as its curves evaluate.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <tuple>
#include <sys/wait.h>

#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Rozezaz/ClipSampling.h"
#include "Runtime/Animation/Rozezaz/ValueNames.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Tools/orvan-databuild/AnimationClipAssets.h"
#include "Tools/orvan-databuild/MuscleClipBuild.h"

#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"
#include "Tools/orvan-databuild/DataBuilder.h"

namespace
{
// Replaces whatever the path held before. The stream is a temporary, so it is flushed and closed
// at the end of the statement and a build started on the next line reads the whole text.
void WriteClipText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// One small project is built successfully once, then its single clip file is rewritten with one
// bad description after another. Each build must fail with exactly the file's path, a colon and
// the problem, so rewording a builder message means changing the table here too.
TEST(AnimationClipAssets, BrokenDescriptionsNameTheFileAndTheField)
{
    const std::string assets = NewTestFolder("clips");
    // mkdir makes one level at a time, so the order matters: Resources must come before the two
    // folders inside it. Results are not checked here; a folder that could not be made shows up as
    // a failure of the first build.
    for (const char* d : {"/ProjectSettings", "/Scenes", "/Resources", "/Resources/Animations", "/Resources/Samples"})
        mkdir((assets + d).c_str(), 0755);
    WriteClipText(assets + "/ProjectSettings/GlobalGameManagers.json", R"({
      "PlayerSettings": {"productName": "Mini"},
      "InputManager": {}, "GraphicsSettings": {}, "QualitySettings": {}, "RuntimeInitializeOnLoadManager": {},
      "TagManager": {}, "BuildSettings": {"scenes": ["Assets/Scenes/One.scene"]}})");
    WriteClipText(assets + "/Scenes/One.scene.json", R"({"gameObjects": [{"m_Name": "Root"}]})");
    // The prefab that clips name as their target. Below the root it has the transforms "A" and
    // "A/B", so these two paths resolve, while "C" and "A/C" in the table do not.
    WriteClipText(assets + "/Resources/Samples/Stick.prefab.json", R"({"m_Name": "Stick", "children": [{"m_Name": "A", "children": [{"m_Name": "B"}]}]})");
    const std::string file = assets + "/Resources/Animations/Bob.anim.json";
    // A well-formed vector key, spliced into cases whose refusal must come from something else,
    // such as the kind, a flag or the path.
    const std::string key0 = R"({"time": 0, "value": [0, 0, 0]})";
    std::string error;
    // A description that must be accepted: a target, a scale curve on a nested path, a position
    // curve with one linear key, a material colour channel as a float curve, and an event with an
    // int argument.
    WriteClipText(file, R"({"wrapMode": "loop", "target": "Assets/Resources/Samples/Stick.prefab.json",
                            "curves": [{"kind": "scale", "path": "A/B", "keys": [)" + key0 + R"(]},
                                       {"kind": "position", "path": "A", "keys": [)" + key0 +
                            R"(, {"time": 1, "value": [1, 0, 0], "tangents": "linear"}]},
                            {"kind": "float", "class": "MeshRenderer", "attribute": "material._Color.r", "keys": [{"time": 0, "value": 1}]}],
                            "events": [{"time": 0.5, "function": "OnBeat", "int": 2}]})");
    // The good clip is built first and with an ASSERT, because the refusals below prove something
    // only if the folders, settings and scene around the clip are fine. After this, the clip text
    // is the one thing that changes between builds.
    ASSERT_TRUE(BuildPlayerData({assets, NewTestFolder("clips"), false}, error)) << error;

    // Wraps a list of keys into a clip with a single position curve, so the messages for these
    // cases point at curves[0] and count the keys from 0: a fault in the second key is reported at
    // keys[1].
    const auto position = [&](const std::string& keys) { return R"({"curves": [{"kind": "position", "keys": [)" + keys + "]}]}"; };
    const std::pair<std::string, const char*> bad[] = {
        {position(R"({"time": 1, "value": [0, 0, 0]}, {"time": 0.5, "value": [1, 0, 0]})"),
         "field curves[0].keys[1].time: key times must increase (0.500000 follows 1.000000)"},
        {position(R"({"time": 0, "value": [0, 0, 0]}, {"time": 0, "value": [1, 0, 0]})"),
         "field curves[0].keys[1].time: key times must increase (0.000000 follows 0.000000)"},
        // JSON has no NaN: the builder's own reading of a huge number overflows to infinity.
        {position(R"({"time": 0, "value": [0, 1e39, 0]})"), "field curves[0].keys[0].value: 3 finite numbers expected"},
        {position(R"({"time": "soon", "value": [0, 0, 0]})"), "field curves[0].keys[0].time: a key needs a finite time"},
        {position(R"({"time": 0, "value": [0, 0]})"), "field curves[0].keys[0].value: 3 finite numbers expected"},
        {position(R"({"time": 0, "value": [0, 0, 0], "tangents": "curly"})"),
         "field curves[0].keys[0].tangents: \"linear\", \"flat\" or \"smooth\" expected"},
        {position(R"({"time": 0, "value": [0, 0, 0], "inSlope": [0, 0, 0]})"),
         "field curves[0].keys[0].outSlope: both slopes, finite, of the value's size"},
        {R"({"curves": [{"kind": "colour", "keys": [)" + key0 + "]}]}",
         "field curves[0].kind: \"rotation\", \"euler\", \"position\", \"scale\", \"float\" or \"object\" expected"},
        // Object curves: built assets at increasing, finite times, on a legacy clip.
        {R"({"curves": [{"kind": "object", "class": "SpriteRenderer", "attribute": "m_Sprite", "keys": [{"time": 0, "object": "Assets/Resources/Sprites/None.png"}]}]})",
         "field curves[0].keys[0].object: 'Assets/Resources/Sprites/None.png' is not an asset built before the clips"},
        {R"({"curves": [{"kind": "object", "class": "SpriteRenderer", "attribute": "m_Sprite", "keys": [{"time": 0.5, "object": null}, {"time": 0.25, "object": null}]}]})",
         "field curves[0].keys[1].time: key times must increase (0.250000 follows 0.500000)"},
        {R"({"curves": [{"kind": "object", "class": "SpriteRenderer", "attribute": "m_Sprite", "keys": [{"time": 1e39, "object": null}]}]})",
         "field curves[0].keys[0].time: a key needs a finite time"},
        {R"({"curves": [{"kind": "object", "class": "SpriteRenderer", "attribute": "m_Sprite", "keys": [{"object": null}]}]})",
         "field curves[0].keys[0].time: a key needs a finite time"},
        {R"({"curves": [{"kind": "object", "class": "Sprites", "attribute": "m_Sprite", "keys": [{"time": 0, "object": null}]}]})",
         "field curves[0].class: an engine class name expected"},
        {R"({"curves": [{"kind": "object", "class": "SpriteRenderer", "keys": [{"time": 0, "object": null}]}]})",
         "field curves[0].attribute: a property name expected"},
        {R"({"curves": [{"kind": "object", "class": "MonoBehaviour", "script": "Game.Nothing", "attribute": "icon", "keys": [{"time": 0, "object": null}]}]})",
         "field curves[0].script: 'Game.Nothing' is not a script component class of this build"},
        {R"({"curves": [{"kind": "object", "class": "SpriteRenderer", "attribute": "m_Sprite", "keys": []}]})",
         "field curves[0].keys: a curve needs a list of keys"},
        {R"({"curves": [{"kind": "object", "class": "SpriteRenderer", "attribute": "m_Sprite", "value": 1, "keys": [{"time": 0, "object": null}]}]})",
         "field curves[0].value: not a field of an object curve"},
        {R"({"target": "Assets/Resources/Samples/Stick.prefab.json", "curves": [{"kind": "object", "path": "C", "class": "SpriteRenderer", "attribute": "m_Sprite", "keys": [{"time": 0, "object": null}]}]})",
         "field curves[0].path: the target has no transform 'C'"},
        {R"({"curves": [{"kind": "position", "keys": []}]})", "field curves[0].keys: a curve needs a list of keys"},
        {R"({"curves": [{"kind": "float", "class": "Nothing", "attribute": "a", "keys": [{"time": 0, "value": 1}]}]})",
         "field curves[0].class: an engine class name expected"},
        {R"({"curves": [{"kind": "float", "class": "Transform", "keys": [{"time": 0, "value": 1}]}]})",
         "field curves[0].attribute: a property name expected"},
        {R"({"events": [{"time": 0.5}]})", "field events[0].function: an event needs a function name"},
        {R"({"events": [{"time": 0.5, "function": ""}]})", "field events[0].function: an event needs a function name"},
        {R"({"events": [{"time": 0.5, "function": "F", "int": 3000000000}]})", "field events[0].int: a 32-bit whole number expected"},
        {R"({"events": [{"time": 0.5, "function": "F", "object": "Assets/Resources/Textures/None.png"}]})",
         "field events[0].object: 'Assets/Resources/Textures/None.png' is not an asset built before the clips"},
        // A script component's field names its script class, which must be one of this build.
        {R"({"curves": [{"kind": "float", "class": "MonoBehaviour", "script": "Game.Nothing", "attribute": "a", "keys": [{"time": 0, "value": 1}]}]})",
         "field curves[0].script: 'Game.Nothing' is not a script component class of this build"},
        {R"({"curves": [{"kind": "float", "class": "MonoBehaviour", "attribute": "a", "keys": [{"time": 0, "value": 1}]}]})",
         "field curves[0].script: '' is not a script component class of this build"},
        {R"({"curves": [{"kind": "float", "class": "Transform", "script": "Game.Nothing", "attribute": "a", "keys": [{"time": 0, "value": 1}]}]})",
         "field curves[0].script: 'Game.Nothing' is not a script component class of this build (the class must be MonoBehaviour)"},
        {R"({"wrapMode": "forever"})", "field wrapMode: \"default\", \"once\", \"loop\", \"pingpong\" or \"clampforever\" expected"},
        {R"({"sampleRate": 0})", "field sampleRate: a positive number expected"},
        // An animator clip's rotations are quaternions; its extra fields belong to it alone.
        {R"({"legacy": false, "curves": [{"kind": "euler", "keys": [)" + key0 + "]}]}",
         "field curves[0].kind: an animator clip (\"legacy\": false) keeps rotations as \"rotation\", not \"euler\""},
        {R"({"curves": [{"kind": "float", "class": "Animator", "attribute": "a", "dense": true, "keys": [{"time": 0, "value": 1}]}]})",
         "field curves[0].dense: true or false, on a float curve of an animator clip (\"legacy\": false)"},
        {R"({"legacy": false, "curves": [{"kind": "position", "dense": true, "keys": [)" + key0 + "]}]}",
         "field curves[0].dense: true or false, on a float curve of an animator clip (\"legacy\": false)"},
        {R"({"loopTime": true})", "field loopTime: only an animator clip (\"legacy\": false) has a loop flag"},
        {R"({"legacy": false, "curves": [{"kind": "float", "class": "Animator", "attribute": "RootT.q", "keys": [{"time": 0, "value": 1}]}]})",
         "field curves[0].attribute: 'RootT.q' is not a channel of an animator clip"},
        // A parameter's curve is marked; it is on the animator of an animator clip, and names no channel.
        {R"({"legacy": false, "curves": [{"kind": "float", "class": "Animator", "attribute": "RootT.x", "parameter": true, "keys": [{"time": 0, "value": 1}]}]})",
         "field curves[0].attribute: 'RootT.x' is a channel of an animator clip, not a parameter"},
        {R"({"legacy": false, "curves": [{"kind": "float", "class": "Transform", "attribute": "m_Glow", "parameter": true, "keys": [{"time": 0, "value": 1}]}]})",
         "field curves[0].parameter: true or false, on an animator curve of an animator clip (\"legacy\": false)"},
        {R"({"curves": [{"kind": "float", "class": "Animator", "attribute": "Glow", "parameter": true, "keys": [{"time": 0, "value": 1}]}]})",
         "field curves[0].parameter: true or false, on an animator curve of an animator clip (\"legacy\": false)"},
        {R"({"legacy": false, "curves": [{"kind": "float", "class": "Animator", "attribute": "Glow", "parameter": 1, "keys": [{"time": 0, "value": 1}]}]})",
         "field curves[0].parameter: true or false, on an animator curve of an animator clip (\"legacy\": false)"},
        {R"({"legacy": false, "loopTime": 1})", "field loopTime: true or false expected"},
        {R"({"mirror": true})", "field mirror: only an animator clip (\"legacy\": false) has motion settings"},
        {R"({"legacy": false, "loopBlend": 1})", "field loopBlend: true or false expected"},
        {R"({"legacy": false, "level": "high"})", "field level: a finite number expected"},
        {R"({"legacy": false, "cycleOffset": 1e39})", "field cycleOffset: a finite number expected"},
        {R"({"compressed": 1})", "field compressed: true or false expected"},
        // Packed rotation times are hundredths of a second from 0.
        {R"({"compressed": true, "curves": [{"kind": "rotation", "keys": [{"time": -0.5, "value": [0, 0, 0, 1]}]}]})",
         "field curves[0].keys: a compressed clip's keys start at 0 or later"},
        {R"({"compressed": true, "curves": [{"kind": "rotation", "keys": [{"time": 0.281, "value": [0, 0, 0, 1]}, {"time": 0.285, "value": [0, 0, 0, 1]}]}]})",
         "field curves[0].keys: keys of a compressed clip must lie in different hundredths of a second"},
        {R"({"loops": 1})", "field loops: not a field of a clip"},
        // With a target, every path must name one of its transforms.
        {R"({"target": "Assets/Resources/Samples/Stick.prefab.json", "curves": [{"kind": "position", "path": "A/C", "keys": [)" + key0 + "]}]}",
         "field curves[0].path: the target has no transform 'A/C'"},
        {R"({"target": "Assets/../Secrets.prefab.json"})", "field target: 'Assets/../Secrets.prefab.json' is not a prefab file under Assets/"},
        {R"({"target": "Assets/Resources/Samples/None.prefab.json"})", "field target: 'Assets/Resources/Samples/None.prefab.json' cannot be read"},
    };
    // EXPECT is used in the loop instead of ASSERT, so one wrong message does not hide the results
    // of the rows after it. The clip text is streamed into both checks to show which row failed.
    for (const auto& [text, problem] : bad)
    {
        // The same file is overwritten each time, so no bad clip of an earlier row is left in the
        // project to fail the build in place of this one.
        WriteClipText(file, text);
        LogCapture quiet;
        EXPECT_FALSE(BuildPlayerData({assets, NewTestFolder("clips"), false}, error)) << text;
        // The whole string is compared, path included. The variable is shared by all rows, so a
        // build that failed without setting it would still hold the previous row's message and
        // normally not match.
        EXPECT_EQ(error, file + ": " + problem) << text;
    }
}

// Lets a unique_ptr own a clip made by CreateObjectFromCode: such engine objects are given back
// through DestroyObject, not with delete. With this deleter a clip is also released when an ASSERT
// leaves the test early.
struct ClipDeleter
{
    void operator()(Object* o) const { DestroyObject(o); }
};

// An object curve's keys keep their times and the objects they name (null for none) through the
// clip's stored form; older clips without object curves read none.
// Legacy and animator clips alike keep their object curves; an animator clip's muscle clip
// spans the keys (its stop is the last key held one frame).
TEST(AnimationClipAssets, ObjectCurvesKeepTheirKeysAndObjectsThroughTheStoredClip)
{
    InitializeDataBuildClasses();
    // The manager is one for the whole process and another test may have made it already, so it is
    // created only when there is none.
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    // The clips built below belong to this builder and are released by DestroyObjects at the end,
    // so they are held as plain pointers. Only the copies read back are owned by a ClipDeleter
    // pointer; wrapping a built clip in one as well would destroy it twice.
    SerializedFileBuilder file("objectcurves");
    // Knows two sprite paths, with the identifiers 1002 and 1004, and answers false with 0 for
    // other paths. The two differ from each other and from 0, so the checks below can tell a
    // swapped or lost reference from a null key.
    const ClipAssetLookup findAsset = [](const std::string& path, InstanceID& id) {
        id = path == "Assets/Resources/Sprites/A.png" ? 1002 : path == "Assets/Resources/Sprites/B.png" ? 1004 : 0;
        return id != 0;
    };
    for (const bool legacy : {true, false})
    {
        SCOPED_TRACE(legacy ? "legacy" : "animator");
        std::string error;
        // The two kinds differ in their opening alone, so both go through the same curve. The
        // loopTime flag is added just for the animator clip, as a legacy clip is refused for
        // having it.
        const std::string description = std::string(legacy ? "{" : R"({"legacy": false, "loopTime": true, )") + R"("wrapMode": "loop", "curves": [
            {"kind": "object", "path": "Face", "class": "SpriteRenderer", "attribute": "m_Sprite", "keys": [
              {"time": 0, "object": "Assets/Resources/Sprites/A.png"}, {"time": 0.5, "object": "Assets/Resources/Sprites/B.png"},
              {"time": 1, "object": null}]}]})";
        // The legacy clip takes identifier 1 and the animator clip 2, because both stay in the
        // same builder file until the end of the test.
        AnimationClip* built = BuildAnimationClipFromDescription(file, legacy ? 1 : 2, "Swap", description, "", error, findAsset);
        ASSERT_NE(built, nullptr) << error;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(*built, bytes);
        // The stored bytes are read into a fresh object and the checks look at that copy, so a
        // field that the builder sets but the stored form drops would be noticed.
        std::unique_ptr<AnimationClip, ClipDeleter> back(CreateObjectFromCode<AnimationClip>());
        ASSERT_TRUE(ReadObjectFromVector(*back, bytes));
        ASSERT_EQ(back->GetPPtrCurves().size(), 1u);
        const PPtrCurve& c = back->GetPPtrCurves()[0];
        EXPECT_EQ(c.path, "Face");
        EXPECT_EQ(c.attribute, "m_Sprite");
        EXPECT_EQ(c.classID, ClassID(SpriteRenderer));
        ASSERT_EQ(c.curve.size(), 3u);
        // The third key names null, which must come back as identifier 0 and still count as a key:
        // it is what makes the sprite disappear at 1 s.
        const std::pair<float, InstanceID> expected[] = {{0, 1002}, {0.5f, 1004}, {1, 0}};
        for (size_t k = 0; k < 3; ++k)
        {
            // Exact comparison is right here, since 0, 0.5 and 1 have exact float forms and
            // storing them must not change them.
            EXPECT_EQ(c.curve[k].time, expected[k].first);
            EXPECT_EQ(c.curve[k].value.GetInstanceID(), expected[k].second);
        }
        // The key at or before the time; before the first key, the first.
        const std::pair<float, InstanceID> samples[] = {{-1, 1002}, {0, 1002}, {0.49f, 1002}, {0.5f, 1004}, {0.99f, 1004}, {1, 0}, {7, 0}};
        // Object curves step and never blend: 0.49 still gives 1002, and 0.5 gives 1004 at once.
        // From 1 s on the result is 0, the null key, also at 7 s, so the curve is not wrapped
        // although the clip's wrap mode is a loop.
        for (const auto& [t, id] : samples)
            EXPECT_EQ(SampleObjectCurve(c, t), id) << t;
        // An object key has no length of its own, so the last one needs a frame in which to show.
        // With the last key at 1 s, a clip of 50 samples a second would stop at 1.02 s. Float
        // curves get no such extra frame: the clip with keys up to 2 s in a later test stops at 2.
        if (!legacy)
        {
            const rozezaz::animation::ClipMuscleConstant* cmc = back->GetRuntimeMuscleClip();
            ASSERT_NE(cmc, nullptr);
            EXPECT_EQ(cmc->m_StartTime, 0.0f);
            EXPECT_FLOAT_EQ(cmc->m_StopTime, 1.0f + 1.0f / back->GetSampleRate());
        }
    }
    // Comes after both rounds of the loop, as the clips of both were made in this one file. The
    // pointers to the built clips are not used past this point.
    file.DestroyObjects();
}

// An animator clip's motion settings reach its stored muscle clip; left out, each keeps its default.
TEST(AnimationClipAssets, MotionSettingsReachTheStoredMuscleClip)
{
    InitializeDataBuildClasses();
    if (!GetPersistentManagerPtr())
        CreatePersistentManager();
    SerializedFileBuilder file("motionsettings");
    const ClipAssetLookup none = [](const std::string&, InstanceID&) { return false; };
    // Holds the curves and the closing brace of the description, so settings can be put in front
    // of it. The curve itself is a plain 1 m move forward in 1 s, there to give the clip something
    // to build from.
    const std::string curves = R"("curves": [{"kind": "float", "class": "Animator", "attribute": "RootT.z", "keys": [
        {"time": 0, "value": 0, "tangents": "linear"}, {"time": 1, "value": 1, "tangents": "linear"}]}]})";
    using Constant = rozezaz::animation::ClipMuscleConstant;
    // Builds a clip from the settings and returns the copy read back from its stored bytes. The
    // settings text must be empty or end with a comma, because it is joined directly between the
    // legacy field and the curves. The identifier must differ between calls, as both clips live in
    // the same file.
    const auto read = [&](int64_t id, const std::string& settings) -> std::unique_ptr<AnimationClip, ClipDeleter> {
        std::string error;
        AnimationClip* built = BuildAnimationClipFromDescription(file, id, "Motion", R"({"legacy": false, )" + settings + curves, "", error, none);
        // An EXPECT, because gtest's ASSERT returns without a value and cannot be used in a lambda
        // that returns a clip. The test for null below therefore has to stop the work by hand; it
        // returns the fresh, unfilled clip.
        EXPECT_NE(built, nullptr) << error;
        std::unique_ptr<AnimationClip, ClipDeleter> back(CreateObjectFromCode<AnimationClip>());
        if (!built)
            return back;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(*built, bytes);
        EXPECT_TRUE(ReadObjectFromVector(*back, bytes));
        return back;
    };
    // Each flag is given the opposite of its default, or the comparison below could not tell a
    // setting that arrived from one that was dropped. That is why keepOriginalPositionY alone is
    // false: its default is true. If a default changes, the value here must change with it.
    const auto set = read(1, R"("mirror": true, "loopBlend": true, "loopBlendOrientation": true, "loopBlendPositionY": true,
        "loopBlendPositionXZ": true, "keepOriginalOrientation": true, "keepOriginalPositionY": false, "keepOriginalPositionXZ": true,
        "heightFromFeet": true, "cycleOffset": 0.25, "level": -0.5, "orientationOffsetY": 1.5, )");
    // The same curves without settings, to show what the stored clip holds when the fields are
    // left out.
    const auto plain = read(2, "");
    const Constant* s = set->GetRuntimeMuscleClip();
    const Constant* p = plain->GetRuntimeMuscleClip();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(p, nullptr);
    // Pointers to members let one loop check all the flags by name. A new flag needs a row here
    // and a value in the settings above.
    const std::pair<const char*, bool Constant::*> flags[] = {
        {"mirror", &Constant::m_Mirror},
        {"loopBlend", &Constant::m_LoopBlend},
        {"loopBlendOrientation", &Constant::m_LoopBlendOrientation},
        {"loopBlendPositionY", &Constant::m_LoopBlendPositionY},
        {"loopBlendPositionXZ", &Constant::m_LoopBlendPositionXZ},
        {"keepOriginalOrientation", &Constant::m_KeepOriginalOrientation},
        {"keepOriginalPositionY", &Constant::m_KeepOriginalPositionY},
        {"keepOriginalPositionXZ", &Constant::m_KeepOriginalPositionXZ},
        {"heightFromFeet", &Constant::m_HeightFromFeet},
    };
    for (const auto& [name, flag] : flags)
    {
        // Every flag was set to the opposite of its default.
        EXPECT_NE(s->*flag, p->*flag) << name;
        EXPECT_EQ(p->*flag, Constant().*flag) << name;
    }
    // 0.25, -0.5 and 1.5 have exact float forms, so the values read back can be compared for
    // equality.
    const std::tuple<const char*, float Constant::*, float> numbers[] = {
        {"cycleOffset", &Constant::m_CycleOffset, 0.25f}, {"level", &Constant::m_Level, -0.5f}, {"orientationOffsetY", &Constant::m_OrientationOffsetY, 1.5f}};
    for (const auto& [name, number, value] : numbers)
    {
        EXPECT_EQ(s->*number, value) << name;
        EXPECT_EQ(p->*number, 0.0f) << name;
    }
    file.DestroyObjects();
}

// Each part of the built muscle clip against the curves it came from: the streamed segments
// and dense frames sampled at many times as the keyed curves evaluate (the streamed one is the
// same cubic, so within rounding; the dense one within its linear interpolation), constants
// copied, the binding in the sampled order, a muscle channel's index, the stored size a block.
TEST(AnimationClipAssets, AnAnimatorClipsMuscleClipSamplesAsItsCurves)
{
    // Every class the builder makes: a narrower set registered first would leave the rest out for the process.
    InitializeDataBuildClasses();
    std::unique_ptr<AnimationClip, ClipDeleter> clip(CreateObjectFromCode<AnimationClip>());
    clip->SetName("Stride");
    // The rate sets the spacing of the dense frames, 1/30 s, and through it the frame count
    // checked below.
    clip->SetSampleRate(30);
    Vector3Curve position;
    position.path = "Hips";
    // The arguments are time, value, incoming slope and outgoing slope. The first key lies at 0.25
    // s while the float curves start at 0, so the muscle clip has to hold this curve's first value
    // for the first quarter second. The slopes on the two sides of a key differ as well, which
    // would reveal a mix-up of them.
    position.curve.m_Curve.push_back(KeyframeTpl<Vector3f>(0.25f, Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(2, 0, -1)));
    position.curve.m_Curve.push_back(KeyframeTpl<Vector3f>(1, Vector3f(1, 1.5f, 2), Vector3f(1, 1, 1), Vector3f(1, 1, 1)));
    position.curve.m_Curve.push_back(KeyframeTpl<Vector3f>(2, Vector3f(3, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 0)));
    // The keys were pushed straight into m_Curve, behind the curve's back, so what it has cached
    // must be dropped before it is evaluated.
    position.curve.InvalidateCache();
    clip->GetPositionCurves().push_back(position);
    const auto floatCurve = [](const char* attribute, std::initializer_list<Keyframe> keys) {
        FloatCurve f;
        f.attribute = attribute;
        f.classID = 95;
        f.curve.m_Curve.assign(keys.begin(), keys.end());
        f.curve.InvalidateCache();
        return f;
    };
    // Both keys have the value 0.5 and no slope, so this curve never changes and is expected among
    // the constants, though nothing in the options asks for it.
    clip->GetFloatCurves().push_back(floatCurve("Held", {Keyframe(0, 0.5f), Keyframe(2, 0.5f)}));
    // A straight line whose value equals its time. Interpolating between dense frames gives it
    // without error beyond rounding, so the dense samples can be held to the same 1e-5 as the
    // streamed ones.
    clip->GetFloatCurves().push_back(floatCurve("Sampled", {Keyframe(0, 0, 1, 1), Keyframe(2, 2, 1, 1)}));
    // Rises as 3t up to 1 s. The infinite outgoing slope then makes a step: the value stays 3
    // until the key at 2 s, where it becomes 0. The cubic form has no finite coefficients for such
    // a slope, so the build must treat it as a case of its own.
    clip->GetFloatCurves().push_back(floatCurve(rozezaz::GetMuscleClipChannelName(0), {Keyframe(0, 0, 0, 3), Keyframe(1, 3, 3, INFINITY), Keyframe(2, 0)}));
    MuscleClipOptions options;
    // One entry for each float curve in the order they were added: "Held", "Sampled", the muscle
    // channel. Only "Sampled" is marked dense.
    options.denseFloatCurves = {false, true, false};
    options.loopTime = true;
    std::string error;
    ASSERT_TRUE(BuildGenericMuscleClip(*clip, options, error)) << error;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*clip, bytes);
    std::unique_ptr<AnimationClip, ClipDeleter> back(CreateObjectFromCode<AnimationClip>());
    ASSERT_TRUE(ReadObjectFromVector(*back, bytes));
    const rozezaz::animation::ClipMuscleConstant* cmc = back->GetRuntimeMuscleClip();
    ASSERT_NE(cmc, nullptr) << "the stored muscle clip passes the load's check";
    EXPECT_EQ(back->GetAllocator().GetBlockCount(), 1u) << "the stored size holds it in one block";
    EXPECT_FLOAT_EQ(cmc->m_StartTime, 0.0f);
    EXPECT_FLOAT_EQ(cmc->m_StopTime, 2.0f);
    EXPECT_TRUE(back->IsLooping());
    EXPECT_FLOAT_EQ(back->GetLength(), 2.0f);
    const rozezaz::animation::Clip& data = *cmc->m_Clip;
    // Streamed: the position (3) and the muscle channel; dense: "Sampled"; constant: "Held".
    ASSERT_EQ(data.m_StreamedClip.curveCount, 4u);
    ASSERT_EQ(data.m_DenseClip.m_CurveCount, 1u);
    // 2 s at 30 samples a second are 60 intervals, and with a frame at both ends 61 frames.
    EXPECT_EQ(data.m_DenseClip.m_FrameCount, 61);
    ASSERT_EQ(data.m_ConstantClip.m_DataCount, 1u);
    EXPECT_EQ(data.m_ConstantClip.data[0], 0.5f);
    // Values are laid out streamed first, then dense, then constant: the position takes 0 to 2,
    // the muscle channel 3, "Sampled" 4 and "Held" 5. The index array leads from a muscle channel
    // to its place in this layout, here from channel 0 to value 3.
    EXPECT_EQ(cmc->m_IndexArray[0], 3) << "the muscle channel's curve index";
    // Four bindings stand for six values, because the position is one binding with three values.
    // They follow the sampled order, not the order of the clip's lists: "Held" was added first and
    // comes last.
    ASSERT_EQ(back->GetGenericBindings().size(), 4u);
    EXPECT_EQ(back->GetGenericBindings()[0].classID, 4);
    EXPECT_EQ(back->GetGenericBindings()[0].attribute, 1u);
    EXPECT_EQ(back->GetGenericBindings()[0].path, AnimationNameHash("Hips"));
    EXPECT_EQ(back->GetGenericBindings()[1].customType, kGenericBindMuscleChannel);
    EXPECT_EQ(back->GetGenericBindings()[2].attribute, AnimationNameHash("Sampled"));
    EXPECT_EQ(back->GetGenericBindings()[3].attribute, AnimationNameHash("Held"));
    // Counts values, not bindings: 3 for the position and 1 for each float curve. The first entry
    // is the position's x, which runs from 0, the value of the key at 0.25 s, to 3 at the last
    // key.
    ASSERT_EQ(cmc->m_ValueArrayDeltaCount, 6u);
    EXPECT_FLOAT_EQ(cmc->m_ValueArrayDelta[0].m_Start, 0.0f);   // held before its first key
    EXPECT_FLOAT_EQ(cmc->m_ValueArrayDelta[0].m_Stop, 3.0f);

    rozezaz::memory::ChainedAllocator scratch;
    // The 6 is the total number of values over the three parts. The cache and the output both come
    // from the scratch allocator and must be given back to it before it goes out of scope, which
    // happens after the loop.
    rozezaz::animation::ClipSamplingCache* cache = rozezaz::animation::CreateClipSamplingCache(data, 6, scratch);
    rozezaz::animation::ClipSampleOutput* out = rozezaz::animation::CreateClipSampleOutput(data, scratch);
    const AnimationCurve& sampled = clip->GetFloatCurves()[1].curve;
    const AnimationCurve& muscle = clip->GetFloatCurves()[2].curve;
    // Steps of 0.01 s meet the keys at 0.25, 1 and 2 s exactly (i = 25, 100, 200), and many of the
    // steps fall between two dense frames. Time runs forward through one cache, as in playback, so
    // the move from one streamed segment to the next is tested too.
    for (int i = 0; i <= 200; ++i)
    {
        const float t = 2.0f * static_cast<float>(i) / 200.0f;
        rozezaz::animation::SampleClipCurves(data, t, *cache, *out);
        // Clamped evaluation holds the first and last values outside the keys, which is what the
        // muscle clip is expected to do before 0.25 s.
        const Vector3f p = position.curve.EvaluateClamp(t);
        EXPECT_NEAR(out->m_Values[0], p.x, 1e-5f) << t;
        EXPECT_NEAR(out->m_Values[1], p.y, 1e-5f) << t;
        EXPECT_NEAR(out->m_Values[2], p.z, 1e-5f) << t;
        EXPECT_NEAR(out->m_Values[3], muscle.EvaluateClamp(t), 1e-5f) << t << " (a step at 1 s holds 3)";
        EXPECT_NEAR(out->m_Values[4], sampled.EvaluateClamp(t), 1e-5f) << t;
        EXPECT_EQ(out->m_Values[5], 0.5f);
    }
    rozezaz::animation::DestroyClipSampleOutput(out, scratch);
    rozezaz::animation::DestroyClipSamplingCache(cache, scratch);

    // Euler curves have no channels of their own.
    clip->GetEulerCurves().push_back(Vector3Curve());
    // Even an empty euler curve is enough for the refusal, so it depends on the list having an
    // entry and not on its keys. The clip built before was valid, which leaves this curve as the
    // one cause.
    EXPECT_FALSE(BuildGenericMuscleClip(*clip, options, error));
    EXPECT_EQ(error, "an animator clip keeps its rotations as quaternions (\"rotation\"), not \"euler\"");
}

// Root curves give the cycle's average speeds (1 m/s forward, 0.2 rad/s about +Y here); a
// muscle curve makes the clip humanoid: its start root, and the root change across the cycle
// (start relative to stop) in the delta pose.
TEST(AnimationClipAssets, AMuscleClipCarriesItsRootsAverageSpeedsAndAHumanoidsDeltaPose)
{
    // Every class the builder makes: a narrower set registered first would leave the rest out for the process.
    InitializeDataBuildClasses();
    std::unique_ptr<AnimationClip, ClipDeleter> clip(CreateObjectFromCode<AnimationClip>());
    // Adds a curve that runs straight from one value to the other in 2 s. Dividing the difference
    // by those 2 s gives the slope, and using it on both sides of both keys makes the cubic a
    // straight line. Each call appends to the clip, so the curves added later join the earlier
    // ones.
    const auto linear = [&](const char* attribute, float from, float to) {
        FloatCurve f;
        f.attribute = attribute;
        f.classID = 95;
        const float slope = (to - from) / 2;
        f.curve.m_Curve = {Keyframe(0, from, slope, slope), Keyframe(2, to, slope, slope)};
        f.curve.InvalidateCache();
        clip->GetFloatCurves().push_back(f);
    };
    linear("RootT.x", 0, 0);
    linear("RootT.y", 1, 1);
    // 2 m in 2 s, the 1 m/s forward expected below. The height stays at 1, so it adds no speed but
    // does show up in the start root.
    linear("RootT.z", 0, 2);
    linear("RootQ.x", 0, 0);
    // A quaternion holds the half angle: sin 0.2 and cos 0.2 describe a turn of 0.4 rad about Y,
    // which over 2 s makes the expected 0.2 rad/s.
    linear("RootQ.y", 0, std::sin(0.2f));
    linear("RootQ.z", 0, 0);
    linear("RootQ.w", 1, std::cos(0.2f));
    std::string error;
    ASSERT_TRUE(BuildGenericMuscleClip(*clip, MuscleClipOptions(), error)) << error;
    const rozezaz::animation::ClipMuscleConstant* cmc = clip->GetRuntimeMuscleClip();
    ASSERT_NE(cmc, nullptr);
    EXPECT_NEAR(cmc->m_AverageSpeed.x, 0.0f, 1e-5f);
    EXPECT_NEAR(cmc->m_AverageSpeed.y, 0.0f, 1e-5f);
    EXPECT_NEAR(cmc->m_AverageSpeed.z, 1.0f, 1e-5f);
    EXPECT_NEAR(clip->GetAverageAngularSpeed(), 0.2f, 1e-5f);
    // Root curves alone do not make a clip humanoid. This has to be checked before the muscle
    // curve is added below.
    EXPECT_FALSE(clip->IsHumanMotion());

    linear(rozezaz::GetMuscleClipChannelName(20), 0.5f, 0.25f);
    // The curves are read when the muscle clip is built, so the added one counts only after a
    // second build. The pointer is fetched again after it, as the one from before belongs to the
    // first build.
    ASSERT_TRUE(BuildGenericMuscleClip(*clip, MuscleClipOptions(), error)) << error;
    cmc = clip->GetRuntimeMuscleClip();
    ASSERT_NE(cmc, nullptr);
    EXPECT_TRUE(clip->IsHumanMotion());
    EXPECT_NEAR(cmc->m_StartX.t.y, 1.0f, 1e-5f);
    EXPECT_NEAR(cmc->m_StartX.q.w, 1.0f, 1e-5f);
    // inv(stop root) . start root: 2 m back along the stop's forward, turned back by 0.4 rad.
    const rozezaz::math::xform& d = cmc->m_DeltaPose.m_RootX;
    // The offset is expressed in the stop root's turned axes, so its x and z depend on that turn.
    // Its length does not, and is the 2 m walked; the height is 1 at both ends and cancels out.
    EXPECT_NEAR(std::sqrt(d.t.x * d.t.x + d.t.y * d.t.y + d.t.z * d.t.z), 2.0f, 1e-4f);
    EXPECT_NEAR(d.q.y, -std::sin(0.2f), 1e-4f);
    EXPECT_NEAR(d.q.w, std::cos(0.2f), 1e-4f);
}

// The streamed part against scipy's cubic Hermite spline on seeded key tables
// (hermite_reference.py): every sample within 1e-5, reading forward through one cache.
TEST(AnimationClipAssets, StreamedCurvesSampleAsTheCubicHermiteSplineOfTheirKeys)
{
    // Every class the builder makes: a narrower set registered first would leave the rest out for the process.
    InitializeDataBuildClasses();
    const std::string script = std::string(ORVAN_SOURCE_DIR) + "/Tools/orvan-databuild/Tests/hermite_reference.py";
    // The shell tries each python in turn and replaces itself with the first that can import
    // scipy, so the script's own exit status reaches pclose. If none can, it exits with 77, which
    // below means skip and not failure.
    const std::string command = "for p in python3 /usr/bin/python3; do if \"$p\" -c 'import scipy' 2>/dev/null; then exec \"$p\" '" + script +
                                "'; fi; done; exit 77";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::unique_ptr<AnimationClip, ClipDeleter> clip(CreateObjectFromCode<AnimationClip>());
    std::vector<std::pair<float, std::vector<float>>> samples;
    // Lines of the script must fit in 4095 characters; fgets would hand over a longer one in
    // pieces, and the rest would be read as a line of its own.
    char line[4096];
    while (std::fgets(line, sizeof(line), p))
    {
        const std::string text(line);
        std::istringstream in(text);
        std::string kind;
        in >> kind;
        // The script's output is read line by line: "curve" opens a curve, "key" adds a key to the
        // curve opened last, and "sample" gives a time with one value for each curve. A curve line
        // must therefore come before its keys, and the values of a sample follow the order of the
        // curves.
        if (kind == "curve")
        {
            FloatCurve f;
            f.classID = 95;
            f.attribute = ("Curve" + std::to_string(clip->GetFloatCurves().size())).c_str();
            clip->GetFloatCurves().push_back(f);
        }
        else if (kind == "key")
        {
            float t = 0, v = 0, slope = 0;
            in >> t >> v >> slope;
            // One slope serves both sides of the key, as in a Hermite spline, where the curve
            // passes through a key without a kink.
            clip->GetFloatCurves().back().curve.m_Curve.push_back(Keyframe(t, v, slope, slope));
        }
        else if (kind == "sample")
        {
            std::pair<float, std::vector<float>> sample;
            in >> sample.first;
            // Reads until extraction fails at the end of the line. The number of values is left
            // open here and checked against the six curves before they are used.
            for (float v; in >> v;)
                sample.second.push_back(v);
            samples.push_back(sample);
        }
    }
    // pclose waits for the script and returns a wait status, not an exit code, so 77 has to be
    // taken out with WIFEXITED and WEXITSTATUS. Any other nonzero status is a failure of the
    // reference and must not pass as a skip.
    const int status = pclose(p);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no python3 with scipy";
    ASSERT_EQ(status, 0) << "the reference did not run";
    // Guards against a script that ended well but printed too little: with no samples the loop
    // below would compare nothing and the test would pass.
    ASSERT_EQ(clip->GetFloatCurves().size(), 6u);
    ASSERT_GT(samples.size(), 98u);
    // The keys were pushed directly into the curves while reading, so the caches are dropped once
    // all are in and before the build evaluates them.
    for (FloatCurve& f : clip->GetFloatCurves())
        f.curve.InvalidateCache();
    std::string error;
    ASSERT_TRUE(BuildGenericMuscleClip(*clip, MuscleClipOptions(), error)) << error;
    // Points into the muscle clip held by the clip, so the clip must not be rebuilt or destroyed
    // while the samples are compared.
    const rozezaz::animation::Clip& data = *clip->GetRuntimeMuscleClip()->m_Clip;
    ASSERT_EQ(data.m_StreamedClip.curveCount, 6u);
    rozezaz::memory::ChainedAllocator scratch;
    rozezaz::animation::ClipSamplingCache* cache = rozezaz::animation::CreateClipSamplingCache(data, 6, scratch);
    rozezaz::animation::ClipSampleOutput* out = rozezaz::animation::CreateClipSampleOutput(data, scratch);
    // The times are sampled in the order in which the script printed them, through the same cache,
    // so later samples depend on what the earlier ones left in it.
    for (const auto& [time, values] : samples)
    {
        // An ASSERT, because the loop below reads six entries and a shorter line would take it
        // past the end of the vector.
        ASSERT_EQ(values.size(), 6u);
        rozezaz::animation::SampleClipCurves(data, time, *cache, *out);
        for (size_t c = 0; c < 6; ++c)
            EXPECT_NEAR(out->m_Values[c], values[c], 1e-5f) << "curve " << c << " at " << time;
    }
    rozezaz::animation::DestroyClipSampleOutput(out, scratch);
    rozezaz::animation::DestroyClipSamplingCache(cache, scratch);
}
} // namespace
