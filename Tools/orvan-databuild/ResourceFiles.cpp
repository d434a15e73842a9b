/*
 * Builds the resources below Assets/Resources and writes them together with the built-in resources
 * and the preload files. Build goes through the folder in rounds so that an asset is made after
 * the kinds it names; each result goes to the resource manager under its run-time key and into a
 * path table that later assets search. WritePreloads and WriteSceneless then write what was built,
 * the former running Build first if that has not happened. Finish belongs last, because it
 * destroys the objects the other steps refer to.
 */
#include "Tools/orvan-databuild/ResourceFiles.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/mixer/AudioMixer.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "Tools/orvan-databuild/GUISkinResources.h"
#include "Tools/orvan-databuild/ScreenWidgetChecks.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Tools/orvan-databuild/FontAssets.h"
#include "Tools/orvan-shaderblob/ShaderBlobBuilder.h"
#include "Runtime/Loading/Resources/PreloadData.h"
#include "Runtime/Loading/Resources/ResourceManager.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Avatar.h"
#include "Tools/orvan-databuild/AnimationClipAssets.h"
#include "Tools/orvan-databuild/AvatarAssets.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Tools/orvan-databuild/TerrainAssets.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Tools/orvan-databuild/ControllerAssets.h"
#include "Tools/orvan-databuild/LightMeshes.h"
#include "Tools/orvan-databuild/SpotCookie.h"
#include "Tools/orvan-databuild/ProceduralAssets.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Tools/orvan-databuild/MeshAssets.h"
#include "Runtime/Camera/Sprites/Sprite.h"
#include "Tools/orvan-databuild/SpriteAssets.h"
#include "Tools/orvan-databuild/TextureAssets.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Tools/orvan-databuild/GameDataChecks.h"
#include "Tools/orvan-databuild/JsonFields.h"
#include "Tools/orvan-databuild/SceneWriter.h"
#include "Tools/orvan-databuild/PrefabTemplates.h"
#include "Tools/orvan-databuild/SheetAssets.h"

// The name on disk below the data folder. References to these objects go by kBuiltinResourcesPath
// instead, the path their builder is opened with.
const char* const kBuiltinResourcesFile = "orvan default resources";

namespace
{
// Built-in shaders the built-in table does not name take identifiers from here on.
const int64_t kFirstFreeBuiltinLocalID = 20000;

// Writes a serialized file holding a single PreloadData, local identifier 1, that lists `assets`.
// With the default empty list the file is still written. The name joins `files` only after the
// write succeeded.
bool WritePreloadFile(const std::string& dataFolder, const std::string& name, std::vector<std::string>& files, std::string& error,
                      const std::vector<InstanceID>& assets = {})
{
    SerializedFileBuilder b(name);
    std::string message;
    auto* preload = static_cast<PreloadData*>(b.Produce(ClassID(PreloadData), 1));
    if (preload)
        for (InstanceID id : assets)
            preload->m_Assets.push_back(PPtr<Object>::FromInstanceID(id));
    const bool ok = preload && b.WriteToFile(dataFolder + "/" + name, true, &message);
    // The objects are destroyed before the result is looked at, so a failed write releases them
    // too.
    b.DestroyObjects();
    if (!ok)
    {
        error = dataFolder + "/" + name + ": " + message;
        return false;
    }
    files.push_back(name);
    return true;
}

// Files below the folder, relative paths in name order.
void ListFiles(const std::string& root, const std::string& relative, std::vector<std::string>& out)
{
    // An empty `relative` opens the root itself. A folder that cannot be opened adds nothing and
    // is no error, so an assets folder without Resources simply yields an empty list.
    DIR* dir = opendir((root + (relative.empty() ? "" : "/" + relative)).c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    // Skipping names that start with a dot drops "." and "..", which would make the recursion
    // endless, and hidden files with them.
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.')
            names.push_back(e->d_name);
    closedir(dir);
    // readdir gives no fixed order. Local identifiers are handed out along this list, so sorting
    // keeps them the same from one build to the next on the same assets.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
    {
        const std::string rel = relative.empty() ? n : relative + "/" + n;
        // stat follows links: a link counts as the file or folder it points at, and one that
        // points nowhere is skipped.
        struct stat st;
        if (stat((root + "/" + rel).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            ListFiles(root, rel, out);
        else if (S_ISREG(st.st_mode))
            out.push_back(rel);
    }
}

// The key under which a resource is registered with the manager: the path without its last
// extension, in lower case. "UI/Main.Menu.png" becomes "ui/main.menu". Only A to Z are lowered;
// other letters keep their bytes.
std::string ResourceKey(const std::string& relative)
{
    std::string key = relative;
    const size_t slash = key.rfind('/');
    const size_t dot = key.rfind('.');
    // A dot counts only after the last slash, so "v1.2/Readme" keeps its folder name whole and
    // becomes "v1.2/readme".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        key.erase(dot);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

// A script data asset ("<Name>.asset.json"): {"class": "Namespace.Class",
// "fields": {...}}, the class a registered scriptable-object class, its fields set
// through the instance's transfer.
const char* const kScriptDataAssetSuffix = ".asset.json";

bool IsScriptDataAsset(const std::string& relative)
{
    const std::string suffix = kScriptDataAssetSuffix;
    return relative.size() > suffix.size() && relative.compare(relative.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Makes the MonoBehaviour that carries a scriptable object: finds the class by its full name,
// finds the script asset for it in the mono manager, attaches both, then applies the JSON fields
// to the instance. Null comes with `reason` set. `references` resolves the text references in the
// fields; without it each of them is refused.
Object* BuildScriptDataAsset(SerializedFileBuilder& file, int64_t local, const std::string& name, const std::string& bytes, SerializedFileBuilder& globals,
                             std::string& reason, const ReferenceResolver* references = nullptr)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
    {
        reason = "not valid JSON at offset " + std::to_string(doc.GetErrorOffset()) + ": " + rapidjson::GetParseError_En(doc.GetParseError());
        return nullptr;
    }
    if (!doc.IsObject() || !doc.HasMember("class") || !doc["class"].IsString())
    {
        reason = "field class: a script data asset names its class";
        return nullptr;
    }
    const std::string className = doc["class"].GetString();
    // Only the two known keys may appear, so fields written beside "fields" instead of inside it
    // are reported, not ignored.
    for (const auto& m : doc.GetObject())
        if (std::string(m.name.GetString()) != "class" && std::string(m.name.GetString()) != "fields")
        {
            reason = std::string("field ") + m.name.GetString() + ": no such field";
            return nullptr;
        }
    // The registered class, then the script asset the builder made for it.
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    // A class outside a namespace is compared by its bare name, others as "Namespace.Class". It
    // must derive from the engine's scriptable object; when several images hold a match, the last
    // one is taken.
    const OrvanEngine::ScriptClass* klass = nullptr;
    for (const OrvanEngine::ScriptImage& image : OrvanEngine::GetScriptImages())
        for (const OrvanEngine::ScriptClass& k : image.classes)
            if ((k.nameSpace.empty() ? k.name : k.nameSpace + "." + k.name) == className && engine.scriptableObject &&
                OrvanEngine::ScriptClassHasParent(&k, engine.scriptableObject))
                klass = &k;
    // Managers sit in the globals file at their index plus one, hence kMonoManager + 1. The
    // manager must exist before any script data asset is built, or no class can be resolved.
    auto* mono = dynamic_cast<MonoManager*>(FindObjectByInstanceID(SerializedFileBuilder::ReferenceTo(globals.GetPath(), kMonoManager + 1)));
    InstanceID scriptID = 0;
    // The registered class gives the type, the MonoScript gives the reference that is stored in
    // the file; the two are matched by class name and namespace. If either is missing the asset is
    // refused.
    if (klass && mono)
        for (InstanceID id : mono->m_Scripts)
            if (auto* script = dynamic_cast<MonoScript*>(FindObjectByInstanceID(id)))
                if (script->GetScriptClassName() == klass->name.c_str() && script->GetNamespace() == klass->nameSpace.c_str())
                    scriptID = id;
    if (!klass || scriptID == 0)
    {
        reason = "field class: '" + className + "' is not a script data class of this build";
        return nullptr;
    }
    auto* asset = static_cast<MonoBehaviour*>(file.Produce(ClassID(MonoBehaviour), local));
    if (!asset)
    {
        reason = "a script data asset cannot be made in this build";
        return nullptr;
    }
    asset->SetName(name.c_str());
    // Script reference and class are both set before the instance is asked for, and the instance
    // must exist before ApplyJsonFields writes the fields into it.
    asset->SetScriptInstanceID(scriptID);
    asset->SetScriptClass(const_cast<OrvanEngine::ScriptClass*>(klass));
    if (!asset->GetCachedScriptingObject())
    {
        reason = "field class: '" + className + "' could not be instantiated";
        return nullptr;
    }
    // An empty object stands in when "fields" is absent, so the class keeps its initial values. It
    // is static so that the reference below always has something to bind to.
    static const rapidjson::Value kNoFields(rapidjson::kObjectType);
    const rapidjson::Value& fields = doc.HasMember("fields") ? doc["fields"] : kNoFields;
    if (!fields.IsObject())
    {
        reason = "field fields: expected an object";
        return nullptr;
    }
    std::string error;
    const ReferenceResolver noReferences = [](const std::string&, InstanceID&) { return false; };
    if (!ApplyJsonFields(*asset, fields, references ? *references : noReferences, nullptr, error))
    {
        reason = error;
        return nullptr;
    }
    return asset;
}

// A state machine behaviour of a controller: an asset of the class, which must derive
// from OrvanEngine.StateMachineBehaviour.
// A layer swap to a name the tag manager lacks would move every renderer under its model to
// layer -1; the name is checked against the build's layers (without them, only that one is given).
bool CheckStateBehaviourLayer(const std::string& className, const std::string& fields, const TagManager* tags, std::string& reason)
{
    // One class alone is checked here; any other passes straight through to the checks that follow
    // in the caller.
    if (className != "Game.StateLayerSwap")
        return true;
    rapidjson::Document doc;
    doc.Parse(fields.c_str(), fields.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true; // the field reader names that
    const auto name = doc.FindMember("LayerName");
    if (name == doc.MemberEnd() || !name->value.IsString() || name->value.GetStringLength() == 0)
    {
        reason = "field LayerName: a layer name is needed";
        return false;
    }
    // LayerNameToIndex answers below zero for a name it does not have, which is the value that
    // must not reach the game.
    if (tags && tags->LayerNameToIndex(name->value.GetString()) < 0)
    {
        reason = std::string("field LayerName: no layer '") + name->value.GetString() + "' in TagManager.layers";
        return false;
    }
    return true;
}

// Checks that the class is a state machine behaviour, then wraps its field text into a script data
// description and lets BuildScriptDataAsset do the rest. That function applies its own test too,
// so the class must also be a scriptable object. On success `id` is the new asset and `local` has
// moved on by one.
bool MakeStateMachineBehaviourAsset(SerializedFileBuilder& file, int64_t& local, const std::string& className, const std::string& fields,
                                    SerializedFileBuilder& globals, InstanceID& id, std::string& reason)
{
    // If the engine image lacks the base class this is null, and every class name is then refused
    // below.
    const OrvanEngine::ScriptClass* base =
        OrvanEngine::FindClassInImage(OrvanEngine::FindScriptImage(OrvanEngine::kEngineImageName), "OrvanEngine", "StateMachineBehaviour");
    bool found = false;
    for (const OrvanEngine::ScriptImage& image : OrvanEngine::GetScriptImages())
        for (const OrvanEngine::ScriptClass& k : image.classes)
            if ((k.nameSpace.empty() ? k.name : k.nameSpace + "." + k.name) == className && base && OrvanEngine::ScriptClassHasParent(&k, base))
                found = true;
    if (!found)
    {
        reason = "'" + className + "' is not a StateMachineBehaviour class of this build";
        return false;
    }
    // `fields` is pasted in as JSON text: class "Game.Blink" with {"Speed": 2} gives {"class":
    // "Game.Blink", "fields": {"Speed": 2}}. Text that is no valid JSON is reported by the parser
    // there.
    Object* asset = BuildScriptDataAsset(file, local++, className, "{\"class\": \"" + className + "\", \"fields\": " + fields + "}", globals, reason);
    if (!asset)
        return false;
    id = asset->GetInstanceID();
    return true;
}

// A prefab ("<Name>.prefab.json"): one game object in the scenes' form, its
// objects written into the resource file.
const char* const kPrefabSuffix = ".prefab.json";

// Like the other suffix test, this needs at least one character before the suffix, so
// ".prefab.json" alone is no prefab.
bool IsPrefabDescription(const std::string& relative)
{
    const std::string suffix = kPrefabSuffix;
    return relative.size() > suffix.size() && relative.compare(relative.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A ".json" resource is data the game parses at run time: one that does not
// parse is refused here rather than failing the game later.
bool CheckJsonResource(const std::string& relative, const std::string& bytes, std::string& reason)
{
    const std::string suffix = ".json";
    // Files of other kinds pass untouched, so callers can run this on any resource. `reason`
    // changes only on refusal.
    if (relative.size() < suffix.size() || relative.compare(relative.size() - suffix.size(), suffix.size(), suffix) != 0)
        return true;
    // Nesting is measured on the raw text, before a tree is made that later code would walk.
    if (!JsonNestingWithin(bytes))
    {
        reason = "nested deeper than " + std::to_string(kMaxJsonNesting) + " arrays and objects";
        return false;
    }
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
    if (!doc.HasParseError())
        return true;
    reason = "not valid JSON at offset " + std::to_string(doc.GetErrorOffset()) + ": " + rapidjson::GetParseError_En(doc.GetParseError());
    return false;
}

// The script classes of the built-in table, as script assets of the engine.
bool WriteBuiltinResources(const std::string& assetsFolder, const std::string& dataFolder, std::vector<std::string>& files, std::string& error)
{
    SerializedFileBuilder b(kBuiltinResourcesPath);
    // Of the table only the script entries are made here. They keep the identifiers the table
    // gives, since references to built-in objects are made of this path and an identifier.
    for (const BuiltinResourceManager::TableEntry& e : BuiltinResourceManager::GetTable())
    {
        if (e.classID != ClassID(MonoScript))
            continue;
        auto* script = static_cast<MonoScript*>(b.Produce(e.classID, e.localIdentifier));
        if (!script)
            continue;
        script->SetName(e.name);
        script->Init(core::string(), core::string(e.name), core::string("OrvanEngine"), core::string("OrvanEngine.dll"), false);
    }
    // The engine's shaders, with their compiled programs (only the shader tool can write those).
    if (AddBuiltinShadersToResources(b, kFirstFreeBuiltinLocalID, error) < 0)
        return false;
    if (!AddBuiltinFontToResources(b, error))
        return false;
    // The deferred paths' light volumes.
    if (!AddBuiltinLightMeshesToResources(b, error))
        return false;
    // The spot lights' default cookie.
    if (!AddBuiltinSpotCookieToResources(b, error))
        return false;
    if (!AddBuiltinGUISkinToResources(b, assetsFolder, error))
        return false;
    std::string message;
    // The builder was opened with kBuiltinResourcesPath but the file lands under
    // kBuiltinResourcesFile, so the two names have to be kept apart.
    const bool ok = b.WriteToFile(dataFolder + "/" + kBuiltinResourcesFile, true, &message);
    b.DestroyObjects();
    if (!ok)
    {
        error = dataFolder + "/" + kBuiltinResourcesFile + ": " + message;
        return false;
    }
    files.push_back(kBuiltinResourcesFile);
    return true;
}
} // namespace

// Makes every asset below Resources in memory; nothing is written yet. It stops at the first asset
// that fails, with the file and the problem in `error`. `globals` must already hold the mono
// manager if any asset names a script class, and `context` supplies the tags and scripts that
// prefabs and state behaviours are checked against.
bool ResourceFilesWriter::Build(const std::string& assetsFolder, SerializedFileBuilder& globals, const SceneWriterContext& context, std::string& error)
{
    // Set before any work, so that WritePreloads does not build a second time over what a caller
    // already built with its own context.
    m_Built = true;
    // Described in the managers' file, or made here.
    const InstanceID managerID = SerializedFileBuilder::ReferenceTo(globals.GetPath(), kResourceManager + 1);
    auto* manager = static_cast<ResourceManager*>(FindObjectByInstanceID(managerID));
    if (!manager)
        manager = static_cast<ResourceManager*>(globals.Produce(ClassID(ResourceManager), kResourceManager + 1));
    if (!manager)
    {
        error = "globalgamemanagers: the resource manager cannot be made";
        return false;
    }
    std::vector<std::string> resources;
    ListFiles(assetsFolder + "/Resources", "", resources);
    // A new build starts from a fresh builder, an empty path table and an empty sound bank, so
    // nothing from an earlier run is found by the lookups below.
    m_Resources.reset(new SerializedFileBuilder("resources.assets"));
    m_Assets.clear();
    m_Bank = SoundBankBuilder();
    std::vector<BuiltinShaderIdentity> shaders;
    // The next free local identifier in resources.assets. All builders below draw from this one
    // counter; an identifier used twice would make two objects of the file collide.
    int64_t local = 1;
    // The sheets and tables the prefabs' checks read, once for all of them.
    PrefabLookups prefabLookups;
    // True means the file could be opened. An empty file still counts as read: copying nothing
    // sets the failure state of `text`, not of `in`.
    auto readFile = [](const std::string& path, std::string& bytes) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        bytes = text.str();
        return bool(in);
    };
    // Materials and sprites after the textures they name, clips after them (their object curves name
    // them), prefabs after those: they name meshes and materials, and avatars (which read the prefabs
    // they describe from their files); terrains last, after the prefabs their trees name.
    std::vector<MixerOutputRequest> mixerOutputs;
    // Each round walks the whole list and takes only the files of its order.
    // "Trees/Oak.prefab.json" waits for round 5, and a terrain planting it for round 6, wherever
    // their names sort. Within a round the files go by name. A kind with a new, later order needs
    // the bound raised as well.
    for (int round = 0; round < 7; ++round)
        for (const std::string& rel : resources)
        {
            // Controllers after the clips and script classes they name, before the prefabs whose animators name them.
            // Terrains after the prefabs their trees name.
            const int order = IsTerrainDescription(rel)                                                             ? 6
                              : IsPrefabDescription(rel)                                                             ? 5
                              : IsAvatarDescription(rel)                                                             ? 4
                              : IsControllerDescription(rel)                                                         ? 3
                              : IsAnimationClipDescription(rel)                                                      ? 2
                              : IsMaterialDescription(rel) || IsSpriteDescription(rel) || IsProceduralMaterialDescription(rel) ? 1
                                                                                                                     : 0;
            // A texture's settings file is no resource of its own; it is read along with its
            // texture below.
            if (order != round || IsTextureSettingsFile(rel))
                continue;
            const std::string file = assetsFolder + "/Resources/" + rel;
            std::string bytes;
            bool read = readFile(file, bytes);
            // Double suffixes must go completely from the key. Most are cut whole here:
            // "UI/Main.sheet.json" gives "ui/main". Prefabs and script data lose only ".json" at
            // first, and ResourceKey then removes the rest: "Enemies/Orc.prefab.json" passes
            // through "Enemies/Orc.prefab" to "enemies/orc".
            const std::string key = IsSheetDescription(rel)        ? ResourceKey(rel.substr(0, rel.size() - std::string(kSheetSuffix).size()))
                                    : IsSystemFontDescription(rel) ? ResourceKey(rel.substr(0, rel.size() - std::string(".systemfont.json").size()))
                                    : IsAvatarDescription(rel) ? ResourceKey(rel.substr(0, rel.size() - std::string(".avatar.json").size()))
                                    : IsTerrainDescription(rel) ? ResourceKey(rel.substr(0, rel.size() - std::string(".terrain.json").size()))
                                    : IsControllerDescription(rel) ? ResourceKey(rel.substr(0, rel.size() - std::string(".controller.json").size()))
                                    : IsAnimationClipDescription(rel) ? ResourceKey(rel.substr(0, rel.size() - std::string(".anim.json").size()))
                                    : IsScriptDataAsset(rel) || IsPrefabDescription(rel) ? ResourceKey(rel.substr(0, rel.size() - 5))
                                                                                         : ResourceKey(rel);
            // Where the file name begins after the last slash. For "UI/Main.png" this is 3, and
            // the texture branch takes 11 - 4 - 3 = 4 characters from there: "Main".
            const size_t start = rel.rfind('/') == std::string::npos ? 0 : rel.rfind('/') + 1;
            // This text stands when the file could not be read, as no builder runs then; a builder
            // that fails puts its own reason here.
            std::string reason = "cannot be read";
            Object* asset = nullptr;
            // The order of these tests matters. The last two branches take whatever no earlier
            // test claimed, checking it as JSON where it is that and storing it as text, so a new
            // kind must be tested before them and given its place in `order`.
            if (IsSheetDescription(rel) || IsSystemFontDescription(rel))
                // A sheet the game names sprites of in code is checked for them first.
                asset = read && (!IsSheetDescription(rel) || CheckGameData(rel, bytes, reason, assetsFolder + "/Resources"))
                            ? BuildDrawnAsset(rel, bytes, local, globals, reason)
                            : nullptr;
            else if (IsAvatarDescription(rel))
            {
                const std::string base = rel.substr(start, rel.size() - std::string(".avatar.json").size() - start);
                asset = read ? BuildAvatarFromDescription(*m_Resources, local++, base, bytes, assetsFolder, reason) : nullptr;
            }
            else if (IsTerrainDescription(rel))
            {
                const std::string base = rel.substr(start, rel.size() - std::string(".terrain.json").size() - start);
                // Lookups of this form ask for two things: the path is registered, and the object
                // is of the class needed. As the path table fills during the rounds, only assets
                // finished earlier can be found.
                const AssetLookup findLayerTexture = [this](const std::string& path, InstanceID& id) {
                    return FindAsset(path, id) && dynamic_cast<Texture2D*>(FindObjectByInstanceID(id)) != nullptr;
                };
                const AssetLookup findTreePrefab = [this](const std::string& path, InstanceID& id) {
                    return FindAsset(path, id) && dynamic_cast<GameObject*>(FindObjectByInstanceID(id)) != nullptr;
                };
                asset = read ? BuildTerrainDataFromDescription(*m_Resources, local, base, bytes, findLayerTexture, reason, findTreePrefab) : nullptr;
            }
            else if (IsControllerDescription(rel))
            {
                const std::string base = rel.substr(start, rel.size() - std::string(".controller.json").size() - start);
                const ControllerClipLookup findClip = [this](const std::string& path, InstanceID& id) {
                    return FindAsset(path, id) && dynamic_cast<AnimationClip*>(FindObjectByInstanceID(id)) != nullptr;
                };
                // Called by the controller builder for each behaviour it meets. The controller's
                // own identifier was taken before that call, so with `local` at 40 the controller
                // is 40 and its behaviours follow from 41.
                const ControllerBehaviourMaker makeBehaviour = [&](const std::string& className, const std::string& fields, InstanceID& id,
                                                                   std::string& why) {
                    // The checks run before the asset is made, and the first to fail leaves its
                    // text in `why`. A refused behaviour therefore uses up no identifier.
                    return CheckStateBehaviourLayer(className, fields, context.tags, why) && CheckScreenStateBehaviour(className, fields, why) &&
                           CheckEffectStateBehaviour(className, fields, assetsFolder + "/Resources", why) &&
                           MakeStateMachineBehaviourAsset(*m_Resources, local, className, fields, globals, id, why);
                };
                asset = read ? BuildAnimatorControllerFromDescription(*m_Resources, local++, base, bytes, findClip, makeBehaviour, reason) : nullptr;
            }
            else if (IsAnimationClipDescription(rel))
            {
                const std::string base = rel.substr(start, rel.size() - std::string(".anim.json").size() - start);
                const ClipAssetLookup findAsset = [this](const std::string& path, InstanceID& id) { return FindAsset(path, id); };
                // Clips name component classes, so the base tested here is MonoBehaviour, not the
                // scriptable object. The match with the script asset is again by name and
                // namespace, and false means the class, its script or the mono manager is missing.
                const ClipScriptLookup findScript = [&globals](const std::string& className, InstanceID& id) {
                    auto* mono = dynamic_cast<MonoManager*>(FindObjectByInstanceID(SerializedFileBuilder::ReferenceTo(globals.GetPath(), kMonoManager + 1)));
                    const OrvanEngine::ScriptClass* behaviour = GetEngineScriptingClasses().monoBehaviour;
                    if (!mono || !behaviour)
                        return false;
                    const OrvanEngine::ScriptClass* klass = nullptr;
                    for (const OrvanEngine::ScriptImage& image : OrvanEngine::GetScriptImages())
                        for (const OrvanEngine::ScriptClass& k : image.classes)
                            if ((k.nameSpace.empty() ? k.name : k.nameSpace + "." + k.name) == className && OrvanEngine::ScriptClassHasParent(&k, behaviour))
                                klass = &k;
                    if (klass)
                        for (InstanceID scriptID : mono->m_Scripts)
                            if (auto* script = dynamic_cast<MonoScript*>(FindObjectByInstanceID(scriptID)))
                                if (script->GetScriptClassName() == klass->name.c_str() && script->GetNamespace() == klass->nameSpace.c_str())
                                {
                                    id = scriptID;
                                    return true;
                                }
                    return false;
                };
                asset = read ? BuildAnimationClipFromDescription(*m_Resources, local++, base, bytes, assetsFolder, reason, findAsset, findScript) : nullptr;
            }
            else if (IsMeshDescription(rel))
                asset = read ? BuildMeshFromDescription(*m_Resources, local++, rel.substr(start, rel.size() - 5 - start), bytes, reason) : nullptr;
            else if (IsTextureFile(rel))
            {
                std::string settings;
                // "Rock.png" may have its settings in "Rock.png.json". A missing file is fine and
                // leaves `settings` empty; one that exists but cannot be read stops the build,
                // since the texture would otherwise be built as if it had none.
                if (read && access((file + ".json").c_str(), F_OK) == 0 && !readFile(file + ".json", settings))
                {
                    error = file + ".json: cannot be read";
                    return false;
                }
                asset = read ? BuildTextureFromPNG(*m_Resources, local++, rel.substr(start, rel.size() - 4 - start), bytes, settings, reason) : nullptr;
            }
            else if (IsFontFile(rel))
            {
                // The texture and the material of a font come after the fixed identifiers of the other assets' order.
                const FontAssetIdentifiers ids{local, local + 1, local + 2};
                // A font uses three identifiers in a row: with `local` at 7 they are 7, 8 and 9,
                // and the next asset gets 10.
                local += 3;
                // Only a reference by path and identifier is made. The shader object itself need
                // not exist at this point; the built-in resources are written in a later step.
                const InstanceID shader = SerializedFileBuilder::ReferenceTo(kBuiltinResourcesPath, kBuiltinFontShaderLocalID);
                asset = read ? BuildFontFromTTF(*m_Resources, ids, shader, rel.substr(start, rel.size() - 4 - start), bytes, reason) : nullptr;
            }
            else if (IsMaterialDescription(rel))
            {
                // The shader list is fetched when the first material needs it and reused for the
                // rest. A failure writes to `error` itself and so returns at once, without going
                // through `reason`.
                if (shaders.empty() && !ListBuiltinShaderIdentities(kFirstFreeBuiltinLocalID, shaders, error))
                    return false;
                const AssetLookup findTexture = [this](const std::string& path, InstanceID& id) {
                    return FindAsset(path, id) && dynamic_cast<Texture*>(FindObjectByInstanceID(id)) != nullptr;
                };
                // Shaders are found by declared name, not by path. The reference points into the
                // built-in file, whose writer is given the same kFirstFreeBuiltinLocalID as the
                // listing above; the two must stay equal for the identifiers to agree.
                const AssetLookup findShader = [&shaders](const std::string& name, InstanceID& id) {
                    for (const BuiltinShaderIdentity& s : shaders)
                        if (s.shaderName == name)
                        {
                            id = SerializedFileBuilder::ReferenceTo(kBuiltinResourcesPath, s.localIdentifier);
                            return true;
                        }
                    return false;
                };
                asset = read ? BuildMaterialFromDescription(*m_Resources, local++, rel.substr(start, rel.size() - 9 - start), bytes, findTexture,
                                                            findShader, reason)
                             : nullptr;
            }
            else if (IsProceduralPackageFile(rel))
                asset = read ? BuildProceduralPackage(*m_Resources, local++, rel.substr(start, rel.size() - 7 - start), bytes, reason) : nullptr;
            else if (IsProceduralMaterialDescription(rel))
            {
                if (shaders.empty() && !ListBuiltinShaderIdentities(kFirstFreeBuiltinLocalID, shaders, error))
                    return false;
                // Packages belong to round 0 and procedural materials to round 1, so a package is
                // found here whatever the two files are called.
                const AssetLookup findPackage = [this](const std::string& path, InstanceID& id) {
                    return FindAsset(path, id) && dynamic_cast<SubstanceArchive*>(FindObjectByInstanceID(id)) != nullptr;
                };
                const AssetLookup findShader = [&shaders](const std::string& name, InstanceID& id) {
                    for (const BuiltinShaderIdentity& s : shaders)
                        if (s.shaderName == name)
                        {
                            id = SerializedFileBuilder::ReferenceTo(kBuiltinResourcesPath, s.localIdentifier);
                            return true;
                        }
                    return false;
                };
                // Narrower than the lookup for plain materials, which takes any Texture: a
                // procedural input stores a reference to a Texture2D.
                const AssetLookup findTexture = [this](const std::string& path, InstanceID& id) {
                    return FindAsset(path, id) && dynamic_cast<Texture2D*>(FindObjectByInstanceID(id)) != nullptr;
                };
                // `local` is passed by reference, not as local++, because the builder takes one
                // identifier for the material and one more for each output.
                asset = read ? BuildProceduralMaterial(*m_Resources, local, rel.substr(start, rel.size() - 11 - start), bytes, findPackage, findShader,
                                                       findTexture, reason)
                             : nullptr;
            }
            else if (IsSpriteDescription(rel))
            {
                const auto findTexture = [this](const std::string& path, InstanceID& id) { return FindAsset(path, id); };
                asset = read ? BuildSpriteFromDescription(*m_Resources, local++, rel.substr(start, rel.size() - 7 - start), bytes, findTexture, reason)
                             : nullptr;
            }
            else if (IsMixerDescription(rel))
            {
                std::vector<AudioMixerGroup*> groups;
                std::string output;
                auto* mixer = read ? BuildAudioMixerFromDescription(*m_Resources, local, rel.substr(start, rel.size() - 11 - start), bytes, groups,
                                                                    reason, &output)
                                   : nullptr;
                asset = mixer;
                // The group this mixer plays into may belong to a mixer not built yet, so the wish
                // is only noted here, with the file, and carried out after the last round.
                if (mixer && !output.empty())
                    mixerOutputs.push_back({mixer, output, file});
                // A source's output names a group as the mixer's path, "/", the group's name.
                for (AudioMixerGroup* group : groups)
                    m_Assets["Assets/Resources/" + rel + "/" + group->GetName()] = group->GetInstanceID();
            }
            else if (IsSoundDescription(rel))
                asset = read ? BuildAudioClipFromDescription(*m_Resources, local++, rel.substr(start, rel.size() - 11 - start), bytes, m_Bank, reason)
                             : nullptr;
            else if (IsScriptDataAsset(rel))
            {
                const std::string base = rel.substr(start, rel.size() - std::string(kScriptDataAssetSuffix).size() - start);
                // Its nesting too is bounded first: the checks and the builder walk it by recursion.
                asset = read && CheckJsonResource(rel, bytes, reason) && CheckGameData(rel, bytes, reason, assetsFolder + "/Resources")
                            ? BuildScriptDataAsset(*m_Resources, local++, base, bytes, globals, reason)
                            : nullptr;
            }
            else if (IsPrefabDescription(rel))
            {
                rapidjson::Document doc;
                // A failed check clears `read` and leaves `asset` null, so the check's own reason
                // is what gets reported below.
                if (read && (!CheckJsonResource(rel, bytes, reason) || !CheckGameData(rel, bytes, reason, assetsFolder + "/Resources")))
                    read = false;
                else if (read)
                {
                    // No test for a parse error is needed: CheckJsonResource has just parsed the
                    // same bytes the same way.
                    doc.Parse<rapidjson::kParseIterativeFlag>(bytes.c_str(), bytes.size());
                    const std::string base = rel.substr(start, rel.size() - std::string(kPrefabSuffix).size() - start);
                    // Templates and "~" paths are resolved before any object is made. A problem
                    // found from here to the end of this branch is already in `error`, so it
                    // returns directly and skips the shared message below.
                    if (!PreparePrefabDescription(file, assetsFolder, base, doc, error, &prefabLookups))
                        return false;
                    // The writer gets the caller's tags and scripts, but this object as its asset
                    // source, so a prefab can refer to anything built in the rounds before it.
                    SceneWriter writer(file, *m_Resources, local, SceneWriterContext{context.tags, context.scripts, this});
                    InstanceID root = 0;
                    std::vector<InstanceID> objects;
                    if (!writer.BuildGameObject(doc, base, root, objects, error))
                        return false;
                    // Loading the prefab brings all of it, its components and children.
                    objects.erase(std::remove(objects.begin(), objects.end(), root), objects.end());
                    // The root was taken out of the list first, so it is the key of the entry and
                    // not a dependency of itself.
                    manager->AddDependencies(root, objects);
                    asset = FindObjectByInstanceID(root);
                }
            }
            else if (read && (!CheckJsonResource(rel, bytes, reason) || !CheckGameData(rel, bytes, reason, assetsFolder + "/Resources")))
                asset = nullptr;
            else
            {
                // Anything left over becomes a text asset holding the file's bytes unchanged.
                auto* text = read ? static_cast<TextAsset*>(m_Resources->Produce(ClassID(TextAsset), local++)) : nullptr;
                if (text)
                {
                    // The asset's name is the last part of the key, so it is in lower case and
                    // without extension: "Data/Levels.json" is named "levels".
                    const size_t slash = key.rfind('/');
                    text->SetName(slash == std::string::npos ? key.c_str() : key.c_str() + slash + 1);
                    text->SetScript(core::string(bytes));
                }
                asset = text;
            }
            // The shared way out for builders that returned null. One bad asset fails the whole
            // build, so no file is written with a resource missing.
            if (!asset)
            {
                error = file + ": " + reason;
                return false;
            }
            // Each asset gets two names. The game loads it by key, such as "ui/main"; other assets
            // in this build find it by full path, such as "Assets/Resources/UI/Main.png", where
            // case and extension count.
            manager->AddResource(core::string(key), asset->GetInstanceID());
            m_Assets["Assets/Resources/" + rel] = asset->GetInstanceID();
        }
    // Mixers play into other mixers' groups once all of them are built.
    const auto findGroup = [this](const std::string& path) -> AudioMixerGroup* {
        // Groups were entered under their mixer's path during round 0. An unknown path, or one
        // naming something else, gives null, which RouteMixerOutputs receives as its answer.
        InstanceID id = 0;
        return FindAsset(path, id) ? dynamic_cast<AudioMixerGroup*>(FindObjectByInstanceID(id)) : nullptr;
    };
    return RouteMixerOutputs(mixerOutputs, findGroup, error);
}

// Builds the two kinds that are drawn rather than read from an image or font file: system fonts,
// made like any other font from the data their description leads to, and sprite sheets. For a
// sheet the returned object is a script asset listing its sprites, so that is what the sheet's key
// loads. `local` moves past everything made here.
Object* ResourceFilesWriter::BuildDrawnAsset(const std::string& rel, const std::string& bytes, int64_t& local, SerializedFileBuilder& globals,
                                             std::string& reason)
{
    const size_t start = rel.rfind('/') == std::string::npos ? 0 : rel.rfind('/') + 1;
    if (IsSystemFontDescription(rel))
    {
        std::string font;
        if (!ReadSystemFontDescription(bytes, font, reason))
            return nullptr;
        const FontAssetIdentifiers ids{local, local + 1, local + 2};
        local += 3;
        const InstanceID shader = SerializedFileBuilder::ReferenceTo(kBuiltinResourcesPath, kBuiltinFontShaderLocalID);
        return BuildFontFromTTF(*m_Resources, ids, shader, rel.substr(start, rel.size() - std::string(".systemfont.json").size() - start), font, reason);
    }
    const std::string name = rel.substr(start, rel.size() - std::string(kSheetSuffix).size() - start);
    DrawnSheet sheet;
    if (!BuildSheetFromDescription(*m_Resources, local, name, bytes, sheet, reason))
        return nullptr;
    // Prefabs name a sheet's sprite by the sheet's path and the sprite's name.
    std::string list;
    // The sprites are collected as instance IDs written in text: IDs 101 and 102 give "#101",
    // "#102". They go into the JSON of the sheet asset below, in the order of sheet.sprites.
    for (const auto& [spriteName, id] : sheet.sprites)
    {
        m_Assets["Assets/Resources/" + rel + "/" + spriteName] = id;
        list += (list.empty() ? "\"#" : ", \"#") + std::to_string(id) + "\"";
    }
    // The list names its sprites by "#" and instance ID, not by path, so this resolver turns the
    // text straight back into the ID. BuildScriptDataAsset would refuse all references without it.
    const ReferenceResolver ids = [](const std::string& ref, InstanceID& id) { return ParseInstanceIDReference(ref, id); };
    return BuildScriptDataAsset(*m_Resources, local++, name, "{\"class\": \"Game.SpriteSheetAsset\", \"fields\": {\"Sprites\": [" + list + "]}}", globals,
                                reason, &ids);
}

// For callers with no tags or scripts to offer; WritePreloads uses it when no build has been made
// yet.
bool ResourceFilesWriter::Build(const std::string& assetsFolder, SerializedFileBuilder& globals, std::string& error)
{
    return Build(assetsFolder, globals, SceneWriterContext{}, error);
}

// An exact match on the full path, or on a path with "/" and a sprite's or mixer group's name
// added. On false `id` is left as it was.
bool ResourceFilesWriter::FindAsset(const std::string& assetPath, InstanceID& id) const
{
    auto it = m_Assets.find(assetPath);
    if (it == m_Assets.end())
        return false;
    id = it->second;
    return true;
}

// Finds a built-in shader by its declared name for callers outside Build. The list is kept in the
// object after the first call.
bool ResourceFilesWriter::FindBuiltinShader(const std::string& declaredName, InstanceID& id) const
{
    std::string error;
    // The listing's own error text is dropped here: if it fails, the caller learns only that the
    // shader was not found.
    if (m_BuiltinShaders.empty() && !ListBuiltinShaderIdentities(kFirstFreeBuiltinLocalID, m_BuiltinShaders, error))
        return false;
    for (const BuiltinShaderIdentity& s : m_BuiltinShaders)
        if (s.shaderName == declaredName)
        {
            id = SerializedFileBuilder::ReferenceTo(kBuiltinResourcesPath, s.localIdentifier);
            return true;
        }
    return false;
}

// Both halves in their required order: WritePreloads makes sure Build has run, and WriteSceneless
// writes what it left. The second is skipped if the first fails.
bool ResourceFilesWriter::Write(const std::string& assetsFolder, const std::string& dataFolder, SerializedFileBuilder& globals,
                                const std::vector<std::vector<InstanceID>>& scenePreloads, std::vector<std::string>& files, std::string& error,
                                std::vector<std::string>* sceneless)
{
    return WritePreloads(assetsFolder, dataFolder, globals, scenePreloads, files, error) &&
           WriteSceneless(assetsFolder, dataFolder, files, error, sceneless);
}

// Writes the files that depend on scripts and scenes: one preload file with the script assets,
// then one for each scene.
bool ResourceFilesWriter::WritePreloads(const std::string& assetsFolder, const std::string& dataFolder, SerializedFileBuilder& globals,
                                        const std::vector<std::vector<InstanceID>>& scenePreloads, std::vector<std::string>& files, std::string& error)
{
    // An earlier Build is kept as it is. Only when there was none does one run here, with an empty
    // context.
    if (!m_Built && !Build(assetsFolder, globals, error))
        return false;
    // The script assets load at start: a scene's script components need their classes while they are read.
    std::vector<InstanceID> scripts;
    // Without a mono manager the list stays empty and the file is still written.
    if (auto* mono = dynamic_cast<MonoManager*>(FindObjectByInstanceID(SerializedFileBuilder::ReferenceTo(globals.GetPath(), kMonoManager + 1))))
        scripts.assign(mono->m_Scripts.begin(), mono->m_Scripts.end());
    if (!WritePreloadFile(dataFolder, "globalgamemanagers.assets", files, error, scripts))
        return false;
    // The scene's position in the list makes the file name: the third entry goes to
    // "sharedassets2.assets". A scene that preloads nothing still gets its file, so the numbering
    // has no gaps.
    for (size_t i = 0; i < scenePreloads.size(); ++i)
        if (!WritePreloadFile(dataFolder, "sharedassets" + std::to_string(i) + ".assets", files, error, scenePreloads[i]))
            return false;
    return true;
}

// Writes what no scene affects: the sound bank, the resources and the built-in resources. It must
// come after Build and before Finish, which drops the builder that is written here. `sceneless`,
// when given, receives the names of these files.
bool ResourceFilesWriter::WriteSceneless(const std::string& assetsFolder, const std::string& dataFolder, std::vector<std::string>& files, std::string& error,
                                         std::vector<std::string>* sceneless)
{
    if (!m_Bank.Write(dataFolder, error))
        return false;
    // The bank stays loose beside an archive, so it is no entry of `files`.
    if (sceneless && !m_Bank.sounds.empty())
        sceneless->push_back(kSoundBankFile);
    // Remembers how many names were there already, so that only those added below are copied to
    // `sceneless`. With 4 names on entry and 2 added, entries 4 and 5 are copied.
    const size_t first = files.size();
    // With no assets at all there is no resources.assets, neither on disk nor in `files`. The
    // built-in resources are written in either case.
    if (!m_Assets.empty())
    {
        std::string message;
        if (!m_Resources->WriteToFile(dataFolder + "/resources.assets", true, &message))
        {
            error = dataFolder + "/resources.assets: " + message;
            return false;
        }
        files.push_back("resources.assets");
    }
    if (!WriteBuiltinResources(assetsFolder, dataFolder, files, error))
        return false;
    if (sceneless)
        sceneless->insert(sceneless->end(), files.begin() + std::ptrdiff_t(first), files.end());
    return true;
}

// Ends the life of the built objects. Instance IDs that FindAsset still returns afterwards no
// longer lead to them, so scenes and files that use them must be written first.
void ResourceFilesWriter::Finish()
{
    // The objects are destroyed through the builder before the builder itself goes. A second call,
    // or one without a build, finds no builder and does nothing.
    if (m_Resources)
        m_Resources->DestroyObjects();
    m_Resources.reset();
}
