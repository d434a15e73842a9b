#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Core/Files/ArchiveStorageReader.h"
#include "Tools/orvan-databuild/ColorBlockChecks.h"
#include "Tools/orvan-databuild/GameDataChecks.h"
#include "UILibrary/Controls/Button.h"
#include "Game/Hud/MainScreen/HeaderMenu.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "Game/Hud/MainScreen/ModeTierPanel.h"
#include "Game/Hud/MainScreen/ValueInfoContent.h"
#include "Game/Hud/FloorMap/FloorMapMenu.h"
#include "Game/Hud/MainScreen/SpawnSlotPanel.h"
#include "Game/AppServices/Content/CompetitionFeedText.h"
#include "Game/Config/HudTextKeys.h"
#include "Game/Config/LoadingTipKeys.h"
#include "Game/Config/PresetTextKeys.h"
#include "Game/Utilities/Localization/LocalizedTextDefaults.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/GlobalGameManagers.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Resources/ResourceManager.h"
#include "Runtime/Loading/Settings/InputManager.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/Registration/RegistrationLists.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Transform.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Serialize/SerializedFile/Tests/SerializedFileTestUtil.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Network/NetworkManager.h"
#include "Tools/orvan-databuild/DataBuilder.h"
#include "Tools/orvan-databuild/Tests/BundleDataScope.h"
#include "Runtime/Testing/TestFolders.h"

namespace
{
std::string TempFolder()
{
    return NewTestFolder("databuild");
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

const char* const kMinimalManagers = R"({
  "PlayerSettings": {"productName": "Mini"},
  "InputManager": {}, "GraphicsSettings": {}, "QualitySettings": {}, "RuntimeInitializeOnLoadManager": {},
  "TagManager": {"tags": ["Enemy"]},
  "BuildSettings": {"scenes": ["Assets/Scenes/One.scene"]}
})";

// An Assets folder with the given managers and one scene.
std::string MakeAssets(const std::string& managers, const std::string& scene)
{
    const std::string dir = TempFolder();
    mkdir((dir + "/ProjectSettings").c_str(), 0755);
    mkdir((dir + "/Scenes").c_str(), 0755);
    WriteText(dir + "/ProjectSettings/GlobalGameManagers.json", managers);
    WriteText(dir + "/Scenes/One.scene.json", scene);
    return dir;
}

Transform* FindLoadedTransform(const char* name)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindLoadedObjectsOfClass(ClassID(GameObject), objects);
    for (Object* o : objects)
        if (std::strcmp(o->GetName(), name) == 0)
            return static_cast<GameObject*>(o)->GetTransform();
    return nullptr;
}

// Every object of the file, written again after loading, gives the stored bytes.
void ExpectObjectsReadBackAsWritten(const std::string& path)
{
    PersistentManager& pm = GetPersistentManager();
    SerializedFile* file = pm.GetSerializedFile(path);
    ASSERT_TRUE(file) << path;
    const int32_t index = pm.InsertPathName(path, false);
    std::vector<int64_t> ids;
    pm.GetLocalIdentifiersInFile(path, ids);
    ASSERT_EQ(ids.size(), file->GetContents().objects.size()) << path;
    for (int64_t id : ids)
    {
        Object* object = FindObjectOrLoad(pm.GetInstanceIDFromPathAndLocalID(path, id));
        ASSERT_TRUE(object) << path << " object " << id;
        // Their references name the resource file as the player opens it, from the data folder
        // (the resource manager's assets, the network manager's prefabs).
        if (object->GetClassID() == ClassID(ResourceManager) || object->GetClassID() == ClassID(NetworkManager))
            continue;
        std::vector<uint8_t> stored;
        ASSERT_TRUE(file->ReadObjectBytes(id, stored));
        pm.BeginWritingFile(index);
        dynamic_array<uint8_t> again;
        WriteObjectToVector(*object, again, 0x1);
        pm.EndWritingFile();
        EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), stored) << path << " object " << id << " (" << object->GetClassName() << ")";
    }
}
} // namespace

TEST(DataBuild, SampleDataLoadsBackWithTheValuesWritten)
{
    const std::string bundle = TempFolder();
    std::string error;
    std::vector<std::string> files;
    {
        // The build checks the scripts' message handlers as the player does: no false script errors.
        LogCapture buildLog;
        ASSERT_TRUE(BuildPlayerData({std::string(ORVAN_SOURCE_DIR) + "/Assets", bundle, false}, error, &files)) << error;
        EXPECT_TRUE(buildLog.ExpectNothing());
    }
    EXPECT_EQ(files, (std::vector<std::string>{"globalgamemanagers", "level0", "level1", "level2", "globalgamemanagers.assets",
                                               "sharedassets0.assets", "sharedassets1.assets", "sharedassets2.assets", "resources.assets",
                                               "orvan default resources"}));
    const std::string data = bundle + "/Data";
    // As the player: files by their names in the data folder (the scene's script
    // references name the managers' file so), the managers' assets loaded first.
    const BundleDataScope opened(data);

    LogCapture log;
    ASSERT_EQ(LoadGlobalGameManagers("globalgamemanagers"), "");
    ASSERT_EQ(LoadGlobalGameManagerAssets("globalgamemanagers", "globalgamemanagers.assets", (1u << kMonoManager) | (1u << kTagManager)), "");
    ExpectObjectsReadBackAsWritten("globalgamemanagers");
    const PlayerSettings& settings = GetPlayerSettings();
    EXPECT_EQ(settings.productName, "Tower of Floors");
    EXPECT_EQ(settings.bundleIdentifier, "org.orvan.towerfloors");
    EXPECT_EQ(settings.defaultScreenOrientation, 0);   // portrait
    EXPECT_TRUE(settings.allowedAutorotateToPortrait);
    EXPECT_EQ(settings.defaultScreenWidth, 640);
    EXPECT_FALSE(settings.allowedAutorotateToLandscapeLeft);
    EXPECT_EQ(settings.defaultScreenWidthWeb, 960);   // not described: the default
    EXPECT_EQ(GetBuildSettings().GetLevelName(0), "level0");
    EXPECT_EQ(GetBuildSettings().FindSceneIndex("Boot"), 0);

    // The scene: objects awake class by class, the hierarchy resolves through the file.
    GetPersistentManager().LoadFileCompletely("level0");
    ExpectObjectsReadBackAsWritten("level0");
    EXPECT_TRUE(log.ExpectNothing());
    Transform* hero = FindLoadedTransform("Hero");
    ASSERT_TRUE(hero);
    EXPECT_STREQ(hero->GetGameObject().GetName(), "Hero");
    EXPECT_TRUE(hero->GetGameObject().IsSelfActive()) << "not described: active";
    // Its script component has its script and the described fields.
    auto* patrol = static_cast<MonoBehaviour*>(hero->GetGameObject().FindComponentOfClass(ClassID(MonoBehaviour)));
    ASSERT_NE(patrol, nullptr);
    auto* instance = static_cast<OrvanEngine::ScriptObject*>(patrol->GetCachedScriptingObject());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(OrvanEngine::ScriptClassFullName(instance->GetScriptClass()), "Game.Patrol");
    EXPECT_EQ(hero->GetGameObject().GetTag(), 6u);   // "Player"
    EXPECT_EQ(hero->GetGameObject().GetLayer(), 9u);
    ASSERT_EQ(hero->GetChildCount(), 1);
    EXPECT_STREQ(hero->GetChild(0)->GetGameObject().GetName(), "Sword");
    EXPECT_FLOAT_EQ(hero->GetLocalPosition().x, -2.0f);
    ASSERT_TRUE(hero->GetParent());
    EXPECT_STREQ(hero->GetParent()->GetGameObject().GetName(), "World");
    Transform* bat = FindLoadedTransform("Bat");
    ASSERT_TRUE(bat);
    EXPECT_FALSE(bat->GetGameObject().IsSelfActive());
    Transform* floor = FindLoadedTransform("Floor1");
    ASSERT_TRUE(floor);
    EXPECT_FLOAT_EQ(floor->GetLocalScale().x, 8.0f);

    std::ifstream info(bundle + "/Info.json");
    std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"CFBundleIdentifier\": \"org.orvan.towerfloors\""), std::string::npos);
    // The project's default screen, for the player where the device names none.
    EXPECT_NE(text.find("\"OrvanDefaultScreenWidth\": 640,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"OrvanDefaultScreenHeight\": 1136,"), std::string::npos) << text;

    // The independent reader agrees on both files.
    for (const char* name : {"globalgamemanagers", "level0"})
    {
        std::string python;
        // python3 is one of the build's packages: without it this check would pass unseen.
        ASSERT_TRUE(RunPythonSerializedFileSummary(data + "/" + name, python)) << "python3 is missing: the independent reader did not run";
        EXPECT_EQ(python, SummarizeSerializedFile(GetPersistentManager().GetSerializedFile(name)->GetContents())) << name;
    }
}

TEST(DataBuild, ArchivePacksTheDataFolder)
{
    const std::string assets = MakeAssets(kMinimalManagers, R"({"gameObjects": [{"m_Name": "Root"}]})");
    const std::string bundle = TempFolder();
    std::string error;
    std::vector<std::string> files;
    ASSERT_TRUE(BuildPlayerData({assets, bundle, true}, error, &files)) << error;
    EXPECT_EQ(files, (std::vector<std::string>{"data.orvan3d", "orvan default resources"}));
    struct stat st;
    EXPECT_NE(stat((bundle + "/Data/globalgamemanagers").c_str(), &st), 0);
    ASSERT_EQ(stat((bundle + "/Data/data.orvan3d").c_str(), &st), 0);
    EXPECT_GT(st.st_size, 100);

    // Every packed file is a serialized file, and its node says so: readers that
    // list an archive's serialized files go by the node flags.
    ArchiveStorageReader* reader = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
    ASSERT_EQ(reader->Initialize((bundle + "/Data/data.orvan3d").c_str(), 0), 0);
    std::set<std::string> paths;
    for (const StorageNode& node : reader->GetNodes())
    {
        paths.insert(node.path);
        EXPECT_EQ(node.flags, uint32_t(kArchiveNodeSerializedFile)) << node.path;
    }
    reader->CloseArchiveFile();
    reader->Release();
    EXPECT_EQ(paths, (std::set<std::string>{"globalgamemanagers", "globalgamemanagers.assets", "level0", "sharedassets0.assets"}));
}

TEST(DataBuild, BadDescriptionsNameTheFileAndTheField)
{
    struct Case
    {
        const char* what;
        std::string managers;
        std::string scene;
        std::string expected;   // after the file's path and ": "
        bool sceneFile;
    };
    const std::string good = kMinimalManagers;
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const std::string root = R"({"gameObjects": [{"m_Name": "Root"}]})";
    std::string layers33 = "[\"\"";
    for (int i = 1; i < 33; ++i)
        layers33 += ", \"\"";
    layers33 += "]";
    const Case cases[] = {
        {"unknown manager field", replace(good, R"("productName": "Mini")", R"("productNam": "Mini")"), root,
         "field PlayerSettings.productNam: no such field", false},
        {"wrong value type", replace(good, R"("productName": "Mini")", R"("productName": 3)"), root,
         "field PlayerSettings.productName: expected a string", false},
        {"integer out of range", replace(good, R"("productName": "Mini")", R"("defaultScreenWidth": 3000000000)"), root,
         "field PlayerSettings.defaultScreenWidth: number out of range", false},
        {"default screen of one side", replace(good, R"("productName": "Mini")", R"("defaultScreenWidth": 640)"), root,
         "field PlayerSettings.defaultScreenHeight: the default screen needs both sides", false},
        {"default screen of no pixels", replace(good, R"("productName": "Mini")", R"("defaultScreenWidth": 0, "defaultScreenHeight": 1136)"), root,
         "field PlayerSettings.defaultScreenWidth: 0 pixels is not from 1 to 8192", false},
        {"default screen past the player's largest", replace(good, R"("productName": "Mini")", R"("defaultScreenWidth": 640, "defaultScreenHeight": 8193)"),
         root, "field PlayerSettings.defaultScreenHeight: 8193 pixels is not from 1 to 8192", false},
        {"float out of range", replace(good, R"("productName": "Mini")", R"("productName": "Mini"}, "TimeManager": {"m_TimeScale": 1e40)"), root,
         "field TimeManager.m_TimeScale: number out of range", false},
        {"too many layers", replace(good, R"("tags": ["Enemy"])", R"("tags": ["Enemy"], "layers": )" + layers33), root,
         "field TagManager.layers: at most 32 layer names", false},
        {"network send rate of no passes", replace(good, R"("InputManager": {},)", R"("InputManager": {}, "NetworkManager": {"m_Sendrate": 0},)"), root,
         "field NetworkManager.m_Sendrate: 0.000000 is not a positive number of passes a second", false},
        {"network prefab GUID of 31 digits",
         replace(good, R"("InputManager": {},)",
                 R"("InputManager": {}, "NetworkManager": {"m_AssetToPrefab": [{"first": "5c1e7a0d9b3f4e28a6d1c0b7e4f29a8", "second": "x"}]},)"),
         root, "field NetworkManager.m_AssetToPrefab[0].first: \"5c1e7a0d9b3f4e28a6d1c0b7e4f29a8\" is not a GUID of 32 hex digits", false},
        {"network prefab GUID with a letter past f",
         replace(good, R"("InputManager": {},)",
                 R"("InputManager": {}, "NetworkManager": {"m_AssetToPrefab": [{"first": "5c1e7a0d9b3f4e28a6d1c0b7e4f29a8g", "second": "x"}]},)"),
         root, "field NetworkManager.m_AssetToPrefab[0].first: \"5c1e7a0d9b3f4e28a6d1c0b7e4f29a8g\" is not a GUID of 32 hex digits", false},
        {"network prefab that is not in the build",
         replace(good, R"("InputManager": {},)",
                 R"("InputManager": {}, "NetworkManager": {"m_AssetToPrefab": [{"first": "5c1e7a0d9b3f4e28a6d1c0b7e4f29a83", "second": "Assets/Resources/Nope.prefab.json"}]},)"),
         root, "field NetworkManager.m_AssetToPrefab[0].second: \"Assets/Resources/Nope.prefab.json\" is not a prefab of the build", false},
        {"network prefab list of names", replace(good, R"("InputManager": {},)", R"("InputManager": {}, "NetworkManager": {"m_AssetToPrefab": ["Crate"]},)"),
         root, "field NetworkManager.m_AssetToPrefab[0]: expected {\"first\": GUID, \"second\": prefab}", false},
        {"not a manager", replace(good, R"("InputManager": {},)", R"("InputManager": {}, "Transform": {},)"), root,
         "field Transform: not a global manager of this build", false},
        {"missing essential manager", replace(good, R"("QualitySettings": {}, )", ""), root,
         "field QualitySettings: the player needs this manager", false},
        {"scene outside Assets", replace(good, "Assets/Scenes/One.scene", "Scenes/One.scene"), root,
         "field BuildSettings.scenes[0]: a scene path starts with \"Assets/\"", false},
        {"broken JSON", replace(good, "}", ""), root, "not valid JSON", false},
        {"game object without name", good, R"({"gameObjects": [{"children": []}]})",
         "field gameObjects[0].m_Name: a game object needs a name", true},
        {"unknown tag", good, R"({"gameObjects": [{"m_Name": "A", "tag": "Boss"}]})", "field gameObjects[0].tag: not a tag of the TagManager", true},
        {"unknown component class", good, R"({"gameObjects": [{"m_Name": "A", "components": [{"class": "Sprocket"}]}]})",
         "field gameObjects[0].components[0].class: 'Sprocket' is not a component class", true},
        {"bad transform field", good,
         R"({"gameObjects": [{"m_Name": "A", "children": [{"m_Name": "B", "components": [{"class": "Transform", "m_LocalPosition": [1, 2]}]}]}]})",
         "field gameObjects[0].children[0].components[Transform].m_LocalPosition: too few values", true},
        {"duplicate path", good, R"({"gameObjects": [{"m_Name": "A"}, {"m_Name": "A"}]})",
         "field gameObjects[1].m_Name: another game object has the path 'A'", true},
        {"reference by a number that is none", replace(good, R"("productName": "Mini")", R"("preloadedAssets": ["#abc"])"), root,
         "field PlayerSettings.preloadedAssets[0]: names no object: '#abc'", false},
        {"reference past 32 bits", replace(good, R"("productName": "Mini")", R"("preloadedAssets": ["#99999999999999"])"), root,
         "field PlayerSettings.preloadedAssets[0]: names no object: '#99999999999999'", false},
        {"reference to no object", replace(good, R"("productName": "Mini")", R"("preloadedAssets": ["#-4"])"), root,
         "field PlayerSettings.preloadedAssets[0]: names no object: '#-4'", false},
        {"script component without script", good, R"({"gameObjects": [{"m_Name": "A", "components": [{"class": "MonoBehaviour"}]}]})",
         "field gameObjects[0].components[0].script: a script component names its script class", true},
        {"unknown script class", good, R"({"gameObjects": [{"m_Name": "A", "components": [{"class": "MonoBehaviour", "script": "Game.Nope"}]}]})",
         "field gameObjects[0].components[0].script: 'Game.Nope' is not a script component class of this build", true},
        {"unknown scene key", good, R"({"gameObjects": [], "RenderSetting": {}})", "field RenderSetting: no such field", true},
        {"scene manager not an object", good, R"({"gameObjects": [], "RenderSettings": 3})",
         "field RenderSettings: expected an object of the manager's fields", true},
        {"bad scene manager field", good, R"({"gameObjects": [], "RenderSettings": {"m_FogMod": 1}})", "field RenderSettings.m_FogMod: no such field",
         true},
        {"script asset given by hand", good,
         R"({"gameObjects": [{"m_Name": "A", "components": [{"class": "MonoBehaviour", "script": "Game.Nope", "m_Script": null}]}]})",
         "field gameObjects[0].components[0].m_Script: the script asset follows from \"script\"", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string assets = MakeAssets(c.managers, c.scene);
        std::string error;
        EXPECT_FALSE(BuildPlayerData({assets, TempFolder(), false}, error));
        const std::string file = assets + (c.sceneFile ? "/Scenes/One.scene.json" : "/ProjectSettings/GlobalGameManagers.json");
        EXPECT_EQ(error.compare(0, file.size() + 2, file + ": "), 0) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// A glow's colour and size wobble, a decoration's wobble and a model assembler's prefab paths are
// checked where the data enters: a value the game would turn into no number or no size, or a path
// naming no prefab, stops the build naming the file and the field; in a scene and in a prefab alike.
TEST(DataBuild, AGlowsValuesOrAnAssemblersPrefabPathTheGameCouldNotUseAreRefusedByField)
{
    const std::string glow = R"({"class": "MonoBehaviour", "script": "Game.GlowSprite", "tint": {"r": 1, "g": 0.6, "b": 0.2, "a": 1}, "intensity": 1,)"
                             R"( "wobbleSettings": {"base": 0.7, "speed": 1.5, "amplitude": 0.3}})";
    const std::string assembler = R"({"class": "MonoBehaviour", "script": "Game.ModelAssembler", "prefab": "Decorations/Statue",)"
                                  R"( "attachments": [{"boneName": "Head", "partPrefab": "Prefabs/Glow", "localPosition": [0, 0.3, 0], "localRotation": [0, 0, 0, 1],)"
                                  R"( "localScale": [1, 1, 1]}]})";
    const auto replace = [](std::string s, const std::string& from, const std::string& to) {
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case
    {
        const char* what;
        std::string component;
        bool inPrefab;
        std::string expected;   // after the file's path and ": "; empty: the build passes
    };
    const Case cases[] = {
        {"the shipped forms", glow, false, ""},
        {"an assembler as shipped", assembler, false, ""},
        {"a glow in a prefab as shipped", glow, true, ""},
        {"a wobble base past a float", replace(glow, "\"base\": 0.7", "\"base\": 1e39"), false,
         "field gameObjects[0].components[0].wobbleSettings.base: expected a finite number"},
        {"a wobble speed that is text", replace(glow, "\"speed\": 1.5", "\"speed\": \"fast\""), false,
         "field gameObjects[0].components[0].wobbleSettings.speed: expected a finite number"},
        // base 0.7 - 1.4 / 2 = 0: the quad would shrink to nothing at the noise's low.
        {"a wobble reaching size 0", replace(glow, "\"amplitude\": 0.3", "\"amplitude\": 1.4"), false,
         "field gameObjects[0].components[0].wobbleSettings.amplitude: the size would reach 0 or below"},
        {"a negative amplitude", replace(glow, "\"amplitude\": 0.3", "\"amplitude\": -0.3"), false,
         "field gameObjects[0].components[0].wobbleSettings.amplitude: a negative amplitude"},
        {"a base of 0", replace(glow, "\"base\": 0.7", "\"base\": 0"), false, "field gameObjects[0].components[0].wobbleSettings.base: the size would reach 0"},
        {"a negative intensity", replace(glow, "\"intensity\": 1", "\"intensity\": -2"), false,
         "field gameObjects[0].components[0].intensity: expected a number from 0 up"},
        {"a tint channel past a float", replace(glow, "\"g\": 0.6", "\"g\": -1e300"), false,
         "field gameObjects[0].components[0].tint.g: expected a number from 0 up"},
        {"a bad wobble in a prefab", replace(glow, "\"speed\": 1.5", "\"speed\": 1e40"), true, "field components[0].wobbleSettings.speed: expected a finite number"},
        {"a decoration's wobble below 0",
         R"({"class": "MonoBehaviour", "script": "Game.SceneDecoration", "wobbleEnabled": 1, "wobbleSettings": {"base": -0.5, "speed": 1, "amplitude": 0}})", false,
         "field gameObjects[0].components[0].wobbleSettings.base: the size would reach 0 or below"},
        {"an assembler prefab that is none", replace(assembler, "Decorations/Statue", "Decorations/Nope"), false,
         "field gameObjects[0].components[0].prefab: no prefab 'Decorations/Nope' (Resources/Decorations/Nope.prefab.json)"},
        {"an assembler prefab out of the resources", replace(assembler, "Decorations/Statue", "../Scenes/One"), false,
         "field gameObjects[0].components[0].prefab: '../Scenes/One' is not a prefab path below Resources/"},
        {"a part that is none", replace(assembler, "Prefabs/Glow", "Prefabs/Gone"), false,
         "field gameObjects[0].components[0].attachments[0].partPrefab: no prefab 'Prefabs/Gone'"},
        {"a part without its prefab", replace(assembler, R"(, "partPrefab": "Prefabs/Glow")", ""), false,
         "field gameObjects[0].components[0].attachments[0].partPrefab: expected a prefab path"},
        {"an attachment that is no record", replace(assembler, R"([{"boneName")", R"([3, {"boneName")"), false,
         "field gameObjects[0].components[0].attachments[0]: expected an object"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string scene = c.inPrefab ? R"({"gameObjects": [{"m_Name": "Root"}]})" : R"({"gameObjects": [{"m_Name": "Root", "components": [)" + c.component + "]}]}";
        const std::string assets = MakeAssets(kMinimalManagers, scene);
        for (const char* d : {"/Resources", "/Resources/Decorations", "/Resources/Prefabs"})
            mkdir((assets + d).c_str(), 0755);
        WriteText(assets + "/Resources/Decorations/Statue.prefab.json", R"({"m_Name": "Statue", "children": [{"m_Name": "Head"}]})");
        WriteText(assets + "/Resources/Prefabs/Glow.prefab.json", c.inPrefab ? R"({"m_Name": "Glow", "components": [)" + c.component + "]}" : R"({"m_Name": "Glow"})");
        std::string error;
        const bool built = BuildPlayerData({assets, TempFolder(), false}, error);
        if (c.expected.empty())
        {
            EXPECT_TRUE(built) << error;
            continue;
        }
        EXPECT_FALSE(built);
        const std::string file = assets + (c.inPrefab ? "/Resources/Prefabs/Glow.prefab.json" : "/Scenes/One.scene.json");
        EXPECT_EQ(error.compare(0, file.size() + 2, file + ": "), 0) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// A tutorial message written under its class's second name is checked as under its first: a bad
// value stops the build naming the routines' file and the field.
TEST(DataBuild, ATutorialMessageUnderItsClassesSecondNameIsCheckedAsUnderItsFirst)
{
    const std::string assets = MakeAssets(kMinimalManagers, R"({"gameObjects": [{"m_Name": "Root"}]})");
    mkdir((assets + "/Resources").c_str(), 0755);
    mkdir((assets + "/Resources/Tutorial").c_str(), 0755);
    const std::string file = assets + "/Resources/Tutorial/OnDemandRoutines.json";
    const auto routine = [](const char* list, const std::string& payload) {
        return std::string(R"({"routines": [{"name": "r", ")") + list + R"(": [)" + payload + "]}]}";
    };
    const struct
    {
        const char* list;
        std::string payload;
        const char* problem; // empty: accepted
    } cases[] = {
        {"tasks", R"({"type": "Game.WaitForCharacterValueTask", "integers": [{"key": "required", "value": 3}]})", ""},
        {"tasks", R"({"type": "Game.WaitForCharacterValueTask", "integers": [{"key": "required", "value": 0}]})",
         "field routines[0].tasks[0].integers: the step needs a count of 1 to 1000 foes"},
        {"tasks", R"({"type": "Game.CeremonyTask", "integers": [{"key": "value", "value": 100001}]})",
         "field routines[0].tasks[0].integers: the reward's value must be from 1 to 100000 coins"},
        {"tasks", R"({"type": "Game.ConfigFloatTask"})", "field routines[0].tasks[0].integers: the grant needs its modifier"},
        {"requirements", R"({"type": "Game.RequirementSet"})", "field routines[0].requirements[0].nested: the list needs at least one message"},
    };
    for (const auto& c : cases)
    {
        WriteText(file, routine(c.list, c.payload));
        std::string error;
        EXPECT_EQ(BuildPlayerData({assets, TempFolder(), false}, error), *c.problem == 0) << c.payload << ": " << error;
        EXPECT_EQ(error, *c.problem ? file + ": " + c.problem : std::string()) << c.payload;
    }
}

// A JSON resource the game would parse at run time is checked at build time:
// one that does not parse stops the build naming the file; a table is not JSON.
TEST(DataBuild, AResourceThatIsNotJSONIsRefusedNamingTheFile)
{
    const std::string assets = MakeAssets(kMinimalManagers, R"({"gameObjects": [{"m_Name": "Root"}]})");
    mkdir((assets + "/Resources").c_str(), 0755);
    mkdir((assets + "/Resources/Config").c_str(), 0755);
    WriteText(assets + "/Resources/Config/Good.json", R"({"Version": 1})");
    WriteText(assets + "/Resources/Config/Table.tsv", "a\t{b\n");
    std::string error;
    EXPECT_TRUE(BuildPlayerData({assets, TempFolder(), false}, error)) << error;
    WriteText(assets + "/Resources/Config/Bad.json", R"({"Version": 1,})");
    EXPECT_FALSE(BuildPlayerData({assets, TempFolder(), false}, error));
    EXPECT_EQ(error, assets + "/Resources/Config/Bad.json: not valid JSON at offset 14: Missing a name for object member.");
    std::remove((assets + "/Resources/Config/Bad.json").c_str());
    // A script data asset names a registered scriptable-object class.
    const std::pair<const char*, const char*> assetCases[] = {
        {R"({"fields": {}})", "field class: a script data asset names its class"},
        {R"({"class": "Game.Nope"})", "field class: 'Game.Nope' is not a script data class of this build"},
        {R"({"class": "Game.Nope", "extra": 1})", "field extra: no such field"},
    };
    for (const auto& [text, problem] : assetCases)
    {
        WriteText(assets + "/Resources/Config/Tuning.asset.json", text);
        EXPECT_FALSE(BuildPlayerData({assets, TempFolder(), false}, error)) << text;
        EXPECT_EQ(error, assets + "/Resources/Config/Tuning.asset.json: " + problem);
    }
    // Nested past what any reader walks: refused as every JSON resource is, not a stack run out.
    WriteText(assets + "/Resources/Config/Tuning.asset.json",
              R"({"class": "Game.Nope", "fields": {"Deep": )" + std::string(200000, '[') + std::string(200000, ']') + "}}");
    EXPECT_FALSE(BuildPlayerData({assets, TempFolder(), false}, error));
    EXPECT_EQ(error, assets + "/Resources/Config/Tuning.asset.json: nested deeper than 256 arrays and objects");
}

// The app services' settings and word list are refused where they enter: an
// address the game cannot call, an environment without a name or named twice,
// a word-list line that would reject every name, an upload interval of 0.
TEST(DataBuild, ServiceSettingsTheWordListTheStoreCatalogueAndTheNotificationSettingsAreRefusedNamingTheField)
{
    const std::string assets = MakeAssets(kMinimalManagers, R"({"gameObjects": [{"m_Name": "Root"}]})");
    mkdir((assets + "/Resources").c_str(), 0755);
    mkdir((assets + "/Resources/Config").c_str(), 0755);
    mkdir((assets + "/Resources/Texts").c_str(), 0755);
    const std::string settings = assets + "/Resources/Config/ServiceSettings.json";
    const std::string words = assets + "/Resources/Texts/WordFilter.txt";
    const char* goodSettings = R"({"LiveApiUrl": "https://a.invalid/", "DefaultEnvironment": {"Name": "dev", "ApiUrl": "http://127.0.0.1:8/"},
        "Environments": [{"Name": "qa", "ApiUrl": "https://qa.invalid/"}], "MessageHosts": ["https://m.invalid"], "EventsRoute": "v2/events",
        "VideoLiveKey": "live.k-1", "VideoTestKey": "test_k",
        "GameServer": {"LiveBaseUrl": "https://msg.invalid/v2/", "TestBaseUrl": "http://127.0.0.1:8", "GamePath": "orvan_1"}})";
    WriteText(settings, goodSettings);
    WriteText(words, "one\ntwo\n");
    const std::string storeFile = assets + "/Resources/Config/StoreCatalogue.json";
    const char* goodStore = R"({"Products": [{"Id": "a", "Gems": 5}, {"Id": "b", "Coins": 7}]})";
    WriteText(storeFile, goodStore);
    const std::string notifyFile = assets + "/Resources/Config/NotificationSettings.json";
    const char* goodNotify = R"({"PushNotificationsAllowed": true, "PushTokenEncoding": 0, "Profiles": [{"Name": "default"}]})";
    WriteText(notifyFile, goodNotify);
    std::string error;
    EXPECT_TRUE(BuildPlayerData({assets, TempFolder(), false}, error)) << error;
    struct Case
    {
        const char* file;
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"settings", R"({"LiveApiUrl": "api.invalid/"})", "LiveApiUrl is \"api.invalid/\", not an absolute http(s) address"},
        {"settings", R"({"LiveApiUrl": "ftp://a.invalid/"})", "LiveApiUrl is \"ftp://a.invalid/\", not an absolute http(s) address"},
        {"settings", R"({"DefaultEnvironment": {"Name": "", "ApiUrl": "https://a.invalid/"}})", "DefaultEnvironment.Name is empty"},
        {"settings", R"({"DefaultEnvironment": {"Name": "qa"}, "Environments": [{"Name": "qa"}]})", "Environments[0].Name qa is named twice"},
        {"settings", R"({"Environments": [{"Name": "x", "ApiUrl": "https:// a"}]})", "Environments[0].ApiUrl is \"https:// a\", not an absolute http(s) address"},
        {"settings", R"({"MessageHosts": [7]})", "MessageHosts[0] is 7, not an absolute http(s) address"},
        {"settings", R"({"MessageHosts": ["http://a.b", "http://c.d", "http://e.f"]})",
         "MessageHosts is [\"http://a.b\",\"http://c.d\",\"http://e.f\"], not a list of the live and the testing host"},
        {"settings", R"({"MessageHosts": "https://a.invalid"})", "MessageHosts is \"https://a.invalid\", not a list of the live and the testing host"},
        {"settings", R"({"EventsRoute": "https://elsewhere.invalid/e"})", "EventsRoute is \"https://elsewhere.invalid/e\", not a route below the API address"},
        {"settings", R"({"EventsRoute": "../admin"})", "EventsRoute is \"../admin\", not a route below the API address"},
        {"settings", R"({"EventsRoute": ""})", "EventsRoute is \"\", not a route below the API address"},
#define GAME_SERVER_CASE(live, test, path) "{\"GameServer\": {\"LiveBaseUrl\": " live ", \"TestBaseUrl\": " test ", \"GamePath\": " path "}}"
        {"settings", GAME_SERVER_CASE(R"("ftp://m.invalid/")", R"("https://t.invalid/")", R"("orvan")"),
         "GameServer.LiveBaseUrl is not an http(s) address with a host and a plain path"},
        {"settings", GAME_SERVER_CASE(R"("https://m.invalid/")", R"("https:///v1/")", R"("orvan")"),
         "GameServer.TestBaseUrl is not an http(s) address with a host and a plain path"},
        {"settings", GAME_SERVER_CASE(R"("https://m.invalid/a\u0007b/")", R"("https://t.invalid/")", R"("orvan")"),
         "GameServer.LiveBaseUrl is not an http(s) address with a host and a plain path"},
        {"settings", GAME_SERVER_CASE(R"("https://m.invalid/a/../admin/")", R"("https://t.invalid/")", R"("orvan")"),
         "GameServer.LiveBaseUrl is not an http(s) address with a host and a plain path"},
        {"settings", GAME_SERVER_CASE(R"("https://m.invalid/")", R"("https://t.invalid/%2e%2e/")", R"("orvan")"),
         "GameServer.TestBaseUrl is not an http(s) address with a host and a plain path"},
        {"settings", GAME_SERVER_CASE(R"("https://user:secret@m.invalid/")", R"("https://t.invalid/")", R"("orvan")"),
         "GameServer.LiveBaseUrl is not an http(s) address with a host and a plain path"},
        {"settings", GAME_SERVER_CASE(R"("https://m.invalid/?x=1")", R"("https://t.invalid/")", R"("orvan")"),
         "GameServer.LiveBaseUrl is not an http(s) address with a host and a plain path"},
        {"settings", GAME_SERVER_CASE(R"("https://m.invalid/")", R"("https://t.invalid/")", R"("..")"),
         "GameServer.GamePath is not one path segment of 1 to 64 letters, digits, '-', '_' or '.'"},
        {"settings", GAME_SERVER_CASE(R"("https://m.invalid/")", R"("https://t.invalid/")", R"("a/b")"),
         "GameServer.GamePath is not one path segment of 1 to 64 letters, digits, '-', '_' or '.'"},
        {"settings", GAME_SERVER_CASE(R"("https://m.invalid/")", "7", R"("orvan")"), "GameServer.TestBaseUrl is not a text"},
#undef GAME_SERVER_CASE
        {"settings", R"({"GameServer": {"LiveBaseUrl": "https://m.invalid/", "GamePath": "orvan"}})", "GameServer.TestBaseUrl is missing"},
        {"settings", R"({"GameServer": "https://m.invalid/"})", "GameServer is \"https://m.invalid/\", not the message service's addresses"},
        {"settings", R"({"VideoLiveKey": ""})", "VideoLiveKey is \"\", not a key of 1 to 64 letters, digits, '-', '_' or '.'"},
        {"settings", R"({"VideoTestKey": "a b"})", "VideoTestKey is \"a b\", not a key of 1 to 64 letters, digits, '-', '_' or '.'"},
        {"store", R"({"Products": [{"Id": "a", "Gems": 5}, {"Id": "a", "Gems": 1}]})", "Products[1].Id a is named twice"},
        {"store", R"({"Products": [{"Gems": 5}]})", "Products[0].Id is missing or empty"},
        {"store", R"({"Products": [{"Id": "a", "Gems": -5}]})", "Products[0].Gems is -5, not a whole amount from 0 to 1000000000"},
        {"store", R"({"Products": [{"Id": "a", "Coins": 0.5}]})", "Products[0].Coins is 0.5, not a whole amount from 0 to 1000000000"},
        {"store", R"({"Products": [{"Id": "a"}]})", "Products[0] grants nothing"},
        {"notify", R"({"PushTokenEncoding": 2})", "PushTokenEncoding is 2, not 0 (Base64) or 1 (hexadecimal)"},
        {"notify", R"({"PushTokenEncoding": "1"})", "PushTokenEncoding is \"1\", not 0 (Base64) or 1 (hexadecimal)"},
        {"notify", R"({"PushNotificationsAllowed": 1})", "PushNotificationsAllowed is 1, not true or false"},
        {"notify", R"({"Profiles": [{"Sound": "x"}]})", "Profiles[0].Name is missing or empty"},
        {"words", "one\n\ntwo", "line 2 is empty"},
        {"words", "one\r\ntwo", "line 1 holds a carriage return"},
        {"words", "", "line 1 is empty"},
    };
    for (const Case& c : cases)
    {
        const std::string kind = c.file;
        const std::string& file = kind == "words" ? words : kind == "store" ? storeFile : kind == "notify" ? notifyFile : settings;
        WriteText(storeFile, goodStore);
        WriteText(notifyFile, goodNotify);
        WriteText(settings, goodSettings);
        WriteText(words, "one\ntwo");
        WriteText(file, c.text);
        EXPECT_FALSE(BuildPlayerData({assets, TempFolder(), false}, error)) << c.text;
        EXPECT_EQ(error, file + ": " + c.problem) << c.text;
    }
}

namespace
{
struct BuiltBehaviour : OrvanEngine::MonoBehaviour
{
};
struct Walker : OrvanEngine::MonoBehaviour
{
    float speed = 0;
    OrvanEngine::Ref<OrvanEngine::String> label;
    OrvanEngine::Ref<OrvanEngine::GameObject> target;
    int32_t steps = 4;
    OrvanEngine::Ref<Walker> leader;
};

// Holds an engine shader, as the camera image effects do.
struct Painter : OrvanEngine::MonoBehaviour
{
    OrvanEngine::Ref<OrvanEngine::Shader> look;
};

// The build's game image, once per process.
void RegisterBuildGameImage()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    InstallScriptingRegistrationLists();
    InitializeScriptingRuntime("", "", 0, nullptr);
    OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("BuildGame.dll");
    img.Class<BuiltBehaviour>("Game", "BuiltBehaviour").Base<OrvanEngine::MonoBehaviour>();
    img.Class<Walker>("Game", "Walker")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("speed", &Walker::speed)
        .Field("label", &Walker::label)
        .Field("target", &Walker::target)
        .Field("steps", &Walker::steps)
        .Field("leader", &Walker::leader);
    img.Class<Painter>("Game", "Painter").Base<OrvanEngine::MonoBehaviour>().Field("look", &Painter::look);
}
} // namespace

// Script assets come from the same registrations the player runs: one per
// behaviour class, named as registered, listed by the scripting manager.
TEST(DataBuild, ScriptAssetsNameTheRegisteredScriptClasses)
{
    RegisterBuildGameImage();
    const std::string bundle = TempFolder();
    std::string error;
    ASSERT_TRUE(BuildPlayerData({std::string(ORVAN_SOURCE_DIR) + "/Assets", bundle, false}, error)) << error;
    const std::string path = bundle + "/Data/globalgamemanagers";
    const LoadedFileScope loaded(path);
    PersistentManager& pm = GetPersistentManager();
    auto* manager = dynamic_cast<MonoManager*>(FindObjectOrLoad(pm.GetInstanceIDFromPathAndLocalID(path, kMonoManager + 1)));
    ASSERT_NE(nullptr, manager);
    ASSERT_GE(manager->m_AssemblyNames.size(), 2u);
    EXPECT_EQ("OrvanEngine.dll", std::string(manager->m_AssemblyNames[0].c_str()));
    EXPECT_EQ("BuildGame.dll", std::string(manager->m_AssemblyNames.back().c_str()));
    // One script asset per behaviour class, from local identifier 1000 on, each listed.
    std::set<std::string> names;
    for (int64_t local = 1000; local < 1000 + int64_t(manager->m_Scripts.size()); ++local)
    {
        const InstanceID id = pm.GetInstanceIDFromPathAndLocalID(path, local);
        EXPECT_EQ(manager->m_Scripts.count(id), 1u) << local;
        auto* script = dynamic_cast<MonoScript*>(FindObjectOrLoad(id));
        ASSERT_NE(nullptr, script) << local;
        names.insert(std::string(script->GetAssemblyName().c_str()) + ":" + script->GetFullClassName().c_str());
    }
    EXPECT_EQ(names.count("BuildGame.dll:Game.BuiltBehaviour"), 1u);
    EXPECT_EQ(names.count("BuildGame.dll:Game.Walker"), 1u);
    EXPECT_EQ(names.count("Assembly-Game.dll:Game.Patrol"), 1u) << "the game's own image";
    EXPECT_EQ(names.size(), manager->m_Scripts.size());
}

// A script's shader field names an engine shader by the name its text declares; a
// name no engine shader declares is refused with the file and the field.
TEST(DataBuild, ScriptShaderFieldsNameEngineShadersByTheirDeclaredName)
{
    RegisterBuildGameImage();
    const auto scene = [](const std::string& name) {
        return R"({"gameObjects": [{"m_Name": "Camera", "components": [{"class": "MonoBehaviour", "script": "Game.Painter", "look": ")" + name +
               R"("}]}]})";
    };
    std::string error;
    EXPECT_TRUE(BuildPlayerData({MakeAssets(kMinimalManagers, scene("Hidden/ImageEffects/Grayscale")), TempFolder(), false}, error)) << error;
    const std::string bad = MakeAssets(kMinimalManagers, scene("Hidden/ImageEffects/Nope"));
    EXPECT_FALSE(BuildPlayerData({bad, TempFolder(), false}, error));
    EXPECT_NE(error.find(".scene.json: field gameObjects[0].components[0].look: names no object: 'Hidden/ImageEffects/Nope'"), std::string::npos)
        << error;
}

// A script field of a script class takes only a behaviour of that class: another one
// would load as null, so the builder refuses it with the file and the field.
TEST(DataBuild, AScriptReferenceToABehaviourOfAnotherClassIsRefusedByField)
{
    RegisterBuildGameImage();
    const auto scene = [](const std::string& leader) {
        return R"({"gameObjects": [
            {"m_Name": "Runner", "components": [{"class": "MonoBehaviour", "script": "Game.Walker", "leader": ")" + leader + R"("}]},
            {"m_Name": "Other", "components": [{"class": "MonoBehaviour", "script": "Game.Walker"},
                                               {"class": "MonoBehaviour", "script": "Game.Painter"}]}]})";
    };
    std::string error;
    EXPECT_TRUE(BuildPlayerData({MakeAssets(kMinimalManagers, scene("Other:Game.Walker")), TempFolder(), false}, error)) << error;
    EXPECT_FALSE(BuildPlayerData({MakeAssets(kMinimalManagers, scene("Other:Game.Painter")), TempFolder(), false}, error));
    EXPECT_NE(error.find(".scene.json: field gameObjects[0].components[0].leader: names a Painter, not a Walker: 'Other:Game.Painter'"), std::string::npos)
        << error;
}

// A script component of a scene description is written with its script asset and
// its script fields, and the loaded scene gives the instance those values.
TEST(DataBuild, ScriptComponentsKeepTheirScriptAndFields)
{
    RegisterBuildGameImage();
    const std::string assets = MakeAssets(kMinimalManagers, R"({"gameObjects": [
        {"m_Name": "Runner", "components": [{"class": "MonoBehaviour", "script": "Game.Walker", "m_Enabled": 0,
                                             "speed": 1.5, "label": "hi", "target": "Goal"}]},
        {"m_Name": "Goal"}]})");
    const std::string bundle = TempFolder();
    std::string error;
    ASSERT_TRUE(BuildPlayerData({assets, bundle, false}, error)) << error;
    {
        // A field the script does not have is refused by name.
        const std::string bad = MakeAssets(kMinimalManagers, R"({"gameObjects": [
            {"m_Name": "Runner", "components": [{"class": "MonoBehaviour", "script": "Game.Walker", "sped": 1}]}]})");
        EXPECT_FALSE(BuildPlayerData({bad, TempFolder(), false}, error));
        EXPECT_NE(error.find("field gameObjects[0].components[0].sped: no such field"), std::string::npos) << error;
    }

    // As the player: files by their names in the data folder, so that the
    // scene's reference into the managers' file finds it.
    const BundleDataScope opened(bundle + "/Data");
    LogCapture log;
    ASSERT_EQ(LoadGlobalGameManagers("globalgamemanagers"), "");
    // The managers' assets bring the script assets, before any scene needs their classes.
    ASSERT_EQ(LoadGlobalGameManagerAssets("globalgamemanagers", "globalgamemanagers.assets", 1u << kMonoManager), "");
    PersistentManager& pm = GetPersistentManager();
    pm.LoadFileCompletely("level0");
    EXPECT_TRUE(log.ExpectNothing());
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    FindLoadedObjectsOfClass(ClassID(MonoBehaviour), behaviours);
    ASSERT_EQ(behaviours.size(), 1u);
    auto* behaviour = static_cast<MonoBehaviour*>(behaviours[0]);
    EXPECT_FALSE(behaviour->GetEnabled());
    auto* script = dynamic_cast<MonoScript*>(FindObjectOrLoad(behaviour->GetScriptInstanceID()));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(std::string(script->GetFullClassName().c_str()), "Game.Walker");
    auto* walker = static_cast<Walker*>(behaviour->GetCachedScriptingObject());
    ASSERT_NE(walker, nullptr);
    ASSERT_EQ(walker->GetScriptClass(), OrvanEngine::ScriptClassOf<Walker>());
    EXPECT_EQ(walker->speed, 1.5f);
    EXPECT_EQ(OrvanEngine::ToUTF8(walker->label), "hi");
    EXPECT_EQ(walker->steps, 4) << "not described: the class's own value";
    ASSERT_TRUE(walker->target);
    EXPECT_EQ(walker->target->GetCachedNative(), &FindLoadedTransform("Goal")->GetGameObject());
    ExpectObjectsReadBackAsWritten("level0");
}

// A control's colour block is data: the described colours, multiplier and fade reach
// the loaded control (an older key names its field), the rest keep their defaults; a
// value the tint could not show is refused by file and field, in a scene and a prefab.
TEST(DataBuild, AControlsColourBlockIsDescribedAndABadValueRefusedByItsField)
{
    const auto scene = [](const std::string& colours) {
        return R"({"gameObjects": [{"m_Name": "Ok", "m_IsActive": false, "components": [{"class": "RectTransform"}, {"class": "CanvasRenderer"},
            {"class": "MonoBehaviour", "script": "OrvanEngine.UI.Button", "m_Colors": )" + colours + "}]}]}";
    };
    const std::string assets = MakeAssets(kMinimalManagers, scene(R"({"m_NormalColor": {"r": 0.5, "g": 0.25, "b": 1, "a": 0.75},
        "m_SelectedColor": [0.1, 0.2, 0.3, 0.4], "disabledColor": {"r": 0, "g": 0, "b": 0, "a": 0}, "m_ColorMultiplier": 2.5, "m_FadeDuration": 0})"));
    const std::string bundle = TempFolder();
    std::string error;
    ASSERT_TRUE(BuildPlayerData({assets, bundle, false}, error)) << error;

    struct Case
    {
        const char* colours;
        const char* problem; // after the scene's "field gameObjects[0].components[2]."
    };
    const Case cases[] = {
        {R"({"m_DisabledColor": {"r": 0.5, "g": 0.5, "b": 0.5, "a": 1.01}})", "m_Colors.m_DisabledColor.a: a colour channel lies from 0 to 1"},
        {R"({"m_PressedColor": [0.5, -0.1, 0.5, 1]})", "m_Colors.m_PressedColor.g: a colour channel lies from 0 to 1"},
        {R"({"pressedColor": [2, 0, 0, 1]})", "m_Colors.m_PressedColor.r: a colour channel lies from 0 to 1"},
        {R"({"m_NormalColor": {"r": "1", "g": 0, "b": 0, "a": 1}})", "m_Colors.m_NormalColor.r: expected a number"},
        {R"({"m_ColorMultiplier": 0.5})", "m_Colors.m_ColorMultiplier: a colour multiplier lies from 1 to 5"},
        {R"({"m_ColorMultiplier": 5.5})", "m_Colors.m_ColorMultiplier: a colour multiplier lies from 1 to 5"},
        {R"({"m_FadeDuration": -0.1})", "m_Colors.m_FadeDuration: a fade duration is 0 or more seconds"},
        {R"({"m_HighlightedColor": [1, 1, 1, 1], "m_SelectedColor": [1, 1, 1, 1]})", "m_Colors.m_SelectedColor: gives m_HighlightedColor a second time"},
        {R"({"m_SelectColor": [1, 1, 1, 1]})", "m_Colors.m_SelectColor: no such field"},
    };
    for (const Case& c : cases)
    {
        const std::string bad = MakeAssets(kMinimalManagers, scene(c.colours));
        EXPECT_FALSE(BuildPlayerData({bad, TempFolder(), false}, error)) << c.colours;
        EXPECT_EQ(error, bad + "/Scenes/One.scene.json: field gameObjects[0].components[2]." + c.problem) << c.colours;
    }
    {
        // A prefab's control is checked alike, named by the prefab's file.
        const std::string withPrefab = MakeAssets(kMinimalManagers, R"({"gameObjects": []})");
        mkdir((withPrefab + "/Resources").c_str(), 0755);
        const std::string prefab = withPrefab + "/Resources/Tint.prefab.json";
        WriteText(prefab, R"({"components": [{"class": "RectTransform"}, {"class": "MonoBehaviour", "script": "OrvanEngine.UI.Toggle",
                                               "m_Colors": {"m_FadeDuration": -1}}]})");
        EXPECT_FALSE(BuildPlayerData({withPrefab, TempFolder(), false}, error));
        EXPECT_EQ(error, prefab + ": field components[1].m_Colors.m_FadeDuration: a fade duration is 0 or more seconds");
    }
    {
        // No text gives a number that is not finite; a value made by code is refused all the same.
        const double kBad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
        for (double v : kBad)
        {
            rapidjson::Document block(rapidjson::kObjectType);
            rapidjson::Value colour(rapidjson::kArrayType);
            for (double channel : {0.5, v, 0.5, 1.0})
                colour.PushBack(channel, block.GetAllocator());
            block.AddMember("m_NormalColor", colour, block.GetAllocator());
            std::string field, problem;
            EXPECT_FALSE(CheckColorBlock("m_Colors", block, block.GetAllocator(), field, problem)) << v;
            EXPECT_EQ(field + ": " + problem, "m_Colors.m_NormalColor.g: not a finite number") << v;
            rapidjson::Document fade(rapidjson::kObjectType);
            fade.AddMember("m_FadeDuration", v, fade.GetAllocator());
            EXPECT_FALSE(CheckColorBlock("m_Colors", fade, fade.GetAllocator(), field, problem)) << v;
            EXPECT_EQ(field + ": " + problem, "m_Colors.m_FadeDuration: not a finite number") << v;
        }
    }

    // As the player: the described values, the others the block's defaults.
    const BundleDataScope opened(bundle + "/Data");
    LogCapture log;
    ASSERT_EQ(LoadGlobalGameManagers("globalgamemanagers"), "");
    ASSERT_EQ(LoadGlobalGameManagerAssets("globalgamemanagers", "globalgamemanagers.assets", 1u << kMonoManager), "");
    GetPersistentManager().LoadFileCompletely("level0");
    EXPECT_TRUE(log.ExpectNothing());
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    FindLoadedObjectsOfClass(ClassID(MonoBehaviour), behaviours);
    ASSERT_EQ(behaviours.size(), 1u);
    auto* instance = static_cast<OrvanEngine::ScriptObject*>(static_cast<MonoBehaviour*>(behaviours[0])->GetCachedScriptingObject());
    auto* button = dynamic_cast<OrvanEngine::UI::Button*>(instance);
    ASSERT_NE(button, nullptr);
    namespace E = OrvanEngine;
    const E::UI::ColorBlock& got = button->get_colors();
    const E::UI::ColorBlock defaults;
    EXPECT_EQ(got.m_NormalColor, E::Color(0.5f, 0.25f, 1, 0.75f));
    EXPECT_EQ(got.m_HighlightedColor, E::Color(0.1f, 0.2f, 0.3f, 0.4f)) << "by its older key";
    EXPECT_EQ(got.m_PressedColor, defaults.m_PressedColor) << "not described";
    EXPECT_EQ(got.m_DisabledColor, E::Color(0, 0, 0, 0));
    EXPECT_EQ(got.m_ColorMultiplier, 2.5f);
    EXPECT_EQ(got.m_FadeDuration, 0.0f);
    ExpectObjectsReadBackAsWritten("level0");
}

// A user-interface object names a rectangle transform in place of its transform.
TEST(DataBuild, AGameObjectsTransformMayBeARectangleTransform)
{
    const std::string assets = MakeAssets(kMinimalManagers, R"({"gameObjects": [
        {"m_Name": "Panel", "children": [{"m_Name": "Content", "components": [{"class": "RectTransform", "m_AnchoredPosition": [3, 4]}]}]}]})");
    const std::string bundle = TempFolder();
    std::string error;
    ASSERT_TRUE(BuildPlayerData({assets, bundle, false}, error)) << error;
    const BundleDataScope opened(bundle + "/Data");
    ASSERT_EQ(LoadGlobalGameManagers("globalgamemanagers"), "");
    GetPersistentManager().LoadFileCompletely("level0");
    Transform* content = FindLoadedTransform("Content");
    ASSERT_NE(content, nullptr);
    auto* rect = dynamic_cast<RectTransform*>(content);
    ASSERT_NE(rect, nullptr) << "a rectangle transform, not a plain one";
    EXPECT_EQ(rect->GetAnchoredPosition().x, 3.0f);
    EXPECT_EQ(rect->GetAnchoredPosition().y, 4.0f);
    EXPECT_EQ(content->GetParent(), FindLoadedTransform("Panel"));
    EXPECT_EQ(dynamic_cast<RectTransform*>(FindLoadedTransform("Panel")), nullptr);
}

// A prefab under the resources is one game object in the scenes' form: it is
// written into the resource file, loads by its path and copies with its
// children, and a copy's references into the prefab name the copy's own parts.
TEST(DataBuild, PrefabsLoadFromTheResourcesAndInstantiateWithTheirParts)
{
    RegisterBuildGameImage();
    const std::string assets = MakeAssets(kMinimalManagers, R"({"gameObjects": [{"m_Name": "Root"}]})");
    mkdir((assets + "/Resources").c_str(), 0755);
    mkdir((assets + "/Resources/Prefabs").c_str(), 0755);
    const std::string prefab = assets + "/Resources/Prefabs/Crate.prefab.json";
    WriteText(prefab, R"({"tag": "Enemy", "m_IsActive": false,
        "components": [{"class": "MonoBehaviour", "script": "Game.Walker", "speed": 2.5, "label": "crate", "target": "Crate/Lid",
                        "leader": "Crate/Lid:Game.Walker"}],
        "children": [{"m_Name": "Lid", "components": [{"class": "Transform", "m_LocalPosition": {"x": 0, "y": 1, "z": 0}},
                                                      {"class": "MonoBehaviour", "script": "Game.Walker", "speed": 7}]}]})");
    const std::string bundle = TempFolder();
    std::string error;
    ASSERT_TRUE(BuildPlayerData({assets, bundle, false}, error)) << error;

    // Each fault names the prefab's file and, where it has one, the field.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.Walker", "sped": 1}]})", "field components[0].sped: no such field"},
        {R"({"children": [{"components": []}]})", "field children[0].m_Name: a game object needs a name"},
        {R"({"m_Name": 3})", "field m_Name: a game object needs a name"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.Nope"}]})",
         "field components[0].script: 'Game.Nope' is not a script component class of this build"},
        {R"({"tag": "Nope"})", "field tag: not a tag of the TagManager"},
        {R"({"children": [{"m_Name": "A"}, {"m_Name": "A"}]})", "field children[1].m_Name: another game object has the path 'Broken/A'"},
        {R"([1])", "expected a game object"},
        {R"({"m_Name": "A",})", "not valid JSON at offset 15: Missing a name for object member."},
    };
    const std::string broken = assets + "/Resources/Prefabs/Broken.prefab.json";
    for (const auto& [text, problem] : bad)
    {
        WriteText(broken, text);
        EXPECT_FALSE(BuildPlayerData({assets, TempFolder(), false}, error)) << text;
        EXPECT_EQ(error, broken + ": " + problem);
    }
    std::remove(broken.c_str());

    // As the player.
    const BundleDataScope opened(bundle + "/Data");
    LogCapture log;
    ASSERT_EQ(LoadGlobalGameManagers("globalgamemanagers"), "");
    ASSERT_EQ(LoadGlobalGameManagerAssets("globalgamemanagers", "globalgamemanagers.assets",
                                          (1u << kMonoManager) | (1u << kTagManager) | (1u << kResourceManager)),
              "");
    {
        namespace E = OrvanEngine;
        E::Ref<E::GameObject> loaded = E::Resources::Load<E::GameObject>("Prefabs/Crate");
        ASSERT_TRUE(loaded);
        EXPECT_EQ(E::ToUTF8(loaded->get_name()), "Crate") << "named by its file";
        EXPECT_EQ(E::ToUTF8(loaded->get_tag()), "Enemy");
        EXPECT_FALSE(loaded->get_activeSelf());
        E::Ref<E::GameObject> copy = E::Object::Instantiate<E::GameObject>(loaded);
        ASSERT_TRUE(copy);
        EXPECT_EQ(E::ToUTF8(copy->get_name()), "Crate(Clone)");
        ASSERT_EQ(copy->get_transform()->get_childCount(), 1);
        E::Ref<E::Transform> lid = copy->get_transform()->GetChild(0);
        EXPECT_EQ(E::ToUTF8(lid->get_gameObject()->get_name()), "Lid");
        EXPECT_EQ(lid->get_localPosition().y, 1.0f);
        E::Ref<Walker> walker = copy->GetComponent(E::TypeOf<Walker>()).As<Walker>();
        ASSERT_TRUE(walker);
        EXPECT_EQ(walker->speed, 2.5f);
        EXPECT_EQ(E::ToUTF8(walker->label), "crate");
        EXPECT_EQ(walker->steps, 4) << "not described: the class's own value";
        ASSERT_TRUE(walker->target);
        EXPECT_EQ(walker->target.Get(), lid->get_gameObject().Get()) << "the copy's own lid, not the prefab's";
        // A script component later in the file: the reference to it is kept, and
        // its own fields are read into the instance the reference holds.
        E::Ref<Walker> loadedWalker = loaded->GetComponent(E::TypeOf<Walker>()).As<Walker>();
        ASSERT_TRUE(loadedWalker);
        ASSERT_TRUE(loadedWalker->leader) << "a reference to a later script component";
        EXPECT_EQ(loadedWalker->leader->speed, 7.0f);
        EXPECT_EQ(loadedWalker->leader->get_gameObject().Get(), loaded->get_transform()->GetChild(0)->get_gameObject().Get());
        E::Ref<Walker> lidWalker = lid->get_gameObject()->GetComponent(E::TypeOf<Walker>()).As<Walker>();
        ASSERT_TRUE(lidWalker);
        EXPECT_EQ(walker->leader.Get(), lidWalker.Get()) << "the copy's own lid walker";
        E::Object::DestroyImmediate(copy);
    }
    EXPECT_TRUE(log.ExpectNothing());
}

// Fields carrying an inspector attribute: an easing or a slide direction names one of its
// choices by number, and the image fader's graphic is an image, a raw image or a text.
TEST(DataBuild, AFieldsInspectorChoicesAndClassesRefuseOtherValuesByTheField)
{
    RegisterBuildGameImage();
    const std::string assets = MakeAssets(kMinimalManagers, R"({"gameObjects": [{"m_Name": "Root"}]})");
    mkdir((assets + "/Resources").c_str(), 0755);
    mkdir((assets + "/Resources/Prefabs").c_str(), 0755);
    const auto on = [](const char* script, const std::string& fields) {
        return std::string(R"({"components": [{"class": "MonoBehaviour", "script": ")") + script + "\"" + fields +
               R"(}], "children": [
                   {"m_Name": "Label", "components": [{"class": "RectTransform"}, {"class": "MonoBehaviour", "script": "OrvanEngine.UI.Text"}]},
                   {"m_Name": "Mask", "components": [{"class": "RectTransform"}, {"class": "MonoBehaviour", "script": "OrvanEngine.UI.RectMask2D"}]}]})";
    };
    struct Case
    {
        std::string prefab;
        const char* problem;   // "": built
    };
    const Case cases[] = {
        {on("Game.AnimatedCounter", R"(, "easing": 20)"), ""},
        {on("Game.AnimatedCounter", R"(, "easing": 21)"), "field components[0].easing: 21 names none of the 21 choices (0 Linear to 20 ExpoOut)"},
        {on("Ui.AnimatedSlider", R"(, "easing": -1)"), "field components[0].easing: -1 names none of the 21 choices (0 Linear to 20 ExpoOut)"},
        {on("Game.PanelSlider", R"(, "Direction": 3)"), ""},
        {on("Game.PanelSlider", R"(, "Direction": 4)"), "field components[0].Direction: 4 names none of the 4 choices (0 Left to 3 Down)"},
        {on("Game.MenuImageFader", R"(, "Graphic": "~/Label:OrvanEngine.UI.Text")"), ""},
        {on("Game.MenuImageFader", R"(, "Graphic": "~/Mask:OrvanEngine.UI.RectMask2D")"),
         "field components[0].Graphic: an object of OrvanEngine.UI.RectMask2D is none of OrvanEngine.UI.Image, OrvanEngine.UI.RawImage, "
         "OrvanEngine.UI.Text"},
    };
    const std::string path = assets + "/Resources/Prefabs/Chosen.prefab.json";
    for (const Case& c : cases)
    {
        WriteText(path, c.prefab);
        std::string error;
        EXPECT_EQ(BuildPlayerData({assets, TempFolder(), false}, error), *c.problem == 0) << c.prefab << error;
        EXPECT_EQ(error, *c.problem == 0 ? std::string() : path + ": " + c.problem) << c.prefab;
    }
}

// A health bar's prefab is refused without one of its three groups or sliders, naming it.
TEST(DataBuild, AHealthBarPrefabNamesItsThreeStylesGroupsAndSliders)
{
    const auto bar = [](const std::string& dropped) {
        std::string fields;
        for (const char* f : {"HeroGroup", "OrdinaryGroup", "EliteGroup", "HeroSlider", "OrdinarySlider", "EliteSlider"})
            if (dropped != f)
                fields += std::string(", \"") + f + "\": \"~/X\"";
        return "{\"components\": [{\"class\": \"MonoBehaviour\", \"script\": \"Game.FloatingHealthBar\"" + fields + "}]}";
    };
    struct Case
    {
        std::string prefab;
        const char* reason;
    };
    const Case cases[] = {
        {bar(""), ""},
        {bar("EliteGroup"), "components: the health bar (Game.FloatingHealthBar) needs its EliteGroup"},
        {bar("HeroSlider"), "components: the health bar (Game.FloatingHealthBar) needs its HeroSlider"},
        {R"({"components": [{"class": "MonoBehaviour", "script": "Game.FloatingHealthBar", "HeroGroup": "", "OrdinaryGroup": "~/O", "EliteGroup": "~/E",
             "HeroSlider": "~/H", "OrdinarySlider": "~/O", "EliteSlider": "~/E"}]})",
         "components: the health bar (Game.FloatingHealthBar) needs its HeroGroup"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Prefabs/FloatingHealthBar.prefab.json", c.prefab, reason), *c.reason == 0) << c.prefab;
        EXPECT_EQ(reason, c.reason) << c.prefab;
    }
}

// A reward indicator's prefab is refused without one of its parts, or with a group whose node
// has no renderer to pop up, naming the field.
TEST(DataBuild, ARewardIndicatorPrefabNamesItsPartsAndGroupsThatDraw)
{
    const auto indicator = [](const std::string& dropped, const std::string& group2Children) {
        std::string fields;
        for (const char* f : {"Icon", "Shine", "Burst", "ColourFlash", "WhiteFlash", "Group1", "Group1Highlight", "Group1Particles", "Group2", "Group2Highlight",
                              "Group2Particles", "Group3", "Group3Highlight", "Group3Particles"})
            if (dropped != f)
                fields += std::string(", \"") + f + "\": \"~/" + f + ":Transform\"";
        const std::string drawn = R"([{"components": [{"class": "SpriteRenderer"}]}])";
        return "{\"components\": [{\"class\": \"MonoBehaviour\", \"script\": \"Game.RewardIndicator\"" + fields + "}], \"children\": [" +
               "{\"m_Name\": \"Group1\", \"children\": " + drawn + "}, {\"m_Name\": \"Group2\", \"children\": " + group2Children + "}, " +
               "{\"m_Name\": \"Group3\", \"children\": " + drawn + "}]}";
    };
    const std::string drawn = R"([{"components": [{"class": "SpriteRenderer"}]}])";
    struct Case
    {
        std::string prefab;
        const char* reason; // empty: it passes
    };
    const Case cases[] = {
        {indicator("", drawn), ""},
        {indicator("Icon", drawn), "components: the reward indicator (Game.RewardIndicator) needs its Icon"},
        {indicator("Group3Particles", drawn), "components: the reward indicator (Game.RewardIndicator) needs its Group3Particles"},
        {indicator("", "[]"), "components: the reward indicator (Game.RewardIndicator) Group2: the node Group2 has no child with a renderer to pop up"},
        {indicator("", R"([{"components": [{"class": "Transform"}]}])"),
         "components: the reward indicator (Game.RewardIndicator) Group2: the node Group2 has no child with a renderer to pop up"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Prefabs/RewardIndicator.prefab.json", c.prefab, reason), *c.reason == 0) << c.prefab;
        EXPECT_EQ(reason, c.reason) << c.prefab;
    }
}

// A blob shadow needs its renderer beside it, a tint of channels 0 to 1, an intensity of at
// least 0 and a finite height, also on a child; the refusal names the field.
TEST(DataBuild, ABlobShadowPrefabNeedsItsRendererAndAColourAndHeightThatDraw)
{
    const auto shadow = [](const std::string& fields, bool renderer) {
        return std::string("{\"components\": [") + (renderer ? "{\"class\": \"MeshRenderer\"}, " : "") +
               "{\"class\": \"MonoBehaviour\", \"script\": \"Game.BlobShadow\"" + fields + "}]}";
    };
    const std::string tint = R"(, "Tint": {"r": 0.2, "g": 0.1, "b": 0, "a": 1})";
    struct Case
    {
        std::string prefab;
        const char* reason; // empty: it passes
    };
    const Case cases[] = {
        {shadow(tint + R"(, "Intensity": 0.8, "FixedHeight": 0.02)", true), ""},
        {shadow("", true), ""},
        {"{\"children\": [" + shadow(tint, true) + "]}", ""},
        {shadow(tint, false), "components: the blob shadow (Game.BlobShadow) needs a MeshRenderer or SpriteRenderer beside it"},
        {"{\"children\": [" + shadow("", false) + "]}", "components: the blob shadow (Game.BlobShadow) needs a MeshRenderer or SpriteRenderer beside it"},
        {shadow(R"(, "Tint": {"r": 1.5, "g": 0, "b": 0, "a": 1})", true), "components: the blob shadow (Game.BlobShadow) Tint.r must be a number from 0 to 1"},
        {shadow(R"(, "Tint": {"r": 0, "g": 0, "b": 0})", true), "components: the blob shadow (Game.BlobShadow) Tint.a must be a number from 0 to 1"},
        {shadow(R"(, "Intensity": -1)", true), "components: the blob shadow (Game.BlobShadow) Intensity must be a number of at least 0"},
        {shadow(R"(, "Intensity": 1e300)", true), "components: the blob shadow (Game.BlobShadow) Intensity must be a number of at least 0"},
        {shadow(R"(, "FixedHeight": "low")", true), "components: the blob shadow (Game.BlobShadow) FixedHeight must be a number a float holds"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Prefabs/BlobShadow.prefab.json", c.prefab, reason), *c.reason == 0) << c.prefab;
        EXPECT_EQ(reason, c.reason) << c.prefab;
    }
}

// The scene camera's prefab is refused without the camera beside it or the background
// camera below it, naming the field; other prefabs pass.
TEST(DataBuild, AScenesCameraPrefabNeedsItsCameraAndItsBackgroundCameraAndItsBackdropValuesThatDraw)
{
    const std::string script = R"({"class": "MonoBehaviour", "script": "Game.SceneCamera"})";
    const std::string camera = R"({"class": "Camera"})";
    const std::string background = R"({"m_Name": "B", "components": [{"class": "MonoBehaviour", "script": "Game.BackgroundCamera"}]})";
    const auto backdrop = [](const std::string& fields) { return R"({"class": "MonoBehaviour", "script": "Game.CameraBackdrop", "sprite": "sprite:World/backdrop")" + fields + "}"; };
    struct Case
    {
        std::string prefab;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {"{\"components\": [" + camera + ", " + script + "], \"children\": [" + background + "]}", ""},
        {"{\"components\": [" + camera + ", " + script + "], \"children\": [{\"m_Name\": \"A\", \"children\": [" + background + "]}]}", ""},
        {"{\"components\": [" + camera + ", " + script + "]}", "children: the scene camera (Game.SceneCamera) needs a child with Game.BackgroundCamera"},
        {"{\"components\": [" + script + "], \"children\": [" + background + "]}", "components: the scene camera (Game.SceneCamera) needs a Camera beside it"},
        {"{\"components\": [" + camera + "]}", ""},
        // Its distant sprite: beside the camera, with a sprite, at a distance and a size that draw.
        {"{\"components\": [" + camera + ", " + backdrop(R"(, "distance": 90, "scale": 100, "parallax": -0.2)") + "]}", ""},
        {"{\"components\": [" + backdrop("") + "]}", "components: the camera backdrop (Game.CameraBackdrop) needs a Camera beside it"},
        {"{\"components\": [" + camera + R"(, {"class": "MonoBehaviour", "script": "Game.CameraBackdrop"}]})", "components[1].sprite: the backdrop's sprite is needed"},
        {"{\"components\": [" + camera + ", " + backdrop(R"(, "distance": 0)") + "]}", "components[1].distance: a finite number above 0"},
        {"{\"components\": [" + camera + ", " + backdrop(R"(, "scale": -1)") + "]}", "components[1].scale: a finite number above 0"},
        {"{\"components\": [" + camera + ", " + backdrop(R"(, "parallax": 1e39)") + "]}", "components[1].parallax: a finite number"},
        {"{\"components\": [" + camera + ", " + backdrop(R"(, "parallax": "far")") + "]}", "components[1].parallax: a finite number"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Prefabs/SceneCamera.prefab.json", c.prefab, reason), *c.reason == 0) << c.prefab;
        EXPECT_EQ(reason, c.reason) << c.prefab;
    }
}

// An effect prefab is named for a kind and plays a particle system; the pool table names
// kinds with prefabs, once each, with a first batch of 1 to 64. Refusals name the field.
TEST(DataBuild, EffectPrefabsAndTheirPoolTableAreRefusedNamingTheField)
{
    const std::string system = R"({"components": [{"class": "Transform"}], "children": [{"m_Name": "Burst", "components": [{"class": "ParticleSystem"}]}]})";
    struct Prefab
    {
        const char* path;
        std::string prefab;
        const char* reason; // empty: it passes
    };
    const Prefab prefabs[] = {
        {"Effects/Kinds/Strike.prefab.json", system, ""},
        {"Effects/Kinds/Sparkle.prefab.json", system, "name: Sparkle is no effect kind"},
        {"Effects/Kinds/None.prefab.json", system, "name: None is no effect kind"},
        {"Effects/Kinds/Arrival.prefab.json", R"({"components": [{"class": "Transform"}]})", "components: the effect Arrival has no ParticleSystem"},
        // Outside the effects' folder a prefab's name is its own.
        {"Effects/Sparkle.prefab.json", system, ""},
    };
    for (const Prefab& c : prefabs)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData(c.path, c.prefab, reason), *c.reason == 0) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
    }
    const std::string root = NewTestFolder("effect-pools");
    std::filesystem::create_directories(root + "/Effects/Kinds");
    std::ofstream(root + "/Effects/Kinds/Strike.prefab.json") << system;
    struct Table
    {
        std::string table;
        const char* reason; // empty: it passes
    };
    const Table tables[] = {
        {R"({"pools": [{"kind": "Strike", "size": 12}]})", ""},
        {R"({"pools": [{"kind": "Sparkle", "size": 1}]})", "pools[0].kind: Sparkle is no effect kind"},
        {R"({"pools": [{"kind": "Strike", "size": 1}, {"kind": "Arrival", "size": 1}]})", "pools[1].kind: Arrival has no prefab at Effects/Kinds/Arrival.prefab.json"},
        {R"({"pools": [{"kind": "Strike", "size": 1}, {"kind": "Strike", "size": 2}]})", "pools[1].kind: Strike is listed twice"},
        {R"({"pools": [{"kind": "Strike", "size": 0}]})", "pools[0].size: a whole number from 1 to 64 is expected"},
        {R"({"pools": [{"kind": "Strike", "size": 65}]})", "pools[0].size: a whole number from 1 to 64 is expected"},
        {R"({"pools": [{"kind": "Strike", "size": 1.5}]})", "pools[0].size: a whole number from 1 to 64 is expected"},
        {R"({"pools": [{"size": 1}]})", "pools[0].kind: a kind name is expected"},
        {R"({"kinds": []})", "pools: a list of {kind, size} rows is expected"},
    };
    for (const Table& c : tables)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Effects/EffectPools.json", c.table, reason, root), *c.reason == 0) << c.table;
        EXPECT_EQ(reason, c.reason) << c.table;
    }
    std::filesystem::remove_all(root);
}

// A buff effect row matches buffs by at least one key and names an effect of the effect
// table by its id; a row the game would skip is refused naming its field.
TEST(DataBuild, BuffEffectRowsAreRefusedNamingTheField)
{
    const std::string root = NewTestFolder("buff-effects");
    std::filesystem::create_directories(root + "/Effects");
    std::ofstream(root + "/Effects/EffectTable.json") << R"({"entries": [{"id": 600, "kind": "Hastened", "attach": true}, {"id": 146, "kind": "Poisoned"}]})";
    struct Table
    {
        std::string table;
        const char* reason; // empty: it passes
    };
    const Table tables[] = {
        {R"({"effects": [{"tag": "kill streak", "effect": 600}, {"modifier": 173, "stat": "MoveSpeed", "effect": 146, "sized": true}]})", ""},
        {R"({"effects": [{"tag": "a", "effect": 600}, {"tag": "b", "effect": 601}]})", "effects[1].effect: 601 has no entry in Effects/EffectTable.json"},
        {R"({"effects": [{"tag": "kill streak"}]})", "effects[0].effect: the id of an effect table entry (above 0) is expected"},
        {R"({"effects": [{"tag": "kill streak", "effect": -4}]})", "effects[0].effect: the id of an effect table entry (above 0) is expected"},
        {R"({"effects": [{"tag": "kill streak", "effect": "600"}]})", "effects[0].effect: a whole number is expected"},
        {R"({"effects": [{"stat": "Luck", "effect": 600}]})", "effects[0].stat: Luck is no stat"},
        {R"({"effects": [{"stat": "MoveSpeed", "secondStat": "Haste", "effect": 600}]})", "effects[0].secondStat: Haste is no stat"},
        {R"({"effects": [{"effect": 600, "sized": true}]})", "effects[0].effect: the row for effect 600 matches every buff (give a modifier, stat, secondStat, group or tag)"},
        {R"({"effects": [{"modifier": -2, "effect": 600}]})", "effects[0].modifier: a modifier id of 0 or more is expected"},
        {R"({"effects": [{"modifier": "173", "effect": 600}]})", "effects[0].modifier: a whole number is expected"},
        {R"({"effects": [{"tag": 4, "effect": 600}]})", "effects[0].tag: a text is expected"},
        {R"({"effects": [{"tag": "a", "effect": 600, "sized": 1}]})", "effects[0].sized: true or false is expected"},
        {R"({"rows": []})", "effects: a list of {keys..., effect} rows is expected"},
    };
    for (const Table& c : tables)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Effects/BuffEffects.json", c.table, reason, root), *c.reason == 0) << c.table;
        EXPECT_EQ(reason, c.reason) << c.table;
    }
    // Without an effect table beside it, no id has an entry.
    std::filesystem::remove(root + "/Effects/EffectTable.json");
    std::string reason;
    EXPECT_FALSE(CheckGameData("Effects/BuffEffects.json", R"({"effects": [{"tag": "a", "effect": 600}]})", reason, root));
    EXPECT_EQ(reason, "effects[0].effect: 600 has no entry in Effects/EffectTable.json");
    std::filesystem::remove_all(root);
}

// An effect table entry plays an effect kind with its prefab by a whole-number id; an entry
// the game would skip is refused naming its field.
TEST(DataBuild, AnEffectTableEntryIsRefusedNamingTheField)
{
    const std::string root = NewTestFolder("effect-table");
    std::filesystem::create_directories(root + "/Effects/Kinds");
    std::ofstream(root + "/Effects/Kinds/Arrival.prefab.json") << "{}";
    struct Table
    {
        std::string table;
        const char* reason; // empty: it passes
    };
    const Table tables[] = {
        {R"({"entries": [{"id": 76, "kind": "Arrival"}, {"id": 76, "kind": "Arrival", "attach": true, "kindByte": 8, "endless": true}]})", ""},
        {R"({"entries": [{"id": 76, "kind": "Sparkle"}]})", "entries[0].kind: Sparkle is no effect kind"},
        {R"({"entries": [{"id": 76}]})", "entries[0].kind: an effect kind is expected"},
        {R"({"entries": [{"kind": "Arrival"}]})", "entries[0].id: an effect id is expected"},
        {R"({"entries": [{"id": "76", "kind": "Arrival"}]})", "entries[0].id: a whole number is expected"},
        {R"({"entries": [{"id": -1, "kind": "Arrival"}]})", "entries[0].id: an effect id of 0 or more is expected"},
        {R"({"entries": [{"id": 1, "kind": "Arrival", "kindByte": 256}]})", "entries[0].kindByte: a class from 0 to 255 is expected"},
        {R"({"entries": [{"id": 1, "kind": "Arrival", "endless": 1}]})", "entries[0].endless: true or false is expected"},
        {R"({"entries": [{"id": 1, "kind": "Arrival"}, {"id": 2, "kind": "Strike"}]})", "entries[1].kind: Strike has no prefab at Effects/Kinds/Strike.prefab.json"},
        {R"({"effects": []})", "entries: a list of {id, kind, ...} entries is expected"},
    };
    for (const Table& c : tables)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Effects/EffectTable.json", c.table, reason, root), *c.reason == 0) << c.table;
        EXPECT_EQ(reason, c.reason) << c.table;
    }
    std::filesystem::remove_all(root);
}

// The action effects: each row an action kind and an effect kind with its prefab, flags true or false.
TEST(DataBuild, AnActionEffectRowIsRefusedNamingTheField)
{
    const std::string root = NewTestFolder("action-effects");
    std::filesystem::create_directories(root + "/Effects/Kinds");
    std::ofstream(root + "/Effects/Kinds/CastGlow.prefab.json") << "{}";
    struct Table
    {
        std::string table;
        const char* reason; // empty: it passes
    };
    const Table tables[] = {
        {R"({"actions": [{"action": "Totem", "kind": "CastGlow", "on": true, "skipNonPositive": true}]})", ""},
        {R"({"actions": [{"action": "Fireball", "kind": "CastGlow"}]})", "actions[0].action: Fireball is no action kind"},
        {R"({"actions": [{"kind": "CastGlow"}]})", "actions[0].action: an action kind is expected"},
        {R"({"actions": [{"action": "Totem", "kind": "Sparkle"}]})", "actions[0].kind: Sparkle is no effect kind"},
        {R"({"actions": [{"action": "Totem", "kind": "Strike"}]})", "actions[0].kind: Strike has no prefab at Effects/Kinds/Strike.prefab.json"},
        {R"({"actions": [{"action": "Totem", "kind": "CastGlow", "on": 1}]})", "actions[0].on: true or false is expected"},
        {R"({"actions": [{"action": 14, "kind": "CastGlow"}]})", "actions[0].action: a text is expected"},
        {R"({"rows": []})", "actions: a list of {action, kind, ...} rows is expected"},
    };
    for (const Table& c : tables)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Effects/ActionEffects.json", c.table, reason, root), *c.reason == 0) << c.table;
        EXPECT_EQ(reason, c.reason) << c.table;
    }
    std::filesystem::remove_all(root);
}

// The effect configuration: its two status kinds, each an effect kind with its prefab.
TEST(DataBuild, TheEffectConfigurationsStatusKindsAreRefusedNamingTheField)
{
    const std::string root = NewTestFolder("effect-config");
    std::filesystem::create_directories(root + "/Effects/Kinds");
    for (const char* kind : {"HaltMarker", "Poisoned"})
        std::ofstream(root + "/Effects/Kinds/" + kind + ".prefab.json") << "{}";
    struct Table
    {
        std::string table;
        const char* reason; // empty: it passes
    };
    const Table tables[] = {
        {R"({"statusB": "HaltMarker", "statusC": "Poisoned"})", ""},
        {R"({"statusB": "Sparkle", "statusC": "Poisoned"})", "statusB: Sparkle is no effect kind"},
        {R"({"statusB": "HaltMarker"})", "statusC: an effect kind is expected"},
        {R"({"statusB": "HaltMarker", "statusC": 170})", "statusC: an effect kind is expected"},
        {R"({"statusB": "None", "statusC": "Poisoned"})", "statusB: None is no effect kind"},
        {R"({"statusB": "HaltMarker", "statusC": "Strike"})", "statusC: Strike has no prefab at Effects/Kinds/Strike.prefab.json"},
        {"[]", "the effect configuration: an object {statusB, statusC} is expected"},
    };
    for (const Table& c : tables)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Effects/EffectConfig.json", c.table, reason, root), *c.reason == 0) << c.table;
        EXPECT_EQ(reason, c.reason) << c.table;
    }
    std::filesystem::remove_all(root);
}

// The effects' palette names its seven colours, each channel from 0 to 1; the bonus groups
// list each group once, its kinds positive and once.
TEST(DataBuild, TheEffectPaletteAndTheBonusGroupsAreRefusedNamingTheField)
{
    const std::string white = R"({"r": 1, "g": 1, "b": 1, "a": 1})";
    auto palette = [&](const std::string& auraC) {
        std::string text = "{";
        for (const char* name : {"hit", "statusA", "statusB", "statusC", "auraA", "auraB"})
            text += std::string("\"") + name + "\": " + white + ", ";
        return text + auraC + "}";
    };
    struct Table
    {
        const char* path;
        std::string table;
        const char* reason; // empty: it passes
    };
    const Table tables[] = {
        {"Effects/EffectPalette.json", palette(R"("auraC": {"r": 0.4, "g": 0.6, "b": 1, "a": 1})"), ""},
        {"Effects/EffectPalette.json", palette(R"("auraC": {"r": 0.4, "g": 1.5, "b": 1, "a": 1})"), "auraC.g: a number from 0 to 1 is expected"},
        {"Effects/EffectPalette.json", palette(R"("auraC": {"r": 0.4, "g": 0.6, "b": 1})"), "auraC.a: a number from 0 to 1 is expected"},
        {"Effects/EffectPalette.json", palette(R"("auraC": {"r": -0.1, "g": 0.6, "b": 1, "a": 1})"), "auraC.r: a number from 0 to 1 is expected"},
        {"Effects/EffectPalette.json", palette(R"("auraD": {"r": 0.4, "g": 0.6, "b": 1, "a": 1})"), "auraC: a colour {r, g, b, a} is expected"},
        {"Effects/EffectPalette.json", "[]", "the palette: an object of seven colours is expected"},
        {"Config/BonusGroups.json", R"({"groups": [{"group": 14, "kinds": [95, 114, 109, 117]}, {"group": 2, "kinds": []}]})", ""},
        {"Config/BonusGroups.json", R"({"groups": [{"group": 14, "kinds": [95]}, {"group": 14, "kinds": [117]}]})", "groups[1].group: 14 is listed twice"},
        {"Config/BonusGroups.json", R"({"groups": [{"group": 0, "kinds": [95]}]})", "groups[0].group: a positive whole number is expected"},
        {"Config/BonusGroups.json", R"({"groups": [{"group": 14, "kinds": [95, -1]}]})", "groups[0].kinds[1]: a positive bonus kind is expected"},
        {"Config/BonusGroups.json", R"({"groups": [{"group": 14, "kinds": [95, 95]}]})", "groups[0].kinds[1]: 95 is listed twice"},
        {"Config/BonusGroups.json", R"({"groups": [{"group": 14, "kinds": [95, "117"]}]})", "groups[0].kinds[1]: a whole number is expected"},
        {"Config/BonusGroups.json", R"({"groups": [{"group": "14", "kinds": [95]}]})", "groups[0].group: a whole number is expected"},
        {"Config/BonusGroups.json", R"({"groups": [{"group": 14}]})", "groups[0].kinds: a list of bonus kinds is expected"},
        {"Config/BonusGroups.json", R"({"group": []})", "groups: a list of {group, kinds} rows is expected"},
    };
    for (const Table& c : tables)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData(c.path, c.table, reason, std::string()), *c.reason == 0) << c.table;
        EXPECT_EQ(reason, c.reason) << c.table;
    }
}

// A floor preset's shadow light: four channels from 0 to 1, an intensity up to 8.
TEST(DataBuild, AFloorPresetsShadowLightIsRefusedNamingTheField)
{
    struct Case
    {
        std::string preset;
        const char* reason; // empty: it passes
    };
    const Case cases[] = {
        {R"({"LightIntensity": 1})", ""},
        {R"({"ShadowTint": {"r": 0.5, "g": 0.45, "b": 0.8, "a": 1}, "ShadowIntensity": 0.25})", ""},
        {R"({"ShadowIntensity": -1})", ""},
        {R"({"ShadowIntensity": 9})", "ShadowIntensity: a number up to 8 is expected (below 0 keeps the shadows' own)"},
        {R"({"ShadowIntensity": "dim"})", "ShadowIntensity: a number up to 8 is expected (below 0 keeps the shadows' own)"},
        {R"({"ShadowTint": {"r": 0.5, "g": 1.5, "b": 0.8, "a": 1}})", "ShadowTint.g: a number from 0 to 1 is expected"},
        {R"({"ShadowTint": {"r": 0.5, "g": 0.5, "b": 0.8}})", "ShadowTint.a: a number from 0 to 1 is expected"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Environments/crypt.json", c.preset, reason), *c.reason == 0) << c.preset;
        EXPECT_EQ(reason, c.reason) << c.preset;
    }
}

// A floor preset's ambient effect: an effect kind with its prefab, or none.
TEST(DataBuild, AFloorPresetsAmbientEffectIsRefusedNamingTheField)
{
    // A folder of its own: a folder of a fixed name is shared with every other run of the case at the same
    // time, here one whose Strike prefab would hide the missing-prefab refusal.
    const std::string shared = ::testing::TempDir() + "/preset-ambient";
    std::filesystem::create_directories(shared + "/Effects/Kinds");
    std::ofstream(shared + "/Effects/Kinds/Strike.prefab.json") << "{}";
    const std::string root = NewTestFolder("preset-ambient");
    std::filesystem::create_directories(root + "/Effects/Kinds");
    std::ofstream(root + "/Effects/Kinds/FloorMotes.prefab.json") << "{}";
    struct Case
    {
        std::string preset;
        const char* reason; // empty: it passes
    };
    const Case cases[] = {
        {R"({"LightIntensity": 1})", ""},
        {R"({"AmbientEffect": "FloorMotes"})", ""},
        {R"({"AmbientEffect": "Drizzle"})", "AmbientEffect: Drizzle is no effect kind"},
        {R"({"AmbientEffect": "None"})", "AmbientEffect: None is no effect kind"},
        {R"({"AmbientEffect": 172})", "AmbientEffect: an effect kind is expected"},
        {R"({"AmbientEffect": "Strike"})", "AmbientEffect: Strike has no prefab at Effects/Kinds/Strike.prefab.json"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Environments/crypt_deep.json", c.preset, reason, root), *c.reason == 0) << c.preset;
        EXPECT_EQ(reason, c.reason) << c.preset;
    }
    std::error_code ignored;
    std::filesystem::remove(shared + "/Effects/Kinds/Strike.prefab.json", ignored);
    std::filesystem::remove_all(root);
}

// The preview camera's framings: three finite offset numbers, a whole-number key given once.
TEST(DataBuild, APreviewCamerasFramingsAreRefusedNamingTheFieldForABadOffsetOrARepeatedKey)
{
    const auto prefab = [](const std::string& fields) {
        return R"({"components": [{"class": "Camera"}, {"class": "MonoBehaviour", "script": "Game.CharacterPreviewCamera")" + fields + "}]}";
    };
    const std::string good = R"({"Key": 7, "Offset": [0, 1.4, 8.0], "FixedRotation": 0})";
    struct Case
    {
        std::string fields;
        const char* reason; // empty: it passes
    };
    const Case cases[] = {
        {"", ""},
        {R"(, "DefaultFraming": {"Key": 0, "Offset": [0, 0.8, 4.5], "FixedRotation": false}, "Framings": [)" + good + R"(, {"Key": 4, "Offset": [0, 1, 5]}])", ""},
        // The table the game builds at wake would raise on the second 7.
        {R"(, "Framings": [)" + good + ", " + good + "]", "Framings[1].Key: 7 is given twice"},
        // A framing without a key is key 0, as the game reads it.
        {R"(, "Framings": [{"Offset": [0, 1, 2]}, {"Key": 0}])", "Framings[1].Key: 0 is given twice"},
        {R"(, "Framings": [{"Key": 1, "Offset": [0, 1]}])", "Framings[0].Offset: an offset is three finite numbers, none beyond a million"},
        {R"(, "Framings": [{"Key": 1, "Offset": [0, "1", 2]}])", "Framings[0].Offset: an offset is three finite numbers, none beyond a million"},
        {R"(, "Framings": [{"Key": 1, "Offset": [0, 1e300, 2]}])", "Framings[0].Offset: an offset is three finite numbers, none beyond a million"},
        {R"(, "DefaultFraming": {"Offset": 3})", "DefaultFraming.Offset: an offset is three finite numbers, none beyond a million"},
        {R"(, "Framings": [{"Key": 1.5}])", "Framings[0].Key: a framing's key is a whole number (a view kind)"},
        {R"(, "Framings": [{"Key": 1, "FixedRotation": 2}])", "Framings[0].FixedRotation: 0, 1, true or false"},
        {R"(, "Framings": {"Key": 1})", "Framings: a list of framings"},
        {R"(, "Framings": [3])", "Framings[0]: a framing is an object"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Menus/CharacterPreviewCamera.prefab.json", prefab(c.fields), reason), *c.reason == 0) << c.fields;
        EXPECT_EQ(reason, c.reason) << c.fields;
    }
}

// The reward view's slide factors: ten numbers from 0 to 10, the first three 0.
TEST(DataBuild, TheRewardViewsSlideFactorsAreTenNumbersWhoseFirstThreeAreZero)
{
    const auto prefab = [](const std::string& factors) {
        return R"({"components": [{"class": "MonoBehaviour", "script": "Game.PlayerInfoMenu")" + factors + "}]}";
    };
    struct Case
    {
        std::string factors;
        const char* reason; // empty: it passes
    };
    const Case cases[] = {
        {R"(, "SlideFactors": [0, 0, 0, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55])", ""},
        {"", "SlideFactors: a list of ten factors, one for each number of cells from 0 to 9"},
        {R"(, "SlideFactors": [0, 0, 0, 0.25])", "SlideFactors: a list of ten factors, one for each number of cells from 0 to 9"},
        // The close would move the panels of a two-cell view up by 60 with no slide before it.
        {R"(, "SlideFactors": [0, 0, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55])", "SlideFactors[2]: 0.2 for 2 cells; no slide runs for fewer than 3, so it is 0"},
        {R"(, "SlideFactors": [0, 0, 0, -1, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55])", "SlideFactors[3]: a factor is a number from 0 to 10"},
        {R"(, "SlideFactors": [0, 0, 0, 1e300, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55])", "SlideFactors[3]: a factor is a number from 0 to 10"},
        {R"(, "SlideFactors": [0, 0, 0, "1", 0.3, 0.35, 0.4, 0.45, 0.5, 0.55])", "SlideFactors[3]: a factor is a number from 0 to 10"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Menus/Content77.prefab.json", prefab(c.factors), reason), *c.reason == 0) << c.factors;
        EXPECT_EQ(reason, c.reason) << c.factors;
    }
}

// A HUD counter is refused, naming the object and the field, unless it shows a currency kind
// with its text and its icons' target, once per kind in a prefab.
TEST(DataBuild, AHudCounterShowsOneCurrencyKindWithItsTextAndTarget)
{
    const auto counter = [](const std::string& fields) {
        return R"({"m_Name": "Gems", "components": [{"class": "MonoBehaviour", "script": "Game.CurrencyCounter")" + fields + "}]}";
    };
    const std::string good = R"(, "Kind": 2, "Label": "~/C/Gems/Count:OrvanEngine.UI.Text", "Target": "~/C/Gems/Icon:RectTransform")";
    const auto level = [](const std::string& fields) {
        return R"({"m_Name": "Level", "components": [{"class": "MonoBehaviour", "script": "Game.PlayerLevelBar", "Label": "a", "Target": "b")" + fields + "}]}";
    };
    struct Case
    {
        std::string prefab;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {R"({"m_Name": "Hud", "children": [)" + counter(good) + "]}", ""},
        {R"({"m_Name": "Hud", "children": [)" + counter(R"(, "Kind": 0, "Label": "a", "Target": "b")") + "]}",
         "Hud/Gems: Game.CurrencyCounter Kind: not a currency kind (a whole number from 1 to 6)"},
        {R"({"m_Name": "Hud", "children": [)" + counter(R"(, "Kind": 7, "Label": "a", "Target": "b")") + "]}",
         "Hud/Gems: Game.CurrencyCounter Kind: not a currency kind (a whole number from 1 to 6)"},
        {R"({"m_Name": "Hud", "children": [)" + counter(R"(, "Kind": "2", "Label": "a", "Target": "b")") + "]}",
         "Hud/Gems: Game.CurrencyCounter Kind: not a currency kind (a whole number from 1 to 6)"},
        {R"({"m_Name": "Hud", "children": [)" + counter(R"(, "Label": "a", "Target": "b")") + "]}",
         "Hud/Gems: Game.CurrencyCounter Kind: not a currency kind (a whole number from 1 to 6)"},
        {R"({"m_Name": "Hud", "children": [)" + counter(R"(, "Kind": 2, "Target": "b")") + "]}", "Hud/Gems: Game.CurrencyCounter Label: missing (the counter's text)"},
        {R"({"m_Name": "Hud", "children": [)" + counter(R"(, "Kind": 2, "Label": "a", "Target": "")") + "]}",
         "Hud/Gems: Game.CurrencyCounter Target: missing (the counter's icons' landing point)"},
        {R"({"m_Name": "Hud", "children": [{"m_Name": "Panel", "children": [)" + counter(good) + "]}, " + counter(good) + "]}",
         "Hud/Gems: Game.CurrencyCounter Kind: a second counter of kind 2"},
        {R"({"m_Name": "Hud", "children": [)" + level(R"(, "Kind": 3, "ExperienceBar": "c", "LevelText": "a")") + "]}", ""},
        {R"({"m_Name": "Hud", "children": [)" + level(R"(, "Kind": 2, "ExperienceBar": "c", "LevelText": "a")") + "]}",
         "Hud/Level: Game.PlayerLevelBar Kind: the level bar shows experience (kind 3)"},
        {R"({"m_Name": "Hud", "children": [)" + level(R"(, "Kind": 3, "LevelText": "a")") + "]}",
         "Hud/Level: Game.PlayerLevelBar ExperienceBar: missing (the level bar's experience bar)"},
        {R"({"m_Name": "Hud", "children": [)" + level(R"(, "Kind": 3, "ExperienceBar": "c", "LevelText": "")") + "]}",
         "Hud/Level: Game.PlayerLevelBar LevelText: missing (the level bar's level text)"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Ui/Hud.prefab.json", c.prefab, reason), *c.reason == 0) << c.prefab;
        EXPECT_EQ(reason, c.reason) << c.prefab;
    }
}

// The HUD's shop button look needs each of its references, and the alert settings a level that can be reached,
// floors that can be entered and runs that have an id: each refused naming its field.
TEST(DataBuild, TheHudsShopButtonAndItsAlertSettingsAreRefusedWithoutWhatTheyNeed)
{
    const std::vector<std::string> fields = {"ShopButton", "ShopGroup", "ShopIcon", "ShopBackground", "ShopBadge", "ShopAlertSprite"};
    const auto hud = [&](const std::string& without) {
        std::string prefab = R"({"m_Name": "Hud", "components": [{"class": "MonoBehaviour", "script": "Game.HudController")";
        for (const std::string& f : fields)
            if (f != without)
                prefab += ", \"" + f + "\": \"~/x\"";
        return prefab + "}]}";
    };
    std::string reason;
    EXPECT_TRUE(CheckGameData("Ui/Hud.prefab.json", hud(""), reason)) << reason;
    const char* what[] = {"the shop button", "the shop button's canvas group", "the shop button's icon", "the shop button's second graphic",
                          "the shop button's badge", "the shop button's alert icon"};
    for (size_t i = 0; i < fields.size(); ++i)
    {
        reason.clear();
        EXPECT_FALSE(CheckGameData("Ui/Hud.prefab.json", hud(fields[i]), reason)) << fields[i];
        EXPECT_EQ(reason, "components: Game.HudController " + fields[i] + ": missing (" + what[i] + ")");
    }
    struct Case
    {
        const char* bytes;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {R"({"shopUnlockLevel": 5, "alertFloors": [{"floor": 3}], "alertRuns": ["survival"], "firstAlertSwitch": false, "offerAlertSwitch": true})", ""},
        {R"({})", ""},
        {R"({"shopUnlockLevel": 0})", "shopUnlockLevel is 0, not a level from 1 to 1000"},
        {R"({"shopUnlockLevel": 5.5})", "shopUnlockLevel is 5.5, not a whole number"},
        {R"({"alertFloors": [{"floor": 3}, {"floor": 0}]})", "alertFloors[1].floor is 0, not a floor number (1 or more)"},
        {R"({"alertFloors": [{"level": 3}]})", "alertFloors[0].floor is missing or not a whole number"},
        {R"({"alertFloors": 3})", "alertFloors is 3, not a list"},
        {R"({"alertRuns": ["survival", 4]})", "alertRuns[1] is 4, not a mode run's id"},
        {R"({"alertRuns": [""]})", "alertRuns[0] is empty, not a mode run's id"},
        {R"({"offerAlertSwitch": 1})", "offerAlertSwitch is 1, not true or false"},
    };
    for (const Case& c : cases)
    {
        reason.clear();
        EXPECT_EQ(CheckGameData("Config/HudAlerts.json", c.bytes, reason), *c.reason == 0) << c.bytes;
        EXPECT_EQ(reason, c.reason) << c.bytes;
    }
}

// The achievement table: every refusal names the row and the field.
TEST(DataBuild, AchievementRowsNameAKeyOnceAKnownMeasureAndATarget)
{
    std::string reason;
    struct Case
    {
        const char* rows;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {R"({"key": "a", "platformId": "p.a", "measure": "floor", "target": 5}, {"key": "b", "measure": "kills", "target": 1})", ""},
        {R"({"key": "", "measure": "floor", "target": 5})", "achievements[0].key is missing or empty"},
        {R"({"key": "a", "measure": "floor", "target": 5}, {"key": "a", "measure": "level", "target": 2})", "achievements[1].key a is listed twice"},
        {R"({"key": "a", "platformId": 3, "measure": "floor", "target": 5})", "achievements[0].platformId is 3, not a text"},
        {R"({"key": "a", "measure": "gold", "target": 5})", "achievements[0].measure is \"gold\", not floor, level, kills or defeats"},
        {R"({"key": "a", "measure": "floor", "target": 0})", "achievements[0].target is 0, not a whole number of 1 or more"},
        {R"({"key": "a", "measure": "floor"})", "achievements[0].target is missing, not a whole number of 1 or more"},
    };
    for (const Case& c : cases)
    {
        reason.clear();
        EXPECT_EQ(CheckGameData("Config/Achievements.json", std::string(R"({"achievements": [)") + c.rows + "]}", reason), *c.reason == 0) << c.rows;
        EXPECT_EQ(reason, c.reason) << c.rows;
    }
    reason.clear();
    EXPECT_FALSE(CheckGameData("Config/Achievements.json", R"({"list": []})", reason));
    EXPECT_EQ(reason, "achievements is missing or not a list");
}

// Where the achievement table and the common sheet enter: the highest level, each measure's
// text in the English table, and the status cell's sprites.
TEST(DataBuild, AchievementLevelsMeasureTextsAndStatusSpritesAreRefusedByField)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("achievement-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Localization");
    std::ofstream(root / "Localization" / "en.json") << R"({"achievements.measure.floor": "Reach floor $count$"})";
    struct Case
    {
        const char* table;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {R"({"highestLevel": 3, "achievements": [{"key": "a", "measure": "floor", "target": 5}]})", ""},
        {R"({"achievements": [{"key": "a", "measure": "floor", "target": 5}]})", ""},
        {R"({"highestLevel": 0, "achievements": []})", "highestLevel is 0, not a whole number from 1 to 100"},
        {R"({"highestLevel": 101, "achievements": []})", "highestLevel is 101, not a whole number from 1 to 100"},
        {R"({"highestLevel": "3", "achievements": []})", "highestLevel is \"3\", not a whole number from 1 to 100"},
        // A measure the screen cannot name shows its raw key.
        {R"({"achievements": [{"key": "a", "measure": "floor", "target": 5}, {"key": "b", "measure": "kills", "target": 9}]})",
         "achievements[1].measure: kills has no text 'achievements.measure.kills' in Localization/en.json"},
    };
    std::string reason;
    for (const Case& c : cases)
    {
        reason.clear();
        EXPECT_EQ(CheckGameData("Config/Achievements.json", c.table, reason, root.string()), *c.reason == 0) << c.table;
        EXPECT_EQ(reason, c.reason) << c.table;
    }
    std::filesystem::remove_all(root);

    const std::string sample = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    const auto read = [&](const std::string& relative) {
        std::ifstream in(sample + "/" + relative, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    reason.clear();
    EXPECT_TRUE(CheckGameData("Config/Achievements.json", read("Config/Achievements.json"), reason, sample)) << reason;
    const std::string sheet = read("Sheets/MainSheet.sheet.json");
    EXPECT_TRUE(CheckGameData("Sheets/MainSheet.sheet.json", sheet, reason, sample)) << reason;
    // Each sprite the game names in code on the main sheet, renamed away.
    const std::pair<const char*, const char*> shown[] = {{"status_frame_d", "the status cell"},
                                                         {"medal", "the floor map's cell"},
                                                         {"key", "the floor map's cell"},
                                                         {"level_locked", "the floor map's cell"}};
    for (const auto& [name, shower] : shown)
    {
        const std::string entry = std::string("\"name\": \"") + name + "\"";
        std::string renamed = sheet;
        ASSERT_NE(renamed.find(entry), std::string::npos) << name;
        renamed.replace(renamed.find(entry), entry.size(), std::string("\"name\": \"") + name + "_renamed\"");
        reason.clear();
        EXPECT_FALSE(CheckGameData("Sheets/MainSheet.sheet.json", renamed, reason, sample)) << name;
        EXPECT_EQ(reason, std::string("sprites: no sprite '") + name + "', which " + shower + " shows");
    }
    // The competition feed's icons and medals on the social sheet likewise.
    const std::string social = read("Sheets/SocialSheet.sheet.json");
    reason.clear();
    EXPECT_TRUE(CheckGameData("Sheets/SocialSheet.sheet.json", social, reason, sample)) << reason;
    for (const char* name : {"\"feed.flag\"", "\"medal.silver\""})
    {
        std::string without = social;
        ASSERT_NE(without.find(name), std::string::npos) << name;
        without.replace(without.find(name), std::strlen(name), "\"other\"");
        EXPECT_FALSE(CheckGameData("Sheets/SocialSheet.sheet.json", without, reason, sample)) << name;
        EXPECT_EQ(reason, "sprites: no sprite '" + std::string(name).substr(1, std::strlen(name) - 2) + "', which the competition feed shows");
    }
}

// The rivals' milestones: refused without a milestone, with a kind that has no sprite, or a
// sprite the social sheet lacks; the sample's table passes.
TEST(DataBuild, RankMilestonesNeedAMilestoneAndASpriteForEachKind)
{
    const std::string sample = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    struct Case
    {
        const char* table;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {R"({"milestones": [{"threshold": 0, "kind": 1}], "milestoneKindSprites": [{"kind": 1, "sprite": "medal.gold"}]})", ""},
        {R"({"milestones": [], "milestoneKindSprites": []})", "milestones is missing, not a list or empty"},
        {R"({"milestoneKindSprites": []})", "milestones is missing, not a list or empty"},
        {R"({"milestones": [{"threshold": 0, "kind": 1}]})", "milestoneKindSprites is missing or not a list"},
        // Kind 2 is used but only kind 1 has a sprite.
        {R"({"milestones": [{"threshold": 0, "kind": 1}, {"threshold": 5, "kind": 2}], "milestoneKindSprites": [{"kind": 1, "sprite": "medal.gold"}]})",
         "milestones[1].kind is 2, which has no sprite in milestoneKindSprites"},
        {R"({"milestones": [{"threshold": "5", "kind": 1}], "milestoneKindSprites": [{"kind": 1, "sprite": "medal.gold"}]})",
         "milestones[0].threshold is \"5\", not a number"},
        {R"({"milestones": [{"threshold": 0, "kind": 1}], "milestoneKindSprites": [{"kind": 1, "sprite": "medal.tin"}]})",
         "milestoneKindSprites[0].sprite: 'medal.tin' is not a sprite of Sheets/SocialSheet.sheet.json"},
        {R"({"milestones": [{"threshold": 0, "kind": 1}], "milestoneKindSprites": [{"kind": "1", "sprite": "medal.gold"}]})",
         "milestoneKindSprites[0] is not a whole kind and a sprite name"},
    };
    std::string reason;
    for (const Case& c : cases)
    {
        reason.clear();
        EXPECT_EQ(CheckGameData("Config/RankMilestones.json", c.table, reason, sample), *c.reason == 0) << c.table;
        EXPECT_EQ(reason, c.reason) << c.table;
    }
    std::ifstream in(sample + "/Config/RankMilestones.json", std::ios::binary);
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    reason.clear();
    EXPECT_TRUE(CheckGameData("Config/RankMilestones.json", table, reason, sample)) << reason;
}

// The item catalogue: refused by field for a tab key without a layout, an item the tables
// lack, a title the English table lacks and a floor below 1; the sample's table passes.
TEST(DataBuild, ItemCatalogKeysNeedALayoutOfKnownItemsAndTexts)
{
    const std::string sample = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    const std::string layout = R"({"key": 1, "title": "catalog.key.weapons", "items": ["sword_iron"]})";
    struct Case
    {
        std::string table;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {R"({"tabs": [[1], [], []], "layouts": [)" + layout + R"(], "requiredFloors": [{"key": 1, "floor": 2}]})", ""},
        {R"({"tabs": [[1, 5], [], []], "layouts": [)" + layout + "]}", "tabs[0][1] is 5, a catalogue key without a layout"},
        {R"({"tabs": [[1], []], "layouts": [)" + layout + "]}", "tabs is missing or not three lists"},
        {R"({"tabs": [[1], [], []], "layouts": [{"key": 1, "title": "catalog.key.weapons", "items": ["sword_gold"]}]})",
         "layouts[0].items[0] is \"sword_gold\", no item of Config/Items1.tsv, Items2.tsv or Items3.tsv"},
        {R"({"tabs": [[1], [], []], "layouts": [{"key": 1, "title": "catalog.nothing", "items": []}]})",
         "layouts[0].title is \"catalog.nothing\", not a text of Localization/en.json"},
        {R"({"tabs": [[1], [], []], "layouts": [)" + layout + "," + layout + "]}", "layouts[1].key 1 is listed twice"},
        {R"({"tabs": [[1], [], []], "layouts": [)" + layout + R"(], "requiredFloors": [{"key": 1, "floor": 0}]})",
         "requiredFloors[0].floor is 0, not a floor number of 1 or more"},
        {R"({"tabs": [[1], [], []], "layouts": [)" + layout + R"(], "requiredFloors": [{"key": 3, "floor": 2}]})",
         "requiredFloors[0].key is missing or a catalogue key without a layout"},
    };
    std::string reason;
    for (const Case& c : cases)
    {
        reason.clear();
        EXPECT_EQ(CheckGameData("Config/ItemCatalog.json", c.table, reason, sample), *c.reason == 0) << c.table;
        EXPECT_EQ(reason, c.reason) << c.table;
    }
    std::ifstream in(sample + "/Config/ItemCatalog.json", std::ios::binary);
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    reason.clear();
    EXPECT_TRUE(CheckGameData("Config/ItemCatalog.json", table, reason, sample)) << reason;
}

// The grouped reward types: refused by field for a missing list, a type that is no whole number
// from 1 to 999, a type listed twice, in one list or across both, and a type the board does not
// count on that list's badge; the sample's table passes.
TEST(DataBuild, RewardTargetsListWholeTypesEachOnce)
{
    const std::string sample = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    struct Case
    {
        const char* table;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {R"({"firstTypes": [6, 8], "groupedTypes": [7]})", ""},
        {R"({"firstTypes": [], "groupedTypes": []})", ""},
        {R"({"groupedTypes": [7]})", "firstTypes is missing or not a list"},
        {R"({"firstTypes": [6], "groupedTypes": 7})", "groupedTypes is missing or not a list"},
        {R"({"firstTypes": [6.5], "groupedTypes": []})", "firstTypes[0] is 6.5, not a reward type from 1 to 999"},
        {R"({"firstTypes": [6], "groupedTypes": [0]})", "groupedTypes[0] is 0, not a reward type from 1 to 999"},
        {R"({"firstTypes": [1000], "groupedTypes": []})", "firstTypes[0] is 1000, not a reward type from 1 to 999"},
        {R"({"firstTypes": ["6"], "groupedTypes": []})", "firstTypes[0] is \"6\", not a reward type from 1 to 999"},
        {R"({"firstTypes": [6, 6], "groupedTypes": []})", "firstTypes[1]: the type 6 is listed twice"},
        {R"({"firstTypes": [6, 8], "groupedTypes": [7, 8]})", "groupedTypes[1]: the type 8 is listed twice"},
        {R"({"firstTypes": [7, 8], "groupedTypes": [9]})", "firstTypes[0]: the type 7 is no chest the HUD's board counts on badge 2 (the interval chests 6, 8)"},
        {R"({"firstTypes": [6], "groupedTypes": [9, 12]})", "groupedTypes[1]: the type 12 is no chest the HUD's board counts on badge 1 (the listed chests 7, 9)"},
    };
    std::string reason;
    for (const Case& c : cases)
    {
        reason.clear();
        EXPECT_EQ(CheckGameData("Config/RewardTargets.json", c.table, reason, sample), *c.reason == 0) << c.table;
        EXPECT_EQ(reason, c.reason) << c.table;
    }
    std::ifstream in(sample + "/Config/RewardTargets.json", std::ios::binary);
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(table.empty());
    reason.clear();
    EXPECT_TRUE(CheckGameData("Config/RewardTargets.json", table, reason, sample)) << reason;
}

// The promotion events' screen fields: text keys of the English table, info row icons of their
// sheets, a badge kind of 0 or 1, each refusal naming the field.
TEST(DataBuild, PromotionEventScreensNameKnownTextsAndSprites)
{
    const std::string root = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    const auto events = [](const std::string& fields) { return R"({"events": [{"key": "e", "timing": "Fixed")" + fields + "}]}"; };
    struct Case
    {
        const char* fields;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {R"(, "title": "event.first_week.title", "rows": [{"icon": "Shop/currency_2", "text": "event.first_week.row1"}], "badgeKind": 1)", ""},
        {"", ""},
        {R"(, "title": "no.such.key")", "events[0].title: 'no.such.key' is not a text of Localization/en.json"},
        {R"(, "goals": [{"stat": "stat.kills", "title": 4}])", "events[0].goals[0].title: 4 is not a text key"},
        {R"(, "rows": [{"icon": "Shop/currency_2"}])", "events[0].rows[0].text: an info row needs a text key"},
        {R"(, "rows": [{"icon": "Shop/no_such_sprite", "text": "event.first_week.row1"}])",
         "events[0].rows[0].icon: 'no_such_sprite' is not a sprite of Sheets/Shop.sheet.json"},
        {R"(, "rows": [{"icon": "currency_2", "text": "event.first_week.row1"}])", "events[0].rows[0].icon: \"currency_2\" is not SHEET/SPRITE"},
        {R"(, "badgeKind": 2)", "events[0].badgeKind: 2 is not 0 (the badge's second slot) or 1 (its main slot)"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/PromotionEvents.json", events(c.fields), reason, root), *c.reason == 0) << c.fields;
        EXPECT_EQ(reason, c.reason) << c.fields;
    }
}

// An echo pulse is refused without the graphic it echoes, and a pulse or a scale punch with a scale,
// a time or a curve it cannot run, naming the object and the field.
TEST(DataBuild, APulseEchoesAGraphicAndAScalePunchHasASizeAndTimes)
{
    const auto on = [](const char* script, const std::string& fields) {
        return std::string(R"({"m_Name": "Hud", "children": [{"m_Name": "Coins", "components": [{"class": "MonoBehaviour", "script": ")") + script + "\"" +
               fields + "}]}]}";
    };
    struct Case
    {
        std::string prefab;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {on("Game.UiPulse", R"(, "SourceImage": "~/Coins:OrvanEngine.UI.Image", "Scale": 1.3, "Duration": 1.5, "Gap": 0.2, "EasingKind": 5)"), ""},
        {on("Game.UiPulse", R"(, "SourceText": "~/Coins/Count:OrvanEngine.UI.Text")"), ""},
        {on("Game.UiPulse", R"(, "SourceImage": "")"), "Hud/Coins: Game.UiPulse SourceImage: missing (the image it echoes, or a SourceText)"},
        {on("Game.UiPulse", R"(, "SourceImage": "a", "EasingKind": 21)"), "Hud/Coins: Game.UiPulse EasingKind: not an easing curve (a whole number from 0 to 20)"},
        {on("Game.UiPulse", R"(, "SourceImage": "a", "Scale": 0)"), "Hud/Coins: Game.UiPulse Scale: 0.000000 (a size above 0, at most 100)"},
        {on("Game.UiPulse", R"(, "SourceImage": "a", "Scale": "big")"), "Hud/Coins: Game.UiPulse Scale: not a number (a size above 0, at most 100)"},
        {on("Game.UiPulse", R"(, "SourceImage": "a", "Duration": 0)"), "Hud/Coins: Game.UiPulse Duration: not a time above 0 s (at most an hour)"},
        {on("Game.UiPulse", R"(, "SourceImage": "a", "Gap": -0.1)"), "Hud/Coins: Game.UiPulse Gap: not a time from 0 s (at most an hour)"},
        {on("Game.ScalePunch", R"(, "Scale": 1.3, "Duration": 1.5, "Pause": 0)"), ""},
        {on("Game.ScalePunch", R"(, "Scale": -1)"), "Hud/Coins: Game.ScalePunch Scale: -1.000000 (a size above 0, at most 100)"},
        {on("Game.ScalePunch", R"(, "Duration": 1e9)"), "Hud/Coins: Game.ScalePunch Duration: not a time above 0 s (at most an hour)"},
        {on("Game.ScalePunch", R"(, "Pause": -1)"), "Hud/Coins: Game.ScalePunch Pause: not a time from 0 s (at most an hour)"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Ui/Hud.prefab.json", c.prefab, reason), *c.reason == 0) << c.prefab;
        EXPECT_EQ(reason, c.reason) << c.prefab;
    }
}

// The floor table's price column is refused unless it holds whole coins from 0, naming the line and the cell.
TEST(DataBuild, AFloorsPriceIsAWholeNumberOfCoinsFromZero)
{
    struct Case
    {
        const char* price;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {"250", ""},
        {"0", ""},
        {"", ""},   // no price: the floor is not sold
        {"-5", "line 2, cell 4 (price): '-5' is not a whole number of coins from 0"},
        {"2.5", "line 2, cell 4 (price): '2.5' is not a whole number of coins from 0"},
        {"9999999999", "line 2, cell 4 (price): '9999999999' is not a whole number of coins from 0"},
        {"lots", "line 2, cell 4 (price): 'lots' is not a whole number of coins from 0"},
    };
    for (const Case& c : cases)
    {
        // The row's further cells up to its required level and map piece are empty.
        const std::string table = std::string("# id\tname\tvalue A\tvalue B\n") + "floor_1\tfloor.floor_1.name\t1\t" + c.price + "\t0" +
                                  std::string(14, '\t') + "\t1\tCryptGate\n";
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/Floors.tsv", table, reason), *c.reason == 0) << c.price;
        EXPECT_EQ(reason, c.reason) << c.price;
    }
}

// The level threshold table holds one row a level from 1, its thresholds rising, up to the balance's
// level cap beside it (the member's default without one): a level above the table's end would pay no reward.
TEST(DataBuild, TheLevelThresholdsRiseLevelByLevelUpToTheBalancesLevelCap)
{
    const std::string root = ::testing::TempDir() + "/level-thresholds-" + std::to_string(getpid());
    std::filesystem::create_directories(root + "/Config");
    std::ofstream(root + "/Config/GameConfig9.json") << R"({"Balance": {"PlayerLevelCap": 3}})";
    struct Case
    {
        const char* table;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {"# level\tthreshold\tvalue\n1\t100\t1\n2\t250\t2\n3\t500\t3\n", ""},
        {"1\t100\t1\n2\t250\t2\n",
         "the table ends at level 2, short of the balance's PlayerLevelCap 3 (Config/GameConfig9.json): the levels above it would pay no level reward"},
        {"1\t100\t1\n3\t250\t2\n", "line 2, cell 1 (level): '3' is not level 2, the one after the row before"},
        {"1\t100\t1\n2\t90\t2\n", "line 2, cell 2 (threshold): '90' is not a number above the row before's 100"},
        {"1\t100\t1\n2\tnan\t2\n", "line 2, cell 2 (threshold): 'nan' is not a number above the row before's 100"},
        {"1\t100\t1\n2\t250\t2\n3\t500\tmany\n", "line 3, cell 3 (value): 'many' is not a whole number"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/LevelThresholds.tsv", c.table, reason, root), *c.reason == 0) << c.table;
        EXPECT_EQ(reason, c.reason) << c.table;
    }
    std::string reason;
    EXPECT_FALSE(CheckGameData("Config/LevelThresholds.tsv", cases[0].table, reason)) << "no balance beside it: the default cap of 50";
    EXPECT_EQ(reason, "the table ends at level 3, short of the balance's PlayerLevelCap 50 (its default): the levels above it would pay no level reward");
    std::filesystem::remove_all(root);
}

// Window 31 as shipped passes; without its message icon or one of its two sprites it is refused by field.
TEST(DataBuild, TheLoadingWindowWithoutItsMessageIconOrASpriteIsRefusedByField)
{
    const std::string relative = "Menus/Window31.prefab.json";
    std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/" + relative);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string reason;
    EXPECT_TRUE(CheckGameData(relative, shipped, reason)) << reason;
    const std::string parts[] = {"MessageIcon", "FlagIconSprite", "MessageIconSprite"};
    for (const std::string& missing : parts)
    {
        std::string fields;
        for (const std::string& p : parts)
            if (p != missing)
                fields += ", \"" + p + "\": \"~/" + p + "\"";
        const std::string prefab = "{\"components\": [{\"class\": \"MonoBehaviour\", \"script\": \"Game.LevelProgressBar\"" + fields + "}]}";
        reason.clear();
        EXPECT_FALSE(CheckGameData(relative, prefab, reason)) << prefab;
        EXPECT_EQ(reason, "components[0]." + missing + ": the loading window needs its " + missing) << prefab;
    }
}

// The weekday bonuses as shipped pass; a flag other than true or empty and a multiplier that is no number above 0
// a float holds (NaN, infinite, negative, 0, too large, a word) are refused by line, cell and field.
TEST(DataBuild, TheWeekdayBonusesRefuseAFlagNotTrueAndAMultiplierNotAPositiveNumber)
{
    std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/Config/WeekdayBonuses.tsv");
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string reason;
    EXPECT_TRUE(CheckGameData("Config/WeekdayBonuses.tsv", shipped, reason)) << reason;
    struct Case
    {
        const char* table;
        const char* reason; // empty: it passes
    };
    const Case cases[] = {
        {"a\tTRUE\t\t\t\t\t\ttrue\t1.5\t\t2\n\tnonsense\n", ""},
        {"a\ttrue\n", ""},
        {"a\tyes\n", "line 1, cell 2 (monday): 'yes' is not true or empty"},
        {"a\t\t\t\t\t\t\tfalse\n", "line 1, cell 8 (sunday): 'false' is not true or empty"},
        {"a\ttrue\t\t\t\t\t\t\tnan\n", "line 1, cell 9 (multiplier A): 'nan' is not a number above 0 (empty: 1)"},
        {"a\ttrue\t\t\t\t\t\t\t1\tinf\n", "line 1, cell 10 (multiplier B): 'inf' is not a number above 0 (empty: 1)"},
        {"a\ttrue\t\t\t\t\t\t\t1\t1\t-2\n", "line 1, cell 11 (multiplier C): '-2' is not a number above 0 (empty: 1)"},
        {"a\ttrue\t\t\t\t\t\t\t0\n", "line 1, cell 9 (multiplier A): '0' is not a number above 0 (empty: 1)"},
        {"a\ttrue\t\t\t\t\t\t\t1e39\n", "line 1, cell 9 (multiplier A): '1e39' is not a number above 0 (empty: 1)"},
        {"# key\n\na\ttrue\t\t\t\t\t\t\tdouble\n", "line 3, cell 9 (multiplier A): 'double' is not a number above 0 (empty: 1)"},
    };
    for (const Case& c : cases)
    {
        reason.clear();
        EXPECT_EQ(CheckGameData("Config/WeekdayBonuses.tsv", c.table, reason), *c.reason == 0) << c.table;
        EXPECT_EQ(reason, c.reason) << c.table;
    }
}

// What the layout sets, the floor clear's and kill tables drop: copies of the shipped configuration, each
// with one name changed after its anchors, against the shipped resources. A listed kind needs a group the
// item catalogue fills, any other kind its table, whose entries something grants.
TEST(DataBuild, ADropTableNamingAKindOrEntryTheGameCannotDrawIsRefusedByItsField)
{
    const std::string sample = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    std::ifstream in(sample + "/Config/GameConfig9.json", std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case
    {
        std::vector<const char*> anchors;
        const char* from;
        const char* to;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {{}, "", "", ""},
        {{"\"IndexedTable2\""}, "\"Energy\"", "\"Equipment\"",
         "AreaLayouts.IndexedTable2.Entries[0].Name: Equipment is a listed kind (Config/Kinds.tsv), drawn from the item catalogue's "
         "group of kind 6, and no item of Config/Items1-3.tsv is in such a group"},
        {{"\"IndexedTable2\""}, "\"Energy\"", "\"10\"",
         "AreaLayouts.IndexedTable2.Entries[0].Name: Potion is a listed kind (Config/Kinds.tsv), drawn from the item catalogue's "
         "group of kind 10, and no item of Config/Items1-3.tsv is in such a group"},
        {{"\"SpecialTable1\""}, "\"Chest\"", "\"Bogus\"", "AreaLayouts.SpecialTable1.Entries[1].Name: 'Bogus' is no content kind"},
        {{"\"RunTable\""}, "\"Coins\"", "\"Gems\"",
         "AreaLayouts.TablesByKind.Gems: no table for the content kind Gems, which AreaLayouts.RunTable.Entries[0].Name drops"},
        {{"\"TablesByKind\"", "\"Chest\""}, "\"chest.wood\"", "\"chest.iron\"",
         "AreaLayouts.TablesByKind.Chest.Entries[0].Name: 'chest.iron' is no content definition, item of the catalogue or character "
         "prototype, so nothing is granted"},
        {{"\"TablesByKind\"", "\"Chest\""}, "\"chest.wood\"", "\"sword_iron\"", ""},
        {{"\"TablesByKind\"", "\"Chest\""}, "\"chest.wood\"", "\"wolf\"", ""},
        {{"\"TablesByKind\"", "\"Chest\""}, "\"chest.wood\"", "\"hero_warden\"", ""},
    };
    const auto changed = [&](const Case& c) {
        std::string copy = shipped;
        size_t at = 0;
        for (const char* anchor : c.anchors)
            at = copy.find(anchor, at);
        at = at == std::string::npos ? at : copy.find(c.from, at);
        if (*c.from && at != std::string::npos)
            copy.replace(at, std::strlen(c.from), c.to);
        return copy;
    };
    for (const Case& c : cases)
    {
        const std::string copy = changed(c);
        ASSERT_TRUE(*c.from == 0 || copy != shipped) << c.from << " is not where the case looks";
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/GameConfig9.json", copy, reason, sample), *c.reason == 0) << c.to;
        EXPECT_EQ(reason, c.reason) << c.to;
    }

    // A listed kind the catalogue fills a group of is drawn from it: Coins listed beside an item table
    // whose only item is a weapon (group 1, Coins' number), refused once that item is in no group.
    const std::string root = ::testing::TempDir() + "/drop-tables-" + std::to_string(getpid());
    std::filesystem::create_directories(root + "/Config");
    std::ofstream(root + "/Config/Kinds.tsv") << "# kind\tcategory\nCoins\tItem\nChest\tReward\n";
    const std::string passes = changed({{"\"TablesByKind\"", "\"Chest\""}, "\"chest.wood\"", "\"sword_iron\"", ""});
    for (const char* group : {"Weapons", "None"})
    {
        std::ofstream(root + "/Config/Items1.tsv") << "# id\tname\ttype\tattributes\tsprite\tresources\tdefinition\tmodifiers\tgroup\n"
                                                  << "sword_iron\titem.sword\tWeapon\t\tsword\t\t1\t\t" << group << "\n";
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/GameConfig9.json", passes, reason, root), std::string(group) == "Weapons") << group;
        EXPECT_EQ(reason, std::string(group) == "Weapons" ? ""
                                                         : "AreaLayouts.SpecialTable1.Entries[0].Name: Coins is a listed kind (Config/Kinds.tsv), "
                                                           "drawn from the item catalogue's group of kind 1, and no item of Config/Items1-3.tsv is in such a group")
            << group;
    }
    std::filesystem::remove_all(root);
}

// A numbered floor asks a player level the player can reach (1 to the balance's cap beside the table) and names
// its map piece, a prefab of MapPieces/ with the piece's behaviour; the other kinds need neither.
TEST(DataBuild, ANumberedFloorAsksAReachablePlayerLevelAndNamesAMapPieceThatExists)
{
    const std::string root = ::testing::TempDir() + "/floor-map-columns-" + std::to_string(getpid());
    std::filesystem::create_directories(root + "/MapPieces");
    std::filesystem::create_directories(root + "/Config");
    std::ofstream(root + "/Config/GameConfig9.json") << R"({"Balance": {"PlayerLevelCap": 30}})";
    std::ofstream(root + "/MapPieces/CryptGate.prefab.json") << R"({"components": [{"class": "MonoBehaviour", "script": "Game.DungeonLevelMapPiece"}]})";
    std::ofstream(root + "/MapPieces/Bare.prefab.json") << R"({"components": [{"class": "RectTransform"}]})";
    const std::string level = "line 2, cell 20 (required level of floor_1): '";
    const std::string range = "' is not a whole player level from 1 to 30 (the balance's PlayerLevelCap)";
    const std::string piece = "line 2, cell 21 (map piece of floor_1): ";
    struct Case
    {
        const char* kind;
        const char* level;
        const char* piece;
        std::string reason;   // empty: it passes
    };
    const Case cases[] = {
        {"Numbered", "1", "CryptGate", ""},
        {"", "30", "CryptGate", ""},   // no kind: a numbered floor
        {"Special", "", "", ""},
        {"BuiltIn", "", "", ""},
        {"", "31", "CryptGate", level + "31" + range},
        {"", "0", "CryptGate", level + "0" + range},
        {"", "-2", "CryptGate", level + "-2" + range},
        {"", "1.5", "CryptGate", level + "1.5" + range},
        {"", "lots", "CryptGate", level + "lots" + range},
        {"", "", "CryptGate", level + range},
        {"", "99999999999", "CryptGate", level + "99999999999" + range},
        {"", "1", "", piece + "a numbered floor needs the name of its map piece"},
        {"", "1", "Nope", piece + "no map piece 'Nope' (MapPieces/Nope.prefab.json)"},
        {"", "1", "../Menus/Window19", piece + "'../Menus/Window19' is not a map piece's name (letters, digits and '_')"},
        {"", "1", "Bare", piece + "MapPieces/Bare.prefab.json has no Game.DungeonLevelMapPiece"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> cells(21);
        cells[0] = "floor_1";
        cells[1] = "floor.floor_1.name";
        cells[3] = "150";
        cells[11] = c.kind;
        cells[19] = c.level;
        cells[20] = c.piece;
        std::string table = "# id\tname key\n";
        for (size_t k = 0; k < cells.size(); ++k)
            table += (k ? "\t" : "") + cells[k];
        table += "\n";
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/Floors.tsv", table, reason, root), c.reason.empty()) << c.kind << " " << c.level << " " << c.piece;
        EXPECT_EQ(reason, c.reason) << c.kind << " " << c.level << " " << c.piece;
    }
    // Without the resources beside it the cap is the member's default and no prefab is looked for.
    std::string reason;
    const std::string far = std::string("floor_1\tn") + std::string(17, '\t') + "\t51\tAnyName\n";
    EXPECT_FALSE(CheckGameData("Config/Floors.tsv", far, reason));
    EXPECT_EQ(reason, "line 1, cell 20 (required level of floor_1): '51' is not a whole player level from 1 to 50 (PlayerLevelCap's default)");
    const std::string near = std::string("floor_1\tn") + std::string(17, '\t') + "\t50\tAnyName\n";
    EXPECT_TRUE(CheckGameData("Config/Floors.tsv", near, reason)) << reason;
    std::filesystem::remove_all(root);
}

// A floor's own view preset must be a key of the scene camera's preset table beside it.
TEST(DataBuild, AFloorsViewPresetIsOneOfTheSceneCamerasPresets)
{
    const std::string root = ::testing::TempDir() + "/floor-view-presets-" + std::to_string(getpid());
    std::filesystem::create_directories(root + "/Prefabs");
    std::ofstream(root + "/Prefabs/SceneCamera.prefab.json")
        << R"({"m_Name": "SceneCamera", "components": [{"class": "MonoBehaviour", "script": "Game.ViewPresetTable", "presets": [{"key": "floor_view"}, {"key": "boss_view"}]}]})";
    std::filesystem::create_directories(root + "/MapPieces");
    std::ofstream(root + "/MapPieces/CryptGate.prefab.json") << R"({"components": [{"class": "MonoBehaviour", "script": "Game.DungeonLevelMapPiece"}]})";
    struct Case
    {
        const char* preset;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {"floor_view", ""},
        {"", ""},   // none of its own
        {"floor_veiw", "line 2, cell 7 (view preset of floor_1): 'floor_veiw' is not a preset of Prefabs/SceneCamera.prefab.json"},
    };
    for (const Case& c : cases)
    {
        const std::string table = std::string("# id\tname\tA\tB\tC\tD\tview preset\n") + "floor_1\tfloor.floor_1.name\t1\t0\t0\t0\t" + c.preset + "\tBeast" +
                                  std::string(11, '\t') + "\t1\tCryptGate\n";
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/Floors.tsv", table, reason, root), *c.reason == 0) << c.preset;
        EXPECT_EQ(reason, c.reason) << c.preset;
    }
    std::filesystem::remove_all(root);
}

// A language table carries every key the code names: the catalogue's and the
// presets' (a ceremony or popup preset without its text shows the raw key).
TEST(DataBuild, ALanguageTableWithoutAPresetsTextIsRefused)
{
    std::vector<std::string> keys = {
#define ORVAN_TEST_CATALOGUE_KEY(Field, Key, Text) Key,
        GAME_LOCALIZED_TEXT_DEFAULTS(ORVAN_TEST_CATALOGUE_KEY)
#undef ORVAN_TEST_CATALOGUE_KEY
        Game::ModeTierPanel::kTierLabelKey, Game::ModeTierPanel::kPointsLabelKey, Game::ModeTierPanel::kListLabelKey,
        Game::ModeTierPanel::kNewTierTitleKey, Game::ModeTierPanel::kNewTierTextKey, Game::ValueInfoContent::kTitleKey,
        Game::MainScreenController::kEntryTitleKey, Game::MainScreenController::kEntryTextKey,
        Game::MainScreenController::kClaimTitleKey, Game::MainScreenController::kClaimTextKey, Game::HeaderMenu::kStandingsKey, Game::HeaderMenu::kStandingsTextKey,
        Game::HeaderMenu::kClaimKey, Game::HeaderMenu::kProgressKey, Game::MainScreenController::kLevelUpTitleKey,
        Game::MainScreenController::kLevelUpTextKey, Game::FloorMapMenu::kPlayKey, Game::FloorMapMenu::kClearedKey, Game::FloorMapMenu::kUnlockKey,
        Game::FloorMapMenu::kLockedKey, Game::FloorMapMenu::kCoinsKey, Game::FloorMapMenu::kRequiresKey, Game::FloorMapMenu::kBonusSuffixKeys[0],
        Game::FloorMapMenu::kBonusSuffixKeys[1], Game::FloorMapMenu::kBonusSuffixKeys[2], Game::FloorMapMenu::kBonusEndKey,
    };
    for (const std::string& key : Game::PresetTextKeys())
        keys.push_back(key);
    for (const std::string& key : Game::HudTextKeys())
        keys.push_back(key);
    for (const char* key : Game::App::CompetitionFeedText::kKeys)
        keys.push_back(key);
    keys.push_back(Game::App::CompetitionFeedText::kFallbackKey);
    for (const std::string& key : Game::SpawnSlotTextKeys())
        keys.push_back(key);
    for (const std::string& key : Game::LoadingTipKeys())
        keys.push_back(key);
    const auto table = [&](const std::string& without) {
        std::string json = "{";
        for (const std::string& key : keys)
            if (key != without)
                json += (json.size() > 1 ? ", \"" : "\"") + key + "\": \"x\"";
        return json + "}";
    };
    struct Case
    {
        const char* without;
        const char* reason;   // empty: it passes
    };
    for (const Case& c : {Case{"", ""}, Case{"ceremony.12.title", "the text of \"ceremony.12.title\", which a ceremony or popup preset names, is missing"},
                          Case{"popup.static", "the text of \"popup.static\", which a ceremony or popup preset names, is missing"},
                          Case{"hud.level", "the text of \"hud.level\", which the HUD names, is missing"},
                          Case{"hud.count.tier.7", "the text of \"hud.count.tier.7\", which the HUD names, is missing"},
                          Case{"feed.floors", "the text of \"feed.floors\", which the competition feed names, is missing"},
                          Case{"feed.someone", "the text of \"feed.someone\", which the competition feed names, is missing"},
                          // The panel's own text and a spawn entry's name.
                          Case{"mode.tier.points", "the text of \"mode.tier.points\", which the game names, is missing"},
                          Case{"mode.tier.new.text", "the text of \"mode.tier.new.text\", which the game names, is missing"},
                          // The finished run's standings: their claim button.
                          Case{"competition.claim", "the text of \"competition.claim\", which the game names, is missing"},
                          // The main screen's offline coins (a preset built in code) and the floor map's lines.
                          Case{"mainscreen.offline.3.title", "the text of \"mainscreen.offline.3.title\", which a ceremony or popup preset names, is missing"},
                          Case{"mainscreen.offline.text", "the text of \"mainscreen.offline.text\", which a ceremony or popup preset names, is missing"},
                          Case{"floormap.requires", "the text of \"floormap.requires\", which the game names, is missing"},
                          Case{"mainscreen.levelup.text", "the text of \"mainscreen.levelup.text\", which the game names, is missing"},
                          Case{"spawnslots.capacity", "the text of \"spawnslots.capacity\", which the spawn slot panel names, is missing"},
                          Case{"stat.chests.title", "the text of \"stat.chests.title\", which the spawn slot panel names, is missing"},
                          // The first and the last of the loading window's tips.
                          Case{"tip.1", "the text of \"tip.1\", which the loading window's tips name, is missing"},
                          Case{"tip.24", "the text of \"tip.24\", which the loading window's tips name, is missing"}})
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Localization/en.json", table(c.without), reason), *c.reason == 0) << c.without;
        EXPECT_EQ(reason, c.reason) << c.without;
    }

    // Beside other tables: each carries the keys the others have, or the other language shows them raw.
    const std::string base = "/tmp/orvan-databuild-languages-" + std::to_string(static_cast<long>(getpid()));
    ASSERT_EQ(system(("rm -rf " + base + " && mkdir -p " + base + "/Localization").c_str()), 0);
    std::string en = table("");
    en.insert(en.size() - 1, ", \"notify.title\": \"The tower awaits\"");
    { std::ofstream(base + "/Localization/en.json") << en; }
    { std::ofstream(base + "/Localization/tr.json") << table(""); }
    std::string reason;
    EXPECT_TRUE(CheckGameData("Localization/en.json", en, reason, base)) << reason;
    EXPECT_FALSE(CheckGameData("Localization/tr.json", table(""), reason, base));
    EXPECT_EQ(reason, "the text of \"notify.title\", which Localization/en.json has, is missing");
    EXPECT_EQ(system(("rm -rf " + base).c_str()), 0);
}

// The sound table names only clips that are there and groups of its own sounds; a
// prefab's sound components name only groups and voices of that table, and a combat
// feedback view's rules only event keys and triggers of the model's controller.
TEST(DataBuild, SoundDataNamesOnlyWhatTheAudioTableHas)
{
    const std::string base = "/tmp/orvan-databuild-sounds-" + std::to_string(static_cast<long>(getpid()));
    const std::string root = base + "/Resources";
    ASSERT_EQ(system(("rm -rf " + base + " && mkdir -p " + root + "/Audio " + root + "/Config " + root + "/Animators").c_str()), 0);
    { std::ofstream(root + "/Audio/Tone.sound.json") << "{}"; }
    { std::ofstream(root + "/Animators/T.controller.json") << R"({"parameters": [{"name": "Attack", "type": "Trigger"}, {"name": "Death", "type": "Bool"}]})"; }
    const std::string animator = R"({"class": "Animator", "m_Controller": "Assets/Resources/Animators/T.controller.json"})";
    const auto feedback = [&](const char* rules) {
        return "{\"components\": [" + animator + R"(, {"class": "MonoBehaviour", "script": "Game.CombatFeedbackView", "rules": )" + rules + "}]}";
    };
    const std::string table = R"({"sounds": [{"id": 5, "clip": "Audio/Tone.sound"}], "groups": [{"id": 40, "sounds": [5]}]})";
    // A legacy view whose dive plays the groups given.
    const auto legacyDive = [](const std::string& groups) {
        return R"({"components": [{"class": "Animation", "m_Animations": ["Assets/Resources/Animations/Swarm/Hit.anim.json"]},
            {"class": "MonoBehaviour", "script": "Game.LegacyCombatView", "oneShots": [{"kind": 2, "clips": ["Hit"]}],
             "dive": {"diveClipKind": 2, "impactClipKind": 2, )" + groups + "}}]}";
    };
    { std::ofstream(root + "/Config/GameAudio.json") << table; }
    struct Case
    {
        const char* relative;
        std::string bytes;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {"Config/GameAudio.json", table, ""},
        {"Config/GameAudio.json", R"({"sounds": [{"id": 5, "clip": "Audio/Missing.sound"}]})", "sounds[0].clip: no sound description Audio/Missing.sound.json in the resources"},
        {"Config/GameAudio.json", R"({"sounds": [{"id": 5, "clip": "Audio/../Tone.sound"}]})", "sounds[0].clip: \"Audio/../Tone.sound\" is not \"Audio/<Name>.sound\""},
        {"Config/GameAudio.json", R"({"sounds": [{"id": 5, "clip": "Audio/Tone.sound"}, {"id": 5, "clip": "Audio/Tone.sound"}]})", "sounds[1].id: a 32-bit integer no other sound has"},
        {"Config/GameAudio.json", R"({"sounds": [{"id": 5, "clip": "Audio/Tone.sound", "volume": -1}]})", "sounds[0].volume: a finite number of at least 0"},
        {"Config/GameAudio.json", R"({"sounds": [], "groups": [{"id": 7, "sounds": [6]}]})", "groups[0].sounds: 6 is not a sound of the table"},
        {"Characters/a.prefab.json", R"({"components": [{"class": "MonoBehaviour", "script": "Game.CharacterSoundConfig", "deathGroup": 40}]})", ""},
        {"Characters/a.prefab.json", R"({"children": [{"components": [{"class": "MonoBehaviour", "script": "Game.CharacterSoundView", "deathGroup": 41}]}]})",
         "children.components (Game.CharacterSoundView).deathGroup: 41 is not a sound group of Config/GameAudio.json or Config/AudioGroupsData.json"},
        {"Characters/a.prefab.json", R"({"components": [{"class": "MonoBehaviour", "script": "Game.CharacterSoundView", "voices": [5, 11]}]})",
         "components (Game.CharacterSoundView).voices: 11 is not a sound of Config/GameAudio.json nor a SoundId member"},
        {"Ui/Hud.prefab.json", R"({"components": [{"class": "MonoBehaviour", "script": "Game.PlayerLevelBar", "Kind": 3, "Label": "a", "Target": "b",
             "ExperienceBar": "c", "LevelText": "a", "LevelUpSound": 41}]})",
         "components (Game.PlayerLevelBar).LevelUpSound: 41 is not a sound group of Config/GameAudio.json or Config/AudioGroupsData.json"},
        {"Characters/a.prefab.json", legacyDive(R"("impactSoundGroup": 40)"), ""},
        {"Characters/a.prefab.json", legacyDive(R"("secondSoundGroup": 41)"),
         "components (Game.LegacyCombatView).dive.secondSoundGroup: 41 is not a sound group of Config/GameAudio.json or Config/AudioGroupsData.json"},
        {"Characters/a.prefab.json", feedback(R"([{"key": 0, "trigger": 1}, {"key": -1, "trigger": 0}])"), ""},
        {"Characters/a.prefab.json", feedback(R"([{"key": 14, "trigger": 1}])"), "components (Game.CombatFeedbackView).rules[0].key: an event key from -1 to 13"},
        {"Characters/a.prefab.json", feedback(R"([{"key": 0, "trigger": 1}, {"key": 5, "trigger": 3}])"),
         "components (Game.CombatFeedbackView).rules[1].trigger: Death is not a trigger of the model's animator controller"},
        {"Characters/a.prefab.json", feedback(R"([{"key": 0, "trigger": 99}])"), "components (Game.CombatFeedbackView).rules[0].trigger: a combat trigger's number"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData(c.relative, c.bytes, reason, root), *c.reason == 0) << c.bytes;
        EXPECT_EQ(reason, c.reason) << c.bytes;
    }
    EXPECT_EQ(system(("rm -rf " + base).c_str()), 0);
}

// Window 1's slot cell as shipped passes; without any one of its parts, at the root or
// in a child, it is refused naming the part.
TEST(DataBuild, AnAbilitySlotCellWithoutOneOfItsPartsIsRefusedByField)
{
    const std::string relative = "Menus/Heroes/AbilitySlotCell.prefab.json";
    std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/" + relative);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(shipped.empty());
    std::string reason;
    EXPECT_TRUE(CheckGameData(relative, shipped, reason)) << reason;
    const std::string component = R"("class": "MonoBehaviour", "script": "Game.AbilitySlotCell")";
    const std::string all = R"("Button": "~/a", "LevelUpBadge": "~/a", "Background": "~", "Icon": "~/a", "EquippedMarker": "~/a", "NameText": "~/a",
        "LevelText": "~/a", "Group": "~", "OwnedOnly": "~/a", "LevelUpEnabled": "~/a", "Target": "~")";
    const struct
    {
        std::string prefab;
        const char* reason;
    } cases[] = {
        {"{\"components\": [{" + component + ", " + all + "}]}", ""},
        {"{\"components\": [{\"class\": \"CanvasGroup\"}, {" + component + ", \"Button\": \"~/a\"}]}",
         "components[1].LevelUpBadge: the ability slot cell needs its LevelUpBadge"},
        {"{\"components\": [{" + component + ", " + all.substr(0, all.find(R"("Target")")) + R"("Target": ""}]})", "components[0].Target: the ability slot cell needs its Target"},
        {"{\"children\": [{\"m_Name\": \"A\"}, {\"m_Name\": \"B\", \"components\": [{" + component + ", " + all.substr(0, all.find(R"("NameText")")) +
             all.substr(all.find(R"("LevelText")")) + "}]}]}",
         "children[1].components[0].NameText: the ability slot cell needs its NameText"},
    };
    for (const auto& c : cases)
    {
        reason.clear();
        EXPECT_EQ(CheckGameData(relative, c.prefab, reason), *c.reason == 0) << c.prefab;
        EXPECT_EQ(reason, c.reason) << c.prefab;
    }
}

// Content 35 as shipped passes; without its anchor or its label it is refused naming the part.
TEST(DataBuild, AScrollingTextWithoutItsAnchorOrLabelIsRefusedByField)
{
    const std::string relative = "Menus/Content35.prefab.json";
    std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/" + relative);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(shipped.find("Game.ScrollTextContent"), std::string::npos);
    std::string reason;
    EXPECT_TRUE(CheckGameData(relative, shipped, reason)) << reason;
    const std::string component = R"("class": "MonoBehaviour", "script": "Game.ScrollTextContent")";
    const struct
    {
        std::string prefab;
        const char* reason;
    } cases[] = {
        {"{\"components\": [{" + component + R"(, "Anchor": "~/a", "TextLabel": "~/b"}]})", ""},
        {"{\"components\": [{" + component + R"(, "TextLabel": "~/b"}]})", "components[0].Anchor: the scrolling text needs its Anchor"},
        {"{\"components\": [{\"class\": \"RectTransform\"}, {" + component + R"(, "Anchor": "~/a", "TextLabel": ""}]})",
         "components[1].TextLabel: the scrolling text needs its TextLabel"},
    };
    for (const auto& c : cases)
    {
        reason.clear();
        EXPECT_EQ(CheckGameData(relative, c.prefab, reason), *c.reason == 0) << c.prefab;
        EXPECT_EQ(reason, c.reason) << c.prefab;
    }
}

// The roster's cell as shipped passes; a character slot cell without one of the parts its looks
// switch, at the root or in a child, is refused naming the part.
TEST(DataBuild, ACharacterSlotCellWithoutOneOfItsPartsIsRefusedByField)
{
    const std::string relative = "Menus/Heroes/CharacterSelectCell.prefab.json";
    std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/" + relative);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(shipped.find("Game.CharacterSlotCell"), std::string::npos);
    std::string reason;
    EXPECT_TRUE(CheckGameData(relative, shipped, reason)) << reason;
    const std::string component = R"("class": "MonoBehaviour", "script": "Game.CharacterSlotCell")";
    const std::string all = R"("Button": "~", "OwnedView": "~/a", "ProgressSlider": "~/b", "ExtraGraphic": "~/b", "LevelLabel": "~/a/d",
        "FrameGraphic": "~", "Portrait": "~/c")";
    const auto without = [&](const char* part) {
        const size_t at = all.find(std::string("\"") + part + "\"");
        const size_t end = all.find(", ", at);
        return end == std::string::npos ? all.substr(0, at - 2) : all.substr(0, at) + all.substr(end + 2);
    };
    const struct
    {
        std::string prefab;
        const char* reason;
    } cases[] = {
        {"{\"components\": [{" + component + ", " + all + "}]}", ""},
        {"{\"components\": [{" + component + ", " + without("Portrait") + "}]}", "components[0].Portrait: the character slot cell needs its Portrait"},
        {"{\"children\": [{\"m_Name\": \"A\", \"components\": [{\"class\": \"RectTransform\"}, {" + component + ", " + without("OwnedView") + "}]}]}",
         "children[0].components[1].OwnedView: the character slot cell needs its OwnedView"},
    };
    for (const auto& c : cases)
    {
        reason.clear();
        EXPECT_EQ(CheckGameData(relative, c.prefab, reason), *c.reason == 0) << c.prefab;
        EXPECT_EQ(reason, c.reason) << c.prefab;
    }
}

// The floor map's cell as shipped passes; without its locked overlay, one of its three markers, its bonus line or its state icon it is
// refused naming the field (the builder puts the file before it).
TEST(DataBuild, TheFloorMapsCellWithoutItsOverlayOrAMarkerIsRefusedByField)
{
    const std::string relative = "Menus/DungeonLevelButton.prefab.json";
    std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/" + relative);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(shipped.find("Game.DungeonLevelButton"), std::string::npos);
    std::string reason;
    EXPECT_TRUE(CheckGameData(relative, shipped, reason)) << reason;
    const std::string component = R"("class": "MonoBehaviour", "script": "Game.DungeonLevelButton", "Button": "~")";
    const std::string parts[] = {"LockedOverlay", "NotNewestMarker", "FirstMarker", "DefaultLevelMarker", "BonusText", "StateIcon"};
    for (const std::string& missing : parts)
    {
        for (const char* value : {static_cast<const char*>(""), static_cast<const char*>(nullptr)})
        {
            std::string fields;
            for (const std::string& p : parts)
                if (p != missing)
                    fields += ", \"" + p + "\": \"~/" + p + "\"";
                else if (value)
                    fields += ", \"" + p + "\": \"" + value + "\"";
            const std::string prefab = "{\"components\": [{\"class\": \"RectTransform\"}, {" + component + fields + "}]}";
            reason.clear();
            EXPECT_FALSE(CheckGameData(relative, prefab, reason)) << prefab;
            EXPECT_EQ(reason, "components[1]." + missing + ": the floor map's cell needs its " + missing) << prefab;
        }
    }
}

// The character pool's factory refuses a cell without its slot on the root, and the roster would
// then open empty; a roster cell that leaves its Slot unset would never take the slot's looks. The
// builder refuses both in the pool's prefab; other prefabs need neither.
TEST(DataBuild, TheCharacterPoolsCellCarriesItsSlotOnItsRoot)
{
    const std::string relative = "Menus/Heroes/CharacterSelectCell.prefab.json";
    const std::string slot = R"({"class": "MonoBehaviour", "script": "Game.CharacterSlotCell", "Button": "~", "OwnedView": "~/a",
        "ProgressSlider": "~/b", "ExtraGraphic": "~/b", "LevelLabel": "~/a/d", "FrameGraphic": "~", "Portrait": "~/c"})";
    const std::string roster = R"({"class": "MonoBehaviour", "script": "Game.CharacterSelectCell", "Slot": "~:Game.CharacterSlotCell"})";
    const std::string unslotted = R"({"class": "MonoBehaviour", "script": "Game.CharacterSelectCell"})";
    const char* noSlot = "components: the character pool's cell needs a Game.CharacterSlotCell on its root";
    const struct
    {
        std::string path;
        std::string prefab;
        const char* reason;
    } cases[] = {
        {relative, "{\"components\": [" + slot + ", " + roster + "]}", ""},
        {relative, "{\"components\": [{\"class\": \"RectTransform\"}, " + roster + "]}", noSlot},
        // In a child the pool's GetComponent on the root does not find it.
        {relative, "{\"components\": [" + roster + "], \"children\": [{\"m_Name\": \"A\", \"components\": [" + slot + "]}]}", noSlot},
        {relative, "{\"components\": [" + slot + ", " + unslotted + "]}", "components[1].Slot: the roster's cell needs its Slot"},
        {"Menus/Heroes/OtherCell.prefab.json", "{\"components\": [" + unslotted + "]}", ""},
    };
    std::string reason;
    for (const auto& c : cases)
    {
        reason.clear();
        EXPECT_EQ(CheckGameData(c.path, c.prefab, reason), *c.reason == 0) << c.prefab;
        EXPECT_EQ(reason, c.reason) << c.prefab;
    }
}

// A priced button shows its label, price and currency icon with each state: the shipped
// prefabs holding one pass; one without a part, at the root or in a child, is refused naming it.
TEST(DataBuild, AStateButtonWithoutOneOfItsPartsIsRefusedByField)
{
    for (const char* relative : {"Menus/Heroes/AbilitySlotCell.prefab.json", "Menus/Window23.prefab.json"})
    {
        std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/" + relative);
        const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_NE(shipped.find("Game.StateButton"), std::string::npos) << relative;
        std::string reason;
        EXPECT_TRUE(CheckGameData(relative, shipped, reason)) << relative << ": " << reason;
    }
    const std::string button = R"("class": "MonoBehaviour", "script": "Game.StateButton")";
    const auto without = [](const std::string& part) {
        std::string parts;
        for (const char* p : {"Target", "Face", "Label", "PriceText", "CurrencyIcon"})
            if (part != p)
                parts += std::string(parts.empty() ? "" : ", ") + "\"" + p + "\": \"~/a\"";
        return parts;
    };
    const struct
    {
        std::string prefab;
        const char* reason;
    } cases[] = {
        {"{\"components\": [{" + button + ", " + without("") + "}]}", ""},
        {"{\"components\": [{" + button + ", " + without("Label") + "}]}", "components[0].Label: the state button needs its Label"},
        {"{\"components\": [{" + button + ", " + without("CurrencyIcon") + ", \"CurrencyIcon\": \"\"}]}",
         "components[0].CurrencyIcon: the state button needs its CurrencyIcon"},
        {"{\"children\": [{\"m_Name\": \"A\", \"children\": [{\"m_Name\": \"B\", \"components\": [{\"class\": \"CanvasRenderer\"}, {" + button + ", " +
             without("Target") + "}]}]}]}",
         "children[0].children[0].components[1].Target: the state button needs its Target"},
    };
    for (const auto& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Menus/Any.prefab.json", c.prefab, reason), *c.reason == 0) << c.prefab;
        EXPECT_EQ(reason, c.reason) << c.prefab;
    }
}

// Every companion of the table beside the configuration has an item factor, by which a pack's
// part for one at the top level is paid in coins; checked only with the table beside it.
TEST(DataBuild, AConfigurationWithoutACompanionsItemFactorIsRefusedByField)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("companion-factor-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Config");
    std::ofstream(root / "Config" / "Companions.tsv") << "# id\tname\nwisp\tcompanion.wisp.name\nwolf\tcompanion.wolf.name\n";
    std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/Config/GameConfig9.json");
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string factors = "\"wisp\": 1.0,\n      \"wolf\": 1.0";
    ASSERT_NE(shipped.find(factors), std::string::npos);
    const auto with = [&](const std::string& instead) {
        std::string text = shipped;
        return text.replace(text.find(factors), factors.size(), instead);
    };
    const std::string noWolf = "Balance.ItemFactorByName: no factor for the companion wolf (Config/Companions.tsv), by which a pack's part pays in coins once it is at the top level";
    const struct
    {
        std::string config;
        bool beside;
        std::string reason;
    } cases[] = {
        {shipped, true, ""},
        {with("\"wisp\": 1.0"), false, ""},   // no table beside it: not checked
        {with("\"wisp\": 1.0"), true, noWolf},
        {with("\"wisp\": 1.0,\n      \"wolf\": \"1\""), true, noWolf},
    };
    for (const auto& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/GameConfig9.json", c.config, reason, c.beside ? root.string() : std::string()), c.reason.empty());
        EXPECT_EQ(reason, c.reason);
    }
    std::string reason;
    EXPECT_TRUE(CheckGameData("Config/GameConfig9.json", shipped, reason, std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources")) << reason;
    std::filesystem::remove_all(root);
}

// Every coin content of the content catalogue is priced by a finite item factor of a
// configuration's table, with or without the resources beside it.
TEST(DataBuild, AConfigurationWithoutACoinContentsItemFactorIsRefusedByField)
{
    std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/Config/GameConfig9.json");
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string factor = "\"coins.huge2\": 8.0,";
    ASSERT_NE(shipped.find(factor), std::string::npos);
    const auto with = [&](const std::string& instead) {
        std::string text = shipped;
        return text.replace(text.find(factor), factor.size(), instead);
    };
    const std::string noHuge = "Balance.ItemFactorByName: no factor for the coin content coins.huge2, by which its coins are worked out";
    const struct
    {
        std::string config;
        std::string reason;
    } cases[] = {
        {shipped, ""},
        {with(""), noHuge},
        {with("\"coins.huge2\": null,"), noHuge},
        {with("\"coins.huge2\": \"8\","), noHuge},
    };
    for (const auto& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/GameConfig9.json", c.config, reason), c.reason.empty());
        EXPECT_EQ(reason, c.reason);
    }
}

// The reward looks: categories and looks each once, by the rules the game reads them by, every
// sprite on the rewards' sheet (only with the resources beside it).
TEST(DataBuild, RewardLooksBreakingTheirRulesOrNamingAMissingSpriteAreRefusedByField)
{
    const std::string resources = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    const auto file = [](const std::string& categories, const std::string& looks) {
        return R"({"categories": [)" + categories + R"(], "looks": [)" + looks + "]}";
    };
    const std::string category = R"({"type": 11, "category": 2})";
    const std::string look = R"({"displayType": 12, "chest": "chest_gilded", "openChest": "chest_gilded_open", "overlay": "chest_glow", "sizeFactor": 1})";
    const struct
    {
        std::string text;
        std::string reason;
    } cases[] = {
        {file(category, look), ""},
        {R"({"looks": []})", "categories is missing or not a list"},
        {file(category + ", " + category, look), "categories[1].type 11 has a category before it"},
        {file(R"({"type": 11, "category": 10})", look), "categories[0].category 10 is not from 0 to 9"},
        {file(R"({"type": 11, "category": "2"})", look), "categories[0]: type and category are whole numbers"},
        {file(category, look + ", " + look), "looks[1].displayType 12 has a look before it"},
        {file(category, R"({"displayType": 12, "chest": "no_such_sprite"})"), "looks[0].chest: "},
        {file(category, R"({"displayType": 12, "overlay": "chest_glow"})"), "looks[0].overlay needs an openChest to open onto"},
        {file(category, R"({"displayType": 12, "sizeFactor": "big"})"), "looks[0].sizeFactor is "},
        {file(category, R"({"displayType": 12, "sizeFactor": 0})"), "looks[0].sizeFactor is not a number above 0 and at most 4"},
    };
    for (const auto& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/RewardLooks.json", c.text, reason, resources), c.reason.empty()) << c.text;
        EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason) << c.text;
    }
    std::ifstream in(resources + "/Config/RewardLooks.json", std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(shipped.empty());
    std::string reason;
    EXPECT_TRUE(CheckGameData("Config/RewardLooks.json", shipped, reason, resources)) << reason;
}

// The language fonts: each language once, every font (and the fallback) a system font of the data.
TEST(DataBuild, LanguageFontsGivingALanguageTwoRowsOrAFontTheDataLacksAreRefusedByField)
{
    const std::string resources = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    const auto file = [](const std::string& rows) { return R"({"fallback": "Fonts/UiFont", "rows": [)" + rows + "]}"; };
    const std::string english = R"({"language": 10, "font": "Fonts/UiFont"})";
    const struct
    {
        std::string text;
        std::string reason;
    } cases[] = {
        {file(english), ""},
        {file(english + ", " + english), "rows[1].language 10 is given two rows"},
        {file(R"({"language": 42, "font": "Fonts/UiFont"})"), "rows[0].language 42 is not a language from 0 to 41"},
        {file(R"({"language": 1, "font": "Fonts/NoSuchFont"})"), "rows[0].font: no font Fonts/NoSuchFont (Fonts/NoSuchFont.systemfont.json)"},
        {file(R"({"language": 1, "font": "../Fonts/UiFont"})"), "rows[0].font \"../Fonts/UiFont\" is not a resource path"},
        {file(R"({"language": "Arabic", "font": "Fonts/UiFont"})"), "rows[0]: language is a whole number and font a path"},
        {R"({"fallback": "Fonts/Gone", "rows": []})", "fallback: no font Fonts/Gone"},
        {R"({"rows": []})", "fallback is missing or not a font path"},
        {R"({"fallback": "Fonts/UiFont"})", "rows is missing or not a list"},
    };
    for (const auto& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/LanguageFonts.json", c.text, reason, resources), c.reason.empty()) << c.text;
        EXPECT_EQ(reason.substr(0, c.reason.size()), c.reason) << c.text;
    }
    std::ifstream in(resources + "/Config/LanguageFonts.json", std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(shipped.empty());
    std::string reason;
    EXPECT_TRUE(CheckGameData("Config/LanguageFonts.json", shipped, reason, resources)) << reason;
}

// The reward burst's prefab: a time above 0, a reach of 0 or more, every spark's travel and the
// flash's growth inside the root's box, each refused by its field.
TEST(DataBuild, ARewardBurstLeavingItsBoxOrWithoutATimeIsRefusedByField)
{
    {
        std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources/Ui/RewardBurst.prefab.json");
        const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_NE(shipped.find("Game.RewardBurst"), std::string::npos);
        std::string reason;
        EXPECT_TRUE(CheckGameData("Ui/RewardBurst.prefab.json", shipped, reason)) << reason;
    }
    const auto prefab = [](const std::string& burst, const std::string& spark, const std::string& flash) {
        const std::string image = R"({"class": "CanvasRenderer"}, {"class": "MonoBehaviour", "script": "OrvanEngine.UI.Image"})";
        return R"({"components": [{"class": "RectTransform", "m_SizeDelta": [200, 100]}, {"class": "MonoBehaviour", "script": "Game.RewardBurst", )" + burst +
               R"(, "Flash": "~/Flash:OrvanEngine.UI.Image"}], "children": [{"m_Name": "Flash", "components": [{"class": "RectTransform", "m_SizeDelta": )" +
               flash + "}, " + image + R"(]}, {"m_Name": "Spark", "components": [{"class": "RectTransform", )" + spark + "}, " + image + "]}]}";
    };
    const std::string fits = R"("m_AnchoredPosition": [10, 0], "m_SizeDelta": [20, 20])";
    const struct
    {
        std::string burst, spark, flash;
        const char* reason;
    } cases[] = {
        // Right edge: 10 + 80 + 10 = 100, the box's half width.
        {R"("Lifetime": 0.4, "Reach": 80)", fits, "[60, 60]", ""},
        {R"("Lifetime": 0.4, "Reach": 81)", fits, "[60, 60]",
         "children[1].m_AnchoredPosition: the burst's part 'Spark' reaches 101.0 x 10.0 from the middle, out of its box of 100.0 x 50.0"},
        // A spark on the middle goes up: 0 + 45 + 10 is past the half height of 50.
        {R"("Lifetime": 0.4, "Reach": 45)", R"("m_AnchoredPosition": [0, 0], "m_SizeDelta": [20, 20])", "[60, 60]",
         "children[1].m_AnchoredPosition: the burst's part 'Spark' reaches 10.0 x 55.0 from the middle, out of its box of 100.0 x 50.0"},
        // The flash grows by half: 70 x 0.75 = 52.5 past 50.
        {R"("Lifetime": 0.4, "Reach": 80)", fits, "[60, 70]",
         "children[0].m_AnchoredPosition: the burst's part 'Flash' reaches 45.0 x 52.5 from the middle, out of its box of 100.0 x 50.0"},
        {R"("Lifetime": 0, "Reach": 80)", fits, "[60, 60]", "components[1].Lifetime: a burst lasts a time above 0, not 0"},
        {R"("Lifetime": 1e39, "Reach": 80)", fits, "[60, 60]", "components[1].Lifetime: a burst lasts a time above 0, not 1e39"},
        {R"("Lifetime": 0.4, "Reach": -1)", fits, "[60, 60]", "components[1].Reach: a burst's sparks travel 0 or more, not -1"},
        {R"("Lifetime": 0.4, "Reach": "far")", fits, "[60, 60]", "components[1].Reach: a burst's sparks travel 0 or more, not \"far\""},
        {R"("Lifetime": 0.4, "Reach": 10)", R"("m_AnchoredPosition": [10], "m_SizeDelta": [20, 20])", "[60, 60]",
         "children[1].RectTransform: a burst's part needs a place and a size of two numbers"},
    };
    for (const auto& c : cases)
    {
        const std::string text = prefab(c.burst, c.spark, c.flash);
        std::string reason;
        EXPECT_EQ(CheckGameData("Ui/Any.prefab.json", text, reason), *c.reason == 0) << text;
        EXPECT_EQ(reason, c.reason) << text;
    }
}

// The groups data names sounds by their SoundId members, each with its prefab; a sound
// prefab is named after a member and names its clip; the table keeps no member.
TEST(DataBuild, SoundGroupsDataNamesMembersWithTheirPrefabsAndEachKeyOnce)
{
    const std::string base = "/tmp/orvan-databuild-soundgroups-" + std::to_string(static_cast<long>(getpid()));
    const std::string root = base + "/Resources";
    ASSERT_EQ(system(("rm -rf " + base + " && mkdir -p " + root + "/Prefabs/AudioSources " + root + "/Config").c_str()), 0);
    const std::string prefab = R"({"components": [{"class": "AudioSource", "m_audioClip": "Assets/Resources/Audio/HeroSwing.sound.json"}]})";
    { std::ofstream(root + "/Prefabs/AudioSources/HeroSwing.prefab.json") << prefab; }
    { std::ofstream(root + "/Config/AudioGroupsData.json") << R"({"groups": [{"key": 7, "sounds": ["HeroSwing"]}]})"; }
    { std::ofstream(root + "/Config/GameAudio.json") << R"({"sounds": []})"; }
    struct Case
    {
        const char* relative;
        std::string bytes;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {"Config/AudioGroupsData.json", R"({"groups": [{"key": 7, "sounds": ["HeroSwing", "HeroSwing"]}, {"key": 8, "sounds": ["HeroSwing"]}]})", ""},
        {"Config/AudioGroupsData.json", R"({"groups": [{"key": 7, "sounds": ["HeroSwing"]}, {"key": 7, "sounds": ["HeroSwing"]}]})",
         "groups[1].key: a 32-bit integer other than 0 no other group has (7 is given twice)"},
        {"Config/AudioGroupsData.json", R"({"groups": [{"key": 0, "sounds": ["HeroSwing"]}]})", "groups[0].key: a 32-bit integer other than 0 no other group has"},
        {"Config/AudioGroupsData.json", R"({"groups": [{"key": 7, "sounds": ["HeroSwing", "heroswing"]}]})",
         "groups[0].sounds[1]: \"heroswing\" is not a member of SoundId"},
        {"Config/AudioGroupsData.json", R"({"groups": [{"key": 7, "sounds": ["LevelUp"]}]})",
         "groups[0].sounds[0]: no sound prefab Prefabs/AudioSources/LevelUp.prefab.json in the resources"},
        {"Config/AudioGroupsData.json", R"({"groups": [{"key": 7, "sounds": []}]})", "groups[0].sounds: an array of sound names, not empty"},
        {"Config/AudioGroupsData.json", R"({"groups": {}})", "groups: an array of groups, each a key and its sound names"},
        {"Prefabs/AudioSources/HeroSwing.prefab.json", prefab, ""},
        {"Prefabs/AudioSources/Swoosh.prefab.json", prefab, "the file name: \"Swoosh\" is not a member of SoundId"},
        {"Prefabs/AudioSources/HeroSwing.prefab.json", R"({"components": [{"class": "AudioSource"}]})", "components: an AudioSource naming its clip (m_audioClip)"},
        {"Config/GameAudio.json", R"({"sounds": [{"id": 7001, "clip": "Audio/HeroSwing.sound"}]})",
         "sounds[0].id: 7001 is the SoundId member HeroSwing, which plays from its prefab"},
        {"Config/GameAudio.json", R"({"sounds": [], "sharedSounds": [7001, 10]})", ""},
        {"Config/GameAudio.json", R"({"sounds": [], "sharedSounds": [7001, 6]})", "sharedSounds[1]: not a sound of the table nor a SoundId member"},
        // A sound component names a group of the groups data, and a member as a voice.
        {"Characters/a.prefab.json", R"({"components": [{"class": "MonoBehaviour", "script": "Game.CharacterSoundView", "deathGroup": 7, "voices": [7001]}]})", ""},
        {"Characters/a.prefab.json", R"({"components": [{"class": "MonoBehaviour", "script": "Game.CharacterSoundView", "deathGroup": 8}]})",
         "components (Game.CharacterSoundView).deathGroup: 8 is not a sound group of Config/GameAudio.json or Config/AudioGroupsData.json"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData(c.relative, c.bytes, reason, root), *c.reason == 0) << c.bytes;
        EXPECT_EQ(reason, c.reason) << c.bytes;
    }
    EXPECT_EQ(system(("rm -rf " + base).c_str()), 0);
}

TEST(DataBuild, InputAxesAndQualityLevelsAreDescribedByName)
{
    const std::string managers = R"({
  "PlayerSettings": {"productName": "Mini"},
  "InputManager": {"m_Axes": [
    {"m_Name": "Dash", "descriptiveName": "", "descriptiveNegativeName": "", "negativeButton": "", "positiveButton": "left shift",
     "altNegativeButton": "", "altPositiveButton": "joystick 2 button 5", "gravity": 1000, "dead": 0.001, "sensitivity": 1000,
     "snap": false, "invert": false, "type": 0, "axis": 0, "joyNum": 0},
    {"m_Name": "Look", "descriptiveName": "Look", "descriptiveNegativeName": "", "negativeButton": "", "positiveButton": "",
     "altNegativeButton": "", "altPositiveButton": "No Such Key", "gravity": 0, "dead": 0.2, "sensitivity": 1,
     "snap": false, "invert": true, "type": 2, "axis": 3, "joyNum": 1}]},
  "GraphicsSettings": {}, "RuntimeInitializeOnLoadManager": {},
  "QualitySettings": {"m_CurrentQuality": 2},
  "TagManager": {"tags": ["Enemy"]},
  "BuildSettings": {"scenes": ["Assets/Scenes/One.scene"]}
})";
    const std::string assets = MakeAssets(managers, R"({"gameObjects": []})");
    const std::string bundle = TempFolder();
    std::string error;
    ASSERT_TRUE(BuildPlayerData({assets, bundle, false}, error, nullptr)) << error;
    const std::string path = bundle + "/Data/globalgamemanagers";
    const LoadedFileScope loaded(path);
    ASSERT_EQ(LoadGlobalGameManagers(path), "");
    const InputManager& input = GetInputManager();
    ASSERT_EQ(input.GetAxisCount(), 2);
    EXPECT_EQ(input.GetAxisAt(0).positiveButton, KeyNameToCode("left shift"));
    EXPECT_EQ(input.GetAxisAt(0).altPositiveButton, kKeyJoystick1Button0 + 20 + 5);
    EXPECT_EQ(input.GetAxisAt(1).type, InputAxis::kJoystickAxis);
    EXPECT_EQ(input.GetAxisAt(1).axis, 3);
    EXPECT_TRUE(input.GetAxisAt(1).invert);
    EXPECT_FLOAT_EQ(input.GetAxisAt(1).dead, 0.2f);
    EXPECT_EQ(input.GetAxisAt(1).altPositiveButton, 0);   // an unknown key name is no key
    // The levels not described are the six defaults.
    const QualitySettings& quality = GetQualitySettings();
    ASSERT_EQ(quality.GetLevelCount(), 6);
    EXPECT_EQ(quality.GetCurrentIndex(), 2);
    EXPECT_EQ(quality.GetLevel(5).name, "Fantastic");
}

// Particle systems as described: a value the load would clamp or cut is refused with the
// field and the range, so an effect plays as it was written; a good one builds.
TEST(DataBuild, ParticleValuesTheLoadWouldChangeAreRefusedNamingTheFieldAndTheRange)
{
    const auto scene = [](const std::string& system, const std::string& renderer) {
        return R"({"gameObjects": [{"m_Name": "Fx", "components": [{"class": "ParticleSystem")" + system + R"(}, {"class": "ParticleSystemRenderer")" +
               renderer + "}]}]}";
    };
    struct Case
    {
        const char* system;
        const char* renderer;
        const char* expected;   // after the file's path and ": "; null when the build succeeds
    };
    const Case cases[] = {
        {R"(, "lengthInSec": 2, "InitialModule": {"startLifetime": {"scalar": 0.5}}, "EmissionModule": {"m_BurstCount": 1, "cnt0": 5, "cntmax0": 9})", "",
         nullptr},
        {R"(, "lengthInSec": 0)", "", "field gameObjects[0].components[0].lengthInSec: 0 is outside the range the load keeps: from 0.1 to 100000"},
        {R"(, "InitialModule": {"startLifetime": {"scalar": 0.01}})", "",
         "field gameObjects[0].components[0].InitialModule.startLifetime.scalar: 0.01 is outside the range the load keeps: from 0.05 to 100000"},
        {R"(, "EmissionModule": {"m_BurstCount": 7})", "",
         "field gameObjects[0].components[0].EmissionModule.m_BurstCount: 7 is outside the range the load keeps: from 0 to 4"},
        {R"(, "EmissionModule": {"cnt1": 20, "cntmax1": 10})", "", "field gameObjects[0].components[0].EmissionModule.cntmax1: 10 is below its count 20"},
        {R"(, "ShapeModule": {"radius": 0})", "",
         "field gameObjects[0].components[0].ShapeModule.radius: 0 is outside the range the load keeps: at least 0.01"},
        {R"(, "UVModule": {"tilesY": 4, "rowIndex": 7})", "",
         "field gameObjects[0].components[0].UVModule.rowIndex: 7 is outside the range the load keeps: from 0 to 3"},
        {R"(, "ColorBySpeedModule": {"range": {"x": 3, "y": 3}})", "",
         "field gameObjects[0].components[0].ColorBySpeedModule.range.x: 3 is not below range.y 3 by 0.001"},
        {R"(, "ClampVelocityModule": {"enabled": true, "magnitude": {"scalar": 3}, "dampen": 0.5}, "InheritVelocityModule": {"m_Mode": 1})", "", nullptr},
        {R"(, "ClampVelocityModule": {"dampen": 1.5})", "",
         "field gameObjects[0].components[0].ClampVelocityModule.dampen: 1.5 is outside the range the load keeps: from 0 to 1"},
        {R"(, "ClampVelocityModule": {"y": {"scalar": -2}})", "",
         "field gameObjects[0].components[0].ClampVelocityModule.y.scalar: -2 is outside the range the load keeps: from 0 to 100000"},
        {R"(, "InheritVelocityModule": {"m_Mode": 2})", "",
         "field gameObjects[0].components[0].InheritVelocityModule.m_Mode: 2 is outside the range the load keeps: from 0 to 1"},
        {R"(, "ExternalForcesModule": {"multiplier": 1e300})", "",
         "field gameObjects[0].components[0].ExternalForcesModule.multiplier: 1e+300 is outside the range the load keeps: from -100000 to 100000"},
        {R"(, "CollisionModule": {"enabled": true, "m_Bounce": {"scalar": 2.5}})", "",
         "field gameObjects[0].components[0].CollisionModule.m_Bounce.scalar: 2.5 is outside the range the load keeps: from 0 to 2"},
        {R"(, "CollisionModule": {"voxelSize": 0})", "",
         "field gameObjects[0].components[0].CollisionModule.voxelSize: 0 is outside the range the load keeps: from 0.0001 to 100000"},
        {R"(, "CollisionModule": {"minKillSpeed": 5, "maxKillSpeed": 3})", "",
         "field gameObjects[0].components[0].CollisionModule.minKillSpeed: 5 is above maxKillSpeed 3"},
        {R"(, "CollisionModule": {"plane0": "Nowhere:Transform"})", "",
         "field gameObjects[0].components[0].CollisionModule.plane0: names no object: 'Nowhere:Transform'"},
        {R"(, "CollisionModule": {"enabled": true, "plane0": "Fx:Transform", "m_Dampen": {"scalar": 0.5}})", "", nullptr},
        {R"(, "SubModule": {"enabled": true, "subEmitterDeath": "Fx:ParticleSystem"})", "",
         "field gameObjects[0].components[0].SubModule: its sub-emitters lead back to this particle system"},
        {R"(, "SubModule": {"enabled": true, "subEmitterBirth": "Nothing:ParticleSystem"})", "",
         "field gameObjects[0].components[0].SubModule.subEmitterBirth: names no object: 'Nothing:ParticleSystem'"},
        {R"(, "TriggerModule": {"enabled": true, "inside": 3})", "",
         "field gameObjects[0].components[0].TriggerModule.inside: 3 is outside the range the load keeps: from 0 to 2"},
        {R"(, "TriggerModule": {"collisionShape0": "Nowhere:BoxCollider"})", "",
         "field gameObjects[0].components[0].TriggerModule.collisionShape0: names no object: 'Nowhere:BoxCollider'"},
        {"", R"(, "m_RenderMode": 5)", "field gameObjects[0].components[1].m_RenderMode: 5 is outside the range the load keeps: from 0 to 4"},
        {"", R"(, "m_RenderMode": 4)", "field gameObjects[0].components[1].m_Mesh: the mesh render mode names no mesh in m_Mesh to m_Mesh3"},
        {"", R"(, "m_RenderMode": 4, "m_Mesh2": "Nowhere.mesh")", "field gameObjects[0].components[1].m_Mesh2: names no object: 'Nowhere.mesh'"},
        {R"(, "ShapeModule": {"type": 6})", "", "field gameObjects[0].components[0].ShapeModule.m_Mesh: the mesh shape 6 names nothing to sample"},
        {R"(, "ShapeModule": {"type": 13, "placementMode": 1})", "",
         "field gameObjects[0].components[0].ShapeModule.m_MeshRenderer: the mesh shape 13 names nothing to sample"},
        {R"(, "ShapeModule": {"enabled": false, "type": 6})", "", nullptr},
        {R"(, "ShapeModule": {"type": 6, "m_Mesh": "Nowhere.mesh"})", "", "field gameObjects[0].components[0].ShapeModule.m_Mesh: names no object: 'Nowhere.mesh'"},
        {R"(, "ShapeModule": {"type": 6, "m_Mesh": "Nowhere.mesh", "m_MeshMaterialIndex": -1})", "",
         "field gameObjects[0].components[0].ShapeModule.m_MeshMaterialIndex: -1 is outside the range the load keeps: at least 0"},
        {"", R"(, "m_MinParticleSize": 0.6, "m_MaxParticleSize": 0.5)", "field gameObjects[0].components[1].m_MaxParticleSize: 0.5 is below m_MinParticleSize 0.6"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.system) + c.renderer);
        const std::string assets = MakeAssets(kMinimalManagers, scene(c.system, c.renderer));
        std::string error;
        const bool built = BuildPlayerData({assets, TempFolder(), false}, error);
        if (!c.expected)
        {
            EXPECT_TRUE(built) << error;
            continue;
        }
        EXPECT_FALSE(built);
        EXPECT_EQ(error, assets + "/Scenes/One.scene.json: " + c.expected);
    }
}

// 2D box colliders as described: a box the engine could not build is refused by field;
// a particle trigger may name one.
TEST(DataBuild, BoxCollider2DSizesAndOffsetsOutsideABuildableBoxAreRefusedNamingTheField)
{
    struct Case
    {
        const char* fields;
        const char* expected;   // after the file's path and ": "; null when the build succeeds
    };
    const Case cases[] = {
        {R"(, "m_IsTrigger": true, "m_Size": [2, 0.5], "m_Offset": {"x": 1, "y": -1})", nullptr},
        {R"(, "m_Size": [0, 1])", "field gameObjects[0].components[1].m_Size.x: 0 is outside the range a box can be built in: above 0 up to 100000"},
        {R"(, "m_Size": {"x": 1, "y": -2})", "field gameObjects[0].components[1].m_Size.y: -2 is outside the range a box can be built in: above 0 up to 100000"},
        {R"(, "m_Size": [1, 1e300])", "field gameObjects[0].components[1].m_Size.y: 1e+300 is outside the range a box can be built in: above 0 up to 100000"},
        {R"(, "m_Offset": [-2e5, 0])",
         "field gameObjects[0].components[1].m_Offset.x: -200000 is outside the range a box can be built in: from -100000 to 100000"},
        {R"(, "m_Size": [1])", "field gameObjects[0].components[1].m_Size: too few values"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fields);
        const std::string scene = std::string(R"({"gameObjects": [{"m_Name": "Box", "components": [{"class": "Transform"}, {"class": "BoxCollider2D")") +
                                  c.fields + R"(}]}, {"m_Name": "Fx", "components": [{"class": "ParticleSystem", "TriggerModule": {"enabled": true, )" +
                                  R"("collisionShape0": "Box:BoxCollider2D", "inside": 2}}]}]})";
        const std::string assets = MakeAssets(kMinimalManagers, scene);
        std::string error;
        const bool built = BuildPlayerData({assets, TempFolder(), false}, error);
        if (!c.expected)
        {
            EXPECT_TRUE(built) << error;
            continue;
        }
        EXPECT_FALSE(built);
        EXPECT_EQ(error, assets + "/Scenes/One.scene.json: " + c.expected);
    }
}

// A scene's terrain: draw settings outside what drawing makes sense of are refused, naming the field.
TEST(DataBuild, ATerrainsDrawSettingsOutsideTheirRangesAreRefusedNamingTheField)
{
    struct Case
    {
        const char* fields;
        const char* expected;   // after the file's path and ": "; null when the build succeeds
    };
    const Case cases[] = {
        {R"("m_SplatMapDistance": 80, "m_MaterialType": 1, "m_HeightmapPixelError": 5)", nullptr},
        {R"("m_SplatMapDistance": -1)", "field gameObjects[0].components[0].m_SplatMapDistance: a distance from 0 to 10000000"},
        {R"("m_SplatMapDistance": "far")", "field gameObjects[0].components[0].m_SplatMapDistance: a distance from 0 to 10000000"},
        {R"("m_MaterialType": 4)", "field gameObjects[0].components[0].m_MaterialType: a material kind: 0 standard, 1 diffuse, 2 specular, 3 custom"},
        {R"("m_MaterialType": 1.5)", "field gameObjects[0].components[0].m_MaterialType: a material kind: 0 standard, 1 diffuse, 2 specular, 3 custom"},
        {R"("m_HeightmapPixelError": 0)", "field gameObjects[0].components[0].m_HeightmapPixelError: pixels from 1 to 200"},
        {R"("m_DetailObjectDensity": 2)", "field gameObjects[0].components[0].m_DetailObjectDensity: a density from 0 to 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fields);
        const std::string assets =
            MakeAssets(kMinimalManagers, std::string(R"({"gameObjects": [{"m_Name": "Hills", "components": [{"class": "Terrain", )") + c.fields + "}]}]}");
        std::string error;
        const bool built = BuildPlayerData({assets, TempFolder(), false}, error);
        if (!c.expected)
        {
            EXPECT_TRUE(built) << error;
            continue;
        }
        EXPECT_FALSE(built);
        EXPECT_EQ(error, assets + "/Scenes/One.scene.json: " + c.expected);
    }
}

// The effect table names perks, description keys of the English table and finite
// factors; every perk of the perk table beside it has its row.
TEST(DataBuild, EffectTableNamesPerksAndTextsAndHoldsFiniteFactors)
{
    const std::string base = "/tmp/orvan-databuild-effects-" + std::to_string(static_cast<long>(getpid()));
    const std::string root = base + "/Resources";
    ASSERT_EQ(system(("rm -rf " + base + " && mkdir -p " + root + "/Config " + root + "/Localization").c_str()), 0);
    { std::ofstream(root + "/Localization/en.json") << R"({"effect.damage": "Deals {P} more", "effect.speed": "Attacks {P} faster"})"; }
    { std::ofstream(root + "/Config/Perks.tsv") << "# type\tmin\nDamage\t0.1\nSpeed\t0.2\n"; }
    const std::string head = "# effect\tkey\tflat\tb\tc\n";
    const std::string good = head + "Damage\teffect.damage\tfalse\t0\t0\n5\teffect.speed\ttrue\t1.5\t\n";
    struct Case
    {
        std::string bytes;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {good, ""},
        {good + "Health\teffect.damage\t\t\t\n", ""},
        {head + "Damage\teffect.damage\tfalse\t0\t0\n", "the perk Speed of Config/Perks.tsv has no row: its description would be empty"},
        {good + "Healht\teffect.damage\tfalse\t0\t0\n", "line 4, cell 1 (effect): 'Healht' is no member of Game.PerkType other than None"},
        {good + "None\teffect.damage\tfalse\t0\t0\n", "line 4, cell 1 (effect): 'None' is no member of Game.PerkType other than None"},
        {good + "99\teffect.damage\tfalse\t0\t0\n", "line 4, cell 1 (effect): '99' is no member of Game.PerkType other than None"},
        {good + "1\teffect.damage\tfalse\t0\t0\n", "line 4, cell 1 (effect): Damage has a row above already"},
        {good + "Health\teffect.health\tfalse\t0\t0\n", "line 4, cell 2 (description key): 'effect.health' is not a text of Localization/en.json"},
        {good + "Health\t\tfalse\t0\t0\n", "line 4, cell 2 (description key): '' is not a text of Localization/en.json"},
        {good + "Health\teffect.damage\tyes\t0\t0\n", "line 4, cell 3 (flat): 'yes' is not true or false"},
        {good + "Health\teffect.damage\tfalse\tnan\t0\n", "line 4, cell 4 (factor b): 'nan' is not a finite number a float holds"},
        {good + "Health\teffect.damage\tfalse\t0\tinf\n", "line 4, cell 5 (factor c): 'inf' is not a finite number a float holds"},
        {good + "Health\teffect.damage\tfalse\t1e39\t0\n", "line 4, cell 4 (factor b): '1e39' is not a finite number a float holds"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/Effects.tsv", c.bytes, reason, root), *c.reason == 0) << c.bytes;
        EXPECT_EQ(reason, c.reason) << c.bytes;
    }
    EXPECT_EQ(system(("rm -rf " + base).c_str()), 0);
}

// A cooldown bonus shortens below zero and at -1 leaves no cooldown: the cooldown perk and
// the modifiers aiming at cooldowns hold values in (-1, 0]; other rows are not held to it.
TEST(DataBuild, CooldownBonusesLieAboveMinusOneAndAtMostZero)
{
    struct Case
    {
        const char* file;
        std::string bytes;
        const char* reason;   // empty: it passes
    };
    const std::string perks = "# type\tmin\tmax\n";
    const std::string mods = "# id\tstat\tkind\tall\t4\t5\t6\t7\t8\t9\t10\tper level\tmin\tmax\n";
    const auto mod = [](const char* kind, const char* all, const char* level, const char* min, const char* max) {
        return std::string("Cooldown\t\t") + kind + "\t" + all + "\t\t\t\t\t\t\t\t" + level + "\t" + min + "\t" + max + "\n";
    };
    const Case cases[] = {
        {"Config/Perks.tsv", perks + "Cooldown\t-0.12\t-0.05\nDamage\t0.05\t0.15\n", ""},
        {"Config/Perks.tsv", perks + "Cooldown\t0.05\t0.12\n", "line 2, cell 2 (min of the cooldown bonus Cooldown): '0.05' is not a number above -1 and at most 0 (below 0 shortens the cooldown)"},
        {"Config/Perks.tsv", perks + "Cooldown\t-1\t0\n", "line 2, cell 2 (min of the cooldown bonus Cooldown): '-1' is not a number above -1 and at most 0 (below 0 shortens the cooldown)"},
        {"Config/Perks.tsv", perks + "Cooldown\t-0.5\tnan\n", "line 2, cell 3 (max of the cooldown bonus Cooldown): 'nan' is not a number above -1 and at most 0 (below 0 shortens the cooldown)"},
        {"Config/Modifiers.tsv", mods + mod("", "true", "-0.005", "-0.12", "-0.05") + "Damage\tAttack\t\t\t\t\t\t\t\t\t\t0.01\t0.05\t0.15\n", ""},
        {"Config/Modifiers.tsv", mods + mod("", "true", "0.005", "-0.12", "-0.05"), "line 2, cell 12 (per level of the cooldown bonus Cooldown): '0.005' is not a number above -1 and at most 0 (below 0 shortens the cooldown)"},
        {"Config/Modifiers.tsv", mods + mod("3", "", "", "-0.2", "0.1"), "line 2, cell 14 (max of the cooldown bonus Cooldown): '0.1' is not a number above -1 and at most 0 (below 0 shortens the cooldown)"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData(c.file, c.bytes, reason, std::string()), *c.reason == 0) << c.bytes;
        EXPECT_EQ(reason, c.reason) << c.bytes;
    }
}

// The card table: prices and chance in range, at least the three cards an offer deals, each
// with its own id, a perk effect, a sprite of the rewards sheet, an English text and finite values.
TEST(DataBuild, CardTableNamesPerksSpritesAndTextsAndHoldsFiniteValuesAndPrices)
{
    const std::string base = "/tmp/orvan-databuild-cards-" + std::to_string(static_cast<long>(getpid()));
    const std::string root = base + "/Resources";
    ASSERT_EQ(system(("rm -rf " + base + " && mkdir -p " + root + "/Localization " + root + "/Sheets").c_str()), 0);
    { std::ofstream(root + "/Localization/en.json") << R"({"card.a": "A", "card.b": "B", "card.c": "C"})"; }
    { std::ofstream(root + "/Sheets/Rewards.sheet.json") << R"({"sprites": [{"name": "ca", "size": [16, 16], "colour": [1, 0, 0, 1]}]})"; }
    // A card of the fields, one of them given another value (its name and the JSON value).
    const auto card = [](const std::string& id, const std::string& field = std::string(), const std::string& value = std::string()) {
        const std::pair<const char*, std::string> fields[] = {{"id", "\"" + id + "\""}, {"effect", "\"Damage\""}, {"icon", "\"ca\""}, {"name", "\"card.a\""},
                                                              {"value", "0.05"}, {"specialValue", "0.1"}, {"growth", "0.1"}};
        std::string c;
        for (const auto& [name, v] : fields)
            c += (c.empty() ? "{" : ", ") + std::string("\"") + name + "\": " + (field == name ? value : v);
        return c + "}";
    };
    const auto table = [&card](const std::string& head, const std::string& third) {
        return "{" + head + R"("cards": [)" + card("a") + ", " + card("b") + ", " + third + "]}";
    };
    const std::string prices = R"("regularPrice": 20, "specialPrice": 50, "specialChance": 0.25, "paidPicks": true, )";
    struct Case
    {
        std::string bytes;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {table(prices, card("c")), ""},
        {table(R"("regularPrice": 0, "specialPrice": 50, "specialChance": 0.25, "paidPicks": true, )", card("c")),
         "regularPrice 0 is not a whole number of gems from 1 to 100000"},
        {table(R"("regularPrice": 20.5, "specialPrice": 50, "specialChance": 0.25, "paidPicks": true, )", card("c")),
         "regularPrice 20.5 is not a whole number of gems from 1 to 100000"},
        {table(R"("regularPrice": 20, "specialPrice": 50, "specialChance": 1.5, "paidPicks": true, )", card("c")), "specialChance 1.5 is not a chance from 0 to 1"},
        {table(R"("regularPrice": 20, "specialPrice": 50, "specialChance": 0, "paidPicks": 1, )", card("c")), "paidPicks is missing or not true or false"},
        {table(prices + R"("shuffle": false, )", card("c")), ""},
        {table(prices + R"("shuffle": "no", )", card("c")), "shuffle is not true or false"},
        {table(prices + R"("bonusOffers": true, )", card("c")), ""},
        {table(prices + R"("bonusOffers": 1, )", card("c")), "bonusOffers is not true or false"},
        {table(prices + R"("bonusCap": 3, "bonusCooldownMinutes": 30, )", card("c")), ""},
        {table(prices + R"("bonusCap": -1, )", card("c")), "bonusCap -1: the bonus cap is not a whole number from 0 to 100"},
        {table(prices + R"("bonusCap": 1.5, )", card("c")), "bonusCap 1.5: the bonus is not a whole number"},
        {table(prices + R"("bonusCooldownMinutes": 20000, )", card("c")),
         "bonusCooldownMinutes 20000: the bonus cooldown is not a whole number of minutes from 0 to 10080"},
        {"{" + prices + R"("cards": [)" + card("a") + ", " + card("b") + "]}", "cards holds 2 cards, fewer than the three an offer deals"},
        {table(prices, card("a")), "cards[2].id 'a' is empty or names a card before it"},
        {table(prices, card("c", "effect", "\"Healht\"")), "cards[2].effect 'Healht' is no member of Game.PerkType other than None"},
        {table(prices, card("c", "icon", "\"cx\"")), "cards[2].icon: 'cx' is not a sprite of Sheets/Rewards.sheet.json"},
        {table(prices, card("c", "name", "\"card.z\"")), "cards[2].name 'card.z' is not a text of Localization/en.json"},
        {table(prices, card("c", "value", "0")), "cards[2].value is 0, which is not a number above 0 and at most 1000"},
        {table(prices, card("c", "specialValue", "\"x\"")), "cards[2].specialValue is \"x\", which is not a number"},
        {table(prices, card("c", "growth", "-1")), "cards[2].growth is -1, which is not a number from 0 to 10"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/CardOffers.json", c.bytes, reason, root), *c.reason == 0) << c.bytes;
        EXPECT_EQ(reason, c.reason) << c.bytes;
    }
    EXPECT_EQ(system(("rm -rf " + base).c_str()), 0);
}

// The event catalogue: a whole cap and counts in range, each event its own key and an English name.
TEST(DataBuild, EventCatalogNamesTextsAndHoldsWholeCapAndCounts)
{
    const std::string base = "/tmp/orvan-databuild-events-" + std::to_string(static_cast<long>(getpid()));
    const std::string root = base + "/Resources";
    ASSERT_EQ(system(("rm -rf " + base + " && mkdir -p " + root + "/Localization").c_str()), 0);
    { std::ofstream(root + "/Localization/en.json") << R"({"ev.a": "A"})"; }
    const auto catalog = [](const std::string& cap, const std::string& second) {
        return R"({"cap": )" + cap + R"(, "entries": [{"key": "a", "name": "ev.a", "count": 2}, )" + second + "]}";
    };
    struct Case
    {
        std::string bytes;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {catalog("3", R"({"key": "b", "name": "ev.a", "count": 0})"), ""},
        {catalog("-1", R"({"key": "b", "name": "ev.a", "count": 0})"), "cap -1 is not a whole number from 0 to 100"},
        {catalog("2.5", R"({"key": "b", "name": "ev.a", "count": 0})"), "cap is 2.5, not a whole number"},
        {R"({"entries": []})", "cap is missing, not a whole number"},
        {R"({"cap": 1})", "entries is missing or not a list"},
        {catalog("3", R"({"key": "a", "name": "ev.a", "count": 0})"), "entries[1].key 'a' is empty or names an event before it"},
        {catalog("3", R"({"name": "ev.a", "count": 0})"), "entries[1].key '' is empty or names an event before it"},
        {catalog("3", R"({"key": "b", "name": "ev.z", "count": 0})"), "entries[1].name 'ev.z' is not a text of Localization/en.json"},
        {catalog("3", R"({"key": "b", "name": "ev.a", "count": 101})"), "entries[1].count 101 is not a whole number from 0 to 100"},
        {catalog("3", R"({"key": "b", "name": "ev.a", "count": "2"})"), "entries[1].count is \"2\", not a whole number"},
        {catalog("3", "7"), "entries[1] is not an object"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/EventCatalog.json", c.bytes, reason, root), *c.reason == 0) << c.bytes;
        EXPECT_EQ(reason, c.reason) << c.bytes;
    }
    EXPECT_EQ(system(("rm -rf " + base).c_str()), 0);
}

// The event page's fields of an event, each optional: English texts, the shop sheet's sprites, whole numbers in range.
TEST(DataBuild, EventCatalogPageFieldsNameTextsSpritesAndPointsInRange)
{
    const std::string base = "/tmp/orvan-databuild-event-page-" + std::to_string(static_cast<long>(getpid()));
    const std::string root = base + "/Resources";
    ASSERT_EQ(system(("rm -rf " + base + " && mkdir -p " + root + "/Localization " + root + "/Sheets").c_str()), 0);
    { std::ofstream(root + "/Localization/en.json") << R"({"ev.a": "A", "ev.t": "T", "rival.a": "R"})"; }
    { std::ofstream(root + "/Sheets/Shop.sheet.json") << R"({"sprites": [{"name": "gem", "size": [4, 4]}]})"; }
    { std::ofstream(root + "/Sheets/SocialSheet.sheet.json") << R"({"sprites": [{"name": "face", "size": [4, 4]}]})"; }
    ASSERT_EQ(system(("mkdir -p " + root + "/Config").c_str()), 0);
    { std::ofstream(root + "/Config/Items1.tsv") << "# id\tname\nsword\titem.sword.name\n"; }
    const auto catalog = [](const std::string& fields) {
        return R"({"cap": 3, "entries": [{"key": "a", "name": "ev.a", "count": 2)" + std::string(fields.empty() ? "" : ", ") + fields + "}]}";
    };
    const std::pair<std::string, const char*> cases[] = {
        {catalog(""), ""},
        {catalog(R"("description": "ev.t", "startsAt": 1700000000, "runMinutes": 4320, "tiers": [300, 100],
                    "rewards": [{"text": "ev.t", "icon": "gem"}, {"text": "ev.t"}], "rivals": [{"name": "rival.a", "score": 0}])"), ""},
        {catalog(R"("description": "ev.z")"), "entries[0].description \"ev.z\" is not a text of Localization/en.json"},
        {catalog(R"("startsAt": -5)"), "entries[0].startsAt -5 is not 0 (no time) or Unix seconds up to 4102444800"},
        {catalog(R"("startsAt": 4102444801)"), "entries[0].startsAt 4102444801 is not 0 (no time) or Unix seconds up to 4102444800"},
        {catalog(R"("kind": 0, "startsAt": 1801000000, "durationMinutes": 10080)"), ""},
        {catalog(R"("kind": 1, "startsAt": 1801000000)"), ""},
        {catalog(R"("kind": 2)"), "entries[0].kind 2 is not 0 (upcoming) or 1 (open)"},
        {catalog(R"("kind": "open")"), "entries[0].kind is \"open\", not a whole number"},
        {catalog(R"("kind": 1)"), "entries[0].kind 1 is 1 (open) without a startsAt, the time the open event ends"},
        {catalog(R"("kind": 1, "startsAt": 0)"), "entries[0].kind 1 is 1 (open) without a startsAt, the time the open event ends"},
        {catalog(R"("durationMinutes": -1)"), "entries[0].durationMinutes -1 is not a whole number from 0 to 527040"},
        {catalog(R"("icon": "gem", "picture": "gem")"), ""},
        {catalog(R"("icon": "ruby")"), "entries[0].icon 'ruby' is not a sprite of Sheets/Shop.sheet.json"},
        {catalog(R"("picture": 4)"), "entries[0].picture 4 is not a sprite name"},
        {catalog(R"("runMinutes": 600000)"), "entries[0].runMinutes 600000 is not a whole number from 0 to 527040"},
        {catalog(R"("runMinutes": 1.5)"), "entries[0].runMinutes is 1.5, not a whole number"},
        {catalog(R"("tiers": [100, 0])"), "entries[0].tiers[1] 0 is not a whole number from 1 to 1000000000"},
        {catalog(R"("tiers": [100, "x"])"), "entries[0].tiers[1] \"x\" is not a whole number"},
        {catalog(R"("tiers": 5)"), "entries[0].tiers is not a list of at most 20"},
        {catalog(R"("rewards": [{"icon": "gem"}])"), "entries[0].rewards[0].text is missing"},
        {catalog(R"("rewards": [{"text": "ev.t", "icon": "ruby"}])"), "entries[0].rewards[0].icon 'ruby' is not a sprite of Sheets/Shop.sheet.json"},
        {catalog(R"("rewards": [3])"), "entries[0].rewards[0] is not an object"},
        {catalog(R"("rewards": [{"text": "ev.t"}, {"item": "sword"}])"), ""},
        {catalog(R"("rewards": [{"item": "spear"}])"), "entries[0].rewards[0].item \"spear\" is no item of Config/Items1.tsv, Items2.tsv or Items3.tsv"},
        {catalog(R"("rewards": [{"item": 7}])"), "entries[0].rewards[0].item 7 is no item of Config/Items1.tsv, Items2.tsv or Items3.tsv"},
        {catalog(R"("rivals": [{"name": "rival.b", "score": 5}])"), "entries[0].rivals[0].name \"rival.b\" is not a text of Localization/en.json"},
        {catalog(R"("rivals": [{"name": "rival.a", "score": -1}])"), "entries[0].rivals[0].score -1 is not a whole number from 0 to 1000000000"},
        {catalog(R"("rivals": [{"name": "rival.a"}])"), "entries[0].rivals[0].score is missing, not a whole number"},
        {catalog(R"("rivals": [{"name": "rival.a", "score": 1, "avatar": "face", "seenAgo": -1}, {"name": "rival.a", "score": 1, "seenAgo": 0}])"), ""},
        {catalog(R"("rivals": [{"name": "rival.a", "score": 1, "avatar": "mask"}])"),
         "entries[0].rivals[0].avatar 'mask' is not a sprite of Sheets/SocialSheet.sheet.json"},
        {catalog(R"("rivals": [{"name": "rival.a", "score": 1, "seenAgo": -2}])"),
         "entries[0].rivals[0].seenAgo -2 is not -1 (never) or a whole number of seconds from 0 to 31622400"},
        {catalog(R"("rivals": [{"name": "rival.a", "score": 1, "seenAgo": 9e99}])"), "entries[0].rivals[0].seenAgo is 9e99, not a whole number"},
    };
    for (const auto& [bytes, why] : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/EventCatalog.json", bytes, reason, root), *why == 0) << bytes;
        EXPECT_EQ(reason, why) << bytes;
    }
    EXPECT_EQ(system(("rm -rf " + base).c_str()), 0);
}

// The data tables and settings assets name sprites of the sheets' sources: a missing
// sprite or sheet is refused with the cell or field that names it.
TEST(DataBuild, TablesAndSettingsAssetsNameSpritesTheirSheetsHold)
{
    const std::string base = "/tmp/orvan-databuild-table-sprites-" + std::to_string(static_cast<long>(getpid()));
    const std::string root = base + "/Resources";
    ASSERT_EQ(system(("rm -rf " + base + " && mkdir -p " + root + "/Sheets").c_str()), 0);
    { std::ofstream(root + "/Sheets/MainSheet.sheet.json") << R"({"sprites": [{"name": "perk_a", "size": [4, 4]}, {"name": "coin", "size": [4, 4]}]})"; }
    { std::ofstream(root + "/Sheets/CharacterIcons.sheet.json") << R"({"sprites": [{"name": "companion_a", "size": [4, 4]}]})"; }
    { std::ofstream(root + "/Sheets/Items.sheet.json") << R"({"sprites": [{"name": "item_a", "size": [4, 4]}]})"; }
    // A perk row: the icon's sheet and sprite are its 20th and 21st cells.
    const auto perk = [](const char* sheet, const char* sprite) { return std::string("Damage") + std::string(18, '\t') + "\t" + sheet + "\t" + sprite + "\tt1\n"; };
    const auto companion = [](const char* icon) {
        std::string row = std::string("wisp\tcompanion.wisp.name\t\tcompanion.wisp.text\tFollower\t1\t") + icon + "\tFlying\t\t\t\t\tNone";
        for (int i = 13; i <= 22; ++i)
            row += "\t1";
        return row + "\n";
    };
    const std::string asset = R"({"class": "Game.ConfigRunestonesData", "fields": {"Sprites": {"entries": [{"Kind": 1, "Sheet": "MainSheet", "Sprite": "%s"}]}}})";
    const auto runeAsset = [&asset](const char* sprite) {
        std::string text = asset;
        text.replace(text.find("%s"), 2, sprite);
        return text;
    };
    struct Case
    {
        const char* relative;
        std::string bytes;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {"Config/Perks.tsv", perk("MainSheet", "perk_a"), ""},
        {"Config/Perks.tsv", perk("", ""), ""},
        {"Config/Perks.tsv", perk("MainSheet", "perk_b"), "line 1, cell 21 (icon sprite): 'perk_b' is not a sprite of Sheets/MainSheet.sheet.json"},
        {"Config/Perks.tsv", perk("NoSheet", "perk_a"), "line 1, cell 21 (icon sprite): 'NoSheet' is no sheet of Sheets/ (no NoSheet.sheet.json)"},
        {"Config/Runestones.tsv", "# name\nEmber\tBlade\t1\t1\tMainSheet\trune_x\tDamage\ttrue\n",
         "line 2, cell 6 (icon sprite): 'rune_x' is not a sprite of Sheets/MainSheet.sheet.json"},
        {"Config/Items1.tsv", "# id\nsword\titem.sword.name\tWeapon\tRarity=common\titem_a\t\t1\tDamage\tWeapons\titem.sword.text\n", ""},
        {"Config/Items3.tsv", "# id\nsword\titem.sword.name\tWeapon\tRarity=common\titem_b\tsword\t1\tDamage\tWeapons\titem.sword.text\n",
         "line 2, cell 5 (sprite): 'item_b' is not a sprite of Sheets/Items.sheet.json"},
        {"Config/Kinds.tsv", "Coins\tCurrency\tCoins\tSpent.\tcoin\t\t\t1\n", ""},
        {"Config/Kinds.tsv", "Coins\tCurrency\tCoins\tSpent.\tcoin\tcoin_stack\t\t1\n", "line 1, cell 6 (second icon): 'coin_stack' is not a sprite of Sheets/MainSheet.sheet.json"},
        {"Config/Companions.tsv", companion("companion_a"), ""},
        {"Config/Companions.tsv", companion("companion_b"), "line 1, cell 7 (icon): 'companion_b' is not a sprite of Sheets/CharacterIcons.sheet.json"},
        {"Config/ConfigRunestonesData.asset.json", runeAsset("coin"), ""},
        {"Config/ConfigRunestonesData.asset.json", runeAsset("rune_kind_bow"),
         "field fields.Sprites.entries[0].Sprite: 'rune_kind_bow' is not a sprite of Sheets/MainSheet.sheet.json"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData(c.relative, c.bytes, reason, root), *c.reason == 0) << c.bytes;
        EXPECT_EQ(reason, c.reason) << c.bytes;
    }
    EXPECT_EQ(system(("rm -rf " + base).c_str()), 0);
}

// An item table's visuals cell names the pieces a character view hangs on its model: each
// entry PART=KEY with a part from 1 to 5, once, and a prefab under Visuals/ for its key.
TEST(DataBuild, AnItemsVisualKeysAndMaterialsNameFilesOfTheVisualsAndItemsFolders)
{
    const std::string base = "/tmp/orvan-databuild-item-visuals-" + std::to_string(static_cast<long>(getpid()));
    const std::string root = base + "/Resources";
    ASSERT_EQ(system(("rm -rf " + base + " && mkdir -p " + root + "/Visuals " + root + "/Items").c_str()), 0);
    { std::ofstream(root + "/Visuals/Sword.prefab.json") << R"({"m_Name": "Sword"})"; }
    { std::ofstream(root + "/Items/sword.material") << R"({"shader": "Orvan/Lit"})"; }
    const std::pair<const char*, const char*> cases[] = {
        {"1=Sword;4=Sword", ""},
        {"", ""},
        {"1=Gone", "line 2, cell 11 (visuals): no prefab Visuals/Gone.prefab.json for part 1"},
        {"6=Sword", "line 2, cell 11 (visuals): '6=Sword' is no PART=KEY with a part from 1 to 5"},
        {"Sword", "line 2, cell 11 (visuals): 'Sword' is no PART=KEY with a part from 1 to 5"},
        {"1=", "line 2, cell 11 (visuals): '1=' is no PART=KEY with a part from 1 to 5"},
        {"1=Sword;1=Sword", "line 2, cell 11 (visuals): part 1 has two keys"},
    };
    for (const auto& [visuals, why] : cases)
    {
        const std::string bytes = std::string("# id\nsword\titem.sword.name\tWeapon\tRarity=common\t\tsword\t1\tDamage\tWeapons\titem.sword.text\t") + visuals + "\n";
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/Items2.tsv", bytes, reason, root), *why == 0) << visuals;
        EXPECT_EQ(reason, why) << visuals;
    }
    // The materials cell: each name a material under Items/, an empty entry none; no folders in a name.
    const std::pair<const char*, const char*> materials[] = {
        {"sword", ""},
        {"", ""},
        {";sword;", ""},
        {"sword;mail", "line 2, cell 6 (resources): no material Items/mail.material for entry 1"},
        {"../Items/sword", "line 2, cell 6 (resources): '../Items/sword' is no material name (a name without folders)"},
        {"Items/sword", "line 2, cell 6 (resources): 'Items/sword' is no material name (a name without folders)"},
    };
    for (const auto& [names, why] : materials)
    {
        const std::string bytes = std::string("# id\nsword\titem.sword.name\tArmour\tRarity=common\t\t") + names + "\t1\tHealth\tArmour\titem.sword.text\t1=Sword\n";
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/Items2.tsv", bytes, reason, root), *why == 0) << names;
        EXPECT_EQ(reason, why) << names;
    }
    EXPECT_EQ(system(("rm -rf " + base).c_str()), 0);
}

// The default GUI skin's description is checked where it enters: a style naming a
// face the description lacks, a style that is not a standard one, a state outside
// 0 to 7, a value out of its range and a face without an image of the built-in
// table (or on another face's image) are refused naming the file and the field.
TEST(DataBuild, TheDefaultSkinDescriptionIsRefusedNamingTheFileAndTheField)
{
    const std::string assets = MakeAssets(kMinimalManagers, R"({"gameObjects": [{"m_Name": "Root"}]})");
    mkdir((assets + "/GUI").c_str(), 0755);
    const std::string file = assets + "/GUI/GameSkin.guiskin.json";
    const std::string faces = R"("textures": {"flat": {"image": "button.png", "face": [64, 64, 64], "border": [24, 24, 24, 255]}})";
    std::string error;
    WriteText(file, "{" + faces + R"(, "styles": {"button": {"states": {"0": "flat", "7": "flat"}, "padding": [6, 6, 3, 3], "alignment": 4}}})");
    EXPECT_TRUE(BuildPlayerData({assets, TempFolder(), false}, error)) << error;
    const std::pair<std::string, std::string> cases[] = {
        {R"("styles": {"button": {"states": {"8": "flat"}}})", "field styles.button.states.8: a state is 0 to 7"},
        {R"("styles": {"button": {"states": {"-1": "flat"}}})", "field styles.button.states.-1: a state is 0 to 7"},
        {R"("styles": {"button": {"states": {"1": "shiny"}}})", "field styles.button.states.1: no face 'shiny' in textures"},
        {R"("styles": {"buton": {}})", "field styles.buton: not a standard style"},
        {R"("styles": {"Button": {}})", "field styles.Button: not a standard style"},
        {R"("styles": {"button": {}, "button": {}})", "field styles.button: described twice"},
        {R"("styles": {"button": {"colour": [1, 2, 3]}})", "field styles.button.colour: no such field"},
        {R"("styles": {"label": {"textColor": [1, 2, 256]}})", "field styles.label.textColor.2: expected a whole number 0 to 255"},
        {R"("styles": {"label": {"textColor": [1, 2]}})", "field styles.label.textColor: expected [r, g, b] or [r, g, b, a]"},
        {R"("styles": {"label": {"alignment": 9}})", "field styles.label.alignment: expected a whole number 0 to 8"},
        {R"("styles": {"label": {"fixedWidth": -1}})", "field styles.label.fixedWidth: expected a number 0 to 10000"},
        {R"("styles": {"label": {"fixedHeight": 1e39}})", "field styles.label.fixedHeight: expected a number 0 to 10000"},
        {R"("styles": {"label": {"padding": [1, 2, 3]}})", "field styles.label.padding: expected [left, right, top, bottom]"},
        {R"("styles": {"label": {"wordWrap": 1}})", "field styles.label.wordWrap: expected true or false"},
        {R"("skins": {})", "field skins: no such field"},
    };
    for (const auto& [body, problem] : cases)
    {
        WriteText(file, "{" + faces + ", " + body + "}");
        EXPECT_FALSE(BuildPlayerData({assets, TempFolder(), false}, error)) << body;
        EXPECT_EQ(error, file + ": " + problem);
    }
    const std::pair<std::string, std::string> faceCases[] = {
        {R"({"flat": {"face": [1, 2, 3]}})", "field textures.flat: a face has a face and a border colour"},
        {R"({"flat": {"face": [1, 2, 3], "border": [1, 2, 3]}})",
         "field textures.flat.image: expected an image name such as \"button.png\" (letters, digits, spaces)"},
        {R"({"flat": {"image": "../button.png", "face": [1, 2, 3], "border": [1, 2, 3]}})",
         "field textures.flat.image: expected an image name such as \"button.png\" (letters, digits, spaces)"},
        {R"({"flat": {"image": "shiny.png", "face": [1, 2, 3], "border": [1, 2, 3]}})",
         "field textures.flat.image: 'shiny.png' is not a skin image of the built-in resources"},
        {R"({"flat": {"image": "box.png", "face": [1, 2, 3], "border": [1, 2, 3]}, "dull": {"image": "box.png", "face": [1, 2, 3], "border": [1, 2, 3]}})",
         "field textures.dull.image: 'box.png' is the image of flat too"},
    };
    for (const auto& [textures, problem] : faceCases)
    {
        WriteText(file, R"({"textures": )" + textures + "}");
        EXPECT_FALSE(BuildPlayerData({assets, TempFolder(), false}, error)) << textures;
        EXPECT_EQ(error, file + ": " + problem);
    }
}

// The skill tab's pair table: whole pairs of skills of the skill table beside it (a fixture of two rows).
TEST(DataBuild, SkillPairsAreWholePairsOfTheSkillTablesSkills)
{
    const std::string root = TempFolder();
    std::filesystem::create_directories(root + "/Config");
    WriteText(root + "/Config/Skills.tsv", "# kind\tunlock\nWhirl\t0\nCleave\t0\n");
    const auto asset = [](const std::string& pairs) { return R"({"class": "Game.ConfigSkillsData", "fields": {"skillOrder": [9], "skillPairs": )" + pairs + "}}"; };
    const std::pair<std::string, std::string> cases[] = {
        {"[2, 1, 1, 2]", ""},
        {"[]", ""},
        {"[2, 1, 1]", "field fields.skillPairs: 3 ids are not whole pairs"},
        {"[2, 14]", "field fields.skillPairs[1]: 14 is not a skill of Config/Skills.tsv"},
        {"[2, 99999]", "field fields.skillPairs[1]: 99999 is not a skill of Config/Skills.tsv"},
        {R"([2, "Cleave"])", "field fields.skillPairs[1]: \"Cleave\" is not a skill kind"},
        {"[1.5, 2]", "field fields.skillPairs[0]: 1.5 is not a skill kind"},
        {"7", "field fields.skillPairs: 7 is not a list of skill kinds"},
    };
    for (const auto& [pairs, problem] : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/ConfigSkillsData.asset.json", asset(pairs), reason, root), problem.empty()) << pairs;
        EXPECT_EQ(reason, problem) << pairs;
    }
    // The game's own settings and table pass.
    const std::string sample = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    std::ifstream in(sample + "/Config/ConfigSkillsData.asset.json", std::ios::binary);
    std::string reason;
    EXPECT_TRUE(CheckGameData("Config/ConfigSkillsData.asset.json", std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), reason, sample))
        << reason;
}

// The kill splash settings: every refusal names the field, an entry by its place.
TEST(DataBuild, KillSplashSettingsNeedChancesOfZeroToOneWholeKindsAndADuration)
{
    const auto asset = [](const std::string& fields) { return R"({"class": "Game.CharacterSplashSettings", "fields": {)" + fields + "}}"; };
    struct Case
    {
        std::string json;
        const char* reason;   // empty: it passes
    };
    const Case cases[] = {
        {asset(R"("Entries": [{"Kind": 2, "Chance": 0.5}, {"Kind": 4, "Chance": 1}], "Cooldown": 10)"), ""},
        {asset(R"("Entries": [{"Kind": 0, "Chance": 0}])"), ""},
        {asset(""), ""},
        {asset(R"("Entries": [{"Kind": 2, "Chance": 1.5}])"), "field fields.Entries[0].Chance: 1.5, not a chance of 0..1"},
        {asset(R"("Entries": [{"Kind": 2, "Chance": 1}, {"Kind": 3}])"), "field fields.Entries[1].Chance: missing, not a chance of 0..1"},
        {asset(R"("Entries": [{"Kind": -1, "Chance": 1}])"), "field fields.Entries[0].Kind: -1, not a kill kind (a whole number from 0 to 5)"},
        {asset(R"("Entries": [{"Kind": 2.5, "Chance": 1}])"), "field fields.Entries[0].Kind: 2.5, not a kill kind (a whole number from 0 to 5)"},
        {asset(R"("Entries": [{"Kind": 6, "Chance": 1}])"), "field fields.Entries[0].Kind: 6, not a kill kind (a whole number from 0 to 5)"},
        {asset(R"("Entries": [{"Kind": 2, "Chance": 1}, {"Kind": 3, "Chance": 1}, {"Kind": 2, "Chance": 0}])"),
         "field fields.Entries[2].Kind: 2 names a kind entry 0 names"},
        {asset(R"("Entries": [{"Kind": 2, "Chance": 1, "Weight": 3}])"), "field fields.Entries[0].Weight: not Kind or Chance"},
        {asset(R"("Entries": [3])"), "field fields.Entries[0]: 3 is not an entry"},
        {asset(R"("Entries": {"Kind": 2})"), R"(field fields.Entries: {"Kind":2} is not a list)"},
        {asset(R"("Cooldown": -1)"), "field fields.Cooldown: -1 is not a duration of 0..3600 s"},
        {asset(R"("Cooldown": "10")"), "field fields.Cooldown: \"10\" is not a duration of 0..3600 s"},
        {asset(R"("Cooldowns": 10)"), "field fields.Cooldowns: not Entries or Cooldown"},
        {R"({"class": "Game.SpawnConfig", "fields": {}})", "field class: Game.CharacterSplashSettings is needed"},
        {R"({"class": "Game.CharacterSplashSettings"})", "field fields: an object of the entries and the cooldown is needed"},
        {R"([1])", "field class: Game.CharacterSplashSettings is needed"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Config/CharacterSplashSettings.asset.json", c.json, reason), *c.reason == 0) << c.json;
        EXPECT_EQ(reason, c.reason) << c.json;
    }
    const std::string sample = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    std::ifstream in(sample + "/Config/CharacterSplashSettings.asset.json", std::ios::binary);
    std::string reason;
    EXPECT_TRUE(CheckGameData("Config/CharacterSplashSettings.asset.json", std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), reason,
                              sample))
        << reason;
}

// Scene popups as they enter the bundle: the prefab carries its popup and something to show,
// a timed one a lifetime above 0; a state behaviour names a popup prefab that is there.
TEST(DataBuild, APopupPrefabCarriesItsPopupAndSystemsAndAStatesPopupIsAPrefabThatIsThere)
{
    const auto prefab = [](const std::string& popup, bool system) {
        return R"({"components": [{"class": "Transform"})" + (popup.empty() ? std::string() : R"(, {"class": "MonoBehaviour", "script": "Game.ScenePopup")" + popup + "}") +
               R"(], "children": [{"m_Name": "S", "components": [{"class": "Transform"})" + (system ? R"(, {"class": "ParticleSystem"})" : "") + "]}]}";
    };
    struct Case
    {
        std::string json;
        const char* reason;
    };
    const Case cases[] = {
        {prefab(R"(, "hasLifetime": 1, "lifetime": 0.6)", true), ""},
        // Untimed: it ends with its particles; a lifetime of 0 is never read.
        {prefab(R"(, "hasLifetime": 0, "lifetime": 0)", true), ""},
        {prefab("", true), "components: a scene popup's root carries its Game.ScenePopup"},
        {prefab(R"(, "hasLifetime": 1)", false), "components: the popup has no ParticleSystem"},
        {prefab(R"(, "hasLifetime": 1, "lifetime": 0)", true), "components.Game.ScenePopup.lifetime: a finite number of seconds, above 0 for a timed popup"},
        {prefab(R"(, "hasLifetime": true, "lifetime": -1)", true), "components.Game.ScenePopup.lifetime: a finite number of seconds, above 0 for a timed popup"},
        {prefab(R"(, "lifetime": "long")", true), "components.Game.ScenePopup.lifetime: a finite number of seconds, above 0 for a timed popup"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Effects/Popups/Wisp.prefab.json", c.json, reason), *c.reason == 0) << c.json;
        EXPECT_EQ(reason, c.reason) << c.json;
    }
    const std::string sample = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    struct Field
    {
        const char* fields;
        const char* reason;
    };
    const Field states[] = {
        {R"({"popup": "Effects/Popups/SoulWisp", "offset": [0, 2, 0]})", ""},
        {R"({"effect": 77})", ""},
        {R"({"popup": "Effects/Popups/Nothing"})", "field popup: Effects/Popups/Nothing is no prefab under Effects/Popups/"},
        {R"({"popup": "Effects/Popups/../Kinds/Arrival"})", "field popup: Effects/Popups/../Kinds/Arrival is no prefab under Effects/Popups/"},
        {R"({"popup": "Effects/Kinds/Arrival"})", "field popup: Effects/Kinds/Arrival is no prefab under Effects/Popups/"},
        {R"({"popup": ""})", "field popup: a popup prefab's resource path"},
        {R"({"popup": 3})", "field popup: a popup prefab's resource path"},
    };
    for (const Field& f : states)
    {
        std::string reason;
        EXPECT_EQ(CheckEffectStateBehaviour("Game.EffectOnState", f.fields, sample, reason), *f.reason == 0) << f.fields;
        EXPECT_EQ(reason, f.reason) << f.fields;
    }
    std::string reason;
    EXPECT_TRUE(CheckEffectStateBehaviour("Game.SoundOnStateEnter", R"({"popup": 3})", sample, reason)) << "another behaviour's fields are its own";
}

// The shared view settings as they enter: five numbers, each named when missing or refused.
TEST(DataBuild, SharedViewSettingsAreFiveNumbersTheViewsCanUse)
{
    struct Case
    {
        const char* json;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"hitFlashPeak": 0.6, "hitFlashRise": 0.075, "hitFlashFall": 0.075, "growFrom": 0.5, "growSeconds": 0.5})", ""},
        {R"({"hitFlashPeak": 0.6, "hitFlashRise": 0.075, "hitFlashFall": 0.075, "growFrom": 0.5})", "growSeconds: a number is expected"},
        {R"({"hitFlashPeak": "0.6", "hitFlashRise": 0.075, "hitFlashFall": 0.075, "growFrom": 0.5, "growSeconds": 0.5})", "hitFlashPeak: a number is expected"},
        {R"({"hitFlashPeak": 0.6, "hitFlashRise": 0, "hitFlashFall": 0.075, "growFrom": 0.5, "growSeconds": 0.5})",
         "hitFlashRise: seconds above 0 and at most 5 are expected"},
        {R"({"hitFlashPeak": 0.6, "hitFlashRise": 0.075, "hitFlashFall": 0.075, "growFrom": 0.5, "growSeconds": 0.5, "glow": 1})", "glow: no such setting"},
        {R"([0.6])", "the shared view settings: an object of five numbers is expected"},
    };
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_EQ(CheckGameData("Effects/SharedViewSettings.json", c.json, reason), *c.reason == 0) << c.json;
        EXPECT_EQ(reason, c.reason) << c.json;
    }
    const std::string sample = std::string(ORVAN_SOURCE_DIR) + "/Assets/Resources";
    std::ifstream in(sample + "/Effects/SharedViewSettings.json", std::ios::binary);
    std::string reason;
    EXPECT_TRUE(CheckGameData("Effects/SharedViewSettings.json", std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), reason, sample))
        << reason;
}
