/*
 * Turns a JSON clip description into an AnimationClip inside a serialized file, stopping at the
 * first error with a message that names the field. The top-level settings are checked first; then
 * the SerializedFileBuilder produces the clip, curves and events are added in list order, and a
 * non-legacy clip ends with the building of its muscle clip. Numeric curves pass through one
 * untyped key form, so a single reader serves floats, vectors and rotations, while object curves
 * have their own reader. Asset and script names are resolved through lookups supplied by the
 * caller. A helper that takes the error string fills it before returning false, and the builder
 * then returns null.
 */
#include "Tools/orvan-databuild/AnimationClipAssets.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipCompression.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Rozezaz/ValueNames.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Tools/orvan-databuild/MuscleClipBuild.h"

namespace
{
const char* const kClipSuffix = ".anim.json";

// A key before its curve's type matters. Only the first n entries of each array are used: 1 for a
// float, 3 for a vector, 4 for a rotation; the rest stay 0.
struct RawKey
{
    float time = 0;
    float value[4] = {};
    float in[4] = {};
    float out[4] = {};
    std::string tangents;  // "" when the slopes are given
};

// Field and Index build the place named in error messages: Field(Index("curves", 2), "keys") gives
// "curves[2].keys". Indices count from 0, as in the JSON list.
std::string Field(const std::string& base, const char* name) { return base + "." + name; }
std::string Index(const std::string& base, size_t i) { return base + "[" + std::to_string(i) + "]"; }

// Reads exactly n finite numbers. For n == 1 both 5 and [5] are accepted; otherwise the list must
// have exactly n entries. On failure `out` may be partly written, so callers must not use it.
bool ReadKeyNumbers(const rapidjson::Value& v, float* out, int n)
{
    if (n == 1 && v.IsNumber())
    {
        // A number can be valid JSON and still exceed the range of a float, such as 1e39, so the
        // converted value is what gets tested.
        out[0] = v.GetFloat();
        return std::isfinite(out[0]);
    }
    if (!v.IsArray() || v.Size() != rapidjson::SizeType(n))
        return false;
    for (int i = 0; i < n; ++i)
    {
        if (!v[rapidjson::SizeType(i)].IsNumber())
            return false;
        out[i] = v[rapidjson::SizeType(i)].GetFloat();
        if (!std::isfinite(out[i]))
            return false;
    }
    return true;
}

// Slopes from the neighbours' values for the keys that name their tangents.
void ApplyTangents(std::vector<RawKey>& keys, int n)
{
    // Needs the complete key list, since a key's slope depends on the key after it, and strictly
    // increasing times, since it divides by time differences. For values 0, 2, 3 at times 0, 1, 3
    // the middle key has left slope 2 and right slope 0.5.
    for (size_t k = 0; k < keys.size(); ++k)
    {
        RawKey& key = keys[k];
        if (key.tangents.empty())
            continue;
        for (int c = 0; c < n; ++c)
        {
            float left = 0, right = 0;
            const bool hasLeft = k > 0, hasRight = k + 1 < keys.size();
            if (hasLeft)
                left = (key.value[c] - keys[k - 1].value[c]) / (key.time - keys[k - 1].time);
            if (hasRight)
                right = (keys[k + 1].value[c] - key.value[c]) / (keys[k + 1].time - key.time);
            // An end key has one neighbour, so the missing side copies the other. With a single
            // key both stay 0 and the curve is flat.
            if (!hasLeft)
                left = right;
            if (!hasRight)
                right = left;
            if (key.tangents == "flat")
                key.in[c] = key.out[c] = 0;
            else if (key.tangents == "linear")
            {
                key.in[c] = left;
                key.out[c] = right;
            }
            else
            {
                // Smooth is the slope of the line between the two neighbours, not the mean of the
                // two sides. For values 0, 2, 3 at times 0, 1, 3 the middle key gets (3 - 0) / (3
                // - 0) = 1, where the mean would be 1.25. At an end key `left` already holds the
                // only slope there is.
                const float smooth = hasLeft && hasRight ? (keys[k + 1].value[c] - keys[k - 1].value[c]) / (keys[k + 1].time - keys[k - 1].time) : left;
                key.in[c] = key.out[c] = smooth;
            }
        }
    }
}

// Fills `keys` from the curve's "keys" list, with n numbers per value, and completes the slopes.
// `curve` must be a JSON object and `keys` must start empty, since its last entry is taken as the
// previous key. `at` is the curve's place for messages.
bool ReadKeys(const rapidjson::Value& curve, const std::string& at, int n, std::vector<RawKey>& keys, std::string& error)
{
    // Looking up a missing member of a rapidjson object is an error, not a null, so its presence
    // is tested before each access.
    const rapidjson::Value* list = curve.HasMember("keys") ? &curve["keys"] : nullptr;
    if (!list || !list->IsArray() || list->Empty())
    {
        error = "field " + Field(at, "keys") + ": a curve needs a list of keys";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
    {
        const rapidjson::Value& k = (*list)[i];
        const std::string here = Index(Field(at, "keys"), i);
        RawKey key;
        if (!k.IsObject() || !k.HasMember("time") || !ReadKeyNumbers(k["time"], &key.time, 1))
        {
            error = "field " + Field(here, "time") + ": a key needs a finite time";
            return false;
        }
        // Equal times are refused as well as falling ones, because ApplyTangents divides by the
        // difference between neighbouring times.
        if (!keys.empty() && !(key.time > keys.back().time))
        {
            error = "field " + Field(here, "time") + ": key times must increase (" + std::to_string(key.time) + " follows " +
                    std::to_string(keys.back().time) + ")";
            return false;
        }
        if (!k.HasMember("value") || !ReadKeyNumbers(k["value"], key.value, n))
        {
            error = "field " + Field(here, "value") + ": " + (n == 1 ? "a finite number" : std::to_string(n) + " finite numbers") + " expected";
            return false;
        }
        // Slopes are given as a pair or not at all. When both are present, `tangents` stays empty,
        // which tells ApplyTangents to leave the key alone.
        const bool hasIn = k.HasMember("inSlope"), hasOut = k.HasMember("outSlope");
        if (hasIn || hasOut)
        {
            if (!hasIn || !hasOut || !ReadKeyNumbers(k["inSlope"], key.in, n) || !ReadKeyNumbers(k["outSlope"], key.out, n))
            {
                // With only one slope present, the message names the absent one: a lone "inSlope"
                // is reported as a problem of "outSlope".
                error = "field " + Field(here, hasIn && hasOut ? "inSlope" : hasIn ? "outSlope" : "inSlope") + ": both slopes, finite, of the value's size";
                return false;
            }
        }
        else
        {
            key.tangents = "smooth";
            if (k.HasMember("tangents"))
            {
                // A value that is not a string becomes "", which the test below refuses. It must
                // not get through, because an empty name would mean that the slopes were given.
                key.tangents = k["tangents"].IsString() ? k["tangents"].GetString() : "";
                if (key.tangents != "linear" && key.tangents != "flat" && key.tangents != "smooth")
                {
                    error = "field " + Field(here, "tangents") + ": \"linear\", \"flat\" or \"smooth\" expected";
                    return false;
                }
            }
        }
        keys.push_back(key);
    }
    // This has to wait until the whole list is read, as a key's slope may need the key after it.
    ApplyTangents(keys, n);
    return true;
}

// Turns the raw floats into a curve's value type. The general template has no body, so FillCurve
// links only for the three types specialized below.
template <class T>
T ValueOf(const float* v);
template <>
float ValueOf<float>(const float* v)
{
    return v[0];
}
template <>
Vector3f ValueOf<Vector3f>(const float* v)
{
    return Vector3f(v[0], v[1], v[2]);
}
template <>
Quaternionf ValueOf<Quaternionf>(const float* v)
{
    return Quaternionf(v[0], v[1], v[2], v[3]);
}

// Appends the raw keys to a typed curve, with the slopes converted the same way as the values.
// ReadKeys must have run first, so that every key has its slopes.
template <class T>
void FillCurve(AnimationCurveTpl<T>& curve, const std::vector<RawKey>& keys)
{
    for (const RawKey& k : keys)
        curve.m_Curve.push_back(KeyframeTpl<T>(k.time, ValueOf<T>(k.value), ValueOf<T>(k.in), ValueOf<T>(k.out)));
    // The keys were pushed straight into m_Curve, so anything the curve has cached about its keys
    // has to be dropped afterwards.
    curve.InvalidateCache();
}

// The transform paths below a prefab's root ("" for the root), from its children's names.
bool CollectPrefabPaths(const rapidjson::Value& node, const std::string& path, int depth, std::set<std::string>& paths)
{
    // The depth limit bounds the recursion, so a very deeply nested file is refused rather than
    // exhausting the stack. Any false return fails the whole prefab, even if some paths have been
    // collected by then.
    if (depth > 200 || !node.IsObject())
        return false;
    // The root is entered as "" and its own name is never used. A root with a child "Arm" that has
    // a child "Hand" gives "", "Arm" and "Arm/Hand". Siblings of the same name share one entry.
    paths.insert(path);
    if (!node.HasMember("children"))
        return true;
    const rapidjson::Value& children = node["children"];
    if (!children.IsArray())
        return false;
    for (rapidjson::SizeType i = 0; i < children.Size(); ++i)
    {
        const rapidjson::Value& child = children[i];
        if (!child.IsObject() || !child.HasMember("m_Name") || !child["m_Name"].IsString())
            return false;
        const std::string name = child["m_Name"].GetString();
        if (!CollectPrefabPaths(child, path.empty() ? name : path + "/" + name, depth + 1, paths))
            return false;
    }
    return true;
}

// The clip's optional target: a prefab file under Assets/ whose transforms the curves must name.
bool ReadTargetPaths(const rapidjson::Value& target, const std::string& assetsFolder, std::set<std::string>& paths, std::string& error)
{
    // A target that is not a string becomes "" and fails the prefix test below.
    const std::string prefabPath = target.IsString() ? target.GetString() : "";
    const std::string prefix = "Assets/";
    const std::string suffix = ".prefab.json";
    // The size test asks for at least one character between prefix and suffix, so
    // "Assets/.prefab.json" is refused. It must come before the suffix comparison, whose start
    // position would wrap around for a shorter text. Two dots in a row are refused anywhere in the
    // path, even inside a name.
    if (prefabPath.compare(0, prefix.size(), prefix) != 0 || prefabPath.size() <= prefix.size() + suffix.size() ||
        prefabPath.compare(prefabPath.size() - suffix.size(), suffix.size(), suffix) != 0 || prefabPath.find("..") != std::string::npos)
    {
        error = "field target: '" + prefabPath + "' is not a prefab file under Assets/";
        return false;
    }
    // The "Assets/" prefix stands for the folder passed in: "Assets/Props/Box.prefab.json" is read
    // from "Props/Box.prefab.json" below assetsFolder.
    std::ifstream in(assetsFolder + "/" + prefabPath.substr(prefix.size()), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    rapidjson::Document prefab;
    prefab.Parse(bytes.c_str(), bytes.size());
    // A file that cannot be opened leaves the stream in a failed state, which is tested here
    // together with bad JSON and a malformed hierarchy. All three give the same message.
    if (!in || prefab.HasParseError() || !CollectPrefabPaths(prefab, "", 0, paths))
    {
        error = "field target: '" + prefabPath + "' cannot be read";
        return false;
    }
    return true;
}

// An object curve: its class, attribute, optional script class and keys naming built assets.
bool ReadObjectCurve(const rapidjson::Value& c, const std::string& at, const ClipAssetLookup& findAsset, const ClipScriptLookup& findScript,
                     PPtrCurve& curve, std::string& error)
{
    // An unknown member is an error, so a misspelled optional field such as "script" is reported
    // instead of being ignored.
    for (auto m = c.MemberBegin(); m != c.MemberEnd(); ++m)
    {
        const std::string key = m->name.GetString();
        if (key != "kind" && key != "path" && key != "class" && key != "attribute" && key != "script" && key != "keys")
        {
            error = "field " + Field(at, key.c_str()) + ": not a field of an object curve";
            return false;
        }
    }
    const std::string className = c.HasMember("class") && c["class"].IsString() ? c["class"].GetString() : "";
    // A missing class, one that is not a string and an unknown name all end as a negative ID and
    // share one message.
    const int32_t classID = className.empty() ? -1 : ClassNameToIDFromChars(className.c_str());
    if (classID < 0)
    {
        error = "field " + Field(at, "class") + ": an engine class name expected";
        return false;
    }
    if (!c.HasMember("attribute") || !c["attribute"].IsString() || c["attribute"].GetStringLength() == 0)
    {
        error = "field " + Field(at, "attribute") + ": a property name expected";
        return false;
    }
    curve.classID = classID;
    curve.attribute = c["attribute"].GetString();
    // A script goes with MonoBehaviour and with no other class. For MonoBehaviour it is required;
    // for another class its mere presence is an error. A missing or non-string script is looked up
    // as "", and without a lookup no script can be accepted.
    if (classID == ClassID(MonoBehaviour) || c.HasMember("script"))
    {
        const std::string script = c.HasMember("script") && c["script"].IsString() ? c["script"].GetString() : "";
        InstanceID scriptID = 0;
        if (classID != ClassID(MonoBehaviour) || !findScript || !findScript(script, scriptID))
        {
            error = "field " + Field(at, "script") + ": '" + script + "' is not a script component class of this build" +
                    (classID != ClassID(MonoBehaviour) ? " (the class must be MonoBehaviour)" : "");
            return false;
        }
        curve.script = PPtr<Object>::FromInstanceID(scriptID);
    }
    const rapidjson::Value* list = c.HasMember("keys") ? &c["keys"] : nullptr;
    if (!list || !list->IsArray() || list->Empty())
    {
        error = "field " + Field(at, "keys") + ": a curve needs a list of keys";
        return false;
    }
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i)
    {
        const rapidjson::Value& k = (*list)[i];
        const std::string here = Index(Field(at, "keys"), i);
        PPtrKeyframe key;
        if (!k.IsObject() || !k.HasMember("time") || !ReadKeyNumbers(k["time"], &key.time, 1))
        {
            error = "field " + Field(here, "time") + ": a key needs a finite time";
            return false;
        }
        // The keys already added serve as the record of the previous time; equal times are refused
        // here too.
        if (!curve.curve.empty() && !(key.time > curve.curve.back().time))
        {
            error = "field " + Field(here, "time") + ": key times must increase (" + std::to_string(key.time) + " follows " +
                    std::to_string(curve.curve.back().time) + ")";
            return false;
        }
        // "object": null clears the reference from this key on.
        InstanceID id = 0;
        // Only an explicit null skips the lookup and keeps ID 0. A missing "object", or one that
        // is neither text nor null, is passed to the lookup as "" and is not taken as a cleared
        // reference.
        const bool none = k.HasMember("object") && k["object"].IsNull();
        const std::string object = k.HasMember("object") && k["object"].IsString() ? k["object"].GetString() : "";
        if (!none && (!findAsset || !findAsset(object, id)))
        {
            error = "field " + Field(here, "object") + ": '" + object + "' is not an asset built before the clips";
            return false;
        }
        key.value = PPtr<Object>::FromInstanceID(id);
        curve.curve.push_back(key);
    }
    return true;
}

// Names are case-sensitive and an unknown one gives -1, which is outside the table's values. The
// builder compares the result with 2, the value of "loop", to choose the default for loopTime, so
// the two must stay in step.
int32_t WrapModeByName(const std::string& name)
{
    static const struct
    {
        const char* name;
        int32_t mode;
    } kModes[] = {{"default", 0}, {"once", 1}, {"loop", 2}, {"pingpong", 4}, {"clampforever", 8}};
    for (const auto& m : kModes)
        if (name == m.name)
            return m.mode;
    return -1;
}

// An animator clip's motion settings: the root motion and human pose read them from its muscle clip.
const struct
{
    // Each row sets exactly one of `flag` and `number` and leaves the other null;
    // ReadMotionSettings picks the JSON type by which one is set. A new row is enough to make a
    // setting both accepted as a field and read.
    const char* name;
    bool MuscleClipOptions::*flag;
    float MuscleClipOptions::*number;
} kMotionSettings[] = {
    {"mirror", &MuscleClipOptions::mirror, nullptr},
    {"loopBlend", &MuscleClipOptions::loopBlend, nullptr},
    {"loopBlendOrientation", &MuscleClipOptions::loopBlendOrientation, nullptr},
    {"loopBlendPositionY", &MuscleClipOptions::loopBlendPositionY, nullptr},
    {"loopBlendPositionXZ", &MuscleClipOptions::loopBlendPositionXZ, nullptr},
    {"keepOriginalOrientation", &MuscleClipOptions::keepOriginalOrientation, nullptr},
    {"keepOriginalPositionY", &MuscleClipOptions::keepOriginalPositionY, nullptr},
    {"keepOriginalPositionXZ", &MuscleClipOptions::keepOriginalPositionXZ, nullptr},
    {"heightFromFeet", &MuscleClipOptions::heightFromFeet, nullptr},
    {"cycleOffset", nullptr, &MuscleClipOptions::cycleOffset},
    {"level", nullptr, &MuscleClipOptions::level},
    {"orientationOffsetY", nullptr, &MuscleClipOptions::orientationOffsetY},
};

bool IsMotionSetting(const std::string& key)
{
    for (const auto& m : kMotionSettings)
        if (key == m.name)
            return true;
    return false;
}

// Copies the settings present in the description into `out`; absent ones keep the values that
// MuscleClipOptions starts with. In a legacy clip the mere presence of a setting is an error, even
// with the value false.
bool ReadMotionSettings(const rapidjson::Value& doc, bool legacy, MuscleClipOptions& out, std::string& error)
{
    for (const auto& m : kMotionSettings)
    {
        if (!doc.HasMember(m.name))
            continue;
        const rapidjson::Value& v = doc[m.name];
        const std::string field = std::string("field ") + m.name + ": ";
        if (legacy)
        {
            error = field + "only an animator clip (\"legacy\": false) has motion settings";
            return false;
        }
        if (m.flag)
        {
            if (!v.IsBool())
            {
                error = field + "true or false expected";
                return false;
            }
            // The member access binds tighter than `.*`, so this writes the member of `out` that
            // the row's pointer selects.
            out.*m.flag = v.GetBool();
        }
        else if (!ReadKeyNumbers(v, &(out.*m.number), 1) || !std::isfinite(out.*m.number))
        {
            error = field + "a finite number expected";
            return false;
        }
    }
    return true;
}
} // namespace

bool IsAnimationClipDescription(const std::string& relative)
{
    const std::string suffix = kClipSuffix;
    // The name must be longer than the suffix: "walk.anim.json" is a clip description,
    // ".anim.json" alone is not. The size test also keeps the subtraction from wrapping around for
    // short names.
    return relative.size() > suffix.size() && relative.compare(relative.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Returns the finished clip, or null with `error` set. Either lookup may be left unset as long as
// the description has no reference that needs it.
AnimationClip* BuildAnimationClipFromDescription(SerializedFileBuilder& file, int64_t localIdentifier, const std::string& name,
                                                 const std::string& json, const std::string& assetsFolder, std::string& error,
                                                 const ClipAssetLookup& findAsset, const ClipScriptLookup& findScript)
{
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject())
    {
        error = doc.HasParseError() ? std::string("not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) : "not a clip description";
        return nullptr;
    }
    // Every top-level name must be known, so a misspelled setting stops the build instead of
    // silently leaving its default in place.
    for (rapidjson::SizeType i = 0; i < doc.MemberCount(); ++i)
    {
        const std::string key = (doc.MemberBegin() + static_cast<std::ptrdiff_t>(i))->name.GetString();
        if (key != "legacy" && key != "sampleRate" && key != "wrapMode" && key != "curves" && key != "events" && key != "target" &&
            key != "compressed" && key != "loopTime" && !IsMotionSetting(key))
        {
            error = "field " + key + ": not a field of a clip";
            return nullptr;
        }
    }
    // These defaults make {} a valid description: a legacy clip with rate 60, wrap mode 0, no
    // curves and no events.
    bool legacy = true;
    float rate = 60;
    int32_t wrap = 0;
    if (doc.HasMember("legacy"))
    {
        if (!doc["legacy"].IsBool())
        {
            error = "field legacy: true or false expected";
            return nullptr;
        }
        legacy = doc["legacy"].GetBool();
    }
    bool compressed = false;
    if (doc.HasMember("compressed"))
    {
        if (!doc["compressed"].IsBool())
        {
            error = "field compressed: true or false expected";
            return nullptr;
        }
        compressed = doc["compressed"].GetBool();
    }
    // The sign is tested only after the number has been read, so 0 and negative rates are refused
    // along with non-numbers.
    if (doc.HasMember("sampleRate") && (!ReadKeyNumbers(doc["sampleRate"], &rate, 1) || !(rate > 0)))
    {
        error = "field sampleRate: a positive number expected";
        return nullptr;
    }
    if (doc.HasMember("wrapMode"))
    {
        wrap = doc["wrapMode"].IsString() ? WrapModeByName(doc["wrapMode"].GetString()) : -1;
        if (wrap < 0)
        {
            error = "field wrapMode: \"default\", \"once\", \"loop\", \"pingpong\" or \"clampforever\" expected";
            return nullptr;
        }
    }
    // An animator clip's muscle clip loops by this flag (by default when the clip loops).
    bool loopTime = wrap == 2;
    // An explicit loopTime overrides the default taken from the wrap mode, so "loop" with
    // "loopTime": false gives a muscle clip that does not loop. This block must follow the reading
    // of wrapMode.
    if (doc.HasMember("loopTime"))
    {
        if (!doc["loopTime"].IsBool() || legacy)
        {
            error = legacy ? "field loopTime: only an animator clip (\"legacy\": false) has a loop flag" : "field loopTime: true or false expected";
            return nullptr;
        }
        loopTime = doc["loopTime"].GetBool();
    }
    MuscleClipOptions muscle;
    muscle.loopTime = loopTime;
    if (!ReadMotionSettings(doc, legacy, muscle, error))
        return nullptr;
    std::set<std::string> targetPaths;
    // Paths are checked against the prefab only when a target is given; without one, any path text
    // is accepted.
    const bool hasTarget = doc.HasMember("target");
    if (hasTarget && !ReadTargetPaths(doc["target"], assetsFolder, targetPaths, error))
        return nullptr;
    // Everything that can be judged without the clip has been checked by now, so errors in the
    // top-level settings and the target arise before anything is produced in the file.
    auto* clip = static_cast<AnimationClip*>(file.Produce(ClassID(AnimationClip), localIdentifier));
    if (!clip)
    {
        error = "a clip cannot be made in this build";
        return nullptr;
    }
    clip->SetName(name.c_str());
    clip->SetLegacy(legacy);
    clip->SetSampleRate(rate);
    clip->SetWrapMode(wrap);
    clip->SetCompressed(compressed);

    // The pointer stays null when the field is absent, so a clip without curves is accepted while
    // "curves" of another type is an error.
    const rapidjson::Value* curves = doc.HasMember("curves") ? &doc["curves"] : nullptr;
    if (curves && !curves->IsArray())
    {
        error = "field curves: a list expected";
        return nullptr;
    }
    if (curves)
        for (rapidjson::SizeType i = 0; i < curves->Size(); ++i)
        {
            const rapidjson::Value& c = (*curves)[i];
            const std::string at = Index("curves", i);
            const std::string kind = c.IsObject() && c.HasMember("kind") && c["kind"].IsString() ? c["kind"].GetString() : "";
            // n is both the count of floats in a key's value and the test of the kind, with 0
            // meaning unknown. "object" gets 1 only to pass that test, since its keys are read
            // without n.
            const int n = kind == "rotation"                                            ? 4
                        : kind == "float" || kind == "object"                           ? 1
                        : kind == "euler" || kind == "position" || kind == "scale"      ? 3
                                                                                        : 0;
            if (n == 0)
            {
                error = "field " + Field(at, "kind") + ": \"rotation\", \"euler\", \"position\", \"scale\", \"float\" or \"object\" expected";
                return nullptr;
            }
            std::string path;
            if (c.HasMember("path"))
            {
                if (!c["path"].IsString())
                {
                    error = "field " + Field(at, "path") + ": a transform path expected";
                    return nullptr;
                }
                path = c["path"].GetString();
            }
            // A curve without a path has "", which means the root. The collected set contains it
            // for any prefab that was read, so such a curve passes this check.
            if (hasTarget && targetPaths.count(path) == 0)
            {
                error = "field " + Field(at, "path") + ": the target has no transform '" + path + "'";
                return nullptr;
            }
            if (!legacy && kind == "euler")
            {
                error = "field " + Field(at, "kind") + ": an animator clip (\"legacy\": false) keeps rotations as \"rotation\", not \"euler\"";
                return nullptr;
            }
            bool dense = false;
            if (c.HasMember("dense"))
            {
                if (!c["dense"].IsBool() || kind != "float" || legacy)
                {
                    error = "field " + Field(at, "dense") + ": true or false, on a float curve of an animator clip (\"legacy\": false)";
                    return nullptr;
                }
                dense = c["dense"].GetBool();
            }
            // Object keys hold references instead of numbers and slopes, so this kind leaves the
            // loop body before ReadKeys, which would look for a "value" in each key.
            if (kind == "object")
            {
                PPtrCurve curve;
                curve.path = path.c_str();
                if (!ReadObjectCurve(c, at, findAsset, findScript, curve, error))
                    return nullptr;
                clip->GetPPtrCurves().push_back(curve);
                continue;
            }
            std::vector<RawKey> keys;
            if (!ReadKeys(c, at, n, keys, error))
                return nullptr;
            if (kind == "rotation")
            {
                QuaternionCurve curve;
                curve.path = path.c_str();
                FillCurve(curve.curve, keys);
                // Packed times are whole hundredths from 0: keys that would shift or merge are refused here.
                if (compressed)
                {
                    // A trial run: the curve is packed and unpacked only to see whether its keys
                    // survive, and the result is dropped. The clip receives the curve as it was
                    // read. Keys at 0.101 and 0.104 fall into the same hundredth, 10, and are
                    // refused.
                    CompressedAnimationCurve packed;
                    CompressRotationCurve(curve.path, curve.curve, packed);
                    core::string unpackedPath;
                    AnimationCurveQuat unpacked;
                    // Both calls report a problem by returning something other than null. If
                    // unpacking already fails, the unpacked curve is not examined.
                    const bool merged = DecompressRotationCurve(packed, unpackedPath, unpacked) != nullptr || CheckCurveKeys(unpacked) != nullptr;
                    // Testing the first key is enough, because times increase and ReadKeys has
                    // refused an empty list. When both problems occur, the message is about the
                    // merged keys.
                    if (curve.curve.m_Curve.front().time < 0 || merged)
                    {
                        error = "field " + Field(at, "keys") +
                                (merged ? ": keys of a compressed clip must lie in different hundredths of a second" : ": a compressed clip's keys start at 0 or later");
                        return nullptr;
                    }
                }
                clip->GetRotationCurves().push_back(curve);
            }
            else if (kind == "float")
            {
                FloatCurve curve;
                curve.path = path.c_str();
                const std::string className = c.HasMember("class") && c["class"].IsString() ? c["class"].GetString() : "";
                const int32_t classID = className.empty() ? -1 : ClassNameToIDFromChars(className.c_str());
                if (classID < 0)
                {
                    error = "field " + Field(at, "class") + ": an engine class name expected";
                    return nullptr;
                }
                if (!c.HasMember("attribute") || !c["attribute"].IsString() || c["attribute"].GetStringLength() == 0)
                {
                    error = "field " + Field(at, "attribute") + ": a property name expected";
                    return nullptr;
                }
                curve.attribute = c["attribute"].GetString();
                curve.classID = classID;
                // An animator clip's curves on the animator are its root, motion, goal and muscle channels,
                // or, marked "parameter", curves driving the controller parameter of their name (which the
                // controllers playing the clip check).
                const bool channel = rozezaz::FindMuscleClipChannel(AnimationNameHash(c["attribute"].GetString())) >= 0;
                // Stays false unless the description says otherwise. The field itself is refused
                // outside an animator curve of an animator clip, so the tests below can rely on
                // those conditions whenever it is true.
                bool parameter = false;
                if (c.HasMember("parameter"))
                {
                    if (!c["parameter"].IsBool() || legacy || classID != ClassID(Animator))
                    {
                        error = "field " + Field(at, "parameter") + ": true or false, on an animator curve of an animator clip (\"legacy\": false)";
                        return nullptr;
                    }
                    parameter = c["parameter"].GetBool();
                }
                // Together with the next test, this makes an animator curve of an animator clip
                // exactly one of the two: a known channel without the mark, or an unknown name
                // with it. A known channel marked as a parameter would be ambiguous. Legacy clips
                // skip the next test, so their attribute need not be a channel.
                if (parameter && channel)
                {
                    error = "field " + Field(at, "attribute") + ": '" + c["attribute"].GetString() + "' is a channel of an animator clip, not a parameter";
                    return nullptr;
                }
                if (!legacy && classID == ClassID(Animator) && !channel && !parameter)
                {
                    error = "field " + Field(at, "attribute") + ": '" + c["attribute"].GetString() + "' is not a channel of an animator clip";
                    return nullptr;
                }
                // A script component's field: the curve names the script class it belongs to.
                if (classID == ClassID(MonoBehaviour) || c.HasMember("script"))
                {
                    const std::string script = c.HasMember("script") && c["script"].IsString() ? c["script"].GetString() : "";
                    InstanceID scriptID = 0;
                    if (classID != ClassID(MonoBehaviour) || !findScript || !findScript(script, scriptID))
                    {
                        error = "field " + Field(at, "script") + ": '" + script + "' is not a script component class of this build" +
                                (classID != ClassID(MonoBehaviour) ? " (the class must be MonoBehaviour)" : "");
                        return nullptr;
                    }
                    curve.script = scriptID;
                }
                FillCurve(curve.curve, keys);
                clip->GetFloatCurves().push_back(curve);
                // Runs once for every float curve, right beside the push of the curve, so entry i
                // here belongs to the i-th float curve added. Pushing one without the other would
                // shift the flags of all later curves.
                muscle.denseFloatCurves.push_back(dense);
            }
            else
            {
                // Euler, position and scale curves differ only in the list they are added to.
                // Euler curves get this far only in a legacy clip.
                Vector3Curve curve;
                curve.path = path.c_str();
                FillCurve(curve.curve, keys);
                (kind == "euler" ? clip->GetEulerCurves() : kind == "position" ? clip->GetPositionCurves() : clip->GetScaleCurves()).push_back(curve);
            }
        }

    const rapidjson::Value* events = doc.HasMember("events") ? &doc["events"] : nullptr;
    if (events && !events->IsArray())
    {
        error = "field events: a list expected";
        return nullptr;
    }
    if (events)
        for (rapidjson::SizeType i = 0; i < events->Size(); ++i)
        {
            const rapidjson::Value& e = (*events)[i];
            const std::string at = Index("events", i);
            // Optional fields that the description leaves out keep the values a new AnimationEvent
            // starts with; only the time and the function name are required.
            AnimationEvent event;
            if (!e.IsObject() || !e.HasMember("time") || !ReadKeyNumbers(e["time"], &event.time, 1))
            {
                error = "field " + Field(at, "time") + ": an event needs a finite time";
                return nullptr;
            }
            if (!e.HasMember("function") || !e["function"].IsString() || e["function"].GetStringLength() == 0)
            {
                error = "field " + Field(at, "function") + ": an event needs a function name";
                return nullptr;
            }
            event.functionName = e["function"].GetString();
            if (e.HasMember("data"))
            {
                if (!e["data"].IsString())
                {
                    error = "field " + Field(at, "data") + ": a text expected";
                    return nullptr;
                }
                event.data = e["data"].GetString();
            }
            if (e.HasMember("float") && !ReadKeyNumbers(e["float"], &event.floatParameter, 1))
            {
                error = "field " + Field(at, "float") + ": a finite number expected";
                return nullptr;
            }
            if (e.HasMember("int"))
            {
                // IsInt refuses fractions such as 1.5 as well as whole numbers outside the 32-bit
                // range such as 3000000000, so GetInt cannot lose anything.
                if (!e["int"].IsInt())
                {
                    error = "field " + Field(at, "int") + ": a 32-bit whole number expected";
                    return nullptr;
                }
                event.intParameter = e["int"].GetInt();
            }
            if (e.HasMember("object"))
            {
                const std::string object = e["object"].IsString() ? e["object"].GetString() : "";
                InstanceID id = 0;
                // Unlike a key of an object curve, an event does not accept null here, since null
                // is looked up as "". An event without an object leaves the field out.
                if (!findAsset || !findAsset(object, id))
                {
                    error = "field " + Field(at, "object") + ": '" + object + "' is not an asset built before the clips";
                    return nullptr;
                }
                event.objectReferenceParameter = PPtr<Object>::FromInstanceID(id);
            }
            clip->GetEvents().push_back(event);
        }
    // Nothing at run time builds the muscle clip an animator clip plays.
    if (!legacy && !BuildGenericMuscleClip(*clip, muscle, error))
    {
        // The muscle clip is built from the finished clip, so it comes after the curve and event
        // loops. Its message gets a field prefix here to read like the others.
        error = "field legacy: " + error;
        return nullptr;
    }
    return clip;
}
