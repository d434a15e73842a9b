/*
 * Refuses authored glow and decoration values that would give the running game an unusable colour
 * or scale. The entry point picks the checks by script name and chains them with &&, so the first
 * failure stops the rest, and its field and problem are what the caller gets. Absent fields pass,
 * since the game's defaults then apply. The checks keep no state: they read the component and fill
 * the two output strings on failure.
 */
#include "Tools/orvan-databuild/SceneViewChecks.h"

#include <cfloat>
#include <cmath>

namespace sceneviewchecks
{
// A number a float field holds as a finite value; absent fields keep the game's defaults.
bool ReadFloat(const rapidjson::Value& object, const char* name, double& out, bool& present)
{
    auto m = object.FindMember(name);
    present = m != object.MemberEnd();
    if (!present)
        return true;
    if (!m->value.IsNumber())
        return false;
    // 1e39 is a finite double that no float can hold, so the range is tested as well. On that
    // failure out has already been written.
    out = m->value.GetDouble();
    return std::isfinite(out) && std::fabs(out) <= FLT_MAX;
}

bool CheckTint(const rapidjson::Value& c, const char* name, std::string& field, std::string& problem)
{
    auto tint = c.FindMember(name);
    if (tint == c.MemberEnd())
        return true;
    if (!tint->value.IsObject())
    {
        field = name;
        problem = "expected a colour {r, g, b, a}";
        return false;
    }
    for (const char* channel : {"r", "g", "b", "a"})
    {
        double v = 0;
        bool present = false;
        // An absent channel leaves v at 0 and passes; 1.5 passes too, as there is no upper limit.
        if (!ReadFloat(tint->value, channel, v, present) || v < 0)
        {
            field = std::string(name) + "." + channel;
            problem = "expected a number from 0 up";
            return false;
        }
    }
    return true;
}

bool CheckIntensity(const rapidjson::Value& c, const char* name, std::string& field, std::string& problem)
{
    double v = 0;
    bool present = false;
    if (ReadFloat(c, name, v, present) && v >= 0)
        return true;
    field = name;
    problem = "expected a number from 0 up";
    return false;
}

// base + (noise - 0.5) x amplitude, noise within 0..1: the size stays above 0 while the
// amplitude is less than twice the base.
bool CheckWobble(const rapidjson::Value& c, std::string& field, std::string& problem)
{
    auto w = c.FindMember("wobbleSettings");
    if (w == c.MemberEnd())
        return true;
    if (!w->value.IsObject())
    {
        field = "wobbleSettings";
        problem = "expected the wobble's {base, speed, amplitude}";
        return false;
    }
    // Absent members take part in the size test with these values: amplitude 1.5 alone gives 1 -
    // 0.75 = 0.25 and passes, amplitude 2 gives 0 and is refused.
    double base = 1, speed = 1, amplitude = 0;
    bool present = false;
    for (auto [name, out] : {std::pair<const char*, double*>{"base", &base}, {"speed", &speed}, {"amplitude", &amplitude}})
        if (!ReadFloat(w->value, name, *out, present))
        {
            field = std::string("wobbleSettings.") + name;
            problem = "expected a finite number";
            return false;
        }
    if (amplitude < 0)
    {
        field = "wobbleSettings.amplitude";
        problem = "a negative amplitude; the wobble's size swings by its size";
        return false;
    }
    if (base - amplitude / 2 <= 0)
    {
        // A base at or below 0 fails whatever the amplitude, so it is named first; base 1 with
        // amplitude 3 names the amplitude.
        field = base <= 0 ? "wobbleSettings.base" : "wobbleSettings.amplitude";
        problem = "the size would reach 0 or below (base " + std::to_string(base) + ", amplitude " + std::to_string(amplitude) + ")";
        return false;
    }
    return true;
}
} // namespace sceneviewchecks

bool CheckSceneViewValues(const std::string& script, const rapidjson::Value& component, std::string& field, std::string& problem)
{
    namespace checks = sceneviewchecks;
    if (script == "Game.GlowSprite")
        return checks::CheckTint(component, "tint", field, problem) && checks::CheckIntensity(component, "intensity", field, problem) &&
               checks::CheckWobble(component, field, problem);
    if (script == "Game.SceneDecoration")
        return checks::CheckWobble(component, field, problem);
    // Components of other scripts have no rules here and pass.
    return true;
}
