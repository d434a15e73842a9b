#include "Runtime/Network/NetworkClasses.h"
#include "Runtime/Analytics/ConnectSettings.h"
#include "Tools/orvan-databuild/DataBuilder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <utility>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Procedural/ProceduralClasses.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics2D/Physics2DClasses.h"
#include "Runtime/Audio/AudioClasses.h"
#include "Runtime/Text/TextClasses.h"
#include "Runtime/UI/UIClasses.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Core/Files/ArchiveStorageCreator.h"
#include "Runtime/Core/Files/Compression.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Platform/Foundation/Device.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/Registration/RegistrationLists.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Tools/orvan-databuild/CloudServiceSettings.h"
#include "Tools/orvan-databuild/JsonFields.h"
#include "Tools/orvan-databuild/ResourceFiles.h"
#include "Tools/ToolFiles.h"
#include "Tools/orvan-databuild/NetworkSettings.h"
#include "Tools/orvan-databuild/PrefabTemplates.h"
#include "Tools/orvan-databuild/SceneWriter.h"
#include "Tools/orvan-databuild/GIDataAssets.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/Graphics/Particles/ParticlesModule.h"

namespace
{
const char* const kEssentialManagers[] = {"PlayerSettings", "InputManager", "BuildSettings", "GraphicsSettings", "QualitySettings",
                                          "RuntimeInitializeOnLoadManager"};

bool ReadJson(const std::string& path, rapidjson::Document& doc, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    if (!JsonNestingWithin(s))
    {
        error = path + ": nested deeper than " + std::to_string(kMaxJsonNesting) + " arrays and objects";
        return false;
    }
    doc.Parse<rapidjson::kParseIterativeFlag>(s.c_str(), s.size());
    if (doc.HasParseError())
    {
        error = path + ": not valid JSON at offset " + std::to_string(doc.GetErrorOffset()) + ": " + rapidjson::GetParseError_En(doc.GetParseError());
        return false;
    }
    if (!doc.IsObject())
    {
        error = path + ": expected a JSON object";
        return false;
    }
    return true;
}

bool MakeFolders(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
        {
            const std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
    return true;
}


bool PackArchive(const std::string& dataFolder, const std::vector<std::string>& files, std::string& error)
{
    const std::string archive = dataFolder + "/data.orvan3d";
    ArchiveStorageCreator creator;
    if (!creator.Open(archive.c_str(), false) || !creator.BeginBlock(kCompressionNone, 0))
    {
        error = archive + ": cannot be created";
        return false;
    }
    uint64_t offset = 0;
    for (const std::string& name : files)
    {
        std::ifstream in(dataFolder + "/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string data = bytes.str();
        // Every file packed here is a serialized file (managers, scenes, resource files).
        if (!in || !creator.AddData(data.data(), data.size()) ||
            !creator.AddNode(name.c_str(), kArchiveNodeSerializedFile, offset, data.size()))
        {
            error = archive + ": failed while adding " + name;
            return false;
        }
        offset += data.size();
    }
    if (!creator.Finish(nullptr))
    {
        error = archive + ": cannot be finished";
        return false;
    }
    for (const std::string& name : files)
        std::remove((dataFolder + "/" + name).c_str());
    return true;
}

// A project that describes its default screen names both sides, each 1 to the player's largest
// (a size the player would not take would leave it at the device's without a word); one that does
// not leaves the screen to the device.
bool ReadDefaultScreen(const std::string& file, const rapidjson::Value& fields, const PlayerSettings& settings, bool& described, std::string& error)
{
    const bool width = fields.IsObject() && fields.HasMember("defaultScreenWidth");
    const bool height = fields.IsObject() && fields.HasMember("defaultScreenHeight");
    described = width || height;
    if (!described)
        return true;
    if (!width || !height)
    {
        error = file + ": field PlayerSettings." + (width ? "defaultScreenHeight" : "defaultScreenWidth") + ": the default screen needs both sides";
        return false;
    }
    for (const auto& [name, value] : {std::pair{"defaultScreenWidth", settings.defaultScreenWidth}, std::pair{"defaultScreenHeight", settings.defaultScreenHeight}})
        if (value < 1 || value > pal::kMaxScreenPixels)
        {
            error = file + ": field PlayerSettings." + name + ": " + std::to_string(value) + " pixels is not from 1 to " + std::to_string(pal::kMaxScreenPixels);
            return false;
        }
    return true;
}

bool WriteInfo(const std::string& bundle, const PlayerSettings& settings, bool defaultScreen, const databuild::InfoEntries& extra, std::optional<bool> isLive,
               std::string& error)
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("CFBundleIdentifier");
    w.String(settings.bundleIdentifier.c_str());
    w.Key("CFBundleName");
    w.String(settings.productName.c_str());
    w.Key("CFBundleShortVersionString");
    w.String(settings.bundleVersion.c_str());
    w.Key("CFBundleVersion");
    w.String(settings.bundleVersion.c_str());
    // The player's screen where the device names none.
    if (defaultScreen)
    {
        w.Key(pal::kInfoDefaultScreenWidth);
        w.Int(settings.defaultScreenWidth);
        w.Key(pal::kInfoDefaultScreenHeight);
        w.Int(settings.defaultScreenHeight);
    }
    for (const auto& entry : extra)
    {
        w.Key(entry.first.c_str());
        w.String(entry.second.c_str());
    }
    if (isLive)
    {
        w.Key("IsLive");
        w.Bool(*isLive);
    }
    w.EndObject();
    const std::string path = bundle + "/Info.json";
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << buffer.GetString() << "\n";
        if (!out)
        {
            error = path + ": cannot be written";
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0)
    {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}
} // namespace

namespace
{
// The script side of the build, from the same registrations the player runs:
// the scripting manager naming every script image, and one script asset per
// behaviour or scriptable-object class, local identifiers from 1000 on.
void WriteScriptAssets(SerializedFileBuilder& globals, MonoManager& manager, ScriptComponentClasses& components)
{
    using namespace OrvanEngine;
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    const ScriptImage* core = &GetCoreLibraryImage();
    manager.m_AssemblyNames.clear();
    for (const ScriptImage& image : GetScriptImages())
        if (&image != core)
            manager.m_AssemblyNames.push_back(core::string(image.name.c_str()));
    int64_t local = 1000;
    for (const ScriptImage& image : GetScriptImages())
    {
        if (&image == core || image.name == kEngineImageName)
            continue;
        for (const ScriptClass& k : image.classes)
        {
            if (k.Is(kScriptClassAbstract | kScriptClassInterface | kScriptClassGenericDefinition))
                continue;
            const bool behaviour = engine.monoBehaviour && ScriptClassHasParent(&k, engine.monoBehaviour);
            const bool data = engine.scriptableObject && ScriptClassHasParent(&k, engine.scriptableObject);
            if (!behaviour && !data)
                continue;
            auto* script = static_cast<MonoScript*>(globals.Produce(ClassID(MonoScript), local++));
            if (!script)
                continue;
            script->SetName(k.name.c_str());
            script->Init(core::string(), core::string(k.name.c_str()), core::string(k.nameSpace.c_str()), core::string(image.name.c_str()), false);
            manager.m_Scripts.insert(script->GetInstanceID());
            if (behaviour)
                components[k.nameSpace.empty() ? k.name.c_str() : (k.nameSpace + "." + k.name).c_str()] = {&k, script->GetInstanceID()};
        }
    }
}
// The script class caches the build makes check message handlers against the
// scripting manager's table of script classes that stand for engine classes
// (Collision for the collision messages): without it every such handler would be
// refused with a false script error. So the build's scripting manager, once it
// names the script images, is the scripting manager while the build runs, set up
// as the player's is when loaded; a process that already has one keeps it. Ended
// before the manager goes, after the behaviours made with it.
class BuildScriptingManagerScope
{
public:
    explicit BuildScriptingManagerScope(MonoManager& manager)
    {
        if (GetManagerIfExists(kMonoManager))
            return;
        SetManager(kMonoManager, &manager);
        manager.AwakeAfterLoad(kDefaultAwakeFromLoad);
        m_Installed = true;
    }
    ~BuildScriptingManagerScope() { End(); }
    BuildScriptingManagerScope(const BuildScriptingManagerScope&) = delete;
    BuildScriptingManagerScope& operator=(const BuildScriptingManagerScope&) = delete;
    void End()
    {
        if (m_Installed)
            SetManager(kMonoManager, nullptr);
        m_Installed = false;
    }

private:
    bool m_Installed = false;
};
} // namespace

void InitializeDataBuildClasses()
{
    // Meshes described in the assets: their class joins before the classes are registered.
    AddGraphicsModuleClasses();
    // Scenes describe cameras; the assets hold materials and name shaders.
    AddCameraModuleClasses();
    // Scenes describe colliders, bodies and controllers.
    AddPhysicsModuleClasses();
    // And 2D colliders (particle collisions and triggers in the plane).
    AddPhysics2DModuleClasses();
    AddAudioModuleClasses();
    // The built-in font.
    AddTextModuleClasses();
    AddShadersModuleClasses();
    // Procedural packages and materials.
    AddProceduralModuleClasses();
    // Avatars.
    AddAnimationModuleClasses();
    // Terrain data and the Terrain component.
    AddTerrainModuleClasses();
    // Window prefabs describe canvases and canvas groups.
    AddUIModuleClasses();
    // Effects: particle systems and their renderers.
    AddParticleModuleClasses();
    // The connect settings and the cloud web services manager of the global managers.
    AddAnalyticsModuleClasses();
    // Network views of the network sample.
    AddNetworkModuleClasses();
    InitializeScriptingModuleClasses();
}

bool BuildPlayerData(const DataBuildOptions& options, std::string& error, std::vector<std::string>* written)
{
    InitializeDataBuildClasses();
    CreatePersistentManager();
    InstallScriptingRegistrationLists();
    InitializeScriptingRuntime(options.assetsFolder.c_str(), options.assetsFolder.c_str(), 0, nullptr);
    // Script components get their instances (and so their fields) as in the player.
    InstallScriptingBindings();
    const std::string dataFolder = options.bundleFolder + "/Data";
    if (!MakeFolders(dataFolder))
    {
        error = dataFolder + ": cannot be created";
        return false;
    }

    const std::string managersFile = options.assetsFolder + "/ProjectSettings/GlobalGameManagers.json";
    rapidjson::Document managers;
    if (!ReadJson(managersFile, managers, error))
        return false;
    for (const char* name : kEssentialManagers)
        if (!managers.HasMember(name))
        {
            error = managersFile + ": field " + name + ": the player needs this manager";
            return false;
        }

    SerializedFileBuilder globals("globalgamemanagers");
    const GameManagerTable& table = GetGameManagerTable();
    const ReferenceResolver instanceIDs = [](const std::string& ref, InstanceID& id) { return ParseInstanceIDReference(ref, id); };
    PlayerSettings* settings = nullptr;
    bool defaultScreen = false;
    BuildSettings* build = nullptr;
    TagManager* tags = nullptr;
    Object* monoManager = nullptr;
    NetworkManager* network = nullptr;
    const rapidjson::Value* networkFields = nullptr;
    for (auto m = managers.MemberBegin(); m != managers.MemberEnd(); ++m)
    {
        const std::string name = m->name.GetString();
        const int32_t classID = ClassNameToIDFromChars(name.c_str());
        int slot = -1;
        for (int s = 0; s < kGlobalManagerCount && classID >= 0; ++s)
            if (table.classIDs[s] == classID)
                slot = s;
        if (slot < 0)
        {
            error = managersFile + ": field " + name + ": not a global manager of this build";
            return false;
        }
        // The engine keeps only the first 32 layer names; more would be dropped without a word.
        if (classID == ClassID(TagManager) && m->value.IsObject() && m->value.HasMember("layers") && m->value["layers"].IsArray() &&
            m->value["layers"].Size() > rapidjson::SizeType(TagManager::kLayerCount))
        {
            error = managersFile + ": field TagManager.layers: at most " + std::to_string(int(TagManager::kLayerCount)) + " layer names";
            return false;
        }
        Object* manager = globals.Produce(classID, slot + 1);
        if (!manager)
        {
            error = managersFile + ": field " + name + ": this build cannot make it";
            return false;
        }
        std::string message;
        const bool isNetwork = classID == ClassID(NetworkManager);
        // The network manager's prefab list resolves after the resources are made (below).
        rapidjson::Document plain;
        if (isNetwork && m->value.IsObject())
        {
            plain.CopyFrom(m->value, plain.GetAllocator());
            plain.RemoveMember("m_AssetToPrefab");
        }
        if (!ApplyJsonFields(*manager, isNetwork && m->value.IsObject() ? static_cast<const rapidjson::Value&>(plain) : m->value, instanceIDs, nullptr,
                             message))
        {
            error = managersFile + ": " + (message.compare(0, 6, "field ") == 0 ? "field " + name + "." + message.substr(6) : name + ": " + message);
            return false;
        }
        if (classID == ClassID(PlayerSettings))
        {
            settings = static_cast<PlayerSettings*>(manager);
            if (!ReadDefaultScreen(managersFile, m->value, *settings, defaultScreen, error))
                return false;
        }
        else if (classID == ClassID(BuildSettings))
            build = static_cast<BuildSettings*>(manager);
        else if (classID == ClassID(TagManager))
            tags = static_cast<TagManager*>(manager);
        else if (classID == ClassID(MonoManager))
            monoManager = manager;
        else if (isNetwork)
        {
            network = static_cast<NetworkManager*>(manager);
            networkFields = &m->value;
            if (!databuild::CheckNetworkSendRate(managersFile, *network, error))
                return false;
        }
    }
    // The scripting manager is always written: the player's scripts start from it.
    if (!monoManager)
        monoManager = globals.Produce(ClassID(MonoManager), kMonoManager + 1);
    if (!monoManager)
    {
        error = managersFile + ": the scripting manager cannot be made";
        return false;
    }
    ScriptComponentClasses scriptComponents;
    WriteScriptAssets(globals, *static_cast<MonoManager*>(monoManager), scriptComponents);
    BuildScriptingManagerScope scripting(*static_cast<MonoManager*>(monoManager));

    if (!build->scenes.size())
    {
        error = managersFile + ": field BuildSettings.scenes: the build needs at least one scene";
        return false;
    }

    // The assets first: scenes name them.
    ResourceFilesWriter resourceFiles;
    if (!resourceFiles.Build(options.assetsFolder, globals, SceneWriterContext{tags, &scriptComponents, nullptr}, error))
        return false;
    // The network manager's prefabs are resources: they resolve once those are made.
    if (network)
    {
        const databuild::PrefabLookup findPrefab = [&resourceFiles](const std::string& path, InstanceID& id) {
            return resourceFiles.FindAsset(path, id) && dynamic_cast<GameObject*>(FindObjectByInstanceID(id)) != nullptr;
        };
        NetworkManager::AssetToPrefab prefabs;
        if (!databuild::ReadNetworkPrefabs(managersFile, *networkFields, findPrefab, prefabs, error))
            return false;
        network->SetAssetToPrefab(prefabs);
    }
    // This build's files replace an earlier build's in the same folders. A Data folder is armed before
    // this build first writes into it; if the build then fails, the folder loses the files a player
    // starts from, so no player runs on a mix of the two builds.
    struct StartFilesOfAFailedBuild
    {
        std::vector<std::string> armed;
        bool built = false;
        void Arm(const std::string& data)
        {
            if (std::find(armed.begin(), armed.end(), data) == armed.end())
                armed.push_back(data);
        }
        ~StartFilesOfAFailedBuild()
        {
            if (!built)
                for (const std::string& data : armed)
                    for (const char* name : {"/globalgamemanagers", "/data.orvan3d"})
                        std::remove((data + name).c_str());
        }
    } startFiles;
    // Each scene of BuildSettings.scenes as level<i>, with its preloads and its loose GI data;
    // `where` names the list in a message.
    const auto writeScenes = [&](const std::string& where, const std::string& data, std::vector<std::string>& written,
                                 std::vector<std::vector<InstanceID>>& preloads) {
        for (size_t i = 0; i < build->scenes.size(); ++i)
        {
            const std::string scene = build->scenes[i].c_str();
            const std::string prefix = "Assets/";
            if (scene.compare(0, prefix.size(), prefix) != 0)
            {
                error = where + "[" + std::to_string(i) + "]: a scene path starts with \"Assets/\"";
                return false;
            }
            const std::string description = options.assetsFolder + "/" + scene.substr(prefix.size()) + ".json";
            rapidjson::Document doc;
            if (!ReadJson(description, doc, error) || !CheckSceneFieldKinds(description, options.assetsFolder, doc, error))
                return false;
            const std::string level = "level" + std::to_string(i);
            SceneWriter writer(description, level, SceneWriterContext{tags, &scriptComponents, &resourceFiles});
            if (!writer.Build(doc, error))
                return false;
            writer.CollectPreloads(preloads.emplace_back());
            startFiles.Arm(data);
            if (!writer.Write(data + "/" + level, error))
                return false;
            written.push_back(level);
            // Its real-time GI data stays loose, where the player looks for the scene's GI folder.
            std::string giBase = scene.substr(prefix.size());
            if (giBase.size() > 6 && giBase.compare(giBase.size() - 6, 6, ".scene") == 0)
                giBase.resize(giBase.size() - 6);
            const std::string giDescription = options.assetsFolder + "/" + giBase + ".gi.json";
            if (!WriteSceneGIData(giDescription, data + "/" + GetSceneGIFolder(scene), error))
                return false;
        }
        return true;
    };
    std::vector<std::string> files;
    std::vector<std::vector<InstanceID>> scenePreloads;
    std::vector<std::string> sceneless;
    if (!writeScenes(managersFile + ": field BuildSettings.scenes", dataFolder, files, scenePreloads))
        return false;
    startFiles.Arm(dataFolder);   // a build of no scenes writes here first
    if (!resourceFiles.Write(options.assetsFolder, dataFolder, globals, scenePreloads, files, error, &sceneless))
        return false;
    std::string message;
    if (!globals.WriteToFile(dataFolder + "/globalgamemanagers", true, &message))
    {
        error = dataFolder + "/globalgamemanagers: " + message;
        return false;
    }
    files.insert(files.begin(), "globalgamemanagers");
    databuild::InfoEntries cloudInfo;
    if (!databuild::ReadCloudServiceSettings(options.assetsFolder, cloudInfo, error))
        return false;
    std::optional<bool> isLive;
    if (!databuild::ReadAppServiceInfo(options.assetsFolder, cloudInfo, isLive, error))
        return false;
    if (!WriteInfo(options.bundleFolder, *settings, defaultScreen, cloudInfo, isLive, error))
        return false;
    // The other scene lists: their own levels, preloads and managers, the files no scene changes
    // linked from the first bundle (a build of their own would write the same bytes).
    std::vector<std::vector<std::string>> bundleFiles{files};
    for (const DataBuildOptions::SceneBundle& other : options.sceneBundles)
    {
        const std::string where = "--scene-bundle " + other.bundleFolder;
        const std::string otherData = other.bundleFolder + "/Data";
        if (other.scenes.empty())
        {
            error = where + ": the build needs at least one scene";
            return false;
        }
        if (!MakeFolders(otherData))
        {
            error = otherData + ": cannot be created";
            return false;
        }
        build->scenes.assign(other.scenes.begin(), other.scenes.end());
        std::vector<std::string>& otherFiles = bundleFiles.emplace_back();
        std::vector<std::vector<InstanceID>> otherPreloads;
        if (!writeScenes(where, otherData, otherFiles, otherPreloads) ||
            !resourceFiles.WritePreloads(options.assetsFolder, otherData, globals, otherPreloads, otherFiles, error))
            return false;
        for (const std::string& name : sceneless)
        {
            if (!toolfiles::LinkOrCopyFile(dataFolder + "/" + name, otherData + "/" + name))
            {
                error = otherData + "/" + name + ": cannot be written";
                return false;
            }
            if (std::find(files.begin(), files.end(), name) != files.end())
                otherFiles.push_back(name);
        }
        if (!globals.WriteToFile(otherData + "/globalgamemanagers", true, &message))
        {
            error = otherData + "/globalgamemanagers: " + message;
            return false;
        }
        otherFiles.insert(otherFiles.begin(), "globalgamemanagers");
        if (!WriteInfo(other.bundleFolder, *settings, defaultScreen, cloudInfo, isLive, error))
            return false;
    }
    resourceFiles.Finish();
    scripting.End();
    globals.DestroyObjects();
    for (size_t b = 0; b < bundleFiles.size(); ++b)
    {
        const std::string data = (b == 0 ? options.bundleFolder : options.sceneBundles[b - 1].bundleFolder) + "/Data";
        // Without an archive the player would still find an earlier build's in the folder, over the loose files.
        if (!options.archive)
        {
            std::remove((data + "/data.orvan3d").c_str());
            continue;
        }
        std::vector<std::string>& packed = bundleFiles[b];
        // The built-in resources stay loose: start-up finds them by their own path.
        packed.erase(std::remove(packed.begin(), packed.end(), kBuiltinResourcesFile), packed.end());
        if (!PackArchive(data, packed, error))
            return false;
        packed = {"data.orvan3d", kBuiltinResourcesFile};
    }
    if (written)
        *written = bundleFiles.front();
    startFiles.built = true;
    return true;
}

bool WriteSceneFile(const std::string& description, const std::string& serializedPath, std::vector<uint8_t>& bytes, std::string& error)
{
    rapidjson::Document doc;
    if (!ReadJson(description, doc, error))
        return false;
    const std::string scratch = description + ".level.part";
    SceneWriter writer(description, serializedPath, SceneWriterContext{});
    if (!writer.Build(doc, error) || !writer.Write(scratch, error))
        return false;
    const bool read = toolfiles::ReadWholeFile(scratch, bytes);
    std::remove(scratch.c_str());
    if (!read)
        error = scratch + ": the scene's scratch file cannot be read back";
    return read;
}
