#include "Tools/orvan-databuild/DataBuilder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Text/TextClasses.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Core/Files/ArchiveStorageCreator.h"
#include "Runtime/Core/Files/Compression.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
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
#include "Tools/orvan-databuild/JsonFields.h"
#include "Tools/orvan-databuild/ResourceFiles.h"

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
    doc.Parse(s.c_str(), s.size());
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

// "#<instance ID>": decimal digits only, a positive 32-bit value that names a live object.
bool ParseInstanceIDReference(const std::string& ref, InstanceID& id)
{
    if (ref.size() < 2 || ref.size() > 11)
        return false;
    int64_t value = 0;
    for (size_t i = 1; i < ref.size(); ++i)
    {
        if (ref[i] < '0' || ref[i] > '9')
            return false;
        value = value * 10 + (ref[i] - '0');
    }
    if (value <= 0 || value > INT32_MAX || !FindObjectByInstanceID(InstanceID(value)))
        return false;
    id = InstanceID(value);
    return true;
}

// References in descriptions: "#<instance ID>" (made by the builder), an asset's
// path ("Assets/Resources/Meshes/Cube.mesh") or a game object's path in the
// scene ("Root/Child").
struct Names
{
    std::map<std::string, InstanceID> byName;
    const ResourceFilesWriter* assets = nullptr;
    ReferenceResolver Resolver() const
    {
        return [this](const std::string& ref, InstanceID& id) {
            if (!ref.empty() && ref[0] == '#')
                return ParseInstanceIDReference(ref, id);
            if (ref.compare(0, 7, "Assets/") == 0)
                return assets && assets->FindAsset(ref, id);
            auto it = byName.find(ref);
            if (it == byName.end())
                return false;
            id = it->second;
            return true;
        };
    }
};

// The script components a scene may hold: by full class name ("Namespace.Class"),
// the class and the instance ID of its script asset.
struct ScriptComponentClass
{
    const OrvanEngine::ScriptClass* klass = nullptr;
    InstanceID script = 0;
};
typedef std::map<std::string, ScriptComponentClass> ScriptComponentClasses;

class SceneWriter
{
public:
    SceneWriter(const std::string& file, const std::string& serializedPath, TagManager* tags, const ScriptComponentClasses* scripts,
                const ResourceFilesWriter* assets = nullptr)
        : m_File(file), m_Builder(serializedPath), m_Tags(tags), m_Scripts(scripts)
    {
        m_Names.assets = assets;
    }

    bool Build(const rapidjson::Value& root, std::string& error)
    {
        auto objects = root.FindMember("gameObjects");
        if (objects == root.MemberEnd() || !objects->value.IsArray())
            return Fail("field gameObjects: expected a list of game objects", error);
        // Besides its objects a scene may describe its own lighting managers by their fields.
        static const char* const kSceneManagers[] = {"RenderSettings", "LightmapSettings"};
        static const char* const kNoIgnoredKeys[] = {nullptr};
        for (auto m = root.MemberBegin(); m != root.MemberEnd(); ++m)
        {
            const std::string key = m->name.GetString();
            if (key == "gameObjects")
                continue;
            if (std::find(std::begin(kSceneManagers), std::end(kSceneManagers), key) == std::end(kSceneManagers))
                return Fail("field " + key + ": no such field", error);
            if (!m->value.IsObject())
                return Fail("field " + key + ": expected an object of the manager's fields", error);
            const int32_t classID = ClassNameToIDFromChars(key.c_str());
            Object* manager = classID >= 0 ? Make(classID) : nullptr;
            if (!manager)
                return Fail("field " + key + ": '" + key + "' cannot be made in this build", error);
            m_Pending.push_back(MakePending(manager, &m->value, key, kNoIgnoredKeys));
        }
        // First every object, so that references may point forward.
        for (rapidjson::SizeType i = 0; i < objects->value.Size(); ++i)
            if (!Create(objects->value[i], "", nullptr, "gameObjects[" + std::to_string(i) + "]", error))
                return false;
        for (Pending& p : m_Pending)
            if (!Describe(p, error))
                return false;
        return true;
    }

    bool Write(const std::string& output, std::string& error)
    {
        std::string message;
        const bool ok = m_Builder.WriteToFile(output, true, &message);
        m_Builder.DestroyObjects();
        if (!ok)
            error = m_File + ": " + message;
        return ok;
    }

private:
    struct Pending
    {
        Object* object = nullptr;
        const rapidjson::Value* fields = nullptr;
        std::string where;
        const char* const* ignored = nullptr;
        InstanceID father = 0;
        std::vector<InstanceID> children;
        bool isTransform = false;
    };

    static Pending MakePending(Object* object, const rapidjson::Value* fields, const std::string& where, const char* const* ignored)
    {
        Pending p;
        p.object = object;
        p.fields = fields;
        p.where = where;
        p.ignored = ignored;
        return p;
    }

    bool Fail(const std::string& message, std::string& error)
    {
        error = m_File + ": " + message;
        return false;
    }

    Object* Make(int32_t classID)
    {
        return m_Builder.Produce(classID, ++m_NextLocalIdentifier);
    }

    bool Create(const rapidjson::Value& desc, const std::string& parentPath, Pending* parentTransform, const std::string& where,
                std::string& error)
    {
        static const char* const kGameObjectKeys[] = {"tag", "components", "children", nullptr};
        static const char* const kComponentKeys[] = {"class", nullptr};
        static const char* const kScriptComponentKeys[] = {"class", "script", nullptr};
        if (!desc.IsObject())
            return Fail("field " + where + ": expected an object", error);
        auto name = desc.FindMember("m_Name");
        if (name == desc.MemberEnd() || !name->value.IsString())
            return Fail("field " + where + ".m_Name: a game object needs a name", error);
        const std::string path = parentPath.empty() ? name->value.GetString() : parentPath + "/" + name->value.GetString();
        if (m_Names.byName.count(path))
            return Fail("field " + where + ".m_Name: another game object has the path '" + path + "'", error);

        auto* go = static_cast<GameObject*>(Make(ClassID(GameObject)));
        // Active unless the description says otherwise, as a new game object is.
        go->SetSelfActiveFlag(true);
        m_Names.byName[path] = go->GetInstanceID();
        m_Pending.push_back(MakePending(go, &desc, where, kGameObjectKeys));
        const size_t goIndex = m_Pending.size() - 1;

        // Components: a transform first, then the listed ones in order.
        std::vector<std::pair<const rapidjson::Value*, std::string>> components;
        auto list = desc.FindMember("components");
        const rapidjson::Value* transformDesc = nullptr;
        if (list != desc.MemberEnd())
        {
            if (!list->value.IsArray())
                return Fail("field " + where + ".components: expected a list", error);
            for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i)
            {
                const rapidjson::Value& c = list->value[i];
                const std::string cWhere = where + ".components[" + std::to_string(i) + "]";
                if (!c.IsObject() || !c.HasMember("class") || !c["class"].IsString())
                    return Fail("field " + cWhere + ".class: a component needs its class name", error);
                if (std::string(c["class"].GetString()) == "Transform")
                {
                    if (transformDesc)
                        return Fail("field " + cWhere + ": a game object has one transform", error);
                    transformDesc = &c;
                }
                else
                    components.push_back({&c, cWhere});
            }
        }
        static const rapidjson::Value kEmpty(rapidjson::kObjectType);
        auto* transform = static_cast<Transform*>(Make(ClassID(Transform)));
        go->AppendComponentNoAwake(transform);
        m_Names.byName[path + ":Transform"] = transform->GetInstanceID();
        m_Pending.push_back(MakePending(transform, transformDesc ? transformDesc : &kEmpty, where + ".components[Transform]", kComponentKeys));
        const size_t transformIndex = m_Pending.size() - 1;
        m_Pending[transformIndex].isTransform = true;
        if (parentTransform)
        {
            m_Pending[transformIndex].father = parentTransform->object->GetInstanceID();
            parentTransform->children.push_back(transform->GetInstanceID());
        }
        for (auto& [c, cWhere] : components)
        {
            const char* className = (*c)["class"].GetString();
            const int32_t classID = ClassNameToIDFromChars(className);
            if (classID < 0 || !IsDerivedFrom(classID, ClassID(Component)))
                return Fail("field " + cWhere + ".class: '" + className + "' is not a component class", error);
            const bool isScript = classID == ClassID(MonoBehaviour);
            const ScriptComponentClass* script = nullptr;
            if (isScript && !FindScriptClass(*c, cWhere, script, error))
                return false;
            Object* component = Make(classID);
            if (!component)
                return Fail("field " + cWhere + ".class: '" + className + "' cannot be made in this build", error);
            if (script)
            {
                // The script asset first: the instance is made for its class, so the
                // description's fields include the script's own.
                auto* behaviour = static_cast<MonoBehaviour*>(component);
                behaviour->SetScriptInstanceID(script->script);
                behaviour->SetScriptClass(const_cast<OrvanEngine::ScriptClass*>(script->klass));
                if (!behaviour->GetCachedScriptingObject())
                    return Fail("field " + cWhere + ".script: '" + (*c)["script"].GetString() + "' could not be instantiated", error);
            }
            go->AppendComponentNoAwake(static_cast<Orvan::Component*>(component));
            m_Names.byName[path + ":" + (script ? (*c)["script"].GetString() : className)] = component->GetInstanceID();
            m_Pending.push_back(MakePending(component, c, cWhere, isScript ? kScriptComponentKeys : kComponentKeys));
        }
        (void)goIndex;

        auto children = desc.FindMember("children");
        if (children != desc.MemberEnd())
        {
            if (!children->value.IsArray())
                return Fail("field " + where + ".children: expected a list", error);
            for (rapidjson::SizeType i = 0; i < children->value.Size(); ++i)
            {
                Pending* parent = &m_Pending[transformIndex];
                if (!Create(children->value[i], path, parent, where + ".children[" + std::to_string(i) + "]", error))
                    return false;
            }
        }
        return true;
    }

    bool FindScriptClass(const rapidjson::Value& desc, const std::string& where, const ScriptComponentClass*& found, std::string& error)
    {
        auto name = desc.FindMember("script");
        if (name == desc.MemberEnd() || !name->value.IsString())
            return Fail("field " + where + ".script: a script component names its script class", error);
        if (desc.HasMember("m_Script"))
            return Fail("field " + where + ".m_Script: the script asset follows from \"script\"", error);
        auto it = m_Scripts ? m_Scripts->find(name->value.GetString()) : ScriptComponentClasses::const_iterator();
        if (!m_Scripts || it == m_Scripts->end())
            return Fail("field " + where + ".script: '" + name->value.GetString() + "' is not a script component class of this build", error);
        found = &it->second;
        return true;
    }

    bool Describe(Pending& p, std::string& error)
    {
        rapidjson::Document fields;
        fields.CopyFrom(*p.fields, fields.GetAllocator());
        auto& a = fields.GetAllocator();
        if (p.object->Is<GameObject>())
        {
            auto tag = fields.FindMember("tag");
            if (tag != fields.MemberEnd())
            {
                const int32_t number = tag->value.IsString() && m_Tags ? m_Tags->TagNameToNumber(tag->value.GetString()) : -1;
                if (number < 0)
                    return Fail("field " + p.where + ".tag: not a tag of the TagManager", error);
                fields.AddMember("m_Tag", number, a);
            }
        }
        if (p.isTransform)
        {
            if (fields.HasMember("m_Father") || fields.HasMember("m_Children"))
                return Fail("field " + p.where + ": the hierarchy comes from the nesting of game objects", error);
            rapidjson::Value father;
            if (p.father)
                father.SetString(("#" + std::to_string(p.father)).c_str(), a);
            fields.AddMember("m_Father", father, a);
            rapidjson::Value children(rapidjson::kArrayType);
            for (InstanceID id : p.children)
                children.PushBack(rapidjson::Value(("#" + std::to_string(id)).c_str(), a), a);
            fields.AddMember("m_Children", children, a);
        }
        std::string message;
        if (!ApplyJsonFields(*p.object, fields, m_Names.Resolver(), p.ignored, message))
            return Fail(message.compare(0, 6, "field ") == 0 ? "field " + p.where + "." + message.substr(6) : p.where + ": " + message, error);
        return true;
    }

    std::string m_File;
    SerializedFileBuilder m_Builder;
    TagManager* m_Tags;
    const ScriptComponentClasses* m_Scripts;
    Names m_Names;
    std::deque<Pending> m_Pending;   // stable while children are added
    int64_t m_NextLocalIdentifier = 0;
};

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

bool WriteInfo(const std::string& bundle, const PlayerSettings& settings, std::string& error)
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
} // namespace

void InitializeDataBuildClasses()
{
    // Meshes described in the assets: their class joins before the classes are registered.
    AddGraphicsModuleClasses();
    // Scenes describe cameras; the assets hold materials and name shaders.
    AddCameraModuleClasses();
    // Scenes describe colliders, bodies and controllers.
    AddPhysicsModuleClasses();
    // The built-in font.
    AddTextModuleClasses();
    AddShadersModuleClasses();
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
    Names none;
    PlayerSettings* settings = nullptr;
    BuildSettings* build = nullptr;
    TagManager* tags = nullptr;
    Object* monoManager = nullptr;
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
        if (!ApplyJsonFields(*manager, m->value, none.Resolver(), nullptr, message))
        {
            error = managersFile + ": " + (message.compare(0, 6, "field ") == 0 ? "field " + name + "." + message.substr(6) : name + ": " + message);
            return false;
        }
        if (classID == ClassID(PlayerSettings))
            settings = static_cast<PlayerSettings*>(manager);
        else if (classID == ClassID(BuildSettings))
            build = static_cast<BuildSettings*>(manager);
        else if (classID == ClassID(TagManager))
            tags = static_cast<TagManager*>(manager);
        else if (classID == ClassID(MonoManager))
            monoManager = manager;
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

    if (!build->scenes.size())
    {
        error = managersFile + ": field BuildSettings.scenes: the build needs at least one scene";
        return false;
    }

    // The assets first: scenes name them.
    ResourceFilesWriter resourceFiles;
    if (!resourceFiles.Build(options.assetsFolder, globals, error))
        return false;
    std::vector<std::string> files;
    for (size_t i = 0; i < build->scenes.size(); ++i)
    {
        const std::string scene = build->scenes[i].c_str();
        const std::string prefix = "Assets/";
        if (scene.compare(0, prefix.size(), prefix) != 0)
        {
            error = managersFile + ": field BuildSettings.scenes[" + std::to_string(i) + "]: a scene path starts with \"Assets/\"";
            return false;
        }
        const std::string description = options.assetsFolder + "/" + scene.substr(prefix.size()) + ".json";
        rapidjson::Document doc;
        if (!ReadJson(description, doc, error))
            return false;
        const std::string level = "level" + std::to_string(i);
        SceneWriter writer(description, level, tags, &scriptComponents, &resourceFiles);
        if (!writer.Build(doc, error) || !writer.Write(dataFolder + "/" + level, error))
            return false;
        files.push_back(level);
    }

    if (!resourceFiles.Write(options.assetsFolder, dataFolder, globals, build->scenes.size(), files, error))
        return false;
    std::string message;
    if (!globals.WriteToFile(dataFolder + "/globalgamemanagers", true, &message))
    {
        error = dataFolder + "/globalgamemanagers: " + message;
        return false;
    }
    resourceFiles.Finish();
    files.insert(files.begin(), "globalgamemanagers");
    if (!WriteInfo(options.bundleFolder, *settings, error))
        return false;
    globals.DestroyObjects();
    if (options.archive)
    {
        // The built-in resources stay loose: start-up finds them by their own path.
        files.erase(std::remove(files.begin(), files.end(), kBuiltinResourcesFile), files.end());
        if (!PackArchive(dataFolder, files, error))
            return false;
        files = {"data.orvan3d", kBuiltinResourcesFile};
    }
    if (written)
        *written = files;
    return true;
}

bool WriteSceneFile(const std::string& description, const std::string& serializedPath, std::vector<uint8_t>& bytes, std::string& error)
{
    rapidjson::Document doc;
    if (!ReadJson(description, doc, error))
        return false;
    const std::string scratch = description + ".level.part";
    SceneWriter writer(description, serializedPath, nullptr, nullptr);
    if (!writer.Build(doc, error) || !writer.Write(scratch, error))
        return false;
    std::ifstream in(scratch, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    std::remove(scratch.c_str());
    return true;
}
