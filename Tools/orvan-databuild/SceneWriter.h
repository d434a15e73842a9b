#pragma once
// Game objects from their text description, as scenes and prefabs hold them:
//   {"m_Name": "Hero", "tag": "Player", "m_Layer": 9,
//    "components": [{"class": "Transform", "m_LocalPosition": {...}},
//                   {"class": "MonoBehaviour", "script": "Game.Patrol", "speed": 2}],
//    "children": [{"m_Name": "Sword"}]}
// A scene is {"gameObjects": [...], "RenderSettings": {...}, "LightmapSettings": {...}},
// written as a file of its own; a prefab ("<Name>.prefab.json" under the
// resources) is one such game object, written into the resource file.
// References: "#<instance ID>", an asset's path ("Assets/Resources/Meshes/Cube.mesh")
// or a game object's path among the described ones ("Root/Child", "Root/Child:Transform",
// "Root:Game.Patrol"). Only for .cpp files (RapidJSON).
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"

namespace OrvanEngine
{
struct ScriptClass;
}
class ResourceFilesWriter;
class TagManager;

// The script components a description may hold: by full class name
// ("Namespace.Class"), the class and the instance ID of its script asset.
struct ScriptComponentClass
{
    const OrvanEngine::ScriptClass* klass = nullptr;
    InstanceID script = 0;
};
typedef std::map<std::string, ScriptComponentClass> ScriptComponentClasses;

// What a description may name besides its own objects.
struct SceneWriterContext
{
    TagManager* tags = nullptr;
    const ScriptComponentClasses* scripts = nullptr;
    const ResourceFilesWriter* assets = nullptr;
};

// "#<instance ID>": decimal digits only, a positive 32-bit value that names a live object.
bool ParseInstanceIDReference(const std::string& ref, InstanceID& id);

class SceneWriter
{
public:
    // A scene: a file of its own under `serializedPath`, local identifiers from 1.
    SceneWriter(const std::string& file, const std::string& serializedPath, const SceneWriterContext& context);
    // Objects made into another file, taking local identifiers from `nextLocal` on
    // (left at the next free one).
    SceneWriter(const std::string& file, SerializedFileBuilder& into, int64_t& nextLocal, const SceneWriterContext& context);
    ~SceneWriter();

    // A scene description; `error` is "<file>: <problem>".
    bool Build(const rapidjson::Value& root, std::string& error);
    // One game object with its components and children; its name defaults to
    // `defaultName`. `root` is the game object, `objects` every object made.
    bool BuildGameObject(const rapidjson::Value& desc, const std::string& defaultName, InstanceID& root, std::vector<InstanceID>& objects,
                         std::string& error);
    // A scene's own file (its objects go with it).
    bool Write(const std::string& output, std::string& error);
    // The assets its preload list reads before the scene, in that order (before Write).
    void CollectPreloads(std::vector<InstanceID>& out) const;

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
    bool Fail(const std::string& message, std::string& error);
    Object* Make(int32_t classID);
    bool Create(const rapidjson::Value& desc, const std::string& parentPath, Pending* parentTransform, const std::string& where,
                const std::string& defaultName, std::string& error);
    bool FindScriptClass(const rapidjson::Value& desc, const std::string& where, const ScriptComponentClass*& found, std::string& error);
    bool Describe(Pending& p, std::string& error);
    bool DescribeAll(std::string& error);

    std::string m_File;
    std::unique_ptr<SerializedFileBuilder> m_Own;
    SerializedFileBuilder* m_Builder;
    int64_t m_OwnNextLocal = 1;
    int64_t* m_NextLocal;
    SceneWriterContext m_Context;
    std::map<std::string, InstanceID> m_ByPath;
    std::deque<Pending> m_Pending;   // stable while children are added
    std::vector<InstanceID> m_Preloads;
};
