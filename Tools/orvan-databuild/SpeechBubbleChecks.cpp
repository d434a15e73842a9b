/*
 * Parses speech bubble data with rapidjson and returns false at the first problem, with a reason
 * made of the field's path and what is needed there. The lines' table is walked entry by entry,
 * and its texts are looked up in the English localisation when that can be read. A prefab is
 * walked as a tree of nodes: presenter components are checked on their own, while source
 * components are checked against speaker keys read from the lines' table. Those keys sit in one
 * SpeakerKeys object handed down the recursion, so a prefab reads the table at most once.
 */
#include "Tools/orvan-databuild/SpeechBubbleChecks.h"

#include <rapidjson/document.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace speech_checks
{
// Returns false in every case, so that a check can set its reason and give up in one return
// statement.
bool Refuse(std::string& reason, const std::string& field, const std::string& why)
{
    reason = field + ": " + why;
    return false;
}

// A float the game can hold; absent fields take the fallback.
bool SpeechFloat(const rapidjson::Value& c, const char* name, double fallback, double& out)
{
    if (!c.HasMember(name))
    {
        out = fallback;
        return true;
    }
    // A field of another type fails here with `out` untouched, so callers test the result before
    // they look at the value.
    if (!c[name].IsNumber())
        return false;
    out = c[name].GetDouble();
    // A double can be finite and still too large for a float: 1e39 passes isfinite but exceeds
    // FLT_MAX, about 3.4e38.
    return std::isfinite(out) && std::fabs(out) <= FLT_MAX;
}

// The defaults of 3 and 10 seconds also take part in the comparison, so one field alone can be
// refused: a showDuration of 12 is longer than the default interval, and an interval of 2 is
// shorter than the default showDuration.
bool CheckPresenter(const rapidjson::Value& c, const std::string& at, std::string& reason)
{
    double show = 3.0, interval = 10.0;
    if (c.HasMember("timing"))
    {
        const rapidjson::Value& t = c["timing"];
        if (!t.IsObject())
            return Refuse(reason, at + "timing", "an object of showDuration and interval");
        if (!SpeechFloat(t, "showDuration", 3.0, show) || show < 0)
            return Refuse(reason, at + "timing.showDuration", "a finite number of seconds, 0 or more");
        if (!SpeechFloat(t, "interval", 10.0, interval) || interval < 0)
            return Refuse(reason, at + "timing.interval", "a finite number of seconds, 0 or more");
        if (show > interval)
            return Refuse(reason, at + "timing.showDuration", "no longer than the interval");
    }
    // IsInt comes first because GetInt needs an integer value. A pool size written as 4.0 is
    // parsed as a double and is refused.
    if (c.HasMember("poolSize") && (!c["poolSize"].IsInt() || c["poolSize"].GetInt() < 1 || c["poolSize"].GetInt() > 16))
        return Refuse(reason, at + "poolSize", "a whole number of bubbles from 1 to 16");
    return true;
}

// The speaker keys of the lines' table; empty when the build has no table to read.
struct SpeakerKeys
{
    std::string root;
    // Set before the file is opened, so a missing or broken table is not tried again for the next
    // source.
    bool read = false;
    // True once the table has parsed and has an object `fields`. While it is false, CheckSource
    // accepts a speaker key without looking it up.
    bool present = false;
    std::set<std::string> keys;
};

void ReadSpeakerKeys(SpeakerKeys& speakers)
{
    speakers.read = true;
    if (speakers.root.empty())
        return;
    std::ifstream in(speakers.root + "/Config/SpeechBubbleTextData.asset.json", std::ios::binary);
    if (!in)
        return;
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    rapidjson::Document table;
    table.Parse(bytes.c_str(), bytes.size());
    if (table.HasParseError() || !table.IsObject() || !table.HasMember("fields") || !table["fields"].IsObject())
        return;
    // Set before regularEntries is looked at: a table without that list counts as present with no
    // keys, and then every source's key is refused.
    speakers.present = true;
    const rapidjson::Value& fields = table["fields"];
    // Only the regular entries answer a speaker's own key; the override stands in for every key.
    if (!fields.HasMember("regularEntries") || !fields["regularEntries"].IsArray())
        return;
    for (const rapidjson::Value& e : fields["regularEntries"].GetArray())
        if (e.IsObject() && e.HasMember("key") && e["key"].IsString())
            speakers.keys.insert(e["key"].GetString());
}

// An absent chance counts as 0 and passes, while speakerKey and anchor must be there and not be
// empty.
bool CheckSource(const rapidjson::Value& c, const std::string& at, SpeakerKeys& speakers, std::string& reason)
{
    double chance = 0;
    if (!SpeechFloat(c, "chance", 0.0, chance) || chance < 0 || chance > 1)
        return Refuse(reason, at + "chance", "a finite number from 0 to 1");
    if (!c.HasMember("speakerKey") || !c["speakerKey"].IsString() || c["speakerKey"].GetStringLength() == 0)
        return Refuse(reason, at + "speakerKey", "the key of the speaker's lines");
    // Read on the first source that gets this far, so a prefab without sources never opens the
    // table.
    if (!speakers.read)
        ReadSpeakerKeys(speakers);
    if (speakers.present && speakers.keys.count(c["speakerKey"].GetString()) == 0)
        return Refuse(reason, at + "speakerKey",
                      std::string("'") + c["speakerKey"].GetString() + "' has no entry in Config/SpeechBubbleTextData.asset.json (fields.regularEntries)");
    if (!c.HasMember("anchor") || !c["anchor"].IsString() || c["anchor"].GetStringLength() == 0)
        return Refuse(reason, at + "anchor", "a reference to the transform the bubble is placed at");
    return true;
}

// Goes depth first, a node's own components before its children, and stops at the first refusal.
// The path carries no indices: a source two levels down is reported as
// "children.children.components (Game.SpeechBubbleSource).chance".
bool CheckNode(const rapidjson::Value& node, const std::string& path, SpeakerKeys& speakers, std::string& reason)
{
    if (!node.IsObject())
        return true;
    if (node.HasMember("components") && node["components"].IsArray())
        for (const rapidjson::Value& c : node["components"].GetArray())
        {
            // Components without a script name are passed over, as they can be neither of the two
            // kinds checked here.
            if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString())
                continue;
            const std::string script = c["script"].GetString();
            const std::string at = path + "components (" + script + ").";
            if (script == "Game.SpeechBubblePresenter" && !CheckPresenter(c, at, reason))
                return false;
            if (script == "Game.SpeechBubbleSource" && !CheckSource(c, at, speakers, reason))
                return false;
        }
    if (node.HasMember("children") && node["children"].IsArray())
        for (const rapidjson::Value& child : node["children"].GetArray())
            if (!CheckNode(child, path + "children.", speakers, reason))
                return false;
    return true;
}

// False for a missing file as well as for one that is not a JSON object. The caller then leaves
// out the text lookup instead of refusing the table.
bool ReadEnglish(const std::string& resourcesRoot, rapidjson::Document& table)
{
    std::ifstream in(resourcesRoot + "/Localization/en.json", std::ios::binary);
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    table.Parse(bytes.c_str(), bytes.size());
    return !table.HasParseError() && table.IsObject();
}
} // namespace speech_checks

bool CheckSpeechBubbleTexts(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    using speech_checks::Refuse;
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
        return true; // the JSON check names that
    // The presenter loads it as this class: anything else would leave every speaker on the fallback.
    if (!doc.IsObject() || !doc.HasMember("class") || !doc["class"].IsString() || std::string(doc["class"].GetString()) != "Game.SpeechBubbleTextData")
        return Refuse(reason, "field class", "Game.SpeechBubbleTextData is needed");
    if (!doc.HasMember("fields") || !doc["fields"].IsObject())
        return Refuse(reason, "field fields", "an object of the override and regular entries");
    const rapidjson::Value& fields = doc["fields"];
    rapidjson::Document english;
    const bool haveEnglish = !resourcesRoot.empty() && speech_checks::ReadEnglish(resourcesRoot, english);
    for (auto m = fields.MemberBegin(); m != fields.MemberEnd(); ++m)
    {
        const std::string name(m->name.GetString(), m->name.GetStringLength());
        const std::string at = "fields." + name;
        if (name != "overrideEntries" && name != "regularEntries")
            return Refuse(reason, "field " + at, "not overrideEntries or regularEntries");
        if (!m->value.IsArray())
            return Refuse(reason, "field " + at, "a list of entries");
        // Made anew for each list, so a key may stand once in overrideEntries and once in
        // regularEntries, but not twice in the same one.
        std::set<std::string> keys;
        for (rapidjson::SizeType i = 0; i < m->value.Size(); ++i)
        {
            const rapidjson::Value& e = m->value[i];
            const std::string entry = at + "[" + std::to_string(i) + "]";
            if (!e.IsObject() || !e.HasMember("key") || !e["key"].IsString() || e["key"].GetStringLength() == 0)
                return Refuse(reason, "field " + entry + ".key", "a speaker key");
            // The insert does both jobs: it records the key, and its `second` is false when the
            // key was there before.
            if (!keys.insert(e["key"].GetString()).second)
                return Refuse(reason, "field " + entry + ".key", std::string("'") + e["key"].GetString() + "' has an entry already");
            if (!e.HasMember("texts") || !e["texts"].IsArray() || e["texts"].Empty())
                return Refuse(reason, "field " + entry + ".texts", "one localisation key or more");
            for (rapidjson::SizeType k = 0; k < e["texts"].Size(); ++k)
            {
                const rapidjson::Value& t = e["texts"][k];
                const std::string text = entry + ".texts[" + std::to_string(k) + "]";
                if (!t.IsString() || t.GetStringLength() == 0)
                    return Refuse(reason, "field " + text, "a localisation key");
                // Without a readable English table only the shape of the texts is checked, not
                // whether they exist.
                if (haveEnglish && !english.HasMember(t.GetString()))
                    return Refuse(reason, "field " + text, std::string("no text '") + t.GetString() + "' in Localization/en.json");
            }
        }
    }
    return true;
}

bool CheckPrefabSpeechBubbles(const std::string& bytes, const std::string& resourcesRoot, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true;
    // Lives for this one call, so a later prefab sees the table as it is on disk then.
    speech_checks::SpeakerKeys speakers;
    speakers.root = resourcesRoot;
    return speech_checks::CheckNode(doc, std::string(), speakers, reason);
}
