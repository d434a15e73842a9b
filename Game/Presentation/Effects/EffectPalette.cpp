/*
 * Reads the effects' JSON text assets and hands out values that have passed their own checks. The
 * loaders share one path: read the text, parse it, run the type's refusal check, and on failure
 * log the reason and return a default-built value. The bonus groups take that path too, but end in
 * one process-wide map, which is emptied before a new table is tried and which the lookups read
 * afterwards. Checks stop at the first fault, so a log line names one field at a time.
 */
#include "Game/Presentation/Effects/EffectPalette.h"

#include <cstdio>

#include <cmath>
#include <exception>
#include <map>
#include <set>

#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Presentation/Effects/EffectKind.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
constexpr const char* kLogPrefix = "Effects: ";

// The map is created on first use and never deleted, so it can still be read while other static
// objects are being destroyed at exit.
std::map<int32_t, std::vector<int32_t>>& Configured()
{
    static auto* groups = new std::map<int32_t, std::vector<int32_t>>();
    return *groups;
}

// A missing asset, an asset without text and an empty text all come back as an empty string, so
// the loaders need only one test for "nothing there".
std::string ReadText(const char* path)
{
    const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(path);
    return asset && asset->get_text() ? asset->get_text()->ToUTF8() : std::string();
}
} // namespace

void EffectColorPalette::Describe(JsonFields<EffectColorPalette>& f)
{
    // The keys given here are the ones Refusal repeats in its messages; a key renamed in one place
    // must be renamed in the other, or a log names a field the asset does not have.
    f("hit", &EffectColorPalette::Hit)("statusA", &EffectColorPalette::StatusA)("statusB", &EffectColorPalette::StatusB)(
        "statusC", &EffectColorPalette::StatusC)("auraA", &EffectColorPalette::AuraA)("auraB", &EffectColorPalette::AuraB)("auraC", &EffectColorPalette::AuraC);
}

std::string EffectColorPalette::Refusal(const EffectColorPalette& p)
{
    // The table holds pointers into p rather than copies, which is fine as it does not outlive the
    // call. Its order decides which fault is reported when there are several.
    const std::pair<const char*, const OrvanEngine::Color*> colours[] = {{"hit", &p.Hit},     {"statusA", &p.StatusA}, {"statusB", &p.StatusB},
                                                                          {"statusC", &p.StatusC}, {"auraA", &p.AuraA},     {"auraB", &p.AuraB},
                                                                          {"auraC", &p.AuraC}};
    for (const auto& [name, c] : colours)
    {
        const std::pair<const char*, float> channels[] = {{"r", c->r}, {"g", c->g}, {"b", c->b}, {"a", c->a}};
        // The range test is written negated so that NaN, which fails every comparison, is refused
        // too. A hit colour with g at 1.2 gives "hit.g: a number from 0 to 1 is expected".
        for (const auto& [channel, v] : channels)
            if (!(v >= 0.0f && v <= 1.0f))
                return std::string(name) + "." + channel + ": a number from 0 to 1 is expected";
    }
    return std::string();
}

EffectColorPalette EffectColorPalette::Load()
{
    const std::string text = ReadText(kResourcePath);
    if (text.empty())
    {
        LogWarning(std::string(kLogPrefix) + "no palette at " + kResourcePath + ": effects keep their own colours");
        return EffectColorPalette();
    }
    try
    {
        const EffectColorPalette palette = JsonRead<EffectColorPalette>(text);
        const std::string why = Refusal(palette);
        // The palette is taken whole or not at all: one bad channel drops the other six colours as
        // well, and the white default is returned below.
        if (why.empty())
            return palette;
        LogError(std::string(kLogPrefix) + "the palette is refused: " + why);
    }
    catch (const std::exception& e)
    {
        LogError(std::string(kLogPrefix) + "the palette does not read: " + e.what());
    }
    return EffectColorPalette();
}

std::string SharedViewSettings::Refusal(const SharedViewSettings& v)
{
    if (!(v.hitFlashPeak > 0.0f && v.hitFlashPeak <= 1.0f))
        return "hitFlashPeak: a strength above 0 and at most 1 is expected";
    // Both times are divisors in HitFlashAlpha, so 0 has to be refused here. growSeconds further
    // down may be 0.
    const std::pair<const char*, float> times[] = {{"hitFlashRise", v.hitFlashRise}, {"hitFlashFall", v.hitFlashFall}};
    for (const auto& [name, seconds] : times)
        if (!(seconds > 0.0f && seconds <= 5.0f))
            return std::string(name) + ": seconds above 0 and at most 5 are expected";
    if (!(v.growFrom > 0.0f && v.growFrom <= 1.0f))
        return "growFrom: a size above 0 and at most 1 is expected";
    if (!(v.growSeconds >= 0.0f && v.growSeconds <= 10.0f))
        return "growSeconds: seconds from 0 to 10 are expected";
    return std::string();
}

SharedViewSettings SharedViewSettings::Load()
{
    const std::string text = ReadText(kResourcePath);
    if (text.empty())
    {
        LogWarning(std::string(kLogPrefix) + "no shared view settings at " + kResourcePath + ": the views keep their defaults");
        return SharedViewSettings();
    }
    // Parse errors arrive as exceptions and are logged below. They and a refusal both fall through
    // to the last return, so the caller gets the header's defaults and no exception derived from
    // std::exception.
    try
    {
        const SharedViewSettings settings = JsonRead<SharedViewSettings>(text);
        const std::string why = Refusal(settings);
        if (why.empty())
            return settings;
        LogError(std::string(kLogPrefix) + "the shared view settings are refused: " + why);
    }
    catch (const std::exception& e)
    {
        LogError(std::string(kLogPrefix) + "the shared view settings do not read: " + e.what());
    }
    return SharedViewSettings();
}

// A straight ramp up, then a straight ramp down. With the defaults (peak 0.6, rise and fall 0.075)
// t = 0.0375 gives 0.3, t = 0.075 gives the full 0.6, t = 0.1125 gives 0.3 again, and from t =
// 0.15 on the result is -1.
float SharedViewSettings::HitFlashAlpha(float t) const
{
    // Negative times and NaN answer like a finished flash. A time of exactly 0 is still a running
    // flash, of strength 0.
    if (!(t >= 0))
        return -1;
    if (t < hitFlashRise)
        return hitFlashPeak * t / hitFlashRise;
    if (t < hitFlashRise + hitFlashFall)
        return hitFlashPeak * (1 - (t - hitFlashRise) / hitFlashFall);
    return -1;
}

std::string SharedViewSettings::Describe() const
{
    char text[160];
    // snprintf cuts the text off at the buffer's size instead of writing past it, so a longer
    // wording needs a larger buffer to show in full.
    std::snprintf(text, sizeof(text), "flash %.4g over %.4g s and back over %.4g s, views grow from %.4g over %.4g s", static_cast<double>(hitFlashPeak),
                  static_cast<double>(hitFlashRise), static_cast<double>(hitFlashFall), static_cast<double>(growFrom), static_cast<double>(growSeconds));
    return text;
}

std::string EffectConfig::Refusal(const EffectConfig& config)
{
    for (const auto& [field, name] : {std::pair<const char*, const std::string*>{"statusB", &config.statusB}, {"statusC", &config.statusC}})
    {
        EffectKind kind{};
        // "None" is a real member and parses, so it needs its own test. An empty name gets a
        // separate message because quoting it would show nothing.
        if (!TryParseEnumName(*name, kind) || kind == EffectKind::None)
            return std::string(field) + ": " + (name->empty() ? std::string("an effect kind is expected") : *name + " is no effect kind");
    }
    return std::string();
}

EffectConfig::Kinds EffectConfig::Load()
{
    const std::string text = ReadText(kResourcePath);
    if (text.empty())
    {
        LogWarning(std::string(kLogPrefix) + "no effect configuration at " + kResourcePath + ": no effect flashes a view");
        return Kinds();
    }
    try
    {
        const EffectConfig config = JsonRead<EffectConfig>(text);
        const std::string why = Refusal(config);
        if (why.empty())
        {
            // Refusal has already parsed both names, so the results of these calls need no check.
            // A statusB of "Poisoned" comes out as 170.
            EffectKind b{}, c{};
            TryParseEnumName(config.statusB, b);
            TryParseEnumName(config.statusC, c);
            return Kinds{static_cast<int32_t>(b), static_cast<int32_t>(c)};
        }
        LogError(std::string(kLogPrefix) + "the effect configuration is refused: " + why);
    }
    catch (const std::exception& e)
    {
        LogError(std::string(kLogPrefix) + "the effect configuration does not read: " + e.what());
    }
    // Both kinds are 0 here, the value of None.
    return Kinds();
}

std::string BonusGroups::Refusal(const BonusGroups& table)
{
    // Group numbers must be unique across the table, while bonus kinds need only be unique within
    // their own group, hence a fresh set for each group below. A group with an empty kinds list
    // passes.
    std::set<int32_t> seen;
    for (size_t i = 0; i < table.groups.size(); ++i)
    {
        const BonusGroup& g = table.groups[i];
        const std::string at = "groups[" + std::to_string(i) + "]";
        if (g.group < 1)
            return at + ".group: a positive whole number is expected";
        // insert reports false when the number is already in the set. If the first two groups both
        // have number 3, the answer is "groups[1].group: 3 is listed twice".
        if (!seen.insert(g.group).second)
            return at + ".group: " + std::to_string(g.group) + " is listed twice";
        std::set<int32_t> kinds;
        for (size_t k = 0; k < g.kinds.size(); ++k)
        {
            if (g.kinds[k] < 1)
                return at + ".kinds[" + std::to_string(k) + "]: a positive bonus kind is expected";
            if (!kinds.insert(g.kinds[k]).second)
                return at + ".kinds[" + std::to_string(k) + "]: " + std::to_string(g.kinds[k]) + " is listed twice";
        }
    }
    return std::string();
}

void BonusGroups::Set(const BonusGroups& table)
{
    // Clearing comes before the check, so a refused table also removes the groups configured
    // earlier.
    Clear();
    const std::string why = Refusal(table);
    if (!why.empty())
    {
        LogError(std::string(kLogPrefix) + "the bonus groups are refused: " + why);
        return;
    }
    // Refusal has ruled out repeated group numbers, so no assignment here replaces another. The
    // lists are copied, and the caller's table may go away afterwards.
    for (const BonusGroup& g : table.groups)
        Configured()[g.group] = g.kinds;
}

void BonusGroups::Clear() { Configured().clear(); }

void BonusGroups::Load()
{
    // Set clears as well, but it is not reached when the text is missing or does not parse; this
    // call makes those cases end with no groups too.
    Clear();
    const std::string text = ReadText(kResourcePath);
    if (text.empty())
    {
        LogWarning(std::string(kLogPrefix) + "no bonus groups at " + kResourcePath + ": no bonus chooses a look");
        return;
    }
    try
    {
        Set(JsonRead<BonusGroups>(text));
    }
    catch (const std::exception& e)
    {
        LogError(std::string(kLogPrefix) + "the bonus groups do not read: " + e.what());
    }
}

// The result refers into the configured map, so it must not be kept across Set, Clear or Load.
const std::vector<int32_t>& BonusGroups::Entries(int32_t group)
{
    // An unknown group gets this shared empty list, which lives on after the call, so the returned
    // reference is valid in that case too.
    static const std::vector<int32_t> none;
    const auto found = Configured().find(group);
    return found == Configured().end() ? none : found->second;
}

// The choice is left to the character, which receives the kinds in their listed order; a group
// that is not configured hands it an empty list.
int32_t BonusGroups::KindOf(Character& character, int32_t group) { return character.GetHighestOwnedUpgrade(Entries(group)); }
} // namespace Game
