/*
 * Checks that the sounds, music, groups and animator triggers named by number or name in the
 * game's JSON data exist, and gives the first failure as a reason with its path in the JSON. The
 * audio table is read into sets of ids, and the prefab checks then walk the object tree
 * recursively and look up each number against those sets. An entry is looked up only after the set
 * it refers to is complete, so the order of the passes matters. An empty resources root means that
 * no sound or prefab files are looked for, which lets a prefab check load the table for its ids
 * alone.
 */
#include "Tools/orvan-databuild/SoundDataChecks.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <unistd.h>

#include <rapidjson/document.h>

#include "Game/Hud/CharacterViews/CombatTriggers.h"
#include "Game/Presentation/Audio/SoundIds.h"

namespace
{
// Accepts JSON integers only, so 3.0 and "3" are refused. The value is held in 64 bits so that the
// range can be tested after reading: 2147483648 is read but refused. `out` is set even when the
// range test fails.
bool SoundIdOf(const rapidjson::Value& v, int64_t& out)
{
    if (!v.IsInt64())
        return false;
    out = v.GetInt64();
    return out >= INT32_MIN && out <= INT32_MAX;
}

// The ids gathered so far. The three kinds are numbered separately, so a sound and a piece of
// music may share a number. A failed insert is how the readers notice a duplicate.
struct SoundTableIds
{
    std::set<int64_t> sounds, groups, music;
};

// Fills `ids` while it validates, so after a failure they are incomplete and callers must not use
// them. Sounds come before the groups and shared sounds that cite them, and music before the floor
// music; the order of the fields in the JSON plays no part.
bool ReadSoundTable(const rapidjson::Value& doc, const std::string& resourcesRoot, SoundTableIds& ids, std::string& reason)
{
    if (!doc.IsObject())
    {
        reason = "not a JSON object";
        return false;
    }
    // A missing list is fine and leaves a null pointer, which the loops below test for; a list of
    // another type is an error. All five are looked up before an entry is read, and the early
    // return keeps pointers that were never set from being used.
    const auto list = [&](const char* name, const rapidjson::Value*& out) {
        out = nullptr;
        if (!doc.HasMember(name))
            return true;
        if (!doc[name].IsArray())
        {
            reason = std::string(name) + ": an array";
            return false;
        }
        out = &doc[name];
        return true;
    };
    const rapidjson::Value *sounds, *groups, *music, *floorMusic, *shared;
    if (!list("sounds", sounds) || !list("groups", groups) || !list("music", music) || !list("floorMusic", floorMusic) ||
        !list("sharedSounds", shared))
        return false;
    // The named sounds play from their own prefabs; the table may list one with a clip instead.
    std::set<int64_t> named(std::begin(Game::kSoundIds), std::end(Game::kSoundIds));
    // Accepts "Audio/Step.sound" but not "Audio/.sound", since the length must exceed prefix and
    // suffix together (6 + 6). Names with ".." are refused because the name is joined to the
    // resources folder to look for the file.
    const auto clipOk = [&](const rapidjson::Value& entry, const std::string& where) {
        const std::string prefix = "Audio/", suffix = ".sound";
        if (!entry.HasMember("clip") || !entry["clip"].IsString())
        {
            reason = where + ".clip: a clip name \"Audio/<Name>.sound\"";
            return false;
        }
        const std::string clip = entry["clip"].GetString();
        if (clip.compare(0, prefix.size(), prefix) != 0 || clip.size() <= prefix.size() + suffix.size() ||
            clip.compare(clip.size() - suffix.size(), suffix.size(), suffix) != 0 || clip.find("..") != std::string::npos)
        {
            reason = where + ".clip: \"" + clip + "\" is not \"Audio/<Name>.sound\"";
            return false;
        }
        // The file looked for is the description, with .json added: "Audio/Step.sound" needs
        // Audio/Step.sound.json under the root.
        if (!resourcesRoot.empty() && access((resourcesRoot + "/" + clip + ".json").c_str(), F_OK) != 0)
        {
            reason = where + ".clip: no sound description " + clip + ".json in the resources";
            return false;
        }
        return true;
    };
    if (sounds)
        for (rapidjson::SizeType i = 0; i < sounds->Size(); ++i)
        {
            const rapidjson::Value& s = (*sounds)[i];
            const std::string where = "sounds[" + std::to_string(i) + "]";
            int64_t id = 0;
            // The tests run left to right, so an id is inserted only once it is known to be valid,
            // and a failed insert means an earlier sound has it.
            if (!s.IsObject() || !s.HasMember("id") || !SoundIdOf(s["id"], id) || !ids.sounds.insert(id).second)
            {
                reason = where + ".id: a 32-bit integer no other sound has";
                return false;
            }
            // The named ids are still kept apart from ids.sounds at this point, so a clash with
            // one gets its own reason and not the one for a duplicate.
            if (named.count(id))
            {
                reason = where + ".id: " + std::to_string(id) + " is the SoundId member " + Game::SoundIdName(static_cast<int32_t>(id)) +
                         ", which plays from its prefab";
                return false;
            }
            if (!clipOk(s, where))
                return false;
            // The volume is optional, and 0 is allowed.
            if (s.HasMember("volume") && (!s["volume"].IsNumber() || !std::isfinite(s["volume"].GetDouble()) || s["volume"].GetDouble() < 0))
            {
                reason = where + ".volume: a finite number of at least 0";
                return false;
            }
        }
    if (music)
        for (rapidjson::SizeType i = 0; i < music->Size(); ++i)
        {
            const rapidjson::Value& m = (*music)[i];
            const std::string where = "music[" + std::to_string(i) + "]";
            int64_t id = 0;
            if (!m.IsObject() || !m.HasMember("id") || !SoundIdOf(m["id"], id) || !ids.music.insert(id).second)
            {
                reason = where + ".id: a 32-bit integer no other music has";
                return false;
            }
            if (!clipOk(m, where))
                return false;
        }
    // From here on the named sounds count as sounds of the table, so groups and shared sounds may
    // cite them. Merged before the sounds loop, a clash with a named id would be reported as a
    // duplicate.
    ids.sounds.insert(named.begin(), named.end());
    if (groups)
        for (rapidjson::SizeType i = 0; i < groups->Size(); ++i)
        {
            const rapidjson::Value& g = (*groups)[i];
            const std::string where = "groups[" + std::to_string(i) + "]";
            int64_t id = 0;
            // Group 0 is refused because a component field uses 0 to say that it plays no group.
            if (!g.IsObject() || !g.HasMember("id") || !SoundIdOf(g["id"], id) || id == 0 || !ids.groups.insert(id).second)
            {
                reason = where + ".id: a 32-bit integer other than 0 no other group has";
                return false;
            }
            if (!g.HasMember("sounds") || !g["sounds"].IsArray() || g["sounds"].Empty())
            {
                reason = where + ".sounds: an array of sound ids, not empty";
                return false;
            }
            // The members are sound ids, looked up among the table's own sounds and the named
            // ones. One unknown id fails the whole table.
            for (const rapidjson::Value& s : g["sounds"].GetArray())
            {
                int64_t sound = 0;
                if (!SoundIdOf(s, sound) || !ids.sounds.count(sound))
                {
                    // The type is tested again for the message, because GetInt64 may only be
                    // called on a value that holds such an integer.
                    reason = where + ".sounds: " + (s.IsInt64() ? std::to_string(s.GetInt64()) : std::string("a value")) + " is not a sound of the table";
                    return false;
                }
            }
        }
    if (shared)
        for (rapidjson::SizeType i = 0; i < shared->Size(); ++i)
        {
            int64_t id = 0;
            if (!SoundIdOf((*shared)[i], id) || !ids.sounds.count(id))
            {
                reason = "sharedSounds[" + std::to_string(i) + "]: not a sound of the table nor a SoundId member";
                return false;
            }
        }
    if (floorMusic)
        for (rapidjson::SizeType i = 0; i < floorMusic->Size(); ++i)
        {
            int64_t id = 0;
            if (!SoundIdOf((*floorMusic)[i], id) || !ids.music.count(id))
            {
                reason = "floorMusic[" + std::to_string(i) + "]: not a music id of the table";
                return false;
            }
        }
    return true;
}

// A legacy view's dive plays its two groups: each 0 (none) or a group of the audio data.
bool CheckDiveGroups(const rapidjson::Value& c, const SoundTableIds* ids, const std::string& at, std::string& reason)
{
    // A view without a dive object has nothing to check.
    if (!c.HasMember("dive") || !c["dive"].IsObject())
        return true;
    const rapidjson::Value& dive = c["dive"];
    for (const char* field : {"impactSoundGroup", "secondSoundGroup"})
    {
        int64_t group = 0;
        // Only a 32-bit integer other than 0 is looked up; the rest is passed over without a
        // reason.
        if (!dive.HasMember(field) || !SoundIdOf(dive[field], group) || group == 0)
            continue;
        // Without a table no group can be confirmed, so a dive that names one is refused, while
        // one with both groups at 0 passes.
        if (!ids || !ids->groups.count(group))
        {
            reason = at + field + ": " + std::to_string(group) + " is not a sound group of Config/GameAudio.json or Config/AudioGroupsData.json";
            return false;
        }
    }
    return true;
}

bool CheckSoundComponents(const rapidjson::Value& object, const SoundTableIds* ids, const std::string& where, std::string& reason)
{
    static const char* const kScripts[] = {"Game.CharacterSoundView", "Game.ConfiguredCharacterSoundView", "Game.CharacterSoundConfig", "Game.HeroAttackSound",
                                          "Game.PlayerLevelBar"};
    // The same fields are tried on each of the scripts above, and a field the component lacks is
    // skipped. A new script or group field has to be added to these lists to be checked at all.
    static const char* const kGroupFields[] = {"voiceGroup", "deathGroup", "launchGroup", "impactGroup", "swingGroup", "hitGroup", "ordinaryHitGroup", "LevelUpSound"};
    if (object.HasMember("components") && object["components"].IsArray())
        for (const rapidjson::Value& c : object["components"].GetArray())
        {
            if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString())
                continue;
            const std::string script = c["script"].GetString();
            // This script is not in kScripts, so only its dive is checked, and it can pass without
            // a table.
            if (script == "Game.LegacyCombatView" && !CheckDiveGroups(c, ids, where + "components (" + script + ").dive.", reason))
                return false;
            bool sound = false;
            for (const char* s : kScripts)
                sound = sound || script == s;
            if (!sound)
                continue;
            const std::string at = where + "components (" + script + ").";
            // A script from the list needs the table even when its fields name no sound.
            if (!ids)
            {
                reason = at + ": the sounds it names need Config/GameAudio.json, which the resources lack";
                return false;
            }
            for (const char* field : kGroupFields)
            {
                if (!c.HasMember(field))
                    continue;
                int64_t group = 0;
                // 0 is accepted as "no group", but a value that is not a 32-bit integer is refused
                // even so.
                if (!SoundIdOf(c[field], group) || (group != 0 && !ids->groups.count(group)))
                {
                    reason = at + field + ": " + (c[field].IsInt64() ? std::to_string(c[field].GetInt64()) : std::string("a value")) +
                             " is not a sound group of Config/GameAudio.json or Config/AudioGroupsData.json";
                    return false;
                }
            }
            // Voices are single sounds, not groups, so they are looked up in the sounds, where 0
            // has no special meaning and passes only if it is an id there.
            if (c.HasMember("voices"))
            {
                if (!c["voices"].IsArray())
                {
                    reason = at + "voices: an array of sound ids";
                    return false;
                }
                for (const rapidjson::Value& v : c["voices"].GetArray())
                {
                    int64_t id = 0;
                    if (!SoundIdOf(v, id) || !ids->sounds.count(id))
                    {
                        reason = at + "voices: " + (v.IsInt64() ? std::to_string(v.GetInt64()) : std::string("a value")) + " is not a sound of Config/GameAudio.json nor a SoundId member";
                        return false;
                    }
                }
            }
        }
    if (object.HasMember("children") && object["children"].IsArray())
        for (const rapidjson::Value& child : object["children"].GetArray())
            if (child.IsObject() && !CheckSoundComponents(child, ids, where + "children.", reason))
                return false;
    return true;
}
// The controller an Animator of the prefab names, read from the assets folder; none: "".
std::string PrefabControllerPath(const rapidjson::Value& object)
{
    // An object's own components come before its children, so the first Animator met with a string
    // controller decides. If that string is empty, the rest of this object is not searched, but
    // the parent goes on to the next child.
    if (object.HasMember("components") && object["components"].IsArray())
        for (const rapidjson::Value& c : object["components"].GetArray())
            if (c.IsObject() && c.HasMember("class") && c["class"].IsString() && std::string(c["class"].GetString()) == "Animator" &&
                c.HasMember("m_Controller") && c["m_Controller"].IsString())
                return c["m_Controller"].GetString();
    if (object.HasMember("children") && object["children"].IsArray())
        for (const rapidjson::Value& child : object["children"].GetArray())
            if (child.IsObject())
                if (std::string path = PrefabControllerPath(child); !path.empty())
                    return path;
    return std::string();
}

// Turns a trigger's number into the name the controller uses for it, or null if no trigger has
// that number. The cases come from the same list macro that the include provides, so a trigger
// added there is known here without further work. The result is a string literal and needs no
// freeing.
const char* CombatTriggerName(int64_t value)
{
    switch (value)
    {
#define COMBAT_TRIGGER_NAME_CASE(Name, Value) \
    case Value: return #Name;
        GAME_COMBAT_TRIGGER(COMBAT_TRIGGER_NAME_CASE)
#undef COMBAT_TRIGGER_NAME_CASE
    default: return nullptr;
    }
}

// Checks the rules of each feedback view in the tree against one set of trigger names, that of the
// single controller found for the prefab. `triggers` is null when no controller could be read,
// which is not the same as an empty set but refuses the same rules.
bool CheckFeedbackRules(const rapidjson::Value& object, const std::set<std::string>* triggers, const std::string& where, std::string& reason)
{
    if (object.HasMember("components") && object["components"].IsArray())
        for (const rapidjson::Value& c : object["components"].GetArray())
        {
            // A view without a rules array passes, as do components with another script.
            if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString() || std::string(c["script"].GetString()) != "Game.CombatFeedbackView" ||
                !c.HasMember("rules") || !c["rules"].IsArray())
                continue;
            const rapidjson::Value& rules = c["rules"];
            for (rapidjson::SizeType i = 0; i < rules.Size(); ++i)
            {
                const std::string at = where + "components (Game.CombatFeedbackView).rules[" + std::to_string(i) + "].";
                const rapidjson::Value& r = rules[i];
                int64_t key = 0, trigger = 0;
                if (!r.IsObject() || !r.HasMember("key") || !SoundIdOf(r["key"], key) || key < -1 || key > 13)
                {
                    reason = at + "key: an event key from -1 to 13";
                    return false;
                }
                // A missing trigger, one that is not an integer and a number without a name all
                // end as null and give the same reason.
                const char* name = r.HasMember("trigger") && SoundIdOf(r["trigger"], trigger) ? CombatTriggerName(trigger) : nullptr;
                if (!name)
                {
                    reason = at + "trigger: a combat trigger's number";
                    return false;
                }
                // Trigger 0 needs no controller. Any other must be among the controller's triggers
                // by name, so without a readable controller it is refused.
                if (trigger != 0 && (!triggers || !triggers->count(name)))
                {
                    reason = at + "trigger: " + name + " is not a trigger of the model's animator controller";
                    return false;
                }
            }
        }
    if (object.HasMember("children") && object["children"].IsArray())
        for (const rapidjson::Value& child : object["children"].GetArray())
            if (child.IsObject() && !CheckFeedbackRules(child, triggers, where + "children.", reason))
                return false;
    return true;
}
} // namespace

// Loads the prefab's controller, gathers its trigger names and checks the rules against them. A
// problem with the controller file is not reported as such: it shows only when a rule names a
// trigger other than 0.
bool CheckPrefabFeedbackRules(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    // A plain text search spares most of the work for prefabs that never mention the script.
    if (bytes.find("Game.CombatFeedbackView") == std::string::npos)
        return true;
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    // Broken JSON gives no reason here, since there are no rules to read from it.
    if (doc.HasParseError() || !doc.IsObject())
        return true;
    std::set<std::string> triggers;
    bool haveController = false;
    const std::string controller = PrefabControllerPath(doc);
    const std::string assetsPrefix = "Assets/";
    // The controller is opened only if its path starts at Assets/ and has no "..", and if the root
    // is long enough to cut "Resources" from its end. Otherwise the prefab counts as having no
    // controller.
    if (!controller.empty() && controller.compare(0, assetsPrefix.size(), assetsPrefix) == 0 && controller.find("..") == std::string::npos &&
        resourcesRoot.size() > std::string("Resources").size())
    {
        // The resources folder is <assets>/Resources; the controller is named from the assets' parent.
        const std::string assets = resourcesRoot.substr(0, resourcesRoot.size() - std::string("Resources").size());
        // With the root "game/Assets/Resources", cutting 9 characters leaves "game/Assets/", and
        // "Assets/Models/Hero.json" is read from "game/Assets/Models/Hero.json".
        std::ifstream in(assets + controller.substr(assetsPrefix.size()), std::ios::binary);
        if (in)
        {
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            rapidjson::Document ctl;
            ctl.Parse(text.c_str(), text.size());
            if (!ctl.HasParseError() && ctl.IsObject() && ctl.HasMember("parameters") && ctl["parameters"].IsArray())
            {
                haveController = true;
                // Only parameters of type Trigger count, so a Bool with the right name does not
                // satisfy a rule.
                for (const rapidjson::Value& p : ctl["parameters"].GetArray())
                    if (p.IsObject() && p.HasMember("name") && p["name"].IsString() && p.HasMember("type") && p["type"].IsString() &&
                        std::string(p["type"].GetString()) == "Trigger")
                        triggers.insert(p["name"].GetString());
            }
        }
    }
    return CheckFeedbackRules(doc, haveController ? &triggers : nullptr, "", reason);
}

namespace
{
bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The groups data's entries, read into the table's ids (keys as groups).
bool ReadGroupsData(const rapidjson::Value& doc, const std::string& resourcesRoot, SoundTableIds& ids, std::string& reason)
{
    // Here the groups list is required, whereas ReadSoundTable accepts a table without one.
    if (!doc.IsObject() || !doc.HasMember("groups") || !doc["groups"].IsArray())
    {
        reason = "groups: an array of groups, each a key and its sound names";
        return false;
    }
    const rapidjson::Value& groups = doc["groups"];
    for (rapidjson::SizeType i = 0; i < groups.Size(); ++i)
    {
        const rapidjson::Value& g = groups[i];
        const std::string where = "groups[" + std::to_string(i) + "]";
        int64_t key = 0;
        // Keys share the set with groups already in `ids`. When the audio table was read into it
        // first, a key the table uses counts as taken.
        if (!g.IsObject() || !g.HasMember("key") || !SoundIdOf(g["key"], key) || key == 0 || !ids.groups.insert(key).second)
        {
            reason = where + ".key: a 32-bit integer other than 0 no other group has" +
                     (key != 0 && g.IsObject() && g.HasMember("key") ? " (" + std::to_string(key) + " is given twice)" : std::string());
            return false;
        }
        if (!g.HasMember("sounds") || !g["sounds"].IsArray() || g["sounds"].Empty())
        {
            reason = where + ".sounds: an array of sound names, not empty";
            return false;
        }
        const rapidjson::Value& names = g["sounds"];
        for (rapidjson::SizeType j = 0; j < names.Size(); ++j)
        {
            const std::string at = where + ".sounds[" + std::to_string(j) + "]";
            int32_t id = 0;
            // Sounds are given by SoundId name here and not by number. The parsed id serves only
            // to prove that the name is a member, and nothing is added to ids.sounds.
            if (!names[j].IsString() || !Game::ParseSoundId(names[j].GetString(), id))
            {
                reason = at + ": " + (names[j].IsString() ? "\"" + std::string(names[j].GetString()) + "\"" : std::string("a value")) +
                         " is not a member of SoundId";
                return false;
            }
            // A named sound plays from its own prefab, so the file must exist under the sound
            // prefab folder with exactly the member's name. An empty root skips the look.
            const std::string prefab = std::string(Game::kSoundPrefabFolder) + names[j].GetString() + ".prefab.json";
            if (!resourcesRoot.empty() && !FileExists(resourcesRoot + "/" + prefab))
            {
                reason = at + ": no sound prefab " + prefab + " in the resources";
                return false;
            }
        }
    }
    return true;
}

// Adds the keys of the groups data to `ids` for a prefab check. The reason is dropped and no
// prefab files are looked for; on a failure the keys read up to that point stay in `ids`.
bool ReadGroupsDataFile(const std::string& resourcesRoot, SoundTableIds& ids)
{
    std::ifstream in(resourcesRoot + "/Config/AudioGroupsData.json", std::ios::binary);
    if (!in)
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    std::string ignored;
    return !doc.HasParseError() && ReadGroupsData(doc, std::string(), ids, ignored);
}
} // namespace

// Starts from empty ids, so keys are compared with each other but not with the groups of
// GameAudio.json.
bool CheckAudioGroupsData(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
    {
        reason = "not valid JSON";
        return false;
    }
    SoundTableIds ids;
    return ReadGroupsData(doc, resourcesRoot, ids, reason);
}

// The caller must pass a path that begins with the sound prefab folder and ends in .prefab.json,
// because both are cut off by length without a test. For a file Click.prefab.json in that folder,
// "Click" remains and must be a SoundId member.
bool CheckSoundPrefab(const std::string& relative, const std::string& bytes, std::string& reason)
{
    const std::string folder = Game::kSoundPrefabFolder, suffix = ".prefab.json";
    const std::string name = relative.substr(folder.size(), relative.size() - folder.size() - suffix.size());
    int32_t id = 0;
    if (!Game::ParseSoundId(name, id))
    {
        reason = "the file name: \"" + name + "\" is not a member of SoundId";
        return false;
    }
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    bool clip = false;
    // Only the root object's components are searched, so an AudioSource on a child does not count.
    // Broken JSON leaves `clip` false and so ends in the same reason as a missing clip.
    if (!doc.HasParseError() && doc.IsObject() && doc.HasMember("components") && doc["components"].IsArray())
        for (const rapidjson::Value& c : doc["components"].GetArray())
            clip = clip || (c.IsObject() && c.HasMember("class") && c["class"].IsString() && std::string(c["class"].GetString()) == "AudioSource" &&
                            c.HasMember("m_audioClip") && c["m_audioClip"].IsString() && *c["m_audioClip"].GetString());
    if (!clip)
    {
        reason = "components: an AudioSource naming its clip (m_audioClip)";
        return false;
    }
    return true;
}

// Unlike the prefab check below, this passes the real root on, so each clip's description file
// must exist too. The ids are dropped afterwards.
bool CheckGameAudioTable(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
    {
        reason = "not valid JSON";
        return false;
    }
    SoundTableIds ids;
    return ReadSoundTable(doc, resourcesRoot, ids, reason);
}

// Checks a prefab's sound numbers against the audio table and the groups data, both read again
// from the resources for each prefab that gets past the first test.
bool CheckPrefabSounds(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    // The scripts Game.PlayerLevelBar and Game.LegacyCombatView lack this word, but their fields
    // LevelUpSound, impactSoundGroup and secondSoundGroup have it. A new script or field without
    // "Sound" in it would be skipped here unless this test is widened.
    if (bytes.find("Sound") == std::string::npos)
        return true;
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;
    SoundTableIds ids;
    bool haveTable = false;
    if (!resourcesRoot.empty())
    {
        std::ifstream in(resourcesRoot + "/Config/GameAudio.json", std::ios::binary);
        if (in)
        {
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            rapidjson::Document table;
            table.Parse(text.c_str(), text.size());
            // The empty root leaves out the search for clip files, so a missing one does not make
            // the table unusable. If reading fails part way, the incomplete ids are hidden behind
            // the null pointer passed below.
            std::string ignored;
            // A broken table is refused where it is read; here it only names nothing.
            haveTable = !table.HasParseError() && ReadSoundTable(table, std::string(), ids, ignored);
        }
        // The groups data only adds to a table that was read. Its result is ignored, so without
        // that file the table's own groups are the ones that count.
        if (haveTable)
            ReadGroupsDataFile(resourcesRoot, ids);
    }
    return CheckSoundComponents(doc, haveTable ? &ids : nullptr, "", reason);
}
