/*
 * Turns JSON descriptions of game objects into engine objects inside a serialized file, in two
 * phases. The first walks the nested description, makes the objects and queues each with its JSON
 * fields and the path used in messages. The second goes through that queue, checks the fields and
 * applies them, resolving references through a map from object path to instance ID that the first
 * phase filled. The queue points into the caller's JSON, which must stay alive until building
 * returns. Preloads are gathered at the end of the second phase, and a scene is written last,
 * since writing destroys its objects.
 */
#include "Tools/orvan-databuild/SceneWriter.h"
#include "Tools/orvan-databuild/Collider2DDataChecks.h"
#include "Tools/orvan-databuild/ColorBlockChecks.h"
#include "Tools/orvan-databuild/InspectorAttributeChecks.h"
#include "Tools/orvan-databuild/ParticleDataChecks.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Tools/orvan-databuild/JsonFields.h"
#include "Tools/orvan-databuild/ResourceFiles.h"
#include "Tools/orvan-databuild/TerrainAssets.h"

// Reads the digits by hand, so signs, spaces and trailing text are refused: "#42" gives 42, while
// "#", "#-1" and "#4x" fail. id is written only on success.
bool ParseInstanceIDReference(const std::string& ref, InstanceID& id)
{
    // The longest form is '#' and ten digits, as INT32_MAX has ten. Ten digits also fit easily in
    // the 64-bit value below, so the sum cannot overflow before the range test.
    if (ref.size() < 2 || ref.size() > 11 || ref[0] != '#')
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

// Owns its builder and counts identifiers itself. m_Own is declared before m_Builder, so it is
// already set when m_Builder takes its pointer; reordering those members would break this.
SceneWriter::SceneWriter(const std::string& file, const std::string& serializedPath, const SceneWriterContext& context)
    : m_File(file), m_Own(new SerializedFileBuilder(serializedPath)), m_Builder(m_Own.get()), m_NextLocal(&m_OwnNextLocal), m_Context(context)
{
}

// Borrows the builder and the counter, so both must outlive the writer. m_Own stays null, and that
// is how Write knows the file is not its to write.
SceneWriter::SceneWriter(const std::string& file, SerializedFileBuilder& into, int64_t& nextLocal, const SceneWriterContext& context)
    : m_File(file), m_Builder(&into), m_NextLocal(&nextLocal), m_Context(context)
{
}

// A scene's objects go with it; a prefab's belong to the file they were made into.
SceneWriter::~SceneWriter() = default;

// Queues the managers first and the game objects after them, then describes them all together. Any
// unknown key fails, so a misspelt manager name is reported rather than dropped.
bool SceneWriter::Build(const rapidjson::Value& root, std::string& error)
{
    auto objects = root.FindMember("gameObjects");
    if (objects == root.MemberEnd() || !objects->value.IsArray())
        return Fail("field gameObjects: expected a list of game objects", error);
    // Besides its objects a scene may describe its own lighting managers by their fields.
    static const char* const kSceneManagers[] = {"RenderSettings", "LightmapSettings"};
    // A manager's object holds nothing but the manager's own fields, so the null-ended list of
    // keys to pass over is empty.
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
        // A negative ID means the name is no known class; it shares one message with a class that
        // could not be produced.
        const int32_t classID = ClassNameToIDFromChars(key.c_str());
        Object* manager = classID >= 0 ? Make(classID) : nullptr;
        if (!manager)
            return Fail("field " + key + ": '" + key + "' cannot be made in this build", error);
        Pending p;
        p.object = manager;
        p.fields = &m->value;
        p.where = key;
        p.ignored = kNoIgnoredKeys;
        m_Pending.push_back(p);
    }
    // First every object, so that references may point forward.
    for (rapidjson::SizeType i = 0; i < objects->value.Size(); ++i)
        if (!Create(objects->value[i], "", nullptr, "gameObjects[" + std::to_string(i) + "]", std::string(), error))
            return false;
    return DescribeAll(error);
}

bool SceneWriter::BuildGameObject(const rapidjson::Value& desc, const std::string& defaultName, InstanceID& root, std::vector<InstanceID>& objects,
                                  std::string& error)
{
    // Marks where this object's entries begin in the queue, so that the IDs can be picked out
    // after Create.
    const size_t first = m_Pending.size();
    if (!desc.IsObject())
        return Fail("expected a game object", error);
    if (!Create(desc, "", nullptr, "", defaultName, error))
        return false;
    // Create queues the game object before its transform, components and children, so the entry at
    // first is the root. The IDs must be read before DescribeAll, which empties the queue.
    root = m_Pending[first].object->GetInstanceID();
    for (size_t i = first; i < m_Pending.size(); ++i)
        objects.push_back(m_Pending[i].object->GetInstanceID());
    return DescribeAll(error);
}

// Only a writer that owns its builder may write. The objects are destroyed whether or not the file
// could be written, so nothing may use them, or build again on them, afterwards.
bool SceneWriter::Write(const std::string& output, std::string& error)
{
    if (!m_Own)
        return Fail("its objects belong to another file", error);
    std::string message;
    const bool ok = m_Own->WriteToFile(output, true, &message);
    m_Own->DestroyObjects();
    if (!ok)
        error = m_File + ": " + message;
    return ok;
}

// Appends in the order found and skips IDs already in out, so lists from several writers can be
// merged into one without duplicates.
void SceneWriter::CollectPreloads(std::vector<InstanceID>& out) const
{
    for (InstanceID id : m_Preloads)
        if (std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
}

// Returns false so that a caller can set the message and leave in one statement; the prefix tells
// which source file the problem is in.
bool SceneWriter::Fail(const std::string& message, std::string& error)
{
    error = m_File + ": " + message;
    return false;
}

// The counter moves on before the result is known, so an identifier is used up even when Produce
// returns null. Through the pointer it advances either the writer's own counter or the caller's.
Object* SceneWriter::Make(int32_t classID)
{
    return m_Builder->Produce(classID, (*m_NextLocal)++);
}

namespace
{
// "gameObjects[0].components[1]" in a scene; the prefab's own game object has no prefix.
std::string SceneFieldPath(const std::string& where, const std::string& field)
{
    return where.empty() ? field : where + "." + field;
}
} // namespace

// Makes one game object, its transform and its components, then calls itself for each child.
// Nothing but the name and the active flag is set from the description here; the other fields wait
// in the queue until every object exists. parentTransform is the parent's queued transform, or
// null for a root.
bool SceneWriter::Create(const rapidjson::Value& desc, const std::string& parentPath, Pending* parentTransform, const std::string& where,
                         const std::string& defaultName, std::string& error)
{
    static const char* const kGameObjectKeys[] = {"tag", "components", "children", nullptr};
    static const char* const kComponentKeys[] = {"class", nullptr};
    static const char* const kScriptComponentKeys[] = {"class", "script", nullptr};
    if (!desc.IsObject())
        return Fail("field " + where + ": expected an object", error);
    auto name = desc.FindMember("m_Name");
    std::string ownName = defaultName;
    // A name that is present but no string fails even when there is a default. Children and scene
    // roots are passed an empty default, so they must name themselves.
    if (name != desc.MemberEnd() && name->value.IsString())
        ownName = name->value.GetString();
    else if (name != desc.MemberEnd() || defaultName.empty())
        return Fail("field " + SceneFieldPath(where, "m_Name") + ": a game object needs a name", error);
    const std::string path = parentPath.empty() ? ownName : parentPath + "/" + ownName;
    // References find objects by path, so a path may belong to one object only: two children
    // called "Sword" under "Hero" would both be "Hero/Sword", and the second is refused.
    if (m_ByPath.count(path))
        return Fail("field " + SceneFieldPath(where, "m_Name") + ": another game object has the path '" + path + "'", error);

    auto* go = static_cast<GameObject*>(Make(ClassID(GameObject)));
    if (!go)
        return Fail("field " + where + ": a game object cannot be made", error);
    // Active unless the description says otherwise, as a new game object is.
    go->SetSelfActiveFlag(true);
    // Named by the file unless the description names it.
    go->SetName(ownName.c_str());
    m_ByPath[path] = go->GetInstanceID();
    Pending own;
    own.object = go;
    own.fields = &desc;
    own.where = where;
    // These keys describe structure or are translated in Describe, so they are not fields of the
    // game object itself.
    own.ignored = kGameObjectKeys;
    m_Pending.push_back(own);

    // Components: a transform first, then the listed ones in order.
    std::vector<std::pair<const rapidjson::Value*, std::string>> components;
    auto list = desc.FindMember("components");
    const rapidjson::Value* transformDesc = nullptr;
    // A user-interface object's transform is a rectangle transform.
    int32_t transformClass = ClassID(Transform);
    if (list != desc.MemberEnd())
    {
        if (!list->value.IsArray())
            return Fail("field " + SceneFieldPath(where, "components") + ": expected a list", error);
        // This pass only sorts the list: the transform is set aside wherever it stands, and the
        // others keep their order along with the index they had in the JSON, so messages still
        // point at the right entry.
        for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i)
        {
            const rapidjson::Value& c = list->value[i];
            const std::string cWhere = SceneFieldPath(where, "components[" + std::to_string(i) + "]");
            if (!c.IsObject() || !c.HasMember("class") || !c["class"].IsString())
                return Fail("field " + cWhere + ".class: a component needs its class name", error);
            const std::string className = c["class"].GetString();
            if (className == "Transform" || className == "RectTransform")
            {
                if (transformDesc)
                    return Fail("field " + cWhere + ": a game object has one transform", error);
                transformDesc = &c;
                transformClass = className == "RectTransform" ? ClassID(RectTransform) : ClassID(Transform);
            }
            else
                components.push_back({&c, cWhere});
        }
    }
    // Stands in for a transform that is not described, so that Describe can still add its father
    // and children. It is static because the queue keeps a pointer to it after this call returns.
    static const rapidjson::Value kEmpty(rapidjson::kObjectType);
    auto* transform = static_cast<Transform*>(Make(transformClass));
    if (!transform)
        return Fail("field " + where + ": a transform cannot be made", error);
    go->AppendComponentNoAwake(transform);
    m_ByPath[path + ":Transform"] = transform->GetInstanceID();
    // A rectangle transform answers to both names: "Root:Transform" and "Root:RectTransform" give
    // the same object.
    if (transformClass != ClassID(Transform))
        m_ByPath[path + ":RectTransform"] = transform->GetInstanceID();
    Pending t;
    t.object = transform;
    t.fields = transformDesc ? transformDesc : &kEmpty;
    t.where = SceneFieldPath(where, "components[Transform]");
    t.ignored = kComponentKeys;
    t.isTransform = true;
    m_Pending.push_back(t);
    // Kept as an index because the queue grows with the components and children made below.
    const size_t transformIndex = m_Pending.size() - 1;
    // Both directions of the link are recorded here as IDs and become m_Father and m_Children in
    // Describe. Children are appended in the order they are listed.
    if (parentTransform)
    {
        m_Pending[transformIndex].father = parentTransform->object->GetInstanceID();
        parentTransform->children.push_back(transform->GetInstanceID());
    }
    for (auto& [c, cWhere] : components)
    {
        const char* className = (*c)["class"].GetString();
        const int32_t classID = ClassNameToIDFromChars(className);
        // The ID must also derive from Component, or a class such as GameObject would pass the
        // lookup and then be cast to a component below.
        if (classID < 0 || !IsDerivedFrom(classID, ClassID(Component)))
            return Fail("field " + cWhere + ".class: '" + className + "' is not a component class", error);
        const bool isScript = classID == ClassID(MonoBehaviour);
        const ScriptComponentClass* script = nullptr;
        // Looked up before the component is made, so an unknown script stops here without using up
        // an identifier.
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
            // Without its scripting instance the behaviour has no script fields for the
            // description to fill, so this fails now rather than later on each field.
            if (!behaviour->GetCachedScriptingObject())
                return Fail("field " + cWhere + ".script: '" + (*c)["script"].GetString() + "' could not be instantiated", error);
        }
        go->AppendComponentNoAwake(static_cast<Orvan::Component*>(component));
        // Script components are keyed by script name, as in "Root:Game.Patrol", and others by
        // class name. When one object has two of the same kind, the later one takes the key.
        m_ByPath[path + ":" + (script ? (*c)["script"].GetString() : className)] = component->GetInstanceID();
        Pending p;
        p.object = component;
        p.fields = c;
        p.where = cWhere;
        p.ignored = isScript ? kScriptComponentKeys : kComponentKeys;
        m_Pending.push_back(p);
    }

    auto children = desc.FindMember("children");
    if (children != desc.MemberEnd())
    {
        if (!children->value.IsArray())
            return Fail("field " + SceneFieldPath(where, "children") + ": expected a list", error);
        for (rapidjson::SizeType i = 0; i < children->value.Size(); ++i)
        {
            // The queued entry and not the local t, which was copied into the queue: IDs the
            // children add to t would be lost.
            Pending* parent = &m_Pending[transformIndex];
            if (!Create(children->value[i], path, parent, SceneFieldPath(where, "children[" + std::to_string(i) + "]"), std::string(), error))
                return false;
        }
    }
    return true;
}

// Finds the entry for the class named by "script". found points into the context's map, so that
// map must not change while the pointer is in use.
bool SceneWriter::FindScriptClass(const rapidjson::Value& desc, const std::string& where, const ScriptComponentClass*& found, std::string& error)
{
    auto name = desc.FindMember("script");
    if (name == desc.MemberEnd() || !name->value.IsString())
        return Fail("field " + where + ".script: a script component names its script class", error);
    // The asset is set from the map entry, so a description that also names one could contradict
    // it.
    if (desc.HasMember("m_Script"))
        return Fail("field " + where + ".m_Script: the script asset follows from \"script\"", error);
    const ScriptComponentClasses* scripts = m_Context.scripts;
    // With no map the iterator is only a placeholder; the next test looks at scripts first and
    // never compares it.
    auto it = scripts ? scripts->find(name->value.GetString()) : ScriptComponentClasses::const_iterator();
    if (!scripts || it == scripts->end())
        return Fail("field " + where + ".script: '" + name->value.GetString() + "' is not a script component class of this build", error);
    found = &it->second;
    return true;
}

// Runs three passes over the queue, each needing the one before to be complete: fields and
// references are set, then sub-emitter chains are followed through them, then terrain preloads are
// collected. The first failure ends the build.
bool SceneWriter::DescribeAll(std::string& error)
{
    for (Pending& p : m_Pending)
        if (!Describe(p, error))
            return false;
    // References may point forward: the chains of sub-emitters are whole only now.
    for (const Pending& p : m_Pending)
    {
        std::string problem;
        if (!CheckSubEmitterChain(*p.object, problem))
            return Fail("field " + SceneFieldPath(p.where, "SubModule") + ": " + problem, error);
    }
    for (const Pending& p : m_Pending)
        AppendTerrainPreloads(*p.object, m_Preloads);
    // The entries point into the caller's JSON, which may be gone after this returns.
    m_Pending.clear();
    return true;
}

// Works on a copy of the fields, because the source is read-only and derived members such as m_Tag
// and m_Father are added before the fields are applied.
bool SceneWriter::Describe(Pending& p, std::string& error)
{
    rapidjson::Document fields;
    fields.CopyFrom(*p.fields, fields.GetAllocator());
    auto& a = fields.GetAllocator();
    if (p.object->Is<GameObject>())
    {
        auto tag = fields.FindMember("tag");
        if (tag != fields.MemberEnd())
        {
            // A tag that is no string, or a context without a TagManager, gives -1 and is refused
            // like an unknown name.
            const int32_t number = tag->value.IsString() && m_Context.tags ? m_Context.tags->TagNameToNumber(tag->value.GetString()) : -1;
            if (number < 0)
                return Fail("field " + SceneFieldPath(p.where, "tag") + ": not a tag of the TagManager", error);
            fields.AddMember("m_Tag", number, a);
        }
    }
    if (p.isTransform)
    {
        // Members written by hand would clash with the ones added below and could disagree with
        // the nesting.
        if (fields.HasMember("m_Father") || fields.HasMember("m_Children"))
            return Fail("field " + p.where + ": the hierarchy comes from the nesting of game objects", error);
        // Stays null for a root, so m_Father is written either way. A father with ID 57 becomes
        // "#57", which the resolver below reads back like any other reference.
        rapidjson::Value father;
        if (p.father)
            father.SetString(("#" + std::to_string(p.father)).c_str(), a);
        fields.AddMember("m_Father", father, a);
        rapidjson::Value children(rapidjson::kArrayType);
        for (InstanceID id : p.children)
            children.PushBack(rapidjson::Value(("#" + std::to_string(id)).c_str(), a), a);
        fields.AddMember("m_Children", children, a);
    }
    const ResourceFilesWriter* assets = m_Context.assets;
    // The form of the text decides the lookup: '#' means an instance ID, "Assets/" an asset, and
    // anything else a path among the described objects. The first two never fall through to the
    // paths, so a failed asset lookup is final.
    const ReferenceResolver resolve = [this, assets](const std::string& ref, InstanceID& id) {
        if (!ref.empty() && ref[0] == '#')
            return ParseInstanceIDReference(ref, id);
        if (ref.compare(0, 7, "Assets/") == 0)
            return assets && assets->FindAsset(ref, id);
        auto it = m_ByPath.find(ref);
        if (it == m_ByPath.end())
            // Not an object of the scene: an engine shader by its declared name, or nothing.
            return assets && assets->FindBuiltinShader(ref, id);
        id = it->second;
        return true;
    };
    std::string message;
    std::string badField;
    // The checks run before anything is applied and stop at the first that fails, so badField and
    // message come from that one.
    if (!CheckParticleFields(p.object->GetClassID(), fields, badField, message) ||
        !CheckTerrainComponentFields(p.object->GetClassID(), fields, badField, message) ||
        !CheckCollider2DFields(p.object->GetClassID(), fields, badField, message) || !CheckColorBlockFields(*p.object, fields, a, badField, message) ||
        !CheckInspectorAttributeFields(*p.object, fields, resolve, badField, message))
        return Fail("field " + SceneFieldPath(p.where, badField) + ": " + message, error);
    if (!ApplyJsonFields(*p.object, fields, resolve, p.ignored, message))
    {
        // Cuts off the leading "field " (6 characters) to put the place in front: "field speed:
        // ..." becomes "field gameObjects[0].components[1].speed: ...".
        if (message.compare(0, 6, "field ") == 0)
            return Fail("field " + SceneFieldPath(p.where, message.substr(6)), error);
        return Fail((p.where.empty() ? std::string("the game object") : p.where) + ": " + message, error);
    }
    return true;
}
