/*
 * Checks the three game components that tie a prefab to its character views, working on the
 * prefab's JSON without building any object. CheckPrefabCharacterViews parses the text and hands a
 * PrefabAt to CheckViewsOf, which walks the object tree and sends each matching script component
 * to its own check. Those checks resolve renderers and anchors against the whole prefab, not just
 * the object that carries the component. The first problem stops the walk, and `reason` then holds
 * the JSON path of the field and what it takes.
 */
#include "Tools/orvan-databuild/CharacterViewChecks.h"

#include <rapidjson/document.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Game/Hud/CharacterViews/ViewPresetRules.h"

namespace charviewchecks
{
// The classes whose components draw through a list of materials.
bool IsRendererClass(const std::string& cls)
{
    // Exact, case-sensitive names. A slot naming a class outside this list is refused by
    // CheckMaterialTable, and CheckAttachPoints passes over such a component when it looks for a
    // renderer.
    for (const char* name : {"MeshRenderer", "SkinnedMeshRenderer", "SpriteRenderer", "ParticleSystemRenderer", "LineRenderer", "TrailRenderer"})
        if (cls == name)
            return true;
    return false;
}

// A number the game's float field holds as a finite value.
bool FiniteFloat(const rapidjson::Value& v, double& out)
{
    if (!v.IsNumber())
        return false;
    // The range test matters beside the finite one: 1e39 is a finite double but does not fit a
    // float. `out` is written even when the result is false.
    out = v.GetDouble();
    return std::isfinite(out) && std::fabs(out) <= FLT_MAX;
}

// Looks at direct children only, and the first of a name wins. `object` must be a JSON object, as
// HasMember requires one.
const rapidjson::Value* NamedChild(const rapidjson::Value& object, const std::string& name)
{
    if (!object.HasMember("children") || !object["children"].IsArray())
        return nullptr;
    for (const rapidjson::Value& child : object["children"].GetArray())
        if (child.IsObject() && child.HasMember("m_Name") && child["m_Name"].IsString() && name == child["m_Name"].GetString())
            return &child;
    return nullptr;
}

// The object a prefab path names: "~" (or the root's name) and then child names.
const rapidjson::Value* ObjectAt(const rapidjson::Value& root, const std::string& rootName, const std::string& path)
{
    std::string rest;
    if (path == "~" || path == rootName)
        return &root;
    // Both spellings lead to the same walk: with a root named "Guard", "~/Body/Head" and
    // "Guard/Body/Head" each leave "Body/Head".
    if (path.compare(0, 2, "~/") == 0)
        rest = path.substr(2);
    else if (!rootName.empty() && path.compare(0, rootName.size() + 1, rootName + "/") == 0)
        rest = path.substr(rootName.size() + 1);
    else
        return nullptr;
    const rapidjson::Value* at = &root;
    while (at)
    {
        const size_t slash = rest.find('/');
        // On the last name `slash` is npos, so substr takes all that is left. For "Body/Head" the
        // first round finds Body below the root and the second finds Head below Body; a missing
        // Body ends the loop with null.
        at = NamedChild(*at, rest.substr(0, slash));
        if (slash == std::string::npos)
            return at;
        rest = rest.substr(slash + 1);
    }
    return nullptr;
}

// The length of a renderer's material list, or -1 when the reference names no renderer of the prefab.
int64_t RendererMaterialCount(const rapidjson::Value& root, const std::string& rootName, const std::string& ref, std::string& cls)
{
    // Split at the last colon, so an object's name may hold colons itself: "~/Body:MeshRenderer"
    // gives the path "~/Body" and the class "MeshRenderer". `cls` is filled even when the result
    // is -1, and CheckMaterialTable relies on that to judge the class of a renderer it cannot
    // find.
    const size_t colon = ref.rfind(':');
    cls = colon == std::string::npos ? std::string() : ref.substr(colon + 1);
    const rapidjson::Value* object = colon == std::string::npos ? nullptr : ObjectAt(root, rootName, ref.substr(0, colon));
    if (!object || !object->HasMember("components") || !(*object)["components"].IsArray())
        return -1;
    // The first engine component of the class decides; script components are passed over. A
    // renderer without a material list counts 0, which stays distinct from the -1 for no renderer.
    for (const rapidjson::Value& c : (*object)["components"].GetArray())
        if (c.IsObject() && !c.HasMember("script") && c.HasMember("class") && c["class"].IsString() && cls == c["class"].GetString())
            return c.HasMember("m_Materials") && c["m_Materials"].IsArray() ? static_cast<int64_t>(c["m_Materials"].Size()) : 0;
    return -1;
}

// What the checks need to know about the prefab as a whole, handed unchanged down the walk.
struct PrefabAt
{
    // A reference into the parsed document, which must outlive this struct.
    const rapidjson::Value& root;
    std::string rootName;
    // A template may bring the renderers a slot names: those are checked when the game wakes the table.
    bool templated;
    // Empty turns off the test that a material's file exists.
    std::string resourcesRoot;
};

// Both lists are optional. `at` is the JSON path of the component, ending in a dot, so a field
// name can be appended directly.
bool CheckMaterialTable(const PrefabAt& prefab, const rapidjson::Value& c, const std::string& at, std::string& reason)
{
    if (c.HasMember("materials"))
    {
        if (!c["materials"].IsArray())
        {
            reason = at + "materials: a list of material entries";
            return false;
        }
        // An entry without an id counts as id 0, so two such entries clash, as does one of them
        // with an explicit 0.
        std::set<int> ids;
        const rapidjson::Value& list = c["materials"];
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
        {
            const std::string here = at + "materials[" + std::to_string(i) + "].";
            const rapidjson::Value& e = list[i];
            // The first entry of an id wins: a second one would never be found.
            if (!e.IsObject() || (e.HasMember("id") && !e["id"].IsInt()) || !ids.insert(e.IsObject() && e.HasMember("id") ? e["id"].GetInt() : 0).second)
            {
                reason = here + "id: a whole number a 32-bit int holds, once a table";
                return false;
            }
            const std::string material = e.HasMember("material") && e["material"].IsString() ? e["material"].GetString() : std::string();
            const char* suffix = ".material";
            // The length test guards the subtraction after it and refuses a bare ".material". 17
            // is the length of "Assets/Resources/".
            if (material.size() <= std::strlen(suffix) || material.compare(material.size() - std::strlen(suffix), std::string::npos, suffix) != 0 ||
                material.compare(0, 17, "Assets/Resources/") != 0)
            {
                reason = here + "material: the path of a material (Assets/Resources/....material)";
                return false;
            }
            // The prefix is swapped for the resources folder:
            // "Assets/Resources/Skins/Red.material" is looked for as "Skins/Red.material" below
            // `resourcesRoot`.
            if (!prefab.resourcesRoot.empty() && !std::ifstream(prefab.resourcesRoot + "/" + material.substr(17)))
            {
                reason = here + "material: " + material + " is no material of the resources";
                return false;
            }
        }
    }
    if (!c.HasMember("slots"))
        return true;
    if (!c["slots"].IsArray())
    {
        reason = at + "slots: a list of renderer slots";
        return false;
    }
    const rapidjson::Value& list = c["slots"];
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
    {
        const std::string here = at + "slots[" + std::to_string(i) + "].";
        const rapidjson::Value& s = list[i];
        const std::string ref = s.IsObject() && s.HasMember("renderer") && s["renderer"].IsString() ? s["renderer"].GetString() : std::string();
        std::string cls;
        const int64_t count = ref.empty() ? -1 : RendererMaterialCount(prefab.root, prefab.rootName, ref, cls);
        // A template excuses a renderer that is not found, but not a wrong class:
        // "~/Body:Transform" is refused in any prefab.
        if (ref.empty() || !IsRendererClass(cls) || (count < 0 && !prefab.templated))
        {
            reason = here + "renderer: a renderer of the prefab by its path (~/child:MeshRenderer)" + (ref.empty() ? std::string() : ", not " + ref);
            return false;
        }
        if (s.HasMember("index") && !s["index"].IsInt())
        {
            reason = here + "index: a whole number a 32-bit int holds";
            return false;
        }
        const int64_t index = s.HasMember("index") ? s["index"].GetInt() : 0;
        // A missing index means 0. With three materials 0 to 2 pass; with none every index fails,
        // the default included. A count of -1, possible here only with a template, skips the test.
        if (count >= 0 && (index < 0 || index >= count))
        {
            reason = here + "index: " + std::to_string(index) + " is no material of " + ref + ", which has " + std::to_string(count);
            return false;
        }
    }
    return true;
}

// Whether the object carries a component of that engine class.
bool HasClass(const rapidjson::Value& object, const char* cls)
{
    if (object.HasMember("components") && object["components"].IsArray())
        for (const rapidjson::Value& c : object["components"].GetArray())
            if (c.IsObject() && !c.HasMember("script") && c.HasMember("class") && c["class"].IsString() && std::strcmp(c["class"].GetString(), cls) == 0)
                return true;
    return false;
}

// `object` is the one carrying the component, not the prefab's root, because the camera has to sit
// on that same object.
bool CheckViewPresetTable(const rapidjson::Value& object, const rapidjson::Value& c, const std::string& at, std::string& reason)
{
    // The presets are read from the scene camera's own object: elsewhere none would ever apply.
    if (!HasClass(object, "Camera"))
    {
        reason = at + "script: the view preset table (Game.ViewPresetTable) needs a Camera beside it";
        return false;
    }
    if (!c.HasMember("presets"))
        return true;
    if (!c["presets"].IsArray())
    {
        reason = at + "presets: a list of view presets";
        return false;
    }
    std::set<std::string> keys;
    const rapidjson::Value& list = c["presets"];
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
    {
        const std::string here = at + "presets[" + std::to_string(i) + "].";
        const rapidjson::Value& p = list[i];
        // A preset without a key is never found; a second of a key never applied.
        if (!p.IsObject() || !p.HasMember("key") || !p["key"].IsString() || p["key"].GetStringLength() == 0 || !keys.insert(p["key"].GetString()).second)
        {
            reason = here + "key: a name, once a table";
            return false;
        }
        double fov = 0;
        // FiniteFloat runs first so that the cast to float is in range. 0 goes around the usable
        // range because it stands for the camera's own value.
        if (p.HasMember("fieldOfView") && (!FiniteFloat(p["fieldOfView"], fov) || (fov != 0 && !Game::Hud::IsUsableViewPresetFov(static_cast<float>(fov)))))
        {
            reason = here + "fieldOfView: degrees from 1 to 179 (0 keeps the camera's)";
            return false;
        }
        if (p.HasMember("effectsMode") && !p["effectsMode"].IsInt())
        {
            reason = here + "effectsMode: a whole number a 32-bit int holds";
            return false;
        }
        // The share of the screen left to the scene: inside the screen, never empty.
        double x = 0, y = 0, w = 1, h = 1;
        // Pairs each field with the variable it fills. An absent field keeps its default from the
        // full-screen rectangle and still takes part in the tests below.
        const struct
        {
            const char* name;
            double* value;
        } rect[] = {{"hudX", &x}, {"hudY", &y}, {"hudWidth", &w}, {"hudHeight", &h}};
        for (const auto& r : rect)
            if (p.HasMember(r.name) && !FiniteFloat(p[r.name], *r.value))
            {
                reason = here + r.name + ": a finite number a float holds";
                return false;
            }
        // 1 itself is refused, since a rectangle starting at the far edge has no room for a width
        // or height above 0.
        if (x < 0 || x >= 1 || y < 0 || y >= 1)
        {
            reason = here + (x < 0 || x >= 1 ? "hudX" : "hudY") + ": a screen share from 0 up to 1";
            return false;
        }
        // Position and size are judged together: a preset giving only hudX 0.5 keeps the width 1,
        // ends at 1.5 and is refused under hudWidth. The 1e-6 forgives rounding, so 0.9 +
        // 0.1000005 passes.
        if (!(w > 0) || x + w > 1 + 1e-6 || !(h > 0) || y + h > 1 + 1e-6)
        {
            reason = here + (!(w > 0) || x + w > 1 + 1e-6 ? "hudWidth" : "hudHeight") + ": above 0, the rectangle ending on the screen";
            return false;
        }
    }
    return true;
}

// Every object of the prefab by its name, at any depth (an attach point finds its anchors so).
void ObjectsNamed(const rapidjson::Value& object, const std::string& name, size_t depth, std::vector<const rapidjson::Value*>& out)
{
    // The root is depth 0; the limit bounds the recursion, and objects deeper than 64 are not
    // found.
    if (!object.IsObject() || depth > 64)
        return;
    // The root itself never matches. Adding an object before going into its children gives
    // pre-order, which CheckAttachPoints needs when it takes the front of the list as the first
    // object of a name.
    if (depth > 0 && object.HasMember("m_Name") && object["m_Name"].IsString() && name == object["m_Name"].GetString())
        out.push_back(&object);
    if (object.HasMember("children") && object["children"].IsArray())
        for (const rapidjson::Value& child : object["children"].GetArray())
            ObjectsNamed(child, name, depth + 1, out);
}

// Covers the whole subtree: one script, other engine class or malformed component anywhere below
// makes it false. An object without a component list counts as holding only transforms.
bool HoldsOnlyTransforms(const rapidjson::Value& object)
{
    if (object.HasMember("components") && object["components"].IsArray())
        for (const rapidjson::Value& c : object["components"].GetArray())
            if (!c.IsObject() || c.HasMember("script") || !c.HasMember("class") || !c["class"].IsString() || std::strcmp(c["class"].GetString(), "Transform") != 0)
                return false;
    if (object.HasMember("children") && object["children"].IsArray())
        for (const rapidjson::Value& child : object["children"].GetArray())
            if (!HoldsOnlyTransforms(child))
                return false;
    return true;
}

// The names the root's animator keeps when it poses its avatar's skeleton itself: the last names
// of its exposed transforms. Empty `posed` when the prefab keeps its bone transforms.
void PosedRig(const rapidjson::Value& root, bool& posed, std::set<std::string>& exposed)
{
    // Only the root's own components are read, so an Animator on a child changes nothing here.
    // `exposed` is added to, not cleared, and is expected empty.
    posed = false;
    if (!root.HasMember("components") || !root["components"].IsArray())
        return;
    for (const rapidjson::Value& c : root["components"].GetArray())
    {
        if (!c.IsObject() || c.HasMember("script") || !c.HasMember("class") || !c["class"].IsString() || std::strcmp(c["class"].GetString(), "Animator") != 0)
            continue;
        const auto keeps = c.FindMember("m_HasTransformHierarchy");
        // Accepts false as well as a numeric 0. Without the field the prefab counts as keeping its
        // bone transforms.
        posed = keeps != c.MemberEnd() && ((keeps->value.IsBool() && !keeps->value.GetBool()) || (keeps->value.IsNumber() && keeps->value.GetDouble() == 0));
        const auto list = c.FindMember("exposedTransforms");
        if (list != c.MemberEnd() && list->value.IsArray())
            for (const rapidjson::Value& e : list->value.GetArray())
                if (e.IsString())
                {
                    const std::string path = e.GetString();
                    // Keeps the last name of the path, "Pelvis/Spine/Hand" becoming "Hand",
                    // because anchors are looked up by their own name and not by path.
                    exposed.insert(path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1));
                }
    }
}

// Anchors and material slots name objects by plain name at any depth, unlike the material table's
// paths. Each list may be absent.
bool CheckAttachPoints(const PrefabAt& prefab, const rapidjson::Value& c, const std::string& at, std::string& reason)
{
    bool posed = false;
    std::set<std::string> exposed;
    PosedRig(prefab.root, posed, exposed);
    // Has three outcomes: null for an absent list, the list itself, or the address of `c` as the
    // mark of an error whose reason is already set. That address can never be a list's, so callers
    // must compare with it before using the result.
    const auto listOf = [&](const char* name, const char* what) -> const rapidjson::Value* {
        if (!c.HasMember(name))
            return nullptr;
        if (!c[name].IsArray())
        {
            reason = at + name + ": a list of " + what;
            return &c;
        }
        return &c[name];
    };
    const rapidjson::Value* anchors = listOf("anchors", "anchors");
    if (anchors == &c)
        return false;
    // The pointer is tested first, so an absent list simply runs no round.
    for (rapidjson::SizeType i = 0; anchors && i < anchors->Size(); ++i)
    {
        const std::string here = at + "anchors[" + std::to_string(i) + "].";
        const rapidjson::Value& a = (*anchors)[i];
        if (!a.IsObject() || !a.HasMember("kind") || !a["kind"].IsInt() || a["kind"].GetInt() < 0 || a["kind"].GetInt() > 4)
        {
            reason = here + "kind: 0 to 4 (1 the weapon, 2 and 0, 3, 4 the armour, 0 the charm)";
            return false;
        }
        const std::string name = a.HasMember("anchorName") && a["anchorName"].IsString() ? a["anchorName"].GetString() : std::string();
        std::vector<const rapidjson::Value*> found;
        if (!name.empty())
            ObjectsNamed(prefab.root, name, 0, found);
        // An empty or missing anchorName finds nothing and ends here as well, unless the prefab
        // has a template.
        if (found.empty() && !prefab.templated)
        {
            reason = here + "anchorName: the name of a transform of the prefab" + (name.empty() ? std::string() : ", not " + name);
            return false;
        }
        // A figure posed through its avatar drops its bone transforms; only exposed ones stay.
        bool kept = !posed || exposed.count(name) > 0;
        // One match with more than transforms in its subtree is enough. On a posed rig, a bare
        // bone "Hand" is refused until a path ending in "Hand" is listed in exposedTransforms; a
        // "Hand" carrying a MeshRenderer passes without that.
        for (const rapidjson::Value* o : found)
            kept = kept || !HoldsOnlyTransforms(*o);
        // `found` can be empty here only for a templated prefab, where there is nothing to judge
        // yet.
        if (!found.empty() && !kept)
        {
            reason = here + "anchorName: " + name + " is a bone the animator poses without a transform; list it in its exposedTransforms";
            return false;
        }
    }
    const rapidjson::Value* slots = listOf("materialSlots", "material slots");
    if (slots == &c)
        return false;
    for (rapidjson::SizeType i = 0; slots && i < slots->Size(); ++i)
    {
        const std::string here = at + "materialSlots[" + std::to_string(i) + "].";
        const rapidjson::Value& s = (*slots)[i];
        if (!s.IsObject() || !s.HasMember("slot") || !s["slot"].IsInt() || s["slot"].GetInt() < 1 || s["slot"].GetInt() > 3)
        {
            reason = here + "slot: an equipment slot from 1 to 3";
            return false;
        }
        if (s.HasMember("part") && (!s["part"].IsInt() || s["part"].GetInt() < 0))
        {
            reason = here + "part: an item's material from 0 up";
            return false;
        }
        const std::string name = s.HasMember("rendererName") && s["rendererName"].IsString() ? s["rendererName"].GetString() : std::string();
        std::vector<const rapidjson::Value*> found;
        if (!name.empty())
            ObjectsNamed(prefab.root, name, 0, found);
        // The first object of the name is the one the game finds.
        int64_t count = -1;
        // Takes the first renderer on that object, and the `count < 0` test keeps later ones from
        // replacing it. As in RendererMaterialCount, 0 means a renderer without a material list
        // and -1 no renderer.
        if (!found.empty() && found.front()->HasMember("components") && (*found.front())["components"].IsArray())
            for (const rapidjson::Value& r : (*found.front())["components"].GetArray())
                if (count < 0 && r.IsObject() && !r.HasMember("script") && r.HasMember("class") && r["class"].IsString() && IsRendererClass(r["class"].GetString()))
                    count = r.HasMember("m_Materials") && r["m_Materials"].IsArray() ? static_cast<int64_t>(r["m_Materials"].Size()) : 0;
        if (count < 0)
        {
            // Without a renderer there is no count to hold materialIndex against, so that field
            // goes unchecked too.
            if (prefab.templated)
                continue;
            reason = here + "rendererName: the name of an object of the prefab with a renderer" + (name.empty() ? std::string() : ", not " + name);
            return false;
        }
        // Absent means 0. Present but not a 32-bit whole number becomes -1, which the next test
        // refuses with the same message as an index past the end.
        const int64_t index = s.HasMember("materialIndex") && s["materialIndex"].IsInt() ? s["materialIndex"].GetInt() : s.HasMember("materialIndex") ? -1 : 0;
        if (index < 0 || index >= count)
        {
            reason = here + "materialIndex: no material of " + name + ", which has " + std::to_string(count);
            return false;
        }
    }
    return true;
}

// Visits an object's components before its children, depth first. `where` grows with each level,
// so a reason can begin "children[2].components[0].slots[1].index".
bool CheckViewsOf(const PrefabAt& prefab, const rapidjson::Value& object, const std::string& where, std::string& reason)
{
    if (object.HasMember("components") && object["components"].IsArray())
    {
        const rapidjson::Value& list = object["components"];
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
        {
            const rapidjson::Value& c = list[i];
            // Components without a script name are the engine's own and are only looked at by the
            // checks that refer to them.
            if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString())
                continue;
            const std::string script = c["script"].GetString();
            const std::string at = where + "components[" + std::to_string(i) + "].";
            if (script == "Game.CharacterMaterialTable" && !CheckMaterialTable(prefab, c, at, reason))
                return false;
            if (script == "Game.ViewPresetTable" && !CheckViewPresetTable(object, c, at, reason))
                return false;
            if (script == "Game.ModelAttachPoints" && !CheckAttachPoints(prefab, c, at, reason))
                return false;
        }
    }
    if (object.HasMember("children") && object["children"].IsArray())
    {
        const rapidjson::Value& children = object["children"];
        for (rapidjson::SizeType i = 0; i < children.Size(); ++i)
            if (children[i].IsObject() && !CheckViewsOf(prefab, children[i], where + "children[" + std::to_string(i) + "].", reason))
                return false;
    }
    return true;
}
} // namespace charviewchecks

bool CheckPrefabCharacterViews(const std::string& relative, const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    // A plain text search saves parsing for prefabs that mention none of the three. A hit
    // elsewhere in the text costs only the parse, as CheckViewsOf goes by the script field.
    if (bytes.find("Game.CharacterMaterialTable") == std::string::npos && bytes.find("Game.ViewPresetTable") == std::string::npos &&
        bytes.find("Game.ModelAttachPoints") == std::string::npos)
        return true;
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    // True here does not mean the JSON is valid, only that there is nothing for this check to
    // walk.
    if (doc.HasParseError() || !doc.IsObject())
        return true;
    // Unnamed, the root is named by its file.
    std::string rootName = relative.substr(relative.rfind('/') == std::string::npos ? 0 : relative.rfind('/') + 1);
    // "Units/Guard.prefab.json" gives "Guard". An m_Name in the document replaces it, and the
    // paths in the component are then matched against that name.
    if (const size_t dot = rootName.find(".prefab.json"); dot != std::string::npos)
        rootName.resize(dot);
    if (doc.HasMember("m_Name") && doc["m_Name"].IsString())
        rootName = doc["m_Name"].GetString();
    // The mere presence of "template" relaxes the renderer and anchor checks, whatever its value.
    const charviewchecks::PrefabAt prefab{doc, rootName, doc.HasMember("template"), resourcesRoot};
    return charviewchecks::CheckViewsOf(prefab, doc, "", reason);
}
