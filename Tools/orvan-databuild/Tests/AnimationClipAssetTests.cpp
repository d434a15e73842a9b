// Clips described in the assets: the builder's refusals name the file and the field.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"
#include "Tools/orvan-databuild/DataBuilder.h"

namespace
{
void WriteClipText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(AnimationClipAssets, BrokenDescriptionsNameTheFileAndTheField)
{
    const std::string assets = NewTestFolder("clips");
    for (const char* d : {"/ProjectSettings", "/Scenes", "/Resources", "/Resources/Animations", "/Resources/Samples"})
        mkdir((assets + d).c_str(), 0755);
    WriteClipText(assets + "/ProjectSettings/GlobalGameManagers.json", R"({
      "PlayerSettings": {"productName": "Mini"},
      "InputManager": {}, "GraphicsSettings": {}, "QualitySettings": {}, "RuntimeInitializeOnLoadManager": {},
      "TagManager": {}, "BuildSettings": {"scenes": ["Assets/Scenes/One.scene"]}})");
    WriteClipText(assets + "/Scenes/One.scene.json", R"({"gameObjects": [{"m_Name": "Root"}]})");
    WriteClipText(assets + "/Resources/Samples/Stick.prefab.json", R"({"m_Name": "Stick", "children": [{"m_Name": "A", "children": [{"m_Name": "B"}]}]})");
    const std::string file = assets + "/Resources/Animations/Bob.anim.json";
    const std::string key0 = R"({"time": 0, "value": [0, 0, 0]})";
    std::string error;
    WriteClipText(file, R"({"wrapMode": "loop", "target": "Assets/Resources/Samples/Stick.prefab.json",
                            "curves": [{"kind": "scale", "path": "A/B", "keys": [)" + key0 + R"(]},
                                       {"kind": "position", "path": "A", "keys": [)" + key0 +
                            R"(, {"time": 1, "value": [1, 0, 0], "tangents": "linear"}]},
                            {"kind": "float", "class": "MeshRenderer", "attribute": "material._Color.r", "keys": [{"time": 0, "value": 1}]}],
                            "events": [{"time": 0.5, "function": "OnBeat", "int": 2}]})");
    ASSERT_TRUE(BuildPlayerData({assets, NewTestFolder("clips"), false}, error)) << error;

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
         "field curves[0].kind: \"rotation\", \"euler\", \"position\", \"scale\" or \"float\" expected"},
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
        {R"({"legacy": false})", "field legacy: only legacy clips can be built"},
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
    for (const auto& [text, problem] : bad)
    {
        WriteClipText(file, text);
        LogCapture quiet;
        EXPECT_FALSE(BuildPlayerData({assets, NewTestFolder("clips"), false}, error)) << text;
        EXPECT_EQ(error, file + ": " + problem) << text;
    }
}
} // namespace
