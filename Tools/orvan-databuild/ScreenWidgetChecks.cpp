/*
 * Checks authored values of certain screen scripts in prefab JSON, and the fields of one state
 * behaviour, before the game gets them. A prefab is parsed and walked from the root game object
 * down through its children, with a path text that grows on the way and places the problem in the
 * message. The first refusal fills reason and ends the walk. JSON that cannot be parsed, and
 * scripts without rules here, pass. No state is kept between calls.
 */
#include "Tools/orvan-databuild/ScreenWidgetChecks.h"

#include <rapidjson/document.h>

#include "Game/Screens/Widgets/AnimatorSpeedFitterRules.h"

#include <cfloat>
#include <cmath>

namespace screen_widget_checks
{
// Returns false so that a check can give its reason and leave in one statement.
bool Refuse(std::string& reason, const std::string& field, const std::string& why)
{
    reason = field + ": " + why;
    return false;
}

// IsNumber comes first because GetDouble may only be called on a number. The last test refuses
// values such as 1e39, which are finite as a double but too large for a float.
bool FiniteFloat(const rapidjson::Value& v)
{
    return v.IsNumber() && std::isfinite(v.GetDouble()) && std::fabs(v.GetDouble()) <= FLT_MAX;
}

bool IsReference(const rapidjson::Value& v) { return v.IsString() && v.GetStringLength() > 0; }

// The list itself is required, but it may be empty. Each entry needs both an item and a weight.
bool CheckPicker(const rapidjson::Value& c, const std::string& at, std::string& reason)
{
    if (!c.HasMember("entries"))
        return Refuse(reason, at + "entries", "a list of entries, each an item and its weight");
    const rapidjson::Value& entries = c["entries"];
    if (!entries.IsArray())
        return Refuse(reason, at + "entries", "a list of entries, each an item and its weight");
    double sum = 0;
    for (rapidjson::SizeType i = 0; i < entries.Size(); ++i)
    {
        const std::string field = at + "entries[" + std::to_string(i) + "]";
        const rapidjson::Value& e = entries[i];
        if (!e.IsObject() || !e.HasMember("item") || !IsReference(e["item"]))
            return Refuse(reason, field + ".item", "a reference to the item the entry picks");
        if (!e.HasMember("weight") || !FiniteFloat(e["weight"]) || e["weight"].GetDouble() < 0)
            return Refuse(reason, field + ".weight", "a finite number, 0 or more");
        sum += e["weight"].GetDouble();
    }
    // Weights that add up to nothing can never be picked from.
    if (entries.Size() > 0 && !(sum > 0))
        return Refuse(reason, at + "entries", "the weights add up to 0; one of them must be above 0");
    if (c.HasMember("value") && !FiniteFloat(c["value"]))
        return Refuse(reason, at + "value", "a finite number");
    return true;
}

// Factor and curve are both optional, but a curve that is given must hold its list of keys, in
// rising order of time.
bool CheckCurveSettings(const rapidjson::Value& s, const std::string& field, std::string& reason)
{
    if (!s.IsObject())
        return Refuse(reason, field, "an object of a curve and a factor");
    if (s.HasMember("factor") && !FiniteFloat(s["factor"]))
        return Refuse(reason, field + ".factor", "a finite number");
    if (!s.HasMember("curve"))
        return true;
    const rapidjson::Value& curve = s["curve"];
    if (!curve.IsObject() || !curve.HasMember("m_Curve") || !curve["m_Curve"].IsArray())
        return Refuse(reason, field + ".curve", "a curve of keys (m_Curve)");
    const rapidjson::Value& keys = curve["m_Curve"];
    // Starts below every finite time, so the first key may have any time, negative ones included.
    double last = -INFINITY;
    for (rapidjson::SizeType i = 0; i < keys.Size(); ++i)
    {
        const std::string key = field + ".curve.m_Curve[" + std::to_string(i) + "]";
        if (!keys[i].IsObject())
            return Refuse(reason, key, "a key of time, value and slopes");
        for (const char* member : {"time", "value", "inSlope", "outSlope"})
            if (keys[i].HasMember(member) && !FiniteFloat(keys[i][member]))
                return Refuse(reason, key + "." + member, "a finite number");
        // A key without a time counts as 0, so a second such key is refused. Times 0, 0.5, 0.5
        // fail at the third key, as equal times are not allowed. GetDouble is allowed here because
        // the loop above has already refused a time that is no number.
        const double time = keys[i].HasMember("time") ? keys[i]["time"].GetDouble() : 0.0;
        if (time <= last)
            return Refuse(reason, key + ".time", "later than the key before");
        last = time;
    }
    return true;
}

// Goes depth first: a game object's own components, then each child. Nodes, lists and components
// of an unexpected shape are skipped without a message; only the named scripts are judged.
bool CheckNode(const rapidjson::Value& node, const std::string& path, std::string& reason)
{
    if (!node.IsObject())
        return true;
    if (node.HasMember("components") && node["components"].IsArray())
        for (const rapidjson::Value& c : node["components"].GetArray())
        {
            if (!c.IsObject() || !c.HasMember("script") || !c["script"].IsString())
                continue;
            const std::string script = c["script"].GetString();
            // Ends with a dot so that a member name can follow: one level down this reads
            // "children.components (Game.AspectScaler).wideAspect".
            const std::string at = path + "components (" + script + ").";
            if (script == "Game.WeightedPicker" && !CheckPicker(c, at, reason))
                return false;
            if (script == "Game.AspectScaler")
            {
                // Must come before the aspects are read below, since it makes sure that those
                // present are numbers.
                for (const char* member : {"wideAspect", "wideScale", "tallAspect", "tallScale"})
                    if (c.HasMember(member) && !FiniteFloat(c[member]))
                        return Refuse(reason, at + member, "a finite number");
                // The array and size tests guard the two element reads after them.
                if (c.HasMember("offset") && (!c["offset"].IsArray() || c["offset"].Size() != 2 || !FiniteFloat(c["offset"][0]) || !FiniteFloat(c["offset"][1])))
                    return Refuse(reason, at + "offset", "two finite numbers");
                // An aspect left out is compared by its default. With wideAspect 0.4 alone, the
                // tall default 0.4864865 is larger, so the pair is refused under tallAspect.
                const double wide = c.HasMember("wideAspect") ? c["wideAspect"].GetDouble() : 0.5625;
                const double tall = c.HasMember("tallAspect") ? c["tallAspect"].GetDouble() : 0.4864865;
                // The order of the two aspects matters only when useOwnValues is a number other
                // than 0; otherwise it is not compared.
                if (c.HasMember("useOwnValues") && c["useOwnValues"].IsNumber() && c["useOwnValues"].GetDouble() != 0 && !(tall > 0 && wide > tall))
                    return Refuse(reason, at + "tallAspect", "above 0 and below the wide aspect");
            }
            // Unlike the optional members above, this reference must be present and not empty.
            if (script == "Game.TrackedScrollRect" && (!c.HasMember("m_Content") || !IsReference(c["m_Content"])))
                return Refuse(reason, at + "m_Content", "a reference to the rect transform that scrolls");
            if (script == "Game.SettingsMenu")
            {
                if (c.HasMember("ShadeCurve") && !CheckCurveSettings(c["ShadeCurve"], at + "ShadeCurve", reason))
                    return false;
                // The shade and its curve come with the list: one without the other is a half-made screen.
                if (c.HasMember("List") != c.HasMember("ListShade"))
                    return Refuse(reason, at + (c.HasMember("List") ? "ListShade" : "List"), "the list and its shade are set together");
            }
        }
    if (node.HasMember("children") && node["children"].IsArray())
        for (const rapidjson::Value& child : node["children"].GetArray())
            if (!CheckNode(child, path + "children.", reason))
                return false;
    return true;
}
} // namespace screen_widget_checks

// Text that does not parse is let through, because this check judges values and not syntax.
bool CheckPrefabScreenWidgets(const std::string& bytes, std::string& reason)
{
    rapidjson::Document doc;
    doc.Parse(bytes.c_str(), bytes.size());
    if (doc.HasParseError())
        return true;
    return screen_widget_checks::CheckNode(doc, "", reason);
}

bool CheckScreenStateBehaviour(const std::string& className, const std::string& fields, std::string& reason)
{
    if (className != "Game.AnimatorSpeedFitter")
        return true;
    rapidjson::Document doc;
    doc.Parse(fields.c_str(), fields.size());
    if (doc.HasParseError() || !doc.IsObject())
        return true; // the field reader names that
    // The field is required, and IsInt must hold before GetInt may be called. A number written as
    // 5.0 is no integer to the parser and is refused.
    if (!doc.HasMember("timingKind") || !doc["timingKind"].IsInt() || !Game::IsFitterTimingKind(doc["timingKind"].GetInt()))
    {
        reason = "field timingKind: one of the timing kinds 1, 2, 5, 7, 17, 18, 19 and 20";
        return false;
    }
    // May be left out, but if given it must be above 0: 0.5 passes, 0 and -1 do not.
    if (doc.HasMember("multiplier") && (!screen_widget_checks::FiniteFloat(doc["multiplier"]) || !(doc["multiplier"].GetDouble() > 0)))
    {
        reason = "field multiplier: a finite number above 0";
        return false;
    }
    return true;
}
