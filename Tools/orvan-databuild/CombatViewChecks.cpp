/*
 * Checks prefab descriptions through two entry points. CheckPrefabCombatViews parses the text as
 * written and, by script name, checks the settings of three scripts, including that the clips two
 * of them list belong to an Animation component on the same object. CheckPrefabLegacyClipPaths
 * first has the description prepared as built, then reads the legacy clip files and resolves their
 * curve paths in that tree. Both walk an object's components before its children, stop at the
 * first problem and build up the reason's path on the way down. Text that is not a JSON object
 * passes in both.
 */
#include "Tools/orvan-databuild/CombatViewChecks.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>

#include "Tools/orvan-databuild/AvatarAssets.h"
#include "Tools/orvan-databuild/PrefabTemplates.h"

namespace
{
// A number a float holds (the game reads these fields as floats).
bool FloatOf(const rapidjson::Value& v, double& out)
{
    if (!v.IsNumber())
        return false;
    out = v.GetDouble();
    // The bound is tested on the double, so 1e39 is refused before any cast to float. On a number
    // that fails, out has been overwritten all the same.
    return std::isfinite(out) && std::fabs(out) <= FLT_MAX;
}

bool FloatField(const rapidjson::Value& c, const char* name, double fallback, double& out)
{
    // Only an absent member takes the fallback; one given as null is present, is not a number and
    // fails. The range tests that callers add run on the fallback too, so it must lie in their
    // range.
    if (!c.HasMember(name))
    {
        out = fallback;
        return true;
    }
    return FloatOf(c[name], out);
}

bool VectorOf(const rapidjson::Value& v)
{
    // Accepts the array form with exactly three elements; an object with x, y and z fails.
    if (!v.IsArray() || v.Size() != 3)
        return false;
    double d = 0;
    for (const rapidjson::Value& e : v.GetArray())
        if (!FloatOf(e, d))
            return false;
    return true;
}

// The clip names of the object's legacy Animation component: its clip files' names.
std::set<std::string> LegacyClipNames(const rapidjson::Value& object, bool& found)
{
    std::set<std::string> names;
    found = false;
    // Callers must have seen that components is an array. An Animation component without clips
    // still sets found, and any name looked up afterwards is then refused; with several such
    // components their clips are pooled.
    for (const rapidjson::Value& c : object["components"].GetArray())
        if (c.IsObject() && c.HasMember("class") && c["class"].IsString() && std::string(c["class"].GetString()) == "Animation")
        {
            found = true;
            if (c.HasMember("m_Animations") && c["m_Animations"].IsArray())
                for (const rapidjson::Value& p : c["m_Animations"].GetArray())
                    if (p.IsString())
                    {
                        std::string name = p.GetString();
                        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which
                        // keeps the whole text. The cut below is at the first dot:
                        // Assets/Hero/Run.anim.json gives Run.
                        name = name.substr(name.find_last_of('/') + 1);
                        if (const size_t dot = name.find('.'); dot != std::string::npos)
                            name.resize(dot);
                        names.insert(name);
                    }
        }
    return names;
}

// Both ends have defaults, 0 and 1, so a rangeStart of 1 given alone is refused for meeting the
// default end. They are compared as floats: 1000000000 and 1000000001 differ as doubles but round
// to one float. An end below the start passes.
bool CheckShaderGlobals(const rapidjson::Value& c, const std::string& at, std::string& reason)
{
    double start = 0, end = 0, d = 0;
    if (!FloatField(c, "rangeStart", 0, start))
    {
        reason = at + "rangeStart: a finite number a float holds";
        return false;
    }
    if (!FloatField(c, "rangeEnd", 1, end))
    {
        reason = at + "rangeEnd: a finite number a float holds";
        return false;
    }
    // Meeting ends make no fade (a division by zero in every shader).
    if (static_cast<float>(end) == static_cast<float>(start) || !std::isfinite(static_cast<float>(end) - static_cast<float>(start)))
    {
        reason = at + "rangeEnd: a float apart from rangeStart, within a float's reach of it";
        return false;
    }
    for (const char* name : {"valueA", "valueB", "valueC"})
        if (!FloatField(c, name, 0, d))
        {
            reason = at + name + ": a finite number a float holds";
            return false;
        }
    return true;
}

// Serves the loops, locomotion and one-shots of both views. An absent or empty list passes. The
// set of kinds starts afresh on each call, so a kind may stand once in loops and again in
// oneShots.
bool CheckClipList(const rapidjson::Value& c, const char* list, const std::set<std::string>& clips, const std::string& at, std::string& reason)
{
    if (!c.HasMember(list))
        return true;
    if (!c[list].IsArray())
    {
        reason = at + list + ": a list of clip entries";
        return false;
    }
    std::set<int64_t> kinds;
    const rapidjson::Value& entries = c[list];
    for (rapidjson::SizeType i = 0; i < entries.Size(); ++i)
    {
        const std::string here = at + list + "[" + std::to_string(i) + "].";
        const rapidjson::Value& e = entries[i];
        // The tests run left to right, so insert is reached only by an integer of 1 or more; its
        // second is false for a kind already in the set.
        if (!e.IsObject() || !e.HasMember("kind") || !e["kind"].IsInt() || e["kind"].GetInt() < 1 || !kinds.insert(e["kind"].GetInt()).second)
        {
            reason = here + "kind: a kind of 1 or more, once a list";
            return false;
        }
        if (!e.HasMember("clips") || !e["clips"].IsArray() || e["clips"].Empty())
        {
            reason = here + "clips: one clip name or more";
            return false;
        }
        // Names are matched by exact text against the clip files' names cut at the first dot, so a
        // folder or an extension in the entry makes it fail.
        for (const rapidjson::Value& n : e["clips"].GetArray())
            if (!n.IsString() || !clips.count(n.GetString()))
            {
                reason = here + "clips: " + (n.IsString() ? std::string(n.GetString()) : std::string("a non-text")) +
                         " is not a clip of the model's Animation component";
                return false;
            }
        double speed = 1, crossfade = -1;
        if (!FloatField(e, "speed", 1, speed) || !(speed > 0))
        {
            reason = here + "speed: a finite number above 0";
            return false;
        }
        if (!FloatField(e, "crossfade", -1, crossfade))
        {
            reason = here + "crossfade: a finite number (negative for the view's own)";
            return false;
        }
    }
    return true;
}

// The one-shot kinds a legacy view lists.
std::set<int64_t> OneShotKinds(const rapidjson::Value& c)
{
    // Leaves out malformed entries instead of failing, though CheckClipList has accepted oneShots
    // by the time CheckDive calls this.
    std::set<int64_t> kinds;
    if (c.HasMember("oneShots") && c["oneShots"].IsArray())
        for (const rapidjson::Value& e : c["oneShots"].GetArray())
            if (e.IsObject() && e.HasMember("kind") && e["kind"].IsInt())
                kinds.insert(e["kind"].GetInt());
    return kinds;
}

// A dive plays two of the view's one-shots over lengths that are numbers; its punch curve's
// keys are finite; its sound groups are 32-bit ids (0 for none).
bool CheckDive(const rapidjson::Value& c, const std::string& at, std::string& reason)
{
    const rapidjson::Value& d = c["dive"];
    const std::string here = at + "dive.";
    if (!d.IsObject())
    {
        reason = here.substr(0, here.size() - 1) + ": an object of dive settings";
        return false;
    }
    const std::set<int64_t> kinds = OneShotKinds(c);
    // These two are required, while the other dive settings may be absent. A view without oneShots
    // gives an empty set, so it cannot have a dive.
    for (const char* field : {"diveClipKind", "impactClipKind"})
        if (!d.HasMember(field) || !d[field].IsInt() || !kinds.count(d[field].GetInt()))
        {
            reason = here + field + ": a one-shot kind of the view's oneShots";
            return false;
        }
    double v = 0;
    if (!FloatField(d, "diveDuration", 0.4, v) || !(v > 0))
    {
        reason = here + "diveDuration: a finite number of seconds above 0";
        return false;
    }
    for (const char* field : {"cameraDistance", "secondSoundDelay"})
        if (!FloatField(d, field, 0, v) || v < 0)
        {
            reason = here + field + ": a finite number, 0 or more";
            return false;
        }
    // IsInt64 comes first so that the limits are compared on a value read whole: 3000000000 passes
    // it and is then refused for being above INT32_MAX, 2147483647.
    for (const char* field : {"impactSoundGroup", "secondSoundGroup"})
        if (d.HasMember(field) && (!d[field].IsInt64() || d[field].GetInt64() < INT32_MIN || d[field].GetInt64() > INT32_MAX))
        {
            reason = here + field + ": a sound group id (0 for none)";
            return false;
        }
    if (d.HasMember("impactScaleCurve"))
    {
        const rapidjson::Value& curve = d["impactScaleCurve"];
        // Once false, ok stays false, so one bad key refuses the curve whatever follows it. An
        // m_Curve without keys passes.
        bool ok = curve.IsObject() && curve.HasMember("m_Curve") && curve["m_Curve"].IsArray();
        if (ok)
            for (const rapidjson::Value& k : curve["m_Curve"].GetArray())
            {
                double time = 0, value = 0;
                ok = ok && k.IsObject() && k.HasMember("time") && FloatOf(k["time"], time) && time >= 0 && k.HasMember("value") &&
                     FloatOf(k["value"], value);
            }
        if (!ok)
        {
            reason = here + "impactScaleCurve: keys of finite times (0 or more) and values";
            return false;
        }
    }
    return true;
}

bool CheckLegacyCombatView(const rapidjson::Value& object, const rapidjson::Value& c, const std::string& at, std::string& reason)
{
    bool hasAnimation = false;
    const std::set<std::string> clips = LegacyClipNames(object, hasAnimation);
    if (!hasAnimation)
    {
        reason = at + "script: a legacy combat view needs an Animation component on its object";
        return false;
    }
    // The clip names are gathered once and shared by both lists. The lists are checked before the
    // dive, which refers to the kinds in oneShots.
    if (!CheckClipList(c, "loops", clips, at, reason) || !CheckClipList(c, "oneShots", clips, at, reason))
        return false;
    if (c.HasMember("knockbacks"))
    {
        if (!c["knockbacks"].IsArray())
        {
            reason = at + "knockbacks: a list of hit kinds and pushes";
            return false;
        }
        const rapidjson::Value& list = c["knockbacks"];
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i)
        {
            const std::string here = at + "knockbacks[" + std::to_string(i) + "].";
            if (!list[i].IsObject() || !list[i].HasMember("kind") || !list[i]["kind"].IsInt() || list[i]["kind"].GetInt() < 1)
            {
                reason = here + "kind: a hit kind of 1 or more";
                return false;
            }
            if (!list[i].HasMember("push") || !VectorOf(list[i]["push"]))
            {
                reason = here + "push: three finite numbers";
                return false;
            }
        }
    }
    if (c.HasMember("defaultKnockback") && !VectorOf(c["defaultKnockback"]))
    {
        reason = at + "defaultKnockback: three finite numbers";
        return false;
    }
    return !c.HasMember("dive") || CheckDive(c, at, reason);
}

// The hero animator: its loops and one-shots name clips of its model's Animation component; a
// one-shot's blend is 0 or more seconds and its release a share of its duration.
bool CheckHeroCombatAnimator(const rapidjson::Value& object, const rapidjson::Value& c, const std::string& at, std::string& reason)
{
    bool hasAnimation = false;
    const std::set<std::string> clips = LegacyClipNames(object, hasAnimation);
    if (!hasAnimation)
    {
        reason = at + "script: a hero animator needs an Animation component on its object";
        return false;
    }
    if (!CheckClipList(c, "locomotion", clips, at, reason) || !CheckClipList(c, "oneShots", clips, at, reason))
        return false;
    // CheckClipList has just shown that oneShots is an array of objects, so its entries are
    // indexed without further tests; this loop must stay after that call.
    if (c.HasMember("oneShots"))
        for (rapidjson::SizeType i = 0; i < c["oneShots"].Size(); ++i)
        {
            const std::string here = at + "oneShots[" + std::to_string(i) + "].";
            double blend = 0.1, release = 0.8;
            // Unlike crossfade in the same entry, a negative blendTime is refused; 0 passes.
            if (!FloatField(c["oneShots"][i], "blendTime", 0.1, blend) || !(blend >= 0))
            {
                reason = here + "blendTime: a finite number of seconds, 0 or more";
                return false;
            }
            if (!FloatField(c["oneShots"][i], "releaseFraction", 0.8, release) || !(release >= 0 && release <= 1))
            {
                reason = here + "releaseFraction: a share of the duration from 0 to 1";
                return false;
            }
        }
    return true;
}

// The prefix grows by "children." at each level, so a fault two levels down starts with
// children.children.components (Game.LegacyCombatView).loops[0].kind; it tells the depth but not
// which child.
bool CheckObject(const rapidjson::Value& object, const std::string& where, std::string& reason)
{
    if (object.HasMember("components") && object["components"].IsArray())
        for (const rapidjson::Value& c : object["components"].GetArray())
        {
            if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString())
                continue;
            const std::string script = c["script"].GetString();
            const std::string at = where + "components (" + script + ").";
            if (script == "Game.SceneShaderGlobals" && !CheckShaderGlobals(c, at, reason))
                return false;
            // The whole object goes along with the component, since the clip names come from an
            // Animation component beside it.
            if (script == "Game.LegacyCombatView" && !CheckLegacyCombatView(object, c, at, reason))
                return false;
            if (script == "Game.Hud.HeroCombatAnimator" && !CheckHeroCombatAnimator(object, c, at, reason))
                return false;
        }
    if (object.HasMember("children") && object["children"].IsArray())
        for (const rapidjson::Value& child : object["children"].GetArray())
            if (child.IsObject() && !CheckObject(child, where + "children.", reason))
                return false;
    return true;
}
} // namespace

bool CheckPrefabCombatViews(const std::string& bytes, std::string& reason)
{
    // A search of the raw text avoids parsing a prefab that names none of the three scripts; a
    // match elsewhere in the text only costs a parse. A script added to CheckObject must be added
    // here too, or its check is skipped in prefabs that hold none of the others.
    if (bytes.find("Game.SceneShaderGlobals") == std::string::npos && bytes.find("Game.LegacyCombatView") == std::string::npos &&
        bytes.find("Game.Hud.HeroCombatAnimator") == std::string::npos)
        return true;
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;
    return CheckObject(doc, "", reason);
}

namespace
{
// The file an "Assets/..." path names, read whole; empty when it cannot be read.
std::string ReadAssetFile(const std::string& assetsFolder, const std::string& path)
{
    const std::string prefix = "Assets/";
    // assetsFolder already stands for the Assets folder, so the prefix is cut: with /p/Assets,
    // Assets/Hero/Run.json opens /p/Assets/Hero/Run.json. Paths without the prefix, or with two
    // dots in a row anywhere, give empty text like a file that cannot be opened.
    if (path.compare(0, prefix.size(), prefix) != 0 || path.find("..") != std::string::npos)
        return std::string();
    std::ifstream in(assetsFolder + "/" + path.substr(prefix.size()), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The object below `object` that a clip path names ("" the object itself), or null.
const rapidjson::Value* ClipPathTarget(const rapidjson::Value& object, const std::string& path)
{
    const rapidjson::Value* at = &object;
    size_t start = 0;
    // For Hip/Leg the first turn takes Hip and moves start to 4; the second finds no slash, so min
    // gives the size, 7, takes Leg and leaves start at 8, which ends the loop. A name not found
    // makes the pointer null and ends it too.
    while (at && start < path.size())
    {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, slash - start);
        const rapidjson::Value* next = nullptr;
        if (at->HasMember("children") && (*at)["children"].IsArray())
            for (const rapidjson::Value& child : (*at)["children"].GetArray())
                if (child.IsObject() && child.HasMember("m_Name") && child["m_Name"].IsString() && name == child["m_Name"].GetString())
                {
                    next = &child;
                    // The first child of that name wins; a later sibling with the same name is not
                    // searched.
                    break;
                }
        at = next;
        start = slash + 1;
    }
    return at;
}

// The own names of the skeleton nodes an animator on the object poses itself (it has no
// transform hierarchy); empty when it keeps its transforms. False when its avatar cannot be read.
bool PosedSkeletonNames(const rapidjson::Value& object, const std::string& assetsFolder, std::set<std::string>& names, std::string& problem)
{
    names.clear();
    for (const rapidjson::Value& c : object["components"].GetArray())
    {
        if (!c.IsObject() || !c.HasMember("class") || !c["class"].IsString() || std::string(c["class"].GetString()) != "Animator" || c.HasMember("script"))
            continue;
        const auto keeps = c.FindMember("m_HasTransformHierarchy");
        // An absent m_HasTransformHierarchy counts as true; false or the number 0 means the
        // animator poses the skeleton.
        const bool posed = keeps != c.MemberEnd() && ((keeps->value.IsBool() && !keeps->value.GetBool()) || (keeps->value.IsNumber() && keeps->value.GetDouble() == 0));
        if (!posed || !c.HasMember("m_Avatar") || !c["m_Avatar"].IsString())
            continue;
        const std::string avatar = c["m_Avatar"].GetString();
        const std::string json = ReadAssetFile(assetsFolder, avatar);
        std::string error;
        // Empty text is caught before AvatarSkeletonNames is called, and error then stays empty,
        // so the problem is given without the bracketed detail.
        if (json.empty() || !AvatarSkeletonNames(json, assetsFolder, names, error))
        {
            problem = "the animator's avatar " + avatar + " cannot be read" + (error.empty() ? std::string() : " (" + error + ")");
            return false;
        }
    }
    return true;
}

bool CheckLegacyClipObject(const rapidjson::Value& object, const std::string& where, const std::string& assetsFolder, std::string& reason)
{
    if (object.HasMember("components") && object["components"].IsArray())
        for (const rapidjson::Value& c : object["components"].GetArray())
        {
            if (!c.IsObject() || c.HasMember("script") || !c.HasMember("class") || !c["class"].IsString() || std::string(c["class"].GetString()) != "Animation" ||
                !c.HasMember("m_Animations") || !c["m_Animations"].IsArray())
                continue;
            const std::string at = where + "components (Animation).m_Animations";
            std::set<std::string> posed;
            std::string problem;
            if (!PosedSkeletonNames(object, assetsFolder, posed, problem))
            {
                reason = at + ": " + problem;
                return false;
            }
            const rapidjson::Value& clips = c["m_Animations"];
            for (rapidjson::SizeType i = 0; i < clips.Size(); ++i)
            {
                if (!clips[i].IsString())
                    continue;
                const std::string file = clips[i].GetString();
                rapidjson::Document clip;
                const std::string text = ReadAssetFile(assetsFolder, file);
                // A file that could not be read gives empty text, which is a parse error, so the
                // test below skips it.
                clip.Parse(text.c_str(), text.size());
                // A clip that cannot be read is the clip builder's to refuse.
                if (clip.HasParseError() || !clip.IsObject() || !clip.HasMember("curves") || !clip["curves"].IsArray())
                    continue;
                const rapidjson::Value& curves = clip["curves"];
                for (rapidjson::SizeType k = 0; k < curves.Size(); ++k)
                {
                    const rapidjson::Value& curve = curves[k];
                    // A curve without a text path gets "", which names the object itself: it
                    // resolves and is not held against the posed names.
                    const std::string path = curve.IsObject() && curve.HasMember("path") && curve["path"].IsString() ? curve["path"].GetString() : "";
                    const std::string here = at + "[" + std::to_string(i) + "]: " + file + " curves[" + std::to_string(k) + "].path '" + path + "' ";
                    if (!ClipPathTarget(object, path))
                    {
                        reason = here + "names no transform of the model as built";
                        return false;
                    }
                    // Only a path of one part is looked up: with Hips posed, the path Hips is
                    // refused and Props/Hips is not compared.
                    if (!path.empty() && path.find('/') == std::string::npos && posed.count(path))
                    {
                        reason = here + "is posed by the model's animator every frame (its avatar may leave it)";
                        return false;
                    }
                }
            }
        }
    // Each child's clips are resolved from that child, since a clip path starts at the object that
    // holds the Animation component.
    if (object.HasMember("children") && object["children"].IsArray())
        for (const rapidjson::Value& child : object["children"].GetArray())
            if (child.IsObject() && !CheckLegacyClipObject(child, where + "children.", assetsFolder, reason))
                return false;
    return true;
}
} // namespace

bool CheckPrefabLegacyClipPaths(const std::string& relative, const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    const std::string resources = "/Resources";
    // The quotes in the search keep a longer word such as m_Animations from matching. The length
    // is tested before the subtraction, which would wrap for a shorter root. /p/Assets/Resources
    // gives the folder /p/Assets; a root that does not end so passes unchecked.
    if (bytes.find("\"Animation\"") == std::string::npos || resourcesRoot.size() <= resources.size() ||
        resourcesRoot.compare(resourcesRoot.size() - resources.size(), resources.size(), resources) != 0)
        return true;
    const std::string assetsFolder = resourcesRoot.substr(0, resourcesRoot.size() - resources.size());
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;
    // The model as the scene writer builds it; a description it refuses is refused there.
    std::string name = relative.substr(relative.find_last_of('/') + 1), error;
    if (const size_t dot = name.find('.'); dot != std::string::npos)
        name.resize(dot);
    // Must come before the walk: the paths are judged on doc as this call leaves it, not on the
    // JSON as written.
    if (!PreparePrefabDescription(relative, assetsFolder, name, doc, error))
        return true;
    return CheckLegacyClipObject(doc, "", assetsFolder, reason);
}
